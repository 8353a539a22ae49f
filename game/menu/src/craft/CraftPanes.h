// Pane and animator steps the craft windows share: the menus' common steps and the craft screen's
// own. A missing layout, pane, animator or texture is taken as absent: the step does nothing (and
// answers false or null).
#pragma once

#include <cstdint>

#include "menu/MenuLayoutSteps.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

namespace craft_panes {

using menu_steps::createAnimator;
using menu_steps::findPane;
using menu_steps::loadLayout;
using menu_steps::Name;
using menu_steps::playBackwards;
using menu_steps::playForwards;
using menu_steps::setPaneTexture;
using menu_steps::setPaneTextId;
using menu_steps::stopAndRewind;
using menu_steps::stopAtEnd;

// The texture "mkg_num_<digit>"; digits outside 0..9 put nothing.
bool setDigitTexture(const ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, int32_t digit);
// The icon of an item's picture number from the "item_icon" layout list; null when none.
const char* itemIconName(int32_t imageNumber);

} // namespace craft_panes
