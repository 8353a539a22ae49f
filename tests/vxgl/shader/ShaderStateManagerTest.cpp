// The shader state manager's timer: it adds each step, wraps past its period and counts the wraps.
#include <gtest/gtest.h>

#include "vxgl/shader/ShaderStateManager.h"

TEST(ShaderStateManagerTest, TheTimerWrapsPastItsPeriodAndCountsTheWraps) {
    vxgl::CShaderStateManager* manager = getShaderStateManager(nullptr);
    ASSERT_EQ(manager, vxgl::CShaderStateManager::getInstance());
    manager->resetTimer();
    EXPECT_FLOAT_EQ(manager->getTimerPeriod(), 3600.0f);
    manager->setTimerPeriod(1.0f);
    manager->advanceTime(0.75f);
    manager->advanceTime(0.25f);
    EXPECT_FLOAT_EQ(manager->getTime(), 1.0f) << "reaching the period exactly does not wrap";
    EXPECT_EQ(manager->getTimerWraps(), 0u);
    manager->advanceTime(0.5f);
    EXPECT_FLOAT_EQ(manager->getTime(), 0.5f);
    EXPECT_EQ(manager->getTimerWraps(), 1u);
    manager->resetTimer();
    EXPECT_FLOAT_EQ(manager->getTime(), 0.0f);
    EXPECT_EQ(manager->getTimerWraps(), 0u);
}
