// Environment-map and water-drop accessories: Fresnel terms from the refractive indices, the
// reflection colour scaled by the texture's RGB scale, the class and row count the options choose,
// and the water drop registration that start-up leaves out.
#include "AccessoryTestSupport.h"

#include "vxgl/accessory/EnvMapAccessories.h"
#include "vxgl/dx11/TextureData.h"

namespace {

using accessorytest::block;
using accessorytest::Options;
using Floats = std::vector<float>;

// Runs the accessories through whole draws and compares the constants left in the parameter table
// with values worked out by hand. Tests start from this shared option set and replace, add or drop
// a key to reach the case they need. A draw is begin, apply and end in that order, and the input
// rows or textures are set before it. The water-drop test registers its creator itself before it
// builds a shader with that block.
const Options kEnvOptions = {{"MapType", 0}, {"Reflection", 1}, {"Transform", 0}, {"RGBS", 1}};
const std::vector<std::string> kEnvConstants = {"cRl", "cF0", "cRefr", "rRefIdx", "cScl"};

// Takes the options by value, so the shared set stays as it is. An existing key is overwritten in
// place and a new one is appended, which avoids duplicate keys in the block.
Options with(Options options, const char* key, int32_t value) {
    for (auto& [k, v] : options) {
        if (std::string(k) == key) {
            v = value;
            return options;
        }
    }
    options.push_back({key, value});
    return options;
}

class EnvMapTest : public accessorytest::MaterialFixture {
protected:
    vxgl::CShader* env(const Options& options) {
        return make(accessorytest::materialDesc({block("EnvMap", options)}, kEnvConstants, {{6, 2}}));
    }
    void draw(vxgl::CShader* shader) {
        ASSERT_TRUE(shader->begin());
        shader->apply();
        shader->end();
    }
    static void expectNear(const Floats& got, const Floats& want, const char* what) {
        // The size is compared first and ends the helper on a mismatch, so the loop cannot index
        // past the shorter list.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-6f) << what << " [" << i << "]";
    }
};

// At attach the three colour channels each have index 1.4, so F0 is (0.4 / 2.4)^2, about 0.0278.
// The fourth float is the reciprocal of their average, 3 / 4.2.
TEST_F(EnvMapTest, FresnelTermsFromTheRefractiveIndices) {
    vxgl::CShader* shader = env(kEnvOptions);
    ASSERT_NE(shader, nullptr);
    draw(shader);
    const float k = 0.4f / 2.4f;
    expectNear(floats(shader, "cF0"), {k * k, k * k, k * k, 3.0f / 4.2f}, "per channel after attach");
    expectNear(floats(shader, "rRefIdx"), Floats(4, 1.0f / 1.4f), "reciprocal indices");
    EXPECT_EQ(floats(shader, "cRl"), (Floats{1.4f, 1.4f, 1.4f, 1.0f})) << "no texture: the attach value stays";

    // With index 1.5 the base ratio is 0.5 / 2.5 = 0.2. The normal form squares it to 0.04, while
    // OldFresnel uses the 0.2 as it is.
    for (const auto& [oldFresnel, f0] : std::vector<std::pair<int32_t, float>>{{0, 0.04f}, {1, 0.2f}}) {
        vxgl::CShader* single = env(with(kEnvOptions, "OldFresnel", oldFresnel));
        ASSERT_NE(single, nullptr);
        draw(single);
        // The channel indices are 1 and only the fourth float is 1.5. All three F0 channels must
        // follow that fourth value; an index of 1 would have given them zero.
        const float index[4] = {1, 1, 1, 1.5f};
        single->getParameterTable()->setVector4(uint32_t(rowOf(single, "cRefIdx")), index);
        draw(single);
        expectNear(floats(single, "cF0"), {f0, f0, f0, 1.0f / 1.5f}, "single index 1.5");
        expectNear(floats(single, "rRefIdx"), {1, 1, 1, 1.0f / 1.5f}, "single index 1.5");
        // Unchanged indices are not turned into terms again.
        single->getParameterTable()->setVector4(uint32_t(rowOf(single, "cF0")), index);
        // The row was just overwritten with 1.5 in its fourth float. A recalculation would put 1 /
        // 1.5 back, so finding 1.5 proves that the draw left the row alone.
        draw(single);
        EXPECT_EQ(floats(single, "cF0")[3], 1.5f);
    }
}

// The colour is cRefl x cScl per channel: 0.5 x 2 = 1, 1 x 2 = 2 and 2 x 0.5 = 1. The texture's
// scale goes to the fourth float alone, and the 9 in the input must not appear there.
TEST_F(EnvMapTest, ReflectionColourTakesTheTexturesRgbScale) {
    vxgl::CShader* shader = env(kEnvOptions);
    ASSERT_NE(shader, nullptr);
    auto* envMap = accessory<vxgl::CEnvMapAccessory>(shader, "EnvMap");
    ASSERT_NE(envMap, nullptr);
    // Attribute 0 {id 0, two words, last}: bit 0, then the scale 0.5.
    alignas(4) uint8_t attributes[12] = {0, 0, 2, 1, 1, 0, 0, 0};
    const float half = 0.5f;
    // The second attribute word carries the bits of a float, so it is copied in rather than
    // converted. The first word, bytes 4 to 7, is the integer 1.
    std::memcpy(attributes + 8, &half, 4);
    vxgl::S_TEXTURE_DATA scaled{};
    scaled.attributes = attributes;
    vxgl::S_TEXTURE_DATA plain{};
    const float reflection[4] = {0.5f, 1.0f, 2.0f, 9.0f};
    shader->getParameterTable()->setVector4(uint32_t(rowOf(shader, "cRefl")), reflection);
    shader->getParameterTable()->setFloat3(uint32_t(rowOf(shader, "cScl")), 2.0f, 2.0f, 0.5f);

    envMap->setTexture(6, &scaled, nullptr, shader);
    // A texture without the attribute goes to another register afterwards. The scale must stay
    // 0.5, which shows that only register 6 decides it.
    envMap->setTexture(7, &plain, nullptr, shader);
    draw(shader);
    EXPECT_EQ(floats(shader, "cRl"), (Floats{1.0f, 2.0f, 1.0f, 0.5f}));
    EXPECT_EQ(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(6))), &scaled);
    // Replacing the texture has to bring the scale back to 1; the 0.5 of the earlier binding must
    // not linger.
    envMap->setTexture(6, &plain, nullptr, shader);
    draw(shader);
    EXPECT_EQ(floats(shader, "cRl"), (Floats{1.0f, 2.0f, 1.0f, 1.0f})) << "no attribute: scale 1";
}

TEST_F(EnvMapTest, OptionsChooseTheClassAndRows) {
    // Any extra matrix shows as exactly one more row. Transform 3 is used here and 1 below, so
    // both nonzero values are seen to add it.
    EXPECT_EQ(env(with(kEnvOptions, "Transform", 0))->getParameterTable()->rowCount + 1,
              env(with(kEnvOptions, "Transform", 3))->getParameterTable()->rowCount);
    vxgl::CShader* transform = env(with(kEnvOptions, "Transform", 1));
    ASSERT_NE(transform, nullptr);
    // The matrix row comes directly after the environment map's last row, so the base rows keep
    // their places whether or not the transform is present.
    EXPECT_EQ(rowOf(transform, "mW2E"), rowOf(transform, "cScl") + 1);
    EXPECT_NE(dynamic_cast<vxgl::CTransformEnvMapAccessory*>(transform->findAccessory("EnvMap")), nullptr);
    const Floats identity = floats(transform, "mW2E", 12);
    EXPECT_EQ(identity, (Floats{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));

    Options noRgbs = kEnvOptions;
    // Removes RGBS, which works because it is the last entry of the shared set. Reordering that
    // set would make this drop another key.
    noRgbs.pop_back();
    EXPECT_EQ(env(noRgbs), nullptr) << "RGBS is required";
    EXPECT_EQ(env({{"MapType", 0}, {"Reflection", 1}, {"RGBS", 1}}), nullptr) << "Transform is required";
}

// The start-up order is searched first, then the creator is registered and the block can be built.
// The environment options are needed as well, since the water drop runs the environment part
// itself.
TEST_F(EnvMapTest, WaterDropOnlyAfterItsOwnRegistration) {
    Options water = {{"Normal", 1}, {"UseNormalTexCoord", 0}, {"NormalMapEnvMask", 0}, {"Mirror", 0}, {"Compress", 0}};
    water.insert(water.end(), kEnvOptions.begin(), kEnvOptions.end());
    shaderfile::Accessory required = block("WaterDrop", water);
    required.flags = 2;
    uint32_t count = 0;
    const char* const* order = vxgl::getShaderAccessoryStartupOrder(&count);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_STRNE(order[i], "WaterDrop") << "start-up leaves the water drop out";

    vxgl::CWaterDropAccessory::registerCreator();
    vxgl::CShader* shader = make(accessorytest::materialDesc({required}, kEnvConstants));
    ASSERT_NE(shader, nullptr);
    // The drop rows sit together, and with Transform 0 there is no matrix row after them. With
    // Transform 1 below, the matrix follows clDropOpaque instead of cScl.
    EXPECT_EQ(rowOf(shader, "clDropOpaque"), rowOf(shader, "clDropAlpha") + 1);
    EXPECT_EQ(floats(shader, "clDropAlpha"), (Floats{1, 1, 1, 1}));
    EXPECT_LT(rowOf(shader, "mW2E"), 0);
    draw(shader);
    // This is (0.4 / 2.4)^2 again, from the start index of 1.4, so the environment terms are
    // worked out in this accessory's draw too.
    EXPECT_NEAR(floats(shader, "cF0")[0], 0.0277778f, 1e-6f) << "the environment part runs too";

    Options transform = with(water, "Transform", 1);
    vxgl::CShader* moved = make(accessorytest::materialDesc({block("WaterDrop", transform)}));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(rowOf(moved, "mW2E"), rowOf(moved, "clDropOpaque") + 1);
    // Index 3 is Mirror in the list at the top of this test. The water-drop keys must stay ahead
    // of the appended environment keys for this to hold.
    water.erase(water.begin() + 3);
    EXPECT_EQ(make({block("WaterDrop", water)}), nullptr) << "Mirror is required";
}

} // namespace
