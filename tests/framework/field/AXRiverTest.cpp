// The framework river: built from river records written by the field-scene writer, with
// river-wide values from the first record and the material on the shared fields (one river) or
// each river's own record (several), the record clamps, the half-speed step, the water height
// answered only above 0, and a load that builds nothing.
#include "DisplayListText.h"

#include "ambrix/field/AXRiver.h"
#include "../../vxgl/shader/ShaderTestSupport.h"
#include "FieldSceneWriter.h"
#include "MountedRootSupport.h"
#include "ShaderFileWriter.h"
#include "ambrix/field/FieldResources.h"
#include "platform/display/GpuDisplay.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/water/River.h"
#include "vxgl/water/RiverShaders.h"
#include "vxgl/VxglProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace ambrix;

namespace {

namespace fs = nerithfieldscene;

// A straight river along z at height y, 400 wide.
fs::RiverRecord straightRiver(float x, float y) {
    fs::RiverRecord record;
    // Four points at z = 0, 2000, 4000 and 6000, so the z = 3000 used by the height and draw tests
    // lies in the middle of the river.
    for (int i = 0; i < 4; ++i)
        record.points.push_back({x, y, float(i) * 2000.0f, 400.0f});
    return record;
}

// The shader the river under test finds by name.
vxgl::CResource* g_riverShader = nullptr;
// The river takes a plain function as its lookup, so the shader is handed over through the global
// above. Any other name gets null.
vxgl::CResource* findTestShader(const char* name) {
    return std::string(name) == AXRiver::kShaderName ? g_riverShader : nullptr;
}

class AXRiverTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        testsupport::MountedRootTest::SetUp();
        platform::gpu::resetDisplayControls();
        // Frames are not held back to a display rate, so the test does not wait on timing.
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        vxgl::setGraphicsDevice(m_device);
    }
    // Teardown runs from user to owner: first the river, then the shader it may point to, the
    // state manager, and last the device they were all made with. The global pointers are cleared
    // before their objects go, and the null checks cover a SetUp or makeShader that stopped early.
    void TearDown() override {
        m_river.release();
        g_riverShader = nullptr;
        if (m_shader != nullptr)
            m_shader->release();
        if (m_manager != nullptr)
            m_manager->release();
        vxgl::setGraphicsDevice(nullptr);
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        testsupport::MountedRootTest::TearDown();
    }
    // Loads the records through the section reader, as the field does.
    bool load(const std::vector<fs::RiverRecord>& records) {
        // The bytes stay alive in this scope for as long as the stream reads from them.
        const std::vector<uint8_t> bytes = fs::buildRiverSection(records);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        AXResourceRiver* resource = createResourceRiver(&stream, nullptr);
        EXPECT_NE(resource, nullptr);
        if (resource == nullptr)
            return false;
        const bool loaded = m_river.load(resource);
        // The fixture drops its reference right after the load, whether or not it worked, so what
        // the tests read later must be held by the river itself.
        resource->release();
        return loaded;
    }

    // The river shader from a one-pass file, found by the river under its name.
    void makeShader() {
        // Call this before load: the river asks the lookup for its shader by name, and the lookup
        // answers null until the global is set. ASSERT only leaves this function, so a caller has
        // to check the result, as the draw test does with getShader.
        vxgl::IMemoryAllocator* allocator = vxgl::getSystem()->getAllocator();
        m_manager = vxgl::CShaderStateManager::create(m_device, allocator);
        ASSERT_NE(m_manager, nullptr);
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        // The technique uses program 0 of each of the two lists filled above; the entries set to
        // -1 name no program.
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), allocator);
        ASSERT_NE(file, nullptr);
        m_shader = static_cast<vxgl::CDX11RiverShader*>(vxgl::createShader<vxgl::CDX11RiverShader>(
            m_device, file, 0, nullptr, allocator, true, m_manager));
        ASSERT_NE(m_shader, nullptr);
        g_riverShader = m_shader;
        m_river.setShaderLookup(&findTestShader);
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CShaderStateManager* m_manager = nullptr;
    vxgl::CDX11RiverShader* m_shader = nullptr;
    AXRiver m_river;
};

TEST_F(AXRiverTest, OneRecordSetsTheSharedFieldsAndClampsItsDivisors) {
    fs::RiverRecord record = straightRiver(0.0f, 50.0f);
    record.colorV = {0.1f, 0.2f, 0.3f};
    // Three fields are set to 0 and one to a negative value to reach the clamps; the transparency
    // of 0.25 is in range and must come through unchanged.
    record.refractiveIndex = 0.0f;
    record.reflectionTermA = -2.0f;
    record.reflectionTermB = 0.0f;
    record.transparency = 0.25f;
    record.blendDuration = 0.0f;
    record.waterLevel = 7.0f;
    record.surfaceColorScaleSource = {0.4f, 0.1f, 0.2f, 0.3f};
    record.albedoReflectance = {0.5f, 0.6f, 0.7f, 0.8f, 0.01f, 0.02f, 0.03f};
    record.layer1VelocityX = 3.0f;
    ASSERT_TRUE(load({record}));
    vxgl::CRiver* river = m_river.getRiver();
    ASSERT_NE(river, nullptr);
    EXPECT_EQ(river->getRiverCount(), 1u);
    EXPECT_EQ(river->getColorV()[1], 0.2f);
    EXPECT_EQ(river->getColorV()[3], 1.0f) << "colours take w = 1";
    EXPECT_EQ(river->getRefractiveIndex(), AXRiver::kMinimumValue);
    // This term is limited at 0, not at the small minimum: -2 becomes exactly 0, while the second
    // term, given as 0, is raised to kMinimumValue.
    EXPECT_EQ(river->getReflectionTermA(), 0.0f);
    EXPECT_EQ(river->getReflectionTermB(), AXRiver::kMinimumValue);
    EXPECT_EQ(river->getTransparency(), 0.25f);
    EXPECT_EQ(river->getBlendDuration(), AXRiver::kMinimumValue);
    EXPECT_EQ(river->getWaterLevel(), 7.0f);
    // The record's {0.4, 0.1, 0.2, 0.3} is turned by one place: its first value ends up as w.
    const Vector4& scale = river->getSurfaceColorScale();
    EXPECT_EQ((std::vector<float>{scale[0], scale[1], scale[2], scale[3]}),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}))
        << "the record keeps the scale's fourth value first";
    // The record packs seven floats: the first four are the albedo, the last three the
    // reflectance, whose w is filled with 0.
    EXPECT_EQ(river->getAlbedo()[3], 0.8f);
    EXPECT_EQ(river->getReflectance()[2], 0.03f);
    EXPECT_EQ(river->getReflectance()[3], 0.0f);
    EXPECT_EQ(river->getLayer1Velocity()[0], 3.0f);
    // The surface's draw copies river 0's own record over the shared fields: it holds the same.
    const vxgl::S_RIVER_PARAMETERS* own = river->getRiverParameters(0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->colorV[1], 0.2f);
    EXPECT_EQ(own->refractiveIndex, AXRiver::kMinimumValue);
    EXPECT_EQ(own->albedo[3], 0.8f);
    EXPECT_EQ(own->velocity1[0], 3.0f);
    EXPECT_TRUE(river->getScrollingTexture());
    EXPECT_TRUE(river->getLayer1FollowsWind());
    EXPECT_NE(m_river.getSceneCopyTarget(), nullptr);
    EXPECT_NE(m_river.getDepthCopyTarget(), nullptr);
    // ASSERT rather than EXPECT, because the next check reads through this pointer.
    ASSERT_NE(m_river.getIndirectTarget(), nullptr);
    // The river's lighting program loads its indirect light as a storage image.
    EXPECT_NE(m_river.getIndirectTarget()->getData().unorderedView, nullptr);
    EXPECT_EQ(m_river.getSceneCopyTarget()->getData().unorderedView, nullptr);
    // After the load the refraction input is the scene copy, with the depth copy as texture 1. The
    // draw test shows that this binding is dropped once the G-buffer step has run.
    EXPECT_EQ(river->getRefractionTarget(), m_river.getSceneCopyTarget());
    EXPECT_TRUE(river->getUseSceneCameraForRefraction());
    EXPECT_EQ(m_river.getRefractionTexture(1), m_river.getDepthCopyTarget());
}

// With two records, water level, level distance and scalar5 exist once for the whole river object,
// so the second record's 99, 500 and 9 must leave no trace. Colours, wraps and velocities are kept
// per river and differ between the two.
TEST_F(AXRiverTest, SeveralRecordsGetTheirOwnRecordsAndRiverWideValuesComeFromTheFirst) {
    fs::RiverRecord first = straightRiver(0.0f, 50.0f);
    first.waterLevel = 7.0f;
    first.levelDistance = 12000.0f;
    first.scalar5 = 2.0f;
    first.colorV = {0.1f, 0.1f, 0.1f};
    fs::RiverRecord second = straightRiver(5000.0f, 80.0f);
    second.waterLevel = 99.0f;
    second.levelDistance = 500.0f;
    second.scalar5 = 9.0f;
    second.colorV = {0.9f, 0.8f, 0.7f};
    // Zero wraps are raised to the minimum, just as the divisors are in the single-record case.
    second.wrapX1 = 0.0f;
    second.wrapZ1 = 300.0f;
    second.normalRepeat = 200.0f;
    second.repeatFactorX = 2.0f;
    second.repeatFactorZ = 0.0f;
    second.layer2VelocityZ = -4.0f;
    ASSERT_TRUE(load({first, second}));
    vxgl::CRiver* river = m_river.getRiver();
    ASSERT_NE(river, nullptr);
    EXPECT_EQ(river->getRiverCount(), 2u);
    EXPECT_EQ(river->getWaterLevel(), 7.0f);
    EXPECT_EQ(river->getLevelDistance(), 12000.0f);
    EXPECT_EQ(river->getScalar5(), 2.0f);
    const vxgl::S_RIVER_PARAMETERS* own = river->getRiverParameters(1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->colorV[0], 0.9f);
    EXPECT_EQ(river->getRiverParameters(0)->colorV[0], 0.1f);
    EXPECT_EQ(own->wrapX1, AXRiver::kMinimumValue);
    EXPECT_EQ(own->wrapZ1, 300.0f);
    // The second wrap is the normal repeat times the repeat factor: 200 * 2 = 400 in x. In z it is
    // 200 * 0 = 0, which the clamp lifts to kMinimumValue.
    EXPECT_EQ(own->wrapX2, 400.0f);
    EXPECT_EQ(own->wrapZ2, AXRiver::kMinimumValue);
    EXPECT_EQ(own->velocity2[2], -4.0f);
}

TEST_F(AXRiverTest, RiversStepAtHalfTheFrameTime) {
    ASSERT_TRUE(load({straightRiver(0.0f, 50.0f)}));
    m_river.animate(0.5f);
    m_river.animate(0.25f);
    // (0.5 + 0.25) / 2 = 0.375. These values are exact in binary, so the comparison does not
    // depend on rounding.
    EXPECT_DOUBLE_EQ(m_river.getRiver()->getTime(), 0.375);
}

TEST_F(AXRiverTest, WaterHeightAnswersOnlyAboveZero) {
    // The rivers are 400 wide and centred on x = 0 and x = 5000, which leaves x = 2500 well clear
    // of both.
    ASSERT_TRUE(load({straightRiver(0.0f, 50.0f), straightRiver(5000.0f, -50.0f)}));
    const struct {
        Vector3 position;
        bool answered;
    } cases[] = {
        {Vector3(0.0f, 0.0f, 3000.0f), true},     // on the river at 50
        {Vector3(2500.0f, 0.0f, 3000.0f), false}, // between the rivers
        {Vector3(5000.0f, 0.0f, 3000.0f), false}, // on the river below 0: kept as no water
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position.getX());
        // Starts at -1 so that the check for a height above 0 passes only if the call really wrote
        // one.
        float height = -1.0f;
        EXPECT_EQ(m_river.getWaterHeight(c.position, height), c.answered);
        if (c.answered) {
            EXPECT_GT(height, 0.0f);
        }
    }
}

TEST_F(AXRiverTest, TheGBufferStepDrawsTheRiverAndLetsItsTexturesGo) {
    // The shader comes first, since the river looks it up by name; the ASSERT on getShader proves
    // it was found before anything is drawn.
    makeShader();
    ASSERT_TRUE(load({straightRiver(0.0f, 50.0f)}));
    ASSERT_EQ(m_river.getShader(), m_shader);
    vxgl::CCamera view;
    // The eye sits at z = -3000 and looks toward z = 3000 with x = 0 at both ends, so the
    // horizontal view direction has only a z part. That is the component the shader check at the
    // end reads.
    view.setLookAt(Vector4(0.0f, 3000.0f, -3000.0f, 1.0f), Vector3(0.0f, 50.0f, 3000.0f),
                   Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f, 10.0f, 50000.0f, 1.5f, 0.0f);
    m_river.animate(0.1f);

    // The cursor marks where the recorded commands begin. A call without a camera must not move
    // it, so the same mark also serves as the start of the words taken after the real draw.
    const uint32_t* from = m_device->getCursor();
    m_river.renderGBuffer(nullptr);
    EXPECT_EQ(m_device->getCursor(), from) << "no camera, nothing drawn";
    m_river.renderGBuffer(&view.getBlock());
    const std::vector<uint32_t> words(from, static_cast<const uint32_t*>(m_device->getCursor()));
    // A command's id sits in the low 16 bits of its word, so the upper half is masked off before
    // comparing.
    const auto has = [&words](uint32_t command) {
        return std::any_of(words.begin(), words.end(),
                           [command](uint32_t w) { return (w & 0xFFFF) == command; });
    };
    EXPECT_TRUE(has(vxgl::DLCMD_DRAW_INDEXED_INSTANCED))
        << testsupport::disassembleDisplayList(words.data(), words.data() + words.size());
    vxgl::CRiver* river = m_river.getRiver();
    // Loading sets the scene copy as refraction target, so null here shows that the step cleared
    // it after drawing. The normal map is let go in the same way.
    EXPECT_EQ(river->getRefractionTarget(), nullptr)
        << "the refraction copies are handed over for the draw only";
    EXPECT_EQ(river->getNormalMap(), nullptr);
    EXPECT_NE(VxglProbe::paramVector(*m_shader, vxgl::CRiverShaderCommon::PARAM_CAMERA_DIR_XZ)[1], 0.0f)
        << "the shader took the river's values";
    // The frame is ended and finished inside the test body because TearDown releases the river
    // first, and the recorded draw still needs its buffers.
    m_device->endFrame();
    m_device->finishFrame(); // the recorded draw runs while the river's buffers are alive
}

TEST_F(AXRiverTest, RecordsWithoutARiverBuildNothing) {
    fs::RiverRecord lone = straightRiver(0.0f, 50.0f);
    lone.points.resize(1);
    fs::RiverRecord none = lone;
    none.points.clear();
    // Two ways to have no river: an empty section, and a section with one record that has no
    // points. In both the reader still returns a resource, as load expects, and it is the river's
    // own load that answers false.
    for (const auto& records : {std::vector<fs::RiverRecord>{}, std::vector<fs::RiverRecord>{none}}) {
        EXPECT_FALSE(load(records));
        EXPECT_FALSE(m_river.hasRiver());
        float height = 1.0f;
        EXPECT_FALSE(m_river.getWaterHeight(Vector3(0.0f, 0.0f, 0.0f), height));
        // The per-frame calls must be harmless without a river, since a field may run them after a
        // load that built nothing; the render targets are not created either.
        m_river.animate(0.1f);
        m_river.preRender();
        EXPECT_EQ(m_river.getIndirectTarget(), nullptr);
    }
}

} // namespace
