// Hint routing: tool tips in the windows that switch them on, the status text of the
// control under the pointer or of its nearest enclosing control or window, the highlighted
// menu item's status text, and the main window's status line following the current hint.

#include "Application.h"
#include "HintRouter.h"
#include "ProgramFixture.h"
#include "TAboutBox.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

// Qt Test calls init() before and cleanup() after each case, so a tool tip left showing by one
// case cannot satisfy the next.
class tst_Hints : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hintSplitsAtItsFirstBar_data();
    void hintSplitsAtItsFirstBar();
    void pointerTakesTheNearestHint_data();
    void pointerTakesTheNearestHint();
    void toolTipsOnlyInWindowsThatSwitchThemOn_data();
    void toolTipsOnlyInWindowsThatSwitchThemOn();
    void speedButtonShowsItsToolTipAndEmptiesTheStatusLine_data();
    void speedButtonShowsItsToolTipAndEmptiesTheStatusLine();
    void highlightedMenuItemShowsItsStatusText_data();
    void highlightedMenuItemShowsItsStatusText();
    void otherWindowsOfTheProgramShowTheirHintInTheStatusLine_data();
    void otherWindowsOfTheProgramShowTheirHintInTheStatusLine();
    void programsInOneProcessKeepToTheirOwnWindows();
};

namespace {

// Rests the pointer on the middle of a widget, as the window system reports it.
void hover(QWidget *widget)
{
    // The widget's centre is mapped into its top-level window's coordinates because the move is
    // sent to that window's QWindow.
    QWidget *window = widget->window();
    QTest::mouseMove(window->windowHandle(), widget->mapTo(window, widget->rect().center()));
}

// Asks for a widget's tool tip the way a resting pointer does; true if one shows.
bool toolTipShownFor(QWidget *widget)
{
    // Any earlier tip is hidden first; if it will not go within qWaitFor's default timeout, a tip
    // counts as shown.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return true;
    const QPoint centre = widget->rect().center();
    // The help event carries the centre in widget and global coordinates; sendEvent delivers it at
    // once, through any event filters, so isVisible() right after tells the outcome.
    QHelpEvent event(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible();
}

// A window with nested controls; each control's name says where its status text comes from.
struct NestedWindow
{
    // Window coordinates of the nested labels follow their parents: inTipOnly at (10,10) inside
    // tipOnly at (10,100) inside panel at (0,0) sits at (20,110).
    NestedWindow()
    {
        framework::setHint(&window, QStringLiteral("Window tip|window status"));
        window.resize(300, 200);
        const auto make = [](QWidget *parent, const char *name, QRect place, const char *hint) {
            auto *w = new QLabel(QString::fromLatin1(name), parent);
            w->setObjectName(QString::fromLatin1(name));
            w->setGeometry(place);
            // A null hint leaves the control without one, so its status comes from the nearest
            // ancestor that has a hint.
            if (hint)
                framework::setHint(w, QString::fromLatin1(hint));
            return w;
        };
        QWidget *panel = make(&window, "panel", {0, 0, 140, 200}, "Panel tip|panel status");
        make(panel, "inPanel", {10, 10, 100, 30}, nullptr);
        make(panel, "ownPlainHint", {10, 50, 100, 30}, "plain hint");
        QWidget *tipOnly = make(panel, "tipOnly", {10, 100, 120, 90}, "Only a tip|");
        make(tipOnly, "inTipOnly", {10, 10, 90, 30}, nullptr);
        make(&window, "direct", {160, 10, 100, 30}, nullptr);
        make(&window, "statusOnly", {160, 50, 100, 30}, "|status only");
    }

    // The labels are children of this window and go with it when the struct is destroyed.
    QWidget window;
};

} // namespace

void tst_Hints::init()
{
    QToolTip::hideText();
    // Waits until the tip is really gone, since hiding may not take effect at once.
    QTRY_VERIFY(!QToolTip::isVisible());
}

void tst_Hints::cleanup()
{
    QToolTip::hideText();
}

void tst_Hints::hintSplitsAtItsFirstBar_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("status");
    // Only the first bar splits: "a|b|c" gives tip "a" and status "b|c"; without a bar the whole
    // text serves as both parts.
    QTest::newRow("speed button") << "Print Setup|" << "Print Setup" << "";
    QTest::newRow("both parts") << "Chat|Opens the chat window" << "Chat" << "Opens the chat window";
    QTest::newRow("no bar serves as both") << "Change printer setup" << "Change printer setup"
                                           << "Change printer setup";
    QTest::newRow("split at the first bar") << "a|b|c" << "a" << "b|c";
    QTest::newRow("status only") << "|status" << "" << "status";
    QTest::newRow("empty") << "" << "" << "";
}

void tst_Hints::hintSplitsAtItsFirstBar()
{
    QFETCH(QString, hint);
    QFETCH(QString, tip);
    QFETCH(QString, status);
    QCOMPARE(framework::hintTip(hint), tip);
    QCOMPARE(framework::hintStatus(hint), status);
}

void tst_Hints::pointerTakesTheNearestHint_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    QTest::newRow("control without a hint takes its panel's") << "inPanel" << "panel status";
    QTest::newRow("control with its own hint") << "ownPlainHint" << "plain hint";
    QTest::newRow("the panel itself") << "panel" << "panel status";
    // The nearest hint wins even with an empty status part, so the panel's status does not show
    // through "Only a tip|".
    QTest::newRow("a tip-only hint is the nearest: empty") << "tipOnly" << "";
    QTest::newRow("below a tip-only hint: still empty") << "inTipOnly" << "";
    QTest::newRow("control directly in the window") << "direct" << "window status";
    QTest::newRow("status-only hint") << "statusOnly" << "status only";
}

void tst_Hints::pointerTakesTheNearestHint()
{
    QFETCH(QString, name);
    QFETCH(QString, status);
    // Each case has its own framework::Application, whose hint the router keeps in step with the
    // pointer over the window.
    framework::Application app(QStringLiteral("Hints"));
    NestedWindow nested;
    framework::HintRouter router(app, &nested.window);
    nested.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&nested.window));

    // The pointer as the window system moves it, entering and leaving the window.
    app.setHint(QStringLiteral("before"));
    // The hint starts as "before", so even rows expecting an empty status must be set by the
    // router; mouseMove with no point goes to the widget's centre.
    QTest::mouseMove(nested.window.findChild<QWidget *>(name));
    QTRY_COMPARE(app.hint(), status);

    // Back onto the panel's own area, onto the bare window, then out of the window.
    QTest::mouseMove(&nested.window, QPoint(135, 195));
    QTRY_COMPARE(app.hint(), QStringLiteral("panel status"));
    // (290,190) lies past the panel and below direct and statusOnly, on the bare window.
    QTest::mouseMove(&nested.window, QPoint(290, 190));
    QTRY_COMPARE(app.hint(), QStringLiteral("window status"));
    // Leaving the window empties the hint.
    QTest::mouseMove(&nested.window, QPoint(-50, -50));
    QTRY_COMPARE(app.hint(), QString());
}

void tst_Hints::toolTipsOnlyInWindowsThatSwitchThemOn_data()
{
    QTest::addColumn<bool>("switchedOn");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("on: own tip") << true << "ownPlainHint" << "plain hint";
    QTest::newRow("on: the panel's tip") << true << "inPanel" << "Panel tip";
    // inTipOnly has no hint; its nearest ancestor's tip, "Only a tip", shows.
    QTest::newRow("on: the enclosing tip-only hint's tip") << true << "inTipOnly" << "Only a tip";
    QTest::newRow("on: a status-only hint has no tip") << true << "statusOnly" << "";
    QTest::newRow("off") << false << "ownPlainHint" << "";
}

void tst_Hints::toolTipsOnlyInWindowsThatSwitchThemOn()
{
    QFETCH(bool, switchedOn);
    QFETCH(QString, name);
    QFETCH(QString, tip);
    framework::Application app(QStringLiteral("Hints"));
    NestedWindow nested;
    // Tool tips are switched on or off for the window before the router is attached to it.
    framework::setShowHints(&nested.window, switchedOn);
    framework::HintRouter router(app, &nested.window);
    nested.window.show();
    // Qt shows tool tips for the active window, so the test waits for activation rather than
    // exposure.
    QVERIFY(QTest::qWaitForWindowActive(&nested.window));

    // A label may carry a tool tip of Qt's own; the hint alone decides.
    auto *control = nested.window.findChild<QWidget *>(name);
    // The control gets a different tip of Qt's own, so any tip shown must come from the hint.
    control->setToolTip(QStringLiteral("Qt's own tip"));
    hover(control);
    if (tip.isEmpty()) {
        // For no-tip rows a tool-tip request is sent directly; the failure message prints whatever
        // tip did show.
        QVERIFY2(!toolTipShownFor(control), qPrintable(QToolTip::text()));
    } else {
        // For tip rows, resting the pointer alone must bring the tip up.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip);
    }
}

void tst_Hints::speedButtonShowsItsToolTipAndEmptiesTheStatusLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("print setup") << "SpeedButton1" << "Print Setup";
    QTest::newRow("exit") << "SpeedButton2" << "Exit";
    QTest::newRow("help contents") << "SpeedButton3" << "Help Contents";
    QTest::newRow("topic search") << "SpeedButton4" << "Topic Search";
    QTest::newRow("how to use help") << "SpeedButton5" << "How to Use Help";
    QTest::newRow("about") << "SpeedButton6" << "About";
}

void tst_Hints::speedButtonShowsItsToolTipAndEmptiesTheStatusLine()
{
    QFETCH(QString, name);
    QFETCH(QString, tip);
    AnyProgram program(true);
    TMainForm *form = program.mainForm();
    program.show();
    QVERIFY(QTest::qWaitForWindowActive(form));

    // The status line follows the application's hint at once, so it is compared without waiting.
    program.app().setHint(QStringLiteral("Change printer setup"));
    QCOMPARE(form->StatusLine->currentMessage(), QStringLiteral("Change printer setup"));
    hover(form->findChild<QToolButton *>(name));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), tip);
    // Hovering a speed button empties the hint, as a hint with nothing after its bar would, like
    // the speed-button row of hintSplitsAtItsFirstBar.
    QCOMPARE(program.app().hint(), QString());
    QCOMPARE(form->StatusLine->currentMessage(), QString());
}

void tst_Hints::highlightedMenuItemShowsItsStatusText_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("status");
    QTest::newRow("print setup") << "FileMenu" << "FilePrintSetupItem" << "Change printer setup";
    QTest::newRow("exit") << "FileMenu" << "FileExitItem" << "Exit this application";
    QTest::newRow("contents") << "HelpMenu" << "HelpContentsItem" << "Display the help contents screen";
    QTest::newRow("search") << "HelpMenu" << "HelpSearchItem" << "Search help file for a topic";
    QTest::newRow("how to use") << "HelpMenu" << "HelpHowToUseItem" << "Help on using the help system";
    QTest::newRow("about") << "HelpMenu" << "HelpAboutItem" << "Show program information";
}

void tst_Hints::highlightedMenuItemShowsItsStatusText()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, status);
    AnyProgram program(false);
    TMainForm *form = program.mainForm();
    program.show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto *popup = form->findChild<QMenu *>(menu);
    auto *action = form->findChild<QAction *>(item);
    // The title point is in menu bar coordinates and is reused below to come back to the title.
    const QPoint title = form->MainMenu->actionGeometry(popup->menuAction()).center();

    // A click on the title opens the popup; moving onto an item then highlights it.
    QTest::mouseClick(form->MainMenu, Qt::LeftButton, {}, title);
    QTRY_VERIFY(popup->isVisible());
    QTest::mouseMove(popup, popup->actionGeometry(action).center());
    QTRY_COMPARE(form->StatusLine->currentMessage(), status);

    // Back on the menu's title, the status line empties.
    QTest::mouseMove(form->MainMenu, title);
    // Leaving the item for the title must clear the status line, not keep the last item's text.
    QTRY_COMPARE(form->StatusLine->currentMessage(), QString());
    // The popup is closed so no open menu outlives the case.
    popup->close();
    QTRY_VERIFY(!popup->isVisible());
}

void tst_Hints::otherWindowsOfTheProgramShowTheirHintInTheStatusLine_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("status");
    QTest::newRow("server chat window") << true << "ChatModForm1" << "Just type - Scrolling is provided";
    QTest::newRow("client chat window") << false << "ChatModForm1" << "Just type - Scrolling is provided";
    // The About box row expects an empty status for every control, the chat rows the chat window's
    // own text.
    QTest::newRow("About box") << true << "AboutBox" << "";
}

void tst_Hints::otherWindowsOfTheProgramShowTheirHintInTheStatusLine()
{
    QFETCH(bool, server);
    QFETCH(QString, window);
    QFETCH(QString, status);
    AnyProgram program(server);
    TMainForm *form = program.mainForm();
    program.show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    program.app().setHint(QStringLiteral("before"));

    // The marker stays if the window never opens or has no visible control, so either fails the
    // comparison below.
    QString shown = QStringLiteral("<not reached>");
    QString modalName;
    bool tipShown = false;
    onNextModal([&](QWidget *modal) {
        modalName = modal->objectName();
        // Every control of the window lacks a hint of its own: the window's applies.
        const QList<QWidget *> controls = modal->findChildren<QWidget *>();
        for (QWidget *control : controls) {
            // Hidden controls and separate windows are skipped, as the pointer cannot rest on them
            // within this window.
            if (!control->isVisible() || control->isWindow())
                continue;
            hover(control);
            // Each control gets up to 2 s; on a miss, its name and the status actually shown are
            // recorded and the loop stops.
            if (!QTest::qWaitFor([&] { return form->StatusLine->currentMessage() == status; }, 2000)) {
                shown = control->objectName() + QLatin1String(": ") + form->StatusLine->currentMessage();
                break;
            }
            // Reaching here means this control showed the expected status.
            shown = status;
            // The window has tool tips switched off.
            tipShown = tipShown || toolTipShownFor(control);
        }
        // Rejecting the dialog lets exec() return so the checks below run.
        static_cast<QDialog *>(modal)->reject();
    });
    if (window == QLatin1String("AboutBox"))
        form->HelpAboutItem->trigger();
    else
        QTest::mouseClick(form->Button3, Qt::LeftButton);

    // The modal that opened must be the one the row names.
    QCOMPARE(modalName, window);
    QCOMPARE(shown, status);
    QVERIFY(!tipShown);
}

void tst_Hints::programsInOneProcessKeepToTheirOwnWindows()
{
    // Both programs run in one process, each with its own application and hint.
    ServerProgram server;
    ClientProgram client;
    server.show();
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(server.MainForm));
    QVERIFY(QTest::qWaitForWindowExposed(client.MainForm));
    // Client Button1 gets a hint with a status part so hovering it shows a known text.
    framework::setHint(client.MainForm->Button1, QStringLiteral("Start|Starts the client"));
    server.application().setHint(QStringLiteral("server's own"));

    hover(client.MainForm->Button1);
    QTRY_COMPARE(client.MainForm->StatusLine->currentMessage(), QStringLiteral("Starts the client"));
    // The server's hint and status line keep their own text while the client's change.
    QCOMPARE(server.application().hint(), QStringLiteral("server's own"));
    QCOMPARE(server.MainForm->StatusLine->currentMessage(), QStringLiteral("server's own"));

    hover(server.MainForm->Button2);
    // With the pointer on the server's Button2, the server's status line empties, and the client's
    // empties as the pointer has left its window.
    QTRY_COMPARE(server.MainForm->StatusLine->currentMessage(), QString());
    QCOMPARE(client.MainForm->StatusLine->currentMessage(), QString());
}

// QTEST_MAIN builds the QApplication and runs the slots, with init and cleanup around each.
QTEST_MAIN(tst_Hints)
#include "tst_hints.moc"
