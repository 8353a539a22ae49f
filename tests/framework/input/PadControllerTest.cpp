/*
 * Drives a grid cursor and a number picker with scripted keys and checks the cells, results and
 * sounds that follow. Timed tests go through frame(), which sets the keys, updates input and the
 * sound pool, then returns the controller's result; the others call moveCursor, moveSteps or step
 * directly to test movement rules alone. Key state and the pool are shared by the controllers of a
 * test. So a frame with nothing held is needed before the same key counts as a fresh press, and
 * sounds add up across controllers.
 */
#include <memory>
#include <vector>

#include "InputTestSupport.h"
#include "SoundFrontEndScope.h"
#include "ambrix/input/AXPadController.h"
#include "ambrix/input/AXPadControllerNo.h"
#include "ambrix/sound/SoundUtil.h"

using namespace ambrix;
using inputtest::InputLayerTest;

namespace {

// The cursor's sounds as the process-wide effect player holds them: with the device never stepped
// buffers stay busy until they are stopped, so the busy buffers in index order are the sounds
// played so far.
struct PlayedSounds {
    ambrix::AXSoundEffectPool& pool = *SoundUtil::getSePlayer();
    std::vector<ambrix::SoundRequest> requests() const {
        std::vector<ambrix::SoundRequest> played;
        for (int32_t i = 0; i < ambrix::AXSoundEffectPool::kBufferCount; ++i)
            if (pool.getBuffer(i)->getState() != ambrix::AXSoundBuffer::kIdle)
                played.push_back(pool.getBuffer(i)->getRequest());
        return played;
    }
};

// At 0.02 s a frame, the 0.5 s repeat delay takes 25 frames and the 0.12 s interval takes 6.
constexpr float kFrame = 0.02f;

class PadControllerTest : public InputLayerTest {
protected:
    void SetUp() override {
        InputLayerTest::SetUp();
        m_sound = std::make_unique<testsupport::SoundFrontEndScope>();
        ASSERT_TRUE(m_sound->ok);
        // Reset once the sound scope is up, so that no buffer left busy by an earlier test counts
        // as a sound of this one.
        m_sounds.pool.reset();
        // The sound ids belong to the class, not to one controller. The tests hear 257 on a cancel
        // and 261 on a move.
        AXPadController::setPadControllerSound(0, 256);
        AXPadController::setPadControllerSound(1, 257);
        AXPadController::setPadControllerSound(2, 261);
        AXPadController::setPadControllerSound(3, 258);
        start();
    }
    void TearDown() override {
        m_sound.reset();
        InputLayerTest::TearDown();
    }
    // One frame with `code` held (0: nothing held): input update, then the controller's.
    int32_t frame(AXPadController& controller, uint8_t held, float dt = kFrame) {
        // All six keys are written on each call, which lets go of the key held before. Other keys,
        // such as the page modifier, keep the state a test gave them.
        for (uint8_t k : {platform::kKeyUpArrow, platform::kKeyDownArrow, platform::kKeyLeftArrow,
                          platform::kKeyRightArrow, platform::kKeyEnter, platform::kKeyEscape})
            platform::setScriptedKey(k, k == held);
        updateInput();
        m_sounds.pool.update(dt);
        return controller.update(dt);
    }

    std::unique_ptr<testsupport::SoundFrontEndScope> m_sound;
    PlayedSounds m_sounds;
};

} // namespace

TEST_F(PadControllerTest, HeldDownRepeatsAfterHalfASecondThenEveryTwelveHundredths) {
    AXPadController list(5, nullptr);
    std::vector<int> moveFrames;
    for (int f = 0; f < 60; ++f)
        if (frame(list, platform::kKeyDownArrow, 0.02f) == AXPadController::kResultMoved)
            moveFrames.push_back(f);
    // Press at frame 0; the timer of 0.5 s runs out on frame 25; repeats every 0.12 s (6
    // frames); the cursor stops at row 4 because auto-repeat never wraps.
    EXPECT_EQ(moveFrames, (std::vector<int>{0, 25, 31, 37}));
    EXPECT_EQ(list.getRow(), 4);
    // Without this empty frame the next Down would go on as auto-repeat, which stops at row 4.
    frame(list, 0);
    EXPECT_EQ(frame(list, platform::kKeyDownArrow), AXPadController::kResultMoved); // fresh press wraps
    EXPECT_EQ(list.getRow(), 0);
    ASSERT_FALSE(m_sounds.requests().empty());
    // An id splits into a cue, its low byte, and a bank, the id divided by 128: 261 gives cue 5 in
    // bank 2.
    EXPECT_EQ(m_sounds.requests().back().cue, 261 & 0xFF);
    EXPECT_EQ(m_sounds.requests().back().bank, 261 / 128);
}

// The press moves at once, even with a dt of 0, and starts the 0.5 s timer. 0.49 s leaves 0.01 s,
// which the third call uses up; then 0.1 s of the 0.12 s interval is not enough, and 0.05 s more
// is.
TEST_F(PadControllerTest, RepeatTimingFollowsDtNotFrameCount) {
    AXPadController list(10, nullptr);
    EXPECT_EQ(frame(list, platform::kKeyDownArrow, 0.0f), AXPadController::kResultMoved);
    EXPECT_EQ(frame(list, platform::kKeyDownArrow, 0.49f), AXPadController::kResultNone);
    EXPECT_EQ(frame(list, platform::kKeyDownArrow, 0.01f), AXPadController::kResultMoved); // reaches 0
    EXPECT_EQ(frame(list, platform::kKeyDownArrow, 0.1f), AXPadController::kResultNone);
    EXPECT_EQ(frame(list, platform::kKeyDownArrow, 0.05f), AXPadController::kResultMoved);
    EXPECT_EQ(list.getRow(), 3);
}

TEST_F(PadControllerTest, DecideCancelInactiveAndWaiting) {
    AXPadController list(3, nullptr);
    list.setOption(AXPadController::kOptionDecide, true);
    list.setOption(AXPadController::kOptionCancel, true);
    // While inactive the controller reports nothing for Enter. After it is switched on again,
    // Enter is released for a frame so that the next one is a fresh press.
    list.setOption(AXPadController::kOptionActive, false);
    EXPECT_EQ(frame(list, platform::kKeyEnter), AXPadController::kResultNone);
    list.setOption(AXPadController::kOptionActive, true);
    frame(list, 0);
    // Enter on an undecidable cell gives neither a result nor a sound. Cancel does not depend on
    // the cell, so Escape still works there.
    list.setCellUndecidable(0, 0);
    EXPECT_EQ(frame(list, platform::kKeyEnter), AXPadController::kResultNone);
    EXPECT_TRUE(m_sounds.requests().empty());
    EXPECT_EQ(frame(list, platform::kKeyEscape), AXPadController::kResultCancel);
    ASSERT_EQ(m_sounds.requests().size(), 1u);
    EXPECT_EQ(m_sounds.requests()[0].cue, 257 & 0xFF);
    EXPECT_EQ(m_sounds.requests()[0].bank, 2);
    list.setCellDecidable(0, 0);
    frame(list, 0);
    EXPECT_EQ(frame(list, platform::kKeyEnter), AXPadController::kResultDecide);
    // The option silences the sound but not the result: the count stays at 2, the first cancel and
    // the decide.
    list.setOption(21, false); // no cancel sound
    frame(list, 0);
    EXPECT_EQ(frame(list, platform::kKeyEscape), AXPadController::kResultCancel);
    EXPECT_EQ(m_sounds.requests().size(), 2u);

    // Enter does not wake a waiting controller. The first direction press clears the option and is
    // used up by that, so the cursor stays on row 0.
    list.setOption(AXPadController::kOptionWaiting, true);
    frame(list, 0);
    EXPECT_EQ(frame(list, platform::kKeyEnter), AXPadController::kResultNone);
    EXPECT_EQ(frame(list, platform::kKeyDownArrow), AXPadController::kResultNone); // wakes only
    EXPECT_FALSE(list.hasOption(AXPadController::kOptionWaiting));
    EXPECT_EQ(list.getRow(), 0);
}

TEST_F(PadControllerTest, InvertedVerticalAndHorizontalWrapInAGrid) {
    AXPadController list(5, nullptr);
    list.setOption(AXPadController::kOptionInvertVertical, true);
    list.setCursor(2);
    EXPECT_EQ(frame(list, platform::kKeyDownArrow), AXPadController::kResultMoved);
    EXPECT_EQ(list.getRow(), 1);

    AXPadController grid(3, 2, nullptr);
    frame(grid, 0);
    EXPECT_EQ(frame(grid, platform::kKeyLeftArrow), AXPadController::kResultMoved);
    EXPECT_EQ(grid.getColumn(), 2); // a fresh press wraps horizontally
    grid.disableCell(1, 1);
    grid.setPosition(1, 0);
    frame(grid, 0);
    // The only other cell of the column is disabled: even a wrapping move comes back and stays.
    EXPECT_EQ(frame(grid, platform::kKeyDownArrow), AXPadController::kResultNone);
    EXPECT_EQ(grid.getRow(), 0);
    // One sound is the list's move, one the grid's wrap to column 2; the Down that came back to
    // its own cell played none.
    EXPECT_TRUE(m_sounds.requests().size() == 2u);
}

TEST_F(PadControllerTest, ReadingOrderMovesAcrossRows) {
    AXPadController grid(3, 2, nullptr);
    grid.setOption(AXPadController::kOptionReadingOrder, true);
    grid.setPosition(2, 0);
    // In reading order a step right from the last column goes on to the next row, even without
    // wrap. Only from the last cell, (2, 1), is wrap needed, and it leads to (0, 0).
    EXPECT_TRUE(grid.moveCursor(1, 0, false));
    EXPECT_EQ(grid.getColumn(), 0);
    EXPECT_EQ(grid.getRow(), 1);
    grid.setPosition(2, 1);
    EXPECT_FALSE(grid.moveCursor(1, 0, false));
    EXPECT_TRUE(grid.moveCursor(1, 0, true));
    EXPECT_EQ(grid.getColumn(), 0);
    EXPECT_EQ(grid.getRow(), 0);
}

TEST_F(PadControllerTest, NearestCellInRowOnVerticalMoves) {
    AXPadController grid(4, 2, nullptr);
    grid.setOption(AXPadController::kOptionNearestInRow, true);
    for (int c = 0; c < 4; ++c)
        if (c != 0)
            grid.disableCell(c, 1);
    grid.enableCell(3, 1);
    grid.disableCell(2, 1);
    grid.setPosition(2, 0);
    // Row 1 has columns 0 and 3 enabled; 3 is nearer to column 2.
    EXPECT_TRUE(grid.moveCursor(0, 1, false));
    EXPECT_EQ(grid.getColumn(), 3);
    EXPECT_EQ(grid.getRow(), 1);
}

// A landed row (or column) with no enabled cell leaves the candidate outside the grid: without
// wrap the move ends there, and a wrapping move goes on from the first column (the last when
// scanning leftwards), or from row 0 as a vertical wrap.
TEST_F(PadControllerTest, NearestCellSearchOverAnEmptyRowOrColumnGoesOnOnlyWhenWrapping) {
    // The cases start at (1, 0) and step down into the disabled row 1. With wrap the search goes
    // on into row 2 and takes column 0, or column 2 when scanning leftwards, not the cursor's own
    // column 1.
    const struct {
        bool leftwards, wrap, moved;
        int32_t column, row;
    } rowCases[] = {
        {false, false, false, 1, 0},
        {false, true, true, 0, 2},
        {true, false, false, 1, 0},
        {true, true, true, 2, 2},
    };
    for (const auto& c : rowCases) {
        AXPadController grid(3, 3, nullptr);
        grid.setOption(AXPadController::kOptionNearestInRow, true);
        grid.setOption(AXPadController::kOptionScanLeftwards, c.leftwards);
        for (int column = 0; column < 3; ++column)
            grid.disableCell(column, 1);
        grid.setPosition(1, 0);
        EXPECT_EQ(grid.moveCursor(0, 1, c.wrap), c.moved) << c.leftwards << c.wrap;
        EXPECT_EQ(grid.getColumn(), c.column) << c.leftwards << c.wrap;
        EXPECT_EQ(grid.getRow(), c.row) << c.leftwards << c.wrap;
        // Going on from row 1 to row 2 crosses no grid edge, so the flag stays clear.
        EXPECT_FALSE(grid.hasOption(AXPadController::kOptionWrapped)) << c.leftwards << c.wrap;
    }

    // The same with the axes swapped: from (0, 1) a step right meets the disabled column 1. With
    // wrap it goes on to column 2 from row 0, not row 1, and this does set the flag.
    for (const bool wrap : {false, true}) {
        AXPadController columns(3, 3, nullptr);
        columns.setOption(AXPadController::kOptionNearestInColumn, true);
        for (int row = 0; row < 3; ++row)
            columns.disableCell(1, row);
        columns.setPosition(0, 1);
        EXPECT_EQ(columns.moveCursor(1, 0, wrap), wrap);
        EXPECT_EQ(columns.getColumn(), wrap ? 2 : 0);
        EXPECT_EQ(columns.getRow(), wrap ? 0 : 1);
        EXPECT_EQ(columns.hasOption(AXPadController::kOptionWrapped), wrap);
    }
}

// The wrap options against the caller's wrap flag: option 18 overrides both wrap options.
TEST_F(PadControllerTest, HorizontalWrapComesFromTheOptionsUnlessNeverWrapIsSet) {
    // The cursor starts in the last column, so a move can only be a wrap to column 0. neverWrap
    // sets kOptionWrapOnPressOnly, which cancels the wrap option in the third case but not the
    // wrap argument in the fourth.
    const struct {
        bool wrapHorizontal, neverWrap, wrapArgument;
        bool moved;
        int32_t column;
    } cases[] = {
        {false, false, false, false, 2},
        {true, false, false, true, 0},
        {true, true, false, false, 2},
        {false, true, true, true, 0}, // the caller's own wrap still counts
    };
    for (const auto& c : cases) {
        AXPadController row(3, 1, nullptr);
        row.setOption(AXPadController::kOptionWrapHorizontal, c.wrapHorizontal);
        row.setOption(AXPadController::kOptionWrapOnPressOnly, c.neverWrap);
        row.setPosition(2, 0);
        EXPECT_EQ(row.moveCursor(1, 0, c.wrapArgument), c.moved) << c.wrapHorizontal << c.neverWrap;
        EXPECT_EQ(row.getColumn(), c.column) << c.wrapHorizontal << c.neverWrap;
        // Only a vertical wrap is flagged; a column wrap leaves the flag clear.
        EXPECT_FALSE(row.hasOption(AXPadController::kOptionWrapped)) << c.wrapHorizontal << c.neverWrap;
    }
}

// The walk starts from the cursor's column, not from a grid edge: rightwards from column 0 it
// would meet 1 first, yet the result is 3.
TEST_F(PadControllerTest, NearestCellInRowTieGoesToTheFirstMetInTheWalk) {
    // Row 1 has columns 1 and 3 enabled, both one away from column 2.
    for (const bool leftwards : {false, true}) {
        AXPadController grid(5, 2, nullptr);
        grid.setOption(AXPadController::kOptionNearestInRow, true);
        grid.setOption(AXPadController::kOptionScanLeftwards, leftwards);
        for (int c : {0, 2, 4})
            grid.disableCell(c, 1);
        grid.setPosition(2, 0);
        EXPECT_TRUE(grid.moveCursor(0, 1, false));
        EXPECT_EQ(grid.getColumn(), leftwards ? 1 : 3) << leftwards;
        EXPECT_EQ(grid.getRow(), 1);
    }
}

TEST_F(PadControllerTest, RepeatedStepsStopAtTheStepThatWrapped) {
    AXPadController list(4, nullptr);
    list.setOption(AXPadController::kOptionWrapOnPressOnly, false);
    list.setCursor(2);
    EXPECT_TRUE(list.moveSteps(0, 1, false, 5));
    // 2 -> 3, then the wrap to 0 ends the run; without the stop it would end on 3.
    EXPECT_EQ(list.getRow(), 0);
    EXPECT_TRUE(list.hasOption(AXPadController::kOptionWrapped));

    AXPadController plain(6, nullptr);
    plain.setOption(AXPadController::kOptionWrapOnPressOnly, true);
    EXPECT_TRUE(plain.moveSteps(0, 1, false, 3));
    EXPECT_EQ(plain.getRow(), 3);
    EXPECT_FALSE(plain.moveSteps(0, -1, false, 0));
}

// Paged scroll puts the top at the start of the cursor's page: row 7 with pages of 5 gives 5.
// Otherwise the top moves just far enough: row 4 still fits under top 0, row 5 needs top 1.
TEST_F(PadControllerTest, ScrollFollowsTheCursor) {
    struct ScrollCase {
        bool paged;
        int32_t rows, pageSize, fromRow, toRow, scrollTop;
    };
    const ScrollCase cases[] = {
        {true, 20, 5, 0, 7, 5},
        {true, 20, 5, 7, 0, 0},
        {false, 20, 5, 0, 4, 0},
        {false, 20, 5, 4, 5, 1},
        {false, 20, 5, 19, 0, 0},
        {false, 3, 5, 0, 2, 0}, // fewer rows than a page: the scroll minimum
    };
    for (const ScrollCase& c : cases) {
        AXPadController list(c.rows, nullptr);
        list.setOption(AXPadController::kOptionPagedScroll, c.paged);
        list.setPageSize(c.pageSize);
        // This first position and updateScroll set the starting top. Without paging the result
        // depends on it, as in 19 to 0, which starts from a scrolled list.
        list.setCursor(c.fromRow);
        list.updateScroll();
        list.setCursor(c.toRow);
        list.updateScroll();
        EXPECT_EQ(list.getScrollTop(), c.scrollTop) << c.paged << " " << c.fromRow << "->" << c.toRow;
    }
}

TEST_F(PadControllerTest, PageModifierMovesPageSizeSteps) {
    AXPadController list(20, nullptr);
    list.setOption(AXPadController::kOptionPageVertical, true);
    list.setPageSize(5);
    list.updateScroll();
    platform::setScriptedKey(platform::kKeySpace, true); // SQUARE, the page modifier
    EXPECT_EQ(frame(list, platform::kKeyDownArrow), AXPadController::kResultMoved);
    EXPECT_EQ(list.getRow(), 5);
    // The top moves a whole page along with the cursor; the least scroll that shows row 5 would be
    // 1.
    EXPECT_EQ(list.getScrollTop(), 5);
    platform::setScriptedKey(platform::kKeySpace, false);
    frame(list, 0);
    EXPECT_EQ(frame(list, platform::kKeyDownArrow), AXPadController::kResultMoved);
    EXPECT_EQ(list.getRow(), 6);
}

// Disabling a cell away from the cursor leaves the cursor alone. Disabling the one under it, (2,
// 0), sends it on in reading order: (0, 1) is already disabled, so it lands on (1, 1).
TEST_F(PadControllerTest, DisableCellMovesTheCursorInReadingOrder) {
    AXPadController grid(3, 2, nullptr);
    grid.setPosition(2, 0);
    grid.disableCell(0, 1);
    grid.disableCell(2, 0);
    EXPECT_EQ(grid.getColumn(), 1);
    EXPECT_EQ(grid.getRow(), 1);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            grid.disableCell(c, r);
    EXPECT_FALSE(grid.anyCellEnabled());
    EXPECT_FALSE(grid.moveCursor(1, 0, true));
    // A wrapping vertical step on the empty grid still flags its wrap, and the cursor stays.
    EXPECT_FALSE(grid.hasOption(AXPadController::kOptionWrapped));
    ASSERT_EQ(grid.getRow(), 1);
    const int32_t column = grid.getColumn();
    EXPECT_FALSE(grid.moveCursor(0, 1, true));
    EXPECT_TRUE(grid.hasOption(AXPadController::kOptionWrapped));
    EXPECT_EQ(grid.getColumn(), column);
    EXPECT_EQ(grid.getRow(), 1);
    EXPECT_FALSE(AXPadController().isCellEnabled(0, 0));
}

TEST_F(PadControllerTest, NumberPickerStepsAcceleratesAndWraps) {
    AXPadControllerNo picker(0.0f, 0.0f, 100.0f, 1.0f, nullptr);
    EXPECT_FALSE(picker.hasOption(AXPadController::kOptionWrapVertical));
    EXPECT_TRUE(picker.hasOption(AXPadController::kOptionHorizontal));
    std::vector<int32_t> values;
    // The first 26 frames hold the press and the first repeat, at frame 25; 11 more repeats of 6
    // frames make 12 repeats and 13 values.
    for (int f = 0; f < 26 + 6 * 11; ++f)
        if (frame(picker, platform::kKeyRightArrow) == AXPadController::kResultMoved)
            values.push_back(picker.getIndex());
    // Press, then nine single repeats; from the tenth repeat on each step goes 10 to a multiple of 10.
    EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40}));
    EXPECT_EQ(picker.getRepeatCount(), 12);
    frame(picker, 0);
    EXPECT_EQ(frame(picker, platform::kKeyLeftArrow), AXPadController::kResultMoved); // a fresh press resets
    EXPECT_EQ(picker.getIndex(), 39);

    // A step of 10 goes to the next multiple of 10 in its direction, not 10 further: from 13 down
    // to 10, or up to 20.
    AXPadControllerNo fresh(13.0f, 0.0f, 100.0f, 1.0f, nullptr);
    EXPECT_TRUE(fresh.step(-10, false));
    EXPECT_EQ(fresh.getIndex(), 10);
    fresh.setValue(13.0f);
    EXPECT_TRUE(fresh.step(10, false));
    EXPECT_EQ(fresh.getIndex(), 20);
    fresh.setValue(-13.0f); // limited to the minimum
    EXPECT_EQ(fresh.getIndex(), 0);

    // At either end a step wraps only if asked to; otherwise it reports no move. A step of 0
    // reports none even with wrap.
    AXPadControllerNo wrapping(100.0f, 0.0f, 100.0f, 1.0f, nullptr);
    EXPECT_TRUE(wrapping.step(1, true));
    EXPECT_EQ(wrapping.getIndex(), 0);
    EXPECT_TRUE(wrapping.step(-1, true));
    EXPECT_EQ(wrapping.getIndex(), 100);
    EXPECT_FALSE(wrapping.step(1, false));
    EXPECT_FALSE(wrapping.step(0, true));
}

// The picker counts in whole steps and drops the rest: with step 2, the value 7 is index 3 and
// reads as 6, the minimum 1 becomes 0 and the maximum 9 becomes 8.
TEST_F(PadControllerTest, NumberPickerRangeUsesStepMultiplesAndSurvivesAZeroStep) {
    AXPadControllerNo picker(7.0f, 1.0f, 9.0f, 2.0f, nullptr);
    EXPECT_EQ(picker.getIndex(), 3);
    EXPECT_FLOAT_EQ(picker.getValue(), 6.0f);
    EXPECT_FLOAT_EQ(picker.getMinimumValue(), 0.0f);
    EXPECT_FLOAT_EQ(picker.getMaximumValue(), 8.0f);
    // A maximum below the current 6 pulls the value down with it.
    picker.setMaximum(4.0f);
    EXPECT_FLOAT_EQ(picker.getValue(), 4.0f);

    // A step of 0 gives the same indexes as a step of 1: 5 and 10.
    AXPadControllerNo zero(5.0f, 0.0f, 10.0f, 0.0f, nullptr);
    EXPECT_EQ(zero.getIndex(), 5);
    EXPECT_EQ(zero.getMaximumIndex(), 10);
}
