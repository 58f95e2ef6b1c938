/*
 * Writes frames to a non-blocking socket from any thread under one mutex, keeping their order.
 * While nothing waits, write sends directly; an unsent tail goes to m_pending, and wake is called
 * when bytes start to wait or the stream breaks. The engine thread drains m_pending with
 * flushPending and ends with close, after which writes return Closed. A fault is never reset, and
 * the last-write time is atomic so msSinceWrite needs no lock.
 */
#include "StreamWriter.h"

#include "SessionProtocol.h"

#include <QDeadlineTimer>

#include <cerrno>

#include <sys/socket.h>
#include <sys/types.h>

namespace session {

namespace {

qint64 nowMs()
{
    // The monotonic clock in milliseconds, so elapsed times ignore wall-clock changes.
    return QDeadlineTimer::current().deadline();
}

} // namespace

StreamWriter::StreamWriter(qintptr fd, std::function<void()> wake)
    : m_fd(fd), m_wake(std::move(wake)), m_lastWriteMs(nowMs())
{
}

bool StreamWriter::sendLocked(const char *data, qsizetype size, qsizetype *sent)
{
    *sent = 0;
    while (*sent < size) {
        // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; MSG_DONTWAIT keeps the call
        // from blocking.
        const ssize_t n = ::send(int(m_fd), data + *sent, size_t(size - *sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            *sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true; // full for now
        // A return of 0, or any other error, counts as broken.
        return false;
    }
    return true;
}

StreamWriter::Result StreamWriter::write(const QByteArray &frame)
{
    QMutexLocker lock(&m_mutex);
    if (m_closed)
        return Result::Closed;
    if (m_fault != Fault::None)
        return Result::Broken;
    if (!m_pending.isEmpty()) {
        // Behind what already waits, to keep the order; the engine already knows.
        m_pending += frame;
        // The limit is checked after appending; the write that pushes past 4 MiB discards the
        // whole backlog and breaks the stream.
        if (m_pending.size() <= wire::MaxWriteBacklog)
            return Result::Pending;
        m_pending.clear();
        m_fault = Fault::Backlog;
        if (m_wake)
            m_wake();
        return Result::Broken;
    }
    qsizetype sent = 0;
    Result result = Result::Sent;
    if (!sendLocked(frame.constData(), frame.size(), &sent)) {
        m_fault = Fault::Error;
        result = Result::Broken;
    } else if (sent < frame.size()) {
        m_pending = frame.mid(sent);
        result = Result::Pending;
    }
    if (sent > 0)
        m_lastWriteMs.store(nowMs(), std::memory_order_relaxed);
    // Pending here means bytes just started to wait, since m_pending was empty, so the engine is
    // woken only on that change or a fault.
    if (result != Result::Sent && m_wake)
        m_wake();
    return result;
}

bool StreamWriter::flushPending()
{
    QMutexLocker lock(&m_mutex);
    // Without touching the socket: true when merely closed, false once broken.
    if (m_closed || m_fault != Fault::None)
        return m_fault == Fault::None;
    qsizetype sent = 0;
    if (!sendLocked(m_pending.constData(), m_pending.size(), &sent)) {
        m_fault = Fault::Error;
        return false;
    }
    m_pending.remove(0, sent);
    if (sent > 0)
        m_lastWriteMs.store(nowMs(), std::memory_order_relaxed);
    return true;
}

void StreamWriter::close()
{
    QMutexLocker lock(&m_mutex);
    if (!m_closed && m_fault == Fault::None && !m_pending.isEmpty()) {
        // A last try for what waits (a goodbye); what does not fit now is given up.
        qsizetype sent = 0;
        sendLocked(m_pending.constData(), m_pending.size(), &sent);
    }
    m_closed = true;
    m_pending.clear();
}

qint64 StreamWriter::pendingBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_pending.size();
}

StreamWriter::Fault StreamWriter::fault() const
{
    QMutexLocker lock(&m_mutex);
    return m_fault;
}

qint64 StreamWriter::msSinceWrite() const
{
    return nowMs() - m_lastWriteMs.load(std::memory_order_relaxed);
}

} // namespace session
