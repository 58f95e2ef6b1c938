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

Q_DECLARE_METATYPE(ProgramVariant)

namespace {

QString titleOf(ProgramVariant variant)
{
    return variant == ProgramVariant::Server ? QStringLiteral("Dplay Server") : QStringLiteral("Dplay Client");
}

/// One program's connection dialog on its session module's component; errors go to a recorder.
struct ConfigFixture
{
    explicit ConfigFixture(ProgramVariant variant) : app(titleOf(variant)), module(app, variant), form(app, module)
    {
        app.setErrorPresenter(&errors);
        form.PlayComponent = &module.DXPlay1;
    }

    bool open()
    {
        form.open();
        return QTest::qWaitForWindowActive(&form);
    }

    QPushButton *finalButton() const { return form.HostButton ? form.HostButton : form.JoinButton; }

    /// Chooses a provider with the keyboard, as an operator would.
    void chooseProvider(const QString &name)
    {
        QComboBox *list = form.ProviderList;
        const int target = list->findText(name);
        QVERIFY2(target >= 0, qPrintable(name));
        list->setFocus();
        for (int guard = 0; list->currentIndex() != target && guard < 10; ++guard)
            QTest::keyClick(list, list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(list->currentIndex(), target);
    }

    QString page() const { return form.ProviderSetting->currentWidget()->objectName(); }

    ErrorRecorder errors;
    framework::Application app;
    messaging::SessionModule module;
    TConfigForm form;
};

/// Whether a control is in the locked look: disabled and painted in the button face.
bool lockedLook(const QWidget *control)
{
    return !control->isEnabled()
        && control->palette().color(QPalette::Disabled, QPalette::Base)
               == control->window()->palette().color(QPalette::Active, QPalette::Button);
}

QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

} // namespace

class TestConfigForm : public QObject
{
    Q_OBJECT

private slots:
    void lockedAfterShow_data();
    void lockedAfterShow();
    void keyboardOrder_data();
    void keyboardOrder();
    void providerPages();
    void modemListFetchedOnce_data();
    void modemListFetchedOnce();
    void tcpIpConnectStoresAddress_data();
    void tcpIpConnectStoresAddress();
    void leftOnlyByCloseBox();
};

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
    config.module.DefaultHostName = QStringLiteral("::1");
    config.module.DefaultPort = 70000;
    QVERIFY(config.open());

    QStringList providers;
    for (const session::TDXPlayProvider &provider : config.module.DXPlay1.ListProviders())
        providers.append(provider.Name);
    QCOMPARE(comboItems(config.form.ProviderList), providers);
    QCOMPARE(config.form.ProviderList->currentIndex(), 0);
    QCOMPARE(config.page(), QStringLiteral("ProviderSettingTCPIP"));
    QCOMPARE(config.form.TCPIPHostName->text(), QStringLiteral("::1"));
    QCOMPARE(config.form.TCPIPPort->value(), 65535);  // held within the port range
    QCOMPARE(config.form.SessionNameEdit->text(), QStringLiteral("Game"));
    QCOMPARE(config.form.PlayerNameEdit->text(), playerName);
    QCOMPARE(config.form.GroupBox4->title(), nameGroup);

    QVERIFY(!config.finalButton()->isEnabled());
    QVERIFY(lockedLook(config.form.SessionListBox));
    QVERIFY(lockedLook(config.form.SessionNameEdit));
    QVERIFY(lockedLook(config.form.PlayerNameEdit));
    QVERIFY(config.module.DXPlay1.SelectedProvider().isEmpty());
    QVERIFY(config.errors.shown.isEmpty());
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
    QStringList chain = tabChain(config.form.TCPIPHostName, int(order.size()));
    // The spin box's inner line edit stands for the spin box.
    chain.replaceInStrings(QStringLiteral("qt_spinbox_lineedit"), QStringLiteral("TCPIPPort"));
    QCOMPARE(chain, order);
}

void TestConfigForm::providerPages()
{
    ConfigFixture config(ProgramVariant::Client);
    config.form.setModemLister([] { return QStringList(); });
    QVERIFY(config.open());
    const QList<QPair<QString, QString>> steps{{QStringLiteral("Modem"), QStringLiteral("ProviderSettingModem")},
                                               {QStringLiteral("Local"), QStringLiteral("Default")},
                                               {QStringLiteral("TCP/IP"), QStringLiteral("ProviderSettingTCPIP")}};
    for (const auto &[provider, page] : steps) {
        config.chooseProvider(provider);
        QCOMPARE(config.page(), page);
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
        hourglassDuringFetch = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        if (fails)
            throw std::runtime_error("no serial ports");
        return modems;
    });
    QVERIFY(config.open());
    QCOMPARE(calls, 0);  // fetched only on a switch to the modem provider
    config.chooseProvider(QStringLiteral("Modem"));
    config.chooseProvider(QStringLiteral("Local"));
    config.chooseProvider(QStringLiteral("Modem"));

    QCOMPARE(calls, fetches);
    QVERIFY(hourglassDuringFetch);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(comboItems(config.form.ModemComboBox), modems);
    QCOMPARE(config.form.ModemComboBox->currentIndex(), modems.isEmpty() ? -1 : 0);
    QCOMPARE(config.page(), QStringLiteral("ProviderSettingModem"));
    QCOMPARE(config.errors.texts(), fails ? QStringList(2, QStringLiteral("no serial ports.")) : QStringList());
}

void TestConfigForm::tcpIpConnectStoresAddress_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("portKeys");
    QTest::addColumn<int>("port");
    QTest::newRow("typed host and port") << QStringLiteral("::1") << QStringLiteral("5123") << 5123;
    QTest::newRow("empty host, emptied port") << QString() << QString() << 0;
    QTest::newRow("host kept exactly as typed") << QStringLiteral(" localhost ") << QStringLiteral("1") << 1;
}

void TestConfigForm::tcpIpConnectStoresAddress()
{
    QFETCH(QString, host);
    QFETCH(QString, portKeys);
    QFETCH(int, port);
    ConfigFixture config(ProgramVariant::Client);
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
    QVERIFY(config.form.isVisible());
}

void TestConfigForm::leftOnlyByCloseBox()
{
    ConfigFixture config(ProgramVariant::Server);
    QSignalSpy finished(&config.form, &QDialog::finished);
    QVERIFY(config.open());
    for (QWidget *from : {static_cast<QWidget *>(config.form.TCPIPHostName), static_cast<QWidget *>(config.form.ProviderList)}) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Escape);
        QTest::keyClick(from, Qt::Key_Return);
    }
    QVERIFY(finished.isEmpty());
    QVERIFY(config.form.isVisible());
    config.form.close();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(config.form.Tag, 0);
}

QTEST_MAIN(TestConfigForm)
#include "tst_configform.moc"
