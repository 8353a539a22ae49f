// The steps around an action: the overdrive level choice with its cursor and its purchase, the
// confirmation of a guard, the link attack's partners, and the support members' escape after an
// action and return at a turn start.
#include <gtest/gtest.h>

#include <vector>

#include "BattleTestSupport.h"
#include "ambrix/input/Input.h"
#include "ambrix/system/AppProfile.h"
#include "battle/model/BtlBoss.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/model/chara/BtlCharaAction.h"
#include "battle/presentation/hud/BtlHudCommand.h"
#include "battle/flow/state/BtlStateEscapeSupport.h"
#include "battle/flow/state/BtlStateExecLink.h"
#include "battle/presentation/hud/BtlHudSkill.h"
#include "battle/flow/state/BtlStateSelectCharge.h"
#include "battle/flow/state/BtlStateSelectOverDrive.h"
#include "battle/flow/state/BtlStateSupportMacro.h"
#include "core/gamemode/GameModeFactory.h"
#include "data/battle/PartyData.h"
#include "event/chara/Chara.h"
#include "field/battle/BattleSetupFactory.h"
#include "platform/input/Input.h"
#include "save/sections/UserDataEvent.h"

namespace {

constexpr float kStepFrame = 1.0f / 60.0f;

class BtlActionStepsTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        GameModeBattle::registerCreator();
        platform::resetScriptedInput();
        ambrix::setInputProfile(&profile);
        ambrix::initInput();
        for (int32_t i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
        UserDataEvent::reset();
    }
    void TearDown() override {
        ambrix::shutdownInput();
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
        registerGameModeCreator(GAME_MODE_TYPE_BATTLE, nullptr);
        UserDataEvent::reset();
        BattleTest::TearDown();
    }
    // A frame as the application runs it: input, the animate pass, the update pass.
    void frame() {
        ambrix::updateInput();
        manager->animate(kStepFrame);
        manager->update(kStepFrame);
    }
    // One frame with the keys held, then one with none.
    void press(std::initializer_list<uint8_t> keys) {
        for (uint8_t key : keys)
            platform::setScriptedKey(key, true);
        frame();
        for (uint8_t key : keys)
            platform::setScriptedKey(key, false);
        frame();
    }
    // A battle of row 0 run until a party member's command menu is open.
    GameModeBattle* battleAtPartyMenu() {
        GAMEMODE_CREATE_DATA data;
        data.setBattle(createBattleSetup(0), &returnRecord, true, true, true);
        manager->requestPush(0, data);
        frame();
        auto* b = static_cast<GameModeBattle*>(manager->findMode(GAME_MODE_TYPE_BATTLE, 0));
        if (b == nullptr)
            return nullptr;
        BtlStateMgr* states = b->getStateMgr();
        for (int32_t i = 0; i < 3000; ++i) {
            const BtlChara* actor = b->getCharaMgr()->getActor();
            if (states->getTop() == states->getState(8) && actor != nullptr && actor->getSide() == BTL_SIDE_PARTY)
                return b;
            press({});
        }
        return nullptr;
    }
    // Moves the menu's cursor with the arrow keys until it rests on the command.
    bool moveMenuTo(GameModeBattle* b, int32_t command) {
        auto* menu = dynamic_cast<BtlHudCommand*>(b->getHudMgr()->getPart(5));
        for (int32_t i = 0; i < 12 && menu != nullptr; ++i) {
            if (menu->getKindAtCursor() == command)
                return true;
            press({i < 6 ? platform::kKeyDownArrow : platform::kKeyRightArrow});
        }
        return false;
    }
    // Opens the overdrive choice from the menu's overdrive slot.
    bool openOverDrive(GameModeBattle* b) {
        if (!moveMenuTo(b, BtlHudCommand::kCommandOverDrive))
            return false;
        press({platform::kKeyEnter});
        return b->getStateMgr()->getTop() == b->getStateMgr()->getState(13);
    }

    ambrix::AppProfile profile{nullptr};
};

TEST_F(BtlActionStepsTest, TheOverdriveCursorWrapsAndADecidedLevelBuysItsActions) {
    for (int32_t event : {BtlEtherMgr::kOverDriveEvent1, BtlEtherMgr::kOverDriveEvent2, BtlEtherMgr::kOverDriveEvent3})
        UserDataEvent::setExecuted(event, true, 0);
    GameModeBattle* b = battleAtPartyMenu();
    ASSERT_NE(b, nullptr);
    b->getEtherMgr()->setGauge(100.0f);
    ASSERT_TRUE(openOverDrive(b));
    const auto* state = static_cast<const BtlStateSelectOverDrive*>(b->getStateMgr()->getState(13));
    ASSERT_EQ(state->getLevelCount(), 3);
    // The skill panel opens on the overdrive menu and closes once the bought level's event ends.
    const auto* panel = b->getHudMgr()->getPartAs<BtlHudSkill>(BTL_HUD_SKILL);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getMenuKind(), 3);
    struct Step {
        std::initializer_list<uint8_t> keys;
        int32_t level;
    };
    // Down from the first level wraps to the third; up from there wraps back; up and down in one
    // frame move one level down.
    const Step steps[] = {{{platform::kKeyDownArrow}, 2},
                          {{platform::kKeyUpArrow}, 0},
                          {{platform::kKeyUpArrow, platform::kKeyDownArrow}, 2},
                          {{platform::kKeyUpArrow}, 0},
                          {{platform::kKeyUpArrow}, 1}};
    for (const Step& step : steps) {
        press(step.keys);
        EXPECT_EQ(state->getLevel(), step.level);
    }
    // Level 2 costs 60 of the gauge's 100 and grants two more actions.
    const int32_t actions = b->getPartyList()->getActionCount();
    press({platform::kKeyEnter});
    EXPECT_TRUE(state->isDecided());
    EXPECT_FLOAT_EQ(b->getEtherMgr()->getGauge(), 40.0f);
    EXPECT_EQ(b->getPartyList()->getActionCount(), actions + 2);
    // The overdrive event plays; then the choice closes back to the menu.
    for (int32_t i = 0; i < 600 && b->getStateMgr()->getTop() == state; ++i)
        press({platform::kKeyDownArrow});
    EXPECT_EQ(b->getStateMgr()->getTop(), b->getStateMgr()->getState(8));
    EXPECT_EQ(state->getLevel(), 1);
    EXPECT_EQ(panel->getMenuKind(), -1);
}

TEST_F(BtlActionStepsTest, ALevelTheGaugeCannotPayIsRefusedAndOneLevelDoesNotMove) {
    UserDataEvent::setExecuted(BtlEtherMgr::kOverDriveEvent1, true, 0);
    GameModeBattle* b = battleAtPartyMenu();
    ASSERT_NE(b, nullptr);
    b->getEtherMgr()->setGauge(30.0f);
    ASSERT_TRUE(openOverDrive(b));
    const auto* state = static_cast<const BtlStateSelectOverDrive*>(b->getStateMgr()->getState(13));
    ASSERT_EQ(state->getLevelCount(), 1);
    press({platform::kKeyDownArrow});
    press({platform::kKeyUpArrow});
    EXPECT_EQ(state->getLevel(), 0);
    b->getEtherMgr()->setGauge(29.0f);
    const int32_t actions = b->getPartyList()->getActionCount();
    press({platform::kKeyEnter});
    EXPECT_FALSE(state->isDecided());
    EXPECT_EQ(b->getPartyList()->getActionCount(), actions);
    EXPECT_FLOAT_EQ(b->getEtherMgr()->getGauge(), 29.0f);
    press({platform::kKeyEscape});
    EXPECT_EQ(b->getStateMgr()->getTop(), b->getStateMgr()->getState(8));
}

TEST_F(BtlActionStepsTest, AGuardIsConfirmedOrTakenBackWithItsTimelineCost) {
    UserDataEvent::setExecuted(BtlHudCommand::kChargeUnlockEvent, true, 0);
    GameModeBattle* b = battleAtPartyMenu();
    ASSERT_NE(b, nullptr);
    BtlChara* actor = b->getCharaMgr()->getActor();
    ASSERT_TRUE(moveMenuTo(b, BtlHudCommand::kCommandGuard));
    press({platform::kKeyEnter});
    const auto* confirm = static_cast<const BtlStateSelectCharge*>(b->getStateMgr()->getState(12));
    ASSERT_EQ(b->getStateMgr()->getTop(), confirm);
    EXPECT_EQ(confirm->getCaption(), BtlStateSelectCharge::kGuardCaption);
    // The skill panel opens on the command's menu (the ether-charge slot) and closes either way.
    const auto* panel = b->getHudMgr()->getPartAs<BtlHudSkill>(BTL_HUD_SKILL);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getMenuKind(), 2);
    ASSERT_NE(actor->getLastAction(), nullptr);
    EXPECT_EQ(actor->getLastAction()->getRequestedKind(), BTL_ACTION_GUARD);
    // Cancel takes the guard back and returns to the menu.
    press({platform::kKeyEscape});
    EXPECT_EQ(b->getStateMgr()->getTop(), b->getStateMgr()->getState(8));
    EXPECT_EQ(actor->getLastAction(), nullptr);
    EXPECT_EQ(panel->getMenuKind(), -1);
    // Decided, the guard runs: the turn goes on past the preparation.
    press({platform::kKeyEnter});
    ASSERT_EQ(b->getStateMgr()->getTop(), confirm);
    EXPECT_EQ(panel->getMenuKind(), 2);
    b->getStateMgr()->clearPushTrace();
    press({platform::kKeyEnter});
    EXPECT_EQ(panel->getMenuKind(), -1);
    const std::deque<int32_t>& trace = b->getStateMgr()->getPushTrace();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[0], 15);
    EXPECT_EQ(trace[1], 16);
}

using BtlSupportStepsTest = btltest::BattleTest;

TEST_F(BtlSupportStepsTest, TheLinkAttacksPartnersAreTheOtherTwoMainMembers) {
    makeBattle();
    for (int32_t member = 0; member < 3; ++member)
        ASSERT_NE(addParty(member, member, 10), nullptr);
    BtlChara* main[3];
    for (int32_t id = 0; id < 3; ++id) {
        main[id] = charas().findByCharaId(id);
        ASSERT_NE(main[id], nullptr) << id;
    }
    auto* link = static_cast<BtlStateExecLink*>(battle->getStateMgr()->getState(26));
    struct Case {
        int32_t acting;
        BtlChara* partner1;
        BtlChara* partner2;
    };
    const Case cases[] = {{0, main[1], main[2]}, {1, main[0], main[2]}, {2, main[0], main[1]}};
    for (const Case& c : cases) {
        link->assignPartners(c.acting);
        EXPECT_EQ(charas().getPartner1(), c.partner1) << c.acting;
        EXPECT_EQ(charas().getPartner2(), c.partner2) << c.acting;
    }
    // Any other character keeps the partners as they are.
    link->assignPartners(7);
    EXPECT_EQ(charas().getPartner1(), main[0]);
    EXPECT_EQ(charas().getPartner2(), main[1]);
}

class BtlSupportEscapeTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        ASSERT_TRUE(writeDemoPartyTables(demoSink()));
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        makeBattle();
        first = addParty(0, 0, 10);
        second = addParty(1, 1, 10);
        ASSERT_NE(addMonster(10), nullptr);
    }
    void TearDown() override {
        PartyData::releaseInstance();
        BattleTest::TearDown();
    }
    BtlSupportChara* addSupport(BtlChara* owner, int32_t supportId) {
        auto* support = createGameObject<BtlSupportChara>(owner, supportId);
        owner->addSupport(support);
        return support;
    }
    BtlChara* first = nullptr;
    BtlChara* second = nullptr;
};

TEST_F(BtlSupportEscapeTest, MembersWhoseGaugeJustFellLeaveInTargetOrderAndTheRolesComeBack) {
    BtlSupportChara* a0 = addSupport(first, 0);
    BtlSupportChara* a1 = addSupport(first, 1);
    BtlSupportChara* a2 = addSupport(first, 2);
    BtlSupportChara* b0 = addSupport(second, 3);
    // a2 was already away before the action: it does not leave again.
    a2->damage(100000);
    a2->updateActive();
    for (BtlSupportChara* support : {a0, a1, b0})
        support->damage(100000);
    // The monster's action hit both members.
    BtlChara* monster = charas().getCharas().back();
    ASSERT_EQ(monster->getSide(), BTL_SIDE_MONSTER);
    charas().setActor(monster);
    charas().setTarget(first);
    battle->getCmdSelect()->build(0, 0);
    std::vector<BtlChara*> list;
    battle->getCmdSelect()->resolveTargets(first->getBattleId(), 2);
    battle->getCmdSelect()->copyTargets(list);
    ASSERT_EQ(list.size(), 2u);

    // The leavers in the order of the action's targets, each member's list in order; a2 was away.
    std::vector<BtlSupportChara*> expected;
    for (const BtlChara* target : list)
        for (BtlSupportChara* support : target->getSupports())
            if (support != a2)
                expected.push_back(support);
    ASSERT_EQ(expected.size(), 3u);

    BtlStateMgr* states = battle->getStateMgr();
    states->resetAndPush(24);
    auto* escape = static_cast<BtlStateEscapeSupport*>(states->getState(24));
    // The first leaves now; the others wait their turn.
    EXPECT_TRUE(escape->isWaitingEvent());
    EXPECT_FALSE(expected[0]->isActive());
    EXPECT_EQ(expected[0]->getTurns(), 0);
    EXPECT_EQ(escape->getLeaving(), (std::vector<BtlSupportChara*>{expected[1], expected[2]}));
    EXPECT_FALSE(escape->hasTransition());
    escape->setWaitingEvent(false);
    escape->update(kStepFrame);
    EXPECT_EQ(escape->getLeaving(), (std::vector<BtlSupportChara*>{expected[2]}));
    escape->setWaitingEvent(false);
    escape->update(kStepFrame);
    EXPECT_TRUE(escape->getLeaving().empty());
    EXPECT_FALSE(escape->hasTransition());
    // The macros played with the members' characters as actors; the action's roles come back.
    charas().setActor(nullptr);
    escape->setWaitingEvent(false);
    escape->update(kStepFrame);
    EXPECT_EQ(charas().getActor(), monster);
    EXPECT_EQ(charas().getTarget(), first);
    int32_t action = -1;
    int32_t id = -1;
    escape->getTransition(action, id);
    EXPECT_EQ(id, BtlStateEscapeSupport::kCheckPowerState);
    EXPECT_FALSE(a2->isActive());

    // At a turn start the member away for its turns returns with a full gauge.
    charas().setActor(first);
    for (int32_t turn = 0; turn < a0->getReturnTurns(); ++turn)
        a0->countTurn();
    ASSERT_TRUE(a0->isReadyToReturn());
    states->resetAndPush(7);
    BtlState* back = states->getState(7);
    EXPECT_TRUE(a0->isActive());
    EXPECT_EQ(a0->getGauge(), a0->getGaugeMax());
    EXPECT_TRUE(back->isWaitingEvent());
    back->setWaitingEvent(false);
    back->update(kStepFrame);
    back->getTransition(action, id);
    EXPECT_EQ(id, 8);
    EXPECT_EQ(charas().countKind(BTL_SIDE_SUPPORT), 0);
    EXPECT_TRUE(battle->getHudMgr()->isBasicOpen()) << "the HUD frame is back for the command menu";

    // A decided battle skips the escape.
    a1->revive();
    a1->damage(100000);
    std::vector<BtlChara*> monsters;
    charas().collectCharas(monsters, BtlCharaMgr::kSelectMonsters, 0);
    for (BtlChara* m : monsters)
        m->setFlag(BTL_FLAG_ALIVE, false);
    states->resetAndPush(24);
    EXPECT_TRUE(a1->isActive());
    escape->getTransition(action, id);
    EXPECT_EQ(id, BtlStateEscapeSupport::kCheckPowerState);
}

TEST_F(BtlSupportEscapeTest, AMemberLeavesWithoutItsSceneWhenTheManagerHasNoRoomForIt) {
    BtlSupportChara* support = addSupport(first, 0);
    support->damage(100000);
    while (!charas().isFull())
        ASSERT_GE(charas().createEffectChara(900, Vector3(0.0f, 0.0f, 0.0f)), 0);
    charas().setActor(charas().getCharas()[2]);
    charas().setTarget(first);
    battle->getCmdSelect()->build(0, 0);
    battle->getCmdSelect()->resolveTargets(first->getBattleId(), 0);
    ASSERT_EQ(battle->getCmdSelect()->getTargets().size(), 1u);
    BtlStateMgr* states = battle->getStateMgr();
    states->resetAndPush(24);
    BtlState* escape = states->getState(24);
    EXPECT_FALSE(support->isActive());
    EXPECT_FALSE(escape->isWaitingEvent());
    int32_t action = -1;
    int32_t id = -1;
    escape->getTransition(action, id);
    EXPECT_EQ(id, BtlStateEscapeSupport::kCheckPowerState);
}

TEST_F(BtlSupportEscapeTest, AMemberPlaysItsMacroOpaqueAndWithoutAPartnerModelThatMirrorsIt) {
    // Support member 0 stands for a character that a partner model mirrors.
    constexpr int32_t kMirroredChara = 146;
    const_cast<SupportDataRecord*>(PartyData::getInstance()->getSupportData(0))->charaId = kMirroredChara;
    BtlSupportChara* support = addSupport(first, 0);
    ASSERT_EQ(support->getCharaId(), kMirroredChara);
    BtlChara* shown = charas().findByBattleId(charas().createSupportChara(kMirroredChara, Vector3(), false));
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->getModel(), nullptr);
    Chara* partner = btltest::recordChara(0, kMirroredChara, 0, nullptr, -1, false);
    ASSERT_NE(partner, nullptr);
    shown->getModel()->addWeaponChara(partner, nullptr);
    ASSERT_EQ(shown->getPartnerModel(), partner);
    shown->setModelVisible(false);
    BtlStateEscapeSupport state(battle);
    ASSERT_EQ(showSupportMacro(state, *support, support->getEscapeMacro()), shown);
    EXPECT_TRUE(shown->getModel()->isShown()) << "the member's own model plays the macro";
    EXPECT_FALSE(partner->isShown());
    EXPECT_TRUE(state.isWaitingEvent());
    // Without a partner model nothing is hidden; a fade still running on the member's body does
    // not take the colour the macro starts from away.
    BtlSupportChara* plain = addSupport(first, 1);
    BtlChara* body = charas().findByBattleId(charas().createSupportChara(plain->getCharaId(), Vector3(), false));
    ASSERT_NE(body, nullptr);
    body->fadeModelColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f), 1.0f, 0);
    BtlChara* plainShown = showSupportMacro(state, *plain, plain->getEscapeMacro());
    ASSERT_EQ(plainShown, body);
    ASSERT_EQ(plainShown->getPartnerModel(), nullptr);
    EXPECT_TRUE(plainShown->getModel()->isShown());
    EXPECT_FALSE(plainShown->getModel()->isColorFading());
    EXPECT_FLOAT_EQ(plainShown->getModel()->getColor()[3], 1.0f);
}

} // namespace

// The skill list stays up while its state is on the stack (the target cursor is pushed over it)
// and closes when the state leaves with the list still open: the plan went on past the target
// choice, and the rows must not stay over the turn that follows.
TEST_F(BtlActionStepsTest, LeavingTheSkillChoiceWithItsListOpenClosesTheList) {
    UserDataEvent::setExecuted(BtlHudCommand::kChargeUnlockEvent, true, 0);
    GameModeBattle* b = battleAtPartyMenu();
    ASSERT_NE(b, nullptr);
    auto* panel = static_cast<BtlHudSkill*>(b->getHudMgr()->openPart(BTL_HUD_SKILL));
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(panel->getMenuKind(), 0);
    BtlState* choice = b->getStateMgr()->getState(9);
    ASSERT_NE(choice, nullptr);
    choice->exit();
    EXPECT_EQ(panel->getMenuKind(), -1);
}
