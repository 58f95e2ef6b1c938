// Session latency against plain TCP on loopback, measured in the same run.
//
// Baseline: a ping-pong of 264 bytes between two QTcpSockets (TCP_NODELAY on both), each
// on its own thread with its own event loop: the same shape as a session, where every
// program has an event loop and talks through sockets, minus the session engine.
//
//  (1) request/answer: a client component sends a 264-byte record to the host's player;
//      the host program's OnMessage answers it; round trip divided by the baseline's.
//  (2) the same between two clients, each message relayed by the host.
//  (3) a directed FindSessions on 127.0.0.1 over the default discovery range.
//
// The machine is shared and noisy: rounds interleave baseline and session runs, each
// ratio is taken within its round, and the median of the rounds' ratios is printed.

#include "TDXPlay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using session::TDXPlay;
using session::TDXPlayPlayer;

namespace {

constexpr int RecordSize = 264;
constexpr int RoundTrips = 1000;
constexpr int Rounds = 15;

/// A thread with an event loop that runs work on itself and waits for it.
class Worker
{
public:
    Worker()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~Worker()
    {
        m_thread.quit();
        m_thread.wait();
    }
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// Microseconds per round trip of a plain TCP ping-pong.
double tcpRoundTrip()
{
    Worker echoThread;
    std::unique_ptr<QTcpServer> server;
    quint16 port = 0;
    echoThread.run([&] {
        server = std::make_unique<QTcpServer>();
        server->listen(QHostAddress::LocalHost, 0);
        port = server->serverPort();
        QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), [&] {
            QTcpSocket *s = server->nextPendingConnection();
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                while (s->bytesAvailable() >= RecordSize)
                    s->write(s->read(RecordSize));
                s->flush();
            });
        });
    });

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    client.waitForConnected(3000);
    client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QByteArray record(RecordSize, 'r');
    QEventLoop loop;
    int left = RoundTrips;
    QObject::connect(&client, &QTcpSocket::readyRead, &loop, [&] {
        while (client.bytesAvailable() >= RecordSize) {
            client.read(RecordSize);
            if (--left == 0) {
                loop.quit();
                return;
            }
            client.write(record);
            client.flush();
        }
    });
    QElapsedTimer timer;
    timer.start();
    client.write(record);
    client.flush();
    loop.exec();
    const double us = double(timer.nsecsElapsed()) / 1000.0 / RoundTrips;
    client.disconnectFromHost();
    echoThread.run([&] { server.reset(); });
    return us;
}

/// Settings for the benchmark's components: the default discovery range, any free ports.
void prepare(TDXPlay &dx)
{
    dx.TCPIPSetting.Enabled = true;
    dx.TCPIPSetting.HostName = QStringLiteral("127.0.0.1");
    dx.TCPIPSetting.Port = 0;
    dx.SelectProvider(QStringLiteral("TCP/IP"));
}

/// A component living on a worker thread of its own: its events run there.
struct RemoteComponent
{
    Worker thread;
    std::unique_ptr<TDXPlay> dx;

    ~RemoteComponent()
    {
        thread.run([this] { dx.reset(); });
    }
};

/// Answers every message with the same bytes, to its sender.
void echoToSender(TDXPlay &dx)
{
    dx.OnMessage = [](TDXPlay &s, const TDXPlayPlayer &from, const char *data, int size) {
        s.SendData(from.Id, data, size);
    };
}

/// Microseconds per round trip from the main thread's component to target and back.
double sessionRoundTrip(TDXPlay &client, quint32 target)
{
    const QByteArray record(RecordSize, 'r');
    QEventLoop loop;
    int left = RoundTrips;
    client.OnMessage = [&](TDXPlay &s, const TDXPlayPlayer &, const char *, int) {
        if (--left == 0)
            loop.quit();
        else
            s.SendData(target, record.constData(), RecordSize);
    };
    QElapsedTimer timer;
    timer.start();
    client.SendData(target, record.constData(), RecordSize);
    loop.exec();
    return double(timer.nsecsElapsed()) / 1000.0 / RoundTrips;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    // The host and the answering client each on a thread of their own, like programs of
    // their own; the asking client on this thread.
    RemoteComponent host;
    quint32 hostId = 0;
    host.thread.run([&] {
        host.dx = std::make_unique<TDXPlay>();
        prepare(*host.dx);
        echoToSender(*host.dx);
        host.dx->OpenSession(true, QStringLiteral("Bench"), QStringLiteral("Host"));
        hostId = host.dx->LocalPlayerId();
    });

    TDXPlay client;
    prepare(client);
    std::vector<double> searchMs;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        client.FindSessions();
        searchMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (!client.FoundSessions().contains(QStringLiteral("Bench"))) {
        std::fprintf(stderr, "the benchmark's host was not found\n");
        return 1;
    }

    RemoteComponent echo;
    quint32 echoId = 0;
    echo.thread.run([&] {
        echo.dx = std::make_unique<TDXPlay>();
        prepare(*echo.dx);
        echo.dx->FindSessions();
        echoToSender(*echo.dx);
        echo.dx->OpenSession(false, QStringLiteral("Bench"), QStringLiteral("Echo"));
        echoId = echo.dx->LocalPlayerId();
    });
    client.OpenSession(false, QStringLiteral("Bench"), QStringLiteral("Client"));

    std::vector<double> tcp, toHost, relayed, ratioHost, ratioRelay;
    for (int round = 0; round < Rounds; ++round) {
        const double base = tcpRoundTrip();
        const double viaHost = sessionRoundTrip(client, hostId);
        const double viaRelay = sessionRoundTrip(client, echoId);
        tcp.push_back(base);
        toHost.push_back(viaHost);
        relayed.push_back(viaRelay);
        ratioHost.push_back(viaHost / base);
        ratioRelay.push_back(viaRelay / base);
    }
    std::printf("baseline: plain TCP ping-pong, 264 bytes, two threads with event loops: %.1f us per round trip\n",
                median(tcp));
    std::printf("(1) client -> host program -> client:          %.1f us, ratio %.2f (goal <= 1.5)\n", median(toHost),
                median(ratioHost));
    std::printf("(2) client -> host -> client -> host -> client: %.1f us, ratio %.2f (goal <= 2.5)\n",
                median(relayed), median(ratioRelay));
    std::printf("(3) directed FindSessions on 127.0.0.1, %d discovery ports: median %.2f ms, worst %.2f ms (goal < 50 ms)\n",
                client.network().discoveryPortCount, median(searchMs),
                *std::max_element(searchMs.begin(), searchMs.end()));

    client.CloseSession();
    echo.thread.run([&] { echo.dx->CloseSession(); });
    host.thread.run([&] { host.dx->CloseSession(); });
    return 0;
}
