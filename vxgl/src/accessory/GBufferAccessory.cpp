// The G-buffer accessory, its creator and the start-up of the options table.
#include "vxgl/accessory/GBufferAccessory.h"

#include <cstring>
#include <new>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"

namespace vxgl {

namespace {

// Supplies G-buffer shaders with the transposed inverse of the camera's view matrix and records
// output options per shader type in one shared table. The creator registers the type before it
// builds the accessory. On attach the matrix row is bound to the accessory's own copy, which
// applyTextures later refreshes and marks dirty only when it changes.
const S_PARAM_ROW_DESC kGBufferRows[] = {
    {"mITW2V", kRowPixel, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"mShdID", kRowPixel, PARAM_TYPE_INT, 0, 0},
};

int32_t optionOr(const S_SHADER_ACCESSORY_RECORD* record, const char* key, int32_t fallback) {
    // The value is the second integer of the entry found. A null record and a missing key both
    // give the fallback.
    const int32_t* entry = record != nullptr ? findShaderParameter(record, key) : nullptr;
    return entry != nullptr ? entry[1] : fallback;
}

} // namespace

const S_PARAM_SET_DESC* CGBufferAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 2, kGBufferRows);
}

void CGBufferAccessory::applyTextures(CShader* shader) {
    CShaderParamBlock* table = shader != nullptr ? shader->getParamTable() : nullptr;
    const uint32_t row = m_declaration.firstRow + ROW_INVERSE_VIEW;
    // Avoids the inversion for programs that do not use the row.
    if (table == nullptr || !table->isUsed(row))
        return;
    const S_CAMERA* camera = accessoryCamera(shader);
    if (camera == nullptr)
        return;
    Matrix4 inverse;
    // A view matrix that cannot be inverted leaves the last good matrix in place.
    if (!Matrix4::inverse(&inverse, camera->view))
        return;
    Matrix4 transposed;
    Matrix4::transpose(&transposed, inverse);
    // Compares all sixteen floats byte for byte, so a still camera causes no new upload.
    if (std::memcmp(transposed.raw(), m_inverseView.raw(), sizeof(float) * 16) == 0)
        return;
    m_inverseView = transposed;
    // Comes after the copy, since the row takes its data from m_inverseView.
    table->markRangeDirty(row, 0, 1);
}

bool CGBufferAccessory::onAttach(CShader* shader) {
    // The row reads the accessory's matrix, so a write is one compare and a mark.
    if (CShaderParamBlock* table = shader != nullptr ? shader->getParamTable() : nullptr)
        table->bindBufferSource(m_declaration.firstRow + ROW_INVERSE_VIEW, m_inverseView.raw(), sizeof(float) * 16);
    return true;
}

// The first record for a type wins: if type 3 is registered with MRTNum 2, a later type 3 with
// MRTNum 4 returns true but the table keeps 2. A missing ShaderType counts as type 0, and a
// negative one is refused.
bool CGBufferAccessory::registerShaderType(const S_SHADER_ACCESSORY_RECORD* record) {
    const int32_t type = optionOr(record, "ShaderType", 0);
    if (type < 0)
        return false;
    const int32_t depthInMrt = optionOr(record, "DepthInMRT", 0);
    const int32_t mrtCount = optionOr(record, "MRTNum", 0);
    CGBufferAccOptions& options = gbufferAccOptions();
    if (options.find(type) != nullptr)
        return true;
    S_GBUFFER_OPTION* entry = options.insert(type);
    if (entry == nullptr)
        return false;
    entry->depthInMrt = depthInMrt;
    entry->mrtCount = mrtCount;
    return true;
}

CShaderAccessory* CGBufferAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                      const CShaderFile*) {
    // Null memory is tested first, so a failed allocation registers nothing.
    if (memory == nullptr || !CGBufferAccessory::registerShaderType(record))
        return nullptr;
    return new (memory) CGBufferAccessory();
}

void registerGBufferAccessoryCreator() {
    static CGBufferAccessoryCreator creator;
    (void)creator;
}

void setGBufferOptionsCapacity(int32_t count) {
    CGBufferAccOptions& options = gbufferAccOptions();
    // Discards every registered type, so entries added before this call are lost.
    options.clear();
    if (count != 0)
        options.reserve(count, nullptr);
}

CGBufferAccOptions& getGBufferOptions() { return gbufferAccOptions(); }

} // namespace vxgl
