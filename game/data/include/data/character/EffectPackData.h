// Which effect pack belongs to a character and which to an event: a pack is a numbered set of
// effect resources loaded while something references it. Read from the encoded table
// "Saves/effect/eff_pack_data.xml" into two maps.
//
// The game's loading does not read this table: until loadAll runs, both lookups answer -1 and
// characters take no pack.
#pragma once

#include <cstdint>
#include <map>

class EffectPackData {
public:
    static constexpr const char* kFile = "Saves/effect/eff_pack_data.xml";
    // Values of a row's "tag_type".
    static constexpr int32_t kTagTypeChara = 0;
    static constexpr int32_t kTagTypeEvent = 1;

    static EffectPackData* getInstance();
    // The table when it exists, without making it.
    static EffectPackData* peekInstance();
    static void releaseInstance();

    // Runs load.
    bool loadAll();
    // A missing or malformed file answers false and leaves the maps as they were. Otherwise both
    // maps are rebuilt from the rows in file order, a later row for the same key winning; a row
    // whose tag is empty or unlisted is kept under the key -1.
    bool load();

    // The pack of a CHARA_ index; -1 when none.
    int32_t findCharaPack(int32_t charaId) const;
    // The pack of an EVENT_ index; -1 when none.
    int32_t findEventPack(int32_t eventId) const;

private:
    std::map<int32_t, int32_t> m_charaPacks;
    std::map<int32_t, int32_t> m_eventPacks;
};
