// What the state core installs for the parts below it while it lives: the front field state's
// id (-1 without a state core, the front state's id while a core lives, -1 again once the newest
// core has gone), the gimmick manager's requests, which queue the gimmick's execution state, and
// the world's requests (an event, the stack's contents, the returned mark, an encounter).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../hud/HudLayoutFixtures.h"
#include "core/gamemode/GameObjectHeap.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/mode/FMFrontState.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorldStateRequests.h"

namespace {

using FieldFrontStateTest = hudtest::HudTest;

// The query sits in one slot, not on a stack of owners. Building a core overwrites the slot, and
// destroying that core empties it without giving it back to an older one, so cores that overlap in
// time have to be treated with care.
TEST_F(FieldFrontStateTest, TheIdFollowsTheLivingStateCoresFrontState) {
    EXPECT_EQ(FMFrontState::getId(), -1) << "no state core";
    {
        // Both this core and the absence of one answer -1: here a query is installed but finds an
        // empty stack, above none is installed. A reader of the id can't tell the two apart.
        FMStateCore states;
        EXPECT_EQ(FMFrontState::getId(), -1) << "a core without states";
        ASSERT_TRUE(states.pushState(createGameObject<hudtest::HeldState>(FM_STATE_NORMAL)));
        EXPECT_EQ(FMFrontState::getId(), FM_STATE_NORMAL);
        ASSERT_TRUE(states.pushState(createGameObject<hudtest::HeldState>(FM_STATE_EVENT)));
        EXPECT_EQ(FMFrontState::getId(), FM_STATE_EVENT);
        {
            // Held by pointer so that it can be destroyed while the outer core still lives.
            auto newer = std::make_unique<FMStateCore>();
            ASSERT_TRUE(newer->pushState(createGameObject<hudtest::HeldState>(FM_STATE_AREAMAP)));
            EXPECT_EQ(FMFrontState::getId(), FM_STATE_AREAMAP) << "the newest core answers";
            newer.reset();
        }
        // The outer core still holds its two states, with the event in front, yet the answer is -1
        // rather than FM_STATE_EVENT.
        EXPECT_EQ(FMFrontState::getId(), -1) << "the newest core took its query back as it went";
    }
    EXPECT_EQ(FMFrontState::getId(), -1);

    // A query another owner installed stays when a core goes.
    FMFrontState::install([] { return int32_t{5}; });
    { FMStateCore states; }
    // The 5 is lost for good: the core replaced it when built and then removed its own query when
    // destroyed.
    EXPECT_EQ(FMFrontState::getId(), -1) << "a core installs its own query over it";
    FMFrontState::install([] { return int32_t{5}; });
    // Same body as the installed lambda, but a separate function. The unary plus turns it into a
    // plain function pointer, and because that pointer isn't the installed one, uninstall leaves
    // the slot alone.
    auto query = [] { return int32_t{5}; };
    FMFrontState::uninstall(+query);
    EXPECT_EQ(FMFrontState::getId(), 5) << "another query does not take it back";
    // The slot is static and outlives the test, so it is emptied here; the next reader again gets
    // -1 instead of 5.
    FMFrontState::install(nullptr);
}

// The front id alone doesn't decide this. With {NORMAL, NORMAL} the front id is free movement's,
// but two states are queued, so the answer is false; a single FM_STATE_EVENT has the right count
// but the wrong id.
TEST_F(FieldFrontStateTest, FreeMovementIsInFrontOnlyWhenItIsTheOnlyQueuedState) {
    constexpr int32_t kMenu = 30;
    struct Case {
        const char* what;
        std::vector<int32_t> queue;  // pushed back to front
        bool freeMovement;
    };
    const Case cases[] = {
        {"no state", {}, false},
        {"free movement alone", {FM_STATE_NORMAL}, true},
        {"the school map in front (it reports free movement's id)", {FM_STATE_NORMAL, FM_STATE_NORMAL}, false},
        {"an event", {FM_STATE_NORMAL, FM_STATE_EVENT}, false},
        {"a menu", {FM_STATE_NORMAL, kMenu}, false},
        {"a map change", {FM_STATE_NORMAL, FM_STATE_CHANGE_FIELD_MAP}, false},
        {"an encounter", {FM_STATE_NORMAL, FM_STATE_ENCOUNT}, false},
        {"another state alone", {FM_STATE_EVENT}, false},
    };
    for (const Case& c : cases) {
        // A new core for each case starts with an empty stack, so states pushed for an earlier
        // case can't add to the count.
        FMStateCore states;
        for (int32_t id : c.queue)
            ASSERT_TRUE(states.pushState(createGameObject<hudtest::HeldState>(id))) << c.what;
        EXPECT_EQ(states.isFreeMovementInFront(), c.freeMovement) << c.what;
    }
}

// These requests are bare function pointers that are null while no core lives, so a caller has to
// test them before calling.
TEST_F(FieldFrontStateTest, TheGimmickManagersRequestsReachTheLivingStateCore) {
    EXPECT_EQ(FMGimmickManager::getStateRequests().gimmickExec, nullptr) << "no state core";
    {
        FMStateCore states;
        ASSERT_TRUE(states.pushState(createGameObject<hudtest::HeldState>(FM_STATE_NORMAL)));
        const FMGimmickStateRequests& requests = FMGimmickManager::getStateRequests();
        ASSERT_NE(requests.gimmickExec, nullptr);
        ASSERT_NE(requests.talk, nullptr);
        requests.gimmickExec(3);
        // Both views must name the same state: the core's own current id and the id read through
        // the installed query.
        EXPECT_EQ(states.getCurrentStateId(), FMGimmickManager::kExecStateId);
        EXPECT_EQ(FMFrontState::getId(), FM_STATE_GIMMICK_EXEC);
    }
    EXPECT_EQ(FMGimmickManager::getStateRequests().gimmickExec, nullptr) << "taken back as the core went";
    EXPECT_EQ(FMGimmickManager::getStateRequests().talk, nullptr);
}

TEST_F(FieldFrontStateTest, TheWorldsRequestsReachTheLivingStateCore) {
    EXPECT_EQ(FMWorldStateRequests::get(), nullptr) << "no state core";
    EXPECT_FALSE(FMWorldStateRequests::isStateQueued(FM_STATE_NORMAL));
    EXPECT_FALSE(FMWorldStateRequests::askEncount(-1, 29, false, 1));
    // Nothing to compare here: without a core the call simply has to return.
    FMWorldStateRequests::askMarkReturned();
    {
        FMStateCore states;
        ASSERT_NE(FMWorldStateRequests::get(), nullptr);
        ASSERT_TRUE(states.pushState(createGameObject<hudtest::HeldState>(FM_STATE_NORMAL)));
        ASSERT_TRUE(states.pushState(createGameObject<hudtest::HeldState>(FM_STATE_AREAMAP)));
        // The area map is in front by now, so a true answer shows that the whole stack is
        // searched.
        EXPECT_TRUE(FMWorldStateRequests::isStateQueued(FM_STATE_NORMAL)) << "a state under the front one";
        EXPECT_TRUE(FMWorldStateRequests::isStateQueued(FM_STATE_AREAMAP));
        EXPECT_FALSE(FMWorldStateRequests::isStateQueued(FM_STATE_LOG_VIEWER));
        EXPECT_FALSE(states.isReturned());
        FMWorldStateRequests::askMarkReturned();
        EXPECT_TRUE(states.isReturned());
        // The same arguments were refused above; only the living core makes the difference.
        EXPECT_TRUE(FMWorldStateRequests::askEncount(-1, 29, false, 1));
        EXPECT_TRUE(states.isStateQueued(FM_STATE_ENCOUNT));
        EXPECT_TRUE(FMWorldStateRequests::askEvent(12));
        // The event was asked for after the encounter was queued and still lands in front of it.
        EXPECT_EQ(FMFrontState::getId(), FM_STATE_EVENT);
    }
    EXPECT_EQ(FMWorldStateRequests::get(), nullptr) << "taken back as the core went";
}

} // namespace
