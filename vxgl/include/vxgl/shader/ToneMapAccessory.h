// The tone-map accessory ("ToneMap"): feeds the tone-mapping and exposure constants of the
// process-wide tone-map parameter object to any shader that names it, with the textures the
// tone-map type and exposure mode need. Its record's "Type" and "Exposure" options must agree with
// the process-wide settings (the first accessory that names them sets them).
#pragma once

#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"

namespace vxgl {

class CToneMapAccessory final : public CShaderAccessory {
public:
    // Register codes of the three textures.
    static constexpr uint32_t kFirstCode = 13;
    static constexpr uint32_t kSecondCode = 14;
    static constexpr uint32_t kExposureCode = 15;

    CToneMapAccessory() = default;
    ~CToneMapAccessory() override;

    // Null when an option is missing or disagrees with the process-wide settings.
    static CToneMapAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record);

    CShaderParamBlock* getSharedParameterTable(IMemoryAllocator* allocator) override;
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) override;
    void applyTextures(CShader* shader) override;

    const S_TEXTURE_DATA* getBinding(uint32_t pair) const { return pair < 3 ? m_pairs[pair].binding : nullptr; }

private:
    struct Pair {
        CResource* texture = nullptr;
        const S_TEXTURE_DATA* binding = nullptr;
    };
    static void take(Pair& pair, CResource* texture, const S_TEXTURE_DATA* binding);

    Pair m_pairs[3];
};

class CToneMapAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CToneMapAccessoryCreator() : CShaderAccessoryCreator("ToneMap") {}
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override { return 72; }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                const CShaderFile* file) override {
        return CToneMapAccessory::construct(memory, record);
    }
};

void registerToneMapAccessoryCreator();

} // namespace vxgl
