// The grass scene: a rectangle of the field cut into rows x columns cells, each naming a grass
// type (by id) or none. Around the camera the scene keeps one block per visible grass cell and
// builds its blades from a seed of the cell index, so a cell always grows the same grass; blade
// counts fall with distance in two levels of detail, blades thin out toward edges that border
// empty cells and change size toward cells of another type.
//
// Two build modes, chosen at creation: vertex-buffer mode writes four 64-byte vertices per blade
// into a vertex buffer from a pool kept within a memory budget, and all blocks share one 16-bit
// index buffer; array mode fills plain arrays (position, width factor, height factor, fade
// distance) for a consumer that draws the blades itself.
//
// Units: the layout's extents and blade sizes are metres; the scene works in hundredths (sizeX =
// extentX x scale x 100, and so on). Blades draw from two generators shared by the whole module,
// so scenes are created, updated and drawn from one thread (a debug build asserts it).
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/camera/Camera.h"
#include "vxgl/collision/Frustum.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/grass/GrassObject.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11IndexStream;
class CDX11VertexDeclaration;
class CDX11VertexStream;

namespace grass {

// The blade vertex of the scene's vertex buffers (64 bytes): root, fade distance, corner offset
// (PSIZE), normal, tangent, atlas coordinates and colour.
inline constexpr S_VERTEX_ELEMENT kGrassVertexElements[7] = {
    {0, 0, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_POSITION, 0},
    {0, 12, VERTEX_TYPE_FLOAT1, 0, VERTEX_USAGE_BLENDWEIGHT, 0},
    {0, 16, VERTEX_TYPE_FLOAT3, 0, 4, 0},
    {0, 28, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_NORMAL, 0},
    {0, 40, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_TANGENT, 0},
    {0, 52, VERTEX_TYPE_FLOAT2, 0, VERTEX_USAGE_TEXCOORD, 0},
    {0, 60, VERTEX_TYPE_UBYTE4N, 0, VERTEX_USAGE_COLOR, 0},
};

class CBlock;
class CGrassElement;
class CGrassResource;
class CScene;

// The scene's creation record. A negative memory budget means no limit.
struct S_SCENE_DESC {
    float extentX = 0.0f;
    float extentZ = 0.0f;
    float scale = 0.0f;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t maxBlocks = 0;
    float drawDistance = 0.0f;
    int32_t memoryBudget = -1;
    uint8_t arrayMode = 0;
};

// One level of detail: the share of the blades drawn and the share of the draw distance up to
// which the level holds (negative: no limit).
struct S_LOD_ENTRY {
    float densityFraction = 1.0f;
    float distanceFraction = -1.0f;
};

// The nine values of a grass element: its atlas cell, blade width and height ranges (metres), its
// density (blades per square metre) and the width and height scales toward a cell of another type.
struct S_ELEMENT_PARAMETERS {
    uint32_t atlasRow = 0;
    uint32_t atlasColumn = 0;
    float widthMin = 0.0f;
    float widthRange = 0.0f;
    float heightMin = 0.0f;
    float heightRange = 0.0f;
    float density = 0.0f;
    float edgeWidthScale = 1.0f;
    float edgeHeightScale = 1.0f;
};

// The ground height at (x, z). It must leave the module's generators alone (it is called between
// the draws of a blade), or the layout stops being reproducible.
using HeightCallback = float (*)(float x, float z, void* userData);

// One blade vertex of vertex-buffer mode.
struct S_GRASS_VERTEX {
    float root[3];
    float fadeDistance;
    float corner[3];
    float normal[3];
    float tangent[3];
    float uv[2];
    uint8_t color[4];
};
static_assert(sizeof(S_GRASS_VERTEX) == 64);

// A slot of the vertex-buffer pool: one per block place.
struct S_POOL_SLOT {
    enum State : uint32_t { IN_USE = 0, RETIRING = 1, FREE = 2 };
    CDX11VertexStream* buffer = nullptr;
    uint32_t vertexCount = 0;
    uint32_t byteSize = 0;
    uint32_t state = FREE;
    int32_t retireDelay = 0;
};

// The blade generators shared by every scene: placement and flip, s = s x 69069 + 1, a draw
// (s >> 16) / 65535.
struct S_GRASS_GENERATORS {
    uint32_t placement = 0;
    uint32_t flip = 0;
};
S_GRASS_GENERATORS& grassGenerators();
inline float drawGrassValue(uint32_t& state) {
    state = state * 69069u + 1u;
    return float(state >> 16) / 65535.0f;
}

// A grass type: its elements (each an atlas cell with blade sizes and a density) and its atlas
// divisions. Changes mark it changed, and the scene rebuilds its blocks at the next update.
class CGrassResource final : public CGrassObject {
public:
    // Creates and appends an element; its blades may reach heightMin + heightRange. Null when no
    // memory is left.
    CGrassElement* addElement(const S_ELEMENT_PARAMETERS& parameters);
    // False for an element the type does not hold.
    bool removeElement(CGrassElement* element);
    // Both at least 1, or nothing changes (false).
    bool setAtlasDivisions(uint32_t rows, uint32_t columns);
    void markChanged();

    CScene* getScene() const { return m_scene; }
    uint32_t getAtlasRows() const { return m_atlasRows; }
    uint32_t getAtlasColumns() const { return m_atlasColumns; }
    float getMaxBladeHeight() const { return m_maxBladeHeight; }
    uint8_t getId() const { return m_id; }
    uint32_t getElementCount() const { return uint32_t(m_elements.size()); }
    CGrassElement* getElement(uint32_t n) const { return n < m_elements.size() ? m_elements[n] : nullptr; }

private:
    friend class vxgl::CGrassObject;
    friend class CScene;
    CGrassResource(CScene* scene, uint8_t id, uint32_t atlasRows, uint32_t atlasColumns);
    ~CGrassResource() override;

    std::vector<CGrassElement*> m_elements;
    CScene* m_scene;
    uint32_t m_atlasRows;
    uint32_t m_atlasColumns;
    float m_maxBladeHeight = 0.0f;
    uint8_t m_id;
};

// One element of a grass type. Its type owns it; it points back without a reference.
class CGrassElement final : public CGrassObject {
public:
    void setParameters(const S_ELEMENT_PARAMETERS& parameters) { m_parameters = parameters; }
    void setAtlasCell(uint32_t row, uint32_t column);
    // Negative values change nothing (false).
    bool setWidth(float minimum, float range);
    bool setHeight(float minimum, float range);
    bool setDensity(float density);

    const S_ELEMENT_PARAMETERS& getParameters() const { return m_parameters; }
    CGrassResource* getType() const { return m_type; }
    CScene* getScene() const { return m_scene; }

private:
    friend class vxgl::CGrassObject;
    friend class CGrassResource;
    CGrassElement(CScene* scene, CGrassResource* type, const S_ELEMENT_PARAMETERS& parameters)
        : m_scene(scene), m_type(type), m_parameters(parameters) {}
    ~CGrassElement() override = default;

    CScene* m_scene;
    CGrassResource* m_type;
    S_ELEMENT_PARAMETERS m_parameters;
};

// What a block build takes from its scene.
struct S_BUILD_CONTEXT {
    CDX11GraphicsDevice* device = nullptr;
    HeightCallback heightCallback = nullptr;
    void* heightUser = nullptr;
    const S_LOD_ENTRY* lod = nullptr;
    float drawDistance = 0.0f;
    uint32_t maxBladesPerBlock = 0;
    float flipRatio = 0.0f;
    // memoryBudget - indexBufferBytes; negative: no limit.
    int64_t memoryAllowed = -1;
    int64_t* blockBufferBytes = nullptr;
    bool keepUnchanged = false;
};

// The grass of one cell.
class CBlock final : public CGrassObject {
public:
    static constexpr uint32_t kMaxElements = 32;

    // Vertex-buffer mode; false when nothing was (re)built: the level did not change, no blades,
    // or no pool slot within the memory allowed.
    bool build(const S_BUILD_CONTEXT& context);
    // Array mode; false when nothing was built or an array could not be allocated.
    bool buildArrays(const S_BUILD_CONTEXT& context);
    // Retires the pool slot (freed after 2 updates), frees the arrays, leaves the block unbuilt.
    void releaseBlades();
    // The level of detail at the block's distance: the first entry whose threshold (drawDistance x
    // distanceFraction) is negative or at least the distance; 0 when neither is.
    int32_t getLodLevel(const S_LOD_ENTRY* lod, float drawDistance) const;
    // Horizontal distance from (x, z) to the block's centre, stored and answered.
    float computeDistance(float x, float z);

    CGrassResource* getType() const { return m_type; }
    int32_t getRow() const { return m_row; }
    int32_t getColumn() const { return m_column; }
    int32_t getSeed() const { return m_seed; }
    uint8_t getEdgeFlags() const { return m_edgeFlags; }
    uint32_t getBladeCount() const { return m_bladeCount; }
    uint32_t getElementBladeCount(uint32_t element) const {
        return element < kMaxElements ? m_elementBlades[element] : 0;
    }
    bool isBuilt() const { return m_built != 0; }
    float getDistance() const { return m_distance; }
    int32_t getLevel() const { return m_lodLevel; }
    const Vector4& getOrigin() const { return m_origin; }
    // The pool slot's buffer; null without a slot.
    CDX11VertexStream* getVertexBuffer() const;
    int32_t getPoolSlot() const { return m_poolSlot; }
    // Array mode.
    const float* getPositions() const { return m_positions; }
    const float* getWidthFactors() const { return m_widthFactors; }
    const float* getHeightFactors() const { return m_heightFactors; }
    const float* getFadeDistances() const { return m_fadeDistances; }

private:
    friend class vxgl::CGrassObject;
    friend class CScene;
    CBlock() = default;
    ~CBlock() override;

    // Shared by both modes: the level check, the seeds and the blade budget; false when nothing
    // is to be built.
    bool prepareBuild(const S_BUILD_CONTEXT& context, bool vertexMode, uint32_t* budget, uint32_t counts[],
                      uint32_t nearCounts[], uint32_t seeds[]);
    void setType(CGrassResource* type);
    void freeArrays();

    CGrassResource* m_type = nullptr;
    float* m_positions = nullptr;
    float* m_widthFactors = nullptr;
    float* m_heightFactors = nullptr;
    float* m_fadeDistances = nullptr;
    float m_elementScale = 0.0f;
    Vector4 m_origin{0.0f, 0.0f, 0.0f, 0.0f};
    float m_cellWidth = 0.0f;
    float m_cellDepth = 0.0f;
    int32_t m_row = 0;
    int32_t m_column = 0;
    uint32_t m_bladeCount = 0;
    uint32_t m_elementBlades[kMaxElements] = {};
    uint8_t m_built = 0;
    float m_distance = 0.0f;
    int32_t m_seed = 0;
    uint8_t m_edgeFlags = 0;
    float m_edgeThinning = 0.0f;
    int32_t m_poolSlot = -1;
    S_POOL_SLOT* m_pool = nullptr;
    uint32_t m_poolSlots = 0;
    int32_t m_normalMode = 0;
    int32_t m_lodLevel = 0;
    uint8_t m_edgeProcessing = 0;
    IMemoryAllocator* m_arrayAllocator = nullptr;
};

class CScene final : public CGrassObject {
public:
    static constexpr uint32_t kTypeSlots = 32;
    static constexpr uint32_t kCandidateLimit = 4096;
    static constexpr uint32_t kVerticesPerBlade = 4;
    static constexpr uint32_t kIndicesPerBlade = 6;
    static constexpr uint32_t kVertexBytes = sizeof(S_GRASS_VERTEX);
    // Four vertices a blade must stay addressable by 16-bit indices.
    static constexpr uint32_t kMaxBladesPerBlock = 16384;
    // Updates a released block's buffer waits before its slot is free again.
    static constexpr int32_t kRetireUpdates = 2;
    // Margin of the candidate cell range around the frustum's box, in scene units.
    static constexpr float kCandidateMargin = 100.0f;
    enum NormalMode : int32_t { NORMAL_UPRIGHT = 0, NORMAL_ROUNDED = 1, NORMAL_TILTED = 2 };

    // Vertex-buffer mode needs the device (for the declaration, the shared index buffer and the
    // pool's buffers). Null for rows or columns below 1, more cells than an int holds, a blade
    // count of 0 or above kMaxBladesPerBlock, a missing device in vertex-buffer mode, or when
    // memory or a GPU object cannot be had. allocator null: the engine's.
    static CScene* create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, const S_SCENE_DESC& desc,
                          uint32_t maxBladesPerBlock);

    // ---- grass types ----
    // Takes the first empty slot s and answers the new type's id, 31 - s; 0 when every slot is
    // taken (and the last slot's type gets id 0, which no cell can name).
    uint8_t addGrassType(uint32_t atlasRows, uint32_t atlasColumns);
    CGrassResource* getGrassType(uint8_t id) const { return id < kTypeSlots ? m_types[kTypeSlots - 1 - id] : nullptr; }
    // Releases the type, empties the cells naming it and drops its blocks; false for an id no
    // slot has.
    bool removeGrassType(uint8_t id);
    // Appends the type to the changed list (once; nothing when the list is full).
    void markTypeChanged(CGrassResource* type);

    // ---- cells ----
    bool setCellType(int32_t row, int32_t column, uint8_t id);
    // Also rebuilds the cell's block at once with the new type (with the device of the last
    // update) when the id is not 0.
    bool setCellTypeAndRebuild(int32_t row, int32_t column, uint8_t id);
    uint8_t getCellType(int32_t row, int32_t column) const;
    // Copies every non-zero byte of rows x columns; zero bytes leave their cells as they are.
    bool loadTypeMap(const uint8_t* types);
    void setCellHeight(int32_t row, int32_t column, int16_t height);
    int16_t getCellHeight(int32_t row, int32_t column) const;
    bool setHeightCallback(HeightCallback callback, void* userData);
    // Flat-height mode: every cell's box spans minimum .. maxBladeHeight + maxGround; the height
    // map is freed.
    bool setFlatHeights(float minimum, float maxGround);
    bool setOrigin(const Vector4& origin);
    bool setSize(float sizeX, float sizeZ);
    bool setDrawDistance(float distance, bool releaseAll);
    bool setEdgeThinning(float fraction);
    // False for an index other than 0 or 1.
    bool setLod(uint32_t index, const S_LOD_ENTRY& entry);
    bool setMaxBlocks(int32_t count);
    void setTrimToMaxBlocks(bool on) { m_trimToLimit = on ? 1 : 0; }
    void setUprightNormals(bool on) { m_normalMode = on ? NORMAL_UPRIGHT : NORMAL_ROUNDED; }
    void setNormalMode(int32_t mode) { m_normalMode = mode; }
    // Edge thinning and resizing; off at creation.
    void setEdgeProcessing(bool on) { m_edgeProcessing = on ? 1 : 0; }
    // The share of near blades whose fade distance is negated; 0 at creation.
    void setFlipRatio(float ratio) { m_flipRatio = ratio; }
    // Added to every cell seed; 0 at creation.
    void setSeedBase(int32_t base) { m_seedBase = base; }

    // ---- frame ----
    bool setCamera(const CCamera& camera);
    bool update(CDX11GraphicsDevice* device);
    bool releaseBlocks();
    bool reset();
    bool rebuildBlock(CDX11GraphicsDevice* device, int32_t row, int32_t column, bool reseed);
    bool refreshEdgeFlags(CDX11GraphicsDevice* device);

    // ---- queries ----
    uint8_t getEdgeFlags(int32_t row, int32_t column) const;
    int32_t getCellSeed(int32_t row, int32_t column) const;
    // False for an empty cell; the box is in scene-local coordinates.
    bool getCellBox(int32_t row, int32_t column, S_COLL_BOUNDS& box) const;
    uint32_t getBlockCount() const { return uint32_t(m_blocks.size()); }
    CBlock* getBlock(uint32_t index) const { return index < m_blocks.size() ? m_blocks[index] : nullptr; }
    CBlock* findBlock(int32_t row, int32_t column) const;

    CDX11VertexDeclaration* getVertexDeclaration() const { return m_declaration; }
    CDX11IndexStream* getIndexBuffer() const { return m_indexBuffer; }
    const S_POOL_SLOT* getPoolSlot(uint32_t n) const { return n < m_poolCount ? &m_pool[n] : nullptr; }
    uint32_t getPoolSlotCount() const { return m_poolCount; }
    int64_t getBlockBufferBytes() const { return m_blockBufferBytes; }
    int32_t getIndexBufferBytes() const { return m_indexBufferBytes; }
    int32_t getRows() const { return m_rows; }
    int32_t getColumns() const { return m_columns; }
    int32_t getMaxBlocks() const { return m_maxBlocks; }
    uint32_t getMaxBladesPerBlock() const { return m_maxBladesPerBlock; }
    float getSizeX() const { return m_sizeX; }
    float getSizeZ() const { return m_sizeZ; }
    float getCellWidth() const { return m_sizeX / float(m_columns); }
    float getCellDepth() const { return m_sizeZ / float(m_rows); }
    float getElementScale() const { return m_elementScale; }
    float getDrawDistance() const { return m_drawDistance; }
    float getEdgeThinning() const { return m_edgeThinning; }
    const S_LOD_ENTRY& getLod(uint32_t index) const { return m_lod[index & 1]; }
    bool isArrayMode() const { return m_arrayMode != 0; }
    bool isCameraChanged() const { return m_cameraChanged != 0; }
    bool isFlatHeightMode() const { return m_flatHeightMode != 0; }
    bool hasHeightMap() const { return m_heightMap != nullptr; }
    int32_t getNormalMode() const { return m_normalMode; }
    bool isTrimToLimit() const { return m_trimToLimit != 0; }
    const Vector4& getOrigin() const { return m_origin; }
    const CCamera& getCamera() const { return m_camera; }
    const S_COLL_FRUSTUM& getFrustum() const { return m_frustum; }
    float getFlatMinHeight() const { return m_flatMinHeight; }
    float getFlatMaxHeight() const { return m_flatMaxHeight; }
    HeightCallback getHeightCallback() const { return m_heightCallback; }
    uint32_t getChangedTypeCount() const;

private:
    friend class vxgl::CGrassObject;
    CScene() = default;
    ~CScene() override;

    bool initialize(CDX11GraphicsDevice* device, const S_SCENE_DESC& desc, uint32_t maxBladesPerBlock);
    bool createPool();
    void releasePool();
    void fillHeightsFromCallback();
    bool insideGrid(int32_t row, int32_t column) const {
        return row >= 0 && row < m_rows && column >= 0 && column < m_columns;
    }
    S_BUILD_CONTEXT buildContext(CDX11GraphicsDevice* device, bool keepUnchanged);
    bool buildBlock(CBlock& block, CDX11GraphicsDevice* device);
    void ageRetiringSlots();
    void placeBlock(CBlock& block, int32_t row, int32_t column);

    IMemoryAllocator* m_allocator = nullptr;
    std::vector<CBlock*> m_blocks;
    CGrassResource* m_types[kTypeSlots] = {};
    CGrassResource* m_changedTypes[kTypeSlots] = {};
    uint8_t* m_typeMap = nullptr;
    int16_t* m_heightMap = nullptr;
    uint8_t* m_visibilityMap = nullptr;
    std::vector<uint32_t> m_candidates;
    S_POOL_SLOT* m_pool = nullptr;
    uint32_t m_poolCount = 0;
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11IndexStream* m_indexBuffer = nullptr;
    CDX11GraphicsDevice* m_lastDevice = nullptr;
    HeightCallback m_heightCallback = nullptr;
    void* m_heightUser = nullptr;
    S_COLL_FRUSTUM m_frustum{};
    CCamera m_camera;
    Vector4 m_origin{0.0f, 0.0f, 0.0f, 0.0f};
    float m_sizeX = 0.0f;
    float m_sizeZ = 0.0f;
    float m_elementScale = 0.0f;
    float m_drawDistance = 0.0f;
    float m_flatMinHeight = 0.0f;
    float m_flatMaxHeight = 0.0f;
    float m_edgeThinning = 0.0f;
    float m_flipRatio = 0.0f;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    int32_t m_maxBlocks = 0;
    uint32_t m_maxBladesPerBlock = 0;
    int32_t m_seedBase = 0;
    int32_t m_memoryBudget = -1;
    int32_t m_indexBufferBytes = 0;
    int64_t m_blockBufferBytes = 0;
    int32_t m_normalMode = NORMAL_ROUNDED;
    uint8_t m_arrayMode = 0;
    uint8_t m_cameraChanged = 1;
    uint8_t m_trimToLimit = 0;
    uint8_t m_edgeProcessing = 0;
    uint8_t m_flatHeightMode = 0;
    S_LOD_ENTRY m_lod[2];
};

} // namespace grass
} // namespace vxgl
