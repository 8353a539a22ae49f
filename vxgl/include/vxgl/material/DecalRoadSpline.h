// A road or path drawn as decals over terrain: a natural cubic spline through a row of points,
// cut into pieces of about a desired length, each piece an oriented quad with a bounding box, a
// height band and texture coordinates that advance with the horizontal distance travelled. A
// decal renderer copies the pieces out one by one. Every array comes from the allocator the
// object was made from.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class IMemoryAllocator;

// One control point: the position (w travels through the spline like the other coordinates),
// the road's width there and the height band of pieces that start there.
struct S_DECAL_ROAD_POINT {
    float x, y, z, w;
    float width;
    float height;
};

// One generated piece (31 floats).
struct S_DECAL_ROAD_PIECE {
    // Start left, start right, end left, end right (x, y, z, w); all at the bottom of the band.
    float corners[4][4];
    float boxCentre[4];
    float boxHalfExtent[4];
    // (0, 0, 0, 1).
    float unitW[4];
    // Height of the band: the rise across the piece plus the start point's height.
    float band;
    // The texture step of the piece and the texture offset at its start, both negated.
    float negatedTexStep;
    float negatedTexOffset;
};
static_assert(sizeof(S_DECAL_ROAD_PIECE) == 124);

class CDecalRoadSpline final : public CResource {
public:
    static constexpr float kDefaultLength = 500.0f;
    // The most pieces one curve is cut into.
    static constexpr uint32_t kMaxPieces = 65536;
    // A derivative this short or shorter has no direction.
    static constexpr float kMinTangentLength = 1.1920929e-3f;
    // |tangent.y| from which the side direction is the world X axis.
    static constexpr float kVerticalTangent = 0.9988079f;

    // An empty curve of reference count 1 from allocator (null: the engine's); null when the
    // allocation fails.
    static CDecalRoadSpline* create(IMemoryAllocator* allocator);

    // Replaces the curve. False, with nothing changed, for null points, fewer than two points, a
    // length that is not positive or a point with a value that is not finite. False with the
    // object emptied when an array cannot be allocated; false with the spline kept but no pieces
    // when the pieces cannot be generated (more than kMaxPieces, or no memory).
    bool setPoints(const S_DECAL_ROAD_POINT* points, uint32_t count, float segmentLength, float uvLength);

    // At least two points and every array held.
    bool isValid() const;
    uint32_t getPieceCount() const { return m_pieceCount; }
    uint32_t getPointCount() const { return m_pointCount; }
    float getSegmentLength() const { return m_segmentLength; }
    float getUvLength() const { return m_uvLength; }
    bool getPiece(uint32_t index, S_DECAL_ROAD_PIECE* out) const;

    // The curve at x in [0, 1] of span (below pointCount - 1).
    bool getPosition(uint32_t span, float x, Vector4* out) const;
    // The normalised derivative (w = 0); x is clamped to [0, 1] and span pointCount - 1 means the
    // end of the last span. False for a derivative without direction or one not finite.
    bool getTangent(uint32_t span, float x, Vector4* out) const;
    // The horizontal side direction, up x tangent; the X axis for a nearly vertical tangent. out
    // is untouched when the tangent fails.
    bool getSide(uint32_t span, float x, Vector4* out) const;
    // The width between the span's two points; the last width for span pointCount - 1.
    bool getWidth(uint32_t span, float x, float* out) const;

    void destroySelf() override;

private:
    explicit CDecalRoadSpline(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CDecalRoadSpline() override;

    void freeArrays();
    void solve();
    bool generatePieces();
    Vector4 evaluate(uint32_t span, float x) const;

    IMemoryAllocator* m_allocator;
    Vector4* m_cubic = nullptr;
    Vector4* m_quadratic = nullptr;
    Vector4* m_linear = nullptr;
    Vector4* m_points = nullptr;
    float* m_scratch = nullptr;
    float* m_widths = nullptr;
    float* m_heights = nullptr;
    float* m_spanLengths = nullptr;
    S_DECAL_ROAD_PIECE* m_pieces = nullptr;
    uint32_t m_pointCount = 0;
    uint32_t m_pieceCount = 0;
    float m_segmentLength = kDefaultLength;
    float m_uvLength = kDefaultLength;
};

} // namespace vxgl
