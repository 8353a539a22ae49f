// Parameter records of the framework's shader classes.
#include "ambrix/shader/FrameworkShaders.h"

#include "ambrix/env/EnvData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/Surface.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace ambrix {

namespace {

using vxgl::S_PARAM_ROW_DESC;
using vxgl::S_PARAM_SET_DESC;

// Supplies the parameter rows of four shader classes and the state that three of them keep or
// write around a draw. The outline, effect and eye shaders chain their row onto an engine shader's
// set, while the skin shader starts a set of its own. The skin shader's setters store values in
// members and rebuild the blur kernel; its apply then writes most of them to the parameter table
// before the base class applies. Its reset, run from prepareTextureSlots, has to come before that,
// because it binds the kernel and the matrix to their rows.
const S_PARAM_ROW_DESC kColorRows[] = {
    {"cvColor", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT4, 0, 0}};
const S_PARAM_ROW_DESC kHdrRangeRows[] = {
    {"HdrRangeInv", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT, 0, 0}};
// The skin shader reaches these rows by ROW_ index and not by name, so their order here has to
// agree with those constants.
const S_PARAM_ROW_DESC kS4SkinRows[] = {
    {"vCamRange", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT4, 0, 0},
    {"uvOffset", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT2, 0, 0},
    {"kernel", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT4, 40, 0},
    {"samplenum", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_INT, 0, 0},
    {"sssWidth", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT, 0, 0},
    {"scnInvScl", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT, 0, 0},
    {"mV2W", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT4X4, 0, 0},
    {"vTexcoordOfs", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT4, 0, 0},
};

// The skin profile: five Gaussians of variance v at weights w.
constexpr float kProfileWeights[5] = {0.100f, 0.118f, 0.113f, 0.358f, 0.078f};
// Entry k belongs to weight k. The weights add up to 0.767 and not to 1, which does not matter to
// the kernel because buildKernel divides each colour channel by its own sum.
constexpr float kProfileVariances[5] = {0.0484f, 0.187f, 0.567f, 1.99f, 7.41f};
constexpr float kFalloffEpsilon = 0.001f;
// One falloff per colour channel; a larger one spreads the profile further. At distance 1 the
// first channel evaluates it at about 1.0, the second at 1 / 0.371, about 2.7. The fourth entry is
// not used by buildKernel.
constexpr float kDefaultFalloff[4] = {1.0f, 0.37f, 0.3f, 0.0f};
constexpr float kDefaultStrength[4] = {0.47f, 0.41f, 0.28f, 0.0f};
constexpr float kDefaultScatterWidth = 0.012f;

float skinProfile(float r, float falloff) {
    // The epsilon keeps the divisor above zero when a channel's falloff is 0.
    const float x = r / (kFalloffEpsilon + falloff);
    float sum = 0.0f;
    for (int k = 0; k < 5; ++k) {
        const float v = kProfileVariances[k];
        sum += kProfileWeights[k] * std::exp(-x * x / (2.0f * v)) / (2.0f * 3.14159265f * v);
    }
    return sum;
}

} // namespace

const S_PARAM_SET_DESC* AXOutlineShader::getParameterDescription() {
    // Built on the first call and kept for the life of the program, so the returned pointer stays
    // valid.
    static const S_PARAM_SET_DESC description =
        vxgl::chainParamSetDesc(vxgl::COutlineShader::getParameterDescription(), kColorRows);
    return &description;
}

// Copies a record into the shader's outline parameters, or writes neutral values when there is
// none. The record is read during the call and its pointer is not stored here.
void AXOutlineShader::setOutlineParameters(const EnvOutline* record) {
    if (record != nullptr) {
        const float intensity[2] = {record->intensityMin, record->intensityMax};
        setParameterByName("vOLIntensity", vxgl::PARAM_TYPE_FLOAT2, 1, intensity);
        setParameterByName("fOLThicknessConstantRatio", vxgl::PARAM_TYPE_FLOAT, 1, &record->thicknessConstantRatio);
        setParameterByName("fOLZDecayRatio", vxgl::PARAM_TYPE_FLOAT, 1, &record->zDecayRatio);
        setParameterByName("fOLLtEfFade", vxgl::PARAM_TYPE_FLOAT, 1, &record->lightEffectFade);
        setParameterByName("vOLAmbEfScaler", vxgl::PARAM_TYPE_FLOAT3, 1, record->ambientLightEffectScaler);
        setParameterByName("vOLLPVEfScaler", vxgl::PARAM_TYPE_FLOAT3, 1, record->lpvEffectScaler);
        setParameterByName("vOLColorScaler", vxgl::PARAM_TYPE_FLOAT3, 1, record->colorScaler);
        setParameterByName("fOLCSatFade", vxgl::PARAM_TYPE_FLOAT, 1, &record->colorSaturationFade);
        return;
    }
    // This branch writes six of the eight parameters; vOLColorScaler and fOLCSatFade keep what
    // they hold.
    const float intensity[2] = {0.0f, 1.0f};
    const float zero = 0.0f;
    const float ambient[3] = {0.0f, 0.0f, 0.0f};
    const float lpv[3] = {0.0f, 0.0f, 1.0f};
    setParameterByName("vOLIntensity", vxgl::PARAM_TYPE_FLOAT2, 1, intensity);
    setParameterByName("fOLThicknessConstantRatio", vxgl::PARAM_TYPE_FLOAT, 1, &zero);
    setParameterByName("fOLZDecayRatio", vxgl::PARAM_TYPE_FLOAT, 1, &zero);
    setParameterByName("fOLLtEfFade", vxgl::PARAM_TYPE_FLOAT, 1, &zero);
    setParameterByName("vOLAmbEfScaler", vxgl::PARAM_TYPE_FLOAT3, 1, ambient);
    setParameterByName("vOLLPVEfScaler", vxgl::PARAM_TYPE_FLOAT3, 1, lpv);
}

bool AXOutlineShader::prepareTextureSlots() {
    const bool prepared = vxgl::COutlineShader::prepareTextureSlots();
    // The defaults go in before the outline values, so that the values written by the null branch
    // are the ones that remain.
    applyParameterDefaults();
    setOutlineParameters(nullptr);
    return prepared;
}

// Draws the hull with the opposite faces culled. The current mode is remembered first, so
// clearPass has to run before the next setPass, or the flipped mode would be remembered as the one
// to restore.
bool AXOutlineShader::setPass(int32_t pass) {
    vxgl::CDX11SynergisticGraphicsContext* context = getContext();
    m_keptCullMode = context != nullptr ? context->getRecordCache().cullMode : 0;
    // Nothing culled: the hull would cover the model itself.
    if (m_keptCullMode == 1)
        return false;
    if (context != nullptr) {
        // Mode 2 becomes 3, and any other mode that gets here becomes 2.
        context->setCullMode(m_keptCullMode == 2 ? 3 : 2);
        m_cullSwitched = true;
    }
    return vxgl::COutlineShader::setPass(pass);
}

void AXOutlineShader::clearPass() {
    vxgl::CDX11SynergisticGraphicsContext* context = getContext();
    // Only a pass that switched the mode puts it back.
    if (context != nullptr && m_cullSwitched)
        context->setCullMode(m_keptCullMode);
    // Cleared so that a second clearPass, or one after a refused pass, leaves the cull mode alone.
    m_cullSwitched = false;
    vxgl::COutlineShader::clearPass();
}

const S_PARAM_SET_DESC* AXEffectShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description = vxgl::chainParamSetDesc(
        vxgl::CVXGLPhysicallyBasedEffectShader::getParameterDescription(), kHdrRangeRows);
    return &description;
}

bool AXEffectShader::prepareTextureSlots() {
    if (!vxgl::CVXGLPhysicallyBasedEffectShader::prepareTextureSlots())
        return false;
    // Written after the base class has succeeded, so HdrRangeInv starts at 1 until a caller sets
    // another value.
    const float one = 1.0f;
    setParameterByName("HdrRangeInv", vxgl::PARAM_TYPE_FLOAT, 1, &one);
    return true;
}

const S_PARAM_SET_DESC* AXEyeTShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description =
        vxgl::chainParamSetDesc(vxgl::CTwinkleEyeTranslucenceShader::getParameterDescription(), kColorRows);
    return &description;
}

const S_PARAM_SET_DESC* AXS4SkinShader::getParameterDescription() {
    // The null parent means that no inherited rows come before these.
    static const S_PARAM_SET_DESC description = vxgl::chainParamSetDesc(nullptr, kS4SkinRows);
    return &description;
}

// ---- the S4 skin shader ----

AXS4SkinShader::~AXS4SkinShader() {
    // Gives back the references taken in setTextureImpl; the binding pointers carry no count of
    // their own.
    for (Input& input : m_inputs) {
        if (input.texture != nullptr)
            input.texture->release();
        input = Input{};
    }
}

// Drops the inputs and restores the defaults. Without a parameter table it stops after the inputs,
// and the other members keep their values.
void AXS4SkinShader::reset() {
    clearInputs();
    if (m_ownTable == nullptr)
        return;
    std::memcpy(m_viewToWorld.matrices[0], Matrix4::identity().raw(), 64);
    m_ownTable->bindVersionedSource(ROW_VIEW_TO_WORLD, &m_viewToWorld);
    setPassWord0(0);
    // Zeroed directly so that setSampleMode(3) below sees a change and sets the count to 25.
    // Falloff and strength are filled in before that call because it also builds the kernel from
    // them.
    m_sampleMode = 0;
    std::copy_n(kDefaultFalloff, 4, m_falloff);
    std::copy_n(kDefaultStrength, 4, m_strength);
    for (float(&sample)[4] : m_kernel)
        std::fill_n(sample, 4, 0.0f);
    setSampleMode(3);
    m_ownTable->bindArraySource(ROW_KERNEL, m_kernel, sizeof(m_kernel));
    m_width = kDefaultScatterWidth;
    m_sceneScale = 100.0f;
    const float range[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    std::copy_n(range, 4, m_cameraRange);
}

void AXS4SkinShader::setInputs(vxgl::CDX11TextureBase* source, vxgl::CDX11TextureBase* depth,
                               vxgl::CDX11TextureBase* second) {
    // A null argument leaves the earlier input in place; clearInputs is the way to empty the
    // slots.
    if (source != nullptr)
        setTextureImpl(kUsageSource, &source->getData(), source);
    if (depth != nullptr)
        setTextureImpl(kUsageDepth, &depth->getData(), depth);
    if (second != nullptr)
        setTextureImpl(kUsageSecond, &second->getData(), second);
}

void AXS4SkinShader::clearInputs() {
    for (uint32_t usage = kUsageDepth; usage <= kUsageSecond; ++usage)
        setTextureImpl(usage, nullptr, nullptr);
}

void AXS4SkinShader::setPassWord0(int32_t value) {
    m_word0 = value;
    writeLiveParameterSetWord(0, value);
}

// Modes 1, 2 and 3 select 11, 17 and 25 samples; another value is stored but leaves the count as
// it was. The kernel is rebuilt even when the mode is unchanged.
void AXS4SkinShader::setSampleMode(int32_t mode) {
    if (mode != m_sampleMode) {
        m_sampleMode = mode;
        if (mode == 1)
            m_sampleCount = 11;
        else if (mode == 2)
            m_sampleCount = 17;
        else if (mode == 3)
            m_sampleCount = 25;
    }
    buildKernel();
}

void AXS4SkinShader::setFalloff(const float falloff[4]) {
    std::copy_n(falloff, 4, m_falloff);
    buildKernel();
}

void AXS4SkinShader::setStrength(const float strength[4]) {
    std::copy_n(strength, 4, m_strength);
    buildKernel();
}

// Fills each sample with an offset in the fourth component and a weight per colour channel in the
// first three. Weights are spacing times profile, then normalised and blended by strength.
void AXS4SkinShader::buildKernel() {
    const uint32_t n = std::min(m_sampleCount, kMaxSamples);
    // One sample has no spacing to divide by: the kernel is built from two samples on.
    if (n < 2)
        return;
    // More than 20 samples reach out to 3, fewer to 2, so of the three modes only the 25-sample
    // one uses the wider range.
    const float range = n > 20 ? 3.0f : 2.0f;
    for (uint32_t i = 0; i < n; ++i) {
        // Even steps are squared with their sign kept, which crowds samples near the centre. With
        // 25 samples, index 18 gives o = 1.5 and an offset of 3 * 2.25 / 9 = 0.75, while index 24
        // stays at 3.
        const float o = -range + float(i) * 2.0f * range / float(n - 1);
        const float sign = o < 0.0f ? -1.0f : 1.0f;
        m_kernel[i][3] = range * sign * o * o / (range * range);
    }
    for (uint32_t i = 0; i < n; ++i) {
        const float before = i > 0 ? std::fabs(m_kernel[i][3] - m_kernel[i - 1][3]) : 0.0f;
        const float after = i + 1 < n ? std::fabs(m_kernel[i][3] - m_kernel[i + 1][3]) : 0.0f;
        // Half the distance to both neighbours, so sparse outer samples count for more area. This
        // needs the offsets still in ascending order, hence before the centre is moved.
        const float area = (before + after) * 0.5f;
        for (int c = 0; c < 3; ++c)
            m_kernel[i][c] = area * skinProfile(m_kernel[i][3], m_falloff[c]);
    }
    // The centre sample goes first.
    float centre[4];
    std::copy_n(m_kernel[n / 2], 4, centre);
    // Runs downwards so that each sample is read before it is overwritten. With 25 samples, 0 to
    // 11 move to 1 to 12 and the rest stay.
    for (uint32_t i = n / 2; i > 0; --i)
        std::copy_n(m_kernel[i - 1], 4, m_kernel[i]);
    std::copy_n(centre, 4, m_kernel[0]);
    for (int c = 0; c < 3; ++c) {
        float sum = 0.0f;
        for (uint32_t i = 0; i < n; ++i)
            sum += m_kernel[i][c];
        // A channel whose weights all came out as zero is left at zero instead of being divided by
        // it.
        if (sum != 0.0f)
            for (uint32_t i = 0; i < n; ++i)
                m_kernel[i][c] /= sum;
    }
    for (int c = 0; c < 3; ++c) {
        // Blends between the unblurred centre and the full blur while the sum stays 1. With
        // strength 0.47 and a centre weight of 0.2, the centre becomes 0.53 + 0.094 = 0.624 and
        // the others total 0.376.
        m_kernel[0][c] = (1.0f - m_strength[c]) + m_strength[c] * m_kernel[0][c];
        for (uint32_t i = 1; i < n; ++i)
            m_kernel[i][c] *= m_strength[c];
    }
}

void AXS4SkinShader::updateCameraRange(const vxgl::S_CAMERA& view, const vxgl::S_VIEWPORT& viewport) {
    const float m = viewport.maxDepth;
    const float n = view.nearPlane;
    const float f = view.farPlane;
    const float t = std::tan(view.fov * 0.5f);
    // With these two terms a depth d converts to view z as [1] / (d + [0]). Near 1, far 101 and
    // maximum depth 1 give -1.01 and 1.01, so d = 0 yields -1 and d = 1 yields -101. Near and far
    // must differ.
    m_cameraRange[0] = f * m / (n - f);
    m_cameraRange[1] = n * f * m / (f - n);
    m_cameraRange[2] = t * view.aspect;
    m_cameraRange[3] = t;
}

void AXS4SkinShader::updateTexcoordOffset(const vxgl::S_VIEWPORT& viewport, int32_t screenWidth,
                                          int32_t screenHeight) {
    // At least 1, so a screen size of zero cannot cause a division by zero. A 960 wide viewport on
    // a 1920 wide screen gives a width of 0.5.
    const float w = float(std::max(screenWidth, 1));
    const float h = float(std::max(screenHeight, 1));
    m_texcoordOffset[0] = float(viewport.x) / w;
    m_texcoordOffset[1] = float(viewport.y) / h;
    m_texcoordOffset[2] = float(viewport.width) / w;
    m_texcoordOffset[3] = float(viewport.height) / h;
}

void AXS4SkinShader::updateViewToWorld(const vxgl::S_CAMERA& view) {
    Matrix4 inverse;
    // A view matrix that cannot be inverted leaves the last good inverse in use.
    if (!Matrix4::inverse(&inverse, view.view))
        return;
    // An unchanged matrix is not marked dirty again.
    if (std::memcmp(m_viewToWorld.matrices[0], inverse.raw(), 64) == 0)
        return;
    std::memcpy(m_viewToWorld.matrices[0], inverse.raw(), 64);
    if (m_ownTable != nullptr && ROW_VIEW_TO_WORLD < m_ownTable->rowCount)
        m_ownTable->markRangeDirty(ROW_VIEW_TO_WORLD, 0, 1);
}

void AXS4SkinShader::apply() {
    // An edited parameter set is committed before the technique is refreshed, and the register
    // entries are looked up after both.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    for (uint32_t k = 0; k < 3; ++k) {
        const int32_t entry = getRegisterEntry(kUsageDepth + k);
        if (m_inputs[k].binding != nullptr && entry >= 0 && entry < int32_t(kPixelTextureSlots))
            setPixelTextureEntry(uint32_t(entry), m_inputs[k].binding);
    }
    vxgl::CShaderParamBlock* table = m_ownTable;
    if (table != nullptr && ROW_TEXCOORD_OFFSET < table->rowCount) {
        if (m_word0 != 1 && m_context != nullptr) {
            const vxgl::CDX11Surface* target = m_context->getRenderTarget(0);
            // Half a texel of the current target, for instance 0.5 / 1920 across. When word 0 is 1
            // or no target is bound, the row keeps its previous value.
            if (target != nullptr)
                table->setFloat2(ROW_UV_OFFSET, 0.5f / float(target->getWidth()), 0.5f / float(target->getHeight()));
        }
        table->setVector4(ROW_CAMERA_RANGE, m_cameraRange);
        table->markRangeDirty(ROW_KERNEL, 0, m_sampleCount);
        table->setInt(ROW_SAMPLE_COUNT, int32_t(m_sampleCount));
        table->setFloat(ROW_WIDTH, m_width);
        // The scene scale must not be zero; the default of 100 gives 0.01.
        table->setFloat(ROW_SCENE_INVERSE_SCALE, 1.0f / m_sceneScale);
        table->setVector4(ROW_TEXCOORD_OFFSET, m_texcoordOffset);
    }
    vxgl::CShader::apply();
}

void AXS4SkinShader::setTextureImpl(uint32_t usageKind, const vxgl::S_TEXTURE_DATA* binding,
                                    vxgl::CResource* texture) {
    if (usageKind < kUsageDepth || usageKind > kUsageSecond) {
        vxgl::CShader::setTextureImpl(usageKind, binding, texture);
        return;
    }
    Input& input = m_inputs[usageKind - kUsageDepth];
    // The new texture is referenced before the old one is released, so setting the same texture
    // again cannot destroy it in between.
    if (texture != nullptr)
        texture->addRef();
    if (input.texture != nullptr)
        input.texture->release();
    input.texture = texture;
    input.binding = binding;
}

bool AXS4SkinShader::prepareTextureSlots() {
    if (!vxgl::CShader::prepareTextureSlots())
        return false;
    // Reset needs the parameter table, so it follows the base class's preparation.
    reset();
    return true;
}

bool AXS4SkinShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    // Two sets count as equal when their first three words match; word 0 is the one setPassWord0
    // writes.
    for (uint32_t word = 0; word < 3; ++word)
        if (readParameterSetWord(a, word) != readParameterSetWord(b, word))
            return false;
    return true;
}

} // namespace ambrix
