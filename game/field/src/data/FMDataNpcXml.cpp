// The NPC table owner and the writing and reading of the NPC cache file.
#include "field/data/FMDataNpcXml.h"

#include "data/files/EncodedDataFile.h"
#include "data/records/FileXmlLoader.h"
#include "data/records/XmlLoaderParseArg.h"
#include "vxgl/system/Log.h"

#include <cstring>

namespace {

// Owns the NPC tables, one set for missions and one per field map, and moves them between memory
// and a versioned cache file. Loading opens the file first and parses it second, either in one
// call or with the parse left to a queued job, and a flag announces when parsing has ended. Saving
// encodes everything in memory before the file is touched. Encoder and parser share one layout:
// version, number of sets, then an id ahead of each set.
struct NpcFolderRow {
    int32_t fieldMapId;
    const char* folder;
};

// Spelled as the source folders are, which differ from the map tags in places.
constexpr NpcFolderRow kNpcFolders[] = {
    {61, "S62_M_ROOFTOP_01"},     {62, "S63_S_CLASSROOM_01"},   {63, "S64_S_CLASSROOM_02"},
    {64, "S65_S_CLASSROOM_03"},   {65, "S66_S_CLASSROOM_04"},   {66, "S65_S_CLASSROOM_03_B"},
    {67, "S66_S_CLASSROOM_04_B"}, {68, "S67_S_CLUBROOM_01"},    {69, "S68_S_CLUBROOM_02"},
    {70, "S69_S_CLUBROOM_03"},    {71, "S70_S_CLUBROOM_04"},    {73, "S72_S_DISPENSARY_01"},
    {74, "S73_S_LIBRARY_01"},     {75, "S74_L_GROUND_01"},      {76, "S75_M_COURTYARD_01"},
    {77, "S76_M_HANGOUT_01"},     {78, "S77_L_CORRIDOR_A00"},   {79, "S78_L_CORRIDOR_A01"},
    {80, "S79_L_CORRIDOR_A02"},   {81, "S80_L_CORRIDOR_B00"},   {82, "S81_L_CORRIDOR_B01"},
    {83, "S82_L_CORRIDOR_B02"},   {84, "S83_S_SHOP_ROOM_01"},   {85, "S84_M_POOL_01"},
    {86, "S85_M_GYMNASIUM_01"},   {87, "S86_S_SHOWER_ROOM_01"}, {88, "S87_LOCKER_ROOM_01"},
    {89, "S88_S_WARDEN_ROOM01"},
};

} // namespace

FMDataNpcXml* FMDataNpcXml::s_instance = nullptr;

// Map ids without a row get no folder; 72, for example, is absent between 71 and 73.
FMDataNpcXml::FMDataNpcXml() {
    for (const NpcFolderRow& row : kNpcFolders)
        m_mapNpcFolder.emplace(row.fieldMapId, row.folder);
}

// Creates the object on first use. The check takes no lock, so the first call must not run at the
// same time as another.
FMDataNpcXml* FMDataNpcXml::getInstance() {
    if (s_instance == nullptr)
        s_instance = new FMDataNpcXml();
    return s_instance;
}

void FMDataNpcXml::destroyInstance() {
    delete s_instance;
    // Clearing the pointer lets a later getInstance() build a new object instead of returning the
    // deleted one.
    s_instance = nullptr;
}

// Opens and parses in the calling thread. The result is true whatever the parse found, so it does
// not tell whether tables were read.
bool FMDataNpcXml::load() {
    m_mapFieldMapNpcData.clear();
    readCacheFile();
    parseCache();
    return true;
}

bool FMDataNpcXml::loadAsync() {
    // Must be cleared before the job is queued; otherwise a waiting thread could see true from an
    // earlier load, or a quick job's true could be overwritten.
    m_parsed.store(false, std::memory_order_release);
    readCacheFile();
    // The job holds this object's pointer, so the object must stay alive until the job is done.
    queueDataLoadJob(new XmlLoader::parseArg::inherit<FMDataNpcXml>(this));
    return true;
}

bool FMDataNpcXml::parseLoaded() { return parseCache(); }

bool FMDataNpcXml::readCacheFile() {
    const std::string path = dataRootPath(kCacheFile);
    return m_reader.openForRead(localizeDataPath(path.c_str()));
}

bool FMDataNpcXml::parseCache() {
    bool whole = false;
    // With another version, or with no readable version, the field map tables are left as they are
    // and no message is printed.
    if (int32_t(m_reader.readU32()) == kCacheVersion && !m_reader.hasReadError()) {
        m_mapFieldMapNpcData.clear();
        // The count includes the mission set, so it is at least 1 and the loop below starts at 1.
        // With two field maps it is 3, and the loop runs for 1 and 2.
        const int32_t setCount = int32_t(m_reader.readU32());
        m_reader.readU32();  // the mission set's marker, always -1
        whole = !m_reader.hasReadError() && setCount >= 1 && m_mission.read(m_reader);
        for (int32_t i = 1; whole && i < setCount; ++i) {
            const int32_t fieldMapId = int32_t(m_reader.readU32());
            if (m_reader.hasReadError())
                whole = false;
            else
                whole = m_mapFieldMapNpcData[fieldMapId].read(m_reader);
        }
        if (!whole)
            debugPrintf("field: the NPC cache %s is damaged; NPC tables read up to byte %llu\n", kCacheFile,
                        static_cast<unsigned long long>(m_reader.getReadPosition()));
    }
    m_reader.close();
    // Set after a failed parse as well: it means finished, not successful. The release store makes
    // the tables visible to a thread that sees true through an acquire load.
    m_parsed.store(true, std::memory_order_release);
    return whole;
}

bool FMDataNpcXml::encodeCache(const FMDataNpcTables& mission, const std::map<int32_t, FMDataNpcTables>& maps,
                               std::string& out) {
    // Collected separately so that out is unchanged when a set cannot be stored.
    std::string bytes;
    bytes.reserve(ambrix::FlatDataFile::kWriteBufferReserve);
    const auto putInt = [&bytes](int32_t value) {
        char raw[4];
        std::memcpy(raw, &value, sizeof raw);
        bytes.append(raw, sizeof raw);
    };
    putInt(kCacheVersion);
    putInt(int32_t(maps.size() + 1));
    // Fills the place where the other sets have their field map id.
    putInt(-1);
    if (!mission.write(bytes))
        return false;
    for (const auto& [fieldMapId, tables] : maps) {
        putInt(fieldMapId);
        if (!tables.write(bytes))
            return false;
    }
    out += bytes;
    return true;
}

bool FMDataNpcXml::writeCache() {
    std::string bytes;
    // Encoding comes before opening, so tables that cannot be stored leave an existing file alone.
    if (!encodeCache(m_mission, m_mapFieldMapNpcData, bytes)) {
        debugPrintf("field: the NPC tables hold a text too long for the cache; %s was not written\n", kCacheFile);
        return false;
    }
    // Written where the game reads it: the current language's data folder.
    const std::string path = dataRootPath(kCacheFile);
    const char* target = localizeDataPath(path.c_str());
    ambrix::FlatDataFile writer;
    writer.initWriter();
    // This call reports success as 0, unlike the write and close calls, which give true.
    const bool opened = writer.openForWrite(target) == 0;
    const bool written = opened && writer.writeBytes(bytes.data(), bytes.size());
    // Closed even when opening or writing failed, and its result counts towards success.
    const bool closed = writer.close();
    if (!(opened && written && closed)) {
        debugPrintf("field: the NPC cache %s could not be written\n", target);
        return false;
    }
    return true;
}
