#pragma once

#include "TGamePlayerRecord.h"

#include <QRandomGenerator>
#include <QString>

#include <array>

class TMainForm;

namespace messaging {
class PlayerGameTable;
}
namespace session {
class DataSender;
struct TDXPlayPlayer;
}

/// The server's authoritative board: places each joining player's token on a random
/// empty cell, referees move requests against the edge and the other tokens, and
/// answers every request. The board is the main window's grid; "-" marks an empty cell.
class BoardReferee
{
public:
    static constexpr int ColumnCount = 8;
    static constexpr int RowCount = 7;
    static constexpr int GamePlayerCount = 5;

    static inline const QString EmptyCell = QStringLiteral("-");
    static inline const QString NoText = QStringLiteral("None");

    /// Works on mainForm's grid, finds slots and request codes in table, and sends its
    /// replies through sender. The generator is seeded once with seed.
    BoardReferee(TMainForm &mainForm, messaging::PlayerGameTable &table, session::DataSender &sender,
                 quint32 seed);

    /// A seed taken from the time of day, for the program's one seeding.
    static quint32 timeOfDaySeed();

    /// Writes "-" into every cell, column by column.
    void ClearBoard();

    /// Puts the slotted player's token on a cell drawn uniformly among the empty ones and
    /// sends Placement "slot~col~row~". A player without a slot is left alone; with no
    /// empty cell the slot gets no token (Col and Row -1) and nothing is sent.
    void PlacePlayer(const session::TDXPlayPlayer &player);

    /// Referees the request code stored in the player's slot (1 north, 2 east, 3 south,
    /// 4 west): edge, then target cell, then the board change, then exactly one reply,
    /// MoveAccepted or MoveRefused. Other codes, and a player without a slot, change
    /// nothing and get no reply. A slot without a token on the board is refused.
    void MovePlayer(const session::TDXPlayPlayer &player);

    /// Takes a departed slot's token off the board: its cell becomes "-", Col and Row -1.
    /// A slot outside GamePlayers is ignored.
    void RemoveToken(int slot);

    /// The generator that placements draw from; tests may reseed it.
    QRandomGenerator &random() { return m_random; }

    std::array<TGamePlayerRecord, GamePlayerCount> GamePlayers;

private:
    static bool onBoard(int col, int row);
    bool isEmpty(int col, int row) const;

    TMainForm &m_mainForm;
    messaging::PlayerGameTable &m_table;
    session::DataSender &m_sender;
    QRandomGenerator m_random;
};
