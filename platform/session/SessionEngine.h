#pragma once

#include "EngineEvent.h"
#include "GuestSession.h"
#include "HostSession.h"
#include "SendRoute.h"
#include "StreamProvider.h"

#include <QObject>
#include <QPointer>

namespace session {

enum class ProviderKind { None, TcpIp, Modem, Local };

/// The network engine behind one component. It lives on a thread of its own; every call
/// below runs on that thread (the component posts them there). It holds at most one
/// session, hosted or joined, and runs searches.
class SessionEngine : public QObject
{
    Q_OBJECT

public:
    struct OpenResult
    {
        QString error;
        quint32 ownId = 0;
        QList<wire::PlayerEntry> present;
        quint16 sessionPort = 0;
        quint16 discoveryPort = 0;
    };

    explicit SessionEngine(EventSink sink, QObject *parent = nullptr);
    ~SessionEngine() override;

    /// How the component's thread sends without waiting for this thread.
    std::shared_ptr<SendRoute> route() const { return m_route; }

    static StreamProvider *makeProvider(ProviderKind kind, const ProviderSettings &settings, QObject *parent);

    void search(ProviderKind kind, const ProviderSettings &settings, const wire::Query &query,
                const TDXPlayTiming &timing, std::function<void(SearchOutcome)> done);
    OpenResult host(ProviderKind kind, const ProviderSettings &settings, HostSession::Config config);
    void join(ProviderKind kind, const ProviderSettings &settings, GuestSession::Config config,
              std::function<void(OpenResult)> done);
    /// Sends for streams that have no writer of their own (see SendRoute).
    void send(quint32 to, const QByteArray &data);
    /// Leaves the session, if any; reports nothing.
    void close();

private:
    EventSink m_sink;
    std::shared_ptr<SendRoute> m_route;
    QPointer<HostSession> m_host;
    QPointer<GuestSession> m_guest;
};

} // namespace session
