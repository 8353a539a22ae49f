// The concrete panes a layout creates by kind: null panes (grouping and placement only), picture
// panes and window panes (the pane itself and its nine frame parts). Each carries a blend block
// per part, so its alpha animates and multiplies down the tree; texture stages, quads and frames
// are drawn by the picture renderer, which adds them on top of these.
#pragma once

#include "screenlayout/PaneBase.h"

namespace vxgl::scl {

// A pane with a blend block for each of its parts.
class CBlendedPane : public CPaneBase {
public:
    static constexpr uint8_t kMaxParts = 10;

    CBlendedPane(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, uint8_t kind, Matrix4* world,
                 Matrix4* local, bool growable, uint8_t partCount, CLayout* layout)
        : CPaneBase(owner, name, kind, world, local, growable, partCount, layout) {}

    S_BLEND_INFO* getBlendInfo(uint32_t part) override { return part < getPartCount() ? &m_blend[part] : nullptr; }
    uint32_t* getInterpolationColours(uint32_t part) override {
        return part < getPartCount() ? m_interpolation[part] : nullptr;
    }
    uint32_t getVertexColourCount() const override { return 4; }
    uint32_t getVertexColour(uint32_t corner) const override { return corner < 4 ? m_vertexColours[corner] : 0; }
    void setVertexColour(uint32_t corner, uint32_t colour) override {
        if (corner < 4)
            m_vertexColours[corner] = colour;
    }

private:
    S_BLEND_INFO m_blend[kMaxParts];
    uint32_t m_interpolation[kMaxParts][2] = {{0u, 0x01010101u}, {0u, 0x01010101u}, {0u, 0x01010101u},
                                              {0u, 0x01010101u}, {0u, 0x01010101u}, {0u, 0x01010101u},
                                              {0u, 0x01010101u}, {0u, 0x01010101u}, {0u, 0x01010101u},
                                              {0u, 0x01010101u}};
    uint32_t m_vertexColours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

class CNullPane final : public CBlendedPane {
public:
    CNullPane(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, Matrix4* world, Matrix4* local,
              bool growable, CLayout* layout)
        : CBlendedPane(owner, name, KIND_NULL, world, local, growable, 1, layout) {}
    bool supportsAnimationGroup(int32_t part, int32_t group) const override {
        return part == 0 && group >= 0 && group <= 2;
    }
};

class CPicturePane final : public CBlendedPane {
public:
    CPicturePane(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, Matrix4* world, Matrix4* local,
                 bool growable, CLayout* layout)
        : CBlendedPane(owner, name, KIND_PICTURE, world, local, growable, 1, layout) {}
    bool supportsAnimationGroup(int32_t part, int32_t group) const override {
        return part == 0 && group >= 0 && group <= 6;
    }
};

class CWindowPane final : public CBlendedPane {
public:
    static constexpr uint8_t kPartCount = 10;
    CWindowPane(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, Matrix4* world, Matrix4* local,
                bool growable, CLayout* layout)
        : CBlendedPane(owner, name, KIND_WINDOW, world, local, growable, kPartCount, layout) {}
    bool supportsAnimationGroup(int32_t part, int32_t group) const override {
        return part >= 0 && part < kPartCount && ((group >= 0 && group <= 2) || (group == 6 && part == 0));
    }
};

} // namespace vxgl::scl
