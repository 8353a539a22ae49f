// The effect camera: the far-scaled projection built on binding, copies that keep their matrices
// and the instance pre-multiplication the duplicator draws through.
#include "vxgl/effect/EffectCamera.h"

#include <gtest/gtest.h>

#include "vxgl/math/ScalarMath.h"

namespace {

// The eye stands at z = 10 and looks down the negative z axis at height 2, so a point at (0, 2, z)
// lies exactly 10 - z units in front of it.
vxgl::CCamera makeEngineCamera(float nearPlane, float farPlane, float fovDegrees, float aspect) {
    vxgl::CCamera camera;
    camera.setLookAt(Vector4(0.0f, 2.0f, 10.0f, 1.0f), Vector3(0.0f, 2.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                     degToRad(fovDegrees), nearPlane, farPlane, aspect, 0.0f);
    return camera;
}

// Transforms a point without dividing by w: w stays in component 3, where the callers compare it
// along with x, y and z.
Vector4 clip(const Matrix4& m, const Vector3& p) {
    Vector4 v;
    Matrix4::transformVector4(&v, m, Vector4::fromPoint(p));
    return v;
}

TEST(EffectCameraTest, BindingBuildsTheFarScaledProjection) {
    struct Case {
        float nearPlane, farPlane, fovDegrees, aspect;
    };
    for (const Case& c : {Case{1.0f, 1000.0f, 90.0f, 1.0f}, Case{0.5f, 200.0f, 60.0f, 16.0f / 9.0f}}) {
        SCOPED_TRACE(c.farPlane);
        const vxgl::CCamera engine = makeEngineCamera(c.nearPlane, c.farPlane, c.fovDegrees, c.aspect);
        vxgl::CEffectCamera camera;
        camera.bind(&engine.getBlock());
        const Matrix4& p = camera.getEffectProjection();
        const float t = std::tan(degToRad(c.fovDegrees) * 0.5f);
        const float n = c.nearPlane, f = c.farPlane;
        // Each expected entry is the usual perspective entry divided by far. With fov 90, aspect 1
        // and far 1000, t is 1 and both scale entries come to 1/1000.
        EXPECT_FLOAT_EQ(p.at(0, 0), 1.0f / (t * f * c.aspect));
        EXPECT_FLOAT_EQ(p.at(1, 1), 1.0f / (t * f));
        EXPECT_FLOAT_EQ(p.at(2, 2), -(n + f) / ((f - n) * f));
        EXPECT_FLOAT_EQ(p.at(2, 3), -1.0f / f);
        // Far cancels here: the usual -2nf / (f - n) divided by f leaves -2n / (f - n), about
        // -0.002 for planes 1 and 1000.
        EXPECT_FLOAT_EQ(p.at(3, 2), -2.0f * n / (f - n));
        EXPECT_EQ(p.at(3, 3), 0.0f);
        EXPECT_EQ(p.at(0, 1), 0.0f);
        // The camera's own matrices are those of the engine camera it was bound to.
        EXPECT_TRUE(Matrix4::isEqual(camera.getViewProjection(), engine.getViewProjection()));
        // A point 25 units in front of the eye has clip w = 25 / far.
        const Vector4 v = clip(camera.getEffectViewProjection(), Vector3(0.0f, 2.0f, -15.0f));
        EXPECT_NEAR(v[3], 25.0f / f, 1e-6f);
    }
}

TEST(EffectCameraTest, NinetyDegreesAtAThousandGivesThousandths) {
    const vxgl::CCamera engine = makeEngineCamera(1.0f, 1000.0f, 90.0f, 1.0f);
    vxgl::CEffectCamera camera;
    camera.bind(&engine.getBlock());
    // The tolerance is absolute and has to be this small: 1e-9 is a millionth of the expected
    // 0.001, while a looser 1e-3 would accept zero as well.
    EXPECT_NEAR(camera.getEffectProjection().at(1, 1), 0.001f, 1e-9f);
    EXPECT_NEAR(camera.getEffectProjection().at(2, 3), -0.001f, 1e-9f);
}

TEST(EffectCameraTest, NullBlockChangesNothing) {
    const vxgl::CCamera engine = makeEngineCamera(1.0f, 50.0f, 70.0f, 2.0f);
    vxgl::CEffectCamera camera;
    camera.bind(&engine.getBlock());
    // Held by value. A reference into the camera would compare the matrix with itself after the
    // second bind and could not fail.
    const Matrix4 before = camera.getEffectViewProjection();
    camera.bind(nullptr);
    EXPECT_TRUE(Matrix4::isEqual(camera.getEffectViewProjection(), before));
    EXPECT_EQ(camera.getFar(), 50.0f);
}

TEST(EffectCameraTest, CopyKeepsItsMatricesWhenTheSourceIsRebound) {
    const vxgl::CCamera first = makeEngineCamera(1.0f, 100.0f, 90.0f, 1.0f);
    const vxgl::CCamera second = makeEngineCamera(2.0f, 400.0f, 45.0f, 1.5f);
    vxgl::CEffectCamera source;
    source.bind(&first.getBlock());
    // The copy has to be made before the source is rebound, since it must keep what the first
    // engine camera gave.
    const vxgl::CEffectCamera copy(source);
    source.bind(&second.getBlock());
    // Guards the test itself: if rebinding left the source as it was, the checks below would prove
    // nothing. The y scale goes from 0.01 to about 0.006.
    EXPECT_FALSE(Matrix4::isEqual(source.getEffectProjection(), copy.getEffectProjection()));
    vxgl::CEffectCamera expected;
    expected.bind(&first.getBlock());
    EXPECT_TRUE(Matrix4::isEqual(copy.getEffectProjection(), expected.getEffectProjection()));
    EXPECT_TRUE(Matrix4::isEqual(copy.getEffectViewProjection(), expected.getEffectViewProjection()));
    EXPECT_TRUE(Matrix4::isEqual(copy.getViewProjection(), expected.getViewProjection()));
}

TEST(EffectCameraTest, PreMultiplyViewsThroughTheInstanceTransform) {
    const vxgl::CCamera engine = makeEngineCamera(1.0f, 100.0f, 90.0f, 1.0f);
    vxgl::CEffectCamera base;
    base.bind(&engine.getBlock());
    Matrix4 instance;
    Matrix4::setEulerAnglesTranslation(&instance, Vector4(0.3f, 0.7f, 0.0f, 0.0f), Vector4(4.0f, -1.0f, -6.0f, 1.0f));
    vxgl::CEffectCamera moved(base);
    // Points are row vectors here, so a matrix multiplied in front acts first: local to world
    // through the instance, then the base camera's own matrices.
    moved.preMultiply(instance);
    // A local point seen through the moved camera lands where the transformed point lands in the base.
    const Vector3 local(0.5f, 1.0f, -2.0f);
    const Vector4 worldPoint = clip(instance, local);
    // Dropping w is correct because the instance is only a rotation and a translation, which leave
    // w at 1.
    const Vector3 world(worldPoint[0], worldPoint[1], worldPoint[2]);
    // The view and both products must take in the instance; a product left as it was would still
    // draw the local point as if it were a world point.
    for (const auto& [m, b] : {std::pair{&moved.getView(), &base.getView()},
                               std::pair{&moved.getViewProjection(), &base.getViewProjection()},
                               std::pair{&moved.getEffectViewProjection(), &base.getEffectViewProjection()}}) {
        const Vector4 a = clip(*m, local);
        const Vector4 e = clip(*b, world);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(a[i], e[i], 1e-4f) << i;
    }
}

} // namespace
