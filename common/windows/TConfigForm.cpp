/*
 * The modal connection dialog, in which a provider is chosen, its sessions are searched and one is
 * hosted or joined. On each show, FormShow fills the provider list from the session component and
 * loads the module's defaults. It then selects the first provider and runs ProviderListChange,
 * which resets the component, locks the session controls and shows the settings page for the
 * provider's GUID. A Connect button writes that page's settings into the component, selects the
 * provider by name and calls RefreshSessions, which unlocks the controls. Host or Join then opens
 * the session, sets SessionStarted and Tag to 1 and accepts. PlayComponent must be set before the
 * dialog is shown.
 */
#include "TConfigForm.h"

#include "Application.h"
#include "PlayerGameTable.h"
#include "SessionModule.h"
#include "TDXPlay.h"
#include "WindowFonts.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QUuid>

#include <algorithm>

namespace {

// The pages' object names; showPage finds a page by these, so they must match the setObjectName
// calls below.
const QString DefaultPage = QStringLiteral("Default");
const QString TcpIpPage = QStringLiteral("ProviderSettingTCPIP");
const QString ModemPage = QStringLiteral("ProviderSettingModem");

/// The hourglass for a blocking call, restored however the call ends.
class HourglassCursor
{
public:
    // The override cursor stays until the destructor runs, so an exception from the blocking call
    // still removes the hourglass.
    HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassCursor() { QApplication::restoreOverrideCursor(); }
    HourglassCursor(const HourglassCursor &) = delete;
    HourglassCursor &operator=(const HourglassCursor &) = delete;
};

/// The font that stands for the fixed-pitch "Terminal" of the provider and session lists.
QFont terminalFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(15);
    return font;
}

// Sets the object name and geometry and returns the same pointer with its own type, so creation,
// naming and placing fit in one expression.
template<typename Widget>
Widget *place(Widget *widget, const char *name, int x, int y, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, width, height);
    return widget;
}

QPushButton *connectButton(QWidget *page, const char *name)
{
    // Each provider page has its Connect button at the same place.
    return place(new QPushButton(QStringLiteral("Connect"), page), name, 11, 75, 346, 27);
}

QLabel *settingLabel(QWidget *page, const QString &text, const char *name, int y)
{
    return place(new QLabel(text, page), name, 3, y, 80, 21);
}

} // namespace

TConfigForm::TConfigForm(framework::Application &app, messaging::SessionModule &module, QWidget *parent)
    : QDialog(parent), m_app(app), m_module(module), m_variant(module.variant())
{
    const bool server = isServer();
    setObjectName(QStringLiteral("ConfigForm"));
    setWindowTitle(QStringLiteral("Config"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(466, 417);
    setFont(WindowFonts::font(12));

    // Widgets are created in keyboard order, which differs between the variants only in
    // where the provider group stands.
    ProviderSetting = place(new QStackedWidget(this), "ProviderSetting", 8, 63, 373, 114);

    // The pages are added as Default, TCP/IP, Modem, but showPage selects them by name, not by
    // index.
    auto *defaultPage = new QWidget;
    defaultPage->setObjectName(DefaultPage);
    OtherConnectButton = connectButton(defaultPage, "OtherConnectButton");
    ProviderSetting->addWidget(defaultPage);

    auto *tcpIpPage = new QWidget;
    tcpIpPage->setObjectName(TcpIpPage);
    TCPIPHostName = place(new QLineEdit(tcpIpPage), "TCPIPHostName", 84, 9, 274, 21);
    TCPIPPort = place(new QSpinBox(tcpIpPage), "TCPIPPort", 84, 40, 87, 22);
    TCPIPPort->setRange(0, 65535);
    // A field left empty or invalid is corrected to the nearest value in range when editing ends.
    TCPIPPort->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);  // an emptied field reads 0
    TCPIPConnectButton = connectButton(tcpIpPage, "TCPIPConnectButton");
    settingLabel(tcpIpPage, QStringLiteral("Host name"), "Label1", 9)->setBuddy(TCPIPHostName);
    settingLabel(tcpIpPage, QStringLiteral("Fixed Port"), "Label2", 40)->setBuddy(TCPIPPort);
    ProviderSetting->addWidget(tcpIpPage);

    auto *modemPage = new QWidget;
    modemPage->setObjectName(ModemPage);
    ModemPhoneNumber = place(new QLineEdit(modemPage), "ModemPhoneNumber", 84, 9, 274, 21);
    ModemComboBox = place(new QComboBox(modemPage), "ModemComboBox", 84, 40, 273, 21);
    ModemConnectButton = connectButton(modemPage, "ModemConnectButton");
    settingLabel(modemPage, QStringLiteral("Phone number"), "Label3", 9)->setBuddy(ModemPhoneNumber);
    settingLabel(modemPage, QStringLiteral("Modem"), "Label4", 40)->setBuddy(ModemComboBox);
    ProviderSetting->addWidget(modemPage);

    // Only the variant's own final button is created; finalButton and RefreshSessions pick the
    // same one by the same variant test.
    if (server)
        HostButton = place(new QPushButton(QStringLiteral("Host"), this), "HostButton", 390, 8, 63, 49);
    else
        JoinButton = place(new QPushButton(QStringLiteral("Join"), this), "JoinButton", 390, 8, 63, 49);

    // The provider group comes before the session list for the server and after the player name
    // for the client, which gives the two variants their different keyboard order.
    const auto makeProviderGroup = [this] {
        GroupBox1 = place(new QGroupBox(QStringLiteral("Provider List"), this), "GroupBox1", 8, 4, 373, 53);
        ProviderList = place(new QComboBox(GroupBox1), "ProviderList", 13, 21, 348, 20);
        ProviderList->setFont(terminalFont());
    };
    if (server)
        makeProviderGroup();

    GroupBox2 = place(new QGroupBox(QStringLiteral("Session List"), this), "GroupBox2", 8, 184, 373, 113);
    SessionListBox = place(new QListWidget(GroupBox2), "SessionListBox", 13, 20, 348, 81);
    SessionListBox->setFont(terminalFont());

    GroupBox3 = place(new QGroupBox(QStringLiteral("Session Name"), this), "GroupBox3", 8, 304, 373, 49);
    SessionNameEdit = place(new QLineEdit(GroupBox3), "SessionNameEdit", 13, 16, 348, 21);

    GroupBox4 = place(new QGroupBox(server ? QStringLiteral("SYSOP Name") : QStringLiteral("Player Name"), this),
                      "GroupBox4", 8, 360, 373, 49);
    PlayerNameEdit = place(new QLineEdit(GroupBox4), "PlayerNameEdit", 13, 16, 348, 21);

    if (!server)
        makeProviderGroup();

    // No default button: Enter clicks only a button that has the focus.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        // With autoDefault off, QDialog does not make a focused button the default; keyPressEvent
        // handles Enter itself.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // As designed, before the first provider change locks them: usable and white.
    for (QWidget *control : {static_cast<QWidget *>(SessionListBox), static_cast<QWidget *>(SessionNameEdit),
                             static_cast<QWidget *>(PlayerNameEdit)})
        setUsable(control, true);

    // Each handler runs guarded: its errors reach the error box and the dialog stays open.
    const auto guarded = [this](void (TConfigForm::*handler)()) {
        // Wraps a member handler in the application's guard, so an exception from it is handled
        // there and the dialog stays open.
        return m_app.guarded([this, handler] { (this->*handler)(); });
    };
    // activated fires only on a user's choice, not on setCurrentIndex, which is why FormShow calls
    // ProviderListChange itself.
    connect(ProviderList, &QComboBox::activated, this, guarded(&TConfigForm::ProviderListChange));
    connect(OtherConnectButton, &QPushButton::clicked, this, guarded(&TConfigForm::OtherConnectButtonClick));
    connect(TCPIPConnectButton, &QPushButton::clicked, this, guarded(&TConfigForm::TCPIPConnectButtonClick));
    connect(ModemConnectButton, &QPushButton::clicked, this, guarded(&TConfigForm::ModemConnectButtonClick));
    // Picking an entry by mouse, also the one already current, or by keys.
    connect(SessionListBox, &QListWidget::itemClicked, this, guarded(&TConfigForm::SessionListBoxClick));
    // currentRowChanged reports -1 when the list is cleared; that row is ignored. itemClicked
    // covers a click on the entry that is already current, which changes no row.
    connect(SessionListBox, &QListWidget::currentRowChanged, this, [this, pick = guarded(&TConfigForm::SessionListBoxClick)](int row) {
        if (row >= 0)
            pick();
    });
    if (server)
        connect(HostButton, &QPushButton::clicked, this, guarded(&TConfigForm::HostButtonClick));
    else
        connect(JoinButton, &QPushButton::clicked, this, guarded(&TConfigForm::JoinButtonClick));
}

// Handlers stop being reached once destruction starts, so teardown cannot run them on a
// half-destroyed dialog.
TConfigForm::~TConfigForm()
{
    // The controls outlive this part of the window while they are torn down: their signals
    // must no longer reach the handlers.
    for (QObject *control : findChildren<QObject *>())
        disconnect(control, nullptr, this, nullptr);
}

// Replaces the modem list's source; with no lister set, the component's own ListModems is used.
void TConfigForm::setModemLister(std::function<QStringList()> lister)
{
    m_modemLister = std::move(lister);
}

void TConfigForm::FormShow()
{
    // Each provider's GUID is stored as the item data; ProviderListChange chooses the settings
    // page from it, while Connect selects the provider by its display name.
    const QList<session::TDXPlayProvider> &providers = component().ListProviders();
    ProviderList->clear();
    for (const session::TDXPlayProvider &provider : providers)
        ProviderList->addItem(provider.Name, QVariant::fromValue(provider.Guid));

    TCPIPHostName->setText(m_module.DefaultHostName);
    TCPIPPort->setValue(m_module.DefaultPort);  // held within 0..65535 by the spin box
    SessionNameEdit->setText(m_module.DefaultSessionName);
    PlayerNameEdit->setText(m_module.DefaultPlayerName);

    // With no providers the combo has no item, the index stays -1, and ProviderListChange throws
    // the out-of-bounds error, which the showEvent guard handles.
    ProviderList->setCurrentIndex(0);
    ProviderListChange();
}

void TConfigForm::ProviderListChange()
{
    SessionListBox->clear();
    component().SelectProvider(QString());  // also closes any open session
    // Host or Join stays disabled until a Connect has run RefreshSessions.
    finalButton()->setEnabled(false);
    setUsable(SessionListBox, false);
    setUsable(SessionNameEdit, false);
    setUsable(PlayerNameEdit, false);

    const int index = ProviderList->currentIndex();
    // An index of -1 means no provider is selected; the message reads "List index out of bounds
    // (-1)".
    if (index < 0)
        throw framework::Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    const QUuid guid = ProviderList->itemData(index).value<QUuid>();
    if (guid == session::TcpIpProviderGuid) {
        showPage(TcpIpPage);
    } else if (guid == session::ModemProviderGuid) {
        showPage(ModemPage);
        // Fetched once per dialog: only while the combo is still empty.
        if (ModemComboBox->count() == 0) {
            HourglassCursor wait;
            // The modem listing may block, hence the hourglass.
            ModemComboBox->addItems(m_modemLister ? m_modemLister() : component().ModemSetting.ListModems());
            if (ModemComboBox->count() > 0)
                ModemComboBox->setCurrentIndex(0);
        }
    } else {
        showPage(DefaultPage);
    }
}

void TConfigForm::TCPIPConnectButtonClick()
{
    SessionListBox->clear();
    session::TDXPlay &play = component();
    play.TCPIPSetting.HostName = TCPIPHostName->text();
    // An empty or unreadable port field counts as 0.
    bool ok = false;
    // The spin box's text is parsed again, so an empty field or a failed parse gives port 0;
    // "8080" gives 8080 and the value is held within 0..65535.
    const int port = TCPIPPort->cleanText().trimmed().toInt(&ok);
    play.TCPIPSetting.Port = ok ? quint16(std::clamp(port, 0, 65535)) : 0;
    play.TCPIPSetting.Enabled = true;
    // The provider is selected by its display text, after its settings have been stored in the
    // component.
    play.SelectProvider(ProviderList->currentText());
    RefreshSessions();
}

void TConfigForm::ModemConnectButtonClick()
{
    SessionListBox->clear();
    session::TDXPlay &play = component();
    play.ModemSetting.PhoneNumber = ModemPhoneNumber->text();
    play.ModemSetting.SelectedModem = ModemComboBox->currentIndex() >= 0 ? ModemComboBox->currentText() : QString();
    play.ModemSetting.Enabled = true;
    play.SelectProvider(ProviderList->currentText());
    RefreshSessions();
}

void TConfigForm::OtherConnectButtonClick()
{
    SessionListBox->clear();
    component().SelectProvider(ProviderList->currentText());
    RefreshSessions();
}

void TConfigForm::RefreshSessions()
{
    {
        HourglassCursor wait;
        component().FindSessions();
        SessionListBox->clear();
        SessionListBox->addItems(component().FoundSessions());
    }
    // The server may host whatever the search finds, even nothing. The client can join only a
    // found session: with 0 sessions, Join and the list stay locked.
    if (isServer()) {
        // The operator sees which sessions exist but cannot pick one.
        HostButton->setEnabled(true);
        setUsable(SessionListBox, false);
    } else {
        const bool found = SessionListBox->count() > 0;
        JoinButton->setEnabled(found);
        setUsable(SessionListBox, found);
    }
    // After any Connect, both names can be edited, whether or not sessions were found.
    setUsable(SessionNameEdit, true);
    setUsable(PlayerNameEdit, true);
}

void TConfigForm::SessionListBoxClick()
{
    // The current item may be missing right after the list is cleared; then the name is left as it
    // is.
    if (const QListWidgetItem *item = SessionListBox->currentItem())
        SessionNameEdit->setText(item->text());
}

void TConfigForm::HostButtonClick()
{
    openSession();
}

void TConfigForm::JoinButtonClick()
{
    openSession();
}

void TConfigForm::openSession()
{
    // Remembered trimmed for the next dialog, even when opening then fails.
    m_module.DefaultPlayerName = messaging::TrimText(PlayerNameEdit->text());
    // The session name goes exactly as typed.
    component().OpenSession(isServer(), SessionNameEdit->text(), m_module.DefaultPlayerName);
    // Reached only if OpenSession returned. If it throws, the flag and Tag keep their values and
    // the guard keeps the dialog open for another try.
    m_module.SessionStarted = 1;
    // SessionStartup reads Tag after exec to tell a finished start-up from a closed dialog.
    Tag = 1;
    accept();
}

void TConfigForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows sent by the window system are skipped, so only a show made by the program reloads the
    // providers and defaults.
    if (event->spontaneous())
        return;
    centreOnScreen(this);
    m_app.guard([this] { FormShow(); });
}

void TConfigForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter clicks the focused button; there is no default button.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isEnabled())
            button->click();
        return;
    // Escape is swallowed, so it does not reject the dialog.
    case Qt::Key_Escape:
        // No Cancel button: the dialog is left by Host / Join or its close box only.
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

session::TDXPlay &TConfigForm::component() const
{
    // A dialog without PlayComponent fails every handler with this error instead of dereferencing
    // null.
    if (!PlayComponent)
        throw framework::Error(QStringLiteral("The connection dialog has no session component"));
    return *PlayComponent;
}

QPushButton *TConfigForm::finalButton() const
{
    // Host for the server, Join for the client; this is the only one created for the variant.
    return isServer() ? HostButton : JoinButton;
}

void TConfigForm::setUsable(QWidget *control, bool usable)
{
    control->setEnabled(usable);
    QPalette colours = control->palette();
    // A locked control takes the dialog's button colour as its background. Base is set in all
    // three colour groups, so the colour does not change when the control is disabled or loses
    // focus.
    const QColor background = usable ? QColor(Qt::white) : palette().color(QPalette::Active, QPalette::Button);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setColor(group, QPalette::Base, background);
    control->setPalette(colours);
}

void TConfigForm::showPage(const QString &name)
{
    // addWidget makes each page a direct child of the stacked widget. An unknown name leaves the
    // current page as it is.
    if (QWidget *page = ProviderSetting->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
        ProviderSetting->setCurrentWidget(page);
}
