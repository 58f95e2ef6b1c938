/*
 * Joins a hosted session as a guest. join() asks the provider for a stream, connected() sends a
 * Hello, and onFrame() waits for a Welcome or a Refuse; finishJoin() reports the result once and
 * moves the state to Joined or to Ended. Once joined, the host's frames become EngineEvents tagged
 * with the config's serial, the ticker sends heartbeats and watches for silence, and any malformed
 * frame or timeout goes through lose(). close() says Bye and lets the stream finish on its own.
 */
#include "GuestSession.h"

#include "ErrorTexts.h"
#include "FrameChannel.h"
#include "SendRoute.h"

#include <algorithm>

namespace session {

GuestSession::GuestSession(StreamProvider *provider, Config config, EventSink sink, std::shared_ptr<SendRoute> route,
                           QObject *parent)
    : QObject(parent), m_provider(provider), m_config(std::move(config)), m_sink(std::move(sink)),
      m_route(std::move(route))
{
    // The provider is reparented to the session and is destroyed with it.
    m_provider->setParent(this);
    m_joinDeadline.setSingleShot(true);
    // One deadline covers both connecting and the handshake.
    connect(&m_joinDeadline, &QTimer::timeout, this, [this] { finishJoin({texts::hostSilent(), 0, {}}); });
    connect(&m_ticker, &QTimer::timeout, this, &GuestSession::tick);
}

GuestSession::~GuestSession()
{
    close();
}

void GuestSession::join(std::function<void(JoinResult)> done)
{
    m_done = std::move(done);
    m_state = State::Connecting;
    m_joinDeadline.start(m_config.timing.joinTimeoutMs);
    m_provider->connectTo(m_config.offer, [this](FrameChannel *channel, QString error) { connected(channel, error); });
}

void GuestSession::connected(FrameChannel *channel, const QString &error)
{
    // A stream that arrives after the join has ended, for example after the deadline, is closed at
    // once.
    if (m_state != State::Connecting) {
        if (channel)
            channel->close();
        return;
    }
    if (!channel) {
        finishJoin({error, 0, {}});
        return;
    }
    m_channel = channel;
    channel->setParent(this);
    connect(channel, &FrameChannel::frameReceived, this, &GuestSession::onFrame);
    connect(channel, &FrameChannel::failed, this, [this](FrameChannel::Failure failure) {
        // The channel deletes itself after failing, so the pointer is dropped first. Once joined,
        // a failure loses the session; during the handshake it ends the join instead.
        m_channel = nullptr;
        if (m_state != State::Handshaking)
            lose();
        else if (failure == FrameChannel::Failure::BadFrame)
            finishJoin({texts::hostNotUnderstood(), 0, {}});
        else
            finishJoin({texts::hostUnreachable(m_config.offer.address, QStringLiteral("the connection was closed")), 0, {}});
    });
    m_state = State::Handshaking;
    wire::Hello hello;
    hello.application = m_config.application;
    hello.instance = m_config.offer.answer.instance;
    hello.playerName = m_config.playerName;
    channel->send(wire::encode(hello));
}

void GuestSession::onFrame(wire::FrameType type, const QByteArray &payload)
{
    if (m_state == State::Handshaking) {
        // During the handshake, only Welcome and Refuse decide the join; a Heartbeat is ignored
        // and any other frame fails it.
        if (type == wire::FrameType::Welcome)
            onWelcome(payload);
        else if (type == wire::FrameType::Refuse)
            onRefuse(payload);
        else if (type != wire::FrameType::Heartbeat)
            finishJoin({texts::hostNotUnderstood(), 0, {}});
        return;
    }
    // Frames received after the session has ended are ignored.
    if (m_state != State::Joined)
        return;
    switch (type) {
    case wire::FrameType::Joined:
        if (const auto p = wire::decodeJoined(payload))
            post(EngineEvent::Kind::PlayerJoined, p->id, p->name);
        else
            lose();
        return;
    case wire::FrameType::Left:
        if (const auto l = wire::decodeLeft(payload))
            post(EngineEvent::Kind::PlayerLeft, l->id);
        else
            lose();
        return;
    case wire::FrameType::Deliver:
        if (const auto e = wire::decodeEnvelope(payload))
            post(EngineEvent::Kind::Message, e->peer, {}, e->data);
        else
            lose();
        return;
    case wire::FrameType::Heartbeat:
        return;
    // Here, as with any payload that does not decode, the session is dropped.
    default: // Bye, or anything a host does not send
        lose();
        return;
    }
}

void GuestSession::onWelcome(const QByteArray &payload)
{
    const auto welcome = wire::decodeWelcome(payload);
    // 0 is the "every player" address of SendData, so it cannot serve as this player's id.
    if (!welcome || welcome->yourId == 0 || welcome->yourId == 0xFFFFFFFFu) {
        finishJoin({texts::hostNotUnderstood(), 0, {}});
        return;
    }
    JoinResult result;
    result.ownId = welcome->yourId;
    result.present = welcome->players;
    // The list handed on leaves out the guest's own entry.
    result.present.removeIf([&](const wire::PlayerEntry &p) { return p.id == welcome->yourId; });
    finishJoin(result);
}

void GuestSession::onRefuse(const QByteArray &payload)
{
    const QString name = m_config.offer.answer.sessionName;
    const auto refuse = wire::decodeRefuse(payload);
    QString error = texts::joinRefused(name);
    // A Refuse that does not decode, or has an unlisted reason, keeps the generic refusal text.
    if (refuse) {
        switch (refuse->reason) {
        case wire::RefuseReason::SessionFull: error = texts::sessionFull(name); break;
        case wire::RefuseReason::VersionMismatch: error = texts::versionMismatch(); break;
        case wire::RefuseReason::NoSuchSession: error = texts::sessionGone(name); break;
        default: break;
        }
    }
    finishJoin({error, 0, {}});
}

void GuestSession::finishJoin(JoinResult result)
{
    // m_done is emptied after the first report, so a later outcome, such as the deadline after a
    // Refuse, is dropped.
    if (!m_done)
        return;
    m_joinDeadline.stop();
    if (result.error.isEmpty()) {
        m_state = State::Joined;
        // The route gets the channel's writer, which is null for a stream that is not a socket.
        m_route->joinVia(m_channel ? m_channel->writer() : nullptr);
        const TDXPlayTiming &t = m_config.timing;
        // Ticks at a quarter of the smaller interval, at least 5 ms: heartbeat 1000 and timeout
        // 3000 give 250; 10 and 15 give 2, raised to 5.
        m_ticker.start(std::max(5, std::min(t.heartbeatMs, t.peerTimeoutMs) / 4));
    } else {
        m_state = State::Ended;
        if (m_channel) {
            m_channel->disconnect(this);
            m_channel->close();
            m_channel = nullptr;
        }
    }
    // m_done is emptied before the call, so a close() made from within the callback does not
    // report a second time.
    auto done = std::exchange(m_done, {});
    done(result);
}

void GuestSession::send(quint32 to, const QByteArray &data)
{
    if (m_state == State::Joined && m_channel)
        m_channel->send(wire::encodeSend(to, data));
}

void GuestSession::lose()
{
    // Acts only once, and only after joining; failures during the handshake go through
    // finishJoin().
    if (m_state != State::Joined)
        return;
    m_state = State::Ended;
    m_ticker.stop();
    m_route->clear();
    if (m_channel) {
        m_channel->disconnect(this);
        m_channel->close();
        m_channel = nullptr;
    }
    post(EngineEvent::Kind::SessionLost, 0);
}

void GuestSession::tick()
{
    if (m_state != State::Joined || !m_channel)
        return;
    const TDXPlayTiming &t = m_config.timing;
    // Silence is checked before the heartbeat, so a peer that has gone quiet ends the session even
    // when a heartbeat is also due.
    if (m_channel->msSinceHeard() >= t.peerTimeoutMs)
        lose();
    else if (m_channel->msSinceSent() >= t.heartbeatMs)
        m_channel->send(wire::encodeFrame(wire::FrameType::Heartbeat));
}

void GuestSession::close()
{
    // A join still waiting is told that the engine stopped.
    if (m_done)
        finishJoin({texts::engineStopped(), 0, {}});
    if (m_state == State::Joined)
        m_route->clear();
    m_state = State::Ended;
    m_ticker.stop();
    if (m_channel) {
        // Unhooked before the Bye, so a failure while closing cannot call back into this session.
        m_channel->disconnect(this);
        m_channel->send(wire::encodeFrame(wire::FrameType::Bye));
        // The closing stream outlives this session (it hands over the Bye first).
        m_channel->setParent(parent());
        m_channel->close();
        m_channel = nullptr;
    }
}

void GuestSession::post(EngineEvent::Kind kind, quint32 player, const QString &name, const QByteArray &data)
{
    // The serial lets the receiver drop events that belong to an earlier session.
    if (m_sink)
        m_sink(EngineEvent{kind, m_config.serial, player, name, data});
}

} // namespace session
