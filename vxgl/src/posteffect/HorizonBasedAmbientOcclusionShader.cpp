// The horizon-based ambient occlusion shader: its key fields, pass list, targets per pass and the
// rows it computes from the camera, the viewport and its parameter layers.
#include "vxgl/posteffect/HorizonBasedAmbientOcclusionShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

namespace {

// Computes ambient occlusion from depth in a chain of passes: optional linear depth, optional
// half-size depth, occlusion, then a blur over rows and one over columns, by pixel or compute
// program. Setters edit plain members or the live parameter set, called the key here.
// getPassCountCommitted() commits the key and builds the pass list, setPass() picks an entry and
// binds its target, apply() binds inputs and fills the rows, and clearPass2() puts state back. The
// list has to be built before setPass(), which refuses an index outside it.
constexpr uint8_t kHbaoComputeStage = 0x20;
constexpr uint8_t kHbaoPixelCompute = PARAM_STAGE_MASK_PIXEL | kHbaoComputeStage;
// The output size is read by the full-screen vertex program as well.
constexpr uint8_t kHbaoAllStages = PARAM_STAGE_MASK_VERTEX | kHbaoPixelCompute;

// The row with the second radius stands last, and the code tests for that row alone to learn that
// the table holds all of them. A row added after it would need that test moved.
const S_PARAM_ROW_DESC kOcclusionRows[] = {
    {"vResolutionParam", kHbaoAllStages, PARAM_TYPE_FLOAT4, 0, 0},
    {"vDepthParam", kHbaoPixelCompute, PARAM_TYPE_FLOAT4, 0, 0},
    {"vViewParam", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vRadiusParam", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 8, 0},
    {"vRayParam", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 8, 0},
    {"vOccParam", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 8, 0},
    {"vBlurParam", kHbaoPixelCompute, PARAM_TYPE_FLOAT4, 0, 0},
    {"nSwitchRef", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_INT, 8, 0},
    {"vRadiusParam2", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 8, 0},
};

// Sampler words: addressing U and V in bits 0-3 (5: both clamped), filters from bit 10.
constexpr uint16_t kHbaoClampUV = 5;
constexpr uint16_t kHbaoLinearFilters = (1u << 10) | (1u << 12);
// Keeps bits 4 to 9 and clears the addressing bits below and the filter bits above, so a new mode
// can be or-ed in without leftovers of the old one.
constexpr uint16_t kHbaoKeepMiddleBits = 0x3F0;
// Gaussian blur terms: log2(e) and 2 sqrt(ln 2).
constexpr float kHbaoGaussLog2e = 1.442695f;
constexpr float kHbaoGaussSharpness = 1.6651093f;
constexpr uint32_t kHbaoNoiseSize = 4;

// Takes the new reference before dropping the old one, so setting the same texture again is
// harmless. Each slot of the shader owns one reference.
template <class T> void hbaoExchange(T*& slot, T* object) {
    if (object != nullptr)
        object->addRef();
    if (slot != nullptr)
        slot->release();
    slot = object;
}

S_TEXTURE_DATA* hbaoData(CDX11Texture* texture) { return texture != nullptr ? &texture->getData() : nullptr; }

// The word is written to the texture's own data, so it outlasts the pass; each pass therefore sets
// the modes it needs again.
void hbaoSetSampler(S_TEXTURE_DATA* binding, uint16_t word) {
    if (binding != nullptr)
        binding->setSamplerWord(word);
}

bool hbaoTableHolds(const CShaderParamBlock* table, uint32_t row) { return table != nullptr && row < table->rowCount; }

// Rounds up so that a partly filled last group is still dispatched: 1921 over 100 gives 20. The
// divisor must not be 0.
uint32_t hbaoCeilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

} // namespace

const S_PARAM_SET_DESC* CHorizonBasedAmbientOcclusionShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description = chainParamSetDesc(nullptr, kOcclusionRows);
    return &description;
}

CHorizonBasedAmbientOcclusionShader::~CHorizonBasedAmbientOcclusionShader() {
    for (CDX11Texture** texture : {&m_depth, &m_normal, &m_extra, &m_noise, &m_linearDepth, &m_halfDepth,
                                   &m_occlusion, &m_halfOcclusion, &m_blurIntermediate, &m_final})
        hbaoExchange(*texture, static_cast<CDX11Texture*>(nullptr));
}

// Returns a small texture of pseudo-random red and green bytes, or null on failure. The caller
// owns the returned reference; setNoiseTexture() takes one of its own.
CDX11Texture* CHorizonBasedAmbientOcclusionShader::createNoiseTexture(CDX11GraphicsDevice* device) {
    if (device == nullptr)
        return nullptr;
    CDX11Texture* texture = device->createTexture(kHbaoNoiseSize, kHbaoNoiseSize, 1, 1, 1);
    if (texture == nullptr)
        return nullptr;
    void* mapped = nullptr;
    const uint32_t pitch = texture->lock(&mapped, 0, 3);
    // A row needs 16 bytes. A lock that yields memory with too small a pitch is still unlocked
    // before the texture is given up.
    if (pitch < kHbaoNoiseSize * 4 || mapped == nullptr) {
        if (mapped != nullptr)
            texture->unlock(0);
        texture->release();
        return nullptr;
    }
    // The fixed seed gives the same pattern on each call. The 32-bit product wraps on purpose and
    // the upper 16 bits are scaled to a byte: the first two draws are 0 and 28, the red and green
    // of the first texel.
    uint32_t x = 1;
    auto next = [&x]() {
        x = 69069u * x + 1u;
        return uint8_t(float(x >> 16) / 65535.0f * 255.0f);
    };
    for (uint32_t row = 0; row < kHbaoNoiseSize; ++row) {
        // Rows are stepped by the pitch, which may be larger than the 16 bytes of texels.
        auto* texel = static_cast<uint8_t*>(mapped) + size_t(row) * pitch;
        for (uint32_t column = 0; column < kHbaoNoiseSize; ++column, texel += 4) {
            // Blue-green-red-alpha order.
            texel[2] = next();
            texel[1] = next();
            texel[0] = 0;
            texel[3] = 0;
        }
    }
    texture->unlock(0);
    texture->getData().setSamplerWord(uint16_t(texture->getSamplerWord() & kHbaoKeepMiddleBits));
    return texture;
}

// ---- key fields ----

int32_t CHorizonBasedAmbientOcclusionShader::keyWord(uint32_t offset, int32_t fallback) const {
    // A key too short for the field, or no live set at all, reads as the fallback, so callers need
    // no length test of their own.
    if (m_liveSet == nullptr || !hasKey(offset, 4))
        return fallback;
    int32_t value;
    std::memcpy(&value, m_liveSet + offset, 4);
    return value;
}

int32_t CHorizonBasedAmbientOcclusionShader::keyByte(uint32_t offset, int32_t fallback) const {
    return m_liveSet != nullptr && hasKey(offset, 1) ? m_liveSet[offset] : fallback;
}

void CHorizonBasedAmbientOcclusionShader::writeKeyWord(uint32_t offset, int32_t value) {
    // Writing the value already there leaves the edited flag alone, which spares a commit of an
    // unchanged key.
    if (m_liveSet == nullptr || !hasKey(offset, 4) || keyWord(offset, 0) == value)
        return;
    std::memcpy(m_liveSet + offset, &value, 4);
    m_flags |= FLAG_PARAMETER_SET_EDITED;
}

void CHorizonBasedAmbientOcclusionShader::writeKeyByte(uint32_t offset, uint8_t value) {
    if (m_liveSet == nullptr || !hasKey(offset, 1) || m_liveSet[offset] == value)
        return;
    m_liveSet[offset] = value;
    m_flags |= FLAG_PARAMETER_SET_EDITED;
}

void CHorizonBasedAmbientOcclusionShader::setLinearDepthPass(bool on) {
    writeKeyByte(0, on ? 1 : 0);
    // Switching one of bytes 0 and 32 off switches the other on, here and in setKeyField32(), so
    // these two setters never leave both off.
    if (!on && parameterSetBytes() > 35)
        writeKeyByte(32, 1);
}

void CHorizonBasedAmbientOcclusionShader::setKeyField32(bool on) {
    writeKeyByte(32, on ? 1 : 0);
    if (!on)
        writeKeyByte(0, 1);
}

void CHorizonBasedAmbientOcclusionShader::refreshNormalKey() {
    // The key holds the mode only while a normal texture is set and normals are in use, otherwise
    // 0. The mode itself stays in the member, so it comes back when both conditions hold again.
    writeKeyWord(4, m_normal != nullptr && getUseNormals() ? m_normalMode : 0);
}

void CHorizonBasedAmbientOcclusionShader::setUseNormals(bool on) {
    // This word has to be written first, because the refresh reads the switch to choose the mode.
    writeKeyWord(12, on ? 1 : 0);
    refreshNormalKey();
}

void CHorizonBasedAmbientOcclusionShader::setNormalInput(CDX11Texture* texture, int32_t mode) {
    hbaoExchange(m_normal, texture);
    m_normalMode = mode;
    refreshNormalKey();
}

void CHorizonBasedAmbientOcclusionShader::setNormalMode(int32_t mode) {
    m_normalMode = mode;
    refreshNormalKey();
}

void CHorizonBasedAmbientOcclusionShader::setRayCount(int32_t count, bool dynamic) {
    m_rayCount = count;
    m_rayDynamic = dynamic;
    // A dynamic count leaves 0 in the key, so changing it does not alter the key; the number
    // reaches the program through the ray row instead.
    writeKeyWord(8, dynamic ? 0 : count);
}

void CHorizonBasedAmbientOcclusionShader::setBlurKernel(int32_t width, bool dynamic) {
    width = std::min(width, kMaxKernelWidth);
    if (getGaussianBlur()) {
        // A Gaussian width has to be a multiple of four plus one and is rounded up: 6, 7 and 8 all
        // become 9, while 5 stays. Without Gaussian blur it only has to be odd, so 6 becomes 7.
        if (((width - 1) & 3) != 0)
            width = ((width + 2) & ~3) + 1;
    } else if ((width & 1) == 0) {
        ++width;
    }
    m_blurWidth = width;
    m_blurDynamic = dynamic;
    writeKeyWord(16, dynamic ? 0 : width);
}

void CHorizonBasedAmbientOcclusionShader::setGaussianBlur(bool on) {
    writeKeyByte(20, on ? 1 : 0);
    // Only switching on needs the width rounded again; a width that fits the Gaussian rule is
    // already odd.
    if (on)
        setBlurKernel(m_blurWidth, m_blurDynamic);
}

// ---- values ----

void CHorizonBasedAmbientOcclusionShader::setSwitchRef(uint32_t layer, int32_t value) {
    if (layer >= kLayers)
        return;
    m_switchRef[layer] = value;
    // The array is the bound source of the row, so one changed element is marked and nothing is
    // copied here. Without a table the value just waits in the member.
    if (hbaoTableHolds(m_ownTable, ROW_RADIUS2))
        m_ownTable->markRangeDirty(ROW_SWITCH_REF, layer, 1);
}

void CHorizonBasedAmbientOcclusionShader::setLayerValue(uint32_t layer, LayerValue which, float value) {
    if (layer >= kLayers)
        return;
    // Nothing is marked dirty here: applyOcclusionRows() rebuilds its rows from the layers in each
    // occlusion pass. The step count is cut to a whole number, so 7.9 becomes 7.
    S_LAYER& l = m_layers[layer];
    switch (which) {
    case LAYER_RADIUS: l.radius = value; break;
    case LAYER_MAX_RADIUS_RATE: l.maxRadiusRate = value; break;
    case LAYER_STEP_COUNT: l.stepCount = int32_t(value); break;
    case LAYER_ANGLE_BIAS: l.angleBias = value; break;
    case LAYER_CONTRAST: l.contrast = value; break;
    case LAYER_MAX_OCCLUSION: l.maxOcclusion = value; break;
    case LAYER_SECOND_RADIUS: l.secondRadius = value; break;
    case LAYER_RAMP_START: l.rampStart = value; break;
    case LAYER_RAMP_END: l.rampEnd = value; break;
    }
}

void CHorizonBasedAmbientOcclusionShader::setAllLayers(LayerValue which, float value) {
    for (uint32_t layer = 0; layer < kLayers; ++layer)
        setLayerValue(layer, which, value);
}

void CHorizonBasedAmbientOcclusionShader::setSecondRadiusRampRange(float start, float end) {
    setAllLayers(LAYER_RAMP_START, start);
    setAllLayers(LAYER_RAMP_END, end);
}

void CHorizonBasedAmbientOcclusionShader::setCamera(const S_CAMERA& camera, const S_VIEWPORT& viewport) {
    const bool reversed = (camera.flags & S_CAMERA::kReversedDepth) != 0;
    // After the swap n is the plane at the viewport's minimum depth and f the one at its maximum,
    // so one formula serves both depth directions.
    const float n = reversed ? camera.farPlane : camera.nearPlane;
    const float f = reversed ? camera.nearPlane : camera.farPlane;
    const float d0 = viewport.minDepth;
    const float d1 = viewport.maxDepth;
    const float d = (d1 - d0) * f * n;
    // The first two values give the reciprocal of the view distance as depth * x + y. With planes
    // 1 and 100 and a 0 to 1 depth range they are -0.99 and 1: depth 0 gives 1 and depth 1 gives
    // 0.01, that is distance 100.
    m_depthParam[0] = -(f - n) / d;
    m_depthParam[1] = (d1 * f - d0 * n) / d;
    m_depthParam[2] = camera.farPlane * 0.9997f;
    m_depthParam[3] = 0.0f;
    const float t = std::tan(camera.fov * 0.5f);
    const float a = camera.aspect;
    // Scale and offset from a 0 to 1 texture coordinate to the view plane at distance 1: u runs
    // from -t * a to t * a, and v from t down to -t. applyOcclusionRows() divides by the third
    // value, so a camera has to be set before the occlusion pass.
    m_viewParam[0] = 2.0f * t * a;
    m_viewParam[1] = -2.0f * t;
    m_viewParam[2] = -t * a;
    m_viewParam[3] = t;
    // apply() does not send these two rows, so a camera set while there is no table has to be set
    // again once there is one.
    if (hbaoTableHolds(m_ownTable, ROW_RADIUS2)) {
        m_ownTable->setVector4(ROW_DEPTH, m_depthParam);
        m_ownTable->setVector4(ROW_VIEW, m_viewParam);
    }
}

// ---- inputs and targets ----

void CHorizonBasedAmbientOcclusionShader::setDepthInput(CDX11Texture* texture) { hbaoExchange(m_depth, texture); }
void CHorizonBasedAmbientOcclusionShader::setExtraInput(CDX11Texture* texture) { hbaoExchange(m_extra, texture); }
void CHorizonBasedAmbientOcclusionShader::setNoiseTexture(CDX11Texture* texture) { hbaoExchange(m_noise, texture); }
// With providedElsewhere the pass that would fill the target is left out of the list, but later
// passes still read the texture, so its contents have to be ready by then.
void CHorizonBasedAmbientOcclusionShader::setLinearDepthTarget(CDX11Texture* target, bool providedElsewhere) {
    hbaoExchange(m_linearDepth, target);
    m_linearDepthElsewhere = providedElsewhere;
}
void CHorizonBasedAmbientOcclusionShader::setHalfDepthTarget(CDX11Texture* target, bool providedElsewhere) {
    hbaoExchange(m_halfDepth, target);
    m_halfDepthElsewhere = providedElsewhere;
}
void CHorizonBasedAmbientOcclusionShader::setOcclusionTarget(CDX11Texture* target) { hbaoExchange(m_occlusion, target); }
void CHorizonBasedAmbientOcclusionShader::setHalfOcclusionTarget(CDX11Texture* target) {
    hbaoExchange(m_halfOcclusion, target);
}
void CHorizonBasedAmbientOcclusionShader::setBlurIntermediateTarget(CDX11Texture* target) {
    hbaoExchange(m_blurIntermediate, target);
}
// Used by the compute blur alone; without it the pass list falls back to the pixel blur, whose
// last pass draws into the target the caller has bound.
void CHorizonBasedAmbientOcclusionShader::setFinalOcclusionTarget(CDX11Texture* target) {
    hbaoExchange(m_final, target);
}

// ---- passes ----

uint32_t CHorizonBasedAmbientOcclusionShader::getPassCountCommitted() {
    CShader::getPassCountCommitted();
    // The key is committed before the list is built from its fields. The list has three passes at
    // least, and five when linear depth and half depth are both made here.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    m_passCount = 0;
    if (getLinearDepthPass() && !m_linearDepthElsewhere)
        m_passes[m_passCount++] = PASS_LINEAR_DEPTH;
    if (m_halfResolution && !m_halfDepthElsewhere)
        m_passes[m_passCount++] = PASS_HALF_DEPTH;
    m_passes[m_passCount++] = PASS_OCCLUSION;
    const bool compute = m_computeBlur && m_final != nullptr;
    m_passes[m_passCount++] = compute ? PASS_COMPUTE_ROWS : PASS_BLUR_ROWS;
    m_passes[m_passCount++] = compute ? PASS_COMPUTE_COLUMNS : PASS_BLUR_COLUMNS;
    return m_passCount;
}

void CHorizonBasedAmbientOcclusionShader::flushDeferredParameters() {
    // An empty list makes setPass() refuse every index until the passes are counted again.
    m_passCount = 0;
    CShader::flushDeferredParameters();
}

CDX11Texture* CHorizonBasedAmbientOcclusionShader::passTarget(int32_t pass) const {
    switch (pass) {
    case PASS_LINEAR_DEPTH: return m_depth != nullptr ? m_linearDepth : nullptr;
    case PASS_HALF_DEPTH: {
        // The half depth is made from linear depth when that pass is on, otherwise from the scene
        // depth. A missing input returns null, which makes setPass() fail before anything is
        // bound.
        const bool input = getLinearDepthPass() ? m_linearDepth != nullptr : m_depth != nullptr;
        return input ? m_halfDepth : nullptr;
    }
    case PASS_OCCLUSION:
    // The compute column pass writes through an unordered view, yet it also gets this target
    // pushed; the texture is not among that pass's blur inputs.
    case PASS_COMPUTE_COLUMNS: return m_halfResolution ? m_halfOcclusion : m_occlusion;
    case PASS_BLUR_ROWS: return m_blurIntermediate;
    default: return nullptr;
    }
}

bool CHorizonBasedAmbientOcclusionShader::begin() {
    if (!CShader::begin())
        return false;
    for (uint32_t n = 0; n < kPixelTextureSlots; ++n)
        setPixelTextureEntry(n, unchangedTexture());
    return true;
}

bool CHorizonBasedAmbientOcclusionShader::setPass(int32_t index) {
    if (index < 0 || uint32_t(index) >= m_passCount || m_context == nullptr)
        return false;
    // The index counts positions in the list. With linear depth and half depth left out, index 0
    // is the occlusion pass.
    const int32_t pass = m_passes[index];
    const S_VIEWPORT viewport = m_context->getViewport();
    // Viewport and blend state are read before the push below, so clearPass2() can return to what
    // the caller had.
    m_savedViewport[0] = viewport.width;
    m_savedViewport[1] = viewport.height;
    m_savedViewport[2] = viewport.x;
    m_savedViewport[3] = viewport.y;
    m_savedDepthRange[0] = viewport.minDepth;
    m_savedDepthRange[1] = viewport.maxDepth;
    const auto& cache = m_context->getRecordCache();
    m_savedDepthTest = cache.depthTest;
    m_savedWriteMask = cache.writeMask[0];
    m_savedBlend = cache.blendEnable[0];
    m_pushed = false;
    // The pixel column pass draws into the caller's own target and the compute row pass has no
    // colour target, so neither pushes one.
    if (pass != PASS_BLUR_COLUMNS && pass != PASS_COMPUTE_ROWS) {
        CDX11Texture* target = passTarget(pass);
        CDX11Surface* surface = target != nullptr ? target->getSurface(0) : nullptr;
        if (surface == nullptr || !m_context->pushColorTargets(&surface, 1, true, 0, 0))
            return false;
        m_pushed = true;
    }
    // The last pixel pass keeps the caller's write mask and blending, so the result can be blended
    // onto the scene; it only turns the depth test off.
    if (pass != PASS_BLUR_COLUMNS) {
        m_context->setColorWriteMask(0, true, true, true, true);
        m_context->setBlendEnable(0, false);
    } else {
        m_context->setDepthTestEnable(false);
    }
    if (!CShader::setPass(pass)) {
        if (m_pushed)
            m_context->popRenderTargets(0);
        m_pushed = false;
        return false;
    }
    m_pass = pass;
    return true;
}

void CHorizonBasedAmbientOcclusionShader::clearPass2() {
    CShader::clearPass2();
    // The pass is cleared at once, so a second call, or one after a failed first setPass(),
    // restores nothing.
    const int32_t pass = m_pass;
    m_pass = -1;
    if (m_context == nullptr || pass < 0)
        return;
    // The next pass reads what this one wrote. Direct3D 11 does not allow a resource to be bound
    // for reading and writing together, so inputs and output are detached here.
    if (isComputePass(pass)) {
        m_context->setTexture(5, m_computeDepthSlot, nullptr);
        m_context->setTexture(5, m_computeBlurSlot, nullptr);
        m_context->setComputeUnorderedView(0, nullptr);
    }
    if (m_pushed)
        m_context->popRenderTargets(pass == PASS_COMPUTE_COLUMNS ? 0 : 1);
    m_pushed = false;
    // setPass() changed only the depth test for this pass, so that is all there is to restore.
    if (pass == PASS_BLUR_COLUMNS) {
        m_context->setDepthTestEnable(m_savedDepthTest);
        return;
    }
    // Bits 0 to 3 of the saved mask stand for the four channels in order; a mask of 5 enables the
    // first and third.
    m_context->setColorWriteMask(0, (m_savedWriteMask & 1) != 0, (m_savedWriteMask & 2) != 0,
                                 (m_savedWriteMask & 4) != 0, (m_savedWriteMask & 8) != 0);
    m_context->setBlendEnable(0, m_savedBlend);
    m_context->setViewport(S_VIEWPORT{m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3],
                                      m_savedDepthRange[0], m_savedDepthRange[1]});
}

void CHorizonBasedAmbientOcclusionShader::bindInput(uint32_t usage, int32_t computeSlot, bool compute,
                                                   S_TEXTURE_DATA* binding) {
    // Compute inputs go straight to the context, while pixel inputs become table entries that the
    // base apply binds later. A slot or register out of range is skipped without an error.
    if (compute) {
        if (computeSlot >= 0 && computeSlot < int32_t(kSinkSlot) && m_context != nullptr)
            m_context->setTexture(5, uint32_t(computeSlot), binding);
        return;
    }
    const int32_t entry = getRegisterEntry(usage);
    if (entry >= 0 && entry < int32_t(kPixelTextureSlots))
        setPixelTextureEntry(uint32_t(entry), binding);
}

void CHorizonBasedAmbientOcclusionShader::applyOcclusionRows(float w, float h) {
    CShaderParamBlock* table = m_ownTable;
    const uint32_t bytes = parameterSetBytes();
    // Keys under 52 bytes have no layer count field and use two layers.
    const uint32_t layers = bytes > 51 ? uint32_t(std::clamp(getLayerCount(), 1, int32_t(kLayers))) : 2u;
    const int32_t mode = bytes > 43 ? getLayerMode() : 0;
    // Each pair of mode bits says whether one group of rows varies by layer. Mode 5 with four
    // layers fills four radius rows and four ray rows but one occlusion row.
    const uint32_t radiusRows = (mode & 3) != 0 ? layers : 1;
    const uint32_t rayRows = (mode & 0xC) != 0 ? layers : 1;
    const uint32_t occlusionRows = (mode & 0x30) != 0 ? layers : 1;
    // A noise texture of no width or height counts as one texel.
    const float noiseW = m_noise != nullptr ? float(std::max<uint32_t>(m_noise->getWidth(), 1)) : 1.0f;
    const float noiseH = m_noise != nullptr ? float(std::max<uint32_t>(m_noise->getHeight(), 1)) : 1.0f;
    for (uint32_t i = 0; i < radiusRows; ++i) {
        const float r = m_layers[i].radius;
        // The row holds the squared radius, its negative reciprocal, the radius in pixels at
        // distance 1 and the pixel limit. Radius 2, width 1920 and a half extent of 1 give 1920
        // pixels, so 192 at distance 10. The radius must not be 0.
        m_radius[i][0] = r * r;
        m_radius[i][1] = -1.0f / (r * r);
        m_radius[i][2] = -0.5f * r * w / m_viewParam[2];
        m_radius[i][3] = std::min(w, h) * m_layers[i].maxRadiusRate;
    }
    for (uint32_t i = 0; i < rayRows; ++i) {
        m_ray[i][0] = float(m_rayCount);
        m_ray[i][1] = float(m_layers[i].stepCount);
        m_ray[i][2] = 1.0f / float(m_rayCount);
        m_ray[i][3] = std::tan(m_layers[i].angleBias);
    }
    for (uint32_t i = 0; i < occlusionRows; ++i) {
        m_occlusionParam[i][0] = m_layers[i].contrast;
        m_occlusionParam[i][1] = m_layers[i].maxOcclusion;
        // The number of times the noise repeats across the output: 1920 pixels over a 4 texel
        // noise gives 480.
        m_occlusionParam[i][2] = w / noiseW;
        m_occlusionParam[i][3] = h / noiseH;
    }
    table->markRangeDirty(ROW_RADIUS, 0, radiusRows);
    table->markRangeDirty(ROW_RAY, 0, rayRows);
    table->markRangeDirty(ROW_OCCLUSION, 0, occlusionRows);
    if (bytes >= 64 && getSecondRadiusRamp()) {
        for (uint32_t i = 0; i < radiusRows; ++i) {
            const S_LAYER& l = m_layers[i];
            // With a ramp from 10 to 30 this is -0.05 and the fourth value -0.5, so k * rampStart
            // - k * z rises from 0 at 10 to 1 at 30. The two ends must differ.
            const float k = -1.0f / (l.rampEnd - l.rampStart);
            m_radius2[i][0] = l.radius;
            m_radius2[i][1] = l.secondRadius;
            m_radius2[i][2] = k;
            m_radius2[i][3] = k * l.rampStart;
        }
        table->markRangeDirty(ROW_RADIUS2, 0, radiusRows);
    }
}

void CHorizonBasedAmbientOcclusionShader::apply() {
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    const int32_t pass = m_pass;
    const bool compute = isComputePass(pass);
    const uint32_t bytes = parameterSetBytes();
    const bool gaussian = getGaussianBlur();
    // The shader prepares its texture slots before it fills the register map from the pass's
    // texture block, so the lookup made then finds neither compute slot: a compute pass looks
    // them up again from the map its pass selected, or its blur would read no input.
    if (compute)
        lookUpComputeSlots();

    // The depth the pass reads. The occlusion program reads it as a storage image, which only a
    // target made for unordered access can be: the half depth or the linear depth, never the scene
    // depth-stencil. The occlusion renderer always sets one of the two (half resolution and the
    // linear-depth pass both on); with both off the pass would be given the scene depth and the
    // executor would refuse its draw.
    CDX11Texture* depth = nullptr;
    if (pass == PASS_LINEAR_DEPTH)
        depth = m_depth;
    else if (pass == PASS_OCCLUSION && m_halfResolution)
        depth = m_halfDepth;
    else
        depth = getLinearDepthPass() ? m_linearDepth : m_depth;
    // Linear filtering is on in the occlusion pass when key field 32 is off, and in the blur
    // passes when the blur is Gaussian. The comparison relies on the blur passes, pixel and
    // compute, being numbered after the others.
    const bool filtered = pass == PASS_OCCLUSION ? bytes > 35 && !getKeyField32() : pass >= PASS_BLUR_ROWS && gaussian;
    S_TEXTURE_DATA* depthData = hbaoData(depth);
    if (depthData != nullptr)
        hbaoSetSampler(depthData, uint16_t((depthData->getSamplerWord() & kHbaoKeepMiddleBits) | kHbaoClampUV |
                                       (filtered ? kHbaoLinearFilters : 0)));
    bindInput(kUsageDepth, int32_t(m_computeDepthSlot), compute, depthData);

    S_TEXTURE_DATA* normal = hbaoData(m_normal);
    if (normal != nullptr)
        hbaoSetSampler(normal, uint16_t((normal->getSamplerWord() & kHbaoKeepMiddleBits) | kHbaoClampUV));
    bindInput(kUsageNormal, -1, false, normal);
    // Without an extra input its entry keeps the unchanged mark from begin(), whereas a missing
    // normal or noise texture is written as null.
    if (m_extra != nullptr)
        bindInput(kUsageExtra, -1, false, hbaoData(m_extra));
    S_TEXTURE_DATA* noise = hbaoData(m_noise);
    // No clamp bits are added here, unlike for the other inputs, because the noise is repeated
    // across the output.
    if (noise != nullptr)
        hbaoSetSampler(noise, uint16_t(noise->getSamplerWord() & kHbaoKeepMiddleBits));
    bindInput(kUsageNoise, -1, false, noise);

    if (pass >= PASS_BLUR_ROWS) {
        CDX11Texture* occlusion = m_halfResolution ? m_halfOcclusion : m_occlusion;
        // The row passes read the raw occlusion, the column passes what the row pass left in the
        // intermediate texture.
        CDX11Texture* source = pass == PASS_BLUR_ROWS || pass == PASS_COMPUTE_ROWS ? occlusion : m_blurIntermediate;
        S_TEXTURE_DATA* blur = hbaoData(source);
        if (blur != nullptr)
            hbaoSetSampler(blur, uint16_t((blur->getSamplerWord() & kHbaoKeepMiddleBits) | kHbaoClampUV |
                                      (gaussian ? kHbaoLinearFilters : 0)));
        bindInput(kUsageBlur, int32_t(m_computeBlurSlot), compute, blur);
    }

    // A size of 1 by 1 stands in when there is no output or context, so the reciprocals below stay
    // finite.
    float w = 1.0f, h = 1.0f;
    if (compute) {
        CDX11Texture* output = pass == PASS_COMPUTE_ROWS ? m_blurIntermediate : m_final;
        if (output != nullptr && m_context != nullptr) {
            // The output may still be bound as an input from earlier work, so it is detached
            // before it is bound for writing.
            m_context->unbindTexture(output->getData().resource);
            m_context->setComputeUnorderedView(0, output->getData().unorderedView);
            w = float(output->getWidth());
            h = float(output->getHeight());
        }
    } else if (m_context != nullptr) {
        // setPass() has already pushed the target, so this is the size of the pass, not the size
        // saved for the caller.
        const S_VIEWPORT viewport = m_context->getViewport();
        w = float(viewport.width);
        h = float(viewport.height);
    }
    if (hbaoTableHolds(m_ownTable, ROW_RADIUS2)) {
        const float resolution[4] = {w, h, 1.0f / w, 1.0f / h};
        m_ownTable->setVector4(ROW_RESOLUTION, resolution);
        if (pass == PASS_OCCLUSION)
            applyOcclusionRows(w, h);
        if (pass >= PASS_BLUR_ROWS) {
            const int32_t r = (m_blurWidth - 1) / 2;
            // Width 9 gives radius 4 and sigma 2.5, so the falloff is 1 / 12.5 = 0.08. The
            // Gaussian factor raises it to about 0.115, which lets a power of two stand for the
            // power of e.
            const float sigma = float(r + 1) * 0.5f;
            const float g = gaussian ? kHbaoGaussLog2e : 1.0f;
            const float s = gaussian ? kHbaoGaussSharpness : 1.0f;
            const float blur[4] = {float(r), g / (2.0f * sigma * sigma), s * m_blurSharpness, 0.0f};
            m_ownTable->setVector4(ROW_BLUR, blur);
        }
    }
    // The base call comes after the entries and rows are filled and before the two rebinds below,
    // which would otherwise be overwritten by its bindings.
    CShader::apply();
    if (m_context == nullptr)
        return;
    // Only the scene depth itself is bound again under the other view format; a linear or half
    // depth keeps its own.
    if (depth != nullptr && depth == m_depth && m_depthViewFormat != kKeepDepthView) {
        const int32_t entry = getRegisterEntry(compute ? kUsageComputeDepth : kUsageDepth);
        if (entry >= 0 && entry < int32_t(kSinkSlot))
            m_context->setTextureAs(compute ? 5 : 4, uint32_t(entry), depthData, m_depthViewFormat);
    }
    // Mode 4 reads the extra input (the scene depth-stencil) through its shader view, the depth
    // resource, bound again after the base's bindings.
    if (bytes >= 48 && getExtraInputMode() == 4 && m_extra != nullptr) {
        const int32_t entry = getRegisterEntry(kUsageExtra);
        if (entry >= 0 && entry < int32_t(kSinkSlot))
            m_context->setTexture(4, uint32_t(entry), hbaoData(m_extra));
    }
}

bool CHorizonBasedAmbientOcclusionShader::getDispatchSize(uint32_t* x, uint32_t* y, uint32_t* z) const {
    if (m_pass == PASS_COMPUTE_ROWS && m_blurIntermediate != nullptr) {
        *x = hbaoCeilDiv(m_blurIntermediate->getWidth(), kComputeGroupWidth);
        *y = m_blurIntermediate->getHeight();
        *z = 1;
        return true;
    }
    // Columns swap the axes: groups run along the height, with one line of groups per pixel of
    // width. A 1920 by 1080 target has y 1080 in the row pass and 1920 here. Other passes return
    // false and leave the outputs unset.
    if (m_pass == PASS_COMPUTE_COLUMNS && m_final != nullptr) {
        *x = hbaoCeilDiv(m_final->getHeight(), kComputeGroupWidth);
        *y = m_final->getWidth();
        *z = 1;
        return true;
    }
    return false;
}

bool CHorizonBasedAmbientOcclusionShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    if (hbaoTableHolds(m_ownTable, ROW_RADIUS2)) {
        // The rows take their data from these member arrays, so later code edits the arrays and
        // marks ranges dirty.
        m_ownTable->bindArraySource(ROW_RADIUS, m_radius, sizeof(m_radius));
        m_ownTable->bindArraySource(ROW_RADIUS2, m_radius2, sizeof(m_radius2));
        m_ownTable->bindArraySource(ROW_RAY, m_ray, sizeof(m_ray));
        m_ownTable->bindArraySource(ROW_OCCLUSION, m_occlusionParam, sizeof(m_occlusionParam));
        m_ownTable->bindArraySource(ROW_SWITCH_REF, m_switchRef, sizeof(m_switchRef));
    }
    lookUpComputeSlots();
    return true;
}

void CHorizonBasedAmbientOcclusionShader::lookUpComputeSlots() {
    const int32_t depthSlot = getRegisterEntry(kUsageComputeDepth);
    const int32_t blurSlot = getRegisterEntry(kUsageBlur);
    // 16 stands for a register that was not found or is out of range.
    m_computeDepthSlot = depthSlot >= 0 && depthSlot < int32_t(kSinkSlot) ? uint32_t(depthSlot) : 16;
    m_computeBlurSlot = blurSlot >= 0 && blurSlot < int32_t(kSinkSlot) ? uint32_t(blurSlot) : 16;
}

bool CHorizonBasedAmbientOcclusionShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    if (a == nullptr || b == nullptr)
        return a == b;
    const uint32_t size = parameterSetBytes();
    auto same = [&](uint32_t offset, uint32_t width) { return std::memcmp(a + offset, b + offset, width) == 0; };
    // Fields are compared one by one, so the filler bytes after single-byte fields, such as 1 to 3
    // and 21 to 23, cannot make equal keys differ.
    if (!same(0, 1) || !same(4, 16) || !same(20, 1))
        return false;
    // Shorter keys lack the later fields, so each group is compared only when the size covers it;
    // reading on would run past the end of both sets.
    if (size > 31 && !same(24, 8))
        return false;
    if (size > 39 && (!same(32, 1) || !same(36, 1)))
        return false;
    if (size > 47 && !same(40, 8))
        return false;
    if (size > 55 && !same(48, 8))
        return false;
    if (size > 59 && !same(56, 1))
        return false;
    return size <= 63 || same(60, 1);
}

} // namespace vxgl
