/*
 * Runs one UDP search for sessions. start() makes a connected socket for each directed address and
 * port, and, when the plan asks for it, two system-bound sockets that send the same query to each
 * broadcast and IPv6 all-nodes address on every port of the range. Every reply from either path
 * goes through take(), which keeps only well-formed answers of the current protocol version that
 * carry the plan's nonce. checkDone() finishes early once the broadcast window is over and every
 * target is settled; m_deadline finishes regardless. finish() runs only once: it sorts and
 * de-duplicates the offers, schedules the object's deletion and then reports.
 */
#include "DiscoverySearch.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>

#include <algorithm>

namespace session {

namespace {

/// An answer is never longer than this.
constexpr int MaxDatagram = 1024;

/// IPv4 addresses that arrive mapped into IPv6 are given back as plain IPv4; a link-local
/// IPv6 address keeps its interface, which a connection to it needs.
QHostAddress plain(const QHostAddress &address)
{
    // toIPv4Address succeeds both for plain IPv4 and for IPv4 mapped into IPv6 (::ffff:a.b.c.d),
    // so both come back as QHostAddress(v4); any other IPv6 address is returned unchanged, scope
    // included.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

} // namespace

// One directed probe. done is set once the port has answered, refused, or could not take the
// query, and checkDone() waits on every target's flag.
struct DiscoverySearch::Target
{
    QHostAddress address;
    quint16 port = 0;
    QUdpSocket socket;
    bool done = false;
};

// Both timers fire once. The deadline ends the search outright; the broadcast timer only closes
// the broadcast window, so a search whose targets are all settled can end before the deadline.
DiscoverySearch::DiscoverySearch(Plan plan, std::function<void(SearchOutcome)> done, QObject *parent)
    : QObject(parent), m_plan(std::move(plan)), m_done(std::move(done))
{
    m_deadline.setSingleShot(true);
    m_broadcastTime.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &DiscoverySearch::finish);
    connect(&m_broadcastTime, &QTimer::timeout, this, [this] {
        m_broadcastRunning = false;
        checkDone();
    });
}

DiscoverySearch::~DiscoverySearch() = default;

void DiscoverySearch::start()
{
    const QByteArray query = wire::encode(m_plan.query);
    // Computed in int so the range cannot wrap: firstPort 65530 with portCount 10 gives 65539,
    // clamped to 65535, so six ports. A portCount of 0 makes lastPort fall below firstPort, and no
    // port is tried.
    const int lastPort = std::min(65535, m_plan.firstPort + m_plan.portCount - 1);

    // One Target per address and port, so 2 addresses by 10 ports give 20 sockets. The raw pointer
    // t captured by the lambdas stays valid while the vector grows, because unique_ptr keeps each
    // Target at a fixed address.
    for (const QHostAddress &address : std::as_const(m_plan.directed)) {
        for (int port = m_plan.firstPort; port <= lastPort; ++port) {
            auto target = std::make_unique<Target>();
            Target *t = target.get();
            t->address = address;
            t->port = quint16(port);
            connect(&t->socket, &QUdpSocket::readyRead, this, [this, t] { readTarget(*t); });
            connect(&t->socket, &QUdpSocket::errorOccurred, this, [this, t] {
                // Refused (nobody listens there) or unreachable: this port is settled.
                t->done = true;
                checkDone();
            });
            m_targets.push_back(std::move(target));
        }
    }

    if (m_plan.broadcast) {
        m_broadcastRunning = true;
        m_broadcast4 = std::make_unique<QUdpSocket>();
        m_broadcast6 = std::make_unique<QUdpSocket>();
        connect(m_broadcast4.get(), &QUdpSocket::readyRead, this, [this] { readBroadcast(*m_broadcast4); });
        connect(m_broadcast6.get(), &QUdpSocket::readyRead, this, [this] { readBroadcast(*m_broadcast6); });
        // The limited broadcast address is always included. Each up, non-loopback interface adds
        // its subnet broadcast addresses once, and each multicast-capable one adds ff02::1 scoped
        // to that interface, since link-local multicast needs an interface.
        QList<QHostAddress> to4{QHostAddress(QHostAddress::Broadcast)};
        QList<QHostAddress> to6;
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &ifc : interfaces) {
            const auto flags = ifc.flags();
            if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
                continue;
            for (const QNetworkAddressEntry &entry : ifc.addressEntries()) {
                if (!entry.broadcast().isNull() && !to4.contains(entry.broadcast()))
                    to4.append(entry.broadcast());
            }
            if (flags & QNetworkInterface::CanMulticast) {
                QHostAddress allNodes(QStringLiteral("ff02::1"));
                allNodes.setScopeId(ifc.name());
                to6.append(allNodes);
            }
        }
        // Port 0 lets the system pick. A family whose bind fails sends nothing, while the other
        // family still sends.
        const bool bound4 = m_broadcast4->bind(QHostAddress::AnyIPv4, 0);
        const bool bound6 = m_broadcast6->bind(QHostAddress::AnyIPv6, 0);
        for (int port = m_plan.firstPort; port <= lastPort; ++port) {
            for (const QHostAddress &a : std::as_const(to4)) {
                if (bound4)
                    m_broadcast4->writeDatagram(query, a, quint16(port));
            }
            for (const QHostAddress &a : std::as_const(to6)) {
                if (bound6)
                    m_broadcast6->writeDatagram(query, a, quint16(port));
            }
        }
        // The broadcast window is counted from after the last query was written.
        m_broadcastTime.start(m_plan.broadcastMs);
    }

    // When broadcasting, the deadline is the longer of the two windows: broadcastMs 1000 and
    // directedMs 3000 give 3000.
    m_deadline.start(m_plan.broadcast ? std::max(m_plan.broadcastMs, m_plan.directedMs) : m_plan.directedMs);
    for (auto &t : m_targets) {
        // UDP "connects" at once: it only fixes the peer, so that errors come back here.
        t->socket.connectToHost(t->address, t->port);
        // A target that cannot connect, or cannot write the whole query, is settled at once.
        if (t->socket.state() != QAbstractSocket::ConnectedState || t->socket.write(query) != query.size())
            t->done = true;
    }
    // Finishes right away when there is nothing to wait for, such as no targets and no broadcast;
    // the outcome is then empty.
    checkDone();
}

void DiscoverySearch::readTarget(Target &target)
{
    // A connected UDP socket also wakes up when the system reports "port unreachable" for
    // it; Qt then has no datagram to give. Either way this port is settled.
    while (target.socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = target.socket.receiveDatagram(MaxDatagram);
        if (!datagram.isValid())
            break;
        // A directed answer is credited to the target's own address and port.
        take(datagram.data(), target.address, target.port);
    }
    target.done = true;
    checkDone();
}

void DiscoverySearch::readBroadcast(QUdpSocket &socket)
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram(MaxDatagram);
        if (!datagram.isValid())
            break;
        // The sender port is the responder's bound discovery port, so broadcast answers sort by
        // port just like directed ones.
        take(datagram.data(), plain(datagram.senderAddress()), quint16(datagram.senderPort()));
    }
}

void DiscoverySearch::take(const QByteArray &datagram, const QHostAddress &from, quint16 discoveryPort)
{
    // Datagrams that are still queued after finish() are dropped.
    if (m_finished)
        return;
    const auto frame = wire::decodeFrame(datagram);
    if (!frame || frame->type != wire::FrameType::Answer)
        return;
    const auto answer = wire::decodeAnswer(frame->payload);
    if (!answer || answer->version != wire::ProtocolVersion || answer->nonce != m_plan.query.nonce)
        return;
    SessionOffer offer;
    offer.answer = *answer;
    offer.address = from.toString();
    // The offer connects to the session port carried in the answer, not to the discovery port it
    // came from.
    offer.port = answer->sessionPort;
    // Duplicates are kept here; finish() removes them.
    m_found.append({discoveryPort, offer});
}

void DiscoverySearch::checkDone()
{
    if (m_finished || m_broadcastRunning)
        return;
    // all_of over an empty list is true, so a broadcast-only search ends as soon as its window
    // closes.
    if (std::all_of(m_targets.begin(), m_targets.end(), [](const auto &t) { return t->done; }))
        finish();
}

void DiscoverySearch::finish()
{
    if (m_finished)
        return;
    // Set first, so that timers or checkDone() reached again during the report return at once.
    m_finished = true;
    m_deadline.stop();
    m_broadcastTime.stop();
    // The sort is stable, so arrival order holds within a port, and only the first entry of each
    // instance is kept: (6001,A), (6000,B), (6000,A) sort to (6000,B), (6000,A), (6001,A) and give
    // offers B, A.
    std::stable_sort(m_found.begin(), m_found.end(),
                     [](const Found &a, const Found &b) { return a.discoveryPort < b.discoveryPort; });
    SearchOutcome outcome;
    for (const Found &f : std::as_const(m_found)) {
        const bool seen = std::any_of(outcome.offers.begin(), outcome.offers.end(), [&](const SessionOffer &o) {
            return o.answer.instance == f.offer.answer.instance;
        });
        if (!seen)
            outcome.offers.append(f.offer);
    }
    // The callback is moved out, and deletion is only queued, so the object stays valid while the
    // callback runs.
    auto done = std::move(m_done);
    deleteLater();
    done(outcome); // last: it may end the provider, and this search with it

}

} // namespace session
