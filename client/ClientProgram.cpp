/*
 * Builds the client program's objects and joins them. The main window, the session module, the
 * dialogs and the board are created in a fixed order, and each window's name is appended to
 * CreationOrder. The main window's button callbacks are then pointed at the board, the startup
 * object and the chat dialog. Objects that hold references to others are created after them and
 * destroyed before them.
 */
#include "ClientProgram.h"

#include "ClientBoard.h"
#include "SessionStartup.h"
#include "TAboutBox.h"
#include "TCCom1.h"
#include "TChatModForm1.h"
#include "TConfigForm.h"
#include "TMainForm.h"

#include <QApplication>

ClientProgram::ClientProgram() : m_app(QStringLiteral("Dplay Client"))
{
    m_mainForm = std::make_unique<TMainForm>(m_app, messaging::ProgramVariant::Client);
    MainForm = m_mainForm.get();
    CreationOrder << QStringLiteral("MainForm");
    // The session module gets the program itself, and reaches the board and the main window
    // through its public pointers when session events arrive.
    m_cCom1 = std::make_unique<TCCom1>(*this);
    CCom1 = m_cCom1.get();
    CreationOrder << QStringLiteral("CCom1");
    m_configForm = std::make_unique<TConfigForm>(m_app, *CCom1, MainForm);
    ConfigForm = m_configForm.get();
    CreationOrder << QStringLiteral("ConfigForm");
    m_chatModForm1 = std::make_unique<TChatModForm1>(m_app, *CCom1, MainForm);
    ChatModForm1 = m_chatModForm1.get();
    CreationOrder << QStringLiteral("ChatModForm1");
    m_aboutBox = std::make_unique<TAboutBox>(m_app, MainForm);
    AboutBox = m_aboutBox.get();
    CreationOrder << QStringLiteral("AboutBox");
    MainForm->setAboutBox(AboutBox);

    m_board = std::make_unique<ClientBoard>(*MainForm, *CCom1);
    Board = m_board.get();
    MainForm->Button4Click = [this] { Board->Button4Click(); };
    MainForm->Button5Click = [this] { Board->Button5Click(); };
    MainForm->Button6Click = [this] { Board->Button6Click(); };
    MainForm->Button7Click = [this] { Board->Button7Click(); };

    // The main window's start, close and chat buttons.
    Startup = new SessionStartup(m_app, *CCom1, *MainForm);
    Startup->setClearBoard([this] { Board->ClearBoard(); });
    MainForm->Button1Click = [this] { Startup->Button1Click(); };
    MainForm->Button2Click = [this] { Startup->Button2Click(); };
    MainForm->Button3Click = [this] { ChatModForm1->exec(); };
}

ClientProgram::~ClientProgram()
{
    // The board goes first, while the main window and the session module it refers to still exist.
    m_board.reset();
    m_aboutBox.reset();
    m_chatModForm1.reset();
    m_configForm.reset();
    m_mainForm.reset();
    m_cCom1.reset();
}

void ClientProgram::show()
{
    MainForm->show();
}

int ClientProgram::run()
{
    show();
    return QApplication::exec();
}
