// The field world's camera holder: nothing before create, the field-map controller at a map entry,
// another controller type answering no field-map controller, and the camera gone after destroy.
#include "field/camera/FMFieldCamera.h"

#include <gtest/gtest.h>

#include "HeapTestSupport.h"
#include "camera/Camera.h"
#include "camera/CameraC.h"
#include "camera/CameraCFieldMap.h"
#include "core/gamemode/GameObjectHeap.h"

namespace {

TEST(FMFieldCameraTest, HoldsTheCameraAndItsFieldMapController) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    const int64_t blocksBefore = getGameObjectHeap()->getUsedBlockCount();
    {
        FMFieldCamera holder;
        holder.setControllerType(CAMERA_C_FIELDMAP); // before create: nothing
        EXPECT_FALSE(holder.hasController());
        EXPECT_TRUE(holder.update(1.0f / 30.0f));
        EXPECT_EQ(holder.getFieldMapController(), nullptr);

        ASSERT_TRUE(holder.create());
        EXPECT_FALSE(holder.hasController());
        holder.setControllerType(CAMERA_C_FIELDMAP);
        ASSERT_TRUE(holder.hasController());
        CameraCFieldMap* controller = holder.getFieldMapController();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(static_cast<CameraC*>(controller), holder.getCamera()->getController());
        // The field projection: 22.5 degrees.
        EXPECT_NEAR(holder.getCamera()->getCamera().getFov(), 22.5f * 3.14159265f / 180.0f, 1e-5f);
        EXPECT_TRUE(holder.resetController(1.0f / 30.0f));
        EXPECT_TRUE(holder.update(1.0f / 30.0f));

        holder.setControllerType(CAMERA_C_PRESET);
        EXPECT_TRUE(holder.hasController());
        EXPECT_EQ(holder.getFieldMapController(), nullptr);
    } // the holder's destructor takes the camera and its controller
    EXPECT_EQ(getGameObjectHeap()->getUsedBlockCount(), blocksBefore);
}

} // namespace
