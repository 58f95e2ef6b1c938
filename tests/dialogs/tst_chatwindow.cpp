// The chat window driven as an operator drives it: the recipient grid, the send rules,
// the keys, and the conversation record.
#include "DialogTestSupport.h"

#include "Application.h"
#include "HintRouter.h"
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

#include <atomic>
#include <memory>

using messaging::ProgramVariant;

// Registers the variant type so that it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ProgramVariant)

namespace {

// useTestNetwork spans four ports from this base. The range differs from the screenshot program's,
// so the two programs' discovery stays apart.
constexpr quint16 ChatDiscovery = 25140;  // 25140..25143

// The program's title. The tests compare it with the caption of every error box that variant
// shows.
QString titleOf(ProgramVariant variant)
{
    return variant == ProgramVariant::Server ? QStringLiteral("Dplay Server") : QStringLiteral("Dplay Client");
}

/// One program's chat window with its session module; errors go to a recorder.
struct ChatFixture
{
    // Members are built in declaration order (errors, app, module, form), so form gets a finished
    // app and module. They are destroyed in reverse, so the recorder outlives the app that points
    // to it.
    explicit ChatFixture(ProgramVariant variant) : app(titleOf(variant)), module(app, variant), form(app, module)
    {
        app.setErrorPresenter(&errors);
        useTestNetwork(module.DXPlay1, ChatDiscovery);
    }

    /// Opens the window as the "Chat" button does, but without blocking the test.
    bool open()
    {
        // QDialog::open shows the window modally without blocking, unlike exec. Waiting until it
        // is active makes the following key clicks and focus checks reach it.
        form.open();
        return QTest::qWaitForWindowActive(&form);
    }

    // Rejecting and opening again runs the window's opening steps a second time.
    // checkBoxDisablesGrid, reopeningResetsRecipientRow and sendFromServer depend on what those
    // steps reset or keep.
    void reopen()
    {
        form.reject();
        QVERIFY(open());
    }

    // Returns an empty string for a cell without an item, so a missing item and an empty one
    // compare alike.
    QString cell(int row, int col) const
    {
        const QTableWidgetItem *item = form.StringGrid1->item(row, col);
        return item ? item->text() : QString();
    }

    // Clicks column 0 of the row through the viewport, as a mouse would, so that the grid's own
    // click handling picks the recipient row.
    void clickRow(int row)
    {
        QTableWidget *grid = form.StringGrid1;
        const QRect cellRect = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect.center());
    }

    void clickSend() { QTest::mouseClick(form.Button1, Qt::LeftButton); }

    // An empty record gives an empty list rather than the one empty string that split would
    // return.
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

// The name hosted by one side and opened by name on the other in every session test.
const QString SessionName = QStringLiteral("Chat room");

/// Host side: the server's chat window in a session that Alice and then Bob have joined.
/// Player IDs at and above 2^31, as they occur in play.
struct ServerChatSession
{
    // The generator hands out the IDs in a fixed order, wrapping after four. The shared counter
    // keeps that order even if the lambda is copied. By the checks in serverGridWithTwoJoiners,
    // Alice gets 0xFFFFFFF0 and Bob 3000000000, the second and third values.
    ServerChatSession()
    {
        session::TDXPlay &host = chat.module.DXPlay1;
        useLoopback(host);
        host.setPlayerIdGenerator([next = std::make_shared<std::atomic<int>>(0)] {
            static constexpr quint32 ids[] = {0x80000001u, 0xFFFFFFF0u, 3000000000u, 0x80000000u};
            return ids[next->fetch_add(1) % 4];
        });
    }

    // Kept apart from the constructor so headerRow can open the window once before any session
    // exists.
    void start()
    {
        session::TDXPlay &host = chat.module.DXPlay1;
        host.SelectProvider(QStringLiteral("TCP/IP"));
        host.OpenSession(true, SessionName, QStringLiteral("Sysop"));
        alice.join(SessionName);
        // Waits for Alice to be in before Bob joins, so the two are given IDs in a known order.
        QTRY_COMPARE(host.PlayerCount(), 2);
        bob.join(SessionName);
        QTRY_COMPARE(host.PlayerCount(), 3);
    }

    /// Sends a marker to everybody and waits until both players have it: whatever the
    /// chat window sent before has then arrived.
    void settle()
    {
        // 0 as the recipient goes to every player (see the comment above). Anything the chat
        // window sent earlier was sent before this marker.
        chat.module.SendGameMessage(messaging::ChatLine, QStringLiteral("marker"), 0);
        const auto hasMarker = [](const Peer &peer) {
            return !peer.received.isEmpty() && peer.received.last().text == QStringLiteral("marker");
        };
        QTRY_VERIFY(hasMarker(alice) && hasMarker(bob));
        // Drops the markers, so received holds only what the test itself caused to be sent.
        alice.received.removeLast();
        bob.received.removeLast();
    }

    ChatFixture chat{ProgramVariant::Server};
    Peer alice{QStringLiteral("Alice"), ChatDiscovery};
    Peer bob{QStringLiteral("Bob"), ChatDiscovery};
};

// The error texts a send shows when the recipient's ID cell is not an integer: an empty cell, or
// the header's "ID Number" cell.
const QString NoNumber = QStringLiteral("'' is not a valid integer value.");
const QString HeaderNoNumber = QStringLiteral("'ID Number' is not a valid integer value.");

} // namespace

class TestChatWindow : public QObject
{
    Q_OBJECT

private slots:
    void beforeFirstOpening();
    void captionsFit_data();
    void captionsFit();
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

    // In a session on loopback.
    void serverGridWithTwoJoiners();
    void sendFromServer_data();
    void sendFromServer();
    void headerRow_data();
    void headerRow();
    void clientGridAndSend();
};

// Before the first opening, the grid is a blank 5 by 2 table. The client's window is 364 high and
// the server's 361, both 595 wide.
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
    // No control has a hint of its own: the status line shows the window's over all of them.
    for (QWidget *control : {static_cast<QWidget *>(chat.form.Edit1), static_cast<QWidget *>(chat.form.StringGrid1),
                             static_cast<QWidget *>(chat.form.Button1)})
        QCOMPARE(framework::statusHintAt(control), QStringLiteral("Just type - Scrolling is provided"));
    // With hints not shown, the status texts are only looked up here, not displayed.
    QVERIFY(!framework::showsHints(&chat.form));
}

void TestChatWindow::captionsFit_data()
{
    QTest::addColumn<ProgramVariant>("variant");
    QTest::newRow("server") << ProgramVariant::Server;
    QTest::newRow("client") << ProgramVariant::Client;
}

void TestChatWindow::captionsFit()
{
    QFETCH(ProgramVariant, variant);
    ChatFixture chat(variant);
    QVERIFY(chat.open());
    // The captions are measured against the widths of that font, so other fonts would give
    // overflows that mean nothing.
    if (!arialMetrics(&chat.form))
        QSKIP("the windows' font is no metric twin of Arial here (fonts-liberation2 provides one)");
    const QStringList overflowing = overflowingCaptions(&chat.form);
    QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(u'|')));
}

void TestChatWindow::messageLimit()
{
    ChatFixture chat(ProgramVariant::Client);
    QVERIFY(chat.open());
    // 300 characters are typed and 254 are kept: the edit's length limit.
    QTest::keyClicks(chat.form.Edit1, QString(300, u'x'));
    QCOMPARE(chat.form.Edit1->text().size(), 254);
}

void TestChatWindow::keyboardOrder()
{
    ChatFixture chat(ProgramVariant::Server);
    QVERIFY(chat.open());
    // Cancel has the focus on opening. The chain runs through the six controls and wraps back to
    // CancelBtn, which makes seven entries.
    QCOMPARE(QApplication::focusWidget(), chat.form.CancelBtn);
    const QStringList expected{"CancelBtn", "StringGrid1", "Edit1", "Memo1", "Button1", "CheckBox1", "CancelBtn"};
    QCOMPARE(tabChain(chat.form.CancelBtn, int(expected.size())), expected);
}

void TestChatWindow::closing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    // An empty "from" means the key goes to whatever has the focus just after opening, which
    // keyboardOrder shows to be Cancel.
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
    // Looks the control up by its object name, so the data rows can name it as a string.
    QWidget *target = from.isEmpty() ? QApplication::focusWidget() : chat.form.findChild<QWidget *>(from);
    QVERIFY(target);
    // A key of 0 stands for a mouse click on the control instead of a key press.
    if (key == 0) {
        QTest::mouseClick(target, Qt::LeftButton);
    } else {
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
    }
    // Exactly one finish, and with Rejected. No error box and no record line show that the typed
    // "not sent" was not sent.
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

    // The first send uses the default recipient row 1, which is empty, so it fails with NoNumber.
    // The click on row 0 then picks the server's header as the recipient (HeaderNoNumber). The
    // client's fixed header cannot be picked, so its recipient stays row 1 (NoNumber again).
    chat.form.Edit1->setText(QStringLiteral("hello"));
    chat.clickSend();
    chat.clickRow(0);
    chat.clickSend();
    const QPair<QString, QString> first{titleOf(variant), NoNumber};
    const QPair<QString, QString> second{titleOf(variant), errorAfterClickingHeader};
    QCOMPARE(chat.errors.shown, (QList<QPair<QString, QString>>{first, second}));
    // A failed send keeps the typed text and leaves the window open.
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
    // Every combination, modifiers included, runs the send. The dialog never treats the key as its
    // default button, so no finish follows.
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
    // The send with the header picked fails with HeaderNoNumber. After reopening, the highlight
    // stays on row 0, yet the next send uses row 1 and fails with NoNumber.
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
    // Markup and entities stay verbatim because the record is plain text. A line added before the
    // first opening is still there once the window is open.
    const QString line = QStringLiteral("<b>Eve</b>>>&lt;hi&gt;");
    chat.form.AddRecordLine(line);
    QVERIFY(chat.open());
    QCOMPARE(chat.recordLines(), QStringList{line});
    chat.form.AddRecordLine(QStringLiteral("Bob>>second"));
    QCOMPARE(chat.recordLines(), (QStringList{line, QStringLiteral("Bob>>second")}));
}

void TestChatWindow::serverGridWithTwoJoiners()
{
    ServerChatSession session;
    session.start();
    ChatFixture &chat = session.chat;
    QVERIFY(chat.open());
    // Four rows: the header, Alice, Bob and one blank row. The host's own player is not listed.
    // IDs show as unsigned decimals, so 0xFFFFFFF0 appears as 4294967280.
    QCOMPARE(chat.form.StringGrid1->rowCount(), 4);
    const QList<QStringList> rows{{"ID Number", "Player Name"},
                                  {QString::number(0xFFFFFFF0u), "Alice"},
                                  {"3000000000", "Bob"},
                                  {"", ""}};
    for (int row = 0; row < rows.size(); ++row)
        QCOMPARE((QStringList{chat.cell(row, 0), chat.cell(row, 1)}), rows[row]);
    QCOMPARE(session.alice.id(), 0xFFFFFFF0u);
    QCOMPARE(session.bob.id(), 3000000000u);
}

void TestChatWindow::sendFromServer_data()
{
    // With -1 no row is clicked, so the recipient is the default row 1, the first joiner (Alice).
    QTest::addColumn<int>("clickedRow");  // -1: none
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<bool>("toAll");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QStringList>("toAlice");
    QTest::addColumn<QStringList>("toBob");
    // When an error is given, nothing may arrive and that one text must be the only error box.
    QTest::addColumn<QString>("error");  // empty: the send goes through

    const QStringList none;
    QTest::newRow("right after opening: the first joiner")
        << -1 << false << false << "hello" << false << QStringList{"hello"} << none << QString();
    QTest::newRow("second joiner's row clicked")
        << 2 << false << false << "hi Bob" << false << none << QStringList{"hi Bob"} << QString();
    QTest::newRow("reopening: row 1 again")
        << 2 << true << false << "again" << false << QStringList{"again"} << none << QString();
    // Blanks are trimmed to an empty text, which is still sent as an empty line.
    QTest::newRow("blanks only: an empty line")
        << -1 << false << false << "   " << false << QStringList{""} << none << QString();
    QTest::newRow("to all: trimmed")
        << -1 << false << true << "  word  " << false << QStringList{"word"} << QStringList{"word"} << QString();
    QTest::newRow("Enter in the edit")
        << 1 << false << false << "by Enter" << true << QStringList{"by Enter"} << none << QString();
    // Row 3 is the blank row after Bob. Its empty ID stops the send with NoNumber, even when the
    // box for all players is ticked.
    QTest::newRow("row after the last player") << 3 << false << false << "lost" << false << none << none << NoNumber;
    QTest::newRow("row after the last player, to all") << 3 << false << true << "lost" << false << none << none << NoNumber;
}

void TestChatWindow::sendFromServer()
{
    QFETCH(int, clickedRow);
    QFETCH(bool, reopen);
    QFETCH(bool, toAll);
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(QStringList, toAlice);
    QFETCH(QStringList, toBob);
    QFETCH(QString, error);

    ServerChatSession session;
    session.start();
    ChatFixture &chat = session.chat;
    QVERIFY(chat.open());
    if (clickedRow >= 0)
        chat.clickRow(clickedRow);
    if (reopen)
        chat.reopen();
    if (toAll)
        chat.form.CheckBox1->click();
    chat.form.Edit1->setFocus();
    QTest::keyClicks(chat.form.Edit1, typed);
    if (byEnter)
        QTest::keyClick(chat.form.Edit1, Qt::Key_Return);
    else
        chat.clickSend();
    // Without this wait, the received lists could be compared before the chat line arrived.
    session.settle();

    // Every expected message comes from the host's local player ID with the ChatLine code, one
    // message per expected text.
    const auto chatLines = [&](const QStringList &texts) {
        QList<ReceivedMessage> messages;
        for (const QString &text : texts)
            messages.append({chat.module.DXPlay1.LocalPlayerId(), messaging::ChatLine, text});
        return messages;
    };
    QCOMPARE(session.alice.received, chatLines(toAlice));
    QCOMPARE(session.bob.received, chatLines(toBob));
    if (error.isEmpty()) {
        QVERIFY(chat.errors.shown.isEmpty());
        // A successful send records "You>>" plus the trimmed text, empties the edit and gives the
        // focus back to it.
        QCOMPARE(chat.recordLines(), QStringList{QStringLiteral("You>>") + messaging::TrimText(typed)});
        QVERIFY(chat.form.Edit1->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), chat.form.Edit1);
    } else {
        QCOMPARE(chat.errors.texts(), QStringList{error});
        QVERIFY(chat.recordLines().isEmpty());
        // A failed send leaves the typed text as it was, untrimmed.
        QCOMPARE(chat.form.Edit1->text(), typed);
    }
}

void TestChatWindow::headerRow_data()
{
    QTest::addColumn<bool>("openedWithoutSession");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("toAlice");
    // A fixed header cannot be picked: the recipient stays in row 1.
    QTest::newRow("fixed header") << false << QStringList() << QStringList{"x"};
    // Once cut to one row, the header is an ordinary row for the rest of the run.
    QTest::newRow("after an opening without a session") << true << QStringList{HeaderNoNumber} << QStringList();
}

void TestChatWindow::headerRow()
{
    QFETCH(bool, openedWithoutSession);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, toAlice);
    ServerChatSession session;
    ChatFixture &chat = session.chat;
    // An opening without a session cuts the grid to its header row. From then on, that header is
    // an ordinary, clickable row even after players join.
    if (openedWithoutSession) {
        QVERIFY(chat.open());
        chat.form.reject();
    }
    session.start();
    QVERIFY(chat.open());
    QCOMPARE(chat.form.StringGrid1->rowCount(), 4);
    chat.clickRow(0);
    chat.form.Edit1->setText(QStringLiteral("x"));
    chat.clickSend();
    session.settle();
    QCOMPARE(chat.errors.texts(), errors);
    // Only the number of lines Alice got is compared: one for a fixed header, none when the header
    // was the recipient.
    QCOMPARE(session.alice.received.size(), toAlice.size());
}

void TestChatWindow::clientGridAndSend()
{
    // Here the roles are swapped: a bare peer hosts the session, and the client's own module joins
    // it by name.
    Peer sysop(QStringLiteral("Sysop"), ChatDiscovery);
    sysop.host(SessionName);
    ChatFixture chat(ProgramVariant::Client);
    session::TDXPlay &client = chat.module.DXPlay1;
    useLoopback(client);
    client.SelectProvider(QStringLiteral("TCP/IP"));
    client.FindSessions();
    client.OpenSession(false, SessionName, QStringLiteral("Player"));
    QVERIFY(chat.open());

    // The client's grid lists the host (Sysop) in row 1, then two blank rows. The client's own
    // player is not listed.
    QCOMPARE(chat.form.StringGrid1->rowCount(), 4);
    QCOMPARE((QStringList{chat.cell(1, 0), chat.cell(1, 1)}), (QStringList{QString::number(sysop.id()), "Sysop"}));
    for (int row : {2, 3})
        QVERIFY(chat.cell(row, 0).isEmpty() && chat.cell(row, 1).isEmpty());

    QTest::keyClicks(chat.form.Edit1, QStringLiteral("hello host"));
    chat.clickSend();
    // QTRY_COMPARE waits until the line has arrived at the host, carrying the client's player ID.
    QTRY_COMPARE(sysop.received,
                 (QList<ReceivedMessage>{{client.LocalPlayerId(), messaging::ChatLine, QStringLiteral("hello host")}}));
    // After the send, the module's recipient is the ID taken from row 1, the host's.
    QCOMPARE(chat.module.RecipientID, sysop.id());
}

QTEST_MAIN(TestChatWindow)
#include "tst_chatwindow.moc"
