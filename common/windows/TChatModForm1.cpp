#include "TChatModForm1.h"

#include "Application.h"
#include "Conversions.h"
#include "GameMessage.h"
#include "HintRouter.h"
#include "PlayerGameTable.h"
#include "SessionModule.h"
#include "WindowFonts.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

constexpr int MessageMaxLength = 254;  // keeps every chat line within the record's text field
constexpr int InitialRows = 5;
constexpr int RowHeight = 24;

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

TChatModForm1::TChatModForm1(framework::Application &app, messaging::SessionModule &module, QWidget *parent)
    : QDialog(parent), m_app(app), m_module(module)
{
    const bool server = module.variant() == messaging::ProgramVariant::Server;
    setObjectName(QStringLiteral("ChatModForm1"));
    setWindowTitle(QStringLiteral("Chat Module"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(595, server ? 361 : 364);
    setFont(WindowFonts::windowFont());
    // The status line shows this while the pointer is over the window; tool tips stay off.
    framework::setHint(this, QStringLiteral("Just type - Scrolling is provided"));
    framework::setShowHints(this, false);

    // Created in keyboard order: Cancel, grid, message edit, record, Send, check box.
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(301, 324, 94, 25);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 581, 305);

    GroupBox1 = new QGroupBox(QStringLiteral("Message Recipient"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 16, 557, 97);
    StringGrid1 = new QTableWidget(InitialRows, 2, GroupBox1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(2, 15, 553, 80);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(RowHeight);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->setColumnWidth(0, 207);
    StringGrid1->setColumnWidth(1, 321);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->setWordWrap(false);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    styleHeaderRow();
    StringGrid1->setCurrentCell(1, 0);

    GroupBox2 = new QGroupBox(QStringLiteral("Message To Send"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(16, 260, 557, 41);
    Edit1 = new QLineEdit(GroupBox2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(4, 16, 545, 21);
    Edit1->setMaxLength(MessageMaxLength);
    Edit1->installEventFilter(this);

    GroupBox3 = new QGroupBox(QStringLiteral("Conversation Record"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(16, 128, 557, 117);
    Memo1 = new QPlainTextEdit(GroupBox3);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(2, 20, 553, 95);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);  // Tab moves on through the keyboard order

    Button1 = new QPushButton(QStringLiteral("Send"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(200, 324, 94, 25);

    CheckBox1 = new QCheckBox(QStringLiteral("Send to all players?"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(8, 324, server ? 121 : 125, 17);

    // The window has no default button: Enter clicks only a button that has the focus.
    for (QPushButton *button : {CancelBtn, Button1}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Bevel1 and the group boxes were created between the focusable controls; pin the order.
    setTabOrder(CancelBtn, StringGrid1);
    setTabOrder(StringGrid1, Edit1);
    setTabOrder(Edit1, Memo1);
    setTabOrder(Memo1, Button1);
    setTabOrder(Button1, CheckBox1);
    CancelBtn->setFocus();

    // Each handler runs guarded: its errors reach the error box and the window stays open.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, m_app.guarded([this] { Button1Click(); }));
    connect(CheckBox1, &QCheckBox::toggled, this, m_app.guarded([this] { CheckBox1Click(); }));
    // A cell becomes the recipient when selected by keys or mouse, and also when the
    // already highlighted cell is clicked again (the highlight may be stale after a reopening).
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
        if (row >= 0 && col >= 0)
            m_app.guard([&] { StringGrid1SelectCell(col, row); });
    });
    connect(StringGrid1, &QTableWidget::cellPressed, this,
            m_app.guarded([this](int row, int col) { StringGrid1SelectCell(col, row); }));
}

TChatModForm1::~TChatModForm1()
{
    // The controls outlive this part of the window while they are torn down: their signals
    // must no longer reach the handlers.
    for (QObject *control : findChildren<QObject *>())
        disconnect(control, nullptr, this, nullptr);
}

void TChatModForm1::AddRecordLine(const QString &line)
{
    Memo1->appendPlainText(line);
}

void TChatModForm1::FormActivate()
{
    for (int col = 0; col < StringGrid1->columnCount(); ++col)
        for (int row = 0; row < StringGrid1->rowCount(); ++row)
            setCellText(row, col, QString());

    const session::TDXPlay &play = m_module.DXPlay1;
    const int playerCount = play.PlayerCount();
    const int spareRows = m_module.variant() == messaging::ProgramVariant::Server ? 1 : 2;
    StringGrid1->setRowCount(playerCount + spareRows);
    // A grid cut to one row cannot keep a fixed header row; it never gets it back.
    if (StringGrid1->rowCount() <= 1)
        m_fixedRows = 0;

    setCellText(0, 0, QStringLiteral("ID Number"));
    setCellText(0, 1, QStringLiteral("Player Name"));
    // The local player is always at index 0, so the header keeps row 0 and each remote
    // player lands in the row equal to its index.
    for (int i = 0; i < playerCount; ++i) {
        const session::TDXPlayPlayer &player = play.PlayerAt(i);
        if (!player.IsRemote)
            continue;
        setCellText(i, 0, QString::number(player.Id));
        setCellText(i, 1, player.Name);
    }
    styleHeaderRow();

    // The highlight stays where it was, unless it was lost with removed rows or sits on the header.
    if (StringGrid1->currentRow() < 0 || StringGrid1->currentRow() < m_fixedRows)
        StringGrid1->setCurrentCell(std::min(m_fixedRows, StringGrid1->rowCount() - 1),
                                    std::max(StringGrid1->currentColumn(), 0));
    ChatRow = 1;
    StringGrid1->setEnabled(!CheckBox1->isChecked());
}

void TChatModForm1::StringGrid1SelectCell(int /*col*/, int row)
{
    ChatRow = row;
}

void TChatModForm1::CheckBox1Click()
{
    StringGrid1->setEnabled(!CheckBox1->isChecked());
}

void TChatModForm1::Button1Click()
{
    // The recipient is read first: an unusable cell stops every send, checked box or not.
    m_module.RecipientID = framework::StrToUInt32(cellText(ChatRow, 0));
    if (Edit1->text().isEmpty())
        return;
    const QString text = messaging::TrimText(Edit1->text());
    const quint32 toId = CheckBox1->isChecked() ? 0 : m_module.RecipientID;
    m_module.SendGameMessage(messaging::ChatLine, text, toId);
    AddRecordLine(QStringLiteral("You>>") + text);
    Edit1->clear();
    Edit1->setFocus();
    repaint();
}

void TChatModForm1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    centreOnScreen(this);
    m_app.guard([this] { FormActivate(); });
}

void TChatModForm1::keyPressEvent(QKeyEvent *event)
{
    // Enter clicks the focused button; with no default button it does nothing elsewhere.
    if (isEnterKey(event)) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isEnabled())
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TChatModForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Edit1KeyDown: Enter, whatever modifiers are held, sends and goes no further.
    if (watched == Edit1 && event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent *>(event))) {
        m_app.guard([this] { Button1Click(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString TChatModForm1::cellText(int row, int col) const
{
    const QTableWidgetItem *item = StringGrid1->item(row, col);
    return item ? item->text() : QString();
}

void TChatModForm1::setCellText(int row, int col, const QString &text)
{
    QTableWidgetItem *item = StringGrid1->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        StringGrid1->setItem(row, col, item);
    }
    item->setText(text);
}

void TChatModForm1::styleHeaderRow()
{
    for (int col = 0; col < StringGrid1->columnCount(); ++col) {
        if (!StringGrid1->item(0, col))
            setCellText(0, col, QString());
        QTableWidgetItem *item = StringGrid1->item(0, col);
        if (m_fixedRows > 0) {
            // A fixed row: painted like a header, and neither clickable nor reachable by keys.
            item->setFlags(Qt::NoItemFlags);
            item->setBackground(palette().brush(QPalette::Button));
            item->setForeground(palette().brush(QPalette::ButtonText));
        } else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(Qt::BackgroundRole, QVariant());
            item->setData(Qt::ForegroundRole, QVariant());
        }
    }
}
