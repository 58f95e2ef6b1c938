#pragma once

#include <QObject>

#include <functional>

class TMainForm;

namespace framework {
class Application;
}
namespace messaging {
class SessionModule;
}

/// The main window's start and close buttons: the start-up runs a fresh connection dialog
/// and, once a session is open, clears the player table and the board and logs that the
/// program is online; the close-down leaves the session.
///
/// Owned by the main window. The program binds MainForm->Button1Click / Button2Click to it
/// and plugs its board in with setClearBoard.
class SessionStartup : public QObject
{
    Q_OBJECT

public:
    SessionStartup(framework::Application &app, messaging::SessionModule &module, TMainForm &mainForm);
    ~SessionStartup() override;

    /// What clears the board (every cell "-") after a successful start-up.
    void setClearBoard(std::function<void()> clearBoard);

    /// Start button: the connection dialog, then the reset of table and board and the online line.
    void Button1Click();
    /// Close button: logs the closed-down line and leaves the session.
    void Button2Click();

private:
    framework::Application &m_app;
    messaging::SessionModule &m_module;
    TMainForm &m_mainForm;
    std::function<void()> m_clearBoard;
};
