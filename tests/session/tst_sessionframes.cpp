// The session frames: every message type through the real encoder and decoder, malformed
// payloads refused, and the framing layer cutting a byte stream into frames.

#include "FrameChannel.h"
#include "SessionFrames.h"
#include "StreamWriter.h"

#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace session;
using namespace session::wire;

// Checks the session wire format and the two layers that carry it. Each message is encoded,
// decoded and encoded again, and must come back byte for byte. Hand-built payloads are passed
// straight to the type decoders, which must refuse them. FrameChannel reads a stream that
// FeedDevice hands over in chosen chunk sizes. StreamWriter writes to a real socket pair whose
// buffers are kept small so that writes fall short. The metatype declaration lets QSignalSpy
// record the FrameType argument of frameReceived.
Q_DECLARE_METATYPE(session::wire::FrameType)

namespace {

/// A stream whose incoming bytes the test feeds in chunks of its choosing.
class FeedDevice : public QIODevice
{
public:
    // Opened here so that reads and writes through QIODevice work without the test opening the
    // device.
    FeedDevice() { open(QIODevice::ReadWrite); }

    void feed(const QByteArray &bytes)
    {
        m_in.append(bytes);
        // The test checks its results as soon as feed returns, so it relies on the listener
        // reading the chunk during this emit.
        emit readyRead();
    }
    QByteArray written;

protected:
    // Takes up to max bytes from the front of the buffer and drops them. When the buffer is empty
    // it returns 0, meaning no data yet, not -1 for an error.
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_in.size());
        std::memcpy(data, m_in.constData(), size_t(n));
        m_in.remove(0, n);
        return n;
    }
    qint64 writeData(const char *data, qint64 size) override
    {
        written.append(data, size);
        return size;
    }
    // Adds the count QIODevice has already buffered internally, so a reader sees both the bytes it
    // has read ahead and the bytes not yet fed.
    qint64 bytesAvailable() const override { return m_in.size() + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

private:
    QByteArray m_in;
};

// Lowest byte first: 0x11223344 gives the bytes 44 33 22 11.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

/// A frame of the given type around a hand-made payload.
QByteArray rawFrame(FrameType type, const QByteArray &payload)
{
    // The length counts the type byte plus the payload. An empty payload gives length 1, and Send
    // with a 4-byte peer and "ABCD" gives 9.
    return le32(quint32(payload.size() + 1)) + char(type) + payload;
}

/// A connected pair of stream sockets with small buffers; the first end is non-blocking.
struct SocketPair
{
    // The small send buffer on fd[0] and the small receive buffer on fd[1] mean a few kilobytes
    // fill the path. Non-blocking writes to fd[0] then return short instead of waiting, which
    // forces the writer to hold bytes back.
    SocketPair()
    {
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, fd);
        const int small = 4096;
        ::setsockopt(fd[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        ::setsockopt(fd[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ::fcntl(fd[0], F_SETFL, ::fcntl(fd[0], F_GETFL) | O_NONBLOCK);
    }
    ~SocketPair()
    {
        ::close(fd[0]);
        // A test may close the far end early and mark it -1.
        if (fd[1] >= 0)
            ::close(fd[1]);
    }
    /// What the far end can read within ms.
    QByteArray readSome(int ms)
    {
        pollfd p{fd[1], POLLIN, 0};
        // A timeout of 0 only checks for data without waiting. A timeout or an error gives an
        // empty result.
        if (::poll(&p, 1, ms) <= 0)
            return {};
        QByteArray b(65536, '\0');
        // A single read takes at most 64 KiB, so one call can return only part of what is waiting.
        const auto n = ::read(fd[1], b.data(), size_t(b.size()));
        return n > 0 ? b.left(n) : QByteArray();
    }
    int fd[2] = {-1, -1};
};

// Fixed ids, so the layout test can find App's RFC 4122 bytes at a known offset.
const QUuid App{"{198A9E00-C393-11D3-B748-00104BD10719}"};
const QUuid Instance{"{0F0E0D0C-0B0A-0908-0706-050403020100}"};

} // namespace

class tst_SessionFrames : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void layoutIsLittleEndianFieldByField();
    void malformedPayloads_data();
    void malformedPayloads();
    void textsAreCutAtCharacterBoundaries_data();
    void textsAreCutAtCharacterBoundaries();
    void channelCutsStreamIntoFrames_data();
    void channelCutsStreamIntoFrames();
    void channelEndsOnBadLength_data();
    void channelEndsOnBadLength();
    void writerKeepsOrderWhileTheSystemIsFull();
    void writerBreaksOnBacklogAndErrors();
    void closedWriterWritesNothing();
};

void tst_SessionFrames::roundTrip_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("again"); // decoded and encoded once more

    // Generic so each row can pass its own decoder and re-encoder. If frame or payload decoding
    // fails, again stays empty and the comparison in roundTrip fails.
    auto row = [](const char *name, const QByteArray &frame, FrameType type, auto decode, auto reencode) {
        const auto f = decodeFrame(frame);
        QByteArray again;
        if (f) {
            if (const auto m = decode(f->payload))
                again = reencode(*m);
        }
        QTest::newRow(name) << frame << int(type) << again;
    };
    // Overload resolution on the message type picks the matching encode.
    const auto reenc = [](const auto &m) { return encode(m); };

    const Hello hello{ProtocolVersion, App, Instance, QStringLiteral("Zoë ~ player")};
    row("hello", encode(hello), FrameType::Hello, decodeHello, reenc);
    // The ids have the top bit set, including 0xFFFFFFFE, so any sign or width slip in a 32-bit
    // field shows up.
    Welcome welcome{0x80000001u, 4, QStringLiteral("Game"),
                    {{0xFFFFFFFEu, QStringLiteral("Sysop")}, {7, QStringLiteral("Bob")}}};
    row("welcome", encode(welcome), FrameType::Welcome, decodeWelcome, reenc);
    row("welcome alone", encode(Welcome{9, 2, QString(), {}}), FrameType::Welcome, decodeWelcome, reenc);
    row("refuse", encode(Refuse{RefuseReason::SessionFull}), FrameType::Refuse, decodeRefuse, reenc);
    row("query", encode(Query{ProtocolVersion, 0xDEADBEEFu, App}), FrameType::Query, decodeQuery, reenc);
    const Answer answer{ProtocolVersion, 42, App, Instance, 4747, 3, 4, QStringLiteral("   ")};
    row("answer", encode(answer), FrameType::Answer, decodeAnswer, reenc);
    // Joined, Send and Deliver are built with their own encoder functions, so each row supplies a
    // matching re-encoder.
    row("joined", encodeJoined({0xFFFFFFFEu, QStringLiteral("Carol")}), FrameType::Joined, decodeJoined,
        [](const PlayerEntry &p) { return encodeJoined(p); });
    row("left", encode(Left{0x80000000u}), FrameType::Left, decodeLeft, reenc);
    const QByteArray data(264, 'x');
    row("send", encodeSend(0, data), FrameType::Send, decodeEnvelope,
        [](const Envelope &e) { return encodeSend(e.peer, e.data); });
    row("deliver largest", encodeDeliver(5, QByteArray(MaxMessageSize, 'y')), FrameType::Deliver, decodeEnvelope,
        [](const Envelope &e) { return encodeDeliver(e.peer, e.data); });
    // Four data bytes is accepted here, while "send three bytes" among the malformed rows is
    // refused.
    row("deliver smallest", encodeDeliver(5, "abcd"), FrameType::Deliver, decodeEnvelope,
        [](const Envelope &e) { return encodeDeliver(e.peer, e.data); });
}

void tst_SessionFrames::roundTrip()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, type);
    QFETCH(QByteArray, again);
    const auto f = decodeFrame(frame);
    QVERIFY(f);
    QCOMPARE(int(f->type), type);
    // Identical bytes after a second encode show that decoding kept every field that encoding
    // wrote.
    QCOMPARE(again, frame);
}

void tst_SessionFrames::layoutIsLittleEndianFieldByField()
{
    const QByteArray frame = encodeSend(0x11223344u, "ABCD");
    // Length 09 is the type byte plus a 4-byte peer plus 4 data bytes. Then comes type 08, the
    // peer 0x11223344 written low byte first, and the data.
    QCOMPARE(frame.toHex(), QByteArray("0900000008" "44332211" "41424344"));
    const QByteArray left = encode(Left{0x80000001u});
    QCOMPARE(left.toHex(), QByteArray("0500000007" "01000080"));
    const QByteArray query = encode(Query{1, 2, App});
    // A Query frame has a fixed size: header plus payload, with no variable part.
    QCOMPARE(query.size(), FrameHeaderSize + QueryPayloadSize);
    // Starting after the 5-byte header: four magic bytes, version 1 as 16 bits and 2 as 32 bits,
    // all little-endian. The 16-byte UUID follows at offset 15.
    QCOMPARE(query.mid(5, 10).toHex(), QByteArray("4752504c" "0100" "02000000"));
    QCOMPARE(query.mid(15, 16), App.toRfc4122());
}

void tst_SessionFrames::malformedPayloads_data()
{
    QTest::addColumn<QByteArray>("frame");

    const QByteArray hello = encode(Hello{ProtocolVersion, App, Instance, QStringLiteral("Ann")});
    QTest::newRow("hello cut short") << hello.left(hello.size() - 1);
    // rawFrame rebuilds the header, so the length stays consistent and only the payload is at
    // fault.
    QTest::newRow("hello trailing byte") << rawFrame(FrameType::Hello, hello.mid(FrameHeaderSize) + 'x');
    QByteArray badMagic = hello;
    // The first payload byte is the first magic byte.
    badMagic[FrameHeaderSize] = 'X';
    QTest::newRow("hello bad magic") << badMagic;
    QByteArray longName = hello;
    // For "Ann" the last four bytes are the name length and three letters, so setting the length
    // byte to 200 claims far more bytes than remain.
    longName[hello.size() - 4] = char(200); // name length beyond the payload
    QTest::newRow("hello name overruns") << longName;
    // Drops the length byte and name, then appends length 3 followed by three bytes that are not
    // valid UTF-8.
    QTest::newRow("hello invalid utf-8")
        << rawFrame(FrameType::Hello, hello.mid(FrameHeaderSize, hello.size() - FrameHeaderSize - 4) + "\x03\xff\xfe\xfd");
    QTest::newRow("welcome more players than bytes") << rawFrame(FrameType::Welcome, le32(9) + '\x04' + '\0' + '\x02');
    QTest::newRow("refuse empty") << rawFrame(FrameType::Refuse, {});
    QTest::newRow("query unpadded") << rawFrame(FrameType::Query, QByteArray("GRPL\x01\0\0\0\0\0", 10) + App.toRfc4122());
    // A default Answer still has its full fixed size, so dropping one byte leaves it one short.
    QTest::newRow("answer short") << encode(Answer{}).chopped(1);
    QTest::newRow("send three bytes") << rawFrame(FrameType::Send, le32(1) + "abc");
    QTest::newRow("send no addressee") << rawFrame(FrameType::Send, "ab");
    // One byte past MaxMessageSize, just above the "deliver largest" row that round-trips.
    QTest::newRow("deliver too long") << rawFrame(FrameType::Deliver, le32(1) + QByteArray(MaxMessageSize + 1, 'z'));
    // One byte after the id is enough to be refused.
    QTest::newRow("left long") << rawFrame(FrameType::Left, le32(1) + 'x');
    QTest::newRow("joined no name") << rawFrame(FrameType::Joined, le32(1));
}

void tst_SessionFrames::malformedPayloads()
{
    QFETCH(QByteArray, frame);
    // Read the type and payload by hand: the decoders must refuse the payload themselves.
    QVERIFY(frame.size() >= FrameHeaderSize);
    // The type byte follows the length field. The decoders are called directly, so a header check
    // cannot be what rejects the row.
    const auto type = FrameType(frame.at(LengthFieldSize));
    const QByteArray payload = frame.mid(FrameHeaderSize);
    bool decoded = false;
    switch (type) {
    case FrameType::Hello: decoded = decodeHello(payload).has_value(); break;
    case FrameType::Welcome: decoded = decodeWelcome(payload).has_value(); break;
    case FrameType::Refuse: decoded = decodeRefuse(payload).has_value(); break;
    case FrameType::Query: decoded = decodeQuery(payload).has_value(); break;
    case FrameType::Answer: decoded = decodeAnswer(payload).has_value(); break;
    case FrameType::Joined: decoded = decodeJoined(payload).has_value(); break;
    case FrameType::Left: decoded = decodeLeft(payload).has_value(); break;
    case FrameType::Send:
    case FrameType::Deliver: decoded = decodeEnvelope(payload).has_value(); break;
    // QFAIL returns from the test, so decoded is never checked for such a row.
    default: QFAIL("row of an unexpected type");
    }
    QVERIFY(!decoded);
}

void tst_SessionFrames::textsAreCutAtCharacterBoundaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");

    QTest::newRow("short") << QStringLiteral("Sysop") << 5;
    // The limit is 255 bytes: exactly 255 passes unchanged and 300 is cut to 255.
    QTest::newRow("exactly 255") << QString(255, QLatin1Char('a')) << 255;
    QTest::newRow("ascii too long") << QString(300, QLatin1Char('a')) << 255;
    // U+00E9 takes two bytes in UTF-8, so 127 letters make 254 bytes and a 128th would make 256.
    QTest::newRow("two-byte letters") << QString(200, QChar(0x00E9)) << 254; // 127 letters
    // Each group of four zero bytes becomes one four-byte UTF-8 sequence. 63 of them make 252
    // bytes and a 64th would make 256.
    QTest::newRow("four-byte letters") << QString::fromUtf8(QByteArray(100 * 4, '\0').replace(QByteArray(4, '\0'), "\xF0\x9F\x98\x80"))
                                       << 252;
}

void tst_SessionFrames::textsAreCutAtCharacterBoundaries()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    const QByteArray cut = fitText(text);
    QCOMPARE(cut.size(), bytes);
    // The cut must be a prefix of the text, so no character is split.
    QVERIFY(text.startsWith(QString::fromUtf8(cut)));
    // And it survives the wire.
    const auto f = decodeFrame(encodeJoined({1, text}));
    QVERIFY(f);
    const auto joined = decodeJoined(f->payload);
    QVERIFY(joined);
    // encodeJoined applies the same cut, so the name that arrives equals fitText's result.
    QCOMPARE(joined->name, QString::fromUtf8(cut));
}

void tst_SessionFrames::channelCutsStreamIntoFrames_data()
{
    // Chunk 1 splits every field. Chunk 7 straddles the 5-byte header of one frame and the start
    // of its payload.
    QTest::addColumn<int>("chunk"); // bytes per arrival; 0 = all at once

    QTest::newRow("all at once") << 0;
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("three bytes") << 3;
    QTest::newRow("across headers") << 7;
}

void tst_SessionFrames::channelCutsStreamIntoFrames()
{
    QFETCH(int, chunk);
    const QList<QByteArray> frames{encodeSend(1, "abcd"), encodeFrame(FrameType::Heartbeat),
                                   encodeDeliver(2, QByteArray(300, 'q')), encode(Left{3})};
    QByteArray stream;
    for (const QByteArray &f : frames)
        stream += f;

    auto *device = new FeedDevice;
    FrameChannel channel(device);
    QList<QByteArray> received;
    connect(&channel, &FrameChannel::frameReceived, this, [&](FrameType type, const QByteArray &payload) {
        // Re-encoding what arrives allows a byte-for-byte comparison with the frames that were
        // sent.
        received.append(encodeFrame(type, payload));
    });
    QSignalSpy failed(&channel, &FrameChannel::failed);
    const int step = chunk == 0 ? int(stream.size()) : chunk;
    for (int i = 0; i < stream.size(); i += step)
        device->feed(stream.mid(i, step));
    QCOMPARE(received, frames);
    QCOMPARE(failed.count(), 0);

    channel.send(encode(Left{4}));
    // send passes the bytes to the device unchanged.
    QCOMPARE(device->written, encode(Left{4}));
}

void tst_SessionFrames::channelEndsOnBadLength_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Length 0 leaves no room for a type byte. The all-ones row and the text row give lengths far
    // beyond MaxFrameLength when read as little-endian numbers.
    QTest::newRow("zero length") << le32(0) + "x";
    QTest::newRow("one past the limit") << le32(MaxFrameLength + 1);
    QTest::newRow("all ones") << QByteArray(4, '\xff');
    QTest::newRow("text instead of frames") << QByteArray("GET / HTTP/1.1\r\n\r\n");
}

void tst_SessionFrames::channelEndsOnBadLength()
{
    QFETCH(QByteArray, bytes);
    auto *device = new FeedDevice;
    // Allocated on the heap because an ended channel deletes itself.
    auto *channel = new FrameChannel(device);
    QSignalSpy frames(channel, &FrameChannel::frameReceived);
    QSignalSpy failed(channel, &FrameChannel::failed);
    QSignalSpy destroyed(channel, &QObject::destroyed);
    // A valid heartbeat sits on each side of the bad bytes, so the test can show reading stops at
    // the bad length.
    device->feed(encodeFrame(FrameType::Heartbeat) + bytes + encodeFrame(FrameType::Heartbeat));
    QCOMPARE(frames.count(), 1); // the good frame before; nothing after the bad length
    QCOMPARE(failed.count(), 1);
    QVERIFY(!channel->isOpen());
    // wait runs the event loop, and the deletion only happens there.
    QVERIFY(destroyed.wait(2000)); // an ended channel removes itself
}

void tst_SessionFrames::writerKeepsOrderWhileTheSystemIsFull()
{
    SocketPair pair;
    int wakes = 0;
    StreamWriter writer(pair.fd[0], [&] { ++wakes; });
    QByteArray expected;
    // 300 frames of 1000 to 1299 bytes, 344850 bytes in all, far beyond the 4 KiB buffers. Each
    // frame is filled with its own index byte, so any reordering would show in the comparison.
    for (int i = 0; i < 300; ++i) {
        const QByteArray frame(1000 + i, char(i));
        expected += frame;
        writer.write(frame);
    }
    QVERIFY(writer.pendingBytes() > 0); // the small buffers are full: the rest waits, in order
    QCOMPARE(wakes, 1);                 // the engine is called once, when bytes start to wait
    QByteArray got;
    while (got.size() < expected.size()) {
        const QByteArray some = pair.readSome(2000);
        QVERIFY(!some.isEmpty());
        got += some;
        // Read some bytes, then let the writer push more. It must report success while nothing has
        // failed.
        QVERIFY(writer.flushPending()); // what the engine does when the socket is writable
    }
    QCOMPARE(got, expected);
    QCOMPARE(writer.pendingBytes(), 0);
    QCOMPARE(writer.fault(), StreamWriter::Fault::None);
}

void tst_SessionFrames::writerBreaksOnBacklogAndErrors()
{
    {
        SocketPair pair;
        int wakes = 0;
        StreamWriter writer(pair.fd[0], [&] { ++wakes; });
        // Nobody reads the far end, so full-size messages pile up until the writer gives up at its
        // backlog limit. The loop stops at Broken or after 100 writes.
        const QByteArray frame(MaxMessageSize, 'x');
        StreamWriter::Result last = StreamWriter::Result::Sent;
        for (int i = 0; i < 100 && last != StreamWriter::Result::Broken; ++i)
            last = writer.write(frame);
        QCOMPARE(last, StreamWriter::Result::Broken); // a reader that never reads
        QCOMPARE(writer.fault(), StreamWriter::Fault::Backlog);
        // The callback is expected to have run exactly twice by the time the writer breaks.
        QCOMPARE(wakes, 2);
        // Once broken, the writer stays broken for every later write.
        QCOMPARE(writer.write("more"), StreamWriter::Result::Broken);
    }
    {
        SocketPair pair;
        ::close(pair.fd[1]);
        pair.fd[1] = -1;
        StreamWriter writer(pair.fd[0], {});
        QCOMPARE(writer.write("to nobody"), StreamWriter::Result::Broken);
        QCOMPARE(writer.fault(), StreamWriter::Fault::Error);
    }
}

void tst_SessionFrames::closedWriterWritesNothing()
{
    SocketPair pair;
    StreamWriter writer(pair.fd[0], {});
    QCOMPARE(writer.write("before"), StreamWriter::Result::Sent);
    writer.close();
    // Bytes written before close still arrive, and nothing written afterwards is sent.
    QCOMPARE(writer.write("after"), StreamWriter::Result::Closed);
    QCOMPARE(pair.readSome(100), QByteArray("before"));
    // A timeout of 0 checks without waiting, proving nothing follows "before".
    QCOMPARE(pair.readSome(0), QByteArray());
}

// Runs with a core event loop, which destroyed.wait needs.
QTEST_GUILESS_MAIN(tst_SessionFrames)
#include "tst_sessionframes.moc"
