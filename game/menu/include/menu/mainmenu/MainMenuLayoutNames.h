// Name lookups of the main menu's windows on their screen layouts. Layouts are data: a pane,
// animation or texture the layout does not have answers null, every step of the windows takes
// null as absent, and the first missing name of each layout is logged once (not every one, so a
// layout without any of its panes does not flood the log).
#pragma once

#include <cstdint>
#include <cstdio>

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

namespace mainmenu {

// The button-help captions of the menu's cursors: up and down, decide, cancel, and the tab page.
inline constexpr int32_t kCaptionDirections = 0x40003E;
inline constexpr int32_t kCaptionDecide = 0x40003F;
inline constexpr int32_t kCaptionCancel = 0x400040;
inline constexpr int32_t kCaptionPage = 0x400041;

// A new handle with the layout of that name loaded; null when no memory is left.
ambrix::AXLayout* loadLayout(const char* name);
vxgl::scl::CPaneBase* findPane(const ambrix::AXLayout* layout, const char* name);
vxgl::scl::CAnimatorBase* createAnimator(ambrix::AXLayout* layout, const char* name);
// Plays once from the first frame, also when the animation already plays.
void replay(vxgl::scl::CAnimatorBase* animator);
// The layout's picture of that name on the pane's first texture stage; false (the pane as it was)
// when the layout, the pane or the picture is absent.
bool setPaneTexture(const ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, const char* name);
// A registered picture on the pane's first texture stage; false when either is absent.
bool setPaneTextureHandle(vxgl::scl::CPaneBase* pane, vxgl::scl::prvt::S_LAYOUT_TEXELEM* texture);
// Lets every layout log its first missing name again (each layout logs once per run).
void forgetMissingNames();

// A per-row or per-item name built with a window's format into a 32-byte buffer.
struct PaneName {
    char text[32];
    template <class... Args> explicit PaneName(const char* format, Args... args) {
        std::snprintf(text, sizeof text, format, args...);
    }
    operator const char*() const { return text; }
};

} // namespace mainmenu
