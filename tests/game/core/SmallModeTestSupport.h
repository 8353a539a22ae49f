// Shared set-up of the small-mode tests: the game-mode fixture with the real creators of the
// small modes, a sound sink that records requests and says whether music plays, layout
// descriptions registered by name, and a frame step (animate, update, render).
#pragma once

#include <string>
#include <vector>

#include "GameModeTestSupport.h"
#include "ambrix/AXLayoutSystem.h"
#include "ambrix/AppProfile.h"
#include "ambrix/Input.h"
#include "platform/Input.h"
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
        if (m_inputStarted) {
            ambrix::shutdownInput();
            ambrix::setInputProfile(nullptr);
            platform::resetScriptedInput();
        }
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
    // Starts the input layer on scripted devices with the default key bindings.
    void startInput() {
        platform::resetScriptedInput();
        ambrix::setInputProfile(&m_profile);
        ambrix::initInput();
        for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
        m_inputStarted = true;
    }
    // Holds exactly the named keys (none: all released) for the next input update.
    void holdKeys(std::initializer_list<const char*> names) {
        for (const platform::KeyName& key : platform::kKeyNames)
            platform::setScriptedKey(key.code, false);
        for (const char* name : names)
            platform::setScriptedKey(platform::kKeyNames[platform::findKeyName(name)].code, true);
        ambrix::updateInput();
    }
    template <class T>
    T* top(int32_t layer) {
        return dynamic_cast<T*>(manager->getTopMode(layer));
    }

    RecordingSoundSink sound;
    ambrix::AppProfile m_profile{nullptr};
    bool m_inputStarted = false;
};

} // namespace modetest
