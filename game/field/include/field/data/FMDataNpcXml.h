// The owner of every NPC table: the shared mission set (whose markers say on which map they lie)
// and one set per field map that has NPCs, read at start-up from the NPC cache file. The sets are
// read-only once loaded; a set asked for a map without NPCs is created empty.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "ambrix/file/FlatDataFile.h"
#include "field/data/FMDataNpcTables.h"

class FMDataNpcXml {
public:
    static constexpr const char* kCacheFile = "Saves/FieldMap/npc/fm_data_npc.dat";
    static constexpr int32_t kCacheVersion = 257;
    static constexpr const char* kMissionFolder = "MISSION";
    // The data-load entry that reads the cache at start-up.
    static constexpr int32_t kDataLoadEntry = 6;

    static FMDataNpcXml* getInstance();
    static FMDataNpcXml* peekInstance() { return s_instance; }
    static void destroyInstance();

    FMDataNpcTables& getMissionTables() { return m_mission; }
    const FMDataNpcTables& getMissionTables() const { return m_mission; }
    // The set of a map, inserted empty when the map has none.
    FMDataNpcTables& getFieldMapTables(int32_t fieldMapId) { return m_mapFieldMapNpcData[fieldMapId]; }
    std::map<int32_t, FMDataNpcMarker>& getMarkerData(int32_t id) { return getFieldMapTables(id).mapMarkerData; }
    std::map<int32_t, FMDataNpcPeople>& getPeopleData(int32_t id) { return getFieldMapTables(id).mapPeopleData; }
    std::map<int32_t, FMDataNpcMessage>& getMessageData(int32_t id) { return getFieldMapTables(id).mapMessageData; }
    std::vector<FMDataNpcOutput>& getNpcData(int32_t id) { return getFieldMapTables(id).vecNpcData; }
    const std::map<int32_t, FMDataNpcTables>& getAllFieldMapTables() const { return m_mapFieldMapNpcData; }
    std::map<int32_t, FMDataNpcTables>& getAllFieldMapTables() { return m_mapFieldMapNpcData; }

    // The 28 maps with NPC data and their source folders.
    const std::map<int32_t, std::string>& getNpcFolders() const { return m_mapNpcFolder; }

    // Clears the map sets, reads and decodes the cache; always true (a missing or stale cache
    // leaves the game without NPCs).
    bool load();
    // Reads the cache now and hands its decoding to the data-load queue; true.
    bool loadAsync();
    // The deferred decoding (the data-load job's step).
    bool parseLoaded();
    // True once a decoding ran; tables filled by loadAsync are read only after it.
    bool isParsed() const { return m_parsed.load(std::memory_order_acquire); }

    bool readCacheFile();
    // Decodes the read cache and frees it. Another version leaves the tables as they were; a
    // cache cut short keeps the records read whole before the cut. True when the whole file read.
    bool parseCache();

    // The cache's bytes for these sets: the version, the set count (the maps + 1) and -1, the
    // mission set's block, then each map's id and block in ascending id. False, with out
    // unchanged, when a set holds a text longer than the reader takes.
    static bool encodeCache(const FMDataNpcTables& mission, const std::map<int32_t, FMDataNpcTables>& maps,
                            std::string& out);
    // Writes the cache of the tables in memory where readCacheFile reads it (the folder must
    // exist). False when the tables cannot be encoded (the file is then left untouched) or the
    // file cannot be opened or written whole.
    bool writeCache();

    // ---- the XML sources the cache is built from ----
    // "Saves/FieldMap/npc/<folder>/<folder>_Choices.xml" and the other four, stored encoded.
    static std::string sourcePath(const char* folder, const char* suffix);
    // Each reader clears its table of the set (-1: the mission set, else the map's), then reads
    // its file into it: false when the file exists but cannot be read or parsed; an absent file
    // is an empty table.
    bool loadChoicesXml(int32_t fieldMapId, const char* folder);
    bool loadMarkerXml(int32_t fieldMapId, const char* folder);
    bool loadPeopleXml(int32_t fieldMapId, const char* folder);
    bool loadMessageXml(int32_t fieldMapId, const char* folder);
    bool loadOutputXml(int32_t fieldMapId, const char* folder);
    // The mission folder's five files, then each file kind over the 28 map folders; stops with
    // true at a quit request, with false at the first reader that fails.
    bool loadAllXml();
    // Reads every source, writes the cache of what was read and reads that cache back, so the
    // tables are exactly what the cache holds. False without writing when a source fails or a
    // quit request cut the reading short (a part of the tables must not replace a whole cache);
    // false without reading back when the cache could not be written.
    bool buildFromXml();

private:
    FMDataNpcXml();
    FMDataNpcTables& tablesOf(int32_t fieldMapId) {
        return fieldMapId == -1 ? m_mission : getFieldMapTables(fieldMapId);
    }

    static FMDataNpcXml* s_instance;
    FMDataNpcTables m_mission;
    std::map<int32_t, FMDataNpcTables> m_mapFieldMapNpcData;
    std::map<int32_t, std::string> m_mapNpcFolder;
    ambrix::FlatDataFile m_reader;
    std::atomic<bool> m_parsed{false};
};
