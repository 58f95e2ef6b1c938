/*
 * Keeps the 25-entry player message table. Slots are handed out and released by player ID, with -1
 * marking a free slot. Each slot stores the code and trimmed text of the last message put there
 * and splits that text at "~" into up to ten fields. Every slot argument is checked through
 * entry(), so an out-of-range slot, such as -1 from a full AllocateSlot or a failed FindSlot,
 * changes nothing.
 */
#include "PlayerGameTable.h"

namespace messaging {

QString TrimText(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Characters of code 32 or below count as blanks, so tabs, newlines and NULs are trimmed too.
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

TPLAYERGAME_DATA *PlayerGameTable::entry(int slot)
{
    return slot >= 0 && slot < SlotCount ? &m_entries[size_t(slot)] : nullptr;
}

const TPLAYERGAME_DATA *PlayerGameTable::entry(int slot) const
{
    return slot >= 0 && slot < SlotCount ? &m_entries[size_t(slot)] : nullptr;
}

void PlayerGameTable::clearEntry(TPLAYERGAME_DATA &entry)
{
    entry.PlayerID = -1;
    entry.Code = 0;
    entry.Message.clear();
    for (QString &field : entry.Fields)
        field.clear();
}

void PlayerGameTable::ClearPlayerTable()
{
    for (TPLAYERGAME_DATA &entry : m_entries)
        clearEntry(entry);
}

int PlayerGameTable::AllocateSlot(quint32 playerId)
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (m_entries[size_t(slot)].PlayerID == -1) {
            m_entries[size_t(slot)].PlayerID = qint32(playerId);
            return slot;
        }
    }
    return -1;
}

int PlayerGameTable::FindSlot(quint32 playerId) const
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        const qint32 owner = m_entries[size_t(slot)].PlayerID;
        // Without the free-slot test, player ID 4294967295 would cast to -1 and match the lowest
        // free slot.
        if (owner != -1 && owner == qint32(playerId))
            return slot;
    }
    return -1;
}

void PlayerGameTable::ReleaseSlot(quint32 playerId)
{
    for (TPLAYERGAME_DATA &entry : m_entries) {
        if (entry.PlayerID != -1 && entry.PlayerID == qint32(playerId))
            clearEntry(entry);
    }
}

void PlayerGameTable::StoreMessage(int slot, qint32 code, const QString &text)
{
    if (TPLAYERGAME_DATA *e = entry(slot)) {
        e->Code = code;
        e->Message = TrimText(text);
    }
}

int PlayerGameTable::CountSeparators(const QString &text)
{
    return int(text.count(Separator));
}

void PlayerGameTable::SplitFields(int slot, const QString &text, QChar separator, int count)
{
    TPLAYERGAME_DATA *e = entry(slot);
    if (e == nullptr)
        return;
    if (count <= 0) {
        e->Fields[0] = text;
        return;
    }
    qsizetype start = 0;
    for (int k = 0; k < count; ++k) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            break;  // fewer separators than asked for: nothing more to split
        // Pieces past the tenth are still stepped over but not stored, so 12 separators fill
        // Fields[0..9] and drop the last two pieces as well as the tail.
        if (k < TPLAYERGAME_DATA::FieldCount)
            e->Fields[size_t(k)] = text.mid(start, at - start);
        start = at + 1;
    }
}

void PlayerGameTable::ParseMessage(int slot)
{
    if (const TPLAYERGAME_DATA *e = entry(slot)) {
        const QString message = e->Message;
        SplitFields(slot, message, Separator, CountSeparators(message));
    }
}

} // namespace messaging
