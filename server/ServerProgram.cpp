#include "ServerProgram.h"

#include "BoardReferee.h"
#include "SessionStartup.h"
#include "TAboutBox.h"
#include "TChatModForm1.h"
#include "TConfigForm.h"
#include "TMainForm.h"
#include "TSCom1.h"

#include <QApplication>

ServerProgram::ServerProgram() : m_app(QStringLiteral("Dplay Server"))
{
    m_mainForm = std::make_unique<TMainForm>(m_app, messaging::ProgramVariant::Server);
    MainForm = m_mainForm.get();
    CreationOrder << QStringLiteral("MainForm");
    // The placement draw is seeded once, from the time of day the main window was created.
    const quint32 seed = BoardReferee::timeOfDaySeed();
    m_sCom1 = std::make_unique<TSCom1>(*this);
    SCom1 = m_sCom1.get();
    CreationOrder << QStringLiteral("SCom1");
    m_referee = std::make_unique<BoardReferee>(*MainForm, SCom1->PlayerGameData, SCom1->DXPlay1, seed);
    Referee = m_referee.get();
    m_aboutBox = std::make_unique<TAboutBox>(m_app, MainForm);
    AboutBox = m_aboutBox.get();
    CreationOrder << QStringLiteral("AboutBox");
    MainForm->setAboutBox(AboutBox);
    m_configForm = std::make_unique<TConfigForm>(m_app, *SCom1, MainForm);
    ConfigForm = m_configForm.get();
    CreationOrder << QStringLiteral("ConfigForm");
    m_chatModForm1 = std::make_unique<TChatModForm1>(m_app, *SCom1, MainForm);
    ChatModForm1 = m_chatModForm1.get();
    CreationOrder << QStringLiteral("ChatModForm1");

    // The main window's start, close and chat buttons.
    Startup = new SessionStartup(m_app, *SCom1, *MainForm);
    MainForm->Button1Click = [this] { Startup->Button1Click(); };
    MainForm->Button2Click = [this] { Startup->Button2Click(); };
    MainForm->Button3Click = [this] { ChatModForm1->exec(); };
    Startup->setClearBoard([this] { Referee->ClearBoard(); });
}

ServerProgram::~ServerProgram()
{
    // Dialogs first (they are children of the main window), then the session module,
    // whose component closes a session still open while the windows its handlers write
    // to still exist, then the referee and the main window it works on.
    m_chatModForm1.reset();
    m_configForm.reset();
    m_aboutBox.reset();
    m_sCom1.reset();
    m_referee.reset();
    m_mainForm.reset();
}

void ServerProgram::show()
{
    MainForm->show();
}

int ServerProgram::run()
{
    show();
    return QApplication::exec();
}
