// The debug primitive list: collecting lines and texts, the line vertices and the text positions.
#include "debug/draw/DebugPrimList.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace {

// Handed to createVertexStream in create; buildVertices rewrites the stream's contents whenever
// the list has changed.
constexpr int32_t kDynamicUsage = 1;

// Treats p as a row vector: each output component is p times one column of m. The sum goes to r
// first, so out and p may be the same array, as addTextOnRay relies on; writing straight into out
// would spoil the inputs of the later columns.
void transform(float out[4], const float p[4], const DebugPrimList::Matrix& m) {
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + p[3] * m[3][c];
    std::memcpy(out, r, sizeof r);
}

// The direction is not normalised, so length counts in multiples of it: a direction of (0, 2, 0,
// 0) and a length of 3 move the point by 6. The fourth component is stepped too, so a direction
// with w 0 keeps the w of from.
void pointOnRay(float out[4], const float from[4], const float direction[4], float length) {
    for (int i = 0; i < 4; ++i)
        out[i] = from[i] + direction[i] * length;
}

} // namespace

// The tables are large (about 0.8 MB): they live on the heap, not in the object.
DebugPrimList::DebugPrimList() : m_lines(new Line[kMaxLines]), m_texts(new Text[kMaxTexts]) { clear(); }

DebugPrimList::~DebugPrimList() {
    destroy();
    delete[] m_lines;
    delete[] m_texts;
}

// Forgets the stream without releasing it, which suits the constructor, where none is held yet. To
// give a stream back use destroy; to empty the lists between frames and keep the stream use reset.
void DebugPrimList::clear() {
    m_lineCount = 0;
    m_stream = nullptr;
    m_device = nullptr;
    m_built = false;
    m_textCount = 0;
}

// Expects that no stream is held, since the pointer is overwritten. A null device or a refused
// stream gives false; addLine still collects after that, but buildVertices and draw then have
// nothing to write to.
bool DebugPrimList::create(vxgl::CDX11GraphicsDevice* device) {
    std::memset(m_lines, 0, sizeof(Line) * kMaxLines);
    m_device = device;
    m_stream = device != nullptr ? device->createVertexStream(nullptr, kStreamBytes, kDynamicUsage) : nullptr;
    if (m_stream == nullptr)
        return false;
    std::memset(m_texts, 0, sizeof(Text) * kMaxTexts);
    m_textCount = 0;
    return true;
}

void DebugPrimList::destroy() {
    if (m_stream != nullptr)
        m_stream->release();
    m_stream = nullptr;
}

void DebugPrimList::reset() {
    m_lineCount = 0;
    m_built = false;
    m_textCount = 0;
}

// Both ends are transformed now, so later changes to m do not move the line. The result is the new
// line count; a full list drops the line and answers kMaxLines.
uint32_t DebugPrimList::addLine(const float from[4], const float to[4], uint32_t colour, const Matrix& m) {
    if (m_lineCount >= kMaxLines)
        return kMaxLines;
    Line& line = m_lines[m_lineCount];
    transform(line.from, from, m);
    transform(line.to, to, m);
    line.colour = colour;
    // Makes the next draw upload the whole list again; the stream is not extended line by line.
    m_built = false;
    return ++m_lineCount;
}

// The end is worked out before the matrix is applied, so from, direction and length are all in the
// space that m maps from.
uint32_t DebugPrimList::addRay(const float from[4], const float direction[4], float length, uint32_t colour,
                               const Matrix& m) {
    float to[4];
    pointOnRay(to, from, direction, length);
    return addLine(from, to, colour, m);
}

// Shared end of the four text calls. All four components of the position are kept, because
// drawTexts reads the sign of the last one to choose between pixels and projection. Text beyond
// kTextLimit characters is cut, and the extra one in the size leaves room for the terminator.
uint32_t DebugPrimList::pushText(const float position[4], uint32_t colour, const char* format,
                                 va_list arguments) {
    if (m_textCount >= kMaxTexts)
        return kMaxTexts;
    Text& entry = m_texts[m_textCount];
    std::memcpy(entry.position, position, sizeof entry.position);
    entry.colour = colour;
    std::vsnprintf(entry.text, kTextLimit + 1, format, arguments);
    return ++m_textCount;
}

uint32_t DebugPrimList::addScreenText(int32_t x, int32_t y, uint32_t colour, const char* format, ...) {
    // The w of -1 marks the entry as screen pixels: drawTexts then takes x and y as they are and
    // skips the projection.
    const float position[4] = {float(x), float(y), 0.0f, -1.0f};
    va_list arguments;
    va_start(arguments, format);
    const uint32_t count = pushText(position, colour, format, arguments);
    va_end(arguments);
    return count;
}

// The position needs a w that is not negative, normally 1; a negative one would be read as pixel
// coordinates.
uint32_t DebugPrimList::addText(const float position[4], uint32_t colour, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const uint32_t count = pushText(position, colour, format, arguments);
    va_end(arguments);
    return count;
}

uint32_t DebugPrimList::addTextTransformed(const float position[4], const Matrix& m, uint32_t colour,
                                           const char* format, ...) {
    float placed[4];
    transform(placed, position, m);
    va_list arguments;
    va_start(arguments, format);
    const uint32_t count = pushText(placed, colour, format, arguments);
    va_end(arguments);
    return count;
}

uint32_t DebugPrimList::addTextOnRay(const Matrix& m, const float from[4], const float direction[4], float length,
                                     uint32_t colour, const char* format, ...) {
    float end[4];
    pointOnRay(end, from, direction, length);
    // Works in place, with end as both source and result, which transform allows through its
    // temporary.
    transform(end, end, m);
    va_list arguments;
    va_start(arguments, format);
    const uint32_t count = pushText(end, colour, format, arguments);
    va_end(arguments);
    return count;
}

// Writes two vertices per line, each with the colour at byte 0, a constant normal at byte 4 and x,
// y, z at byte 16; the w of the point is left out. Three lines lock and fill 6 * kVertexStride
// bytes.
void DebugPrimList::buildVertices() {
    if (m_lineCount > 0 && m_stream != nullptr) {
        void* data = nullptr;
        m_stream->lockRange(&data, vxgl::GPU_LOCK_WRITE, 0, m_lineCount * 2 * kVertexStride);
        if (data == nullptr)
            return; // refused: nothing written, the list stays unbuilt
        auto* out = static_cast<uint8_t*>(data);
        const float normal[3] = {1.0f, 0.0f, 0.0f};
        for (uint32_t i = 0; i < m_lineCount; ++i) {
            const Line& line = m_lines[i];
            for (const float* point : {line.from, line.to}) {
                std::memcpy(out, &line.colour, 4);
                std::memcpy(out + 4, normal, 12);
                std::memcpy(out + 16, point, 12);
                out += kVertexStride;
            }
        }
        m_stream->unlock();
    }
    // Also reached with no lines or no stream, so draw does not come back here until the list
    // changes.
    m_built = true;
}

void DebugPrimList::draw() {
    if (!m_built)
        buildVertices();
    if (m_lineCount == 0 || m_stream == nullptr || m_device == nullptr)
        return;
    m_device->setVertexStream(0, m_stream, kVertexStride, 0);
    // The vertices are already in drawing order, two for each line, so no index stream is wanted
    // and the draw call counts 2 * m_lineCount vertices.
    m_device->setIndexStream(nullptr);
    m_device->drawPrimitive(vxgl::PRIMITIVE_LINE_LIST, 0, 2 * m_lineCount);
}

// Divides by w and maps -1..1 to pixels, with y turned over because screen rows grow downwards. On
// a 1280 x 720 screen, px 0.5 and py 0.5 give x = 320 + 640 = 960 and y = 360 - 180 = 180.
void DebugPrimList::projectText(int32_t& x, int32_t& y, const Text& entry, const Matrix& m, int32_t width,
                                int32_t height) {
    float p[4];
    transform(p, entry.position, m);
    const float px = p[0] / p[3], py = p[1] / p[3];
    x = int32_t(px * float(width) / 2.0f + float(width) / 2.0f);
    y = int32_t(float(height) / 2.0f - py * float(height) / 2.0f);
}

void DebugPrimList::drawTexts(IDebugTextWriter& writer, const Matrix& m, int32_t width, int32_t height) const {
    for (uint32_t i = 0; i < m_textCount; ++i) {
        const Text& entry = m_texts[i];
        writer.setColor(entry.colour);
        int32_t x = 0, y = 0;
        if (entry.position[3] < 0.0f) {
            x = int32_t(entry.position[0]);
            y = int32_t(entry.position[1]);
        } else {
            projectText(x, y, entry, m, width, height);
        }
        writer.begin(x, y);
        writer.print(entry.text);
        writer.end();
    }
}
