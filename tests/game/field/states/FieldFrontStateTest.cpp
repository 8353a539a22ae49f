// The front field state's id as the parts below the states read it: -1 without a state core,
// the front state's id while a core lives (the newest core's while two do), -1 again once the
// last core has gone; the stage's rail view and the camera services follow it.
#include <gtest/gtest.h>

#include <memory>

#include "../hud/HudLayoutFixtures.h"
#include "core/gamemode/GameObjectHeap.h"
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

} // namespace
