// Loading the post-effect pack during the application's resource loading. The pack is loaded twice:
// once with the data tables and again once the title is ready; the second load replaces the held
// container, and the pack is released at shut-down. It counts as loaded when it holds the base
// package that presents every frame.
#include "core/app/PostEffectAppSteps.h"

#include "ambrix/render/AXPostEffectManager.h"
#include "ambrix/render/PostEffectPack.h"
#include "core/app/AppSteps.h"
#include "vxgl/posteffect/PostEffectSystem.h"

namespace {

PostEffectPackageSummary g_summary;

bool loadPostEffectPackStep() {
    const bool loaded = ambrix::loadPostEffectPackage(ambrix::kPostEffectPackPath) &&
                        ambrix::hasPostEffectPackEntry(ambrix::AXPostEffectManager::kBasePackage);
    const ambrix::PostEffectPackTotals totals = ambrix::getPostEffectPackTotals();
    g_summary = {true, totals.loaded, totals.refused, totals.techniques, totals.passes, 0};
    if (const vxgl::CPostEffectSystem* system = vxgl::CPostEffectSystem::getInstance())
        for (const vxgl::IPostEffectFunctorCreator* walk = system->getHead(); walk != nullptr; walk = walk->getNext())
            ++g_summary.functorCreators;
    return loaded;
}

bool releasePostEffectPackStep() {
    ambrix::releasePostEffectPackage();
    return true;
}

} // namespace

const PostEffectPackageSummary& getPostEffectPackageSummary() { return g_summary; }

void installPostEffectAppSteps() {
    setAppStep(APP_STEP_LOAD_POST_EFFECT_PACKAGE, &loadPostEffectPackStep);
    setAppStep(APP_STEP_RELOAD_POST_EFFECT_PACKAGE, &loadPostEffectPackStep);
    setAppStep(APP_STEP_RELEASE_POST_EFFECT_PACKAGE, &releasePostEffectPackStep);
}
