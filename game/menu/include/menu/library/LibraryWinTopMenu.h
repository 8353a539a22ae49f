// The library's first list: six rows, one per category, each with its title picture and a NEW
// mark, and a cursor with per-row select animations. A category that holds nothing yet stays on
// the list but cannot be decided on. The rows are copies of "21_database_SL_00" in the list area
// "21_database_VL_00".
#pragma once

#include <cstdint>

#include "menu/library/LibraryRowList.h"
#include "menu/library/LibraryWinBase.h"

class PadConStrID;

class LibraryWinTopMenu final : public LibraryWinBase {
public:
    static constexpr int32_t kRowCount = 6;
    enum RowAnimation : int32_t {
        kIn,
        kOut,
        kSelectOn,
        kSelectOff,
        kSelectIn,
        kInBack,
        kSelectInBack,
        kSelectLoop,
        kRowAnimationCount,
    };

    LibraryWinTopMenu() = default;
    ~LibraryWinTopMenu() override;

    int32_t initialize() override;
    int32_t finalize() override;
    void updateInput(float dt) override;
    bool update(float dt) override;
    bool draw() override;
    void open() override;
    void close() override;
    bool isAnimating() const override;
    void setActive(bool active) override;

    // The pad result of the last updateInput: -1 nothing, 0 decide, 1 cancel, 2 moved.
    int32_t getResult() const { return m_result; }
    // The category row under the cursor (0..5).
    int32_t getSelectedCategory() const { return m_cursorItem; }
    // The rows leave when a category was chosen (the window stays) and come back after it.
    void playRowsOut();
    void playRowsIn();
    // The NEW mark of the row under the cursor follows its category's news.
    void refreshNewMark();

    // Whether category 0..5 holds an entry the player may look at, and whether it has news.
    static bool hasEntries(int32_t category);
    static bool hasNews(int32_t category);

    PadConStrID* getController() const { return m_pad; }
    ambrix::AXLayoutList* getList() const { return m_rows.getList(); }
    int32_t getCursorSlot() const { return m_cursorSlot; }
    vxgl::scl::CAnimatorBase* getRowAnimator(int32_t slot, RowAnimation animation) const {
        return m_rows.animator(slot, animation);
    }

private:
    void setupList();
    void setTop(int32_t top);
    void refreshRows();
    void fillRow(int32_t slot);
    void setCursor(int32_t row);
    void showNewMark(int32_t slot, bool shown);

    LibraryRowList m_rows;
    PadConStrID* m_pad = nullptr;
    int32_t m_result = -1;
    int32_t m_cursorItem = 0;
    int32_t m_cursorSlot = 0;
    bool m_loopOn = false;
};
