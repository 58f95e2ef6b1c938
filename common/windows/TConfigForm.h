#pragma once

#include "ProgramVariant.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace framework {
class Application;
}
namespace messaging {
class SessionModule;
}
namespace session {
class TDXPlay;
}

/// The connection dialog: provider, address settings, search, host (server) or join (client).
///
/// Each start-up makes a fresh one, sets PlayComponent, shows it modally and reads Tag.
/// Its session part moves through three states: locked (after showing and after every
/// provider change), searched (after a successful Connect) and done (Host / Join opened
/// a session: Tag is 1 and the dialog has closed itself).
class TConfigForm : public QDialog
{
    Q_OBJECT

public:
    TConfigForm(framework::Application &app, messaging::SessionModule &module, QWidget *parent = nullptr);
    ~TConfigForm() override;

    /// The session component the dialog works on; set by the creator, not owned.
    session::TDXPlay *PlayComponent = nullptr;
    /// 1 once Host / Join has opened a session.
    int Tag = 0;

    /// Replaces where the modem list comes from (normally the component's ListModems).
    void setModemLister(std::function<QStringList()> lister);

    // Handlers; the widgets' signals run them under the application's guard.

    /// Fills the controls from the component and the connection defaults, selects the first provider.
    void FormShow();
    /// Closes the component's session, locks the session part and shows the provider's page.
    void ProviderListChange();
    void TCPIPConnectButtonClick();
    void ModemConnectButtonClick();
    void OtherConnectButtonClick();
    /// Searches for sessions with the selected provider and unlocks the session part.
    void RefreshSessions();
    /// Copies the clicked session's name into the session name box.
    void SessionListBoxClick();
    /// Server: opens a new session. Client: joins the named one. Then closes the dialog.
    void HostButtonClick();
    void JoinButtonClick();

    QGroupBox *GroupBox1 = nullptr;
    QComboBox *ProviderList = nullptr;
    QPushButton *HostButton = nullptr;  ///< server only
    QPushButton *JoinButton = nullptr;  ///< client only
    QStackedWidget *ProviderSetting = nullptr;
    QPushButton *OtherConnectButton = nullptr;
    QLineEdit *TCPIPHostName = nullptr;
    QSpinBox *TCPIPPort = nullptr;
    QPushButton *TCPIPConnectButton = nullptr;
    QLineEdit *ModemPhoneNumber = nullptr;
    QComboBox *ModemComboBox = nullptr;
    QPushButton *ModemConnectButton = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QListWidget *SessionListBox = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QLineEdit *SessionNameEdit = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QLineEdit *PlayerNameEdit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    session::TDXPlay &component() const;
    bool isServer() const { return m_variant == messaging::ProgramVariant::Server; }
    /// The Host or Join button of this variant.
    QPushButton *finalButton() const;
    /// Enables or disables a control and paints its background white or in the button face.
    void setUsable(QWidget *control, bool usable);
    void showPage(const QString &name);
    void openSession();

    framework::Application &m_app;
    messaging::SessionModule &m_module;
    messaging::ProgramVariant m_variant;
    std::function<QStringList()> m_modemLister;
};
