// The list of available support members on the support equipment screen: at most six rows, each
// with the member's picture, full name and one equip mark per party member. The screen's pad owns
// the cursor; the list follows it with its own cursor animations, scrolls so that the cursor stays
// visible and re-reads the equip marks after a team change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class SupportEquipTeamView;

class SupportEquipWinList {
public:
    static constexpr int32_t kMaxVisibleRows = 6;
    static constexpr int32_t kPartyCount = 3;
    // The two variants of every display pane.
    static constexpr int32_t kVariantCount = 2;
    enum RowAnimation : int32_t {
        kIn,
        kOut,
        kCursorIn,
        kCursorOut,
        kCursorEnter,
        kCursorLoop,
        kRowAnimationCount
    };
    enum State : int32_t {
        kIdle = -1,
        kRowsIn,
        kCursorAppearing,
        kCursorLooping,
        kCursorMoved,
        kDecided,
        kRowsOut
    };

    explicit SupportEquipWinList(const SupportEquipTeamView* owner) : m_owner(owner) {}
    ~SupportEquipWinList();
    SupportEquipWinList(const SupportEquipWinList&) = delete;
    SupportEquipWinList& operator=(const SupportEquipWinList&) = delete;

    void initialize();
    void update(float dt);
    void draw();

    void open();
    void showCursor();
    void moveCursor(int32_t index);
    void decide();
    void close();
    bool isAnimating() const;

    void updateScroll();
    void refreshRows();
    void refreshEquipMarks(int32_t memberIndex);
    void setRowsVisible(bool visible);
    void setNewMarksVisible(bool visible);
    void setCautionMarksVisible(bool visible);

    int32_t getState() const { return m_state; }
    int32_t getTop() const { return m_top; }
    int32_t getBottom() const { return m_bottom; }
    int32_t getCursor() const { return m_cursor; }
    int32_t getVisibleRows() const { return m_visibleRows; }
    // The layout of row r; null outside the rows.
    ambrix::AXLayout* getRowLayout(int32_t row) const;
    vxgl::scl::CAnimatorBase* getRowAnimator(int32_t row, RowAnimation animation) const;

private:
    struct Row {
        vxgl::scl::CPaneBase* root = nullptr;
        vxgl::scl::CPaneBase* newMark[kVariantCount] = {};
        vxgl::scl::CPaneBase* caution[kVariantCount] = {};
        vxgl::scl::CPaneBase* equip[kPartyCount][kVariantCount] = {};
        vxgl::scl::CPaneBase* name = nullptr;
        vxgl::scl::CPaneBase* picture = nullptr;
        vxgl::scl::CAnimatorBase* animators[kRowAnimationCount] = {};
    };

    bool isRow(int32_t row) const { return row >= 0 && row < int32_t(m_rowsData.size()); }
    vxgl::scl::CAnimatorBase* rowAnimator(int32_t row, RowAnimation animation) const {
        return isRow(row) ? m_rowsData[size_t(row)].animators[animation] : nullptr;
    }
    int32_t cursorRow() const { return m_cursor - m_top; }

    ambrix::AXLayout* m_listLayout = nullptr;
    ambrix::AXLayout* m_rowLayout = nullptr;
    ambrix::AXLayoutList* m_rows = nullptr;
    const SupportEquipTeamView* m_owner;
    std::vector<Row> m_rowsData;
    int32_t m_state = kIdle;
    std::vector<int32_t> m_members;
    int32_t m_memberCount = 0;
    int32_t m_visibleRows = 0;
    int32_t m_top = 99;
    int32_t m_bottom = -1;
    int32_t m_cursor = 0;
};
