// The general shader: rows from the file's parameter records behind the class's own, their data
// areas and initial values, and texture items placed by usage kind, name and pass.
#include "ShaderTestSupport.h"
#include "vxgl/VxglProbe.h"

#include "../dx11/RecorderTestSupport.h"

#include "vxgl/shader/GeneralShader.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const vxgl::S_PARAM_ROW_DESC kGeneralClassRows[] = {{"vColor", 0x02, vxgl::PARAM_TYPE_FLOAT4, 0, 0}};
const vxgl::S_PARAM_SET_DESC kGeneralClass = {nullptr, 0, 1, kGeneralClassRows};

// A general shader with one row of its own, as the classes built on it have.
class ColouredGeneralShader : public vxgl::CGeneralShader {
public:
    // Supplies the one class row, which takes index 0, so rows from the file start at index 1.
    static const vxgl::S_PARAM_SET_DESC* getParameterDescription() { return &kGeneralClass; }
};

// Holds a reference of the test's own from construction. The count therefore stays at 1 or more
// when the shader lets go, and the test can still read it and delete the object itself.
class CountedTexture final : public vxgl::CResource {
public:
    CountedTexture() { addRef(); }
};

shaderfile::ShaderFileDesc generalDesc() {
    shaderfile::ShaderFileDesc desc;
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    // The ids 21 to 24 tie this block to the texture items below, which name them in their third
    // field; the tests find the pixel registers through the same ids.
    desc.blocks.push_back({0, {{21, 0, 1, 0, "sA"}, {22, 0, 2, 0, "sB"}, {23, 0, 3, 0, "sC"}, {24, 0, 4, 0, "sD"}}});
    desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
    desc.hasDefaults = true;
    // Seven records of which four become rows: vColor already exists in the class, hidden has 8 in
    // its second field and unknownType has type 9. With the class row that makes 1 + 4 = 5 rows.
    desc.defaults = {
        {"vColor", 0, 4, 0, {9, 9, 9, 9}},  // the class's row: not added
        {"fArr", 0x02, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"nQuad", 0, 5, 4, {1.5f, 2.5f, -3.7f, 4}},
        {"nTrunc", 0, 5, 0, {2.9f}},
        {"hidden", 8, 1, 0, {1}},
        {"unknownType", 0, 9, 0, {1}},
        {"mSingle", 0, 7, 0, {1, 2, 3, 4}},
    };
    // The second field selects passes by bit: 1 covers pass 0, while the 2 of pass1Only leaves
    // pass 0 out. The fourth field is the usage kind, shared as 6 by the first two items.
    desc.textureItems = {
        {"albedo", 1, 21, 6, 0, -1},
        {"detail", 1, 22, 6, 0, -1},
        {"fixedSlot", 1, 23, 0, 0, 3},
        {"pass1Only", 2, 24, 0, 0, -1},
    };
    return desc;
}

// Reads the n-th four-byte element of a row. The row must be a found index: the -1 that
// getParamIndex gives for a missing name would turn into 4294967295 in the cast.
float generalRowFloat(const vxgl::CShaderParamBlock* table, int32_t row, uint32_t n) {
    float f;
    std::memcpy(&f, table->row(uint32_t(row)).elements() + 4 * n, 4);
    return f;
}

int32_t generalRowInt(const vxgl::CShaderParamBlock* table, int32_t row, uint32_t n) {
    int32_t v;
    std::memcpy(&v, table->row(uint32_t(row)).elements() + 4 * n, 4);
    return v;
}

class GeneralShaderTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        m_manager = vxgl::CShaderStateManager::create(m_recorder, &m_allocator);
    }
    // The manager was made from the recorder and the allocator, so it is released before the base
    // fixture takes its own state down.
    void TearDown() override {
        m_manager->release();
        RecorderFixture::TearDown();
    }
    // Returns null when the shader cannot be created. No handle to the loaded file is kept here,
    // so a caller just releases the shader.
    template <class T = ColouredGeneralShader>
    T* make(const shaderfile::ShaderFileDesc& desc) {
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        return static_cast<T*>(
            vxgl::createShader<T>(m_recorder, file, 0, nullptr, &m_allocator, true, m_manager));
    }
    vxgl::CShaderStateManager* m_manager = nullptr;
};

} // namespace

TEST_F(GeneralShaderTest, FileRowsFollowTheClassRowsWithTheirAreasAndValues) {
    // Counted after SetUp, so the manager's blocks are part of the baseline and the final
    // comparison covers just the shader and its file.
    const size_t before = m_allocator.liveBlocks();
    ColouredGeneralShader* shader = make(generalDesc());
    ASSERT_NE(shader, nullptr);
    const vxgl::CShaderParamBlock* table = shader->getParameterTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount, 5u) << "the class row, then four of the seven records";
    EXPECT_EQ(shader->getFileRowDescription().firstRow, 1u);
    EXPECT_EQ(shader->getParamIndex("vColor"), 0) << "the class row keeps its place";
    // The file's record for vColor holds 9s, so a zero here shows that the duplicate neither adds
    // a row nor overwrites the value.
    EXPECT_EQ(generalRowFloat(table, 0, 0), 0.0f) << "and its value";
    EXPECT_EQ(shader->getParamIndex("hidden"), -1);
    EXPECT_EQ(shader->getParamIndex("unknownType"), -1) << "a type outside 1-7 is skipped";

    const int32_t arr = shader->getParamIndex("fArr");
    ASSERT_EQ(arr, 1);
    EXPECT_TRUE(table->row(1).hasStorage());
    EXPECT_EQ(VxglProbe::sizeWord(table->row(1)), 32u) << "two float4 in a data area";
    // Index 5 is the second component of the second float4, so this also shows that both elements
    // were copied without a gap.
    EXPECT_EQ(generalRowFloat(table, arr, 5), 6.0f);
    EXPECT_EQ(table->row(1).stageIndex[1], -1) << "absence bit 1: no pixel stage";
    EXPECT_GE(table->row(1).stageIndex[0], 0);

    const int32_t quad = shader->getParamIndex("nQuad");
    EXPECT_FALSE(table->row(uint32_t(quad)).hasStorage()) << "four ints live in the row";
    // Conversion goes toward zero: -3.7 becomes -3, where rounding down would give -4.
    EXPECT_EQ(generalRowInt(table, quad, 2), -3);
    EXPECT_EQ(generalRowInt(table, shader->getParamIndex("nTrunc"), 0), 2) << "2.9 truncated";
    const int32_t matrix = shader->getParamIndex("mSingle");
    EXPECT_TRUE(table->row(uint32_t(matrix)).hasStorage());
    // The record supplies just four floats. Element 12 opens the fourth matrix row (3 * 4), so
    // finding 1 there and 4 at element 15 shows the same four values repeated in the last row.
    EXPECT_EQ(generalRowFloat(table, matrix, 12), 1.0f) << "each matrix row takes the first four floats";
    EXPECT_EQ(generalRowFloat(table, matrix, 15), 4.0f);
    shader->release();
    EXPECT_EQ(m_allocator.liveBlocks(), before);
}

TEST_F(GeneralShaderTest, TexturesByKindNameAndPass) {
    ColouredGeneralShader* shader = make(generalDesc());
    ASSERT_NE(shader, nullptr);
    vxgl::S_TEXTURE_DATA a{}, b{}, c{};
    auto* shared = new CountedTexture;
    auto* named = new CountedTexture;
    shader->setTexture(6, &a, shared);
    EXPECT_EQ(shader->getItemBinding(0), &a);
    EXPECT_EQ(shader->getItemBinding(1), &a) << "both items carry kind 6";
    // One reference from the test and one for each of the two items that took the texture.
    EXPECT_EQ(shared->getRefCount(), 3);
    // The result says whether an item of that name exists, not whether the texture will be placed:
    // both calls succeed although neither binding reaches its pixel slot below.
    EXPECT_TRUE(shader->setTextureByName("fixedSlot", named, &b));
    EXPECT_TRUE(shader->setTextureByName("pass1Only", named, &c));
    EXPECT_FALSE(shader->setTextureByName("nothing", named, &c));
    EXPECT_FALSE(shader->setTextureFromSet("nothing", nullptr, 0));
    ASSERT_TRUE(shader->begin());
    ASSERT_TRUE(shader->setPass(0));
    shader->apply();
    // Which items are placed depends on the pass, so the slots are read after begin, setPass and
    // apply have run in that order.
    EXPECT_EQ(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(21))), &a);
    EXPECT_EQ(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(22))), &a);
    EXPECT_NE(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(23))), &b) << "a slot without 0x100";
    EXPECT_NE(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(24))), &c) << "not used in pass 0";
    shader->end();
    shader->release();
    // The shader must be gone before the counts are read, and the textures are deleted last
    // because the shader's items referred to them until then.
    EXPECT_EQ(shared->getRefCount(), 1) << "references released with the shader";
    EXPECT_EQ(named->getRefCount(), 1);
    delete shared;
    delete named;

    shaderfile::ShaderFileDesc forced = generalDesc();
    // Item 2 is fixedSlot, here with the flag that the first shader's item lacked.
    forced.textureItems[2].flags |= 0x100;
    shader = make(forced);
    ASSERT_NE(shader, nullptr);
    shader->setTextureByName("fixedSlot", nullptr, nullptr);
    // Offers b to items of kind 0, fixedSlot's kind, ahead of the call with a null set. That call
    // still returns true, since the name exists, and has to leave the binding null.
    shader->setTexture(0, &b, nullptr);
    ASSERT_TRUE(shader->setTextureFromSet("fixedSlot", nullptr, 3));
    EXPECT_EQ(shader->getItemBinding(2), nullptr) << "no set: no binding";
    shader->release();
}

TEST_F(GeneralShaderTest, OtherVersionsAndOverfullTablesAreHandled) {
    shaderfile::ShaderFileDesc other = generalDesc();
    // The version governs the whole section: parameter records and texture items both vanish,
    // while the shader is still created with its class row. setTexture then has no item to visit.
    other.defaultsVersion = "3000";
    ColouredGeneralShader* shader = make(other);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getParameterTable()->rowCount, 1u) << "a section of another version is none";
    vxgl::S_TEXTURE_DATA a{};
    shader->setTexture(6, &a, nullptr);
    EXPECT_EQ(shader->getTextureItemCount(), 0u);
    shader->release();

    shaderfile::ShaderFileDesc wide = generalDesc();
    wide.defaults.clear();
    for (int i = 0; i < 64; ++i)
        wide.defaults.push_back({"row" + std::to_string(i), 0, 1, 0, {}});
    EXPECT_EQ(make(wide), nullptr) << "1 + 64 rows would alias the dirty bits";
    // Leaves 63 file rows, and 1 + 63 = 64 is the largest table accepted.
    wide.defaults.pop_back();
    shader = make(wide);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getParameterTable()->rowCount, 64u);
    shader->release();
}
