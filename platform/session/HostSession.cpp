/*
 * Runs the host side of a session. start() opens the provider's listener and draws the host's own
 * ID, and accept() wraps each incoming FrameChannel in a Peer kept in m_peers. onFrame sends every
 * frame to the handshake handler until the peer is admitted, and to the player handler after that.
 * admit and drop keep the SendRoute and the other players in step with the admitted set. tick,
 * started by start(), enforces the handshake and silence limits and sends heartbeats, while
 * close() ends every connection at once.
 */
#include "HostSession.h"

#include "FrameChannel.h"
#include "SendRoute.h"
#include "StreamProvider.h"

#include <QRandomGenerator>

#include <algorithm>

namespace session {

namespace {

// Neither value is ever handed out as a player ID; 0 also addresses every other player in send and
// in a Send envelope.
constexpr quint32 NoPlayer = 0;
constexpr quint32 FreeSlotMark = 0xFFFFFFFFu;

/// Heartbeat checks run this often, a fraction of the shortest time they watch.
int tickInterval(const TDXPlayTiming &t)
{
    // Example: heartbeat 1000, peer time-out 5000 and handshake 3000 give min 1000 / 4 = 250 ms;
    // if all three were 12, 12 / 4 = 3 would be raised to the 5 ms floor.
    return std::max(5, std::min({t.heartbeatMs, t.peerTimeoutMs, t.handshakeMs}) / 4);
}

} // namespace

// id stays NoPlayer until admit; gone is set once, by drop or close, so late signals and loops
// over copied lists skip the peer.
struct HostSession::Peer
{
    FrameChannel *channel = nullptr;
    quint32 id = NoPlayer;
    QString name;
    bool admitted = false;
    bool gone = false;
};

HostSession::HostSession(StreamProvider *provider, Config config, EventSink sink, std::shared_ptr<SendRoute> route,
                         QObject *parent)
    : QObject(parent), m_provider(provider), m_config(std::move(config)), m_sink(std::move(sink)),
      m_route(std::move(route)), m_instance(QUuid::createUuid())
{
    // As a Qt child, the provider is deleted together with this session.
    m_provider->setParent(this);
    if (!m_config.idSource)
        m_config.idSource = [] { return QRandomGenerator::system()->generate(); };
    connect(m_provider, &StreamProvider::incoming, this, &HostSession::accept);
    connect(&m_ticker, &QTimer::timeout, this, &HostSession::tick);
}

HostSession::~HostSession()
{
    close();
}

QString HostSession::start()
{
    // answer returns nullopt until m_open is set just below, so queries only get replies once the
    // session is fully started.
    const QString error = m_provider->listen(m_instance, [this](const wire::Query &q) { return answer(q); });
    if (!error.isEmpty())
        return error;
    // m_ownId is still NoPlayer here, so newPlayerId only has to avoid the reserved values and the
    // IDs of peers.
    m_ownId = newPlayerId();
    m_open = true;
    m_route->hostAs(m_ownId);
    m_ticker.start(tickInterval(m_config.timing));
    return {};
}

std::optional<wire::Answer> HostSession::answer(const wire::Query &query) const
{
    if (!m_open)
        return std::nullopt;
    wire::Answer a;
    a.nonce = query.nonce;
    a.application = m_config.application;
    a.instance = m_instance;
    a.players = quint8(playerCount());
    a.maxPlayers = quint8(m_config.maxPlayers);
    a.sessionName = m_config.sessionName;
    return a;
}

int HostSession::playerCount() const
{
    // The host counts as one. Example: two admitted peers and one still handshaking give 3.
    return 1 + int(std::count_if(m_peers.begin(), m_peers.end(), [](const PeerPtr &p) { return p->admitted; }));
}

std::vector<HostSession::PeerPtr> HostSession::admitted() const
{
    std::vector<PeerPtr> list;
    std::copy_if(m_peers.begin(), m_peers.end(), std::back_inserter(list), [](const PeerPtr &p) { return p->admitted; });
    return list;
}

quint32 HostSession::newPlayerId() const
{
    // An ID is rejected if it is 0, FreeSlotMark, the host's own ID or one held by any peer,
    // admitted or not.
    auto usable = [this](quint32 id) {
        if (id == NoPlayer || id == FreeSlotMark || (m_ownId != NoPlayer && id == m_ownId))
            return false;
        return std::none_of(m_peers.begin(), m_peers.end(), [id](const PeerPtr &p) { return p->id == id; });
    };
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const quint32 id = m_config.idSource();
        if (usable(id))
            return id;
    }
    // A source that keeps giving used IDs: fall back to the system's random numbers.
    for (;;) {
        const quint32 id = QRandomGenerator::system()->generate();
        if (usable(id))
            return id;
    }
}

// A connection arriving after close() is shut at once and never becomes a Peer.
void HostSession::accept(FrameChannel *channel)
{
    if (!m_open) {
        channel->close();
        return;
    }
    channel->setParent(this);
    auto peer = std::make_shared<Peer>();
    peer->channel = channel;
    m_peers.push_back(peer);
    // The handlers hold only a weak pointer, so a dropped Peer erased from m_peers is not kept
    // alive by its channel's connections.
    const std::weak_ptr<Peer> weak = peer;
    connect(channel, &FrameChannel::frameReceived, this, [this, weak](wire::FrameType type, const QByteArray &payload) {
        if (const PeerPtr p = weak.lock(); p && !p->gone)
            onFrame(p, type, payload);
    });
    connect(channel, &FrameChannel::failed, this, [this, weak] {
        if (const PeerPtr p = weak.lock())
            drop(p);
    });
    // Bytes that came with the connection are read now rather than at the next arrival.
    channel->readPending();
}

void HostSession::onFrame(const PeerPtr &peer, wire::FrameType type, const QByteArray &payload)
{
    if (peer->admitted)
        onPlayerFrame(peer, type, payload);
    else
        onHandshake(peer, type, payload);
}

void HostSession::onHandshake(const PeerPtr &peer, wire::FrameType type, const QByteArray &payload)
{
    switch (type) {
    case wire::FrameType::Query:
        // A query connection is one-shot: it gets an Answer only if its version matches and the
        // session is open, and it is dropped either way.
        if (const auto q = wire::decodeQuery(payload); q && q->version == wire::ProtocolVersion) {
            if (const auto a = answer(*q))
                peer->channel->send(wire::encode(*a));
        }
        drop(peer);
        return;
    case wire::FrameType::Hello: {
        const auto hello = wire::decodeHello(payload);
        // The checks run in order and the first failure decides the reason; a Hello with both the
        // wrong version and the wrong application is refused with VersionMismatch. With maxPlayers
        // 4, the host plus three peers fill the session.
        if (!hello)
            drop(peer);
        else if (hello->version != wire::ProtocolVersion)
            refuse(peer, wire::RefuseReason::VersionMismatch);
        else if (hello->application != m_config.application)
            refuse(peer, wire::RefuseReason::WrongApplication);
        else if (hello->instance != m_instance)
            refuse(peer, wire::RefuseReason::NoSuchSession);
        else if (hello->playerName.trimmed().isEmpty())
            refuse(peer, wire::RefuseReason::BadName);
        else if (playerCount() >= m_config.maxPlayers)
            refuse(peer, wire::RefuseReason::SessionFull);
        else
            admit(peer, *hello);
        return;
    }
    default:
        drop(peer); // anything else before a Hello is not our protocol
        return;
    }
}

void HostSession::admit(const PeerPtr &peer, const wire::Hello &hello)
{
    // Taken before this peer is marked admitted, so neither the Welcome list nor the Joined
    // broadcast includes the newcomer.
    const std::vector<PeerPtr> others = admitted();
    peer->id = newPlayerId();
    peer->name = hello.playerName;
    peer->admitted = true;

    wire::Welcome welcome;
    welcome.yourId = peer->id;
    welcome.maxPlayers = quint8(m_config.maxPlayers);
    welcome.sessionName = m_config.sessionName;
    // The host comes first in the list, then the other players in arrival order.
    welcome.players.append({m_ownId, m_config.playerName});
    for (const PeerPtr &p : others)
        welcome.players.append({p->id, p->name});
    peer->channel->send(wire::encode(welcome));

    const QByteArray joined = wire::encodeJoined({peer->id, peer->name});
    for (const PeerPtr &p : others) {
        if (!p->gone)
            p->channel->send(joined);
    }
    // Only now may the host's own player reach it: after its Welcome.
    m_route->addPlayer(peer->id, peer->channel->writer());
    post(EngineEvent::Kind::PlayerJoined, peer->id, peer->name);
}

void HostSession::refuse(const PeerPtr &peer, wire::RefuseReason reason)
{
    // The Refuse is queued before drop closes the channel; the peer was never admitted, so no Left
    // frame or event follows.
    peer->channel->send(wire::encode(wire::Refuse{reason}));
    drop(peer);
}

void HostSession::onPlayerFrame(const PeerPtr &peer, wire::FrameType type, const QByteArray &payload)
{
    switch (type) {
    case wire::FrameType::Send: {
        const auto envelope = wire::decodeEnvelope(payload);
        if (!envelope) {
            drop(peer);
            return;
        }
        // Routing: to 0 gives the host a Message event and sends a Deliver to every other admitted
        // player; to the host's ID gives only the event; to another ID reaches only that player;
        // an unknown ID reaches nobody and draws no error.
        const quint32 to = envelope->peer;
        const bool toAll = to == NoPlayer;
        if (toAll || to == m_ownId)
            post(EngineEvent::Kind::Message, peer->id, {}, envelope->data);
        if (!toAll && to == m_ownId)
            return;
        // The sender is stamped here: a player names only the addressee, never itself.
        const QByteArray deliver = wire::encodeDeliver(peer->id, envelope->data);
        for (const PeerPtr &p : admitted()) {
            if (p != peer && !p->gone && (toAll || p->id == to))
                p->channel->send(deliver);
        }
        return;
    }
    case wire::FrameType::Heartbeat:
        // A heartbeat carrying any payload is treated as a protocol breach.
        if (!wire::isEmptyPayload(payload))
            drop(peer);
        return;
    case wire::FrameType::Bye:
        drop(peer);
        return;
    default:
        drop(peer); // a player that speaks out of turn (or as the host) is cut off
        return;
    }
}

// Addressing the host's own ID matches no peer, so such a message goes nowhere.
void HostSession::send(quint32 to, const QByteArray &data)
{
    if (!m_open)
        return;
    const QByteArray deliver = wire::encodeDeliver(m_ownId, data);
    for (const PeerPtr &p : admitted()) {
        if (!p->gone && (to == NoPlayer || p->id == to))
            p->channel->send(deliver);
    }
}

void HostSession::drop(const PeerPtr &peer)
{
    // Returning here for a peer already gone means drop can be reached twice without a second Left
    // or event.
    if (peer->gone)
        return;
    peer->gone = true;
    // The peer is erased first, so admitted() below no longer lists it and the Left goes only to
    // those who stay.
    m_peers.erase(std::remove(m_peers.begin(), m_peers.end(), peer), m_peers.end());
    // Disconnecting this session's handlers stops further frames or failure signals from this
    // channel from reaching the session.
    peer->channel->disconnect(this);
    peer->channel->close();
    if (!peer->admitted)
        return;
    m_route->removePlayer(peer->id);
    const QByteArray left = wire::encode(wire::Left{peer->id});
    for (const PeerPtr &p : admitted()) {
        if (!p->gone)
            p->channel->send(left);
    }
    post(EngineEvent::Kind::PlayerLeft, peer->id);
}

void HostSession::tick()
{
    const TDXPlayTiming &t = m_config.timing;
    // drop erases from m_peers inside the loop, so the loop walks a copy.
    const std::vector<PeerPtr> peers = m_peers;
    for (const PeerPtr &p : peers) {
        if (p->gone)
            continue;
        if (!p->admitted) {
            // A connection that has not been admitted within handshakeMs of opening is dropped.
            if (p->channel->msSinceOpened() >= t.handshakeMs)
                drop(p);
            continue;
        }
        // A silent player is dropped first; otherwise a heartbeat goes out only when nothing else
        // was sent for heartbeatMs, so regular traffic doubles as heartbeat.
        if (p->channel->msSinceHeard() >= t.peerTimeoutMs)
            drop(p);
        else if (p->channel->msSinceSent() >= t.heartbeatMs)
            p->channel->send(wire::encodeFrame(wire::FrameType::Heartbeat));
    }
}

void HostSession::close()
{
    // A second call, including the one from the destructor, does nothing.
    if (!m_open)
        return;
    m_open = false;
    m_ticker.stop();
    m_route->clear();
    m_provider->stopListening();
    const QByteArray bye = wire::encodeFrame(wire::FrameType::Bye);
    // m_peers is emptied at once; no Left frames or PlayerLeft events are sent during close, only
    // a Bye to admitted players.
    const std::vector<PeerPtr> peers = std::exchange(m_peers, {});
    for (const PeerPtr &p : peers) {
        p->gone = true;
        p->channel->disconnect(this);
        if (p->admitted)
            p->channel->send(bye);
        // The closing stream outlives this session (it hands over the Bye first).
        p->channel->setParent(parent());
        p->channel->close();
    }
}

void HostSession::post(EngineEvent::Kind kind, quint32 player, const QString &name, const QByteArray &data)
{
    // Without a sink, events are dropped; each one carries the session's serial.
    if (m_sink)
        m_sink(EngineEvent{kind, m_config.serial, player, name, data});
}

} // namespace session
