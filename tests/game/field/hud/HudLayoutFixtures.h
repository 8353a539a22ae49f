// Layout descriptions the field notice tests register in place of layout files: named panes and
// animations of a given frame length (60 frames a second), and the heaps the notices make their
// layouts in.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "LayoutFromDescription.h"
#include "HeapTestSupport.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/GameObjectHeap.h"
#include "field/states/FMIState.h"

namespace hudtest {

constexpr float kFrame = 1.0f / 60.0f;

// A root of a given height sits at its top-left corner, as the list views that show it ask.
inline void addLayout(const char* name, std::initializer_list<std::pair<const char*, uint8_t>> panes,
                      std::initializer_list<std::pair<const char*, uint16_t>> animations, int16_t rootHeight = 0,
                      std::initializer_list<const char*> textures = {}) {
    layoutfile::LayoutDescription d;
    d.panes.push_back({std::string("Root_") + name, 0, false, int16_t(rootHeight != 0 ? 400 : 0), rootHeight,
                       uint8_t(rootHeight != 0 ? 0 : 0x11)});
    for (const auto& [pane, kind] : panes)
        d.panes.push_back({pane, kind, false});
    for (const auto& [animation, frames] : animations)
        d.animationTags.push_back({animation, 0, frames, {}});
    for (const char* texture : textures)
        d.textures.push_back(texture);
    layoutfile::cacheLayoutDescription(name, d);
}

// A field state that only holds its id, to put in front of the notices.
class HeldState : public FMIState {
public:
    explicit HeldState(int32_t id) { setStateId(id); }
};

// A test with the framework's heaps; the layout system goes before them.
class HudTest : public ::testing::Test {
protected:
    void TearDown() override { ambrix::AXLayoutSystem::destroyInstance(); }
    testsupport::SmallFrameworkHeaps m_heaps;
};

} // namespace hudtest
