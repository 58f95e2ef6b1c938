#include "FrameChannel.h"

#include "StreamWriter.h"

#include <QAbstractSocket>
#include <QLocalSocket>
#include <QTimer>

namespace session {

namespace {

/// How long a closing stream may take to hand over what is still pending.
constexpr int CloseGraceMs = 2000;

} // namespace

FrameChannel::FrameChannel(QIODevice *device, QObject *parent) : QObject(parent), m_device(device)
{
    device->setParent(this);
    m_heard.start();
    m_sent.start();
    m_opened.start();
    connect(device, &QIODevice::readyRead, this, &FrameChannel::readPending);
    connect(device, &QIODevice::readChannelFinished, this, [this] {
        readPending();
        fail(Failure::PeerClosed);
    });

    // Sockets are written past Qt's own buffer, so that any thread can write without a
    // hop to the engine thread; the engine only finishes what the system could not take.
    qintptr fd = -1;
    if (auto *tcp = qobject_cast<QAbstractSocket *>(device))
        fd = tcp->socketDescriptor();
    else if (auto *local = qobject_cast<QLocalSocket *>(device))
        fd = local->socketDescriptor();
    if (fd >= 0) {
        m_fd = fd;
        m_writer = std::make_shared<StreamWriter>(fd, [this] {
            QMetaObject::invokeMethod(this, &FrameChannel::checkWriter, Qt::QueuedConnection);
        });
    }
}

FrameChannel::~FrameChannel()
{
    if (m_writer)
        m_writer->close();
    if (m_device)
        m_device->disconnect(this);
}

qint64 FrameChannel::msSinceSent() const
{
    return m_writer ? std::min(m_writer->msSinceWrite(), m_sent.elapsed()) : m_sent.elapsed();
}

void FrameChannel::send(const QByteArray &frame)
{
    if (m_ended || !m_device)
        return;
    if (m_writer) {
        m_writer->write(frame); // trouble comes back through checkWriter()
        return;
    }
    if (m_device->write(frame) != frame.size()) {
        fail(Failure::PeerClosed);
        return;
    }
    flush();
    m_sent.restart();
    if (m_device->bytesToWrite() > wire::MaxWriteBacklog)
        fail(Failure::NotReading);
}

void FrameChannel::checkWriter()
{
    if (m_ended || !m_writer)
        return;
    switch (m_writer->fault()) {
    case StreamWriter::Fault::Error: fail(Failure::PeerClosed); return;
    case StreamWriter::Fault::Backlog: fail(Failure::NotReading); return;
    case StreamWriter::Fault::None: break;
    }
    const bool pending = m_writer->pendingBytes() > 0;
    if (pending && !m_writable) {
        // Made only when needed: the socket's own notifier may be in use while it connects.
        m_writable = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
        connect(m_writable, &QSocketNotifier::activated, this, [this] {
            m_writer->flushPending();
            checkWriter();
        });
    }
    if (m_writable)
        m_writable->setEnabled(pending);
}

void FrameChannel::close()
{
    if (m_ended)
        return;
    flush();
    end();
}

void FrameChannel::fail(Failure failure)
{
    if (m_ended)
        return;
    end();
    emit failed(failure);
}

void FrameChannel::flush()
{
    // Sockets buffer writes until the event loop runs; hand the bytes over now instead.
    if (auto *tcp = qobject_cast<QAbstractSocket *>(m_device.data()))
        tcp->flush();
    else if (auto *local = qobject_cast<QLocalSocket *>(m_device.data()))
        local->flush();
}

void FrameChannel::end()
{
    m_ended = true;
    if (m_writer)
        m_writer->close();
    delete m_writable;
    m_writable = nullptr;
    if (!m_device) {
        deleteLater();
        return;
    }
    m_device->disconnect(this);
    // A socket finishes writing after close(); the channel (its parent) waits for it.
    auto *tcp = qobject_cast<QAbstractSocket *>(m_device.data());
    auto *local = qobject_cast<QLocalSocket *>(m_device.data());
    m_device->close();
    const bool closing = (tcp && tcp->state() != QAbstractSocket::UnconnectedState)
        || (local && local->state() != QLocalSocket::UnconnectedState);
    if (!closing) {
        deleteLater();
        return;
    }
    if (tcp)
        connect(tcp, &QAbstractSocket::disconnected, this, &QObject::deleteLater);
    if (local)
        connect(local, &QLocalSocket::disconnected, this, &QObject::deleteLater);
    QTimer::singleShot(CloseGraceMs, this, &QObject::deleteLater);
}

void FrameChannel::readPending()
{
    // A handler may read again (for example by closing); one loop at a time.
    if (m_reading || m_ended || !m_device)
        return;
    m_reading = true;
    const QPointer<FrameChannel> alive(this);
    m_buffer.append(m_device->readAll());
    qsizetype pos = 0;
    while (!m_ended) {
        const qsizetype available = m_buffer.size() - pos;
        if (available < wire::LengthFieldSize)
            break;
        const auto *p = reinterpret_cast<const uchar *>(m_buffer.constData() + pos);
        const quint32 length = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        if (length == 0 || length > wire::MaxFrameLength) {
            fail(Failure::BadFrame);
            break;
        }
        if (quint64(available) < wire::LengthFieldSize + quint64(length))
            break;
        const auto type = wire::FrameType(p[wire::LengthFieldSize]);
        const QByteArray payload = m_buffer.mid(pos + wire::FrameHeaderSize, qsizetype(length) - 1);
        pos += wire::LengthFieldSize + qsizetype(length);
        m_heard.restart();
        emit frameReceived(type, payload);
        if (!alive)
            return;
    }
    if (alive) {
        m_buffer.remove(0, pos);
        m_reading = false;
    }
}

} // namespace session
