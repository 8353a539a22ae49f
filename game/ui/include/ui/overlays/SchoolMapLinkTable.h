// The school map's link table: each place of the school map leads to a field map and an arrival
// point on it. The 21 links are constant; a link is found from either of its two ends, a
// school-map point (kind 3) or a field map (kind 0), and answers with the arrival of the link.
// Remembering the key of a link taken is left to the caller (the game-mode layer keeps it).
#pragma once

#include <cstdint>

// One end of a link: kind 3 a school-map point (id = point number), kind 0 a field map (id = map
// number); sub 0 for every end in the table.
struct MapLinkKey {
    int32_t kind = -1;
    int32_t id = -1;
    int32_t sub = -1;
    bool operator==(const MapLinkKey&) const = default;
};

// Where a link arrives: the field map, the facing about the vertical axis in degrees, the
// position, and a last word (0 in the table; a lookup puts the matched end's sub there).
struct MapLinkDestination {
    int32_t fieldMap = -1;
    float rotation = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    int32_t sub = 0;
};

struct MapLinkTableEntry {
    MapLinkKey sideA;
    MapLinkKey sideB;
    int32_t destination = -1;
    // The entry counts only while event a has run and event b has not; -1 leaves that side open.
    int32_t eventA = -1;
    int32_t eventB = -1;
};

struct MapLinkResult {
    // The kind of the matched end (0 or 3); -1 when nothing matched.
    int32_t kind = -1;
    MapLinkDestination destination;
};

namespace SchoolMapLinkTable {

inline constexpr int32_t kLinkCount = 21;
inline constexpr int32_t kSchoolMapKind = 3;
inline constexpr int32_t kFieldMapKind = 0;

// The first open entry with an end equal to key (all three ints); notFound (when given) tells
// whether nothing matched.
MapLinkResult find(const MapLinkKey& key, bool* notFound);
// A copy of destination index 0..20; any other index gives field map -1 and zeros.
MapLinkDestination getDestination(int32_t index);
// Entry index 0..20, else null.
const MapLinkTableEntry* getEntry(int32_t index);

} // namespace SchoolMapLinkTable
