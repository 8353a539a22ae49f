// The post effects' services and their defaults.
#include "camera/effect/PostEffectServices.h"

#include "ambrix/core/Framework.h"

namespace {

// Holds one set of callbacks through which the effects reach the game, shared by all the functions
// here. Each of them tests its callback first, so an unset one gives a default: null for a camera,
// -1 for a target id, no action for a capture target. setPostEffectServices() replaces the whole
// set, so callbacks left null in the new one return to their defaults.
PostEffectServices g_postEffectServices;

} // namespace

void setPostEffectServices(const PostEffectServices& services) { g_postEffectServices = services; }

const PostEffectServices& getPostEffectServices() { return g_postEffectServices; }

Camera* queryPostEffectEventCamera() {
    return g_postEffectServices.eventCamera != nullptr ? g_postEffectServices.eventCamera() : nullptr;
}

int32_t queryPostEffectTargetId(int32_t id) {
    int32_t answer = -1;
    // When the callback returns false, whatever it wrote to answer is dropped.
    if (g_postEffectServices.translateTargetId != nullptr && g_postEffectServices.translateTargetId(id, &answer))
        return answer;
    return -1;
}

ambrix::AXCamera* getPostEffectFieldCamera() {
    return g_postEffectServices.fieldCamera != nullptr ? g_postEffectServices.fieldCamera() : nullptr;
}

bool isPostEffectQuitRequested() {
    // An installed callback decides alone; the framework is asked only when there is none.
    if (g_postEffectServices.quitRequested != nullptr)
        return g_postEffectServices.quitRequested();
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

void addPostEffectCaptureTarget(vxgl::CDX11Texture* target) {
    if (g_postEffectServices.addCaptureTarget != nullptr && target != nullptr)
        g_postEffectServices.addCaptureTarget(target);
}

void removePostEffectCaptureTarget(vxgl::CDX11Texture* target) {
    if (g_postEffectServices.removeCaptureTarget != nullptr && target != nullptr)
        g_postEffectServices.removeCaptureTarget(target);
}
