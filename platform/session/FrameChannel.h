#pragma once

#include "SessionProtocol.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <memory>

namespace session {

class StreamWriter;

/// Frames over one stream (TCP socket, local socket, serial line): cuts the incoming bytes
/// into whole frames, writes encoded frames, and remembers when it last heard and last
/// spoke so that its owner can keep heartbeats and notice a silent peer.
///
/// A length of 0 or above the protocol's limit, a peer that stops reading, and a stream
/// closed by the peer all end the channel with failed(); after that it emits nothing more.
/// Lives on the engine thread, like its device. On a socket, frames are written through a
/// StreamWriter that other threads may use as well (see writer()).
class FrameChannel : public QObject
{
    Q_OBJECT

public:
    enum class Failure {
        PeerClosed,   ///< the stream ended or broke
        BadFrame,     ///< a length of 0 or above the limit: not our protocol
        NotReading,   ///< the peer leaves too much unread
    };
    Q_ENUM(Failure)

    /// Takes ownership of device, which must be open.
    explicit FrameChannel(QIODevice *device, QObject *parent = nullptr);
    ~FrameChannel() override;

    /// Also ends the channel when sender emits signal (for example a socket's disconnected),
    /// after taking the frames that arrived before.
    template<typename Sender, typename Signal>
    void endsOn(Sender *sender, Signal signal)
    {
        connect(sender, signal, this, [this] {
            readPending();
            fail(Failure::PeerClosed);
        });
    }

    /// Writes one encoded frame (see SessionFrames.h) and hands it to the system at once.
    void send(const QByteArray &frame);
    /// Writes what is pending, closes the stream and deletes the channel once the stream
    /// is done (or after a grace period); emits nothing more. The owner forgets it.
    void close();

    bool isOpen() const { return !m_ended; }
    qint64 msSinceHeard() const { return m_heard.elapsed(); }
    qint64 msSinceSent() const;
    qint64 msSinceOpened() const { return m_opened.elapsed(); }
    QIODevice *device() const { return m_device; }
    /// Writes to this stream from any thread, in order with send(); null when the stream
    /// is not a socket (its writes then go through the engine thread).
    std::shared_ptr<StreamWriter> writer() const { return m_writer; }

    /// Reads whatever has arrived (the device's readyRead does this on its own).
    void readPending();

signals:
    void frameReceived(session::wire::FrameType type, const QByteArray &payload);
    /// The channel has ended: a broken frame, a peer that closed or does not read. The
    /// channel deletes itself afterwards; the owner forgets it.
    void failed(session::FrameChannel::Failure failure);

private:
    void fail(Failure failure);
    void end();
    void flush();
    void checkWriter();

    QPointer<QIODevice> m_device;
    std::shared_ptr<StreamWriter> m_writer;
    QSocketNotifier *m_writable = nullptr;
    qintptr m_fd = -1;
    QByteArray m_buffer;
    QElapsedTimer m_heard;
    QElapsedTimer m_sent;
    QElapsedTimer m_opened;
    bool m_ended = false;
    bool m_reading = false;
};

} // namespace session
