// The field's ambient sound placements, read once at start-up from three plain XML tables under
// "Saves/FieldMap/semap/": point emitters on named scene objects, line emitters between two points
// (grouped per sound) and up to four time-of-day sounds per map. Maps and sounds are named in the
// files by their FIELDMAP_ and SE_ tags and kept by number (-1 for a tag not in its table). The
// field's sound core queries the tables on map entry and every frame.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vxgl/math/Vector.h"

struct FMSoundPoint {
    std::string objectName;
    Vector3 offset{0.0f};
    int32_t seNumber = -1;
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    float volume = 0.0f;
};

// Filed under its sound number, which it does not repeat.
struct FMSoundLine {
    std::string objectName;
    Vector3 startPos{0.0f};
    Vector3 endPos{0.0f};
    int32_t groupNo = 0;
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    float volume = 0.0f;
};

struct FMTimeSound {
    int32_t seNumber = -1;
    float volume = 0.0f;
};

struct FMSoundTimeEntry {
    static constexpr int32_t kSlotCount = 4;
    int32_t mapNumber = -1;
    FMTimeSound slots[kSlotCount];
};

class FMSoundMapData {
public:
    static constexpr int32_t kMapCount = 368;
    static constexpr const char* kPointFile = "Saves/FieldMap/semap/FMSound.xml";
    static constexpr const char* kLineFile = "Saves/FieldMap/semap/FMSoundLine.xml";
    static constexpr const char* kTimeFile = "Saves/FieldMap/semap/FMSoundTime.xml";

    using LineMap = std::map<int32_t, std::vector<FMSoundLine>>;

    // The table, created on the first call (User heap); null only without memory.
    static FMSoundMapData* getInstance();
    // The table when it exists, without creating it.
    static FMSoundMapData* peekInstance();
    static void releaseInstance();

    // The data-load table's entry: the point, line and time files in that order; false at the first
    // that does not load.
    bool loadAll();
    // Each replaces its part of the table; false (nothing filed) when the file is missing or does
    // not parse.
    bool loadPoints();
    bool loadLines();
    bool loadTimes();
    // Empties the point and line emitters.
    void clear();

    // Null when the map has no point emitters. Points whose map tag is unknown sit under -1.
    const std::vector<FMSoundPoint>* findPoints(int32_t mapNumber) const;
    // The map's line emitters by sound number; null outside 0..367.
    const LineMap* getLineMap(int32_t mapNumber) const;
    const std::vector<FMSoundLine>* findLines(int32_t mapNumber, int32_t seNumber) const;
    // Clears out, then appends the lines of that sound on that map with that group, in file order.
    void collectLineGroup(int32_t mapNumber, int32_t seNumber, int32_t groupNo,
                          std::vector<FMSoundLine>& out) const;
    // The first time entry of the map (file order) gives slot 0..3; {-1, 0} otherwise.
    void getTimeSound(int32_t mapNumber, int32_t slot, FMTimeSound& out) const;

    size_t getTimeEntryCount() const { return m_timeEntries.size(); }
    // Line records left out because their map tag is not in the map table.
    int32_t getDroppedLineCount() const { return m_droppedLines; }

private:
    std::map<int32_t, std::vector<FMSoundPoint>> m_pointEmitters;
    LineMap m_lineEmitters[kMapCount];
    std::vector<FMSoundTimeEntry> m_timeEntries;
    int32_t m_droppedLines = 0;
};

// Installs the sound maps' data-load entry (and its release), or removes both.
void installFieldSoundMapEntry(bool install);
