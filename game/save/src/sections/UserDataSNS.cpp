// Free-time app state and the table chat with its master-table matching on load.
#include "save/sections/UserDataSNS.h"

#include "UserDataSNSRecords.h"

#include <algorithm>
#include <cstring>

#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataEvent.h"

namespace snsrecords {

// Keeps the phone's saved state in one global that the static accessors, the chat helpers and the
// archive code share. Play code changes it through bounds-checked setters. A table chat group
// holds its past lines plus at most one waiting line, which is set, aged and then taken into the
// list. On save, write stores each field by name and then two records for groups and lines. On
// load, read puts defaults in place before most fields, then matches the stored groups and lines
// by tag against the current master tables, so a save outlives a reordered or changed master.
SnsState g_snsState;

} // namespace snsrecords

namespace {

// Both events must have been executed before countMapChange counts anything.
constexpr int32_t kMapChangeEventA = 36;
constexpr int32_t kMapChangeEventB = 1098;
using snsrecords::kNoMonster;
constexpr uint16_t kSnsVersion = 1;

using snsrecords::g_snsState;

// A borrowed view of a master tag table. The default of null and zero is a valid empty table, in
// which contains finds nothing.
struct Master {
    const int16_t* tags = nullptr;
    int32_t count = 0;
    // The tag is narrowed to 16 bits before the search because the table holds 16-bit tags.
    bool contains(int32_t tag) const { return std::find(tags, tags + count, int16_t(tag)) != tags + count; }
};

// A missing service and a null array both end as an empty master, so callers can loop up to count
// without checking the pointer.
Master masterGroups() {
    Master m;
    if (saveServices().chatGroupTags != nullptr)
        m.tags = saveServices().chatGroupTags(m.count);
    if (m.tags == nullptr)
        m.count = 0;
    return m;
}

Master masterLines() {
    Master m;
    if (saveServices().chatLineTags != nullptr)
        m.tags = saveServices().chatLineTags(m.count);
    if (m.tags == nullptr)
        m.count = 0;
    return m;
}

// Without the lookup service each line counts as unknown and gives -1, so readTableChat then drops
// the stored lines.
int32_t lineIndexOf(int32_t lineId) {
    return saveServices().chatLineIndexOf != nullptr ? saveServices().chatLineIndexOf(lineId) : -1;
}

// A line may wait only if its index in the master, not its id, lies below kWaitLineLimit. An
// unknown line with index -1 fails the first test.
bool isWaitLine(int32_t lineId) {
    const int32_t index = lineIndexOf(lineId);
    return index >= 0 && index < UserDataSNS::kWaitLineLimit;
}

// Slots are filled by position from the masters: slot 0 gets the first tag, and slots past the end
// of a short master get tag 0. The load functions later replace this order with the saved one.
void resetTableChat() {
    const Master groups = masterGroups();
    for (int32_t g = 0; g < UserDataSNS::kGroupCount; ++g) {
        TableChatGroup& group = g_snsState.groups[g];
        group.m_lines.clear();
        // Line -1 with time 255 is the idle pair that setWaitingLine also stores when nothing is
        // to wait.
        group.m_waitLine = -1;
        group.m_waitTime = 255;
        group.m_groupTag = g < groups.count ? groups.tags[g] : 0;
    }
    const Master lines = masterLines();
    for (int32_t j = 0; j < UserDataSNS::kChatLineCount; ++j)
        g_snsState.lines[j] = ChatLineEntry{j < lines.count ? lines.tags[j] : int16_t(0), false};
}

// The value is stored as a signed 16-bit number, so -1 for no waiting line comes back as -1
// through readU16Field.
void writeU16Field(UserDataBase& out, const char* name, int32_t value) {
    const int16_t v = int16_t(value);
    out.writeField(name, &v, 2, 2);
}

// The fallback is loaded first and stands wherever readField leaves the value untouched.
int16_t readU16Field(UserDataBase& in, const char* name, int16_t fallback) {
    int16_t v = fallback;
    in.readField(name, &v, 2, 2);
    return v;
}

// Saved groups still in the master come first, in saved order, and the slots left over take master
// tags not yet used. With master tags 5, 7, 9 and saved tags 9, 4, 5, the 4 is dropped, slots 0
// and 1 become 9 and 5, and slot 2 gets 7. Without the record the groups stay as they were.
void readTableChat(UserDataBase& in) {
    if (!in.findRecord("TCtableData"))
        return;
    const Master groups = masterGroups();
    const int32_t stored = readU16Field(in, "tdNum", 0);
    // Groups are collected apart from the global state, so dropped ones leave no gaps: the kept
    // ones fill the first slots without a break.
    std::vector<TableChatGroup> kept;
    for (int32_t i = 0; i < stored && in.findRecord("tdOneData"); ++i) {
        const int16_t tag = readU16Field(in, "tblTag", -1);
        if (groups.contains(tag) && kept.size() < size_t(UserDataSNS::kGroupCount)) {
            TableChatGroup group;
            group.m_groupTag = tag;
            const int32_t lines = readU16Field(in, "clNum", 0);
            for (int32_t k = 0; k < lines; ++k) {
                int16_t line = -1;
                // Stopping at the first missing line keeps a stored count larger than the list
                // from running on.
                if (!in.readField("NWCList", &line, 2, 2))
                    break;
                // Lines the master no longer knows are left out, while the others keep their
                // order.
                if (lineIndexOf(line) >= 0)
                    group.m_lines.push_back(line);
            }
            // The waiting line is taken unchecked here; takeWaitingLine tests it against the
            // master before it joins the list.
            group.m_waitLine = readU16Field(in, "waitCL", -1);
            uint8_t waitTime = 255;
            in.readField("waitTime", &waitTime, 1, 1);
            group.m_waitTime = waitTime;
            kept.push_back(std::move(group));
        }
        // Closes the group record for kept and dropped groups alike, pairing each successful
        // findRecord in the loop condition.
        in.closeRecord();
    }
    for (int32_t k = 0; k < UserDataSNS::kGroupCount; ++k) {
        TableChatGroup& group = g_snsState.groups[k];
        if (size_t(k) < kept.size()) {
            group = std::move(kept[size_t(k)]);
            continue;
        }
        for (int32_t m = 0; m < groups.count; ++m) {
            // Only the slots before k are searched, since they are already settled; later slots
            // may still hold tags from before the load.
            const bool taken = std::any_of(g_snsState.groups, g_snsState.groups + k,
                                           [&](const TableChatGroup& g) { return g.m_groupTag == groups.tags[m]; });
            if (!taken) {
                group.m_groupTag = groups.tags[m];
                break;
            }
        }
    }
    in.closeRecord();
}

// Works like readTableChat, but each entry is a tag and a read mark. Unknown tags are dropped, and
// master lines absent from the save are added behind the kept ones as unread.
void readChatLines(UserDataBase& in) {
    if (!in.findRecord("TCChatData"))
        return;
    const Master lines = masterLines();
    const int32_t stored = readU16Field(in, "chatNum", 0);
    std::vector<ChatLineEntry> kept;
    for (int32_t i = 0; i < stored; ++i) {
        // Both values start afresh on each pass, so a missing field cannot inherit the previous
        // entry's tag or mark.
        int32_t tag = -1;
        int32_t readMark = 0;
        const bool hadTag = in.readField("chatTag", &tag, 4, 4);
        const bool hadMark = in.readField("chatReadF", &readMark, 4, 4);
        if (!hadTag && !hadMark)
            break; // nothing more is stored
        // Only the lowest bit of the mark counts. write stores -1 for read, which has that bit
        // set, and 0 for unread.
        if (lines.contains(tag) && kept.size() < size_t(UserDataSNS::kChatLineCount))
            kept.push_back(ChatLineEntry{int16_t(tag), (readMark & 1) != 0});
    }
    for (int32_t l = 0; l < UserDataSNS::kChatLineCount; ++l) {
        if (size_t(l) < kept.size()) {
            g_snsState.lines[l] = kept[size_t(l)];
            continue;
        }
        // The first master tag not used in an earlier slot goes here; if all are used, the slot
        // keeps what it held.
        for (int32_t m = 0; m < lines.count; ++m) {
            const bool taken = std::any_of(g_snsState.lines, g_snsState.lines + l,
                                           [&](const ChatLineEntry& e) { return e.tag == lines.tags[m]; });
            if (!taken) {
                g_snsState.lines[l] = ChatLineEntry{lines.tags[m], false};
                break;
            }
        }
    }
    in.closeRecord();
}

} // namespace

// Covers the chat, monster, map-change and new-chat state. Journal, stuffed, talk matters, juke
// box and skin keep their values.
void UserDataSNS::reset() {
    resetTableChat();
    g_snsState.monsterTag = kNoMonster;
    std::memset(g_snsState.monsterParam, 0, sizeof g_snsState.monsterParam);
    std::memset(g_snsState.monsterParamSum, 0, sizeof g_snsState.monsterParamSum);
    g_snsState.gameState = 0;
    g_snsState.mapChangeCount = 0;
    g_snsState.newChat = 0;
}

// Swapping with an empty temporary gives the memory back at once; clear would empty the lists but
// keep their capacity. Tags and waiting lines stay.
void UserDataSNS::releaseLists() {
    for (TableChatGroup& group : g_snsState.groups)
        std::vector<int16_t>().swap(group.m_lines);
}

// An index out of range gives -1, which tells it apart from a valid entry still at 0.
int32_t UserDataSNS::getTalkMatterStatus(int32_t i) {
    return i >= 0 && i < kTalkMatterCount ? g_snsState.talkMatter[i] : -1;
}
void UserDataSNS::setTalkMatterStatus(int32_t i, int32_t value) {
    if (i >= 0 && i < kTalkMatterCount)
        g_snsState.talkMatter[i] = value;
}
// Hands out the live buffer of kJournalBytes bytes, not a copy, so writes through the pointer go
// into the next save.
uint8_t* UserDataSNS::journal() { return g_snsState.journal; }
uint8_t* UserDataSNS::stuffed() { return g_snsState.stuffed; }

// Both arrays must hold kMonsterValues numbers. As parameters they are plain pointers, so the copy
// sizes come from the destination arrays.
void UserDataSNS::setMonsterState(uint8_t tag, const int32_t values[kMonsterValues], const int32_t sums[kMonsterValues],
                                  uint8_t gameState) {
    g_snsState.monsterTag = tag;
    std::memcpy(g_snsState.monsterParam, values, sizeof g_snsState.monsterParam);
    std::memcpy(g_snsState.monsterParamSum, sums, sizeof g_snsState.monsterParamSum);
    g_snsState.gameState = gameState;
}
uint8_t UserDataSNS::getMonsterTag() { return g_snsState.monsterTag; }
void UserDataSNS::getMonsterParams(std::vector<int32_t>& list) {
    list.assign(std::begin(g_snsState.monsterParam), std::end(g_snsState.monsterParam));
}
void UserDataSNS::getMonsterParamSums(std::vector<int32_t>& list) {
    list.assign(std::begin(g_snsState.monsterParamSum), std::end(g_snsState.monsterParamSum));
}
uint8_t UserDataSNS::getGameState() { return g_snsState.gameState; }

// Returns true only when this call raised the counter. It needs both events, game state 1 or 2,
// and a count still below full, so with a full count of 3 the fourth call returns false.
bool UserDataSNS::countMapChange() {
    if (UserDataEvent::isExecuted(kMapChangeEventA) && UserDataEvent::isExecuted(kMapChangeEventB) &&
        (g_snsState.gameState == 1 || g_snsState.gameState == 2) && g_snsState.mapChangeCount < kMapChangeFull) {
        ++g_snsState.mapChangeCount;
        return true;
    }
    return false;
}
void UserDataSNS::setMapChangeCountFull() { g_snsState.mapChangeCount = kMapChangeFull; }
void UserDataSNS::clearMapChangeCount() { g_snsState.mapChangeCount = 0; }
bool UserDataSNS::isMapChangeCountFull() { return g_snsState.mapChangeCount == kMapChangeFull; }

// An entry out of range or a state outside 0 to 3 is ignored, and the old state stays.
void UserDataSNS::setJukeBoxState(int32_t entry, int32_t state) {
    if (entry >= 0 && entry < kJukeBoxCount && state >= 0 && state <= 3)
        g_snsState.jukeBox[entry] = state;
}
int32_t UserDataSNS::getJukeBoxState(int32_t entry) {
    return entry >= 0 && entry < kJukeBoxCount ? g_snsState.jukeBox[entry] : 0;
}
void UserDataSNS::setSkin(int32_t skin) {
    if (skin >= 0 && skin < kSkinCount)
        g_snsState.skin = skin;
}
int32_t UserDataSNS::getSkin() { return g_snsState.skin; }

// Returns the first slot with the tag, or -1. Slot order depends on the loaded save, so an index
// should not be kept across a load.
int32_t UserDataSNS::findGroupIndex(int32_t groupTag) {
    for (int32_t g = 0; g < kGroupCount; ++g)
        if (g_snsState.groups[g].m_groupTag == groupTag)
            return g;
    return -1;
}
// An unknown tag becomes index -1, which getGroupAt turns into null, so callers must check the
// result.
TableChatGroup* UserDataSNS::getGroup(int32_t groupTag) { return getGroupAt(findGroupIndex(groupTag)); }
TableChatGroup* UserDataSNS::getGroupAt(int32_t index) {
    return index >= 0 && index < kGroupCount ? &g_snsState.groups[index] : nullptr;
}

// The tag is compared as 16 bits, the width of the stored entries.
int32_t UserDataSNS::findChatIndex(int32_t chatTag) {
    for (int32_t l = 0; l < kChatLineCount; ++l)
        if (g_snsState.lines[l].tag == int16_t(chatTag))
            return l;
    return -1;
}
ChatLineEntry* UserDataSNS::getChatEntry(int32_t chatTag) { return getChatAt(findChatIndex(chatTag)); }
ChatLineEntry* UserDataSNS::getChatAt(int32_t index) {
    return index >= 0 && index < kChatLineCount ? &g_snsState.lines[index] : nullptr;
}

// Replaces whatever was waiting. A line that may not wait clears the slot instead, so passing -1
// is a way to cancel when the master has no such line.
void UserDataSNS::setWaitingLine(int32_t groupTag, int32_t lineId) {
    TableChatGroup* group = getGroup(groupTag);
    if (group == nullptr)
        return;
    if (isWaitLine(lineId)) {
        group->m_waitLine = int16_t(lineId);
        group->m_waitTime = 0;
    } else {
        group->m_waitLine = -1;
        group->m_waitTime = 255;
    }
}

// Groups without a waiting line are skipped, which keeps their idle time of 255 unchanged.
void UserDataSNS::advanceWaitTimes(int32_t n) {
    for (TableChatGroup& group : g_snsState.groups)
        if (group.m_waitLine >= 0)
            group.m_waitTime = uint8_t(group.m_waitTime + n);
}

// Moves the waiting line to the end of the group's list. The slot is emptied first whether or not
// the line passes the check, so a second call has nothing left to add.
void UserDataSNS::takeWaitingLine(int32_t groupTag) {
    TableChatGroup* group = getGroup(groupTag);
    if (group == nullptr)
        return;
    const int16_t line = group->m_waitLine;
    group->m_waitLine = -1;
    if (isWaitLine(line))
        group->m_lines.push_back(line);
}

void UserDataSNS::setNewChatFlag() { g_snsState.newChat = 1; }

// Reading the flag also clears it, so several setNewChatFlag calls give a single true. The flag is
// not part of the save.
bool UserDataSNS::takeNewChatFlag() {
    const bool set = g_snsState.newChat != 0;
    g_snsState.newChat = 0;
    return set;
}

// Field names, element sizes and order form the save format that read expects. Each count goes
// ahead of its entries, because the loaders use it to bound their loops.
void UserDataSNS::write() {
    writeField("version", &kSnsVersion, 2, 2);
    writeField("journal", g_snsState.journal, kJournalBytes, 1);
    writeField("stuffed", g_snsState.stuffed, kStuffedBytes, 1);
    writeField("talkMatterStatus", g_snsState.talkMatter, sizeof g_snsState.talkMatter, 4);
    writeField("m_monsterTag", &g_snsState.monsterTag, 1, 1);
    writeField("m_monsterParam", g_snsState.monsterParam, sizeof g_snsState.monsterParam, 4);
    writeField("m_monsterParamSum", g_snsState.monsterParamSum, sizeof g_snsState.monsterParamSum, 4);
    writeField("m_gameState", &g_snsState.gameState, 1, 1);
    writeField("m_mapChangeCount", &g_snsState.mapChangeCount, 1, 1);
    writeField("m_eJukeBoxData", g_snsState.jukeBox, sizeof g_snsState.jukeBox, 4);
    writeField("m_eSkin", &g_snsState.skin, 4, 4);

    beginRecord("TCtableData");
    writeU16Field(*this, "tdNum", kGroupCount);
    for (const TableChatGroup& group : g_snsState.groups) {
        beginRecord("tdOneData");
        writeU16Field(*this, "tblTag", group.m_groupTag);
        writeU16Field(*this, "clNum", int32_t(group.m_lines.size()));
        for (int16_t line : group.m_lines)
            writeU16Field(*this, "NWCList", line);
        writeU16Field(*this, "waitCL", group.m_waitLine);
        writeField("waitTime", &group.m_waitTime, 1, 1);
        endRecord();
    }
    endRecord();

    beginRecord("TCChatData");
    writeU16Field(*this, "chatNum", kChatLineCount);
    for (const ChatLineEntry& line : g_snsState.lines) {
        const int32_t tag = line.tag;
        const int32_t readMark = line.read ? -1 : 0;
        writeField("chatTag", &tag, 4, 4);
        writeField("chatReadF", &readMark, 4, 4);
    }
    endRecord();
}

// Most fields are set to their default just before they are read, so a missing or short field does
// not leave values of the previously loaded game. It returns true in every case.
bool UserDataSNS::read() {
    uint16_t version = 1;
    readField("version", &version, 2, 2);
    std::memset(g_snsState.journal, 0, sizeof g_snsState.journal);
    readField("journal", g_snsState.journal, kJournalBytes, 1);
    std::memset(g_snsState.stuffed, 0, sizeof g_snsState.stuffed);
    readField("stuffed", g_snsState.stuffed, kStuffedBytes, 1);
    std::memset(g_snsState.talkMatter, 0, sizeof g_snsState.talkMatter);
    readField("talkMatterStatus", g_snsState.talkMatter, sizeof g_snsState.talkMatter, 4);
    g_snsState.monsterTag = kNoMonster;
    std::memset(g_snsState.monsterParam, 0, sizeof g_snsState.monsterParam);
    std::memset(g_snsState.monsterParamSum, 0, sizeof g_snsState.monsterParamSum);
    g_snsState.gameState = 0;
    readField("m_monsterTag", &g_snsState.monsterTag, 1, 1);
    readField("m_monsterParam", g_snsState.monsterParam, sizeof g_snsState.monsterParam, 4);
    readField("m_monsterParamSum", g_snsState.monsterParamSum, sizeof g_snsState.monsterParamSum, 4);
    readField("m_gameState", &g_snsState.gameState, 1, 1);
    g_snsState.mapChangeCount = 0;
    readField("m_mapChangeCount", &g_snsState.mapChangeCount, 1, 1);
    // Only states 0..2 and counts 0..3 are ever written: another state byte is taken as no
    // raising, and a count past ready as ready, so a damaged save cannot keep the counter
    // climbing for some 250 map entries before the question comes.
    if (g_snsState.gameState > 2)
        g_snsState.gameState = 0;
    if (g_snsState.mapChangeCount > kMapChangeFull)
        g_snsState.mapChangeCount = kMapChangeFull;
    std::memset(g_snsState.jukeBox, 0, sizeof g_snsState.jukeBox);
    readField("m_eJukeBoxData", g_snsState.jukeBox, sizeof g_snsState.jukeBox, 4);
    readField("m_eSkin", &g_snsState.skin, 4, 4);
    if (g_snsState.skin < 0 || g_snsState.skin >= kSkinCount)
        g_snsState.skin = 0; // the wallpaper indexes a table of nine
    readTableChat(*this);
    readChatLines(*this);
    return true;
}
