#include "ClientBoard.h"

#include "Conversions.h"
#include "GameMessage.h"
#include "TCCom1.h"
#include "TMainForm.h"

namespace {

const QString EmptyCell = QStringLiteral("-");

} // namespace

ClientBoard::ClientBoard(TMainForm &mainForm, TCCom1 &cCom1) : m_mainForm(mainForm), m_cCom1(cCom1) {}

bool ClientBoard::onBoard(qint32 col, qint32 row)
{
    return col >= 0 && col < ColumnCount && row >= 0 && row < RowCount;
}

void ClientBoard::ClearBoard()
{
    for (int col = 0; col < ColumnCount; ++col) {
        for (int row = 0; row < RowCount; ++row)
            m_mainForm.SetCellText(col, row, EmptyCell);
    }
}

void ClientBoard::ShowPlacement()
{
    const messaging::TPLAYERGAME_DATA &entry = *m_cCom1.PlayerGameData.entry(0);
    LastDirection = 0;
    ClearBoard();
    // What is done before a bad field stays done: the board is cleared, and a good column is kept.
    GamePlayers[0].Col = framework::StrToInt(entry.Fields[1]);
    GamePlayers[0].Row = framework::StrToInt(entry.Fields[2]);
    if (onBoard(MyCol(), MyRow()))
        m_mainForm.SetCellText(MyCol(), MyRow(), entry.Fields[0]);
    m_mainForm.AddLogLine(QStringLiteral("You may begin moving."));
    m_cCom1.MyToken = entry.Fields[0];
}

void ClientBoard::ApplyMove()
{
    if (m_pendingMoves.isEmpty())
        return;  // an answer to nothing we asked: the host answers each request once
    moveToken(m_pendingMoves.takeFirst());
}

void ClientBoard::ApplyRefusal()
{
    if (!m_pendingMoves.isEmpty())
        m_pendingMoves.removeFirst();
}

void ClientBoard::ForgetPendingMoves()
{
    m_pendingMoves.clear();
}

void ClientBoard::moveToken(qint32 direction)
{
    qint32 col = MyCol();
    qint32 row = MyRow();
    switch (direction) {
    case messaging::MoveNorth: --row; break;
    case messaging::MoveEast: ++col; break;
    case messaging::MoveSouth: ++row; break;
    case messaging::MoveWest: --col; break;
    default: return;
    }
    // The host referees against the same edges, so this only guards our own 8 x 7 cells.
    if (!onBoard(col, row))
        return;
    m_mainForm.SetCellText(col, row, m_cCom1.MyToken);
    if (onBoard(MyCol(), MyRow()))
        m_mainForm.SetCellText(MyCol(), MyRow(), EmptyCell);
    GamePlayers[0].Col = col;
    GamePlayers[0].Row = row;
}

void ClientBoard::requestMove(qint32 code)
{
    LastDirection = code;
    const quint32 toId = m_cCom1.ServerID;
    // Only a request that reaches the host gets an answer, so only such a request waits for one.
    const bool answered = m_cCom1.ReachesHost(toId);
    m_cCom1.SendGameMessage(code, QStringLiteral("None"), toId);
    if (answered)
        m_pendingMoves.append(code);
}

void ClientBoard::Button4Click() { requestMove(messaging::MoveNorth); }
void ClientBoard::Button5Click() { requestMove(messaging::MoveEast); }
void ClientBoard::Button6Click() { requestMove(messaging::MoveSouth); }
void ClientBoard::Button7Click() { requestMove(messaging::MoveWest); }
