// A field map's parameter file: the section gates, the light rules, the clustered lights and the
// later sections, applied to a stage and a camera data.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include "field/camera/FMFieldCameraData.h"
#include "field/world/FMFieldParamFile.h"
#include "field/world/FMStage.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/shader/RenderResources.h"
#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/memory/MemoryAllocator.h"

#include <cstdlib>
#include <cstring>

namespace {

// One parameter file and what it writes to. Each test makes a new fixture for a new text, so the
// camera data and stage start from their defaults. The document is a member because the root
// element handed to the loader belongs to it.
struct ParamFixture {
    FMFieldCameraData camera;
    FMStage stage;
    tinyxml2::XMLDocument document;

    void apply(const char* text) {
        // A fatal assertion returns from this function only. After a parse error the calling test
        // is marked failed but runs on, with nothing applied to the camera or the stage.
        ASSERT_EQ(document.Parse(text), tinyxml2::XML_SUCCESS);
        FMFieldParamFile::apply(document.RootElement(), camera, stage);
    }
};

// The heap the graphics device is created with, built on the C library's aligned allocation.
class ParamLightHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
        // rounded up, and one more alignment is added so that a request for 0 bytes still asks for
        // some. With alignment 16, a size of 20 becomes 32 + 16 = 48 and a size of 0 becomes 16.
        // The alignment must not be 0, since it divides.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    // The heap keeps no state of its own, and the C library's allocation and free may be called
    // from several threads at once.
    bool isThreadSafe() override { return true; }
};

// A graphics device with the shared render resources, whose light buffers the clustered section
// writes; the listed lights are read back from the position and attribute buffers.
class ClusteredLightScope {
public:
    // A constructor cannot use the test library's fatal assertions, so a failed step only leaves
    // m_ready false. A test must assert ready() before it touches the light buffers.
    ClusteredLightScope() {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_heap);
        if (m_device != nullptr && m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)))
            m_ready = ambrix::initRenderResources(m_device);
    }
    // The render resources go first, while the device they were made on still exists, then the
    // device, then the published device pointer, so that a later test does not find a released
    // device. This also runs when the set-up stopped halfway, hence the null check.
    ~ClusteredLightScope() {
        ambrix::releaseRenderResources();
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
    }
    bool ready() const { return m_ready; }
    // Floats of the buffer (positions: 4 per light, attributes: 8 per light).
    std::vector<float> floats(vxgl::CDX11Buffer* buffer) const {
        platform::gpu::GpuTest gpu(m_device->getGpuDevice());
        const std::vector<uint8_t> bytes = gpu.subresourceBytes(buffer->getBuffer(), 0);
        std::vector<float> values(bytes.size() / 4);
        // The bytes are copied rather than read through a cast pointer, which keeps clear of
        // alignment and aliasing rules. Light n starts at float 4n in the position buffer and at
        // 8n in the attribute buffer.
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }

private:
    // The device holds this heap's address. The destructor's body releases the device before the
    // members are destroyed, so the heap outlives it.
    ParamLightHeap m_heap;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    bool m_ready = false;
};

TEST(FMFieldParamFileTest, LightsAndTheirRules) {
    ParamFixture f;
    // Set by hand, so the index 0 checked below can only come from the file.
    f.stage.attachedLight = -1;
    f.apply("<p><light ambient=\"0.5,0.5,0.5,1\">"
            "<param type=\"POINT\" pos=\"1,0,0\" range=\"2\" att0=\"1\" att2=\"0.1\" attach=\"1\" name=\"lamp\"/>"
            "<param type=\"SPOT\"/>"
            "<param type=\"POINT\" attach=\"1\"/>"
            "<param type=\"OTHER\"/>"
            "<param type=\"PARALLEL\" rot=\"90,0,0\"/>"
            "<param dir=\"1,2,3\"/>"
            "</light></p>");
    // Six entries are given. The first, third and fourth become point lights, the SPOT is dropped,
    // and the last two, PARALLEL and the one without a type that follows it, become directional
    // lights.
    ASSERT_EQ(f.stage.pointLights.size(), 3u) << "a spot adds nothing; an unknown type repeats POINT";
    const FMPointLight& lamp = f.stage.pointLights[0];
    // The stored att2 is the file's value plus this small amount. The falloff divides by att2, so
    // a file value of 0 would otherwise divide by zero.
    const float att2 = 0.1f + 1.1920929e-7f;
    EXPECT_FLOAT_EQ(lamp.att2, att2);
    EXPECT_FLOAT_EQ(lamp.rangeSquared, 200.0f * 200.0f);
    // With a range of 2 m, 200 units, this is about (1 - 0.1) / (40000 * 0.1) = 0.000225.
    EXPECT_FLOAT_EQ(lamp.falloff, (1.0f - 1.0f * att2) / (200.0f * 200.0f * att2));
    EXPECT_FLOAT_EQ(lamp.position[0], 100.0f);
    EXPECT_EQ(lamp.name, "lamp");
    EXPECT_EQ(f.stage.attachedLight, 0) << "a later attached light does not replace the first";
    ASSERT_EQ(f.stage.directionalLights.size(), 2u);
    EXPECT_NEAR(f.stage.directionalLights[0].direction[1], -1.0f, 1e-6f) << "(0,0,1) turned 90 degrees about X";
    // The vector is not normalised: (1, 2, 3) keeps its length of about 3.74.
    EXPECT_FLOAT_EQ(f.stage.directionalLights[1].direction[2], 3.0f) << "dir is taken as it stands";
    EXPECT_FLOAT_EQ(f.stage.ambientColor[0], 0.5f);

    ParamFixture many;
    std::string text = "<p><light>";
    // Ten point lights, of which only the last, at i = 9, asks to be attached.
    for (int i = 0; i < 10; ++i)
        text += std::string("<param type=\"POINT\"") + (i == 9 ? " attach=\"1\"" : "") + "/>";
    many.apply((text + "</light></p>").c_str());
    // The ninth and tenth entries are dropped, so an attached index of 9 would point past the end
    // of this vector.
    EXPECT_EQ(many.stage.pointLights.size(), 8u);
    EXPECT_EQ(many.stage.attachedLight, -1) << "a light beyond the eighth cannot be attached";
}

// The same text goes to two stages, one unlit and one with a directional light of its own. Fog,
// lights and clustered lights are skipped on the second, while the hdr and display range sections
// apply to both.
TEST(FMFieldParamFileTest, TheEnvironmentsLightsCloseTheGatedSections) {
    const char* text = "<p><fog start=\"2\"/><light><param type=\"POINT\"/></light>"
                       "<clustered_forward_light><point pos=\"1,0,0\" radius=\"3\"/></clustered_forward_light>"
                       "<hdr threshold=\"0.5\"/><disp_range shadow=\"2\"/></p>";
    // Made before the first apply, because the clustered section writes into this device's light
    // buffers.
    ClusteredLightScope lights;
    ASSERT_TRUE(lights.ready());
    ParamFixture open;
    open.apply(text);
    EXPECT_FLOAT_EQ(open.stage.scattering.start, 200.0f);
    EXPECT_EQ(open.stage.pointLights.size(), 1u);
    ASSERT_EQ(ambrix::getListedLightCount(), 1);
    EXPECT_FLOAT_EQ(lights.floats(ambrix::getLightPositionBuffer())[3], 300.0f) << "the radius";

    // An empty list first: the lit field must not open it again.
    ASSERT_TRUE(ambrix::beginLightList());
    ambrix::endLightList();
    ParamFixture lit;
    // No render manager is set here, so the gates go by the stage's own count. One directional
    // light is enough to close all three sections.
    lit.stage.render.directionalLightCount = 1;
    lit.apply(text);
    EXPECT_FLOAT_EQ(lit.stage.scattering.start, 0.0f) << "fog left alone";
    EXPECT_TRUE(lit.stage.pointLights.empty());
    EXPECT_EQ(ambrix::getListedLightCount(), 0);
    EXPECT_FLOAT_EQ(lit.stage.hdrThreshold, 0.5f) << "the later sections still apply";
    // The fade starts 300 units before it ends but not below 0: a shadow distance of 2 m ends at
    // 200, and 200 - 300 is held at 0.
    EXPECT_FLOAT_EQ(lit.stage.render.beginFadeShadow, 0.0f);
    EXPECT_FLOAT_EQ(lit.stage.render.endFadeShadow, 200.0f);
}

// On a running field the gates read the render manager the environment lit, and the file's fog,
// lights and shadow fade reach that manager and the field scene.
TEST(FMFieldParamFileTest, TheRenderManagerDecidesTheGatesAndTakesTheFileValues) {
    const char* text = "<p><fog start=\"2\" end=\"4\"/>"
                       "<light><param type=\"POINT\" att2=\"0.5\" name=\"lamp\"/></light>"
                       "<disp_range shadow=\"5\"/></p>";
    struct Case {
        const char* name;
        bool environmentDirectional;
        bool environmentFog;
        bool fogApplied;
        bool lightApplied;
    };
    // A directional light from the environment shuts out both the file's fog and its lights. A
    // scattering entry alone shuts out the fog only.
    const Case cases[] = {
        {"an unlit manager", false, false, true, true},
        {"a directional light", true, false, false, false},
        {"only a scattering entry", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ambrix::RenderManager manager;
        // The manager and the field are declared before the fixture, so they are destroyed after
        // the stage that holds their addresses.
        ambrix::AXField field;
        ParamFixture f;
        f.stage.renderManager = &manager;
        f.stage.setField(&field);
        if (c.environmentDirectional) {
            ASSERT_TRUE(manager.getLightSet().setDirectional(ambrix::AXDirectionalLight{}, -1));
        }
        if (c.environmentFog)
            manager.setScatteringParam(0, ambrix::ScatteringParam());
        f.apply(text);
        // Whatever its name says, this gives the scattering entry at index 0, and the pointer may
        // be null.
        const ambrix::ScatteringParam* fog = manager.getParallelLight(0);
        if (c.fogApplied) {
            ASSERT_NE(fog, nullptr);
            EXPECT_FLOAT_EQ(fog->start, 200.0f);
            EXPECT_FLOAT_EQ(manager.getFogState().end, 400.0f) << "the scene fog follows the entry";
            EXPECT_FLOAT_EQ(fog->color[3], 1.0f) << "the third colour is (0, 0, 0, 1)";
        } else {
            // Both outcomes count as left out: no entry at all, or the environment's default
            // entry, whose start is still 0 and not the file's 200.
            EXPECT_TRUE(fog == nullptr || fog->start == 0.0f) << "the file's fog is left out";
        }
        const ambrix::AXLightSet& lights = manager.getLightSet();
        // Fatal on a mismatch, because the checks below read the point light at index 0.
        ASSERT_EQ(lights.getPointCount(), c.lightApplied ? 1 : 0);
        EXPECT_EQ(f.stage.pointLights.size(), c.lightApplied ? 1u : 0u);
        if (c.lightApplied) {
            EXPECT_EQ(lights.getAmbientCount(), 1);
            EXPECT_EQ(lights.getPointInfo(0).name, "lamp");
            EXPECT_FLOAT_EQ(lights.getPointInfo(0).att2, 0.5f + 1.1920929e-7f);
        }
        // The shadow distance is not gated, so 5 m gives the same pair in all three cases.
        EXPECT_FLOAT_EQ(field.getBeginFadeShadow(), 200.0f) << "max(500 - 300, 0)";
        EXPECT_FLOAT_EQ(field.getEndFadeShadow(), 500.0f);
    }
}

TEST(FMFieldParamFileTest, AClipTheCameraSectionLeavesOutKeepsTheRenderManagersOwn) {
    ambrix::RenderManager manager;
    manager.setClip(10.0f, 50000.0f);
    ParamFixture f;
    f.stage.renderManager = &manager;
    // Clip distances are taken as written, not multiplied by 100 like positions and ranges: 9000
    // stays 9000. The near clip is missing here, so it must come from the manager and not from a
    // default.
    f.apply("<p><camera farClip=\"9000\"/></p>");
    EXPECT_FLOAT_EQ(manager.getNearClip(), 10.0f);
    EXPECT_FLOAT_EQ(manager.getFarClip(), 9000.0f);
    EXPECT_TRUE(f.stage.render.clipChanged);
}

// The entries would make 2 + 0 + 1 + 200 = 203 lights: two for the objects of group 2, none for
// the empty group 4, one for xCS5_ and 200 plain ones. The list stops at 128.
TEST(FMFieldParamFileTest, ClusteredLightsFollowObjectGroupsUpTo128) {
    ClusteredLightScope scope;
    ASSERT_TRUE(scope.ready());
    ParamFixture f;
    f.stage.objectGroups[2] = {Vector3(10.0f, 0.0f, 0.0f), Vector3(20.0f, 0.0f, 0.0f)};
    std::string text = "<p><clustered_forward_light>"
                       "<point target=\"xCS2_\" pos=\"0,1,0\" rgb=\"1,0,0\"/><point target=\"xCS4_\"/>"
                       "<point target=\"xCS5_\"/>";
    for (int i = 0; i < 200; ++i)
        text += "<point/>";
    f.apply((text + "</clustered_forward_light></p>").c_str());
    ASSERT_EQ(ambrix::getListedLightCount(), 128);
    const std::vector<float> positions = scope.floats(ambrix::getLightPositionBuffer());
    const std::vector<float> attributes = scope.floats(ambrix::getLightAttributeBuffer());
    EXPECT_FLOAT_EQ(positions[0], 10.0f) << "one light per object of group 2";
    // The entry's own pos is an offset from the object: (10, 0, 0) plus 1 m up gives (10, 100, 0).
    EXPECT_FLOAT_EQ(positions[1], 100.0f);
    EXPECT_FLOAT_EQ(positions[4], 20.0f);
    EXPECT_FLOAT_EQ(positions[8], 0.0f) << "group 4 is empty; xCS5_ is no group and adds one light";
    EXPECT_FLOAT_EQ(attributes[0], 1.0f) << "rgb 1, 0, 0";
    EXPECT_FLOAT_EQ(attributes[1], 0.0f);
    EXPECT_FLOAT_EQ(attributes[5], 4.0f) << "exponent -1: 3, plus 1";
    // Running into the limit must still close the list, or the next user could not open it.
    EXPECT_FALSE(ambrix::isLightListOpen());
}

// An event's point light takes the list for itself, whatever the map listed, with the list's
// default exponent.
TEST(FMFieldParamFileTest, AnEventsPointLightLeavesExactlyOneListedLight) {
    ClusteredLightScope scope;
    ASSERT_TRUE(scope.ready());
    ParamFixture f;
    f.apply("<p><clustered_forward_light><point/><point/><point/></clustered_forward_light></p>");
    ASSERT_EQ(ambrix::getListedLightCount(), 3);
    // A static call: it rewrites the shared list and needs no stage. Position and range are in
    // units already, so 50 and 400 arrive unscaled.
    FMStage::replaceListedPointLights(Vector3(50.0f, 0.0f, -25.0f), 400.0f, Vector3(0.5f, 1.0f, 0.0f));
    ASSERT_EQ(ambrix::getListedLightCount(), 1);
    const std::vector<float> positions = scope.floats(ambrix::getLightPositionBuffer());
    const std::vector<float> attributes = scope.floats(ambrix::getLightAttributeBuffer());
    EXPECT_FLOAT_EQ(positions[0], 50.0f);
    EXPECT_FLOAT_EQ(positions[2], -25.0f);
    EXPECT_FLOAT_EQ(positions[3], 400.0f) << "the range";
    EXPECT_FLOAT_EQ(positions[4], 0.0f) << "the lights before are cleared";
    EXPECT_FLOAT_EQ(attributes[0], 0.5f);
    EXPECT_FLOAT_EQ(attributes[5], 4.0f);
    EXPECT_FALSE(ambrix::isLightListOpen());
}

// A map without placed lights empties what the map before listed; its parameter file's clustered
// lights, applied after the stage, then stand alone in the list.
TEST(FMFieldParamFileTest, AMapWithoutPlacedLightsEmptiesTheListBeforeItsClusteredLights) {
    ClusteredLightScope scope;
    ASSERT_TRUE(scope.ready());
    ASSERT_TRUE(ambrix::beginLightList());
    for (int i = 0; i < 3; ++i)
        ambrix::addPointLight(Vector3(7.0f), 5.0f, Vector3(1.0f), 0.0f, 1.0f);
    ambrix::endLightList();

    ParamFixture f;
    ambrix::AXField field;
    f.stage.setField(&field);
    f.stage.applyTimeOfDayLights();
    EXPECT_EQ(ambrix::getListedLightCount(), 0);
    EXPECT_FLOAT_EQ(scope.floats(ambrix::getLightPositionBuffer())[3], 0.0f) << "the old first light is gone";

    // Relit by hand, then the file's single light: the second and third slots must be empty.
    ASSERT_TRUE(ambrix::beginLightList());
    for (int i = 0; i < 3; ++i)
        ambrix::addPointLight(Vector3(7.0f), 5.0f, Vector3(1.0f), 0.0f, 1.0f);
    ambrix::endLightList();
    f.apply("<p><clustered_forward_light><point pos=\"1,0,0\" radius=\"3\"/></clustered_forward_light></p>");
    ASSERT_EQ(ambrix::getListedLightCount(), 1);
    const std::vector<float> positions = scope.floats(ambrix::getLightPositionBuffer());
    EXPECT_FLOAT_EQ(positions[0], 100.0f);
    // Floats 4 to 11 are the second and third lights, four floats each. They held 7 and 5 before
    // the file was applied.
    for (size_t i = 4; i < 12; ++i)
        EXPECT_FLOAT_EQ(positions[i], 0.0f) << "float " << i << " of the lights the map before listed";
    // The field is declared after the fixture and so is destroyed first. The stage must let go of
    // it before that.
    f.stage.setField(nullptr);
}

TEST(FMFieldParamFileTest, LaterSectionsAndFileNames) {
    ParamFixture f;
    f.apply("<p><scene_manager semi_trans_order_mode=\"1ST_FIELD_2ND_CHARA\"/><ssao enable=\"1\" rayNum=\"4\"/>"
            "<camera_ct camera_radius=\"2\" box_size_offset2=\"0,1,0\"/><chara_shader light_dir=\"0,1,0\"/>"
            "<camera nearClip=\"5\"><area/></camera><user_zoom relative_limit=\"0\"/></p>");
    EXPECT_EQ(f.stage.render.semiTransOrderMode, 2);
    EXPECT_TRUE(f.stage.render.ssaoEnabled);
    // Index 6 holds rayNum. Index 11 holds blurSize, which the file leaves out, so the default of
    // 15 is stored.
    EXPECT_FLOAT_EQ(f.stage.render.ssaoParams[6], 4.0f);
    EXPECT_FLOAT_EQ(f.stage.render.ssaoParams[11], 15.0f);
    EXPECT_FLOAT_EQ(f.stage.cameraRadius, 200.0f);
    // The attribute names count from 1 and the array from 0, so box_size_offset2 lands at index 1.
    EXPECT_FLOAT_EQ(f.stage.boxSizeOffsets[1][1], 100.0f);
    EXPECT_FLOAT_EQ(f.stage.render.charaLightDir[1], 1.0f);
    EXPECT_TRUE(f.stage.render.clipChanged);
    EXPECT_FLOAT_EQ(f.stage.render.nearClip, 5.0f);
    EXPECT_TRUE(f.camera.hasAreas());
    EXPECT_FLOAT_EQ(f.camera.getUserZoomLimit(), 0.0f);

    EXPECT_EQ(FMFieldParamFile::fileName(11), "Saves/field/S12_M_HAP_PLAIN_02.xml");
    EXPECT_EQ(FMFieldParamFile::fileName(368), "");
    // A value unlike the default, so the 2 read after the failed load shows that the reset ran. A
    // failed load therefore does change the stage and the camera data.
    f.stage.charaLightDir = Vector3(9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(FMFieldParamFile::load(368, f.camera, f.stage));
    EXPECT_FALSE(f.camera.hasAreas()) << "the reset runs before the map number is checked";
    EXPECT_FLOAT_EQ(f.stage.charaLightDir[0], 2.0f);
}

// The world's far fade of characters and pause of effects take the map's display distances (metres
// x 100, 100 m when an attribute is left out) only once a file gives them; -1 (none) before and after
// a file without them.
TEST(FMFieldParamFileTest, TheDisplayDistancesBecomeTheFadeAndEffectDistancesOnlyWhenGiven) {
    struct Case {
        const char* text;
        float fade;
        float effect;
    };
    const Case cases[] = {
        {"<p><disp_range chara=\"40\" eff=\"55\"/></p>", 4000.0f, 5500.0f},
        {"<p><disp_range shadow=\"60\"/></p>", 10000.0f, 10000.0f},
        {"<p><hdr threshold=\"0.5\"/></p>", -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        ParamFixture f;
        f.apply(c.text);
        EXPECT_FLOAT_EQ(f.stage.characterFadeDistance(), c.fade) << c.text;
        EXPECT_FLOAT_EQ(f.stage.effectViewDistance(), c.effect) << c.text;
    }
    ParamFixture f;
    // Starts from given distances, 4000 and 5500, so the -1 after the failed load can only come
    // from the reset.
    f.apply(cases[0].text);
    EXPECT_FALSE(FMFieldParamFile::load(368, f.camera, f.stage));
    EXPECT_FLOAT_EQ(f.stage.effectViewDistance(), -1.0f) << "a map whose file cannot be read keeps none";
}

} // namespace
