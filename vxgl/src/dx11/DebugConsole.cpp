// The debug text console.
#include "vxgl/dx11/DebugConsole.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureSet.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace vxgl {

namespace {

// Blink step numerator and the fallback refresh rate for a divisor of 0.
constexpr uint32_t kBlinkStep = 188;
constexpr uint32_t kBlinkFallbackRate = 60;
// The cut between the fading and the solid part of the blink: drawEditLine compares the step with
// it for the cursor's alpha, and the stored counter, one higher, for the colour of the covered
// character.
constexpr uint32_t kBlinkSolidAfter = 100;

} // namespace

// One counter serves all consoles in the process, so two consoles that each draw an edit line per
// frame advance it twice and blink at double speed.
uint8_t& S_DEBUG_CONSOLE::blinkCounter() {
    static uint8_t counter = 0;
    return counter;
}

// Returns the step for this call and stores the step plus one. At 60 Hz, 188 / 60 is 3, so the
// counter moves by 4 per call and passes through its 256 values in 64 calls, about a second. At
// 144 Hz it moves by 2 and takes 128 calls.
uint32_t S_DEBUG_CONSOLE::stepBlink(float refreshRate) {
    uint32_t rate = uint32_t(int32_t(refreshRate)) & 0xFF;
    // A rate below 1 or a multiple of 256 would divide by zero.
    if (rate == 0)
        rate = kBlinkFallbackRate;
    uint8_t& counter = blinkCounter();
    const uint32_t d = (counter + kBlinkStep / rate) & 0xFF;
    counter = uint8_t(d + 1);
    return d;
}

// The glyph size in texture coordinates comes from the cell and texture sizes: an 8 pixel cell in
// a 128 pixel wide texture gives 0.0625. A texture size of 0 gives 0 instead of a division by
// zero.
bool S_DEBUG_CONSOLE::initFont(CDX11SynergisticGraphicsContext* target, int32_t x, int32_t y, int32_t limit,
                               int32_t textureWidth, int32_t textureHeight, int32_t cellW, int32_t cellH,
                               CDX11TexContext* fontSet, int32_t index) {
    context = target;
    originX = x;
    originY = y;
    columnLimit = limit;
    cellWidth = cellW;
    lineHeight = cellH;
    texCellWidth = textureWidth != 0 ? float(cellW) / float(textureWidth) : 0.0f;
    texCellHeight = textureHeight != 0 ? float(cellH) / float(textureHeight) : 0.0f;
    font = fontSet;
    fontIndex = index;
    line = column = savedLine = savedColumn = 0;
    return true;
}

bool S_DEBUG_CONSOLE::initFixedFont(CDX11SynergisticGraphicsContext* target, int32_t x, int32_t y, int32_t limit,
                                    int32_t height, CDX11TexContext* fontSet, int32_t index) {
    context = target;
    setLayout(x, y, limit, height);
    // The fixed sheet holds 16 glyphs across and 8 down, which matches how drawGlyph splits a
    // character code into its low four bits and the rest.
    texCellWidth = 1.0f / 16.0f;
    texCellHeight = 1.0f / 8.0f;
    font = fontSet;
    fontIndex = index;
    return true;
}

// Cells are half as wide as they are high, rounded down: a height of 17 gives a width of 8.
void S_DEBUG_CONSOLE::setLayout(int32_t x, int32_t y, int32_t limit, int32_t height) {
    setLayoutCells(x, y, limit, height / 2, height);
}

// A new layout also sends the text cursor and its saved copy back to the first cell. A pushed
// origin stays pushed, so a later popOrigin brings back the origin from before the push, not this
// one.
void S_DEBUG_CONSOLE::setLayoutCells(int32_t x, int32_t y, int32_t limit, int32_t cellW, int32_t height) {
    originX = x;
    originY = y;
    columnLimit = limit;
    cellWidth = cellW;
    lineHeight = height;
    line = column = savedLine = savedColumn = 0;
}

void S_DEBUG_CONSOLE::bindFont() {
    if (context == nullptr)
        return;
    // Without a font a null texture is passed on, so the slot does not keep what was bound before.
    const S_TEXTURE_DATA* glyphs = font != nullptr ? font->getEntry(fontIndex) : nullptr;
    context->setTexture(4, 0, glyphs);
}

// Draws at the given cell and leaves line and column alone; putChar does the advancing. With the
// fixed font, 'A' (0x41) has column 1 and row 4, so its corner is at u = 1/16, v = 4/8.
void S_DEBUG_CONSOLE::drawGlyph(int32_t atLine, int32_t atColumn, uint8_t c, uint32_t color) {
    if (context == nullptr)
        return;
    const int32_t left = originX + atColumn * cellWidth;
    const int32_t top = originY + atLine * lineHeight;
    const int32_t destination[4] = {left, top, left + cellWidth, top + lineHeight};
    const float u = float(c & 15) * texCellWidth;
    const float v = float(c >> 4) * texCellHeight;
    const float uv[4] = {u, v, u + texCellWidth, v + texCellHeight};
    context->fillRectFromRect(destination, uv, color, 0.0f);
}

void S_DEBUG_CONSOLE::putChar(char c) {
    if (c == '\n') {
        newLine();
        return;
    }
    // The wrap waits for the next character. A text of exactly columnLimit characters followed by
    // a line break therefore calls newLine once, not twice.
    if (column >= columnLimit)
        newLine();
    // Read as signed, bytes from 0x80 up turn negative and fall below any firstDrawable, so they
    // are not drawn whatever the range says.
    const int value = static_cast<signed char>(c);
    if (value >= int(firstDrawable) && value <= int(lastDrawable)) {
        const bool printable = value >= 0x20 && value <= 0x7E;
        drawGlyph(line, column, uint8_t(value), printable ? printableColor : otherColor);
    }
    // A character outside the drawable range still takes up its cell, which keeps columns aligned
    // when a range is pushed.
    ++column;
}

void S_DEBUG_CONSOLE::puts(const char* text) {
    // The font is bound once per string, since putChar does not bind it. A direct caller of
    // putChar has to call bindFont first.
    bindFont();
    if (text == nullptr)
        return;
    for (const char* at = text; *at != '\0'; ++at)
        putChar(*at);
}

void S_DEBUG_CONSOLE::printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
}

// Text longer than kFormatBytes - 1 characters is cut there. A null format or a formatting error
// prints an empty string, which still binds the font.
void S_DEBUG_CONSOLE::vprintf(const char* format, va_list arguments) {
    char text[kFormatBytes];
    if (format == nullptr || std::vsnprintf(text, sizeof text, format, arguments) < 0)
        text[0] = '\0';
    puts(text);
}

void S_DEBUG_CONSOLE::putsLine(const char* text) {
    puts(text);
    newLine();
}

// There is one save slot, not a stack: a second push before the pop returns false and changes
// nothing. The cursor is saved with the origin, so text resumes where it stopped after the pop.
bool S_DEBUG_CONSOLE::pushOrigin(int32_t x, int32_t y) {
    if (originPushed)
        return false;
    pushedOriginX = originX;
    pushedOriginY = originY;
    pushedLine = line;
    pushedColumn = column;
    originX = x;
    originY = y;
    line = column = 0;
    originPushed = true;
    return true;
}

bool S_DEBUG_CONSOLE::popOrigin() {
    if (!originPushed)
        return false;
    originX = pushedOriginX;
    originY = pushedOriginY;
    line = pushedLine;
    column = pushedColumn;
    originPushed = false;
    return true;
}

// Both ends of the range are inclusive, and a first above last draws nothing. As with the origin,
// one range can be saved at a time.
bool S_DEBUG_CONSOLE::pushCharRange(uint8_t first, uint8_t last) {
    if (rangePushed)
        return false;
    pushedFirst = firstDrawable;
    pushedLast = lastDrawable;
    firstDrawable = first;
    lastDrawable = last;
    rangePushed = true;
    return true;
}

bool S_DEBUG_CONSOLE::popCharRange() {
    if (!rangePushed)
        return false;
    firstDrawable = pushedFirst;
    lastDrawable = pushedLast;
    rangePushed = false;
    return true;
}

// Draws glyph 0x7F, the last one of a 16 by 8 sheet, at the pointer's own position. The console
// origin, the text cursor and the drawable range play no part.
void S_DEBUG_CONSOLE::drawPointer(const S_POINTER_STATE& pointer) {
    if (context == nullptr)
        return;
    bindFont();
    const int32_t destination[4] = {pointer.x, pointer.y, pointer.x + cellWidth, pointer.y + lineHeight};
    const float u = float(0x7F & 15) * texCellWidth;
    const float v = float(0x7F >> 4) * texCellHeight;
    const float uv[4] = {u, v, u + texCellWidth, v + texCellHeight};
    context->fillRectFromRect(destination, uv, printableColor, 0.0f);
}

void S_DEBUG_CONSOLE::recordLine(float x0, float y0, float x1, float y1, uint32_t color, float flags) {
    // The seven words are the command, four coordinates, the colour and the flags. They are
    // reserved together, so when there is no room the line is dropped whole and no partial command
    // is left in the list.
    if (context == nullptr || !context->reserveWords(7))
        return;
    context->writeWord(DLCMD_2D_LINE);
    context->writeWords(std::bit_cast<uint32_t>(x0), std::bit_cast<uint32_t>(y0), std::bit_cast<uint32_t>(x1));
    context->writeWords(std::bit_cast<uint32_t>(y1), color, std::bit_cast<uint32_t>(flags));
    context->endBatch();
}

// ---- edit line ----

void S_DEBUG_CONSOLE::setEditBuffer(char* buffer, int32_t capacity, int32_t cursor, int32_t length) {
    // The console keeps the caller's pointer, so the buffer must outlive its use here. The length
    // is clamped before the cursor, which depends on it: capacity 16 with length 20 gives length
    // 15.
    editBuffer = buffer;
    editCapacity = std::max(capacity, 0);
    // The text and its terminating zero stay inside the buffer.
    editLength = std::clamp(length, 0, std::max(editCapacity - 1, 0));
    editCursor = std::clamp(cursor, 0, editLength);
    if (editBuffer != nullptr && editCapacity > 0)
        editBuffer[editLength] = '\0';
}

void S_DEBUG_CONSOLE::setEditCallback(uint8_t mode, DebugConsoleEditCallback callback, void* user) {
    editMode = mode;
    editCallback = callback;
    editUser = user;
}

S_DEBUG_EDIT_STATE S_DEBUG_CONSOLE::getEditState() const {
    return {editMode, editCallback, editUser, editBuffer, editCapacity, editCursor, editLength};
}

// Goes through setEditBuffer, so the values are clamped again and a terminating zero is written
// into the restored buffer.
void S_DEBUG_CONSOLE::setEditState(const S_DEBUG_EDIT_STATE& state) {
    setEditCallback(state.mode, state.callback, state.user);
    setEditBuffer(state.buffer, state.capacity, state.cursor, state.length);
}

// With a null out it returns just the length, so a caller can size its buffer; that buffer needs
// one byte more for the terminating zero.
int32_t S_DEBUG_CONSOLE::getEditText(char* out) const {
    if (out == nullptr)
        return editLength;
    if (editBuffer != nullptr && editLength > 0)
        std::memcpy(out, editBuffer, size_t(editLength));
    out[editLength] = '\0';
    return editLength;
}

void S_DEBUG_CONSOLE::applyBatch(const char* batch, int32_t count, bool overwrite) {
    if (count <= 0 || editBuffer == nullptr)
        return;
    const int32_t room = editCapacity - 1;
    if (overwrite) {
        // Replaces the characters under the cursor; the text grows only past its end.
        count = std::min(count, room - editCursor);
        if (count <= 0)
            return;
        std::memcpy(editBuffer + editCursor, batch, size_t(count));
        editCursor += count;
        editLength = std::max(editLength, editCursor);
    } else {
        count = std::min(count, room - editLength);
        if (count <= 0)
            return;
        // Opens a gap for the batch; source and destination can overlap, hence memmove. With
        // "abcd", the cursor at 2 and batch "XY", "cd" moves to offset 4 and the result is
        // "abXYcd" with the cursor at 4. Overwriting would give "abXY".
        std::memmove(editBuffer + editCursor + count, editBuffer + editCursor, size_t(editLength - editCursor));
        std::memcpy(editBuffer + editCursor, batch, size_t(count));
        editCursor += count;
        editLength += count;
    }
    editBuffer[editLength] = '\0';
}

// Typed characters gather in a batch that is written in one go when a key, a line break or the end
// of the events comes. The event count is clamped to the size of the batch, so the batch cannot
// overflow.
void S_DEBUG_CONSOLE::processInput(const S_KEYBOARD_TEXT& keyboard) {
    if (editBuffer == nullptr || editCapacity <= 0)
        return;
    overwriteCursor = keyboard.testFlag(kTextFlagOverwrite);
    const int32_t events = std::clamp(keyboard.count, 0, S_KEYBOARD_TEXT::kMaxEvents);
    char batch[S_KEYBOARD_TEXT::kMaxEvents];
    int32_t taken = 0;
    // At the end of the text there is nothing to replace, so typing inserts there. This is worked
    // out again after each event that can move the cursor.
    bool overwrite = overwriteCursor && editCursor != editLength;
    for (int32_t i = 0; i < events; ++i) {
        if (!keyboard.isCharacter(i)) {
            // A key that moves the cursor or deletes applies what was typed before it first.
            applyBatch(batch, taken, overwrite);
            taken = 0;
            const uint8_t key = keyboard.getKeyCode(i);
            if (key == kTextKeyDelete && editCursor < editLength) {
                // The count covers the characters after the deleted one and the terminating zero,
                // so the text stays terminated.
                std::memmove(editBuffer + editCursor, editBuffer + editCursor + 1, size_t(editLength - editCursor));
                --editLength;
            } else if (key == kTextKeyRight && editCursor < editLength) {
                ++editCursor;
            } else if (key == kTextKeyLeft && editCursor > 0) {
                --editCursor;
            }
            overwrite = overwriteCursor && editCursor != editLength;
            continue;
        }
        const uint16_t c = keyboard.getCharacter(i);
        // Pending characters count as if inserted, and one byte stays free for the terminating
        // zero: with capacity 8 and length 5, two more are accepted.
        const bool fits = editLength + taken < editCapacity - 1;
        if (c >= 0x20 && c <= 0x7E) {
            if (fits)
                batch[taken++] = char(c);
        } else if (c == 0x08) {
            if (taken > 0)
                --taken;
        } else if (c == '\n' || c == '\r') {
            if (!fits)
                continue;
            batch[taken++] = '\n';
            // The batch has to be in the buffer before the callback, which gets a pointer into it.
            // After "ab\ncd" and a return, the cursor is 6, end is 5 and start is 3, so the
            // callback receives "cd" with length 2. That text ends in a line break, not a zero, so
            // the length must be used.
            applyBatch(batch, taken, overwrite);
            taken = 0;
            // The finished line runs from the character after the previous line break.
            const int32_t end = editCursor - 1;
            int32_t start = end;
            while (start > 0 && editBuffer[start - 1] != '\n')
                --start;
            if (editCallback != nullptr && editMode == kEditCallbackMode)
                editCallback(editBuffer + start, end - start, editUser);
            overwrite = overwriteCursor && editCursor != editLength;
        }
    }
    applyBatch(batch, taken, overwrite);
}

// Draws the text up to the cursor, the cursor, the character it covers and then the rest. The text
// goes through putChar and so moves the console's own line and column.
void S_DEBUG_CONSOLE::drawEditLine() {
    if (editBuffer == nullptr || context == nullptr)
        return;
    bindFont();
    for (int32_t i = 0; i < editCursor; ++i)
        putChar(editBuffer[i]);

    const uint32_t d = stepBlink(getGraphicsDevice() != nullptr ? getGraphicsDevice()->getRefreshRate() : 60.0f);
    const uint8_t counter = blinkCounter();
    // Alpha climbs from 1 to 101 while the step is 0 to 100, then jumps to 255 for the rest of the
    // cycle.
    const uint32_t alpha = d <= kBlinkSolidAfter ? d + 1 : 255;
    const uint32_t cursorColor = (printableColor & 0x00FFFFFFu) | alpha << 24;

    // Works on copies, because putChar wraps only when the next character comes; the cursor has to
    // show on the next line without moving the text position.
    int32_t cursorLine = line;
    int32_t cursorColumn = column;
    if (cursorColumn >= columnLimit) {
        ++cursorLine;
        cursorColumn = 1;
    }
    const int32_t left = originX + cursorColumn * cellWidth;
    const int32_t top = originY + cursorLine * lineHeight;
    const char under = editCursor < editLength ? editBuffer[editCursor] : '\0';
    if (overwriteCursor) {
        // The 2D pixel program in use is remembered and put back before the covered character is
        // drawn, so that glyph goes through the same program as the rest of the text.
        const uint32_t savedKind = context->getRecordCache().pixelKind2D;
        const uint64_t savedProgram = context->getRecordCache().pixelProgram2D;
        context->setShaderProgram(0, nullptr);
        const int32_t cell[4] = {left, top, left + cellWidth, top + lineHeight};
        const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        context->fillRectFromRect(cell, none, cursorColor, 0.0f);
        context->setShaderProgram(savedKind, reinterpret_cast<const void*>(static_cast<uintptr_t>(savedProgram)));
        if (under != '\0') {
            // In the solid part of the cycle the glyph takes the complement of the cursor colour
            // with the text's own alpha: white 0xFFFFFFFF becomes 0xFF000000, readable on the
            // block.
            const uint32_t inverted = counter > kBlinkSolidAfter
                                          ? (~cursorColor & 0x00FFFFFFu) | (printableColor & 0xFF000000u)
                                          : printableColor;
            // putChar takes its colour from printableColor, so the member is swapped for this one
            // character and restored.
            const uint32_t saveColor = printableColor;
            printableColor = inverted;
            putChar(under);
            printableColor = saveColor;
        }
    } else {
        recordLine(left, top, left, top + lineHeight, cursorColor, 0.0f);
        if (under != '\0')
            putChar(under);
    }
    // Starts one further on when the covered character has already been drawn above.
    for (int32_t i = editCursor + (under != '\0' ? 1 : 0); i < editLength; ++i)
        putChar(editBuffer[i]);
}

} // namespace vxgl
