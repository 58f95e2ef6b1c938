/*
 * Builds the main window shared by the server and client programs and keeps it in step with the
 * application's hint and help. The constructor builds the parts in order: title, icon and place,
 * then the menu, speed bar, log and board, buttons and status line, then the keyboard order.
 * FormCreate runs last and ties the status line to the application's hint. Menu items and speed
 * buttons call fixed member handlers. The push buttons call std::function members that the program
 * fills in later; a button whose member is empty does nothing. The window is brought to its outer
 * size once, after showing, when the window manager's frame is first known.
 */
#include "TMainForm.h"

#include "Application.h"
#include "HelpViewer.h"
#include "HintRouter.h"
#include "ProgramIcons.h"
#include "TAboutBox.h"
#include "WindowFonts.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Used both as the speed bar's fixed height and by eventFilter when it stretches the bar, so the
// two stay equal.
constexpr int SpeedBarHeight = 33;
constexpr int StatusLineHeight = 23;
// Board size: CellText and SetCellText take (col, row), while QTableWidget takes (row, col).
constexpr int BoardColumns = 8;
constexpr int BoardRows = 7;

QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

} // namespace

TMainForm::TMainForm(framework::Application &app, messaging::ProgramVariant variant, QWidget *parent)
    : QMainWindow(parent), m_app(app), m_variant(variant)
{
    // The variant picks the title and the captions of Button1 and Button2, and decides whether the
    // Move group exists.
    const bool server = variant == messaging::ProgramVariant::Server;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(server ? QStringLiteral("Direct Play Game Server Example")
                          : QStringLiteral("Direct Play Game Client Example"));
    setFont(WindowFonts::windowFont());
    // The program icon is installed only if the application has none yet; the window then takes
    // whatever icon the application holds.
    if (m_app.icon().isNull())
        m_app.setIcon(ProgramIcons::programIcon());
    setWindowIcon(m_app.icon());
    // OuterSize includes the window frame, so these calls are only a first guess; fitOuterSize
    // corrects them once the frame is known.
    move(OuterPlace);
    resize(OuterSize);

    createMenu();
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(central);
    // eventFilter picks up the central widget's resizes and widens the speed bar to match.
    central->installEventFilter(this); // the speed bar follows the window's width
    createSpeedBar(central);
    createLogAndBoard(central);
    createButtons(central, server);

    StatusLine = new QStatusBar(this);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StatusLine->setFixedHeight(StatusLineHeight);
    StatusLine->setFocusPolicy(Qt::NoFocus);
    setStatusBar(StatusLine);

    // Must follow createButtons, because it reads GroupBox1 to tell whether the client's move
    // buttons exist.
    setKeyboardOrder();
    // Comes last because it watches MainMenu, and ShowHint writes to StatusLine; both must exist
    // by then.
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    // The main window is the only window of the program with tool tips.
    framework::setShowHints(this, true);
    m_hintRouter = new framework::HintRouter(m_app, this);
    m_hintRouter->watchMenuBar(MainMenu);
    connect(&m_app, &framework::Application::hintChanged, this, &TMainForm::ShowHint);
}

void TMainForm::createMenu()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    setMenuBar(MainMenu);

    FileMenu = MainMenu->addMenu(text("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    FilePrintSetupItem = menuItem(FileMenu, "FilePrintSetupItem", text("P&rint Setup..."),
                                  text("Change printer setup"), &TMainForm::FilePrintSetup);
    FileMenu->addSeparator();
    FileExitItem = menuItem(FileMenu, "FileExitItem", text("E&xit"), text("Exit this application"),
                            &TMainForm::FileExit);

    HelpMenu = MainMenu->addMenu(text("&Help"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    HelpContentsItem = menuItem(HelpMenu, "HelpContentsItem", text("&Contents"),
                                text("Display the help contents screen"), &TMainForm::HelpContents);
    HelpSearchItem = menuItem(HelpMenu, "HelpSearchItem", text("&Search for Help On..."),
                              text("Search help file for a topic"), &TMainForm::HelpSearch);
    HelpHowToUseItem = menuItem(HelpMenu, "HelpHowToUseItem", text("&How to Use Help"),
                                text("Help on using the help system"), &TMainForm::HelpHowToUse);
    HelpMenu->addSeparator();
    HelpAboutItem = menuItem(HelpMenu, "HelpAboutItem", text("&About..."), text("Show program information"),
                             &TMainForm::HelpAbout);

    // Gives each menu's menu-bar entry the menu's own object name and sets the window font on the
    // menu.
    for (QMenu *menu : {FileMenu, HelpMenu}) {
        menu->setFont(WindowFonts::windowFont());
        menu->menuAction()->setObjectName(menu->objectName());
    }
}

// Adds one menu entry with a name and a hint. Triggering it runs the member handler through the
// application's guard.
QAction *TMainForm::menuItem(QMenu *menu, const char *name, const QString &caption, const QString &hint,
                             void (TMainForm::*handler)())
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    framework::setHint(item, hint);
    connect(item, &QAction::triggered, this, m_app.guarded([this, handler] { (this->*handler)(); }));
    return item;
}

void TMainForm::createSpeedBar(QWidget *area)
{
    SpeedBar = new QFrame(area);
    SpeedBar->setObjectName(QStringLiteral("SpeedBar"));
    SpeedBar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SpeedBar->setFixedHeight(SpeedBarHeight);
    SpeedBar->setFocusPolicy(Qt::NoFocus);

    using Glyph = ProgramIcons::Glyph;
    // Within a group the left edges step by 24. The jump from 32 to 60 leaves a gap between the
    // file buttons and the help buttons.
    SpeedButton1 = speedButton("SpeedButton1", 8, text("Print Setup|"), int(Glyph::PrintSetup),
                               &TMainForm::FilePrintSetup);
    SpeedButton2 = speedButton("SpeedButton2", 32, text("Exit|"), int(Glyph::Exit), &TMainForm::FileExit);
    SpeedButton3 = speedButton("SpeedButton3", 60, text("Help Contents|"), int(Glyph::HelpContents),
                               &TMainForm::HelpContents);
    SpeedButton4 = speedButton("SpeedButton4", 84, text("Topic Search|"), int(Glyph::HelpSearch),
                               &TMainForm::HelpSearch);
    SpeedButton5 = speedButton("SpeedButton5", 108, text("How to Use Help|"), int(Glyph::HelpHowToUse),
                               &TMainForm::HelpHowToUse);
    SpeedButton6 = speedButton("SpeedButton6", 132, text("About|"), int(Glyph::About), &TMainForm::HelpAbout);
}

// The glyph comes in as an int and is cast back to ProgramIcons::Glyph. A 25 px button at y 4 sits
// inside the 33 px bar.
QToolButton *TMainForm::speedButton(const char *name, int left, const QString &hint, int glyph,
                                    void (TMainForm::*handler)())
{
    constexpr int Size = 25;
    auto *button = new QToolButton(SpeedBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 4, Size, Size);
    button->setIcon(ProgramIcons::speedButtonIcon(static_cast<ProgramIcons::Glyph>(glyph)));
    button->setIconSize(QSize(ProgramIcons::GlyphSize, ProgramIcons::GlyphSize));
    button->setFocusPolicy(Qt::NoFocus);
    framework::setHint(button, hint);
    // Clicks go through the same guarded member-pointer call as the menu items, so a speed button
    // and its menu item share one handler.
    connect(button, &QToolButton::clicked, this, m_app.guarded([this, handler] { (this->*handler)(); }));
    return button;
}

void TMainForm::createLogAndBoard(QWidget *area)
{
    ScrollBox1 = new QScrollArea(area);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(8, 52, 217, 261);
    ScrollBox1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ScrollBox1->setWidgetResizable(true);

    // Created without a parent; setWidget then places it inside ScrollBox1.
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true); // Tab moves on to the board, as the keyboard order says
    ScrollBox1->setWidget(Memo1);

    ScrollBox2 = new QScrollArea(area);
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    ScrollBox2->setGeometry(236, 52, 273, 261);
    ScrollBox2->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    ScrollBox2->setFocusPolicy(Qt::NoFocus);
    ScrollBox2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox2->setWidgetResizable(true);

    // Rows come first here: 7 rows by 8 columns.
    StringGrid1 = new QTableWidget(BoardRows, BoardColumns);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    // Fixed sections of 8 × 32 = 256 px by 7 × 34 = 238 px fit inside ScrollBox2's 273 × 261
    // frame, so both sets of scroll bars can stay off.
    StringGrid1->horizontalHeader()->setDefaultSectionSize(32);
    StringGrid1->verticalHeader()->setDefaultSectionSize(34);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setTabKeyNavigation(false); // Tab leaves the grid for the buttons
    // SetCellText clones this prototype for any cell that has no item yet, so new cells are
    // centred, selectable and read-only.
    auto *prototype = new QTableWidgetItem;
    prototype->setTextAlignment(Qt::AlignCenter);
    prototype->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    StringGrid1->setItemPrototype(prototype);
    ScrollBox2->setWidget(StringGrid1);
}

void TMainForm::createButtons(QWidget *area, bool server)
{
    const auto button = [](QWidget *parent, const char *name, const QString &caption, const QRect &place) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        b->setAutoDefault(false);
        return b;
    };
    Button1 = button(area, "Button1", server ? text("Startup Server") : text("Startup Client"),
                     QRect(524, 52, 81, 25));
    Button2 = button(area, "Button2", server ? text("Close Server") : text("Close Client"), QRect(524, 88, 81, 25));
    Button3 = button(area, "Button3", text("Chat"), QRect(524, 128, 81, 25));
    bindButton(Button1, &TMainForm::Button1Click);
    bindButton(Button2, &TMainForm::Button2Click);
    bindButton(Button3, &TMainForm::Button3Click);
    // The server returns here, so GroupBox1 and Button4 to Button7 stay null; setKeyboardOrder
    // relies on that.
    if (server)
        return;

    GroupBox1 = new QGroupBox(text("Move"), area);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(524, 176, 85, 137);
    Button4 = button(GroupBox1, "Button4", text("North"), QRect(12, 24, 61, 21));
    Button5 = button(GroupBox1, "Button5", text("East"), QRect(12, 52, 61, 21));
    Button6 = button(GroupBox1, "Button6", text("South"), QRect(12, 80, 61, 21));
    Button7 = button(GroupBox1, "Button7", text("West"), QRect(12, 108, 61, 21));
    bindButton(Button4, &TMainForm::Button4Click);
    bindButton(Button5, &TMainForm::Button5Click);
    bindButton(Button6, &TMainForm::Button6Click);
    bindButton(Button7, &TMainForm::Button7Click);
}

// Takes a pointer to the std::function member, not its value. The handler is read at click time,
// so the program can assign it after construction, and an empty one is skipped.
void TMainForm::bindButton(QPushButton *button, std::function<void()> TMainForm::*handler)
{
    connect(button, &QPushButton::clicked, this, m_app.guarded([this, handler] {
        if (this->*handler)
            (this->*handler)();
    }));
}

void TMainForm::setKeyboardOrder()
{
    // Chained pairwise below, so Tab goes from the log to the board, then through the buttons in
    // this order.
    QList<QWidget *> order{Memo1, StringGrid1, Button1, Button2, Button3};
    if (GroupBox1) {
        // Keeps the group box itself out of the Tab chain, so focus passes straight to its
        // buttons.
        GroupBox1->setFocusPolicy(Qt::NoFocus);
        order << Button4 << Button5 << Button6 << Button7;
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TMainForm::AddLogLine(const QString &line)
{
    Memo1->appendPlainText(line);
}

// A cell that was never set has no item and gives an empty string.
QString TMainForm::CellText(int col, int row) const
{
    const QTableWidgetItem *item = StringGrid1->item(row, col);
    return item ? item->text() : QString();
}

void TMainForm::SetCellText(int col, int row, const QString &text)
{
    // Coordinates outside the 8 × 7 board are ignored without any message.
    if (col < 0 || col >= StringGrid1->columnCount() || row < 0 || row >= StringGrid1->rowCount())
        return;
    QTableWidgetItem *item = StringGrid1->item(row, col);
    if (!item) {
        item = StringGrid1->itemPrototype()->clone();
        StringGrid1->setItem(row, col, item);
    }
    item->setText(text);
}

void TMainForm::ShowHint(const QString &hint)
{
    StatusLine->showMessage(hint);
}

// The printer has no parent. It is deleted when the dialog, a child of this window, is destroyed.
void TMainForm::FilePrintSetup()
{
    // Made on first use: loading the printer system costs start-up time, and nothing prints.
    if (!PrintSetupDialog) {
        m_printer = new QPrinter;
        PrintSetupDialog = new QPrintDialog(m_printer, this);
        PrintSetupDialog->setObjectName(QStringLiteral("PrintSetupDialog"));
        PrintSetupDialog->setWindowTitle(tr("Print Setup"));
        // The lambda captures the pointer's value, so it deletes this printer even if m_printer is
        // later changed.
        connect(PrintSetupDialog, &QObject::destroyed, this, [printer = m_printer] { delete printer; });
        // The dialog only chooses the printer: its accept button must not promise printing.
        if (auto *buttons = PrintSetupDialog->findChild<QDialogButtonBox *>()) {
            if (QPushButton *accept = buttons->button(QDialogButtonBox::Ok))
                accept->setText(tr("OK"));
        }
    }
    PrintSetupDialog->exec();
}

void TMainForm::FileExit()
{
    close();
}

void TMainForm::HelpContents()
{
    help::HelpViewer::of(m_app).showContents(this);
}

void TMainForm::HelpSearch()
{
    help::HelpViewer::of(m_app).showSearch(QString(), this);
}

void TMainForm::HelpHowToUse()
{
    help::HelpViewer::of(m_app).showHelpOnHelp(this);
}

// Does nothing until the program has called setAboutBox.
void TMainForm::HelpAbout()
{
    if (m_aboutBox)
        m_aboutBox->exec();
}

bool TMainForm::event(QEvent *event)
{
    switch (event->type()) {
    // Swallowing the event keeps Qt's own status tips from overwriting the hint that ShowHint puts
    // in the status line.
    case QEvent::StatusTip:
        // The status line shows the application's hint alone, not Qt's own status tips.
        return true;
    case QEvent::Move:
    case QEvent::Resize:
        // A window manager may tell the frame only after the window is shown.
        if (isVisible())
            fitOuterSize();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only the width follows the central widget; the height stays SpeedBarHeight.
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        SpeedBar->setGeometry(0, 0, centralWidget()->width(), SpeedBarHeight);
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    fitOuterSize();
}

void TMainForm::fitOuterSize()
{
    // The outer size counts the window manager's frame, known only once the window is shown.
    if (m_outerSizeFitted)
        return;
    // Example: with a frame of 8 × 31 px, OuterSize 622 × 398 becomes an inner size of 614 × 367.
    const QSize frame = frameGeometry().size() - geometry().size();
    // A zero frame means the window manager has not reported it yet. The flag stays clear so a
    // later Move or Resize can try again.
    if (frame == QSize(0, 0))
        return;
    // Set before resize and move: those calls send Move and Resize events back into event(), and
    // later user resizes must not be undone.
    m_outerSizeFitted = true;
    resize(OuterSize - frame);
    // Placed again after resizing so the outer top-left corner lands on OuterPlace.
    move(OuterPlace);
}
