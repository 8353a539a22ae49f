// Pane and animator steps of the support equipment windows.
#include "SupportEquipSteps.h"

#include <string>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "data/TextTable.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"

namespace support_steps {

void replay(vxgl::scl::CAnimatorBase* animator) {
    if (animator == nullptr)
        return;
    animator->stop();
    vxgl::scl::steps::playOnce(animator);
}

void stopAtEnd(vxgl::scl::CAnimatorBase* animator) {
    if (!vxgl::scl::steps::isPlaying(animator))
        return;
    animator->stop();
    vxgl::scl::steps::setEndNow(animator);
}

void playLooped(vxgl::scl::CAnimatorBase* animator) {
    vxgl::scl::steps::playLooped(animator);
}

void stopIfPlaying(vxgl::scl::CAnimatorBase* animator) {
    vxgl::scl::steps::stopIfPlaying(animator);
}

bool isPlaying(const vxgl::scl::CAnimatorBase* animator) {
    return vxgl::scl::steps::isPlaying(animator);
}

void setVisible(vxgl::scl::CPaneBase* pane, bool visible) {
    vxgl::scl::steps::setVisible(pane, visible);
}

vxgl::scl::CPaneBase* findPane(const ambrix::AXLayout* layout, const char* name) {
    return layout != nullptr ? layout->findPane(name) : nullptr;
}

vxgl::scl::CAnimatorBase* createAnimator(ambrix::AXLayout* layout, const char* name) {
    return layout != nullptr ? layout->createAnimator(name) : nullptr;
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

} // namespace support_steps
