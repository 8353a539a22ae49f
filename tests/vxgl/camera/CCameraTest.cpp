// The engine camera: matrices rebuilt lazily through the dirty flags, roll about the viewing axis,
// and the perspective and orthographic projections.
#include "vxgl/camera/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "MotionFileWriter.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/math/ScalarMath.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/MotionData.h"
#include "vxgl/model/MotionData2.h"

namespace {

// Blocks from the C heap for the motion data.
class CameraTestHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    // std::aligned_alloc may refuse a size that is no multiple of the alignment, so the size is
    // rounded up: 20 bytes at alignment 16 become 32. The memory goes back through std::free, as
    // the standard pairs them.
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(size_t(alignment), size_t((size + alignment - 1) / alignment * alignment));
    }
    void free(void* pointer) override { std::free(pointer); }
};
// Static, so that it outlives the motion objects, which are created from it and released again
// within a test.
CameraTestHeap s_heap;

// Takes a world point to normalised device coordinates with the camera's current product, which
// may be older than its last setter call. The divide by w also carries the orthographic zoom. A
// point in the eye's own plane has w = 0 in perspective and cannot be used.
Vector4 project(const vxgl::CCamera& camera, const Vector3& p) {
    Vector4 v;
    Matrix4::transformVector4(&v, camera.getViewProjection(), Vector4::fromPoint(p));
    return Vector4(v[0] / v[3], v[1] / v[3], v[2] / v[3], 1.0f);
}

// The common start: eye at z = 10 looking at the origin, 90 degrees of view, near 1 and far 100.
// The near plane therefore lies at z = 9 and the far one at z = -90, and the half height of the
// view equals the distance.
void lookDownZ(vxgl::CCamera& camera, float roll) {
    camera.setLookAt(Vector4(0.0f, 0.0f, 10.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                     roll, degToRad(90.0f), 1.0f, 100.0f, 1.0f, 3.0f);
}

TEST(CCameraTest, SetLookAtLeavesCurrentMatricesAndSettersWaitForTheUpdate) {
    vxgl::CCamera camera;
    lookDownZ(camera, 0.0f);
    EXPECT_FALSE(camera.isViewDirty());
    EXPECT_FALSE(camera.isProjectionDirty());
    EXPECT_EQ(camera.getZoom(), 1.0f);
    EXPECT_EQ(camera.getUserValue(), 3.0f);
    EXPECT_TRUE(Matrix4::isEqual(camera.getView(), camera.getBaseView()));
    // Depth 0 at the near plane and 1 at the far one.
    EXPECT_NEAR(project(camera, Vector3(0.0f, 0.0f, 9.0f))[2], 0.0f, 1e-6f);
    EXPECT_NEAR(project(camera, Vector3(0.0f, 0.0f, -90.0f))[2], 1.0f, 1e-5f);
    EXPECT_NEAR(project(camera, Vector3(5.0f, 0.0f, 5.0f))[0], 1.0f, 1e-6f); // 90 degrees: edge at x = z

    // Both setters only raise their flags, so the product read before updateMatrices() must still
    // equal this copy. Code that reads matrices after a setter has to update first.
    const Matrix4 before = camera.getViewProjection();
    camera.setEye(Vector4(0.0f, 0.0f, 20.0f, 1.0f));
    camera.setFov(degToRad(60.0f));
    EXPECT_TRUE(camera.isViewDirty());
    EXPECT_TRUE(camera.isProjectionDirty());
    EXPECT_TRUE(Matrix4::isEqual(camera.getViewProjection(), before));
    camera.updateMatrices(false, false);
    EXPECT_FALSE(Matrix4::isEqual(camera.getViewProjection(), before));
    EXPECT_FALSE(camera.isViewDirty());
}

TEST(CCameraTest, RollTurnsTheImageAboutTheViewingAxis) {
    vxgl::CCamera camera;
    lookDownZ(camera, kHalfPi);
    // The point is 5 in front of the eye and 5 up, so without roll it would sit on the top edge at
    // y = 1. The absolute value leaves the sense of the turn open.
    const Vector4 up = project(camera, Vector3(0.0f, 5.0f, 5.0f));
    // The view rolled a quarter turn: what was straight up is now on the horizontal axis.
    EXPECT_NEAR(std::fabs(up[0]), 1.0f, 1e-5f);
    EXPECT_NEAR(up[1], 0.0f, 1e-5f);
}

TEST(CCameraTest, OrthographicMatchesTheFrustumAtTheTargetAndZoomScales) {
    vxgl::CCamera camera;
    lookDownZ(camera, 0.0f);
    camera.setProjectionMode(true);
    EXPECT_TRUE(camera.isOrthographic());
    camera.updateMatrices(false, false);
    // Distance 10 and 90 degrees: the volume is 20 units tall at any depth.
    EXPECT_NEAR(project(camera, Vector3(0.0f, 10.0f, 0.0f))[1], 1.0f, 1e-6f);
    EXPECT_NEAR(project(camera, Vector3(0.0f, 10.0f, -50.0f))[1], 1.0f, 1e-6f);
    camera.setZoom(2.0f);
    camera.updateMatrices(false, false);
    // Zoom is stored as its inverse in the w term. Dividing by 0.5 doubles the projected y from 1
    // to 2, and the orthographic height itself stays at 20.
    EXPECT_EQ(camera.getProjection().at(3, 3), 0.5f);
    EXPECT_NEAR(project(camera, Vector3(0.0f, 10.0f, 0.0f))[1], 2.0f, 1e-6f);
}

TEST(CCameraTest, AViewWithoutDirectionKeepsItsPreviousMatrix) {
    vxgl::CCamera camera;
    lookDownZ(camera, 0.0f);
    const Matrix4 view = camera.getView();
    // Eye and target coincide, so there is no direction to normalise. The old view has to stay, or
    // NaN would spread into the product, which the loop below checks.
    camera.setTarget(Vector3(0.0f, 0.0f, 10.0f)); // the eye's own position
    camera.updateMatrices(false, false);
    EXPECT_TRUE(Matrix4::isEqual(camera.getView(), view));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(camera.getViewProjection().raw()[i]));
}

TEST(CCameraTest, ReversedDepthPutsOneAtTheNearPlane) {
    // The projection flags are static and so shared by every camera. The depths expected below
    // hold only for the zero-to-one range, so the test stops if another setting is active.
    ASSERT_EQ(vxgl::CCamera::getProjectionFlags(), vxgl::CCamera::kProjectionZeroToOne) << "the start value";
    vxgl::CCamera camera;
    lookDownZ(camera, 0.0f);
    camera.setFlags(vxgl::S_CAMERA::kReversedDepth, true);
    EXPECT_FALSE(camera.isProjectionDirty()) << "the flag setter marks nothing";
    // The projection is forced because setFlags() leaves it clean; an unforced update would skip
    // it and keep near at 0.
    camera.updateMatrices(false, true);
    EXPECT_TRUE(camera.isReversedDepth());
    EXPECT_NEAR(project(camera, Vector3(0.0f, 0.0f, 9.0f))[2], 1.0f, 1e-5f);
    EXPECT_NEAR(project(camera, Vector3(0.0f, 0.0f, -90.0f))[2], 0.0f, 1e-5f);
}

TEST(CCameraTest, RollZeroKeepsTheBaseViewBitForBitAndForcedUpdatesRebuild) {
    vxgl::CCamera camera;
    lookDownZ(camera, 0.0f);
    // Compares all 16 floats as bytes, so even the sign of a zero has to match: with roll 0 the
    // view must be the base view unchanged.
    EXPECT_EQ(std::memcmp(camera.getView().raw(), camera.getBaseView().raw(), 64), 0);
    // A block copied before the update carries the old matrices.
    camera.setEye(Vector4(0.0f, 5.0f, 10.0f, 1.0f));
    const vxgl::S_CAMERA stale = camera.getBlock();
    EXPECT_EQ(std::memcmp(stale.view.raw(), camera.getView().raw(), 64), 0);
    camera.updateMatrices(false, false);
    EXPECT_NE(std::memcmp(stale.view.raw(), camera.getView().raw(), 64), 0);
    // Forcing the view rebuilds it and the product though nothing is dirty.
    vxgl::S_CAMERA& block = camera;
    block.viewProjection = Matrix4::identity();
    camera.updateMatrices(true, false);
    EXPECT_FALSE(Matrix4::isEqual(camera.getViewProjection(), Matrix4::identity()));
    // A block copied into a new camera is marked dirty both ways.
    vxgl::CCamera copy(camera.getBlock());
    EXPECT_TRUE(copy.isViewDirty());
    EXPECT_TRUE(copy.isProjectionDirty());
}

TEST(CCameraTest, UnusableProjectionValuesKeepThePreviousProjection) {
    // Each edit would make the projection divide by zero or collapse its volume. The orthographic
    // case does so through its height, which comes from the distance between eye and target.
    const struct {
        const char* what;
        void (*edit)(vxgl::CCamera&);
    } cases[] = {
        {"field of view 0", [](vxgl::CCamera& c) { c.setFov(0.0f); }},
        {"aspect 0", [](vxgl::CCamera& c) { c.setAspect(0.0f); }},
        {"near equal to far", [](vxgl::CCamera& c) { c.setClip(5.0f, 5.0f); }},
        {"orthographic eye on target", [](vxgl::CCamera& c) {
             c.setProjectionMode(true);
             c.setEye(Vector4(0.0f, 0.0f, 0.0f, 1.0f));
         }},
    };
    for (const auto& c : cases) {
        vxgl::CCamera camera;
        lookDownZ(camera, 0.0f);
        const Matrix4 before = camera.getProjection();
        c.edit(camera);
        // Forced, so that the old matrix survives because the values are rejected and not because
        // the update was skipped.
        camera.updateMatrices(false, true);
        EXPECT_EQ(std::memcmp(camera.getProjection().raw(), before.raw(), 64), 0) << c.what;
    }
}

TEST(CCameraTest, DollyDragsTheTargetOnlyWhenMovingPastIt) {
    vxgl::CCamera camera;
    lookDownZ(camera, 0.0f);
    camera.dolly(4.0f);
    EXPECT_NEAR(camera.getEye()[2], 6.0f, 1e-5f);
    EXPECT_NEAR(camera.getTarget()[2], 0.0f, 1e-6f) << "short of the target";
    camera.dolly(-20.0f);
    EXPECT_NEAR(camera.getEye()[2], 26.0f, 1e-5f);
    EXPECT_NEAR(camera.getTarget()[2], 0.0f, 1e-6f) << "backwards never moves the target";
    // The eye is 26 from the target and moves 30, so it would pass it. The target then takes the
    // whole step, from 0 to -30, and the distance stays 26.
    camera.dolly(30.0f);
    EXPECT_NEAR(camera.getEye()[2], -4.0f, 1e-4f);
    EXPECT_NEAR(camera.getTarget()[2], -30.0f, 1e-4f) << "dragged along";
    EXPECT_TRUE(camera.isViewDirty());

    // Eye and target shift together, so the viewing direction is unchanged. Looking along -z, the
    // camera's right is world +x.
    camera.truck(2.0f, 3.0f);
    EXPECT_NEAR(camera.getEye()[0], 2.0f, 1e-5f);
    EXPECT_NEAR(camera.getEye()[1], 3.0f, 1e-5f);
    EXPECT_NEAR(camera.getTarget()[0], 2.0f, 1e-5f);
}

TEST(CCameraTest, TheCameraFrameIsItsAttachmentMatrix) {
    vxgl::CCamera camera;
    camera.setLookAt(Vector4(3.0f, 4.0f, 10.0f, 1.0f), Vector3(3.0f, 4.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                     degToRad(60.0f), 1.0f, 100.0f, 1.0f, 0.0f);
    Matrix4 world, product;
    // The index is ignored: a camera has one frame, and 7 and 0 serve equally. Translation sits in
    // row 3, and the product with the view must cancel to the identity.
    ASSERT_EQ(camera.getWorldMatrix(7, &world), &world);
    Matrix4::multiply(&product, world, camera.getView());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.raw()[i], Matrix4::identity().raw()[i], 1e-5f) << "camera-to-world undoes the view";
    EXPECT_EQ(world.at(3, 0), 3.0f);
    EXPECT_EQ(world.at(3, 3), 1.0f);
    Matrix4 inverse;
    camera.getInverseWorldMatrix(0, &inverse);
    EXPECT_TRUE(Matrix4::isEqual(inverse, camera.getView()));
    // Callers that want a pointer to a matrix get null and have to use the copying forms instead.
    EXPECT_EQ(camera.getWorldMatrixPointer(0), nullptr);
    vxgl::IModelAttachment& attachment = camera;
    EXPECT_TRUE(Matrix4::isEqual(attachment.getWorldMatrix(0), world));
}

TEST(CCameraTest, CameraChannelsOfBothMotionFormats) {
    modelfile::CurveMotionFile curves;
    modelfile::MotionChannel channel;
    channel.kind = vxgl::CMotionData::kKindCameraExtra;
    // Nine curves in channel order: eye in the first three, target in the next three, then roll,
    // field of view and user value.
    const float values[9] = {1, 2, 3, 4, 5, 6, 0.25f, 0.5f, 9};
    for (float value : values)
        channel.curves.push_back(modelfile::constantCurve(value, 4.0f));
    curves.duration = 4.0f;
    curves.objects = {{channel}};
    const std::vector<uint8_t> curveBytes = modelfile::writeCurveMotion(curves);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(curveBytes.data(), 0, curveBytes.size());
    vxgl::CMotionData* first = vxgl::CMotionData::createMotionData(stream, &s_heap);
    ASSERT_NE(first, nullptr);
    vxgl::CCamera camera;
    // Clears both flags first, so that finding them raised afterwards can be put down to
    // applyMotion().
    camera.updateMatrices(true, true);
    camera.applyMotion(*first, 0, 0, 99.0f);
    EXPECT_EQ(camera.getEye()[0], 1.0f);
    EXPECT_EQ(camera.getTarget()[2], 6.0f);
    EXPECT_EQ(camera.getRoll(), 0.25f);
    EXPECT_EQ(camera.getFov(), 0.5f);
    EXPECT_EQ(camera.getUserValue(), 9.0f);
    EXPECT_TRUE(camera.isViewDirty() && camera.isProjectionDirty());
    first->release();

    modelfile::PackedMotionFile packed;
    modelfile::PackedBone bone;
    // This format is grouped differently: channel 0 drives the target, channel 1 the eye, and
    // channel 2 carries field of view in its second value and user value in its third.
    bone.channels = {{0, {0}, {modelfile::constantKey(0, 0, -4)}, -1},
                     {1, {0}, {modelfile::constantKey(7, 8, 9)}, -1},
                     {2, {0}, {modelfile::constantKey(0.5f, 1.0f, 2.0f)}, -1}};
    packed.bones = {bone};
    const std::vector<uint8_t> packedBytes = modelfile::writePackedMotion(packed);
    vxgl::CMotionData2* second =
        vxgl::CMotionData2::createMotionData2FromMemory(packedBytes.data(), packedBytes.size(), &s_heap);
    ASSERT_NE(second, nullptr);
    camera.updateMatrices(false, false);
    camera.applyMotion2(*second, 0, 0.5f);
    EXPECT_NEAR(camera.getEye()[1], 8.0f, 1e-3f);
    EXPECT_NEAR(camera.getTarget()[2], -4.0f, 1e-3f);
    EXPECT_NEAR(camera.getFov(), 1.0f, 1e-3f);
    EXPECT_NEAR(camera.getUserValue(), 2.0f, 1e-3f);
    EXPECT_TRUE(camera.isViewDirty() && camera.isProjectionDirty());
    camera.updateMatrices(false, false);
    // The motion has one bone, so entry 5 does not exist. The update just before cleared the
    // flags, which makes any change visible.
    camera.applyMotion2(*second, 5, 0.5f);
    EXPECT_FALSE(camera.isViewDirty()) << "an entry outside the motion changes nothing";
    second->release();
}

} // namespace
