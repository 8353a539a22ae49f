// Post-effect objects: package lookup, parameters, progress and drawing.
#include "ambrix/render/AXPostEffectObject.h"

#include "ambrix/render/PostEffectPack.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectSystem.h"
#include "vxgl/system/Resource.h"

namespace ambrix {

AXPostEffectObject::AXPostEffectObject(float duration, std::string name)
    : m_duration(duration), m_name(std::move(name)) {}

AXPostEffectObject::~AXPostEffectObject() {
    // The extra resource is released here on its own, because loadPackage handles only the package
    // and its parameters.
    if (m_extraResource != nullptr)
        m_extraResource->release();
    loadPackage(nullptr);
}

void AXPostEffectObject::loadPackage(const char* name) {
    // Both are held, so a reload of the pack does not pull them away from a live object.
    vxgl::CPostEffect* package = findPostEffect(name);
    vxgl::CPostEffectParamContainer* parameters = findPostEffectParametersInPack(name);
    // The new pair gains its references before the old pair loses its own, so loading the same
    // name again cannot drop a shared object's count to zero in between.
    if (package != nullptr)
        package->addRef();
    if (parameters != nullptr)
        parameters->addRef();
    if (m_package != nullptr)
        m_package->release();
    if (m_parameters != nullptr)
        m_parameters->release();
    m_package = package;
    m_parameters = parameters;
}

int32_t AXPostEffectObject::findParameter(const char* name) const {
    if (m_parameters == nullptr)
        return -1;
    // A parameter's own name wins; its semantic is tried only when the name gives a negative
    // index.
    const int32_t index = m_parameters->getParameterIndex(name);
    return index >= 0 ? index : m_parameters->getParameterIndexBySemantic(name);
}

bool AXPostEffectObject::setParameter(const char* name, const float* values, uint32_t count) {
    return setParameterAt(findParameter(name), values, count);
}

bool AXPostEffectObject::setParameterAt(int32_t index, const float* values, uint32_t count) {
    // A failed lookup's -1 ends here as false. The size goes on in bytes, so four floats are
    // passed as 16.
    return m_parameters != nullptr && index >= 0 && m_parameters->setValueAt(index, values, count * sizeof(float));
}

float AXPostEffectObject::getProgress(float dt) {
    // A negative duration never advances the clock or finishes, and its progress stays 0.
    if (m_duration < 0.0f)
        return 0.0f;
    // Each call moves the clock, so a second call in one frame counts the time twice. With a
    // duration of 2 and steps of 0.5 from 0, the fourth call returns 1 and the fifth sets
    // m_finished.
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
        m_package->render(source, m_technique, m_parameters);
        return;
    }
    // The name is passed as an argument, so a percent sign in it is not read as a format.
    device->beginEventf("%s", m_name.c_str());
    m_package->render(source, m_technique, m_parameters);
    device->endEvent();
}

} // namespace ambrix
