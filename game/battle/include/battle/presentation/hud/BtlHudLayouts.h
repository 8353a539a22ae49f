// The HUD's loaded layouts as its parts read them: a part finds the layout or layout list it
// draws by index and hangs its panes under one another, and knows nothing else of the HUD
// manager that loads them and runs it. The HUD manager implements it and the view hands it out.
#pragma once

#include <cstdint>

namespace ambrix {
class AXLayout;
class AXLayoutList;
}
namespace vxgl::scl {
class CPaneBase;
}

class BtlHudLayouts {
public:
    // The layout of the basic HUD (timeline, party panels) and of the damage numbers.
    static constexpr int32_t kBasicLayout = 9;
    static constexpr int32_t kReactLayout = 10;

    // Null for an index out of range or a layout not loaded.
    virtual ambrix::AXLayout* getLayout(int32_t index) const = 0;
    virtual ambrix::AXLayoutList* getLayoutList(int32_t index) const = 0;
    // Attaches child under parent keeping its screen place; false when either is missing or the
    // parent has no free place for a child.
    static bool attachPane(vxgl::scl::CPaneBase* parent, vxgl::scl::CPaneBase* child);

protected:
    ~BtlHudLayouts() = default;
};
