// Entry 0's textures over a shader table of real shaders: each record's texture goes into its slot
// and under its name onto the table's general shaders, the three shared character textures follow
// with their images clamped and go by usage kind onto the physically based rows and row 67, a
// filled slot keeps its texture, and a file that cannot be queued or a quit stops the steps.
#include "../../../vxgl/accessory/AccessoryTestSupport.h"

#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "../GameModeTestSupport.h"
#include "TestTextures.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/shader/ShaderTypes.h"
#include "core/dataload/DataLoadTable.h"
#include "core/gamemode/GameHost.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/shader/GeneralShader.h"

namespace {

constexpr const char* kSharedFiles[] = {"Shader/texture/School_Chara_outline.g1t", "Shader/texture/School_Chara_rmp.g1t",
                                        "Shader/texture/School_Chara_Highlight.g1t"};
constexpr uint64_t kWrapKey = 0x00309400;  // U, V and W wrap; linear filters

// The queue the tests give entry 0: a settled entry holding the texture set named for the path,
// or null for the refused path.
struct FakeTextureQueue {
    std::map<std::string, vxgl::CDX11TexContext*> sets;
    std::deque<ambrix::AXResourceHandle> handles;
    std::vector<std::string> queued;
    std::string refused;
};
FakeTextureQueue* g_queue = nullptr;

ambrix::AXResourceHandle* fakeQueue(const char* path) {
    g_queue->queued.emplace_back(path);
    if (g_queue->refused == path)
        return nullptr;
    ambrix::AXResourceHandle& handle = g_queue->handles.emplace_back(1, uint32_t(g_queue->handles.size() + 1));
    vxgl::CDX11TexContext* set = g_queue->sets[path];
    if (set != nullptr)
        set->addRef();  // the entry's own reference, dropped when its count reaches 0
    handle.setResource(set);
    handle.setState(ambrix::AXResourceHandle::kStateDone);
    return &handle;
}

class ShaderParamTexturesTest : public accessorytest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        ASSERT_NE(m_textureDevice.get(), nullptr);
        g_queue = &m_queue;
        DataLoadTable::setTextureQueue(&fakeQueue);
        setGameHost(&m_host);
        for (const char* path : {"ramp.g1t", "rim.g1t", kSharedFiles[0], kSharedFiles[1], kSharedFiles[2]})
            m_queue.sets[path] = textureSet();
    }
    void TearDown() override {
        forgetTable();
        for (vxgl::CShader* shader : m_shaders)
            shader->release();
        m_shaders.clear();
        for (auto& [path, set] : m_queue.sets)
            set->release();
        setGameHost(nullptr);
        DataLoadTable::setTextureQueue(nullptr);
        g_queue = nullptr;
        MaterialFixture::TearDown();
    }
    // The rows go first (the shaders are the fixture's), then the slots' entries and with them
    // their references on the sets.
    void forgetTable() {
        ambrix::shaderTableEntries().clear();
        for (ambrix::AXResourceHandle& handle : m_rows)
            handle.setResource(nullptr);
        DataLoadTable::resetShaderParams();
    }
    vxgl::CDX11TexContext* textureSet() {
        vxgl::CDX11TexContextMaster* master = m_textureDevice->createTexContextMaster(2, 0);
        vxgl::CDX11TexContext* set = m_textureDevice->createBoundTexContext(master, 2);
        master->release();
        for (int32_t image = 0; image < set->getCount(); ++image)
            set->getEntry(image)->samplerKey = kWrapKey;
        return set;
    }
    vxgl::CDX11TexContext* set(const std::string& path) { return m_queue.sets[path]; }
    // The character toon class over a file whose general section names the two record textures.
    vxgl::CGeneralShader* toon() {
        shaderfile::ShaderFileDesc desc = accessorytest::materialDesc({}, {}, {{2, 1}, {3, 2}});
        desc.hasDefaults = true;
        desc.textureItems = {{"g_Ramp", 1, 2, 0, 0, -1}, {"g_Rim", 1, 3, 0, 0, -1}};
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        vxgl::CShader* shader = vxgl::createShader<ambrix::CCorvaneToonShaderFU_2Pass>(
            m_recorder, file, 0, nullptr, &m_allocator, false, m_manager);
        if (shader != nullptr)
            m_shaders.push_back(shader);
        return dynamic_cast<vxgl::CGeneralShader*>(shader);
    }
    vxgl::CShader* ramped() { return make({accessorytest::block("IndexedRamp", {{"Mode", 3}})}); }
    // Table rows {position, shader, Type}; the rows between hold no shader.
    void table(size_t rows, const std::vector<std::tuple<size_t, vxgl::CShader*, int32_t>>& shaders) {
        std::vector<ambrix::ShaderTableEntry>& entries = ambrix::shaderTableEntries();
        entries.assign(rows, ambrix::ShaderTableEntry{});
        m_rows.clear();
        for (const auto& [position, shader, type] : shaders) {
            ambrix::AXResourceHandle& handle = m_rows.emplace_back(0, uint32_t(100 + position));
            handle.setResource(shader);
            entries[position].handle = &handle;
            entries[position].kind = type;
            entries[position].position = int32_t(position);
        }
    }
    static std::vector<DataLoadTable::ShaderParamRecord> records() {
        return {{"g_Ramp", "ramp.g1t"}, {"g_Nothing", "rim.g1t"}};
    }

    testsupport::TestGraphicsDevice m_textureDevice;
    FakeTextureQueue m_queue;
    modetest::RecordingHost m_host;
    std::deque<ambrix::AXResourceHandle> m_rows;
};

TEST_F(ShaderParamTexturesTest, RecordTexturesGoByNameAndTheSharedOnesByKindOntoTheirRows) {
    vxgl::CGeneralShader* chara = toon();
    vxgl::CShader* physical = ramped();       // a Type 8 row
    vxgl::CShader* deferred = ramped();       // a Type 14 row
    vxgl::CShader* otherType = ramped();      // a Type 1 row: not physically based
    vxgl::CShader* sixtySeventh = ramped();   // row 67, whatever its Type
    for (vxgl::CShader* shader : {static_cast<vxgl::CShader*>(chara), physical, deferred, otherType, sixtySeventh})
        ASSERT_NE(shader, nullptr);
    table(68, {{0, chara, 0}, {3, physical, 8}, {4, deferred, 14}, {5, otherType, 1}, {67, sixtySeventh, 1}});
    const int32_t rampBefore = set(kSharedFiles[1])->getRefCount();

    ASSERT_TRUE(DataLoadTable::loadShaderTextures(records()));

    EXPECT_EQ(m_queue.queued, (std::vector<std::string>{"ramp.g1t", "rim.g1t", kSharedFiles[0], kSharedFiles[1],
                                                         kSharedFiles[2]}))
        << "the records' slots first, then the shared textures in order";
    for (int32_t slot = 0; slot < 5; ++slot)
        EXPECT_EQ(DataLoadTable::getShaderTexture(slot), &m_queue.handles[size_t(slot)]) << slot;
    EXPECT_EQ(DataLoadTable::getShaderTexture(5), nullptr);
    // The named item takes image 0 of its texture, with the reference on the texture; a record
    // whose name no item carries binds nothing.
    EXPECT_EQ(chara->getItemTexture(0), set("ramp.g1t"));
    EXPECT_EQ(chara->getItemBinding(0), set("ramp.g1t")->getEntry(0));
    EXPECT_EQ(chara->getItemTexture(1), nullptr);
    // Beside its slot's entry, the ramp is held by the two physically based rows and row 67, not
    // by the Type 1 row.
    EXPECT_EQ(set(kSharedFiles[1])->getRefCount(), rampBefore + 1 + 3);
    EXPECT_EQ(DataLoadTable::getShaderTextureSummary().loaded, 5);
    EXPECT_EQ(DataLoadTable::getShaderTextureSummary().boundByName, 1);
    // Every image of a shared texture clamps in U and V, its other sampler bits kept; the
    // records' textures keep their keys.
    for (const char* shared : kSharedFiles)
        for (int32_t image = 0; image < 2; ++image)
            EXPECT_EQ(set(shared)->getEntry(image)->samplerKey, (kWrapKey & ~uint64_t(0xF)) | 0x5) << shared << image;
    EXPECT_EQ(set("ramp.g1t")->getEntry(0)->samplerKey, kWrapKey);
}

TEST_F(ShaderParamTexturesTest, AFilledSlotKeepsItsTextureAndIsBoundAgain) {
    vxgl::CGeneralShader* chara = toon();
    ASSERT_NE(chara, nullptr);
    table(1, {{0, chara, 0}});
    ASSERT_TRUE(DataLoadTable::loadShaderTextures(records()));
    chara->setTextureFromSet("g_Ramp", nullptr, 0);

    ASSERT_TRUE(DataLoadTable::loadShaderTextures(records()));
    EXPECT_EQ(m_queue.queued.size(), 5u) << "no file is queued twice";
    EXPECT_EQ(chara->getItemTexture(0), set("ramp.g1t"));
}

TEST_F(ShaderParamTexturesTest, AFileThatCannotBeQueuedOrAQuitStopsTheSteps) {
    struct Case {
        const char* label;
        std::string refused;
        int quitAfterChecks;
        size_t queued;  // files asked for before the stop
    };
    const Case cases[] = {
        {"a record's file refused", "rim.g1t", -1, 2},
        {"a shared file refused", kSharedFiles[1], -1, 4},
        {"a quit after the first texture", "", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        vxgl::CGeneralShader* chara = toon();
        ASSERT_NE(chara, nullptr);
        table(1, {{0, chara, 0}});
        m_queue.queued.clear();
        m_queue.refused = c.refused;
        m_host.quitChecks = 0;
        m_host.quitAfterChecks = c.quitAfterChecks;

        EXPECT_FALSE(DataLoadTable::loadShaderTextures(records()));
        EXPECT_EQ(m_queue.queued.size(), c.queued);
        EXPECT_EQ(DataLoadTable::getShaderTexture(int32_t(c.queued)), nullptr) << "nothing after the stop";
        forgetTable();
    }
}

} // namespace
