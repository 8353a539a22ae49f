// How a battle ends: a whole battle from a fixture encounter row, played by a seeded generator and
// scripted input until it pops itself, the end paths (victory, defeat, ended by an event, an
// event-controlled battle) with what they book, the chain encounter's next wave, and the set-up,
// return and treasure records the field and the battle exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "DemoDataSet.h"
#include "DemoDataTables.h"
#include "DemoTables.h"
#include "PackArchiveTestSupport.h"
#include "ambrix/input/Input.h"
#include "ambrix/system/AppProfile.h"
#include "battle/presentation/stage/BtlField.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/hud/BtlHudChain.h"
#include "battle/presentation/hud/BtlHudCommand.h"
#include "battle/presentation/hud/BtlHudMessage.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/model/BtlTimeline.h"
#include "battle/model/chara/BtlCharaMonster.h"
#include "battle/data/BtlEncountSource.h"
#include "battle/data/BtlPlacementGrid.h"
#include "battle/flow/setup/BtlSpoils.h"
#include "battle/model/BtlTreasure.h"
#include "save/party/PartyDataManager.h"
#include "SmallModeTestSupport.h"
#include "battle/data/BtlBossTable.h"
#include "battle/flow/state/BtlStateAfterBattle.h"
#include "battle/flow/state/BtlState.h"
#include "battle/flow/state/BtlStateResultDropItem.h"
#include "battle/presentation/hud/BtlHudResult.h"
#include "battle/flow/state/BtlStateResultStart.h"
#include "battle/flow/state/BtlStateSelectReflect.h"
#include "camera/effect/PostEffectManager.h"
#include "core/gamemode/GameModeFactory.h"
#include "event/chara/Chara.h"
#include "core/gamemode/RunningBattles.h"
#include "platform/input/Input.h"
#include "data/tags/TagTables.h"
#include "data/text/TextDataXml.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementServices.h"
#include "save/achievement/AchievementXml.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/sections/UserDataAchievement.h"
#include "save/sections/UserDataBonus.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataGlobal.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"
#include "vxgl/math/Random.h"

namespace {

constexpr float kEndFrame = 1.0f / 60.0f;
// A battle must close within this many frames, so a state that never hands over fails the test.
constexpr int32_t kFrameCap = 3000;
constexpr int32_t kBonusItem = 5;

// An encounter row: one monster of enemy 0, the bonus item at a sure chance, a next key of 40.
void fixtureRow(int32_t (&row)[kEncountColumnCount]) {
    std::fill(std::begin(row), std::end(row), -1);
    row[0] = 7;
    row[1] = 1;
    row[2] = 0;
    row[3] = 1;
    row[4] = 1;
    row[5] = 0;
    row[6] = 1;
    row[14] = 40;
    row[15] = 0;
    row[16] = kBonusItem;
    row[17] = 100;
    row[18] = 0;
}

class BtlBattleEndTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        GameModeBattle::registerCreator();
        platform::resetScriptedInput();
        ambrix::setInputProfile(&profile);
        ambrix::initInput();
        for (int32_t i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
        UserDataGlobal::reset();
        UserDataItem::reset();
        UserDataKnowledge::reset();
        UserDataAchievement::reset();
        SystemDataOption::setGameOptionLevel(0);
    }
    void TearDown() override {
        ambrix::shutdownInput();
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
        registerGameModeCreator(GAME_MODE_TYPE_BATTLE, nullptr);
        btlencount::install(nullptr, nullptr);
        // The result books every battle's end with the goal manager, which the first booking makes
        // on this test's heaps.
        AchievementUpdater::setSink(nullptr);
        AchievementManager::release();
        AchievementXml::release();
        achievementServices() = AchievementServices{};
        BattleTest::TearDown();
    }
    // The fixture row's battle pushed on the manager and set up.
    GameModeBattle* pushFixtureBattle(bool withReturnRecord = true) {
        auto* setup = createGameObject<BtlSetupData>();
        setup->fillPartyFromCurrentParty();
        int32_t row[kEncountColumnCount];
        fixtureRow(row);
        setup->fillFromEncounter(row);
        GAMEMODE_CREATE_DATA data;
        data.setBattle(setup, withReturnRecord ? &returnRecord : nullptr, true, true, true);
        manager->requestPush(0, data);
        frame(false);
        return static_cast<GameModeBattle*>(manager->findMode(GAME_MODE_TYPE_BATTLE, 0));
    }
    void frame(bool decide) {
        platform::setScriptedKey(platform::kKeyEnter, decide);
        ambrix::updateInput();
        manager->update(kEndFrame);
    }
    bool battleRunning() const { return manager->findMode(GAME_MODE_TYPE_BATTLE, 0) != nullptr; }
    bool runUntilTop(GameModeBattle* b, int32_t id) {
        for (int32_t i = 0; i < kFrameCap; ++i) {
            if (b->getStateMgr()->getTop() == b->getStateMgr()->getState(id))
                return true;
            frame(false);
        }
        return false;
    }
    // Frames with decide pressed for one frame in every ten until the battle has popped; the
    // states the battle went through before its last frame, oldest first (the battle is gone after
    // it, so the run's statistics tell that its last state ran).
    bool runToTheEnd(GameModeBattle* b, std::vector<int32_t>& trace) {
        BtlRunStats::reset();
        for (int32_t i = 0; i < kFrameCap; ++i) {
            const std::deque<int32_t>& pushed = b->getStateMgr()->getPushTrace();
            trace.assign(pushed.begin(), pushed.end());
            frame(i % 10 == 9);
            if (!battleRunning())
                return true;
        }
        return false;
    }
    static void fall(BtlChara* chara) {
        chara->setParam(1, 0);
        chara->setFlag(BTL_FLAG_ALIVE, false);
    }
    // Every monster of the battle falls: the battle is won at its next check.
    static void fellEveryMonster(GameModeBattle* b) {
        std::vector<BtlChara*> monsters;
        b->getCharaMgr()->collectCharas(monsters, BtlCharaMgr::kSelectMonsters, 0);
        for (BtlChara* monster : monsters)
            fall(monster);
    }
    static bool inOrder(const std::vector<int32_t>& trace, const std::vector<int32_t>& expected) {
        auto at = trace.begin();
        for (int32_t id : expected) {
            at = std::find(at, trace.end(), id);
            if (at == trace.end())
                return false;
        }
        return true;
    }

    ambrix::AppProfile profile{nullptr};
};

TEST_F(BtlBattleEndTest, AWonBattleBooksItsOutcomeCommitsItsTreasureAndPops) {
    GameModeBattle* b = pushFixtureBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntilTop(b, 5));
    // The monster falls, and so does the third member; the turn wait finds the battle won.
    std::vector<BtlChara*> monsters;
    b->getCharaMgr()->collectCharas(monsters, BtlCharaMgr::kSelectMonsters, 0);
    ASSERT_EQ(monsters.size(), 1u);
    fall(monsters[0]);
    BtlChara* third = b->getCharaMgr()->findPartyByPosition(2);
    ASSERT_NE(third, nullptr);
    const int32_t thirdMember = third->getIndex();
    fall(third);
    b->getStateMgr()->clearPushTrace();
    returnRecord.reset();

    std::vector<int32_t> trace;
    ASSERT_TRUE(runToTheEnd(b, trace)) << "the battle did not end within the frame cap";
    // End check, interval, reflect (no boss), close, end wait, result start, dropped items; the
    // last state booked the outcome and the treasure's size.
    EXPECT_TRUE(inOrder(trace, {27, 35, 29, 30, 31, 32, 33}));
    EXPECT_TRUE(BtlRunStats::hasOutcome());
    EXPECT_EQ(BtlRunStats::getTreasureItems(), 1);
    EXPECT_EQ(returnRecord.getResult(), 0);
    for (int32_t member = 0; member < 3; ++member)
        EXPECT_EQ(returnRecord.getMemberFlag(member), member != thirdMember) << member;
    EXPECT_EQ(UserDataGlobal::getBattleCount(), 1);
    EXPECT_EQ(UserDataGlobal::getBattleWinCount(), 1);
    EXPECT_EQ(UserDataGlobal::getBattleEscapeCount(), 0);
    // The row's bonus item went into the inventory, known at the full level.
    EXPECT_EQ(UserDataItem::getCount(kBonusItem), 1);
    EXPECT_EQ(UserDataKnowledge::getItemLevel(kBonusItem), BtlTreasure::kKnownLevel);
    EXPECT_EQ(getCurrentBattle(), nullptr);
}

TEST_F(BtlBattleEndTest, ABattleWithoutAReturnRecordStillRunsItsResultToThePop) {
    GameModeBattle* b = pushFixtureBattle(false);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->getReturnRecord(), nullptr);
    ASSERT_TRUE(runUntilTop(b, 5));
    std::vector<BtlChara*> monsters;
    b->getCharaMgr()->collectCharas(monsters, BtlCharaMgr::kSelectMonsters, 0);
    ASSERT_EQ(monsters.size(), 1u);
    fall(monsters[0]);
    std::vector<int32_t> trace;
    ASSERT_TRUE(runToTheEnd(b, trace)) << "the battle did not end within the frame cap";
    EXPECT_TRUE(inOrder(trace, {27, 31, 32, 33}));
    // The outcome comes from the battle itself, and the counters are booked as usual.
    ASSERT_TRUE(BtlRunStats::hasOutcome());
    EXPECT_EQ(BtlRunStats::getOutcome(), 0);
    EXPECT_EQ(UserDataGlobal::getBattleWinCount(), 1);
}

TEST_F(BtlBattleEndTest, TheVictorysGoalRewardAndTreasureAreTheBattlesSpoils) {
    // A goal of one battle won whose reward grants battle experience and a growth point each.
    const std::string goals = "<Root><A WorkCond=\"ACHIEVEMENT_WORK_COND_BATTLE_WIN_COUNT\" Prm0=\"1\" Bonus=\"" +
                              std::string(getTagName(TagGroup::Bonus, 1, "")) + "\"/></Root>";
    ASSERT_TRUE(AchievementXml::getInstance()->parse(goals.data(), goals.size()));
    AchievementUpdater::setSink(AchievementManager::getInstance());
    static int32_t s_rewarded = -1;
    s_rewarded = -1;
    achievementServices().applyBonus = [](int32_t bonus) {
        s_rewarded = bonus;
        UserDataBonus::addBattleExp(40);
        for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot)
            UserDataParty::getMember(slot)->addGrowthPoints(1);
    };
    UserDataBonus::reset();
    UserDataBonus::addBattleExp(7); // experience from before the battle is not the battle's
    BtlSpoils::reset();

    GameModeBattle* b = pushFixtureBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntilTop(b, 5));
    std::vector<BtlChara*> monsters;
    b->getCharaMgr()->collectCharas(monsters, BtlCharaMgr::kSelectMonsters, 0);
    ASSERT_EQ(monsters.size(), 1u);
    fall(monsters[0]);
    std::vector<int32_t> trace;
    ASSERT_TRUE(runToTheEnd(b, trace)) << "the battle did not end within the frame cap";

    EXPECT_EQ(s_rewarded, 1);
    ASSERT_TRUE(BtlSpoils::isRecorded());
    EXPECT_EQ(BtlSpoils::getExperience(), 40);
    EXPECT_EQ(BtlSpoils::getGrowthPoints(), 3);
    ASSERT_EQ(BtlSpoils::getItemKindCount(), 1);
    EXPECT_EQ(BtlSpoils::getItem(0), kBonusItem);
    EXPECT_EQ(BtlSpoils::getItemCount(0), 1);
    EXPECT_EQ(BtlSpoils::describe(), "40 experience, 3 growth points, 1 item (ITEM_GDS_GEN_03 x1)");
}

TEST_F(BtlBattleEndTest, ALostBattleGainsNothing) {
    BtlSpoils::reset();
    GameModeBattle* b = pushFixtureBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntilTop(b, 5));
    for (int32_t position = 0; position < 3; ++position)
        if (BtlChara* member = b->getCharaMgr()->findPartyByPosition(position))
            fall(member);
    std::vector<int32_t> trace;
    ASSERT_TRUE(runToTheEnd(b, trace)) << "the battle did not end within the frame cap";
    EXPECT_EQ(returnRecord.getResult(), 2);
    ASSERT_TRUE(BtlSpoils::isRecorded());
    EXPECT_EQ(BtlSpoils::getItemTotal(), 0);
    EXPECT_EQ(BtlSpoils::describe(), "nothing");
}

// The defeat scene plays the demo set's own annihilation macro, holds on it until its event ends
// and then closes the battle. Without the file the macro's event was empty and the scene had no
// moment on the fallen lead.
TEST_F(BtlBattleEndTest, TheDefeatSceneHoldsOnTheDemoSetsAnnihilationMacroThenTheBattlePops) {
    demodata::DemoDataSet demo;
    demodata::writeBattleSkillFiles(demo);
    const auto file = std::find_if(demo.entries().begin(), demo.entries().end(), [](const auto& entry) {
        return entry.input.name.ends_with("\\skill_common_system_annihilated.ebd");
    });
    ASSERT_NE(file, demo.entries().end()) << "the demo set carries the annihilation macro";
    const std::filesystem::path path = m_folder / "Event" / btlskill::macroPath(BtlStateResultStart::kAnnihilatedMacro);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file->input.data.data()), std::streamsize(file->input.data.size()));
    GameModeBattle* b = pushFixtureBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntilTop(b, 5));
    for (int32_t position = 0; position < 3; ++position)
        if (BtlChara* member = b->getCharaMgr()->findPartyByPosition(position))
            fall(member);
    ASSERT_TRUE(runUntilTop(b, 32));
    const BtlState* result = b->getStateMgr()->getState(32);
    int32_t held = 0;
    while (held < kFrameCap && battleRunning() && b->getStateMgr()->getTop() == result && result->isWaitingEvent()) {
        frame(false);
        ++held;
    }
    EXPECT_GE(held, 10) << "the scene holds a moment on the fallen lead";
    for (int32_t i = 0; i < kFrameCap && battleRunning(); ++i)
        frame(false);
    EXPECT_FALSE(battleRunning()) << "the battle did not end within the frame cap";
    EXPECT_EQ(returnRecord.getResult(), 2);
}

// A boss battle the party loses plays the boss's result skill in place of the fallen lead's scene,
// and only when its file exists: the demo set carries it for each phase of the demo boss.
// The demo set written and its archives mounted: the boss's result skill of each phase is found
// by the battle's own file check, through the event folder's path mapping.
class BtlDemoSkillFilesTest : public packtest::FileSystemTest {};

TEST_F(BtlDemoSkillFilesTest, TheDemoSetCarriesTheDemoBossResultSkillOfEachPhase) {
    demodata::DemoDataSet demo;
    demodata::writeBattleSkillFiles(demo);
    std::string error;
    ASSERT_TRUE(demo.write(m_folder.string(), &error)) << error;
    ASSERT_TRUE(ambrix::mountArchive(0, "ROOT:/Data/PACK01.PAK"));
    for (int32_t phase = 0; phase <= int32_t(std::size(kDemoBossPhaseStagePoints)); ++phase) {
        char name[128];
        ASSERT_TRUE(BtlBoss::resultSkillName(kDemoBossType, phase, name, int32_t(sizeof name)));
        // The boss has two phases: a third chain count names a file the demo has no need of.
        EXPECT_EQ(btlskill::effectFileExists(name), phase < int32_t(std::size(kDemoBossPhaseStagePoints))) << name;
    }
}

// A defeat whose scene starts no event (the lead named by the event flags is not in the battle)
// has nothing to wait for: the result goes on and the battle pops.
TEST_F(BtlBattleEndTest, ADefeatWithoutItsLeadInTheBattleStillEnds) {
    UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, 99);
    GameModeBattle* b = pushFixtureBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntilTop(b, 5));
    ASSERT_EQ(b->getCharaMgr()->findByCharaId(99), nullptr);
    for (int32_t position = 0; position < 3; ++position)
        if (BtlChara* member = b->getCharaMgr()->findPartyByPosition(position))
            fall(member);
    std::vector<int32_t> trace;
    EXPECT_TRUE(runToTheEnd(b, trace)) << "the result waited on a scene that never played";
    EXPECT_EQ(returnRecord.getResult(), 2);
    UserDataEvent::reset();
}

TEST_F(BtlBattleEndTest, TheCloseOfAWonBattleCrossFadesIntoTheClosingShot) {
    makeBattle();
    battle->start();
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    ASSERT_EQ(battle->checkResult(), 0);
    PostEffectManager* postEffects = battle->getPostEffectManager();
    ASSERT_NE(postEffects, nullptr);
    const int32_t listed = postEffects->getListedCount();
    BtlState* close = battle->getStateMgr()->getState(30);
    ASSERT_NE(close, nullptr);
    close->enter();
    EXPECT_EQ(postEffects->getListedCount(), listed + 1);
    // A lost battle closes without it.
    fall(member);
    ASSERT_EQ(battle->checkResult(), 2);
    close->enter();
    EXPECT_EQ(postEffects->getListedCount(), listed + 1);
    battle->finish();
}

TEST_F(BtlBattleEndTest, TheEndCheckOfADecidedBattleClearsTheChainTheActionLineAndTheFieldEffect) {
    makeBattle();
    battle->start();
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* monster = addMonster(10);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(monster, nullptr);
    BtlHudMgr* hud = battle->getHudMgr();
    if (!hud->isLoaded())
        hud->load();
    BtlHudChain* chain = hud->getChain();
    auto* message = dynamic_cast<BtlHudMessage*>(hud->getPart(BTL_HUD_MESSAGE));
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(message, nullptr);
    if (battle->getField() == nullptr)
        battle->buildStage(3, true);
    ASSERT_NE(battle->getField(), nullptr);
    BtlState* check = battle->getStateMgr()->getState(27);
    ASSERT_NE(check, nullptr);
    const auto midFight = [&] {
        chain->addHit(member, monster, 40);
        message->showText("attack");
        battle->getField()->startFieldEffect(3147);
    };
    // Undecided: the next turn comes and the chain goes on.
    midFight();
    check->enter();
    EXPECT_EQ(chain->getChainHits(), 1);
    EXPECT_GT(message->getTimeLeft(), 0.0f);
    EXPECT_TRUE(battle->getField()->isFieldEffectRunning());
    // Decided: all three end.
    midFight();
    fall(monster);
    ASSERT_EQ(battle->checkResult(), 0);
    check->enter();
    EXPECT_EQ(chain->getChainHits(), 0);
    EXPECT_EQ(chain->getMonsterDamage(), 80) << "the damage dealt stays counted";
    EXPECT_EQ(message->getTimeLeft(), 0.0f);
    EXPECT_FALSE(battle->getField()->isFieldEffectRunning());
    battle->finish();
}

TEST_F(BtlBattleEndTest, AWonWaveWithANextEncounterKeyGoesOnToTheChainEncounter) {
    makeBattle();
    battle->start();
    EXPECT_EQ(battle->getBattleVar(6), -1) << "a battle without a set-up names no next encounter";
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* monster = addMonster(10);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(monster, nullptr);
    BtlState* check = battle->getStateMgr()->getState(27);
    ASSERT_NE(check, nullptr);
    const auto next = [&] {
        check->enter();
        int32_t action = 0;
        int32_t id = -1;
        check->getTransition(action, id);
        return id;
    };
    battle->setBattleVar(6, 417);
    EXPECT_EQ(next(), 2) << "an undecided fight takes its next turn whatever the key";
    fall(monster);
    ASSERT_EQ(battle->checkResult(), 0);
    EXPECT_EQ(next(), 28) << "the key brings in the next wave";
    battle->setBattleVar(6, -1);
    EXPECT_EQ(next(), 35) << "the last wave's victory ends the battle";
    battle->setBattleVar(6, 0);
    EXPECT_EQ(next(), 28) << "0 is a key (encounter 0's), as the chain encounter reads it";
    battle->setBattleVar(6, 417);
    setBossBattle(true);
    EXPECT_EQ(next(), 35) << "a won boss battle ends by its phases, not by a next wave";
    setBossBattle(false);
    EXPECT_EQ(next(), 28) << "a boss that is not a main boss leaves the wave's chain alone";
    fall(member);
    ASSERT_EQ(battle->checkResult(), 2);
    EXPECT_EQ(next(), 35) << "a defeat is never chained";
    battle->finish();
}

TEST_F(BtlBattleEndTest, TheResultBeginsWithTheHudFadingOut) {
    makeBattle();
    battle->start();
    ASSERT_NE(addParty(0, 0, 10), nullptr);
    BtlHudMgr* hud = battle->getHudMgr();
    hud->showBasic(0.0f);
    ASSERT_TRUE(hud->isBasicOpen());
    BtlState* result = battle->getStateMgr()->getState(32);
    ASSERT_NE(result, nullptr);
    result->enter();
    EXPECT_FALSE(hud->isBasicOpen());
    battle->finish();
}

TEST_F(BtlBattleEndTest, TheVictoryAndDefeatScenesPlaceTheirCharacterOpaqueWithItsSecondMotionSlotCleared) {
    makeBattle();
    battle->start();
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    Chara* model = member->getModel();
    ASSERT_NE(model, nullptr);
    UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, member->getCharaId());
    battle->setBattleVar(24, member->getBattleId());
    BtlState* result = battle->getStateMgr()->getState(32);
    ASSERT_NE(result, nullptr);
    struct Case {
        const char* scene;
        bool fallen;
        float z;
    };
    // The winner stands 700 ahead, the fallen lead at the origin.
    const Case cases[] = {{"victory", false, 700.0f}, {"defeat", true, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        if (c.fallen)
            fall(member);
        ASSERT_EQ(battle->checkResult(), c.fallen ? 2 : 0);
        model->setSlotMotion(1, 5);
        model->setSlotMotion(2, 6);
        member->setModelPosition(Vector3(120.0f, 0.0f, 40.0f));
        // A fade still running from the last action must not carry the scene's character away.
        member->fadeModelColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f), 1.0f, 0);
        result->enter();
        EXPECT_FALSE(model->isColorFading());
        EXPECT_FLOAT_EQ(model->getColor()[3], 1.0f);
        EXPECT_EQ(model->getSlotMotion(1), -1);
        EXPECT_EQ(model->getSlotMotion(2), 6) << "only the second slot is cleared";
        EXPECT_FLOAT_EQ(member->getModelPosition().getX(), 0.0f);
        EXPECT_FLOAT_EQ(member->getModelPosition().getZ(), c.z);
    }
    UserDataEvent::reset();
    battle->finish();
}

TEST_F(BtlBattleEndTest, AfterEvent36AThreeMemberPartyWinsTogetherInEncountersOfKind1And3) {
    makeBattle();
    battle->start();
    BtlChara* members[3] = {addParty(0, 0, 10), addParty(1, 1, 10), addParty(2, 2, 10)};
    for (int32_t id = 0; id < 3; ++id) {
        ASSERT_NE(members[id], nullptr);
        ASSERT_EQ(members[id]->getCharaId(), id);
    }
    ASSERT_EQ(battle->checkResult(), 0);
    BtlState* result = battle->getStateMgr()->getState(32);
    ASSERT_NE(result, nullptr);
    struct Case {
        bool event36;
        int32_t kind;
        bool together;
    };
    const Case cases[] = {{true, 1, true}, {true, 3, true}, {true, 2, false}, {false, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event 36 " << c.event36 << ", kind " << c.kind);
        ASSERT_TRUE(UserDataEvent::setExecuted(BtlStateResultStart::kThreeMemberEvent, c.event36, 0));
        battle->setBattleVar(5, c.kind);
        battle->setBattleVar(21, -1);
        battle->setBattleVar(24, members[2]->getBattleId());
        charas().setActor(nullptr);
        charas().setPartner1(nullptr);
        charas().setPartner2(nullptr);
        result->enter();
        if (c.together) {
            EXPECT_EQ(charas().getActor(), members[0]);
            EXPECT_EQ(charas().getPartner1(), members[1]);
            EXPECT_EQ(charas().getPartner2(), members[2]);
            EXPECT_EQ(battle->getBattleVar(21), -1) << "no single winner";
        } else {
            EXPECT_EQ(charas().getActor(), members[2]) << "the winner battle variable 24 names";
            EXPECT_EQ(battle->getBattleVar(21), members[2]->getBattleId());
        }
    }
    UserDataEvent::reset();
    battle->finish();
}

TEST_F(BtlBattleEndTest, TheReflectCounterWaitsOnItsMacrosAndOnTheCommandMenusPrompt) {
    struct LayoutsRegistered {
        LayoutsRegistered() { btlhudtest::addFirstMenuLayout(); }
        ~LayoutsRegistered() { ambrix::AXLayoutSystem::destroyInstance(); }
    } layouts;
    makeBattle();
    battle->start();
    setBossBattle(true);
    for (int32_t member = 0; member < 3; ++member)
        ASSERT_NE(addParty(member, member, 10), nullptr);
    ASSERT_EQ(battle->checkResult(), 0);
    BtlHudMgr* hud = battle->getHudMgr();
    if (!hud->isLoaded())
        hud->load();
    auto* prompt = hud->getPartAs<BtlHudCommand>(BTL_HUD_COMMAND);
    ASSERT_NE(prompt, nullptr);
    prompt->enterReflectionMode();
    ASSERT_TRUE(prompt->isReflectionInPlaying());
    auto* reflect = static_cast<BtlStateSelectReflect*>(battle->getStateMgr()->getState(29));
    ASSERT_NE(reflect, nullptr);
    reflect->enter();
    ASSERT_FALSE(reflect->hasTransition()) << "a won boss battle plays the counter";
    EXPECT_EQ(charas().getActor(), charas().findByCharaId(0));
    // The intro macro has ended; the prompt's intro still plays, and the decide waits for it.
    reflect->setWaitingEvent(false);
    int32_t frames = 0;
    for (; frames < 120 && reflect->getPhase() == 0; ++frames) {
        const bool introPlaying = prompt->isReflectionInPlaying();
        reflect->update(kEndFrame);
        EXPECT_TRUE(reflect->getPhase() == 0 || !introPlaying) << "frame " << frames;
        hud->update(kEndFrame);
    }
    ASSERT_EQ(reflect->getPhase(), 1);
    EXPECT_GT(frames, 1);
    // Decide strikes: the prompt plays its strike, and the close waits for it and the macro.
    platform::setScriptedKey(platform::kKeyEnter, true);
    ambrix::updateInput();
    reflect->update(kEndFrame);
    platform::setScriptedKey(platform::kKeyEnter, false);
    ASSERT_EQ(reflect->getPhase(), 2);
    EXPECT_TRUE(prompt->isReflectionEnterPlaying());
    reflect->setWaitingEvent(false);
    reflect->update(kEndFrame);
    EXPECT_FALSE(reflect->hasTransition()) << "the strike still plays";
    for (int32_t i = 0; i < 120 && prompt->isReflectionEnterPlaying(); ++i)
        hud->update(kEndFrame);
    reflect->update(kEndFrame);
    int32_t action = -1;
    int32_t id = -1;
    reflect->getTransition(action, id);
    EXPECT_EQ(action, BTL_TRANSITION_RESET);
    EXPECT_EQ(id, BtlStateSelectReflect::kDeadBossState);
    battle->finish();
}

TEST_F(BtlBattleEndTest, AFallenMonsterFadesOutAndOneThatRanAwayIsHidden) {
    GameModeBattle* b = pushFixtureBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntilTop(b, 5));
    BtlChara* fallen = b->getCharaMgr()->createMonster(0);
    BtlChara* runner = b->getCharaMgr()->createMonster(0);
    ASSERT_NE(fallen, nullptr);
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(fallen->getModel(), nullptr);
    ASSERT_FALSE(fallen->getModel()->isColorFading());
    // The defeat sequence starts its colour move at once.
    fallen->onDefeated(false);
    EXPECT_TRUE(fallen->getModel()->isColorFading());
    // An escaped monster is hidden by its hide list (queued, so it runs with the next frame) and
    // does not fade.
    runner->setFlag(BTL_FLAG_ESCAPED, true);
    runner->onDefeated(false);
    EXPECT_TRUE(runner->getModel()->isShown());
    frame(false);
    EXPECT_FALSE(runner->getModel()->isColorFading());
    EXPECT_FALSE(runner->getModel()->isShown());
    // An instant defeat clears at once, dropping a colour move still running.
    BtlChara* instant = b->getCharaMgr()->createMonster(0);
    ASSERT_NE(instant, nullptr);
    instant->fadeModelColor(Vector4(1.0f, 0.5f, 0.5f, 1.0f), 2.0f, 0);
    instant->onDefeated(true);
    EXPECT_FALSE(instant->getModel()->isColorFading());
    EXPECT_FLOAT_EQ(instant->getModel()->getColor()[3], 0.0f);
    EXPECT_FALSE(instant->getModel()->isShown());
}

TEST_F(BtlBattleEndTest, EachEndPathBooksItsResultAndItsCounters) {
    struct Case {
        const char* name;
        void (*decide)(GameModeBattle&);
        int32_t result;
        int32_t wins;
        int32_t escapes;
        int32_t battles;
    };
    const Case cases[] = {
        {"defeat",
         [](GameModeBattle& b) {
             std::vector<BtlChara*> party;
             b.getCharaMgr()->collectCharas(party, BtlCharaMgr::kSelectParty, 0);
             for (BtlChara* member : party)
                 fall(member);
         },
         2, 0, 0, 1},
        {"ended by event", [](GameModeBattle& b) { b.setBattleVar(22, 1); }, 3, 0, 1, 1},
        // A battle an event runs shows no result unless variable 9 asks for one: nothing booked.
        {"event battle",
         [](GameModeBattle& b) {
             b.setBattleVar(7, 1);
             b.setBattleVar(9, 0);
             b.setBattleVar(22, 1);
         },
         3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDataGlobal::reset();
        UserDataItem::reset();
        GameModeBattle* b = pushFixtureBattle();
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(runUntilTop(b, 5));
        c.decide(*b);
        b->getStateMgr()->clearPushTrace();
        std::vector<int32_t> trace;
        ASSERT_TRUE(runToTheEnd(b, trace));
        EXPECT_EQ(returnRecord.getResult(), c.result);
        EXPECT_EQ(UserDataGlobal::getBattleWinCount(), c.wins);
        EXPECT_EQ(UserDataGlobal::getBattleEscapeCount(), c.escapes);
        EXPECT_EQ(UserDataGlobal::getBattleCount(), c.battles);
        // Without a scene to wait on, the whole close may run within one frame.
        EXPECT_TRUE(BtlRunStats::hasOutcome());
        EXPECT_EQ(BtlRunStats::getOutcome(), c.result);
        // Only a won battle commits its items.
        EXPECT_EQ(UserDataItem::getCount(kBonusItem), 0);
        // The party flags stay as the battle's reset left them.
        EXPECT_TRUE(returnRecord.getMemberFlag(0));
    }
}

namespace {

// The decide button's caption in the button help, empty when it has none.
std::string decideCaption() {
    const char* text = ambrix::getButtonCaption(ambrix::INPUT_CIRCLE);
    return std::string(text != nullptr ? text : "");
}

} // namespace

TEST_F(BtlBattleEndTest, TheDroppedItemsAreCommittedOnTheFirstDecideAndClosedOnTheSecond) {
    // The decide button's caption says what the next press does.
    writePlain("Saves/Text/strCombineAll.xml",
               "<root><t String_No='4718616' Text='Items'/><t String_No='4718606' Text='Close'/></root>");
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    GameModeBattle* b = pushFixtureBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntilTop(b, 5));
    std::vector<BtlChara*> monsters;
    b->getCharaMgr()->collectCharas(monsters, BtlCharaMgr::kSelectMonsters, 0);
    for (BtlChara* monster : monsters)
        fall(monster);
    ASSERT_TRUE(runUntilTop(b, 33));
    const auto* drop = static_cast<const BtlStateResultDropItem*>(b->getStateMgr()->getState(33));
    const auto* panel = b->getHudMgr()->getPartAs<BtlHudResult>(BTL_HUD_RESULT);
    ASSERT_NE(panel, nullptr);
    for (int32_t i = 0; i < 30; ++i)
        frame(false);
    EXPECT_EQ(drop->getStep(), 0);
    EXPECT_FALSE(panel->isPending()) << "opening the panel clears the flag";
    EXPECT_EQ(UserDataItem::getCount(kBonusItem), 0);
    EXPECT_EQ(decideCaption(), "Items");
    frame(true);
    EXPECT_EQ(drop->getStep(), 1);
    EXPECT_TRUE(panel->isPending()) << "set as the item list is filled";
    EXPECT_EQ(UserDataItem::getCount(kBonusItem), 1);
    // Held, the same press does not close the panel.
    frame(true);
    EXPECT_TRUE(battleRunning());
    EXPECT_EQ(decideCaption(), "Close");
    frame(false);
    frame(true);
    frame(false);
    EXPECT_FALSE(battleRunning());
    EXPECT_EQ(UserDataItem::getCount(kBonusItem), 1);
    TextDataXml::releaseInstance();
}

// On the demo set's own texts the button help says what each press of the result screen does:
// without them its first page is the title over an empty panel with nothing to press named.
TEST_F(BtlBattleEndTest, TheDemoTextsNameBothPressesOfTheResultScreen) {
    demodata::DemoDataSet demo;
    demodata::writeTextTables(demo);
    const auto table = std::find_if(demo.entries().begin(), demo.entries().end(), [](const auto& entry) {
        return entry.input.name.ends_with("\\strcombineall.xml");
    });
    ASSERT_NE(table, demo.entries().end());
    writePlain("Saves/Text/strCombineAll.xml", std::string(table->input.data.begin(), table->input.data.end()));
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    GameModeBattle* b = pushFixtureBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntilTop(b, 5));
    fellEveryMonster(b);
    ASSERT_TRUE(runUntilTop(b, 33));
    const auto* drop = static_cast<const BtlStateResultDropItem*>(b->getStateMgr()->getState(33));
    for (int32_t i = 0; i < 30; ++i)
        frame(false);
    ASSERT_EQ(drop->getStep(), 0);
    const std::string showCaption = decideCaption();
    EXPECT_FALSE(showCaption.empty()) << "the first page names the press that lists the items";
    frame(true);
    ASSERT_EQ(drop->getStep(), 1);
    frame(false);
    EXPECT_FALSE(decideCaption().empty()) << "the second page names the press that closes it";
    EXPECT_NE(decideCaption(), showCaption);
    TextDataXml::releaseInstance();
}

TEST_F(BtlBattleEndTest, TheDroppedItemsWaitForTheVictorysEventToEnd) {
    // Every party member's victory skill waits one second.
    for (int32_t slot = 0; slot < 3; ++slot)
        if (const char* tag = PartyDataManager::getPartyTagName(slot))
            writeEventFile(std::string("skill/Skill_") + tag + "_50.ebd", {0x70000001u, 100u, ECT_END});
    GameModeBattle* b = pushFixtureBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntilTop(b, 5));
    fellEveryMonster(b);
    ASSERT_TRUE(runUntilTop(b, 33));
    const auto* drop = static_cast<const BtlStateResultDropItem*>(b->getStateMgr()->getState(33));
    EXPECT_TRUE(drop->isWaitingEvent());
    frame(false);
    frame(true);
    EXPECT_EQ(drop->getStep(), 0) << "a press while the victory plays is not taken";
    EXPECT_EQ(UserDataItem::getCount(kBonusItem), 0);
    for (int32_t i = 0; i < 90 && drop->isWaitingEvent(); ++i)
        frame(false);
    EXPECT_FALSE(drop->isWaitingEvent()) << "the event's end clears the wait";
    frame(true);
    EXPECT_EQ(drop->getStep(), 1);
    EXPECT_EQ(UserDataItem::getCount(kBonusItem), 1);
}

// The music of the end over the game's stream player: the field's tune plays in slot 0 before
// the battle.
class BtlBattleMusicTest : public BtlBattleEndTest {
protected:
    void SetUp() override {
        BtlBattleEndTest::SetUp();
        sound.start();
        sound.startMusic(SoundUtil::kFieldBgmChannel);
    }
    void TearDown() override {
        sound.stop();
        BtlBattleEndTest::TearDown();
    }
    modetest::SoundPlayers sound;
};

TEST_F(BtlBattleMusicTest, AWonBattlePlaysItsFanfareAndGivesTheFieldItsMusicBack) {
    GameModeBattle* b = pushFixtureBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntilTop(b, 5));
    EXPECT_FALSE(SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel)) << "the battle pauses the field";
    fellEveryMonster(b);
    ASSERT_TRUE(runUntilTop(b, 33));
    EXPECT_EQ(SoundUtil::getCurrentBgm(GameModeBattle::kBattleBgmSlot), BtlStateResultStart::kWinBgm);
    EXPECT_TRUE(SoundUtil::isBgmPlaying(GameModeBattle::kBattleBgmSlot));
    std::vector<int32_t> trace;
    ASSERT_TRUE(runToTheEnd(b, trace));
    EXPECT_FALSE(SoundUtil::isBgmPlaying(GameModeBattle::kBattleBgmSlot));
    EXPECT_TRUE(SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel)) << "resumed";
    EXPECT_EQ(SoundUtil::getCurrentBgm(SoundUtil::kFieldBgmChannel), 45);
}

TEST_F(BtlBattleMusicTest, ALostBattleFadesItsMusicAndLeavesTheFieldPaused) {
    GameModeBattle* b = pushFixtureBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntilTop(b, 5));
    for (int32_t position = 0; position < 3; ++position)
        if (BtlChara* member = b->getCharaMgr()->findPartyByPosition(position))
            fall(member);
    ASSERT_TRUE(runUntilTop(b, 32));
    EXPECT_EQ(sound.stopFades(GameModeBattle::kBattleBgmSlot), std::vector<int32_t>{3000});
    std::vector<int32_t> trace;
    ASSERT_TRUE(runToTheEnd(b, trace));
    EXPECT_EQ(returnRecord.getResult(), 2);
    EXPECT_FALSE(SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel));
    EXPECT_TRUE(SoundUtil::isBgmPaused(SoundUtil::kFieldBgmChannel));
}

// A won boss battle: its music goes on in the field's slot.
TEST_F(BtlBattleMusicTest, AWonBossBattlesMusicMovesToTheFieldSlot) {
    makeBattle();
    ASSERT_TRUE(writeDemoBattleBossTable(demoSink(), true));
    ASSERT_TRUE(BtlBossTable::getInstance()->loadBosses());
    battle->getBoss()->setBossByMonster(kDemoBossMonster);
    ASSERT_TRUE(battle->getBoss()->isBossBattle());
    BgmRequest request;
    request.id = 30;
    request.channel = GameModeBattle::kBattleBgmSlot;
    request.play();
    battle->getStateMgr()->resetAndPush(34);
    EXPECT_FALSE(SoundUtil::isBgmPlaying(GameModeBattle::kBattleBgmSlot));
    EXPECT_EQ(SoundUtil::getCurrentBgm(SoundUtil::kFieldBgmChannel), 30);
    EXPECT_TRUE(SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel));
}

TEST_F(BtlBattleEndTest, AChainEncounterReplacesTheFallenWaveFromTheNextKey) {
    // The encounter table of the field: key 40 names row 3, whose next key is 41.
    static int32_t chainRow[kEncountColumnCount];
    std::fill(std::begin(chainRow), std::end(chainRow), -1);
    chainRow[0] = 40;
    chainRow[3] = 3;
    chainRow[4] = 3;
    chainRow[5] = 4;
    chainRow[6] = 2;
    chainRow[7] = 0;
    chainRow[8] = 5;
    chainRow[14] = 41;
    btlencount::install([](int32_t key) { return key == 40 ? 3 : -1; },
                        [](int32_t index) -> const int32_t(*)[kEncountColumnCount] {
                            return index == 3 ? &chainRow : nullptr;
                        });
    GameModeBattle* b = pushFixtureBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntilTop(b, 5));
    EXPECT_EQ(b->getBattleVar(6), 40);
    std::vector<BtlChara*> group;
    b->getCharaMgr()->collectCharas(group, BtlCharaMgr::kSelectMonsters, 0);
    for (BtlChara* monster : group)
        fall(monster);

    b->getStateMgr()->resetAndPush(28);
    EXPECT_EQ(b->getBattleVar(38), 40);
    EXPECT_EQ(b->getBattleVar(6), 41);
    group.clear();
    b->getCharaMgr()->collectCharas(group, BtlCharaMgr::kSelectMonsters, 0);
    // Three of the row: two of enemy 4 (larger, placed first), then one of enemy 0.
    ASSERT_EQ(group.size(), 3u);
    std::vector<int32_t> enemies;
    std::vector<float> waits;
    for (const BtlChara* monster : group) {
        enemies.push_back(static_cast<const BtlCharaMonster*>(monster)->getEnemyIndex());
        for (const BtlTimelineEntry* entry : b->getTimeline()->getEntries())
            if (entry->isInUse() && entry->charaId == monster->getBattleId())
                waits.push_back(entry->wait);
    }
    EXPECT_EQ(enemies, (std::vector<int32_t>{4, 4, 0}));
    EXPECT_EQ(waits, (std::vector<float>{1.0f, 151.0f, 301.0f}));
    EXPECT_EQ(b->checkResult(), -1);
    // The chain macro is waited on; then the next turn.
    ASSERT_TRUE(runUntilTop(b, 5));

    // A battle not won, or one without a next key, closes instead.
    for (int32_t key : {41, -1}) {
        b->setBattleVar(6, key);
        b->getStateMgr()->clearPushTrace();
        b->getStateMgr()->resetAndPush(28);
        b->getStateMgr()->processTransitions();
        const std::deque<int32_t>& trace = b->getStateMgr()->getPushTrace();
        ASSERT_GE(trace.size(), 2u);
        EXPECT_EQ(trace[1], 30) << key;
    }
}

// ---- the records ----

using BtlBattleRecordsTest = btltest::BattleTest;

TEST_F(BtlBattleRecordsTest, AnEncounterRowFillsItsGroupsInOrderWhileTheCountLasts) {
    struct Case {
        int32_t min, max;
        int32_t groups[6];
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        // Two monsters: group 0 gives both, group 1 none.
        {2, 2, {5, 3, 7, 3, -1, 0}, {5, 5}},
        // Four: one of 5, two of 7; the empty group gives none though one is left.
        {4, 4, {5, 1, 7, 2, -1, 9}, {5, 7, 7}},
    };
    for (const Case& c : cases) {
        int32_t row[kEncountColumnCount];
        std::fill(std::begin(row), std::end(row), -1);
        row[3] = c.min;
        row[4] = c.max;
        std::copy(std::begin(c.groups), std::end(c.groups), row + 5);
        row[11] = 12;
        BtlSetupData setup;
        setup.fillFromEncounter(row);
        std::vector<int32_t> got;
        for (const BtlSetupData::MonsterEntry& entry : setup.getMonsters())
            got.push_back(entry.enemyIndex);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(setup.getFieldActions(), (std::vector<int32_t>{12, -1, -1}));
    }
}

TEST_F(BtlBattleRecordsTest, LargerMonstersArePlacedFirstAndEqualSizesKeepListOrder) {
    // Enemy 4 is of size 4 (five rows by five columns), enemy 0 of size 0 (one cell).
    BtlSetupData setup;
    for (int32_t enemy : {0, 4, 4})
        setup.addMonster(enemy);
    const uint32_t seed = 99;
    // The same draws on a grid filled by hand in the expected order.
    platform::srand(seed);
    BtlPlacementGrid grid;
    Vector3 large1(0.0f, -1.0f, 0.0f), large2 = large1, small = large1;
    ASSERT_TRUE(grid.pick(BtlPlacementGrid::footprintOfEnemy(4), large1));
    ASSERT_TRUE(grid.pick(BtlPlacementGrid::footprintOfEnemy(4), large2));
    ASSERT_TRUE(grid.pick(BtlPlacementGrid::footprintOfEnemy(0), small));
    platform::srand(seed);
    setup.placeMonsters();
    const auto& placed = setup.getMonsters();
    EXPECT_EQ(placed[0].position.getX(), small.getX());
    EXPECT_EQ(placed[0].position.getZ(), small.getZ());
    EXPECT_EQ(placed[1].position.getX(), large1.getX());
    EXPECT_EQ(placed[1].position.getZ(), large1.getZ());
    EXPECT_EQ(placed[2].position.getX(), large2.getX());
    EXPECT_EQ(placed[2].position.getZ(), large2.getZ());

    // A monster that finds no place keeps (-1, -1, -1).
    BtlSetupData crowded;
    for (int32_t i = 0; i < 40; ++i)
        crowded.addMonster(4);
    crowded.placeMonsters();
    EXPECT_EQ(crowded.getMonsters().back().position.getY(), -1.0f);
    EXPECT_EQ(crowded.getMonsters().back().position.getX(), -1.0f);
}

TEST_F(BtlBattleRecordsTest, ASummonAvoidsTheFootprintOfEachMonstersOwnEnemy) {
    makeBattle();
    // A large monster at the front centre; its footprint and margin are those of enemy 4.
    BtlChara* large = charas().createMonster(4);
    ASSERT_NE(large, nullptr);
    large->setModelHomePosition(BtlPlacementGrid::cellToPosition(13, 20));
    BtlPlacementGrid expected;
    expected.occupy(BtlPlacementGrid::footprintOfEnemy(4), 13, 20);
    const BtlPlacementGrid::Footprint single = BtlPlacementGrid::footprintOfEnemy(0);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        platform::srand(seed);
        Vector3 place(0.0f, -1.0f, 0.0f);
        ASSERT_TRUE(BtlSetupData::findFreePlace(0, charas().getCharas(), place));
        int32_t col = 0;
        int32_t row = 0;
        BtlPlacementGrid::positionToCell(place, col, row);
        EXPECT_TRUE(expected.fits(single, col, row)) << "seed " << seed << ": cell " << col << ", " << row;
    }
}

TEST_F(BtlBattleRecordsTest, TheRecordsHpAndMpGoToTheMonstersOfItsEnemyClampedToTheirMaxima) {
    makeBattle();
    BtlSetupData setup;
    setup.addMonster(0);
    setup.addMonster(1);
    setup.getMonsters()[0].hp = 5;
    setup.getMonsters()[1].hp = 999999;
    setup.getMonsters()[1].mp = 0;
    setup.createCharacters(charas());
    std::vector<BtlChara*> monsters;
    charas().collectCharas(monsters, BtlCharaMgr::kSelectMonsters, 0);
    ASSERT_EQ(monsters.size(), 2u);
    EXPECT_EQ(monsters[0]->getParam(1), 5);
    EXPECT_EQ(monsters[1]->getParam(1), monsters[1]->getParam(3));
    EXPECT_EQ(monsters[1]->getParam(2), 0);
    // Placed by the grid: standing on the stage.
    EXPECT_GE(monsters[0]->getModelHomePosition().getY(), 0.0f);
    EXPECT_EQ(charas().getTarget(), monsters[0]);
}

TEST_F(BtlBattleRecordsTest, TheTreasureTakesItsBonusByTheDifficultyAndCommitsEveryItem) {
    // At option level 3 a chance of 10 rolls as 60.
    SystemDataOption::setGameOptionLevel(3);
    platform::srand(17);
    int32_t expected = 0;
    for (int32_t i = 0; i < 500; ++i)
        expected += randPercent(60) ? 1 : 0;
    platform::srand(17);
    BtlTreasure bonus;
    for (int32_t i = 0; i < 500; ++i)
        bonus.addBonusItem(3, 10);
    EXPECT_EQ(int32_t(bonus.getItems().size()), expected);
    // No item, no roll; a chance from the table near the integer limit does not wrap.
    BtlTreasure none;
    none.addBonusItem(-1, 100);
    none.addBonusItem(4, 2147483647);
    EXPECT_EQ(none.getItems(), std::vector<int32_t>{4});
    SystemDataOption::setGameOptionLevel(0);

    UserDataItem::reset();
    UserDataKnowledge::reset();
    BtlTreasure treasure;
    for (int32_t item : {3, 3, 8})
        treasure.addItem(item);
    treasure.commit();
    EXPECT_EQ(UserDataItem::getCount(3), 2);
    EXPECT_EQ(UserDataItem::getCount(8), 1);
    EXPECT_EQ(UserDataKnowledge::getItemLevel(3), BtlTreasure::kKnownLevel);
    EXPECT_EQ(UserDataKnowledge::getItemLevel(8), BtlTreasure::kKnownLevel);

    // Only monsters roll their drops.
    makeBattle();
    BtlChara* member = charas().findByBattleId(charas().createPartyChara(0, 0));
    BtlTreasure fromParty;
    fromParty.addMonster(member, nullptr);
    fromParty.addMonster(nullptr, nullptr);
    EXPECT_TRUE(fromParty.getItems().empty());
}

TEST(BtlReturnTest, MemberFlagsOutsideThePartyAnswerFalse) {
    BtlReturn record;
    record.setResult(2);
    record.setMemberFlag(1, false);
    record.setMemberFlag(3, false);
    EXPECT_TRUE(record.getMemberFlag(0));
    EXPECT_FALSE(record.getMemberFlag(1));
    EXPECT_FALSE(record.getMemberFlag(3));
    EXPECT_FALSE(record.getMemberFlag(-1));
    record.reset();
    EXPECT_EQ(record.getResult(), 0);
    EXPECT_TRUE(record.getMemberFlag(1));
}

} // namespace
