// The sphere normal, vertex depth bias and illustration accessories: start values, the depth-write
// commands around a draw, and the illustration's mask binding and projected centre.
#include "AccessoryTestSupport.h"

#include "vxgl/accessory/VertexStageAccessories.h"
#include "vxgl/dx11/TextureData.h"

#include <algorithm>

namespace {

using accessorytest::block;

// Fixture that adds a count of depth-write commands, used to check what begin and end record
// separately.
class VertexStageTest : public accessorytest::MaterialFixture {
protected:
    // How many depth-write commands were recorded since from.
    long depthWritesSince(const uint32_t* from) const {
        // Commands are counted by name, whatever value they set, so switching off and switching on
        // each count as one.
        const std::vector<std::string> names = shadertest::commandNames(wordsSince(from));
        return std::count(names.begin(), names.end(), "DEPTH_WRITE_ENABLE");
    }
};

} // namespace

TEST_F(VertexStageTest, StartValues) {
    vxgl::CShader* shader = make({block("SphereNormal"), block("VertexDepthBias"), block("Illustration")});
    ASSERT_NE(shader, nullptr);
    struct Start {
        const char* name;
        std::vector<float> value;
    };
    // The length of the expected list also sets how many floats are read, which is why ilaScale
    // has two values and the others four.
    for (const Start& s : {Start{"snCenter", {0, 0, 0, -1}}, Start{"vDepthBiasParams", {0, 0, 0.5f, 0}},
                           Start{"ilaParams", {0, 0, 0, 0}}, Start{"ilaCenter", {0, 0, -1, 0}}, Start{"ilaScale", {0, 0}},
                           Start{"ilGMParam", {0, 0, 1, 1}}, Start{"ilGMOffsetScale", {0, 0, 1, 1}}})
        EXPECT_EQ(floats(shader, s.name, uint32_t(s.value.size())), s.value) << s.name;
}

TEST_F(VertexStageTest, DepthBiasTurnsDepthWritesOffForTheDrawOnly) {
    vxgl::CShader* shader = make({block("VertexDepthBias")});
    ASSERT_NE(shader, nullptr);
    struct Case {
        bool writesOn;
        long commands;
    };
    // With depth writes already off, the recorder has nothing to change, so neither begin nor end
    // records a command. The second case also shows that end restores the earlier state and does
    // not simply switch writes on.
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.writesOn ? "writes on" : "writes off");
        // Set before the cursor is taken, so this command is not counted.
        m_recorder->setDepthWriteEnable(c.writesOn);
        const uint32_t* from = m_recorder->getCursor();
        ASSERT_TRUE(shader->begin());
        EXPECT_EQ(depthWritesSince(from), c.commands);
        EXPECT_FALSE(m_recorder->getRecordCache().depthWrite);
        // A fresh cursor separates the commands of end from those of begin.
        from = m_recorder->getCursor();
        shader->end();
        EXPECT_EQ(depthWritesSince(from), c.commands);
        EXPECT_EQ(m_recorder->getRecordCache().depthWrite, c.writesOn) << "restored";
    }
}

TEST_F(VertexStageTest, IllustrationProjectsItsCentreWithAGlobalMask) {
    // The two materials differ in GlobalMask only; both declare kind 60 at entry 2, so one entry
    // number serves for both.
    auto desc = [](int32_t mask) {
        return accessorytest::materialDesc({block("Illustration", {{"GlobalMask", mask}})}, {}, {{60, 2}});
    };
    vxgl::CShader* plain = make(desc(0));
    vxgl::CShader* masked = make(desc(1));
    ASSERT_NE(masked, nullptr);
    vxgl::S_TEXTURE_DATA mask{};
    // Both shaders are offered the mask, so the option alone decides whether it is bound.
    plain->setTexture(60, &mask, nullptr);
    masked->setTexture(60, &mask, nullptr);
    const uint32_t entry = uint32_t(masked->getRegisterEntry(60));

    // The start centre (0, 0, -1) under the identity projects to W = 1: (0, 0, 0.002, -0.001).
    plain->apply();
    masked->apply();
    EXPECT_NE(plain->getPixelTexture(entry), &mask) << "no GlobalMask: the slot is not touched";
    EXPECT_EQ(floats(plain, "ilGMParam"), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(masked->getPixelTexture(entry), &mask);
    EXPECT_EQ(floats(masked, "ilGMParam"), (std::vector<float>{0, 0, 0.002f, -0.001f}));

    // A projection whose W vanishes at the centre binds the mask and leaves the value.
    const float centre[4] = {0.0f, 0.0f, 4.0f, 0.0f};
    masked->setParameterByName("ilaCenter", vxgl::PARAM_TYPE_FLOAT4, 1, centre);
    m_camera.viewProjection.at(2, 3) = 0.25f;
    m_camera.viewProjection.at(3, 3) = -1.0f;
    // The entry is emptied first, since the mask from the earlier apply would otherwise hide a
    // missing bind.
    masked->setPixelTextureEntry(entry, nullptr);
    masked->apply();
    EXPECT_EQ(masked->getPixelTexture(entry), &mask);
    // These are still the numbers of the earlier apply: when the projection fails, the row keeps
    // its last value and is not reset to the start value.
    EXPECT_EQ(floats(masked, "ilGMParam"), (std::vector<float>{0, 0, 0.002f, -0.001f}));
}
