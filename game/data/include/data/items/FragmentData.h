// Fragment reinforcement data: fragments (owner, base, the events that give them), fragment bases
// (kind and up to three effects), the effect ranges, what a base turns into when reinforced and
// the materials reinforcing takes. Five encoded tables under "Saves/Reinforcement/".
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/items/RandomRange.h"

inline constexpr int32_t kFragmentCount = 132;      // FRAGMENT_ values
inline constexpr int32_t kFragmentBaseCount = 224;  // FRAGMENT_BASE_ values
inline constexpr int32_t kFragmentEventCount = 3;
inline constexpr int32_t kFragmentEffectCount = 3;
inline constexpr int kFragmentFileCount = 5;

struct FragmentRecord {
    int32_t nameTextId = -1;
    int32_t supportIndex = -1;  // SUPPORT_ value
    int32_t baseIndex = -1;     // FRAGMENT_BASE_ value
    // Pair k, (events[k], patterns[k]), gives the fragment when that event runs that pattern.
    std::array<int32_t, kFragmentEventCount> events{-1, -1, -1};    // EVENT_ values
    std::array<int32_t, kFragmentEventCount> patterns{-1, -1, -1};  // FRAGMENT_PATTERN_ values
};

struct FragmentBaseRecord {
    int32_t nameTextId = -1;
    int32_t noteTextId = -1;
    int32_t type = -1;                                                // FRAGMENT_TYPE_ value
    std::array<int32_t, kFragmentEffectCount> effects{-1, -1, -1};  // FRAGMENT_ACT_ values
};

struct MakeFragmentRecord {
    int32_t make0 = -1;  // FRAGMENT_BASE_ value, carried and not read
    int32_t make1 = -1;  // the base a reinforced fragment becomes; -1 when it cannot be reinforced
};

struct MaterialEntry {
    int32_t item = -1;  // ITEM_ value; -1 is no material
    int32_t num = -1;
};

struct MakeFragmentMaterialRecord {
    std::array<MaterialEntry, 3> need{};
    MaterialEntry elemNeed{};
    MaterialEntry againNeed{};
};

class FragmentData {
public:
    static FragmentData* getInstance();
    static void releaseInstance();

    // Steps 0 to 4 in order; false at the first that fails (later tables stay empty).
    bool loadAll();
    // One step 0 to 4; false for any other number.
    bool loadTable(int step);
    // Each step answers false when its file cannot be read or parsed (table as it was), or when it
    // holds fewer rows than the readers index (132 fragments; 224 bases, make and material rows);
    // the rows read are kept then.
    bool loadFragment();
    bool loadFragmentBase();
    bool loadFragmentActLap();
    bool loadMakeFragment();
    bool loadMakeFragmentMaterial();

    // Null outside the loaded tables.
    const FragmentRecord* getFragment(int32_t index) const;
    const FragmentBaseRecord* getFragmentBase(int32_t index) const;
    const RandomRange* getActLap(int32_t index) const;
    const MakeFragmentRecord* getMakeFragment(int32_t index) const;
    const std::vector<MakeFragmentMaterialRecord>& getMakeMaterials() const { return m_materials; }
    // The fragment-base records as loaded.
    const std::vector<FragmentBaseRecord>& getFragmentBases() const { return m_bases; }

private:
    std::vector<FragmentRecord> m_fragments;
    std::vector<FragmentBaseRecord> m_bases;
    std::vector<RandomRange> m_actLaps;
    std::vector<MakeFragmentRecord> m_make;
    std::vector<MakeFragmentMaterialRecord> m_materials;
};
