// The cursor model behind every menu, list and grid: a grid of cells (enabled, decidable), a
// cursor cell, a page size and a scroll position, and option bits that choose which inputs move
// the cursor, whether it wraps, how paging works and which sounds play. The owning screen calls
// update(dt) once per frame and learns whether the player decided, cancelled or moved.
#pragma once

#include <cstdint>
#include <vector>

namespace ambrix {

class AXPadController {
public:
    // update answers
    static constexpr int32_t kResultNone = -1;
    static constexpr int32_t kResultDecide = 0;
    static constexpr int32_t kResultCancel = 1;
    static constexpr int32_t kResultMoved = 2;
    // The process-wide pad repeat table the application fills at start-up (entries 0..3): the
    // sound table of getSoundId, entry n the id of sound kind n.
    static constexpr int32_t kRepeatParamCount = 4;
    // Entry index outside 0..3: 0 answered, nothing stored.
    static int32_t getRepeatParam(int32_t index);
    static void setRepeatParam(int32_t index, int32_t value);

    // Option bits.
    static constexpr int kOptionActive = 0;
    static constexpr int kOptionDecide = 1;
    static constexpr int kOptionCancel = 2;
    static constexpr int kOptionNoUpDown = 4;
    static constexpr int kOptionLeftRightVertical = 5;
    static constexpr int kOptionRightLeftVertical = 6;
    static constexpr int kOptionNearestInRow = 7;
    static constexpr int kOptionNearestInColumn = 8;
    static constexpr int kOptionVertical = 9;
    static constexpr int kOptionHorizontal = 10;
    static constexpr int kOptionShouldersOnly = 11;
    static constexpr int kOptionShouldersToo = 12;
    static constexpr int kOptionPageVertical = 13;
    static constexpr int kOptionPageHorizontal = 14;
    static constexpr int kOptionLeftRightPages = 15;
    static constexpr int kOptionWrapVertical = 16;
    static constexpr int kOptionWrapHorizontal = 17;
    static constexpr int kOptionWrapOnPressOnly = 18;
    static constexpr int kOptionSounds = 19;
    static constexpr int kOptionSoundDecide = 20; // + kind for kinds 0..3
    static constexpr int kOptionPagedScroll = 24;
    static constexpr int kOptionScanLeftwards = 25;
    static constexpr int kOptionReadingOrder = 26;
    static constexpr int kOptionInvertVertical = 27;
    static constexpr int kOptionWrapped = 28;
    static constexpr int kOptionWaiting = 29;

    // Controller inputs.
    static constexpr int kInputUp = 0, kInputDown = 1, kInputRight = 2, kInputLeft = 3;
    static constexpr int kInputDecide = 4, kInputCancel = 5, kInputL1 = 6, kInputR1 = 7, kInputPage = 8;

    // Sound kinds.
    static constexpr int kSoundDecide = 0, kSoundCancel = 1, kSoundMove = 2, kSoundExtra = 3;
    static constexpr int kSoundKindCount = 4;

    // Key repeat: the first repeat after a fresh press, then every further one (seconds).
    static constexpr float kRepeatDelay = 0.5f;
    static constexpr float kRepeatInterval = 0.12f;

    static constexpr uint8_t kCellEnabled = 0x01;
    static constexpr uint8_t kCellDecidable = 0x02;
    static constexpr int kTagSlotCount = 7;

    AXPadController();
    AXPadController(int32_t columns, int32_t rows, const char* tag);
    AXPadController(int32_t rows, const char* tag);
    virtual ~AXPadController() = default;

    virtual int32_t update(float dt);
    virtual int32_t getSoundId(int kind) const;

    // ---- grid and cursor ----
    void setSize(int32_t columns, int32_t rows, const char* tag);
    void reset();
    void enableCell(int32_t column, int32_t row);
    void disableCell(int32_t column, int32_t row);
    void setCellDecidable(int32_t column, int32_t row);
    void setCellUndecidable(int32_t column, int32_t row);
    // False outside the grid and for an empty grid.
    bool isCellEnabled(int32_t column, int32_t row) const;
    bool isCellDecidable(int32_t column, int32_t row) const;
    int32_t cellIndex(int32_t column, int32_t row) const { return column + row * m_columns; }
    void setColumn(int32_t column) { m_column = column; }
    void setCursor(int32_t row) { m_row = row; }
    void setPosition(int32_t column, int32_t row) {
        m_column = column;
        m_row = row;
    }
    void setPageSize(int32_t rows) { m_pageSize = rows; }
    void setScrollTop(int32_t row) { m_scrollTop = row; }
    void setScrollMinimum(int32_t row) { m_scrollMinimum = row; }
    void clampCursor();
    void resetCursorIfDisabled();
    void updateScroll();
    bool anyCellEnabled() const;

    int32_t getColumns() const { return m_columns; }
    int32_t getRows() const { return m_rows; }
    int32_t getColumn() const { return m_column; }
    int32_t getRow() const { return m_row; }
    int32_t getPageSize() const { return m_pageSize; }
    int32_t getScrollTop() const { return m_scrollTop; }
    float getRepeatTimer() const { return m_repeatTimer; }

    // ---- options ----
    bool hasOption(int n) const { return n >= 0 && n < 32 && (m_options >> n & 1u) != 0; }
    void setOption(int n, bool on, const char* tag = nullptr);
    const char* getOptionTag(int n) const;

    // ---- inputs and sounds ----
    bool isInput(int index, int mode) const;
    bool isInputHeld(int index) const { return isInput(index, 0); }
    bool isInputPressed(int index) const { return isInput(index, 1); }
    static bool cellEnabledBit(uint8_t cell, int n) { return (cell >> n & 1u) != 0; }
    void playSound(int kind) const;
    // The process-wide sound table, filled once by the application.
    static void setPadControllerSound(int kind, int32_t id);

    // ---- moving ----
    bool moveCursor(int32_t dx, int32_t dy, bool wrap);
    bool moveSteps(int32_t dx, int32_t dy, bool wrap, int32_t count);

protected:
    // Key repeat after the first frame of a held input: true when a repeat step is due now.
    bool repeatStepDue(float dt);
    void startRepeat() { m_repeatTimer = kRepeatDelay; }
    // The tag slot of an option, or -1.
    static int tagSlot(int n);

    std::vector<uint8_t> m_cells;
    uint32_t m_options = 0;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    int32_t m_column = 0;
    int32_t m_row = 0;
    int32_t m_pageSize = 1;
    int32_t m_scrollTop = 0;
    int32_t m_scrollMinimum = 0;
    float m_repeatTimer = 0.0f;
    const char* m_tags[kTagSlotCount] = {};
    int32_t m_inputFlag = 1;

private:
    void setDefaults();
    uint8_t* cell(int32_t column, int32_t row);
    bool scanRow(int32_t row, int32_t startColumn, int32_t nearColumn, int32_t* found) const;
    bool scanColumn(int32_t column, int32_t startRow, int32_t nearRow, int32_t* found) const;
};

} // namespace ambrix
