#pragma once

#include "EngineEvent.h"
#include "SessionFrames.h"
#include "StreamProvider.h"
#include "TDXPlay.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace session {

class FrameChannel;
class SendRoute;

/// A joined session, seen from a player that is not the host: the join handshake, then
/// the host's reports (joins, leaves, messages) handed to the component, heartbeats both
/// ways, and the loss of the host noticed. Lives on the engine thread.
class GuestSession : public QObject
{
    Q_OBJECT

public:
    struct Config
    {
        QUuid application;
        SessionOffer offer;
        QString playerName;
        TDXPlayTiming timing;
        quint64 serial = 0;
    };

    struct JoinResult
    {
        QString error; ///< empty when joined
        quint32 ownId = 0;
        QList<wire::PlayerEntry> present; ///< in the host's order
    };

    /// Takes the provider; points route at the host once joined.
    GuestSession(StreamProvider *provider, Config config, EventSink sink, std::shared_ptr<SendRoute> route,
                 QObject *parent = nullptr);
    ~GuestSession() override;

    /// Connects and asks to join; done runs once on this thread.
    void join(std::function<void(JoinResult)> done);
    StreamProvider *provider() const { return m_provider; }

    /// A message to one player, or with 0 to every other; the host relays it.
    void send(quint32 to, const QByteArray &data);
    /// Leaves: the host is told, the connection closed. Reports nothing.
    void close();

private:
    enum class State { Idle, Connecting, Handshaking, Joined, Ended };

    void connected(FrameChannel *channel, const QString &error);
    void onFrame(wire::FrameType type, const QByteArray &payload);
    void onWelcome(const QByteArray &payload);
    void onRefuse(const QByteArray &payload);
    void finishJoin(JoinResult result);
    void lose();
    void tick();
    void post(EngineEvent::Kind kind, quint32 player, const QString &name = {}, const QByteArray &data = {});

    StreamProvider *m_provider;
    Config m_config;
    EventSink m_sink;
    std::shared_ptr<SendRoute> m_route;
    QPointer<FrameChannel> m_channel;
    std::function<void(JoinResult)> m_done;
    State m_state = State::Idle;
    QTimer m_ticker;
    QTimer m_joinDeadline;
};

} // namespace session
