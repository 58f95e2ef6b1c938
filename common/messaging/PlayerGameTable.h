#pragma once

#include <QString>

#include <array>

namespace messaging {

/// One entry of the player message table.
struct TPLAYERGAME_DATA
{
    static constexpr int FieldCount = 10;

    qint32 PlayerID = 0;  ///< the slot owner's player ID (server); -1 marks a free slot
    qint32 Code = 0;      ///< code of the last game message stored here
    QString Message;      ///< its trimmed text
    std::array<QString, FieldCount> Fields;  ///< the pieces of Message in front of each "~"
};

/// The text with every leading and trailing character of code 32 or below removed.
QString TrimText(const QString &text);

/// The player message table: 25 entries, an entry's index being its slot number.
/// Every operation ignores a slot outside 0 to 24, so a slot of -1 never indexes it.
/// Before the first ClearPlayerTable every entry is all zero, so no slot is free.
class PlayerGameTable
{
public:
    static constexpr int SlotCount = 25;
    static constexpr QChar Separator = u'~';

    /// The entry of a slot, or nullptr for a slot outside the table.
    TPLAYERGAME_DATA *entry(int slot);
    const TPLAYERGAME_DATA *entry(int slot) const;

    /// Every entry free: PlayerID -1, Code 0, empty Message and Fields.
    void ClearPlayerTable();
    /// Gives the lowest free slot to the player and returns it; -1 (and no change) when full.
    int AllocateSlot(quint32 playerId);
    /// The lowest slot that the player holds, or -1. A free slot never matches.
    int FindSlot(quint32 playerId) const;
    /// Empties every slot that the player holds.
    void ReleaseSlot(quint32 playerId);

    /// Stores a received message in a slot: its code, and its text trimmed.
    void StoreMessage(int slot, qint32 code, const QString &text);

    /// The number of "~" in the text.
    static int CountSeparators(const QString &text);
    /// Splits text into the slot's Fields: with count 0 the whole text goes into Fields[0];
    /// otherwise the pieces in front of the first count separators go into Fields[0..count-1].
    /// Pieces beyond the tenth field and the remainder after the last pass are dropped;
    /// fields not written keep their values.
    void SplitFields(int slot, const QString &text, QChar separator, int count);
    /// Splits the slot's Message at "~" into its Fields.
    void ParseMessage(int slot);

private:
    static void clearEntry(TPLAYERGAME_DATA &entry);

    std::array<TPLAYERGAME_DATA, SlotCount> m_entries{};
};

} // namespace messaging
