// The water shader: the normal-map frame, the clip-to-texture matrix, the mirror and refraction
// cameras, the depth linearisation, the parameters setupWater takes from a water body (with the
// guarded divisions) and the texture entries apply binds.
#include "WaterSurfaceTestSupport.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/water/Ocean.h"

#include <cmath>

namespace watertest {

namespace {

using Ocean = vxgl::COceanShader;

// Multiplies without dividing by w, so callers that need a position on screen or in a texture
// divide x and y by w themselves.
Vector4 times(const Vector4& p, const Matrix4& m) {
    Vector4 out;
    Matrix4::transformVector4(&out, m, p);
    return out;
}

// Infinity and NaN both fail. An empty list passes, so the callers also read single elements or
// ask for a fixed number of values.
bool allFinite(const std::vector<float>& values) {
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

// The frame is the whole part of time times rate, wrapped by the frame count: 10.5 s at 1/s is
// frame 10, and 10 modulo 8 gives 2; 1.9 s at 2/s is 3.8, so frame 3 of 4. An empty list has
// nothing to wrap by and answers -1, which no valid frame index equals.
TEST(OceanShaderMathTest, NormalMapFrameFollowsTimeAndRate) {
    const struct {
        int32_t frames;
        double time;
        float rate;
        int32_t frame;
    } cases[] = {
        {8, 10.5, 1.0f, 2}, {8, 8.0, 1.0f, 0}, {8, 7.99, 1.0f, 7},
        {4, 1.9, 2.0f, 3},  {8, 3.0, 0.0f, 0}, // no rate: the list stays on its first frame
        {0, 3.0, 1.0f, -1},                    // no frames
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.rate << "/s, time " << c.time);
        EXPECT_EQ(Ocean::normalMapFrame(c.frames, c.time, c.rate), c.frame);
    }
}

// Clip x/w runs from -1 to 1 and has to land on 0 to 1, while y is also flipped: y/w of 1 gives v
// = 0 and y/w of -1 gives v = 1. The matrix is applied before the division by w, so its offset of
// one half must be scaled by w, which is why the comparison is made after dividing.
TEST(OceanShaderMathTest, TextureMatrixMapsClipSpaceToTextureCoordinates) {
    const vxgl::S_CAMERA view = camera(Vector4(10.0f, 50.0f, -300.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f));
    const Matrix4 toTexture = Ocean::textureMatrixFromViewProjection(view.viewProjection);
    for (const Vector4& p : {Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector4(40.0f, -20.0f, 30.0f, 1.0f),
                             Vector4(-70.0f, 10.0f, 90.0f, 1.0f)}) {
        const Vector4 clip = times(p, view.viewProjection);
        const Vector4 uv = times(p, toTexture);
        EXPECT_NEAR(uv.x() / uv.w(), 0.5f * clip.x() / clip.w() + 0.5f, 1e-5f);
        EXPECT_NEAR(uv.y() / uv.w(), 0.5f - 0.5f * clip.y() / clip.w(), 1e-5f) << "v grows downwards";
        // Depth and w pass through unchanged; a scaled w would spoil the division that yields u
        // and v.
        EXPECT_FLOAT_EQ(uv.z(), clip.z());
        EXPECT_FLOAT_EQ(uv.w(), clip.w());
    }
}

// A height y becomes 2 * level - y while x and z stay. At level 25 the eye goes from 50 to 0 and
// the target from 20 to 30, so a camera that looked down now looks up. Level 0 only negates the
// heights, and -10 checks a surface below the origin.
TEST(OceanShaderMathTest, ReflectionCameraMirrorsAtTheWaterLevel) {
    for (float level : {0.0f, 25.0f, -10.0f}) {
        SCOPED_TRACE(level);
        const vxgl::S_CAMERA view = camera(Vector4(10.0f, 50.0f, -300.0f, 1.0f), Vector3(5.0f, 20.0f, 0.0f),
                                           Vector3(0.0f, 1.0f, 0.0f), 0.25f, 0.8f, 2.0f, 900.0f, 1.25f);
        const vxgl::CCamera mirror = Ocean::buildReflectionCamera(view, level, 1.5f);
        EXPECT_FLOAT_EQ(mirror.eye.y(), 2.0f * level - 50.0f);
        EXPECT_FLOAT_EQ(mirror.target.y(), 2.0f * level - 20.0f);
        EXPECT_FLOAT_EQ(mirror.eye.x(), 10.0f);
        EXPECT_FLOAT_EQ(mirror.target.z(), 0.0f);
        // Mirroring reverses the sense of rotation, so the roll changes sign. The last argument
        // widens the field of view, here from 0.8 to 1.2, and the clip planes and aspect are taken
        // over as they are.
        EXPECT_FLOAT_EQ(mirror.roll, -0.25f);
        EXPECT_FLOAT_EQ(mirror.fov, 0.8f * 1.5f);
        EXPECT_FLOAT_EQ(mirror.nearPlane, 2.0f);
        EXPECT_FLOAT_EQ(mirror.farPlane, 900.0f);
        EXPECT_FLOAT_EQ(mirror.aspect, 1.25f);
    }
}

// Heights are scaled about the water level, y to (y - level) * c + level, so a point on the
// surface stays where it is and the others move away from or towards it in proportion to their
// distance.
TEST(OceanShaderMathTest, RefractionCameraStretchesHeightsAndFitsItsClipRange) {
    const float c = Ocean::kRefractionStretch;
    const float level = 10.0f;
    // At or below the surface plus the offset, and looking up past the horizon, the scene camera's
    // near clip stays and its far clip stretches.
    const struct {
        Vector4 eye;
        Vector3 target;
        float offset;
    } keeps[] = {
        {Vector4(0.0f, 5.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 100.0f), 0.0f},
        {Vector4(0.0f, 12.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 100.0f), 3.0f},
        {Vector4(0.0f, 40.0f, 0.0f, 1.0f), Vector3(0.0f, 400.0f, 10.0f), 0.0f},
    };
    // The first eye, at 5, is under the level of 10. The second, at 12, is above the level but
    // under level plus offset, 13. The third is well above at 40, but its view rises towards 400
    // and does not meet the plane ahead of it.
    for (const auto& k : keeps) {
        SCOPED_TRACE(k.eye.y());
        const vxgl::S_CAMERA view = camera(k.eye, k.target);
        const vxgl::CCamera refraction = Ocean::buildRefractionCamera(view, level, k.offset, 1.0f);
        EXPECT_FLOAT_EQ(refraction.eye.y(), (k.eye.y() - level) * c + level);
        EXPECT_FLOAT_EQ(refraction.target.y(), (k.target.getY() - level) * c + level);
        EXPECT_FLOAT_EQ(refraction.nearPlane, 1.0f);
        EXPECT_FLOAT_EQ(refraction.farPlane, 1000.0f * c);
    }
    // Straight down from above: the near clip reaches the plane and the far clip follows the
    // stretched eye.
    const vxgl::S_CAMERA down =
        camera(Vector4(3.0f, 110.0f, 4.0f, 1.0f), Vector3(3.0f, 0.0f, 4.0f), Vector3(0.0f, 0.0f, 1.0f));
    // With c as the stretch, the eye rises to 100c + 10. The near plane then sits at height level
    // + offset = 15, a distance of 100c - 5. The far distance grows by as much as the eye rose, to
    // 100c + 900, so the far plane stays at height -890, where the unstretched camera has it (110
    // - 1000).
    const vxgl::CCamera refraction = Ocean::buildRefractionCamera(down, level, 5.0f, 1.0f);
    const float eyeY = (110.0f - level) * c + level;
    EXPECT_FLOAT_EQ(refraction.eye.y(), eyeY);
    EXPECT_NEAR(refraction.nearPlane, eyeY - (level + 5.0f), 1e-2f);
    EXPECT_NEAR(refraction.farPlane, 1000.0f + eyeY - 110.0f, 1e-2f);
}

// The two coefficients make 1 / distance a linear function of the stored depth. With depth 0 at
// the near plane and 1 at the far plane they come to 1/2 = 0.5 and 1/500 - 1/2 = -0.498. At
// distance 10 the depth is about 0.8032, and 0.5 - 0.498 * 0.8032 = 0.1, the inverse of 10.
TEST(OceanShaderMathTest, DepthToZRecoversTheViewDistance) {
    const float n = 2.0f;
    const float f = 500.0f;
    // The eye sits at the origin looking along -z, so a point at (0, 0, -distance) is exactly that
    // far away in view space.
    const vxgl::S_CAMERA view = camera(Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, -1.0f),
                                       Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f, n, f);
    for (const auto& [zmin, zmax] : {std::pair{0.0f, 1.0f}, std::pair{0.25f, 0.75f}}) {
        float d2z[2];
        Ocean::computeDepthToZ(n, f, zmin, zmax, d2z);
        for (float distance : {2.0f, 10.0f, 120.0f, 499.0f}) {
            SCOPED_TRACE(testing::Message() << "range " << zmin << ".." << zmax << ", distance " << distance);
            const Vector4 clip = times(Vector4(0.0f, 0.0f, -distance, 1.0f), view.viewProjection);
            // The projected depth is squeezed into the viewport's range by hand, as the rasteriser
            // does before it writes the depth buffer. The coefficients have to undo this mapping
            // as well as the projection.
            const float depth = zmin + clip.z() / clip.w() * (zmax - zmin);
            // The tolerance is relative because depth values crowd together near the far plane, so
            // the absolute error grows with the distance.
            EXPECT_NEAR(1.0f / (d2z[0] + d2z[1] * depth), distance, distance * 1e-3f);
        }
    }
    float empty[2];
    // The width of the range is zero here and would be a divisor when the mapping is undone. Only
    // finiteness is required, not a particular pair of values.
    Ocean::computeDepthToZ(n, f, 0.5f, 0.5f, empty);
    EXPECT_TRUE(std::isfinite(empty[0]) && std::isfinite(empty[1])) << "an empty depth range stays finite";
}

// The light's weight is the downward part of its direction, -y, and not less than zero. For y =
// -0.5 that gives 0.3 + 0.5 * 1.0 = 0.8, 0.3 + 0.5 * 0.8 = 0.7 and 0.3 + 0.5 * 2.0 = 1.3, cut to
// 1. The z part of 0.8 in the direction has no effect.
TEST(OceanShaderMathTest, LitColourAddsTheDirectionalLightByItsElevation) {
    const Vector4 base(0.3f, 0.3f, 0.3f, 1.0f);
    const Vector4 colour(1.0f, 0.8f, 2.0f, 1.0f);
    const struct {
        float directionY;
        Vector4 lit;
    } cases[] = {
        {-0.5f, Vector4(0.8f, 0.7f, 1.0f, 1.0f)}, // the blue channel clamps at 1
        {0.5f, Vector4(0.3f, 0.3f, 0.3f, 1.0f)},  // a light from below adds nothing
    };
    for (const auto& c : cases) {
        const Vector4 direction(0.0f, c.directionY, 0.8f, 0.0f);
        const Vector4 lit = Ocean::computeLitColor(base, &colour, &direction);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(lit[i], c.lit[i], 1e-6f) << "direction y " << c.directionY << ", channel " << i;
    }
    // Without a light the base colour is returned, still clamped on both sides: -0.5 becomes 0 and
    // 1.5 becomes 1.
    const Vector4 unlit = Ocean::computeLitColor(Vector4(-0.5f, 0.5f, 1.5f, 1.0f), nullptr, nullptr);
    EXPECT_EQ(unlit.x(), 0.0f);
    EXPECT_EQ(unlit.z(), 1.0f);
}

// Supplies one directional light, a camera above the water and a water body whose fields the tests
// change between calls of setupWater. The optional textures start out unset, so each test adds
// just those it is about.
class OceanShaderTest : public WaterShaderTest {
protected:
    void SetUp() override {
        WaterShaderTest::SetUp();
        // Together with the ambient colour below, this light gives the lit colour (0.8, 0.7, 1.0)
        // that the colour expectations are multiplied by.
        m_light.direction = Vector4(0.0f, -0.5f, 0.8f, 0.0f);
        m_light.color = Vector4(1.0f, 0.8f, 2.0f, 1.0f);
        m_table.lightCounts[vxgl::LIGHT_KIND_DIRECTIONAL] = 1;
        // The table stores a pointer to the light, so the light is a fixture member and lives as
        // long as the table is used.
        m_table.directionalLights = &m_light;
        m_table.ambient = Vector4(0.3f, 0.3f, 0.3f, 1.0f);
        m_view = camera(Vector4(10.0f, 50.0f, -300.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f));
        vxgl::S_WATER_SURFACE& w = m_water.water;
        w.waterLevel = 4.0f;
        w.colorV = Vector4(0.5f, 1.0f, 0.25f, 1.0f);
        w.colorH = Vector4(1.0f, 0.5f, 0.5f, 1.0f);
        // A single non-zero component per vector, at different positions and with different
        // values, makes a swapped row or channel visible.
        w.diffuse[0] = 0.1f;
        w.albedo[0] = 0.6f;
        w.reflectance[2] = 0.04f;
        w.surfaceAlpha = 0.75f;
    }
    // The render targets are released before the base tears down, because they were made by the
    // device that the base provides.
    void TearDown() override {
        for (vxgl::CDX11Texture* target : m_targets)
            target->release();
        WaterShaderTest::TearDown();
    }
    // The fixture owns the reference that comes with the new target and drops it in TearDown, so
    // tests neither release the target nor have to unset it in the water body.
    vxgl::CDX11Texture* target() {
        m_targets.push_back(m_device->createRenderTarget(4, 4, 1, 1, 0, 0));
        return m_targets.back();
    }

    vxgl::S_DIRECTIONAL_LIGHT m_light{};
    vxgl::S_CAMERA m_view{};
    // setupWater reads its values from the water member, so changing a field there takes effect at
    // the next setupWater call.
    FakeOcean m_water;
    std::vector<vxgl::CDX11Texture*> m_targets;
};

// Covers the rows that are written for any water body, then those that must stay untouched when no
// target, normal map or height mask is there to use them.
TEST_F(OceanShaderTest, WithoutOptionalTexturesOnlyTheSurfaceTermsAreSet) {
    Ocean* ocean = makeWaterShader<Ocean>();
    ASSERT_NE(ocean, nullptr);
    ASSERT_TRUE(ocean->setupWater(m_water, m_view));
    // Lit colour (0.8, 0.7, 1.0): the ambient 0.3 plus half the light, blue clamped.
    const std::vector<float> colourV = param(ocean, Ocean::PARAM_COLOR_V, 3);
    const std::vector<float> colourH = param(ocean, Ocean::PARAM_COLOR_H, 3);
    // The water's own colour is multiplied by the lit colour channel by channel, giving (0.4, 0.7,
    // 0.25) here and (0.8, 0.35, 0.5) for the other one.
    const float expectedV[3] = {0.8f * 0.5f, 0.7f * 1.0f, 1.0f * 0.25f};
    const float expectedH[3] = {0.8f * 1.0f, 0.7f * 0.5f, 1.0f * 0.5f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(colourV[i], expectedV[i], 1e-6f) << i;
        EXPECT_NEAR(colourH[i], expectedH[i], 1e-6f) << i;
    }
    EXPECT_EQ(param(ocean, Ocean::PARAM_DIFFUSE, 3), (std::vector<float>{0.1f, 0.0f, 0.0f}));
    EXPECT_EQ(param(ocean, Ocean::PARAM_CAMERA_POS, 3), (std::vector<float>{10.0f, 50.0f, -300.0f}));
    // The fourth component of both the albedo and the reflectance row carries the surface alpha,
    // 0.75, instead of the vector's own w.
    EXPECT_EQ(param(ocean, Ocean::PARAM_ALBEDO), (std::vector<float>{0.6f, 0.0f, 0.0f, 0.75f}));
    EXPECT_EQ(param(ocean, Ocean::PARAM_REFLECTANCE), (std::vector<float>{0.0f, 0.0f, 0.04f, 0.75f}));
    const vxgl::CShaderParamBlock* own = ocean->getParameterTable();
    // The dirty bit shows that a row was never written, which a comparison with zero could not
    // tell from a row written with zeros.
    for (uint32_t k :
         {Ocean::PARAM_NORMAL, Ocean::PARAM_REFLECTION, Ocean::PARAM_REFRACTION, Ocean::PARAM_DEPTH_TO_Z,
          Ocean::PARAM_HEIGHT_MASK_UV, Ocean::PARAM_WATER_LEVEL, Ocean::PARAM_REFLECTION_MATRIX,
          Ocean::PARAM_REFRACTION_MATRIX, Ocean::PARAM_EFFECT_MATRIX})
        EXPECT_FALSE(own->isDirty(k)) << "parameter " << k;
    EXPECT_EQ(ocean->getReflectionMatrix().raw()[0], 1.0f) << "the matrices stay identity";

    // The same values again mark nothing.
    const_cast<vxgl::CShaderParamBlock*>(own)->dirtyMask = 0;
    // The mask was cleared just before, so any bit set now comes from this second call. It stays
    // zero only if values are compared with the stored ones before a row is marked.
    ASSERT_TRUE(ocean->setupWater(m_water, m_view));
    EXPECT_EQ(own->dirtyMask, 0u);
    ocean->release();
}

// Sets all three targets and checks the rows and matrices that go with them, first over awkward
// refractive indices and transparencies, then against cameras built separately.
TEST_F(OceanShaderTest, TargetsSetTheirCamerasAndTerms) {
    Ocean* ocean = makeWaterShader<Ocean>();
    ASSERT_NE(ocean, nullptr);
    vxgl::S_WATER_SURFACE& w = m_water.water;
    w.reflectionTarget = target();
    w.refractionTarget = target();
    w.textures[2] = target();
    w.reflectionTermA = 0.3f;
    w.reflectionTermB = 0.7f;
    w.diffuseTransparency = 0.2f;
    ocean->setEffectFovScale(2.0f);
    // Water, no refraction (index 1), an index of -1 and a transparency of 0 all stay finite.
    const struct {
        // Reflectance at normal incidence is ((n - 1) / (n + 1)) squared. It is 0 for n = 1, and
        // at n = -1 its divisor is 0. That index and a transparency of 0 are the inputs that need
        // a guarded division.
        float index;
        float transparency;
    } cases[] = {{1.33299f, 0.5f}, {1.0f, 0.5f}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << ", transparency " << c.transparency);
        w.refractiveIndex = c.index;
        w.transparency = c.transparency;
        ASSERT_TRUE(ocean->setupWater(m_water, m_view));
        const std::vector<float> reflection = param(ocean, Ocean::PARAM_REFLECTION, 3);
        const std::vector<float> refraction = param(ocean, Ocean::PARAM_REFRACTION);
        EXPECT_TRUE(allFinite(reflection));
        EXPECT_TRUE(allFinite(refraction));
        // The two terms are stored in reverse order around the reflectance: term B comes first,
        // the reflectance second and term A third.
        EXPECT_EQ(reflection[0], 0.7f);
        EXPECT_EQ(reflection[2], 0.3f);
        // The second value is the distance of the index from 1, and the third is eight times the
        // transparency: 0.5 gives 4 and 0 gives 0.
        EXPECT_EQ(refraction[1], std::fabs(c.index - 1.0f));
        EXPECT_EQ(refraction[2], 8.0f * c.transparency);
        if (c.index == 1.0f) {
            EXPECT_EQ(reflection[1], 0.0f) << "no index change, no reflection at normal incidence";
        }
        EXPECT_EQ(param(ocean, Ocean::PARAM_REFRACTIVE_INDEX, 1)[0], c.index);
        EXPECT_EQ(param(ocean, Ocean::PARAM_TRANSPARENCY, 1)[0], c.transparency);
    }
    EXPECT_EQ(param(ocean, Ocean::PARAM_DIFFUSE_TRANSPARENCY, 1)[0], 0.2f);

    // Each matrix is the texture matrix of its camera, stored transposed.
    auto transposed = [](const vxgl::CCamera& c) {
        Matrix4 m;
        // The shader stores its matrices transposed, so the expected ones must be transposed too
        // before raw elements can be compared one by one.
        Matrix4::transpose(&m, Ocean::textureMatrixFromViewProjection(c.getViewProjection()));
        return m;
    };
    // Level 4 comes from the fixture. The field-of-view scale of 1 and, for refraction, the offset
    // of 0 are what applies when the water body sets nothing else.
    const Matrix4 mirror = transposed(Ocean::buildReflectionCamera(m_view, 4.0f, 1.0f));
    const vxgl::CCamera below = Ocean::buildRefractionCamera(m_view, 4.0f, 0.0f, 1.0f);
    vxgl::CCamera wide(m_view);
    // The effect camera is the scene camera with its field of view doubled by the scale set above.
    // The matrices are updated after the change so that the view-projection read from this camera
    // includes it.
    wide.setFov(m_view.fov * 2.0f);
    wide.updateMatrices(false, false);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(ocean->getReflectionMatrix().raw()[i], mirror.raw()[i]) << i;
        EXPECT_FLOAT_EQ(ocean->getRefractionMatrix().raw()[i], transposed(below).raw()[i]) << i;
        EXPECT_FLOAT_EQ(ocean->getEffectMatrix().raw()[i], transposed(wide).raw()[i]) << i;
    }
    const std::vector<float> eye = param(ocean, Ocean::PARAM_REFRACTION_CAMERA_POS);
    // The eye is the stretched one, not the scene camera's: from height 50 over level 4 it goes to
    // 46 times the stretch, plus 4.
    EXPECT_FLOAT_EQ(eye[1], below.eye.y());
    const std::vector<float> dir = param(ocean, Ocean::PARAM_REFRACTION_CAMERA_DIR);
    // The direction must have unit length, whatever the distance between eye and target.
    EXPECT_NEAR(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2], 1.0f, 1e-5f);
    EXPECT_TRUE(allFinite(param(ocean, Ocean::PARAM_DEPTH_TO_Z, 2)));
    ocean->release();
}

TEST_F(OceanShaderTest, AFileWithAnUnreflectedProgramDrawsItWhileTheReflectionRowIsNotAboveZero) {
    constexpr uint32_t kUnreflected = 1;
    // The arguments ask for a file with two parameter sets whose switch names set 1 as the program
    // without reflection. The -1 leaves the shoaling choice unset.
    Ocean* ocean = makeWaterShader<Ocean>(-1, true, int32_t(kUnreflected));
    ASSERT_NE(ocean, nullptr);
    EXPECT_EQ(ocean->getUnreflectedSet(), kUnreflected);
    vxgl::S_WATER_SURFACE& w = m_water.water;
    w.reflectionTermB = 0.7f;
    // The row keeps what was last written: with no reflection copy it is not written at all.
    const struct {
        bool reflectionCopy;
        float termA;
        uint32_t set;
        const char* what;
    } cases[] = {{false, 0.3f, kUnreflected, "no copy: the row as it starts, zero"},
                 {true, 0.3f, 0, "a copy and a scale: the full program"},
                 {true, 0.0f, kUnreflected, "a copy at scale zero reflects nothing"},
                 {true, -0.5f, kUnreflected, "nor below zero"},
                 {true, 0.3f, 0, "the scale back"},
                 {false, 0.0f, 0, "the copy gone: the row keeps its scale, so the full program"}};
    // The order of the cases matters, since each starts from the row the previous one left. The
    // scale goes 0, 0.3, 0, -0.5, 0.3, and the last case, having no copy, does not write its 0, so
    // 0.3 still stands and set 0 is chosen.
    for (const auto& c : cases) {
        w.reflectionTarget = c.reflectionCopy ? target() : nullptr;
        w.reflectionTermA = c.termA;
        ASSERT_TRUE(ocean->setupWater(m_water, m_view)) << c.what;
        EXPECT_EQ(ocean->getSelection(6), int32_t(c.set)) << c.what;
    }
    ocean->release();

    // Files whose second set means something else, or whose switch names no set of theirs, keep
    // the set chosen for them whatever the row holds.
    const struct {
        bool twoSets;
        int32_t unreflected;
        const char* what;
    } others[] = {{false, -1, "one set, no switch"},
                  {true, -1, "two sets, no switch"},
                  {true, 0, "the switch naming the full program"},
                  {true, 2, "the switch naming a set past the file's"},
                  {false, 1, "the switch naming a set of a one-set file"}};
    // Without a reflection target the row of a new shader stays at zero, the state in which the
    // file above changed to its other set. Staying on set 0 therefore shows that no switch is in
    // effect.
    w.reflectionTarget = nullptr;
    for (const auto& c : others) {
        Ocean* other = makeWaterShader<Ocean>(-1, c.twoSets, c.unreflected);
        ASSERT_NE(other, nullptr) << c.what;
        // Zero means no switch. To count, the named set must be above 0 and below the number of
        // sets in the file, so 2 is refused for two sets and 1 is refused for one.
        EXPECT_EQ(other->getUnreflectedSet(), 0u) << c.what;
        ASSERT_TRUE(other->setupWater(m_water, m_view)) << c.what;
        EXPECT_EQ(other->getSelection(6), 0) << c.what;
        if (c.twoSets) {
            // A set picked by the caller must also survive setupWater, so the shader may not fall
            // back to set 0 on its own.
            ASSERT_TRUE(other->setParameterSet(1)) << c.what;
            ASSERT_TRUE(other->setupWater(m_water, m_view)) << c.what;
            EXPECT_EQ(other->getSelection(6), 1) << c.what;
        }
        other->release();
    }
}

// Follows the textures from the water body through setupWater and draw to the shader's pixel
// texture entries, then checks the rows and the references that go with them.
TEST_F(OceanShaderTest, ApplyBindsTheFrameTargetsAndHeightMask) {
    TextureList frames(8);
    TextureList masks(2);
    vxgl::S_WATER_SURFACE& w = m_water.water;
    w.normalMaps = frames.get();
    w.normalMapFramesPerSecond = 1.0f;
    w.normalRepeatX = 4.0f;
    w.normalRepeatZ = 8.0f;
    w.normalMapAngle = 90.0f;
    w.reflectionTarget = target();
    w.refractionTarget = target();
    w.heightMasks = masks.get();
    w.heightMaskSizeX = 2.0f;
    w.heightMaskSizeZ = 4.0f;
    Ocean* ocean = makeWaterShader<Ocean>();
    ASSERT_NE(ocean, nullptr);
    // At one frame per second the times select frames 10 modulo 8 = 2, 8 modulo 8 = 0 and 3. The
    // mask list has two entries, so index 1 is the last valid one, 2 is just past the end and -1
    // is before the start.
    const struct {
        double time;
        int32_t frame;
        int32_t mask;
    } cases[] = {{10.5, 2, 1}, {8.0, 0, -1}, {3.25, 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        w.time = c.time;
        w.heightMaskIndex = c.mask;
        ASSERT_TRUE(ocean->setupWater(m_water, m_view));
        draw(ocean);
        // The ENTRY constants count from the first slot of this shader class, so the start of its
        // slots has to be added to reach the absolute entry.
        const uint32_t b = uint32_t(vxgl::getClassSlotStart(*ocean));
        EXPECT_EQ(ocean->getPixelTexture(b + Ocean::ENTRY_NORMAL_MAP), frames.record(c.frame));
        EXPECT_EQ(ocean->getPixelTexture(b + Ocean::ENTRY_REFLECTION), &w.reflectionTarget->getData());
        EXPECT_EQ(ocean->getPixelTexture(b + Ocean::ENTRY_REFRACTION), &w.refractionTarget->getData());
        // The water body has no effect texture in this test, so its entry is empty even though the
        // neighbouring ones are filled.
        EXPECT_EQ(ocean->getPixelTexture(b + Ocean::ENTRY_EFFECT), nullptr);
        EXPECT_EQ(ocean->getPixelTexture(b + Ocean::ENTRY_HEIGHT_MASK),
                  c.mask == 1 ? masks.record(1) : nullptr)
            << "an index outside the list leaves the entry empty";
    }
    const std::vector<float> normal = param(ocean, Ocean::PARAM_NORMAL);
    // The angle is given in degrees: 90 yields 1 and 0, its sine and cosine. The repeats are
    // stored as reciprocals, 1/4 = 0.25 and 1/8 = 0.125, which turns a division in the shader into
    // a multiplication.
    EXPECT_NEAR(normal[0], 1.0f, 1e-6f);
    EXPECT_NEAR(normal[1], 0.0f, 1e-6f);
    EXPECT_EQ(normal[2], 0.25f);
    EXPECT_EQ(normal[3], 0.125f);
    // The mask's size is stored the same way, 1/2 and 1/4, followed by two zeros.
    EXPECT_EQ(param(ocean, Ocean::PARAM_HEIGHT_MASK_UV), (std::vector<float>{0.5f, 0.25f, 0.0f, 0.0f}));
    EXPECT_EQ(param(ocean, Ocean::PARAM_WATER_LEVEL, 1)[0], 4.0f);
    // One reference belongs to the test's own list and one to the shader. Three setups with the
    // same list must not add more than that one.
    EXPECT_EQ(frames.get()->getRefCount(), 2) << "the shader holds the list";
    ocean->release();
    EXPECT_EQ(frames.get()->getRefCount(), 1) << "and lets it go with itself";
    EXPECT_EQ(masks.get()->getRefCount(), 1);
}

TEST_F(OceanShaderTest, ShoalingAlsoBindsTheHeightMaskToItsKind) {
    vxgl::CDX11Texture* mask = target();
    TextureList masks(1);
    // Replaces the list's only record with the data of a target created by the device, so the mask
    // that gets bound describes an actual texture.
    const_cast<vxgl::S_TEXTURE_DATA*>(masks.record(0))[0] = mask->getData();
    m_water.water.heightMasks = masks.get();
    m_water.water.heightMaskIndex = 0;
    // The command word that a bind to slot 12 leaves in the display list, with the slot number in
    // the top byte.
    const uint32_t bindShoalingSlot = vxgl::DLCMD_SHADER_RESOURCE | 4u << 16 | 12u << 24;
    // Only 1 turns shoaling on; the unset value -1 behaves like 0.
    for (int32_t shoaling : {-1, 0, 1}) {
        SCOPED_TRACE(shoaling);
        Ocean* ocean = makeWaterShader<Ocean>(shoaling);
        ASSERT_NE(ocean, nullptr);
        EXPECT_EQ(ocean->isShoaling(), shoaling == 1);
        ASSERT_TRUE(ocean->setupWater(m_water, m_view));
        // The cursor is read after setupWater and just before the draw, so the words examined are
        // those the draw itself recorded.
        const uint32_t* from = m_device->getCursor();
        draw(ocean);
        const std::vector<uint32_t> words(from, static_cast<const uint32_t*>(m_device->getCursor()));
        EXPECT_EQ(std::count(words.begin(), words.end(), bindShoalingSlot), shoaling == 1 ? 1 : 0);
        // Slot 12 is emptied before the shader is released, so that a mask bound in one round does
        // not carry over into the next.
        m_device->setPixelTexture(12, nullptr);
        ocean->release();
    }
}

// Uses a real water body in place of the fake one, to check that the values set through its
// setters arrive in the same rows.
TEST_F(OceanShaderTest, AWaterBodyHandsOverItsOwnValues) {
    vxgl::COcean body;
    body.setWaterLevel(6.0f);
    body.setColorV(Vector4(0.5f, 1.0f, 0.25f, 1.0f));
    body.setAlbedo(Vector4(0.1f, 0.2f, 0.3f, 1.0f));
    body.setSurfaceAlpha(0.5f);
    body.setRefractiveIndex(1.5f);
    body.setTransparency(0.25f);
    vxgl::CDX11Texture* refraction = target();
    body.setRefractionTextures(refraction, nullptr, false);
    Ocean* ocean = makeWaterShader<Ocean>();
    ASSERT_NE(ocean, nullptr);
    const vxgl::CCamera view(m_view);
    // The call goes through the interface and takes a full camera, the route for a caller that
    // does not know the concrete shader class.
    ASSERT_TRUE(static_cast<vxgl::IWaterShader*>(ocean)->setupWater(body, view));
    EXPECT_NEAR(param(ocean, Ocean::PARAM_COLOR_V, 3)[1], 0.7f, 1e-6f);
    EXPECT_EQ(param(ocean, Ocean::PARAM_ALBEDO), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.5f}));
    // From index 1.5 and transparency 0.25: the inverse of the index, |1.5 - 1| = 0.5 and 8 * 0.25
    // = 2 are the first three values.
    EXPECT_EQ(param(ocean, Ocean::PARAM_REFRACTION), (std::vector<float>{1.0f / 1.5f, 0.5f, 2.0f, -4.0f}));
    const vxgl::CCamera below = Ocean::buildRefractionCamera(m_view, 6.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(param(ocean, Ocean::PARAM_REFRACTION_CAMERA_POS)[1], below.eye.y())
        << "at the body's level";
    // The body drops the target here, since the fixture releases it in TearDown.
    body.setRefractionTextures(nullptr, nullptr, false);
    ocean->release();
}

TEST_F(OceanShaderTest, BeginLeavesEveryEntryAsItIs) {
    Ocean* ocean = makeWaterShader<Ocean>();
    ASSERT_NE(ocean, nullptr);
    // No setupWater or apply comes before this, so the entries show what begin alone leaves
    // behind.
    ASSERT_TRUE(ocean->begin());
    // The entries are compared with the unchanged marker and not with null, because null is what
    // an entry reads when it has been left empty on purpose.
    for (uint32_t n = 0; n < vxgl::CShader::kPixelTextureSlots; ++n)
        EXPECT_EQ(ocean->getPixelTexture(n), vxgl::CShader::unchangedTexture()) << n;
    ocean->end();
    ocean->release();
}

} // namespace watertest
