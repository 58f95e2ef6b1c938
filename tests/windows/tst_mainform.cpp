// The main window of both programs as the operator meets it: start-up state, places and
// sizes, captions, keyboard order, log and board, menu and speed bar commands, errors in
// handlers, and the three ways out.

#include "ErrorRecorder.h"
#include "FrameworkError.h"
#include "HelpViewer.h"
#include "HelpWindow.h"
#include "ProgramIcons.h"
#include "ProgramFixture.h"
#include "TAboutBox.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

// Each slot is a Qt Test function; a slot with a matching _data slot runs once per data row, and
// every row builds a fresh server or client program through AnyProgram.
class tst_MainForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function, so every one starts with the application
    // quitting when its last window closes, which the close-box way out in the quitting test
    // depends on.
    void init();

    void startsWithOnlyTheMainWindowShownAndEverythingBlank_data();
    void startsWithOnlyTheMainWindowShownAndEverythingBlank();
    void createsWindowsInTheirFixedOrder_data();
    void createsWindowsInTheirFixedOrder();
    void controlsSitAtTheirPlaces_data();
    void controlsSitAtTheirPlaces();
    void outerFrameTakesItsPlaceAndSize();
    void resizingKeepsControlsAndStretchesTheBars();
    void captionsFitTheirControls_data();
    void captionsFitTheirControls();
    void menuShowsItsItemsInOrder();
    void speedButtonsShowTheirPicturesWithGreyedTwins();
    void programIconKeepsToSixteenColours();
    void tabFollowsTheKeyboardOrder_data();
    void tabFollowsTheKeyboardOrder();
    void operatorCanTypeIntoTheLogButNotIntoTheBoard();
    void boardCellsAreAddressedByColumnAndRow();
    void helpCommandsOpenTheHelpBook_data();
    void helpCommandsOpenTheHelpBook();
    void printSetupShowsThePrinterDialogModally_data();
    void printSetupShowsThePrinterDialogModally();
    void errorInAButtonHandlerReachesTheErrorBoxAndTheProgramGoesOn_data();
    void errorInAButtonHandlerReachesTheErrorBoxAndTheProgramGoesOn();
    void quittingEndsTheProgramWithoutALogLine_data();
    void quittingEndsTheProgramWithoutALogLine();
};

namespace {

// findChild searches recursively by object name, so controls nested in the group box or the scroll
// boxes are found too; it returns null when no child has that name, which callers catch with
// QVERIFY.
QWidget *child(QWidget *parent, const QString &name)
{
    return parent->findChild<QWidget *>(name);
}

// Shared first data column: true builds the server program and false the client, and the value is
// passed straight to AnyProgram.
void addProgramColumn()
{
    QTest::addColumn<bool>("server");
}

} // namespace

void tst_MainForm::init()
{
    QApplication::setQuitOnLastWindowClosed(true);
}

// caption is the main window's title and title is the application's title, which is also the title
// the error box shows.
void tst_MainForm::startsWithOnlyTheMainWindowShownAndEverythingBlank_data()
{
    addProgramColumn();
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::newRow("server") << true << "Direct Play Game Server Example" << "Dplay Server";
    QTest::newRow("client") << false << "Direct Play Game Client Example" << "Dplay Client";
}

void tst_MainForm::startsWithOnlyTheMainWindowShownAndEverythingBlank()
{
    QFETCH(bool, server);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    AnyProgram program(server);
    TMainForm *form = program.mainForm();
    program.show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    // Collects every visible top-level widget; only the main window may be among them, so the
    // dialogs made at start-up must still be hidden.
    QWidgetList shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            shown << w;
    }
    QCOMPARE(shown, QWidgetList{form});
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(program.app().title(), title);
    QVERIFY(!form->windowIcon().isNull());
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    QVERIFY(form->StatusLine->currentMessage().isEmpty());
    // The board is 8 columns by 7 rows, and CellText takes the column first, then the row.
    for (int col = 0; col < 8; ++col) {
        for (int row = 0; row < 7; ++row)
            QVERIFY2(form->CellText(col, row).isEmpty(), qPrintable(QStringLiteral("cell %1,%2").arg(col).arg(row)));
    }
}

void tst_MainForm::createsWindowsInTheirFixedOrder_data()
{
    addProgramColumn();
    QTest::addColumn<QStringList>("order");
    // The server makes its communication object SCom1 and then AboutBox first; the client makes
    // CCom1 and leaves AboutBox for last.
    QTest::newRow("server") << true << QStringList{"MainForm", "SCom1", "AboutBox", "ConfigForm", "ChatModForm1"};
    QTest::newRow("client") << false << QStringList{"MainForm", "CCom1", "ConfigForm", "ChatModForm1", "AboutBox"};
}

void tst_MainForm::createsWindowsInTheirFixedOrder()
{
    QFETCH(bool, server);
    QFETCH(QStringList, order);
    AnyProgram program(server);
    // creationOrder lists object names in the order the program made its windows.
    QCOMPARE(program.creationOrder(), order);

    // The dialogs hang below the main window, in the order they were made.
    QStringList dialogs;
    // children() keeps insertion order, so filtering it by the expected names yields the dialogs
    // in the order they were parented to the main window.
    for (QObject *c : program.mainForm()->children()) {
        if (order.contains(c->objectName()))
            dialogs << c->objectName();
    }
    // The first two names are the main window itself and the communication object, which are not
    // among its children; for the server this leaves AboutBox, ConfigForm, ChatModForm1.
    order.removeFirst();
    order.removeFirst();
    QCOMPARE(dialogs, order);
    // show was never called here, so every top-level widget, the main window included, must still
    // be hidden.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

void tst_MainForm::controlsSitAtTheirPlaces_data()
{
    addProgramColumn();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    for (bool server : {true, false}) {
        const char *program = server ? "server" : "client";
        // The lambda captures program and server by reference, so each row is named like "client
        // Button4" and carries the current program flag.
        const auto row = [&](const char *name, QRect place) {
            QTest::addRow("%s %s", program, name) << server << QString::fromLatin1(name) << place;
        };
        row("SpeedButton1", {8, 4, 25, 25});
        row("SpeedButton2", {32, 4, 25, 25});
        row("SpeedButton3", {60, 4, 25, 25});
        row("SpeedButton4", {84, 4, 25, 25});
        row("SpeedButton5", {108, 4, 25, 25});
        row("SpeedButton6", {132, 4, 25, 25});
        row("ScrollBox1", {8, 52, 217, 261});
        row("ScrollBox2", {236, 52, 273, 261});
        row("Button1", {524, 52, 81, 25});
        row("Button2", {524, 88, 81, 25});
        row("Button3", {524, 128, 81, 25});
        if (!server) {
            // GroupBox1 exists only in the client; Button4 to Button7 sit inside it, so their
            // rectangles are relative to the group box, not to the form.
            row("GroupBox1", {524, 176, 85, 137});
            row("Button4", {12, 24, 61, 21});
            row("Button5", {12, 52, 61, 21});
            row("Button6", {12, 80, 61, 21});
            row("Button7", {12, 108, 61, 21});
        }
    }
}

void tst_MainForm::controlsSitAtTheirPlaces()
{
    QFETCH(bool, server);
    QFETCH(QString, name);
    QFETCH(QRect, place);
    AnyProgram program(server);
    program.show();
    QVERIFY(QTest::qWaitForWindowExposed(program.mainForm()));
    QWidget *control = child(program.mainForm(), name);
    QVERIFY(control);
    // geometry() is in parent coordinates, which is why the nested buttons compare against small
    // offsets such as 12, 24.
    QCOMPARE(control->geometry(), place);
    QVERIFY(control->isVisible());
}

void tst_MainForm::outerFrameTakesItsPlaceAndSize()
{
    AnyProgram program(true);
    TMainForm *form = program.mainForm();
    program.show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // QTRY_COMPARE retries because the window system may place and size the frame after the window
    // is exposed; frameGeometry includes the title bar and borders.
    QTRY_COMPARE(form->frameGeometry(), QRect(TMainForm::OuterPlace, TMainForm::OuterSize));

    // The log and the board fill their frames; the board is 8 x 7 cells of 32 x 34 without
    // headers or scroll bars.
    QCOMPARE(form->Memo1->parentWidget()->parentWidget(), form->ScrollBox1);
    // Each size is 4 px smaller than its scroll box in both directions: 217 - 4 = 213 and 261 - 4
    // = 257 for the log, 273 - 4 = 269 for the board.
    QCOMPARE(form->Memo1->size(), QSize(213, 257));
    // All cells fit without scrolling: 8 x 32 = 256 is at most 269 wide and 7 x 34 = 238 is at
    // most 257 high.
    QCOMPARE(form->StringGrid1->size(), QSize(269, 257));
    QCOMPARE(form->StringGrid1->columnCount(), 8);
    QCOMPARE(form->StringGrid1->rowCount(), 7);
    QVERIFY(form->StringGrid1->horizontalHeader()->isHidden());
    QVERIFY(form->StringGrid1->verticalHeader()->isHidden());
    for (int col = 0; col < 8; ++col)
        QCOMPARE(form->StringGrid1->columnWidth(col), 32);
    for (int row = 0; row < 7; ++row)
        QCOMPARE(form->StringGrid1->rowHeight(row), 34);
    // Both are cast to QAbstractScrollArea so one initializer list can hold them and share the
    // scroll bar checks.
    for (QAbstractScrollArea *area : {static_cast<QAbstractScrollArea *>(form->Memo1),
                                      static_cast<QAbstractScrollArea *>(form->StringGrid1)}) {
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QVERIFY(!area->verticalScrollBar()->isVisible());
    }
}

void tst_MainForm::resizingKeepsControlsAndStretchesTheBars()
{
    AnyProgram program(false);
    TMainForm *form = program.mainForm();
    program.show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // The speed bar and status line must follow the new width and height while fixed controls stay
    // put; at 800 x 500 the status line must be at y = 477, 800 wide and 23 high.
    for (const QSize size : {QSize(800, 500), QSize(700, 420)}) {
        form->resize(size);
        QTRY_COMPARE(form->size(), size);
        // QTRY_COMPARE waits for the layout to react to the resize before the bars are measured.
        QTRY_COMPARE(form->SpeedBar->geometry(), QRect(0, 0, form->width(), 33));
        QCOMPARE(form->StatusLine->geometry(), QRect(0, form->height() - 23, form->width(), 23));
        QCOMPARE(form->ScrollBox2->geometry(), QRect(236, 52, 273, 261));
        QCOMPARE(form->GroupBox1->geometry(), QRect(524, 176, 85, 137));
        QCOMPARE(form->SpeedButton6->geometry(), QRect(132, 4, 25, 25));
    }
}

void tst_MainForm::captionsFitTheirControls_data()
{
    addProgramColumn();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("server start") << true << "Button1" << "Startup Server";
    QTest::newRow("server close") << true << "Button2" << "Close Server";
    QTest::newRow("chat") << true << "Button3" << "Chat";
    QTest::newRow("client start") << false << "Button1" << "Startup Client";
    QTest::newRow("client close") << false << "Button2" << "Close Client";
    QTest::newRow("north") << false << "Button4" << "North";
    QTest::newRow("east") << false << "Button5" << "East";
    QTest::newRow("south") << false << "Button6" << "South";
    QTest::newRow("west") << false << "Button7" << "West";
}

void tst_MainForm::captionsFitTheirControls()
{
    QFETCH(bool, server);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    AnyProgram program(server);
    auto *button = program.mainForm()->findChild<QPushButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    // pixelSize returns -1 when a font was sized in points, so this also checks that the size was
    // set in pixels.
    QCOMPARE(button->font().pixelSize(), 11);

    // The label must fit where the style draws a push button's label.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // horizontalAdvance gives the caption's drawn width in the button's own font; both width and
    // line height must fit the contents rectangle.
    const int textWidth = button->fontMetrics().horizontalAdvance(caption);
    QVERIFY2(textWidth <= contents.width(),
             qPrintable(QStringLiteral("%1 px of text in %2 px").arg(textWidth).arg(contents.width())));
    QVERIFY(button->fontMetrics().height() <= contents.height());
}

void tst_MainForm::menuShowsItsItemsInOrder()
{
    AnyProgram program(true);
    TMainForm *form = program.mainForm();
    // Separators become "-" so their position in the menu is checked along with the item captions.
    const auto captions = [](const QWidget *owner) {
        QStringList list;
        for (const QAction *a : owner->actions())
            list << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return list;
    };
    // menuBar() must return MainMenu, so the menu is installed as the window's real menu bar and
    // not merely created.
    QCOMPARE(form->menuBar(), form->MainMenu);
    QCOMPARE(captions(form->MainMenu), (QStringList{"&File", "&Help"}));
    QCOMPARE(captions(form->FileMenu), (QStringList{"P&rint Setup...", "-", "E&xit"}));
    QCOMPARE(captions(form->HelpMenu),
             (QStringList{"&Contents", "&Search for Help On...", "&How to Use Help", "-", "&About..."}));
}

void tst_MainForm::speedButtonsShowTheirPicturesWithGreyedTwins()
{
    AnyProgram program(true);
    TMainForm *form = program.mainForm();
    QList<QImage> pictures;
    for (QToolButton *button : {form->SpeedButton1, form->SpeedButton2, form->SpeedButton3, form->SpeedButton4,
                                form->SpeedButton5, form->SpeedButton6}) {
        QCOMPARE(button->iconSize(), QSize(20, 20));
        // Converting to ARGB32 lets pixel() return alpha and colour in one known format whatever
        // format the icon engine produced.
        const QImage normal = button->icon().pixmap(20, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage greyed = button->icon().pixmap(20, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(normal.size(), QSize(20, 20));
        int drawn = 0;
        int coloured = 0;
        int greyDrawn = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const QRgb n = normal.pixel(x, y);
                const QRgb g = greyed.pixel(x, y);
                // drawn counts non-transparent pixels; coloured counts drawn pixels whose red,
                // green and blue are not all equal, so a fully grey picture fails.
                drawn += qAlpha(n) > 0;
                coloured += qAlpha(n) > 0 && !(qRed(n) == qGreen(n) && qGreen(n) == qBlue(n));
                if (qAlpha(g) > 0) {
                    ++greyDrawn;
                    // Every drawn pixel of the disabled image must be grey, so the greyed twin
                    // holds no colour.
                    QVERIFY2(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g), qPrintable(button->objectName()));
                }
            }
        }
        // Thresholds out of 400 pixels: at least 30 drawn in the normal picture, at least one
        // coloured, and at least 15 drawn in the greyed twin.
        QVERIFY2(drawn >= 30, qPrintable(button->objectName()));
        QVERIFY2(coloured > 0, qPrintable(button->objectName()));
        QVERIFY2(greyDrawn >= 15, qPrintable(button->objectName()));
        // QImage equality compares pixels, so two buttons showing the same picture fail here.
        QVERIFY(!pictures.contains(normal));
        pictures << normal;
    }
}

void tst_MainForm::programIconKeepsToSixteenColours()
{
    // Sixteen allowed RGB values; pixels are compared against them with the alpha byte masked off.
    const QList<QRgb> classic{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                              0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    const QImage icon = ProgramIcons::programPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(32, 32));
    QSet<QRgb> used;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            // Fully transparent pixels are skipped; any other pixel must be fully opaque, so no
            // blended edges are allowed.
            if (qAlpha(pixel) == 0)
                continue;
            QCOMPARE(qAlpha(pixel), 255);
            // Masking with 0xFFFFFF drops alpha, and the failure message prints the offending
            // colour in hex.
            QVERIFY2(classic.contains(pixel & 0xFFFFFF), qPrintable(QString::number(pixel & 0xFFFFFF, 16)));
            used.insert(pixel);
        }
    }
    // used keeps distinct opaque pixels, so the icon must use at least four different colours.
    QVERIFY(used.size() >= 4);
}

void tst_MainForm::tabFollowsTheKeyboardOrder_data()
{
    addProgramColumn();
    QTest::addColumn<QStringList>("order");
    const QStringList common{"Memo1", "StringGrid1", "Button1", "Button2", "Button3"};
    QTest::newRow("server") << true << common;
    // The client's four direction buttons follow Button3 in the keyboard order.
    QTest::newRow("client") << false << (common + QStringList{"Button4", "Button5", "Button6", "Button7"});
}

void tst_MainForm::tabFollowsTheKeyboardOrder()
{
    QFETCH(bool, server);
    QFETCH(QStringList, order);
    AnyProgram program(server);
    TMainForm *form = program.mainForm();
    program.show();
    // Waiting for an active window rather than just an exposed one is needed because focus and Tab
    // keys only work in the active window.
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->Memo1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->Memo1);

    // Tab walks the order and comes round to the log again; the log and the board pass
    // Tab on instead of taking it.
    QStringList visited;
    // One Tab is pressed per entry, so after the last press focus must have come round to Memo1
    // again.
    for (int i = 0; i < order.size(); ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, order);
    QCOMPARE(QApplication::focusWidget(), form->Memo1);
    // The log is still empty, so none of the Tab presses that reached it was inserted as text.
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    // The bars and speed buttons take no focus, which keeps them out of the Tab cycle checked
    // above.
    for (QWidget *w : {static_cast<QWidget *>(form->SpeedBar), static_cast<QWidget *>(form->StatusLine),
                       static_cast<QWidget *>(form->SpeedButton1)})
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
}

void tst_MainForm::operatorCanTypeIntoTheLogButNotIntoTheBoard()
{
    AnyProgram program(false);
    TMainForm *form = program.mainForm();
    program.show();
    QVERIFY(QTest::qWaitForWindowActive(form));

    // After the first log line is added, clicking the log and moving the cursor to the end makes
    // the typed text append to that line.
    form->AddLogLine(QStringLiteral("Client is online."));
    QTest::mouseClick(form->Memo1->viewport(), Qt::LeftButton);
    form->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Memo1, QStringLiteral(" typed"));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("Client is online. typed"));
    QVERIFY(!form->Memo1->isReadOnly());

    // A long line wraps instead of scrolling sideways, and the newest line stays in view
    // although the log shows no scroll bar.
    form->AddLogLine(QString(200, QLatin1Char('x')));
    QCOMPARE(form->Memo1->horizontalScrollBar()->maximum(), 0);
    // Sixty more lines overflow the log; the vertical bar gets a range even though it is hidden,
    // and its value at the maximum means the view followed the newest line.
    for (int i = 0; i < 60; ++i)
        form->AddLogLine(QStringLiteral("line %1").arg(i));
    QVERIFY(form->Memo1->verticalScrollBar()->maximum() > 0);
    QCOMPARE(form->Memo1->verticalScrollBar()->value(), form->Memo1->verticalScrollBar()->maximum());
    QVERIFY(form->Memo1->toPlainText().endsWith(QLatin1String("\nline 59")));

    // SetCellText takes column then row while the model index takes row then column, so cell (2,
    // 3) is model index (3, 2).
    form->SetCellText(2, 3, QStringLiteral("-"));
    const QRect cell = form->StringGrid1->visualRect(form->StringGrid1->model()->index(3, 2));
    QTest::mouseClick(form->StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(form->StringGrid1->currentRow(), 3);
    QCOMPARE(form->StringGrid1->currentColumn(), 2);
    QVERIFY(form->StringGrid1->item(3, 2)->isSelected());
    // A double click, a typed key and F2 are the usual ways to open an editor; none may change the
    // cell's text.
    QTest::mouseDClick(form->StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClicks(form->StringGrid1, QStringLiteral("7"));
    QTest::keyClick(form->StringGrid1, Qt::Key_F2);
    QCOMPARE(form->CellText(2, 3), QStringLiteral("-"));

    // An empty cell takes no text either.
    const QRect blank = form->StringGrid1->visualRect(form->StringGrid1->model()->index(0, 0));
    // The top-left cell was never written, and typing into it after a double click must still
    // leave it empty.
    QTest::mouseDClick(form->StringGrid1->viewport(), Qt::LeftButton, {}, blank.center());
    QTest::keyClicks(form->StringGrid1, QStringLiteral("7"));
    QVERIFY(form->CellText(0, 0).isEmpty());
}

void tst_MainForm::boardCellsAreAddressedByColumnAndRow()
{
    AnyProgram program(true);
    TMainForm *form = program.mainForm();
    // Writes the top-right and bottom-left corners; the three following calls are one past the
    // last column, one past the last row and before the first column, and must change nothing.
    form->SetCellText(7, 0, QStringLiteral("1"));
    form->SetCellText(0, 6, QStringLiteral("2"));
    form->SetCellText(8, 0, QStringLiteral("x"));
    form->SetCellText(0, 7, QStringLiteral("x"));
    form->SetCellText(-1, 0, QStringLiteral("x"));
    // item takes row then column, so column 7, row 0 is item(0, 7).
    QCOMPARE(form->StringGrid1->item(0, 7)->text(), QStringLiteral("1"));
    QCOMPARE(form->StringGrid1->item(6, 0)->text(), QStringLiteral("2"));
    QCOMPARE(form->CellText(7, 0), QStringLiteral("1"));
    QCOMPARE(form->CellText(0, 6), QStringLiteral("2"));
    // Reading a column outside the board gives an empty text.
    QVERIFY(form->CellText(8, 0).isEmpty());
    QCOMPARE(form->StringGrid1->columnCount(), 8);
    QCOMPARE(form->StringGrid1->rowCount(), 7);
    // A cell filled through SetCellText has no editable flag, which is what blocks typing in the
    // earlier test.
    QVERIFY(!(form->StringGrid1->item(0, 7)->flags() & Qt::ItemIsEditable));
}

void tst_MainForm::helpCommandsOpenTheHelpBook_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("tab");
    // An empty page skips the page check and a tab of -1 skips the tab check; the how-to-use rows
    // check only the page.
    QTest::newRow("contents item") << "HelpContentsItem" << "index.html" << 0;
    QTest::newRow("contents button") << "SpeedButton3" << "index.html" << 0;
    QTest::newRow("search item") << "HelpSearchItem" << "" << 1;
    QTest::newRow("search button") << "SpeedButton4" << "" << 1;
    QTest::newRow("how to use item") << "HelpHowToUseItem" << "using-help.html" << -1;
    QTest::newRow("how to use button") << "SpeedButton5" << "using-help.html" << -1;
}

void tst_MainForm::helpCommandsOpenTheHelpBook()
{
    QFETCH(QString, trigger);
    QFETCH(QString, page);
    QFETCH(int, tab);
    AnyProgram program(true);
    TMainForm *form = program.mainForm();
    program.show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    // A menu item is found as a QAction and triggered; any other name is a speed button and gets a
    // mouse click.
    if (auto *item = form->findChild<QAction *>(trigger))
        item->trigger();
    else
        QTest::mouseClick(form->findChild<QToolButton *>(trigger), Qt::LeftButton);

    // HelpViewer::of gives the help viewer belonging to this application, whose window must exist
    // once a help command ran.
    help::HelpWindow *window = help::HelpViewer::of(program.app()).window();
    QVERIFY(window);
    // QTRY_VERIFY waits because the help window may only become visible after further event
    // processing.
    QTRY_VERIFY(window->isVisible());
    if (!page.isEmpty())
        QTRY_COMPARE(window->currentPage(), page);
    if (tab >= 0)
        QCOMPARE(window->tabs()->currentIndex(), tab);
    if (tab == 1) {
        // The search starts with an empty keyword, listing every page.
        QVERIFY(window->searchEdit()->text().isEmpty());
        // With an empty keyword the result list holds as many entries as the help book has pages.
        QCOMPARE(window->searchResults()->count(), help::HelpViewer::of(program.app()).book().pages().size());
    }
    // Help commands write nothing to the log.
    QVERIFY(form->Memo1->toPlainText().isEmpty());
}

void tst_MainForm::printSetupShowsThePrinterDialogModally_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("menu item") << "FilePrintSetupItem";
    QTest::newRow("speed button") << "SpeedButton1";
}

void tst_MainForm::printSetupShowsThePrinterDialogModally()
{
    QFETCH(QString, trigger);
    AnyProgram program(true);
    TMainForm *form = program.mainForm();
    program.show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    QString shown;
    QStringList buttons;
    // The callback receives the next modal widget, records its name only if it is a print dialog,
    // collects button captions without their '&' mnemonic markers, and rejects the dialog so the
    // command can return.
    onNextModal([&](QWidget *modal) {
        if (qobject_cast<QPrintDialog *>(modal))
            shown = modal->objectName();
        for (const QPushButton *button : modal->findChildren<QPushButton *>())
            buttons << button->text().remove(QLatin1Char('&'));
        static_cast<QDialog *>(modal)->reject();
    });
    if (auto *item = form->findChild<QAction *>(trigger))
        item->trigger();
    else
        QTest::mouseClick(form->findChild<QToolButton *>(trigger), Qt::LeftButton);
    // shown stays empty unless a QPrintDialog named PrintSetupDialog came up.
    QCOMPARE(shown, QStringLiteral("PrintSetupDialog"));
    // Nothing prints, so no button offers to.
    QVERIFY(buttons.contains(QStringLiteral("OK")));
    QVERIFY2(!buttons.contains(QStringLiteral("Print")), qPrintable(buttons.join(QLatin1Char(','))));
    QVERIFY(form->isVisible());
    QVERIFY(form->Memo1->toPlainText().isEmpty());
}

void tst_MainForm::errorInAButtonHandlerReachesTheErrorBoxAndTheProgramGoesOn_data()
{
    addProgramColumn();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("server start") << true << "Button1" << "Dplay Server";
    QTest::newRow("server chat") << true << "Button3" << "Dplay Server";
    QTest::newRow("client close") << false << "Button2" << "Dplay Client";
    QTest::newRow("client west") << false << "Button7" << "Dplay Client";
}

void tst_MainForm::errorInAButtonHandlerReachesTheErrorBoxAndTheProgramGoesOn()
{
    QFETCH(bool, server);
    QFETCH(QString, name);
    QFETCH(QString, title);
    AnyProgram program(server);
    TMainForm *form = program.mainForm();
    ErrorRecorder recorder;
    program.app().setErrorPresenter(&recorder);
    program.show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    // The last digit of the button's name picks its hook: "Button7" gives 7 and so Button7Click;
    // slot 0 is left null so digits map directly to indexes.
    const int index = name.back().digitValue();
    // An array of pointers to the form's std::function members lets one row replace whichever
    // click handler it names.
    std::function<void()> TMainForm::*hooks[] = {nullptr, &TMainForm::Button1Click, &TMainForm::Button2Click,
                                                 &TMainForm::Button3Click, &TMainForm::Button4Click,
                                                 &TMainForm::Button5Click, &TMainForm::Button6Click,
                                                 &TMainForm::Button7Click};
    int runs = 0;
    // The replacement handler counts its runs, writes a log line and then throws, so the line
    // written before the error must survive it.
    form->*hooks[index] = [&] {
        ++runs;
        form->AddLogLine(QStringLiteral("before the error"));
        throw framework::Error(QStringLiteral("Session name is not specified"));
    };
    auto *button = form->findChild<QPushButton *>(name);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(recorder.shown.size(), 1);
    // The recorder receives the application title and the error text with a full stop added:
    // "Session name is not specified" is shown as "Session name is not specified.".
    QCOMPARE(recorder.shown.first(), qMakePair(title, QStringLiteral("Session name is not specified.")));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("before the error"));

    // The program carries on: the next event is handled as usual.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(runs, 2);
    QCOMPARE(recorder.shown.size(), 2);
    QVERIFY(form->isVisible());
}

void tst_MainForm::quittingEndsTheProgramWithoutALogLine_data()
{
    addProgramColumn();
    QTest::addColumn<QString>("way");
    for (bool server : {true, false}) {
        // Four ways out per program; the last opens the help window first, so Exit must still end
        // the program while help is open.
        for (const char *way : {"File > Exit", "Exit speed button", "close box", "File > Exit with help open"})
            QTest::addRow("%s, %s", server ? "server" : "client", way) << server << QString::fromLatin1(way);
    }
}

void tst_MainForm::quittingEndsTheProgramWithoutALogLine()
{
    QFETCH(bool, server);
    QFETCH(QString, way);
    AnyProgram program(server);
    TMainForm *form = program.mainForm();
    ErrorRecorder recorder;
    program.app().setErrorPresenter(&recorder);

    // quitInTime is cleared only by the watchdog, so it tells a normal quit from a forced one.
    bool quitInTime = true;
    // A zero-delay timer runs the quitting step only once program.run() has started the event
    // loop, so the quit happens inside that loop.
    QTimer::singleShot(0, form, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(form));
        if (way == QLatin1String("File > Exit")) {
            form->FileExitItem->trigger();
        } else if (way == QLatin1String("Exit speed button")) {
            QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
        } else if (way == QLatin1String("close box")) {
            // Closing the window handle stands in for the operator's close box.
            form->windowHandle()->close();
        } else {
            form->HelpContentsItem->trigger();
            form->FileExitItem->trigger();
        }
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // After 15000 ms the watchdog ends the loop with code 1, so a program that fails to quit fails
    // the check instead of hanging.
    connect(&watchdog, &QTimer::timeout, this, [&] {
        quitInTime = false;
        QCoreApplication::exit(1);
    });
    watchdog.start(15000);

    // run returns the event loop's exit code; 0 means the program ended by one of the normal ways
    // out.
    QCOMPARE(program.run(), 0);
    QVERIFY(quitInTime);
    QVERIFY(!form->isVisible());
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    // No error was shown while quitting.
    QVERIFY(recorder.shown.isEmpty());
}

// QTEST_MAIN supplies main, creating the application object and running every test slot; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_MainForm)
#include "tst_mainform.moc"
