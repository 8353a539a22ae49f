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
    // was the old mapper's table becomes the new one's. While the state manager has this shader
    // bound, its bound tables are reset first so the next begin binds the new table.
    void setShadowMapper(CShadowMapper* mapper);
    // The same replacement for a caller that draws shadows of its own: a null mapper also empties
    // stage table 0, and from then on the alpha variant is always drawn. The mapper is counted
    // like any other (it is released with the shader).
    void attachShadowMapper(CShadowMapper* mapper);
    void setForceAlphaVariant(bool on) { m_forceAlphaVariant = on; }
    bool isAlphaVariantForced() const { return m_forceAlphaVariant; }

    // Fails without a mapper or a current cascade. A cascade other than the mapper's own lends its
    // table in the mapper table's place for the binding only.
    bool begin() override;
    // The alpha variant follows the device; blending of target 0 is switched off for the depth.
    uint32_t getPassCountCommitted() override;
    void apply() override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    // Clears the state manager's binding when it holds this shader, so that its bound tables are
    // taken again at the next bind.
    void resetManagerBinding();

    CShadowMapper* m_mapper = nullptr;
    bool m_forceAlphaVariant = false;
};

// The shadow pass of a waving shader: the same eight rows as the colour pass, derived from the
// animation table the colour pass shares (handed in at creation among the stage tables). The
// colour pass keeps the table's time, so this pass does not advance it. Parameter-set words:
// 0-2 the shadow-map words, 3 the animation mode, 4 a switch.
class CWavingAnimationShadowMapShader : public CShadowMapShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() {
        return getWavingAnimationShadowMapParameterDescription();
    }

    // The shadow-map preparation and the row defaults; false without the shared animation table.
    bool prepareTextureSlots() override;
    void apply() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;
    CShaderParamBlock* getAnimationTable() const { return m_animation; }

private:
    CShaderParamBlock* m_animation = nullptr;
};

} // namespace vxgl
