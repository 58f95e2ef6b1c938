#pragma once

#include <QList>
#include <QString>

#include <array>

class TMainForm;
class TCCom1;

/// The client's half of the board game: its own picture of the 8 x 7 board in the main
/// window's grid, showing only its own token, and the four move buttons.
///
/// The client does not referee; it mirrors the server's answers. Every move request that
/// reaches the session's host is kept, in order, until its answer arrives, and each answer
/// moves the token by the request it answers (the host answers in order). So the token
/// stands where the server's board has it however fast the buttons are pressed.
class ClientBoard
{
public:
    static constexpr int ColumnCount = 8;
    static constexpr int RowCount = 7;
    static constexpr int GamePlayerCount = 5;

    /// A token's record; the client uses only the position of entry 0, its own.
    struct TGamePlayerRecord
    {
        QString Token;
        qint32 Col = 0;
        qint32 Row = 0;
    };

    ClientBoard(TMainForm &mainForm, TCCom1 &cCom1);

    ClientBoard(const ClientBoard &) = delete;
    ClientBoard &operator=(const ClientBoard &) = delete;

    /// Every cell of the board becomes "-".
    void ClearBoard();
    /// Draws the own token alone, where the Placement stored in entry 0 of the player
    /// message table puts it: Fields[0] the token, [1] the column, [2] the row.
    /// Throws the conversion error when the column or row is not an integer.
    void ShowPlacement();
    /// The host accepted the oldest unanswered request: moves the token by it.
    void ApplyMove();
    /// The host refused the oldest unanswered request: forgets it.
    void ApplyRefusal();
    /// A new session: requests sent in an earlier one are never answered.
    void ForgetPendingMoves();

    /// Move one cell north, east, south or west (codes 1 to 4): sends the request to the server.
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();

    qint32 MyCol() const { return GamePlayers[0].Col; }
    qint32 MyRow() const { return GamePlayers[0].Row; }
    /// The directions of the requests the host has yet to answer, oldest first.
    const QList<qint32> &PendingMoves() const { return m_pendingMoves; }

    /// Code of the last move button pressed; 0 when none since the last Placement.
    qint32 LastDirection = 0;
    std::array<TGamePlayerRecord, GamePlayerCount> GamePlayers{};

private:
    static bool onBoard(qint32 col, qint32 row);
    void requestMove(qint32 code);
    void moveToken(qint32 direction);

    TMainForm &m_mainForm;
    TCCom1 &m_cCom1;
    QList<qint32> m_pendingMoves;
};
