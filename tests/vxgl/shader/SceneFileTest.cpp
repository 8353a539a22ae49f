// Scene files: the header checks, shadow-mapper kinds, type names and slot names, the three table
// lists with the list flags, and failures that release the scene with everything in it.
#include "ShaderTestSupport.h"

#include "../dx11/RecorderTestSupport.h"

#include "vxgl/material/MaterialShaders.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/model/ModelNames.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/SceneFile.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shadow/ShadowMapper.h"

#include <gtest/gtest.h>

namespace {

// The smallest shader file the scenes need: one program for each of two stages and one technique.
std::vector<uint8_t> sceneShaderBytes() {
    shaderfile::ShaderFileDesc desc;
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
    return shaderfile::writeShaderFile(desc);
}

shaderfile::SceneEntry sceneEntry(uint32_t slot, const std::string& name) {
    return {slot, name, sceneShaderBytes()};
}

class SceneFileTest : public dx11test::RecorderFixture {
protected:
    // The order matters: everything that lives for the whole test is made before the baseline is
    // taken, so any block a test leaves behind shows up in TearDown.
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        // The process-wide state manager the scene's shaders share; made first so the
        // baseline holds it.
        m_manager = vxgl::CShaderStateManager::create(m_recorder, &m_allocator);
        m_waving = vxgl::CShaderParamBlock::create(&m_allocator, vxgl::getWavingSharedParameterDescription(), 0);
        m_water = vxgl::CShaderParamBlock::create(&m_allocator, vxgl::getWaterSharedParameterDescription(), 0);
        // All five use the hair description, unlike the waving and water tables, so the loader
        // sorts them into neither of those two groups.
        for (auto& table : m_other)
            table = vxgl::CShaderParamBlock::create(&m_allocator, vxgl::getHairParameterDescription(), 0);
        // Warm the device's program caches.
        vxgl::CScene* warm = load({0, "STD", {}});
        if (warm != nullptr)
            warm->release();
        m_baseline = m_allocator.liveBlocks();
    }
    // The block check comes first, while the tables and the manager still exist, because the
    // baseline includes them. A test must have released its scenes by then.
    void TearDown() override {
        EXPECT_EQ(m_allocator.liveBlocks(), m_baseline) << "blocks left behind";
        vxgl::CShaderParamBlock::destroy(m_waving);
        vxgl::CShaderParamBlock::destroy(m_water);
        for (auto* table : m_other)
            vxgl::CShaderParamBlock::destroy(table);
        m_manager->release();
        RecorderFixture::TearDown();
    }
    // The stream and the pointer array live just for this call, so the loader may use them until
    // it returns; the tables themselves belong to the fixture.
    vxgl::CScene* loadBytes(const std::vector<uint8_t>& bytes, std::vector<vxgl::CShaderParamBlock*> tables = {}) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return vxgl::loadScene(&stream, m_recorder, &m_allocator, uint32_t(tables.size()), tables.data());
    }
    // Builds a scene with a single entry and fills in a valid shader file whatever the caller
    // passed. A null result therefore comes from the slot, the type name, the mapper kind or the
    // tables.
    vxgl::CScene* load(shaderfile::SceneEntry entry, uint32_t kind = 0, uint32_t flags = 0,
                       std::vector<vxgl::CShaderParamBlock*> tables = {}) {
        shaderfile::SceneFileDesc desc;
        desc.mapperKind = kind;
        desc.flags = flags;
        entry.shaderFile = sceneShaderBytes();
        desc.entries.push_back(entry);
        return loadBytes(shaderfile::writeSceneFile(desc), std::move(tables));
    }
    // Collects the tables from the shader's four positions in order and leaves out empty ones, so
    // a comparison checks which tables are held and their order, but not gaps between them.
    static std::vector<vxgl::CShaderParamBlock*> stageTables(const vxgl::CShader* shader) {
        std::vector<vxgl::CShaderParamBlock*> tables;
        for (uint32_t k = 0; k < 4; ++k) {
            if (shader->getStageParameterTable(k) != nullptr)
                tables.push_back(shader->getStageParameterTable(k));
        }
        return tables;
    }

    vxgl::CShaderStateManager* m_manager = nullptr;
    vxgl::CShaderParamBlock* m_waving = nullptr;
    vxgl::CShaderParamBlock* m_water = nullptr;
    // Five, one more than the four positions a shader has, to make an overfull list possible.
    vxgl::CShaderParamBlock* m_other[5] = {};
    size_t m_baseline = 0;
};

} // namespace

TEST_F(SceneFileTest, SlotHashesAndTypeNames) {
    EXPECT_EQ(vxgl::hashName("STD", 33), 0x00202EF0u);
    EXPECT_EQ(vxgl::hashName("SMGRASS", 33), 0x4836BBD7u);
    EXPECT_EQ(vxgl::hashName("CWATER2", 33), 0xB636B2A5u);
    // The part from the dash on plays no role: both names give the same shader type and the same
    // slot hash.
    for (const char* name : {"STD", "STD-body"}) {
        vxgl::CScene* scene = load({7, name, {}});
        ASSERT_NE(scene, nullptr) << name;
        vxgl::CShader* shader = scene->getShader(7);
        ASSERT_NE(shader, nullptr);
        EXPECT_NE(dynamic_cast<vxgl::CStandardShader*>(shader), nullptr);
        EXPECT_EQ(scene->getSlotHash(7), 0x00202EF0u) << name;
        EXPECT_EQ(shader->getRefCount(), 1) << "the scene's reference only";
        scene->release();
    }
    // A 16-character name has no terminator in its field; it is hashed within the field.
    vxgl::CScene* full = load({1, "STD-0123456789ab", {}});
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getSlotHash(1), 0x00202EF0u);
    full->release();
    EXPECT_EQ(load({1, "NOPE", {}}), nullptr);
    // 256 is the first slot number past the end.
    EXPECT_EQ(load({256, "STD", {}}), nullptr) << "slots stop at 255";
}

TEST_F(SceneFileTest, MapperKindsAndShadowTypes) {
    struct Case {
        uint32_t kind;
        int32_t mapper; // -1: none
    };
    shaderfile::SceneFileDesc empty;
    // The kind in the file is not the mapper's own number: 3 gives 2 and 8 gives 6. Kinds 4, 5 and
    // 9 give no mapper, and an empty scene loads all the same.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 2}, Case{4, -1}, Case{5, -1}, Case{8, 6}, Case{9, -1}}) {
        empty.mapperKind = c.kind;
        vxgl::CScene* scene = loadBytes(shaderfile::writeSceneFile(empty));
        ASSERT_NE(scene, nullptr) << "an empty scene of kind " << c.kind;
        if (c.mapper < 0) {
            EXPECT_EQ(scene->getShadowMapper(), nullptr);
        } else {
            ASSERT_NE(scene->getShadowMapper(), nullptr);
            EXPECT_EQ(scene->getShadowMapper()->getMapperKind(), c.mapper);
            EXPECT_EQ(scene->getShadowMapper()->getRefCount(), 1) << "only the scene holds it";
        }
        scene->release();
    }
    // Kind 4 was accepted for the empty scene above; it fails here because this shader type needs
    // the mapper.
    EXPECT_EQ(load({0, "SM", {}}, 4), nullptr) << "a shadow type without a mapper";
    vxgl::CScene* scene = load({0, "SMLEAF", {}}, 2, 0, {m_waving});
    ASSERT_NE(scene, nullptr);
    vxgl::CShader* shader = scene->getShader(0);
    EXPECT_NE(dynamic_cast<vxgl::CWavingAnimationShadowMapShader*>(shader), nullptr);
    // The table passed in comes first and the mapper's own table follows it.
    EXPECT_EQ(stageTables(shader),
              (std::vector<vxgl::CShaderParamBlock*>{m_waving, scene->getShadowMapper()->getParameterTable()}));
    EXPECT_EQ(scene->getShadowMapper()->getRefCount(), 2) << "the scene's and the shader's";
    scene->release();
}

TEST_F(SceneFileTest, TablesReachTheirListsWithTheFlags) {
    // Of three tables just the water table arrives: without flags the waving table is not handed
    // on, and the hair table does not belong to this type's list.
    vxgl::CScene* scene = load({0, "CWATER", {}}, 9, 0, {m_other[0], m_waving, m_water});
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(stageTables(scene->getShader(0)), std::vector<vxgl::CShaderParamBlock*>{m_water});
    scene->release();
    for (const char* name : {"CWATER", "STD", "LEAF"}) {
        // Flag bit 0 adds the waving table to the lists of all three types tried here.
        scene = load({0, name, {}}, 9, 1, {m_other[0], m_waving, m_water});
        ASSERT_NE(scene, nullptr) << name;
        const auto tables = stageTables(scene->getShader(0));
        EXPECT_NE(std::find(tables.begin(), tables.end(), m_waving), tables.end()) << name << " with flag bit 0";
        scene->release();
    }
    // Flags 3 set bits 0 and 1, and the standard shader then holds all three tables in the order
    // they were passed.
    scene = load({0, "STD", {}}, 9, 3, {m_other[0], m_waving, m_water});
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(stageTables(scene->getShader(0)),
              (std::vector<vxgl::CShaderParamBlock*>{m_other[0], m_waving, m_water}));
    scene->release();
    // The standard type takes tables of the other group even with no flags set, so five of them
    // exceed its four positions and the whole load fails.
    EXPECT_EQ(load({0, "STD", {}}, 9, 0, {m_other[0], m_other[1], m_other[2], m_other[3], m_other[4]}), nullptr)
        << "five other tables are more than a shader holds";
    scene = load({0, "LEAF", {}}, 9, 0, {m_other[0], m_other[1], m_other[2], m_other[3], m_other[4]});
    ASSERT_NE(scene, nullptr) << "the waving list holds none of them";
    scene->release();
}

TEST_F(SceneFileTest, DamagedFilesFailAndReleaseTheScene) {
    shaderfile::SceneFileDesc desc;
    desc.entries = {sceneEntry(0, "STD"), sceneEntry(1, "SKN"), sceneEntry(2, "HAIR")};
    // The skin shader makes its blur quad on the process's device.
    const shadertest::ScopedGraphicsDevice device(&m_allocator);
    ASSERT_NE(device.get(), nullptr);
    std::vector<uint8_t> good = shaderfile::writeSceneFile(desc);
    // Loading the intact file first shows that the failures below come from the damage alone.
    vxgl::CScene* scene = loadBytes(good);
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(dynamic_cast<vxgl::CSkinShader*>(scene->getShader(1)), nullptr);
    scene->release();

    // Changes just the description; the bytes in good are already written, so the later cases
    // still start from an intact file.
    desc.version = "1000";
    EXPECT_EQ(loadBytes(shaderfile::writeSceneFile(desc)), nullptr) << "version 1000";
    // The first two cuts end before offset 64 and the third falls inside the four-byte word there.
    // The last drops a single byte at the end of the third entry, when two entries have been read
    // and have to be released again.
    for (size_t cut : {size_t(10), size_t(50), size_t(66), good.size() - 1}) {
        EXPECT_EQ(loadBytes(std::vector<uint8_t>(good.begin(), good.begin() + long(cut))), nullptr)
            << "cut at " << cut;
    }
    std::vector<uint8_t> huge = good;
    // With four-byte elements this count comes to 2^32 bytes, which a 32-bit length would wrap to
    // zero and so accept.
    const uint32_t many = 0x40000000;
    std::memcpy(huge.data() + 64, &many, 4);
    EXPECT_EQ(loadBytes(huge), nullptr) << "a skipped table past the stream";
    std::vector<uint8_t> badShader = good;
    // The scene's own structure stays intact, so the failure has to pass from the embedded shader
    // file up to loadScene. The offset starts at 68, just past the word at 64.
    badShader[68 + 12 + 20] = 'X'; // the first entry's shader-file magic
    EXPECT_EQ(loadBytes(badShader), nullptr);
}
