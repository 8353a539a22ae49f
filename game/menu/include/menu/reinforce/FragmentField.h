// The cells fragments are set into: a support member's fragment field (3 x 6 cells) and the
// reinforcement board (4 x 6). Cell (x, y) is element x * 6 + y; a view of either walks line
// y = 0..5, cells x = 0, 1, ... in order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct RFFragmentCell {
    int32_t cellValue = -1;
    // A fragment (FRAGMENT_ tag index 0..131); -1 when the cell holds none.
    int32_t fragment = -1;
    // The fragments of the linked neighbours, filled by the board data's linking.
    std::vector<int32_t> links;
};

template <int32_t Columns>
struct FragmentCellGrid {
    static constexpr int32_t kColumns = Columns;  // x
    static constexpr int32_t kLines = 6;          // y
    static constexpr int32_t kCellCount = Columns * kLines;

    static bool isCell(int32_t x, int32_t y) { return x >= 0 && x < kColumns && y >= 0 && y < kLines; }
    // Callers keep (x, y) inside the grid (isCell).
    RFFragmentCell& cell(int32_t x, int32_t y) { return cells[std::size_t(x * kLines + y)]; }
    const RFFragmentCell& cell(int32_t x, int32_t y) const { return cells[std::size_t(x * kLines + y)]; }

    std::array<RFFragmentCell, std::size_t(kCellCount)> cells{};
};

// One support member's field: which fragment stands in which of its 3 x 6 slots.
struct SupportMemberField : FragmentCellGrid<3> {
    // SUPPORT_ tag index 0..11; -1 when the tag was empty or unknown.
    int32_t supportMember = -1;
};

// A reinforcement board of 4 x 6 cells.
struct FragmentBoard : FragmentCellGrid<4> {};
