// The tab row of a library content page: the tab panes of one page of the shared library layout,
// a one-row cursor stepped with L1 and R1, the highlighted pane of the selected tab and the page's
// tab-change animation, replayed whenever the selection moves. The owning page reads the tab and
// its category state rebuilds the entry list for it.
#pragma once

#include <cstdint>
#include <vector>

class PadConStrID;
namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class LibraryTabStrip {
public:
    // The pages that carry a tab row, by their number in the layout's names.
    enum Page : int32_t {
        kPageFragEpi = 0,
        kPageFragEff = 1,
        kPageItem = 3,
        kPageWord = 4,
        kPageHelp = 5,
    };
    static constexpr int32_t kMaxTabs = 6;

    // Finds the page's tab panes and animation in the layout (not owned) and selects tab 0. Any
    // other page number gives a strip without tabs.
    LibraryTabStrip(ambrix::AXLayout* layout, int32_t page);
    ~LibraryTabStrip();
    LibraryTabStrip(const LibraryTabStrip&) = delete;
    LibraryTabStrip& operator=(const LibraryTabStrip&) = delete;

    static int32_t tabCountOf(int32_t page);

    // Steps the cursor; answers its result (-1 nothing, 2 moved).
    int32_t updateInput(float dt);
    // Highlights the tab the cursor moved to and replays the change animation; nothing while the
    // cursor stays on the shown tab.
    void update(float dt);
    // The tab update last showed: a move read by updateInput counts only once update has shown it,
    // so the owner sees the change in the input step after the one that read the move.
    int32_t getTab() const;
    int32_t getTabCount() const { return int32_t(m_tabPanes.size()); }
    // Switches the L1/R1 tab change (and its caption) on or off.
    void setActive(bool on);
    bool isAnimating() const;

    vxgl::scl::CPaneBase* getSelectedPane(int32_t tab) const;
    PadConStrID* getPad() const { return m_pad; }

private:
    ambrix::AXLayout* m_layout;
    std::vector<vxgl::scl::CPaneBase*> m_tabPanes;
    std::vector<vxgl::scl::CPaneBase*> m_selectedPanes;
    vxgl::scl::CAnimatorBase* m_changeAnimation = nullptr;
    PadConStrID* m_pad = nullptr;
    int32_t m_current = 0;
};
