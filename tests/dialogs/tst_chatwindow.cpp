// The chat window driven as an operator drives it: the recipient grid, the send rules,
// the keys, and the conversation record.
#include "DialogTestSupport.h"

#include "Application.h"
#include "SessionModule.h"
#include "TChatModForm1.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using messaging::ProgramVariant;

Q_DECLARE_METATYPE(ProgramVariant)

namespace {

QString titleOf(ProgramVariant variant)
{
    return variant == ProgramVariant::Server ? QStringLiteral("Dplay Server") : QStringLiteral("Dplay Client");
}

/// One program's chat window with its session module; errors go to a recorder.
struct ChatFixture
{
    explicit ChatFixture(ProgramVariant variant) : app(titleOf(variant)), module(app, variant), form(app, module)
    {
        app.setErrorPresenter(&errors);
    }

    /// Opens the window as the "Chat" button does, but without blocking the test.
    bool open()
    {
        form.open();
        return QTest::qWaitForWindowActive(&form);
    }

    void reopen()
    {
        form.reject();
        QVERIFY(open());
    }

    QString cell(int row, int col) const
    {
        const QTableWidgetItem *item = form.StringGrid1->item(row, col);
        return item ? item->text() : QString();
    }

    void clickRow(int row)
    {
        QTableWidget *grid = form.StringGrid1;
        const QRect cellRect = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect.center());
    }

    void clickSend() { QTest::mouseClick(form.Button1, Qt::LeftButton); }

    QStringList recordLines() const
    {
        const QString text = form.Memo1->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }

    ErrorRecorder errors;
    framework::Application app;
    messaging::SessionModule module;
    TChatModForm1 form;
};

const QString NoNumber = QStringLiteral("'' is not a valid integer value.");
const QString HeaderNoNumber = QStringLiteral("'ID Number' is not a valid integer value.");

} // namespace

class TestChatWindow : public QObject
{
    Q_OBJECT

private slots:
    void beforeFirstOpening();
    void messageLimit();
    void keyboardOrder();
    void closing_data();
    void closing();
    void noSessionGrid_data();
    void noSessionGrid();
    void unusableRecipientStopsEverySend_data();
    void unusableRecipientStopsEverySend();
    void enterInEditRunsSend_data();
    void enterInEditRunsSend();
    void checkBoxDisablesGrid();
    void reopeningResetsRecipientRow();
    void recordIsPlainTextAndKeptWhileClosed();
};

void TestChatWindow::beforeFirstOpening()
{
    ChatFixture chat(ProgramVariant::Client);
    QCOMPARE(chat.form.StringGrid1->rowCount(), 5);
    QCOMPARE(chat.form.StringGrid1->columnCount(), 2);
    for (int row = 0; row < 5; ++row)
        QVERIFY(chat.cell(row, 0).isEmpty() && chat.cell(row, 1).isEmpty());
    QCOMPARE(chat.form.windowTitle(), QStringLiteral("Chat Module"));
    QCOMPARE(chat.form.size(), QSize(595, 364));
    QCOMPARE(ChatFixture(ProgramVariant::Server).form.size(), QSize(595, 361));
}

void TestChatWindow::messageLimit()
{
    ChatFixture chat(ProgramVariant::Client);
    QVERIFY(chat.open());
    QTest::keyClicks(chat.form.Edit1, QString(300, u'x'));
    QCOMPARE(chat.form.Edit1->text().size(), 254);
}

void TestChatWindow::keyboardOrder()
{
    ChatFixture chat(ProgramVariant::Server);
    QVERIFY(chat.open());
    QCOMPARE(QApplication::focusWidget(), chat.form.CancelBtn);
    const QStringList expected{"CancelBtn", "StringGrid1", "Edit1", "Memo1", "Button1", "CheckBox1", "CancelBtn"};
    QCOMPARE(tabChain(chat.form.CancelBtn, int(expected.size())), expected);
}

void TestChatWindow::closing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::newRow("Enter on Cancel, focused at the first opening") << QString() << int(Qt::Key_Return);
    QTest::newRow("Esc in the message edit") << QStringLiteral("Edit1") << int(Qt::Key_Escape);
    QTest::newRow("Esc in the record") << QStringLiteral("Memo1") << int(Qt::Key_Escape);
    QTest::newRow("Esc on Send") << QStringLiteral("Button1") << int(Qt::Key_Escape);
    QTest::newRow("click on Cancel") << QStringLiteral("CancelBtn") << 0;
}

void TestChatWindow::closing()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    ChatFixture chat(ProgramVariant::Client);
    chat.form.Edit1->setText(QStringLiteral("not sent"));
    QSignalSpy finished(&chat.form, &QDialog::finished);
    QVERIFY(chat.open());
    QWidget *target = from.isEmpty() ? QApplication::focusWidget() : chat.form.findChild<QWidget *>(from);
    QVERIFY(target);
    if (key == 0) {
        QTest::mouseClick(target, Qt::LeftButton);
    } else {
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
    }
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QVERIFY(chat.errors.shown.isEmpty());
    QVERIFY(chat.recordLines().isEmpty());
}

void TestChatWindow::noSessionGrid_data()
{
    QTest::addColumn<ProgramVariant>("variant");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("errorAfterClickingHeader");
    // The server's grid is cut to its header row, which then is an ordinary row.
    QTest::newRow("server") << ProgramVariant::Server << 1 << HeaderNoNumber;
    // The client's keeps a fixed header and one empty row.
    QTest::newRow("client") << ProgramVariant::Client << 2 << NoNumber;
}

void TestChatWindow::noSessionGrid()
{
    QFETCH(ProgramVariant, variant);
    QFETCH(int, rows);
    QFETCH(QString, errorAfterClickingHeader);
    ChatFixture chat(variant);
    QVERIFY(chat.open());
    QCOMPARE(chat.form.StringGrid1->rowCount(), rows);
    QCOMPARE(chat.cell(0, 0), QStringLiteral("ID Number"));
    QCOMPARE(chat.cell(0, 1), QStringLiteral("Player Name"));

    chat.form.Edit1->setText(QStringLiteral("hello"));
    chat.clickSend();
    chat.clickRow(0);
    chat.clickSend();
    const QPair<QString, QString> first{titleOf(variant), NoNumber};
    const QPair<QString, QString> second{titleOf(variant), errorAfterClickingHeader};
    QCOMPARE(chat.errors.shown, (QList<QPair<QString, QString>>{first, second}));
    QCOMPARE(chat.form.Edit1->text(), QStringLiteral("hello"));
    QVERIFY(chat.recordLines().isEmpty());
    QVERIFY(chat.form.isVisible());
}

void TestChatWindow::unusableRecipientStopsEverySend_data()
{
    QTest::addColumn<bool>("toAll");
    QTest::addColumn<QString>("message");
    QTest::newRow("one player") << false << QStringLiteral("hello");
    QTest::newRow("all players") << true << QStringLiteral("hello");
    QTest::newRow("one player, empty message") << false << QString();
    QTest::newRow("all players, empty message") << true << QString();
}

void TestChatWindow::unusableRecipientStopsEverySend()
{
    QFETCH(bool, toAll);
    QFETCH(QString, message);
    ChatFixture chat(ProgramVariant::Client);
    QVERIFY(chat.open());
    if (toAll)
        QTest::mouseClick(chat.form.CheckBox1, Qt::LeftButton, {}, QPoint(5, chat.form.CheckBox1->height() / 2));
    QCOMPARE(chat.form.CheckBox1->isChecked(), toAll);
    chat.form.Edit1->setText(message);
    chat.clickSend();
    QCOMPARE(chat.errors.texts(), QStringList{NoNumber});
    QCOMPARE(chat.errors.shown.first().first, QStringLiteral("Dplay Client"));
    QCOMPARE(chat.form.Edit1->text(), message);
    QVERIFY(chat.recordLines().isEmpty());
}

void TestChatWindow::enterInEditRunsSend_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Alt+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::AltModifier);
}

void TestChatWindow::enterInEditRunsSend()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ChatFixture chat(ProgramVariant::Client);
    QSignalSpy finished(&chat.form, &QDialog::finished);
    QVERIFY(chat.open());
    chat.form.Edit1->setFocus();
    QTest::keyClicks(chat.form.Edit1, QStringLiteral("hi"));
    QTest::keyClick(chat.form.Edit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The send ran (and met the empty recipient cell); the key went no further.
    QCOMPARE(chat.errors.texts(), QStringList{NoNumber});
    QCOMPARE(chat.form.Edit1->text(), QStringLiteral("hi"));
    QVERIFY(finished.isEmpty());
    QVERIFY(chat.form.isVisible());
}

void TestChatWindow::checkBoxDisablesGrid()
{
    ChatFixture chat(ProgramVariant::Server);
    QVERIFY(chat.open());
    QVERIFY(chat.form.StringGrid1->isEnabled());
    chat.form.CheckBox1->click();
    QVERIFY(!chat.form.StringGrid1->isEnabled());
    // The box keeps its state from one opening to the next, and so does the grid.
    chat.reopen();
    QVERIFY(chat.form.CheckBox1->isChecked());
    QVERIFY(!chat.form.StringGrid1->isEnabled());
    chat.form.CheckBox1->click();
    QVERIFY(chat.form.StringGrid1->isEnabled());
    chat.reopen();
    QVERIFY(chat.form.StringGrid1->isEnabled());
}

void TestChatWindow::reopeningResetsRecipientRow()
{
    // Without a session the server's only row is the header, which can be picked.
    ChatFixture chat(ProgramVariant::Server);
    QVERIFY(chat.open());
    chat.form.Edit1->setText(QStringLiteral("x"));
    chat.clickRow(0);
    chat.clickSend();
    chat.reopen();
    // The highlight still stands on the header, but the recipient row is 1 again.
    QCOMPARE(chat.form.StringGrid1->currentRow(), 0);
    chat.clickSend();
    QCOMPARE(chat.errors.texts(), (QStringList{HeaderNoNumber, NoNumber}));
}

void TestChatWindow::recordIsPlainTextAndKeptWhileClosed()
{
    ChatFixture chat(ProgramVariant::Client);
    const QString line = QStringLiteral("<b>Eve</b>>>&lt;hi&gt;");
    chat.form.AddRecordLine(line);
    QVERIFY(chat.open());
    QCOMPARE(chat.recordLines(), QStringList{line});
    chat.form.AddRecordLine(QStringLiteral("Bob>>second"));
    QCOMPARE(chat.recordLines(), (QStringList{line, QStringLiteral("Bob>>second")}));
}

QTEST_MAIN(TestChatWindow)
#include "tst_chatwindow.moc"
