// The turn timeline display.
#include "battle/presentation/hud/BtlHudTurn.h"

#include <algorithm>
#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PanePlacement.h"
#include "battle/presentation/hud/BtlHudLayouts.h"
#include "battle/presentation/BattleView.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMonster.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "core/rules/MonsterDataManager.h"
#include "core/rules/SkillQueries.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"

namespace {

// Patterns indexed by card kind, with %02d taking the card number: kind 3 on card 5 gives
// Prg_Card_05_Obj_timeline_focus_monster. The order has to follow the kind values, and the prefix
// has to match the one createCard() puts on its clones, or the lookup names no pane.
constexpr const char* kCardFocusPanes[5] = {
    "Prg_Card_%02d_Obj_timeline_focus_pc00",  "Prg_Card_%02d_Obj_timeline_focus_pc01",
    "Prg_Card_%02d_Obj_timeline_focus_pc02",  "Prg_Card_%02d_Obj_timeline_focus_monster",
    "Prg_Card_%02d_Obj_timeline_focus_skill",
};

} // namespace

// Looks up panes and animators by name once and keeps the pointers for later calls. Without a
// battle, its HUD layouts or the basic layout, it returns with m_layout null, which createCard()
// and update() test for.
BtlHudTurn::BtlHudTurn(BattleView* battle) : BtlHud(0), m_battle(battle) {
    BtlHudLayouts* hud = battle != nullptr ? battle->getHudLayouts() : nullptr;
    m_layout = hud != nullptr ? hud->getLayout(BtlHudLayouts::kBasicLayout) : nullptr;
    if (m_layout == nullptr)
        return;
    m_timelineRoot = m_layout->findPane("Root_timeline");
    m_timeflagRoot = m_layout->findPane("Root_btl_timeflag_all");
    m_arrowPane = m_layout->findPane("Obj_btl_arrow_a");
    btlhud::setVisible(m_timelineRoot, false);
    btlhud::setVisible(m_timeflagRoot, false);
    btlhud::setVisible(m_arrowPane, false);
    m_arrowLoop = m_layout->createAnimator("Tag_timeflag_arrow_loop");
    // followCards() overwrites the arrow's position, so its authored y is saved first and added to
    // the card's y from then on.
    if (m_arrowPane != nullptr)
        m_arrowOffsetY = m_arrowPane->getPosition().y;
    vxgl::scl::CPaneBase* partySource = m_layout->findPane("Obj_btl_next_pc");
    vxgl::scl::CPaneBase* monsterSource = m_layout->findPane("Obj_btl_next_ene");
    vxgl::scl::CPaneGroup* partyGroup = m_layout->findPaneGroup("Grp_timeflag_next_pc");
    vxgl::scl::CPaneGroup* monsterGroup = m_layout->findPaneGroup("Grp_timeflag_next_ene");
    m_partyNextMarker = m_layout->clonePane("Prg_Turn_Party_", partySource, &partyGroup, 1);
    m_monsterNextMarker = m_layout->clonePane("Prg_Turn_Monster_", monsterSource, &monsterGroup, 1);
    btlhud::setVisible(partySource, false);
    btlhud::setVisible(monsterSource, false);
    // As children of the timeline root the markers share the cards' coordinate space, which lets
    // placeNextMarkers() copy a card's local position unchanged.
    attachToTimeline(m_partyNextMarker);
    attachToTimeline(m_monsterNextMarker);
    m_nextPartyIn = m_layout->createAnimator("Tag_timeflg_next_pc_in");
    m_nextMonsterIn = m_layout->createAnimator("Tag_timeflg_next_ene_in");
    // In both focus arrays index 0 is the enemy side and index 1 the party side.
    m_focusIn[0] = m_layout->createAnimator("Tag_flag_focus_enemy_in");
    m_focusIn[1] = m_layout->createAnimator("Tag_flag_focus_pc_in");
    m_focusLoop[0] = m_layout->createAnimator("Tag_flag_focus_enemy_loop");
    m_focusLoop[1] = m_layout->createAnimator("Tag_flag_focus_pc_loop");
    m_etherLoop = m_layout->createAnimator("Tag_timeflg_ech_loop");
    btlhud::playLooped(m_etherLoop);
    // These two serve createCard() as clone sources; the originals are hidden below and the clones
    // are shown card by card.
    m_etherTemplate = m_layout->findPane("Obj_btl_ech");
    m_koTemplate = m_layout->findPane("Obj_timeflag_ko");
    m_targetPane = m_layout->findPane("Obj_timeflag_target");
    btlhud::setVisible(m_layout->findPane("Null_timeflag_parts"), false);
    btlhud::setVisible(m_etherTemplate, false);
    btlhud::setVisible(m_koTemplate, false);
    btlhud::setVisible(m_targetPane, false);
    if (m_targetPane != nullptr)
        m_targetOffsetY = m_targetPane->getPosition().y;
}

// Asks for a depth sort in two places: the flag bit is for the layout's own panes, and
// m_isLayoutDirty makes update() sort the timeline root's children. The other flag bits are kept.
void BtlHudTurn::markLayoutDirty() {
    if (m_layout != nullptr && m_layout->getLayout() != nullptr) {
        vxgl::scl::CLayout* layout = m_layout->getLayout();
        layout->setFlags(layout->getFlags() | vxgl::scl::CLayout::kFlagSortPanesByDepth);
    }
    m_isLayoutDirty = true;
}

bool BtlHudTurn::update(float dt) {
    // Once no sort is asked for, the bit is masked out again, so the layout is not told to sort on
    // later frames.
    if (!m_isLayoutDirty && m_layout != nullptr && m_layout->getLayout() != nullptr) {
        vxgl::scl::CLayout* layout = m_layout->getLayout();
        layout->setFlags(layout->getFlags() & ~vxgl::scl::CLayout::kFlagSortPanesByDepth);
    }
    // The cards are children of one root, drawn in their order: the layout's depth sort does not
    // reach them, so while it is asked for the root orders them itself (the layouts' update has
    // just given them their depths), the card of the next turn over those after it.
    if (m_isLayoutDirty && m_timelineRoot != nullptr)
        m_timelineRoot->sortChildrenByDepth();
    // State 0 is the intro. As soon as either side's intro has stopped, state 1 starts both loops
    // together, so the two sides stay in step.
    if (m_focusState == 0 && (!btlhud::isPlaying(m_focusIn[0]) || !btlhud::isPlaying(m_focusIn[1])))
        setFocusState(1);
    followCards();
    return BtlHud::update(dt);
}

// Moves the arrow, target mark and next markers along with their cards on each update. The
// followed pointers are dereferenced here, so a card has to stay alive until its follower is
// hidden or given another card.
void BtlHudTurn::followCards() {
    if (m_arrowFollow != nullptr && m_arrowPane != nullptr) {
        // Arrow and target use the card's world position, unlike the next markers, which use the
        // local one.
        vxgl::scl::S_FLOAT_VECTOR4 position = m_arrowFollow->getWorldPosition();
        position.y += m_arrowOffsetY;
        // Keeps arrow and card off the same depth: a card at z 2.0 puts the arrow at 1.5.
        position.z -= 0.5f;
        m_arrowPane->setPosition(position);
    }
    if (m_targetFollow != nullptr && m_targetPane != nullptr) {
        vxgl::scl::S_FLOAT_VECTOR4 position = m_targetFollow->getWorldPosition();
        position.y += m_targetOffsetY;
        m_targetPane->setPosition(position);
    }
    if (m_nextFollow != nullptr)
        placeNextMarkers();
}

void BtlHudTurn::open(BtlHudMgr*) {
    show(0.0f);
}

void BtlHudTurn::close(BtlHudMgr*) {
    hide(0.0f);
    setRequested(true);
}

void BtlHudTurn::show(float) {
    // setHidden(true) outranks open() and show(): both roots stay invisible until
    // setHidden(false).
    if (m_isHidden)
        return;
    btlhud::setVisible(m_timelineRoot, true);
    btlhud::setVisible(m_timeflagRoot, true);
    markLayoutDirty();
}

// Takes effect at once, as the time is not used. m_isHidden is left alone, so a later show() can
// bring the roots back.
void BtlHudTurn::hide(float) {
    btlhud::setVisible(m_timelineRoot, false);
    btlhud::setVisible(m_timeflagRoot, false);
}

// Clones the template plus a KO mark and, for kinds 0 to 2, an ether mark, all under one prefix.
// The find methods rebuild that prefix from n, so cards that exist together need different
// numbers. The card comes back hidden, or null without a layout, a template or a clone.
vxgl::scl::CPaneBase* BtlHudTurn::createCard(vxgl::scl::CPaneBase* cardTemplate, int32_t n, int32_t kind) {
    if (m_layout == nullptr || cardTemplate == nullptr)
        return nullptr;
    char prefix[32];
    // Card 7 gets "Prg_Card_07_"; two digits are the minimum width, so card 12 gets
    // "Prg_Card_12_".
    std::snprintf(prefix, sizeof(prefix), "Prg_Card_%02d_", n);
    vxgl::scl::CPaneGroup* groups[3] = {m_layout->findPaneGroup("Grp_timeflag_arrow"),
                                        m_layout->findPaneGroup("Grp_flag_focus_enemy"),
                                        m_layout->findPaneGroup("Grp_flag_focus_pc")};
    vxgl::scl::CPaneBase* card = m_layout->clonePane(prefix, cardTemplate, groups, 3);
    if (card == nullptr)
        return nullptr;
    card->setVisible(false);
    if (vxgl::scl::CPaneBase* ko = m_layout->clonePane(prefix, m_koTemplate, nullptr, 0)) {
        ko->setVisible(false);
        // Room is reserved before attaching, one more than the mark's pane count: a mark of three
        // panes asks for four.
        card->reserveChildren(uint32_t(ambrix::countPanesInTree(ko) + 1));
        BtlHudLayouts::attachPane(card, ko);
    }
    // findEtherPane() tests the same range of kinds, so the two must change together.
    if (kind >= 0 && kind <= 2) {
        vxgl::scl::CPaneGroup* etherGroup = m_layout->findPaneGroup("Grp_timeflag_ech");
        if (vxgl::scl::CPaneBase* ether = m_layout->clonePane(prefix, m_etherTemplate, &etherGroup, 1)) {
            ether->setVisible(false);
            card->reserveChildren(uint32_t(ambrix::countPanesInTree(ether) + 1));
            BtlHudLayouts::attachPane(card, ether);
        }
    }
    // Attached after its marks, so the pane count taken for the root includes them.
    attachToTimeline(card);
    btlhud::setVisible(findFocusPane(n, kind), false);
    return card;
}

void BtlHudTurn::attachToTimeline(vxgl::scl::CPaneBase* card) {
    if (m_timelineRoot == nullptr || card == nullptr)
        return;
    m_timelineRoot->reserveChildren(uint32_t(ambrix::countPanesInTree(card) + 1));
    BtlHudLayouts::attachPane(m_timelineRoot, card);
}

// The range test also guards the index into kCardFocusPanes; a kind outside it gives null.
vxgl::scl::CPaneBase* BtlHudTurn::findFocusPane(int32_t n, int32_t kind) const {
    return kind >= 0 && kind <= kCardSkill ? btlhud::findPanef(m_layout, kCardFocusPanes[kind], n) : nullptr;
}

// The kind is itself the second number in the name: card 2 of kind 3 gives
// Prg_Card_02_Tex_tmflg_num_03.
vxgl::scl::CPaneBase* BtlHudTurn::findNumberPane(int32_t n, int32_t kind) const {
    return kind >= 0 && kind <= kCardSkill
               ? btlhud::findPanef(m_layout, "Prg_Card_%02d_Tex_tmflg_num_%02d", n, kind)
               : nullptr;
}

vxgl::scl::CPaneBase* BtlHudTurn::findEtherPane(int32_t n, int32_t kind) const {
    return kind >= 0 && kind <= 2 ? btlhud::findPanef(m_layout, "Prg_Card_%02d_Obj_btl_ech", n) : nullptr;
}

vxgl::scl::CPaneBase* BtlHudTurn::findKoPane(int32_t n) const {
    return btlhud::findPanef(m_layout, "Prg_Card_%02d_Obj_timeflag_ko", n);
}

void BtlHudTurn::setEnemyIcon(int32_t n, const BtlChara* monster) {
    vxgl::scl::CPaneBase* pane = btlhud::findPanef(m_layout, "Prg_Card_%02d_Tex_btl_timeflag_enemy", n);
    if (pane == nullptr || monster == nullptr)
        return;
    const auto* enemy = dynamic_cast<const BtlCharaMonster*>(monster);
    // A chara that is not a BtlCharaMonster yields -1, and the texture lookup is still made with
    // it.
    const int32_t icon = enemy != nullptr ? MonsterDataManager::getIcon(enemy->getEnemyIndex()) : -1;
    btlhud::setStageTexture(pane, 1, btlhud::findListTexture(m_layout, "battle_target_icon", icon));
}

// Goes from the chara's skill slot to the skill id, then to the icon number, which picks the
// texture from the list.
void BtlHudTurn::setSkillIcon(int32_t n, const BtlChara* chara, int32_t skillIndex) {
    vxgl::scl::CPaneBase* pane = btlhud::findPanef(m_layout, "Prg_Card_%02d_btl_timeflag_skill", n);
    if (pane == nullptr || chara == nullptr)
        return;
    btlhud::setStageTexture(
        pane, 1,
        btlhud::findListTexture(m_layout, "skill_icon", getSkillIcon(chara->getSkillId(skillIndex))));
}

void BtlHudTurn::setWaitNumber(vxgl::scl::CPaneBase* pane, int32_t n) {
    if (pane == nullptr)
        return;
    // The digit goes on texture stage 0, whereas the enemy and skill icons go on stage 1.
    btlhud::setStageTexture(pane, 0, btlhud::findListTexture(m_layout, "battle_number_timeflag", n));
    markLayoutDirty();
}

// State -1 is off, 0 plays the intros once, and 1 runs the loops; update() makes the step from 0
// to 1.
void BtlHudTurn::setFocusState(int32_t state) {
    m_focusState = state;
    if (state == -1) {
        for (vxgl::scl::CAnimatorBase* animator :
             {m_focusIn[0], m_focusIn[1], m_focusLoop[0], m_focusLoop[1]})
            if (btlhud::isPlaying(animator)) {
                // Rewound after the stop, so the focus does not stay frozen in mid-animation.
                btlhud::stop(animator);
                btlhud::setFrameNow(animator, 0.0f);
            }
    } else if (state == 0) {
        btlhud::playOnce(m_focusIn[0]);
        btlhud::playOnce(m_focusIn[1]);
    } else if (state == 1) {
        btlhud::playLooped(m_focusLoop[0]);
        btlhud::playLooped(m_focusLoop[1]);
    }
}

// Only records the card; followCards() puts the arrow in place on the next update.
void BtlHudTurn::showArrowAt(vxgl::scl::CPaneBase* card) {
    m_arrowFollow = card;
    btlhud::setVisible(m_arrowPane, true);
    btlhud::playLooped(m_arrowLoop);
    markLayoutDirty();
}

void BtlHudTurn::hideArrow() {
    m_arrowFollow = nullptr;
    btlhud::setVisible(m_arrowPane, false);
    if (btlhud::isPlaying(m_arrowLoop)) {
        btlhud::stop(m_arrowLoop);
        btlhud::setFrameNow(m_arrowLoop, 0.0f);
    }
}

void BtlHudTurn::placeNextMarkers() {
    if (m_nextFollow == nullptr)
        return;
    // Both markers are moved though one is hidden, so neither is left at an old card. The fixed z
    // of 10 replaces the card's own depth.
    vxgl::scl::S_FLOAT_VECTOR4 position = m_nextFollow->getPosition();
    position.z = 10.0f;
    if (m_partyNextMarker != nullptr)
        m_partyNextMarker->setPosition(position);
    if (m_monsterNextMarker != nullptr)
        m_monsterNextMarker->setPosition(position);
}

void BtlHudTurn::setNextMarker(vxgl::scl::CPaneBase* card, bool isParty) {
    // Repeated calls for the same card return here, so the intro is not restarted; isParty is read
    // only when the card changes.
    if (card == m_nextFollow)
        return;
    m_nextFollow = card;
    btlhud::setVisible(m_partyNextMarker, isParty);
    btlhud::setVisible(m_monsterNextMarker, !isParty);
    // Both intros are stopped first, so the previous side's cannot run on beside the new one.
    btlhud::stop(m_nextPartyIn);
    btlhud::stop(m_nextMonsterIn);
    btlhud::playOnce(isParty ? m_nextPartyIn : m_nextMonsterIn);
    placeNextMarkers();
}

void BtlHudTurn::showTargetAt(vxgl::scl::CPaneBase* card) {
    if (card == nullptr)
        return;
    m_targetFollow = card;
    if (m_targetPane != nullptr) {
        // Placed at once so that the mark does not appear at its previous spot; followCards()
        // keeps it there afterwards.
        vxgl::scl::S_FLOAT_VECTOR4 position = card->getWorldPosition();
        position.y += m_targetOffsetY;
        m_targetPane->setPosition(position);
        m_targetPane->setVisible(true);
    }
}

void BtlHudTurn::hideTarget() {
    m_targetFollow = nullptr;
    btlhud::setVisible(m_targetPane, false);
}

void BtlHudTurn::setPaneVisible(vxgl::scl::CPaneBase* pane, bool visible) {
    btlhud::setVisible(pane, visible);
}

void BtlHudTurn::setPaneVisibleSorted(vxgl::scl::CPaneBase* pane, bool visible) {
    if (pane == nullptr)
        return;
    pane->setVisible(visible);
    // Hiding a pane leaves the order of the others as it was, so only showing one asks for a sort.
    if (visible)
        markLayoutDirty();
}

void BtlHudTurn::setPanePosition(int32_t, const vxgl::scl::S_FLOAT_VECTOR4& position,
                                 vxgl::scl::CPaneBase* pane) {
    if (pane != nullptr)
        pane->setPosition(position);
}

void BtlHudTurn::setPaneAlpha(int32_t, vxgl::scl::CPaneBase* pane, int32_t alpha) {
    vxgl::scl::S_BLEND_INFO* blend = pane != nullptr ? pane->getBlendInfo(0) : nullptr;
    // Clamped before the cast, which would wrap: 300 becomes 255 instead of 44, and -5 becomes 0
    // instead of 251.
    if (blend != nullptr)
        blend->alpha = uint8_t(std::clamp(alpha, 0, 255));
}

void BtlHudTurn::setPaneDepth(vxgl::scl::CPaneBase* card, vxgl::scl::CPaneBase* pane) {
    if (card == nullptr || pane == nullptr)
        return;
    // Changes z alone, to a fixed 0.5, and keeps x and y.
    vxgl::scl::S_FLOAT_VECTOR4 position = pane->getPosition();
    position.z = 0.5f;
    pane->setPosition(position);
}

// Remembers the choice for show() and switches the roots itself, so setHidden(false) needs no
// show() after it.
void BtlHudTurn::setHidden(bool hidden) {
    m_isHidden = hidden;
    btlhud::setVisible(m_timelineRoot, !hidden);
    btlhud::setVisible(m_timeflagRoot, !hidden);
}
