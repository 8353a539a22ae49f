// The party status panels.
#include "battle/presentation/hud/BtlHudParamPartyS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/presentation/hud/BtlHudLayouts.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlStatusList.h"
#include "battle/presentation/BattleView.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "screenlayout/PaneBase.h"

namespace {

// A gauge is authored full and keeps its layout scale; its size follows the value.
void setGaugeRatio(vxgl::scl::CPaneBase* gauge, int16_t fullWidth, float ratio) {
    btlhud::setGaugeSize(gauge, fullWidth, ratio);
}

// A missing pane counts as 0 wide, so a width can be stored without checking the pane lookup
// first.
int16_t widthOf(const vxgl::scl::CPaneBase* pane) { return pane != nullptr ? pane->getSize()[0] : 0; }

} // namespace

// The panels start hidden and appear through show() or setHidden(false). Without a battle or its
// basic layout the lookups below are skipped, but refreshAll() and setCursor() still run.
BtlHudParamPartyS::BtlHudParamPartyS(BattleView* battle) : BtlHud(0), m_battle(battle) {
    BtlHudLayouts* hud = battle != nullptr ? battle->getHudLayouts() : nullptr;
    m_layout = hud != nullptr ? hud->getLayout(BtlHudLayouts::kBasicLayout) : nullptr;
    if (m_layout != nullptr) {
        m_statusRoot = m_layout->findPane("Null_pc_status");
        btlhud::setVisible(m_statusRoot, false);
        m_subInfoIn = m_layout->createAnimator("Tag_sub_info_in");
        m_subInfoOut = m_layout->createAnimator("Tag_sub_info_out");
        m_etherGauge = m_layout->findPane("Gg_grd_body_00");
        // The width is read before writeEther() first resizes this gauge, so it is the full width
        // that later ratios are applied to.
        m_etherGaugeWidth = widthOf(m_etherGauge);
        m_etherNumber = m_layout->findPane("Num_grd_per_00");
    }
    refreshAll();
    // No slot matches -1, so each occupied slot has its cursor stopped and put back to the start.
    // refreshAll() has to run first because it fills m_charas and creates the cursor animators.
    setCursor(-1);
}

// Rebuilds the link between slots and characters, then looks up the panes of each occupied slot
// and writes its values at once. Other methods test m_charas before using a slot's panes, so a
// null entry there marks the slot as empty.
void BtlHudParamPartyS::refreshAll() {
    for (BtlChara*& chara : m_charas)
        chara = nullptr;
    BtlCharaMgr* charas = m_battle != nullptr ? m_battle->getCharaMgr() : nullptr;
    if (charas != nullptr) {
        std::vector<BtlChara*> party;
        charas->collectCharas(party, BtlCharaMgr::kSelectParty, 0);
        for (BtlChara* chara : party) {
            // The slot comes from the character's party position, not from its place in the
            // collected list. A character whose position is outside 0 to kSlotCount - 1 gets no
            // panel.
            const int32_t slot = chara->getPartyPosition();
            if (slot >= 0 && slot < kSlotCount)
                m_charas[slot] = chara;
        }
    }
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        if (m_charas[slot] == nullptr) {
            btlhud::setVisible(btlhud::findPanef(m_layout, "Root_stt_pc_%02d", slot), false);
            continue;
        }
        SlotPanes& panes = m_panes[slot];
        panes.hp = btlhud::findPanef(m_layout, "Num_hp_pc%02d", slot);
        panes.mp = btlhud::findPanef(m_layout, "Num_mp_pc%02d", slot);
        panes.maxHp = btlhud::findPanef(m_layout, "Num_hp_max_pc%02d", slot);
        panes.maxMp = btlhud::findPanef(m_layout, "Num_mp_max_pc%02d", slot);
        panes.hpGauge = btlhud::findPanef(m_layout, "Gg_plyr_gg_hp_%02d", slot);
        panes.mpGauge = btlhud::findPanef(m_layout, "Gg_plyr_gg_mp_%02d", slot);
        panes.hpGaugeWidth = widthOf(panes.hpGauge);
        panes.mpGaugeWidth = widthOf(panes.mpGauge);
        for (int32_t i = 0; i < kIconCount; ++i)
            panes.icons[i] = btlhud::findPanef(m_layout, "Tex_bdbf_%02d_%02d", slot, i);
        panes.koPlate = btlhud::findPanef(m_layout, "pc_stt_base_ko_%02d", slot);
        panes.cursor = btlhud::createAnimatorf(m_layout, "Tag_px_status_csr_pc%02d", slot);
        // The written values are also kept in m_shown, so the next update() does not write them
        // again unless something has changed.
        m_shown[slot] = readValues(m_charas[slot]);
        writeValues(slot, m_shown[slot]);
        refreshStatusIcons(slot, m_charas[slot]);
    }
}

// The character must not be null. Parameters 1 to 4 are read as HP, MP, maximum HP and maximum MP.
BtlHudParamPartyS::ShownValues BtlHudParamPartyS::readValues(const BtlChara* chara) const {
    ShownValues values;
    values.hp = chara->getParam(1);
    values.mp = chara->getParam(2);
    values.maxHp = chara->getParam(3);
    values.maxMp = chara->getParam(4);
    // The acting character's MP shows what its queued commands will leave.
    const BtlCharaMgr* charas = m_battle != nullptr ? m_battle->getCharaMgr() : nullptr;
    // With 40 MP and queued commands costing 12, the acting character shows 28. The character's
    // own MP is not touched, and since this is worked out on each read, a change in the queue
    // reaches the panel at the next update().
    const BtlPartyList* plan = m_battle != nullptr ? m_battle->getPartyList() : nullptr;
    if (charas != nullptr && plan != nullptr && charas->getActor() == chara)
        values.mp -= plan->getQueuedCost();
    return values;
}

void BtlHudParamPartyS::writeValues(int32_t slot, const ShownValues& values) {
    SlotPanes& panes = m_panes[slot];
    ambrix::setPaneNumber(panes.maxHp, values.maxHp);
    ambrix::setPaneNumber(panes.maxMp, values.maxMp);
    ambrix::setPaneNumber(panes.hp, values.hp);
    ambrix::setPaneNumber(panes.mp, values.mp);
    // A maximum of 0 shows an empty gauge.
    setGaugeRatio(panes.hpGauge, panes.hpGaugeWidth,
                  values.maxHp > 0 ? float(values.hp) / float(values.maxHp) : 0.0f);
    // Both values are converted before dividing, since an integer division would turn 30 of 120
    // into 0 instead of 0.25.
    setGaugeRatio(panes.mpGauge, panes.mpGaugeWidth,
                  values.maxMp > 0 ? float(values.mp) / float(values.maxMp) : 0.0f);
    // The plate follows the HP being written, so it goes away again once a write carries HP other
    // than 0.
    btlhud::setVisible(panes.koPlate, values.hp == 0);
    ++m_writeCounts[slot];
}

// Pane i belongs to status entry i, so entries past kIconCount are not shown. An entry without an
// icon leaves a gap: if the second of three has none, panes 0 and 2 are shown and pane 1 is
// hidden.
void BtlHudParamPartyS::refreshStatusIcons(int32_t slot, BtlChara* chara) {
    const std::vector<BtlStatusEntry>& entries = chara->getStatusList().getEntries();
    for (int32_t i = 0; i < kIconCount; ++i) {
        vxgl::scl::CPaneBase* pane = m_panes[slot].icons[i];
        const int32_t icon =
            i < int32_t(entries.size())
                ? BtlStatusList::statusIconIndex(entries[size_t(i)].kind, int32_t(entries[size_t(i)].value))
                : -1;
        if (icon < 0) {
            btlhud::setVisible(pane, false);
            continue;
        }
        btlhud::setVisible(pane, true);
        btlhud::setStageTexture(pane, 0, btlhud::findListTexture(m_layout, "battle_buff_icon", icon));
    }
}

// The slot must be occupied. Numbers and gauges are written when a value differs from m_shown,
// while the icons are refreshed on each call because the status list is not part of that
// comparison.
void BtlHudParamPartyS::refreshSlot(int32_t slot) {
    BtlChara* chara = m_charas[slot];
    const ShownValues values = readValues(chara);
    const bool changed = values != m_shown[slot];
    if (changed)
        writeValues(slot, values);
    refreshStatusIcons(slot, chara);
    if (changed)
        m_shown[slot] = values;
}

bool BtlHudParamPartyS::update(float dt) {
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (m_charas[slot] != nullptr)
            refreshSlot(slot);
    const BtlEtherMgr* ether = m_battle != nullptr ? m_battle->getEtherMgr() : nullptr;
    const float gauge = ether != nullptr ? ether->getGauge() : 0.0f;
    if (gauge != m_shownEther || std::isnan(gauge) || std::isnan(m_shownEther)) {
        // The animations follow the gauge crossing zero, not each change. Going 0, 30, 55, 0 plays
        // the in animation at 30, just rewrites the number at 55, and plays the out animation at
        // the last 0.
        if (m_shownEther <= 0.0f && gauge > 0.0f)
            playSubInfoIn();
        if (m_shownEther > 0.0f && gauge <= 0.0f)
            playSubInfoOut();
        writeEther(gauge);
        // Stored last, because both crossing tests above need the previous value.
        m_shownEther = gauge;
    }
    return BtlHud::update(dt);
}

void BtlHudParamPartyS::open(BtlHudMgr*) {
    show(0.5f);
}

void BtlHudParamPartyS::close(BtlHudMgr*) {
    setRequested(false);
    hide(0.5f);
}

// The duration is not used: the root pane is switched on at once, unless setHidden(true) is in
// force.
void BtlHudParamPartyS::show(float) {
    if (!m_isHidden)
        btlhud::setVisible(m_statusRoot, true);
}

void BtlHudParamPartyS::hide(float) {
    btlhud::setVisible(m_statusRoot, false);
}

void BtlHudParamPartyS::setCursor(int32_t slot) {
    for (int32_t s = 0; s < kSlotCount; ++s) {
        if (m_charas[s] == nullptr)
            continue;
        if (s == slot) {
            btlhud::playLooped(m_panes[s].cursor);
        } else {
            btlhud::stop(m_panes[s].cursor);
            btlhud::setStartNow(m_panes[s].cursor);
        }
    }
}

void BtlHudParamPartyS::playSubInfoIn() {
    btlhud::playOnce(m_subInfoIn);
}

// An in animation still under way is stopped first, so the two do not run together.
void BtlHudParamPartyS::playSubInfoOut() {
    btlhud::stop(m_subInfoIn);
    btlhud::playOnce(m_subInfoOut);
}

void BtlHudParamPartyS::stopSubInfo() {
    btlhud::stop(m_subInfoIn);
    btlhud::stop(m_subInfoOut);
}

// Sets the gauge without playing the transition: the in animation jumps to its end or its start.
// Since m_shownEther is updated too, the next update() sees no zero crossing for the same value.
void BtlHudParamPartyS::setEther(float value) {
    m_shownEther = value;
    writeEther(value);
    if (value > 0.0f)
        btlhud::setEndNow(m_subInfoIn);
    else
        btlhud::setStartNow(m_subInfoIn);
}

void BtlHudParamPartyS::writeEther(float value) {
    BtlCharaMgr* charas = m_battle != nullptr ? m_battle->getCharaMgr() : nullptr;
    const BtlChara* main = charas != nullptr ? charas->findByCharaId(0) : nullptr;
    // The negated test also turns away NaN, which a plain value <= 0 would let through. For such
    // values the number and gauge keep what was last written.
    if (main == nullptr || !(value > 0.0f))
        return;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        // The text and gauge are written once, when the loop reaches the slot of character 0, and
        // not at all if that slot is empty.
        if (m_charas[slot] == nullptr || slot != main->getPartyPosition())
            continue;
        char text[8];
        std::snprintf(text, sizeof(text), "%.1f", double(value));
        ambrix::setPaneText(m_etherNumber, text, true);
        // The value is a percentage: 25 gives a ratio of 0.25 and 100 gives the full width.
        setGaugeRatio(m_etherGauge, m_etherGaugeWidth, value / 100.0f);
    }
}

void BtlHudParamPartyS::setHidden(bool hidden) {
    m_isHidden = hidden;
    btlhud::setVisible(m_statusRoot, !hidden);
}
