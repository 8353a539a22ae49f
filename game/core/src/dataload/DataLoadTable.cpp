// The data-load pass and entry 0: the character shader parameter records and the shader table.
#include "core/dataload/DataLoadTable.h"

#include "DataLoadTableRecords.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <cstdlib>

#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/resource/TypedLoaders.h"
#include "ambrix/shader/ShaderTable.h"
#include "core/dataload/DataLoadQueue.h"
#include "core/gamemode/GameHost.h"
#include "data/files/DataFileProblem.h"
#include "data/records/FileXmlLoader.h"
#include "data/records/XmlRecordList.h"
#include "platform/system/Clock.h"
#include "platform/threads/Threads.h"
#include "ui/nodes/UITextureRef.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/shader/GeneralShader.h"
#include "vxgl/system/Log.h"

namespace {

constexpr uint32_t kPauseBeforeEntryMilliseconds = 1;
const char* const kSharedCharaTextures[DataLoadTable::kSharedCharaTextureCount] = {
    "Shader/texture/School_Chara_outline.g1t",
    "Shader/texture/School_Chara_rmp.g1t",
    "Shader/texture/School_Chara_Highlight.g1t",
};

// The shared character textures' usage kinds: the outline texture on the outline shaders, the ramp
// and the highlight on the physically based rows; row 67 of the table takes the last two as well.
constexpr uint32_t kSharedCharaTextureKinds[DataLoadTable::kSharedCharaTextureCount] = {128, 16, 45};
constexpr size_t kSharedCharaTextureRow = 67;
// The texture channel and scope of entry 0's files: the shader table's channel, held for the run.
constexpr int32_t kShaderTextureChannel = 1;
constexpr int32_t kShaderTextureScope = -1;
// Images of the shared textures clamp in U and V.
constexpr uint32_t kSharedCharaTextureAddress = 1;

std::atomic<DataLoadTable::Entry> g_entries[DataLoadTable::kEntryCount];
std::atomic<DataLoadTable::Release> g_releases[DataLoadTable::kEntryCount];
std::atomic<int32_t> g_loadedEntries{0};
// Bit n: entry n answered false in the last pass (42 entries fit in 64 bits).
std::atomic<uint64_t> g_failedEntries{0};
static_assert(DataLoadTable::kEntryCount <= 64);
std::atomic<int64_t> g_loadMilliseconds{-1};
bool g_shaderParamsLoaded = false;

} // namespace

namespace dataloadrecords {

std::vector<DataLoadTable::ShaderParamRecord> g_shaderParams;
std::vector<std::string> g_textureSlots;
std::array<ambrix::AXResourceHandle*, DataLoadTable::kShaderTextureSlots> g_textureHandles{};
DataLoadTable::TextureQueue g_textureQueue = nullptr;

} // namespace dataloadrecords

namespace {

using dataloadrecords::g_shaderParams;
using dataloadrecords::g_textureSlots;
using dataloadrecords::g_textureHandles;
using dataloadrecords::g_textureQueue;

DataLoadTable::ShaderTextureSummary g_textureSummary;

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
    ByteBuffer text;
    const std::string file = readXmlRecordText(DataLoadTable::kShaderParamFile, text);
    return DataLoadTable::parseShaderParamRecords(text.data(), text.size(), records, file.c_str());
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

ambrix::AXResourceHandle* queueTexture(const char* path) {
    if (g_textureQueue != nullptr)
        return g_textureQueue(path);
    return ambrix::loadTexture(path, kShaderTextureChannel, kShaderTextureScope);
}

// Loads path into the slot unless the slot holds a texture already, and waits for it to settle.
// False when the file cannot be queued or a quit is asked for.
bool fillTextureSlot(size_t slot, const std::string& path) {
    if (g_textureHandles[slot] == nullptr) {
        ambrix::AXResourceHandle* handle = queueTexture(path.c_str());
        if (handle == nullptr) {
            debugPrintf("data: shader parameter texture \"%s\" cannot be queued\n", path.c_str());
            return false;
        }
        g_textureHandles[slot] = handle;
        handle->waitUntilSettled();
    }
    if (quitRequested())
        return false;
    if (g_textureHandles[slot]->isSettled() && g_textureHandles[slot]->getResource() == nullptr)
        debugPrintf("data: shader parameter texture \"%s\" did not load; its shaders bind none\n", path.c_str());
    else
        ++g_textureSummary.loaded;
    return true;
}

vxgl::CDX11TexContext* slotTexture(size_t slot) {
    const ambrix::AXResourceHandle* handle = g_textureHandles[slot];
    return handle != nullptr ? dynamic_cast<vxgl::CDX11TexContext*>(handle->getResource()) : nullptr;
}

// Binds image 0 of the texture under an item name on every shader that takes textures by name
// (the general shaders: their files list named texture items); the others have no such items.
void bindNamedTexture(const std::vector<vxgl::CResource*>& shaders, const char* name, vxgl::CDX11TexContext* texture) {
    for (vxgl::CResource* resource : shaders)
        if (auto* general = dynamic_cast<vxgl::CGeneralShader*>(resource))
            if (general->setTextureFromSet(name, texture, 0))
                ++g_textureSummary.boundByName;
}

// Binds image 0 of the texture to a usage kind of the shader (the shader and its accessories keep
// their reference on the texture).
void bindTextureKind(vxgl::CResource* resource, uint32_t kind, vxgl::CDX11TexContext* texture) {
    auto* shader = dynamic_cast<vxgl::CShader*>(resource);
    if (shader == nullptr)
        return;
    shader->setTextureImpl(kind, texture != nullptr ? texture->getEntry(0) : nullptr, texture);
    ++g_textureSummary.boundByKind;
}

} // namespace

const DataLoadTable::ShaderTextureSummary& DataLoadTable::getShaderTextureSummary() { return g_textureSummary; }

bool DataLoadTable::loadShaderTextures(const std::vector<ShaderParamRecord>& records) {
    g_textureSummary = {};
    std::vector<vxgl::CResource*> shaders;
    ambrix::collectAllShaders(shaders);
    const size_t recordCount = std::min(records.size(), size_t(kMaxShaderParamRecords));
    for (size_t i = 0; i < recordCount; ++i) {
        if (!fillTextureSlot(i, records[i].texFile))
            return false;
        bindNamedTexture(shaders, records[i].name.c_str(), slotTexture(i));
    }

    std::vector<vxgl::CResource*> physicallyBased;
    ambrix::collectTypedResources(physicallyBased);
    if (ambrix::shaderTableEntries().size() > kSharedCharaTextureRow)
        physicallyBased.push_back(ambrix::getResourceByIndex(kSharedCharaTextureRow));
    for (size_t k = 0; k < size_t(kSharedCharaTextureCount); ++k) {
        const size_t slot = recordCount + k;
        if (!fillTextureSlot(slot, kSharedCharaTextures[k]))
            return false;
        vxgl::CDX11TexContext* texture = slotTexture(slot);
        if (texture != nullptr)
            for (int32_t image = 0; image < texture->getCount(); ++image)
                setImageSamplerBits(texture, image, kSharedCharaTextureAddress, kSharedCharaTextureAddress);
        const uint32_t kind = kSharedCharaTextureKinds[k];
        if (k == 0) {
            bindTextureKind(ambrix::getOutlineShader(), kind, texture);
            bindTextureKind(ambrix::getOutlineCShader(), kind, texture);
        } else {
            for (vxgl::CResource* shader : physicallyBased)
                bindTextureKind(shader, kind, texture);
        }
    }
    return true;
}

bool DataLoadTable::parseShaderParamRecords(const void* text, uint64_t length, std::vector<ShaderParamRecord>& records,
                                            const char* name) {
    FileXmlLoader loader;
    bindShaderParamFields(loader);
    if (!parseXmlRecords(loader, text, length, records, name))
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
        if (index <= 0 || index >= kEntryCount) {
            if (const Release unlisted = getUnlistedRelease(place))
                unlisted();
            continue;
        }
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
    if (!loadShaderTextures(records))
        return false;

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
    // The table's shaders go while the resource loader that holds their handles still runs, and
    // then the textures (the outline shaders keep their own reference on theirs).
    ambrix::destroyShaderTables();
    for (ambrix::AXResourceHandle*& handle : g_textureHandles) {
        if (handle != nullptr)
            handle->release();
        handle = nullptr;
    }
}

