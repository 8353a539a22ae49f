// The dungeon run's gimmicks.
#include "field/dungeon/FMDungeonGimmickLoader.h"

#include <utility>

#include "data/story/DungeonData.h"
#include "data/tags/TagTables.h"
#include "field/states/FMIState.h"
#include "field/dungeon/FMDungeonSetup.h"
#include "field/gimmick/FMGimmickManager.h"
#include "vxgl/math/Random.h"

namespace dungeongimmick {

namespace {

// A joint's arrival: position (field units) and rotation (whole degrees).
struct JointTarget {
    // The zeros are also the arrival used for a joint that a floor's records lack.
    int32_t x = 0, y = 0, z = 0, rotation = 0;
};

// One floor's working copy. Joints are kept as indices into records, not pointers, because adding
// a missing joint can move the vector's storage. The targets are copied out since joining
// overwrites the joint records they came from.
struct FloorSet {
    std::vector<FMGimmickProperty> records;
    int32_t jointRef[2] = {-1, -1};
    JointTarget jointTarget[2];
};

// A location record: the floor's map and the record's place in its list.
struct LocationRef {
    int32_t map;
    size_t index;
};

bool refuseRun(std::string* error, std::string why) {
    if (error != nullptr)
        *error = std::move(why);
    return false;
}

// The target layout matches that of a joint: rotation in values[1] and position in values[2] to
// values[4]. Only values[0] changes its meaning, from a side to a map number.
void makeMapChange(FMGimmickProperty& record, int32_t map, const JointTarget& target) {
    record.gimmickTypeTag = kTypeFieldMapChangeEx;
    record.values[0] = map;
    record.values[1] = target.rotation;
    record.values[2] = target.x;
    record.values[3] = target.y;
    record.values[4] = target.z;
}

} // namespace

// Works on copies in sets and replaces floors only in the last step, so a refusal leaves floors as
// it was. The start entry may already have been filled in by then. A null start or error is
// allowed.
bool buildRecords(const FMDungeonSetup& setup, std::map<int32_t, std::vector<FMGimmickProperty>>& floors,
                  FMMapEntry* start, std::string* error) {
    // The ring itself: every side leads to a floor of the run and arrives at side 0 or 1.
    for (const FMDungeonFloor& floor : setup.floors)
        for (int32_t side = 0; side < 2; ++side) {
            // This check ensures that step 2 finds both floors of a pair in sets; its operator[]
            // would otherwise add an empty floor without joints.
            if (setup.findFloor(floor.target[side]) == nullptr)
                return refuseRun(error, "floor " + std::to_string(floor.map) + " side " + std::to_string(side) +
                                            " leads to map " + std::to_string(floor.target[side]) +
                                            ", which is not a floor of the run");
            // The side is used as a subscript into jointRef and jointTarget, which hold two
            // entries.
            if (floor.side[side] != 0 && floor.side[side] != 1)
                return refuseRun(error, "floor " + std::to_string(floor.map) + " arrives at side " +
                                            std::to_string(floor.side[side]));
        }
    // The level is used as a subscript into items, and it has to be a group that the shuffles
    // below visit.
    for (const CollectPtnRecord* pattern : setup.collects)
        if (pattern != nullptr && (pattern->chgLv < 1 || pattern->chgLv > 3))
            return refuseRun(error, "a gathering pattern deals its items to level " + std::to_string(pattern->chgLv));

    // 1. Reading the floors.
    std::map<int32_t, FloorSet> sets;
    // Group numbers 1 to 3 serve directly as subscripts, so entry 0 stays empty.
    std::vector<LocationRef> locations[4];
    for (const FMDungeonFloor& floor : setup.floors) {
        FloorSet& set = sets[floor.map];
        const auto found = floors.find(floor.map);
        if (found != floors.end())
            set.records = found->second;
        for (size_t i = 0; i < set.records.size(); ++i) {
            const FMGimmickProperty& record = set.records[i];
            switch (record.gimmickTypeTag) {
            case kTypeJoint: {
                const int32_t s = record.values[0];
                if (s != 0 && s != 1)
                    return refuseRun(error, "map " + std::to_string(floor.map) + " has a joint of side " +
                                                std::to_string(s));
                // With two joints of the same side the later one counts; the earlier keeps its
                // joint type and is dropped in step 4.
                set.jointRef[s] = int32_t(i);
                set.jointTarget[s] = JointTarget{record.values[2], record.values[3], record.values[4], record.values[1]};
                break;
            }
            case kTypeStartPlace:
                // Only the map the run starts on sets the entry's place, and the last start place
                // in its list wins.
                if (start != nullptr && start->mapNo == floor.map) {
                    start->x = record.position.getX();
                    start->y = record.position.getY();
                    start->z = record.position.getZ();
                    start->angle = record.rotationY;
                }
                break;
            case kTypeItemLocation: {
                const int32_t group = record.values[0];
                if (group < 1 || group > 3)
                    return refuseRun(error, "map " + std::to_string(floor.map) + " has an item location of group " +
                                                std::to_string(group));
                // An index is stored, not a pointer, so the reference still holds after joints are
                // appended to the records.
                locations[group].push_back(LocationRef{floor.map, i});
                break;
            }
            default:
                break;
            }
        }
        // Step 2 needs both joints on each floor, so a missing one is added at the end, where it
        // leaves the earlier indices valid.
        for (int32_t side = 0; side < 2; ++side)
            if (set.jointRef[side] < 0) {
                FMGimmickProperty joint;
                joint.gimmickTypeTag = kTypeJoint;
                joint.values[0] = side;
                set.jointRef[side] = int32_t(set.records.size());
                set.records.push_back(joint);
                set.jointTarget[side] = JointTarget{};
            }
    }

    // 2. Joining the floors: a joint the pair step converted already stays as it is.
    for (const FMDungeonFloor& floor : setup.floors) {
        FloorSet& set = sets[floor.map];
        for (int32_t s = 0; s < 2; ++s) {
            FMGimmickProperty& joint = set.records[size_t(set.jointRef[s])];
            // Each pass converts both ends of a link. If floor A side 0 leads to floor B side 1,
            // A's joint 0 and B's joint 1 are rewritten together, and the later visit to B side 1
            // stops here.
            if (joint.gimmickTypeTag != kTypeJoint)
                continue;
            const int32_t n = floor.target[s];
            const int32_t m = floor.side[s];
            FloorSet& next = sets[n];
            // Each end receives the place of the opposite joint, so walking through and back ends
            // at the joint that was left. The saved targets are used because this call has
            // overwritten the record by the time the second one runs.
            makeMapChange(joint, n, next.jointTarget[m]);
            makeMapChange(next.records[size_t(next.jointRef[m])], floor.map, set.jointTarget[s]);
        }
    }

    // 3. Dealing the items: the counts in pattern order, then the shuffles of groups 1, 2, 3.
    std::vector<int32_t> items[4];
    for (const CollectPtnRecord* pattern : setup.collects) {
        if (pattern == nullptr)
            continue;
        // The count is drawn whether or not enough locations exist. A pattern drawing 3 adds its
        // item group three times.
        const int32_t count = randRange(pattern->chgMin, pattern->chgMax);
        for (int32_t k = 0; k < count; ++k)
            items[pattern->chgLv].push_back(pattern->itemGroupId);
    }
    for (int32_t g = 1; g <= 3; ++g) {
        std::vector<LocationRef>& list = locations[g];
        // Each entry swaps with a random one at or before it, itself included, which gives every
        // order the same chance if the draws are even.
        for (size_t i = 1; i < list.size(); ++i)
            std::swap(list[i], list[size_t(randInt(int(i) + 1))]);
        // The shorter list sets the limit. With 5 locations and 3 items, three locations become
        // items and two are dropped in step 4; with 3 locations and 5 items, the last two items
        // are not placed.
        for (size_t k = 0; k < list.size() && k < items[g].size(); ++k) {
            FMGimmickProperty& record = sets[list[k].map].records[list[k].index];
            record.gimmickTypeTag = kTypeItemEntity;
            record.values[0] = -1;
            record.values[1] = 0;
            record.values[2] = items[g][k];
            record.effect = kCollectEffect;
        }
    }

    // 4. What becomes a gimmick.
    floors.clear();
    for (auto& [map, set] : sets) {
        std::vector<FMGimmickProperty>& out = floors[map];
        // The remaining records keep their order. Joints are normally map changes by now, and
        // filled locations are item entities, so both pass this filter.
        for (FMGimmickProperty& record : set.records)
            if (record.gimmickTypeTag != kTypeJoint && record.gimmickTypeTag != kTypeStartPlace &&
                record.gimmickTypeTag != kTypeItemLocation)
                out.push_back(std::move(record));
    }
    return true;
}

// The records are built completely before the manager is touched, so a refused run leaves the
// present gimmicks in place.
bool load(FMGimmickManager& manager, const FMDungeonSetup& setup, FMMapEntry* start, std::string* error) {
    std::map<int32_t, std::vector<FMGimmickProperty>> floors;
    for (const FMDungeonFloor& floor : setup.floors) {
        // A file that cannot be read leaves the floor with its added joints only.
        std::vector<FMGimmickProperty>& records = floors[floor.map];
        readGimmickProperties(gimmickFileName(getFieldMapTagName(floor.map)).c_str(), records);
    }
    if (!buildRecords(setup, floors, start, error))
        return false;
    manager.destroyAllGimmicks();
    for (const auto& [map, records] : floors) {
        // The map's list is made even for a floor without records, and before the first gimmick is
        // added to it.
        manager.createMapList(map);
        for (const FMGimmickProperty& record : records)
            manager.addGimmick(map, record);
    }
    return true;
}

} // namespace dungeongimmick
