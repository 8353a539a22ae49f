// The ocean base: its parameter defaults in order, its harmless virtual defaults, the GPU objects
// it releases, and the visible rectangle of the water plane.
#include "vxgl/water/Ocean.h"

#include "vxgl/camera/Camera.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CountedObject final : public vxgl::CResource {
public:
    explicit CountedObject(int* destroyed) : m_destroyed(destroyed) {}
    void destroySelf() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

TEST(OceanTest, ParameterDefaultsInOrder) {
    vxgl::COcean ocean;
    EXPECT_EQ(ocean.getRefCount(), 0);
    EXPECT_EQ(ocean.GetBaseHeight(), 0.0f);
    EXPECT_EQ(std::vector<float>(ocean.GetFirstParameterGroup(), ocean.GetFirstParameterGroup() + 10),
              (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.1f, 0.1f, 1.0f, 0.0f}));
    EXPECT_EQ(std::vector<float>(ocean.GetSecondParameterGroup(), ocean.GetSecondParameterGroup() + 9),
              (std::vector<float>{1000.0f, 1000.0f, 1.0f, 0.0f, 0.1f, 1.0f, 1.3329901f, 100.0f, 1.0f}));
    EXPECT_EQ(std::vector<float>(ocean.GetThirdParameterGroup(), ocean.GetThirdParameterGroup() + 4),
              (std::vector<float>{1.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(std::vector<float>(ocean.GetColourParameters(), ocean.GetColourParameters() + 10),
              (std::vector<float>{0.2f, 0.2f, 0.5f, 1.0f, 0.2f, 0.2f, 0.2f, 1.0f, 0.1f, 1.0f}));
    EXPECT_EQ(ocean.GetIndexWord(), -1);
    for (uint32_t slot = 0; slot < vxgl::COcean::kGpuObjectCount; ++slot)
        EXPECT_EQ(ocean.GetGpuObject(slot), nullptr);
}

TEST(OceanTest, BaseOperationsAnswerNothingAndLeaveThePoint) {
    vxgl::COcean ocean;
    Vector4 point(1.0f, 2.0f, 3.0f, 1.0f);
    Vector4 normal(4.0f, 5.0f, 6.0f, 0.0f);
    EXPECT_EQ(ocean.GetHeight(point), 0.0f);
    EXPECT_EQ(ocean.GetHeightAndNormal(point, normal), 0.0f);
    EXPECT_FALSE(ocean.GetHeightExact(point));
    EXPECT_FALSE(ocean.GetHeightAndNormalExact(point, normal));
    EXPECT_EQ(ocean.GetLargestOffset(), 0.0f);
    EXPECT_TRUE(point == Vector4(1.0f, 2.0f, 3.0f, 1.0f));
    EXPECT_TRUE(normal == Vector4(4.0f, 5.0f, 6.0f, 0.0f));
}

TEST(OceanTest, DestructionReleasesEachGpuObject) {
    int destroyed = 0;
    CountedObject kept(&destroyed);
    kept.addRef();
    {
        vxgl::COcean ocean;
        CountedObject* first = new CountedObject(&destroyed);
        first->addRef();
        ocean.SetGpuObject(0, first);
        ocean.SetGpuObject(6, &kept);
        EXPECT_EQ(kept.getRefCount(), 2);
        first->release();
        EXPECT_EQ(destroyed, 0) << "the ocean holds its own reference";
        ocean.SetGpuObject(0, nullptr);
        EXPECT_EQ(destroyed, 1);
        delete first;
    }
    EXPECT_EQ(kept.getRefCount(), 1);
    EXPECT_EQ(destroyed, 1);
}

vxgl::CCamera cameraAt(const Vector4& eye, const Vector3& target, const Vector3& up) {
    vxgl::CCamera camera;
    camera.setLookAt(eye, target, up, 0.0f, 0.8f, 1.0f, 1000.0f, 1.0f, 0.0f);
    return camera;
}

TEST(OceanTest, VisibleRectIsWhereTheViewVolumeCutsTheWaterPlane) {
    vxgl::COcean ocean;
    ocean.SetBaseHeight(10.0f);
    vxgl::S_OCEAN_RECT rect{1, 2, 3, 4};
    // Looking straight up from above the plane: nothing of it is in view.
    const vxgl::CCamera up = cameraAt(Vector4(0.0f, 50.0f, 0.0f, 1.0f), Vector3(0.0f, 500.0f, 0.0f), Vector3(0, 0, 1));
    EXPECT_FALSE(vxgl::GetVisibleRect(ocean, rect, up));
    EXPECT_EQ(rect.minX, 1.0f) << "the rectangle is left alone";

    // Looking straight down from 110 over (30, 40): the far face lies below the plane, the near one
    // above, so the four side edges cross it in a square around the eye's footprint.
    const vxgl::CCamera down =
        cameraAt(Vector4(30.0f, 110.0f, 40.0f, 1.0f), Vector3(30.0f, -500.0f, 40.0f), Vector3(0, 0, 1));
    ASSERT_TRUE(vxgl::GetVisibleRect(ocean, rect, down));
    const float half = 100.0f * std::tan(0.4f);
    EXPECT_NEAR(rect.minX, 30.0f - half, 0.05f);
    EXPECT_NEAR(rect.maxX, 30.0f + half, 0.05f);
    EXPECT_NEAR(rect.minZ, 40.0f - half, 0.05f);
    EXPECT_NEAR(rect.maxZ, 40.0f + half, 0.05f);

    // Looking level along +x from the plane's height: the plane cuts the volume through its middle.
    const vxgl::CCamera level = cameraAt(Vector4(0.0f, 10.0f, 0.0f, 1.0f), Vector3(100.0f, 10.0f, 0.0f), Vector3(0, 1, 0));
    ASSERT_TRUE(vxgl::GetVisibleRect(ocean, rect, level));
    EXPECT_NEAR(rect.maxX, 1000.0f, 1.0f);
    EXPECT_NEAR(rect.minX, 1.0f, 0.01f);
    EXPECT_NEAR(rect.maxZ, -rect.minZ, 0.5f);
}

} // namespace
