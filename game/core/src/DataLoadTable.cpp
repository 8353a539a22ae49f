// The data-load pass and entry 0: the character shader parameter records and the shader table.
#include "core/DataLoadTable.h"

#include <atomic>
#include <cstdlib>

#include "ambrix/AXXMLDocument.h"
#include "core/GameHost.h"
#include "data/EncodedDataFile.h"
#include "platform/Threads.h"
#include "data/ByteBuffer.h"
#include "vxgl/Log.h"

namespace {

// Runs the data-load entries in index order and implements entry 0, which reads the character
// shader parameters and the shader table. loadAll calls the functions stored by setEntry and stops
// at the first failure or when the game is asked to quit. Entry 0 fills local lists first, then
// hands the rows to the shader manager and publishes the parameter records and texture slots in
// the file's globals, which the getters expose until resetShaderParams empties them.
constexpr uint32_t kPauseBeforeEntryMilliseconds = 1;
const char* const kSharedCharaTextures[DataLoadTable::kSharedCharaTextureCount] = {
    "Shader/texture/School_Chara_outline.g1t",
    "Shader/texture/School_Chara_rmp.g1t",
    "Shader/texture/School_Chara_Highlight.g1t",
};

// An entry that was not set reads as null and is skipped by loadAll. The atomics let one thread
// install an entry while another runs the pass.
std::atomic<DataLoadTable::Entry> g_entries[DataLoadTable::kEntryCount];
// Set once the records and slots below are complete; while it is set, loadShaderParams returns at
// once without reading the files again.
bool g_shaderParamsLoaded = false;
std::vector<DataLoadTable::ShaderParamRecord> g_shaderParams;
std::vector<std::string> g_textureSlots;

bool quitRequested() { return getGameHost().isQuitRequested(); }

// A missing attribute reads as empty text, so callers can build strings or parse numbers from the
// result without a null check.
const char* textAttribute(const tinyxml2::XMLElement* element, const char* name) {
    const char* text = element->Attribute(name);
    return text != nullptr ? text : "";
}

// Reads the encoded parameter file.
bool readShaderParams(std::vector<DataLoadTable::ShaderParamRecord>& records) {
    ByteBuffer buffer;
    if (!readEncodedDataFile(DataLoadTable::kShaderParamFile, buffer)) {
        debugPrintf("data: %s.e could not be read\n", DataLoadTable::kShaderParamFile);
        return false;
    }
    ambrix::AXXMLDocument document;
    if (document.parseMemory(buffer.data(), buffer.size()) != ambrix::AX_XML_SUCCESS ||
        document.RootElement() == nullptr) {
        debugPrintf("data: %s.e is not a readable XML table\n", DataLoadTable::kShaderParamFile);
        return false;
    }
    DataLoadTable::readShaderParamRecords(document.RootElement(), records);
    return true;
}

// Decimal text as the table writes it: leading blanks, an optional sign, digits; no digits read 0.
int32_t intAttribute(const tinyxml2::XMLElement* row, const char* name) {
    return int32_t(std::strtol(textAttribute(row, name), nullptr, 10));
}

bool readShaderTable(std::vector<ShaderManager::TableRow>& rows) {
    ambrix::AXXMLDocument document;
    if (document.loadFile(DataLoadTable::kShaderTableFile) != ambrix::AX_XML_SUCCESS ||
        document.RootElement() == nullptr) {
        debugPrintf("data: the shader table %s could not be read (error %d)\n", DataLoadTable::kShaderTableFile,
                    int(document.errorCode()));
        return false;
    }
    return DataLoadTable::readShaderTableRows(document.RootElement(), rows);
}

} // namespace

void DataLoadTable::readShaderParamRecords(const tinyxml2::XMLElement* root, std::vector<ShaderParamRecord>& records) {
    // Each child element becomes a record, whatever its tag; a missing attribute leaves an empty
    // string in it.
    for (const tinyxml2::XMLElement* row = root->FirstChildElement(); row != nullptr; row = row->NextSiblingElement())
        records.push_back({textAttribute(row, "Name"), textAttribute(row, "TexFile")});
    // Every record takes one of the 16 texture slots and the shared textures take the three after
    // them; records beyond 13 would write past the table, so they are left out.
    if (records.size() > size_t(kMaxShaderParamRecords)) {
        debugPrintf("data: %s.e holds %zu shader parameter records; only the first %d fit the %d texture "
                    "slots, the rest are ignored\n",
                    kShaderParamFile, records.size(), kMaxShaderParamRecords, kShaderTextureSlots);
        records.resize(size_t(kMaxShaderParamRecords));
    }
}

bool DataLoadTable::readShaderTableRows(const tinyxml2::XMLElement* root, std::vector<ShaderManager::TableRow>& rows) {
    // Counts rows from 0 and serves only the log message below.
    int32_t index = 0;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement(), ++index) {
        // These five must be present, even if empty. The other attributes are optional and read as
        // empty text or 0. One incomplete row rejects the whole table; rows already appended stay
        // in the caller's vector, so the caller has to discard it on failure.
        for (const char* required : {"Type", "Id", "String", "OutlineFlg", "File"}) {
            if (element->Attribute(required) == nullptr) {
                debugPrintf("data: shader table row %d has no \"%s\"\n", index, required);
                return false;
            }
        }
        ShaderManager::TableRow row;
        row.type = intAttribute(element, "Type");
        row.id = intAttribute(element, "Id");
        row.name = textAttribute(element, "String");
        row.gbufferName = textAttribute(element, "GbString");
        row.rsmName = textAttribute(element, "RsmString");
        row.autoload = intAttribute(element, "Autoload");
        row.outline = intAttribute(element, "OutlineFlg");
        row.shadowExcluded = intAttribute(element, "Scm");
        row.file = textAttribute(element, "File");
        rows.push_back(std::move(row));
    }
    return true;
}

void DataLoadTable::setEntry(int32_t index, Entry entry) {
    // Index 0 is refused because loadAll always runs loadShaderParams there. Passing null for
    // another index empties that entry.
    if (index > 0 && index < kEntryCount)
        g_entries[index].store(entry);
}

bool DataLoadTable::loadAll() {
    for (int32_t index = 0; index < kEntryCount; ++index) {
        // Asked before each entry, so a quit request waits for the running entry at most. Entries
        // already loaded stay loaded.
        if (quitRequested())
            return false;
        platform::Sleep(kPauseBeforeEntryMilliseconds);
        const Entry entry = index == 0 ? &DataLoadTable::loadShaderParams : g_entries[index].load();
        // A null entry counts as success, which lets the pass continue past tables that have no
        // loader.
        if (entry != nullptr && !entry()) {
            debugPrintf("data: data-load entry %d failed; the entries after it are not loaded\n", index);
            return false;
        }
    }
    return true;
}

bool DataLoadTable::loadShaderParams() {
    if (g_shaderParamsLoaded)
        return true;
    ShaderManager* manager = ShaderManager::initialize();
    std::vector<ShaderParamRecord> records;
    // The quit request is checked again after each file. Until both files are read, the shader
    // table and the globals are untouched, so a call that stops here can simply be repeated.
    if (!readShaderParams(records) || quitRequested())
        return false;
    std::vector<ShaderManager::TableRow> rows;
    if (!readShaderTable(rows) || quitRequested())
        return false;
    manager->setTable(std::move(rows));

    // The textures themselves are loaded and bound by the resource loader once it exists; the
    // slots record which file each one holds.
    std::vector<std::string> slots;
    // Slot i holds the texture of record i, so the record order decides the slot numbers. With 5
    // records the shared textures take slots 5, 6 and 7.
    for (const ShaderParamRecord& record : records)
        slots.push_back(record.texFile);
    for (const char* shared : kSharedCharaTextures)
        slots.emplace_back(shared);
    // The records are moved only now because the loop above still reads their file names.
    g_shaderParams = std::move(records);
    g_textureSlots = std::move(slots);
    // Set last, so a load that stopped earlier is not mistaken for a finished one.
    g_shaderParamsLoaded = true;
    return true;
}

void DataLoadTable::resetShaderParams() {
    // With the flag cleared, the next loadShaderParams reads both files again.
    g_shaderParamsLoaded = false;
    // Give the storage back now: it came from the game's heaps, which shut down before exit.
    std::vector<DataLoadTable::ShaderParamRecord>().swap(g_shaderParams);
    // Swapping with an empty temporary frees the memory at once; clear() would keep the capacity.
    std::vector<std::string>().swap(g_textureSlots);
}

// Both getters return references to the globals: the lists are empty before the load and after a
// reset, and references to their elements do not survive either change.
const std::vector<DataLoadTable::ShaderParamRecord>& DataLoadTable::getShaderParams() { return g_shaderParams; }

const std::vector<std::string>& DataLoadTable::getShaderTextureSlots() { return g_textureSlots; }
