// The field's gathering: collection points placed on the maps and the drops they yield, grouped
// into drop groups. The item box, multi-drop and well-water gimmicks ask which items a point
// yields and how many; points are chosen for a map up to its area's limit, weighted by chance.
// Conditions on events that have run switch points and drops on and off over the story.
//
// Both tables are game data, read from "Saves/FieldMap/collectPoint.xml" and
// "Saves/FieldMap/collectDrop.xml" by load once the game's archives are mounted: one "row" element
// per row, in row order (row must equal its position), every number spelled out (-1: none).
// collectPoint.xml: row, dropGroup (0 .. 79), minRolls, maxRolls (0 .. 255, min <= max),
//   afterEvent, beforeEvent, map (0 .. 367), chance (percent; 100 or more always, 0 never).
// collectDrop.xml: row, dropGroup (0 .. 79), item (0 or more), weight, afterEvent, beforeEvent.
// At most 352 points and 254 drops. A document that breaks any of these rules is refused whole
// with a log line; the table stays empty.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ambrix/core/AXSingleton.h"
#include "field/data/FMIData.h"

class FMCollectMarks;

struct FMCollectPoint {
    int32_t dropGroup = 0;
    int32_t minRolls = 0;
    int32_t maxRolls = 0;
    int32_t afterEvent = -1;  // must have run; -1 none
    int32_t beforeEvent = -1; // must not have run yet; -1 none
    int32_t map = 0;
    int32_t chance = 0;
};

struct FMCollectDrop {
    int32_t dropGroup = 0;
    int32_t item = 0;
    int32_t weight = 0;
    int32_t afterEvent = -1;
    int32_t beforeEvent = -1;
};

// One item of a roll and how many times it came up.
struct FMCollectRoll {
    int32_t item = 0;
    int32_t count = 0;
};

class FMDataCollect : public FMIData, public ambrix::AXSingleton<FMDataCollect> {
public:
    static constexpr int32_t kPointCount = 352;
    static constexpr int32_t kDropCount = 254;
    static constexpr int32_t kDropGroupCount = 80;
    static constexpr int32_t kMaxRolls = 255;
    static constexpr const char* kPointFile = "Saves/FieldMap/collectPoint.xml";
    static constexpr const char* kDropFile = "Saves/FieldMap/collectDrop.xml";

    // Empties the table.
    void initialize(int index) override;
    // Reads both documents; false, with the table empty, when either is missing or refused.
    bool load();
    // Builds the table from the two documents' texts; false, with the table empty, when either is
    // refused.
    bool parse(const std::string& points, const std::string& drops);

    // Null outside the points read.
    const FMCollectPoint* getPoint(int32_t point) const;
    // The map's point numbers in point order; null when the map has none.
    const std::vector<int32_t>* findPointsOfMap(int32_t map) const;
    // The drops of a drop group in drop order; null outside 0 .. 79.
    const std::vector<const FMCollectDrop*>* getDropGroup(int32_t dropGroup) const;

    // Appends every point of the map whose chance is above 0 and whose events hold.
    void listActivePoints(int32_t map, std::vector<int32_t>& out) const;
    // Chooses points of the map up to its area's collection limit: always-active points first,
    // then the others by a chance roll, highest chance first. Points whose saved state is
    // skipState are passed over; a chosen point's saved state becomes 1. Without marks (null) no
    // state is read or written and no chance point is taken.
    void selectPoints(int32_t map, std::vector<int32_t>& out, int32_t skipState, bool justOne,
                      FMCollectMarks* marks) const;
    // The items of the holding drops of the points selectPoints chooses (or of every active point).
    void collectSelectedItems(std::set<int32_t>& out, int32_t map, FMCollectMarks* marks) const;
    void collectPossibleItems(std::set<int32_t>& out, int32_t map) const;
    bool pointCanDrop(int32_t point, int32_t item) const;
    bool lotHasItem(int32_t dropGroup, int32_t item) const;
    // The first drop of the item in drop order, holding or not; null when none.
    const FMCollectDrop* findDropByItem(int32_t item) const;

    // Rolls the point's drop group between its smallest and largest number of times (the point's
    // own events and chance are not consulted); false for a point outside the table.
    bool rollPoint(int32_t point, std::vector<FMCollectRoll>& out, bool bonus, int32_t reserved) const;
    // Appends what rolls draws of the drop group's holding drops give (with all, one roll per
    // drop); false, leaving out as it was, when no drop holds, and when no roll was made.
    bool rollDropGroup(int32_t dropGroup, std::vector<FMCollectRoll>& out, int32_t rolls, bool bonus,
                       int32_t reserved, bool all) const;
    // As rollDropGroup with whole-number draws, into a cleared out.
    bool rollDropGroupCounted(const int32_t& dropGroup, std::vector<FMCollectRoll>& out, const int32_t& rolls) const;

    size_t getPointCount() const { return m_points.size(); }
    size_t getDropCount() const { return m_drops.size(); }

private:
    // The holding drops of a group with their working weights and the weights' total.
    struct Candidates {
        std::vector<const FMCollectDrop*> drops;
        std::vector<int64_t> weights;
        int64_t total = 1;
    };
    Candidates gatherCandidates(int32_t dropGroup) const;
    bool roll(const Candidates& candidates, std::vector<FMCollectRoll>& out, int32_t rolls, bool wholeNumbers) const;
    bool pointHolds(const FMCollectPoint& point) const;
    void collectItemsOfPoints(std::set<int32_t>& out, const std::vector<int32_t>& points) const;

    std::vector<FMCollectPoint> m_points;
    std::vector<FMCollectDrop> m_drops;
    std::map<int32_t, std::vector<int32_t>> m_pointsByMap;
    std::array<std::vector<const FMCollectDrop*>, kDropGroupCount> m_dropGroups;
};
