// The connection dialog driven as an operator drives it: what it shows, the locked state,
// the provider pages, the modem list, the address it hands to the session component.
#include "DialogTestSupport.h"

#include "Application.h"
#include "SessionModule.h"
#include "TConfigForm.h"
#include "TDXPlay.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <stdexcept>

using messaging::ProgramVariant;

// Registers ProgramVariant with Qt's meta-type system, which QTest::addColumn and QFETCH need
// before the variant can be a data column.
Q_DECLARE_METATYPE(ProgramVariant)

namespace {

// Every Peer in these tests and the dialog's own component use this same discovery base, so the
// dialog's searches reach the peers' sessions.
constexpr quint16 ConfigDiscovery = 25240;  // 25240..25243

// Gives the application's title for each variant. The hostNames test expects this title as the
// caption of an error the server shows.
QString titleOf(ProgramVariant variant)
{
    return variant == ProgramVariant::Server ? QStringLiteral("Dplay Server") : QStringLiteral("Dplay Client");
}

/// One program's connection dialog on its session module's component; errors go to a recorder.
struct ConfigFixture
{
    // The members are built in declaration order: errors, then app, then module on app, then form
    // on app and module. They are destroyed in reverse, so the form goes before the module and
    // application it refers to. Reordering the fields would break this.
    explicit ConfigFixture(ProgramVariant variant) : app(titleOf(variant)), module(app, variant), form(app, module)
    {
        // Errors go to the recorder instead of a message box, so the tests can compare the error
        // texts and keep running.
        app.setErrorPresenter(&errors);
        // Set before open(), so the dialog works on this module's component rather than on any
        // other.
        form.PlayComponent = &module.DXPlay1;
        // Searches stay on this machine, also those with an empty host name.
        useTestNetwork(module.DXPlay1, ConfigDiscovery);
    }

    // QDialog::open() returns at once, so this waits until the window is active. It returns false
    // if that does not happen in time.
    bool open()
    {
        form.open();
        return QTest::qWaitForWindowActive(&form);
    }

    // A server form has a Host button and a client form a Join button. HostButton is tried first,
    // and JoinButton is the fallback when HostButton is null.
    QPushButton *finalButton() const { return form.HostButton ? form.HostButton : form.JoinButton; }

    /// Chooses a provider with the keyboard, as an operator would.
    void chooseProvider(const QString &name)
    {
        QComboBox *list = form.ProviderList;
        const int target = list->findText(name);
        // A failed check here leaves only this helper. The failure is still recorded for the
        // calling test.
        QVERIFY2(target >= 0, qPrintable(name));
        list->setFocus();
        // Steps one item per key press toward the target. For example, from index 0 to target 2
        // takes two Down presses. The guard stops after ten presses if a key does not move the
        // selection, and the comparison below then reports it.
        for (int guard = 0; list->currentIndex() != target && guard < 10; ++guard)
            QTest::keyClick(list, list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(list->currentIndex(), target);
    }

    // Returns the object name of the stacked widget's current page: "ProviderSettingTCPIP",
    // "ProviderSettingModem" or "Default" in these tests.
    QString page() const { return form.ProviderSetting->currentWidget()->objectName(); }

    ErrorRecorder errors;
    framework::Application app;
    messaging::SessionModule module;
    TConfigForm form;
};

/// A dialog whose component searches this machine only, on the test's discovery ports.
struct LoopbackConfig : ConfigFixture
{
    explicit LoopbackConfig(ProgramVariant variant) : ConfigFixture(variant)
    {
        // The default host name is shown in the TCP/IP page's host field, so Connect searches this
        // address.
        module.DefaultHostName = QStringLiteral("127.0.0.1");
        module.DefaultPort = 0;
    }

    /// Opens the dialog and presses the TCP/IP page's Connect.
    void openAndSearch()
    {
        QVERIFY(open());
        QTest::mouseClick(form.TCPIPConnectButton, Qt::LeftButton);
        // All recorded error texts are joined with '|' into the failure message, so a failed
        // search says why.
        QVERIFY2(errors.shown.isEmpty(), qPrintable(errors.texts().join(u'|')));
    }

    // Returns the session list's entries in display order.
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < form.SessionListBox->count(); ++i)
            names.append(form.SessionListBox->item(i)->text());
        return names;
    }
};

/// Whether a control is in the locked look: disabled and painted in the button face.
bool lockedLook(const QWidget *control)
{
    // Compares the control's disabled Base colour with its window's active Button colour. A
    // control that is only disabled, with the default palette, usually fails this check.
    return !control->isEnabled()
        && control->palette().color(QPalette::Disabled, QPalette::Base)
               == control->window()->palette().color(QPalette::Active, QPalette::Button);
}

/// Whether a control is usable and painted white.
bool openLook(const QWidget *control)
{
    // Requires both enabled state and a pure white active Base colour.
    return control->isEnabled() && control->palette().color(QPalette::Active, QPalette::Base) == QColor(Qt::white);
}

// Returns the combo box texts in item order. An empty combo gives an empty list.
QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

} // namespace

// Each private slot is a test, and each slot ending in _data supplies the rows for the test of the
// same name.
class TestConfigForm : public QObject
{
    Q_OBJECT

private slots:
    void lockedAfterShow_data();
    void lockedAfterShow();
    void captionsFit_data();
    void captionsFit();
    void keyboardOrder_data();
    void keyboardOrder();
    void providerPages();
    void modemListFetchedOnce_data();
    void modemListFetchedOnce();
    void tcpIpConnectStoresAddress_data();
    void tcpIpConnectStoresAddress();
    void modemConnectStoresSettings_data();
    void modemConnectStoresSettings();
    void leftOnlyByCloseBox();

    // With sessions on loopback.
    void searchedState_data();
    void searchedState();
    void providerChangeClosesSession();
    void joinByName_data();
    void joinByName();
    void hostNames_data();
    void hostNames();
};

// The server labels the name group for a sysop and the client for a player. Each also has its own
// default player name.
void TestConfigForm::lockedAfterShow_data()
{
    QTest::addColumn<ProgramVariant>("variant");
    QTest::addColumn<QString>("nameGroup");
    QTest::addColumn<QString>("playerName");
    QTest::newRow("server") << ProgramVariant::Server << QStringLiteral("SYSOP Name") << QStringLiteral("Sysop");
    QTest::newRow("client") << ProgramVariant::Client << QStringLiteral("Player Name") << QStringLiteral("Player");
}

void TestConfigForm::lockedAfterShow()
{
    QFETCH(ProgramVariant, variant);
    QFETCH(QString, nameGroup);
    QFETCH(QString, playerName);
    ConfigFixture config(variant);
    // An IPv6 text checks that the host field takes the default unchanged. 70000 does not fit a
    // port, so the field must cap it.
    config.module.DefaultHostName = QStringLiteral("::1");
    config.module.DefaultPort = 70000;
    QVERIFY(config.open());

    QStringList providers;
    // The combo must list exactly the component's providers, in the same order.
    for (const session::TDXPlayProvider &provider : config.module.DXPlay1.ListProviders())
        providers.append(provider.Name);
    QCOMPARE(comboItems(config.form.ProviderList), providers);
    // The first provider and its TCP/IP page are shown, yet the component's selected provider is
    // still empty: showing the page selects nothing on the component.
    QCOMPARE(config.form.ProviderList->currentIndex(), 0);
    QCOMPARE(config.page(), QStringLiteral("ProviderSettingTCPIP"));
    QCOMPARE(config.form.TCPIPHostName->text(), QStringLiteral("::1"));
    QCOMPARE(config.form.TCPIPPort->value(), 65535);  // held within the port range
    QCOMPARE(config.form.SessionNameEdit->text(), QStringLiteral("Game"));
    QCOMPARE(config.form.PlayerNameEdit->text(), playerName);
    QCOMPARE(config.form.GroupBox4->title(), nameGroup);

    // Before any search, the final button is disabled and the session controls are locked.
    QVERIFY(!config.finalButton()->isEnabled());
    QVERIFY(lockedLook(config.form.SessionListBox));
    QVERIFY(lockedLook(config.form.SessionNameEdit));
    QVERIFY(lockedLook(config.form.PlayerNameEdit));
    QVERIFY(config.module.DXPlay1.SelectedProvider().isEmpty());
    QVERIFY(config.errors.shown.isEmpty());
}

void TestConfigForm::captionsFit_data()
{
    QTest::addColumn<ProgramVariant>("variant");
    QTest::newRow("server") << ProgramVariant::Server;
    QTest::newRow("client") << ProgramVariant::Client;
}

void TestConfigForm::captionsFit()
{
    QFETCH(ProgramVariant, variant);
    ConfigFixture config(variant);
    QVERIFY(config.open());
    // Caption widths are only meaningful with Arial metrics, so the test is skipped on other fonts
    // rather than failed.
    if (!arialMetrics(&config.form))
        QSKIP("the windows' font is no metric twin of Arial here (fonts-liberation2 provides one)");
    const QStringList overflowing = overflowingCaptions(&config.form);
    QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(u'|')));
}

void TestConfigForm::keyboardOrder_data()
{
    QTest::addColumn<ProgramVariant>("variant");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("server: provider group third")
        << ProgramVariant::Server
        << QStringList{"TCPIPHostName", "TCPIPPort", "TCPIPConnectButton", "HostButton", "ProviderList",
                       "SessionListBox", "SessionNameEdit", "PlayerNameEdit", "TCPIPHostName"};
    QTest::newRow("client: provider group last")
        << ProgramVariant::Client
        << QStringList{"TCPIPHostName", "TCPIPPort", "TCPIPConnectButton", "JoinButton", "SessionListBox",
                       "SessionNameEdit", "PlayerNameEdit", "ProviderList", "TCPIPHostName"};
}

void TestConfigForm::keyboardOrder()
{
    QFETCH(ProgramVariant, variant);
    QFETCH(QStringList, order);
    ConfigFixture config(variant);
    QVERIFY(config.open());
    // Unlock everything so that the whole order can be walked.
    for (QWidget *control : config.form.findChildren<QWidget *>())
        control->setEnabled(true);
    // Walks as many steps as the expected list is long. The expected list ends where it started,
    // which proves the chain wraps around. For example, nine names cover eight distinct controls.
    QStringList chain = tabChain(config.form.TCPIPHostName, int(order.size()));
    // The spin box's inner line edit stands for the spin box.
    chain.replaceInStrings(QStringLiteral("qt_spinbox_lineedit"), QStringLiteral("TCPIPPort"));
    QCOMPARE(chain, order);
}

void TestConfigForm::providerPages()
{
    ConfigFixture config(ProgramVariant::Client);
    // An empty lister keeps the Modem page from probing real serial ports.
    config.form.setModemLister([] { return QStringList(); });
    QVERIFY(config.open());
    // The Local provider has no settings page of its own and shows the page named "Default".
    const QList<QPair<QString, QString>> steps{{QStringLiteral("Modem"), QStringLiteral("ProviderSettingModem")},
                                               {QStringLiteral("Local"), QStringLiteral("Default")},
                                               {QStringLiteral("TCP/IP"), QStringLiteral("ProviderSettingTCPIP")}};
    for (const auto &[provider, page] : steps) {
        config.chooseProvider(provider);
        QCOMPARE(config.page(), page);
        // Switching providers alone never unlocks the final button or the name fields.
        QVERIFY(!config.finalButton()->isEnabled());
        QVERIFY(lockedLook(config.form.PlayerNameEdit));
    }
    QVERIFY(config.errors.shown.isEmpty());
}

void TestConfigForm::modemListFetchedOnce_data()
{
    QTest::addColumn<QStringList>("modems");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("fetches");
    // Once the combo has entries, switching away and back does not fetch again.
    QTest::newRow("two modems") << QStringList{"Hayes A", "Hayes B"} << false << 1;
    // An empty combo is filled again at the next switch.
    QTest::newRow("no modem") << QStringList() << false << 2;
    // A throwing lister leaves the combo empty, so it is fetched and reported again on the second
    // switch.
    QTest::newRow("listing fails") << QStringList() << true << 2;
}

void TestConfigForm::modemListFetchedOnce()
{
    QFETCH(QStringList, modems);
    QFETCH(bool, fails);
    QFETCH(int, fetches);
    ConfigFixture config(ProgramVariant::Server);
    int calls = 0;
    bool hourglassDuringFetch = false;
    config.form.setModemLister([&] {
        ++calls;
        // Captures whether a wait cursor was overridden at the moment of fetching. The check after
        // the switches also proves the override is removed, even when the lister throws.
        hourglassDuringFetch = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        if (fails)
            throw std::runtime_error("no serial ports");
        return modems;
    });
    QVERIFY(config.open());
    // Opening on the default TCP/IP provider must not fetch.
    QCOMPARE(calls, 0);  // fetched only on a switch to the modem provider
    config.chooseProvider(QStringLiteral("Modem"));
    config.chooseProvider(QStringLiteral("Local"));
    config.chooseProvider(QStringLiteral("Modem"));

    QCOMPARE(calls, fetches);
    QVERIFY(hourglassDuringFetch);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(comboItems(config.form.ModemComboBox), modems);
    // Qt gives an empty combo a current index of -1. A filled one starts at its first modem.
    QCOMPARE(config.form.ModemComboBox->currentIndex(), modems.isEmpty() ? -1 : 0);
    QCOMPARE(config.page(), QStringLiteral("ProviderSettingModem"));
    // Each failure is reported with the exception's message plus a trailing period. This gives two
    // identical entries, one per failed fetch.
    QCOMPARE(config.errors.texts(), fails ? QStringList(2, QStringLiteral("no serial ports.")) : QStringList());
}

void TestConfigForm::tcpIpConnectStoresAddress_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("portKeys");
    QTest::addColumn<int>("port");
    QTest::newRow("typed host and port") << QStringLiteral("::1") << QStringLiteral("5123") << 5123;
    // An emptied port field is stored as 0, and an empty host name is stored as an empty string.
    QTest::newRow("empty host, emptied port") << QString() << QString() << 0;
    QTest::newRow("host kept exactly as typed") << QStringLiteral(" localhost ") << QStringLiteral("1") << 1;
}

void TestConfigForm::tcpIpConnectStoresAddress()
{
    QFETCH(QString, host);
    QFETCH(QString, portKeys);
    QFETCH(int, port);
    ConfigFixture config(ProgramVariant::Client);
    // A non-zero default fills the port field. Ctrl+A and Backspace then clear it, so only the
    // typed keys remain.
    config.module.DefaultPort = 4646;
    QVERIFY(config.open());
    config.form.TCPIPHostName->setText(host);
    config.form.TCPIPPort->setFocus();
    QTest::keyClick(config.form.TCPIPPort, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(config.form.TCPIPPort, Qt::Key_Backspace);
    QTest::keyClicks(config.form.TCPIPPort, portKeys);
    QTest::mouseClick(config.form.TCPIPConnectButton, Qt::LeftButton);

    // Stored whether or not the search then succeeds.
    const session::TTCPIPSetting &setting = config.module.DXPlay1.TCPIPSetting;
    QCOMPARE(setting.HostName, host);
    QCOMPARE(int(setting.Port), port);
    QVERIFY(setting.Enabled);
    QVERIFY(!QApplication::overrideCursor());
    // Connect only searches: it never closes the dialog and leaves no wait cursor behind.
    QVERIFY(config.form.isVisible());
}

void TestConfigForm::modemConnectStoresSettings_data()
{
    QTest::addColumn<QStringList>("modems");
    QTest::addColumn<QString>("selected");
    QTest::newRow("no modem: an empty modem name") << QStringList() << QString();
    QTest::newRow("the first modem preselected") << QStringList{"Hayes A", "Hayes B"} << QStringLiteral("Hayes A");
}

void TestConfigForm::modemConnectStoresSettings()
{
    QFETCH(QStringList, modems);
    QFETCH(QString, selected);
    ConfigFixture config(ProgramVariant::Client);
    // The phone number of an earlier dialog is not offered again.
    config.module.DXPlay1.ModemSetting.PhoneNumber = QStringLiteral("0123");
    // The list is captured by value, so the lister stays valid after this function's locals
    // change.
    config.form.setModemLister([modems] { return modems; });
    QVERIFY(config.open());
    config.chooseProvider(QStringLiteral("Modem"));
    QVERIFY(config.form.ModemPhoneNumber->text().isEmpty());
    QTest::keyClicks(config.form.ModemPhoneNumber, QStringLiteral("555 0100"));
    QTest::mouseClick(config.form.ModemConnectButton, Qt::LeftButton);

    const session::TModemSetting &setting = config.module.DXPlay1.ModemSetting;
    QCOMPARE(setting.PhoneNumber, QStringLiteral("555 0100"));
    // The preselected first modem is stored. With no modems, the stored name is empty.
    QCOMPARE(setting.SelectedModem, selected);
    QVERIFY(setting.Enabled);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(config.form.isVisible());
}

// Escape and Return would normally reject or accept a QDialog. Here, neither closes the dialog,
// from the host field or from the provider list.
void TestConfigForm::leftOnlyByCloseBox()
{
    ConfigFixture config(ProgramVariant::Server);
    QSignalSpy finished(&config.form, &QDialog::finished);
    QVERIFY(config.open());
    // The casts give the initializer list one element type, since the two controls differ in type.
    for (QWidget *from : {static_cast<QWidget *>(config.form.TCPIPHostName), static_cast<QWidget *>(config.form.ProviderList)}) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Escape);
        QTest::keyClick(from, Qt::Key_Return);
    }
    QVERIFY(finished.isEmpty());
    QVERIFY(config.form.isVisible());
    config.form.close();
    // Closing with the close box finishes the dialog once and leaves Tag at 0.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(config.form.Tag, 0);
}

void TestConfigForm::searchedState_data()
{
    QTest::addColumn<ProgramVariant>("variant");
    QTest::addColumn<bool>("sessionExists");
    QTest::addColumn<bool>("finalEnabled");
    QTest::addColumn<bool>("listUsable");
    // The server sees which sessions exist but cannot pick one; Host is usable either way.
    QTest::newRow("server, nothing found") << ProgramVariant::Server << false << true << false;
    QTest::newRow("server, one found") << ProgramVariant::Server << true << true << false;
    // The client's Join and list are usable only when something was found.
    QTest::newRow("client, nothing found") << ProgramVariant::Client << false << false << false;
    QTest::newRow("client, one found") << ProgramVariant::Client << true << true << true;
}

void TestConfigForm::searchedState()
{
    QFETCH(ProgramVariant, variant);
    QFETCH(bool, sessionExists);
    QFETCH(bool, finalEnabled);
    QFETCH(bool, listUsable);
    // The peer is created first, so its session exists before the dialog searches. It is also
    // destroyed after the dialog.
    Peer other(QStringLiteral("Other"), ConfigDiscovery);
    if (sessionExists)
        other.host(QStringLiteral("Existing"));
    LoopbackConfig config(variant);
    config.openAndSearch();

    QCOMPARE(config.listed(), sessionExists ? QStringList{"Existing"} : QStringList());
    QCOMPARE(config.finalButton()->isEnabled(), finalEnabled);
    // The client's list unlocks only when a session was found. The server's list stays locked in
    // both cases.
    QVERIFY(listUsable ? openLook(config.form.SessionListBox) : lockedLook(config.form.SessionListBox));
    QVERIFY(openLook(config.form.SessionNameEdit));
    QVERIFY(openLook(config.form.PlayerNameEdit));
    QVERIFY(!QApplication::overrideCursor());
}

void TestConfigForm::providerChangeClosesSession()
{
    Peer other(QStringLiteral("Other"), ConfigDiscovery);
    other.host(QStringLiteral("Existing"));
    LoopbackConfig config(ProgramVariant::Client);
    // A session still open from an earlier start-up is closed as soon as the dialog shows.
    session::TDXPlay &component = config.module.DXPlay1;
    // The component is set up on loopback by hand, outside the dialog, to leave a session open
    // before the dialog shows.
    useLoopback(component);
    component.SelectProvider(QStringLiteral("TCP/IP"));
    component.FindSessions();
    component.OpenSession(false, QStringLiteral("Existing"), QStringLiteral("Early"));
    QVERIFY(component.Opened());
    config.openAndSearch();
    QVERIFY(!component.Opened());
    // The host peer learns of the departure asynchronously, so its count is polled until only its
    // own player remains.
    QTRY_COMPARE(other.dx.PlayerCount(), 1);

    // After a search, another provider empties the list and locks the session part again.
    QCOMPARE(config.listed(), QStringList{"Existing"});
    // A provider change after a search clears the list and disables Join. It locks the session
    // controls and deselects the component's provider.
    config.chooseProvider(QStringLiteral("Local"));
    QVERIFY(config.listed().isEmpty());
    QVERIFY(!config.form.JoinButton->isEnabled());
    QVERIFY(lockedLook(config.form.SessionListBox));
    QVERIFY(lockedLook(config.form.SessionNameEdit));
    QVERIFY(component.SelectedProvider().isEmpty());
}

void TestConfigForm::joinByName_data()
{
    QTest::addColumn<QString>("clicked");  // a list entry to click first, or empty
    QTest::addColumn<QString>("typed");    // typed afterwards into the session name box, or null
    QTest::addColumn<QString>("joined");   // the host whose session is joined, or empty
    QTest::addColumn<QString>("error");
    // Session names match without regard to case, so "bETA" joins Beta. Blanks are kept, so "
    // Alpha" matches nothing.
    QTest::newRow("letter case ignored") << QString() << QStringLiteral("bETA") << QStringLiteral("Beta") << QString();
    QTest::newRow("entry clicked") << QStringLiteral("Alpha") << QString() << QStringLiteral("Alpha") << QString();
    QTest::newRow("not found") << QString() << QStringLiteral("Gamma") << QString()
                               << QStringLiteral("Session 'Gamma' not found.");
    QTest::newRow("typed with blanks is not trimmed") << QString() << QStringLiteral(" Alpha") << QString()
                                                      << QStringLiteral("Session ' Alpha' not found.");
}

void TestConfigForm::joinByName()
{
    QFETCH(QString, clicked);
    QFETCH(QString, typed);
    QFETCH(QString, joined);
    QFETCH(QString, error);
    Peer alpha(QStringLiteral("Alpha host"), ConfigDiscovery);
    Peer beta(QStringLiteral("Beta host"), ConfigDiscovery);
    alpha.host(QStringLiteral("Alpha"));
    beta.host(QStringLiteral("Beta"));
    LoopbackConfig config(ProgramVariant::Client);
    QSignalSpy finished(&config.form, &QDialog::finished);
    config.openAndSearch();
    QCOMPARE(config.listed().size(), 2);

    if (!clicked.isEmpty()) {
        QListWidget *list = config.form.SessionListBox;
        // value(0) gives null when no entry matches, and the check below stops the test.
        const QListWidgetItem *item = list->findItems(clicked, Qt::MatchExactly).value(0);
        QVERIFY(item);
        // Item views take mouse input on their viewport, so the click goes to the item's centre
        // there. The click copies the entry's text into the session name field.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QCOMPARE(config.form.SessionNameEdit->text(), clicked);
    }
    // A null string means nothing is typed. An empty but non-null string would overwrite the
    // clicked entry's text.
    if (!typed.isNull())
        config.form.SessionNameEdit->setText(typed);
    QTest::mouseClick(config.form.JoinButton, Qt::LeftButton);

    // A failed join shows exactly one error and keeps the dialog open. Tag and SessionStarted stay
    // 0, and the dialog does not finish.
    if (joined.isEmpty()) {
        QCOMPARE(config.errors.texts(), QStringList{error});
        QVERIFY(config.form.isVisible());
        QCOMPARE(config.form.Tag, 0);
        QCOMPARE(config.module.SessionStarted, quint8(0));
        QVERIFY(finished.isEmpty());
        return;
    }
    QVERIFY(config.errors.shown.isEmpty());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(config.form.Tag, 1);
    QCOMPARE(config.module.SessionStarted, quint8(1));
    Peer &host = joined == QStringLiteral("Alpha") ? alpha : beta;
    Peer &other = joined == QStringLiteral("Alpha") ? beta : alpha;
    // Only the chosen host gains the joining player. "Player" is the client's default player name,
    // and the other host keeps just its own player.
    QTRY_COMPARE(host.dx.PlayerCount(), 2);
    QCOMPARE(host.dx.PlayerAt(1).Name, QStringLiteral("Player"));
    QCOMPARE(other.dx.PlayerCount(), 1);
}

void TestConfigForm::hostNames_data()
{
    QTest::addColumn<QString>("sessionName");
    QTest::addColumn<QString>("playerName");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("error");
    // The player name is trimmed before it is remembered. The session name is used as typed, so a
    // name of only blanks still hosts.
    QTest::newRow("player name trimmed") << QStringLiteral("Game") << QStringLiteral(" \tAnn  ")
                                         << QStringLiteral("Ann") << QString();
    QTest::newRow("blank session name taken as typed") << QStringLiteral("   ") << QStringLiteral("Sysop")
                                                       << QStringLiteral("Sysop") << QString();
    QTest::newRow("empty player name") << QStringLiteral("Game") << QString() << QString()
                                       << QStringLiteral("Player name is not specified.");
    // A blank player name is remembered trimmed, which makes it empty, and it is then rejected as
    // unspecified.
    QTest::newRow("blank player name, remembered trimmed") << QStringLiteral("Game") << QStringLiteral("   ")
                                                           << QString() << QStringLiteral("Player name is not specified.");
    // The player name is remembered even when the empty session name then stops hosting.
    QTest::newRow("empty session name, player name still remembered")
        << QString() << QStringLiteral(" Bo ") << QStringLiteral("Bo") << QStringLiteral("Session name is not specified.");
}

void TestConfigForm::hostNames()
{
    QFETCH(QString, sessionName);
    QFETCH(QString, playerName);
    QFETCH(QString, remembered);
    QFETCH(QString, error);
    LoopbackConfig config(ProgramVariant::Server);
    QSignalSpy finished(&config.form, &QDialog::finished);
    config.openAndSearch();
    config.form.SessionNameEdit->setText(sessionName);
    config.form.PlayerNameEdit->setText(playerName);
    QTest::mouseClick(config.form.HostButton, Qt::LeftButton);

    // Checked on both paths, because the name is stored before either name is validated.
    QCOMPARE(config.module.DefaultPlayerName, remembered);
    session::TDXPlay &component = config.module.DXPlay1;
    if (!error.isEmpty()) {
        QCOMPARE(config.errors.texts(), QStringList{error});
        // Each recorded error pairs a caption with its text. The server's errors carry the server
        // title.
        QCOMPARE(config.errors.shown.first().first, QStringLiteral("Dplay Server"));
        QVERIFY(config.form.isVisible());
        QCOMPARE(config.form.Tag, 0);
        QCOMPARE(config.module.SessionStarted, quint8(0));
        QVERIFY(!component.Opened());
        return;
    }
    QVERIFY(config.errors.shown.isEmpty());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(config.form.Tag, 1);
    QCOMPARE(config.module.SessionStarted, quint8(1));
    QVERIFY(component.Opened() && component.IsHost());
    // The host's first player carries the trimmed name.
    QCOMPARE(component.PlayerAt(0).Name, remembered);
    // A separate peer on the same discovery ports finds the session under exactly the name typed,
    // blanks included.
    Peer seeker(QStringLiteral("Seeker"), ConfigDiscovery);
    seeker.dx.SelectProvider(QStringLiteral("TCP/IP"));
    seeker.dx.FindSessions();
    QCOMPARE(seeker.dx.FoundSessions(), QStringList{sessionName});
}

// QTEST_MAIN supplies main(). Including the generated .moc file is needed because a Q_OBJECT class
// is defined in this .cpp file.
QTEST_MAIN(TestConfigForm)
#include "tst_configform.moc"
