#pragma once

#include "StreamProvider.h"

#include <QObject>
#include <QUdpSocket>

namespace session {

/// A host's answering side of the UDP search: binds the first free port of the discovery
/// range on every interface (IPv4 and IPv6) and answers each well-formed query with the
/// hosted session. Lives on the engine thread.
class DiscoveryResponder : public QObject
{
    Q_OBJECT

public:
    DiscoveryResponder(StreamProvider::AnswerFunction answer, quint16 sessionPort, QObject *parent = nullptr);

    /// Binds the first free port of firstPort .. firstPort + count - 1; false when none is free.
    bool bind(quint16 firstPort, int count);
    quint16 port() const { return m_socket.localPort(); }

private:
    void readPending();

    StreamProvider::AnswerFunction m_answer;
    quint16 m_sessionPort;
    QUdpSocket m_socket;
};

} // namespace session
