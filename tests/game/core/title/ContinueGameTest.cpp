// Continuing a restored game: the field asked for at the saved place, the new play-through that
// the clear data leads to (and what it keeps of the finished one), and the title in place of a
// field that could not place the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "EventFileWriter.h"
#include "../GameModeTestSupport.h"
#include "core/title/ContinueGame.h"
#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/GameModeType.h"
#include "event/EventCheck.h"
#include "event/EventConditionCodes.h"
#include "save/saveload/GameSaveSections.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataGlobal.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"

using namespace modetest;

namespace {

// The parts of a creation request that the tests compare, copied when the mode is made.
struct CreatedMode {
    int32_t type = -1;
    FieldMapDestination destination;
    bool start = false;
};
// Globals, because the creator and the event start are plain functions with no way to reach the
// fixture.
std::vector<CreatedMode> g_created;
std::vector<int32_t> g_startedEvents;

// Notes the request, then makes the usual recording mode, so the life of the mode still shows in
// the log.
IGameMode* createRecordedMode(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    g_created.push_back({data.m_type, data.m_fieldMap, data.m_fieldMapStart});
    return createRecordingMode(manager, data);
}

// Answers that the event started without running it; the tests see which event was asked for.
bool recordEventStart(const EventStartRecord& record) {
    g_startedEvents.push_back(record.eventIndex);
    return true;
}

// The event a loaded save with event flag 1 at 1 starts: the new play-through's first event.
constexpr int32_t kPlayThroughEvent = 9;

class ContinueGameTest : public GameModeTest {
protected:
    void SetUp() override {
        GameModeTest::SetUp();
        for (int32_t type : {int32_t(GAME_MODE_TYPE_FIELDMAP), int32_t(GAME_MODE_TYPE_TITLE)})
            registerGameModeCreator(type, &createRecordedMode);
        ASSERT_NE(createEventCheckData(), nullptr);
        m_services = eventCheckServices();
        // Changes one service in a copy and leaves the others as they were. m_services keeps the
        // full set for TearDown, so the recorder does not outlast the test.
        EventCheckServices services = m_services;
        services.startCheckedEvent = &recordEventStart;
        setEventCheckServices(services);
        resetGameSections(true);
        // The title below is attached directly, past createRecordedMode, so g_created stays empty
        // and a later size of 1 counts what the continue asked for.
        g_created.clear();
        g_startedEvents.clear();
        // The title that the continue replaces.
        manager->attachMode(0, createRecordingMode(*manager, data(GAME_MODE_TYPE_TITLE, spec("title"))));
        take();
    }
    void TearDown() override {
        destroyEventCheckData();
        setEventCheckServices(m_services);
        resetGameSections(true);
        GameModeTest::TearDown();
    }
    static void newPlayThroughEventExists() {
        // Ten entries with ids 0 to 9, so that the last sits at index 9, the number the recorder
        // sees. The others have no condition groups.
        std::vector<eventfiles::EventCheckEntry> entries(kPlayThroughEvent + 1);
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i].id = int32_t(i);
        // The event starts on the load trigger when the clear-data flag equals 1. The clear data
        // holds 2, so the continue has to set the flag to 1 before the event check can find this
        // entry.
        entries[kPlayThroughEvent].groups = {
            {}, {EVENT_TRIGGER_SAVEDATA_LOAD, EVENT_CONDITION_EVENTFLAG_EQ, UserDataEvent::kFlagClearData, 1}};
        getEventCheckData()->parse(eventfiles::writeEventCheckData(entries));
    }
    // Distinct values, so a mixed-up field shows: the angle comes back as linkValue, x and z as
    // position 0 and 2, and entryValue as value.
    static void storePlace(int32_t map) {
        ResumeRecord place;
        place.fieldMap = map;
        place.angle = 90.0f;
        place.x = 1.5f;
        place.z = -2.0f;
        place.entryValue = 4;
        UserDataGlobal::storeRecord(place);
    }
    // Continues and runs the requests: the modes made for layer 0, the title gone.
    void continueAndProcess() {
        continueGame(*manager);
        manager->processRequests();
    }

    EventCheckServices m_services;
};

TEST_F(ContinueGameTest, ASaveAtASavePointResumesOnTheFieldWhereItWasSaved) {
    storePlace(12);
    // A mark on the loaded game: a reset on the way would bring the count back to 0.
    UserDataItem::setCount(3, 7);
    continueAndProcess();
    ASSERT_EQ(g_created.size(), 1u);
    EXPECT_EQ(g_created[0].type, GAME_MODE_TYPE_FIELDMAP);
    EXPECT_EQ(g_created[0].destination.mapNumber, 12);
    EXPECT_EQ(g_created[0].destination.linkValue, 90.0f);
    EXPECT_EQ(g_created[0].destination.position[0], 1.5f);
    EXPECT_EQ(g_created[0].destination.position[2], -2.0f);
    EXPECT_EQ(g_created[0].destination.value, 4);
    EXPECT_FALSE(g_created[0].start);
    EXPECT_EQ(FieldTransition::getStartKind(), FIELD_START_LOADED);
    EXPECT_EQ(UserDataItem::getCount(3), 7); // nothing of the loaded game is reset
    EXPECT_NE(std::find(log.begin(), log.end(), "title destroy"), log.end());
}

TEST_F(ContinueGameTest, TheClearDataBeginsANewPlayThroughThatKeepsWhatWasLearned) {
    newPlayThroughEventExists();
    // A place is stored although the clear data must not use it: the request below has map -1, not
    // 1.
    storePlace(1);
    // 2 marks a finished game whose new play-through has not begun; the continue turns it into 1.
    UserDataEvent::setFlagValue(UserDataEvent::kFlagClearData, 2);
    UserDataKnowledge::setMonsterLevel(5, 10, true);
    UserDataKnowledge::setFieldMapLevel(1, 10, true);
    UserDataKnowledge::setItemLevel(8, 3, true);
    UserDataLibrary::setWordNotice(6, true);
    UserDataLibrary::setEpisodeNotice(130, true);
    UserDataItem::setCount(3, 7);
    // Event 1 differs from the play-through's event 9, so its mark can be checked for the reset
    // without the started event in the way.
    UserDataEvent::setExecuted(1, true, 0);

    continueAndProcess();
    ASSERT_EQ(g_created.size(), 1u);
    EXPECT_EQ(g_created[0].type, GAME_MODE_TYPE_FIELDMAP);
    EXPECT_EQ(g_created[0].destination.mapNumber, -1); // the new play-through's event brings the field in
    EXPECT_EQ(g_startedEvents, std::vector<int32_t>{kPlayThroughEvent});
    EXPECT_EQ(FieldTransition::getStartKind(), FIELD_START_LOADED_CLEAR_DATA);
    EXPECT_EQ(UserDataEvent::getFlagValue(UserDataEvent::kFlagClearData), 1);
    // Kept: the knowledge and the library's marks. Reset: the items and the events run.
    EXPECT_EQ(UserDataKnowledge::getMonsterLevel(5), 10);
    EXPECT_EQ(UserDataKnowledge::getFieldMapLevel(1), 10);
    EXPECT_EQ(UserDataKnowledge::getItemLevel(8), 3);
    EXPECT_TRUE(UserDataLibrary::wordNotice().test(6));
    EXPECT_TRUE(UserDataLibrary::wordNew().test(6));
    EXPECT_TRUE(UserDataLibrary::episodeNotice().test(130));
    EXPECT_EQ(UserDataItem::getCount(3), 0);
    EXPECT_FALSE(UserDataEvent::isExecuted(1));

    // Continued once more, the play-through already begun resumes like any other save.
    g_created.clear();
    g_startedEvents.clear();
    // Stored anew, so the map 1 expected next comes from this record.
    storePlace(1);
    continueAndProcess();
    ASSERT_EQ(g_created.size(), 1u);
    EXPECT_EQ(g_created[0].destination.mapNumber, 1);
    EXPECT_EQ(FieldTransition::getStartKind(), FIELD_START_LOADED);
    EXPECT_EQ(g_startedEvents, std::vector<int32_t>{kPlayThroughEvent}); // its start conditions still hold
}

TEST_F(ContinueGameTest, AGameThatCannotPlaceThePlayerBringsBackTheTitleAndSaysWhy) {
    struct Case {
        const char* what;
        void (*prepare)();
        const char* reason;
    };
    const Case cases[] = {
        {"the clear data with no event to begin its play-through",
         [] { UserDataEvent::setFlagValue(UserDataEvent::kFlagClearData, 2); },
         "the clear data's new play-through has no event to begin it"},
        {"a save with no stored place", [] {}, "the save names no place to resume at (resume kind -1)"},
        {"a saved place outside the field maps", [] { storePlace(368); },
         "the saved place is on field map 368, which does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset the cases would leak into one another: the flag 2 of the first would
        // turn the other two into clear-data games.
        resetGameSections(true);
        c.prepare();
        g_created.clear();
        // Started after prepare, so the text is the continue's own. It is compared whole, so a
        // second message would fail the test.
        testing::internal::CaptureStderr();
        continueAndProcess();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("nerith: the loaded game cannot be continued: ") + c.reason + "; back to the title\n");
        // One mode, and it is the title: no field was made first.
        ASSERT_EQ(g_created.size(), 1u);
        EXPECT_EQ(g_created[0].type, GAME_MODE_TYPE_TITLE);
    }
}

} // namespace
