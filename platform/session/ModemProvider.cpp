/*
 * Implements the modem provider's operations as plain failures: listen returns the unavailable
 * text, and search and connectTo call their callback immediately with it.
 */
#include "ModemProvider.h"

#include "ErrorTexts.h"

namespace session {

QString ModemProvider::listen(const QUuid &, AnswerFunction)
{
    return texts::modemUnavailable();
}

void ModemProvider::search(const wire::Query &, int, int, std::function<void(SearchOutcome)> done)
{
    done(SearchOutcome{{}, texts::modemUnavailable()});
}

void ModemProvider::connectTo(const SessionOffer &, std::function<void(FrameChannel *, QString)> done)
{
    done(nullptr, texts::modemUnavailable());
}

} // namespace session
