// The battle's data tables kept for the whole run: the battle field points, three party formation
// positions for each point of a battle stage ("Saves/BtlField/btlfield_data.xml"). Loaded once
// by the data-load sequence; the boss types join the same singleton with the boss.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

struct BtlFieldEntry {
    // Index of the point's name among "BTL_FIELD_BF_POINT00" .. "31"; -1 for another name.
    int32_t point = -1;
    Vector4 positions[3];
};

class BtlBossTable {
public:
    // The data-load sequence's entry of the battle tables.
    static constexpr int32_t kDataLoadEntry = 18;
    static constexpr int32_t kFormationPositions = 3;

    static BtlBossTable* getInstance();
    static void releaseInstance();
    // Installs (false: removes) the table's load and release in the data-load sequence.
    static void installDataLoadEntry(bool install);
    // "Saves/BtlField/btlfield_data.xml" for 0, "Saves/BtlBoss/btlboss_type.xml" for 1.
    static const char* getPath(int32_t which);

    bool load();
    // Empties the field points first; a failed read leaves them empty.
    bool loadFields();
    // Entry i in record order (the stage's point number); null outside the entries.
    const BtlFieldEntry* getField(int32_t i) const;
    int32_t getFieldCount() const { return int32_t(m_fields.size()); }

private:
    std::vector<BtlFieldEntry> m_fields;
};
