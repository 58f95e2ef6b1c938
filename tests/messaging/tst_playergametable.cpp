/*
 * Tests PlayerGameTable, a table of SlotCount entries keyed by player id. StoreMessage sets an
 * entry's Code and trimmed Message, and ParseMessage then splits Message on '~' into the entry's
 * ten Fields. Slots are handed out by AllocateSlot, looked up by FindSlot and freed by
 * ReleaseSlot. A new table has no free slot until ClearPlayerTable runs. Slot numbers outside the
 * table are ignored, and entry returns null for them.
 */
#include "PlayerGameTable.h"

#include <QTest>

using namespace messaging;

class tst_PlayerGameTable : public QObject
{
    Q_OBJECT

private slots:
    void trim_data();
    void trim();
    void split_data();
    void split();
    void moreThanTenSeparatorsStayInTheirEntry();
    void storeTrimsAndParses();
    void tableStartsWithNoFreeSlot();
    void allocateFindRelease();
    void releaseEmptiesEveryCopyAndLeavesOthers();
    void fullTableRefusesAllocation();
    void slotOutsideTableIsIgnored_data();
    void slotOutsideTableIsIgnored();
};

// Characters at the ends such as blanks, tab, CR, LF, 0x01 and 0x1F are removed. Inner text, the
// non-breaking space and tildes stay.
void tst_PlayerGameTable::trim_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("blanks around") << "  word  " << "word";
    QTest::newRow("controls around") << "\t\r\n\x01word\x1f" << "word";
    QTest::newRow("inside untouched") << " a  b " << "a  b";
    QTest::newRow("blanks only") << "   " << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("non-breaking space kept") << QString::fromUtf8("\xC2\xA0x") << QString::fromUtf8("\xC2\xA0x");
    QTest::newRow("tildes kept") << " ~a~ " << "~a~";
}

void tst_PlayerGameTable::trim()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TrimText(text), trimmed);
}

void tst_PlayerGameTable::split_data()
{
    // Each row parses a message into an entry whose fields were "old0".."old9" before.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("separators");
    QTest::addColumn<QStringList>("fields");
    // old(from) lists the untouched fields from index from to 9, appended after the pieces each
    // row expects to be written.
    const auto old = [](int from) {
        QStringList list;
        for (int i = from; i < 10; ++i)
            list << QStringLiteral("old%1").arg(i);
        return list;
    };
    // With no separator the whole message becomes Fields[0]. With n separators the n pieces before
    // them fill Fields[0..n-1], and text after the last separator is dropped.
    QTest::newRow("no separator") << "None" << 0 << (QStringList{"None"} + old(1));
    QTest::newRow("placement") << "2~5~3~" << 3 << (QStringList{"2", "5", "3"} + old(3));
    QTest::newRow("word after last separator dropped") << "hello~world" << 1 << (QStringList{"hello"} + old(1));
    QTest::newRow("single separator") << "~" << 1 << (QStringList{""} + old(1));
    QTest::newRow("leading separator") << "~word~" << 2 << (QStringList{"", "word"} + old(2));
    QTest::newRow("empty text") << "" << 0 << (QStringList{""} + old(1));
    QTest::newRow("empty pieces") << "~~~" << 3 << (QStringList{"", "", ""} + old(3));
    QTest::newRow("exactly ten")
        << "0~1~2~3~4~5~6~7~8~9~" << 10 << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // Only ten fields exist, so the eleventh piece is lost.
    QTest::newRow("eleven: the eleventh piece dropped")
        << "0~1~2~3~4~5~6~7~8~9~10~" << 11 << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
}

// Entry 2 is first filled with old0..old9 so the comparison shows which fields ParseMessage
// overwrote.
void tst_PlayerGameTable::split()
{
    QFETCH(QString, message);
    QFETCH(int, separators);
    QFETCH(QStringList, fields);
    PlayerGameTable table;
    table.ClearPlayerTable();
    // entry returns a pointer, letting the test write Fields directly.
    for (int i = 0; i < 10; ++i)
        table.entry(2)->Fields[size_t(i)] = QStringLiteral("old%1").arg(i);
    table.entry(2)->Message = message;
    QCOMPARE(PlayerGameTable::CountSeparators(message), separators);
    table.ParseMessage(2);
    QCOMPARE(QStringList(table.entry(2)->Fields.begin(), table.entry(2)->Fields.end()), fields);
}

void tst_PlayerGameTable::moreThanTenSeparatorsStayInTheirEntry()
{
    PlayerGameTable table;
    table.ClearPlayerTable();
    QString message;
    for (int i = 0; i < 40; ++i)
        message += QStringLiteral("p%1~").arg(i);
    // Slots 23 and 24 are the last two. Each gets 40 pieces, of which only the first ten land in
    // its Fields.
    for (int slot : {23, 24}) {
        table.entry(slot)->Message = message;
        table.ParseMessage(slot);
        QCOMPARE(table.entry(slot)->Fields[9], QStringLiteral("p9"));
    }
    // Neighbours are untouched: nothing spills into another entry.
    QCOMPARE(table.entry(22)->Fields[0], QString());
    QCOMPARE(table.entry(22)->PlayerID, -1);
    QCOMPARE(table.entry(0)->Message, QString());

    // SplitFields asked for more passes than the text has separators stops at the last one.
    table.SplitFields(22, QStringLiteral("a~b"), u'~', 5);
    QCOMPARE(table.entry(22)->Fields[0], QStringLiteral("a"));
    QCOMPARE(table.entry(22)->Fields[1], QString());
}

// StoreMessage trims both messages. The chat line has no separator, so it replaces only Fields[0]
// and leaves "5" and "3" from the placement.
void tst_PlayerGameTable::storeTrimsAndParses()
{
    PlayerGameTable table;
    table.ClearPlayerTable();
    table.StoreMessage(0, 7, QStringLiteral(" 2~5~3~ "));
    table.ParseMessage(0);
    // A chat line after the placement overwrites Fields[0] only.
    table.StoreMessage(0, 999, QStringLiteral("  hello there \t"));
    table.ParseMessage(0);
    const TPLAYERGAME_DATA &e = *table.entry(0);
    QCOMPARE(e.Code, 999);
    QCOMPARE(e.Message, QStringLiteral("hello there"));
    QCOMPARE(e.Fields[0], QStringLiteral("hello there"));
    QCOMPARE(e.Fields[1], QStringLiteral("5"));
    QCOMPARE(e.Fields[2], QStringLiteral("3"));
}

// Before ClearPlayerTable no slot counts as free, so AllocateSlot gives -1. After it, the lowest
// slot, 0, is handed out.
void tst_PlayerGameTable::tableStartsWithNoFreeSlot()
{
    PlayerGameTable table;
    QCOMPARE(table.AllocateSlot(7), -1);
    QCOMPARE(table.FindSlot(7), -1);
    table.ClearPlayerTable();
    QCOMPARE(table.AllocateSlot(7), 0);
}

// Allocation takes the lowest free slot, so three ids get slots 0, 1 and 2 in order.
void tst_PlayerGameTable::allocateFindRelease()
{
    PlayerGameTable table;
    table.ClearPlayerTable();
    const quint32 a = 11, b = 0x80000001u, c = 0xFFFFFFFEu;
    QCOMPARE(table.AllocateSlot(a), 0);
    QCOMPARE(table.AllocateSlot(b), 1);
    QCOMPARE(table.AllocateSlot(c), 2);
    QCOMPARE(table.FindSlot(b), 1);  // top bit set: compared as 32-bit values
    QCOMPARE(table.FindSlot(c), 2);
    QCOMPARE(table.FindSlot(0xFFFFFFFFu), -1);  // free slots hold -1 and never match
    table.StoreMessage(1, 999, QStringLiteral("hi"));
    // Release sets PlayerID to -1, Code to 0 and Message to empty.
    table.ReleaseSlot(b);
    QCOMPARE(table.FindSlot(b), -1);
    QCOMPARE(table.entry(1)->PlayerID, -1);
    QCOMPARE(table.entry(1)->Code, 0);
    QCOMPARE(table.entry(1)->Message, QString());
    QCOMPARE(table.AllocateSlot(99), 1);  // the freed slot is given next
    QCOMPARE(table.FindSlot(c), 2);
    table.ReleaseSlot(12345);  // a player without a slot changes nothing
    QCOMPARE(table.FindSlot(a), 0);
}

// ReleaseSlot frees every entry holding the id, here both 3 and 9 for id 5, and leaves entry 4
// with id 6 and its message as they were.
void tst_PlayerGameTable::releaseEmptiesEveryCopyAndLeavesOthers()
{
    PlayerGameTable table;
    table.ClearPlayerTable();
    table.entry(3)->PlayerID = 5;
    table.entry(9)->PlayerID = 5;
    table.entry(4)->PlayerID = 6;
    table.StoreMessage(4, 1, QStringLiteral("None"));
    table.ReleaseSlot(5);
    QCOMPARE(table.entry(3)->PlayerID, -1);
    QCOMPARE(table.entry(9)->PlayerID, -1);
    QCOMPARE(table.entry(4)->PlayerID, 6);
    QCOMPARE(table.entry(4)->Message, QStringLiteral("None"));
}

// Ids 100 to 124 fill slots 0 to 24. After that, allocation gives -1 and the refused id is not
// found.
void tst_PlayerGameTable::fullTableRefusesAllocation()
{
    PlayerGameTable table;
    table.ClearPlayerTable();
    for (int i = 0; i < PlayerGameTable::SlotCount; ++i)
        QCOMPARE(table.AllocateSlot(quint32(100 + i)), i);
    QCOMPARE(table.AllocateSlot(999), -1);
    QCOMPARE(table.FindSlot(999), -1);
    QCOMPARE(table.FindSlot(124), 24);
}

void tst_PlayerGameTable::slotOutsideTableIsIgnored_data()
{
    QTest::addColumn<int>("slot");
    QTest::newRow("-1") << -1;
    QTest::newRow("25") << 25;
    QTest::newRow("huge") << (1 << 30);
}

// StoreMessage, ParseMessage and SplitFields with a slot outside the table must leave every
// entry's Code and Fields[0] unchanged.
void tst_PlayerGameTable::slotOutsideTableIsIgnored()
{
    QFETCH(int, slot);
    PlayerGameTable table;
    table.ClearPlayerTable();
    table.StoreMessage(slot, 7, QStringLiteral("1~2~3~"));
    table.ParseMessage(slot);
    table.SplitFields(slot, QStringLiteral("a~b~"), u'~', 2);
    QVERIFY(!table.entry(slot));
    for (int i = 0; i < PlayerGameTable::SlotCount; ++i) {
        QCOMPARE(table.entry(i)->Code, 0);
        QCOMPARE(table.entry(i)->Fields[0], QString());
    }
}

QTEST_APPLESS_MAIN(tst_PlayerGameTable)
#include "tst_playergametable.moc"
