/*
 * Builds each user-facing message of the session component from a fixed template, with the given
 * names, numbers or detail filled in through QString::arg.
 */
#include "ErrorTexts.h"

#include "SessionProtocol.h"

namespace session::texts {

QString notConnected() { return QStringLiteral("TDXPlay component is not connected now."); }
QString sessionNameMissing() { return QStringLiteral("Session name is not specified"); }
QString playerNameMissing() { return QStringLiteral("Player name is not specified"); }
QString sessionNotFound(const QString &name) { return QStringLiteral("Session '%1' not found").arg(name); }
QString illegalMessage() { return QStringLiteral("The message form is illegal"); }

QString messageTooLong(int size)
{
    // Chained arg() calls each replace the lowest remaining marker: size fills %1, then the limit
    // fills %2, so 5000 reads "A message of 5000 bytes ... (at most" followed by
    // wire::MaxMessageSize.
    return QStringLiteral("A message of %1 bytes is too long to send (at most %2 bytes)").arg(size).arg(wire::MaxMessageSize);
}

QString unknownProvider(const QString &name)
{
    return QStringLiteral("The provider '%1' is not installed").arg(name);
}

QString portInUse(quint16 port)
{
    return QStringLiteral("Port %1 is already in use; choose another port for the session").arg(port);
}

QString cannotListen(const QString &detail)
{
    return QStringLiteral("The session cannot be hosted: %1").arg(detail);
}

QString hostNotFound(const QString &host) { return QStringLiteral("The host '%1' was not found").arg(host); }

QString hostUnreachable(const QString &where, const QString &detail)
{
    // The two-argument arg() fills %1 and %2 in one pass, so a '%' inside where is not substituted
    // again by detail.
    return QStringLiteral("The session host at %1 cannot be reached: %2").arg(where, detail);
}

QString hostSilent() { return QStringLiteral("The session host did not answer in time"); }
QString sessionFull(const QString &name) { return QStringLiteral("The session '%1' is full").arg(name); }

QString versionMismatch()
{
    return QStringLiteral("The session host uses another version of the session protocol");
}

QString hostNotUnderstood()
{
    return QStringLiteral("The session host answered in a form this program does not understand");
}

QString sessionGone(const QString &name) { return QStringLiteral("The session '%1' has ended").arg(name); }
QString joinRefused(const QString &name) { return QStringLiteral("The session '%1' refused the player").arg(name); }
QString modemUnavailable() { return QStringLiteral("The modem provider is not available yet."); }

QString unsafeFolder(const QString &path)
{
    // The arg() call sits on the continuation line and fills %1 with the folder path.
    return QStringLiteral("The folder for local sessions, %1, is not safe: it must belong to you and be closed to others")
        .arg(path);
}

QString engineStopped() { return QStringLiteral("The session engine has stopped"); }
// Reports the index that was asked for, not the size of the list.
QString indexOutOfBounds(int index) { return QStringLiteral("List index out of bounds (%1)").arg(index); }

} // namespace session::texts
