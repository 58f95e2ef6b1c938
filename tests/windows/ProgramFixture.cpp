/*
 * Gives the chat window of whichever program the fixture holds.
 */
#include "ProgramFixture.h"

#include "TChatModForm1.h"

QDialog *AnyProgram::chatWindow() const
{
    return m_server ? static_cast<QDialog *>(m_server->ChatModForm1) : static_cast<QDialog *>(m_client->ChatModForm1);
}
