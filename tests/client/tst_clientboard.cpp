// The client's board without a network: placements drawn from entry 0 of the player
// message table, their conversion errors, and the move buttons while no session is open.
#include "BoardView.h"
#include "ClientBoard.h"
#include "ClientProgram.h"
#include "ErrorRecorder.h"
#include "GameMessage.h"
#include "TCCom1.h"
#include "TMainForm.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// Each case builds a fresh client program with no session open and collects error boxes in
// m_errors instead of showing them.
class tst_ClientBoard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void placementDrawsOwnTokenAlone_data();
    void placementDrawsOwnTokenAlone();
    void badPlacementShowsConversionErrorAndKeepsWhatWasDone_data();
    void badPlacementShowsConversionErrorAndKeepsWhatWasDone();
    void buttonsWithoutSessionSendNothingAndAwaitNoAnswer_data();
    void buttonsWithoutSessionSendNothingAndAwaitNoAnswer();

private:
    /// Stores a received Placement text in entry 0 as the message handler does, then draws it.
    void place(const QString &text);
    QString lastLogLine() const;
    int logLineCount() const;

    std::unique_ptr<ClientProgram> m_program;
    ErrorRecorder m_errors;
};

void tst_ClientBoard::init()
{
    // A new program per case, so board, table and log start empty; error boxes go to the recorder
    // before anything can raise one.
    m_program = std::make_unique<ClientProgram>();
    m_program->application().setErrorPresenter(&m_errors);
    m_errors.shown.clear();
}

void tst_ClientBoard::cleanup()
{
    m_program.reset();
}

void tst_ClientBoard::place(const QString &text)
{
    m_program->CCom1->PlayerGameData.StoreMessage(0, messaging::Placement, text);
    m_program->CCom1->PlayerGameData.ParseMessage(0);
    // Run under guard, a conversion failure in ShowPlacement reaches the recorded error presenter
    // instead of ending the case.
    m_program->application().guard([this] { m_program->Board->ShowPlacement(); });
}

QString tst_ClientBoard::lastLogLine() const
{
    // An empty memo splits into one empty string, so the last line is then empty.
    const QStringList lines = m_program->MainForm->Memo1->toPlainText().split(u'\n');
    return lines.isEmpty() ? QString() : lines.last();
}

int tst_ClientBoard::logLineCount() const
{
    const QString text = m_program->MainForm->Memo1->toPlainText();
    // Empty text counts as no lines, since splitting it would still give one element.
    return text.isEmpty() ? 0 : int(text.split(u'\n').size());
}

void tst_ClientBoard::placementDrawsOwnTokenAlone_data()
{
    // Each row follows an earlier placement of token 1 at column 3, row 3.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("board");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    // For example "2~5~0~" puts token 2 at column 5, row 0, and the board shows it alone: token 1
    // at 3,3 has been wiped.
    QTest::newRow("slot 2, column 5, row 0") << "2~5~0~" << "5,0=2" << 5 << 0;
    QTest::newRow("south-east corner") << "0~7~6~" << "7,6=0" << 7 << 6;
    QTest::newRow("north-west corner") << "3~0~0~" << "0,0=3" << 0 << 0;
    QTest::newRow("same cell again") << "1~3~3~" << "3,3=1" << 3 << 3;
    // Blanks and a tab around the text are dropped before the fields are read.
    QTest::newRow("blanks around the text") << "  2~6~1~ \t" << "6,1=2" << 6 << 1;
    // Fields missing from the text keep what the earlier placement left in entry 0.
    QTest::newRow("missing fields reuse earlier ones") << "5~" << "3,3=5" << 3 << 3;
}

void tst_ClientBoard::placementDrawsOwnTokenAlone()
{
    QFETCH(QString, text);
    QFETCH(QString, board);
    QFETCH(int, col);
    QFETCH(int, row);

    place(QStringLiteral("1~3~3~"));
    // East is pressed so that the placement's reset of LastDirection to 0 can be seen; without a
    // session the press adds no log line.
    m_program->MainForm->Button5->click();
    const int linesBefore = logLineCount();

    place(text);

    QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.value(0).second));
    QCOMPARE(boardview::tokens(*m_program->MainForm), board);
    QCOMPARE(m_program->Board->MyCol(), col);
    QCOMPARE(m_program->Board->MyRow(), row);
    // section takes the text after "=", so "5,0=2" gives "2", the token the client now calls its
    // own.
    QCOMPARE(m_program->CCom1->MyToken, board.section(u'=', 1));
    QCOMPARE(m_program->Board->LastDirection, 0);
    // A placement adds exactly one log line.
    QCOMPARE(logLineCount(), linesBefore + 1);
    QCOMPARE(lastLogLine(), QStringLiteral("You may begin moving."));
}

void tst_ClientBoard::badPlacementShowsConversionErrorAndKeepsWhatWasDone_data()
{
    // Each row follows a good placement of token 1 at column 3, row 3.
    QTest::addColumn<bool>("clearTableFirst");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::newRow("column not a number") << false << "2~x~1~" << "'x' is not a valid integer value." << 3 << 3;
    // The column 4 converts before the row fails, so the expected column is 4 while the row stays
    // 3.
    QTest::newRow("row not a number") << false << "2~4~y~" << "'y' is not a valid integer value." << 4 << 3;
    QTest::newRow("empty column") << false << "2~~1~" << "'' is not a valid integer value." << 3 << 3;
    // After ClearPlayerTable no earlier column or row is left in entry 0, so "2~" reads an empty
    // column, unlike the "missing fields reuse earlier ones" case.
    QTest::newRow("too few fields after a start") << true << "2~" << "'' is not a valid integer value." << 3 << 3;
}

void tst_ClientBoard::badPlacementShowsConversionErrorAndKeepsWhatWasDone()
{
    QFETCH(bool, clearTableFirst);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(int, col);
    QFETCH(int, row);

    place(QStringLiteral("1~3~3~"));
    // North is pressed before the bad placement, which still resets LastDirection to 0.
    m_program->MainForm->Button4->click();
    const int linesBefore = logLineCount();
    if (clearTableFirst)
        m_program->CCom1->PlayerGameData.ClearPlayerTable();

    place(text);

    QCOMPARE(m_errors.shown.size(), 1);
    // Exactly one box, captioned with the application's title and carrying the conversion message.
    QCOMPARE(m_errors.shown.first().first, m_program->application().title());
    QCOMPARE(m_errors.shown.first().second, error);
    // Cleared first, then nothing drawn, nothing logged, the token's text kept.
    QCOMPARE(boardview::tokens(*m_program->MainForm), QString());
    QCOMPARE(logLineCount(), linesBefore);
    QCOMPARE(m_program->CCom1->MyToken, QStringLiteral("1"));
    QCOMPARE(m_program->Board->LastDirection, 0);
    QCOMPARE(m_program->Board->MyCol(), col);
    QCOMPARE(m_program->Board->MyRow(), row);
}

void tst_ClientBoard::buttonsWithoutSessionSendNothingAndAwaitNoAnswer_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("code");
    QTest::newRow("North") << 4 << int(messaging::MoveNorth);
    QTest::newRow("East") << 5 << int(messaging::MoveEast);
    QTest::newRow("South") << 6 << int(messaging::MoveSouth);
    QTest::newRow("West") << 7 << int(messaging::MoveWest);
}

void tst_ClientBoard::buttonsWithoutSessionSendNothingAndAwaitNoAnswer()
{
    QFETCH(int, button);
    QFETCH(int, code);

    const TMainForm &form = *m_program->MainForm;
    QPushButton *const buttons[] = {form.Button4, form.Button5, form.Button6, form.Button7};
    // Buttons 4 to 7 are north, east, south and west, so button - 4 indexes this array.
    QPushButton *pressed = buttons[button - 4];
    QVERIFY(pressed);
    QVERIFY(pressed->isEnabled());
    QTest::mouseClick(pressed, Qt::LeftButton);

    QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.value(0).second));
    // The click records its direction even though it sends nothing.
    QCOMPARE(m_program->Board->LastDirection, code);
    // Nothing went out, so no answer will come: an answer must not be expected.
    QVERIFY(m_program->Board->PendingMoves().isEmpty());
    // No log line either: the press is silent without a session.
    QCOMPARE(logLineCount(), 0);
}

QTEST_MAIN(tst_ClientBoard)
#include "tst_clientboard.moc"
