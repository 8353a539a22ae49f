// Shaders that edit the G-buffer in place: the edit shader reads the scene depth (usage kind 8)
// and copies of the G-buffer targets (kinds 128 + i) and writes modified values back; the deferred
// decal shader gives up the last two input kinds for two groups of four decal textures (kinds 134
// and 135) and adds a fade, an emissive scale and the reciprocal screen size. How a decal is
// projected and blended lies in the shader file's programs and pass states.
//
// Rows: 0 "mP2W", 1 "mV2W", 2 "mW2V" from the current camera; 3 "mL2V", 4 "mV2P", 5 "fCameraNear"
// only for the volume variant (word 0 of the committed set 3); 6 "uvOffset". The decal shader
// adds 7 "dcFade", 8 "emiScale", 9 "rcpScreenSize".
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"

namespace vxgl {

class CDX11Texture;

class CPhysicallyBasedGBufferEditShader : public CShader {
public:
    static constexpr uint32_t kUsageDepthInput = 8;
    static constexpr uint32_t kUsageGBufferInput = 128;
    static constexpr uint32_t kGBufferInputs = 8;
    static constexpr int32_t kVolumeVariant = 3;
    enum Row : uint32_t {
        ROW_PROJECTION_TO_WORLD = 0,
        ROW_VIEW_TO_WORLD = 1,
        ROW_WORLD_TO_VIEW = 2,
        ROW_LOCAL_TO_VIEW = 3,
        ROW_VIEW_TO_PROJECTION = 4,
        ROW_CAMERA_NEAR = 5,
        ROW_UV_OFFSET = 6,
    };
    static const S_PARAM_SET_DESC* getParameterDescription();

    CPhysicallyBasedGBufferEditShader() = default;
    ~CPhysicallyBasedGBufferEditShader() override;

    void setDepthInput(CDX11Texture* resource);
    void setDepthInputTexture(const S_TEXTURE_DATA* binding, CResource* texture);
    // Inputs 0 .. count - 1 from the list and the rest cleared, over the inputs the class reads.
    void setGBufferInputs(CDX11Texture* const* resources, uint32_t count);
    // The same from bindings; answers how many inputs the class reads.
    uint32_t setGBufferInputTextures(const S_TEXTURE_DATA* const* bindings, CResource* const* textures,
                                     uint32_t count);

    uint32_t getGBufferInputCount() const { return kGBufferInputs - uint32_t(m_reservedInputKinds); }
    // Element 0 the depth input, 1 + i G-buffer input i.
    const S_TEXTURE_DATA* getInputBinding(uint32_t n) const { return n < 9 ? m_bindings[n] : nullptr; }
    CResource* getInputTexture(uint32_t n) const { return n < 9 ? m_inputs[n] : nullptr; }
    const float* getMatrixSource(uint32_t row) const { return row < 5 ? m_matrices[row] : nullptr; }

    bool begin() override;
    void apply() override;
    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

protected:
    explicit CPhysicallyBasedGBufferEditShader(int32_t reservedInputKinds) : m_reservedInputKinds(reservedInputKinds) {}
    void commitAndRefresh();
    void writeEditRows();

    int32_t m_reservedInputKinds = 0;

private:
    CResource* m_inputs[9] = {};
    const S_TEXTURE_DATA* m_bindings[9] = {};
    float m_matrices[5][16] = {};
};

// The decal textures of one draw: fade, emissive scale and eight {binding, texture} pairs; pairs
// 0..3 form group 0 (usage kind 134), pairs 4..7 group 1 (kind 135).
struct S_DECAL_TEXTURE_SET {
    float fade;
    float emissiveScale;
    struct {
        const S_TEXTURE_DATA* binding;
        CResource* texture;
    } pairs[8];
};

class CPhysicallyBasedDeferredDecalShader : public CPhysicallyBasedGBufferEditShader {
public:
    static constexpr uint32_t kUsageDecalGroup = 134;
    enum DecalRow : uint32_t { ROW_FADE = 7, ROW_EMISSIVE_SCALE = 8, ROW_RCP_SCREEN_SIZE = 9 };
    static const S_PARAM_SET_DESC* getParameterDescription();

    CPhysicallyBasedDeferredDecalShader() : CPhysicallyBasedGBufferEditShader(2) {}
    ~CPhysicallyBasedDeferredDecalShader() override;

    void setDecalTextures(const S_DECAL_TEXTURE_SET& set);
    const S_TEXTURE_DATA* getDecalBinding(uint32_t n) const { return n < 8 ? m_decalBindings[n] : nullptr; }
    // Words 0, 2 and 4 as integers, 1, 5 and 6 as flags, 3 either way (each where the sets hold it).
    void setParameterSetWord(uint32_t index, int32_t value);
    void setParameterSetFlag(uint32_t index, bool flag) { setParameterSetWord(index, flag ? 1 : 0); }

    void apply() override;
    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    CResource* m_decalTextures[8] = {};
    const S_TEXTURE_DATA* m_decalBindings[8] = {};
};

} // namespace vxgl
