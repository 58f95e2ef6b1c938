#include "TSCom1.h"

#include "ServerProgram.h"

TSCom1::TSCom1(ServerProgram &program, QObject *parent)
    : SessionModule(program.application(), messaging::ProgramVariant::Server, parent), m_program(program)
{
}

TSCom1::~TSCom1() = default;
