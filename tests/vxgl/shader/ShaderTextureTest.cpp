// Texture binding of the shader base: list textures by position, the special slot, registered
// entries through the pass's texture-slot block, the shadow provider's textures and slot names,
// the clamps on counts and slots from data, and what end leaves behind.
#include "ShaderTestSupport.h"

#include "../dx11/RecorderTestSupport.h"

#include "vxgl/dx11/TextureSet.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shadow/ShadowMapper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

using vxgl::S_MATERIAL_TEXTURE_LIST;
using vxgl::S_TEXTURE_DATA;

// A texture context over eight records whose sampler keys tell them apart; the test keeps a
// reference, so the shader's releases never destroy it.
class TestTextures {
public:
    // The context is built by placement new in m_memory. The added reference gives the count of 1
    // that the tests measure against: 2 while a shader holds the context, 1 again after its end.
    TestTextures() {
        m_context = new (m_memory) vxgl::CDX11TexContext(nullptr, nullptr, 8);
        m_context->addRef();
        for (int i = 0; i < 8; ++i) {
            m_records[i] = S_TEXTURE_DATA{};
            // Keys run from 0x100 to 0x107, one for each record. The entries hold pointers, so a
            // test can tell which texture was bound by comparing addresses with record(i).
            m_records[i].samplerKey = 0x100 + uint64_t(i);
            m_context->getEntries()[i] = &m_records[i];
        }
    }
    // The context lives inside this object and not on the heap, so its destructor is called by
    // hand and nothing is freed.
    ~TestTextures() { m_context->~CDX11TexContext(); }
    vxgl::CDX11TexContext* get() const { return m_context; }
    const S_TEXTURE_DATA* record(int i) const { return &m_records[i]; }

private:
    // Room for the context and, behind it, one pointer for each of the eight entries. The
    // constructor's count of 8 and this size have to change together.
    alignas(16) uint8_t m_memory[sizeof(vxgl::CDX11TexContext) + 8 * sizeof(void*)];
    vxgl::CDX11TexContext* m_context;
    S_TEXTURE_DATA m_records[8];
};

// Stands in for the shadow mapper: it counts the calls that prepare a receiver and hands out the
// addresses of its own textures, so a bound slot can be matched by pointer. The index is not
// checked and must stay below 4.
class TestShadowProvider final : public vxgl::CShadowMapper {
public:
    void setupReceiverShader(vxgl::CShader*) override { ++prepared; }
    const S_TEXTURE_DATA* getShadowTexture(uint32_t i) const override { return &shadows[i]; }
    const S_TEXTURE_DATA* getJitterTexture() const override { return &jitter; }
    int prepared = 0;
    S_TEXTURE_DATA shadows[4] = {};
    S_TEXTURE_DATA jitter{};
};

// Fills all 16 entries whatever the counts say, so a shader that reads past its counts binds a
// real texture and the test notices. Entry 9, for example, names texture 1 and coordinate set 0.
// The usage codes stay 0 until a test sets them.
S_MATERIAL_TEXTURE_LIST textureList(uint16_t primary, uint16_t total, int16_t special) {
    S_MATERIAL_TEXTURE_LIST list{};
    list.primaryCount = primary;
    list.totalCount = total;
    list.specialIndex = special;
    for (uint16_t i = 0; i < 16; ++i) {
        list.entries[i].textureIndex = uint16_t(i % 8);
        list.entries[i].coordinateSet = uint16_t(i % 3);
    }
    return list;
}

// The layout's value pairs stay zero; only the flags and the stage count differ between these
// tests.
vxgl::S_TEXTURE_LAYOUT_RECORD layout(uint32_t flags, uint32_t stages) {
    vxgl::S_TEXTURE_LAYOUT_RECORD record{};
    record.flags = flags;
    record.stageCount = stages;
    return record;
}

class ShaderTextureTest : public dx11test::RecorderFixture {
protected:
    // The base fixture has to come first, because the manager is created on its recorder and
    // allocator. The state table carries the shadow provider, so it is filled in before any shader
    // is set up.
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        m_manager = vxgl::CShaderStateManager::create(m_recorder, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
        m_table.shadowProvider = &m_provider;
        m_manager->setStateTable(&m_table);
    }
    // Runs even when SetUp stopped early, hence the null check. The shader and the table are
    // detached before the manager is released, and the manager goes before the base takes down the
    // recorder it was created on.
    void TearDown() override {
        if (m_manager != nullptr) {
            m_manager->bindShader(nullptr);
            m_manager->setStateTable(nullptr);
            m_manager->release();
        }
        RecorderFixture::TearDown();
    }
    // A one-pass file with the given texture layout, light configuration and texture-slot block.
    bool setUpShader(shadertest::FileShader& shader, const vxgl::S_TEXTURE_LAYOUT_RECORD& textureLayout,
                     std::vector<int32_t> lightWords, shaderfile::TextureSlotBlock block = {}) {
        return setUpShader(shader, std::vector<vxgl::S_TEXTURE_LAYOUT_RECORD>{textureLayout},
                           std::move(lightWords), std::move(block));
    }
    // Writes a file with one vertex program, one pixel program and one light record, then one
    // technique for each layout, so that choosing layout i means choosing technique i. Answers
    // false when the file does not load or set-up fails, which lets callers assert on one result.
    bool setUpShader(shadertest::FileShader& shader,
                     const std::vector<vxgl::S_TEXTURE_LAYOUT_RECORD>& layouts,
                     std::vector<int32_t> lightWords, shaderfile::TextureSlotBlock block = {}) {
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.states[0].push_back(shaderfile::wordRecord(std::move(lightWords)));
        for (const vxgl::S_TEXTURE_LAYOUT_RECORD& textureLayout : layouts)
            desc.states[4].push_back(shaderfile::recordBytes(textureLayout));
        // A block without entries is left out of the file altogether, even if its extraSlots is
        // set.
        const bool hasBlock = !block.entries.empty();
        if (hasBlock)
            desc.blocks.push_back(block);
        // Every technique uses program 0 of both stages. The last field is the index of the
        // texture-slot block, or -1 when there is none.
        desc.techniques.assign(layouts.size(), {0, 0, -1, -1, -1, -1, hasBlock ? 0 : -1});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return false;
        const bool ok = shader.setUp(m_recorder, &m_allocator, file, m_manager);
        // The local reference is dropped whether or not set-up succeeded, so callers never have a
        // file to release.
        file->release();
        return ok;
    }

    vxgl::CShaderStateManager* m_manager = nullptr;
    vxgl::S_SHADER_STATE_TABLE m_table{};
    TestShadowProvider m_provider;
    TestTextures m_textures;
};

TEST_F(ShaderTextureTest, ListTexturesFillTheStagesAndTheSpecialSlot) {
    shadertest::FileShader shader;
    // Flag 0x20 adds the special slot straight after the stages: with 2 stages it is slot 2, and 3
    // slots are in use.
    ASSERT_TRUE(setUpShader(shader, layout(0x20, 2), {0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_STREQ(shader.getSlotName(0), "sStage0");
    EXPECT_STREQ(shader.getSlotName(1), "sStage1");
    EXPECT_STREQ(shader.getSlotName(2), "sSpMap");
    EXPECT_EQ(shader.getUsedSlotCount(), 3);

    // Three primary entries are offered to a layout with two stages, so entry 2 has nowhere to go.
    ASSERT_TRUE(shader.setTextureList(textureList(3, 3, -1), m_textures.get(), 0));
    EXPECT_EQ(m_textures.get()->getRefCount(), 2) << "the shader holds the context";
    ASSERT_TRUE(shader.begin());
    // The cursor is taken after begin, so the count below covers only what apply records.
    const uint32_t* from = m_recorder->getCursor();
    shader.apply();
    EXPECT_EQ(shader.getPixelTexture(0), m_textures.record(0));
    EXPECT_EQ(shader.getPixelTexture(1), m_textures.record(1));
    EXPECT_EQ(shader.getPixelTexture(2), nullptr)
        << "no special entry: slot N binds null; the third entry is not bound";
    // A slot beyond the used ones keeps the "unchanged" marker, which is different from null: null
    // is a binding, the marker means the slot was not touched.
    EXPECT_EQ(shader.getPixelTexture(3), vxgl::CShader::unchangedTexture());
    const std::vector<std::string> names = shadertest::commandNames(wordsSince(from));
    EXPECT_EQ(std::count(names.begin(), names.end(), "SHADER_RESOURCE"), 2)
        << "a null slot that was empty records nothing";

    // An index offset moves every entry; the special entry fills slot N.
    ASSERT_TRUE(shader.setTextureList(textureList(2, 3, 2), m_textures.get(), 1));
    // With offset 1, entry 0 reads texture 0 + 1 = 1, and the special entry 2 reads texture 2 + 1
    // = 3.
    shader.apply();
    EXPECT_EQ(shader.getPixelTexture(0), m_textures.record(1));
    EXPECT_EQ(shader.getPixelTexture(2), m_textures.record(3));

    shader.end();
    EXPECT_EQ(m_textures.get()->getRefCount(), 1) << "end gives the context back";
    // Applying after end must not reach for the context that was just given back; slot 0 becomes
    // null instead of keeping record 1.
    shader.apply();
    EXPECT_EQ(shader.getPixelTexture(0), nullptr) << "no material textures until a new list is set";
}

TEST_F(ShaderTextureTest, ShadowKindFourteenGivesThreeNamedSlotsFromTheProvider) {
    shadertest::FileShader shader;
    // Word 8: shadow textures with a jitter texture; word 9: kind 14.
    ASSERT_TRUE(setUpShader(shader, layout(0, 2), {0, 0, 0, 0, 0, 0, 0, 1, 5, 14}));
    // The layout has no special slot, so the shadow slots start right after the 2 stages: 2 to 4
    // for the shadow textures, 5 for the jitter texture, 6 in all.
    EXPECT_EQ(shader.getShadowSlotStart(), 2);
    EXPECT_EQ(shader.getShadowSlotCount(), 3);
    EXPECT_EQ(shader.getUsedSlotCount(), 6);
    EXPECT_STREQ(shader.getSlotName(2), "sShadow");
    EXPECT_STREQ(shader.getSlotName(3), "sShadow2");
    EXPECT_STREQ(shader.getSlotName(4), "sShadow3");
    EXPECT_STREQ(shader.getSlotName(5), "sJitter");
    ASSERT_TRUE(shader.setTextureList(textureList(2, 2, -1), m_textures.get(), 0));
    ASSERT_TRUE(shader.begin());
    EXPECT_EQ(m_provider.prepared, 1) << "the provider is told at begin";
    shader.apply();
    // Shadow texture i belongs in slot 2 + i, so a swapped order would show as a wrong address.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shader.getPixelTexture(2 + uint32_t(i)), &m_provider.shadows[i]);
    EXPECT_EQ(shader.getPixelTexture(5), &m_provider.jitter);
}

TEST_F(ShaderTextureTest, RegisteredEntriesBindThroughTheBlockAndBadSlotsGoToTheSink) {
    shaderfile::TextureSlotBlock block;
    block.extraSlots = 2;
    // An entry gives its code in the first table, its code in the second table, the texture slot,
    // the value slot and the sampler name. Codes 9 and 10 therefore both lead to slot 6, and the
    // coordinate set goes to value slot 3.
    block.entries.push_back({9, 10, 6, 3, "sNormal"});
    block.entries.push_back({17, 0, 40, 2, "sFar"});     // slot past the 16: sink
    block.entries.push_back({18, 0, 0x41, 12, "sDown"}); // 64 - 0x41 = -1: sink; value slot past 8
    shadertest::FileShader shader;
    ASSERT_TRUE(setUpShader(shader, layout(0x8, 1), {0, 0, 0, 0, 0, 0, 0, 1}, block));
    EXPECT_STREQ(shader.getSlotName(6), "sNormal");
    // The count comes from 1 + 2 and not from the highest slot named, so sNormal in slot 6 does
    // not raise it.
    EXPECT_EQ(shader.getUsedSlotCount(), 3) << "one stage and the block's two extra slots";
    const vxgl::S_TEXTURE_REGISTER_MAP& map = shader.getRegisterMap();
    EXPECT_EQ(map.empty, 0);
    EXPECT_EQ(map.highMark, 9) << "the value slot past 8 is stored as none (8), and every write counts: 8 plus one";
    EXPECT_EQ(map.tables[0][vxgl::textureRegisterIndex(9)].slot, 6);
    EXPECT_EQ(map.tables[1][vxgl::textureRegisterIndex(10)].slot, 6);
    // Slot 16 is the sink, one past the real slots 0 to 15. Bad slots from the file still get a
    // map entry but cannot reach a real binding.
    EXPECT_EQ(map.tables[0][vxgl::textureRegisterIndex(17)].slot, 16);
    EXPECT_EQ(map.tables[0][vxgl::textureRegisterIndex(18)].slot, 16);
    EXPECT_EQ(map.tables[0][vxgl::textureRegisterIndex(18)].valueSlot, 8);

    S_MATERIAL_TEXTURE_LIST list = textureList(1, 40, -1); // a total past the 16 entries
    // Entry 1 reaches slot 6 through code 9. Its texture and set are changed from the defaults 1
    // and 1 to 5 and 2, so the values checked below can only come from this entry.
    list.entries[1].firstCode = 9;
    list.entries[1].textureIndex = 5;
    list.entries[1].coordinateSet = 2;
    list.entries[2].firstCode = 0x7FFF; // no map entry
    ASSERT_TRUE(shader.setTextureList(list, m_textures.get(), 0));
    // The stored list is cut from 40 to the 16 entries the array holds, so later loops over
    // totalCount stay inside it.
    EXPECT_EQ(shader.getTextureList().totalCount, 16u);
    ASSERT_TRUE(shader.begin());
    shader.updateTextureBindings(); // apply's texture step, before the commit uploads the rows
    EXPECT_EQ(shader.getPixelTexture(6), m_textures.record(5));
    EXPECT_EQ(shader.getCoordinateSets()[3], 2.0f);
    const float* texIdx = m_manager->getTextureIndexStorage();
    EXPECT_EQ(texIdx[3], 2.0f) << "layout flag 0x8: the coordinate sets reach texIdx";
    // The row is marked changed so that the next commit sends it; this can be seen only while no
    // commit has run.
    EXPECT_TRUE(m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_GENERAL)
                    ->isDirty(vxgl::CShaderStateManager::ROW_TEX_IDX));
}

TEST_F(ShaderTextureTest, TheTextureListChoosesTheLayoutVariant) {
    shadertest::FileShader shader;
    // Three variants: a plain one, one with the special slot (0x20) and one for the second render
    // mode (0x800). The selection index equals the position in this list.
    ASSERT_TRUE(
        setUpShader(shader, {layout(0, 1), layout(0x20, 1), layout(0x800, 1)}, {0, 0, 0, 0, 0, 0, 0, 1}));
    using M = vxgl::CShaderStateManager;
    const vxgl::CShaderParamBlock* general = m_manager->getBlock(M::BLOCK_GENERAL);
    // Reads the row anew at each call, so it shows what the latest setTextureList wrote.
    auto stageNum = [&] {
        return reinterpret_cast<const float*>(general->row(M::ROW_STAGE_NUM).elements())[0];
    };

    EXPECT_TRUE(shader.setTextureList(textureList(1, 1, -1), m_textures.get(), 0));
    EXPECT_EQ(shader.getSelection(4), 0) << "the first layout fits: no scan";
    EXPECT_EQ(stageNum(), 1.0f);
    // One primary entry plus a special one at index 1. The return value tells whether the layout
    // fits exactly; a layout is selected either way, so a false result still leaves the shader
    // usable.
    S_MATERIAL_TEXTURE_LIST special = textureList(1, 2, 1);
    special.entries[1].coordinateSet = 3;
    EXPECT_FALSE(shader.setTextureList(special, m_textures.get(), 0))
        << "no layout gives the sphere map its own set";
    EXPECT_EQ(shader.getSelection(4), 1) << "the best one still chosen";
    special.entries[1].coordinateSet = 0;
    EXPECT_TRUE(shader.setTextureList(special, m_textures.get(), 0));
    EXPECT_EQ(shader.getSelection(4), 1) << "a special texture needs the layout with its own slot";
    EXPECT_STREQ(shader.getSlotName(1), "sSpMap");
    // The render mode is read from the recorder when the list is set, so the same plain list that
    // chose layout 0 earlier now chooses layout 2.
    m_recorder->setRenderModeByte(1);
    EXPECT_TRUE(shader.setTextureList(textureList(1, 1, -1), m_textures.get(), 0));
    EXPECT_EQ(shader.getSelection(4), 2) << "the second render mode's variant";
    EXPECT_NE(shader.getFlags() & vxgl::CShader::FLAG_RENDER_MODE, 0u);
    EXPECT_TRUE(shader.setTextureList(textureList(1, 1, -1), nullptr, 0));
    EXPECT_EQ(stageNum(), 0.0f) << "no texture context";
    m_recorder->setRenderModeByte(0);
}

TEST_F(ShaderTextureTest, LayoutAwareShadersFillSlotsFromTheUsageCodes) {
    shadertest::FileShader shader;
    ASSERT_TRUE(setUpShader(shader, layout(0x100, 2), {0, 0, 0, 0, 0, 0, 0, 1}));
    // The flag is added to the bits set-up left, so those are kept.
    shader.setFlags(shader.getFlags() | vxgl::CShader::FLAG_LAYOUT_AWARE);
    // Only one entry is primary and the layout has two stages, yet three textures are bound: with
    // this flag the usage codes of all four entries decide, not those two counts.
    S_MATERIAL_TEXTURE_LIST list = textureList(1, 4, -1);
    list.entries[0].secondCode = 4;
    for (int i = 1; i < 3; ++i) {
        list.entries[i].secondCode = 1;
        list.entries[i].secondBlend = 4;
    }
    list.entries[3].secondCode = 2; // not a stage texture
    ASSERT_TRUE(shader.setTextureList(list, m_textures.get(), 0));
    ASSERT_TRUE(shader.begin());
    shader.updateTextureBindings();
    EXPECT_EQ(shader.getBoundSlotCount(), 3);
    // Slots are filled in list order. Entry 3 is skipped, so slot 3 stays untouched.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(shader.getPixelTexture(i), m_textures.record(int(i)));
    EXPECT_EQ(shader.getPixelTexture(3), vxgl::CShader::unchangedTexture());
    using M = vxgl::CShaderStateManager;
    const vxgl::CShaderParamBlock* general = m_manager->getBlock(M::BLOCK_GENERAL);
    EXPECT_EQ(reinterpret_cast<const float*>(general->row(M::ROW_STAGE_NUM).elements())[0], 3.0f);
    const uint32_t sphere[4] = {0xBF810204u, 0x3FFF0000u, 0, 0x40008102u};
    // The row is compared bit for bit, as its words are patterns and not values to compare as
    // floats.
    EXPECT_EQ(std::memcmp(general->row(M::ROW_SA_MAP).elements(), sphere, 16), 0)
        << "usage 4's sphere address map";

    // An earlier list with three textures is still in place here, so this also shows that the
    // bound count and the stage number fall back to 0.
    ASSERT_TRUE(shader.setTextureList(textureList(0, 0, -1), m_textures.get(), 0));
    shader.updateTextureBindings();
    EXPECT_EQ(shader.getBoundSlotCount(), 0) << "an empty list binds nothing";
    EXPECT_EQ(reinterpret_cast<const float*>(general->row(M::ROW_STAGE_NUM).elements())[0], 0.0f);
}

} // namespace
