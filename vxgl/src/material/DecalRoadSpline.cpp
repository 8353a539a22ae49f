// The decal road spline: solve, piece generation and queries.
#include "vxgl/material/DecalRoadSpline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Chords a span's length is measured with.
constexpr uint32_t kLengthSamples = 16;

S_ALLOC_TAG splineTag() {
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_SHADER;
    return tag;
}

// Returns raw 16-byte aligned storage or null. No constructors run, so each element has to be
// written before it is read. The count is 64-bit, so multiplying a 32-bit point count by the
// element size cannot wrap.
template <class T> T* allocateArray(IMemoryAllocator* allocator, uint64_t count) {
    return static_cast<T*>(allocator->allocateAligned(count * sizeof(T), 16, splineTag()));
}

template <class T> void freeArray(IMemoryAllocator* allocator, T*& array) {
    if (array != nullptr)
        allocator->free(array);
    array = nullptr;
}

bool finitePoint(const S_DECAL_ROAD_POINT& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w) &&
           std::isfinite(p.width) && std::isfinite(p.height);
}

float horizontalDistance(float ax, float az, float bx, float bz) {
    return std::sqrt((ax - bx) * (ax - bx) + (az - bz) * (az - bz));
}

} // namespace

CDecalRoadSpline* CDecalRoadSpline::create(IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAligned(sizeof(CDecalRoadSpline), 16, splineTag());
    if (memory == nullptr)
        return nullptr;
    auto* spline = new (memory) CDecalRoadSpline(allocator);
    spline->m_refCount.store(1, std::memory_order_relaxed);
    return spline;
}

CDecalRoadSpline::~CDecalRoadSpline() {
    freeArrays();
}

void CDecalRoadSpline::destroySelf() {
    // The allocator pointer is copied out first, since m_allocator belongs to an object whose
    // lifetime ends with the explicit destructor call, before its memory is freed.
    IMemoryAllocator* allocator = m_allocator;
    this->~CDecalRoadSpline();
    allocator->free(this);
}

void CDecalRoadSpline::freeArrays() {
    freeArray(m_allocator, m_cubic);
    freeArray(m_allocator, m_quadratic);
    freeArray(m_allocator, m_linear);
    freeArray(m_allocator, m_points);
    freeArray(m_allocator, m_scratch);
    freeArray(m_allocator, m_widths);
    freeArray(m_allocator, m_heights);
    freeArray(m_allocator, m_spanLengths);
    freeArray(m_allocator, m_pieces);
    m_pieceCount = 0;
}

// Replaces the whole spline. Input that fails the checks returns false before a member is touched,
// so the old spline stays usable. A failure after freeArrays() leaves at least m_pieces null, so
// isValid() is false and the queries refuse.
bool CDecalRoadSpline::setPoints(const S_DECAL_ROAD_POINT* points, uint32_t count, float segmentLength,
                                 float uvLength) {
    if (points == nullptr || count <= 1 || !(segmentLength > 0.0f) || !(uvLength > 0.0f))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!finitePoint(points[i]))
            return false;
    m_segmentLength = segmentLength;
    m_uvLength = uvLength;
    m_pointCount = count;
    freeArrays();
    const uint64_t n = count;
    m_cubic = allocateArray<Vector4>(m_allocator, n);
    m_quadratic = allocateArray<Vector4>(m_allocator, n);
    m_linear = allocateArray<Vector4>(m_allocator, n);
    m_points = allocateArray<Vector4>(m_allocator, n);
    m_scratch = allocateArray<float>(m_allocator, n);
    m_widths = allocateArray<float>(m_allocator, n);
    m_heights = allocateArray<float>(m_allocator, n);
    m_spanLengths = allocateArray<float>(m_allocator, n);
    if (m_cubic == nullptr || m_quadratic == nullptr || m_linear == nullptr || m_points == nullptr ||
        m_scratch == nullptr || m_widths == nullptr || m_heights == nullptr || m_spanLengths == nullptr) {
        freeArrays();
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        m_points[i] = Vector4(points[i].x, points[i].y, points[i].z, points[i].w);
        m_widths[i] = points[i].width;
        m_heights[i] = points[i].height;
    }
    solve();
    return generatePieces();
}

// Natural cubic spline with unit spacing between points, each coordinate on its own: the second
// derivatives (halved, in quadratic) come from the tridiagonal system 1 4 1, eliminated forwards
// with the factors in scratch and substituted back.
void CDecalRoadSpline::solve() {
    // For one coordinate with the points 0, 1, 0 the inner right-hand side is 3 * (0 - 2 + 0) = -6
    // and its factor 1 / 4, so quadratic[1] = -1.5. Span 0 then gets cubic -0.5 and linear 1.5,
    // span 1 cubic 0.5 and linear 0. Both pass through their points and share slope 0 at the join.
    const uint32_t n = m_pointCount;
    for (int c = 0; c < 4; ++c) {
        m_quadratic[0][c] = 0.0f;
        m_quadratic[n - 1][c] = 0.0f;
    }
    for (uint32_t i = 1; i + 1 < n; ++i)
        for (int c = 0; c < 4; ++c)
            m_quadratic[i][c] = 3.0f * (m_points[i - 1][c] - 2.0f * m_points[i][c] + m_points[i + 1][c]);
    m_scratch[0] = 0.0f;
    for (uint32_t i = 1; i + 1 < n; ++i) {
        m_scratch[i] = 1.0f / (4.0f - m_scratch[i - 1]);
        for (int c = 0; c < 4; ++c)
            m_quadratic[i][c] = (m_quadratic[i][c] - m_quadratic[i - 1][c]) * m_scratch[i];
    }
    // With two points n - 2 is 0 and the loop does not run, as the forward ones did not; the zero
    // end values then make the curve a straight line. Stopping at 1 also keeps the unsigned index
    // from wrapping.
    for (uint32_t i = n - 2; i >= 1; --i)
        for (int c = 0; c < 4; ++c)
            m_quadratic[i][c] -= m_scratch[i] * m_quadratic[i + 1][c];
    for (uint32_t i = 0; i + 1 < n; ++i)
        for (int c = 0; c < 4; ++c) {
            m_cubic[i][c] = (m_quadratic[i + 1][c] - m_quadratic[i][c]) * 0.33333334f;
            m_linear[i][c] = m_points[i + 1][c] - m_points[i][c] - m_quadratic[i][c] - m_cubic[i][c];
        }
    for (int c = 0; c < 4; ++c) {
        m_cubic[n - 1][c] = 0.0f;
        m_linear[n - 1][c] = 0.0f;
    }
}

// Horner form of the span's cubic, x running from 0 at point span to 1 at point span + 1. It
// checks nothing, so callers must have bounded the span and run solve() first.
Vector4 CDecalRoadSpline::evaluate(uint32_t span, float x) const {
    Vector4 out;
    for (int c = 0; c < 4; ++c)
        out[c] = ((m_cubic[span][c] * x + m_quadratic[span][c]) * x + m_linear[span][c]) * x + m_points[span][c];
    return out;
}

// Works in two passes: the first measures the spans and counts the pieces, which fixes the size of
// the allocation, and the second fills them. A span of length 25 with segment length 10 gives
// trunc(2.5) = 2 pieces, each covering half of its parameter range; a span shorter than one
// segment still gives one.
bool CDecalRoadSpline::generatePieces() {
    m_pieceCount = 0;
    freeArray(m_allocator, m_pieces);
    const uint32_t spans = m_pointCount - 1;
    // Each span's length over its whole parameter range, in kLengthSamples chords.
    uint64_t total = 0;
    for (uint32_t i = 0; i < spans; ++i) {
        float length = 0.0f;
        Vector4 previous = evaluate(i, 0.0f);
        for (uint32_t j = 1; j <= kLengthSamples; ++j) {
            const Vector4 p = evaluate(i, float(j) / float(kLengthSamples));
            length += std::sqrt((p[0] - previous[0]) * (p[0] - previous[0]) + (p[1] - previous[1]) * (p[1] - previous[1]) +
                                (p[2] - previous[2]) * (p[2] - previous[2]));
            previous = p;
        }
        m_spanLengths[i] = length;
        const float pieces = std::trunc(length / m_segmentLength);
        // Tested before the conversion to an integer, because NaN and infinity fail this
        // comparison, while converting them would be undefined.
        if (!(pieces <= float(kMaxPieces)))
            return false;
        total += std::max<uint64_t>(uint64_t(pieces), 1);
        if (total > kMaxPieces)
            return false;
    }
    if (total == 0)
        return false;
    // Has to come before the second pass: getSide(), getTangent() and getWidth() go through
    // isValid(), which demands a non-null m_pieces.
    m_pieces = allocateArray<S_DECAL_ROAD_PIECE>(m_allocator, total);
    if (m_pieces == nullptr)
        return false;

    float texOffset = 0.0f;
    for (uint32_t i = 0; i < spans; ++i) {
        const uint32_t g = std::max<uint32_t>(uint32_t(std::trunc(m_spanLengths[i] / m_segmentLength)), 1);
        const float h = m_heights[i];
        for (uint32_t k = 0; k < g; ++k) {
            const float xa = float(k) / float(g);
            const float xb = float(k + 1) / float(g);
            const Vector4 a = evaluate(i, xa);
            const Vector4 b = evaluate(i, xb);
            // A span without direction (repeated points) leaves the sides and steps at zero.
            Vector4 sideA(0.0f, 0.0f, 0.0f, 0.0f), sideB(0.0f, 0.0f, 0.0f, 0.0f);
            Vector4 tanA(0.0f, 0.0f, 0.0f, 0.0f), tanB(0.0f, 0.0f, 0.0f, 0.0f);
            getSide(i, xa, &sideA);
            getSide(i, xb, &sideB);
            getTangent(i, xa, &tanA);
            getTangent(i, xb, &tanB);
            float wA = 0.0f, wB = 0.0f;
            getWidth(i, xa, &wA);
            getWidth(i, xb, &wB);
            // Near-equal end widths are pushed apart: a difference d becomes d - 1 or d + 1,
            // neither of which is zero. With width 8 at both ends, an even piece runs from 7.5 to
            // 8.5 and the next from 8.5 to 7.5, so within a span they still match where they meet.
            if (std::fabs(wA - wB) < 1.0f) {
                if (((uint64_t(g) * i + k) & 1) != 0) {
                    wA += 0.5f;
                    wB -= 0.5f;
                } else {
                    wB += 0.5f;
                    wA -= 0.5f;
                }
            }
            // One unit further along the curve at each end, so neighbouring pieces overlap.
            const float ax = a[0] - tanA[0], az = a[2] - tanA[2];
            const float bx = b[0] + tanB[0], bz = b[2] + tanB[2];
            // The four corners share one low plane, and band reaches from it to half the height
            // above the higher end. Ends at 10 and 12 with height 4 give y0 = 8 and band = 6, a
            // box from 8 to 14.
            const float y0 = std::min(a[1], b[1]) - h * 0.5f;
            if (m_pieceCount >= total)
                return false;
            S_DECAL_ROAD_PIECE& piece = m_pieces[m_pieceCount];
            const float corners[4][4] = {
                {ax + sideA[0] * wA * 0.5f, y0, az + sideA[2] * wA * 0.5f, a[3]},
                {ax - sideA[0] * wA * 0.5f, y0, az - sideA[2] * wA * 0.5f, a[3]},
                {bx + sideB[0] * wB * 0.5f, y0, bz + sideB[2] * wB * 0.5f, b[3]},
                {bx - sideB[0] * wB * 0.5f, y0, bz - sideB[2] * wB * 0.5f, b[3]},
            };
            std::memcpy(piece.corners, corners, sizeof corners);
            const float band = std::fabs(b[1] - a[1]) + h;
            float lo[4], hi[4];
            for (int c = 0; c < 4; ++c) {
                lo[c] = hi[c] = corners[0][c];
                for (int v = 1; v < 4; ++v) {
                    lo[c] = std::min(lo[c], corners[v][c]);
                    hi[c] = std::max(hi[c], corners[v][c]);
                }
            }
            lo[1] = y0;
            hi[1] = y0 + band;
            for (int c = 0; c < 4; ++c) {
                piece.boxCentre[c] = (lo[c] + hi[c]) * 0.5f;
                piece.boxHalfExtent[c] = (hi[c] - lo[c]) * 0.5f;
            }
            piece.unitW[0] = piece.unitW[1] = piece.unitW[2] = 0.0f;
            piece.unitW[3] = 1.0f;
            // Measured between the extended ends, in repeats of m_uvLength: 5 units at a length of
            // 20 advance the texture by 0.25. The piece stores the offset before its own step is
            // added, so the first one starts at zero.
            const float step = horizontalDistance(ax, az, bx, bz) / m_uvLength;
            piece.band = band;
            piece.negatedTexStep = -step;
            piece.negatedTexOffset = -texOffset;
            ++m_pieceCount;
            texOffset += step;
        }
    }
    return true;
}

bool CDecalRoadSpline::isValid() const {
    return m_pointCount >= 2 && m_cubic != nullptr && m_quadratic != nullptr && m_linear != nullptr &&
           m_points != nullptr && m_scratch != nullptr && m_widths != nullptr && m_heights != nullptr &&
           m_spanLengths != nullptr && m_pieces != nullptr;
}

bool CDecalRoadSpline::getPiece(uint32_t index, S_DECAL_ROAD_PIECE* out) const {
    if (!isValid() || index >= m_pieceCount)
        return false;
    *out = m_pieces[index];
    return true;
}

// Strict where getTangent() is lenient: an x outside 0 to 1, NaN included, or the last point as
// span is refused. isValid() runs first and guarantees two points, so m_pointCount - 1 cannot
// wrap.
bool CDecalRoadSpline::getPosition(uint32_t span, float x, Vector4* out) const {
    if (!isValid() || span >= m_pointCount - 1 || !(x >= 0.0f && x <= 1.0f))
        return false;
    *out = evaluate(span, x);
    return true;
}

// Normalised derivative of the span's cubic, with w zero. The last point counts as the end of the
// final span, and x is clamped. The output stays unwritten when the derivative is too short for a
// direction, as with repeated points; a NaN x fails the same length test.
bool CDecalRoadSpline::getTangent(uint32_t span, float x, Vector4* out) const {
    if (!isValid() || span > m_pointCount - 1)
        return false;
    if (span == m_pointCount - 1) {
        span = m_pointCount - 2;
        x = 1.0f;
    } else {
        x = std::clamp(x, 0.0f, 1.0f);
    }
    float d[3];
    for (int c = 0; c < 3; ++c)
        d[c] = (3.0f * m_cubic[span][c] * x + 2.0f * m_quadratic[span][c]) * x + m_linear[span][c];
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > kMinTangentLength) || !std::isfinite(length))
        return false;
    *out = Vector4(d[0] / length, d[1] / length, d[2] / length, 0.0f);
    return std::isfinite((*out)[0]) && std::isfinite((*out)[1]) && std::isfinite((*out)[2]);
}

bool CDecalRoadSpline::getSide(uint32_t span, float x, Vector4* out) const {
    Vector4 t;
    if (!getTangent(span, x, &t))
        return false;
    if (std::fabs(t[1]) >= kVerticalTangent) {
        *out = Vector4(1.0f, 0.0f, 0.0f, 0.0f);
        return true;
    }
    // Turns the tangent a quarter turn in the ground plane: (0, 0, 1) gives (1, 0, 0) and (1, 0,
    // 0) gives (0, 0, -1). Tangents at or beyond the vertical limit took the fixed x axis above,
    // which keeps their short horizontal part out of this division.
    const float length = std::sqrt(t[2] * t[2] + t[0] * t[0]);
    *out = Vector4(t[2] / length, 0.0f, -t[0] / length, 0.0f);
    return true;
}

// Widths run linearly between points rather than along the spline, and x is used as given, so the
// caller keeps it within 0 to 1. The last point has no successor and returns its own width.
bool CDecalRoadSpline::getWidth(uint32_t span, float x, float* out) const {
    if (!isValid() || span > m_pointCount - 1)
        return false;
    if (span == m_pointCount - 1)
        *out = m_widths[span];
    else
        *out = m_widths[span] + (m_widths[span + 1] - m_widths[span]) * x;
    return true;
}

} // namespace vxgl
