// The field's grass: its build from written grass layouts (scene values, types and elements,
// placed cells, the first cell that cannot be placed), layouts whose counts and indices disagree,
// the gust the environment sets, the frame step, and the draw as recorded on the device.
#include "FieldSceneWriter.h"
#include "MountedRootSupport.h"

#include "ambrix/env/EnvData.h"
#include "ambrix/field/AXFieldGrass.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/render/RenderManager.h"
#include "platform/GpuDisplay.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/GrassShaders.h"
#include "vxgl/system/System.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>

using namespace ambrix;

namespace {

// A grass shader without a file that begins (or not) and counts what the draw asks of it.
class TestGrassShader : public vxgl::CGrassShader {
public:
    bool begin() override {
        ++begins;
        return canBegin;
    }
    void end() override { ++ends; }
    uint32_t getPassCountCommitted() override { return 1; }
    bool setPass(int32_t pass) override { return pass == 0; }
    void clearPass() override { ++clears; }
    void apply() override { ++applies; }
    void setTextureImpl(uint32_t usage, const vxgl::S_TEXTURE_DATA* texture, vxgl::CResource*) override {
        if (usage == 1 && texture == nullptr)
            ++unbinds;
    }
    bool canBegin = true;
    int begins = 0, ends = 0, clears = 0, applies = 0, unbinds = 0;
};

std::map<std::string, vxgl::CResource*>& shaderTable() {
    static std::map<std::string, vxgl::CResource*> table;
    return table;
}
vxgl::CResource* findShader(const char* name) {
    const auto found = shaderTable().find(name);
    return found != shaderTable().end() ? found->second : nullptr;
}

// Two block types (two elements, then one) over 2 x 3 cells.
nerithfieldscene::GrassLayout smallLayout() {
    nerithfieldscene::GrassLayout layout;
    layout.extentX = 800.0f;
    layout.extentZ = 600.0f;
    layout.third = 7.0f;
    layout.scale = 1.5f;
    layout.rows = 2;
    layout.columns = 3;
    layout.parameters = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
    layout.types = {{4, 4, 2}, {2, 8, 1}};
    layout.elements = {{0, 1, 1}, {2, 3, 0}, {1, 1, 1}};
    layout.cells = {0, -1, 1, 1, -1, 0};
    return layout;
}

class AXFieldGrassTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        testsupport::MountedRootTest::SetUp();
        shaderTable().clear();
        m_grass.setShaderLookup(&findShader);
        m_savedPath = getRenderPathSwitch();
    }
    void TearDown() override {
        m_grass.release();
        shaderTable().clear();
        for (AXResourceGrass* resource : m_resources)
            resource->release();
        setRenderPathSwitch(m_savedPath);
        testsupport::MountedRootTest::TearDown();
    }
    const AXResourceGrass* resourceOf(const nerithfieldscene::GrassLayout& layout) {
        const std::vector<uint8_t> bytes = nerithfieldscene::buildGrassSection(layout);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        AXResourceGrass* resource = createResourceGrass(&stream, nullptr);
        if (resource != nullptr)
            m_resources.push_back(resource);
        return resource;
    }

    AXFieldGrass m_grass;
    TestGrassShader m_forward;
    TestGrassShader m_gbuffer;
    std::vector<AXResourceGrass*> m_resources;
    int32_t m_savedPath = 0;
};

float groundAt(void*, float x, float z) { return x + 10.0f * z; }

TEST_F(AXFieldGrassTest, BuildsTheSceneFromTheLayout) {
    shaderTable()[AXFieldGrass::kForwardShaderName] = &m_forward;
    const AXResourceGrass* resource = resourceOf(smallLayout());
    ASSERT_NE(resource, nullptr);
    AXFieldGrassData data;
    data.heightSource = &groundAt;
    data.hasSecondary = true;
    data.secondary[0] = -4.0f;
    data.secondary[1] = 12.0f;
    ASSERT_TRUE(m_grass.initialize(resource, nullptr, &data));

    const vxgl::grass::CScene& scene = *m_grass.getScene();
    const vxgl::grass::S_SCENE_DESC& desc = scene.getDesc();
    EXPECT_EQ(desc.extentX, 800.0f);
    EXPECT_EQ(desc.extentZ, 600.0f);
    EXPECT_EQ(desc.scale, 1.5f) << "the header's fourth float, not its third";
    EXPECT_EQ(desc.cellsX, 2);
    EXPECT_EQ(desc.cellsZ, 3);
    EXPECT_EQ(desc.blockCapacity, 256u);
    EXPECT_EQ(desc.drawDistance, 5000u);
    EXPECT_EQ(desc.budgetBytes, 0x300000u);
    EXPECT_EQ(scene.getBladesPerBlock(), 1024u);
    EXPECT_TRUE(scene.isEnabled());
    EXPECT_TRUE(scene.isUpdatePending());
    EXPECT_EQ(scene.sampleHeight(2.0f, 3.0f), 32.0f) << "heights come from the field's ground";
    EXPECT_EQ(scene.getSourceValues()[0], -4.0f);
    EXPECT_EQ(scene.getSourceValues()[1], 12.0f);

    // Elements are taken from the element table in order, type after type.
    ASSERT_EQ(scene.getBlockTypes().size(), 2u);
    const vxgl::grass::CScene::BlockType& first = scene.getBlockTypes()[0];
    EXPECT_EQ(first.rows, 4);
    ASSERT_EQ(first.elements.size(), 2u);
    EXPECT_EQ(first.elements[0].column, 1);
    EXPECT_EQ(first.elements[0].parameters[4], 10.0f);
    EXPECT_EQ(first.elements[1].row, 2);
    EXPECT_EQ(first.elements[1].parameters[0], 1.0f);
    ASSERT_EQ(scene.getBlockTypes()[1].elements.size(), 1u);
    EXPECT_EQ(scene.getBlockTypes()[1].elements[0].parameters[1], 7.0f);

    // Cells in row order; negative ones stay empty.
    const std::vector<vxgl::grass::CScene::Block>& blocks = scene.getBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    const int expected[4][3] = {{0, 0, 0}, {1, 0, 2}, {1, 1, 0}, {0, 1, 2}};
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blocks[i].type, expected[i][0]);
        EXPECT_EQ(blocks[i].cellX, expected[i][1]);
        EXPECT_EQ(blocks[i].cellZ, expected[i][2]);
        EXPECT_EQ(blocks[i].elementCount, blocks[i].type == 0 ? 2u : 1u);
    }

    const vxgl::S_GUST_PARAMETERS& gust = m_grass.getGust()->getParameters();
    EXPECT_EQ(gust.power, 2.0f);
    EXPECT_EQ(gust.intervalTimeRandom, 5.0f);
    EXPECT_EQ(m_grass.getGust()->getDirection().getX(), 1.0f);
    EXPECT_EQ(m_grass.getGust()->getDirection().getZ(), 1.0f);
    EXPECT_EQ(m_grass.getWind()->getValues(),
              (std::array<float, 7>{1.0f, 3.0f, 0.5f, 2.0f, 5.0f, 0.7f, 0.5f}));
    EXPECT_EQ(m_grass.getForwardShader(), &m_forward);
    EXPECT_EQ(m_grass.getGBufferShader(), nullptr) << "a missing shader stays missing";

    m_grass.release();
    EXPECT_EQ(m_forward.unbinds, 1) << "release unbinds the shader's usage-1 texture";
    EXPECT_FALSE(m_grass.isInitialized());
}

TEST_F(AXFieldGrassTest, LayoutsThatDisagreeWithThemselvesBuildNothing) {
    struct Case {
        const char* what;
        void (*spoil)(nerithfieldscene::GrassLayout&);
    };
    const Case cases[] = {
        {"more elements than the table", [](nerithfieldscene::GrassLayout& l) { l.types[1][2] = 2; }},
        {"parameter index past the table", [](nerithfieldscene::GrassLayout& l) { l.elements[2][2] = 2; }},
        {"fewer cells than rows x columns", [](nerithfieldscene::GrassLayout& l) { l.cells.pop_back(); }},
        {"more cells than rows x columns", [](nerithfieldscene::GrassLayout& l) { l.cells.push_back(0); }},
        {"type index past the types", [](nerithfieldscene::GrassLayout& l) { l.cells[4] = 2; }},
        {"huge rows x columns", [](nerithfieldscene::GrassLayout& l) { l.rows = 0x10000; l.columns = 0x10000; }},
        {"no cells at all", [](nerithfieldscene::GrassLayout& l) {
             l.rows = 0;
             l.cells.clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nerithfieldscene::GrassLayout layout = smallLayout();
        c.spoil(layout);
        const AXResourceGrass* resource = resourceOf(layout);
        ASSERT_NE(resource, nullptr);
        EXPECT_FALSE(m_grass.initialize(resource, nullptr, nullptr));
        EXPECT_EQ(m_grass.getScene(), nullptr);
        EXPECT_EQ(m_grass.getGust(), nullptr);
    }
    EXPECT_FALSE(m_grass.initialize(nullptr, nullptr, nullptr));
}

TEST_F(AXFieldGrassTest, PlacingStopsAtTheFirstCellThatCannotBePlaced) {
    nerithfieldscene::GrassLayout layout = smallLayout();
    layout.rows = 1;
    layout.columns = 300;
    layout.cells.assign(300, 1);
    const AXResourceGrass* resource = resourceOf(layout);
    ASSERT_TRUE(m_grass.initialize(resource, nullptr, nullptr));
    EXPECT_EQ(m_grass.getScene()->getBlocks().size(), 256u) << "the scene holds 256 blocks; the rest stay empty";
    EXPECT_NE(m_grass.getGust(), nullptr) << "the grass built so far is kept";
}

TEST_F(AXFieldGrassTest, TheEnvironmentTurnsTheGustAndTheFrameMovesTheGrass) {
    shaderTable()[AXFieldGrass::kForwardShaderName] = &m_forward;
    shaderTable()[AXFieldGrass::kGBufferShaderName] = &m_gbuffer;
    EnvData environment;
    m_grass.applyEnvironment(&environment); // no gust yet: nothing
    ASSERT_TRUE(m_grass.initialize(resourceOf(smallLayout()), nullptr, nullptr));

    // A quarter turn about y turns +z into +x.
    environment.gust = {{0.0f, 0.70710677f, 0.0f, 0.70710677f}, 4.0f, 0.25f, 1.0f, 2.0f, 3.0f, 0.1f, 9.0f, 2.0f,
                        1.5f, 0.3f, 0.4f};
    m_grass.applyEnvironment(&environment);
    const vxgl::CGust& gust = *m_grass.getGust();
    EXPECT_EQ(gust.getParameters().power, 4.0f);
    EXPECT_EQ(gust.getParameters().powerRandom, 0.25f);
    EXPECT_EQ(gust.getParameters().intervalTime, 9.0f);
    EXPECT_EQ(gust.getParameters().intervalTimeRandom, 2.0f);
    EXPECT_NEAR(gust.getDirection().getX(), 1.0f, 1e-6f);
    EXPECT_NEAR(gust.getDirection().getZ(), 0.0f, 1e-6f);
    EXPECT_EQ(gust.getDelay(), 1.5f);

    const Vector4 eye(10.0f, 20.0f, 30.0f, 1.0f);
    m_grass.update(0.5f, eye, nullptr);
    EXPECT_EQ(gust.getTime(), 0.5f);
    EXPECT_NEAR(m_grass.getWind()->getDirection().getX(), 1.0f, 1e-6f) << "the wind follows the gust";
    for (const TestGrassShader* shader : {&m_forward, &m_gbuffer}) {
        EXPECT_EQ(shader->getWindUpdateCount(), 1);
        EXPECT_EQ(shader->getEyePosition().getY(), 20.0f);
    }
    EXPECT_EQ(m_grass.getScene()->getCamera().getZ(), 30.0f);
    EXPECT_EQ(m_grass.getScene()->getUpdateCount(), 1);
    EXPECT_FALSE(m_grass.getScene()->isUpdatePending());
}

// ---- the draw, as the device records it ----

struct Command {
    std::string name;
    uint32_t high = 0;
    std::vector<uint32_t> words;
};

std::vector<Command> disassemble(const uint32_t* from, const uint32_t* to) {
    std::istringstream lines(vxgl::disassembleDisplayList(from, to));
    std::vector<Command> commands;
    for (std::string line; std::getline(lines, line);) {
        Command command;
        const size_t nameEnd = line.find_first_of(" (");
        command.name = line.substr(0, nameEnd);
        size_t at = nameEnd;
        if (at != std::string::npos && line[at] == '(') {
            command.high = uint32_t(std::strtoul(line.c_str() + at + 1, nullptr, 16));
            at = line.find(')', at) + 1;
        }
        std::istringstream rest(at != std::string::npos && at < line.size() ? line.substr(at) : std::string());
        for (std::string word; rest >> word;)
            command.words.push_back(uint32_t(std::strtoul(word.c_str(), nullptr, 16)));
        commands.push_back(command);
    }
    return commands;
}

std::vector<Command> named(const std::vector<Command>& commands, const std::string& name) {
    std::vector<Command> found;
    for (const Command& command : commands)
        if (command.name == name)
            found.push_back(command);
    return found;
}

class AXFieldGrassDrawTest : public AXFieldGrassTest {
protected:
    void SetUp() override {
        AXFieldGrassTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, m_system->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        shaderTable()[AXFieldGrass::kForwardShaderName] = &m_forward;
        shaderTable()[AXFieldGrass::kGBufferShaderName] = &m_gbuffer;
    }
    void TearDown() override {
        m_grass.release();
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        AXFieldGrassTest::TearDown();
    }
    std::vector<Command> drawAndRecord(bool* drew) {
        m_device->resetDisplayList();
        const uint32_t* from = m_device->getCursor();
        *drew = m_grass.draw(*m_device);
        return disassemble(from, m_device->getCursor());
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};

TEST_F(AXFieldGrassDrawTest, EachBlockDrawsTwoTrianglesPerElementWithTheShaderOfThePath) {
    ASSERT_TRUE(m_grass.initialize(resourceOf(smallLayout()), nullptr, nullptr));
    setRenderPathSwitch(1);
    bool drew = false;
    const std::vector<Command> commands = drawAndRecord(&drew);
    ASSERT_TRUE(drew);
    EXPECT_EQ(m_gbuffer.begins, 1) << "the deferred path draws with the G-buffer shader";
    EXPECT_EQ(m_forward.begins, 0);
    EXPECT_EQ(m_gbuffer.ends, 1);
    EXPECT_EQ(m_gbuffer.clears, 1);
    EXPECT_EQ(m_gbuffer.applies, 1);

    const std::vector<Command> draws = named(commands, "DRAW_INDEXED");
    ASSERT_EQ(draws.size(), 4u);
    const uint32_t elements[4] = {2, 1, 1, 2};
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].high & 0xFF, AXFieldGrass::kTriangleList);
        ASSERT_EQ(draws[i].words.size(), 2u);
        EXPECT_EQ(draws[i].words[1], 6 * elements[i]);
    }
    const std::vector<Command> funcs = named(commands, "ALPHA_TEST_FUNC");
    ASSERT_FALSE(funcs.empty());
    EXPECT_EQ(funcs.front().high & 0xFF, AXFieldGrass::kAlphaComparison);
    EXPECT_EQ(funcs.front().high >> 8 & 0xFF, AXFieldGrass::kAlphaReference);
    const std::vector<Command> culls = named(commands, "CULL_MODE");
    ASSERT_EQ(culls.size(), 2u) << "culled for the grass, then put back";
    EXPECT_EQ(culls.front().high & 0xFF, AXFieldGrass::kCullMode);
    EXPECT_EQ(m_device->getRecordCache().cullMode, 2u);
    EXPECT_FALSE(m_device->getRecordCache().alphaTest);

    setRenderPathSwitch(0);
    drawAndRecord(&drew);
    EXPECT_TRUE(drew);
    EXPECT_EQ(m_forward.begins, 1) << "the forward path draws with the forward shader";
}

TEST_F(AXFieldGrassDrawTest, NothingDrawsWithoutGrassShaderOrBegin) {
    bool drew = true;
    EXPECT_TRUE(named(drawAndRecord(&drew), "DRAW_INDEXED").empty());
    EXPECT_FALSE(drew) << "no gust before initialisation";

    ASSERT_TRUE(m_grass.initialize(resourceOf(smallLayout()), nullptr, nullptr));
    setRenderPathSwitch(1);
    m_gbuffer.canBegin = false;
    EXPECT_TRUE(named(drawAndRecord(&drew), "DRAW_INDEXED").empty());
    EXPECT_FALSE(drew) << "a shader that cannot begin";

    m_gbuffer.canBegin = true;
    m_grass.setEnabled(false);
    drawAndRecord(&drew);
    EXPECT_FALSE(drew) << "switched off";
    EXPECT_EQ(m_gbuffer.begins, 1);
}

} // namespace
