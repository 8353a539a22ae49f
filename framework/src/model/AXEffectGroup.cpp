// Effect group operations: one action over every container (or every effect) of an engine effect.
#include "ambrix/model/AXEffectGroup.h"

#include "vxgl/effect/EffectObject.h"

namespace ambrix {

namespace {

template <class Fn>
void forEachContainer(vxgl::CEffectObject* group, Fn fn) {
    if (group == nullptr)
        return;
    for (uint32_t i = 0; i < group->getContainerCount(); ++i)
        if (vxgl::CEffectContainer* container = group->getContainer(i))
            fn(*container);
}

} // namespace

void setEffectGroupEnabled(vxgl::CEffectObject* group, bool on) {
    forEachContainer(group, [on](vxgl::CEffectContainer& container) { container.setEnabled(on); });
}

void attachEffectGroup(vxgl::CEffectObject* group, vxgl::IModelAttachment* node, int32_t index) {
    forEachContainer(group, [=](vxgl::CEffectContainer& container) { container.setParent(node, index); });
}

void detachEffectGroup(vxgl::CEffectObject* group) { attachEffectGroup(group, nullptr, 0); }

void setEffectGroupTransform(vxgl::CEffectObject* group, const Matrix4& matrix) {
    forEachContainer(group, [&matrix](vxgl::CEffectContainer& container) { container.setMatrix(matrix); });
}

void stopEffectGroup(vxgl::CEffectObject* group) {
    forEachContainer(group, [](vxgl::CEffectContainer& container) { container.beginFadeOut(); });
}

void warmUpEffectGroup(vxgl::CEffectObject* group) {
    forEachContainer(group, [](vxgl::CEffectContainer& container) { container.updateFixedSteps(); });
}

void advanceEffectGroup(vxgl::CEffectObject* group, float dt) {
    if (group == nullptr)
        return;
    forEachContainer(group, [dt](vxgl::CEffectContainer& container) {
        // The container's own step: its clock, then its effects once started.
        if (container.isRunning())
            container.update(dt);
    });
    if (wantsFrameTimeHistory(group))
        group->pushTimeStep(dt);
}

void setEffectGroupParameter(vxgl::CEffectObject* group, uint32_t index, float value) {
    forEachContainer(group,
                     [index, value](vxgl::CEffectContainer& container) { container.setParameterByIndex(index, value); });
}

void setEffectGroupTarget(vxgl::CEffectObject* group, void* pointer) {
    const uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(pointer));
    forEachContainer(group, [value](vxgl::CEffectContainer& container) {
        // Bits 16-23 of the code are 255: every effect of the container.
        container.deliver(kEffectGroupTargetMessage, value);
    });
}

bool isEffectGroupActive(const vxgl::CEffectObject* group) {
    if (group == nullptr || group->getContainerCount() == 0)
        return false;
    const vxgl::CEffectContainer* first = const_cast<vxgl::CEffectObject*>(group)->getContainer(0);
    return first != nullptr && first->isRunning();
}

bool wantsFrameTimeHistory(const vxgl::CEffectObject* group) {
    return group != nullptr && (group->getFlags() & vxgl::kEffectObjectGpuElements) != 0;
}

float effectTripleProduct(const Vector3& a, const Vector3& b, const Vector3& c) {
    return Vector3::dot(Vector3::cross(a, b), c);
}

} // namespace ambrix
