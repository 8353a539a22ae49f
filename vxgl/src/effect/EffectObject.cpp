// Engine effect stand-in.
#include "vxgl/effect/EffectObject.h"

#include <atomic>
#include <string>

#include "vxgl/system/StandInLog.h"

namespace vxgl {

namespace {

std::atomic<uint32_t> g_newEffectFeatureBits{0};

} // namespace

void CEffectObject::setNewEffectFeatureBits(uint32_t bits) {
    g_newEffectFeatureBits = bits;
}

CEffectObject::CEffectObject(CResource* data, CResource* shared)
    : m_data(data), m_shared(shared), m_emitters(kStandInEmitters) {
    for (Emitter& emitter : m_emitters)
        emitter.featureBits = g_newEffectFeatureBits.load();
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
    if (emitter < m_emitters.size())
        m_emitters[emitter].emitting = false;
}

void CEffectObject::detach(uint32_t emitter) {
    standInLog().add("effect.detach(" + std::to_string(emitter) + ")");
    if (emitter < m_emitters.size()) {
        m_emitters[emitter].attachment = nullptr;
        m_emitters[emitter].attachmentIndex = 0;
    }
}

void CEffectObject::setParameter(uint32_t emitter, int32_t parameter, float value) {
    if (emitter < m_emitters.size())
        m_emitters[emitter].parameters[parameter] = value;
}

void CEffectObject::attach(uint32_t emitter, IModelAttachment* attachment, int32_t index) {
    if (emitter < m_emitters.size()) {
        m_emitters[emitter].attachment = attachment;
        m_emitters[emitter].attachmentIndex = index;
    }
}

void CEffectObject::setWorldMatrix(uint32_t emitter, const Matrix4& matrix) {
    if (emitter < m_emitters.size())
        m_emitters[emitter].worldMatrix = matrix;
}

void CEffectObject::advance(uint32_t emitter, float dt) {
    if (emitter < m_emitters.size())
        m_emitters[emitter].advanced += dt;
}

void CEffectObject::start(uint32_t emitter) {
    standInLog().add("effect.start(" + std::to_string(emitter) + ")");
    if (emitter < m_emitters.size())
        m_emitters[emitter].started = true;
}

void CEffectObject::finish(uint32_t emitter) {
    standInLog().add("effect.finish(" + std::to_string(emitter) + ")");
    if (emitter < m_emitters.size())
        m_emitters[emitter].finished = true;
}

bool CEffectObject::isActive(uint32_t emitter) const {
    return emitter < m_emitters.size() && m_emitters[emitter].active;
}

uint32_t CEffectObject::getFlags(uint32_t emitter) const {
    return emitter < m_emitters.size() ? m_emitters[emitter].flags : 0;
}

void CEffectObject::setFlags(uint32_t emitter, uint32_t flags) {
    if (emitter < m_emitters.size())
        m_emitters[emitter].flags = flags;
}

void CEffectObject::setUserValue(uint32_t emitter, uint64_t value) {
    if (emitter < m_emitters.size())
        m_emitters[emitter].userValue = value;
}

uint32_t CEffectObject::getFeatureBits(uint32_t emitter) const {
    return emitter < m_emitters.size() ? m_emitters[emitter].featureBits : 0;
}

int32_t CEffectObject::getCount(uint32_t emitter) const {
    return emitter < m_emitters.size() ? m_emitters[emitter].count : 0;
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
