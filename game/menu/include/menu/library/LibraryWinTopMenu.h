// The library's first list: six rows, one per category, each with its title picture and a NEW
// mark, and a cursor with per-row select animations. A category that holds nothing yet stays on
// the list but cannot be decided on. The rows are copies of "21_database_SL_00" in the list area
// "21_database_VL_00".
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "menu/library/LibraryWinBase.h"

class PadConStrID;
namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix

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
    ambrix::AXLayoutList* getList() const { return m_list; }
    int32_t getCursorSlot() const { return m_cursorSlot; }
    vxgl::scl::CAnimatorBase* getRowAnimator(int32_t slot, RowAnimation animation) const;

private:
    void setupList();
    void setTop(int32_t top);
    void refreshRows();
    void fillRow(int32_t slot);
    void setCursor(int32_t row);
    void showNewMark(int32_t slot, bool shown);
    int32_t slotCount() const;
    bool rowPlaying(int32_t slot, std::initializer_list<RowAnimation> animations) const;

    ambrix::AXLayout* m_itemLayout = nullptr;
    ambrix::AXLayout* m_listLayout = nullptr;
    ambrix::AXLayoutList* m_list = nullptr;
    std::array<std::vector<vxgl::scl::CAnimatorBase*>, kRowAnimationCount> m_rowAnimators;
    PadConStrID* m_pad = nullptr;
    int32_t m_result = -1;
    int32_t m_cursorItem = 0;
    int32_t m_cursorSlot = 0;
    bool m_loopOn = false;
};
