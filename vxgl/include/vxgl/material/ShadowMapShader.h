// The shadow-map shaders: drawn into a shadow mapper's maps, they hold a reference on that mapper
// and read its parameter table as a stage table.
#pragma once

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"

namespace vxgl {

class CShadowMapper;

// Parameter-set words: 0 the alpha variant (alpha test or blending on, or forced), 1 the current
// cascade's value, 2 the format kind of the material's first texture (compared only in the alpha
// variant).
class CShadowMapShader : public CShader {
public:
    // Files older than this layout ("2000" as a little-endian word) cannot draw shadow maps.
    static constexpr uint32_t kFirstVersion = 0x30303032u;

    CShadowMapShader() { m_flags |= FLAG_LAYOUT_AWARE; }
    ~CShadowMapShader() override;

    bool isShadowMapShader() override { return true; }
    // Stores the mapper and takes a reference on it; the link is expected to be empty.
    void attachMapper(CShadowMapper* mapper);
    CShadowMapper* getMapper() const { return m_mapper; }
    // Replaces the mapper (a reference on the new one, the old one released); a stage table that
    // was the old mapper's table becomes the new one's.
    void setShadowMapper(CShadowMapper* mapper);
    void setForceAlphaVariant(bool on) { m_forceAlphaVariant = on; }

    // Fails without a mapper or a current cascade. A cascade other than the mapper's own lends its
    // table in the mapper table's place for the binding only.
    bool begin() override;
    // The alpha variant follows the device; blending of target 0 is switched off for the depth.
    uint32_t getPassCountCommitted() override;
    void apply() override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    CShadowMapper* m_mapper = nullptr;
    bool m_forceAlphaVariant = false;
};

class CWavingAnimationShadowMapShader : public CShadowMapShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() {
        return getWavingAnimationShadowMapParameterDescription();
    }

private:
    void* m_wavingLink = nullptr;
};

} // namespace vxgl
