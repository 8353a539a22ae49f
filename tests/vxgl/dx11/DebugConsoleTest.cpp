// The debug text console over a recording context: glyph cells as recorded rectangles, wrapping,
// the drawable range and its colours, one-level pushes, formatting bounds, the edit line's input
// batches and callback, and the blink step.
#include "ConsoleTestSupport.h"
#include "RecorderTestSupport.h"

#include "vxgl/dx11/DebugConsole.h"
#include "vxgl/dx11/DisplayList.h"

#include <string>
#include <vector>

namespace {

using dx11test::onlyOf;
using dx11test::RecordedCommand;

// Each test gets a console inside an open frame and reads back what it recorded, so no device is
// needed to check positions and colours.
class DebugConsoleTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        ASSERT_TRUE(m_recorder->beginFrame());
        // Text is drawn in 2D mode, as the overlay draws it.
        m_recorder->pushRenderState();
        // Cells of 8 x 16 pixels at (100, 50), four columns.
        ASSERT_TRUE(m_console.initFixedFont(m_recorder, 100, 50, 4, 16, nullptr, 0));
        // Taken last, so that the commands of the set-up above stay out of what the tests count.
        m_mark = m_recorder->getCursor();
    }

    // Undoes SetUp in reverse: the pushed render state must be popped while the frame is still
    // open.
    void TearDown() override {
        m_recorder->popRenderState();
        m_recorder->endFrame();
        RecorderFixture::TearDown();
    }

    // Reads from the fixed mark to the present cursor, so repeated calls within a test return a
    // growing list and later counts include earlier drawing.
    std::vector<RecordedCommand> recorded() const { return dx11test::commandsBetween(m_mark, m_recorder->getCursor()); }
    std::vector<RecordedCommand> rects() const { return onlyOf(recorded(), vxgl::DLCMD_2D_RECT); }

    vxgl::S_DEBUG_CONSOLE m_console;
    const uint32_t* m_mark = nullptr;
};

// Four cells of 8 pixels fill a line, so the fifth character starts again at x = 100, one cell
// height lower at y = 50 + 16 = 66.
TEST_F(DebugConsoleTest, TextWrapsAtTheColumnLimitIntoTheNextLine) {
    m_console.puts("ABCDEF");
    const std::vector<RecordedCommand> drawn = rects();
    ASSERT_EQ(drawn.size(), 6u);
    const float expected[6][2] = {{100, 50}, {108, 50}, {116, 50}, {124, 50}, {100, 66}, {108, 66}};
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].floatAt(1), expected[i][0]);
        EXPECT_EQ(drawn[i].floatAt(2), expected[i][1]);
        EXPECT_EQ(drawn[i].floatAt(3), expected[i][0] + 8);
        EXPECT_EQ(drawn[i].floatAt(4), expected[i][1] + 16);
    }
    // 'E' (0x45) sits in column 5, row 4 of the 16 x 8 glyph grid.
    EXPECT_FLOAT_EQ(drawn[4].floatAt(5), 5.0f / 16.0f);
    EXPECT_FLOAT_EQ(drawn[4].floatAt(6), 4.0f / 8.0f);
    // Word 7 is the right edge of the glyph in the texture, one column of 1/16 further than its
    // left edge.
    EXPECT_FLOAT_EQ(drawn[4].floatAt(7), 6.0f / 16.0f);
    // E and F took two cells of the second line, which leaves the cursor in column 2.
    EXPECT_EQ(m_console.line, 1);
    EXPECT_EQ(m_console.column, 2);
}

// A character below the drawable range still uses up its cell. 0x7F is inside the range but takes
// the second colour given to setColors, while other glyphs take the first.
TEST_F(DebugConsoleTest, CharactersOutsideTheRangeAdvanceAndTheLastGlyphTakesTheOtherColour) {
    m_console.setColors(0xFF112233u, 0xFF445566u);
    m_console.putChar(0x10);
    EXPECT_TRUE(rects().empty());
    EXPECT_EQ(m_console.column, 1);
    m_console.putChar(0x7F);
    m_console.putChar('a');
    const std::vector<RecordedCommand> drawn = rects();
    ASSERT_EQ(drawn.size(), 2u);
    // The skipped 0x10 held the cell at x = 100, so the first rectangle lies one cell further.
    EXPECT_EQ(drawn[0].floatAt(1), 108.0f);
    // 0x7F is 7 * 16 + 15, hence column 15 of row 7.
    EXPECT_FLOAT_EQ(drawn[0].floatAt(5), 15.0f / 16.0f);
    EXPECT_FLOAT_EQ(drawn[0].floatAt(6), 7.0f / 8.0f);
    EXPECT_EQ(drawn[0].words[9], 0xFF445566u);
    EXPECT_EQ(drawn[1].words[9], 0xFF112233u);
    // A line break moves the cursor and draws nothing.
    m_console.putChar('\n');
    EXPECT_EQ(m_console.line, 1);
    EXPECT_EQ(m_console.column, 0);
    EXPECT_EQ(rects().size(), 2u);
}

// A push stores the current values in a single slot. A second push before the pop is refused and
// changes nothing, so the first saved values can't be lost.
TEST_F(DebugConsoleTest, OriginAndCharacterRangeHoldOneLevel) {
    m_console.puts("AB");
    EXPECT_TRUE(m_console.pushOrigin(10, 20));
    EXPECT_FALSE(m_console.pushOrigin(30, 40));
    // The pushed origin starts with its own cursor at column 0.
    EXPECT_EQ(m_console.column, 0);
    m_console.puts("C");
    // x = 10 shows that the refused push to (30, 40) had no effect.
    EXPECT_EQ(rects().back().floatAt(1), 10.0f);
    EXPECT_TRUE(m_console.popOrigin());
    EXPECT_FALSE(m_console.popOrigin());
    EXPECT_EQ(m_console.originX, 100);
    // The pop brings back the cursor as well as the origin: column 2, where it stood after AB.
    EXPECT_EQ(m_console.column, 2);

    EXPECT_TRUE(m_console.pushCharRange('0', '9'));
    EXPECT_FALSE(m_console.pushCharRange('a', 'z'));
    const size_t before = rects().size();
    m_console.puts("x7");
    // The x lies outside 0 to 9 and is skipped, so the 7 alone adds a rectangle.
    EXPECT_EQ(rects().size(), before + 1);
    EXPECT_TRUE(m_console.popCharRange());
    EXPECT_FALSE(m_console.popCharRange());
    EXPECT_EQ(m_console.firstDrawable, 0x20);
    EXPECT_EQ(m_console.lastDrawable, 0x7F);
}

// Each w that survives formatting is one rectangle, so the rectangle count is the length of the
// cut text. One byte of the format buffer goes to the closing zero.
TEST_F(DebugConsoleTest, FormattedTextIsCutToItsBuffer) {
    // 4096 columns keep the 3,001 characters on one line.
    m_console.setLayout(0, 0, 4096, 16);
    const std::string longText(3000, 'w');
    m_console.printf("%s!", longText.c_str());
    EXPECT_EQ(rects().size(), size_t(vxgl::S_DEBUG_CONSOLE::kFormatBytes - 1));
}

TEST_F(DebugConsoleTest, InsertCursorIsALineAtTheCursorCellsLeftEdge) {
    char buffer[16] = "abc";
    // The arguments after the buffer are its capacity, the cursor and the length of the text
    // already in it.
    m_console.setEditBuffer(buffer, sizeof buffer, 1, 3);
    // The blink counter is static and shared by every console, so a test that checks the cursor
    // colour has to set it first.
    vxgl::S_DEBUG_CONSOLE::blinkCounter() = 0;
    m_console.drawEditLine();
    const std::vector<RecordedCommand> all = recorded();
    const std::vector<RecordedCommand> lines = onlyOf(all, vxgl::DLCMD_2D_LINE);
    ASSERT_EQ(lines.size(), 1u);
    // Cursor 1 is one cell to the right of the origin: 100 + 8 = 108.
    EXPECT_EQ(lines[0].floatAt(1), 108.0f);
    EXPECT_EQ(lines[0].floatAt(2), 50.0f);
    EXPECT_EQ(lines[0].floatAt(4), 66.0f);
    // No device: 60 Hz, a step of 188 / 60 = 3, so d = 3 and the alpha is 4.
    EXPECT_EQ(lines[0].words[5], 0x04FFFFFFu);
    EXPECT_EQ(rects().size(), 3u);
    // The counter is left at d + 1, ready for the next draw.
    EXPECT_EQ(vxgl::S_DEBUG_CONSOLE::blinkCounter(), 4);
}

TEST_F(DebugConsoleTest, OverwriteCursorFillsTheCellUntexturedAndRestoresThePixelShader) {
    char buffer[16] = "abc";
    m_console.setEditBuffer(buffer, sizeof buffer, 0, 3);
    // No key is pressed; the batch carries just the overwrite flag, and processInput hands that
    // mode to the edit line.
    vxgl::S_KEYBOARD_TEXT keys;
    keys.flags = vxgl::kTextFlagOverwrite;
    m_console.processInput(keys);
    vxgl::S_DEBUG_CONSOLE::blinkCounter() = 200;
    m_console.drawEditLine();
    const std::vector<RecordedCommand> all = recorded();
    const std::vector<RecordedCommand> shaders = onlyOf(all, vxgl::DLCMD_2D_PIXEL_SHADER);
    // One command selects shader 0 for the plain fill, the next returns to 4 so that the glyphs
    // are textured again.
    ASSERT_EQ(shaders.size(), 2u);
    EXPECT_EQ(shaders[0].words[0] >> 16, 0u);
    EXPECT_EQ(shaders[1].words[0] >> 16, 4u);
    const std::vector<RecordedCommand> drawn = rects();
    // The cursor fill comes first, then the three characters on top of it. In the other order the
    // fill would cover the glyph.
    ASSERT_EQ(drawn.size(), 4u);
    // d = 203 > 100: solid cursor; the character under it is drawn inverted.
    EXPECT_EQ(drawn[0].words[9], 0xFFFFFFFFu);
    EXPECT_EQ(drawn[1].words[9], 0xFF000000u);
    EXPECT_EQ(drawn[1].floatAt(1), 100.0f);
}

// The step is 188 divided by the low byte of the whole rate. Rates of 256, 512 and 0.5 make that
// byte 0, and the step is then 3, as at 60 Hz. The sum wraps at 256: 255 + 188 / 188 gives 0.
TEST(DebugConsoleBlink, StepGuardsARateWhoseLowByteIsZero) {
    struct Case {
        float rate;
        uint8_t start;
        uint32_t d;
    };
    const Case cases[] = {
        {60.0f, 0, 3}, {100.0f, 0, 1}, {256.0f, 0, 3}, {0.5f, 0, 3}, {512.0f, 10, 13}, {188.0f, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        vxgl::S_DEBUG_CONSOLE::blinkCounter() = c.start;
        EXPECT_EQ(vxgl::S_DEBUG_CONSOLE::stepBlink(c.rate), c.d);
        EXPECT_EQ(vxgl::S_DEBUG_CONSOLE::blinkCounter(), uint8_t(c.d + 1));
    }
}

struct ConsoleEditCall {
    std::string line;
    int calls = 0;
};

// Copies by length, since the finished line may lie inside a longer text. The user pointer has to
// be the ConsoleEditCall given to setEditCallback.
void rememberConsoleLine(const char* line, int32_t length, void* user) {
    auto* call = static_cast<ConsoleEditCall*>(user);
    call->line.assign(line, size_t(length));
    ++call->calls;
}

struct ConsoleEditCase {
    const char* name;
    const char* text;
    int32_t cursor;
    // Includes the closing zero, so a capacity of 6 holds five characters.
    int32_t capacity;
    std::vector<std::pair<bool, uint16_t>> events; // special key?, code or character
    const char* expected;
    int32_t expectedCursor;
};

// Backspace takes back characters typed in the same batch and leaves text that was there before:
// with abc, a backspace followed by d gives abcd, while d, e, backspace also gives abcd. Cursor
// moves stop at 0 and at the end of the text.
TEST(DebugConsoleEdit, InputBatchesEditTheLineWithinItsCapacity) {
    const ConsoleEditCase cases[] = {
        {"left then x", "abc", 3, 16, {{true, vxgl::kTextKeyLeft}, {false, 'x'}}, "abxc", 3},
        {"backspace first removes nothing", "abc", 3, 16, {{false, 0x08}, {false, 'd'}}, "abcd", 4},
        {"backspace removes the batch's last", "abc", 3, 16, {{false, 'd'}, {false, 'e'}, {false, 0x08}}, "abcd", 4},
        {"delete at the cursor", "abc", 0, 16, {{true, vxgl::kTextKeyDelete}}, "bc", 0},
        {"delete at the end does nothing", "abc", 3, 16, {{true, vxgl::kTextKeyDelete}}, "abc", 3},
        {"right stops at the end", "ab", 1, 16, {{true, vxgl::kTextKeyRight}, {true, vxgl::kTextKeyRight}}, "ab", 2},
        {"left stops at 0", "ab", 0, 16, {{true, vxgl::kTextKeyLeft}, {false, 'z'}}, "zab", 1},
        {"full buffer keeps its zero", "abc", 3, 6, {{false, 'd'}, {false, 'e'}, {false, 'f'}}, "abcde", 5},
        {"other characters ignored", "", 0, 8, {{false, 0x01}, {false, 'q'}}, "q", 1},
    };
    for (const ConsoleEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[32] = {};
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        // A new console for each row, so no cursor or mode carries over.
        vxgl::S_DEBUG_CONSOLE console;
        console.setEditBuffer(buffer, c.capacity, c.cursor, int32_t(std::strlen(c.text)));
        vxgl::S_KEYBOARD_TEXT keys;
        for (const auto& [special, value] : c.events)
            special ? keys.addSpecialKey(value) : keys.addCharacter(char(value));
        console.processInput(keys);
        char out[32];
        EXPECT_EQ(console.getEditText(out), int32_t(std::strlen(c.expected)));
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(console.editCursor, c.expectedCursor);
        // Strictly less, because the zero needs the last place.
        EXPECT_LT(console.editLength, c.capacity);
    }
}

// Mode 0 keeps the callback silent although it is installed. A line break finishes a line but
// stays in the edit text, which goes on growing behind it.
TEST(DebugConsoleEdit, FinishedLineReachesTheCallbackOnlyInModeOne) {
    char buffer[32] = "say";
    vxgl::S_DEBUG_CONSOLE console;
    console.setEditBuffer(buffer, sizeof buffer, 3, 3);
    ConsoleEditCall call;
    console.setEditCallback(0, &rememberConsoleLine, &call);
    vxgl::S_KEYBOARD_TEXT keys;
    keys.addCharacter('!');
    keys.addCharacter('\n');
    console.processInput(keys);
    EXPECT_EQ(call.calls, 0);

    console.setEditCallback(1, &rememberConsoleLine, &call);
    vxgl::S_KEYBOARD_TEXT more;
    for (char c : std::string("hi\nyo"))
        more.addCharacter(c);
    console.processInput(more);
    EXPECT_EQ(call.calls, 1);
    // The callback receives what was typed since the previous break, without the break itself; yo
    // has no break yet and is not reported.
    EXPECT_EQ(call.line, "hi");
    char out[32];
    console.getEditText(out);
    EXPECT_STREQ(out, "say!\nhi\nyo");

    // Restoring a state clamps its cursor to the text.
    vxgl::S_DEBUG_EDIT_STATE state = console.getEditState();
    // The text has 10 characters here, so a cursor of 99 comes back as 10.
    state.cursor = 99;
    console.setEditState(state);
    EXPECT_EQ(console.editCursor, console.editLength);
}

} // namespace
