// Loading the post-effect pack during the application's resource loading. The pack is loaded twice:
// once with the data tables and again once the title is ready; the second load replaces the held
// container, and the pack is released at shut-down. It counts as loaded when it holds the base
// package that presents every frame.
#include "core/PostEffectAppSteps.h"

#include "ambrix/render/AXPostEffectManager.h"
#include "ambrix/render/PostEffectPack.h"
#include "core/AppSteps.h"

namespace {

bool loadPostEffectPackStep() {
    return ambrix::loadPostEffectPack(ambrix::kPostEffectPackPath) &&
           ambrix::hasPostEffectPackEntry(ambrix::AXPostEffectManager::kBasePackage);
}

bool releasePostEffectPackStep() {
    ambrix::releasePostEffectPack();
    return true;
}

} // namespace

void installPostEffectAppSteps() {
    setAppStep(APP_STEP_LOAD_POST_EFFECT_PACKAGE, &loadPostEffectPackStep);
    setAppStep(APP_STEP_RELOAD_POST_EFFECT_PACKAGE, &loadPostEffectPackStep);
    setAppStep(APP_STEP_RELEASE_POST_EFFECT_PACKAGE, &releasePostEffectPackStep);
}
