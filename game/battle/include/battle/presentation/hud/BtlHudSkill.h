// The skill menu (part 8), opened after a command of the first menu: for the attack and support
// commands the acting character's usable skills of that category in a scrolling list with name,
// MP cost and icon, the skills that cannot be paid marked, the detail text of the highlighted
// skill and the fragments set into it; for the overdrive command the overdrive count and its
// arrows. The battle states own the pad cursor and call this part to mirror it.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "battle/presentation/hud/BtlHud.h"

class BtlChara;
class BattleView;
namespace ambrix {
class AXLayout;
class AXLayoutList;
class AXPadController;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class BtlHudSkill final : public BtlHud {
public:
    static constexpr int32_t kMenuCount = 5;
    static constexpr int32_t kVisibleRows = 5;
    static constexpr int32_t kFragmentSlots = 3;
    // The slot animation lists, one entry per item layout of the list.
    enum SlotAnimation : int32_t {
        kSlotIn = 0,
        kSlotOut,
        kCursorIn,
        kCursorOut,
        kCursorSubIn,
        kCursorSubOut,
        kSlotAnimationCount,
    };

    explicit BtlHudSkill(BattleView* battle);

    bool update(float dt) override;
    // Opening takes the first menu's cursor as the menu kind it shows.
    void open(BtlHudMgr* hud) override;
    void close(BtlHudMgr* hud) override;
    // Where the first menu's cursor is read as the menu opens (-1 without one); the HUD manager,
    // which makes both menus, installs it.
    using CommandCursor = std::function<int32_t()>;
    void setCommandCursor(CommandCursor cursor) { m_commandCursor = std::move(cursor); }

    // Lists the character's usable skills of the category; answers their count.
    int32_t setupSkillList(BtlChara* chara, int32_t category);
    // Marks every listed skill decidable in the pad's column 0 when it can be paid and is usable.
    void bindPad(ambrix::AXPadController* pad);
    void setTopIndex(int32_t top);
    void refreshDecidableMarks();
    void selectSkill(int32_t item);
    void showDetailText(int32_t textId);
    void setListVisible(bool visible);
    void setDetailVisible(bool visible);
    // The listed skill index of the item; -1 outside the list.
    int32_t getListedSkill(int32_t item) const;
    // The wait the listed skill's action would book for the character (0 outside the list).
    int32_t getListedSkillWait(int32_t item) const;
    int32_t getListedCount() const { return int32_t(m_listedSkills.size()); }
    void showOverdriveNumber(int32_t n);
    void playOverdriveEnter();
    // The decide animation of the listed item chosen (the menu's hand-over to the target menu).
    void playDecided(int32_t item);
    vxgl::scl::CAnimatorBase* getDecideAnimator(int32_t menuKind) const {
        return menuKind >= 0 && menuKind < 2 ? m_toThirdMenu[menuKind] : nullptr;
    }
    void playArrowUp();
    void playArrowDown();
    void cancelMenu();
    void backToFirstMenu();
    void closeSkillList();
    void showSkillNameAt(int32_t item);
    // Whether the skill can be paid now (its cost and the queued costs) and is not blocked.
    bool canChooseSkill(int32_t skillIndex) const;

    int32_t getMenuKind() const { return m_menuKind; }
    int32_t getSelectedItem() const { return m_selectedItem; }
    int32_t getCursorLayoutIndex() const { return m_cursorLayoutIndex; }
    bool isFragmentListShown() const { return m_isFragmentListShown; }
    vxgl::scl::CAnimatorBase* getSlotAnimator(int32_t kind, int32_t layout) const;
    vxgl::scl::CAnimatorBase* getFragmentIn() const { return m_fragmentIn; }
    vxgl::scl::CAnimatorBase* getFragmentOut() const { return m_fragmentOut; }

private:
    CommandCursor m_commandCursor;
    struct MenuSlot {
        vxgl::scl::CAnimatorBase* in = nullptr;
        vxgl::scl::CAnimatorBase* cancel = nullptr;
        vxgl::scl::CPaneBase* pane = nullptr;
    };

    void refreshRows();
    void moveListCursor(int32_t item);
    void showSkillDetail(int32_t item);
    void showFragments(int32_t item);
    void resetSlotAnimations();
    void setLayoutsEnabled(bool enabled);
    bool isItemDecidable(int32_t item) const;
    int32_t findRowOfItem(int32_t item) const;

    BattleView* m_battle;
    BtlChara* m_chara = nullptr;
    std::vector<int32_t> m_listedSkills;
    ambrix::AXPadController* m_pad = nullptr;
    int32_t m_menuKind = -1;
    int32_t m_selectedItem = -1;
    int32_t m_cursorLayoutIndex = -1;
    bool m_isFragmentListShown = false;
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CPaneBase* m_rootPane = nullptr;
    vxgl::scl::CPaneBase* m_fragmentRoot = nullptr;
    vxgl::scl::CPaneBase* m_skillSlotPane = nullptr;
    vxgl::scl::CPaneBase* m_detailBase = nullptr;
    vxgl::scl::CPaneBase* m_detailText = nullptr;
    MenuSlot m_menus[kMenuCount];
    vxgl::scl::CAnimatorBase* m_toThirdMenu[2] = {};
    vxgl::scl::CPaneBase* m_arrowPanes[2] = {};
    ambrix::AXLayoutList* m_list = nullptr;
    std::vector<vxgl::scl::CAnimatorBase*> m_slotAnimators[kSlotAnimationCount];
    vxgl::scl::CAnimatorBase* m_overdriveLoop = nullptr;
    vxgl::scl::CAnimatorBase* m_overdriveEnter = nullptr;
    vxgl::scl::CAnimatorBase* m_arrowUp = nullptr;
    vxgl::scl::CAnimatorBase* m_arrowDown = nullptr;
    vxgl::scl::CPaneBase* m_overdriveNumberPane = nullptr;
    bool m_overdriveInWasPlaying = false;
    vxgl::scl::CAnimatorBase* m_fragmentIn = nullptr;
    vxgl::scl::CAnimatorBase* m_fragmentOut = nullptr;
};
