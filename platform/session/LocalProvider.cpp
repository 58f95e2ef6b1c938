/*
 * Provides sessions over local sockets. A host listens on a socket file named after its instance
 * in a per-user folder, and a search is passed to a LocalSessionSearch over that same folder.
 * connectTo reaches a single socket path. listen and search both check the folder with
 * prepareFolder first. Every accepted or outgoing socket is wrapped in a FrameChannel that ends
 * when the socket disconnects.
 */
#include "LocalProvider.h"

#include "ErrorTexts.h"
#include "FrameChannel.h"
#include "LocalSessionSearch.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace session {

namespace {

const QString SocketSuffix = QStringLiteral(".session");

} // namespace

LocalProvider::LocalProvider(ProviderSettings settings, QObject *parent)
    : StreamProvider(parent), m_settings(std::move(settings)), m_server(this)
{
    // UserAccessOption limits who may connect to the socket to the current user.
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
    // An existing folder (EEXIST) is accepted here, since the lstat checks below decide whether it
    // may be used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return texts::unsafeFolder(folder);
    struct stat st{};
    // lstat does not follow links, so a symlink fails S_ISDIR; any group or other bit fails the
    // mask, so a folder with mode 0750 is rejected.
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
    // Any earlier socket is closed first, so a second listen replaces it.
    if (const QString error = prepareFolder(folder()); !error.isEmpty())
        return error;
    // Example: <folder>/<uuid without braces>.session, the same suffix that a search lists.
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
    // Drains every pending connection, not just one per signal.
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
    auto *search = new LocalSessionSearch(std::move(done), this);
    search->start(folder(), SocketSuffix, query, timeoutMs);
}

void LocalProvider::connectTo(const SessionOffer &offer, std::function<void(FrameChannel *, QString)> done)
{
    auto *socket = new QLocalSocket(this);
    // Both handlers share one callback, and each disconnects all of the socket's signals before
    // calling it, so only one outcome is reported.
    auto shared = std::make_shared<std::function<void(FrameChannel *, QString)>>(std::move(done));
    connect(socket, &QLocalSocket::connected, this, [socket, shared] {
        socket->disconnect();
        auto *channel = new FrameChannel(socket);
        channel->endsOn(socket, &QLocalSocket::disconnected);
        (*shared)(channel, {});
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [socket, shared, path = offer.address] {
        socket->disconnect();
        // deleteLater defers the deletion, so errorString is still readable in the call below.
        socket->deleteLater();
        (*shared)(nullptr, texts::hostUnreachable(path, socket->errorString()));
    });
    socket->connectToServer(offer.address);
}

} // namespace session
