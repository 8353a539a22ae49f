// Creator chain of the post-effect system.
#include "vxgl/posteffect/PostEffectSystem.h"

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

} // namespace vxgl
