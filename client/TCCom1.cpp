/*
 * Handles the client's session events: the constructor routes DXPlay1's open, join, leave and
 * message events to member handlers, and the destructor unhooks them. Joining records the host's
 * ID and drops move requests left from an earlier session. Each later game message is decoded,
 * stored in entry 0 of the player message table and split into fields. Only messages from that
 * host may move the token, refuse a move or place it, while chat lines are shown from anyone.
 */
#include "TCCom1.h"

#include "ClientBoard.h"
#include "ClientProgram.h"
#include "GameMessage.h"
#include "TChatModForm1.h"
#include "TMainForm.h"

using session::TDXPlay;
using session::TDXPlayPlayer;

TCCom1::TCCom1(ClientProgram &program, QObject *parent)
    : SessionModule(program.application(), messaging::ProgramVariant::Client, parent), m_program(program)
{
    DXPlay1.OnOpen = [this](TDXPlay &sender) { DXPlay1Open(sender); };
    DXPlay1.OnAddPlayer = [this](TDXPlay &sender, const TDXPlayPlayer &player) { DXPlay1AddPlayer(sender, player); };
    DXPlay1.OnDeletePlayer = [this](TDXPlay &sender, const TDXPlayPlayer &player) {
        DXPlay1DeletePlayer(sender, player);
    };
    DXPlay1.OnMessage = [this](TDXPlay &sender, const TDXPlayPlayer &from, const char *data, int size) {
        DXPlay1Message(sender, from, data, size);
    };
}

TCCom1::~TCCom1()
{
    // The session outlives nothing of ours: no event may reach a half-destroyed program.
    DXPlay1.OnOpen = nullptr;
    DXPlay1.OnAddPlayer = nullptr;
    DXPlay1.OnDeletePlayer = nullptr;
    DXPlay1.OnMessage = nullptr;
}

bool TCCom1::ReachesHost(quint32 toId) const
{
    // A target of 0 also counts as reaching the host; with no open session nothing does, so
    // requestMove then queues no answer.
    return DXPlay1.Opened() && (toId == 0 || toId == m_hostId);
}

void TCCom1::DXPlay1Open(TDXPlay &Sender)
{
    // Only the host's word on placements and moves counts.
    m_hostId = Sender.HostPlayerId();
    // Requests still open from an earlier session will never be answered in this one.
    m_program.Board->ForgetPendingMoves();
    for (int index = 0; index < Sender.PlayerCount(); ++index) {
        const TDXPlayPlayer &player = Sender.PlayerAt(index);
        if (!player.IsRemote)
            continue;
        m_program.MainForm->AddLogLine(QStringLiteral("%1 is entering a room.").arg(player.Name));
    }
}

void TCCom1::DXPlay1AddPlayer(TDXPlay &, const TDXPlayPlayer &Player)
{
    m_program.MainForm->AddLogLine(QStringLiteral("%1 entered a room.").arg(Player.Name));
}

void TCCom1::DXPlay1DeletePlayer(TDXPlay &, const TDXPlayPlayer &Player)
{
    m_program.MainForm->AddLogLine(QStringLiteral("%1 left a room.").arg(Player.Name));
}

void TCCom1::DXPlay1Message(TDXPlay &, const TDXPlayPlayer &From, const char *Data, int DataSize)
{
    const std::optional<messaging::TGameMessage> message = messaging::decodeGameMessage(Data, DataSize);
    // Bytes that are not a game message are dropped before they touch the table.
    if (!message)
        return;
    // Entry 0 is overwritten by every game message, the host's or not. A Placement text such as
    // "A~3~4~" splits into Fields "A", "3" and "4"; without the final "~", the "4" is not written
    // and Fields[2] keeps an older value.
    PlayerGameData.StoreMessage(0, message->Code, message->Text);
    PlayerGameData.ParseMessage(0);
    const messaging::TPLAYERGAME_DATA &entry = *PlayerGameData.entry(0);

    // Another player could otherwise take over our board and receive our move requests.
    const bool fromHost = m_hostId != 0 && From.Id == m_hostId;
    switch (entry.Code) {
    case messaging::MoveAccepted:
        if (fromHost)
            m_program.Board->ApplyMove();
        break;
    case messaging::MoveRefused:
        if (fromHost)
            m_program.Board->ApplyRefusal();
        break;
    case messaging::Placement:
        if (fromHost) {
            // ServerID changes before ShowPlacement runs, so it stays changed even when the column
            // or row is not an integer and ShowPlacement throws.
            ServerID = From.Id;
            m_program.Board->ShowPlacement();
        }
        break;
    case messaging::ChatLine:
        m_program.MainForm->AddLogLine(From.Name + QStringLiteral(" wants to chat with you."));
        m_program.ChatModForm1->AddRecordLine(From.Name + QStringLiteral(">>") + entry.Message);
        break;
    default:
        break;
    }
}
