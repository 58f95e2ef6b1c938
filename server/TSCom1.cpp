/*
 * Turns the session component's open, join, leave and message events into changes of the player
 * message table and the referee's board, each followed by a line in the main window's log. A join
 * gives a new remote player a slot and a token; a leave reads the player's slot, frees it, then
 * clears its cell; a message is decoded, stored and parsed in the sender's slot before its code
 * sends it to the referee or to the chat window. The referee and the windows are all reached
 * through the program object.
 */
#include "TSCom1.h"

#include "BoardReferee.h"
#include "GameMessage.h"
#include "ServerProgram.h"
#include "TChatModForm1.h"
#include "TMainForm.h"

// Each event is bound to a lambda that captures this and hands its arguments unchanged to the
// matching member handler.
TSCom1::TSCom1(ServerProgram &program, QObject *parent)
    : SessionModule(program.application(), messaging::ProgramVariant::Server, parent), m_program(program)
{
    DXPlay1.OnOpen = [this](session::TDXPlay &sender) { DXPlay1Open(sender); };
    DXPlay1.OnAddPlayer = [this](session::TDXPlay &sender, const session::TDXPlayPlayer &player) {
        DXPlay1AddPlayer(sender, player);
    };
    DXPlay1.OnDeletePlayer = [this](session::TDXPlay &sender, const session::TDXPlayPlayer &player) {
        DXPlay1DeletePlayer(sender, player);
    };
    DXPlay1.OnMessage = [this](session::TDXPlay &sender, const session::TDXPlayPlayer &from, const char *data,
                               int size) { DXPlay1Message(sender, from, data, size); };
}

TSCom1::~TSCom1() = default;

void TSCom1::DXPlay1Open(session::TDXPlay &sender)
{
    for (int i = 0; i < sender.PlayerCount(); ++i) {
        const session::TDXPlayPlayer &player = sender.PlayerAt(i);
        // Only remote players are logged here, so the local player's own name is not in this list.
        if (player.IsRemote)
            m_program.MainForm->AddLogLine(player.Name + QStringLiteral(" is entering a room."));
    }
}

void TSCom1::DXPlay1AddPlayer(session::TDXPlay &, const session::TDXPlayPlayer &player)
{
    // A player who already holds a slot gets neither a second slot nor a second token;
    // when every slot is taken (a table not yet cleared) the player stays without one.
    if (player.IsRemote && PlayerGameData.FindSlot(player.Id) < 0 && PlayerGameData.AllocateSlot(player.Id) >= 0)
        m_program.Referee->PlacePlayer(player);
    // The join is logged for every player, whether or not a slot and token were given.
    m_program.MainForm->AddLogLine(player.Name + QStringLiteral(" entered a room."));
}

void TSCom1::DXPlay1DeletePlayer(session::TDXPlay &, const session::TDXPlayPlayer &player)
{
    // The slot is read before it is released; a player without one gives a negative slot, which
    // RemoveToken ignores.
    const int slot = PlayerGameData.FindSlot(player.Id);
    PlayerGameData.ReleaseSlot(player.Id);
    m_program.Referee->RemoveToken(slot);
    m_program.MainForm->AddLogLine(player.Name + QStringLiteral(" left a room."));
}

void TSCom1::DXPlay1Message(session::TDXPlay &, const session::TDXPlayPlayer &from, const char *data, int size)
{
    const std::optional<messaging::TGameMessage> message = messaging::decodeGameMessage(data, size);
    if (!message)
        return;
    // A player without a slot has no entry to store the message in: it is dropped.
    const int slot = PlayerGameData.FindSlot(from.Id);
    if (PlayerGameData.entry(slot) == nullptr)
        return;
    PlayerGameData.StoreMessage(slot, message->Code, message->Text);
    // Parsing fills the entry's code and message, which the switch below and MovePlayer then read
    // from the slot.
    PlayerGameData.ParseMessage(slot);

    const messaging::TPLAYERGAME_DATA &entry = *PlayerGameData.entry(slot);
    switch (entry.Code) {
    case messaging::MoveNorth:
    case messaging::MoveEast:
    case messaging::MoveSouth:
    case messaging::MoveWest:
        m_program.Referee->MovePlayer(from);
        break;
    case messaging::ChatLine:
        m_program.MainForm->AddLogLine(from.Name + QStringLiteral(" wants to chat with you."));
        m_program.ChatModForm1->AddRecordLine(from.Name + QStringLiteral(">>") + entry.Message);
        break;
    // Any other code stays stored in the slot but brings no reply and no log line.
    default:
        break;
    }
}
