// The field-map camera's step constants.
#include <gtest/gtest.h>

#include "camera/CameraFieldMapConstants.h"

namespace {

TEST(CameraFieldMapConstantsTest, StepsScaleWithTheFrameTime) {
    // A step constant is the amount for one frame of 1/30 s, so that frame time returns it whole.
    EXPECT_FLOAT_EQ(camera_field_map::stepForFrame(camera_field_map::kSlowStep, 0.033333335f),
                    camera_field_map::kSlowStep);
    // Half the frame time gives half the step.
    EXPECT_FLOAT_EQ(camera_field_map::stepForFrame(camera_field_map::kFastStep, 1.0f / 60.0f),
                    camera_field_map::kFastStep * 0.5f);
    EXPECT_NEAR(camera_field_map::kZoomFovMax, 1.5533430f, 1e-6f);
}

} // namespace
