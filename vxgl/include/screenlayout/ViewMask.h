// A view mask: a rectangle that layers and controls draw into the stencil buffer, so that later
// panes which use the mask are drawn only inside (or, inverted, outside) it. It records itself
// into a display list as a draw information of kind 2 with its own quad; the renderer gives each
// recorded mask one stencil bit in recording order.
#pragma once

#include <cstdint>

#include "screenlayout/DrawInfo.h"
#include "screenlayout/PaneBase.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
class CDX11SynergisticGraphicsContext;
}

namespace vxgl::scl {

// The stencil has eight bits: mask index i owns bit i, and masks from the ninth on own none.
inline constexpr int32_t kViewMaskStencilBits = 8;
inline uint32_t viewMaskStencilBit(int32_t index) {
    return index >= 0 && index < kViewMaskStencilBits ? 1u << index : 0u;
}
// Records the states under which the next draws write the mask's stencil bit (depth off, blending
// of target 0 on, alpha test off, the bit replaced wherever a pixel passes). The write mask is
// 1 << index; a mask from the ninth on writes with reference and read mask 0. Each setter records
// only a change, so a second set-up of the same bit records nothing.
void setupViewMaskStencilWrite(CDX11SynergisticGraphicsContext* context, int32_t index);
// Records the stencil test of the mask's bit: draws land inside the mask (comparison equal) or
// outside it (not equal), and leave the stencil unchanged. A draw information's "mask inverted"
// flag asks for the inside test.
void setupViewMaskStencilTest(CDX11SynergisticGraphicsContext* context, int32_t index, bool inside);

class CViewMask final : public IDrawingObject, public CResource {
public:
    // Allocated with 16-byte alignment (tag 40) and freed through the allocator; null on failure.
    static CViewMask* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    // Records the mask into the master (nothing while disabled); false when the packet is refused.
    bool draw(CLayoutDisplayListMaster* master) override;

    void setEnabled(uint8_t enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled != 0; }
    // Panes under an inverted mask are tested for the inside of the rectangle (see
    // setupViewMaskStencilTest).
    void setInverted(bool inverted) { m_inverted = inverted; }
    bool isInverted() const { return m_inverted; }
    void setParentMatrix(const Matrix4& matrix) { m_parent = matrix; }
    // The mask's draw information as a renderer reads it (kind 2, its inversion).
    const ISpriteDrawInfo* getDrawInfo() {
        m_info.maskInverted = m_inverted ? 1 : 0;
        return &m_info;
    }

    S_FLOAT_VECTOR4 position;
    int16_t size[2] = {100, 100};
    uint8_t pivot = 0x11;

private:
    // Writes the mask's quad: its size about its pivot, white, unit texture coordinates.
    class CMaskGraphicsResource final : public IGraphicsResource {
    public:
        bool writeVertices(CLayoutDisplayListMaster* master) override;
        bool canCopy() const override { return true; }
        IGraphicsResource* copyTo(void* memory) const override;
        uint64_t getCopySize() const override { return sizeof(CMaskGraphicsResource); }

        float size[2] = {100.0f, 100.0f};
        uint8_t pivot = 0x11;
    };

    explicit CViewMask(IMemoryAllocator* allocator);
    ~CViewMask() override = default;

    IMemoryAllocator* m_allocator;
    Matrix4 m_parent;
    prvt::CSpriteDrawInfo m_info;
    CMaskGraphicsResource m_resource;
    uint8_t m_enabled = 1;
    bool m_inverted = false;
};

} // namespace vxgl::scl
