// The reinforcement screen's list of held fragments ("15_memories_SL" rows in the list area
// "15_memories_VL") with its four-tab bar above it: all, attack, recovery and common fragments
// (types 0, 1 and 2), each tab in ascending fragment order. The list state moves the cursor with
// its own pad and tells the list where it is; the window keeps the rows, the per-row cursor
// animations and the filtered fragments, and the window set stores here whether the selected
// fragment can be reinforced now (the decidable flag).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "menu/reinforce/window/ReinforceFragmentWinBase.h"

class PadConStrID;
namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
}

// The tab bar ("99_cmn_listchange" placed on the pane "Pos_listchange" of "15_memories"): L1 and
// R1 move between the four tabs. It starts on tab 0 without playing that tab's animation.
class ReinforceFragmentListTab {
public:
    static constexpr int32_t kTabCount = 4;
    enum Tab : int32_t { kTabAll = 0, kTabAttack = 1, kTabRecovery = 2, kTabCommon = 3 };

    explicit ReinforceFragmentListTab(const ambrix::AXLayout* memories);
    ~ReinforceFragmentListTab();
    ReinforceFragmentListTab(const ReinforceFragmentListTab&) = delete;
    ReinforceFragmentListTab& operator=(const ReinforceFragmentListTab&) = delete;

    // Reads L1 and R1; a move selects the new tab.
    void updateInput(float dt);
    void update(float dt);
    void draw();
    // Plays the tab's animation (stopping the others) and makes it current; outside 0..3 nothing.
    void setTab(int32_t tab);
    void show();
    void hide();
    // Hides the bar at once, without its out animation.
    void hideImmediately();

    int32_t getCurrent() const { return m_current; }
    bool isShown() const { return m_shown; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    PadConStrID* getPad() const { return m_pad; }

private:
    void changeShown(bool shown, vxgl::scl::CAnimatorBase* play, vxgl::scl::CAnimatorBase* stop);

    int32_t m_current = 0;
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    std::array<vxgl::scl::CAnimatorBase*, kTabCount> m_on{};
    PadConStrID* m_pad = nullptr;
    bool m_shown = false;
};

class ReinforceFragmentWinList final : public ReinforceFragmentWinBase {
public:
    enum SlotAnimation : int32_t { kListIn, kListOut, kCursorIn, kCursorOut, kCursorLoop, kSlotAnimationCount };

    ReinforceFragmentWinList();
    ~ReinforceFragmentWinList() override;

    // Loads the row and area layouts, makes the layout list, works out the rows per page and
    // lists the held fragments of the current tab; 0.
    int32_t initialize(ReinforceFragmentWinSet& manager) override;
    int32_t finalize(ReinforceFragmentWinSet&) override { return 0; }
    // Starts the cursor loop once the cursor's in and out have ended, then steps the rows, the
    // layouts and the tab bar; true.
    bool update(float dt) override;
    bool draw() override;
    // Refills the visible rows; when closed the rows and the tab bar come in.
    void open() override;
    void close() override;

    // Hides the rows and the tab bar at once (the confirmation takes the screen); only when open.
    void hideImmediately();
    void updateTabInput(float dt);
    // The tab bar's current tab, -1 without a tab bar.
    int32_t currentTab() const;
    void setTab(int32_t tab);
    // Lists the tab's fragments and puts the pad on the first row of one column of them.
    void changeTab(int32_t tab, PadConStrID& pad);
    // Lists the held fragments of a tab (none outside 0..3), top 0, cursor on the first row.
    void filter(int32_t tab);
    void setTop(int32_t top);
    // Moves the row highlight to a list index; nothing when that index is not on a row.
    void setCursor(int32_t item);
    void fillRow(int32_t slot);
    void refreshRows();

    // The fragment under the cursor; -1 for an empty list.
    int32_t getSelectedFragment() const;
    int32_t getItemCount() const { return m_itemCount; }
    ambrix::AXLayoutList* getLayoutList() const { return m_list; }
    // At least 1 once initialized.
    int32_t getRowsPerPage() const { return m_rowsPerPage; }
    bool isDecidable() const { return m_decidable; }
    void setDecidable(bool value) { m_decidable = value; }

    const std::vector<int32_t>& getFragments() const { return m_fragments; }
    int32_t getCursorItem() const { return m_cursorItem; }
    int32_t getCursorSlot() const { return m_cursorSlot; }
    int32_t getTop() const { return m_top; }
    ReinforceFragmentListTab* getTabBar() const { return m_tab; }
    ambrix::AXLayout* getItemLayout() const { return m_itemLayout; }
    ambrix::AXLayout* getListLayout() const { return m_listLayout; }
    vxgl::scl::CAnimatorBase* getSlotAnimator(int32_t slot, SlotAnimation animation) const;

private:
    void bindAnimators();
    int32_t slotCount() const;
    void showSlots(int32_t count);

    ambrix::AXLayout* m_itemLayout = nullptr;
    ambrix::AXLayout* m_listLayout = nullptr;
    ambrix::AXLayoutList* m_list = nullptr;
    ReinforceFragmentListTab* m_tab = nullptr;
    std::array<std::vector<vxgl::scl::CAnimatorBase*>, kSlotAnimationCount> m_slotAnimators;
    std::vector<int32_t> m_fragments;
    int32_t m_itemCount = 0;
    int32_t m_cursorItem = 0;
    int32_t m_cursorSlot = 0;
    int32_t m_rowsPerPage = 0;
    int32_t m_top = 0;
    bool m_decidable = false;
    bool m_cursorLoopOn = false;
};
