// The battle's data tables kept for the whole run: the battle field points, three party formation
// positions for each point of a battle stage ("Saves/BtlField/btlfield_data.xml"), and the boss
// types with their phases ("Saves/BtlBoss/btlboss_type.xml"). Loaded once by the data-load
// sequence; names from the files become table indices, -1 for a name the tables do not hold.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

struct BtlFieldEntry {
    // Index of the point's name among "BTL_FIELD_BF_POINT00" .. "31"; -1 for another name.
    int32_t point = -1;
    Vector4 positions[3];
};

// One phase of a boss fight: the battle's chain count selects it.
struct BtlBossPhase {
    int32_t enterMacro = -1;
    bool partyWait = false;
    // Stage point, music, weather and time of day; -1 for none.
    int32_t field = -1;
    int32_t bgm = -1;
    int32_t weather = -1;
    int32_t time = -1;
    Vector4 bossPos{0.0f, 0.0f, 0.0f, 0.0f};
};

// A boss type's row; a type no record names keeps type -1, no main flag and no defeat macro.
struct BtlBossRow {
    int32_t type = -1;
    bool main = false;
    int32_t deadMacro = -1;
    std::vector<BtlBossPhase> phases;
};

class BtlBossTable {
public:
    // The data-load sequence's entry of the battle tables.
    static constexpr int32_t kDataLoadEntry = 18;
    static constexpr int32_t kFormationPositions = 3;
    static constexpr int32_t kBossTypeCount = 21;

    static BtlBossTable* getInstance();
    static void releaseInstance();
    // Installs (false: removes) the table's load and release in the data-load sequence.
    static void installDataLoadEntry(bool install);
    // "Saves/BtlField/btlfield_data.xml" for 0, "Saves/BtlBoss/btlboss_type.xml" for 1.
    static const char* getPath(int32_t which);

    // The field points, then the boss types; false at the first that fails.
    bool load();
    // Empties the field points first; a failed read leaves them empty.
    bool loadFields();
    // The boss rows are replaced only after a successful read; a failed read keeps the old ones.
    bool loadBosses();
    // Entry i in record order (the stage's point number); null outside the entries.
    const BtlFieldEntry* getField(int32_t i) const;
    int32_t getFieldCount() const { return int32_t(m_fields.size()); }
    // Null outside 0 .. 20 (and before the boss types have loaded).
    const BtlBossRow* getBoss(int32_t type) const;
    // Null without the row or outside its phases.
    const BtlBossPhase* getPhase(int32_t type, int32_t phase) const;

private:
    std::vector<BtlFieldEntry> m_fields;
    std::vector<BtlBossRow> m_bosses;
};
