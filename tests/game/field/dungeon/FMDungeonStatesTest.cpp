// The dungeon entry and exit states on a field without maps: which way the entry takes, the
// restart point it stores, the exit's way back, and the canned events word for word.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "LayoutFromDescription.h"
#include "../../core/GameModeTestSupport.h"
#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/system/AppProfile.h"
#include "core/dialog/SystemMessage.h"
#include "data/text/TextDataXml.h"
#include "data/story/DungeonData.h"
#include "data/screens/LayoutList.h"
#include "MenuDataTables.h"
#include "data/story/MissionXml.h"
#include "data/tags/TagTables.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateChangeFieldMap.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/dungeon/FMDungeonEvents.h"
#include "field/dungeon/FMGimmickServices.h"
#include "field/dungeon/FMStateEnterDungeon.h"
#include "field/dungeon/FMStateExitDungeon.h"
#include "field/world/FMWorldEventBridge.h"
#include "menu/MissionManager.h"
#include "data/battle/PartyData.h"
#include "save/party/UserDataParty.h"
#include "menu/mission/MissionInfoPanel.h"
#include "platform/input/Input.h"
#include "data/items/BonusData.h"
#include "event/chara/CharaDataTable.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataFMap.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
Vector3 g_entrance;

bool entranceAt(int32_t index, Vector3& position, float& yaw) {
    if (index != 3)
        return false;
    position = g_entrance;
    yaw = 0.0f;
    return true;
}

class DungeonStatesTest : public modetest::GameModeTest {
protected:
    void SetUp() override {
        GameModeTest::SetUp();
        FMGlobal::setCharacterCore(&characters);
        characters.setPlayer(&player);
        FMGimmickServices services;
        services.findGimmickPlace = &entranceAt;
        setFieldGimmickServices(services);
    }
    void TearDown() override {
        // The question's window makes the layout system, the system messages and the texts, and the
        // entry reads the dungeon data, each on first use.
        ambrix::AXLayoutSystem::destroyInstance();
        DungeonData::releaseInstance();
        // The party's parameters are recomputed with the party table, read on first use.
        PartyData::releaseInstance();
        SystemMessage::releaseInstance();
        TextDataXml::releaseInstance();
        // An entry sets the current mission, which makes the mission manager.
        MissionManager::release();
        setFieldGimmickServices(defaultFieldGimmickServices());
        characters.setPlayer(nullptr);
        FMGlobal::setCharacterCore(nullptr);
        GameModeTest::TearDown();
    }

    FMCharacterCore characters;
    FMICharacter player{0, 0};
};

TEST_F(DungeonStatesTest, TheEntryWalksInFromFarAwayJumpsInFromNearAndSkipsBothInsideADungeon) {
    struct Case {
        const char* name;
        bool inDungeon;
        int32_t gimmick;
        float distance;
        int32_t firstMode;
        bool restartStored;
    };
    const Case cases[] = {
        {"no entrance", false, -1, 100.0f, FMStateEnterDungeon::MODE_LOADING_ICON, true},
        {"already in a dungeon", true, 3, 100.0f, FMStateEnterDungeon::MODE_LOADING_ICON, false},
        {"exactly 30 away", false, 3, 30.0f, FMStateEnterDungeon::MODE_JUMP_IN, true},
        {"beyond 30", false, 3, 30.5f, FMStateEnterDungeon::MODE_WALK_IN, true},
    };
    for (const Case& c : cases) {
        const int32_t before[6] = {86, 0, 0, 0, 0, 0};
        UserDataFMap::setRestartPoint(before);
        FMWorld world;
        world.setMapNo(4);
        world.setInDungeon(c.inDungeon);
        player.setPosition(Vector3(200.0f, 0.0f, 300.0f));
        // The height does not count.
        g_entrance = Vector3(200.0f + c.distance * 0.6f, 500.0f, 300.0f + c.distance * 0.8f);
        FMCore field(manager);
        ASSERT_TRUE(field.getStateCore().requestNormal());
        ASSERT_TRUE(field.getStateCore().requestEnterDungeon(-1, 1, c.gimmick));
        auto* entry = dynamic_cast<FMStateEnterDungeon*>(field.getStateCore().getFrontState());
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->getStateId(), FM_STATE_DUNGEON);
        EXPECT_EQ(entry->getMode(), c.firstMode) << c.name;
        const int32_t* restart = UserDataFMap::getRestartPoint();
        EXPECT_EQ(restart[0], c.restartStored ? 4 : 86) << c.name;
        if (c.restartStored) {
            EXPECT_FLOAT_EQ(std::bit_cast<float>(restart[2]), 2.0f) << "metres";
            EXPECT_FLOAT_EQ(std::bit_cast<float>(restart[4]), 3.0f);
        }
    }
}

TEST_F(DungeonStatesTest, AMissionEntryShowsItsDetailWindowUntilTheAnswerAndTakesItAwayAfter) {
    layoutfile::LayoutDescription layout;
    layout.panes.push_back({"Root_missionmenu_field", 0, false});
    layout.animationTags.push_back({"Tag_missionmenu_in", 0, 6, {}});
    layout.animationTags.push_back({"Tag_missionmenu_out", 0, 6, {}});
    layoutfile::cacheLayoutDescription(MissionInfoPanel::kDefaultLayout, layout);
    std::vector<MissionTableRow> rows(13);
    rows[12].dungeonSet = getTagName(TagGroup::DungeonSet, 2, "");
    const std::string missionText = missionTableXml(rows).text();
    ASSERT_TRUE(MissionXml::getInstance()->parseMissions(missionText.data(), missionText.size()));
    FMAdvertiseCore notices(nullptr);
    FMGlobal::setAdvertiseCore(&notices);
    ambrix::AppProfile profile{nullptr};
    platform::resetScriptedInput();
    ambrix::setInputProfile(&profile);
    ambrix::initInput();
    for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
        ambrix::updateInput();

    FMWorld world;
    world.setMapNo(4);
    {
        FMCore field(manager);
        FMStateCore& states = field.getStateCore();
        ASSERT_TRUE(states.requestNormal());
        ASSERT_TRUE(states.requestEnterDungeonForMission(12));
        auto* entry = dynamic_cast<FMStateEnterDungeon*>(states.getFrontState());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getDungeonSetNo(), 2) << "the mission's own dungeon";
        MissionInfoPanel* window = entry->getMissionWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(notices.getMissionWindow(), window) << "registered for the notices to draw";
        EXPECT_TRUE(notices.draw().missionWindow);
        EXPECT_EQ(window->getMission(), 12);
        // The notices step the window; here the test does.
        const auto frame = [&] {
            states.update(kStep);
            if (notices.getMissionWindow() != nullptr)
                notices.getMissionWindow()->update(kStep);
        };
        frame();
        EXPECT_EQ(window->getState(), MissionInfoPanel::kOpening);
        for (int i = 0; i < 10; ++i)
            frame();
        EXPECT_EQ(window->getState(), MissionInfoPanel::kOpen);
        EXPECT_EQ(entry->getMode(), FMStateEnterDungeon::MODE_MISSION_WINDOW) << "waits for a press";

        platform::setScriptedKey(platform::kKeyEnter, true);
        ambrix::updateInput();
        frame();
        platform::setScriptedKey(platform::kKeyEnter, false);
        ambrix::updateInput();
        frame();
        ASSERT_EQ(states.getCurrentStateId(), FM_STATE_SELECT_ALTERNATIVE) << "the question after the press";
        states.removeFront(); // closed without a Yes
        frame();
        frame();
        EXPECT_EQ(entry->getMode(), FMStateEnterDungeon::MODE_CLOSE_WINDOW);
        EXPECT_EQ(window->getState(), MissionInfoPanel::kClosing);
        EXPECT_EQ(states.getFrontState(), entry) << "the entry waits for the window to close";
        for (int i = 0; i < 12; ++i)
            frame();
        EXPECT_EQ(states.getCurrentStateId(), FM_STATE_NORMAL);
        EXPECT_EQ(notices.getMissionWindow(), nullptr) << "the ended entry took its window back";
        EXPECT_FALSE(notices.draw().missionWindow);
        EXPECT_FALSE(world.isInDungeon());
    }

    ambrix::shutdownInput();
    ambrix::setInputProfile(nullptr);
    platform::resetScriptedInput();
    FMGlobal::setAdvertiseCore(nullptr);
    MissionXml::release();
    LayoutList::releaseInstance();
    BonusData::releaseInstance();
    AchievementManager::release();
    AchievementXml::release();
    CharaDataTable::destroy();
}

TEST_F(DungeonStatesTest, AnEntryOfASetThatCannotBeBuiltEndsWithoutAMapChangeOrADungeon) {
    FMWorld world;
    world.setMapNo(4);
    FMCore field(manager);
    ASSERT_TRUE(field.getStateCore().requestNormal());
    ASSERT_TRUE(field.getStateCore().requestEnterDungeon(-1, kDungeonSetCount + 5, -1));
    for (int32_t i = 0; i < 4; ++i)
        field.getStateCore().update(kStep);
    EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_NORMAL);
    EXPECT_EQ(field.getStateCore().getStateCount(), 1u) << "no map change was asked for";
    EXPECT_FALSE(world.isInDungeon());
    EXPECT_EQ(world.getReturnMap(), -1);
}

TEST_F(DungeonStatesTest, TheExitEndsAtANoWithoutLeavingTheDungeon) {
    FMWorld world;
    world.setMapNo(40);
    world.setInDungeon(true);
    world.setReturnMap(5);
    {
        setDungeonStateFlag(0);
        FMCore field(manager);
        ASSERT_TRUE(field.getStateCore().requestNormal());
        ASSERT_TRUE(field.getStateCore().requestExitDungeon(false));
        field.getStateCore().update(kStep);
        ASSERT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_SELECT_ALTERNATIVE) << "the question first";
        field.getStateCore().removeFront(); // closed without a Yes
        field.getStateCore().update(kStep);
        field.getStateCore().update(kStep);
        EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_NORMAL);
        EXPECT_TRUE(world.isInDungeon());
        EXPECT_EQ(getDungeonStateFlag(), 0);
    }
}

TEST_F(DungeonStatesTest, TheExitWithoutItsQuestionGoesBackToTheStoredMap) {
    FMWorld world;
    world.setMapNo(40);
    world.setInDungeon(true);
    world.setReturnMap(5);
    UserDataParty::setTempUpParam(1, 4, 9);
    {
        FMCore field(manager);
        ASSERT_TRUE(field.getStateCore().requestNormal());
        ASSERT_TRUE(field.getStateCore().requestExitDungeon(true));
        field.getStateCore().update(kStep);
        auto* change = dynamic_cast<FMStateChangeFieldMap*>(field.getStateCore().getFrontState());
        ASSERT_NE(change, nullptr) << "the skipped question goes straight to the map change";
        EXPECT_EQ(change->destination.mapNo, 5);
        EXPECT_FALSE(world.isInDungeon());
        EXPECT_EQ(world.getReturnMap(), -1);
        EXPECT_EQ(getDungeonStateFlag(), 1);
        EXPECT_EQ(UserDataParty::getTempUpParam(1, 4), 0) << "the dungeon's temporary modifiers go";
    }
    setDungeonStateFlag(0);
}

// The world's side of the event commands that enter and leave a dungeon.
TEST_F(DungeonStatesTest, TheEventCommandsDungeonStepsReachTheMissionThePartyAndTheDungeonRecord) {
    FMWorld world;
    world.setMapNo(4);
    FMWorldEventBridge bridge(world);
    bridge.setCurrentMission(6);
    EXPECT_EQ(MissionManager::getInstance()->getCurrentMission(), 6);
    // The record is rebuilt from the dungeon data: a set the data lacks leaves no run behind.
    world.getDungeonSetup().setId = 3;
    world.getDungeonSetup().startMap = 200;
    bridge.enterDungeonRecord(kDungeonSetCount + 5, 6);
    EXPECT_EQ(world.getDungeonSetup().setId, -1);
    EXPECT_EQ(world.getDungeonSetup().startMap, -1);

    UserDataParty::setTempUpParam(2, 16, 7);
    bridge.resetPartyModifiers();
    EXPECT_EQ(UserDataParty::getTempUpParam(2, 16), 0);
    setDungeonStateFlag(0);
    bridge.setDungeonStateFlag();
    EXPECT_EQ(getDungeonStateFlag(), 1);
    setDungeonStateFlag(0);
    bridge.setCurrentMission(-1);
    FMCore field(manager);
    EXPECT_FALSE(field.isEventFlagSet());
    bridge.setModeEventFlag();
    EXPECT_TRUE(field.isEventFlagSet());
}

TEST(FMDungeonEventsTest, TheTurnBeforeTheWalkDependsOnTheAngleLeftToTurn) {
    struct Case {
        float d;
        int32_t motion, division, time;
    };
    for (const Case c : {Case{0.32f, 30, -100, 36}, Case{-0.32f, 40, -100, 36}, Case{0.31f, 0, 1, 20},
                         Case{-0.31f, 0, 1, 20}}) {
        const dungeonevent::WalkInTurn turn = dungeonevent::chooseWalkInTurn(c.d);
        EXPECT_EQ(turn.motion, c.motion) << c.d;
        EXPECT_EQ(turn.division, c.division) << c.d;
        EXPECT_EQ(turn.time, c.time) << c.d;
    }
}

TEST(FMDungeonEventsTest, TheCannedEventsHoldTheirWordsInOrder) {
    const uint32_t P = 7;
    const uint32_t N = uint32_t(-1);
    const uint32_t H = uint32_t(-100);
    const std::vector<uint32_t> walk = {
        0x7300001A, P, 0, 90, 0, 36, 0,          // turn to 90 degrees (1.5708 rad truncated)
        0x73000005, P, 30, 0, 0, N,              // turn motion
        0x73000008, P, H, H, 0,                  // its division
        0x73000006, P, 0x7300001D,               // motion wait, turn wait
        0x73000012, P, 0, P, 0, 250, 0, uint32_t(-40), 1, 0, 150, 0, 0, 0, // walk to the entrance
        0x73000005, P, 10, 0, 0, N, 0x73000008, P, H, H, 0, 0x73000006, P,
        0x73000005, P, 12, 0, 0, N, 0x73000008, P, H, H, 0, 0x73000006, P,
        0x73000013, 0x70000003, P, 0x7F000000};
    EXPECT_EQ(dungeonevent::buildWalkInEvent(7, 1.5708f, dungeonevent::WalkInTurn{30, -100, 36}, 250, -40), walk);

    const std::vector<uint32_t> exit = {
        0x73000005, P, 5330, 0, 120, 0, 0x73000008, P, H, 8000, 0, 0x73000009, P, 150, 0x73000006, P,
        0x70000003, P, 0x73000005, P, 5330, 0, 0, 0, 0x73000008, P, 8000, H, 0, 0x73000009, P, 150,
        0x73000026, P, 0, 0, 1327, 5, P, 2, 0, 15, 18, 100, 0, 0, 0, 0, 600, 600, 600, 0, 0, 0, 0, 1, N, N,
        0x73000026, P, 0, 0, 1405, 5, P, 2, 0, 0, 0, 100, 0, 0, 0, 0, 100, 100, 100, 0, 0, 0, 0, 1, N, N,
        0x75100001, 409, 0, 100, 0, 0, 0x73000006, P, 0x73000005, P, 5331, 0, 0, 0, 0x73000008, P, H, H, 1,
        0x70000001, 100, 0x7500000D, N, N, 150, 16, 0x75200001, 0, 2, 80, 0x75200003, 0, 0x75000015, 0,
        0x7F000000};
    EXPECT_EQ(dungeonevent::buildExitEvent(7), exit);

    const std::vector<uint32_t> jump = dungeonevent::buildJumpInEvent(7);
    const std::vector<uint32_t> jumpHead = {0x7500001F, 8280, 0x7300000A, P, 4420, 30, 0, 0, 0x73000009, P, 150,
                                            0x73000006, P, 0x7300000A, P, 4421, 0, 1, 0};
    ASSERT_GT(jump.size(), jumpHead.size());
    EXPECT_TRUE(std::equal(jumpHead.begin(), jumpHead.end(), jump.begin()));
    const std::vector<uint32_t> jumpTail = {0x73000003, P, 25, 0x70000001, 170, 0x75100001, 409, 0, 100, 0, 0,
                                            0x70000001, 100, 0x7500000D, N, N, 150, 16, 0x75200001, 0, 2, 80,
                                            0x75200003, 0, 0x75000015, 0, 0x7F000000};
    EXPECT_TRUE(std::equal(jumpTail.rbegin(), jumpTail.rend(), jump.rbegin()));

    const std::vector<uint32_t> warp = dungeonevent::buildWarpEvent(7, 8281);
    EXPECT_EQ(warp[0], 0x7500001Fu);
    EXPECT_EQ(warp[1], 8281u);
    EXPECT_EQ(std::count(warp.begin(), warp.end(), 0x73000026u), 2);
    EXPECT_EQ(warp.back(), 0x7F000000u);
}

} // namespace
