// Cloth object sets and the frame step of their objects.
#include "vxgl/cloth/ClothObjectSet.h"

#include "vxgl/cloth/ClothObject.h"

namespace vxgl {

void CClothBaseObject::step(float dt) {
    constexpr uint32_t kResets = kResetPending | kRebaseRoot | kResetWithPreroll;
    m_lastServedResets = m_stateFlags & kResets;
    m_stateFlags &= ~kResets;
    ++m_stepCount;
    m_lastStepTime = dt;
}

ClothObjectSet::~ClothObjectSet() {
    for (auto& list : m_lists) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (*it != nullptr)
                (*it)->release();
        list.clear();
    }
}

CClothBaseObject* ClothObjectSet::getObject(int list, uint32_t index) const {
    if (list < 0 || list >= kListCount || index >= m_lists[list].size())
        return nullptr;
    return m_lists[list][index];
}

#define FOR_EACH_OBJECT(object)                                                                              \
    for (auto& list_ : m_lists)                                                                              \
        for (CClothBaseObject * object : list_)                                                              \
            if (object != nullptr)

void ClothObjectSet::setExternalForce(const Vector4& force) {
    FOR_EACH_OBJECT(object) object->setExternalForce(force);
}

void ClothObjectSet::stepAll(float dt) {
    FOR_EACH_OBJECT(object) {
        const auto* cloth = dynamic_cast<const CClothObject*>(object);
        if (cloth == nullptr || !cloth->isSwitchedOff())
            object->step(dt);
    }
}

void ClothObjectSet::setClothEnabled(bool on) {
    for (CClothBaseObject* object : m_lists[0])
        if (auto* cloth = dynamic_cast<CClothObject*>(object))
            cloth->setFlag(CClothObject::kFlagSwitchedOff, !on);
}

void ClothObjectSet::requestReset() {
    FOR_EACH_OBJECT(object) object->requestReset();
}

void ClothObjectSet::requestTimedReset(int kind, float time) {
    const uint32_t bit = kind == 0 ? CClothBaseObject::kRebaseRoot : CClothBaseObject::kResetWithPreroll;
    FOR_EACH_OBJECT(object) object->requestTimedReset(bit, time);
}

void ClothObjectSet::setFlagA(bool on) {
    FOR_EACH_OBJECT(object) object->setStateFlags(CClothBaseObject::kOwnTeleportLimits, on);
}

void ClothObjectSet::setFlagB(bool on) {
    FOR_EACH_OBJECT(object) object->setStateFlags(CClothBaseObject::kOwnInertiaLimits, on);
}

void ClothObjectSet::setPairA(float a, float b) {
    FOR_EACH_OBJECT(object) object->setPairA(a, b);
}

void ClothObjectSet::setPairB(float a, float b) {
    FOR_EACH_OBJECT(object) object->setPairB(a * a, b * b);
}

void ClothObjectSet::setElementPair(float a, float b) {
    for (int list = 0; list < kElementPairLists; ++list)
        for (CClothBaseObject* object : m_lists[list])
            if (object != nullptr)
                object->setElementPair(a, b);
}

void ClothObjectSet::reset() {
    ++m_resetCount;
    FOR_EACH_OBJECT(object) object->requestReset();
}

#undef FOR_EACH_OBJECT

ClothObjectSet* createClothObjectSet(const CModelData* model, const void* modelObject) {
    if (model == nullptr)
        return nullptr;
    uint32_t total = 0;
    for (int kind = 0; kind < kClothKindCount; ++kind)
        total += model->getClothRecordCount(kind);
    if (total == 0)
        return nullptr;
    auto* set = new ClothObjectSet();
    for (int kind = 0; kind < kClothKindCount; ++kind)
        for (uint32_t i = 0; i < model->getClothRecordCount(kind); ++i)
            set->m_lists[kind].push_back(kind == 0 ? new CClothObject(0) : new CClothBaseObject());
    set->m_boundTo = modelObject;
    return set;
}

void destroyClothObjectSet(ClothObjectSet* set) {
    delete set;
}

} // namespace vxgl
