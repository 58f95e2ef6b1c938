#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace session {

/// What the engine thread reports to the component's thread, in arrival order.
struct EngineEvent
{
    enum class Kind { PlayerJoined, PlayerLeft, Message, SessionLost };

    Kind kind = Kind::Message;
    quint64 serial = 0;  ///< the session it belongs to; events of an earlier session are dropped
    quint32 player = 0;  ///< joined or left: that player; message: its sender
    QString name;        ///< joined: the player's name
    QByteArray data;     ///< message: its bytes
};

/// Called on the engine thread; must hand the event over without blocking.
using EventSink = std::function<void(EngineEvent)>;

} // namespace session
