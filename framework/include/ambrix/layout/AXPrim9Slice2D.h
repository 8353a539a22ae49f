// Nine-slice panels: a resizable panel from one rectangle of a texture whose corners keep their
// size while the edges and the centre fill the rest, repeated in tiles (wrap) or stretched.
#pragma once

#include <cstdint>

#include "ambrix/layout/AXPrimShapes2D.h"

namespace ambrix {

class AXPrim9Slice2D : public AXPrimQuads2D {
public:
    // Panel sizes come from UI files: a panel needing more cells than this has none.
    static constexpr uint32_t kMaxQuads = 4096;

    // The source rectangle (x, y, width, height) and the margins (left, top, right, bottom) in
    // texels; resets the panel colour to white and asks for a rebuild.
    void setNineSlice(const Vector4& sourceRect, const Vector4& margins, vxgl::CDX11Texture* texture);
    // Raised to left + right (top + bottom) when smaller; asks for a rebuild.
    void setWidth(float width);
    void setHeight(float height);
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    // Only the panel colour: every quad gets it at each draw.
    void setColor(uint32_t rgba) override { m_panelColor = rgba; }
    bool isGeometryDirty() const { return m_geometryDirty; }

protected:
    // Lays the cells out; a middle run of `tile` cells (wrap) or of one stretched cell.
    void layOut(bool wrap);
    int32_t drawColored(vxgl::CDX11SynergisticGraphicsContext* context);

    Vector4 m_source{0.0f, 0.0f, 1.0f, 1.0f};
    Vector4 m_margins{0.0f, 0.0f, 0.0f, 0.0f};
    float m_width = 0.0f;
    float m_height = 0.0f;
    bool m_geometryDirty = false;
    uint32_t m_panelColor = 0xFFFFFFFFu;
};

// Edges and centre repeat the middle strip; the last tile is cut short.
class AXPrim9Wrap2D : public AXPrim9Slice2D {
public:
    // Builds only when the geometry changed, and clears the flag.
    void build(vxgl::CDX11SynergisticGraphicsContext* context);
    // A panel changed but not rebuilt draws nothing this frame.
    int32_t draw(vxgl::CDX11SynergisticGraphicsContext* context) override;
};

// Edges and centre stretch the middle strip across.
class AXPrim9Stretch2D : public AXPrim9Slice2D {
public:
    // Always builds; draw clears the flag.
    void build(vxgl::CDX11SynergisticGraphicsContext* context);
    // Rebuilds first when the geometry changed.
    int32_t draw(vxgl::CDX11SynergisticGraphicsContext* context) override;
};

} // namespace ambrix
