// The water surface shaders: lighting and Fresnel terms, reflection textures, cameras and the
// animated textures of the three surfaces.
#include "vxgl/material/WaterShaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/MaterialShaders.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace vxgl {

namespace {

// Computes the constant rows and texture slots of three water surface shaders and derives the
// mirrored and refracted cameras that go with them. prepareTextureSlots lays down the row
// defaults. On apply a surface shader first sets its animation phase or frame and its own class
// slots, then the base fills class slots 0 and 1, refreshes the Fresnel and lighting rows when the
// rows they watch are dirty, and ends in CShader::apply. Textures are held by reference count; the
// bindings beside them are plain pointers and add no reference.
constexpr float kWaterEpsilon = 1.1920929e-05f;
// ln 10 x (0.0008, 0.0005, 0.0004): absorption of red, green and blue per unit depth.
constexpr float kWaterAbsorption[3] = {0.001842068f, 0.001151293f, 0.000921034f};
// The square of the refractive index the transmission uses.
constexpr float kWaterIndexSquared = 1.7768625f;
// Multiplying an exponent of e by this gives the matching exponent of 2, which lets the fading be
// evaluated with exp2.
constexpr float kLog2E = 1.442695f;
constexpr float kAmbientShare = 0.8267f;

// floor rounds down for negative input too, so -0.25 gives 0.75. A tiny negative value can round
// up to exactly 1, which code that turns the result into an index has to exclude.
float waterFract(float x) {
    return x - std::floor(x);
}

const float* waterRow(const CShaderParamBlock* table, uint32_t row) {
    return reinterpret_cast<const float*>(table->row(row).elements());
}

// The new reference is taken before the old one is dropped, so assigning the texture already held
// cannot destroy it in between. Null on either side is accepted.
void swapWaterTexture(CDX11TextureBase*& held, CDX11TextureBase* texture) {
    if (texture != nullptr)
        texture->addRef();
    if (held != nullptr)
        held->release();
    held = texture;
}

// Reads attribute 3 of the texture as a 32-bit integer. A null texture, a missing attribute or one
// shorter than four bytes gives 0, so callers cannot tell those from a stored 0. memcpy avoids
// assuming that the attribute data is aligned.
int32_t waterTextureKind(const S_TEXTURE_DATA* texture) {
    const void* data = nullptr;
    uint32_t size = 0;
    int32_t kind = 0;
    if (texture != nullptr && findTextureAttribute(*texture, 3, &data, &size) && data != nullptr && size >= 4)
        std::memcpy(&kind, data, 4);
    return kind;
}

// The camera's vectors and projection written back with the mirrored or refracted eye and target.
void waterLookAt(CCamera& destination, const CCamera& source, const Vector4& eye, const Vector4& target,
                 float roll, float fov) {
    const Vector3 up(source.up.x(), source.up.y(), source.up.z());
    destination.setLookAt(eye, Vector3(target.x(), target.y(), target.z()), up, roll, fov, source.nearPlane,
                          source.farPlane, source.aspect, 1.0f);
}

} // namespace

CWaterShaderBase::CWaterShaderBase() {
    // In a flat 4x4 array the diagonal sits at 0, 5, 10 and 15, the multiples of 5, so this writes
    // an identity matrix.
    for (int i = 0; i < 16; ++i)
        m_worldToEnvironment[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

CWaterShaderBase::~CWaterShaderBase() {
    // The count is lowered by hand here, and the block goes only with the last holder, since a
    // stage table slot may share it. The test for a positive count keeps a block already at zero
    // from being counted down again.
    if (m_depthRange != nullptr && m_depthRange->referenceCount > 0 && --m_depthRange->referenceCount == 0 &&
        m_depthRange->allocator != nullptr)
        CShaderParamBlock::destroy(m_depthRange);
    m_depthRange = nullptr;
    if (m_reflectionTexture != nullptr)
        m_reflectionTexture->release();
    m_reflectionTexture = nullptr;
    swapWaterTexture(m_secondTexture, nullptr);
}

void CWaterShaderBase::setTexture(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) {
    if (usageKind != kReflectionKind) {
        setTextureImpl(usageKind, binding, texture);
        return;
    }
    // The binding is kept as a bare pointer, so the reference on texture is what keeps the data
    // behind it alive. Kinds other than the reflection are left to setTextureImpl and touch none
    // of this state.
    m_reflectionBinding = binding;
    if (texture != nullptr)
        texture->addRef();
    if (m_reflectionTexture != nullptr)
        m_reflectionTexture->release();
    m_reflectionTexture = texture;
    refreshReflectionScale();
}

// Caches the colour scale of the bound reflection texture and records in the parameter set whether
// it differs from 1. A binding without a readable scale counts as 1. With no binding the previous
// scale and word stay as they are.
void CWaterShaderBase::refreshReflectionScale() {
    if (m_reflectionBinding == nullptr)
        return;
    float scale = 1.0f;
    m_rgbScale = readReflectionScale(m_reflectionBinding, &scale) ? scale : 1.0f;
    setRgbScaleWord(m_rgbScale != 1.0f);
}

// The reference is taken on the whole list while the binding is one of its entries, so the two
// must change together. The scale depends on the new binding and is therefore refreshed last.
void CWaterShaderBase::setReflectionTexture(CDX11TexContext* list, int32_t index) {
    if (list != nullptr)
        list->addRef();
    if (m_reflectionTexture != nullptr)
        m_reflectionTexture->release();
    m_reflectionTexture = list;
    m_reflectionBinding = list != nullptr ? list->getEntry(index) : nullptr;
    refreshReflectionScale();
}

void CWaterShaderBase::setReflectionTextureFromSet(const S_REFLECTION_SET& set, int32_t index) {
    // An index outside the set leaves scale and mode alone, though the texture list is still
    // assigned below. An entry scale of zero or less stands for 1. setReflectionTexture then reads
    // the scale again from the binding, so the entry's value remains in force only when there is
    // no binding.
    if (set.entries != nullptr && index >= 0 && uint32_t(index) < set.count) {
        const S_REFLECTION_SET_ENTRY& entry = set.entries[index];
        setRgbScaleWord(entry.scale > 0.0f);
        m_rgbScale = entry.scale > 0.0f ? entry.scale : 1.0f;
        setWaterMode(entry.mode);
    }
    setReflectionTexture(set.textures, index);
}

void CWaterShaderBase::setSecondTexture(CDX11TextureBase* texture) {
    swapWaterTexture(m_secondTexture, texture);
}

// Class textures are numbered from the shader's own first slot: with a start of 4, texture 1 lands
// in slot 5. A slot past the end of the table is dropped silently.
void CWaterShaderBase::setClassTexture(uint32_t i, const S_TEXTURE_DATA* binding) {
    const int32_t slot = getClassSlotStart(*this) + int32_t(i);
    if (slot < int32_t(kPixelTextureSlots))
        setPixelTextureEntry(uint32_t(slot), binding);
}

bool CWaterShaderBase::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    const S_PARAM_SET_DESC* shared = getWaterSharedParameterDescription();
    // The depth range block is shared by description. If a stage table with the shared description
    // is already attached, this shader adds its own count to it; otherwise it creates one, zeroes
    // it and attaches it. Later calls keep the block found the first time.
    if (m_depthRange == nullptr) {
        for (CShaderParamBlock* table : m_stageTables)
            if (table != nullptr && table->description == shared)
                m_depthRange = table;
        if (m_depthRange != nullptr) {
            ++m_depthRange->referenceCount;
        } else {
            CShaderParamBlock* table = CShaderParamBlock::create(m_allocator, shared, 0);
            if (table == nullptr)
                return false;
            const float zero[4] = {0, 0, 0, 0};
            table->setVector4(0, zero);
            if (!attachStageTable(table)) {
                // Nothing else refers to the new block when attaching fails, so it is destroyed
                // here and m_depthRange stays null for the next attempt.
                CShaderParamBlock::destroy(table);
                return false;
            }
            // The creation's count becomes the shader's own; the stage slot holds the other.
            m_depthRange = table;
        }
    }
    m_rgbScale = 1.0f;
    CShaderParamBlock* own = m_ownTable;
    // A missing or shorter table is not an error: the defaults are skipped, and apply makes the
    // same test before it writes these rows.
    if (own == nullptr || own->rowCount < BASE_ROW_COUNT)
        return true;
    own->bindArraySource(ROW_WORLD_TO_TEXTURE, m_worldToTexture, 48);
    own->bindArraySource(ROW_WORLD_TO_ENVIRONMENT, m_worldToEnvironment, 48);
    const float index[4] = {kWaterIndex, kWaterIndex, kWaterIndex, 1.0f};
    own->setFloat(ROW_AMPLITUDE, 0.1f);
    own->setVector4(ROW_REFRACTIVE_INDEX, index);
    own->setFloat(ROW_DEPTH, 1.0f);
    own->setFloat3(ROW_REFLECTION_COLOR, 1.0f, 1.0f, 1.0f);
    own->setFloat(ROW_RGB_SCALE, 1.0f);
    return true;
}

// Fills in the time within the current timer period, the number of completed wraps and the period
// length. The surface shaders combine the three into a phase that does not jump when the timer
// wraps. Without a manager the values are 0, which gives phase 0.
void CWaterShaderBase::readTimer(float timer[3]) const {
    timer[0] = m_manager != nullptr ? m_manager->getTime() : 0.0f;
    timer[1] = m_manager != nullptr ? float(m_manager->getTimerWraps()) : 0.0f;
    timer[2] = m_manager != nullptr ? m_manager->getTimerPeriod() : 0.0f;
}

// Splits the reflectance at normal incidence, ((n - 1) / (n + 1)) squared, into a constant part
// and a remainder per channel, both tinted by the reflection colour. For n = 1.5 and a white
// colour the rows get 0.04 and 0.96. The fourth components are a weight and its complement: 1 and
// 0 for lighting models below 1, otherwise the reciprocal of the mean index, here 0.667 and 0.333.
void CWaterShaderBase::writeFresnelTerms() {
    CShaderParamBlock* own = m_ownTable;
    const float* n = waterRow(own, ROW_REFRACTIVE_INDEX);
    const float* k = waterRow(own, ROW_REFLECTION_COLOR);
    float f0[3];
    for (int c = 0; c < 3; ++c) {
        const float r = (n[c] - 1.0f) / (n[c] + 1.0f);
        f0[c] = r * r;
    }
    const float u = getLightingModel() < 1 ? 1.0f : 3.0f / (n[0] + n[1] + n[2]);
    const float a[4] = {f0[0] * k[0], f0[1] * k[1], f0[2] * k[2], u};
    const float b[4] = {(1.0f - f0[0]) * k[0], (1.0f - f0[1]) * k[1], (1.0f - f0[2]) * k[2], 1.0f - u};
    own->setVector4(ROW_F0, a);
    own->setVector4(ROW_F1, b);
}

// Tells whether the lighting rows need recomputing. It looks at the six lowest dirty bits of the
// shader's own table, at the depth row and at the manager's material, light and light count rows.
// The own table must exist, which apply checks before calling. Without a manager the scene rows
// cannot be asked.
bool CWaterShaderBase::lightingInputsChanged() const {
    constexpr uint64_t kComputed = 0x3F;
    if ((m_ownTable->dirtyMask & kComputed) != 0 || m_ownTable->isDirty(ROW_DEPTH))
        return true;
    if (m_manager == nullptr)
        return false;
    using M = CShaderStateManager;
    return m_manager->getBlock(M::BLOCK_MATERIAL)->isDirty(M::ROW_DIFF) ||
           m_manager->getBlock(M::BLOCK_LIGHTING)->isDirty(M::ROW_AMB_LIT) ||
           m_manager->getBlock(M::BLOCK_LIGHT_STRUCTURES)->isDirty(M::ROW_DIR_LIT) ||
           m_manager->getBlock(M::BLOCK_LIGHT_STRUCTURES)->isDirty(M::ROW_HEMI_LIT) ||
           m_manager->getBlock(M::BLOCK_GENERAL)->isDirty(M::ROW_DIR_COUNT) ||
           m_manager->getBlock(M::BLOCK_GENERAL)->isDirty(M::ROW_HEMI_COUNT);
}

// Derives the water's scattering from opacity and depth, sums the scene's lights, and writes three
// colour rows and the fading row in one of two forms chosen by the lighting model. Without a
// manager there are no material or light rows to read, so the rows keep their values.
void CWaterShaderBase::writeLightingTerms() {
    if (m_manager == nullptr)
        return;
    using M = CShaderStateManager;
    CShaderParamBlock* own = m_ownTable;
    const float* material = waterRow(m_manager->getBlock(M::BLOCK_MATERIAL), M::ROW_DIFF);
    const float depth = waterRow(own, ROW_DEPTH)[0];
    const S_SHADER_STATE_TABLE* scene = m_manager->getStateTable();

    // The cap keeps the logarithm finite: a fully opaque material would otherwise take the log of
    // 0.
    const float opacity = std::min(material[3], 0.9999f);
    // Solves exp(-2 * s * depth) = 1 - opacity for s, the loss over the way down and back up.
    // Opacity 0.5 at depth 2 gives 0.5 * 0.693 / 2 = 0.173. A depth near zero would divide by
    // almost nothing, so s becomes 0 there, and with it the scattered colour q.
    const float s = std::fabs(depth) > kWaterEpsilon ? -0.5f * std::log(1.0f - opacity) / depth : 0.0f;
    float q[3];
    for (int c = 0; c < 3; ++c)
        q[c] = s / (s + kWaterAbsorption[c]) * material[c];

    float S[4] = {0, 0, 0, 0};
    float A[4] = {0, 0, 0, 0};
    float cosine = 0.0f;
    bool found = false;
    if (scene != nullptr) {
        for (int32_t i = 0;
             scene->directionalLights != nullptr && i < scene->lightCounts[LIGHT_KIND_DIRECTIONAL]; ++i) {
            const S_DIRECTIONAL_LIGHT& light = scene->directionalLights[i];
            for (int c = 0; c < 4; ++c)
                S[c] += light.color.raw()[c];
            // Only the first directional light with a vertical component decides the angle,
            // although the others still add their colour. A light shining straight down has y = -1
            // and gives cosine 1. An upward light is accepted as well and leads to the branch
            // without transmission below.
            if (!found && light.direction.y() != 0.0f) {
                cosine = -light.direction.y();
                found = true;
            }
        }
        // Point lights have no part in the angle; their ambient colour is added to the direct sum
        // and not to A.
        for (int32_t i = 0; scene->pointLights != nullptr && i < scene->lightCounts[LIGHT_KIND_POINT]; ++i)
            for (int c = 0; c < 4; ++c)
                S[c] += scene->pointLights[i].color.raw()[c] + scene->pointLights[i].ambient.raw()[c];
        for (int c = 0; c < 4; ++c)
            A[c] = scene->ambient.raw()[c];
    }
    float T = 0.0f;
    if (cosine > 0.0f) {
        // Fresnel transmission for unpolarised light entering the water. At cosine 1, g is 1.333,
        // a is 0.143 and b is 1, so T is 1 - 0.0204 = 0.98. At grazing angles a approaches 1 and T
        // falls towards 0.
        const float g = std::sqrt(cosine * cosine + kWaterIndexSquared - 1.0f);
        const float a = (g - cosine) / (g + cosine);
        const float b = (cosine * (g + cosine) - 1.0f) / (cosine * (g - cosine) + 1.0f);
        T = 1.0f - 0.5f * a * a * (1.0f + b * b);
    } else {
        // No light comes from above, so T stays 0. The small cosine keeps the reciprocal finite,
        // at 10000.
        cosine = 0.0001f;
    }
    const float k = 1.0f / cosine;
    float ambient[3];
    for (int c = 0; c < 3; ++c)
        ambient[c] = kAmbientShare * A[c];

    float P[3];
    if (getLightingModel() < 1) {
        // v dims the ambient part as the camera rises above its target: 1 for a level view, 0.5
        // when looking straight down. A camera level with or below the target, or no camera,
        // leaves it at 1.
        float v = 1.0f;
        if (scene != nullptr && scene->camera != nullptr) {
            const Vector4& eye = scene->camera->eye;
            const Vector4& target = scene->camera->target;
            const float e[3] = {eye.x() - target.x(), eye.y() - target.y(), eye.z() - target.z()};
            const float length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
            const float ey = length > 0.0f ? e[1] / length : 0.0f;
            if (ey > 0.0f)
                v = 1.0f / (ey + 1.0f);
        }
        float X[3];
        for (int c = 0; c < 3; ++c) {
            // P is the base-two exponent of the loss over one vertical pass through the depth. X
            // covers the light's slanted way in, k times the depth, plus one vertical pass back,
            // hence the factor k + 1.
            P[c] = -(s + kWaterAbsorption[c]) * depth * kLog2E;
            X[c] = std::exp2(P[c] * (k + 1.0f));
        }
        const float total = A[0] + S[0];
        // The fourth component is computed from the red channel alone. The test on total avoids
        // 0/0 and gives -1 in the dark.
        const float w = total > 0.0f ? -(ambient[0] * X[0] + S[0] * T) / total : -1.0f;
        const float color0[4] = {S[0] * T * q[0], S[1] * T * q[1], S[2] * T * q[2], 0.0f};
        const float color1[4] = {ambient[0] * v * q[0], ambient[1] * v * q[1], ambient[2] * v * q[2], 1.0f};
        const float color2[4] = {ambient[0] * v * q[0] * X[0], ambient[1] * v * q[1] * X[1],
                                 ambient[2] * v * q[2] * X[2], w};
        own->setVector4(ROW_COLOR0, color0);
        own->setVector4(ROW_COLOR1, color1);
        own->setVector4(ROW_COLOR2, color2);
    } else {
        // In this form the exponent is per unit of depth; the depth itself is not multiplied in.
        for (int c = 0; c < 3; ++c)
            P[c] = -(s + kWaterAbsorption[c]) * kLog2E;
        // Without any light on a channel the shares are 0/0: those rows keep their values.
        if (A[0] + S[0] != 0.0f && A[1] + S[1] != 0.0f && A[2] + S[2] != 0.0f) {
            // The shares are stored as base-two logarithms, which can be added to fading
            // exponents. With S = 3, A = 1 and T = 0.98 the direct share is log2(0.735) = -0.44
            // and the ambient one log2(0.8267 / 4) = -2.27.
            own->setFloat3(ROW_DIRECT_SHARE, std::log2(S[0] * T / (A[0] + S[0])),
                           std::log2(S[1] * T / (A[1] + S[1])), std::log2(S[2] * T / (A[2] + S[2])));
            own->setFloat3(ROW_AMBIENT_SHARE, std::log2(ambient[0] / (A[0] + S[0])),
                           std::log2(ambient[1] / (A[1] + S[1])), std::log2(ambient[2] / (A[2] + S[2])));
        }
        const float color0[4] = {S[0] * T * q[0], S[1] * T * q[1], S[2] * T * q[2], 0.0f};
        const float color1[4] = {ambient[0] * q[0], ambient[1] * q[1], ambient[2] * q[2], 0.0f};
        const float color2[4] = {(A[0] + S[0]) * q[0], (A[1] + S[1]) * q[1], (A[2] + S[2]) * q[2], 0.0f};
        own->setVector4(ROW_COLOR0, color0);
        own->setVector4(ROW_COLOR1, color1);
        own->setVector4(ROW_COLOR2, color2);
    }
    const float fading[4] = {P[0], P[1], P[2], k};
    own->setVector4(ROW_FADING, fading);
}

void CWaterShaderBase::apply() {
    // Pending parameter set edits are committed before anything else is set up for the draw.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    setClassTexture(0, m_reflectionBinding);
    setClassTexture(1, m_secondTexture != nullptr ? &m_secondTexture->getData() : nullptr);
    CShaderParamBlock* own = m_ownTable;
    if (own != nullptr && own->rowCount >= BASE_ROW_COUNT) {
        if (own->isDirty(ROW_F0) || own->isDirty(ROW_F1) || own->isDirty(ROW_REFRACTIVE_INDEX))
            writeFresnelTerms();
        if (lightingInputsChanged())
            writeLightingTerms();
        if (own->isUsed(ROW_RGB_SCALE))
            own->setFloat(ROW_RGB_SCALE, m_rgbScale);
    }
    // The base apply comes last so that it finds the slots and rows written above in their final
    // state.
    CShader::apply();
}

void CWaterShaderBase::end() {
    if (m_context != nullptr) {
        m_context->setPixelTexture(0, nullptr);
        m_context->setPixelTexture(1, nullptr);
    }
    CShader::end();
}

bool CWaterShaderBase::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    // The first three words must match exactly, while the fourth is compared as a flag: 1 and 2
    // count as equal, 0 and 1 do not.
    for (uint32_t w = 0; w < 3; ++w)
        if (readParameterSetWord(a, w) != readParameterSetWord(b, w))
            return false;
    return (readParameterSetWord(a, 3) != 0) == (readParameterSetWord(b, 3) != 0);
}

bool CWaterShaderBase::matchesTextureKind(CDX11TexContext* list, int32_t first, int32_t second) const {
    if (list == nullptr)
        return false;
    return matchesTextureKind(list->getEntry(first), list->getEntry(second));
}

// Both textures must carry the shader's kind unless it accepts any kind. Null fails even then,
// because it is tested first.
bool CWaterShaderBase::matchesTextureKind(const S_TEXTURE_DATA* a, const S_TEXTURE_DATA* b) const {
    if (a == nullptr || b == nullptr)
        return false;
    const int32_t kind = getTextureKind();
    return kind == kAnyTextureKind || (waterTextureKind(a) == kind && waterTextureKind(b) == kind);
}

// Checks a whole list. A shader that accepts any kind returns before the entries are looked at, so
// null entries pass in that case. An empty list also matches, since no entry can contradict the
// kind.
bool CWaterShaderBase::matchesTextureKind(CDX11TexContext* list) const {
    if (list == nullptr)
        return false;
    const int32_t kind = getTextureKind();
    if (kind == kAnyTextureKind)
        return true;
    for (int32_t i = 0; i < list->getCount(); ++i)
        if (list->getEntry(i) == nullptr || waterTextureKind(list->getEntry(i)) != kind)
            return false;
    return true;
}

void CWaterShaderBase::makeReflectionCamera(CCamera& destination, const CCamera& source, const float plane[4],
                                            float fovFactor) {
    // Moves a point by twice its distance through the plane. The normal must have unit length and
    // the point's w should be 1, or the distance is wrong. With the plane (0, 1, 0, -2) a point at
    // y = 5 gets h = 6 and lands at y = -1.
    const auto mirror = [plane](const Vector4& p) {
        const float h = 2.0f * (p.x() * plane[0] + p.y() * plane[1] + p.z() * plane[2] + p.w() * plane[3]);
        return Vector4(p.x() - plane[0] * h, p.y() - plane[1] * h, p.z() - plane[2] * h, p.w());
    };
    // Working from a copy allows destination and source to be the same camera. The roll is negated
    // because a mirror image turns the other way.
    const CCamera from = source;
    waterLookAt(destination, from, mirror(from.eye), mirror(from.target), -from.roll, from.fov * fovFactor);
}

// The horizontal case of the mirror: for height 2, y = 5 becomes 4 - 5 = -1, the same result as
// with the general plane.
void CWaterShaderBase::makeReflectionCameraY(CCamera& destination, const CCamera& source, float height,
                                             float fovFactor) {
    const CCamera from = source;
    Vector4 eye = from.eye;
    Vector4 target = from.target;
    eye.y() = 2.0f * height - eye.y();
    target.y() = 2.0f * height - target.y();
    waterLookAt(destination, from, eye, target, -from.roll, from.fov * fovFactor);
}

// Stretches the distance of eye and target from the plane instead of mirroring them, so both stay
// on their side and the roll keeps its sign. A point 3 units above the plane moves by about 1 to
// nearly 4 units above it. The plane's normal must have unit length here too.
void CWaterShaderBase::makeRefractionCamera(CCamera& destination, const CCamera& source, const float plane[4],
                                            float fovFactor) {
    const auto bend = [plane](const Vector4& p) {
        const float h =
            (p.x() * plane[0] + p.y() * plane[1] + p.z() * plane[2] + p.w() * plane[3]) * 0.33299005f;
        return Vector4(p.x() + plane[0] * h, p.y() + plane[1] * h, p.z() + plane[2] * h, p.w());
    };
    const CCamera from = source;
    waterLookAt(destination, from, bend(from.eye), bend(from.target), from.roll, from.fov * fovFactor);
}

void CWaterShaderBase::makeRefractionCameraY(CCamera& destination, const CCamera& source, float height,
                                             float fovFactor) {
    const CCamera from = source;
    Vector4 eye = from.eye;
    Vector4 target = from.target;
    // Scales the height above the surface by the index and leaves a point lying on the surface
    // where it is.
    eye.y() = (eye.y() - height) * kWaterIndex + height;
    target.y() = (target.y() - height) * kWaterIndex + height;
    waterLookAt(destination, from, eye, target, from.roll, from.fov * fovFactor);
}

// ---- calm water ----

CCalmWaterShader::~CCalmWaterShader() {
    setFrameTextures(nullptr);
}

void CCalmWaterShader::setFrameTextures(CDX11TexContext* frames) {
    if (frames != nullptr)
        frames->addRef();
    if (m_frames != nullptr)
        m_frames->release();
    m_frames = frames;
}

bool CCalmWaterShader::prepareTextureSlots() {
    if (!CWaterShaderBase::prepareTextureSlots())
        return false;
    // The first row after the base rows belongs to this shader, so it exists only when the table
    // is longer than the base count.
    if (m_ownTable != nullptr && m_ownTable->rowCount > BASE_ROW_COUNT) {
        const float zero[4] = {0, 0, 0, 0};
        m_ownTable->setVector4(BASE_ROW_COUNT, zero);
    }
    return true;
}

void CCalmWaterShader::apply() {
    const S_TEXTURE_DATA* frame = nullptr;
    if (m_frames != nullptr) {
        float timer[3];
        readTimer(timer);
        // Counts time across timer wraps without building a large number: a period's share of the
        // phase is reduced to its fraction before it is multiplied by the wraps. Speed 0.25,
        // period 10, three wraps and time 1 give 0.25 + 0.5 * 3 = 1.75, so phase 0.75, just as 31
        // * 0.25 = 7.75 would. With 8 frames that selects frame 6.
        const float phase =
            waterFract(m_frameSpeed * timer[0] + waterFract(timer[2] * m_frameSpeed) * timer[1]);
        const float index = float(m_frames->getCount()) * phase;
        // A phase outside 0..1 (a non-finite speed) names no frame.
        if (index >= 0.0f && index < float(m_frames->getCount()))
            frame = m_frames->getEntry(int32_t(index));
    }
    setClassTexture(2, frame);
    CWaterShaderBase::apply();
}

// ---- second calm water and stream water ----

CCalmWaterShader2::~CCalmWaterShader2() {
    setTextures(nullptr, nullptr);
}

void CCalmWaterShader2::setTextures(CDX11TextureBase* a, CDX11TextureBase* b) {
    swapWaterTexture(m_textureA, a);
    swapWaterTexture(m_textureB, b);
}

bool CCalmWaterShader2::prepareTextureSlots() {
    if (!CWaterShaderBase::prepareTextureSlots())
        return false;
    if (m_ownTable != nullptr && m_ownTable->rowCount > BASE_ROW_COUNT + 1) {
        // The defaults of the two rows agree: 0.01 is the reciprocal of the 100 in the second row,
        // and a cycle time of 0 means no movement.
        const float transform[4] = {0.01f, 0, 0, 0};
        m_ownTable->setVector4(BASE_ROW_COUNT, transform);
        m_ownTable->setFloat2(BASE_ROW_COUNT + 1, 100.0f, 0.0f);
    }
    return true;
}

void CCalmWaterShader2::apply() {
    CShaderParamBlock* own = m_ownTable;
    if (own != nullptr && own->rowCount > BASE_ROW_COUNT + 1 && own->isDirty(BASE_ROW_COUNT + 1)) {
        const float* cycle = waterRow(own, BASE_ROW_COUNT + 1);
        // The row holds a length and a cycle time, and the shader gets their reciprocals. A cycle
        // time near zero stops the animation instead of dividing by zero, and a length near zero
        // falls back to 0.001.
        const float r = std::fabs(cycle[1]) > kWaterEpsilon ? 1.0f / cycle[1] : 0.0f;
        const float t = std::fabs(cycle[0]) > kWaterEpsilon ? 1.0f / cycle[0] : 0.001f;
        float timer[3];
        readTimer(timer);
        const float phase = waterFract(r * timer[0] + waterFract(r * timer[2]) * timer[1]);
        // The phase is passed with both signs, giving two offsets that run in opposite directions.
        const float transform[4] = {t, phase, -phase, 0.0f};
        own->setVector4(BASE_ROW_COUNT, transform);
    }
    if ((m_flags & FLAG_TEXTURES) != 0) {
        setClassTexture(2, m_textureA != nullptr ? &m_textureA->getData() : nullptr);
        setClassTexture(3, m_textureB != nullptr ? &m_textureB->getData() : nullptr);
    }
    CWaterShaderBase::apply();
}

CStreamWaterShader::~CStreamWaterShader() {
    // The per-draw entries must not outlive the textures they name.
    for (uint32_t n = 0; n < 2; ++n)
        bindStreamTexture(n, nullptr, nullptr);
}

// Replaces stream texture n and redirects pixel slots that still name the old binding. This has to
// happen before the old owner is released, because that may free the data the binding points to.
// The new owner is referenced first, so passing the current one again is harmless.
void CStreamWaterShader::bindStreamTexture(uint32_t n, const S_TEXTURE_DATA* binding, CResource* owner) {
    const S_TEXTURE_DATA* previous = m_bindings[n];
    if (previous != nullptr)
        for (uint32_t slot = 0; slot < kPixelTextureSlots; ++slot)
            if (m_pixelTextures[slot] == previous)
                m_pixelTextures[slot] = binding;
    m_bindings[n] = binding;
    if (owner != nullptr)
        owner->addRef();
    if (m_owners[n] != nullptr)
        m_owners[n]->release();
    m_owners[n] = owner;
}

void CStreamWaterShader::setTextures(CDX11TextureBase* a, CDX11TextureBase* b) {
    bindStreamTexture(0, a != nullptr ? &a->getData() : nullptr, a);
    bindStreamTexture(1, b != nullptr ? &b->getData() : nullptr, b);
}

// Both stream textures come from the same set, and each one found takes its own reference on it. A
// missing entry clears its texture and holds nothing.
void CStreamWaterShader::setStreamTextureSet(CDX11TexContext* set) {
    for (uint32_t n = 0; n < 2; ++n) {
        const S_TEXTURE_DATA* binding = set != nullptr ? set->getEntry(int32_t(n)) : nullptr;
        bindStreamTexture(n, binding, binding != nullptr ? set : nullptr);
    }
}

bool CStreamWaterShader::prepareTextureSlots() {
    if (!CWaterShaderBase::prepareTextureSlots())
        return false;
    if (m_ownTable != nullptr && m_ownTable->rowCount > BASE_ROW_COUNT + 1) {
        const float zero[4] = {0, 0, 0, 0};
        m_ownTable->setVector4(BASE_ROW_COUNT, zero);
        m_ownTable->setVector4(BASE_ROW_COUNT + 1, zero);
    }
    return true;
}

void CStreamWaterShader::apply() {
    CShaderParamBlock* own = m_ownTable;
    if (own != nullptr && own->rowCount > BASE_ROW_COUNT + 1 && own->isDirty(BASE_ROW_COUNT + 1)) {
        const float* speed = waterRow(own, BASE_ROW_COUNT + 1);
        float timer[3];
        readTimer(timer);
        // The first two components pass through unchanged, while the third and fourth are speeds
        // that become wrapped phases by the same wrap-aware sum as in the calm water shader.
        const float p1 = waterFract(speed[2] * timer[0] + waterFract(timer[2] * speed[2]) * timer[1]);
        const float p2 = waterFract(speed[3] * timer[0] + waterFract(speed[3] * timer[2]) * timer[1]);
        const float transform[4] = {speed[0], speed[1], p1, p2};
        own->setVector4(BASE_ROW_COUNT, transform);
    }
    if ((m_flags & FLAG_TEXTURES) != 0) {
        setClassTexture(2, m_bindings[0]);
        setClassTexture(3, m_bindings[1]);
    }
    CWaterShaderBase::apply();
}

} // namespace vxgl
