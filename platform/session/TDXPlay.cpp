/*
 * Runs the session component on the caller's thread, while a SessionEngine does the network work
 * on a thread of its own and is reached through blocking or promise-backed queued calls.
 * SelectProvider fixes the provider and its settings. FindSessions fills the list of offers.
 * OpenSession hosts a session or joins an offer, and stamps it with a fresh serial. Engine events
 * come back through queued calls into an inbox and are delivered in order, but only while their
 * serial matches the open session. Player list, IDs and ports are reset together by leave, which
 * CloseSession, a lost session and a reopen all go through.
 */
#include "TDXPlay.h"

#include "ErrorTexts.h"
#include "LocalProvider.h"
#include "SessionEngine.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <deque>
#include <future>

namespace session {

struct TDXPlay::Private
{
    explicit Private(TDXPlay *owner) : q(owner) {}

    TDXPlay *q;
    // Fixed at construction, so ListProviders can hand out a reference that stays valid for the
    // component's lifetime; SelectProvider matches names against it and branches on the GUID.
    const QList<TDXPlayProvider> providers{{QStringLiteral("TCP/IP"), TcpIpProviderGuid},
                                           {QStringLiteral("Modem"), ModemProviderGuid},
                                           {QStringLiteral("Local"), LocalProviderGuid}};
    std::function<void(std::exception_ptr)> exceptionHandler;
    TDXPlayTiming timing;
    TDXPlayNetwork network;
    // Copied into the config of each hosted session, so a change takes effect at the next
    // OpenSession.
    std::function<quint32()> idGenerator;

    // The selected provider and its address, read at selection.
    ProviderKind provider = ProviderKind::None;
    QString providerName;
    ProviderSettings settings;
    QList<SessionOffer> found;

    // The open session as the component's thread sees it.
    QList<TDXPlayPlayer> players;
    bool opened = false;
    bool isHost = false;
    quint32 ownId = 0;
    quint32 hostId = 0;      ///< the host's own player
    quint64 serial = 0;      ///< the open session's; 0 while closed
    // Starts at 1 and only grows, so a serial of 0 can mean closed, and each opened session gets a
    // serial no earlier event carries.
    quint64 nextSerial = 1;
    quint16 sessionPort = 0;
    quint16 discoveryPort = 0;

    QThread thread;
    SessionEngine *engine = nullptr;
    // Obtained once from the engine; SendData calls its send directly from the component's thread,
    // without a queued call.
    std::shared_ptr<SendRoute> route;

    /// Runs f on the engine thread and waits for it.
    template<typename F>
    void onEngine(F f)
    {
        // The caller waits until f has run on the engine thread, so f may capture locals by
        // reference; this must not be called from the engine thread itself, where a blocking
        // queued call cannot complete.
        QMetaObject::invokeMethod(engine, std::move(f), Qt::BlockingQueuedConnection);
    }

    /// Calls an event handler; an exception leaving it goes to the exception handler.
    template<typename Handler, typename... Args>
    void fire(const Handler &handler, Args &&...args)
    {
        if (!handler)
            return;
        // A copy: the handler may replace itself (or its owner's handlers) while it runs.
        const Handler call = handler;
        try {
            call(*q, std::forward<Args>(args)...);
        } catch (...) {
            if (exceptionHandler)
                exceptionHandler(std::current_exception());
            else
                qWarning("TDXPlay: an event handler failed and no exception handler is set");
        }
    }

    int indexOf(quint32 id) const
    {
        const auto it = std::find_if(players.begin(), players.end(), [id](const TDXPlayPlayer &p) { return p.Id == id; });
        // -1 when no listed player has this id.
        return it == players.end() ? -1 : int(it - players.begin());
    }

    // For example, an event stamped 3 that arrives after session 3 was left (serial 0) or replaced
    // by session 4 fails this check and is dropped.
    bool isCurrent(quint64 s) const { return opened && serial == s; }

    /// Events wait here, in arrival order, while OpenSession runs the own events (a handler
    /// there may open a modal window, whose event loop must not run later events first).
    std::deque<EngineEvent> inbox;
    // Set by OpenSession while OnOpen and the own OnAddPlayer run; arrive then only queues.
    bool holding = false;

    void arrive(EngineEvent event)
    {
        inbox.push_back(std::move(event));
        // Pushing first and taking from the front keeps arrival order even while earlier events
        // still wait.
        deliverNext();
    }
    void deliverNext()
    {
        if (holding || inbox.empty())
            return;
        const EngineEvent event = std::move(inbox.front());
        inbox.pop_front();
        deliver(event);
    }
    /// After holding: one queued delivery for every event that waits.
    void release()
    {
        holding = false;
        // Each queued call delivers at most one event. Events arriving before those calls run are
        // also taken from the front, so order holds, and surplus calls find the inbox empty and
        // return.
        for (size_t i = 0; i < inbox.size(); ++i)
            QMetaObject::invokeMethod(q, [this] { deliverNext(); }, Qt::QueuedConnection);
    }

    void deliver(const EngineEvent &event);
    void leave();
    ProviderSettings providerSettings() const;
};

void TDXPlay::Private::deliver(const EngineEvent &event)
{
    if (!isCurrent(event.serial))
        return;
    switch (event.kind) {
    case EngineEvent::Kind::PlayerJoined: {
        // A repeated join for a listed ID is ignored, so each ID appears once.
        if (indexOf(event.player) >= 0)
            return;
        // true marks a remote player; only the own player, added by OpenSession, has false.
        players.append({event.player, event.name, true});
        // A copy, because the handler may change players and so invalidate a reference into it.
        const TDXPlayPlayer player = players.last();
        fire(q->OnAddPlayer, player);
        return;
    }
    case EngineEvent::Kind::PlayerLeft: {
        const int index = indexOf(event.player);
        // Index 0 is the own player, so a leave naming it, or an unknown ID (-1), is ignored.
        if (index <= 0)
            return;
        // The leaver stays in the list while its handler runs.
        const TDXPlayPlayer player = players.at(index);
        fire(q->OnDeletePlayer, player);
        // The handler may have closed or reopened the session or changed the list, so the session
        // is checked again and the leaver looked up anew before it is removed.
        if (isCurrent(event.serial)) {
            if (const int now = indexOf(player.Id); now > 0)
                players.removeAt(now);
        }
        return;
    }
    case EngineEvent::Kind::Message: {
        const int index = indexOf(event.player);
        // Same filter as PlayerLeft: unknown senders and index 0 are dropped.
        if (index <= 0)
            return;
        const TDXPlayPlayer from = players.at(index);
        fire(q->OnMessage, from, event.data.constData(), int(event.data.size()));
        return;
    }
    case EngineEvent::Kind::SessionLost:
        // The host is gone: the list empties silently; the provider stays selected.
        leave();
        fire(q->OnSessionLost);
        return;
    }
}

void TDXPlay::Private::leave()
{
    // Blocks until the engine has closed the session on its thread. Clearing inbox then drops
    // events already queued for it, and serial 0 drops those still in flight.
    onEngine([e = engine] { e->close(); });
    inbox.clear();
    players.clear();
    opened = false;
    isHost = false;
    ownId = 0;
    hostId = 0;
    serial = 0;
    sessionPort = 0;
    discoveryPort = 0;
}

ProviderSettings TDXPlay::Private::providerSettings() const
{
    ProviderSettings s = settings;
    s.discoveryPort = network.discoveryPort;
    // A count of 0 or below becomes 1, so the range always holds at least the first discovery
    // port.
    s.discoveryPortCount = std::max(1, network.discoveryPortCount);
    s.broadcast = network.broadcast;
    s.localFolder = network.localFolder;
    return s;
}

TDXPlay::TDXPlay(QObject *parent) : QObject(parent), d(std::make_unique<Private>(this))
{
    Private *priv = d.get();
    // The queued call targets this, so each event reaches arrive on the component's thread, in the
    // order the engine produced them.
    d->engine = new SessionEngine([this, priv](EngineEvent event) {
        // Runs on the engine thread: hand the event to this component's thread, in order.
        QMetaObject::invokeMethod(this, [priv, event = std::move(event)] { priv->arrive(event); }, Qt::QueuedConnection);
    });
    d->route = d->engine->route();
    d->thread.setObjectName(QStringLiteral("session engine"));
    // From here on the engine is used only through queued calls and route.
    d->engine->moveToThread(&d->thread);
    d->thread.start();
}

TDXPlay::~TDXPlay()
{
    // Closes without events: the handlers' owners may be half gone by now.
    d->onEngine([e = d->engine] { delete e; });
    d->thread.quit();
    d->thread.wait();
}

void TDXPlay::setExceptionHandler(std::function<void(std::exception_ptr)> handler)
{
    d->exceptionHandler = std::move(handler);
}

void TDXPlay::setTiming(const TDXPlayTiming &timing) { d->timing = timing; }
const TDXPlayTiming &TDXPlay::timing() const { return d->timing; }
void TDXPlay::setNetwork(const TDXPlayNetwork &network) { d->network = network; }
const TDXPlayNetwork &TDXPlay::network() const { return d->network; }
void TDXPlay::setPlayerIdGenerator(std::function<quint32()> generator) { d->idGenerator = std::move(generator); }

const QList<TDXPlayProvider> &TDXPlay::ListProviders()
{
    return d->providers;
}

void TDXPlay::SelectProvider(const QString &name)
{
    // Runs before anything can throw, so an unknown name or a bad folder leaves any session closed
    // and no provider selected.
    CloseSession();
    if (name.isEmpty())
        return;
    const auto it = std::find_if(d->providers.begin(), d->providers.end(), [&](const TDXPlayProvider &p) {
        return p.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it == d->providers.end())
        throw EDXPlayError(texts::unknownProvider(name));

    ProviderSettings s;
    if (it->Guid == TcpIpProviderGuid) {
        // With Enabled false, s keeps its defaults. HostName is taken only when not empty; Port is
        // copied as it stands.
        if (TCPIPSetting.Enabled) {
            if (!TCPIPSetting.HostName.isEmpty())
                s.hostName = TCPIPSetting.HostName;
            s.port = TCPIPSetting.Port;
        }
        d->provider = ProviderKind::TcpIp;
    } else if (it->Guid == LocalProviderGuid) {
        // An empty network.localFolder falls back to LocalProvider's default; prepareFolder
        // returns a non-empty text on failure.
        const QString folder = d->network.localFolder.isEmpty() ? LocalProvider::defaultFolder() : d->network.localFolder;
        if (const QString error = LocalProvider::prepareFolder(folder); !error.isEmpty())
            throw EDXPlayError(error);
        d->provider = ProviderKind::Local;
    } else {
        d->provider = ProviderKind::Modem;
    }
    d->settings = s;
    d->providerName = it->Name;
}

QString TDXPlay::SelectedProvider() const
{
    return d->providerName;
}

void TDXPlay::FindSessions()
{
    if (d->provider == ProviderKind::None)
        throw EDXPlayError(texts::notConnected());
    // Cleared before searching, so a failed search leaves no stale offers.
    d->found.clear();

    wire::Query query;
    query.nonce = QRandomGenerator::global()->generate();
    query.application = GUID;
    auto promise = std::make_shared<std::promise<SearchOutcome>>();
    std::future<SearchOutcome> future = promise->get_future();
    // Queued rather than blocking: the engine answers through its callback later, and the promise
    // carries the outcome back to this thread, which waits in future.get().
    QMetaObject::invokeMethod(
        d->engine,
        [e = d->engine, kind = d->provider, settings = d->providerSettings(), query, timing = d->timing, promise] {
            e->search(kind, settings, query, timing, [promise](SearchOutcome outcome) { promise->set_value(outcome); });
        },
        Qt::QueuedConnection);

    SearchOutcome outcome;
    try {
        outcome = future.get();
    } catch (const std::future_error &) {
        throw EDXPlayError(texts::engineStopped());
    }
    if (!outcome.error.isEmpty())
        throw EDXPlayError(outcome.error);
    for (const SessionOffer &offer : std::as_const(outcome.offers)) {
        // Offers for other applications are left out, and so are full sessions, for example one
        // with 4 of 4 players.
        if (offer.answer.application == GUID && offer.answer.players < offer.answer.maxPlayers)
            d->found.append(offer);
    }
}

QStringList TDXPlay::FoundSessions() const
{
    QStringList names;
    for (const SessionOffer &offer : std::as_const(d->found))
        names.append(offer.answer.sessionName);
    return names;
}

void TDXPlay::OpenSession(bool newSession, const QString &sessionName, const QString &playerName)
{
    if (d->provider == ProviderKind::None)
        throw EDXPlayError(texts::notConnected());
    if (sessionName.isEmpty())
        throw EDXPlayError(texts::sessionNameMissing());
    if (playerName.isEmpty())
        throw EDXPlayError(texts::playerNameMissing());

    const SessionOffer *offer = nullptr;
    if (!newSession) {
        const auto it = std::find_if(d->found.begin(), d->found.end(), [&](const SessionOffer &o) {
            return o.answer.sessionName.compare(sessionName, Qt::CaseInsensitive) == 0;
        });
        if (it == d->found.end())
            throw EDXPlayError(texts::sessionNotFound(sessionName));
        offer = &*it;
    }

    if (d->opened) {
        d->leave();
        d->fire(OnClose);
    }

    // Taken before the engine is asked, so events the engine stamps with it match once serial is
    // set below.
    const quint64 serial = d->nextSerial++;
    SessionEngine::OpenResult result;
    if (newSession) {
        HostSession::Config config;
        config.application = GUID;
        config.sessionName = sessionName;
        config.playerName = playerName;
        // For example, MaxPlayers 0 becomes 1, and values above wire::MaxSessionPlayers are cut to
        // it.
        config.maxPlayers = std::clamp(MaxPlayers, 1, wire::MaxSessionPlayers);
        config.timing = d->timing;
        config.idSource = d->idGenerator;
        config.serial = serial;
        // config and result are captured by reference; onEngine's blocking call keeps both alive
        // until host returns.
        d->onEngine([&result, e = d->engine, kind = d->provider, settings = d->providerSettings(), &config] {
            result = e->host(kind, settings, std::move(config));
        });
    } else {
        GuestSession::Config config;
        config.application = GUID;
        config.offer = *offer;
        config.playerName = playerName;
        config.timing = d->timing;
        config.serial = serial;
        auto promise = std::make_shared<std::promise<SessionEngine::OpenResult>>();
        std::future<SessionEngine::OpenResult> future = promise->get_future();
        // A join answers through a callback, so it goes through a promise, as FindSessions does.
        QMetaObject::invokeMethod(
            d->engine,
            [e = d->engine, kind = d->provider, settings = d->providerSettings(), config, promise] {
                e->join(kind, settings, config, [promise](SessionEngine::OpenResult r) { promise->set_value(r); });
            },
            Qt::QueuedConnection);
        try {
            result = future.get();
        } catch (const std::future_error &) {
            // A broken promise becomes an ordinary error and is thrown below like any other.
            result.error = texts::engineStopped();
        }
    }
    // Nothing was recorded yet, and any earlier session was already left above, so a failure
    // leaves no session open.
    if (!result.error.isEmpty())
        throw EDXPlayError(result.error);

    d->opened = true;
    d->isHost = newSession;
    d->serial = serial;
    d->ownId = result.ownId;
    // The host lists its own player first among the players present.
    d->hostId = newSession ? result.ownId : result.present.isEmpty() ? 0 : result.present.first().id;
    d->sessionPort = result.sessionPort;
    d->discoveryPort = result.discoveryPort;
    d->players.clear();
    // The own player is always index 0, followed by the players present in the host's order.
    d->players.append({result.ownId, playerName, false});
    for (const wire::PlayerEntry &p : std::as_const(result.present))
        d->players.append({p.id, p.name, true});

    // Events arriving while OnOpen and the own OnAddPlayer run wait in inbox.
    d->holding = true;
    d->fire(OnOpen);
    // OnOpen may close or reopen the session; the own OnAddPlayer is then skipped.
    if (d->isCurrent(serial)) {
        const TDXPlayPlayer own = d->players.first();
        d->fire(OnAddPlayer, own);
    }
    // Always reached, because fire catches handler exceptions. If a handler closed the session,
    // leave has already emptied inbox and this only clears the flag.
    d->release();
}

void TDXPlay::CloseSession()
{
    // Read before leave, which resets opened.
    const bool wasOpen = d->opened;
    d->leave();
    d->provider = ProviderKind::None;
    d->providerName.clear();
    d->settings = {};
    d->found.clear();
    if (wasOpen)
        d->fire(OnClose);
}

bool TDXPlay::Opened() const { return d->opened; }
bool TDXPlay::IsHost() const { return d->isHost; }
quint32 TDXPlay::LocalPlayerId() const { return d->ownId; }
quint32 TDXPlay::HostPlayerId() const { return d->hostId; }
quint16 TDXPlay::SessionPort() const { return d->sessionPort; }
quint16 TDXPlay::DiscoveryPort() const { return d->discoveryPort; }

void TDXPlay::SendData(quint32 toId, const void *data, int size)
{
    // These checks come before the open check, so a bad message throws even while closed.
    if (size < wire::MinMessageSize || !data)
        throw EDXPlayError(texts::illegalMessage());
    if (size > wire::MaxMessageSize)
        throw EDXPlayError(texts::messageTooLong(size));
    // While closed, a valid send is dropped silently.
    if (!d->opened)
        return;
    if (toId == d->ownId) {
        // The own player is index 0 while open; its OnMessage runs synchronously here.
        const TDXPlayPlayer self = d->players.first();
        d->fire(OnMessage, self, static_cast<const char *>(data), size);
        return;
    }
    // Straight into the session's sockets, without waiting for the engine thread.
    d->route->send(toId, QByteArrayView(static_cast<const char *>(data), size));
}

int TDXPlay::PlayerCount() const
{
    return int(d->players.size());
}

const TDXPlayPlayer &TDXPlay::PlayerAt(int index) const
{
    if (index < 0 || index >= d->players.size())
        throw EDXPlayError(texts::indexOutOfBounds(index));
    return d->players.at(index);
}

} // namespace session
