// The gimmick manager: presence rules, the frame jobs on the world's workers, the choice of the
// access target, execution requests, reloading and the gimmicks that leave the map.
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "FieldSyncJobs.h"
#include "GimmickTestSupport.h"
#include "HeapTestSupport.h"
#include "ambrix/task/JobManager.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/character/FMCharacterCore.h"
#include "field/states/FMStateCore.h"
#include "event/EventCmdArgList.h"
#include "field/mode/FMCore.h"
#include "camera/PositionTarget.h"
#include "event/EventQueryResult.h"
#include "field/world/FMElementCore.h"
#include "field/world/FMElementEvent.h"
#include "field/world/FMWorld.h"
#include "field/gimmick/FMGimmickFactory.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/gimmick/FMIGimmickObject.h"
#include "field/item/FMStateGimmickExec.h"
#include "data/text/TextDataXml.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"

namespace {

using gimmicktest::GimmickTest;
using gimmicktest::makeGimmick;
using gimmicktest::record;

// The tests place their gimmicks on this map; the next number, 6, serves as a map that has not
// been loaded.
constexpr int32_t kManagerMap = 5;
constexpr int32_t kManagerMixType = 9;          // plain gimmick, reached by a button
constexpr int32_t kManagerDoorType = 1;         // reached without a button
constexpr int32_t kExecEventInType = 8;  // the auto-executing test class stands in for it
constexpr int32_t kManagerMessageType = 5;

// Counts what the manager and its jobs do with it.
class CountingGimmick final : public FMGimmickBase {
public:
    using FMGimmickBase::FMGimmickBase;
    // Runs on the worker threads in the worker test, hence the atomic counter. The base update
    // still runs, so counting does not change what the gimmick does.
    void update(float dt) override {
        updates.fetch_add(1);
        FMGimmickBase::update(dt);
    }
    // Depends on the type and not on the class, so one class can stand on the map both as an
    // auto-executing gimmick and as an ordinary target.
    bool isAutoExecute() const override { return getTypeId() == kExecEventInType; }
    void execute() override { ++executions; }
    void onLeaveRange() override { ++leaves; }
    // An object that counts the effect stops it is asked for.
    void createObject() override {
        struct EffectCounter final : FMIGimmickObject {
            // Holds a reference to the gimmick's own counter, so the object must not outlive the
            // gimmick.
            explicit EffectCounter(int& stops) : stops(stops) {}
            void onDisappear() override { ++stops; }
            int& stops;
        };
        // The old object goes first; otherwise a second call would lose the pointer to it.
        deleteObject();
        m_object = new EffectCounter(effectStops);
    }
    // Puts a test's visual in place of the gimmick's own.
    void replaceObject(FMIGimmickObject* object) {
        // The gimmick takes the new object over, so it must come from new and not from the stack.
        deleteObject();
        m_object = object;
    }
    std::atomic<int> updates{0};
    int executions = 0;
    int leaves = 0;
    int effectStops = 0;
};

// Registered with the factory for the kinds used here, which is what lets add() cast the manager's
// result to CountingGimmick.
FMGimmickBase* makeCountingGimmick(int32_t index, int32_t state, FMGimmickProperty* r) {
    return new CountingGimmick(index, state, r);
}

// The notices' view of the field: a player with an idle brain.
class GimmickPaneField final : public FMAdvertiseHost {
public:
    bool isNumberedEventRunning() const override { return false; }
    int32_t getFrontStateId() const override { return 0; }
    int32_t getCurrentAreaKind() const override { return 0; }
    bool hasPlayer() const override { return true; }
    int32_t getPlayerBrainState() const override { return 0; }
    const char* getAreaNameText(int32_t) const override { return nullptr; }
    // The projections all fail and leave their output untouched, so no notice gets a screen
    // position from a character or a gimmick.
    bool projectCharacterByKey(int32_t, Vector3&) const override { return false; }
    bool projectCharacterByCharaId(int32_t, Vector3&) const override { return false; }
    bool projectLeadCharacter(Vector3&) const override { return false; }
    bool projectGimmick(int32_t, Vector3&, bool&) const override { return false; }
    float getScreenWidth() const override { return 1280.0f; }
    float getScreenHeight() const override { return 720.0f; }
};

// Gives each test a world on map 5 and a manager whose factory builds counting gimmicks, so a test
// can place records, step the manager and read what reached each gimmick.
class FMGimmickManagerTest : public GimmickTest {
protected:
    void SetUp() override {
        GimmickTest::SetUp();
        // These kinds must cover the types the tests add; type 5, for example, belongs to kind 3.
        // A type of another kind would build a different class and make the cast in add() invalid.
        for (int32_t kind : {1, 3, 4, 11})
            FMGimmickFactory::registerKind(kind, &makeCountingGimmick);
        world = std::make_unique<FMWorld>(&jobs);
        world->setMapNo(kManagerMap);
        manager = std::make_unique<FMGimmickManager>();
        FMGlobal::setGimmickManager(manager.get());
    }
    void TearDown() override {
        // The manager goes before the world. The factory is then emptied of the counting class and
        // given the field's classes again, or later tests would build counting gimmicks.
        manager.reset();
        world.reset();
        for (int32_t kind : {1, 3, 4, 11})
            FMGimmickFactory::registerKind(kind, nullptr);
        installFieldGimmickClasses();
        GimmickTest::TearDown();
    }
    CountingGimmick* add(const FMGimmickProperty& r) {
        // The cast keeps a null result null, so a type without a row can still be tested for
        // nullptr.
        return static_cast<CountingGimmick*>(manager->addGimmick(kManagerMap, r));
    }
    // A gimmick of a type at x metres on the x axis, cylinder 1 m across.
    CountingGimmick* addAt(int32_t type, float xMetres, int32_t fixID = 1) {
        FMGimmickProperty r = record(type, Vector3(xMetres, 0.0f, 0.0f));
        // Tests that add several gimmicks can share the default id of 1; those that check saved
        // states give each record an id of its own.
        r.fixID = fixID;
        return add(r);
    }

    FieldSyncJobs jobs;
    std::unique_ptr<FMWorld> world;
    std::unique_ptr<FMGimmickManager> manager;
};

TEST_F(FMGimmickManagerTest, PresenceByEventTimeZoneWeatherAndRate) {
    struct Case {
        int32_t startTZ;
        int32_t endTZ;
        int32_t weather;
        int32_t skyId;  // time zone x 5 + weather
        bool present;
    };
    // The window includes its start and excludes its end, and may wrap: 3..1 holds in zones 3 and
    // 0, so sky 15 (zone 3) passes and sky 5 (zone 1) does not. The weather is a bit mask: 5
    // allows weathers 0 and 2, so sky 12 (zone 2, weather 2) passes and sky 13 (weather 3) fails.
    // A mask of 0 allows any weather.
    const Case cases[] = {
        {3, 1, 0, 15, true},  {3, 1, 0, 0, true},   {3, 1, 0, 5, false},  {3, 1, 0, 10, false},
        {1, 3, 0, 5, true},   {1, 3, 0, 10, true},  {1, 3, 0, 15, false}, {1, 3, 0, 0, false},
        {-1, -1, 5, 0, true}, {-1, -1, 5, 2, true}, {-1, -1, 5, 1, false}, {-1, -1, 5, 13, false},
        {-1, -1, 5, 19, false}, {-1, -1, 5, 12, true}, {-1, -1, 0, 4, true}, {-1, -1, 16, 4, true}, {-1, -1, 0, -1, true},
        // Without a sky only a window that runs past the night holds, and no weather mask.
        {3, 1, 0, -1, true},  {1, 3, 0, -1, false}, {-1, -1, 1, -1, false},
    };
    for (const Case& c : cases) {
        FMGimmickProperty r = record(kManagerMixType, Vector3(0.0f));
        r.startTZ = c.startTZ;
        r.endTZ = c.endTZ;
        r.weather = c.weather;
        auto g = makeGimmick(r);
        EXPECT_EQ(FMGimmickManager::isGimmickPresent(c.skyId, *g), c.present)
            << c.startTZ << ".." << c.endTZ << " weather " << c.weather << " sky " << c.skyId;
        // The check also writes to the gimmick: mode 1 marks a condition that does not hold, 0 a
        // gimmick that is present.
        EXPECT_EQ(g->getDisappearMode(), c.present ? 0 : 1);
    }

    FMGimmickProperty window = record(kManagerMixType, Vector3(0.0f));
    window.startEvent = 10;
    window.endEvent = 11;
    auto g = makeGimmick(window);
    // The same gimmick is refused here and accepted below once event 10 has run, so a failed
    // condition is not final.
    EXPECT_FALSE(FMGimmickManager::isGimmickPresent(0, *g)) << "the start event has not run";
    UserDataEvent::setExecuted(10, true, 0);
    EXPECT_TRUE(FMGimmickManager::isGimmickPresent(0, *g));
    UserDataEvent::setExecuted(11, true, 0);
    EXPECT_FALSE(FMGimmickManager::isGimmickPresent(0, *g)) << "the end event has run";

    g->setAvailable(false);
    EXPECT_FALSE(FMGimmickManager::isGimmickPresent(0, *g));
    EXPECT_EQ(g->getDisappearMode(), 2) << "a taken gimmick";
    g->setAvailable(true);
    EXPECT_FALSE(FMGimmickManager::isGimmickPresent(0, *g)) << "mode 2 stays until it is placed again";

    FMGimmickProperty rare = record(kManagerMixType, Vector3(0.0f));
    int present = 0;
    // The rate of 30 has to stay last, because the count checked after the loop is the one left by
    // the last round.
    for (int32_t rate : {0, 100, 30}) {
        rare.rate = rate;
        auto roll = makeGimmick(rare);
        present = 0;
        for (int i = 0; i < 1000; ++i) {
            // Each roll starts from mode 0, so an earlier refusal cannot decide it. Sky -1 is
            // harmless here, as the record sets neither a window nor a mask, and the rate alone
            // decides.
            roll->setDisappearMode(0);
            present += FMGimmickManager::isGimmickPresent(-1, *roll) ? 1 : 0;
        }
        if (rate == 0) {
            EXPECT_EQ(present, 0);
        } else if (rate == 100) {
            EXPECT_EQ(present, 1000);
        }
    }
    // For 1000 rolls at 30 percent the standard deviation is about 14.5, so a margin of 60 is over
    // four deviations.
    EXPECT_NEAR(present, 300, 60) << "a rate is rolled each time";
}

TEST_F(FMGimmickManagerTest, TheWorkersUpdateEveryPlacedGimmickOncePerFrame) {
    // The world's seven real workers claim the gimmicks through the shared counters.
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    ambrix::JobManager* workers = ambrix::createJobManager(2, FMWorld::kWorkerCount, 0x20000, "GimmickTest_");
    ASSERT_NE(workers, nullptr);
    // The fixture's manager is dropped before its world is replaced by one that runs on the real
    // workers.
    manager.reset();
    world = std::make_unique<FMWorld>(workers);
    world->setMapNo(kManagerMap);
    {
        FMCharacterCore characters;
        // The character core is registered and has its sections before the manager creates its
        // own.
        FMGlobal::setCharacterCore(&characters);
        characters.createSections();
        manager = std::make_unique<FMGimmickManager>();
        manager->createSections();
        std::vector<CountingGimmick*> placed;
        for (int i = 0; i < 5; ++i)
            placed.push_back(addAt(kManagerMixType, float(i)));
        ASSERT_TRUE(manager->placeGimmicks(kManagerMap, -1));
        ASSERT_EQ(manager->getPlacedGimmicks().size(), 5u);
        for (int frame = 1; frame <= 3; ++frame) {
            // Five gimmicks are shared among seven workers. A gimmick claimed twice would count
            // past the frame number and a missed one would fall behind it, so an exact match shows
            // one update per frame.
            workers->execute(1.0f / 60.0f);
            for (CountingGimmick* g : placed)
                EXPECT_EQ(g->updates.load(), frame);
        }
        // Taken down in the reverse order of the setup: the manager's sections, the manager, then
        // the character core and its global pointer.
        manager->removeSections();
        manager.reset();
        characters.teardown();
        FMGlobal::unsetCharacterCore();
    }
    // The world was built on these workers, so it goes before the job manager is destroyed.
    world.reset();
    ambrix::destroyJobManager(workers);
    manager = std::make_unique<FMGimmickManager>();

    // A map without a placement file has an empty list.
    manager->loadGimmickXml(kManagerMap);
    // A map that was loaded without records gives an empty list, while a map that was never loaded
    // gives a null pointer. Callers have to tell the two apart.
    ASSERT_NE(manager->getMapGimmicks(kManagerMap), nullptr);
    EXPECT_TRUE(manager->getMapGimmicks(kManagerMap)->empty());
    EXPECT_EQ(manager->getMapGimmicks(kManagerMap + 1), nullptr);
    // Its helper's records live in the test's heaps.
    manager.reset();
}

TEST_F(FMGimmickManagerTest, TheNearestAccessibleGimmickIsTheTarget) {
    player(Vector3(0.0f));
    queries.radius = 50.0f;
    // The order of adding matters twice. It sets the index, and it settles ties: right and left
    // are both 0.6 m away, and right was added first.
    CountingGimmick* far = addAt(kManagerMixType, 0.9f);
    CountingGimmick* right = addAt(kManagerMixType, 0.6f);
    CountingGimmick* left = addAt(kManagerMixType, -0.6f);
    EXPECT_EQ(addAt(38, 0.0f), nullptr) << "a type without a row builds nothing and takes no index";
    // Stands exactly where the player is, so it would win on distance if its type could be reached
    // at all.
    CountingGimmick* never = addAt(14, 0.0f);
    CountingGimmick* out = addAt(kManagerMixType, 3.0f);
    ASSERT_TRUE(manager->placeGimmicks(kManagerMap, -1));
    // Three gimmicks came before it with indices 0 to 2. The failed type 38 used up none, so this
    // one gets 3.
    EXPECT_EQ(never->getIndex(), 3);
    manager->selectAccessTarget();
    EXPECT_EQ(manager->getAccessTarget(), right) << "the first of equal distances; a never-reached one is skipped";
    EXPECT_TRUE(far->isInRange());
    EXPECT_FALSE(out->isInRange());

    queries.inAir = true;
    manager->selectAccessTarget();
    EXPECT_EQ(manager->getAccessTarget(), nullptr) << "nothing is reached from the air";
    queries.inAir = false;

    // The gimmicks are still in range, but the button behaviour refuses in this sub state, so no
    // target remains.
    queries.subState = 1;
    manager->selectAccessTarget();
    EXPECT_EQ(manager->getAccessTarget(), nullptr) << "a swinging player has no usable button";
    queries.subState = 0;
    // Both gimmicks at 0.6 m drop out in different ways, one disabled and one fading, which leaves
    // the one at 0.9 m.
    left->setEnabled(false);
    right->beginDisappear(1);
    manager->selectAccessTarget();
    EXPECT_EQ(manager->getAccessTarget(), far) << "disabled and disappearing gimmicks are passed over";
}

// No gimmick is offered while a completed mission's follow-up key waits in the world (a key
// already waiting is not queued twice) or while the field mode holds the choice.
TEST_F(FMGimmickManagerTest, NoTargetWhileAMissionKeyWaitsOrTheFieldHoldsTheChoice) {
    player(Vector3(0.0f));
    queries.radius = 50.0f;
    CountingGimmick* near = addAt(kManagerMixType, 0.3f);
    ASSERT_TRUE(manager->placeGimmicks(kManagerMap, -1));
    // The second 7 arrives while the first still waits, so the queue holds 7, 9 and the third pop
    // below returns -1.
    for (int32_t key : {7, 9, 7})
        world->pushMissionKey(key);
    manager->selectAccessTarget();
    EXPECT_EQ(manager->getAccessTarget(), nullptr);
    EXPECT_EQ(world->popMissionKey(), 7);
    manager->selectAccessTarget();
    EXPECT_EQ(manager->getAccessTarget(), nullptr) << "9 still waits";
    EXPECT_EQ(world->popMissionKey(), 9);
    EXPECT_EQ(world->popMissionKey(), -1) << "the second 7 was never queued";
    manager->selectAccessTarget();
    EXPECT_EQ(manager->getAccessTarget(), near);

    // The manager sees the hold through this local object although it is never handed over, so
    // constructing it is enough to make it the current field mode.
    FMCore field(nullptr);
    field.setGimmickSelectionHold(true);
    manager->selectAccessTarget();
    EXPECT_EQ(manager->getAccessTarget(), nullptr);
    field.setGimmickSelectionHold(false);
    manager->selectAccessTarget();
    EXPECT_EQ(manager->getAccessTarget(), near);
}

// Event scripts work on the placed gimmicks through the element commands: one gimmick shown or
// hidden by index, all hidden and brought back as they were, the icon flag, and the reset that
// rebuilds the gimmicks of one type from their records.
TEST_F(FMGimmickManagerTest, ElementCommandsActOnThePlacedGimmicks) {
    player(Vector3(0.0f));
    CountingGimmick* first = addAt(kManagerMixType, 0.3f);
    CountingGimmick* second = addAt(kManagerMixType, 2.0f, 2);
    ASSERT_TRUE(manager->placeGimmicks(kManagerMap, -1));
    FMElementEvent executor;
    // The first word is the command and the rest are its arguments. The executor must first claim
    // the command as its own, then carry it out.
    const auto run = [&](std::initializer_list<uint32_t> words) {
        const EventCmdArgList command(words);
        EXPECT_TRUE(executor.isMyCommand(command));
        EXPECT_TRUE(executor.execCommand(command));
    };
    // Index 1 is the second gimmick and the 0 hides it. It stays hidden on purpose, so that the
    // recover command below has one shown and one hidden gimmick to bring back.
    run({ECT_FIELDMAP_GIMMICK_SET_VISIBLE, 1u, 0u});
    EXPECT_TRUE(first->isActive());
    EXPECT_FALSE(second->isActive());
    run({ECT_FIELDMAP_GIMMICK_SET_VISIBLE, 7u, 1u});  // no gimmick of that index: nothing
    // The gimmick query answers the placed gimmick of an index with its place.
    for (const auto& [index, expected] : {std::pair<uint32_t, CountingGimmick*>{uint32_t(second->getIndex()), second}, {7u, nullptr}}) {
        const EventCmdArgList query({kQueryFieldGimmick, index});
        // A new answer for each query, so the null expected for index 7 cannot be hidden by the
        // result for the gimmick before it.
        EventQueryResult answer;
        ASSERT_TRUE(executor.isMyQueryCommand(query));
        ASSERT_TRUE(executor.execQuery(query, answer));
        EXPECT_EQ(answer.object, static_cast<FMGimmickBase*>(expected)) << index;
        if (expected != nullptr) {
            EXPECT_FLOAT_EQ(answer.position.getX(), expected->getPosition().getX());
        }
    }
    run({ECT_FIELDMAP_GIMMICK_ALL_NOT_VISIBLE});
    EXPECT_FALSE(first->isActive());
    run({ECT_FIELDMAP_GIMMICK_ALL_VISIBLE_RECOVER});
    EXPECT_TRUE(first->isActive());
    EXPECT_FALSE(second->isActive()) << "each comes back as it was";
    run({ECT_FIELDMAP_GIMMICK_ICON_DRAW_FLAG, 1u});
    EXPECT_TRUE(manager->getShowIconsInEvent());
    // Sent without its argument after the flag was switched on, so the false must come from the
    // default.
    run({ECT_FIELDMAP_GIMMICK_ICON_DRAW_FLAG});
    EXPECT_FALSE(manager->getShowIconsInEvent()) << "the flag defaults to false";

    FMGimmickProperty kept = record(kManagerMessageType, Vector3(-3.0f, 0.0f, 0.0f));
    // An id of its own and the save flag let the state outlast the rebuild: the 5 set below is
    // read back from a new object.
    kept.fixID = 3;
    kept.saveFlag = true;
    CountingGimmick* message = add(kept);
    ASSERT_TRUE(manager->placeGimmicks(kManagerMap, -1));
    message->setState(5);
    run({ECT_FIELDMAP_GIMMICK_RESET_BY_TYPE, uint32_t(kManagerMessageType)});
    const FMGimmickBase* rebuilt = manager->findGimmickByIndex(message->getIndex());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, message) << "built anew from its record";
    EXPECT_EQ(rebuilt->getState(), 5) << "the rebuilt gimmick keeps its state";
    EXPECT_EQ(manager->findGimmickByIndex(first->getIndex()), nullptr)
        << "a reset of one type leaves the others off the map until the event ends";
    // The first gimmick is off the map but still in the map's list, as the same object; a reset
    // does not delete the other types.
    EXPECT_EQ((*manager->getMapGimmicks(kManagerMap))[0], first);
}

// Compares the manager's choice with a plain search over the placed gimmicks, on a crowd where
// half the records fail their rate at each placement.
TEST_F(FMGimmickManagerTest, ManyGimmicksWithSeededRatesPickTheNearestPresentOne) {
    player(Vector3(0.0f));
    queries.radius = 30.0f;
    std::vector<CountingGimmick*> all;
    for (int i = 0; i < 300; ++i) {
        // The remainder runs from 0 to 599, which gives positions from -3.00 to 2.99 metres on
        // both axes.
        FMGimmickProperty r = record(kManagerMixType, Vector3(float(platform::rand() % 600 - 300) / 100.0f, 0.0f,
                                                       float(platform::rand() % 600 - 300) / 100.0f));
        r.rate = 50;
        all.push_back(add(r));
    }
    for (int visit = 0; visit < 5; ++visit) {
        // Emptying the lists first makes each visit roll the rates again, so the five visits test
        // different sets.
        manager->emptyCurrentLists();
        ASSERT_TRUE(manager->placeGimmicks(kManagerMap, -1));
        const auto& placed = manager->getPlacedGimmicks();
        // With 300 records at 50 percent about 150 are expected, with a deviation near 8.7, so the
        // limits of 100 and 200 leave ample room.
        EXPECT_GT(placed.size(), 100u);
        EXPECT_LT(placed.size(), 200u);
        const FMGimmickBase* expected = nullptr;
        float best = 0.0f;
        for (const FMGimmickBase* g : placed) {
            const Vector3 p = g->getPosition();
            const float d = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
            // Reach is judged on the flat distance: 80 is the player's radius of 30 plus 50, half
            // of the 1 m cylinder in centimetres. The nearest is then chosen by the squared
            // distance over all three axes, and the strict comparison keeps the earlier of two
            // equals, as the manager does.
            if (std::sqrt(p[0] * p[0] + p[2] * p[2]) <= 80.0f && (expected == nullptr || d < best)) {
                expected = g;
                best = d;
            }
        }
        manager->selectAccessTarget();
        EXPECT_EQ(manager->getAccessTarget(), expected) << "visit " << visit;
        // Covers the absent gimmicks too: the placed flag must be cleared for those that lost
        // their roll on this visit.
        for (const CountingGimmick* g : all)
            EXPECT_EQ(g->isPlaced(), std::find(placed.begin(), placed.end(), g) != placed.end());
    }
}

TEST_F(FMGimmickManagerTest, AutoExecutingGimmicksAndTheHeldInfoPane) {
    player(Vector3(0.0f));
    GimmickPaneField field;
    FMAdvertiseCore advertise(&field);
    FMGlobal::setAdvertiseCore(&advertise);
    CountingGimmick* inside = addAt(kExecEventInType, 0.2f);
    CountingGimmick* outside = addAt(kExecEventInType, 5.0f);
    CountingGimmick* mix = addAt(kManagerMixType, 0.3f);
    ASSERT_TRUE(manager->placeGimmicks(kManagerMap, -1));

    // Two steps tell a repeated action from a single one: the gimmick in range executes at both,
    // and the one 5 m away is told at both that the player is out of range.
    manager->selectAccessTarget();
    manager->selectAccessTarget();
    EXPECT_EQ(inside->executions, 2) << "every step while the player stands in range";
    EXPECT_EQ(outside->leaves, 2);
    EXPECT_EQ(manager->getAutoExecutingGimmicks(), std::vector<FMGimmickBase*>{inside});
    // The auto-executing gimmick is nearer, at 0.2 m against 0.3 m, yet it does not take the place
    // of the target.
    EXPECT_EQ(manager->getAccessTarget(), mix);
    EXPECT_EQ(advertise.getAccessOwner(), mix->getIndex()) << "the info pane shows the target";

    // The pane is freed first and then given to another owner. That owner's id is what the manager
    // goes by when it decides whether it may choose a target.
    advertise.hideAccessIcon(true);
    advertise.showAccessIcon(FMGimmickManager::kPaneLockedByPrompt, 0, -1);
    manager->selectAccessTarget();
    EXPECT_EQ(manager->getAccessTarget(), nullptr) << "998: a talk prompt locks the pane";

    advertise.hideAccessIcon(true);
    advertise.showAccessIcon(FMGimmickManager::kPaneHeldByTalk, 0, -1);
    // The count is noted first, because a held pane must also stop the auto-executing gimmicks,
    // and comparing afterwards shows that no execution was added.
    const int executions = inside->executions;
    manager->selectAccessTarget();
    EXPECT_EQ(manager->getAccessTarget(), nullptr) << "999: a talk partner holds the pane";
    EXPECT_EQ(inside->executions, executions);
    // The count of 1 covers all the steps so far: neither the two normal steps nor the locked one
    // told this gimmick that the player had left.
    EXPECT_EQ(inside->leaves, 1) << "the auto-executing gimmicks are told the player left";
    EXPECT_EQ(advertise.getAccessOwner(), FMGimmickManager::kPaneHeldByTalk) << "a held pane stays";
    // The notices object is a local, so its global pointer is taken back before the object goes.
    FMGlobal::unsetAdvertiseCore();
}

TEST_F(FMGimmickManagerTest, AChosenGimmickThatFiresQueuesItsExecution) {
    testsupport::SmallFrameworkHeaps heaps;  // the execution state is a game object
    ASSERT_TRUE(heaps.ok());
    FMStateCore states;
    player(Vector3(0.0f));
    // Takes index 0, so the door gets index 1 and the index in the execution state cannot match by
    // being zero.
    addAt(kManagerMixType, 2.0f);
    CountingGimmick* door = addAt(kManagerDoorType, 0.1f);
    ASSERT_TRUE(manager->placeGimmicks(kManagerMap, -1));
    EXPECT_FALSE(manager->checkExecRequest(0.016f)) << "no target chosen yet";
    manager->selectAccessTarget();
    ASSERT_EQ(manager->getAccessTarget(), door);
    // No key is pressed in this test: a door is reached without a button, so having it as the
    // target is enough to queue the execution.
    EXPECT_TRUE(manager->checkExecRequest(0.016f));
    ASSERT_EQ(states.getCurrentStateId(), FMStateGimmickExec::kStateId);
    // The cast relies on the state id checked just above, which has to be an ASSERT so that a
    // wrong state stops the test first.
    EXPECT_EQ(static_cast<FMStateGimmickExec*>(states.getFrontState())->getGimmickIndex(), door->getIndex());
    // The state told the goals of the access; their manager and table live in these heaps.
    states.clearStates();
    AchievementManager::release();
    AchievementXml::release();
    TextDataXml::releaseInstance();
}

TEST_F(FMGimmickManagerTest, ReloadingATypeKeepsSavedStatesAndIndices) {
    // Kept far from all the gimmicks, so none of the three counts as in range when the type is
    // reloaded.
    player(Vector3(1000.0f, 0.0f, 0.0f));
    std::vector<FMGimmickBase*> mixes;
    for (int i = 0; i < 3; ++i) {
        FMGimmickProperty r = record(kManagerMixType, Vector3(float(i) * 10.0f, 0.0f, 0.0f));
        // Ids 20 to 22 keep the three saved states apart; with a shared id the 7, 8 and 9 set
        // below could not be told from one another.
        r.fixID = 20 + i;
        r.saveFlag = true;
        mixes.push_back(add(r));
    }
    CountingGimmick* message = addAt(kManagerMessageType, -10.0f, 30);
    ASSERT_TRUE(manager->placeGimmicks(kManagerMap, -1));
    for (int i = 0; i < 3; ++i)
        mixes[size_t(i)]->setState(7 + i);
    // The one the player stands at keeps no state when in-range gimmicks are kept apart.
    manager->reloadGimmicks(kManagerMixType, false);
    // The gimmicks are read from the map's list again and no longer through mixes, because a
    // reload builds new objects for the type.
    const std::vector<FMGimmickBase*>& list = *manager->getMapGimmicks(kManagerMap);
    ASSERT_EQ(list.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[size_t(i)]->getIndex(), i);
        EXPECT_EQ(list[size_t(i)]->getState(), 7 + i);
        EXPECT_TRUE(list[size_t(i)]->isPlaced());
    }
    // The same pointer in the same slot: a gimmick of another type is taken off the map but not
    // rebuilt.
    EXPECT_EQ(list[3], message);
    EXPECT_FALSE(message->isPlaced()) << "the other types wait for the event to end";
    EXPECT_EQ(manager->getPlacedGimmicks().size(), 3u);

    // The end of the event places what the reload had left out, bringing the count from three back
    // to four.
    manager->refreshAfterEvent();
    EXPECT_TRUE(message->isPlaced());
    EXPECT_EQ(manager->getPlacedGimmicks().size(), 4u);
}

TEST_F(FMGimmickManagerTest, GimmicksWhoseConditionEndsLeaveAfterTheirFade) {
    CountingGimmick* stays = addAt(kManagerMixType, 1.0f, 1);
    FMGimmickProperty ending = record(kManagerMixType, Vector3(2.0f, 0.0f, 0.0f));
    // The two conditions are opposites: this gimmick is present until event 40 has run, the next
    // is absent until 41 has. One refresh must therefore remove one and add the other.
    ending.endEvent = 40;
    CountingGimmick* leaves = add(ending);
    FMGimmickProperty starting = record(kManagerMixType, Vector3(3.0f, 0.0f, 0.0f));
    starting.startEvent = 41;
    CountingGimmick* arrives = add(starting);
    ASSERT_TRUE(manager->placeGimmicks(kManagerMap, -1));
    EXPECT_EQ(manager->getPlacedGimmicks(), (std::vector<FMGimmickBase*>{stays, leaves}));

    UserDataEvent::setExecuted(40, true, 0);
    UserDataEvent::setExecuted(41, true, 0);
    // Noted to show that a refresh only sorts the gimmicks and does not run a frame update on
    // those that stay.
    const int updatesBefore = stays->updates.load();
    manager->refreshAfterEvent();
    EXPECT_EQ(manager->getPlacedGimmicks(), (std::vector<FMGimmickBase*>{stays, arrives}));
    EXPECT_TRUE(leaves->isDisappearing());
    // Off the placed list but not yet gone: it waits here for its fade, and updateDisappearing()
    // is what finally takes it off.
    EXPECT_EQ(manager->getDisappearingGimmicks(), std::vector<FMGimmickBase*>{leaves});
    EXPECT_TRUE(arrives->isPlaced());
    EXPECT_EQ(stays->updates.load(), updatesBefore);

    // A gimmick that starts disappearing while placed moves over and, without a model to fade,
    // is taken off at once.
    stays->beginDisappear(2);
    manager->updateDisappearing();
    EXPECT_EQ(manager->getPlacedGimmicks(), std::vector<FMGimmickBase*>{arrives});
    EXPECT_TRUE(manager->getDisappearingGimmicks().empty());
    EXPECT_FALSE(stays->isPlaced());
    EXPECT_FALSE(leaves->isPlaced());
    EXPECT_FALSE(stays->isEnabled()) << "a used-up gimmick is disabled";
}

TEST_F(FMGimmickManagerTest, HidingAndCollectMarks) {
    CountingGimmick* a = addAt(kManagerMixType, 1.0f);
    CountingGimmick* b = addAt(kManagerMixType, 2.0f);
    ASSERT_TRUE(manager->placeGimmicks(kManagerMap, -1));
    // Hidden before the call that hides all, so restoring must bring back a alone. A restore that
    // simply showed everything would fail on b.
    b->setActive(false, false);
    manager->hideAllGimmicks();
    EXPECT_FALSE(a->isActive());
    manager->restoreHiddenGimmicks();
    EXPECT_TRUE(a->isActive());
    EXPECT_FALSE(b->isActive());
    EXPECT_EQ(manager->findGimmickByIndex(1), b);
    EXPECT_EQ(manager->findGimmickByIndex(9), nullptr);

    // The mark is dropped without an error, and reading it back gives -1, the same answer as for a
    // mark never set.
    manager->setCollectMark(kManagerMap, 3, 1);
    EXPECT_EQ(manager->getCollectMark(kManagerMap, 3), -1) << "no marks for a map whose file was not read";
    // Loading the map first makes room for its marks, after which the same call takes effect.
    manager->loadGimmickXml(kManagerMap + 1);
    manager->setCollectMark(kManagerMap + 1, 3, 1);
    EXPECT_EQ(manager->getCollectMark(kManagerMap + 1, 3), 1);
    EXPECT_EQ(manager->getCollectMark(kManagerMap + 1, 4), -1);
}

TEST_F(FMGimmickManagerTest, BeforeABattleOnlyPlacedAvailableGimmicksStopTheirEffects) {
    CountingGimmick* shown = addAt(kManagerMixType, 1.0f, 1);
    CountingGimmick* usedUp = addAt(kManagerMixType, 2.0f, 2);
    FMGimmickProperty later = record(kManagerMixType, Vector3(3.0f, 0.0f, 0.0f));
    // Event 42 has not run, so this gimmick is in the map's list but is never placed.
    later.startEvent = 42;
    CountingGimmick* notYet = add(later);
    ASSERT_TRUE(manager->placeGimmicks(kManagerMap, -1));
    ASSERT_EQ(manager->getPlacedGimmicks(), (std::vector<FMGimmickBase*>{shown, usedUp}));
    // Done after the placement, so being on the placed list is not enough: the manager has to look
    // at the availability as well.
    usedUp->setAvailable(false);
    manager->stopObjectEffects();
    EXPECT_EQ(shown->effectStops, 1);
    EXPECT_EQ(usedUp->effectStops, 0) << "no longer available";
    EXPECT_EQ(notYet->effectStops, 0) << "not on the map";
}

// An overlay lets every placed gimmick's visual go; its close builds each again and puts it back
// at the gimmick's place and turn.
TEST_F(FMGimmickManagerTest, AnOverlayReleasesTheGimmickVisualsAndItsCloseRebuildsThemInPlace) {
    struct Visual final : FMIGimmickObject {
        void create() override { ++created; }
        void release() override { ++released; }
        void setPosition(const Vector3& p) override { placedAt = p; }
        void setRotationY(float radians) override { turnedTo = radians; }
        int created = 0;
        int released = 0;
        // Starts at values the gimmick's place and turn do not have, so the checks below fail if
        // the close does not set them.
        Vector3 placedAt{-1.0f, -1.0f, -1.0f};
        float turnedTo = -1.0f;
    };
    // The fixture's manager makes way because the element core brings its own. The factory
    // registration still applies, so the cast to CountingGimmick below holds.
    manager.reset();
    FMElementCore elements;
    elements.setup();
    FMGimmickManager& gimmicks = *elements.getGimmickManager();
    FMGimmickBase* gimmick = gimmicks.addGimmick(kManagerMap, record(kManagerMixType, Vector3(2.0f, 0.0f, 0.0f)));
    ASSERT_NE(gimmick, nullptr);
    ASSERT_TRUE(gimmicks.placeGimmicks(kManagerMap, -1));
    ASSERT_EQ(gimmicks.getPlacedGimmicks().size(), 1u);
    // Handed over to the gimmick by replaceObject(), so the test reads it but does not delete it.
    // Swapping it in after the placement keeps both counters at zero until the overlay opens.
    auto* visual = new Visual;
    static_cast<CountingGimmick*>(gimmick)->replaceObject(visual);
    const Vector3 place = gimmick->getPosition();
    const float turn = gimmick->getRotationY();

    // Opening lets go of what the visual holds but keeps the object itself, which is why the same
    // pointer can be read here and built again on closing.
    elements.onOverlayOpened();
    EXPECT_EQ(visual->released, 1);
    EXPECT_EQ(visual->created, 0);
    // A rebuilt visual knows nothing of its former place, so the position and turn have to be
    // handed to it again along with create().
    elements.onOverlayClosed();
    EXPECT_EQ(visual->released, 1);
    EXPECT_EQ(visual->created, 1);
    EXPECT_FLOAT_EQ(visual->placedAt.getX(), place.getX());
    EXPECT_FLOAT_EQ(visual->placedAt.getZ(), place.getZ());
    EXPECT_FLOAT_EQ(visual->turnedTo, turn);
    // Comes after the last look at visual, gimmick and gimmicks, as they all belong to the element
    // core.
    elements.teardown();
}

} // namespace
