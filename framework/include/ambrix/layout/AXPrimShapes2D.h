// The concrete 2D primitives over the base: a sprite (one textured rectangle), a fan (a pie sector
// cut from a texture, for gauges and radial fills), a quad list (independent rectangles in one
// strip draw) and a line list.
#pragma once

#include <cstdint>

#include "ambrix/layout/AXPrimBase2D.h"

namespace ambrix {

// Four vertices: top-left, top-right, bottom-left, bottom-right, drawn as a strip.
class AXPrimSprite2D : public AXPrimBase2D {
public:
    AXPrimSprite2D();
    void setRect(const Vector3& position, const Vector2& size);
    void setUVRect(const Vector2& uv0, const Vector2& uv1);
};

// A fan of triangles about a centre; texture coordinates are read from a square texture region
// of 2r' texels at the given origin, r' the radius at the configured screen height.
class AXPrimFan2D : public AXPrimBase2D {
public:
    static constexpr int32_t kDefaultSegments = 64;

    AXPrimFan2D();
    // Angles in radians; 0 points up the screen and angles grow clockwise. The rim runs from
    // start to exactly start + sweep. A segment count of 0 or less leaves no vertices (nothing
    // is drawn); another count than the current one makes a new vertex block.
    void setFan(const Vector3& centre, float radius, const Vector2& textureOrigin, float textureWidth,
                float textureHeight, int32_t segments, float startAngle, float sweepAngle);
    int32_t getSegmentCount() const { return m_segments; }

private:
    Vector3 m_centre{0.0f, 0.0f, 0.0f};
    float m_radius = 10.0f;
    Vector2 m_textureOrigin{0.0f, 0.0f};
    float m_textureWidth = 1.0f;
    float m_textureHeight = 1.0f;
    int32_t m_segments = kDefaultSegments;
    float m_startAngle = 0.0f;
};

// Six vertices per quad in one strip: the four corners, the bottom-right again, and a link
// vertex (the next quad's top-left, the bottom-right for the last) so the joins have no area.
class AXPrimQuads2D : public AXPrimBase2D {
public:
    // No vertices yet (the nine-slice panels make theirs when they build).
    AXPrimQuads2D() = default;
    AXPrimQuads2D(int32_t quadCount, vxgl::CDX11Texture* texture);

    void setQuad(uint32_t q, const Vector3& position, const Vector3& size);
    void setQuadCorners(uint32_t q, const Vector3& topLeft, const Vector3& topRight, const Vector3& bottomLeft,
                        const Vector3& bottomRight);
    void setQuadUV(uint32_t q, const Vector2& uv0, const Vector2& uv1);
    void setQuadColor(uint32_t q, uint32_t rgba);
    // Corner 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right (its three vertices).
    void setQuadCornerColor(uint32_t q, uint32_t corner, uint32_t rgba);
    uint32_t getQuadCount() const { return uint32_t(getVertexCapacity() / 6); }

protected:
    bool makeQuads(uint32_t quadCount, vxgl::CDX11Texture* texture);
};

// Two vertices per line.
class AXPrimLines2D : public AXPrimBase2D {
public:
    AXPrimLines2D() = default;
    explicit AXPrimLines2D(int32_t lineCount);
    void setLine(uint32_t i, const Vector3& from, const Vector3& to);
    void setLineColor(uint32_t i, uint32_t rgba);
    int32_t getLineCount() const { return m_lineCount; }

private:
    int32_t m_lineCount = 0;
};

} // namespace ambrix
