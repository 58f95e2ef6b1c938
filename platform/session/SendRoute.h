#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QMutex>

#include <functional>
#include <memory>

namespace session {

class StreamWriter;

/// How the component's own player sends, from the component's thread, straight into the
/// session's sockets: the engine keeps it up to date (the host: a writer per player; a
/// joined player: the writer to the host). Streams without a writer go through the engine
/// thread instead.
class SendRoute
{
public:
    /// Hands a message to the engine thread, for streams without a writer.
    using ViaEngine = std::function<void(quint32 to, const QByteArray &data)>;

    explicit SendRoute(ViaEngine viaEngine);

    /// Engine thread. A host stamps ownId as the sender of what it sends.
    void hostAs(quint32 ownId);
    /// Engine thread. A joined player sends everything to the host.
    void joinVia(std::shared_ptr<StreamWriter> host);
    /// Engine thread. A player the host may send to; a null writer sends via the engine.
    void addPlayer(quint32 id, std::shared_ptr<StreamWriter> writer);
    void removePlayer(quint32 id);
    /// Engine thread: the session is over; nothing is sent any more.
    void clear();

    /// Any thread: to one player, or with 0 to every other player.
    void send(quint32 to, QByteArrayView data);

private:
    mutable QMutex m_mutex;
    ViaEngine m_viaEngine;
    enum class Mode { Closed, Host, Guest } m_mode = Mode::Closed;
    quint32 m_ownId = 0;
    std::shared_ptr<StreamWriter> m_host;
    QHash<quint32, std::shared_ptr<StreamWriter>> m_players;
    bool m_allDirect = true;
};

} // namespace session
