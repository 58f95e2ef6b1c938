#pragma once

#include <QString>

/// Where one slot's token stands on the server's board.
struct TGamePlayerRecord
{
    QString Token;  ///< the slot number in decimal, set when the token is placed
    qint32 Col = -1;  ///< column of the token; -1 while the slot has no token on the board
    qint32 Row = -1;  ///< row of the token; -1 while the slot has no token on the board
};
