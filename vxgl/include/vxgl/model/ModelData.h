// Model data as far as the framework's model objects use it: the skeleton (nodes with parents,
// identifiers and bind pose), the mesh groups with their node and palette counts and skinning
// flags, the palette sets, the model-space box, the cloth record tables (ModelTables.h), and
// the material parameter table. The table lists the parameters by block (a block per material
// parameter set): each record names its parameter (inner, a NUL-terminated name inside the table)
// and points at its value (data, dataSize bytes). The framework may copy the table and the values
// into one block and hand the model the copy, so per-instance parameter changes never touch the
// shared data.
//
// CreateModelData reads a model file (".g1m", ModelFile.h) into one block that holds this object
// and every table: geometry (bounds, section-1 records, materials, parameter sets as the data
// table, vertex and index buffers made through the creation callback, vertex layouts, bone
// palettes, submeshes, mesh groups), skeletons, matrices, collision primitives, extra records,
// cloth, hair and soft-body records. The description form (S_MODEL_DATA_DESC) stays for models
// built in memory; create checks every index and count of a description against its data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vxgl/model/ModelNames.h"
#include "vxgl/model/ModelSkeleton.h"
#include "vxgl/model/ModelTables.h"
#include "vxgl/model/MotionData.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

// One record of a model data table (32 bytes).
struct S_MODEL_TABLE_RECORD {
    uint32_t dataSize;  // bytes at data
    uint32_t extraSize; // bytes the record adds to the table itself
    uint32_t reserved;
    int32_t kind;
    uint8_t* inner;     // points into the table
    uint8_t* data;
};
static_assert(sizeof(S_MODEL_TABLE_RECORD) == 32);

// A group (one material's parameters): its record count, the material's group id (the 16-bit
// material group of the emissive group table), then its records.
struct S_MODEL_TABLE_GROUP {
    uint32_t recordCount;
    uint32_t materialGroup;
    S_MODEL_TABLE_RECORD* records() { return reinterpret_cast<S_MODEL_TABLE_RECORD*>(this + 1); }
};
static_assert(sizeof(S_MODEL_TABLE_GROUP) == 8);

// The table: group count, then the array of group pointers, then the groups, then the records'
// extra bytes. Everything the pointers reach lies inside the table.
struct ModelDataTable {
    uint32_t groupCount;
    uint32_t reserved;
    S_MODEL_TABLE_GROUP** groups;
};
static_assert(sizeof(ModelDataTable) == 16);

// Bytes of a table with this many groups and records, before the records' extra bytes.
constexpr size_t modelTableHeaderSize(uint32_t groupCount, uint32_t recordCount) {
    return sizeof(ModelDataTable) + size_t(groupCount) * (sizeof(void*) + sizeof(S_MODEL_TABLE_GROUP)) +
           size_t(recordCount) * sizeof(S_MODEL_TABLE_RECORD);
}

class CDX11GraphicsDevice;
class IInputStream;

// Told by the model reader as it builds model data: it makes the vertex and index buffers (reading
// their bytes from the stream straight into the device buffer) and names the mesh entries. The
// base class's operations are the defaults the reader uses when it is given no callback.
class ICreateModelDataCallBack {
public:
    virtual ~ICreateModelDataCallBack() = default;
    // A vertex buffer of stride x vertex count bytes with the head's flags as usage, filled from
    // the stream; *byteCount receives the bytes read and entry {stride, 0, buffer}. False when the
    // device refuses the buffer or the stream ends early; a buffer made then is released again
    // and the entry keeps no buffer. (The reader releases a buffer an override leaves in a
    // failed entry.)
    virtual bool createVertexBuffer(S_MODEL_VERTEX_BUFFER* entry, uint32_t* byteCount,
                                    const S_MODEL_VERTEX_BUFFER_HEAD& head, IInputStream& stream,
                                    CDX11GraphicsDevice* device);
    // An index buffer of bits / 8 x index count bytes in index format bits / 16, filled from the
    // stream; *byteCount receives the buffer's size (0 when it is refused), entry {0, buffer}.
    // False when the device refuses the buffer or the stream ends early.
    virtual bool createIndexBuffer(S_MODEL_INDEX_BUFFER* entry, uint32_t* byteCount,
                                   const S_MODEL_INDEX_BUFFER_HEAD& head, IInputStream& stream,
                                   CDX11GraphicsDevice* device);
    // Forward to the buffer's lock (true when *out is set) and unlock.
    virtual bool lockBuffer(void** out, int32_t mode, CDX11VertexStream* buffer);
    virtual void unlockBuffer(CDX11VertexStream* buffer);
    // The engine's name hash (hashName).
    virtual uint32_t hashName(const char* name, uint32_t maxLength);
    // True when the two NUL-terminated names are equal byte for byte.
    virtual bool isSameName(const char* a, const char* b);
};

// One node of the skeleton. Parents come before their children (parent < own index, -1 root).
struct S_MODEL_NODE {
    int32_t parent = -1;
    uint32_t id = 0;
    S_POSE_BONE bind{Vector4(1.0f, 1.0f, 1.0f, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f)};
};

// A mesh of a group: its kind (kind 3 meshes have no palette of their own) and, per bone-set
// entry, the palette set it draws with.
struct S_MODEL_MESH {
    static constexpr int32_t kKindNoPalette = 3;
    int32_t kind = 0;
    std::vector<int32_t> boneSets;
};

// A mesh group: node count (the nodes 0 .. count-1 of the skeleton), palette entry count and the
// flags word (low 4 bits: skinning mode).
struct S_MODEL_GROUP {
    uint32_t nodeCount = 0;
    uint32_t paletteEntryCount = 0;
    uint32_t flags = 0;
    std::vector<S_MODEL_MESH> meshes;
    uint32_t skinningMode() const { return flags & 0xFu; }
};

// One parameter of the material table as a description gives it.
struct S_MODEL_PARAMETER_DESC {
    std::string name;
    int32_t kind = 0;
    std::vector<float> values; // 1 (int or float), 3 or 4 floats
};

struct S_MODEL_DATA_DESC {
    std::vector<S_MODEL_NODE> nodes;
    std::vector<S_MODEL_GROUP> groups;
    // Each palette set lists the node index of every entry.
    std::vector<std::vector<int32_t>> paletteSets;
    Vector4 boxMin{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 boxMax{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<std::vector<S_MODEL_PARAMETER_DESC>> parameterBlocks;
    // The material group id of each block; blocks past the list are group 0.
    std::vector<int32_t> materialGroups;
};

class CShapeTable;
class IMemoryAllocator;
struct S_VERTEX_ELEMENT;

class CModelData : public CResource {
public:
    CModelData() = default;
    ~CModelData() override;

    // Builds model data from a description. Null when an index or count does not fit the data:
    // a parent at or after its node, a group with more nodes than the skeleton, a palette set
    // entry beyond its group's nodes, a bone-set entry naming no palette set, a parameter whose
    // value is not 1, 3 or 4 floats. The answer holds one reference.
    static CModelData* create(const S_MODEL_DATA_DESC& desc);
    // A per-instance copy for one model object (source->clone()): shares the skeleton, groups and
    // tables of the source (holding a reference on it) until the owner hands it a table of its
    // own. Null for a null source.
    static CModelData* createInstance(CModelData* source);
    // Reads a model file from the stream (positioned at its first byte) into one zero-filled block
    // from allocator (null: the engine system's allocator) that holds this object and every table.
    // The buffers are made on device through callback (null: the default operations). Null for a
    // refused file, with nothing of it left allocated and no device object alive. The
    // answer holds one reference.
    static CModelData* CreateModelData(IInputStream& stream, CDX11GraphicsDevice* device, IMemoryAllocator* allocator,
                                       ICreateModelDataCallBack* callback);

    // Model data read from a file lives in its block and goes back to the block's allocator.
    void destroySelf() override;

    // A new model data (one reference) that shares this one's tables and keeps this one alive
    // while it lives: the buffers and layouts gain a reference each. Hair, soft bodies and the
    // third cloth table are not shared. Model data read from a file takes its block from this
    // one's allocator; null when no memory is given.
    CModelData* clone();
    // ---- copies of tables, extra vertex streams, table replacement ----
    // Copies into one allocation of allocator (tag category 7); null when it gives no memory.
    static S_MODEL_SECTION1_TABLE* copySection1Records(const S_MODEL_SECTION1_TABLE* table,
                                                       IMemoryAllocator* allocator);
    static S_MODEL_MATERIAL_TABLE* copyMaterials(const S_MODEL_MATERIAL_TABLE* table,
                                                 IMemoryAllocator* allocator);
    // A copy whose buffers are new dynamic device buffers holding the old ones' bytes (or, for
    // copySelectedVertexBuffers, only the listed buffers are new and the others shared with one
    // more reference). Null, with nothing left, when a buffer cannot be read or made or an index
    // is outside the table. releaseVertexBufferCopy releases the buffers and frees the copy.
    static S_MODEL_VERTEX_BUFFER_TABLE* copyVertexBuffers(const S_MODEL_VERTEX_BUFFER_TABLE* table,
                                                          IMemoryAllocator* allocator,
                                                          CDX11GraphicsDevice* device);
    static S_MODEL_VERTEX_BUFFER_TABLE*
    copySelectedVertexBuffers(const S_MODEL_VERTEX_BUFFER_TABLE* table, IMemoryAllocator* allocator,
                              CDX11GraphicsDevice* device, const uint32_t* indices, uint32_t indexCount);
    static void releaseVertexBufferCopy(S_MODEL_VERTEX_BUFFER_TABLE* copy, IMemoryAllocator* allocator);
    // One reference taken on, or dropped from, every buffer of a vertex-buffer table (null: none);
    // a buffer that goes has its slot cleared.
    static void addVertexBufferReferences(S_MODEL_VERTEX_BUFFER_TABLE* table);
    static void releaseVertexBufferReferences(S_MODEL_VERTEX_BUFFER_TABLE* table);
    // A copy of the layouts whose declarations carry the extra elements after their own (one
    // reference each); null, with nothing left, when a declaration cannot be made.
    // releaseVertexLayoutCopy releases the declarations and frees the copy.
    static S_MODEL_LAYOUT_TABLE* copyVertexLayouts(const S_MODEL_LAYOUT_TABLE* layouts,
                                                   IMemoryAllocator* allocator, CDX11GraphicsDevice* device,
                                                   const S_VERTEX_ELEMENT* elements, uint32_t elementCount);
    static void releaseVertexLayoutCopy(S_MODEL_LAYOUT_TABLE* copy, IMemoryAllocator* allocator);
    // Once per model data: rebuilds the vertex layouts with the elements appended (streams 0-31,
    // types 0-30, at most four distinct streams, each stream's stride the furthest element end) and
    // draws with them from then on; stores the streams, their strides and the instance count.
    // Every index buffer of fewer indices than the instance count is replaced by a grown one that
    // keeps its indices and takes the added ones from initialData (zeros when null; see
    // CDX11GraphicsDevice::growIndexStream). False, with nothing changed, otherwise.
    bool addVertexStreams(CDX11GraphicsDevice* device, const S_VERTEX_ELEMENT* elements,
                          uint32_t elementCount, uint32_t instanceCount, const void* initialData = nullptr);
    bool hasExtraStreams() const { return m_extraStreams[0] != 0xFF; }
    uint32_t getExtraStreamCount() const { return m_extraStreamCount; }
    uint8_t getExtraStream(uint32_t i) const { return i < 4 ? m_extraStreams[i] : 0xFF; }
    uint16_t getExtraStride(uint32_t i) const { return i < 4 ? m_extraStrides[i] : 0; }
    // Each vector that is given replaces its corner.
    void setBounds(const Vector4* boundsMin, const Vector4* boundsMax);
    // The table of one palette of one entry (0, 0, 0) that a model without palettes draws with.
    static const S_MODEL_PALETTE_TABLE* getDefaultBonePalettes();
    // The mesh groups with every group and entry in one allocation of allocator (null when it
    // gives none): a kind's last group is repeated until the kind has extraCount + 1 groups, and a
    // kind without groups takes the kind-0 groups when fill is set. freed with allocator->free.
    static S_MODEL_MESH_GROUP_TABLE* copyMeshGroups(const S_MODEL_MESH_GROUP_TABLE* groups,
                                                    IMemoryAllocator* allocator, uint32_t extraCount,
                                                    bool fill);
    // A parameter set with its names and values in one allocation, followed by each of the extra
    // parameters (at most 32; names and values copied too) that the set does not hold yet (one of
    // the same name length and name). Null for more than 32 extras or when no memory is given.
    static S_MODEL_TABLE_GROUP* copyParameterSet(const S_MODEL_TABLE_GROUP* set, IMemoryAllocator* allocator,
                                                 const S_MODEL_TABLE_RECORD* extra, uint32_t extraCount);
    // Replace a counted table (or the shared object): the held references go, the new table's
    // device objects gain one. The caller keeps the tables' memory alive while the model uses it.
    void setIndexBuffers(S_MODEL_INDEX_BUFFER_TABLE* table);
    void setVertexLayouts(S_MODEL_LAYOUT_TABLE* table);
    void setSharedObject(CResource* object);
    // Drops a reference on every buffer of the current vertex-buffer table (a buffer that goes
    // has its slot cleared), then uses the given table (null: none) and takes a reference on each
    // of its buffers. The caller keeps the table's memory alive while the model uses it.
    void setVertexBufferTable(S_MODEL_VERTEX_BUFFER_TABLE* table);
    S_MODEL_VERTEX_BUFFER_TABLE* getVertexBufferTable() { return m_pVertexBuffers; }
    CResource* getSharedObject() const { return m_pSharedObject; }
    // Plain replacements of tables the model counts nothing in.
    void setSection1Records(S_MODEL_SECTION1_TABLE* table) { m_pSection1Records = table; }
    void setMatrices(S_MODEL_MATRIX_TABLE* table) { m_pMatrices = table; }
    void setBonePalettes(S_MODEL_PALETTE_TABLE* table) { m_pBonePalettes = table; }
    void setSubmeshes(S_MODEL_SUBMESH_TABLE* table) { m_pSubmeshes = table; }
    void setMaterials(S_MODEL_MATERIAL_TABLE* table) { m_pMaterials = table; }
    void setCollision(S_MODEL_COLLISION_TABLE* table) { m_pCollision = table; }
    void setExtra(S_MODEL_EXTRA_TABLE* table) { m_pExtra = table; }
    void setCloth(S_MODEL_CLOTH_TABLE* table) { m_pCloth = table; }
    void setClothSprings(S_MODEL_CLOTH_SPRING_TABLE* table) { m_pClothSprings = table; }
    void setClothV(S_MODEL_CLOTH_V_TABLE* table) { m_pClothV = table; }
    void setClothS(S_MODEL_CLOTH_S_TABLE* table) { m_pClothS = table; }
    void setClothType3(S_MODEL_CLOTH3_TABLE* table) { m_pClothType3 = table; }
    void setSoftBodies(S_MODEL_SOFT_BODY_TABLE* table) { m_pSoftBodies = table; }
    void setMeshGroups(S_MODEL_MESH_GROUP_TABLE* table) { m_pMeshGroups = table; }

    // Elements of the tables; null when the table lacks the element.
    const S_MODEL_MESH_GROUP_TABLE* getModelPartTable() const { return m_pMeshGroups; }
    const S_MODEL_VERTEX_BUFFER* getVertexBufferEntry(uint32_t i) const {
        return m_pVertexBuffers != nullptr && i < m_pVertexBuffers->count ? &m_pVertexBuffers->entries()[i]
                                                                          : nullptr;
    }
    const S_MODEL_INDEX_BUFFER* getIndexBufferEntry(uint32_t i) const {
        return m_pIndexBuffers != nullptr && i < m_pIndexBuffers->count ? &m_pIndexBuffers->entries()[i]
                                                                        : nullptr;
    }
    const S_MODEL_VERTEX_LAYOUT* getVertexLayout(uint32_t i) const {
        return m_pVertexLayouts != nullptr && i < m_pVertexLayouts->count ? m_pVertexLayouts->items()[i]
                                                                          : nullptr;
    }
    const S_MODEL_HAIR_RECORD* getHairRecord(uint32_t i) const {
        return m_pHair != nullptr && i < m_pHair->count ? &m_pHair->entries()[i] : nullptr;
    }
    const S_MODEL_CLOTH_V_RECORD* getClothVertexRecord(uint32_t i) const {
        return m_pClothV != nullptr && i < m_pClothV->count ? &m_pClothV->entries()[i] : nullptr;
    }
    const S_MODEL_CLOTH3_RECORD* getClothRecord3(uint32_t i) const {
        return m_pClothType3 != nullptr && i < m_pClothType3->count ? &m_pClothType3->entries()[i] : nullptr;
    }

    // Sets palette starts and palette totals of the mesh groups (and, for geometry versions up to
    // "1400", their range words); kind-1 groups copy the palette starts of their kind-0 partners.
    // False when an entry names a submesh or palette the model lacks, or a kind-1 group has no
    // kind-0 partner or names an entry it lacks.
    bool finalizeMeshGroups(uint32_t geometryVersion);
    // The kind-0 mesh groups of a model read from a file as group descriptions (getGroup), and its
    // bone palettes as palette sets; run by finalizeMeshGroups.
    void describeFileGroups();

    ModelDataTable* getDataTable() const { return m_table; }
    // The material list: the parameter table, one group per material, its first word the count.
    const ModelDataTable* getMaterialList() const { return m_table; }
    // Replaces the table; the caller owns both the old and the new one.
    void setDataTable(ModelDataTable* table) { m_table = table; }

    uint32_t getNodeCount() const { return m_shared ? uint32_t(m_shared->nodes.size()) : 0; }
    // Null for a model read from a file, whose skeletons are its own chunks.
    const S_MODEL_NODE* getNodes() const { return m_shared && !m_shared->nodes.empty() ? m_shared->nodes.data() : nullptr; }
    uint32_t getGroupCount() const { return m_shared ? uint32_t(m_shared->groups.size()) : 0; }
    // Null outside 0 .. group count - 1.
    const S_MODEL_GROUP* getGroup(int32_t index) const;
    uint32_t getPaletteSetCount() const { return m_shared ? uint32_t(m_shared->paletteSets.size()) : 0; }
    // Null outside the sets.
    const std::vector<int32_t>* getPaletteSet(int32_t index) const;
    // Node index of a node identifier, -1 when the skeleton has none.
    int32_t findNodeIndex(uint32_t id) const;
    // The bounding box corners; the fourth component is 1 for model data read from a file.
    const Vector4& getBoxMin() const { return m_boundsMin; }
    const Vector4& getBoxMax() const { return m_boundsMax; }
    // The allocator that owns the block of model data read from a file; null otherwise.
    IMemoryAllocator* getBlockAllocator() const { return m_pAllocator; }
    // Bytes of the block (object and tables) of model data read from a file; 0 otherwise.
    uint64_t getBlockBytes() const { return m_blockBytes; }
    // The geometry tables of model data read from a file; null when the file lacks them. The
    // shader parameter sets are the data table (getDataTable).
    const S_MODEL_SECTION1_TABLE* getSection1Records() const { return m_pSection1Records; }
    const S_MODEL_MATERIAL_TABLE* getMaterials() const { return m_pMaterials; }
    const S_MODEL_PALETTE_TABLE* getBonePalettes() const { return m_pBonePalettes; }
    const S_MODEL_SUBMESH_TABLE* getSubmeshes() const { return m_pSubmeshes; }
    const S_MODEL_MESH_GROUP_TABLE* getMeshGroups() const { return m_pMeshGroups; }
    const S_MODEL_VERTEX_BUFFER_TABLE* getVertexBuffers() const { return m_pVertexBuffers; }
    const S_MODEL_INDEX_BUFFER_TABLE* getIndexBuffers() const { return m_pIndexBuffers; }
    const S_MODEL_LAYOUT_TABLE* getVertexLayouts() const { return m_pVertexLayouts; }
    const S_MODEL_MATRIX_TABLE* getMatrices() const { return m_pMatrices; }
    const S_MODEL_COLLISION_TABLE* getCollision() const { return m_pCollision; }
    const S_MODEL_EXTRA_TABLE* getExtra() const { return m_pExtra; }
    const S_MODEL_CLOTH_TABLE* getCloth() const { return m_pCloth; }
    const S_MODEL_CLOTH_SPRING_TABLE* getClothSprings() const { return m_pClothSprings; }
    const S_MODEL_CLOTH3_TABLE* getClothType3() const { return m_pClothType3; }
    const S_MODEL_CLOTH_S_TABLE* getClothS() const { return m_pClothS; }
    const S_MODEL_CLOTH_V_TABLE* getClothV() const { return m_pClothV; }
    const S_MODEL_HAIR_TABLE* getHair() const { return m_pHair; }
    const S_MODEL_SOFT_BODY_TABLE* getSoftBodies() const { return m_pSoftBodies; }
    // The skeletons a file carried, in file order (at most kModelMaxSkeletons); a clone answers
    // its source's.
    uint32_t getFileSkeletonCount() const;
    const S_MODEL_SKELETON_ENTRY* getFileSkeleton(uint32_t index) const;
    // 1 after loading.
    int32_t getInstanceCount() const { return m_instanceCount; }
    bool isInstance() const { return m_source != nullptr; }
    // The allocator the data was made with (null: the global one).
    IMemoryAllocator* getAllocator() const { return m_pAllocator; }
    CModelData* getSource() const { return m_source; }

    // The skeleton directory: row 0 holds one skeleton per skeleton index of the model objects
    // built on this data. The skeletons point into the model file image, which the caller keeps.
    void setSkeletonRows(std::vector<std::vector<const S_MODEL_SKELETON*>> rows) { m_skeletonRows = std::move(rows); }
    // Null outside the directory. An instance answers its source's skeletons.
    const S_MODEL_SKELETON* getSkeletonAt(int32_t row, uint32_t index) const;
    const S_MODEL_SKELETON* getSkeleton(int32_t index) const {
        return index < 0 ? nullptr : getSkeletonAt(0, uint32_t(index));
    }
    // The index in the file's skeleton list of the skeleton of kind-0 mesh group meshGroup; -1
    // when the model has no such group or the group names no skeleton of the list.
    int32_t findMeshGroupSkeleton(int32_t meshGroup) const;

    // Takes a merged shape table (one reference held; a previous one is released).
    void setShapeTable(CShapeTable* table);
    CShapeTable* getShapeTable() const { return m_shapeTable; }

private:
    friend struct ModelFileReader;

    struct Shared {
        std::vector<S_MODEL_NODE> nodes;
        std::vector<S_MODEL_GROUP> groups;
        std::vector<std::vector<int32_t>> paletteSets;
        std::vector<uint8_t> tableStorage;
    };

    ModelDataTable* m_table = nullptr;
    std::shared_ptr<Shared> m_shared;
    IMemoryAllocator* m_pAllocator = nullptr;
    uint64_t m_blockBytes = 0;
    Vector4 m_boundsMin{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_boundsMax{0.0f, 0.0f, 0.0f, 0.0f};
    S_MODEL_SECTION1_TABLE* m_pSection1Records = nullptr;
    S_MODEL_MATERIAL_TABLE* m_pMaterials = nullptr;
    S_MODEL_PALETTE_TABLE* m_pBonePalettes = nullptr;
    S_MODEL_SUBMESH_TABLE* m_pSubmeshes = nullptr;
    CModelData* m_source = nullptr;
    CShapeTable* m_shapeTable = nullptr;
    std::vector<std::vector<const S_MODEL_SKELETON*>> m_skeletonRows;

    // The tables of model data read from a file (all inside the block, or the source's block for
    // a clone). The buffer and layout tables hold a reference on each device object.
    S_MODEL_MESH_GROUP_TABLE* m_pMeshGroups = nullptr;
    S_MODEL_INDEX_BUFFER_TABLE* m_pIndexBuffers = nullptr;
    S_MODEL_VERTEX_BUFFER_TABLE* m_pVertexBuffers = nullptr;
    S_MODEL_LAYOUT_TABLE* m_pVertexLayouts = nullptr;
    // Layouts rebuilt with extra streams, allocated apart from the block.
    S_MODEL_LAYOUT_TABLE* m_pExtraLayouts = nullptr;
    IMemoryAllocator* m_pExtraLayoutsAllocator = nullptr;
    S_MODEL_MATRIX_TABLE* m_pMatrices = nullptr;
    S_MODEL_COLLISION_TABLE* m_pCollision = nullptr;
    S_MODEL_CLOTH_SPRING_TABLE* m_pClothSprings = nullptr;
    S_MODEL_CLOTH_TABLE* m_pCloth = nullptr;
    S_MODEL_EXTRA_TABLE* m_pExtra = nullptr;
    S_MODEL_CLOTH_V_TABLE* m_pClothV = nullptr;
    S_MODEL_CLOTH_S_TABLE* m_pClothS = nullptr;
    S_MODEL_HAIR_TABLE* m_pHair = nullptr;
    S_MODEL_SOFT_BODY_TABLE* m_pSoftBodies = nullptr;
    S_MODEL_CLOTH3_TABLE* m_pClothType3 = nullptr;
    CResource* m_pSharedObject = nullptr;
    uint8_t m_extraStreams[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    uint16_t m_extraStrides[4] = {};
    int16_t m_instanceCount = 1;
    uint8_t m_extraStreamCount = 0;
    uint32_t m_skeletonCount = 0;
    S_MODEL_SKELETON_ENTRY m_skeletonList[kModelMaxSkeletons] = {};
    S_MODEL_SKELETON m_skeletonViews[kModelMaxSkeletons];
};

// Builds a parameter table for the blocks into storage (which then owns it): per parameter one
// record of the given kind whose inner points at its name inside the table and whose data points
// at its value, also inside the table. Answers the table.
ModelDataTable* buildParameterTable(const std::vector<std::vector<S_MODEL_PARAMETER_DESC>>& blocks,
                                    std::vector<uint8_t>& storage,
                                    const std::vector<int32_t>& materialGroups = {});

} // namespace vxgl
