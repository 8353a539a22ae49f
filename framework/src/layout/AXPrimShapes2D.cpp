// Sprites, fans, quad lists and line lists over the 2D primitive base.
#include "ambrix/layout/AXPrimShapes2D.h"

#include <cmath>

#include "ambrix/core/GraphicsSettings.h"

namespace ambrix {

namespace {

// Fills the vertices of four shapes and leaves the rest to the base class. The constructors
// allocate through create(), and the setters write positions, texture coordinates or colours by
// vertex index and then call markDirty(). Sprites and quads are triangle strips, fans are triangle
// lists and lines are line lists, so the index arithmetic differs per shape. Neighbouring quads
// are joined by link vertices, which ties the order in which they are written.
constexpr uint32_t kVerticesPerQuad = 6;

Vector4 point(const Vector3& p) { return Vector4(p[0], p[1], p[2], 1.0f); }

} // namespace

AXPrimSprite2D::AXPrimSprite2D() {
    create(kPrimitiveTriangleStrip, 4, nullptr);
    setColor(0xFFFFFFFFu);
}

void AXPrimSprite2D::setRect(const Vector3& position, const Vector2& size) {
    const float x = position[0], y = position[1], z = position[2];
    // Strip order is top left, top right, bottom left, bottom right, so triangles 0-1-2 and 1-2-3
    // cover the rectangle. setUVRect() relies on the same order.
    setVertexPosition(0, Vector4(x, y, z, 1.0f));
    setVertexPosition(1, Vector4(x + size.x(), y, z, 1.0f));
    setVertexPosition(2, Vector4(x, y + size.y(), z, 1.0f));
    setVertexPosition(3, Vector4(x + size.x(), y + size.y(), z, 1.0f));
    markDirty();
}

void AXPrimSprite2D::setUVRect(const Vector2& uv0, const Vector2& uv1) {
    setVertexUV(0, uv0.x(), uv0.y());
    setVertexUV(1, uv1.x(), uv0.y());
    setVertexUV(2, uv0.x(), uv1.y());
    setVertexUV(3, uv1.x(), uv1.y());
    markDirty();
}

AXPrimFan2D::AXPrimFan2D() { create(kPrimitiveTriangleList, uint32_t(kDefaultSegments) * 3, nullptr); }

void AXPrimFan2D::setFan(const Vector3& centre, float radius, const Vector2& textureOrigin, float textureWidth,
                         float textureHeight, int32_t segments, float startAngle, float sweepAngle) {
    // The buffer is rebuilt only when the segment count changes or no vertices are held; otherwise
    // they are rewritten in place. A changed count of zero or less releases the vertices and stops
    // there.
    if (segments != m_segments || getVertexCapacity() == 0) {
        m_segments = segments;
        releaseVertices();
        if (segments <= 0 || !create(kPrimitiveTriangleList, uint32_t(segments) * 3, getTexture()))
            return;
    }
    m_centre = centre;
    m_radius = radius;
    m_textureOrigin = textureOrigin;
    m_textureWidth = textureWidth;
    m_textureHeight = textureHeight;
    m_startAngle = startAngle;
    const float screen = float(getScreenHeight()) / 720.0f;
    // Converts the radius to texels: at a screen height of 1080 the factor is 1.5, so radius 40
    // spans 60 texels. Adding texelRadius to the coordinates puts the left and top edges of the
    // full circle on textureOrigin.
    const float texelRadius = radius * screen;
    const float centreU = (textureOrigin.x() + texelRadius) / textureWidth;
    const float centreV = (textureOrigin.y() + texelRadius) / textureHeight;
    // Angles are in radians from the negative y axis: 0 gives (0, -radius) and a quarter turn
    // gives (radius, 0).
    const auto rim = [&](int32_t k, float* x, float* y) {
        // Spaced by sweep / n so the last rim point lands exactly on start + sweep.
        const float angle = startAngle + sweepAngle * float(k) / float(segments);
        *x = radius * std::sin(angle);
        *y = -radius * std::cos(angle);
    };
    for (int32_t i = 0; i < segments; ++i) {
        const uint32_t base = uint32_t(i) * 3;
        setVertexPosition(base, Vector4(centre[0], centre[1], centre[2], 1.0f));
        setVertexUV(base, centreU, centreV);
        // Neighbouring segments compute their common rim point from the same k, so their edges
        // meet: segment 0 uses points 0 and 1, segment 1 uses 1 and 2.
        for (uint32_t k = 0; k < 2; ++k) {
            float x, y;
            rim(i + int32_t(k), &x, &y);
            setVertexPosition(base + 1 + k, Vector4(centre[0] + x, centre[1] + y, 0.0f, 1.0f));
            setVertexUV(base + 1 + k, (textureOrigin.x() + x * screen + texelRadius) / textureWidth,
                        (textureOrigin.y() + y * screen + texelRadius) / textureHeight);
        }
    }
    // Applied on each successful call, so a colour chosen earlier has to be set again after
    // setFan().
    setColor(0xFFFFFFFFu);
    markDirty();
}

AXPrimQuads2D::AXPrimQuads2D(int32_t quadCount, vxgl::CDX11Texture* texture) {
    if (quadCount > 0)
        makeQuads(uint32_t(quadCount), texture);
    setMatrix(Matrix4::identity());
}

bool AXPrimQuads2D::makeQuads(uint32_t quadCount, vxgl::CDX11Texture* texture) {
    if (!create(kPrimitiveTriangleStrip, quadCount * kVerticesPerQuad, texture))
        return false;
    AXPrimBase2D::setColor(0xFFFFFFFFu);
    return true;
}

void AXPrimQuads2D::setQuad(uint32_t q, const Vector3& position, const Vector3& size) {
    const float x = position[0], y = position[1], z = position[2];
    setQuadCorners(q, position, Vector3(x + size[0], y, z), Vector3(x, y + size[1], z),
                   Vector3(x + size[0], y + size[1], z));
}

void AXPrimQuads2D::setQuadCorners(uint32_t q, const Vector3& topLeft, const Vector3& topRight,
                                   const Vector3& bottomLeft, const Vector3& bottomRight) {
    const uint32_t first = q * kVerticesPerQuad;
    // Moves the last vertex of the previous quad onto this quad's first corner. Vertices 3 to 6
    // are then bottom right twice and the next top left twice, so the four triangles between two
    // quads have no area and draw nothing.
    if (q > 0)
        setVertexPosition(first - 1, point(topLeft));
    setVertexPosition(first, point(topLeft));
    setVertexPosition(first + 1, point(topRight));
    setVertexPosition(first + 2, point(bottomLeft));
    // Vertex first + 5 is the link to the next quad and is reset to this corner here. Quads are
    // therefore written in ascending order, and after rewriting quad q, quad q + 1 has to be
    // written again.
    for (uint32_t i = 3; i < kVerticesPerQuad; ++i)
        setVertexPosition(first + i, point(bottomRight));
    markDirty();
}

void AXPrimQuads2D::setQuadUV(uint32_t q, const Vector2& uv0, const Vector2& uv1) {
    const uint32_t first = q * kVerticesPerQuad;
    // The link vertex takes its texture coordinates as it takes its position, so the same
    // ascending order applies.
    if (q > 0)
        setVertexUV(first - 1, uv0.x(), uv0.y());
    setVertexUV(first, uv0.x(), uv0.y());
    setVertexUV(first + 1, uv1.x(), uv0.y());
    setVertexUV(first + 2, uv0.x(), uv1.y());
    for (uint32_t i = 3; i < kVerticesPerQuad; ++i)
        setVertexUV(first + i, uv1.x(), uv1.y());
    markDirty();
}

// The link vertex keeps the colour of its own quad; the triangles it joins have no area, so that
// colour does not show.
void AXPrimQuads2D::setQuadColor(uint32_t q, uint32_t rgba) {
    for (uint32_t i = 0; i < kVerticesPerQuad; ++i)
        setVertexColor(q * kVerticesPerQuad + i, rgba);
    markDirty();
}

void AXPrimQuads2D::setQuadCornerColor(uint32_t q, uint32_t corner, uint32_t rgba) {
    const uint32_t first = q * kVerticesPerQuad;
    // Corners 0 to 2 have one vertex each, while corner 3 is repeated in vertices 3 to 5. Other
    // corner numbers change no colour.
    if (corner < 3) {
        setVertexColor(first + corner, rgba);
    } else if (corner == 3) {
        for (uint32_t i = 3; i < kVerticesPerQuad; ++i)
            setVertexColor(first + i, rgba);
    }
    markDirty();
}

AXPrimLines2D::AXPrimLines2D(int32_t lineCount) : m_lineCount(lineCount) {
    if (lineCount > 0)
        create(kPrimitiveLineList, uint32_t(lineCount) * 2, nullptr);
    setColor(0xFFFFFFFFu);
    setMatrix(Matrix4::identity());
}

void AXPrimLines2D::setLine(uint32_t i, const Vector3& from, const Vector3& to) {
    setVertexPosition(2 * i, point(from));
    setVertexPosition(2 * i + 1, point(to));
    markDirty();
}

void AXPrimLines2D::setLineColor(uint32_t i, uint32_t rgba) {
    setVertexColor(2 * i, rgba);
    setVertexColor(2 * i + 1, rgba);
    markDirty();
}

} // namespace ambrix
