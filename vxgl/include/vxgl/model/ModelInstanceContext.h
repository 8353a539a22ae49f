// The per-instance data of an instanced model draw: up to four instance vertex streams, each in up
// to three copies, into which the CPU writes one record per visible instance (its world matrix,
// optionally a colour) while the scene coordinators build their draw lists. Each coordinator keeps
// a batch record on the context that counts the instances of each draw slot and gives each slot
// its range in the stream; the context's instance writer puts one instance into that range. The
// context writes straight into locked streams or into CPU shadow copies.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11VertexStream;
class CModelInstanceContext;
class IMemoryAllocator;
struct S_INSTANCE_BATCH;
struct S_VERTEX_ELEMENT;

// The draw entry of a scene coordinator as the instance writers read it.
struct S_SCENE_DRAW_ENTRY {
    uint8_t row;    // 0 or 1
    uint8_t column; // 0 to 7
    const float* colour;
    S_INSTANCE_BATCH* batch;
    const Matrix4* world;
};

// Writes one instance of a draw entry; true when the entry's slot is complete.
using InstanceWriter = bool (*)(const void* owner, const S_SCENE_DRAW_ENTRY& entry);

// One scene coordinator's batch record on one context.
struct S_INSTANCE_BATCH {
    static constexpr uint32_t kSlots = 16;
    static constexpr uint16_t kOffsetsUnset = 0xFFFF;
    // Instances still to be written per draw slot (row x 8 + column).
    uint16_t counts[kSlots];
    // First record of each slot's range; kOffsetsUnset in the first until computed.
    uint16_t offsets[kSlots];
    uint16_t written[kSlots];
    const void* key;
    S_INSTANCE_BATCH* next;
    uint16_t* pCursor;
    CModelInstanceContext* pOwner;
    uint16_t total;

    // Lays the slots' ranges end to end from the owner's write cursor, which moves past them
    // (16-bit arithmetic).
    void computeOffsets();
};

// The model side's instancing description a context is made from.
struct S_MODEL_INSTANCING_DESC {
    struct Source {
        const void* data;
    };
    const Source* source;
    uint8_t streamTags[4];
    uint16_t strides[4];
    uint16_t capacity;
    uint8_t streamCount;

    // A context of reference count 1 whose streams hold (extraSets + 1) x capacity records each,
    // with extraCopies (0 to 2) copies of their own (usage: the vertex streams' usage; allocator
    // null: the engine's). Null, with nothing left, when the source has no data, the description
    // is out of range, or an allocation or stream fails.
    CModelInstanceContext* createInstanceContext(int32_t usage, uint8_t extraCopies, IMemoryAllocator* allocator,
                                                 uint8_t extraSets) const;
    uint16_t getInstanceCapacity() const { return capacity; }
};

class CModelInstanceContext : public CResource {
public:
    static constexpr uint32_t kMaxStreams = 4;
    static constexpr uint32_t kCopies = 3;
    static constexpr uint32_t kMatrixRecordBytes = 48;
    static constexpr uint32_t kMatrixColourRecordBytes = 64;

    CModelInstanceContext(IMemoryAllocator* allocator, uint16_t capacity, uint8_t streamCount, uint8_t extraCopies);
    // Drops every copy's stream reference, the shadow copies, then frees itself.
    void destroySelf() override;

    // Shadow blocks (one per copy and stream, as long as the stream) from allocator (null: the
    // context's). False, with none kept, when one fails.
    bool enableShadowCopies(IMemoryAllocator* allocator);
    void disableShadowCopies();
    bool hasShadowCopies() const { return m_pShadowAllocator != nullptr; }

    // Opens a write with a writer (mapNow: the current copy's streams are locked, or their shadow
    // blocks taken), switches the writer of an open write, or with null closes it (unlock, or mark
    // the shadow blocks dirty).
    void setInstanceWriter(InstanceWriter writer, bool mapNow);
    InstanceWriter getInstanceWriter() const { return m_pWriter; }
    bool isWriteOpen() const { return m_pWriter != nullptr; }
    void* getMappedStream(uint32_t i) const { return i < kMaxStreams ? m_pMapped[i] : nullptr; }

    void attachBatch(const void* key, S_INSTANCE_BATCH* batch);
    S_INSTANCE_BATCH* findBatch(const void* key) const;
    void detachBatch(const void* key);
    S_INSTANCE_BATCH* getBatchList() const { return m_pBatchList; }

    uint16_t getInstanceCount() const { return m_instanceCount; }
    void setInstanceCount(uint16_t count) { m_instanceCount = count; }
    uint16_t getCapacity() const { return m_capacity; }
    uint8_t getStreamCount() const { return m_streamCount; }
    uint8_t getStreamTag(uint32_t i) const { return i < kMaxStreams ? m_streamTags[i] : 0; }
    uint8_t getCurrentCopy() const { return m_currentCopy; }
    void setCurrentCopy(uint8_t copy) { m_currentCopy = copy < kCopies ? copy : 0; }
    uint16_t getWriteCursor() const { return m_writeCursor; }
    CDX11VertexStream* getStream(uint32_t copy, uint32_t i) const {
        return copy < kCopies && i < kMaxStreams ? m_pStreams[copy][i] : nullptr;
    }
    void* getShadowBlock(uint32_t copy, uint32_t i) const {
        return copy < kCopies && i < kMaxStreams ? m_pShadow[copy][i] : nullptr;
    }
    bool isShadowDirty(uint32_t copy, uint32_t i) const {
        return copy < kCopies && i < kMaxStreams && m_shadowDirty[copy][i] != 0;
    }
    void clearShadowDirty(uint32_t copy, uint32_t i) {
        if (copy < kCopies && i < kMaxStreams)
            m_shadowDirty[copy][i] = 0;
    }

    // The instance writers: the record (48 or 64 bytes) at the slot's offset plus its remaining
    // count, from the mapped stream 0. A position beyond the stream's sets x capacity records is
    // not written. True when the slot's count is 0.
    static bool writeInstanceMatrix(const void* owner, const S_SCENE_DRAW_ENTRY& entry);
    static bool writeInstanceMatrixColor(const void* owner, const S_SCENE_DRAW_ENTRY& entry);
    // The vertex elements of the two record layouts (four floats each at 0, 16, 32 and 48);
    // answer 3 and 4.
    static uint32_t setInstanceMatrixElements(S_VERTEX_ELEMENT* elements, uint16_t stream, uint8_t usage0,
                                              uint8_t index0, uint8_t usage1, uint8_t index1, uint8_t usage2,
                                              uint8_t index2);
    static uint32_t setInstanceMatrixColorElements(S_VERTEX_ELEMENT* elements, uint16_t stream, uint8_t usage0,
                                                   uint8_t index0, uint8_t usage1, uint8_t index1, uint8_t usage2,
                                                   uint8_t index2, uint8_t usage3, uint8_t index3);

private:
    friend struct S_MODEL_INSTANCING_DESC;
    ~CModelInstanceContext() override = default;
    bool writeRecord(const S_SCENE_DRAW_ENTRY& entry, uint32_t recordBytes);

    IMemoryAllocator* m_pAllocator;
    CDX11VertexStream* m_pStreams[kCopies][kMaxStreams] = {};
    uint16_t m_instanceCount = 0;
    uint16_t m_capacity;
    uint8_t m_streamTags[kMaxStreams] = {};
    uint8_t m_streamCount;
    uint8_t m_currentCopy = 0;
    uint8_t m_reserved = 0;
    uint8_t m_extraCopies;
    uint16_t m_writeCursor = 0;
    S_INSTANCE_BATCH* m_pBatchList = nullptr;
    // The writer of the open write; null: no write is open.
    InstanceWriter m_pWriter = nullptr;
    void* m_pMapped[kMaxStreams] = {};
    IMemoryAllocator* m_pShadowAllocator = nullptr;
    void* m_pShadow[kCopies][kMaxStreams] = {};
    uint8_t m_shadowDirty[kCopies][kMaxStreams] = {};
};

} // namespace vxgl
