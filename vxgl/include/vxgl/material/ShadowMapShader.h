// The shadow-map shaders: drawn into a shadow mapper's maps, they hold a reference on that mapper
// and read its parameter table as a stage table.
#pragma once

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"

namespace vxgl {

class CShadowMapper;

class CShadowMapShader : public CShader {
public:
    CShadowMapShader() { m_flags |= FLAG_LAYOUT_AWARE; }
    ~CShadowMapShader() override;

    bool isShadowMapShader() override { return true; }
    // Stores the mapper and takes a reference on it; the link is expected to be empty.
    void attachMapper(CShadowMapper* mapper);
    CShadowMapper* getMapper() const { return m_mapper; }

private:
    CShadowMapper* m_mapper = nullptr;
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
