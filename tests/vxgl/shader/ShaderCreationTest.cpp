// One-block creation of concrete shaders over a real recording context, and the decorator's
// operations around the shader's own: plain or decorated, built-in and accessory rows, stage
// tables, every failure path leaving nothing behind, the shadow-map loader, the effect shaders'
// second base and the terrain shaders' layer state.
#include "ShaderAccessorySupport.h"
#include "ShaderTestSupport.h"

#include "../dx11/RecorderTestSupport.h"

#include "vxgl/material/MaterialShaders.h"
#include "vxgl/shader/ModelShaderCreators.h"
#include "vxgl/shader/MotionBlurShader.h"
#include "vxgl/material/EffectShader.h"
#include "vxgl/material/MaterialShaders.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/material/TerrainShaders.h"
#include "vxgl/shader/ConcreteShaders.h"
#include "vxgl/shader/MotionBlurShader.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shadow/ShadowMapper.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using accessorytest::RecordingCreator;
using Lines = std::vector<std::string>;

// A standard shader whose apply can select a parameter set while it runs, as material shaders do.
class SelectingShader : public vxgl::CStandardShader {
public:
    // The selection is made before the base apply, so it happens while a decorator around this
    // class is still inside its own apply.
    void apply() override {
        if (selectDuringApply)
            selectParameterSet(1);
        CShader::apply();
    }
    // A refusal returns before the base class has done any work.
    bool begin() override { return refuseBegin ? false : CShader::begin(); }
    bool selectDuringApply = false;
    bool refuseBegin = false;
};

// A standard shader whose own texture-slot preparation fails.
class UnpreparedShader : public vxgl::CStandardShader {
public:
    // Makes creation fail after the accessories are constructed but before they are asked to
    // attach.
    bool prepareTextureSlots() override { return false; }
};

// Describes a small file that is enough to create a shader: two parameter sets, one program for
// each of the first two stages, and two techniques that both use program 0 in those stages and -1
// for the unused ones.
shaderfile::ShaderFileDesc creationDesc(std::vector<shaderfile::Accessory> accessories = {},
                                        const char* name = "made") {
    shaderfile::ShaderFileDesc desc;
    desc.name = name;
    desc.parameterSetSize = 16;
    desc.parameterSets.push_back(std::vector<uint8_t>(16, 0));
    // Filled with ones while the first set holds zeros, so the two sets differ. Each image is as
    // long as parameterSetSize.
    desc.parameterSets.push_back(std::vector<uint8_t>(16, 1));
    desc.programs[0].push_back(shaderfile::programContainer(0, {"clSp2"}));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
    desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
    desc.accessories = std::move(accessories);
    return desc;
}

const vxgl::S_PARAM_ROW_DESC kCreationSharedRows[] = {{"sharedRow", 0x02, vxgl::PARAM_TYPE_FLOAT4, 0, 0}};
const vxgl::S_PARAM_SET_DESC kCreationShared = {nullptr, 0, 1, kCreationSharedRows};

// Supplies a recorder, a state manager and five shared tables, and checks after each test that the
// allocator holds as many live blocks as before it. Tests that create something of their own must
// release it before they end.
class ShaderCreationTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        m_manager = vxgl::CShaderStateManager::create(m_recorder, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
        // Made before the baseline is taken, so these tables belong to the expected block count.
        for (auto& table : m_tables)
            table = vxgl::CShaderParamBlock::create(&m_allocator, &kCreationShared, 0);
        // The device keeps what the first program creation caches (the input-layout set).
        if (vxgl::CShader* warm = make<vxgl::CStandardShader>({}, 0, true))
            warm->release();
        // Taken last, after the manager, the tables and whatever the warm-up shader left cached,
        // so that only blocks made by the test body can change the count.
        m_baseline = m_allocator.liveBlocks();
    }
    void TearDown() override {
        // The comparison has to come before the clean-up, because destroying the tables and the
        // manager lowers the count below the baseline.
        EXPECT_EQ(m_allocator.liveBlocks(), m_baseline) << "blocks left behind";
        for (auto* table : m_tables)
            vxgl::CShaderParamBlock::destroy(table);
        m_manager->release();
        RecorderFixture::TearDown();
    }
    // Writes the description to bytes and loads it back through the counting allocator, so a file
    // that is never released shows up in TearDown.
    vxgl::CShaderFile* file(std::vector<shaderfile::Accessory> accessories = {}, const char* name = "made") {
        return shadertest::loadShaderFile(shaderfile::writeShaderFile(creationDesc(std::move(accessories), name)),
                                          &m_allocator);
    }
    template <class T>
    vxgl::CShader* make(std::vector<shaderfile::Accessory> accessories = {}, uint32_t count = 0,
                        bool resources = false) {
        // Nothing here releases the loaded file. createShader takes it over, on failure as well,
        // or the count in TearDown would not return to the baseline.
        return vxgl::createShader<T>(m_recorder, file(std::move(accessories)), count, m_tables, &m_allocator,
                                     resources, m_manager);
    }

    vxgl::CShaderStateManager* m_manager = nullptr;
    // One more than the four tables a shader accepts, so a test can go over the limit with caller
    // tables alone.
    vxgl::CShaderParamBlock* m_tables[5] = {};
    size_t m_baseline = 0;
    Lines m_log;
};

} // namespace

// The file alone decides the class: the decorator is made only when at least one record yields an
// accessory.
TEST_F(ShaderCreationTest, PlainWithoutAccessoriesDecoratedWithThem) {
    RecordingCreator lit("lit", 40, &m_log);
    vxgl::CShader* plain = make<vxgl::CStandardShader>({{"unregistered", 0, {}}});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<vxgl::CShaderDecorator<vxgl::CStandardShader>*>(plain), nullptr)
        << "an optional record without creator is skipped";
    EXPECT_EQ(plain->getParameterTable(), nullptr) << "the standard shader has no rows of its own";
    // The caller receives the one reference, and releasing it ends the shader.
    EXPECT_EQ(plain->getRefCount(), 1);
    plain->release();

    vxgl::CShader* decorated = make<vxgl::CStandardShader>({{"lit", 0, {}}});
    auto* as = dynamic_cast<vxgl::CShaderDecorator<vxgl::CStandardShader>*>(decorated);
    ASSERT_NE(as, nullptr);
    // The first accessory sits in the shader's own block, at the decorator's size rounded up to
    // the accessory alignment.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(as->getAccessoryHead()),
              reinterpret_cast<uint8_t*>(decorated) +
                  vxgl::roundAccessorySize(sizeof(vxgl::CShaderDecorator<vxgl::CStandardShader>)));
    // Creation constructs, attaches and registers the accessory even though no resources were
    // asked for.
    EXPECT_EQ(m_log, (Lines{"lit.construct", "lit.attach", "lit.registered"}));
    m_log.clear();
    decorated->release();
    EXPECT_EQ(m_log, Lines{"lit.destroy"});
}

TEST_F(ShaderCreationTest, ParameterSetImagesCloseTheBlockOnce) {
    vxgl::CShader* hair = make<vxgl::CHairShader>();
    ASSERT_NE(hair, nullptr);
    // Object, own table of two rows, one program pointer per stage used (two), then both images.
    const auto round16 = [](uint64_t n) { return (n + 15) & ~uint64_t(15); };
    // Each part is rounded on its own before the next one begins. With 8-byte pointers the last
    // term is exactly 16. A change to the order or the padding of the parts in the block must be
    // followed here.
    const uint64_t offset = round16(sizeof(vxgl::CHairShader)) +
                            round16(sizeof(vxgl::CShaderParamBlock) + 2 * sizeof(vxgl::S_PARAM_ROW)) +
                            round16(2 * sizeof(vxgl::CStageProgramBinding*));
    const auto* block = reinterpret_cast<const uint8_t*>(hair);
    EXPECT_EQ(hair->getWorkingParameterSet(), block + offset);
    EXPECT_EQ(hair->getLiveParameterSet(), block + offset + 16) << "the two 16-byte images, one after the other";
    hair->release();

    // make() always uses the standard description, so this case builds its own file and calls
    // createShader directly.
    shaderfile::ShaderFileDesc noSets = creationDesc();
    noSets.parameterSetSize = 0;
    noSets.parameterSets.clear();
    vxgl::CShader* plain = vxgl::createShader<vxgl::CHairShader>(
        m_recorder, shadertest::loadShaderFile(shaderfile::writeShaderFile(noSets), &m_allocator), 0, nullptr,
        &m_allocator, false, m_manager);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getWorkingParameterSet(), nullptr) << "no sets: no region";
    plain->release();
}

TEST_F(ShaderCreationTest, BuiltInRowsComeFirstAndAccessoryRowsFollow) {
    vxgl::CShader* hair = make<vxgl::CHairShader>();
    ASSERT_NE(hair, nullptr);
    ASSERT_NE(hair->getParameterTable(), nullptr);
    EXPECT_EQ(hair->getParameterTable()->rowCount, 2u);
    // The second of the two built-in rows. It keeps this index when accessories are added, because
    // their rows are appended.
    EXPECT_EQ(hair->getParamIndex("spShif"), 1);
    hair->release();

    const vxgl::S_PARAM_ROW_DESC rows[2] = {{"accA", 0x02, vxgl::PARAM_TYPE_FLOAT4, 0, 0},
                                            {"accB", 0x02, vxgl::PARAM_TYPE_FLOAT, 0, 0}};
    // The announced count of 2 has to match the length of the table assigned next.
    RecordingCreator rowsCreator("rows", 64, nullptr, 2);
    rowsCreator.rowTable = rows;
    vxgl::CShader* decorated = make<vxgl::CHairShader>({{"rows", 0, {}}});
    ASSERT_NE(decorated, nullptr);
    EXPECT_EQ(decorated->getParameterTable()->rowCount, 4u);
    // Two built-in rows come first, so the accessory's second row lands at 2 + 1 = 3.
    EXPECT_EQ(decorated->getParamIndex("accB"), 3);
    decorated->release();

    vxgl::CShader* furUtil = make<vxgl::CFurUtilShader>();
    ASSERT_NE(furUtil, nullptr);
    EXPECT_EQ(furUtil->getParameterTable()->rowCount, 14u) << "ten rows behind the fur base's four";
    furUtil->release();
    vxgl::CShader* water = make<vxgl::CCalmWaterShader2>();
    ASSERT_NE(water, nullptr);
    // Indices start at 0, so the table has at least 17 rows.
    EXPECT_EQ(water->getParamIndex("cwCyc"), 16);
    water->release();
}

TEST_F(ShaderCreationTest, AccessoryTablesComeBeforeTheCallersAndFourIsTheLimit) {
    // A table apart from the fixture's five, so its address shows which source filled a stage
    // slot.
    vxgl::CShaderParamBlock* shared = vxgl::CShaderParamBlock::create(&m_allocator, &kCreationShared, 0);
    RecordingCreator tabled("tabled", 32, nullptr);
    tabled.shared = shared;
    vxgl::CShader* three = make<vxgl::CStandardShader>({{"tabled", 0, {}}}, 3);
    ASSERT_NE(three, nullptr);
    // The accessory's table takes slot 0 and moves the three caller tables to slots 1 to 3, which
    // uses all four.
    EXPECT_EQ(three->getStageParameterTable(0), shared);
    EXPECT_EQ(three->getStageParameterTable(1), m_tables[0]);
    EXPECT_EQ(three->getStageParameterTable(3), m_tables[2]);
    three->release();
    EXPECT_EQ(make<vxgl::CStandardShader>({{"tabled", 0, {}}}, 4), nullptr) << "one accessory table and four";
    EXPECT_EQ(make<vxgl::CStandardShader>({}, 5), nullptr) << "five caller tables";
    // The one reference left is the test's own. The refused creation above must have given back
    // its reference too.
    EXPECT_EQ(shared->referenceCount, 1u) << "every shader let go of the shared table";
    vxgl::CShaderParamBlock::destroy(shared);
}

// The null results are only half of the check. The other half is TearDown, which finds any file,
// table or block that a failed creation left allocated.
TEST_F(ShaderCreationTest, EveryFailureLeavesNothingBehind) {
    Lines expectations;
    RecordingCreator failing("failing", 32, &m_log);
    // The accessory fails during construction and logs nothing, which is why the first log
    // compared below starts with the refusing one.
    failing.failConstruct = true;
    EXPECT_EQ(make<vxgl::CStandardShader>({{"failing", 0, {}}}), nullptr) << "an accessory that cannot be made";
    EXPECT_EQ(make<vxgl::CStandardShader>({{"absent", 2, {}}}), nullptr) << "a required record without creator";
    RecordingCreator refusing("refusing", 32, &m_log);
    refusing.refuseAttach = true;
    EXPECT_EQ(make<vxgl::CStandardShader>({{"refusing", 0, {}}}), nullptr) << "an accessory refusing to attach";
    // An accessory that refuses to attach was already constructed, so it is destroyed again, and
    // registration is not reached.
    EXPECT_EQ(m_log, (Lines{"refusing.construct", "refusing.attach", "refusing.destroy"}));
    m_log.clear();
    RecordingCreator unasked("unasked", 32, &m_log);
    EXPECT_EQ(make<UnpreparedShader>({{"unasked", 0, {}}}), nullptr) << "the decorated shader's own preparation fails";
    EXPECT_EQ(m_log, (Lines{"unasked.construct", "unasked.destroy"})) << "no accessory is asked to attach";
    m_allocator.refuseAfter(1);
    EXPECT_EQ(make<vxgl::CStandardShader>(), nullptr) << "the block cannot be allocated";
    vxgl::S_PARAM_ROW_DESC many[64] = {};
    for (auto& row : many)
        row = {"many", 0x02, vxgl::PARAM_TYPE_FLOAT, 0, 0};
    // 63 is the smallest count that fails behind the hair shader's two rows; 62 would fill the
    // table to exactly 64.
    RecordingCreator wide("wide", 32, nullptr, 63);
    wide.rowTable = many;
    EXPECT_EQ(make<vxgl::CHairShader>({{"wide", 0, {}}}), nullptr) << "2 + 63 rows exceed the 64 a table holds";

    // These bytes are no shader file, so loading stops before there is anything to create a shader
    // from.
    const std::vector<uint8_t> noise(300, 7);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(noise.data(), 0, noise.size());
    EXPECT_EQ(vxgl::loadShader<vxgl::CStandardShader>(m_recorder, &stream, 0, nullptr, &m_allocator, true, m_manager,
                                                      nullptr),
              nullptr);
}

TEST_F(ShaderCreationTest, ResourcesOnRequestAndTheShadowMapLoader) {
    // Without resources the shader object exists but has no stage bindings; createResources can
    // supply them later.
    vxgl::CShader* later = make<vxgl::CStandardShader>({}, 0, false);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getBinding(0, 0), nullptr) << "no programs made yet";
    EXPECT_TRUE(later->createResources());
    EXPECT_NE(later->getBinding(0, 0), nullptr);
    later->release();

    vxgl::CShadowMapper* mapper = vxgl::CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    ASSERT_NE(mapper, nullptr);
    const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(creationDesc());
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    // The waving shadow pass takes the colour pass's animation table; the mapper's table follows.
    vxgl::CShaderParamBlock* animation =
        vxgl::CShaderParamBlock::create(&m_allocator, vxgl::getWavingSharedParameterDescription(), 0);
    ASSERT_NE(animation, nullptr);
    // Passes one caller table. The loader adds the mapper's own table behind it, which gives the
    // slot order checked below.
    vxgl::CShader* shadow = vxgl::loadShadowMapShader<vxgl::CWavingAnimationShadowMapShader>(
        m_recorder, &stream, mapper, 1, &animation, &m_allocator, true, m_manager, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->isShadowMapShader());
    EXPECT_EQ(shadow->getStageParameterTable(0), animation);
    EXPECT_EQ(shadow->getStageParameterTable(1), mapper->getParameterTable());
    EXPECT_EQ(shadow->getStageParameterTable(2), nullptr);
    // One reference belongs to the test and one to the shader, which keeps the mapper alive for as
    // long as it needs it.
    EXPECT_EQ(mapper->getRefCount(), 2);
    EXPECT_EQ(shadow->getParameterTable()->rowCount, 8u) << "the waving-animation rows";
    shadow->release();
    EXPECT_EQ(mapper->getRefCount(), 1);
    mapper->release();
    // Destroyed only after the shader that used the table is gone, and before TearDown counts the
    // blocks.
    vxgl::CShaderParamBlock::destroy(animation);
}

TEST_F(ShaderCreationTest, DecoratorRunsAccessoriesAroundTheShadersOwnWork) {
    // These two names share a hash, so the look-up below has to compare names to get past the
    // first accessory.
    RecordingCreator ab("ab", 32, &m_log);
    RecordingCreator bG("bG", 32, &m_log);
    vxgl::CShader* shader = make<SelectingShader>({{"ab", 0, {}}, {"bG", 0, {}}}, 0, true);
    ASSERT_NE(shader, nullptr);
    // The decorator derives from the class it decorates, so this cast reaches the switches of
    // SelectingShader in the decorated object.
    auto* own = static_cast<SelectingShader*>(shader);
    EXPECT_EQ(shader->findAccessory("bG"), reinterpret_cast<vxgl::CShaderAccessory*>(
                                               static_cast<vxgl::CShaderDecorator<SelectingShader>*>(shader)
                                                   ->getAccessoryHead()
                                                   ->getNext()))
        << "the second accessory although the first shares its hash";
    EXPECT_EQ(shader->findAccessory("zz"), nullptr);

    m_log.clear();
    own->refuseBegin = true;
    EXPECT_FALSE(shader->begin());
    // The shader's own begin runs first, and the accessories are asked only once it has agreed.
    EXPECT_TRUE(m_log.empty()) << "a refused begin asks no accessory";
    own->refuseBegin = false;
    bG.refuseBegin = true;
    EXPECT_FALSE(shader->begin());
    shader->end();
    // end reaches both accessories, including the one that refused, so an accessory must cope with
    // an end after a begin it turned down.
    EXPECT_EQ(m_log, (Lines{"ab.begin", "bG.begin", "ab.end", "bG.end"}));

    m_log.clear();
    shader->setFlags(shader->getFlags() | vxgl::CShader::FLAG_PARAMETER_SET_KEYED);
    // Selects the first set, so that the later selection of set 1 inside apply is a real change.
    shader->selectParameterSet(0);
    EXPECT_TRUE(m_log.empty()) << "outside apply the accessories are not asked";
    own->selectDuringApply = true;
    shader->apply();
    // One pass over the accessories belongs to the apply itself and the other to the selection
    // made inside it.
    EXPECT_EQ(m_log, (Lines{"ab.apply", "bG.apply", "ab.apply", "bG.apply"}))
        << "a set selected inside apply re-applies the accessories";
    // The flag must not outlast apply, because a selection made outside it is expected to leave
    // the accessories alone.
    EXPECT_EQ(shader->getFlags() & vxgl::CShader::FLAG_DECORATOR_APPLY, 0u);
    m_log.clear();
    own->selectDuringApply = false;
    shader->setFlags(shader->getFlags() & ~vxgl::CShader::FLAG_PARAMETER_SET_KEYED);
    // Writing to the live image does not mark it by itself, so the test sets the edited flag by
    // hand on the next line.
    shader->getLiveParameterSet()[0] = 1;
    shader->setFlags(shader->getFlags() | vxgl::CShader::FLAG_PARAMETER_SET_EDITED);
    shader->apply();
    EXPECT_EQ(shader->getFlags() & vxgl::CShader::FLAG_PARAMETER_SET_EDITED, 0u) << "committed before the accessories";
    shader->setTexture(6, nullptr, nullptr);
    // A single apply pass this time, as nothing was selected on the way. The texture call reaches
    // the accessories with its kind, even with a null record and texture.
    EXPECT_EQ(m_log, (Lines{"ab.apply", "bG.apply", "ab.setTexture(6)", "bG.setTexture(6)"}));
    m_log.clear();
    vxgl::S_TEXTURE_REGISTER_MAP map{};
    shader->bindVertexElements(map);
    EXPECT_EQ(m_log, (Lines{"ab.registered", "bG.registered"})) << "the registry's name reaches the accessories";
    shader->release();
}

TEST_F(ShaderCreationTest, EffectShadersWorkThroughTheirSecondBase) {
    RecordingCreator lit("lit", 40, &m_log);
    vxgl::CShader* decorated = make<vxgl::CVXGLPhysicallyBasedEffectShader>({{"lit", 0, {}}});
    vxgl::CShader* plain = make<vxgl::CVXGLPhysicallyBasedEffectShader>();
    ASSERT_NE(decorated, nullptr);
    ASSERT_NE(plain, nullptr);
    auto* effect = dynamic_cast<vxgl::IEffectShader*>(decorated);
    ASSERT_NE(effect, nullptr);
    // A CShader pointer to such an object does not point at its start. Moving between the two
    // bases needs a real cast, and the memory has to be given back from the start of the whole
    // object.
    EXPECT_NE(static_cast<void*>(effect), static_cast<void*>(decorated)) << "the shader part is the second base";
    EXPECT_NE(decorated->findAccessory("lit"), nullptr);
    EXPECT_EQ(plain->findAccessory("lit"), nullptr);
    EXPECT_EQ(decorated->getParamIndex("vAmbParam"), 11) << "the ambient rows follow the effect rows";
    // With the first ambient row at index 11, 17 rows leave indices 11 to 16 for the rows behind
    // the effect's own.
    EXPECT_EQ(plain->getParameterTable()->rowCount, 17u);
    // Both blocks go back whole (the fixture counts the live blocks).
    decorated->release();
    plain->release();
}

TEST_F(ShaderCreationTest, EnvironmentMapShadersTakeTheirTextureOfKindSix) {
    vxgl::CShader* shader = make<vxgl::CStandardEnvMapShader>();
    ASSERT_NE(shader, nullptr);
    auto* env = static_cast<vxgl::CStandardEnvMapShader*>(shader);
    EXPECT_EQ(shader->getParamIndex("cRl"), 6) << "the environment-map rows";
    // Element 5 of a 4 x 4 matrix is row 1, column 1 (1 * 4 + 1), which is on the diagonal whether
    // rows or columns are stored first.
    EXPECT_FLOAT_EQ(env->getEnvironmentMatrix()[5], 1.0f) << "identity";
    EXPECT_FLOAT_EQ(env->getEnvironmentValue(), 1.0f);

    // Attribute record 0: {id 0, two words, last}, bit 0 set, then the float 0.5.
    alignas(4) uint8_t attributes[12] = {0, 0, 2, 1, 1, 0, 0, 0};
    const float half = 0.5f;
    // Puts the value in bytes 8 to 11, the third word of the record, behind the header word and
    // the word with the set bit.
    std::memcpy(attributes + 8, &half, 4);
    vxgl::S_TEXTURE_DATA record{};
    record.attributes = attributes;
    // The object lives on the stack, so its constructor takes a reference for the test. The count
    // then falls back to 1 and not to 0 when the shader lets go, and nothing tries to delete it.
    struct Counted final : vxgl::CResource {
        Counted() { addRef(); }
    } texture;
    shader->setTexture(5, &record, &texture);
    EXPECT_EQ(env->getEnvironmentTexture(), nullptr) << "other kinds do nothing";
    // Cleared first, so that finding the flag set afterwards proves that this setTexture call did
    // it.
    shader->setFlags(shader->getFlags() & ~vxgl::CShader::FLAG_PARAMETER_SET_EDITED);
    shader->setTexture(6, &record, &texture);
    // The shader stores the record's address, so the record has to stay alive while it is bound.
    EXPECT_EQ(env->getEnvironmentBinding(), &record);
    EXPECT_EQ(texture.getRefCount(), 2);
    EXPECT_FLOAT_EQ(env->getEnvironmentValue(), 0.5f);
    EXPECT_NE(shader->getFlags() & vxgl::CShader::FLAG_PARAMETER_SET_EDITED, 0u) << "the value changed";
    shader->release();
    EXPECT_EQ(texture.getRefCount(), 1) << "the template lets go of its texture";
}

TEST_F(ShaderCreationTest, TerrainShadowMapBeginClearsTheFirstParameterWord) {
    using TerrainShadow = vxgl::CBlendMapTerrainShadowMapShaderBase<vxgl::CShadowMapShader>;
    vxgl::CShadowMapper* mapper = vxgl::CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    ASSERT_NE(mapper, nullptr);
    const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(creationDesc());
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    // No caller tables are passed, so the only shared table comes from the mapper.
    vxgl::CShader* shader = vxgl::loadShadowMapShader<TerrainShadow>(m_recorder, &stream, mapper, 0, nullptr,
                                                                     &m_allocator, true, m_manager, nullptr);
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(dynamic_cast<vxgl::ITerrainRenderer*>(shader), nullptr);
    EXPECT_EQ(shader->getParamIndex("gMrpRng"), 1);

    // Both states are switched on beforehand, as begin could not otherwise be seen to switch them
    // off.
    m_recorder->setBlendEnable(0, true);
    m_recorder->setAlphaTestEnable(true);
    // A nonzero first byte makes the whole first word nonzero, which gives begin something to
    // clear.
    shader->getLiveParameterSet()[0] = 3;
    shader->setFlags(shader->getFlags() & ~vxgl::CShader::FLAG_PARAMETER_SET_EDITED);
    ASSERT_TRUE(shader->begin());
    EXPECT_FALSE(m_recorder->getRecordCache().blendEnable[0]);
    EXPECT_FALSE(m_recorder->getRecordCache().alphaTest);
    EXPECT_EQ(shader->getLiveParameterSet()[0], 0);
    EXPECT_NE(shader->getFlags() & vxgl::CShader::FLAG_PARAMETER_SET_EDITED, 0u) << "the cleared word is to commit";
    shader->end();

    shader->setFlags(shader->getFlags() & ~vxgl::CShader::FLAG_PARAMETER_SET_EDITED);
    // The word is already 0 from the first begin, so this one must not mark the set as edited;
    // otherwise each begin would cause a needless commit.
    ASSERT_TRUE(shader->begin());
    EXPECT_EQ(shader->getFlags() & vxgl::CShader::FLAG_PARAMETER_SET_EDITED, 0u) << "a zero word stays as it is";
    shader->end();
    shader->release();
    mapper->release();
}

namespace {

TEST_F(ShaderCreationTest, EveryNamedModelShaderCreatorMakesItsClass) {
    // One row per creator: the name for failure messages, the function to call, and a check of the
    // resulting class. The check is a plain function pointer, which the macro's lambda converts to
    // because it captures nothing.
    struct Named {
        const char* name;
        vxgl::ModelShaderCreator create;
        bool (*isClass)(vxgl::CShader*);
    };
// Builds a row from one bare name: MotionBlurShader becomes the text "MotionBlurShader", the
// function createMotionBlurShader and the class CMotionBlurShader. The trailing comma lets the
// creator list expand straight into an array initializer.
#define VXGL_NAMED_CREATOR(Name)                                                                                      \
    Named{#Name, &vxgl::create##Name, [](vxgl::CShader* s) { return dynamic_cast<vxgl::C##Name*>(s) != nullptr; }},
    const Named creators[] = {VXGL_MODEL_SHADER_CREATORS(VXGL_NAMED_CREATOR)};
#undef VXGL_NAMED_CREATOR
    // Guards the length of the list, so adding or removing a creator means changing this number
    // too.
    EXPECT_EQ(std::size(creators), 23u);
    // The skin shaders make their blur quad on the process's device.
    const shadertest::ScopedGraphicsDevice device(&m_allocator);
    ASSERT_NE(device.get(), nullptr);
    const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(creationDesc());
    for (const Named& named : creators) {
        // A new stream for each creator, because loading moves the read position and the next
        // creator must start at byte 0.
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::CShader* shader = named.create(m_recorder, &stream, 1, m_tables, &m_allocator, false, m_manager, nullptr);
        ASSERT_NE(shader, nullptr) << named.name;
        EXPECT_TRUE(named.isClass(shader)) << named.name;
        EXPECT_EQ(shader->getBinding(0, 0), nullptr) << named.name << ": createResources false makes no programs";
        // Exactly one row of the list may be reported as the motion-blur class, so the expected
        // answer is derived from the name.
        EXPECT_EQ(vxgl::CMotionBlurShader::isExactType(shader), std::string(named.name) == "MotionBlurShader");
        shader->release();
    }
    // A decorated motion-blur shader is not exactly one.
    RecordingCreator accessory("blurAccessory", 32, nullptr);
    vxgl::CShader* decorated = make<vxgl::CMotionBlurShader>({{"blurAccessory", 0, {}}});
    ASSERT_NE(decorated, nullptr);
    // A dynamic_cast would accept the decorator, since it derives from the shader. The exact-type
    // test has to tell the two apart.
    EXPECT_FALSE(vxgl::CMotionBlurShader::isExactType(decorated));
    decorated->release();

    // Another magic gives nothing and leaves nothing.
    std::vector<uint8_t> other = bytes;
    // Flips one bit in the first byte of a copy, leaving the rest of the image as it was, so the
    // changed start alone causes the refusal.
    other[0] ^= 0x20;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(other.data(), 0, other.size());
    EXPECT_EQ(vxgl::createCalmWaterShader(m_recorder, &stream, 0, nullptr, &m_allocator, true, m_manager, nullptr),
              nullptr);
}

} // namespace
