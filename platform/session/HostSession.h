#pragma once

#include "EngineEvent.h"
#include "SessionFrames.h"
#include "TDXPlay.h"

#include <QObject>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace session {

class FrameChannel;
class SendRoute;
class StreamProvider;

/// The hub of a hosted session: admits joiners up to the player limit, gives out player
/// IDs, relays messages with the sender stamped by the host, tells everyone who comes and
/// goes, keeps heartbeats and drops silent, broken or misbehaving connections. Lives on
/// the engine thread; reports to the component through the event sink.
class HostSession : public QObject
{
    Q_OBJECT

public:
    struct Config
    {
        QUuid application;
        QString sessionName;
        QString playerName;
        int maxPlayers = 4;
        TDXPlayTiming timing;
        std::function<quint32()> idSource; ///< raw IDs; unusable ones are drawn again
        quint64 serial = 0;
    };

    /// Takes the provider; keeps route up to date with the players.
    HostSession(StreamProvider *provider, Config config, EventSink sink, std::shared_ptr<SendRoute> route,
                QObject *parent = nullptr);
    ~HostSession() override;

    /// Starts listening; returns the user text of a failure, empty on success.
    QString start();
    quint32 ownId() const { return m_ownId; }
    StreamProvider *provider() const { return m_provider; }

    /// A message from the host's own player: to one player, or with 0 to every other.
    void send(quint32 to, const QByteArray &data);
    /// Ends the session: every player is told, every connection closed.
    void close();

private:
    struct Peer;
    using PeerPtr = std::shared_ptr<Peer>;

    std::optional<wire::Answer> answer(const wire::Query &query) const;
    void accept(FrameChannel *channel);
    void onFrame(const PeerPtr &peer, wire::FrameType type, const QByteArray &payload);
    void onHandshake(const PeerPtr &peer, wire::FrameType type, const QByteArray &payload);
    void onPlayerFrame(const PeerPtr &peer, wire::FrameType type, const QByteArray &payload);
    void admit(const PeerPtr &peer, const wire::Hello &hello);
    void refuse(const PeerPtr &peer, wire::RefuseReason reason);
    void drop(const PeerPtr &peer);
    void tick();
    quint32 newPlayerId() const;
    int playerCount() const;
    std::vector<PeerPtr> admitted() const;
    void post(EngineEvent::Kind kind, quint32 player, const QString &name = {}, const QByteArray &data = {});

    StreamProvider *m_provider;
    Config m_config;
    EventSink m_sink;
    std::shared_ptr<SendRoute> m_route;
    QUuid m_instance;
    quint32 m_ownId = 0;
    std::vector<PeerPtr> m_peers; ///< in arrival order
    QTimer m_ticker;
    bool m_open = false;
};

} // namespace session
