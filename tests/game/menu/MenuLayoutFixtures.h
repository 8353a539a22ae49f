// Layout descriptions the menu tests register with the layout system in place of layout files,
// and the heaps the layouts are made in. The layout system (with its file cache) goes at the end
// of each test.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HeapTestSupport.h"
#include "LayoutFromDescription.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "screenlayout/AnimatorBase.h"

namespace menutest {

constexpr float kFrame = 1.0f / 60.0f;

// Every animation of the layout runs the given number of frames (at 60 frames a second).
inline void addLayout(const char* name, const std::vector<layoutfile::LayoutPaneDescription>& panes,
                      const std::vector<std::string>& animations, uint16_t frames = 6) {
    layoutfile::LayoutDescription d;
    d.panes.push_back({std::string("Root_") + name, 0, false});
    d.panes.insert(d.panes.end(), panes.begin(), panes.end());
    for (const std::string& animation : animations)
        d.animationTags.push_back({animation, 0, frames, {}});
    layoutfile::cacheLayoutDescription(name, d);
}

inline bool playing(const ambrix::AXLayout* layout, const char* animation) {
    const vxgl::scl::CAnimatorBase* animator = layout != nullptr ? layout->findAnimator(animation) : nullptr;
    return animator != nullptr && animator->isPlaying();
}

class LayoutTest : public ::testing::Test {
protected:
    void TearDown() override { ambrix::AXLayoutSystem::destroyInstance(); }
    testsupport::SmallFrameworkHeaps m_heaps;
};

} // namespace menutest
