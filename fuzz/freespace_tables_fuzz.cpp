// The free-time tables fed one fuzzed XML text as every one of their files (the seven free-space
// files, the talk topics, the story summary, the jukebox tracks and the five monster-raising
// tables), read through the real file system from a temporary game folder; then the rules that walk
// them: the chat chains linked, the deliveries, waits and news of every table chat, the talk topic
// states, the music list built from the tracks, and a raising drawn, answered, evolved and saved. Chains that loop, ids outside the tables and short tables must neither hang nor
// read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzGameFolder.h"
#include "TableFiles.h"
#include "freespace/FreeTimeServices.h"
#include "freespace/music/BgmListMgr.h"
#include "freespace/raising/FreeSpaceGrowData.h"
#include "freespace/raising/FreeSpaceGrowState.h"
#include "freespace/tablechat/TableChatRules.h"
#include "freespace/tables/ChatIdTables.h"
#include "freespace/tables/FreeSpaceXml.h"
#include "freespace/tables/StorySummary.h"
#include "freespace/talktopic/TalkMatterStatus.h"
#include "freespace/talktopic/TalkMatterTable.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataSNS.h"

namespace {

constexpr ambrix::FrameworkHeapSizes kHeapSizes = {4 << 20, 1 << 20, 16 << 20, 1 << 19, 1 << 19, 1 << 19};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzsupport::TempGameFolder game("freespace_fuzz_", kHeapSizes, false);
    static FolderTableSink sink(game.folder(), {"Saves_EN"});
    static const bool installed = (installChatIdTables(true), true);
    (void)installed;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* path : freespace::FreeSpaceXml::kFiles)
        sink.addTable(path, text, true);
    for (const char* path : {TalkMatterTable::kFile, StorySummary::kFile, "Saves/channel/jukebox_data.xml"})
        sink.addTable(path, text, true);
    for (const char* path : freespace::FreeSpaceGrowData::kFiles)
        sink.addTable(path, text, true);

    UserDataEvent::reset();
    UserDataSNS::reset();
    freespace::FreeSpaceXml::getInstance()->load();
    TalkMatterTable::load(*TalkMatterTable::getInstance());
    StorySummary::getInstance()->load();
    StorySummary::getInstance()->findCurrent();
    BgmListMgr::get()->initialize();

    for (int32_t event : {1, 36, 164, 165, 85, 183})
        onFreeTimeEventExecuted(event);
    TableChat::onFieldMapEntered(TableChat::kWaitingRoomMap);
    for (int32_t list = 0; list < ChatList::kCount; ++list)
        TableChat::deliverChatList(list, list % 2 == 0);
    for (int32_t row = 0; row < Chat::kCount; ++row)
        if (ChatLineEntry* entry = UserDataSNS::getChatAt(row))
            entry->read = row % 3 != 0;
    TableChat::anyHasNews();
    TableChat::onFieldMapEntered(TableChat::kWaitingRoomMap);
    std::vector<const TalkMatterRecord*> offered;
    TalkMatterStatus::collectOfferedTopics(offered);
    for (int32_t topic = -1; topic <= 30; ++topic)
        TalkMatterStatus::onGimmickUsed(topic);
    BgmListMgr* music = BgmListMgr::get();
    music->play(-1, false, 0.0f);
    music->playNext(0.0f);
    music->update(1000.0f);

    // A raising over the tables: a new one is drawn, answered with every question's answers,
    // tested for an evolution and saved; then read back from the save and saved again.
    freespace::FreeSpaceGrowData* grow = freespace::FreeSpaceGrowData::getInstance();
    grow->loadAll();
    for (int32_t visit = 0; visit < 2; ++visit) {
        bool resetRequest = false;
        freespace::FreeSpaceGrowState state(&resetRequest);
        state.init(*grow);
        if (const freespace::GrowQuestionData* question = state.pickQuestion())
            for (const freespace::GrowAnswer& answer : question->answers)
                state.addParams(std::vector<int32_t>(answer.changes.begin(), answer.changes.end()));
        state.pickNormalMessage();
        state.collectEvolutionCandidates();
        state.getEvolutionMessage();
        state.getEnding();
        state.getMainRow();
        state.isComplete();
    }

    BgmListMgr::release();
    freespace::FreeSpaceGrowData::destroyInstance();
    freespace::FreeSpaceXml::release();
    TalkMatterTable::destroyInstance();
    StorySummary::release();
    return 0;
}
