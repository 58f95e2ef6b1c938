#pragma once

#include "StreamProvider.h"

namespace session {

/// The Modem provider: listed, with its modems, but it cannot carry a session yet; hosting,
/// joining and searching fail with a clear text.
class ModemProvider : public StreamProvider
{
    Q_OBJECT

public:
    using StreamProvider::StreamProvider;

    QString listen(const QUuid &instance, AnswerFunction answer) override;
    void stopListening() override {}
    void search(const wire::Query &query, int timeoutMs, int broadcastMs,
                std::function<void(SearchOutcome)> done) override;
    void connectTo(const SessionOffer &offer, std::function<void(FrameChannel *, QString)> done) override;
};

} // namespace session
