#pragma once

#include "SessionModule.h"

class ServerProgram;

/// The server's session module: DXPlay1 and the handlers of its events, which keep the
/// player message table in step with the session, hand joins and move requests to the
/// board referee, and pass chat lines to the log and the chat window.
class TSCom1 : public messaging::SessionModule
{
    Q_OBJECT

public:
    explicit TSCom1(ServerProgram &program, QObject *parent = nullptr);
    ~TSCom1() override;

    /// Logs every remote player already present at the open.
    void DXPlay1Open(session::TDXPlay &sender);
    /// Gives a joining remote player a slot and a token, then logs the join.
    void DXPlay1AddPlayer(session::TDXPlay &sender, const session::TDXPlayPlayer &player);
    /// Frees a leaving player's slot and cell, then logs the leave.
    void DXPlay1DeletePlayer(session::TDXPlay &sender, const session::TDXPlayPlayer &player);
    /// Stores a game message in the sender's slot and acts on moves and chat lines.
    void DXPlay1Message(session::TDXPlay &sender, const session::TDXPlayPlayer &from, const char *data,
                        int size);

private:
    ServerProgram &m_program;
};
