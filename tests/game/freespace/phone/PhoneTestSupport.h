// The phone on a game-mode manager over the free-time fixture: the phone's layouts written with
// the layout tool's writer into the layout system's cache, a channel table whose rows a test
// chooses, scripted keys, and fake apps that record how they were built and finish on command.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "../FreeTimeTestSupport.h"
#include "ChannelTables.h"
#include "LayoutFromDescription.h"
#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/system/AppProfile.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/gamemode/LocalGameMode.h"
#include "data/screens/LayoutList.h"
#include "freespace/phone/FreeSpaceApps.h"
#include "freespace/phone/FreeSpaceIntro.h"
#include "freespace/phone/FreeSpaceTop.h"
#include "freespace/phone/FreeSpaceTopScreen.h"
#include "freespace/phone/GameModeFreeSpace.h"
#include "platform/input/Input.h"

namespace phonetest {

inline constexpr float kFrame = 1.0f / 60.0f;

// An app that records its construction and finishes when told to.
class FakeApp : public LocalGameModeBase {
public:
    explicit FakeApp(const freespace::FreeSpaceAppArgs& args, int32_t appId)
        : LocalGameModeBase(args.parent), args(args), appId(appId) {}
    void init() override { initialised = true; }
    bool update(float) override {
        ++updates;
        if (finishNow)
            finish();
        return true;
    }
    freespace::FreeSpaceAppArgs args;
    int32_t appId;
    bool initialised = false;
    bool finishNow = false;
    int32_t updates = 0;
};

inline std::vector<FakeApp*>& openedApps() {
    static std::vector<FakeApp*> apps;
    return apps;
}

template <int32_t AppId>
LocalGameModeBase* createFakeApp(const freespace::FreeSpaceAppArgs& args) {
    FakeApp* app = createGameObject<FakeApp>(args, AppId);
    openedApps().push_back(app);
    return app;
}

// Panes and animations the phone's screens look up; every step and band animation drives the
// same panes as its counterpart, so an "in" and an "out" share their targets.
inline void cachePhoneLayouts() {
    layoutfile::LayoutDescription intro;
    intro.panes = {{"Root_intro", 0, false}, {"phone", 1, false}};
    for (const char* step : freespace::FreeSpaceIntro::kStepNames)
        intro.animationTags.push_back({step, 0, 10, {"phone"}});
    layoutfile::cacheLayoutDescription("17_freespe_intro", intro);

    layoutfile::LayoutDescription wallpaper;
    wallpaper.panes = {{"Root_top", 0, false},
                       {"obi", 1, false},
                       {"tex_text", 2, false},
                       {"music_name", 2, false},
                       {"17_playback02", 1, false}};
    wallpaper.animationTags = {{"top_obi_in", 0, 20, {"obi"}}, {"top_obi_out", 0, 20, {"obi"}}};
    layoutfile::cacheLayoutDescription("17_freespe_top_00", wallpaper);

    layoutfile::LayoutDescription icons;
    icons.panes = {{"Root_channel", 0, false}, {"Root_icon", 0, false}};
    for (int slot = 0; slot < freespace::kIconSlots; ++slot) {
        char n[8];
        std::snprintf(n, sizeof n, "%04d", slot);
        for (const char* kind : {"freespe_top_icon_", "Null_icon_", "17_icon_hilight_", "17_icon_noselect_"}) {
            icons.panes.push_back({std::string(kind) + n, 1, false});
            icons.parents.push_back({std::string(kind) + n, "Root_icon"});
        }
    }
    icons.animationTags = {{"top_channel_hilight", 0, 30, {"Root_icon"}}};
    layoutfile::cacheLayoutDescription("17_freespe_top_channel00", icons);

    layoutfile::LayoutDescription music;
    music.panes = {{"Root_music", 0, false}, {"music_name", 2, false}, {"17_playback02", 1, false}};
    layoutfile::cacheLayoutDescription("17_freespe_top_music_00", music);
}

class PhoneTest : public freetimetest::FreeTimeTest {
protected:
    void SetUp() override {
        FreeTimeTest::SetUp();
        freespace::resetFreeSpaceRunRecord();
        openedApps().clear();
        manager = createGameObject<GameModeManager>();
        ASSERT_NE(manager, nullptr);
        freespace::GameModeFreeSpace::registerCreator();
        registerApps(true);
        cachePhoneLayouts();
        platform::resetScriptedInput();
        ambrix::setInputProfile(&m_profile);
        ambrix::initInput();
        for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
    }
    void TearDown() override {
        destroyGameObject(manager);
        manager = nullptr;
        registerApps(false);
        freespace::GameModeFreeSpace::registerCreator(false);
        ambrix::shutdownInput();
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
        LayoutList::releaseInstance();
        ambrix::AXLayoutSystem::destroyInstance();
        FreeTimeTest::TearDown();
    }
    static void registerApps(bool on) {
        freespace::registerFreeSpaceApp(0, on ? &createFakeApp<0> : nullptr);
        freespace::registerFreeSpaceApp(1, on ? &createFakeApp<1> : nullptr);
        freespace::registerFreeSpaceApp(2, on ? &createFakeApp<2> : nullptr);
        freespace::registerFreeSpaceApp(3, on ? &createFakeApp<3> : nullptr);
        freespace::registerFreeSpaceApp(4, on ? &createFakeApp<4> : nullptr);
        freespace::registerFreeSpaceApp(5, on ? &createFakeApp<5> : nullptr);
        freespace::registerFreeSpaceApp(6, on ? &createFakeApp<6> : nullptr);
        freespace::registerFreeSpaceApp(7, on ? &createFakeApp<7> : nullptr);
    }

    // The channel table with one row per app: an empty start event means available from the start.
    void loadChannels(const std::vector<std::string>& startEvents, int32_t skins = 9) {
        FolderTableSink sink(m_folder, {"Saves_EN"});
        std::vector<ChannelRowSpec> rows;
        for (const std::string& event : startEvents)
            rows.push_back({std::nullopt, std::nullopt, std::nullopt,
                            event.empty() ? std::nullopt : std::optional<std::string>(event)});
        ASSERT_TRUE(writeChannelTables(sink, rows, {}));
        FreeSpaceTableSet set;
        for (int32_t k = 0; k < skins; ++k)
            set.skins.push_back({"", std::to_string(k)});
        ASSERT_TRUE(writeFreeSpaceTables(sink, set));
        ASSERT_TRUE(freespace::FreeSpaceXml::getInstance()->load());
    }

    // The keys the default bindings give decide, cancel and the cursor.
    static constexpr const char* kDecide = "ENTER";
    static constexpr const char* kCancel = "ESC";
    static constexpr const char* kRight = "RIGHT_ARROW";
    static constexpr const char* kDown = "DOWN_ARROW";
    static constexpr const char* kUp = "UP_ARROW";
    // Holds exactly the named keys (none: all released) for the next frame.
    static void hold(std::initializer_list<const char*> keys) {
        for (const platform::KeyName& key : platform::kKeyNames)
            platform::setScriptedKey(key.code, false);
        for (const char* name : keys)
            platform::setScriptedKey(platform::kKeyNames[platform::findKeyName(name)].code, true);
    }
    void frame() {
        ambrix::updateInput();
        manager->animate(kFrame);
        manager->update(kFrame);
        manager->render();
    }
    // One frame with the keys pressed, then one with them released.
    void press(std::initializer_list<const char*> keys) {
        hold(keys);
        frame();
        hold({});
        frame();
    }
    // Runs frames until the condition holds; false after limit frames.
    template <class Condition>
    bool runUntil(Condition condition, int limit = 120) {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            frame();
        }
        return condition();
    }

    freespace::GameModeFreeSpace* phone() const {
        return dynamic_cast<freespace::GameModeFreeSpace*>(manager->findMode(GAME_MODE_TYPE_FREE_SPACE, 0));
    }
    freespace::FreeSpaceTop* top() const { return phone() != nullptr ? phone()->getTopScreen() : nullptr; }
    bool topStarted() const { return top() != nullptr && top()->isStarted(); }
    // Opens the phone of a game-mode type and runs it until its home screen takes input.
    bool open(int32_t type) {
        manager->requestPush(0, GAMEMODE_CREATE_DATA(type));
        frame();
        if (phone() == nullptr)
            return false;
        return runUntil([this] { return topStarted(); });
    }

    GameModeManager* manager = nullptr;
    ambrix::AppProfile m_profile{nullptr};
};

} // namespace phonetest
