// The session component seen from its users: errors, search, join, the player list,
// messages and leaving, over real sockets on loopback (IPv4 and IPv6) and local sockets.

#include "SessionTestKit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <memory>

using kit::Player;
using session::EDXPlayError;
using session::TDXPlay;

using Action = std::function<void(Player &)>;
// Registering Action lets the errorTexts data table carry each step to run as a std::function that
// takes the player.
Q_DECLARE_METATYPE(Action)

namespace {

// These tests use ports of their own. The discovery range spans four ports, matching the count
// testNetwork sets, and tests host on HostPort and HostPort + 1.
constexpr quint16 Discovery = 23410; // 23410..23413
constexpr quint16 HostPort = 23420;  // and a few above
// The port from which clientTakesNextFreeLocalPort starts looking for a client's local port.
constexpr quint16 ClientPort = 23460;

// Every player built with Net searches and announces on this same discovery range, with broadcast
// off.
const auto Net = kit::testNetwork(Discovery);

/// The first port from port upwards that a client could bind now (one in TIME_WAIT after
/// an earlier run is not free).
quint16 firstFreePort(quint16 port)
{
    // Each pass binds a fresh socket exclusively. The socket is destroyed at the end of the pass,
    // which releases the port again, so the caller gets a port that was free a moment ago: 23461
    // when 23460 is held.
    for (;; ++port) {
        QTcpSocket probe;
        if (probe.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress))
            return port;
    }
}

/// The error text that action throws, or "" when it throws nothing.
QString errorOf(const std::function<void()> &action)
{
    // Only EDXPlayError is caught; any other exception leaves errorOf and fails the test.
    try {
        action();
    } catch (const EDXPlayError &e) {
        return e.message();
    }
    return {};
}

/// A host, two players joined to it, each having seen all the others arrive.
struct ThreePlayers
{
    // Each join returns once the joiner's own events have run, but the other players may not yet
    // know of it. Tests call settled() before relying on the full lists.
    ThreePlayers()
    {
        host.host(QStringLiteral("Game"), HostPort);
        alice.join(QStringLiteral("Game"));
        bob.join(QStringLiteral("Game"));
    }

    bool settled() const
    {
        return host.dx.PlayerCount() == 3 && alice.dx.PlayerCount() == 3 && bob.dx.PlayerCount() == 3;
    }

    // Any name other than "host" and "alice" gives Bob.
    Player &byName(const QString &name) { return name == "host" ? host : name == "alice" ? alice : bob; }

    // The players are members, so they exist before the constructor body hosts and joins, and all
    // three components go away with the fixture.
    Player host{QStringLiteral("Sysop"), Net};
    Player alice{QStringLiteral("Alice"), Net};
    Player bob{QStringLiteral("Bob"), Net};
};

} // namespace

class tst_Session : public QObject
{
    Q_OBJECT

private slots:
    void errorTexts_data();
    void errorTexts();
    void hostJoinSendLeave();
    void blankSessionNameIsAccepted();
    void searchFindsEveryHostOnThisMachine_data();
    void searchFindsEveryHostOnThisMachine();
    void searchLeavesOutOtherGamesAndFullSessions();
    void joinTakesFirstMatchIgnoringCase();
    void hostPortInUseFailsClearly();
    void clientTakesNextFreeLocalPort();
    void playerListOrderAndIds();
    void messagesReachTheirAddressees_data();
    void messagesReachTheirAddressees();
    void sendToSelfIsHandledBeforeSendDataReturns();
    void longBurstArrivesWholeInOrder();
    void ownEventsComeFirstAndEventsRunInNestedLoops();
    void ownEventsComeFirstEvenWhenOnOpenWaits();
    void closeSessionLeavesQuietlyForOneself();
    void closedHostEndsTheSessionForEveryone();
    void handlerExceptionsAreReportedAndDeliveryGoesOn();
    void destroyingAnOpenComponentLeavesSilently();
    void defaultsOfBothProgramsFindEachOther();
    void localProviderPlaysWithinThisComputer();
    void localProviderRefusesAnOpenFolder();
};

void tst_Session::errorTexts_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("text");

    // notConnected is the text raised by each action that needs a provider while none is selected.
    const QString notConnected = QStringLiteral("TDXPlay component is not connected now.");
    const QString illegal = QStringLiteral("The message form is illegal");
    // The provider name is given in lower case. The rows using it get past the provider check to
    // the name checks, so "tcp/ip" selects the TCP/IP provider.
    auto tcp = [](Player &p) {
        p.dx.TCPIPSetting.Enabled = true;
        p.dx.TCPIPSetting.HostName = QStringLiteral("127.0.0.1");
        p.dx.SelectProvider(QStringLiteral("tcp/ip"));
    };

    // OpenSession checks the provider, then the session name, then the player name.
    QTest::newRow("host without provider")
        << Action([](Player &p) { p.dx.OpenSession(true, QString(), QString()); }) << notConnected;
    QTest::newRow("join without provider")
        << Action([](Player &p) { p.dx.OpenSession(false, QStringLiteral("Game"), QStringLiteral("Ann")); }) << notConnected;
    QTest::newRow("no session name before no player name")
        << Action([=](Player &p) { tcp(p), p.dx.OpenSession(true, QString(), QString()); })
        << QStringLiteral("Session name is not specified");
    QTest::newRow("no player name")
        << Action([=](Player &p) { tcp(p), p.dx.OpenSession(true, QStringLiteral("Game"), QString()); })
        << QStringLiteral("Player name is not specified");
    QTest::newRow("join a name that was not found")
        << Action([=](Player &p) { tcp(p), p.dx.OpenSession(false, QStringLiteral("No Such"), QStringLiteral("Ann")); })
        << QStringLiteral("Session 'No Such' not found");
    QTest::newRow("provider released by CloseSession")
        << Action([=](Player &p) { tcp(p), p.dx.CloseSession(), p.dx.OpenSession(true, "Game", "Ann"); }) << notConnected;
    QTest::newRow("search without provider") << Action([](Player &p) { p.dx.FindSessions(); }) << notConnected;
    QTest::newRow("unknown provider")
        << Action([](Player &p) { p.dx.SelectProvider(QStringLiteral("IPX")); })
        << QStringLiteral("The provider 'IPX' is not installed");
    QTest::newRow("modem search")
        << Action([](Player &p) { p.dx.SelectProvider(QStringLiteral("Modem")), p.dx.FindSessions(); })
        << QStringLiteral("The modem provider is not available yet.");
    QTest::newRow("modem host")
        << Action([](Player &p) { p.dx.SelectProvider(QStringLiteral("MODEM")), p.dx.OpenSession(true, "Game", "Ann"); })
        << QStringLiteral("The modem provider is not available yet.");
    // Sizes 0, 1 and 3 give the illegal-form error even with no session open, and 3 bytes fail
    // while open too. Four bytes while closed send nothing and raise nothing.
    for (int size : {0, 1, 3}) {
        QTest::addRow("send %d bytes while closed", size)
            << Action([size](Player &p) { p.dx.SendData(0, "abcd", size); }) << illegal;
    }
    QTest::newRow("send 3 bytes while open")
        << Action([](Player &p) { p.host(QStringLiteral("Game"), HostPort), p.dx.SendData(0, "abc", 3); }) << illegal;
    QTest::newRow("send 4 bytes while closed: nothing, silently")
        << Action([](Player &p) { p.dx.SendData(0, "abcd", 4); }) << QString();
    // PlayerAt on an empty list names the index in its error.
    QTest::newRow("player index out of bounds")
        << Action([](Player &p) { p.dx.PlayerAt(0); }) << QStringLiteral("List index out of bounds (0)");
}

void tst_Session::errorTexts()
{
    QFETCH(Action, action);
    QFETCH(QString, text);
    Player p(QStringLiteral("Ann"), Net);
    // Only the row whose tag contains "while open" hosts a session. Every other row must leave the
    // component closed, with no events and no players.
    const bool host = QByteArray(QTest::currentDataTag()).contains("while open");
    QCOMPARE(errorOf([&] { action(p); }), text);
    QCOMPARE(p.dx.Opened(), host);
    if (!host) {
        QVERIFY(p.log.isEmpty());
        QCOMPARE(p.dx.PlayerCount(), 0);
    }
    // Every row whose tag names a provider must leave none selected, including a selection that
    // failed.
    if (QByteArray(QTest::currentDataTag()).contains("provider"))
        QCOMPARE(p.dx.SelectedProvider(), QString()); // a failed selection selects nothing
}

void tst_Session::hostJoinSendLeave()
{
    Player host(QStringLiteral("Sysop"), Net);
    Player alice(QStringLiteral("Alice"), Net);
    host.host(QStringLiteral("Game"), HostPort);
    // The host's own events run inside OpenSession: "open" first, then the arrival of its own
    // player.
    QCOMPARE(host.log, QStringList({"open", "add Sysop"}));
    QVERIFY(host.dx.IsHost());
    QCOMPARE(host.dx.SessionPort(), HostPort);
    // The host takes one discovery port from Net's four-port range.
    QVERIFY(host.dx.DiscoveryPort() >= Discovery && host.dx.DiscoveryPort() < Discovery + 4);

    alice.join(QStringLiteral("Game"));
    QCOMPARE(alice.log, QStringList({"open", "add Alice"}));
    // The list at the joiner's open holds its own player first, then the players already present.
    QCOMPARE(alice.namesAtOpen, QStringList({"Alice", "Sysop"}));
    QVERIFY(!alice.dx.IsHost());
    // The host learns of Alice over the network, so its log is waited for.
    QTRY_COMPARE(host.log, QStringList({"open", "add Sysop", "add Alice"}));

    alice.send(host.id(), "ping");
    QTRY_COMPARE(host.payloads(), QList<QByteArray>{"ping"});
    // Each delivery carries the sender's ID and name.
    QCOMPARE(host.received.first().from, alice.id());
    QCOMPARE(host.received.first().fromName, QStringLiteral("Alice"));
    host.send(alice.id(), "pong");
    QTRY_COMPARE(alice.payloads(), QList<QByteArray>{"pong"});
    QCOMPARE(alice.received.first().from, host.id());

    alice.dx.CloseSession();
    // Alice's own close is reported before CloseSession returns; the host hears of her leaving
    // later.
    QCOMPARE(alice.log.last(), QStringLiteral("close"));
    QTRY_COMPARE(host.log.last(), QStringLiteral("delete Alice"));
    QCOMPARE(host.names(), QStringList{"Sysop"});
}

void tst_Session::blankSessionNameIsAccepted()
{
    Player host(QStringLiteral("Sysop"), Net);
    Player alice(QStringLiteral("Alice"), Net);
    // A name made of blanks is neither refused nor trimmed. Search lists it as given, and a join
    // by the same blanks finds it.
    host.host(QStringLiteral("   "), HostPort);
    QCOMPARE(alice.search(), QStringList{"   "});
    alice.dx.OpenSession(false, QStringLiteral("   "), QStringLiteral("Alice"));
    QTRY_COMPARE(host.names(), QStringList({"Sysop", "Alice"}));
}

void tst_Session::searchFindsEveryHostOnThisMachine_data()
{
    QTest::addColumn<QString>("hostName");

    QTest::newRow("IPv4 address") << QStringLiteral("127.0.0.1");
    QTest::newRow("IPv6 address") << QStringLiteral("::1");
    QTest::newRow("host name") << QStringLiteral("localhost");
    // An empty host name searches the local network as well as this machine.
    QTest::newRow("empty: the local network and this machine") << QString();
}

void tst_Session::searchFindsEveryHostOnThisMachine()
{
    QFETCH(QString, hostName);
    Player first(QStringLiteral("First"), Net);
    Player second(QStringLiteral("Second"), Net);
    Player alice(QStringLiteral("Alice"), Net);
    first.host(QStringLiteral("One"), HostPort);
    second.host(QStringLiteral("Two"), HostPort + 1);
    // Two hosts on one machine take different discovery ports from the range, which is how one
    // search reaches both.
    QVERIFY(first.dx.DiscoveryPort() != second.dx.DiscoveryPort());

    // Each session once (a name resolving to IPv4 and IPv6 reaches a host twice), in the
    // order of the hosts' discovery ports.
    QCOMPARE(alice.search(hostName), QStringList({"One", "Two"}));

    // And a session found there can be joined and played.
    alice.dx.OpenSession(false, QStringLiteral("Two"), QStringLiteral("Alice"));
    alice.send(second.id(), "over there");
    QTRY_COMPARE(second.payloads(), QList<QByteArray>{"over there"});
    // Joining "Two" adds Alice to the second host only.
    QCOMPARE(first.dx.PlayerCount(), 1);
}

void tst_Session::searchLeavesOutOtherGamesAndFullSessions()
{
    Player other(QStringLiteral("Other"), Net);
    // A fresh GUID marks a different game. The other players keep their default GUID, so this
    // session is left out of their searches.
    other.dx.GUID = QUuid::createUuid();
    other.host(QStringLiteral("Other game"), HostPort);
    Player host(QStringLiteral("Sysop"), Net);
    host.dx.MaxPlayers = 2; // the host and one more
    host.host(QStringLiteral("Game"), HostPort + 1);
    Player alice(QStringLiteral("Alice"), Net);
    Player bob(QStringLiteral("Bob"), Net);

    // Both searches run before Alice joins, so Bob's list still holds "Game".
    QCOMPARE(alice.search(), QStringList{"Game"});
    QCOMPARE(bob.search(), QStringList{"Game"});
    alice.dx.OpenSession(false, QStringLiteral("Game"), QStringLiteral("Alice"));
    QTRY_COMPARE(host.dx.PlayerCount(), 2);

    // Bob's list is older than the session's filling up: the host refuses him.
    QCOMPARE(errorOf([&] { bob.dx.OpenSession(false, QStringLiteral("game"), QStringLiteral("Bob")); }),
             QStringLiteral("The session 'Game' is full"));
    // A refused join leaves Bob closed and raises no events. The error names the session as
    // hosted, "Game", although Bob asked for "game".
    QVERIFY(!bob.dx.Opened());
    QVERIFY(bob.log.isEmpty());
    // A full session is no longer listed.
    QCOMPARE(bob.search(), QStringList());

    // A place comes free: the session is listed again.
    alice.dx.CloseSession();
    QTRY_COMPARE(host.dx.PlayerCount(), 1);
    // After Alice leaves, the session has a free place and is listed again.
    QCOMPARE(bob.search(), QStringList{"Game"});
}

void tst_Session::joinTakesFirstMatchIgnoringCase()
{
    Player first(QStringLiteral("First"), Net);
    Player second(QStringLiteral("Second"), Net);
    Player alice(QStringLiteral("Alice"), Net);
    first.host(QStringLiteral("Game"), HostPort);
    second.host(QStringLiteral("GAME"), HostPort + 1);
    // Names that differ only in case are listed as separate sessions.
    QCOMPARE(alice.search(), QStringList({"Game", "GAME"}));
    // The name matches both sessions case-insensitively. The first in the list, First's "Game", is
    // joined, and Second gains no player.
    alice.dx.OpenSession(false, QStringLiteral("gAmE"), QStringLiteral("Alice"));
    QCOMPARE(alice.namesAtOpen, QStringList({"Alice", "First"}));
    QTRY_COMPARE(first.dx.PlayerCount(), 2);
    QCOMPARE(second.dx.PlayerCount(), 1);
}

void tst_Session::hostPortInUseFailsClearly()
{
    QTcpServer squatter;
    // The squatter holds HostPort on every IPv4 address, so hosting there must fail.
    QVERIFY(squatter.listen(QHostAddress::AnyIPv4, HostPort));
    Player host(QStringLiteral("Sysop"), Net);
    QCOMPARE(errorOf([&] { host.host(QStringLiteral("Game"), HostPort); }),
             QStringLiteral("Port %1 is already in use; choose another port for the session").arg(HostPort));
    QVERIFY(!host.dx.Opened());
    QVERIFY(host.log.isEmpty());
    // A failed host keeps the provider selected, unlike CloseSession, so host() can be called
    // again with another port.
    QCOMPARE(host.dx.SelectedProvider(), QStringLiteral("TCP/IP")); // ready for another try
}

void tst_Session::clientTakesNextFreeLocalPort()
{
    Player host(QStringLiteral("Sysop"), Net);
    host.host(QStringLiteral("Game"), HostPort);
    // The port Alice asks for and gets.
    const quint16 port = firstFreePort(ClientPort);
    QTcpSocket squatter; // takes a port above, so the second client goes further
    // The squatter holds the next free port above, so Bob, who asks for Alice's port, must pass
    // both to reach above. For example: port 23460, squatter 23461, above 23462.
    QVERIFY(squatter.bind(QHostAddress::AnyIPv4, firstFreePort(port + 1), QAbstractSocket::DontShareAddress));
    const quint16 above = firstFreePort(port + 1);

    Player alice(QStringLiteral("Alice"), Net);
    Player bob(QStringLiteral("Bob"), Net);
    Player carol(QStringLiteral("Carol"), Net);
    alice.join(QStringLiteral("Game"), QStringLiteral("127.0.0.1"), port);
    bob.join(QStringLiteral("Game"), QStringLiteral("127.0.0.1"), port);
    // Local port 0 leaves the choice of port to the component, which must still report a real one.
    carol.join(QStringLiteral("Game"), QStringLiteral("127.0.0.1"), 0);
    QCOMPARE(alice.dx.SessionPort(), port);
    QCOMPARE(bob.dx.SessionPort(), above);
    QVERIFY(carol.dx.SessionPort() != 0);
    // All three clients reach the host, whatever port each one took.
    QTRY_COMPARE(host.dx.PlayerCount(), 4);
}

void tst_Session::playerListOrderAndIds()
{
    Player host(QStringLiteral("Sysop"), Net);
    Player alice(QStringLiteral("Alice"), Net);
    Player bob(QStringLiteral("Bob"), Net);
    Player carol(QStringLiteral("Carol"), Net);
    // Unusable and repeated draws are drawn again; IDs at and above 2^31 are normal.
    auto draws = std::make_shared<std::deque<quint32>>(std::deque<quint32>{
        0u, 0xFFFFFFFFu, 0x80000000u, 0x80000000u, 0u, 0xFFFFFFFEu, 1u, 0xFFFFFFFFu, 0x7FFFFFFFu});
    // The host draws the IDs of its own player and of each joiner from this queue, in order. Once
    // the queue is empty, every draw gives 99.
    host.dx.setPlayerIdGenerator([draws] {
        const quint32 v = draws->empty() ? 99u : draws->front();
        if (!draws->empty())
            draws->pop_front();
        return v;
    });
    host.host(QStringLiteral("Game"), HostPort);
    alice.join(QStringLiteral("Game"));
    bob.join(QStringLiteral("Game"));
    // Alice must see Bob before Carol joins, so Bob is in her list ahead of Carol and the order of
    // arrivals checked below is fixed.
    QTRY_COMPARE(alice.dx.PlayerCount(), 3);
    carol.join(QStringLiteral("Game"));
    QTRY_VERIFY(host.dx.PlayerCount() == 4 && alice.dx.PlayerCount() == 4 && bob.dx.PlayerCount() == 4);

    // Traced through the draws: 0 and 0xFFFFFFFF are drawn again, and the host gets 0x80000000.
    // Its repeat and the next 0 are drawn again, Alice gets 0xFFFFFFFE and Bob gets 1. Then
    // 0xFFFFFFFF is drawn again, and Carol gets 0x7FFFFFFF.
    QCOMPARE(host.id(), 0x80000000u);
    QCOMPARE(alice.id(), 0xFFFFFFFEu);
    QCOMPARE(bob.id(), 1u);
    QCOMPARE(carol.id(), 0x7FFFFFFFu);

    // Own player first, then those present at the open in the host's order, then arrivals.
    QCOMPARE(host.names(), QStringList({"Sysop", "Alice", "Bob", "Carol"}));
    QCOMPARE(alice.names(), QStringList({"Alice", "Sysop", "Bob", "Carol"}));
    QCOMPARE(bob.names(), QStringList({"Bob", "Sysop", "Alice", "Carol"}));
    QCOMPARE(carol.namesAtOpen, QStringList({"Carol", "Sysop", "Alice", "Bob"}));
    for (Player *p : {&host, &alice, &bob, &carol}) {
        QCOMPARE(p->dx.PlayerAt(0).Id, p->id());
        // Every component reports the host's ID, and each flags only its own player, at index 0,
        // as local.
        QCOMPARE(p->dx.HostPlayerId(), host.id());
        for (int i = 0; i < p->dx.PlayerCount(); ++i)
            QCOMPARE(p->dx.PlayerAt(i).IsRemote, i != 0);
    }
    QCOMPARE(alice.dx.PlayerAt(3).Id, 0x7FFFFFFFu);
    QCOMPARE(bob.log, QStringList({"open", "add Bob", "add Carol"})); // present players not announced
    QCOMPARE(carol.log, QStringList({"open", "add Carol"}));

    // A leaver is removed everywhere; those behind move up.
    alice.dx.CloseSession();
    // A closed component no longer knows a host and reports ID 0.
    QCOMPARE(alice.dx.HostPlayerId(), 0u);
    QTRY_VERIFY(host.dx.PlayerCount() == 3 && bob.dx.PlayerCount() == 3 && carol.dx.PlayerCount() == 3);
    QCOMPARE(host.names(), QStringList({"Sysop", "Bob", "Carol"}));
    QCOMPARE(bob.names(), QStringList({"Bob", "Sysop", "Carol"}));
    QCOMPARE(carol.names(), QStringList({"Carol", "Sysop", "Bob"}));
    QCOMPARE(carol.log, QStringList({"open", "add Carol", "delete Alice"}));
}

void tst_Session::messagesReachTheirAddressees_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("to"); // a player, "all", or "nobody" (an ID not in the session)
    QTest::addColumn<QStringList>("receivers");

    QTest::newRow("player to all") << "alice" << "all" << QStringList({"host", "bob"});
    QTest::newRow("host to all") << "host" << "all" << QStringList({"alice", "bob"});
    QTest::newRow("player to player") << "alice" << "bob" << QStringList({"bob"});
    QTest::newRow("player to host") << "alice" << "host" << QStringList({"host"});
    QTest::newRow("host to player") << "host" << "bob" << QStringList({"bob"});
    QTest::newRow("player to unknown ID") << "bob" << "nobody" << QStringList();
    QTest::newRow("host to unknown ID") << "host" << "nobody" << QStringList();
}

void tst_Session::messagesReachTheirAddressees()
{
    QFETCH(QString, sender);
    QFETCH(QString, to);
    QFETCH(QStringList, receivers);
    ThreePlayers s;
    QTRY_VERIFY(s.settled());
    Player &from = s.byName(sender);
    // ID 0 addresses every player; "nobody" is a fixed ID used as the address of no player.
    const quint32 toId = to == "all" ? 0u : to == "nobody" ? 0x12345678u : s.byName(to).id();

    // A record of 264 bytes, all 'r'.
    const QByteArray record(264, 'r');
    from.send(toId, record);
    // Messages from one sender arrive in order: once the closing mark is everywhere, the
    // record has arrived wherever it will.
    from.send(0, "mark");
    const QStringList everyone{"host", "alice", "bob"};
    for (const QString &name : everyone) {
        if (name != sender)
            QTRY_VERIFY(s.byName(name).payloads().contains("mark"));
    }
    for (const QString &name : everyone) {
        Player &p = s.byName(name);
        // Addressees get the record and then the mark. The sender gets neither, since a message to
        // all leaves the sender out. Everyone else gets only the mark.
        const QList<QByteArray> expected = receivers.contains(name) ? QList<QByteArray>{record, "mark"}
                                           : name == sender       ? QList<QByteArray>{}
                                                                  : QList<QByteArray>{"mark"};
        QCOMPARE(p.payloads(), expected);
        for (const kit::Received &r : std::as_const(p.received)) {
            QCOMPARE(r.from, from.id()); // stamped by the host with the real sender
            QCOMPARE(r.fromName, from.name);
        }
    }
}

void tst_Session::sendToSelfIsHandledBeforeSendDataReturns()
{
    ThreePlayers s;
    for (Player *p : {&s.host, &s.alice}) {
        // Sending to oneself runs OnMessage inside SendData, so the payload is already there when
        // send returns.
        p->send(p->id(), "self");
        QCOMPARE(p->payloads(), QList<QByteArray>{"self"}); // no event loop in between
        QCOMPARE(p->received.first().from, p->id());
    }
    s.alice.send(0, "mark");
    QTRY_VERIFY(s.bob.payloads().contains("mark"));
    // Bob got only the mark, so the self-addressed messages did not travel to other players.
    QCOMPARE(s.bob.payloads(), QList<QByteArray>{"mark"});
}

void tst_Session::longBurstArrivesWholeInOrder()
{
    ThreePlayers s;
    QTRY_VERIFY(s.settled());
    constexpr int Count = 3000;
    QList<QByteArray> sent;
    for (int i = 0; i < Count; ++i) {
        // Each message starts with its index in six digits, then adds i % 700 copies of one
        // letter: i = 701 gives "000701" and one 'z'. Even i go to Bob alone and odd i to
        // everyone, so Bob receives all 3000 and the host the 1500 odd ones.
        QByteArray m = QByteArray::number(i).rightJustified(6, '0');
        m += QByteArray(i % 700, char('a' + i % 26)); // 6 to 705 bytes
        sent.append(m);
        s.alice.send(i % 2 ? 0 : s.bob.id(), m);
    }
    QList<QByteArray> toAll;
    for (int i = 1; i < Count; i += 2)
        toAll.append(sent.at(i));
    // Longer waits apply here, as thousands of messages must arrive.
    QTRY_COMPARE_WITH_TIMEOUT(s.bob.payloads().size(), Count, 20000);
    // Bob's payloads must equal the sent list exactly: nothing lost, split, merged or reordered.
    QCOMPARE(s.bob.payloads(), sent);
    QTRY_COMPARE_WITH_TIMEOUT(s.host.payloads().size(), toAll.size(), 20000);
    QCOMPARE(s.host.payloads(), toAll);
}

void tst_Session::ownEventsComeFirstAndEventsRunInNestedLoops()
{
    Player host(QStringLiteral("Sysop"), Net);
    Player bob(QStringLiteral("Bob"), Net);
    Player alice(QStringLiteral("Alice"), Net);
    host.host(QStringLiteral("Game"), HostPort);
    bob.join(QStringLiteral("Game"));
    // Like the game's placement: the host greets each joiner at once.
    host.dx.OnAddPlayer = [&host](TDXPlay &dx, const session::TDXPlayPlayer &p) {
        host.log.append("add " + p.Name);
        dx.SendData(p.Id, "welcome", 7);
    };
    // Bob speaks to everyone as soon as Alice's arrival reaches him.
    bob.dx.OnAddPlayer = [&bob](TDXPlay &dx, const session::TDXPlayPlayer &p) {
        bob.log.append("add " + p.Name);
        dx.SendData(0, "hi all", 6);
    };

    alice.join(QStringLiteral("Game"));
    // The own events ran inside OpenSession, before anything that followed the join.
    QCOMPARE(alice.log, QStringList({"open", "add Alice"}));
    QCOMPARE(alice.namesAtOpen, QStringList({"Alice", "Sysop", "Bob"}));
    // No message reached Alice before OpenSession returned, although both greetings were set off
    // by her arrival.
    QVERIFY(alice.received.isEmpty());

    // Events also run inside a nested event loop, as while a modal dialog is open.
    QEventLoop modal;
    // The timer ends the loop after 10 seconds if the two messages never come.
    QTimer::singleShot(10000, &modal, &QEventLoop::quit);
    alice.dx.OnMessage = [&](TDXPlay &, const session::TDXPlayPlayer &from, const char *data, int size) {
        alice.received.append({from.Id, from.Name, QByteArray(data, size)});
        // The replacement handler still records each message, then ends the nested loop on the
        // second.
        if (alice.received.size() == 2)
            modal.quit();
    };
    modal.exec();
    QList<QByteArray> got = alice.payloads(); // two senders: either may come first
    std::sort(got.begin(), got.end());
    // Sorting removes the order between the two senders; only the fact that both arrived is
    // checked.
    QCOMPARE(got, QList<QByteArray>({"hi all", "welcome"}));
}

void tst_Session::ownEventsComeFirstEvenWhenOnOpenWaits()
{
    Player host(QStringLiteral("Sysop"), Net);
    Player bob(QStringLiteral("Bob"), Net);
    Player alice(QStringLiteral("Alice"), Net);
    host.host(QStringLiteral("Game"), HostPort);
    bob.join(QStringLiteral("Game"));
    // Bob must be known to the host before the new handler is set, so that only Alice's arrival
    // sets off the greeting.
    QTRY_COMPARE(host.dx.PlayerCount(), 2);
    host.dx.OnAddPlayer = [&host](TDXPlay &dx, const session::TDXPlayPlayer &p) {
        host.log.append("add " + p.Name);
        // The greeting goes to every player, Alice and Bob included.
        dx.SendData(0, "hello", 5);
    };
    alice.dx.OnMessage = [&alice](TDXPlay &, const session::TDXPlayPlayer &, const char *data, int size) {
        alice.log.append("message " + QString::fromLatin1(data, size));
    };
    // OnOpen waits in an event loop of its own, as under a modal error box, until the
    // host's greeting has gone out; it must still come after Alice's own events.
    bool greeted = false;
    alice.dx.OnOpen = [&](TDXPlay &) {
        alice.log.append("open");
        // qWaitFor runs the event loop until Bob has the greeting, so Alice's copy may come in
        // while her OnOpen is still running. The log below shows it is delivered only after "add
        // Alice".
        greeted = QTest::qWaitFor([&] { return bob.payloads().contains("hello"); }, 5000);
    };
    alice.join(QStringLiteral("Game"));
    QVERIFY(greeted);
    QTRY_COMPARE(alice.log, QStringList({"open", "add Alice", "message hello"}));
}

void tst_Session::closeSessionLeavesQuietlyForOneself()
{
    ThreePlayers s;
    QTRY_VERIFY(s.settled());
    s.alice.dx.CloseSession();
    // Alice's log holds Bob's arrival because she joined before him. Closing adds "close" and
    // empties her list.
    QCOMPARE(s.alice.log, QStringList({"open", "add Alice", "add Bob", "close"}));
    QCOMPARE(s.alice.dx.PlayerCount(), 0);
    QVERIFY(!s.alice.dx.Opened());
    // Closing also deselects the provider.
    QCOMPARE(s.alice.dx.SelectedProvider(), QString());
    s.alice.dx.CloseSession(); // harmless, and no second OnClose
    QCOMPARE(s.alice.log.count("close"), 1);

    // The other players see Alice leave.
    QTRY_COMPARE(s.host.log.last(), QStringLiteral("delete Alice"));
    QTRY_COMPARE(s.bob.log.last(), QStringLiteral("delete Alice"));

    // Selecting a provider closes an open session with every effect of CloseSession.
    s.bob.dx.SelectProvider(QStringLiteral("TCP/IP"));
    // Bob's own close is reported at once, and the host then removes him.
    QCOMPARE(s.bob.log.last(), QStringLiteral("close"));
    QCOMPARE(s.bob.dx.PlayerCount(), 0);
    QTRY_COMPARE(s.host.names(), QStringList{"Sysop"});
    QCOMPARE(s.host.log, QStringList({"open", "add Sysop", "add Alice", "add Bob", "delete Alice", "delete Bob"}));
}

void tst_Session::closedHostEndsTheSessionForEveryone()
{
    ThreePlayers s;
    QTRY_VERIFY(s.settled());
    s.host.dx.CloseSession();
    QCOMPARE(s.host.log.last(), QStringLiteral("close"));
    for (Player *p : {&s.alice, &s.bob}) {
        // Each guest is told the session was lost, with no close or delete events, and is left
        // closed with an empty list.
        QTRY_COMPARE(p->log.last(), QStringLiteral("lost"));
        QVERIFY(!p->dx.Opened());
        QCOMPARE(p->dx.PlayerCount(), 0);
        QVERIFY(!p->log.join(' ').contains("delete"));
        QVERIFY(!p->log.contains("close"));
        p->dx.CloseSession(); // no session was open any more: no OnClose
        QVERIFY(!p->log.contains("close"));
    }
    // With the host gone, the search finds nothing.
    QCOMPARE(s.alice.search(), QStringList());
}

void tst_Session::handlerExceptionsAreReportedAndDeliveryGoesOn()
{
    ThreePlayers s;
    QTRY_VERIFY(s.settled());
    s.bob.dx.OnMessage = [&](TDXPlay &, const session::TDXPlayPlayer &, const char *data, int size) {
        // Each message is recorded before the throw, so "bad!" appears in the payloads too.
        s.bob.received.append({0, {}, QByteArray(data, size)});
        if (QByteArray(data, size) == "bad!")
            throw EDXPlayError(QStringLiteral("handler failed"));
    };
    s.alice.send(s.bob.id(), "bad!");
    s.alice.send(s.bob.id(), "good");
    QTRY_COMPARE(s.bob.payloads(), QList<QByteArray>({"bad!", "good"}));
    // The thrown error goes to the exception handler Player installs, which stores its text. The
    // session stays open and the next message is delivered.
    QCOMPARE(s.bob.errors, QStringList{"handler failed"});
    QVERIFY(s.bob.dx.Opened());

    // A handler may replace itself while it runs; the next message meets the new one.
    QStringList seen;
    s.bob.dx.OnMessage = [&seen](TDXPlay &dx, const session::TDXPlayPlayer &, const char *data, int size) {
        const QString first = QString::fromLatin1(data, size);
        // Assigning OnMessage while the handler runs replaces it for later messages; the running
        // handler then goes on using only its local copy.
        dx.OnMessage = [&seen](TDXPlay &, const session::TDXPlayPlayer &, const char *d, int n) {
            seen.append("second " + QString::fromLatin1(d, n));
        };
        seen.append("first " + first); // still running after its replacement
    };
    s.alice.send(s.bob.id(), "one.");
    s.alice.send(s.bob.id(), "two.");
    QTRY_COMPARE(seen, QStringList({"first one.", "second two."}));
}

void tst_Session::destroyingAnOpenComponentLeavesSilently()
{
    Player host(QStringLiteral("Sysop"), Net);
    host.host(QStringLiteral("Game"), HostPort);
    QStringList aliceLog;
    {
        Player alice(QStringLiteral("Alice"), Net);
        alice.join(QStringLiteral("Game"));
        QTRY_COMPARE(host.dx.PlayerCount(), 2);
        // Handlers whose owner outlives the component: none may run during destruction.
        alice.dx.OnClose = [&](TDXPlay &) { aliceLog.append("close"); };
        alice.dx.OnDeletePlayer = [&](TDXPlay &, const session::TDXPlayPlayer &) { aliceLog.append("delete"); };
        alice.dx.OnSessionLost = [&](TDXPlay &) { aliceLog.append("lost"); };
    }
    // Destroying Alice while her session was open ran none of her handlers, yet the host still
    // learns that she left.
    QVERIFY(aliceLog.isEmpty());
    QTRY_COMPARE(host.log.last(), QStringLiteral("delete Alice"));
}

void tst_Session::defaultsOfBothProgramsFindEachOther()
{
    // The programs' own settings: host port 4747, client 127.0.0.1 and port 4646, and the
    // well-known discovery ports. Other sessions on this machine may be found as well.
    Player host(QStringLiteral("Sysop"), Net);
    Player guest(QStringLiteral("Player"), Net);
    // An empty network brings back the defaults, with the well-known discovery ports, in place of
    // the test range.
    host.dx.setNetwork({});
    guest.dx.setNetwork({});
    // The process ID gives the session a name unlike other sessions on this machine, which this
    // search may also find.
    const QString name = QStringLiteral("Defaults %1").arg(QCoreApplication::applicationPid());
    if (!errorOf([&] { host.host(name, 4747); }).isEmpty())
        host.host(name, 0); // a real server holds 4747 here: any port, still found by discovery
    // The guest searches with local port 4646, as the client program does.
    QVERIFY(guest.search(QStringLiteral("127.0.0.1"), 4646).contains(name));
    guest.dx.OpenSession(false, name, QStringLiteral("Player"));
    // The client takes 4646 or the next free port above it.
    QVERIFY(guest.dx.SessionPort() >= 4646);
    QTRY_COMPARE(host.names(), QStringList({"Sysop", "Player"}));
}

void tst_Session::localProviderPlaysWithinThisComputer()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder of this test's own inside the temporary directory, so its sockets and permissions
    // are under the test's control.
    const QString folder = dir.filePath(QStringLiteral("sessions"));
    const auto net = kit::testNetwork(Discovery, folder);

    // A socket whose host died without removing it.
    QVERIFY(QDir().mkdir(folder));
    // Owner-only rights, 0700, which the Local provider accepts; localProviderRefusesAnOpenFolder
    // shows that 0755 is refused.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
    const QByteArray stale = QFile::encodeName(folder + QStringLiteral("/dead.session"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, stale.constData(), sizeof addr.sun_path - 1);
    // bind creates the socket file, and closing without unlinking leaves it behind, as a host that
    // died would.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);

    Player host(QStringLiteral("Sysop"), net);
    Player alice(QStringLiteral("Alice"), net);
    host.host(QStringLiteral("Here"), 0, QStringLiteral("Local"));
    // Local sessions use no TCP port, so the port reads 0.
    QCOMPARE(host.dx.SessionPort(), quint16(0));
    QCOMPARE(alice.search(QString(), 0, QStringLiteral("Local")), QStringList{"Here"});
    // By the time the search returns, the stale socket file is gone, and it was not listed.
    QVERIFY(!QFile::exists(QFile::decodeName(stale)));
    // The lower-case name still finds "Here".
    alice.dx.OpenSession(false, QStringLiteral("here"), QStringLiteral("Alice"));
    QCOMPARE(alice.namesAtOpen, QStringList({"Alice", "Sysop"}));
    alice.send(host.id(), "local ping");
    QTRY_COMPARE(host.payloads(), QList<QByteArray>{"local ping"});
    host.send(0, "local pong");
    QTRY_COMPARE(alice.payloads(), QList<QByteArray>{"local pong"});

    host.dx.CloseSession();
    QTRY_COMPARE(alice.log.last(), QStringLiteral("lost"));
    // Closing the host removes its socket, leaving the folder with no files or sockets.
    QCOMPARE(QDir(folder).entryList(QDir::System | QDir::Files), QStringList()); // no socket left behind
}

void tst_Session::localProviderRefusesAnOpenFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 0755 lets others read and enter the folder, which the Local provider refuses when it is
    // selected.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    Player p(QStringLiteral("Ann"), kit::testNetwork(Discovery, dir.path()));
    const QString error = errorOf([&] { p.dx.SelectProvider(QStringLiteral("Local")); });
    QCOMPARE(error, QStringLiteral("The folder for local sessions, %1, is not safe: it must belong to you and be "
                                   "closed to others").arg(dir.path()));
    // The failed selection leaves no provider selected.
    QCOMPARE(p.dx.SelectedProvider(), QString());
}

// QTEST_GUILESS_MAIN runs these tests without a GUI application, since only the session component
// is under test.
QTEST_GUILESS_MAIN(tst_Session)
#include "tst_session.moc"
