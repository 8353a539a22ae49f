// The resident effect groups: named lists of effects that character models carry while shown,
// read from "Saves/effect/resident_effect_combined_data.xml" (encoded) and found by their RE_
// value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "data/records/FileXmlLoader.h"
#include "data/character/ResidentEffectEntry.h"

inline constexpr int32_t kResidentEffectKeyCount = 32;  // RE_ values

struct ResidentEffectGroup {
    std::string name;
    int32_t key = -1;  // RE_ value of "RE_" + name
    int32_t loopStartFrame = -1;
    int32_t loopEndFrame = -1;
    std::vector<ResidentEffectEntry> entries;
};

// Reads the groups by hand with the attribute readers; no field bindings.
class WrenEffectXmlLoader : public FileXmlLoader {
public:
    ~WrenEffectXmlLoader() override = default;

    // False when the text does not parse (groups then empty).
    bool parseDocument(const void* text, uint64_t length, std::vector<ResidentEffectGroup>& groups);
    // False when node is not an element.
    bool parseGroup(const tinyxml2::XMLNode* node, ResidentEffectGroup& group);
    bool parseEntry(const tinyxml2::XMLNode* node, ResidentEffectEntry& entry);
};

class ResidentEffectData {
public:
    static inline constexpr const char* kPath = "Saves/effect/resident_effect_combined_data.xml";

    static ResidentEffectData* getInstance();
    static void releaseInstance();

    bool loadAll() { return load(); }
    // Empties the list and reads it again; a missing or malformed file leaves it empty and still
    // answers true.
    bool load();

    // The first group with this key; null for a key outside 0..31 or no such group.
    const ResidentEffectGroup* findGroup(int32_t key) const;
    const std::vector<ResidentEffectGroup>& getGroups() const { return m_groups; }

private:
    std::vector<ResidentEffectGroup> m_groups;
};
