// The utility-shader steps: the framework's shared render resources made while the application
// loads its resources and released when it finalises.
#include "core/app/RenderResourceAppSteps.h"

#include "core/app/AppSteps.h"

namespace {

ambrix::RenderResourceSummary g_renderResourceSummary;

bool createUtilityShaders() {
    const bool made = ambrix::initRenderResources();
    if (made)
        g_renderResourceSummary = ambrix::getRenderResourceSummary();
    return made;
}

bool releaseUtilityShaders() {
    ambrix::releaseRenderResources();
    return true;
}

} // namespace

const ambrix::RenderResourceSummary& getRenderResourceStepSummary() { return g_renderResourceSummary; }

void installRenderResourceAppSteps() {
    setAppStep(APP_STEP_CREATE_UTILITY_SHADERS, &createUtilityShaders);
    setAppStep(APP_STEP_RELEASE_UTILITY_SHADERS, &releaseUtilityShaders);
}
