// The start and close buttons of both programs, driven from their main windows: the
// connection dialog in between is worked from inside its own modal loop.
#include "DialogTestSupport.h"

#include "ClientProgram.h"
#include "PlayerGameTable.h"
#include "ServerProgram.h"
#include "SessionModule.h"
#include "TCCom1.h"
#include "TChatModForm1.h"
#include "TConfigForm.h"
#include "TMainForm.h"
#include "TSCom1.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <memory>

using messaging::ProgramVariant;

// Registers ProgramVariant with the meta-type system so that it can be a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(ProgramVariant)

namespace {

// Every Program and Peer in this file searches from this base port, so that all of them find one
// another. It is apart from the end-to-end tests' 26710 base.
constexpr quint16 StartupDiscovery = 25340;  // 25340..25343

// The overloads hand back the server's SCom1 or the client's CCom1 as the same SessionModule type,
// so the constructor below treats both programs alike from then on.
messaging::SessionModule &moduleOf(ServerProgram &program) { return *program.SCom1; }
messaging::SessionModule &moduleOf(ClientProgram &program) { return *program.CCom1; }

/// One program, shown, with a recorder for its error box and its searches kept on this machine.
struct Program
{
    // Builds exactly one of server and client, so a non-null server tells which variant this is.
    // errors is declared before the programs, so it is built before the presenter is set and
    // destroyed after both programs that point at it.
    explicit Program(ProgramVariant variant)
    {
        if (variant == ProgramVariant::Server) {
            server = std::make_unique<ServerProgram>();
            mainForm = server->MainForm;
            module = &moduleOf(*server);
            app = &server->application();
        } else {
            client = std::make_unique<ClientProgram>();
            mainForm = client->MainForm;
            module = &moduleOf(*client);
            app = &client->application();
        }
        app->setErrorPresenter(&errors);
        useTestNetwork(module->DXPlay1, StartupDiscovery);
        mainForm->show();
    }

    /// Presses the start button; steps work the connection dialog while it is up.
    void startUp(std::function<void(TConfigForm &)> steps)
    {
        // The steps are armed before the click, because the click returns only after the dialog's
        // modal loop has ended.
        whenModal<TConfigForm>(std::move(steps));
        QTest::mouseClick(mainForm->Button1, Qt::LeftButton);
    }

    void closeDown() { QTest::mouseClick(mainForm->Button2, Qt::LeftButton); }

    // An empty memo gives an empty list rather than one empty line, so a log with nothing written
    // compares equal to QStringList().
    QStringList log() const
    {
        const QString text = mainForm->Memo1->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }

    /// The board's cells, row by row.
    QStringList board() const
    {
        QStringList cells;
        // 7 rows of 8 cells give 56 entries in row-major order, the count that QStringList(56,
        // "-") checks. CellText takes the column first.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 8; ++col)
                cells.append(mainForm->CellText(col, row));
        return cells;
    }

    bool tableAllFree() const
    {
        // A slot counts as free only when its PlayerID is -1; any other value makes the table not
        // free.
        for (int slot = 0; slot < messaging::PlayerGameTable::SlotCount; ++slot)
            if (module->PlayerGameData.entry(slot)->PlayerID != -1)
                return false;
        return true;
    }

    /// Some board and table contents that only a successful start-up clears.
    void litter()
    {
        // Cell (3,4) gets "7" and slot 5 gets player 1234. A successful start-up must reset both,
        // and an abandoned one must leave both as they were.
        mainForm->SetCellText(3, 4, QStringLiteral("7"));
        module->PlayerGameData.entry(5)->PlayerID = 1234;
    }

    ErrorRecorder errors;
    std::unique_ptr<ServerProgram> server;
    std::unique_ptr<ClientProgram> client;
    TMainForm *mainForm = nullptr;
    messaging::SessionModule *module = nullptr;
    framework::Application *app = nullptr;
};

/// Connect on the TCP/IP page with loopback and any free port, then Host or Join.
void connectAndOpen(TConfigForm &dialog, const QString &sessionName, const QString &playerName)
{
    // Port 0 asks for any free port, so runs on one machine do not clash over a fixed one.
    dialog.TCPIPHostName->setText(QStringLiteral("127.0.0.1"));
    dialog.TCPIPPort->setValue(0);
    QTest::mouseClick(dialog.TCPIPConnectButton, Qt::LeftButton);
    dialog.SessionNameEdit->setText(sessionName);
    dialog.PlayerNameEdit->setText(playerName);
    // A null HostButton selects JoinButton, so one helper serves both the server's and the
    // client's dialog.
    QTest::mouseClick(dialog.HostButton ? dialog.HostButton : dialog.JoinButton, Qt::LeftButton);
}

// The line a program logs each time its dialog closes without a start-up having gone through.
const QString StartUpFailed = QStringLiteral("Error unable to start up!");

} // namespace

class TestSessionStartup : public QObject
{
    Q_OBJECT

private slots:
    void firstDialogShowsDefaults_data();
    void firstDialogShowsDefaults();
    void serverStartsUp();
    void clientJoinsAfterOthers();
    void abandonedStartUp_data();
    void abandonedStartUp();
    void startUpWhileOnline();
    void closeDownTwice();
    void addressAndNameCarriedToNextStartUp();
    void chatButtonOpensChatWindow_data();
    void chatButtonOpensChatWindow();
};

void TestSessionStartup::firstDialogShowsDefaults_data()
{
    QTest::addColumn<ProgramVariant>("variant");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("playerName");
    // Each row gives the dialog's first-time defaults: the server offers port 4747 and "Sysop",
    // the client 4646 and "Player".
    QTest::newRow("server") << ProgramVariant::Server << 4747 << QStringLiteral("Sysop");
    QTest::newRow("client") << ProgramVariant::Client << 4646 << QStringLiteral("Player");
}

void TestSessionStartup::firstDialogShowsDefaults()
{
    QFETCH(ProgramVariant, variant);
    QFETCH(int, port);
    QFETCH(QString, playerName);
    Program program(variant);
    const int dialogsBefore = int(program.mainForm->findChildren<TConfigForm *>().size());
    QStringList shown;
    program.startUp([&](TConfigForm &dialog) {
        // The fields are copied while the dialog is up and compared only after the click returns,
        // outside the lambda.
        shown = QStringList{dialog.TCPIPHostName->text(), QString::number(dialog.TCPIPPort->value()),
                            dialog.SessionNameEdit->text(), dialog.PlayerNameEdit->text()};
        QCOMPARE(dialog.parentWidget(), program.mainForm);
        dialog.close();
    });
    QCOMPARE(shown, (QStringList{"127.0.0.1", QString::number(port), "Game", playerName}));
    // Closed without Host / Join: a silent abort, one line, and the dialog is gone.
    QVERIFY(program.errors.shown.isEmpty());
    QCOMPARE(program.log(), QStringList{StartUpFailed});
    QCOMPARE(program.module->SessionStarted, quint8(0));
    QCOMPARE(int(program.mainForm->findChildren<TConfigForm *>().size()), dialogsBefore);
}

void TestSessionStartup::serverStartsUp()
{
    Program server(ProgramVariant::Server);
    server.litter();
    server.startUp([](TConfigForm &dialog) { connectAndOpen(dialog, QStringLiteral("Game"), QStringLiteral("Sysop")); });
    // On failure the message lists every error text joined by '|', so the box that came up can be
    // seen.
    QVERIFY2(server.errors.shown.isEmpty(), qPrintable(server.errors.texts().join(u'|')));
    QCOMPARE(server.log(), (QStringList{"Sysop entered a room.", "Server is online."}));
    QCOMPARE(server.module->SessionStarted, quint8(1));
    QVERIFY(server.module->DXPlay1.Opened());
    QCOMPARE(server.board(), QStringList(56, QStringLiteral("-")));
    QVERIFY(server.tableAllFree());
}

void TestSessionStartup::clientJoinsAfterOthers()
{
    Program server(ProgramVariant::Server);
    server.startUp([](TConfigForm &dialog) { connectAndOpen(dialog, QStringLiteral("Game"), QStringLiteral("Sysop")); });
    QVERIFY(server.module->DXPlay1.Opened());
    // Other joins before the client, and the wait for a player count of 2 (Sysop and Other) makes
    // the client's log list both as already entering.
    Peer other(QStringLiteral("Other"), StartupDiscovery);
    other.join(QStringLiteral("Game"));
    QTRY_COMPARE(server.module->DXPlay1.PlayerCount(), 2);

    Program client(ProgramVariant::Client);
    client.litter();
    // A session name in lower case still finds "Game", and " Ann " is logged as "Ann", so the name
    // is trimmed.
    client.startUp([](TConfigForm &dialog) { connectAndOpen(dialog, QStringLiteral("game"), QStringLiteral(" Ann ")); });
    QVERIFY2(client.errors.shown.isEmpty(), qPrintable(client.errors.texts().join(u'|')));
    QCOMPARE(client.log(), (QStringList{"Sysop is entering a room.", "Other is entering a room.", "Ann entered a room.",
                                        "Client is online."}));
    QCOMPARE(client.board(), QStringList(56, QStringLiteral("-")));
    QVERIFY(client.tableAllFree());
}

void TestSessionStartup::abandonedStartUp_data()
{
    QTest::addColumn<ProgramVariant>("variant");
    QTest::addColumn<QString>("playerName");  // null: the dialog is closed without a press
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("server, closed at once") << ProgramVariant::Server << QString() << QStringList();
    // A blank, non-null name of two spaces makes Host fail with this box, and the dialog stays
    // open to be closed.
    QTest::newRow("server, after a failed Host") << ProgramVariant::Server << QStringLiteral("  ")
                                                 << QStringList{"Player name is not specified."};
    QTest::newRow("client, closed at once") << ProgramVariant::Client << QString() << QStringList();
}

void TestSessionStartup::abandonedStartUp()
{
    QFETCH(ProgramVariant, variant);
    QFETCH(QString, playerName);
    QFETCH(QStringList, errors);
    Program program(variant);
    program.litter();
    // A snapshot of the littered board, compared at the end to show an abandoned start-up leaves
    // it untouched.
    const QStringList board = program.board();
    program.startUp([&](TConfigForm &dialog) {
        if (!playerName.isNull())
            connectAndOpen(dialog, QStringLiteral("Game"), playerName);
        // This holds both when nothing was pressed and after a failed Host.
        QVERIFY(dialog.isVisible());
        dialog.close();
    });
    QCOMPARE(program.errors.texts(), errors);
    QCOMPARE(program.log(), QStringList{StartUpFailed});
    QCOMPARE(program.module->SessionStarted, quint8(0));
    QCOMPARE(program.board(), board);
    QCOMPARE(program.module->PlayerGameData.entry(5)->PlayerID, 1234);
}

void TestSessionStartup::startUpWhileOnline()
{
    Program server(ProgramVariant::Server);
    server.startUp([](TConfigForm &dialog) { connectAndOpen(dialog, QStringLiteral("Game"), QStringLiteral("Sysop")); });
    QVERIFY(server.module->DXPlay1.Opened());
    // The littering comes after going online, so the later checks show that the failed restart
    // clears nothing.
    server.litter();
    const QStringList board = server.board();
    const QStringList log = server.log();

    // The new dialog's first provider change closes the running session at once.
    bool openWhileShown = true;
    server.startUp([&](TConfigForm &dialog) {
        openWhileShown = server.module->DXPlay1.Opened();
        dialog.close();
    });
    QVERIFY(!openWhileShown);
    // Only the failure line is added: ending the running session this way writes no closed-down
    // line.
    QCOMPARE(server.log(), log + QStringList{StartUpFailed});
    QCOMPARE(server.module->SessionStarted, quint8(0));
    QCOMPARE(server.board(), board);
    QCOMPARE(server.module->PlayerGameData.entry(5)->PlayerID, 1234);
}

void TestSessionStartup::closeDownTwice()
{
    Program client(ProgramVariant::Client);
    // A Peer hosts the session so that the client has one to join.
    Peer host(QStringLiteral("Sysop"), StartupDiscovery);
    host.host(QStringLiteral("Game"));
    client.startUp([](TConfigForm &dialog) { connectAndOpen(dialog, QStringLiteral("Game"), QStringLiteral("Player")); });
    QVERIFY(client.module->DXPlay1.Opened());
    client.litter();
    const QStringList board = client.board();
    const QStringList log = client.log();

    client.closeDown();
    QVERIFY(!client.module->DXPlay1.Opened());
    // The host's count drops back to 1, itself, once it sees the client leave.
    QTRY_COMPARE(host.dx.PlayerCount(), 1);
    // A second press while already offline still writes the closed-down line, so two lines are
    // expected.
    client.closeDown();
    const QString closed = QStringLiteral("Client has been closed down.");
    QCOMPARE(client.log(), log + QStringList({closed, closed}));
    QCOMPARE(client.module->SessionStarted, quint8(0));
    // Close-down leaves the board and the table as they were.
    QCOMPARE(client.board(), board);
    QCOMPARE(client.module->PlayerGameData.entry(5)->PlayerID, 1234);
}

void TestSessionStartup::addressAndNameCarriedToNextStartUp()
{
    Program server(ProgramVariant::Server);
    server.startUp([](TConfigForm &dialog) {
        // The IPv6 loopback address and a non-default port, both expected again in the second
        // dialog.
        dialog.TCPIPHostName->setText(QStringLiteral("::1"));
        dialog.TCPIPPort->setValue(25399);
        QTest::mouseClick(dialog.TCPIPConnectButton, Qt::LeftButton);
        // A Host that fails on the empty session name still remembers the trimmed player name.
        dialog.SessionNameEdit->setText(QString());
        dialog.PlayerNameEdit->setText(QStringLiteral("\tZed "));
        QTest::mouseClick(dialog.HostButton, Qt::LeftButton);
        dialog.close();
    });
    QCOMPARE(server.errors.texts(), QStringList{QStringLiteral("Session name is not specified.")});

    QStringList shown;
    server.startUp([&](TConfigForm &dialog) {
        shown = QStringList{dialog.TCPIPHostName->text(), QString::number(dialog.TCPIPPort->value()),
                            dialog.SessionNameEdit->text(), dialog.PlayerNameEdit->text()};
        dialog.close();
    });
    QCOMPARE(shown, (QStringList{"::1", "25399", "Game", "Zed"}));
    // One failure line for each dialog that was closed without a start-up.
    QCOMPARE(server.log(), (QStringList{StartUpFailed, StartUpFailed}));
}

void TestSessionStartup::chatButtonOpensChatWindow_data()
{
    QTest::addColumn<ProgramVariant>("variant");
    QTest::addColumn<int>("rows");
    // The expected row count of the chat window's recipient grid with no session open: 1 on the
    // server, 2 on the client.
    QTest::newRow("server") << ProgramVariant::Server << 1;
    QTest::newRow("client") << ProgramVariant::Client << 2;
}

void TestSessionStartup::chatButtonOpensChatWindow()
{
    QFETCH(ProgramVariant, variant);
    QFETCH(int, rows);
    Program program(variant);
    TChatModForm1 *shown = nullptr;
    int shownRows = 0;
    whenModal<TChatModForm1>([&](TChatModForm1 &chat) {
        shown = &chat;
        shownRows = chat.StringGrid1->rowCount();
        // Escape closes the chat window and ends its modal loop, so the click on Button3 can
        // return.
        QTest::keyClick(&chat, Qt::Key_Escape);
    });
    // Opens also while no session is open; returns once the window is closed.
    QTest::mouseClick(program.mainForm->Button3, Qt::LeftButton);
    // The window that came up must be the program's own ChatModForm1, chosen by which program
    // exists.
    QCOMPARE(shown, program.server ? program.server->ChatModForm1 : program.client->ChatModForm1);
    QCOMPARE(shownRows, rows);
    // The window is owned by the program and outlives its closing, so the pointer can still be
    // dereferenced here.
    QVERIFY(!shown->isVisible());
    QVERIFY(program.errors.shown.isEmpty());
}

QTEST_MAIN(TestSessionStartup)
#include "tst_sessionstartup.moc"
