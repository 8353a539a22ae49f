// The physically based shader family: parameter records, the multi map options, the standard
// shader's parameter-set words and the deferred shading shader.
#include "vxgl/material/PhysicallyBasedShaders.h"

#include <algorithm>
#include <cstring>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace vxgl {

namespace {

// Feeds parameters and textures to the physically based shaders, each class adding its rows and
// inputs to those of its parent. Texture setters record a binding and its owner, and word setters
// edit the live parameter set. At draw time apply calls commitAndRefresh, writes the recorded
// bindings into the pixel slots the shader declares and then hands on to its base.
// prepareTextureSlots has to succeed first, since it ties the matrix rows to their storage and
// decides whether word 1 holds a cascade count.
const S_PARAM_ROW_DESC kAmbientRows[] = {
    {"vAmbParam", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vAmbOccRat", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vAmbSpcWgt", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 2, 0},
    {"nAmbSpcNum", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_INT, 0, 0},
    {"vAmbDifScl", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vAmbSpcScl", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_ROW_DESC kDeferredRows[] = {
    {"mP2W", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"mV2W", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
};
const S_PARAM_ROW_DESC kMergeRows[] = {{"vMerge", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0}};
const S_PARAM_ROW_DESC kColorRows[] = {{"cvColor", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0}};

constexpr const char* kMultiAmbientBlock = "MultiAmbientSpecularMap";
// The six rows of kAmbientRows take 0 to 5, which puts the two deferred rows at 6 and 7. Their
// order must match kDeferredRows.
constexpr uint32_t kDeferredRowProjectionToWorld = 6;
constexpr uint32_t kDeferredRowViewToWorld = 7;

} // namespace

S_PARAM_SET_DESC makePhysicallyBasedDescription(const S_PARAM_SET_DESC* parent) {
    return chainParamSetDesc(parent, kAmbientRows);
}

// Overwrites only what the file's block supplies, so a missing block or a missing parameter leaves
// the caller's default standing. A Count of 12 comes back as 8 and one of -1 as 0. The search ends
// at the first matching record.
S_MULTI_AMBIENT_OPTIONS readMultiAmbientOptions(const CShaderFile* file, S_MULTI_AMBIENT_OPTIONS defaults) {
    if (file == nullptr)
        return defaults;
    const uint32_t hash = hashShaderName(kMultiAmbientBlock);
    for (uint32_t n = 0; n < file->getAccessoryCount(); ++n) {
        const S_SHADER_ACCESSORY_RECORD* record = file->getAccessory(n);
        // The hash is a quick filter; the string comparison settles the match, since two names can
        // share a hash.
        if (record == nullptr || record->nameHash != hash || std::strcmp(record->name(), kMultiAmbientBlock) != 0)
            continue;
        // Counts from the file are kept to the eight maps the shader holds.
        if (const int32_t* count = findShaderParameter(record, "Count"))
            defaults.count = count[1] < 0 ? 0 : count[1] > 8 ? 8 : count[1];
        // The value sits in the word after the one the pointer addresses, and anything other than
        // zero turns the option on.
        if (const int32_t* branch = findShaderParameter(record, "Branch"))
            defaults.branch = branch[1] != 0;
        break;
    }
    return defaults;
}

// Writes both outputs on either path, so neither pointer may be null. A texture 256 wide with 9
// levels gives 8 and 1/256; a width of zero gives 0 instead of a division by zero.
void ambientSourceOfBinding(const S_TEXTURE_DATA* binding, float* mipsMinusOne, float* inverseWidth) {
    if (binding == nullptr) {
        *mipsMinusOne = 0.0f;
        *inverseWidth = 0.0f;
        return;
    }
    // The shader samples the last level as its roughest, so it wants the highest level index (count - 1).
    *mipsMinusOne = float(int32_t(getTextureMipCount(*binding)) - 1);
    *inverseWidth = binding->width != 0 ? 1.0f / float(binding->width) : 0.0f;
}

// ---- standard shader ----

int32_t CPhysicallyBasedStandardShader::getWord(uint32_t index) const {
    return readParameterSetWord(m_liveSet, index);
}

void CPhysicallyBasedStandardShader::setWord(uint32_t index, int32_t value) {
    writeLiveParameterSetWord(index, value);
}

bool CPhysicallyBasedStandardShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    // Words 0 to 3, then 4 and 5 where the sets are long enough; never past the set's end.
    const uint32_t bytes = parameterSetBytes();
    for (uint32_t word = 0; word < 6; ++word) {
        // Tests where the word ends, not where it starts: in 20-byte sets word 4 ends at byte 20
        // and is compared, while word 5 would end at byte 24 and stops the loop.
        if (4 * (word + 1) > bytes)
            break;
        if (std::memcmp(a + 4 * word, b + 4 * word, 4) != 0)
            return false;
    }
    return true;
}

// ---- deferred shading shader ----

const S_PARAM_SET_DESC* CPhysicallyBasedDeferredShadingShader::getParameterDescription() {
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid. The parent's description is fetched during that first call, which builds the chain
    // from the root down.
    static const S_PARAM_SET_DESC description =
        chainParamSetDesc(CPhysicallyBasedStandardShader::getParameterDescription(), kDeferredRows);
    return &description;
}

CPhysicallyBasedDeferredShadingShader::~CPhysicallyBasedDeferredShadingShader() {
    for (uint32_t n = 0; n < 9; ++n) {
        // A binding may point into its texture, as setDepthInput stores the address of the
        // texture's own data, so the two are cleared together.
        exchange(m_inputTextures[n], nullptr);
        m_inputBindings[n] = nullptr;
    }
}

// Drops the inputs, the ambient maps and the parameter block while the object is still whole. The
// base call comes last because no member may be touched once the object is gone.
void CPhysicallyBasedDeferredShadingShader::destroySelf() {
    for (uint32_t n = 0; n < 9; ++n) {
        exchange(m_inputTextures[n], nullptr);
        m_inputBindings[n] = nullptr;
    }
    setTextureImpl(kUsageAmbientSpecularMap, nullptr, nullptr);
    for (uint32_t element = 0; element < kMultiMaps; ++element)
        setMultiAmbientSpecularMapView(element, nullptr, nullptr, 0.0f);
    setParameterBlock(nullptr);
    CPhysicallyBasedStandardShader::destroySelf();
}

void CPhysicallyBasedDeferredShadingShader::setDeferredFlag(bool flag) {
    if (parameterSetBytes() >= 4)
        setWord(0, flag ? 1 : 0);
}

// Takes effect only where prepareTextureSlots found a cascade count in word 1; in other files that
// word is left alone. A count of 0 is stored as 1 and a count of 6 as 4.
void CPhysicallyBasedDeferredShadingShader::setShadowCascades(uint32_t count) {
    if (m_cascadeCountWord)
        setWord(1, int32_t(std::clamp(count, 1u, 4u)));
}

void CPhysicallyBasedDeferredShadingShader::setDepthInput(CDX11Texture* resource) {
    setTextureImpl(kUsageDepthInput, resource != nullptr ? &resource->getData() : nullptr, resource);
}

void CPhysicallyBasedDeferredShadingShader::setDepthInputTexture(const S_TEXTURE_DATA* binding, CResource* texture) {
    setTextureImpl(kUsageDepthInput, binding, texture);
}

void CPhysicallyBasedDeferredShadingShader::setGBufferInputs(CDX11Texture* const* resources, uint32_t count) {
    // Goes through all the inputs whatever count says, so those past the end of the array, or all
    // of them for a null array, are cleared and nothing from an earlier call lingers.
    for (uint32_t i = 0; i < kGBufferInputs; ++i) {
        CDX11Texture* resource = resources != nullptr && i < count ? resources[i] : nullptr;
        setTextureImpl(kUsageGBufferInput + i, resource != nullptr ? &resource->getData() : nullptr, resource);
    }
}

// Either array may be null, which clears that half of each input. The binding is kept as a
// pointer, not copied, so it has to stay valid for as long as apply may use it.
void CPhysicallyBasedDeferredShadingShader::setGBufferInputTextures(const S_TEXTURE_DATA* const* bindings,
                                                                    CResource* const* textures, uint32_t count) {
    for (uint32_t i = 0; i < kGBufferInputs; ++i) {
        const bool given = i < count;
        setTextureImpl(kUsageGBufferInput + i, given && bindings != nullptr ? bindings[i] : nullptr,
                       given && textures != nullptr ? textures[i] : nullptr);
    }
}

bool CPhysicallyBasedDeferredShadingShader::begin() {
    if (!CPhysicallyBasedStandardShader::begin())
        return false;
    // apply writes the entries of the declared inputs; every other slot stays as it is.
    markTexturesDirty();
    return true;
}

void CPhysicallyBasedDeferredShadingShader::apply() {
    commitAndRefresh();
    const int32_t depth = getRegisterEntry(kUsageDepthInput);
    // A negative entry, or one from kSinkSlot up, stands for no usable pixel slot, so that input
    // is skipped.
    if (depth >= 0 && depth < int32_t(kSinkSlot))
        setPixelTextureEntry(uint32_t(depth), m_inputBindings[0]);
    for (uint32_t i = 0; i < kGBufferInputs; ++i) {
        const int32_t entry = getRegisterEntry(kUsageGBufferInput + i);
        if (entry >= 0 && entry < int32_t(kSinkSlot))
            setPixelTextureEntry(uint32_t(entry), m_inputBindings[1 + i]);
    }
    const S_SHADER_STATE_TABLE* state = m_manager != nullptr ? m_manager->getStateTable() : nullptr;
    // Without a camera or a table of its own the shader keeps the matrices of the last successful
    // call.
    if (state != nullptr && state->camera != nullptr && m_ownTable != nullptr) {
        // A singular matrix leaves the previous inverse in place.
        Matrix4 inverse;
        if (Matrix4::inverse(&inverse, state->camera->viewProjection))
            std::memcpy(m_projectionToWorld, inverse.raw(), sizeof m_projectionToWorld);
        if (Matrix4::inverse(&inverse, state->camera->view))
            std::memcpy(m_viewToWorld, inverse.raw(), sizeof m_viewToWorld);
        // The subtraction here and the additions below cancel out: with firstRow at 6 the base is
        // 0, and the rows marked are firstRow and firstRow + 1.
        const uint32_t base = getParameterDescription()->firstRow - kDeferredRowProjectionToWorld;
        // The rows read straight from the two member arrays, so overwriting an array does not tell
        // the table anything; the marks do that.
        m_ownTable->markRangeDirty(base + kDeferredRowProjectionToWorld, 0, 1);
        m_ownTable->markRangeDirty(base + kDeferredRowViewToWorld, 0, 1);
    }
    writeAmbientEntries();
    // Called on CShader directly, not through the standard shader, and last, so that it works with
    // the textures and rows set above.
    CShader::apply();
}

void CPhysicallyBasedDeferredShadingShader::setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding,
                                                           CResource* texture) {
    // 9 is one past the last input index and means that this class does not hold the usage, which
    // then goes to the parent. Depth is index 0 and the G-buffer inputs follow, so
    // kUsageGBufferInput + 2 lands in index 3.
    uint32_t n = 9;
    if (usageKind == kUsageDepthInput)
        n = 0;
    else if (usageKind >= kUsageGBufferInput && usageKind < kUsageGBufferInput + kGBufferInputs)
        n = 1 + (usageKind - kUsageGBufferInput);
    if (n == 9) {
        CPhysicallyBasedStandardShader::setTextureImpl(usageKind, binding, texture);
        return;
    }
    exchange(m_inputTextures[n], texture);
    m_inputBindings[n] = binding;
}

bool CPhysicallyBasedDeferredShadingShader::prepareTextureSlots() {
    if (!CPhysicallyBasedStandardShader::prepareTextureSlots())
        return false;
    if (m_ownTable != nullptr) {
        const uint32_t base = getParameterDescription()->firstRow - kDeferredRowProjectionToWorld;
        if (base + kDeferredRowViewToWorld < m_ownTable->rowCount) {
            // The table receives the addresses of member arrays, 64 bytes for sixteen floats each,
            // so later calls to apply only have to refill them in place.
            m_ownTable->bindBufferSource(base + kDeferredRowProjectionToWorld, m_projectionToWorld, 64);
            m_ownTable->bindBufferSource(base + kDeferredRowViewToWorld, m_viewToWorld, 64);
        }
    }
    // Word 1 is taken as a cascade count only if every set in the file holds 1 to 4 there. Sets
    // with 1, 2 and 4 qualify; one more set with 0 rules the whole file out, after which
    // setShadowCascades does nothing.
    m_cascadeCountWord = false;
    if (m_file != nullptr && parameterSetBytes() >= 8 && m_file->getParameterSetCount() > 0) {
        m_cascadeCountWord = true;
        for (uint32_t n = 0; n < m_file->getParameterSetCount(); ++n) {
            const uint8_t* set = m_file->getParameterSet(n);
            int32_t word = 0;
            if (set != nullptr)
                std::memcpy(&word, set + 4, 4);
            if (set == nullptr || word < 1 || word > 4)
                m_cascadeCountWord = false;
        }
    }
    return true;
}

// Replaces the standard shader's comparison and does not call it, so words from 2 up play no part
// here. Reading 8 bytes stays inside the sets because m_cascadeCountWord is only set when they
// hold at least 8.
bool CPhysicallyBasedDeferredShadingShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    const uint32_t bytes = parameterSetBytes();
    if (bytes < 4)
        return true;
    // Word 0 the deferred flag, word 1 (where the file carries it) the shadow cascade count.
    return std::memcmp(a, b, m_cascadeCountWord ? 8 : 4) == 0;
}

const S_PARAM_SET_DESC* CPhysicallyBasedMergeRLR2Shader::getParameterDescription() {
    static const S_PARAM_SET_DESC description =
        chainParamSetDesc(CPhysicallyBasedDeferredShadingShader::getParameterDescription(), kMergeRows);
    return &description;
}

CPhysicallyBasedMergeRLR2Shader::~CPhysicallyBasedMergeRLR2Shader() {
    for (uint32_t n = 0; n < 3; ++n) {
        exchange(m_mergeTextures[n], nullptr);
        m_mergeBindings[n] = nullptr;
    }
}

// The result indexes m_mergeTextures and m_mergeBindings alike; -1 makes setTextureImpl pass the
// usage on to the deferred shader.
int32_t CPhysicallyBasedMergeRLR2Shader::mergeIndex(uint32_t usageKind) {
    switch (usageKind) {
    case kUsageMergeEnvironment: return 0;
    case kUsageMergeReflection: return 1;
    case kUsageMergeExtra: return 2;
    default: return -1;
    }
}

void CPhysicallyBasedMergeRLR2Shader::setMergeWord5(uint8_t value) {
    // Word 5 occupies bytes 20 to 23, so shorter sets have no room for it.
    if (parameterSetBytes() >= 24)
        setWord(5, value);
}

// Keeps the third component from 0 up to just under one: -0.5 becomes 0 and 1.0 becomes 0.9999.
void CPhysicallyBasedMergeRLR2Shader::setMergeZ(float value) {
    setMergeComponent(2, value < 0.0f ? 0.0f : value > 0.9999f ? 0.9999f : value);
}

// The member is written first, so the value is kept even while there is no table. The row is sent
// whole, which means a change to one component resends the other three. The index has to be 0 to
// 3.
void CPhysicallyBasedMergeRLR2Shader::setMergeComponent(uint32_t component, float value) {
    m_merge[component] = value;
    if (m_ownTable != nullptr) {
        const uint32_t row = getParameterDescription()->firstRow;
        if (row < m_ownTable->rowCount)
            m_ownTable->setVector4(row, m_merge);
    }
}

void CPhysicallyBasedMergeRLR2Shader::setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding,
                                                     CResource* texture) {
    const int32_t n = mergeIndex(usageKind);
    if (n < 0) {
        CPhysicallyBasedDeferredShadingShader::setTextureImpl(usageKind, binding, texture);
        return;
    }
    exchange(m_mergeTextures[n], texture);
    m_mergeBindings[n] = binding;
}

namespace {

// Address modes U, V and W of the sampler word a texture's binding carries; only a binding the
// texture itself owns is changed.
void setMergeAddressing(CResource* owner, const S_TEXTURE_DATA* binding, uint32_t u, uint32_t v, uint32_t w) {
    // The cast also yields null for a null owner or another kind of resource, and the binding is
    // then left as it is.
    auto* texture = dynamic_cast<CDX11TextureBase*>(owner);
    if (texture == nullptr || binding != &texture->getData())
        return;
    S_TEXTURE_DATA& data = texture->getData();
    // U takes bits 0 and 1, V bits 2 and 3, W bits 4 and 5, and the higher bits survive. Modes 1,
    // 1, 2 give 1 + 4 + 32 = 0x25. The word belongs to the texture, so the change outlasts this
    // draw.
    data.setSamplerWord(uint16_t((data.getSamplerWord() & ~0x3Fu) | (w & 3u) << 4 | (v & 3u) << 2 | (u & 3u)));
}

} // namespace

void CPhysicallyBasedMergeRLR2Shader::apply() {
    // Called here although the parent's apply calls it too, because the lookups below run before
    // the parent's turn.
    commitAndRefresh();
    const int32_t reflection = getRegisterEntry(kUsageMergeReflection);
    if (reflection >= 0 && reflection < int32_t(kSinkSlot))
        setPixelTextureEntry(uint32_t(reflection), m_mergeBindings[1]);
    const int32_t environment = getRegisterEntry(kUsageMergeEnvironment);
    if (environment >= 0 && environment < int32_t(kSinkSlot)) {
        setMergeAddressing(m_mergeTextures[0], m_mergeBindings[0], 1, 1, 2);
        setPixelTextureEntry(uint32_t(environment), m_mergeBindings[0]);
    }
    const int32_t extra = getRegisterEntry(kUsageMergeExtra);
    if (extra >= 0 && extra < int32_t(kSinkSlot)) {
        setMergeAddressing(m_mergeTextures[2], m_mergeBindings[2], 1, 1, 0);
        setPixelTextureEntry(uint32_t(extra), m_mergeBindings[2]);
    }
    CPhysicallyBasedDeferredShadingShader::apply();
}

bool CPhysicallyBasedMergeRLR2Shader::prepareTextureSlots() {
    if (!CPhysicallyBasedDeferredShadingShader::prepareTextureSlots())
        return false;
    // Versions "1000" to "2000", four ASCII digits read as a little-endian word.
    constexpr uint32_t kVersion1000 = 0x30303031u;
    constexpr uint32_t kVersion2000 = 0x30303032u;
    const uint32_t version = m_file != nullptr ? m_file->getSourceVersion() : 0;
    // The first digit lies in the low byte, so this range holds just two words, "1000" and "2000":
    // a version "1500" reads as 0x30303531 and is refused. A null file reads as 0 and is refused
    // as well.
    if (version < kVersion1000 || version > kVersion2000)
        return false;
    m_merge[0] = 1.0f;
    m_merge[1] = 1.0f;
    m_merge[2] = 0.5f;
    m_merge[3] = 1.0f;
    // Component 0 already holds this value; the call is there to send all four defaults to the
    // table. Values set before this point are overwritten.
    setMergeComponent(0, 1.0f);
    return true;
}

bool CPhysicallyBasedMergeRLR2Shader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CPhysicallyBasedDeferredShadingShader::isParameterSetEqual(a, b))
        return false;
    // Words 1 to 4, and 5 where the sets hold it; never past the sets' end.
    const uint32_t bytes = parameterSetBytes();
    // Starts at word 1 because the parent has compared word 0, and compares word 1 even where the
    // file does not use it as a cascade count.
    for (uint32_t word = 1; word <= 5; ++word) {
        if (4 * (word + 1) > bytes)
            break;
        if (std::memcmp(a + 4 * word, b + 4 * word, 4) != 0)
            return false;
    }
    return true;
}

const S_PARAM_SET_DESC* AXPhysicallyBasedStandardShader::getParameterDescription() {
    // Hangs the colour row directly under the standard shader's rows, with no deferred or merge
    // rows in between.
    static const S_PARAM_SET_DESC description =
        chainParamSetDesc(CPhysicallyBasedStandardShader::getParameterDescription(), kColorRows);
    return &description;
}

} // namespace vxgl
