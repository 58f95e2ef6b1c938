#pragma once

#include "SessionModule.h"

class ServerProgram;

/// The server's session module: DXPlay1 and the handlers of its events.
class TSCom1 : public messaging::SessionModule
{
    Q_OBJECT

public:
    explicit TSCom1(ServerProgram &program, QObject *parent = nullptr);
    ~TSCom1() override;

private:
    ServerProgram &m_program;
};
