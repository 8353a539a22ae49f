// The skill list state.
#include "battle/flow/state/BtlStateSelectSkill.h"

#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/BtlMenuCaptions.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaActions.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/presentation/hud/BtlHudBgEff.h"
#include "battle/presentation/hud/BtlHudCommand.h"
#include "battle/presentation/hud/BtlHudSkill.h"
#include "ui/nodes/UIScreenPointer.h"

namespace {

constexpr int32_t kSkillMenuPart = 8;
constexpr int32_t kCommandPartOfSkills = 5;

BtlHudSkill* skillList(GameModeBattle* battle) {
    BtlHudMgr* hud = battle->getHudMgr();
    return hud != nullptr ? dynamic_cast<BtlHudSkill*>(hud->getPart(kSkillMenuPart)) : nullptr;
}

} // namespace

// Builds the list for the command under the menu cursor, binds the pad controller to it, and
// previews the first row's cost on the timeline.
void BtlStateSelectSkill::enter() {
    GameModeBattle* battle = getBattle();
    BtlHudMgr* hud = battle->getHudMgr();
    const auto* commands = hud != nullptr ? dynamic_cast<BtlHudCommand*>(hud->getPart(kCommandPartOfSkills)) : nullptr;
    // The cursor slot itself picks the list, so slot 1 opens list 1. Without a menu it falls back
    // to list 0.
    const int32_t list = commands != nullptr ? commands->getCursor() : 0;
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    BtlHudSkill* skills = skillList(battle);
    m_count = skills != nullptr ? skills->setupSkillList(actor, list) : 0;
    // A missing panel also gives a count of 0 and leaves here, which is why skills is used below
    // without another null test.
    if (m_count == 0) {
        setTransition(BTL_TRANSITION_POP, -1);
        return;
    }
    // One column with a row for each skill. The size is set before the position and the scroll,
    // which depend on it.
    m_controller.setSize(1, m_count, "");
    // Decide and back carry their captions to the button-help bar; the rows carry none.
    m_controller.setButtonText(ambrix::AXPadController::kOptionDecide, true, btlcaption::kDecide);
    m_controller.setButtonText(ambrix::AXPadController::kOptionCancel, true, btlcaption::kBack);
    m_controller.setOption(ambrix::AXPadController::kOptionLeftRightPages, true, "");
    m_controller.setOption(3, false, "");
    // Rows the actor cannot afford stay in the list but cannot be chosen.
    skills->bindPad(&m_controller);
    m_controller.setPageSize(kPageSize);
    m_controller.setPosition(0, 0);
    m_controller.updateScroll();
    if (hud != nullptr) {
        hud->openPart(BTL_HUD_SKILL);
        if (BtlHudBgEff* background = hud->getPartAs<BtlHudBgEff>(BTL_HUD_BG_EFF))
            background->playTransition(1, false);
    }
    skills->selectSkill(0);
    if (BtlTimeline* timeline = battle->getTimeline())
        timeline->previewCost(actor, float(skills->getListedSkillWait(0)));
}

// Runs when the target choice is cancelled. The row saved by update() is taken off m_positions and
// selected again; with no saved row, only the panel is reopened.
void BtlStateSelectSkill::resume() {
    BtlHudMgr* hud = getBattle()->getHudMgr();
    if (hud != nullptr)
        hud->openPart(BTL_HUD_SKILL);
    if (m_positions.empty())
        return;
    m_controller.setPosition(0, m_positions.back());
    m_positions.pop_back();
    // The scroll is recalculated for the restored row first, because the panel takes its top index
    // from the controller.
    m_controller.updateScroll();
    if (BtlHudSkill* skills = skillList(getBattle())) {
        skills->setTopIndex(m_controller.getScrollTop());
        skills->selectSkill(m_controller.getRow());
    }
}

void BtlStateSelectSkill::exit() {
    BtlHudSkill* skills = skillList(getBattle());
    if (skills == nullptr || skills->getMenuKind() < 0)
        return;
    skills->setListVisible(false);
    skills->closeSkillList();
}

// The controller's result picks the path: 1 goes back, 2 redraws after a cursor move, 0 decides
// the current row, and anything else leaves the list as it is.
bool BtlStateSelectSkill::update(float dt) {
    GameModeBattle* battle = getBattle();
    const int32_t result = m_controller.update(dt);
    const int32_t row = m_controller.getRow();
    BtlHudSkill* skills = skillList(battle);
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    // No action has been appended for the current row yet, so going back has nothing to remove
    // from the actor.
    if (result == 1) {
        if (skills != nullptr)
            skills->backToFirstMenu();
        setTransition(BTL_TRANSITION_POP, -1);
        return true;
    }
    // Selection and cost preview follow the cursor, so the timeline shows the wait of the
    // highlighted skill before it is chosen.
    if (result == 2 && skills != nullptr) {
        skills->setTopIndex(m_controller.getScrollTop());
        skills->selectSkill(row);
        if (BtlTimeline* timeline = battle->getTimeline())
            timeline->previewCost(actor, float(skills->getListedSkillWait(row)));
    }
    if (result != 0)
        return true;
    const int32_t index = skills != nullptr ? skills->getListedSkill(row) : -1;
    const BtlPartyList* plan = battle->getPartyList();
    // A press on a row the plan cannot afford is dropped without any change. A missing panel gives
    // index -1 and ends here too; without a plan there is no cost check.
    if (actor == nullptr || index < 0 || (plan != nullptr && !plan->canAfford(actor, index)))
        return true;
    m_positions.push_back(row);
    // The action and its pending cost are added as a pair. Cancelling in the target state pops
    // both again, so a change to one side needs the same change on the other.
    actor->appendAction(BTL_ACTION_SKILL, index, 0, nullptr, 0);
    if (BtlTimeline* timeline = battle->getTimeline())
        timeline->pushPendingCost(actor, float(BtlCharaActionSkill::previewWait(actor, actor->getBattle(), index)));
    if (skills != nullptr)
        skills->playDecided(row);
    setTransition(BTL_TRANSITION_PUSH, kTargetState);
    return true;
}

bool BtlStateSelectSkill::render() {
    UIScreenPointer::update(0.0f);
    return true;
}
