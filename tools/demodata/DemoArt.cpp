// The canvas, its shapes and its text; the block encoder of opaque pictures.
#include "DemoArt.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace demodata::art {

namespace {

// fileOf's names are appended to this directly, so the closing slash has to stay.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
// Text from the console's small cells to the logos' names.
constexpr uint32_t kMinPixelHeight = 4, kMaxPixelHeight = 400;

float clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// One FreeType library and the faces opened so far, for the life of the program.
class Faces {
public:
    // The object is built on the first call and destroyed at program exit, where its destructor
    // closes the faces.
    static Faces& get() {
        static Faces faces;
        return faces;
    }
    // A caller holds this for as long as it uses the face from sized(), not just during that call:
    // the pixel size and the glyph slot belong to the one FT_Face that every user of that typeface
    // shares.
    std::mutex& mutex() { return m_mutex; }
    // The face sized to pixelHeight; null with the reason when it cannot be had.
    FT_Face sized(Face face, uint32_t pixelHeight, std::string* error) {
        // Both limits are included: 4 and 400 pass, 3 and 401 are refused before FreeType is
        // started or a font file opened.
        if (pixelHeight < kMinPixelHeight || pixelHeight > kMaxPixelHeight) {
            *error = std::string(fileOf(face)) + ": the face cannot be sized to " + std::to_string(pixelHeight) +
                     " pixels (" + std::to_string(kMinPixelHeight) + "-" + std::to_string(kMaxPixelHeight) + ")";
            return nullptr;
        }
        // The library starts with the first valid request. After a failure the pointer goes back
        // to null, so the next call tries again and the destructor has nothing to close.
        if (m_library == nullptr && FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            *error = "FreeType does not start";
            return nullptr;
        }
        // The lookup adds a null entry for a face not asked for before, and the reference lets
        // FT_New_Face write straight into the map. A face that fails to open stays null and is
        // tried again on the next request.
        FT_Face& opened = m_faces[face];
        const std::string path = std::string(kFontFolder) + fileOf(face);
        if (opened == nullptr && FT_New_Face(m_library, path.c_str(), 0, &opened) != 0) {
            opened = nullptr;
            *error = path + ": not a font FreeType reads";
            return nullptr;
        }
        // A width of 0 means the same as the height. The size is set on every call because one
        // FT_Face serves all heights and keeps whatever size the last request gave it.
        if (FT_Set_Pixel_Sizes(opened, 0, pixelHeight) != 0) {
            *error = path + ": the face cannot be sized to " + std::to_string(pixelHeight) + " pixels";
            return nullptr;
        }
        return opened;
    }

private:
    static const char* fileOf(Face face) {
        switch (face) {
        case Face::Sans:
            return "DejaVuSans.ttf";
        case Face::SansBold:
            return "DejaVuSans-Bold.ttf";
        case Face::Mono:
            return "DejaVuSansMono.ttf";
        }
        // Reached only by a value outside the enumerators; the switch has no default label.
        return "DejaVuSans.ttf";
    }
    // Faces go before the library that owns them: FT_Done_FreeType releases the faces still open,
    // so closing one afterwards would touch freed memory. Null entries are left by failed opens.
    ~Faces() {
        for (auto& [face, opened] : m_faces)
            if (opened != nullptr)
                FT_Done_Face(opened);
        if (m_library != nullptr)
            FT_Done_FreeType(m_library);
    }
    std::mutex m_mutex;
    FT_Library m_library = nullptr;
    std::map<Face, FT_Face> m_faces;
};

// The code points of UTF-8 text; a malformed byte stands for itself.
std::vector<uint32_t> codePoints(const std::string& text) {
    std::vector<uint32_t> points;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is
        // 14, so three; 0xF0 >> 3 is 30, so four. A continuation byte in the lead's place, such as
        // 0xA9, falls through to 1.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
        // Covers plain ASCII, stray bytes and a sequence cut off by the end of the text. Stepping
        // a single byte lets decoding pick up again at the next one, and the length test keeps the
        // loop below from reading past the end.
        if (length == 1 || i + length > text.size()) {
            points.push_back(lead);
            ++i;
            continue;
        }
        // The mask drops the length marker: 0x1F, 0x0F or 0x07 for two, three or four bytes. Each
        // further byte adds six bits, so C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        uint32_t point = lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
            point = point << 6 | (uint8_t(text[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

// Walks the glyphs of a line: each is rendered and handed to visit with its pen position; answers
// the advance of the whole line.
template <typename Visit>
bool walkText(Face face, uint32_t pixelHeight, const std::string& text, float letterSpacing, float* advance,
              std::string* error, Visit visit) {
    Faces& faces = Faces::get();
    // The lock covers the whole walk, visit included, because the glyph slot is shared. The mutex
    // is not recursive, so visit must not measure or draw text itself.
    std::lock_guard lock(faces.mutex());
    FT_Face ft = faces.sized(face, pixelHeight, error);
    if (ft == nullptr)
        return false;
    float pen = 0.0f;
    // Index 0 is the font's missing glyph. It also serves as "no previous glyph", so the first
    // glyph and the neighbours of a missing one get no kerning.
    FT_UInt previous = 0;
    const std::vector<uint32_t> points = codePoints(text);
    for (size_t i = 0; i < points.size(); ++i) {
        const FT_UInt index = FT_Get_Char_Index(ft, points[i]);
        if (previous != 0 && index != 0 && FT_HAS_KERNING(ft)) {
            // Kerning and advances come in 64ths of a pixel: a kerning of -32 pulls the pen back
            // by half a pixel.
            FT_Vector kerning{};
            if (FT_Get_Kerning(ft, previous, index, FT_KERNING_DEFAULT, &kerning) == 0)
                pen += float(kerning.x) / 64.0f;
        }
        // FT_LOAD_RENDER leaves the bitmap in the face's single glyph slot, which the next load
        // overwrites, so visit has to use it at once.
        if (FT_Load_Glyph(ft, index, FT_LOAD_RENDER) != 0) {
            *error = "the glyph of U+" + std::to_string(points[i]) + " does not render";
            // Glyphs visited before the failure have already been handled, and *advance is left
            // unwritten.
            return false;
        }
        visit(ft->glyph, pen);
        pen += float(ft->glyph->advance.x) / 64.0f;
        // Spacing goes between glyphs, not after the last: three glyphs of advance 10 with spacing
        // 2 measure 34. This keeps centred text from leaning to the left.
        if (i + 1 < points.size())
            pen += letterSpacing;
        previous = index;
    }
    *advance = pen;
    // Empty text succeeds with an advance of 0.
    return true;
}

} // namespace

// Alpha is mixed like the colour channels, and a is clamped, so 0 or less gives from and 1 or more
// gives to. A channel going from 100 to 200 at 0.25 gives 125.
Colour mix(Colour from, Colour to, float a) {
    a = clamp01(a);
    auto channel = [a](uint8_t x, uint8_t y) { return uint8_t(std::lround(float(x) + (float(y) - float(x)) * a)); };
    return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a)};
}

// Pixels are four bytes, r, g, b, a, row after row with no padding; every index computed below
// relies on this. The size is widened to size_t before multiplying so that large pictures do not
// overflow 32 bits.
Canvas::Canvas(uint32_t width, uint32_t height, Colour fill)
    : m_width(width), m_height(height), m_rgba(size_t(width) * height * 4) {
    for (size_t i = 0; i < m_rgba.size(); i += 4) {
        m_rgba[i] = fill.r;
        m_rgba[i + 1] = fill.g;
        m_rgba[i + 2] = fill.b;
        m_rgba[i + 3] = fill.a;
    }
}

// A read outside the canvas gives a default Colour instead of touching memory past the buffer.
Colour Canvas::at(uint32_t x, uint32_t y) const {
    if (x >= m_width || y >= m_height)
        return {};
    const uint8_t* p = &m_rgba[(size_t(y) * m_width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Swaps red and blue in a copy; the canvas itself stays in r, g, b, a order.
std::vector<uint8_t> Canvas::bgra() const {
    std::vector<uint8_t> out(m_rgba);
    for (size_t i = 0; i < out.size(); i += 4)
        std::swap(out[i], out[i + 2]);
    return out;
}

// Shapes, text and draw() all write through here, so this is where their pixels are finally
// clipped. The signs are tested first, because a negative coordinate cast to unsigned would become
// a huge one.
void Canvas::blend(int32_t x, int32_t y, Colour colour, float coverage) {
    if (x < 0 || y < 0 || uint32_t(x) >= m_width || uint32_t(y) >= m_height)
        return;
    const float a = clamp01(coverage) * float(colour.a) / 255.0f;
    // Returning here also keeps the division by out below from being a division by zero.
    if (a <= 0.0f)
        return;
    uint8_t* p = &m_rgba[(size_t(y) * m_width + uint32_t(x)) * 4];
    // Straight (not premultiplied) alpha: the result keeps its colour where it is transparent.
    const float below = float(p[3]) / 255.0f * (1.0f - a);
    // Over an opaque pixel out is 1 and the colours mix by a: white at alpha 128 over black gives
    // 128. Over a fully transparent pixel below is 0, so the new colour is taken whole and only
    // the alpha shows the partial coverage.
    const float out = a + below;
    const uint8_t source[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c)
        p[c] = uint8_t(std::lround((float(source[c]) * a + float(p[c]) * below) / out));
    p[3] = uint8_t(std::lround(out * 255.0f));
}

// Replaces the pixels, alpha included, instead of blending over them.
void Canvas::verticalGradient(Colour top, Colour bottom) {
    for (uint32_t y = 0; y < m_height; ++y) {
        // Dividing by height - 1 makes the last row exactly bottom: with 5 rows the steps are 0,
        // 0.25, 0.5, 0.75 and 1. A single row takes top, avoiding a division by zero.
        const Colour row = mix(top, bottom, m_height > 1 ? float(y) / float(m_height - 1) : 0.0f);
        // Copying four bytes from r relies on Colour holding r, g, b and a next to each other in
        // that order.
        for (uint32_t x = 0; x < m_width; ++x)
            std::copy_n(&row.r, 4, &m_rgba[(size_t(y) * m_width + x) * 4]);
    }
}

// The same as verticalGradient turned by a quarter: the mix is worked out once per column, and a
// canvas one pixel wide takes left.
void Canvas::horizontalGradient(Colour left, Colour right) {
    for (uint32_t x = 0; x < m_width; ++x) {
        const Colour column = mix(left, right, m_width > 1 ? float(x) / float(m_width - 1) : 0.0f);
        for (uint32_t y = 0; y < m_height; ++y)
            std::copy_n(&column.r, 4, &m_rgba[(size_t(y) * m_width + x) * 4]);
    }
}

// Fills any shape given as a signed distance in pixels, negative inside and positive outside. The
// box must enclose the shape, since pixels more than about one beyond it are not visited.
template <typename Distance>
void Canvas::fillByDistance(float x0, float y0, float x1, float y1, Colour colour, Distance distance) {
    // The extra pixel on each side leaves room for the soft edge. A box wholly off the canvas
    // gives an empty range, and nothing is drawn.
    const int32_t left = std::max(int32_t(std::floor(x0)) - 1, 0);
    const int32_t top = std::max(int32_t(std::floor(y0)) - 1, 0);
    const int32_t right = std::min(int32_t(std::ceil(x1)) + 1, int32_t(m_width));
    const int32_t bottom = std::min(int32_t(std::ceil(y1)) + 1, int32_t(m_height));
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            // Sampled at the pixel's centre, the edge fades over one pixel: a distance of -0.5 or
            // less covers fully, 0 covers half, and 0.5 or more not at all. With an edge at x =
            // 10.25, pixel 10 has its centre 0.25 outside and gets a quarter.
            const float coverage = clamp01(0.5f - distance(float(x) + 0.5f, float(y) + 0.5f));
            if (coverage > 0.0f)
                blend(x, y, colour, coverage);
        }
}

namespace {

// Works on one quarter by symmetry: qx and qy tell how far the point lies beyond the inner
// rectangle joining the corner circles' centres. For a 20 by 20 square with radius 4, the middle
// of a side gives qx = 4, qy = -6 and distance 0; the centre gives -6 - 4 = -10.
float roundedRectDistance(float px, float py, float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) / 2.0f, cy = (y0 + y1) / 2.0f;
    // A radius over half the shorter side is cut to that half, giving fully round ends and keeping
    // the inner rectangle from turning negative.
    radius = std::min({radius, (x1 - x0) / 2.0f, (y1 - y0) / 2.0f});
    const float qx = std::abs(px - cx) - ((x1 - x0) / 2.0f - radius);
    const float qy = std::abs(py - cy) - ((y1 - y0) / 2.0f - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

} // namespace

void Canvas::fillRoundedRect(float x0, float y0, float x1, float y1, float radius, Colour colour) {
    fillByDistance(x0, y0, x1, y1, colour,
                   [&](float px, float py) { return roundedRectDistance(px, py, x0, y0, x1, y1, radius); });
}

void Canvas::strokeRoundedRect(float x0, float y0, float x1, float y1, float radius, float lineWidth, Colour colour) {
    // The band between the outline and the outline moved inwards by the line's width.
    fillByDistance(x0, y0, x1, y1, colour, [&](float px, float py) {
        const float d = roundedRectDistance(px, py, x0, y0, x1, y1, radius);
        // The line lies wholly inside the outline. With a width of 4, d = -2 is its middle and
        // gives -2, while d = 0 and d = -4 are its two edges and give 0.
        return std::abs(d + lineWidth / 2.0f) - lineWidth / 2.0f;
    });
}

void Canvas::fillDisc(float cx, float cy, float radius, Colour colour) {
    fillByDistance(cx - radius, cy - radius, cx + radius, cy + radius, colour,
                   [&](float px, float py) { return std::hypot(px - cx, py - cy) - radius; });
}

// The radius is the line's outer edge: radius 10 with width 2 inks from 8 to 10. The box around
// the radius is therefore large enough.
void Canvas::strokeCircle(float cx, float cy, float radius, float lineWidth, Colour colour) {
    fillByDistance(cx - radius, cy - radius, cx + radius, cy + radius, colour, [&](float px, float py) {
        return std::abs(std::hypot(px - cx, py - cy) - (radius - lineWidth / 2.0f)) - lineWidth / 2.0f;
    });
}

// The ends are round and reach half the width beyond the end points, which is why the box grows by
// half on every side.
void Canvas::line(float x0, float y0, float x1, float y1, float lineWidth, Colour colour) {
    const float half = lineWidth / 2.0f;
    fillByDistance(std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half,
                   std::max(y0, y1) + half, colour, [&](float px, float py) {
                       const float dx = x1 - x0, dy = y1 - y0;
                       // This is the squared length, which is what the projection on the next line
                       // divides by.
                       const float length = dx * dx + dy * dy;
                       // t is the nearest place along the segment, 0 to 1. From (0,0) to (10,0), a
                       // point at x = 15 projects to 1.5 and is clamped to 1, so its distance is
                       // measured from the end. A line of no length keeps t at 0 and draws a dot.
                       const float t = length > 0.0f ? clamp01(((px - x0) * dx + (py - y0) * dy) / length) : 0.0f;
                       return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - half;
                   });
}

void Canvas::fillPolygon(const std::vector<std::pair<float, float>>& points, Colour colour) {
    // Fewer than three points enclose no area; the test also guards the read of points[0] below.
    if (points.size() < 3)
        return;
    float x0 = points[0].first, x1 = x0, y0 = points[0].second, y1 = y0;
    for (const auto& [x, y] : points) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // Even-odd rule: a ray to the right flips the answer at each edge it crosses, so where an
    // outline overlaps itself twice there is a hole. j starts at the last point, which closes the
    // outline without repeating the first.
    auto inside = [&](float px, float py) {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto& [xi, yi] = points[i];
            const auto& [xj, yj] = points[j];
            // The first test passes only for edges whose ends lie on different sides of py, so yj
            // - yi is never zero in the division. Its one-sided comparison also counts a corner
            // shared by two edges just once when the outline passes through it.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in;
    };
    // No extra pixel is needed here, unlike in fillByDistance: coverage comes from samples inside
    // the polygon, and none of those lie outside its box.
    const int32_t left = std::max(int32_t(std::floor(x0)), 0);
    const int32_t top = std::max(int32_t(std::floor(y0)), 0);
    const int32_t right = std::min(int32_t(std::ceil(x1)), int32_t(m_width));
    const int32_t bottom = std::min(int32_t(std::ceil(y1)), int32_t(m_height));
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            // Sixteen samples per pixel, at 0.125, 0.375, 0.625 and 0.875 each way. A vertical
            // edge through the pixel's middle catches 8 of them, a coverage of 0.5.
            int32_t hits = 0;
            for (int32_t sy = 0; sy < 4; ++sy)
                for (int32_t sx = 0; sx < 4; ++sx)
                    hits += inside(float(x) + (float(sx) + 0.5f) / 4.0f, float(y) + (float(sy) + 0.5f) / 4.0f) ? 1 : 0;
            if (hits > 0)
                blend(x, y, colour, float(hits) / 16.0f);
        }
}

// Blends by the other canvas's own alpha, so its transparent pixels leave this one as it was. x
// and y may be negative; blend drops what falls outside.
void Canvas::draw(const Canvas& other, int32_t x, int32_t y) {
    for (uint32_t v = 0; v < other.height(); ++v)
        for (uint32_t u = 0; u < other.width(); ++u) {
            const Colour c = other.at(u, v);
            blend(x + int32_t(u), y + int32_t(v), c, 1.0f);
        }
}

// Writes zeros directly, since blending a transparent colour changes nothing. x1 and y1 are
// excluded and cut to the canvas, and a start beyond the edge erases nothing.
void Canvas::erase(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    for (uint32_t y = y0; y < std::min(y1, m_height); ++y)
        for (uint32_t x = x0; x < std::min(x1, m_width); ++x)
            std::fill_n(&m_rgba[(size_t(y) * m_width + x) * 4], 4, uint8_t(0));
}

bool textWidth(Face face, uint32_t pixelHeight, const std::string& text, float letterSpacing, float* width,
               std::string* error) {
    // Measuring takes the same walk as drawing, so kerning, spacing and failures agree with
    // drawText. It renders every glyph too, so it is not a cheap call.
    return walkText(face, pixelHeight, text, letterSpacing, width, error, [](FT_GlyphSlot, float) {});
}

bool drawText(Canvas& canvas, Face face, uint32_t pixelHeight, const std::string& text, float x, float baseline,
              Colour colour, float letterSpacing, std::string* error) {
    float advance = 0.0f;
    // The text goes straight onto the canvas, so when a later glyph fails, the earlier ones stay
    // drawn.
    return walkText(face, pixelHeight, text, letterSpacing, &advance, error, [&](FT_GlyphSlot slot, float pen) {
        const FT_Bitmap& bitmap = slot->bitmap;
        // The pen keeps its fraction along the line and is rounded for each glyph, so rounding
        // errors do not add up. bitmap_left then moves from the pen to the bitmap's first column.
        const int32_t left = int32_t(std::lround(x + pen)) + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline while canvas rows count downwards, hence the
        // subtraction: baseline 50 with a top of 12 starts at row 38.
        const int32_t top = int32_t(std::lround(baseline)) - slot->bitmap_top;
        for (uint32_t row = 0; row < bitmap.rows; ++row)
            for (uint32_t column = 0; column < bitmap.width; ++column) {
                // Rows are pitch bytes apart, which may be more than the width. Each byte is a
                // coverage from 0 to 255.
                const uint8_t value = bitmap.buffer[long(row) * bitmap.pitch + long(column)];
                if (value != 0)
                    canvas.blend(left + int32_t(column), top + int32_t(row), colour, float(value) / 255.0f);
            }
    });
}

bool drawTextCentred(Canvas& canvas, Face face, uint32_t pixelHeight, const std::string& text, float cx,
                     float baseline, Colour colour, float letterSpacing, std::string* error) {
    float width = 0.0f;
    // Measures first and draws only if that worked, so a failed measurement leaves the canvas
    // untouched. Centring goes by the advance, not the ink: width 60 around cx = 100 starts at 70.
    // Each call takes the face lock and releases it before the next.
    return textWidth(face, pixelHeight, text, letterSpacing, &width, error) &&
           drawText(canvas, face, pixelHeight, text, cx - width / 2.0f, baseline, colour, letterSpacing, error);
}

namespace {

// The ends of a channel of b bits (a, b) whose two-thirds entry, (2 a + b) / 3 with the ends widened
// to 8 bits, is nearest each 8-bit value; the ends lie at most one step apart, so every decoder's
// rounding of the entry gives the same value within one.
struct ChannelEnds {
    // Indexed by the 8-bit value wanted; the entries are end levels, 0 to 31 or 0 to 63.
    uint8_t first[256], second[256];
};

// Tries every pair of equal or neighbouring levels for each value. With 5 bits, value 4 lies
// between the levels 0 and 8; the ends 1 and 0 give (2 * 8 + 0) / 3 = 5, closer than either level
// alone.
ChannelEnds channelEnds(int32_t bits) {
    const int32_t top = (1 << bits) - 1;
    auto widen = [top](int32_t v) { return v * 255 / top; };
    ChannelEnds ends{};
    for (int32_t value = 0; value < 256; ++value) {
        int32_t best = INT32_MAX;
        for (int32_t a = 0; a <= top; ++a)
            for (int32_t b = std::max(a - 1, 0); b <= std::min(a + 1, top); ++b) {
                // An end itself first: equal ends make a block of one colour.
                const int32_t entry = a == b ? widen(a) : (2 * widen(a) + widen(b)) / 3;
                // Doubling the distance makes the added 1 a mere tie-breaker: equal ends win at
                // the same distance, but a mixed pair that is one level nearer still beats them.
                const int32_t distance = 2 * std::abs(entry - value) + (a == b ? 0 : 1);
                if (distance < best) {
                    best = distance;
                    ends.first[value] = uint8_t(a);
                    ends.second[value] = uint8_t(b);
                }
            }
    }
    return ends;
}

// A block whose sixteen texels have one colour: snapped to one 5:6:5 colour, a gradient of such
// blocks steps by 8 levels in red and blue. Its ends are chosen so that the two-thirds entry is
// nearest the colour, channel by channel, and every texel takes that entry.
void appendFlatBlock(std::vector<uint8_t>& out, const int32_t colour[3]) {
    // Built once, on the first flat block. Red and blue share the 5-bit table; green has 6 bits.
    static const ChannelEnds five = channelEnds(5), six = channelEnds(6);
    const ChannelEnds* channels[3] = {&five, &six, &five};
    int32_t first[3], second[3];
    for (int c = 0; c < 3; ++c) {
        first[c] = channels[c]->first[std::clamp(colour[c], 0, 255)];
        second[c] = channels[c]->second[std::clamp(colour[c], 0, 255)];
    }
    // Red takes the top five bits, green the middle six, blue the low five. The channels choose
    // their ends separately, so either packed number may be the greater.
    uint16_t end0 = uint16_t(first[0] << 11 | first[1] << 5 | first[2]);
    uint16_t end1 = uint16_t(second[0] << 11 | second[1] << 5 | second[2]);
    // Four-colour blocks have the greater end first; swapped, the entry wanted is the other third.
    uint32_t index = 2;
    if (end0 < end1) {
        std::swap(end0, end1);
        index = 3;
    } else if (end0 == end1) {
        // With equal ends the block is in its three-colour form, where index 3 would be
        // transparent; index 0 is the end itself.
        index = 0;
    }
    // Two bits per texel, the first texel lowest. Index 2 throughout gives 0xAAAAAAAA, and index 3
    // gives 0xFFFFFFFF.
    uint32_t indices = 0;
    for (uint32_t i = 0; i < 16; ++i)
        indices |= index << (2 * i);
    // The bytes are written low first by shifting, so the result does not depend on the machine's
    // byte order.
    for (uint32_t v : {uint32_t(end0), uint32_t(end0) >> 8, uint32_t(end1), uint32_t(end1) >> 8})
        out.push_back(uint8_t(v));
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(indices >> shift));
}

} // namespace

// Writes BC1 blocks of eight bytes, left to right and top to bottom. Only whole 4 by 4 blocks are
// encoded: 256 by 128 gives 64 * 32 * 8 = 16384 bytes, and a width of 10 gives two blocks per row.
std::vector<uint8_t> encodeBlocks(const Canvas& canvas) {
    // Adding 127 before dividing rounds to the nearest level: 128 in red gives 4095 / 255 = 16,
    // where plain truncation would give 15.
    auto pack565 = [](const int32_t c[3]) {
        return uint16_t((std::clamp((c[0] * 31 + 127) / 255, 0, 31) << 11) |
                        (std::clamp((c[1] * 63 + 127) / 255, 0, 63) << 5) | std::clamp((c[2] * 31 + 127) / 255, 0, 31));
    };
    auto unpack565 = [](uint16_t v, int32_t c[3]) {
        c[0] = ((v >> 11) & 31) * 255 / 31;
        c[1] = ((v >> 5) & 63) * 255 / 63;
        c[2] = (v & 31) * 255 / 31;
    };
    std::vector<uint8_t> out;
    out.reserve(size_t(canvas.width() / 4) * (canvas.height() / 4) * 8);
    for (uint32_t by = 0; by + 4 <= canvas.height(); by += 4)
        for (uint32_t bx = 0; bx + 4 <= canvas.width(); bx += 4) {
            // A block left clear (every texel under half alpha) takes the blocks' transparent
            // index: with equal ends the block has three colours and index 3 is transparent black.
            bool clear = true;
            // Alpha counts only here and for the block as a whole: a single texel at 128 or more
            // makes all sixteen opaque.
            for (uint32_t i = 0; i < 16 && clear; ++i)
                clear = canvas.at(bx + i % 4, by + i / 4).a < 128;
            if (clear) {
                out.insert(out.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
                continue;
            }
            int32_t texels[16][3];
            bool flat = true;
            for (uint32_t i = 0; i < 16; ++i) {
                const Colour c = canvas.at(bx + i % 4, by + i / 4);
                texels[i][0] = c.r;
                texels[i][1] = c.g;
                texels[i][2] = c.b;
                // Alpha is left out of the comparison, so texels that differ only in alpha still
                // make a flat block.
                flat = flat && c.r == texels[0][0] && c.g == texels[0][1] && c.b == texels[0][2];
            }
            if (flat) {
                appendFlatBlock(out, texels[0]);
                continue;
            }
            // The two texels furthest apart are the ends; text over a plain ground has two colours
            // and their blends, which lie on that line.
            uint32_t first = 0, second = 0;
            // Starting below zero lets the first pair count. All 120 pairs are compared by squared
            // distance.
            int32_t widest = -1;
            for (uint32_t i = 0; i < 16; ++i)
                for (uint32_t j = i + 1; j < 16; ++j) {
                    int32_t d = 0;
                    for (int c = 0; c < 3; ++c)
                        d += (texels[i][c] - texels[j][c]) * (texels[i][c] - texels[j][c]);
                    if (d > widest) {
                        widest = d;
                        first = i;
                        second = j;
                    }
                }
            // Different texels can still pack to the same value: reds of 0 and 3 both become level
            // 0. The indices then stay 0, and every texel takes that one colour.
            uint16_t end0 = pack565(texels[first]), end1 = pack565(texels[second]);
            // The greater end has to come first for the four-colour form. The swap comes before
            // the palette is built, so the indices match the ends as written.
            if (end0 < end1)
                std::swap(end0, end1);
            uint32_t indices = 0;
            if (end0 != end1) {
                int32_t ends[2][3];
                unpack565(end0, ends[0]);
                unpack565(end1, ends[1]);
                int32_t palette[4][3];
                // The order is the format's own: 0 and 1 are the ends, 2 is the third nearer end0
                // and 3 the third nearer end1. Changing it would make a decoder pick other colours
                // than those compared here.
                for (int c = 0; c < 3; ++c) {
                    palette[0][c] = ends[0][c];
                    palette[1][c] = ends[1][c];
                    palette[2][c] = (2 * ends[0][c] + ends[1][c]) / 3;
                    palette[3][c] = (ends[0][c] + 2 * ends[1][c]) / 3;
                }
                for (uint32_t i = 0; i < 16; ++i) {
                    uint32_t best = 0;
                    int32_t bestDistance = INT32_MAX;
                    for (uint32_t k = 0; k < 4; ++k) {
                        int32_t d = 0;
                        for (int c = 0; c < 3; ++c)
                            d += (texels[i][c] - palette[k][c]) * (texels[i][c] - palette[k][c]);
                        // On a tie the lower index stays.
                        if (d < bestDistance) {
                            bestDistance = d;
                            best = k;
                        }
                    }
                    indices |= best << (2 * i);
                }
            }
            // The same eight-byte layout as appendFlatBlock. Each path through the loop adds
            // exactly eight bytes, which keeps every block at the offset its position implies.
            for (uint32_t v : {uint32_t(end0), uint32_t(end0) >> 8, uint32_t(end1), uint32_t(end1) >> 8})
                out.push_back(uint8_t(v));
            for (int shift = 0; shift < 32; shift += 8)
                out.push_back(uint8_t(indices >> shift));
        }
    return out;
}

} // namespace demodata::art
