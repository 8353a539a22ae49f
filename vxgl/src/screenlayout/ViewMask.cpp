// View masks: their draw information and quad.
#include "screenlayout/ViewMask.h"

#include <cmath>
#include <cstring>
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

CViewMask::CViewMask(IMemoryAllocator* allocator) : m_allocator(allocator), m_resource(this) {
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
    return master->addDrawInfo(&m_resource, &m_info, true);
}

namespace prvt {

namespace {
constexpr uint64_t roundUp16(uint64_t bytes) { return (bytes + 15u) & ~uint64_t(15u); }

// Turns a set about its centre (the middle of its diagonal) by the rotation about z whose
// quaternion has half the angle, then moves it by the set's translation.
void rotateCornerSet(CViewMaskGraphicsResource::S_CORNER_SET* set,
                     const CViewMaskGraphicsResource::S_CORNER_SET_ROTATION& rotation) {
    const float half = rotation.degrees * 3.14159265358979f / 180.0f * 0.5f;
    const float qz = std::sin(half);
    const float qw = std::cos(half);
    const float c = qw * qw - qz * qz;
    const float s = 2.0f * qw * qz;
    const float cx = (set->corners[0].u + set->corners[3].u) * 0.5f;
    const float cy = (set->corners[0].v + set->corners[3].v) * 0.5f;
    for (S_UV& corner : set->corners) {
        const float x = corner.u - cx;
        const float y = corner.v - cy;
        corner.u = x * c - y * s + cx + rotation.translate[0];
        corner.v = x * s + y * c + cy + rotation.translate[1];
    }
}
} // namespace

uint64_t CViewMaskGraphicsResource::getCopySize() const {
    return roundUp16(sizeof(CViewMaskGraphicsResource)) + roundUp16(sizeof(S_CORNER_RECORD));
}

IGraphicsResource* CViewMaskGraphicsResource::copyTo(void* memory) const {
    if (memory == nullptr || m_owner == nullptr)
        return nullptr;
    std::memset(memory, 0, getCopySize());
    auto* copy = new (memory) CViewMaskGraphicsResource(m_owner);
    auto* record = reinterpret_cast<S_CORNER_RECORD*>(static_cast<uint8_t*>(memory) +
                                                      roundUp16(sizeof(CViewMaskGraphicsResource)));
    record->rotations = nullptr;
    record->sets = reinterpret_cast<S_CORNER_SET*>(reinterpret_cast<uint8_t*>(record) + roundUp16(sizeof(*record)));
    record->size[0] = m_owner->size[0];
    record->size[1] = m_owner->size[1];
    record->kind = kRecordKind;
    record->setCount = 0;
    record->ownerPivot = m_owner->pivot;
    copy->m_record = record;
    copy->m_flags = kFlagOwnsRecord;
    return copy;
}

bool CViewMaskGraphicsResource::writeVertices(CLayoutDisplayListMaster* master) {
    if (master == nullptr)
        return false;
    S_CORNER_SET sets[kMaxCornerSets] = {};
    uint32_t colours[4] = {0u, 0u, 0u, 0u};
    float size[2];
    uint8_t pivot;
    if ((m_flags & kFlagOwnsRecord) != 0 && m_record != nullptr) {
        const S_CORNER_RECORD& record = *m_record;
        // A record of another kind, or with more sets than the quad's block holds, writes nothing.
        if (record.kind != kRecordKind || record.setCount > kMaxCornerSets ||
            (record.setCount != 0 && record.sets == nullptr))
            return false;
        size[0] = float(record.size[0]);
        size[1] = float(record.size[1]);
        pivot = record.ownerPivot;
        std::memcpy(colours, record.colours, sizeof(colours));
        if (record.setCount != 0)
            std::memcpy(sets, record.sets, sizeof(S_CORNER_SET) * record.setCount);
        if ((m_flags & kFlagRotatedCorners) != 0 && record.rotations != nullptr)
            for (uint32_t i = 0; i < record.setCount; ++i)
                rotateCornerSet(&sets[i], record.rotations[i]);
    } else {
        if (m_owner == nullptr)
            return false;
        size[0] = float(m_owner->size[0]);
        size[1] = float(m_owner->size[1]);
        pivot = m_owner->pivot;
    }
    S_UV coords[3][4];
    for (uint32_t set = 0; set < 3; ++set)
        std::memcpy(coords[set], sets[set].corners, sizeof(coords[set]));
    return master->appendQuad(size, pivot, coords, colours);
}

} // namespace prvt

} // namespace vxgl::scl
