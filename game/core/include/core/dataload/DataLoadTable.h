// The fixed list of the game's data-table loads that the loading sequence runs once, in order, on
// the loading thread. Entry 0 is the character shader parameters with the shader table; the other
// 41 entries belong to their tables, which install their load functions here as they are built
// (an entry without a function is passed over). An entry that fails is named and the pass goes
// on with the next (each table reads files of its own); a quit request between entries ends it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/shader/ShaderManager.h"

namespace ambrix {
class AXResourceHandle;
}
namespace tinyxml2 {
class XMLElement;
}

class DataLoadTable {
public:
    static constexpr int32_t kEntryCount = 42;
    static constexpr const char* kShaderParamFile = "Saves/shader/chara_shader_param.xml";
    static constexpr const char* kShaderTableFile = "Saves/shader/shader.xml";
    // A row's shader file is "Shader/" + its "File"; longer paths refuse the row.
    static constexpr const char* kShaderFolder = "Shader/";
    static constexpr size_t kShaderPathLimit = 259;
    // Entry 0 keeps its textures in 16 slots: one per parameter record, then the three shared
    // character textures, so at most 13 records fit.
    static constexpr int32_t kShaderTextureSlots = 16;
    static constexpr int32_t kSharedCharaTextureCount = 3;
    static constexpr int32_t kMaxShaderParamRecords = kShaderTextureSlots - kSharedCharaTextureCount;

    struct ShaderParamRecord {
        std::string name;
        std::string texFile;
    };

    using Entry = bool (*)();
    using Release = void (*)();

    // Installs (null: removes) the load function of entry 1..41.
    static void setEntry(int32_t index, Entry entry);
    // Installs (null: removes) what releases entry 1..41's table at shut-down.
    static void setRelease(int32_t index, Release release);
    // Installs the entries of the tables that have no library of their own to do it.
    static void installEntries();
    static void removeEntries();
    // Finishes the data-load queue when it still runs (a quit during loading skips the loading
    // sequence's finish step), so its worker has ended before the tables it fills go, then
    // releases the tables in their fixed release order (which is not the load order); each
    // release tolerates a table never created. Safe to call when nothing was loaded and more than
    // once.
    static void releaseAll();
    // The release order, by table name (for the run record and tests), and the entry whose
    // release runs at each place (-1: a table without an entry).
    static int32_t getReleaseCount();
    static const char* getReleaseName(int32_t index);
    static int32_t getReleaseEntry(int32_t index);
    // What releases the table at a place that has no entry (null: its subsystem releases it).
    static Release getUnlistedRelease(int32_t index);
    // The name of entry 0..41's table, as in the release order ("entry N" for one without).
    static std::string getEntryName(int32_t index);
    // Starts the data-load queue, then runs the entries in order with a 1 ms pause before each
    // (the queue keeps running until the loading sequence finishes it). An entry that answers
    // false is reported with its table, the file and the reason its readers noted
    // (DataFileProblem.h), and the entries after it still run; a table's own load still stops at
    // its first failing step. A quit ends the pass before the next entry. True when every entry
    // loaded; false after a failure or a quit.
    static bool loadAll();
    // Of the last loadAll: entries whose load answered true, and those that answered false (a
    // quit while an entry loads is no failure).
    static int32_t getLoadedEntryCount();
    static int32_t getFailedEntryCount();
    static bool isEntryFailed(int32_t index);
    // Entries with a load function now.
    static int32_t getInstalledEntryCount();
    // Whether entry 0..41 has a load function (entry 0 always has).
    static bool isEntryInstalled(int32_t index);
    // Milliseconds the last loadAll took on its thread, start of the queue and pauses included;
    // -1 before one has run through or when a quit stopped it early (failed entries do not).
    static int64_t getLoadMilliseconds();
    // Entry 0; runs once (later calls answer true). False when a file cannot be read or holds a
    // malformed row, when a texture cannot be queued, or on a quit request.
    static bool loadShaderParams();
    // Forgets entry 0's records, its textures and the shader table's shaders, and lets it run
    // again (shut-down and tests).
    static void resetShaderParams();

    // Queues one texture file of entry 0 and answers its resource-cache entry with the caller's
    // reference, or null when it cannot be queued. The game's is the resource loader (channel 1);
    // tests give their own. Null puts the resource loader back.
    using TextureQueue = ambrix::AXResourceHandle* (*)(const char* path);
    static void setTextureQueue(TextureQueue queue);
    // The texture steps of entry 0, over the shader table as it stands: each record's texture goes
    // into its slot (a slot already filled keeps its texture) and is bound under the record's name
    // on every table shader that takes textures by name; then the three shared character textures
    // follow in the next slots, each with its images set to clamp in U and V: the outline texture
    // on the two outline shaders (usage kind 128), the ramp (kind 16) and the highlight (kind 45)
    // on every physically based row (Types 8 and 14) and on row 67. False when a texture cannot
    // be queued or on a quit request.
    static bool loadShaderTextures(const std::vector<ShaderParamRecord>& records);
    // The resource-cache entry of texture slot 0..15, or null while it is empty.
    static ambrix::AXResourceHandle* getShaderTexture(int32_t slot);
    // Of the last texture steps (kept for the run's summary): textures that loaded, bindings by
    // name that found their item, and bindings by usage kind.
    struct ShaderTextureSummary {
        int32_t loaded = 0;
        int32_t boundByName = 0;
        int32_t boundByKind = 0;
    };
    static const ShaderTextureSummary& getShaderTextureSummary();

    static const std::vector<ShaderParamRecord>& getShaderParams();
    // The texture file of each slot, in slot order (records first, then the shared textures).
    static const std::vector<std::string>& getShaderTextureSlots();

    // The readers of entry 0's documents: one record or row per child element of the document
    // element. Parameter records ("Name", "TexFile") beyond 13 are left out (and logged); false
    // when the text does not parse. Table rows missing a required attribute ("Type", "Id",
    // "String", "OutlineFlg", "File"), rows whose shader path ("Shader/" + "File") is over 259
    // characters and child nodes that are not elements are skipped and logged; the others load.
    // name is the parameter document's name in the problem notes.
    static bool parseShaderParamRecords(const void* text, uint64_t length, std::vector<ShaderParamRecord>& records,
                                        const char* name = "(text)");
    static bool readShaderTableRows(const tinyxml2::XMLElement* root, std::vector<ShaderManager::TableRow>& rows);

private:
    static bool loadEntries();
    static void reportFailedEntry(int32_t index);
};
