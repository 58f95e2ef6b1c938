#pragma once

#include "Application.h"

#include <QStringList>

#include <memory>

class TMainForm;
class TCCom1;
class TAboutBox;
class TConfigForm;
class TChatModForm1;
class SessionStartup;
class ClientBoard;

/// The client program, Gridguest: its application object and its windows, which live for
/// the whole run and are reachable by their names.
class ClientProgram
{
public:
    /// Sets the title and creates the windows, all hidden, in their fixed order.
    ClientProgram();
    /// Destroys the windows; destroying the session module closes an open session.
    ~ClientProgram();

    ClientProgram(const ClientProgram &) = delete;
    ClientProgram &operator=(const ClientProgram &) = delete;

    framework::Application &application() { return m_app; }

    /// Shows the main window.
    void show();
    /// Shows the main window and runs the event loop until it closes.
    int run();

    TMainForm *MainForm = nullptr;
    TCCom1 *CCom1 = nullptr;
    TAboutBox *AboutBox = nullptr;
    TConfigForm *ConfigForm = nullptr;
    TChatModForm1 *ChatModForm1 = nullptr;
    /// The windows' names in the order they were created.
    QStringList CreationOrder;
    /// The start and close buttons; owned by the main window. Plug the board in with setClearBoard().
    SessionStartup *Startup = nullptr;
    /// The own token's board and the move buttons' handlers.
    ClientBoard *Board = nullptr;

private:
    framework::Application m_app;
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<TCCom1> m_cCom1;
    std::unique_ptr<TAboutBox> m_aboutBox;
    std::unique_ptr<TConfigForm> m_configForm;
    std::unique_ptr<TChatModForm1> m_chatModForm1;
    std::unique_ptr<ClientBoard> m_board;
};
