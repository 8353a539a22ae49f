// The scrolling list beside every library category page: the unlocked entries of one category
// (filtered by the page's tab), each row with its display number, its name, a NEW mark and, for
// fragments, a frame of the fragment type. One instance serves every category: it is made on the
// first category visit and kept while the player moves between categories, because its close does
// not ask for its removal; the top menu's state asks for that when the library is left.
//
// Ten rows show at once; with more entries the scroll arrows of the shared layout slide in once
// the rows have appeared. Moving onto an entry clears its NEW bit in the library save section at
// once; the mark on screen goes at the next fill of the rows.
#pragma once

#include <cstdint>
#include <vector>

#include "menu/library/LibraryRowList.h"
#include "menu/library/LibraryWinBase.h"

class PadConStrID;
namespace ambrix {
class AXLayout;
}

class LibraryWinSubMenu final : public LibraryWinBase {
public:
    static constexpr int32_t kVisibleRows = 10;
    enum RowAnimation : int32_t { kIn, kOut, kSelectOn, kSelectOff, kSelectIn, kSelectLoop, kRowAnimationCount };

    explicit LibraryWinSubMenu(ambrix::AXLayout* sharedLayout) : m_sharedLayout(sharedLayout) {}
    ~LibraryWinSubMenu() override;

    int32_t initialize() override;
    int32_t finalize() override;
    void updateInput(float dt) override;
    bool update(float dt) override;
    bool draw() override;
    void open() override;
    void close() override;
    bool isAnimating() const override;
    // Switches the cancel, move and page-jump captions together; the active byte is not kept.
    void setActive(bool active) override;

    // Rebuild the list for a category and tab; the cursor survives, clamped to the new count.
    void setupFragEpi(int32_t tab);
    void setupFragEff(int32_t tab);
    void setupMonster();
    void setupItem(int32_t tab);
    void setupWord(int32_t tab);
    void setupHelp(int32_t tab);

    // The library entry under the cursor; -1 for an empty list.
    int32_t getSelectedEntry() const;
    // The pad result of the last updateInput: -1 nothing, 1 cancel, 2 moved.
    int32_t getResult() const { return m_result; }

    const std::vector<int32_t>& getEntries() const { return m_entries; }
    int32_t getKind() const { return m_kind; }
    int32_t getCursor() const { return m_cursor; }
    int32_t getSelectedSlot() const { return m_selectedSlot; }
    bool isArrowIntroPending() const { return m_arrowIntroPending; }
    PadConStrID* getController() const { return m_pad; }
    ambrix::AXLayoutList* getList() const { return m_rows.getList(); }
    vxgl::scl::CAnimatorBase* getRowAnimator(int32_t slot, RowAnimation animation) const {
        return m_rows.animator(slot, animation);
    }

    // The fragment type (0 attack, 1 recovery, 2 common) an entry of kind 0 or 1 is listed under;
    // -1 when it has none.
    static int32_t fragmentTypeOf(int32_t kind, int32_t entry);

private:
    // Rebuilds the entries of a kind with the qualifying test, then refreshes the list.
    template <class Qualifies> void setup(int32_t kind, int32_t tableSize, Qualifies qualifies);
    void refresh();
    void fillRows(int32_t top);
    void fillRow(int32_t slot, int32_t entry);
    void select(int32_t item, bool jump);
    void hideArrows();
    void restartArrowIntro();

    ambrix::AXLayout* m_sharedLayout;
    LibraryRowList m_rows;
    vxgl::scl::CAnimatorBase* m_arrowUp = nullptr;
    vxgl::scl::CAnimatorBase* m_arrowDown = nullptr;
    vxgl::scl::CAnimatorBase* m_arrowUpIn = nullptr;
    vxgl::scl::CAnimatorBase* m_arrowDownIn = nullptr;
    PadConStrID* m_pad = nullptr;
    int32_t m_result = -1;
    int32_t m_cursor = 0;
    int32_t m_selectedSlot = 0;
    std::vector<int32_t> m_entries;
    int32_t m_kind = -1;
    bool m_arrowIntroPending = false;
    bool m_loopStarted = false;
};
