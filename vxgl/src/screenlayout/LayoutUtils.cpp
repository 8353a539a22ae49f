// Text, metric, colour and geometry helpers of the screen-layout library.
#include "screenlayout/LayoutUtils.h"

#include <cmath>
#include <cstring>

namespace vxgl::scl {

namespace {

// Measures and strips layout text, reads glyph metrics from a raw fontset block, and adjusts
// colours, quads, rectangles and matrices. Text functions work on zero-terminated 16-bit units:
// they find the start of a line, count its units and sum the advances of its glyphs. Metrics come
// from findGlyphRecord, which checks offsets against the block size, so a glyph outside the block
// gives null and measures as zero. Nothing here keeps state between calls, and results go back by
// value or through the caller's pointers.
constexpr char16_t kLayoutLineFeed = 10;
constexpr char16_t kLayoutCarriageReturn = 13;
constexpr char16_t kLayoutTagStart = u'^';
constexpr char16_t kLayoutTagBlock = u'~';
constexpr char16_t kLayoutReferenceGlyph = 0x3042;
constexpr uint64_t kFontsetHeaderBytes = 32;
constexpr uint64_t kFontsetCountOffset = 28;
constexpr uint64_t kFontsetGlyphIndexBytes = 65536u * 2u;
constexpr uint64_t kFontsetGlyphRecordBytes = 12;

bool isLayoutBreak(char16_t unit) { return unit == kLayoutLineFeed || unit == kLayoutCarriageReturn; }

// Moves past a line break at cursor; a CR also takes the unit after it unless that ends the text.
void skipLayoutBreak(const char16_t** cursor) {
    const char16_t unit = **cursor;
    ++*cursor;
    // CR LF therefore counts as one break and LF CR as two. The zero test keeps the cursor from
    // stepping over the terminator.
    if (unit == kLayoutCarriageReturn && **cursor != 0)
        ++*cursor;
}

// Units of one line from cursor up to the next break or the end; tags left out unless kept. A
// tag cut short by the end of the text ends the count.
int32_t countLayoutLineUnits(const char16_t* cursor, bool keepTags, bool stopAtBreak) {
    int32_t count = 0;
    while (*cursor != 0) {
        // Without stopAtBreak the break units themselves are counted, so "a", CR, LF, "b" gives 4.
        if (stopAtBreak && isLayoutBreak(*cursor))
            break;
        if (!keepTags && *cursor == kLayoutTagStart) {
            // Testing cursor[1] first keeps cursor[2] from being read beyond the terminator.
            if (cursor[1] == 0 || cursor[2] == 0)
                break;
            // Moves only the local copy of the cursor, so the caller's position is unaffected.
            skipTextTag(&cursor);
            continue;
        }
        ++count;
        ++cursor;
    }
    return count;
}

// The start of line `line`, or null when the text has fewer breaks.
const char16_t* findLayoutLineStart(const char16_t* text, int32_t line) {
    const char16_t* cursor = text;
    for (int32_t skipped = 0; skipped < line; ++skipped) {
        while (*cursor != 0 && !isLayoutBreak(*cursor))
            ++cursor;
        // The text ended before the wanted break. A break at the very end does open one more line,
        // which is empty but not null.
        if (*cursor == 0)
            return nullptr;
        skipLayoutBreak(&cursor);
    }
    return cursor;
}

uint32_t readFontsetU32(const uint8_t* bytes) {
    uint32_t value;
    // Copied bytewise because a fontset offset need not be aligned for a 32-bit read. The value is
    // taken in the machine's own byte order.
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// Length in 16-bit units, not bytes, and without the terminator.
uint64_t layoutTextLength(const char16_t* text) {
    uint64_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

} // namespace

// Adds half a unit away from zero and lets the cast truncate: 2.5 gives 3 and -2.5 gives -3. The
// value must fit a 32-bit integer.
int32_t roundHalfAway(float value) { return int32_t(value >= 0.0f ? value + 0.5f : value - 0.5f); }

float roundHalfAwayF(float value) { return float(roundHalfAway(value)); }

// Null and empty text both count as one line. A trailing break opens another, so "a" followed by
// LF gives 2.
int32_t countTextLines(const char16_t* text) {
    if (text == nullptr)
        return 1;
    int32_t lines = 1;
    const char16_t* cursor = text;
    while (*cursor != 0) {
        if (isLayoutBreak(*cursor)) {
            ++lines;
            skipLayoutBreak(&cursor);
        } else {
            ++cursor;
        }
    }
    return lines;
}

int32_t countTextUnits(const char16_t* text, int32_t line, bool keepTags) {
    if (text == nullptr)
        return 0;
    // A negative line means the whole text, break units included.
    if (line < 0)
        return countLayoutLineUnits(text, keepTags, false);
    const char16_t* start = findLayoutLineStart(text, line);
    // A line the text does not have gives 0, the same answer as an empty line.
    return start != nullptr ? countLayoutLineUnits(start, keepTags, true) : 0;
}

// Skips the tag mark, the two units after it and, when a '~' follows those, everything through the
// closing '~'. "^ab~cd~e" leaves the cursor on 'e'. When there is no tag, the cursor stays put and
// the result is false; on true it has moved at least one unit, so calling loops always advance.
bool skipTextTag(const char16_t** cursor) {
    const char16_t* at = *cursor;
    if (*at != kLayoutTagStart)
        return false;
    ++at;
    // The zero test lets a tag cut short by the end of the text leave the cursor on the
    // terminator.
    for (int i = 0; i < 2 && *at != 0; ++i)
        ++at;
    if (*at == kLayoutTagBlock) {
        ++at;
        while (*at != 0 && *at != kLayoutTagBlock)
            ++at;
        if (*at == kLayoutTagBlock)
            ++at;
    }
    *cursor = at;
    return true;
}

bool copyTextWithoutBreaks(char16_t* dst, const char16_t* src, uint64_t dstBytes) {
    // Counts as success but writes nothing, so dst gets no terminator and keeps its old contents.
    if (src == nullptr)
        return true;
    // Room is required for the full source even if breaks will shorten it: five units need 12
    // bytes with the terminator. dstBytes is in bytes, hence the division by two.
    if (dst == nullptr || dstBytes / 2 < layoutTextLength(src) + 1)
        return false;
    const char16_t* cursor = src;
    while (*cursor != 0) {
        if (isLayoutBreak(*cursor)) {
            skipLayoutBreak(&cursor);
            continue;
        }
        *dst++ = *cursor++;
    }
    *dst = 0;
    return true;
}

bool copyTextWithoutTags(char16_t* dst, const char16_t* src, uint64_t dstBytes) {
    if (src == nullptr)
        return true;
    // Checks the size of the untouched source, so the removal loop needs no bound of its own.
    // Writing never overtakes reading.
    if (dst == nullptr || dstBytes / 2 < layoutTextLength(src) + 1)
        return false;
    const char16_t* cursor = src;
    while (*cursor != 0) {
        // False means an ordinary unit with the cursor unmoved, which the next statement copies.
        // Line breaks outside tags are kept.
        if (skipTextTag(&cursor))
            continue;
        *dst++ = *cursor++;
    }
    *dst = 0;
    return true;
}

// Replaces the array's contents with a zero-terminated copy. A nonzero count is taken as given,
// even beyond a zero unit, so text must hold that many; a count of 0 means measure the text. text
// must not point into the array, which is released before the copy.
void assignUnitString(prvt::S_SCL_ARRAY_EX<uint16_t>* array, const char16_t* text, uint32_t count) {
    array->release();
    const uint64_t n = count > 0 ? count : (text != nullptr ? layoutTextLength(text) : 0);
    // One extra element for the terminator added at the end.
    array->reserve(n + 1);
    for (uint64_t i = 0; i < n; ++i)
        array->add(uint16_t(text[i]));
    array->add(0);
}

void assignCharString(prvt::S_SCL_ARRAY_EX<char>* array, const char* str, uint32_t count, bool keepStorage) {
    // Runs even when count is given, so a non-null str must be zero-terminated.
    const uint64_t length = str != nullptr ? std::strlen(str) : 0;
    const uint64_t n = count != 0 ? count : length;
    if (keepStorage) {
        // The text and its terminator need n + 1 places, so a capacity of 8 takes at most 7
        // characters. A longer text leaves the array unchanged.
        if (array->getCapacity() <= n)
            return;
        array->clear();
    } else {
        array->release();
        array->reserve(n + 1);
    }
    for (uint64_t i = 0; i < n; ++i)
        array->add(str[i]);
    array->add('\0');
}

// Finds a glyph in two steps: the offset table after the 32-byte header leads to the font, whose
// 65536 two-byte entries turn the unit into a glyph number; the 12-byte records follow them. Unit
// 0x41 reads its number at font + 130, and number 2 leads to font + 131072 + 24. The result points
// into the holder's block and lasts no longer than it.
const uint8_t* findGlyphRecord(const S_FONTSET_HOLDER& holder, uint32_t fontIndex, char16_t unit) {
    if (holder.fontset == nullptr || holder.size < kFontsetHeaderBytes)
        return nullptr;
    const uint32_t fontCount = readFontsetU32(holder.fontset + kFontsetCountOffset);
    // The index is compared with the count first, so the 32-bit fontIndex + 1 cannot wrap; the
    // product is then formed in 64 bits.
    if (fontIndex >= fontCount || kFontsetHeaderBytes + uint64_t(fontIndex + 1) * 4 > holder.size)
        return nullptr;
    const uint64_t font = readFontsetU32(holder.fontset + kFontsetHeaderBytes + uint64_t(fontIndex) * 4);
    // Comparing before subtracting keeps the unsigned difference from wrapping. The record check
    // below works the same way.
    if (font > holder.size || holder.size - font < kFontsetGlyphIndexBytes)
        return nullptr;
    uint16_t glyph;
    std::memcpy(&glyph, holder.fontset + font + uint64_t(unit) * 2, sizeof(glyph));
    const uint64_t record = font + kFontsetGlyphIndexBytes + uint64_t(glyph) * kFontsetGlyphRecordBytes;
    if (record > holder.size || holder.size - record < kFontsetGlyphRecordBytes)
        return nullptr;
    return holder.fontset + record;
}

// A missing glyph gives 0 without add; otherwise the scaled height is rounded, not truncated.
int32_t getGlyphDrawHeight(const S_FONTSET_HOLDER& holder, uint32_t fontIndex, char16_t unit, float scale, float add) {
    const uint8_t* glyph = findGlyphRecord(holder, fontIndex, unit);
    if (glyph == nullptr)
        return 0;
    // The subtraction is reduced to a byte before the sum. With glyph[1] = 20 and glyph[3] = 4
    // this gives 20 + 16 = 36.
    const uint32_t v = glyph[1] + uint8_t(glyph[1] - glyph[3]);
    return roundHalfAway(float(v) * scale + add);
}

// Uses one reference glyph for the whole font and truncates, unlike getGlyphDrawHeight: 21 at
// scale 1.5 gives 31, not 32.
int32_t getLineHeight(const S_FONTSET_HOLDER& holder, uint32_t fontIndex, float scale, float add) {
    const uint8_t* glyph = findGlyphRecord(holder, fontIndex, kLayoutReferenceGlyph);
    return glyph != nullptr ? int32_t(float(glyph[1]) * scale + add) : 0;
}

// Writes both outputs in every case, zero when the font lacks the reference glyph, and leaves them
// unrounded.
void getReferenceGlyphSize(const S_FONTSET_HOLDER& holder, uint32_t fontIndex, float scaleX, float scaleY, float* outW,
                           float* outH) {
    const uint8_t* glyph = findGlyphRecord(holder, fontIndex, kLayoutReferenceGlyph);
    *outW = glyph != nullptr ? float(glyph[0]) * scaleX : 0.0f;
    *outH = glyph != nullptr ? float(glyph[1]) * scaleY : 0.0f;
}

// Truncates each scaled advance before adding it, so three advances of 5 at scale 1.5 give 21, not
// 22. Units without a record add nothing.
int32_t sumGlyphAdvances(const S_FONTSET_HOLDER& holder, uint32_t fontIndex, float scale, const char16_t* text,
                         int32_t count) {
    int32_t sum = 0;
    for (int32_t i = 0; i < count && text[i] != 0; ++i) {
        const uint8_t* glyph = findGlyphRecord(holder, fontIndex, text[i]);
        // The advance is a signed byte, so a glyph can move the pen backwards.
        if (glyph != nullptr)
            sum += int32_t(float(int8_t(glyph[4])) * scale);
    }
    return sum;
}

int32_t measureLineWidth(const char16_t* text, const S_FONTSET_HOLDER& holder, uint32_t fontIndex, float scale,
                         int32_t spacing, int32_t line) {
    if (text == nullptr)
        return 0;
    const char16_t* start = line >= 0 ? findLayoutLineStart(text, line) : text;
    if (start == nullptr)
        return 0;
    // Tags are kept in the count, so their units are measured like other glyphs. A negative line
    // measures the whole text, breaks included.
    const int32_t n = line >= 0 ? countLayoutLineUnits(start, true, true) : countLayoutLineUnits(start, true, false);
    if (n <= 0)
        return 0;
    // Spacing lies between units only: four units at spacing 2 add 6.
    return spacing * (n - 1) + sumGlyphAdvances(holder, fontIndex, scale, start, n);
}

// Like measureLineWidth over the whole text, but with a font per unit, so fontIndexes needs an
// entry for each unit before the terminator.
int32_t measureMixedFontWidth(const char16_t* text, const int32_t* fontIndexes, const S_FONTSET_HOLDER& holder,
                              float scale, int32_t spacing) {
    if (text == nullptr || holder.fontset == nullptr || holder.size < kFontsetHeaderBytes)
        return 0;
    const uint32_t fontCount = readFontsetU32(holder.fontset + kFontsetCountOffset);
    int32_t sum = 0;
    int32_t n = 0;
    for (; text[n] != 0; ++n) {
        // One bad font index rejects the whole text with -1, while a unit merely lacking a record
        // adds no width but still takes its spacing.
        if (fontIndexes[n] < 0 || uint32_t(fontIndexes[n]) >= fontCount)
            return -1;
        const uint8_t* glyph = findGlyphRecord(holder, uint32_t(fontIndexes[n]), text[n]);
        if (glyph != nullptr)
            sum += int32_t(float(int8_t(glyph[4])) * scale);
    }
    return sum + spacing * (n > 1 ? n - 1 : 0);
}

// Channel 0 is the lowest byte. Setting channel 2 of 0xFF000000 to 0x80 gives 0xFF800000. The
// value is masked, not clamped, so 256 stores 0.
void setColorChannel(uint32_t* rgba, uint32_t channel, uint32_t value) {
    // A larger channel would shift by 32 bits or more, which is undefined.
    if (channel > 3)
        return;
    const uint32_t shift = channel * 8;
    *rgba = (*rgba & ~(0xFFu << shift)) | ((value & 0xFFu) << shift);
}

void unpackColor(float out[4], uint32_t rgba) {
    for (int i = 0; i < 4; ++i)
        out[i] = float((rgba >> (8 * i)) & 0xFFu) / 255.0f;
}

// Raises the three low channels to about 1/2.2 and keeps the top byte as it is. A channel of 128
// becomes 186, while 0 and 255 stay the same.
uint32_t gammaCorrectColor(uint32_t rgba) {
    uint32_t result = rgba & 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const double c = double((rgba >> (8 * i)) & 0xFFu) / 255.0;
        result |= (uint32_t(255.0 * std::pow(c, 0.454545)) & 0xFFu) << (8 * i);
    }
    return result;
}

namespace {
// The order of the entries defines the position index in both conversions below, so moving one
// changes both.
constexpr uint8_t kLayoutPositionAlignments[9] = {0x11, 0x01, 0x21, 0x10, 0x12, 0x00, 0x02, 0x20, 0x22};
}

int32_t alignmentToPositionIndex(uint8_t alignment) {
    for (int32_t i = 0; i < 9; ++i)
        if (kLayoutPositionAlignments[i] == alignment)
            return i;
    // An unknown alignment falls back to index 0, which converts back to 0x11, so a round trip
    // turns it into 0x11.
    return 0;
}

uint8_t positionIndexToAlignment(int32_t index) {
    return index >= 0 && index < 9 ? kLayoutPositionAlignments[index] : 0x11;
}

// Corners run left to right, then top to bottom, the same order clipQuadToRect expects.
void setDefaultCornerUVs(S_UV* uv0, S_UV* uv1, S_UV* uv2, S_UV* uv3) {
    *uv0 = {0.0f, 0.0f};
    *uv1 = {1.0f, 0.0f};
    *uv2 = {0.0f, 1.0f};
    *uv3 = {1.0f, 1.0f};
}

int32_t isUnitSquareUV(const S_UV& uv0, const S_UV& uv1, const S_UV& uv2, const S_UV& uv3) {
    // The comparison is exact, so a corner at 0.9999 already gives 3.
    const bool unit = uv0.u == 0.0f && uv0.v == 0.0f && uv1.u == 1.0f && uv1.v == 0.0f && uv2.u == 0.0f &&
                      uv2.v == 1.0f && uv3.u == 1.0f && uv3.v == 1.0f;
    return unit ? 2 : 3;
}

// Trims an axis-aligned quad to the rectangle and moves the texture coordinates by the same
// fraction. A quad spanning 0 to 100 with u from 0 to 1, cut at 25 and 75, gets u from 0.25 to
// 0.75. False means nothing is left to draw, and the quad is unchanged.
bool clipQuadToRect(S_INT_POINT quad[4], S_UV uvs[4], const S_INT_RECT& rect) {
    const int32_t left = quad[0].x, right = quad[1].x, top = quad[0].y, bottom = quad[2].y;
    // A quad that only touches an edge counts as outside.
    if (right <= rect.left || left >= rect.right || bottom <= rect.top || top >= rect.bottom)
        return false;
    const float width = float(right - left);
    const float height = float(bottom - top);
    // Both sides may be cut, and the second cut must interpolate over the full original span, not
    // the one the first cut has already shortened.
    const S_UV original[4] = {uvs[0], uvs[1], uvs[2], uvs[3]};
    if (left < rect.left && width != 0.0f) {
        const float f = float(rect.left - left) / width;
        quad[0].x = quad[2].x = rect.left;
        uvs[0].u = original[0].u + (original[1].u - original[0].u) * f;
        uvs[2].u = original[2].u + (original[3].u - original[2].u) * f;
    }
    if (right > rect.right && width != 0.0f) {
        const float f = float(right - rect.right) / width;
        quad[1].x = quad[3].x = rect.right;
        uvs[1].u = original[1].u - (original[1].u - original[0].u) * f;
        uvs[3].u = original[3].u - (original[3].u - original[2].u) * f;
    }
    if (top < rect.top && height != 0.0f) {
        const float f = float(rect.top - top) / height;
        quad[0].y = quad[1].y = rect.top;
        uvs[0].v = original[0].v + (original[2].v - original[0].v) * f;
        uvs[1].v = original[1].v + (original[3].v - original[1].v) * f;
    }
    if (bottom > rect.bottom && height != 0.0f) {
        const float f = float(bottom - rect.bottom) / height;
        quad[2].y = quad[3].y = rect.bottom;
        uvs[2].v = original[2].v - (original[2].v - original[0].v) * f;
        uvs[3].v = original[3].v - (original[3].v - original[1].v) * f;
    }
    return true;
}

// Scales about the edge or centre the alignment names: the high nibble for x, the low one for y.
// With edges 10 and 30 and sx 2, a high nibble of 0 gives 10 to 50, 1 gives 0 to 40, and 2 gives
// -10 to 30. The resulting edges are truncated toward zero.
void scaleRectAboutAlignment(S_INT_RECT* out, const S_INT_RECT& rect, uint8_t alignment, float sx, float sy) {
    // Taking the edges into locals lets out and rect be the same rectangle.
    float left = float(rect.left), right = float(rect.right), top = float(rect.top), bottom = float(rect.bottom);
    const float w = std::fabs(right - left);
    const float h = std::fabs(bottom - top);
    switch (alignment >> 4) {
    case 0:
        right += w * sx - w;
        break;
    case 1: {
        const float d = w * sx * 0.5f - w * 0.5f;
        left -= d;
        right += d;
        break;
    }
    case 2:
        left -= w * sx - w;
        break;
    // Any other nibble leaves this axis unscaled.
    default:
        break;
    }
    switch (alignment & 0x0F) {
    case 0:
        bottom += h * sy - h;
        break;
    case 1: {
        const float d = h * sy * 0.5f - h * 0.5f;
        top -= d;
        bottom += d;
        break;
    }
    case 2:
        top -= h * sy - h;
        break;
    default:
        break;
    }
    *out = S_INT_RECT{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
}

// The length of each axis row is its scale, since rotation does not change row lengths. Mirroring
// is lost, as a length is never negative.
void getMatrixScaleXY(float out[2], const Matrix4& matrix) {
    for (int r = 0; r < 2; ++r)
        out[r] = std::sqrt(matrix.at(r, 0) * matrix.at(r, 0) + matrix.at(r, 1) * matrix.at(r, 1) +
                           matrix.at(r, 2) * matrix.at(r, 2));
}

void getMatrixScaleXYZ(float out[4], const Matrix4& matrix) {
    for (int r = 0; r < 3; ++r)
        out[r] = std::sqrt(matrix.at(r, 0) * matrix.at(r, 0) + matrix.at(r, 1) * matrix.at(r, 1) +
                           matrix.at(r, 2) * matrix.at(r, 2));
    out[3] = 1.0f;
}

// Goes through a rotation matrix, so the order of the three angles is the one Matrix4::rotateEuler
// applies.
void eulerDegreesToQuaternion(Quaternion* out, const float degrees[3]) {
    constexpr float kDegreesToRadians = 0.017453292f;
    Matrix4 rotation;
    Matrix4::rotateEuler(&rotation, Matrix4::identity(),
                         Vector3(degrees[0] * kDegreesToRadians, degrees[1] * kDegreesToRadians,
                                 degrees[2] * kDegreesToRadians));
    Quaternion::fromRotationMatrix(out, rotation);
}

// Prefers resA. The comparison is strict, so an allocator whose largest free block equals size is
// passed over. No reference is added to the result.
prvt::CMemoryAllocatorRes* pickAllocatorResForSize(prvt::CMemoryAllocatorRes* resA, prvt::CMemoryAllocatorRes* resB,
                                                   uint64_t size) {
    if (resA != nullptr && resA->getAllocator() != nullptr && resA->getAllocator()->getLargestFreeSize() > size)
        return resA;
    if (resB != nullptr && resB->getAllocator() != nullptr && resB->getAllocator()->getLargestFreeSize() > size)
        return resB;
    return nullptr;
}

} // namespace vxgl::scl
