// The gimmicks of a whole dungeon run, made at once when the party enters: every floor's placement
// file is read, each floor's two joints become doors to the neighbours the ring names (a floor
// whose file has no joint on a side gets one), the start floor's start place goes into the
// caller's destination, and the run's gathering items are dealt at random over the item locations
// of all floors. Joint, start-place and location records never become gimmicks themselves.
//
// The data is checked before anything changes: a joint side other than 0 or 1, a location group
// or a gathering level outside 1 to 3, or a floor side that leads to a map that is not a floor of
// the run refuses the whole run, with the gimmick manager as it was.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "field/gimmick/FMGimmickProperty.h"

class FMGimmickManager;
struct FMDungeonSetup;
struct FMMapEntry;

namespace dungeongimmick {

// Placement types the loader reads or writes.
inline constexpr int32_t kTypeFieldMapChangeEx = 3;
inline constexpr int32_t kTypeJoint = 33;
inline constexpr int32_t kTypeStartPlace = 34;
inline constexpr int32_t kTypeItemLocation = 35;
inline constexpr int32_t kTypeItemEntity = 36;
// FM_VISUAL_EFFECT_MISSION_COLLECT, the look of a dealt gathering point.
inline constexpr int32_t kCollectEffect = 2;

// From the file records of each floor's map (floors: map -> records in file order) to the records
// that become gimmicks on each map, in order (the file's, then the joints added). start, when
// given, takes the start place of its map's floor (metres and degrees as the file gives them).
// False, with why in error, when the data is refused; floors is then left as it was.
bool buildRecords(const FMDungeonSetup& setup, std::map<int32_t, std::vector<FMGimmickProperty>>& floors,
                  FMMapEntry* start, std::string* error);

// Reads every floor's file, builds the records and, when they pass, destroys every gimmick of the
// manager and creates the run's gimmicks map by map in ascending map order. False, with the
// manager untouched, when the data is refused.
bool load(FMGimmickManager& manager, const FMDungeonSetup& setup, FMMapEntry* start, std::string* error);

} // namespace dungeongimmick
