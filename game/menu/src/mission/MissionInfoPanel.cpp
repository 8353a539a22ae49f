// The mission information panel.
#include "menu/mission/MissionInfoPanel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "data/items/BonusData.h"
#include "data/screens/LayoutList.h"
#include "data/story/MissionXml.h"
#include "data/text/TextTable.h"
#include "event/chara/CharaSpeakers.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "save/achievement/AchievementBase.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataAchievement.h"
#include "save/sections/UserDataMission.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

namespace steps = vxgl::scl::steps;

namespace {

constexpr const char* kPortraitList = "mission_chara_icon";

// Expects a format with exactly one integer conversion: "Txt_tgt_title_%02d" with 3 gives
// "Txt_tgt_title_03". A name longer than 47 characters would be cut off and then match no pane, so
// the buffer has to grow with the formats.
std::string detailPaneName(const char* format, int32_t value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

vxgl::scl::CPaneBase* findDetailPane(const ambrix::AXLayout* layout, const char* format, int32_t value) {
    return mainmenu::findPane(layout, detailPaneName(format, value).c_str());
}

// A text id of -1 means no text. The pane is still written, with an empty string, so that nothing
// of the mission shown before remains.
void setDetailText(vxgl::scl::CPaneBase* pane, int32_t textId) {
    std::string text;
    if (textId != -1)
        TextTable::copyText(textId, text);
    ambrix::setPaneText(pane, text.c_str());
}

// Gives a picture pane the layout's texture of that name; nothing when either is absent.
void setDetailTexture(const ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, const char* name) {
    mainmenu::setPaneTexture(layout, pane, name);
}

// The set icon bits of a mission, lowest first.
int32_t collectIconBits(const MissionData& mission, int32_t (&bits)[4]) {
    int32_t count = 0;
    // Packs the set bits to the front: with bits 0 and 2 set, bits starts with 0, 2 and the result
    // is 2. The array has four entries, so a kMissionIconCount above four needs a larger array
    // here and in fillDetails(). The table is used without a null test because the mission passed
    // in was itself obtained through it.
    for (int32_t bit = 0; bit < kMissionIconCount; ++bit)
        if (MissionXml::getInstance()->hasIcon(mission.id, bit))
            bits[count++] = bit;
    return count;
}

// The mission's record; null without the table or a record.
const MissionData* findMission(int32_t id) {
    const MissionXml* missions = MissionXml::getInstance();
    return missions != nullptr ? missions->getMission(id) : nullptr;
}

// The description of the first target goal whose bonus has one; -1 when none has.
int32_t findRewardText(const MissionData& mission) {
    const AchievementXml* goals = AchievementXml::getInstance();
    const BonusData* bonuses = BonusData::getInstance();
    if (goals == nullptr || bonuses == nullptr)
        return -1;
    for (int32_t target : mission.targets) {
        // The ranges are checked before the lookup because getRecord() is read directly, with no
        // null result to test for. A slot outside the range is skipped, and later slots are still
        // looked at.
        if (target < 0 || target > MissionInfoPanel::kGoalIdMax)
            continue;
        const int32_t bonus = goals->getRecord(target).m_bonus;
        if (bonus < 0 || bonus > MissionInfoPanel::kBonusIndexMax)
            continue;
        const BonusRecord* record = bonuses->getRecord(bonus);
        // A bonus without a text does not end the search. If the first target's bonus has
        // nameStrId -1 and the second's has 40, the result is 40.
        if (record != nullptr && record->nameStrId != -1)
            return record->nameStrId;
    }
    return -1;
}

} // namespace

MissionInfoPanel::MissionInfoPanel(const char* layoutName) {
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr) {
        // A null name selects the default layout. Loading comes before findPanes() and the
        // animators, since both look things up by name in the loaded layout.
        m_layout->load(layoutName != nullptr ? layoutName : kDefaultLayout);
        m_layout->loadExternal("09x_missionmenu");
    }
    findPanes();
    m_inAnim = mainmenu::createAnimator(m_layout, "Tag_missionmenu_in");
    m_outAnim = mainmenu::createAnimator(m_layout, "Tag_missionmenu_out");
    m_reloadAnim = mainmenu::createAnimator(m_layout, "Tag_detail_reload");
    // The icon sets are loaded before the first show(), which looks up picture textures by name in
    // the layout.
    if (m_layout != nullptr)
        for (const char* external : {"x0_btl_enemy_icon", "x0_cmn_item_icon"})
            m_layout->loadExternal(external);
    // Gives the panes a defined content from the start. If the table has no mission 0, the fill
    // methods take their branches for a missing mission and blank the texts.
    show(0);
}

// The panel owns the layout. The pane pointers were found in that layout and are not deleted
// separately.
MissionInfoPanel::~MissionInfoPanel() { ambrix::deleteLayout(m_layout); }

// Looks the panes up once and keeps the pointers, so that show() can refill them without searching
// by name. It has to run again if the layout is ever replaced.
void MissionInfoPanel::findPanes() {
    const ambrix::AXLayout* layout = m_layout;
    m_detailRoot = mainmenu::findPane(layout, "Root_right1");
    m_title = mainmenu::findPane(layout, "Txt_msn_title");
    m_description = mainmenu::findPane(layout, "Txt_msn_exp");
    m_points = mainmenu::findPane(layout, "Num_msn_pt");
    for (int32_t i = 0; i < kLabelCount; ++i)
        m_labels[i] = findDetailPane(layout, "msn_lbl_dummy_%1d", i);
    m_bonusText = mainmenu::findPane(layout, "Txt_msn_bonus");
    m_bonusLabel = mainmenu::findPane(layout, "msn_txt_bonus");
    m_targetRoot = mainmenu::findPane(layout, "Root_right2");
    m_targetHeading = mainmenu::findPane(layout, "txt_msn_ipr");
    // The five panes of a target row share a two-digit suffix: row 1 uses "Null_tgt_info_01",
    // "Tex_tgt_icon_01" and so on. The row number is also the index into the mission's targets.
    for (int32_t k = 0; k < kTargetCount; ++k) {
        m_targets[k].group = findDetailPane(layout, "Null_tgt_info_%02d", k);
        m_targets[k].icon = findDetailPane(layout, "Tex_tgt_icon_%02d", k);
        m_targets[k].title = findDetailPane(layout, "Txt_tgt_title_%02d", k);
        m_targets[k].points = findDetailPane(layout, "Num_tgt_pt_%02d", k);
        m_targets[k].check = findDetailPane(layout, "chek_mark_%02d", k);
    }
    m_clientRoot = mainmenu::findPane(layout, "Root_right3");
    m_clientName = mainmenu::findPane(layout, "Txt_msn_cntr_name");
    m_portrait = mainmenu::findPane(layout, "Tex_msn_char_img");
    m_fromIcon = mainmenu::findPane(layout, "msn_icn_from");
    m_total = mainmenu::findPane(layout, "Num_total_pt");
}

void MissionInfoPanel::show(int32_t mission) {
    // Stored first, because the fill methods read the mission from this member and take no
    // argument. fillTotal() does not depend on it; it shows the player's points from the save
    // data.
    m_mission = mission;
    fillDetails();
    fillTargets();
    fillClient();
    fillTotal();
}

void MissionInfoPanel::fillDetails() {
    const MissionData* mission = findMission(m_mission);
    if (mission == nullptr) {
        setDetailText(m_title, -1);
        setDetailText(m_description, -1);
        setDetailText(m_bonusText, -1);
        ambrix::setPaneNumber(m_points, 0);
        for (vxgl::scl::CPaneBase* label : m_labels)
            steps::setVisible(label, false);
        steps::setVisible(m_bonusLabel, false);
        return;
    }
    setDetailText(m_title, mission->titleTextId);
    setDetailText(m_description, mission->descriptionTextId);
    ambrix::setPaneNumber(m_points, mission->points);
    setDetailText(m_bonusText, findRewardText(*mission));
    int32_t bits[4] = {};
    const int32_t count = collectIconBits(*mission, bits);
    // Label panes are filled from the first one on, independent of which bits are set. With bits 1
    // and 3 set, label 0 gets "msn_lbl_01", label 1 gets "msn_lbl_03" and the rest are hidden.
    // bits[i] is read just for i below count, where it has been filled.
    for (int32_t i = 0; i < kLabelCount; ++i) {
        const bool shown = i < count;
        steps::setVisible(m_labels[i], shown);
        if (shown)
            setDetailTexture(m_layout, m_labels[i], detailPaneName("msn_lbl_%02d", bits[i]).c_str());
    }
    // The bonus label appears for any mission found, even when findRewardText() gave -1 and the
    // text beside it is empty.
    steps::setVisible(m_bonusLabel, true);
}

void MissionInfoPanel::fillTargets() {
    const MissionData* mission = findMission(m_mission);
    if (mission == nullptr) {
        for (TargetPanes& target : m_targets) {
            steps::setVisible(target.icon, false);
            steps::setVisible(target.check, false);
            ambrix::setPaneText(target.title, "");
            ambrix::setPaneText(target.points, "");
        }
        steps::setVisible(m_targetHeading, false);
        return;
    }
    const AchievementXml* goals = AchievementXml::getInstance();
    AchievementManager* conditions = AchievementManager::getInstance();
    for (int32_t k = 0; k < kTargetCount; ++k) {
        TargetPanes& panes = m_targets[k];
        const int32_t goal = mission->targets[size_t(k)];
        // An unused or out-of-range slot hides its whole row. The loop goes on, because a later
        // slot may still hold a goal; rows are not moved up to close the gap.
        if (goal < 0 || goal > kGoalIdMax || goals == nullptr) {
            steps::setVisible(panes.group, false);
            continue;
        }
        const char* icon = getAchievementIconPath(goal);
        // A goal without an icon path hides its icon pane. The texture call that follows then gets
        // a null name and changes nothing.
        steps::setVisible(panes.icon, icon != nullptr);
        setDetailTexture(m_layout, panes.icon, icon);
        setDetailText(panes.title, goals->getRecord(goal).m_nameStrId);
        // The values start at zero, so a goal without a condition object is shown as "0/0".
        int32_t current = 0;
        int32_t target = 0;
        if (const AchievementBase* condition = conditions != nullptr ? conditions->getCondition(goal) : nullptr)
            condition->getValues(current, target);
        ambrix::setPaneText(panes.points, formatTargetPoints(current, target).c_str());
        // The tick follows the state stored in the save data, not the two numbers, so a row can
        // read "10/10" and stay unticked until that state is set.
        steps::setVisible(panes.check, UserDataAchievement::getValue2(goal) == kAchievementStateAchieved);
        // Shown explicitly because an earlier mission with fewer targets may have hidden this
        // group.
        steps::setVisible(panes.group, true);
    }
    steps::setVisible(m_targetHeading, true);
}

void MissionInfoPanel::fillClient() {
    const MissionData* mission = findMission(m_mission);
    // Without a mission a substitute portrait index is looked up in the same list, so the picture
    // pane does not keep the previous client.
    const int32_t portrait = mission != nullptr ? mission->portraitIndex : kNoMissionPortrait;
    const LayoutList* lists = LayoutList::getInstance();
    setDetailTexture(m_layout, m_portrait, lists != nullptr ? lists->findPath(kPortraitList, portrait) : nullptr);
    steps::setVisible(m_fromIcon, mission != nullptr);
    setDetailText(m_clientName, mission != nullptr ? getSpeakerNameTextIdAt(mission->clientName) : -1);
}

void MissionInfoPanel::fillTotal() {
    // Capped at kPointsShownMax for display; the saved points are not changed.
    ambrix::setPaneNumber(m_total, std::min(UserDataMission::getPoints(), kPointsShownMax));
}

std::string MissionInfoPanel::formatTargetPoints(int32_t current, int32_t target) {
    char text[32];
    // Progress beyond the target is shown as the target: 12 of 10 gives "10/10", while 3 of 10
    // gives "3/10". Two 32-bit numbers with signs and the slash take at most 23 characters, so the
    // buffer is large enough.
    std::snprintf(text, sizeof text, "%d/%d", std::min(current, target), target);
    return text;
}

void MissionInfoPanel::open() {
    // The closing animation is stopped first so that the two do not run against each other when
    // the panel is reopened while closing. close() does the same the other way round.
    steps::stop(m_outAnim);
    if (m_inAnim != nullptr)
        m_inAnim->play(vxgl::scl::CAnimatorBase::kPlayOnce, true);
    m_state = kOpening;
}

void MissionInfoPanel::close() {
    steps::stop(m_inAnim);
    if (m_outAnim != nullptr)
        m_outAnim->play(vxgl::scl::CAnimatorBase::kPlayOnce, true);
    m_state = kClosing;
}

bool MissionInfoPanel::isAnimating() const {
    // Only the animation that belongs to the current state counts. Once update() has moved the
    // state to kOpen or kClosed, the answer is false.
    return (m_state == kOpening && steps::isPlaying(m_inAnim)) ||
           (m_state == kClosing && steps::isPlaying(m_outAnim));
}

void MissionInfoPanel::update(float dt) {
    // The state is checked before the layout is updated, so an animation that ends during the
    // layout update below is noticed on the next call. The else-if allows one change of state per
    // call.
    if (m_state == kOpening && !steps::isPlaying(m_inAnim))
        m_state = kOpen;
    else if (m_state == kClosing && !steps::isPlaying(m_outAnim))
        m_state = kClosed;
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void MissionInfoPanel::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}
