// The party status panels (part 1) of the basic layout: per party slot HP and MP numbers and
// gauges, up to five status icons, the knocked-out plate and a cursor animation, plus the ether
// gauge in the main character's panel. The part polls the characters every frame and rewrites a
// panel only when one of its numbers changed; the status icons are refreshed every frame.
#pragma once

#include <cstdint>

#include "battle/presentation/hud/BtlHud.h"

class BtlChara;
class BattleView;
namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class BtlHudParamPartyS final : public BtlHud {
public:
    static constexpr int32_t kSlotCount = 3;
    static constexpr int32_t kIconCount = 5;

    explicit BtlHudParamPartyS(BattleView* battle);

    bool update(float dt) override;
    void open(BtlHudMgr* hud) override;
    void close(BtlHudMgr* hud) override;
    void show(float) override;
    void hide(float) override;

    // The slot's cursor loops; the others return to their start. -1 resets every cursor.
    void setCursor(int32_t slot);
    void playSubInfoIn();
    void playSubInfoOut();
    void stopSubInfo();
    // The ether manager's value (the charge percentage at a party turn) in the main character's
    // panel at once, with the sub-information pose of that value.
    void setEther(float value);
    void setHidden(bool hidden);
    bool isHidden() const { return m_isHidden; }
    // How many times a panel's numbers were written (a test of the change rule).
    int32_t getWriteCount(int32_t slot) const {
        return slot >= 0 && slot < kSlotCount ? m_writeCounts[slot] : 0;
    }
    float getShownEther() const { return m_shownEther; }

private:
    struct SlotPanes {
        vxgl::scl::CPaneBase* hp = nullptr;
        vxgl::scl::CPaneBase* mp = nullptr;
        vxgl::scl::CPaneBase* maxHp = nullptr;
        vxgl::scl::CPaneBase* maxMp = nullptr;
        vxgl::scl::CPaneBase* hpGauge = nullptr;
        vxgl::scl::CPaneBase* mpGauge = nullptr;
        // The gauges' full widths, as the layout gives them.
        int16_t hpGaugeWidth = 0;
        int16_t mpGaugeWidth = 0;
        vxgl::scl::CPaneBase* icons[kIconCount] = {};
        vxgl::scl::CPaneBase* koPlate = nullptr;
        vxgl::scl::CAnimatorBase* cursor = nullptr;
    };
    struct ShownValues {
        int32_t maxHp = 0;
        int32_t hp = 0;
        int32_t maxMp = 0;
        int32_t mp = 0;
        bool operator!=(const ShownValues& other) const {
            return maxHp != other.maxHp || hp != other.hp || maxMp != other.maxMp || mp != other.mp;
        }
    };

    void refreshAll();
    void refreshSlot(int32_t slot);
    ShownValues readValues(const BtlChara* chara) const;
    void writeValues(int32_t slot, const ShownValues& values);
    void refreshStatusIcons(int32_t slot, BtlChara* chara);
    void writeEther(float value);

    BattleView* m_battle;
    ambrix::AXLayout* m_layout = nullptr;
    BtlChara* m_charas[kSlotCount] = {};
    ShownValues m_shown[kSlotCount];
    SlotPanes m_panes[kSlotCount];
    int32_t m_writeCounts[kSlotCount] = {};
    vxgl::scl::CPaneBase* m_statusRoot = nullptr;
    vxgl::scl::CPaneBase* m_etherGauge = nullptr;
    int16_t m_etherGaugeWidth = 0;
    vxgl::scl::CPaneBase* m_etherNumber = nullptr;
    vxgl::scl::CAnimatorBase* m_subInfoIn = nullptr;
    vxgl::scl::CAnimatorBase* m_subInfoOut = nullptr;
    float m_shownEther = 0.0f;
    bool m_isHidden = false;
};
