// Placeholder so that the rest of the system links; the engine replaces it.
#include "TDXPlay.h"

namespace session {

struct TDXPlay::Private
{
    QList<TDXPlayProvider> providers{{QStringLiteral("TCP/IP"), TcpIpProviderGuid},
                                     {QStringLiteral("Modem"), ModemProviderGuid},
                                     {QStringLiteral("Local"), LocalProviderGuid}};
    QList<TDXPlayPlayer> players;
    std::function<void(std::exception_ptr)> exceptionHandler;
    TDXPlayTiming timing;
    QString provider;
};

QStringList TModemSetting::ListModems() const { return {}; }

TDXPlay::TDXPlay(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}
TDXPlay::~TDXPlay() = default;
void TDXPlay::setExceptionHandler(std::function<void(std::exception_ptr)> handler) { d->exceptionHandler = std::move(handler); }
void TDXPlay::setTiming(const TDXPlayTiming &timing) { d->timing = timing; }
const TDXPlayTiming &TDXPlay::timing() const { return d->timing; }
const QList<TDXPlayProvider> &TDXPlay::ListProviders() { return d->providers; }
void TDXPlay::SelectProvider(const QString &name) { d->provider = name; }
QString TDXPlay::SelectedProvider() const { return d->provider; }
void TDXPlay::FindSessions() { throw EDXPlayError(QStringLiteral("TDXPlay component is not connected now.")); }
QStringList TDXPlay::FoundSessions() const { return {}; }
void TDXPlay::OpenSession(bool, const QString &, const QString &) { throw EDXPlayError(QStringLiteral("TDXPlay component is not connected now.")); }
void TDXPlay::CloseSession() {}
bool TDXPlay::Opened() const { return false; }
bool TDXPlay::IsHost() const { return false; }
quint32 TDXPlay::LocalPlayerId() const { return 0; }
void TDXPlay::SendData(quint32, const void *, int size)
{
    if (size < 4)
        throw EDXPlayError(QStringLiteral("The message form is illegal"));
}
int TDXPlay::PlayerCount() const { return int(d->players.size()); }
const TDXPlayPlayer &TDXPlay::PlayerAt(int index) const { return d->players.at(index); }

} // namespace session
