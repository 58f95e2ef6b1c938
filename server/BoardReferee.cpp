#include "BoardReferee.h"

#include "GameMessage.h"
#include "PlayerGameTable.h"
#include "TDXPlay.h"
#include "TMainForm.h"

#include <QList>
#include <QPoint>
#include <QTime>

BoardReferee::BoardReferee(TMainForm &mainForm, messaging::PlayerGameTable &table,
                           session::DataSender &sender, quint32 seed)
    : m_mainForm(mainForm), m_table(table), m_sender(sender), m_random(seed)
{
}

quint32 BoardReferee::timeOfDaySeed()
{
    return quint32(QTime::currentTime().msecsSinceStartOfDay());
}

bool BoardReferee::onBoard(int col, int row)
{
    return col >= 0 && col < ColumnCount && row >= 0 && row < RowCount;
}

bool BoardReferee::isEmpty(int col, int row) const
{
    return m_mainForm.CellText(col, row) == EmptyCell;
}

void BoardReferee::ClearBoard()
{
    for (int col = 0; col < ColumnCount; ++col) {
        for (int row = 0; row < RowCount; ++row)
            m_mainForm.SetCellText(col, row, EmptyCell);
    }
}

void BoardReferee::PlacePlayer(const session::TDXPlayPlayer &player)
{
    const int slot = m_table.FindSlot(player.Id);
    if (slot < 0 || slot >= GamePlayerCount)
        return;

    // Drawing among the empty cells is as uniform as redrawing until an empty cell
    // comes up, and it ends also on a board that has none (one not yet cleared).
    QList<QPoint> empty;
    for (int col = 0; col < ColumnCount; ++col) {
        for (int row = 0; row < RowCount; ++row) {
            if (isEmpty(col, row))
                empty.append(QPoint(col, row));
        }
    }

    TGamePlayerRecord &record = GamePlayers[size_t(slot)];
    record.Token = QString::number(slot);
    if (empty.isEmpty()) {
        record.Col = -1;
        record.Row = -1;
        return;
    }
    const QPoint cell = empty.at(qsizetype(m_random.bounded(quint32(empty.size()))));
    record.Col = cell.x();
    record.Row = cell.y();
    m_mainForm.SetCellText(record.Col, record.Row, record.Token);

    const QString text = record.Token + u'~' + QString::number(record.Col) + u'~'
                         + QString::number(record.Row) + u'~';
    messaging::SendGameMessage(m_sender, messaging::Placement, text, player.Id);
}

void BoardReferee::MovePlayer(const session::TDXPlayPlayer &player)
{
    const int slot = m_table.FindSlot(player.Id);
    const messaging::TPLAYERGAME_DATA *entry = m_table.entry(slot);
    if (entry == nullptr)
        return;

    int dc = 0;
    int dr = 0;
    switch (entry->Code) {
    case messaging::MoveNorth: dr = -1; break;
    case messaging::MoveEast: dc = 1; break;
    case messaging::MoveSouth: dr = 1; break;
    case messaging::MoveWest: dc = -1; break;
    default: return;
    }

    // A slot without a token on the board (none drawn for it, or no entry for it in
    // GamePlayers) has nowhere to move from: refused, so that it still gets its answer.
    if (slot >= GamePlayerCount) {
        messaging::SendGameMessage(m_sender, messaging::MoveRefused, NoText, player.Id);
        return;
    }
    TGamePlayerRecord &record = GamePlayers[size_t(slot)];
    const int col = record.Col + dc;
    const int row = record.Row + dr;
    if (!onBoard(record.Col, record.Row) || !onBoard(col, row) || !isEmpty(col, row)) {
        messaging::SendGameMessage(m_sender, messaging::MoveRefused, NoText, player.Id);
        return;
    }

    // The board changes before the answer, so an accepted player can rely on it.
    m_mainForm.SetCellText(col, row, QString::number(slot));
    m_mainForm.SetCellText(record.Col, record.Row, EmptyCell);
    record.Col = col;
    record.Row = row;
    messaging::SendGameMessage(m_sender, messaging::MoveAccepted, NoText, player.Id);
}

void BoardReferee::RemoveToken(int slot)
{
    if (slot < 0 || slot >= GamePlayerCount)
        return;
    TGamePlayerRecord &record = GamePlayers[size_t(slot)];
    if (onBoard(record.Col, record.Row))
        m_mainForm.SetCellText(record.Col, record.Row, EmptyCell);
    record.Col = -1;
    record.Row = -1;
}
