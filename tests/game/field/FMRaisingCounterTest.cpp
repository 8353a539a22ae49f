// The raising app's readiness counter: ordinary map entries count up to three, entries while an
// event waits do not, and nothing counts without a raising.
#include "FieldModeFixture.h"
#include "SmallModeTestSupport.h"

#include "core/EventManager.h"
#include "field/FMCore.h"
#include "field/FMWorld.h"
#include "save/UserDataEvent.h"
#include "save/UserDataSNS.h"

namespace {

// Gives each test a live game-mode manager, through which the event queue is filled or emptied
// before a map entry.
class FMRaisingCounterTest : public fieldtest::FieldModeTest {
protected:
    // Brings the event manager to the wanted state from whichever one it is in: an event is added
    // only when none runs, and the loop ends events until none is left.
    void queueEvent(bool queued) {
        EventManager* events = manager->getEventManager();
        if (queued && !events->isEventRunning())
            events->startLoadedEvent(modetest::makeEvent(events, -1, {0x7f000000u}), EVENT_QUEUE_BACK);
        while (!queued && events->isEventRunning())
            events->endEvent();
    }
};

TEST_F(FMRaisingCounterTest, ThreeOrdinaryEntriesMakeTheNextQuestionReady) {
    // Counting needs both events marked as run and a monster in state 1. The counter is static
    // save data, so it is cleared rather than assumed to be zero.
    UserDataEvent::setExecuted(36, true, 0);
    UserDataEvent::setExecuted(1098, true, 0);
    const int32_t params[5] = {};
    UserDataSNS::setMonsterState(0, params, params, 1);
    UserDataSNS::clearMapChangeCount();
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();

    struct Step {
        const char* name;
        int32_t map;
        bool eventQueued;
        uint8_t count;
    } steps[] = {
        {"an entry", 1, false, 1},       {"an entry while an event waits", 2, true, 1},
        {"a second entry", 2, false, 2}, {"a third entry", 1, false, 3},
        {"a fourth entry", 2, false, 3},
    };
    // The expected counts run 1, 1, 2, 3, 3. The third step enters map 2 again right after the
    // second, so a same-map entry counts too.
    for (const Step& s : steps) {
        queueEvent(s.eventQueued);
        FMMapEntry entry;
        entry.mapNo = s.map;
        world.loadMap(entry, false);
        EXPECT_EQ(UserDataSNS::getMapChangeCount(), s.count) << s.name;
    }
    queueEvent(false);
    // No raising: nothing counts.
    UserDataSNS::setMonsterState(255, params, params, 0);
    UserDataSNS::clearMapChangeCount();
    FMMapEntry entry;
    entry.mapNo = 1;
    world.loadMap(entry, false);
    EXPECT_EQ(UserDataSNS::getMapChangeCount(), 0);
}

} // namespace
