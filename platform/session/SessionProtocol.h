#pragma once

// The session wire protocol's numbers, alone in one header (docs/protocol.md describes them).

#include <QtGlobal>

#include <array>

namespace session::wire {

/// Protocol version carried by Hello, Query and Answer.
inline constexpr quint16 ProtocolVersion = 1;

/// "GRPL": opens every Hello and every Query payload.
inline constexpr std::array<char, 4> Magic{'G', 'R', 'P', 'L'};

/// Frame layout: length (uint32 LE, counts type + payload), type (uint8), payload.
inline constexpr int FrameHeaderSize = 5;
inline constexpr int LengthFieldSize = 4;

/// The largest message one player can send to another.
inline constexpr int MaxMessageSize = 65536;
/// The largest value of a frame's length field: type + player ID + the largest message.
inline constexpr quint32 MaxFrameLength = 1 + 4 + MaxMessageSize;
/// The smallest message (shorter ones are refused by the sender and dropped by the host).
inline constexpr int MinMessageSize = 4;

/// Longest text field (player and session names): 255 bytes of UTF-8.
inline constexpr int MaxTextBytes = 255;

/// Most players a session can hold; MaxPlayers is kept within 1..MaxSessionPlayers.
inline constexpr int MaxSessionPlayers = 64;

/// Queries are padded to this size so that an answer is never much larger than its query.
inline constexpr int QueryPayloadSize = 128;

/// Well-known UDP discovery ports: a host binds the first free one, a search asks them all.
inline constexpr quint16 DefaultDiscoveryPort = 4747;
inline constexpr int DefaultDiscoveryPortCount = 16;

/// A peer whose unsent data grows beyond this does not read; it is dropped.
inline constexpr qint64 MaxWriteBacklog = 4 * 1024 * 1024;

enum class FrameType : quint8 {
    Hello = 1,      ///< joiner -> host: asks to join
    Welcome = 2,    ///< host -> joiner: admitted, with the players present
    Refuse = 3,     ///< host -> joiner: not admitted, with the reason
    Query = 4,      ///< searcher -> host: which session do you hold?
    Answer = 5,     ///< host -> searcher: the session it holds
    Joined = 6,     ///< host -> player: a player joined
    Left = 7,       ///< host -> player: a player left
    Send = 8,       ///< player -> host: a message for one player or for all
    Deliver = 9,    ///< host -> player: a message, stamped with its sender
    Heartbeat = 10, ///< both ways: nothing else was sent for a while
    Bye = 11,       ///< both ways: the sender leaves (a host's Bye ends the session)
};

enum class RefuseReason : quint8 {
    SessionFull = 1,
    VersionMismatch = 2,
    WrongApplication = 3,
    NoSuchSession = 4,
    BadName = 5,
};

} // namespace session::wire
