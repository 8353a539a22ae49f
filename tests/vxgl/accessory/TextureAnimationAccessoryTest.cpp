// Texture animation: the scroll and flipbook arithmetic over the shader timer, which shared
// texture-transform row and half each accessory writes, and the all-textures accessory's choice of
// coordinate sets.
#include "AccessoryTestSupport.h"

#include "vxgl/accessory/TextureAnimationAccessories.h"

#include <array>
#include <cmath>

namespace {

using accessorytest::block;
using Floats = std::vector<float>;

// One set of inputs and the expected offset. The time is split into seconds and whole timer
// periods, and the test passes 3600 as the length of a period.
struct OffsetCase {
    Floats scroll;
    Floats flipbook;
    float seconds;
    uint32_t periods;
    float u;
    float v;
    const char* what;
};

TEST(TexAnimationOffsetTest, ScrollAndFlipbookCells) {
    const Floats none{0, 0, 0, 0};
    // Scroll holds the speeds in u and v, then the start offsets; flipbook holds columns, rows,
    // seconds per cell and the start cell. At 1.75 s with 0.5 s per cell, 3.5 is cut to cell 3, so
    // u = 3 / 4. At 5.25 s cell 10 wraps modulo 4 * 2 to cell 2, so u = 0.5. Cell 4 is column 0 of
    // row 1, so v = 1 / 2. One period plus 2 s at speed 0.25 is 900.5 turns, of which 0.5 remains.
    const std::vector<OffsetCase> cases = {
        {{0.25f, 0, 0, 0}, none, 2.0f, 0, 0.5f, 0.0f, "scroll at 2 s"},
        {{0.25f, 0, 0, 0}, none, 2.0f, 1, 0.5f, 0.0f, "scroll at 3602 s keeps its precision"},
        {{-0.25f, 0, 0, 0}, none, 1.0f, 0, -0.25f, 0.0f, "negative speed keeps its sign"},
        {{0, 0.5f, 0, 0.25f}, none, 1.0f, 0, 0.0f, 0.75f, "v with a start offset"},
        {{0, 0, 0, 0}, {4, 2, 0.5f, 0}, 1.75f, 0, 0.75f, 0.0f, "cell 3"},
        {{0, 0, 0, 0}, {4, 2, 0.5f, 0}, 5.25f, 0, 0.5f, 0.0f, "cell 10 wraps to 2"},
        {{0, 0, 0, 0}, {4, 2, 0.5f, 0}, 2.25f, 0, 0.0f, 0.5f, "cell 4 starts the second row"},
        {{0, 0, 0, 0}, {4, 2, 0.5f, 1}, 1.75f, 0, 0.0f, 0.5f, "the start cell shifts the sequence"},
        {{0, 0, 0, 0}, {4, 2, 1e-6f, 0}, 1.75f, 0, 0.0f, 0.0f, "a tiny cell time switches the flipbook off"},
        {{0.25f, 0, 0, 0}, {0.5f, 2, 0.5f, 0}, 2.0f, 0, 0.5f, 0.0f, "less than one column: flipbook off"},
        {{0.25f, 0, 0, 0}, {4, 0.5f, 0.5f, 0}, 2.0f, 0, 0.5f, 0.0f, "less than one row: flipbook off"},
    };
    for (const OffsetCase& c : cases) {
        float u = 0.0f;
        float v = 0.0f;
        vxgl::texAnimationOffset(c.scroll.data(), c.flipbook.data(), c.seconds, c.periods, 3600.0f, &u, &v);
        EXPECT_NEAR(u, c.u, 1e-5f) << c.what;
        EXPECT_NEAR(v, c.v, 1e-5f) << c.what;
        EXPECT_FALSE(std::isnan(u) || std::isnan(v)) << c.what;
    }
}

// Fixture for the draws. The transform rows live in the state manager's general block, not in the
// shader, so they keep their values from one shader to the next. Each row serves two coordinate
// sets: the even set in x and y, the odd one in z and w. Set 3, for example, is the second half of
// txTrs23.
class TexAnimationTest : public accessorytest::MaterialFixture {
protected:
    // A material whose texture slots are {kind, alternative kind, coordinate set}.
    vxgl::CShader* makeWithSlots(const std::vector<shaderfile::Accessory>& accessories,
                                 const std::vector<std::array<int16_t, 3>>& slots) {
        shaderfile::ShaderFileDesc desc = accessorytest::materialDesc(accessories);
        // Slots count from 1. Braced values are evaluated from left to right, so the name sees the
        // slot after its increment: the first entry has slot 1 and the name s2. The names only
        // have to differ.
        int16_t slot = 1;
        for (const auto& [kind, alternative, set] : slots)
            desc.blocks[0].entries.push_back({kind, alternative, slot++, set, "s" + std::to_string(slot)});
        return make(desc);
    }
    vxgl::CShaderParamBlock* shared() { return m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_GENERAL); }
    // Reads the four floats straight from the shared block. The name has to be one of that block's
    // rows, as the index is used without a check.
    Floats transform(const char* name) {
        const int32_t row = shared()->findRow(name);
        const float* v = reinterpret_cast<const float*>(shared()->row(uint32_t(row)).elements());
        return Floats(v, v + 4);
    }
    // The value needs four floats, since setVector4 reads a whole row.
    void setRow(vxgl::CShader* shader, const char* name, Floats value) {
        shader->getParameterTable()->setVector4(uint32_t(rowOf(shader, name)), value.data());
    }
    // One draw with the given transform rows marked as read by the programs.
    void draw(vxgl::CShader* shader, std::initializer_list<const char*> used) {
        ASSERT_TRUE(shader->begin());
        // The marks are set between begin and apply because apply consults them to decide whether
        // a transform row is worth writing.
        for (const char* name : used)
            shared()->usedMask |= vxgl::CShaderParamBlock::rowBit(uint32_t(shared()->findRow(name)));
        shader->apply();
        shader->end();
    }
    // The reset makes the time absolute: calls do not add up, and the time stays put for later
    // draws until the next call.
    void at(float seconds) {
        m_manager->resetTimer();
        m_manager->advanceTime(seconds);
    }
    // Needed before each new shader in a test, or a value left by the previous one could pass for
    // a fresh write.
    void clearTransforms() {
        const float zero[4] = {0, 0, 0, 0};
        for (const char* name : {"txTrs01", "txTrs23", "txTrs45", "txTrs67"})
            shared()->setVector4(uint32_t(shared()->findRow(name)), zero);
    }
};

TEST_F(TexAnimationTest, SingleTextureAccessoriesWriteTheirSetsHalf) {
    clearTransforms();
    vxgl::CShader* colour = make({block("TexAnimationColor1")});
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(rowOf(colour, "txCrC1"), rowOf(colour, "txC1") + 1);
    EXPECT_LT(rowOf(colour, "txC0"), 0) << "only its own pair";
    // At 2 s a speed of 0.25 gives the 0.5 expected below.
    setRow(colour, "txC1", {0.25f, 0, 0, 0});
    at(2.0f);
    draw(colour, {"txTrs01"});
    EXPECT_EQ(transform("txTrs01"), (Floats{0, 0, 0.5f, 0})) << "set 1 is the z and w of txTrs01";

    // The first kind-3 slot names set 2; a later one does not count.
    clearTransforms();
    // Kind 3 appears with sets 2 and 5, and the first one decides. The time is still 2 s, so v
    // becomes 0.25 * 2 = 0.5 in y of txTrs23, and txTrs45 must stay clear.
    vxgl::CShader* normal = makeWithSlots({block("TexAnimationNormalMap")}, {{7, 0, 1}, {3, 0, 2}, {3, 0, 5}});
    ASSERT_NE(normal, nullptr);
    setRow(normal, "txNm", {0, 0.25f, 0, 0});
    draw(normal, {"txTrs01", "txTrs23", "txTrs45"});
    EXPECT_EQ(transform("txTrs23"), (Floats{0, 0.5f, 0, 0}));
    EXPECT_EQ(transform("txTrs45"), (Floats{0, 0, 0, 0}));

    // Glossiness goes by the alternative kind, occlusion by either usage kind only.
    clearTransforms();
    // Glossiness matches the alternative kind 25 in the first slot: set 3, the second half of
    // txTrs23. Occlusion ignores the alternative 5 in the second slot and takes kind 11: set 6,
    // the first half of txTrs67, with 0.125 * 2 = 0.25.
    vxgl::CShader* gloss = makeWithSlots({block("TexAnimationGlossinessMap"), block("TexAnimationOcclusionMap")},
                                         {{60, 25, 3}, {60, 5, 4}, {11, 0, 6}});
    ASSERT_NE(gloss, nullptr);
    setRow(gloss, "txGl", {0.25f, 0, 0, 0});
    setRow(gloss, "txOc", {0.125f, 0, 0, 0});
    draw(gloss, {"txTrs23", "txTrs45", "txTrs67"});
    EXPECT_EQ(transform("txTrs23"), (Floats{0, 0, 0.5f, 0}));
    EXPECT_EQ(transform("txTrs67"), (Floats{0.25f, 0, 0, 0})) << "occlusion found by kind 11, not the alternative 5";
    EXPECT_EQ(transform("txTrs45"), (Floats{0, 0, 0, 0}));
}

TEST_F(TexAnimationTest, NothingIsWrittenForUnusedRowsOrSetsPastTheTable) {
    clearTransforms();
    // The four rows cover sets 0 to 7, so set 9 has no place and its animation has to be dropped
    // without touching a neighbouring row. The kind-3 slot on set 0 shows that the other textures
    // still work.
    vxgl::CShader* shader = makeWithSlots({block("TexAnimationAll")}, {{19, 0, 9}, {3, 0, 0}});
    ASSERT_NE(shader, nullptr);
    setRow(shader, "txEm", {0.25f, 0, 0, 0});
    setRow(shader, "txNm", {0.25f, 0, 0, 0});
    at(2.0f);
    // The draw without marks comes first, while the rows are still zero, so a write that ignores
    // the marks would show.
    draw(shader, {});
    EXPECT_EQ(transform("txTrs01"), (Floats{0, 0, 0, 0})) << "no transform row is read: nothing written";
    draw(shader, {"txTrs01", "txTrs23", "txTrs45", "txTrs67"});
    EXPECT_EQ(transform("txTrs01"), (Floats{0.5f, 0, 0, 0}));
    for (const char* name : {"txTrs23", "txTrs45", "txTrs67"})
        EXPECT_EQ(transform(name), (Floats{0, 0, 0, 0})) << "set 9 addresses no row: " << name;
}

TEST_F(TexAnimationTest, AllTexturesAccessoryLowestEntryWinsASharedSet) {
    clearTransforms();
    // Kinds 19 and 3 share set 2 on purpose, while kind 47 has set 3 and so the other half of the
    // same row.
    vxgl::CShader* shader = makeWithSlots({block("TexAnimationAll")}, {{19, 0, 2}, {3, 0, 2}, {47, 0, 3}});
    ASSERT_NE(shader, nullptr);
    // Thirteen textures with two rows each make 26 rows, so the last one lies 25 after the first.
    EXPECT_EQ(rowOf(shader, "txCrDm"), rowOf(shader, "txC0") + 25);
    setRow(shader, "txEm", {0.125f, 0, 0, 0});
    setRow(shader, "txNm", {0.25f, 0, 0, 0});
    setRow(shader, "txDm", {0, 0.125f, 0, 0});
    setRow(shader, "txCrDm", {4, 2, 0.5f, 0});
    at(1.75f);
    draw(shader, {"txTrs23"});
    const Floats row = transform("txTrs23");
    // At 1.75 s the normal map gives 0.25 * 1.75 = 0.4375, while the emissive map would leave
    // 0.21875. The lower entry has to be written last to win.
    EXPECT_NEAR(row[0], 0.4375f, 1e-6f) << "the normal map (entry 4) overwrites the emissive map (entry 9)";
    // Scroll and flipbook add up: cell 3 lies in column 3 of row 0, so u is 3 / 4 and v is the
    // scroll alone, 0.125 * 1.75 = 0.21875.
    EXPECT_NEAR(row[2], 0.75f, 1e-6f) << "set 3: flipbook cell 3";
    EXPECT_NEAR(row[3], 0.21875f, 1e-6f);
}

TEST_F(TexAnimationTest, EveryTypeDeclaresItsOwnPair) {
    // The order has to match the type numbers, because the loop uses the type as the index.
    const char* const scrollRows[13] = {"txC0", "txC1", "txC2", "txC3", "txNm", "txS0", "txS1",
                                        "txS2", "txS3", "txEm", "txGl", "txOc", "txDm"};
    for (int32_t type = 0; type < 13; ++type) {
        const char* name = vxgl::CTextureAnimationAccessoryCreator::nameOf(type);
        ASSERT_NE(name, nullptr);
        vxgl::CShader* shader = make({block(name)});
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_EQ(floats(shader, scrollRows[type]), (Floats{0, 0, 0, 0})) << name;
        // The pair is counted against a shader without accessories, so rows of other types would
        // be noticed.
        EXPECT_EQ(shader->getParameterTable()->rowCount, make(std::vector<shaderfile::Accessory>{})->getParameterTable()->rowCount + 2) << name;
    }
    // The first number past the last type gives null instead of a name.
    EXPECT_EQ(vxgl::CTextureAnimationAccessoryCreator::nameOf(13), nullptr);
}

} // namespace
