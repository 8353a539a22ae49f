// Creator chain of the post-effect system.
#include "vxgl/posteffect/PostEffectSystem.h"

#include <cstring>

#include "vxgl/system/StandInLog.h"

namespace vxgl {

void CPostEffectSystem::initialize() {
    IPostEffectFunctorCreator* const* creators = getBuiltInPostEffectCreators();
    for (int i = 0; i < kBuiltInPostEffectCreatorCount; ++i) {
        IPostEffectFunctorCreator* creator = creators[i];
        if (m_head == nullptr) {
            m_head = creator;
            continue;
        }
        IPostEffectFunctorCreator* walk = m_head;
        while (walk != creator && walk->getNext() != nullptr)
            walk = walk->getNext();
        if (walk != creator)
            walk->setNext(creator);
    }
}

void CPostEffectSystem::release() {
    IPostEffectFunctorCreator* const* creators = getBuiltInPostEffectCreators();
    for (int i = 0; i < kBuiltInPostEffectCreatorCount; ++i)
        creators[i]->setNext(nullptr);
    m_head = nullptr;
}

IPostEffectFunctorCreator* CPostEffectSystem::findCreator(int32_t typeId) const {
    for (IPostEffectFunctorCreator* walk = m_head; walk != nullptr; walk = walk->getNext())
        if (walk->getSize(typeId) != 0)
            return walk;
    return nullptr;
}

int32_t CPostEffectParameters::declare(const std::string& name, uint32_t count) {
    const int32_t existing = getHandle(name.c_str());
    if (existing >= 0)
        return existing;
    m_entries.push_back({name, std::vector<float>(count, 0.0f)});
    return int32_t(m_entries.size()) - 1;
}

int32_t CPostEffectParameters::getHandle(const char* name) const {
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name == name)
            return int32_t(i);
    }
    return -1;
}

bool CPostEffectParameters::setValues(const char* name, const float* values, uint32_t count) {
    return setValues(getHandle(name), values, count);
}

bool CPostEffectParameters::setValues(int32_t handle, const float* values, uint32_t count) {
    if (handle < 0 || size_t(handle) >= m_entries.size() || (values == nullptr && count > 0))
        return false;
    std::vector<float>& target = m_entries[size_t(handle)].values;
    const size_t written = count < target.size() ? count : target.size();
    if (written > 0)
        std::memcpy(target.data(), values, written * sizeof(float));
    return true;
}

const std::vector<float>* CPostEffectParameters::getValues(const char* name) const {
    const int32_t handle = getHandle(name);
    return handle >= 0 ? &m_entries[size_t(handle)].values : nullptr;
}

uint32_t CPostEffectParameters::getCount(int32_t handle) const {
    if (handle < 0 || size_t(handle) >= m_entries.size())
        return 0;
    return uint32_t(m_entries[size_t(handle)].values.size());
}

bool CPostEffectParameters::bindTexture(int32_t handle, const CDX11Texture* texture) {
    if (handle < 0 || size_t(handle) >= m_entries.size())
        return false;
    m_entries[size_t(handle)].texture = texture;
    return true;
}

const CDX11Texture* CPostEffectParameters::getTexture(const char* name) const {
    const int32_t handle = getHandle(name);
    return handle >= 0 ? m_entries[size_t(handle)].texture : nullptr;
}

void CPostEffect::run(const CDX11Texture* source, int32_t technique, CPostEffectParameters*) {
    m_lastSource = source;
    standInLog().add("postEffect.run(" + m_name + "," + std::to_string(technique) + ")");
}

} // namespace vxgl
