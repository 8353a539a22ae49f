// The field's grass: its build from written grass layouts (scene values, types and elements, the
// type map), layouts whose counts and indices disagree, the gust the environment sets, the frame
// step, and the draw as recorded on the device.
#include "DisplayListText.h"
#include "FieldSceneWriter.h"
#include "MountedRootSupport.h"
#include "../../vxgl/dx11/Dx11TestSupport.h"

#include "ambrix/env/EnvData.h"
#include "ambrix/field/AXFieldGrass.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/render/RenderManager.h"
#include "platform/display/GpuDisplay.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureSet.h"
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

// A grass shader without a file whose rows live in a table of its own; it begins (or not) and
// counts what the draw asks of it.
class TestGrassShader : public vxgl::CGrassShader {
public:
    // The base class only gets a pointer to the block, so this object creates the table from its
    // own allocator and frees it again. The block takes its rows from the framework shader's
    // description, so rows can be found by the names and indices the grass code uses.
    TestGrassShader() {
        // The framework grass shader's rows: the grass rows, the family's and the model colour.
        m_table = vxgl::CShaderParamBlock::create(&m_allocator,
                                                  vxgl::AXPhysicallyBasedGrassShader::getParameterDescription(), 0);
        setParameterTable(m_table);
    }
    // The table is detached before it is destroyed, because the base destructor runs after this
    // body and would otherwise still hold a pointer to a freed block. The allocator is a member
    // and outlives both steps.
    ~TestGrassShader() override {
        setParameterTable(nullptr);
        vxgl::CShaderParamBlock::destroy(m_table);
    }
    // The call is counted before the answer is given, so a refused begin shows up in begins as
    // well. That lets a test tell a draw that asked and was refused from a draw that never reached
    // the shader.
    bool begin() override {
        ++begins;
        return canBegin;
    }
    void end() override { ++ends; }
    uint32_t getPassCountCommitted() override { return 1; }
    // Pass 0 is the one valid pass, matching the count of 1 above.
    bool setPass(int32_t pass) override { return pass == 0; }
    void clearPass() override { ++clears; }
    void apply() override { ++applies; }
    // Records usage 1 and ignores other usages. A null texture counts as an unbind and also resets
    // stageTexture, so a test can check either the number of unbinds or what is bound at the
    // moment.
    void setTextureImpl(uint32_t usage, const vxgl::S_TEXTURE_DATA* texture, vxgl::CResource*) override {
        if (usage == 1 && texture == nullptr)
            ++unbinds;
        if (usage == 1)
            stageTexture = texture;
    }
    // The four floats of a row, found by name.
    std::vector<float> row(const char* name) const {
        // An unknown name gives an empty vector, so a comparison with four expected values fails
        // in the test instead of reading a row at a negative index.
        const int32_t index = getParamIndex(name);
        if (index < 0)
            return {};
        std::vector<float> values(4);
        std::memcpy(values.data(), m_table->row(uint32_t(index)).elements(), sizeof(float) * 4);
        return values;
    }
    bool canBegin = true;
    // These counters are not reset between draws. A test that draws twice has to expect the sum of
    // both.
    int begins = 0, ends = 0, clears = 0, applies = 0, unbinds = 0;
    const vxgl::S_TEXTURE_DATA* stageTexture = nullptr;

private:
    // The block in m_table comes from this allocator, so the destructor must give the block back
    // before the members are destroyed.
    dx11test::CountingAllocator m_allocator;
    vxgl::CShaderParamBlock* m_table = nullptr;
};

// The lookup handed to the grass is a plain function pointer and cannot carry a fixture, so the
// table is static and shared by the tests. Its entries point at members of one fixture, which is
// why the fixture clears it both before and after each test.
std::map<std::string, vxgl::CResource*>& shaderTable() {
    static std::map<std::string, vxgl::CResource*> table;
    return table;
}
// A name that is not registered gives null, which is how the tests stand for a shader that could
// not be found.
vxgl::CResource* findShader(const char* name) {
    const auto found = shaderTable().find(name);
    return found != shaderTable().end() ? found->second : nullptr;
}

// Two grass types (two elements, then one) over 2 x 3 cells of 10 m: 30 m x 20 m at scale 1.
nerithfieldscene::GrassLayout smallLayout() {
    // Each cell is 30 m / 3 columns = 10 m wide and 20 m / 2 rows = 10 m deep. Scene units are a
    // hundredth of a metre, so the tests expect 3000 for the width and 1000 for the depth of a
    // cell.
    nerithfieldscene::GrassLayout layout;
    layout.extentX = 30.0f;
    layout.extentZ = 20.0f;
    // Set apart from the scale on purpose of the size check: if 7 were used as the factor, the
    // width would be 21000 instead of 3000.
    layout.third = 7.0f;
    layout.scale = 1.0f;
    layout.rows = 2;
    layout.columns = 3;
    // The first value is the minimum blade width and the last the density in blades per square
    // metre. The third and fourth add up to the greatest blade height, 0.3 + 0.2 = 0.5 for the
    // first set and 0.5 + 0.25 = 0.75 for the second.
    layout.parameters = {{0.1f, 0.05f, 0.3f, 0.2f, 5.0f}, {0.2f, 0.1f, 0.5f, 0.25f, 10.0f}};
    // Atlas rows, atlas columns and number of elements. The element counts must add up to the
    // length of the element table, here 2 + 1 = 3.
    layout.types = {{4, 4, 2}, {2, 8, 1}};
    // Atlas row, atlas column and index into the parameters. The first two entries belong to type
    // 0 and the third to type 1, as the counts above divide them.
    layout.elements = {{0, 1, 1}, {2, 3, 0}, {1, 1, 1}};
    // Row by row, a type index or -1 for a cell without grass. The middle column is bare in both
    // rows, which leaves four grass cells placed symmetrically about the centre.
    layout.cells = {0, -1, 1, 1, -1, 0};
    return layout;
}

// Straight down on the layout's centre from 30 m up.
vxgl::CCamera overhead() {
    vxgl::CCamera camera;
    // The view runs along -y, so the up vector has to be +z; a y axis would be parallel to the
    // view. The target is the middle of the 3000 x 2000 area.
    camera.setLookAt(Vector4(1500.0f, 3000.0f, 1000.0f, 1.0f), Vector3(1500.0f, 0.0f, 1000.0f),
                     Vector3(0.0f, 0.0f, 1.0f), 0.0f, 1.5f, 10.0f, 20000.0f, 1.0f, 0.0f);
    return camera;
}

// Owns the device, the grass and two recording shaders. A test registers the shaders it wants in
// the table before it calls initialize, since that is when the grass looks them up.
class AXFieldGrassTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        testsupport::MountedRootTest::SetUp();
        shaderTable().clear();
        m_grass.setShaderLookup(&findShader);
        // The path switch lives outside the fixture, and tests change it, so the old value is kept
        // for TearDown to put back.
        m_savedPath = getRenderPathSwitch();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, m_system->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    }
    void TearDown() override {
        // The grass goes first: its release still calls into the shaders, and the device and the
        // layout resources it was built with are released after it. Waiting for the member
        // destructors would be too late, because m_grass is declared before the shaders and so is
        // destroyed after them.
        m_grass.release();
        // TearDown also runs when an assertion in SetUp failed, so the device may be null here.
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        shaderTable().clear();
        for (AXResourceGrass* resource : m_resources)
            resource->release();
        setRenderPathSwitch(m_savedPath);
        testsupport::MountedRootTest::TearDown();
    }
    // Writes the layout to bytes and reads it back through the real parser, so tests cover the
    // stored form too. The fixture keeps the resource and releases it in TearDown; callers must
    // not release it. Null means the section could not be parsed.
    const AXResourceGrass* resourceOf(const nerithfieldscene::GrassLayout& layout) {
        const std::vector<uint8_t> bytes = nerithfieldscene::buildGrassSection(layout);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        AXResourceGrass* resource = createResourceGrass(&stream, nullptr);
        if (resource != nullptr)
            m_resources.push_back(resource);
        return resource;
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    AXFieldGrass m_grass;
    TestGrassShader m_forward;
    TestGrassShader m_gbuffer;
    std::vector<AXResourceGrass*> m_resources;
    int32_t m_savedPath = 0;
};

float groundAt(float x, float z, void*) { return x + 10.0f * z; }

TEST_F(AXFieldGrassTest, BuildsTheSceneFromTheLayout) {
    shaderTable()[AXFieldGrass::kForwardShaderName] = &m_forward;
    const AXResourceGrass* resource = resourceOf(smallLayout());
    ASSERT_NE(resource, nullptr);
    AXFieldGrassData data;
    data.heightSource = &groundAt;
    // The flat heights count only with this flag; the two values are the minimum and then the
    // maximum.
    data.hasFlatHeights = true;
    data.flatHeights[0] = -4.0f;
    data.flatHeights[1] = 12.0f;
    ASSERT_TRUE(m_grass.initialize(resource, nullptr, &data, m_device));

    const vxgl::grass::CScene& scene = *m_grass.getScene();
    EXPECT_EQ(scene.getRows(), 2);
    EXPECT_EQ(scene.getColumns(), 3);
    EXPECT_EQ(scene.getSizeX(), 3000.0f) << "extent x scale x 100; the header's third value is not the scale";
    // 20 m x 100 over 2 rows.
    EXPECT_EQ(scene.getCellDepth(), 1000.0f);
    EXPECT_EQ(scene.getMaxBlocks(), 256);
    EXPECT_EQ(scene.getDrawDistance(), 5000.0f);
    EXPECT_EQ(scene.getMaxBladesPerBlock(), 1024u);
    EXPECT_FALSE(scene.isArrayMode());
    EXPECT_TRUE(scene.isTrimToLimit());
    EXPECT_EQ(scene.getNormalMode(), vxgl::grass::CScene::NORMAL_UPRIGHT);
    EXPECT_EQ(scene.getHeightCallback(), &groundAt);
    EXPECT_TRUE(scene.isFlatHeightMode());
    EXPECT_EQ(scene.getFlatMinHeight(), -4.0f);
    EXPECT_EQ(scene.getFlatMaxHeight(), 12.0f);

    // Types take ids 31 and 30; elements come from the element table in order, type after type.
    ASSERT_EQ(m_grass.getTypeIds(), (std::vector<uint8_t>{31, 30}));
    // An id is 31 minus the type's index, so index 0 is 31 and index 1 is 30. Id 0 is left to mean
    // no grass.
    const vxgl::grass::CGrassResource* first = scene.getGrassType(31);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getAtlasRows(), 4u);
    ASSERT_EQ(first->getElementCount(), 2u);
    EXPECT_EQ(first->getElement(0)->getParameters().atlasColumn, 1u);
    // Element 0 names parameter set 1, whose density is 10; element 1 names set 0, whose minimum
    // width is 0.1. The crossed indices would expose a build that matched elements and parameters
    // by position.
    EXPECT_EQ(first->getElement(0)->getParameters().density, 10.0f);
    EXPECT_EQ(first->getElement(1)->getParameters().atlasRow, 2u);
    EXPECT_EQ(first->getElement(1)->getParameters().widthMin, 0.1f);
    EXPECT_EQ(first->getElement(1)->getParameters().edgeWidthScale, 1.0f) << "the layout has no edge scales";
    EXPECT_FLOAT_EQ(first->getMaxBladeHeight(), 0.75f);
    ASSERT_EQ(scene.getGrassType(30)->getElementCount(), 1u);
    EXPECT_EQ(scene.getGrassType(30)->getAtlasColumns(), 8u);
    // The layout's cells {0, -1, 1, 1, -1, 0} after the type map: 0 becomes 31, 1 becomes 30 and
    // -1 becomes 0.
    const uint8_t cells[6] = {31, 0, 30, 30, 0, 31};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(scene.getCellType(i / 3, i % 3), cells[i]) << i;

    const vxgl::CGustState& gust = *m_grass.getGust();
    EXPECT_EQ(gust.getParameters().power, 2.0f);
    EXPECT_EQ(gust.getParameters().intervalTimeRandom, 5.0f);
    EXPECT_FLOAT_EQ(gust.getCurrentDirection().x(), 0.70710677f) << "(1, 0, 1) at once, normalised";
    const vxgl::grass::CWind& wind = *m_grass.getWind();
    EXPECT_EQ(wind.getAttributeX(), 5.0f);
    EXPECT_EQ(wind.getAttributeY(), 0.7f);
    EXPECT_EQ(wind.getAttributeW(), 0.5f);
    EXPECT_EQ(wind.getFrequencyMax(), 3.0f);
    EXPECT_EQ(wind.getAmplitudeMin(), 0.5f);
    EXPECT_EQ(m_grass.getForwardShader(), &m_forward);
    EXPECT_EQ(m_grass.getGBufferShader(), nullptr) << "a missing shader stays missing";
    EXPECT_EQ(m_forward.getRowFloat(vxgl::CGrassShader::ROW_FAR_CLIP_BEGIN), 2500.0f);
    EXPECT_EQ(m_forward.getRowFloat(vxgl::CGrassShader::ROW_NEAR_CLIP), 10.0f);

    m_grass.release();
    EXPECT_EQ(m_forward.unbinds, 1) << "release unbinds the shader's usage-1 texture";
    EXPECT_FALSE(m_grass.isInitialized());
}

TEST_F(AXFieldGrassTest, LayoutsThatDisagreeWithThemselvesBuildNothing) {
    struct Case {
        const char* what;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*spoil)(nerithfieldscene::GrassLayout&);
    };
    // Each case starts from the good layout and breaks one rule, adjusting other tables where
    // needed so that no second rule hides the one under test. The huge case multiplies to 2^32,
    // which is 0 in 32-bit arithmetic, and the 32-type case adds types without elements so the
    // element total stays at 3.
    const Case cases[] = {
        {"more elements than the table", [](nerithfieldscene::GrassLayout& l) { l.types[1][2] = 2; }},
        {"fewer elements than the table", [](nerithfieldscene::GrassLayout& l) { l.types[1][2] = 0; }},
        {"parameter index past the table", [](nerithfieldscene::GrassLayout& l) { l.elements[2][2] = 2; }},
        {"fewer cells than rows x columns", [](nerithfieldscene::GrassLayout& l) { l.cells.pop_back(); }},
        {"more cells than rows x columns", [](nerithfieldscene::GrassLayout& l) { l.cells.push_back(0); }},
        {"type index past the types", [](nerithfieldscene::GrassLayout& l) { l.cells[4] = 2; }},
        {"huge rows x columns", [](nerithfieldscene::GrassLayout& l) { l.rows = 0x10000; l.columns = 0x10000; }},
        {"no cells at all", [](nerithfieldscene::GrassLayout& l) {
             // With 0 rows the product is 0 and agrees with the empty cell table, so the count
             // comparison alone would accept this; an empty grid has to be refused in its own
             // right.
             l.rows = 0;
             l.cells.clear();
         }},
        {"negative columns", [](nerithfieldscene::GrassLayout& l) { l.columns = uint32_t(-3); }},
        {"an atlas of no rows", [](nerithfieldscene::GrassLayout& l) { l.types[0][0] = 0; }},
        {"an atlas of no columns", [](nerithfieldscene::GrassLayout& l) { l.types[1][1] = 0; }},
        {"more types than ids", [](nerithfieldscene::GrassLayout& l) { l.types.resize(32, {1, 1, 0}); }},
        {"more elements than a block holds", [](nerithfieldscene::GrassLayout& l) {
             // 2 + 33 = 35 matches the resized element table, so the totals agree and the single
             // type with 33 elements is what must be refused.
             l.types[1][2] = 33;
             l.elements.resize(35, {0, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nerithfieldscene::GrassLayout layout = smallLayout();
        c.spoil(layout);
        const AXResourceGrass* resource = resourceOf(layout);
        // A spoiled layout still parses. The disagreement is found by checkGrassLayout, which
        // returns null for a good layout and something else for a bad one.
        ASSERT_NE(resource, nullptr);
        EXPECT_NE(checkGrassLayout(*resource), nullptr);
        EXPECT_FALSE(m_grass.initialize(resource, nullptr, nullptr, m_device));
        // A refused build must leave no scene or gust behind. The same grass object is used for
        // the next case, so leftovers would also show there.
        EXPECT_EQ(m_grass.getScene(), nullptr);
        EXPECT_EQ(m_grass.getGust(), nullptr);
    }
    EXPECT_EQ(checkGrassLayout(*resourceOf(smallLayout())), nullptr);
    nerithfieldscene::GrassLayout most = smallLayout();
    // The added types have no elements, which is allowed. Ids run from 31 down to 1 for 31 types,
    // and one more would need id 0, the value of a bare cell.
    most.types.resize(31, {1, 1, 0});
    EXPECT_EQ(checkGrassLayout(*resourceOf(most)), nullptr) << "31 types: every id a cell can name";
    EXPECT_FALSE(m_grass.initialize(nullptr, nullptr, nullptr));
}

TEST_F(AXFieldGrassTest, TheEnvironmentTurnsTheGustAndTheFrameMovesTheGrass) {
    shaderTable()[AXFieldGrass::kForwardShaderName] = &m_forward;
    shaderTable()[AXFieldGrass::kGBufferShaderName] = &m_gbuffer;
    EnvData environment;
    m_grass.applyEnvironment(&environment); // no gust yet: nothing
    ASSERT_TRUE(m_grass.initialize(resourceOf(smallLayout()), nullptr, nullptr, m_device));

    // A quarter turn about y turns +z into +x, blended over 1.5 s.
    environment.gust = {{0.0f, 0.70710677f, 0.0f, 0.70710677f}, 4.0f, 0.25f, 1.0f, 2.0f, 3.0f, 0.1f, 9.0f, 2.0f,
                        1.5f, 0.3f, 0.4f};
    // The environment sets the target direction, and the gust turns towards it over the blend
    // time. The checks below therefore read the target and not the current direction.
    m_grass.applyEnvironment(&environment);
    const vxgl::CGustState& gust = *m_grass.getGust();
    EXPECT_EQ(gust.getParameters().power, 4.0f);
    EXPECT_EQ(gust.getParameters().powerRandom, 0.25f);
    EXPECT_EQ(gust.getParameters().intervalTime, 9.0f);
    EXPECT_EQ(gust.getParameters().intervalTimeRandom, 2.0f);
    EXPECT_NEAR(gust.getTargetDirection().x(), 1.0f, 1e-6f);
    EXPECT_NEAR(gust.getTargetDirection().z(), 0.0f, 1e-6f);
    EXPECT_EQ(gust.getBlendTime(), 1.5f);

    const vxgl::CCamera camera = overhead();
    // Half a second is a third of the 1.5 s blend, so the turn is still under way. The wind and
    // the shader rows are compared with the gust's direction at this moment, not with the +x
    // target.
    m_grass.update(0.5f, &camera.getBlock(), m_device);
    EXPECT_EQ(gust.getTotalTime(), 0.5f);
    EXPECT_EQ(m_grass.getWind()->getDirection(), gust.getDirection()) << "the wind follows the gust";
    EXPECT_EQ(m_grass.getWind()->getStrength(), 0.1f) << "the calm strength";
    // One update fills the rows of both shaders, whichever path is going to draw.
    for (const TestGrassShader* shader : {&m_forward, &m_gbuffer}) {
        EXPECT_EQ(shader->getRowVector(vxgl::CGrassShader::ROW_WIND_DIRECTION), gust.getDirection());
        EXPECT_EQ(shader->getRowFloat(vxgl::CGrassShader::ROW_WIND_POWER), 0.1f);
        EXPECT_EQ(shader->getRowVector(vxgl::CGrassShader::ROW_EYE_POSITION), camera.getEye());
    }
    EXPECT_EQ(m_grass.getScene()->getCamera().getEye(), camera.getEye());
    EXPECT_FALSE(m_grass.getScene()->isCameraChanged()) << "the scene updated";
}

// ---- the draw, as the device records it ----

struct Command {
    std::string name;
    uint32_t high = 0;
    std::vector<uint32_t> words;
};

// Reads lines of the form NAME(hex) word word, with all numbers in hexadecimal. For example,
// DRAW_INDEXED(4) 0 1800 gives high 4 and the words 0 and 6144. The parentheses and the words are
// both optional.
std::vector<Command> disassemble(const uint32_t* from, const uint32_t* to) {
    std::istringstream lines(testsupport::disassembleDisplayList(from, to));
    std::vector<Command> commands;
    for (std::string line; std::getline(lines, line);) {
        Command command;
        const size_t nameEnd = line.find_first_of(" (");
        command.name = line.substr(0, nameEnd);
        size_t at = nameEnd;
        if (at != std::string::npos && line[at] == '(') {
            // strtoul stops at the closing parenthesis, so the number needs no cutting out.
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

// Keeps the recorded order, so front() is the first such command of the draw.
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
        // Registered after the base SetUp, which empties the table, and before a test calls
        // initialize.
        shaderTable()[AXFieldGrass::kForwardShaderName] = &m_forward;
        shaderTable()[AXFieldGrass::kGBufferShaderName] = &m_gbuffer;
    }
    std::vector<Command> drawAndRecord(bool* drew) {
        // The cursor is read after the reset, so the range handed to disassemble holds the
        // commands of this one draw and nothing recorded earlier.
        m_device->resetDisplayList();
        const uint32_t* from = m_device->getCursor();
        *drew = m_grass.draw(*m_device);
        return disassemble(from, m_device->getCursor());
    }
};

TEST_F(AXFieldGrassDrawTest, EachBlockDrawsTwoTrianglesPerBladeWithTheShaderOfThePath) {
    ASSERT_TRUE(m_grass.initialize(resourceOf(smallLayout()), nullptr, nullptr, m_device));
    setRenderPathSwitch(1);
    bool drew = false;
    EXPECT_TRUE(named(drawAndRecord(&drew), "DRAW_INDEXED").empty()) << "no blocks before the first update";
    // Having no blocks is not a failure: the draw still begins the shader and returns true.
    EXPECT_TRUE(drew);
    const vxgl::CCamera camera = overhead();
    m_grass.update(1.0f / 60.0f, &camera.getBlock(), m_device);
    const std::vector<Command> commands = drawAndRecord(&drew);
    ASSERT_TRUE(drew);
    // One begin from the empty draw above and one from this draw. The four blocks share a single
    // begin, pass and apply, so the counts do not grow with the number of blocks.
    EXPECT_EQ(m_gbuffer.begins, 2) << "the deferred path draws with the G-buffer shader";
    EXPECT_EQ(m_forward.begins, 0);
    EXPECT_EQ(m_gbuffer.ends, 2);
    EXPECT_EQ(m_gbuffer.clears, 2);
    EXPECT_EQ(m_gbuffer.applies, 2);
    EXPECT_EQ(m_gbuffer.row("cvColor"), (std::vector<float>{1, 1, 1, 1})) << "the model colour is white";

    // The four grass cells, all as far from the eye, in scan order: the first type's 1,500 blades
    // fill the 1,024 a block holds, the second type has 1,000.
    const std::vector<Command> draws = named(commands, "DRAW_INDEXED");
    ASSERT_EQ(draws.size(), 4u);
    // A cell is 100 square metres. The first type has densities 10 + 5, which gives 1500 blades
    // and is cut to 1024; the second has 10, which gives 1000. The scan order of the cells 31, 30,
    // 30, 31 gives this sequence.
    const uint32_t blades[4] = {1024, 1000, 1000, 1024};
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].high & 0xFF, AXFieldGrass::kTriangleList);
        ASSERT_EQ(draws[i].words.size(), 2u);
        // Two triangles take six indices: 6144 for a full block and 6000 for the others.
        EXPECT_EQ(draws[i].words[1], 6 * blades[i]);
    }
    EXPECT_EQ(named(commands, "VERTEX_STREAM").size(), 4u) << "a buffer a block; one index buffer for all";
    const std::vector<Command> funcs = named(commands, "ALPHA_TEST_FUNC");
    ASSERT_FALSE(funcs.empty());
    EXPECT_EQ(funcs.front().high & 0xFF, AXFieldGrass::kAlphaComparison);
    // The command packs the comparison in the low byte and the reference in the next one. The
    // shift binds tighter than the mask, so this reads the second byte.
    EXPECT_EQ(funcs.front().high >> 8 & 0xFF, AXFieldGrass::kAlphaReference);
    const std::vector<Command> culls = named(commands, "CULL_MODE");
    ASSERT_EQ(culls.size(), 2u) << "culled for the grass, then put back";
    EXPECT_EQ(culls.front().high & 0xFF, AXFieldGrass::kCullMode);
    // Read after the draw has ended, so these are the states left for whatever is drawn next.
    EXPECT_EQ(m_device->getRecordCache().cullMode, 2u);
    EXPECT_FALSE(m_device->getRecordCache().alphaTest);

    // The path is read at each draw, so switching it needs no new initialize.
    setRenderPathSwitch(0);
    drawAndRecord(&drew);
    EXPECT_TRUE(drew);
    EXPECT_EQ(m_forward.begins, 1) << "the forward path draws with the forward shader";
}

TEST_F(AXFieldGrassDrawTest, TheBladesAtlasIsTheMaterialSetsFirstTextureAtTheStageTexture) {
    // A material set of two atlases (one a grass type); the test keeps a reference to it.
    alignas(16) uint8_t memory[sizeof(vxgl::CDX11TexContext) + 2 * sizeof(void*)];
    // The set is built in a stack buffer with room for its two entry pointers behind the object.
    // The extra reference keeps the count above zero when the grass lets go of the set, so nothing
    // tries to free stack memory.
    auto* set = new (memory) vxgl::CDX11TexContext(nullptr, nullptr, 2);
    set->addRef();
    vxgl::S_TEXTURE_DATA atlases[2] = {};
    for (int i = 0; i < 2; ++i)
        set->getEntries()[i] = &atlases[i];
    ASSERT_TRUE(m_grass.initialize(resourceOf(smallLayout()), set, nullptr, m_device));
    setRenderPathSwitch(1);
    bool drew = false;
    // No update has run, so there are no blocks, yet the atlas is bound as part of setting up the
    // shader.
    drawAndRecord(&drew);
    EXPECT_TRUE(drew);
    EXPECT_EQ(m_gbuffer.stageTexture, &atlases[0]);
    m_grass.release();
    EXPECT_EQ(m_gbuffer.stageTexture, nullptr) << "the release unbinds it";
    // An object made with placement new has to be destroyed by hand, and only after the grass has
    // released it.
    set->~CDX11TexContext();
}

TEST_F(AXFieldGrassDrawTest, NothingDrawsWithoutGrassShaderOrBegin) {
    // Starts as true so that the false below must come from the draw itself.
    bool drew = true;
    EXPECT_TRUE(named(drawAndRecord(&drew), "DRAW_INDEXED").empty());
    EXPECT_FALSE(drew) << "no scene before initialisation";

    ASSERT_TRUE(m_grass.initialize(resourceOf(smallLayout()), nullptr, nullptr, m_device));
    setRenderPathSwitch(1);
    m_gbuffer.canBegin = false;
    EXPECT_TRUE(named(drawAndRecord(&drew), "DRAW_INDEXED").empty());
    EXPECT_FALSE(drew) << "a shader that cannot begin";

    m_gbuffer.canBegin = true;
    m_grass.setEnabled(false);
    drawAndRecord(&drew);
    EXPECT_FALSE(drew) << "switched off";
    // Still the one refused begin from before: a disabled grass returns without asking the shader.
    EXPECT_EQ(m_gbuffer.begins, 1);
    m_grass.setEnabled(true);
    shaderTable().clear();
    // Initializing again looks the shaders up afresh in the now empty table. It still succeeds
    // without them; the missing shader shows when drawing.
    ASSERT_TRUE(m_grass.initialize(resourceOf(smallLayout()), nullptr, nullptr, m_device));
    drawAndRecord(&drew);
    EXPECT_FALSE(drew) << "no grass shader in the table";
}

} // namespace
