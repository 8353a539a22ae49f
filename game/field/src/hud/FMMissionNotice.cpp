// The field's mission cards.
#include "field/hud/FMMissionNotice.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "data/story/MissionXml.h"
#include "data/sound/SeRequest.h"
#include "data/text/TextTable.h"
#include "event/chara/CharaSpeakers.h"
#include "field/hud/FMHudElementBase.h"
#include "menu/MenuLayoutSteps.h"
#include "menu/mission/MissionInfoPanel.h"
#include "save/achievement/AchievementBase.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace {

// One row of the table below, which is indexed by the card's kind. Null entries in hidden are
// skipped, and a null clearIn means that the kind has no clear animations at all, so clearIn and
// clearOut must be filled in together.
struct NoticeSetup {
    const char* hidden[3];
    const char* in;
    const char* out;
    const char* clearIn;
    const char* clearOut;
};

// Layout set-up by kind: the panes hidden, then the in, out, clear-in and clear-out animations.
constexpr NoticeSetup kNoticeSetups[3] = {
    {{"Root_mission_target", "fld_msn_icn_clear", nullptr}, "Tag_mission_slot_in", "Tag_mission_slot_out", nullptr,
     nullptr},
    {{"Root_missionmenu_SL", nullptr, nullptr}, "Tag_mission_target_in", "Tag_mission_target_out",
     "Tag_mission_target_clear_in", "Tag_mission_target_clear_out"},
    {{"Root_mission_target", "fld_msn_icn_clear", "msn_stmp_new0"}, "Tag_mission_slot_in", "Tag_mission_slot_out",
     "Tag_mission_slot_clear_in", "Tag_mission_slot_clear_out"},
};

// Builds numbered pane and picture names: "Tex_msn_icn0_%02d" with 2 gives "Tex_msn_icn0_02". A
// result over 47 characters would be cut short and name another pane.
std::string noticeName(const char* format, int32_t value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

void setTextOf(vxgl::scl::CPaneBase* pane, int32_t textId) {
    std::string text;
    TextTable::copyText(textId, text);
    ambrix::setPaneText(pane, text.c_str());
}

} // namespace

// ---- a card ----

FMMissionNotice::FMMissionNotice(int32_t kind) : m_kind(std::clamp(kind, 0, 2)) {
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr) {
        m_layout->load("05_field_mission");
        for (const char* external : {"09x_missionmenu", "x0_cmn_item_icon", "x0_btl_enemy_icon"})
            m_layout->loadExternal(external);
    }
    const NoticeSetup& setup = kNoticeSetups[m_kind];
    for (const char* pane : setup.hidden)
        if (pane != nullptr)
            fmhud::setVisible(fmhud::findPane(m_layout, pane), false);
    m_inAnim = fmhud::createAnimator(m_layout, setup.in);
    m_outAnim = fmhud::createAnimator(m_layout, setup.out);
    if (setup.clearIn != nullptr) {
        m_clearInAnim = fmhud::createAnimator(m_layout, setup.clearIn);
        m_clearOutAnim = fmhud::createAnimator(m_layout, setup.clearOut);
    }
}

FMMissionNotice::~FMMissionNotice() { ambrix::deleteLayout(m_layout); }

// Fills the card once. Progress and texts are read at this moment, so a card does not follow
// changes made while it is on screen.
void FMMissionNotice::setContent(int32_t id) {
    m_id = id;
    if (m_kind == kTargetAdvanced)
        fillTarget();
    else
        fillMission();
}

// An id out of range or without a mission leaves the layout's panes as they were loaded.
void FMMissionNotice::fillMission() {
    if (m_id < 0 || m_id > kMissionIdMax)
        return;
    const MissionXml* missions = MissionXml::getInstance();
    const MissionData* mission = missions != nullptr ? missions->getMission(m_id) : nullptr;
    if (mission == nullptr)
        return;
    setTextOf(fmhud::findPane(m_layout, "Txt_msn_cntr_name0"), getSpeakerNameTextIdAt(mission->clientName));
    setTextOf(fmhud::findPane(m_layout, "Txt_msn_title0"), mission->titleTextId);
    ambrix::setPaneNumber(fmhud::findPane(m_layout, "Num_msn_pt0"), mission->points);
    // The reward icons fill the icon panes from the first; the panes left over are hidden.
    int32_t shown = 0;
    // i is the reward number and shown the next free pane, and the two drift apart at the first
    // gap. With rewards 1 and 3, pane 00 gets picture 01, pane 01 gets picture 03, and panes 02
    // and 03 are hidden below.
    for (int32_t i = 0; i < 4; ++i) {
        if (!missions->hasIcon(m_id, i))
            continue;
        vxgl::scl::CPaneBase* pane = fmhud::findPane(m_layout, noticeName("Tex_msn_icn0_%02d", shown).c_str());
        // The reward's picture from the mission menu's sheet; a picture the layout lacks leaves the
        // pane as it was.
        menu_steps::setPaneTexture(m_layout, pane, noticeName("msn_icn_%02d", i).c_str());
        fmhud::setVisible(pane, true);
        ++shown;
    }
    for (; shown <= 3; ++shown)
        fmhud::setVisible(fmhud::findPane(m_layout, noticeName("Tex_msn_icn0_%02d", shown).c_str()), false);
}

void FMMissionNotice::fillTarget() {
    // The range is checked before the table is asked, since getRecord() returns a reference and
    // cannot answer that there is no record.
    if (m_id < 0 || m_id > kTargetIdMax)
        return;
    const AchievementXml* table = AchievementXml::getInstance();
    AchievementManager* goals = AchievementManager::getInstance();
    if (table == nullptr)
        return;
    const AchievementRecord& record = table->getRecord(m_id);
    setTextOf(fmhud::findPane(m_layout, "Txt_tgt_title_00"), record.m_nameStrId);
    int32_t progress = 0;
    int32_t goal = 0;
    // Without a manager or a condition both numbers stay 0 and the card still shows its title and
    // points.
    if (const AchievementBase* condition = goals != nullptr ? goals->getCondition(m_id) : nullptr)
        condition->getValues(progress, goal);
    ambrix::setPaneText(fmhud::findPane(m_layout, "Num_tgt_pt_00"), formatTargetPoints(progress, goal).c_str());
    // The target's picture by the icon file its kind's list names; the pane shows only for a target
    // with an icon.
    vxgl::scl::CPaneBase* icon = fmhud::findPane(m_layout, "Tex_tgt_icon_00");
    if (record.m_iconNo >= 0)
        menu_steps::setPaneTexture(m_layout, icon, getAchievementIconPath(m_id));
    fmhud::setVisible(icon, record.m_iconNo >= 0);
    // The check mark starts hidden here and is turned on by showClear().
    fmhud::setVisible(fmhud::findPane(m_layout, "chek_mark_00"), false);
}

std::string FMMissionNotice::formatTargetPoints(int32_t progress, int32_t goal) {
    return MissionInfoPanel::formatTargetPoints(progress, goal);
}

// The life value runs alongside the layout; the list reads it to decide how long the card stays.
void FMMissionNotice::update(float dt) {
    m_life.update(dt);
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void FMMissionNotice::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}

void FMMissionNotice::playIn() { fmhud::playOnce(m_inAnim); }
void FMMissionNotice::playOut() { fmhud::playOnce(m_outAnim); }
void FMMissionNotice::playClearOut() { fmhud::playOnce(m_clearOutAnim); }

// The kind chooses the mark that appears with the clear animation; an issued mission has none.
void FMMissionNotice::showClear() {
    if (m_kind == kTargetAdvanced)
        fmhud::setVisible(fmhud::findPane(m_layout, "chek_mark_00"), true);
    else if (m_kind == kCleared)
        fmhud::setVisible(fmhud::findPane(m_layout, "fld_msn_icn_clear"), true);
    fmhud::playOnce(m_clearInAnim);
}

// Covers all four animations, so the list can wait for whichever the current state started without
// knowing which it was.
bool FMMissionNotice::isAnimating() const {
    return fmhud::isPlaying(m_inAnim) || fmhud::isPlaying(m_outAnim) || fmhud::isPlaying(m_clearInAnim) ||
           fmhud::isPlaying(m_clearOutAnim);
}

// ---- the list ----

FMMissionNoticeList::~FMMissionNoticeList() {
    m_notices.clear();
    m_requests.clear();
}

void FMMissionNoticeList::addMissionIssued(int32_t id) {
    if (id >= 0)
        m_requests.push_back({id, FMMissionNotice::kIssued});
}

void FMMissionNoticeList::addMissionCleared(int32_t id) {
    if (id >= 0)
        m_requests.push_back({id, FMMissionNotice::kCleared});
}

// A target already waiting is not queued twice, because its card reads the progress only when it
// starts and so shows the newest values. A card already on screen has left the queue, so a further
// advance then gets a card of its own.
void FMMissionNoticeList::addTargetAdvanced(int32_t id) {
    if (id < 0)
        return;
    const bool waiting = std::any_of(m_requests.begin(), m_requests.end(), [id](const Request& r) {
        return r.id == id && r.kind == FMMissionNotice::kTargetAdvanced;
    });
    if (!waiting)
        m_requests.push_back({id, FMMissionNotice::kTargetAdvanced});
}

// The states step before the cards update, so a card created in this call gets its first update in
// the same frame.
void FMMissionNoticeList::update(float dt, bool mayStartCard) {
    step(mayStartCard);
    for (auto& card : m_notices)
        card->update(dt);
}

void FMMissionNoticeList::draw() {
    for (auto& card : m_notices)
        card->draw();
}

// Removes the front card at once, without its out animation, if it has got past the first state. A
// card still in kShown stays.
void FMMissionNoticeList::dropStartedCard() {
    if (!m_notices.empty() && m_notices.front()->getState() != FMMissionNotice::kShown)
        m_notices.pop_front();
}

// Moves each card through its states, at most one per call: shown, clear shown if cleared,
// leaving, done, erased. Afterwards it starts the next request if no card is left, so cards appear
// one at a time and a follower can start in the very call that erased the last one.
void FMMissionNoticeList::step(bool mayStartCard) {
    for (auto it = m_notices.begin(); it != m_notices.end();) {
        FMMissionNotice& card = **it;
        switch (card.getState()) {
        case FMMissionNotice::kShown: {
            // The sound and the choice of the next state wait for the in animation; leaving the
            // state right after means the sound plays once per card.
            if (card.isAnimating())
                break;
            const int32_t kind = card.getKind();
            SoundUtil::playSe(kind == FMMissionNotice::kIssued ? kIssuedSe
                              : kind == FMMissionNotice::kTargetAdvanced ? kTargetSe
                                                                          : kClearedSe);
            bool cleared = kind == FMMissionNotice::kCleared;
            if (kind == FMMissionNotice::kTargetAdvanced) {
                AchievementManager* goals = AchievementManager::getInstance();
                const AchievementBase* condition = goals != nullptr ? goals->getCondition(card.getId()) : nullptr;
                // An advanced target gets the clear part only if its condition reports state 1.
                // Without a condition it simply leaves.
                cleared = condition != nullptr && condition->getState() == 1;
            }
            if (cleared) {
                card.showClear();
                card.setState(FMMissionNotice::kClearShown);
            } else {
                card.setState(FMMissionNotice::kLeaving);
            }
            break;
        }
        case FMMissionNotice::kClearShown:
            if (!card.isAnimating())
                card.setState(FMMissionNotice::kLeaving);
            break;
        case FMMissionNotice::kLeaving:
            // The life started together with the in animation, so the entry and the clear part use
            // up some of it. If they take longer than kLifeSeconds, the card leaves as soon as
            // they are over.
            if (!card.getLife().isMoving()) {
                card.playOut();
                card.playClearOut();
                card.setState(FMMissionNotice::kDone);
            }
            break;
        case FMMissionNotice::kDone:
            if (!card.isAnimating()) {
                // erase() returns the following card, so the increment at the end of the loop has
                // to be skipped or that card would be passed over.
                it = m_notices.erase(it);
                continue;
            }
            break;
        default:
            break;
        }
        ++it;
    }
    if (!m_notices.empty() || m_requests.empty())
        return;
    // The flag holds back new cards only. Those on screen have already been stepped above, and the
    // request stays at the front of the queue until a later call allows it.
    if (!mayStartCard)
        return;
    const Request request = m_requests.front();
    auto card = std::make_unique<FMMissionNotice>(request.kind);
    card->setContent(request.id);
    // The life runs from 0 to 1 over kLifeSeconds. Only whether it is still moving is looked at
    // here, not the value itself.
    card->getLife().start(0.0f, 1.0f, FMMissionNotice::kLifeSeconds);
    card->playIn();
    m_notices.push_back(std::move(card));
    m_requests.pop_front();
}
