#include "TCCom1.h"

#include "ClientProgram.h"

TCCom1::TCCom1(ClientProgram &program, QObject *parent)
    : SessionModule(program.application(), messaging::ProgramVariant::Client, parent), m_program(program)
{
}

TCCom1::~TCCom1() = default;
