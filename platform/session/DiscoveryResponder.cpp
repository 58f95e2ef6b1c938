#include "DiscoveryResponder.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>

#include <algorithm>

namespace session {

namespace {

/// Nothing larger than a query is read; longer datagrams are not queries.
constexpr int MaxDatagram = wire::FrameHeaderSize + wire::QueryPayloadSize;

bool isOwnAddress(const QHostAddress &address)
{
    if (address.isNull())
        return false;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.begin(), own.end(), [&](const QHostAddress &a) {
        return a.isEqual(address, QHostAddress::TolerantConversion);
    });
}

} // namespace

DiscoveryResponder::DiscoveryResponder(StreamProvider::AnswerFunction answer, quint16 sessionPort, QObject *parent)
    : QObject(parent), m_answer(std::move(answer)), m_sessionPort(sessionPort), m_socket(this)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &DiscoveryResponder::readPending);
}

bool DiscoveryResponder::bind(quint16 firstPort, int count)
{
    for (int i = 0; i < count && firstPort + i <= 65535; ++i) {
        // Exclusive: Linux hands a unicast datagram to one of several sockets sharing a
        // port, so every host needs a port of its own.
        if (m_socket.bind(QHostAddress::Any, quint16(firstPort + i), QAbstractSocket::DontShareAddress))
            return true;
    }
    return false;
}

void DiscoveryResponder::readPending()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram(MaxDatagram + 1);
        const auto frame = wire::decodeFrame(datagram.data());
        if (!frame || frame->type != wire::FrameType::Query)
            continue;
        const auto query = wire::decodeQuery(frame->payload);
        if (!query || query->version != wire::ProtocolVersion)
            continue;
        auto answer = m_answer(*query);
        if (!answer)
            continue;
        answer->sessionPort = m_sessionPort;
        // Answer from the address the query went to, so that a searcher's connected socket
        // takes it; a query that came by broadcast gets its source from the system.
        QNetworkDatagram reply(wire::encode(*answer), datagram.senderAddress(), quint16(datagram.senderPort()));
        const QHostAddress to = datagram.destinationAddress();
        if (isOwnAddress(to))
            reply.setSender(to);
        m_socket.writeDatagram(reply);
    }
}

} // namespace session
