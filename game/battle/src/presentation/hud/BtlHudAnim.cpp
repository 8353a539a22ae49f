// Animator and pane steps of the battle HUD parts.
#include "battle/presentation/hud/BtlHudAnim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "data/screens/LayoutList.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"

namespace btlhud {

// Small helpers that let the HUD parts drive layout panes without checking for null themselves: a
// missing pane, layout or texture makes a setter do nothing and a finder return null. Both gauge
// setters limit the ratio to 0 to 1, with NaN counting as 0, and change only the horizontal value.
// The finders build names from a format and look them up in the layout.
void setGaugeRatio(vxgl::scl::CPaneBase* gauge, float ratio) {
    if (gauge == nullptr)
        return;
    if (!(ratio > 0.0f))
        ratio = 0.0f;
    gauge->setScale(ratio < 1.0f ? ratio : 1.0f, gauge->getScale()[1]);
}

void setGaugeSize(vxgl::scl::CPaneBase* gauge, int16_t fullWidth, float ratio) {
    if (gauge == nullptr)
        return;
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // 0.
    if (!(ratio >= 0.0f))
        ratio = 0.0f;
    ratio = std::min(ratio, 1.0f);
    // Rounds to the nearest unit: a full width of 155 at ratio 0.5 gives 77.5 and so 78.
    gauge->setSize(int16_t(std::lround(float(fullWidth) * ratio)), gauge->getSize()[1]);
}

void setStageTexture(vxgl::scl::CPaneBase* pane, uint32_t stage, vxgl::scl::prvt::S_LAYOUT_TEXELEM* element) {
    if (pane == nullptr || element == nullptr)
        return;
    // A null element has already returned, so a failed texture lookup leaves the old picture in
    // place.
    vxgl::scl::S_TEXTURE_STAGE* record = pane->getTextureStage(stage, 0);
    if (record != nullptr && record->property != nullptr)
        record->property->setTextureHandle(element);
}

vxgl::scl::prvt::S_LAYOUT_TEXELEM* getStageTexture(vxgl::scl::CPaneBase* pane, uint32_t stage) {
    vxgl::scl::S_TEXTURE_STAGE* record = pane != nullptr ? pane->getTextureStage(stage, 0) : nullptr;
    return record != nullptr && record->property != nullptr ? record->property->getTextureHandle() : nullptr;
}

vxgl::scl::prvt::S_LAYOUT_TEXELEM* findListTexture(const ambrix::AXLayout* layout, const char* group,
                                                   int32_t n) {
    const LayoutList* lists = LayoutList::getInstance();
    const char* path = layout != nullptr && lists != nullptr ? lists->findPath(group, n) : nullptr;
    return path != nullptr ? layout->findTexture(path) : nullptr;
}

vxgl::scl::CPaneBase* findPanef(const ambrix::AXLayout* layout, const char* format, int32_t a, int32_t b) {
    if (layout == nullptr)
        return nullptr;
    char name[64];
    // A name longer than 63 characters is cut, not overrun, and the lookup then uses the shortened
    // name.
    std::snprintf(name, sizeof(name), format, a, b);
    return layout->findPane(name);
}

vxgl::scl::CAnimatorBase* createAnimatorf(ambrix::AXLayout* layout, const char* format, int32_t a) {
    if (layout == nullptr)
        return nullptr;
    char name[64];
    std::snprintf(name, sizeof(name), format, a);
    return layout->createAnimator(name);
}

} // namespace btlhud
