#include "LocalProvider.h"

#include "ErrorTexts.h"
#include "FrameChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace session {

namespace {

const QString SocketSuffix = QStringLiteral(".session");

/// One search over the folder's sockets: a query to each, finished when every socket has
/// answered or failed, or at the time-out. Stale sockets (nobody listens) are removed.
class LocalSearch : public QObject
{
public:
    LocalSearch(const QString &folder, const wire::Query &query, int timeoutMs, std::function<void(SearchOutcome)> done,
                QObject *parent)
        : QObject(parent), m_done(std::move(done))
    {
        connect(&m_deadline, &QTimer::timeout, this, &LocalSearch::finish);
        m_deadline.setSingleShot(true);
        m_deadline.start(timeoutMs);
        const QDir dir(folder);
        const QStringList names = dir.entryList({QLatin1Char('*') + SocketSuffix}, QDir::System | QDir::Files, QDir::Name);
        const QByteArray request = wire::encode(query);
        // Every socket counts before the first is asked: some fail at once, inside ask().
        m_pending = int(names.size());
        for (const QString &name : names)
            ask(dir.filePath(name), request, query.nonce);
    }

    void checkDone()
    {
        if (m_pending == 0)
            finish();
    }

private:
    void ask(const QString &path, const QByteArray &request, quint32 nonce)
    {
        auto *socket = new QLocalSocket(this);
        auto settled = std::make_shared<bool>(false);
        auto settle = [this, settled] {
            if (*settled)
                return;
            *settled = true;
            --m_pending;
            checkDone();
        };
        connect(socket, &QLocalSocket::errorOccurred, this, [socket, path, settle](QLocalSocket::LocalSocketError e) {
            if (e == QLocalSocket::ConnectionRefusedError)
                QFile::remove(path); // its host is gone
            socket->deleteLater();
            settle();
        });
        connect(socket, &QLocalSocket::connected, this, [this, socket, path, request, nonce, settle] {
            socket->disconnect(this);
            auto *channel = new FrameChannel(socket, this);
            channel->endsOn(socket, &QLocalSocket::disconnected);
            connect(channel, &FrameChannel::failed, this, settle);
            connect(channel, &FrameChannel::frameReceived, this,
                    [this, channel, path, nonce, settle](wire::FrameType type, const QByteArray &payload) {
                        const auto answer = type == wire::FrameType::Answer ? wire::decodeAnswer(payload) : std::nullopt;
                        if (answer && answer->nonce == nonce && answer->version == wire::ProtocolVersion)
                            m_outcome.offers.append(SessionOffer{*answer, path, 0});
                        channel->close();
                        settle();
                    });
            channel->send(request);
        });
        socket->connectToServer(path);
    }

    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_deadline.stop();
        auto done = std::move(m_done);
        const SearchOutcome outcome = m_outcome;
        deleteLater();
        done(outcome);
    }

    std::function<void(SearchOutcome)> m_done;
    QTimer m_deadline;
    SearchOutcome m_outcome;
    int m_pending = 0;
    bool m_finished = false;
};

} // namespace

LocalProvider::LocalProvider(ProviderSettings settings, QObject *parent)
    : StreamProvider(parent), m_settings(std::move(settings)), m_server(this)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &LocalProvider::acceptPending);
}

LocalProvider::~LocalProvider()
{
    stopListening();
}

QString LocalProvider::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QStringLiteral("/gridplay");
    return QStringLiteral("/tmp/gridplay-%1").arg(::getuid());
}

QString LocalProvider::prepareFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return texts::unsafeFolder(folder);
    struct stat st{};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0)
        return texts::unsafeFolder(folder);
    return {};
}

QString LocalProvider::folder() const
{
    return m_settings.localFolder.isEmpty() ? defaultFolder() : m_settings.localFolder;
}

QString LocalProvider::listen(const QUuid &instance, AnswerFunction)
{
    // Searches come over the session socket itself (a Query frame), answered by the host.
    stopListening();
    if (const QString error = prepareFolder(folder()); !error.isEmpty())
        return error;
    const QString path = folder() + QLatin1Char('/') + instance.toString(QUuid::WithoutBraces) + SocketSuffix;
    if (!m_server.listen(path))
        return texts::cannotListen(m_server.errorString());
    return {};
}

void LocalProvider::stopListening()
{
    if (m_server.isListening())
        m_server.close(); // also removes the socket file
}

void LocalProvider::acceptPending()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        auto *channel = new FrameChannel(socket);
        channel->endsOn(socket, &QLocalSocket::disconnected);
        emit incoming(channel);
    }
}

void LocalProvider::search(const wire::Query &query, int timeoutMs, int, std::function<void(SearchOutcome)> done)
{
    if (const QString error = prepareFolder(folder()); !error.isEmpty()) {
        done(SearchOutcome{{}, error});
        return;
    }
    auto *search = new LocalSearch(folder(), query, timeoutMs, std::move(done), this);
    search->checkDone();
}

void LocalProvider::connectTo(const SessionOffer &offer, std::function<void(FrameChannel *, QString)> done)
{
    auto *socket = new QLocalSocket(this);
    auto shared = std::make_shared<std::function<void(FrameChannel *, QString)>>(std::move(done));
    connect(socket, &QLocalSocket::connected, this, [socket, shared] {
        socket->disconnect();
        auto *channel = new FrameChannel(socket);
        channel->endsOn(socket, &QLocalSocket::disconnected);
        (*shared)(channel, {});
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [socket, shared, path = offer.address] {
        socket->disconnect();
        socket->deleteLater();
        (*shared)(nullptr, texts::hostUnreachable(path, socket->errorString()));
    });
    socket->connectToServer(offer.address);
}

} // namespace session
