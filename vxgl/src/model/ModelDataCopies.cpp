// Copies of model data tables into allocations of their own, vertex layouts rebuilt with extra
// streams, and the small setters over the model data's tables.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Duplicates model data tables into allocations of their own and builds vertex layouts that read
// additional streams. Flat tables are copied byte for byte; layouts, mesh groups and parameter
// sets are measured first, then placed in one zeroed allocation with their pointers redirected
// into it. Vertex buffers and declarations are reference counted, so copies holding them must go
// back through their release function, not a bare free. addVertexStreams builds on the layout
// copy: it prepares grown index buffers and rebuilt layouts aside and changes the model only when
// both are ready.
constexpr S_ALLOC_TAG kModelTag{7, 0, nullptr};

// Byte sizes of the vertex element types 0 to 30.
constexpr uint8_t kElementTypeBytes[31] = {4, 8, 12, 16, 2, 4, 4, 8, 8, 16, 4, 8, 4, 4, 4, 1,
                                           2, 2, 4,  3,  6, 2, 2, 2, 3, 6,  3, 6, 9, 6, 4};
// Equals the number of 0xFF-filled slots in addVertexStreams. 0xFF can mark a slot without a
// stream because stream numbers stay below 32.
constexpr uint32_t kMaxExtraStreams = 4;
constexpr uint32_t kStreamSlots = 32;

// A bitwise copy, so a pointer inside the table still refers to what the source refers to, and a
// caller that needs references must add them afterwards. Answers null for a null table, a null
// allocator or a failed allocation.
template <typename T> T* copyBytes(const T* table, uint64_t bytes, IMemoryAllocator* allocator) {
    if (table == nullptr || allocator == nullptr)
        return nullptr;
    void* copy = allocator->allocate(bytes, kModelTag);
    if (copy != nullptr)
        std::memcpy(copy, table, bytes);
    return static_cast<T*>(copy);
}

// A new dynamic buffer holding the bytes of old; null when old cannot be read or the device
// refuses the buffer.
CDX11VertexStream* duplicateBuffer(CDX11VertexStream* old, CDX11GraphicsDevice* device) {
    // The device takes a 32-bit byte count, so a larger buffer is refused here instead of being
    // cut down by the cast below.
    if (old == nullptr || device == nullptr || old->getSize() > UINT32_MAX)
        return nullptr;
    void* bytes = nullptr;
    old->lock(&bytes, 0);
    if (bytes == nullptr)
        return nullptr;
    CDX11VertexStream* made = device->createVertexStream(bytes, uint32_t(old->getSize()), 1);
    // Unlocks whether or not the device made the new buffer, so a refusal does not leave the
    // source locked.
    old->unlock();
    return made;
}

} // namespace

// The byte size comes from the table's own count, so that count must be right before copying. The
// null test stands here because the count is read before copyBytes can look at the pointer.
S_MODEL_SECTION1_TABLE* CModelData::copySection1Records(const S_MODEL_SECTION1_TABLE* table,
                                                        IMemoryAllocator* allocator) {
    return table == nullptr ? nullptr
                            : copyBytes(table, model_table_size::section1OrMatrices(table->count), allocator);
}

// Textures sit inside each material record, so one byte copy sized by the count takes them along.
S_MODEL_MATERIAL_TABLE* CModelData::copyMaterials(const S_MODEL_MATERIAL_TABLE* table,
                                                  IMemoryAllocator* allocator) {
    return table == nullptr ? nullptr
                            : copyBytes(table, model_table_size::materials(table->count), allocator);
}

// Lists the indices 0 to count - 1 and leaves the work to copySelectedVertexBuffers, so no entry
// of the result shares its buffer. An empty table passes a possibly null list of length 0, which
// is accepted there. An entry without a buffer fails the whole copy.
S_MODEL_VERTEX_BUFFER_TABLE* CModelData::copyVertexBuffers(const S_MODEL_VERTEX_BUFFER_TABLE* table,
                                                           IMemoryAllocator* allocator,
                                                           CDX11GraphicsDevice* device) {
    if (table == nullptr)
        return nullptr;
    std::vector<uint32_t> all(table->count);
    for (uint32_t i = 0; i < table->count; ++i)
        all[i] = i;
    return copySelectedVertexBuffers(table, allocator, device, all.data(), table->count);
}

// Gives the listed entries buffers of their own and lets the others share the source's by an added
// reference. With three entries and the list {1}, entries 0 and 2 point at the source's buffers
// and entry 1 at a new one. The result belongs to the caller, who returns it through
// releaseVertexBufferCopy with the same allocator.
S_MODEL_VERTEX_BUFFER_TABLE* CModelData::copySelectedVertexBuffers(const S_MODEL_VERTEX_BUFFER_TABLE* table,
                                                                   IMemoryAllocator* allocator,
                                                                   CDX11GraphicsDevice* device,
                                                                   const uint32_t* indices,
                                                                   uint32_t indexCount) {
    if (table == nullptr || (indices == nullptr && indexCount != 0))
        return nullptr;
    // Checked before anything is allocated or referenced, so a bad index needs no cleanup.
    for (uint32_t i = 0; i < indexCount; ++i)
        if (indices[i] >= table->count)
            return nullptr;
    S_MODEL_VERTEX_BUFFER_TABLE* copy = copyBytes(table, model_table_size::buffers(table->count), allocator);
    if (copy == nullptr)
        return nullptr;
    // The copy first shares every buffer; the listed ones are then replaced one by one, so a
    // failure part way releases exactly what the copy holds.
    for (uint32_t i = 0; i < copy->count; ++i)
        if (copy->entries()[i].buffer != nullptr)
            copy->entries()[i].buffer->addRef();
    for (uint32_t i = 0; i < indexCount; ++i) {
        S_MODEL_VERTEX_BUFFER& entry = copy->entries()[indices[i]];
        if (entry.buffer != table->entries()[indices[i]].buffer)
            continue; // listed twice
        CDX11VertexStream* made = duplicateBuffer(entry.buffer, device);
        if (made == nullptr) {
            releaseVertexBufferCopy(copy, allocator);
            return nullptr;
        }
        // Gives up the reference added by the sharing loop. The source table still holds its own,
        // so its buffer lives on.
        entry.buffer->release();
        entry.buffer = made;
    }
    return copy;
}

// References go first, because the pointers to the buffers stand in the memory that is then freed.
// The allocator must be the one that made the copy.
void CModelData::releaseVertexBufferCopy(S_MODEL_VERTEX_BUFFER_TABLE* copy, IMemoryAllocator* allocator) {
    if (copy == nullptr)
        return;
    releaseVertexBufferReferences(copy);
    allocator->free(copy);
}

// Rebuilds each layout with the given elements appended to its declaration and its buffer indices
// unchanged. A declaration of 3 elements with 2 added asks the device for one of 5. The measuring
// and the filling pass must use the same rounded record size, or records would run past the
// allocation.
S_MODEL_LAYOUT_TABLE* CModelData::copyVertexLayouts(const S_MODEL_LAYOUT_TABLE* layouts,
                                                    IMemoryAllocator* allocator, CDX11GraphicsDevice* device,
                                                    const S_VERTEX_ELEMENT* elements, uint32_t elementCount) {
    if (layouts == nullptr || allocator == nullptr || device == nullptr ||
        (elements == nullptr && elementCount != 0))
        return nullptr;
    // One allocation: the table, the record pointers, then the records.
    uint64_t bytes = sizeof(S_MODEL_LAYOUT_TABLE) + uint64_t(layouts->count) * sizeof(void*);
    // Rounding up to 8 keeps the following record aligned for the declaration pointer it holds: a
    // record of 20 bytes takes 24.
    for (uint32_t i = 0; i < layouts->count; ++i)
        bytes += (S_MODEL_VERTEX_LAYOUT::kHeadBytes + uint64_t(layouts->items()[i]->bufferCount) * 4 + 7) &
                 ~uint64_t(7);
    auto* copy = static_cast<S_MODEL_LAYOUT_TABLE*>(allocator->allocateZero(bytes, kModelTag));
    if (copy == nullptr)
        return nullptr;
    auto* place = reinterpret_cast<uint8_t*>(copy->items() + layouts->count);
    for (uint32_t i = 0; i < layouts->count; ++i) {
        const S_MODEL_VERTEX_LAYOUT* old = layouts->items()[i];
        auto* layout = reinterpret_cast<S_MODEL_VERTEX_LAYOUT*>(place);
        place += (S_MODEL_VERTEX_LAYOUT::kHeadBytes + uint64_t(old->bufferCount) * 4 + 7) & ~uint64_t(7);
        layout->bufferCount = old->bufferCount;
        std::memcpy(layout->bufferIndices(), old->bufferIndices(), uint64_t(old->bufferCount) * 4);
        copy->items()[i] = layout;
        // Counted before its declaration is obtained, because the failure paths release through
        // count. A declaration still missing is null from the zeroed allocation and is passed over
        // there.
        copy->count = i + 1;
        S_VERTEX_ELEMENT all[CDX11VertexDeclaration::kMaxElements];
        const uint32_t own = old->declaration != nullptr ? old->declaration->copyElements(all) : 0;
        // Added in 64 bits, so a huge elementCount cannot wrap below the limit and overrun the
        // stack array.
        if (own + uint64_t(elementCount) > CDX11VertexDeclaration::kMaxElements) {
            releaseVertexLayoutCopy(copy, allocator);
            return nullptr;
        }
        std::copy(elements, elements + elementCount, all + own);
        layout->declaration = device->getVertexDeclaration(all, own + elementCount);
        if (layout->declaration == nullptr) {
            releaseVertexLayoutCopy(copy, allocator);
            return nullptr;
        }
    }
    return copy;
}

// Takes back one declaration reference per counted layout. The records share the table's
// allocation, so the single free returns them too.
void CModelData::releaseVertexLayoutCopy(S_MODEL_LAYOUT_TABLE* copy, IMemoryAllocator* allocator) {
    if (copy == nullptr)
        return;
    for (uint32_t i = 0; i < copy->count; ++i)
        if (copy->items()[i]->declaration != nullptr)
            copy->items()[i]->declaration->release();
    allocator->free(copy);
}

// Works in three stages: derive streams and strides from the elements, prepare grown index buffers
// and rebuilt layouts, then swap them in. Streams can be added once; a slot other than 0xFF from
// an earlier call refuses the next one. On false the model's tables are as they were.
bool CModelData::addVertexStreams(CDX11GraphicsDevice* device, const S_VERTEX_ELEMENT* elements,
                                  uint32_t elementCount, uint32_t instanceCount, const void* initialData) {
    for (const uint8_t stream : m_extraStreams)
        if (stream != 0xFF)
            return false;
    if (elements == nullptr || elementCount == 0 || m_pVertexLayouts == nullptr)
        return false;
    uint32_t strides[kStreamSlots] = {};
    bool marked[kStreamSlots] = {};
    for (uint32_t e = 0; e < elementCount; ++e) {
        const S_VERTEX_ELEMENT& element = elements[e];
        // The stream bound keeps both 32-slot arrays in range, the type bound the lookup of
        // element sizes.
        if (element.stream >= kStreamSlots || element.type >= std::size(kElementTypeBytes))
            return false;
        marked[element.stream] = true;
        // A stride is the furthest end of the stream's elements, in whatever order they come: type
        // 2 at offset 0 ends at 12, type 1 at offset 12 ends at 20, so the stride is 20.
        strides[element.stream] =
            std::max(strides[element.stream], uint32_t(element.offset) + kElementTypeBytes[element.type]);
    }
    uint8_t streams[kMaxExtraStreams] = {0xFF, 0xFF, 0xFF, 0xFF};
    uint16_t streamStrides[kMaxExtraStreams] = {};
    uint32_t streamCount = 0;
    // Walking the slots upwards yields each stream once and in ascending order: elements for
    // streams 5 and 3 give {3, 5, 0xFF, 0xFF}. A fifth stream refuses the call.
    for (uint32_t s = 0; s < kStreamSlots; ++s) {
        if (!marked[s])
            continue;
        if (streamCount == kMaxExtraStreams)
            return false;
        streams[streamCount] = uint8_t(s);
        streamStrides[streamCount] = uint16_t(strides[s]);
        ++streamCount;
    }
    // Index buffers too small for the instance count are grown: the new ones are kept aside and
    // take their slots only once the whole operation has succeeded, so a failure leaves every
    // buffer as it was.
    std::vector<std::pair<uint32_t, CDX11IndexStream*>> grown;
    const auto releaseGrown = [&grown] {
        for (auto& entry : grown)
            entry.second->release();
    };
    const uint32_t indexBufferCount = m_pIndexBuffers != nullptr ? m_pIndexBuffers->count : 0;
    for (uint32_t i = 0; i < indexBufferCount; ++i) {
        CDX11IndexStream* old = m_pIndexBuffers->entries()[i].buffer;
        // With 100 instances a buffer of 64 indices is grown and one of 100 stays. If growth is
        // needed and there is no device, the call fails.
        if (old == nullptr || old->getIndexCount() >= instanceCount)
            continue;
        CDX11IndexStream* made = device != nullptr ? device->growIndexStream(old, instanceCount, initialData) : nullptr;
        if (made == nullptr) {
            releaseGrown();
            return false;
        }
        grown.emplace_back(i, made);
    }
    // Whichever allocator is chosen is remembered at the end, since the rebuilt table must be
    // freed through it. With neither available, copyVertexLayouts answers null and the call fails.
    IMemoryAllocator* allocator = m_pAllocator;
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    S_MODEL_LAYOUT_TABLE* rebuilt =
        copyVertexLayouts(m_pVertexLayouts, allocator, device, elements, elementCount);
    if (rebuilt == nullptr) {
        releaseGrown();
        return false;
    }
    // Every rebuilt declaration must read every added stream.
    for (uint32_t i = 0; i < rebuilt->count; ++i) {
        const CDX11VertexDeclaration* declaration = rebuilt->items()[i]->declaration;
        for (uint32_t s = 0; s < streamCount; ++s) {
            const uint8_t* begin = declaration->getStreams();
            if (std::find(begin, begin + declaration->getStreamCount(), streams[s]) ==
                begin + declaration->getStreamCount()) {
                releaseVertexLayoutCopy(rebuilt, allocator);
                releaseGrown();
                return false;
            }
        }
    }
    // The steps from here on have no failure path. The reference held in grown passes to the slot,
    // so releaseGrown must not run any more.
    for (auto& [slot, stream] : grown) {
        m_pIndexBuffers->entries()[slot].buffer->release();
        m_pIndexBuffers->entries()[slot].buffer = stream;
    }
    // The layouts in use hold a reference of their own on each declaration, beside the rebuilt
    // table's; the ones in use before give theirs up.
    setVertexLayouts(rebuilt);
    // The former table goes back through the allocator recorded with it, so both fields may be
    // overwritten only after this call.
    releaseVertexLayoutCopy(m_pExtraLayouts, m_pExtraLayoutsAllocator);
    m_pExtraLayouts = rebuilt;
    m_pExtraLayoutsAllocator = allocator;
    std::memcpy(m_extraStreams, streams, sizeof streams);
    std::memcpy(m_extraStrides, streamStrides, sizeof streamStrides);
    m_extraStreamCount = uint8_t(streamCount);
    m_instanceCount = int16_t(instanceCount);
    return true;
}

// Either corner may be null, which leaves that corner at its present value.
void CModelData::setBounds(const Vector4* boundsMin, const Vector4* boundsMax) {
    if (boundsMin != nullptr)
        m_boundsMin = *boundsMin;
    if (boundsMax != nullptr)
        m_boundsMax = *boundsMax;
}

// Callers share one static table that is built on the first call, so they must not free it.
const S_MODEL_PALETTE_TABLE* CModelData::getDefaultBonePalettes() {
    // count 1, the palette pointer, then the palette: one entry (0, 0, 0).
    struct DefaultPalettes {
        S_MODEL_PALETTE_TABLE table;
        const S_MODEL_PALETTE* palette;
        S_MODEL_PALETTE one;
        S_MODEL_PALETTE_ENTRY entry;
    };
    static const DefaultPalettes palettes = [] {
        DefaultPalettes p{};
        p.table.count = 1;
        // Points into the static object, not into p: p is returned by value, and a pointer into it
        // would dangle. Only the address is taken, so the object need not be initialized yet.
        p.palette = &palettes.one;
        p.one.entryCount = 1;
        return p;
    }();
    return &palettes.table;
}

// Copies groups and entries into one allocation: table, group pointers, then each group followed
// by its entries. The skeletonHeader and boneTable pointers are taken over as they are, so the
// copy reads the source model's skeleton data and depends on it staying alive. With fill set, an
// empty kind 1 gets copies of kind 0's groups.
S_MODEL_MESH_GROUP_TABLE* CModelData::copyMeshGroups(const S_MODEL_MESH_GROUP_TABLE* groups,
                                                     IMemoryAllocator* allocator, uint32_t extraCount,
                                                     bool fill) {
    if (groups == nullptr || allocator == nullptr)
        return nullptr;
    // The groups each kind takes: its own (the last repeated up to extraCount + 1), or kind 0's.
    uint64_t outCounts[2] = {};
    uint32_t sourceKind[2] = {0, 1};
    for (uint32_t kind = 0; kind < 2; ++kind) {
        if (groups->kindCounts[kind] == 0 && fill && kind == 1)
            sourceKind[kind] = 0;
        const uint32_t own = groups->kindCounts[sourceKind[kind]];
        // Two groups with extraCount 4 give max(2, 5) = 5 slots, where slots 1 to 4 hold the last
        // group; extraCount 1 leaves them at 2. A kind without source groups stays empty, as there
        // is nothing to repeat.
        outCounts[kind] = own == 0 ? 0 : std::max<uint64_t>(own, uint64_t(extraCount) + 1);
    }
    // Must mirror how place advances in the filling pass: head, entry pointers, then entries with
    // their submesh lists rounded up to 8.
    const auto groupBytes = [](const S_MODEL_MESH_GROUP* group) {
        uint64_t bytes = sizeof(S_MODEL_MESH_GROUP) + uint64_t(group->entryCount()) * sizeof(void*);
        for (uint32_t e = 0; e < group->entryCount(); ++e)
            bytes += (sizeof(S_MODEL_MESH_ENTRY) + uint64_t(group->entries()[e]->submeshCount) * 4 + 7) &
                     ~uint64_t(7);
        return bytes;
    };
    uint64_t bytes = sizeof(S_MODEL_MESH_GROUP_TABLE) + (outCounts[0] + outCounts[1]) * sizeof(void*);
    // Repeated slots add no bytes because they reuse a pointer. Kind 0's groups are measured twice
    // when kind 1 is filled from them, as they are also copied twice.
    for (uint32_t kind = 0; kind < 2; ++kind)
        for (uint32_t g = 0; g < groups->kindCounts[sourceKind[kind]]; ++g)
            bytes += groupBytes(groups->firstOfKind[sourceKind[kind]][g]);
    auto* copy = static_cast<S_MODEL_MESH_GROUP_TABLE*>(allocator->allocateZero(bytes, kModelTag));
    if (copy == nullptr)
        return nullptr;
    auto* place = reinterpret_cast<uint8_t*>(copy->groups() + outCounts[0] + outCounts[1]);
    uint32_t slot = 0;
    for (uint32_t kind = 0; kind < 2; ++kind) {
        const uint32_t own = groups->kindCounts[sourceKind[kind]];
        copy->kindCounts[kind] = uint32_t(outCounts[kind]);
        copy->firstOfKind[kind] = outCounts[kind] != 0 ? &copy->groups()[slot] : nullptr;
        for (uint64_t g = 0; g < outCounts[kind]; ++g, ++slot) {
            // A kind that has slots has at least one group of its own, so slot - 1 is a filled
            // slot of the same kind.
            if (g >= own) {
                copy->groups()[slot] = copy->groups()[slot - 1]; // the last group again
                continue;
            }
            const S_MODEL_MESH_GROUP* from = groups->firstOfKind[sourceKind[kind]][g];
            auto* group = reinterpret_cast<S_MODEL_MESH_GROUP*>(place);
            std::memcpy(group, from, sizeof(S_MODEL_MESH_GROUP));
            place += sizeof(S_MODEL_MESH_GROUP) + uint64_t(from->entryCount()) * sizeof(void*);
            for (uint32_t e = 0; e < from->entryCount(); ++e) {
                const S_MODEL_MESH_ENTRY* entry = from->entries()[e];
                const uint64_t entryBytes = sizeof(S_MODEL_MESH_ENTRY) + uint64_t(entry->submeshCount) * 4;
                std::memcpy(place, entry, entryBytes);
                group->entries()[e] = reinterpret_cast<S_MODEL_MESH_ENTRY*>(place);
                place += (entryBytes + 7) & ~uint64_t(7);
            }
            copy->groups()[slot] = group;
        }
    }
    copy->count = slot;
    return copy;
}

// Merges a set with up to 32 extra records, the set's own first. An extra whose name the set
// already holds is left out, so the set's value wins; extras are not compared with each other.
// Names and values are copied, so the result needs neither source afterwards.
S_MODEL_TABLE_GROUP* CModelData::copyParameterSet(const S_MODEL_TABLE_GROUP* set, IMemoryAllocator* allocator,
                                                  const S_MODEL_TABLE_RECORD* extra, uint32_t extraCount) {
    constexpr uint32_t kMaxExtraParameters = 32;
    if (set == nullptr || allocator == nullptr || extraCount > kMaxExtraParameters ||
        (extra == nullptr && extraCount != 0))
        return nullptr;
    const auto* records = reinterpret_cast<const S_MODEL_TABLE_RECORD*>(set + 1);
    // Names match on equal length and equal bytes, or on the same pointer, which also covers two
    // null names. Comparing the length first keeps memcmp within both names.
    const auto held = [&](const S_MODEL_TABLE_RECORD& candidate) {
        for (uint32_t r = 0; r < set->recordCount; ++r)
            if (records[r].extraSize == candidate.extraSize &&
                (records[r].inner == candidate.inner ||
                 (records[r].inner != nullptr && candidate.inner != nullptr &&
                  std::memcmp(records[r].inner, candidate.inner, candidate.extraSize) == 0)))
                return true;
        return false;
    };
    std::vector<const S_MODEL_TABLE_RECORD*> all;
    for (uint32_t r = 0; r < set->recordCount; ++r)
        all.push_back(&records[r]);
    for (uint32_t r = 0; r < extraCount; ++r)
        if (!held(extra[r]))
            all.push_back(&extra[r]);
    // Rounds up to 8 so that the next name or value starts aligned: 5 becomes 8, 8 stays 8.
    const auto rounded = [](uint64_t n) { return (n + 7) & ~uint64_t(7); };
    uint64_t bytes = sizeof(S_MODEL_TABLE_GROUP) + all.size() * sizeof(S_MODEL_TABLE_RECORD);
    for (const S_MODEL_TABLE_RECORD* record : all)
        bytes += rounded(record->extraSize) + rounded(record->dataSize);
    auto* copy = static_cast<S_MODEL_TABLE_GROUP*>(allocator->allocateZero(bytes, kModelTag));
    if (copy == nullptr)
        return nullptr;
    copy->recordCount = uint32_t(all.size());
    copy->materialGroup = set->materialGroup;
    auto* place = reinterpret_cast<uint8_t*>(copy->records() + all.size());
    for (size_t r = 0; r < all.size(); ++r) {
        S_MODEL_TABLE_RECORD& record = copy->records()[r];
        // Brings over the lengths and, for now, the source's pointers; the steps below redirect
        // those that are not null into this allocation.
        record = *all[r];
        if (record.inner != nullptr) {
            std::memcpy(place, all[r]->inner, record.extraSize);
            record.inner = place;
            place += rounded(record.extraSize);
        }
        if (record.data != nullptr) {
            std::memcpy(place, all[r]->data, record.dataSize);
            record.data = place;
            place += rounded(record.dataSize);
        }
    }
    return copy;
}

} // namespace vxgl
