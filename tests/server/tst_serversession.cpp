// The server program in its session: real session components joining over loopback,
// sending records to the server and reading its answers.
#include "BoardText.h"
#include "RecordingSender.h"
#include "ServerUnderTest.h"

#include "TChatModForm1.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QtEndian>

#include <memory>

namespace {

// Upper bound, in milliseconds, for every wait on the server or a guest. Each QTRY and qWaitFor
// below returns as soon as its condition holds, so the bound only matters when a step fails.
constexpr int Wait = 5000;

// Seven rows of eight '-' cells: the text boardText gives once ClearBoard has run and no token
// stands on the board.
const QString EmptyBoard = rows("--------", "--------", "--------", "--------", "--------", "--------", "--------");

/// Joins the guest and waits until the server has handled its arrival.
bool joinAndWait(ServerUnderTest &server, Guest &guest)
{
    // The count is read before joining, so the wait needs an increase made after this call.
    // Returning qWaitFor's result lets callers QVERIFY that the arrival was handled within Wait,
    // rather than going on with a guest the server has not seen.
    const int before = server.joins;
    guest.join();
    return QTest::qWaitFor([&] { return server.joins > before; }, Wait);
}

/// Puts the guest's token at (col, row) on a board of empty cells.
void moveTokenTo(ServerUnderTest &server, const Guest &guest, int col, int row)
{
    // The slot number serves both as the index into GamePlayers and as the text of the token on
    // the board.
    const int slot = server.slotOf(guest);
    TGamePlayerRecord &record = server.referee().GamePlayers[size_t(slot)];
    // The old cell is blanked before the record moves, so the board never shows two cells for one
    // slot. The new cell then gets the slot number: slot 0 moved to (3, 3) writes "0" at column 3,
    // row 3.
    server.program.MainForm->SetCellText(record.Col, record.Row, BoardReferee::EmptyCell);
    record.Col = col;
    record.Row = row;
    server.program.MainForm->SetCellText(col, row, QString::number(slot));
}

} // namespace

// Each test builds its own ServerUnderTest and guests, so no table, board or log carries over from
// one test to the next.
class tst_ServerSession : public QObject
{
    Q_OBJECT

private slots:
    void hostingLogsOnlyTheOperatorsEntry();
    void firstJoinerGetsSlotZeroAndItsPlacement();
    void leaverFreesItsSlotAndCellForTheNextJoiner();
    void closingKeepsTheBoardAndLogsNoLeave();

    void movesRefereedOverTheSession_data();
    void movesRefereedOverTheSession();
    void tokensTakeTurnsAtAFreedCell();
    void codesNotActedOnAreStoredWithoutReply_data();
    void codesNotActedOnAreStoredWithoutReply();
    void recordOfAnotherTypeChangesNothing();

    void chatFromAPlayerReachesLogAndRecord_data();
    void chatFromAPlayerReachesLogAndRecord();
    void chatFromTheServerReachesThePlayer();

    void slotlessPlayerIsHeardButNeverIndexed();
    void joinerOnABoardWithoutEmptyCellGetsNoToken_data();
    void joinerOnABoardWithoutEmptyCellGetsNoToken();

    void joinIsPlacedBeforeItIsLogged();
    void ownPlayerAndRepeatedJoinGetNoExtraSlot();
};

// host() opens the session without the start-up that start() adds. So the operator's own entry is
// the only log line, and the operator holds no table slot.
void tst_ServerSession::hostingLogsOnlyTheOperatorsEntry()
{
    ServerUnderTest server;
    server.host();
    QCOMPARE(server.log(), QStringList{"Sysop entered a room."});
    QCOMPARE(server.table().FindSlot(server.id()), -1);
    // 56 is the 7 × 8 cells. All of them still show '.', since no ClearBoard has run.
    QCOMPARE(boardText(*server.program.MainForm).count(u'.'), 56);  // no token, still blank
    QVERIFY(server.errors.shown.isEmpty());
}

void tst_ServerSession::firstJoinerGetsSlotZeroAndItsPlacement()
{
    // start() as well as hosting, so the table and board are reset and a joiner can get a slot and
    // a cell.
    ServerUnderTest server;
    server.start();
    Guest alice(QStringLiteral("Alice"));
    alice.snapshot = [&] { return server.log().join(u'|'); };
    alice.join();

    QTRY_COMPARE_WITH_TIMEOUT(alice.received.size(), 1, Wait);
    const Guest::Message placement = alice.received.first();
    QCOMPARE(placement.from, server.id());
    QCOMPARE(placement.code, qint32(messaging::Placement));
    QCOMPARE(server.slotOf(alice), 0);
    const TGamePlayerRecord token = server.referee().GamePlayers[0];
    QCOMPARE(token.Token, QStringLiteral("0"));
    // The placement gives slot, column and row, each followed by '~'. A token at column 3, row 5
    // would give "0~3~5~".
    QCOMPARE(placement.text, QStringLiteral("0~%1~%2~").arg(token.Col).arg(token.Row));
    QCOMPARE(server.program.MainForm->CellText(token.Col, token.Row), QStringLiteral("0"));
    // 55 is the 56 cells less the one now holding "0"; the start-up left every other cell as '-'.
    QCOMPARE(boardText(*server.program.MainForm).count(u'-'), 55);
    QCOMPARE(server.log(), QStringList({"Sysop entered a room.", "Alice entered a room."}));
    QVERIFY(server.errors.shown.isEmpty());
}

void tst_ServerSession::leaverFreesItsSlotAndCellForTheNextJoiner()
{
    ServerUnderTest server;
    server.start();
    Guest alice(QStringLiteral("Alice"));
    // Bob lives on the heap so he can be destroyed after leaving and before Dave arrives, which
    // leaves only Dave to claim the freed slot.
    auto bob = std::make_unique<Guest>(QStringLiteral("Bob"));
    Guest carol(QStringLiteral("Carol"));
    QVERIFY(joinAndWait(server, alice));
    QVERIFY(joinAndWait(server, *bob));
    QVERIFY(joinAndWait(server, carol));
    QCOMPARE(server.slotOf(alice), 0);
    QCOMPARE(server.slotOf(*bob), 1);
    QCOMPARE(server.slotOf(carol), 2);
    const TGamePlayerRecord bobs = server.referee().GamePlayers[1];
    QCOMPARE(server.program.MainForm->CellText(bobs.Col, bobs.Row), QStringLiteral("1"));

    bob->dx.CloseSession();
    QTRY_COMPARE_WITH_TIMEOUT(server.leaves, 1, Wait);
    QCOMPARE(server.log().last(), QStringLiteral("Bob left a room."));
    QCOMPARE(server.program.MainForm->CellText(bobs.Col, bobs.Row), QStringLiteral("-"));
    // Leaving sets the record's position to (-1, -1) but keeps its token text. It frees the table
    // entry by setting its PlayerID to -1.
    QCOMPARE(server.referee().GamePlayers[1].Col, -1);
    QCOMPARE(server.referee().GamePlayers[1].Row, -1);
    QCOMPARE(server.referee().GamePlayers[1].Token, QStringLiteral("1"));
    QCOMPARE(server.table().entry(1)->PlayerID, -1);
    const QString board = boardText(*server.program.MainForm);
    // Three tokens were placed and one was removed, so two digit cells remain.
    QCOMPARE(board.count(u'0') + board.count(u'1') + board.count(u'2'), 2);
    bob.reset();

    Guest dave(QStringLiteral("Dave"));
    dave.join();
    QTRY_COMPARE_WITH_TIMEOUT(dave.received.size(), 1, Wait);
    // Dave gets slot 1, the freed one, rather than slot 3, and his placement text starts with that
    // slot.
    QCOMPARE(server.slotOf(dave), 1);
    QVERIFY(dave.received.first().text.startsWith(QStringLiteral("1~")));
    // The log line is waited for because the placement is sent before the join is logged, so it
    // can reach Dave first.
    QTRY_COMPARE_WITH_TIMEOUT(server.log().last(), QStringLiteral("Dave entered a room."), Wait);
    QVERIFY(server.errors.shown.isEmpty());
}

void tst_ServerSession::closingKeepsTheBoardAndLogsNoLeave()
{
    ServerUnderTest server;
    server.start();
    Guest alice(QStringLiteral("Alice"));
    QVERIFY(joinAndWait(server, alice));
    const QStringList log = server.log();
    const QString board = boardText(*server.program.MainForm);

    // Only the server's own session is closed. The guest then finds itself out of the session, yet
    // the server logs no leave and leaves the board as it was.
    server.program.SCom1->DXPlay1.CloseSession();
    QTRY_VERIFY_WITH_TIMEOUT(!alice.dx.Opened(), Wait);  // the guest has lost the session

    QCOMPARE(server.log(), log);
    QCOMPARE(boardText(*server.program.MainForm), board);
    QCOMPARE(server.leaves, 0);
}

void tst_ServerSession::movesRefereedOverTheSession_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("code");
    QTest::addColumn<QPoint>("blocker");  // a cell holding another token, or (-1, -1)
    QTest::addColumn<int>("reply");
    // The cell where the token must stand once the move is handled; for a refused move it equals
    // the start.
    QTest::addColumn<QPoint>("after");
    const QPoint none(-1, -1);
    // Codes 1 to 4 are north, east, south and west; a reply of 5 accepts the move and 6 refuses
    // it. A move off the board (row 0 north, column 7 east, row 6 south, column 0 west) or onto an
    // occupied cell is refused, and the token stays.
    QTest::newRow("north at row 0") << 4 << 0 << 1 << none << 6 << QPoint(4, 0);
    QTest::newRow("east at column 7") << 7 << 2 << 2 << none << 6 << QPoint(7, 2);
    QTest::newRow("south at row 6") << 2 << 6 << 3 << none << 6 << QPoint(2, 6);
    QTest::newRow("west at column 0") << 0 << 5 << 4 << none << 6 << QPoint(0, 5);
    QTest::newRow("onto a token, north") << 3 << 3 << 1 << QPoint(3, 2) << 6 << QPoint(3, 3);
    QTest::newRow("onto a token, west") << 3 << 3 << 4 << QPoint(2, 3) << 6 << QPoint(3, 3);
    QTest::newRow("north") << 3 << 3 << 1 << none << 5 << QPoint(3, 2);
    // The blocker at (3, 2) is north of the token, not east of it, so the move east still
    // succeeds.
    QTest::newRow("east") << 3 << 3 << 2 << QPoint(3, 2) << 5 << QPoint(4, 3);
    QTest::newRow("south") << 3 << 3 << 3 << none << 5 << QPoint(3, 4);
    QTest::newRow("west") << 3 << 3 << 4 << none << 5 << QPoint(2, 3);
    // Column 7 and row 6 are the last on the board, so a move east from (6, 6) lands on (7, 6) and
    // is accepted.
    QTest::newRow("into the south-east corner") << 6 << 6 << 2 << none << 5 << QPoint(7, 6);
}

void tst_ServerSession::movesRefereedOverTheSession()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, code);
    QFETCH(QPoint, blocker);
    QFETCH(int, reply);
    QFETCH(QPoint, after);

    ServerUnderTest server;
    server.start();
    Guest alice(QStringLiteral("Alice"));
    alice.snapshot = [&] { return boardText(*server.program.MainForm); };
    alice.join();
    QTRY_COMPARE_WITH_TIMEOUT(alice.received.size(), 1, Wait);
    // The board is cleared after the placement so that only Alice's token, plus the blocker if
    // any, stands on it. moveTokenTo then blanks her placement cell again and puts her at the
    // row's start.
    server.referee().ClearBoard();
    moveTokenTo(server, alice, col, row);
    if (blocker.x() >= 0)
        server.program.MainForm->SetCellText(blocker.x(), blocker.y(), QStringLiteral("1"));
    QString expected = boardText(*server.program.MainForm);
    // Each board row takes 9 characters in boardText, so cell (col, row) is at index row * 9 +
    // col; (3, 3) is index 30. The start is blanked before the target is written. For a refused
    // move, where after equals the start, the cell therefore ends as '0' again.
    expected[row * 9 + col] = u'-';
    expected[after.y() * 9 + after.x()] = u'0';

    alice.send(server.id(), code);

    QTRY_COMPARE_WITH_TIMEOUT(alice.received.size(), 2, Wait);
    const Guest::Message answer = alice.received.last();
    QCOMPARE(answer.from, server.id());
    QCOMPARE(answer.code, qint32(reply));
    QCOMPARE(answer.text, QStringLiteral("None"));
    // The snapshot is taken when the answer arrives, so this checks that the move was applied
    // before the server replied.
    QCOMPARE(answer.board, expected);  // the board stood changed when the answer came
    QCOMPARE(boardText(*server.program.MainForm), expected);
    QCOMPARE(server.referee().GamePlayers[0].Col, after.x());
    QCOMPARE(server.referee().GamePlayers[0].Row, after.y());
    // Slot 0's table entry keeps the last record Alice sent: the move code and its "None" text,
    // which also forms the first field.
    const messaging::TPLAYERGAME_DATA &entry = *server.table().entry(0);
    QCOMPARE(entry.Code, qint32(code));
    QCOMPARE(entry.Message, QStringLiteral("None"));
    QCOMPARE(entry.Fields[0], QStringLiteral("None"));
    QVERIFY(server.probe(alice));  // exactly one answer
    QVERIFY(server.errors.shown.isEmpty());
}

void tst_ServerSession::tokensTakeTurnsAtAFreedCell()
{
    ServerUnderTest server;
    server.start();
    Guest alice(QStringLiteral("Alice"));
    Guest bob(QStringLiteral("Bob"));
    alice.join();
    bob.join();
    QTRY_COMPARE_WITH_TIMEOUT(alice.received.size(), 1, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(bob.received.size(), 1, Wait);
    server.referee().ClearBoard();
    moveTokenTo(server, alice, 3, 3);
    moveTokenTo(server, bob, 4, 3);

    // Alice stands on (3, 3), west of Bob at (4, 3), so his first move west is refused. Once she
    // has moved north to (3, 2), the same move is accepted. Each answer is awaited before the next
    // send, so the three moves reach the referee in this order.
    bob.send(server.id(), messaging::MoveWest);
    QTRY_COMPARE_WITH_TIMEOUT(bob.codes(), QList<qint32>({messaging::Placement, messaging::MoveRefused}), Wait);
    alice.send(server.id(), messaging::MoveNorth);
    QTRY_COMPARE_WITH_TIMEOUT(alice.codes(), QList<qint32>({messaging::Placement, messaging::MoveAccepted}), Wait);
    bob.send(server.id(), messaging::MoveWest);
    QTRY_COMPARE_WITH_TIMEOUT(bob.codes().size(), 3, Wait);
    QCOMPARE(bob.codes().last(), qint32(messaging::MoveAccepted));

    const char *e = "--------";
    // The final board holds Alice's "0" at (3, 2) and Bob's "1" at (3, 3); every other cell is
    // empty.
    QCOMPARE(boardText(*server.program.MainForm), rows(e, e, "---0----", "---1----", e, e, e));
}

void tst_ServerSession::codesNotActedOnAreStoredWithoutReply_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    // These are codes the referee does not act on when they come from a client: Placement (7), the
    // replies 5 and 6, an unknown code, 0 and a negative code. The text is stored trimmed and
    // split on '~': " 3~4~5~ " becomes "3~4~5~" with fields "3", "4" and "5". Only the listed
    // fields are compared.
    QTest::newRow("Placement from a client") << 7 << " 3~4~5~ " << QStringList{"3", "4", "5"};
    QTest::newRow("MoveAccepted") << 5 << "None" << QStringList{"None"};
    QTest::newRow("MoveRefused") << 6 << "None" << QStringList{"None"};
    QTest::newRow("unknown code") << 1000 << "a~b" << QStringList{"a"};
    QTest::newRow("code 0") << 0 << "None" << QStringList{"None"};
    QTest::newRow("negative code") << -4 << "~x~" << QStringList{"", "x"};
}

void tst_ServerSession::codesNotActedOnAreStoredWithoutReply()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QStringList, fields);

    ServerUnderTest server;
    server.start();
    Guest alice(QStringLiteral("Alice"));
    alice.join();
    QTRY_COMPARE_WITH_TIMEOUT(alice.received.size(), 1, Wait);
    const QString board = boardText(*server.program.MainForm);
    const QStringList log = server.log();

    // Raw, since a code of 0 or less is never sent by the send routine.
    alice.sendRaw(server.id(), messaging::encodeGameMessage(code, text));
    // server.messages counts the records handled. Once it reaches 1, the record has been taken in,
    // and the checks below confirm that it changed nothing but the table entry.
    QTRY_COMPARE_WITH_TIMEOUT(server.messages, 1, Wait);

    const messaging::TPLAYERGAME_DATA &entry = *server.table().entry(0);
    QCOMPARE(entry.Code, qint32(code));
    QCOMPARE(entry.Message, text.trimmed());
    for (int i = 0; i < fields.size(); ++i)
        QCOMPARE(entry.Fields[size_t(i)], fields[i]);
    QCOMPARE(boardText(*server.program.MainForm), board);
    QCOMPARE(server.log(), log);
    QVERIFY(server.probe(alice));
    QVERIFY(server.errors.shown.isEmpty());
}

void tst_ServerSession::recordOfAnotherTypeChangesNothing()
{
    ServerUnderTest server;
    server.start();
    Guest alice(QStringLiteral("Alice"));
    alice.join();
    QTRY_COMPARE_WITH_TIMEOUT(alice.received.size(), 1, Wait);
    // A first record stores a known entry, "a~b~" with fields "a" and "b", so the later records
    // can be shown to leave it alone.
    alice.send(server.id(), messaging::Placement, QStringLiteral("a~b~"));
    QTRY_COMPARE_WITH_TIMEOUT(server.messages, 1, Wait);
    const QString board = boardText(*server.program.MainForm);
    const QStringList log = server.log();

    QByteArray record = messaging::encodeGameMessage(messaging::ChatLine, QStringLiteral("x~y"));
    // The record's first 32-bit field, which comes before the code, is set to 21 in little-endian
    // order. Both records sent with it are counted by the server but change no entry, board, log
    // or chat memo.
    qToLittleEndian<qint32>(21, record.data());
    alice.sendRaw(server.id(), record);
    // The same record is sent again with its code changed to MoveSouth, so neither a chat line nor
    // a move is acted on while the first field holds 21.
    qToLittleEndian<qint32>(messaging::MoveSouth, record.data() + messaging::CodeOffset);
    alice.sendRaw(server.id(), record);
    QTRY_COMPARE_WITH_TIMEOUT(server.messages, 3, Wait);

    const messaging::TPLAYERGAME_DATA &entry = *server.table().entry(0);
    QCOMPARE(entry.Code, qint32(messaging::Placement));
    QCOMPARE(entry.Message, QStringLiteral("a~b~"));
    QCOMPARE(entry.Fields[0], QStringLiteral("a"));
    QCOMPARE(entry.Fields[1], QStringLiteral("b"));
    QCOMPARE(boardText(*server.program.MainForm), board);
    QCOMPARE(server.log(), log);
    QCOMPARE(ServerUnderTest::linesOf(server.program.ChatModForm1->Memo1), QStringList());
    QVERIFY(server.probe(alice));
}

void tst_ServerSession::chatFromAPlayerReachesLogAndRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("recordLine");
    // The record line is the sender's name, then ">>", then the text trimmed at both ends. Inner
    // blanks and markup are kept exactly as written.
    QTest::newRow("blanks trimmed") << "Alice" << "  hello \t" << "Alice>>hello";
    QTest::newRow("empty text") << "Alice" << "" << "Alice>>";
    QTest::newRow("blanks only") << "Alice" << "   " << "Alice>>";
    QTest::newRow("inner blanks kept") << "Al Ice" << " a  b " << "Al Ice>>a  b";
    QTest::newRow("markup shown as text") << "<b>Eve</b>" << "<i>x</i> &amp; <br>"
                                          << "<b>Eve</b>>><i>x</i> &amp; <br>";
}

void tst_ServerSession::chatFromAPlayerReachesLogAndRecord()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, recordLine);

    ServerUnderTest server;
    server.start();
    Guest guest(name);
    guest.join();
    QTRY_COMPARE_WITH_TIMEOUT(guest.received.size(), 1, Wait);

    guest.send(server.id(), messaging::ChatLine, text);
    QTRY_COMPARE_WITH_TIMEOUT(server.messages, 1, Wait);

    // Besides the record line, each chat adds one log line naming the sender.
    QCOMPARE(server.log(), QStringList({"Sysop entered a room.", name + " entered a room.",
                                        name + " wants to chat with you."}));
    QCOMPARE(ServerUnderTest::linesOf(server.program.ChatModForm1->Memo1), QStringList{recordLine});
    QVERIFY(server.probe(guest));  // a chat line gets no answer
    QVERIFY(server.errors.shown.isEmpty());
}

void tst_ServerSession::chatFromTheServerReachesThePlayer()
{
    ServerUnderTest server;
    server.start();
    Guest alice(QStringLiteral("Alice"));
    Guest bob(QStringLiteral("Bob"));
    QVERIFY(joinAndWait(server, alice));
    QVERIFY(joinAndWait(server, bob));
    QTRY_COMPARE_WITH_TIMEOUT(bob.received.size(), 1, Wait);

    TChatModForm1 &chat = *server.program.ChatModForm1;
    // FormActivate fills the form's player rows. Since row 1 names the first joiner, Alice, the
    // first click goes to her alone.
    chat.FormActivate();  // as at an opening: row 1 names the first joiner
    chat.Edit1->setText(QStringLiteral("  hi there "));
    chat.Button1Click();
    // With CheckBox1 checked, the next line goes to every player. So Bob gets only "all", while
    // Alice gets both lines after her placement.
    chat.CheckBox1->setChecked(true);
    chat.Edit1->setText(QStringLiteral("all"));
    chat.Button1Click();

    QTRY_COMPARE_WITH_TIMEOUT(alice.received.size(), 3, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(bob.received.size(), 2, Wait);
    QCOMPARE(alice.received[1].from, server.id());
    QCOMPARE(alice.received[1].code, qint32(messaging::ChatLine));
    // The line typed as "  hi there " arrives trimmed, and the memo records each sent line after
    // "You>>".
    QCOMPARE(alice.received[1].text, QStringLiteral("hi there"));
    QCOMPARE(alice.received[2].text, QStringLiteral("all"));
    QCOMPARE(bob.received[1].text, QStringLiteral("all"));
    QCOMPARE(ServerUnderTest::linesOf(chat.Memo1), QStringList({"You>>hi there", "You>>all"}));
    QVERIFY(server.errors.shown.isEmpty());
}

void tst_ServerSession::slotlessPlayerIsHeardButNeverIndexed()
{
    // Alice joins between the open and the start-up's reset of the table, which is still in
    // its first, all-zero state: no slot is free, so she never gets one.
    ServerUnderTest server;
    server.host();
    Guest alice(QStringLiteral("Alice"));
    QVERIFY(joinAndWait(server, alice));
    QCOMPARE(server.slotOf(alice), -1);
    QVERIFY(server.probe(alice));  // no Placement came before it

    // These two calls carry out the start-up's reset by hand. Only from here on can a joiner, here
    // Bob, get a slot.
    server.table().ClearPlayerTable();
    server.referee().ClearBoard();
    Guest bob(QStringLiteral("Bob"));
    bob.join();
    QTRY_COMPARE_WITH_TIMEOUT(bob.received.size(), 1, Wait);
    QCOMPARE(server.slotOf(bob), 0);
    const QString board = boardText(*server.program.MainForm);
    // A copy of every record's position, used below to show that Alice's move shifted no token.
    const auto players = server.referee().GamePlayers;

    alice.send(server.id(), messaging::MoveNorth);
    alice.send(server.id(), messaging::ChatLine, QStringLiteral("anyone?"));
    // Both of Alice's records are counted, but the move gets no answer and the chat adds neither a
    // memo line nor a log line.
    QTRY_COMPARE_WITH_TIMEOUT(server.messages, 2, Wait);
    QVERIFY(server.probe(alice));  // no answer to the move

    alice.dx.CloseSession();
    QTRY_COMPARE_WITH_TIMEOUT(server.leaves, 1, Wait);

    // Her leaving is logged even though she never held a slot, and it frees nothing of Bob's.
    QCOMPARE(server.log(), QStringList({"Sysop entered a room.", "Alice entered a room.", "Bob entered a room.",
                                        "Alice left a room."}));
    QCOMPARE(ServerUnderTest::linesOf(server.program.ChatModForm1->Memo1), QStringList());
    QCOMPARE(boardText(*server.program.MainForm), board);
    QCOMPARE(server.slotOf(bob), 0);
    // Code 0 in Bob's entry shows that none of Alice's records was stored in slot 0.
    QCOMPARE(server.table().entry(0)->Code, 0);
    for (int slot = 1; slot < messaging::PlayerGameTable::SlotCount; ++slot)
        QCOMPARE(server.table().entry(slot)->PlayerID, -1);
    for (size_t i = 0; i < players.size(); ++i) {
        QCOMPARE(server.referee().GamePlayers[i].Col, players[i].Col);
        QCOMPARE(server.referee().GamePlayers[i].Row, players[i].Row);
    }
    QVERIFY(server.errors.shown.isEmpty());
}

void tst_ServerSession::joinerOnABoardWithoutEmptyCellGetsNoToken_data()
{
    QTest::addColumn<QString>("board");
    // An empty string leaves the board as never cleared, with its cells showing '.'; the other row
    // fills every cell with 'x'. Neither board offers an empty cell for a token.
    QTest::newRow("never cleared") << QString();
    QTest::newRow("every cell taken")
        << rows("xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx");
}

void tst_ServerSession::joinerOnABoardWithoutEmptyCellGetsNoToken()
{
    QFETCH(QString, board);
    ServerUnderTest server;
    server.host();
    // The table is reset so a slot is free, while the board is either left uncleared or filled by
    // setBoard.
    server.table().ClearPlayerTable();
    if (!board.isEmpty())
        setBoard(*server.program.MainForm, board);
    const QString before = boardText(*server.program.MainForm);

    Guest alice(QStringLiteral("Alice"));
    QVERIFY(joinAndWait(server, alice));
    QCOMPARE(server.slotOf(alice), 0);
    // Column -1 means she holds slot 0 but no cell, and so she gets no placement.
    QCOMPARE(server.referee().GamePlayers[0].Col, -1);
    QVERIFY(server.probe(alice));  // no Placement came before it
    QCOMPARE(server.log().last(), QStringLiteral("Alice entered a room."));

    alice.send(server.id(), messaging::MoveEast);
    QTRY_COMPARE_WITH_TIMEOUT(alice.received.size(), 2, Wait);
    // With no cell to move from, her move east is refused.
    QCOMPARE(alice.received.last().code, qint32(messaging::MoveRefused));

    alice.dx.CloseSession();
    QTRY_COMPARE_WITH_TIMEOUT(server.leaves, 1, Wait);
    QCOMPARE(server.log().last(), QStringLiteral("Alice left a room."));
    // Her leaving leaves the board exactly as it was before she joined.
    QCOMPARE(boardText(*server.program.MainForm), before);
    QVERIFY(server.errors.shown.isEmpty());
}

// The handlers called directly, with the referee's records caught by a recorder that notes
// the log as each one goes out.

void tst_ServerSession::joinIsPlacedBeforeItIsLogged()
{
    // The server is never hosted here. A referee built on the RecordingSender takes the program's
    // place, so placements are recorded instead of sent over a session.
    ServerUnderTest server;
    RecordingSender sender;
    BoardReferee referee(*server.program.MainForm, server.table(), sender, 7u);
    server.program.Referee = &referee;
    // The snapshot is the log at the moment each record goes out.
    sender.snapshot = [&] { return server.log().join(u'|'); };
    server.table().ClearPlayerTable();
    referee.ClearBoard();

    const session::TDXPlayPlayer alice{0x9000000Au, QStringLiteral("Alice"), true};
    // The join handler is called directly, as the session would call it for an arriving remote
    // player.
    server.program.SCom1->DXPlay1AddPlayer(server.program.SCom1->DXPlay1, alice);

    QCOMPARE(sender.sent.size(), 1);
    QCOMPARE(sender.sent.first().toId, alice.Id);
    QCOMPARE(sender.sent.first().message.Code, qint32(messaging::Placement));
    // An empty snapshot means the Placement went out before "Alice entered a room." was logged.
    QCOMPARE(sender.sent.first().board, QString());  // nothing logged yet
    // There is no operator line, since the session was never hosted.
    QCOMPARE(server.log(), QStringList{"Alice entered a room."});
}

void tst_ServerSession::ownPlayerAndRepeatedJoinGetNoExtraSlot()
{
    ServerUnderTest server;
    RecordingSender sender;
    BoardReferee referee(*server.program.MainForm, server.table(), sender, 7u);
    server.program.Referee = &referee;
    server.table().ClearPlayerTable();
    referee.ClearBoard();
    TSCom1 &sCom1 = *server.program.SCom1;

    const session::TDXPlayPlayer own{0x11111111u, QStringLiteral("Sysop"), false};
    // The own player, passed with false where the remote players pass true, is logged but gets no
    // slot, no placement and no token.
    sCom1.DXPlay1AddPlayer(sCom1.DXPlay1, own);
    QCOMPARE(server.table().FindSlot(own.Id), -1);
    QVERIFY(sender.sent.isEmpty());
    QCOMPARE(boardText(*server.program.MainForm), EmptyBoard);

    const session::TDXPlayPlayer alice{0x22222222u, QStringLiteral("Alice"), true};
    sCom1.DXPlay1AddPlayer(sCom1.DXPlay1, alice);
    // Adding the same player twice logs both arrivals but keeps one slot, one placement and one
    // token; slot 1 stays free.
    sCom1.DXPlay1AddPlayer(sCom1.DXPlay1, alice);
    QCOMPARE(server.table().FindSlot(alice.Id), 0);
    QCOMPARE(server.table().entry(1)->PlayerID, -1);
    QCOMPARE(sender.sent.size(), 1);
    QCOMPARE(boardText(*server.program.MainForm).count(u'0'), 1);
    QCOMPARE(server.log(), QStringList({"Sysop entered a room.", "Alice entered a room.", "Alice entered a room."}));
}

// QTEST_MAIN creates the application object that the server's forms and widgets need.
QTEST_MAIN(tst_ServerSession)
#include "tst_serversession.moc"
