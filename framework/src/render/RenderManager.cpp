// The object lists, the visibility pass, the semi-transparent pass and the lighting blocks of the
// framework render manager.
#include "ambrix/render/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iterator>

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

namespace {

float blendValue(float from, float to, float t) { return from + (to - from) * t; }

void blendValues(float* out, const float* from, const float* to, size_t count, float t) {
    for (size_t i = 0; i < count; ++i)
        out[i] = blendValue(from[i], to[i], t);
}

template <size_t N> void blendArray(float (&out)[N], const float (&from)[N], const float (&to)[N], float t) {
    blendValues(out, from, to, N, t);
}

void blendFog(EnvironmentFog& out, const EnvironmentFog& from, const EnvironmentFog& to, float t) {
    out.start = blendValue(from.start, to.start, t);
    out.end = blendValue(from.end, to.end, t);
    blendArray(out.mie, from.mie, to.mie, t);
    out.g = blendValue(from.g, to.g, t);
    blendArray(out.rayleigh, from.rayleigh, to.rayleigh, t);
    out.power = blendValue(from.power, to.power, t);
    out.ambient = blendValue(from.ambient, to.ambient, t);
}

} // namespace

bool RenderManager::setEnvironmentTarget(int32_t row, int32_t column) {
    if (environment == nullptr || m_environmentTable == nullptr || row < 0 || row >= kEnvironmentRows ||
        column < 0 || column >= kEnvironmentColumns)
        return false;
    environmentBlend[0] = *environment;
    environmentBlend[1] = m_environmentTable[row * kEnvironmentColumns + column];
    return true;
}

bool RenderManager::setEnvironmentRecord(int32_t row, int32_t column) {
    if (!setEnvironmentTarget(row, column))
        return false;
    environmentBlend[0] = environmentBlend[1];
    *environment = environmentBlend[1];
    return true;
}

void RenderManager::blendEnvironment(float t) {
    if (environment == nullptr)
        return;
    t = std::clamp(t, 0.0f, 1.0f);
    const EnvironmentParamBlock& a = environmentBlend[0];
    const EnvironmentParamBlock& b = environmentBlend[1];
    EnvironmentParamBlock& out = *environment;
    // The scalar run from maxLuminance to aperture is all floats, laid out in declaration order.
    static_assert(offsetof(EnvironmentParamBlock, aperture) > offsetof(EnvironmentParamBlock, maxLuminance));
    blendArray(out.lightingA, a.lightingA, b.lightingA, t);
    blendArray(out.lightingB, a.lightingB, b.lightingB, t);
    constexpr size_t kScalars =
        (offsetof(EnvironmentParamBlock, aperture) - offsetof(EnvironmentParamBlock, maxLuminance)) / sizeof(float) + 1;
    blendValues(&out.maxLuminance, &a.maxLuminance, &b.maxLuminance, kScalars, t);
    const EnvironmentLightShaft& sa = a.lightShaft;
    const EnvironmentLightShaft& sb = b.lightShaft;
    out.lightShaft.powerRed = blendValue(sa.powerRed, sb.powerRed, t);
    out.lightShaft.powerGreen = blendValue(sa.powerGreen, sb.powerGreen, t);
    out.lightShaft.powerBlue = blendValue(sa.powerBlue, sb.powerBlue, t);
    out.lightShaft.distance = blendValue(sa.distance, sb.distance, t);
    out.lightShaft.powerW = blendValue(sa.powerW, sb.powerW, t);
    blendArray(out.lightShaft.noise, sa.noise, sb.noise, t);
    out.dofType = blendValue(a.dofType, b.dofType, t);
    blendArray(out.ambientLight.color, a.ambientLight.color, b.ambientLight.color, t);
    out.ambientLight.extension = t >= 1.0f ? b.ambientLight.extension : a.ambientLight.extension;
    for (size_t i = 0; i < std::size(out.parallelLights); ++i) {
        const EnvironmentParallelLight& la = a.parallelLights[i];
        const EnvironmentParallelLight& lb = b.parallelLights[i];
        EnvironmentParallelLight& light = out.parallelLights[i];
        blendArray(light.color, la.color, lb.color, t);
        light.elevation = blendValue(la.elevation, lb.elevation, t);
        light.azimuth = blendValue(la.azimuth, lb.azimuth, t);
        light.extension = t >= 1.0f ? lb.extension : la.extension;
    }
    blendFog(out.fog, a.fog, b.fog, t);
    blendFog(out.skyFog, a.skyFog, b.skyFog, t);
    const EnvironmentSkyPlane& pa = a.skyPlane;
    const EnvironmentSkyPlane& pb = b.skyPlane;
    // All nine sky-plane values are floats in declaration order.
    static_assert(sizeof(EnvironmentSkyPlane) == 9 * sizeof(float));
    blendValues(&out.skyPlane.reserved, &pa.reserved, &pb.reserved, 9, t);
    blendArray(out.skyLight.color, a.skyLight.color, b.skyLight.color, t);
    out.skyLight.elevation = blendValue(a.skyLight.elevation, b.skyLight.elevation, t);
    out.skyLight.azimuth = blendValue(a.skyLight.azimuth, b.skyLight.azimuth, t);
    out.skyLight.extension = t >= 1.0f ? b.skyLight.extension : a.skyLight.extension;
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
