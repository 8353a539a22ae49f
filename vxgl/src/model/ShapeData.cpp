// Shape files, shape parts and their blending into vertex buffers.
#include "vxgl/model/ShapeData.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Loads a shape file into parts, keeps the three-float positions of the base and target models,
// and writes weighted blends of them into vertex buffers. createShapeData walks the file and hands
// the stream to CShapePartData::create at each part head, which reads one model per target, copies
// its positions and drops the model. prepareBase must have captured a base before applyWeights can
// write, since the blend starts from those positions and uses the byte offset and table slot found
// then. Blending writes in place, so cloneShapeVertexBuffers supplies a table of copies. Parts and
// shapes live in allocator blocks that destroySelf gives back.
constexpr S_ALLOC_TAG kShapeTag{7, 0, nullptr};
constexpr uint64_t kPositionAlignment = 128;
constexpr uint8_t kPositionUsage = 0;
constexpr uint8_t kFloat3Type = VERTEX_TYPE_FLOAT3;

// Copies the bytes because p need not be aligned for a 32-bit load; the value comes out in the
// machine's own byte order.
uint32_t shapeU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// An allocator passed in wins over the system's. The result is still null when there is no system
// to ask, so callers test it again after the call.
IMemoryAllocator* shapeAllocatorOrDefault(IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    return allocator;
}

// Counts the bytes taken from the stream, so the loader knows where a part's reader stopped.
class ShapeCountingStream final : public IInputStream {
public:
    explicit ShapeCountingStream(IInputStream& source) : m_source(source) {}
    uint64_t skip(uint64_t count) override {
        const uint64_t n = m_source.skip(count);
        m_position += n;
        return n;
    }
    int32_t readByte(uint8_t* byte) override {
        const int32_t n = m_source.readByte(byte);
        // A non-zero result moves the position by one, whatever its value.
        if (n != 0)
            ++m_position;
        return n;
    }
    uint64_t read(void* buffer, uint64_t offset, uint64_t count) override {
        // A short read adds just the bytes that arrived, so the position stays true after a
        // failure.
        const uint64_t n = m_source.read(buffer, offset, count);
        m_position += n;
        return n;
    }
    uint64_t position() const { return m_position; }

private:
    // Held by reference, so the source must outlive this wrapper.
    IInputStream& m_source;
    uint64_t m_position = 0;
};

// A short read is a failure, but the bytes that did arrive are already consumed.
bool shapeReadExactly(IInputStream& stream, void* out, uint64_t count) { return stream.read(out, 0, count) == count; }

// A zero count succeeds without touching the stream.
bool shapeSkipExactly(IInputStream& stream, uint64_t count) { return count == 0 || stream.skip(count) == count; }

// The last three-float position element of a layout: its byte offset and the table slot of its
// stream's buffer; false when the layout has none.
bool findShapePositionElement(const CModelData& model, uint32_t layoutIndex, uint32_t* offset, uint32_t* slot) {
    const S_MODEL_VERTEX_LAYOUT* layout = model.getVertexLayout(layoutIndex);
    if (layout == nullptr || layout->declaration == nullptr)
        return false;
    bool found = false;
    const S_VERTEX_ELEMENT* elements = layout->declaration->getElements();
    for (uint32_t i = 0; i < layout->declaration->getElementCount(); ++i) {
        const S_VERTEX_ELEMENT& e = elements[i];
        // The element's stream number indexes bufferIndices(), so one at or past bufferCount has
        // to be dropped before the lookup below. No break follows a match, so a later match
        // overwrites an earlier one.
        if (e.usage != kPositionUsage || e.type != kFloat3Type || e.stream >= layout->bufferCount)
            continue;
        *offset = e.offset;
        *slot = layout->bufferIndices()[e.stream];
        found = true;
    }
    return found;
}

bool lockShapeBuffer(ICreateModelDataCallBack* callback, CDX11VertexStream* buffer, int32_t mode, void** out) {
    *out = nullptr;
    // With a callback its own result decides; without one, success is judged by the pointer the
    // buffer hands out. Unlocking must be given the same callback so that both go the same way.
    if (callback != nullptr)
        return callback->lockBuffer(out, mode, buffer);
    buffer->lock(out, mode);
    return *out != nullptr;
}

void unlockShapeBuffer(ICreateModelDataCallBack* callback, CDX11VertexStream* buffer) {
    if (callback != nullptr)
        callback->unlockBuffer(buffer);
    else
        buffer->unlock();
}

} // namespace

// ---- shape parts ----

bool CShapePartData::extractPositions(ShapePositions* record, CModelData* model, IMemoryAllocator* allocator,
                                      uint32_t layoutIndex, ICreateModelDataCallBack* callback) {
    // False is returned only when memory cannot be had. A model without a usable position element
    // or buffer returns true and leaves the record as it was, so record->positions is what tells
    // whether anything was extracted.
    uint32_t offset = 0, slot = 0;
    if (record == nullptr || model == nullptr || !findShapePositionElement(*model, layoutIndex, &offset, &slot))
        return true;
    const S_MODEL_VERTEX_BUFFER* entry = model->getVertexBufferEntry(slot);
    if (entry == nullptr || entry->buffer == nullptr || entry->stride == 0)
        return true;
    // Counts whole vertices; a size of 100 with a stride of 24 gives 4 and the last 4 bytes are
    // ignored.
    const uint64_t count = entry->buffer->getSize() / entry->stride;
    // A position that does not fit in the stride has nothing to read.
    if (uint64_t(offset) + 3 * sizeof(float) > entry->stride)
        return true;
    allocator = shapeAllocatorOrDefault(allocator);
    if (allocator == nullptr)
        return false;
    // Room for one vector is requested even for an empty buffer, so a non-null block marks an
    // extracted record whatever its count.
    auto* positions = static_cast<Vector4*>(
        allocator->allocateAligned(std::max<uint64_t>(count, 1) * sizeof(Vector4), kPositionAlignment, kShapeTag));
    if (positions == nullptr)
        return false;
    record->positions = positions;
    record->vertexCount = count;
    void* memory = nullptr;
    if (lockShapeBuffer(callback, entry->buffer, GPU_LOCK_READ, &memory)) {
        const auto* bytes = static_cast<const uint8_t*>(memory);
        for (uint64_t k = 0; k < count; ++k) {
            float p[3];
            // Offset and stride come from the layout and may leave the floats unaligned, hence the
            // byte copy.
            std::memcpy(p, bytes + k * entry->stride + offset, sizeof p);
            positions[k] = Vector4(p[0], p[1], p[2], 0.0f);
        }
        unlockShapeBuffer(callback, entry->buffer);
    } else {
        // A buffer that cannot be locked gives zeros with a matching count, so a target read this
        // way adds nothing to a blend.
        std::fill(positions, positions + count, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    }
    return true;
}

CShapePartData* CShapePartData::create(IInputStream& stream, const uint8_t head[kHeadBytes], CModelData* base,
                                       CDX11GraphicsDevice* device, IMemoryAllocator* allocator,
                                       ICreateModelDataCallBack* callback, uint32_t* vertexBufferCounter) {
    allocator = shapeAllocatorOrDefault(allocator);
    if (allocator == nullptr || head == nullptr)
        return nullptr;
    // The count is the low half of the word; 0x00030002 gives 2 targets.
    const uint32_t targetCount = shapeU32(head + 16) & 0xFFFFu;
    // The target offsets are read and not needed: the models follow one another.
    std::vector<uint8_t> offsets(size_t(targetCount) * 4);
    // Even unused, these bytes must be consumed so that the stream stands at the first model.
    if (!shapeReadExactly(stream, offsets.data(), offsets.size()))
        return nullptr;
    std::vector<CModelData*> models;
    models.reserve(targetCount);
    const auto releaseModels = [&models] {
        for (CModelData* m : models)
            m->release();
    };
    // File order fixes the pairing: model i fills target i, which weight i later scales.
    for (uint32_t i = 0; i < targetCount; ++i) {
        CModelData* model = CModelData::CreateModelData(stream, device, allocator, callback);
        if (model == nullptr) {
            releaseModels();
            return nullptr;
        }
        models.push_back(model);
    }
    void* block = allocator->allocateZero(sizeof(CShapePartData), kShapeTag);
    if (block == nullptr) {
        releaseModels();
        return nullptr;
    }
    // From here on a failure goes through release(), while the models are still freed separately
    // because the part does not own them.
    auto* part = new (block) CShapePartData(allocator, int32_t(targetCount));
    part->addRef();
    if (targetCount != 0) {
        // Zero-filled records have null positions, which applyWeights and destroySelf both take as
        // an empty target.
        part->m_targets = static_cast<ShapePositions*>(
            allocator->allocateZero(uint64_t(targetCount) * sizeof(ShapePositions), kShapeTag));
        if (part->m_targets == nullptr) {
            releaseModels();
            part->release();
            return nullptr;
        }
    }
    for (uint32_t i = 0; i < targetCount; ++i) {
        // A target whose block cannot be had stays empty and blends nothing.
        extractPositions(&part->m_targets[i], models[i], allocator, 0, callback);
        // Adds to the caller's running total instead of setting it, so the caller has to
        // initialise the counter.
        if (vertexBufferCounter != nullptr && models[i]->getVertexBuffers() != nullptr)
            *vertexBufferCounter += models[i]->getVertexBuffers()->count;
    }
    // The positions are copies by now, so the part needs nothing more from the models.
    releaseModels();
    // The layout index is the high half of its word; 0x00020001 gives layout 2. It selects the
    // layout of the base, while targets are read through layout 0.
    part->m_layoutIndex = uint16_t(shapeU32(head + 12) >> 16);
    if (base != nullptr)
        part->prepareBase(base, allocator, callback);
    return part;
}

bool CShapePartData::prepareBase(CModelData* base, IMemoryAllocator* allocator, ICreateModelDataCallBack* callback) {
    // A base is captured once; a second call is refused and keeps the first positions.
    if (m_basePositions != nullptr)
        return false;
    allocator = shapeAllocatorOrDefault(allocator);
    if (allocator == nullptr || base == nullptr)
        return false;
    m_basePositions = static_cast<ShapePositions*>(allocator->allocateZero(sizeof(ShapePositions), kShapeTag));
    if (m_basePositions == nullptr)
        return false;
    // The result is not needed here: if extraction gives nothing, positions stays null and
    // applyWeights returns early.
    extractPositions(m_basePositions, base, allocator, m_layoutIndex, callback);
    uint32_t offset = 0, slot = 0;
    if (findShapePositionElement(*base, m_layoutIndex, &offset, &slot)) {
        // Offset and slot follow the base model's own numbering. applyWeights indexes the table it
        // is given with this slot, so that table must keep the same slot order.
        m_positionOffset = int32_t(offset);
        m_positionBuffer = int32_t(slot);
    }
    return true;
}

void CShapePartData::applyWeights(S_MODEL_VERTEX_BUFFER_TABLE* buffers, const float* weights, uint32_t count) const {
    if (m_positionBuffer < 0 || m_positionOffset < 0 || buffers == nullptr || m_basePositions == nullptr ||
        m_basePositions->positions == nullptr || uint32_t(m_positionBuffer) >= buffers->count)
        return;
    S_MODEL_VERTEX_BUFFER& entry = buffers->entries()[m_positionBuffer];
    // Three floats take 12 bytes; with a stride of 24 an offset of 12 just fits, while 16 would
    // run into the next vertex.
    if (entry.buffer == nullptr || entry.stride == 0 || uint64_t(m_positionOffset) + 12 > entry.stride)
        return;
    // The smaller count keeps the loop from writing past the buffer or reading past the base.
    const uint64_t vertexCount = std::min(entry.buffer->getSize() / entry.stride, m_basePositions->vertexCount);
    struct Active {
        const ShapePositions* target;
        float weight;
    };
    // Targets are filtered once so the vertex loop visits just those that contribute. The weights
    // read are bounded by the passed count, kMaxWeights and the number of targets.
    std::vector<Active> active;
    const uint32_t looked = std::min(count, kMaxWeights);
    if (weights != nullptr)
        for (uint32_t j = 0; j < looked && j < uint32_t(m_targetCount); ++j)
            if (weights[j] >= kMinimumWeight && m_targets[j].positions != nullptr)
                active.push_back({&m_targets[j], weights[j]});
    void* memory = nullptr;
    // The lock is read-write because just the position bytes are replaced and the other vertex
    // data in the buffer has to survive.
    entry.buffer->lock(&memory, GPU_LOCK_READ_WRITE);
    if (memory == nullptr)
        return;
    auto* bytes = static_cast<uint8_t*>(memory);
    const Vector4* base = m_basePositions->positions;
    for (uint64_t k = 0; k < vertexCount; ++k) {
        // Starting from the stored base, not from the buffer's content, keeps repeated calls from
        // piling up. Targets hold differences: base x 1 with target x 2 at weight 0.5 and 4 at
        // 0.25 gives 1 + 1 + 1 = 3.
        float p[3] = {base[k].x(), base[k].y(), base[k].z()};
        for (const Active& a : active) {
            // A target with fewer vertices than the base leaves the remaining ones unmoved.
            if (k >= a.target->vertexCount)
                continue;
            const Vector4& t = a.target->positions[k];
            p[0] += a.weight * t.x();
            p[1] += a.weight * t.y();
            p[2] += a.weight * t.z();
        }
        std::memcpy(bytes + k * entry.stride + uint32_t(m_positionOffset), p, sizeof p);
    }
    entry.buffer->unlock();
}

void CShapePartData::destroySelf() {
    // Copied to a local because the member is gone once the destructor has run, and the last free
    // still needs it.
    IMemoryAllocator* allocator = m_allocator;
    // The position blocks go first, as their addresses are stored in the records freed further
    // down.
    if (m_basePositions != nullptr && m_basePositions->positions != nullptr)
        allocator->free(m_basePositions->positions);
    if (m_targets != nullptr)
        for (int32_t i = 0; i < m_targetCount; ++i)
            if (m_targets[i].positions != nullptr)
                allocator->free(m_targets[i].positions);
    if (m_basePositions != nullptr)
        allocator->free(m_basePositions);
    if (m_targets != nullptr)
        allocator->free(m_targets);
    // The object was built by placement new in an allocator block, so it is destroyed by hand and
    // the block returned separately.
    this->~CShapePartData();
    allocator->free(this);
}

// ---- shape data ----

bool CShapeData::checkShapeHeader(IInputStream& stream) {
    // The header bytes are consumed. createShapeData reads the header itself, so the stream must
    // be back at the start before it is called.
    uint8_t header[kHeaderBytes];
    return shapeReadExactly(stream, header, sizeof header) && shapeU32(header) == kMagic && shapeU32(header + 4) == kVersion;
}

bool CShapeData::checkShapePartHead(IInputStream& stream) {
    // Expects the stream to stand exactly at a part head and moves it past that head.
    uint8_t head[CShapePartData::kHeadBytes];
    return shapeReadExactly(stream, head, sizeof head) && shapeU32(head) == kPartMagic && shapeU32(head + 4) == kPartVersion;
}

CShapeData* CShapeData::createShapeData(IInputStream& source, CModelData* model, CDX11GraphicsDevice* device,
                                        IMemoryAllocator* allocator, ICreateModelDataCallBack* callback) {
    allocator = shapeAllocatorOrDefault(allocator);
    if (allocator == nullptr)
        return nullptr;
    // Counting begins here, so the file's offsets are relative to where the source stood on entry.
    ShapeCountingStream stream(source);
    uint8_t header[kHeaderBytes];
    if (!shapeReadExactly(stream, header, sizeof header) || shapeU32(header) != kMagic || shapeU32(header + 4) != kVersion)
        return nullptr;
    const uint32_t fileSize = shapeU32(header + 8);
    uint16_t partCount;
    std::memcpy(&partCount, header + 14, sizeof partCount);
    std::vector<uint32_t> offsets(partCount);
    if (!shapeReadExactly(stream, offsets.data(), uint64_t(partCount) * 4))
        return nullptr;
    // Each part starts after the offsets and after the part before it, and inside the file.
    uint64_t previousEnd = stream.position();
    for (uint32_t i = 0; i < partCount; ++i) {
        // Offsets must ascend with room for a head between them. With three parts the first one
        // can be no lower than kHeaderBytes + 12, the end of the offset table.
        if (offsets[i] < previousEnd || uint64_t(offsets[i]) + CShapePartData::kHeadBytes > fileSize)
            return nullptr;
        previousEnd = uint64_t(offsets[i]) + CShapePartData::kHeadBytes;
    }
    void* block = allocator->allocateZero(sizeof(CShapeData), kShapeTag);
    if (block == nullptr)
        return nullptr;
    auto* shape = new (block) CShapeData(allocator, device);
    shape->addRef();
    if (partCount != 0) {
        shape->m_parts =
            static_cast<CShapePartData**>(allocator->allocateZero(uint64_t(partCount) * sizeof(void*), kShapeTag));
        if (shape->m_parts == nullptr) {
            shape->release();
            return nullptr;
        }
    }
    for (uint32_t i = 0; i < partCount; ++i) {
        // Whatever lies between the end of the last part's reading and this part is skipped.
        if (!shapeSkipExactly(stream, offsets[i] - stream.position())) {
            shape->release();
            return nullptr;
        }
        uint8_t head[CShapePartData::kHeadBytes];
        if (!shapeReadExactly(stream, head, sizeof head) || shapeU32(head) != kPartMagic || shapeU32(head + 4) != kPartVersion) {
            shape->release();
            return nullptr;
        }
        CShapePartData* part = CShapePartData::create(stream, head, model, device, allocator, callback, nullptr);
        if (part == nullptr) {
            shape->release();
            return nullptr;
        }
        shape->m_parts[i] = part;
        // The count grows with each stored part, so a release on a later failure frees exactly the
        // parts built so far.
        shape->m_partCount = i + 1;
        const uint64_t end = i + 1 < partCount ? offsets[i + 1] : fileSize;
        // A part that read beyond its end is rejected. This check also keeps the unsigned
        // subtraction for the next skip from wrapping.
        if (stream.position() > end) {
            shape->release();
            return nullptr;
        }
    }
    return shape;
}

void CShapeData::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    // Parts are released, not freed, since they are reference counted and may be held elsewhere.
    for (uint32_t i = 0; i < m_partCount; ++i)
        if (m_parts[i] != nullptr)
            m_parts[i]->release();
    if (m_parts != nullptr)
        allocator->free(m_parts);
    this->~CShapeData();
    allocator->free(this);
}

bool CShapeData::prepareBases(CModelData* base, IMemoryAllocator* allocator, ICreateModelDataCallBack* callback) {
    // Stops at the first part that refuses, which includes a part that already has a base; parts
    // handled before it keep theirs.
    for (uint32_t i = 0; i < m_partCount; ++i)
        if (!m_parts[i]->prepareBase(base, allocator, callback))
            return false;
    return true;
}

S_MODEL_VERTEX_BUFFER_TABLE* CShapeData::cloneShapeVertexBuffers(const CModelData* model) const {
    if (model == nullptr || model->getVertexBuffers() == nullptr)
        return nullptr;
    uint32_t slots[kMaxParts];
    uint32_t slotCount = 0;
    // Parts that found no position element have a negative slot and are left out. Parts sharing a
    // buffer list its slot more than once, and collecting ends at kMaxParts so the array cannot
    // overflow.
    for (uint32_t i = 0; i < m_partCount && slotCount < kMaxParts; ++i)
        if (m_parts[i]->getPositionBuffer() >= 0)
            slots[slotCount++] = uint32_t(m_parts[i]->getPositionBuffer());
    return CModelData::copySelectedVertexBuffers(model->getVertexBuffers(), m_allocator, m_device, slots, slotCount);
}

// The copy was made with this shape's allocator, so it has to be given back through the same shape
// while that is still alive.
void CShapeData::releaseShapeVertexBuffers(S_MODEL_VERTEX_BUFFER_TABLE* table) const {
    CModelData::releaseVertexBufferCopy(table, m_allocator);
}

CShapeTable* CShapeData::createMergedTable(const CModelData* model) const {
    if (model == nullptr)
        return nullptr;
    // Comes from the global heap, not from m_allocator, and is returned with a reference that the
    // caller must release.
    auto* table = new CShapeTable(m_partCount, model);
    table->addRef();
    return table;
}

} // namespace vxgl
