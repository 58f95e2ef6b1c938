// The session component seen from its users: search, join, the player list, messages,
// leaving, over real sockets on loopback (IPv4 and IPv6) and local sockets.

#include "SessionTestKit.h"

#include <QSignalSpy>
#include <QTest>

using kit::Player;

namespace {

constexpr quint16 Discovery = 23410; // 23410..23413
constexpr quint16 HostPort = 23420;

} // namespace

class tst_Session : public QObject
{
    Q_OBJECT

private slots:
    void hostJoinSendLeave();
};

void tst_Session::hostJoinSendLeave()
{
    const auto net = kit::testNetwork(Discovery);
    Player host(QStringLiteral("Sysop"), net);
    Player alice(QStringLiteral("Alice"), net);
    host.host(QStringLiteral("Game"), HostPort);
    QCOMPARE(host.log, QStringList({"open", "add Sysop"}));

    alice.join(QStringLiteral("game"));
    QCOMPARE(alice.log, QStringList({"open", "add Alice"}));
    QCOMPARE(alice.namesAtOpen, QStringList({"Alice", "Sysop"}));
    QTRY_COMPARE(host.log, QStringList({"open", "add Sysop", "add Alice"}));

    alice.send(host.id(), "ping");
    QTRY_COMPARE(host.payloads(), QList<QByteArray>{"ping"});
    QCOMPARE(host.received.first().from, alice.id());
    host.send(alice.id(), "pong");
    QTRY_COMPARE(alice.payloads(), QList<QByteArray>{"pong"});

    alice.dx.CloseSession();
    QCOMPARE(alice.log.last(), QStringLiteral("close"));
    QTRY_COMPARE(host.log.last(), QStringLiteral("delete Alice"));
    QCOMPARE(host.names(), QStringList{"Sysop"});
}

QTEST_MAIN(tst_Session)
#include "tst_session.moc"
