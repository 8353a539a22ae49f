// Layout, pane and animator steps the menu screens share.
#include "menu/MenuLayoutSteps.h"

#include <string>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "data/text/TextTable.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"

namespace menu_steps {

ambrix::AXLayout* loadLayout(const char* name) {
    ambrix::AXLayout* layout = ambrix::AXLayout::create();
    if (layout != nullptr)
        layout->load(name);
    return layout;
}

vxgl::scl::CPaneBase* findPane(const ambrix::AXLayout* layout, const char* name) {
    return layout != nullptr ? layout->findPane(name) : nullptr;
}

vxgl::scl::CAnimatorBase* createAnimator(ambrix::AXLayout* layout, const char* name) {
    if (layout == nullptr)
        return nullptr;
    vxgl::scl::CAnimatorBase* found = layout->findAnimator(name);
    return found != nullptr ? found : layout->createAnimator(name);
}

void playForwards(vxgl::scl::CAnimatorBase* animator) {
    if (animator != nullptr)
        animator->playAtSpeed(0, 1.0f, true);
}

void playBackwards(vxgl::scl::CAnimatorBase* animator) {
    if (animator != nullptr)
        animator->playAtSpeed(0, -1.0f, true);
}

void stopAndRewind(vxgl::scl::CAnimatorBase* animator) {
    if (animator == nullptr)
        return;
    vxgl::scl::steps::stopIfPlaying(animator);
    vxgl::scl::steps::setStartNow(animator);
}

void stopAtEnd(vxgl::scl::CAnimatorBase* animator) {
    if (animator == nullptr)
        return;
    vxgl::scl::steps::stopIfPlaying(animator);
    vxgl::scl::steps::setEndNow(animator);
}

bool setPaneTexture(const ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, const char* textureName) {
    if (layout == nullptr || pane == nullptr || textureName == nullptr)
        return false;
    vxgl::scl::prvt::S_LAYOUT_TEXELEM* texture = layout->findTexture(textureName);
    vxgl::scl::S_TEXTURE_STAGE* stage = texture != nullptr ? pane->getTextureStage(0, 0) : nullptr;
    if (stage == nullptr || stage->property == nullptr)
        return false;
    stage->property->setTextureHandle(texture);
    return true;
}

void setPaneTextId(vxgl::scl::CPaneBase* pane, int32_t textId) {
    std::string text;
    if (textId != -1)
        TextTable::copyText(textId, text);
    ambrix::setPaneText(pane, text.c_str(), true);
}

} // namespace menu_steps
