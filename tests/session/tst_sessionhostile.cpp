// Connections that do not keep to the protocol: each is dropped after a bounded wait, and
// everybody else plays on. Hosts that do not keep to it make a join fail with a clear text.

#include "SessionFrames.h"
#include "SessionTestKit.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QtEndian>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <optional>

using kit::Player;
using namespace session::wire;

namespace {

constexpr quint16 Discovery = 23510;     // 23510..23513
constexpr quint16 HostPort = 23520;
constexpr quint16 FakeDiscovery = 23530; // 23530..23533
constexpr quint16 FakePort = 23540;

const QUuid App = session::GridplayApplicationGuid;

// Lays v out lowest byte first: le32(0x01020304) gives the bytes 04 03 02 01. The tests use it to
// build length fields and IDs by hand, including values the encoders would not produce.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

QByteArray rawFrame(quint8 type, const QByteArray &payload)
{
    // The length covers the type byte as well as the payload: rawFrame(200, "abc") gives length 4,
    // then the type byte and "abc", 8 bytes in all.
    return le32(quint32(payload.size() + 1)) + char(type) + payload;
}

/// Cuts one whole frame off the front of buffer, if there is one.
std::optional<Frame> takeFrame(QByteArray &buffer)
{
    // Fewer bytes than the length field itself: nothing can be cut yet, and the buffer is left
    // untouched for the next arrival.
    if (buffer.size() < LengthFieldSize)
        return std::nullopt;
    // The length counts the type byte plus the payload, not the length field, so the whole frame
    // spans LengthFieldSize + length bytes.
    const auto length = qFromLittleEndian<quint32>(buffer.constData());
    // The sum is widened to 64 bits so that a length near 0xffffffff, as the "oversized length"
    // rows send, cannot wrap into a small number.
    if (quint64(buffer.size()) < LengthFieldSize + quint64(length))
        return std::nullopt;
    const auto frame = decodeFrame(buffer.left(LengthFieldSize + qsizetype(length)));
    // The frame's bytes are removed whether or not decodeFrame accepted them.
    buffer.remove(0, LengthFieldSize + qsizetype(length));
    return frame;
}

/// A connection to the host driven byte by byte by the test.
class Raw
{
public:
    // The connection is only started here; connected() then blocks up to 3 seconds for it.
    explicit Raw(quint16 port) { socket.connectToHost(QHostAddress::LocalHost, port); }

    bool connected() { return socket.waitForConnected(3000); }
    void write(const QByteArray &bytes)
    {
        socket.write(bytes);
        // No event loop runs while a script writes, so the test blocks until the bytes have left
        // the socket.
        socket.waitForBytesWritten(1000);
    }
    /// The next frame from the host, skipping heartbeats.
    std::optional<Frame> read(int ms = 3000)
    {
        // One deadline covers every wait in the loop, so a frame that arrives in several pieces
        // still costs at most ms in all.
        QDeadlineTimer deadline(ms);
        for (;;) {
            // Whole frames already buffered are handed out before any waiting, so a single readAll
            // holding several frames yields them one call at a time.
            while (auto f = takeFrame(m_buffer)) {
                if (f->type != FrameType::Heartbeat)
                    return f;
            }
            // waitForReadyRead also returns false when the host hangs up, so a dropped connection
            // ends the read with nothing rather than at the deadline.
            if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
                return std::nullopt;
            m_buffer += socket.readAll();
        }
    }
    /// Waits for the host to hang up; a beating connection keeps sending heartbeats, so
    /// that only its misdeed, not its silence, can be the reason.
    bool closedWithin(int ms, bool beating)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            // The state check catches a connection already gone; otherwise it waits 20 ms at a
            // time, so a beating connection sends a heartbeat about every 20 ms.
            if (socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(20))
                return true;
            if (beating)
                write(encodeFrame(FrameType::Heartbeat));
        }
        return false;
    }

    // Public so tests can set socket options, such as the receive window or read buffer size,
    // directly.
    QTcpSocket socket;

private:
    // Holds bytes read from the socket that do not yet make a whole frame, kept between calls to
    // read.
    QByteArray m_buffer;
};

/// The instance of the session at port, asked over a session connection of its own.
QUuid instanceAt(quint16 port)
{
    // A connection of its own, so the raw connection a test later drives has sent nothing yet when
    // its script starts.
    Raw raw(port);
    if (!raw.connected())
        return {};
    raw.write(encode(Query{ProtocolVersion, 77, App}));
    const auto frame = raw.read();
    // Any other frame, no frame within 3 seconds, or an answer that does not decode leaves a null
    // QUuid; callers check for it with isNull.
    const auto answer = frame && frame->type == FrameType::Answer ? decodeAnswer(frame->payload) : std::nullopt;
    return answer ? answer->instance : QUuid();
}

// What a script needs to forge believable frames: the session's instance for Hello, and real
// player IDs to claim as a sender.
struct Context
{
    QUuid instance;
    quint32 hostId = 0;
    quint32 aliceId = 0;
};

using Script = std::function<void(Raw &, const Context &)>;

/// Joins as "Mallory" the proper way.
void joinAsMallory(Raw &raw, const Context &c)
{
    // Uses the session's real instance and application, so the host admits it and a script can
    // misbehave only after joining.
    raw.write(encode(Hello{ProtocolVersion, App, c.instance, QStringLiteral("Mallory")}));
    const auto welcome = raw.read();
    QVERIFY(welcome && welcome->type == FrameType::Welcome);
}

/// A host of our own making, on a thread of its own (the test's thread waits inside
/// OpenSession): it answers searches properly and treats each connection as told.
class FakeHost
{
public:
    using Behaviour = std::function<void(QTcpSocket &socket, QByteArray &received)>;

    explicit FakeHost(Behaviour behaviour)
    {
        // The context object moves to the thread before start is invoked on it, so start runs
        // there and the server and socket it creates live on that thread.
        m_context.moveToThread(&m_thread);
        m_thread.start();
        // Blocking, so the constructor returns only once the server listens and the discovery
        // socket is bound, and the test may search at once.
        QMetaObject::invokeMethod(&m_context, [this, behaviour] { start(behaviour); }, Qt::BlockingQueuedConnection);
    }
    ~FakeHost()
    {
        // Both objects are deleted on the thread they live on, and while that thread's event loop
        // still runs to carry out this blocking call; only then is it told to quit.
        QMetaObject::invokeMethod(&m_context, [this] { m_server.reset(), m_discovery.reset(); },
                                  Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

private:
    void start(const Behaviour &behaviour)
    {
        m_server = std::make_unique<QTcpServer>();
        m_server->listen(QHostAddress::LocalHost, FakePort);
        // Each accepted socket is a child of the server, so resetting m_server in the destructor
        // also removes every connection.
        QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this, behaviour] {
            QTcpSocket *socket = m_server->nextPendingConnection();
            // Shared so the buffer lives as long as the readyRead handler's copy; it gathers bytes
            // across several arrivals until the behaviour clears it.
            auto received = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, received, behaviour] {
                *received += socket->readAll();
                behaviour(*socket, *received);
            });
        });
        m_discovery = std::make_unique<QUdpSocket>();
        m_discovery->bind(QHostAddress::LocalHost, FakeDiscovery);
        // Datagrams that are not a whole, decodable Query are skipped without an answer.
        QObject::connect(m_discovery.get(), &QUdpSocket::readyRead, m_discovery.get(), [this] {
            while (m_discovery->hasPendingDatagrams()) {
                const QNetworkDatagram d = m_discovery->receiveDatagram();
                const auto frame = decodeFrame(d.data());
                const auto query = frame ? decodeQuery(frame->payload) : std::nullopt;
                if (!query)
                    continue;
                // A fresh instance for each answer, the fake's own port, one player of four, and
                // the name "Fake" that the join tests search for.
                const Answer answer{ProtocolVersion, query->nonce, App, QUuid::createUuid(), FakePort, 1, 4,
                                    QStringLiteral("Fake")};
                // makeReply addresses the answer to whoever sent the query.
                m_discovery->writeDatagram(d.makeReply(encode(answer)));
            }
        });
    }

    QThread m_thread;
    QObject m_context;
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<QUdpSocket> m_discovery;
};

/// Replies once, to the first Hello.
FakeHost::Behaviour reply(const QByteArray &bytes, bool hangUp = false)
{
    // Each batch of received bytes is answered with bytes and then discarded; an empty buffer, as
    // after a clear with nothing new, gets no reply.
    return [bytes, hangUp](QTcpSocket &socket, QByteArray &received) {
        if (received.isEmpty())
            return;
        received.clear();
        socket.write(bytes);
        if (hangUp)
            socket.disconnectFromHost();
    };
}

} // namespace

// Lets QTest::addColumn and QFETCH carry these std::function types as test data.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(FakeHost::Behaviour)

class tst_SessionHostile : public QObject
{
    Q_OBJECT

private slots:
    void hostileConnectionIsDroppedOthersPlayOn_data();
    void hostileConnectionIsDroppedOthersPlayOn();
    void discoveryAnswersOnlyWellFormedQueries();
    void slowReaderGetsEverythingInOrder();
    void peerThatNeverReadsIsDropped();
    void hostileHostFailsTheJoinClearly_data();
    void hostileHostFailsTheJoinClearly();
    void hostileHostAfterWelcomeLosesTheSession();
};

void tst_SessionHostile::hostileConnectionIsDroppedOthersPlayOn_data()
{
    QTest::addColumn<Script>("script");
    // A connection that was admitted shows up in both players' logs as an add, then a delete.
    QTest::addColumn<bool>("admitted"); // joined properly before misbehaving
    QTest::addColumn<int>("refusal");   // the Refuse reason it gets first, 0 for none
    QTest::addColumn<bool>("beating");  // sends heartbeats while it waits to be dropped

    // A script that writes fixed bytes and ignores the context; bytes({}) writes nothing at all,
    // which is how the silent rows are made.
    auto bytes = [](const QByteArray &b) { return Script([b](Raw &r, const Context &) { r.write(b); }); };
    // Any of application and instance that is not to match is replaced by a new random UUID.
    auto hello = [](quint16 version, bool sameApp, bool sameInstance, const QString &name) {
        return Script([=](Raw &r, const Context &c) {
            r.write(encode(Hello{version, sameApp ? App : QUuid::createUuid(),
                                 sameInstance ? c.instance : QUuid::createUuid(), name}));
        });
    };
    // Joins properly first, so the script that follows is judged as the conduct of an admitted
    // player.
    auto joined = [](const Script &then) {
        return Script([then](Raw &r, const Context &c) {
            joinAsMallory(r, c);
            then(r, c);
        });
    };

    QTest::newRow("garbage") << bytes("GET / HTTP/1.1\r\nHost: gridplay\r\n\r\n") << false << 0 << false;
    // One byte past the largest length allowed, followed by a few bytes of body.
    QTest::newRow("oversized length") << bytes(le32(MaxFrameLength + 1) + "xxxx") << false << 0 << false;
    // A length of 0 leaves no room even for the type byte.
    QTest::newRow("zero length") << bytes(le32(0)) << false << 0 << false;
    // Promises 100 bytes but sends 10, so the host has to stop waiting for the rest after a
    // bounded time.
    QTest::newRow("truncated frame") << bytes(le32(100) + "0123456789") << false << 0 << false;
    QTest::newRow("silence") << bytes({}) << false << 0 << false;
    QTest::newRow("unknown frame type") << bytes(rawFrame(200, "abc")) << false << 0 << false;
    // A Send frame before any Hello.
    QTest::newRow("message before joining") << bytes(encodeSend(0, "abcd")) << false << 0 << false;
    QTest::newRow("wrong version") << hello(ProtocolVersion + 1, true, true, "Mallory") << false
                                   << int(RefuseReason::VersionMismatch) << false;
    QTest::newRow("another game") << hello(ProtocolVersion, false, true, "Mallory") << false
                                  << int(RefuseReason::WrongApplication) << false;
    QTest::newRow("ended session") << hello(ProtocolVersion, true, false, "Mallory") << false
                                   << int(RefuseReason::NoSuchSession) << false;
    QTest::newRow("no name") << hello(ProtocolVersion, true, true, "") << false << int(RefuseReason::BadName) << false;

    // Deliver is a frame the host sends to players; here a player sends it, naming Alice as the
    // sender.
    QTest::newRow("claims another sender") << joined([](Raw &r, const Context &c) {
        r.write(encodeDeliver(c.aliceId, "forged by Mallory"));
    }) << true << 0 << true;
    QTest::newRow("claims the host") << joined([](Raw &r, const Context &c) {
        r.write(encodeDeliver(c.hostId, "forged by Mallory"));
    }) << true << 0 << true;
    QTest::newRow("message below 4 bytes") << joined([](Raw &r, const Context &c) {
        // A Send frame whose payload is the recipient's four ID bytes followed by only three bytes
        // of message.
        r.write(rawFrame(quint8(FrameType::Send), le32(c.aliceId) + "abc"));
    }) << true << 0 << true;
    QTest::newRow("second hello") << joined(hello(ProtocolVersion, true, true, "Mallory")) << true << 0 << true;
    QTest::newRow("speaks as the host") << joined([](Raw &r, const Context &) {
        // Joined announcements come from the host; a player sending one tries to add a "Ghost"
        // player.
        r.write(encodeJoined({5, QStringLiteral("Ghost")}));
    }) << true << 0 << true;
    QTest::newRow("oversized length after joining") << joined(bytes(QByteArray(4, '\xff'))) << true << 0 << true;
    // Not beating, since heartbeat bytes would be taken as the rest of the unfinished frame.
    QTest::newRow("stops in mid-frame") << joined(bytes(le32(50) + "01234")) << true << 0 << false;
    // Admitted, then completely silent, so only the peer time-out can drop it.
    QTest::newRow("no heartbeats") << joined(bytes({})) << true << 0 << false;
}

void tst_SessionHostile::hostileConnectionIsDroppedOthersPlayOn()
{
    QFETCH(Script, script);
    QFETCH(bool, admitted);
    QFETCH(int, refusal);
    QFETCH(bool, beating);

    const auto net = kit::testNetwork(Discovery);
    Player host(QStringLiteral("Sysop"), net);
    Player alice(QStringLiteral("Alice"), net);
    host.host(QStringLiteral("Game"), HostPort);
    alice.join(QStringLiteral("Game"));
    // Alice is fully admitted before the intruder connects, so the logs compared later have a
    // fixed order.
    QTRY_COMPARE(host.dx.PlayerCount(), 2);
    // Fetched over a connection of its own, so scripts can present the session's real instance.
    const Context context{instanceAt(host.dx.SessionPort()), host.id(), alice.id()};
    QVERIFY(!context.instance.isNull());

    Raw raw(host.dx.SessionPort());
    QVERIFY(raw.connected());
    script(raw, context);
    // A refusal has to arrive before the hang-up, and its reason must match the row.
    if (refusal != 0) {
        const auto frame = raw.read();
        QVERIFY(frame && frame->type == FrameType::Refuse);
        QCOMPARE(int(decodeRefuse(frame->payload)->reason), refusal);
    }
    // Dropped within the handshake or heartbeat time, with some room for a loaded machine.
    const auto t = kit::fastTiming();
    QVERIFY(raw.closedWithin(std::max(t.handshakeMs, t.peerTimeoutMs) + 3000, beating));

    // Connections that never got in must leave no trace in either player's log.
    const QStringList seen = admitted ? QStringList{"add Mallory", "delete Mallory"} : QStringList{};
    QTRY_COMPARE(host.log, QStringList({"open", "add Sysop", "add Alice"}) + seen);
    QTRY_COMPARE(alice.log, QStringList({"open", "add Alice"}) + seen);

    // The others play on, and nothing forged reached anyone.
    alice.send(host.id(), "still here");
    // The host sends to ID 0 and Alice must receive it, which shows broadcasting still works after
    // the drop.
    host.send(0, "me too");
    QTRY_COMPARE(host.payloads(), QList<QByteArray>{"still here"});
    QTRY_COMPARE(alice.payloads(), QList<QByteArray>{"me too"});
    // The sender IDs show that no forged Deliver got through under a false name.
    QCOMPARE(host.received.first().from, alice.id());
    QCOMPARE(alice.received.first().from, host.id());
    QCOMPARE(host.names(), QStringList({"Sysop", "Alice"}));
    QCOMPARE(alice.names(), QStringList({"Alice", "Sysop"}));
}

void tst_SessionHostile::discoveryAnswersOnlyWellFormedQueries()
{
    Player host(QStringLiteral("Sysop"), kit::testNetwork(Discovery));
    host.host(QStringLiteral("Game"), HostPort);
    QUdpSocket udp;
    udp.connectToHost(QHostAddress::LocalHost, host.dx.DiscoveryPort());
    QVERIFY(udp.waitForConnected(1000));

    // The first payload byte after the frame header is overwritten with 'X'.
    QByteArray badMagic = encode(Query{ProtocolVersion, 1, App});
    badMagic[FrameHeaderSize] = 'X';
    const QList<QByteArray> malformed{
        "garbage",
        {},
        encode(Query{ProtocolVersion, 2, App}).chopped(1),          // cut short
        encode(Query{ProtocolVersion, 3, App}) + "x",               // too long
        badMagic,
        encode(Query{ProtocolVersion + 1, 4, App}),                 // a version we do not speak
        encode(Answer{ProtocolVersion, 5, App, {}, 1, 1, 4, "x"}),  // not a query
        QByteArray(2000, '\x01'),
    };
    for (const QByteArray &d : malformed)
        udp.write(d);
    udp.write(encode(Query{ProtocolVersion, 99, App}));

    // The host answers in order: the first answer is the one to the only good query.
    QVERIFY(udp.waitForReadyRead(3000));
    const QNetworkDatagram d = udp.receiveDatagram();
    const auto frame = decodeFrame(d.data());
    QVERIFY(frame && frame->type == FrameType::Answer);
    const auto answer = decodeAnswer(frame->payload);
    QVERIFY(answer);
    // Nonce 99 belongs only to the well-formed query, so this answer can be matched to it.
    QCOMPARE(answer->nonce, 99u);
    QCOMPARE(answer->sessionName, QStringLiteral("Game"));
    QCOMPARE(answer->sessionPort, HostPort);
    // Only the host is in the session, so the count must be 1.
    QCOMPARE(answer->players, quint8(1));
    QCOMPARE(answer->maxPlayers, quint8(4));
    QCOMPARE(answer->application, App);
}

void tst_SessionHostile::slowReaderGetsEverythingInOrder()
{
    Player host(QStringLiteral("Sysop"), kit::testNetwork(Discovery));
    host.host(QStringLiteral("Game"), HostPort);
    Raw raw(host.dx.SessionPort());
    QVERIFY(raw.connected());
    // A small window: the system holds little, the rest waits in the host for the reader.
    raw.socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 65536);
    // Mallory only joins here, so no ID for Alice is needed and 0 fills that field.
    joinAsMallory(raw, {instanceAt(host.dx.SessionPort()), host.id(), 0});

    // Nearly 4 MB, all sent before the first byte is read; below the host's backlog limit.
    constexpr int Count = 60;
    // The host sits at index 0, so once the count reaches 2, index 1 is Mallory.
    QTRY_COMPARE(host.dx.PlayerCount(), 2);
    const quint32 mallory = host.dx.PlayerAt(1).Id;
    for (int i = 0; i < Count; ++i)
        host.send(mallory, QByteArray(MaxMessageSize, char('A' + i % 26)));
    for (int i = 0; i < Count; ++i) {
        // Up to 10 seconds per message, as the host hands the backlog over only as fast as the
        // small window drains.
        const auto frame = raw.read(10000);
        QVERIFY2(frame, qPrintable(QStringLiteral("message %1 missing").arg(i)));
        QCOMPARE(frame->type, FrameType::Deliver);
        const auto e = decodeEnvelope(frame->payload);
        QVERIFY(e);
        QCOMPARE(e->peer, host.id());
        QCOMPARE(e->data, QByteArray(MaxMessageSize, char('A' + i % 26)));
    }
}

void tst_SessionHostile::peerThatNeverReadsIsDropped()
{
    const auto net = kit::testNetwork(Discovery);
    Player host(QStringLiteral("Sysop"), net);
    Player alice(QStringLiteral("Alice"), net);
    host.host(QStringLiteral("Game"), HostPort);
    alice.join(QStringLiteral("Game"));
    Raw raw(host.dx.SessionPort());
    QVERIFY(raw.connected());
    joinAsMallory(raw, {instanceAt(host.dx.SessionPort()), host.id(), alice.id()});
    raw.socket.setReadBufferSize(1); // from now on nothing more is taken from the system
    QTRY_COMPARE(host.dx.PlayerCount(), 3);

    // Mallory keeps its connection alive but reads nothing; the host gives up on it once
    // too much waits for it (not for silence: Mallory keeps beating), and Alice plays on.
    const quint32 mallory = host.dx.PlayerAt(2).Id;
    const QByteArray big(MaxMessageSize, 'x');
    QDeadlineTimer deadline(10000);
    // The loop ends as soon as the host drops Mallory, or after 10 seconds; the count check after
    // it tells the two apart.
    for (int i = 0; host.dx.PlayerCount() == 3 && !deadline.hasExpired(); ++i) {
        if (i < 1000) // 65 MB, far past the limit and the system's own buffers
            host.send(mallory, big);
        // A heartbeat every turn, so Mallory is never silent and the drop can only come from the
        // unread backlog.
        raw.write(encodeFrame(FrameType::Heartbeat));
        // The host and Alice run on this thread, so their engines move only while events are
        // processed here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCOMPARE(host.dx.PlayerCount(), 2);
    QTRY_COMPARE(host.log.last(), QStringLiteral("delete Mallory"));
    QTRY_COMPARE(alice.log.last(), QStringLiteral("delete Mallory"));
    host.send(alice.id(), "fine");
    QTRY_COMPARE(alice.payloads(), QList<QByteArray>{"fine"});
}

void tst_SessionHostile::hostileHostFailsTheJoinClearly_data()
{
    QTest::addColumn<FakeHost::Behaviour>("behaviour");
    QTest::addColumn<QString>("error");

    const QString notUnderstood = QStringLiteral("The session host answered in a form this program does not understand");
    // Does nothing with what it receives, so only the join time-out can end the attempt.
    QTest::newRow("never answers") << FakeHost::Behaviour([](QTcpSocket &, QByteArray &) {})
                                   << QStringLiteral("The session host did not answer in time");
    QTest::newRow("garbage") << reply("HTTP/1.1 400 Bad Request\r\n\r\n") << notUnderstood;
    QTest::newRow("a player's frame") << reply(encodeSend(0, "abcd")) << notUnderstood;
    QTest::newRow("malformed welcome") << reply(rawFrame(quint8(FrameType::Welcome), "xx")) << notUnderstood;
    // A well-formed Welcome whose assigned player ID is 0 must still be refused by the joiner.
    QTest::newRow("welcome with ID 0") << reply(encode(Welcome{0, 4, "Fake", {{9, "Host"}}})) << notUnderstood;
    QTest::newRow("refused: version") << reply(encode(Refuse{RefuseReason::VersionMismatch}))
                                      << QStringLiteral("The session host uses another version of the session protocol");
    QTest::newRow("refused: full") << reply(encode(Refuse{RefuseReason::SessionFull}))
                                   << QStringLiteral("The session 'Fake' is full");
    // Writes nothing back and hangs up as soon as the joiner's first bytes arrive.
    QTest::newRow("hangs up") << reply({}, true)
                              << QStringLiteral("The session host at 127.0.0.1 cannot be reached: the connection was closed");
}

void tst_SessionHostile::hostileHostFailsTheJoinClearly()
{
    QFETCH(FakeHost::Behaviour, behaviour);
    QFETCH(QString, error);
    FakeHost fake(behaviour);
    auto timing = kit::fastTiming();
    // A short join time-out keeps the "never answers" row quick.
    timing.joinTimeoutMs = 500;
    Player alice(QStringLiteral("Alice"), kit::testNetwork(FakeDiscovery), timing);
    // Confirms that discovery of the fake host works, so a failure below belongs to the session
    // connection.
    QCOMPARE(alice.search(), QStringList{"Fake"});
    QString text;
    try {
        // The join must throw; if it did not, text would stay empty and the comparison below would
        // fail.
        alice.dx.OpenSession(false, QStringLiteral("Fake"), QStringLiteral("Alice"));
    } catch (const session::EDXPlayError &e) {
        text = e.message();
    }
    QCOMPARE(text, error);
    QVERIFY(!alice.dx.Opened());
    // A join that fails must report no events at all, not even "open".
    QVERIFY(alice.log.isEmpty());
}

void tst_SessionHostile::hostileHostAfterWelcomeLosesTheSession()
{
    // Welcomed properly, then spoken to in nonsense: the session is lost, nothing delivered.
    FakeHost fake([](QTcpSocket &socket, QByteArray &received) {
        if (received.isEmpty())
            return;
        received.clear();
        // Admits Alice with ID 0x90000000 in a session that also holds player 9, "Host".
        socket.write(encode(Welcome{0x90000000u, 4, "Fake", {{9, "Host"}}}));
        socket.write(encodeDeliver(9, "real"));
        // A Deliver whose payload is the four ID bytes plus only two more, a frame the joiner must
        // treat as a fault.
        socket.write(rawFrame(quint8(FrameType::Deliver), le32(9) + "ab"));
        // Sent after the fault; the expected payloads show it is never delivered.
        socket.write(encodeDeliver(9, "after the fault"));
    });
    Player alice(QStringLiteral("Alice"), kit::testNetwork(FakeDiscovery));
    QCOMPARE(alice.search(), QStringList{"Fake"});
    alice.dx.OpenSession(false, QStringLiteral("Fake"), QStringLiteral("Alice"));
    QCOMPARE(alice.namesAtOpen, QStringList({"Alice", "Host"}));
    QCOMPARE(alice.id(), 0x90000000u);
    QTRY_COMPARE(alice.log, QStringList({"open", "add Alice", "lost"}));
    QCOMPARE(alice.payloads(), QList<QByteArray>{"real"});
    // Losing the session empties the player list.
    QCOMPARE(alice.dx.PlayerCount(), 0);
}

// QCoreApplication only, no GUI needed.
QTEST_GUILESS_MAIN(tst_SessionHostile)
#include "tst_sessionhostile.moc"
