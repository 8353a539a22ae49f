// The light-propagation accessory and its creator.
#include "vxgl/shader/LightPropagationAccessory.h"

#include <new>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"

namespace vxgl {

// Links a shader to the shared light-propagation parameter object. Construction reads the merge
// mode and apply type from the accessory record, begin puts the volume texture on one stage of the
// shader, and end takes it off again. applyTextures hands the texture over through the shader's
// pixel entries and writes the parameter rows. The parameter object comes from getLPVParameter and
// may be null, in which case these steps do nothing. A merge mode set by one accessory is stored
// on that object and not in the accessory.
CLPVAccessory::CLPVAccessory(const S_SHADER_ACCESSORY_RECORD* record) {
    if (const int32_t* merge = findShaderParameter(record, "AmbDifMerge")) {
        if (CLPVParameter* parameter = getLPVParameter())
            parameter->setMergeMode(merge[1]);
    }
    if (const int32_t* type = findShaderParameter(record, "ApplyType"))
        m_applyType = type[1];
}

CShaderParamBlock* CLPVAccessory::getSharedParameterTable(IMemoryAllocator* allocator) {
    return CLPVParameter::getSharedTable(allocator);
}

void CLPVAccessory::bindVolume(CShader* shader, bool on) {
    CLPVParameter* parameter = getLPVParameter();
    const CShaderFile* file = shader->getShaderFile();
    if (parameter == nullptr || file == nullptr || shader->getContext() == nullptr)
        return;
    // -1 means there is no stage to bind. Compute mode picks stage 5 whatever the apply type is;
    // otherwise a non-zero apply type picks stage 0 and an apply type of 0 leaves the texture
    // unbound.
    int stage = -1;
    if (parameter->isComputeMode())
        stage = 5;
    else if (m_applyType != 0)
        stage = 0;
    if (stage < 0)
        return;
    const uint32_t slot = file->findRegisterSlot(stage, kVolumeCode);
    if (slot != CShaderFile::kNoRegisterSlot)
        shader->getContext()->setTexture(stage, slot, on ? parameter->getTextureBinding() : nullptr);
}

bool CLPVAccessory::begin(CShader* shader) {
    bindVolume(shader, true);
    if (CLPVParameter* parameter = getLPVParameter()) {
        // Merge values are overridden only when there is no cascade level and the current mode
        // reads them.
        if (parameter->getCascadeLevelCount() < 1 && CLPVParameter::usesMergeValues(parameter->getMergeMode()))
            parameter->setThirdMergeValue(-0.1f);
    }
    return true;
}

void CLPVAccessory::end(CShader* shader) {
    bindVolume(shader, false);
}

void CLPVAccessory::applyTextures(CShader* shader) {
    CLPVParameter* parameter = getLPVParameter();
    if (parameter == nullptr)
        return;
    // In compute mode the pixel entry is left alone, but the rows below are written in both modes.
    if (!parameter->isComputeMode()) {
        const int32_t entry = shader->getRegisterEntry(uint32_t(kVolumeCode));
        if (entry >= 0)
            shader->setPixelTextureEntry(uint32_t(entry), parameter->getTextureBinding());
    }
    parameter->writeRows();
}

// Builds in the caller's memory, which must be large enough and aligned for CLPVAccessory.
CShaderAccessory* CLPVAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                  const CShaderFile*) {
    return new (memory) CLPVAccessory(record);
}

void registerLPVAccessoryCreator() {
    // The function-local static is constructed on the first call only, so repeated calls are
    // harmless.
    static CLPVAccessoryCreator creator;
    (void)creator;
}

} // namespace vxgl
