// The item screen's windows. The detail window (slot 16) loads and owns "03_itemmenu" with the
// screen's frame animations and the detail panel of the item under the cursor; the list window
// (slot 17) shows the held items of the current tab in a scrolling list of nine visible rows with
// the tab bar ("99_cmn_listchange") and the page arrows of the detail's layout; the target window
// (slot 1) shows the party's panels on the detail's layout and picks the member an item is used
// on. Missing panes and animations are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "menu/mainmenu/MainMenuWinBase.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl
class PadConStrID;
class PartyMember;

class MainMenuWinItemInfo final : public MainMenuWinBase {
public:
    static constexpr const char* kLayout = "03_itemmenu";

    MainMenuWinItemInfo();
    ~MainMenuWinItemInfo() override;

    void create(MainMenuWindowRegistry& registry) override { m_registry = &registry; }
    void animate(float dt) override;
    void draw(MainMenuWindowRegistry& registry) override;
    void open() override;
    void close(bool finishedRequest) override;
    // Also waits for the list and target windows, which show panes of this layout.
    bool isFinished() const override;

    bool isBusy() const;
    // The panel of an item; an id outside 0..264 hides it.
    void showItem(int32_t item);
    ambrix::AXLayout* getLayout() const { return m_layout; }
    int32_t getShownItem() const { return m_shownItem; }

private:
    ambrix::AXLayout* m_layout = nullptr;
    MainMenuWindowRegistry* m_registry = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    vxgl::scl::CPaneBase* m_detailRoot = nullptr;
    vxgl::scl::CPaneBase* m_name = nullptr;
    vxgl::scl::CPaneBase* m_explanation = nullptr;
    vxgl::scl::CPaneBase* m_count = nullptr;
    vxgl::scl::CPaneBase* m_icon = nullptr;
    std::array<vxgl::scl::CPaneBase*, 3> m_kindSwitches{};
    int32_t m_shownItem = -1;
};

// The four tabs over "99_cmn_listchange", moved by the shoulder buttons only.
class ItemListTab {
public:
    static constexpr const char* kLayout = "99_cmn_listchange";

    explicit ItemListTab(const ambrix::AXLayout* menuLayout);
    ~ItemListTab();
    ItemListTab(const ItemListTab&) = delete;
    ItemListTab& operator=(const ItemListTab&) = delete;

    void input(float dt);
    void select(int32_t tab);
    void open();
    void close();
    void animate(float dt);
    void draw();

    int32_t getCurrent() const { return m_current; }
    int32_t getLastResult() const { return m_lastResult; }
    bool isOpen() const { return m_open; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    PadConStrID* getPad() const { return m_pad.get(); }

private:
    int32_t m_current = 0;
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    std::array<vxgl::scl::CAnimatorBase*, 4> m_on{};
    std::unique_ptr<PadConStrID> m_pad;
    int32_t m_lastResult = -1;
    bool m_open = false;
};

class MainMenuWinItemList final : public MainMenuWinBase {
public:
    static constexpr const char* kRowLayout = "03_itemmenu_SL";
    static constexpr const char* kListLayout = "03_itemmenu_VL";
    static constexpr int32_t kVisibleRows = 9;

    explicit MainMenuWinItemList(ambrix::AXLayout* menuLayout);
    ~MainMenuWinItemList() override;

    void create(MainMenuWindowRegistry& registry) override;
    void animate(float dt) override;
    void draw(MainMenuWindowRegistry& registry) override;
    void open() override;
    void close(bool finishedRequest) override;

    void input(float dt);
    int32_t getLastResult() const { return m_lastResult; }
    // The item under the cursor; -1 for an empty list.
    int32_t getSelectedItem() const;
    void fillRows();
    // Filters the tab again after a use and keeps the cursor and the first visible row where
    // they can stay.
    void refreshAfterUse();

    const std::vector<int32_t>& getItems() const { return m_items; }
    int32_t getCursorItem() const { return m_cursorItem; }
    int32_t getCursorRow() const { return m_cursorRow; }
    bool isLoopStarted() const { return m_loopStarted; }
    ItemListTab* getTabs() const { return m_tabs.get(); }
    PadConStrID* getPad() const { return m_pad.get(); }
    ambrix::AXLayoutList* getRows() const { return m_rows; }
    // The per-row animators of a row layout.
    enum RowAnimation : int32_t { kSlotIn, kSlotOut, kCursorIn, kCursorOut, kCursorLoop, kRowAnimationCount };
    vxgl::scl::CAnimatorBase* getRowAnimator(int32_t animation, int32_t rowLayout) const;

private:
    void filter(int32_t tab);
    void drawRow(int32_t row);
    void updateRowVisibility();
    void scrollTo(int32_t top);
    void showDetail();
    void updateArrows();
    void moveCursor(int32_t item);
    void rebuild(int32_t tab);
    void changeTab(int32_t tab);
    int32_t rowLayoutCount() const;

    MainMenuWindowRegistry* m_registry = nullptr;
    ambrix::AXLayout* m_menuLayout;
    ambrix::AXLayout* m_itemLayout = nullptr;
    ambrix::AXLayout* m_listLayout = nullptr;
    ambrix::AXLayoutList* m_rows = nullptr;
    std::array<std::vector<vxgl::scl::CAnimatorBase*>, kRowAnimationCount> m_rowAnimators;
    std::vector<int32_t> m_items;
    vxgl::scl::CPaneBase* m_upArrow = nullptr;
    vxgl::scl::CPaneBase* m_downArrow = nullptr;
    std::unique_ptr<PadConStrID> m_pad;
    int32_t m_lastResult = -1;
    bool m_loopStarted = false;
    int32_t m_cursorItem = 0;
    int32_t m_cursorRow = 0;
    std::unique_ptr<ItemListTab> m_tabs;
};

class MainMenuWinItemTarget final : public MainMenuWinBase {
public:
    static constexpr int32_t kPanels = 3;

    explicit MainMenuWinItemTarget(ambrix::AXLayout* layout);
    ~MainMenuWinItemTarget() override;

    void open() override;
    void close(bool finishedRequest) override;
    void animate(float dt) override;
    bool isFinished() const override;

    bool isBusy() const;
    void input(float dt);
    int32_t getLastResult() const { return m_lastResult; }
    // The index among the listed members of the one under the cursor.
    int32_t getCursorMember() const { return m_cursorMember; }
    void setAllTargets(bool all);
    bool isAllTargets() const { return m_allTargets; }
    // Every listed member when all are targets, else the one under the cursor.
    void collectTargets(std::vector<PartyMember*>& list) const;
    const std::vector<PartyMember*>& getMembers() const { return m_members; }
    // Fills the panels of the squad's members and hides the others.
    void refresh();
    // Where the effects of a party number's panel play, in window pixels; zero outside 0..2.
    Vector3 getEffectPosition(int32_t number) const;
    PadConStrID* getPad() const { return m_pad.get(); }

private:
    struct PaneSet {
        vxgl::scl::CPaneBase* root = nullptr;
        vxgl::scl::CPaneBase* hp = nullptr;
        vxgl::scl::CPaneBase* hpMax = nullptr;
        vxgl::scl::CPaneBase* mp = nullptr;
        vxgl::scl::CPaneBase* mpMax = nullptr;
    };
    struct Panel {
        std::array<PaneSet, 2> sets{};
        vxgl::scl::CPaneBase* root = nullptr;
        vxgl::scl::CPaneBase* level = nullptr;
        vxgl::scl::CAnimatorBase* cursor = nullptr;
    };

    void showCursor();
    void highlight(int32_t number, bool on);

    ambrix::AXLayout* m_layout;
    std::unique_ptr<PadConStrID> m_pad;
    int32_t m_lastResult = -1;
    int32_t m_cursorMember = 0;
    bool m_cursorShown = false;
    std::vector<PartyMember*> m_members;
    bool m_allTargets = false;
    std::array<Panel, kPanels> m_panels{};
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
};
