// Light maps ("LightMap"): how much each light-map channel adds to diffuse and specular light, the
// shadow channel, an own ambient colour and a few switches, held by one light-map parameter object
// per scene and written on request into one parameter table that every light-mapped shader shares.
// The shared table is made when first needed and lives while at least one parameter object does;
// the accessory hands it to its shader, binds the light-map texture and writes the current
// object's values at every apply.
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CShaderParamBlock;
class IMemoryAllocator;

class CLightMapParameter final : public CResource {
public:
    static constexpr uint32_t kDiffuseScalers = 7;
    static constexpr uint32_t kSpecularScalers = 3;
    // Rows of the shared table.
    enum Row : uint32_t {
        ROW_IGNORE_ALBEDO = 0,
        ROW_DIFFUSE0 = 1,
        ROW_SPECULAR0 = 8,
        ROW_SHADOW = 11,
        ROW_STAGE_SIZE = 12,
        ROW_OWN_AMBIENT = 13,
        ROW_SWAP_RED_TO_ALPHA = 14,
        ROW_MAX_OCCLUSION = 15,
        ROW_DOF_FADE = 16,
    };

    // A counted object with the construction values (allocator null: the engine's); null when the
    // allocation fails.
    static CLightMapParameter* create(IMemoryAllocator* allocator);
    // Counts an object constructed elsewhere and keeps its allocator; true.
    bool adopt(IMemoryAllocator* allocator);
    void destroySelf() override;

    // The table every light-mapped shader shares, made (under the engine lock) when there is none;
    // null when it cannot be made. setSharedTable replaces the pointer without counting.
    static CShaderParamBlock* getSharedTable(IMemoryAllocator* allocator);
    static void setSharedTable(CShaderParamBlock* table);
    // The live objects the shared table is kept for.
    static int32_t getLiveCount();

    // Writes the object into the shared table (only rows whose value changes). Without enable, or
    // while the object is disabled, the scalers are the neutral set (diffuse 2 and specular 2 at
    // full, the rest off); without shadows the shadow scaler is off.
    void writeShared(bool enable, bool shadows);

    // Scalers by index; an index past the last scaler changes nothing.
    void setDiffuseScaler(uint32_t index, const float value[4]);
    void setSpecularScaler(uint32_t index, const float value[4]);
    void setSpecularScalers(const float values[kSpecularScalers][4]);
    // Explicit colours for all seven diffuse scalers, or for the first four (the rest kept).
    void setDiffuseScalers(const float values[kDiffuseScalers][4]);
    void setFirstDiffuseScalers(const float values[4][4]);
    void setShadowScaler(const float value[4]);
    void setOwnAmbient(const float value[4]);
    void setStageSize(float width, float height);
    void setMaxOcclusion(float value) { m_maxOcclusion = value; }
    void setDepthOfFieldFade(float value) { m_depthOfFieldFade = value; }
    void setUseAlbedo(bool on) { m_useAlbedo = uint8_t(on); }
    void setEnabled(bool on) { m_enabled = uint8_t(on); }
    void setSwapRedToAlpha(bool on) { m_swapRedToAlpha = uint8_t(on); }
    // Presets 1 to 4 set the diffuse and specular scalers; other numbers do nothing.
    void applyPreset(int32_t preset);

    const float* getDiffuseScaler(uint32_t index) const { return m_diffuse[index < kDiffuseScalers ? index : 0]; }
    const float* getSpecularScaler(uint32_t index) const { return m_specular[index < kSpecularScalers ? index : 0]; }
    const float* getShadowScaler() const { return m_shadow; }
    const float* getOwnAmbient() const { return m_ownAmbient; }
    const float* getStageSize() const { return m_stageSize; }
    float getMaxOcclusion() const { return m_maxOcclusion; }
    float getDepthOfFieldFade() const { return m_depthOfFieldFade; }

private:
    CLightMapParameter();
    ~CLightMapParameter() override;
    static CLightMapParameter* constructIn(void* memory, IMemoryAllocator* allocator);

    alignas(16) float m_diffuse[kDiffuseScalers][4];
    float m_specular[kSpecularScalers][4];
    float m_shadow[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_ownAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_stageSize[2] = {1.0f, 1.0f};
    uint8_t m_useAlbedo = 1;
    uint8_t m_enabled = 1;
    uint8_t m_swapRedToAlpha = 0;
    float m_maxOcclusion = 0.0f;
    float m_depthOfFieldFade = 1.0f;
    IMemoryAllocator* m_allocator = nullptr;
};

// Under the engine lock: one live object fewer; the last one releases the shared table.
void releaseSharedLightMapTable();

// The one current light-map parameter. Installing a non-null object first writes it into the
// shared table with the light map and shadows off, then takes a reference to it; the previous
// object is released. The getter takes no reference.
void setCurrentLightMapParameter(CLightMapParameter* parameter);
CLightMapParameter* getCurrentLightMapParameter();

class CLightMapAccessory final : public CShaderAccessory {
public:
    static constexpr uint32_t kUsageLightMap = 17;

    ~CLightMapAccessory() override { m_texture.drop(); }
    CShaderParamBlock* getSharedParameterTable(IMemoryAllocator* allocator) override;
    // Binds the light map unless the material brings its own, then writes the current parameter
    // object (none installed: nothing is written).
    void applyTextures(CShader* shader) override;
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) override;

    const S_TEXTURE_DATA* getBinding() const { return m_texture.binding; }

private:
    S_ACCESSORY_TEXTURE m_texture;
};

class CLightMapAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CLightMapAccessoryCreator() : CShaderAccessoryCreator("LightMap") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 0; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override { return sizeof(CLightMapAccessory); }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

void registerLightMapAccessoryCreator();

} // namespace vxgl
