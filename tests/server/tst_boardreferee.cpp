// The board referee on a real main window's grid, with its replies caught by a recorder.
#include "Application.h"
#include "BoardReferee.h"
#include "BoardText.h"
#include "PlayerGameTable.h"
#include "RecordingSender.h"
#include "TDXPlay.h"
#include "TMainForm.h"

#include <QHash>
#include <QSet>
#include <QTest>

namespace {

/// A referee on a fresh server main window, a cleared player table and a recorder.
struct Referee
{
    // Members are built in the order they are declared, so the application, form, table and sender
    // all exist before the referee that is handed references to them is constructed.
    framework::Application app{QStringLiteral("Dplay Server")};
    TMainForm form{app, messaging::ProgramVariant::Server};
    messaging::PlayerGameTable table;
    RecordingSender sender;
    // The referee works on this form's grid and this table, and sends every reply through the
    // recorder rather than a network session.
    BoardReferee referee{form, table, sender, 20240611u};

    Referee()
    {
        // Clearing leaves no slot holding a player ID, so each test gives IDs only to the slots it
        // uses.
        table.ClearPlayerTable();
        // The lambda captures this, so a Referee must stay where it was built. Each recorded reply
        // then carries the board as it stood at the moment of sending.
        sender.snapshot = [this] { return boardText(form); };
    }

    /// Player IDs with the top bit set, as the session gives them.
    static quint32 idOf(int slot) { return 0x80000000u + quint32(slot) * 977u + 5u; }
    // The player's name is "P" followed by the slot, for example "P3"; its ID comes from idOf, for
    // example slot 2 gives 0x80000000 + 2 * 977 + 5 = 0x800007A7.
    static session::TDXPlayPlayer player(int slot)
    {
        return {idOf(slot), QStringLiteral("P%1").arg(slot), true};
    }

    /// Lays out the board; each digit on it is a token whose slot its player holds.
    void seat(const QString &board)
    {
        // Cells are filled from the text first, so the scan below reads back what the grid
        // actually holds.
        setBoard(form, board);
        for (int row = 0; row < BoardReferee::RowCount; ++row) {
            for (int col = 0; col < BoardReferee::ColumnCount; ++col) {
                const QString cell = form.CellText(col, row);
                bool digit = false;
                // Only a cell whose whole text parses as a number counts as a token; "-", "x" and
                // blank cells fail to parse and are skipped.
                const int slot = cell.toInt(&digit);
                if (!digit)
                    continue;
                // The token entry records the cell's text with its column and row, so the
                // referee's view matches the grid.
                referee.GamePlayers[size_t(slot)] = {cell, col, row};
                // Giving the slot its ID is what lets the referee look up a player's slot by that
                // ID.
                table.entry(slot)->PlayerID = qint32(idOf(slot));
            }
        }
    }

    /// A request as the message handler passes it on: its code stored in the slot first.
    void request(int slot, qint32 code)
    {
        // MovePlayer takes the request from the slot rather than as an argument, so the code has
        // to be stored before the call.
        table.StoreMessage(slot, code, QStringLiteral("None"));
        referee.MovePlayer(player(slot));
    }
};

// Seven rows of eight "-" cells, 56 empty cells in all, which is the text ClearBoard is expected
// to leave.
const QString EmptyBoard = rows("--------", "--------", "--------", "--------", "--------", "--------", "--------");

// Compares only the token text, column and row of two entries.
bool samePlace(const TGamePlayerRecord &a, const TGamePlayerRecord &b)
{
    return a.Token == b.Token && a.Col == b.Col && a.Row == b.Row;
}

} // namespace

// Every slot with a _data partner runs once for each row that partner adds.
class tst_BoardReferee : public QObject
{
    Q_OBJECT

private slots:
    void clearBoardEmptiesEveryCell_data();
    void clearBoardEmptiesEveryCell();

    void placementTellsThePlayerWhereItStands_data();
    void placementTellsThePlayerWhereItStands();
    void placementReachesEveryCellAndNeverAnOccupiedOne();
    void placementIsUniformOverTheEmptyCells();
    void placementOnABoardWithoutEmptyCellEnds_data();
    void placementOnABoardWithoutEmptyCellEnds();

    void slotlessPlayerTouchesNoEntry();
    void slotBeyondTheTokenEntriesIsRefused();

    void moveRefused_data();
    void moveRefused();
    void moveAcceptedAfterTheBoardChanged_data();
    void moveAcceptedAfterTheBoardChanged();
    void freedCellCanBeTakenByAnotherToken();
    void codesOtherThanMovesGetNoReply_data();
    void codesOtherThanMovesGetNoReply();

    void removeTokenEmptiesItsCellOnly();
};

void tst_BoardReferee::clearBoardEmptiesEveryCell_data()
{
    QTest::addColumn<QString>("before");
    // A null string leaves the grid as a fresh form has it: boardText shows those never-cleared
    // cells as ".".
    QTest::newRow("blank at start") << QString();
    QTest::newRow("tokens and other texts")
        << rows("0------x", "--------", "---1----", "--------", "--------", "--------", "x------3");
}

// Whatever the grid held, clearing must turn every cell into "-" and send nothing.
void tst_BoardReferee::clearBoardEmptiesEveryCell()
{
    QFETCH(QString, before);
    Referee r;
    if (!before.isEmpty())
        setBoard(r.form, before);
    r.referee.ClearBoard();
    QCOMPARE(boardText(r.form), EmptyBoard);
    QVERIFY(r.sender.sent.isEmpty());
}

void tst_BoardReferee::placementTellsThePlayerWhereItStands_data()
{
    // The board has one empty cell, so the draw must land there.
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // The reply text is the slot, column and row, each followed by "~"; for example, slot 4 at
    // column 5, row 3 gives "4~5~3~".
    QTest::newRow("slot 0, south-east corner") << 0 << 7 << 6 << "0~7~6~";
    QTest::newRow("slot 3, north-west corner") << 3 << 0 << 0 << "3~0~0~";
    QTest::newRow("slot 2, north-east corner") << 2 << 7 << 0 << "2~7~0~";
    QTest::newRow("slot 1, south-west corner") << 1 << 0 << 6 << "1~0~6~";
    QTest::newRow("slot 4, inside") << 4 << 5 << 3 << "4~5~3~";
}

void tst_BoardReferee::placementTellsThePlayerWhereItStands()
{
    QFETCH(int, slot);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, text);

    Referee r;
    QString board = rows("xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx");
    // Each row in the text is eight cells plus a newline, so a cell's index is row * 9 + col; for
    // example, column 7, row 6 sits at 61.
    board[row * 9 + col] = u'-';
    setBoard(r.form, board);
    r.table.entry(slot)->PlayerID = qint32(Referee::idOf(slot));

    r.referee.PlacePlayer(Referee::player(slot));

    QString placed = board;
    // Adding the slot to '0' gives its digit, which matches the token text the referee is expected
    // to write.
    placed[row * 9 + col] = QChar(u'0' + slot);
    QCOMPARE(boardText(r.form), placed);
    QVERIFY(samePlace(r.referee.GamePlayers[size_t(slot)], {QString::number(slot), col, row}));
    QCOMPARE(r.sender.sent.size(), 1);
    const RecordingSender::Sent &sent = r.sender.sent.first();
    QCOMPARE(sent.toId, Referee::idOf(slot));
    QCOMPARE(sent.size, messaging::GameMessageSize);
    QCOMPARE(sent.message.Code, qint32(messaging::Placement));
    QCOMPARE(sent.message.Text, text);
    // The snapshot is taken when the record is sent, so an equal board shows the cell was written
    // before the reply went out.
    QCOMPARE(sent.board, placed);  // the token stands before the player hears of it
}

void tst_BoardReferee::placementReachesEveryCellAndNeverAnOccupiedOne()
{
    Referee r;
    QSet<int> chosen;
    // 150 rounds of four placements on a cleared board make 600 draws in all, enough to expect
    // every one of the 56 cells to be chosen at least once.
    for (int round = 0; round < 150; ++round) {
        r.referee.ClearBoard();
        r.table.ClearPlayerTable();
        QSet<int> thisBoard;
        for (int slot = 0; slot < 4; ++slot) {
            // After a clear, the table is expected to hand out slots 0 to 3 in order, so each slot
            // matches its token digit.
            QCOMPARE(r.table.AllocateSlot(Referee::idOf(slot)), slot);
            r.referee.PlacePlayer(Referee::player(slot));
            const TGamePlayerRecord &placed = r.referee.GamePlayers[size_t(slot)];
            QCOMPARE(r.form.CellText(placed.Col, placed.Row), QString::number(slot));
            const int cell = placed.Row * BoardReferee::ColumnCount + placed.Col;
            QVERIFY2(!thisBoard.contains(cell), "a token landed on another token");
            thisBoard.insert(cell);
            chosen.insert(cell);
        }
        // Four distinct tokens must leave exactly 52 of the 56 cells empty.
        QCOMPARE(boardText(r.form).count(u'-'), 56 - 4);
    }
    QCOMPARE(r.sender.sent.size(), 150 * 4);
    // Cell 55 is the last index, which a draw that stops one cell short would never reach.
    QVERIFY(chosen.contains(7 * BoardReferee::ColumnCount - 1));  // column 7, row 6
    QCOMPARE(chosen.size(), 56);
}

// The board has eight "-" cells, so 9000 draws should give about 1125 each. Anything outside 900
// to 1350 fails the test.
void tst_BoardReferee::placementIsUniformOverTheEmptyCells()
{
    // Empty cells with gaps of very different lengths between them: a draw that walks
    // from a random cell to the next empty one would favour those behind long gaps.
    const QString board = rows("-xxxxxxx", "xxxxxxx-", "-xxxxxxx", "xxx--xxx", "xxxxxxxx", "x-xxxxxx", "xxxxx--x");
    Referee r;
    setBoard(r.form, board);
    r.table.entry(0)->PlayerID = qint32(Referee::idOf(0));

    constexpr int Draws = 9000;
    QHash<int, int> counts;
    for (int i = 0; i < Draws; ++i) {
        r.referee.PlacePlayer(Referee::player(0));
        const TGamePlayerRecord &placed = r.referee.GamePlayers[0];
        // A column of -1 would mean nothing was placed, and the index below would then be
        // meaningless.
        QVERIFY(placed.Col >= 0);
        QCOMPARE(board.at(placed.Row * 9 + placed.Col), QChar(u'-'));
        ++counts[placed.Row * BoardReferee::ColumnCount + placed.Col];
        // Emptying the cell again after each draw keeps the same eight empty cells for every draw.
        r.form.SetCellText(placed.Col, placed.Row, BoardReferee::EmptyCell);
    }
    const int emptyCells = int(board.count(u'-'));
    QCOMPARE(counts.size(), emptyCells);
    const double expected = double(Draws) / emptyCells;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        QVERIFY2(it.value() > expected * 0.8 && it.value() < expected * 1.2,
                 qPrintable(QStringLiteral("cell %1 drawn %2 times of about %3").arg(it.key()).arg(it.value()).arg(expected)));
    }
}

void tst_BoardReferee::placementOnABoardWithoutEmptyCellEnds_data()
{
    QTest::addColumn<QString>("board");
    // A never-cleared grid holds only blank "." cells; the second row fills every cell, so neither
    // case has a "-" cell left.
    QTest::newRow("never cleared") << QString();
    QTest::newRow("every cell taken")
        << rows("xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxx1xxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx");
}

void tst_BoardReferee::placementOnABoardWithoutEmptyCellEnds()
{
    QFETCH(QString, board);
    Referee r;
    if (!board.isEmpty())
        r.seat(board);
    const QString before = boardText(r.form);
    r.table.entry(0)->PlayerID = qint32(Referee::idOf(0));
    // A stale position must be reset to -1, -1 rather than kept, because no cell was found for it.
    r.referee.GamePlayers[0] = {QStringLiteral("0"), 2, 2};  // left over from an earlier session

    r.referee.PlacePlayer(Referee::player(0));

    QCOMPARE(boardText(r.form), before);
    QVERIFY(r.sender.sent.isEmpty());
    QCOMPARE(r.referee.GamePlayers[0].Col, -1);
    QCOMPARE(r.referee.GamePlayers[0].Row, -1);

    // The player has no token to move, and still gets its one answer.
    r.request(0, messaging::MoveEast);
    QCOMPARE(boardText(r.form), before);
    QCOMPARE(r.sender.sent.size(), 1);
    QCOMPARE(r.sender.sent.first().message.Code, qint32(messaging::MoveRefused));
    QCOMPARE(r.sender.sent.first().toId, Referee::idOf(0));
}

void tst_BoardReferee::slotlessPlayerTouchesNoEntry()
{
    Referee r;
    r.seat(rows("0-------", "--------", "--------", "--------", "--------", "--------", "-------1"));
    const QString before = boardText(r.form);
    const auto players = r.referee.GamePlayers;
    // This ID belongs to no slot in the table, since only slots 0 and 1 were given IDs; both
    // placing and moving it must change nothing and send nothing.
    const session::TDXPlayPlayer stranger{0xFFFFFFFEu, QStringLiteral("Stranger"), true};

    r.referee.PlacePlayer(stranger);
    r.referee.MovePlayer(stranger);

    QCOMPARE(boardText(r.form), before);
    QVERIFY(r.sender.sent.isEmpty());
    for (size_t i = 0; i < players.size(); ++i)
        QVERIFY(samePlace(r.referee.GamePlayers[i], players[i]));
}

// The table is expected to find slot 5 for idOf(5), but placing has no token entry for that slot
// to use, so it writes and sends nothing; a move request still draws one refusal.
void tst_BoardReferee::slotBeyondTheTokenEntriesIsRefused()
{
    // Slot 5 can only come from a table that was not cleared; it has no token entry.
    Referee r;
    r.referee.ClearBoard();
    for (int slot = 0; slot <= 5; ++slot)
        r.table.entry(slot)->PlayerID = qint32(Referee::idOf(slot));
    const auto players = r.referee.GamePlayers;

    r.referee.PlacePlayer(Referee::player(5));
    QCOMPARE(boardText(r.form), EmptyBoard);
    QVERIFY(r.sender.sent.isEmpty());

    r.request(5, messaging::MoveSouth);
    QCOMPARE(boardText(r.form), EmptyBoard);
    QCOMPARE(r.sender.sent.size(), 1);
    QCOMPARE(r.sender.sent.first().message.Code, qint32(messaging::MoveRefused));
    for (size_t i = 0; i < players.size(); ++i)
        QVERIFY(samePlace(r.referee.GamePlayers[i], players[i]));
}

void tst_BoardReferee::moveRefused_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<int>("code");
    const char *e = "--------";
    // Codes 1 to 4 are north, east, south and west, going by the row names; each row here tries to
    // step off the edge or into an occupied cell.
    QTest::newRow("north at row 0") << rows("---0----", e, e, e, e, e, e) << 1;
    QTest::newRow("east at column 7") << rows(e, e, e, "-------0", e, e, e) << 2;
    QTest::newRow("south at row 6") << rows(e, e, e, e, e, e, "---0----") << 3;
    QTest::newRow("west at column 0") << rows(e, e, e, "0-------", e, e, e) << 4;
    QTest::newRow("north-west corner, north") << rows("0-------", e, e, e, e, e, e) << 1;
    QTest::newRow("north-west corner, west") << rows("0-------", e, e, e, e, e, e) << 4;
    QTest::newRow("south-east corner, south") << rows(e, e, e, e, e, e, "-------0") << 3;
    QTest::newRow("south-east corner, east") << rows(e, e, e, e, e, e, "-------0") << 2;
    QTest::newRow("onto a token, north") << rows(e, e, "---1----", "---0----", e, e, e) << 1;
    QTest::newRow("onto a token, east") << rows(e, e, e, "---01---", e, e, e) << 2;
    QTest::newRow("onto a token, south") << rows(e, e, e, "---0----", "---2----", e, e) << 3;
    QTest::newRow("onto a token, west") << rows(e, e, e, "--30----", e, e, e) << 4;
    // Only a "-" cell can be entered; a blank "." cell is refused like a token.
    QTest::newRow("onto a blank cell") << rows(e, e, e, "---0.---", e, e, e) << 2;
}

void tst_BoardReferee::moveRefused()
{
    QFETCH(QString, board);
    QFETCH(int, code);
    Referee r;
    r.seat(board);
    const auto players = r.referee.GamePlayers;

    // The expected reply is exactly one MoveRefused to the mover, with the text "None", and every
    // token left in place.
    r.request(0, code);

    QCOMPARE(boardText(r.form), board);
    for (size_t i = 0; i < players.size(); ++i)
        QVERIFY(samePlace(r.referee.GamePlayers[i], players[i]));
    QCOMPARE(r.sender.sent.size(), 1);
    QCOMPARE(r.sender.sent.first().toId, Referee::idOf(0));
    QCOMPARE(r.sender.sent.first().message.Code, qint32(messaging::MoveRefused));
    QCOMPARE(r.sender.sent.first().message.Text, QStringLiteral("None"));
}

void tst_BoardReferee::moveAcceptedAfterTheBoardChanged_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("after");
    const char *e = "--------";
    QTest::newRow("north") << 0 << rows(e, e, e, "---0----", e, e, e) << 1 << rows(e, e, "---0----", "--------", e, e, e);
    QTest::newRow("east") << 0 << rows(e, e, e, "---0----", e, e, e) << 2 << rows(e, e, e, "----0---", e, e, e);
    QTest::newRow("south") << 0 << rows(e, e, e, "---0----", e, e, e) << 3 << rows(e, e, e, "--------", "---0----", e, e);
    QTest::newRow("west") << 0 << rows(e, e, e, "---0----", e, e, e) << 4 << rows(e, e, e, "--0-----", e, e, e);
    QTest::newRow("into column 7") << 2 << rows(e, e, e, e, e, e, "------2-") << 2 << rows(e, e, e, e, e, e, "-------2");
    QTest::newRow("into row 6") << 1 << rows(e, e, e, e, e, "-------1", e) << 3 << rows(e, e, e, e, e, e, "-------1");
    QTest::newRow("out of the north-west corner") << 3 << rows("3-------", e, e, e, e, e, e) << 2 << rows("-3------", e, e, e, e, e, e);
    // Token 1 at column 3, row 2 moves south into row 3; tokens 0, 2 and 3 next to its old cell
    // stay where they are.
    QTest::newRow("beside other tokens") << 1 << rows(e, "---2----", "--013---", e, e, e, e) << 3 << rows(e, "---2----", "--0-3---", "---1----", e, e, e);
}

void tst_BoardReferee::moveAcceptedAfterTheBoardChanged()
{
    QFETCH(int, slot);
    QFETCH(QString, before);
    QFETCH(int, code);
    QFETCH(QString, after);
    Referee r;
    r.seat(before);

    r.request(slot, code);

    QCOMPARE(boardText(r.form), after);
    // The column and row come from the token's position in the expected text; for example, "into
    // column 7" finds "2" at 61, so its column is 61 % 9 = 7 and its row is 61 / 9 = 6.
    const qsizetype at = after.indexOf(QChar(u'0' + slot));
    QVERIFY(samePlace(r.referee.GamePlayers[size_t(slot)], {QString::number(slot), int(at % 9), int(at / 9)}));
    QCOMPARE(r.sender.sent.size(), 1);
    QCOMPARE(r.sender.sent.first().toId, Referee::idOf(slot));
    QCOMPARE(r.sender.sent.first().message.Code, qint32(messaging::MoveAccepted));
    QCOMPARE(r.sender.sent.first().message.Text, QStringLiteral("None"));
    // The board recorded with the reply must already show the move, so the grid is updated before
    // the reply is sent.
    QCOMPARE(r.sender.sent.first().board, after);
}

void tst_BoardReferee::freedCellCanBeTakenByAnotherToken()
{
    const char *e = "--------";
    Referee r;
    r.seat(rows(e, e, e, "---01---", e, e, e));

    // Token 1 at column 4, row 3 is first blocked by token 0 to its west. Once 0 has moved north,
    // the same request takes the cell 0 left.
    r.request(1, messaging::MoveWest);
    r.request(0, messaging::MoveNorth);
    r.request(1, messaging::MoveWest);

    QCOMPARE(boardText(r.form), rows(e, e, "---0----", "---1----", e, e, e));
    QCOMPARE(r.sender.sent.size(), 3);
    QCOMPARE(r.sender.sent[0].message.Code, qint32(messaging::MoveRefused));
    QCOMPARE(r.sender.sent[1].message.Code, qint32(messaging::MoveAccepted));
    QCOMPARE(r.sender.sent[2].message.Code, qint32(messaging::MoveAccepted));
    QCOMPARE(r.sender.sent[2].toId, Referee::idOf(1));
}

void tst_BoardReferee::codesOtherThanMovesGetNoReply_data()
{
    QTest::addColumn<int>("code");
    // Going by the row names, 5 to 7 are the server's own reply codes and 999 is a chat line; none
    // of these, nor 0 or -1, is a move.
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("MoveAccepted") << 5;
    QTest::newRow("MoveRefused") << 6;
    QTest::newRow("Placement") << 7;
    QTest::newRow("ChatLine") << 999;
}

void tst_BoardReferee::codesOtherThanMovesGetNoReply()
{
    QFETCH(int, code);
    const QString board = rows("--------", "--------", "--------", "---0----", "--------", "--------", "--------");
    Referee r;
    r.seat(board);

    r.request(0, code);

    QCOMPARE(boardText(r.form), board);
    QVERIFY(r.sender.sent.isEmpty());
    // Token 0 must stay at column 3, row 3, as seated.
    QVERIFY(samePlace(r.referee.GamePlayers[0], {QStringLiteral("0"), 3, 3}));
}

void tst_BoardReferee::removeTokenEmptiesItsCellOnly()
{
    const char *e = "--------";
    Referee r;
    r.seat(rows(e, e, "--0-----", e, e, "-----1--", e));

    // Removing a token empties only its own cell and sets its position to -1, -1, while the token
    // text "0" is kept.
    r.referee.RemoveToken(0);
    QCOMPARE(boardText(r.form), rows(e, e, e, e, e, "-----1--", e));
    QVERIFY(samePlace(r.referee.GamePlayers[0], {QStringLiteral("0"), -1, -1}));

    // Removing it again, or a slot with no entry, touches nothing.
    r.referee.RemoveToken(0);
    // Slots -1 and GamePlayerCount lie outside the token entries and must leave the board and the
    // other entries as they were.
    r.referee.RemoveToken(-1);
    r.referee.RemoveToken(BoardReferee::GamePlayerCount);
    QCOMPARE(boardText(r.form), rows(e, e, e, e, e, "-----1--", e));
    QVERIFY(samePlace(r.referee.GamePlayers[1], {QStringLiteral("1"), 5, 5}));
    // Removing a token never sends a record.
    QVERIFY(r.sender.sent.isEmpty());
}

// Runs every private slot in declaration order, with one run per data row for each slot that has a
// _data function.
QTEST_MAIN(tst_BoardReferee)
#include "tst_boardreferee.moc"
