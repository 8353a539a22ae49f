// The accessories of a decorated shader and the decorator that runs them beside the shader's own
// operations. Until the accessories exist, the list logs each hook to the stand-in log and the
// decorator pairs the slots with the hooks in the order the shaders rely on.
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"

namespace vxgl {

// Bytes of a parameter block of count parameters.
uint64_t shaderParameterStorageSize(uint32_t count);

class CShaderAccessoryList {
public:
    static constexpr uint32_t kMaxExtraValues = 4;

    CShaderAccessoryList();
    ~CShaderAccessoryList();
    // Reads the file's accessory records; answers false when that fails.
    bool readFromFile(const CShaderFile& file);
    // Extra values the accessories add (one per accessory here).
    uint32_t extraValueCount() const { return m_extraValues; }
    void extraValues(uint32_t* out) const;

    bool hookBegin();
    void hookEnd();
    void hookApply();
    void* hookFindAccessory(uint32_t nameHash);
    void hookSetTexture();
    bool hookPrepareTextureSlots();
    void hookRegisterTextureSlots();
    void hookSelectParameterSet();

private:
    uint32_t m_extraValues = 0;
};

// A shader followed by an accessory list; its operations pair the shader's own with the list's.
template <class T> class CShaderDecorator final : public T {
public:
    // Flags the decorator reads: set while it runs the inner apply, and the class option that lets
    // the accessories re-apply after a parameter set is selected.
    static constexpr uint32_t kStatePreparing = CShader::FLAG_DECORATOR_APPLY;
    static constexpr uint32_t kStateReady = CShader::FLAG_PARAMETER_SET_KEYED;

    CShaderDecorator() { this->setFlags(this->getFlags() & ~kStatePreparing); }

    CShaderAccessoryList& accessories() { return m_accessories; }

    bool begin() override {
        const bool result = T::begin();
        if (result)
            m_accessories.hookBegin();
        return result;
    }
    void end() override {
        m_accessories.hookEnd();
        T::end();
    }
    void apply() override {
        this->setFlags(this->getFlags() | kStatePreparing);
        m_accessories.hookApply();
        T::apply();
        this->setFlags(this->getFlags() & ~kStatePreparing);
    }
    void* findAccessory(uint32_t nameHash) override { return m_accessories.hookFindAccessory(nameHash); }
    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* texture, CResource* owner) override {
        T::setTextureImpl(usageKind, texture, owner);
        m_accessories.hookSetTexture();
    }
    bool prepareTextureSlots() override {
        const bool result = T::prepareTextureSlots();
        if (result)
            m_accessories.hookPrepareTextureSlots();
        return result;
    }
    void registerTextureSlots(S_TEXTURE_REGISTER_MAP& map) override {
        T::registerTextureSlots(map);
        m_accessories.hookRegisterTextureSlots();
    }
    bool selectParameterSet(uint32_t n) override {
        const bool result = T::selectParameterSet(n);
        const uint32_t both = kStatePreparing | kStateReady;
        if (result && (this->getFlags() & both) == both)
            m_accessories.hookSelectParameterSet();
        return result;
    }

private:
    // Destroyed before the shader, as the decorator's destructor requires.
    CShaderAccessoryList m_accessories;
};

} // namespace vxgl
