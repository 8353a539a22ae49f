// The material shader classes as far as shader creation needs them: their class tree, their
// built-in parameter descriptions and what their constructors and destructors set up. Their own
// drawing behaviour comes with the material shaders themselves; until then they draw through the
// shader base.
#pragma once

#include "vxgl/shader/ConcreteShaders.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"

namespace vxgl {

class CWaterShaderBase : public CShader {};

class CCalmWaterShader2 : public CWaterShaderBase {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getCalmWater2ParameterDescription(); }
};

class CCalmWaterShader : public CWaterShaderBase {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getCalmWaterParameterDescription(); }
};

class CStreamWaterShader : public CWaterShaderBase {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getStreamWaterParameterDescription(); }
};

class CFurShader : public CShader {
public:
    bool isFurShader() override { return true; }
};

// The fur-utility description chains ten rows of its own behind the fur base's four.
class CFurUtilShader : public CFurShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription();
};

class CLegacyFurShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getFurParameterDescription(); }
};

class CMultiBRDFShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getMultiBRDFParameterDescription(); }
};

template <class T> class CNormalMapShaderTemplate : public T {};

class CMultiBRDFNormalMapShader : public CNormalMapShaderTemplate<CMultiBRDFShader> {};
class CNDFNormalMapShader : public CNormalMapShaderTemplate<CNDFShader> {};
class CNormalMapShader : public CNormalMapShaderTemplate<CStandardShader> {};

class CSkinShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getSkinParameterDescription(); }
};
class CSkinNormalMapShader : public CNormalMapShaderTemplate<CSkinShader> {};

class CWavingAnimationShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getWavingAnimationParameterDescription(); }
};

// Adds an environment texture (usage kind 6) to T: the texture and its owning resource, an
// environment matrix, and a float read from the texture's first attribute record.
template <class T> class CEnvironmentMapShaderTemplate : public T {
public:
    static constexpr uint32_t kEnvironmentKind = 6;
    static const S_PARAM_SET_DESC* getParameterDescription() { return getEnvironmentMapParameterDescription(); }

    CEnvironmentMapShaderTemplate() {
        for (int i = 0; i < 16; ++i)
            m_matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
    ~CEnvironmentMapShaderTemplate() override {
        if (m_texture != nullptr)
            m_texture->release();
        m_texture = nullptr;
        m_binding = nullptr;
    }

    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override {
        if (usageKind != kEnvironmentKind)
            return;
        if (texture != nullptr)
            texture->addRef();
        if (m_texture != nullptr)
            m_texture->release();
        m_texture = texture;
        m_binding = binding;
        const float value = environmentAttribute(binding);
        if (value != m_value) {
            m_value = value;
            m_changed = 1;
            this->setFlags(this->getFlags() | CShader::FLAG_PARAMETER_SET_EDITED);
        }
    }

    const float* getEnvironmentMatrix() const { return m_matrix; }
    CResource* getEnvironmentTexture() const { return m_texture; }
    const S_TEXTURE_DATA* getEnvironmentBinding() const { return m_binding; }
    float getEnvironmentValue() const { return m_value; }
    uint32_t getEnvironmentChange() const { return m_changed; }

private:
    // The second word of attribute record 0 when bit 0 of its first word is set, else 1.
    static float environmentAttribute(const S_TEXTURE_DATA* binding);

    float m_matrix[16];
    CResource* m_texture = nullptr;
    const S_TEXTURE_DATA* m_binding = nullptr;
    float m_value = 1.0f;
    uint32_t m_changed = 0;
};

float readEnvironmentTextureValue(const S_TEXTURE_DATA* binding);

template <class T> float CEnvironmentMapShaderTemplate<T>::environmentAttribute(const S_TEXTURE_DATA* binding) {
    return readEnvironmentTextureValue(binding);
}

class CNormalMapEnvMapShader : public CEnvironmentMapShaderTemplate<CNormalMapShader> {};
class CPerPixelEnvMapShader : public CEnvironmentMapShaderTemplate<CStandardShader> {};
class CStandardEnvMapShader : public CEnvironmentMapShaderTemplate<CStandardShader> {};

} // namespace vxgl
