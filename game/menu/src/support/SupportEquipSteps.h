// Pane and animator steps the support equipment windows share. Every step takes a missing pane,
// animator, texture or layout as absent and does nothing with it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "menu/MenuLayoutSteps.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

namespace support_steps {

// Plays once from the first frame, also when the animation already plays.
void replay(vxgl::scl::CAnimatorBase* animator);
// Stops a playing animation and leaves it on its last frame.
void stopAtEnd(vxgl::scl::CAnimatorBase* animator);
// Starts looping from the first frame unless it already plays.
void playLooped(vxgl::scl::CAnimatorBase* animator);
void stopIfPlaying(vxgl::scl::CAnimatorBase* animator);
bool isPlaying(const vxgl::scl::CAnimatorBase* animator);
void setVisible(vxgl::scl::CPaneBase* pane, bool visible);

// A pane, animation or texture name formatted into a 64-byte buffer.
struct Name {
    char text[64];
    template <class... Args> explicit Name(const char* format, Args... args) {
        std::snprintf(text, sizeof text, format, args...);
    }
    operator const char*() const { return text; }
};

using menu_steps::findPane;
// A new animator of the tag (also when the layout has one already).
vxgl::scl::CAnimatorBase* createAnimator(ambrix::AXLayout* layout, const char* name);
using menu_steps::setPaneTexture;
using menu_steps::setPaneTextId;

} // namespace support_steps
