// Saves a picture of the whole screen with the server in play: started through its own
// connection dialog, three players joined over loopback, a move and a chat line handled,
// and the chat window open. Not a test; run under a display, for example Xvfb:
//   server_screenshot <output file>
#include "Guest.h"

#include "Application.h"
#include "ErrorRecorder.h"
#include "ServerProgram.h"
#include "TChatModForm1.h"
#include "TConfigForm.h"
#include "TMainForm.h"
#include "TSCom1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int Wait = 10000;

/// Runs steps on the first modal window of type W as soon as it is up.
template<typename W>
void whenModal(std::function<void(W &)> steps)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, steps] {
        if (auto *window = qobject_cast<W *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            steps(*window);
        }
    });
    poll->start(20);
}

bool fail(const char *what)
{
    std::fprintf(stderr, "FAILED: %s\n", what);
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("server-game.png");

    ErrorRecorder errors;
    ServerProgram program;
    program.application().setErrorPresenter(&errors);
    program.SCom1->DXPlay1.setNetwork(serverTestNetwork());
    program.SCom1->DXPlay1.setTiming(serverTestTiming());
    program.show();
    if (!QTest::qWaitForWindowExposed(program.MainForm))
        return fail("main window not shown");

    // Start up as the operator does: Connect on the TCP/IP page, then Host.
    whenModal<TConfigForm>([](TConfigForm &dialog) {
        dialog.TCPIPHostName->setText(QStringLiteral("127.0.0.1"));
        dialog.TCPIPPort->setValue(0);
        QTest::mouseClick(dialog.TCPIPConnectButton, Qt::LeftButton);
        QTest::mouseClick(dialog.HostButton, Qt::LeftButton);
    });
    QTest::mouseClick(program.MainForm->Button1, Qt::LeftButton);
    if (program.SCom1->SessionStarted != 1)
        return fail("start-up");

    std::unique_ptr<Guest> guests[] = {std::make_unique<Guest>(QStringLiteral("Ann")),
                                       std::make_unique<Guest>(QStringLiteral("Ben")),
                                       std::make_unique<Guest>(QStringLiteral("Cat"))};
    for (auto &guest : guests) {
        guest->join();
        if (!QTest::qWaitFor([&] { return !guest->received.isEmpty(); }, Wait))
            return fail("placement");
    }
    Guest &ann = *guests[0];
    Guest &ben = *guests[1];
    ann.send(program.SCom1->DXPlay1.LocalPlayerId(), messaging::MoveSouth);
    ben.send(program.SCom1->DXPlay1.LocalPlayerId(), messaging::ChatLine, QStringLiteral("  Hello, server!  "));
    if (!QTest::qWaitFor([&] { return ann.received.size() == 2; }, Wait))
        return fail("move answer");
    if (!QTest::qWaitFor([&] { return program.MainForm->Memo1->toPlainText().contains(QStringLiteral("wants to chat")); }, Wait))
        return fail("chat line");

    // The chat window, modal as the Chat button opens it: answer Ben, then take the picture.
    bool saved = false;
    whenModal<TChatModForm1>([&](TChatModForm1 &chat) {
        if (!QTest::qWaitForWindowExposed(&chat))
            return;
        chat.StringGrid1->setCurrentCell(2, 0);  // row 2: the second joiner, Ben
        chat.Edit1->setText(QStringLiteral("Welcome, Ben"));
        QTest::mouseClick(chat.Button1, Qt::LeftButton);
        QTest::qWait(200);  // let the window repaint before the picture
        saved = QGuiApplication::primaryScreen()->grabWindow(0).save(out);
        chat.close();
    });
    QTest::mouseClick(program.MainForm->Button3, Qt::LeftButton);

    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(out));
    for (const QString &error : errors.shown)
        std::printf("error box: %s\n", qPrintable(error));
    return saved && errors.shown.isEmpty() ? 0 : 1;
}
