// The framework camera's view calls: values stored in the engine camera with the eye as a point,
// matrices rebuilt only by updateMatrices, and setCameraView rebuilding at once.
#include "ambrix/camera/AXCamera.h"

#include <gtest/gtest.h>

namespace {

// The matrix is copied before setView, so comparing it afterwards shows that the new values alone
// leave the view-projection product as it was, until updateMatrices runs.
TEST(AXCameraTest, SetViewStoresAndMarksDirtyWithoutRebuilding) {
    ambrix::AXCamera camera;
    camera.updateMatrices(false, false);
    const Matrix4 before = camera.getCamera().getViewProjection();
    camera.setView(Vector3(0.0f, 0.0f, 5.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                   1.0f, 2.0f, 200.0f, 2.0f);
    EXPECT_EQ(camera.getCamera().getEye()[3], 1.0f);
    EXPECT_EQ(camera.getEyePosition()[2], 5.0f);
    EXPECT_EQ(camera.getFov(), 1.0f);
    EXPECT_EQ(camera.getAspect(), 2.0f);
    EXPECT_EQ(camera.getNear(), 2.0f);
    EXPECT_TRUE(camera.getCamera().isViewDirty());
    EXPECT_TRUE(camera.getCamera().isProjectionDirty());
    EXPECT_TRUE(Matrix4::isEqual(camera.getCamera().getViewProjection(), before));
    camera.updateMatrices(false, false);
    // An eye 5 units along z that looks at the origin sees the origin at z = -5, which is the
    // translation element read here.
    EXPECT_EQ(camera.getCamera().getView().at(3, 2), -5.0f);

    // No updateMatrices follows these three setters, so the view and projection flags have to be
    // still set when the test ends.
    camera.setEye(Vector3(0.0f, 0.0f, 8.0f));
    camera.setTarget(Vector3(0.0f, 1.0f, 0.0f));
    camera.setFov(0.5f);
    EXPECT_EQ(camera.getTarget()[1], 1.0f);
    EXPECT_TRUE(camera.getCamera().isViewDirty());
    EXPECT_TRUE(camera.getCamera().isProjectionDirty());
}

TEST(AXCameraTest, SetCameraViewRebuildsAtOnce) {
    ambrix::AXCamera camera;
    ambrix::setCameraView(camera.getCamera(), Vector3(0.0f, 0.0f, 5.0f), Vector3(0.0f, 0.0f, 0.0f),
                          Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f, 1.0f, 100.0f, 1.0f, 1.0f);
    // There is no updateMatrices call in this test, so the clean flag and the -5 translation can
    // only come from setCameraView itself.
    EXPECT_FALSE(camera.getCamera().isViewDirty());
    EXPECT_EQ(camera.getCamera().getEye()[3], 1.0f);
    EXPECT_EQ(camera.getCamera().getView().at(3, 2), -5.0f);
    camera.setProjectionMode(true);
    EXPECT_TRUE(camera.getCamera().isOrthographic());
}

} // namespace
