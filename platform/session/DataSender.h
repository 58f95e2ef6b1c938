#pragma once

#include <QtGlobal>

namespace session {

/// Where game messages are sent: the session component implements it.
class DataSender
{
public:
    virtual ~DataSender() = default;

    /// Sends size bytes to the player toId, or to every player but the sender when toId is 0.
    /// Sends nothing while no session is open. A size below 4 is refused with an error.
    virtual void SendData(quint32 toId, const void *data, int size) = 0;
};

} // namespace session
