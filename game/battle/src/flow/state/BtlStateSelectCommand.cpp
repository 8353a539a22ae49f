// The command menu state.
#include "battle/flow/state/BtlStateSelectCommand.h"

#include <initializer_list>

#include "ambrix/input/Input.h"
#include "battle/model/BtlBoss.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/BtlMenuCaptions.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/presentation/hud/BtlHudBgEff.h"
#include "battle/presentation/hud/BtlHudCommand.h"
#include "battle/presentation/voice/BtlVoice.h"
#include "data/sound/SeRequest.h"
#include "data/text/PadCaptions.h"

namespace {

constexpr int32_t kCommandMenuPart = 5;
constexpr int32_t kButtonTriangle = 3;
constexpr int32_t kButtonLeft = 12;
constexpr int32_t kButtonRight = 13;
constexpr int32_t kButtonUp = 14;
constexpr int32_t kButtonDown = 15;
constexpr int32_t kDirectionDecide = 4;
constexpr int32_t kDirectionCancel = 5;
constexpr int32_t kPressed = 1;
constexpr float kMenuReturnSeconds = 0.25f;

// Steps through a slot table from the slot by step; the same slot when it is not in the table or
// the walk comes back to it without an enabled slot.
int32_t stepInSlotTable(const BtlHudCommand& menu, const int32_t* table, int32_t n, int32_t cursor, int32_t step) {
    // A cursor that is not in the table leaves position at -1, which must be caught before the
    // walk, since the loop below ends only when it meets the cursor again or an offered slot.
    int32_t position = -1;
    for (int32_t i = 0; i < n; ++i)
        if (table[i] == cursor)
            position = i;
    if (position < 0)
        return cursor;
    // The step must be positive, because the remainder of a negative sum would index in front of
    // the table. It must also share no factor with n, so that the walk reaches the whole table and
    // returns to the cursor. Step 2 in a table of 3 walks backwards: from index 0 in {0, 1, 4} it
    // tries slot 4, then slot 1, then meets slot 0 and stops.
    for (int32_t i = (position + step) % n;; i = (i + step) % n) {
        // This test comes before isOffered(), so the walk ends even when the cursor's own slot is
        // not offered.
        if (table[i] == cursor)
            return cursor;
        if (menu.isOffered(table[i]))
            return table[i];
    }
}

int32_t countOffered(const BtlHudCommand& menu) {
    int32_t offered = 0;
    for (int32_t slot = 0; slot < BtlHudCommand::kSlotCount; ++slot)
        if (menu.isOffered(slot))
            ++offered;
    return offered;
}

} // namespace

// Works out the target slot without touching the menu; update() applies the result. Up and down
// swap within a pair, left and right walk the current column, and a press that moves nothing falls
// back to a wider search. With every slot offered, down from slot 0 gives 3, and right from slot 1
// in the left column goes from index 1 to (1 + 2) % 3 = 0, so to slot 0.
int32_t BtlStateSelectCommand::moveCursor(const BtlHudCommand& menu, int32_t cursor, bool leftColumn,
                                          const CursorInput& input) {
    static constexpr int32_t kPairA[] = {0, 3};
    static constexpr int32_t kPairB[] = {1, 2};
    static constexpr int32_t kLeftColumn[] = {0, 1, 4};
    static constexpr int32_t kRightColumn[] = {3, 2, 4};
    int32_t moved = cursor;
    // Up and down share one step, since a pair has only two slots and both directions lead to the
    // other one. Slot 4 belongs to no pair and stays where it is here.
    if (input.up || input.down) {
        if (cursor == 0 || cursor == 3)
            moved = stepInSlotTable(menu, kPairA, 2, cursor, 1);
        else if (cursor == 1 || cursor == 2)
            moved = stepInSlotTable(menu, kPairB, 2, cursor, 1);
    }
    // The horizontal step is tried only if the vertical one moved nothing, so up or down wins when
    // both axes are pressed. Right wins over left in the same way. A cursor outside the chosen
    // column comes back unchanged.
    if (moved == cursor && (input.right || input.left)) {
        const int32_t* column = leftColumn ? kLeftColumn : kRightColumn;
        moved = stepInSlotTable(menu, column, 3, cursor, input.right ? 2 : 1);
    }
    const bool pressed = input.up || input.down || input.right || input.left;
    // Slot 4 has to be kept out: the search runs through slots 0 to 3 only, so it would never meet
    // a cursor of 4 and could not end if none of them were offered. From slot 0 it tries 2, then
    // 3, and stops at 0.
    if (pressed && moved == cursor && cursor != 4) {
        // No partner in the direction: the diagonal slot or the next enabled one after it.
        for (int32_t slot = (cursor + 2) % 4; slot != cursor; slot = (slot + 1) % 4)
            if (menu.isOffered(slot))
                return slot;
    }
    return moved;
}

// The part is looked up on each call and nothing is cached. The result is null without a HUD or
// when the part is missing or of another type, so callers check it before use.
BtlHudCommand* BtlStateSelectCommand::menu() const {
    BtlHudMgr* hud = getBattle()->getHudMgr();
    return hud != nullptr ? dynamic_cast<BtlHudCommand*>(hud->getPart(kCommandMenuPart)) : nullptr;
}

// Settles first whether the player has anything to choose. A missing actor, an automatic turn, an
// action already under way and a turn that can only wait each set a transition and return before
// the menu part is opened.
void BtlStateSelectCommand::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    if (actor == nullptr) {
        setTransition(BTL_TRANSITION_RESET, kBeforeSkillState);
        return;
    }
    actor->setVar(30, -1);
    BtlTimeline* timeline = battle->getTimeline();
    if (timeline != nullptr && timeline->isAutomaticTurn()) {
        timeline->prepareAutomaticAction();
        setTransition(BTL_TRANSITION_RESET, kBeforeSkillState);
        return;
    }
    // The actor's own decision is made before getCurrentActionKind() is read below, where a kind
    // other than -1 skips the menu.
    actor->decideAction();
    BtlPartyList* plan = battle->getPartyList();
    // A new turn plan: no decision of this turn to take back.
    if (plan == nullptr || plan->isQueueEmpty())
        m_decided.clear();
    const bool party = actor->getSide() == BTL_SIDE_PARTY;
    // A count of zero marks a turn that has had no grant yet. When the target state leads back
    // here for the next action, the count is already above zero, so neither the grant nor the live
    // trigger is repeated.
    if (plan != nullptr && plan->getActionCount() == 0) {
        if (actor->getCurrentActionKind() != -1) {
            setTransition(BTL_TRANSITION_RESET, kBeforeSkillState);
            return;
        }
        // Only a party actor is granted a planned action: the menu offers any other side its skill
        // slots, so a grant here would let the player command it and leave the party's plan counted.
        if (party) {
            if (BtlLiveMgr* live = battle->getLiveMgr())
                live->trigger(1);
            if (actor->isInState(BTL_STATE_CAN_ACT))
                charas->callReadySupports(actor);
            plan->addActions(1);
            // showActionsLeft() shows the count minus the step, so a new grant also needs the step
            // put back to its start.
            plan->resetStep();
        }
    }
    BtlHudCommand* commands = menu();
    // A missing menu counts as nothing offered, which sends the actor into the wait below instead
    // of into a menu that cannot be shown.
    const int32_t enabled = commands != nullptr ? commands->setupForChara(actor) : 0;
    if (commands != nullptr)
        commands->selectFirstOffered();
    // Nothing to choose (a monster without an action of its own chooses nothing here): it waits.
    // A non-party actor waits even with slots offered, since its slots are no command of the player.
    if ((enabled == 0 || !party) && (plan == nullptr || plan->isQueueEmpty())) {
        // Only an empty queue gets here. Once a decision is queued the menu stays open even with
        // nothing offered, so that cancel() can still take that decision back. The actor becomes
        // its own target, because a wait is aimed at nobody else.
        actor->pushAction(BTL_ACTION_WAIT, 0, 0, nullptr, 0);
        charas->setChosenTarget(actor);
        charas->setTarget(actor);
        actor->retargetCurrentAction(actor->getBattleId());
        if (BtlHudMgr* hud = battle->getHudMgr())
            hud->playBasicOut(); // the frame slides out as before any action
        setTransition(BTL_TRANSITION_RESET, kExecState);
        return;
    }
    if (BtlHudMgr* hud = battle->getHudMgr()) {
        hud->openPart(BTL_HUD_COMMAND);
        hud->openPart(BTL_HUD_BG_EFF);
        if (BtlHudBgEff* background = hud->getPartAs<BtlHudBgEff>(BTL_HUD_BG_EFF))
            background->playTransition(0, false);
    }
    showActionsLeft(commands);
    // The voice line is left out in boss battles and for an actor that cannot act; a missing boss
    // object counts as an ordinary battle.
    const BtlBoss* boss = battle->getBoss();
    if ((boss == nullptr || !boss->isBossBattle()) && party && actor->isInState(BTL_STATE_CAN_ACT))
        BtlVoice::playOccasion(actor, BtlVoice::commandKind(actor->getFlag(BTL_FLAG_PINCH)));
    charas->showAll();
    // Has to follow selectFirstOffered(), as the kind is read at the cursor. decide() branches on
    // this stored id and does not ask the menu again.
    m_commandId = commands != nullptr ? commands->getKindAtCursor() : -1;
    // Slot 4 stands in both column tables, so the slot alone does not tell the column; the
    // previous column is handed over with it.
    m_leftColumn = columnOf(commands != nullptr ? commands->getCursor() : 0, m_leftColumn);
}

// Shows a number only when more than one action was granted: with 3 granted and the step at 1 it
// shows 2. With a single action it leaves the display as it is, which is why cancel() hides the
// number itself.
void BtlStateSelectCommand::showActionsLeft(BtlHudCommand* commands) const {
    const BtlPartyList* plan = getBattle()->getPartyList();
    if (commands != nullptr && plan != nullptr && plan->getActionCount() > 1)
        commands->showOverdriveNumber(plan->getActionCount() - plan->getStep());
}

bool BtlStateSelectCommand::animate(float dt) {
    if (BtlCmdSelect* select = getBattle()->getCmdSelect())
        select->update(dt);
    return true;
}

// Closes the command part alone. The background effect opened by enter() stays open, and the
// states that follow play their transitions on it.
void BtlStateSelectCommand::exit() {
    if (BtlHudMgr* hud = getBattle()->getHudMgr())
        hud->closePart(BTL_HUD_COMMAND);
}

// Brings the menu back after a pushed state has popped. It does not call setupForChara(), so a
// state that changes what the actor may choose has to rebuild the menu before it pops, as the
// overdrive state does.
void BtlStateSelectCommand::resume() {
    BtlHudCommand* commands = menu();
    if (commands == nullptr)
        return;
    // The cursor is read before show() and set again after it, so the player returns to the same
    // command whatever show() does to the position.
    const int32_t cursor = commands->getCursor();
    commands->show(kMenuReturnSeconds);
    commands->moveCursor(cursor);
    m_leftColumn = columnOf(cursor, m_leftColumn);
    m_commandId = commands->getKindAtCursor();
    BtlHudMgr* hud = getBattle()->getHudMgr();
    if (BtlHudBgEff* background = hud != nullptr ? hud->getPartAs<BtlHudBgEff>(BTL_HUD_BG_EFF) : nullptr)
        background->playTransition(1, true);
    BtlCharaMgr* charas = getBattle()->getCharaMgr();
    if (BtlTimeline* timeline = getBattle()->getTimeline(); timeline != nullptr && charas != nullptr)
        timeline->placeCharaIcon(charas->getActor(), true);
    if (charas != nullptr)
        charas->showAll();
    showActionsLeft(commands);
    const BtlPartyList* plan = getBattle()->getPartyList();
    // A count of 4 is, for example, the one action granted by enter() plus the three bought with a
    // third-level overdrive.
    if (plan != nullptr && plan->getActionCount() == 4 && plan->getStep() == 1)
        if (BtlLiveMgr* live = getBattle()->getLiveMgr())
            live->trigger(5);
}

// Acts on the stored command id. Guard and escape push their action here and go on to the confirm
// state, while a skill gets its action later, when a row of the skill list is chosen. Only a
// refused overdrive clears ok.
void BtlStateSelectCommand::decide(BtlChara* actor) {
    GameModeBattle* battle = getBattle();
    BtlHudCommand* commands = menu();
    m_decided.push_back(Decided{commands != nullptr ? commands->getCursor() : 0, actor});
    bool ok = true;
    switch (m_commandId) {
    case BtlHudCommand::kCommandSkill:
        setTransition(BTL_TRANSITION_PUSH, kSkillState);
        break;
    case BtlHudCommand::kCommandGuard:
        // The action is pushed first because its wait is the cost shown on the timeline. Without
        // an action or a timeline the preview is left out, but the confirm state still follows.
        if (BtlCharaAction* action = actor->pushAction(BTL_ACTION_GUARD, 1, 0, nullptr, 0))
            if (BtlTimeline* timeline = battle->getTimeline()) {
                // The card moves to where the guard's wait puts the actor while it is confirmed.
                timeline->pushPendingCost(actor, float(action->getWait()));
                timeline->placeCharaIcon(actor);
            }
        setTransition(BTL_TRANSITION_PUSH, kConfirmState);
        break;
    case BtlHudCommand::kCommandEscape: {
        BtlCharaMgr* charas = battle->getCharaMgr();
        // The escape races the fastest monster.
        const int32_t fastest = charas != nullptr ? charas->maxParam(BTL_SIDE_MONSTER, 7) : 0;
        actor->pushAction(BTL_ACTION_ESCAPE, fastest, 0, nullptr, 0);
        setTransition(BTL_TRANSITION_PUSH, kConfirmState);
        break;
    }
    case BtlHudCommand::kCommandOverDrive: {
        const BtlPartyList* plan = battle->getPartyList();
        const BtlEtherMgr* ether = battle->getEtherMgr();
        // Asks only for room for one more action, the smallest purchase. Whether the chosen level
        // can be paid is decided by payOverDrive() in the overdrive state.
        if (plan != nullptr && plan->canAddActions(1) && ether != nullptr && ether->canOverDrive(actor))
            setTransition(BTL_TRANSITION_PUSH, kOverDriveState);
        else
            ok = false;
        break;
    }
    case BtlHudCommand::kCommandInfo:
        setTransition(BTL_TRANSITION_PUSH, kInfoState);
        break;
    default:
        break;
    }
    // A refused overdrive skips this block, so the menu stays up for another choice.
    if (ok && commands != nullptr) {
        commands->hide(0.0f);
        commands->playEnter();
    }
    SoundUtil::playSe(ok ? kDecideSe : kRefuseSe);
}

// Takes back one thing per press. Queued decisions go first, the latest before the earlier ones;
// once the queue is empty, the whole overdrive is given up.
void BtlStateSelectCommand::cancel(BtlChara* actor) {
    GameModeBattle* battle = getBattle();
    BtlPartyList* plan = battle->getPartyList();
    BtlHudCommand* commands = menu();
    if (plan == nullptr || plan->isQueueEmpty()) {
        if (plan != nullptr && plan->getActionCount() > 1) {
            // setupForChara() rebuilds the menu below, so the cursor is saved here and put back
            // afterwards.
            const int32_t cursor = commands != nullptr ? commands->getCursor() : 0;
            // The count is kept before addActions() lowers it, since the refund needs the old
            // value. With 4 granted, addActions(-3) leaves the one free action and 3 levels are
            // refunded.
            const int32_t granted = plan->getActionCount();
            plan->addActions(1 - granted);
            // The overdrive levels bought for this turn are paid back.
            if (BtlEtherMgr* ether = battle->getEtherMgr())
                ether->refundOverDrive(granted - 1, actor);
            if (commands != nullptr) {
                commands->setupForChara(actor);
                commands->moveCursor(cursor);
                commands->hideOverdriveNumber();
            }
        }
    } else {
        // The plan is wound back before showActionsLeft() reads it. For a skill, the three undo
        // steps answer the target and cost queued by the target state and the action and pending
        // cost added by the skill state; dropping one would leave plan, actor and timeline at
        // odds.
        plan->undoLast();
        showActionsLeft(commands);
        actor->popLastAction();
        if (BtlTimeline* timeline = battle->getTimeline()) {
            timeline->popPendingCost(actor);
            timeline->placeCharaIcon(actor);
        }
        if (commands != nullptr)
            commands->setupForChara(actor);
        // The cursor goes back to the command from which the undone decision was made. This
        // follows setupForChara(), so that the rebuild cannot override it.
        if (!m_decided.empty()) {
            if (commands != nullptr)
                commands->moveCursor(m_decided.back().cursor);
            m_decided.pop_back();
        }
    }
    SoundUtil::playSe(kCancelSe);
}

// Input is ignored while the menu animates. At most one input is acted on per call, in the order
// decide, cancel, the boss info button, cursor move.
bool BtlStateSelectCommand::update(float) {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    BtlHudCommand* commands = menu();
    if (actor == nullptr || commands == nullptr || commands->isAnimating())
        return true;
    // Every input of the menu is read before any is acted on, each with its caption for the
    // button-help bar: decide; back only while there is something to take back (a decision of
    // this turn or the actions an overdrive granted); the directions while another command is
    // offered to move to.
    const BtlPartyList* plan = battle->getPartyList();
    const bool canTakeBack = plan != nullptr && (!plan->isQueueEmpty() || plan->getActionCount() > 1);
    // The slot under the cursor is counted too, so a move needs at least two offered slots.
    const int32_t moveCaption = countOffered(*commands) > 1 ? btlcaption::kMove : -1;
    const bool decidePressed = checkPadDirection(kDirectionDecide, kPressed, btlcaption::kDecide);
    const bool cancelPressed = checkPadDirection(kDirectionCancel, kPressed, canTakeBack ? btlcaption::kBack : -1);
    CursorInput input;
    input.up = checkPadButton(kButtonUp, kPressed, moveCaption);
    input.down = checkPadButton(kButtonDown, kPressed, moveCaption);
    input.right = checkPadButton(kButtonRight, kPressed, moveCaption);
    input.left = checkPadButton(kButtonLeft, kPressed, moveCaption);
    if (decidePressed) {
        decide(actor);
        return true;
    }
    if (cancelPressed) {
        cancel(actor);
        return true;
    }
    const BtlBoss* boss = battle->getBoss();
    // In a boss battle this button opens the info state directly, wherever the cursor stands. It
    // is no decision of the turn, so nothing is added to m_decided.
    if (boss != nullptr && boss->isBossBattle() && ambrix::isButtonInput(kButtonTriangle, kPressed)) {
        commands->hide(0.0f);
        commands->playEnter();
        SoundUtil::playSe(kDecideSe);
        setTransition(BTL_TRANSITION_PUSH, kInfoState);
        return true;
    }
    const int32_t cursor = commands->getCursor();
    const int32_t moved = moveCursor(*commands, cursor, m_leftColumn, input);
    // moveCursor() returns the old slot when no move is possible, and in that case no sound is
    // played.
    if (moved == cursor || !commands->isOffered(moved))
        return true;
    commands->moveCursor(moved);
    m_commandId = commands->getKindAtCursor();
    m_leftColumn = columnOf(moved, m_leftColumn);
    SoundUtil::playSe(kMoveSe);
    return true;
}
