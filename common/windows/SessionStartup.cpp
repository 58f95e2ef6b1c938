/*
 * Runs the main window's start and close buttons against the shared session module. The start-up
 * copies the last TCP/IP settings into the module's defaults and runs a new connection dialog
 * modally. Only after that does it check the module's SessionStarted flag, which the dialog sets
 * after a successful Host or Join. The close-down clears that flag before it leaves the session.
 */
#include "SessionStartup.h"

#include "Application.h"
#include "FrameworkError.h"
#include "SessionModule.h"
#include "TConfigForm.h"
#include "TMainForm.h"

#include <memory>

SessionStartup::SessionStartup(framework::Application &app, messaging::SessionModule &module, TMainForm &mainForm)
    : QObject(&mainForm), m_app(app), m_module(module), m_mainForm(mainForm)
{
    setObjectName(QStringLiteral("SessionStartup"));
}

SessionStartup::~SessionStartup() = default;

void SessionStartup::setClearBoard(std::function<void()> clearBoard)
{
    m_clearBoard = std::move(clearBoard);
}

void SessionStartup::Button1Click()
{
    const bool server = m_module.variant() == messaging::ProgramVariant::Server;
    // Offer again the host name and port of the last TCP/IP Connect.
    m_module.DefaultHostName = m_module.DXPlay1.TCPIPSetting.HostName;
    m_module.DefaultPort = m_module.DXPlay1.TCPIPSetting.Port;
    m_module.SessionStarted = 0;

    try {
        // A dialog of its own for each start-up, freed however the start-up ends.
        auto dialog = std::make_unique<TConfigForm>(m_app, m_module, &m_mainForm);
        dialog->PlayComponent = &m_module.DXPlay1;
        dialog->exec();
        // A Tag of 0 means the dialog closed without Host or Join. The silent abort sends that
        // case through the same handler as real errors, so it also logs the error line.
        if (dialog->Tag == 0)
            throw framework::SilentAbort();
    } catch (...) {
        m_app.handleException(std::current_exception());
        m_mainForm.AddLogLine(QStringLiteral("Error unable to start up!"));
    }

    // Set by the dialog's Host / Join only once the session is open.
    if (m_module.SessionStarted == 1) {
        m_module.PlayerGameData.ClearPlayerTable();
        if (m_clearBoard)
            m_clearBoard();
        m_mainForm.AddLogLine(server ? QStringLiteral("Server is online.") : QStringLiteral("Client is online."));
    }
}

void SessionStartup::Button2Click()
{
    const bool server = m_module.variant() == messaging::ProgramVariant::Server;
    m_module.SessionStarted = 0;
    m_mainForm.AddLogLine(server ? QStringLiteral("Server has been closed down.")
                                 : QStringLiteral("Client has been closed down."));
    m_module.DXPlay1.CloseSession();
}
