/*
 * Declares the message builders; each returns a fresh QString, and those that take arguments put
 * them into the text.
 */
#pragma once

#include <QString>

/// Every user text of the session component, in one place.
namespace session::texts {

QString notConnected();
QString sessionNameMissing();
QString playerNameMissing();
QString sessionNotFound(const QString &name);
QString illegalMessage();
QString messageTooLong(int size);
QString unknownProvider(const QString &name);
QString portInUse(quint16 port);
QString cannotListen(const QString &detail);
QString hostNotFound(const QString &host);
// where names the host, and detail gives the reason that follows the colon.
QString hostUnreachable(const QString &where, const QString &detail);
QString hostSilent();
QString sessionFull(const QString &name);
QString versionMismatch();
QString hostNotUnderstood();
QString sessionGone(const QString &name);
QString joinRefused(const QString &name);
QString modemUnavailable();
QString unsafeFolder(const QString &path);
QString engineStopped();
QString indexOutOfBounds(int index);

} // namespace session::texts
