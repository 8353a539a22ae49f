// The shader base over a real file and recording context: set-up, the draw cycle as recorded
// commands, compute passes and the deferral commands, the dispatch cycle, program creation at
// once or per technique, parameter sets, parameter access and the stage setters of the state
// manager.
#include "ShaderParamTestSupport.h"
#include "ShaderTestSupport.h"

#include "../dx11/RecorderTestSupport.h"

#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/StageProgramBinding.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using shadertest::commandNames;
using shadertest::FileShader;
using Names = std::vector<std::string>;

// Matches whole names, so a caller that wants the constant uploads of two stages has to add the
// counts of CONSTANTS_VS and CONSTANTS_PS, as the draw cycle test does.
long countOf(const Names& names, const std::string& name) {
    return std::count(names.begin(), names.end(), name);
}

// Two passes; four parameter sets of 16 bytes (set k holds the byte k); pass 1 adds a compute
// program. Programs read vColor.
shaderfile::ShaderFileDesc cycleDesc() {
    shaderfile::ShaderFileDesc desc;
    desc.name = "cycle";
    desc.passCount = 2;
    // A single record in state table 0 means the state selection adds no variants. The number of
    // techniques then comes from the parameter sets alone: 1 record * 4 sets = 4.
    desc.states[0].push_back(shaderfile::wordRecord({0, 1, 0, 0, 0, 0, 0, 1}));
    desc.parameterSetSize = 16;
    for (uint8_t k = 0; k < 4; ++k)
        desc.parameterSets.push_back(std::vector<uint8_t>(16, k));
    // The index into programs is the stage in the file's own numbering: 0 vertex, 1 pixel, 5
    // compute. The container gets the same number, because a program stored under another stage is
    // refused.
    desc.programs[0].push_back(shaderfile::programContainer(0, {"vColor"}));
    desc.programs[1].push_back(shaderfile::programContainer(1, {"vColor"}));
    // The second pixel program and the compute program are built without a list of constants, so
    // vColor matters just to the two programs that pass 0 uses.
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.programs[5].push_back(shaderfile::programContainer(5));
    // The third number of an entry is the texture slot: this block names slot 0, and the next one
    // names slot 2. The different slots let a test tell by getSlotName which pass's block was
    // applied last.
    desc.blocks.push_back({0, {{1, 0, 0, 0, "sDiffuse"}}});
    desc.blocks.push_back({0, {{1, 0, 2, 0, "sOther"}}});
    // Pass records lie in pairs, pass 0 and then pass 1, one pair per parameter set: 4 * 2 = 8
    // records. Both passes use vertex program 0. Pass 1 differs in its pixel program (1 instead of
    // 0), its compute program (0 instead of -1 for none) and its slot block (1 instead of 0). The
    // command lists expected below follow from exactly these differences.
    for (int s = 0; s < 4; ++s) {
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
        desc.techniques.push_back({0, 1, -1, -1, -1, 0, 1});
    }
    return desc;
}

// Adds a state manager to the recorder fixture. The manager is built on the recorder and the
// counting allocator, so it is created after both are ready and released before the base class
// takes them down.
class ShaderCycleTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        m_manager = vxgl::CShaderStateManager::create(m_recorder, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
    }
    // GoogleTest calls TearDown even when an assertion in SetUp failed, so the manager may still
    // be null here.
    void TearDown() override {
        if (m_manager != nullptr)
            m_manager->release();
        RecorderFixture::TearDown();
    }
    // The caller owns one reference to the result. Set-up of a shader takes another, which is why
    // most tests release the file straight after setUp and let the shader keep it alive.
    vxgl::CShaderFile* load(const shaderfile::ShaderFileDesc& desc) {
        return shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
    }

    vxgl::CShaderStateManager* m_manager = nullptr;
};

// Checks the state that setUp leaves before any begin: the selections, flags and names of variant
// 0, and the reference counts around it.
TEST_F(ShaderCycleTest, SetUpSelectsTheFirstVariantAndNamesThePassSlots) {
    vxgl::CShaderFile* file = load(cycleDesc());
    ASSERT_NE(file, nullptr);
    {
        // The shader gets a scope of its own so that its destructor runs before the file's count
        // is read again. The count goes 1 after the load, 2 after set-up and 1 after the scope.
        FileShader shader;
        EXPECT_EQ(shader.getRefCount(), 1) << "a new shader holds one reference";
        ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, file, m_manager, &shadertest::kShapeDesc));
        EXPECT_EQ(file->getRefCount(), 2);
        EXPECT_EQ(shader.getFlags() & (vxgl::CShader::FLAG_PROGRAMS | vxgl::CShader::FLAG_TECHNIQUE), 0x18u);
        EXPECT_EQ(shader.getTablePresence(), 0x1001u | 0x2000u)
            << "one light configuration, several parameter sets";
        EXPECT_EQ(shader.getLightConfiguration()[1], 1);
        // Every byte of stored set k is k, so a first byte of 0 shows that set 0 was copied into
        // the working set.
        EXPECT_EQ(shader.getWorkingParameterSet()[0], 0);
        EXPECT_STREQ(shader.getSlotName(0), "sDiffuse");
        EXPECT_EQ(shader.getPassCount(), 2u);
        EXPECT_STREQ(shader.getName(), "cycle");
        // The index is the position in the shape description given to setUp, not a number stored
        // in the file. An unknown name gives -1, so callers must test for it before they use the
        // result as an index.
        EXPECT_EQ(shader.getParamIndex("vColor"), 3);
        EXPECT_EQ(shader.getParamIndex("missing"), -1);
        // Set-up binds no textures: all 16 slots still return the marker that stands for an
        // unchanged slot.
        for (uint32_t slot = 0; slot < 16; ++slot)
            EXPECT_EQ(shader.getPixelTexture(slot), vxgl::CShader::unchangedTexture());
        // The own table's rows are numbered after the registers the manager has already given to
        // the stage, so the shader's count is that base plus the rows its own table has for the
        // stage.
        const int32_t base = m_manager->getRegisterBase(vxgl::SHADER_STAGE_VERTEX, &shader);
        EXPECT_EQ(shader.getRegisterCount(vxgl::SHADER_STAGE_VERTEX),
                  base + int32_t(shader.getParameterTable()->stageRowCounts[vxgl::SHADER_STAGE_VERTEX]));
    }
    EXPECT_EQ(file->getRefCount(), 1) << "the shader gave its reference back";
    file->release();

    FileShader plain;
    // A null file is a valid set-up. The shader then has no passes and an empty name, and its
    // queries must still answer without a file to look in.
    ASSERT_TRUE(plain.setUp(m_recorder, &m_allocator, nullptr, m_manager));
    EXPECT_EQ(plain.getShadowSlotStart(), -1);
    EXPECT_EQ(plain.getUsedSlotCount(), 16);
    EXPECT_EQ(plain.getPassCount(), 0u);
    EXPECT_STREQ(plain.getName(), "");
    EXPECT_TRUE(plain.createResources()) << "nothing to create without a file";
}

// The steps build on one another, because the pass and programs left by one are the starting point
// of the next. Each step saves the recorder's cursor first and decodes just the words written
// after it, so moving a step changes what the later ones should record.
TEST_F(ShaderCycleTest, DrawCycleRecordsProgramChangesOnlyAndTheDeferralOnceEachWay) {
    vxgl::CShaderFile* file = load(cycleDesc());
    ASSERT_NE(file, nullptr);
    FileShader shader;
    ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, file, m_manager, &shadertest::kShapeDesc));
    file->release();

    const uint32_t* from = m_recorder->getCursor();
    ASSERT_TRUE(shader.begin());
    EXPECT_EQ(m_manager->getCurrentShader(), &shader);
    // Block slot 6 is where the manager keeps the current shader's own parameter table. Other
    // tests here rely on the same number.
    EXPECT_EQ(m_manager->getBlock(6), shader.getParameterTable());
    // The names are counted instead of compared as a whole list, so other commands that begin
    // records do not matter to this check.
    Names names = commandNames(wordsSince(from));
    EXPECT_EQ(countOf(names, "VERTEX_SHADER"), 1);
    EXPECT_EQ(countOf(names, "PIXEL_SHADER"), 1);
    ASSERT_NE(shader.getBinding(0, 0), nullptr) << "pass 0's programs were made";
    EXPECT_NE(shader.getBinding(1, 1), nullptr) << "every pass of the technique at once";

    from = m_recorder->getCursor();
    // Even the first of these two calls records nothing, since begin has already bound the
    // programs of pass 0.
    ASSERT_TRUE(shader.setPass(0));
    ASSERT_TRUE(shader.setPass(0));
    EXPECT_EQ(commandNames(wordsSince(from)), Names{}) << "the same pass twice binds nothing new";

    from = m_recorder->getCursor();
    // The vertex program is number 0 in both passes, so no VERTEX_SHADER is expected. The compute
    // program goes from none to 0 and the pixel program from 0 to 1, and a pass with a compute
    // program then turns deferral on. The comparison also fixes the order of the three commands.
    ASSERT_TRUE(shader.setPass(1));
    EXPECT_EQ(shader.getCurrentPass(), 1);
    EXPECT_STREQ(shader.getSlotName(2), "sOther") << "pass 1's block names its slots";
    names = commandNames(wordsSince(from));
    EXPECT_EQ(names, (Names{"COMPUTE_SHADER", "PIXEL_SHADER", "PARAM_DEFER_ON"}));
    from = m_recorder->getCursor();
    ASSERT_TRUE(shader.setPass(1));
    EXPECT_EQ(commandNames(wordsSince(from)), Names{}) << "deferral already on: the pass is recorded instead";
    EXPECT_EQ(shader.recordedPasses, std::vector<int32_t>{1});
    from = m_recorder->getCursor();
    // Pass 0 has no compute program, so going back needs a command that unbinds it, the change of
    // the pixel program from 1 to 0, and the end of the deferral.
    ASSERT_TRUE(shader.setPass(0));
    EXPECT_EQ(commandNames(wordsSince(from)), (Names{"COMPUTE_SHADER", "PIXEL_SHADER", "PARAM_DEFER_OFF"}));

    // apply uploads the own table's changed row to the stages that read it.
    const float color[4] = {1, 2, 3, 4};
    // Setting a parameter just writes the row in the table and marks it changed. The upload waits
    // for apply, which is why the cursor is taken after this call.
    EXPECT_TRUE(shader.setParameterByName("vColor", vxgl::PARAM_TYPE_FLOAT4, 1, color));
    from = m_recorder->getCursor();
    shader.apply();
    names = commandNames(wordsSince(from));
    // Either stage may account for the upload, so the test asks for at least one. The loop below
    // then rules out everything but constant and resource commands; rfind at position 0 is a
    // starts-with test, so "CONSTANT" covers both CONSTANTS_VS and CONSTANTS_PS.
    EXPECT_GE(countOf(names, "CONSTANTS_VS") + countOf(names, "CONSTANTS_PS"), 1);
    for (const std::string& name : names)
        EXPECT_TRUE(name.rfind("CONSTANT", 0) == 0 || name == "SHADER_RESOURCE") << name;
    from = m_recorder->getCursor();
    shader.apply();
    EXPECT_EQ(countOf(commandNames(wordsSince(from)), "CONSTANTS_PS"), 0) << "nothing changed since";

    from = m_recorder->getCursor();
    // Ending the shader leaves its vertex and pixel programs bound, so a following begin with the
    // same programs can skip those commands.
    shader.end();
    EXPECT_EQ(commandNames(wordsSince(from)), Names{}) << "vertex and pixel stay bound, the rest were none";
    EXPECT_NE(shader.getFlags() & vxgl::CShader::FLAG_TEXTURES, 0u);
    // The shader is a local of this test while the manager lives until TearDown. Unbinding it here
    // keeps the manager from holding a pointer to an object that is gone.
    m_manager->bindShader(nullptr);
}

TEST_F(ShaderCycleTest, BeginFailsCleanlyWhenPassZeroCannotBeMade) {
    shaderfile::ShaderFileDesc desc = cycleDesc();
    // This is pixel program 0, which pass 0 needs. The file still loads because its tables and
    // sizes stay consistent, so the failure shows up only when the program is made.
    desc.programs[1][0] = std::vector<uint8_t>(64, 0xEE); // not a program container
    vxgl::CShaderFile* file = load(desc);
    ASSERT_NE(file, nullptr);
    FileShader shader;
    ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, file, m_manager, &shadertest::kShapeDesc));
    file->release();
    EXPECT_FALSE(shader.begin());
    EXPECT_EQ(m_manager->getBlock(6), nullptr) << "the shader block slot is cleared";
    // The vertex program of pass 0 comes before the pixel program, so its binding already exists
    // when the pixel program fails. It is kept and need not be made again on a later attempt.
    EXPECT_NE(shader.getBinding(0, 0), nullptr) << "what was made before the failure stays";
    EXPECT_FALSE(shader.setPass(0)) << "still failing on the next attempt";
    EXPECT_FALSE(shader.createResources());
    // The program section is the source for every later attempt, so it may be released only once
    // no program is missing.
    EXPECT_TRUE(shader.getShaderFile()->hasPrograms()) << "programs kept while any is missing";
    m_manager->bindShader(nullptr);
}

TEST_F(ShaderCycleTest, CreateResourcesMakesEveryProgramAndReleasesTheSection) {
    vxgl::CShaderFile* file = load(cycleDesc());
    ASSERT_NE(file, nullptr);
    FileShader shader;
    ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, file, m_manager, &shadertest::kShapeDesc));
    file->release();
    // Makes the programs of all stages in one go, not just those of the selected technique, and
    // then drops the file's program section.
    ASSERT_TRUE(shader.createResources());
    EXPECT_FALSE(shader.getShaderFile()->hasPrograms());
    for (int stage : {0, 1, 5})
        EXPECT_NE(shader.getBinding(stage, 0), nullptr) << stage;
    EXPECT_NE(shader.getBinding(1, 1), nullptr);
    // The section is gone by now, so begin can succeed only by using the bindings made above.
    EXPECT_TRUE(shader.begin()) << "nothing left to create";
    m_manager->bindShader(nullptr);
}

TEST_F(ShaderCycleTest, ApplyWithoutACurrentPassCreatesButBindsNothing) {
    vxgl::CShaderFile* file = load(cycleDesc());
    ASSERT_NE(file, nullptr);
    FileShader shader;
    ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, file, m_manager, &shadertest::kShapeDesc));
    file->release();
    // Makes the shader current without begin or setPass, so it has a technique but no current pass
    // when apply runs.
    m_manager->bindShader(&shader);
    const uint32_t* from = m_recorder->getCursor();
    // With no pass chosen there is nothing to say which programs to bind. apply still makes the
    // technique's programs, so vertex binding 0 exists afterwards although no program command was
    // recorded.
    shader.apply();
    EXPECT_NE(shader.getBinding(0, 0), nullptr);
    const Names names = commandNames(wordsSince(from));
    EXPECT_EQ(countOf(names, "VERTEX_SHADER") + countOf(names, "PIXEL_SHADER"), 0);
    m_manager->bindShader(nullptr);
}

TEST_F(ShaderCycleTest, DispatchCycleBindsComputeProgramsWithoutCommands) {
    vxgl::CShaderFile* file = load(cycleDesc());
    ASSERT_NE(file, nullptr);
    FileShader shader;
    ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, file, m_manager, &shadertest::kShapeDesc));
    file->release();
    EXPECT_FALSE(shader.beginDispatch(m_recorder)) << "only compute classes dispatch";
    // The test shader reports itself as a compute class through this member, and beginDispatch
    // refuses every shader that does not.
    shader.compute = true;
    ASSERT_TRUE(shader.beginDispatch(m_recorder));
    EXPECT_EQ(m_manager->getStageProgram(vxgl::SHADER_STAGE_COMPUTE), nullptr)
        << "pass 0 has no compute program";
    const uint32_t* from = m_recorder->getCursor();
    ASSERT_TRUE(shader.setPassWith(m_recorder, 1));
    // The binding is checked in the manager's state because the dispatch path records no
    // COMPUTE_SHADER command. Pass 1 names compute program 0, hence binding (5, 0).
    EXPECT_EQ(m_manager->getStageProgram(vxgl::SHADER_STAGE_COMPUTE), shader.getBinding(5, 0));
    EXPECT_EQ(countOf(commandNames(wordsSince(from)), "COMPUTE_SHADER"), 0);
    shader.drawWith(m_recorder);
    // endDispatch has to clear the compute stage, or the next user of the manager would still find
    // this shader's program there.
    shader.endDispatch(m_recorder);
    EXPECT_EQ(m_manager->getStageProgram(vxgl::SHADER_STAGE_COMPUTE), nullptr);
    m_manager->bindShader(nullptr);
}

TEST_F(ShaderCycleTest, ParameterSetsCommitToAnEqualStoredSetOrFallBack) {
    shaderfile::ShaderFileDesc desc = cycleDesc();
    vxgl::CShaderFile* file = load(desc);
    ASSERT_NE(file, nullptr);
    FileShader shader;
    ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, file, m_manager));
    file->release();

    EXPECT_TRUE(shader.setParameterSet(0));
    EXPECT_EQ(shader.getFlags() & vxgl::CShader::FLAG_PROGRAMS, vxgl::CShader::FLAG_PROGRAMS)
        << "from set-up";
    // Clears the program and technique flags, which together are 0x18, to make work visible: if
    // choosing set 0 again went through the full selection, the flags would come back.
    shader.setFlags(shader.getFlags() & ~0x18u);
    EXPECT_TRUE(shader.setParameterSet(0));
    EXPECT_EQ(shader.getFlags() & 0x18u, 0u) << "the selected set again does no work";
    // The valid sets are 0 to 3, so 4 is the first number outside. A refused number returns false.
    EXPECT_FALSE(shader.setParameterSet(4)) << "outside the file's sets";

    // Fills the live set with the content of stored set 3. The flag set next is needed as well,
    // since it tells apply that the live bytes were edited and have to be matched against the
    // stored sets.
    std::fill(shader.getLiveParameterSet(), shader.getLiveParameterSet() + 16, uint8_t(3));
    shader.setFlags(shader.getFlags() | vxgl::CShader::FLAG_PARAMETER_SET_EDITED);
    shader.apply();
    EXPECT_EQ(shader.getSelection(6), 3) << "the edited set equals stored set 3";
    EXPECT_EQ(shader.getWorkingParameterSet()[0], 3);
    // Selection 6, the last argument, is the parameter set. Choosing another set therefore also
    // moves the shader to another technique record, here the one for set 3 with all other
    // selections 0.
    EXPECT_EQ(shader.getTechnique(), file->getTechniqueRecord(0, 0, 0, 0, 0, 0, 3));
    // The shorter forms take the missing leading selections as 0.
    EXPECT_EQ(file->getTechniqueRecord(3u), shader.getTechnique());
    EXPECT_EQ(file->getTechniqueRecord(0, 3), shader.getTechnique());
    EXPECT_EQ(file->getTechniqueRecord(0, 0, 0, 0, 0, 3), shader.getTechnique());
    EXPECT_EQ(file->getTechniqueRecord(4u), nullptr) << "outside the file's sets";
    // The hook counted here runs when no stored set matches. Set 3 matched, so it has not been
    // called yet.
    EXPECT_EQ(shader.committedCalls, 0);

    // No stored set consists of nines. The commit then returns false, calls the hook once, and
    // undoes the edit by copying the working image, still all threes, over the live set. The
    // selection stays at 3.
    std::fill(shader.getLiveParameterSet(), shader.getLiveParameterSet() + 16, uint8_t(9));
    EXPECT_FALSE(shader.commitParameterSet());
    EXPECT_EQ(shader.committedCalls, 1);
    EXPECT_EQ(shader.getLiveParameterSet()[5], 3) << "the working image copied back over the live one";
    EXPECT_EQ(shader.getSelection(6), 3);
    m_manager->bindShader(nullptr);
}

TEST_F(ShaderCycleTest, ParametersByNameHandleAndList) {
    vxgl::CShaderFile* file = load(cycleDesc());
    ASSERT_NE(file, nullptr);
    // The blocks are declared before the shader, so they are destroyed after it, and the shader
    // can give back its references while they still exist.
    shadertest::OwnedBlock stage0(&shadertest::kShapeDesc);
    static const vxgl::S_PARAM_ROW_DESC kOnlyRows[] = {{"fStageOnly", 0x03, 1, 0, 0},
                                                       {"vTint", 0x03, 4, 0, 0}};
    static const vxgl::S_PARAM_SET_DESC kOnlyDesc = {nullptr, 0, 2, kOnlyRows};
    shadertest::OwnedBlock stage1(&kOnlyDesc);
    shadertest::OwnedBlock stage2(&kOnlyDesc);
    FileShader shader;
    // The middle stage table is null on purpose: the searches by name must step over the gap to
    // reach stage table 2.
    ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, file, m_manager, &shadertest::kShapeDesc,
                             {stage0.get(), nullptr, stage2.get()}));
    file->release();
    EXPECT_EQ(stage2->referenceCount, 2u) << "set-up took a reference on each table";

    const float value[4] = {5, 6, 7, 8};
    // Neither the own table nor stage table 0 has vTint, so the search goes on to stage table 2,
    // where it is row 1. Component 2 of {5, 6, 7, 8} is the 7 read back.
    EXPECT_TRUE(shader.setParameterByName("vTint", vxgl::PARAM_TYPE_FLOAT4, 1, value));
    EXPECT_EQ(shadertest::floatAt(stage2->row(1), 2), 7.0f) << "found in the first table that has it";
    EXPECT_FALSE(shader.setParameterByName("nowhere", vxgl::PARAM_TYPE_FLOAT, 1, value));
    const float one = 1.5f;
    // The bits from 14 up choose the table: 0 is the shader's own, and stage table n is n + 1, so
    // stage table 2 gives 3 << 14 = 0xC000. The low bits hold the row, here 0. The plain handle 0
    // used next therefore means row 0 of the own table.
    EXPECT_TRUE(shader.setParam(3u << 14 | 0, vxgl::PARAM_TYPE_FLOAT, 1, &one, "fStageOnly"));
    EXPECT_EQ(shadertest::floatAt(stage2->row(0), 0), 1.5f) << "handle of stage table 2";
    EXPECT_TRUE(shader.setParam(0, vxgl::PARAM_TYPE_FLOAT, 1, &one, "fScalar"));
    EXPECT_EQ(shadertest::floatAt(shader.getParameterTable()->row(0), 0), 1.5f);

    vxgl::S_SHADER_PARAMETER_LIST_ENTRY entries[3] = {};
    entries[0].name = "vColor";
    entries[1].name = "vTint";
    entries[2].name = "nowhere";
    vxgl::S_SHADER_PARAMETER_LIST list{3, entries};
    // Resolves each name once and stores a handle for later setParam calls. The expected values
    // carry the number 3 or 1 in both low bytes (0x303 and 0x101), plus the table bits for a stage
    // table; 0xFFFF marks a name found in no table.
    shader.bindParameterList(&list);
    EXPECT_EQ(entries[0].handle, 0x303u) << "own table: row 3 at position 3 of its description";
    EXPECT_EQ(entries[1].handle, 0xC000u | 0x101u) << "only in stage table 2";
    EXPECT_EQ(entries[2].handle, 0xFFFFu);

    FileShader plain;
    ASSERT_TRUE(plain.setUp(m_recorder, &m_allocator, nullptr, m_manager));
    // An arbitrary value that would be overwritten if the list were processed without an own
    // table.
    entries[0].handle = 77;
    plain.bindParameterList(&list);
    EXPECT_EQ(entries[0].handle, 77u) << "without an own table the list stays as it is";
}

TEST_F(ShaderCycleTest, ParameterDefaultsAreSetByName) {
    shaderfile::ShaderFileDesc desc = cycleDesc();
    desc.hasDefaults = true;
    // After the name come a number, the value kind, the count and the values. Kind 4 fills a
    // float4 and kind 5 an integer. The first number is 0 for the two entries that are applied and
    // 8 for the one that is skipped.
    desc.defaults.push_back({"vColor", 0, 4, 1, {1, 2, 3, 4}});
    desc.defaults.push_back({"nCount", 0, 5, 1, {7.9f}});
    desc.defaults.push_back({"fScalar", 8, 1, 1, {9}}); // skipped
    vxgl::CShaderFile* file = load(desc);
    ASSERT_NE(file, nullptr);
    FileShader shader;
    ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, file, m_manager, &shadertest::kShapeDesc));
    file->release();
    ASSERT_TRUE(shader.applyParameterDefaults());
    const vxgl::CShaderParamBlock* own = shader.getParameterTable();
    EXPECT_EQ(shadertest::floatAt(own->row(3), 3), 4.0f);
    int32_t count;
    // The row holds raw bytes, so the integer is copied out instead of read as a float. The stored
    // 7.9 is cut to 7, not rounded to 8.
    std::memcpy(&count, own->row(4).value, 4);
    EXPECT_EQ(count, 7) << "integers stored as floats";
    EXPECT_EQ(shadertest::floatAt(own->row(0), 0), 0.0f);

    // A count of 0 is a single value (the demo set's layout shader stores its colours so): the row
    // takes the stored value, not whatever the stack held.
    shaderfile::ShaderFileDesc single = cycleDesc();
    single.hasDefaults = true;
    // Four different values show that all components arrive and in the right order. They are
    // multiples of 0.25, which floats hold exactly, so comparing for equality is sound.
    single.defaults.push_back({"vColor", 0, 4, 0, {0.25f, 0.5f, 0.75f, 1.0f}});
    single.defaults.push_back({"nCount", 0, 5, 0, {3.0f}});
    single.defaults.push_back({"bOn", 0, 6, 0, {1.0f}});
    vxgl::CShaderFile* singleFile = load(single);
    ASSERT_NE(singleFile, nullptr);
    FileShader singles;
    ASSERT_TRUE(singles.setUp(m_recorder, &m_allocator, singleFile, m_manager, &shadertest::kShapeDesc));
    singleFile->release();
    ASSERT_TRUE(singles.applyParameterDefaults());
    const vxgl::CShaderParamBlock* table = singles.getParameterTable();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(shadertest::floatAt(table->row(3), c), 0.25f * float(c + 1)) << "component " << c;
    std::memcpy(&count, table->row(4).value, 4);
    EXPECT_EQ(count, 3);
    uint32_t on;
    // A boolean is stored as the integer 1, not as the bit pattern of 1.0f, so it is read as a
    // whole word.
    std::memcpy(&on, table->row(5).value, 4);
    EXPECT_EQ(on, 1u);

    FileShader noDefaults;
    vxgl::CShaderFile* other = load(cycleDesc());
    ASSERT_TRUE(noDefaults.setUp(m_recorder, &m_allocator, other, m_manager));
    other->release();
    // A file without a defaults section makes the call return false, so callers can tell this case
    // from defaults that were applied.
    EXPECT_FALSE(noDefaults.applyParameterDefaults());
}

// ---- the state manager's stage setters ----

class StageProgramTest : public ShaderCycleTest {};

TEST_F(StageProgramTest, OneCommandPerRealProgramChange) {
    vxgl::CShaderFile* file = load(cycleDesc());
    ASSERT_NE(file, nullptr);
    FileShader shader;
    ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, file, m_manager, &shadertest::kShapeDesc));
    file->release();
    // Makes the bindings up front. Without this getBinding would have nothing to return, since
    // this test never calls begin.
    ASSERT_TRUE(shader.createResources());
    m_manager->bindShader(&shader);
    vxgl::CStageProgramBinding* vertex = shader.getBinding(0, 0);
    const uint32_t* from = m_recorder->getCursor();
    m_manager->setVertexProgram(vertex);
    m_manager->setVertexProgram(vertex);
    EXPECT_EQ(commandNames(wordsSince(from)), Names{"VERTEX_SHADER"});

    vxgl::CStageProgramBinding* compute = shader.getBinding(5, 0);
    // The program is bound before the cursor is taken, so just the unbinding is measured. Without
    // this call the stage would already be empty and setting null would record nothing.
    m_manager->setComputeProgram(compute);
    from = m_recorder->getCursor();
    m_manager->setComputeProgram(nullptr);
    const std::vector<uint32_t> words = wordsSince(from);
    // The command is one word with its code in the low 16 bits, followed by two words that are
    // both zero when no program is bound.
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0] & 0xFFFF, 18u);
    EXPECT_EQ(words[1], 0u) << "handle 0 for none";
    EXPECT_EQ(words[2], 0u);
    m_manager->bindShader(nullptr);
}

TEST_F(StageProgramTest, OneStageCommitsRecordOnlyThatStagesCommands) {
    shadertest::OwnedBlock own(&shadertest::kShapeDesc);
    shadertest::FileShader shader;
    ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, nullptr, m_manager));
    shader.setParameterTable(own.get());
    m_manager->bindShader(&shader);
    // vColor read by both stages at packed locations.
    vxgl::S_PARAM_ROW& row = own->row(3);
    row.location[vxgl::SHADER_STAGE_VERTEX] = 0x10010;
    row.location[vxgl::SHADER_STAGE_PIXEL] = 0x10020;
    // A commit looks at rows that are both used and changed, so vColor has to be entered in the
    // mask by hand here, where no program layout does it.
    own->usedMask = vxgl::CShaderParamBlock::rowBit(3);
    const float color[4] = {1, 2, 3, 4};
    own->setVector4(3, color);
    // Clears the changed rows of all other blocks, so that a commit of the whole stage can record
    // nothing but the shader's own row. Slot 6 is masked with all ones and keeps its bits.
    for (int slot = 0; slot < vxgl::CShaderStateManager::kBlockSlotCount; ++slot) {
        if (vxgl::CShaderParamBlock* block = m_manager->getBlock(slot))
            block->dirtyMask &= slot == 6 ? ~uint64_t(0) : 0;
    }
    const uint32_t* from = m_recorder->getCursor();
    // Changes are tracked per row, not per stage. Committing the pixel stage clears the bit of row
    // 3 for both, so the vertex commit below finds nothing to send until the value really changes.
    m_manager->commitStage(vxgl::SHADER_STAGE_PIXEL);
    EXPECT_EQ(commandNames(wordsSince(from)), Names{"CONSTANTS_PS"});
    EXPECT_EQ(own->dirtyMask, 0u) << "cleared as after a commit";
    own->setVector4(3, color); // unchanged: stays clean
    from = m_recorder->getCursor();
    m_manager->commitBlockStage(6, vxgl::SHADER_STAGE_VERTEX);
    EXPECT_EQ(commandNames(wordsSince(from)), Names{});
    m_manager->bindShader(nullptr);
}

TEST_F(StageProgramTest, ProgramLayoutsMustFitTheCurrentShader) {
    vxgl::CShaderFile* file = load(cycleDesc());
    ASSERT_NE(file, nullptr);
    FileShader shader;
    ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, file, m_manager));
    file->release();
    // A count of -1 leaves a stage unchecked, which is why the layout built from these counts and
    // usage mask 0 fits the shader further down.
    const int32_t counts[6] = {-1, -1, -1, -1, -1, -1};
    auto* wrongMask = new vxgl::CShaderProgramLayout(1, counts);
    // A new layout starts with no references, so this addRef makes the test its owner. That is
    // also why the fitting layout stands at 2 once the manager has bound it.
    wrongMask->addRef();
    EXPECT_FALSE(m_manager->bindProgramLayout(wrongMask)) << "no current shader";
    m_manager->bindShader(&shader);
    EXPECT_FALSE(m_manager->bindProgramLayout(wrongMask)) << "another usage mask";
    // One register more than the shader has for its vertex stage, with the usage mask right, so
    // the register count alone causes the refusal.
    const int32_t wrongCount[6] = {shader.getRegisterCount(0) + 1, -1, -1, -1, -1, -1};
    auto* wrongRegisters = new vxgl::CShaderProgramLayout(0, wrongCount);
    wrongRegisters->addRef();
    EXPECT_FALSE(m_manager->bindProgramLayout(wrongRegisters));
    auto* fitting = new vxgl::CShaderProgramLayout(0, counts);
    fitting->addRef();
    EXPECT_TRUE(m_manager->bindProgramLayout(fitting));
    EXPECT_EQ(m_manager->getProgramLayout(), fitting);
    EXPECT_EQ(fitting->getRefCount(), 2);
    // Binding null gives back the manager's reference. This has to come before the deletes below,
    // or the manager would keep a pointer to a deleted layout.
    EXPECT_TRUE(m_manager->bindProgramLayout(nullptr));
    EXPECT_EQ(fitting->getRefCount(), 1);
    for (vxgl::CShaderProgramLayout* layout : {wrongMask, wrongRegisters, fitting})
        delete layout;
    m_manager->bindShader(nullptr);
}

TEST_F(StageProgramTest, ABindingTooSmallForTheUsedRowsFails) {
    const std::vector<uint8_t> bytes = shaderfile::programContainer(0, {"vColor"});
    vxgl::CDX11ShaderConstTable* program =
        vxgl::createVertexShader(m_services.get(), bytes.data(), bytes.size());
    ASSERT_NE(program, nullptr);
    shadertest::OwnedBlock table(&shadertest::kShapeDesc);
    // The binding has room for three entries. The test drops its own reference to the program
    // right after, so the binding has to keep the program alive itself.
    vxgl::CStageProgramBinding* binding = vxgl::createStageProgramBinding(3, program, &m_allocator);
    program->release();
    ASSERT_NE(binding, nullptr);
    EXPECT_FALSE(binding->bindRows(vxgl::SHADER_STAGE_VERTEX, table.get(), 0, 0xF))
        << "four used rows, room for three";
    // Mask 0x8 has only bit 3 set, which is vColor. Entries are packed by used row, so this single
    // row lands in entry 0 and not in entry 3.
    EXPECT_TRUE(binding->bindRows(vxgl::SHADER_STAGE_VERTEX, table.get(), 0, 0x8));
    EXPECT_NE(binding->entries()[0].location, 0u) << "vColor is a constant of the program";
    vxgl::destroyStageProgramBinding(binding);
}

} // namespace
