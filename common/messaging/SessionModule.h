#pragma once

#include "PlayerGameTable.h"
#include "ProgramVariant.h"
#include "TDXPlay.h"

#include <QObject>
#include <QString>

namespace framework {
class Application;
}

namespace messaging {

/// What both programs' session modules share: the session component DXPlay1, the player
/// message table, the connection defaults, the start-up flag and the chat recipient.
/// The server's TSCom1 and the client's TCCom1 derive from it and bind its events.
class SessionModule : public QObject
{
    Q_OBJECT

public:
    SessionModule(framework::Application &app, ProgramVariant variant, QObject *parent = nullptr);
    ~SessionModule() override;

    ProgramVariant variant() const { return m_variant; }
    framework::Application &application() const { return m_app; }

    /// Builds one game message and sends it; a code of 0 or less sends nothing.
    void SendGameMessage(qint32 code, const QString &text, quint32 toId);

    session::TDXPlay DXPlay1;
    PlayerGameTable PlayerGameData;

    // Connection defaults, offered by each new connection dialog.
    QString DefaultHostName;
    qint32 DefaultPort = 0;
    QString DefaultSessionName;
    QString DefaultPlayerName;
    /// 1 once the connection dialog has opened a session, 0 otherwise.
    quint8 SessionStarted = 0;
    /// The chat window's recipient.
    quint32 RecipientID = 0;

private:
    framework::Application &m_app;
    ProgramVariant m_variant;
};

} // namespace messaging
