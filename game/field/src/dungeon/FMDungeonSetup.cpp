// Dungeon runs built as rings of floors.
#include "field/dungeon/FMDungeonSetup.h"

#include <algorithm>
#include <utility>

#include "data/story/DungeonData.h"
#include "vxgl/math/Random.h"

namespace {

bool refuseDungeonRun(FMDungeonSetup& setup, std::string* error, std::string why) {
    setup.clear();
    if (error != nullptr)
        *error = std::move(why);
    return false;
}

// A random element of list, taken out of it.
int32_t takeRandomSlot(std::vector<int32_t>& list) {
    const size_t at = size_t(randInt(int(list.size())));
    const int32_t slot = list[at];
    list.erase(list.begin() + std::ptrdiff_t(at));
    return slot;
}

} // namespace

void FMDungeonSetup::clear() {
    setId = -1;
    missionNo = -1;
    startMap = -1;
    floors.clear();
    collects.clear();
}

const FMDungeonFloor* FMDungeonSetup::findFloor(int32_t map) const {
    for (const FMDungeonFloor& floor : floors)
        if (floor.map == map)
            return &floor;
    return nullptr;
}

bool buildDungeonRun(FMDungeonSetup& setup, int32_t missionNo, int32_t setId, std::string* error) {
    const DungeonData* data = DungeonData::getInstance();
    if (data == nullptr)
        return refuseDungeonRun(setup, error, "the dungeon data is not loaded");
    const DungeonSetRecord* set = data->findDungeonSet(setId);
    if (set == nullptr)
        return refuseDungeonRun(setup, error, "dungeon set " + std::to_string(setId) + " does not exist");
    const JointPtnRecord* joints = data->findJointPtn(setId);
    if (joints == nullptr)
        return refuseDungeonRun(setup, error, "dungeon set " + std::to_string(setId) + " has no joint pattern");
    std::vector<const CollectPtnRecord*> collects;
    data->getCollectPtnList(collects, setId);
    return buildDungeonRun(setup, missionNo, *set, *joints, collects, error);
}

bool buildDungeonRun(FMDungeonSetup& setup, int32_t missionNo, const DungeonSetRecord& set,
                     const JointPtnRecord& joints, const std::vector<const CollectPtnRecord*>& collects,
                     std::string* error) {
    std::vector<int32_t> m2, m12, m3;
    for (size_t slot = 0; slot < joints.cells.size(); ++slot) {
        const int32_t code = joints.cells[slot];
        if (code == DUNGEON_CELL_START)
            m2.push_back(int32_t(slot));
        if (code == DUNGEON_CELL_ORDINARY || code == DUNGEON_CELL_START)
            m12.push_back(int32_t(slot));
        if (code == DUNGEON_CELL_REQUIRED)
            m3.push_back(int32_t(slot));
    }
    // The run must be able to take its largest size from the pattern, or the filling below would
    // wait for maps that never come.
    const int32_t low = std::min(set.mapMin, set.mapMax);
    const int32_t high = std::max(set.mapMin, set.mapMax);
    if (low < 1)
        return refuseDungeonRun(setup, error,
                                "dungeon set " + std::to_string(set.setId) + " asks for runs of fewer than 1 map");
    if (size_t(high) > m12.size() + m3.size())
        return refuseDungeonRun(setup, error,
                                "dungeon set " + std::to_string(set.setId) + " asks for up to " +
                                    std::to_string(high) + " maps; its joint pattern has " +
                                    std::to_string(m12.size() + m3.size()));

    setup.clear();
    setup.setId = set.setId;
    setup.missionNo = missionNo;
    if (m2.empty())
        m2 = m12;
    const int32_t n = randRange(set.mapMin, set.mapMax);
    if (m2.empty()) {
        setup.startMap = m3[size_t(randInt(int(m3.size())))];
    } else {
        const int32_t start = m2[size_t(randInt(int(m2.size())))];
        setup.startMap = start;
        m3.push_back(start);
        m12.erase(std::find(m12.begin(), m12.end(), start));
    }
    while (int32_t(m3.size()) < n)
        m3.push_back(takeRandomSlot(m12));
    for (size_t i = 1; i < m3.size(); ++i)
        std::swap(m3[i], m3[size_t(randInt(int(i) + 1))]);
    // With more required maps than the run's size the shuffle may push the start map out of the
    // first n; it takes the last floor's place so the run can start where it says.
    if (const auto at = std::find(m3.begin(), m3.end(), setup.startMap); at - m3.begin() >= n)
        std::iter_swap(at, m3.begin() + (n - 1));

    setup.floors.resize(size_t(n));
    for (int32_t k = 0; k < n; ++k)
        setup.floors[size_t(k)].map = m3[size_t(k)];
    const int32_t d0 = randInt(2);
    int32_t d = d0;
    for (int32_t k = 0; k < n; ++k) {
        // The last floor returns to the first by the side it was not left through; no draw.
        const bool last = k == n - 1;
        const int32_t next = last ? 0 : k + 1;
        const int32_t e = last ? 1 - d0 : randInt(2);
        FMDungeonFloor& from = setup.floors[size_t(k)];
        FMDungeonFloor& to = setup.floors[size_t(next)];
        from.target[d] = to.map;
        from.side[d] = e;
        to.target[e] = from.map;
        to.side[e] = d;
        d = 1 - e;
    }
    setup.collects = collects;
    setDungeonStateFlag(0);
    return true;
}
