// The target-choice parts of the third menu and the menus' background effect.
#include <algorithm>
#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/presentation/hud/BtlHudLayouts.h"
#include "battle/model/BtlStatusList.h"
#include "battle/presentation/BattleView.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaAction.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "battle/presentation/hud/BtlHudBgEff.h"
#include "battle/presentation/hud/BtlHudTargetBase.h"
#include "battle/presentation/hud/BtlHudTargetMonster.h"
#include "battle/presentation/hud/BtlHudTargetParty.h"
#include "camera/AttrModifiers.h"
#include "core/rules/MonsterDataManager.h"
#include "data/text/TextTable.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace {

// Compares pointers, so two characters with equal data still count as different.
bool contains(const std::vector<BtlChara*>& list, const BtlChara* chara) {
    return std::find(list.begin(), list.end(), chara) != list.end();
}

// Stops the animator and puts it at its start, so that the next play does not begin from a
// leftover pose.
void resetAnimator(vxgl::scl::CAnimatorBase* animator) {
    btlhud::stop(animator);
    btlhud::setStartNow(animator);
}

} // namespace

// ---- the base ----

BtlCmdSelect* BtlHudTargetBase::cmdSelect() const { return m_battle != nullptr ? m_battle->getCmdSelect() : nullptr; }

// Returns null when the view, its layouts or the requested layout is missing. The constructors
// below test for that and leave their animator lists empty.
ambrix::AXLayout* BtlHudTargetBase::layout(int32_t index) const {
    BtlHudLayouts* hud = m_battle != nullptr ? m_battle->getHudLayouts() : nullptr;
    return hud != nullptr ? hud->getLayout(index) : nullptr;
}

// The index is the position in m_baseAnimators, which each derived constructor fills in a fixed
// order. The started index also goes into m_watching, which is how update() knows to report its
// progress and its end. When the layout was missing the list is empty, so any index is ignored.
void BtlHudTargetBase::playBaseAnimation(int32_t index) {
    if (index < 0 || index >= int32_t(m_baseAnimators.size()))
        return;
    btlhud::playOnce(m_baseAnimators[size_t(index)]);
    m_watching.push_back(index);
}

// Clearing the watch list as well as stopping the animators means an interrupted animation is not
// reported to onAnimationFinished(). decide() and cancel() depend on this when they cut the
// opening short.
void BtlHudTargetBase::stopWatched() {
    for (int32_t index : m_watching)
        btlhud::stop(m_baseAnimators[size_t(index)]);
    m_watching.clear();
}

bool BtlHudTargetBase::update(float dt) {
    // i advances only when an entry is kept, because erase() moves the next entry into the same
    // place. With {0, 2} watched and 0 finished, 2 slides to place 0 and is tested next. Walking
    // by index also stays valid if onAnimationPlaying() starts another animation and the vector
    // grows.
    for (size_t i = 0; i < m_watching.size();) {
        const int32_t index = m_watching[i];
        if (btlhud::isPlaying(m_baseAnimators[size_t(index)])) {
            onAnimationPlaying(index);
            ++i;
        } else {
            m_finished.push_back(index);
            m_watching.erase(m_watching.begin() + std::ptrdiff_t(i));
        }
    }
    if (!m_finished.empty()) {
        // A finish handler may play base animations again; the finished list is its own.
        std::vector<int32_t> finished;
        // The swap empties m_finished before any handler runs, so no finish is reported twice.
        finished.swap(m_finished);
        for (int32_t index : finished)
            onAnimationFinished(index);
    }
    return BtlHud::update(dt);
}

// ---- the monster list ----

BtlHudTargetMonster::BtlHudTargetMonster(BattleView* battle) : BtlHudTargetBase(battle) {
    m_layout = layout(kLayout);
    if (m_layout == nullptr)
        return;
    for (int32_t r = 0; r < kRows; ++r) {
        Row& row = m_rows[r];
        row.root = btlhud::findPanef(m_layout, "Null_target_data_%02d", r);
        row.name = btlhud::findPanef(m_layout, "Txt_target_name_%02d", r);
        row.hp = btlhud::findPanef(m_layout, "Num_target_hp_%02d", r);
        row.gauge = btlhud::findPanef(m_layout, "Gg_target_hp_%02d", r);
        // The full width is recorded here, before refresh() first scales the gauge. Later sizes
        // are computed from this value; measuring the pane again after a refresh would shrink the
        // bar a little more each time.
        row.gaugeWidth = row.gauge != nullptr ? row.gauge->getSize()[0] : 0;
        row.cursor = btlhud::findPanef(m_layout, "3rd_cursor_%02d", r);
        row.subCursor = btlhud::findPanef(m_layout, "3rd_cursor_sub_%02d", r);
        row.icon = btlhud::findPanef(m_layout, "Tex_target_icn_%02d", r);
        row.evaluation = btlhud::findPanef(m_layout, "Tex_eval_%02d", r);
        for (int32_t j = 0; j < kStatusIcons; ++j)
            row.status[j] = btlhud::findPanef(m_layout, "Tex_bdbf_%02d_%02d", r, j);
        // Each row runs its own cursor animators, over the row's own pane groups only.
        char key[32];
        char onGroup[32];
        char subGroup[32];
        std::snprintf(key, sizeof key, "Prg_tgt_cursor_%02d_", r);
        std::snprintf(onGroup, sizeof onGroup, "Grp_target_data_on_%02d", r);
        std::snprintf(subGroup, sizeof subGroup, "Grp_target_data_sub_%02d", r);
        row.cursorIn = m_layout->createGroupAnimator("Tag_3rd_cursor_in", key, onGroup);
        row.cursorOut = m_layout->createGroupAnimator("Tag_3rd_cursor_out", key, onGroup);
        row.subIn = m_layout->createGroupAnimator("Tag_3rd_menu_sub_in", key, subGroup);
    }
    // The order fixes the indices given to playBaseAnimation(): 0 for open(), 1 for decide() and 2
    // for cancel(). Reordering the names means changing those calls too.
    for (const char* name : {"Tag_3rd_menu_in", "Tag_3rd_menu_enter", "Tag_3rd_menu_cancel_out"})
        m_baseAnimators.push_back(m_layout->createAnimator(name));
    setRowsVisible(false, kRows);
}

// The rows are filled before the entry animation starts, so it does not begin over the previous
// candidates.
void BtlHudTargetMonster::open(BtlHudMgr*) {
    m_open = true;
    refresh();
    playBaseAnimation(0);
}

// Stopping the watched animations first keeps an unfinished entry from running together with the
// enter animation.
void BtlHudTargetMonster::decide(int32_t) {
    m_open = false;
    stopWatched();
    playBaseAnimation(1);
}

void BtlHudTargetMonster::cancel() {
    m_open = false;
    stopWatched();
    playBaseAnimation(2);
}

// The count is clamped to kRows, so a caller may pass more than there are rows.
void BtlHudTargetMonster::setRowsVisible(bool visible, int32_t count) {
    for (int32_t r = 0; r < std::min(count, kRows); ++r)
        btlhud::setVisible(m_rows[r].root, visible);
}

// Rebuilds m_targets from the command selection and redraws the rows from it. Row r stands for
// m_targets[r] until the next refresh, and updateCursor() and showEvaluation() rely on that
// pairing. Without a command selection the list is empty and all rows stay hidden.
void BtlHudTargetMonster::refresh() {
    m_targets.clear();
    if (const BtlCmdSelect* select = cmdSelect())
        select->copyCandidates(m_targets);
    // The old row number refers to the previous candidates. Resetting it keeps updateCursor() from
    // playing an out animation on a row that may now show someone else.
    m_cursorRow = -1;
    const int32_t count = std::min(int32_t(m_targets.size()), kRows);
    // All rows are hidden before the used ones are shown, so going from five candidates to three
    // leaves no stale rows 3 and 4.
    setRowsVisible(false, kRows);
    setRowsVisible(true, count);
    for (int32_t r = 0; r < count; ++r) {
        BtlChara* c = m_targets[size_t(r)];
        Row& row = m_rows[r];
        ambrix::setPaneText(row.name, TextTable::getText(c->getModelNo()), true);
        ambrix::setPaneNumber(row.hp, c->getParam(1));
        const int32_t maxHp = c->getParam(3);
        // The bar is the same ratio as the number above it: 150 out of 600 gives 0.25, a quarter
        // of the recorded width. A maximum of 0 or less gives an empty bar.
        btlhud::setGaugeSize(row.gauge, row.gaugeWidth, maxHp > 0 ? float(c->getParam(1)) / float(maxHp) : 0.0f);
        btlhud::setVisible(row.cursor, false);
        btlhud::setVisible(row.subCursor, false);
        resetAnimator(row.subIn);
        const int32_t icon = MonsterDataManager::getIcon(c->getIndex());
        btlhud::setStageTexture(row.icon, 0, btlhud::findListTexture(m_layout, "battle_target_icon", icon));
        showStatusIcons(c, r);
    }
}

// Packs the status icons to the left. j advances only for a status that has an icon, so three
// entries whose second yields -1 fill slots 0 and 1 without a gap. Once kStatusIcons slots are
// full, the remaining entries are not shown.
void BtlHudTargetMonster::showStatusIcons(BtlChara* chara, int32_t r) {
    if (chara == nullptr || r < 0 || r >= kRows)
        return;
    Row& row = m_rows[r];
    int32_t j = 0;
    for (const BtlStatusEntry& entry : chara->getStatusList().getEntries()) {
        if (j >= kStatusIcons)
            break;
        const int32_t icon = BtlStatusList::statusIconIndex(entry.kind, int32_t(entry.value));
        if (icon == -1)
            continue;
        btlhud::setVisible(row.status[j], true);
        btlhud::setStageTexture(row.status[j], 0, btlhud::findListTexture(m_layout, "battle_buff_icon", icon));
        ++j;
    }
    // Slots left over are hidden, since they may still hold icons from the row's previous
    // occupant.
    for (; j < kStatusIcons; ++j)
        btlhud::setVisible(row.status[j], false);
}

// Lights the row under the cursor and marks the other rows that the command would also hit. It
// reads m_targets as refresh() left it, so a change in the candidates needs a refresh first.
void BtlHudTargetMonster::updateCursor() {
    std::vector<BtlChara*> targeted;
    const BtlCmdSelect* select = cmdSelect();
    if (select != nullptr)
        select->copyTargets(targeted);
    const BtlChara* cur = select != nullptr ? select->cursorTarget() : nullptr;
    // This must come before the loop, which overwrites m_cursorRow. If the cursor has not moved,
    // the loop stops this out animation again and plays the in animation on the same row.
    if (m_cursorRow != -1) {
        btlhud::stop(m_rows[m_cursorRow].cursorIn);
        btlhud::playOnce(m_rows[m_cursorRow].cursorOut);
    }
    // A candidate past the eighth row has no row: the cursor lights none.
    const int32_t count = std::min(int32_t(m_targets.size()), kRows);
    for (int32_t r = 0; r < count; ++r) {
        Row& row = m_rows[r];
        const bool isCur = m_targets[size_t(r)] == cur;
        btlhud::setVisible(row.cursor, isCur);
        if (isCur) {
            m_cursorRow = r;
            btlhud::playOnce(row.cursorIn);
            btlhud::stop(row.cursorOut);
        }
        // Every row's sub-cursor starts hidden, so a row that left the targets loses its mark.
        btlhud::setVisible(row.subCursor, false);
        resetAnimator(row.subIn);
        // The cursor's own row is left out, so a row shows either the main cursor or the
        // sub-cursor, not both.
        if (!isCur && contains(targeted, m_targets[size_t(r)])) {
            btlhud::setVisible(row.subCursor, true);
            btlhud::playOnce(row.subIn);
        }
    }
}

// The thresholds run from high to low and the first one reached wins: 1.3 misses 1.5 but reaches
// 1.25, giving level 1, and exactly 1.0 gives level 2. A negative rate matches none and falls
// through to level 5.
int32_t BtlHudTargetMonster::evaluationLevel(float rate) {
    static constexpr float kThresholds[6] = {1.5f, 1.25f, 1.0f, 0.75f, 0.5f, 0.0f};
    for (int32_t j = 0; j < 6; ++j)
        if (rate >= kThresholds[j])
            return j;
    return 5;
}

// Icon numbers do not follow the order of the levels, hence the table. Levels 4 and 5 share icon
// 2, and a level outside 0 to 5 gets that icon too.
int32_t BtlHudTargetMonster::evaluationIcon(int32_t level) {
    static constexpr int32_t kIcons[6] = {4, 0, 3, 1, 2, 2};
    return level >= 0 && level < 6 ? kIcons[level] : kIcons[5];
}

// Rates the action's skill against each listed candidate by multiplying the factors of all its
// effects. Factors of 1.5 and 0.5 make 0.75, which is level 3 and icon 1. A skill without effects
// keeps the rate at 1.0 and shows icon 3. Needs m_targets from an earlier refresh().
void BtlHudTargetMonster::showEvaluation(const BtlChara* user, const BtlCharaAction* action) {
    if (user == nullptr || action == nullptr)
        return;
    std::vector<BtlChara::SkillEffect> effects;
    user->getSkillEffects(action->getSkillIndex(), effects);
    const int32_t count = std::min(int32_t(m_targets.size()), kRows);
    for (int32_t r = 0; r < count; ++r) {
        std::vector<int32_t> resist;
        m_targets[size_t(r)]->collectResistances(resist);
        float rate = 1.0f;
        for (const BtlChara::SkillEffect& effect : effects)
            rate *= pickAttrModifierFactor(effect.effectId, resist);
        const int32_t icon = evaluationIcon(evaluationLevel(rate));
        btlhud::setStageTexture(m_rows[r].evaluation, 0, btlhud::findListTexture(m_layout, "battle_eval_icon", icon));
    }
}

// ---- the party marks ----

BtlHudTargetParty::BtlHudTargetParty(BattleView* battle) : BtlHudTargetBase(battle) {
    // The marks belong to the basic layout's party status display, so this class has no rows of
    // its own. The animators are indexed by party position, not by place in the candidate list.
    ambrix::AXLayout* basic = layout(BtlHudLayouts::kBasicLayout);
    if (basic == nullptr)
        return;
    for (int32_t p = 0; p < kPositions; ++p) {
        m_selIn[p] = btlhud::createAnimatorf(basic, "Tag_pc_status_sel_pc%02d_in", p);
        m_selOut[p] = btlhud::createAnimatorf(basic, "Tag_pc_status_sel_pc%02d_out", p);
    }
    // Index 0 is played by open() and index 1 by cancel(), so the order matters here as well.
    for (const char* name : {"Tag_pc_status_3rd_in", "Tag_pc_status_3rd_out"})
        m_baseAnimators.push_back(basic->createAnimator(name));
}

void BtlHudTargetParty::open(BtlHudMgr*) {
    m_open = true;
    m_targets.clear();
    if (const BtlCmdSelect* select = cmdSelect())
        select->copyCandidates(m_targets);
    playBaseAnimation(0);
}

// Both ways out look the same for the party, unlike the monster list, which has a separate
// animation for each.
void BtlHudTargetParty::decide(int32_t) { cancel(); }

void BtlHudTargetParty::cancel() {
    m_open = false;
    stopWatched();
    deselectAll();
    playBaseAnimation(1);
}

// Only positions marked as selected play their out animation, so calling this again changes
// nothing.
void BtlHudTargetParty::deselectAll() {
    for (int32_t p = 0; p < kPositions; ++p) {
        if (!m_selected[p])
            continue;
        btlhud::stop(m_selIn[p]);
        btlhud::playOnce(m_selOut[p]);
        m_selected[p] = false;
    }
}

// Compares each candidate's new state with m_selected and animates only on a change, so repeated
// calls with the same targets do not restart the marks. Going from position 0 to position 1 plays
// out on 0 and in on 1. When all are targeted, every mark is lit at once.
void BtlHudTargetParty::updateCursor() {
    std::vector<BtlChara*> targeted;
    if (const BtlCmdSelect* select = cmdSelect())
        select->copyTargets(targeted);
    for (const BtlChara* c : m_targets) {
        const int32_t p = c->getPartyPosition();
        // The position indexes the animator arrays and m_selected, so a character without a valid
        // one is skipped.
        if (p < 0 || p >= kPositions)
            continue;
        const bool isTarget = contains(targeted, c);
        if (isTarget && !m_selected[p]) {
            btlhud::stop(m_selOut[p]);
            btlhud::playOnce(m_selIn[p]);
        } else if (!isTarget && m_selected[p]) {
            btlhud::stop(m_selIn[p]);
            btlhud::playOnce(m_selOut[p]);
        }
        m_selected[p] = isTarget;
    }
}

// ---- the background effect ----

BtlHudBgEff::BtlHudBgEff(BattleView* battle) : BtlHud(0), m_battle(battle) {
    BtlHudLayouts* hud = battle != nullptr ? battle->getHudLayouts() : nullptr;
    ambrix::AXLayout* bg = hud != nullptr ? hud->getLayout(0) : nullptr;
    if (bg == nullptr)
        return;
    m_root = bg->findPane("Root_btl_bg_eff");
    // A name's place in this table is the index that playTransition() takes.
    static constexpr const char* kNames[kTransitionCount] = {"Tag_btl_bg_in", "Tag_btl_bg_1st_to_2nd",
                                                             "Tag_btl_bg_2nd_to_3rd", "Tag_btl_bg_2nd_to_3rd_pc",
                                                             "Tag_btl_bg_3rd_out"};
    for (int32_t i = 0; i < kTransitionCount; ++i)
        m_transitions[i] = bg->createAnimator(kNames[i]);
    btlhud::setVisible(m_root, false);
}

void BtlHudBgEff::show(float) { btlhud::setVisible(m_root, true); }

void BtlHudBgEff::hide(float) { btlhud::setVisible(m_root, false); }

// All transitions are stopped first, so no two of them run together on the background. An index
// out of range therefore stops whatever is playing and starts nothing.
void BtlHudBgEff::playTransition(int32_t index, bool reverse) {
    for (vxgl::scl::CAnimatorBase* animator : m_transitions)
        btlhud::stop(animator);
    if (index < 0 || index >= kTransitionCount || m_transitions[index] == nullptr)
        return;
    // A speed of -1 runs the same animation backwards, so going back from the second menu to the
    // first can use index 1 reversed instead of an animation of its own.
    m_transitions[index]->playAtSpeed(vxgl::scl::CAnimatorBase::kPlayOnce, reverse ? -1.0f : 1.0f, true);
}
