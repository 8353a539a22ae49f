// Ribbon, line and blade vertices from a sample ring, chain quads and their orientation, and the
// fast slerp between chain frames.
#include "vxgl/effect/TrailGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/TrailHistory.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/ScalarMath.h"

namespace vxgl {
namespace {

using effectwords::loadFloat;
using effectwords::loadU32;

// sqrt(1.1920929e-5): a side shorter than this fraction of the width has no direction.
constexpr float kSideTolerance = 0.0034527f;
// Compared with the squared length of a cross product in chainFrameFacingEye, so the shortest
// accepted length is about 0.00345. That is the same number as kSideTolerance, but absolute here
// instead of relative to a width.
constexpr float kFrameEpsilon = 1.1920929e-5f;
// 2^112, the scale of the opacity carried in a parent matrix.
constexpr float kParentOpacityScale = 5.1922969e33f;

// Must stay three packed floats: chainFrameFromInstances copies its 12 bytes straight into an
// instance.
struct TrailV3 {
    float x, y, z;
};

// Copies the bytes because instances and ring entries are raw byte blocks addressed by offset, not
// float arrays.
TrailV3 trailLoad3(const uint8_t* at) {
    float f[3];
    std::memcpy(f, at, 12);
    return {f[0], f[1], f[2]};
}
TrailV3 operator-(TrailV3 a, TrailV3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TrailV3 operator+(TrailV3 a, TrailV3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TrailV3 operator*(TrailV3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
TrailV3 trailCross(TrailV3 a, TrailV3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float trailDot(TrailV3 a, TrailV3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float trailLength(TrailV3 a) { return std::sqrt(trailDot(a, a)); }

// Scales only the top byte and leaves the other three channels alone. The product is truncated and
// then clamped, because the factor can exceed 1: with the alpha-reference factor 255/128, an
// opacity of 128 becomes 255, and 200 would give 398 and is held at 255.
uint32_t scaledOpacity(uint32_t colour, float factor) {
    const float byte = float(colour >> 24) * factor;
    const int32_t clamped = std::clamp(truncToInt32(byte), 0, 255);
    return (colour & 0x00FFFFFFu) | (uint32_t(clamped) << 24);
}

S_TRAIL_VERTEX trailVertex(TrailV3 p, float w, uint32_t colour, float u, float v) {
    return S_TRAIL_VERTEX{p.x, p.y, p.z, w, colour, u, v, 0};
}

// The eye in the strip's space: through the inverse parent matrix when there is one.
TrailV3 stripEye(const S_TRAIL_VIEW& view) {
    TrailV3 eye{view.eye[0], view.eye[1], view.eye[2]};
    if (view.parent == nullptr)
        return eye;
    // The ring positions are in the parent's space while the eye comes from the camera, so the eye
    // is brought to the samples instead of every sample to the eye. A parent that cannot be
    // inverted leaves the eye as given.
    Matrix4 parent, inverse;
    std::memcpy(parent.raw(), view.parent, 64);
    if (!Matrix4::inverse(&inverse, parent))
        return eye;
    // Row-vector convention: the translation sits in elements 12 to 14. Only x, y and z are
    // formed, so the opacity carried in element 7 does not enter.
    const float* m = inverse.raw();
    return {eye.x * m[0] + eye.y * m[4] + eye.z * m[8] + m[12], eye.x * m[1] + eye.y * m[5] + eye.z * m[9] + m[13],
            eye.x * m[2] + eye.y * m[6] + eye.z * m[10] + m[14]};
}

// The ring state shared by the three strip builders. The head is the newest sample and the walk
// goes upwards from it, modulo the capacity, to the tail, which is the oldest.
struct StripRing {
    uint32_t capacity;
    uint8_t head, tail;
    float span;
    uint16_t options;
};

StripRing stripRing(const uint8_t* element, const uint8_t* instance, uint32_t headAt, uint32_t tailAt) {
    StripRing r;
    uint16_t capacity;
    std::memcpy(&capacity, element + kStripCapacity, 2);
    std::memcpy(&r.options, element + kStripOptions, 2);
    r.capacity = capacity;
    r.head = instance[headAt];
    r.tail = instance[tailAt];
    // Time covered by a full ring, used to spread the texture over age: 21 entries at an interval
    // of 0.05 span 1.0. A capacity of 1 gives 0, which stripTexture handles by not advancing at
    // all.
    r.span = float(int32_t(capacity) - 1) * loadFloat(element + kStripInterval);
    return r;
}

// The index checks keep the modulo walk inside the ring and the capacity check also rules out a
// division by zero. A negative age in the head entry means there is nothing to draw.
bool ringUsable(const StripRing& r, float newestAge) {
    return r.capacity >= 1 && r.capacity <= kMaxStripCapacity && r.head < r.capacity && r.tail < r.capacity &&
           !(newestAge < 0.0f);
}

} // namespace

// Element 7 is zero in an ordinary affine matrix, so the opacity is stored there scaled down to
// stay negligible in transforms: full opacity is 2^-112, about 1.93e-34. A parent whose element 7
// is plainly 0 therefore makes the whole trail transparent; no parent means a factor of 1.
float trailOpacityFactor(const float* parent) { return parent != nullptr ? parent[7] * kParentOpacityScale : 1.0f; }

// Age runs along the strip and the edge picks the side across it. With a range of 0 to 1 and a
// span of 1.0, age 0.25 maps to 0.25, or to 0.75 when backwards. Ages beyond the span are not
// clamped and run past the rectangle.
void stripTexture(uint16_t options, const float rect[4], float age, float span, int edge, float* u, float* v) {
    const bool alongV = (options & kStripAlongV) != 0;
    const float first = alongV ? rect[1] : rect[0];
    const float last = alongV ? rect[3] : rect[2];
    const float step = span > 0.0f ? (last - first) / span : 0.0f;
    const float along = (options & kStripBackwards) != 0 ? last - age * step : first + age * step;
    const float across = alongV ? (edge == 0 ? rect[0] : rect[2]) : (edge == 0 ? rect[1] : rect[3]);
    *u = alongV ? across : along;
    *v = alongV ? along : across;
}

// Writes a vertex pair at the current position, then one pair per sample from newest to oldest.
// Each pair is offset along a side vector perpendicular to both the view direction and the trail.
// Returns 0 with nothing written when the ring is unusable, head and tail coincide, or the output
// is too small.
uint32_t ribbonStripVertices(uint8_t* element, const uint8_t* instance, const S_TRAIL_VIEW& view, float opacity,
                             S_TRAIL_VERTEX* out, uint32_t capacity) {
    const StripRing r = stripRing(element, instance, kStripHead, kStripTail);
    const uint8_t* ring = instance + kStripRing;
    auto entry = [&](uint32_t i) { return ring + size_t(i) * kStripEntryBytes; };
    if (!ringUsable(r, loadFloat(entry(r.head) + kEntryAge)) || r.head == r.tail)
        return 0;
    const uint32_t entries = ringEntries(r.head, r.tail, r.capacity);
    if (ribbonVertexCount(entries) > capacity)
        return 0;
    const TrailV3 eye = stripEye(view);
    const TrailV3 current = trailLoad3(instance + kStripCurrent);
    const float width = loadFloat(instance + kStripWidth);
    TrailV3 last{0.0f, 0.0f, 0.0f};
    // Finds the first side direction. Samples close to the current position give a short, noisy
    // cross product, so the walk goes on to older ones until the length exceeds half the width. If
    // none does, the last one tried is kept.
    for (uint32_t k = 0, i = r.head; k < entries; ++k, i = (i + 1) % r.capacity) {
        last = trailCross(eye - current, trailLoad3(entry(i)) - current);
        if (trailLength(last) > width / 2.0f)
            break;
    }
    const float lastLength = trailLength(last);
    // The fallback for a trail that has hardly moved or points straight at the eye: with a width
    // of 0.2, a cross product no longer than about 0.0007 is not normalised and the camera's right
    // vector is used instead.
    TrailV3 side = lastLength > width * kSideTolerance
                       ? last * (1.0f / lastLength)
                       : TrailV3{view.cameraRight[0], view.cameraRight[1], view.cameraRight[2]};
    uint32_t n = 0;
    const uint32_t instanceColour = scaledOpacity(loadU32(instance + kStripColour), opacity);
    for (int edge = 0; edge < 2; ++edge) {
        float u, v;
        stripTexture(r.options, view.textureRect, 0.0f, r.span, edge, &u, &v);
        // The width is applied to both sides, so the strip is twice the stored width across.
        out[n++] = trailVertex(current + side * (edge == 0 ? width : -width), 1.0f, instanceColour, u, v);
    }
    TrailV3 previous = current;
    for (uint32_t k = 0, i = r.head; k < entries; ++k, i = (i + 1) % r.capacity) {
        const TrailV3 sample = trailLoad3(entry(i));
        const float sampleWidth = loadFloat(entry(i) + 12);
        // The direction at a sample is taken from its newer neighbour to its older one, which
        // smooths the corner. The tail has no older neighbour and reuses the side before it, as
        // does a sample whose cross product is too short.
        if (i != r.tail) {
            const TrailV3 next = trailLoad3(entry((i + 1) % r.capacity));
            const TrailV3 c = trailCross(eye - next, next - previous);
            const float length = trailLength(c);
            if (length > sampleWidth * kSideTolerance) {
                const TrailV3 renewed = c * (1.0f / length);
                // Keeps the new side in the same half-space as the last one. Without the flip, a
                // trail that curves past the view direction would swap its edges and cross over
                // itself like a bow tie.
                side = trailDot(renewed, side) < 0.0f ? renewed * -1.0f : renewed;
            }
        }
        const float age = loadFloat(entry(i) + kEntryAge);
        const uint32_t colour = scaledOpacity(loadU32(entry(i) + kEntryColour), opacity);
        for (int edge = 0; edge < 2; ++edge) {
            float u, v;
            stripTexture(r.options, view.textureRect, age, r.span, edge, &u, &v);
            out[n++] = trailVertex(sample + side * (edge == 0 ? sampleWidth : -sampleWidth), 1.0f, colour, u, v);
        }
        previous = sample;
    }
    return n;
}

// One vertex for the current position and one per sample, with no width and zero texture
// coordinates. Unlike the ribbon, a ring whose head equals its tail is not refused.
uint32_t lineStripVertices(uint8_t* element, const uint8_t* instance, float opacity, S_TRAIL_VERTEX* out, uint32_t capacity) {
    const StripRing r = stripRing(element, instance, kStripHead, kStripTail);
    const uint8_t* ring = instance + kStripRing;
    auto entry = [&](uint32_t i) { return ring + size_t(i) * kStripEntryBytes; };
    if (!ringUsable(r, loadFloat(entry(r.head) + kEntryAge)))
        return 0;
    const uint32_t entries = ringEntries(r.head, r.tail, r.capacity);
    if (lineVertexCount(entries) > capacity)
        return 0;
    uint32_t n = 0;
    out[n++] = trailVertex(trailLoad3(instance + kStripCurrent), 1.0f, scaledOpacity(loadU32(instance + kStripColour), opacity),
                           0.0f, 0.0f);
    for (uint32_t k = 0, i = r.head; k < entries; ++k, i = (i + 1) % r.capacity)
        out[n++] = trailVertex(trailLoad3(entry(i)), 1.0f, scaledOpacity(loadU32(entry(i) + kEntryColour), opacity), 0.0f, 0.0f);
    return n;
}

// Builds the same pair layout as the ribbon, but both edges are recorded points, base and tip, so
// no side has to be derived and only the texture rectangle of the view is read.
uint32_t bladeStripVertices(uint8_t* element, const uint8_t* instance, const S_TRAIL_VIEW& view, float opacity,
                            S_TRAIL_VERTEX* out, uint32_t capacity) {
    const StripRing r = stripRing(element, instance, kBladeHead, kBladeTail);
    const uint8_t* ring = instance + kBladeRing;
    auto entry = [&](uint32_t i) { return ring + size_t(i) * kBladeEntryBytes; };
    if (!ringUsable(r, loadFloat(entry(r.head) + kBladeEntryAge)))
        return 0;
    const uint32_t entries = ringEntries(r.head, r.tail, r.capacity);
    if (ribbonVertexCount(entries) > capacity)
        return 0;
    const TrailV3 base = trailLoad3(instance + kBladeBase);
    // The live tip is derived from the axis and length, whereas each ring entry already stores its
    // own tip at kBladeEntryTip. The axis is not normalised here, so its length scales the blade.
    const TrailV3 tip = base + trailLoad3(instance + kBladeAxis) * loadFloat(instance + kBladeLength);
    const uint32_t instanceColour = scaledOpacity(loadU32(instance + kBladeColour), opacity);
    uint32_t n = 0;
    for (int edge = 0; edge < 2; ++edge) {
        float u, v;
        stripTexture(r.options, view.textureRect, 0.0f, r.span, edge, &u, &v);
        out[n++] = trailVertex(edge == 0 ? base : tip, 1.0f, instanceColour, u, v);
    }
    for (uint32_t k = 0, i = r.head; k < entries; ++k, i = (i + 1) % r.capacity) {
        const float age = loadFloat(entry(i) + kBladeEntryAge);
        const uint32_t colour = scaledOpacity(loadU32(entry(i) + kBladeEntryColour), opacity);
        for (int edge = 0; edge < 2; ++edge) {
            float u, v;
            stripTexture(r.options, view.textureRect, age, r.span, edge, &u, &v);
            out[n++] = trailVertex(trailLoad3(entry(i) + (edge == 0 ? 0 : kBladeEntryTip)), 1.0f, colour, u, v);
        }
    }
    return n;
}

// Grows with the angle from 1 up to the subdivisions, reached near a half turn. With 8
// subdivisions, a third of kPi gives 2.67, truncated to 2, plus 1, so 3 cuts; a full kPi would
// give 9 and is clamped to 8.
uint32_t chainQuadCuts(float angle, uint32_t subdivisions) {
    if (subdivisions < 2)
        return 1;
    const int32_t cuts = truncToInt32(angle / kPi * float(subdivisions)) + 1;
    return uint32_t(std::clamp(cuts, 1, int32_t(subdivisions)));
}

// Must agree exactly with what chainQuadVertices writes, since callers size and refuse primitives
// by it. Each row has 2 * (cells + 1) vertices and each seam between rows adds 2: cuts of 3 and 2
// give 2 * 8 + 2 = 18. Callers raise both counts to at least 1 first, because a zero beside a
// larger count would wrap the unsigned result.
uint32_t chainQuadVertexCount(uint32_t cutsAlong, uint32_t cutsAcross) {
    if (cutsAlong <= 1 && cutsAcross <= 1)
        return 4;
    const uint32_t rows = std::min(cutsAlong, cutsAcross);
    const uint32_t cells = std::max(cutsAlong, cutsAcross);
    return 2 * rows * (cells + 2) - 2;
}

uint32_t chainQuadVertices(const S_CHAIN_QUAD& quad, S_TRAIL_VERTEX* out, uint32_t capacity) {
    const uint32_t along = std::max(quad.cutsAlong, 1u);
    const uint32_t across = std::max(quad.cutsAcross, 1u);
    const uint32_t count = chainQuadVertexCount(along, across);
    if (count > capacity)
        return 0;
    const TrailV3 start{quad.start[0], quad.start[1], quad.start[2]};
    const TrailV3 end{quad.end[0], quad.end[1], quad.end[2]};
    const TrailV3 side0{quad.startSide[0], quad.startSide[1], quad.startSide[2]};
    const TrailV3 side1{quad.endSide[0], quad.endSide[1], quad.endSide[2]};
    // Corners: [end][edge], edge 0 on the minus side.
    const TrailV3 corner[2][2] = {{start - side0 * quad.startHalfWidth, start + side0 * quad.startHalfWidth},
                                  {end - side1 * quad.endHalfWidth, end + side1 * quad.endHalfWidth}};
    // Blends each byte separately and rounds to nearest: 10 to 13 at the middle gives 11.5 + 0.5,
    // so 12. The colour changes only along the segment, never across it.
    auto colourAt = [&](float s) {
        uint32_t c = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const float a = float((quad.startColour >> shift) & 0xFF);
            const float b = float((quad.endColour >> shift) & 0xFF);
            c |= uint32_t(std::clamp(truncToInt32(a + (b - a) * s + 0.5f), 0, 255)) << shift;
        }
        return c;
    };
    // Bilinear over the four corners: s runs from start to end, t from the minus edge to the plus
    // edge.
    auto point = [&](float s, float t) {
        const TrailV3 a = corner[0][0] + (corner[0][1] - corner[0][0]) * t;
        const TrailV3 b = corner[1][0] + (corner[1][1] - corner[1][0]) * t;
        return trailVertex(a + (b - a) * s, 1.0f, colourAt(s), quad.startU + (quad.endU - quad.startU) * s,
                           quad.edgeV[0] + (quad.edgeV[1] - quad.edgeV[0]) * t);
    };
    // Rows run across the longer direction; each row is a strip of c cells.
    const bool rowsAcross = along >= across;
    const uint32_t rows = rowsAcross ? across : along;
    const uint32_t cells = rowsAcross ? along : across;
    uint32_t n = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        // A row's r1 comes from the same division as the next row's r0, so neighbouring rows share
        // identical edge positions and leave no cracks.
        const float r0 = float(row) / float(rows), r1 = float(row + 1) / float(rows);
        for (uint32_t cell = 0; cell <= cells; ++cell) {
            const float c = float(cell) / float(cells);
            const S_TRAIL_VERTEX a = rowsAcross ? point(c, r0) : point(r0, c);
            const S_TRAIL_VERTEX b = rowsAcross ? point(c, r1) : point(r1, c);
            // Rows are joined into one strip by repeating the last vertex of a row and the first
            // of the next, which yields zero-area triangles. The seam adds two vertices, an even
            // number, so the winding stays the same from row to row.
            if (row > 0 && cell == 0)
                out[n++] = a;
            out[n++] = a;
            out[n++] = b;
            if (row + 1 < rows && cell == cells)
                out[n++] = b;
        }
    }
    return n;
}

// Handles one segment per call over a sliding window of instances. It writes the sides into the
// current instance and then moves the window on, clearing following, so the caller has to supply
// the next instance before each call. Once the chain runs out, next is null and further calls do
// nothing.
void chainFrameFacingEye(S_CHAIN_FACING_STATE* state) {
    if (state->current == nullptr || state->next == nullptr)
        return;
    const TrailV3 eye{state->eye[0], state->eye[1], state->eye[2]};
    const TrailV3 start = trailLoad3(state->current + kChainPosition);
    const TrailV3 end = trailLoad3(state->next + kChainPosition);
    auto facing = [&](TrailV3 at, TrailV3 towards, float* normal) {
        const TrailV3 c = trailCross(eye - at, towards - at);
        const float squared = trailDot(c, c);
        // When the eye lies almost on the segment's line the cross product has no usable
        // direction, and the normal keeps its previous value.
        if (squared <= kFrameEpsilon)
            return;
        const float inverse = 1.0f / std::sqrt(squared);
        normal[0] = c.x * inverse;
        normal[1] = c.y * inverse;
        normal[2] = c.z * inverse;
    };
    // Only the first segment computes a normal for its start. Later ones reuse the previous end
    // normal, so adjacent quads meet along the same edge.
    if (!state->started) {
        facing(start, end, state->previousNormal);
        std::memcpy(state->normal, state->previousNormal, sizeof state->normal);
        state->started = true;
    }
    // The normal at a joint comes from the segment that leaves it. The last segment has none and
    // ends with the normal it started with.
    if (state->following != nullptr)
        facing(end, trailLoad3(state->following + kChainPosition), state->normal);
    std::memcpy(state->current + kChainStartSide, state->previousNormal, 12);
    std::memcpy(state->current + kChainEndSide, state->normal, 12);
    std::memcpy(state->previousNormal, state->normal, sizeof state->normal);
    state->current = state->next;
    state->next = state->following;
    state->following = nullptr;
}

// Both sides are stored in the segment's start instance; the end instance is only read. A zero row
// is stored as zero, without dividing by its length.
void chainFrameFromInstances(uint8_t* segmentStart, const uint8_t* segmentEnd, uint32_t matrixAt) {
    auto row = [&](const uint8_t* instance, uint32_t to) {
        TrailV3 r = trailLoad3(instance + matrixAt);
        const float length = trailLength(r);
        if (length > 0.0f)
            r = r * (1.0f / length);
        std::memcpy(segmentStart + to, &r, 12);
    };
    row(segmentStart, kChainStartSide);
    row(segmentEnd, kChainEndSide);
}

// Both ends get the same three floats, so there is no bend between them and the segment is not
// subdivided.
void chainFrameFromView(uint8_t* segmentStart, const float* view) {
    std::memcpy(segmentStart + kChainStartSide, view, 12);
    std::memcpy(segmentStart + kChainEndSide, view, 12);
}

// Neither input is negated to shorten the path, so the blend ends on b itself. This matters to
// drawChainSegment, which passes side vectors with w = 0: a sign change would swap the edges.
void blendUnitQuaternions(float out[4], const float a[4], const float b[4], float t) {
    const float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (d <= -1.0f || d >= 0.9f) {
        // For nearly parallel inputs a normalised linear blend is close enough. The root is the
        // exact length of the blend of two unit inputs: d = 0.9 at t = 0.5 gives sqrt(0.95).
        const float scale = 1.0f / std::sqrt(1.0f - 2.0f * t * (1.0f - t) * (1.0f - d));
        for (int i = 0; i < 4; ++i)
            out[i] = (a[i] * (1.0f - t) + b[i] * t) * scale;
        return;
    }
    const float d2 = d * d;
    // Approximates acos(d) as half pi minus an odd polynomial for asin(d); d = 0 gives half pi.
    const float phi = 1.5707964f - d * (1.0f + d2 * (0.16666667f + d2 * (0.075f + d2 * (0.04464286f + d2 * 0.041791946f))));
    const float halfScale = 1.0f / std::sqrt(2.0f * d + 2.0f);
    const float phi2 = phi * phi;
    // The sine series up to the fifth power, equal to about 120 * sin(x * phi) / phi. Multiplied
    // by k, it becomes sin(x * phi) / sin(phi / 2).
    auto S = [&](float x) { return x * (120.0f - 20.0f * x * x * phi2 + x * x * x * x * phi2 * phi2); };
    const float k = 2.0f / ((phi2 / 4.0f) * (phi2 / 4.0f - 20.0f) + 120.0f);
    // The arc is split at the normalised midpoint of a and b, and only the half containing t is
    // blended, which keeps the sine arguments small enough for the short series. At t = 0 the
    // weights are 1 and 0, giving a; at t = 0.5 they are 0 and 1, giving the midpoint.
    const float* end = t < 0.5f ? a : b;
    const float endWeight = (t < 0.5f ? S(0.5f - t) : S(t - 0.5f)) * k;
    const float halfWeight = (t < 0.5f ? S(t) : S(1.0f - t)) * k;
    for (int i = 0; i < 4; ++i)
        out[i] = end[i] * endWeight + (a[i] + b[i]) * halfScale * halfWeight;
}

} // namespace vxgl
