// The menu cursor controller: grid cells, cursor movement with key repeat and wrapping, paging and
// scrolling, and the cursor sounds.
#include "ambrix/input/AXPadController.h"

#include "ambrix/input/Input.h"
#include "ambrix/sound/SoundUtil.h"

namespace ambrix {

namespace {

// Moves a menu cursor over a grid of cells and reports what the player did. update is the
// per-frame entry: it tests decide and cancel, then turns held directions into steps for
// moveSteps, which calls moveCursor to find an enabled cell and updateScroll to keep the cursor's
// row in the visible page. Option bits choose the buttons, the wrapping and the search rules, and
// the captions in m_tags go along with the input queries. The sound ids here are shared by all
// controllers.
int32_t g_soundIds[AXPadController::kSoundKindCount] = {};

constexpr uint32_t kDefaultOptions = 1u << AXPadController::kOptionActive | 1u << AXPadController::kOptionWrapVertical |
                                     1u << AXPadController::kOptionWrapHorizontal |
                                     1u << AXPadController::kOptionWrapOnPressOnly |
                                     1u << AXPadController::kOptionSounds | 1u << 20 | 1u << 21 | 1u << 22;
// Sound ids are split into a cue byte and a bank of 128 cues.
constexpr int32_t kCuesPerBank = 128;

int32_t squared(int32_t value) { return value * value; }

} // namespace

AXPadController::AXPadController() { setDefaults(); }

AXPadController::AXPadController(int32_t columns, int32_t rows, const char* tag) {
    setDefaults();
    setSize(columns, rows, tag);
}

AXPadController::AXPadController(int32_t rows, const char* tag) {
    setDefaults();
    setSize(1, rows, tag);
}

void AXPadController::setDefaults() {
    m_options = kDefaultOptions;
    m_pageSize = 1;
    m_scrollTop = 0;
    m_scrollMinimum = 0;
    m_repeatTimer = 0.0f;
    m_inputFlag = 1;
    for (const char*& tag : m_tags)
        tag = nullptr;
}

void AXPadController::setSize(int32_t columns, int32_t rows, const char* tag) {
    // Negative sizes from a caller's arithmetic make an empty grid rather than a huge one.
    m_columns = columns > 0 ? columns : 0;
    m_rows = rows > 0 ? rows : 0;
    // Earlier disabled or undecidable cells are forgotten, so callers must set them again after a
    // resize. The cursor is kept and pulled into the new grid by updateScroll.
    m_cells.assign(size_t(m_columns) * size_t(m_rows), kCellEnabled | kCellDecidable);
    // A single column or row turns movement along that axis off: a 1 by 5 list answers only to
    // vertical movement.
    setOption(kOptionHorizontal, columns > 1, tag);
    setOption(kOptionVertical, rows > 1, tag);
    updateScroll();
}

// Makes all cells usable again at the same size. The null tag leaves the captions as they are, and
// the cursor keeps its place.
void AXPadController::reset() {
    setSize(m_columns, m_rows, nullptr);
    updateScroll();
    setOption(kOptionActive, true);
}

// The pointer goes into m_cells and may dangle after the next setSize.
uint8_t* AXPadController::cell(int32_t column, int32_t row) {
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return nullptr;
    return &m_cells[size_t(cellIndex(column, row))];
}

void AXPadController::enableCell(int32_t column, int32_t row) {
    if (uint8_t* c = cell(column, row))
        *c |= kCellEnabled | kCellDecidable;
}

void AXPadController::disableCell(int32_t column, int32_t row) {
    uint8_t* c = cell(column, row);
    if (c == nullptr)
        return;
    *c &= uint8_t(~(kCellEnabled | kCellDecidable));
    if (m_column == column && m_row == row) {
        const int32_t total = m_columns * m_rows;
        // A cursor on the disabled cell goes on in reading order, past the end to the start: in a
        // 3 by 2 grid, from column 2 of row 0 to column 0 of row 1. With no enabled cell left, the
        // full round brings it back to where it was.
        for (int32_t n = 0; n < total && !isCellEnabled(m_column, m_row); ++n) {
            if (++m_column >= m_columns) {
                m_column = 0;
                if (++m_row >= m_rows)
                    m_row = 0;
            }
        }
    }
    updateScroll();
}

void AXPadController::setCellDecidable(int32_t column, int32_t row) {
    if (uint8_t* c = cell(column, row))
        *c |= kCellDecidable;
}

void AXPadController::setCellUndecidable(int32_t column, int32_t row) {
    if (uint8_t* c = cell(column, row))
        *c &= uint8_t(~kCellDecidable);
}

// Positions outside the grid count as disabled, so asking about the cursor of an empty grid is
// allowed.
bool AXPadController::isCellEnabled(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return false;
    return cellEnabledBit(m_cells[size_t(cellIndex(column, row))], 0);
}

bool AXPadController::isCellDecidable(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return false;
    return cellEnabledBit(m_cells[size_t(cellIndex(column, row))], 1);
}

bool AXPadController::anyCellEnabled() const {
    for (uint8_t c : m_cells)
        if (cellEnabledBit(c, 0))
            return true;
    return false;
}

void AXPadController::clampCursor() {
    // The upper bound comes before the lower one: an empty grid first gives -1, and the second
    // test makes that 0.
    if (m_column > m_columns - 1)
        m_column = m_columns - 1;
    if (m_column < 0)
        m_column = 0;
    if (m_row > m_rows - 1)
        m_row = m_rows - 1;
    if (m_row < 0)
        m_row = 0;
    // Looks down the column first, then along the row. If neither finds an enabled cell, the
    // cursor stays on the disabled one.
    if (!isCellEnabled(m_column, m_row))
        moveCursor(0, 1, false);
    if (!isCellEnabled(m_column, m_row))
        moveCursor(1, 0, false);
    updateScroll();
}

void AXPadController::resetCursorIfDisabled() {
    clampCursor();
    if (isCellEnabled(m_column, m_row))
        return;
    // clampCursor searches forward from the cursor, so enabled cells before it can be missed; a
    // second search from the first cell picks up such cells. With none enabled the cursor still
    // ends on a disabled cell.
    m_column = 0;
    m_row = 0;
    clampCursor();
}

void AXPadController::updateScroll() {
    if (m_column > m_columns - 1)
        m_column = m_columns - 1;
    if (m_column < 0)
        m_column = 0;
    if (m_row > m_rows - 1)
        m_row = m_rows - 1;
    if (m_row < 0)
        m_row = 0;
    if (hasOption(kOptionPagedScroll)) {
        // Paged scrolling shows whole pages: row 7 with a page size of 3 gives 7 / 3 * 3 = 6. The
        // scroll minimum is not applied here.
        m_scrollTop = m_pageSize > 0 && m_row != 0 ? (m_row / m_pageSize) * m_pageSize : 0;
        return;
    }
    auto limit = [this] {
        // The minimum is applied last and wins when the list is shorter than the page: 3 rows with
        // a page of 5 give -2, which is raised to the minimum.
        if (m_scrollTop > m_rows - m_pageSize)
            m_scrollTop = m_rows - m_pageSize;
        if (m_scrollTop < m_scrollMinimum)
            m_scrollTop = m_scrollMinimum;
    };
    limit();
    // Scrolls just far enough to show the row: with a page of 5 and the top at 0, row 7 gives 7 -
    // 5 + 1 = 3, so rows 3 to 7 are visible.
    if (m_row < m_scrollTop)
        m_scrollTop = m_row;
    else if (m_row >= m_scrollTop + m_pageSize)
        m_scrollTop = m_row - m_pageSize + 1;
    limit();
}

// Options that share a slot, such as 10 and 11, replace each other's caption. isInput uses these
// slot numbers directly, so both must change together.
int AXPadController::tagSlot(int n) {
    switch (n) {
    case 1: return 0;
    case 2: return 1;
    case 9: return 2;
    case 10:
    case 11: return 3;
    case 15: return 4;
    case 13:
    case 14: return 5;
    case 29: return 6;
    default: return -1;
    }
}

void AXPadController::setOption(int n, bool on, const char* tag) {
    // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined.
    if (n < 0 || n >= 32)
        return;
    if (on)
        m_options |= 1u << n;
    else
        m_options &= ~(1u << n);
    const int slot = tagSlot(n);
    // Turning an option off, or on without a tag, keeps the old caption. Only the pointer is
    // stored, so the string must outlive its use here.
    if (n != 0 && on && slot >= 0 && tag != nullptr)
        m_tags[slot] = tag;
}

const char* AXPadController::getOptionTag(int n) const {
    const int slot = tagSlot(n);
    return slot >= 0 ? m_tags[slot] : nullptr;
}

// Pairs each controller input with the caption stored for it and passes both to the input query;
// an index outside the switch answers false.
bool AXPadController::isInput(int index, int mode) const {
    switch (index) {
    case kInputUp:
    case kInputDown:
        return isDirectionInput(index, mode, m_tags[2], m_inputFlag);
    case kInputRight:
    case kInputLeft:
        return isDirectionInput(index, mode, m_tags[hasOption(kOptionLeftRightPages) ? 4 : 3], m_inputFlag);
    case kInputDecide:
        return isDirectionInput(index, mode, m_tags[0], m_inputFlag);
    case kInputCancel:
        return isDirectionInput(index, mode, m_tags[1], m_inputFlag);
    case kInputL1:
        return isButtonInput(INPUT_L1, mode, m_tags[3], m_inputFlag);
    case kInputR1:
        return isButtonInput(INPUT_R1, mode, m_tags[3], m_inputFlag);
    case kInputPage:
        return isButtonInput(INPUT_SQUARE, mode, m_tags[5], m_inputFlag);
    default:
        return false;
    }
}

int32_t AXPadController::getSoundId(int kind) const {
    return kind >= 0 && kind < kSoundKindCount ? g_soundIds[kind] : 0;
}

void AXPadController::setPadControllerSound(int kind, int32_t id) {
    if (kind >= 0 && kind < kSoundKindCount)
        g_soundIds[kind] = id;
}

void AXPadController::playSound(int kind) const {
    // A sound needs both the general sound option and the option bit of its own kind.
    if (kind < 0 || kind >= kSoundKindCount || !hasOption(kOptionSounds) || !hasOption(kOptionSoundDecide + kind))
        return;
    const int32_t id = getSoundId(kind);
    ambrix::SoundRequest request;
    request.cue = uint8_t(id & 0xFF);
    request.bank = uint8_t(id / kCuesPerBank);
    SoundUtil::getSePlayer()->playSe(request);
}

bool AXPadController::repeatStepDue(float dt) {
    m_repeatTimer -= dt;
    if (m_repeatTimer > 0.0f)
        return false;
    // The timer restarts in full instead of carrying the remainder over, so a long frame yields
    // one step and not several.
    m_repeatTimer = kRepeatInterval;
    return true;
}

// Finds the enabled cell nearest to nearColumn; *found is set only when the result is true. On
// equal distance the first one met wins: with columns 1 and 3 enabled around 2 and the scan
// starting at 2, a rightward scan picks 3 and a leftward one picks 1.
bool AXPadController::scanRow(int32_t row, int32_t startColumn, int32_t nearColumn, int32_t* found) const {
    const int32_t step = hasOption(kOptionScanLeftwards) ? -1 : 1;
    bool any = false;
    int32_t column = startColumn;
    for (int32_t k = 0; k < m_columns; ++k, column += step) {
        // Adding m_columns before the second remainder brings a negative column back into the
        // grid: -1 of 4 becomes 3.
        column = (column % m_columns + m_columns) % m_columns;
        if (!isCellEnabled(column, row))
            continue;
        if (!any || squared(column - nearColumn) < squared(*found - nearColumn))
            *found = column;
        any = true;
    }
    return any;
}

// Scans downwards only. The plain remainder is enough because moveCursor passes a startRow inside
// the grid.
bool AXPadController::scanColumn(int32_t column, int32_t startRow, int32_t nearRow, int32_t* found) const {
    bool any = false;
    int32_t row = startRow;
    for (int32_t k = 0; k < m_rows; ++k, ++row) {
        row %= m_rows;
        if (!isCellEnabled(column, row))
            continue;
        if (!any || squared(row - nearRow) < squared(*found - nearRow))
            *found = row;
        any = true;
    }
    return any;
}

bool AXPadController::moveCursor(int32_t dx, int32_t dy, bool wrap) {
    // With wrap-on-press-only switched off, the axis's wrap option overrides a false argument, so
    // held steps wrap too.
    if (!hasOption(kOptionWrapOnPressOnly) &&
        ((dx != 0 && hasOption(kOptionWrapHorizontal)) || (dy != 0 && hasOption(kOptionWrapVertical))))
        wrap = true;
    if (m_columns <= 0 || m_rows <= 0 || (dx == 0 && dy == 0))
        return false;
    // The search works on copies, so a move that fails leaves the cursor where it was.
    int32_t column = m_column;
    int32_t row = m_row;

    // Reading order carries a horizontal step into the neighbouring row: in a 3 by 2 grid, right
    // from column 2 of row 0 goes to column 0 of row 1. Past the last cell the move fails unless
    // it wraps.
    if (hasOption(kOptionReadingOrder) && dx != 0) {
        const int32_t total = m_columns * m_rows;
        for (int32_t n = 0; n < total; ++n) {
            column += dx;
            if (column < 0) {
                column = m_columns - 1;
                if (--row < 0) {
                    if (!wrap)
                        return false;
                    row = m_rows - 1;
                }
            } else if (column >= m_columns) {
                column = 0;
                if (++row >= m_rows) {
                    if (!wrap)
                        return false;
                    row = 0;
                }
            }
            if (isCellEnabled(column, row)) {
                // Coming round to the starting cell means that no other cell is enabled, so
                // nothing moved.
                if (column == m_column && row == m_row)
                    return false;
                m_column = column;
                m_row = row;
                return true;
            }
        }
        return false;
    }

    // Tested after each round's wrap, so a wrapping step on a grid with no enabled cell still
    // flags its vertical wrap before it answers false.
    const bool anyEnabled = anyCellEnabled();
    // Bounds the search to one trip round the axis in use: a vertical move in a grid of 4 columns
    // and 3 rows tries at most 3 rows.
    const int32_t rounds = (dx != 0 ? m_columns : 1) * (dy != 0 ? m_rows : 1);
    bool found = false;
    for (int32_t n = 0; n < rounds && !found; ++n) {
        column += dx;
        row += dy;
        if (wrap) {
            if (column < 0)
                column = m_columns - 1;
            else if (column >= m_columns)
                column = 0;
            if (row < 0 || row >= m_rows) {
                row = row < 0 ? m_rows - 1 : 0;
                // Tells moveSteps to stop. A horizontal wrap sets no flag.
                setOption(kOptionWrapped, true);
            }
        } else if (column < 0 || column >= m_columns || row < 0 || row >= m_rows) {
            return false;
        }
        if (isCellEnabled(column, row)) {
            found = true;
        } else if (!anyEnabled) {
            return false;
        } else if (dy != 0 && hasOption(kOptionNearestInRow)) {
            int32_t best = 0;
            // A row with no enabled cell leaves the candidate just past the end the scan ran
            // towards, outside the grid: a move without wrap ends there, and a wrapping move goes
            // on from the row's first column (its last when scanning leftwards).
            if (scanRow(row, column, m_column, &best)) {
                column = best;
                found = true;
            } else {
                column = hasOption(kOptionScanLeftwards) ? -1 : m_columns;
            }
        } else if (dx != 0 && hasOption(kOptionNearestInColumn)) {
            int32_t best = 0;
            // Likewise below the last row: only a wrapping move goes on, from row 0, and that
            // counts as a vertical wrap.
            if (scanColumn(column, row, m_row, &best)) {
                row = best;
                found = true;
            } else {
                row = m_rows;
            }
        }
    }
    if (!found || (column == m_column && row == m_row))
        return false;
    m_column = column;
    m_row = row;
    return true;
}

// Only the first step may wrap by argument, so a page jump stops at the edge before going round.
// With 10 rows, steps of 5 and wrapping on press only, row 8 goes to 9 and stays; the next press
// goes to 0, and the wrap flag ends the loop. One successful step is enough for true.
bool AXPadController::moveSteps(int32_t dx, int32_t dy, bool wrap, int32_t count) {
    bool moved = false;
    for (int32_t i = 0; i < count; ++i) {
        if (moveCursor(dx, dy, i == 0 ? wrap : false))
            moved = true;
        if (hasOption(kOptionWrapped))
            break;
    }
    if (moved && hasOption(kOptionPageVertical) && isButtonInput(INPUT_SQUARE, 0, "page", 1))
        m_scrollTop += dy * count;
    updateScroll();
    return moved;
}

// Returns one result per call, the first that applies in the order decide, cancel, vertical,
// horizontal.
int32_t AXPadController::update(float dt) {
    // Cleared ahead of the early returns, so the flag tells of a wrap since the start of the
    // latest update.
    setOption(kOptionWrapped, false);
    if (!hasOption(kOptionActive))
        return kResultNone;
    if (hasOption(kOptionWaiting)) {
        // The press that ends the waiting does not move the cursor itself.
        if (isInputPressed(kInputUp) || isInputPressed(kInputDown)) {
            setOption(kOptionWaiting, false);
            startRepeat();
        }
        return kResultNone;
    }
    if (hasOption(kOptionDecide) && isCellDecidable(m_column, m_row) && isInputPressed(kInputDecide)) {
        playSound(kSoundDecide);
        return kResultDecide;
    }
    if (hasOption(kOptionCancel) && isInputPressed(kInputCancel)) {
        playSound(kSoundCancel);
        return kResultCancel;
    }

    // Gives -1 for the first input, 1 for the second and 0 when both or neither are held. A
    // negative first means that no pair is assigned.
    auto heldDirection = [this](int first, int second) {
        if (first < 0)
            return 0;
        return (isInputHeld(second) ? 1 : 0) - (isInputHeld(first) ? 1 : 0);
    };
    auto freshPress = [this](int first, int second) {
        return first >= 0 && (isInputPressed(first) || isInputPressed(second));
    };

    if (hasOption(kOptionVertical)) {
        int32_t steps = hasOption(kOptionPageVertical) && isInputHeld(kInputPage) ? m_pageSize : 1;
        int first = -1, second = -1;
        int32_t dir = 0;
        if (!hasOption(kOptionNoUpDown)) {
            first = kInputUp;
            second = kInputDown;
            dir = heldDirection(first, second);
        }
        int altFirst = -1, altSecond = -1;
        // Left and right moving vertically show the vertical movement's caption.
        if (hasOption(kOptionLeftRightVertical)) {
            altFirst = kInputLeft;
            altSecond = kInputRight;
            m_tags[3] = m_tags[2];
        } else if (hasOption(kOptionRightLeftVertical)) {
            altFirst = kInputRight;
            altSecond = kInputLeft;
            m_tags[3] = m_tags[2];
        } else if (hasOption(kOptionLeftRightPages)) {
            altFirst = kInputLeft;
            altSecond = kInputRight;
            if (dir == 0)
                steps = m_pageSize;
        }
        const int32_t alt = heldDirection(altFirst, altSecond);
        // The alternative pair counts only when up and down give no direction. first and second
        // change with it, so that the press test below looks at the buttons that gave the
        // direction.
        if (dir == 0) {
            dir = alt;
            first = altFirst;
            second = altSecond;
        }
        bool wrap = false;
        if (dir != 0) {
            // A new press moves at once and may wrap. A held button waits for the repeat timer and
            // passes no wrap, so by default the cursor stops at the edge until the button is
            // pressed again.
            if (freshPress(first, second)) {
                wrap = hasOption(kOptionWrapVertical);
                startRepeat();
            } else if (!repeatStepDue(dt)) {
                dir = 0;
            }
            if (hasOption(kOptionInvertVertical))
                dir = -dir;
        }
        // A step that finds no cell plays no sound and lets the horizontal part below have its
        // turn.
        if (dir != 0 && moveSteps(0, dir, wrap, steps)) {
            playSound(kSoundMove);
            return kResultMoved;
        }
    }

    if (hasOption(kOptionHorizontal)) {
        const int32_t steps = hasOption(kOptionPageHorizontal) && isInputHeld(kInputPage) ? m_pageSize : 1;
        int first = -1, second = -1;
        int32_t dir = 0;
        if (hasOption(kOptionShouldersOnly) || hasOption(kOptionShouldersToo)) {
            first = kInputL1;
            second = kInputR1;
            dir = heldDirection(first, second);
        }
        if (!hasOption(kOptionShouldersOnly)) {
            // Left and right may already be in use for vertical movement. Up and down take over
            // here only if the vertical part was told not to use them.
            if (!hasOption(kOptionLeftRightVertical) && !hasOption(kOptionRightLeftVertical) &&
                !hasOption(kOptionLeftRightPages)) {
                first = kInputLeft;
                second = kInputRight;
            } else if (hasOption(kOptionNoUpDown)) {
                first = kInputUp;
                second = kInputDown;
            }
            const int32_t alt = heldDirection(first, second);
            if (dir == 0)
                dir = alt;
        }
        bool wrap = false;
        if (dir != 0) {
            if (freshPress(first, second)) {
                wrap = hasOption(kOptionWrapHorizontal);
                startRepeat();
            } else if (!repeatStepDue(dt)) {
                dir = 0;
            }
        }
        if (dir != 0 && moveSteps(dir, 0, wrap, steps)) {
            playSound(kSoundMove);
            return kResultMoved;
        }
    }
    return kResultNone;
}

// The pad repeat table the application fills at start-up is the cursor sound table: its entries
// are the sound ids of kinds 0 to 3 that every controller plays.
int32_t AXPadController::getRepeatParam(int32_t index) {
    return index >= 0 && index < kRepeatParamCount ? g_soundIds[index] : 0;
}

// The index is checked against the number of sound kinds, so one outside that range changes
// nothing.
void AXPadController::setRepeatParam(int32_t index, int32_t value) { setPadControllerSound(index, value); }

} // namespace ambrix
