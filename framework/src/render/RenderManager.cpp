// The semi-transparent pass and the lighting blocks of the framework render manager.
#include "ambrix/render/RenderManager.h"

#include <cstdio>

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

bool RenderManager::renderSemiTransZSort(vxgl::CDX11GraphicsContext& context, int32_t passValue) {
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

} // namespace ambrix
