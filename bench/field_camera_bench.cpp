// One frame of the field-map camera (data steering, height follower with its downward ray, pull
// back, boundary box, the wall ray and the near-plane probe, and the view written to the camera)
// against the bare ray cast it makes against the same wall box, as the camera runs every field
// frame. Both rays use the collision layer's box ray cast.
#include <benchmark/benchmark.h>

#include "BenchFrameworkSupport.h"
#include "camera/Camera.h"
#include "camera/CameraCFieldMap.h"
#include "vxgl/collision/ShapeRayCast.h"
#include "vxgl/math/ScalarMath.h"

namespace {

constexpr uint64_t kFieldCameraEngineBytes = 16ull << 20;
constexpr ambrix::FrameworkHeapSizes kFieldCameraHeaps = {1 << 20, 1 << 20, 8 << 20,
                                                          1 << 16, 1 << 16, 1 << 16};
constexpr float kFieldCameraFrame = 1.0f / 30.0f;

// A wall behind the followed point and the ground under it.
vxgl::S_COLL_OBB makeBox(float x, float y, float z, float hx, float hy, float hz) {
    vxgl::S_COLL_OBB box;
    box.centre = vxgl::CollVector(x, y, z);
    // The axes are the unit world axes, so the box is never rotated. pushProbe relies on this when
    // it works out the wall's face from z alone.
    box.axisX = vxgl::CollVector(1.0f, 0.0f, 0.0f, 0.0f);
    box.axisY = vxgl::CollVector(0.0f, 1.0f, 0.0f, 0.0f);
    box.axisZ = vxgl::CollVector(0.0f, 0.0f, 1.0f, 0.0f);
    box.halfExtents = vxgl::CollVector(hx, hy, hz, 0.0f);
    return box;
}
// The near face lies at z = 700 - 100 = 600, facing the followed character at the origin.
const vxgl::S_COLL_OBB kWall = makeBox(0.0f, 150.0f, 700.0f, 2000.0f, 2000.0f, 100.0f);
// The top face lies at y = -50 + 50 = 0, level with the character's feet position.
const vxgl::S_COLL_OBB kGround = makeBox(0.0f, -50.0f, 0.0f, 2000.0f, 50.0f, 2000.0f);

// Casts against one box and then applies the length limit, since rayCastObb is not given one. On a
// hit beyond length it returns false but has already overwritten hit, so callers may use hit only
// when the result is true.
bool castBox(const vxgl::S_COLL_OBB& box, const Vector3& from, const Vector3& direction, float length,
             Vector3& hit) {
    vxgl::S_COLL_RAY ray;
    ray.origin = vxgl::CollVector(from.getX(), from.getY(), from.getZ());
    ray.direction = vxgl::CollVector(direction.getX(), direction.getY(), direction.getZ(), 0.0f);
    vxgl::CollVector point, normal;
    if (!vxgl::rayCastObb(point, normal, box, ray))
        return false;
    hit = Vector3(point.x(), point.y(), point.z());
    return (hit - from).length() <= length;
}

class BenchFieldData : public FieldCameraData {
public:
    int32_t getFieldMapId() const override { return 1; }
    bool hasAreas() const override { return true; }
    // The same setting is returned for every position, so the camera's steering data does not
    // change between frames. Angles are converted to radians here.
    FieldCameraSetting getSetting(const Vector3&) const override {
        FieldCameraSetting s;
        s.distance = 800.0f;
        s.pitch = degToRad(20.0f);
        s.pitchMax = degToRad(60.0f);
        s.pitchMin = degToRad(-10.0f);
        s.fov = degToRad(22.5f);
        s.targetOffset = Vector3(0.0f, 150.0f, 0.0f);
        s.bumperFollowSpeed = 2.0f;
        s.zoomTime = 2.0f;
        s.zoomDistance = 300.0f;
        return s;
    }
    bool isFreeCamera() const override { return true; }
    bool isTrackingY() const override { return false; }
    int32_t getZoomMode() const override { return ZOOM_XZ; }
    float getUserZoomLimit() const override { return degToRad(8.2f); }
    Vector3 getBoundaryMin() const override { return Vector3(-3000.0f, 0.0f, -3000.0f); }
    Vector3 getBoundaryMax() const override { return Vector3(3000.0f, 0.0f, 3000.0f); }
};

class BenchFieldServices : public FieldCameraServices {
public:
    // No pointer to the new object is kept here, so its release is up to the caller.
    FieldCameraData* createCameraData(int32_t) override { return new BenchFieldData(); }
    bool getCharacter(int32_t, FieldCameraCharacter& out) override {
        out.position = Vector3(0.0f, 0.0f, 0.0f);
        out.hasBrain = true;
        out.isInAir = true;
        return true;
    }
    bool castRay(const Vector3& from, const Vector3& direction, float length, int32_t,
                 Vector3& hit) override {
        // The wall is tried first and the ground only if the wall is not hit within length. A ray
        // that meets the wall costs one box test, and any other costs two.
        return castBox(kWall, from, direction, length, hit) || castBox(kGround, from, direction, length, hit);
    }
    bool createProbe(float, int32_t, int32_t) override { return true; }
    // The probe is pushed back out of the wall's near face.
    Vector3 pushProbe(const Vector3& centre, const Vector3& size) override {
        const float face = kWall.centre.z() - kWall.halfExtents.z();
        Vector3 out = centre;
        // size.x serves as the probe's reach along z. With the face at 600, a centre at z = 590
        // and a reach of 20 gives 610, past the face, so z becomes 580. A probe that stays short
        // of the face is returned unchanged.
        if (centre.getZ() + size.getX() > face)
            out.z() = face - size.getX();
        return out;
    }
    bool hasEventManager() override { return true; }
    int32_t getFieldStateId() override { return 0; }
};

void BM_FieldCameraUpdate(benchmark::State& state) {
    if (!benchsupport::frameworkReady(kFieldCameraEngineBytes, kFieldCameraHeaps)) {
        state.SkipWithError("no engine system");
        return;
    }
    BenchFieldServices services;
    // The services are installed before the camera exists and cleared after the inner scope has
    // destroyed it, so the camera never outlives them. They live on this stack frame, so the
    // pointer must not stay set after the return.
    setFieldCameraServices(&services);
    {
        Camera camera;
        camera.setFieldView();
        camera.setControllerType(CAMERA_C_FIELDMAP);
        // The cast is unchecked and relies on the controller type selected on the line before.
        auto* controller = static_cast<CameraCFieldMap*>(camera.getController());
        controller->prepare();
        controller->applyPreset(1);
        controller->setTargetId(0, 0);
        // Ten untimed frames, a third of a second of camera time, keep the first updates after
        // set-up out of the measurement.
        for (int i = 0; i < 10; ++i)
            camera.updateController(kFieldCameraFrame);
        // The timed loop calls the controller directly, not through updateController as the
        // warm-up does, so only the controller's own update is measured.
        for (auto _ : state)
            benchmark::DoNotOptimize(controller->update(kFieldCameraFrame, &camera));
    }
    setFieldCameraServices(nullptr);
}
BENCHMARK(BM_FieldCameraUpdate);

void BM_BareRayCast(benchmark::State& state) {
    // This ray matches the camera's setting: the focus is the character's origin plus the target
    // offset of 150, the direction is a unit vector pitched up by 20 degrees, and the length is
    // the distance of 800. It meets the wall's face at z = 600 after 600 / 0.9397, about 638.5
    // units, at a height of about 368, so the cast succeeds within its length.
    const Vector3 focus(0.0f, 150.0f, 0.0f);
    const Vector3 direction(0.0f, 0.34202015f, 0.9396926f);
    Vector3 hit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(castBox(kWall, focus, direction, 800.0f, hit));
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_BareRayCast);

} // namespace

BENCHMARK_MAIN();
