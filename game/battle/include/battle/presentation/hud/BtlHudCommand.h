// The first command menu of a party member's turn (part 5): five slots in a fixed order (attack,
// support, ether charge, overdrive, escape), each offered with its command kind or not offered
// (-1), a highlight moved between them with per-slot animations, the enter animations of a decided
// command, the overdrive count as a number texture, and a reflection mode with animations of its
// own. The battle states fill the slots for the acting character and move the cursor.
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

class BtlHudCommand final : public BtlHud {
public:
    static constexpr int32_t kSlotCount = 5;
    // Command kinds of the slots.
    static constexpr int32_t kCommandSkill = 2;
    static constexpr int32_t kCommandGuard = 5;
    static constexpr int32_t kCommandEscape = 7;
    static constexpr int32_t kCommandOverDrive = 9;
    static constexpr int32_t kCommandInfo = 10;
    // Events that unlock the ether charge and the overdrive.
    static constexpr int32_t kChargeUnlockEvent = 17;
    static constexpr int32_t kOverDriveUnlockEvent = 34;

    explicit BtlHudCommand(BattleView* battle);

    bool update(float dt) override;
    void open(BtlHudMgr* hud) override;
    void close(BtlHudMgr* hud) override;
    void show(float) override;
    void hide(float) override;

    // Fills the slots for the acting character; answers the number of offered slots.
    int32_t setupForChara(const BtlChara* chara);
    void selectFirstOffered();
    void moveCursor(int32_t slot);
    int32_t getCursor() const { return m_cursor; }
    bool isOffered(int32_t slot) const { return getSlotKind(slot) != -1; }
    int32_t getSlotKind(int32_t slot) const {
        return slot >= 0 && slot < kSlotCount ? m_slotKinds[slot] : -1;
    }
    // Offers a slot with a kind directly (-1 takes the offer back).
    void setSlotKind(int32_t slot, int32_t kind) {
        if (slot >= 0 && slot < kSlotCount)
            m_slotKinds[slot] = kind;
    }
    int32_t getKindAtCursor() const { return getSlotKind(m_cursor); }
    bool isMenuInPlaying() const;
    // The decided command's enter animation; the menu takes no input while it plays.
    void playEnter();
    bool isAnimating() const;
    void showOverdriveNumber(int32_t n);
    void hideOverdriveNumber();
    // The reflect prompt: the menu shows its root without the command slots and plays the prompt
    // in-animation, then its loop; it stays in this mode for the rest of the battle.
    void enterReflectionMode();
    void playReflectionEnter();
    bool isReflectionInPlaying() const;
    bool isReflectionEnterPlaying() const;
    bool isReflectionMode() const { return m_isReflectionMode; }
    // Whether the battle lets the party escape now.
    bool isEscapeAllowed() const;

private:
    struct Slot {
        vxgl::scl::CPaneBase* pane = nullptr;
        vxgl::scl::CPaneBase* box = nullptr;
        vxgl::scl::CAnimatorBase* in = nullptr;
        vxgl::scl::CAnimatorBase* loop = nullptr;
        vxgl::scl::CAnimatorBase* out = nullptr;
        vxgl::scl::CAnimatorBase* enter = nullptr;
    };

    void setSlot(int32_t kind, bool offered, int32_t slot);
    void selectSlot(int32_t next, int32_t old);
    void playMenuIn();
    int32_t battleValue(int32_t index) const;

    BattleView* m_battle;
    int32_t m_cursor = -1;
    int32_t m_slotKinds[kSlotCount] = {-1, -1, -1, -1, -1};
    bool m_slotInWasPlaying = false;
    bool m_menuInWasPlaying = false;
    bool m_numberInWasPlaying = false;
    bool m_reflectionInWasPlaying = false;
    bool m_isReflectionMode = false;
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CPaneBase* m_rootPane = nullptr;
    vxgl::scl::CAnimatorBase* m_menuIn = nullptr;
    vxgl::scl::CAnimatorBase* m_menuShortIn = nullptr;
    vxgl::scl::CAnimatorBase* m_menuEnter = nullptr;
    Slot m_slots[kSlotCount];
    vxgl::scl::CPaneBase* m_numberPane = nullptr;
    vxgl::scl::CAnimatorBase* m_numberIn = nullptr;
    vxgl::scl::CAnimatorBase* m_numberLoop = nullptr;
    vxgl::scl::CAnimatorBase* m_numberOut = nullptr;
    vxgl::scl::CAnimatorBase* m_reflectionIn = nullptr;
    vxgl::scl::CAnimatorBase* m_reflectionLoop = nullptr;
    vxgl::scl::CAnimatorBase* m_reflectionEnter = nullptr;
};
