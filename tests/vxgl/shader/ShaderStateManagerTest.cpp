// The shader state manager: one instance, its blocks and start values, the bound shader, the state
// table, commit, fog, atmosphere, shadow values, texture blend stages and the light lists, read
// back from the words it records and from the executing context's constant shadow.
#include "ShaderParamTestSupport.h"
#include "vxgl/VxglProbe.h"

#include "../dx11/RecorderTestSupport.h"

#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/StageProgramBinding.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

using vxgl::CShaderParamBlock;
using vxgl::CShaderStateManager;
using Manager = vxgl::CShaderStateManager;

// The timer's period: the third value of the general block's timer row, the time and the wrap
// count kept.
void setTimerPeriod(CShaderStateManager* manager, float seconds) {
    // setVector4 takes all four components of the row, so the current ones are copied out first
    // and just the third is replaced. Writing a fresh array would lose the running time and the
    // wrap count.
    CShaderParamBlock* general = manager->getBlock(Manager::BLOCK_GENERAL);
    float timer[4];
    std::memcpy(timer, general->row(Manager::ROW_TIMER).value, sizeof timer);
    timer[2] = seconds;
    general->setVector4(Manager::ROW_TIMER, timer);
}

// The steps are binary fractions, so the sums are exact and the boundary is hit without rounding:
// 0.75 + 0.25 is 1.0, which stays, and a further 0.5 gives 1.5, which wraps to 0.5 and counts one.
// The comparison with the period is therefore strict.
TEST(ShaderStateManagerTimerTest, TheTimerWrapsPastItsPeriodAndCountsTheWraps) {
    vxgl::CShaderStateManager* manager = getShaderStateManager(nullptr);
    ASSERT_EQ(manager, vxgl::CShaderStateManager::getInstance());
    EXPECT_EQ(getShaderStateManager(nullptr), manager) << "one manager for the process";
    manager->resetTimer();
    EXPECT_FLOAT_EQ(manager->getTimerPeriod(), 3600.0f);
    setTimerPeriod(manager, 1.0f);
    manager->advanceTime(0.75f);
    manager->advanceTime(0.25f);
    EXPECT_FLOAT_EQ(manager->getTime(), 1.0f) << "reaching the period exactly does not wrap";
    EXPECT_EQ(manager->getTimerWraps(), 0u);
    manager->advanceTime(0.5f);
    EXPECT_FLOAT_EQ(manager->getTime(), 0.5f);
    EXPECT_EQ(manager->getTimerWraps(), 1u);
    // The timer is the general block's vTimer row, marked for the next upload.
    const CShaderParamBlock* general = manager->getBlock(Manager::BLOCK_GENERAL);
    EXPECT_TRUE(general->isDirty(Manager::ROW_TIMER));
    EXPECT_FLOAT_EQ(shadertest::floatAt(general->row(Manager::ROW_TIMER), 2), 1.0f);
    manager->resetTimer();
    EXPECT_FLOAT_EQ(manager->getTime(), 0.0f);
    EXPECT_EQ(manager->getTimerWraps(), 0u);
    // Period 0: every positive step wraps (the time keeps its value) and counts one cycle.
    setTimerPeriod(manager, 0.0f);
    // With period 0 the wrap subtracts nothing: 0.25 is past 0, so the count becomes 1 and the
    // time stays 0.25, then 0.75 brings the count to 2. Taking a remainder by the period instead
    // would divide by zero here.
    manager->advanceTime(0.25f);
    manager->advanceTime(0.5f);
    EXPECT_FLOAT_EQ(manager->getTime(), 0.75f);
    EXPECT_EQ(manager->getTimerWraps(), 2u);
    manager->resetTimer();
    // A single release ends the instance although getShaderStateManager was called twice, so a
    // repeated call hands out the manager without adding a reference. The fixture's tests need
    // this too, since their create would otherwise pick up the manager left from here.
    manager->release();
    EXPECT_EQ(vxgl::CShaderStateManager::getInstance(), nullptr);
}

// A bare shader with no programs of its own. Tests give it just the parameter table, usage mask or
// light configuration they need, and keep it on the stack, so the manager has to be unbound from
// it before the test returns.
class TestShader : public vxgl::CShader {
public:
    TestShader() = default;
};

// Tests record through m_manager into m_recorder, then replay the recorded words on m_executing
// and look at its constant shadow. The table points at m_camera, so a test may edit the camera in
// place and hand the same table over again.
class ShaderStateManagerTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        // The fixture owns the reference this returns and gives it up in TearDown. A test that
        // takes another must release it, and a test that ends the manager early must set m_manager
        // to null.
        m_manager = CShaderStateManager::create(m_recorder, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
        // The executing context exists before any program, so it follows every shadow size.
        m_executing = makeContext();
        // ProgramBuilder's argument is the stage, 0 for vertex and 4 for pixel, the same numbers
        // execute uses to choose a shadow. The variable vAny is a filler: what matters is the
        // buffer size of 1024 bytes, which gives each shadow 256 floats to read.
        const std::vector<uint8_t> vs = platform::gpu::ProgramBuilder(0)
                                            .constantBuffer("Frame", 1024, 0)
                                            .variable("vAny", 0, 16)
                                            .input("POSITION", 0, 0)
                                            .build();
        const std::vector<uint8_t> ps =
            platform::gpu::ProgramBuilder(4).constantBuffer("Frame", 1024, 0).variable("vAny", 0, 16).build();
        keep(vxgl::createVertexShader(m_services.get(), vs.data(), vs.size()));
        keep(vxgl::createPixelShader(m_services.get(), ps.data(), ps.size()));
        m_camera.eye = Vector4(1, 2, 3, 1);
        // Near 1 and far 11 give a depth range of 10, which makes the derived camera values easy
        // to check by eye.
        m_camera.nearPlane = 1.0f;
        m_camera.farPlane = 11.0f;
        m_camera.view = Matrix4::identity();
        // The two off-diagonal entries sit on opposite sides, at (3, 0) and (0, 3), so a read of
        // element 3 in the stored matrix tells whether it was transposed.
        m_camera.view.at(3, 0) = 4.0f;
        m_camera.viewProjection = Matrix4::identity();
        m_camera.viewProjection.at(0, 3) = 2.0f;
        m_table.camera = &m_camera;
        m_table.ambient = Vector4(0.25f, 0.25f, 0.25f, 1.0f);
    }

    void TearDown() override {
        // A failed ASSERT in SetUp returns early and TearDown still runs, so either pointer may be
        // null here. Both are released before the base class takes down the recorder environment
        // they were made from.
        if (m_executing != nullptr)
            m_executing->release();
        m_executing = nullptr;
        if (m_manager != nullptr)
            m_manager->release();
        // create returns an existing instance instead of making a new one, so a manager that
        // survived this point would reach the next test still tied to this test's recorder and
        // allocator.
        EXPECT_EQ(CShaderStateManager::getInstance(), nullptr);
        RecorderFixture::TearDown();
    }

    CShaderParamBlock* block(int slot) const { return m_manager->getBlock(slot); }

    // Binds a lighting row at a pixel location with its whole element count.
    void placeLightingRow(uint32_t row, uint32_t location) {
        // Does by hand what a program binding would do, so light uploads can be tested without a
        // program that declares these rows. The low 16 bits of the location are the byte offset in
        // the buffer: 0x10200 lands at byte 512, which is float 128 of the shadow.
        CShaderParamBlock* lighting = block(Manager::BLOCK_LIGHTING);
        lighting->row(row).location[vxgl::SHADER_STAGE_PIXEL] = location;
        lighting->row(row).boundCount[vxgl::SHADER_STAGE_PIXEL] = lighting->row(row).elementCount;
        // Location and count are not enough: the row must also be in usedMask to count as used by
        // a program.
        lighting->usedMask |= CShaderParamBlock::rowBit(row);
    }

    // Runs the words recorded since `from` on the executing context (its pixel and vertex shadows
    // hold 1024 bytes at slot 0) and answers the pixel (or vertex) shadow.
    const float* execute(const uint32_t* from, bool pixel = true) {
        // `from` must be a cursor taken from m_recorder before the calls under test, so that the
        // replay covers their words and leaves out earlier setup.
        std::vector<uint32_t> words = wordsSince(from);
        EXPECT_TRUE(vxgl::executeDisplayList(*m_executing, words.data(), words.data() + words.size()));
        return reinterpret_cast<const float*>(VxglProbe::constantShadow(*m_executing, pixel ? 4 : 0, 0));
    }

    static std::vector<float> floats(const float* at, int count) { return std::vector<float>(at, at + count); }

    CShaderStateManager* m_manager = nullptr;
    vxgl::CDX11GraphicsContext* m_executing = nullptr;
    vxgl::S_CAMERA m_camera{};
    vxgl::S_SHADER_STATE_TABLE m_table{};
};

TEST_F(ShaderStateManagerTest, OneManagerWithItsBlocksAndStartValues) {
    // A second create adds a reference to the one manager, hence the count of 2. The release below
    // balances it and leaves the fixture's own reference in place.
    EXPECT_EQ(CShaderStateManager::create(m_recorder, &m_allocator), m_manager);
    EXPECT_EQ(m_manager->getRefCount(), 2);
    m_manager->release();
    EXPECT_EQ(CShaderStateManager::getInstance(), m_manager);

    EXPECT_EQ(block(Manager::BLOCK_GENERAL)->rowCount, 44u);
    EXPECT_EQ(block(Manager::BLOCK_LIGHTING)->findRow("litOcc"), 9);
    EXPECT_EQ(block(Manager::BLOCK_GENERAL)->findRow("fogParam2For3PL"), 43);
    // Changed start values are marked; those equal to zero are not.
    EXPECT_EQ(block(Manager::BLOCK_MATERIAL)->dirtyMask, 0b11111u);
    EXPECT_EQ(block(Manager::BLOCK_GENERAL)->dirtyMask,
              CShaderParamBlock::rowBit(Manager::ROW_TIMER) | CShaderParamBlock::rowBit(Manager::ROW_JITTER));
    const auto* localToProjection = static_cast<const float*>(block(Manager::BLOCK_GENERAL)->row(0).storage());
    EXPECT_EQ(floats(localToProjection, 16), floats(Matrix4::identity().raw(), 16));
    EXPECT_EQ(block(Manager::BLOCK_GENERAL)->row(Manager::ROW_L2WT).elementCount, 4) << "64 bytes bound";
    EXPECT_EQ(block(Manager::BLOCK_TRANSFORM)->row(0).elementCount, 384);
    EXPECT_EQ(block(Manager::BLOCK_LIGHTING)->row(Manager::ROW_LIT_DIR).sourceKind, vxgl::PARAM_SOURCE_LIGHTS);
    EXPECT_EQ(m_manager->getShadowSampleCount(), 32);

    m_manager->release();
    // Cleared so TearDown does not release a second time. The manager has to be gone before the
    // next create, or that call would return the live instance without needing the refused
    // allocation.
    m_manager = nullptr;
    m_allocator.refuseNext(1);
    EXPECT_EQ(CShaderStateManager::create(m_recorder, &m_allocator), nullptr);
    EXPECT_EQ(CShaderStateManager::getInstance(), nullptr);
}

TEST_F(ShaderStateManagerTest, BindingAShaderTakesItsBlocksSelectionAndLightCounts) {
    // Row 7 is given an external array of eight float4 as its source. The dirty mask is cleared
    // afterwards, so a mark seen later can come from bindShader alone.
    shadertest::OwnedBlock own(&shadertest::kShapeDesc);
    float storage[8 * 4] = {};
    own->bindArraySource(7, storage, sizeof storage);
    own->dirtyMask = 0;
    const vxgl::S_LIGHT_CONFIGURATION configuration{{0, 2}};
    TestShader shader;
    shader.setParameterTable(own.get());
    // Bits 1 and 3 are set, so the general block's selection should hold two rows.
    shader.setGeneralUsageMask(0b1010);
    VxglProbe::setLightConfiguration(shader, configuration);
    m_manager->bindShader(&shader);
    EXPECT_EQ(m_manager->getBlock(6), own.get());
    EXPECT_NE(own->dirtyMask & CShaderParamBlock::rowBit(7), 0u) << "sourced rows of a new block are marked";
    EXPECT_EQ(block(Manager::BLOCK_GENERAL)->selection()->length, 2u);
    EXPECT_EQ(m_manager->getCurrentShader(), &shader);

    own->dirtyMask = 0;
    const uint32_t* from = m_recorder->getCursor();
    m_manager->bindShader(&shader);
    EXPECT_EQ(own->dirtyMask, 0u) << "binding the same shader again changes nothing";
    EXPECT_EQ(wordsSince(from).size(), 0u);
    // The shader and its block are locals of this test, so the manager must drop its pointers to
    // them before they go out of scope. Slot 6, where the shader's own block is installed, becomes
    // empty and the selection shrinks to nothing.
    m_manager->bindShader(nullptr);
    EXPECT_EQ(m_manager->getBlock(6), nullptr);
    EXPECT_EQ(block(Manager::BLOCK_GENERAL)->selection()->length, 0u);
}

TEST_F(ShaderStateManagerTest, AStateTableSetsCameraMatricesAndAmbient) {
    m_manager->setStateTable(&m_table);
    const CShaderParamBlock* camera = block(Manager::BLOCK_CAMERA);
    // With near 1 and far 11 the range is 10: the first component is its reciprocal, 0.1, and the
    // third is the range itself.
    EXPECT_FLOAT_EQ(shadertest::floatAt(camera->row(Manager::ROW_CAM_D), 0), 0.1f);
    EXPECT_FLOAT_EQ(shadertest::floatAt(camera->row(Manager::ROW_CAM_D), 1), -0.1f);
    EXPECT_FLOAT_EQ(shadertest::floatAt(camera->row(Manager::ROW_CAM_D), 2), 10.0f);
    EXPECT_FLOAT_EQ(shadertest::floatAt(camera->row(Manager::ROW_CAM_D), 3), 1.0f);
    EXPECT_FLOAT_EQ(shadertest::floatAt(camera->row(Manager::ROW_EYE), 1), 2.0f);
    EXPECT_FLOAT_EQ(shadertest::floatAt(block(Manager::BLOCK_LIGHTING)->row(0), 0), 0.25f);
    CShaderParamBlock* transform = block(Manager::BLOCK_TRANSFORM);
    EXPECT_TRUE(transform->isDirty(Manager::ROW_W2P));
    // Element 3 is the entry set at (0, 3), so this matrix is stored as it stands, unlike the view
    // matrix below.
    EXPECT_EQ(static_cast<const float*>(transform->row(Manager::ROW_W2P).storage())[3], 2.0f);
    const auto* view = static_cast<const float*>(block(Manager::BLOCK_GENERAL)->row(Manager::ROW_WV).storage());
    EXPECT_EQ(view[3], 4.0f) << "the view matrix is stored transposed";
    // Clearing the mask separates the two calls: a mark found after the second setStateTable would
    // mean the unchanged matrix had been written again.
    transform->dirtyMask = 0;
    m_manager->setStateTable(&m_table);
    EXPECT_FALSE(transform->isDirty(Manager::ROW_W2P)) << "the same matrix is not sent again";

    // Equal planes make the range 0. The reciprocal is not clamped, so infinity goes into the row.
    m_camera.farPlane = m_camera.nearPlane;
    m_manager->setStateTable(&m_table);
    EXPECT_TRUE(std::isinf(shadertest::floatAt(camera->row(Manager::ROW_CAM_D), 0)));
}

// One fog setup and the row it should give: mode, variant, kind, start and end are inputs, while
// c, b and d are the expected components 0, 1 and 3 of the fog row. Component 2 is not compared.
struct FogCase {
    const char* label;
    int32_t mode;
    int32_t variant;
    int32_t kind;
    float start;
    float end;
    float c;
    float b;
    float d;
};

TEST_F(ShaderStateManagerTest, FogRowFollowsModeVariantAndKind) {
    // This is log2(0.05), about -4.32, so 2 to the power a is 0.05. The exponential modes scale
    // their row with it so that 5 percent remains at the end distance.
    const float a = std::log(0.05f) / std::log(2.0f);
    // Read the row as c * x + b. Variant 1 linear gives 0 at 10 and 1 at 20, while variant 0 runs
    // the other way: -0.1 * 10 + 2 = 1 and -0.1 * 20 + 2 = 0. That is why the inactive row is 0 in
    // one and 1 in the other. Mode 3 works on squared distance: 300 is 20 * 20 - 10 * 10, so x * x
    // = 100 gives 0 and 400 gives a. Products such as 20 * FLT_MAX overflow to infinity, which the
    // comparison accepts when both sides agree.
    const FogCase cases[] = {
        {"variant 1, linear", 1, 1, 1, 10, 20, 0.1f, -1.0f, 0},
        {"variant 1, mode 2", 2, 1, 1, 10, 20, -a * 0.1f, a * 10 * 0.1f, 0},
        {"variant 1, mode 5 takes the kind", 5, 1, 3, 10, 20, std::sqrt(-a) * 0.1f, -std::sqrt(-a) * 10 * 0.1f, 3},
        {"variant 1, inactive", 1, 1, 0, 10, 20, 0, 0, 0},
        {"variant 1, start not below end", 1, 1, 1, 20, 20, FLT_MAX, -20 * FLT_MAX, 0},
        {"variant 0, linear", 1, 0, 1, 10, 20, -0.1f, 2.0f, 0},
        {"variant 0, mode 3", 3, 0, 1, 10, 20, a / 300.0f, -100 * a / 300.0f, 0},
        {"variant 0, mode 3, start not below end", 3, 0, 1, 5, 5, -FLT_MAX, 25 * FLT_MAX, 0},
        {"variant 0, mode 5 with kind 4", 5, 0, 4, 10, 20, 0, 0, 4},
        {"variant 0, inactive mode 1", 1, 0, 0, 10, 20, 0, 1, 0},
        {"variant 0, mode 6", 6, 0, 1, 10, 20, 15, 20, 0},
    };
    // The manager keeps its fog state from one case to the next, so each case sets both mode and
    // record. The mode 6 case must stay last, because the height-fog checks after the loop read
    // what it left behind.
    for (const FogCase& c : cases) {
        SCOPED_TRACE(c.label);
        vxgl::S_FOG_RECORD fog{};
        fog.kind = c.kind;
        fog.start = c.start;
        fog.end = c.end;
        fog.middle = 15.0f;
        fog.weight = 2.0f;
        fog.color[0] = 0.5f;
        m_manager->setFogMode(c.mode, c.variant);
        m_manager->setFog(fog);
        const vxgl::S_PARAM_ROW& row = block(Manager::BLOCK_LIGHTING)->row(Manager::ROW_FOG);
        EXPECT_FLOAT_EQ(shadertest::floatAt(row, 0), c.c);
        EXPECT_FLOAT_EQ(shadertest::floatAt(row, 1), c.b);
        EXPECT_FLOAT_EQ(shadertest::floatAt(row, 3), c.d);
    }
    // Mode 6 also wrote the height-fog rows, with the weight clamped to 1.
    const vxgl::S_PARAM_ROW& height = block(Manager::BLOCK_GENERAL)->row(Manager::ROW_FOG_PARAM1);
    // Start 10, middle 15 and end 20 make two spans of 5, and -1/5 is the -0.2 in both components.
    // The record's weight is 2, which shows up below as 1.
    EXPECT_FLOAT_EQ(shadertest::floatAt(height, 0), -0.2f);
    EXPECT_FLOAT_EQ(shadertest::floatAt(height, 1), -0.2f);
    EXPECT_FLOAT_EQ(shadertest::floatAt(height, 2), 1.0f);
    EXPECT_FLOAT_EQ(shadertest::floatAt(height, 3), 0.0f);
}

TEST_F(ShaderStateManagerTest, AtmosphereIsBuiltInMode4AndResetWhenInactive) {
    // The sun points straight down with colour 2, which appears as the last factor in the two
    // scattering colours checked below.
    vxgl::S_DIRECTIONAL_LIGHT sun = {Vector4(0, -1, 0, 0), Vector4(2, 2, 2, 1)};
    m_table.lightCounts[0] = 1;
    m_table.directionalLights = &sun;
    vxgl::S_FOG_RECORD& fog = m_table.fog;
    fog.kind = 1;
    fog.sunIntensity = 3.0f;
    fog.rayleigh[0] = fog.rayleigh[1] = fog.rayleigh[2] = 0.5f;
    fog.mie[0] = fog.mie[1] = fog.mie[2] = 0.5f;
    fog.mieAsymmetry = 0.5f;
    fog.scatteringDistance = 4.0f;
    fog.color[3] = 0.75f;
    // The mode is set before the table, so the table's fog record is already taken in as
    // atmosphere. setStateTable just marks the atmosphere dirty; the rows are built in commit,
    // which then clears the mark.
    m_manager->setFogMode(4, 1);
    m_manager->setStateTable(&m_table);
    EXPECT_TRUE(m_manager->isAtmosphereDirty());
    m_manager->commit();
    EXPECT_FALSE(m_manager->isAtmosphereDirty());
    const auto* scat = static_cast<const float*>(block(Manager::BLOCK_GENERAL)->row(Manager::ROW_SCAT).storage());
    // The coefficients 0.5 and 0.5 add up to 1. Dividing by ln 2 changes the base of the exponent:
    // e to the power -x equals 2 to the power -x / ln 2.
    EXPECT_FLOAT_EQ(scat[0], -1.0f / std::log(2.0f));
    EXPECT_FLOAT_EQ(scat[3], 0.75f);
    EXPECT_FLOAT_EQ(scat[4], 0.75f) << "ambient (0.25) times the sun intensity";
    EXPECT_FLOAT_EQ(scat[8], 0.5f * 0.059683103f * 4.0f * 2.0f);
    // With an asymmetry g of 0.5 this is -2 * g, and element 15 is 1 + g * g = 1.25: the two
    // constants of the phase term 1 + g * g - 2 * g * cos.
    EXPECT_FLOAT_EQ(scat[11], -1.0f);
    EXPECT_FLOAT_EQ(scat[12], 0.5f * 0.25f * 0.07957747f * 4.0f * 2.0f);
    EXPECT_FLOAT_EQ(scat[15], 1.25f);

    m_manager->setFogMode(4, 0);
    // Mode 4 stays selected, so it is the disabled fog that causes the reset when setFog runs. The
    // pointer scat still refers to the block's storage and shows the new values without being
    // fetched again.
    m_manager->setFogEnabled(false);
    m_manager->setFog(fog);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(scat[i], 0.0f) << i;
    // The last element resets to 1 rather than 0, the value 1 + g * g has when g is 0. All four
    // float4 are pending, so the reset reaches the program as a whole.
    EXPECT_EQ(scat[15], 1.0f);
    EXPECT_EQ(block(Manager::BLOCK_GENERAL)->row(Manager::ROW_SCAT).pendingCount, 4);
}

// In these cases mode 5 alone replaces the requested loop count of 9 with its own 12. Mode 9 turns
// on all three switches, like mode 5, but keeps the requested count, and mode 0 turns them all
// off.
TEST_F(ShaderStateManagerTest, ShadowFilterModesSetSampleLoopJitterAndSwitches) {
    struct Case {
        int32_t mode;
        int32_t loop;
        uint32_t switches[3];
    };
    const Case cases[] = {{2, 9, {1, 1, 0}}, {3, 9, {1, 0, 1}}, {5, 12, {1, 1, 1}}, {9, 9, {1, 1, 1}}, {0, 9, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // This free function takes no manager and acts on the process's single instance, which is
        // the fixture's.
        vxgl::setShadowFilter(c.mode, 9);
        const CShaderParamBlock* general = block(Manager::BLOCK_GENERAL);
        uint32_t words[4];
        // The row holds integer bits in storage meant for floats. Copying the bytes reads them
        // without a numeric conversion.
        std::memcpy(words, general->row(Manager::ROW_SS_LOOP).value, 4);
        EXPECT_EQ(int32_t(words[0]), c.loop);
        std::memcpy(words, general->row(Manager::ROW_SM).value, 16);
        EXPECT_EQ(std::vector<uint32_t>(words, words + 3), std::vector<uint32_t>(c.switches, c.switches + 3));
    }
    // 1/32 is the reciprocal of the start sample count of 32, and it is unchanged by the filter
    // modes set above.
    EXPECT_FLOAT_EQ(shadertest::floatAt(block(Manager::BLOCK_GENERAL)->row(Manager::ROW_JITTER), 2), 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(shadertest::floatAt(block(Manager::BLOCK_GENERAL)->row(Manager::ROW_JITTER), 0), 1.0f);
}

TEST_F(ShaderStateManagerTest, ShadowDepthPlaneUsesTheInverseShadowMatrix) {
    Matrix4 projection = Matrix4::identity();
    projection.at(0, 3) = 2.0f;
    m_manager->setWorldToProjection(projection);
    auto* shadow = static_cast<float*>(block(Manager::BLOCK_TRANSFORM)->row(Manager::ROW_W2S).storage());
    // Elements 0, 5 and 10 are the x, y and z diagonal of the 4x4 matrix. Scaling by 2 gives an
    // inverse that halves x, y and z and leaves w alone.
    shadow[0] = shadow[5] = shadow[10] = 2.0f;
    m_manager->setShadowDepthRange(1.0f, 3.0f);
    m_manager->updateShadowDepthPlane();
    // v = (2, 0, 0, 1 - 3) * -1/2 = (-1, 0, 0, 1); the inverse halves x.
    const vxgl::S_PARAM_ROW& plane = block(Manager::BLOCK_GENERAL)->row(Manager::ROW_SD_PLANE);
    EXPECT_FLOAT_EQ(shadertest::floatAt(plane, 0), -0.5f);
    EXPECT_FLOAT_EQ(shadertest::floatAt(plane, 3), 1.0f);
    // Equal ends would make the factor 1 / (near - far) a division by zero. The plane falls back
    // to x = 0 and w = 1 instead of keeping the previous -0.5.
    m_manager->setShadowDepthRange(3.0f, 3.0f);
    m_manager->updateShadowDepthPlane();
    EXPECT_FLOAT_EQ(shadertest::floatAt(plane, 0), 0.0f);
    EXPECT_FLOAT_EQ(shadertest::floatAt(plane, 3), 1.0f);
}

TEST_F(ShaderStateManagerTest, TextureBlendStagesFillSevenStagesAtMost) {
    // Entry 0 gets no place in the row: of three entries, the second and third are written at
    // three float4 each, which gives the pending count of 6 and the 24 floats compared below.
    vxgl::S_MATERIAL_TEXTURE_ENTRY entries[10] = {};
    entries[1].blendModes[0] = 1;
    entries[1].blendModes[1] = 3;
    entries[2].blendModes[0] = 4;
    entries[2].blendModes[1] = 9; // outside the table: mode 0
    m_manager->setTextureBlendStages(entries, 3);
    const vxgl::S_PARAM_ROW& row = block(Manager::BLOCK_GENERAL)->row(Manager::ROW_TEX_BLEND);
    const auto* values = static_cast<const float*>(row.storage());
    EXPECT_EQ(floats(values, 24), (std::vector<float>{1, 0, 1, 0, 0, 1, -1, 0, 0, 0, 0, 0,  //
                                                      0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0}));
    EXPECT_EQ(row.pendingCount, 6);
    // The manager remembers the mode as it was given, 9, although the row was filled as if it were
    // 0.
    EXPECT_EQ(m_manager->getTextureStageMode(2, 1), 9);
    // Ten entries would leave nine stages after the first entry is skipped. The row has room for
    // seven, and 7 * 3 = 21 float4 are pending.
    m_manager->setTextureBlendStages(entries, 10);
    EXPECT_EQ(row.pendingCount, 21) << "stages past the seven texBlend holds are ignored";
}

TEST_F(ShaderStateManagerTest, MainLightKindAndCountRowsNeverGoNegative) {
    // A main light is taken out of the directional count, so the row holds the larger of 0 and the
    // count minus one: no lights give 0, two give 1. The table and the extra lights each recompute
    // it, so both paths are checked.
    m_manager->setMainLightKind(1);
    m_manager->setStateTable(&m_table);
    const CShaderParamBlock* general = block(Manager::BLOCK_GENERAL);
    auto count = [&](uint32_t row) {
        int32_t value;
        std::memcpy(&value, general->row(row).value, 4);
        return value;
    };
    EXPECT_EQ(count(Manager::ROW_DIR_COUNT), 0) << "no directional lights: never -1";
    m_manager->setExtraDirLights(0, nullptr);
    EXPECT_EQ(count(Manager::ROW_DIR_COUNT), 0);
    vxgl::S_DIRECTIONAL_LIGHT lights[2] = {};
    m_table.lightCounts[0] = 2;
    m_table.directionalLights = lights;
    m_manager->setStateTable(&m_table);
    EXPECT_EQ(count(Manager::ROW_DIR_COUNT), 1) << "the main light is evaluated on its own";
    // Changing the kind updates the count row at once, without the table being set again. With no
    // main light both lights are counted.
    m_manager->setMainLightKind(4);
    EXPECT_EQ(m_manager->getMainLightKind(), 0) << "kind 4 is taken as none";
    EXPECT_EQ(count(Manager::ROW_DIR_COUNT), 2);
}

TEST_F(ShaderStateManagerTest, LightsArePaddedToTheShadersCounts) {
    placeLightingRow(Manager::ROW_LIT_DIR, 0x10000);
    placeLightingRow(Manager::ROW_LIT_COL, 0x10200);
    placeLightingRow(Manager::ROW_LIT_OCC, 0x10300);
    m_manager->setStateTable(&m_table);
    // Marks all rows of the block, so no lighting row is left out of the upload for being
    // unchanged.
    block(Manager::BLOCK_LIGHTING)->dirtyMask = ~uint64_t(0);
    // The shader expects two directional lights and the table has none, so both are padding:
    // direction (0, 1, 0, 0), colour 0 and occlusion 1. Occlusion takes one component per light,
    // which is why two of the four floats are 1.
    const int32_t counts[4] = {2, 0, 0, 0};
    const uint32_t* from = m_recorder->getCursor();
    m_manager->uploadLights(counts);
    const float* shadow = execute(from);
    EXPECT_EQ(floats(shadow, 8), (std::vector<float>{0, 1, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(floats(shadow + 128, 8), std::vector<float>(8, 0.0f));
    EXPECT_EQ(floats(shadow + 192, 4), (std::vector<float>{1, 1, 0, 0}));
    // The uploaded count covers real lights and leaves out the padding.
    EXPECT_EQ(m_manager->getUploadedLightCounts()[0], 0);
}

TEST_F(ShaderStateManagerTest, TableLightsComeBeforeExtraLightsAndPositionsPadWithTheEye) {
    placeLightingRow(Manager::ROW_LIT_COL, 0x10000);
    placeLightingRow(Manager::ROW_LIT_POS, 0x10100);
    placeLightingRow(Manager::ROW_LIT_OCC, 0x10200);
    vxgl::S_DIRECTIONAL_LIGHT table[3];
    vxgl::S_DIRECTIONAL_LIGHT extra[2];
    // The red value identifies each light after the upload: 1 to 3 come from the table, 10 and 11
    // from the extra list.
    for (int i = 0; i < 3; ++i)
        table[i] = {Vector4(0, 0, 1, 0), Vector4(float(i + 1), 0, 0, 1)};
    for (int i = 0; i < 2; ++i)
        extra[i] = {Vector4(0, 0, 1, 0), Vector4(float(10 + i), 0, 0, 1)};
    vxgl::S_POINT_LIGHT point = {Vector4(5, 6, 7, 1), Vector4(1, 1, 1, 1), Vector4(), Vector4(1, 0, 0, 0)};
    const float occlusion[3] = {0.5f, 0.25f, 0.125f};
    m_table.lightCounts[0] = 3;
    m_table.directionalLights = table;
    m_table.lightCounts[1] = 1;
    m_table.pointLights = &point;
    m_table.occlusion[0] = occlusion;
    m_manager->setStateTableWithOcclusion(&m_table);
    m_manager->setExtraDirLights(2, extra);
    // Four directional slots take the three table lights and the first extra one, so the light
    // with red 11 does not fit. The second of the two point slots has no light and is padded.
    const int32_t counts[4] = {4, 2, 0, 0};
    const uint32_t* from = m_recorder->getCursor();
    m_manager->uploadLights(counts);
    const float* shadow = execute(from);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(shadow[4 * i], i < 3 ? float(i + 1) : 10.0f) << "colour " << i;
    EXPECT_EQ(floats(shadow + 64, 8), (std::vector<float>{5, 6, 7, 1, 1, 2, 3, 1})) << "the second is vEye";
    // Occlusion is packed across light types, four components for the directional lights and then
    // two for the points. The table gives three values; the extra light and both point slots use
    // 1, and the unused rest stays 0.
    EXPECT_EQ(floats(shadow + 128, 8), (std::vector<float>{0.5f, 0.25f, 0.125f, 1, 1, 1, 0, 0}));

    // Transformed: positions go through the matrix, the padding stays the untransformed eye.
    Matrix4 shift = Matrix4::identity();
    shift.at(3, 0) = 100.0f;
    // The first upload has already sent these lights, so the structure row is marked again before
    // they go out a second time. The new cursor limits the replay to that second upload.
    block(Manager::BLOCK_LIGHT_STRUCTURES)->dirtyMask = 1;
    from = m_recorder->getCursor();
    m_manager->uploadLightsTransformed(counts, shift, 1);
    shadow = execute(from);
    EXPECT_EQ(floats(shadow + 64, 8), (std::vector<float>{105, 6, 7, 1, 1, 2, 3, 1}));
}

TEST_F(ShaderStateManagerTest, RefreshesMarkTheAtmosphereAndTheStructureRows) {
    vxgl::S_HEMISPHERE_LIGHT sky = {};
    vxgl::S_DIRECTIONAL_LIGHT lights[3] = {};
    m_table.lightCounts[0] = 3;
    m_table.directionalLights = lights;
    m_table.lightCounts[3] = 1;
    m_table.hemisphereLights = &sky;
    m_manager->setFogMode(4, 1);
    m_manager->setStateTable(&m_table);
    // The commit builds the atmosphere and clears its mark, so a mark seen further down must come
    // from a refresh.
    m_manager->commit();
    CShaderParamBlock* structures = block(Manager::BLOCK_LIGHT_STRUCTURES);
    EXPECT_EQ(structures->row(0).elementCount, 6) << "three lights of two float4";
    structures->dirtyMask = 0;
    structures->row(0).pendingStart = 0;
    structures->row(0).pendingCount = 0;
    // Light 1 covers elements 2 and 3. Joined with the empty range at 0, the pending range becomes
    // elements 0 to 3, hence a count of 4 instead of 2.
    m_manager->refreshDirLights(1, 1);
    EXPECT_FALSE(m_manager->isAtmosphereDirty()) << "only a refresh from light 0 touches the sun";
    EXPECT_TRUE(structures->isDirty(0));
    EXPECT_EQ(structures->row(0).pendingCount, 4) << "the range widens to the refreshed light's elements";
    m_manager->refreshHemiLights(0, 1);
    EXPECT_TRUE(m_manager->isAtmosphereDirty());
}

// A commit's words, executed, land in the executing shadow at the program's locations.
TEST_F(ShaderStateManagerTest, CommitReachesTheExecutingShadowAtTheProgramsLocations) {
    // The variables sit at bytes 16 and 64, which are floats 4 and 16 of the shadow read below.
    // The matrix ends at byte 128, float 32.
    const std::vector<uint8_t> bytes = platform::gpu::ProgramBuilder(0)
                                           .constantBuffer("Frame", 1024, 0)
                                           .variable("vEye", 16, 16)
                                           .variable("mL2P", 64, 64)
                                           .input("POSITION", 0, 0)
                                           .build();
    vxgl::CDX11ShaderConstTable* program = keep(vxgl::createVertexShader(m_services.get(), bytes.data(), bytes.size()));
    CShaderParamBlock* camera = block(Manager::BLOCK_CAMERA);
    CShaderParamBlock* general = block(Manager::BLOCK_GENERAL);
    TestShader shader;
    shader.setGeneralUsageMask(CShaderParamBlock::rowBit(Manager::ROW_L2P) | CShaderParamBlock::rowBit(Manager::ROW_TIMER));
    // vTimer is selected but no stage may use it: it never reaches a program.
    m_manager->bindShader(&shader);
    vxgl::CStageProgramBinding* cameraBinding = vxgl::createStageProgramBinding(2, program, &m_allocator);
    vxgl::CStageProgramBinding* generalBinding = vxgl::createStageProgramBinding(8, program, &m_allocator);
    ASSERT_TRUE(cameraBinding->bindVertexRows(camera, 0, ~uint64_t(0)));
    // The general rows are bound through the selection, which bindShader fills from the usage
    // mask. Binding before bindShader would find no selected rows.
    ASSERT_TRUE(generalBinding->bindVertexRows(general, 0, general->selection()->mask));
    camera->bindVertexLocations(cameraBinding, 0, false);
    general->bindVertexLocationsSelected(generalBinding, 0, false);
    EXPECT_TRUE(general->isUsed(Manager::ROW_L2P));

    m_manager->setStateTable(&m_table);
    // Three float4 hold the upper three columns with the translation in the last component of
    // each; the fourth column (0, 0, 0, 1) is implied.
    const float columns[12] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
    block(Manager::BLOCK_TRANSFORM)->setVector4Array(Manager::ROW_L2W, 0, 3, columns);
    m_manager->advanceTime(0.5f);
    const uint32_t* from = m_recorder->getCursor();
    m_manager->commit();
    const float* shadow = execute(from, false);
    EXPECT_EQ(floats(shadow + 4, 4), (std::vector<float>{1, 2, 3, 1})) << "vEye";
    // mL2P = local-to-world (translation 5, 6, 7) times mW2P (m03 = 2).
    EXPECT_EQ(floats(shadow + 16, 4), (std::vector<float>{1, 0, 0, 2}));
    // The translation row (5, 6, 7, 1) times mW2P keeps x, y and z, and w becomes 5 * 2 + 1 = 11.
    EXPECT_EQ(floats(shadow + 28, 4), (std::vector<float>{5, 6, 7, 11}));
    // The float4 right behind mL2P is still zero, so nothing was written past the matrix.
    EXPECT_EQ(floats(shadow + 32, 4), std::vector<float>(4, 0.0f));
    // vTimer was marked by advanceTime and went to no program, yet its mark is cleared as well.
    // Otherwise it would stay pending from one commit to the next.
    EXPECT_EQ(general->dirtyMask, 0u);

    from = m_recorder->getCursor();
    m_manager->commit();
    EXPECT_EQ(wordsSince(from).size(), 0u) << "nothing changed, nothing recorded";
    // The test created both bindings and destroys them itself. The shader is a local too, so it is
    // unbound before the test ends.
    vxgl::destroyStageProgramBinding(cameraBinding);
    vxgl::destroyStageProgramBinding(generalBinding);
    m_manager->bindShader(nullptr);
}

// The colour of the object being drawn is the material base colour: it multiplies the material's
// diffuse and ambient colours into cDiff and cAmb, and a commit sends them to the pixel program.
TEST_F(ShaderStateManagerTest, TheObjectsColourReachesTheDiffuseAndAmbientRows) {
    const std::vector<uint8_t> bytes = platform::gpu::ProgramBuilder(4)
                                           .constantBuffer("Frame", 1024, 0)
                                           .variable("cDiff", 0, 16)
                                           .variable("cAmb", 16, 16)
                                           .build();
    vxgl::CDX11ShaderConstTable* program = keep(vxgl::createPixelShader(m_services.get(), bytes.data(), bytes.size()));
    CShaderParamBlock* material = block(Manager::BLOCK_MATERIAL);
    vxgl::CStageProgramBinding* binding = vxgl::createStageProgramBinding(material->rowCount, program, &m_allocator);
    ASSERT_TRUE(binding->bindPixelRows(material, 0, ~uint64_t(0)));
    material->bindPixelLocations(binding, 0, false);
    TestShader shader;
    m_manager->bindShader(&shader);

    // The material gives a diffuse colour (format bit 0) and no ambient one.
    const float colours[4][4] = {{0.5f, 0.5f, 0.5f, 1}, {}, {}, {}};
    m_manager->applyFormatMask(0x1, colours);
    const float faded[4] = {1.0f, 0.5f, 0.25f, 0.4f};
    // The return value tells whether the colour changed. It is true here, and false further down
    // when the same values are given again.
    EXPECT_TRUE(m_manager->setMaterialColour(faded));
    const uint32_t* from = m_recorder->getCursor();
    m_manager->commit();
    const float* shadow = execute(from);
    EXPECT_EQ(floats(shadow, 4), (std::vector<float>{0.5f, 0.25f, 0.125f, 0.4f})) << "cDiff: diffuse times colour";
    EXPECT_EQ(floats(shadow + 4, 4), (std::vector<float>{1.0f, 0.5f, 0.25f, 0.4f})) << "cAmb: the colour";

    EXPECT_FALSE(m_manager->setMaterialColour(faded));
    from = m_recorder->getCursor();
    m_manager->commit();
    EXPECT_EQ(wordsSince(from).size(), 0u) << "the same colour again records nothing";

    // A later diffuse colour and a format without one both keep the object's colour.
    const float brighter[4][4] = {{1, 1, 1, 0.5f}, {}, {}, {}};
    // Alpha is multiplied like the other components: 0.5 * 0.4 = 0.2. The row is read straight
    // from the block with no commit between, so applyFormatMask updates it at once.
    m_manager->applyFormatMask(0x1, brighter);
    EXPECT_EQ(floats(reinterpret_cast<const float*>(material->row(Manager::ROW_DIFF).elements()), 4),
              (std::vector<float>{1.0f, 0.5f, 0.25f, 0.2f}));
    m_manager->applyFormatMask(0x0, brighter);
    EXPECT_EQ(floats(reinterpret_cast<const float*>(material->row(Manager::ROW_DIFF).elements()), 4),
              floats(faded, 4))
        << "no diffuse colour given: the base colour alone";

    const float white[4] = {1, 1, 1, 1};
    // The rows are rebuilt from the remembered material colours, not from their previous contents:
    // multiplying the old (1, 0.5, 0.25, 0.4) by white would have left it unchanged. The last
    // format gave no colours, so both rows end up as white itself.
    EXPECT_TRUE(m_manager->setMaterialColour(white));
    from = m_recorder->getCursor();
    m_manager->commit();
    shadow = execute(from);
    EXPECT_EQ(floats(shadow, 4), std::vector<float>(4, 1.0f)) << "white gives the material's colours back";
    EXPECT_EQ(floats(shadow + 4, 4), std::vector<float>(4, 1.0f));
    vxgl::destroyStageProgramBinding(binding);
    m_manager->bindShader(nullptr);
}

TEST_F(ShaderStateManagerTest, ASceneInstallsItsStateTableUntilItGoes) {
    vxgl::CSceneContext* lights =
        vxgl::CSceneContext::create(vxgl::CSceneContext::descriptor(0, 0, 0, 0, true), &m_allocator);
    ASSERT_NE(lights, nullptr);
    lights->setAmbient(Vector4(0.5f, 0, 0, 1));
    {
        // The inner block ends the scene's life before the checks that follow it. The installed
        // state table is a member of the scene, so the manager must not point at it after that.
        vxgl::CScene scene;
        const vxgl::S_CAMERA view = m_camera;
        ASSERT_TRUE(scene.beginScene(&view, nullptr, lights));
        EXPECT_EQ(m_manager->getStateTable(), &scene.getStateTable());
        // The ambient 0.5 comes from the scene's light context. The fixture's table, with 0.25, is
        // not involved.
        EXPECT_FLOAT_EQ(shadertest::floatAt(block(Manager::BLOCK_LIGHTING)->row(0), 0), 0.5f);
        scene.endScene();
    }
    // The one reference left is the test's own from create, given up on the next line.
    EXPECT_EQ(lights->getRefCount(), 1) << "the scene let go of its context";
    lights->release();
    EXPECT_NE(m_manager->getStateTable(), nullptr);
    EXPECT_EQ(m_manager->getStateTable()->camera != nullptr, true) << "back on the internal table";
}

} // namespace
