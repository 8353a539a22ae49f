// The collecting and sorting half of a scene coordinator. Once per frame a coordinator takes the
// primitive sets of the models one pass draws (by a bucket the caller chose, or by a depth it
// spreads over the buckets), then sorts every primitive into one flat item array: the front group
// ascending by 8-bit material key and, inside a key, by bucket (near to far) and list order; the
// back group ascending by key with each key's items in reverse processing order (or wholly in
// reverse processing order). Instanced models are drawn once per closed batch of instances: the
// model's instance context counts each coordinator's entries per draw cell and its instance writer
// says which entry closes a batch. The sort is linear: buckets, then a counting sort over keys.
//
// The template is instantiated once per model class; Traits tells it how to read that class:
//   using Model, Primitive, DrawState;
//   static S_SC_GROUP_LIST<Primitive> groupList(const Model&, uint32_t row, uint32_t column);
//   static uint8_t groupColumn(const Model&);            // 0 .. 7
//   static uint32_t groupWord(const Model&);              // passed on unread
//   static void attributeBytes(const Model&, uint8_t (&bytes)[4]);
//   static void references(const Model&, const void* (&refs)[4]);
//   static CModelInstanceContext* instanceSource(const Model&);  // null: not instanced
//   static const Matrix4* worldMatrix(const Model&);
//   static int32_t materialKey(const Primitive&);
//   static void setPass(DrawState&, int32_t pass);
//   static void drawItems(CScene*, uint32_t count, const S_SC_ITEM*, DrawState&, bool reverse);
//
// Limits the caller must respect are enforced here: an entry whose primitives would overflow the
// item array, an entry the frame allocator cannot hold, primitives whose key (material key + key
// bias) lies outside 0 .. 255 and draw records past their capacity are dropped and counted (an
// item without a record is skipped when drawn); bucket indices past the last bucket are clamped.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/memory/FrameAllocator.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelInstanceContext.h"
#include "vxgl/model/Scene.h"
#include "vxgl/system/System.h"

namespace vxgl {

// A model's primitives of one (group row, column): opaqueCount opaque ones, then translucentCount
// translucent ones.
template <typename P>
struct S_SC_GROUP_LIST {
    const P* const* primitives = nullptr;
    uint32_t opaqueCount = 0;
    uint32_t translucentCount = 0;
};

// Sizes the coordinator's one block holds.
struct S_SC_LIMITS {
    uint32_t buckets = 0;
    uint32_t items = 0;
    uint32_t drawRecords = 0;
};

template <typename Traits>
class CSceneCoordinatorTemplate : public ISceneCoordinator {
public:
    using Model = typename Traits::Model;
    using Primitive = typename Traits::Primitive;
    using DrawState = typename Traits::DrawState;

    static constexpr uint32_t kKeyCount = 256;
    static constexpr float kDepthTolerance = 1.1920929e-05f;
    static constexpr float kSmallestNormal = 1.17549435e-38f;
    static constexpr float kLargestFloat = 3.4028235e38f;
    static constexpr int16_t kAllocCategory = 7;
    // Alpha comparison and reference of the back group.
    static constexpr uint32_t kBackAlphaComparison = 4;
    static constexpr uint32_t kBackAlphaReference = 100;

    // Where an entry's primitives go.
    enum Mode : uint16_t {
        MODE_SPLIT = 0, // opaque to the front group, translucent to the back group
        MODE_BACK = 1,  // all to the back group
        MODE_FRONT = 2, // all to the front group
    };

    // One emitted primitive set (per closed batch, or per entry when not instanced).
    struct S_SC_DRAW_RECORD {
        const void* references[4];
        const float* colour;
        uint16_t drawFlags;
        int16_t keyBias;
        int16_t instanceCount;
        int16_t firstInstance;
        int16_t drawCount;
        int16_t firstDrawnInstance;
        uint8_t modelBytes[4];
        uint32_t groupWord;
        Model* model;
    };

    // One draw item: a primitive and its record (null: skipped when drawn).
    struct S_SC_ITEM {
        const Primitive* primitive;
        S_SC_DRAW_RECORD* record;
    };

    // One added primitive set; lives in the frame allocator until the caller pops it.
    struct S_SC_ENTRY {
        uint32_t groupWord;
        uint8_t modelBytes[4];
        uint8_t groupRow;
        uint8_t groupColumn;
        uint16_t mode;
        float depth;
        uint16_t drawFlags;
        int16_t keyBias;
        const float* colour;
        S_INSTANCE_BATCH* tally;
        const void* references[4];
        Model* model;
        S_SC_ENTRY* next;
    };

    CSceneCoordinatorTemplate() = default;
    ~CSceneCoordinatorTemplate() override { release(); }
    CSceneCoordinatorTemplate(const CSceneCoordinatorTemplate&) = delete;
    CSceneCoordinatorTemplate& operator=(const CSceneCoordinatorTemplate&) = delete;

    // Takes one block for the bucket heads, the items and the draw records from memorySource
    // (null: the engine system's allocator). False, with the coordinator empty, when the block
    // cannot be had or bucketCount is below 2 (the bucket step would divide by zero).
    bool initialize(IMemoryAllocator* memorySource, uint32_t bucketCount, uint32_t itemCapacity,
                    uint32_t drawRecordCapacity);
    void release();

    // Opens the frame's collection. False, with nothing changed, while one is open or before
    // initialize.
    bool begin(IFrameAllocator* frameAllocator);
    bool isCollecting() const { return m_collectState >= 0; }
    // The entries added since begin (-1 while idle).
    int32_t getCollectState() const { return m_collectState; }

    // Adds the model's group list at (groupRow, the model's column). False when no collection is
    // open or the entry was dropped (counted).
    bool addByBucket(Model* model, uint32_t bucket, uint16_t mode, uint8_t groupRow, uint16_t drawFlags,
                     int16_t keyBias, const float* colour);
    bool addByDepth(Model* model, float depth, uint16_t mode, uint8_t groupRow, uint16_t drawFlags,
                    int16_t keyBias, const float* colour);

    // Sorts the collection into the item array and closes it; nothing without an open collection.
    // bucketLengths (may be null) receives the bucket count's list lengths.
    void sort(uint32_t* bucketLengths, bool backInInsertionOrder, bool orderWithinBucket, bool splitInstances);

    uint32_t frontDrawCount() const { return windowCount(m_frontWindow, m_frontCount); }
    uint32_t backDrawCount() const { return windowCount(m_backWindow, m_backCount); }
    const S_SC_ITEM* frontItems() const { return m_items + m_frontWindow[0]; }
    const S_SC_ITEM* backItems() const { return m_items + m_frontCount + m_backWindow[0]; }
    uint32_t getFrontCount() const { return m_frontCount; }
    uint32_t getBackCount() const { return m_backCount; }
    uint32_t getDrawRecordsUsed() const { return m_drawRecordsUsed; }
    S_SC_LIMITS getLimits() const { return {m_bucketCount, m_itemCapacity, m_drawRecordCapacity}; }
    bool isInitialized() const { return m_block != nullptr; }

    // What the limits turned away since initialize: whole entries (no room in the item array or
    // the frame allocator), primitives with a key outside 0 .. 255, emitted sets without a draw
    // record, and bucket indices clamped to the last bucket.
    struct S_SC_DROPS {
        uint32_t entries = 0;
        uint32_t primitives = 0;
        uint32_t drawRecords = 0;
        uint32_t clampedBuckets = 0;
    };
    const S_SC_DROPS& getDrops() const { return m_drops; }

    // Front group (alpha test off, blend off, depth test on, pass 0), then the back group (alpha
    // test and blend on, alpha comparison 4 against 100, pass 1). A group without items sets no
    // state.
    void coordinate(CScene* scene) override;

    DrawState& getDrawState() { return m_drawState; }

protected:
    static uint32_t windowCount(const uint32_t (&window)[2], uint32_t count) {
        if (window[0] >= count)
            return 0;
        const uint32_t left = count - window[0];
        return window[1] < left ? window[1] : left;
    }
    static bool keyInRange(int32_t key) { return key >= 0 && key < int32_t(kKeyCount); }

    S_SC_ENTRY* addEntry(Model* model, float depth, uint16_t mode, uint8_t groupRow, uint16_t drawFlags,
                         int16_t keyBias, const float* colour);
    S_SC_DRAW_RECORD* takeRecord(const S_SC_ENTRY& entry, int16_t instanceCount, int16_t firstInstance,
                                 int16_t drawCount, int16_t firstDrawn, const float* colour);
    void placeItems(const S_SC_ENTRY& entry, S_SC_DRAW_RECORD* frontRecord, S_SC_DRAW_RECORD* backRecord,
                    bool backInInsertionOrder);

    IMemoryAllocator* m_memorySource = nullptr;
    void* m_block = nullptr;
    uint32_t m_bucketCount = 0;
    int32_t m_collectState = -1;
    uint32_t m_frontHistogram[kKeyCount] = {};
    uint32_t m_backHistogram[kKeyCount] = {};
    uint32_t m_frontCount = 0;
    uint32_t m_backCount = 0;
    uint32_t m_itemCapacity = 0;
    S_SC_ENTRY** m_buckets = nullptr;
    S_SC_ITEM* m_items = nullptr;
    S_SC_DRAW_RECORD* m_drawRecords = nullptr;
    uint32_t m_drawRecordsUsed = 0;
    uint32_t m_drawRecordCapacity = 0;
    uint32_t m_frontWindow[2] = {};
    uint32_t m_backWindow[2] = {};
    float m_bucketStep = 0.0f;
    IFrameAllocator* m_frameAllocator = nullptr;
    S_SC_ENTRY* m_depthList = nullptr;
    uint32_t m_depthListLength = 0;
    float m_largestDepth = kSmallestNormal;
    float m_smallestDepth = kLargestFloat;
    S_SC_DROPS m_drops;
    DrawState m_drawState{};
    // Cursors of the sort (front rising, back falling), kept here so a sort allocates nothing.
    int64_t m_frontCursor[kKeyCount] = {};
    int64_t m_backCursor[kKeyCount] = {};
};

// ---------------------------------------------------------------------------------------------

template <typename Traits>
bool CSceneCoordinatorTemplate<Traits>::initialize(IMemoryAllocator* memorySource, uint32_t bucketCount,
                                                   uint32_t itemCapacity, uint32_t drawRecordCapacity) {
    release();
    if (bucketCount < 2)
        return false;
    IMemoryAllocator* source = memorySource;
    if (source == nullptr) {
        CDX11System* system = getSystem();
        source = system != nullptr ? system->getAllocator() : nullptr;
    }
    if (source == nullptr)
        return false;
    const uint64_t bytes = uint64_t(bucketCount) * sizeof(S_SC_ENTRY*) + uint64_t(itemCapacity) * sizeof(S_SC_ITEM) +
                           uint64_t(drawRecordCapacity) * sizeof(S_SC_DRAW_RECORD);
    S_ALLOC_TAG tag;
    tag.category = kAllocCategory;
    void* block = source->allocate(bytes, tag);
    if (block == nullptr)
        return false;
    std::memset(block, 0, size_t(bytes));
    m_memorySource = source;
    m_block = block;
    m_bucketCount = bucketCount;
    m_itemCapacity = itemCapacity;
    m_drawRecordCapacity = drawRecordCapacity;
    auto* at = static_cast<uint8_t*>(block);
    m_buckets = reinterpret_cast<S_SC_ENTRY**>(at);
    at += uint64_t(bucketCount) * sizeof(S_SC_ENTRY*);
    m_items = reinterpret_cast<S_SC_ITEM*>(at);
    at += uint64_t(itemCapacity) * sizeof(S_SC_ITEM);
    m_drawRecords = reinterpret_cast<S_SC_DRAW_RECORD*>(at);
    m_collectState = -1;
    m_frontCount = m_backCount = 0;
    m_drawRecordsUsed = 0;
    m_frontWindow[0] = m_backWindow[0] = 0;
    m_frontWindow[1] = m_backWindow[1] = itemCapacity;
    m_bucketStep = 1.0f / float(bucketCount - 1);
    m_drops = S_SC_DROPS{};
    return true;
}

template <typename Traits>
void CSceneCoordinatorTemplate<Traits>::release() {
    if (m_block != nullptr && m_memorySource != nullptr)
        m_memorySource->free(m_block);
    m_block = nullptr;
    m_memorySource = nullptr;
    m_buckets = nullptr;
    m_items = nullptr;
    m_drawRecords = nullptr;
    m_bucketCount = m_itemCapacity = m_drawRecordCapacity = 0;
    m_frontCount = m_backCount = m_drawRecordsUsed = 0;
    m_collectState = -1;
    m_frameAllocator = nullptr;
}

template <typename Traits>
bool CSceneCoordinatorTemplate<Traits>::begin(IFrameAllocator* frameAllocator) {
    if (m_collectState >= 0 || m_block == nullptr)
        return false;
    m_collectState = 0;
    std::memset(m_frontHistogram, 0, sizeof(m_frontHistogram));
    std::memset(m_backHistogram, 0, sizeof(m_backHistogram));
    m_frontCount = m_backCount = 0;
    m_drawRecordsUsed = 0;
    m_frameAllocator = frameAllocator;
    m_depthList = nullptr;
    m_depthListLength = 0;
    m_largestDepth = kSmallestNormal;
    m_smallestDepth = kLargestFloat;
    return true;
}

template <typename Traits>
typename CSceneCoordinatorTemplate<Traits>::S_SC_ENTRY*
CSceneCoordinatorTemplate<Traits>::addEntry(Model* model, float depth, uint16_t mode, uint8_t groupRow,
                                            uint16_t drawFlags, int16_t keyBias, const float* colour) {
    if (m_collectState < 0 || model == nullptr)
        return nullptr;
    const uint8_t column = Traits::groupColumn(*model);
    const S_SC_GROUP_LIST<Primitive> list = Traits::groupList(*model, groupRow, column);
    // What the entry adds to each group; an entry that would overflow the items is dropped whole.
    uint32_t front = 0, back = 0, badKeys = 0;
    const uint32_t total = list.opaqueCount + list.translucentCount;
    for (uint32_t i = 0; i < total; ++i) {
        if (!keyInRange(Traits::materialKey(*list.primitives[i]) + keyBias)) {
            ++badKeys;
            continue;
        }
        const bool toFront = mode == MODE_FRONT || (mode == MODE_SPLIT && i < list.opaqueCount);
        const bool toBack = mode == MODE_BACK || (mode == MODE_SPLIT && i >= list.opaqueCount);
        front += toFront ? 1 : 0;
        back += toBack ? 1 : 0;
    }
    if (uint64_t(m_frontCount) + m_backCount + front + back > m_itemCapacity) {
        ++m_drops.entries;
        return nullptr;
    }
    auto* entry = m_frameAllocator != nullptr
                      ? static_cast<S_SC_ENTRY*>(m_frameAllocator->allocateAlignedFrameBlock(sizeof(S_SC_ENTRY), alignof(S_SC_ENTRY)))
                      : nullptr;
    if (entry == nullptr) {
        ++m_drops.entries;
        return nullptr;
    }
    entry = new (entry) S_SC_ENTRY{};
    entry->groupWord = Traits::groupWord(*model);
    uint8_t attributes[4] = {};
    Traits::attributeBytes(*model, attributes);
    entry->modelBytes[0] = attributes[0] == 1 && attributes[1] == 1 ? 6 : 3;
    entry->modelBytes[1] = attributes[0];
    entry->modelBytes[2] = attributes[2];
    entry->modelBytes[3] = attributes[3];
    entry->groupRow = groupRow;
    entry->groupColumn = column;
    entry->mode = mode;
    entry->depth = depth;
    entry->drawFlags = drawFlags;
    entry->keyBias = keyBias;
    entry->colour = colour;
    Traits::references(*model, entry->references);
    entry->model = model;
    CModelInstanceContext* source = Traits::instanceSource(*model);
    if (source != nullptr && source->getInstanceWriter() != nullptr) {
        S_INSTANCE_BATCH* tally = source->findBatch(this);
        if (tally == nullptr) {
            void* memory = m_frameAllocator->allocateAlignedFrameBlock(sizeof(S_INSTANCE_BATCH), alignof(S_INSTANCE_BATCH));
            if (memory == nullptr) {
                ++m_drops.entries;
                return nullptr;
            }
            std::memset(memory, 0, sizeof(S_INSTANCE_BATCH));
            tally = static_cast<S_INSTANCE_BATCH*>(memory);
            source->attachBatch(this, tally);
            tally->offsets[0] = S_INSTANCE_BATCH::kOffsetsUnset;
        }
        const uint32_t cell = uint32_t(groupRow & 1) * 8 + (column & 7);
        ++tally->counts[cell];
        ++tally->total;
        entry->tally = tally;
    }
    // Counting: the histograms take every primitive the placement will write.
    ++m_collectState;
    for (uint32_t i = 0; i < total; ++i) {
        const int32_t key = Traits::materialKey(*list.primitives[i]) + keyBias;
        if (!keyInRange(key))
            continue;
        if (mode == MODE_FRONT || (mode == MODE_SPLIT && i < list.opaqueCount))
            ++m_frontHistogram[key];
        else if (mode == MODE_BACK || mode == MODE_SPLIT)
            ++m_backHistogram[key];
    }
    m_frontCount += front;
    m_backCount += back;
    m_drops.primitives += badKeys;
    return entry;
}

template <typename Traits>
bool CSceneCoordinatorTemplate<Traits>::addByBucket(Model* model, uint32_t bucket, uint16_t mode, uint8_t groupRow,
                                                    uint16_t drawFlags, int16_t keyBias, const float* colour) {
    if (m_collectState < 0)
        return false;
    if (bucket >= m_bucketCount) {
        ++m_drops.clampedBuckets;
        bucket = m_bucketCount - 1;
    }
    S_SC_ENTRY* entry = addEntry(model, float(bucket) * m_bucketStep, mode, groupRow, drawFlags, keyBias, colour);
    if (entry == nullptr)
        return false;
    entry->next = m_buckets[bucket];
    m_buckets[bucket] = entry;
    return true;
}

template <typename Traits>
bool CSceneCoordinatorTemplate<Traits>::addByDepth(Model* model, float depth, uint16_t mode, uint8_t groupRow,
                                                   uint16_t drawFlags, int16_t keyBias, const float* colour) {
    S_SC_ENTRY* entry = addEntry(model, depth, mode, groupRow, drawFlags, keyBias, colour);
    if (entry == nullptr)
        return false;
    entry->next = m_depthList;
    m_depthList = entry;
    ++m_depthListLength;
    if (depth > m_largestDepth)
        m_largestDepth = depth;
    if (depth < m_smallestDepth)
        m_smallestDepth = depth;
    return true;
}

template <typename Traits>
typename CSceneCoordinatorTemplate<Traits>::S_SC_DRAW_RECORD*
CSceneCoordinatorTemplate<Traits>::takeRecord(const S_SC_ENTRY& entry, int16_t instanceCount, int16_t firstInstance,
                                              int16_t drawCount, int16_t firstDrawn, const float* colour) {
    if (m_drawRecordsUsed >= m_drawRecordCapacity) {
        ++m_drops.drawRecords;
        return nullptr;
    }
    S_SC_DRAW_RECORD& record = m_drawRecords[m_drawRecordsUsed++];
    for (int i = 0; i < 4; ++i) {
        record.references[i] = entry.references[i];
        record.modelBytes[i] = entry.modelBytes[i];
    }
    record.colour = colour;
    record.drawFlags = entry.drawFlags;
    record.keyBias = entry.keyBias;
    record.instanceCount = instanceCount;
    record.firstInstance = firstInstance;
    record.drawCount = drawCount;
    record.firstDrawnInstance = firstDrawn;
    record.groupWord = entry.groupWord;
    record.model = entry.model;
    return &record;
}

template <typename Traits>
void CSceneCoordinatorTemplate<Traits>::placeItems(const S_SC_ENTRY& entry, S_SC_DRAW_RECORD* frontRecord,
                                                   S_SC_DRAW_RECORD* backRecord, bool backInInsertionOrder) {
    const S_SC_GROUP_LIST<Primitive> list = Traits::groupList(*entry.model, entry.groupRow, entry.groupColumn);
    const uint32_t total = list.opaqueCount + list.translucentCount;
    auto toFront = [&](const Primitive* primitive) {
        const int32_t key = Traits::materialKey(*primitive) + entry.keyBias;
        if (keyInRange(key))
            m_items[m_frontCursor[key]++] = S_SC_ITEM{primitive, frontRecord};
    };
    auto toBack = [&](const Primitive* primitive) {
        const int32_t key = Traits::materialKey(*primitive) + entry.keyBias;
        if (keyInRange(key))
            m_items[m_backCursor[backInInsertionOrder ? kKeyCount - 1 : uint32_t(key)]--] =
                S_SC_ITEM{primitive, backRecord};
    };
    switch (entry.mode) {
    case MODE_SPLIT:
        for (uint32_t i = 0; i < list.opaqueCount; ++i)
            toFront(list.primitives[i]);
        for (uint32_t i = total; i > list.opaqueCount; --i)
            toBack(list.primitives[i - 1]);
        break;
    case MODE_BACK:
        for (uint32_t i = total; i > 0; --i)
            toBack(list.primitives[i - 1]);
        break;
    case MODE_FRONT:
        for (uint32_t i = 0; i < total; ++i)
            toFront(list.primitives[i]);
        break;
    default:
        break;
    }
}

template <typename Traits>
void CSceneCoordinatorTemplate<Traits>::sort(uint32_t* bucketLengths, bool backInInsertionOrder,
                                             bool orderWithinBucket, bool splitInstances) {
    if (m_collectState < 0)
        return;
    const uint32_t lastBucket = m_bucketCount - 1;
    // Depth list into buckets by normalised depth.
    if (m_depthList != nullptr) {
        const float range = m_largestDepth - m_smallestDepth;
        const float divisor = range >= -kDepthTolerance && range <= kDepthTolerance ? m_largestDepth : range;
        const float scale = 1.0f / divisor;
        S_SC_ENTRY* next = nullptr;
        for (S_SC_ENTRY* entry = m_depthList; entry != nullptr; entry = next) {
            next = entry->next;
            const float x = (entry->depth - m_smallestDepth) * scale;
            const float position = x * float(lastBucket);
            uint32_t index = 0;
            if (position > 0.0f) // NaN and negatives: the first bucket
                index = position >= float(lastBucket) ? lastBucket : uint32_t(position);
            if (position > float(lastBucket))
                ++m_drops.clampedBuckets;
            entry->depth = x;
            S_SC_ENTRY** link = &m_buckets[index];
            if (orderWithinBucket) {
                while (*link != nullptr && (*link)->depth < x)
                    link = &(*link)->next;
            }
            entry->next = *link;
            *link = entry;
        }
        m_depthList = nullptr;
        m_depthListLength = 0;
    }
    if (bucketLengths != nullptr) {
        for (uint32_t b = 0; b < m_bucketCount; ++b) {
            uint32_t length = 0;
            for (const S_SC_ENTRY* entry = m_buckets[b]; entry != nullptr; entry = entry->next)
                ++length;
            bucketLengths[b] = length;
        }
    }
    m_frontCursor[0] = 0;
    for (uint32_t k = 1; k < kKeyCount; ++k)
        m_frontCursor[k] = m_frontCursor[k - 1] + m_frontHistogram[k - 1];
    m_backCursor[kKeyCount - 1] = int64_t(m_frontCount) + m_backCount - 1;
    for (uint32_t k = kKeyCount - 1; k > 0; --k)
        m_backCursor[k - 1] = m_backCursor[k] - m_backHistogram[k];

    for (uint32_t b = 0; b < m_bucketCount; ++b) {
        for (S_SC_ENTRY* entry = m_buckets[b]; entry != nullptr; entry = entry->next) {
            const S_SC_GROUP_LIST<Primitive> list =
                Traits::groupList(*entry->model, entry->groupRow, entry->groupColumn);
            int16_t instanceCount = 0, firstInstance = 0, drawCount = 0, firstDrawn = 0;
            const float* colour = entry->colour;
            bool closes = true;
            if (S_INSTANCE_BATCH* tally = entry->tally) {
                CModelInstanceContext* source = tally->pOwner;
                if (tally->offsets[0] == S_INSTANCE_BATCH::kOffsetsUnset)
                    tally->computeOffsets();
                const uint32_t cell = uint32_t(entry->groupRow & 1) * 8 + (entry->groupColumn & 7);
                --tally->counts[cell];
                --tally->total;
                const InstanceWriter writer = source != nullptr ? source->getInstanceWriter() : nullptr;
                const S_SCENE_DRAW_ENTRY drawEntry{entry->groupRow, entry->groupColumn, entry->colour, tally,
                                                   Traits::worldMatrix(*entry->model)};
                closes = writer != nullptr && writer(entry->model, drawEntry);
                ++tally->written[cell];
                instanceCount = int16_t(tally->written[cell]);
                if (closes) {
                    firstInstance = int16_t(tally->offsets[cell]);
                    tally->offsets[cell] = uint16_t(tally->offsets[cell] + uint16_t(instanceCount));
                    tally->written[cell] = 0;
                    drawCount = instanceCount;
                    firstDrawn = firstInstance;
                    colour = nullptr;
                }
                if (splitInstances) {
                    drawCount = 1;
                    firstDrawn = int16_t((closes ? firstInstance : 0) + instanceCount - 1);
                    colour = nullptr;
                    if (!closes)
                        instanceCount = 0;
                }
                if (tally->total == 0 && source != nullptr)
                    source->detachBatch(this);
            } else if (CModelInstanceContext* source = Traits::instanceSource(*entry->model)) {
                instanceCount = drawCount = int16_t(source->getInstanceCount());
            }
            S_SC_DRAW_RECORD* record = nullptr;
            if (closes ||
                (splitInstances && (entry->mode == MODE_BACK || (entry->mode == MODE_SPLIT && list.translucentCount > 0))))
                record = takeRecord(*entry, instanceCount, firstInstance, drawCount, firstDrawn, colour);
            placeItems(*entry, closes ? record : nullptr, record, backInInsertionOrder);
        }
        m_buckets[b] = nullptr;
    }
    m_collectState = -1;
    m_frameAllocator = nullptr;
}

template <typename Traits>
void CSceneCoordinatorTemplate<Traits>::coordinate(CScene* scene) {
    CDX11SynergisticGraphicsContext* context = scene != nullptr ? scene->getContext() : nullptr;
    if (context == nullptr)
        return;
    if (const uint32_t n = frontDrawCount(); n > 0) {
        context->setAlphaTestEnable(false);
        context->setBlendEnable(0, false);
        context->setDepthTestEnable(true);
        Traits::setPass(m_drawState, 0);
        Traits::drawItems(scene, n, frontItems(), m_drawState, false);
    }
    if (const uint32_t n = backDrawCount(); n > 0) {
        context->setAlphaTestEnable(true);
        context->setBlendEnable(0, true);
        context->setAlphaTestFunc(kBackAlphaComparison, kBackAlphaReference);
        Traits::setPass(m_drawState, 1);
        Traits::drawItems(scene, n, backItems(), m_drawState, false);
    }
}

} // namespace vxgl
