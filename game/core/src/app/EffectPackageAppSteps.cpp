// Loading the effect package list during the application's resource loading and releasing the
// packages at shut-down.
#include "core/app/EffectPackageAppSteps.h"

#include "ambrix/model/AXEffectPackageList.h"
#include "core/app/AppSteps.h"

namespace {

bool loadEffectPackList() {
    return ambrix::loadEffectPackageList(ambrix::kEffectPackageListPath);
}

bool releaseEffectPackages() {
    ambrix::releaseEffectPackageList();
    return true;
}

} // namespace

void installEffectPackageAppSteps() {
    setAppStep(APP_STEP_LOAD_EFFECT_PACK_LIST, &loadEffectPackList);
    setAppStep(APP_STEP_RELEASE_EFFECT_PACKAGES, &releaseEffectPackages);
}
