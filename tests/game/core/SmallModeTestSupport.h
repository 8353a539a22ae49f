// Shared set-up of the small-mode tests: the game-mode fixture with the real creators of the
// small modes, the game's real sound players over the sound library (nothing steps its device), layout
// descriptions registered by name, and a frame step (animate, update, render).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LayoutFromDescription.h"
#include "GameModeTestSupport.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/system/AppProfile.h"
#include "ambrix/input/Input.h"
#include "platform/input/Input.h"
#include "core/smallmode/SmallModeCreators.h"
#include "../../sound/SoundTestSupport.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "data/sound/BgmTable.h"
#include "data/sound/SoundUtil.h"
#include "data/text/TextDataXml.h"
#include "sound/SoundCallRecorder.h"

namespace modetest {

// The stream player on sound device 0, the effect pool with the three start-up
// banks in slots 0 to 2, and what the modes asked of them.
struct SoundPlayers {
    soundtest::CountingHeap heap;

    // Every music file of the table, as placeholders: loading opens the file, and no test here
    // lets a device step play it. A test that mounts DISC: itself keeps its own folder.
    std::unique_ptr<soundtest::MountedSoundFolder> files;

    void start() {
        vxsl::setSoundCallRecording(true);
        vxsl::clearSoundCalls();
        files = std::make_unique<soundtest::MountedSoundFolder>(nullptr, std::vector<const char*>{"DISC:", "RES:"});
        for (int32_t id = 0; id < SoundUtil::kBgmCount; ++id)
            files->writeEngineFile(SoundUtil::getBgmRow(id)->streamPath, {0});
        ASSERT_TRUE(ambrix::initSound(&heap));
        SoundUtil::getSePlayer()->reset();
        SoundUtil::computeSeRunTable();
        for (int32_t kind = 0; kind < 3; ++kind)
            SoundUtil::setSeBankSlot(kind, kind);
        SoundUtil::resetBgmState();
    }
    void stop() {
        for (int32_t kind = 0; kind < 3; ++kind)
            SoundUtil::setSeBankSlot(kind, -1);
        SoundUtil::getSePlayer()->reset();
        SoundUtil::resetBgmState();
        ambrix::terminateSound();
        vxsl::setSoundCallRecording(false);
        files.reset();
    }
    // The effect ids playing, in buffer order.
    std::vector<int32_t> effects() const {
        std::vector<int32_t> ids;
        ambrix::AXSoundEffectPool& pool = *SoundUtil::getSePlayer();
        for (int32_t i = 0; i < ambrix::AXSoundEffectPool::kBufferCount; ++i) {
            const ambrix::AXSoundBuffer& buffer = *pool.getBuffer(i);
            if (buffer.getState() != ambrix::AXSoundBuffer::kIdle)
                ids.push_back(SoundUtil::getSeRunStart(buffer.getBank()) + buffer.getCue());
        }
        return ids;
    }
    // The fade in milliseconds of every stop a stream channel was given.
    std::vector<int32_t> stopFades(int32_t channel) const {
        const void* voice = SoundUtil::getBgmPlayer()->getChannel(channel)->getVoice()->getChannel();
        std::vector<int32_t> fades;
        for (const vxsl::SoundCall& call : vxsl::getSoundCalls())
            if (call.function == "vxslStreamChannelStop" && call.object == voice)
                fades.push_back(int32_t(call.args[1]));
        return fades;
    }
    // Music that plays until stopped: a field tune on a channel.
    void startMusic(int32_t channel) {
        BgmRequest request;
        request.id = 45;
        request.channel = channel;
        request.play();
        vxsl::clearSoundCalls();
    }
};

class SmallModeTest : public GameModeTest {
protected:
    void SetUp() override {
        GameModeTest::SetUp();
        registerSmallModeCreators();
        sound.start();
    }
    void TearDown() override {
        if (m_inputStarted) {
            ambrix::shutdownInput();
            ambrix::setInputProfile(nullptr);
            platform::resetScriptedInput();
        }
        sound.stop();
        // Captions by text id create the text table on first use, in the test heaps.
        TextDataXml::releaseInstance();
        GameModeTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    void frame(float dt) {
        SoundUtil::getSePlayer()->update(dt);
        manager->animate(dt);
        manager->update(dt);
        manager->render();
    }
    // Pushes the request's mode on the layer at once; the new top when it is a T, else null.
    template <class T>
    T* pushNow(int32_t layer, const GAMEMODE_CREATE_DATA& request) {
        manager->requestPush(layer, request);
        manager->processRequests();
        return dynamic_cast<T*>(manager->getTopMode(layer));
    }
    static void addLayout(const char* name, const std::vector<std::string>& panes,
                          const std::vector<layoutfile::LayoutAnimationDescription>& tags) {
        layoutfile::LayoutDescription definition;
        for (const std::string& pane : panes)
            definition.panes.push_back({pane, uint8_t(pane.rfind("Txt_", 0) == 0 ? 2 : 0), false});
        definition.animationTags = tags;
        layoutfile::cacheLayoutDescription(name, definition);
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

    SoundPlayers sound;
    ambrix::AppProfile m_profile{nullptr};
    bool m_inputStarted = false;
};

} // namespace modetest
