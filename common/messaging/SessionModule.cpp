/*
 * Sets up what the server's and client's session modules share: object names, DXPlay1's fixed
 * settings with a port per variant, exception routing to the application and the default names. It
 * also sends game messages through DXPlay1.
 */
#include "SessionModule.h"

#include "Application.h"
#include "GameMessage.h"

namespace messaging {

SessionModule::SessionModule(framework::Application &app, ProgramVariant variant, QObject *parent)
    : QObject(parent), m_app(app), m_variant(variant)
{
    setObjectName(variant == ProgramVariant::Server ? QStringLiteral("SCom1") : QStringLiteral("CCom1"));
    DXPlay1.setObjectName(QStringLiteral("DXPlay1"));
    DXPlay1.Async = false;
    DXPlay1.GUID = session::GridplayApplicationGuid;
    DXPlay1.MaxPlayers = 4;
    DXPlay1.TCPIPSetting.HostName = QStringLiteral("127.0.0.1");
    DXPlay1.TCPIPSetting.Port = variant == ProgramVariant::Server ? 4747 : 4646;
    // Exceptions raised in DXPlay1 go to the application's handler; the application is captured by
    // reference, so it must outlive this module.
    DXPlay1.setExceptionHandler([&app](std::exception_ptr error) { app.handleException(error); });

    // The connection defaults that the main window's creation gives: they live here.
    DefaultSessionName = QStringLiteral("Game");
    DefaultPlayerName = variant == ProgramVariant::Server ? QStringLiteral("Sysop") : QStringLiteral("Player");
}

SessionModule::~SessionModule() = default;

void SessionModule::SendGameMessage(qint32 code, const QString &text, quint32 toId)
{
    messaging::SendGameMessage(DXPlay1, code, text, toId);
}

} // namespace messaging
