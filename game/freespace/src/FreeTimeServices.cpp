// The free-time services' installation and the executed-event step.
#include "freespace/FreeTimeServices.h"

#include <algorithm>

#include "core/app/AppSteps.h"
#include "core/dataload/DataLoadTable.h"
#include "core/title/TitleServices.h"
#include "data/sound/JukeboxDataTable.h"
#include "freespace/channel/ChannelArticleReader.h"
#include "freespace/music/BgmListMgr.h"
#include "freespace/raising/FreeSpaceGrowData.h"
#include "freespace/tablechat/TableChatRules.h"
#include "freespace/tables/ChatIdTables.h"
#include "freespace/tables/FreeSpaceXml.h"
#include "freespace/tables/StorySummary.h"
#include "freespace/talktopic/TalkMatterStatus.h"
#include "freespace/talktopic/TalkMatterTable.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataSNS.h"

namespace {

// Connects the free-time features to the rest of the game by handing out function pointers: table
// loaders and releasers, save and title callbacks, and application steps for the music list.
// installFreeTimeServices() sets them all or clears them all, and the functions above it are what
// those hooks then call. An executed story event comes in through onFreeTimeEventExecuted(), which
// passes it to chats, topics, music and the journal and stuffed entries. The music callbacks test
// exists() first, so a stray call does not create the list.
FreeTimeCounts g_countsAtRelease;

constexpr int32_t kStorySummaryEntry = 34;
constexpr int32_t kFreeSpaceTablesEntry = 37;
constexpr int32_t kRaisingEntry = 38;
constexpr int32_t kTalkTopicEntry = 39;
constexpr int32_t kMarqueeJournal = 2;
constexpr int32_t kMarqueeStuffed = 4;

bool loadStorySummary() {
    // Like the other loaders here, reports a failed load when there is no instance to load into.
    StorySummary* table = StorySummary::getInstance();
    return table != nullptr && table->load();
}
bool loadFreeSpaceTables() {
    freespace::FreeSpaceXml* tables = freespace::FreeSpaceXml::getInstance();
    return tables != nullptr && tables->load();
}
bool loadTalkTopics() {
    TalkMatterTable* table = TalkMatterTable::getInstance();
    return table != nullptr && TalkMatterTable::load(*table);
}
bool loadRaisingTables() {
    freespace::FreeSpaceGrowData* tables = freespace::FreeSpaceGrowData::getInstance();
    return tables != nullptr && tables->loadAll();
}
void releaseFreeSpaceTables() { freespace::FreeSpaceXml::release(); }

bool createMusicList() { return BgmListMgr::get() != nullptr; }
bool releaseMusicList() {
    // The counts are taken before anything is released, because they read the music list and the
    // jukebox table; afterwards the music figures would stay at their defaults.
    g_countsAtRelease = countFreeTimeServices();
    g_countsAtRelease.recorded = true;
    BgmListMgr::release();
    JukeboxDataTable::releaseInstance();
    return true;
}
void updateMusicList(float dt) {
    if (BgmListMgr::exists())
        BgmListMgr::get()->update(dt);
}

void stopMusicList(bool fade) {
    if (BgmListMgr::exists())
        BgmListMgr::get()->stop(fade);
}
void setMusicListMode(int32_t mode, bool reset) {
    if (BgmListMgr::exists())
        BgmListMgr::get()->setMode(uint8_t(mode), reset);
}
// A restored game brings its own unlock table.
void onGameLoaded() { setMusicListMode(BgmListMgr::kGameTable, false); }

// Entry states past the section's bytes are never touched.
bool markEntries(const std::vector<freespace::FreeSpaceEntryRecord>& entries, uint8_t* states, int32_t stateCount,
                 int32_t eventId) {
    bool changed = false;
    for (const freespace::FreeSpaceEntryRecord& entry : entries) {
        if (entry.index < 0 || entry.index >= stateCount)
            continue;
        uint8_t& state = states[entry.index];
        // The byte is read as signed, so 0 and values from 0x80 up count as not yet marked, while
        // 1 to 127 are left alone. A startEvent of -1 fits whatever event was executed. For
        // example, state 0 with startEvent 12 becomes 1 on event 12 and stays 0 on event 13.
        if (int8_t(state) <= 0 && (entry.startEvent == -1 || entry.startEvent == eventId)) {
            state = 1;
            changed = true;
        }
    }
    return changed;
}

} // namespace

const FreeTimeCounts& getFreeTimeCountsAtRelease() { return g_countsAtRelease; }

FreeTimeCounts countFreeTimeServices() {
    FreeTimeCounts counts;
    if (BgmListMgr::exists()) {
        const BgmListMgr* music = BgmListMgr::get();
        for (int32_t k = 0; k < BgmListMgr::kEntryCount; ++k)
            if (music->getEntry(k) != nullptr)
                ++counts.musicInUse;
        counts.musicInPlaylist = music->countInPlaylist();
        // The jukebox table may hold more records than the list has slots, so the figure is capped
        // at kEntryCount.
        if (const JukeboxDataTable* jukebox = JukeboxDataTable::getInstance())
            counts.musicEntries = std::min(int32_t(jukebox->getRecords().size()), BgmListMgr::kEntryCount);
    }
    // The tables are peeked at here and below, so that counting does not create one that is not
    // loaded.
    if (const freespace::FreeSpaceXml* tables = freespace::FreeSpaceXml::peekInstance())
        counts.tableChats = int32_t(tables->getTableChatGroups().size());
    // A line still waiting counts as one more: a group with three lines and m_waitLine at 0 adds
    // 4, and with m_waitLine at -1 it adds 3.
    for (int32_t row = 0; row < TableChat::kCount; ++row)
        if (const TableChatGroup* state = UserDataSNS::getGroup(TableChat::getTableChatIdOfRow(row)))
            counts.delivered += int32_t(state->m_lines.size()) + (state->m_waitLine >= 0 ? 1 : 0);
    if (const TalkMatterTable* topics = TalkMatterTable::peekInstance()) {
        counts.talkTopics = int32_t(topics->getRecords().size());
        for (const TalkMatterRecord& record : topics->getRecords())
            if (!TalkMatterStatus::isUnseen(record.topic) && record.topic >= 0)
                ++counts.revealed;
    }
    return counts;
}

void markNewJournalAndStuffedEntries(int32_t eventId) {
    // Without loaded tables the event marks nothing here.
    const freespace::FreeSpaceXml* tables = freespace::FreeSpaceXml::peekInstance();
    if (tables == nullptr)
        return;
    // One notice goes out per kind and event, however many entries were marked, and none if they
    // were all marked before.
    if (markEntries(tables->getJournalEntries(), UserDataSNS::journal(), UserDataSNS::kJournalBytes, eventId))
        queueFreeTimeMarquee(kMarqueeJournal, -1);
    if (markEntries(tables->getStuffedEntries(), UserDataSNS::stuffed(), UserDataSNS::kStuffedBytes, eventId))
        queueFreeTimeMarquee(kMarqueeStuffed, -1);
}

// Runs once for each executed event that the save services report. The music list is skipped while
// it does not exist, so an event does not create it early.
void onFreeTimeEventExecuted(int32_t eventId) {
    TableChat::onEventExecuted(eventId);
    TalkMatterStatus::onEventExecuted();
    if (BgmListMgr::exists())
        BgmListMgr::get()->unlockByEvent(eventId);
    markNewJournalAndStuffedEntries(eventId);
}

void installFreeTimeServices(bool install) {
    installChatIdTables(install);
    // The chat channel's table reads its articles through the reader of this library.
    if (install)
        installChannelArticleReader();
    else
        uninstallChannelArticleReader();
    // Load and release of a table share one slot number, so the pairs must stay together. With
    // install false each slot is cleared, which keeps the loader table from calling into this
    // library afterwards.
    DataLoadTable::setEntry(kStorySummaryEntry, install ? &loadStorySummary : nullptr);
    DataLoadTable::setRelease(kStorySummaryEntry, install ? &StorySummary::release : nullptr);
    DataLoadTable::setEntry(kFreeSpaceTablesEntry, install ? &loadFreeSpaceTables : nullptr);
    DataLoadTable::setRelease(kFreeSpaceTablesEntry, install ? &releaseFreeSpaceTables : nullptr);
    DataLoadTable::setEntry(kRaisingEntry, install ? &loadRaisingTables : nullptr);
    DataLoadTable::setRelease(kRaisingEntry, install ? &freespace::FreeSpaceGrowData::destroyInstance : nullptr);
    DataLoadTable::setEntry(kTalkTopicEntry, install ? &loadTalkTopics : nullptr);
    DataLoadTable::setRelease(kTalkTopicEntry, install ? &TalkMatterTable::destroyInstance : nullptr);

    // The save services are changed in place through the reference, whereas the title services
    // below are copied, changed and set again, so that their other callbacks keep their values.
    SaveSectionServices& save = saveServices();
    save.onEventExecuted = install ? &onFreeTimeEventExecuted : nullptr;
    save.onGameLoaded = install ? &onGameLoaded : nullptr;

    TitleServices title = getTitleServices();
    title.stopMusicList = install ? &stopMusicList : nullptr;
    title.setMusicListMode = install ? &setMusicListMode : nullptr;
    setTitleServices(title);

    setAppStep(APP_STEP_CREATE_MUSIC_LIST, install ? &createMusicList : nullptr);
    setAppStep(APP_STEP_RELEASE_MUSIC_LIST, install ? &releaseMusicList : nullptr);
    setAppFrameStep(APP_FRAME_STEP_MUSIC_LIST, install ? &updateMusicList : nullptr);
}
