// Cluster light culling: the slice distances, the buffer layout and the process's cluster-light
// state, and the culling shader's grid, pass parameters, bindings and camera checks recorded on a
// graphics device.
#include "../shader/ShaderDeviceFixture.h"
#include "../dx11/Dx11TestSupport.h"
#include "../shader/ShaderTestSupport.h"

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/material/ClusterLightCulling.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

#include "platform/display/GpuDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Culling = vxgl::CClusterLightCullingShader;

// Slice 0 spans from the near distance to the start of the cluster range; the remaining slices
// divide that range by a constant ratio.
TEST(ClusterSliceDistancesTest, ExponentialBetweenTheClusterRangeAndShortCounts) {
    float values[vxgl::kMaxClusterSlices + 1] = {};
    vxgl::computeSliceDistances(values, 16, 10.0f, 500.0f, 50000.0f);
    EXPECT_EQ(values[0], 10.0f);
    EXPECT_EQ(values[1], 500.0f);
    EXPECT_EQ(values[16], 50000.0f);
    // 16 slices leave 15 steps between 500 and 50000, so each boundary is 100^(1/15), about 1.36
    // times the one before.
    const float ratio = std::pow(100.0f, 1.0f / 15.0f);
    for (int i = 2; i <= 16; ++i)
        EXPECT_NEAR(values[i] / values[i - 1], ratio, 1e-4f) << i;

    float one[3] = {-1.0f, -1.0f, -1.0f};
    // With one slice the step count, slices - 1, would be 0, so boundary 1 goes straight to the
    // far end and the 500 is not used. The -1 after it guards against a write too many.
    vxgl::computeSliceDistances(one, 1, 10.0f, 500.0f, 900.0f);
    EXPECT_EQ(one[1], 900.0f) << "one slice: the far end only, no spacing";
    EXPECT_EQ(one[2], -1.0f);
    float none[2] = {-1.0f, -1.0f};
    // Zero slices still write the near distance, so the output array needs room for at least one
    // float.
    vxgl::computeSliceDistances(none, 0, 10.0f, 500.0f, 900.0f);
    EXPECT_EQ(none[0], 10.0f);
    EXPECT_EQ(none[1], -1.0f);
}

// Checks the pure layout and geometry functions, which need no device.
TEST(ClusterLayoutTest, ElementsExtraAttributesAndSpotSpheres) {
    // 3840 clusters take 4 header elements each in 16-bit form, 15360 in all, and 2 in 32-bit
    // form, 7680. In this layout the pool is shared and added once.
    EXPECT_EQ(vxgl::clusterIndexElements(20, 12, 16, false, 1000000, false), 15360u + 1000000u);
    EXPECT_EQ(vxgl::clusterIndexElements(20, 12, 16, false, 0, true), 7680u);
    // Fixed: a 4-byte header and the pool per cluster.
    EXPECT_EQ(vxgl::clusterIndexElements(2, 1, 1, true, 10, true), 22u) << "32-bit: one header element";
    EXPECT_EQ(vxgl::clusterIndexElements(2, 1, 1, true, 10, false), 24u) << "16-bit: two header elements";
    // The product is about 2.7 * 10^17, far past 32 bits. The result 0 stands for a size that
    // cannot be made, so callers must not take it for an empty layout.
    EXPECT_EQ(vxgl::clusterIndexElements(65535, 65535, 64, true, 1000000, true), 0u) << "too large for a buffer";

    struct AttributeCase {
        int32_t a;
        bool o;
        int32_t size, curve, occlusion, extra;
    };
    // The attributes present are packed without gaps in the order curve, occlusion, extra, and -1
    // marks a missing one. With 0x88 and occlusion the offsets are 0, 1, 2 and the size 3; with 3
    // and no occlusion the extra moves down to 0.
    const AttributeCase cases[] = {
        {134, false, 1, 0, -1, -1}, {0, true, 2, 0, 1, -1},   {3, false, 1, -1, -1, 0},
        {0x88, true, 3, 0, 1, 2},   {1, false, 0, -1, -1, -1}, {1, true, 1, -1, 0, -1},
    };
    for (const AttributeCase& c : cases) {
        EXPECT_EQ(vxgl::getExAttributeSize(c.a, c.o), c.size) << c.a;
        // The curve comes first when present, so its offset does not depend on the occlusion flag
        // and the function does not take it.
        EXPECT_EQ(vxgl::getExAttributeCurveOffset(c.a), c.curve) << c.a;
        EXPECT_EQ(vxgl::getExAttributeOcclusionOffset(c.a, c.o), c.occlusion) << c.a;
        EXPECT_EQ(vxgl::getExAttributeExtraOffset(c.a, c.o), c.extra) << c.a;
    }

    const Vector3 at(1.0f, 2.0f, 3.0f), down(0.0f, -1.0f, 0.0f);
    // The angle is the full cone angle. At 150 degrees a sphere through the tip and the rim would
    // have radius 10 / (2 cos 75), about 19.3, so the sphere around the light with the range as
    // radius is the smaller one.
    const Vector4 wide = vxgl::computeSpotBoundingSphere(at, down, 10.0f, 150.0f * 3.14159265f / 180.0f);
    EXPECT_EQ(wide[3], 10.0f);
    EXPECT_EQ(wide[1], 2.0f);
    // At 90 degrees the radius is 10 / (2 cos 45), about 7.07, and the centre moves that far along
    // the direction, from y = 2 to about -5.07. The tip and the rim then both lie on the sphere.
    const Vector4 narrow = vxgl::computeSpotBoundingSphere(at, down, 10.0f, 3.14159265f / 2.0f);
    EXPECT_NEAR(narrow[3], 10.0f / std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(narrow[1], 2.0f - narrow[3], 1e-4f);
}

// Supplies a perspective camera, a two-pass shader with one parameter set per projection kind, and
// counts of the commands recorded on the device.
class ClusterLightCullingTest : public materialtest::ShaderDeviceFixture {
protected:
    void placeCamera() override {
        m_camera.view = Matrix4::identity();
        m_camera.projection = Matrix4::identity();
        // The x scale of 2 lets the grid test recognise the inverse projection by its 0.5.
        m_camera.projection.at(0, 0) = 2.0f;
        m_camera.nearPlane = 10.0f;
        m_camera.farPlane = 100000.0f;
        m_camera.fov = 1.0f;
        m_camera.aspect = 16.0f / 9.0f;
        m_camera.zoom = 1.0f;
    }
    // Two compute passes; 48-byte sets: {bind flags 3, tile, 16 slices, -, 16-bit, pre-pass, ...,
    // word 10 = 0} and the same with word 10 = 1.
    Culling* makeShader(uint16_t target, int32_t tile = 64) {
        shaderfile::ShaderFileDesc desc;
        // The target code is a parameter because the shader treats orthographic cameras
        // differently for files before 44.
        desc.targetCode = target;
        desc.passCount = 2;
        desc.programs[5].push_back(shaderfile::programContainer(5));
        desc.parameterSetSize = 48;
        // The two sets differ in word 10 alone, so reading that word back tells which set the
        // shader selected.
        for (int32_t ortho : {0, 1}) {
            int32_t words[12] = {3, tile, 16, 0, 0, 1, 0, 0, 0, 0, ortho, 0};
            std::vector<uint8_t> set(48);
            std::memcpy(set.data(), words, 48);
            desc.parameterSets.push_back(set);
        }
        for (int i = 0; i < 4; ++i)
            desc.techniques.push_back({-1, -1, -1, -1, -1, 0, -1});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        return static_cast<Culling*>(vxgl::createShader<Culling>(m_device, file, 0, nullptr, &m_allocator, true, m_manager));
    }
    std::vector<std::string> commandsSince(const uint32_t* from) const {
        // Copies the words from the given position up to the current one, so later recording
        // cannot change the list under inspection.
        return shadertest::commandNames(
            std::vector<uint32_t>(from, static_cast<const uint32_t*>(m_device->getCursor())));
    }
    static int count(const std::vector<std::string>& names, const char* name) {
        return int(std::count(names.begin(), names.end(), std::string(name)));
    }
    const uint32_t* cursor() const { return static_cast<const uint32_t*>(m_device->getCursor()); }
};

// Uses the same 20 x 12 x 16 grid as a 1280 x 720 screen gives with 64-pixel tiles; the 11.25 rows
// round up to 12.
TEST_F(ClusterLightCullingTest, GridDispatchAndPoolOffsetOfAFullHdScreen) {
    Culling* shader = makeShader(44);
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(shader->getCounterBuffer(), nullptr);
    shader->setScreenSize(1280, 720);
    float slices[17];
    vxgl::computeSliceDistances(slices, 16, 10.0f, 500.0f, 50000.0f);
    shader->setSliceDistances(slices, 16);
    // The far distance is the last boundary passed in, element 16 for 16 slices.
    EXPECT_EQ(shader->getFarSliceDistance(), 50000.0f);
    uint32_t x = 0, y = 0, z = 0;
    ASSERT_TRUE(shader->getDispatchSize(1, &x, &y, &z));
    EXPECT_EQ(x, 20u);
    EXPECT_EQ(y, 12u);
    EXPECT_EQ(z, 16u);
    ASSERT_TRUE(shader->getDispatchSize(0, &x, &y, &z));
    EXPECT_EQ(x + y + z, 3u);
    x = 99;
    EXPECT_FALSE(shader->getDispatchSize(2, &x, &y, &z));
    EXPECT_EQ(x, 99u) << "another pass leaves the outputs";
    EXPECT_EQ(shader->getClusterCount(), 3840u);

    ASSERT_TRUE(shader->begin());
    ASSERT_TRUE(shader->setPass(0));
    shader->apply();
    const vxgl::CShaderParamBlock* table = shader->getParameterTable();
    int32_t offset = 0;
    std::memcpy(&offset, table->row(Culling::ROW_POOL_OFFSET).elements(), 4);
    // The pool starts behind the headers: 3840 clusters times 4 elements of 16 bits are 15360, the
    // same header part that clusterIndexElements counts.
    EXPECT_EQ(offset, 15360);
    // The frustum planes of the pre-pass: unit normals, left and right mirrored.
    const float* planes = shader->getFrustumPlanes();
    for (int p = 0; p < 6; ++p)
        EXPECT_NEAR(std::hypot(planes[4 * p], planes[4 * p + 1], planes[4 * p + 2]), 1.0f, 1e-5f) << p;
    EXPECT_NEAR(planes[0], -planes[4], 1e-5f);
    // Element 18 is the z of plane 4's normal, 4 * 4 + 2. The absolute value leaves open which way
    // the plane faces.
    EXPECT_NEAR(std::fabs(planes[18]), 1.0f, 1e-5f) << "the near plane faces along z";
    shader->clearPass();
    ASSERT_TRUE(shader->setPass(1));
    shader->apply();
    // Element 0 is the inverse of the projection's x scale, 1 / 2, and is read after pass 1 has
    // been applied.
    EXPECT_FLOAT_EQ(shader->getInverseProjection()[0], 0.5f);
    shader->clearPass();
    shader->end();
    shader->release();

    // A tile size of 0 dispatches nothing and leaves the pool offset unwritten.
    Culling* flat = makeShader(44, 0);
    ASSERT_NE(flat, nullptr);
    flat->setScreenSize(1280, 720);
    // The tile size divides the screen size, so 0 has to be turned away before the division. The
    // pass itself can still be set and applied.
    EXPECT_FALSE(flat->getDispatchSize(1, &x, &y, &z));
    ASSERT_TRUE(flat->begin());
    ASSERT_TRUE(flat->setPass(0));
    flat->apply();
    // The variable still holds 15360 from the first shader, so a 0 here really comes from the new
    // table.
    std::memcpy(&offset, flat->getParameterTable()->row(Culling::ROW_POOL_OFFSET).elements(), 4);
    EXPECT_EQ(offset, 0);
    flat->clearPass();
    flat->end();
    flat->release();
}

TEST_F(ClusterLightCullingTest, ADegenerateAspectGivesTheSquareViewsPlanesInBothProjections) {
    // The camera is changed before the shader is made and begun, and each call uses its own shader
    // so that earlier planes cannot be mistaken for new ones.
    auto planesWithAspect = [&](float aspect, float out[24]) {
        m_camera.aspect = aspect;
        Culling* shader = makeShader(44);
        ASSERT_NE(shader, nullptr);
        shader->setScreenSize(1280, 720);
        float slices[17];
        vxgl::computeSliceDistances(slices, 16, 10.0f, 500.0f, 50000.0f);
        shader->setSliceDistances(slices, 16);
        ASSERT_TRUE(shader->begin());
        ASSERT_TRUE(shader->setPass(0));
        shader->apply();
        std::memcpy(out, shader->getFrustumPlanes(), 24 * sizeof(float));
        shader->clearPass();
        shader->end();
        shader->release();
    };
    for (const bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        // Everything but the aspect is fixed here for both the square view and the degenerate
        // ones, so a difference in the planes can come from the aspect alone.
        m_camera.flags = orthographic ? vxgl::S_CAMERA::kOrthographic : 0;
        m_camera.eye[0] = m_camera.eye[1] = m_camera.eye[2] = 0.0f;
        m_camera.target[0] = m_camera.target[1] = 0.0f;
        m_camera.target[2] = orthographic ? -400.0f : 0.0f;
        float square[24];
        // The reference is computed anew in each round because it has to use the same projection
        // kind as the planes compared with it.
        planesWithAspect(1.0f, square);
        for (float aspect : {0.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
            float planes[24];
            planesWithAspect(aspect, planes);
            for (int k = 0; k < 24; ++k) {
                // The comparison below would accept two equal infinities, so finiteness is checked
                // separately.
                EXPECT_TRUE(std::isfinite(planes[k])) << "aspect " << aspect << ", element " << k;
                EXPECT_FLOAT_EQ(planes[k], square[k]) << "aspect " << aspect << ", element " << k;
            }
        }
    }
}

// Four buffers are linked before begin, and the commands recorded by apply and by clearPass are
// counted separately for each pass.
TEST_F(ClusterLightCullingTest, EachPassBindsAndUnbindsItsBuffers) {
    Culling* shader = makeShader(44);
    ASSERT_NE(shader, nullptr);
    vxgl::CDX11Buffer* buffers[4];
    for (vxgl::CDX11Buffer*& b : buffers)
        b = vxgl::createLightIndexBuffer(m_device, 4, 4, true);
    shader->setLightPositionBuffer(buffers[0]);
    shader->setLightExtraBuffer(buffers[1]);
    shader->setPrepassBuffer(buffers[2]);
    shader->setClusterIndexBuffer(buffers[3]);
    // One reference is the test's and one the shader's, so the shader may outlive the caller's own
    // release.
    EXPECT_EQ(buffers[0]->getRefCount(), 2);
    shader->setScreenSize(64, 64);
    ASSERT_TRUE(shader->begin());
    struct PassCase {
        int32_t pass;
        int applyBuffers, applyViews, clearBuffers, clearViews;
    };
    // The numbers are resources and views on apply, then on clear. Clearing pass 0 touches no
    // resource and one of its two views, so some bindings stay in place until later; clearing pass
    // 1 touches as many as it bound, 3 and 2.
    for (const PassCase& c : {PassCase{0, 2, 2, 0, 1}, PassCase{1, 3, 2, 3, 2}}) {
        ASSERT_TRUE(shader->setPass(c.pass));
        // Taken after setPass so that the counts cover apply alone.
        const uint32_t* from = cursor();
        shader->apply();
        std::vector<std::string> names = commandsSince(from);
        EXPECT_EQ(count(names, "SHADER_RESOURCE_OBJECT"), c.applyBuffers) << "pass " << c.pass;
        EXPECT_EQ(count(names, "COMPUTE_UAV"), c.applyViews) << "pass " << c.pass;
        from = cursor();
        shader->clearPass();
        names = commandsSince(from);
        EXPECT_EQ(count(names, "SHADER_RESOURCE_OBJECT"), c.clearBuffers) << "pass " << c.pass;
        EXPECT_EQ(count(names, "COMPUTE_UAV"), c.clearViews) << "pass " << c.pass;
    }
    shader->end();
    shader->release();
    for (vxgl::CDX11Buffer* b : buffers) {
        // The count must be back at the test's own reference after the shader is gone; the release
        // that follows gives that one up.
        EXPECT_EQ(b->getRefCount(), 1) << "the shader's links go with it";
        b->release();
    }
}

// The camera's flags and the table's camera pointer are changed along the way, so the order of the
// steps matters.
TEST_F(ClusterLightCullingTest, CameraChecksByFileTargetAndSliceCountLimit) {
    Culling* old = makeShader(43);
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->begin());
    old->end();
    m_camera.flags = vxgl::S_CAMERA::kOrthographic;
    // A refused begin opens nothing, so no end follows it.
    EXPECT_FALSE(old->begin()) << "files before 44 refuse an orthographic camera";
    // The arrays differ in byte 40 alone, the lowest byte of word 10, which chooses between the
    // perspective and the orthographic set.
    const uint8_t a[48] = {}, b[48] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(old->isParameterSetEqual(a, b)) << "word 10 does not count before 44";
    old->release();

    Culling* shader = makeShader(44);
    ASSERT_NE(shader, nullptr);
    // From target 44 on, word 10 takes part in the comparison, so the same two arrays now count as
    // different sets.
    EXPECT_FALSE(shader->isParameterSetEqual(a, b));
    // The camera is still orthographic from the check above, and this time begin accepts it.
    ASSERT_TRUE(shader->begin());
    ASSERT_TRUE(shader->setPass(0));
    shader->apply();
    EXPECT_EQ(shader->getParameterSetWord(Culling::WORD_ORTHOGRAPHIC), 1) << "the orthographic set is selected";
    shader->clearPass();
    shader->end();
    m_table.camera = nullptr;
    EXPECT_FALSE(shader->begin()) << "no camera";
    // The pointer is put back so that the fixture's table is complete again for whatever runs
    // after this check.
    m_table.camera = &m_camera;

    float many[80];
    for (int i = 0; i < 80; ++i)
        many[i] = float(i);
    // 70 is cut to 64, whose last boundary is many[64]. The arrays for the distances hold 65
    // floats.
    shader->setSliceDistances(many, 70);
    EXPECT_EQ(shader->getSliceDistances()[64], 64.0f) << "kept to 64 slices";
    int32_t requested = 0;
    // In this shader the slice count is word 2, at byte 8, and it receives the clamped number.
    std::memcpy(&requested, shader->getLiveParameterSet() + 8, 4);
    EXPECT_EQ(requested, 64);
    shader->release();
}

// These buffers belong to the process and not to a shader, so what a test leaves set would still
// be there for the next one.
TEST_F(ClusterLightCullingTest, GlobalBuffersKeepOneReferenceEach) {
    vxgl::CDX11Buffer* first = vxgl::createLightIndexBuffer(m_device, 1, 1, false);
    vxgl::CDX11Buffer* second = vxgl::createLightIndexBuffer(m_device, 1, 1, false);
    ASSERT_NE(first, nullptr);
    vxgl::setClusterLightPositionBuffer(first);
    vxgl::setClusterLightPositionBuffer(first);
    // One reference is the test's and one the global's; the repeated set leaves the count alone.
    EXPECT_EQ(first->getRefCount(), 2) << "setting the same buffer again";
    vxgl::setClusterLightPositionBuffer(second);
    // Replacing the buffer gives up the global's reference to the old one before the new one is
    // returned by the getter.
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(vxgl::getClusterLightPositionBuffer(), second);
    // Setting null drops the last global reference. Without it the second buffer would stay alive
    // after the test's own release.
    vxgl::setClusterLightPositionBuffer(nullptr);
    EXPECT_EQ(second->getRefCount(), 1);
    float n = 0, f = 0;
    // The range and the fade distance are read without being set first, so these expectations hold
    // only while nothing earlier in the process has changed them.
    vxgl::getClusterLightDepthRange(&n, &f);
    EXPECT_EQ(n, 500.0f);
    EXPECT_EQ(f, 50000.0f);
    EXPECT_EQ(vxgl::getClusterLightFadeDistance(), 2000.0f);
    first->release();
    second->release();
}

} // namespace
