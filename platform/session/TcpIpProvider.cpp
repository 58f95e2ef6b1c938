/*
 * Provides TCP sessions on the engine thread. For hosting, a QTcpServer listens and a
 * DiscoveryResponder answers searches on a UDP port range. For joining, the provider resolves the
 * host, searches through DiscoverySearch and then connects a socket. Accepted and outgoing sockets
 * are both wrapped in FrameChannel objects that end when the socket disconnects or fails. Settings
 * are fixed at construction, and sessionPort and discoveryPort read 0 until listen succeeds.
 */
#include "TcpIpProvider.h"

#include "DiscoveryResponder.h"
#include "DiscoverySearch.h"
#include "ErrorTexts.h"
#include "FrameChannel.h"

#include <QHostInfo>
#include <QTcpSocket>

#include <memory>

namespace session {

namespace {

/// Binds socket to port, or to the next free port above it; 0 takes any free port.
void bindLocalPort(QTcpSocket &socket, const QHostAddress &any, quint16 port)
{
    if (port != 0) {
        // p is 32-bit so that p <= 65535 can end the loop; a 16-bit counter would wrap to 0. For
        // example, with ports 5000 and 5001 taken, it binds 5002.
        for (quint32 p = port; p <= 65535; ++p) {
            if (socket.bind(any, quint16(p), QAbstractSocket::DontShareAddress))
                return;
            // Any error other than the port being taken stops the climb.
            if (socket.error() != QAbstractSocket::AddressInUseError)
                break;
        }
    }
    // Reached when port is 0, every port up to 65535 was taken, or another error occurred; binds
    // any free port.
    socket.bind(any, 0, QAbstractSocket::DontShareAddress);
}

} // namespace

TcpIpProvider::TcpIpProvider(ProviderSettings settings, QObject *parent)
    : StreamProvider(parent), m_settings(std::move(settings)), m_server(this)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpIpProvider::acceptPending);
}

TcpIpProvider::~TcpIpProvider() = default;

QString TcpIpProvider::listen(const QUuid &, AnswerFunction answer)
{
    // Closes a previous server and responder, so listen can be called again.
    stopListening();
    // With port 0 the system picks a port; the responder advertises the port actually bound.
    if (!m_server.listen(QHostAddress::Any, m_settings.port)) {
        const QString error = m_server.serverError() == QAbstractSocket::AddressInUseError
            ? texts::portInUse(m_settings.port)
            : texts::cannotListen(m_server.errorString());
        return error;
    }
    m_responder = new DiscoveryResponder(std::move(answer), m_server.serverPort(), this);
    if (!m_responder->bind(m_settings.discoveryPort, m_settings.discoveryPortCount)) {
        // For example, a first port of 100 and a count of 3 give the range 100 to 102. Stopping
        // also closes the server, so a failed listen leaves nothing open.
        const int last = m_settings.discoveryPort + m_settings.discoveryPortCount - 1;
        stopListening();
        return texts::cannotListen(QStringLiteral("every discovery port (UDP %1 to %2) is taken by other sessions")
                                       .arg(m_settings.discoveryPort)
                                       .arg(last));
    }
    return {};
}

void TcpIpProvider::stopListening()
{
    m_server.close();
    // m_responder is a QPointer, so it reads null after this and discoveryPort returns 0.
    delete m_responder;
}

quint16 TcpIpProvider::sessionPort() const
{
    return m_server.isListening() ? m_server.serverPort() : 0;
}

quint16 TcpIpProvider::discoveryPort() const
{
    return m_responder ? m_responder->port() : 0;
}

void TcpIpProvider::acceptPending()
{
    // Drains every pending connection on each signal, since several may be waiting.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *channel = new FrameChannel(socket);
        channel->endsOn(socket, &QAbstractSocket::disconnected);
        channel->endsOn(socket, &QAbstractSocket::errorOccurred);
        emit incoming(channel);
    }
}

void TcpIpProvider::search(const wire::Query &query, int timeoutMs, int broadcastMs,
                           std::function<void(SearchOutcome)> done)
{
    const QString host = m_settings.hostName.trimmed();
    if (host.isEmpty()) {
        // The local network, and this machine in any case: broadcasts may not reach loopback.
        const QList<QHostAddress> local{QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
        startSearch(query, local, m_settings.broadcast, timeoutMs, broadcastMs, std::move(done));
        return;
    }
    const QHostAddress literal(host);
    if (!literal.isNull()) {
        // A literal address gets a directed search only, without broadcast.
        startSearch(query, {literal}, false, timeoutMs, broadcastMs, std::move(done));
        return;
    }
    // Kept in a shared_ptr so the copyable lookup callback can move done into startSearch exactly
    // once.
    auto shared = std::make_shared<std::function<void(SearchOutcome)>>(std::move(done));
    QHostInfo::lookupHost(host, this, [this, host, query, timeoutMs, broadcastMs, shared](const QHostInfo &info) {
        // A failed lookup, or one without addresses, ends the search with no offers and a
        // hostNotFound error.
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            (*shared)(SearchOutcome{{}, texts::hostNotFound(host)});
            return;
        }
        startSearch(query, info.addresses(), false, timeoutMs, broadcastMs, std::move(*shared));
    });
}

void TcpIpProvider::startSearch(const wire::Query &query, QList<QHostAddress> directed, bool broadcast, int timeoutMs,
                                int broadcastMs, std::function<void(SearchOutcome)> done)
{
    DiscoverySearch::Plan plan;
    plan.query = query;
    plan.directed = std::move(directed);
    plan.broadcast = broadcast;
    plan.firstPort = m_settings.discoveryPort;
    plan.portCount = m_settings.discoveryPortCount;
    plan.directedMs = timeoutMs;
    plan.broadcastMs = broadcastMs;
    auto *search = new DiscoverySearch(std::move(plan), std::move(done), this);
    search->start();
}

void TcpIpProvider::connectTo(const SessionOffer &offer, std::function<void(FrameChannel *, QString)> done)
{
    const QHostAddress address(offer.address);
    auto *socket = new QTcpSocket(this);
    // The local bind follows the target's address family, so an IPv6 target gets an IPv6 socket.
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    bindLocalPort(*socket, v6 ? QHostAddress(QHostAddress::AnyIPv6) : QHostAddress(QHostAddress::AnyIPv4),
                  m_settings.port);
    // Read right after the bind, before the connection exists; localPort() reports this value.
    m_localPort = socket->localPort();
    auto shared = std::make_shared<std::function<void(FrameChannel *, QString)>>(std::move(done));
    // IPv6 addresses are bracketed so the port stays distinct; used only in the error text.
    const QString where = (v6 ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2")).arg(offer.address).arg(offer.port);
    connect(socket, &QTcpSocket::connected, this, [socket, shared] {
        // Drops both handlers first, so a later error cannot call done a second time; the channel
        // takes over the socket's endings.
        socket->disconnect();
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *channel = new FrameChannel(socket);
        channel->endsOn(socket, &QAbstractSocket::disconnected);
        channel->endsOn(socket, &QAbstractSocket::errorOccurred);
        (*shared)(channel, {});
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [socket, shared, where] {
        // deleteLater rather than delete, because errorString is still read below and the socket
        // is inside its own signal.
        socket->disconnect();
        socket->deleteLater();
        (*shared)(nullptr, texts::hostUnreachable(where, socket->errorString()));
    });
    socket->connectToHost(address, offer.port);
}

} // namespace session
