/*
 * Routes the component's outgoing messages from any thread. Under the mutex, send picks the
 * writers and frame that match the mode, then writes after unlocking, so socket writes happen
 * outside the route's lock. The engine thread sets the mode with hostAs or joinVia, keeps the
 * player table and ends it with clear. When no direct writer applies, the message goes to the
 * viaEngine callback.
 */
#include "SendRoute.h"

#include "SessionFrames.h"
#include "StreamWriter.h"

#include <vector>

namespace session {

SendRoute::SendRoute(ViaEngine viaEngine) : m_viaEngine(std::move(viaEngine)) {}

void SendRoute::hostAs(quint32 ownId)
{
    QMutexLocker lock(&m_mutex);
    m_mode = Mode::Host;
    m_ownId = ownId;
    m_players.clear();
    // A new hosting starts with no players, so direct sending holds until a player without a
    // writer is added.
    m_allDirect = true;
}

void SendRoute::joinVia(std::shared_ptr<StreamWriter> host)
{
    QMutexLocker lock(&m_mutex);
    m_mode = Mode::Guest;
    m_host = std::move(host);
}

void SendRoute::addPlayer(quint32 id, std::shared_ptr<StreamWriter> writer)
{
    QMutexLocker lock(&m_mutex);
    // One null writer turns off direct sending for the host until hostAs runs again; removing that
    // player does not restore it.
    m_allDirect = m_allDirect && writer;
    m_players.insert(id, std::move(writer));
}

void SendRoute::removePlayer(quint32 id)
{
    QMutexLocker lock(&m_mutex);
    m_players.remove(id);
}

void SendRoute::clear()
{
    QMutexLocker lock(&m_mutex);
    m_mode = Mode::Closed;
    m_host.reset();
    m_players.clear();
}

void SendRoute::send(quint32 to, QByteArrayView data)
{
    std::vector<std::shared_ptr<StreamWriter>> targets;
    QByteArray frame;
    {
        QMutexLocker lock(&m_mutex);
        switch (m_mode) {
        case Mode::Closed:
            return;
        case Mode::Guest:
            if (!m_host)
                break;
            frame = wire::encodeSend(to, data);
            targets.push_back(m_host);
            break;
        case Mode::Host:
            if (!m_allDirect)
                break;
            if (to == 0) {
                for (const auto &w : std::as_const(m_players))
                    targets.push_back(w);
            } else if (const auto it = m_players.constFind(to); it != m_players.constEnd()) {
                targets.push_back(*it);
            } else {
                return; // nobody of that ID: dropped
            }
            frame = wire::encodeDeliver(m_ownId, data);
            break;
        }
    }
    // An empty frame here means a guest without a host writer, or a host with a writerless player.
    if (frame.isEmpty()) {
        m_viaEngine(to, data.toByteArray());
        return;
    }
    // Each writer keeps its own order; a broken one tells its engine by itself.
    for (const auto &w : targets)
        w->write(frame);
}

} // namespace session
