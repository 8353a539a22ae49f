// Engine effect stand-in.
#include "vxgl/effect/EffectObject.h"

#include <string>

#include "vxgl/system/StandInLog.h"

namespace vxgl {

CEffectObject::CEffectObject(CResource* data, CResource* shared) : m_data(data), m_shared(shared) {
    m_data->addRef();
    m_shared->addRef();
}

CEffectObject::~CEffectObject() {
    if (m_meshSet != nullptr)
        m_meshSet->release();
    m_shared->release();
    m_data->release();
}

CEffectObject* CEffectObject::create(CResource* effectData, CResource* sharedData, IMemoryAllocator*) {
    standInLog().add("effect.create");
    if (effectData == nullptr || sharedData == nullptr)
        return nullptr;
    auto* effect = new CEffectObject(effectData, sharedData);
    effect->addRef();
    return effect;
}

void CEffectObject::destroySelf() {
    standInLog().add("effect.destroy");
    delete this;
}

void CEffectObject::stopEmitting(uint32_t emitter) {
    standInLog().add("effect.stopEmitting(" + std::to_string(emitter) + ")");
}

void CEffectObject::detach(uint32_t emitter) {
    standInLog().add("effect.detach(" + std::to_string(emitter) + ")");
}

void CEffectObject::attachMeshSet(CResource* meshSet) {
    standInLog().add("effect.attachMeshSet");
    if (meshSet == m_meshSet)
        return;
    if (meshSet != nullptr)
        meshSet->addRef();
    if (m_meshSet != nullptr)
        m_meshSet->release();
    m_meshSet = meshSet;
}

} // namespace vxgl
