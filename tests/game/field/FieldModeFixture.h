// The surroundings of a field-map mode under test: its worlds run on a synchronous job manager, the
// player is a plain field character, the event flags and the start of the field are cleared; and
// what a field's frames make on first use in the test heaps (the character data table, the goals)
// is released afterwards.
#pragma once

#include "../core/GameModeTestSupport.h"
#include "FieldSyncJobs.h"

#include "core/gamemode/FieldTransition.h"
#include "data/sound/JukeboxDataTable.h"
#include "event/chara/CharaDataTable.h"
#include "field/character/FMCharacterCore.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorld.h"
#include "freespace/music/BgmListMgr.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataKnowledge.h"

namespace fieldtest {

inline ambrix::IJobManager* makeSyncJobs() { return new FieldSyncJobs(); }
inline void destroySyncJobs(ambrix::IJobManager* jobs) { delete jobs; }

class FieldModeTest : public modetest::GameModeTest {
protected:
    // A fixture that watches its job manager names its own pair.
    explicit FieldModeTest(FMWorld::JobManagerMaker make = &makeSyncJobs,
                           FMWorld::JobManagerDestroyer destroy = &destroySyncJobs)
        : m_makeJobs(make), m_destroyJobs(destroy) {}

    void SetUp() override {
        modetest::GameModeTest::SetUp();
        FMWorld::setJobManagerSource(m_makeJobs, m_destroyJobs);
        UserDataEvent::reset();
        UserDataKnowledge::reset();
        FieldTransition::setStartKind(FIELD_START_NONE);
        FieldTransition::clearPendingAction();
        FMCharacterCore::Factory factory;
        factory.player = [](int32_t charaId) { return new FMICharacter(charaId, 0, 0, 0); };
        FMCharacterCore::setFactory(factory);
    }
    void TearDown() override {
        FMCharacterCore::setFactory(FMCharacterCore::defaultFactory());
        FMWorld::setJobManagerSource(nullptr, nullptr);
        UserDataEvent::reset();
        UserDataKnowledge::reset();
        FieldTransition::setStartKind(FIELD_START_NONE);
        CharaDataTable::destroy();
        // Told of every map entered: the goals, made on first use in these heaps; the music list
        // with its jukebox table, made by the field's music choice.
        AchievementManager::release();
        AchievementXml::release();
        BgmListMgr::release();
        JukeboxDataTable::releaseInstance();
        modetest::GameModeTest::TearDown();
    }

private:
    FMWorld::JobManagerMaker m_makeJobs;
    FMWorld::JobManagerDestroyer m_destroyJobs;
};

} // namespace fieldtest
