// The About box: its place, controls and texts in both programs, the ways it closes, and
// F1, which opens its help topic there and nowhere else.

#include "HelpViewer.h"
#include "HelpWindow.h"
#include "ProgramFixture.h"
#include "TAboutBox.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

// Each slot with a _data partner runs once per row that partner adds, and every case builds its
// own AnyProgram, so no window or result carries over from one case to the next.
class tst_AboutBox : public QObject
{
    Q_OBJECT

private slots:
    void controlsSitAtTheirPlaces_data();
    void controlsSitAtTheirPlaces();
    void showsTheSameTextsInBothPrograms_data();
    void showsTheSameTextsInBothPrograms();
    void opensAtItsPlaceWithoutACloseBox();
    void closesWithOkOrEnter_data();
    void closesWithOkOrEnter();
    void f1OpensTheHelpTopicOnlyInTheAboutBox_data();
    void f1OpensTheHelpTopicOnlyInTheAboutBox();
};

void tst_AboutBox::controlsSitAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // an empty size: a label that takes the size of its text
    QTest::addColumn<int>("pixelHeight");
    // Rows with an empty size are the four text rows, checked by position and fit; the rest must
    // match their full rectangle, e.g. OKButton at (183,208) sized 75x25.
    QTest::newRow("Panel1") << "Panel1" << QRect(4, 8, 429, 189) << 11;
    QTest::newRow("ProgramIcon") << "ProgramIcon" << QRect(198, 24, 32, 32) << 11;
    QTest::newRow("ProductName") << "ProductName" << QRect(137, 73, 0, 0) << 11;
    QTest::newRow("Version") << "Version" << QRect(103, 92, 0, 0) << 11;
    QTest::newRow("Bevel1") << "Bevel1" << QRect(12, 120, 401, 53) << 11;
    QTest::newRow("Comments") << "Comments" << QRect(142, 127, 0, 0) << 11;
    // Label1 alone expects a 13-pixel font; every other row expects 11.
    QTest::newRow("Label1") << "Label1" << QRect(125, 147, 0, 0) << 13;
    QTest::newRow("OKButton") << "OKButton" << QRect(183, 208, 75, 25) << 11;
}

void tst_AboutBox::controlsSitAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(int, pixelHeight);
    AnyProgram program(true);
    TAboutBox *box = program.aboutBox();
    auto *control = box->findChild<QWidget *>(name);
    QVERIFY(control);
    // QFont::pixelSize() is -1 for a font sized in points, so this also requires each font to be
    // set in pixels.
    QCOMPARE(control->font().pixelSize(), pixelHeight);
    if (place.size().isEmpty()) {
        // The whole text shows, inside the panel (and inside the bevel for the two it frames).
        auto *label = qobject_cast<QLabel *>(control);
        QCOMPARE(label->pos(), place.topLeft());
        // The label must be at least as wide as its text's advance and as tall as one line of its
        // font, so none of the text is clipped.
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        QVERIFY(label->height() >= label->fontMetrics().height());
        // label->geometry() is in its parent's coordinates while Panel1->rect() starts at (0,0),
        // so this compares them as positions within the panel.
        QVERIFY(box->Panel1->rect().contains(label->geometry()));
        // Bevel1 spans (12,120) to (412,172), so e.g. Comments at (142,127) starts inside it; its
        // width and height must still end within the bevel.
        if (name == QLatin1String("Comments") || name == QLatin1String("Label1"))
            QVERIFY(box->Bevel1->geometry().contains(label->geometry()));
    } else {
        QCOMPARE(control->geometry(), place);
    }
}

void tst_AboutBox::showsTheSameTextsInBothPrograms_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("server") << true;
    QTest::newRow("client") << false;
}

void tst_AboutBox::showsTheSameTextsInBothPrograms()
{
    QFETCH(bool, server);
    AnyProgram program(server);
    TAboutBox *box = program.aboutBox();
    QCOMPARE(box->windowTitle(), QStringLiteral("About"));
    QCOMPARE(box->ProductName->text(), QStringLiteral("Example DirectPlay Game Server"));
    // "Version 1.0 " is 12 characters, so the size check below requires something after it.
    QVERIFY(box->Version->text().startsWith(QLatin1String("Version 1.0 ")));
    QVERIFY(box->Version->text().size() > 12); // the maker's notice follows
    QCOMPARE(box->Comments->text(), QStringLiteral("Send inquiries or comments to:"));
    QVERIFY(box->Comments->wordWrap());
    QVERIFY(box->Label1->text().contains(QLatin1Char('@')));
    QCOMPARE(box->OKButton->text(), QStringLiteral("OK"));
    // A QDialog's default button is pressed by Enter or Return, which closesWithOkOrEnter
    // exercises.
    QVERIFY(box->OKButton->isDefault());

    // The picture is the application's icon, which the main window carries too.
    const QImage shown = box->ProgramIcon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // Both images are converted to ARGB32 first so that a difference of pixel format alone cannot
    // make the comparison fail.
    QCOMPARE(shown.size(), QSize(32, 32));
    QCOMPARE(shown, program.app().icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(program.mainForm()->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
             shown);
}

void tst_AboutBox::opensAtItsPlaceWithoutACloseBox()
{
    AnyProgram program(false);
    TAboutBox *box = program.aboutBox();
    // CustomizeWindowHint turns off Qt's default title bar buttons, so the title hint stands alone
    // without close, menu or min/max buttons.
    const Qt::WindowFlags flags = box->windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);

    QRect frame;
    QSize client;
    // It starts true so the check fails if the modal window never opens.
    bool resizable = true;
    // The watcher is armed before the box opens because trigger() below does not return until the
    // action accepts the dialog.
    onNextModal([&](QWidget *modal) {
        frame = modal->frameGeometry();
        client = modal->size();
        resizable = modal->minimumSize() != modal->maximumSize();
        static_cast<QDialog *>(modal)->accept();
    });
    program.show();
    program.mainForm()->HelpAboutItem->trigger();
    // Place is compared with the frame's corner, title bar included, while ClientSize is the area
    // inside the frame.
    QCOMPARE(frame.topLeft(), TAboutBox::Place);
    QCOMPARE(client, TAboutBox::ClientSize);
    QVERIFY(!resizable);
}

void tst_AboutBox::closesWithOkOrEnter_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("closer");
    // Each program is opened once from the menu and once from the speed button, and OK, keypad
    // Enter and main Return all appear as closers.
    QTest::newRow("server, menu, OK") << true << "HelpAboutItem" << "OK";
    QTest::newRow("server, speed button, Return") << true << "SpeedButton6" << "Return";
    QTest::newRow("client, menu, Enter") << false << "HelpAboutItem" << "Enter";
    QTest::newRow("client, speed button, OK") << false << "SpeedButton6" << "OK";
}

void tst_AboutBox::closesWithOkOrEnter()
{
    QFETCH(bool, server);
    QFETCH(QString, opener);
    QFETCH(QString, closer);
    AnyProgram program(server);
    TMainForm *form = program.mainForm();
    TAboutBox *box = program.aboutBox();
    program.show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    QWidget *opened = nullptr;
    bool modal = false;
    onNextModal([&](QWidget *window) {
        opened = window;
        // The box must block the whole application, not only the main window.
        modal = window->windowModality() == Qt::ApplicationModal;
        if (closer == QLatin1String("OK"))
            QTest::mouseClick(box->OKButton, Qt::LeftButton);
        else
            QTest::keyClick(window, closer == QLatin1String("Enter") ? Qt::Key_Enter : Qt::Key_Return);
        // Nothing else closes it: a box still open after the key fails the test below.
        if (window->isVisible())
            static_cast<QDialog *>(window)->done(-1);
    });
    // A name that resolves to a QAction is triggered; any other, such as SpeedButton6, is clicked
    // as a QToolButton.
    if (auto *item = form->findChild<QAction *>(opener))
        item->trigger();
    else
        QTest::mouseClick(form->findChild<QToolButton *>(opener), Qt::LeftButton);

    // The first modal window to open must be the About box itself.
    QCOMPARE(opened, static_cast<QWidget *>(box));
    QVERIFY(modal);
    // Accepted comes only from OK or the key; the fallback done(-1) leaves -1, so a box that
    // ignored the key fails here instead of hanging.
    QCOMPARE(box->result(), int(QDialog::Accepted));
    QVERIFY(!box->isVisible());
    QVERIFY(form->Memo1->toPlainText().isEmpty());
}

void tst_AboutBox::f1OpensTheHelpTopicOnlyInTheAboutBox_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("where");
    QTest::newRow("server About box") << true << "AboutBox";
    QTest::newRow("client About box") << false << "AboutBox";
    QTest::newRow("main window") << true << "MainForm";
    QTest::newRow("server chat window") << true << "ChatModForm1";
    QTest::newRow("client chat window") << false << "ChatModForm1";
}

void tst_AboutBox::f1OpensTheHelpTopicOnlyInTheAboutBox()
{
    QFETCH(bool, server);
    QFETCH(QString, where);
    AnyProgram program(server);
    TMainForm *form = program.mainForm();
    // The viewer belongs to this program's application; the rows outside the About box expect its
    // window() to stay null.
    help::HelpViewer &viewer = help::HelpViewer::of(program.app());
    program.show();
    QVERIFY(QTest::qWaitForWindowActive(form));

    if (where == QLatin1String("MainForm")) {
        // F1 is pressed both on the memo and on the form itself; neither may create a help window.
        QTest::keyClick(form->Memo1, Qt::Key_F1);
        QTest::keyClick(form, Qt::Key_F1);
        QVERIFY(!viewer.window());
        return;
    }

    QString page;
    QString afterClick;
    onNextModal([&](QWidget *modal) {
        // F1 goes to the focused control if there is one, else to the window, as a real key press
        // would.
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_F1);
        // With no help window, F1 did nothing: page and afterClick stay empty and the dialog is
        // just rejected.
        if (help::HelpWindow *help = viewer.window()) {
            page = help->currentPage();
            // The help window takes the pointer while the modal window is open.
            QListWidget *contents = help->contentsList();
            // If the help window never shows, the dialog is still rejected so exec() returns;
            // afterClick then stays empty and the About rows fail.
            if (!QTest::qWaitForWindowExposed(help)) {
                static_cast<QDialog *>(modal)->reject();
                return;
            }
            // item(1)'s rectangle is in viewport coordinates, so its centre is mapped into the
            // help window and clicked through the window handle, as the window system would
            // deliver it.
            const QRect second = contents->visualItemRect(contents->item(1));
            const QPoint at = contents->viewport()->mapTo(help, second.center());
            QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, at);
            afterClick = help->currentPage();
        }
        static_cast<QDialog *>(modal)->reject();
    });
    // About rows open the box from the menu; the chat rows click Button3 instead.
    if (where == QLatin1String("AboutBox"))
        form->HelpAboutItem->trigger();
    else
        QTest::mouseClick(form->Button3, Qt::LeftButton);

    if (where == QLatin1String("AboutBox")) {
        // The About box's F1 must land on about.html, whose help context is
        // TAboutBox::HelpContext.
        QCOMPARE(page, QStringLiteral("about.html"));
        QCOMPARE(viewer.book().page(page)->context, TAboutBox::HelpContext);
        // Clicking contents item 1 must show pages().at(1), so the contents list follows the
        // book's page order.
        QCOMPARE(afterClick, viewer.book().pages().at(1).file);
    } else {
        QVERIFY(!viewer.window());
    }
}

// QTEST_MAIN makes the QApplication and runs each slot; the .moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(tst_AboutBox)
#include "tst_aboutbox.moc"
