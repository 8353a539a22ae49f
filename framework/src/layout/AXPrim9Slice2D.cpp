// Nine-slice panels: cells laid out from a source rectangle and its margins.
#include "ambrix/layout/AXPrim9Slice2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vxgl/dx11/Texture.h"

namespace ambrix {

namespace {

// One cell along an axis: its size on screen and its texel span in the source.
struct Span {
    float size, from, to;
};

// The cells along one axis: the low edge, the middle run and the high edge.
std::vector<Span> spansOf(float extent, float origin, float source, float low, float high, bool wrap) {
    // Worked example, wrapping: extent 100, source 32, margins 8 and 8 give inner 84 and tile 16,
    // so ceil(5.25) = 6 middle cells. Five full tiles cover 80, the sixth takes the remaining 4,
    // and the edges bring the sum back to 100.
    const float inner = extent - low - high;
    // At least one texel, so the division below cannot be by zero when the margins use up the
    // source.
    const float tile = std::max(1.0f, source - low - high);
    int32_t middle = 0;
    if (wrap)
        middle = std::max(0, int32_t(std::ceil(inner / tile)));
    else
        middle = inner > 0.0f ? 1 : 0;
    const int32_t count = middle + (low > 0.0f ? 1 : 0) + (high > 0.0f ? 1 : 0);
    // Index of the last middle cell. With no middle cells it points at the low edge or before the
    // first cell, which is why the loop tests for the low edge first.
    const int32_t lastMiddle = high > 0.0f ? count - 2 : count - 1;
    std::vector<Span> spans;
    float running = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        Span span{};
        if (i == 0 && low > 0.0f) {
            span = {low, origin, origin + low};
        } else if (i < lastMiddle) {
            span = {tile, origin + low, origin + source - high};
        } else if (i == lastMiddle) {
            if (wrap) {
                // Taking the low edge off the running total leaves the length already tiled. The
                // last tile is cropped in the source by the same amount as on screen, so its
                // texels keep their scale.
                const float rest = inner - (running - low);
                span = {rest, origin + low, origin + low + rest};
            } else {
                span = {inner, origin + low, origin + source - high};
            }
        } else {
            span = {high, origin + source - high, origin + source};
        }
        running += span.size;
        spans.push_back(span);
    }
    return spans;
}

} // namespace

// Call this before setWidth and setHeight, which clamp against the margins stored here. It also
// resets the panel colour to opaque white, so a tint has to be set afterwards.
void AXPrim9Slice2D::setNineSlice(const Vector4& sourceRect, const Vector4& margins, vxgl::CDX11Texture* texture) {
    m_source = sourceRect;
    m_margins = margins;
    setTexture(texture);
    m_panelColor = 0xFFFFFFFFu;
    m_geometryDirty = true;
}

void AXPrim9Slice2D::setWidth(float width) {
    // The panel cannot become narrower than its two side margins, so the middle run is at least
    // zero wide.
    m_width = std::max(width, m_margins[0] + m_margins[2]);
    m_geometryDirty = true;
}

void AXPrim9Slice2D::setHeight(float height) {
    m_height = std::max(height, m_margins[1] + m_margins[3]);
    m_geometryDirty = true;
}

void AXPrim9Slice2D::layOut(bool wrap) {
    const std::vector<Span> columns = spansOf(m_width, m_source[0], m_source[2], m_margins[0], m_margins[2], wrap);
    const std::vector<Span> rows = spansOf(m_height, m_source[1], m_source[3], m_margins[1], m_margins[3], wrap);
    vxgl::CDX11Texture* texture = getTexture();
    releaseVertices();
    // Counted in 64 bits, so the product is compared with the limit before it is narrowed. An
    // empty or too large grid leaves the panel without vertices, the old ones being released
    // already.
    const uint64_t cells = uint64_t(columns.size()) * rows.size();
    if (cells == 0 || cells > kMaxQuads || !makeQuads(uint32_t(cells), texture))
        return;
    // Texel sizes from the texture object, else from the texture file's record.
    float tw = texture != nullptr && texture->getWidth() > 0 ? float(texture->getWidth()) : 1.0f;
    // A missing or zero size becomes 1, which keeps the divisions for the texture coordinates
    // valid.
    float th = texture != nullptr && texture->getHeight() > 0 ? float(texture->getHeight()) : 1.0f;
    if (const vxgl::S_TEXTURE_DATA* record = texture == nullptr ? getTextureRecord() : nullptr) {
        tw = record->width > 0 ? float(record->width) : 1.0f;
        th = record->height > 0 ? float(record->height) : 1.0f;
    }
    uint32_t q = 0;
    float y = 0.0f;
    for (const Span& row : rows) {
        float x = 0.0f;
        for (const Span& column : columns) {
            setQuad(q, Vector3(x, y, 0.0f), Vector3(column.size, row.size, 0.0f));
            // Texels become fractions of the texture: an 8-texel edge at origin 0 of a 256-wide
            // texture spans 0 to 0.03125.
            setQuadUV(q, Vector2(column.from / tw, row.from / th), Vector2(column.to / tw, row.to / th));
            ++q;
            x += column.size;
        }
        y += row.size;
    }
}

int32_t AXPrim9Slice2D::drawColored(vxgl::CDX11SynergisticGraphicsContext* context) {
    // layOut writes positions and texture coordinates only, so fresh quads get their colour here.
    for (uint32_t q = 0; q < getQuadCount(); ++q)
        setQuadColor(q, m_panelColor);
    return AXPrimQuads2D::draw(context);
}

void AXPrim9Wrap2D::build(vxgl::CDX11SynergisticGraphicsContext*) {
    if (!m_geometryDirty)
        return;
    // Cleared even if the layout yields no quads, so a failed layout is not repeated until a
    // setter marks the geometry again.
    m_geometryDirty = false;
    layOut(true);
}

int32_t AXPrim9Wrap2D::draw(vxgl::CDX11SynergisticGraphicsContext* context) {
    // Nothing is drawn from an outdated layout: build must run after a setter and before the draw.
    if (m_geometryDirty)
        return 0;
    return drawColored(context);
}

void AXPrim9Stretch2D::build(vxgl::CDX11SynergisticGraphicsContext*) { layOut(false); }

int32_t AXPrim9Stretch2D::draw(vxgl::CDX11SynergisticGraphicsContext* context) {
    // Unlike the wrapping panel, this one lays itself out on demand. build leaves the flag alone,
    // so it is cleared here.
    if (m_geometryDirty) {
        build(context);
        m_geometryDirty = false;
    }
    return drawColored(context);
}

} // namespace ambrix
