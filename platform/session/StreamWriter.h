#pragma once

#include <QByteArray>
#include <QMutex>

#include <atomic>
#include <functional>

namespace session {

/// Writes whole frames to one stream socket from any thread, in a single order: straight
/// into the system's buffer when it has room (no hop to the engine thread), the rest kept
/// until the engine sees the socket writable again. Closing it first makes every later
/// write a no-op, so that no thread writes to a descriptor that is being closed.
class StreamWriter
{
public:
    enum class Result { Sent, Pending, Broken, Closed };
    enum class Fault { None, Error, Backlog };

    /// fd: a connected, non-blocking stream socket. wake: called from the writing thread,
    /// under the writer's lock (so never after close() has returned), when bytes start to
    /// wait for the socket or the stream broke; it must only post to the engine thread.
    StreamWriter(qintptr fd, std::function<void()> wake);

    /// Any thread. More than the backlog limit waiting breaks the stream (a peer that does
    /// not read).
    Result write(const QByteArray &frame);
    /// Engine thread, when the socket is writable: hands over what waits. False when broken.
    bool flushPending();
    /// Engine thread, before the socket is closed.
    void close();

    qint64 pendingBytes() const;
    /// Why the stream broke, if it did.
    Fault fault() const;
    /// Milliseconds since anything was last handed to the system (any thread).
    qint64 msSinceWrite() const;

private:
    bool sendLocked(const char *data, qsizetype size, qsizetype *sent);

    mutable QMutex m_mutex;
    const qintptr m_fd;
    std::function<void()> m_wake;
    QByteArray m_pending;
    bool m_closed = false;
    Fault m_fault = Fault::None;
    std::atomic<qint64> m_lastWriteMs;
};

} // namespace session
