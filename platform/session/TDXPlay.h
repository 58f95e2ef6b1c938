#pragma once

#include "DataSender.h"
#include "FrameworkError.h"
#include "SessionProtocol.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>

namespace session {

/// Identifies the game: hosts host under it, searches look for it.
inline const QUuid GridplayApplicationGuid{"{198A9E00-C393-11D3-B748-00104BD10719}"};
/// Provider GUIDs, by which the connection dialog picks its settings page.
inline const QUuid TcpIpProviderGuid{"{36E95EE0-8577-11CF-960C-0080C7534E82}"};
inline const QUuid ModemProviderGuid{"{44EAA760-CB68-11CF-9C4E-00A0C905425E}"};
inline const QUuid LocalProviderGuid{"{5C1A3B72-9E0D-4F6A-8B21-6D7E4C0F9A13}"};

/// The session component's errors; their messages reach the operator in the error box.
class EDXPlayError : public framework::Error
{
public:
    using framework::Error::Error;
};

/// One player of the open session. Valid during an event call and while the player is in the session.
struct TDXPlayPlayer
{
    quint32 Id = 0;
    QString Name;
    bool IsRemote = false;
};

/// One installed provider: its display name and its 16-byte GUID.
struct TDXPlayProvider
{
    QString Name;
    QUuid Guid;
};

struct TTCPIPSetting
{
    bool Enabled = false;
    QString HostName;  ///< where a search looks: a name or address; empty = the local network
    quint16 Port = 0;  ///< host: the listening port; client: the local port of its connection; 0 = any
};

struct TModemSetting
{
    bool Enabled = false;
    QString PhoneNumber;
    QString SelectedModem;

    /// The modems found on this machine (serial devices that answer the AT command set).
    QStringList ListModems() const;
};

/// Times the engine works with. The defaults suit play; tests set them small.
struct TDXPlayTiming
{
    int searchMs = 1000;        ///< how long a broadcast search collects answers
    int directedSearchMs = 1000;///< how long a directed search waits for its host(s)
    int heartbeatMs = 500;      ///< a silent connection sends a heartbeat this often
    int peerTimeoutMs = 2000;   ///< a peer not heard from for this long is gone
    int handshakeMs = 3000;     ///< a connection must complete its handshake within this
    int joinTimeoutMs = 5000;   ///< OpenSession gives up joining after this
};

/// Where sessions are found and reached, beyond the provider settings. The defaults suit
/// play; tests keep to places of their own.
struct TDXPlayNetwork
{
    quint16 discoveryPort = wire::DefaultDiscoveryPort;       ///< first UDP port of the discovery range
    int discoveryPortCount = wire::DefaultDiscoveryPortCount; ///< ports in the discovery range
    bool broadcast = true;         ///< a search with an empty host name also broadcasts on every interface
    QString localFolder;           ///< the Local provider's socket folder; empty = the user's own default
};

class SessionEngine;

/// The session component: providers, session search, hosting and joining, the player
/// list, and messages between players. Its network engine runs on a thread of its own;
/// its events run on the thread that created it (the program's main thread), between
/// window messages and in arrival order.
class TDXPlay : public QObject, public DataSender
{
    Q_OBJECT

public:
    explicit TDXPlay(QObject *parent = nullptr);
    ~TDXPlay() override;  ///< closes an open session

    // Settings. Async is kept for compatibility: every send is delivered reliably and in
    // order whatever it says, so OnSendComplete never fires.
    bool Async = false;
    QUuid GUID = GridplayApplicationGuid;
    int MaxPlayers = 4;
    TTCPIPSetting TCPIPSetting;
    TModemSetting ModemSetting;

    // Events. Each runs on the main thread; an exception leaving one goes to the
    // exception handler (the framework's error box) and delivery goes on.
    std::function<void(TDXPlay &sender)> OnOpen;
    std::function<void(TDXPlay &sender)> OnClose;
    std::function<void(TDXPlay &sender)> OnSessionLost;
    std::function<void(TDXPlay &sender)> OnSendComplete;
    std::function<void(TDXPlay &sender, const TDXPlayPlayer &player)> OnAddPlayer;
    std::function<void(TDXPlay &sender, const TDXPlayPlayer &player)> OnDeletePlayer;
    std::function<void(TDXPlay &sender, const TDXPlayPlayer &from, const char *data, int size)> OnMessage;

    /// Where exceptions leaving the event handlers go.
    void setExceptionHandler(std::function<void(std::exception_ptr)> handler);

    void setTiming(const TDXPlayTiming &timing);
    const TDXPlayTiming &timing() const;

    /// Discovery ports, broadcasting and the Local folder; read by each search and open.
    void setNetwork(const TDXPlayNetwork &network);
    const TDXPlayNetwork &network() const;

    /// Test hook: a hosting component draws its player IDs from generator (called on the
    /// engine thread) instead of the system's random numbers; 0, 0xFFFFFFFF and IDs in use
    /// are drawn again. Takes effect at the next OpenSession; nullptr restores the default.
    void setPlayerIdGenerator(std::function<quint32()> generator);

    /// The providers: TCP/IP, Modem, Local. The same list for the component's lifetime.
    const QList<TDXPlayProvider> &ListProviders();

    /// Closes the session, then selects the provider by name (first match, letter case
    /// ignored) with its address from the settings; an empty name leaves none selected.
    /// TCP/IP takes, while TCPIPSetting.Enabled is true, HostName (if not empty) and Port
    /// (if not 0), read at this moment. An unknown name, or a Local folder that is not the
    /// user's own, throws and leaves none selected.
    void SelectProvider(const QString &name);
    /// The selected provider's name, empty when none is selected.
    QString SelectedProvider() const;

    /// Searches synchronously for sessions of GUID that accept new players (full sessions
    /// are left out). Throws "TDXPlay component is not connected now." without a provider.
    /// A directed search ends as soon as every discovery port has answered or refused.
    void FindSessions();
    /// The session names found by the last search.
    QStringList FoundSessions() const;

    /// Hosts (newSession) or joins a found session by name (the first found whose name
    /// matches, letter case ignored), creating the local player. Checks first: a provider,
    /// a session name, a player name. OnOpen and the local player's OnAddPlayer run before
    /// it returns; a failure leaves no session open.
    void OpenSession(bool newSession, const QString &sessionName, const QString &playerName);
    /// Leaves the open session: the player list is emptied without OnDeletePlayer;
    /// OnClose fires if a session was open; the provider is released. Harmless when closed.
    void CloseSession();
    bool Opened() const;
    bool IsHost() const;
    quint32 LocalPlayerId() const;
    /// The ID of the host's own player in the open session; 0 while closed.
    quint32 HostPlayerId() const;
    /// The port the open session uses on this machine: a host's listening port, a joined
    /// player's local port (TCP/IP only; 0 otherwise and while closed).
    quint16 SessionPort() const;
    /// A TCP/IP host's UDP discovery port (0 otherwise and while closed).
    quint16 DiscoveryPort() const;

    /// Sends to one player or, with toId 0, to every player but this one. Nothing when closed.
    /// A size below 4 throws "The message form is illegal" (open or not); above 65536 bytes
    /// it throws too. A send to the own player is handed to the own OnMessage before this
    /// returns; an unknown toId is dropped silently.
    void SendData(quint32 toId, const void *data, int size) override;

    /// The player list: index 0 is the local player, then the others present at the open in
    /// the host's order, then later joiners in order of arrival; a leaver is removed and those
    /// behind move up. Kept in step with the delivered events; empty while closed and after
    /// the session was lost (OnSessionLost: the host is gone; no OnDeletePlayer then).
    int PlayerCount() const;
    /// Throws EDXPlayError for an index outside 0 .. PlayerCount() - 1.
    const TDXPlayPlayer &PlayerAt(int index) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace session
