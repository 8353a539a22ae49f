// The height fog accessory: the "LayerNum" rule, what each implementation binds and writes from
// the global fog description, the range parameters and the fluctuation phases.
#include "AccessoryTestSupport.h"

#include "vxgl/accessory/HeightFogAccessory.h"

namespace {

using accessorytest::block;
using vxgl::CHeightFogAccessory;

// Feeds the global fog description through its static setters, then applies shaders and checks
// which parameter rows follow. The description is shared by every height fog accessory and is not
// tied to a shader, so it is reset both before and after each test. Apply copies the type, colour
// and range of enabled layers only, and works out the fluctuation phases from the manager's timer.
// Rows of layers that are not enabled keep their earlier values.
class HeightFogAccessoryTest : public accessorytest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        CHeightFogAccessory::resetStateForTests();
    }
    void TearDown() override {
        CHeightFogAccessory::resetStateForTests();
        MaterialFixture::TearDown();
    }
};

TEST_F(HeightFogAccessoryTest, LayerNumPicksTheImplementation) {
    const struct {
        accessorytest::Options options;
        // A missing LayerNum means one layer and 7 is cut to three. Zero is not an error: the
        // shader is made, only without the accessory.
        int32_t layers;
    } cases[] = {{{}, 1}, {{{"LayerNum", 2}}, 2}, {{{"LayerNum", 7}}, 3}, {{{"LayerNum", 0}}, 0}};
    for (const auto& c : cases) {
        vxgl::CShader* shader = make({block("HeightFog", c.options)});
        ASSERT_NE(shader, nullptr) << c.layers;
        CHeightFogAccessory* fog = accessory<CHeightFogAccessory>(shader, "HeightFog");
        // The lookup gives null for zero layers, so the type checks further down run only for
        // cases that have an accessory.
        EXPECT_EQ(fog != nullptr, c.layers > 0) << c.layers;
        EXPECT_EQ(rowOf(shader, "hFogType") >= 0, c.layers > 0) << "no rows without an accessory";
        if (c.layers >= 2) {
            // Exactly one of the two conditions may hold: the object is the two-layer class, or
            // three layers were asked for. Comparing the two truth values covers both cases in one
            // line.
            EXPECT_NE(dynamic_cast<vxgl::CHeightFogAccessoryImplement<2>*>(fog) != nullptr, c.layers == 3);
        }
        if (c.layers == 3) {
            EXPECT_NE(dynamic_cast<vxgl::CHeightFogAccessory3Implement*>(fog), nullptr);
        }
    }
}

// The first apply runs with layer 0 not enabled and must leave the type at its start value of -1.
// After the setters the same shader picks up the layer without being rebuilt.
TEST_F(HeightFogAccessoryTest, OneLayerWritesNothingBeforeThePassAndLayerZeroAfter) {
    vxgl::CShader* shader = make({block("HeightFog")});
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(integer(shader, "hFogType"), -1);
    clean(shader);
    shader->apply();
    EXPECT_EQ(integer(shader, "hFogType"), -1);
    EXPECT_FALSE(dirty(shader, "cHFog")) << "layer 0 not enabled: colour and range untouched";

    const float colour[4] = {0.5f, 0.6f, 0.7f, 1.0f};
    CHeightFogAccessory::setFogType(1, 0);
    // The range becomes a scale and an offset that give 0 at the first height and 1 at the second.
    // From 100 down to 0 that is -0.01 and 1: height 100 gives 0, height 0 gives 1. The range 5 to
    // 9 is switched off and has no effect.
    CHeightFogAccessory::setLayer(0, colour, 100.0f, 0.0f, false, 5.0f, 9.0f);
    shader->apply();
    EXPECT_EQ(integer(shader, "hFogType"), 1);
    EXPECT_EQ(floats(shader, "cHFog"), std::vector<float>(colour, colour + 4));
    EXPECT_EQ(floats(shader, "hFogParam"), (std::vector<float>{-0.01f, 1.0f, 0.0f, 1.0f}))
        << "second range unused: (0, 1)";
}

// Layer 1 is enabled while layer 0 is not, so each row must change in its second half only. In
// these rows layer 1 starts at float 4.
TEST_F(HeightFogAccessoryTest, TwoLayersWriteOnlyEnabledLayers) {
    vxgl::CShader* shader = make({block("HeightFog", {{"LayerNum", 2}})});
    ASSERT_NE(shader, nullptr);
    const float colour[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    CHeightFogAccessory::setFogType(2, 1);
    CHeightFogAccessory::setLayer(1, colour, 0.0f, 10.0f, true, 20.0f, 40.0f);
    clean(shader);
    shader->apply();
    const std::vector<float> colours = floats(shader, "cHFog", 8);
    EXPECT_EQ(colours[0], 0.0f) << "layer 0 keeps its value";
    EXPECT_EQ(colours[4], 1.0f);
    EXPECT_EQ(colours[7], 4.0f);
    const std::vector<float> ranges = floats(shader, "hFogParam", 8);
    // Heights 0 to 10 give the scale 1 / 10. The second range, 20 to 40, gives 1 / 20 = 0.05 and
    // the offset -20 / 20 = -1.
    EXPECT_FLOAT_EQ(ranges[4], 0.1f);
    EXPECT_FLOAT_EQ(ranges[6], 0.05f);
    EXPECT_FLOAT_EQ(ranges[7], -1.0f);
    const int32_t row = rowOf(shader, "cHFog");
    const vxgl::S_PARAM_ROW& r = shader->getParameterTable()->row(uint32_t(row));
    EXPECT_TRUE(dirty(shader, "cHFog"));
    // The pending range may also take in element 0, so the checks ask only that it covers element
    // 1: it starts at or before 1 and ends at or after 2.
    EXPECT_LE(r.pendingStart, 1u);
    EXPECT_GE(r.pendingStart + r.pendingCount, 2u) << "the changed range reaches element 1";
    std::vector<int32_t> types(2);
    // Both layer types are copied out because layer 1's is the second integer. Layer 0 still has
    // its start value of -1.
    std::memcpy(types.data(), shader->getParameterTable()->row(uint32_t(rowOf(shader, "hFogType"))).elements(), 8);
    EXPECT_EQ(types, (std::vector<int32_t>{-1, 2}));
}

TEST_F(HeightFogAccessoryTest, SettersIgnoreLayersAndWavesOutOfRangeAndEmptyRanges) {
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Layers run from 0 to 2 and waves from 0 to 3, so each call uses the first index past the
    // end. The calls must be ignored, not moved to the last valid place.
    CHeightFogAccessory::setLayer(3, colour, 0.0f, 1.0f, false, 0.0f, 0.0f);
    CHeightFogAccessory::setFogType(4, 3);
    CHeightFogAccessory::setFluctuationWave(0, 4, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    const vxgl::S_HEIGHT_FOG_STATE& state = CHeightFogAccessory::getState();
    for (const vxgl::S_HEIGHT_FOG_WAVE& wave : state.waves[0])
        EXPECT_EQ(wave.value0, 0.0f);
    EXPECT_FALSE(state.enabled[2]);
    float range[4];
    // Equal ends would divide by zero. The fallback of scale 0 and offset 1 gives 1 at every
    // height.
    CHeightFogAccessory::makeRangeParameters(range, 7.0f, 7.0f, true, 3.0f, 3.0f);
    EXPECT_EQ(range[0], 0.0f) << "an empty range maps to (0, 1)";
    EXPECT_EQ(range[1], 1.0f);
    EXPECT_EQ(range[2], 0.0f);
    EXPECT_EQ(range[3], 1.0f);
}

// A phase is the fraction of speed x wave rate x total time, and it is worked out again only when
// the timer has moved.
TEST_F(HeightFogAccessoryTest, PhasesMoveWithTheTimerOnly) {
    vxgl::CShader* shader = make({block("HeightFog", {{"Fluctuation", 1}})});
    ASSERT_NE(shader, nullptr);
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    CHeightFogAccessory::setLayer(0, colour, 0.0f, 1.0f, false, 0.0f, 0.0f);
    CHeightFogAccessory::setFluctuationSpeed(0, 2.0f);
    // Wave 1 fills floats 5 to 9 of the row in argument order. The third and fifth wave values are
    // rates and appear as phases: 2 x 0.25 x 1.5 = 0.75 and 2 x 0.125 x 1.5 = 0.375.
    CHeightFogAccessory::setFluctuationWave(0, 1, 7.0f, 8.0f, 0.25f, 9.0f, 0.125f);
    m_manager->advanceTime(1.5f);
    shader->apply();
    const std::vector<float> values = floats(shader, "hFogFlucPrms", 10);
    EXPECT_EQ(values[5], 7.0f);
    EXPECT_EQ(values[6], 8.0f);
    EXPECT_FLOAT_EQ(values[7], 0.75f) << "frac(2 x 0.25 x 1.5)";
    EXPECT_EQ(values[8], 9.0f);
    EXPECT_FLOAT_EQ(values[9], 0.375f);

    // The same timer: the phases stay even when the waves change.
    CHeightFogAccessory::setFluctuationWave(0, 1, 7.0f, 8.0f, 0.5f, 9.0f, 0.5f);
    shader->apply();
    EXPECT_FLOAT_EQ(floats(shader, "hFogFlucPrms", 10)[7], 0.75f);
    // The total time is now 2. The new phase comes from that total and is not added to the old
    // one: 2 x 0.5 x 2 = 2 has fraction 0, while stepping on from 0.75 would have given 0.25.
    m_manager->advanceTime(0.5f);
    shader->apply();
    EXPECT_FLOAT_EQ(floats(shader, "hFogFlucPrms", 10)[7], 0.0f) << "frac(2 x 0.5 x 2)";
}

} // namespace
