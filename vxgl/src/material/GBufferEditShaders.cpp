// The G-buffer edit shader and the deferred decal shader.
#include "vxgl/material/GBufferEditShaders.h"

#include <algorithm>
#include <cstring>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace vxgl {

namespace {

// Prepares the inputs of a pass that reads depth and G-buffer textures, and of a decal pass built
// on top of it. The texture setters only store pointers; nothing reaches a register until apply().
// There the edited parameter words are committed, the technique is refreshed, stored textures go
// to the registers that technique reports, the matrix rows are filled from the state table's
// camera, and CShader::apply() finishes. The decal shader repeats this sequence with its own
// textures and rows in the middle. Matrices are kept in m_matrices, which the parameter rows point
// at, so each rewrite has to mark its row dirty.
const S_PARAM_ROW_DESC kEditRows[] = {
    {"mP2W", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"mV2W", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"mW2V", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"mL2V", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"mV2P", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"fCameraNear", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"uvOffset", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
};
const S_PARAM_ROW_DESC kDecalRows[] = {
    {"dcFade", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT, 0, 0},
    {"emiScale", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT, 0, 0},
    {"rcpScreenSize", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
};

// The new resource gains its reference before the old one loses its own. Storing the resource
// already in the slot thus takes a count of 1 to 2 and back to 1, never through 0. A null resource
// just empties the slot, which is how the destructors use it.
void exchangeEditInput(CResource*& slot, CResource* resource) {
    if (resource != nullptr)
        resource->addRef();
    if (slot != nullptr)
        slot->release();
    slot = resource;
}

// The test is done on the signed value because callers cast to uint32_t afterwards, where -1 would
// become a huge slot number.
bool hasEditSlot(int32_t entry) { return entry >= 0 && entry < int32_t(CShader::kSinkSlot); }

// Does no checking of its own: the table must be non-null and the row below rowCount, which
// callers test first.
float rowFloat(const CShaderParamBlock* table, uint32_t row, uint32_t component) {
    float value = 0.0f;
    std::memcpy(&value, table->row(row).elements() + 4 * component, 4);
    return value;
}

} // namespace

// ---- G-buffer edit ----

const S_PARAM_SET_DESC* CPhysicallyBasedGBufferEditShader::getParameterDescription() {
    // Built once on the first call; later calls return the same pointer.
    static const S_PARAM_SET_DESC description = chainParamSetDesc(nullptr, kEditRows);
    return &description;
}

CPhysicallyBasedGBufferEditShader::~CPhysicallyBasedGBufferEditShader() {
    for (CResource*& input : m_inputs)
        exchangeEditInput(input, nullptr);
}

void CPhysicallyBasedGBufferEditShader::setDepthInput(CDX11Texture* resource) {
    setTextureImpl(kUsageDepthInput, resource != nullptr ? &resource->getData() : nullptr, resource);
}

void CPhysicallyBasedGBufferEditShader::setDepthInputTexture(const S_TEXTURE_DATA* binding, CResource* texture) {
    setTextureImpl(kUsageDepthInput, binding, texture);
}

// The loop runs over every input the shader has, not over count, so inputs left out are cleared
// instead of keeping an older texture. With count 2, inputs 2 and up become null; a null array
// clears them all.
void CPhysicallyBasedGBufferEditShader::setGBufferInputs(CDX11Texture* const* resources, uint32_t count) {
    for (uint32_t i = 0; i < getGBufferInputCount(); ++i) {
        CDX11Texture* resource = resources != nullptr && i < count ? resources[i] : nullptr;
        setTextureImpl(kUsageGBufferInput + i, resource != nullptr ? &resource->getData() : nullptr, resource);
    }
}

// Same clearing rule as setGBufferInputs, with binding and texture given separately. The result is
// the number of inputs the shader has, not the number that were supplied.
uint32_t CPhysicallyBasedGBufferEditShader::setGBufferInputTextures(const S_TEXTURE_DATA* const* bindings,
                                                                    CResource* const* textures, uint32_t count) {
    for (uint32_t i = 0; i < getGBufferInputCount(); ++i) {
        const bool given = i < count;
        setTextureImpl(kUsageGBufferInput + i, given && bindings != nullptr ? bindings[i] : nullptr,
                       given && textures != nullptr ? textures[i] : nullptr);
    }
    return getGBufferInputCount();
}

bool CPhysicallyBasedGBufferEditShader::begin() {
    if (!CShader::begin())
        return false;
    // Every pixel slot starts out with the unchangedTexture() entry; apply() later replaces the
    // entries for which the technique has a register.
    for (uint32_t n = 0; n < kPixelTextureSlots; ++n)
        setPixelTextureEntry(n, unchangedTexture());
    return true;
}

// Has to come first in apply(): the later steps read register entries and m_workingSet, which must
// reflect the latest parameter edits.
void CPhysicallyBasedGBufferEditShader::commitAndRefresh() {
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
}

void CPhysicallyBasedGBufferEditShader::writeEditRows() {
    const int32_t depth = getRegisterEntry(kUsageDepthInput);
    if (hasEditSlot(depth))
        setPixelTextureEntry(uint32_t(depth), m_bindings[0]);
    for (uint32_t i = 0; i < getGBufferInputCount(); ++i) {
        const int32_t entry = getRegisterEntry(kUsageGBufferInput + i);
        if (hasEditSlot(entry))
            setPixelTextureEntry(uint32_t(entry), m_bindings[1 + i]);
    }
    // The textures are already assigned at this point, so a missing camera or table skips only the
    // matrix rows, which then keep their last values. uvOffset is the last edit row, so testing
    // its index covers the rows before it.
    const S_SHADER_STATE_TABLE* state = m_manager != nullptr ? m_manager->getStateTable() : nullptr;
    if (state == nullptr || state->camera == nullptr || m_ownTable == nullptr ||
        ROW_UV_OFFSET >= m_ownTable->rowCount)
        return;
    const S_CAMERA& camera = *state->camera;
    Matrix4 matrix;
    // A singular view-projection leaves the previous inverse in place.
    if (Matrix4::inverse(&matrix, camera.viewProjection))
        std::memcpy(m_matrices[ROW_PROJECTION_TO_WORLD], matrix.raw(), 64);
    // This inverse assumes a view made of rotation and translation only, hence no failure result
    // to test; scale in the view would not be undone.
    Matrix4::invertOrthonormal(&matrix, camera.view);
    std::memcpy(m_matrices[ROW_VIEW_TO_WORLD], matrix.raw(), 64);
    std::memcpy(m_matrices[ROW_WORLD_TO_VIEW], camera.view.raw(), 64);
    // The copies above go straight into m_matrices, behind the table's back, so the rows must be
    // marked by hand.
    for (uint32_t row : {ROW_PROJECTION_TO_WORLD, ROW_VIEW_TO_WORLD, ROW_WORLD_TO_VIEW})
        m_ownTable->markRangeDirty(row, 0, 1);
    // Only the volume variant gets the vertex-stage rows below; with any other value in word 0
    // they are left as they were.
    if (m_workingSet == nullptr || readParameterSetWord(m_workingSet, 0) != kVolumeVariant)
        return;
    // The object's world matrix from its three registers (the matrix's first three columns).
    const float* registers = m_manager->getMatrixRegisters(0);
    if (registers == nullptr)
        return;
    // Each register holds one column, so registers[3], [7] and [11] land in row 3 as the
    // translation. The fourth column is not supplied and stays 0, 0, 0, 1 from the identity.
    Matrix4 world = Matrix4::identity();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            world.at(r, c) = registers[4 * c + r];
    Matrix4 localToView;
    // World comes before view because translation sits in row 3, meaning points are row vectors
    // multiplied from the left.
    Matrix4::multiply(&localToView, world, camera.view);
    std::memcpy(m_matrices[ROW_LOCAL_TO_VIEW], localToView.raw(), 64);
    std::memcpy(m_matrices[ROW_VIEW_TO_PROJECTION], camera.projection.raw(), 64);
    m_ownTable->markRangeDirty(ROW_LOCAL_TO_VIEW, 0, 1);
    m_ownTable->markRangeDirty(ROW_VIEW_TO_PROJECTION, 0, 1);
    m_ownTable->setFloat(ROW_CAMERA_NEAR, camera.nearPlane);
}

void CPhysicallyBasedGBufferEditShader::apply() {
    commitAndRefresh();
    writeEditRows();
    CShader::apply();
}

void CPhysicallyBasedGBufferEditShader::setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding,
                                                       CResource* texture) {
    // Index 0 is depth and 1 + i is G-buffer input i, the layout writeEditRows reads. The
    // subtraction must therefore turn kUsageGBufferInput into 1, and has to change along with that
    // constant. The value 9 means no match, and such kinds are ignored.
    uint32_t n = 9;
    if (usageKind == kUsageDepthInput)
        n = 0;
    else if (usageKind >= kUsageGBufferInput && usageKind < kUsageGBufferInput + kGBufferInputs)
        n = usageKind - 127;
    if (n == 9)
        return;
    exchangeEditInput(m_inputs[n], texture);
    // Only the texture is reference counted. The binding is a plain pointer and must stay valid
    // until it is replaced.
    m_bindings[n] = binding;
}

bool CPhysicallyBasedGBufferEditShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    // The first five rows are the 4x4 matrices, 16 floats or 64 bytes each. They are tied to
    // member storage, so later updates write m_matrices and mark the row.
    if (m_ownTable != nullptr && ROW_VIEW_TO_PROJECTION < m_ownTable->rowCount)
        for (uint32_t row = 0; row < 5; ++row)
            m_ownTable->bindBufferSource(row, m_matrices[row], 64);
    return true;
}

// Compares the first two 32-bit words at most, or fewer when the set is smaller than 8 bytes.
bool CPhysicallyBasedGBufferEditShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    return std::memcmp(a, b, std::min(parameterSetBytes(), 8u)) == 0;
}

// ---- deferred decal ----

const S_PARAM_SET_DESC* CPhysicallyBasedDeferredDecalShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description =
        chainParamSetDesc(CPhysicallyBasedGBufferEditShader::getParameterDescription(), kDecalRows);
    return &description;
}

CPhysicallyBasedDeferredDecalShader::~CPhysicallyBasedDeferredDecalShader() {
    for (CResource*& texture : m_decalTextures)
        exchangeEditInput(texture, nullptr);
}

void CPhysicallyBasedDeferredDecalShader::setDecalTextures(const S_DECAL_TEXTURE_SET& set) {
    // Two groups of four: apply() reads pair k of group g at 4 * g + k. The textures are stored
    // even if the table is missing and the two scalars below are skipped.
    for (uint32_t n = 0; n < 8; ++n) {
        exchangeEditInput(m_decalTextures[n], set.pairs[n].texture);
        m_decalBindings[n] = set.pairs[n].binding;
    }
    if (m_ownTable == nullptr || ROW_RCP_SCREEN_SIZE >= m_ownTable->rowCount)
        return;
    if (rowFloat(m_ownTable, ROW_FADE, 0) != set.fade)
        m_ownTable->setFloat(ROW_FADE, set.fade);
    if (rowFloat(m_ownTable, ROW_EMISSIVE_SCALE, 0) != set.emissiveScale)
        m_ownTable->setFloat(ROW_EMISSIVE_SCALE, set.emissiveScale);
}

// Accepts words 0 to 6, the same 28 bytes that isParameterSetEqual compares; other indices are
// ignored.
void CPhysicallyBasedDeferredDecalShader::setParameterSetWord(uint32_t index, int32_t value) {
    if (index < 7)
        writeLiveParameterSetWord(index, value);
}

void CPhysicallyBasedDeferredDecalShader::apply() {
    commitAndRefresh();
    // Read after the commit so that it sees the current word. When set, each group binds three
    // textures: with group 1 starting at register 8, registers 8, 9 and 10 receive bindings 4, 5
    // and 6, and binding 7 is left out.
    const bool dropFourth = m_workingSet != nullptr && readParameterSetWord(m_workingSet, 2) != 0;
    for (uint32_t g = 0; g < 2; ++g) {
        const int32_t first = getRegisterEntry(kUsageDecalGroup + g);
        if (!hasEditSlot(first))
            continue;
        const uint32_t textures = dropFourth ? 3 : 4;
        for (uint32_t k = 0; k < textures; ++k)
            setPixelTextureEntry(uint32_t(first) + k, m_decalBindings[4 * g + k]);
    }
    // The screen from the depth input when it has a size, else the display.
    const S_TEXTURE_DATA* depth = getInputBinding(0);
    float width = 0.0f;
    float height = 0.0f;
    if (depth != nullptr && depth->width != 0 && depth->height != 0) {
        width = float(depth->width);
        height = float(depth->height);
    } else if (const CDX11GraphicsDevice* device = getGraphicsDevice(); device != nullptr) {
        // Clamping to 1 keeps the reciprocal finite when the display reports a zero size.
        width = float(std::max(device->getDisplayMode().width, 1));
        height = float(std::max(device->getDisplayMode().height, 1));
    }
    // Writes the row only when a value differs, and leaves it alone if no size was found. Exact
    // comparison works because the same size gives the same quotient: 1920 by 1080 yields 1/1920
    // and 1/1080 each time.
    if (width > 0.0f && height > 0.0f && m_ownTable != nullptr && ROW_RCP_SCREEN_SIZE < m_ownTable->rowCount &&
        (rowFloat(m_ownTable, ROW_RCP_SCREEN_SIZE, 0) != 1.0f / width ||
         rowFloat(m_ownTable, ROW_RCP_SCREEN_SIZE, 1) != 1.0f / height))
        m_ownTable->setFloat2(ROW_RCP_SCREEN_SIZE, 1.0f / width, 1.0f / height);
    // Called directly instead of through the base apply(), which would commit and refresh a second
    // time.
    writeEditRows();
    CShader::apply();
}

void CPhysicallyBasedDeferredDecalShader::setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding,
                                                         CResource* texture) {
    // Decal textures come only through setDecalTextures.
    if (usageKind == kUsageDecalGroup || usageKind == kUsageDecalGroup + 1)
        return;
    CPhysicallyBasedGBufferEditShader::setTextureImpl(usageKind, binding, texture);
}

// Covers all seven words. The base version stops after two, so sets differing only in word 2,
// which decides the texture count, would pass as equal.
bool CPhysicallyBasedDeferredDecalShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    return std::memcmp(a, b, std::min(parameterSetBytes(), 28u)) == 0;
}

} // namespace vxgl
