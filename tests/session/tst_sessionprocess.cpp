// Peers in processes of their own that the test kills, stops or keeps busy: the others
// learn of a dead peer within 3 seconds, and a busy program stalls nobody.
//
// The executable plays the other process itself: "--child host|join ..." (see runChild).

#include "SessionTestKit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>

#include <unistd.h>

using kit::Player;

namespace {

constexpr quint16 Discovery = 23610; // 23610..23613
constexpr quint16 HostPort = 23620;
constexpr int BusyMs = 1500;

const auto Net = kit::testNetwork(Discovery);

/// Times whose peer time-out is far below the host's busy spell.
session::TDXPlayTiming shortTimeouts()
{
    auto t = kit::fastTiming();
    t.peerTimeoutMs = 400;
    return t;
}

/// The other process: hosts or joins, reports "ready <id>", then plays until killed or
/// until its parent goes away (its standard input closes).
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    if (args.size() < 2)
        return 2;
    const bool shortTimes = args.value(1) == QLatin1String("short");
    Player player(QStringLiteral("Child"), Net, shortTimes ? shortTimeouts() : session::TDXPlayTiming{});
    player.dx.OnMessage = [](session::TDXPlay &dx, const session::TDXPlayPlayer &from, const char *data, int size) {
        if (QByteArray(data, size) != "busy")
            return;
        // A program that does not come back to its event loop for a while.
        QElapsedTimer spell;
        spell.start();
        while (spell.elapsed() < BusyMs) {
        }
        dx.SendData(from.Id, "done", 4);
    };
    try {
        if (args.at(0) == QLatin1String("host"))
            player.host(QStringLiteral("Remote"), HostPort);
        else
            player.join(QStringLiteral("Remote"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "child failed: %s\n", e.what());
        return 1;
    }
    std::printf("ready %u\n", player.id());
    std::fflush(stdout);
    QSocketNotifier parentGone(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&parentGone, &QSocketNotifier::activated, &app, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            app.quit();
    });
    return app.exec();
}

/// A child process in the session, as host or joiner.
class Child
{
public:
    Child(const QString &role, bool shortTimes = false)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--child"), role, shortTimes ? QStringLiteral("short") : QStringLiteral("normal")});
    }
    ~Child()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    /// Waits for the child to stand in the session; its player ID.
    quint32 waitReady()
    {
        QDeadlineTimer deadline(10000);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return 0;
        }
        const QByteArray line = m_process.readLine().trimmed();
        return line.startsWith("ready ") ? line.mid(6).toUInt() : 0;
    }

    void signal(int sig)
    {
        // A finished child has no ID any more, and kill(0) would hit this whole group.
        if (const qint64 pid = m_process.processId(); pid > 0)
            ::kill(pid_t(pid), sig);
    }

private:
    QProcess m_process;
};

} // namespace

class tst_SessionProcess : public QObject
{
    Q_OBJECT

private slots:
    void deadPeerIsAnnouncedWithinThreeSeconds_data();
    void deadPeerIsAnnouncedWithinThreeSeconds();
    void deadHostLosesTheSessionWithinThreeSeconds_data();
    void deadHostLosesTheSessionWithinThreeSeconds();
    void busyHostStallsNobody();
};

void tst_SessionProcess::deadPeerIsAnnouncedWithinThreeSeconds_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("killed") << int(SIGKILL);
    QTest::newRow("stopped, as with a pulled cable") << int(SIGSTOP);
}

void tst_SessionProcess::deadPeerIsAnnouncedWithinThreeSeconds()
{
    QFETCH(int, sig);
    // The defaults' timing: the 3 seconds are the players' promise.
    Player host(QStringLiteral("Sysop"), Net, session::TDXPlayTiming{});
    Player alice(QStringLiteral("Alice"), Net, session::TDXPlayTiming{});
    host.host(QStringLiteral("Remote"), HostPort);
    Child child(QStringLiteral("join"));
    QVERIFY(child.waitReady() != 0);
    alice.join(QStringLiteral("Remote"));
    QTRY_COMPARE(host.names(), QStringList({"Sysop", "Child", "Alice"}));
    QCOMPARE(alice.names(), QStringList({"Alice", "Sysop", "Child"}));

    child.signal(sig);
    QTRY_COMPARE_WITH_TIMEOUT(host.log.last(), QStringLiteral("delete Child"), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(alice.log.last(), QStringLiteral("delete Child"), 3000);
    QCOMPARE(host.names(), QStringList({"Sysop", "Alice"}));
    QCOMPARE(alice.names(), QStringList({"Alice", "Sysop"}));
    alice.send(0, "on we go");
    QTRY_COMPARE(host.payloads(), QList<QByteArray>{"on we go"});
    child.signal(SIGKILL);
}

void tst_SessionProcess::deadHostLosesTheSessionWithinThreeSeconds_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("killed") << int(SIGKILL);
    QTest::newRow("stopped, as with a pulled cable") << int(SIGSTOP);
}

void tst_SessionProcess::deadHostLosesTheSessionWithinThreeSeconds()
{
    QFETCH(int, sig);
    Child child(QStringLiteral("host"));
    QVERIFY(child.waitReady() != 0);
    Player alice(QStringLiteral("Alice"), Net, session::TDXPlayTiming{});
    Player bob(QStringLiteral("Bob"), Net, session::TDXPlayTiming{});
    alice.join(QStringLiteral("Remote"));
    bob.join(QStringLiteral("Remote"));
    QTRY_COMPARE(alice.names(), QStringList({"Alice", "Child", "Bob"}));

    child.signal(sig);
    for (Player *p : {&alice, &bob}) {
        QTRY_COMPARE_WITH_TIMEOUT(p->log.last(), QStringLiteral("lost"), 3000);
        QCOMPARE(p->dx.PlayerCount(), 0); // emptied silently
        QVERIFY(!p->log.join(' ').contains("delete"));
        QVERIFY(!p->dx.Opened());
    }
    child.signal(SIGKILL);
}

void tst_SessionProcess::busyHostStallsNobody()
{
    Child child(QStringLiteral("host"), true);
    const quint32 hostId = child.waitReady();
    QVERIFY(hostId != 0);
    Player alice(QStringLiteral("Alice"), Net, shortTimeouts());
    Player bob(QStringLiteral("Bob"), Net, shortTimeouts());
    alice.join(QStringLiteral("Remote"));
    bob.join(QStringLiteral("Remote"));
    QTRY_COMPARE(alice.dx.PlayerCount(), 3);

    // The host's program stays away from its event loop for much longer than a peer may
    // stay silent; its engine keeps relaying and keeping the heartbeats.
    QStringList timeline;
    bob.dx.OnMessage = [&](session::TDXPlay &, const session::TDXPlayPlayer &, const char *data, int size) {
        timeline.append("bob got " + QString::fromLatin1(data, size));
    };
    alice.dx.OnMessage = [&](session::TDXPlay &, const session::TDXPlayPlayer &, const char *data, int size) {
        timeline.append("alice got " + QString::fromLatin1(data, size));
    };
    alice.send(hostId, "busy");
    alice.send(bob.id(), "msg1");
    QTRY_VERIFY(timeline.contains("bob got msg1"));
    alice.send(bob.id(), "msg2");
    QTRY_VERIFY(timeline.contains("bob got msg2"));
    QTRY_VERIFY_WITH_TIMEOUT(timeline.contains("alice got done"), 3 * BusyMs);
    QCOMPARE(timeline, QStringList({"bob got msg1", "bob got msg2", "alice got done"}));
    QCOMPARE(alice.log, QStringList({"open", "add Alice", "add Bob"}));
    QCOMPARE(bob.log, QStringList({"open", "add Bob"}));
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    tst_SessionProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionprocess.moc"
