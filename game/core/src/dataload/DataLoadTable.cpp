// The data-load pass and entry 0: the character shader parameter records and the shader table.
#include "core/dataload/DataLoadTable.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <cstdlib>

#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/shader/ShaderTable.h"
#include "core/dataload/DataLoadQueue.h"
#include "core/gamemode/GameHost.h"
#include "data/files/DataFileProblem.h"
#include "data/records/FileXmlLoader.h"
#include "data/records/XmlRecordList.h"
#include "platform/system/Clock.h"
#include "platform/threads/Threads.h"
#include "vxgl/system/Log.h"

namespace {

constexpr uint32_t kPauseBeforeEntryMilliseconds = 1;
const char* const kSharedCharaTextures[DataLoadTable::kSharedCharaTextureCount] = {
    "Shader/texture/School_Chara_outline.g1t",
    "Shader/texture/School_Chara_rmp.g1t",
    "Shader/texture/School_Chara_Highlight.g1t",
};

std::atomic<DataLoadTable::Entry> g_entries[DataLoadTable::kEntryCount];
std::atomic<DataLoadTable::Release> g_releases[DataLoadTable::kEntryCount];
std::atomic<int32_t> g_loadedEntries{0};
// Bit n: entry n answered false in the last pass (42 entries fit in 64 bits).
std::atomic<uint64_t> g_failedEntries{0};
static_assert(DataLoadTable::kEntryCount <= 64);
std::atomic<int64_t> g_loadMilliseconds{-1};
bool g_shaderParamsLoaded = false;
std::vector<DataLoadTable::ShaderParamRecord> g_shaderParams;
std::vector<std::string> g_textureSlots;

bool quitRequested() { return getGameHost().isQuitRequested(); }

int64_t performanceTicks() {
    int64_t ticks = 0;
    platform::QueryPerformanceCounter(&ticks);
    return ticks;
}

const char* textAttribute(const tinyxml2::XMLElement* element, const char* name) {
    const char* text = element->Attribute(name);
    return text != nullptr ? text : "";
}

void bindShaderParamFields(FileXmlLoader& loader) {
    loader.addString(&DataLoadTable::ShaderParamRecord::name, "Name");
    loader.addString(&DataLoadTable::ShaderParamRecord::texFile, "TexFile");
}

// Every record takes one of the 16 texture slots and the shared textures take the three after
// them; records beyond 13 would write past the table, so they are left out.
void capShaderParamRecords(std::vector<DataLoadTable::ShaderParamRecord>& records) {
    if (records.size() <= size_t(DataLoadTable::kMaxShaderParamRecords))
        return;
    debugPrintf("data: %s holds %zu shader parameter records; only the first %d fit the %d texture slots, the "
                "rest are ignored\n",
                DataLoadTable::kShaderParamFile, records.size(), DataLoadTable::kMaxShaderParamRecords,
                DataLoadTable::kShaderTextureSlots);
    records.resize(size_t(DataLoadTable::kMaxShaderParamRecords));
}

// Reads the encoded parameter file.
bool readShaderParams(std::vector<DataLoadTable::ShaderParamRecord>& records) {
    FileXmlLoader loader;
    bindShaderParamFields(loader);
    if (!loadXmlRecords(loader, DataLoadTable::kShaderParamFile, records))
        return false;
    capShaderParamRecords(records);
    return true;
}

// Decimal text as the table writes it: leading blanks, an optional sign, digits; no digits read 0.
// Values beyond the int32 range are held to it, so a huge value cannot wrap into a valid slot.
int32_t intAttribute(const tinyxml2::XMLElement* row, const char* name) {
    const long long value = std::strtoll(textAttribute(row, name), nullptr, 10);
    return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

bool readShaderTable(std::vector<ShaderManager::TableRow>& rows) {
    ambrix::AXXMLDocument document;
    if (document.loadFile(DataLoadTable::kShaderTableFile) != ambrix::AX_XML_SUCCESS ||
        document.RootElement() == nullptr) {
        noteDataFileProblem(DataLoadTable::kShaderTableFile, document.describeError());
        return false;
    }
    return DataLoadTable::readShaderTableRows(document.RootElement(), rows);
}

} // namespace

bool DataLoadTable::parseShaderParamRecords(const void* text, uint64_t length, std::vector<ShaderParamRecord>& records) {
    FileXmlLoader loader;
    bindShaderParamFields(loader);
    if (!parseXmlRecords(loader, text, length, records))
        return false;
    capShaderParamRecords(records);
    return true;
}

bool DataLoadTable::readShaderTableRows(const tinyxml2::XMLElement* root, std::vector<ShaderManager::TableRow>& rows) {
    int32_t index = 0;
    for (const tinyxml2::XMLNode* node = root->FirstChild(); node != nullptr; node = node->NextSibling(), ++index) {
        // Appended piece by piece: GCC 12 reports a false out-of-bounds copy in the chain of
        // temporaries that operator+ builds here.
        std::string where = "data: ";
        where.append(DataLoadTable::kShaderTableFile).append(": row ").append(std::to_string(index));
        where.append(" (line ").append(std::to_string(node->GetLineNum())).append(")");
        const tinyxml2::XMLElement* element = node->ToElement();
        if (element == nullptr) {
            debugPrintf("%s is not an element; skipped\n", where.c_str());
            continue;
        }
        const char* missing = nullptr;
        for (const char* required : {"Type", "Id", "String", "OutlineFlg", "File"}) {
            if (missing == nullptr && element->Attribute(required) == nullptr)
                missing = required;
        }
        if (missing != nullptr) {
            debugPrintf("%s has no \"%s\"; skipped\n", where.c_str(), missing);
            continue;
        }
        ShaderManager::TableRow row;
        row.file = textAttribute(element, "File");
        if (std::strlen(kShaderFolder) + row.file.size() > kShaderPathLimit) {
            debugPrintf("%s names a shader path of %zu characters, over the %zu allowed; skipped\n", where.c_str(),
                        std::strlen(kShaderFolder) + row.file.size(), kShaderPathLimit);
            continue;
        }
        row.type = intAttribute(element, "Type");
        row.id = intAttribute(element, "Id");
        row.name = textAttribute(element, "String");
        row.gbufferName = textAttribute(element, "GbString");
        row.rsmName = textAttribute(element, "RsmString");
        row.autoload = intAttribute(element, "Autoload");
        row.outline = intAttribute(element, "OutlineFlg");
        row.shadowExcluded = intAttribute(element, "Scm");
        rows.push_back(std::move(row));
    }
    return true;
}

void DataLoadTable::setEntry(int32_t index, Entry entry) {
    if (index > 0 && index < kEntryCount)
        g_entries[index].store(entry);
}

void DataLoadTable::setRelease(int32_t index, Release release) {
    if (index > 0 && index < kEntryCount)
        g_releases[index].store(release);
}

void DataLoadTable::releaseAll() {
    DataLoadQueue::finish();
    for (int32_t place = 0; place < getReleaseCount(); ++place) {
        const int32_t index = getReleaseEntry(place);
        if (index <= 0 || index >= kEntryCount)
            continue;
        if (const Release release = g_releases[index].load())
            release();
    }
}

int32_t DataLoadTable::getLoadedEntryCount() { return g_loadedEntries.load(); }

int32_t DataLoadTable::getFailedEntryCount() { return int32_t(std::popcount(g_failedEntries.load())); }

bool DataLoadTable::isEntryFailed(int32_t index) {
    return index >= 0 && index < kEntryCount && (g_failedEntries.load() >> index & 1) != 0;
}

int32_t DataLoadTable::getInstalledEntryCount() {
    int32_t installed = 0;
    for (int32_t index = 0; index < kEntryCount; ++index)
        installed += isEntryInstalled(index) ? 1 : 0;
    return installed;
}

bool DataLoadTable::isEntryInstalled(int32_t index) {
    if (index == 0)
        return true;
    return index > 0 && index < kEntryCount && g_entries[index].load() != nullptr;
}

std::string DataLoadTable::getEntryName(int32_t index) {
    if (index == 0)
        return "shader parameters and shader table";
    for (int32_t place = 0; place < getReleaseCount(); ++place)
        if (getReleaseEntry(place) == index)
            return getReleaseName(place);
    return "entry " + std::to_string(index);
}

void DataLoadTable::reportFailedEntry(int32_t index) {
    std::string problem = takeDataFileProblem();
    if (problem.empty())
        problem = ambrix::AXXMLDocument::takeFirstLoadFailure();
    if (problem.empty())
        problem = "its loader gave no file problem (a bad record)";
    debugPrintf("data: data-load entry %d (%s) failed: %.900s; the other tables still load\n", index,
                getEntryName(index).c_str(), problem.c_str());
}

bool DataLoadTable::loadAll() {
    g_loadMilliseconds.store(-1);
    const int64_t started = performanceTicks();
    const bool ranThrough = loadEntries();
    int64_t frequency = 0;
    if (ranThrough && platform::QueryPerformanceFrequency(&frequency) && frequency > 0)
        g_loadMilliseconds.store((performanceTicks() - started) * 1000 / frequency);
    return ranThrough && g_failedEntries.load() == 0;
}

int64_t DataLoadTable::getLoadMilliseconds() { return g_loadMilliseconds.load(); }

bool DataLoadTable::loadEntries() {
    DataLoadQueue::start();
    g_loadedEntries.store(0);
    g_failedEntries.store(0);
    for (int32_t index = 0; index < kEntryCount; ++index) {
        if (quitRequested())
            return false;
        platform::Sleep(kPauseBeforeEntryMilliseconds);
        const Entry entry = index == 0 ? &DataLoadTable::loadShaderParams : g_entries[index].load();
        if (entry == nullptr)
            continue;
        takeDataFileProblem();
        ambrix::AXXMLDocument::takeFirstLoadFailure();
        if (!entry()) {
            // A quit asked for while an entry loads stops it early; that is no failure to report.
            if (quitRequested())
                return false;
            // Each table reads files of its own: one that does not load keeps its table empty,
            // and the tables after it still load.
            reportFailedEntry(index);
            g_failedEntries.fetch_or(uint64_t(1) << index);
            continue;
        }
        g_loadedEntries.fetch_add(1);
    }
    return true;
}

bool DataLoadTable::loadShaderParams() {
    if (g_shaderParamsLoaded)
        return true;
    ShaderManager* manager = ShaderManager::initialize();
    std::vector<ShaderParamRecord> records;
    if (!readShaderParams(records) || quitRequested())
        return false;
    std::vector<ShaderManager::TableRow> rows;
    if (!readShaderTable(rows) || quitRequested())
        return false;
    // Creates every row's shader, one at a time, on the resource loader's channel 1.
    if (!ambrix::loadShaderTable(rows))
        return false;
    manager->setTable(std::move(rows));

    // The textures themselves are loaded and bound by the resource loader once it exists; the
    // slots record which file each one holds.
    std::vector<std::string> slots;
    for (const ShaderParamRecord& record : records)
        slots.push_back(record.texFile);
    for (const char* shared : kSharedCharaTextures)
        slots.emplace_back(shared);
    g_shaderParams = std::move(records);
    g_textureSlots = std::move(slots);
    g_shaderParamsLoaded = true;
    return true;
}

void DataLoadTable::resetShaderParams() {
    g_shaderParamsLoaded = false;
    // Give the storage back now: it came from the game's heaps, which shut down before exit.
    std::vector<DataLoadTable::ShaderParamRecord>().swap(g_shaderParams);
    std::vector<std::string>().swap(g_textureSlots);
    // The table's shaders go while the resource loader that holds their handles still runs.
    ambrix::destroyShaderTables();
}

const std::vector<DataLoadTable::ShaderParamRecord>& DataLoadTable::getShaderParams() { return g_shaderParams; }

const std::vector<std::string>& DataLoadTable::getShaderTextureSlots() { return g_textureSlots; }
