// The object lists, the visibility pass, the semi-transparent pass and the lighting blocks of the
// framework render manager.
#include "ambrix/render/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ambrix/Model/AXModelBase.h"
#include "ambrix/render/AXPostEffectManager.h"

#include "vxgl/system/StandInLog.h"

namespace ambrix {

namespace {

std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

} // namespace

void PhysicallyBasedShaderParameter::add(const char* name, float value) {
    m_calls.push_back(std::string(name) + "=" + number(value));
}

void PhysicallyBasedShaderParameter::addColor(const char* name, const Vector4& color) {
    m_calls.push_back(std::string(name) + "=" + number(color.x()) + "," + number(color.y()) + "," +
                      number(color.z()) + "," + number(color.w()));
}

bool RenderManager::renderSemiTransZSort(vxgl::CDX11PassContext& context, int32_t passValue) {
    // The draw record belongs to the manager's workers, not built yet: preparing it is only recorded.
    vxgl::standInLog().add("renderManager.prepareDrawRecord");
    context.resetRenderStates();
    context.setCullMode(kSemiTransCullMode);
    context.setDepthFunc(kSemiTransDepthFunc);
    context.beginEvent(kSemiTransEventName);
    applyLightingBlockA();
    if (scene != nullptr && scene->beginScene(semiTransCoordinator, cameraBlock)) {
        context.setAlphaTestEnable(passValue);
        if (!drawLists[kSemiTransGroup].empty() && coordinators[kSemiTransGroup] != nullptr)
            coordinators[kSemiTransGroup]->draw(drawLists[kSemiTransGroup]);
        // The pass's remaining objects come with the render passes' object lists, which do not
        // exist yet: the step is only recorded, nothing is drawn.
        vxgl::standInLog().add("renderManager.drawRemainingObjects");
        scene->endScene();
    }
    context.endEvent();
    // The manager's light set is not built yet: restoring it (and handing it a lighting block
    // below) is only recorded.
    vxgl::standInLog().add("lightSet.restore");
    return scene != nullptr && scene->setCurrentShader(nullptr);
}

void RenderManager::applyEnvironment() {
    ++m_environmentApplies;
    if (postEffectManager != nullptr && environment != nullptr)
        postEffectManager->setEnvironment(environment);
}

void RenderManager::setEnvironment(EnvironmentParamBlock* block) {
    environment = block;
    applyEnvironment();
}

void RenderManager::applyLightingBlockA() {
    if (environment != nullptr)
        applyLightingBlock(environment->lightingA, false);
}

void RenderManager::applyLightingBlockB() {
    if (environment != nullptr)
        applyLightingBlock(environment->lightingB, true);
}

void RenderManager::applyLightingBlock(const float (&block)[EnvironmentParamBlock::kLightingValues], bool second) {
    if (physicallyBasedParameters != nullptr) {
        PhysicallyBasedShaderParameter& p = *physicallyBasedParameters;
        p.setValue0(block[0]);
        p.setColor0(Vector4(block[2], block[3], block[4], 1.0f));
        p.setValue1(block[1]);
        p.setColor1(Vector4(block[5], block[6], block[7], 1.0f));
        p.setValue2(block[8]);
        p.setValue3(block[9]);
    }
    activeResourceValue = block[10];
    vxgl::standInLog().add(second ? "lightSet.applyBlockB(second list)" : "lightSet.applyBlockA");
}

void RenderManager::addObject(AXModelBase* model, int32_t list) {
    if (model == nullptr || list < 0 || list >= kObjectLists)
        return;
    model->m_renderList = list;
    SpinLockGuard guard(&m_objectLock);
    std::vector<AXModelBase*>& objects = m_objectLists[list];
    if (std::find(objects.begin(), objects.end(), model) == objects.end())
        objects.push_back(model);
}

void RenderManager::removeObject(AXModelBase* model) {
    if (model == nullptr)
        return;
    SpinLockGuard guard(&m_objectLock);
    for (std::vector<AXModelBase*>& objects : m_objectLists)
        std::erase(objects, model);
}

std::vector<AXModelBase*> RenderManager::getObjects(int32_t list) {
    if (list < 0 || list >= kObjectLists)
        return {};
    SpinLockGuard guard(&m_objectLock);
    return m_objectLists[list];
}

namespace {

// The box reaches the inner side of the plane.
bool boxInsidePlane(const OrientedBox& box, const Vector4& plane) {
    float distance = plane[3];
    float reach = 0.0f;
    for (int i = 0; i < 3; ++i) {
        distance += plane[i] * box.centre[i];
        const float along = plane[0] * box.axes[i][0] + plane[1] * box.axes[i][1] + plane[2] * box.axes[i][2];
        reach += std::fabs(along) * box.halfExtents[i];
    }
    return distance >= -reach;
}

} // namespace

void RenderManager::cullObjects(const VisibilityView& view) {
    for (AXModelBase* model : getObjects(0)) {
        if (model == nullptr)
            continue;
        const bool neverTested = (model->m_cullFlags & 2) != 0 || (model->m_cullFlags & 1) == 0;
        bool visible = true;
        if (view.cullingEnabled && !neverTested && model->getParent() == nullptr && !model->hasAttachedEffects()) {
            for (const int plane : kPlaneOrder) {
                if (!boxInsidePlane(model->m_bounds, view.planes[plane])) {
                    visible = false;
                    break;
                }
            }
        }
        if (model->m_viewExcluded)
            visible = false;
        model->m_visibleThisFrame = visible;
        model->m_shadowVisibleThisFrame = model->m_castsShadow && visible;
        model->updateIfActive();
        float distance = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float d = model->m_bounds.centre[i] - view.eye[i];
            distance += d * d;
        }
        distance = std::sqrt(distance);
        if (view.maxDistance > 0.0f && distance > view.maxDistance)
            distance = view.maxDistance;
        model->setCameraDistance(distance);
    }
}

} // namespace ambrix
