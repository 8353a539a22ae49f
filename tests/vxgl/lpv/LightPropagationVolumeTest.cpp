// Light propagation volumes and scene voxelisation on a graphics device: the grid matrices, the
// axis views, the occupancy buffer's words, the double-buffered volume sets, the clears, and the
// injection and propagation passes read back as the commands the recording context wrote.
#include "../shader/ShaderDeviceFixture.h"
#include "DisplayListText.h"
#include "../dx11/Dx11TestSupport.h"
#include "LpvTestShaders.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/lpv/LightPropagationVolume.h"
#include "vxgl/lpv/SceneVoxelizer.h"
#include "vxgl/lpv/VoxelDrawBatch.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace lpv_test {

using vxgl::CCascadeLightPropagationVolume;
using vxgl::CCombinedPropagationVolume;
using vxgl::CLightPropagationVolumeSystem;
using vxgl::CSceneVoxelizer;
using vxgl::CVoxelizeArea;

// The w of 1 makes the matrix's translation count. The result is not divided by its w, so the
// comparisons below hold for matrices that leave w at 1.
Vector4 transformPoint(const Matrix4& m, const Vector3& p) {
    Vector4 out;
    Matrix4::transformVector4(&out, m, Vector4(p[0], p[1], p[2], 1.0f));
    return out;
}

// ---- pure geometry ----

TEST(VoxelizeAreaTest, AResetAreaIsInsideOutUntilAPointIsIncluded) {
    CVoxelizeArea area;
    // With each minimum above its maximum, the first point included replaces both bounds. A reset
    // to zero would instead keep the origin inside the area for good.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(area.minimum()[i], area.maximum()[i]);
    area.include(Vector4(1.0f, -2.0f, 3.0f, 1.0f));
    EXPECT_EQ(area.size()[0], 0.0f);
    // The box joins the earlier point (1, -2, 3): the bounds become (-1, -2, 3) to (3, 2, 5),
    // which gives the centre (1, 0, 4) and the size (4, 4, 2) checked below.
    area.includeBox(Vector4(-1.0f, 0.0f, 3.0f, 1.0f), Vector4(3.0f, 2.0f, 5.0f, 1.0f));
    const Vector4 c = area.centre(), s = area.size();
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 0.0f);
    EXPECT_FLOAT_EQ(c[2], 4.0f);
    EXPECT_FLOAT_EQ(s[0], 4.0f);
    EXPECT_FLOAT_EQ(s[1], 4.0f);
    EXPECT_FLOAT_EQ(s[2], 2.0f);
    EXPECT_EQ(c[3], 1.0f);
    const CVoxelizeArea copy(area);
    EXPECT_FLOAT_EQ(copy.maximum()[2], 5.0f);
}

TEST(VoxelizeAreaTest, AxisViewsSeeTheAreaInsideTheClipVolumeAndOtherAxesAreTheIdentity) {
    CVoxelizeArea area;
    area.includeBox(Vector4(-10.0f, 0.0f, 5.0f, 1.0f), Vector4(30.0f, 20.0f, 45.0f, 1.0f));
    // Values on both sides of the valid axes 0 to 2 are tried. They must give the exact identity,
    // so the elements are compared without a tolerance.
    for (int32_t axis : {-1, 3, 7}) {
        const Matrix4 m = CSceneVoxelizer::axisViewProjection(area, axis);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m.raw()[i], Matrix4::identity().raw()[i]) << axis;
    }
    for (int32_t axis = 0; axis < 3; ++axis) {
        const Matrix4 m = CSceneVoxelizer::axisViewProjection(area, axis);
        // Every corner lands on the edge of the clip square and the depth range, the centre in
        // the middle.
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of the corner number choose the high or low x, y and z, so 0 to 7
            // visit each corner of the box once.
            const Vector3 p(corner & 1 ? 30.0f : -10.0f, corner & 2 ? 20.0f : 0.0f, corner & 4 ? 45.0f : 5.0f);
            const Vector4 clip = transformPoint(m, p);
            // The absolute value leaves open which side of the box lands on which side of the clip
            // square, as that depends on the way each axis view faces. Depth is checked apart,
            // because it runs from 0 to 1 and not from -1 to 1.
            EXPECT_NEAR(std::fabs(clip[0]), 1.0f, 1e-4f) << axis << " " << corner;
            EXPECT_NEAR(std::fabs(clip[1]), 1.0f, 1e-4f) << axis << " " << corner;
            EXPECT_GT(clip[2], -1e-4f);
            EXPECT_LT(clip[2], 1.0f + 1e-4f);
        }
        const Vector4 middle = transformPoint(m, Vector3(10.0f, 10.0f, 25.0f));
        EXPECT_NEAR(middle[0], 0.0f, 1e-4f);
        EXPECT_NEAR(middle[1], 0.0f, 1e-4f);
        EXPECT_NEAR(middle[2], 0.5f, 1e-4f);
    }
}

TEST(LpvGridMatrixTest, TheGridStandsAheadOfTheCameraUnlessCentredAndSnapsToCells) {
    // A camera at (0.4, 0, 0) looking down -Z: forward is -Z.
    Matrix4 view = Matrix4::identity();
    // A view matrix moves the world the opposite way to the camera, so -0.4 here puts the camera
    // at x = 0.4.
    view.setTranslation(Vector3(-0.4f, 0.0f, 0.0f));
    const uint32_t grid[3] = {10, 10, 10};
    const Vector3 size(10.0f, 10.0f, 10.0f);
    struct Case {
        bool centred;
        bool snapped;
        Vector3 expected; // where the camera lands in the box
    };
    // Box coordinates run from 0 to 1 over 10 units. With the box centred at z = -3 the camera at
    // z = 0 lands at 3 / 10 + 0.5 = 0.8. Snapping moves the box centre from x = 0.4 to 0, so the
    // camera lands at 0.4 / 10 + 0.5 = 0.54, and at 0.04 in the centred layout, which adds no half
    // in x.
    const Case cases[] = {
        // Offset (0, 0, -3); the centre snapped to whole 1-unit cells drops x 0.4 to 0.
        {false, true, Vector3(0.54f, 0.5f, 0.8f)},
        {false, false, Vector3(0.5f, 0.5f, 0.8f)},
        // Centred: no offset, and the box moves by (0, 0.5, 0) only.
        {true, true, Vector3(0.04f, 0.5f, 0.0f)},
        {true, false, Vector3(0.0f, 0.5f, 0.0f)},
    };
    for (const Case& c : cases) {
        const Matrix4 m = vxgl::lpvGridMatrix(view, size, grid, c.centred, Vector3(0.0f), c.snapped);
        const Vector4 camera = transformPoint(m, Vector3(0.4f, 0.0f, 0.0f));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(camera[i], c.expected[i], 1e-5f) << c.centred << c.snapped << " axis " << i;
    }
}

// ---- on a device ----

class LightPropagationVolumeTest : public materialtest::ShaderDeviceFixture {
protected:
    // Identity matrices keep the fixture's camera from adding anything to the matrices the tests
    // pass in themselves.
    void placeCamera() override {
        m_camera.view = Matrix4::identity();
        m_camera.projection = Matrix4::identity();
        m_camera.viewProjection = Matrix4::identity();
    }
    void SetUp() override {
        ShaderDeviceFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so this one has to
        // look for it before it uses a device that may not exist.
        if (HasFatalFailure())
            return;
        m_system = CLightPropagationVolumeSystem::create(m_device, &m_allocator);
        ASSERT_NE(m_system, nullptr);
    }
    void TearDown() override {
        // The system was created on the fixture's device and allocator, so it has to go before the
        // base class takes those down.
        m_system->release();
        ShaderDeviceFixture::TearDown();
    }

    vxgl::CLPVPropagationShader* propagationShader(uint32_t passes) {
        return lpvtest::propagationShader(m_device, &m_allocator, m_manager, passes);
    }
    vxgl::CLPVInjectionShader* injectionShader() { return lpvtest::injectionShader(m_device, &m_allocator, m_manager); }
    // The place where the device will write its next command word. A test keeps it before a call
    // and hands it to commandsSince() afterwards.
    const uint32_t* cursor() const { return static_cast<const uint32_t*>(m_device->getCursor()); }
    // Turns the words recorded between an earlier cursor and the present one into text, one
    // command to a line. It needs both cursors in the same stretch of memory, so nothing that
    // starts a new command buffer may run between them.
    std::vector<std::string> commandsSince(const uint32_t* from) const {
        const std::vector<uint32_t> words(from, cursor());
        std::istringstream lines(
            testsupport::disassembleDisplayList(words.data(), words.data() + words.size()));
        std::vector<std::string> out;
        for (std::string line; std::getline(lines, line);)
            out.push_back(line);
        return out;
    }
    // Counts a command by its name without taking in longer names that go on with an underscore:
    // DRAW_INDEXED matches "DRAW_INDEXED(0x4)" but not "DRAW_INDEXED_INSTANCED". Without the
    // second test the instanced draws would be counted as plain ones too.
    static int count(const std::vector<std::string>& lines, const std::string& prefix) {
        int n = 0;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0 && line.rfind(prefix + "_", 0) != 0)
                ++n;
        return n;
    }
    // Makes a cube-shaped volume with one cascade; the flags choose which slots it gets. The
    // caller hands the result back through destroyVolume(), and a failed creation gives null.
    CCascadeLightPropagationVolume* volume(uint32_t flags, uint32_t edge = 4) {
        return m_system->createVolume(edge, edge, edge, 1, 1.5f, Vector4(0.0f, 0.0f, 0.0f, 0.0f), flags);
    }

    CLightPropagationVolumeSystem* m_system = nullptr;
};

TEST_F(LightPropagationVolumeTest, SetsSwapOnlyWhenDoubleBufferedAndSharedTexturesIgnoreTheComponent) {
    CCascadeLightPropagationVolume* v = volume(CCascadeLightPropagationVolume::kClearAll);
    ASSERT_NE(v, nullptr);
    CCombinedPropagationVolume* injection = v->getSlot(CCascadeLightPropagationVolume::SLOT_INJECTION);
    CCombinedPropagationVolume* accumulation = v->getSlot(CCascadeLightPropagationVolume::SLOT_ACCUMULATION);
    CCombinedPropagationVolume* geometry = v->getSlot(CCascadeLightPropagationVolume::SLOT_GEOMETRY);
    ASSERT_NE(geometry, nullptr);
    std::vector<uint32_t> offsets;
    for (int i = 0; i < 3; ++i) {
        // The offset is noted before each swap. A set of separate components has three textures,
        // so the second set starts at 3 and the offsets run 0, 3, 0; the third swap leaves the
        // slot on 3, its second set.
        offsets.push_back(injection->getCurrentOffset());
        injection->swapSets();
    }
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 3, 0}));
    geometry->swapSets();
    EXPECT_EQ(geometry->getCurrentOffset(), 0u) << "one set stays at 0";
    // Separate components: one texture each; shared: one texture whatever the component, and the
    // other set's texture differs only with two sets.
    EXPECT_NE(injection->textureOf(0, false), injection->textureOf(1, false));
    EXPECT_EQ(accumulation->textureOf(0, false), accumulation->textureOf(2, false));
    EXPECT_NE(accumulation->textureOf(0, false), accumulation->textureOf(0, true));
    EXPECT_EQ(geometry->textureOf(0, false), geometry->textureOf(0, true));
    // Depths: Z per separate component texture, Z x 3 for the shared ones.
    EXPECT_EQ(injection->textureOf(0, false)->getDepth(), 4u);
    // The three colour components of a shared texture lie one behind the other in depth: 4 slices
    // for each make 12.
    EXPECT_EQ(accumulation->textureOf(0, false)->getDepth(), 12u);
    EXPECT_EQ(v->getSlot(CCascadeLightPropagationVolume::SLOT_REFLECTION)->textureOf(0, false)->getDepth(), 4u);
    // Debugger names: volume, component and set for separate components, volume and set otherwise
    // (the injection stands on its second set after the three swaps).
    EXPECT_STREQ(injection->textureOf(2, false)->getDebugName(), "Injection 2 1");
    EXPECT_STREQ(injection->textureOf(1, true)->getDebugName(), "Injection 1 0");
    EXPECT_STREQ(accumulation->textureOf(0, true)->getDebugName(), "Accumulate 1");
    EXPECT_STREQ(geometry->textureOf(0, false)->getDebugName(), "Geometry 0");
    m_system->destroyVolume(v);

    // With only the lowest flag set the geometry and reflection slots are not made, so getSlot()
    // gives null and a caller has to check for it.
    CCascadeLightPropagationVolume* plain = volume(1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getSlot(CCascadeLightPropagationVolume::SLOT_GEOMETRY), nullptr);
    EXPECT_EQ(plain->getSlot(CCascadeLightPropagationVolume::SLOT_REFLECTION), nullptr);
    m_system->destroyVolume(plain);
}

TEST_F(LightPropagationVolumeTest, AVolumeThatCannotBeBuiltIsNotHandedBack) {
    // The creation gets three allocations and then fails partway through. The caller must then
    // receive null and not a volume with some of its slots empty.
    m_allocator.refuseAfter(3);
    EXPECT_EQ(volume(CCascadeLightPropagationVolume::kClearAll), nullptr);
    // This ends the refusals, so the null expected next can come from the depth of 70000 alone.
    m_allocator.refuseNext(0);
    // A grid too deep for a volume texture.
    EXPECT_EQ(m_system->createVolume(4, 4, 70000, 1, 1.0f, Vector4(0.0f, 0.0f, 0.0f, 0.0f), 1), nullptr);
}

TEST_F(LightPropagationVolumeTest, ClearsGroupEqualSizedViewsAndStopAtTenViews) {
    CCascadeLightPropagationVolume* v = volume(CCascadeLightPropagationVolume::kClearAll);
    ASSERT_NE(v, nullptr);
    struct Case {
        uint32_t flags;
        uint32_t cleared;
        int pushes;
    };
    // 1: the six injection textures in one push; 25: those and the geometry and reflection
    // textures, all Z deep, in one push of 8; 31: the injection six, then the four of 3Z, and no
    // room for the last two.
    for (const Case& c : {Case{1, 6, 1}, Case{25, 8, 1}, Case{31, 10, 2}, Case{2, 2, 1}}) {
        // The swap puts the injection slot on offset 3 before each clear. Otherwise an offset of 0
        // afterwards would not show that the clear had set it back.
        v->getSlot(CCascadeLightPropagationVolume::SLOT_INJECTION)->swapSets();
        const uint32_t* from = cursor();
        // The result counts the textures cleared, not those asked for: flags 31 name 6 + 4 + 2 =
        // 12 textures, and the limit of ten cuts off the last two. Each push must have its pop, or
        // the caller's targets would stay covered.
        EXPECT_EQ(v->clear(c.flags, 0x11223344u), c.cleared) << c.flags;
        const std::vector<std::string> lines = commandsSince(from);
        EXPECT_EQ(count(lines, "PUSH_RENDER_TARGETS"), c.pushes) << c.flags;
        EXPECT_EQ(count(lines, "POP_RENDER_TARGETS"), c.pushes) << c.flags;
        if ((c.flags & 1) != 0) {
            EXPECT_EQ(v->getSlot(CCascadeLightPropagationVolume::SLOT_INJECTION)->getCurrentOffset(), 0u)
                << "clearing the injection volumes restarts their sets";
        }
    }
    m_system->destroyVolume(v);
}

TEST_F(LightPropagationVolumeTest, CascadesKeepThePreviousMatricesAndGrowByTheScale) {
    CCascadeLightPropagationVolume* v =
        m_system->createVolume(8, 8, 8, 2, 2.0f, Vector4(1.0f, 0.0f, 0.0f, 0.0f), 1);
    ASSERT_NE(v, nullptr);
    Matrix4 view = Matrix4::identity();
    view.setTranslation(Vector3(-5.0f, 0.0f, 0.0f));
    v->updateCascades(view, Vector3(8.0f, 8.0f, 8.0f), true);
    // This is a copy, because the next update moves the matrix into the previous slot and writes a
    // new one in its place.
    const Matrix4 first = v->getSnapped(1);
    view.setTranslation(Vector3(-9.0f, 0.0f, 0.0f));
    v->updateCascades(view, Vector3(8.0f, 8.0f, 8.0f), true);
    // All 16 floats are compared bit by bit: the previous matrix has to be the earlier one handed
    // on, not one worked out again with different rounding.
    EXPECT_EQ(std::memcmp(v->getPreviousSnapped(1).raw(), first.raw(), 64), 0);
    EXPECT_FLOAT_EQ(v->getExtent(0)[0], 8.0f);
    EXPECT_FLOAT_EQ(v->getExtent(1)[0], 16.0f) << "cascade 1: size x 1 x scale 2";
    EXPECT_EQ(v->getExtent(1)[3], 0.0f);
    // Cascade 1's box is centred on the camera (9, 0, 0) moved by one origin step (1, 0, 0).
    const Vector4 centre = transformPoint(v->getUnsnapped(1), Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_NEAR(centre[0], 0.0f, 1e-5f);
    EXPECT_NEAR(centre[1], 0.5f, 1e-5f);
    m_system->destroyVolume(v);
}

TEST_F(LightPropagationVolumeTest, InjectionDrawsOnePointPerTexelPerCascadeAndRestoresTheBlendStates) {
    vxgl::CLPVInjectionShader* shader = injectionShader();
    ASSERT_NE(shader, nullptr);
    m_system->setInjectionShader(shader);
    // The system has its own reference after the call above, so the test gives up its own at once.
    // The pointer stays usable below for as long as the system holds the shader.
    shader->release();
    CCascadeLightPropagationVolume* v =
        m_system->createVolume(4, 4, 4, 2, 1.5f, Vector4(0.0f, 0.0f, 0.0f, 0.0f), CCascadeLightPropagationVolume::kClearAll);
    ASSERT_NE(v, nullptr);
    vxgl::CDX11Texture* rsm[4] = {m_device->createRenderTarget(16, 8, 1, 3, 0, 0), m_device->createRenderTarget(16, 8, 1, 3, 0, 0),
                                  m_device->createRenderTarget(4, 4, 1, 0, 0, 0), m_device->createRenderTarget(16, 8, 1, 78, 0, 0)};
    for (vxgl::CDX11Texture* t : rsm)
        ASSERT_NE(t, nullptr);
    // A mode set beforehand gives the restore something to prove: inject() changes the blending
    // for its passes, and the cache must show this very value when it is done.
    m_device->setBlendMode(0x554400);
    const uint32_t* from = cursor();
    vxgl::S_LPV_INJECTION_PARAMS params;
    params.lightScale = 2.0f;
    // The textures are not passed in array order: the 4 x 4 one, rsm[2], goes in last. It sets the
    // size of the geometry draw, 4 * 4 = 0x10 points, while the 16 x 8 textures give the flux draw
    // its 0x80.
    m_system->inject(v, rsm[0], rsm[1], rsm[3], rsm[2], params, -1, 0);
    const std::vector<std::string> lines = commandsSince(from);
    std::vector<std::string> draws;
    for (const std::string& line : lines)
        if (line.rfind("DRAW ", 0) == 0 || line == "DRAW")
            draws.push_back(line);
    // Per cascade: 16 x 8 flux points, then 4 x 4 geometry points.
    ASSERT_EQ(draws.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(draws[0], "DRAW 0x0 0x80");
    EXPECT_EQ(draws[1], "DRAW 0x0 0x10");
    EXPECT_EQ(draws[2], "DRAW 0x0 0x80");
    // Each of the two cascades binds targets twice, once for the flux and once for the geometry,
    // which makes four.
    EXPECT_EQ(count(lines, "PUSH_RENDER_TARGETS"), 4);
    const auto& cache = m_device->getRecordCache();
    EXPECT_EQ(cache.blendWords[0], 0x554400u);
    EXPECT_FALSE(cache.blendEnable[0]);
    EXPECT_TRUE(cache.depthTest);
    // Cascade 1 was the last: its level and the light scale (weight 1 without scatter).
    int32_t level = 0;
    float flux = 0.0f;
    // Value slots are raw storage that holds integers in some rows and floats in others, so they
    // are copied out by bytes into a variable of the right type.
    std::memcpy(&level, shader->valueSlot(vxgl::CLPVInjectionShader::ROW_CASCADE_LEVEL), 4);
    std::memcpy(&flux, shader->valueSlot(vxgl::CLPVInjectionShader::ROW_FLUX_SCALE), 4);
    EXPECT_EQ(level, 1);
    EXPECT_FLOAT_EQ(flux, 2.0f);
    for (vxgl::CDX11Texture* t : rsm)
        t->release();
    m_system->destroyVolume(v);
}

TEST_F(LightPropagationVolumeTest, PropagationRunsItsIterationsAndTheLastOneBlendsWithTheHistory) {
    vxgl::CLPVPropagationShader* shader = propagationShader(1);
    ASSERT_NE(shader, nullptr);
    m_system->setPropagationShader(shader);
    shader->release();
    CCascadeLightPropagationVolume* v = volume(CCascadeLightPropagationVolume::kClearAll, 32);
    ASSERT_NE(v, nullptr);
    CCombinedPropagationVolume* result = v->getSlot(CCascadeLightPropagationVolume::SLOT_PROPAGATION);
    struct Case {
        int32_t iterations;
        float temporal;
        int dispatches;
    };
    for (const Case& c : {Case{1, 0.0f, 1}, Case{3, 0.5f, 3}, Case{0, 0.25f, 0}}) {
        const uint32_t before = result->getCurrentOffset();
        // A value the last iteration must overwrite.
        const float stale = -7.0f;
        // The shader keeps its values between runs. Without this marker, a last iteration that did
        // not write its factor could pass with a value left by the case before.
        std::memcpy(shader->valueSlot(vxgl::CLPVPropagationShader::ROW_INTERPOLATE), &stale, 4);
        vxgl::S_LPV_PROPAGATION_PARAMS params;
        params.iterations = c.iterations;
        params.temporalFactor = c.temporal;
        const uint32_t* from = cursor();
        m_system->propagate(v, params, nullptr);
        const std::vector<std::string> lines = commandsSince(from);
        EXPECT_EQ(count(lines, "DISPATCH"), c.dispatches) << c.iterations;
        float interpolate = 0.0f;
        int32_t max = 0;
        std::memcpy(&interpolate, shader->valueSlot(vxgl::CLPVPropagationShader::ROW_INTERPOLATE), 4);
        std::memcpy(&max, shader->valueSlot(vxgl::CLPVPropagationShader::ROW_ITERATION_MAX), 4);
        // With no iterations nothing writes the shader's values, so there is nothing to compare;
        // the result slot must swap all the same, which is checked below.
        if (c.iterations > 0) {
            EXPECT_FLOAT_EQ(interpolate, c.temporal) << "the last iteration carries the temporal factor";
            EXPECT_EQ(max, c.iterations);
        }
        EXPECT_NE(result->getCurrentOffset(), before) << "the texture written last becomes current";
        // The offset follows the parity of this run's own iterations. The first case ends on 3,
        // and the run of three ends on 3 again; three swaps carried on from 3 would end on 0, so
        // each run has to start from the first set.
        EXPECT_EQ(v->getSlot(CCascadeLightPropagationVolume::SLOT_INJECTION)->getCurrentOffset(),
                  c.iterations % 2 == 1 ? 3u : 0u);
    }
    m_system->destroyVolume(v);
}

// What the device executes: each cascade's point draw goes into the injection slot's three
// current textures, each covering the depth slices of both cascades, and each cascade's first
// propagation step reads exactly those three as its sources.
TEST_F(LightPropagationVolumeTest, TheFirstPropagationStepReadsTheVolumesTheInjectionDrewInto) {
    vxgl::CLPVInjectionShader* injector = injectionShader();
    vxgl::CLPVPropagationShader* propagator = propagationShader(1);
    ASSERT_TRUE(injector != nullptr && propagator != nullptr);
    m_system->setInjectionShader(injector);
    m_system->setPropagationShader(propagator);
    injector->release();
    propagator->release();
    CCascadeLightPropagationVolume* v =
        m_system->createVolume(4, 4, 4, 2, 1.5f, Vector4(0.0f, 0.0f, 0.0f, 0.0f), CCascadeLightPropagationVolume::kClearAll);
    ASSERT_NE(v, nullptr);
    vxgl::CDX11Texture* rsm[4] = {m_device->createRenderTarget(16, 8, 1, 3, 0, 0), m_device->createRenderTarget(16, 8, 1, 3, 0, 0),
                                  m_device->createRenderTarget(4, 4, 1, 0, 0, 0), m_device->createRenderTarget(16, 8, 1, 78, 0, 0)};
    for (vxgl::CDX11Texture* t : rsm)
        ASSERT_NE(t, nullptr);
    CCombinedPropagationVolume* injection = v->getSlot(CCascadeLightPropagationVolume::SLOT_INJECTION);
    // The ids are taken before the passes run, because propagation swaps the injection slot's sets
    // and textureOf() would then answer with other textures.
    uint64_t volumes[3] = {};
    for (uint32_t c = 0; c < 3; ++c)
        volumes[c] = injection->textureOf(c, false)->getData().resource->id();
    // The frame's own target under the passes, as in the game: popping the volumes binds it again.
    vxgl::CDX11Texture* frame = m_device->createRenderTarget(16, 8, 1, 3, 0, 0);
    ASSERT_NE(frame, nullptr);
    vxgl::CDX11Surface* frameSurface = frame->getSurface(0);
    ASSERT_TRUE(m_device->pushColorTargets(&frameSurface, 1, true, 0, 0));
    platform::gpu::GpuTest test(m_device->getGpuDevice());
    // Presenting here executes what the setup recorded, and the records are cleared afterwards, so
    // the draws examined below come from the two passes alone.
    m_device->present();
    test.clearDraws();
    test.clearValidationErrors();
    vxgl::S_LPV_INJECTION_PARAMS injected;
    // Without the geometry injection each cascade makes just its flux draw of 16 * 8 = 128 points,
    // which is how the point draws are picked out below.
    injected.geometryInjection = 0;
    m_system->inject(v, rsm[0], rsm[1], rsm[3], rsm[2], injected, -1, 0);
    vxgl::S_LPV_PROPAGATION_PARAMS propagated;
    propagated.iterations = 2;
    m_system->propagate(v, propagated, nullptr);
    m_device->present();
    EXPECT_EQ(test.validationErrors(), std::vector<std::string>{});
    std::vector<const platform::gpu::DrawRecord*> points, steps;
    for (const platform::gpu::DrawRecord& draw : test.draws()) {
        if (draw.call == platform::gpu::Call::Draw && draw.counts[0] == 16 * 8)
            points.push_back(&draw);
        if (draw.call == platform::gpu::Call::Dispatch)
            steps.push_back(&draw);
    }
    // One point draw per cascade, then two steps per cascade.
    ASSERT_EQ(points.size(), 2u);
    ASSERT_EQ(steps.size(), 4u);
    for (const platform::gpu::DrawRecord* draw : points) {
        // The volume is 4 deep and has two cascades stacked in depth, so the target must cover 8
        // slices. With 4 the second cascade's points would have nowhere to go.
        EXPECT_EQ(draw->targetSlices, 8u);
        for (uint32_t c = 0; c < 3; ++c)
            EXPECT_EQ(draw->targetResources[c], volumes[c]) << "target " << c;
        EXPECT_EQ(draw->targetResources[3], 0u);
    }
    // Each cascade's first step starts from the injected volumes; its second reads what the first
    // wrote.
    for (uint32_t c = 0; c < 3; ++c)
        for (uint32_t cascade = 0; cascade < 2; ++cascade) {
            // The steps come cascade by cascade: entries 0 and 1 belong to the first cascade, 2
            // and 3 to the second, so 2 * cascade picks a cascade's first step and the entry after
            // it the second.
            EXPECT_EQ(steps[2 * cascade]->computeSourceResources[c], volumes[c]) << "cascade " << cascade;
            EXPECT_NE(steps[2 * cascade + 1]->computeSourceResources[c], volumes[c]) << "cascade " << cascade;
        }
    // The frame's target is taken off the device's stack before its texture is released, so that
    // the device is not left with a bound target that has gone.
    m_device->popRenderTargets(0);
    frame->release();
    for (vxgl::CDX11Texture* t : rsm)
        t->release();
    m_system->destroyVolume(v);
}

TEST_F(LightPropagationVolumeTest, TheVoxelBufferIsUsedOnlyByAShaderWithAnOcclusionPass) {
    CSceneVoxelizer* voxelizer = CSceneVoxelizer::createVoxelizer(&m_allocator, m_device, nullptr);
    ASSERT_NE(voxelizer, nullptr);
    // The buffer has the same 32 cells along each axis as the volume created below.
    vxgl::CSceneVoxelBuffer* buffer = voxelizer->createVoxelBuffer(32, 32, 32);
    ASSERT_NE(buffer, nullptr);
    CCascadeLightPropagationVolume* v = volume(CCascadeLightPropagationVolume::kClearAll, 32);
    ASSERT_NE(v, nullptr);
    for (uint32_t passes : {1u, 2u}) {
        vxgl::CLPVPropagationShader* shader = propagationShader(passes);
        ASSERT_NE(shader, nullptr);
        m_system->setPropagationShader(shader);
        shader->release();
        vxgl::S_LPV_PROPAGATION_PARAMS params;
        params.iterations = 2;
        params.occlusion = 1;
        const uint32_t* from = cursor();
        m_system->propagate(v, params, buffer);
        const std::vector<std::string> lines = commandsSince(from);
        // With a second pass the occlusion pre-pass runs before the two iterations.
        EXPECT_EQ(count(lines, "DISPATCH"), passes == 2 ? 3 : 2) << passes;
        // Starts at -1, a value neither case expects, so a copy that did not happen cannot pass
        // for a 0 from the shader.
        int32_t voxels = -1;
        std::memcpy(&voxels, shader->valueSlot(vxgl::CLPVPropagationShader::ROW_USE_VOXEL_INFO), 4);
        EXPECT_EQ(voxels, passes == 2 ? 1 : 0) << passes;
    }
    m_system->setPropagationShader(nullptr);
    m_system->destroyVolume(v);
    buffer->release();
    voxelizer->release();
}

TEST_F(LightPropagationVolumeTest, TheVoxelBufferHoldsTheWordsWrittenUntilItIsCleared) {
    CSceneVoxelizer* voxelizer = CSceneVoxelizer::createVoxelizer(&m_allocator, m_device, nullptr);
    ASSERT_NE(voxelizer, nullptr);
    ASSERT_NE(voxelizer->getDummyTarget(), nullptr);
    EXPECT_EQ(voxelizer->getDummyTarget()->getWidth(), 512);
    EXPECT_FALSE(CSceneVoxelizer::clearBuffer(nullptr));
    // Sizes that would overflow the buffer's byte count are refused.
    EXPECT_EQ(voxelizer->createVoxelBuffer(0, 4, 4), nullptr);
    // 2048 * 2048 * 1024 is exactly 2^32 cells. Counted in 32 bits that wraps to 0, and a check
    // made after the multiplication would take it for a tiny buffer.
    EXPECT_EQ(voxelizer->createVoxelBuffer(2048, 2048, 1024), nullptr);
    vxgl::CSceneVoxelBuffer* buffer = voxelizer->createVoxelBuffer(4, 2, 3);
    ASSERT_NE(buffer, nullptr);
    voxelizer->setVoxelBuffer(buffer);
    // The voxelizer keeps a reference of its own, so the buffer stays usable through this pointer
    // until the voxelizer is released at the end.
    buffer->release();
    ASSERT_EQ(buffer->getBuffer()->getSize(), 4u * 2 * 3 * 4);
    // Occupancy words as the voxelise pass leaves them: written, then read back.
    void* words = nullptr;
    ASSERT_EQ(buffer->getBuffer()->lock(&words, vxgl::GPU_LOCK_WRITE), 96u);
    // No word is left at 0, so each one shows whether the clear reached it. The last is 23 * 3 + 1
    // = 70.
    for (uint32_t i = 0; i < 24; ++i)
        static_cast<uint32_t*>(words)[i] = i * 3 + 1;
    buffer->getBuffer()->unlock();
    // Copies the 24 words out under a read lock. If the lock fails the result is all zeros, the
    // same as a cleared buffer, so the check of the 96 bytes is what tells the two apart.
    auto readBack = [&]() {
        std::vector<uint32_t> out(24);
        void* data = nullptr;
        EXPECT_EQ(buffer->getBuffer()->lock(&data, vxgl::GPU_LOCK_READ), 96u);
        if (data != nullptr)
            std::memcpy(out.data(), data, 96);
        buffer->getBuffer()->unlock();
        return out;
    };
    EXPECT_EQ(readBack()[23], 70u);
    ASSERT_TRUE(CSceneVoxelizer::clearBuffer(buffer));
    EXPECT_EQ(readBack(), std::vector<uint32_t>(24, 0u));

    // Fitting: the grid of 40 world units per axis ahead of the camera maps the camera's cell to
    // voxel coordinates inside the grid, and the bounds cover 40 units.
    voxelizer->fitToCamera(Matrix4::identity(), Vector3(40.0f, 40.0f, 40.0f), false);
    // The cells measure 40 / 4 = 10, 40 / 2 = 20 and 40 / 3 = 13.33 units. In x and y the camera
    // is in the middle, at 2 and 1. In z the grid's centre lies one cell ahead at -13.33, so the
    // camera is at 1.5 + 1 = 2.5 and the upper bound is 20 - 13.33 = 6.67.
    const Vector4 camera = transformPoint(buffer->getWorldToVoxel(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(camera[0], 2.0f, 1e-4f);
    EXPECT_NEAR(camera[1], 1.0f, 1e-4f);
    EXPECT_NEAR(camera[2], 2.5f, 1e-4f);
    EXPECT_NEAR(buffer->getBounds().size()[0], 40.0f, 1e-3f);
    EXPECT_NEAR(buffer->getBounds().maximum()[2], 20.0f - 40.0f / 3.0f, 1e-3f);
    voxelizer->release();
}

TEST_F(LightPropagationVolumeTest, VoxelisationHandsTheShaderTheGridAndRestoresColourWrites) {
    vxgl::CVoxelizeShader* shader = lpvtest::voxelizeShader(m_device, &m_allocator, m_manager);
    ASSERT_NE(shader, nullptr);
    CSceneVoxelizer* voxelizer = CSceneVoxelizer::createVoxelizer(&m_allocator, m_device, nullptr);
    ASSERT_NE(voxelizer, nullptr);
    vxgl::CSceneVoxelBuffer* buffer = voxelizer->createVoxelBuffer(8, 8, 8);
    voxelizer->setVoxelBuffer(buffer);
    buffer->release();
    voxelizer->fitToCamera(Matrix4::identity(), Vector3(16.0f, 16.0f, 16.0f), false);
    // A begin without a shader must leave the voxelizer idle, so that no end is owed and a later
    // begin can still succeed.
    EXPECT_FALSE(voxelizer->beginVoxelize(nullptr, true));
    EXPECT_FALSE(voxelizer->isVoxelizing());
    ASSERT_TRUE(voxelizer->beginVoxelize(shader, true));
    EXPECT_TRUE(voxelizer->isVoxelizing());
    // The pass writes its result into the voxel buffer and not into a colour target, so colour
    // writes are off until endVoxelize() turns them on again.
    EXPECT_EQ(m_device->getRecordCache().writeMask[0], 0u);
    EXPECT_EQ(shader->getVoxelBuffer(), buffer->getBuffer());
    EXPECT_EQ(shader->getResolution()[2], 8);
    // The texel size comes from the dummy target, which is 512 wide, and not from the grid's 8
    // cells.
    EXPECT_FLOAT_EQ(shader->getTexelSize(), 1.0f / 512.0f);
    // The first of the shader's matrices has to be the view along axis 0 of the bounds just
    // fitted. It is built by the same function, so the 64 bytes can be compared exactly.
    const Matrix4 axis0 = CSceneVoxelizer::axisViewProjection(buffer->getBounds(), 0);
    EXPECT_EQ(std::memcmp(shader->getGridMatrices(), axis0.raw(), 64), 0);
    voxelizer->endVoxelize();
    EXPECT_FALSE(voxelizer->isVoxelizing());
    EXPECT_NE(m_device->getRecordCache().writeMask[0], 0u);
    shader->release();
    voxelizer->release();
}

// The voxelisation's draws: gathered while the batch is open (nothing recorded for them then),
// grouped by mesh and state in the order they came, and recorded with the shader as one draw a
// group, instanced over the group's local-to-world blocks; an instanced draw goes through at once
// as one instance.
TEST_F(LightPropagationVolumeTest, VoxelDrawsOfOneMeshAndStateBecomeOneInstancedDrawOfTheirBlocks) {
    vxgl::CVoxelizeShader* shader = lpvtest::voxelizeShader(m_device, &m_allocator, m_manager);
    ASSERT_NE(shader, nullptr);
    vxgl::CDX11VertexStream* points = m_device->createVertexStream(nullptr, 12 * 4, 0);
    vxgl::CDX11IndexStream* first = m_device->createIndexStream(nullptr, 6 * 2, 1, 0);
    vxgl::CDX11IndexStream* second = m_device->createIndexStream(nullptr, 6 * 2, 1, 0);
    ASSERT_NE(points, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each x gives a different translation in all three coordinates, so a block that ends up with
    // the wrong instance is noticed.
    auto placed = [](float x) {
        Matrix4 m = Matrix4::identity();
        m.at(3, 0) = x;
        m.at(3, 1) = 2.0f * x;
        m.at(3, 2) = -x;
        return m;
    };
    std::vector<std::vector<float>> blocks;
    // One draw of a mesh with the local-to-world block of x; answers the block's twelve floats.
    auto draw = [&](vxgl::CDX11IndexStream* mesh, uint32_t cull, float x, uint32_t instances = 1) {
        // The matrix and the stream state are set before the draw call, since the batch takes them
        // as they stand at that moment. The registers are read afterwards to keep what this draw
        // ran with for the comparisons below.
        m_manager->setMatrix(0, placed(x));
        m_device->setCullMode(cull);
        m_device->setIndexStream(mesh);
        m_device->setVertexStream(0, points, 12, 0);
        if (instances == 1)
            m_device->drawIndexedPrimitive(4, 0, 2);
        else
            m_device->drawIndexedInstancedPrimitive(4, 0, 2, instances);
        const float* block = m_manager->getMatrixRegisters(0);
        blocks.emplace_back(block, block + 12);
    };
    auto draws = [](const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line.rfind("DRAW", 0) == 0)
                out.push_back(line);
        return out;
    };

    vxgl::CVoxelDrawBatch batch;
    const uint32_t* from = cursor();
    batch.begin(m_device, m_manager);
    // begin() puts the batch in the device's way: indexed draws go to it from here on, until end()
    // takes it out again. The device holds a plain pointer, so the batch must not go out of scope
    // in between.
    EXPECT_EQ(m_device->getIndexedDrawGatherer(), &batch);
    draw(first, 3, 1.0f);  // group 0: the first mesh culled
    draw(second, 1, 2.0f); // group 1
    draw(first, 1, 3.0f);  // group 2: the first mesh, not culled
    draw(first, 1, 4.0f);  // group 2
    draw(first, 1, 5.0f, 6);
    const std::vector<std::string> gathering = draws(commandsSince(from));
    ASSERT_EQ(gathering.size(), 1u) << ::testing::PrintToString(gathering);
    EXPECT_EQ(gathering[0], "DRAW_INDEXED_INSTANCED(0x4) 0x0 0x2 0x1") << "one instance";
    // Five draws were made. The instanced one was passed on at once, so it counts neither as a
    // gathered draw nor as a group.
    EXPECT_EQ(batch.getGatheredDraws(), 4u);
    EXPECT_EQ(batch.getGroupCount(), 3u);

    from = cursor();
    EXPECT_EQ(batch.end(shader), 3u);
    EXPECT_EQ(m_device->getIndexedDrawGatherer(), nullptr);
    const std::vector<std::string> recorded = draws(commandsSince(from));
    ASSERT_EQ(recorded.size(), 3u) << ::testing::PrintToString(recorded);
    // A group with one draw is recorded as a plain indexed draw; just the group with two becomes
    // an instanced one.
    EXPECT_EQ(count(recorded, "DRAW_INDEXED"), 2) << ::testing::PrintToString(recorded);
    EXPECT_EQ(recorded[2], "DRAW_INDEXED_INSTANCED(0x4) 0x0 0x2 0x2") << "two instances";
    // The last group's blocks are in the palette row, instance by instance, under its state.
    const float* rows = m_manager->getMatrixRegisters(0);
    // The blocks lie 12 floats apart in the order of the draws: entries 2 and 3 are those made
    // with x = 3 and x = 4. Entry 4 belongs to the instanced draw and must not turn up here.
    EXPECT_EQ(std::vector<float>(rows, rows + 12), blocks[2]);
    EXPECT_EQ(std::vector<float>(rows + 12, rows + 24), blocks[3]);
    EXPECT_EQ(m_device->getRecordCache().cullMode, 1u);
    EXPECT_EQ(m_device->getRecordCache().indexStream, uint64_t(reinterpret_cast<uintptr_t>(first)));

    // More draws than a draw's blocks: the group is recorded in draws of at most 128 instances;
    // with nothing gathered nothing is recorded.
    batch.begin(m_device, m_manager);
    // 130 draws of one group split into 128 and 2. The second draw starts again at the first
    // register, so the last block is expected in its second place, 12 floats in.
    for (uint32_t i = 0; i < vxgl::CVoxelDrawBatch::kMaxInstances + 2; ++i)
        draw(second, 1, float(i));
    from = cursor();
    EXPECT_EQ(batch.end(shader), 2u);
    const float* last = m_manager->getMatrixRegisters(0);
    EXPECT_EQ(std::vector<float>(last + 12, last + 24), blocks.back());
    // The same batch is opened once more right after a full one, so this also shows that begin()
    // or end() leaves no earlier draws behind.
    batch.begin(m_device, m_manager);
    from = cursor();
    EXPECT_EQ(batch.end(shader), 0u);
    EXPECT_TRUE(draws(commandsSince(from)).empty());

    points->release();
    first->release();
    second->release();
    shader->release();
}

// Every part of what a gathered draw ran with keeps it apart from a draw that differs only there:
// merged, one of them would be drawn with the other's buffers or ranges.
TEST_F(LightPropagationVolumeTest, VoxelDrawsThatDifferInAnyPartOfTheirStateStayInGroupsOfTheirOwn) {
    vxgl::CDX11VertexStream* points = m_device->createVertexStream(nullptr, 24 * 4, 0);
    vxgl::CDX11VertexStream* others = m_device->createVertexStream(nullptr, 24 * 4, 0);
    vxgl::CDX11IndexStream* mesh = m_device->createIndexStream(nullptr, 6 * 2, 1, 0);
    vxgl::CDX11IndexStream* otherMesh = m_device->createIndexStream(nullptr, 6 * 2, 1, 0);
    ASSERT_TRUE(points != nullptr && others != nullptr && mesh != nullptr && otherMesh != nullptr);
    // Two declarations told apart by address alone: the gathering never reads them.
    const int declarations[2] = {};
    struct State {
        vxgl::CDX11VertexStream* stream0;
        vxgl::CDX11VertexStream* stream1;
        uint32_t stride;
        uint32_t offset;
        const void* declaration;
        vxgl::CDX11IndexStream* indices;
        uint32_t cull;
        uint32_t type;
        uint32_t firstIndex;
        uint32_t count;
    };
    const State base{points, nullptr, 12, 0, &declarations[0], mesh, 1, 4, 0, 2};
    // Sets the whole state for each draw, even the parts that did not change, so that nothing
    // carries over from the row before. An empty second slot gets a stride of 0 along with its
    // null stream.
    auto draw = [&](const State& state) {
        m_manager->setMatrix(0, Matrix4::identity());
        m_device->setCullMode(state.cull);
        m_device->setVertexDeclaration(state.declaration);
        m_device->setIndexStream(state.indices);
        m_device->setVertexStream(0, state.stream0, state.stride, state.offset);
        m_device->setVertexStream(1, state.stream1, state.stream1 != nullptr ? 12 : 0, 0);
        m_device->drawIndexedPrimitive(state.type, state.firstIndex, state.count);
    };
    struct Row {
        const char* name;
        State second;
        uint32_t groups;
    };
    // Copies the base state and lets the caller change one field of it, so each row differs from
    // the base in exactly the part it names.
    auto with = [&](auto change) {
        State s = base;
        change(s);
        return s;
    };
    // The first row is the control: two equal draws must merge into one group. Without it a batch
    // that never merged would pass the other rows. A field added to the grouping key needs a row
    // of its own here.
    const Row rows[] = {
        {"the same state", base, 1},
        {"vertex stream", with([&](State& s) { s.stream0 = others; }), 2},
        {"second slot's stream", with([&](State& s) { s.stream1 = others; }), 2},
        {"stride", with([](State& s) { s.stride = 24; }), 2},
        {"offset", with([](State& s) { s.offset = 12; }), 2},
        {"declaration", with([&](State& s) { s.declaration = &declarations[1]; }), 2},
        {"first index", with([](State& s) { s.firstIndex = 3; }), 2},
        {"index count", with([](State& s) { s.count = 1; }), 2},
        {"primitive type", with([](State& s) { s.type = 5; }), 2},
        {"cull mode", with([](State& s) { s.cull = 3; }), 2},
        {"index stream", with([&](State& s) { s.indices = otherMesh; }), 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        vxgl::CVoxelDrawBatch batch;
        batch.begin(m_device, m_manager);
        draw(base);
        draw(row.second);
        EXPECT_EQ(batch.getGatheredDraws(), 2u);
        EXPECT_EQ(batch.getGroupCount(), row.groups);
        // Without a shader nothing is recorded and the result is 0, however many groups were
        // gathered. The call is still needed, as it takes the batch off the device before it goes
        // out of scope.
        EXPECT_EQ(batch.end(nullptr), 0u);
    }
    // The device keeps what was bound last. The second slot and the declaration are emptied
    // because the stream is about to be released and the declaration points into this function's
    // stack.
    m_device->setVertexStream(1, nullptr, 0, 0);
    m_device->setVertexDeclaration(nullptr);
    points->release();
    others->release();
    mesh->release();
    otherMesh->release();
}

} // namespace lpv_test
