// What the state core installs for the parts below it while it lives: the front field state's
// id (-1 without a state core, the front state's id while a core lives, -1 again once the newest
// core has gone) and the gimmick manager's requests, which queue the gimmick's execution state.
#include <gtest/gtest.h>

#include <memory>

#include "../hud/HudLayoutFixtures.h"
#include "core/gamemode/GameObjectHeap.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/mode/FMFrontState.h"
#include "field/states/FMStateCore.h"

namespace {

using FieldFrontStateTest = hudtest::HudTest;

TEST_F(FieldFrontStateTest, TheIdFollowsTheLivingStateCoresFrontState) {
    EXPECT_EQ(FMFrontState::getId(), -1) << "no state core";
    {
        FMStateCore states;
        EXPECT_EQ(FMFrontState::getId(), -1) << "a core without states";
        ASSERT_TRUE(states.pushState(createGameObject<hudtest::HeldState>(FM_STATE_NORMAL)));
        EXPECT_EQ(FMFrontState::getId(), FM_STATE_NORMAL);
        ASSERT_TRUE(states.pushState(createGameObject<hudtest::HeldState>(FM_STATE_EVENT)));
        EXPECT_EQ(FMFrontState::getId(), FM_STATE_EVENT);
        {
            auto newer = std::make_unique<FMStateCore>();
            ASSERT_TRUE(newer->pushState(createGameObject<hudtest::HeldState>(FM_STATE_AREAMAP)));
            EXPECT_EQ(FMFrontState::getId(), FM_STATE_AREAMAP) << "the newest core answers";
            newer.reset();
        }
        EXPECT_EQ(FMFrontState::getId(), -1) << "the newest core took its query back as it went";
    }
    EXPECT_EQ(FMFrontState::getId(), -1);

    // A query another owner installed stays when a core goes.
    FMFrontState::install([] { return int32_t{5}; });
    { FMStateCore states; }
    EXPECT_EQ(FMFrontState::getId(), -1) << "a core installs its own query over it";
    FMFrontState::install([] { return int32_t{5}; });
    auto query = [] { return int32_t{5}; };
    FMFrontState::uninstall(+query);
    EXPECT_EQ(FMFrontState::getId(), 5) << "another query does not take it back";
    FMFrontState::install(nullptr);
}

TEST_F(FieldFrontStateTest, TheGimmickManagersRequestsReachTheLivingStateCore) {
    EXPECT_EQ(FMGimmickManager::getStateRequests().gimmickExec, nullptr) << "no state core";
    {
        FMStateCore states;
        ASSERT_TRUE(states.pushState(createGameObject<hudtest::HeldState>(FM_STATE_NORMAL)));
        const FMGimmickStateRequests& requests = FMGimmickManager::getStateRequests();
        ASSERT_NE(requests.gimmickExec, nullptr);
        ASSERT_NE(requests.talk, nullptr);
        requests.gimmickExec(3);
        EXPECT_EQ(states.getCurrentStateId(), FMGimmickManager::kExecStateId);
        EXPECT_EQ(FMFrontState::getId(), FM_STATE_GIMMICK_EXEC);
    }
    EXPECT_EQ(FMGimmickManager::getStateRequests().gimmickExec, nullptr) << "taken back as the core went";
    EXPECT_EQ(FMGimmickManager::getStateRequests().talk, nullptr);
}

} // namespace
