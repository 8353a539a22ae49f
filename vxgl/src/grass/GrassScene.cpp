// The grass scene: its creation, grass types and elements, cells and heights, and the frame update
// that keeps a block on every visible grass cell around the camera.
#include "vxgl/grass/GrassScene.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/math/ScalarMath.h"

namespace vxgl::grass {

namespace {

// Keeps blocks of grass blades on the visible cells of a grid. Maps hold a type id and a height
// per cell; setCamera turns the camera into a culling frustum, and update then gathers visible
// cells, reuses or releases blocks, sorts them by distance and builds their blades. Blocks draw
// vertex buffers from a pool owned by the scene, so blocks must go before the pool does. Edits to
// a grass type are queued and applied by the next update, whereas a camera change is needed before
// new blocks appear.
constexpr float kSeedStep = 0.36243606f;
constexpr float kSeedSpread = 1.0e8f;
// Heights in the height map are hundredths of the ground height.
constexpr float kHeightUnit = 100.0f;
constexpr int32_t kIndexFormat16 = 1;


// Updates of grass scenes share the module's generators: only one may run at a time.
std::atomic<int32_t> g_updatesRunning{0};

struct UpdateGuard {
    // fetch_add returns the earlier count, which must be 0. With NDEBUG the assert disappears and
    // an overlap is merely counted.
    UpdateGuard() {
        [[maybe_unused]] const int32_t running = g_updatesRunning.fetch_add(1);
        assert(running == 0 && "grass scenes are updated from one thread");
    }
    ~UpdateGuard() { g_updatesRunning.fetch_sub(1); }
};

// NaN becomes 0 and the range is clamped before the cast, since converting an out-of-range float
// to an integer is undefined. The fraction is cut off: 1234 is stored as 12 and read back as 1200.
int16_t toHeightUnits(float height) {
    const float units = height / kHeightUnit;
    if (!(units == units))
        return 0;
    return int16_t(std::clamp(units, -32768.0f, 32767.0f));
}

} // namespace

// One instance for the whole program, shared by all scenes, which is why UpdateGuard exists.
S_GRASS_GENERATORS& grassGenerators() {
    static S_GRASS_GENERATORS generators;
    return generators;
}

// ---- grass types and elements ----

CGrassResource::CGrassResource(CScene* scene, uint8_t id, uint32_t atlasRows, uint32_t atlasColumns)
    : m_scene(scene), m_atlasRows(atlasRows), m_atlasColumns(atlasColumns), m_id(id) {}

// Drops the reference that addElement left in the list; an element someone else still holds lives
// on.
CGrassResource::~CGrassResource() {
    for (CGrassElement* element : m_elements)
        element->release();
}

CGrassElement* CGrassResource::addElement(const S_ELEMENT_PARAMETERS& parameters) {
    CGrassElement* element = makeObject<CGrassElement>(getBlockAllocator(), m_scene, this, parameters);
    if (element == nullptr)
        return nullptr;
    m_elements.push_back(element);
    // The tallest possible blade of the type. CScene::getCellBox adds it to the ground height, so
    // too small a value would cull cells whose tips are still in view.
    m_maxBladeHeight = std::max(m_maxBladeHeight, parameters.heightMin + parameters.heightRange);
    return element;
}

bool CGrassResource::removeElement(CGrassElement* element) {
    const auto found = std::find(m_elements.begin(), m_elements.end(), element);
    if (found == m_elements.end())
        return false;
    m_elements.erase(found);
    element->release();
    // A maximum cannot be lowered by taking one value away, so it is found again from the elements
    // that remain.
    m_maxBladeHeight = 0.0f;
    for (const CGrassElement* kept : m_elements)
        m_maxBladeHeight =
            std::max(m_maxBladeHeight, kept->getParameters().heightMin + kept->getParameters().heightRange);
    markChanged();
    return true;
}

bool CGrassResource::setAtlasDivisions(uint32_t rows, uint32_t columns) {
    if (rows == 0 || columns == 0)
        return false;
    m_atlasRows = rows;
    m_atlasColumns = columns;
    markChanged();
    return true;
}

// The scene pointer is null once removeGrassType has detached the type; editing such a type is
// allowed and queues nothing.
void CGrassResource::markChanged() {
    if (m_scene != nullptr)
        m_scene->markTypeChanged(this);
}

// The setters here only store values and queue the type. Blades change when the next
// CScene::update rebuilds its blocks.
void CGrassElement::setAtlasCell(uint32_t row, uint32_t column) {
    m_parameters.atlasRow = row;
    m_parameters.atlasColumn = column;
    m_type->markChanged();
}

bool CGrassElement::setWidth(float minimum, float range) {
    if (minimum < 0.0f || range < 0.0f)
        return false;
    m_parameters.widthMin = minimum;
    m_parameters.widthRange = range;
    m_type->markChanged();
    return true;
}

bool CGrassElement::setHeight(float minimum, float range) {
    if (minimum < 0.0f || range < 0.0f)
        return false;
    m_parameters.heightMin = minimum;
    m_parameters.heightRange = range;
    m_type->markChanged();
    return true;
}

bool CGrassElement::setDensity(float density) {
    if (density < 0.0f)
        return false;
    m_parameters.density = density;
    m_type->markChanged();
    return true;
}

// ---- creation ----

CScene* CScene::create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, const S_SCENE_DESC& desc,
                       uint32_t maxBladesPerBlock) {
    CScene* scene = makeObject<CScene>(allocator);
    if (scene == nullptr)
        return nullptr;
    // Releasing the half-built scene lets the destructor clean up whatever initialize got done, so
    // initialize can return at any step without undoing the earlier ones.
    if (!scene->initialize(device, desc, maxBladesPerBlock)) {
        scene->release();
        return nullptr;
    }
    return scene;
}

bool CScene::initialize(CDX11GraphicsDevice* device, const S_SCENE_DESC& desc, uint32_t maxBladesPerBlock) {
    // Set before the first early return because the destructor frees the maps through it.
    m_allocator = getBlockAllocator();
    // The product is taken in 64 bits, so a huge grid is refused instead of wrapping to a small
    // cell count.
    if (desc.rows < 1 || desc.columns < 1 || int64_t(desc.rows) * desc.columns > std::numeric_limits<int32_t>::max())
        return false;
    if (maxBladesPerBlock == 0 || maxBladesPerBlock > kMaxBladesPerBlock)
        return false;
    m_rows = desc.rows;
    m_columns = desc.columns;
    // Scales the description to scene units: with a scale of 1 an extent of 50 becomes 5000.
    m_elementScale = desc.scale * kHeightUnit;
    m_sizeX = desc.extentX * m_elementScale;
    m_sizeZ = desc.extentZ * m_elementScale;
    m_maxBlocks = std::max(desc.maxBlocks, 0);
    m_drawDistance = desc.drawDistance;
    m_memoryBudget = desc.memoryBudget;
    m_arrayMode = desc.arrayMode != 0 ? 1 : 0;
    m_maxBladesPerBlock = maxBladesPerBlock;
    m_lod[0] = m_lod[1] = S_LOD_ENTRY{};
    m_camera = CCamera();

    // Array mode needs no device, vertex declaration, index buffer or pool, so the device may be
    // null there.
    if (m_arrayMode == 0) {
        if (device == nullptr)
            return false;
        m_declaration = device->getVertexDeclaration(kGrassVertexElements, uint32_t(std::size(kGrassVertexElements)));
        std::vector<uint16_t> indices(size_t(maxBladesPerBlock) * kIndicesPerBlade);
        for (uint32_t i = 0; i < maxBladesPerBlock; ++i) {
            // Blade i owns vertices 4i to 4i + 3. With 16-bit indices the last one that fits is
            // blade 16383, ending at vertex 65535.
            const uint16_t v = uint16_t(4 * i);
            // Two triangles over the corner order written by CBlock::build: blade 1 gives 4, 6, 7
            // and 7, 5, 4. Blocks share this one index buffer, as the pattern is the same for each
            // of them.
            const uint16_t blade[kIndicesPerBlade] = {v, uint16_t(v + 2), uint16_t(v + 3),
                                                      uint16_t(v + 3), uint16_t(v + 1), v};
            std::copy(std::begin(blade), std::end(blade), indices.begin() + ptrdiff_t(i) * kIndicesPerBlade);
        }
        const uint32_t indexBytes = uint32_t(indices.size() * sizeof(uint16_t));
        m_indexBuffer = device->createIndexStream(indices.data(), indexBytes, kIndexFormat16, 0);
        m_indexBufferBytes += int32_t(indexBytes);
        if (m_declaration == nullptr || m_indexBuffer == nullptr || !createPool())
            return false;
    }
    const size_t cells = size_t(m_rows) * size_t(m_columns);
    const S_ALLOC_TAG tag{kGrassAllocCategory, 0, nullptr};
    // Zeroed memory matters: type 0 means no grass, so a new scene is bare until cells are set.
    m_visibilityMap = static_cast<uint8_t*>(m_allocator->allocateZero(cells, tag));
    m_typeMap = static_cast<uint8_t*>(m_allocator->allocateZero(cells, tag));
    m_heightMap = static_cast<int16_t*>(m_allocator->allocateZero(cells * sizeof(int16_t), tag));
    if (m_visibilityMap == nullptr || m_typeMap == nullptr || m_heightMap == nullptr)
        return false;
    m_blocks.reserve(size_t(m_maxBlocks) + kCandidateLimit);
    m_candidates.reserve(kCandidateLimit);
    return true;
}

CScene::~CScene() {
    // Blocks first: releasing them writes into pool slots, which releasePool frees.
    releaseBlocks();
    releasePool();
    if (m_declaration != nullptr)
        m_declaration->release();
    if (m_indexBuffer != nullptr)
        m_indexBuffer->release();
    for (uint8_t* map : {m_typeMap, m_visibilityMap})
        if (map != nullptr)
            m_allocator->free(map);
    if (m_heightMap != nullptr)
        m_allocator->free(m_heightMap);
    for (CGrassResource*& type : m_types)
        replaceReference(type, static_cast<CGrassResource*>(nullptr));
}

bool CScene::createPool() {
    if (m_arrayMode != 0)
        return true;
    releasePool();
    // With no blocks allowed there is nothing to pool, and that counts as success. Builds then
    // fail in takePoolSlot on the null pool.
    if (m_maxBlocks == 0)
        return true;
    void* memory = m_allocator->allocateZero(sizeof(S_POOL_SLOT) * size_t(m_maxBlocks),
                                             S_ALLOC_TAG{kGrassAllocCategory, 0, nullptr});
    if (memory == nullptr)
        return false;
    m_pool = static_cast<S_POOL_SLOT*>(memory);
    m_poolCount = uint32_t(m_maxBlocks);
    for (uint32_t n = 0; n < m_poolCount; ++n)
        new (&m_pool[n]) S_POOL_SLOT();
    return true;
}

// Releases buffers at once, even in slots still retiring. Blocks keep a plain pointer to this
// array, so callers must run releaseBlocks first.
void CScene::releasePool() {
    for (uint32_t n = 0; n < m_poolCount; ++n)
        if (m_pool[n].buffer != nullptr)
            m_pool[n].buffer->release();
    if (m_pool != nullptr)
        m_allocator->free(m_pool);
    m_pool = nullptr;
    m_poolCount = 0;
    m_blockBufferBytes = 0;
}

// ---- grass types ----

uint8_t CScene::addGrassType(uint32_t atlasRows, uint32_t atlasColumns) {
    for (uint32_t s = 0; s < kTypeSlots; ++s) {
        if (m_types[s] != nullptr)
            continue;
        // Ids run downwards: slot 0 gets the highest id, kTypeSlots - 1. removeGrassType turns an
        // id back into its slot with the same formula. A return of 0 means that no type was made.
        const uint8_t id = uint8_t(kTypeSlots - 1 - s);
        m_types[s] = makeObject<CGrassResource>(m_allocator, this, id, atlasRows, atlasColumns);
        return m_types[s] != nullptr ? id : 0;
    }
    return 0;
}

bool CScene::removeGrassType(uint8_t id) {
    CGrassResource* type = getGrassType(id);
    if (type == nullptr)
        return false;
    // The index stays put after an erase, since the next block has moved into that place.
    for (size_t n = 0; n < m_blocks.size();) {
        CBlock* block = m_blocks[n];
        if (block->getType() != type) {
            ++n;
            continue;
        }
        block->releaseBlades();
        block->release();
        m_blocks.erase(m_blocks.begin() + ptrdiff_t(n));
    }
    const size_t cells = size_t(m_rows) * size_t(m_columns);
    // Clears the id from the map, because addGrassType can hand it out again and the cells would
    // then sprout the new type.
    for (size_t c = 0; c < cells; ++c)
        if (m_typeMap[c] == id)
            m_typeMap[c] = 0;
    // A pending change must not outlive the type, or the list would hold a pointer to a type that
    // may be gone.
    for (CGrassResource*& changed : m_changedTypes)
        if (changed == type)
            changed = nullptr;
    // Others may still hold a reference to the type. Without the back pointer, their edits no
    // longer reach this scene.
    type->m_scene = nullptr;
    replaceReference(m_types[kTypeSlots - 1 - id], static_cast<CGrassResource*>(nullptr));
    return true;
}

// A type is listed once however often it is edited, so its blocks are rebuilt once in the next
// update.
void CScene::markTypeChanged(CGrassResource* type) {
    for (CGrassResource* changed : m_changedTypes)
        if (changed == type)
            return;
    for (CGrassResource*& place : m_changedTypes) {
        if (place == nullptr) {
            place = type;
            return;
        }
    }
}

uint32_t CScene::getChangedTypeCount() const {
    uint32_t count = 0;
    for (const CGrassResource* changed : m_changedTypes)
        count += changed != nullptr ? 1 : 0;
    return count;
}

// ---- cells ----

bool CScene::setCellType(int32_t row, int32_t column, uint8_t id) {
    if (!insideGrid(row, column))
        return false;
    // Only the map changes. A block already standing on the cell keeps its blades until something
    // rebuilds or releases it.
    m_typeMap[size_t(row) * size_t(m_columns) + size_t(column)] = id;
    return true;
}

bool CScene::setCellTypeAndRebuild(int32_t row, int32_t column, uint8_t id) {
    if (!insideGrid(row, column))
        return false;
    // Only a cell that already has a block is rebuilt at once. For id 0 just the map is written;
    // the block then goes at the next update that follows a camera change, when the cell no longer
    // counts as visible.
    CBlock* block = id != 0 ? findBlock(row, column) : nullptr;
    CGrassResource* type = id != 0 ? getGrassType(id) : nullptr;
    if (block != nullptr && type != nullptr) {
        block->releaseBlades();
        block->setType(type);
        block->m_seed = getCellSeed(row, column);
        // No device is passed in, so the one from the latest update is used.
        buildBlock(*block, m_lastDevice);
    }
    return setCellType(row, column, id);
}

uint8_t CScene::getCellType(int32_t row, int32_t column) const {
    return insideGrid(row, column) ? m_typeMap[size_t(row) * size_t(m_columns) + size_t(column)] : 0;
}

bool CScene::loadTypeMap(const uint8_t* types) {
    if (types == nullptr)
        return true;
    const size_t cells = size_t(m_rows) * size_t(m_columns);
    // Zero entries keep the cell's present type, so a loaded map adds to the existing one and
    // cannot clear cells.
    for (size_t c = 0; c < cells; ++c)
        if (types[c] != 0)
            m_typeMap[c] = types[c];
    return true;
}

void CScene::setCellHeight(int32_t row, int32_t column, int16_t height) {
    // In flat mode there is no height map, and the call is ignored.
    if (m_heightMap != nullptr && insideGrid(row, column))
        m_heightMap[size_t(row) * size_t(m_columns) + size_t(column)] = height;
}

int16_t CScene::getCellHeight(int32_t row, int32_t column) const {
    if (m_heightMap == nullptr || !insideGrid(row, column))
        return 0;
    return m_heightMap[size_t(row) * size_t(m_columns) + size_t(column)];
}

// Samples the ground at cell centres and overwrites heights set by hand; without a callback the
// whole map becomes 0.
void CScene::fillHeightsFromCallback() {
    if (m_heightMap == nullptr)
        return;
    const float cellWidth = getCellWidth();
    const float cellDepth = getCellDepth();
    for (int32_t row = 0; row < m_rows; ++row) {
        for (int32_t column = 0; column < m_columns; ++column) {
            int16_t height = 0;
            // Column 2 with a cell width of 400 and an origin at 1000 samples x = 2.5 * 400 + 1000
            // = 2000.
            if (m_heightCallback != nullptr)
                height = toHeightUnits(m_heightCallback((float(column) + 0.5f) * cellWidth + m_origin.x(),
                                                        (float(row) + 0.5f) * cellDepth + m_origin.z(), m_heightUser));
            m_heightMap[size_t(row) * size_t(m_columns) + size_t(column)] = height;
        }
    }
}

bool CScene::setHeightCallback(HeightCallback callback, void* userData) {
    // Setting the same pair again costs nothing: the blocks stay and no heights are sampled.
    if (callback == m_heightCallback && userData == m_heightUser)
        return true;
    m_heightCallback = callback;
    m_heightUser = userData;
    fillHeightsFromCallback();
    // Existing blades stand on the old ground, so they have to go.
    releaseBlocks();
    return true;
}

// Replaces per-cell heights with one range for the whole grid. The map is freed, after which
// getCellHeight returns 0 and getCellBox uses the range.
bool CScene::setFlatHeights(float minimum, float maxGround) {
    m_flatMinHeight = minimum;
    m_flatMaxHeight = maxGround;
    m_flatHeightMode = 1;
    if (m_heightMap != nullptr)
        m_allocator->free(m_heightMap);
    m_heightMap = nullptr;
    return true;
}

bool CScene::setOrigin(const Vector4& origin) {
    m_origin = origin;
    // Sample points depend on the origin, so the heights are read again from the new places.
    fillHeightsFromCallback();
    releaseBlocks();
    return true;
}

bool CScene::setSize(float sizeX, float sizeZ) {
    m_sizeX = sizeX;
    m_sizeZ = sizeZ;
    fillHeightsFromCallback();
    releaseBlocks();
    return true;
}

// Without releaseAll, vertex blocks whose level stays the same keep blades with the old fade
// distance until they are released.
bool CScene::setDrawDistance(float distance, bool releaseAll) {
    m_drawDistance = distance;
    if (releaseAll)
        releaseBlocks();
    return true;
}

bool CScene::setEdgeThinning(float fraction) {
    // The order of the tests turns NaN into 0 as well as limiting the value to 0 to 1.
    m_edgeThinning = fraction >= 1.0f ? 1.0f : (fraction > 0.0f ? fraction : 0.0f);
    return true;
}

bool CScene::setLod(uint32_t index, const S_LOD_ENTRY& entry) {
    if (index > 1)
        return false;
    m_lod[index].densityFraction =
        entry.densityFraction >= 1.0f ? 1.0f : (entry.densityFraction > 0.0f ? entry.densityFraction : 0.0f);
    // Level 1 always gets a negative distance, which getLodLevel reads as having no end, so blocks
    // beyond level 0 have a level to fall to.
    m_lod[index].distanceFraction = index == 1 ? -1.0f : entry.distanceFraction;
    return true;
}

bool CScene::setMaxBlocks(int32_t count) {
    // Blocks point into the pool, so they are released before it is freed and made anew at the new
    // size.
    releaseBlocks();
    releasePool();
    m_maxBlocks = std::max(count, 0);
    m_blocks.reserve(size_t(m_maxBlocks) + kCandidateLimit);
    return createPool();
}

// ---- queries ----

uint8_t CScene::getEdgeFlags(int32_t row, int32_t column) const {
    if (m_edgeProcessing == 0 || !insideGrid(row, column))
        return 0;
    const uint8_t own = getCellType(row, column);
    // The order fixes the bits: previous row, next row, previous column, next column. shapeBlade
    // tests the same bits, so the two must change together.
    const int32_t neighbours[4][2] = {{row - 1, column}, {row + 1, column}, {row, column - 1}, {row, column + 1}};
    uint8_t flags = 0;
    for (uint32_t n = 0; n < 4; ++n) {
        const int32_t r = neighbours[n][0];
        const int32_t c = neighbours[n][1];
        // Beyond the grid counts as the same grass.
        if (!insideGrid(r, c)) {
            flags |= uint8_t(1u << n);
            continue;
        }
        const uint8_t id = getCellType(r, c);
        // An empty neighbour sets neither bit, which marks an open side. A different grass in the
        // next row sets 0x02 and 0x20, giving 0x22.
        if (id == 0)
            continue;
        flags |= uint8_t(1u << n);
        if (id != own)
            flags |= uint8_t(0x10u << n);
    }
    return flags;
}

int32_t CScene::getCellSeed(int32_t row, int32_t column) const {
    // Takes the fraction of the cell's index times a step and scales it up, so the seed depends
    // only on the cell, the column count and m_seedBase. In a grid's first row, column 3 gives
    // 1.0873, the fraction 0.0873 and a seed of about 8.73 million plus the base. The index is
    // formed in 64 bits to avoid overflow.
    const float f = float(int64_t(row) * m_columns + column) * kSeedStep;
    return truncToInt32((f - std::trunc(f)) * kSeedSpread + float(m_seedBase));
}

// The box is relative to the scene's origin, like the frustum made by setCamera. False means that
// the cell has no grass to show.
bool CScene::getCellBox(int32_t row, int32_t column, S_COLL_BOUNDS& box) const {
    const CGrassResource* type = getGrassType(getCellType(row, column));
    if (getCellType(row, column) == 0 || type == nullptr)
        return false;
    const float cellWidth = getCellWidth();
    const float cellDepth = getCellDepth();
    float bottom = 0.0f;
    float top = 0.0f;
    // Flat mode gives the cells one shared bottom, and a top that still depends on the type's
    // blade height.
    if (m_flatHeightMode != 0) {
        bottom = m_flatMinHeight;
        top = type->getMaxBladeHeight() + m_flatMaxHeight;
    } else {
        bottom = float(getCellHeight(row, column)) * kHeightUnit;
        top = bottom + type->getMaxBladeHeight();
    }
    box.max = CollVector(float(column + 1) * cellWidth, top, float(row + 1) * cellDepth, 0.0f);
    box.min = CollVector(float(column) * cellWidth, bottom, float(row) * cellDepth, 0.0f);
    return true;
}

CBlock* CScene::findBlock(int32_t row, int32_t column) const {
    for (CBlock* block : m_blocks)
        if (block->getRow() == row && block->getColumn() == column)
            return block;
    return nullptr;
}

// ---- frame ----

bool CScene::setCamera(const CCamera& camera) {
    m_camera = CCamera(camera.getBlock());
    // Pulls the far plane in to the draw distance, so that cells beyond it drop out in the frustum
    // test. A draw distance of zero or less leaves the camera's own range.
    if (m_drawDistance > 0.0f && m_drawDistance < m_camera.getFar())
        m_camera.setClip(m_camera.getNear(), m_drawDistance);
    const Vector4 eye = m_camera.eye;
    const Vector4 target = m_camera.target;
    // Shifts the camera into the scene's space for the planes alone. The real position is put back
    // afterwards because update measures block distances from it; building the planes after that
    // would cull against the wrong place.
    m_camera.eye = Vector4(eye.x() - m_origin.x(), eye.y() - m_origin.y(), eye.z() - m_origin.z(), eye.w() - m_origin.w());
    m_camera.target = Vector4(target.x() - m_origin.x(), target.y() - m_origin.y(), target.z() - m_origin.z(),
                              target.w() - m_origin.w());
    m_camera.updateMatrices(true, true);
    buildFrustumPlanes(m_frustum, m_camera.getViewProjection(), m_camera.isReversedDepth(),
                       CCamera::getProjectionFlags() & kFrustumDepthZeroToOne);
    m_camera.eye = eye;
    m_camera.target = target;
    m_camera.updateMatrices(true, true);
    // Without this mark update stops before it looks for visible cells.
    m_cameraChanged = 1;
    return true;
}

S_BUILD_CONTEXT CScene::buildContext(CDX11GraphicsDevice* device, bool keepUnchanged) {
    S_BUILD_CONTEXT context;
    context.device = device;
    context.heightCallback = m_heightCallback;
    context.heightUser = m_heightUser;
    context.lod = m_lod;
    context.drawDistance = m_drawDistance;
    context.maxBladesPerBlock = m_maxBladesPerBlock;
    context.flipRatio = m_flipRatio;
    // The index buffer counts against the budget: of 1000000 bytes with 200000 in indices, 800000
    // are left for blocks. A negative budget means no limit and is passed on as -1.
    context.memoryAllowed = m_memoryBudget < 0 ? -1 : int64_t(m_memoryBudget) - m_indexBufferBytes;
    // A budget below the index buffer allows nothing (not "no limit").
    if (m_memoryBudget >= 0 && context.memoryAllowed < 0)
        context.memoryAllowed = 0;
    // Blocks adjust the scene's own total through this pointer, so each build sees what the
    // earlier ones took.
    context.blockBufferBytes = &m_blockBufferBytes;
    context.keepUnchanged = keepUnchanged;
    return context;
}

bool CScene::buildBlock(CBlock& block, CDX11GraphicsDevice* device) {
    // With keepUnchanged off, array blocks are always generated again, while a vertex block at an
    // unchanged level returns false and keeps its blades. False is therefore not an error by
    // itself.
    const S_BUILD_CONTEXT context = buildContext(device, false);
    return m_arrayMode != 0 ? block.buildArrays(context) : block.build(context);
}

// A released slot becomes FREE only after kRetireUpdates passes, so its buffer stays alive for a
// while after the block has let go of it.
void CScene::ageRetiringSlots() {
    for (uint32_t n = 0; n < m_poolCount; ++n) {
        S_POOL_SLOT& slot = m_pool[n];
        if (slot.state == S_POOL_SLOT::RETIRING && --slot.retireDelay <= 0)
            slot.state = S_POOL_SLOT::FREE;
    }
}

// Copies into the block what its builds read from the scene. Later changes to settings such as the
// thinning or the normal mode reach only blocks placed afterwards.
void CScene::placeBlock(CBlock& block, int32_t row, int32_t column) {
    block.m_row = row;
    block.m_column = column;
    block.m_seed = getCellSeed(row, column);
    block.m_edgeFlags = getEdgeFlags(row, column);
    block.m_elementScale = m_elementScale;
    block.m_edgeThinning = m_edgeThinning;
    block.m_pool = m_pool;
    block.m_poolSlots = m_poolCount;
    block.m_normalMode = m_normalMode;
    block.m_edgeProcessing = m_edgeProcessing;
    block.m_cellWidth = getCellWidth();
    block.m_cellDepth = getCellDepth();
    // Columns run along x and rows along z. The y is the scene's own; the ground height is added
    // per blade from the callback.
    block.m_origin = Vector4(m_origin.x() + float(column) * block.m_cellWidth, m_origin.y(),
                             m_origin.z() + float(row) * block.m_cellDepth, m_origin.w());
}

bool CScene::update(CDX11GraphicsDevice* device) {
    const UpdateGuard guard;
    m_lastDevice = device;
    // Runs even when the camera has not moved, so edits to a type show at the next update.
    if (getChangedTypeCount() != 0) {
        for (CBlock* block : m_blocks) {
            if (std::find(std::begin(m_changedTypes), std::end(m_changedTypes), block->getType()) ==
                std::end(m_changedTypes))
                continue;
            // Needed before the rebuild: a block that still counts as built at the same level
            // would keep its old blades.
            block->releaseBlades();
            block->m_seed = getCellSeed(block->getRow(), block->getColumn());
            buildBlock(*block, device);
        }
        std::fill(std::begin(m_changedTypes), std::end(m_changedTypes), nullptr);
    }
    // Placed ahead of the early return, so slots also mature while the camera stands still.
    if (m_arrayMode == 0)
        ageRetiringSlots();
    if (m_cameraChanged == 0)
        return true;

    S_COLL_BOUNDS bounds;
    getFrustumBounds(m_frustum, bounds, nullptr);
    const float cellWidth = getCellWidth();
    const float cellDepth = getCellDepth();
    // Turns an extent into a half-open range of cells. Leaving the margin aside, 900 to 1700 with
    // cells of 400 gives first 2 and last 5, which means cells 2, 3 and 4. The largest int is not
    // incremented, as that would overflow.
    const auto range = [](float low, float high, float cell, int32_t count, int32_t* first, int32_t* last) {
        *first = std::clamp(truncToInt32((low - kCandidateMargin) / cell), 0, count);
        const int32_t end = truncToInt32((high + kCandidateMargin) / cell);
        *last = std::clamp(end == std::numeric_limits<int32_t>::max() ? end : end + 1, 0, count);
    };
    int32_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    range(bounds.min.z(), bounds.max.z(), cellDepth, m_rows, &firstRow, &lastRow);
    range(bounds.min.x(), bounds.max.x(), cellWidth, m_columns, &firstColumn, &lastColumn);

    std::memset(m_visibilityMap, 0, size_t(m_rows) * size_t(m_columns));
    m_candidates.clear();
    // Both loops stop at the candidate limit, so in a very wide view the cells found first in row
    // order win.
    for (int32_t row = firstRow; row < lastRow && m_candidates.size() < kCandidateLimit; ++row) {
        for (int32_t column = firstColumn; column < lastColumn && m_candidates.size() < kCandidateLimit; ++column) {
            S_COLL_BOUNDS box;
            if (!getCellBox(row, column, box) || !isInFrustum(box, m_frustum))
                continue;
            const uint32_t cell = uint32_t(row) * uint32_t(m_columns) + uint32_t(column);
            m_visibilityMap[cell] = 1;
            m_candidates.push_back(cell);
        }
    }

    // Blocks still visible keep their place (and their blades); the others go.
    size_t kept = 0;
    // Packs the surviving blocks to the front in place. Clearing a cell's mark here changes its
    // meaning for the next loop: a mark that is left stands for a visible cell that has no block
    // yet.
    for (CBlock* block : m_blocks) {
        const size_t cell = size_t(block->getRow()) * size_t(m_columns) + size_t(block->getColumn());
        if (m_visibilityMap[cell] != 0) {
            m_visibilityMap[cell] = 0;
            m_blocks[kept++] = block;
        } else {
            block->releaseBlades();
            block->release();
        }
    }
    m_blocks.resize(kept);

    for (uint32_t cell : m_candidates) {
        if (m_visibilityMap[cell] == 0)
            continue;
        // Without trimming, new blocks stop at the limit in grid order. With trimming, a block is
        // made for each remaining candidate first and the farthest are cut after the sort.
        if (m_trimToLimit == 0 && m_blocks.size() >= size_t(m_maxBlocks))
            break;
        CGrassResource* type = getGrassType(m_typeMap[cell]);
        if (m_typeMap[cell] == 0 || type == nullptr)
            continue;
        CBlock* block = makeObject<CBlock>(m_allocator);
        if (block == nullptr)
            break;
        block->setType(type);
        // Undoes row * columns + column: with 10 columns, cell 37 is row 3, column 7.
        placeBlock(*block, int32_t(cell / uint32_t(m_columns)), int32_t(cell % uint32_t(m_columns)));
        m_blocks.push_back(block);
    }

    const float eyeX = m_camera.eye.x();
    const float eyeZ = m_camera.eye.z();
    // Distances come first because both the sort and the choice of level need them.
    for (CBlock* block : m_blocks)
        block->computeDistance(eyeX, eyeZ);
    // Nearest first, so near blocks get pool slots and memory before distant ones. The stable sort
    // keeps blocks at equal distance from swapping places between updates.
    std::stable_sort(m_blocks.begin(), m_blocks.end(),
                     [](const CBlock* a, const CBlock* b) { return a->getDistance() < b->getDistance(); });
    if (m_trimToLimit != 0 && m_blocks.size() > size_t(m_maxBlocks)) {
        for (size_t n = size_t(m_maxBlocks); n < m_blocks.size(); ++n) {
            m_blocks[n]->releaseBlades();
            m_blocks[n]->release();
        }
        m_blocks.resize(size_t(m_maxBlocks));
    }
    // Kept blocks are offered too, as their level may have changed. One that found no slot or
    // memory earlier gets another try here.
    for (CBlock* block : m_blocks)
        buildBlock(*block, device);
    m_cameraChanged = 0;
    return true;
}

// The blocks do not come back by themselves: update creates them only after another setCamera.
bool CScene::releaseBlocks() {
    for (CBlock* block : m_blocks) {
        block->releaseBlades();
        block->release();
    }
    m_blocks.clear();
    return true;
}

// Starts over with empty slots. The grid, types, heights and settings stay.
bool CScene::reset() {
    releaseBlocks();
    releasePool();
    return createPool();
}

bool CScene::rebuildBlock(CDX11GraphicsDevice* device, int32_t row, int32_t column, bool reseed) {
    CBlock* block = findBlock(row, column);
    if (block == nullptr)
        return false;
    block->releaseBlades();
    // Without reseeding, the block keeps the seed it was given earlier; reseeding picks up a
    // changed m_seedBase.
    if (reseed)
        block->m_seed = getCellSeed(row, column);
    return buildBlock(*block, device);
}

bool CScene::refreshEdgeFlags(CDX11GraphicsDevice* device) {
    if (m_arrayMode == 0)
        return true;
    // Asks to keep unchanged blocks, so buildArrays passes over a built block whose level still
    // holds. Its new flags are stored and take effect at its next rebuild.
    const S_BUILD_CONTEXT context = buildContext(device, true);
    for (CBlock* block : m_blocks) {
        block->m_edgeFlags = getEdgeFlags(block->getRow(), block->getColumn());
        block->buildArrays(context);
    }
    return true;
}

} // namespace vxgl::grass
