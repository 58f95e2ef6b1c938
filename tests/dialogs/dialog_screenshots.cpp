// Saves pictures of the connection dialog (locked, searched) and of the chat window in a
// session, for looking at them. Run under a display (for example Xvfb):
//   dialog_screenshots <output folder>
#include "DialogTestSupport.h"

#include "Application.h"
#include "SessionModule.h"
#include "TChatModForm1.h"
#include "TConfigForm.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstdio>

namespace {

// Every module and peer in this program uses the four loopback ports from this base
// (useTestNetwork sets a count of 4), so the client's connection dialog searches the same range
// the two hosting peers answer on. It is a different range from the chat tests' 25140 one.
constexpr quint16 ShotDiscovery = 25440;  // 25440..25443

// Pending events are processed first so that layout and painting are current when the window is
// grabbed. Prints "saved" or "FAILED" with the path and returns whether the image file was
// written.
bool save(QWidget &window, const QString &path)
{
    QApplication::processEvents();
    const bool saved = window.grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The output folder is the first argument, or the working directory when no argument is given.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    // One recorder serves all three windows. Any error box that any of them would have shown makes
    // the exit code 1.
    ErrorRecorder errors;
    bool ok = true;

    // Two sessions to be found, and two players for the chat window's grid.
    Peer game(QStringLiteral("Sysop"), ShotDiscovery);
    // Uses the same discovery base as game, so both hosted sessions ("Game" and "Quest") are
    // findable in the same range.
    Peer quest(QStringLiteral("Quest master"), ShotDiscovery);
    game.host(QStringLiteral("Game"));
    quest.host(QStringLiteral("Quest"));

    {
        // Each window gets its own Application and module inside a block, so they are destroyed
        // before the next program variant is built.
        framework::Application app(QStringLiteral("Dplay Server"));
        app.setErrorPresenter(&errors);
        messaging::SessionModule module(app, messaging::ProgramVariant::Server);
        useTestNetwork(module.DXPlay1, ShotDiscovery);
        module.DefaultHostName = QStringLiteral("127.0.0.1");
        module.DefaultPort = 4747;
        TConfigForm dialog(app, module);
        dialog.PlayComponent = &module.DXPlay1;
        dialog.show();
        // Because of the && order, save runs only when the window was exposed. ok stays false once
        // any earlier step has failed.
        ok = QTest::qWaitForWindowExposed(&dialog) && save(dialog, out.filePath(QStringLiteral("config-locked.png"))) && ok;
    }
    {
        framework::Application app(QStringLiteral("Dplay Client"));
        app.setErrorPresenter(&errors);
        messaging::SessionModule module(app, messaging::ProgramVariant::Client);
        useTestNetwork(module.DXPlay1, ShotDiscovery);
        module.DefaultHostName = QStringLiteral("127.0.0.1");
        module.DefaultPort = 4646;
        TConfigForm dialog(app, module);
        dialog.PlayComponent = &module.DXPlay1;
        dialog.show();
        ok = QTest::qWaitForWindowExposed(&dialog) && ok;
        // The picture is taken after a click on the TCP/IP connect button, which gives the
        // "searched" state named in the file name.
        dialog.TCPIPConnectButton->click();
        ok = save(dialog, out.filePath(QStringLiteral("config-searched.png"))) && ok;
    }
    {
        // The server's chat window with two players in its session.
        framework::Application app(QStringLiteral("Dplay Server"));
        app.setErrorPresenter(&errors);
        messaging::SessionModule module(app, messaging::ProgramVariant::Server);
        useTestNetwork(module.DXPlay1, ShotDiscovery);
        useLoopback(module.DXPlay1);
        module.DXPlay1.SelectProvider(QStringLiteral("TCP/IP"));
        module.DXPlay1.OpenSession(true, QStringLiteral("Lobby"), QStringLiteral("Sysop"));
        Peer alice(QStringLiteral("Alice"), ShotDiscovery);
        Peer bob(QStringLiteral("Bob"), ShotDiscovery);
        alice.join(QStringLiteral("Lobby"));
        // PlayerCount includes the host's own player, so it is 2 after Alice and 3 after Bob. Bob
        // joins only once Alice is in.
        ok = QTest::qWaitFor([&] { return module.DXPlay1.PlayerCount() == 2; }) && ok;
        bob.join(QStringLiteral("Lobby"));
        ok = QTest::qWaitFor([&] { return module.DXPlay1.PlayerCount() == 3; }) && ok;
        TChatModForm1 chat(app, module);
        chat.AddRecordLine(QStringLiteral("Alice>>Hello, anyone here?"));
        chat.AddRecordLine(QStringLiteral("You>>Welcome! Move with the four buttons."));
        chat.show();
        ok = QTest::qWaitForWindowExposed(&chat) && ok;
        chat.Edit1->setText(QStringLiteral("Good luck, Bob"));
        ok = save(chat, out.filePath(QStringLiteral("chat.png"))) && ok;
    }
    for (const QString &error : errors.texts())
        std::printf("error box: %s\n", qPrintable(error));
    // Returns 0 only when every step succeeded and no error box was recorded.
    return ok && errors.shown.isEmpty() ? 0 : 1;
}
