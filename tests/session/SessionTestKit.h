#pragma once

// A player for session tests: one session component with every event recorded.

#include "TDXPlay.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

namespace kit {

/// Times small enough for tests, large enough for a loaded machine.
inline session::TDXPlayTiming fastTiming()
{
    session::TDXPlayTiming t;
    t.searchMs = 300;
    t.directedSearchMs = 1500;
    t.heartbeatMs = 50;
    t.peerTimeoutMs = 1500;
    t.handshakeMs = 400;
    t.joinTimeoutMs = 3000;
    return t;
}

/// Discovery on a small range of its own, no broadcast off this machine, Local sockets in
/// a folder of the test's own.
inline session::TDXPlayNetwork testNetwork(quint16 discoveryPort, const QString &localFolder = {})
{
    session::TDXPlayNetwork n;
    n.discoveryPort = discoveryPort;
    n.discoveryPortCount = 4;
    n.broadcast = false;
    n.localFolder = localFolder;
    return n;
}

struct Received
{
    quint32 from = 0;
    QString fromName;
    QByteArray data;
};

/// One session component and what its events reported.
class Player
{
public:
    Player(QString name, const session::TDXPlayNetwork &network, const session::TDXPlayTiming &timing = fastTiming())
        : name(std::move(name))
    {
        dx.setNetwork(network);
        dx.setTiming(timing);
        dx.setExceptionHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception &error) {
                errors.append(QString::fromUtf8(error.what()));
            }
        });
        dx.OnOpen = [this](session::TDXPlay &s) {
            log.append(QStringLiteral("open"));
            namesAtOpen = namesOf(s);
        };
        dx.OnClose = [this](session::TDXPlay &) { log.append(QStringLiteral("close")); };
        dx.OnSessionLost = [this](session::TDXPlay &) { log.append(QStringLiteral("lost")); };
        dx.OnAddPlayer = [this](session::TDXPlay &, const session::TDXPlayPlayer &p) {
            log.append(QStringLiteral("add ") + p.Name);
        };
        dx.OnDeletePlayer = [this](session::TDXPlay &, const session::TDXPlayPlayer &p) {
            log.append(QStringLiteral("delete ") + p.Name);
        };
        dx.OnMessage = [this](session::TDXPlay &, const session::TDXPlayPlayer &from, const char *data, int size) {
            received.append({from.Id, from.Name, QByteArray(data, size)});
        };
    }

    /// Hosts sessionName on the given TCP port (or with the Local provider).
    void host(const QString &sessionName, quint16 port, const QString &provider = QStringLiteral("TCP/IP"))
    {
        dx.TCPIPSetting.Enabled = true;
        dx.TCPIPSetting.HostName = QStringLiteral("127.0.0.1");
        dx.TCPIPSetting.Port = port;
        dx.SelectProvider(provider);
        dx.OpenSession(true, sessionName, name);
    }

    /// Searches hostName and returns what was found.
    QStringList search(const QString &hostName = QStringLiteral("127.0.0.1"), quint16 localPort = 0,
                       const QString &provider = QStringLiteral("TCP/IP"))
    {
        dx.TCPIPSetting.Enabled = true;
        dx.TCPIPSetting.HostName = hostName;
        dx.TCPIPSetting.Port = localPort;
        dx.SelectProvider(provider);
        dx.FindSessions();
        return dx.FoundSessions();
    }

    /// Searches hostName and joins sessionName.
    void join(const QString &sessionName, const QString &hostName = QStringLiteral("127.0.0.1"), quint16 localPort = 0,
              const QString &provider = QStringLiteral("TCP/IP"))
    {
        search(hostName, localPort, provider);
        dx.OpenSession(false, sessionName, name);
    }

    void send(quint32 to, const QByteArray &data) { dx.SendData(to, data.constData(), int(data.size())); }

    quint32 id() const { return dx.LocalPlayerId(); }

    QStringList names() const { return namesOf(dx); }

    static QStringList namesOf(const session::TDXPlay &s)
    {
        QStringList list;
        for (int i = 0; i < s.PlayerCount(); ++i)
            list.append(s.PlayerAt(i).Name);
        return list;
    }

    QList<QByteArray> payloads() const
    {
        QList<QByteArray> list;
        for (const Received &r : received)
            list.append(r.data);
        return list;
    }

    QString name;
    session::TDXPlay dx;
    QStringList log;
    QStringList namesAtOpen;
    QList<Received> received;
    QStringList errors;
};

} // namespace kit
