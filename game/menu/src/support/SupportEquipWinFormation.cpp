// The formation panel of the support equipment screen.
#include "menu/support/SupportEquipWinFormation.h"

#include <algorithm>

#include "SupportEquipSteps.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "core/rules/SupportCharge.h"
#include "data/battle/PartyData.h"
#include "data/battle/SkillData.h"
#include "data/battle/SupportMember.h"
#include "event/chara/CharaDataTable.h"
#include "menu/support/SupportEquipTeamView.h"
#include "menu/support/SupportEquipWinSkill.h"
#include "save/party/PartyMember.h"
#include "save/party/UserDataParty.h"

using namespace support_steps;

namespace {

// Shows the formation panel: the slots of the current team, the details of the member under the
// cursor, the team label and the arrows. Team and cursor data are read from the owner at each
// call, so the panel shows a change only when the owner calls the matching method, and in some
// cases the call has to come before the team is changed. m_state names the one animation that
// isAnimating() watches; starting another replaces it. Slot animations are not tracked by it.
constexpr const char* kFormationPaneNames[] = {
    "Root_formation", "Tex_pt_num_0", "Tex_grw_pt_num_00", "Num_frm_stt_hp",    "Num_frm_stt_mp",
    "Tex_frm_pic",    "Tex_frm_name", "Tex_frm_type",      "Txt_frm_skill_exp", "Tex_frm_txt_team",
};
constexpr const char* kFormationArrowDirections[] = {"u", "d"};
// The order must match the kArrow phase constants, which index the animators created from these
// names.
constexpr const char* kFormationArrowPhases[] = {"in", "loop", "out"};
// Support member m's pictures are numbered m + 3.
constexpr int32_t kSupportPictureOffset = 3;

// The party member's level as an index of the 100 level rows: held to 1 .. 100, as the battle
// holds it, so a damaged save cannot read outside the rows.
int32_t formationLevelRow(int32_t partyIndex) {
    // A missing party member counts as level 1. Level 37 gives row 36, level 0 gives row 0 and
    // level 120 gives row 99.
    const PartyMember* member = UserDataParty::getMember(partyIndex);
    const int32_t level = member != nullptr ? member->getLevel() : 1;
    return std::clamp(level, 1, kSupportParamRowCount) - 1;
}

} // namespace

SupportEquipWinFormation::~SupportEquipWinFormation() {
    ambrix::deleteLayout(m_layout);
}

void SupportEquipWinFormation::initialize() {
    m_layout = ambrix::AXLayout::create();
    if (m_layout == nullptr)
        return;
    m_layout->load("13_formation");
    // Panes are later picked by constants such as kRoot and kHp, so the name table has to keep
    // their order.
    for (int32_t p = 0; p < kPaneCount; ++p)
        m_panes[p] = findPane(m_layout, kFormationPaneNames[p]);
    for (int32_t j = 0; j < kSlotCount; ++j) {
        m_slotBases.push_back(findPane(m_layout, Name("frm_sub_base1_%02d", j)));
        m_slotPictures.push_back(findPane(m_layout, Name("Tex_btl_inf_thmb_%02d", j)));
        m_slotNames.push_back(findPane(m_layout, Name("Txt_sup_name_%02d", j)));
    }
    m_listChange = findPane(m_layout, "Pos_listchange");
    // Index 0 is the in animation and index 1 the out animation; open() and close() pick them by
    // position.
    m_panelAnimators.push_back(createAnimator(m_layout, "Tag_formation_in"));
    m_panelAnimators.push_back(createAnimator(m_layout, "Tag_formation_out"));
    for (int32_t j = 0; j < kSlotCount; ++j) {
        m_slotIn[j] = createAnimator(m_layout, Name("Tag_sub_slot_%02d_in", j));
        m_slotOut[j] = createAnimator(m_layout, Name("Tag_sub_slot_%02d_out", j));
    }
    m_teamLabelIn = createAnimator(m_layout, "Tag_txt_team_in");
    for (int32_t a = 0; a < kArrowCount; ++a)
        for (int32_t phase = 0; phase < kArrowPhaseCount; ++phase)
            m_arrows[a].push_back(
                createAnimator(m_layout, Name("Tag_arrow_%s_%s", kFormationArrowDirections[a],
                                              kFormationArrowPhases[phase])));
    m_layout->loadExternal("13_formation");
    m_layout->loadExternal("00x_battle_support");
    setVisible(m_panes[kRoot], true);
    for (vxgl::scl::CPaneBase* base : m_slotBases)
        setVisible(base, false);
    setVisible(m_panes[kType], false);
    // Reads the owner's current team, which must be loaded by now.
    refreshCount();
    setPaneTexture(m_layout, m_panes[kCountLimit], "grw_num_4");
}

void SupportEquipWinFormation::update(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void SupportEquipWinFormation::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}

void SupportEquipWinFormation::open() {
    replay(m_panelAnimators.empty() ? nullptr : m_panelAnimators[0]);
    showDetails();
    m_state = kPanelIn;
}

void SupportEquipWinFormation::showArrows() {
    for (const auto& arrow : m_arrows)
        replay(arrow.empty() ? nullptr : arrow[kArrowInPhase]);
    m_state = kArrowsIn;
}

void SupportEquipWinFormation::loopArrows() {
    // An arrow that already loops is left alone, so coming back from the exit question does not
    // make it jump to its first frame.
    for (const auto& arrow : m_arrows)
        if (arrow.size() > size_t(kArrowLoopPhase) && !isPlaying(arrow[kArrowLoopPhase]))
            playLooped(arrow[kArrowLoopPhase]);
    m_state = kArrowsLooping;
}

void SupportEquipWinFormation::hideArrows() {
    for (const auto& arrow : m_arrows) {
        if (arrow.size() < size_t(kArrowPhaseCount))
            continue;
        // The loop has to stop first, or it would go on moving the arrow while the out animation
        // plays.
        stopIfPlaying(arrow[kArrowLoopPhase]);
        replay(arrow[kArrowOutPhase]);
    }
    m_state = kArrowsOut;
}

void SupportEquipWinFormation::close() {
    replay(m_panelAnimators.size() > 1 ? m_panelAnimators[1] : nullptr);
    m_state = kPanelOut;
}

bool SupportEquipWinFormation::isAnimating() const {
    // True as soon as one arrow still plays the given phase.
    auto arrowsPlay = [this](int32_t phase) {
        for (const auto& arrow : m_arrows)
            if (arrow.size() > size_t(phase) && isPlaying(arrow[size_t(phase)]))
                return true;
        return false;
    };
    bool playing = false;
    switch (m_state) {
    case kPanelIn:
        playing = !m_panelAnimators.empty() && isPlaying(m_panelAnimators[0]);
        break;
    case kArrowsIn:
        playing = arrowsPlay(kArrowInPhase);
        break;
    case kTeamLabelIn:
        playing = isPlaying(m_teamLabelIn);
        break;
    case kArrowsOut:
        playing = arrowsPlay(kArrowOutPhase);
        break;
    case kPanelOut:
        playing = m_panelAnimators.size() > 1 && isPlaying(m_panelAnimators[1]);
        break;
    default:
        // The looping arrows end up here: a loop has no end, and counting it as an animation would
        // block input for good.
        return false;
    }
    // The state falls back to idle when its animation has ended, although the method is const.
    // Later calls then return false without asking an animator again.
    if (!playing)
        m_state = kIdle;
    return playing;
}

void SupportEquipWinFormation::setPicture(vxgl::scl::CPaneBase* pane, const char* format, int32_t number) {
    setPaneTexture(m_layout, pane, Name(format, number));
}

void SupportEquipWinFormation::showDetails() {
    const int32_t m = m_owner != nullptr ? m_owner->getCursorMember() : -1;
    if (!SupportMember::isValid(m)) {
        // Without a member under the cursor the details stay empty.
        ambrix::setPaneText(m_panes[kHp], "");
        ambrix::setPaneText(m_panes[kMp], "");
        ambrix::setPaneText(m_panes[kSkillText], "");
        return;
    }
    const SupportParamTable* rows = SupportMember::getParam(m);
    // The HP row follows the level of the party member being equipped, not a level of the support
    // member.
    const int32_t row = formationLevelRow(m_owner->getPartyIndex());
    ambrix::setPaneNumber(m_panes[kHp], rows != nullptr ? rows->rows[size_t(row)][0] : 0, false, false);
    const int32_t chargeTime = SupportMember::getData(m).chargeTime;
    // The reduction is taken off before dividing, and the division drops the remainder: a charge
    // time of 4550 less 300 gives 4250 and shows as 42.
    ambrix::setPaneNumber(m_panes[kMp], (chargeTime - getSupportChargeReduction(chargeTime, m)) / 100, false,
                          false);
    // Member 0 uses frm_pic_03 and frm_name_03.
    setPicture(m_panes[kPicture], "frm_pic_%02d", m + kSupportPictureOffset);
    setPicture(m_panes[kNamePicture], "frm_name_%02d", m + kSupportPictureOffset);
    const SkillData* skills = SkillData::getInstance();
    // Support skills are numbered in member order from kFirstSupportSkill, so the member number is
    // the offset.
    const SkillRecord* skill =
        skills != nullptr ? skills->getSkill(SupportEquipWinSkill::kFirstSupportSkill + m) : nullptr;
    setPaneTextId(m_panes[kSkillText], skill != nullptr ? skill->comment : -1);
}

void SupportEquipWinFormation::showTeamLabel(int32_t step) {
    // The label keeps its own counter and wraps at both ends: from 0 a step of -1 leads to the
    // last label. It matches the party only because it receives the same step as the party index.
    int32_t t = m_teamLabel + step;
    if (t < 0)
        t = kTeamLabelCount - 1;
    if (t > kTeamLabelCount - 1)
        t = 0;
    setPicture(m_panes[kTeamLabelPane], "frm_txt_team_%02d", t);
    replay(m_teamLabelIn);
    m_teamLabel = t;
    m_state = kTeamLabelIn;
}

void SupportEquipWinFormation::switchTeam(int32_t step, int32_t oldIndex, int32_t newIndex) {
    showTeamLabel(step);
    showTeamSlots(oldIndex, newIndex);
    // The owner still has the old party index when it calls this, so it has to refresh the count
    // again after changing it.
    refreshCount();
}

void SupportEquipWinFormation::restartSlot(int32_t slot, bool in) {
    // Both directions are stopped before one starts, since they would otherwise animate the same
    // slot at once. The last call for a slot therefore wins, which showRemovedMember() relies on.
    stopIfPlaying(m_slotIn[slot]);
    stopIfPlaying(m_slotOut[slot]);
    replay(in ? m_slotIn[slot] : m_slotOut[slot]);
}

void SupportEquipWinFormation::showMemberInSlot(int32_t member, int32_t slot) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    setPicture(m_slotPictures[size_t(slot)], "btl_sup_icon_%02d", member + kSupportPictureOffset);
    const CharaDataTable* charas = CharaDataTable::getInstance();
    setPaneTextId(m_slotNames[size_t(slot)],
                  charas != nullptr ? charas->getNameTextId(SupportMember::getCharaId(member)) : -1);
    setVisible(m_slotBases[size_t(slot)], true);
    restartSlot(slot, true);
}

void SupportEquipWinFormation::showTeamSlots(int32_t oldIndex, int32_t newIndex) {
    if (m_owner == nullptr)
        return;
    // Stands in for the previous team when oldIndex is -1: all its slots are empty, so nothing
    // plays an out animation.
    const std::vector<int32_t> empty(size_t(kSlotCount), support_team::kEmpty);
    const std::vector<int32_t>& previous = oldIndex == -1 ? empty : m_owner->getTeam(oldIndex);
    const std::vector<int32_t>& current = m_owner->getTeam(newIndex);
    for (int32_t j = 0; j < kSlotCount; ++j) {
        const int32_t was = size_t(j) < previous.size() ? previous[size_t(j)] : support_team::kEmpty;
        const int32_t now = size_t(j) < current.size() ? current[size_t(j)] : support_team::kEmpty;
        // Each slot is compared by position. Going from a team {2, 5} to {7}, slot 0 takes member
        // 7 and plays in, slot 1 plays out, and slots empty in both teams are not touched.
        if (now != support_team::kEmpty) {
            // A slot that already showed a member keeps its base and replays only its in animation.
            const bool baseShown = was != support_team::kEmpty;
            vxgl::scl::CPaneBase* base = m_slotBases[size_t(j)];
            const bool baseVisible = base != nullptr && base->isVisible();
            showMemberInSlot(now, j);
            if (baseShown)
                setVisible(base, baseVisible);
        } else if (was != support_team::kEmpty) {
            restartSlot(j, false);
        }
    }
}

void SupportEquipWinFormation::showAddedMember(int32_t member) {
    if (m_owner == nullptr)
        return;
    // The member must already be in the team, as its slot is looked up there; if it is not found,
    // nothing is shown.
    const int32_t slot = support_team::findSlot(m_owner->getCurrentTeam(), member);
    if (slot >= 0)
        showMemberInSlot(member, slot);
}

void SupportEquipWinFormation::showRemovedMember(int32_t member) {
    if (m_owner == nullptr)
        return;
    const std::vector<int32_t>& team = m_owner->getCurrentTeam();
    // Must run before the member is taken out of the team, because its slot and the members behind
    // it are read from there.
    const int32_t k = support_team::findSlot(team, member);
    if (k < 0 || k >= kSlotCount)
        return;
    restartSlot(k, false);
    // Shows the later members one slot further forward. With {3, 8, 5, 6} and 8 removed, slot 1
    // takes 5 and slot 2 plays out; then slot 2 takes 6, which replaces that out animation, and
    // slot 3 plays out. Going upwards is what leaves only the last slot closing.
    for (int32_t j = k + 1; j < kSlotCount && size_t(j) < team.size(); ++j) {
        const int32_t n = team[size_t(j)];
        if (n == support_team::kEmpty)
            continue;
        showMemberInSlot(n, j - 1);
        restartSlot(j, false);
    }
}

void SupportEquipWinFormation::refreshCount() {
    const int32_t n = m_owner != nullptr ? support_team::countFilled(m_owner->getCurrentTeam()) : 0;
    // The picture number is the count itself, so two filled slots show grw_num_2.
    setPicture(m_panes[kCount], "grw_num_%d", n);
}

vxgl::scl::S_FLOAT_VECTOR4 SupportEquipWinFormation::getListChangePosition() const {
    // Without the pane the position is all zeros, the same value the screen returns when it has no
    // formation window.
    return m_listChange != nullptr ? m_listChange->getPosition() : vxgl::scl::S_FLOAT_VECTOR4{};
}
