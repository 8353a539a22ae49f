// Post-effect objects: package lookup, parameters, progress and drawing.
#include "ambrix/render/AXPostEffectObject.h"

#include "ambrix/render/PostEffectPack.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/posteffect/PostEffectSystem.h"
#include "vxgl/system/Resource.h"

namespace ambrix {

AXPostEffectObject::AXPostEffectObject(float duration, std::string name)
    : m_duration(duration), m_name(std::move(name)) {}

AXPostEffectObject::~AXPostEffectObject() {
    if (m_extraResource != nullptr)
        m_extraResource->release();
    // The parameters are the package's own instance; the pack keeps them.
    m_parameters = nullptr;
}

void AXPostEffectObject::loadPackage(const char* name) {
    m_package = findPostEffectInPack(name);
    m_parameters = m_package != nullptr ? m_package->getParameterInstance(0) : nullptr;
}

int32_t AXPostEffectObject::findParameter(const char* name) const {
    return m_parameters != nullptr ? m_parameters->getHandle(name) : -1;
}

bool AXPostEffectObject::setParameter(const char* name, const float* values, uint32_t count) {
    return m_parameters != nullptr && m_parameters->setValues(name, values, count);
}

bool AXPostEffectObject::setParameterAt(int32_t handle, const float* values, uint32_t count) {
    return m_parameters != nullptr && m_parameters->setValues(handle, values, count);
}

float AXPostEffectObject::getProgress(float dt) {
    if (m_duration < 0.0f)
        return 0.0f;
    m_elapsed += dt;
    if (m_elapsed > m_duration)
        m_finished = true;
    // A zero duration is over at once rather than a division by zero.
    if (m_duration <= 0.0f)
        return 1.0f;
    const float progress = m_elapsed / m_duration;
    return progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
}

void AXPostEffectObject::render(const vxgl::CDX11Texture* source) {
    if (m_package == nullptr)
        return;
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (device == nullptr) {
        m_package->run(source, m_technique, m_parameters);
        return;
    }
    vxgl::CDX11PassContext& context = device->getContext();
    context.beginEventf("%s", m_name.c_str());
    m_package->run(source, m_technique, m_parameters);
    context.endEvent();
}

} // namespace ambrix
