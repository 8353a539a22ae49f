// Layout, pane and animator steps the menu screens share. A missing layout, pane, animator or
// texture is taken as absent: the step does nothing (and answers false or null).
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

namespace menu_steps {

// A pane, animation or texture name formatted into a 32-byte buffer.
struct Name {
    char text[32];
    template <class... Args> explicit Name(const char* format, Args... args) {
        std::snprintf(text, sizeof text, format, args...);
    }
    operator const char*() const { return text; }
};

// A new layout handle with the layout of that name loaded; null when no memory is left.
ambrix::AXLayout* loadLayout(const char* name);
vxgl::scl::CPaneBase* findPane(const ambrix::AXLayout* layout, const char* name);
// The layout's animator of that name, created when the layout has none yet.
vxgl::scl::CAnimatorBase* createAnimator(ambrix::AXLayout* layout, const char* name);
// Plays once from the first frame (or, backwards, from the last) unless it already plays.
void playForwards(vxgl::scl::CAnimatorBase* animator);
void playBackwards(vxgl::scl::CAnimatorBase* animator);
// Stops a playing animation and puts it back on its first frame.
void stopAndRewind(vxgl::scl::CAnimatorBase* animator);
// Stops a playing animation and leaves it on its last frame.
void stopAtEnd(vxgl::scl::CAnimatorBase* animator);
// The layout's texture of that name on the pane's first texture stage.
bool setPaneTexture(const ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, const char* textureName);
// The text of a text id on a text pane (the empty text for -1).
void setPaneTextId(vxgl::scl::CPaneBase* pane, int32_t textId);

} // namespace menu_steps
