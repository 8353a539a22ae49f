// A battle pushed from an encounter row and played by scripted input: decide walks the command
// menu, the skill list and the target choice, the skill runs through the action states, its
// effect file (the fallback, as no skill file of its own exists) deals its hit, and the battle
// goes on to the next turn. Also the command menu's cursor moves and the steps of the turn wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <cmath>

#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "ambrix/input/Input.h"
#include "ambrix/system/AppProfile.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlDamageMgr.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/model/BtlTimeline.h"
#include "battle/presentation/hud/BtlHudCommand.h"
#include "battle/presentation/hud/BtlHudDamage.h"
#include "battle/presentation/hud/BtlHudTargetBase.h"
#include "battle/presentation/hud/BtlHudSkill.h"
#include "battle/presentation/hud/BtlHudTurn.h"
#include "battle/flow/state/BtlStateCheckPower.h"
#include "battle/flow/state/BtlStateExecCommand.h"
#include "battle/flow/state/BtlStateHelpSkillBefore.h"
#include "battle/flow/state/BtlStateSelectCommand.h"
#include "battle/flow/state/BtlStateSelectSkill.h"
#include "battle/flow/state/BtlStateSelectTarget.h"
#include "battle/flow/state/BtlStateWaitTurn.h"
#include "battle/model/BtlMenuCaptions.h"
#include "data/text/TextDataXml.h"
#include "data/text/TextTable.h"
#include "core/gamemode/GameModeFactory.h"
#include "data/battle/SkillData.h"
#include "event/chara/Chara.h"
#include "field/battle/BattleSetupFactory.h"
#include "platform/input/Input.h"
#include "screenlayout/AnimatorBase.h"
#include "save/sections/UserDataGlobal.h"
#include "save/sections/UserDataEvent.h"
#include "screenlayout/PaneBase.h"

namespace {

// The party's HP (of 100 each) at the end of the seeded fixture battle, won in victory (the camera
// draws its shots, and the start, the command menu, the skills and the blows taken their voice
// lines, from the same generator; the monsters' attack also tries to blind, so each of its hits
// rolls once for the blow and once for the blindness).
constexpr int32_t kFixtureHpLeft0 = 52;
constexpr int32_t kFixtureHpLeft1 = 68;
constexpr int32_t kFixtureHpLeft2 = 100;

class BtlTurnFlowTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        GameModeBattle::registerCreator();
        platform::resetScriptedInput();
        ambrix::setInputProfile(&profile);
        ambrix::initInput();
        // The devices open at the poll of the sixtieth update.
        for (int32_t i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
        BtlRunStats::reset();
        // The members' skill lists from the party skill table; the skill table gives the skills
        // their menu lists (categories) and targets.
        ASSERT_TRUE(writeDemoSkillTable(demoSink()));
        ASSERT_TRUE(SkillData::getInstance()->loadAll());
        ASSERT_TRUE(PartyData::getInstance()->loadPartySkill());
        for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot)
            UserDataParty::getMember(slot)->rebuildSkillLists();
    }
    void TearDown() override {
        ambrix::shutdownInput();
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
        registerGameModeCreator(GAME_MODE_TYPE_BATTLE, nullptr);
        SkillData::releaseInstance();
        BattleTest::TearDown();
        // Layout descriptions a test registered.
        ambrix::AXLayoutSystem::destroyInstance();
    }
    GameModeBattle* pushBattle(int32_t row) {
        GAMEMODE_CREATE_DATA data;
        data.setBattle(createBattleSetup(row), &returnRecord, true, true, true);
        manager->requestPush(0, data);
        frame(false);
        return static_cast<GameModeBattle*>(manager->findMode(GAME_MODE_TYPE_BATTLE, 0));
    }
    // One frame with decide (ENTER) held or not.
    void frame(bool decide) {
        platform::setScriptedKey(platform::kKeyEnter, decide);
        ambrix::updateInput();
        manager->update(kFrame);
    }
    // Frames without input until the state is on top; false after the frame limit.
    bool runUntilTop(GameModeBattle* b, int32_t id, int32_t limit = 600) {
        for (int32_t i = 0; i < limit; ++i) {
            if (b->getStateMgr()->getTop() == b->getStateMgr()->getState(id))
                return true;
            frame(false);
        }
        return false;
    }
    void press() {
        frame(true);
        frame(false);
    }
    // Cancel (ESC) pressed for one frame.
    void cancel() {
        platform::setScriptedKey(platform::kKeyEscape, true);
        frame(false);
        platform::setScriptedKey(platform::kKeyEscape, false);
        frame(false);
    }
    // Turns pass (the monsters act by their thinking) until the command menu opens for a party
    // member, who is answered; null when that does not happen within eight turns.
    BtlChara* runUntilPartyTurn(GameModeBattle* b) {
        for (int32_t turn = 0; turn < 8; ++turn) {
            if (!runUntilTop(b, 8))
                return nullptr;
            BtlChara* candidate = b->getCharaMgr()->getActor();
            if (candidate != nullptr && candidate->getSide() == BTL_SIDE_PARTY)
                return candidate;
            frame(false);
        }
        return nullptr;
    }
    // The effect file every skill falls back to, with one hit marker.
    void writeFallbackHit() {
        writeEventFile(btlskill::kFallbackFile, {0x78000008u, 10000u, 0u, 0u, 10001u, 0x73000001u, 10000u, 0u, 0u,
                                                0u, 100u, ECT_END});
    }

    static constexpr float kFrame = 1.0f / 60.0f;
    ambrix::AppProfile profile{nullptr};
};

TEST_F(BtlTurnFlowTest, AScriptedPartyTurnWalksTheMenusRunsTheSkillAndDealsItsHit) {
    writeFallbackHit();
    GameModeBattle* b = pushBattle(0);
    ASSERT_NE(b, nullptr);
    BtlStateMgr* states = b->getStateMgr();
    // Monsters take their turns by their thinking meanwhile; the first party turn opens the
    // command menu.
    BtlChara* actor = runUntilPartyTurn(b);
    ASSERT_NE(actor, nullptr) << "no command menu for a party member";
    ASSERT_EQ(b->getPartyList()->getActionCount(), 1);
    const auto* menu = dynamic_cast<const BtlHudCommand*>(b->getHudMgr()->getPart(5));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getKindAtCursor(), BtlHudCommand::kCommandSkill) << actor->getSkillCount();
    states->clearPushTrace();
    const int32_t filesFellBack = BtlRunStats::getFilesFellBack();
    const int32_t actions = BtlRunStats::getActions();
    const int32_t hitsBefore = BtlRunStats::getHits();

    press();
    EXPECT_EQ(states->getTop(), states->getState(9));
    press();
    EXPECT_EQ(states->getTop(), states->getState(11));
    const BtlChara* target = b->getCharaMgr()->getTarget();
    ASSERT_NE(target, nullptr);
    // Which member acts first depends on the seeded draws; the target is on the side its skill
    // aims at (group 0: the other side).
    ASSERT_NE(actor->getLastAction(), nullptr);
    int32_t group = -1;
    int32_t filter = -1;
    actor->getLastAction()->getTargetType(group, filter);
    EXPECT_EQ(target->getSide(), group == 0 ? BTL_SIDE_MONSTER : BTL_SIDE_PARTY) << "target group " << group;
    press();
    ASSERT_TRUE(runUntilTop(b, 5)) << "the turn did not come back to the turn wait";

    // The chain of a turn, each by reset: before-skill, help, execute, wait, after-skill, the two
    // boss and support checks, the check after the action, the reactions, the end check, the turn
    // change and the turn wait.
    const std::vector<int32_t> expected = {9, 11, 15, 16, 18, 19, 22, 23, 24, 25, 20, 27, 2, 5};
    const std::deque<int32_t>& trace = states->getPushTrace();
    ASSERT_GE(trace.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), trace.begin()))
        << "trace begins " << trace[0] << " " << trace[1] << " " << trace[2] << " " << trace[3];
    // The marker's one hit lands on every target of the skill's range (both monsters for a
    // skill of the whole side), the chosen one among them: it shows a number or the miss.
    ASSERT_GT(BtlRunStats::getHits(), hitsBefore);
    const auto* shown = dynamic_cast<const BtlHudDamage*>(b->getHudMgr()->getPart(7));
    ASSERT_NE(shown, nullptr);
    bool hitTarget = false;
    for (const BtlHudDamage::Shown& n : shown->getNumbers())
        hitTarget |= n.battleId == target->getBattleId();
    for (const BtlHudDamage::Shown& m : shown->getMessages())
        hitTarget |= m.battleId == target->getBattleId() && m.kind == 37;
    EXPECT_TRUE(hitTarget);
    // The skill's common effect file and its own file, neither present.
    EXPECT_EQ(BtlRunStats::getFilesFellBack(), filesFellBack + 2);
    EXPECT_EQ(BtlRunStats::getActions(), actions + 1);
    // The plan was used up by the action.
    EXPECT_EQ(b->getPartyList()->getActionCount(), 0);
    EXPECT_TRUE(b->getPartyList()->isQueueEmpty());
}

TEST_F(BtlTurnFlowTest, AFixtureBattleEndsWithEveryMonsterDownAndThePartysLossesShown) {
    writeFallbackHit();
    GameModeBattle* b = pushBattle(0);
    ASSERT_NE(b, nullptr);
    std::vector<BtlChara*> monsters;
    b->getCharaMgr()->collectCharas(monsters, BtlCharaMgr::kSelectMonsters, 0);
    ASSERT_FALSE(monsters.empty());
    std::vector<BtlChara*> party;
    b->getCharaMgr()->collectCharas(party, BtlCharaMgr::kSelectParty, 0);
    ASSERT_EQ(party.size(), 3u);
    std::vector<int32_t> startHp;
    for (const BtlChara* member : party)
        startHp.push_back(member->getParam(1));
    const size_t monsterCount = monsters.size();
    const int32_t battles = UserDataGlobal::getBattleCount();
    const int32_t wins = UserDataGlobal::getBattleWinCount();
    const int32_t eventEnds = UserDataGlobal::getBattleEscapeCount();
    // Until the battle ends: a party member takes the first skill on the first target (decide
    // in the command menu, the skill list and the target choice), and every member's HP is what
    // it started with less and plus the numbers the HUD showed on it.
    int32_t frames = 0;
    for (; frames < 6000; ++frames) {
        auto* live = static_cast<GameModeBattle*>(manager->findMode(GAME_MODE_TYPE_BATTLE, 0));
        if (live == nullptr || live->getHudMgr() == nullptr || BtlRunStats::hasOutcome())
            break;
        const auto* shown = dynamic_cast<const BtlHudDamage*>(live->getHudMgr()->getPart(7));
        ASSERT_NE(shown, nullptr);
        for (size_t i = 0; i < party.size(); ++i) {
            int32_t hp = startHp[i];
            for (const BtlHudDamage::Shown& n : shown->getNumbers()) {
                if (n.battleId != party[i]->getBattleId())
                    continue;
                if (n.kind == BTL_NUMBER_HP_DAMAGE)
                    hp = std::max(hp - n.value, 0);
                else if (n.kind == BTL_NUMBER_HP_RECOVERY)
                    hp = std::min(hp + n.value, party[i]->getParam(3));
            }
            ASSERT_EQ(party[i]->getParam(1), hp) << "member " << i << " at frame " << frames;
        }
        BtlStateMgr* states = live->getStateMgr();
        const BtlState* top = states->getTop();
        const BtlChara* actor = live->getCharaMgr()->getActor();
        const bool choosing = (top == states->getState(8) || top == states->getState(9) ||
                               top == states->getState(11)) &&
                              actor != nullptr && actor->getSide() == BTL_SIDE_PARTY;
        // Decide also takes the result screens once every monster is down.
        bool monstersDown = true;
        for (const BtlChara* m : monsters)
            monstersDown = monstersDown && !m->isAlive();
        if (choosing || monstersDown)
            press();
        else
            frame(false);
    }
    ASSERT_LT(frames, 6000) << "the battle did not end";
    ASSERT_TRUE(BtlRunStats::hasOutcome());
    EXPECT_EQ(BtlRunStats::getOutcome(), 0) << "victory";
    EXPECT_EQ(BtlRunStats::getMonstersDefeated(), int32_t(monsterCount));
    // The seeded battle: the monsters' attacks leave the party these HP.
    const int32_t expectedHp[] = {kFixtureHpLeft0, kFixtureHpLeft1, kFixtureHpLeft2};
    for (int32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(BtlRunStats::getPartyHp(slot), expectedHp[slot]) << "slot " << slot;
    // The field reads the outcome from the return record: a victory with every member standing.
    EXPECT_EQ(returnRecord.getResult(), 0);
    for (int32_t member = 0; member < 3; ++member)
        EXPECT_TRUE(returnRecord.getMemberFlag(member)) << "member " << member;
    // Booked once each: a battle fought and won, none ended by an event.
    EXPECT_EQ(UserDataGlobal::getBattleCount(), battles + 1);
    EXPECT_EQ(UserDataGlobal::getBattleWinCount(), wins + 1);
    EXPECT_EQ(UserDataGlobal::getBattleEscapeCount(), eventEnds);
}

TEST_F(BtlTurnFlowTest, CancellingTheTargetTakesTheSkillActionBackAndReturnsToTheList) {
    GameModeBattle* b = pushBattle(0);
    ASSERT_NE(b, nullptr);
    BtlChara* actor = runUntilPartyTurn(b);
    ASSERT_NE(actor, nullptr) << "no command menu for a party member";
    press();
    press();
    ASSERT_EQ(b->getStateMgr()->getTop(), b->getStateMgr()->getState(11));
    ASSERT_EQ(actor->getActionQueue().size(), 1u);
    // Cancel is ESC.
    cancel();
    EXPECT_EQ(b->getStateMgr()->getTop(), b->getStateMgr()->getState(9));
    EXPECT_EQ(actor->getActionQueue().size(), 0u);
    EXPECT_TRUE(b->getPartyList()->isQueueEmpty());
}


TEST(BtlCommandCursorTest, MovesFollowTheSlotTablesAndJumpDiagonallyWithoutAPartner) {
    using Input = BtlStateSelectCommand::CursorInput;
    const Input up{true, false, false, false};
    const Input right{false, false, true, false};
    const Input left{false, false, false, true};
    struct Case {
        std::initializer_list<int32_t> enabled;
        int32_t cursor;
        bool leftColumn;
        Input input;
        int32_t expected;
    };
    const Case cases[] = {
        // Up and down step within the pairs {0, 3} and {1, 2}.
        {{0, 1, 2, 3, 4}, 0, true, up, 3},
        {{0, 1, 2, 3, 4}, 2, false, up, 1},
        // Right steps by 2 and left by 1 in the column {0, 1, 4} or {3, 2, 4}.
        {{0, 1, 2, 3, 4}, 0, true, right, 4},
        {{0, 1, 2, 3, 4}, 0, true, left, 1},
        {{0, 1, 2, 3, 4}, 3, false, left, 2},
        // A disabled slot is stepped over.
        {{0, 3, 4}, 0, true, left, 4},
        // Only slot 4: up and down do nothing, left and right stay.
        {{4}, 4, true, up, 4},
        {{4}, 4, true, right, 4},
        // No partner up or down: the diagonal slot, or the next enabled one after it.
        {{0, 2}, 0, true, up, 2},
        {{0, 3}, 0, true, up, 3},
        {{1, 3}, 1, true, up, 3},
        {{1, 0}, 1, true, up, 0},
        // Nothing pressed, nothing moves.
        {{0, 1, 2, 3, 4}, 1, true, Input{}, 1},
    };
    for (const Case& c : cases) {
        BtlHudCommand menu(nullptr);
        for (int32_t slot : c.enabled)
            menu.setSlotKind(slot, 1);
        EXPECT_EQ(BtlStateSelectCommand::moveCursor(menu, c.cursor, c.leftColumn, c.input), c.expected)
            << "from " << c.cursor;
    }
}

class BtlTurnStepsTest : public btltest::BattleTest {};

TEST_F(BtlTurnStepsTest, TheTurnWaitRemarksOncePerFullTwoSecondsAndTheCheckClosesTheTurn) {
    makeBattle();
    BtlChara* party = addParty(0, 0, 10);
    addMonster(5);
    ASSERT_NE(party, nullptr);
    battle->getTimeline()->build(&charas());
    BtlStateWaitTurn wait(battle);
    wait.enter();
    const int32_t triggers = battle->getLiveMgr()->getTriggerCount();
    BtlTimeline* timeline = battle->getTimeline();
    // The icons drop in first: while they move, time stands still and nothing is remarked.
    timeline->update(1.0f / 60.0f);
    ASSERT_TRUE(timeline->isAnimating());
    const float waitBefore = timeline->findEntry(party, false, false)->wait;
    wait.update(2.5f);
    EXPECT_EQ(battle->getLiveMgr()->getTriggerCount(), triggers);
    EXPECT_FLOAT_EQ(wait.getLiveTimer(), 0.0f);
    EXPECT_FLOAT_EQ(timeline->findEntry(party, false, false)->wait, waitBefore);
    for (int32_t i = 0; i < 120; ++i)
        timeline->update(1.0f / 60.0f);
    ASSERT_FALSE(timeline->isAnimating());
    // A long frame fires the remark once and starts the timer afresh at 0, not at 0.5.
    wait.setWaitingEvent(false);
    wait.update(2.5f);
    EXPECT_EQ(battle->getLiveMgr()->getTriggerCount(), triggers + 1);
    EXPECT_EQ(battle->getLiveMgr()->getLastTiming(), 4);
    EXPECT_FLOAT_EQ(wait.getLiveTimer(), 0.0f);

    // The check after the action: with the plan's queue empty and no link, the turn closes.
    charas().setActor(party);
    party->setVar(36, 1);
    const int32_t turns = party->getVar(12);
    battle->setBattleVar(13, 4);
    BtlStateCheckPower check(battle);
    check.enter();
    int32_t action = -1;
    int32_t next = -1;
    check.getTransition(action, next);
    EXPECT_EQ(next, BtlStateCheckPower::kReactionState);
    EXPECT_EQ(party->getVar(36), 0);
    EXPECT_EQ(party->getVar(12), turns + 1) << "the closed turn is counted";
    EXPECT_EQ(battle->getBattleVar(13), -1);
    // A queued target runs the next action first.
    battle->getPartyList()->addActions(1);
    battle->getPartyList()->queueTarget(party->getBattleId());
    BtlStateCheckPower again(battle);
    again.enter();
    again.getTransition(action, next);
    EXPECT_EQ(next, BtlStateCheckPower::kExecState);
    EXPECT_TRUE(battle->getPartyList()->isQueueEmpty());
}

} // namespace

namespace {

// The turn-order bar with its two ends and its centre apart, so that a wait has a place; registered
// before the battle is pushed.
void addSpreadTimelineLayout() {
    layoutfile::LayoutDescription basic;
    basic.panes = {{"Root_basic", 0, false}, {"Root_timeline", 0, false}, {"tml_pl_1_0003", 0, false},
                   {"tml_pr_1_0003", 0, false}, {"tml_center_b", 0, false}};
    btlhudtest::addLayout(BtlHudMgr::kBasicLayout, basic);
}

// Places the bar's ends and centre and binds the battle's timeline to it.
bool bindSpreadTimeline(GameModeBattle* b) {
    ambrix::AXLayout* bar = b->getHudMgr()->getLayout(BtlHudMgr::kBasicLayout);
    if (bar == nullptr)
        return false;
    for (auto [pane, x] : {std::pair{"tml_pl_1_0003", 100.0f}, {"tml_pr_1_0003", 900.0f}, {"tml_center_b", 500.0f}}) {
        vxgl::scl::S_FLOAT_VECTOR4 at;
        at.x = x;
        at.y = 0.0f;
        bar->findPane(pane)->setPosition(at);
    }
    b->getTimeline()->bindHud(b->getHudMgr()->getPartAs<BtlHudTurn>(BTL_HUD_TURN), bar);
    return true;
}

} // namespace

TEST_F(BtlTurnFlowTest, ADecidedGuardMovesTheActorsCardToItsWaitWhileItIsConfirmed) {
    addSpreadTimelineLayout();
    // The event that unlocks the guard command has run.
    ASSERT_TRUE(UserDataEvent::setExecuted(BtlHudCommand::kChargeUnlockEvent, true, 0));
    GameModeBattle* b = pushBattle(0);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(bindSpreadTimeline(b));
    BtlTimeline* timeline = b->getTimeline();
    BtlChara* actor = runUntilPartyTurn(b);
    ASSERT_NE(actor, nullptr) << "no command menu for a party member";
    const auto* commands = b->getHudMgr()->getPartAs<BtlHudCommand>(BTL_HUD_COMMAND);
    ASSERT_NE(commands, nullptr);
    ASSERT_TRUE(commands->isOffered(2)) << "the guard slot";
    for (int32_t i = 0; i < 30 && commands->isAnimating(); ++i)
        frame(false);
    // LEFT from slot 0 finds no other slot of the left column offered and jumps to the diagonal
    // slot 2: the guard.
    platform::setScriptedKey(platform::kKeyLeftArrow, true);
    frame(false);
    platform::setScriptedKey(platform::kKeyLeftArrow, false);
    frame(false);
    ASSERT_EQ(commands->getCursor(), 2);
    ASSERT_EQ(commands->getKindAtCursor(), BtlHudCommand::kCommandGuard);
    const BtlTimelineEntry* entry = timeline->findEntry(actor, false, false);
    ASSERT_NE(entry, nullptr);
    for (int32_t i = 0; i < 120; ++i)
        timeline->update(kFrame);
    const float before = entry->position.getX();
    press();
    ASSERT_EQ(b->getStateMgr()->getTop(), b->getStateMgr()->getState(12));
    ASSERT_EQ(entry->pendingCosts.size(), 1u);
    const Vector3 guardAt = timeline->iconPositionOfWait(entry->pendingCosts[0], entry->partySide);
    ASSERT_GT(std::abs(guardAt.getX() - before), 10.0f) << "the guard's wait puts the card elsewhere";
    for (int32_t i = 0; i < 120; ++i)
        timeline->update(kFrame);
    EXPECT_NEAR(entry->position.getX(), guardAt.getX(), 0.5f);
}

TEST_F(BtlTurnFlowTest, TheSkillListPreviewsAndQueuesTheWaitTheSkillsActionBooks) {
    addSpreadTimelineLayout();
    GameModeBattle* b = pushBattle(0);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(bindSpreadTimeline(b));
    BtlTimeline* timeline = b->getTimeline();
    BtlChara* actor = runUntilPartyTurn(b);
    ASSERT_NE(actor, nullptr) << "no command menu for a party member";
    // Slowed: the skill's action waits half as long again as its speed makes of the table's wait.
    actor->addStatus(18, 50, 0, 3);
    const auto* commands = b->getHudMgr()->getPartAs<BtlHudCommand>(BTL_HUD_COMMAND);
    ASSERT_NE(commands, nullptr);
    for (int32_t i = 0; i < 30 && commands->isAnimating(); ++i)
        frame(false);
    ASSERT_EQ(commands->getKindAtCursor(), BtlHudCommand::kCommandSkill);
    press();
    ASSERT_EQ(b->getStateMgr()->getTop(), b->getStateMgr()->getState(BtlStateSelectCommand::kSkillState));
    auto* skills = b->getHudMgr()->getPartAs<BtlHudSkill>(BTL_HUD_SKILL);
    ASSERT_NE(skills, nullptr);
    const int32_t index = skills->getListedSkill(0);
    ASSERT_GE(index, 0);
    const BtlTimelineEntry* entry = timeline->findEntry(actor, false, false);
    ASSERT_NE(entry, nullptr);
    for (int32_t i = 0; i < 120; ++i)
        timeline->update(kFrame);
    const float previewed = entry->position.getX();
    press();
    ASSERT_EQ(b->getStateMgr()->getTop(), b->getStateMgr()->getState(BtlStateSelectSkill::kTargetState));
    BtlCharaAction* action = actor->getLastAction();
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->getKind(), BTL_ACTION_SKILL);
    const int32_t booked = action->getWait();
    ASSERT_NE(booked, actor->getSkillWait(index)) << "the fixture must tell the two waits apart";
    ASSERT_EQ(entry->pendingCosts.size(), 1u);
    EXPECT_FLOAT_EQ(entry->pendingCosts[0], float(booked));
    const Vector3 landing = timeline->iconPositionOfWait(float(booked), entry->partySide);
    EXPECT_NEAR(previewed, landing.getX(), 0.5f) << "the previewed card stands where the action puts it";
}

TEST_F(BtlTurnFlowTest, TheActorStandsBackUndoneAfterTheHelpAndWhenAnEventDropsOrKeepsTheTargets) {
    GameModeBattle* b = pushBattle(0);
    ASSERT_NE(b, nullptr);
    BtlChara* actor = runUntilPartyTurn(b);
    ASSERT_NE(actor, nullptr);
    BtlCharaMgr* charas = b->getCharaMgr();
    std::vector<BtlChara*> monsters;
    charas->collectCharas(monsters, BtlCharaMgr::kSelectMonsters, BTL_STATE_ALIVE);
    ASSERT_FALSE(monsters.empty());
    BtlChara* monster = monsters.front();
    Chara* model = actor->getModel();
    ASSERT_NE(model, nullptr);
    // The actor is still grown from the last skill; the target stands where that skill put it.
    const auto grown = [&] {
        charas->setActor(actor);
        charas->setTarget(monster);
        model->setScale(Vector3(2.0f, 2.0f, 2.0f));
    };
    grown();
    const Vector3 home = monster->getModelHomePosition();
    monster->setModelPosition(home + Vector3(40.0f, 0.0f, 10.0f));
    BtlStateHelpSkillBefore help(b);
    help.update(kFrame);
    EXPECT_FLOAT_EQ(model->getScale().getX(), 1.0f) << "after the help";
    EXPECT_FLOAT_EQ(monster->getModelPosition().getX(), home.getX()) << "the target is back at its home";
    EXPECT_FLOAT_EQ(monster->getModelPosition().getZ(), home.getZ());
    // An event's variable 16 drops the target's action, 28 keeps the targets: either way the
    // actor's transform is undone.
    for (const int32_t var : {16, 28}) {
        SCOPED_TRACE(var);
        grown();
        b->setBattleVar(var, 1);
        BtlStateExecCommand exec(b);
        exec.enter();
        EXPECT_FLOAT_EQ(model->getScale().getX(), 1.0f);
        actor->getActionQueue().clear();
    }
}

TEST_F(BtlTurnFlowTest, ATargetListOverSeveralMonstersIsCountedWithItsCursorMoves) {
    // Encounter 39 brings three or four monsters; the member's first skill aims at one of them.
    GameModeBattle* b = pushBattle(39);
    ASSERT_NE(b, nullptr);
    BtlStateMgr* states = b->getStateMgr();
    ASSERT_NE(runUntilPartyTurn(b), nullptr) << "no command menu for a party member";
    press();
    press();
    ASSERT_EQ(states->getTop(), states->getState(11));
    const int32_t candidates = int32_t(b->getCmdSelect()->getCandidates().size());
    ASSERT_GE(candidates, 3);
    EXPECT_EQ(BtlRunStats::getTargetLists(), 1);
    EXPECT_EQ(BtlRunStats::getMostCandidates(), candidates);
    const BtlChara* first = b->getCharaMgr()->getTarget();
    platform::setScriptedKey(platform::kKeyDownArrow, true);
    frame(false);
    platform::setScriptedKey(platform::kKeyDownArrow, false);
    frame(false);
    EXPECT_EQ(BtlRunStats::getTargetCursorMoves(), 1);
    EXPECT_NE(b->getCharaMgr()->getTarget(), first) << "the cursor took the next monster as the target";
    // Back to the skill list and in again: a second list, the same candidates.
    cancel();
    press();
    ASSERT_EQ(states->getTop(), states->getState(11));
    EXPECT_EQ(BtlRunStats::getTargetLists(), 2);
    EXPECT_EQ(BtlRunStats::getMostCandidates(), candidates);
}

TEST_F(BtlTurnFlowTest, TheMenusOpenForTheirStatesAndCloseWhenThePlanIsDone) {
    btlhudtest::addFirstMenuLayout();
    btlhudtest::addSkillLayouts();
    GameModeBattle* b = pushBattle(0);
    ASSERT_NE(b, nullptr);
    BtlStateMgr* states = b->getStateMgr();
    BtlChara* actor = runUntilPartyTurn(b);
    ASSERT_NE(actor, nullptr) << "no command menu for a party member";
    BtlHudMgr* hud = b->getHudMgr();
    ambrix::AXLayout* first = hud->getLayout(1);
    ambrix::AXLayout* second = hud->getLayout(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->findPane("Root_btl_1st_menu")->isVisible()) << "the command menu opens for the member";

    press();
    ASSERT_EQ(states->getTop(), states->getState(9));
    EXPECT_TRUE(first->findAnimator("Tag_btl_1st_menu_enter")->isPlaying()) << "the decided command plays its enter";
    EXPECT_TRUE(second->findPane("Root_2nd_menu")->isVisible()) << "the skill list opens";

    press();
    ASSERT_EQ(states->getTop(), states->getState(11));
    const auto* target = static_cast<const BtlStateSelectTarget*>(states->getState(11));
    const auto* panel = hud->getPartAs<BtlHudTargetBase>(target->getPanelPart());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isOpen());
    EXPECT_EQ(hud->getCurrentTargetPanel(), panel) << "the HUD keeps the panel of the target choice";
    EXPECT_EQ(target->getPanelPart(),
              b->getCharaMgr()->getTarget()->getSide() == BTL_SIDE_PARTY ? BTL_HUD_TARGET_PARTY : BTL_HUD_TARGET_MONSTER);
    EXPECT_EQ(BtlRunStats::getTargetLists(), 0) << "a list of one monster is not a choice among several";

    // Back to the skill list and to the command menu: each shows again.
    cancel();
    ASSERT_EQ(states->getTop(), states->getState(9));
    EXPECT_TRUE(second->findPane("Root_2nd_menu")->isVisible());
    cancel();
    ASSERT_EQ(states->getTop(), states->getState(8));
    EXPECT_TRUE(first->findAnimator("Tag_btl_1st_menu_short_in")->isPlaying()) << "the menu comes back";

    // The whole plan decided: the command menu closes with its state.
    press();
    press();
    press();
    for (int32_t id : {8, 9, 11})
        EXPECT_NE(states->getTop(), states->getState(id)) << id;
    EXPECT_FALSE(first->findPane("Root_btl_1st_menu")->isVisible());
}

// The menus of a party turn tell the button-help bar what their buttons do: the command menu and
// the skill list caption decide; back is captioned where it takes something back (the list, not
// the turn's first command menu); the target choice leaves its buttons without captions. The bar
// composes its line from these captions.
TEST_F(BtlTurnFlowTest, EachMenuOfATurnCaptionsItsButtonsForTheHelpBar) {
    writePlain("Saves_EN/Text/strCombineAll.xml",
               "<root><t String_No='" + std::to_string(btlcaption::kDecide) + "' Text='Decide'/><t String_No='" +
                   std::to_string(btlcaption::kBack) + "' Text='Back'/><t String_No='" +
                   std::to_string(btlcaption::kMove) + "' Text='Move'/></root>");
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    writeFallbackHit();
    GameModeBattle* b = pushBattle(0);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(runUntilPartyTurn(b), nullptr);
    BtlStateMgr* states = b->getStateMgr();
    // One frame's captions of CIRCLE (decide) and CROSS (back), as the application clears them
    // at the start of every frame.
    const auto captions = [&] {
        ambrix::clearInputCaptions();
        frame(false);
        const char* decide = ambrix::getButtonCaption(1);
        const char* back = ambrix::getButtonCaption(2);
        return std::make_pair(std::string(decide != nullptr ? decide : ""), std::string(back != nullptr ? back : ""));
    };
    struct Menu {
        int32_t state;
        const char* decide;
        const char* back;
    };
    for (const Menu& menu : {Menu{8, "Decide", ""}, Menu{9, "Decide", "Back"}, Menu{11, "", ""}}) {
        ASSERT_EQ(states->getTop(), states->getState(menu.state));
        const auto [decide, back] = captions();
        EXPECT_EQ(decide, menu.decide) << "state " << menu.state;
        EXPECT_EQ(back, menu.back) << "state " << menu.state;
        if (menu.state != 11)
            press();
    }
    TextDataXml::releaseInstance();
}
