// One loaded screen layout: its panes (found by index or by name), its animation tags, and the
// animators created on them, which it advances once per update. It also counts the frames in
// which it was recorded for drawing, so a headless run can tell what was on screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screenlayout/AnimatorBase.h"
#include "screenlayout/LayoutDefinition.h"
#include "screenlayout/PaneBase.h"

namespace vxgl::scl {

class CLayout {
public:
    CLayout(const char* name, const S_SCL_LAYOUT_DEFINITION& definition);
    ~CLayout();
    CLayout(const CLayout&) = delete;
    CLayout& operator=(const CLayout&) = delete;

    const char* getName() const { return m_name.c_str(); }

    int32_t getPaneCount() const { return int32_t(m_panes.size()); }
    // Pane index 0 is the root; null outside the pane array.
    CPaneBase* getPane(int32_t index) const;
    // The first pane, in pane order, with exactly this name; null when none.
    CPaneBase* findPaneByName(const char* name) const;

    int32_t getAnimationTagCount() const { return int32_t(m_tags.size()); }
    const char* getAnimationTagName(int32_t index) const;
    // A new animator on the tag of that name (owned by the layout), null when the layout has no
    // such tag.
    CAnimatorBase* createAnimator(const char* tagName);

    // Applies the frames set since the last update, then advances every animator by dt seconds.
    void update(float dt);

    // Counts one recording of the layout into a draw list.
    void recordDraw() { ++m_drawCount; }
    uint32_t getDrawCount() const { return m_drawCount; }

private:
    std::string m_name;
    std::vector<std::unique_ptr<CPaneBase>> m_panes;
    std::vector<S_SCL_ANIMATION_TAG_DEFINITION> m_tags;
    std::vector<std::unique_ptr<CAnimatorBase>> m_animators;
    uint32_t m_drawCount = 0;
};

} // namespace vxgl::scl
