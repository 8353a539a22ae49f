// Instance contexts: creation of the instance streams, shadow copies, the write cycle, batch
// records and the instance writers.
#include "vxgl/model/ModelInstanceContext.h"

#include <cstring>
#include <new>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Allocates a reference-counted context whose vertex streams receive one record per drawn
// instance, and runs the cycle that fills them. Opening a writer with setInstanceWriter resets the
// shared cursor and can map the current copy's streams; computeOffsets then turns a batch's counts
// into positions, and the instance writers place matrices there through writeRecord. Closing the
// writer unlocks the streams or marks their shadow blocks dirty. Batches are linked into the
// context but not owned by it, and they reach the cursor through a pointer set by attachBatch. The
// element setters describe the same record layout that writeRecord produces.
constexpr int32_t kLockWrite = 3;
constexpr uint8_t kElementFloat4 = 3;

S_ALLOC_TAG modelTag() {
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_MODEL;
    return tag;
}

} // namespace

// Gives the batch consecutive ranges from the shared cursor and moves the cursor past them. With
// the cursor at 10 and counts 3, 2, the first offsets are 10, 13 and 15. Positions are 16-bit, so
// the running total must stay below 65536. A detached batch has no cursor and is left alone.
void S_INSTANCE_BATCH::computeOffsets() {
    if (pCursor == nullptr)
        return;
    offsets[0] = *pCursor;
    for (uint32_t i = 1; i < kSlots; ++i)
        offsets[i] = uint16_t(offsets[i - 1] + counts[i - 1]);
    *pCursor = uint16_t(offsets[kSlots - 1] + counts[kSlots - 1]);
}

// The context is returned holding one reference, which belongs to the caller. Copies 0 to
// extraCopies get streams of their own; later copies share the stream of the copy before them.
CModelInstanceContext* S_MODEL_INSTANCING_DESC::createInstanceContext(int32_t usage, uint8_t extraCopies,
                                                                      IMemoryAllocator* allocator,
                                                                      uint8_t extraSets) const {
    if (source == nullptr || source->data == nullptr || streamCount == 0 ||
        streamCount > CModelInstanceContext::kMaxStreams || extraCopies >= CModelInstanceContext::kCopies)
        return nullptr;
    CDX11GraphicsDevice* device = getGraphicsDevice();
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (device == nullptr || allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAlignedZero(sizeof(CModelInstanceContext), alignof(CModelInstanceContext),
                                                  modelTag());
    if (memory == nullptr)
        return nullptr;
    auto* context = new (memory) CModelInstanceContext(allocator, capacity, streamCount, extraCopies);
    // Taken before any stream exists, so the failure path below can give up the half-filled
    // context with an ordinary release.
    context->addRef();
    for (uint32_t i = 0; i < streamCount; ++i) {
        // Computed in 64 bits so that an oversized request is refused below instead of wrapping.
        // One extra set, capacity 100 and stride 48 give 2 * 100 * 48 = 9600 bytes.
        const uint64_t size = uint64_t(extraSets + 1) * capacity * strides[i];
        for (uint32_t copy = 0; copy < CModelInstanceContext::kCopies; ++copy) {
            CDX11VertexStream* stream = nullptr;
            if (copy == 0 || extraCopies >= copy) {
                stream = size <= 0xFFFFFFFFu ? device->createVertexStream(nullptr, uint32_t(size), usage) : nullptr;
                if (stream == nullptr) {
                    context->release();
                    return nullptr;
                }
                stream->setStride(strides[i]);
            } else {
                // Copy 0 takes the other branch, so copy - 1 is valid here and already filled. The
                // added reference lets destroySelf release every slot alike, shared or not.
                stream = context->m_pStreams[copy - 1][i];
                stream->addRef();
            }
            context->m_pStreams[copy][i] = stream;
        }
        context->m_streamTags[i] = streamTags[i];
    }
    return context;
}

CModelInstanceContext::CModelInstanceContext(IMemoryAllocator* allocator, uint16_t capacity, uint8_t streamCount,
                                             uint8_t extraCopies)
    : m_pAllocator(allocator), m_capacity(capacity), m_streamCount(streamCount), m_extraCopies(extraCopies) {}

// Shared streams hold one reference per slot, so releasing slot by slot balances creation. Slots
// still null after a failed creation are skipped.
void CModelInstanceContext::destroySelf() {
    for (uint32_t i = 0; i < m_streamCount && i < kMaxStreams; ++i) {
        for (uint32_t copy = 0; copy < kCopies; ++copy) {
            if (m_pStreams[copy][i] != nullptr)
                m_pStreams[copy][i]->release();
            m_pStreams[copy][i] = nullptr;
        }
    }
    disableShadowCopies();
    // Read out first, because the member is gone once the destructor has run.
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CModelInstanceContext();
    if (allocator != nullptr)
        allocator->free(this);
}

// Gives each filled stream slot a block of the stream's size. Existing shadows are dropped first,
// so their contents do not survive a second call.
bool CModelInstanceContext::enableShadowCopies(IMemoryAllocator* allocator) {
    disableShadowCopies();
    if (allocator == nullptr)
        allocator = m_pAllocator;
    if (allocator == nullptr)
        return false;
    // Set before the first allocation: disableShadowCopies does nothing without it, and a failure
    // halfway must free the blocks already made.
    m_pShadowAllocator = allocator;
    for (uint32_t copy = 0; copy < kCopies; ++copy) {
        for (uint32_t i = 0; i < kMaxStreams; ++i) {
            CDX11VertexStream* stream = m_pStreams[copy][i];
            if (stream == nullptr)
                continue;
            m_pShadow[copy][i] = allocator->allocateAligned(stream->getSize(), 4, modelTag());
            if (m_pShadow[copy][i] == nullptr) {
                disableShadowCopies();
                return false;
            }
        }
    }
    return true;
}

void CModelInstanceContext::disableShadowCopies() {
    if (m_pShadowAllocator == nullptr)
        return;
    for (uint32_t copy = 0; copy < kCopies; ++copy) {
        for (uint32_t i = 0; i < kMaxStreams; ++i) {
            if (m_pShadow[copy][i] != nullptr)
                m_pShadowAllocator->free(m_pShadow[copy][i]);
            m_pShadow[copy][i] = nullptr;
            m_shadowDirty[copy][i] = 0;
        }
    }
    m_pShadowAllocator = nullptr;
}

// Null to writer opens a cycle, writer to writer only swaps the function, and writer to null
// closes the cycle. Open and close both use m_currentCopy, so the current copy must not change in
// between or the close would miss the streams that were mapped.
void CModelInstanceContext::setInstanceWriter(InstanceWriter writer, bool mapNow) {
    if (m_pWriter == nullptr) {
        if (writer == nullptr)
            return;
        m_writeCursor = 0;
        if (mapNow) {
            for (uint32_t i = 0; i < m_streamCount; ++i) {
                CDX11VertexStream* stream = m_pStreams[m_currentCopy][i];
                if (stream == nullptr)
                    continue;
                if (hasShadowCopies()) {
                    // With shadows the writers fill plain memory and the stream stays unlocked;
                    // the close only flags the block as dirty.
                    m_pMapped[i] = m_pShadow[m_currentCopy][i];
                } else {
                    m_pMapped[i] = nullptr;
                    stream->lock(&m_pMapped[i], kLockWrite);
                }
            }
        }
        // The writer is kept whatever the copies, so the close that follows releases what the
        // open mapped.
        m_pWriter = writer;
        return;
    }
    if (writer != nullptr) {
        m_pWriter = writer;
        return;
    }
    for (uint32_t i = 0; i < m_streamCount; ++i) {
        CDX11VertexStream* stream = m_pStreams[m_currentCopy][i];
        if (stream == nullptr)
            continue;
        // A cycle opened without mapNow may have no lock to give back, hence the isLocked test.
        if (hasShadowCopies())
            m_shadowDirty[m_currentCopy][i] = 1;
        else if (stream->isLocked())
            stream->unlock();
        m_pMapped[i] = nullptr;
    }
    m_pWriter = nullptr;
}

// Pushes the batch at the head of an intrusive list, so with duplicate keys the newest one is
// found first. The batch must stay alive until it is detached.
void CModelInstanceContext::attachBatch(const void* key, S_INSTANCE_BATCH* batch) {
    if (batch == nullptr)
        return;
    batch->key = key;
    batch->pOwner = this;
    batch->pCursor = &m_writeCursor;
    batch->next = m_pBatchList;
    m_pBatchList = batch;
}

S_INSTANCE_BATCH* CModelInstanceContext::findBatch(const void* key) const {
    for (S_INSTANCE_BATCH* batch = m_pBatchList; batch != nullptr; batch = batch->next)
        if (batch->key == key)
            return batch;
    return nullptr;
}

// Walks the links rather than the nodes, so removing the head needs no special case. It stops at
// the first match; an older batch with the same key stays attached.
void CModelInstanceContext::detachBatch(const void* key) {
    for (S_INSTANCE_BATCH** link = &m_pBatchList; *link != nullptr; link = &(*link)->next) {
        S_INSTANCE_BATCH* batch = *link;
        if (batch->key != key)
            continue;
        *link = batch->next;
        batch->pOwner = nullptr;
        batch->pCursor = nullptr;
        return;
    }
}

// Writes at the slot's offset plus its current count and leaves the count as it is. The result
// says whether the slot was still empty, even when the record itself was skipped.
bool CModelInstanceContext::writeRecord(const S_SCENE_DRAW_ENTRY& entry, uint32_t recordBytes) {
    // Eight columns to a row: row 2, column 3 is slot 19.
    const uint32_t slot = uint32_t(entry.row) * 8 + entry.column;
    if (entry.batch == nullptr || slot >= S_INSTANCE_BATCH::kSlots)
        return false;
    const uint32_t count = entry.batch->counts[slot];
    const uint32_t position = uint32_t(entry.batch->offsets[slot]) + count;
    CDX11VertexStream* stream = m_pStreams[m_currentCopy][0];
    auto* base = static_cast<uint8_t*>(m_pMapped[0]);
    // Positions past what the stream holds are not written.
    if (base != nullptr && stream != nullptr && entry.world != nullptr &&
        (uint64_t(position) + 1) * recordBytes <= stream->getSize()) {
        float record[16];
        const Matrix4& m = *entry.world;
        // Stores the first three matrix columns as four floats each, which puts the translation
        // from row 3 into record[3], [7] and [11].
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < 4; ++r)
                record[4 * k + r] = m.at(r, k);
        if (recordBytes == kMatrixColourRecordBytes) {
            for (int c = 0; c < 4; ++c)
                record[12 + c] = entry.colour != nullptr ? entry.colour[c] : 1.0f;
        }
        std::memcpy(base + uint64_t(position) * recordBytes, record, recordBytes);
    }
    return count == 0;
}

// The context comes from the batch, not from owner, so an entry without an attached batch gives
// false.
bool CModelInstanceContext::writeInstanceMatrix(const void* owner, const S_SCENE_DRAW_ENTRY& entry) {
    CModelInstanceContext* context = entry.batch != nullptr ? entry.batch->pOwner : nullptr;
    (void)owner;
    return context != nullptr && context->writeRecord(entry, kMatrixRecordBytes);
}

bool CModelInstanceContext::writeInstanceMatrixColor(const void* owner, const S_SCENE_DRAW_ENTRY& entry) {
    CModelInstanceContext* context = entry.batch != nullptr ? entry.batch->pOwner : nullptr;
    (void)owner;
    return context != nullptr && context->writeRecord(entry, kMatrixColourRecordBytes);
}

namespace {

void fillElement(S_VERTEX_ELEMENT& element, uint16_t stream, uint16_t offset, uint8_t usage, uint8_t index) {
    element.stream = stream;
    element.offset = offset;
    element.type = kElementFloat4;
    element.method = 0;
    element.usage = usage;
    element.usageIndex = index;
}

} // namespace

// Three float4 elements at bytes 0, 16 and 32, matching the columns written by writeRecord. The
// array must have room for three elements, or four for the colour variant below.
uint32_t CModelInstanceContext::setInstanceMatrixElements(S_VERTEX_ELEMENT* elements, uint16_t stream, uint8_t usage0,
                                                          uint8_t index0, uint8_t usage1, uint8_t index1,
                                                          uint8_t usage2, uint8_t index2) {
    fillElement(elements[0], stream, 0, usage0, index0);
    fillElement(elements[1], stream, 16, usage1, index1);
    fillElement(elements[2], stream, 32, usage2, index2);
    return 3;
}

uint32_t CModelInstanceContext::setInstanceMatrixColorElements(S_VERTEX_ELEMENT* elements, uint16_t stream,
                                                               uint8_t usage0, uint8_t index0, uint8_t usage1,
                                                               uint8_t index1, uint8_t usage2, uint8_t index2,
                                                               uint8_t usage3, uint8_t index3) {
    setInstanceMatrixElements(elements, stream, usage0, index0, usage1, index1, usage2, index2);
    fillElement(elements[3], stream, 48, usage3, index3);
    return 4;
}

} // namespace vxgl
