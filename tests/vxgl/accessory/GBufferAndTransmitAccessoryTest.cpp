// The G-buffer accessory's options table registration and inverse view matrix, and the
// SSS-transmit accessory's cascade and texture counts, start values, setters and depth entries.
#include "AccessoryTestSupport.h"

#include "vxgl/accessory/GBufferAccessory.h"
#include "vxgl/accessory/SSSTransmitAccessory.h"
#include "vxgl/dx11/TextureData.h"

#include <bit>

namespace {

using accessorytest::block;
using Transmit = vxgl::CSSSTransmitAccessory;

// Tests two accessories on one fixture. Building a G-buffer shader enters its type in a global
// table, so SetUp empties that table and gives it room for three types, and TearDown releases it.
// The transmit tests set values and textures on the accessory and then call apply, which moves
// them to the parameter rows and to consecutive texture entries. Options that an accessory cannot
// accept show up as a null shader from make.
class GBufferTest : public accessorytest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        vxgl::getGBufferOptions().clear();
        // The table takes its storage from the fixture's allocator and has exactly three places,
        // which the refusal test depends on.
        ASSERT_TRUE(vxgl::getGBufferOptions().reserve(3, &m_allocator));
    }
    void TearDown() override {
        // Capacity zero gives the storage back. This comes before the base TearDown because the
        // memory belongs to the fixture's allocator.
        vxgl::setGBufferOptionsCapacity(0);
        MaterialFixture::TearDown();
        EXPECT_EQ(vxgl::getGBufferOptions().getCapacity(), 0);
    }
    vxgl::CShader* gbuffer(int32_t type, int32_t mrt, const std::vector<std::string>& constants = {}) {
        return make({block("GBuffer", {{"ShaderType", type}, {"MRTNum", mrt}, {"DepthInMRT", 1}})}, constants);
    }
};

} // namespace

// The table keeps one entry per type, written by the first shader. The second shader of type 2
// still builds with four targets, but the entry keeps its three.
TEST_F(GBufferTest, FirstShaderOfATypeDecidesAndAFullTableRefuses) {
    ASSERT_NE(gbuffer(2, 3), nullptr);
    ASSERT_NE(gbuffer(2, 4), nullptr);
    const vxgl::S_GBUFFER_OPTION* entry = vxgl::getGBufferOptions().find(2);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mrtCount, 3);
    EXPECT_EQ(entry->depthInMrt, 1);
    // The refused negative type must not use up a place: types 2, 5 and 6 still fit in the three
    // afterwards, and only type 7 finds the table full.
    EXPECT_EQ(gbuffer(-1, 3), nullptr) << "a negative type fails the shader";
    ASSERT_NE(gbuffer(5, 1), nullptr);
    ASSERT_NE(gbuffer(6, 1), nullptr);
    EXPECT_EQ(gbuffer(7, 1), nullptr) << "a fourth type with room for three";
    // A type already in the table needs no new place, so a full table does not stop further
    // shaders of it, even with another target count.
    EXPECT_NE(gbuffer(6, 2), nullptr) << "a known type still builds";
}

TEST_F(GBufferTest, InverseViewOnlyWhenTheProgramsReadIt) {
    m_camera.view = Matrix4::identity();
    // A translation of 5 in the last row makes the inverse easy to recognise: -5 in the same
    // place, which the transpose moves from (3, 2) to (2, 3).
    m_camera.view.at(3, 2) = 5.0f;
    vxgl::CShader* unused = gbuffer(1, 3);
    vxgl::CShader* used = gbuffer(1, 3, {"mITW2V"});
    ASSERT_NE(used, nullptr);
    ASSERT_TRUE(used->begin());
    clean(used);
    used->apply();
    used->end();
    ASSERT_TRUE(unused->begin());
    unused->apply();
    unused->end();
    const Matrix4& left = accessory<vxgl::CGBufferAccessory>(unused, "GBuffer")->getInverseView();
    // Both shaders went through the same draw with the same view. The one whose programs do not
    // name mITW2V must still hold its start identity, so the inverse is not computed for it.
    EXPECT_EQ(std::memcmp(left.raw(), Matrix4::identity().raw(), 64), 0) << "never computed";
    const Matrix4& made = accessory<vxgl::CGBufferAccessory>(used, "GBuffer")->getInverseView();
    EXPECT_FLOAT_EQ(made.at(2, 3), -5.0f) << "the inverse's translation, transposed into the last column";
    EXPECT_FLOAT_EQ(made.at(3, 2), 0.0f);
    // Compares addresses, not contents. The row points at the matrix inside the accessory, so a
    // new inverse reaches the table without a copy and the matrix must stay where it is while the
    // row is used.
    EXPECT_EQ(used->getParameterTable()->row(uint32_t(rowOf(used, "mITW2V"))).storage(), made.raw())
        << "the row uploads the accessory's matrix";
}

// Cascade and texture counts are chosen separately. Type 9 has two cascades in one texture, type
// 16 has one texture for each of two cascades, and type 3 has a texture but no cascade.
TEST_F(GBufferTest, TransmitCountsFollowTheDepthMapType) {
    struct Case {
        int32_t type, cascades, textures;
    };
    for (const Case& c : {Case{9, 2, 1}, Case{16, 2, 2}, Case{3, 0, 1}, Case{0, 1, 1}, Case{18, 4, 4}, Case{14, 3, 3}}) {
        SCOPED_TRACE("depth map type " + std::to_string(c.type));
        vxgl::CShader* shader = make(accessorytest::materialDesc(
            {block("SSSTransmit", {{"SeparateSpec", 0}, {"Transmit", 1}, {"DepthInMRT", 0}, {"DepthMapType", c.type}})},
            {}, {{28, 3}}));
        ASSERT_NE(shader, nullptr);
        auto* transmit = accessory<Transmit>(shader, "SSSTransmit");
        EXPECT_EQ(transmit->getCascadeCount(), c.cascades);
        EXPECT_EQ(transmit->getDepthTextureCount(), c.textures);
        const vxgl::CShaderParamBlock* table = shader->getParameterTable();
        const auto& matrices = table->row(uint32_t(rowOf(shader, "mTrsW2S")));
        const auto& offsets = table->row(uint32_t(rowOf(shader, "vCOffset")));
        // With no cascades the matrix and offset rows exist in the table but have no memory behind
        // them, so their elements must not be read. The depth-to-light row has storage in every
        // case.
        EXPECT_EQ(matrices.hasStorage(), c.cascades > 0);
        EXPECT_EQ(offsets.hasStorage(), c.cascades > 0);
        EXPECT_TRUE(table->row(uint32_t(rowOf(shader, "vDepth2LZ"))).hasStorage()) << "always 128 bytes";

        vxgl::S_TEXTURE_DATA depth[4]{};
        // All four slots are filled whatever the type, so the checks below show that apply, not
        // the setter, limits how many reach the shader.
        for (int32_t i = 0; i < 4; ++i)
            transmit->setDepthTextureBinding(i, &depth[i], nullptr);
        shader->apply();
        const int32_t entry = shader->getRegisterEntry(28);
        for (int32_t i = 0; i < c.textures; ++i)
            EXPECT_EQ(shader->getPixelTexture(uint32_t(entry + i)), &depth[i]) << i;
        // The entry after the last expected one must not hold the next slot's texture. With four
        // textures the address compared is one past the array, which is only compared and never
        // read.
        EXPECT_NE(shader->getPixelTexture(uint32_t(entry + c.textures)), &depth[c.textures]);
    }
}

TEST_F(GBufferTest, TransmitStartValuesSettersAndTheLastEntry) {
    vxgl::CShader* shader = make(accessorytest::materialDesc(
        {block("SSSTransmit", {{"SeparateSpec", 1}, {"Transmit", 1}, {"DepthInMRT", 1}, {"DepthMapType", 16}})}, {},
        {{28, 15}}));
    ASSERT_NE(shader, nullptr);
    // The start value is compared bit for bit because the next apply works it out again by
    // formula. Even a difference in the last bit would mark the row as changed.
    EXPECT_EQ(std::bit_cast<uint32_t>(floats(shader, "sssScl", 1)[0]), 0x42E9C002u);
    EXPECT_EQ(floats(shader, "sssScnScl"), (std::vector<float>{1.0f, 1.0f, 0.005f, 0.0f}));
    EXPECT_EQ(floats(shader, "vDepth2VZ"), (std::vector<float>{0.0f, 0.0f, 0.0f, -1.0f}));
    // Start values may have marked rows during attach. Clearing the marks first means that those
    // found below come from this apply.
    clean(shader);
    shader->apply();
    EXPECT_FALSE(dirty(shader, "sssScl")) << "the formula gives the start value's bits";
    EXPECT_TRUE(dirty(shader, "mTrsW2S"));
    EXPECT_EQ(shader->getParameterTable()->row(uint32_t(rowOf(shader, "vDepth2LZ"))).pendingCount, 4u);

    auto* transmit = accessory<Transmit>(shader, "SSSTransmit");
    transmit->setTrsMatrix(1, Matrix4::identity().raw());
    // An identity comes back with a bias that maps x and y from -1..1 to 0..1 and flips y: x' =
    // 0.5x + 0.5 and y' = -0.5y + 0.5. So x = -1 becomes 0 and y = 1 becomes 0.
    EXPECT_EQ(std::vector<float>(transmit->getTrsMatrix(1), transmit->getTrsMatrix(1) + 16),
              (std::vector<float>{0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1}));
    const float far[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    // Index 4 is the first past the end and -1 the one before the start. A write that got through
    // could land in neighbouring members, so the nines are easy to spot.
    transmit->setTrsMatrix(4, far);
    transmit->setTrsMatrix(-1, far);
    transmit->setCascadeOffset(4, far);
    transmit->setDepthToLightZ(4, far);
    EXPECT_EQ(transmit->getTrsMatrix(0)[0], 1.0f) << "cascades outside 0-3 are ignored";
    transmit->setScreenScale(2.0f);
    shader->apply();
    // The row is the scale, its reciprocal, 0.005 times the scale and zero: 2, 0.5, 0.01, 0.
    EXPECT_EQ(floats(shader, "sssScnScl"), (std::vector<float>{2.0f, 0.5f, 0.01f, 0.0f}));

    // Two depth textures from entry 15: the second would fall outside the sixteen entries.
    vxgl::S_TEXTURE_DATA depth[2]{};
    // Remembers what entry 16 holds before the depth textures are set, so that the last check can
    // prove it unchanged whatever it was.
    const vxgl::S_TEXTURE_DATA* sink = shader->getPixelTexture(16);
    transmit->setDepthTextureBinding(0, &depth[0], nullptr);
    transmit->setDepthTextureBinding(1, &depth[1], nullptr);
    shader->apply();
    EXPECT_EQ(shader->getPixelTexture(15), &depth[0]);
    EXPECT_EQ(shader->getPixelTexture(16), sink) << "nothing written past entry 15";
}

// Leaves out one option at a time, so each of them is shown to be required by itself. The full set
// matches a combination that builds in the count test.
TEST_F(GBufferTest, TransmitNeedsAllFourOptions) {
    const accessorytest::Options all = {{"SeparateSpec", 0}, {"Transmit", 1}, {"DepthInMRT", 0}, {"DepthMapType", 9}};
    for (size_t missing = 0; missing < all.size(); ++missing) {
        accessorytest::Options options = all;
        options.erase(options.begin() + long(missing));
        EXPECT_EQ(make({block("SSSTransmit", options)}), nullptr) << all[missing].first;
    }
}
