// The field's map controls: model parts of the field scenes, named by a (mainID, subID) pair
// within a map, that a map animation drives, that appear or disappear with the story, the time
// and the weather (or keep a visibility stored in the save data), and that the rail camera hides
// or shows. Three documents under "Saves/FieldMap/mapControl/".
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "field/data/FieldXmlTable.h"

struct FMMapAnimationRow {
    int32_t fieldMap = -1;
    int16_t mainID = -1;
    int16_t subID = -1;
};

struct FMMapVisibleRow {
    int32_t rowNo = -1;
    int32_t fieldMap = -1;  // -1: every map
    int16_t mainID = -1;
    int16_t subID = -1;
    bool defaultVisible = false;
    bool enableCondition = false;
    int32_t evStart = -1;
    int32_t evEnd = -1;
    int32_t timeZoneBit = 0;
    int32_t timePartBit = 0;
    int32_t weatherBit = 0;
};

struct FMMapPartPair {
    int16_t mainID = -1;
    int16_t subID = -1;
    bool operator==(const FMMapPartPair&) const = default;
};

// The state a conditional row is judged against; a bit is 0 when its value is unknown.
struct MapVisibleCondition {
    int32_t fieldMap = -1;
    int32_t timeZoneBit = 0;
    int32_t timePartBit = 0;
    int32_t weatherBit = 0;

    // From the calendar's time part (zones 0,0,1,1,2,3) and a sky preset id (-1 none).
    static MapVisibleCondition make(int32_t fieldMap, int32_t timePart, int32_t skyId);
};

// mainID x 65536 + subID, -1 when mainID is negative.
int32_t makeMapPartId(int16_t mainID, int16_t subID);

class FMDataMapControlXml : public FieldXmlTable {
public:
    static constexpr const char* kAnimationFile = "Saves/FieldMap/mapControl/mapAnimation.xml";
    static constexpr const char* kVisibleFile = "Saves/FieldMap/mapControl/mapVisible.xml";
    static constexpr const char* kRailCameraFile = "Saves/FieldMap/mapControl/nonDisplayByRailCamera.xml";
    static constexpr int32_t kAnimationRows = 11;
    static constexpr int32_t kVisibleRows = 360;
    static constexpr int32_t kDataLoadEntry = 12;

    static FMDataMapControlXml* getInstance();
    static FMDataMapControlXml* peekInstance() { return s_instance; }
    static void destroyInstance();

    bool loadAsync() { return loadAsyncOf(this); }

    const std::vector<FMMapAnimationRow>& getAnimationRows() const { return m_animation; }
    const std::vector<FMMapVisibleRow>& getVisibleRows() const { return m_visible; }
    const std::map<int32_t, std::vector<FMMapPartPair>>& getHiddenGroups() const { return m_hidden; }
    const std::map<int32_t, std::vector<FMMapPartPair>>& getShownGroups() const { return m_shown; }

private:
    FMDataMapControlXml();
    static FMDataMapControlXml* s_instance;

    std::vector<FMMapAnimationRow> m_animation;
    std::vector<FMMapVisibleRow> m_visible;
    std::map<int32_t, std::vector<FMMapPartPair>> m_hidden;
    std::map<int32_t, std::vector<FMMapPartPair>> m_shown;
};

// The visibility list the queries fill: part id to visible.
using MapVisibleList = std::map<int32_t, bool>;

// The condition of now for a map: the save data's time part and the field's sky; while the field
// has no sky manager the calendar's weather stands in for it.
MapVisibleCondition currentMapVisibleCondition(int32_t fieldMap);

void applyMapVisibleAll(int32_t fieldMap, MapVisibleList& out);
void applyMapVisibleRow(int32_t row, int32_t fieldMap, MapVisibleList& out);
void applyMapVisibleConditional(int32_t fieldMap, MapVisibleList& out);
void applyMapVisibleUnconditional(int32_t fieldMap, MapVisibleList& out);
// Judges one row against a given condition (the queries above build theirs for now).
void judgeMapVisibleRow(const FMMapVisibleRow& row, const MapVisibleCondition& condition, MapVisibleList& out);
int32_t getMapVisibleId(int32_t row, int32_t fieldMap);
int32_t getMapAnimationId(int32_t row, int32_t fieldMap);
const FMMapVisibleRow* getMapVisibleRecord(int32_t row);
const std::vector<FMMapPartPair>* getRailCameraHiddenParts(int32_t fieldMap);
const std::vector<FMMapPartPair>* getRailCameraShownParts(int32_t fieldMap);
// Maps 11, 55 and 60 reset the stored visibility of their two pairs of rows on entry.
void resetMapVisibleForMap(int32_t fieldMap);
// The stored visibility a new game starts with for a row: its defaultVisible, -1 without a row.
int32_t mapControlDefaultVisibility(int32_t row);
