// The quads of the cloud puffs: the dome and its ring, the scale, culling against the clip planes,
// the corner fades, the thickness code and the vertices as written.
#include <cmath>
#include <cstring>

#include "CloudTestSupport.h"
#include "vxgl/sky/CloudParticleObject.h"
#include "vxgl/sky/CloudParticleQuads.h"
#include "vxgl/sky/CloudParticleTexture.h"

namespace {

using cloudtest::CloudDeviceTest;

constexpr float kQuadView = 1000.0f; // the ring lies at 900, fading starts at 750
// The eye is off the origin on each axis, with different values, so code that mixes world
// positions with offsets from the eye gives visibly wrong numbers.
const Vector4 kQuadEye(100.0f, 50.0f, -200.0f, 1.0f);

vxgl::S_CLOUD_PARTICLE_FIELD quadField(float scale = 1.0f) {
    return vxgl::S_CLOUD_PARTICLE_FIELD{0.0f, 0.0f, 600.0f, 800.0f, kQuadView, 1.0f, scale, 0.0f};
}

// A puff whose centre lies at (dx, dz) from the eye, of the given size, visible with alpha 1.
vxgl::S_CLOUD_PARTICLE puffAt(float dx, float dz, float size, float altitude = 0.0f, float angle = 0.0f) {
    vxgl::S_CLOUD_PARTICLE puff{};
    puff.initDefault();
    // The second entry is a z coordinate, not y. Height plays no part here, because it comes from
    // the dome when the corners are built.
    const float at[2] = {kQuadEye.getX() + dx, kQuadEye.getZ() + dz};
    puff.init(at, size, altitude, 0, angle);
    // The alpha is set by hand because no update runs in these tests, and a puff with alpha 0
    // would give no quad.
    puff.opacity = puff.targetOpacity = puff.alpha = 1.0f;
    return puff;
}

// Clip space 10,000 units wide around the origin, so the test puffs lie inside the view.
Matrix4 quadViewProjection() {
    Matrix4 m = Matrix4::identity();
    // The last diagonal entry stays 1, so w is 1 and a coordinate of 10,000 falls exactly on a
    // side plane.
    for (int i = 0; i < 3; ++i)
        m.at(i, i) = 1e-4f;
    return m;
}

float quadDot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

class CloudParticleQuadsTest : public CloudDeviceTest {
protected:
    void SetUp() override {
        CloudDeviceTest::SetUp();
        m_textures = m_device->createTexContext(1);
        // The cell covers u from 0.25 to 0.75 and v from 0.5 to 1. The uneven rectangle makes
        // swapped or mirrored texture coordinates show up.
        const vxgl::S_CLOUD_PARTICLE_CELL cell = {0.25f, 0.5f, 0.75f, 1.0f, 0, {}};
        // With one cell in the atlas, 0 is the only valid cell index; the test of unseen puffs
        // uses 1 as the first one out of range.
        m_atlas = vxgl::CCloudParticleTexture::create(m_textures, 1, &cell, &m_allocator);
        ASSERT_NE(m_atlas, nullptr);
    }
    void TearDown() override {
        // The atlas is released before the texture context it was made from, and both before the
        // device goes down with the base class.
        m_atlas->release();
        m_textures->release();
        CloudDeviceTest::TearDown();
    }
    bool build(const vxgl::S_CLOUD_PARTICLE& puff, const vxgl::S_CLOUD_PARTICLE_FIELD& f, float thickness = 1.0f,
               bool facing = false) {
        return vxgl::buildQuad(puff, m_out, quadViewProjection(), kQuadEye, f, *m_atlas, thickness, facing);
    }

    vxgl::CDX11TexContext* m_textures = nullptr;
    vxgl::CCloudParticleTexture* m_atlas = nullptr;
    // The array starts at zero for each test, since every test gets a fresh fixture. The check
    // that nothing was written relies on this.
    vxgl::S_CLOUD_PARTICLE_VERTEX m_out[4] = {};
};

TEST(CloudParticleQuadsGeometryTest, TheDomeFallsFromItsPeakAndPullsFarCornersOntoTheRing) {
    const float ring = 0.9f * kQuadView;
    // The 1.0 is the altitude passed to puffAt below. With the ring at 900 the peak is 0.18 x 900
    // = 162; at altitude 0 it would be 90.
    const float peak = (0.1f + 0.08f * 1.0f) * ring;
    struct Case {
        float distance;
        float expectedDistance;
        float expectedHeight;
    };
    // The height falls with the square of the distance: 162 - 0.1 x 900 = 72 on the ring. At 1800
    // it would be 162 - 360 = -198, and pulling the corner back to 900 halves the height too, to
    // -99, so the corner keeps its direction from the eye.
    const Case cases[] = {
        {0.0f, 0.0f, peak},
        {ring, ring, peak - 0.1f * ring},                                    // on the ring: kept
        {2.0f * ring, ring, (4.0f * ring * ring * -0.1f / ring + peak) / 2}, // beyond: scaled alike
    };
    for (const Case& c : cases) {
        // A puff of size 0 has all four corners at its centre.
        const vxgl::S_CLOUD_PARTICLE puff = puffAt(c.distance, 0.0f, 0.0f, 1.0f);
        Vector4 corners[4];
        vxgl::buildCorners(puff, quadField(), kQuadEye, corners);
        for (const Vector4& corner : corners) {
            EXPECT_NEAR(corner.getX() - kQuadEye.getX(), c.expectedDistance, 1e-2f) << "distance " << c.distance;
            EXPECT_NEAR(corner.getY() - kQuadEye.getY(), c.expectedHeight, 1e-2f) << "distance " << c.distance;
            EXPECT_NEAR(corner.getZ(), kQuadEye.getZ(), 1e-3f);
            EXPECT_EQ(corner.w(), kQuadEye.w());
        }
    }
}

TEST(CloudParticleQuadsGeometryTest, TheScaleDrawsTheCornersTowardTheirCentreAndNeverToAPoint) {
    const vxgl::S_CLOUD_PARTICLE puff = puffAt(100.0f, 50.0f, 40.0f, 0.5f, 0.3f);
    Vector4 whole[4];
    vxgl::buildCorners(puff, quadField(1.0f), kQuadEye, whole);
    // The mean of the four unscaled corners serves as the fixed point: scaling must move each
    // corner along the line to this centre and leave the centre itself in place.
    float centre[3] = {};
    for (const Vector4& corner : whole)
        for (int i = 0; i < 3; ++i)
            centre[i] += corner.raw()[i] / 4.0f;
    // A scale of 0.5 is used as given, while 0 and -3 both end at the minimum scale. The quad
    // therefore never collapses to a point, which would leave no edges to build a frame from, nor
    // turns inside out.
    for (const auto& [scale, factor] : {std::pair{0.5f, 0.5f}, std::pair{0.0f, vxgl::kCloudQuadMinScale},
                                        std::pair{-3.0f, vxgl::kCloudQuadMinScale}}) {
        Vector4 scaled[4];
        vxgl::buildCorners(puff, quadField(scale), kQuadEye, scaled);
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(scaled[k].raw()[i], centre[i] + (whole[k].raw()[i] - centre[i]) * factor, 1e-3f)
                    << "scale " << scale << " corner " << k;
    }
}

TEST(CloudParticleQuadsGeometryTest, AQuadIsCulledOnlyWhenEveryCornerLiesBeyondOneSamePlane) {
    // The tests use an identity matrix and w is 1, so these numbers are clip coordinates already:
    // x and y are inside from -1 to 1, and the default z of 0.5 lies between the near and far
    // planes.
    const auto corners = [](std::initializer_list<std::pair<float, float>> xy, float z = 0.5f) {
        std::vector<Vector4> out;
        for (const auto& [x, y] : xy)
            out.emplace_back(x, y, z, 1.0f);
        return out;
    };
    struct Case {
        const char* what;
        std::vector<Vector4> quad;
        bool visible;
    };
    // The frustum corner case has two points beyond the right plane and two above the top, so no
    // single plane rejects all four. The quad is kept although no corner is inside: the cull may
    // keep an unseen quad but must not drop a visible one.
    const Case cases[] = {
        {"inside", corners({{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}}), true},
        {"left of the left plane", corners({{-2, 0}, {-3, 0}, {-2, 1}, {-5, -1}}), false},
        {"above the top plane", corners({{0, 2}, {1, 3}, {-1, 2}, {0, 9}}), false},
        {"behind the far plane", corners({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 2.0f), false},
        {"across a frustum corner", corners({{2, 0}, {3, 0.5f}, {0, 2}, {0.5f, 3}}), true},
        {"across the left plane", corners({{-2, 0}, {-3, 0}, {0, 0}, {-5, 0}}), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vxgl::isQuadVisible(Matrix4::identity(), c.quad.data()), c.visible) << c.what;
}

TEST(CloudParticleQuadsGeometryTest, CornersFadeBetweenThreeAndFourQuartersOfTheRingAndThicknessIsCoded) {
    // The offsets lie 700, 750, 825 and 900 from the eye, which is before the fade, at its start,
    // half-way through it and at its end. They point along different axes and one is negative, so
    // only the distance can matter.
    const float flat[4][2] = {{700.0f, 0.0f}, {0.0f, 750.0f}, {825.0f, 0.0f}, {0.0f, -900.0f}};
    uint8_t bytes[4];
    // The return value is the sum of the four codes, so it is 0 exactly when all of them are.
    // Half-way through the band 0.75 of the alpha is left and not 0.5, so the fade is not linear.
    const uint32_t sum = vxgl::cornerFades(flat, kQuadView, 0.8f, bytes);
    EXPECT_EQ(bytes[0], 204) << "0.8 x 255, truncated";
    EXPECT_EQ(bytes[1], 204);
    EXPECT_EQ(bytes[2], 153) << "half-way into the band: (1 - 0.25) x 0.8 x 255";
    EXPECT_EQ(bytes[3], 0) << "on the ring";
    EXPECT_EQ(sum, 204u + 204u + 153u);

    struct Code {
        float thickness;
        float altitude;
        uint8_t code;
    };
    // The code is not proportional to the thickness: 1 gives 50, where a straight line up to 254
    // at 31 would give about 8. Inputs of 90 and -4 come out like the limits 31 and 0.
    for (const Code& c : {Code{31.0f, 0.0f, 254}, Code{1.0f, 0.0f, 50}, Code{0.0f, 0.0f, 0}, Code{90.0f, 0.0f, 254},
                          Code{-4.0f, 0.5f, 0}})
        EXPECT_EQ(vxgl::cloudThicknessCode(c.thickness, c.altitude), c.code) << "thickness " << c.thickness;
}

TEST_F(CloudParticleQuadsTest, VerticesCarryTheCellTheCornerCodesAndAUnitFrame) {
    const vxgl::S_CLOUD_PARTICLE puff = puffAt(300.0f, 200.0f, 60.0f, 0.0f, 0.7f);
    ASSERT_TRUE(build(puff, quadField(), 31.0f));
    struct Expected {
        float u, v;
        uint8_t codeU, codeV;
    };
    // The vertices 0 and 1 share u, and 0 and 2 share v, so 1 and 2 are opposite corners, the
    // diagonal shared by both triangles of the index pattern. The codes follow the corner and not
    // the texture value: the larger u goes with 218, but so does the smaller v.
    const Expected expected[4] = {{0.75f, 0.5f, 218, 218}, {0.75f, 1.0f, 218, 37}, {0.25f, 0.5f, 37, 218},
                                  {0.25f, 1.0f, 37, 37}};
    Vector4 corners[4];
    vxgl::buildCorners(puff, quadField(), kQuadEye, corners);
    for (int k = 0; k < 4; ++k) {
        const vxgl::S_CLOUD_PARTICLE_VERTEX& vertex = m_out[k];
        EXPECT_EQ(vertex.texCoord[0], expected[k].u) << "vertex " << k;
        EXPECT_EQ(vertex.texCoord[1], expected[k].v) << "vertex " << k;
        // The packed word holds four bytes from the lowest up: the u code, the v code, the
        // thickness and the faded alpha. The order must match what the shader unpacks.
        EXPECT_EQ(vertex.packed & 0xFF, expected[k].codeU) << "vertex " << k;
        EXPECT_EQ(vertex.packed >> 8 & 0xFF, expected[k].codeV) << "vertex " << k;
        EXPECT_EQ(vertex.packed >> 16 & 0xFF, 254u) << "thickness 31 at altitude 0";
        EXPECT_EQ(vertex.packed >> 24, 255u) << "well inside the fade ring";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(vertex.position[i], corners[k].raw()[i]);
        EXPECT_NEAR(quadDot(vertex.normal, vertex.normal), 1.0f, 1e-5f);
        EXPECT_NEAR(quadDot(vertex.tangent, vertex.tangent), 1.0f, 1e-5f);
        EXPECT_NEAR(quadDot(vertex.normal, vertex.tangent), 0.0f, 1e-5f);
    }
    // The dome normal points down and back toward the eye along the puff's bearing.
    EXPECT_LT(m_out[0].normal[1], 0.0f);
    // The ratio gives the bearing but is the same for the opposite direction, so the sign check
    // that follows is needed to show that the normal points back toward the eye.
    EXPECT_NEAR(m_out[0].normal[0] / m_out[0].normal[2], 300.0f / 200.0f, 1e-4f);
    EXPECT_LT(m_out[0].normal[0], 0.0f);
    // The facing normal points from the quad's centre at the eye.
    ASSERT_TRUE(build(puff, quadField(), 31.0f, true));
    float toEye[3] = {};
    for (int i = 0; i < 3; ++i) {
        for (const Vector4& corner : corners)
            toEye[i] -= corner.raw()[i] / 4.0f;
        toEye[i] += kQuadEye.raw()[i];
    }
    // The normal has length 1, so after dividing by the length of toEye the product is the cosine
    // between the two. A value of 1 means the same direction; a normal pointing away would give
    // -1.
    EXPECT_NEAR(quadDot(m_out[0].normal, toEye) / std::sqrt(quadDot(toEye, toEye)), 1.0f, 1e-5f);
}

TEST_F(CloudParticleQuadsTest, APuffRightAboveTheEyeFacesStraightDown) {
    // Straight overhead the horizontal offset is zero and there is no bearing to normalise. The
    // normal has to be exactly (0, -1, 0), so the components are compared without tolerance and a
    // NaN would fail.
    ASSERT_TRUE(build(puffAt(0.0f, 0.0f, 60.0f, 0.0f, 0.0f), quadField()));
    EXPECT_EQ(m_out[0].normal[0], 0.0f);
    EXPECT_EQ(m_out[0].normal[1], -1.0f);
    EXPECT_EQ(m_out[0].normal[2], 0.0f);
    // Angle 0: the rotated direction (sin, 0, -cos) is the tangent.
    EXPECT_NEAR(m_out[0].tangent[2], -1.0f, 1e-6f);
}

TEST_F(CloudParticleQuadsTest, NothingIsWrittenForUnseenPuffs) {
    const vxgl::S_CLOUD_PARTICLE_VERTEX untouched[4] = {};
    vxgl::S_CLOUD_PARTICLE faded = puffAt(100.0f, 0.0f, 60.0f);
    faded.alpha = 0.0f;
    EXPECT_FALSE(build(faded, quadField())) << "alpha 0, though inside the view";
    // A corner lies about 42 from the centre, half of 60 times the square root of 2, so even the
    // nearest is more than 950 from the eye and past the ring at 900.
    EXPECT_FALSE(build(puffAt(1000.0f, 0.0f, 60.0f), quadField())) << "every flat corner past 0.9 of the view range";
    vxgl::S_CLOUD_PARTICLE stray = puffAt(100.0f, 0.0f, 60.0f);
    stray.cell = 1;
    EXPECT_FALSE(build(stray, quadField())) << "a cell the atlas does not have";
    // One comparison covers all three refusals, because the array is never cleared between them. A
    // rejected puff must leave the caller's vertices untouched.
    EXPECT_EQ(std::memcmp(m_out, untouched, sizeof m_out), 0);
}

} // namespace
