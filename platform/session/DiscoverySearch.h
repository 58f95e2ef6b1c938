#pragma once

#include "StreamProvider.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace session {

/// One UDP search for sessions. Directed: a query to every port of the discovery range of
/// each address, on a connected socket per port, so that a port where nobody listens
/// reports itself at once (the system's "port unreachable"); the search ends as soon as
/// every port has answered or refused, or at its time-out. Broadcast: the same query to
/// every interface's broadcast address (and IPv6 all-nodes), collected for the whole
/// broadcast time. Finds each session once, ordered by the discovery port that answered.
/// Deletes itself after reporting. Lives on the engine thread.
class DiscoverySearch : public QObject
{
    Q_OBJECT

public:
    struct Plan
    {
        wire::Query query;
        QList<QHostAddress> directed;
        bool broadcast = false;
        quint16 firstPort = wire::DefaultDiscoveryPort;
        int portCount = wire::DefaultDiscoveryPortCount;
        int directedMs = 1000;
        int broadcastMs = 1000;
    };

    DiscoverySearch(Plan plan, std::function<void(SearchOutcome)> done, QObject *parent = nullptr);
    ~DiscoverySearch() override;

    void start();

private:
    struct Target;
    struct Found
    {
        quint16 discoveryPort;
        SessionOffer offer;
    };

    void readTarget(Target &target);
    void readBroadcast(QUdpSocket &socket);
    void take(const QByteArray &datagram, const QHostAddress &from, quint16 discoveryPort);
    void checkDone();
    void finish();

    Plan m_plan;
    std::function<void(SearchOutcome)> m_done;
    std::vector<std::unique_ptr<Target>> m_targets;
    std::unique_ptr<QUdpSocket> m_broadcast4;
    std::unique_ptr<QUdpSocket> m_broadcast6;
    QTimer m_deadline;
    QTimer m_broadcastTime;
    bool m_broadcastRunning = false;
    bool m_finished = false;
    QList<Found> m_found;
};

} // namespace session
