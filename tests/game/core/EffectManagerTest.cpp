// The effect manager's table: handles are the lowest free of 256 slots, -1 when full, and killing
// -1 or a handle of no live effect changes nothing.
#include "core/EffectManager.h"

#include <gtest/gtest.h>

#include <memory>

TEST(EffectManagerTest, HandlesAreTheLowestFreeSlotsAndMinusOneWhenFull) {
    auto effects = std::make_unique<EffectManager>();
    EXPECT_TRUE(effects->isIdle());
    for (int32_t i = 0; i < EffectManager::kEffectCount; ++i)
        ASSERT_EQ(effects->createEffect(100 + i), i);
    EXPECT_EQ(effects->createEffect(7), -1);
    effects->killEffect(17);
    EXPECT_FALSE(effects->isAlive(17));
    EXPECT_EQ(effects->createEffect(8), 17);
    EXPECT_EQ(effects->getEffectId(17), 8);
    for (int32_t handle : {-1, 256, 9999})
        effects->killEffect(handle);
    EXPECT_EQ(effects->getLiveCount(), EffectManager::kEffectCount);
    effects->setEffectPosition(3, Vector4(1.0f, 2.0f, 3.0f, 1.0f));
    Vector4 position;
    ASSERT_TRUE(effects->getEffectPosition(3, position));
    EXPECT_FLOAT_EQ(position.getY(), 2.0f);
    effects->killAllEffects();
    EXPECT_TRUE(effects->isIdle());
    EXPECT_FALSE(effects->getEffectPosition(3, position));
}
