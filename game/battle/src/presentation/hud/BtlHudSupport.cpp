// The support members' buttons and information lists.
#include <cstdio>
#include <vector>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/PaneText.h"
#include "battle/presentation/hud/BtlHudLayouts.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/presentation/BattleView.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "battle/presentation/hud/BtlHudInfo.h"
#include "battle/presentation/hud/BtlHudSupportChara.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace {

// Support member n's sprites are numbered n + 3.
void supportSpriteName(char* out, size_t size, const char* prefix, int32_t supportId) {
    // The number is zero-padded to at least two digits, so prefix "btl_sup_icon_" with supportId 4
    // gives "btl_sup_icon_07". The callers pass 32-byte buffers, which hold the longest prefix
    // used here plus any int32_t value, and snprintf would cut a longer name rather than overrun.
    std::snprintf(out, size, "%s%02d", prefix, supportId + 3);
}

} // namespace

// ---- the buttons ----

BtlHudSupportChara::BtlHudSupportChara(BattleView* battle) : BtlHud(0), m_battle(battle) {
    BtlHudLayouts* hud = battle != nullptr ? battle->getHudLayouts() : nullptr;
    m_layout = hud != nullptr ? hud->getLayout(kLayout) : nullptr;
    if (m_layout == nullptr)
        return;
    m_root = m_layout->findPane("Root_btl_support");
    m_in = m_layout->createAnimator("Tag_btl_support_in");
    m_out = m_layout->createAnimator("Tag_btl_support_out");
    for (int32_t i = 0; i < kButtons; ++i)
        m_press[i] = btlhud::createAnimatorf(m_layout, "Tag_btn_%02d_on", i);
    // The pane starts hidden. It appears through show(), and only when at least one button has
    // something to offer.
    btlhud::setVisible(m_root, false);
}

BtlHudSupportChara::~BtlHudSupportChara() { close(nullptr); }

// Puts the press animators back at their start before the buttons are rebuilt, so a button does
// not reappear half-way through an earlier press. When refreshButtons() finds nobody to offer, the
// root pane keeps its current visibility and no entry animation plays.
void BtlHudSupportChara::show(float) {
    for (vxgl::scl::CAnimatorBase* press : m_press) {
        btlhud::stop(press);
        btlhud::setStartNow(press);
    }
    btlhud::stop(m_in);
    btlhud::stop(m_out);
    // Forgets a press from an earlier showing. If this stayed true, the next update() would see
    // "was pressing, now is not" and play the out animation over the fresh entry.
    m_anyPressing = false;
    if (refreshButtons()) {
        btlhud::setVisible(m_root, true);
        btlhud::playOnce(m_in);
    }
}

void BtlHudSupportChara::hide(float) { btlhud::setVisible(m_root, false); }

// An index outside 0 to kButtons - 1 is ignored. The animation's end is not handled here: update()
// polls the press animators and starts the out animation.
void BtlHudSupportChara::pressButton(int32_t i) {
    if (i >= 0 && i < kButtons) {
        btlhud::stop(m_press[i]);
        btlhud::playOnce(m_press[i]);
    }
}

void BtlHudSupportChara::playOut() {
    btlhud::stop(m_out);
    btlhud::playOnce(m_out);
}

// Detects the moment the last press animation ends by comparing this frame with m_anyPressing from
// the previous one. With pressing true, true, false over three frames, playOut() runs once, on the
// third. If two presses overlap, it waits until both are over.
bool BtlHudSupportChara::update(float dt) {
    bool pressing = false;
    for (const vxgl::scl::CAnimatorBase* press : m_press)
        pressing |= btlhud::isPlaying(press);
    if (m_anyPressing && !pressing)
        playOut();
    m_anyPressing = pressing;
    return BtlHud::update(dt);
}

// Returns true when at least one button is shown. Without an actor, or with an actor that is not
// on the party side, it returns false before touching any button, so the panes keep their earlier
// state and the caller must rely on the result.
bool BtlHudSupportChara::refreshButtons() {
    const BtlCharaMgr* charas = m_battle != nullptr ? m_battle->getCharaMgr() : nullptr;
    const BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    if (actor == nullptr || actor->getSide() != BTL_SIDE_PARTY)
        return false;
    const std::vector<BtlSupportChara*>& supports = actor->getSupports();
    bool any = false;
    for (int32_t i = 0; i < kButtons; ++i) {
        vxgl::scl::CPaneBase* button = btlhud::findPanef(m_layout, "crtl_btn_%02d", i);
        // The actor may have fewer supports than there are buttons. Slots past the end become null
        // and are hidden below, and supports past kButtons get no button.
        const BtlSupportChara* member = i < int32_t(supports.size()) ? supports[size_t(i)] : nullptr;
        if (member == nullptr || !member->isCharged()) {
            btlhud::setVisible(button, false);
            continue;
        }
        any = true;
        btlhud::setVisible(button, true);
        char sprite[32];
        supportSpriteName(sprite, sizeof sprite, "btl_sup_icon_", member->getSupportId());
        // The icon goes to texture stage 1 here, while the information lists further down put
        // theirs on stage 0.
        btlhud::setStageTexture(btlhud::findPanef(m_layout, "Tex_sup_icon_%02d", i), 1,
                                m_layout != nullptr ? m_layout->findTexture(sprite) : nullptr);
    }
    return any;
}

// ---- the information lists ----

BtlHudInfo::BtlHudInfo(BattleView* battle) : BtlHud(0), m_battle(battle) {
    BtlHudLayouts* hud = battle != nullptr ? battle->getHudLayouts() : nullptr;
    if (hud == nullptr)
        return;
    for (int32_t p = 0; p < kPositions; ++p) {
        // There is one list per party position, held at consecutive indices from kFirstList. Any
        // of them may be null, so each later use checks first.
        m_lists[p] = hud->getLayoutList(kFirstList + p);
        if (m_lists[p] != nullptr) {
            m_lists[p]->loadTextureList("00x_battle_support");
            m_lists[p]->loadTextureList("00x_battle_info_SL");
        }
    }
    // The in and out animators come from the basic layout, not from the lists, so the panel's
    // animation and its rows are driven separately.
    if (ambrix::AXLayout* basic = hud->getLayout(BtlHudLayouts::kBasicLayout)) {
        m_in = basic->createAnimator("Tag_battle_info_in");
        m_out = basic->createAnimator("Tag_battle_info_out");
    }
    // The item layout stays disabled until open() enables it, and hide() disables it again.
    m_itemLayout = hud->getLayout(kItemLayout);
    if (m_itemLayout != nullptr) {
        btlhud::setVisible(m_itemLayout->findPane("Root_btl_info_SL"), false);
        m_itemLayout->setEnabled(false);
    }
}

// The item layout is enabled before anything else because hide() left it disabled. The out
// animator is stopped so that a closing still in progress does not run against the entry, and
// show() then fills the rows with current values.
void BtlHudInfo::open(BtlHudMgr*) {
    if (m_itemLayout != nullptr)
        m_itemLayout->setEnabled(true);
    btlhud::stop(m_in);
    btlhud::playOnce(m_in);
    btlhud::stop(m_out);
    show(0.0f);
}

void BtlHudInfo::close(BtlHudMgr*) {
    btlhud::stop(m_in);
    btlhud::stop(m_out);
    btlhud::playOnce(m_out);
    hide(0.0f);
}

void BtlHudInfo::show(float) {
    // hide() hid each list's frame with its rows. The rows come back through refreshList (the
    // filled ones only); the frame is shown here, so that a second opening shows the panel again.
    for (ambrix::AXLayoutList* list : m_lists)
        if (ambrix::AXLayout* frame = list != nullptr ? list->getListLayout() : nullptr)
            btlhud::setVisible(frame->getPane(0), true);
    for (int32_t p = 0; p < kPositions; ++p)
        refreshList(p);
}

void BtlHudInfo::hide(float) {
    setRequested(false);
    for (ambrix::AXLayoutList* list : m_lists)
        if (list != nullptr)
            list->setVisible(false);
    if (m_itemLayout != nullptr)
        m_itemLayout->setEnabled(false);
}

// Fills one position's list from the party member standing there. If the list, the character
// manager or the member is missing, it returns early and the rows keep what they last showed.
void BtlHudInfo::refreshList(int32_t position) {
    ambrix::AXLayoutList* list = position >= 0 && position < kPositions ? m_lists[position] : nullptr;
    const BtlCharaMgr* charas = m_battle != nullptr ? m_battle->getCharaMgr() : nullptr;
    const BtlChara* c = list != nullptr && charas != nullptr ? charas->findPartyByPosition(position) : nullptr;
    if (c == nullptr)
        return;
    const std::vector<BtlSupportChara*>& supports = c->getSupports();
    for (int32_t s = 0; s < list->getSlotCount(); ++s) {
        ambrix::AXLayout* item = list->getItemLayout(s);
        if (item == nullptr)
            continue;
        if (s >= int32_t(supports.size())) {
            // The first empty slot is hidden; later slots are left as they are.
            btlhud::setVisible(item->findPane("Root_btl_info_SL"), false);
            break;
        }
        const BtlSupportChara& m = *supports[size_t(s)];
        btlhud::setVisible(item->findPane("Root_btl_info_SL"), true);
        // Texts and bars are both rewritten on each refresh. A maximum of 0 gives an empty bar
        // instead of a division by zero.
        ambrix::setPaneNumber(item->findPane("Num_hp_max_sup"), m.getGaugeMax());
        ambrix::setPaneNumber(item->findPane("Num_hp_sup"), m.getGauge());
        btlhud::setGaugeRatio(item->findPane("Gg_sup_gg_hp"),
                              m.getGaugeMax() != 0 ? float(m.getGauge()) / float(m.getGaugeMax()) : 0.0f);
        // The charge is shown in whole hundreds, rounded down, while the bar uses the exact ratio.
        // A charge of 250 with a limit of 1000 reads 2 of 10 with the bar at 0.25, so the bar can
        // move while the number stays the same.
        ambrix::setPaneNumber(item->findPane("Num_mp_max_sup"), int32_t(m.getChargeLimit()) / 100);
        ambrix::setPaneNumber(item->findPane("Num_mp_sup"), int32_t(m.getCharge()) / 100);
        btlhud::setGaugeRatio(item->findPane("Gg_sup_gg_mp"),
                              m.getChargeLimit() != 0.0f ? m.getCharge() / m.getChargeLimit() : 0.0f);
        char sprite[32];
        supportSpriteName(sprite, sizeof sprite, "btl_sup_icon_", m.getSupportId());
        // The texture currently under this key is read before setItemTexture() replaces it.
        // Comparing the two afterwards shows whether the element changed, and the pane is bound
        // again only then. Reading it after the call would make the two always look equal.
        vxgl::scl::prvt::S_LAYOUT_TEXELEM* old = item->findTexture("sup_icon");
        vxgl::scl::prvt::S_LAYOUT_TEXELEM* icon = list->setItemTexture(s, sprite, "sup_icon", true);
        // Without an icon the rest of this slot is skipped, including its name and base textures,
        // but the loop goes on to the next slot.
        if (icon == nullptr)
            continue;
        if (icon != old)
            btlhud::setStageTexture(item->findPane("Tex_btl_inf_thmb"), 0, icon);
        supportSpriteName(sprite, sizeof sprite, "btl_inf_name_", m.getSupportId());
        old = item->findTexture("info_icon");
        vxgl::scl::prvt::S_LAYOUT_TEXELEM* name = list->setItemTexture(s, sprite, "info_icon", true);
        if (name == nullptr)
            continue;
        if (name != old)
            btlhud::setStageTexture(item->findPane("Tex_btl_inf_name"), 0, name);
        // The base texture follows the member's active state, so it is set on each refresh that
        // gets this far, even when the icon and name are unchanged.
        btlhud::setStageTexture(item->findPane("Tex_btl_inf_base0"), 0,
                                item->findTexture(m.isActive() ? "btl_inf_base0" : "btl_inf_base1"));
    }
}
