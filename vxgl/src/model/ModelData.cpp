// Model data built from a description, its per-instance copies, the parameter table layout and the
// model reader's callback defaults.
#include "vxgl/model/ModelData.h"

#include <cstring>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelFile.h"
#include "vxgl/model/ShapeData.h"
#include "vxgl/system/System.h"

namespace vxgl {

// Creates the buffer, then streams the file's bytes straight into the locked memory. The entry is
// written on success alone; after a short read byteCount still tells how many bytes came.
bool ICreateModelDataCallBack::createVertexBuffer(S_MODEL_VERTEX_BUFFER* entry, uint32_t* byteCount,
                                                  const S_MODEL_VERTEX_BUFFER_HEAD& head,
                                                  IInputStream& stream, CDX11GraphicsDevice* device) {
    *byteCount = 0;
    // The product is taken in 64 bits so that a size too big for the device's 32-bit argument is
    // refused, not cut down.
    const uint64_t bytes = uint64_t(head.stride) * head.vertexCount;
    if (device == nullptr || bytes > UINT32_MAX)
        return false;
    CDX11VertexStream* buffer = device->createVertexStream(nullptr, uint32_t(bytes), int32_t(head.flags));
    if (buffer == nullptr)
        return false;
    void* place = nullptr;
    if (!lockBuffer(&place, 1, buffer)) {
        buffer->release();
        return false;
    }
    const uint64_t got = stream.read(place, 0, bytes);
    // Unlocking comes before the length check so that a short read also releases an unlocked
    // buffer.
    unlockBuffer(buffer);
    *byteCount = uint32_t(got);
    if (got != bytes) {
        buffer->release();
        return false;
    }
    *entry = S_MODEL_VERTEX_BUFFER{head.stride, 0, buffer};
    return true;
}

bool ICreateModelDataCallBack::createIndexBuffer(S_MODEL_INDEX_BUFFER* entry, uint32_t* byteCount,
                                                 const S_MODEL_INDEX_BUFFER_HEAD& head, IInputStream& stream,
                                                 CDX11GraphicsDevice* device) {
    *byteCount = 0;
    // 16-bit indices take 2 bytes and 32-bit ones 4; the format argument passed below is then 1 or
    // 2.
    const uint64_t bytes = uint64_t(head.bitsPerIndex / 8) * head.indexCount;
    if (device == nullptr || bytes > UINT32_MAX)
        return false;
    CDX11IndexStream* buffer = device->createIndexStream(
        nullptr, uint32_t(bytes), int32_t(head.bitsPerIndex / 16), int32_t(head.flags));
    if (buffer == nullptr)
        return false;
    void* place = nullptr;
    buffer->lock(&place, 1);
    // The pointer starts null, so a lock that leaves it unset is taken as failed.
    if (place == nullptr) {
        buffer->release();
        return false;
    }
    const uint64_t got = stream.read(place, 0, bytes);
    // From here byteCount reports the buffer's own size, where the vertex version reports the
    // bytes read.
    buffer->unlock();
    *byteCount = buffer->getByteSize();
    // A buffer whose bytes did not all come is refused (and released) like one the device refused.
    if (got != bytes) {
        buffer->release();
        return false;
    }
    *entry = S_MODEL_INDEX_BUFFER{0, 0, buffer};
    return true;
}

bool ICreateModelDataCallBack::lockBuffer(void** out, int32_t mode, CDX11VertexStream* buffer) {
    *out = nullptr;
    // The result is judged by the pointer, cleared beforehand, and not by what lock returns.
    buffer->lock(out, mode);
    return *out != nullptr;
}

void ICreateModelDataCallBack::unlockBuffer(CDX11VertexStream* buffer) {
    buffer->unlock();
}

uint32_t ICreateModelDataCallBack::hashName(const char* name, uint32_t maxLength) {
    // The namespace must be spelled out: a plain hashName would name this method and call itself
    // without end.
    return vxgl::hashName(name, maxLength);
}

bool ICreateModelDataCallBack::isSameName(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

namespace {

// Checks the indices of a description before create builds anything from it, so later code can
// follow them without testing again.
bool descriptionFits(const S_MODEL_DATA_DESC& desc) {
    const size_t nodeCount = desc.nodes.size();
    for (size_t i = 0; i < nodeCount; ++i) {
        const int32_t parent = desc.nodes[i].parent;
        // A parent must come before its child, with -1 for a root, so node 2 may name 0 or 1 but
        // not itself. This rules out cycles and lets a single forward pass meet parents first.
        if (parent < -1 || (parent >= 0 && size_t(parent) >= i))
            return false;
    }
    for (const S_MODEL_GROUP& group : desc.groups) {
        // A group uses the first nodeCount nodes of the description, so it cannot ask for more
        // than there are.
        if (group.nodeCount > nodeCount)
            return false;
        for (const S_MODEL_MESH& mesh : group.meshes) {
            // A bone set is an index into paletteSets, and that set's nodes are held against this
            // group's nodeCount. A set shared by two groups must therefore fit the smaller one.
            // Testing for negatives first keeps the casts from turning -1 into a huge index.
            for (const int32_t set : mesh.boneSets) {
                if (set < 0 || size_t(set) >= desc.paletteSets.size())
                    return false;
                for (const int32_t node : desc.paletteSets[size_t(set)])
                    if (node < 0 || uint32_t(node) >= group.nodeCount)
                        return false;
            }
        }
    }
    for (const auto& block : desc.parameterBlocks)
        for (const S_MODEL_PARAMETER_DESC& parameter : block)
            if (parameter.values.size() != 1 && parameter.values.size() != 3 && parameter.values.size() != 4)
                return false;
    return true;
}

// Gives 8 for 5, 8 for 8 and 0 for 0.
size_t roundUp8(size_t value) { return (value + 7) & ~size_t(7); }

} // namespace

// Lays the whole table out in one byte vector: table header, group pointers, groups with their
// records, then names and values. A first pass adds up the sizes and a second fills them in. The
// result points into storage, which must outlive it and must not be resized.
ModelDataTable* buildParameterTable(const std::vector<std::vector<S_MODEL_PARAMETER_DESC>>& blocks,
                                    std::vector<uint8_t>& storage,
                                    const std::vector<int32_t>& materialGroups) {
    uint32_t recordCount = 0;
    size_t extra = 0;
    for (const auto& block : blocks) {
        recordCount += uint32_t(block.size());
        for (const S_MODEL_PARAMETER_DESC& parameter : block)
            extra += roundUp8(parameter.name.size() + 1) + roundUp8(parameter.values.size() * 4);
    }
    const size_t header = modelTableHeaderSize(uint32_t(blocks.size()), recordCount);
    // The size is final before any pointer is taken, and the zero fill also sets the padding.
    storage.assign(header + extra, 0);
    uint8_t* base = storage.data();
    auto* table = reinterpret_cast<ModelDataTable*>(base);
    table->groupCount = uint32_t(blocks.size());
    table->groups = reinterpret_cast<S_MODEL_TABLE_GROUP**>(table + 1);
    uint8_t* groupPlace = reinterpret_cast<uint8_t*>(table->groups + blocks.size());
    uint8_t* extraPlace = base + header;
    for (size_t b = 0; b < blocks.size(); ++b) {
        auto* group = reinterpret_cast<S_MODEL_TABLE_GROUP*>(groupPlace);
        table->groups[b] = group;
        group->recordCount = uint32_t(blocks[b].size());
        // The low 16 bits are kept, so -1 is stored as 65535; a block beyond the end of
        // materialGroups gets 0.
        group->materialGroup = b < materialGroups.size() ? uint32_t(materialGroups[b]) & 0xFFFFu : 0u;
        for (size_t r = 0; r < blocks[b].size(); ++r) {
            const S_MODEL_PARAMETER_DESC& parameter = blocks[b][r];
            S_MODEL_TABLE_RECORD& record = group->records()[r];
            const size_t nameBytes = roundUp8(parameter.name.size() + 1);
            const size_t valueBytes = parameter.values.size() * 4;
            record.kind = parameter.kind;
            record.extraSize = uint32_t(nameBytes);
            // dataSize is the true length of the values, while extraSize counts padded lengths:
            // the four-letter name with three floats gives 12 and 8 + 16 = 24.
            record.dataSize = uint32_t(valueBytes);
            // The extra byte copies the terminating zero, so the name can be read as a C string.
            std::memcpy(extraPlace, parameter.name.c_str(), parameter.name.size() + 1);
            record.inner = extraPlace;
            extraPlace += nameBytes;
            std::memcpy(extraPlace, parameter.values.data(), valueBytes);
            record.data = extraPlace;
            extraPlace += roundUp8(valueBytes);
            // The value bytes live in the table here; count them as the record's extra bytes too,
            // so a copy of the table's length carries them.
            record.extraSize += uint32_t(roundUp8(valueBytes));
        }
        // Groups differ in length with their record counts, so the next one is found by stepping
        // over this one and is reached through table->groups.
        groupPlace += sizeof(S_MODEL_TABLE_GROUP) + blocks[b].size() * sizeof(S_MODEL_TABLE_RECORD);
    }
    return table;
}

namespace {

// Each device object of a table gains a reference (addRefs) or gives one up (releases); the slot
// of one that is gone is cleared (a clone and its source share the tables, the source outliving
// the clone).
template <typename Table, typename Object> void addRefs(Table* table, Object*& (*slot)(Table*, uint32_t)) {
    // A null table holds nothing, so callers need not test for it.
    if (table != nullptr)
        for (uint32_t i = 0; i < table->count; ++i)
            if (Object* object = slot(table, i); object != nullptr)
                object->addRef();
}

template <typename Table, typename Object> void releases(Table* table, Object*& (*slot)(Table*, uint32_t)) {
    if (table != nullptr)
        for (uint32_t i = 0; i < table->count; ++i)
            if (Object*& object = slot(table, i); object != nullptr && object->release() == 0)
                object = nullptr;
}

CDX11IndexStream*& indexBufferSlot(S_MODEL_INDEX_BUFFER_TABLE* table, uint32_t i) {
    return table->entries()[i].buffer;
}
CDX11VertexStream*& vertexBufferSlot(S_MODEL_VERTEX_BUFFER_TABLE* table, uint32_t i) {
    return table->entries()[i].buffer;
}
CDX11VertexDeclaration*& declarationSlot(S_MODEL_LAYOUT_TABLE* table, uint32_t i) {
    return table->items()[i]->declaration;
}

} // namespace

// Gives back the references that create, clone and the setters took.
CModelData::~CModelData() {
    releases(m_pIndexBuffers, indexBufferSlot);
    releases(m_pVertexLayouts, declarationSlot);
    releases(m_pVertexBuffers, vertexBufferSlot);
    releaseVertexLayoutCopy(m_pExtraLayouts, m_pExtraLayoutsAllocator);
    if (m_pSharedObject != nullptr)
        m_pSharedObject->release();
    if (m_shapeTable != nullptr)
        m_shapeTable->release();
    // The source goes last: a clone's table pointers were copied from it, and the loops above
    // still walk those tables.
    if (m_source != nullptr)
        m_source->release();
}

// Builds data from a description, or returns null if its indices do not fit. The caller receives
// the reference added at the end.
CModelData* CModelData::create(const S_MODEL_DATA_DESC& desc) {
    if (!descriptionFits(desc))
        return nullptr;
    auto* data = new CModelData();
    auto shared = std::make_shared<Shared>();
    shared->nodes = desc.nodes;
    shared->groups = desc.groups;
    shared->paletteSets = desc.paletteSets;
    // The table's bytes live in Shared, so copying m_table to a clone is sound as long as m_shared
    // is copied with it.
    data->m_table = buildParameterTable(desc.parameterBlocks, shared->tableStorage, desc.materialGroups);
    data->m_shared = std::move(shared);
    data->m_boundsMin = desc.boxMin;
    data->m_boundsMax = desc.boxMax;
    data->addRef();
    return data;
}

CModelData* CModelData::createInstance(CModelData* source) {
    return source != nullptr ? source->clone() : nullptr;
}

// Makes a shallow copy: tables are shared by pointer, and the device objects in them gain a
// reference for the copy's destructor to give up. The shape table, extra layouts and skeleton
// lists are not carried over; the skeleton getters ask m_source instead.
CModelData* CModelData::clone() {
    CModelData* copy = nullptr;
    // The copy comes from the same kind of memory as its source, the allocator's or the plain
    // heap, and records the allocator along with the block size.
    if (m_pAllocator != nullptr) {
        void* block = m_pAllocator->allocateZero(sizeof(CModelData), S_ALLOC_TAG{7, 0, nullptr});
        if (block == nullptr)
            return nullptr;
        copy = new (block) CModelData();
        copy->m_pAllocator = m_pAllocator;
        copy->m_blockBytes = sizeof(CModelData);
    } else {
        copy = new CModelData();
    }
    copy->m_shared = m_shared;
    copy->m_table = m_table;
    copy->m_boundsMin = m_boundsMin;
    copy->m_boundsMax = m_boundsMax;
    copy->m_pMeshGroups = m_pMeshGroups;
    copy->m_pIndexBuffers = m_pIndexBuffers;
    addRefs(m_pIndexBuffers, indexBufferSlot);
    copy->m_pVertexBuffers = m_pVertexBuffers;
    addRefs(m_pVertexBuffers, vertexBufferSlot);
    copy->m_pVertexLayouts = m_pVertexLayouts;
    addRefs(m_pVertexLayouts, declarationSlot);
    copy->m_pMatrices = m_pMatrices;
    copy->m_pBonePalettes = m_pBonePalettes;
    copy->m_pSection1Records = m_pSection1Records;
    copy->m_pMaterials = m_pMaterials;
    copy->m_pSubmeshes = m_pSubmeshes;
    copy->m_pCollision = m_pCollision;
    copy->m_pClothSprings = m_pClothSprings;
    copy->m_pCloth = m_pCloth;
    copy->m_pExtra = m_pExtra;
    copy->m_pClothV = m_pClothV;
    copy->m_pClothS = m_pClothS;
    copy->m_pSharedObject = m_pSharedObject;
    if (m_pSharedObject != nullptr)
        m_pSharedObject->addRef();
    // The copy holds its source alive, because the tables it points at are the source's.
    copy->m_source = this;
    addRef();
    copy->addRef();
    return copy;
}

void CModelData::setIndexBuffers(S_MODEL_INDEX_BUFFER_TABLE* table) {
    if (table == m_pIndexBuffers)
        return;
    // New references are taken before the old ones go, since both tables may list the same buffer
    // and it must not drop to zero in between.
    addRefs(table, indexBufferSlot);
    releases(m_pIndexBuffers, indexBufferSlot);
    m_pIndexBuffers = table;
}

void CModelData::setVertexLayouts(S_MODEL_LAYOUT_TABLE* table) {
    if (table == m_pVertexLayouts)
        return;
    // Same order as for the index buffers: a declaration found in both tables must survive the
    // change.
    addRefs(table, declarationSlot);
    releases(m_pVertexLayouts, declarationSlot);
    m_pVertexLayouts = table;
}

void CModelData::setSharedObject(CResource* object) {
    if (object == m_pSharedObject)
        return;
    // Taken before the old object is released, in case the old one holds the last other reference
    // to the new.
    if (object != nullptr)
        object->addRef();
    if (m_pSharedObject != nullptr)
        m_pSharedObject->release();
    m_pSharedObject = object;
}

// Works out where each mesh entry's palettes start within its group, the group's palette total
// and, for older versions, its index ranges. An index outside its table returns false, with the
// groups before it already written. Data without mesh groups succeeds.
bool CModelData::finalizeMeshGroups(uint32_t geometryVersion) {
    S_MODEL_MESH_GROUP_TABLE* groups = m_pMeshGroups;
    if (groups == nullptr)
        return true;
    // Versions up to "1400" carry no range words: they come from scanning the palettes.
    const bool computeRanges = geometryVersion <= modelFileWord("1400");
    for (uint32_t g = 0; g < groups->kindCounts[0]; ++g) {
        S_MODEL_MESH_GROUP* group = groups->firstOfKind[0][g];
        uint32_t total = 0;
        // Wider than a palette index, so that -1 cannot equal a real one.
        int64_t lastPalette = -1;
        uint32_t low[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
        uint32_t high[2] = {0, 0};
        bool seen[2] = {false, false};
        for (uint32_t e = 0; e < group->entryCount(); ++e) {
            S_MODEL_MESH_ENTRY* entry = group->entries()[e];
            // Holds for an entry that opens a new palette or has no submeshes; the loop below
            // moves it back when the entry continues the previous palette.
            entry->paletteStart = total;
            // Such an entry adds nothing to the total when the ranges are already known; when they
            // must be computed, its submeshes are scanned like the others.
            if (!computeRanges && entry->meshKind == S_MODEL_MESH_ENTRY::kKindNoPalette)
                continue;
            for (uint32_t j = 0; j < entry->submeshCount; ++j) {
                const uint32_t k = entry->submeshIndices()[j];
                if (m_pSubmeshes == nullptr || k >= m_pSubmeshes->count)
                    return false;
                const uint32_t p = m_pSubmeshes->submeshes()[k]->words[S_MODEL_SUBMESH::kPaletteWord];
                if (m_pBonePalettes == nullptr || p >= m_pBonePalettes->count)
                    return false;
                const S_MODEL_PALETTE* palette = m_pBonePalettes->palettes()[p];
                // A run of submeshes with the same palette counts once. Say palettes 0 and 1 have
                // 4 and 6 entries: an entry using 0 then 1 starts at 0 and brings the total to 10,
                // and a next entry using 1 starts at 10 - 6 = 4. A palette that returns after a
                // different one is counted again.
                if (int64_t(p) != lastPalette) {
                    total += palette->entryCount;
                    lastPalette = p;
                } else if (j == 0) {
                    // The entry goes on with the palette the one before it ended with.
                    entry->paletteStart = total - palette->entryCount;
                }
                if (!computeRanges)
                    continue;
                for (uint32_t i = 0; i < palette->entryCount; ++i) {
                    const uint32_t index = palette->entries()[i].index;
                    // The flag bit sorts an index into one of two ranges and is masked off before
                    // comparing.
                    const int kind = (index & S_MODEL_PALETTE_ENTRY::kSecondKind) != 0 ? 1 : 0;
                    const uint32_t value = index & ~S_MODEL_PALETTE_ENTRY::kSecondKind;
                    low[kind] = seen[kind] && low[kind] < value ? low[kind] : value;
                    high[kind] = seen[kind] && high[kind] > value ? high[kind] : value;
                    seen[kind] = true;
                }
            }
        }
        group->paletteTotal = total;
        if (computeRanges)
            for (int kind = 0; kind < 2; ++kind) {
                group->ranges[2 * kind] = low[kind];
                // The pair is first index and length: values 3, 7 and 5 give 3 and 7 - 3 + 1 = 5.
                // A kind that did not occur keeps 0xFFFFFFFF as its first index, with length 0.
                group->ranges[2 * kind + 1] = seen[kind] ? high[kind] - low[kind] + 1 : 0;
            }
    }
    // Kind-1 groups draw with the palettes of their kind-0 partner.
    for (uint32_t g = 0; g < groups->kindCounts[1]; ++g) {
        if (g >= groups->kindCounts[0])
            return false;
        S_MODEL_MESH_GROUP* group = groups->firstOfKind[1][g];
        const S_MODEL_MESH_GROUP* partner = groups->firstOfKind[0][g];
        group->paletteTotal = partner->paletteTotal;
        for (uint32_t e = 0; e < group->entryCount(); ++e) {
            S_MODEL_MESH_ENTRY* entry = group->entries()[e];
            // entryIndex names an entry of the partner group, so it is checked against the
            // partner's count and not this group's.
            if (entry->entryIndex >= partner->entryCount())
                return false;
            entry->paletteStart = partner->entries()[entry->entryIndex]->paletteStart;
        }
    }
    // Comes last because the description takes over the palette totals just computed.
    describeFileGroups();
    return true;
}

void CModelData::describeFileGroups() {
    // A model read from a file describes its kind-0 mesh groups as the work data of its model
    // objects is sized from them: the skeleton's bones, the palette total and the palette-format
    // flag, with each mesh entry's palettes and the bone of each palette entry.
    if (m_shared != nullptr || m_pMeshGroups == nullptr)
        return;
    auto shared = std::make_shared<Shared>();
    for (uint32_t g = 0; g < m_pMeshGroups->kindCounts[0]; ++g) {
        const S_MODEL_MESH_GROUP* group = m_pMeshGroups->firstOfKind[0][g];
        S_MODEL_GROUP described;
        const auto* skeleton = reinterpret_cast<const S_MODEL_SKELETON_HEADER*>(group->skeletonHeader);
        // A group without a skeleton is described with no nodes.
        described.nodeCount = skeleton != nullptr ? skeleton->boneCount : 0;
        described.paletteEntryCount = group->paletteTotal;
        described.flags = group->flag;
        for (uint32_t e = 0; e < group->entryCount(); ++e) {
            const S_MODEL_MESH_ENTRY* entry = group->entries()[e];
            S_MODEL_MESH mesh;
            mesh.kind = entry->meshKind;
            // Entries of kind 3 are not checked by the palette count: a submesh index past the
            // table names no palette.
            for (uint32_t j = 0; j < entry->submeshCount; ++j)
                if (const uint32_t k = entry->submeshIndices()[j]; m_pSubmeshes != nullptr && k < m_pSubmeshes->count)
                    mesh.boneSets.push_back(int32_t(m_pSubmeshes->submeshes()[k]->words[S_MODEL_SUBMESH::kPaletteWord]));
            described.meshes.push_back(std::move(mesh));
        }
        shared->groups.push_back(std::move(described));
    }
    // Palettes are copied in table order, so the palette words stored in boneSets above serve
    // directly as indices into paletteSets.
    for (uint32_t p = 0; m_pBonePalettes != nullptr && p < m_pBonePalettes->count; ++p) {
        const S_MODEL_PALETTE* palette = m_pBonePalettes->palettes()[p];
        std::vector<int32_t> entries;
        for (uint32_t i = 0; i < palette->entryCount; ++i)
            entries.push_back(int32_t(palette->entries()[i].second & ~S_MODEL_PALETTE_ENTRY::kSecondKind));
        shared->paletteSets.push_back(std::move(entries));
    }
    // Stored once it is complete.
    m_shared = std::move(shared);
}

uint32_t CModelData::getFileSkeletonCount() const {
    // A clone has no list of its own and asks its source, which may be a clone in turn.
    return m_skeletonCount == 0 && m_source != nullptr ? m_source->getFileSkeletonCount() : m_skeletonCount;
}

const S_MODEL_SKELETON_ENTRY* CModelData::getFileSkeleton(uint32_t index) const {
    // Uses the same test as getFileSkeletonCount, so that count and entry come from the same
    // object.
    if (m_skeletonCount == 0 && m_source != nullptr)
        return m_source->getFileSkeleton(index);
    return index < m_skeletonCount ? &m_skeletonList[index] : nullptr;
}

const S_MODEL_GROUP* CModelData::getGroup(int32_t index) const {
    // Null before any description exists or for an index out of range. The pointer leads into
    // Shared and stays good while that lives.
    if (!m_shared || index < 0 || size_t(index) >= m_shared->groups.size())
        return nullptr;
    return &m_shared->groups[size_t(index)];
}

const std::vector<int32_t>* CModelData::getPaletteSet(int32_t index) const {
    if (!m_shared || index < 0 || size_t(index) >= m_shared->paletteSets.size())
        return nullptr;
    return &m_shared->paletteSets[size_t(index)];
}

// Searches in order and returns the first node with the id, or -1.
int32_t CModelData::findNodeIndex(uint32_t id) const {
    if (!m_shared)
        return -1;
    for (size_t i = 0; i < m_shared->nodes.size(); ++i)
        if (m_shared->nodes[i].id == id)
            return int32_t(i);
    return -1;
}

void CModelData::addVertexBufferReferences(S_MODEL_VERTEX_BUFFER_TABLE* table) { addRefs(table, vertexBufferSlot); }

void CModelData::releaseVertexBufferReferences(S_MODEL_VERTEX_BUFFER_TABLE* table) { releases(table, vertexBufferSlot); }

void CModelData::setVertexBufferTable(S_MODEL_VERTEX_BUFFER_TABLE* table) {
    releaseVertexBufferReferences(m_pVertexBuffers);
    m_pVertexBuffers = table;
    addVertexBufferReferences(m_pVertexBuffers);
}

void CModelData::setShapeTable(CShapeTable* table) {
    if (table == m_shapeTable)
        return;
    // Referenced before the old table is released, as in setSharedObject.
    if (table != nullptr)
        table->addRef();
    if (m_shapeTable != nullptr)
        m_shapeTable->release();
    m_shapeTable = table;
}

// Returns the index of the file skeleton that a kind-0 mesh group uses, or -1 if the group or its
// skeleton is missing.
int32_t CModelData::findMeshGroupSkeleton(int32_t meshGroup) const {
    const S_MODEL_MESH_GROUP_TABLE* groups = getMeshGroups();
    const S_MODEL_MESH_GROUP* group =
        groups != nullptr && meshGroup >= 0 ? groups->groupOfKind(0, uint32_t(meshGroup)) : nullptr;
    if (group == nullptr || group->skeletonHeader == nullptr)
        return -1;
    for (uint32_t s = 0; s < getFileSkeletonCount(); ++s) {
        const S_MODEL_SKELETON_ENTRY* entry = getFileSkeleton(s);
        // Matched by address: the group must point at the very header the skeleton list holds, and
        // an equal copy elsewhere does not count.
        if (entry != nullptr && reinterpret_cast<const uint8_t*>(entry->header) == group->skeletonHeader)
            return int32_t(s);
    }
    return -1;
}

// Explicit skeleton rows win. Without them the object's own file skeletons act as row 0, and an
// object with neither asks its source.
const S_MODEL_SKELETON* CModelData::getSkeletonAt(int32_t row, uint32_t index) const {
    if (m_skeletonRows.empty() && m_skeletonCount != 0)
        return row == 0 && index < m_skeletonCount ? &m_skeletonViews[index] : nullptr;
    if (m_skeletonRows.empty() && m_source != nullptr)
        return m_source->getSkeletonAt(row, index);
    // Rows may differ in length, so the index is checked against its own row.
    if (row < 0 || size_t(row) >= m_skeletonRows.size() || index >= m_skeletonRows[size_t(row)].size())
        return nullptr;
    return m_skeletonRows[size_t(row)][index];
}

} // namespace vxgl
