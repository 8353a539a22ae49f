// The shader state manager: its six system blocks and their storage, the bound shader, the state
// table, the commit and the derived values (matrices, fog, atmosphere, shadow filter, texture blend
// stages, timer).
#include "vxgl/shader/ShaderStateManager.h"

#include "ShaderStateManagerRecords.h"

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/system/System.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vxgl {

namespace {

// Keeps the values that shaders read in parameter blocks and sends changed rows to the graphics
// context. Setters write into rows, or into Storage arrays that rows point at, and mark those rows
// dirty; commit() first works out values that depend on others, then uploads rows that are both
// dirty and used. bindShader() selects rows of the general block and adds the shader's own tables
// as further slots. One shared instance is made under the system lock, and the object and its
// Storage live in a single allocation that destroySelf() gives back.
constexpr int16_t kAllocCategoryManager = 6;
// Largest finite float. The fog code uses it as the slope when a range is empty, so that it never
// divides by zero.
constexpr float kFogFar = 3.4028235e38f;

// Rows are addressed by position through the ROW_ constants, so reordering a table breaks its
// users. mL2W has 384 float4 rows at three per matrix, which makes 128 matrices.
const S_PARAM_ROW_DESC kTransformRows[] = {
    {"mL2W", 0x01, 4, 384, 0}, {"mW2P", 0x1f, 7, 0, 0}, {"mW2S", 0x0b, 7, 4, 0},
    {"mP2S", 0x03, 7, 4, 0},   {"mL2WPrev", 0x01, 4, 384, 0},
};
const S_PARAM_ROW_DESC kMaterialRows[] = {
    {"cDiff", 0x03, 4, 0, 0},    {"cAmb", 0x03, 4, 0, 0},    {"cSpec", 0x03, 4, 0, 0}, {"cEmis", 0x03, 4, 0, 0},
    {"vDiffSrc", 0x03, 4, 0, 0}, {"vMatSrc", 0x03, 4, 0, 0}, {"bSpec", 0x03, 6, 0, 0},
};
const S_PARAM_ROW_DESC kLightingRows[] = {
    {"ambLit", 0x03, 4, 0, 0},  {"fog", 0x13, 4, 0, 0},     {"cFog", 0x03, 4, 0, 0},    {"litDir", 0x13, 4, 24, 0},
    {"litPos", 0x03, 4, 16, 0}, {"litCol", 0x03, 4, 32, 0}, {"litAmb", 0x03, 4, 24, 0}, {"litAtt", 0x03, 4, 16, 0},
    {"litCos", 0x03, 4, 8, 0},  {"litOcc", 0x02, 4, 6, 0},
};
const S_PARAM_ROW_DESC kCameraRows[] = {{"vEye", 0x1f, 4, 0, 0}, {"vCamD", 0x03, 4, 0, 0}};
// setMainLightKind() reaches nDirLit, nPtLit and nSpotLit by the literal positions 19 to 21, so
// inserting a row before them needs a change there too. The 44 rows must also match the size given
// to Storage::general.
const S_PARAM_ROW_DESC kGeneralRows[] = {
    {"mL2P", 0x01, 7, 0, 0},       {"mL2WT", 0x01, 4, 3, 0},      {"bSkin", 0x01, 6, 3, 0},
    {"nBLoop", 0x01, 5, 0, 0},     {"wmask", 0x01, 4, 2, 0},      {"nStageNum", 0x03, 1, 0, 0},
    {"texIdx", 0x03, 4, 2, 0},     {"texBlend", 0x02, 4, 21, 0},  {"vSpMap", 0x02, 4, 0, 0},
    {"vSAMap", 0x02, 4, 0, 0},     {"bSM", 0x02, 6, 3, 0},        {"bMatIdx", 0x01, 1, 0, 0},
    {"bNN", 0x01, 6, 0, 0},        {"vCtrl", 0x01, 4, 1, 0},      {"txTrs01", 0x01, 4, 0, 0},
    {"txTrs23", 0x01, 4, 0, 0},    {"txTrs45", 0x01, 4, 0, 0},    {"txTrs67", 0x01, 4, 0, 0},
    {"vDithAlp", 0x02, 4, 0, 0},   {"nDirLit", 0x03, 5, 0, 0},    {"nPtLit", 0x03, 5, 0, 0},
    {"nSpotLit", 0x03, 5, 0, 0},   {"nHemiLit", 0x03, 5, 0, 0},   {"nSSLoop", 0x02, 5, 0, 0},
    {"jitter", 0x02, 4, 0, 0},     {"Scat", 0x13, 4, 4, 0},       {"sdplane", 0x02, 4, 0, 0},
    {"scSM", 0x02, 4, 0, 0},       {"scSM2", 0x02, 4, 0, 0},      {"vLPlane", 0x02, 4, 12, 0},
    {"vTimer", 0x00, 4, 0, 0},     {"vS2VZ", 0x02, 4, 0, 0},      {"vSMDF", 0x02, 4, 0, 0},
    {"vSMOf", 0x02, 4, 4, 0},      {"vCbW2S", 0x03, 4, 2, 0},     {"mWV", 0x23, 4, 3, 0},
    {"vATest", 0x02, 1, 0, 0},     {"vS2LZ", 0x02, 4, 8, 0},      {"fLSize", 0x02, 1, 0, 0},
    {"scSMD", 0x02, 4, 4, 0},      {"scSM2D", 0x02, 4, 4, 0},     {"nSFilter", 0x02, 5, 0, 0},
    {"fogParam1For3PL", 0x03, 4, 0, 0}, {"fogParam2For3PL", 0x02, 4, 0, 0},
};
const S_PARAM_ROW_DESC kStructureRows[] = {
    {"DirLit", 0x00, 4, 16, 0}, {"PointLit", 0x00, 4, 32, 0}, {"SpotLit", 0x00, 4, 48, 0},
    {"HemiLit", 0x00, 4, 24, 0}, {"MainLit", 0x00, 4, 6, 0},
};

constexpr uint32_t countOf(const S_PARAM_ROW_DESC* begin, const S_PARAM_ROW_DESC* end) {
    return uint32_t(end - begin);
}

} // namespace

namespace shaderstaterecords {

// A const at namespace scope has internal linkage by default; extern makes this table visible to
// other source files. Its order is the one in which buildBlocks() pairs descriptions with the
// BLOCK_ slots.
extern const S_PARAM_SET_DESC kSystemDescriptions[CShaderStateManager::kSystemBlockCount] = {
    {nullptr, 0, countOf(std::begin(kTransformRows), std::end(kTransformRows)), kTransformRows},
    {nullptr, 0, countOf(std::begin(kMaterialRows), std::end(kMaterialRows)), kMaterialRows},
    {nullptr, 0, countOf(std::begin(kLightingRows), std::end(kLightingRows)), kLightingRows},
    {nullptr, 0, countOf(std::begin(kCameraRows), std::end(kCameraRows)), kCameraRows},
    {nullptr, 0, countOf(std::begin(kGeneralRows), std::end(kGeneralRows)), kGeneralRows},
    {nullptr, 0, countOf(std::begin(kStructureRows), std::end(kStructureRows)), kStructureRows},
};

} // namespace shaderstaterecords

namespace {

using shaderstaterecords::kSystemDescriptions;

// A fixed 112 bytes plus 112 for each row, so the five transform rows need 672 bytes. Storage
// passes row counts as literals, which must follow the tables above.
constexpr uint64_t plainBlockBytes(uint64_t rows) { return 112 + 112 * rows; }

// Blend-mode table of the texture stages: five floats per mode.
constexpr float kBlendModes[6][5] = {
    {0, 0, 1, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 1, -1, 0}, {0, 0, 0, 0, 1}, {0, 1, 1, 0, 0},
};

// Set by build() and cleared by destroySelf(), both under the system lock. The pointer holds no
// reference of its own: the count starts at 1 for the creator.
CShaderStateManager* g_shaderStateManager = nullptr;

void copyIdentity(float* target) { std::memcpy(target, Matrix4::identity().raw(), 64); }

} // namespace

// Everything the rows of the system blocks point at, inside the manager's one allocation.
struct CShaderStateManager::Storage {
    // Raw bytes in which buildBlocks() constructs the blocks in place. A table that gains a row
    // needs a larger count here, or its block would run into the next array.
    alignas(16) uint8_t transform[plainBlockBytes(5)];
    alignas(16) uint8_t material[plainBlockBytes(7)];
    alignas(16) uint8_t lighting[plainBlockBytes(10)];
    alignas(16) uint8_t camera[plainBlockBytes(2)];
    // The general block is constructed as selectable, so it needs room for a row selection besides
    // the plain block.
    alignas(16) uint8_t general[sizeof(S_PARAM_ROW_SELECTION) + plainBlockBytes(44)];
    alignas(16) uint8_t structures[plainBlockBytes(5)];
    // Three float4 per matrix, each holding one column of a 4x3 transform. Matrix n starts at
    // float 12 * n.
    alignas(16) float localToWorld[384 * 4];
    alignas(16) float localToWorldPrevious[384 * 4];
    alignas(16) float localToProjection[16];
    alignas(16) float localToWorldInverse[16];
    alignas(16) float worldToProjection[16];
    alignas(16) float worldToView[16];
    // Four matrices of 16 floats each. updateShadowDepthPlane() reads the first one.
    alignas(16) float worldToShadow[64];
    alignas(16) float projectionToShadow[64];
    alignas(16) float textureIndices[8];
    // Seven stages of 12 floats, which is the 21 float4 rows of texBlend.
    alignas(16) float textureBlend[84];
    alignas(16) float scattering[16];
    alignas(16) float weightMask[8];
};

CShaderStateManager* CShaderStateManager::getInstance() { return g_shaderStateManager; }

// A null allocator is allowed here: build() then tries the engine's allocator and falls back to
// the process heap if there is none.
CShaderStateManager* CShaderStateManager::create(CDX11SynergisticGraphicsContext* context,
                                                 IMemoryAllocator* allocator) {
    return build(context, allocator, true);
}

// Passing false stops build() from asking the engine system for its allocator, so a new manager
// comes from calloc.
CShaderStateManager* CShaderStateManager::createOnProcessHeap(CDX11SynergisticGraphicsContext* context) {
    return build(context, nullptr, false);
}

// If a manager exists, it is returned with one more reference, and the context and allocator
// arguments are ignored. Returns null when the memory can't be had.
CShaderStateManager* CShaderStateManager::build(CDX11SynergisticGraphicsContext* context,
                                                IMemoryAllocator* allocator, bool engineAllocator) {
    CShaderStateManager* manager;
    {
        // The lock covers both the test and the publishing of the pointer, so two threads can't
        // each build a manager.
        SystemLockScope lock;
        if (g_shaderStateManager != nullptr) {
            g_shaderStateManager->m_refCount.fetch_add(1, std::memory_order_acq_rel);
            return g_shaderStateManager;
        }
        if (allocator == nullptr && engineAllocator && getSystem() != nullptr)
            allocator = getSystem()->getAllocator();
        // The extra 16 bytes let the constructor move Storage up to the next 16-byte boundary,
        // which takes at most 15.
        const uint64_t bytes = sizeof(CShaderStateManager) + sizeof(Storage) + 16;
        void* memory;
        if (allocator != nullptr) {
            S_ALLOC_TAG tag;
            tag.category = kAllocCategoryManager;
            memory = allocator->allocateAlignedZero(bytes, 16, tag);
        } else {
            // No engine allocator (first use, or no engine system): the process heap.
            memory = std::calloc(1, bytes);
        }
        if (memory == nullptr)
            return nullptr;
        // Placement new into the block just obtained. The allocator is stored, null included,
        // because destroySelf() picks the matching way to free from it.
        manager = new (memory) CShaderStateManager(context, allocator);
        manager->m_refCount.store(1, std::memory_order_release);
        g_shaderStateManager = manager;
    }
    return manager;
}

CShaderStateManager::CShaderStateManager(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator)
    : m_context(context), m_allocator(allocator) {
    // This reference is given back in destroySelf(), not in the destructor.
    if (m_context != nullptr)
        m_context->addRef();
    void* behind = reinterpret_cast<uint8_t*>(this) + sizeof(CShaderStateManager);
    // Rounds up to a multiple of 16, as the alignas members of Storage require: an object ending
    // at 0x1008 puts Storage at 0x1010.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(behind) + 15) & ~uintptr_t(15);
    // The empty parentheses zero the whole of Storage. The two local-to-world palettes stay zero
    // until a setter fills them, as buildBlocks() gives identity only to the other matrices.
    m_storage = new (reinterpret_cast<void*>(aligned)) Storage();

    // A complete camera for the internal table, used whenever a caller passes a null state table.
    // The view is from the origin along +z with a field of view of 45 degrees.
    S_CAMERA& camera = m_internalCamera;
    camera.eye = Vector4(0, 0, 0, 1);
    camera.target = Vector4(0, 0, 1, 0);
    camera.up = Vector4(0, 1, 0, 0);
    camera.nearPlane = 0.01f;
    camera.farPlane = 1.0f;
    camera.fov = 0.7853982f;
    camera.aspect = 1.0f;
    camera.roll = 0.0f;
    camera.zoom = 1.0f;
    camera.flags = 0;
    camera.userValue = 2.0f;
    Matrix4::lookAtRH(&camera.baseView, Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
    camera.view = camera.baseView;
    Matrix4::perspectiveFovRH(&camera.projection, camera.fov, camera.aspect, camera.nearPlane, camera.farPlane);
    Matrix4::multiply(&camera.viewProjection, camera.view, camera.projection);
    m_internalTable.camera = &m_internalCamera;
    // From here on m_stateTable is never null, so its readers dereference it without a test.
    m_stateTable = &m_internalTable;
    m_occlusionSource = &m_internalTable;
    // Must follow the creation of Storage, since the rows are bound to addresses inside it. No
    // state table is applied yet, so the projection stays identity until a caller sets one.
    buildBlocks();
}

CShaderStateManager::~CShaderStateManager() {
    if (m_programLayout != nullptr)
        m_programLayout->release();
    bindRegisterTable(nullptr);
}

// Constructs the six blocks, ties rows to their arrays and writes starting values. Bound rows keep
// pointers into Storage, so Storage may not move while the manager lives.
void CShaderStateManager::buildBlocks() {
    Storage& s = *m_storage;
    m_slots[BLOCK_TRANSFORM] = CShaderParamBlock::construct(s.transform, &kSystemDescriptions[0]);
    m_slots[BLOCK_MATERIAL] = CShaderParamBlock::construct(s.material, &kSystemDescriptions[1]);
    m_slots[BLOCK_LIGHTING] = CShaderParamBlock::construct(s.lighting, &kSystemDescriptions[2]);
    m_slots[BLOCK_CAMERA] = CShaderParamBlock::construct(s.camera, &kSystemDescriptions[3]);
    m_slots[BLOCK_GENERAL] = CShaderParamBlock::constructSelectable(s.general, &kSystemDescriptions[4]);
    m_slots[BLOCK_LIGHT_STRUCTURES] = CShaderParamBlock::construct(s.structures, &kSystemDescriptions[5]);

    CShaderParamBlock* transform = m_slots[BLOCK_TRANSFORM];
    // Once bound, the row's data is changed by writing to the array directly. Such a write sets no
    // dirty bit, so the writer must mark the row as well.
    transform->bindArraySource(ROW_L2W, s.localToWorld, sizeof s.localToWorld);
    transform->bindArraySource(ROW_L2W_PREV, s.localToWorldPrevious, sizeof s.localToWorldPrevious);
    transform->bindArraySource(ROW_W2P, s.worldToProjection, sizeof s.worldToProjection);
    transform->bindArraySource(ROW_W2S, s.worldToShadow, sizeof s.worldToShadow);
    transform->bindBufferSource(ROW_P2S, s.projectionToShadow, sizeof s.projectionToShadow);
    CShaderParamBlock* general = m_slots[BLOCK_GENERAL];
    general->bindBufferSource(ROW_L2P, s.localToProjection, sizeof s.localToProjection);
    general->bindBufferSource(ROW_L2WT, s.localToWorldInverse, sizeof s.localToWorldInverse);
    general->bindBufferSource(ROW_WV, s.worldToView, sizeof s.worldToView);
    general->bindArraySource(ROW_TEX_IDX, s.textureIndices, sizeof s.textureIndices);
    general->bindArraySource(ROW_TEX_BLEND, s.textureBlend, sizeof s.textureBlend);
    general->bindArraySource(ROW_SCAT, s.scattering, sizeof s.scattering);
    general->bindArraySource(ROW_WMASK, s.weightMask, sizeof s.weightMask);
    // These lighting rows take their data from the lights of the state table instead of a bound
    // array.
    for (uint32_t n = ROW_LIT_DIR; n <= ROW_LIT_OCC; ++n)
        m_slots[BLOCK_LIGHTING]->row(n).sourceKind = PARAM_SOURCE_LIGHTS;

    general->setInt(ROW_BLOOP, 0);
    const uint32_t zeros[3] = {0, 0, 0};
    general->setBoolArray(ROW_SKIN, 0, 3, zeros);
    general->setBoolArray(ROW_SM, 0, 3, zeros);
    // Elapsed time, completed cycles, cycle length and an unused zero, in the layout that
    // advanceTime() expects.
    const float timer[4] = {0.0f, 0.0f, kDefaultTimerPeriod, 0.0f};
    general->setVector4(ROW_TIMER, timer);
    const float ones[4] = {1, 1, 1, 1};
    general->setVector4(ROW_JITTER, ones);
    CShaderParamBlock* material = m_slots[BLOCK_MATERIAL];
    material->setVector4(ROW_DIFF, ones);
    material->setVector4(ROW_AMB, ones);
    const float black[4] = {0, 0, 0, 1};
    material->setVector4(ROW_SPEC, black);
    material->setVector4(ROW_EMIS, black);
    const float diffuseSource[4] = {0, 0, 1, 1};
    material->setVector4(ROW_DIFF_SRC, diffuseSource);
    material->setBool(ROW_SPEC_ON, 0);
    copyIdentity(s.localToProjection);
    copyIdentity(s.localToWorldInverse);
    copyIdentity(s.worldToProjection);
    copyIdentity(s.worldToView);
    // The shadow arrays hold four matrices each, so identity is written at every 16th float.
    for (int k = 0; k < 4; ++k) {
        copyIdentity(s.worldToShadow + 16 * k);
        copyIdentity(s.projectionToShadow + 16 * k);
    }
}

// Tears the manager down and frees its memory, so nothing may touch the object afterwards. The
// context and allocator are copied out first because the members are gone once the destructor has
// run.
void CShaderStateManager::destroySelf() {
    CDX11SynergisticGraphicsContext* context = m_context;
    IMemoryAllocator* allocator = m_allocator;
    {
        // The pointer is cleared before destruction starts, so build() can't hand out a manager
        // that is being taken apart.
        SystemLockScope lock;
        if (g_shaderStateManager == this)
            g_shaderStateManager = nullptr;
    }
    // Placement new has no matching delete, so the destructor is called by hand. The context is
    // released after it and therefore stays referenced while it runs.
    this->~CShaderStateManager();
    if (context != nullptr)
        context->release();
    if (allocator != nullptr)
        allocator->free(this);
    else
        std::free(this);
}

// ---- blocks and the bound shader ----

void CShaderStateManager::setBlockSlot(int slot, CShaderParamBlock* block) {
    // Setting the same block again changes nothing, which also spares its rows from being marked
    // for another upload.
    if (slot < 0 || slot >= kBlockSlotCount || m_slots[slot] == block)
        return;
    m_slots[slot] = block;
    // A block new to a slot may hold sourced rows whose arrays changed while it was not bound, so
    // they are queued for upload.
    if (block != nullptr)
        block->markSourcedRowsDirty();
}

void CShaderStateManager::bindShader(CShader* shader) {
    // Binding the same shader again is free, but it also means that a changed usage mask or table
    // of that shader isn't picked up here.
    if (shader == m_currentShader)
        return;
    CShaderParamBlock* general = m_slots[BLOCK_GENERAL];
    if (shader != nullptr) {
        // The shader's own table takes the first slot after the six system blocks, and its four
        // stage tables take the next four. A missing table leaves a null slot, which commit()
        // skips.
        setBlockSlot(kSystemBlockCount, shader->getParameterTable());
        for (uint32_t k = 0; k < 4; ++k)
            setBlockSlot(kSystemBlockCount + 1 + int(k), shader->getStageParameterTable(k));
        general->selectRows(shader->getGeneralUsageMask());
        if (const int32_t* configuration = shader->getLightConfiguration()) {
            // Counts are taken from the configuration after its first element. When they differ
            // from the uploaded ones, the first structure row is marked dirty over its full
            // length.
            uint8_t counts[kLightKindCount];
            getLightCounts(counts, configuration + 1);
            if (std::memcmp(counts, m_uploadedLightCounts, sizeof counts) != 0) {
                CShaderParamBlock* structures = m_slots[BLOCK_LIGHT_STRUCTURES];
                structures->markRangeDirty(ROW_DIR_LIT, 0, structures->row(ROW_DIR_LIT).elementCount);
            }
        }
    } else {
        // With no shader, every slot past the system blocks is emptied and no general row stays
        // selected.
        for (int slot = kSystemBlockCount; slot < kBlockSlotCount; ++slot)
            m_slots[slot] = nullptr;
        general->selectRows(0);
    }
    m_currentShader = shader;
}

// ---- scene environment ----

void CShaderStateManager::setStateTable(const S_SHADER_STATE_TABLE* table) {
    // The table is kept by pointer, not copied. updateAtmosphere() reads it again during commit(),
    // so it must outlive its use here.
    m_stateTable = table != nullptr ? table : &m_internalTable;
    m_occlusionSource = nullptr;
    applyStateTable();
}

void CShaderStateManager::setStateTableWithOcclusion(const S_SHADER_STATE_TABLE* table) {
    m_stateTable = table != nullptr ? table : &m_internalTable;
    // Takes the table in effect rather than the argument, so a null argument selects the internal
    // table as occlusion source too.
    m_occlusionSource = m_stateTable;
    applyStateTable();
}

// Pushes the current table into the blocks: lights, ambient, camera, then fog. Later edits to the
// table need another call to reach the rows.
void CShaderStateManager::applyStateTable() {
    for (int kind = 0; kind < kLightKindCount; ++kind)
        refreshLights(kind);
    const S_SHADER_STATE_TABLE& table = *m_stateTable;
    m_slots[BLOCK_LIGHTING]->setVector4(ROW_AMB_LIT, table.ambient.raw());
    // A table without a camera leaves the earlier eye, depth values and matrices in force.
    if (const S_CAMERA* camera = table.camera) {
        CShaderParamBlock* cameraBlock = m_slots[BLOCK_CAMERA];
        cameraBlock->setVector4(ROW_EYE, camera->eye.raw());
        const float n = camera->nearPlane;
        const float f = camera->farPlane;
        // The first pair maps depth to 0..1, the second maps it back. Near 1 and far 101 give
        // 0.01, -0.01, 100 and 1: depth 51 becomes 0.5, and 0.5 * 100 + 1 is 51 again. The two
        // planes must differ.
        const float depth[4] = {1.0f / (f - n), -n / (f - n), f - n, n};
        cameraBlock->setVector4(ROW_CAM_D, depth);
        setWorldToProjection(camera->viewProjection);
        setViewMatrix(camera->view);
    }
    setFog(table.fog);
}

Matrix4 CShaderStateManager::getWorldToProjection() const {
    Matrix4 matrix;
    std::memcpy(matrix.raw(), m_storage->worldToProjection, 64);
    return matrix;
}

void CShaderStateManager::setWorldToProjection(const Matrix4& matrix) {
    float* target = m_storage->worldToProjection;
    // An unchanged matrix leaves the row clean, which saves the upload and the recomputing of
    // local-to-projection in commit(). The comparison is bitwise, so 0.0 and -0.0 count as
    // different.
    if (std::memcmp(target, matrix.raw(), 64) == 0)
        return;
    std::memcpy(target, matrix.raw(), 64);
    m_slots[BLOCK_TRANSFORM]->dirtyMask |= CShaderParamBlock::rowBit(ROW_W2P);
}

void CShaderStateManager::setViewMatrix(const Matrix4& worldToView) {
    Matrix4 transposed;
    // Matrices here use row vectors, with the translation in the last row. Transposing turns
    // columns into float4 rows, so the first three hold the whole affine transform, as the
    // three-row mWV needs.
    Matrix4::transpose(&transposed, worldToView);
    std::memcpy(m_storage->worldToView, transposed.raw(), 64);
    CShaderParamBlock* general = m_slots[BLOCK_GENERAL];
    general->markRangeDirty(ROW_WV, 0, general->row(ROW_WV).elementCount);
}

// ---- commit ----

void CShaderStateManager::commit() {
    // Derived values come before the upload loop because they write general rows and mark them
    // dirty. Computed later, they would reach the shader one commit late.
    CShaderParamBlock* transform = m_slots[BLOCK_TRANSFORM];
    CShaderParamBlock* general = m_slots[BLOCK_GENERAL];
    const uint64_t matrixRows = CShaderParamBlock::rowBit(ROW_L2W) | CShaderParamBlock::rowBit(ROW_W2P) |
                                CShaderParamBlock::rowBit(ROW_W2S);
    // Derived matrices cost a multiply and an inverse, so they are worked out only if the bound
    // shader uses one and a source matrix has changed.
    if ((general->isUsed(ROW_L2P) || general->isUsed(ROW_L2WT)) && (transform->dirtyMask & matrixRows) != 0)
        updateDerivedMatrices();
    // setFog() only raises the flag, so several fog changes between two commits cost one
    // computation.
    if (m_atmosphereDirty && m_fogMode == 4) {
        updateAtmosphere();
        m_atmosphereDirty = false;
    }
    for (int slot = 0; slot < kBlockSlotCount; ++slot) {
        CShaderParamBlock* block = m_slots[slot];
        // The light structure block isn't uploaded by this loop, and its dirty bits are left
        // standing.
        if (block == nullptr || slot == BLOCK_LIGHT_STRUCTURES)
            continue;
        const uint64_t mask = block->dirtyMask & block->usedMask;
        if (slot == BLOCK_GENERAL)
            block->uploadSelected(m_context, mask);
        else
            block->upload(m_context, mask);
        block->dirtyMask = 0;
    }
}

// Works from the first matrix of the palette only. Each result is rebuilt only when it is used and
// one of its inputs is dirty.
void CShaderStateManager::updateDerivedMatrices() {
    CShaderParamBlock* transform = m_slots[BLOCK_TRANSFORM];
    CShaderParamBlock* general = m_slots[BLOCK_GENERAL];
    const float* columns = m_storage->localToWorld;
    // Three float4 of mL2W are the columns of the 4x3 local-to-world block.
    Matrix4 local;
    for (int r = 0; r < 4; ++r) {
        // Undoes the column packing of setMatrix(): the x translation sits in float 3 and goes to
        // row 3, column 0. The fourth column isn't stored and is always 0, 0, 0, 1.
        for (int c = 0; c < 3; ++c)
            local.at(r, c) = columns[4 * c + r];
        local.at(r, 3) = r == 3 ? 1.0f : 0.0f;
    }
    const bool worldDirty = transform->isDirty(ROW_L2W);
    if (general->isUsed(ROW_L2P) && (worldDirty || transform->isDirty(ROW_W2P))) {
        Matrix4 worldToProjection;
        std::memcpy(worldToProjection.raw(), m_storage->worldToProjection, 64);
        Matrix4 product;
        // Row vectors are transformed from left to right, so the local matrix is the first factor.
        Matrix4::multiply(&product, local, worldToProjection);
        std::memcpy(m_storage->localToProjection, product.raw(), 64);
        if (general->row(ROW_L2P).hasStorage())
            general->dirtyMask |= CShaderParamBlock::rowBit(ROW_L2P);
    }
    if (general->isUsed(ROW_L2WT) && worldDirty) {
        Matrix4 inverse;
        // Starting from the stored matrix keeps its old values in any element that inverse3x3
        // doesn't write.
        std::memcpy(inverse.raw(), m_storage->localToWorldInverse, 64);
        Matrix4::inverse3x3(&inverse, local);
        std::memcpy(m_storage->localToWorldInverse, inverse.raw(), 64);
        general->markRangeDirty(ROW_L2WT, 0, 3);
    }
}

// ---- derived values ----

void CShaderStateManager::setMainLightKind(int32_t kind) {
    // Kind 4 is treated as 0. For an earlier kind of 1 to 3, the full count from the table is
    // written back: 2 was the main light kind, so row 20, nPtLit, gets the count of light kind 1.
    if (kind == 4)
        kind = 0;
    if (kind == m_mainLightKind)
        return;
    const int32_t previous = m_mainLightKind;
    m_mainLightKind = kind;
    if (previous >= 1 && previous <= 3)
        m_slots[BLOCK_GENERAL]->setInt(uint32_t(18 + previous), tableLightCount(previous - 1));
}

// Supplies the two extra rows for fog kind 6, which splits the range at fog.middle. Near 0, middle
// 50, end 150 and weight 0.25 give -0.02, -0.01, 0.25 and 0.75.
void CShaderStateManager::writeHeightFog(const S_FOG_RECORD& fog, float nearZ, float endZ) {
    const float w = std::clamp(fog.weight, 0.0f, 1.0f);
    const float h = fog.middle;
    // A half with no length gets kFogFar in place of a division by zero. The weight is clamped so
    // that both shares stay within 0..1.
    const float first[4] = {nearZ < h ? -1.0f / (h - nearZ) : kFogFar, h < endZ ? -1.0f / (endZ - h) : kFogFar, w,
                            1.0f - w};
    // The step from the second colour to the first, so a shader can blend the two with one
    // multiply and add.
    const float second[4] = {fog.color[0] - fog.secondColor[0], fog.color[1] - fog.secondColor[1],
                             fog.color[2] - fog.secondColor[2], fog.color[3] - fog.secondColor[3]};
    CShaderParamBlock* general = m_slots[BLOCK_GENERAL];
    general->setVector4(ROW_FOG_PARAM1, first);
    general->setVector4(ROW_FOG_PARAM2, second);
}

void CShaderStateManager::setFog(const S_FOG_RECORD& fog) {
    // A copy is kept because updateAtmosphere() needs the record later, at commit.
    m_fog = fog;
    // Base-2 logarithm of 0.05, about -4.32. Used as the exponent at the far end, it leaves 5
    // percent of the scene visible there.
    static const float a = std::log(0.05f) / std::log(2.0f);
    const float n = fog.start;
    const float e = fog.end;
    const float s = n < e ? 1.0f / (e - n) : kFogFar;
    const bool active = m_fogEnabled && fog.kind != 0 && m_fogMode != 0;
    CShaderParamBlock* lighting = m_slots[BLOCK_LIGHTING];
    // Atmospheric fog is put off until commit(), and the plain fog colour row is left alone, since
    // the colour goes into the scattering rows.
    if (active && m_fogMode == 4)
        m_atmosphereDirty = true;
    else
        lighting->setVector4(ROW_FOG_COLOR, fog.color);
    float c = 0.0f;
    float b = 0.0f;
    if (m_fogVariant == 1) {
        if (active) {
            // Mode 5 takes the fog kind from the record; other modes impose their own.
            const int32_t mode = m_fogMode == 5 ? fog.kind : m_fogMode;
            if (mode == 6) {
                c = fog.middle;
                b = e;
                writeHeightFog(fog, n, e);
            } else if (mode >= 0 && mode <= 4) {
                // Factors by mode for a value that rises from 0 at the start to k at the end. Mode
                // 3 uses the square root, about 2.08, because squaring the value gives 4.32 again.
                const float k[5] = {0.0f, 1.0f, -a, std::sqrt(-a), 1.0f};
                c = k[mode] * s;
                b = -k[mode] * n * s;
            }
        }
    } else if (active) {
        int32_t mode = m_fogMode;
        // Kinds other than these four become 0, for which c and b both stay 0.
        if (mode == 5)
            mode = fog.kind == 1 || fog.kind == 2 || fog.kind == 3 || fog.kind == 6 ? fog.kind : 0;
        switch (mode) {
        case 1:
            // A line c * z + b that falls from 1 to 0. Start 10 and end 110 give c = -0.01 and b =
            // 1.1, so z = 10 yields 1 and z = 110 yields 0.
            c = -s;
            b = e * s;
            break;
        case 2:
            // The same kind of line, but running from 0 at the start to -4.32 at the end, for use
            // as a base-2 exponent.
            c = a * s;
            b = -n * a * s;
            break;
        case 3:
            // Meant for squared distance: c * z * z + b is 0 at the start and -4.32 at the end.
            c = n < e ? a / (e * e - n * n) : -kFogFar;
            b = -n * n * c;
            break;
        case 4:
            c = s;
            b = -n * s;
            break;
        case 6:
            c = fog.middle;
            b = e;
            writeHeightFog(fog, n, e);
            break;
        default: break;
        }
    } else {
        // Values for no fog: linear fog gets a constant 1, the exponential forms an exponent of 0,
        // which also comes to 1.
        b = m_fogMode == 1 || (m_fogMode == 5 && fog.kind == 1) ? 1.0f : 0.0f;
        if (m_fogMode == 4) {
            float* scattering = m_storage->scattering;
            std::fill(scattering, scattering + 16, 0.0f);
            scattering[15] = 1.0f;
            // Clearing the flag matters: a pending update would otherwise overwrite these neutral
            // scattering values at the next commit. The closing 1 equals 1 + g * g for g = 0.
            m_atmosphereDirty = false;
            m_slots[BLOCK_GENERAL]->markRangeDirty(ROW_SCAT, 0, 4);
        }
    }
    // In mode 5 the fog kind travels in the last component; in other modes it is 0.
    const float d = m_fogMode == 5 ? float(fog.kind) : 0.0f;
    const float row[4] = {c, b, 0.0f, d};
    lighting->setVector4(ROW_FOG, row);
}

// Fills the four scattering rows from the saved fog record and the current table. The first three
// components hold per-colour terms and the fourth holds shared scalars.
void CShaderStateManager::updateAtmosphere() {
    const S_FOG_RECORD& fog = m_fog;
    const S_SHADER_STATE_TABLE& table = *m_stateTable;
    // Without a directional light the colour stays black, which makes both in-scattering terms
    // zero.
    float light[4] = {};
    if (table.directionalLights != nullptr && table.lightCounts[LIGHT_KIND_DIRECTIONAL] > 0)
        std::memcpy(light, table.directionalLights[0].color.raw(), 16);
    float ambient[4];
    // Ambient is either the table's ambient plus all hemisphere lights, or simply the fog colour.
    if (m_ambientFromHemisphere) {
        std::memcpy(ambient, table.ambient.raw(), 16);
        const int32_t hemispheres = tableLightCount(LIGHT_KIND_HEMISPHERE);
        for (int32_t i = 0; i < hemispheres && table.hemisphereLights != nullptr; ++i)
            for (int k = 0; k < 4; ++k)
                ambient[k] += table.hemisphereLights[i].ambient[k];
    } else {
        std::memcpy(ambient, table.fog.color, 16);
    }
    const float g = fog.mieAsymmetry;
    const float intensity = fog.sunIntensity;
    float* out = m_storage->scattering;
    for (int k = 0; k < 3; ++k) {
        const float total = fog.rayleigh[k] + fog.mie[k];
        // Avoids dividing by a sum close to zero; the tiny sum itself then serves as the factor
        // and keeps the terms near zero.
        const float t = std::fabs(total) <= 1.1920929e-5f ? total : fog.scatteringDistance / total;
        // Dividing by ln 2 turns exp(-total * d) into a power of two: a total of 0.693 gives about
        // -1, so the light halves over each unit of distance.
        out[k] = total * (-1.0f / std::log(2.0f));
        out[4 + k] = ambient[k] * intensity;
        out[8 + k] = fog.rayleigh[k] * 0.059683103f * t * light[k];
        out[12 + k] = fog.mie[k] * (1.0f - g) * (1.0f - g) * 0.07957747f * t * light[k];
    }
    out[3] = fog.color[3];
    out[7] = ambient[3];
    // With the last value this gives 1 + g * g - 2 * g * cos, the base of the Mie phase
    // denominator, in one multiply and add. For g = 0.5 the two are -1 and 1.25.
    out[11] = -2.0f * g;
    out[15] = 1.0f + g * g;
    m_slots[BLOCK_GENERAL]->markRangeDirty(ROW_SCAT, 0, 4);
}

void CShaderStateManager::setShadowFilter(int32_t mode, int32_t samples) {
    if (mode == m_shadowFilterMode && samples == m_shadowSampleCount)
        return;
    m_shadowFilterMode = mode;
    m_shadowSampleCount = samples;
    // Must come before applyShadowFilterMode(), which replaces this loop count when the mode has
    // bit 4 set.
    m_slots[BLOCK_GENERAL]->setInt(ROW_SS_LOOP, samples);
    applyShadowFilterMode();
}

// Does nothing when no manager exists, so the chosen filter isn't remembered for one created
// later.
void setShadowFilter(int32_t mode, int32_t samples) {
    if (CShaderStateManager* manager = CShaderStateManager::getInstance())
        manager->setShadowFilter(mode, samples);
}

// Turns the mode into three booleans: filter on, then the low and high bit of an index from 0 to
// 3. Mode 0 clears all three.
void CShaderStateManager::applyShadowFilterMode() {
    CShaderParamBlock* general = m_slots[BLOCK_GENERAL];
    const int32_t m = m_shadowFilterMode;
    uint32_t words[3] = {0, 0, 0};
    if (m != 0) {
        int32_t i;
        if ((m & 4) != 0) {
            // Modes 4 to 7 ignore the requested sample count. They give 4, 12, 20 and 28 loops,
            // and jitter scales of 1/16, 1/32, 1/48 and 1/64.
            general->setInt(ROW_SS_LOOP, m * 8 - 28);
            float jitter[4];
            // The row is read back first so that the other three jitter components survive the
            // write.
            std::memcpy(jitter, general->row(ROW_JITTER).value, 16);
            jitter[2] = 1.0f / float(m * 16 - 48);
            general->setVector4(ROW_JITTER, jitter);
            i = 3;
        } else {
            // Modes 1, 2 and 3 give index 0, 1 and 2; modes from 8 up without bit 4 give 3.
            i = m < 8 ? m - 1 : 3;
        }
        words[0] = 1;
        words[1] = uint32_t(i) & 1;
        words[2] = uint32_t(i) >> 1 & 1;
    }
    general->setBoolArray(ROW_SM, 0, 3, words);
}

void CShaderStateManager::setShadowEraseRange(float start, float end) {
    if (start == m_shadowNear && end == m_shadowFar)
        return;
    // The range goes first, because the plane is computed from m_shadowNear and m_shadowFar.
    setShadowDepthRange(start, end);
    updateShadowDepthPlane();
    ++m_shadowEraseRefreshes;
}

// Builds a plane that gives 1 at the near end of the shadow range and 0 at the far end. It depends
// on the current projection and on the first shadow matrix.
void CShaderStateManager::updateShadowDepthPlane() {
    const float n = m_shadowNear;
    const float f = m_shadowFar;
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (n < f) {
        // Elements 3, 7, 11 and 15 form the column that yields clip w. For a range of 10 to 110
        // the scale is -0.01, so w = 10 gives (10 - 110) * -0.01 = 1 and w = 110 gives 0. An empty
        // range keeps the constant 1.
        const float s = -1.0f / (f - n);
        const float* w2p = m_storage->worldToProjection;
        v[0] = w2p[3] * s;
        v[1] = w2p[7] * s;
        v[2] = w2p[11] * s;
        v[3] = (w2p[15] - f) * s;
    }
    Matrix4 shadow;
    std::memcpy(shadow.raw(), m_storage->worldToShadow, 64);
    Matrix4 inverse;
    // A shadow matrix with no inverse leaves the previous plane in the row.
    if (!Matrix4::inverse(&inverse, shadow))
        return;
    float plane[4];
    // Multiplying the plane by the inverse carries it into shadow space: its dot product with a
    // shadow-space point equals that of v with the world point.
    for (int i = 0; i < 4; ++i)
        plane[i] = inverse.at(i, 0) * v[0] + inverse.at(i, 1) * v[1] + inverse.at(i, 2) * v[2] + inverse.at(i, 3) * v[3];
    m_slots[BLOCK_GENERAL]->setVector4(ROW_SD_PLANE, plane);
}

void CShaderStateManager::setTextureBlendStages(const S_MATERIAL_TEXTURE_ENTRY* entries, uint32_t primaryCount) {
    // Stages blend a further texture onto the first, so a single texture needs none and the old
    // values stay.
    if (entries == nullptr || primaryCount <= 1)
        return;
    // texBlend holds seven stages; entries past them are ignored.
    const uint32_t stages = std::min<uint32_t>(primaryCount - 1, kTextureBlendStages);
    float* out = m_storage->textureBlend;
    // Entry 0 is skipped, so the array must hold one entry more than there are stages. Stage i is
    // stored from float 12 * (i - 1).
    for (uint32_t i = 1; i <= stages; ++i) {
        const uint16_t first = entries[i].blendModes[0];
        const uint16_t second = entries[i].blendModes[1];
        m_textureStageModes[i][0] = first;
        m_textureStageModes[i][1] = second;
        // A mode outside the table falls back to row 0, while m_textureStageModes keeps the number
        // as given.
        const float* p = kBlendModes[first < 6 ? first : 0];
        const float* q = kBlendModes[second < 6 ? second : 0];
        float* stage = out + 12 * (i - 1);
        // Interleaves both modes into three float4 rows. First mode 3 with second mode 0 gives 0,
        // 0, 0, 1, then 1, 1, 0, -1, then four zeros. The first mode's fifth factor is repeated
        // over three components.
        const float values[12] = {p[0], q[0], q[1], p[1], p[2], q[2], q[3], p[3], p[4], p[4], p[4], q[4]};
        std::memcpy(stage, values, sizeof values);
    }
    m_slots[BLOCK_GENERAL]->markRangeDirty(ROW_TEX_BLEND, 0, 3 * stages);
}

// Marks matrices for upload without changing their data. The end is exclusive: 2 to 5 marks nine
// rows from row 6, and equal arguments mark none.
void CShaderStateManager::setParamRange(uint32_t firstMatrix, uint32_t lastMatrix) {
    if (lastMatrix < firstMatrix)
        return;
    CShaderParamBlock* transform = m_slots[BLOCK_TRANSFORM];
    const uint32_t limit = transform->row(ROW_L2W).elementCount;
    const uint32_t first = std::min(firstMatrix * 3, limit);
    const uint32_t end = std::min(lastMatrix * 3, limit);
    transform->markRangeDirty(ROW_L2W, first, end - first);
}

void CShaderStateManager::setGlobalColour(const float colour[4]) { setMaterialColour(colour); }

bool CShaderStateManager::setMatrix(uint32_t slot, const Matrix4& world) {
    // Each matrix takes 48 bytes of the 6144, which gives 128 slots; a higher slot is refused and
    // nothing is written.
    constexpr uint32_t kSlots = sizeof(Storage::localToWorld) / (12 * sizeof(float));
    if (slot >= kSlots)
        return false;
    float* registers = m_storage->localToWorld + 12 * slot;
    // Stores three columns of four floats. The fourth column is dropped, so the matrix has to be
    // affine.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            registers[4 * column + row] = world.at(row, column);
    m_slots[BLOCK_TRANSFORM]->markRangeDirty(ROW_L2W, 3 * slot, 3);
    return true;
}

// Counts float4 rows, not matrices, and expects data already packed by column. The copy starts at
// row 0 and stops at 384 rows; zero rows or null data change nothing.
void CShaderStateManager::setPaletteRows(uint32_t rows, const float* data, bool previous) {
    constexpr uint32_t kRows = sizeof(Storage::localToWorld) / (4 * sizeof(float));
    rows = std::min(rows, kRows);
    if (rows == 0 || data == nullptr)
        return;
    std::memcpy(previous ? m_storage->localToWorldPrevious : m_storage->localToWorld, data, rows * 4 * sizeof(float));
    m_slots[BLOCK_TRANSFORM]->markRangeDirty(previous ? ROW_L2W_PREV : ROW_L2W, 0, rows);
}

const float* CShaderStateManager::getMatrixRegisters(uint32_t slot) const {
    constexpr uint32_t kSlots = sizeof(Storage::localToWorld) / (12 * sizeof(float));
    // Gives the packed form that setMatrix() writes, or null for a slot past the palette.
    return slot < kSlots ? m_storage->localToWorld + 12 * slot : nullptr;
}

void CShaderStateManager::setSceneSwitches() {
    std::fill(std::begin(m_sceneSwitches), std::end(m_sceneSwitches), 1);
    invalidateStages();
}

// Writes through this pointer, or the one below, set no dirty bit; the caller has to mark the row
// for commit() to send it.
float* CShaderStateManager::getTextureIndexStorage() { return m_storage->textureIndices; }
float* CShaderStateManager::getWeightMaskStorage() { return m_storage->weightMask; }

// ---- timer ----

const float* CShaderStateManager::timerValue() const {
    return reinterpret_cast<const float*>(m_slots[BLOCK_GENERAL]->row(ROW_TIMER).value);
}

// With a period of 10, time 9.75 and a step of 0.5 give 10.25, which wraps to 0.25 and adds one
// cycle. Reaching the period exactly doesn't wrap yet.
void CShaderStateManager::advanceTime(float dt) {
    float timer[4];
    std::memcpy(timer, timerValue(), sizeof timer);
    timer[0] += dt;
    // With a period of 0 every step after the time has passed 0 counts a cycle.
    if (timer[0] > timer[2]) {
        timer[0] -= timer[2];
        timer[1] += 1.0f;
    }
    // The changed copy goes back through setVector4() instead of straight into the row, so that
    // the row takes the usual path to upload.
    m_slots[BLOCK_GENERAL]->setVector4(ROW_TIMER, timer);
}

void CShaderStateManager::resetTimer() {
    // Restores the default period as well, so a custom one is lost along with the time and cycle
    // count.
    const float timer[4] = {0.0f, 0.0f, kDefaultTimerPeriod, 0.0f};
    m_slots[BLOCK_GENERAL]->setVector4(ROW_TIMER, timer);
}

} // namespace vxgl

vxgl::CShaderStateManager* getShaderStateManager(vxgl::CDX11GraphicsDevice* device) {
    // An existing manager is returned without a further reference, and the device is then ignored.
    // Only the call that creates it starts the count at 1.
    if (vxgl::CShaderStateManager* manager = vxgl::CShaderStateManager::getInstance())
        return manager;
    return vxgl::CShaderStateManager::createOnProcessHeap(device);
}
