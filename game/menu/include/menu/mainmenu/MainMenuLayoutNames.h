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
} // namespace vxgl::scl

namespace mainmenu {

vxgl::scl::CPaneBase* findPane(const ambrix::AXLayout* layout, const char* name);
vxgl::scl::CAnimatorBase* createAnimator(ambrix::AXLayout* layout, const char* name);
// The layouts that have logged a missing name so far (their number, for the run's summary).
int32_t getLayoutsWithMissingNames();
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
