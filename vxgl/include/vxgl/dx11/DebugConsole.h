// The debug text console: fixed-cell text drawn from a 16 x 8 glyph font texture through the
// recording context, one textured rectangle per character. It keeps a text cursor, a saved cursor,
// one saved origin and character range, and an editable input line with a blinking cursor. The
// device's information overlay and the head-up display write through it.
#pragma once

#include "vxgl/input/KeyboardRecords.h"

#include <cstdarg>
#include <cstdint>

namespace vxgl {

class CDX11SynergisticGraphicsContext;
class CDX11TexContext;

// Called when a line of the edit buffer is finished: its start, its length without the line
// break, and the user pointer.
using DebugConsoleEditCallback = void (*)(const char* line, int32_t length, void* user);

struct S_DEBUG_EDIT_STATE {
    uint8_t mode = 0;
    DebugConsoleEditCallback callback = nullptr;
    void* user = nullptr;
    char* buffer = nullptr;
    int32_t capacity = 0;
    int32_t cursor = 0;
    int32_t length = 0;
};

struct S_DEBUG_CONSOLE {
    // Room of one formatted text, terminating zero included.
    static constexpr int kFormatBytes = 1024;
    static constexpr uint32_t kDefaultColor = 0xFFFFFFFFu;
    // The callback runs only in this mode.
    static constexpr uint8_t kEditCallbackMode = 1;

    int32_t line = 0;
    int32_t column = 0;
    int32_t columnLimit = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t cellWidth = 0;
    int32_t lineHeight = 0;
    float texCellWidth = 0.0f;
    float texCellHeight = 0.0f;
    int32_t savedLine = 0;
    int32_t savedColumn = 0;
    uint32_t printableColor = kDefaultColor;
    uint32_t otherColor = kDefaultColor;
    CDX11TexContext* font = nullptr;
    int32_t fontIndex = 0;
    CDX11SynergisticGraphicsContext* context = nullptr;
    int32_t pushedOriginX = 0;
    int32_t pushedOriginY = 0;
    int32_t pushedLine = 0;
    int32_t pushedColumn = 0;
    bool originPushed = false;
    bool rangePushed = false;
    uint8_t pushedFirst = 0;
    uint8_t pushedLast = 0;
    char* editBuffer = nullptr;
    int32_t editCapacity = 0;
    int32_t editCursor = 0;
    int32_t editLength = 0;
    DebugConsoleEditCallback editCallback = nullptr;
    void* editUser = nullptr;
    bool overwriteCursor = false;
    uint8_t editMode = 0;
    uint8_t firstDrawable = 0x20;
    uint8_t lastDrawable = 0x7F;

    bool initFont(CDX11SynergisticGraphicsContext* target, int32_t x, int32_t y, int32_t limit, int32_t textureWidth,
                  int32_t textureHeight, int32_t cellW, int32_t cellH, CDX11TexContext* fontSet, int32_t index);
    bool initFixedFont(CDX11SynergisticGraphicsContext* target, int32_t x, int32_t y, int32_t limit, int32_t height,
                       CDX11TexContext* fontSet, int32_t index);
    void setLayout(int32_t x, int32_t y, int32_t limit, int32_t height);
    void setLayoutCells(int32_t x, int32_t y, int32_t limit, int32_t cellW, int32_t height);
    void setColor(uint32_t printable) { printableColor = printable; }
    void setColors(uint32_t printable, uint32_t other) {
        printableColor = printable;
        otherColor = other;
    }

    void putChar(char c);
    void puts(const char* text);
    [[gnu::format(printf, 2, 3)]] void printf(const char* format, ...);
    void vprintf(const char* format, va_list arguments);
    void putsLine(const char* text);
    void newLine() {
        ++line;
        column = 0;
    }

    void saveCursor() {
        savedLine = line;
        savedColumn = column;
    }
    void restoreCursor() {
        line = savedLine;
        column = savedColumn;
    }
    bool pushOrigin(int32_t x, int32_t y);
    bool popOrigin();
    bool pushCharRange(uint8_t first, uint8_t last);
    bool popCharRange();

    void drawPointer(const S_POINTER_STATE& pointer);
    void recordLine(float x0, float y0, float x1, float y1, uint32_t color, float flags);
    void recordLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color, float flags) {
        recordLine(float(x0), float(y0), float(x1), float(y1), color, flags);
    }

    // ---- edit line ----
    // capacity counts the terminating zero the buffer always keeps.
    void setEditBuffer(char* buffer, int32_t capacity, int32_t cursor, int32_t length);
    void setEditCallback(uint8_t mode, DebugConsoleEditCallback callback, void* user);
    S_DEBUG_EDIT_STATE getEditState() const;
    void setEditState(const S_DEBUG_EDIT_STATE& state);
    // Copies the text (and a terminating zero) into out, which has room for the capacity.
    int32_t getEditText(char* out) const;
    void processInput(const S_KEYBOARD_TEXT& keyboard);
    void drawEditLine();

    // The 8-bit blink counter all consoles share (tests set it).
    static uint8_t& blinkCounter();
    // Advances the shared counter by 188 / rate + 1 (rate: the integer refresh rate's low 8 bits)
    // and answers the value before the final + 1, which sets the cursor's alpha.
    static uint32_t stepBlink(float refreshRate);

private:
    void bindFont();
    void drawGlyph(int32_t atLine, int32_t atColumn, uint8_t c, uint32_t color);
    void applyBatch(const char* batch, int32_t count, bool overwrite);
};

} // namespace vxgl
