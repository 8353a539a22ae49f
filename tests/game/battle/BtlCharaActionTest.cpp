// Character actions: the factory's kinds, the skill wait formula and its bounds, guard waits, the
// escape chances, and an action begun by its character feeding the timeline.
#include "battle/model/chara/BtlCharaActions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "BattleTestSupport.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlDamageMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/hud/BtlHudDamage.h"
#include "battle/model/BtlTimeline.h"
#include "battle/model/BtlEtherMgr.h"
#include "field/battle/BattleSetupFactory.h"
#include "../../sound/SoundTestSupport.h"
#include "VoiceSeriesListSupport.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "data/sound/SeRequest.h"
#include "data/sound/VoiceRequest.h"
#include "platform/audio/Audio.h"
#include "battle/presentation/voice/BtlVoice.h"
#include "core/rules/SkillQueries.h"
#include "data/battle/BattleVoiceTable.h"

namespace {

// A character whose skill wait and passive totals the test sets.
class WaitChara final : public BtlChara {
public:
    explicit WaitChara(GameModeBattle* battle) : BtlChara(contextOf(battle)) {}
    int32_t getSkillWait(int32_t) const override { return skillWait; }
    bool hasSkillEffect(int32_t id) const override { return id == effectId; }
    int32_t getSkillEffectTotal(int32_t id, int32_t) const override { return id == effectId ? effectTotal : 0; }
    int32_t skillWait = 0;
    int32_t effectId = -1;
    int32_t effectTotal = 0;
};

class BtlCharaActionTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
        chara = createGameObject<WaitChara>(battle);
        ASSERT_TRUE(charas().addChara(chara));
    }
    int32_t skillWait() {
        BtlCharaAction* action = chara->pushAction(BTL_ACTION_SKILL, 0, 0, nullptr, 0);
        const int32_t wait = action->getWait();
        chara->popAction();
        return wait;
    }
    WaitChara* chara = nullptr;
};

TEST_F(BtlCharaActionTest, TheFactoryBuildsKnownKindsAndRefusesTheRest) {
    struct Case {
        int32_t kind;
        int32_t builtKind; // -1: refused
    };
    const Case cases[] = {{0, 2}, {1, -1}, {2, 2}, {3, 2}, {4, 2}, {5, 8}, {6, 6}, {7, 7}, {8, 8}, {9, -1}, {-1, -1}};
    for (const Case& c : cases) {
        BtlCharaAction* action = chara->pushAction(c.kind, 0, 0, nullptr, 0);
        if (c.builtKind < 0) {
            EXPECT_EQ(action, nullptr) << c.kind;
            EXPECT_TRUE(chara->getActionQueue().isEmpty()) << c.kind;
            continue;
        }
        ASSERT_NE(action, nullptr) << c.kind;
        EXPECT_EQ(action->getKind(), c.builtKind) << c.kind;
        EXPECT_EQ(action->getRequestedKind(), c.kind) << c.kind;
        EXPECT_EQ(chara->getCurrentAction(), action);
        chara->popAction();
    }
    // Front and back insertion.
    chara->appendAction(BTL_ACTION_WAIT, 0, 0, nullptr, 1);
    chara->pushAction(BTL_ACTION_ESCAPE, 0, 0, nullptr, 2);
    EXPECT_EQ(chara->getCurrentAction()->getActionId(), 2);
    EXPECT_EQ(chara->getLastAction()->getActionId(), 1);
    EXPECT_FALSE(chara->runActionById(9));
    EXPECT_TRUE(chara->runActionById(1));
    EXPECT_EQ(chara->getActionQueue().size(), 1u);
}

// The character holds its actions through their base only: the kinds come from the factory the
// battle hands out in its context, and a character on a context without one queues nothing.
TEST_F(BtlCharaActionTest, TheBattleHandsItsCharactersTheFactoryOfItsKindsOfAction) {
    EXPECT_EQ(contextOf(battle)->getActionFactory(), &makeBtlCharaAction);
    BtlCharaAction* skill = chara->pushAction(BTL_ACTION_SKILL, 0, 0, nullptr, 3);
    EXPECT_NE(dynamic_cast<BtlCharaActionSkill*>(skill), nullptr);
    chara->popAction();

    BattleContext bare;
    BtlChara* loose = createGameObject<BtlChara>(&bare);
    for (int32_t kind : {BTL_ACTION_SKILL, BTL_ACTION_WAIT, BTL_ACTION_CHANGE, BTL_ACTION_ESCAPE})
        EXPECT_EQ(loose->pushAction(kind, 0, 0, nullptr, 1), nullptr) << kind;
    EXPECT_TRUE(loose->getActionQueue().isEmpty());
    destroyGameObject(loose);
}

TEST_F(BtlCharaActionTest, AMonsterRunningAQueuedActionByIdStandsBackAtHomeFirst) {
    BtlChara* m = addMonster(10);
    ASSERT_NE(m, nullptr);
    const Vector3 home = m->getModelHomePosition();
    const Vector3 moved(home.getX() + 200.0f, home.getY(), home.getZ() - 150.0f);
    m->setModelPosition(moved);
    // No matching action: nothing moves.
    EXPECT_FALSE(m->runActionById(7));
    EXPECT_FLOAT_EQ(m->getModelPosition().getX(), moved.getX());
    // A plain wait does not move its owner, so the place it ends at is the pose reset's.
    m->appendAction(BTL_ACTION_WAIT, 0, 0, nullptr, 7);
    ASSERT_TRUE(m->runActionById(7));
    EXPECT_FLOAT_EQ(m->getModelPosition().getX(), home.getX());
    EXPECT_FLOAT_EQ(m->getModelPosition().getZ(), home.getZ());
    // A party member keeps its place.
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(member->getModel(), nullptr);
    member->setModelPosition(moved);
    member->appendAction(BTL_ACTION_WAIT, 0, 0, nullptr, 7);
    ASSERT_TRUE(member->runActionById(7));
    EXPECT_FLOAT_EQ(member->getModelPosition().getX(), moved.getX());
}

TEST_F(BtlCharaActionTest, AQueuedActionIsRunByItsIdOnTheFirstCharacterHoldingIt) {
    BtlChara* m = addMonster(10);
    chara->appendAction(BTL_ACTION_WAIT, 1, 0, nullptr, 4);
    m->appendAction(BTL_ACTION_WAIT, 1, 0, nullptr, 5);
    m->appendAction(BTL_ACTION_WAIT, 1, 0, nullptr, 5);
    EXPECT_FALSE(charas().runQueuedAction(9));
    const int32_t queued = manager->getEventManager()->getEventCount();
    EXPECT_TRUE(charas().runQueuedAction(5));
    EXPECT_EQ(m->getActionQueue().size(), 1u);
    EXPECT_EQ(chara->getActionQueue().size(), 1u);
    // The guard ran on its owner, who became the actor, and queued its guard sequence.
    EXPECT_TRUE(m->getFlag(BTL_FLAG_GUARDING));
    EXPECT_EQ(charas().getActor(), m);
    EXPECT_EQ(manager->getEventManager()->getEventCount(), queued + 1);
}

TEST_F(BtlCharaActionTest, SkillWaitsStayWithinFiveHundredAndEightThousand) {
    struct Case {
        int32_t wait;
        int32_t speed;
        int32_t slowStatus; // status 18 value, 0 none
        int32_t expected;
    };
    const Case cases[] = {
        {0, 0, 0, 500},         // raised to the floor
        {3000, 0, 0, 3000},     // no speed: unchanged
        {3000, 999, 0, 2500},   // full speed divides by 1.2
        {6000, 0, 100, 8000},   // doubled by status 18, then capped
        {100000, 0, 0, 8000},
    };
    for (const Case& c : cases) {
        chara->skillWait = c.wait;
        chara->setParam(7, c.speed);
        chara->getStatusList().clear();
        if (c.slowStatus != 0)
            chara->getStatusList().add(18, c.slowStatus);
        EXPECT_EQ(skillWait(), c.expected) << c.wait << " " << c.speed;
    }
}

TEST_F(BtlCharaActionTest, BattleVariableTwentySevenIsTakenByTheFirstWaitAfterIt) {
    chara->skillWait = 2000;
    battle->setBattleVar(27, 700);
    EXPECT_EQ(skillWait(), 2700);
    EXPECT_EQ(battle->getBattleVar(27), 0);
    EXPECT_EQ(skillWait(), 2000);
}

TEST_F(BtlCharaActionTest, GuardWaitsFollowTheFormationPosition) {
    const int32_t expected[] = {2000, 5000, 3000, 0};
    for (int32_t position = 0; position < 4; ++position) {
        chara->setPartyPosition(position);
        BtlCharaAction* guard = chara->pushAction(BTL_ACTION_GUARD, 1, 0, nullptr, 0);
        EXPECT_EQ(guard->getWait(), expected[position]) << position;
        chara->popAction();
    }
    EXPECT_EQ(chara->pushAction(BTL_ACTION_WAIT, 0, 0, nullptr, 0)->getWait(), 8000);
}

TEST_F(BtlCharaActionTest, TheEscapeRollTakesTheSpeedsTheAttemptsAndTheEscapeBonus) {
    // Chances of 100 or more always succeed and of 0 or less always fail, so each case's rolls
    // agree; the chance's arithmetic itself is the formula's (80 + clamped speed difference,
    // + bonus, + 30 per attempt past the third).
    struct Case {
        int32_t difference;
        int32_t bonus;
        int32_t attempts;
        bool escapes;
    };
    const Case cases[] = {
        {50, -10, 0, true},   // 110 - 10
        {50, -110, 0, false}, // the bonus of skill effect 204 counts
        {-50, -100, 0, false},
        {-50, -100, 9, true}, // 50 - 100 + 6 x 30
    };
    for (const Case& c : cases) {
        chara->setParam(7, 100 + c.difference);
        chara->effectId = c.bonus != 0 ? 204 : -1;
        chara->effectTotal = c.bonus;
        for (int32_t roll = 0; roll < 20; ++roll)
            ASSERT_EQ(chara->rollEscape(chara->getParam(7), 100, c.attempts), c.escapes)
                << c.difference << " " << c.bonus << " " << c.attempts;
    }
}

TEST_F(BtlCharaActionTest, ASureEscapeEndsTheBattleAndCountsTheAttempt) {
    battle->getHudMgr()->load();
    chara->setParam(7, 200);
    chara->pushAction(BTL_ACTION_ESCAPE, 100, 0, nullptr, 0);
    chara->runAction(chara->getCurrentAction());
    EXPECT_EQ(battle->getBattleVar(22), 1);
    EXPECT_EQ(battle->getBattleVar(3), 1);
    EXPECT_EQ(battle->checkResult(), 3);
    // The escape shows its "escaped" popup over the character.
    battle->deliverBattleEvents();
    const auto& popups = battle->getHudMgr()->getDamage()->getMessages();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].kind, 38);
    EXPECT_EQ(popups[0].battleId, chara->getBattleId());
}

TEST_F(BtlCharaActionTest, TargetsForcedByTheBattleVariablesTakeTheChosenOnesPlace) {
    BtlChara* p = addParty(0, 0, 500);
    BtlChara* q = addParty(1, 1, 10);
    BtlChara* chosen = addMonster(0);
    BtlChara* forced = addMonster(0);
    ASSERT_TRUE(p != nullptr && q != nullptr && chosen != nullptr && forced != nullptr);
    battle->getTimeline()->build(&charas());
    writeEventFile("skill/forced.ebd", {0x73000002u, ECT_END});
    battle->setBattleVar(13, forced->getBattleId());
    battle->setBattleVar(14, q->getBattleId());
    battle->setBattleVar(15, -1);
    BtlCharaAction* action = p->pushAction(BTL_ACTION_SKILL, 0, 0, "skill/forced.ebd", 0);
    action->setTargetId(chosen->getBattleId());
    p->beginAction();
    EXPECT_EQ(charas().getTarget(), forced);
    // The skill's hit went to the forced monster, which replaced the chosen one among the
    // candidates; the second forced id joined them.
    const std::vector<BtlChara*>& targets = battle->getDamageMgr()->getTargetList();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], forced);
    const std::vector<BtlChara*>& candidates = battle->getCmdSelect()->getCandidates();
    EXPECT_EQ(std::count(candidates.begin(), candidates.end(), chosen), 0);
    EXPECT_EQ(std::count(candidates.begin(), candidates.end(), forced), 1);
    EXPECT_EQ(std::count(candidates.begin(), candidates.end(), q), 1);
}

TEST_F(BtlCharaActionTest, ABegunActionRegistersItsHitAndBooksItsWait) {
    BtlChara* p = addParty(0, 0, 500);
    BtlChara* m = addMonster(0);
    battle->getTimeline()->build(&charas());
    ASSERT_TRUE(battle->getTimeline()->advance(1.0f));
    ASSERT_EQ(charas().getTurnChara(), p);
    // Markers of kinds 0, 1 and 4: the first and the last deal hits.
    writeEventFile("skill/demo.ebd", {0x73000001u, 10000u, 0u, 0x73000001u, 10000u, 1u, 0x73000001u, 10001u, 4u,
                                      0x73000002u, ECT_END});
    BtlCharaAction* action = p->pushAction(BTL_ACTION_SKILL, 0, 0, "skill/demo.ebd", 0);
    action->setTargetId(m->getBattleId());
    p->publishActionVariables();
    EXPECT_EQ(p->getVar(13), BTL_ACTION_SKILL);
    p->beginAction();
    EXPECT_TRUE(p->getActionQueue().isEmpty());
    // The damage manager took the action's target and decided the hit on it.
    const std::vector<BtlChara*>& targets = battle->getDamageMgr()->getTargetList();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], m);
    EXPECT_TRUE(m->getVar(1) == 0 || m->getVar(1) == 1);
    // The file started at once and, with nothing in it waiting, ran to its end in that step.
    EXPECT_EQ(manager->getEventManager()->getRunningCount(), 0);
    EXPECT_EQ(manager->getEventManager()->getAnalyzer(), nullptr);
    // The skill's wait (the floor of 500 here) became the turn's pending cost.
    EXPECT_EQ(p->getVar(16), 500);
    battle->getTimeline()->settlePendingCosts();
    EXPECT_FLOAT_EQ(battle->getTimeline()->getEntryWait(p, false), 500.0f);
}

} // namespace

namespace {

// A character whose skills the test names: skill index i is skill id ids[i], and index 0 carries
// the effect entries given.
class TimedChara final : public BtlChara {
public:
    explicit TimedChara(GameModeBattle* battle) : BtlChara(contextOf(battle)) {}
    int32_t getSkillId(int32_t i) const override { return i >= 0 && i < int32_t(ids.size()) ? ids[size_t(i)] : -1; }
    int32_t findSkillIndex(int32_t id) const override {
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id)
                return int32_t(i);
        return -1;
    }
    void getSkillEffects(int32_t i, std::vector<SkillEffect>& out) const override {
        if (i == 0)
            out = effects;
    }
    std::vector<int32_t> ids;
    std::vector<SkillEffect> effects;
};

class BtlTimedFollowUpTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
        chara = createGameObject<TimedChara>(battle);
        ASSERT_TRUE(charas().addChara(chara));
        battle->getTimeline()->build(&charas());
    }
    // Runs a skill action of index 0 and answers the timed entries it queued, by skill index.
    std::vector<int32_t> runSkill() {
        chara->pushAction(BTL_ACTION_SKILL, 0, 0, nullptr, 0);
        chara->beginAction();
        std::vector<int32_t> indices;
        for (const BtlTimelineEntry* entry : battle->getTimeline()->getEntries())
            if (entry->isInUse() && entry->isTimedSkill())
                indices.push_back(entry->actionId);
        return indices;
    }
    TimedChara* chara = nullptr;
};

TEST_F(BtlTimedFollowUpTest, ASkillWithATimedRecordQueuesItsOwnEntries) {
    chara->ids = {171};
    // Skill 171 fires twice.
    EXPECT_EQ(runSkill(), (std::vector<int32_t>{0, 0}));
}

TEST_F(BtlTimedFollowUpTest, FollowUpRangesQueueTheTimedSkillsTheyGather) {
    chara->ids = {1, 90, 92, 171};
    // Every id of 90 .. 92 (a count of 0 takes the whole range): 90 and 92 have records, 91 none.
    chara->effects.push_back({247, {90, 92, 0, 0}});
    std::vector<int32_t> queued = runSkill();
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(queued, (std::vector<int32_t>{1, 2}));
}

TEST_F(BtlTimedFollowUpTest, ARangeBeyondTheSkillIdsTakesOnlyThoseThatExist) {
    chara->ids = {1, 171};
    // The whole of a range reaching two billion: only ids up to 532 are taken, and of those the
    // timed skills 171 to 174 queue entries up to the party side's limit.
    chara->effects.push_back({247, {171, 2000000000, 0, 0}});
    const std::vector<int32_t> queued = runSkill();
    EXPECT_EQ(queued.size(), size_t(BtlTimeline::kPartyActionLimit));
}

} // namespace

namespace {

TEST_F(BtlCharaActionTest, AMonsterTurnsToThePartyMemberItActsOn) {
    BtlChara* p = addParty(0, 0, 10);
    BtlChara* m = addMonster(10);
    m->setModelPosition(Vector3(0.0f, 0.0f, -300.0f));
    p->setModelPosition(Vector3(300.0f, 0.0f, 0.0f));
    BtlCharaAction* action = m->pushAction(BTL_ACTION_WAIT, 0, 0, nullptr, 0);
    action->setTargetId(p->getBattleId());
    m->beginAction();
    EXPECT_NEAR(m->getModel()->getRotation().getY(), 0.7853982f, 1e-5f);
    // A party member acting on a monster keeps its facing.
    p->setModelRotation(Vector3(0.0f, 1.0f, 0.0f));
    p->pushAction(BTL_ACTION_WAIT, 0, 0, nullptr, 0)->setTargetId(m->getBattleId());
    p->beginAction();
    EXPECT_FLOAT_EQ(p->getModel()->getRotation().getY(), 1.0f);
}

TEST_F(BtlCharaActionTest, TheEtherGaugeStaysWithinItsRangeAndRoundsToHundredths) {
    BtlEtherMgr& ether = *battle->getEtherMgr();
    EXPECT_FLOAT_EQ(ether.getGauge(), 20.0f);
    ether.addGauge(0.123f);
    EXPECT_FLOAT_EQ(ether.getGauge(), 20.12f);
    ether.addGauge(500.0f);
    EXPECT_FLOAT_EQ(ether.getGauge(), 100.0f);
    ether.addGauge(-500.0f);
    EXPECT_FLOAT_EQ(ether.getGauge(), 0.0f);
    // A party advantage starts the gauge at 40.
    BtlSetupData* setup = createBattleSetup(0);
    setup->setAdvantageSide(1);
    GameModeBattle* advantaged = createGameObject<GameModeBattle>(manager, setup, nullptr);
    advantaged->start();
    advantaged->setupStage();
    EXPECT_FLOAT_EQ(advantaged->getEtherMgr()->getGauge(), 40.0f);
    destroyGameObject(advantaged);
}

} // namespace

namespace {

TEST_F(BtlCharaActionTest, StatusesNinetyOneAndFourteenAdjustTheResistances) {
    struct Case {
        int32_t shift;  // status 91's value; 0: no status
        int32_t added;  // status 14's value; -1: no status
        std::vector<int32_t> expected;
    };
    const std::vector<int32_t> base = {10, 11, 14, 30, 31, 40};
    const Case cases[] = {
        {0, -1, {10, 11, 14, 30, 31, 40}},
        {-1, -1, {11, 11, 14, 31, 31, 40}},
        {1, -1, {10, 10, 13, 30, 30, 40}},
        {0, 40, {10, 11, 14, 30, 31, 40}},
        {0, 22, {10, 11, 14, 30, 31, 40, 22}},
    };
    for (const Case& c : cases) {
        chara->getStatusList().clear();
        if (c.shift != 0)
            chara->getStatusList().add(91, c.shift);
        if (c.added >= 0)
            chara->getStatusList().add(14, c.added);
        std::vector<int32_t> list = base;
        chara->collectResistances(list);
        EXPECT_EQ(list, c.expected) << c.shift << " " << c.added;
    }
}

} // namespace

namespace {

TEST_F(BtlCharaActionTest, AFailedEscapePausesAtTheFrontAndAPlainWaitBehindTheQueue) {
    battle->getHudMgr()->load();
    EventManager* events = manager->getEventManager();
    ASSERT_NE(events, nullptr);
    auto firstCommand = [events](EventCmdArgList& out) { return events->getRunningEvent()->nextCommand(out, false); };
    chara->setParam(7, 0);
    // Half the tries fail; reset the attempt count so the chance stays at 50.
    bool failed = false;
    for (int32_t attempt = 0; attempt < 64 && !failed; ++attempt) {
        battle->setBattleVar(3, 0);
        battle->setBattleVar(22, 0);
        chara->pushAction(BTL_ACTION_ESCAPE, 1000, 0, nullptr, 0);
        chara->runAction(chara->getCurrentAction());
        failed = battle->getBattleVar(22) == 0;
    }
    ASSERT_TRUE(failed);
    EXPECT_EQ(chara->getVar(25), 1);
    battle->deliverBattleEvents();
    ASSERT_FALSE(battle->getHudMgr()->getDamage()->getMessages().empty());
    EXPECT_EQ(battle->getHudMgr()->getDamage()->getMessages().back().kind, 37);
    EventCmdArgList cmd;
    ASSERT_TRUE(firstCommand(cmd));
    EXPECT_EQ(cmd.getCode(), 0x70000001u);
    EXPECT_EQ(cmd.getInt(1), 100);

    const int32_t queued = events->getEventCount();
    chara->pushAction(BTL_ACTION_WAIT, 0, 0, nullptr, 0);
    chara->runAction(chara->getCurrentAction());
    ASSERT_EQ(events->getEventCount(), queued + 1);
    // Behind the others: the running event is still the pause of 100.
    ASSERT_TRUE(firstCommand(cmd));
    EXPECT_EQ(cmd.getInt(1), 100);
}

} // namespace

namespace {

// A voice: half a second of 8-bit mono WAV at 48 kHz, long enough to be still playing when looked at.
std::vector<uint8_t> voiceWav() {
    constexpr uint32_t kFrames = 24000;
    std::vector<uint8_t> bytes;
    auto text = [&](const char* four) { bytes.insert(bytes.end(), four, four + 4); };
    auto word = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    };
    text("RIFF");
    word(36 + kFrames, 4);
    text("WAVE");
    text("fmt ");
    word(16, 4);
    word(1, 2); // PCM
    word(1, 2); // mono
    word(48000, 4);
    word(48000, 4);
    word(1, 2);
    word(8, 2);
    text("data");
    word(kFrames, 4);
    for (uint32_t n = 0; n < kFrames; ++n)
        bytes.push_back(uint8_t(128 + ((n / 24) % 2 == 0 ? 40 : -40)));
    return bytes;
}

// A party character whose skills the test names; an id outside the skill table has no common effect.
class VoiceChara final : public BtlChara {
public:
    explicit VoiceChara(GameModeBattle* battle) : BtlChara(contextOf(battle)) {}
    int32_t getSkillId(int32_t) const override { return skillId; }
    int32_t skillId = -1;
};

// A battle with the sound front end started over the demo voice tables, so the voices a skill
// action asks for are seen on the voice channels.
class BtlSkillVoiceTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        ASSERT_TRUE(writeDemoSkillTable(demoSink()));
        ASSERT_TRUE(SkillData::getInstance()->loadAll());
        ASSERT_TRUE(writeDemoBattleVoiceTables(demoSink()));
        ASSERT_TRUE(BattleVoiceTable::getInstance()->loadAll());
        const std::vector<uint8_t> voice = voiceWav();
        const std::vector<ambrix::VoiceListEntry> entries(1000, ambrix::VoiceListEntry{uint32_t(voice.size()), 0});
        for (int32_t k = 0; k < SoundUtil::kVoiceBankCount; ++k) {
            const std::string series = "Data/x64/Sound/Voice/Series" + std::string(k == 0 ? "0000" : std::to_string(k * 1000));
            writeFile(series + ".fpl", voicetest::seriesList(entries, 1000));
            writeFile(series + ".fp", voice);
        }
        platform::setAudioPacing(platform::AudioPacing::manual);
        ASSERT_TRUE(ambrix::initSound(&m_soundHeap));
        ASSERT_TRUE(SoundUtil::loadVoiceBanks());
        makeBattle();
    }
    void TearDown() override {
        SoundUtil::releaseSound();
        ambrix::terminateSound();
        platform::setAudioPacing(platform::AudioPacing::clock);
        BattleTest::TearDown();
    }
    // The voices the channels hold, in channel order, then emptied for the next step.
    // The voices playing once the step's battle events reach the voices; all stopped after.
    std::vector<int32_t> takeVoices() {
        battle->deliverBattleEvents();
        std::vector<int32_t> voices;
        for (int32_t c = 0; c < SoundUtil::kVoiceChannelCount; ++c)
            if (SoundUtil::getVoiceOnChannel(c) >= 0)
                voices.push_back(SoundUtil::getVoiceOnChannel(c));
        for (int32_t c = 0; c < SoundUtil::kVoiceChannelCount; ++c)
            SoundUtil::stopVoice(c);
        ambrix::updateSound(0.0f);
        return voices;
    }
    // Runs a skill of index 0 of the actor on the target as the given kind and variant.
    void runSkill(BtlChara* actor, BtlChara* target, int32_t kind = BTL_ACTION_SKILL, int32_t variant = 0,
                  int32_t partner = -1) {
        BtlCharaAction* action = actor->pushAction(kind, 0, variant, nullptr, 0);
        ASSERT_NE(action, nullptr);
        action->setTargetId(target->getBattleId());
        if (auto* skill = dynamic_cast<BtlCharaActionSkill*>(action))
            skill->setPartnerIndex(partner);
        actor->runAction(action);
        actor->getActionQueue().popFront();
    }
    soundtest::CountingHeap m_soundHeap;
};

TEST_F(BtlSkillVoiceTest, ASkillSpeaksTheLineOfItsActorAndKind) {
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* monster = addMonster(10);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(monster, nullptr);
    ASSERT_EQ(takeVoices(), std::vector<int32_t>{});

    // A monster speaks the first line of its own list (enemy 0: mode 0, skill index 0).
    runSkill(monster, member);
    EXPECT_EQ(takeVoices(), std::vector<int32_t>{5000});

    // A party skill without a common effect: one of the member's three skill lines of index 0.
    auto* plain = createGameObject<VoiceChara>(battle);
    ASSERT_TRUE(charas().addChara(plain));
    plain->skillId = 9999;
    ASSERT_EQ(getSkillCommonType(plain->skillId), -1);
    runSkill(plain, monster);
    std::vector<int32_t> voices = takeVoices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_TRUE(voices[0] >= 1000 && voices[0] <= 1002) << voices[0];
    // A timed replay of the skill speaks nothing.
    runSkill(plain, monster, BTL_ACTION_SKILL, 1);
    EXPECT_EQ(takeVoices(), std::vector<int32_t>{});

    // An assist speaks the partner's support line (entry 2: voices 7006 .. 7008).
    runSkill(plain, monster, BTL_ACTION_ASSIST, 0, 2);
    voices = takeVoices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_TRUE(voices[0] >= 7006 && voices[0] <= 7008) << voices[0];

    // A skill with a common effect speaks the aimed-skill occasion, at the target the command
    // selection resolves: kinds 16 .. 18 by the effect's size against a monster (demo skill 9
    // aims at the other side), 19 at another party character (skill 40 at everyone but the
    // actor), 20 at oneself (skill 14 at the actor alone). The voice slot keeps the row.
    struct Aimed {
        int32_t skillId;
        int32_t kind;  // -1: 16 plus the effect's size
    };
    for (const Aimed& aimed : {Aimed{9, -1}, Aimed{40, 19}, Aimed{14, 20}}) {
        plain->skillId = aimed.skillId;
        const int32_t common = getSkillCommonType(plain->skillId);
        ASSERT_TRUE(common >= 0 && common <= 2) << aimed.skillId << " " << common;
        const int32_t first = (aimed.kind < 0 ? 16 + common : aimed.kind) * 3;
        plain->setVoiceSlot(-1, -1, -1);
        runSkill(plain, monster);
        battle->deliverBattleEvents();
        EXPECT_TRUE(plain->getVoiceNo() >= first && plain->getVoiceNo() <= first + 2)
            << aimed.skillId << " row " << plain->getVoiceNo();
        EXPECT_EQ(takeVoices().size(), 1u) << aimed.skillId;
    }
}

TEST_F(BtlSkillVoiceTest, ASurvivedBlowSpeaksByItsShareOfTheMaximumHp) {
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    struct Case {
        const char* what;
        int32_t damage;
        bool playVoice;
        int32_t firstRow;  // -1: no line
    };
    // Maximum HP 100; the demo lists rows up to kind 22 (rows 68 .. 72).
    const Case cases[] = {
        {"a tenth", 10, true, 63},
        {"exactly 15 %", 15, true, 68},
        {"a third: kind 23, whose rows the demo lacks", 34, true, -1},
        {"a hit that asks for no voice", 10, false, -1},
        {"a blow that fells", 100, true, -1},
    };
    for (const Case& c : cases) {
        member->setParam(3, 100);
        member->setParam(1, 100);
        member->setVoiceSlot(-1, -1, -1);
        int32_t amount = c.damage;
        member->applyHpDamage(amount, c.playVoice, 0, false);
        battle->deliverBattleEvents();
        if (c.firstRow < 0)
            EXPECT_EQ(member->getVoiceNo(), -1) << c.what;
        else
            EXPECT_TRUE(member->getVoiceNo() >= c.firstRow && member->getVoiceNo() <= c.firstRow + 4)
                << c.what << " row " << member->getVoiceNo();
        takeVoices();
    }
    // A monster never speaks a damage line.
    BtlChara* monster = addMonster(10);
    monster->setParam(3, 100);
    monster->setParam(1, 100);
    int32_t amount = 10;
    monster->applyHpDamage(amount, true, 0, false);
    EXPECT_EQ(monster->getVoiceNo(), -1);
}

} // namespace
