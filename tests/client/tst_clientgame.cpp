// The client's game over real sessions on loopback: a real server program and real client
// programs in one process, and for faults that a sound server never shows, a scripted
// host built on the session component itself.
#include "BoardReferee.h"
#include "BoardView.h"
#include "ClientBoard.h"
#include "ClientProgram.h"
#include "ErrorRecorder.h"
#include "GameMessage.h"
#include "ServerProgram.h"
#include "TCCom1.h"
#include "TChatModForm1.h"
#include "TDXPlay.h"
#include "TMainForm.h"
#include "TSCom1.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <vector>

using messaging::GameCode;

namespace {

// Upper bound for every wait on loopback delivery; when it runs out qWaitFor returns false and the
// enclosing check fails.
constexpr int WaitMs = 10000;

QStringList logLines(const TMainForm &form)
{
    // An empty memo gives an empty list rather than one empty string, so counts and list
    // comparisons see no lines.
    const QString text = form.Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

QStringList recordLines(const TChatModForm1 &chat)
{
    // Same rule for the chat window's record.
    const QString text = chat.Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

QPushButton *moveButton(const ClientProgram &client, int code)
{
    const TMainForm &form = *client.MainForm;
    switch (code) {
    case messaging::MoveNorth: return form.Button4;
    case messaging::MoveEast: return form.Button5;
    case messaging::MoveSouth: return form.Button6;
    case messaging::MoveWest: return form.Button7;
    // Any other code has no button and gives nullptr.
    default: return nullptr;
    }
}

QPoint clientCell(const ClientProgram &client)
{
    // The cell the client's board object believes its token is on, not what its grid shows.
    return {client.Board->MyCol(), client.Board->MyRow()};
}

void useLoopback(session::TDXPlay &play)
{
    // Discovery ports of these tests' own, so that other suites' hosts stay out of the way.
    session::TDXPlayNetwork network;
    network.discoveryPort = 46210;
    network.discoveryPortCount = 6;
    network.broadcast = false;
    play.setNetwork(network);
    play.TCPIPSetting.Enabled = true;
    play.TCPIPSetting.HostName = QStringLiteral("127.0.0.1");
    play.TCPIPSetting.Port = 0;  // any free port: tests run side by side
    play.SelectProvider(QStringLiteral("TCP/IP"));
}

} // namespace

// A case hosts either a real ServerProgram or a scripted session component, then joins clients;
// all programs report error boxes to one recorder, which cleanup checks.
class tst_ClientGame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void placementDrawsTokenWhereServerPutIt();
    void movesFollowServerAnswers_data();
    void movesFollowServerAnswers();
    void requestsBeforePlacementPairWithTheirAnswers();
    void requestsThatReachNoHostAwaitNoAnswer();
    void randomWalkOfThreeClientsMatchesServerBoard();
    void joinLogNamesPlayersPresentThenSelf();
    void chatLineIsLoggedAndRecordedTrimmed_data();
    void chatLineIsLoggedAndRecordedTrimmed();

    void placementOrAnswerFromAnotherClientChangesNothing_data();
    void placementOrAnswerFromAnotherClientChangesNothing();
    void badPlacementShowsErrorAndSessionGoesOn();
    void recordOfAnotherTypeChangesNothing();
    void clientNeverWritesOutsideItsBoard_data();
    void clientNeverWritesOutsideItsBoard();

private:
    void hostServer();
    void hostScripted();
    ClientProgram &joinClient(const QString &name);
    void join(ClientProgram &client, const QString &name);
    /// Waits until the client has drawn that many placements in its run.
    bool waitPlaced(const ClientProgram &client, int placements = 1);
    bool waitSettled(const ClientProgram &client);
    /// Presses one move button and waits for its answer.
    bool pressAndSettle(ClientProgram &client, int code);
    /// Walks the client's token to a cell, one answered request at a time.
    bool walkTo(ClientProgram &client, QPoint target);
    /// The client's token where the server's board has it, and nowhere else on its own board.
    bool agreesWithServer(const ClientProgram &client);
    void sendFromScripted(qint32 code, const QString &text, quint32 toId);

    QString m_sessionName;
    ErrorRecorder m_errors;
    std::unique_ptr<ServerProgram> m_server;
    std::unique_ptr<session::TDXPlay> m_scripted;
    QList<quint32> m_scriptedJoined;
    QList<qint32> m_scriptedRequests;
    std::vector<std::unique_ptr<ClientProgram>> m_clients;
};

void tst_ClientGame::init()
{
    static int counter = 0;
    // A name unique to the process and the case, e.g. "client-tests-4242-3" for the third case in
    // process 4242, so a client does not join another run's or another case's session.
    m_sessionName = QStringLiteral("client-tests-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    m_errors.shown.clear();
    m_scriptedJoined.clear();
    m_scriptedRequests.clear();
}

void tst_ClientGame::cleanup()
{
    // Clients go first, then the scripted host, then the server; only then is the shared recorder
    // checked, so errors raised during teardown count too.
    m_clients.clear();
    m_scripted.reset();
    m_server.reset();
    // No error box in any program, unless the test took it in hand.
    QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.value(0).second));
}

void tst_ClientGame::hostServer()
{
    m_server = std::make_unique<ServerProgram>();
    m_server->application().setErrorPresenter(&m_errors);
    session::TDXPlay &play = m_server->SCom1->DXPlay1;
    useLoopback(play);
    // Every player ID with its top bit set, the host's included: they must compare as IDs, not signed numbers.
    play.setPlayerIdGenerator([] { return 0x80000000u | QRandomGenerator::global()->generate(); });
    // Opens as host under the name Sysop, which joining clients log as already present.
    play.OpenSession(true, m_sessionName, QStringLiteral("Sysop"));
    // What the start-up flow does after a successful start.
    m_server->SCom1->PlayerGameData.ClearPlayerTable();
    m_server->Referee->ClearBoard();
}

void tst_ClientGame::hostScripted()
{
    // A bare host named Referee: it records each remote joiner's ID in join order and the code of
    // each decoded message, and sends only what a case scripts through sendFromScripted, so
    // placements and answers come exactly when told.
    m_scripted = std::make_unique<session::TDXPlay>();
    useLoopback(*m_scripted);
    m_scripted->OnAddPlayer = [this](session::TDXPlay &, const session::TDXPlayPlayer &player) {
        if (player.IsRemote)
            m_scriptedJoined.append(player.Id);
    };
    m_scripted->OnMessage = [this](session::TDXPlay &, const session::TDXPlayPlayer &, const char *data, int size) {
        if (const auto message = messaging::decodeGameMessage(data, size))
            m_scriptedRequests.append(message->Code);
    };
    m_scripted->OpenSession(true, m_sessionName, QStringLiteral("Referee"));
}

void tst_ClientGame::sendFromScripted(qint32 code, const QString &text, quint32 toId)
{
    // Sends one game message with that code and text to the player with that ID only.
    messaging::SendGameMessage(*m_scripted, code, text, toId);
}

ClientProgram &tst_ClientGame::joinClient(const QString &name)
{
    auto client = std::make_unique<ClientProgram>();
    // The recorder is set before joining so that errors raised while joining are caught too.
    client->application().setErrorPresenter(&m_errors);
    join(*client, name);
    // The vector holds unique_ptrs, so the returned reference stays valid when later joins make it
    // grow.
    m_clients.push_back(std::move(client));
    return *m_clients.back();
}

void tst_ClientGame::join(ClientProgram &client, const QString &name)
{
    session::TDXPlay &play = client.CCom1->DXPlay1;
    useLoopback(play);
    // Sessions are searched first; the client then joins, rather than hosts, the one named
    // m_sessionName.
    play.FindSessions();
    play.OpenSession(false, m_sessionName, name);
    // What the start-up flow does after a successful start.
    client.CCom1->PlayerGameData.ClearPlayerTable();
    client.Board->ClearBoard();
}

bool tst_ClientGame::waitPlaced(const ClientProgram &client, int placements)
{
    // Every drawn placement logs "You may begin moving." once, so counting those lines counts
    // placements; a rejoined client waits for 2.
    return QTest::qWaitFor(
        [&] { return logLines(*client.MainForm).count(QStringLiteral("You may begin moving.")) >= placements; },
        WaitMs);
}

bool tst_ClientGame::waitSettled(const ClientProgram &client)
{
    // An empty pending list means every request sent so far has been paired with an answer.
    return QTest::qWaitFor([&] { return client.Board->PendingMoves().isEmpty(); }, WaitMs);
}

bool tst_ClientGame::pressAndSettle(ClientProgram &client, int code)
{
    moveButton(client, code)->click();
    return waitSettled(client);
}

bool tst_ClientGame::walkTo(ClientProgram &client, QPoint target)
{
    // At most 20 presses; crossing the whole board takes 7 + 6 = 13, and a refused press is simply
    // tried again.
    for (int step = 0; step < 20 && clientCell(client) != target; ++step) {
        const QPoint at = clientCell(client);
        // Columns are matched first (east or west), then rows (south or north); from 1,5 to 3,3
        // the presses are E, E, N, N.
        const int code = at.x() < target.x()   ? messaging::MoveEast
                         : at.x() > target.x() ? messaging::MoveWest
                         : at.y() < target.y() ? messaging::MoveSouth
                                               : messaging::MoveNorth;
        if (!pressAndSettle(client, code))
            return false;
    }
    return clientCell(client) == target;
}

bool tst_ClientGame::agreesWithServer(const ClientProgram &client)
{
    const QString token = client.CCom1->MyToken;
    const QPoint mine = clientCell(client);
    const QPoint servers = boardview::find(*m_server->MainForm, token);
    const QString own = QStringLiteral("%1,%2=%3").arg(mine.x()).arg(mine.y()).arg(token);
    // Fails when the client has no token, when its cell differs from where the server's grid shows
    // the token (find gives -1,-1 if absent), or when the client's grid shows anything besides its
    // own token.
    if (token.isEmpty() || mine != servers || boardview::tokens(*client.MainForm) != own) {
        qWarning("token %s: client at (%d,%d) showing [%s], server at (%d,%d)", qPrintable(token), mine.x(), mine.y(),
                 qPrintable(boardview::tokens(*client.MainForm)), servers.x(), servers.y());
        return false;
    }
    return true;
}

void tst_ClientGame::placementDrawsTokenWhereServerPutIt()
{
    hostServer();
    ClientProgram &client = joinClient(QStringLiteral("Ann"));
    QVERIFY(waitPlaced(client));

    const quint32 serverId = m_server->SCom1->DXPlay1.LocalPlayerId();
    // The host's ID comes from the generator set in hostServer, so it has its top bit set and must
    // be read as unsigned.
    QVERIFY(serverId >= 0x80000000u);
    QCOMPARE(client.CCom1->HostID(), serverId);
    // ServerID, learned from the Placement, equals the host's ID.
    QCOMPARE(client.CCom1->ServerID, serverId);
    // The first player to join gets slot 0 and therefore token "0".
    QCOMPARE(client.CCom1->MyToken, QStringLiteral("0"));
    QVERIFY(agreesWithServer(client));
    QCOMPARE(logLines(*client.MainForm).last(), QStringLiteral("You may begin moving."));
}

void tst_ClientGame::movesFollowServerAnswers_data()
{
    // From a start cell, the buttons are pressed one after another before any answer comes.
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QList<int>>("presses");
    QTest::addColumn<QPoint>("end");
    const int N = messaging::MoveNorth, E = messaging::MoveEast, S = messaging::MoveSouth, W = messaging::MoveWest;
    QTest::newRow("north accepted") << QPoint(3, 3) << QList<int>{N} << QPoint(3, 2);
    QTest::newRow("east accepted") << QPoint(3, 3) << QList<int>{E} << QPoint(4, 3);
    QTest::newRow("south accepted") << QPoint(3, 3) << QList<int>{S} << QPoint(3, 4);
    QTest::newRow("west accepted") << QPoint(3, 3) << QList<int>{W} << QPoint(2, 3);
    QTest::newRow("north refused at row 0") << QPoint(3, 0) << QList<int>{N} << QPoint(3, 0);
    QTest::newRow("east refused at column 7") << QPoint(7, 3) << QList<int>{E} << QPoint(7, 3);
    QTest::newRow("south refused at row 6") << QPoint(3, 6) << QList<int>{S} << QPoint(3, 6);
    QTest::newRow("west refused at column 0") << QPoint(0, 3) << QList<int>{W} << QPoint(0, 3);
    // North then East before the first answer, with every mix of answers.
    QTest::newRow("N accepted, E accepted") << QPoint(6, 1) << QList<int>{N, E} << QPoint(7, 0);
    // From 7,1 north is accepted to 7,0, then east from column 7 is refused, ending at 7,0.
    QTest::newRow("N accepted, E refused") << QPoint(7, 1) << QList<int>{N, E} << QPoint(7, 0);
    // From 6,0 north is refused at row 0, then east is accepted to 7,0.
    QTest::newRow("N refused, E accepted") << QPoint(6, 0) << QList<int>{N, E} << QPoint(7, 0);
    QTest::newRow("N refused, E refused") << QPoint(7, 0) << QList<int>{N, E} << QPoint(7, 0);
    // Traced from 0,2: W refused, N to 0,1, N to 0,0, N and W refused, S to 0,1, E to 1,1, E to
    // 2,1.
    QTest::newRow("burst along the west edge") << QPoint(0, 2) << QList<int>{W, N, N, N, W, S, E, E}
                                               << QPoint(2, 1);
}

void tst_ClientGame::movesFollowServerAnswers()
{
    QFETCH(QPoint, start);
    QFETCH(QList<int>, presses);
    QFETCH(QPoint, end);

    hostServer();
    ClientProgram &client = joinClient(QStringLiteral("Ann"));
    QVERIFY(waitPlaced(client));
    QVERIFY(walkTo(client, start));
    QVERIFY(agreesWithServer(client));

    for (int code : presses)
        moveButton(client, code)->click();
    // All presses go out before any event is processed, so none is answered yet and the pending
    // list equals the presses in order.
    QCOMPARE(client.Board->PendingMoves(), presses);
    QVERIFY(waitSettled(client));

    // The end cell is the same on the client and, by agreesWithServer, on the server.
    QCOMPARE(clientCell(client), end);
    QVERIFY(agreesWithServer(client));
}

void tst_ClientGame::requestsBeforePlacementPairWithTheirAnswers()
{
    // Pressed right after the join, before the Placement: the requests go to every player,
    // the server answers them after its Placement, and each answer must still find its request.
    hostServer();
    ClientProgram &client = joinClient(QStringLiteral("Ann"));
    // No Placement yet, so the client has not learned its server's ID.
    QCOMPARE(client.CCom1->ServerID, 0u);
    const QList<int> presses{messaging::MoveNorth, messaging::MoveEast, messaging::MoveNorth, messaging::MoveWest};
    for (int code : presses)
        moveButton(client, code)->click();
    QCOMPARE(client.Board->PendingMoves(), presses);

    QVERIFY(waitPlaced(client));
    QVERIFY(waitSettled(client));
    QVERIFY(agreesWithServer(client));
}

void tst_ClientGame::requestsThatReachNoHostAwaitNoAnswer()
{
    hostServer();
    ClientProgram &client = joinClient(QStringLiteral("Ann"));
    QVERIFY(waitPlaced(client));

    // A request left unanswered by a close, one pressed while closed, and one pressed in the
    // next session before its Placement (to the earlier server, who is not in it): none of
    // them will ever be answered, so none may take the answer of a later request.
    client.MainForm->Button4->click();
    // The North request is still open when the session closes.
    client.CCom1->DXPlay1.CloseSession();
    client.MainForm->Button7->click();
    // The first server is gone and the next session gets a new name, so the client's second join
    // reaches a fresh host.
    m_server.reset();
    m_sessionName += QStringLiteral("-next");
    hostServer();
    join(client, QStringLiteral("Ann"));
    client.MainForm->Button6->click();
    QVERIFY(waitPlaced(client, 2));
    // None of the three unanswerable requests is left waiting.
    QVERIFY(client.Board->PendingMoves().isEmpty());

    // From columns 0 to 3 east, from 4 to 7 west: the move is never against an edge, so it is
    // accepted and must be paired with its own answer.
    QVERIFY(pressAndSettle(client, client.Board->MyCol() < 4 ? messaging::MoveEast : messaging::MoveWest));
    QVERIFY(agreesWithServer(client));
}

void tst_ClientGame::randomWalkOfThreeClientsMatchesServerBoard()
{
    hostServer();
    for (const QString &name : {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")})
        QVERIFY(waitPlaced(joinClient(name)));

    // A fixed seed repeats the same presses on every run; only delivery timing varies.
    QRandomGenerator random(20240607);
    for (int press = 0; press < 300; ++press) {
        ClientProgram &client = *m_clients[random.bounded(int(m_clients.size()))];
        // 1 + bounded(4) gives 1 to 4, the north, east, south and west request codes.
        moveButton(client, 1 + random.bounded(4))->click();
        // Bursts of presses between rounds of delivery, so that answers overtake presses.
        if (random.bounded(4) == 0)
            QCoreApplication::processEvents();
    }
    for (const auto &client : m_clients)
        QVERIFY(waitSettled(*client));

    QStringList tokens;
    for (const auto &client : m_clients) {
        QVERIFY(agreesWithServer(*client));
        const QPoint at = clientCell(*client);
        tokens << QStringLiteral("%1,%2=%3").arg(at.x()).arg(at.y()).arg(client->CCom1->MyToken);
    }
    // The server's board holds one token per player and nothing else.
    QStringList serverTokens = boardview::tokens(*m_server->MainForm).split(u' ');
    serverTokens.sort();
    // Both lists are sorted, since the server's grid is read column by column while the clients
    // are in join order.
    tokens.sort();
    QCOMPARE(serverTokens, tokens);
}

void tst_ClientGame::joinLogNamesPlayersPresentThenSelf()
{
    hostServer();
    ClientProgram &bob = joinClient(QStringLiteral("Bob"));
    QVERIFY(waitPlaced(bob));
    const int bobLinesBefore = int(logLines(*bob.MainForm).size());

    ClientProgram &ann = joinClient(QStringLiteral("Ann"));
    QVERIFY(waitPlaced(ann));
    // Ann's log first names the players already present, host included, then her own join and her
    // placement.
    QCOMPARE(logLines(*ann.MainForm), (QStringList{QStringLiteral("Sysop is entering a room."),
                                                   QStringLiteral("Bob is entering a room."),
                                                   QStringLiteral("Ann entered a room."),
                                                   QStringLiteral("You may begin moving.")}));
    // Bob, already in, sees only Ann's join.
    QTRY_COMPARE_WITH_TIMEOUT(logLines(*bob.MainForm).mid(bobLinesBefore),
                              QStringList{QStringLiteral("Ann entered a room.")}, WaitMs);

    // Ann's own leaving logs nothing in her window and one line in Bob's.
    const int annLines = int(logLines(*ann.MainForm).size());
    ann.CCom1->DXPlay1.CloseSession();
    QTRY_COMPARE_WITH_TIMEOUT(logLines(*bob.MainForm).mid(bobLinesBefore),
                              (QStringList{QStringLiteral("Ann entered a room."), QStringLiteral("Ann left a room.")}),
                              WaitMs);
    QCOMPARE(logLines(*ann.MainForm).size(), annLines);
}

void tst_ClientGame::chatLineIsLoggedAndRecordedTrimmed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("record");
    QTest::newRow("blanks around") << "   hello there  " << "Bob>>hello there";
    QTest::newRow("tildes kept") << " ~a~b~ " << "Bob>>~a~b~";
    // Tab, CR, LF and the 0x01 byte at the ends are all dropped, leaving "line".
    QTest::newRow("controls around") << "\t\r\nline\x01" << "Bob>>line";
    // The text is not split into fields, so all twelve tilde-separated numbers arrive as they were
    // sent.
    QTest::newRow("more tildes than fields") << "~1~2~3~4~5~6~7~8~9~10~11~12~" << "Bob>>~1~2~3~4~5~6~7~8~9~10~11~12~";
    QTest::newRow("markup stays text") << "<b>bold</b>" << "Bob>><b>bold</b>";
    // Blanks only leave an empty line after the sender's name.
    QTest::newRow("blanks only") << "    " << "Bob>>";
}

void tst_ClientGame::chatLineIsLoggedAndRecordedTrimmed()
{
    QFETCH(QString, text);
    QFETCH(QString, record);

    hostServer();
    ClientProgram &ann = joinClient(QStringLiteral("Ann"));
    ClientProgram &bob = joinClient(QStringLiteral("Bob"));
    QVERIFY(waitPlaced(ann));
    QVERIFY(waitPlaced(bob));
    const QStringList logBefore = logLines(*ann.MainForm);
    const QPoint cellBefore = clientCell(ann);

    // Bob sends the chat line to Ann's ID alone.
    bob.CCom1->SendGameMessage(messaging::ChatLine, text, ann.CCom1->DXPlay1.LocalPlayerId());

    QTRY_COMPARE_WITH_TIMEOUT(recordLines(*ann.ChatModForm1), QStringList{record}, WaitMs);
    // Exactly one log line is added, and Ann's token does not move.
    QCOMPARE(logLines(*ann.MainForm), logBefore + QStringList{QStringLiteral("Bob wants to chat with you.")});
    QCOMPARE(clientCell(ann), cellBefore);
    QVERIFY(agreesWithServer(ann));
}

void tst_ClientGame::placementOrAnswerFromAnotherClientChangesNothing_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("Placement") << int(messaging::Placement) << "3~0~0~";
    QTest::newRow("MoveAccepted") << int(messaging::MoveAccepted) << "None";
    QTest::newRow("MoveRefused") << int(messaging::MoveRefused) << "None";
}

void tst_ClientGame::placementOrAnswerFromAnotherClientChangesNothing()
{
    QFETCH(int, code);
    QFETCH(QString, text);

    // The scripted host places Ann and answers only when told, so her request stays open
    // while Bob pretends to be the server.
    hostScripted();
    ClientProgram &ann = joinClient(QStringLiteral("Ann"));
    ClientProgram &bob = joinClient(QStringLiteral("Bob"));
    // Both clients have joined the scripted host before anything is sent.
    QTRY_COMPARE_WITH_TIMEOUT(m_scriptedJoined.size(), 2, WaitMs);
    const quint32 annId = ann.CCom1->DXPlay1.LocalPlayerId();
    // Ann joined first, so the first recorded ID is hers.
    QCOMPARE(m_scriptedJoined.first(), annId);
    // Token 0 at column 3, row 3.
    sendFromScripted(messaging::Placement, QStringLiteral("0~3~3~"), annId);
    QVERIFY(waitPlaced(ann));
    ann.MainForm->Button4->click();
    // The host has received the North request and leaves it unanswered.
    QTRY_COMPARE_WITH_TIMEOUT(m_scriptedRequests, QList<qint32>{messaging::MoveNorth}, WaitMs);

    bob.CCom1->SendGameMessage(code, text, annId);
    // Waiting until Ann's entry 0 holds Bob's code shows his message arrived and was stored; what
    // follows shows it was not acted on.
    QTRY_COMPARE_WITH_TIMEOUT(ann.CCom1->PlayerGameData.entry(0)->Code, code, WaitMs);

    QCOMPARE(boardview::tokens(*ann.MainForm), QStringLiteral("3,3=0"));
    QCOMPARE(clientCell(ann), QPoint(3, 3));
    QCOMPARE(ann.CCom1->MyToken, QStringLiteral("0"));
    // ServerID still names the scripted host, not Bob.
    QCOMPARE(ann.CCom1->ServerID, m_scripted->LocalPlayerId());
    QCOMPARE(ann.Board->PendingMoves(), QList<qint32>{messaging::MoveNorth});

    // The host's own answer still finds the request it answers.
    sendFromScripted(messaging::MoveAccepted, QStringLiteral("None"), annId);
    // Accepted North takes the token from 3,3 to 3,2.
    QTRY_COMPARE_WITH_TIMEOUT(boardview::tokens(*ann.MainForm), QStringLiteral("3,2=0"), WaitMs);
    QVERIFY(ann.Board->PendingMoves().isEmpty());
}

void tst_ClientGame::badPlacementShowsErrorAndSessionGoesOn()
{
    hostScripted();
    ClientProgram &ann = joinClient(QStringLiteral("Ann"));
    QTRY_COMPARE_WITH_TIMEOUT(m_scriptedJoined.size(), 1, WaitMs);
    const quint32 annId = m_scriptedJoined.first();

    sendFromScripted(messaging::Placement, QStringLiteral("0~x~2~"), annId);
    // The bad column makes one error box, captioned with the client's application title.
    QTRY_COMPARE_WITH_TIMEOUT(m_errors.shown.size(), 1, WaitMs);
    QCOMPARE(m_errors.shown.first(), qMakePair(QStringLiteral("Dplay Client"),
                                               QStringLiteral("'x' is not a valid integer value.")));
    // The host's ID is taken even though the placement failed.
    QCOMPARE(ann.CCom1->ServerID, m_scripted->LocalPlayerId());
    // The board was cleared before the conversion failed, so nothing is drawn.
    QCOMPARE(boardview::tokens(*ann.MainForm), QString());
    // Emptied so that cleanup's check sees only later errors.
    m_errors.shown.clear();

    // Messages behind it are handled: a good placement, then a chat line.
    sendFromScripted(messaging::Placement, QStringLiteral("0~5~2~"), annId);
    sendFromScripted(messaging::ChatLine, QStringLiteral("still here"), annId);
    // The chat line from the host is recorded under its name, Referee.
    QTRY_COMPARE_WITH_TIMEOUT(recordLines(*ann.ChatModForm1), QStringList{QStringLiteral("Referee>>still here")},
                              WaitMs);
    QCOMPARE(boardview::tokens(*ann.MainForm), QStringLiteral("5,2=0"));
    // Nothing closed the session after the error.
    QVERIFY(ann.CCom1->DXPlay1.Opened());
}

void tst_ClientGame::recordOfAnotherTypeChangesNothing()
{
    hostScripted();
    ClientProgram &ann = joinClient(QStringLiteral("Ann"));
    QTRY_COMPARE_WITH_TIMEOUT(m_scriptedJoined.size(), 1, WaitMs);
    const quint32 annId = m_scriptedJoined.first();
    sendFromScripted(messaging::Placement, QStringLiteral("0~3~3~"), annId);
    QVERIFY(waitPlaced(ann));

    // A Placement record in every byte but its type word, 21 instead of 20.
    QByteArray record = messaging::encodeGameMessage(messaging::Placement, QStringLiteral("1~6~6~"));
    record[0] = 21;
    // Sent as raw bytes, so the altered record goes out as it stands.
    m_scripted->SendData(annId, record.constData(), int(record.size()));
    // The marker goes out after the altered record; once it is recorded, the altered record has
    // had its turn.
    sendFromScripted(messaging::ChatLine, QStringLiteral("marker"), annId);
    QTRY_COMPARE_WITH_TIMEOUT(recordLines(*ann.ChatModForm1), QStringList{QStringLiteral("Referee>>marker")}, WaitMs);

    QCOMPARE(boardview::tokens(*ann.MainForm), QStringLiteral("3,3=0"));
    QCOMPARE(ann.CCom1->MyToken, QStringLiteral("0"));
    // Still one placement drawn: the altered record was not taken as a Placement.
    QCOMPARE(logLines(*ann.MainForm).count(QStringLiteral("You may begin moving.")), 1);
}

void tst_ClientGame::clientNeverWritesOutsideItsBoard_data()
{
    // A faulty host accepts a move over the edge; the token stays on its cell.
    QTest::addColumn<QString>("placement");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("board");
    // Token 0 at column 4, row 0: an accepted North would lead to row -1, so the token stays at
    // 4,0.
    QTest::newRow("north from row 0") << "0~4~0~" << int(messaging::MoveNorth) << "4,0=0";
    QTest::newRow("east from column 7") << "0~7~3~" << int(messaging::MoveEast) << "7,3=0";
    QTest::newRow("south from row 6") << "0~2~6~" << int(messaging::MoveSouth) << "2,6=0";
    QTest::newRow("west from column 0") << "0~0~5~" << int(messaging::MoveWest) << "0,5=0";
}

void tst_ClientGame::clientNeverWritesOutsideItsBoard()
{
    QFETCH(QString, placement);
    QFETCH(int, code);
    QFETCH(QString, board);

    hostScripted();
    ClientProgram &ann = joinClient(QStringLiteral("Ann"));
    QTRY_COMPARE_WITH_TIMEOUT(m_scriptedJoined.size(), 1, WaitMs);
    const quint32 annId = m_scriptedJoined.first();
    sendFromScripted(messaging::Placement, placement, annId);
    QVERIFY(waitPlaced(ann));
    const QPoint placed = clientCell(ann);

    moveButton(ann, code)->click();
    // The host has the request before it answers.
    QTRY_COMPARE_WITH_TIMEOUT(m_scriptedRequests, QList<qint32>{code}, WaitMs);
    // Accepted regardless of the edge.
    sendFromScripted(messaging::MoveAccepted, QStringLiteral("None"), annId);
    // The answer is consumed: nothing is left pending.
    QVERIFY(waitSettled(ann));

    QCOMPARE(boardview::tokens(*ann.MainForm), board);
    QCOMPARE(clientCell(ann), placed);
    // The grid keeps its 8 columns and 7 rows, so no row or column was added to hold an off-board
    // cell.
    QCOMPARE(ann.MainForm->StringGrid1->columnCount(), boardview::Columns);
    QCOMPARE(ann.MainForm->StringGrid1->rowCount(), boardview::Rows);
}

QTEST_MAIN(tst_ClientGame)
#include "tst_clientgame.moc"
