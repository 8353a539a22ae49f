// Per-map gimmick and NPC states and the other field values, stored per map under its tag name.
#include "save/sections/UserDataFMap.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "data/tags/TagTables.h"
#include "save/archive/SaveSectionServices.h"

namespace {

// The music ids whose intro is tracked: nine unused places and music 0.
constexpr int32_t kBgmIntroKeyTable[UserDataFMap::kBgmIntroKeys] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, 0};
constexpr int32_t kRestartMap = 86; // the gymnasium
// The record is six 32-bit words, so the floats 25 and 40 are stored as their bit patterns.
// Converting them to integers instead would change what a reader of those words as floats gets.
const int32_t kRestartStart[6] = {kRestartMap, 0, std::bit_cast<int32_t>(25.0f), 0, std::bit_cast<int32_t>(40.0f), 0};

// Kept behind a pointer in FMapState, so the lists for all maps can be created and released as a
// whole.
struct Lists {
    std::vector<FMapGimmickEntry> gimmicks[UserDataFMap::kFieldMapCount];
    std::vector<FMapNpcEntry> npcs[UserDataFMap::kFieldMapCount];
};

struct FMapState {
    std::unique_ptr<Lists> lists;
    uint32_t collectCount = 0;
    int32_t restart[6] = {};
    uint8_t bgmIntroPlayed[UserDataFMap::kBgmIntroKeys] = {};
    uint8_t wetLevel = 0;
    int32_t marquee[UserDataFMap::kMarqueePairs * 2] = {};
};

FMapState g_fmapState;

bool isMap(int32_t map) { return map >= 0 && map < UserDataFMap::kFieldMapCount; }

// Searches either kind of entry by comparing its first four bytes with the id. The id therefore
// has to stay the first member of both entry types. A missing list gives null, just like an id
// that is not found.
template <class Entry>
Entry* findIn(std::vector<Entry>* list, int32_t id) {
    if (list == nullptr)
        return nullptr;
    for (Entry& entry : *list)
        if (std::memcmp(&entry, &id, sizeof id) == 0)
            return &entry;
    return nullptr;
}

// Writes one outer record of per-map records named by the map's tag.
template <class Entry>
void writeLists(UserDataBase& out, const char* name, std::vector<Entry> (&lists)[UserDataFMap::kFieldMapCount]) {
    out.beginRecord(name);
    for (int32_t map = 0; map < UserDataFMap::kFieldMapCount; ++map) {
        const char* tag = getTagName(TagGroup::FieldMap, map, nullptr);
        // A map without a tag has no name to be stored under, so its list is not saved; readLists
        // skips the same maps.
        if (tag == nullptr)
            continue;
        out.beginRecord(tag);
        // Written for empty lists too, so a load finds a count of 0 and empties the list.
        const int32_t count = int32_t(lists[map].size());
        out.writeBytes(&count, 4, 4);
        for (const Entry& entry : lists[map])
            out.writeBlob(&entry, sizeof entry, 4);
        out.endRecord();
    }
    out.endRecord();
}

// Reads the per-map records back. A list takes the stored count, also beyond the limit that
// storing keeps to, but only as far as the record holds whole entries, so a damaged count cannot
// make a list huge.
template <class Entry>
void readLists(UserDataBase& in, const char* name, std::vector<Entry> (&lists)[UserDataFMap::kFieldMapCount]) {
    if (!in.findRecord(name))
        return;
    for (int32_t map = 0; map < UserDataFMap::kFieldMapCount; ++map) {
        const char* tag = getTagName(TagGroup::FieldMap, map, nullptr);
        // Lists are matched by tag and not by position, so a save stays readable if map numbers
        // change. A map without a record keeps the list it has.
        if (tag == nullptr || !in.findRecord(tag))
            continue;
        int32_t count = 0;
        in.readBytes(&count, 4, 4);
        std::vector<Entry>& list = lists[map];
        list.clear();
        // Limits only the memory set aside up front: a count of -5 reserves nothing and a huge one
        // no more than kMaxListEntries. The loop below can still go past that limit.
        list.reserve(size_t(std::clamp<int64_t>(count, 0, UserDataFMap::kMaxListEntries)));
        for (int32_t read = 0; read < count; ++read) {
            uint32_t stored = 0;
            Entry entry;
            // Ends at the first entry that cannot be read or brings no bytes, whatever the count
            // says.
            if (!in.readBlob(&entry, sizeof entry, 4, &stored) || stored == 0)
                break;
            list.push_back(entry);
        }
        in.closeRecord();
    }
    in.closeRecord();
}

} // namespace

void createFieldMapLists() {
    // Lists that already exist are kept, so repeated calls do not lose entries.
    if (!g_fmapState.lists)
        g_fmapState.lists = std::make_unique<Lists>();
}

// Pointers obtained earlier from gimmickList, npcList or the find methods are invalid after this.
void releaseFieldMapLists() { g_fmapState.lists.reset(); }

std::vector<FMapGimmickEntry>* UserDataFMap::gimmickList(int32_t map) {
    // Null for an invalid map and also while the lists are not created, so callers have to check.
    return isMap(map) && g_fmapState.lists ? &g_fmapState.lists->gimmicks[map] : nullptr;
}
std::vector<FMapNpcEntry>* UserDataFMap::npcList(int32_t map) {
    return isMap(map) && g_fmapState.lists ? &g_fmapState.lists->npcs[map] : nullptr;
}

FMapGimmickEntry* UserDataFMap::findGimmick(int32_t map, int32_t gimmickId) {
    return findIn(gimmickList(map), gimmickId);
}

FMapGimmickEntry* UserDataFMap::storeGimmick(int32_t map, int32_t gimmickId, int32_t firstFlag, int32_t secondFlag,
                                             int32_t value, int32_t secondValue) {
    // Returns the entry only when it already existed. A null result covers a newly added entry as
    // well as a full or missing list, so it does not signal failure by itself.
    if (FMapGimmickEntry* entry = findGimmick(map, gimmickId)) {
        entry->firstFlag = firstFlag;
        entry->value = value;
        entry->secondFlag = secondFlag;
        entry->secondValue = secondValue;
        return entry;
    }
    std::vector<FMapGimmickEntry>* list = gimmickList(map);
    // The entry's members are in another order than the parameters: value comes before secondFlag.
    // Adding may also move the list's storage, which invalidates entry pointers handed out before.
    if (list != nullptr && list->size() < kMaxListEntries)
        list->push_back(FMapGimmickEntry{gimmickId, firstFlag, value, secondFlag, secondValue});
    return nullptr;
}

FMapNpcEntry* UserDataFMap::findNpc(int32_t map, int32_t npcId) { return findIn(npcList(map), npcId); }

void UserDataFMap::addCollectCount(uint32_t n) {
    if (g_fmapState.collectCount < kCollectLimit)
        g_fmapState.collectCount += n;
}
uint32_t UserDataFMap::getCollectCount() { return g_fmapState.collectCount; }

bool UserDataFMap::hasBgmIntroEntry(int32_t musicId) {
    // The unused places of the table hold -1, so without the first test a musicId of -1 would be
    // found.
    return musicId != -1 && std::find(std::begin(kBgmIntroKeyTable), std::end(kBgmIntroKeyTable), musicId) !=
                                std::end(kBgmIntroKeyTable);
}

uint8_t UserDataFMap::getWetLevel() { return g_fmapState.wetLevel; }
void UserDataFMap::setWetLevel(uint8_t level) { g_fmapState.wetLevel = level; }
const int32_t* UserDataFMap::getMarqueeQueue() { return g_fmapState.marquee; }
const int32_t* UserDataFMap::getRestartPoint() { return g_fmapState.restart; }
// Despite its array form the parameter is a pointer, so the caller must supply at least six words;
// the size is taken from the member.
void UserDataFMap::setRestartPoint(const int32_t words[6]) {
    std::memcpy(g_fmapState.restart, words, sizeof g_fmapState.restart);
}

void UserDataFMap::reset() {
    g_fmapState.collectCount = 0;
    // Empties the lists but does not create or release them; before createFieldMapLists there is
    // nothing to clear.
    if (g_fmapState.lists)
        for (int32_t map = 0; map < kFieldMapCount; ++map) {
            g_fmapState.lists->gimmicks[map].clear();
            g_fmapState.lists->npcs[map].clear();
        }
    std::memcpy(g_fmapState.restart, kRestartStart, sizeof g_fmapState.restart);
    std::memset(g_fmapState.bgmIntroPlayed, 0, sizeof g_fmapState.bgmIntroPlayed);
    g_fmapState.wetLevel = 0;
    // -1 marks a free marquee word, so the queue starts empty.
    std::fill(std::begin(g_fmapState.marquee), std::end(g_fmapState.marquee), -1);
}

void UserDataFMap::write() {
    // Makes sure the lists exist, as the next two calls use them without a check; saving before
    // any were created writes empty ones.
    createFieldMapLists();
    writeLists(*this, "m_userDataFMGimmick", g_fmapState.lists->gimmicks);
    writeLists(*this, "m_userDataFMNpc", g_fmapState.lists->npcs);
    writeArray("m_userDataFMCollect", &g_fmapState.collectCount, 4, 4);
    writeArray("m_userDataFMJointOfRestart", g_fmapState.restart, sizeof g_fmapState.restart, 4);
    writeArray("m_userDataFMBgmIntroPlayedFlag", g_fmapState.bgmIntroPlayed, sizeof g_fmapState.bgmIntroPlayed, 1);
    writeArray("m_userDataPlayerWetLevel", &g_fmapState.wetLevel, 1, 1);
    // The marquee's current queue, when the marquee exists, replaces the stored pairs.
    std::fill(std::begin(g_fmapState.marquee), std::end(g_fmapState.marquee), -1);
    if (saveServices().copyMarqueeQueue != nullptr) {
        const int32_t n = saveServices().copyMarqueeQueue(g_fmapState.marquee, kMarqueePairs);
        // Clears everything behind the n copied pairs: with n = 2, the words from index 4 on
        // become -1. A negative n counts as 0 and clears the whole queue.
        for (int32_t i = std::max(n, 0) * 2; i < kMarqueePairs * 2; ++i)
            g_fmapState.marquee[i] = -1;
    }
    writeArray("m_userDataMarquee", g_fmapState.marquee, sizeof g_fmapState.marquee, 4);
}

bool UserDataFMap::read() {
    // The lists may not exist yet at load time, and readLists needs them as its target.
    createFieldMapLists();
    readLists(*this, "m_userDataFMGimmick", g_fmapState.lists->gimmicks);
    readLists(*this, "m_userDataFMNpc", g_fmapState.lists->npcs);
    readArray("m_userDataFMCollect", &g_fmapState.collectCount, 4, 4, nullptr);
    readArray("m_userDataFMJointOfRestart", g_fmapState.restart, sizeof g_fmapState.restart, 4, nullptr);
    readArray("m_userDataFMBgmIntroPlayedFlag", g_fmapState.bgmIntroPlayed, sizeof g_fmapState.bgmIntroPlayed, 1, nullptr);
    readArray("m_userDataPlayerWetLevel", &g_fmapState.wetLevel, 1, 1, nullptr);
    readArray("m_userDataMarquee", g_fmapState.marquee, sizeof g_fmapState.marquee, 4, nullptr);
    return true;
}
