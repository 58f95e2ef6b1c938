#pragma once

// The session frames: one struct per payload, each written and read field by field.
// encode() gives the whole frame (length, type, payload); decode() reads a payload and
// gives nothing when it is malformed in any way (wrong size, bad text length, trailing bytes).

#include "SessionProtocol.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace session::wire {

struct PlayerEntry
{
    quint32 id = 0;
    QString name;
    friend bool operator==(const PlayerEntry &, const PlayerEntry &) = default;
};

struct Hello
{
    quint16 version = ProtocolVersion;
    QUuid application;
    QUuid instance;
    QString playerName;
    friend bool operator==(const Hello &, const Hello &) = default;
};

struct Welcome
{
    quint32 yourId = 0;
    quint8 maxPlayers = 0;
    QString sessionName;
    QList<PlayerEntry> players; ///< in the host's order, the host's own player first
    friend bool operator==(const Welcome &, const Welcome &) = default;
};

struct Refuse
{
    RefuseReason reason = RefuseReason::SessionFull;
    friend bool operator==(const Refuse &, const Refuse &) = default;
};

struct Query
{
    quint16 version = ProtocolVersion;
    quint32 nonce = 0;
    QUuid application;
    friend bool operator==(const Query &, const Query &) = default;
};

struct Answer
{
    quint16 version = ProtocolVersion;
    quint32 nonce = 0;
    QUuid application;
    QUuid instance;
    quint16 sessionPort = 0;
    quint8 players = 0;
    quint8 maxPlayers = 0;
    QString sessionName;
    friend bool operator==(const Answer &, const Answer &) = default;
};

struct Left
{
    quint32 id = 0;
    friend bool operator==(const Left &, const Left &) = default;
};

/// Send (player -> host): peer is the addressee. Deliver (host -> player): peer is the sender.
struct Envelope
{
    quint32 peer = 0;
    QByteArray data;
    friend bool operator==(const Envelope &, const Envelope &) = default;
};

/// One frame split into its type and payload.
struct Frame
{
    FrameType type = FrameType::Heartbeat;
    QByteArray payload;
};

/// UTF-8 of text, cut at a character boundary to at most MaxTextBytes bytes.
QByteArray fitText(const QString &text);

QByteArray encodeFrame(FrameType type, QByteArrayView payload = {});
QByteArray encode(const Hello &m);
QByteArray encode(const Welcome &m);
QByteArray encode(const Refuse &m);
QByteArray encode(const Query &m);
QByteArray encode(const Answer &m);
QByteArray encodeJoined(const PlayerEntry &m);
QByteArray encode(const Left &m);
QByteArray encodeSend(quint32 to, QByteArrayView data);
QByteArray encodeDeliver(quint32 from, QByteArrayView data);

std::optional<Hello> decodeHello(QByteArrayView payload);
std::optional<Welcome> decodeWelcome(QByteArrayView payload);
std::optional<Refuse> decodeRefuse(QByteArrayView payload);
std::optional<Query> decodeQuery(QByteArrayView payload);
std::optional<Answer> decodeAnswer(QByteArrayView payload);
std::optional<PlayerEntry> decodeJoined(QByteArrayView payload);
std::optional<Left> decodeLeft(QByteArrayView payload);
/// Send and Deliver: a player ID and a message of MinMessageSize..MaxMessageSize bytes.
std::optional<Envelope> decodeEnvelope(QByteArrayView payload);
/// Heartbeat and Bye carry nothing.
bool isEmptyPayload(QByteArrayView payload);

/// A whole frame held in bytes (a discovery datagram holds exactly one).
std::optional<Frame> decodeFrame(QByteArrayView bytes);

} // namespace session::wire
