// A grass block's blades: the level of detail, the blade budget, the pool slot and the two builds.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/grass/GrassScene.h"
#include "vxgl/math/ScalarMath.h"

namespace vxgl::grass {

namespace {

// Blade counts are per square metre; areas are in scene units (hundredths of a metre) squared.
constexpr float kSquareMetre = 10000.0f;

// Normals for a blade's left and right edges. build picks one row by m_normalMode and gives the
// first to even corners, the second to odd ones.
struct S_NORMAL_TEMPLATE {
    float left[3];
    float right[3];
};
constexpr S_NORMAL_TEMPLATE kNormalTemplates[3] = {
    {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    {{-0.8660254f, 0.5f, 0.0f}, {0.8660254f, 0.5f, 0.0f}},
    {{0.0f, 0.70710677f, 0.70710677f}, {0.0f, 0.70710677f, 0.70710677f}},
};

// A blade count from an area, a share and a density, clamped before the truncation so that no
// density from a file can overflow it.
uint32_t bladeCount(float area, float share, float density, uint32_t limit) {
    // A cell of 400 by 400 units has an area of 160000; at full share and a density of 50 that
    // gives 160000 * 1 * 50 / 10000 = 800 blades.
    const float count = area * share * density / kSquareMetre;
    // Written as a negated test so that NaN, which fails every ordered comparison, also ends up as
    // zero blades.
    if (!(count > 0.0f))
        return 0;
    return count >= float(limit) ? limit : uint32_t(count);
}

// Takes a pool slot for `bytes`: free slots met on the way give up their old buffers, and the
// first free slot the memory allows gets a new dynamic buffer. -1 when none does.
int32_t takePoolSlot(S_POOL_SLOT* pool, uint32_t count, CDX11GraphicsDevice* device, uint32_t vertices,
                     uint32_t bytes, int64_t memoryAllowed, int64_t* blockBufferBytes) {
    if (pool == nullptr || device == nullptr || blockBufferBytes == nullptr)
        return -1;
    for (uint32_t n = 0; n < count; ++n) {
        S_POOL_SLOT& slot = pool[n];
        if (slot.state != S_POOL_SLOT::FREE)
            continue;
        // A slot that came back from retirement still owns its old buffer. The buffer goes only
        // here, and its bytes leave the running total before the memory test below.
        if (slot.buffer != nullptr) {
            slot.buffer->release();
            slot.buffer = nullptr;
            *blockBufferBytes -= slot.byteSize;
            slot.byteSize = 0;
            slot.vertexCount = 0;
        }
        // A negative allowance means no limit. Otherwise the search goes on, since a later free
        // slot may give memory back: with 100000 allowed, 90000 in use and 20000 wanted, this slot
        // is passed over, but a next one releasing 15000 brings the sum to 95000 and is taken.
        if (memoryAllowed >= 0 && memoryAllowed < *blockBufferBytes + int64_t(bytes))
            continue;
        slot.buffer = device->createVertexStream(nullptr, bytes, 1);
        // The slot is still FREE and empty at this point, so a failed creation needs no undoing.
        if (slot.buffer == nullptr)
            return -1;
        slot.vertexCount = vertices;
        slot.byteSize = bytes;
        slot.state = S_POOL_SLOT::IN_USE;
        slot.retireDelay = 0;
        *blockBufferBytes += bytes;
        return int32_t(n);
    }
    return -1;
}

// The defaults leave a blade unchanged. A dropped blade is not written, though the caller still
// spends its random draws.
struct S_BLADE_SHAPE {
    float widthFactor = 1.0f;
    float heightFactor = 1.0f;
    bool dropped = false;
};

// Edge thinning and resizing of one blade at (rx, rz) of its cell; the drop tests draw from the
// placement generator.
S_BLADE_SHAPE shapeBlade(uint8_t flags, float thinning, float rx, float rz, uint32_t blade,
                         const S_ELEMENT_PARAMETERS& element, uint32_t& placement) {
    S_BLADE_SHAPE shape;
    const float keep = 1.0f - thinning;
    // Maps the outer band of the cell to 0 to 1: with thinning 0.25, keep is 0.75, and a blade at
    // e = 0.9 gets 0.15 / 0.25 = 0.6.
    const auto share = [keep](float e) { return std::fabs((e - keep) / (1.0f - keep)); };
    // Blade 0 of an element is exempt from dropping. A keep of 1 is shut out because share would
    // divide by zero.
    if (blade != 0 && keep >= 0.0f && keep < 1.0f) {
        // The low flag bits come from CScene::getEdgeFlags and mean that the neighbour has grass:
        // 0x08 and 0x04 for the next and previous column, 0x02 and 0x01 for the next and previous
        // row. A clear bit makes that side open, and blades there thin out towards the border.
        const bool openX = ((flags & 0x08) == 0 && rx >= 0.5f) || ((flags & 0x04) == 0 && rx < 0.5f);
        if (openX) {
            const float e = std::fabs(rx - 0.5f) * 2.0f;
            // A value is drawn only inside the band, so the number of draws depends on flags and
            // position. Adding or reordering draws here moves the blades that follow in the same
            // element.
            if (e > keep)
                shape.dropped = share(e) > drawGrassValue(placement);
        }
        const bool openZ = ((flags & 0x02) == 0 && rz >= 0.5f) || ((flags & 0x01) == 0 && rz < 0.5f);
        if (!shape.dropped && openZ) {
            const float e = std::fabs(rz - 0.5f) * 2.0f;
            if (e > keep)
                shape.dropped = share(e) > drawGrassValue(placement);
        }
    }
    // The high flag bits mark a neighbour with a different grass; near that side the blade is
    // resized instead of dropped. With an edge width scale of 0.5 and t = 0.6 the width factor is
    // -0.5 * 0.6 + 1 = 0.7. Where both axes qualify, the z result replaces the x result.
    const auto resize = [&](float r, uint8_t highBit, uint8_t lowBit) {
        const bool other = ((flags & highBit) != 0 && r >= 0.5f) || ((flags & lowBit) != 0 && r < 0.5f);
        const float e = std::fabs(r - 0.5f) * 2.0f;
        if (!other || !(e > keep))
            return;
        const float t = share(e);
        shape.widthFactor = (element.edgeWidthScale - 1.0f) * t + 1.0f;
        shape.heightFactor = (element.edgeHeightScale - 1.0f) * t + 1.0f;
    };
    resize(rx, 0x80, 0x40);
    resize(rz, 0x20, 0x10);
    return shape;
}

} // namespace

CBlock::~CBlock() {
    // The pool slot must be handed back while the block still knows it; after that the reference
    // to the type is dropped.
    releaseBlades();
    setType(nullptr);
}

void CBlock::setType(CGrassResource* type) { replaceReference(m_type, type); }

// Null while the block has no pool slot, which is the case in array mode and after a failed or
// released build.
CDX11VertexStream* CBlock::getVertexBuffer() const {
    if (m_pool == nullptr || m_poolSlot < 0 || uint32_t(m_poolSlot) >= m_poolSlots)
        return nullptr;
    return m_pool[m_poolSlot].buffer;
}

void CBlock::freeArrays() {
    // The allocator remembered by buildArrays is the one that must take the arrays back. While it
    // is null no array has been allocated.
    if (m_arrayAllocator != nullptr)
        for (float** array : {&m_positions, &m_widthFactors, &m_heightFactors, &m_fadeDistances})
            if (*array != nullptr)
                m_arrayAllocator->free(*array);
    m_positions = m_widthFactors = m_heightFactors = m_fadeDistances = nullptr;
}

// Does not free the vertex buffer: the slot turns RETIRING, CScene::ageRetiringSlots later makes
// it FREE, and takePoolSlot releases the buffer when it reuses the slot. The block keeps its cell,
// seed and type, so it can be built again straight away. Calling this twice is harmless, as the
// slot index is already -1.
void CBlock::releaseBlades() {
    if (m_pool != nullptr && m_poolSlot >= 0 && uint32_t(m_poolSlot) < m_poolSlots) {
        m_pool[m_poolSlot].state = S_POOL_SLOT::RETIRING;
        m_pool[m_poolSlot].retireDelay = CScene::kRetireUpdates;
    }
    m_poolSlot = -1;
    freeArrays();
    m_built = 0;
    m_bladeCount = 0;
    std::fill(std::begin(m_elementBlades), std::end(m_elementBlades), 0u);
}

// Picks the first level whose reach covers the block; a negative threshold has no end. With a draw
// distance of 5000 and fractions 0.4 and -1, a block at 1500 lies within 2000 and gets level 0,
// while one at 2500 gets level 1.
int32_t CBlock::getLodLevel(const S_LOD_ENTRY* lod, float drawDistance) const {
    for (int32_t j = 0; j < 2; ++j) {
        const float threshold = drawDistance * lod[j].distanceFraction;
        if (threshold < 0.0f || threshold >= m_distance)
            return j;
    }
    return 0;
}

// Horizontal distance from the cell's centre; height plays no part. The result is stored because
// getLodLevel and the sort in CScene::update read it, so it has to run before a build.
float CBlock::computeDistance(float x, float z) {
    const float dx = m_origin.x() + m_cellWidth * 0.5f - x;
    const float dz = m_origin.z() + m_cellDepth * 0.5f - z;
    m_distance = std::sqrt(dx * dx + dz * dz);
    return m_distance;
}

// Shared first half of both builds: settles the level, clears old blades, seeds the generators and
// counts blades. False means either that the present blades still hold or that nothing grows here,
// so callers must stop without touching the block.
bool CBlock::prepareBuild(const S_BUILD_CONTEXT& context, bool vertexMode, uint32_t* budget, uint32_t counts[],
                          uint32_t nearCounts[], uint32_t seeds[]) {
    const int32_t level = getLodLevel(context.lod, context.drawDistance);
    if (m_built != 0) {
        // A built vertex block is left alone while its level stays the same. Array blocks are
        // redone each time unless the context asks to keep them.
        if (vertexMode || context.keepUnchanged) {
            if (level == m_lodLevel)
                return false;
        }
        releaseBlades();
    }
    m_lodLevel = level;
    S_GRASS_GENERATORS& generators = grassGenerators();
    // Both generators restart from the cell's seed, so a cell grows the same blades whenever it is
    // rebuilt with the same settings and whatever was built before it.
    generators.placement = uint32_t(m_seed);
    if (vertexMode)
        generators.flip = uint32_t(m_seed);
    const uint32_t elements = m_type != nullptr ? std::min(m_type->getElementCount(), kMaxElements) : 0;
    for (uint32_t k = 0; k < elements; ++k) {
        // Elements get seeds of their own up front. The number of draws one element makes
        // therefore cannot shift the blades of the next.
        drawGrassValue(generators.placement);
        seeds[k] = generators.placement >> 16;
    }
    std::fill(std::begin(m_elementBlades), std::end(m_elementBlades), 0u);
    const float area = m_cellWidth * m_cellDepth;
    // Summed in 64 bits, then capped at the block's limit, so several large elements cannot wrap
    // the total.
    uint64_t total = 0;
    for (uint32_t k = 0; k < elements; ++k) {
        const float density = m_type->getElement(k)->getParameters().density;
        counts[k] = bladeCount(area, context.lod[level].densityFraction, density, context.maxBladesPerBlock);
        // The count this element would have at level 1. At level 0, blades from this index on are
        // the extra ones that the coarser level lacks.
        nearCounts[k] = bladeCount(area, context.lod[1].densityFraction, density, context.maxBladesPerBlock);
        total += counts[k];
    }
    *budget = uint32_t(std::min<uint64_t>(total, context.maxBladesPerBlock));
    return *budget != 0;
}

// The blades of both modes, handed to a writer per blade that is kept.
template <class Write>
static uint32_t generateBlades(const CBlock& block, const S_BUILD_CONTEXT& context, bool vertexMode, uint32_t budget,
                               const uint32_t counts[], const uint32_t nearCounts[], const uint32_t seeds[],
                               float cellWidth, float cellDepth, float elementScale, uint8_t edgeProcessing,
                               float edgeThinning, uint32_t elementBlades[], Write&& write) {
    S_GRASS_GENERATORS& generators = grassGenerators();
    const CGrassResource* type = block.getType();
    const int32_t level = block.getLevel();
    const float threshold0 = context.drawDistance * context.lod[0].distanceFraction;
    // The level switches on the distance to the cell's centre, but blades can stand half a cell
    // nearer. With a threshold of 2000 and a cell of 400, the extra blades get a fade distance of
    // 1800. When the cell is too large for this, the plain threshold is used.
    float nearFade = threshold0 - std::max(cellWidth, cellDepth) * 0.5f;
    if (nearFade < 0.0f)
        nearFade = threshold0;
    const bool flips = vertexMode && level == 0 && context.flipRatio > 0.0f;
    const bool edges = edgeProcessing != 0 && edgeThinning > 0.0f;
    const Vector4& origin = block.getOrigin();
    uint32_t written = 0;
    const uint32_t elements = std::min(type->getElementCount(), CBlock::kMaxElements);
    // The budget is checked in both loops because the output was sized for it. Earlier elements
    // use it first, so the last ones lose blades when it runs short.
    for (uint32_t k = 0; k < elements && written < budget; ++k) {
        const S_ELEMENT_PARAMETERS& element = type->getElement(k)->getParameters();
        generators.placement = seeds[k];
        for (uint32_t i = 0; i < counts[k] && written < budget; ++i) {
            float fade = context.drawDistance;
            if (level == 0 && i >= nearCounts[k])
                fade = nearFade;
            // The sign of the fade distance carries the flip, while its size stays the same. Flips
            // draw from their own generator, so turning them on does not move any blade.
            if (flips && context.flipRatio > drawGrassValue(generators.flip))
                fade = -fade;
            const float rx = drawGrassValue(generators.placement);
            const float rz = drawGrassValue(generators.placement);
            S_BLADE_SHAPE shape;
            if (edges)
                shape = shapeBlade(block.getEdgeFlags(), edgeThinning, rx, rz, i, element, generators.placement);
            const float x = origin.x() + rx * cellWidth;
            const float z = origin.z() + rz * cellDepth;
            float y = origin.y();
            // Dropped blades skip the height callback, as their y is not used.
            if (!shape.dropped && context.heightCallback != nullptr)
                y += context.heightCallback(x, z, context.heightUser);
            // Drawn before the dropped blade is skipped, so it uses up its width and height values
            // like a kept one.
            const float rw = drawGrassValue(generators.placement);
            const float rh = drawGrassValue(generators.placement);
            if (shape.dropped)
                continue;
            const float halfWidth = (rw * element.widthRange + element.widthMin) * elementScale * 0.5f * shape.widthFactor;
            const float height = (rh * element.heightRange + element.heightMin) * elementScale * shape.heightFactor;
            // The index counts kept blades, not tried ones, so the output has no gaps where blades
            // were dropped.
            write(written, element, x, y, z, fade, halfWidth, height, shape);
            ++elementBlades[k];
            ++written;
        }
    }
    return written;
}

// Vertex mode: fills a pooled dynamic buffer with four vertices per blade. On failure the block
// stays unbuilt, so a later build tries again from the start.
bool CBlock::build(const S_BUILD_CONTEXT& context) {
    uint32_t budget = 0;
    uint32_t counts[kMaxElements] = {};
    uint32_t nearCounts[kMaxElements] = {};
    uint32_t seeds[kMaxElements] = {};
    if (!prepareBuild(context, true, &budget, counts, nearCounts, seeds))
        return false;
    const uint32_t vertices = budget * CScene::kVerticesPerBlade;
    const uint32_t bytes = vertices * CScene::kVertexBytes;
    const int32_t slot = takePoolSlot(m_pool, m_poolSlots, context.device, vertices, bytes, context.memoryAllowed,
                                      context.blockBufferBytes);
    if (slot < 0)
        return false;
    m_poolSlot = slot;
    CDX11VertexStream* buffer = m_pool[slot].buffer;
    void* locked = nullptr;
    buffer->lockRange(&locked, GPU_LOCK_DISCARD, 0, bytes);
    // The slot was already marked in use, so releaseBlades sends it through retirement with its
    // new buffer.
    if (locked == nullptr) {
        releaseBlades();
        return false;
    }
    auto* out = static_cast<S_GRASS_VERTEX*>(locked);
    // The clamp keeps any mode value inside the three-row table.
    const S_NORMAL_TEMPLATE& normals = kNormalTemplates[std::clamp(m_normalMode, 0, 2)];
    const uint32_t atlasRows = m_type->getAtlasRows();
    const uint32_t atlasColumns = m_type->getAtlasColumns();
    const auto write = [&](uint32_t blade, const S_ELEMENT_PARAMETERS& element, float x, float y, float z, float fade,
                           float halfWidth, float height, const S_BLADE_SHAPE&) {
        // The element's cell in the texture atlas: column 1 of 4 spans u from 0.25 to 0.5.
        const float uMin = float(element.atlasColumn) / float(atlasColumns);
        const float uMax = float(element.atlasColumn + 1) / float(atlasColumns);
        const float vMin = float(element.atlasRow) / float(atlasRows);
        const float vMax = float(element.atlasRow + 1) / float(atlasRows);
        // Bottom left, bottom right, top left, top right. The index pattern in CScene::initialize
        // and the even and odd test for the normals both rely on this order; the top corners take
        // the smaller v.
        const float corners[4][4] = {{-halfWidth, 0.0f, uMin, vMax},
                                     {halfWidth, 0.0f, uMax, vMax},
                                     {-halfWidth, height, uMin, vMin},
                                     {halfWidth, height, uMax, vMin}};
        for (uint32_t c = 0; c < CScene::kVerticesPerBlade; ++c) {
            S_GRASS_VERTEX& v = out[blade * CScene::kVerticesPerBlade + c];
            v.root[0] = x;
            v.root[1] = y;
            v.root[2] = z;
            v.fadeDistance = fade;
            v.corner[0] = corners[c][0];
            v.corner[1] = corners[c][1];
            v.corner[2] = 0.0f;
            std::memcpy(v.normal, (c & 1) == 0 ? normals.left : normals.right, sizeof v.normal);
            v.tangent[0] = 0.0f;
            v.tangent[1] = 1.0f;
            v.tangent[2] = 0.0f;
            v.uv[0] = corners[c][2];
            v.uv[1] = corners[c][3];
            std::memset(v.color, 0xFF, sizeof v.color);
        }
    };
    // Thinning can leave fewer blades than the budget. Only the first m_bladeCount blades of the
    // buffer are then filled, so a draw must go by that count and not by the slot's vertex count.
    m_bladeCount = generateBlades(*this, context, true, budget, counts, nearCounts, seeds, m_cellWidth, m_cellDepth,
                                  m_elementScale, m_edgeProcessing, m_edgeThinning, m_elementBlades, write);
    buffer->unlock();
    m_built = 1;
    return true;
}

// Array mode: the same blades go into four plain arrays instead of a vertex buffer, with no device
// or pool involved.
bool CBlock::buildArrays(const S_BUILD_CONTEXT& context) {
    uint32_t budget = 0;
    uint32_t counts[kMaxElements] = {};
    uint32_t nearCounts[kMaxElements] = {};
    uint32_t seeds[kMaxElements] = {};
    if (!prepareBuild(context, false, &budget, counts, nearCounts, seeds))
        return false;
    freeArrays();
    // Remembered so that freeArrays returns the memory to the allocator it came from.
    m_arrayAllocator = getBlockAllocator();
    const S_ALLOC_TAG tag{kGrassAllocCategory, 0, nullptr};
    m_positions = static_cast<float*>(m_arrayAllocator->allocateAligned(uint64_t(budget) * 16, 16, tag));
    m_widthFactors = static_cast<float*>(m_arrayAllocator->allocate(uint64_t(budget) * 4, tag));
    m_heightFactors = static_cast<float*>(m_arrayAllocator->allocate(uint64_t(budget) * 4, tag));
    m_fadeDistances = static_cast<float*>(m_arrayAllocator->allocate(uint64_t(budget) * 4, tag));
    // All four arrays or none: whichever allocations succeeded are freed again.
    if (m_positions == nullptr || m_widthFactors == nullptr || m_heightFactors == nullptr ||
        m_fadeDistances == nullptr) {
        freeArrays();
        return false;
    }
    const float w = m_origin.w() + 1.0f;
    // Ignores the finished width and height and stores just the edge factors. Both are 1 for a
    // blade that was not resized.
    const auto write = [&](uint32_t blade, const S_ELEMENT_PARAMETERS&, float x, float y, float z, float fade, float,
                           float, const S_BLADE_SHAPE& shape) {
        float* p = m_positions + size_t(blade) * 4;
        p[0] = x;
        p[1] = y;
        p[2] = z;
        p[3] = w;
        m_widthFactors[blade] = shape.widthFactor;
        m_heightFactors[blade] = shape.heightFactor;
        m_fadeDistances[blade] = fade;
    };
    m_bladeCount = generateBlades(*this, context, false, budget, counts, nearCounts, seeds, m_cellWidth, m_cellDepth,
                                  m_elementScale, m_edgeProcessing, m_edgeThinning, m_elementBlades, write);
    m_built = 1;
    return true;
}

} // namespace vxgl::grass
