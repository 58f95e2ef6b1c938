#pragma once

#include "SessionModule.h"

class ClientProgram;

/// The client's session module: DXPlay1 and the handlers of its events, the server's
/// player ID and the own token's text.
class TCCom1 : public messaging::SessionModule
{
    Q_OBJECT

public:
    explicit TCCom1(ClientProgram &program, QObject *parent = nullptr);
    ~TCCom1() override;

    /// Logs each other player already in the session just joined.
    void DXPlay1Open(session::TDXPlay &Sender);
    /// Logs the player who entered, the own player included.
    void DXPlay1AddPlayer(session::TDXPlay &Sender, const session::TDXPlayPlayer &Player);
    /// Logs the player who left.
    void DXPlay1DeletePlayer(session::TDXPlay &Sender, const session::TDXPlayPlayer &Player);
    /// Stores a game message in entry 0 of the player message table and acts on it: the
    /// host's Placement and move answers change the board, a chat line from anyone is shown.
    void DXPlay1Message(session::TDXPlay &Sender, const session::TDXPlayPlayer &From, const char *Data, int DataSize);

    /// The host's player ID in the open session, 0 before the first join.
    quint32 HostID() const { return m_hostId; }
    /// Whether a message sent now to toId reaches the session's host.
    bool ReachesHost(quint32 toId) const;

    /// The sender of the last Placement; every move request goes to it.
    quint32 ServerID = 0;
    /// The own token's text, as the last Placement gave it.
    QString MyToken;

private:
    ClientProgram &m_program;
    quint32 m_hostId = 0;
};
