// The field's sky: the star rotation's angles, the load and where it stops, the environment's
// glow as the sky plane's sun, the cloud particles' frame values (a maximum of 0, thickness and
// fade-out limits), and the pre-render as recorded on the device (the sky stencil and blend, the
// noise made once per load, the sky plane drawn and the stars only in the forward frame's sky, the
// cloud plane's shading types and indexed strip over its own buffers, the recorded puffs drawn
// through the particle shader).
#include "DisplayListText.h"
#include "MountedRootSupport.h"
#include "StarFileWriter.h"
#include "TextureFileWriter.h"
#include "../../vxgl/shader/ShaderTestSupport.h"

#include "ambrix/env/EnvData.h"
#include "ambrix/field/AXFieldSky.h"
#include "ambrix/model/AXLightSet.h"
#include "platform/display/GpuDisplay.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/material/NoiseShader.h"
#include "vxgl/model/Scene.h"
#include "vxgl/model/SceneContext.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/sky/CloudDisplayList.h"
#include "vxgl/sky/CloudParticleObject.h"
#include "vxgl/sky/CloudParticleTexture.h"
#include "vxgl/sky/CloudPlane.h"
#include "vxgl/sky/SkyShaders.h"
#include "vxgl/sky/StarField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

using namespace ambrix;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Every one of the 16 elements is compared on its own with EXPECT, so a failure lists all that
// differ. The tolerance of 1e-4 leaves room for rounding, since the rotations compared are reached
// through different angles.
void expectSameMatrix(const Matrix4& a, const Matrix4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.row(r)[c], b.row(r)[c], 1e-4f) << "row " << r << " column " << c;
}

TEST(AXFieldSkyStarsTest, TheStarRotationTakesItsFirstAngleInRadiansAndWrapsTheThird) {
    // This fixes the zero point of each angle: pi / 2 for the first, 9.7 for the second and 0 for
    // the third together give no rotation at all.
    expectSameMatrix(AXFieldSky::starRotation(kPi / 2.0f, 9.7f, 0.0f), Matrix4::identity());
    // The first angle is a plain radian value: a full turn more is the same rotation.
    expectSameMatrix(AXFieldSky::starRotation(35.0f, 2.9333334f, 0.0f),
                     AXFieldSky::starRotation(35.0f + 2.0f * kPi, 2.9333334f, 0.0f));
    // Each step of the second angle is 30 degrees; the third is a fraction of a turn, and above
    // one half it counts back from a whole turn.
    expectSameMatrix(AXFieldSky::starRotation(1.0f, 9.7f, 0.75f), AXFieldSky::starRotation(1.0f, 6.7f, 0.0f));
    // A quarter turn is 90 degrees, three steps of 30, so it equals a second angle of 9.7 + 3 =
    // 12.7. The 0.75 above counts as 0.75 - 1 = -0.25, three steps the other way, hence 9.7 - 3 =
    // 6.7.
    expectSameMatrix(AXFieldSky::starRotation(1.0f, 9.7f, 0.25f), AXFieldSky::starRotation(1.0f, 12.7f, 0.0f));
}

// ---- shaders without files, counting what the sky asks of them ----

class TestSkyPlane : public vxgl::CSkyPlane {
public:
    bool begin() override { return true; }
    void end() override {}
};
class TestCloudPlaneShader : public vxgl::CCloudPlaneShader {
public:
    bool begin() override { return true; }
    void end() override {}
};
class TestCloudHeightShader : public vxgl::CCloudHeightShader {
public:
    bool begin() override { return true; }
    void end() override {}
};
class TestParticleShader : public vxgl::CCloudParticleShader {
public:
    bool begin() override { return true; }
    void end() override {}
};
class TestStarShader : public vxgl::CStarShader {};
// Never begins, so only its tries are counted.
class TestNoiseShader : public vxgl::CNoiseShader {
public:
    // The refusal does not make the sky try again on the next frame: the pre-render test finds
    // isNoiseGenerated() true after a single refused try, and the count unchanged two frames
    // later.
    bool begin() override {
        ++tries;
        return false;
    }
    // Runs on across the loads and frames of one test. The shader is a fixture member, so each
    // test starts again from 0.
    int tries = 0;
};

// The lookup given to the sky is a free function that takes only a name, so it cannot reach the
// fixture; this static table stands between them. It owns nothing: its pointers lead to fixture
// members and to shaders kept in m_fileShaders, so TearDown has to clear it before they go.
std::map<std::string, vxgl::CResource*>& skyShaderTable() {
    static std::map<std::string, vxgl::CResource*> table;
    return table;
}
// Answers null for a name that is not in the table. The name itself must not be null, because a
// std::string key is built from it.
vxgl::CResource* findSkyShader(const char* name) {
    const auto found = skyShaderTable().find(name);
    return found != skyShaderTable().end() ? found->second : nullptr;
}

// Turns the recorded words between two cursors of one display list into text, one entry per line
// and in recorded order, so that tests can count or search the commands.
std::vector<std::string> skyLines(const uint32_t* from, const uint32_t* to) {
    std::istringstream text(testsupport::disassembleDisplayList(from, to));
    std::vector<std::string> out;
    for (std::string line; std::getline(text, line);)
        out.push_back(line);
    return out;
}
// The search is tied to position 0, so only a line's beginning can match; it suits commands whose
// operands do not matter. A short start matches more than one command: "DRAW" would also find
// "DRAW_INDEXED", which is why the draws are looked for with their bracket.
bool hasLineStarting(const std::vector<std::string>& all, const std::string& start) {
    for (const std::string& line : all)
        if (line.rfind(start, 0) == 0)
            return true;
    return false;
}

// Sets up in stages. SetUp leaves a sky with the counting shaders and no device; a test then calls
// makeDevice(), makeScene() and useFileShaders() in that order, as each needs what the one before
// made. Files are written before load(), and preRender() needs both the device and the scene.
class AXFieldSkyTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        testsupport::MountedRootTest::SetUp();
        // The display controls belong to the whole process and not to the fixture. They are reset
        // here and again in TearDown, so that noPacing does not carry over into another test.
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        // The assignment replaces the whole table, so nothing from an earlier test can remain in
        // it.
        skyShaderTable() = {{AXFieldSky::kSkyPlaneShaderName, &m_skyPlane},
                         {AXFieldSky::kCloudPlaneShaderName, &m_cloudPlane},
                         {AXFieldSky::kCloudHeightShaderName, &m_cloudHeight},
                         {AXFieldSky::kCloudParticleShaderName, &m_particles},
                         {AXFieldSky::kStarShaderName, &m_stars},
                         {AXFieldSky::kNoiseShaderName, &m_noise}};
        m_sky = std::make_unique<AXFieldSky>();
        // The sky takes its shaders from the table when it is given the lookup, so the table has
        // to be filled first. A test that changes the table afterwards calls this again.
        m_sky->setShaderLookup(&findSkyShader);
    }
    void TearDown() override {
        // The order matters: the sky goes first because it still points at the shaders, the device
        // and what it made with them; the device goes last because the rest was made with it. The
        // null checks are for tests that never made a scene.
        m_sky.reset();
        skyShaderTable().clear();
        for (vxgl::CShader* shader : m_fileShaders)
            shader->release();
        if (m_scene != nullptr)
            m_scene->release();
        if (m_sceneContext != nullptr)
            m_sceneContext->release();
        if (m_manager != nullptr)
            m_manager->release();
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        testsupport::MountedRootTest::TearDown();
    }
    // Needs the sky from SetUp, since it also hands the device over; without one load() fails
    // before it makes anything. The screen is 64 x 32.
    void makeDevice() {
        m_device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_sky->setDevice(m_device);
    }
    // Writes a white 4 x 4 texture of four bytes a texel, 64 bytes in all. The name is relative to
    // the mounted root, so "sky/star.g1t" here is "ROOT:sky/star.g1t" to the sky. The size counts:
    // the sky plane test expects the half texel of a 4 x 4 texture.
    void writeTexture(const std::string& name) {
        texfile::File file;
        file.textures.push_back(texfile::makeRgbaTexture(std::vector<uint8_t>(4 * 4 * 4, 0xFF), 4, 4, false));
        const std::vector<uint8_t> bytes = texfile::writeTextureFile(file);
        writeHostFile(name, std::string(bytes.begin(), bytes.end()));
    }
    bool load() { return m_sky->load("ROOT:sky/star.g1t", "ROOT:sky/star.g1sv", "ROOT:sky/cloudpiece.g1t"); }
    // The file name is the one load() reads. The count comes back as the star field's count and as
    // the operand of its draw, so tests choose it to be easy to find in the recorded text.
    void writeStars(uint32_t count) {
        starfile::StarFileDesc desc;
        desc.stars = starfile::makeSky(count, 11);
        const std::vector<uint8_t> bytes = starfile::writeStarFile(desc);
        writeHostFile("sky/star.g1sv", std::string(bytes.begin(), bytes.end()));
    }
    // The sky shaders made from a one-pass file with 16-byte parameter sets (a zero set and the
    // further sets given), in place of the ones that only count; needs the device and the scene's
    // state manager.
    template <class T> T* fileShader(const char* name, std::vector<std::vector<int32_t>> sets = {}) {
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.parameterSetSize = 16;
        desc.parameterSets.push_back(std::vector<uint8_t>(16, 0));
        // The given sets follow the zero set, so the first of them has index 1. The cloud plane's
        // {1, 1, 6, 1} is therefore set 1 and {1, 2, 6, 1} set 2, the numbers getSelection() is
        // checked against. Each holds four words to fill the 16 bytes.
        for (const std::vector<int32_t>& words : sets)
            desc.parameterSets.push_back(shaderfile::wordRecord(words));
        shaderfile::TextureSlotBlock block;
        // Usage kind 128 at slot 2; register code 3 (the puff objects' binding block) at slot 3.
        block.entries = {{128, 0, 2, 8, "sStar"}, {3, 0, 3, 8, "sPiece"}};
        // Every shader made here gets this same block. The pre-render test relies on its slots: it
        // reads the cloud height target back from pixel slot 2 and the puffs' atlas from pixel
        // slot 3.
        desc.blocks.push_back(block);
        // One identical technique for each parameter set. The count is taken from the sets, so
        // this has to come after the last one is added.
        desc.techniques.assign(desc.parameterSets.size(), {0, 0, -1, -1, -1, -1, 0});
        vxgl::IMemoryAllocator* allocator = vxgl::getSystem()->getAllocator();
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), allocator);
        EXPECT_NE(file, nullptr);
        auto* shader = static_cast<T*>(vxgl::createShader<T>(m_device, file, 0, nullptr, allocator, true, m_manager));
        EXPECT_NE(shader, nullptr);
        // The list holds the reference that TearDown releases. A shader replaced in the table
        // under the same name stays here, so an older one lives on until the test ends.
        m_fileShaders.push_back(shader);
        // Takes the place of the shader that had this name. The sky goes on using the old one
        // until it looks its shaders up again.
        skyShaderTable()[name] = shader;
        return shader;
    }
    // Replaces every shader but the noise shader, which stays the counting one so that its tries
    // can still be read. The 6 in the cloud plane's sets is the rayTraceNum the pre-render test
    // gives its environment; the two have to agree for a set to be found.
    void useFileShaders() {
        m_fileSky = fileShader<vxgl::CSkyPlane>(AXFieldSky::kSkyPlaneShaderName);
        m_fileStars = fileShader<vxgl::CStarShader>(AXFieldSky::kStarShaderName);
        // The plane's sets for shading types 1 and 2 with six rays.
        m_fileCloudPlane =
            fileShader<vxgl::CCloudPlaneShader>(AXFieldSky::kCloudPlaneShaderName, {{1, 1, 6, 1}, {1, 2, 6, 1}});
        fileShader<vxgl::CCloudHeightShader>(AXFieldSky::kCloudHeightShaderName);
        m_fileParticles = fileShader<vxgl::CCloudParticleShader>(AXFieldSky::kCloudParticleShaderName);
        m_sky->setShaderLookup(&findSkyShader);
    }
    void makeScene() {
        vxgl::IMemoryAllocator* allocator = vxgl::getSystem()->getAllocator();
        m_manager = vxgl::CShaderStateManager::create(nullptr, allocator);
        ASSERT_NE(m_manager, nullptr);
        m_sceneContext = vxgl::CSceneContext::create(vxgl::CSceneContext::descriptor(2, 0, 0, 0, true), allocator);
        ASSERT_NE(m_sceneContext, nullptr);
        m_scene = vxgl::CScene::create(nullptr, allocator);
        ASSERT_NE(m_scene, nullptr);
        // The eye's height of 50 is part of later results: the cloud plane is expected at 50 plus
        // the environment's offset. The matrices are plain identities, enough to record draws; a
        // test that depends on the view direction sets its own.
        m_view.eye = Vector4(100.0f, 50.0f, -200.0f, 1.0f);
        m_view.target = Vector4(100.0f, 50.0f, 0.0f, 1.0f);
        m_view.view = Matrix4::identity();
        m_view.baseView = Matrix4::identity();
        m_view.projection = Matrix4::identity();
        m_view.nearPlane = 1.0f;
        m_view.farPlane = 1000.0f;
    }
    // Inside a frame, as the game draws: the frame's targets (with their depth surface, of the
    // screen's size) are the current set.
    std::vector<std::string> preRender(bool withStars = false) {
        // Starting from an empty list for each call keeps the commands of earlier frames out of
        // the returned lines.
        m_device->resetDisplayList();
        EXPECT_TRUE(m_device->beginFrame());
        // Taken after beginFrame(), so what the frame's start records is not counted as the sky's.
        // For the same reason the text is read before endFrame().
        const uint32_t* from = m_device->getCursor();
        AXLightSet lights(m_sceneContext);
        m_sky->preRender(*m_device, m_scene, &m_view, nullptr, m_sceneContext, &lights, 0.0f, withStars);
        const std::vector<std::string> lines = skyLines(from, m_device->getCursor());
        m_device->endFrame();
        // The frame's segments run on the dispatcher; a reload releases what they draw with, so
        // the frame is finished first, as the game's loading waits for its last frame.
        m_device->waitDispatcherFinished();
        return lines;
    }

    // The counting shaders are plain members and are not reference counted by the fixture;
    // TearDown releases only those in m_fileShaders.
    TestSkyPlane m_skyPlane;
    TestCloudPlaneShader m_cloudPlane;
    TestCloudHeightShader m_cloudHeight;
    TestParticleShader m_particles;
    TestStarShader m_stars;
    TestNoiseShader m_noise;
    std::unique_ptr<AXFieldSky> m_sky;
    // This device and the three objects below are held by one reference each, which TearDown gives
    // back.
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CShaderStateManager* m_manager = nullptr;
    vxgl::CSceneContext* m_sceneContext = nullptr;
    vxgl::CScene* m_scene = nullptr;
    vxgl::S_CAMERA m_view{};
    std::vector<vxgl::CShader*> m_fileShaders;
    // This pointer and the three below only borrow; m_fileShaders holds the references. They are
    // set in useFileShaders() alone, so m_fileSky still means the first sky plane after a test
    // makes another.
    vxgl::CSkyPlane* m_fileSky = nullptr;
    vxgl::CStarShader* m_fileStars = nullptr;
    vxgl::CCloudPlaneShader* m_fileCloudPlane = nullptr;
    vxgl::CCloudParticleShader* m_fileParticles = nullptr;
};

// Compares whole lines, operands included, unlike hasLineStarting(). The numbers must be spelt as
// the disassembly does, in hexadecimal with capital letters: 500 is 0x1F4.
int countLines(const std::vector<std::string>& all, const std::string& line) {
    return int(std::count(all.begin(), all.end(), line));
}

// One sky object is loaded four times, with more in place each time, which shows the order of the
// steps: targets and cloud plane, then the stars, then the particles. A failed load needs no reset
// before the next try.
TEST_F(AXFieldSkyTest, LoadingStopsAtTheFirstMissingPiece) {
    EXPECT_FALSE(load()) << "no device: not even the targets";
    EXPECT_EQ(m_sky->getNoiseTarget(), nullptr);
    EXPECT_EQ(m_sky->getCloudPlane(), nullptr);

    makeDevice();
    writeTexture("sky/star.g1t");
    writeTexture("sky/cloudpiece.g1t");
    EXPECT_FALSE(load()) << "no star data";
    ASSERT_NE(m_sky->getNoiseTarget(), nullptr);
    ASSERT_NE(m_sky->getCloudHeightTarget(), nullptr);
    EXPECT_EQ(m_sky->getNoiseTarget()->getWidth(), 1024u);
    const vxgl::CCloudPlane* plane = m_sky->getCloudPlane();
    ASSERT_NE(plane, nullptr) << "what was made before the failure stays";
    EXPECT_EQ(plane->getWidth(), 64000.0f);
    // The width of 64000 is halved on each side of the centre: 32000 - 32000 = 0.
    EXPECT_EQ(plane->getOriginX(), 0.0f) << "centred under (32000, 32000)";
    EXPECT_EQ(plane->getHeight(), 15000.0f);
    EXPECT_EQ(plane->getLayer(1).scale[0], 4.0f);
    EXPECT_EQ(plane->getTexContext()->getCount(), 2) << "the height map's slot and the second layer's";
    EXPECT_EQ(m_sky->getStars(), nullptr);
    EXPECT_EQ(m_sky->getParticles(), nullptr) << "nothing after the failing step";

    writeHostFile("sky/star.g1sv", "stars");
    EXPECT_FALSE(load()) << "a star file must begin with its tags";
    EXPECT_EQ(m_sky->getStars(), nullptr);
    EXPECT_EQ(m_sky->getParticles(), nullptr);

    writeStars(500);
    ASSERT_TRUE(load());
    const vxgl::CStarField& stars = *m_sky->getStars();
    EXPECT_EQ(stars.getStarCount(), 500u);
    EXPECT_EQ(stars.getIntensity(), 1.0f);
    EXPECT_EQ(stars.getPhaseScale(), 2.0f);
    expectSameMatrix(stars.getOrientation(), AXFieldSky::starRotation(35.0f, 2.9333334f, 0.0f));
    EXPECT_EQ(m_sky->getStarShader(), &m_stars);
    const vxgl::CCloudParticleObject& particles = *m_sky->getParticles();
    EXPECT_EQ(particles.getCapacity(), 500u);
    EXPECT_EQ(particles.getTargetCount(), 100u);
    // Only the target count is brought to life, not the whole pool of 500.
    EXPECT_EQ(particles.getLiveCount(), 100u) << "generated at load";
    EXPECT_EQ(particles.getSize(), 40000.0f);
    EXPECT_EQ(particles.getField().extinctRange, 84852.6f);
    EXPECT_EQ(particles.getShaderVariant(), 0x1021u);
    EXPECT_EQ(particles.getFadeRate(), 1.0f) << "the field's fade-out scaler of 0 keeps the rate";
    EXPECT_EQ(particles.getTexture()->getCellCount(), 4u) << "the cloud piece cut 2 x 2";
    // The list has room for as many quads as the pool has puffs, so even a full pool can be
    // recorded.
    EXPECT_EQ(m_sky->getDisplayList()->getCapacity(), 500u);
    EXPECT_EQ(m_sky->getDisplayList()->getBufferCount(), 2u);

    m_sky->reset();
    EXPECT_EQ(m_sky->getCloudPlane(), nullptr);
    EXPECT_EQ(m_sky->getCloudPlaneShader(), &m_cloudPlane) << "the shaders are looked up again";
}

TEST_F(AXFieldSkyTest, TheSkyPlaneIsHandedItsTwoTexturesAtTheLoadAndAtEveryLookUp) {
    makeDevice();
    makeScene();
    useFileShaders();
    // The haze is 8 x 2 texels: its half texel differs from the sky's 4 x 4.
    writeTexture("sky/sky_gradient.g1t");
    texfile::File haze;
    haze.textures.push_back(texfile::makeRgbaTexture(std::vector<uint8_t>(8 * 2 * 4, 0x80), 8, 2, false));
    const std::vector<uint8_t> hazeBytes = texfile::writeTextureFile(haze);
    writeHostFile("sky/sky_haze.g1t", std::string(hazeBytes.begin(), hazeBytes.end()));

    EXPECT_FALSE(m_sky->loadSkyTextures("ROOT:sky/sky_gradient.g1t", "ROOT:sky/none.g1t"));
    ASSERT_NE(m_sky->getSkyTexture(), nullptr);
    EXPECT_EQ(m_fileSky->getSkyTexture2(), m_sky->getSkyTexture()->getEntry(0)) << "the one that loaded";
    EXPECT_EQ(m_fileSky->getSkyTexture1(), nullptr);

    ASSERT_TRUE(m_sky->loadSkyTextures("ROOT:sky/sky_gradient.g1t", "ROOT:sky/sky_haze.g1t"));
    EXPECT_EQ(m_fileSky->getSkyTexture2(), m_sky->getSkyTexture()->getEntry(0)) << "the sky's colour in t0";
    EXPECT_EQ(m_fileSky->getSkyTexture1(), m_sky->getSkyHazeTexture()->getEntry(0)) << "the haze in t1";
    const float* texel = reinterpret_cast<const float*>(
        m_fileSky->getParameterTable()->row(vxgl::CSkyPlane::ROW_TEXEL).elements());
    // Half a texel is 1 / (2 x size). The first pair is the sky's, 1 / 8 = 0.125 both ways; the
    // second is the haze's, 1 / 16 = 0.0625 across its 8 texels and 1 / 4 = 0.25 down its 2.
    EXPECT_EQ(texel[0], 0.125f);
    EXPECT_EQ(texel[1], 0.125f);
    EXPECT_EQ(texel[2], 0.0625f);
    EXPECT_EQ(texel[3], 0.25f);

    // A sky plane shader looked up later is handed the same textures.
    vxgl::CSkyPlane* before = m_fileSky;
    vxgl::CSkyPlane* later = fileShader<vxgl::CSkyPlane>(AXFieldSky::kSkyPlaneShaderName);
    ASSERT_NE(later, before);
    m_sky->setShaderLookup(&findSkyShader);
    EXPECT_EQ(m_sky->getSkyPlaneShader(), later);
    EXPECT_EQ(later->getSkyTexture2(), m_sky->getSkyTexture()->getEntry(0));
    EXPECT_EQ(later->getSkyTexture1(), m_sky->getSkyHazeTexture()->getEntry(0));

    // A reset lets the textures go and hands the shader none.
    m_sky->reset();
    EXPECT_EQ(m_sky->getSkyTexture(), nullptr);
    EXPECT_EQ(later->getSkyTexture2(), nullptr);
    EXPECT_EQ(later->getSkyTexture1(), nullptr);
}

TEST_F(AXFieldSkyTest, TheEnvironmentSetsTheGlowAndTheCloudParticles) {
    makeDevice();
    makeScene();
    useFileShaders();
    EnvData environment;
    environment.skyPlane = {3, 90.0f, 0.0f, {0.5f, 0.6f, 0.7f}, 30.0f, 60.0f, 0.25f};
    m_sky->applyEnvironment(&environment);
    // The sky keeps the address and makes no copy. The environment must therefore outlive the
    // updates and draws that follow, and a change to its fields is seen without another
    // applyEnvironment().
    EXPECT_EQ(m_sky->getEnvironment(), &environment);
    // The glow is the sky plane's sun: its ramp runs from 0 at the start angle to 1 at the end
    // angle, given in degrees.
    const vxgl::CShaderParamBlock* own = m_fileSky->getParameterTable();
    const float* ramp = reinterpret_cast<const float*>(own->row(vxgl::CSkyPlane::ROW_SUN_RAMP).elements());
    // The ramp is a scale and an offset on the sine of the angle. From 30 to 60 degrees the sines
    // are 0.5 and 0.866, so the scale is 1 / 0.366 = 2.732 and the offset -0.5 x 2.732 = -1.366.
    EXPECT_NEAR(ramp[0] * std::sin(kPi / 6.0f) + ramp[1], 0.0f, 1e-5f);
    EXPECT_NEAR(ramp[0] * std::sin(kPi / 3.0f) + ramp[1], 1.0f, 1e-5f);
    const float* colour = reinterpret_cast<const float*>(own->row(vxgl::CSkyPlane::ROW_SUN_COLOR).elements());
    EXPECT_EQ(colour[1], 0.6f);
    EXPECT_EQ(colour[3], 0.25f) << "the fade rides in w";
    const float* direction =
        reinterpret_cast<const float*>(own->row(vxgl::CSkyPlane::ROW_SUN_DIRECTION).elements());
    // Only the size is checked, as the sign depends on whether the vector points to the sun or
    // away from it.
    EXPECT_NEAR(std::fabs(direction[1]), 1.0f, 1e-5f) << "elevation 90: straight up or down";
    EXPECT_EQ(m_fileSky->getSetting(), 3);

    writeTexture("sky/star.g1t");
    writeTexture("sky/cloudpiece.g1t");
    writeStars(4);
    ASSERT_TRUE(load());
    const vxgl::CCloudParticleObject& particles = *m_sky->getParticles();
    vxgl::S_CAMERA camera{};
    camera.eye = Vector4(7.0f, 8.0f, 9.0f, 1.0f);
    EnvCloudParticle& values = environment.cloudParticle;
    // Filled by position, so adding or moving a field of EnvCloudParticle would silently give
    // these numbers other meanings.
    values = {900.0f, 0.0f, {1, 1, 1, 1}, {0.2f, 0.3f, 0.4f}, 5.0f, -5.0f, 2.0f, 1.0f, 2.0f, 3.0f, 4.0f, 40.0f};

    // Maximum 0: every value is taken, the pool is emptied and nothing moves.
    m_sky->updateCloudParticles(0.5f, &camera);
    EXPECT_EQ(particles.getCount(), 0u);
    EXPECT_EQ(particles.getTargetCount(), 0u);
    EXPECT_EQ(particles.getLiveCount(), 0u);
    EXPECT_EQ(particles.getThickness(), 31.0f) << "thickness 40 is used as 31";
    EXPECT_NEAR(particles.getFadeRate(), 1.0f / 60.0f, 1e-7f);
    // The field of puffs is centred on the camera in x and z, here 7 and 9 from an eye at (7, 8,
    // 9).
    EXPECT_EQ(particles.getField().centreX, 7.0f);
    EXPECT_EQ(particles.getField().centreZ, 9.0f);
    // The environment gives three emissive values; the fourth is filled in as 1.
    EXPECT_EQ(particles.getEmissive().w(), 1.0f);
    EXPECT_EQ(particles.getEmissive().getY(), 0.3f);

    values.maxNum = 300.0f;
    values.fadeoutScaler = 0.0f;
    // The other end of the thickness range: -3 is used as 0, as 40 was used as 31.
    values.thickness = -3.0f;
    m_sky->updateCloudParticles(0.25f, &camera);
    EXPECT_EQ(particles.getCount(), 300u);
    EXPECT_EQ(particles.getTargetCount(), 300u);
    EXPECT_EQ(particles.getLiveCount(), 300u) << "every puff is reborn in the first step";
    EXPECT_NEAR(particles.getParticles()[0].opacity, 0.25f / 60.0f, 1e-7f) << "faded in by the field's time step";
    EXPECT_NEAR(particles.getFadeRate(), 1.0f / 60.0f, 1e-7f) << "a scaler of 0 keeps the rate in force";
    EXPECT_EQ(particles.getThickness(), 0.0f);

    // The pool holds 500. The value is not cut down to that: the 300 already in force stays.
    values.maxNum = 900.0f;
    m_sky->updateCloudParticles(0.25f, &camera);
    EXPECT_EQ(particles.getCount(), 300u) << "a maximum above the pool is refused";

    // Puffs fully present over a view wide enough to hold them: each live puff makes a quad.
    values.fadeoutScaler = 1.0f / 30.0f;
    values.existRange = 100000.0f;
    values.extinctRange = 50000.0f;
    values.viewRange = 100000.0f;
    values.scale = 1.0f;
    // maxNum is still the refused 900, so this step too runs with 300 puffs.
    m_sky->updateCloudParticles(1.0f, &camera);
    // With the diagonal at 1e-6 and w left at 1, a puff 100000 units to the side lands at 0.1, far
    // inside the edge at 1, so none is lost to the view's sides.
    camera.viewProjection = Matrix4::identity();
    for (int i = 0; i < 3; ++i)
        camera.viewProjection.at(i, i) = 1e-6f;
    m_sky->buildCloudParticles(&camera);
    EXPECT_FALSE(m_sky->getDisplayList()->isRecording());
    EXPECT_EQ(m_sky->getDisplayList()->getQuadCount(), particles.getLiveCount());
}

TEST_F(AXFieldSkyTest, ThePreRenderDrawsTheSkyOverUndrawnPixelsAndMakesTheNoiseOncePerLoad) {
    makeDevice();
    makeScene();
    useFileShaders();
    writeTexture("sky/star.g1t");
    writeTexture("sky/cloudpiece.g1t");
    writeStars(500);
    ASSERT_TRUE(load());
    EXPECT_TRUE(preRender().empty()) << "nothing without an environment";

    EnvData environment;
    // The attenuation of 1.5 and the ray-trace step of 0.25 are far from the plane's own 10000 and
    // 5000, so the checks below can tell a value that was taken from one that was left alone.
    environment.cloud.density = 0.4f;
    environment.cloud.attenuationScale = 1.5f;
    environment.cloud.maxRayTraceDeltaUV = 0.25f;
    environment.cloud.thickness = 9.0f;
    environment.cloud.rayTraceNum = 6.0f;
    environment.cloud.noiseScale = 0.75f;
    environment.cloud.offsetY = 1000.0f;
    environment.cloud.shadingType = 1.0f;
    m_sky->applyEnvironment(&environment);

    // Switched off beforehand so that finding it on afterwards proves the pre-render did it.
    m_manager->setFogEnabled(false);
    const std::vector<std::string> first = preRender();
    EXPECT_TRUE(m_manager->isFogEnabled()) << "the sky draws with its fog on";
    EXPECT_TRUE(hasLineStarting(first, "STENCIL_FUNC")) << "the sky test on the stencil";
    EXPECT_TRUE(hasLineStarting(first, "BLEND_MODE"));
    // Equal, reference 0 and mask 255 together let a pixel pass only when all eight stencil bits
    // are zero. The record cache still holds the last recorded state after the frame has ended.
    EXPECT_EQ(m_device->getRecordCache().stencilFunc, AXFieldSky::kCompareEqual);
    EXPECT_EQ(m_device->getRecordCache().stencilReference, 0u);
    EXPECT_EQ(m_device->getRecordCache().stencilReadMask, 255u);
    EXPECT_EQ(m_device->getRecordCache().blendWords[0], AXFieldSky::kSkyBlendWord);
    // The sky writes neither depth nor stencil: its pixels keep the G-buffer's clear, the depth the
    // height fog's background step relies on.
    EXPECT_FALSE(m_device->getRecordCache().depthWrite);
    EXPECT_TRUE(m_device->getRecordCache().stencil);
    for (const uint32_t op : m_device->getRecordCache().stencilOps)
        EXPECT_EQ(op, 0u) << "every stencil operation keeps";
    EXPECT_EQ(m_noise.tries, 1);
    EXPECT_TRUE(m_sky->isNoiseGenerated());
    EXPECT_EQ(countLines(first, "DRAW(0x4) 0x0 0x4"), 2) << "the cloud height quad and the sky plane";
    // The deferred frame's sky draws no stars, by day or night: they only turn their twinkle.
    EXPECT_EQ(countLines(first, "DRAW 0x0 0x1F4"), 0) << "no star drawn";
    EXPECT_FALSE(hasLineStarting(first, "GEOMETRY_INT")) << "the star shader not even begun";
    // The phase moves on with each pre-render whether or not stars are drawn, so it reaches 1 / 60
    // after the next one.
    EXPECT_FLOAT_EQ(m_sky->getStars()->getPhase(), 0.5f / 60.0f) << "a sixtieth of a second at half speed";
    // The forward frame's sky draws them between the sky plane and the clouds.
    const std::vector<std::string> forward = preRender(true);
    EXPECT_EQ(countLines(forward, "DRAW 0x0 0x1F4"), 1) << "one point per star";
    EXPECT_EQ(countLines(forward, "GEOMETRY_INT(0x1)"), 1) << "the stars' point sprites";
    EXPECT_FLOAT_EQ(m_sky->getStars()->getPhase(), 1.0f / 60.0f);
    // The camera's 50 plus the environment's offset of 1000.
    EXPECT_EQ(m_sky->getCloudPlane()->getHeight(), 1050.0f) << "the plane rides above the camera";
    EXPECT_EQ(m_sky->getCloudPlane()->getTexContext()->getEntry(0), nullptr)
        << "the height target is unbound after the draw";
    const vxgl::CCloudPlane& plane = *m_sky->getCloudPlane();
    EXPECT_EQ(plane.getAttenuationScale(), 10000.0f) << "shading type 1 sets no attenuation";
    EXPECT_EQ(plane.getMaxRayTraceDeltaUV(), 5000.0f) << "nor ray-trace values";
    EXPECT_EQ(plane.getNoiseScale(), 0.75f);
    EXPECT_EQ(m_fileCloudPlane->getSelection(6), 1) << "the set of the plane switch and shading type 1";
    EXPECT_EQ(m_fileCloudPlane->getWord(2), 6) << "the ray count";
    const float* density = reinterpret_cast<const float*>(
        m_fileCloudPlane->getParameterTable()->row(vxgl::CCloudPlaneShader::ROW_DENSITY).elements());
    EXPECT_EQ(density[1], 0.4f) << "the plane's strength is the cloud density";
    // The plane draws its own grid: one strip of 2 x 16 x (16 + 2) - 2 indices over its buffers,
    // with the height target in its first layer's binding slot.
    EXPECT_EQ(countLines(first, "DRAW_INDEXED(0x4) 0x0 0x23E"), 1) << "the cloud plane's strip";
    EXPECT_EQ(m_fileCloudPlane->getPixelTexture(2), &m_sky->getCloudHeightTarget()->getData());
    EXPECT_EQ(m_fileCloudPlane->getLayerBlock()[2], plane.getLayer(1).scale[0]) << "the second layer's scale";
    EXPECT_FALSE(hasLineStarting(first, "DRAW_INDEXED(0x3)")) << "no puffs recorded yet";

    environment.cloud.shadingType = 2.0f;
    // Stars are asked for in the next pre-render, so the low intensity is the only thing that can
    // keep them out.
    m_sky->getStars()->setIntensity(0.1f);
    const std::vector<std::string> second = preRender(true);
    EXPECT_EQ(m_noise.tries, 1) << "the noise is made once per load, not every frame";
    EXPECT_EQ(plane.getMaxRayTraceDeltaUV(), 0.25f);
    EXPECT_EQ(plane.getThickness(), 9.0f);
    // Shading type 2 takes the ray-trace step and the thickness but still not the attenuation, so
    // the plane's own value remains.
    EXPECT_EQ(plane.getAttenuationScale(), 10000.0f);
    EXPECT_EQ(countLines(second, "DRAW(0x4) 0x0 0x4"), 2);
    EXPECT_FALSE(hasLineStarting(second, "GEOMETRY_INT")) << "stars at 0.1 are not even begun";
    EXPECT_EQ(m_fileCloudPlane->getSelection(6), 2) << "shading type 2 selects its set";
    EXPECT_EQ(countLines(second, "DRAW 0x0 0x1F4"), 0);

    environment.cloud.shadingType = 0.0f;
    preRender();
    // Of the three types tried, 0 is the one that hands the attenuation scale to the plane.
    EXPECT_EQ(plane.getAttenuationScale(), 1.5f);

    // Recorded puffs are drawn with the particle shader as one triangle list.
    EnvCloudParticle& values = environment.cloudParticle;
    values = {50.0f, 500.0f, {1, 1, 1, 1}, {0, 0, 0}, 0.0f, 0.0f, 1.0f / 30.0f, 1e5f, 5e4f, 1e5f, 1.0f, 1.0f};
    m_sky->updateCloudParticles(1.0f, &m_view);
    m_sky->buildCloudParticles(&m_view);
    const uint32_t quads = m_sky->getDisplayList()->getQuadCount();
    // The test stops here if nothing was recorded, because the draw looked for below would then be
    // one of zero indices and show nothing about the puffs.
    ASSERT_GT(quads, 0u);
    const std::vector<std::string> withPuffs = preRender();
    std::ostringstream puffDraw;
    // Capital letters match the disassembly: 500 quads would make 3000 indices, written 0xBB8.
    puffDraw << "DRAW_INDEXED(0x3) 0x0 0x" << std::uppercase << std::hex << quads * 6;
    EXPECT_EQ(countLines(withPuffs, puffDraw.str()), 1) << "six indices per recorded puff";
    // The puffs draw with their atlas bound where the program's block puts the binding's code.
    const vxgl::S_TEXTURE_DATA* atlas = m_sky->getParticleTexture()->getTexContext()->getEntry(0);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(m_fileParticles->getPixelTexture(3), atlas);
    EXPECT_TRUE(hasLineStarting(withPuffs, "SHADER_RESOURCE(0x304)")) << "the atlas reaches pixel slot 3";
    EXPECT_EQ(countLines(withPuffs, "DRAW_INDEXED(0x4) 0x0 0x23E"), 1) << "the cloud plane still draws";

    // A reload releases what the sky held, so the plane and atlas taken from it above are not used
    // past this point.
    ASSERT_TRUE(load());
    m_sky->applyEnvironment(&environment);
    preRender();
    EXPECT_EQ(m_noise.tries, 2) << "a new load makes the noise again";
}

// The height map is read only by the cloud plane: a view that no part of the plane's dome can
// reach draws no map, and the first view that can draws it again before the plane reads it.
TEST_F(AXFieldSkyTest, TheCloudHeightMapIsDrawnOnlyWhenTheCloudPlaneCanShow) {
    makeDevice();
    makeScene();
    useFileShaders();
    writeTexture("sky/star.g1t");
    writeTexture("sky/cloudpiece.g1t");
    writeStars(4);
    ASSERT_TRUE(load());
    EnvData environment;
    environment.cloud.density = 0.4f;
    environment.cloud.offsetY = 15000.0f;
    environment.cloud.viewRange = 60000.0f;
    m_sky->applyEnvironment(&environment);
    // Turns the camera about its own eye: 0 looks along +z and a positive pitch looks up. It has
    // to stay short of 90 either way, where the view direction would be parallel to the up vector.
    // All three matrices are rewritten, since none follows from the others by itself.
    const auto lookPitched = [this](float degrees) {
        const float radians = degrees * kPi / 180.0f;
        const Vector3 eye(m_view.eye.getX(), m_view.eye.getY(), m_view.eye.getZ());
        const Vector3 at(eye.getX(), eye.getY() + std::sin(radians), eye.getZ() + std::cos(radians));
        Matrix4::lookAtRH(&m_view.view, eye, at, Vector3(0.0f, 1.0f, 0.0f));
        // The 45 degrees are the vertical angle, 22.5 to each side of the pitch. At -50 the top
        // edge is still at -27.5, below the horizon, so the clouds overhead cannot show; at 20 it
        // reaches 42.5.
        Matrix4::perspectiveFovRH(&m_view.projection, kPi / 4.0f, 16.0f / 9.0f, 1.0f, 1000.0f);
        Matrix4::multiply(&m_view.viewProjection, m_view.view, m_view.projection);
    };
    const vxgl::CCloudPlane& plane = *m_sky->getCloudPlane();
    struct Case {
        float pitch;
        int quads;
        const char* what;
    };
    // The first pitch comes back at the end to show that the choice is made afresh each frame:
    // having drawn the map once does not keep it being drawn.
    for (const Case& c : {Case{-50.0f, 1, "looking down on the ground: the sky plane's quad alone"},
                          Case{20.0f, 2, "looking up: the height map's quad and the sky plane's"},
                          Case{-50.0f, 1, "looking down again"}}) {
        lookPitched(c.pitch);
        const std::vector<std::string> lines = preRender();
        EXPECT_EQ(countLines(lines, "DRAW(0x4) 0x0 0x4"), c.quads) << c.what;
        // Only the height map is left out. The plane's own strip is recorded even when the view
        // cannot reach it, so this count stays at 1 in all three cases.
        EXPECT_EQ(countLines(lines, "DRAW_INDEXED(0x4) 0x0 0x23E"), 1) << "the cloud plane is drawn either way";
        EXPECT_EQ(plane.getHeight(), m_view.eye.getY() + 15000.0f) << "the plane still follows the camera";
    }
}

} // namespace
