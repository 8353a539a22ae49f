// Stateless helpers of the screen-layout library: counting and copying of layout texts (line
// breaks and inline tags), glyph and line metrics over a font set, rounding, colour packing,
// alignment tables, quad clipping, matrix scales and the choice of an allocator resource with
// room for a block.
//
// Layout text is UTF-16 ending with a 0 unit. LF and CR break lines, a CR consuming the unit after
// it (CR LF is one break) unless that unit is the terminating 0. A tag is '^' and two units,
// extended up to and including the next '~' when the unit after them is '~'.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"

namespace vxgl::scl {

// ---- rounding ----
int32_t roundHalfAway(float value);
float roundHalfAwayF(float value);

// ---- text scanning and copying ----
int32_t countTextLines(const char16_t* text);
// line < 0: the whole text, breaks included; line >= 0: that line only. keepTags false leaves
// tags out of the count.
int32_t countTextUnits(const char16_t* text, int32_t line, bool keepTags);
bool skipTextTag(const char16_t** cursor);
bool copyTextWithoutBreaks(char16_t* dst, const char16_t* src, uint64_t dstBytes);
bool copyTextWithoutTags(char16_t* dst, const char16_t* src, uint64_t dstBytes);
void assignUnitString(prvt::S_SCL_ARRAY_EX<uint16_t>* array, const char16_t* text, uint32_t count);
void assignCharString(prvt::S_SCL_ARRAY_EX<char>* array, const char* str, uint32_t count, bool keepStorage);

// ---- font metrics ----
// The glyph data a metric reads: a 32-byte header (font count at byte 28), one offset per font,
// each font a table of 65,536 glyph indexes followed by 12-byte glyph records.
struct S_FONTSET_HOLDER {
    const uint8_t* fontset = nullptr;
    uint64_t size = 0;
};
// Null when the font index is beyond the set's fonts or the set is too short to hold the glyph.
const uint8_t* findGlyphRecord(const S_FONTSET_HOLDER& holder, uint32_t fontIndex, char16_t unit);
int32_t getGlyphDrawHeight(const S_FONTSET_HOLDER& holder, uint32_t fontIndex, char16_t unit, float scale, float add);
int32_t getLineHeight(const S_FONTSET_HOLDER& holder, uint32_t fontIndex, float scale, float add);
void getReferenceGlyphSize(const S_FONTSET_HOLDER& holder, uint32_t fontIndex, float scaleX, float scaleY, float* outW,
                           float* outH);
// Sum over at most count units (stopping at 0) of advance x scale, each term truncated.
int32_t sumGlyphAdvances(const S_FONTSET_HOLDER& holder, uint32_t fontIndex, float scale, const char16_t* text,
                         int32_t count);
int32_t measureLineWidth(const char16_t* text, const S_FONTSET_HOLDER& holder, uint32_t fontIndex, float scale,
                         int32_t spacing, int32_t line);
// -1 when a font index is not below the set's font count.
int32_t measureMixedFontWidth(const char16_t* text, const int32_t* fontIndexes, const S_FONTSET_HOLDER& holder,
                              float scale, int32_t spacing);

// ---- colours and alignment ----
void setColorChannel(uint32_t* rgba, uint32_t channel, uint32_t value);
void unpackColor(float out[4], uint32_t rgba);
uint32_t gammaCorrectColor(uint32_t rgba);
int32_t alignmentToPositionIndex(uint8_t alignment);
uint8_t positionIndexToAlignment(int32_t index);

// ---- texture coordinates and rectangles ----
struct S_UV {
    float u = 0.0f, v = 0.0f;
};
struct S_INT_POINT {
    int32_t x = 0, y = 0;
};
struct S_INT_RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
void setDefaultCornerUVs(S_UV* uv0, S_UV* uv1, S_UV* uv2, S_UV* uv3);
int32_t isUnitSquareUV(const S_UV& uv0, const S_UV& uv1, const S_UV& uv2, const S_UV& uv3);
// Corners top-left, top-right, bottom-left, bottom-right.
bool clipQuadToRect(S_INT_POINT quad[4], S_UV uvs[4], const S_INT_RECT& rect);
void scaleRectAboutAlignment(S_INT_RECT* out, const S_INT_RECT& rect, uint8_t alignment, float sx, float sy);
void getMatrixScaleXY(float out[2], const Matrix4& matrix);
void getMatrixScaleXYZ(float out[4], const Matrix4& matrix);
// The rotation of Euler angles in degrees (x, then y, then z) as a quaternion.
void eulerDegreesToQuaternion(Quaternion* out, const float degrees[3]);

// resA when its allocator's largest free block exceeds size, else resB likewise, else null.
prvt::CMemoryAllocatorRes* pickAllocatorResForSize(prvt::CMemoryAllocatorRes* resA, prvt::CMemoryAllocatorRes* resB,
                                                   uint64_t size);

// The containers of a named list of pointers (a pane group's panes, an animation section's groups).
// Growable ones allocate from the resource as they grow; fixed ones share one zeroed block taken
// from the resource or the shared layout resource, the list's capacity first, then the name's
// bytes. False when no resource has room.
template <class PointerList, class NameString>
bool setupNamedPointerList(prvt::CMemoryAllocatorRes* resource, uint32_t capacity, bool growable,
                           PointerList& list, NameString& name, uint64_t nameBytes, void*& fixedBlock) {
    if (growable) {
        name.setAllocator(resource);
        list.setAllocator(resource);
        list.reserve(capacity);
        return true;
    }
    const uint64_t listBytes = uint64_t(capacity) * sizeof(void*);
    prvt::CMemoryAllocatorRes* holder =
        pickAllocatorResForSize(resource, prvt::sclGetSharedLayoutAllocatorRes(), listBytes + nameBytes);
    if (holder == nullptr)
        return false;
    fixedBlock = holder->getAllocator()->allocateZero(listBytes + nameBytes, prvt::layoutAllocTag());
    if (fixedBlock == nullptr)
        return false;
    auto* block = static_cast<uint8_t*>(fixedBlock);
    list.setAllocatorRefOnly(holder);
    list.attachBuffer(block, listBytes);
    name.attachBuffer(block + listBytes, nameBytes);
    return true;
}

// Frees what setupNamedPointerList gave both containers (the fixed block through the resource it
// came from); the list's elements must have been released already.
template <class PointerList, class NameString>
void releaseNamedPointerList(PointerList& list, NameString& name, void*& fixedBlock) {
    prvt::CMemoryAllocatorRes* holder = list.getPreferredRes();
    list.release();
    name.release();
    if (fixedBlock != nullptr && holder != nullptr)
        holder->getAllocator()->free(fixedBlock);
    fixedBlock = nullptr;
}

} // namespace vxgl::scl
