// A debug primitive list: coloured 3D lines and text lines collected during a frame, the lines
// drawn as one line list from a dynamic vertex stream and the texts written by a debug text
// writer at their projected screen positions. Created once with its device, filled, drawn and
// reset each frame. Nothing in the running game uses it.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11VertexStream;
} // namespace vxgl

// What drawTexts writes with: a colour, then begin at a screen position, the text, and end.
class IDebugTextWriter {
public:
    virtual ~IDebugTextWriter() = default;
    virtual void setColor(uint32_t colour) = 0;
    virtual void begin(int32_t x, int32_t y) = 0;
    virtual void print(const char* text) = 0;
    virtual void end() = 0;
};

class DebugPrimList {
public:
    static constexpr uint32_t kMaxLines = 8192;
    static constexpr uint32_t kMaxTexts = 2048;
    static constexpr uint32_t kTextSize = 256;
    // Formatted text is cut to this many characters.
    static constexpr uint32_t kTextLimit = 254;
    // One line vertex: colour at 0, (1, 0, 0) at 4, position at 16.
    static constexpr uint32_t kVertexStride = 28;
    // The stream holds two vertices per line with room to spare, as it always has.
    static constexpr uint32_t kStreamBytes = kMaxLines * 56;

    struct Line {
        float from[4];
        float to[4];
        uint32_t colour;
    };
    struct Text {
        float position[4]; // w < 0: x and y are screen coordinates
        uint32_t colour;
        char text[kTextSize];
    };
    // Row-vector matrices: p' = p x M.
    using Matrix = float[4][4];

    DebugPrimList();
    ~DebugPrimList();
    DebugPrimList(const DebugPrimList&) = delete;
    DebugPrimList& operator=(const DebugPrimList&) = delete;

    void clear();
    // Keeps the device and makes the dynamic vertex stream; false when the device refuses it.
    bool create(vxgl::CDX11GraphicsDevice* device);
    void destroy();
    void reset();

    // Each answers the new count, or the capacity without adding when full.
    uint32_t addLine(const float from[4], const float to[4], uint32_t colour, const Matrix& m);
    uint32_t addRay(const float from[4], const float direction[4], float length, uint32_t colour, const Matrix& m);
    [[gnu::format(printf, 5, 6)]] uint32_t addScreenText(int32_t x, int32_t y, uint32_t colour, const char* format, ...);
    [[gnu::format(printf, 4, 5)]] uint32_t addText(const float position[4], uint32_t colour, const char* format, ...);
    [[gnu::format(printf, 5, 6)]] uint32_t addTextTransformed(const float position[4], const Matrix& m,
                                                              uint32_t colour, const char* format, ...);
    [[gnu::format(printf, 7, 8)]] uint32_t addTextOnRay(const Matrix& m, const float from[4], const float direction[4],
                                                        float length, uint32_t colour, const char* format, ...);

    // Writes the lines into the stream (two vertices each); the list then counts as built.
    void buildVertices();
    // Builds when needed and records the lines as one line list on the device it was made with:
    // the stream as vertex stream 0 (stride 28), no index stream, 2 x lineCount vertices from 0.
    void draw();
    // The screen position of a text through M (divided by w), for a screen of width x height.
    static void projectText(int32_t& x, int32_t& y, const Text& entry, const Matrix& m, int32_t width, int32_t height);
    void drawTexts(IDebugTextWriter& writer, const Matrix& m, int32_t width, int32_t height) const;

    uint32_t getLineCount() const { return m_lineCount; }
    uint32_t getTextCount() const { return m_textCount; }
    const Line& getLine(uint32_t i) const { return m_lines[i]; }
    const Text& getText(uint32_t i) const { return m_texts[i]; }
    bool isBuilt() const { return m_built; }
    vxgl::CDX11VertexStream* getStream() const { return m_stream; }
    vxgl::CDX11GraphicsDevice* getDevice() const { return m_device; }

private:
    uint32_t pushText(const float position[4], uint32_t colour, const char* format, va_list arguments);

    Line* m_lines;
    uint32_t m_lineCount = 0;
    vxgl::CDX11VertexStream* m_stream = nullptr;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    bool m_built = false;
    Text* m_texts;
    uint32_t m_textCount = 0;
};
