// The SSS-transmit accessory and its creator.
#include "vxgl/accessory/SSSTransmitAccessory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vxgl/accessory/AccessorySupport.h"

#include "vxgl/dx11/Texture.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"

namespace vxgl {

namespace {


// The row offsets added to firstRow count in this order, so a row that is moved or inserted here
// must move in those offsets and in the count given to chainRows as well. The three rows with 4 or
// 8 in the fourth column are the per-cascade arrays that onAttach binds to member storage; the 8
// stands for two vectors for each of four cascades.
const S_PARAM_ROW_DESC kTransmitRows[] = {
    {"mTrsW2S", kRowBoth, PARAM_TYPE_FLOAT4X4, 4, 0},
    {"sssScl", kRowBoth, PARAM_TYPE_FLOAT, 0, 0},
    {"vcLightDir", kRowPixel, PARAM_TYPE_FLOAT4, 0, 0},
    {"clLightDiffuse", kRowPixel, PARAM_TYPE_FLOAT4, 0, 0},
    {"vDepth2VZ", kRowPixel, PARAM_TYPE_FLOAT4, 0, 0},
    {"vDepth2LZ", kRowPixel, PARAM_TYPE_FLOAT4, 8, 0},
    {"vCDepth", kRowPixel, PARAM_TYPE_FLOAT4, 0, 0},
    {"vCOffset", kRowPixel, PARAM_TYPE_FLOAT4, 4, 0},
    {"sssScnScl", kRowPixel, PARAM_TYPE_FLOAT4, 0, 0},
    {"threshold", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
};

// The scatter scale of the start values, (1 - 0.83) x 8.25 / 0.012, as the shader files expect it.
constexpr uint32_t kStartScatterScaleBits = 0x42E9C002;

// Guards every setter that takes an index. An index out of range is dropped without a report, so a
// caller gets no sign that its value was ignored.
bool validCascade(int32_t i) { return i >= 0 && i < CSSSTransmitAccessory::kMaxCascades; }

} // namespace

// Drops all the slots, not just the first m_depthTextureCount, because the setters accept a
// texture for any valid index whatever the depth map type is.
CSSSTransmitAccessory::~CSSSTransmitAccessory() {
    for (S_ACCESSORY_TEXTURE& depth : m_depth)
        depth.drop();
}

// The cascade count and the texture count are separate properties of a type: type 7 has three
// cascades in one depth texture, type 14 has three cascades in three textures. An unknown type has
// no cascades.
int32_t CSSSTransmitAccessory::cascadeCountOf(int32_t type) {
    switch (type) {
    case 0: case 1: return 1;
    case 6: case 9: case 13: case 16: return 2;
    case 7: case 10: case 14: case 17: return 3;
    case 8: case 11: case 15: case 18: return 4;
    default: return 0;
    }
}

// Falls back to 1 and not to 0, so even a type without cascades still gets its first depth texture
// bound in applyTextures.
int32_t CSSSTransmitAccessory::depthTextureCountOf(int32_t type) {
    switch (type) {
    case 13: case 16: return 2;
    case 14: case 17: return 3;
    case 15: case 18: return 4;
    default: return 1;
    }
}

// All four options must be present. The members are written only after the last lookup has
// succeeded, so a failed call leaves them as they were, and construct then gives up the accessory.
// The value of a parameter is the second integer of what the lookup returns.
bool CSSSTransmitAccessory::readOptions(const S_SHADER_ACCESSORY_RECORD* record) {
    if (record == nullptr)
        return false;
    const int32_t* separate = findShaderParameter(record, "SeparateSpec");
    if (separate == nullptr)
        return false;
    const int32_t* transmit = findShaderParameter(record, "Transmit");
    if (transmit == nullptr)
        return false;
    const int32_t* depthInMrt = findShaderParameter(record, "DepthInMRT");
    if (depthInMrt == nullptr)
        return false;
    const int32_t* type = findShaderParameter(record, "DepthMapType");
    if (type == nullptr)
        return false;
    m_separateSpec = uint8_t(separate[1] != 0);
    m_transmit = uint8_t(transmit[1] != 0);
    m_depthInMrt = uint8_t(depthInMrt[1] != 0);
    m_depthMapType = type[1];
    m_depthTextureCount = depthTextureCountOf(m_depthMapType);
    return true;
}

// The 10 has to equal the number of entries in kTransmitRows.
const S_PARAM_SET_DESC* CSSSTransmitAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 10, kTransmitRows);
}

bool CSSSTransmitAccessory::onAttach(CShader* shader) {
    CShaderParamBlock* table = shader != nullptr ? shader->getParamTable() : nullptr;
    // The members are reset before the table is looked at, so they hold usable defaults even for a
    // shader that has no parameter table.
    for (float(&m)[16] : m_matrices)
        std::copy_n(Matrix4::identity().raw(), 16, m);
    m_scaleBase = 0.83f;
    m_scaleDivisor = 0.012f;
    std::fill_n(m_lightDirection, 4, 0.0f);
    std::fill_n(m_lightDiffuse, 4, 0.0f);
    const float depthToViewZ[4] = {0.0f, 0.0f, 0.0f, -1.0f};
    std::copy_n(depthToViewZ, 4, m_depthToViewZ);
    for (float(&v)[4] : m_depthToLightZ)
        std::fill_n(v, 4, 0.0f);
    std::fill_n(m_cascadeDepth, 4, 0.0f);
    for (float(&v)[4] : m_cascadeOffsets) {
        const float offset[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        std::copy_n(offset, 4, v);
    }
    m_screenScale = 1.0f;
    m_threshold = 0.0f;
    // A missing table is not a failure: the attach still succeeds, and applyTextures returns early
    // for the same shader.
    if (table == nullptr)
        return true;
    const uint32_t f = m_declaration.firstRow;
    const uint32_t c = uint32_t(getCascadeCount());
    // Sizes are in bytes: 64 is one 4x4 float matrix and 16 is one float4, so three cascades bind
    // 192 and 48 bytes. The depth-to-light row is bound at its full size whatever the cascade
    // count is.
    table->bindBufferSource(f + ROW_MATRICES, m_matrices, c * 64);
    table->bindBufferSource(f + ROW_DEPTH_TO_LIGHT_Z, m_depthToLightZ, sizeof(m_depthToLightZ));
    table->bindBufferSource(f + ROW_CASCADE_OFFSET, m_cascadeOffsets, c * 16);
    float scale;
    // Copying the bits keeps the exact float, which lies two representable steps above 116.875.
    // Writing the decimal value instead would give a slightly different number.
    std::memcpy(&scale, &kStartScatterScaleBits, 4);
    table->setFloat(f + ROW_SCALE, scale);
    table->setVector4(f + ROW_LIGHT_DIR, m_lightDirection);
    table->setVector4(f + ROW_LIGHT_DIFFUSE, m_lightDiffuse);
    table->setVector4(f + ROW_DEPTH_TO_VIEW_Z, m_depthToViewZ);
    table->setVector4(f + ROW_CASCADE_DEPTH, m_cascadeDepth);
    // These are the values applyTextures computes for a screen scale of 1, the default set above.
    const float screen[4] = {1.0f, 1.0f, 0.005f, 0.0f};
    table->setVector4(f + ROW_SCREEN_SCALE, screen);
    table->setFloat(f + ROW_THRESHOLD, 0.0f);
    return true;
}

void CSSSTransmitAccessory::applyTextures(CShader* shader) {
    CShaderParamBlock* table = shader != nullptr ? shader->getParamTable() : nullptr;
    if (table == nullptr)
        return;
    const uint32_t f = m_declaration.firstRow;
    const uint32_t c = uint32_t(getCascadeCount());
    // The bound arrays are only marked dirty here, while the other rows are set by value. The
    // setters change the members alone, so without this mark a new matrix would not be announced
    // to the table. With no cascades there is no range to mark.
    if (c > 0)
        table->markRangeDirty(f + ROW_MATRICES, 0, c);
    table->setFloat(f + ROW_SCALE, getScatterScale());
    table->setVector4(f + ROW_LIGHT_DIR, m_lightDirection);
    table->setVector4(f + ROW_LIGHT_DIFFUSE, m_lightDiffuse);
    table->setVector4(f + ROW_DEPTH_TO_VIEW_Z, m_depthToViewZ);
    // Two vectors belong to each cascade, so three cascades mark six elements.
    if (c > 0)
        table->markRangeDirty(f + ROW_DEPTH_TO_LIGHT_Z, 0, 2 * c);
    table->setVector4(f + ROW_CASCADE_DEPTH, m_cascadeDepth);
    if (c > 0)
        table->markRangeDirty(f + ROW_CASCADE_OFFSET, 0, c);
    const float s = m_screenScale;
    // A scale of 2 sends {2, 0.5, 0.01, 0}. The scale must not be zero, since its reciprocal is
    // sent too.
    const float screen[4] = {s, 1.0f / s, 0.005f * s, 0.0f};
    table->setVector4(f + ROW_SCREEN_SCALE, screen);
    table->setFloat(f + ROW_THRESHOLD, m_threshold);

    // The depth textures take consecutive entries from the kind's entry, never past the last
    // pixel entry.
    const int32_t entry = usageEntry(shader, uint32_t(kDepthKind));
    if (entry < 0 || entry >= int32_t(CShader::kPixelTextureSlots))
        return;
    for (int32_t i = 0; i < m_depthTextureCount && entry + i < int32_t(CShader::kPixelTextureSlots); ++i)
        shader->setPixelTextureEntry(uint32_t(entry + i), m_depth[i].binding);
}

// Textures that arrive by usage kind can only reach the first depth slot; the slots of further
// cascades are filled through setDepthTexture or setDepthTextureBinding.
void CSSSTransmitAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader*) {
    if (kind == kDepthKind)
        m_depth[0].take(texture, binding);
}

// Appends the step from clip space to texture space: x becomes 0.5x + 0.5w and y becomes -0.5y +
// 0.5w. After the division by w, x = -1 lands on 0 and x = 1 on 1, while y is flipped so that y =
// 1 lands on 0. Callers therefore pass the plain clip matrix, as one that already holds this step
// would get it twice.
void CSSSTransmitAccessory::setTrsMatrix(int32_t cascade, const float matrix[16]) {
    if (!validCascade(cascade))
        return;
    float* out = m_matrices[cascade];
    for (int r = 0; r < 4; ++r) {
        const float x = matrix[4 * r] * 0.5f;
        const float y = matrix[4 * r + 1] * -0.5f;
        const float z = matrix[4 * r + 2];
        const float w = matrix[4 * r + 3];
        out[4 * r] = x + 0.5f * w;
        out[4 * r + 1] = y + 0.5f * w;
        out[4 * r + 2] = z;
        out[4 * r + 3] = w;
    }
}

void CSSSTransmitAccessory::setCascadeOffset(int32_t cascade, const float offset[4]) {
    if (validCascade(cascade))
        std::copy_n(offset, 4, m_cascadeOffsets[cascade]);
}

void CSSSTransmitAccessory::setDepthToLightZ(int32_t cascade, const float values[8]) {
    if (!validCascade(cascade))
        return;
    // The eight values are two consecutive vectors, so cascade 2 fills elements 4 and 5.
    std::copy_n(values, 4, m_depthToLightZ[2 * cascade]);
    std::copy_n(values + 4, 4, m_depthToLightZ[2 * cascade + 1]);
}

void CSSSTransmitAccessory::setDepthToViewZ(const float values[4]) { std::copy_n(values, 4, m_depthToViewZ); }
void CSSSTransmitAccessory::setCascadeDepth(const float values[4]) { std::copy_n(values, 4, m_cascadeDepth); }

// Stores the values only; they reach the parameter table at the next applyTextures.
void CSSSTransmitAccessory::setLight(const float direction[4], const float diffuse[4]) {
    std::copy_n(direction, 4, m_lightDirection);
    std::copy_n(diffuse, 4, m_lightDiffuse);
}

void CSSSTransmitAccessory::setDepthTexture(int32_t index, CDX11TextureBase* texture) {
    // A null texture is passed on with a null binding, so its data is never asked for through a
    // null pointer.
    if (validCascade(index))
        m_depth[index].take(texture, texture != nullptr ? &texture->getData() : nullptr);
}

void CSSSTransmitAccessory::setDepthTextureBinding(int32_t index, const S_TEXTURE_DATA* binding, CResource* texture) {
    if (validCascade(index))
        m_depth[index].take(texture, binding);
}

// Builds in memory supplied by the caller. When the options are incomplete the destructor is run
// by hand and the memory is not freed here, as it still belongs to the caller.
CShaderAccessory* CSSSTransmitAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                          const CShaderFile*) {
    if (memory == nullptr)
        return nullptr;
    auto* accessory = new (memory) CSSSTransmitAccessory();
    if (!accessory->readOptions(record)) {
        accessory->~CSSSTransmitAccessory();
        return nullptr;
    }
    return accessory;
}

void registerSSSTransmitAccessoryCreator() {
    // The local static is built on the first call only, so calling this again adds no second
    // creator.
    static CSSSTransmitAccessoryCreator creator;
    (void)creator;
}

} // namespace vxgl
