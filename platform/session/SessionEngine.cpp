/*
 * Holds at most one hosted or joined session and creates the provider each one uses. Opening
 * either kind first closes the current session. A host that fails to start is deleted at once, and
 * a failed join is deleted with deleteLater. The SendRoute's fallback posts sends onto this
 * object's thread, where send passes them to the open session.
 */
#include "SessionEngine.h"

#include "LocalProvider.h"
#include "ModemProvider.h"
#include "TcpIpProvider.h"

namespace session {

SessionEngine::SessionEngine(EventSink sink, QObject *parent)
    : QObject(parent), m_sink(std::move(sink)), m_route(std::make_shared<SendRoute>([this](quint32 to, const QByteArray &data) {
          // Queued, so a send from another thread runs on this object's thread; data is captured
          // by value and outlives the caller.
          QMetaObject::invokeMethod(this, [this, to, data] { send(to, data); }, Qt::QueuedConnection);
      }))
{
}

SessionEngine::~SessionEngine()
{
    close();
}

StreamProvider *SessionEngine::makeProvider(ProviderKind kind, const ProviderSettings &settings, QObject *parent)
{
    switch (kind) {
    case ProviderKind::TcpIp: return new TcpIpProvider(settings, parent);
    case ProviderKind::Local: return new LocalProvider(settings, parent);
    case ProviderKind::Modem: return new ModemProvider(parent);
    case ProviderKind::None: break;
    }
    // ProviderKind::None has no provider and gives nullptr.
    return nullptr;
}

void SessionEngine::search(ProviderKind kind, const ProviderSettings &settings, const wire::Query &query,
                           const TDXPlayTiming &timing, std::function<void(SearchOutcome)> done)
{
    StreamProvider *provider = makeProvider(kind, settings, this);
    provider->search(query, timing.directedSearchMs, timing.searchMs,
                     [provider, done = std::move(done)](SearchOutcome outcome) {
                         // The provider is running this callback, so it is freed with deleteLater
                         // rather than deleted here.
                         provider->deleteLater();
                         done(std::move(outcome));
                     });
}

SessionEngine::OpenResult SessionEngine::host(ProviderKind kind, const ProviderSettings &settings,
                                              HostSession::Config config)
{
    close();
    auto *session = new HostSession(makeProvider(kind, settings, nullptr), std::move(config), m_sink, m_route, this);
    OpenResult result;
    result.error = session->start();
    // An empty error text means the session started.
    if (!result.error.isEmpty()) {
        delete session;
        return result;
    }
    m_host = session;
    result.ownId = session->ownId();
    result.sessionPort = session->provider()->sessionPort();
    result.discoveryPort = session->provider()->discoveryPort();
    return result;
}

void SessionEngine::join(ProviderKind kind, const ProviderSettings &settings, GuestSession::Config config,
                         std::function<void(OpenResult)> done)
{
    close();
    auto *session = new GuestSession(makeProvider(kind, settings, nullptr), std::move(config), m_sink, m_route, this);
    m_guest = session;
    session->join([this, session, done = std::move(done)](GuestSession::JoinResult joined) {
        OpenResult result;
        result.error = joined.error;
        result.ownId = joined.ownId;
        result.present = joined.present;
        result.sessionPort = session->provider()->localPort();
        // The port is read first in either case; on failure the guest is forgotten and freed
        // later, on success it stays in m_guest.
        if (!result.error.isEmpty()) {
            m_guest = nullptr;
            session->deleteLater();
        }
        done(result);
    });
}

void SessionEngine::send(quint32 to, const QByteArray &data)
{
    if (m_host)
        m_host->send(to, data);
    else if (m_guest)
        m_guest->send(to, data);
}

void SessionEngine::close()
{
    // The QPointers are null when nothing is open or the session is already gone, and deleting
    // null does nothing.
    delete m_host;
    delete m_guest;
}

} // namespace session
