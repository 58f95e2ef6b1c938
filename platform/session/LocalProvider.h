#pragma once

#include "StreamProvider.h"

#include <QLocalServer>

namespace session {

/// The Local provider: sessions on this computer only, over local sockets kept in a folder
/// that only the user can open. A search asks every socket in that folder. Lives on the
/// engine thread.
class LocalProvider : public StreamProvider
{
    Q_OBJECT

public:
    explicit LocalProvider(ProviderSettings settings, QObject *parent = nullptr);
    ~LocalProvider() override;

    /// $XDG_RUNTIME_DIR/gridplay, or /tmp/gridplay-<uid> without a runtime folder.
    static QString defaultFolder();
    /// Creates folder (mode 0700) when missing and checks that it is a directory of the
    /// user's own, closed to everybody else. Returns the user text of a failure.
    static QString prepareFolder(const QString &folder);

    QString listen(const QUuid &instance, AnswerFunction answer) override;
    void stopListening() override;

    void search(const wire::Query &query, int timeoutMs, int broadcastMs,
                std::function<void(SearchOutcome)> done) override;
    void connectTo(const SessionOffer &offer, std::function<void(FrameChannel *, QString)> done) override;

private:
    void acceptPending();
    QString folder() const;

    ProviderSettings m_settings;
    QLocalServer m_server;
};

} // namespace session
