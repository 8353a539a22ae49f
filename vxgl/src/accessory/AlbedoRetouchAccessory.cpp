// The albedo retouch parameter, accessory and creator.
#include "vxgl/accessory/AlbedoRetouchAccessory.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/math/LightDirection.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

namespace {

// Feeds a shader two parameter rows and a texture for retouching albedo by light direction. A
// reference-counted parameter object holds the settings; each accessory takes the global one when
// it is constructed and keeps it until destruction. The rows are chained first, then bound to the
// accessory's own arrays on attach, and refilled from the parameter and the camera whenever
// textures are applied.
constexpr float kRadiansToDegrees = 180.0f / 3.1415927f;

// The order must agree with ROW_PARAMETERS and ROW_LIGHT_DIRECTIONS, which are added to the first
// row to address these entries.
const S_PARAM_ROW_DESC kRetouchRows[] = {
    {"alrPrms", kRowPixel, PARAM_TYPE_FLOAT4, 5, 0},
    {"alrLtDir", kRowPixel, PARAM_TYPE_FLOAT3, 3, 0},
};

// Replacing this pointer does not move existing accessories to the new object; they stay on the
// one they took.
CAlbedoRetouchParameter* g_albedoRetouch = nullptr;

void normaliseNegated(const float d[3], float out[3]) {
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A zero vector stays zero instead of dividing by zero; (0, 3, 4) becomes (0, -0.6, -0.8).
    const float k = length > 0.0f ? -1.0f / length : 0.0f;
    for (int i = 0; i < 3; ++i)
        out[i] = d[i] * k;
}

} // namespace

// ---- parameter ----

CAlbedoRetouchParameter::CAlbedoRetouchParameter() {
    // This fills only the block, so the lights and the main direction have to be set separately
    // below.
    resetDefaults();
    setLightAngles(LIGHT_TOON, -63.4f, 24.1f);
    setLightAngles(LIGHT_RIM, -111.3f, 44.2f);
    setLightAngles(LIGHT_SPECULAR, 0.0f, 0.0f);
    setMainLightDirection(Vector4(0.0f, 0.0f, 1.0f, 0.0f));
}

CAlbedoRetouchParameter* CAlbedoRetouchParameter::create(IMemoryAllocator* allocator) {
    void* memory = allocateParameterObject(allocator, sizeof(CAlbedoRetouchParameter));
    if (memory == nullptr)
        return nullptr;
    auto* p = new (memory) CAlbedoRetouchParameter();
    p->m_allocator = allocator;
    // The caller owns this first reference.
    p->m_refCount.store(1, std::memory_order_relaxed);
    return p;
}

void CAlbedoRetouchParameter::destroySelf() {
    // Read before the destructor runs, because the member's lifetime ends with the object.
    IMemoryAllocator* allocator = m_allocator;
    this->~CAlbedoRetouchParameter();
    if (allocator != nullptr)
        allocator->free(this);
}

void CAlbedoRetouchParameter::resetDefaults() {
    // The bit patterns fix the floats exactly: about 5.33333 for third and 0.83333 for fifth.
    const float third = std::bit_cast<float>(0x40AAAAA4u);
    const float fifth = std::bit_cast<float>(0x3F555550u);
    m_block = S_BLOCK{{third, third, 25.6f, 25.6f},
                      {fifth, -0.5f, -7.2f, -12.0f},
                      {0.5f, 0.5f, 0.5f},
                      {1.0f, 1.0f, 1.0f},
                      {1.0f, 1.0f, 1.0f},
                      10.0f,
                      1.0f};
}

// Angles are in degrees. Both forms are kept because computeLightDirection adds the angles for a
// light that follows the main light and turns the stored direction for one that does not.
void CAlbedoRetouchParameter::setLightAngles(Light light, float azimuth, float elevation) {
    S_ALBEDO_LIGHT& l = m_lights[light];
    l.azimuth = azimuth;
    l.elevation = elevation;
    lightDirectionFromAngles(l.direction, azimuth, elevation);
}

void CAlbedoRetouchParameter::setFollowsMainLight(Light light, int32_t follows) { m_follows[light] = follows; }

void CAlbedoRetouchParameter::setMainLightDirection(const Vector4& direction) {
    m_main.direction = direction;
    const float length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    // A zero direction is stored as given, and the previous azimuth and elevation stay in force.
    if (length <= 0.0f)
        return;
    const float x = direction[0] / length;
    const float y = direction[1] / length;
    const float z = direction[2] / length;
    m_main.direction = Vector4(x, y, z, direction[3]);
    const float azimuth = std::atan2(x, z) * kRadiansToDegrees;
    // The angles describe the reversed direction, so the azimuth turns by half a circle and stays
    // within -180 to 180, and the elevation changes sign. The constructor's (0, 0, 1) gives
    // azimuth 180, and (1, 0, 0) gives 90 - 180 = -90.
    m_main.azimuth = azimuth > 0.0f ? azimuth - 180.0f : azimuth + 180.0f;
    // The clamp keeps a rounding excess beyond 1 from making asin return NaN.
    m_main.elevation = -std::asin(std::clamp(y, -1.0f, 1.0f)) * kRadiansToDegrees;
}

// ---- accessory ----

void CAlbedoRetouchAccessory::setGlobalParameter(CAlbedoRetouchParameter* parameter) {
    replaceReference(g_albedoRetouch, parameter);
}

CAlbedoRetouchParameter* CAlbedoRetouchAccessory::getGlobalParameter() { return g_albedoRetouch; }

void CAlbedoRetouchAccessory::registerCreator() {
    // Built once, on the first call, and kept until the process ends.
    static CAlbedoRetouchAccessoryCreator creator;
    (void)creator;
}

void CAlbedoRetouchAccessory::readOptions(CAlbedoRetouchAccessory* accessory, const S_SHADER_ACCESSORY_RECORD* record) {
    // Without the option the accessory keeps the type it was constructed with.
    if (accessory != nullptr && hasAccessoryOption(record, "OverpaintType"))
        accessory->m_overpaintType = accessoryOption(record, "OverpaintType", 0);
}

// A following light ignores the matrix: main azimuth 180 with light azimuth -63.4 gives 116.6.
// Otherwise the light's own direction is turned by the matrix's upper three rows, leaving
// translation out. Both results are then negated and brought to unit length.
void CAlbedoRetouchAccessory::computeLightDirection(float out[3], int32_t follows, const S_ALBEDO_LIGHT& light,
                                                    const S_ALBEDO_LIGHT& mainLight, const Matrix4& matrix) {
    float d[3];
    if (follows != 0) {
        Vector4 turned;
        lightDirectionFromAngles(turned, mainLight.azimuth + light.azimuth, mainLight.elevation + light.elevation);
        d[0] = turned[0];
        d[1] = turned[1];
        d[2] = turned[2];
    } else {
        for (int c = 0; c < 3; ++c)
            d[c] = light.direction[0] * matrix.at(0, c) + light.direction[1] * matrix.at(1, c) +
                   light.direction[2] * matrix.at(2, c);
    }
    normaliseNegated(d, out);
}

void CAlbedoRetouchAccessory::packParameters(const CAlbedoRetouchParameter& parameter, float out[5][4]) {
    const CAlbedoRetouchParameter::S_BLOCK& b = parameter.block();
    // The first two rows swap their elements in pairs, so a, b, c, d is sent as b, a, d, c. The
    // spare fourth elements of the colour rows carry the fade and the power.
    const float packed[5][4] = {
        {b.falloffScale[1], b.falloffScale[0], b.falloffScale[3], b.falloffScale[2]},
        {b.falloffScaledOffset[1], b.falloffScaledOffset[0], b.falloffScaledOffset[3], b.falloffScaledOffset[2]},
        {b.shadowColorLimit[0], b.shadowColorLimit[1], b.shadowColorLimit[2], b.reflectionFade},
        {b.rimLightColor[0], b.rimLightColor[1], b.rimLightColor[2], 0.0f},
        {b.specularLightColor[0], b.specularLightColor[1], b.specularLightColor[2], b.specularPower},
    };
    for (int i = 0; i < 5; ++i)
        std::copy_n(packed[i], 4, out[i]);
}

CAlbedoRetouchAccessory::CAlbedoRetouchAccessory() : m_parameter(g_albedoRetouch) {
    if (m_parameter != nullptr)
        m_parameter->addRef();
    // Gives the bound row valid unit vectors until the first applyTextures.
    for (float(&d)[3] : m_lightDirections) {
        d[0] = 0.0f;
        d[1] = 0.0f;
        d[2] = 1.0f;
    }
}

CAlbedoRetouchAccessory::~CAlbedoRetouchAccessory() {
    m_texture.drop();
    if (m_parameter != nullptr)
        m_parameter->release();
    m_parameter = nullptr;
}

const S_PARAM_SET_DESC* CAlbedoRetouchAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    // The count must match kRetouchRows. onAttach and applyTextures read firstRow from this
    // declaration, so chaining has to come before both.
    return chainRows(m_declaration, chain, 2, kRetouchRows);
}

bool CAlbedoRetouchAccessory::onAttach(CShader* shader) {
    CShaderParamBlock* table = accessoryTable(shader);
    if (table == nullptr)
        return false;
    const uint32_t f = m_declaration.firstRow;
    // The table is bound to this object's arrays, which later updates write in place, so the
    // accessory must not move while attached. Both binds are tried even if the first fails.
    const bool parameters = table->bindBufferSource(f + ROW_PARAMETERS, m_parameters, sizeof(m_parameters));
    const bool directions = table->bindBufferSource(f + ROW_LIGHT_DIRECTIONS, m_lightDirections, sizeof(m_lightDirections));
    return parameters && directions;
}

void CAlbedoRetouchAccessory::applyTextures(CShader* shader) {
    const int32_t entry = usageEntry(shader, kUsageRetouch);
    // usageEntry gives -1 for a null shader, so this test also guards the call. The texture is set
    // even when there is no parameter object.
    if (entry >= 0)
        shader->setPixelTextureEntry(uint32_t(entry), m_texture.binding);
    CShaderParamBlock* table = accessoryTable(shader);
    if (m_parameter == nullptr || table == nullptr)
        return;
    const uint32_t f = m_declaration.firstRow;
    float packed[5][4];
    packParameters(*m_parameter, packed);
    for (uint32_t i = 0; i < 5; ++i) {
        // Only rows that differ from the last values sent are copied and marked dirty.
        if (std::equal(packed[i], packed[i] + 4, m_parameters[i]))
            continue;
        std::copy_n(packed[i], 4, m_parameters[i]);
        table->markRangeDirty(f + ROW_PARAMETERS, i, 1);
    }

    // Without a camera the identity stays, and light directions are taken as already in world
    // space.
    Matrix4 toWorld = Matrix4::identity();
    if (const S_CAMERA* camera = accessoryCamera(shader))
        Matrix4::inverse(&toWorld, camera->view);
    const S_ALBEDO_LIGHT& main = m_parameter->getMainLight();
    // The third direction is refreshed only for overpaint type 1; for other types it keeps its
    // earlier value and is not marked.
    const uint32_t count = m_overpaintType == 1 ? 3 : 2;
    for (uint32_t i = 0; i < count; ++i) {
        const auto light = CAlbedoRetouchParameter::Light(i);
        computeLightDirection(m_lightDirections[i], m_parameter->getFollowsMainLight(light),
                              m_parameter->getLight(light), main, toWorld);
    }
    // Marked on every apply without a comparison, unlike the parameter rows above.
    table->markRangeDirty(f + ROW_LIGHT_DIRECTIONS, 0, count);
}

void CAlbedoRetouchAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader*) {
    // Other kinds leave the held texture untouched.
    if (kind == int32_t(kUsageRetouch))
        m_texture.take(texture, binding);
}

CShaderAccessory* CAlbedoRetouchAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                            const CShaderFile*) {
    if (memory == nullptr)
        return nullptr;
    // The object is built in the caller's memory, and its options are read afterwards so that they
    // override the constructed defaults.
    auto* accessory = new (memory) CAlbedoRetouchAccessory();
    CAlbedoRetouchAccessory::readOptions(accessory, record);
    return accessory;
}

} // namespace vxgl
