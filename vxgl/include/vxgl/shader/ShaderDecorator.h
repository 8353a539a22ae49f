// The decorator that gives any concrete shader class the accessories its shader file names: it
// derives from the class and runs the accessory chain around the class's own begin, end, apply,
// texture and parameter-set operations. The accessories live in the shader's memory block right
// behind the decorator object; the creation builds them there before the shader is set up.
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderAccessory.h"

namespace vxgl {

template <class T> class CShaderDecorator final : public T {
public:
    // Set for the duration of the decorator's apply; a parameter set selected meanwhile (with the
    // keyed flag) lets the accessories apply their textures once more.
    static constexpr uint32_t kApplyInProgress = CShader::FLAG_DECORATOR_APPLY;
    static constexpr uint32_t kReapplyOnSelect = CShader::FLAG_PARAMETER_SET_KEYED;

    CShaderDecorator() { this->setFlags(this->getFlags() & ~kApplyInProgress); }
    ~CShaderDecorator() override {
        if (m_head != nullptr)
            accessoryChainDelete(m_head);
        m_head = nullptr;
    }

    // The chain head (the first accessory of the area behind the object); null without accessories.
    CShaderAccessory* getAccessoryHead() const { return m_head; }
    void setAccessoryHead(CShaderAccessory* head) { m_head = head; }
    // Where the accessory area starts for a decorator at object.
    static void* accessoryArea(void* object) {
        return static_cast<uint8_t*>(object) + roundAccessorySize(sizeof(CShaderDecorator));
    }

    bool begin() override {
        if (!T::begin())
            return false;
        return m_head == nullptr || accessoryChainValidate(m_head, this);
    }
    void end() override {
        if (m_head != nullptr)
            accessoryChainFinish(m_head, this);
        T::end();
    }
    void apply() override {
        if ((this->getFlags() & CShader::FLAG_PARAMETER_SET_EDITED) != 0)
            this->commitParameterSet();
        this->setFlags(this->getFlags() | kApplyInProgress);
        this->refreshTechnique();
        if (m_head != nullptr)
            accessoryChainApply(m_head, this);
        T::apply();
        this->setFlags(this->getFlags() & ~kApplyInProgress);
    }
    CShaderAccessory* findAccessory(const char* name) override { return accessoryChainFind(m_head, name); }
    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override {
        T::setTextureImpl(usageKind, binding, texture);
        if (m_head != nullptr)
            accessoryChainSetObjectParams(m_head, int32_t(usageKind), binding, texture, this);
    }
    bool prepareTextureSlots() override {
        if (!T::prepareTextureSlots())
            return false;
        return m_head == nullptr || accessoryChainPrepare(m_head, this);
    }
    void registerTextureSlots(S_TEXTURE_REGISTER_MAP& map) override {
        T::registerTextureSlots(map);
        if (m_head != nullptr)
            accessoryChainRegisterTextureSlots(m_head, this);
    }
    bool selectParameterSet(uint32_t n) override {
        const bool result = T::selectParameterSet(n);
        const uint32_t both = kApplyInProgress | kReapplyOnSelect;
        if (result && (this->getFlags() & both) == both && m_head != nullptr)
            accessoryChainApply(m_head, this);
        return result;
    }

private:
    CShaderAccessory* m_head = nullptr;
};

} // namespace vxgl
