// The river caustics accessory ("OcCaustics"): lets a shader sample the river's caustics texture.
// The texture arrives through the accessory chain's object parameters (kind 21, with the object
// that owns it) and is placed in the shader's texture table when the shader applies its textures.
// While a caustics accessory exists a process-wide flag is set, and the river runs its caustics
// pass only then. The flag is a flag, not a count: destroying any caustics accessory clears it.
//
// The start-up accessory registration does not register this creator; a game that wants caustics
// calls registerCausticsAccessoryCreator before its shaders are made.
#pragma once

#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

#include <cstdint>

namespace vxgl {

class CRiverCausticsAccessory final : public CShaderAccessory {
public:
    // The object-parameter kind that carries the caustics texture, and the texture register code
    // of the shaders' caustics stage.
    static constexpr int32_t kCausticsKind = 21;
    static constexpr uint32_t kCausticsRegisterCode = 21;

    // Sets the presence flag.
    CRiverCausticsAccessory();
    // Releases the texture owner and clears the presence flag.
    ~CRiverCausticsAccessory() override;

    // Reserves no rows: the node follows the parent's rows with size 0.
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* description) override;
    // Places the caustics texture at the shader's caustics stage.
    void applyTextures(CShader* shader) override;
    // Kind 21 only: the texture is stored, its owner gains a reference and the previous owner is
    // released. Other kinds are ignored.
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* owner, CShader* shader) override;

    // Stores a texture directly (no owner, no reference taken).
    void setCausticsTexture(const S_TEXTURE_DATA* texture) { m_texture = texture; }
    const S_TEXTURE_DATA* getCausticsTexture() const { return m_texture; }
    CResource* getTextureOwner() const { return m_owner; }
    const S_PARAM_SET_DESC& getReservationNode() const { return m_node; }

private:
    S_PARAM_SET_DESC m_node{nullptr, 0, 0, nullptr};
    const S_TEXTURE_DATA* m_texture = nullptr;
    CResource* m_owner = nullptr;
};

class CRiverCausticsAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CRiverCausticsAccessoryCreator() : CShaderAccessoryCreator("OcCaustics") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 0; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return uint32_t(sizeof(CRiverCausticsAccessory));
    }
    // None without memory (the flag is left alone).
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                const CShaderFile* file) override;
};

// True while the last caustics accessory made has not been destroyed.
bool isCausticsAccessoryPresent();
// Creates the process-wide creator on the first call (later calls do nothing); it lives until
// the process ends.
void registerCausticsAccessoryCreator();

} // namespace vxgl
