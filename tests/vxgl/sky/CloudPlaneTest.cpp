// The cloud plane: its grid as written into the buffers, the dome, the density fade, the layers'
// scales, winds and wrapping, the bounds, clones and refused grids.
#include <cmath>
#include <cstring>

#include "CloudTestSupport.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/sky/CloudPlane.h"

namespace {

using cloudtest::CloudDeviceTest;

// The cell size serves for both x and z. With the defaults, 16 x 16 cells make a sheet 64000 on a
// side, the figure behind most of the numbers below.
vxgl::S_CLOUD_PLANE_DESC planeDesc(uint32_t w, uint32_t h, uint32_t layers = 2, float range = 80000.0f,
                              float cell = 4000.0f) {
    return vxgl::S_CLOUD_PLANE_DESC{w, h, layers, range, 0.0f, 0.0f, cell, cell};
}

class CloudPlaneTest : public CloudDeviceTest {
protected:
    // The planes go first, because the base class then expects no cloud blocks to be left and
    // releases the device they were made on.
    void TearDown() override {
        for (vxgl::CResource* held : m_held)
            held->release();
        CloudDeviceTest::TearDown();
    }
    // m_held takes over the reference, so tests must not release what they get from here. A failed
    // creation is reported and returned as null, since gtest's fatal assertions cannot be used in
    // a function that returns a value.
    vxgl::CCloudPlane* plane(const vxgl::S_CLOUD_PLANE_DESC& d, vxgl::CDX11TexContext* textures = nullptr) {
        vxgl::CCloudPlane* made = vxgl::CCloudPlane::create(d, textures, m_device, &m_allocator);
        EXPECT_NE(made, nullptr);
        if (made != nullptr)
            m_held.push_back(made);
        return made;
    }
    // Reads the whole buffer as 16-bit indices, so comparing the result also shows that the buffer
    // holds nothing beyond the strip.
    std::vector<uint16_t> indices(const vxgl::CCloudPlane& p) {
        const std::vector<uint8_t> bytes = bytesOf(p.getIndexStream()->getBuffer());
        std::vector<uint16_t> out(bytes.size() / 2);
        std::memcpy(out.data(), bytes.data(), out.size() * 2);
        return out;
    }
    std::vector<float> vertices(const vxgl::CCloudPlane& p) {
        const std::vector<uint8_t> bytes = bytesOf(p.getVertexStream()->getBuffer());
        std::vector<float> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }
    std::vector<vxgl::CResource*> m_held;
};

TEST_F(CloudPlaneTest, TheGridIsOneStripFromTheLastColumnDownWithJoinsBetweenBands) {
    vxgl::CCloudPlane* one = plane(planeDesc(1, 1));
    // Two floats a vertex, x then z in whole cells, row by row: vertex number = z * (cells across
    // + 1) + x.
    EXPECT_EQ(vertices(*one), (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}));
    EXPECT_EQ(indices(*one), (std::vector<uint16_t>{1, 3, 0, 2}));
    vxgl::CCloudPlane* two = plane(planeDesc(2, 2));
    // The first band is 2 5 1 4 0 3 and the second 5 8 4 7 3 6. The join repeats 3, the last index
    // of the first band, and 5, the first of the second, so the triangles between the bands have
    // no area. That makes 6 + 2 + 6 = 14 indices.
    EXPECT_EQ(indices(*two), (std::vector<uint16_t>{2, 5, 1, 4, 0, 3, 3, 5, 5, 8, 4, 7, 3, 6}));
    EXPECT_EQ(two->getIndexCount(), 14u);
    EXPECT_EQ(two->getVertexDeclaration()->getElementCount(), 1u);
    EXPECT_EQ(two->getLayer(1).textureIndex, 1);
    EXPECT_EQ(two->getLayer(1).bindingWord, 129);

    // 256 x 256 vertices have 65535 as their highest index, the largest that 16 bits hold. One
    // more column gives 257 x 256 = 65792 vertices, which is refused below.
    EXPECT_NE(plane(planeDesc(255, 255)), nullptr) << "65536 vertices";
    for (const vxgl::S_CLOUD_PLANE_DESC& refused : {planeDesc(256, 255), planeDesc(0, 4), planeDesc(4, 0), planeDesc(2, 2, 0), planeDesc(2, 2, 3)})
        EXPECT_EQ(vxgl::CCloudPlane::create(refused, nullptr, m_device, &m_allocator), nullptr)
            << refused.cellsX << " x " << refused.cellsZ << ", " << refused.layerCount << " layers";
    EXPECT_EQ(vxgl::CCloudPlane::create(planeDesc(2, 2), nullptr, nullptr, &m_allocator), nullptr);
}

TEST_F(CloudPlaneTest, TheDomePeaksOverTheCentreAndReachesZeroAtItsRim) {
    vxgl::CCloudPlane* sheet = plane(planeDesc(16, 16));
    sheet->setHeight(0.0f);
    // The peak over the height is 0.12 of the range: 0.12 x 80000 = 9600.
    EXPECT_FLOAT_EQ(sheet->getPeak(), 9600.0f);
    EXPECT_NEAR(sheet->heightAt(std::sqrt(1.2f) * 80000.0f, 0.0f), 0.0f, 0.05f);
    // The rim lies at about 87635.6, so this point is some 0.4 outside it and the tolerance is
    // wider.
    EXPECT_NEAR(sheet->heightAt(87636.0f, 0.0f), 0.0f, 0.5f);
    sheet->setHeight(2000.0f);
    // The height adds to the peak, 9600 + 2000, but the rim stays at the same distance. The dome
    // is therefore stretched and not simply lifted.
    EXPECT_FLOAT_EQ(sheet->getPeak(), 11600.0f);
    EXPECT_NEAR(sheet->heightAt(0.0f, std::sqrt(1.2f) * 80000.0f), 0.0f, 0.05f) << "any height keeps the rim";

    sheet->centreOn(1000.0f, 500.0f, 2000.0f);
    // The grid is 16 x 4000 = 64000 wide, so its origin lies half of that, 32000, before the
    // centre on both axes.
    EXPECT_EQ(sheet->getOriginX(), 1000.0f - 32000.0f);
    EXPECT_EQ(sheet->getOriginZ(), 2000.0f - 32000.0f);
    EXPECT_EQ(sheet->getHeight(), 500.0f);
    Vector4 minimum, maximum;
    sheet->getBounds(Vector4(0.0f, 0.0f, 0.0f, 1.0f), minimum, maximum);
    // The grid spans x from -31000 to 33000 and z from -30000 to 34000. The point (0, 0) lies
    // inside without being the centre, and that is enough for the peak to be the upper bound.
    EXPECT_EQ(maximum.getY(), sheet->getPeak()) << "a point over the grid";
    EXPECT_EQ(minimum.getX(), -31000.0f);
    EXPECT_EQ(maximum.getZ(), 34000.0f);
    // x = -41000 is 10000 short of the edge at -31000, while z = 0 is within the grid. The dome is
    // measured from the given point, so its highest part over the grid is at the nearest edge.
    sheet->getBounds(Vector4(-41000.0f, 0.0f, 0.0f, 1.0f), minimum, maximum);
    EXPECT_EQ(maximum.getY(), sheet->heightAt(10000.0f, 0.0f)) << "10000 left of the grid";
}

// The view of a camera at `eye` pitched by `pitch` degrees (up positive) towards +z.
Matrix4 pitchedView(const Vector3& eye, float pitch, float fovDegrees, float farPlane) {
    // The target lies one unit from the eye. A pitch past 90 degrees makes the cosine negative, so
    // 150 looks up towards -z. At exactly 90 either way the view would be parallel to the up
    // vector and the matrix would break down, which is why the steepest case below is -89.
    const float radians = pitch * 3.14159265f / 180.0f;
    Matrix4 view, projection, viewProjection;
    const Vector3 at(eye.getX(), eye.getY() + std::sin(radians), eye.getZ() + std::cos(radians));
    Matrix4::lookAtRH(&view, eye, at, Vector3(0.0f, 1.0f, 0.0f));
    Matrix4::perspectiveFovRH(&projection, fovDegrees * 3.14159265f / 180.0f, 16.0f / 9.0f, 1.0f, farPlane);
    Matrix4::multiply(&viewProjection, view, projection);
    return viewProjection;
}

TEST_F(CloudPlaneTest, TheDomeMayShowUnlessAllOfItLiesBeyondOneSideOfTheView) {
    // The field's plane: 16 x 16 cells of 4000 at a range of 60000, centred 15000 over the eye;
    // seen from the eye, the middle of its front edge lies 28 degrees over the horizon.
    vxgl::CCloudPlane* sheet = plane(planeDesc(16, 16, 2, 60000.0f));
    const Vector3 eye(500.0f, 100.0f, -300.0f);
    struct Case {
        float pitch;
        float fov;
        bool shows;
        const char* what;
    };
    // The top edge of the view lies at pitch + fov / 2, to be held against the 28 degrees of the
    // dome's front edge: 0 + 30 reaches it, while 0 + 15 and -10 + 22.5 do not. The far plane is
    // at 1000 and that edge 32000 away, so lying beyond the far plane must not count as hidden.
    for (const Case& c : {Case{30.0f, 45.0f, true, "looking up, the far plane far nearer than the dome"},
                          Case{0.0f, 60.0f, true, "the horizon, the view's top edge 30 degrees up"},
                          Case{0.0f, 30.0f, false, "the horizon, the top edge 15 degrees up"},
                          Case{-10.0f, 45.0f, false, "looking down a little"},
                          Case{-60.0f, 45.0f, false, "looking down onto the ground"},
                          Case{-90.0f + 1.0f, 45.0f, false, "straight down"},
                          Case{180.0f - 30.0f, 45.0f, true, "looking back and up"}})
        EXPECT_EQ(sheet->mayShowCentredOn(eye.getX(), eye.getY() + 15000.0f, eye.getZ(), 60000.0f,
                                          pitchedView(eye, c.pitch, c.fov, 1000.0f)),
                  c.shows)
            << c.what;
    // The eye high above the dome sees it below when looking down.
    EXPECT_TRUE(sheet->mayShowCentredOn(eye.getX(), eye.getY() - 60000.0f, eye.getZ(), 60000.0f,
                                        pitchedView(eye, -60.0f, 45.0f, 1000.0f)));
    // What cannot be told answers that it may show: no range, a view of no size, values that are
    // not finite.
    const Matrix4 down = pitchedView(eye, -60.0f, 45.0f, 1000.0f);
    // The same view and centre hide the dome at a range of 60000 in the table above, so the answer
    // here comes from the range alone.
    EXPECT_TRUE(sheet->mayShowCentredOn(eye.getX(), eye.getY() + 15000.0f, eye.getZ(), 0.0f, down));
    Matrix4 nothing = Matrix4::identity();
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            nothing.at(r, col) = 0.0f;
    // A matrix of zeros sends every point to the same place with w = 0, so no side of the view can
    // be told from it.
    EXPECT_TRUE(sheet->mayShowCentredOn(eye.getX(), eye.getY() + 15000.0f, eye.getZ(), 60000.0f, nothing));
    EXPECT_TRUE(sheet->mayShowCentredOn(eye.getX(), INFINITY, eye.getZ(), 60000.0f, down));
}

TEST_F(CloudPlaneTest, DensityFadesToItsTargetAndHoldsTheLayersWhenZero) {
    // One cell of size 1 makes the sheet 1 wide, so with a layer scale of 1 a wind is also the
    // speed in offset per second.
    vxgl::CCloudPlane* sheet = plane(planeDesc(1, 1, 2, 80000.0f, 1.0f));
    // With true the density jumps to the value; with false the value is a target that update
    // approaches.
    sheet->setDensity(0.5f, true);
    sheet->setDensity(1.0f, false);
    sheet->update(1.0f);
    // The fade runs at 0.2 a second. The next 3 seconds would carry 0.7 to 1.3, so the density has
    // to stop at 1.
    EXPECT_FLOAT_EQ(sheet->getDensity(), 0.7f);
    sheet->update(3.0f);
    EXPECT_EQ(sheet->getDensity(), 1.0f) << "never past the target";

    sheet->setLayerWind(-0.95f, 0.5f, 0);
    sheet->update(1.0f);
    // Offsets move against the wind: 0 - (-0.95) x 1 = 0.95.
    EXPECT_FLOAT_EQ(sheet->getLayer(0).offset[0], 0.95f);
    EXPECT_FLOAT_EQ(sheet->getLayer(0).offset[1], -0.5f);
    EXPECT_EQ(sheet->getNoiseOffset(0)[0], 0.0f) << "noise factors of 1 hold the noise";
    sheet->setLayerWind(-0.1f, 0.5f, 0);
    sheet->update(1.0f);
    // 0.95 + 0.1 = 1.05 passes 1 and comes back as 0.05, while the other axis, -0.5 - 0.5, lands
    // on -1 exactly and does not wrap.
    EXPECT_NEAR(sheet->getLayer(0).offset[0], 0.05f, 1e-6f) << "1.05 wraps once";
    EXPECT_FLOAT_EQ(sheet->getLayer(0).offset[1], -1.0f) << "-1 itself is kept";

    // The wind is still set, so an update that kept scrolling would move the offset on to 0.15.
    sheet->setDensity(0.0f, true);
    sheet->update(1.0f);
    EXPECT_NEAR(sheet->getLayer(0).offset[0], 0.05f, 1e-6f) << "density 0 stops the scrolling";
}

TEST_F(CloudPlaneTest, LayerScalesCarryTheirSpeedsAlong) {
    vxgl::CCloudPlane* sheet = plane(planeDesc(16, 16));
    sheet->setLayerScale(1, 2.0f, 2.0f);
    sheet->setLayerWind(640.0f, -320.0f, 1);
    EXPECT_FLOAT_EQ(sheet->getLayer(1).speed[0], 0.02f) << "640 / 64000 x 2";
    sheet->setLayerScale(1, 4.0f, 4.0f);
    // The speed is multiplied by new scale / old scale: 0.02 x 4 / 2 = 0.04. On the other axis
    // -320 / 64000 x 2 = -0.01 becomes -0.02.
    EXPECT_FLOAT_EQ(sheet->getLayer(1).speed[0], 0.04f);
    EXPECT_FLOAT_EQ(sheet->getLayer(1).speed[1], -0.02f);

    sheet->setLayerScale(1, 0.0f, 4.0f);
    EXPECT_EQ(sheet->getLayer(1).speed[0], 0.0f);
    // Wind set while the scale is 0 gives a speed of 0, and a later scale does not bring it back.
    // The wind has to be set again after the scale has left 0.
    sheet->setLayerWind(640.0f, -320.0f, 1);
    sheet->setLayerScale(1, 3.0f, 4.0f);
    EXPECT_EQ(sheet->getLayer(1).scale[0], 3.0f);
    EXPECT_EQ(sheet->getLayer(1).speed[0], 0.0f) << "from a scale of 0 there is no ratio; the speed stays finite";
    // A copy by value, to compare with after the calls on layers 2 and 5. The layer is the first
    // argument of setLayerScale but the last of setLayerWind.
    const vxgl::S_CLOUD_LAYER before = sheet->getLayer(1);
    sheet->setLayerScale(2, 8.0f, 8.0f);
    sheet->setLayerWind(1.0f, 1.0f, 5);
    EXPECT_EQ(std::memcmp(&sheet->getLayer(1), &before, sizeof before), 0) << "no such layer";
    sheet->setLayer(0, 5.0f, 6.0f, 1, 200);
    EXPECT_EQ(sheet->getLayer(0).scale[1], 6.0f);
    EXPECT_EQ(sheet->getLayer(0).bindingWord, 200);
}

TEST_F(CloudPlaneTest, ACloneSharesTheBuffersAndTakesTheValuesButNotColourOrHeight) {
    vxgl::CDX11TexContext* textures = m_device->createTexContext(2);
    vxgl::CCloudPlane* sheet = plane(planeDesc(4, 4), textures);
    // One reference is the test's and one the plane's; the clone adds a third.
    EXPECT_EQ(textures->getRefCount(), 2);
    sheet->setHeight(700.0f);
    sheet->setColour(0.1f, 0.2f, 0.3f, 0.4f);
    sheet->setAttenuationScale(3.0f);
    sheet->setLayerWind(6400.0f, 0.0f, 0);
    sheet->update(1.0f);
    vxgl::CCloudPlane* copy = sheet->clone();
    ASSERT_NE(copy, nullptr);
    m_held.push_back(copy);
    EXPECT_EQ(copy->getVertexStream(), sheet->getVertexStream());
    EXPECT_EQ(copy->getIndexStream(), sheet->getIndexStream());
    EXPECT_EQ(copy->getTexContext(), textures);
    EXPECT_EQ(textures->getRefCount(), 3);
    // The peak is copied although the height is not, so the clone keeps 9600 + 700 = 10300 while
    // its height reads 0.
    EXPECT_EQ(copy->getPeak(), sheet->getPeak());
    EXPECT_EQ(copy->getAttenuationScale(), 3.0f);
    EXPECT_EQ(copy->getLayer(0).offset[0], sheet->getLayer(0).offset[0]);
    EXPECT_EQ(copy->getHeight(), 0.0f);
    EXPECT_EQ(copy->getColour().getX(), 1.0f);
    // Drops the test's own reference; both planes hold theirs until TearDown releases them.
    textures->release();
}

} // namespace
