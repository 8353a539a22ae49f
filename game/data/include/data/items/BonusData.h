// The bonus table: reward bundles the game grants, each up to five entries of an entry kind
// (BonusEntry_) with three parameters, and the text id of its name; record i is the bonus of
// BONUS_ index i. Read from the plain table "Saves/bonus/Bonus.xml".
//
// Beside it the bonus value slots: 128 counters granted bonuses add their amounts into, saved
// whole as the "bonus" save section's "value" field.
#pragma once

#include <cstdint>
#include <vector>

struct BonusEntry {
    static constexpr int kParamCount = 3;

    int32_t kind = -1;  // BonusEntry_ index; -1 when empty or unlisted
    // Numbers or tag values (findTagValue); -1 when empty or unmatched.
    int32_t param[kParamCount] = {-1, -1, -1};
};

struct BonusRecord {
    static constexpr int kEntryCount = 5;

    BonusEntry entries[kEntryCount];
    int32_t nameStrId = 0;  // text id of the bonus's name
};

class BonusData {
public:
    static constexpr const char* kFile = "Saves/bonus/Bonus.xml";

    // The published table, created (empty) first when there is none; null only when no memory
    // is left.
    static BonusData* getInstance();
    // Publishes an empty table unless one exists.
    static void create();
    static void releaseInstance();
    // The records of a table, as the mission windows, balloons and boot steps read them; null for
    // no table.
    static const std::vector<BonusRecord>* cast(const BonusData* holder) {
        return holder != nullptr ? &holder->m_records : nullptr;
    }

    // Runs load.
    bool loadAll();
    // Empties the list, then fills it from the file; a missing or malformed file answers false
    // with the list empty.
    bool load();

    const std::vector<BonusRecord>& getRecords() const { return m_records; }
    // The record of a BONUS_ index; null outside the list.
    const BonusRecord* getRecord(int32_t bonus) const;

private:
    std::vector<BonusRecord> m_records;
};

// The bonus table under the name its callers know it by.
using BonusTable = BonusData;

inline constexpr int kBonusValueCount = 128;

// Slot index's value; 0 for an index outside the slots.
int32_t getBonusValue(int index);
// Stores value in slot index; an index outside the slots changes nothing.
void setBonusValue(int index, int32_t value);
// Adds amount to slot index (wrapping like the 32-bit counter it is); outside the slots nothing.
void addBonusValue(int index, int32_t amount);
// The whole array, for the save section that writes and reads it.
int32_t* getBonusValueSlots();
// Zeroes every slot (a new game).
void clearBonusValues();
