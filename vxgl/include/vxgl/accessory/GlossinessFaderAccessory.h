// The glossiness fader ("GlossinessFader"): fades a material's glossiness over a range. One packed
// row "vGfPrm" (scale, offset, strength, 0) is written before each draw from a counted
// CGlossinessFaderParameter: the accessory's own when it has one, else the process-wide one the
// framework installs at start-up, so a material without its own follows every change of the
// global fade.
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CGlossinessFaderParameter final : public CResource {
public:
    // Start and end 0, strength 1, packed (0, -0, 1, 0), one reference (allocator null: the
    // engine's); null when the allocation fails.
    static CGlossinessFaderParameter* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    // start below 0 becomes 0, end below start becomes start, strength is clamped to 0..1; the
    // packed value is (scale, -scale start, strength, 0) with scale 1 / (end - start), or 0 for an
    // empty range.
    void setFade(float start, float end, float strength);

    float getFadeStart() const { return m_start; }
    float getFadeEnd() const { return m_end; }
    float getStrength() const { return m_strength; }
    const float* getPackedValue() const { return m_packed; }

private:
    CGlossinessFaderParameter() = default;

    IMemoryAllocator* m_allocator = nullptr;
    float m_start = 0.0f;
    float m_end = 0.0f;
    float m_strength = 1.0f;
    float m_packed[4] = {0.0f, -0.0f, 1.0f, 0.0f};
};

// The process-wide parameter: installing takes a reference to the new one (null allowed) and
// releases the old.
void setGlossinessFaderParameter(CGlossinessFaderParameter* parameter);
CGlossinessFaderParameter* getGlossinessFaderParameter();

class CGlossinessFaderAccessory final : public CShaderAccessory {
public:
    static void registerCreator();

    ~CGlossinessFaderAccessory() override;
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    void applyTextures(CShader* shader) override;

    // The accessory's own parameter (reference taken on the new, released on the old).
    void setParameter(CGlossinessFaderParameter* parameter);
    CGlossinessFaderParameter* getParameter() const { return m_parameter; }

private:
    CGlossinessFaderParameter* m_parameter = nullptr;
    S_PARAM_SET_DESC m_declaration{};
};

class CGlossinessFaderAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CGlossinessFaderAccessoryCreator() : CShaderAccessoryCreator("GlossinessFader") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 1; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CGlossinessFaderAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

// Sets the own parameter of the shader's "GlossinessFader" accessory; false when it has none.
bool setShaderGlossinessFaderParameter(CShader* shader, CGlossinessFaderParameter* parameter);
// That accessory's own parameter; null without the accessory or its own parameter.
CGlossinessFaderParameter* getShaderGlossinessFaderParameter(CShader* shader);

} // namespace vxgl
