// View masks: their draw information and quad.
#include "screenlayout/ViewMask.h"

#include <new>

#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"

namespace vxgl::scl {

namespace {
// Stencil comparison codes (never, less, equal, less-equal, greater, not-equal, greater-equal,
// always) and operation codes (keep, zero, replace).
constexpr uint32_t kMaskStencilEqual = 2;
constexpr uint32_t kMaskStencilNotEqual = 5;
constexpr uint32_t kMaskStencilAlways = 7;
constexpr uint32_t kMaskStencilKeep = 0;
constexpr uint32_t kMaskStencilReplace = 2;

// The write mask of a mask index (none outside 0..31). The stencil keeps its low eight bits, so
// from the ninth mask on the write mask, reference and read mask are all 0.
uint32_t maskWriteBits(int32_t index) { return index >= 0 && index < 32 ? 1u << index : 0u; }
} // namespace

void setupViewMaskStencilWrite(CDX11SynergisticGraphicsContext* context, int32_t index) {
    const uint32_t bits = maskWriteBits(index);
    context->setDepthTestEnable(false);
    context->setDepthWriteEnable(false);
    context->setRenderState25(true);
    context->setRenderState27(kMaskStencilKeep, kMaskStencilReplace, kMaskStencilReplace);
    context->setBlendEnable(0, true);
    context->setAlphaTestEnable(false);
    context->setRenderState28(bits);
    context->setRenderState26(kMaskStencilAlways, bits & 0xFFu, bits & 0xFFu);
}

void setupViewMaskStencilTest(CDX11SynergisticGraphicsContext* context, int32_t index, bool inside) {
    const uint32_t bit = viewMaskStencilBit(index);
    context->setRenderState25(true);
    context->setRenderState26(inside ? kMaskStencilEqual : kMaskStencilNotEqual, bit, bit);
    context->setRenderState28(bit);
    // The write set-up replaces on pass; tested draws must leave the bits alone.
    context->setRenderState27(kMaskStencilKeep, kMaskStencilKeep, kMaskStencilKeep);
}

CViewMask* CViewMask::create(IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAlignedZero(sizeof(CViewMask), 16, prvt::layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    return new (memory) CViewMask(allocator);
}

CViewMask::CViewMask(IMemoryAllocator* allocator) : m_allocator(allocator) {
    m_parent = Matrix4::identity();
    m_info.kind = kDrawKindViewMask;
    m_info.drawType = kDrawTypeGeometry;
    m_info.shaderParameters = 0;
    m_info.textureCount = 0;
    m_info.blendInfo.blendDescription = 0x00554400u;
    m_info.blendInfo.alphaTestFunction = 7;
}

void CViewMask::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CViewMask();
    if (allocator != nullptr)
        allocator->free(this);
}

bool CViewMask::draw(CLayoutDisplayListMaster* master) {
    if (m_enabled == 0 || master == nullptr)
        return true;
    // The mask's place: its position moved into the parent's space (row vectors).
    Matrix4& world = m_info.matrix();
    world = m_parent;
    for (int c = 0; c < 4; ++c)
        world.at(3, c) = m_parent.at(3, c) + position.x * m_parent.at(0, c) + position.y * m_parent.at(1, c) +
                         position.z * m_parent.at(2, c);
    m_info.maskInverted = m_inverted ? 1 : 0;
    m_resource.size[0] = float(size[0]);
    m_resource.size[1] = float(size[1]);
    m_resource.pivot = pivot;
    return master->addDrawInfo(&m_resource, &m_info, true);
}

bool CViewMask::CMaskGraphicsResource::writeVertices(CLayoutDisplayListMaster* master) {
    static const S_UV kUnit[3][4] = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}},
                                     {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
                                     {{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    static const uint32_t kWhite[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    return master != nullptr && master->appendQuad(size, pivot, kUnit, kWhite);
}

IGraphicsResource* CViewMask::CMaskGraphicsResource::copyTo(void* memory) const {
    if (memory == nullptr)
        return nullptr;
    auto* copy = new (memory) CMaskGraphicsResource();
    copy->size[0] = size[0];
    copy->size[1] = size[1];
    copy->pivot = pivot;
    return copy;
}

} // namespace vxgl::scl
