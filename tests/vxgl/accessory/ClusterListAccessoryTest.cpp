// The cluster light and decal list accessories: registers from the options, the buffers bound and
// unbound around a draw, the pitch, slicing, fade and projection rows, the guards against
// unsliceable settings, and the decal record packers.
#include "AccessoryTestSupport.h"

#include "vxgl/accessory/ClusterListAccessories.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/material/ClusterLightCulling.h"

#include <bit>
#include <cmath>

namespace {

using accessorytest::block;
using Floats = std::vector<float>;
using List = vxgl::CClusterLightListAccessory;

// Builds material shaders from option blocks, draws with them, and reads back either the recorded
// command words or the parameter rows to see what the accessory did. The depth ranges and the fade
// distance are global settings, so SetUp picks light values that give round results and TearDown
// sets the globals again after each test. Tests that check a pitch call viewport before drawing,
// because the tile counts come from the current viewport size. The decal record test at the end
// needs no fixture and compares the packers' float layouts directly.
class ClusterListTest : public accessorytest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        m_camera.nearPlane = 1.0f;
        m_camera.farPlane = 1000.0f;
        // A far to near ratio of 64 is exactly six octaves. With 16 slices the 15 steps from slice
        // 1 to slice 16 then come to 2.5 slices per octave.
        vxgl::setClusterLightDepthRange(10.0f, 640.0f);
        vxgl::setClusterLightFadeDistance(2000.0f);
    }
    void TearDown() override {
        // Only a test that called viewport has pushed a target set. The pop keeps push and pop
        // balanced and has to come before the base fixture is torn down.
        if (m_pushed)
            m_recorder->popRenderTargets();
        // These settings are global and outlive the fixture, so a test that changes the decal
        // range or the fade distance must not leave its values to the next one.
        vxgl::setClusterLightDepthRange(500.0f, 50000.0f);
        vxgl::setClusterDecalDepthRange(500.0f, 50000.0f);
        vxgl::setClusterLightFadeDistance(2000.0f);
        MaterialFixture::TearDown();
    }
    // A target set whose viewport the accessories read.
    void viewport(int32_t width, int32_t height) {
        // The targets are pushed once per test however often this is called, so the single pop in
        // TearDown is enough. Later calls change only the viewport.
        if (!m_pushed)
            m_pushed = m_recorder->pushColorTargets(&m_color, 1, true, 0, 0);
        ASSERT_TRUE(m_pushed);
        m_recorder->setViewport(vxgl::S_VIEWPORT{width, height, 0, 0, 0.0f, 1.0f});
    }
    bool m_pushed = false;

    // One draw's recorded buffer bindings as (command, register) pairs: begin, then end.
    std::vector<std::string> bindingsOf(vxgl::CShader* shader) {
        // The cursor is taken before begin, so the scan sees only the words this draw adds and not
        // those left by the viewport setup or an earlier draw.
        const uint32_t* from = m_recorder->getCursor();
        EXPECT_TRUE(shader->begin());
        shader->end();
        std::vector<std::string> seen;
        const std::vector<uint32_t> words = wordsSince(from);
        for (size_t i = 0; i < words.size(); ++i) {
            // The header word holds the command in its low 16 bits, the stage in bits 16 to 23 and
            // the register in the top byte. Register 1 with stage 4 becomes "1p"; another stage
            // value gives the suffix "c".
            if ((words[i] & 0xFFFF) == vxgl::DLCMD_SHADER_RESOURCE_OBJECT) {
                seen.push_back(std::to_string(words[i] >> 24) + ((words[i] >> 16 & 0xFF) == 4 ? "p" : "c"));
                // Steps over the two words that follow the header, so that their contents cannot
                // be mistaken for another command. Together with the loop's own increment the scan
                // moves three words on.
                i += 2;
            }
        }
        return seen;
    }
};

} // namespace

// Each register is expected twice in a row of the table: begin binds the buffers in register order
// and end goes through the same registers again to unbind them. A missing key must drop out of
// both halves.
TEST_F(ClusterListTest, RegistersFollowTheTargetAndMissingKeysStayUnbound) {
    const accessorytest::Options slots = {{"IndicesSlot", 1}, {"PositionsSlot", 2}, {"AttributesSlot", 3},
                                          {"ExAttributesSlot", 4}, {"SptAttributesSlot", 5},
                                          {"SptExAttributesSlot", 6}, {"ClusterSize", 64}, {"ClusterZNum", 16},
                                          {"FadeOut", 0}};
    struct Case {
        accessorytest::Options options;
        std::vector<std::string> bound;
    };
    // Appends to a copy of the full slot list, so the cases do not affect one another. The base
    // list has no Target, which lets a case add one without a duplicate key.
    const auto with = [&](accessorytest::Options extra) {
        accessorytest::Options options = slots;
        options.insert(options.end(), extra.begin(), extra.end());
        return options;
    };
    // Target 1 drops registers 5 and 6, the spot pair. Target 2 needs only the indices here, and
    // the last case shows that without IndicesSlot even a given PositionsSlot is not bound.
    const std::vector<Case> cases = {
        {slots, {"1p", "2p", "3p", "4p", "5p", "6p", "1p", "2p", "3p", "4p", "5p", "6p"}},  // no Target: 3
        {with({{"Target", 1}}), {"1p", "2p", "3p", "4p", "1p", "2p", "3p", "4p"}},
        {{{"Target", 2}, {"IndicesSlot", 7}, {"ClusterSize", 64}, {"ClusterZNum", 16}, {"FadeOut", 0}},
         {"7p", "7p"}},
        {{{"PositionsSlot", 2}, {"ClusterSize", 64}, {"ClusterZNum", 16}}, {}},  // no IndicesSlot: nothing
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        vxgl::CShader* shader = make({block("ClusterLightList", cases[i].options)});
        ASSERT_NE(shader, nullptr) << i;
        EXPECT_EQ(bindingsOf(shader), cases[i].bound) << "case " << i;
    }
    // All six slots are given, yet Target 2 must ignore the light set. An unused buffer reports
    // register -1, while the last spot buffer keeps its 6.
    vxgl::CShader* shader = make({block("ClusterLightList", with({{"Target", 2}}))});
    const List* list = accessory<List>(shader, "ClusterLightList");
    EXPECT_EQ(list->getRegister(List::POSITIONS), -1) << "the light set's keys are not read for spots only";
    EXPECT_EQ(list->getRegister(List::SPOT_EX_ATTRIBUTES), 6);
}

// The description places texture register 32 at entry 3. The texture is looked up through
// getRegisterEntry because the shader stores bindings by entry, not by the register number passed
// to setTexture.
TEST_F(ClusterListTest, ComputeBindingMovesTheBuffersAndTheListTexture) {
    vxgl::CShader* shader = make(accessorytest::materialDesc(
        {block("ClusterLightList", {{"IndicesSlot", 1}, {"ClusterSize", 64}, {"ClusterZNum", 16}, {"FadeOut", 0}})},
        {}, {{32, 3}}));
    ASSERT_NE(shader, nullptr);
    List* list = accessory<List>(shader, "ClusterLightList");
    vxgl::S_TEXTURE_DATA texture{};
    list->setTexture(32, &texture, nullptr, shader);
    shader->apply();
    EXPECT_EQ(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(32))), &texture);
    // The switch acts on an accessory that is already built, and the next draw must use it for the
    // bind and the unbind alike. If only begin followed it, the list would read "1c", "1p".
    vxgl::setClusterLightBindToCompute(list, true);
    EXPECT_EQ(bindingsOf(shader), (std::vector<std::string>{"1c", "1c"}));
}

// Checks one set of options under both depth directions, then the fade row for a long and a short
// fade distance, and finally the projection row. The viewport must be set before the first draw
// for the pitch to be known.
TEST_F(ClusterListTest, PitchSlicingFadeAndProjectionRows) {
    vxgl::CShader* shader = make({block("ClusterLightList", {{"IndicesSlot", 0}, {"ClusterSize", 64},
                                                             {"ClusterZNum", 16}, {"FadeOut", 1}, {"ProjType", 1}})});
    ASSERT_NE(shader, nullptr);
    viewport(1280, 720);
    Matrix4 projection = Matrix4::identity();
    // Only the lower right 2 x 2 block differs from identity. Its determinant is 2 x 0 - 1 x (-4)
    // = 4, so the inverse exists and the expected row is (0, -0.25, 1, 0.5).
    projection.at(2, 2) = 2.0f;
    projection.at(3, 2) = -4.0f;
    projection.at(2, 3) = 1.0f;
    projection.at(3, 3) = 0.0f;
    m_camera.projection = projection;
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed depth" : "standard depth");
        m_camera.flags = reversed ? vxgl::S_CAMERA::kReversedDepth : 0;
        ASSERT_TRUE(shader->begin());
        shader->end();
        EXPECT_EQ(integer(shader, "nClstPtch"), 20);
        const auto& pitch = shader->getParameterTable()->row(uint32_t(rowOf(shader, "nClstPtch")));
        // The row holds two integers and the integer helper gives the first, so both are copied
        // out. 1280 / 64 is 20 columns, 720 / 64 = 11.25 rounds up to 12 rows, and 20 x 12 = 240.
        int32_t both[2];
        std::memcpy(both, pitch.elements(), 8);
        EXPECT_EQ(both[1], 240) << "20 x 12 tiles";

        const Floats z = floats(shader, "vClstZPrm");
        // A depth value d at view distance v: 1 / (d x + y) gives v back.
        for (float v : {1.0f, 37.0f, 1000.0f}) {
            // e is the view distance stored as depth 0 and f the one stored as depth 1. Reversed
            // depth swaps the near and far planes between them.
            const float e = reversed ? 1000.0f : 1.0f;
            const float f = reversed ? 1.0f : 1000.0f;
            // The reciprocal of the distance is linear in depth, so this inverts 1 / v = 1 / e + d
            // (1 / f - 1 / e). For standard depth v = 1 gives d = 0 and v = 1000 gives d = 1.
            const float d = (1.0f / v - 1.0f / e) / (1.0f / f - 1.0f / e);
            EXPECT_NEAR(1.0f / (d * z[0] + z[1]), v, v * 1e-4f);
        }
        // The slice number is z[3] - z[2] x log2(v). It depends on the view distance alone, so the
        // same two checks hold for both depth directions.
        EXPECT_NEAR(z[3] - z[2] * std::log2(10.0f), 1.0f, 1e-4f) << "slice 1 at the cluster near";
        EXPECT_NEAR(z[3] - z[2] * std::log2(640.0f), 16.0f, 1e-4f) << "slice ClusterZNum at the cluster far";
    }
    EXPECT_EQ(floats(shader, "vFadeDist", 2), (Floats{-0.0f, -640.0f})) << "a fade distance beyond the range";
    // The last 40 units before the far end of 640 now fade, so the first value becomes -(640 - 40)
    // = -600. With 2000 the start was held at zero instead of going negative.
    vxgl::setClusterLightFadeDistance(40.0f);
    ASSERT_TRUE(shader->begin());
    shader->end();
    EXPECT_EQ(floats(shader, "vFadeDist", 2), (Floats{-600.0f, -640.0f}));
    Matrix4 inverse;
    ASSERT_TRUE(Matrix4::inverse(&inverse, projection));
    EXPECT_EQ(floats(shader, "vPartialP2V"),
              (Floats{inverse.at(2, 2), inverse.at(2, 3), inverse.at(3, 2), inverse.at(3, 3)}));

    vxgl::CShader* plain = make({block("ClusterLightList", {{"IndicesSlot", 0}, {"ClusterSize", 64},
                                                            {"ClusterZNum", 16}, {"FadeOut", 0}})});
    EXPECT_EQ(rowOf(plain, "vPartialP2V"), -1) << "three rows without ProjType";
    ASSERT_TRUE(plain->begin());
    plain->end();
    EXPECT_EQ(floats(plain, "vFadeDist", 2), (Floats{0.0f, 0.0f})) << "no fade without FadeOut";
}

// The two rows are guarded separately. A tile size of zero or less stops only the pitch; a single
// slice, or a cluster near of zero or less, stops only the depth row, since the logarithm needs a
// positive near and the slicing needs at least one step.
TEST_F(ClusterListTest, UnsliceableSettingsLeaveTheRowsUnwritten) {
    viewport(1280, 720);
    struct Case {
        int32_t size, slices;
        float clusterNear;
        bool pitch, depth;
    };
    for (const Case& c : {Case{0, 16, 10.0f, false, true}, Case{-64, 16, 10.0f, false, true},
                          Case{64, 1, 10.0f, true, false}, Case{64, 16, 0.0f, true, false},
                          Case{64, 16, -5.0f, true, false}}) {
        SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.slices) + " " + std::to_string(c.clusterNear));
        vxgl::setClusterLightDepthRange(c.clusterNear, 640.0f);
        vxgl::CShader* shader = make({block("ClusterLightList", {{"IndicesSlot", 0}, {"ClusterSize", c.size},
                                                                 {"ClusterZNum", c.slices}, {"FadeOut", 0}})});
        ASSERT_NE(shader, nullptr);
        vxgl::CShaderParamBlock* table = shader->getParameterTable();
        const int32_t sentinelPitch[2] = {9, 9};
        const float sentinelDepth[4] = {9, 9, 9, 9};
        // The nines go in after the shader is built and before begin, so a nine that survives
        // shows that the draw skipped the row. A real pitch here would be 20.
        table->setIntArray(uint32_t(rowOf(shader, "nClstPtch")), 0, 2, sentinelPitch);
        table->setVector4(uint32_t(rowOf(shader, "vClstZPrm")), sentinelDepth);
        ASSERT_TRUE(shader->begin());
        shader->end();
        EXPECT_EQ(integer(shader, "nClstPtch") != 9, c.pitch);
        EXPECT_EQ(floats(shader, "vClstZPrm")[0] != 9.0f, c.depth);
        // Holds for skipped rows too, which still contain the nines. It catches a division by zero
        // or a bad logarithm that reached any of the four floats.
        for (float value : floats(shader, "vClstZPrm"))
            EXPECT_TRUE(std::isfinite(value));
    }
}

TEST_F(ClusterListTest, DecalListBindsTheDecalBuffersAndSlicesItsOwnRange) {
    // The decal range is separate from the light range of 10 to 640 set in SetUp. Slice 8 falls at
    // distance 320 only if the accessory reads the decal setting.
    vxgl::setClusterDecalDepthRange(20.0f, 320.0f);
    vxgl::CShader* shader = make({block("ClusterDecalList", {{"IndicesSlot", 4}, {"PositionsSlot", 5},
                                                             {"AttributesSlot", 6}, {"ClusterSize", 32},
                                                             {"ClusterZNum", 8}})});
    ASSERT_NE(shader, nullptr);
    viewport(1280, 720);
    EXPECT_EQ(bindingsOf(shader), (std::vector<std::string>{"4p", "5p", "6p", "4p", "5p", "6p"}));
    // 1280 / 32 = 40 columns. FadeOut is not among the options and the shader is still made.
    EXPECT_EQ(integer(shader, "nDecalClstPtch"), 40);
    const Floats z = floats(shader, "vDecalClstZPrm");
    EXPECT_NEAR(z[3] - z[2] * std::log2(320.0f), 8.0f, 1e-4f);
    vxgl::CShader* partial = make({block("ClusterDecalList", {{"IndicesSlot", 4}, {"ClusterSize", 32}, {"ClusterZNum", 8}})});
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(bindingsOf(partial), (std::vector<std::string>{"4p", "4p"})) << "missing registers stay unbound";
}

// The first number of a pair is 2t capped at 1 and the second is 1 - 2t, so t = 0.75 gives 1 and
// -0.5. Just above the middle the second snaps to 0: for t = 0.50001 the plain formula would give
// about -0.00002, which the float comparison would not accept as 0.
TEST(DecalRecordTest, BlendPairsAndPackedLayouts) {
    struct Case {
        float t, a, b;
    };
    for (const Case& c : {Case{0.5f, 1.0f, 0.0f}, Case{0.75f, 1.0f, -0.5f}, Case{0.25f, 0.5f, 0.5f},
                          Case{0.50001f, 1.0f, 0.0f}, Case{0.0f, 0.0f, 1.0f}, Case{1.0f, 1.0f, -1.0f}}) {
        float pair[2];
        vxgl::decalBlendPair(c.t, pair);
        EXPECT_FLOAT_EQ(pair[0], c.a) << c.t;
        EXPECT_FLOAT_EQ(pair[1], c.b) << c.t;
    }

    vxgl::S_DECAL_DESCRIPTION decal{};
    // Every matrix element holds its own index and the values start at 100, so a misplaced float
    // in the record shows where it came from.
    for (int i = 0; i < 16; ++i)
        decal.matrix[i] = float(i);
    for (int i = 0; i < 8; ++i)
        decal.values[i] = float(100 + i);
    decal.word = 0xDEADBEEF;
    decal.extra[0] = 7.0f;
    decal.angles[0] = 0.0f;
    decal.angles[1] = 3.1415927f;
    decal.value = 0.75f;
    decal.flags = 0x1F3;
    float out[28];
    vxgl::packDecalRecord(out, decal);
    // The matrix is stored four floats to a row, so column 0 is elements 0, 4, 8 and 12. Three
    // columns fill the first twelve floats, and the decal's values follow from float 12.
    EXPECT_EQ(Floats(out, out + 4), (Floats{0, 4, 8, 12})) << "column 0";
    EXPECT_EQ(Floats(out + 8, out + 12), (Floats{2, 6, 10, 14})) << "column 2";
    EXPECT_EQ(out[12], 100.0f);
    // The word travels as raw bits in a float slot. It has to be compared as bits, because a
    // numeric conversion would change it.
    EXPECT_EQ(std::bit_cast<uint32_t>(out[20]), 0xDEADBEEFu);
    // The angles 0 and pi are stored as their cosines, 1 and -1. The tolerance allows for an
    // approximate cosine.
    EXPECT_NEAR(out[24], 1.0f, 1e-3f);
    EXPECT_NEAR(out[25], -1.0f, 1e-3f);
    EXPECT_EQ(out[27], 0.0f);
    vxgl::packDecalRecordWithFlags(out, decal);
    // Only the low four bits of 0x1F3 survive: 3 x 16 = 48. The record packed without flags had a
    // zero in this slot.
    EXPECT_EQ(std::bit_cast<uint32_t>(out[27]), 0x30u) << "(flags & 15) << 4";

    // This layout reads the sixteen matrix floats as eight pairs and stores the first floats
    // together, ahead of the second ones. Elements 0, 2, 4 and 6 therefore lead the record and
    // element 1 lands in float 8.
    vxgl::packBlendDecalRecord(out, decal);
    EXPECT_EQ(Floats(out, out + 4), (Floats{0, 2, 4, 6})) << "the first float of each pair";
    EXPECT_EQ(out[8], 1.0f) << "the second float of pair 0";
    EXPECT_EQ(std::bit_cast<uint32_t>(out[9]), 0xDEADBEEFu);
    EXPECT_EQ(Floats(out + 10, out + 12), (Floats{1.0f, -0.5f})) << "t = 0.75";
    EXPECT_EQ(Floats(out + 12, out + 16), (Floats{100, 101, 102, 103})) << "floats 16..19";
    EXPECT_EQ(out[20], 1.0f);
    EXPECT_EQ(out[22], 1.0f);
    EXPECT_EQ(out[27], 1.0f);
    vxgl::packBlendDecalRecordWithFlags(out, decal);
    // The slot changes meaning with the packer. Without flags it holds the number 1.0, with flags
    // the integer 3 x 16 + 1 = 49 as raw bits.
    EXPECT_EQ(std::bit_cast<uint32_t>(out[27]), 0x31u) << "(flags & 15) x 16 + 1";
}
