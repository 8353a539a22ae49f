// A view mask: a rectangle that layers and controls draw into the stencil buffer, so that later
// panes which use the mask are drawn only inside (or, inverted, outside) it. It records itself
// into a display list as a draw information of kind 2 with its own quad; the renderer gives each
// recorded mask one stencil bit in recording order.
#pragma once

#include <cstdint>

#include "screenlayout/DrawInfo.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/PaneBase.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

struct VxglProbe;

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

class CViewMask;

namespace prvt {

// The graphics resource of a view mask. The live form writes the owner's rectangle; the copy a
// display list draws carries a corner record taken from the owner when it was copied. Its quad
// has no texture and zero colours: only the stencil bit it writes matters, and the colour target
// is left as it was.
class CViewMaskGraphicsResource final : public IGraphicsResource {
public:
    // Flag bits: the resource owns a corner record; the record's corner sets are rotated.
    static constexpr uint8_t kFlagOwnsRecord = 1;
    static constexpr uint8_t kFlagRotatedCorners = 2;
    // A record whose kind is not this one writes nothing.
    static constexpr uint8_t kRecordKind = 4;
    // The corner sets a record may carry; the quad takes the first three as its coordinate sets.
    static constexpr uint32_t kMaxCornerSets = 12;

    // One corner set: four (x, y) corners, top-left, top-right, bottom-left, bottom-right.
    struct S_CORNER_SET {
        S_UV corners[4];
    };
    static_assert(sizeof(S_CORNER_SET) == 32);
    // How a set of a rotated record turns: degrees about its centre, then a translation.
    struct S_CORNER_SET_ROTATION {
        float degrees = 0.0f;
        float translate[2] = {0.0f, 0.0f};
    };
    // Stored right after a copied resource and followed by its corner storage.
    struct S_CORNER_RECORD {
        const S_CORNER_SET_ROTATION* rotations;  // one per set; null: none (a copy holds none)
        S_CORNER_SET* sets;                       // the storage right after the record
        int16_t size[2];
        uint8_t kind;
        uint8_t setCount;
        uint8_t unused;
        uint8_t ownerPivot;
        uint32_t colours[4];
    };

    explicit CViewMaskGraphicsResource(const CViewMask* owner) : m_owner(owner) {}
    ~CViewMaskGraphicsResource() override = default;

    bool writeVertices(CLayoutDisplayListMaster* master) override;
    bool canCopy() const override { return true; }
    // A resource of the same owner with a record of the owner's size and pivot and no sets.
    IGraphicsResource* copyTo(void* memory) const override;
    // The resource and its record, with no corner storage.
    uint64_t getCopySize() const override;

    const S_CORNER_RECORD* getCornerRecord() const { return m_record; }
    uint8_t getFlags() const { return m_flags; }

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    const CViewMask* m_owner;
    S_CORNER_RECORD* m_record = nullptr;
    uint8_t m_flags = 0;
};

} // namespace prvt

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
    prvt::CViewMaskGraphicsResource* getGraphicsResource() { return &m_resource; }

    S_FLOAT_VECTOR4 position;
    int16_t size[2] = {100, 100};
    uint8_t pivot = 0x11;

private:
    explicit CViewMask(IMemoryAllocator* allocator);
    ~CViewMask() override = default;

    IMemoryAllocator* m_allocator;
    Matrix4 m_parent;
    prvt::CSpriteDrawInfo m_info;
    prvt::CViewMaskGraphicsResource m_resource;
    uint8_t m_enabled = 1;
    bool m_inverted = false;
};

} // namespace vxgl::scl
