// The first command menu.
#include "battle/presentation/hud/BtlHudCommand.h"

#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "battle/model/BtlBoss.h"
#include "battle/presentation/hud/BtlHudLayouts.h"
#include "battle/model/BtlPartyList.h"
#include "battle/presentation/BattleView.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "save/sections/UserDataEvent.h"
#include "screenlayout/PaneBase.h"

namespace {

// Runs the first command menu: which commands a character may pick, where the cursor stands and
// which animations play. setupForChara fills the slots through setSlot, and selectFirstOffered or
// moveCursor then places the cursor. Animations are chained in update, which compares flags from
// the previous call with what is playing now and starts the next one when one has ended. Whatever
// stops an animation early must therefore clear its flag, or update takes the stop for an ending.
// A separate reflection mode hides the slots and has a chain of its own.
constexpr int32_t kFirstMenuLayout = 1;

// One row per slot, with the row's index as the slot number in m_slots and m_slotKinds.
struct CommandSlotNames {
    // Not unique: slots 0 and 1 are both skill slots, so a kind alone doesn't identify a slot.
    int32_t kind;
    const char* pane;
    const char* box;
    const char* tag;
};

// Slot order on screen is fixed; the box panes go 11, 13, 12, 14, 15.
constexpr CommandSlotNames kCommandSlotNames[BtlHudCommand::kSlotCount] = {
    {BtlHudCommand::kCommandSkill, "Null_mm_atk", "btl_1st_box_11", "atk"},
    {BtlHudCommand::kCommandSkill, "Null_mm_sup", "btl_1st_box_13", "sup"},
    {BtlHudCommand::kCommandGuard, "Null_mm_ech", "btl_1st_box_12", "ech"},
    {BtlHudCommand::kCommandOverDrive, "Null_mm_ovd", "btl_1st_box_14", "ovd"},
    {BtlHudCommand::kCommandEscape, "Null_mm_esc", "btl_1st_box_15", "esc"},
};

// Tag "atk" and step "in" give "Tag_mm_atk_in". The layout isn't checked here; the constructor has
// returned by then if there is none.
vxgl::scl::CAnimatorBase* createSlotAnimator(ambrix::AXLayout* layout, const char* tag, const char* step) {
    char name[64];
    std::snprintf(name, sizeof(name), "Tag_mm_%s_%s", tag, step);
    return layout->createAnimator(name);
}

} // namespace

BtlHudCommand::BtlHudCommand(BattleView* battle) : BtlHud(0), m_battle(battle) {
    BtlHudLayouts* hud = battle != nullptr ? battle->getHudLayouts() : nullptr;
    m_layout = hud != nullptr ? hud->getLayout(kFirstMenuLayout) : nullptr;
    // Without a layout no pane or animator is looked up.
    if (m_layout == nullptr)
        return;
    m_rootPane = m_layout->findPane("Root_btl_1st_menu");
    // The menu stays hidden until open or enterReflectionMode shows the root.
    btlhud::setVisible(m_rootPane, false);
    m_menuIn = m_layout->createAnimator("Tag_btl_1st_menu_in");
    m_menuShortIn = m_layout->createAnimator("Tag_btl_1st_menu_short_in");
    m_menuEnter = m_layout->createAnimator("Tag_btl_1st_menu_enter");
    for (int32_t s = 0; s < kSlotCount; ++s) {
        const CommandSlotNames& names = kCommandSlotNames[s];
        m_slots[s].pane = m_layout->findPane(names.pane);
        m_slots[s].box = m_layout->findPane(names.box);
        m_slots[s].in = createSlotAnimator(m_layout, names.tag, "in");
        m_slots[s].loop = createSlotAnimator(m_layout, names.tag, "loop");
        m_slots[s].out = createSlotAnimator(m_layout, names.tag, "out");
        m_slots[s].enter = createSlotAnimator(m_layout, names.tag, "enter");
    }
    m_numberPane = m_layout->findPane("Tex_btl_num");
    m_numberIn = m_layout->createAnimator("Tag_ovd_num_in");
    m_numberLoop = m_layout->createAnimator("Tag_ovd_num_loop");
    m_numberOut = m_layout->createAnimator("Tag_ovd_num_out");
    m_reflectionIn = m_layout->createAnimator("Tag_mm_rflc_in");
    m_reflectionLoop = m_layout->createAnimator("Tag_mm_rflc_loop");
    m_reflectionEnter = m_layout->createAnimator("Tag_mm_rflc_enter");
}

// Falls back to the variable's default without a battle, so callers needn't check for one.
int32_t BtlHudCommand::battleValue(int32_t index) const {
    return m_battle != nullptr ? m_battle->getBattleVar(index) : BattleVars::defaultOf(index);
}

// The checks come before the flags are refreshed, since they need the last call's state. When the
// menu's in animation ends, the slot's in is started and its flag is set in the same call; a later
// call sees that one end and starts the loop.
bool BtlHudCommand::update(float dt) {
    // With no cursor the menu and number chains stand still.
    if (m_cursor != -1) {
        const Slot& slot = m_slots[m_cursor];
        if (m_slotInWasPlaying && !btlhud::isPlaying(slot.in))
            btlhud::playLooped(slot.loop);
        // Both menu animations must be over, as either of them can be the one that brings the menu
        // in.
        if (m_menuInWasPlaying && !btlhud::isPlaying(m_menuIn) && !btlhud::isPlaying(m_menuShortIn))
            btlhud::playOnce(slot.in);
        if (m_numberInWasPlaying && !btlhud::isPlaying(m_numberIn))
            btlhud::playLooped(m_numberLoop);
        m_slotInWasPlaying = btlhud::isPlaying(slot.in);
        m_menuInWasPlaying = btlhud::isPlaying(m_menuIn) || btlhud::isPlaying(m_menuShortIn);
        m_numberInWasPlaying = btlhud::isPlaying(m_numberIn);
    }
    // Stands outside the cursor check, because reflection mode runs without a selected slot.
    if (m_isReflectionMode) {
        if (m_reflectionInWasPlaying && !btlhud::isPlaying(m_reflectionIn))
            btlhud::playLooped(m_reflectionLoop);
        m_reflectionInWasPlaying = btlhud::isPlaying(m_reflectionIn);
    }
    return BtlHud::update(dt);
}

void BtlHudCommand::open(BtlHudMgr*) {
    btlhud::setVisible(m_rootPane, true);
    show(0.0f);
}

void BtlHudCommand::close(BtlHudMgr*) {
    for (int32_t& kind : m_slotKinds)
        kind = -1;
    // Cleared before hide, so that hide's selectSlot gets -1 for both slots and starts no out
    // animation.
    m_cursor = -1;
    hide(0.0f);
    btlhud::setVisible(m_rootPane, false);
}

void BtlHudCommand::show(float) {
    playMenuIn();
    // The number appears only once showOverdriveNumber asks for it.
    btlhud::setVisible(m_numberPane, false);
}

void BtlHudCommand::hide(float) {
    // Brings the selected slot's box back unless the menu's in is playing. The out animation it
    // starts is stopped below and put at its end, so the slot is left in its unselected state at
    // once.
    selectSlot(-1, m_cursor);
    btlhud::stop(m_menuIn);
    btlhud::stop(m_menuShortIn);
    btlhud::stop(m_menuEnter);
    for (Slot& slot : m_slots) {
        btlhud::stop(slot.in);
        btlhud::stop(slot.loop);
        btlhud::stop(slot.out);
        btlhud::stop(slot.enter);
        btlhud::setEndNow(slot.out);
    }
    btlhud::stop(m_numberIn);
    btlhud::stop(m_numberLoop);
    btlhud::stop(m_numberOut);
    // The animations stopped here did not end: the cursor's chain (menu in, slot in, loop) does
    // not go on from them, or a command decided while the menu came in would have its slot's in
    // and loop play over its decide animation, a live cursor on a menu that takes no input.
    m_slotInWasPlaying = false;
    m_menuInWasPlaying = false;
    m_numberInWasPlaying = false;
}

bool BtlHudCommand::isEscapeAllowed() const {
    const BtlBoss* boss = m_battle != nullptr ? m_battle->getBoss() : nullptr;
    const BtlPartyList* plan = m_battle != nullptr ? m_battle->getPartyList() : nullptr;
    const int32_t escapeBlock = battleValue(5);
    // Escape needs value 7 at 0, no boss battle, a party list with exactly one action, and value 5
    // at neither 1 nor 4. Without a battle there is no party list, so the answer is false.
    return battleValue(7) == 0 && (boss == nullptr || !boss->isBossBattle()) && plan != nullptr &&
           plan->getActionCount() == 1 && escapeBlock != 4 && escapeBlock != 1;
}

// Returns how many slots were filled. A null or dead character gets none.
int32_t BtlHudCommand::setupForChara(const BtlChara* chara) {
    // Must come first: setSlot refuses a slot that already holds a kind.
    for (int32_t& kind : m_slotKinds)
        kind = -1;
    if (chara == nullptr || !chara->getFlag(BTL_FLAG_ALIVE)) {
        for (int32_t s = 0; s < kSlotCount; ++s)
            setSlot(kCommandSlotNames[s].kind, false, s);
    } else {
        const int32_t side = chara->getSide();
        const BtlPartyList* plan = m_battle != nullptr ? m_battle->getPartyList() : nullptr;
        // Guard, overdrive and escape are offered only when the party list has a single action.
        const bool single = plan != nullptr && plan->getActionCount() == 1;
        // Only the party side has its usable skills counted; any other side gets both skill slots.
        setSlot(kCommandSkill, side != BTL_SIDE_PARTY || chara->countUsableSkills(0) > 0, 0);
        setSlot(kCommandSkill, side != BTL_SIDE_PARTY || chara->countUsableSkills(1) > 0, 1);
        setSlot(kCommandGuard,
                single && side != BTL_SIDE_MONSTER && UserDataEvent::isExecuted(kChargeUnlockEvent), 2);
        setSlot(kCommandOverDrive,
                single && side != BTL_SIDE_MONSTER && UserDataEvent::isExecuted(kOverDriveUnlockEvent), 3);
        setSlot(kCommandEscape, isEscapeAllowed() && side != BTL_SIDE_MONSTER, 4);
    }
    int32_t offered = 0;
    // Counts what was really stored, so slots refused by setSlot's restrictions are not included.
    for (int32_t kind : m_slotKinds)
        offered += kind != -1 ? 1 : 0;
    return offered;
}

void BtlHudCommand::setSlot(int32_t kind, bool offered, int32_t slot) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    // Value 0 limits the menu to one kind when it is zero or more, and value 2 bars one kind.
    // Limited to kCommandSkill, slots 0 and 1 can still be filled while the others stay at -1.
    const int32_t only = battleValue(0);
    const int32_t barred = battleValue(2);
    if (m_slotKinds[slot] != -1 || (only >= 0 && kind != only) || kind == barred)
        return;
    if (offered)
        m_slotKinds[slot] = kind;
    btlhud::setVisible(m_slots[slot].pane, offered);
}

// Only moves the cursor and plays nothing; update starts the slot's in when the menu has come in.
// With nothing offered the cursor stays where it was.
void BtlHudCommand::selectFirstOffered() {
    for (int32_t s = 0; s < kSlotCount; ++s)
        if (isOffered(s)) {
            m_cursor = s;
            return;
        }
}

void BtlHudCommand::moveCursor(int32_t slot) {
    // Must run before m_cursor changes, since it needs the old slot to play its out animation.
    selectSlot(slot, m_cursor);
    m_cursor = slot;
}

void BtlHudCommand::selectSlot(int32_t next, int32_t old) {
    // While the menu's long in plays, nothing is animated here. moveCursor still stores the new
    // slot, and update plays its in once the menu is there.
    if (btlhud::isPlaying(m_menuIn))
        return;
    // Choosing the same slot again skips the out and just restarts its in. An index of -1 on
    // either side skips that half.
    if (old >= 0 && old < kSlotCount && old != next) {
        Slot& slot = m_slots[old];
        btlhud::stop(slot.in);
        btlhud::stop(slot.loop);
        btlhud::stop(slot.out);
        btlhud::playOnce(slot.out);
        // The plain box shows only on unselected slots; the selected one hides it below.
        btlhud::setVisible(slot.box, true);
    }
    if (next >= 0 && next < kSlotCount) {
        Slot& slot = m_slots[next];
        btlhud::stop(slot.in);
        btlhud::stop(slot.loop);
        btlhud::stop(slot.out);
        btlhud::playOnce(slot.in);
        btlhud::setVisible(slot.box, false);
    }
}

void BtlHudCommand::playMenuIn() {
    if (btlhud::isPlaying(m_menuIn))
        return;
    btlhud::stop(m_menuEnter);
    for (Slot& slot : m_slots) {
        btlhud::stop(slot.in);
        btlhud::stop(slot.loop);
        btlhud::stop(slot.out);
        btlhud::stop(slot.enter);
        // Puts each slot back to its resting look: the decide animation at its first frame and the
        // out at its end, as if it had just been deselected.
        btlhud::setFrameNow(slot.enter, 0.0f);
        btlhud::setEndNow(slot.out);
    }
    btlhud::setStartNow(m_numberIn);
    btlhud::setStartNow(m_menuShortIn);
    btlhud::playOnce(m_menuShortIn);
}

bool BtlHudCommand::isMenuInPlaying() const {
    return btlhud::isPlaying(m_menuIn);
}

// True only during the menu's decide animation, not while the menu comes in or a slot loops.
bool BtlHudCommand::isAnimating() const { return btlhud::isPlaying(m_menuEnter); }

void BtlHudCommand::playEnter() {
    btlhud::playOnce(m_menuEnter);
    // Without a cursor only the menu's own decide animation plays.
    if (m_cursor >= 0 && m_cursor < kSlotCount)
        btlhud::playOnce(m_slots[m_cursor].enter);
}

void BtlHudCommand::showOverdriveNumber(int32_t n) {
    btlhud::setStageTexture(m_numberPane, 0, btlhud::findListTexture(m_layout, "battle_number_m", n));
    btlhud::setVisible(m_numberPane, true);
    // The loop of an earlier number is stopped here; update starts it again when the in animation
    // ends, provided a slot is selected.
    btlhud::stop(m_numberLoop);
    btlhud::playOnce(m_numberIn);
}

void BtlHudCommand::hideOverdriveNumber() {
    btlhud::stop(m_numberIn);
    btlhud::stop(m_numberLoop);
    btlhud::playOnce(m_numberOut);
    // Otherwise update would take the stopped in for a finished one and start the loop over the
    // out animation.
    m_numberInWasPlaying = false;
}

void BtlHudCommand::enterReflectionMode() {
    btlhud::setVisible(m_rootPane, true);
    for (Slot& slot : m_slots) {
        btlhud::stop(slot.in);
        btlhud::stop(slot.loop);
        btlhud::stop(slot.out);
        btlhud::setStartNow(slot.in);
        btlhud::stop(slot.enter);
        btlhud::setFrameNow(slot.enter, 0.0f);
        btlhud::setVisible(slot.pane, false);
    }
    btlhud::setStartNow(m_numberIn);
    btlhud::setVisible(m_numberPane, false);
    btlhud::playOnce(m_reflectionIn);
    // From here on update also follows the reflection's in and starts its loop when it ends.
    m_isReflectionMode = true;
}

void BtlHudCommand::playReflectionEnter() {
    btlhud::stop(m_reflectionIn);
    btlhud::stop(m_reflectionLoop);
    btlhud::playOnce(m_reflectionEnter);
    // Keeps update from starting the reflection loop over the decide animation.
    m_reflectionInWasPlaying = false;
}

bool BtlHudCommand::isReflectionInPlaying() const {
    return btlhud::isPlaying(m_reflectionIn);
}

bool BtlHudCommand::isReflectionEnterPlaying() const {
    return btlhud::isPlaying(m_reflectionEnter);
}
