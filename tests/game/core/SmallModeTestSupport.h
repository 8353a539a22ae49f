// Shared set-up of the small-mode tests: the game-mode fixture with the real creators of the
// small modes, a sound sink that records requests and says whether music plays, layout
// descriptions registered by name, and a frame step (animate, update, render).
#pragma once

#include <string>
#include <vector>

#include "GameModeTestSupport.h"
#include "ambrix/AXLayoutSystem.h"
#include "core/SmallModeCreators.h"
#include "data/SoundUtil.h"

namespace modetest {

struct RecordingSoundSink : SoundRequestSink {
    std::vector<std::string> requests;
    bool musicPlaying = false;

    void playSe(int32_t id) override { requests.push_back("se " + std::to_string(id)); }
    void fadeOutBgm(float seconds, int32_t channel) override {
        requests.push_back("fadeOutBgm " + std::to_string(channel) + " " + std::to_string(int(seconds * 100)));
    }
    void stopVoice(int32_t channel) override { requests.push_back("stopVoice " + std::to_string(channel)); }
    bool isBgmPlaying(int32_t) override { return musicPlaying; }
};

class SmallModeTest : public GameModeTest {
protected:
    void SetUp() override {
        GameModeTest::SetUp();
        registerSmallModeCreators();
        SoundUtil::setRequestSink(&sound);
    }
    void TearDown() override {
        SoundUtil::setRequestSink(nullptr);
        GameModeTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    void frame(float dt) {
        manager->animate(dt);
        manager->update(dt);
        manager->render();
    }
    static void addLayout(const char* name, const std::vector<std::string>& panes,
                          const std::vector<vxgl::scl::S_SCL_ANIMATION_TAG_DEFINITION>& tags) {
        vxgl::scl::S_SCL_LAYOUT_DEFINITION definition;
        for (const std::string& pane : panes)
            definition.panes.push_back({pane, uint8_t(pane.rfind("Txt_", 0) == 0 ? 2 : 0), false});
        definition.animationTags = tags;
        ambrix::AXLayoutSystem::getInstance()->addLayoutDefinition(name, definition);
    }
    template <class T>
    T* top(int32_t layer) {
        return dynamic_cast<T*>(manager->getTopMode(layer));
    }

    RecordingSoundSink sound;
};

} // namespace modetest
