#pragma once

#include "SessionModule.h"

class ClientProgram;

/// The client's session module: DXPlay1 and the handlers of its events.
class TCCom1 : public messaging::SessionModule
{
    Q_OBJECT

public:
    explicit TCCom1(ClientProgram &program, QObject *parent = nullptr);
    ~TCCom1() override;

private:
    ClientProgram &m_program;
};
