/*
 * Runs one search of a session folder. start lists the socket files, ranks them by age and calls
 * ask for each one. A socket settles once, through an error, a channel failure or its first frame,
 * and settle counts m_pending down. finish runs once, from the last settle or from the deadline:
 * it sorts the offers by rank, schedules this object's deletion and then calls done.
 */
#include "LocalSessionSearch.h"

#include "FrameChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <algorithm>
#include <memory>

namespace session {

LocalSessionSearch::LocalSessionSearch(std::function<void(SearchOutcome)> done, QObject *parent)
    : QObject(parent), m_done(std::move(done))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &LocalSessionSearch::finish);
}

void LocalSessionSearch::start(const QString &folder, const QString &suffix, const wire::Query &query, int timeoutMs)
{
    m_deadline.start(timeoutMs);
    const QDir dir(folder);
    // QDir::System is needed because sockets are not regular files; Time with Reversed puts the
    // oldest file first, which gets rank 0.
    const QStringList names =
        dir.entryList({QLatin1Char('*') + suffix}, QDir::System | QDir::Files, QDir::Time | QDir::Reversed);
    const QByteArray request = wire::encode(query);
    // Every socket counts before the first is asked: some fail at once, inside ask().
    m_pending = int(names.size());
    for (const QString &name : names) {
        m_rank.insert(dir.filePath(name), int(m_rank.size()));
        ask(dir.filePath(name), request, query.nonce);
    }
    if (m_pending == 0)
        finish();
}

void LocalSessionSearch::ask(const QString &path, const QByteArray &request, quint32 nonce)
{
    auto *socket = new QLocalSocket(this);
    // The flag is shared by every handler of this socket, so an error following a failed channel
    // still counts as one settle.
    auto settled = std::make_shared<bool>(false);
    auto settleOnce = [this, settled] {
        if (!std::exchange(*settled, true))
            settle();
    };
    connect(socket, &QLocalSocket::errorOccurred, this, [socket, path, settleOnce](QLocalSocket::LocalSocketError e) {
        if (e == QLocalSocket::ConnectionRefusedError)
            QFile::remove(path); // nobody listens: its host is gone
        socket->deleteLater();
        settleOnce();
    });
    connect(socket, &QLocalSocket::connected, this, [this, socket, path, request, nonce, settleOnce] {
        // Removes the connection-error handler; from here on, failures arrive through the
        // channel's failed signal instead.
        socket->disconnect(this);
        auto *channel = new FrameChannel(socket, this);
        channel->endsOn(socket, &QLocalSocket::disconnected);
        connect(channel, &FrameChannel::failed, this, settleOnce);
        connect(channel, &FrameChannel::frameReceived, this,
                [this, channel, path, nonce, settleOnce](wire::FrameType type, const QByteArray &payload) {
                    // Any first frame ends the exchange; only an Answer with this search's nonce
                    // and protocol version becomes an offer.
                    const auto answer = type == wire::FrameType::Answer ? wire::decodeAnswer(payload) : std::nullopt;
                    if (answer && answer->nonce == nonce && answer->version == wire::ProtocolVersion)
                        m_offers.append(SessionOffer{*answer, path, 0});
                    channel->disconnect(this);
                    channel->close();
                    settleOnce();
                });
        channel->send(request);
    });
    socket->connectToServer(path);
}

void LocalSessionSearch::settle()
{
    if (--m_pending == 0)
        finish();
}

void LocalSessionSearch::finish()
{
    // A settle that arrives after the deadline has already finished the search changes nothing.
    if (m_finished)
        return;
    m_finished = true;
    m_deadline.stop();
    // The sort is stable and goes by socket rank, so offers appear oldest host first, whatever
    // order their answers came in.
    std::stable_sort(m_offers.begin(), m_offers.end(), [this](const SessionOffer &a, const SessionOffer &b) {
        return m_rank.value(a.address) < m_rank.value(b.address);
    });
    auto done = std::move(m_done);
    const SearchOutcome outcome{m_offers, {}};
    deleteLater();
    done(outcome); // last: it may end the provider, and this search with it
}

} // namespace session
