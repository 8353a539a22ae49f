// The material scaler, colour controller and precomputed pixel light accessories.
#include "vxgl/accessory/MaterialScalerAccessories.h"

#include <new>

#include "vxgl/shader/Shader.h"

namespace vxgl {

namespace {

// Adds material scale and colour rows to a shader with neutral starting values, and supplies two
// precomputed light textures. The scaler and colour controller work through the parameter table:
// their rows are chained first and onAttach then fills them. The pixel light accessory uses no
// rows here; setTexture stores a texture by kind and applyTextures later hands it to the matching
// pixel entry.
const S_PARAM_ROW_DESC kScalerRows[] = {
    {"vDifScl", kRowBoth, PARAM_TYPE_FLOAT4, 0, 0},
    {"vSpcScl", kRowBoth, PARAM_TYPE_FLOAT4, 0, 0},
    {"vAmbScl", kRowBoth, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_ROW_DESC kControllerRows[] = {
    {"ccrACol", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"ccrMCol", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
};

} // namespace

void CMaterialScalerAccessory::registerCreator() {
    // The local static is built on the first call and lives until the program ends, so repeated
    // calls do not create a second creator.
    static CMaterialScalerAccessoryCreator creator;
    (void)creator;
}

const S_PARAM_SET_DESC* CMaterialScalerAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 3, kScalerRows);
}

bool CMaterialScalerAccessory::onAttach(CShader* shader) {
    if (CShaderParamBlock* table = accessoryTable(shader)) {
        const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // The bound must equal the number of rows in kScalerRows; a row added there without
        // raising it would get no starting value.
        for (uint32_t i = 0; i < 3; ++i)
            table->setVector4(m_declaration.firstRow + i, one);
    }
    return true;
}

CShaderAccessory* CMaterialScalerAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                             const CShaderFile*) {
    return memory != nullptr ? new (memory) CMaterialScalerAccessory() : nullptr;
}

void CColorControllerAccessory::registerCreator() {
    static CColorControllerAccessoryCreator creator;
    (void)creator;
}

const S_PARAM_SET_DESC* CColorControllerAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 2, kControllerRows);
}

bool CColorControllerAccessory::onAttach(CShader* shader) {
    if (CShaderParamBlock* table = accessoryTable(shader)) {
        // The two rows start differently, ccrACol at zero and ccrMCol at one, so reordering
        // kControllerRows would swap these values.
        table->setFloat3(m_declaration.firstRow, 0.0f, 0.0f, 0.0f);
        table->setFloat3(m_declaration.firstRow + 1, 1.0f, 1.0f, 1.0f);
    }
    return true;
}

CShaderAccessory* CColorControllerAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                              const CShaderFile*) {
    return memory != nullptr ? new (memory) CColorControllerAccessory() : nullptr;
}

void CPrecomputedPixelLightAccessory::registerCreator() {
    static CPrecomputedPixelLightAccessoryCreator creator;
    (void)creator;
}

CPrecomputedPixelLightAccessory::~CPrecomputedPixelLightAccessory() {
    // Gives up both textures that setLightTexture took.
    m_textures[0].drop();
    m_textures[1].drop();
}

void CPrecomputedPixelLightAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture,
                                                 CShader*) {
    // Turns the usage kind into an array index; other kinds are ignored, so a caller may offer a
    // texture without checking that it belongs here.
    if (kind == int32_t(kFirstKind))
        setLightTexture(0, binding, texture);
    else if (kind == int32_t(kSecondKind))
        setLightTexture(1, binding, texture);
}

void CPrecomputedPixelLightAccessory::setLightTexture(int32_t index, const S_TEXTURE_DATA* binding,
                                                      CResource* texture) {
    // Guards the two-element array: an index such as -1 or 2 is dropped silently.
    if (index == 0 || index == 1)
        m_textures[index].take(texture, binding);
}

void CPrecomputedPixelLightAccessory::applyTextures(CShader* shader) {
    if (shader == nullptr)
        return;
    // The order must match the index mapping in setTexture, or the two textures would change
    // places.
    const uint32_t kinds[2] = {kFirstKind, kSecondKind};
    for (int i = 0; i < 2; ++i) {
        // Each kind is looked up separately, so a shader that uses just one of the textures still
        // receives it.
        const int32_t entry = usageEntry(shader, kinds[i]);
        if (entry >= 0)
            shader->setPixelTextureEntry(uint32_t(entry), m_textures[i].binding);
    }
}

CShaderAccessory* CPrecomputedPixelLightAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                                    const CShaderFile*) {
    // Builds the object in the caller's memory, so nothing is allocated here; null memory gives a
    // null accessory.
    return memory != nullptr ? new (memory) CPrecomputedPixelLightAccessory() : nullptr;
}

} // namespace vxgl
