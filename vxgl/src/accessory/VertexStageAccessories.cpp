// The sphere normal, vertex depth bias and illustration accessories and their creators.
#include "vxgl/accessory/VertexStageAccessories.h"

#include <cstring>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"

namespace vxgl {

namespace {


const S_PARAM_ROW_DESC kSphereNormalRows[] = {{"snCenter", kRowVertex, PARAM_TYPE_FLOAT4, 0, 0}};
const S_PARAM_ROW_DESC kDepthBiasRows[] = {{"vDepthBiasParams", kRowVertex, PARAM_TYPE_FLOAT4, 0, 0}};
// ilaScale is the only two-component row, which is why onAttach sets it directly while the others
// go through setRow4. The row offsets follow this order.
const S_PARAM_ROW_DESC kIllustrationRows[] = {
    {"ilaParams", kRowVertex, PARAM_TYPE_FLOAT4, 0, 0},     {"ilaCenter", kRowVertex, PARAM_TYPE_FLOAT4, 0, 0},
    {"ilaScale", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},       {"ilGMParam", kRowVertex, PARAM_TYPE_FLOAT4, 0, 0},
    {"ilGMOffsetScale", kRowVertex, PARAM_TYPE_FLOAT4, 0, 0},
};

// Does nothing when the shader has no table, which lets the onAttach methods call it unchecked and
// still report success.
void setRow4(CShader* shader, uint32_t row, float x, float y, float z, float w) {
    if (CShaderParamBlock* table = accessoryTable(shader)) {
        const float value[4] = {x, y, z, w};
        table->setVector4(row, value);
    }
}

} // namespace

// ---- sphere normal ----

const S_PARAM_SET_DESC* CSphereNormalAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 1, kSphereNormalRows);
}

bool CSphereNormalAccessory::onAttach(CShader* shader) {
    setRow4(shader, m_declaration.firstRow, 0.0f, 0.0f, 0.0f, -1.0f);
    return true;
}

void CSphereNormalAccessory::registerCreator() {
    static CSphereNormalAccessoryCreator creator("SphereNormal", 1);
    (void)creator;
}

// ---- vertex depth bias ----

const S_PARAM_SET_DESC* CVertexDepthBiasAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 1, kDepthBiasRows);
}

bool CVertexDepthBiasAccessory::onAttach(CShader* shader) {
    setRow4(shader, m_declaration.firstRow, 0.0f, 0.0f, 0.5f, 0.0f);
    return true;
}

// Turns depth writes off for the draw and remembers the former state for end. There is room for
// one saved state, so the calls must come in pairs: a second begin before end would save the state
// as off, and end would then leave depth writes disabled.
bool CVertexDepthBiasAccessory::begin(CShader* shader) {
    CDX11SynergisticGraphicsContext* context = shader != nullptr ? shader->getContext() : nullptr;
    if (context == nullptr)
        return true;
    // Saved even when it is already off, because end relies on the value in either case.
    m_savedDepthWrite = uint8_t(context->getRecordCache().depthWrite);
    if (m_savedDepthWrite != 0)
        context->setDepthWriteEnable(false);
    return true;
}

void CVertexDepthBiasAccessory::end(CShader* shader) {
    CDX11SynergisticGraphicsContext* context = shader != nullptr ? shader->getContext() : nullptr;
    // Compares with the current state, not with what begin did, so a change made in between is
    // undone as well and no call is made when the state already matches.
    if (context != nullptr && (m_savedDepthWrite != 0) != context->getRecordCache().depthWrite)
        context->setDepthWriteEnable(m_savedDepthWrite != 0);
}

void CVertexDepthBiasAccessory::registerCreator() {
    static CVertexDepthBiasAccessoryCreator creator("VertexDepthBias", 1);
    (void)creator;
}

// ---- illustration ----

const S_PARAM_SET_DESC* CIllustrationAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 5, kIllustrationRows);
}

bool CIllustrationAccessory::onAttach(CShader* shader) {
    const uint32_t f = m_declaration.firstRow;
    setRow4(shader, f + ROW_PARAMS, 0.0f, 0.0f, 0.0f, 0.0f);
    setRow4(shader, f + ROW_CENTER, 0.0f, 0.0f, -1.0f, 0.0f);
    if (CShaderParamBlock* table = accessoryTable(shader))
        table->setFloat2(f + ROW_SCALE, 0.0f, 0.0f);
    setRow4(shader, f + ROW_MASK_PARAM, 0.0f, 0.0f, 1.0f, 1.0f);
    setRow4(shader, f + ROW_MASK_OFFSET_SCALE, 0.0f, 0.0f, 1.0f, 1.0f);
    return true;
}

// Without the global mask option nothing is touched here, and the mask parameter row keeps what
// onAttach or a caller put there.
void CIllustrationAccessory::applyTextures(CShader* shader) {
    if (!m_globalMask || shader == nullptr)
        return;
    const int32_t entry = usageEntry(shader, uint32_t(kMaskKind));
    // Comes before the checks for table and camera, so the mask texture is bound even if its
    // parameters cannot be computed.
    if (entry >= 0)
        shader->setPixelTextureEntry(uint32_t(entry), m_mask.binding);
    CShaderParamBlock* table = accessoryTable(shader);
    const S_CAMERA* camera = accessoryCamera(shader);
    if (table == nullptr || camera == nullptr)
        return;
    const uint32_t f = m_declaration.firstRow;
    // The centre is read back from the parameter table, so a value set there by a caller is
    // projected on the next apply.
    const float* c = rowFloats(table, f + ROW_CENTER);
    const Matrix4& m = camera->viewProjection;
    auto project = [&](int column) {
        // Row vector times matrix, with the centre's w taken as 1: the last row is added unscaled
        // and the fourth component of the centre row is ignored.
        return c[0] * m.at(0, column) + c[1] * m.at(1, column) + c[2] * m.at(2, column) + m.at(3, column);
    };
    const float x = project(0);
    const float y = project(1);
    const float w = project(3);
    // A centre with w = 0 has no projection; the row then keeps its previous values instead of
    // receiving infinities.
    if (w == 0.0f)
        return;
    const float depth = w / 1000.0f;
    // The first two components are the centre after the perspective division, the last two a size
    // that grows with w. For x = 250, w = 500 and an aspect of 1.5, the depth is 0.5 and the row
    // gets 0.5 in x, 0.75 in z and -0.5 in w.
    const float value[4] = {x / w, y / w, depth * camera->aspect, -depth};
    table->setVector4(f + ROW_MASK_PARAM, value);
}

void CIllustrationAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader*) {
    if (kind == kMaskKind)
        m_mask.take(texture, binding);
}

// A missing option counts as off, and so does a negative value, since only values above zero
// switch it on. With a null record the members are left untouched.
void CIllustrationAccessory::readOptions(CIllustrationAccessory* accessory, const S_SHADER_ACCESSORY_RECORD* record) {
    if (accessory == nullptr || record == nullptr)
        return;
    const int32_t* ambient = findShaderParameter(record, "AmbientDiffuseControl");
    const int32_t* mask = findShaderParameter(record, "GlobalMask");
    accessory->m_ambientDiffuseControl = ambient != nullptr && ambient[1] > 0;
    accessory->m_globalMask = mask != nullptr && mask[1] > 0;
}

void CIllustrationAccessory::registerCreator() {
    static CIllustrationAccessoryCreator creator("Illustration", 5);
    (void)creator;
}

} // namespace vxgl
