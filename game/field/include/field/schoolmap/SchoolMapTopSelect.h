// The first page of the school map menu: one picture tile per top entry of the school map in the
// layout "11_school_map", a cursor moved with UP/DOWN, the caption picture "Top_pic" and, beside
// each tile, a mark that sums up what waits in that entry. The menu controller opens it, feeds it
// input each frame, plays its decide transition into an entry's second page and its return.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "field/schoolmap/SchoolMapRowPanes.h"

class PadConStrID;
class SchoolMapIcon;

namespace ambrix {
class AXLayout;
}

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class SchoolMapTopSelect {
public:
    enum Phase : int32_t { kPhaseNone = 0, kPhaseOpening = 1, kPhaseEntering = 2, kPhaseReturning = 3 };
    // The entry whose tile plays the second enter and back animations.
    static constexpr int32_t kSecondAnimEntry = 1;

    SchoolMapTopSelect(ambrix::AXLayout* layout, std::vector<int32_t> entries);
    ~SchoolMapTopSelect();
    SchoolMapTopSelect(const SchoolMapTopSelect&) = delete;
    SchoolMapTopSelect& operator=(const SchoolMapTopSelect&) = delete;

    // A mark for the entry at index showing its third and fourth icons as given (the first two
    // hidden), at the pane "Pos_add_m_%02d" when the page has it; nothing when both flags are
    // false or index is outside the entries.
    void addMark(ambrix::AXLayout* markLayout, int32_t index, bool showThird, bool showFourth);
    // Shows the caption and plays the page's in animation; nothing when already open.
    void open();
    // Reads the pad; a move selects the new entry.
    void updateInput(float dt);
    // 0 decided, 1 cancelled, 2 moved, -1 nothing.
    int32_t getResult() const { return m_result; }
    int32_t getCursor() const { return m_cursor; }
    // The entry id under the cursor; null when the cursor is outside the entries.
    const int32_t* getSelectedEntry() const;
    // The decide transition into the cursor entry's second page.
    void enter();
    // The return from the second page.
    void back();
    // The caption picture on (every selected tile hidden) or off (the cursor tile's frame
    // hidden); the marks go either way.
    void setTopPicVisible(bool on);
    void showMarks();
    void hideMarks();
    bool areMarksShown() const { return m_marksActive != 0; }
    // Whether the animation of the current phase plays.
    bool isAnimating() const;
    // Ends the page: finishes its in animation and plays the cursor entry's enter animation.
    void close();
    void setCellUndecidable(int32_t column, int32_t row);

    bool isOpen() const { return m_open != 0; }
    int32_t getPhase() const { return m_phase; }
    const std::vector<int32_t>& getEntries() const { return m_entries; }
    const std::vector<SchoolMapIcon*>& getMarks() const { return m_marks; }
    const SchoolMapRowPanes& getRowPanes() const { return m_rowPanes; }

private:
    void select(int32_t index, bool play);
    // Index 1 for entry 1, 0 for every other.
    size_t animIndex() const { return m_cursor == kSecondAnimEntry ? 1 : 0; }

    ambrix::AXLayout* m_layout;
    uint8_t m_open = 0;
    std::unique_ptr<PadConStrID> m_pad;
    int32_t m_result = -1;
    int32_t m_cursor = 0;
    vxgl::scl::CPaneBase* m_topPic = nullptr;
    vxgl::scl::CAnimatorBase* m_selectInAnim = nullptr;  // "Tag_1st_sele_in"
    vxgl::scl::CAnimatorBase* m_selectAnim = nullptr;    // "Tag_1st_select"
    // "Tag_1st_sele_enter_00", "Tag_1st_sele_enter"
    std::array<vxgl::scl::CAnimatorBase*, 2> m_enterAnims{};
    // "Tag_1st_school_map", "Tag_1st_school_map_01"
    std::array<vxgl::scl::CAnimatorBase*, 2> m_backAnims{};
    SchoolMapRowPanes m_rowPanes;
    std::vector<vxgl::scl::CPaneBase*> m_menuPanes;
    std::vector<SchoolMapIcon*> m_marks;
    int32_t m_phase = kPhaseNone;
    std::vector<int32_t> m_entries;
    uint8_t m_marksActive = 0;
};
