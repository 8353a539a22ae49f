// The light-propagation accessory ("LPV"): lets any shader sample the scene's light-propagation
// volume. It binds the volume texture (at begin for the compute stage or, with an apply type, the
// vertex stage; at apply to the pixel entry of register code 40) and writes the shared table from
// the process-wide parameter object.
#pragma once

#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"

namespace vxgl {

class CLPVAccessory final : public CShaderAccessory {
public:
    static constexpr int16_t kVolumeCode = 40;

    explicit CLPVAccessory(const S_SHADER_ACCESSORY_RECORD* record);

    CShaderParamBlock* getSharedParameterTable(IMemoryAllocator* allocator) override;
    bool begin(CShader* shader) override;
    void end(CShader* shader) override;
    void applyTextures(CShader* shader) override;

    int32_t getApplyType() const { return m_applyType; }

private:
    void bindVolume(CShader* shader, bool on);

    int32_t m_applyType = 0;
};

class CLPVAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CLPVAccessoryCreator() : CShaderAccessoryCreator("LPV") {}
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override { return 32; }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                const CShaderFile* file) override;
};

void registerLPVAccessoryCreator();

} // namespace vxgl
