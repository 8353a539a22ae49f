// The out-of-line parts of the material shader classes creation relies on.
#include "vxgl/material/MaterialShaders.h"

#include <cstring>

#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/shadow/ShadowMapper.h"

namespace vxgl {

namespace {

// The fur base's rows that the fur-utility description chains behind; the utility rows themselves
// are the material code's to name, so they stand here under neutral names.
const S_PARAM_ROW_DESC kFurBaseRows[] = {
    {"furEm", 0x02, PARAM_TYPE_FLOAT, 0, 0},
    {"furRt", 0x00, PARAM_TYPE_FLOAT4, 0, 0},
    {"furEnd", 0x00, PARAM_TYPE_FLOAT4, 0, 0},
    {"PoreSc", 0x00, PARAM_TYPE_FLOAT, 0, 0},
};
const S_PARAM_SET_DESC kFurBase = {nullptr, 0, 4, kFurBaseRows};
const S_PARAM_ROW_DESC kFurUtilRows[10] = {
    {"furUt0", 0x02, PARAM_TYPE_FLOAT4, 0, 0}, {"furUt1", 0x02, PARAM_TYPE_FLOAT4, 0, 0},
    {"furUt2", 0x02, PARAM_TYPE_FLOAT4, 0, 0}, {"furUt3", 0x02, PARAM_TYPE_FLOAT4, 0, 0},
    {"furUt4", 0x02, PARAM_TYPE_FLOAT4, 0, 0}, {"furUt5", 0x02, PARAM_TYPE_FLOAT4, 0, 0},
    {"furUt6", 0x02, PARAM_TYPE_FLOAT4, 0, 0}, {"furUt7", 0x02, PARAM_TYPE_FLOAT4, 0, 0},
    {"furUt8", 0x02, PARAM_TYPE_FLOAT4, 0, 0}, {"furUt9", 0x02, PARAM_TYPE_FLOAT4, 0, 0},
};
S_PARAM_SET_DESC g_furUtilDescription;

} // namespace

const S_PARAM_SET_DESC* CFurUtilShader::getParameterDescription() {
    g_furUtilDescription.parent = &kFurBase;
    g_furUtilDescription.firstRow = 4;
    g_furUtilDescription.rowCount = 10;
    g_furUtilDescription.rows = kFurUtilRows;
    return &g_furUtilDescription;
}

float readEnvironmentTextureValue(const S_TEXTURE_DATA* binding) {
    if (binding == nullptr)
        return 1.0f;
    const void* data = nullptr;
    uint32_t size = 0;
    if (!findTextureAttribute(*binding, 0, &data, &size) || data == nullptr || size < 8)
        return 1.0f;
    uint32_t words[2];
    std::memcpy(words, data, 8);
    if ((words[0] & 1) == 0)
        return 1.0f;
    float value;
    std::memcpy(&value, &words[1], 4);
    return value;
}

CShadowMapShader::~CShadowMapShader() {
    if (m_mapper != nullptr)
        m_mapper->release();
    m_mapper = nullptr;
}

void CShadowMapShader::attachMapper(CShadowMapper* mapper) {
    m_mapper = mapper;
    if (mapper != nullptr)
        mapper->addRef();
}

} // namespace vxgl
