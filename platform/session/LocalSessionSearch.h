#pragma once

#include "StreamProvider.h"

#include <QHash>
#include <QObject>
#include <QTimer>

namespace session {

/// One search of the Local provider's folder: a Query frame to every session socket in it,
/// finished when each has answered or failed, or at the time-out. A socket that refuses
/// belongs to a dead host and is removed. Sessions come in the order their sockets were
/// made (the oldest host first). Deletes itself after reporting. Lives on the engine thread.
class LocalSessionSearch : public QObject
{
    Q_OBJECT

public:
    LocalSessionSearch(std::function<void(SearchOutcome)> done, QObject *parent = nullptr);

    void start(const QString &folder, const QString &suffix, const wire::Query &query, int timeoutMs);

private:
    void ask(const QString &path, const QByteArray &request, quint32 nonce);
    void settle();
    void finish();

    std::function<void(SearchOutcome)> m_done;
    QTimer m_deadline;
    QHash<QString, int> m_rank; ///< socket path -> its place by age
    QList<SessionOffer> m_offers;
    int m_pending = 0;
    bool m_finished = false;
};

} // namespace session
