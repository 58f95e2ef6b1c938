#pragma once

#include "StreamProvider.h"

#include <QPointer>
#include <QTcpServer>

namespace session {

class DiscoveryResponder;

/// The TCP/IP provider: sessions over TCP (IPv4 and IPv6, without Nagle's delay), found
/// through the UDP discovery ports. Lives on the engine thread.
class TcpIpProvider : public StreamProvider
{
    Q_OBJECT

public:
    explicit TcpIpProvider(ProviderSettings settings, QObject *parent = nullptr);
    ~TcpIpProvider() override;

    QString listen(const QUuid &instance, AnswerFunction answer) override;
    void stopListening() override;
    quint16 sessionPort() const override;
    quint16 discoveryPort() const override;

    void search(const wire::Query &query, int timeoutMs, int broadcastMs,
                std::function<void(SearchOutcome)> done) override;
    void connectTo(const SessionOffer &offer, std::function<void(FrameChannel *, QString)> done) override;
    quint16 localPort() const override { return m_localPort; }

private:
    void acceptPending();
    void startSearch(const wire::Query &query, QList<QHostAddress> directed, bool broadcast, int timeoutMs,
                     int broadcastMs, std::function<void(SearchOutcome)> done);

    ProviderSettings m_settings;
    QTcpServer m_server;
    QPointer<DiscoveryResponder> m_responder;
    quint16 m_localPort = 0;
};

} // namespace session
