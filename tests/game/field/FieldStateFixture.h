// A running field-map mode for the field states' tests: the mode on the manager's main layer with
// every command list it is handed written down word for word, its world on the synchronous job
// manager, map 0 loaded with the player and the free-movement state in the queue, and an event
// check whose started events are listed instead of run.
#pragma once

#include "../core/GameModeTestSupport.h"
#include "FieldSyncJobs.h"

#include <cstdint>
#include <vector>

#include "ambrix/layout/AXLayoutSystem.h"
#include "core/dialog/SystemMessage.h"
#include "data/sound/JukeboxDataTable.h"
#include "data/text/TextDataXml.h"
#include "event/EventCheck.h"
#include "event/chara/CharaDataTable.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "freespace/music/BgmListMgr.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataKnowledge.h"
#include "ui/overlays/CalendarHud.h"

namespace fieldstate {

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr int32_t kMap = 0;
// The controlled character (event flag 4).
inline constexpr int32_t kLead = 7;

// The field mode with every command list it is handed written down.
class RecordingField final : public FMCore {
public:
    explicit RecordingField(GameModeManager* manager) : FMCore(manager) {}
    bool acceptEventCommand(const EventCmdArgList& cmd) override {
        commands.push_back(cmd.words());
        return FMCore::acceptEventCommand(cmd);
    }
    bool acceptEventCommandTimed(float dt, const EventCmdArgList& cmd) override {
        commands.push_back(cmd.words());
        return FMCore::acceptEventCommandTimed(dt, cmd);
    }
    std::vector<std::vector<uint32_t>> commands;
};

inline std::vector<int32_t> g_startedEvents;

inline ambrix::IJobManager* makeStateJobs() { return new FieldSyncJobs(); }
inline void destroyStateJobs(ambrix::IJobManager* jobs) { delete jobs; }

class FieldStateTest : public modetest::GameModeTest {
protected:
    void SetUp() override {
        modetest::GameModeTest::SetUp();
        FMWorld::setJobManagerSource(&makeStateJobs, &destroyStateJobs);
        UserDataEvent::reset();
        UserDataEvent::setFlagValue(4, kLead);
        UserDataKnowledge::reset();
        FMCharacterCore::Factory factory;
        factory.player = [](int32_t charaId) { return new FMICharacter(charaId, 0, 0, 0); };
        FMCharacterCore::setFactory(factory);
        g_startedEvents.clear();
        EventCheckServices services;
        services.startCheckedEvent = [](const EventStartRecord& record) {
            g_startedEvents.push_back(record.eventIndex);
            return true;
        };
        setEventCheckServices(services);
        createEventCheckData();
    }
    // The field starts once the test's data stand.
    void startField() {
        field = createGameObject<RecordingField>(manager);
        manager->attachMode(0, field);
        states().clearStates();
        states().requestNormal();
        FMMapEntry entry;
        entry.mapNo = kMap;
        field->getWorld()->loadMap(entry, false);
        player()->setBrainMode(BRAIN_MODE_USER, true);
        field->commands.clear();
    }
    void TearDown() override {
        if (field != nullptr)
            manager->destroyMode(0, field);
        destroyEventCheckData();
        setEventCheckServices(EventCheckServices());
        FMCharacterCore::setFactory(FMCharacterCore::defaultFactory());
        FMWorld::setJobManagerSource(nullptr, nullptr);
        UserDataEvent::reset();
        CharaDataTable::destroy();
        // Made on first use in the test heaps: the goals (told of talks and gimmicks), the system
        // messages, the text table, the layout system (balloons and dialogs), the calendar HUD and
        // the music list with the jukebox table it reads (the field's music choice).
        AchievementManager::release();
        AchievementXml::release();
        SystemMessage::releaseInstance();
        TextDataXml::releaseInstance();
        ambrix::AXLayoutSystem::destroyInstance();
        CalendarHud::destroyInstance();
        BgmListMgr::release();
        JukeboxDataTable::releaseInstance();
        modetest::GameModeTest::TearDown();
    }

    FMStateCore& states() { return field->getStateCore(); }
    static FMICharacter* player() { return FMGlobal::getPlayer(); }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            field->update(kFrame);
    }

    RecordingField* field = nullptr;
};

} // namespace fieldstate
