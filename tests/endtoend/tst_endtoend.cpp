// The whole game, one server and up to four clients in one process, each worked only
// through its windows: the start button and the connection dialog, the move buttons, the
// chat window and the close button. Every case runs over TCP/IP on loopback and over the
// Local provider.
#include "Seat.h"

#include "SessionModule.h"
#include "TChatModForm1.h"
#include "TConfigForm.h"
#include "TDXPlay.h"
#include "TMainForm.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using namespace endtoend;

/// Runs a helper that checks as it goes; ends the test function when a check failed.
#define STEP(...)                          \
    do {                                   \
        __VA_ARGS__;                       \
        if (QTest::currentTestFailed())    \
            return;                        \
    } while (false)

namespace {

enum Move { North = 1, East = 2, South = 3, West = 4 };

QPoint stepOf(int code)
{
    switch (code) {
    case North: return {0, -1};
    case East: return {1, 0};
    case South: return {0, 1};
    case West: return {-1, 0};
    default: return {};
    }
}

bool onBoard(QPoint cell)
{
    return cell.x() >= 0 && cell.x() < 8 && cell.y() >= 0 && cell.y() < 7;
}

/// What a client logs when it joins: the players present, itself, online, placed.
QStringList joinLines(const QStringList &present, const QString &own)
{
    QStringList lines;
    for (const QString &name : present)
        lines << name + QStringLiteral(" is entering a room.");
    return lines << own + QStringLiteral(" entered a room.") << QStringLiteral("Client is online.")
                 << QStringLiteral("You may begin moving.");
}

QStringList hostLines()
{
    return {QStringLiteral("Sysop entered a room."), QStringLiteral("Server is online.")};
}

QString entered(const QString &name) { return name + QStringLiteral(" entered a room."); }
QString left(const QString &name) { return name + QStringLiteral(" left a room."); }

const QString StartUpFailed = QStringLiteral("Error unable to start up!");

} // namespace

class tst_EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void joinsAreLoggedAndPlaced_data() { providers(); }
    void joinsAreLoggedAndPlaced();
    void movesAreRefereedAtEdgesAndTokens_data() { providers(); }
    void movesAreRefereedAtEdgesAndTokens();
    void chatReachesOneOrAll_data() { providers(); }
    void chatReachesOneOrAll();
    void gameGoesOnBehindOpenWindows_data() { providers(); }
    void gameGoesOnBehindOpenWindows();
    void leaverSlotGoesToNextJoiner_data() { providers(); }
    void leaverSlotGoesToNextJoiner();
    void fourthClientIsRefused_data() { providers(); }
    void fourthClientIsRefused();
    void startUpsAbandonedRepeatedAndClosed_data() { providers(); }
    void startUpsAbandonedRepeatedAndClosed();

private:
    static void providers();
    Seat &seat(Role role);
    /// A client joined and placed, its log as a join writes it.
    void joinPlaced(Seat &client, const QString &name, const QStringList &present);
    /// Presses one move button and checks the host's answer against the server's board as it
    /// stood: accepted exactly when the target cell is on the board and empty. Both boards
    /// then show the client's token on the same cell.
    void checkedMove(Seat &server, Seat &client, int code, bool &accepted);
    /// Moves until the host refuses, counting the accepted steps.
    void walkUntilRefused(Seat &server, Seat &client, int code, int &steps);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::vector<std::unique_ptr<Seat>> m_seats;
};

void tst_EndToEnd::providers()
{
    QTest::addColumn<QString>("provider");
    QTest::newRow("TCP/IP") << QStringLiteral("TCP/IP");
    QTest::newRow("Local") << QStringLiteral("Local");
}

void tst_EndToEnd::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void tst_EndToEnd::cleanup()
{
    // No error box in any program, unless the test took what it expected. The programs go
    // first in any case, so that a failed case leaves no session behind for the next.
    QStringList unexpected;
    for (const auto &s : m_seats) {
        if (!s->errors.shown.isEmpty())
            unexpected << s->log().join(u'|') + QStringLiteral(" / ") + s->errors.texts().join(u'|');
    }
    while (!m_seats.empty())
        m_seats.pop_back();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral("; "))));
}

Seat &tst_EndToEnd::seat(Role role)
{
    QFETCH(QString, provider);
    m_seats.push_back(std::make_unique<Seat>(role, Venue{provider, m_folder->path()}));
    return *m_seats.back();
}

void tst_EndToEnd::joinPlaced(Seat &client, const QString &name, const QStringList &present)
{
    const QStringList before = client.log();
    client.join(name);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(client.log(), before + joinLines(present, name), WaitMs);
}

void tst_EndToEnd::checkedMove(Seat &server, Seat &client, int code, bool &accepted)
{
    QCOMPARE(client.tokens().size(), 1);
    const QString token = client.tokens().firstKey();
    const QMap<QString, QPoint> board = server.tokens();
    const QPoint from = client.cell();
    QCOMPARE(board.value(token), from);
    const QPoint to = from + stepOf(code);
    const bool free = onBoard(to) && std::none_of(board.begin(), board.end(), [&](QPoint p) { return p == to; });

    QVERIFY(client.move(code));
    accepted = client.cell() == to;
    QCOMPARE(accepted, free);
    if (!accepted)
        QCOMPARE(client.cell(), from);
    QMap<QString, QPoint> expected = board;
    expected[token] = client.cell();
    QCOMPARE(server.tokens(), expected);
}

void tst_EndToEnd::walkUntilRefused(Seat &server, Seat &client, int code, int &steps)
{
    steps = 0;
    for (bool accepted = true; accepted; steps += accepted ? 1 : 0) {
        checkedMove(server, client, code, accepted);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(steps < 8);
    }
}

void tst_EndToEnd::joinsAreLoggedAndPlaced()
{
    QFETCH(QString, provider);
    Seat &server = seat(Role::Server);
    STEP(server.host());
    QCOMPARE(server.log(), hostLines());
    QVERIFY(server.tokens().isEmpty());
    QCOMPARE(server.mainForm().CellText(7, 6), QStringLiteral("-"));

    // Picked from the list, typed in another letter case, picked again.
    Seat &ann = seat(Role::Client);
    STEP(joinPlaced(ann, QStringLiteral("Ann"), {"Sysop"}));
    Seat &bob = seat(Role::Client);
    const QStringList before = bob.log();
    STEP(bob.join(QStringLiteral("Bob"), QStringLiteral("gAME")));
    QTRY_COMPARE_WITH_TIMEOUT(bob.log(), before + joinLines({"Sysop", "Ann"}, QStringLiteral("Bob")), WaitMs);
    Seat &cy = seat(Role::Client);
    STEP(joinPlaced(cy, QStringLiteral("Cy"), {"Sysop", "Ann", "Bob"}));

    QTRY_COMPARE_WITH_TIMEOUT(server.log(), (hostLines() + QStringList{entered("Ann"), entered("Bob"), entered("Cy")}),
                              WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ann.log().mid(4), (QStringList{entered("Bob"), entered("Cy")}), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bob.log().mid(5), QStringList{entered("Cy")}, WaitMs);

    // Slots in the order of joining; each client shows its own token alone, where the
    // server's board has it.
    const QMap<QString, QPoint> board = server.tokens();
    QCOMPARE(board.keys(), (QStringList{"0", "1", "2"}));
    const std::vector<Seat *> clients{&ann, &bob, &cy};
    for (int slot = 0; slot < 3; ++slot) {
        const QString token = QString::number(slot);
        QCOMPARE(clients[slot]->tokens(), (QMap<QString, QPoint>{{token, board.value(token)}}));
    }

    if (provider == QStringLiteral("TCP/IP")) {
        // Three clients with the same default port on one machine: each took the next free
        // one above it (not just any port; a few above may still be held by closed connections).
        QCOMPARE(server.module().DXPlay1.SessionPort(), quint16(ServerPort));
        std::set<quint16> ports;
        for (const Seat *client : clients) {
            const quint16 port = client->module().DXPlay1.SessionPort();
            QVERIFY2(port >= ClientDefaultPort && port < ClientDefaultPort + 64, qPrintable(QString::number(port)));
            ports.insert(port);
        }
        QCOMPARE(int(ports.size()), 3);
    }
}

void tst_EndToEnd::movesAreRefereedAtEdgesAndTokens()
{
    Seat &server = seat(Role::Server);
    STEP(server.host());
    Seat &ann = seat(Role::Client);
    STEP(joinPlaced(ann, QStringLiteral("Ann"), {"Sysop"}));

    // Alone on the board, Ann walks to each edge in turn; the step beyond it is refused.
    int steps = 0;
    const QPoint start = ann.cell();
    STEP(walkUntilRefused(server, ann, North, steps));
    QCOMPARE(steps, start.y());
    STEP(walkUntilRefused(server, ann, West, steps));
    QCOMPARE(steps, start.x());
    STEP(walkUntilRefused(server, ann, South, steps));
    QCOMPARE(steps, 6);
    STEP(walkUntilRefused(server, ann, East, steps));
    QCOMPARE(steps, 7);
    QCOMPARE(ann.cell(), QPoint(7, 6));

    // Bob walks east, then south, until refused: he stops next to Ann in her corner, and the
    // step onto her cell is refused.
    Seat &bob = seat(Role::Client);
    STEP(joinPlaced(bob, QStringLiteral("Bob"), {"Sysop", "Ann"}));
    STEP(walkUntilRefused(server, bob, East, steps));
    STEP(walkUntilRefused(server, bob, South, steps));
    const QPoint next = bob.cell();
    QVERIFY2(next == QPoint(7, 5) || next == QPoint(6, 6), qPrintable(QStringLiteral("%1,%2").arg(next.x()).arg(next.y())));
    bool accepted = true;
    STEP(checkedMove(server, bob, next == QPoint(7, 5) ? South : East, accepted));
    QVERIFY(!accepted);
    QCOMPARE(server.tokens(), (QMap<QString, QPoint>{{"0", QPoint(7, 6)}, {"1", next}}));
    QCOMPARE(ann.tokens(), (QMap<QString, QPoint>{{"0", QPoint(7, 6)}}));
}

void tst_EndToEnd::chatReachesOneOrAll()
{
    Seat &server = seat(Role::Server);
    STEP(server.host());
    Seat &ann = seat(Role::Client);
    STEP(joinPlaced(ann, QStringLiteral("Ann"), {"Sysop"}));
    Seat &bob = seat(Role::Client);
    STEP(joinPlaced(bob, QStringLiteral("Bob"), {"Sysop", "Ann"}));
    Seat &cy = seat(Role::Client);
    STEP(joinPlaced(cy, QStringLiteral("Cy"), {"Sysop", "Ann", "Bob"}));
    QTRY_COMPARE_WITH_TIMEOUT(server.log().size(), 5, WaitMs);
    const QStringList serverLog = server.log();
    const QStringList annLog = ann.log();
    const QStringList cyLog = cy.log();

    // To one player, picked in the recipient grid.
    STEP(ann.sendChat(QStringLiteral("Bob"), QStringLiteral("hello Bob")));
    QCOMPARE(ann.record(), QStringList{"You>>hello Bob"});
    QTRY_COMPARE_WITH_TIMEOUT(bob.record(), QStringList{"Ann>>hello Bob"}, WaitMs);
    QCOMPARE(bob.log().last(), QStringLiteral("Ann wants to chat with you."));

    // To all, trimmed; it arrives after the line to Bob, which went to nobody else.
    STEP(cy.sendChat(QString(), QStringLiteral("  hi all ~ ")));
    QCOMPARE(cy.record(), QStringList{"You>>hi all ~"});
    QTRY_COMPARE_WITH_TIMEOUT(server.record(), QStringList{"Cy>>hi all ~"}, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ann.record(), (QStringList{"You>>hello Bob", "Cy>>hi all ~"}), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bob.record(), (QStringList{"Ann>>hello Bob", "Cy>>hi all ~"}), WaitMs);
    QCOMPARE(server.log(), serverLog + QStringList{"Cy wants to chat with you."});
    QCOMPARE(ann.log(), annLog + QStringList{"Cy wants to chat with you."});

    // The server's operator to one client.
    STEP(server.sendChat(QStringLiteral("Cy"), QStringLiteral("welcome")));
    QCOMPARE(server.record(), (QStringList{"Cy>>hi all ~", "You>>welcome"}));
    QTRY_COMPARE_WITH_TIMEOUT(cy.record(), (QStringList{"You>>hi all ~", "Sysop>>welcome"}), WaitMs);
    QCOMPARE(cy.log(), cyLog + QStringList{"Sysop wants to chat with you."});
}

void tst_EndToEnd::gameGoesOnBehindOpenWindows()
{
    Seat &server = seat(Role::Server);
    STEP(server.host());
    Seat &ann = seat(Role::Client);
    STEP(joinPlaced(ann, QStringLiteral("Ann"), {"Sysop"}));
    Seat &bob = seat(Role::Client);

    // The server's operator keeps the chat window open while Bob joins, moves and chats.
    STEP(server.chat([&](TChatModForm1 &window) {
        const int rows = window.StringGrid1->rowCount();
        joinPlaced(bob, QStringLiteral("Bob"), {"Sysop", "Ann"});
        if (QTest::currentTestFailed())
            return;
        bool accepted = false;
        checkedMove(server, bob, bob.cell().y() > 0 ? North : South, accepted);
        if (QTest::currentTestFailed())
            return;
        bob.sendChat(QStringLiteral("Sysop"), QStringLiteral("anyone there?"));
        // The line shows at once in the open window; its grid waits for the next opening.
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(window.Memo1->toPlainText()), QStringList{"Bob>>anyone there?"}, WaitMs);
        QCOMPARE(window.StringGrid1->rowCount(), rows);
        QTest::mouseClick(window.CancelBtn, Qt::LeftButton);
    }));
    QCOMPARE(server.log().mid(2), (QStringList{entered("Ann"), entered("Bob"), "Bob wants to chat with you."}));

    // Reopened, the window lists Bob.
    STEP(server.sendChat(QStringLiteral("Bob"), QStringLiteral("yes")));
    QTRY_COMPARE_WITH_TIMEOUT(bob.record(), (QStringList{"You>>anyone there?", "Sysop>>yes"}), WaitMs);
    QVERIFY(ann.record().isEmpty());
}

void tst_EndToEnd::leaverSlotGoesToNextJoiner()
{
    Seat &server = seat(Role::Server);
    STEP(server.host());
    Seat &ann = seat(Role::Client);
    STEP(joinPlaced(ann, QStringLiteral("Ann"), {"Sysop"}));
    Seat &bob = seat(Role::Client);
    STEP(joinPlaced(bob, QStringLiteral("Bob"), {"Sysop", "Ann"}));
    Seat &cy = seat(Role::Client);
    STEP(joinPlaced(cy, QStringLiteral("Cy"), {"Sysop", "Ann", "Bob"}));
    QTRY_COMPARE_WITH_TIMEOUT(server.log().size(), 5, WaitMs);
    const QMap<QString, QPoint> board = server.tokens();

    // Bob leaves, pressing the close button twice.
    const QStringList bobLog = bob.log();
    bob.closeDown();
    bob.closeDown();
    const QString closed = QStringLiteral("Client has been closed down.");
    QCOMPARE(bob.log(), (bobLog + QStringList{closed, closed}));
    QVERIFY(!bob.online());
    QTRY_COMPARE_WITH_TIMEOUT(server.log().last(), left("Bob"), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ann.log().last(), left("Bob"), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(cy.log().last(), left("Bob"), WaitMs);
    QCOMPARE(server.mainForm().CellText(board["1"].x(), board["1"].y()), QStringLiteral("-"));
    QCOMPARE(server.tokens().keys(), (QStringList{"0", "2"}));
    // A close-down leaves the own board as it was.
    QCOMPARE(bob.tokens().keys(), QStringList{"1"});

    // Bob starts up again: the others are present in their order, and he gets the freed slot.
    STEP(joinPlaced(bob, QStringLiteral("Bob"), {"Sysop", "Ann", "Cy"}));
    QCOMPARE(bob.tokens().keys(), QStringList{"1"});
    QCOMPARE(server.tokens().keys(), (QStringList{"0", "1", "2"}));
    QCOMPARE(server.tokens().value("1"), bob.cell());
    QTRY_COMPARE_WITH_TIMEOUT(server.log().mid(5), (QStringList{left("Bob"), entered("Bob")}), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ann.log().last(), entered("Bob"), WaitMs);
}

void tst_EndToEnd::fourthClientIsRefused()
{
    Seat &server = seat(Role::Server);
    STEP(server.host());
    Seat &ann = seat(Role::Client);
    STEP(joinPlaced(ann, QStringLiteral("Ann"), {"Sysop"}));
    Seat &bob = seat(Role::Client);
    STEP(joinPlaced(bob, QStringLiteral("Bob"), {"Sysop", "Ann"}));
    Seat &cy = seat(Role::Client);
    Seat &dee = seat(Role::Client);

    QStringList joinErrors;
    STEP(dee.startUp([&](TConfigForm &dialog) {
        // Dee finds the session while it still has room...
        dee.connectDialog(dialog);
        QCOMPARE(dialog.SessionListBox->count(), 1);
        clickRow(dialog.SessionListBox, 0);
        typeOver(dialog.PlayerNameEdit, QStringLiteral("Dee"));
        // ...but Cy takes the last place before Dee presses Join.
        joinPlaced(cy, QStringLiteral("Cy"), {"Sysop", "Ann", "Bob"});
        QVERIFY(cy.online());
        QTest::mouseClick(dialog.JoinButton, Qt::LeftButton);
        joinErrors = dee.errors.take();
        QVERIFY(dialog.isVisible());
        QVERIFY(!dee.online());
        // A new search no longer lists the full session, so Join stays disabled.
        dee.connectDialog(dialog);
        QCOMPARE(dialog.SessionListBox->count(), 0);
        QVERIFY(!dialog.JoinButton->isEnabled());
        dialog.close();
    }));
    QCOMPARE(joinErrors.size(), 1);
    QVERIFY2(joinErrors.first().contains(QStringLiteral("full")), qPrintable(joinErrors.first()));
    QCOMPARE(dee.log(), QStringList{StartUpFailed});

    QTRY_COMPARE_WITH_TIMEOUT(server.log(), (hostLines() + QStringList{entered("Ann"), entered("Bob"), entered("Cy")}),
                              WaitMs);
    QCOMPARE(server.tokens().keys(), (QStringList{"0", "1", "2"}));
    QCOMPARE(server.module().DXPlay1.PlayerCount(), 4);
}

void tst_EndToEnd::startUpsAbandonedRepeatedAndClosed()
{
    Seat &server = seat(Role::Server);
    // Closed by its close box before anything was done: only the failure line.
    STEP(server.startUp([](TConfigForm &dialog) { dialog.close(); }));
    QCOMPARE(server.log(), QStringList{StartUpFailed});
    STEP(server.host());
    QCOMPARE(server.log(), QStringList{StartUpFailed} + hostLines());

    // Ann gives up once after her search found the session, then joins.
    Seat &ann = seat(Role::Client);
    STEP(ann.startUp([&](TConfigForm &dialog) {
        ann.connectDialog(dialog);
        QCOMPARE(dialog.SessionListBox->count(), 1);
        dialog.close();
    }));
    QCOMPARE(ann.log(), QStringList{StartUpFailed});
    STEP(joinPlaced(ann, QStringLiteral("Ann"), {"Sysop"}));
    QTRY_COMPARE_WITH_TIMEOUT(server.log().last(), entered("Ann"), WaitMs);
    const QMap<QString, QPoint> board = server.tokens();

    // The server's start button while online: the new dialog's provider change ends the
    // session at once, without a closed-down line; closing the dialog logs the failure.
    QStringList serverLog = server.log();
    QStringList annLog = ann.log();
    STEP(server.startUp([&](TConfigForm &dialog) {
        QVERIFY(!server.online());
        QTRY_VERIFY_WITH_TIMEOUT(!ann.online(), WaitMs);
        dialog.close();
    }));
    QCOMPARE(server.log(), serverLog + QStringList{StartUpFailed});
    QCOMPARE(ann.log(), annLog);  // a lost session writes nothing
    QCOMPARE(server.tokens(), board);  // until the next successful start-up

    // Both start again; the board is cleared and Ann is placed anew.
    STEP(server.host());
    QCOMPARE(server.log(), serverLog + QStringList{StartUpFailed} + hostLines());
    STEP(joinPlaced(ann, QStringLiteral("Ann"), {"Sysop"}));
    QTRY_COMPARE_WITH_TIMEOUT(server.log().last(), entered("Ann"), WaitMs);
    QCOMPARE(server.tokens().keys(), QStringList{"0"});

    // Ann's start button while online: the server sees her leave; only her failure line.
    annLog = ann.log();
    STEP(ann.startUp([&](TConfigForm &dialog) {
        QVERIFY(!ann.online());
        QTRY_COMPARE_WITH_TIMEOUT(server.log().last(), left("Ann"), WaitMs);
        dialog.close();
    }));
    QCOMPARE(ann.log(), annLog + QStringList{StartUpFailed});
    QVERIFY(server.tokens().isEmpty());

    // The close button twice: two lines each; the server's close ends Ann's session.
    STEP(joinPlaced(ann, QStringLiteral("Ann"), {"Sysop"}));
    serverLog = server.log();
    annLog = ann.log();
    server.closeDown();
    server.closeDown();
    const QString serverClosed = QStringLiteral("Server has been closed down.");
    QCOMPARE(server.log(), (serverLog + QStringList{serverClosed, serverClosed}));
    QTRY_VERIFY_WITH_TIMEOUT(!ann.online(), WaitMs);
    ann.closeDown();
    ann.closeDown();
    const QString clientClosed = QStringLiteral("Client has been closed down.");
    QCOMPARE(ann.log(), (annLog + QStringList{clientClosed, clientClosed}));
    QCOMPARE(server.log(), (serverLog + QStringList{serverClosed, serverClosed}));
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
