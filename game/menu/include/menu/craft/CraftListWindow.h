// The craft screen's list of known recipes with its three-way tab (all, consumables, materials)
// switched with L1 and R1. Each tab lists, in recipe order, the recipes known at level 3 or above
// whose made item is of the tab's kinds (all: kinds 0 to 4 grouped in that order; consumables:
// kind 1; materials: kind 0). Ten rows show at once; the cursor keeps the recipe window showing
// the recipe under it. The list draws nothing and reads no input while inactive.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CraftRecipeWindow;
class PadConStrID;
namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class CraftListTab {
public:
    static constexpr int32_t kTabCount = 3;

    explicit CraftListTab(const ambrix::AXLayout* parent);
    ~CraftListTab();
    CraftListTab(const CraftListTab&) = delete;
    CraftListTab& operator=(const CraftListTab&) = delete;

    void update(float dt);
    void select(int32_t tab);
    int32_t getCurrent() const { return m_current; }
    void animate(float dt);
    void draw();
    void open();
    void close();
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    int32_t m_current = 0;
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    std::array<vxgl::scl::CAnimatorBase*, kTabCount> m_on{};
    PadConStrID* m_pad = nullptr;
    int32_t m_padResult = -1;
    bool m_open = false;
};

class CraftListWindow {
public:
    static constexpr int32_t kVisibleRows = 10;
    enum SlotAnimation : int32_t { kSlotIn, kSlotOut, kCursorIn, kCursorOut, kCursorLoop, kSlotAnimationCount };

    explicit CraftListWindow(ambrix::AXLayout* recipeLayout);
    ~CraftListWindow();
    CraftListWindow(const CraftListWindow&) = delete;
    CraftListWindow& operator=(const CraftListWindow&) = delete;

    void setRecipeWindow(CraftRecipeWindow* window);
    // Inactive, the list is not drawn: its scroll arrows (panes of the recipe layout, which stays
    // drawn) are hidden with it and set again from the scroll when it is active.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // The input step (only while active).
    void update(float dt);
    int32_t getPadResult() const { return m_padResult; }
    // The recipe under the cursor; -1 for an empty list.
    int32_t getSelectedRecipe() const;
    void refreshDetail();
    void animate(float dt);
    void draw();
    void open();
    void close(uint8_t result);
    bool isAnimating() const;
    uint8_t getResult() const { return isAnimating() ? 0 : m_result; }

    const std::vector<int32_t>& getEntries() const { return m_entries; }
    int32_t getSelectedItem() const { return m_selected; }
    int32_t getCursorSlot() const { return m_cursorSlot; }
    CraftListTab* getTab() const { return m_tab; }
    PadConStrID* getController() const { return m_pad; }
    ambrix::AXLayoutList* getList() const { return m_list; }
    vxgl::scl::CAnimatorBase* getSlotAnimator(int32_t slot, SlotAnimation animation) const;

private:
    void fill(int32_t tab);
    void refreshRows();
    void fillSlot(int32_t slot);
    void moveCursor(int32_t item);
    void updateArrows();
    void resetController();
    int32_t slotCount() const;

    ambrix::AXLayout* m_recipeLayout;
    ambrix::AXLayout* m_itemLayout = nullptr;
    ambrix::AXLayout* m_listLayout = nullptr;
    ambrix::AXLayoutList* m_list = nullptr;
    std::array<std::vector<vxgl::scl::CAnimatorBase*>, kSlotAnimationCount> m_slotAnimators;
    std::vector<int32_t> m_entries;
    vxgl::scl::CPaneBase* m_arrowUp = nullptr;
    vxgl::scl::CPaneBase* m_arrowDown = nullptr;
    PadConStrID* m_pad = nullptr;
    int32_t m_padResult = -1;
    bool m_loopPlaying = false;
    int32_t m_selected = 0;
    int32_t m_cursorSlot = 0;
    CraftListTab* m_tab = nullptr;
    CraftRecipeWindow* m_recipeWindow = nullptr;
    bool m_open = false;
    uint8_t m_result = 0;
    bool m_active = true;
};
