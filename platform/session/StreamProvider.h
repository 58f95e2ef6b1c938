#pragma once

#include "SessionFrames.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace session {

class FrameChannel;

/// One session found by a search: the host's answer and where to reach it.
struct SessionOffer
{
    wire::Answer answer;
    QString address; ///< TCP/IP: the host's IP address; Local: the path of its socket
    quint16 port = 0;
};

/// What a search found, or why it failed.
struct SearchOutcome
{
    QList<SessionOffer> offers;
    QString error;
};

/// Where a provider looks and listens: the address settings read when it was selected,
/// and the discovery places.
struct ProviderSettings
{
    QString hostName;            ///< TCP/IP: where a search looks; empty = the local network
    quint16 port = 0;            ///< TCP/IP: host's listening port, client's local port; 0 = any
    quint16 discoveryPort = wire::DefaultDiscoveryPort;
    int discoveryPortCount = wire::DefaultDiscoveryPortCount;
    bool broadcast = true;       ///< an empty host name also broadcasts on every interface
    QString localFolder;         ///< Local: the folder of the session sockets
};

/// A way of reaching other players (TCP/IP, local sockets, modem): it listens for and
/// opens stream connections, and finds sessions. Every stream is framed by FrameChannel;
/// what runs over it is the same for every provider. Lives on the engine thread.
class StreamProvider : public QObject
{
    Q_OBJECT

public:
    /// Answers a search's query for the hosted session, or nothing to stay silent.
    using AnswerFunction = std::function<std::optional<wire::Answer>(const wire::Query &)>;

    using QObject::QObject;

    /// Host: starts taking connections (incoming()) and answering searches.
    /// Returns the user text of the failure, empty on success.
    virtual QString listen(const QUuid &instance, AnswerFunction answer) = 0;
    virtual void stopListening() = 0;
    /// Host: the port its sessions are reached on (0 when the provider has no ports).
    virtual quint16 sessionPort() const { return 0; }
    /// Host: the discovery port it answers on (0 when it has none).
    virtual quint16 discoveryPort() const { return 0; }

    /// Searches with query; done runs once, later, on this thread.
    virtual void search(const wire::Query &query, int timeoutMs, int broadcastMs,
                        std::function<void(SearchOutcome)> done) = 0;
    /// Opens a stream to a found session; done gets the channel, or nullptr and the
    /// user text of the failure. It runs once, later, on this thread.
    virtual void connectTo(const SessionOffer &offer, std::function<void(FrameChannel *, QString)> done) = 0;
    /// Client: the local port of its last connection (0 when the provider has no ports).
    virtual quint16 localPort() const { return 0; }

signals:
    /// A stream was accepted; the receiver takes the channel.
    void incoming(session::FrameChannel *channel);
};

} // namespace session
