// Name lookups of the main menu's windows.
#include "menu/mainmenu/MainMenuLayoutNames.h"

#include "MainMenuLayoutNamesRecords.h"

#include <set>
#include <string>

#include "ambrix/layout/AXLayout.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"
#include "vxgl/system/Log.h"

namespace mainmenu {

namespace layoutnamerecords {

std::set<std::string>& reportedLayouts() {
    // Created on the first call and returned by reference, so noteMissing() and anyone who empties
    // the set work on the same object.
    static std::set<std::string> layouts;
    return layouts;
}

} // namespace layoutnamerecords

namespace {

using layoutnamerecords::reportedLayouts;

void noteMissing(const ambrix::AXLayout* layout, const char* kind, const char* name) {
    const std::string layoutName = layout != nullptr ? layout->getName() : "";
    // insert() reports false for a name already in the set, so a layout's first missing name is
    // printed and later ones stay silent. Calls with a null layout share one entry.
    if (!reportedLayouts().insert(layoutName).second)
        return;
    debugPrintf("main menu: layout \"%s\" has no %s \"%s\" (it is skipped, as are further missing names)\n",
                layoutName.c_str(), kind, name != nullptr ? name : "");
}

} // namespace

ambrix::AXLayout* loadLayout(const char* name) {
    ambrix::AXLayout* layout = ambrix::AXLayout::create();
    if (layout != nullptr)
        layout->load(name);
    return layout;
}

vxgl::scl::CPaneBase* findPane(const ambrix::AXLayout* layout, const char* name) {
    // A null name means that the caller wants no pane: it gives null without a report. A name that
    // is not found also gives null, but is noted.
    vxgl::scl::CPaneBase* pane = layout != nullptr && name != nullptr ? layout->findPane(name) : nullptr;
    if (pane == nullptr && name != nullptr)
        noteMissing(layout, "pane", name);
    return pane;
}

vxgl::scl::CAnimatorBase* createAnimator(ambrix::AXLayout* layout, const char* name) {
    vxgl::scl::CAnimatorBase* animator =
        layout != nullptr && name != nullptr ? layout->createAnimator(name) : nullptr;
    // As with panes, only a name that was asked for is reported, so windows may leave out optional
    // animations by passing null.
    if (animator == nullptr && name != nullptr)
        noteMissing(layout, "animation", name);
    return animator;
}

void replay(vxgl::scl::CAnimatorBase* animator) {
    vxgl::scl::steps::stop(animator);
    vxgl::scl::steps::playOnce(animator);
}

bool setPaneTexture(const ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, const char* name) {
    // The lookup runs only with a layout, a pane and a name; otherwise null goes on, and the call
    // below returns false.
    return setPaneTextureHandle(
        pane, layout != nullptr && pane != nullptr && name != nullptr ? layout->findTexture(name) : nullptr);
}

bool setPaneTextureHandle(vxgl::scl::CPaneBase* pane, vxgl::scl::prvt::S_LAYOUT_TEXELEM* texture) {
    vxgl::scl::S_TEXTURE_STAGE* stage = texture != nullptr && pane != nullptr ? pane->getTextureStage(0, 0) : nullptr;
    // False tells the caller that the pane still has its previous texture.
    if (stage == nullptr || stage->property == nullptr)
        return false;
    stage->property->setTextureHandle(texture);
    return true;
}

} // namespace mainmenu
