// The blend-map terrain shader: its parameter rows, the renderer interface bodies and the render
// states of the pre-render pass.
#include "vxgl/shader/BlendMapTerrainShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderRegisterTable.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/StageProgramBinding.h"
#include "vxgl/terrain/Terrain.h"
#include "vxgl/terrain/TerrainRecords.h"

namespace vxgl {

namespace {

// Drives the terrain shader through a draw: begin() moves the scene eye into terrain space and
// saves render state, beginPass() picks a register table, setBatch() gathers textures and layer
// values, apply() binds them and end() puts the borrowed state back. The register tables are laid
// out once at set-up, over the state combinations a pass kind can select. Texture picks travel
// from setBatch() to apply() through m_batchTextures, so setBatch() has to come first. The eye row
// and the state table belong to the state manager, which is why both are swapped in for the
// terrain and undone afterwards.
constexpr int32_t kOutsideDraw = 0x7FFFFFFF;
constexpr uint32_t kVersion2000 = terrainWord("2000");

// Stage masks 0x0B and 0x0E also reach the tessellation stages (bits 2 and 3).
const S_PARAM_ROW_DESC kTerrainRows[CBlendMapTerrainShader::kRowCount] = {
    {"scale", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"gMrpRng", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"texsize0", 0x0B, PARAM_TYPE_FLOAT4, 0, 0},
    {"texsize1", 0x0B, PARAM_TYPE_FLOAT2, 0, 0},
    {"bmsize", 0x0B, PARAM_TYPE_FLOAT4, 0, 0},
    {"clipToRTT", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"spec0", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"spec1", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"texsizeFar", 0x0B, PARAM_TYPE_FLOAT4, 0, 0},
    {"mNormalL2V", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 3, 0},
    {"heightmapScale", 0x0E, PARAM_TYPE_FLOAT4, 0, 0},
};
// Rows are addressed by their position in kTerrainRows, so its order and the ROW_ constants passed
// to setRow() must change together.
const S_PARAM_SET_DESC kTerrain = {nullptr, 0, CBlendMapTerrainShader::kRowCount, kTerrainRows};

// The usage kinds of the per-batch textures for shader files from "2000" on and for older ones.
struct UsageKinds {
    uint32_t layer[3];
    uint32_t normal[2];
    uint32_t set2;
    uint32_t external0;
    uint32_t set3;
};
// Kind 66 serves both layer[2] and set3. The two do not collide because apply() binds layer[2] for
// key class 0x1000 and set3 for 0x3000 and 0x4000.
constexpr UsageKinds kCurrentKinds = {{64, 65, 66}, {3, 68}, 67, 70, 66};
// Here the shared kind is 67, for layer[2] and external0. Again the key classes keep them apart:
// 0x1000 against 0x2000 and 0x3000.
constexpr UsageKinds kOldKinds = {{65, 66, 67}, {3, 69}, 64, 67, 68};

// Replaces a counted reference. The new value gains its reference before the old one is dropped,
// so storing the object a slot already holds cannot destroy it in between. Passing nullptr just
// empties the slot; callers then name T explicitly, since it cannot be deduced from nullptr.
template <class T> void exchange(T*& slot, T* value) {
    if (value != nullptr)
        value->addRef();
    if (slot != nullptr)
        slot->release();
    slot = value;
}

} // namespace

const S_PARAM_SET_DESC* CBlendMapTerrainShader::getParameterDescription() {
    return &kTerrain;
}

CBlendMapTerrainShader::~CBlendMapTerrainShader() {
    for (CShaderRegisterTable*& table : m_registerTables)
        exchange<CShaderRegisterTable>(table, nullptr);
    exchange<CDX11TexContext>(m_textureSet1, nullptr);
    exchange<CDX11TexContext>(m_textureSet2, nullptr);
    exchange<CDX11TexContext>(m_textureSet3, nullptr);
    exchange<CDX11TexContext>(m_textureSet4, nullptr);
}

// ---- helpers ----

void CBlendMapTerrainShader::setRow(uint32_t row, const float* xyzw) {
    // Writes one four-float row, skipping the write when the stored 16 bytes are already the same.
    // The comparison is on bits, not on values: 0.0 over -0.0 counts as a change. A row past the
    // table's end is ignored, so a shader with a shorter table can share the callers' code.
    CShaderParamBlock* table = getParameterTable();
    if (table == nullptr || row >= table->rowCount)
        return;
    const float* now = reinterpret_cast<const float*>(table->row(row).elements());
    if (now != nullptr && std::memcmp(now, xyzw, 16) == 0)
        return;
    table->setVector4(row, xyzw);
}

// Maps a usage kind to its pixel texture slot, or -1 when the shader has no register for it. Slots
// from kSinkSlot upwards count as absent too, which lets bindUsage() be called for textures this
// shader does not sample.
int32_t CBlendMapTerrainShader::usageSlot(uint32_t kind) const {
    const int32_t slot = getRegisterEntry(kind);
    return slot >= 0 && slot < int32_t(kSinkSlot) ? slot : -1;
}

void CBlendMapTerrainShader::bindUsage(uint32_t kind, const S_TEXTURE_DATA* texture) {
    const int32_t slot = usageSlot(kind);
    if (slot >= 0)
        setPixelTextureEntry(uint32_t(slot), texture);
}

// Bits 12 to 14 of the selected set's key, which decide the textures and the light space in
// apply(). A key of 0x12345 gives 0x2000. When no key can be read, stateKeyAt() returns -1 and the
// result is 0x7000, which matches none of the classes tested here.
uint32_t CBlendMapTerrainShader::selectedKeyClass() const {
    return uint32_t(stateKeyAt(m_selections[6])) & 0x7000u;
}

// A missing set or an index outside it yields null, so a layer can carry a negative index to mean
// no texture.
const S_TEXTURE_DATA* CBlendMapTerrainShader::textureOf(CDX11TexContext* set, int32_t index) const {
    if (set == nullptr || index < 0 || index >= set->getCount())
        return nullptr;
    return set->getEntries()[index];
}

// ---- state table ----

int32_t CBlendMapTerrainShader::stateKeyAt(int32_t i) const {
    // The key is the first four bytes of a parameter set, so sets shorter than that have none. It
    // is copied out with memcpy because the set is raw bytes with no promised alignment.
    if (m_file == nullptr || i < 0 || uint32_t(i) >= m_file->getParameterSetCount() ||
        m_file->getParameterSetSize() < 4)
        return -1;
    int32_t key = 0;
    std::memcpy(&key, m_file->getParameterSet(uint32_t(i)), 4);
    return key;
}

int32_t CBlendMapTerrainShader::stateIndexOfKey(uint32_t key) const {
    if (m_file == nullptr)
        return -1;
    for (uint32_t i = 0; i < m_file->getParameterSetCount(); ++i)
        if (uint32_t(stateKeyAt(int32_t(i))) == key)
            return int32_t(i);
    return -1;
}

// Besides looking the key up, this forces the state found on later setBatch() calls in place of
// the batch's own. A key that is not in the file stores -1, which lifts the forcing.
int32_t CBlendMapTerrainShader::findStateIndexByKey(uint32_t key) {
    m_forcedState = stateIndexOfKey(key);
    return m_forcedState;
}

// Two sets are equal when the base comparison agrees and their leading keys match as well. Without
// the key test, sets that the base finds equal could be merged although they select different
// states.
bool CBlendMapTerrainShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    return a == b || (a != nullptr && b != nullptr && std::memcmp(a, b, 4) == 0);
}

// ---- set-up, begin, apply, end ----

bool CBlendMapTerrainShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    // Identity matrices keep the eye and light transforms usable until setMaterial() has supplied
    // a world matrix and setDepthBias() a camera.
    m_inverseWorld = Matrix4::identity();
    m_biased.viewProjection = Matrix4::identity();
    m_unbiased.viewProjection = Matrix4::identity();
    // The row is tied to the member array instead of being set by value: begin() rewrites
    // m_cameraToTerrain in place and then marks the row dirty. The array must therefore live as
    // long as the parameter table uses it.
    if (CShaderParamBlock* table = getParameterTable(); table != nullptr && ROW_CAMERA_TO_TERRAIN < table->rowCount)
        table->bindArraySource(ROW_CAMERA_TO_TERRAIN, m_cameraToTerrain, sizeof m_cameraToTerrain);
    if (!buildRegisterTables())
        return false;
    // kOutsideDraw is a marker no pass comparison in this class matches, so calls made between
    // draws fall through the pass-specific branches.
    m_passKind = kOutsideDraw;
    m_level = kOutsideDraw;
    m_localToWorld = std::strstr(getName(), "L2w") != nullptr;
    m_flags |= FLAG_PARAMETER_SET_KEYED;
    m_forcedState = -1;
    m_oldFile = m_file != nullptr && m_file->getSourceVersion() < kVersion2000;
    return true;
}

// Adds the registers used by the currently selected technique to a table, pass by pass and stage
// by stage. The caller must have selected the state blocks and called refreshTechnique() first, as
// m_technique is read as it stands. Having no technique is a success with nothing added; a program
// without a binding is a failure.
bool CBlendMapTerrainShader::layOutTechnique(CShaderRegisterTable* table, const S_REGISTER_LAYOUT_CONTEXT& context) {
    if (m_technique == nullptr)
        return true;
    if (!createPassPrograms())
        return false;
    // Vertex, pixel, hull, domain and geometry: the stages a draw pass runs.
    constexpr int kDrawStages = 5;
    std::vector<uint32_t> reflection;
    for (uint32_t pass = 0; pass < m_file->getPassCount(); ++pass) {
        const S_SHADER_PASS_RECORD& record = m_technique[pass];
        const int16_t programs[kDrawStages] = {record.vertex, record.pixel, record.hull, record.domain,
                                               record.geometry};
        for (int stage = 0; stage < kDrawStages; ++stage) {
            // A negative program index means the pass leaves that stage empty.
            if (programs[stage] < 0)
                continue;
            const CStageProgramBinding* binding = getBinding(stage, uint32_t(programs[stage]));
            if (binding == nullptr)
                return false;
            // Each row the stage binds, in running order: whether the program declares it, its
            // register location (the constant buffer's slot and the byte offset, without the
            // declared count the binding keeps beside them) and its element count.
            const uint32_t rows = context.stageRowCounts[stage];
            // Three header words, of which the first holds the row count, are followed by three
            // words per row. Row 2 thus occupies words 9 to 11. Clearing the buffer for each stage
            // makes undeclared rows read as 0 and stops values of the previous stage from leaking
            // in.
            reflection.assign(3 + 3 * size_t(rows), 0);
            reflection[0] = rows;
            for (uint32_t g = 0; g < rows; ++g) {
                const S_STAGE_BINDING_ENTRY* entry = binding->entry(g);
                if (entry == nullptr || entry->location == 0)
                    continue;
                reflection[3 + 3 * g] = 1;
                // Keeps the top four bits and the low sixteen and drops the twelve between them:
                // 0x20030040 becomes 0x20000040.
                reflection[4 + 3 * g] = entry->location & 0xF000FFFFu;
                reflection[5 + 3 * g] = entry->elementCount;
            }
            if (!layOutStage(stage, table, context, reflection.data(), reflection.size()))
                return false;
        }
    }
    return true;
}

bool CBlendMapTerrainShader::buildRegisterTables() {
    // The old tables are released first, so running the set-up again neither leaks them nor mixes
    // old registers into the new layout.
    for (CShaderRegisterTable*& table : m_registerTables)
        exchange<CShaderRegisterTable>(table, nullptr);
    // Without a recording context no stage program can be made, so there is nothing to lay out.
    if (m_file == nullptr || m_context == nullptr)
        return true;
    auto context = std::make_unique<S_REGISTER_LAYOUT_CONTEXT>();
    buildRegisterContext(context.get(), this);
    uint32_t rows = 0;
    for (uint16_t count : context->stageRowCounts)
        rows += count;
    // A shader that binds no row to any stage has nothing to lay out.
    if (rows == 0)
        return true;
    // A created table arrives with a reference that the slot takes over, hence the plain
    // assignment instead of exchange(). If the second creation fails, the first table stays in its
    // slot and is released by the next rebuild or by the destructor.
    for (CShaderRegisterTable*& table : m_registerTables) {
        table = createRegisterTable(*context, m_allocator);
        if (table == nullptr)
            return false;
        resetRegisterTable(table);
    }

    // Every combination of the light, skinning, vertex-format and texture-layout blocks with every
    // parameter set a pass kind can select: sets keyed above 0xFFFF serve both kinds, the others
    // the pre-render pass when their key class is 0x1000 and the main pass otherwise.
    constexpr int kBlocks[4] = {0, 2, 3, 4};
    uint32_t counts[4];
    for (int b = 0; b < 4; ++b)
        counts[b] = std::max<uint32_t>(m_file->getStateCount(kBlocks[b]), 1);
    const uint32_t sets = m_file->getParameterSetCount();
    bool ok = true;
    // A file without parameter sets still gets one round, with key 0. That key is neither above
    // 0xFFFF nor of class 0x1000, so the round fills the main table alone.
    for (uint32_t set = 0; ok && set < std::max<uint32_t>(sets, 1); ++set) {
        const int32_t key = sets != 0 ? stateKeyAt(int32_t(set)) : 0;
        if (sets != 0 && key == -1)
            continue;
        const bool shared = uint32_t(key) > 0xFFFF;
        const bool preRender = (uint32_t(key) & 0x7000u) == 0x1000;
        if (sets != 0)
            setParameterSet(set);
        for (uint32_t combination = 0; ok && combination < counts[0] * counts[1] * counts[2] * counts[3];
             ++combination) {
            // Reads the combination number as mixed-radix digits, one per block. With counts of 2,
            // 1, 3 and 1, combination 5 gives 5 % 2 = 1, then 2 % 1 = 0, then 2 % 3 = 2, then 0,
            // so blocks 0, 2, 3 and 4 take states 1, 0, 2 and 0.
            uint32_t rest = combination;
            for (int b = 0; b < 4; ++b) {
                if (m_file->getStateCount(kBlocks[b]) != 0)
                    selectStateBlock(kBlocks[b], rest % counts[b]);
                rest /= counts[b];
            }
            // The technique follows from the selected blocks and parameter set, so it has to be
            // looked up again before its registers are read.
            refreshTechnique();
            if (shared || !preRender)
                ok = layOutTechnique(m_registerTables[REGISTER_TABLE_MAIN], *context);
            if (ok && (shared || preRender))
                ok = layOutTechnique(m_registerTables[REGISTER_TABLE_PRE_RENDER], *context);
        }
    }
    // The sweep leaves its last combination selected. Going back to the first state of each block
    // and to set 0 gives later draws a known starting point, and the refresh after it makes
    // m_technique agree.
    for (int b : kBlocks)
        if (m_file->getStateCount(b) != 0)
            selectStateBlock(b, 0);
    if (sets != 0)
        setParameterSet(0);
    refreshTechnique();
    return ok;
}

void CBlendMapTerrainShader::setSceneEyeParameter(const float eye[4]) {
    CShaderParamBlock* camera = m_manager != nullptr ? m_manager->getBlock(CShaderStateManager::BLOCK_CAMERA) : nullptr;
    if (camera != nullptr && eye != nullptr)
        camera->setVector4(CShaderStateManager::ROW_EYE, eye);
}

// Puts the eye into terrain space in the camera block, so that the shader can work with
// untransformed terrain positions. With a world that only translates by (100, 0, 0), an eye at
// (130, 5, 0) becomes (30, 5, 0). Shaders named "L2w" keep the scene's eye. end() restores the
// row.
void CBlendMapTerrainShader::replaceSceneEye() {
    CShaderParamBlock* camera = m_manager != nullptr ? m_manager->getBlock(CShaderStateManager::BLOCK_CAMERA) : nullptr;
    if (m_localToWorld || camera == nullptr)
        return;
    // The scene's eye is saved only while the row still holds it. A second call before end() would
    // otherwise save the terrain-space eye and transform it twice.
    if (!m_eyeReplaced)
        std::memcpy(m_sceneEye, camera->row(CShaderStateManager::ROW_EYE).elements(), sizeof m_sceneEye);
    // The eye as a point: its own fourth value is kept, the transform reads it as 1.
    const Vector4 point(m_sceneEye[0], m_sceneEye[1], m_sceneEye[2], 1.0f);
    Vector4 local;
    Matrix4::transformVector4(&local, m_inverseWorld, point);
    m_localEye[0] = local.x();
    m_localEye[1] = local.y();
    m_localEye[2] = local.z();
    m_localEye[3] = m_sceneEye[3];
    setSceneEyeParameter(m_localEye);
    m_eyeReplaced = true;
}

bool CBlendMapTerrainShader::begin() {
    if (!CShader::begin())
        return false;
    replaceSceneEye();
    m_passKind = kOutsideDraw;
    m_level = kOutsideDraw;
    // These are the states beginPass() and beginBatch() may change. They are read from the
    // context's record cache here and handed back by end().
    if (CDX11SynergisticGraphicsContext* context = getContext()) {
        const auto& cache = context->getRecordCache();
        m_savedAlphaFunc = cache.alphaFunc;
        m_savedAlphaReference = cache.alphaReference;
        m_savedBlendMode = cache.blendWords[0];
        m_savedBlend0 = cache.blendEnable[0];
        m_savedAlphaTest = cache.alphaTest;
        m_savedDepthWrite = cache.depthWrite;
    }
    const S_SHADER_STATE_TABLE* table = m_manager != nullptr ? m_manager->getStateTable() : nullptr;
    if (table != nullptr && table->camera != nullptr && getParamIndex("mNormalL2V") >= 0) {
        // Camera space to terrain space: the camera's inverse view, then the inverse world.
        Matrix4 inverseView, cameraToTerrain;
        // A view that cannot be inverted leaves the previous matrix in place.
        if (Matrix4::inverse(&inverseView, table->camera->view)) {
            Matrix4::multiply(&cameraToTerrain, inverseView, m_inverseWorld);
            // Three rows of four values are kept, matching the three-element array declared for
            // mNormalL2V. The translation row is left out, as directions do not need it.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    m_cameraToTerrain[4 * r + c] = cameraToTerrain.at(r, c);
            if (CShaderParamBlock* own = getParameterTable(); own != nullptr && ROW_CAMERA_TO_TERRAIN < own->rowCount)
                own->markRangeDirty(ROW_CAMERA_TO_TERRAIN, 0, 3);
        }
    }
    return true;
}

void CBlendMapTerrainShader::apply() {
    // Edits to the parameter set are committed before the technique and key class are read, since
    // both depend on the selected set.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    const uint32_t keyClass = selectedKeyClass();
    const UsageKinds& kinds = m_oldFile ? kOldKinds : kCurrentKinds;
    bindUsage(kinds.layer[0], m_batchTextures[TEX_LAYER0]);
    bindUsage(kinds.layer[1], m_batchTextures[TEX_LAYER1]);
    if (keyClass == 0x1000)
        bindUsage(kinds.layer[2], m_batchTextures[TEX_LAYER2]);
    bindUsage(kinds.normal[0], m_batchTextures[TEX_NORMAL0]);
    bindUsage(kinds.normal[1], m_batchTextures[TEX_NORMAL1]);
    bindUsage(kinds.set2, m_batchTextures[TEX_SET2]);
    if (keyClass == 0x2000 || keyClass == 0x3000)
        bindUsage(kinds.external0, m_batchTextures[TEX_EXTERNAL0]);
    if (keyClass == 0x3000 || keyClass == 0x4000)
        bindUsage(kinds.set3, m_batchTextures[TEX_SET3]);
    const float layers01[4] = {m_layerConstants[0][0], m_layerConstants[0][1], m_layerConstants[1][1],
                               m_layerConstants[1][0]};
    const float layer2[4] = {m_layerConstants[2][0], m_layerConstants[2][1], 0.0f, 0.0f};
    setRow(ROW_LAYER_VALUES, layers01);
    setRow(ROW_LAYER2_VALUES, layer2);
    // This row is sent only to shaders that declare it; setBatch() fills the values with 0 when
    // the terrain has no layer extras.
    if (getParamIndex("heightmapScale") >= 0) {
        const float extras[4] = {m_layerConstants[0][2], m_layerConstants[0][3], m_layerConstants[1][2],
                                 m_layerConstants[1][3]};
        setRow(ROW_LAYER_EXTRAS, extras);
    }
    // The lit classes of a terrain drawn in its own space (not "L2w") read the lights in that
    // space too: directions and positions go through the cached inverse world matrix, the
    // directions normalised again in case the terrain is scaled. Every other draw has the lights
    // sent as they are by the base apply.
    const bool terrainSpaceLights = keyClass == 0x2000 || keyClass == 0x3000 || keyClass == 0x4000;
    if (terrainSpaceLights && !m_localToWorld)
        uploadPendingLights(&m_inverseWorld, true);
    // The base apply comes last because the textures, rows and lights prepared above have to be in
    // place when it runs.
    CShader::apply();
}

void CBlendMapTerrainShader::end() {
    if (CDX11SynergisticGraphicsContext* context = getContext()) {
        // Empties the pixel texture slots that are still bound, so terrain textures do not stay
        // visible to later draws. Slots that are already null are skipped to save the calls.
        for (uint32_t slot = 0; slot < kPixelTextureSlots; ++slot)
            if (context->getRecordCache().views[4][slot] != nullptr)
                context->setTexture(4, slot, nullptr);
    }
    // The entries are plain pointers without references, so they must not outlive the draw in
    // which the terrain supplied them.
    std::fill(std::begin(m_batchTextures), std::end(m_batchTextures), nullptr);
    if (m_eyeReplaced) {
        // The flag is cleared before useBias(false) runs further down. If it were still set,
        // useBias() would write the terrain-space eye over the one just restored.
        setSceneEyeParameter(m_sceneEye);
        m_eyeReplaced = false;
    }
    m_passKind = kOutsideDraw;
    m_level = kOutsideDraw;
    if (CDX11SynergisticGraphicsContext* context = getContext()) {
        context->setAlphaTestFunc(m_savedAlphaFunc, m_savedAlphaReference);
        context->setBlendMode(m_savedBlendMode);
        context->setBlendEnable(0, m_savedBlend0);
        context->setAlphaTestEnable(m_savedAlphaTest);
        context->setDepthWriteEnable(m_savedDepthWrite);
    }
    if (m_biasInUse)
        useBias(false);
    if (m_manager != nullptr)
        m_manager->bindRegisterTable(nullptr);
    CShader::end();
}

// ---- renderer interface ----

void CBlendMapTerrainShader::beginPass(CDX11SynergisticGraphicsContext* context, int32_t passKind, int32_t) {
    m_passKind = passKind;
    // Other pass kinds are recorded for setBatch() but need no register table or render state from
    // here.
    if (passKind != TERRAIN_PASS_MAIN && passKind != TERRAIN_PASS_PRE_RENDER)
        return;
    // Starts the pass from the set with the main key, when the file has one; setBatch() then
    // selects the set of each batch.
    const int32_t main = stateIndexOfKey(kMainStateKey);
    if (main >= 0)
        setParameterSet(uint32_t(main));
    if (m_manager != nullptr)
        m_manager->bindRegisterTable(
            m_registerTables[passKind == TERRAIN_PASS_MAIN ? REGISTER_TABLE_MAIN : REGISTER_TABLE_PRE_RENDER]);
    if (context == nullptr)
        return;
    if (passKind == TERRAIN_PASS_MAIN) {
        const CDX11Surface* target = context->getRenderTarget(0);
        const S_VIEWPORT viewport = context->getViewport();
        if (target != nullptr && viewport.width > 0 && viewport.height > 0) {
            const float clip[4] = {0.5f, 0.5f, -0.5f, 0.5f};
            setRow(ROW_CLIP_TO_TARGET, clip);
        }
        context->setAlphaTestEnable(false);
    } else {
        // Common state of the pre-render pass. The blend mode and alpha function set here hold for
        // the whole pass, while beginBatch() switches blending and the alpha test on or off per
        // batch.
        context->setBlendEnable(0, true);
        context->setAlphaTestEnable(true);
        context->setBlendMode(kPreRenderBlendMode);
        context->setAlphaTestFunc(kPreRenderAlphaFunc, 0);
    }
}

void CBlendMapTerrainShader::setTerrainParameters(const S_TERRAIN_PARAMETERS* parameters) {
    if (parameters == nullptr)
        return;
    selectFormatVariant(parameters->formatMask(), nullptr);
    // The terrain binds its textures itself, so the shader's scene block is put back to one
    // without entries and without a texture set: a material a model draw left on this shader
    // never reaches the terrain's slots.
    static const S_MATERIAL_TEXTURE_LIST kTerrainSceneBlock = [] {
        S_MATERIAL_TEXTURE_LIST block{};
        block.specialIndex = -1;
        return block;
    }();
    CShader::setMaterial(kTerrainSceneBlock, nullptr, 0);
    selectSkinningVariant(0, 0, 0, 0);
}

// The texture set is held by reference count, but the two layer arrays are only pointed to. They
// must stay alive and unchanged until the last setBatch() that reads them.
void CBlendMapTerrainShader::setTerrainData(CDX11TexContext* textureSet1, const S_TERRAIN_LAYER* layers,
                                            const S_TERRAIN_LAYER_EXTRA* layerExtras) {
    exchange(m_textureSet1, textureSet1);
    m_layers = layers;
    m_layerExtras = layerExtras;
}

void CBlendMapTerrainShader::setMaterial(const S_TERRAIN_MATERIAL* material, const Matrix4& world,
                                         float materialScale) {
    if (material == nullptr)
        return;
    // The inverse is computed once and kept while m_inverseCached is set; calls made in that time
    // do not look at their world matrix for it. A matrix without an inverse falls back to
    // identity.
    if (!m_inverseCached) {
        if (!Matrix4::inverse(&m_inverseWorld, world))
            m_inverseWorld = Matrix4::identity();
        m_inverseCached = true;
    }
    Matrix4 placed = world;
    // Files before "1000" leave the height scale and offset to the matrix.
    if (m_file != nullptr && m_file->getSourceVersion() < terrainWord("1000")) {
        // With row vectors, row 1 carries the height axis and row 3 the translation. Under an
        // identity world, a scale of 2 and an offset of 5 take height 10 to 25. The offset is
        // added after the world transform, so the world does not scale it.
        for (int c = 0; c < 4; ++c)
            placed.at(1, c) *= material->heightScale;
        placed.at(3, 1) += material->heightOffset;
    }
    setParamRange(0, 1);
    setMatrixParam(0, placed.raw());
    const float scale[4] = {materialScale, material->heightScale, materialScale, material->heightOffset};
    setRow(ROW_SCALE, scale);
    setRow(ROW_MATERIAL_A, material->parameterA);
    setRow(ROW_MATERIAL_B, material->parameterB);
}

void CBlendMapTerrainShader::setMorphPlane(const float plane[4], int32_t level) {
    setRow(ROW_MORPH_PLANE, plane);
    m_level = level;
}

// Selects the batch's parameter set, then collects what the pass kind needs in three steps:
// nothing more for forced states and depth-like passes, layers and set 2 for the rest, and
// external textures, normals and layer parameters for the four detailed passes. apply() later
// binds most of the collected textures.
void CBlendMapTerrainShader::setBatch(const S_TERRAIN_BATCH* batch, const S_TERRAIN_MATERIAL* material) {
    if (batch == nullptr)
        return;
    m_batch = batch;
    // batch->key is used as an index into the parameter sets, not as a key to be searched for.
    const int32_t state = m_forcedState >= 0 ? m_forcedState : int32_t(batch->key);
    setParameterSet(uint32_t(state));
    if (m_forcedState >= 0 || m_passKind == TERRAIN_PASS_SHADOW_MAP || m_passKind == TERRAIN_PASS_4 ||
        m_passKind == TERRAIN_PASS_DEPTH_PREPASS)
        return;
    // There are three layer slots, so a batch listing five layers uses its first three.
    const uint32_t layerCount = std::min<uint32_t>(batch->layerCount, 3);
    for (uint32_t i = 0; i < layerCount && m_layers != nullptr; ++i) {
        const uint8_t index = batch->layers[i];
        const S_TERRAIN_LAYER& layer = m_layers[index];
        m_layerConstants[i][0] = layer.values[0];
        m_layerConstants[i][1] = layer.values[1];
        m_layerConstants[i][2] = m_layerExtras != nullptr ? m_layerExtras[index].values[0] : 0.0f;
        m_layerConstants[i][3] = m_layerExtras != nullptr ? m_layerExtras[index].values[1] : 0.0f;
        m_batchTextures[TEX_LAYER0 + i] = textureOf(m_textureSet1, layer.colorTexture);
    }
    // The texture is found by adding the batch's offset to the material's base: base 10 and offset
    // 3 pick entry 13. A sum outside the set gives null.
    if (material != nullptr && (batch->flags & S_TERRAIN_BATCH::kSet2Texture) != 0)
        m_batchTextures[TEX_SET2] = textureOf(m_textureSet2, int32_t(material->set2Base) + batch->textureOffset);
    if (m_passKind != TERRAIN_PASS_MAIN && m_passKind != TERRAIN_PASS_FULL_DETAIL &&
        m_passKind != TERRAIN_PASS_REDUCED && m_passKind != TERRAIN_PASS_MORPH)
        return;
    if ((batch->flags & S_TERRAIN_BATCH::kExternalTexture0) != 0)
        m_batchTextures[TEX_EXTERNAL0] = m_external[0];
    if (material != nullptr && (batch->flags & S_TERRAIN_BATCH::kSet3Texture) != 0)
        m_batchTextures[TEX_SET3] = textureOf(m_textureSet3, uint16_t(material->texture));
    if (material != nullptr && m_textureSet4 != nullptr && material->texture >= 0) {
        m_batchTextures[TEX_SET4] = textureOf(m_textureSet4, material->texture);
        // Bound at once, because apply() has no binding step for this entry.
        bindUsage(kUsageSet4, m_batchTextures[TEX_SET4]);
    }
    if (m_layers == nullptr || batch->layerCount == 0)
        return;
    const S_TERRAIN_LAYER& a = m_layers[batch->layers[0]];
    // The second layer may be absent, so every use of b below is guarded by the layer count
    // through this null.
    const S_TERRAIN_LAYER* b = batch->layerCount > 1 ? &m_layers[batch->layers[1]] : nullptr;
    const bool aNormal = (a.flags & S_TERRAIN_LAYER::kHasNormal) != 0;
    const bool bNormal = b != nullptr && (b->flags & S_TERRAIN_LAYER::kHasNormal) != 0;
    if (aNormal && bNormal) {
        m_batchTextures[TEX_NORMAL0] = textureOf(m_textureSet1, a.normalTexture);
        m_batchTextures[TEX_NORMAL1] = textureOf(m_textureSet1, b->normalTexture);
    } else if (aNormal || bNormal) {
        // When just one of the two layers has a normal map, it goes into the first normal slot,
        // whichever layer it came from.
        m_batchTextures[TEX_NORMAL0] = textureOf(m_textureSet1, aNormal ? a.normalTexture : b->normalTexture);
    }
    if ((a.flags & S_TERRAIN_LAYER::kHasParameter) != 0)
        setRow(ROW_LAYER_PARAMETER0, a.parameter);
    if (b != nullptr && (b->flags & S_TERRAIN_LAYER::kHasParameter) != 0)
        setRow(ROW_LAYER_PARAMETER1, b->parameter);
}

bool CBlendMapTerrainShader::beginBatch(CDX11SynergisticGraphicsContext* context, const S_TERRAIN_BATCH*,
                                        uint32_t position) {
    if (m_passKind != TERRAIN_PASS_PRE_RENDER || context == nullptr)
        return true;
    // The first batch lays down the base: opaque, writing depth and drawn with the biased camera.
    // Later batches blend over it with the alpha test on, depth writes off and the scene's own
    // camera. setDepthBias() must have filled m_biased before the first batch.
    const bool first = position == 0;
    context->setAlphaTestEnable(!first);
    context->setBlendEnable(0, !first);
    context->setDepthWriteEnable(first);
    // Switches the camera only on a change, so from the third batch on the state table is left
    // alone.
    if (first != m_biasInUse)
        useBias(first);
    return true;
}

// ---- textures handed over by the terrain ----

void CBlendMapTerrainShader::setTextureSets(CDX11TexContext* set2, CDX11TexContext* set3, CDX11TexContext* set4) {
    exchange(m_textureSet2, set2);
    exchange(m_textureSet3, set3);
    exchange(m_textureSet4, set4);
}

void CBlendMapTerrainShader::setExternalTextures(const S_TEXTURE_DATA* const* textures, uint32_t count) {
    // Entries past count become null, so a shorter list also clears what an earlier, longer one
    // left behind. The pointers are borrowed.
    for (uint32_t i = 0; i < 4; ++i)
        m_external[i] = textures != nullptr && i < count ? textures[i] : nullptr;
}

// ---- depth bias ----

void CBlendMapTerrainShader::setDepthBias(float bias) {
    const S_SHADER_STATE_TABLE* table = m_manager != nullptr ? m_manager->getStateTable() : nullptr;
    if (table == nullptr || table->camera == nullptr)
        return;
    // While the bias is in use, the manager's current table is this shader's own copy. Taking that
    // as the scene table would leave nothing to switch back to.
    if (!m_biasInUse)
        m_sceneTable = table;
    m_unbiased = *table->camera;
    m_biased = m_unbiased;
    if (bias > 0.0f) {
        const float n = m_unbiased.nearPlane, f = m_unbiased.farPlane;
        // Offset for the projection's depth translation: bias 0.5 with near 1 and far 101 gives
        // 0.5 * 2 * 101 * 1 / 100 = 1.01. Equal planes would divide by zero and give no offset.
        // Reversed depth flips the sign, so the shift keeps its direction in the scene.
        const float term = f != n ? bias * 2.0f * f * n / (f - n) : 0.0f;
        Matrix4 projection = m_unbiased.projection;
        projection.at(3, 2) += (m_unbiased.flags & S_CAMERA::kReversedDepth) != 0 ? -term : term;
        m_biased.projection = projection;
        // The camera stores the product beside its factors, so it has to be rebuilt or the changed
        // projection would not reach it.
        Matrix4::multiply(&m_biased.viewProjection, m_unbiased.view, projection);
    }
}

void CBlendMapTerrainShader::useBias(bool biased) {
    if (m_manager == nullptr)
        return;
    if (biased) {
        if (m_sceneTable == nullptr)
            m_sceneTable = m_manager->getStateTable();
        if (m_sceneTable == nullptr)
            return;
        // The scene table is copied and only its camera pointer replaced, leaving the scene's own
        // table untouched. The copy is a member because the manager keeps pointing at it until
        // useBias(false).
        m_biasedTable = *m_sceneTable;
        m_biasedTable.camera = &m_biased;
        m_manager->setStateTable(&m_biasedTable);
        m_biasInUse = true;
    } else {
        if (m_sceneTable != nullptr)
            m_manager->setStateTable(m_sceneTable);
        m_biasInUse = false;
    }
    // Switching the scene view rewrites the eye row from the camera: keep the terrain-space one.
    if (m_eyeReplaced)
        setSceneEyeParameter(m_localEye);
}

bool CBlendMapTerrainShader::setupTerrain(CDX11SynergisticGraphicsContext* context,
                                          IMemoryAllocator* allocator, CShaderFile* file,
                                          const S_SHADER_EXTRA_DECL* extra, uint32_t valueCount,
                                          const uint32_t* values, CStageProgramBinding** const* bindings,
                                          void* parameterSetMemory) {
    m_extra = extra;
    // Values beyond kMaxValues are dropped, which keeps the copy inside m_values. A null list
    // leaves the old contents in place although the count is still stored.
    m_valueCount = std::min(valueCount, kMaxValues);
    if (values != nullptr)
        std::copy(values, values + m_valueCount, m_values);
    return setup(context, allocator, file, nullptr, nullptr, 0, nullptr, bindings, parameterSetMemory,
                 nullptr);
}

} // namespace vxgl
