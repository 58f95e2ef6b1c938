#pragma once

#include "DataSender.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace messaging {

/// The game message record on the wire: 264 bytes, integers little-endian.
///   offset 0   MessageType  signed 32-bit, always 20
///   offset 4   Code         signed 32-bit, above 0
///   offset 8   Text         256 bytes: UTF-8, ended by a NUL, at most 255 bytes of text
inline constexpr int GameMessageSize = 264;
inline constexpr qint32 GameMessageType = 20;
inline constexpr int MessageTypeOffset = 0;
inline constexpr int CodeOffset = 4;
inline constexpr int TextOffset = 8;
inline constexpr int TextFieldSize = 256;
inline constexpr int MaxTextBytes = TextFieldSize - 1;
static_assert(TextOffset + TextFieldSize == GameMessageSize);

/// The message codes.
enum GameCode : qint32 {
    MoveNorth = 1,
    MoveEast = 2,
    MoveSouth = 3,
    MoveWest = 4,
    MoveAccepted = 5,
    MoveRefused = 6,
    Placement = 7,
    ChatLine = 999,
};

/// A game message as read from the wire.
struct TGameMessage
{
    qint32 MessageType = GameMessageType;
    qint32 Code = 0;
    QString Text;
};

/// The text as it goes into the record: UTF-8, ending at a NUL of its own if it holds one,
/// cut at a character boundary to at most 255 bytes.
QByteArray fitText(const QString &text);

/// Builds the 264-byte record for code and text.
QByteArray encodeGameMessage(qint32 code, const QString &text);

/// Reads a received message, never past size bytes. Returns nothing when it is not a game
/// message: fewer than 8 bytes (no whole type and code) or a type word other than 20.
/// The text runs from offset 8 to its first NUL, the end of the 256-byte field or the end
/// of the received bytes, whichever comes first; a short record is read only as far as it goes,
/// and a field without a NUL gives all 256 bytes.
std::optional<TGameMessage> decodeGameMessage(const char *data, qsizetype size);

/// Sends one game message; a code of 0 or less sends nothing. Errors of the send pass on.
void SendGameMessage(session::DataSender &sender, qint32 code, const QString &text, quint32 toId);

} // namespace messaging
