// Small steps every battle HUD part takes on its animators and panes; each does nothing for null.
// The animator and visibility steps are the screen-layout library's; the gauge, texture and
// formatted look-up steps are the battle HUD's own.
#pragma once

#include <cstdint>

#include "screenlayout/AnimatorSteps.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
namespace prvt {
struct S_LAYOUT_TEXELEM;
}
} // namespace vxgl::scl

namespace btlhud {

// The shared null-safe steps of the screen-layout library.
using vxgl::scl::steps::isPlaying;
using vxgl::scl::steps::playLooped;
using vxgl::scl::steps::playOnce;
using vxgl::scl::steps::setEndNow;
using vxgl::scl::steps::setFrameNow;
using vxgl::scl::steps::setStartNow;
using vxgl::scl::steps::setVisible;
using vxgl::scl::steps::stop;

// A gauge pane's width as a ratio (its horizontal scale, at most 1; below 0 or not a number gives
// 0), its height kept.
void setGaugeRatio(vxgl::scl::CPaneBase* gauge, float ratio);
// A gauge authored full takes the ratio (0 to 1; below 0 or not a number gives 0) of its full
// width as its size, its height kept. Sizes are whole layout units, so the ratio is of the authored
// width rather than the width itself: a gauge one unit wide could only show empty or full.
void setGaugeSize(vxgl::scl::CPaneBase* gauge, int16_t fullWidth, float ratio);
// Gives a texture stage of the pane (part 0) the element; nothing when the pane has no such stage.
void setStageTexture(vxgl::scl::CPaneBase* pane, uint32_t stage, vxgl::scl::prvt::S_LAYOUT_TEXELEM* element);
// The element on a texture stage of the pane; null when none.
vxgl::scl::prvt::S_LAYOUT_TEXELEM* getStageTexture(vxgl::scl::CPaneBase* pane, uint32_t stage);
// The layout's texture registered under entry n of a layout list group; null when the list has no
// such entry or the layout no such texture.
vxgl::scl::prvt::S_LAYOUT_TEXELEM* findListTexture(const ambrix::AXLayout* layout, const char* group,
                                                   int32_t n);
// Pane and animator look-ups by a formatted name (the result cut to 64 characters).
vxgl::scl::CPaneBase* findPanef(const ambrix::AXLayout* layout, const char* format, int32_t a, int32_t b = 0);
vxgl::scl::CAnimatorBase* createAnimatorf(ambrix::AXLayout* layout, const char* format, int32_t a);

} // namespace btlhud
