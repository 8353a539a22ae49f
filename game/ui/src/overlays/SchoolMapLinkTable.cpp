// The school map's 21 links and their lookup.
#include "ui/overlays/SchoolMapLinkTable.h"

#include "save/sections/UserDataEvent.h"

namespace {

using SchoolMapLinkTable::kFieldMapKind;
using SchoolMapLinkTable::kLinkCount;
using SchoolMapLinkTable::kSchoolMapKind;

// Arrival per link, in link order: field map, facing in degrees, position x, y, z.
constexpr MapLinkDestination kDestinations[kLinkCount] = {
    {61, -20.0f, {171.226f, 0.0f, 168.18f}, 0}, {69, 172.24f, {66.33f, 0.0f, 58.43f}, 0},
    {80, -83.0f, {103.44f, 0.0f, 61.5f}, 0},    {68, 180.0f, {67.0f, 0.0f, 59.0f}, 0},
    {71, -170.0f, {68.0f, 0.0f, 59.2f}, 0},     {66, -90.0f, {72.0f, 0.0f, 61.0f}, 0},
    {67, -90.0f, {72.0f, 0.0f, 67.0f}, 0},      {79, -83.0f, {103.44f, 0.0f, 61.5f}, 0},
    {74, -165.0f, {72.0f, 0.0f, 74.0f}, 0},     {70, -165.0f, {67.1f, 0.0f, 58.5f}, 0},
    {64, -90.0f, {71.0f, 0.0f, 67.0f}, 0},      {65, -90.0f, {71.5f, 0.0f, 67.0f}, 0},
    {78, -83.0f, {114.33f, 0.0f, 49.5f}, 0},    {84, 0.0f, {157.0f, 0.0f, 56.0f}, 0},
    {62, -90.0f, {71.29f, 0.0f, 61.14f}, 0},    {63, -90.0f, {71.5f, 0.0f, 67.0f}, 0},
    {73, -104.7f, {67.09f, 0.0f, 46.98f}, 0},   {77, -180.0f, {169.48f, 3.6f, 77.35f}, 0},
    {76, 0.0f, {182.5f, 3.6f, 107.0f}, 0},      {75, 0.0f, {185.0f, 0.0f, 130.0f}, 0},
    {89, -135.0f, {67.6f, 0.0f, 59.0f}, 0},
};

// The school-map point of each link, in link order.
constexpr int32_t kSchoolMapPoints[kLinkCount] = {2,  3,  5,  6,  7,  8,  9,  11, 12, 13, 14,
                                                  15, 17, 18, 19, 20, 21, 23, 24, 25, 28};

// Builds the table of links between school-map points and field maps and answers lookups in it.
// Element i of the destination array and element i of the point array together form entry i, so
// both arrays must keep the same order. A lookup accepts a key for either side, passes over links
// whose event condition is not met, and returns the first match by value.
struct LinkEntries {
    MapLinkTableEntry entries[kLinkCount];
    constexpr LinkEntries() {
        for (int32_t i = 0; i < kLinkCount; ++i) {
            // Link 0 becomes school-map point 2 on side A, field map 61 on side B and destination
            // index 0.
            entries[i].sideA = {kSchoolMapKind, kSchoolMapPoints[i], 0};
            entries[i].sideB = {kFieldMapKind, kDestinations[i].fieldMap, 0};
            entries[i].destination = i;
        }
    }
};
constexpr LinkEntries kEntries;

bool isOpen(const MapLinkTableEntry& entry) {
    // With -1 in both fields the link has no event condition. A single -1 still goes to isBetween.
    if (entry.eventA == -1 && entry.eventB == -1)
        return true;
    return UserDataEvent::isBetween(entry.eventA, entry.eventB, false);
}

} // namespace

MapLinkResult SchoolMapLinkTable::find(const MapLinkKey& key, bool* notFound) {
    if (notFound != nullptr)
        *notFound = false;
    MapLinkResult result;
    for (const MapLinkTableEntry& entry : kEntries.entries) {
        if (!isOpen(entry))
            continue;
        // Side A is compared first. The destination is the same for either side; kind and sub tell
        // which one matched. The key of point 5 finds link 2 and so field map 80.
        const MapLinkKey* matched = entry.sideA == key ? &entry.sideA : entry.sideB == key ? &entry.sideB : nullptr;
        if (matched == nullptr)
            continue;
        result.kind = matched->kind;
        result.destination = getDestination(entry.destination);
        result.destination.sub = matched->sub;
        return result;
    }
    // Without a match the result keeps its default values, and the optional flag is what tells the
    // caller so.
    if (notFound != nullptr)
        *notFound = true;
    return result;
}

MapLinkDestination SchoolMapLinkTable::getDestination(int32_t index) {
    // A bad index gives a default destination here, whereas getEntry answers it with null.
    if (index < 0 || index >= kLinkCount)
        return MapLinkDestination{};
    return kDestinations[index];
}

const MapLinkTableEntry* SchoolMapLinkTable::getEntry(int32_t index) {
    return index >= 0 && index < kLinkCount ? &kEntries.entries[index] : nullptr;
}
