// Request processing, passes and queries of the game-mode manager, driven with recording modes.
#include <gtest/gtest.h>

#include <algorithm>

#include "../GameModeTestSupport.h"
#include "core/event/EventManager.h"
#include "camera/CameraCPreset.h"
#include "camera/PositionTarget.h"
#include "ambrix/core/GraphicsDevice.h"
#include "ambrix/task/AXTask.h"
#include "ambrix/task/AXTaskRunner.h"
#include "camera/effect/PostEffectManager.h"
#include "core/app/TernApp.h"
#include "core/gamemode/FrameDevice.h"
#include "core/gamemode/TimeScaleController.h"
#include "RecordedCommands.h"
#include "TestTextures.h"
#include "SceneTargets.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/system/StandInLog.h"
#include "core/CoreProbe.h"

using namespace modetest;
using Log = std::vector<std::string>;

namespace {

// Drives a game-mode manager with recording modes and compares the log they write, so the order of
// calls is tested along with the result. Requests wait in a queue for each layer until
// processRequests or update runs them. A layer is a stack of groups, and the modes of one group
// live side by side. The lowest group is empty, so the first pushed mode is found at mode(layer,
// 1, 0). A call to take() returns the log and empties it, which is why set-up steps often end with
// one. Later tests connect events, post effects and the render device to the same manager.
class ManagerTest : public GameModeTest {};

TEST_F(ManagerTest, RequestsRunLayerByLayerInQueueOrder) {
    manager->requestPush(1, data(5, spec("B1")));
    manager->requestPush(1, data(6, spec("B2")));
    manager->requestPush(0, data(7, spec("A")));
    EXPECT_TRUE(manager->isPending());
    EXPECT_TRUE(manager->processRequests());
    // A was queued last but sits on layer 0, so it starts first. Within layer 1 the queue order
    // holds, and B1 hears that type 6 covers it before B2 starts.
    EXPECT_EQ(take(), (Log{"A start layer 0", "B1 start layer 1", "B1 pushed 6", "B2 start layer 1"}));
    // One reset for each of the three pushes, not one for the whole call.
    EXPECT_EQ(host.clockResets, 3);
    EXPECT_EQ(host.loadingRestarts, 3);
    EXPECT_FALSE(manager->processRequests());
}

TEST_F(ManagerTest, PushOntoEmptyLayerLeavesAnEmptyGroupBelow) {
    manager->requestPush(2, data(5, spec("A")));
    manager->processRequests();
    // Group 0 is the empty one and group 1 holds A. The pop below removes only group 1, so the
    // count falls to 1 and the layer counts as empty.
    EXPECT_EQ(manager->getGroupCount(2), 2);
    EXPECT_EQ(manager->getGroup(2, 0)->size(), 0u);
    EXPECT_FALSE(manager->isLayerEmpty(2));
    manager->requestPop(2);
    manager->processRequests();
    EXPECT_EQ(manager->getGroupCount(2), 1);
    EXPECT_TRUE(manager->isLayerEmpty(2));
    // Layer numbers out of range answer false, so "not empty" does not prove that a layer holds a
    // mode.
    EXPECT_FALSE(manager->isLayerEmpty(3));
    EXPECT_FALSE(manager->isLayerEmpty(-1));
    // Layer 0 gets its empty group from the first processing even without requests.
    EXPECT_EQ(manager->getGroupCount(0), 1);
    EXPECT_EQ(manager->getGroupCount(1), 0);
}

TEST_F(ManagerTest, ChangeEmptiesTheTopGroupLastFirstAndReusesIt) {
    manager->requestPush(0, data(5, spec("Low")));
    manager->requestPush(0, data(6, spec("A")));
    manager->requestAdd(0, data(7, spec("B")));
    manager->processRequests();
    take();
    manager->requestChange(0, data(8, spec("C")));
    manager->processRequests();
    // Modes go in reverse order of being added. Low hears neither a pop nor a push, because the
    // top group itself stays and only its contents are exchanged.
    EXPECT_EQ(take(), (Log{"B destroy", "A destroy", "C start layer 0"}));
    // The empty group, Low's group and the reused one that now holds C.
    EXPECT_EQ(manager->getGroupCount(0), 3);
    EXPECT_EQ(manager->getTopMode(0)->getTypeId(), 8);
}

TEST_F(ManagerTest, PopTellsTheUncoveredGroupEveryRemovedType) {
    manager->requestPush(0, data(5, spec("X")));
    manager->requestAdd(0, data(9, spec("Y")));
    manager->requestPush(0, data(6, spec("A")));
    manager->requestAdd(0, data(7, spec("B")));
    manager->processRequests();
    EXPECT_EQ(take(), (Log{"X start layer 0", "Y start layer 0", "X pushed 6", "Y pushed 6", "A start layer 0",
                           "B start layer 0"}));
    manager->requestPop(0);
    manager->processRequests();
    // The group is taken down last first, so the types arrive as 7, then 6. Each uncovered mode
    // hears the whole list before the next mode hears anything, and only after the removed modes
    // are gone.
    EXPECT_EQ(take(), (Log{"B destroy", "A destroy", "X popped 7", "X popped 6", "Y popped 7", "Y popped 6"}));
}

TEST_F(ManagerTest, ClearPopsEveryGroup) {
    manager->requestPush(1, data(5, spec("A")));
    manager->requestPush(1, data(6, spec("B")));
    manager->requestClear(1);
    manager->processRequests();
    // Unlike a pop, which leaves the empty lowest group, a clear removes that group too. A layer
    // without groups still counts as empty.
    EXPECT_EQ(manager->getGroupCount(1), 0);
    EXPECT_TRUE(manager->isLayerEmpty(1));
}

TEST_F(ManagerTest, RemoveTypeActsOnlyWhereTheFirstFoundModeLies) {
    manager->requestPush(0, data(5, spec("L0")));
    manager->requestPush(1, data(5, spec("L1")));
    // Lower and Top are pushed separately, so the type 5 mode ends up in a covered group.
    manager->requestPush(2, data(5, spec("Lower")));
    manager->requestPush(2, data(9, spec("Top")));
    manager->processRequests();
    take();
    // The type is first found on layer 0, so a removal on layer 1 does nothing.
    manager->requestRemoveType(1, GAMEMODE_CREATE_DATA(5));
    manager->processRequests();
    EXPECT_TRUE(take().empty());
    manager->requestRemoveType(0, GAMEMODE_CREATE_DATA(5));
    manager->processRequests();
    EXPECT_EQ(take(), (Log{"L0 destroy"}));
    // A mode of the type in a lower group is not reached.
    manager->requestRemoveType(1, GAMEMODE_CREATE_DATA(5));
    manager->processRequests();
    EXPECT_EQ(take(), (Log{"L1 destroy"}));
    manager->requestRemoveType(2, GAMEMODE_CREATE_DATA(5));
    manager->processRequests();
    EXPECT_TRUE(take().empty());
    // The covered mode is still alive, and the search that looks into lower groups finds it.
    EXPECT_NE(manager->findModeAnyLayer(5, 2), nullptr);
}

TEST_F(ManagerTest, RequestQueuedWhileProcessingRunsInTheSameCallOnlyOnLaterLayers) {
    FakeSpec& a = spec("A");
    FakeSpec& b = spec("B");
    FakeSpec& c = spec("C");
    a.onStart = [&](RecordingMode& self) {
        self.pushMode(1, data(6, b)); // a later layer: same call
        self.pushMode(0, data(7, c)); // the layer being processed: same call
    };
    // D is declared before its use in a callback that captures by reference; the specs have to
    // outlive the processRequests calls that run these callbacks.
    FakeSpec& d = spec("D");
    b.onStart = [&](RecordingMode& self) { self.pushMode(0, data(8, d)); }; // a layer already done
    manager->requestPush(0, data(5, a));
    manager->processRequests();
    // C starts before B although B was queued first, because layer 0 is worked through to its end
    // before layer 1 begins.
    EXPECT_EQ(take(), (Log{"A start layer 0", "A pushed 7", "C start layer 0", "B start layer 1"}));
    // Layer 0 was finished when B asked for D, so that request waits for the next call.
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 1u);
    manager->processRequests();
    EXPECT_EQ(take(), (Log{"C pushed 8", "D start layer 0"}));
}

TEST_F(ManagerTest, FlushFromStartDuringProcessingRunsEachRequestOnce) {
    FakeSpec& a = spec("A");
    FakeSpec& b = spec("B");
    a.onStart = [&](RecordingMode& self) {
        self.pushMode(0, data(6, b));
        self.flushRequests(); // already processing: the running call executes it
    };
    manager->requestPush(0, data(5, a));
    manager->processRequests();
    // The nested flush must not start a second run over the same queue, or B could be built twice.
    // One start line and three groups (the empty one, A's and B's) show that it did not.
    EXPECT_EQ(take(), (Log{"A start layer 0", "A pushed 6", "B start layer 0"}));
    EXPECT_EQ(manager->getGroupCount(0), 3);
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 0u);
}

TEST_F(ManagerTest, CharacterListStepsRunEvenWhenNothingIsBuilt) {
    manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_TITLE));
    manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_WORLDMAP));
    manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_FIELDMAP));
    manager->requestChange(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_TITLE));
    manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_TITLE));
    manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_DEBUG_FS_GROW));
    manager->processRequests();
    // The three title requests each clear list 1, and the world map and field map requests each
    // activate it. These steps follow the request's type, not a built mode.
    EXPECT_EQ(host.clearedLists, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(host.activatedLists, (std::vector<int32_t>{1, 1}));
    // Title and field modes are built (fake creators); world map and debug types never are.
    EXPECT_EQ(manager->getGroupCount(0), 2);
    // The change removed the first title and the field map; what remains is its new title and the
    // one added after it. The debug push built nothing and so left no group of its own.
    EXPECT_EQ(manager->getGroup(0, 1)->size(), 2u);
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_WORLDMAP, 3), nullptr);
}

TEST_F(ManagerTest, FindRulesByLayer) {
    FakeSpec& debug = spec("Debug");
    // Both debug specs are built through type 5 and only report 51 or 52, since the factory
    // refuses those types themselves.
    debug.ownType = 51;
    manager->requestPush(1, data(5, spec("A")));
    manager->requestPush(1, data(6, spec("B")));
    manager->requestPush(2, data(5, debug));
    manager->processRequests();
    EXPECT_EQ(manager->findMode(5, -1), nullptr);
    EXPECT_EQ(manager->findMode(5, 1), nullptr); // lower group of layer 1
    EXPECT_NE(manager->findModeAnyLayer(5, 1), nullptr);
    // The second argument is an upper bound for the layers searched, not an exact layer: a bound
    // of 7 still finds a mode on layer 1.
    EXPECT_EQ(manager->findMode(6, 7), manager->getTopMode(1));
    EXPECT_EQ(manager->findMode(51, 3), manager->getTopMode(2));
    EXPECT_FALSE(manager->isDebugModeOpen(3));
    FakeSpec& growDebug = spec("GrowDebug");
    growDebug.ownType = 52;
    manager->requestAdd(2, data(5, growDebug));
    manager->processRequests();
    // Type 51 did not count as an open debug mode, but 52 does. With a bound of 1 the answer stays
    // false, because the mode lies on layer 2.
    EXPECT_TRUE(manager->isDebugModeOpen(3));
    EXPECT_FALSE(manager->isDebugModeOpen(1));
    // Layer 0 has its empty group but no mode in it, so the top mode is null.
    EXPECT_EQ(manager->getTopMode(0), nullptr);
}

TEST_F(ManagerTest, ModeReportsLayerOnlyOnceAttached) {
    FakeSpec s;
    s.label = "M";
    // Built directly, without a request, so the mode knows its type but has no layer.
    RecordingMode* loose = createGameObject<RecordingMode>(manager, 4, s, nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getLayer(), -1);
    EXPECT_STREQ(loose->getTypeName(), "GAME_MODE_TYPE_INFO_BALLOON_SELECT");
    destroyGameObject(loose);
    manager->requestPush(2, data(4, spec("A")));
    manager->processRequests();
    // The layer is already set when start runs, so a mode may ask for it there.
    EXPECT_EQ(take(), (Log{"A start layer 2"}));
}

TEST_F(ManagerTest, RepeatedUpdatesRunWithInputFlushedBetweenRounds) {
    FakeSpec& a = spec("A");
    a.repeatRounds = 2;
    FakeSpec& lazy = spec("Idle");
    lazy.active = false;
    lazy.repeatRounds = 1; // never updated, so never asks
    manager->requestPush(0, data(5, a));
    manager->requestAdd(0, data(6, lazy));
    manager->processRequests();
    take();
    EXPECT_TRUE(manager->update(0.02f));
    // The first round plus the two repeats it asks for.
    EXPECT_EQ(mode(0, 1, 0)->updates, 3);
    // An inactive mode still gets its preUpdate but no update, so it never reaches the point of
    // asking for another round.
    EXPECT_EQ(mode(0, 1, 1)->updates, 0);
    // Input is flushed between rounds, so three rounds give two flushes. The button help is
    // updated once for the frame, however many rounds run.
    EXPECT_EQ(host.flushes, 2);
    EXPECT_EQ(host.buttonHelpUpdates, 1);
    EXPECT_EQ(take(), (Log{"A preUpdate", "Idle preUpdate", "A updateEventCommands", "A update",
                           "A updateEventCommands", "A update", "A updateEventCommands", "A update"}));
}

TEST_F(ManagerTest, RequestDuringUpdateIsAttachedAndUpdatedInTheSameFrame) {
    FakeSpec& a = spec("A");
    FakeSpec& b = spec("B");
    a.onUpdate = [&](RecordingMode& self) {
        // The count is already 1 during the first update. The push causes a second round in which
        // A is updated again, and without this check each round would ask for one more.
        if (self.updates == 1)
            self.pushMode(1, data(6, b));
    };
    manager->requestPush(0, data(5, a));
    manager->update(0.01f);
    // The push queued before update starts first, then comes a normal round. After B has started,
    // the whole round repeats, preUpdate included, so A is updated twice in this one frame.
    EXPECT_EQ(take(), (Log{"A start layer 0", "A preUpdate", "A updateEventCommands", "A update", "B start layer 1",
                           "A preUpdate", "B preUpdate", "A updateEventCommands", "A update",
                           "B updateEventCommands", "B update"}));
    EXPECT_EQ(host.flushes, 1);
    EXPECT_FALSE(manager->isPending());
}

TEST_F(ManagerTest, FlushedPopDuringUpdateDestroysAfterThePass) {
    FakeSpec& a = spec("A");
    FakeSpec& b = spec("B");
    FakeSpec& low = spec("Low");
    a.onUpdate = [&](RecordingMode& self) {
        // Each flush works on the groups at once, in the middle of the pass: Low is uncovered,
        // covered again by type 8, and C starts. The popped modes leave their group now but are
        // destroyed later, since one of them is still running this very callback.
        self.popMode(0);
        self.flushRequests();
        self.pushMode(0, data(8, spec("C")));
        self.flushRequests();
        // The mode is still intact here: it goes once the pass is over.
        EXPECT_EQ(self.label(), "A");
    };
    manager->requestPush(0, data(5, low));
    manager->requestPush(0, data(6, a));
    manager->requestAdd(0, data(7, b));
    manager->processRequests();
    take();
    manager->update(0.01f);
    Log got = take();
    // B has its preUpdate but no update, because its group was popped while A was being updated.
    // Low hears both notices before either mode is destroyed, and the destruction again runs last
    // first.
    Log expected{"A preUpdate", "B preUpdate", "A updateEventCommands", "A update",
                 "Low popped 7", "Low popped 6", "Low pushed 8", "C start layer 0", "B destroy", "A destroy",
                 // pending was set by the requests: one more round of Loop A for the new top group
                 "C preUpdate", "C updateEventCommands", "C update"};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(manager->getGroupCount(0), 3);
}

TEST_F(ManagerTest, QuitStopsTheUpdatePassAndLeavesRequestsQueued) {
    manager->requestPush(0, data(5, spec("A")));
    host.quit = true;
    EXPECT_FALSE(manager->update(0.01f));
    // Quit is checked before the queue is processed, so the push is kept and runs in the second
    // update below.
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 1u);
    host.quit = false;
    host.quitChecks = 0;
    // The number depends on how many quit checks come before the first mode update; adding or
    // removing a check in the manager shifts the point where this test stops.
    host.quitAfterChecks = 4; // quits at the check right after the first mode update
    FakeSpec& b = spec("B");
    manager->requestAdd(0, data(6, b));
    EXPECT_FALSE(manager->update(0.01f));
    // Both modes are built, but the quit falls between them: A was updated once, B not at all, and
    // the frame's button help is skipped.
    EXPECT_EQ(mode(0, 1, 0)->updates, 1);
    EXPECT_EQ(mode(0, 1, 1)->updates, 0);
    EXPECT_EQ(host.buttonHelpUpdates, 0);
}

TEST_F(ManagerTest, AnimateDuringEventsFollowsLayerAndMovieRules) {
    manager->requestPush(0, data(5, spec("Field")));
    manager->requestAdd(0, data(GAME_MODE_TYPE_MOVIE, spec("Movie")));
    manager->requestPush(1, data(6, spec("Overlay")));
    manager->requestPush(2, data(7, spec("Top")));
    manager->processRequests();
    take();
    // Event -1 lets only layer 2 animate, event 12 lets the movie mode through as well, and the
    // duringEvents switch lifts the restriction for every mode here.
    struct Case {
        int32_t event; // -2: none running
        bool duringEvents;
        Log expected;
    };
    const Case cases[] = {
        {-2, false, {"Field animate", "Movie animate", "Overlay animate", "Top animate"}},
        {-1, false, {"Top animate"}},
        {12, false, {"Movie animate", "Top animate"}},
        {-1, true, {"Field animate", "Movie animate", "Overlay animate", "Top animate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        EventManager* owned = manager->getEventManager();
        ASSERT_NE(owned, nullptr);
        if (c.event != -2)
            owned->startLoadedEvent(makeEvent(owned, c.event, {}), EVENT_QUEUE_BACK);
        manager->setAnimateDuringEvent(c.duringEvents);
        // Starting the event writes lines to the log, so they are dropped before the animate pass.
        take();
        manager->animate(0.03f);
        Log got;
        for (const std::string& line : take())
            if (line.find("animate") != std::string::npos)
                got.push_back(line);
        EXPECT_EQ(got, c.expected);
        // Ending the last event closes the modes of layer 2: the top mode comes back for the next case.
        owned->endEvent();
        // Without this refill a later case would miss "Top animate" for a reason that has nothing
        // to do with its rule.
        if (manager->isLayerEmpty(2)) {
            manager->requestPush(2, data(7, spec("Top")));
            manager->processRequests();
        }
        take();
    }
}

TEST_F(ManagerTest, RenderSortsVisibleModesByPriorityKeepingOrder) {
    FakeSpec& a = spec("A");
    a.priority = 200;
    FakeSpec& b = spec("B");
    b.priority = 100;
    FakeSpec& c = spec("C");
    c.priority = 200;
    FakeSpec& hidden = spec("Hidden");
    hidden.visible = false;
    FakeSpec& d = spec("D");
    manager->requestPush(0, data(5, a));
    manager->requestAdd(0, data(6, b));
    manager->requestAdd(0, data(7, hidden));
    manager->requestAdd(0, data(8, c));
    manager->requestPush(1, data(9, d));
    manager->processRequests();
    take();
    EXPECT_TRUE(manager->render());
    // The lower number is drawn first. A and C share 200 and keep the order in which they were
    // added, so the sort has to be stable. D comes last because layer 1 is drawn after layer 0.
    EXPECT_EQ(take(), (Log{"B render", "A render", "C render", "D render"}));
}

TEST_F(ManagerTest, FixedStepCoversOneFramesAnimateAndUpdate) {
    manager->requestPush(0, data(5, spec("A")));
    manager->processRequests();
    // The count of 1 stands for a whole frame: animate must not use it up, or the update of the
    // same frame would get 0.04 instead of the fixed step.
    manager->setFixedStep(true, 1);
    manager->animate(0.04f);
    manager->update(0.04f);
    RecordingMode* a = mode(0, 1, 0);
    EXPECT_EQ(a->lastAnimateDt, kFixedFrameStep);
    EXPECT_EQ(a->lastUpdateDt, kFixedFrameStep);
    EXPECT_FALSE(manager->isFixedStep());
    manager->animate(0.04f);
    manager->update(0.04f);
    EXPECT_EQ(a->lastAnimateDt, 0.04f);
    EXPECT_EQ(a->lastUpdateDt, 0.04f);
}

TEST_F(ManagerTest, TimeScaleChannelZeroScalesTheModesStep) {
    manager->requestPush(0, data(5, spec("A")));
    manager->processRequests();
    // Channel 0 held at 0.5.
    EXPECT_TRUE(manager->offerEventCommandTimed(0.0f, EventCmdArgList({kEventCmdSetTimeEffect, 0, 50, 50, 100, 0, 1})));
    // The held effect never ends by itself, so a wait on channel 0 stays open. Channels 1 and 3
    // run nothing, so waiting on them is done at once.
    EXPECT_FALSE(manager->isEventCommandWaitDone(EventCmdArgList({kEventCmdWaitTimeEffect, 0})));
    EXPECT_TRUE(manager->isEventCommandWaitDone(EventCmdArgList({kEventCmdWaitTimeEffect, 1})));
    EXPECT_TRUE(manager->isEventCommandWaitDone(EventCmdArgList({kEventCmdWaitTimeEffect, 3})));
    manager->update(0.04f);
    // 0.04 * 0.5 = 0.02.
    EXPECT_FLOAT_EQ(mode(0, 1, 0)->lastUpdateDt, 0.02f);
}

TEST_F(ManagerTest, ACommandListOfWordsIsOfferedCommandByCommandUpToItsEnd) {
    manager->requestPush(0, data(5, spec("A")));
    manager->processRequests();
    take();
    // The first command carries two argument words, which must not be offered as commands. The
    // word after ECT_END must not be reached either.
    const uint32_t words[] = {0x73000011u, 1u, 2u, 0x73000012u, ECT_END, 0x73000013u};
    manager->dispatchCommandList(words, 0.5f, true);
    EXPECT_EQ(take(), (Log{"A acceptTimed " + std::to_string(0x73000011u),
                           "A acceptTimed " + std::to_string(0x73000012u)}));
    // The three words hold one command and no end marker, so the end of the span has to stop the
    // reading. The false flag sends the command as a plain one instead of a timed one.
    manager->dispatchCommandList(std::span<const uint32_t>(words, 3), 0.0f, false);
    EXPECT_EQ(take(), (Log{"A accept " + std::to_string(0x73000011u)}));
    // The list goes straight to the modes without starting an event.
    EXPECT_EQ(manager->getEventManager()->getRunningCount(), 0);
}

// The manager hands the event manager it owns itself twice: as the manager the event modes are
// made for and as the host the events tell and ask the modes through.
TEST_F(ManagerTest, ItsEventManagerReachesTheModesThroughItAsTheHost) {
    EventManager* events = manager->getEventManager();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->getModeManager(), manager);
    // The cast turns the manager pointer into its host base, whose address may differ from the
    // object's own, so both sides compare as the same type.
    EXPECT_EQ(events->getModeHost(), static_cast<EventModeHost*>(manager));
    manager->requestPush(0, data(5, spec("A")));
    manager->processRequests();
    take();
    // An event that waits while a mode of type 5 is open on layer 0 asks the modes through it.
    events->startLoadedEvent(makeEvent(events, -1, {0x7500001eu, 5u}), EVENT_QUEUE_BACK);
    take();
    manager->update(0.01f);
    take();
    EXPECT_TRUE(events->isEventRunning()) << "the wait ended while its mode is open";
    manager->requestPop(0);
    manager->processRequests();
    // The wait may need a few updates to notice the closed mode. The limit of three frames turns a
    // wait that never ends into a failed check instead of an endless loop.
    for (int32_t frame = 0; frame < 3 && events->isEventRunning(); ++frame)
        manager->update(0.01f);
    EXPECT_FALSE(events->isEventRunning());
}

TEST_F(ManagerTest, EventCommandsReachTheModes) {
    FakeSpec& a = spec("A");
    FakeSpec& b = spec("B");
    b.acceptCommands = true;
    b.canAccept = true;
    FakeSpec& c = spec("C");
    c.canAccept = true;
    manager->requestPush(0, data(5, a));
    manager->requestAdd(0, data(6, b));
    manager->requestAdd(0, data(7, spec("AfterB")));
    manager->requestPush(1, data(8, c));
    manager->processRequests();
    take();
    // Layer 0 stops at B; layer 1 is asked all the same and its answer is the result.
    EXPECT_FALSE(manager->offerEventCommand(EventCmdArgList({42u})));
    // B takes the command, so AfterB is not asked. Yet the call returns false, because C on the
    // last layer asked did not take it: a false result does not mean that nobody did.
    EXPECT_EQ(take(), (Log{"A accept 42", "B accept 42", "C accept 42"}));
    // B and C both say they can accept; the mode on the higher layer is chosen.
    EXPECT_EQ(manager->findEventCommandTarget(EventCmdArgList({42u})), mode(1, 1, 0));
    // The running event's commands go to the modes during the update pass.
    manager->getEventManager()->startLoadedEvent(makeEvent(manager->getEventManager(), -1, {7u}), EVENT_QUEUE_BACK);
    EXPECT_EQ(take(), (Log{"A eventStart", "B eventStart", "AfterB eventStart", "C eventStart", "A eventAdded 1",
                           "B eventAdded 1", "AfterB eventAdded 1", "C eventAdded 1"}));
    manager->update(0.01f);
    Log got = take();
    // Events run after every preUpdate and before the mode updates. The event's only command is
    // used up in this pass, so its removal and its end are reported in the same frame.
    Log expectedHead{"A preUpdate", "B preUpdate", "AfterB preUpdate", "C preUpdate", "A acceptTimed 7",
                     "B acceptTimed 7", "C acceptTimed 7", "A eventRemoved 0", "B eventRemoved 0", "AfterB eventRemoved 0",
                     "C eventRemoved 0", "A eventEnd", "B eventEnd", "AfterB eventEnd", "C eventEnd"};
    // Without this check the iterator range below could run past the end of a shorter log. Only
    // the head is compared, as the mode updates that follow are not the subject here.
    ASSERT_GE(got.size(), expectedHead.size());
    EXPECT_EQ(Log(got.begin(), got.begin() + expectedHead.size()), expectedHead);
    EXPECT_FALSE(manager->getEventManager()->isEventRunning());
}

struct ListReader final : IEventCmdReader {
    std::vector<EventCmdArgList> commands;
    size_t next_ = 0;
    // Hands out the commands in order. At the end it returns false and leaves out unchanged, so
    // the caller must not use out after a false result.
    bool next(EventCmdArgList& out) override {
        if (next_ >= commands.size())
            return false;
        out = commands[next_++];
        return true;
    }
};

TEST_F(ManagerTest, CommandListsGoPlainOrTimed) {
    manager->requestPush(0, data(5, spec("A")));
    manager->processRequests();
    take();
    ListReader plain;
    plain.commands = {EventCmdArgList({1u}), EventCmdArgList({kEventCmdSetTimeEffectDelay, 10})};
    manager->runCommandList(plain, 0.0f, false);
    // The logged number is kEventCmdSetTimeEffectDelay in decimal. In a plain list the time-scale
    // controller does not take it, so the mode sees it like any other command.
    EXPECT_EQ(take(), (Log{"A accept 1", "A accept 1962934336"}));
    ListReader timed;
    timed.commands = {EventCmdArgList({2u}), EventCmdArgList({kEventCmdSetTimeEffectDelay, 10})};
    manager->runCommandList(timed, 0.0f, true);
    // The time-scale controller takes its own command before the modes see it.
    EXPECT_EQ(take(), (Log{"A acceptTimed 2"}));
    // 10 hundredths of a second are 0.1 s.
    EXPECT_NEAR(manager->getTimeScaleController()->getDelay(), 0.1f, 1e-6f);
}

TEST_F(ManagerTest, PostEffectCommandsAreTakenBeforeTheModesAndAgedByTheUpdate) {
    manager->requestPush(0, data(5, spec("A")));
    manager->processRequests();
    take();
    // A black-out fade over one second, then its wait: the modes see neither.
    EXPECT_TRUE(manager->offerEventCommandTimed(0.0f, EventCmdArgList({0x7500000du, 0, 2, 100, 0})));
    bool claimed = false;
    EXPECT_FALSE(manager->isEventCommandWaitDone(EventCmdArgList({0x7500000eu}), &claimed));
    // The flag separates "not done yet" from "nobody knows this wait"; the return value is false
    // in both cases.
    EXPECT_TRUE(claimed);
    EXPECT_TRUE(take().empty());
    // Three updates of 0.6 s make 1.8 s, well past the fade's one second, so the result does not
    // hang on the exact frame in which it ends.
    for (int frame = 0; frame < 3; ++frame)
        manager->update(0.6f);
    EXPECT_TRUE(manager->isEventCommandWaitDone(EventCmdArgList({0x7500000eu})));
}

TEST_F(ManagerTest, BuiltInWaitsLookForMovieAndBattleModes) {
    // The wait asks whether such a mode is open, so with no movie mode it is done at once. The
    // movie mode on layer 2 keeps it open but leaves the battle wait done.
    EXPECT_TRUE(manager->isEventCommandWaitDone(EventCmdArgList({kEventCmdWaitMovie})));
    manager->requestPush(2, data(GAME_MODE_TYPE_MOVIE, spec("Movie")));
    manager->processRequests();
    EXPECT_FALSE(manager->isEventCommandWaitDone(EventCmdArgList({kEventCmdWaitMovie})));
    EXPECT_TRUE(manager->isEventCommandWaitDone(EventCmdArgList({kEventCmdWaitBattle})));
    // Other commands: nobody answers, so not done.
    EXPECT_FALSE(manager->isEventCommandWaitDone(EventCmdArgList({99u})));
}

TEST_F(ManagerTest, RegistryAnswersTheNewestManager) {
    EXPECT_EQ(getGameModeManager(), manager);
    GameModeManager* second = createGameObject<GameModeManager>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(getGameModeManager(), second);
    destroyGameObject(second);
    // Destroying the newest manager brings the earlier one back, so the registry has to remember
    // more than the last one created.
    EXPECT_EQ(getGameModeManager(), manager);
}

TEST_F(ManagerTest, DestructionPopsEveryLayerWithNotifications) {
    manager->requestPush(0, data(5, spec("Low")));
    manager->requestPush(0, data(6, spec("A")));
    manager->requestPush(1, data(7, spec("B")));
    manager->requestPush(0, data(8, spec("Queued")));
    manager->processRequests();
    manager->requestPush(0, data(9, spec("NeverBuilt")));
    take();
    destroyGameObject(manager);
    // The object is gone, so the fixture's pointer is cleared rather than left dangling.
    manager = nullptr;
    // Layer 0 is emptied from the top group down and layer 1 follows. Each group still hears which
    // type left above it before it goes itself. The request still in the queue is dropped without
    // building its mode.
    EXPECT_EQ(take(), (Log{"Queued destroy", "A popped 8", "A destroy", "Low popped 6", "Low destroy", "B destroy"}));
    EXPECT_EQ(getGameModeManager(), nullptr);
}

TEST_F(ManagerTest, RenderClosesThePostPassByWhetherASceneRanItAndClearsTheFlag) {
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    const testsupport::SceneTargets targets(device.get());
    PostEffectManager* postEffects = manager->getPostEffectManager();
    ASSERT_NE(postEffects, nullptr);
    manager->requestPush(0, data(5, spec("A")));
    manager->processRequests();
    // Both ways through the end of the pass run on the same manager, so the second round also
    // depends on the first having cleared the flag.
    for (bool sceneRanThePostPass : {true, false}) {
        SCOPED_TRACE(sceneRanThePostPass);
        // Kept to show that the pushes and pops of the pass balance, whichever way it ends.
        const vxgl::S_RENDER_TARGET_SET* outer = device->getRenderTargetSet();
        const testsupport::RecordedCommands recorded(*device.get());
        postEffects->setPostPassDone(sceneRanThePostPass);
        EXPECT_TRUE(manager->render());
        EXPECT_FALSE(postEffects->isPostPassDone());
        EXPECT_EQ(device->getRenderTargetSet(), outer) << "the scene's set is closed";
        const auto pushes = recorded.operands("PUSH_RENDER_TARGETS");
        ASSERT_FALSE(pushes.empty());
        // The clear mask sits in bits 16 to 23 of the first operand.
        EXPECT_EQ((pushes[0][0] >> 16) & 0xFF, 63u) << "the scene pass clears everything";
        const bool copied = recorded.count("COPY_RENDER_TARGET") > 0;
        bool postPopped = false;
        // The pass may pop more than once, so it is enough that one of the pops carries the flags
        // that end the post pass.
        for (const std::vector<uint32_t>& pop : recorded.operands("POP_RENDER_TARGETS"))
            postPopped = postPopped || (!pop.empty() && pop[0] == ambrix::AXPostEffectManager::kEndPostPopFlags);
        // Closed by the scene's post pass: one plain pop; otherwise the post pass is ended here.
        EXPECT_EQ(copied, !sceneRanThePostPass);
        EXPECT_EQ(postPopped, !sceneRanThePostPass);
    }
}

TEST_F(ManagerTest, WithThePostEffectsOffTheFrameGoesToTheScreenAndIsCopiedWhereTheCapturesReadIt) {
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    const testsupport::SceneTargets targets(device.get());
    PostEffectManager* postEffects = manager->getPostEffectManager();
    ASSERT_NE(postEffects, nullptr);
    const vxgl::CDX11Texture* finished = ambrix::getSharedRenderTarget(2);
    ASSERT_NE(finished, nullptr);
    manager->requestPush(0, data(5, spec("A")));
    manager->processRequests();
    postEffects->setEnabled(false);
    ASSERT_TRUE(device->beginFrame());
    // Taken after beginFrame, so this is the frame's own screen set, which has to be in place
    // again after the pass.
    const vxgl::S_RENDER_TARGET_SET* screen = device->getRenderTargetSet();
    {
        const testsupport::RecordedCommands recorded(*device.get());
        EXPECT_TRUE(manager->render());
        EXPECT_EQ(recorded.count("PUSH_RENDER_TARGETS"), 0) << "no scene target: the modes draw to the screen";
        EXPECT_EQ(device->getRenderTargetSet(), screen);
        const auto copies = recorded.operands("COPY_RENDER_TARGET");
        ASSERT_EQ(copies.size(), 1u) << "the finished frame, once";
        // Checked before operands 8 and 9 are read below. Those two hold the surface pointer as
        // its low and high 32 bits.
        ASSERT_EQ(copies[0].size(), 10u);
        EXPECT_EQ(uint64_t(copies[0][8]) | uint64_t(copies[0][9]) << 32,
                  uint64_t(reinterpret_cast<uintptr_t>(finished->getSurface(0))));
    }
    device->endFrame();
    postEffects->setEnabled(true);
}

TEST_F(ManagerTest, CamerasCutBehindACrossFadeAndAskThroughTheQueryPass) {
    PostEffectManager* postEffects = manager->getPostEffectManager();
    ASSERT_NE(postEffects, nullptr);
    // The list may already hold effects, so the test compares against its size beforehand instead
    // of a fixed count.
    const size_t before = postEffects->getList(2).size();
    startCameraCrossFade(0.15f);
    EXPECT_EQ(postEffects->getList(2).size(), before + 1) << "one cross-fade on the second list";
    // Nobody answers the camera query here: no camera, no answer.
    EXPECT_EQ(queryEventCamera(0), nullptr);
}

// The frame loop's device as the application sees it: it stands for the engine device behind it.
class FrameLoopDevice final : public ambrix::AXGraphicsDevice {
public:
    // The engine device may be null and is not owned; the caller keeps it alive as long as this
    // object is in use.
    explicit FrameLoopDevice(vxgl::CDX11GraphicsDevice* engine) : m_engine(engine) {}
    bool createDevice(const ambrix::AXDeviceParams&) override { return true; }
    void resetRenderStates() override {}
    bool beginFrame(uint32_t, uint32_t, float, uint8_t) override { return true; }
    void clear(uint32_t, uint32_t, float, uint8_t) override {}
    void endFrame(int32_t) override {}
    void releaseBoundObjects() override {}
    void present() override {}
    uint64_t insertFence() override { return 0; }
    // No work is submitted through this device, so every fence counts as passed and nothing can
    // wait on it.
    bool isFencePassed(uint64_t) override { return true; }
    void release() override {}
    vxgl::CDX11GraphicsDevice* getEngineDevice() override { return m_engine; }

private:
    vxgl::CDX11GraphicsDevice* m_engine;
};

// Runs the manager's pass in the render phase, as the game-mode sequence does.
class PassTask final : public ambrix::AXTask {
public:
    // The manager is only borrowed and has to outlive the last render of this task.
    explicit PassTask(GameModeManager* manager) : AXTask(0, kPhaseRender, 0), m_manager(manager) {}
    void animate(float) override {}
    void render() override { m_manager->render(); }

private:
    GameModeManager* m_manager;
};

TEST_F(ManagerTest, TheModesDrawWithTheDeviceTheFrameHandsOverAndWithTheEnginesOutsideAFrame) {
    testsupport::TestGraphicsDevice engine;
    ASSERT_NE(engine.get(), nullptr);
    PostEffectManager* postEffects = manager->getPostEffectManager();
    ASSERT_NE(postEffects, nullptr);
    // With the effects off the pass opens no scene target, so this test can do without creating
    // any.
    postEffects->setEnabled(false);
    manager->requestPush(0, data(5, spec("A")));
    manager->processRequests();
    RecordingMode* drawn = mode(0, 1, 0);
    ASSERT_NE(drawn, nullptr);
    // The task lists are set up before the task is created and shut down only after the last
    // renderFrame below.
    ASSERT_TRUE(ambrix::initTaskLists());
    new PassTask(manager);
    ambrix::updateTaskLists();

    // Inside the frame the pass takes the frame's device, not the engine's global one (left unset
    // here, so a pass that fetched it again would hand its modes nothing).
    vxgl::setGraphicsDevice(nullptr);
    {
        TernApp app;
        FrameLoopDevice frame(engine.get());
        EXPECT_EQ(app.renderFrame(&frame), 0);
        EXPECT_EQ(drawn->lastRenderDevice, engine.get());
        // A device left behind here would be picked up by a later pass outside any frame.
        EXPECT_EQ(getFrameDevice(), nullptr) << "the frame's device goes with the frame";
        // A frame device without an engine device behind it leaves the pass the global one.
        drawn->lastRenderDevice = engine.get();
        FrameLoopDevice bare(nullptr);
        app.renderFrame(&bare);
        // The global device is still null at this point, and that null is what the pass falls back
        // to and hands to the mode.
        EXPECT_EQ(drawn->lastRenderDevice, nullptr);
    }
    ambrix::shutdownTaskLists();

    // Outside a frame the pass draws with the engine's one device.
    vxgl::setGraphicsDevice(engine.get());
    // Cleared so that the match below can only come from the direct render call, which runs
    // without a frame or a task.
    drawn->lastRenderDevice = nullptr;
    EXPECT_TRUE(manager->render());
    EXPECT_EQ(drawn->lastRenderDevice, engine.get());
    postEffects->setEnabled(true);
}

} // namespace
