// The field's pattern map.
#include "ambrix/field/AXFieldPatternMap.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

#include "ambrix/env/EnvData.h"
#include "vxgl/accessory/MaterialMapAccessories.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace ambrix {

namespace {

// Texture i of a texture set; null for anything else or out of range.
const vxgl::S_TEXTURE_DATA* textureAt(vxgl::CResource* resource, int32_t i) {
    // The cast gives null for a null resource as well as for one of another kind, so callers need
    // no check of their own.
    auto* set = dynamic_cast<vxgl::CDX11TexContext*>(resource);
    return set != nullptr ? set->getEntry(i) : nullptr;
}

} // namespace

AXFieldPatternMap::AXFieldPatternMap() = default;
AXFieldPatternMap::~AXFieldPatternMap() = default;

// Keeps the light's pointer, not its values: update reads the entry again on each call, so it must
// hold kLightFloats floats and stay alive until it is replaced or forgotten. This call also opens
// the setters and addShader, which ignore what they are given while the pattern is disabled.
void AXFieldPatternMap::setSource(const float* lightEntry, vxgl::CResource* texture) {
    m_light = lightEntry;
    m_texture = texture;
    m_enabled = true;
}

// Returns to the disabled state and empties the shader list, so shaders have to be added again
// after the next setSource.
void AXFieldPatternMap::reset() {
    m_light = nullptr;
    m_texture = nullptr;
    m_enabled = false;
    m_textureBound = true;
    std::fill(std::begin(m_pattern), std::end(m_pattern), 0.0f);
    m_scrollU = 0.0f;
    m_scrollV = 0.0f;
    std::fill(std::begin(m_extent), std::end(m_extent), 0.0f);
    m_farValue = 0.0f;
    m_tint = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    m_scrollSpeedU = 0.0f;
    m_scrollSpeedV = 0.0f;
    m_areaWidth = 0.0f;
    m_areaHeight = 0.0f;
    static constexpr float kStraightDown[kLightFloats] = {0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 100.0f};
    std::copy(std::begin(kStraightDown), std::end(kStraightDown), m_patternLight);
    m_worldToPattern = Matrix4::identity();
    m_shaders.clear();
}

// A shader offered before setSource is dropped, not remembered for later.
void AXFieldPatternMap::addShader(vxgl::CShader* shader) {
    if (m_enabled && shader != nullptr)
        m_shaders.push_back(shader);
}

// The shaders stay in the list, so the next update of an enabled pattern binds the texture again.
void AXFieldPatternMap::unbindTexture() {
    for (vxgl::CShader* shader : m_shaders)
        shader->setTextureImpl(kTextureKind, nullptr, nullptr);
    m_textureBound = false;
}

void AXFieldPatternMap::copyParameters(const EnvData* environment) {
    if (!m_enabled || environment == nullptr)
        return;
    // The block is copied whole as raw floats, so a change of size on either side must stop the
    // build.
    static_assert(sizeof(environment->patternMap) == sizeof(m_pattern));
    std::memcpy(m_pattern, &environment->patternMap, sizeof m_pattern);
}

// Taken even while disabled. Update halves the last two values to find the middle: c = 200 and d =
// 100 give x = 100, z = 50.
void AXFieldPatternMap::setProjection(float a, float b, float c, float d) {
    m_extent[0] = a;
    m_extent[1] = b;
    m_extent[2] = c;
    m_extent[3] = d;
}

void AXFieldPatternMap::setDirection(const Vector4& tint, float farValue) {
    m_tint = tint;
    m_farValue = farValue;
}

void AXFieldPatternMap::setScrollSpeeds(float u, float v) {
    if (!m_enabled)
        return;
    m_scrollSpeedU = u;
    m_scrollSpeedV = v;
}

void AXFieldPatternMap::setArea(float width, float height) {
    if (!m_enabled)
        return;
    m_areaWidth = width;
    m_areaHeight = height;
}

void AXFieldPatternMap::update(float dt) {
    if (!m_enabled)
        return;
    // A view looking straight up from the middle of the field.
    const float midX = m_extent[2] * 0.5f, midZ = m_extent[3] * 0.5f;
    Matrix4 view;
    // The view looks along +Y, so the up vector has to lie in the ground plane; a Y up would be
    // parallel to the view and leave no valid basis.
    Matrix4::lookAtRH(&view, Vector3(midX, 0.0f, midZ), Vector3(midX, 1.0f, midZ), Vector3(0.0f, 0.0f, -1.0f));
    // The light the pattern falls along: the source entry's direction, else straight down; always
    // with the colour (1, 1, 1, 100).
    static constexpr float kDown[kLightFloats] = {0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Copies the whole entry, then overwrites floats 4 to 7, so only the first four come from the
    // light.
    std::memcpy(m_patternLight, m_light != nullptr ? m_light : kDown, sizeof m_patternLight);
    m_patternLight[4] = 1.0f;
    m_patternLight[5] = 1.0f;
    m_patternLight[6] = 1.0f;
    m_patternLight[7] = 100.0f;

    float whole = 0.0f;
    // Keeps just the fraction so the offset stays small however long the map runs: 0.9 plus a step
    // of 0.2 gives 0.1. The sign is kept, so a negative speed scrolls between 0 and -1.
    m_scrollU = std::modf(m_scrollU + m_pattern[kSpeedX] * dt, &whole);
    m_scrollV = std::modf(m_scrollV + m_pattern[kSpeedZ] * dt, &whole);
    const Vector4 direction(m_patternLight[0], m_patternLight[1], m_patternLight[2], m_patternLight[3]);
    vxgl::buildPatternProjection(&m_worldToPattern, direction, view, m_pattern[kScaleX], m_pattern[kScaleZ],
                                 m_scrollU, m_scrollV);

    const vxgl::S_TEXTURE_DATA* texture = textureAt(m_texture, 0);
    for (vxgl::CShader* shader : m_shaders) {
        shader->setTextureImpl(kTextureKind, texture, m_texture);
        // A negative index means the shader has no such parameter, and only that value is skipped;
        // the texture is set regardless.
        const int32_t matrix = shader->getParamIndex(kMatrixParam);
        if (matrix >= 0)
            shader->setParam(uint32_t(matrix), vxgl::PARAM_TYPE_FLOAT4X4, 1, &m_worldToPattern, kMatrixParam);
        // With a count of one, just the first float of m_pattern is handed over as the factor.
        const int32_t factor = shader->getParamIndex(kFactorParam);
        if (factor >= 0)
            shader->setParam(uint32_t(factor), vxgl::PARAM_TYPE_FLOAT, 1, m_pattern, kFactorParam);
    }
    m_textureBound = true;
}

} // namespace ambrix
