// The least sky objects: the cloud plane's placement, layer frequencies and scrolling, and the
// records each creator refuses.
#include "vxgl/sky/SkyObjects.h"

#include <gtest/gtest.h>

namespace {

// Cell counts and cell sizes both differ between x and z, so swapped axes would show: 16 x 4000 =
// 64000 wide and 8 x 2000 = 16000 deep.
constexpr vxgl::S_CLOUD_PLANE_DESC kPlane = {16, 8, 2, 80000.0f, 0.0f, 0.0f, 4000.0f, 2000.0f};

TEST(CloudPlaneTest, IsCentredUnderItsPositionAndScrollsItsLayers) {
    std::unique_ptr<vxgl::CCloudPlane> plane = vxgl::CCloudPlane::create(kPlane);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->getWidth(), 64000.0f);
    EXPECT_EQ(plane->getDepth(), 16000.0f);
    plane->setPosition(Vector4(1000.0f, 500.0f, 2000.0f, 1.0f));
    // The origin is the position less half the extent on each axis, and the position's y becomes
    // the height.
    EXPECT_EQ(plane->getOriginX(), 1000.0f - 32000.0f);
    EXPECT_EQ(plane->getOriginZ(), 2000.0f - 8000.0f);
    EXPECT_EQ(plane->getHeight(), 500.0f);

    plane->setLayerFrequency(0, 2.0f, 2.0f);
    plane->setScrollSpeed(0, 3.0f, -1.0f);
    plane->advance(2.0f);
    // Speed times seconds, 3 x 2 = 6; the frequency of 2 does not enter into it, and the offset is
    // not wrapped at 1.
    EXPECT_EQ(plane->getLayer(0).scrollOffset[0], 6.0f);
    EXPECT_EQ(plane->getLayer(0).scrollOffset[1], -2.0f);
    // A new frequency keeps the pattern in place: the offset scales by new / old.
    plane->setLayerFrequency(0, 4.0f, 1.0f);
    // 6 x 4 / 2 = 12, and on the other axis -2 x 1 / 2 = -1.
    EXPECT_EQ(plane->getLayer(0).scrollOffset[0], 12.0f);
    EXPECT_EQ(plane->getLayer(0).scrollOffset[1], -1.0f);
    // Down to 0 the offset goes with it; from 0 there is no ratio and the offset stays (no NaN).
    plane->setLayerFrequency(0, 0.0f, 1.0f);
    EXPECT_EQ(plane->getLayer(0).scrollOffset[0], 0.0f);
    // Scrolling goes on at frequency 0, so the offset grows from 0 to 3 and the next change of
    // frequency leaves it there.
    plane->advance(1.0f);
    plane->setLayerFrequency(0, 5.0f, 1.0f);
    EXPECT_EQ(plane->getLayer(0).scrollOffset[0], 3.0f);
    EXPECT_EQ(plane->getLayer(1).scrollOffset[0], 0.0f) << "the other layer does not move";
}

TEST(CloudPlaneTest, CreatorsRefuseEmptyRecords) {
    vxgl::S_CLOUD_PLANE_DESC desc = kPlane;
    desc.layerCount = 3;
    EXPECT_EQ(vxgl::CCloudPlane::create(desc), nullptr);
    desc.layerCount = 0;
    EXPECT_EQ(vxgl::CCloudPlane::create(desc), nullptr);
    // Starts again from the valid record, as the layer count of 0 would otherwise cause the
    // refusal by itself.
    desc = kPlane;
    desc.cellsX = 0;
    EXPECT_EQ(vxgl::CCloudPlane::create(desc), nullptr);
    EXPECT_EQ(vxgl::CCloudParticleObject::create(0, nullptr), nullptr);
    EXPECT_EQ(vxgl::CCloudDisplayList::create(500, 0), nullptr);
    EXPECT_EQ(vxgl::CCloudDisplayList::create(0, 2), nullptr);
}

TEST(CloudParticleObjectTest, KeepsItsCountWithinThePoolAndItsRateWhenTheScalerIsZero) {
    std::unique_ptr<vxgl::CCloudParticleObject> particles = vxgl::CCloudParticleObject::create(10, nullptr);
    ASSERT_NE(particles, nullptr);
    EXPECT_FALSE(particles->setCount(11));
    particles->setActiveCount(8);
    // Shrinking the pool to 5 also pulls the wanted count down from 8.
    EXPECT_TRUE(particles->setCount(5));
    EXPECT_EQ(particles->getTargetCount(), 5u) << "the wanted count follows a smaller pool";
    particles->setFadeOutScaler(0.5f);
    EXPECT_NEAR(particles->getFadeRate(), 1.0f / 15.0f, 1e-7f);
    // A scaler of 0 is ignored, so the rate set by 0.5 stays.
    particles->setFadeOutScaler(0.0f);
    EXPECT_NEAR(particles->getFadeRate(), 1.0f / 15.0f, 1e-7f);
    // Far above the limit, so the value is clamped to 31 and not refused.
    particles->setThickness(1e9f);
    EXPECT_EQ(particles->getThickness(), 31.0f);
}

} // namespace
