// The light-map parameter and its shared table (writes, presets, lifecycle, two loader threads),
// the light-map, pattern-map and ambient-occlusion accessories, the shadow-bias accessory around a
// shadow-map shader and the pattern projection.
#include "AccessoryTestSupport.h"
#include "../EngineSystemSupport.h"

#include "vxgl/accessory/LightMapAccessory.h"
#include "vxgl/accessory/MaterialMapAccessories.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/shadow/ShadowMapper.h"

#include <bit>
#include <thread>

namespace {

using accessorytest::block;
using Floats = std::vector<float>;

// Reads the table's values by row name. Only the first three floats are returned, so a fourth
// component never takes part in a comparison.
Floats row3(const vxgl::CShaderParamBlock* table, const char* name) {
    const int32_t row = table->findRow(name);
    EXPECT_GE(row, 0) << name;
    const auto* values = reinterpret_cast<const float*>(table->row(uint32_t(row)).elements());
    return Floats(values, values + 3);
}

// The four bytes are copied as they are, so a flag is compared as an integer and is not converted
// from float.
uint32_t word(const vxgl::CShaderParamBlock* table, const char* name) {
    uint32_t value = 0;
    std::memcpy(&value, table->row(uint32_t(table->findRow(name))).elements(), 4);
    return value;
}

class LightMapTest : public accessorytest::MaterialFixture {
protected:
    // The slot's reference goes first and the base teardown follows, so the live count is read
    // once both have let go. A count above 0 means that a test kept a parameter object alive.
    void TearDown() override {
        vxgl::setCurrentLightMapParameter(nullptr);
        MaterialFixture::TearDown();
        EXPECT_EQ(vxgl::CLightMapParameter::getLiveCount(), 0);
    }
};

} // namespace

TEST_F(LightMapTest, WriteSharedFollowsTheSwitchesAndWritesOnlyChanges) {
    vxgl::CLightMapParameter* p = vxgl::CLightMapParameter::create(&m_allocator);
    ASSERT_NE(p, nullptr);
    const float shadow[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    p->setShadowScaler(shadow);
    p->setUseAlbedo(false);
    // The table belongs to the live parameter objects, so it is used here only while p exists.
    vxgl::CShaderParamBlock* table = vxgl::CLightMapParameter::getSharedTable(&m_allocator);
    ASSERT_NE(table, nullptr);

    // Each case pairs the two writeShared switches with the rows they must produce.
    struct Case {
        bool enable, shadows;
        Floats diffuse0, diffuse2, specular2, shadowRow;
    };
    const Floats one{1, 1, 1}, zero{0, 0, 0};
    // With the light map on, scaler 0 is one and scaler 2 zero; with it off, the neutral set swaps
    // them. The shadow row needs both switches: the third case asks for shadows but still gets
    // zero because the light map is off.
    for (const Case& c : {Case{true, true, one, zero, zero, {0.25f, 0.5f, 0.75f}}, Case{true, false, one, zero, zero, zero},
                          Case{false, true, zero, one, one, zero}}) {
        SCOPED_TRACE(std::to_string(c.enable) + " " + std::to_string(c.shadows));
        p->writeShared(c.enable, c.shadows);
        EXPECT_EQ(row3(table, "lmDiffuseScaler0"), c.diffuse0);
        EXPECT_EQ(row3(table, "lmDiffuseScaler2"), c.diffuse2);
        EXPECT_EQ(row3(table, "lmDiffuseScaler3"), c.enable ? one : zero);
        EXPECT_EQ(row3(table, "lmSpecularScaler2"), c.specular2);
        EXPECT_EQ(row3(table, "lmShadowScaler"), c.shadowRow);
        // The row holds the inverse of the setter's argument, so setUseAlbedo(false) gives 1. It
        // is the same in all three cases, the neutral set included.
        EXPECT_EQ(word(table, "bIgnoreAlbedo"), 1u) << "albedo not used";
    }
    // The object's own switch wins over the argument: writeShared(true, true) now gives the same
    // rows as passing false for the first switch.
    p->setEnabled(false);
    p->writeShared(true, true);
    EXPECT_EQ(row3(table, "lmDiffuseScaler2"), one) << "a disabled object writes the neutral set too";
    // The values are already in the table from the call above, so a second identical write must
    // compare equal everywhere and leave the mask at 0.
    table->dirtyMask = 0;
    p->writeShared(true, true);
    EXPECT_EQ(table->dirtyMask, 0u) << "nothing changed, nothing marked";
    // The stage size is written although the object is disabled, and its row bit is the only one
    // set, so the neutral scalers were compared and skipped.
    p->setStageSize(4.0f, 2.0f);
    p->writeShared(true, true);
    EXPECT_EQ(table->dirtyMask, vxgl::CShaderParamBlock::rowBit(vxgl::CLightMapParameter::ROW_STAGE_SIZE));
    p->release();
}

TEST_F(LightMapTest, PresetsSetTheScalers) {
    vxgl::CLightMapParameter* p = vxgl::CLightMapParameter::create(&m_allocator);
    ASSERT_NE(p, nullptr);
    // One character stands for each scaler, seven diffuse and then three specular, with 1 where
    // the first component is 1.0. The entry index is the preset number, and entry 4 also serves
    // preset 5.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"1001000", "100"}, {"0100000", "010"}, {"1000000", "100"}, {"0101000", "010"}, {"0100111", "010"}};
    // The order matters because one object takes all the presets in turn. Preset 0 comes first, so
    // it shows the start values 1001000, and preset 5 comes last, so it shows what preset 4 left,
    // 0100111.
    for (int32_t preset = 0; preset <= 5; ++preset) {
        p->applyPreset(preset);
        std::string diffuse, specular;
        for (uint32_t i = 0; i < 7; ++i)
            diffuse += p->getDiffuseScaler(i)[0] == 1.0f ? '1' : '0';
        for (uint32_t i = 0; i < 3; ++i)
            specular += p->getSpecularScaler(i)[0] == 1.0f ? '1' : '0';
        const auto& want = expected[size_t(preset == 5 ? 4 : preset)];
        EXPECT_EQ(diffuse, want.first) << "preset " << preset << (preset == 0 || preset == 5 ? " leaves the scalers" : "");
        EXPECT_EQ(specular, want.second) << "preset " << preset;
    }
    p->release();
}

TEST_F(LightMapTest, ScalerAndAmbientSettersReachTheSharedRows) {
    vxgl::CLightMapParameter* p = vxgl::CLightMapParameter::create(&m_allocator);
    ASSERT_NE(p, nullptr);
    vxgl::CShaderParamBlock* table = vxgl::CLightMapParameter::getSharedTable(&m_allocator);
    ASSERT_NE(table, nullptr);
    const float warm[4] = {0.9f, 0.6f, 0.3f, 1.0f}, cool[4] = {0.2f, 0.4f, 0.8f, 1.0f};
    const Floats warm3{0.9f, 0.6f, 0.3f}, cool3{0.2f, 0.4f, 0.8f}, one{1, 1, 1}, zero{0, 0, 0};

    // Each setter gets a colour that differs from the start values, so a value found in a row must
    // have come from its call.
    p->setDiffuseScaler(5, warm);
    p->setSpecularScaler(1, cool);
    p->setOwnAmbient(warm);
    // The last valid indices are 6 for diffuse and 2 for specular, so 7 and 3 are the first ones
    // outside. Rows 6 and 2 are checked below to show that such an index is not clamped to the
    // last scaler.
    p->setDiffuseScaler(7, cool);
    p->setSpecularScaler(3, warm);
    // The setters act on the object, and this call carries its values into the shared rows, so it
    // has to come before the rows are read.
    p->writeShared(true, true);
    EXPECT_EQ(row3(table, "lmDiffuseScaler5"), warm3);
    EXPECT_EQ(row3(table, "lmSpecularScaler1"), cool3);
    EXPECT_EQ(row3(table, "lmOwnAmbient"), warm3);
    EXPECT_EQ(row3(table, "lmDiffuseScaler6"), zero) << "an index past the last scaler changes nothing";
    EXPECT_EQ(row3(table, "lmSpecularScaler2"), zero);
    EXPECT_EQ(row3(table, "lmDiffuseScaler0"), one) << "the other scalers keep their values";

    // Scaler 2 differs from the other two, so a set stored in the wrong order would show.
    const float specular[3][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0.9f, 0.6f, 0.3f, 1}};
    p->setSpecularScalers(specular);
    float seven[7][4];
    for (auto& colour : seven)
        std::copy_n(cool, 4, colour);
    // All seven are set before the first four. In the opposite order the seven-colour call would
    // overwrite the four, and scaler 3 would end up cool instead of warm.
    p->setDiffuseScalers(seven);
    const float four[4][4] = {{0.9f, 0.6f, 0.3f, 1}, {0.9f, 0.6f, 0.3f, 1}, {0.9f, 0.6f, 0.3f, 1}, {0.9f, 0.6f, 0.3f, 1}};
    p->setFirstDiffuseScalers(four);
    p->writeShared(true, true);
    EXPECT_EQ(row3(table, "lmSpecularScaler0"), zero);
    EXPECT_EQ(row3(table, "lmSpecularScaler2"), warm3);
    EXPECT_EQ(row3(table, "lmDiffuseScaler3"), warm3) << "the first four take the second colour set";
    EXPECT_EQ(row3(table, "lmDiffuseScaler4"), cool3) << "the last three keep the seven-colour set";
    EXPECT_EQ(row3(table, "lmDiffuseScaler6"), cool3);
    p->release();
}

TEST_F(LightMapTest, TheSharedTableLivesWithTheLastObjectAndInstallingWritesNeutral) {
    vxgl::CLightMapParameter* a = vxgl::CLightMapParameter::create(&m_allocator);
    vxgl::CLightMapParameter* b = vxgl::CLightMapParameter::create(&m_allocator);
    ASSERT_NE(b, nullptr);
    vxgl::CShaderParamBlock* first = vxgl::CLightMapParameter::getSharedTable(&m_allocator);
    first->referenceCount++;  // the test's hold, so the old table can be told from a new one
    vxgl::setCurrentLightMapParameter(a);
    // One reference is from create() and one from the slot.
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(row3(first, "lmDiffuseScaler2"), Floats({1, 1, 1})) << "installed with the light map off";
    // This drops only the creation reference. The slot still holds a, so a and b both count as
    // live.
    a->release();
    EXPECT_EQ(vxgl::CLightMapParameter::getLiveCount(), 2) << "still installed";
    // Replacing a drops its last reference and destroys it. The table stays the same one because b
    // is still alive.
    vxgl::setCurrentLightMapParameter(b);
    EXPECT_EQ(vxgl::CLightMapParameter::getLiveCount(), 1);
    EXPECT_EQ(vxgl::CLightMapParameter::getSharedTable(&m_allocator), first);
    // The slot lets go of b first and the creation reference follows, so the count reaches 0 at
    // the release. The objects' share of the table goes with it, which leaves the one reference
    // taken by the test.
    vxgl::setCurrentLightMapParameter(nullptr);
    b->release();
    EXPECT_EQ(vxgl::CLightMapParameter::getLiveCount(), 0);
    EXPECT_EQ(first->referenceCount, 1u) << "the last object let the table go";
    // The test's hold is the last one, so the table is destroyed here directly. This has to happen
    // before c is created, so that c starts with no table left over.
    vxgl::CShaderParamBlock::destroy(first);
    vxgl::CLightMapParameter* c = vxgl::CLightMapParameter::create(&m_allocator);
    vxgl::CShaderParamBlock* second = vxgl::CLightMapParameter::getSharedTable(&m_allocator);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->referenceCount, 1u) << "a new table";
    c->release();
}

TEST_F(LightMapTest, TwoThreadsCreatingLightMappedShadersShareOneTable) {
    // The engine system's lock guards the table's creation and the live count.
    std::vector<unsigned char> engineBlock(enginetest::kEngineBlockBytes);
    // The system is built inside engineBlock, so that buffer has to outlive it. It is created
    // before the threads start because both of them depend on its lock.
    vxgl::CDX11System* system =
        vxgl::createSystem(engineBlock.data(), engineBlock.size(), &enginetest::kNoDeviceDesc);
    ASSERT_NE(system, nullptr);
    vxgl::CLightMapParameter* p = vxgl::CLightMapParameter::create(&m_allocator);
    vxgl::setCurrentLightMapParameter(p);
    // From here on the slot alone keeps p alive, until it is emptied at the end of the test.
    p->release();
    // The bytes are written once and only read afterwards, so both threads can load their own file
    // objects from them.
    const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(accessorytest::materialDesc({block("LightMap")}));
    // Each thread fills only its own row of eight, so the array itself needs no lock.
    vxgl::CShader* made[2][8] = {};
    // A failed load leaves a null entry and is not asserted inside the thread. The check follows
    // after the join, on the test's own thread.
    auto work = [&](int t) {
        for (vxgl::CShader*& shader : made[t]) {
            vxgl::CShaderFile* file = shadertest::loadShaderFile(bytes, &m_allocator);
            shader = file != nullptr ? vxgl::createShader<vxgl::CPhysicallyBasedStandardShader>(
                                           m_recorder, file, 0, nullptr, &m_allocator, false, m_manager)
                                     : nullptr;
        }
    };
    // One run goes to the new thread and the other stays on this one, so the two overlap. The join
    // must come before made is read.
    std::thread other(work, 1);
    work(0);
    other.join();
    vxgl::CShaderParamBlock* shared = vxgl::CLightMapParameter::getSharedTable(&m_allocator);
    for (auto& row : made) {
        for (vxgl::CShader* shader : row) {
            ASSERT_NE(shader, nullptr);
            m_shaders.push_back(shader);
            EXPECT_EQ(shader->getStageParameterTable(0), shared) << "every shader got the one table";
        }
    }
    // The parameter holds 1 and the shaders 2 * 8 = 16. A second table created in a race, or a
    // lost count, would break this sum.
    EXPECT_EQ(shared->referenceCount, 17u) << "the parameter's and one per shader";
    // The shaders and then the parameter go before the system, since its lock guards the live
    // count that changes on release. Clearing m_shaders keeps the released pointers from being
    // used again in teardown.
    for (vxgl::CShader* shader : m_shaders)
        shader->release();
    m_shaders.clear();
    vxgl::setCurrentLightMapParameter(nullptr);
    system->release();
}

TEST_F(LightMapTest, ApplyBindsTheLightMapAndSkipsWritesWithoutAParameter) {
    // The pair binds texture kind 17 to a register of the programs, which getRegisterEntry(17)
    // looks up below.
    vxgl::CShader* shader = make(accessorytest::materialDesc({block("LightMap")}, {}, {{17, 3}}));
    ASSERT_NE(shader, nullptr);
    auto* lightMap = accessory<vxgl::CLightMapAccessory>(shader, "LightMap");
    vxgl::S_TEXTURE_DATA texture{};
    lightMap->setTexture(17, &texture, nullptr, shader);
    // A null for a kind the accessory does not handle must not clear the texture set for kind 17.
    lightMap->setTexture(7, nullptr, nullptr, shader);
    vxgl::CShaderParamBlock* shared = shader->getStageParameterTable(0);
    ASSERT_NE(shared, nullptr);
    shader->apply();
    EXPECT_EQ(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(17))), &texture) << "kind 7 ignored";
    // The neutral set would have put 1 in this row, so 0 shows that apply wrote neither set.
    EXPECT_EQ(row3(shared, "lmDiffuseScaler2"), Floats({0, 0, 0})) << "nothing written without a parameter";

    vxgl::CLightMapParameter* p = vxgl::CLightMapParameter::create(&m_allocator);
    // Installing writes the neutral set, where scaler 0 is 0. The 1 expected after the next apply
    // therefore comes from apply itself.
    vxgl::setCurrentLightMapParameter(p);
    p->release();
    shader->apply();
    EXPECT_EQ(row3(shared, "lmDiffuseScaler0"), Floats({1, 1, 1})) << "a light map: the object's scalers";
    EXPECT_EQ(row3(shared, "lmShadowScaler"), Floats({0, 0, 0})) << "the scene draws without shadows";
    // The parameter stays installed and enabled. Only the missing texture makes apply choose the
    // neutral set.
    lightMap->setTexture(17, nullptr, nullptr, shader);
    shader->apply();
    EXPECT_EQ(row3(shared, "lmDiffuseScaler2"), Floats({1, 1, 1})) << "no light map: the neutral set";
}

TEST_F(LightMapTest, AmbientOcclusionDeclaresTheRowsOfItsOptions) {
    // The rows are listed in the order the shader must declare them, and pack is the expected
    // kind.
    struct Case {
        accessorytest::Options options;
        std::vector<std::string> rows;
        uint16_t pack;
    };
    // The pack kind is 5 when the option is absent or -1, while 3 is taken as given. ApplyType 1
    // adds fOccAlbScl and 2 adds nothing, and the two diffuse occlusion options together declare a
    // single row.
    const std::vector<Case> cases = {
        {{{"ApplyType", 1}}, {"fOccAlbScl"}, 5},
        {{{"Scaler", 1}, {"ApplyType", 1}, {"Pack", -1}}, {"fOccScaler", "fOccAlbScl"}, 5},
        {{{"DiffuseOcclusionMain", 1}, {"DiffuseOcclusionSub", 2}, {"Pack", 3}}, {"fDiffuseOcclusion"}, 3},
        {{{"ApplyType", 2}}, {}, 5},
    };
    for (const Case& c : cases) {
        vxgl::CShader* shader = make({block("AmbientOcc", c.options)});
        ASSERT_NE(shader, nullptr);
        auto* occlusion = accessory<vxgl::CAmbientOcclusionAccessory>(shader, "AmbientOcc");
        EXPECT_EQ(occlusion->getPackKind(), c.pack);
        // All three names are looked up in each case, so a row declared without its option fails
        // as well as a missing one.
        for (const char* name : {"fOccScaler", "fDiffuseOcclusion", "fOccAlbScl"}) {
            const bool declared = std::find(c.rows.begin(), c.rows.end(), name) != c.rows.end();
            EXPECT_EQ(rowOf(shader, name) >= 0, declared) << name;
        }
        if (!c.rows.empty()) {
            // The declared rows must be adjacent and in order: two rows lie 2 - 1 = 1 apart, and a
            // single row gives 0.
            EXPECT_EQ(rowOf(shader, c.rows.back().c_str()) - rowOf(shader, c.rows.front().c_str()),
                      int32_t(c.rows.size()) - 1);
        }
    }
    vxgl::CShader* scaler = make({block("AmbientOcc", {{"Scaler", 1}})});
    EXPECT_EQ(floats(scaler, "fOccScaler", 1)[0], 1.0f);
}

TEST_F(LightMapTest, PatternMapNeedsItsMapTypeAndCopiesTheFirstFactorsWhenUsed) {
    EXPECT_EQ(make({block("PatternMap")}), nullptr) << "no MapType";
    // The two shaders differ in whether their programs read fPtn1. That decides below whether the
    // factors arrive there.
    vxgl::CShader* used = make(accessorytest::materialDesc({block("PatternMap", {{"MapType", 0}})}, {"fPtn1"}, {{7, 2}}));
    vxgl::CShader* unused = make({block("PatternMap", {{"MapType", 1}})});
    ASSERT_NE(used, nullptr);
    ASSERT_NE(unused, nullptr);
    EXPECT_EQ(floats(used, "fPtn", 1)[0], 1.0f);
    auto* pattern = accessory<vxgl::CPatternMapAccessory>(used, "PatternMap");
    EXPECT_EQ(pattern->getPatternSlot(), 2u);
    // Only the first two of the eight floats are expected in fPtn1.
    const float factors[8] = {0.5f, 0.25f, 3, 4, 5, 6, 7, 8};
    vxgl::S_TEXTURE_DATA texture{};
    pattern->setTexture(7, &texture, nullptr, used);
    for (vxgl::CShader* shader : {used, unused}) {
        ASSERT_TRUE(shader->begin());
        // The marks left by creation are cleared, so a dirty fPtnPlSub comes from
        // setPatternFactors. It is marked for both shaders, unlike fPtn1, which is filled only
        // where it is read.
        clean(shader);
        accessory<vxgl::CPatternMapAccessory>(shader, "PatternMap")->setPatternFactors(shader, factors);
        EXPECT_TRUE(dirty(shader, "fPtnPlSub"));
        shader->apply();
        shader->end();
    }
    EXPECT_EQ(floats(used, "fPtn1", 2), (Floats{0.5f, 0.25f}));
    EXPECT_EQ(floats(unused, "fPtn1", 2), (Floats{0.0f, 0.0f})) << "the programs do not read it";
    EXPECT_EQ(used->getPixelTexture(uint32_t(used->getRegisterEntry(7))), &texture);
}

TEST(PatternProjectionTest, ProjectsAlongTheDirectionOntoTheCentredPattern) {
    Matrix4 out;
    vxgl::buildPatternProjection(&out, Vector4(0.0f, 0.0f, -1.0f, 0.0f), Matrix4::identity(), 2.0f, 2.0f, 0.0f, 0.0f);
    // This projection is parallel, so x and y are compared without dividing by w.
    const auto map = [&](float x, float y, float z) {
        Vector4 p;
        Matrix4::transformVector4(&p, out, Vector4(x, y, z, 1.0f));
        return std::make_pair(p[0], p[1]);
    };
    EXPECT_EQ(map(0, 0, 0), std::make_pair(0.5f, 0.5f));
    // One unit from the centre is half of the 2 by 2 pattern, and both pattern axes run against x
    // and y: 0.5 - 1/2 = 0.
    EXPECT_EQ(map(1, 1, 0), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(map(1, 1, 5), std::make_pair(0.0f, 0.0f)) << "points along the direction land together";

    // A point source straight above the origin: the origin still lands in the centre.
    float source[16] = {0, 0, -4, 1};
    source[15] = 100.0f;
    vxgl::buildPerspectivePatternProjection(&out, source, Matrix4::identity(), 2.0f, 2.0f, 0.0f, 0.0f);
    Vector4 p;
    Matrix4::transformVector4(&p, out, Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    // The perspective matrix gives homogeneous coordinates, so the result has to be divided by w
    // before it is a pattern position.
    EXPECT_FLOAT_EQ(p[0] / p[3], 0.5f);
    EXPECT_FLOAT_EQ(p[1] / p[3], 0.5f);
}

TEST_F(LightMapTest, ShadowBiasLeavesTheMapperAsFoundAndRecordsChangedBiasOnly) {
    vxgl::CShadowMapper* mapper = vxgl::CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    ASSERT_NE(mapper, nullptr);
    shaderfile::ShaderFileDesc desc;
    desc.version = "3000";
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
    const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(desc);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    // The mapper is handed to the shader at load. getShaderShadowMapper gives it back, and the
    // bias accessory later changes this mapper when it is given only the shader.
    vxgl::CShader* shadow = vxgl::loadShadowMapShader<vxgl::CShadowMapShader>(m_recorder, &stream, mapper, 0, nullptr,
                                                                               &m_allocator, true, m_manager, nullptr);
    ASSERT_NE(shadow, nullptr);
    m_shaders.push_back(shadow);
    EXPECT_EQ(vxgl::getShaderShadowMapper(shadow), mapper);
    EXPECT_EQ(vxgl::getShaderShadowMapper(nullptr), nullptr);

    vxgl::CShadowBiasSource* source = vxgl::CShadowBiasSource::create(&m_allocator);
    source->depthBias = 0.004f;
    source->slopeBias = 2.0f;
    vxgl::setShadowBiasSource(source);
    source->release();
    // The accessory takes its source while being constructed, so the source is installed before
    // this line and the slot can be emptied right after it. The creation and slot references are
    // then gone, and the accessory's is the one left.
    vxgl::CShadowBiasAccessory bias;
    vxgl::setShadowBiasSource(nullptr);
    EXPECT_EQ(source->getRefCount(), 1) << "the accessory keeps the source it was made with";

    // third goes into the mapper before begin, and restoredThird is what end must leave there.
    struct Case {
        float third;
        bool reversed;
        float restoredThird;
    };
    // A third bias of 0.5 comes back unchanged, while -3 in the reversed case comes back as -1.
    for (const Case& c : {Case{0.5f, false, 0.5f}, Case{-3.0f, true, -1.0f}}) {
        mapper->setReversed(c.reversed);
        mapper->setBias(0.01f, c.third, 1.0f);
        // With depth bias disabled the recorder writes no DEPTH_BIAS commands, as the last part of
        // the test shows, so it is enabled for the counts here.
        m_recorder->setDepthBiasEnable(true);
        // The cursor is taken after the mapper and recorder are set up, so only the commands of
        // begin and end are counted.
        const uint32_t* from = m_recorder->getCursor();
        ASSERT_TRUE(bias.begin(shadow));
        const float sign = c.reversed ? -1.0f : 1.0f;
        EXPECT_FLOAT_EQ(mapper->getThirdBias(), -1.0f);
        const auto* row = reinterpret_cast<const float*>(mapper->getParameterTable()->row(0).elements());
        // The row gets half of the source's depth bias, 0.004 / 2 = 0.002, and the full slope bias
        // of 2. In the reversed case both change sign, to -0.002 and -2.
        EXPECT_FLOAT_EQ(row[0], sign * 0.002f);
        EXPECT_FLOAT_EQ(row[1], sign * 2.0f);
        bias.end(shadow);
        EXPECT_FLOAT_EQ(mapper->getDepthBias(), 0.01f);
        EXPECT_FLOAT_EQ(mapper->getSlopeBias(), 1.0f);
        EXPECT_FLOAT_EQ(mapper->getThirdBias(), c.restoredThird);
        bias.end(shadow);
        const std::vector<std::string> names = shadertest::commandNames(wordsSince(from));
        EXPECT_EQ(std::count(names.begin(), names.end(), "DEPTH_BIAS"), 2)
            << "one pair for begin, one for end; the repeated end's unchanged pair is not recorded";
    }
    // The same begin and end pair runs again from a new cursor, with only the recorder's switch
    // changed.
    m_recorder->setDepthBiasEnable(false);
    const uint32_t* from = m_recorder->getCursor();
    bias.begin(shadow);
    bias.end(shadow);
    const std::vector<std::string> names = shadertest::commandNames(wordsSince(from));
    EXPECT_EQ(std::count(names.begin(), names.end(), "DEPTH_BIAS"), 0) << "the context records no depth bias";
    mapper->release();
}
