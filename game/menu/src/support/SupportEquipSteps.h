// Pane and animator steps the support equipment windows share. Every step takes a missing pane,
// animator, texture or layout as absent and does nothing with it.
#pragma once

#include <cstdint>
#include <cstdio>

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

vxgl::scl::CPaneBase* findPane(const ambrix::AXLayout* layout, const char* name);
vxgl::scl::CAnimatorBase* createAnimator(ambrix::AXLayout* layout, const char* name);
// Puts the layout's texture of that name on the pane's first texture stage; false when the
// layout, the pane or the texture is missing.
bool setPaneTexture(const ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, const char* textureName);
// The text of a text id on a text pane (the empty text for -1).
void setPaneTextId(vxgl::scl::CPaneBase* pane, int32_t textId);

} // namespace support_steps
