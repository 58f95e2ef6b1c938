#pragma once

#include "GameMessage.h"
#include "TDXPlay.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/// Where the server tests meet: a discovery range of their own, no broadcast.
inline session::TDXPlayNetwork serverTestNetwork()
{
    session::TDXPlayNetwork network;
    network.discoveryPort = 23610;  // 23610..23613
    network.discoveryPortCount = 4;
    network.broadcast = false;
    return network;
}

/// Short times, with room for a loaded machine.
inline session::TDXPlayTiming serverTestTiming()
{
    session::TDXPlayTiming timing;
    timing.searchMs = 300;
    timing.directedSearchMs = 1500;
    timing.heartbeatMs = 50;
    timing.peerTimeoutMs = 2000;
    timing.handshakeMs = 1000;
    timing.joinTimeoutMs = 3000;
    return timing;
}

/// A bare session component that joins the server's session over loopback, sends game
/// records to the server and keeps every record it receives.
class Guest
{
public:
    explicit Guest(QString name) : name(std::move(name))
    {
        dx.setNetwork(serverTestNetwork());
        dx.setTiming(serverTestTiming());
        dx.setExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                errors.append(QString::fromUtf8(e.what()));
            }
        });
        dx.OnMessage = [this](session::TDXPlay &, const session::TDXPlayPlayer &from, const char *data, int size) {
            if (auto message = messaging::decodeGameMessage(data, size))
                received.append({from.Id, message->Code, message->Text, snapshot ? snapshot() : QString()});
        };
    }

    /// Searches the loopback host and joins the session "Game".
    void join()
    {
        dx.TCPIPSetting.Enabled = true;
        dx.TCPIPSetting.HostName = QStringLiteral("127.0.0.1");
        dx.TCPIPSetting.Port = 0;
        dx.SelectProvider(QStringLiteral("TCP/IP"));
        dx.FindSessions();
        dx.OpenSession(false, QStringLiteral("Game"), name);
    }

    quint32 id() const { return dx.LocalPlayerId(); }

    /// Sends a game record to toId, as the client's move buttons and chat window do.
    void send(quint32 toId, qint32 code, const QString &text = QStringLiteral("None"))
    {
        sendRaw(toId, messaging::encodeGameMessage(code, text));
    }
    void sendRaw(quint32 toId, const QByteArray &data) { dx.SendData(toId, data.constData(), int(data.size())); }

    struct Message
    {
        quint32 from = 0;
        qint32 code = 0;
        QString text;
        QString board;  ///< what snapshot gave when the record arrived
    };

    QList<qint32> codes() const
    {
        QList<qint32> list;
        for (const Message &m : received)
            list.append(m.code);
        return list;
    }

    /// Called as each record arrives, to note what the server showed at that moment.
    std::function<QString()> snapshot;

    QString name;
    session::TDXPlay dx;
    QList<Message> received;
    QStringList errors;
};
