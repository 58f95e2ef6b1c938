#pragma once

#include "Application.h"

#include <QStringList>

#include <memory>

class TMainForm;
class TSCom1;
class TAboutBox;
class TConfigForm;
class TChatModForm1;
class SessionStartup;
class BoardReferee;

/// The server program, Gridhost: its application object and its windows, which live for
/// the whole run and are reachable by their names.
class ServerProgram
{
public:
    /// Sets the title and creates the windows, all hidden, in their fixed order.
    ServerProgram();
    /// Destroys the windows; destroying the session module closes an open session.
    ~ServerProgram();

    ServerProgram(const ServerProgram &) = delete;
    ServerProgram &operator=(const ServerProgram &) = delete;

    framework::Application &application() { return m_app; }

    /// Shows the main window.
    void show();
    /// Shows the main window and runs the event loop until it closes.
    int run();

    TMainForm *MainForm = nullptr;
    TSCom1 *SCom1 = nullptr;
    TAboutBox *AboutBox = nullptr;
    TConfigForm *ConfigForm = nullptr;
    TChatModForm1 *ChatModForm1 = nullptr;
    /// The windows' names in the order they were created.
    QStringList CreationOrder;
    /// The start and close buttons; owned by the main window. Plug the board in with setClearBoard().
    SessionStartup *Startup = nullptr;
    /// The board referee of the main window: ClearBoard, PlacePlayer, MovePlayer, GamePlayers.
    BoardReferee *Referee = nullptr;

private:
    framework::Application m_app;
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<TSCom1> m_sCom1;
    std::unique_ptr<TAboutBox> m_aboutBox;
    std::unique_ptr<TConfigForm> m_configForm;
    std::unique_ptr<TChatModForm1> m_chatModForm1;
    std::unique_ptr<BoardReferee> m_referee;
};
