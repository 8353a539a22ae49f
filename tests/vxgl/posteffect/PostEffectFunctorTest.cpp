// The functors that run their own passes: the multi-level Gaussian filter, the depth-of-field
// merge, the lens flare, the star and anamorphic streaks and the hexagonal depth of field, and the
// framework's own depth-of-field and star functors, each over a package written by the package
// writer.
#include "PassRecording.h"

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/posteffect/PostEffectFunctorCreator.h"
#include "vxgl/posteffect/PostEffectFunctorDOFMerge.h"
#include "vxgl/posteffect/PostEffectFunctorForWren.h"
#include "vxgl/posteffect/PostEffectFunctorHexDOF.h"
#include "vxgl/posteffect/PostEffectFunctorLensFlare.h"
#include "vxgl/posteffect/PostEffectFunctorMGF.h"
#include "vxgl/posteffect/PostEffectFunctorStar.h"
#include "vxgl/posteffect/PostEffectTextureCreator.h"

#include <cmath>
#include <numbers>

namespace {

using passtest::Command;
using passtest::only;
using posteffectfile::floatBytes;
using posteffectfile::PackageDesc;
using posteffectfile::Parameter;
using posteffectfile::Pass;

class PostEffectFunctorTest : public passtest::PassFixture {};

std::vector<uint8_t> intBytes(int32_t value) {
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// Degrees of the direction (x, y) with x scaled by w and y by h, in [0, 360).
double angleOf(float x, float y, float w, float h) {
    // The arguments of atan2 are swapped, so 0 degrees points along +y and 90 along +x. Offsets
    // are in texture coordinates; scaling by the size turns them back into texels, without which a
    // 256 x 128 source would skew the angle. A direction within 0.001 degrees below 0 is kept as
    // it is, so that it compares near 0 and not near 360.
    double degrees = std::atan2(double(x) * w, double(y) * h) * 180.0 / std::numbers::pi;
    if (degrees < -1e-3)
        degrees += 360.0;
    return degrees;
}

// ---- multi-level Gaussian filter ----

// The reduction pass reads the scene into texLevel (w x h); the filter passes blur it into
// texBlurA, back into texLevel (or nowhere) and gather it into texBloom.
PackageDesc mgfPackage(uint32_t w, uint32_t h, bool secondFilterWrites = true) {
    // The scene input of the base package takes key 0, so the three textures here get keys 1, 2
    // and 3. They share render target record 1, which gives them the size w x h.
    PackageDesc d = posteffectfile::basePackage();
    d.renderTargets.push_back({1, w, h, 0.0f, 0.0f, 1, 0, 0});
    d.textures.push_back({"texLevel", "", 3, 1});
    d.textures.push_back({"texBlurA", "", 3, 1});
    d.textures.push_back({"texBloom", "", 3, 1});
    d.samplers.push_back({"sLevel", "", 1});
    d.samplers.push_back({"sBlurA", "", 2});
    d.pixelShaders.push_back(posteffectfile::pixelProgram({}, {"sLevel"}));
    d.pixelShaders.push_back(posteffectfile::pixelProgram({}, {"sBlurA"}));
    Pass& reduce = d.techniques[0].passes[0];
    reduce.functor = "PostEffectFunctorMGF";
    reduce.targetKey = 1;
    for (uint8_t i = 0; i < 3; ++i)
        reduce.options[i] = uint8_t(i + 1);
    // Each filter pass names its target texture, its pixel shader and its sampler by index. Shader
    // 1 reads sLevel (texture 1) and shader 2 reads sBlurA (texture 2), so the chain below goes
    // from 1 to 2, from 2 back to 1, and from 1 to 3.
    auto filter = [](uint16_t target, uint32_t shader, uint32_t sampler) {
        Pass pass;
        pass.record = true;
        pass.targetKey = target;
        pass.pixelShader = shader;
        pass.samplers = {sampler};
        return pass;
    };
    d.techniques[0].passes.push_back(filter(2, 1, 1));
    // 0xFFFF stands for no target. The pass is still there and still draws, but it has no output,
    // and then the functor makes no copy at entry 3 either.
    d.techniques[0].passes.push_back(filter(secondFilterWrites ? 1 : 0xFFFF, 2, 2));
    d.techniques[0].passes.push_back(filter(3, 1, 1));
    return d;
}

struct Size {
    int32_t w, h;
};
// A level that was not made has no output texture, and its size reads as 0 x 0. The tables of
// expected sizes can therefore write a missing level as {0, 0}.
Size sizeOf(const vxgl::CDX11Texture* texture) {
    return texture != nullptr ? Size{texture->getWidth(), texture->getHeight()} : Size{0, 0};
}

TEST_F(PostEffectFunctorTest, LevelsHalveUntilASideRunsOut) {
    // The sizes follow from half of the previous first size, rounded down: one more for the first
    // two entries of a level, one less for its last. From 10, half is 5, giving 6 and 4; half of 6
    // is 3, giving 4 and 2; half of 4 is 2, giving 3 and 1; half of 3 is 1, whose last size would
    // be 0, so the fourth level is not made.
    const struct {
        uint32_t w, h;
        Size firsts[4], lasts[4];
    } cases[] = {
        {10, 10, {{6, 6}, {4, 4}, {3, 3}, {0, 0}}, {{4, 4}, {2, 2}, {1, 1}, {0, 0}}},
        {1920, 1080, {{961, 541}, {481, 271}, {241, 136}, {121, 69}}, {{959, 539}, {479, 269}, {239, 134}, {119, 67}}},
    };
    for (const auto& c : cases) {
        vxgl::CPostEffect* effect = load(mgfPackage(c.w, c.h));
        ASSERT_NE(effect, nullptr);
        auto* mgf = dynamic_cast<vxgl::CPostEffectFunctorMGF*>(effect->getFunctor(0, 0));
        ASSERT_NE(mgf, nullptr);
        for (int level = 0; level < 4; ++level) {
            // Entries come in groups of four. Entries 0 to 3 belong to the full-size level, and
            // the smaller level n starts at 4n + 4, so level 0 is checked at 4, 5 and 7 and level
            // 3 at 16, 17 and 19.
            const Size w1 = sizeOf(mgf->getEntry(4 * level + 4).output);
            const Size w2 = sizeOf(mgf->getEntry(4 * level + 5).output);
            const Size w3 = sizeOf(mgf->getEntry(4 * level + 7).output);
            EXPECT_EQ(w1.w, c.firsts[level].w) << c.w << " level " << level;
            EXPECT_EQ(w1.h, c.firsts[level].h) << c.w << " level " << level;
            EXPECT_EQ(w2.w, w1.w);
            EXPECT_EQ(w3.w, c.lasts[level].w) << c.w << " level " << level;
            EXPECT_EQ(w3.h, c.lasts[level].h) << c.w << " level " << level;
            // W1 and W2 are read and written in turn: two different targets.
            if (w1.w != 0) {
                EXPECT_NE(mgf->getEntry(4 * level + 4).output, mgf->getEntry(4 * level + 5).output);
            }
        }
        // The sum goes to the third filter's own target, texture 3, and not to a texture of the
        // functor's making. Later passes of a package can read it from the list by that key.
        EXPECT_EQ(mgf->getFinalOutput(), effect->getTextureList()->findTexture(3));
        EXPECT_EQ(sizeOf(mgf->getEntry(3).output).w, int32_t(c.w)) << "the copy of the third filter's output";
    }
}

TEST_F(PostEffectFunctorTest, TheFilterRunsEveryMadeLevelAndAddsTheResultsUp) {
    vxgl::CPostEffect* effect = load(mgfPackage(10, 10));
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectTextureList* list = effect->getTextureList();
    // The textures are remembered before the run because the filter passes are reused for each
    // level with other textures in the list. The last loop checks that the originals are back,
    // since a later pass or run looks them up by key.
    vxgl::CDX11Texture* before[3] = {list->findTexture(1), list->findTexture(2), list->findTexture(3)};
    const std::vector<Command> commands = run(effect);
    // Three levels: the reduction runs 1 + 3 times and the filters 3 x 4 times; the empty fourth
    // level runs nothing.
    EXPECT_EQ(only(commands, "DRAW").size(), 16u);
    const std::vector<Command> fills = only(commands, "2D_RECT");
    ASSERT_EQ(fills.size(), 4u) << "one fill per existing copy (entries 3, 7, 11, 15)";
    // Each level is scaled up over the whole 10-wide output.
    for (size_t i = 0; i < 4; ++i) {
        // The operands of a fill are the target rectangle (words 0 to 3: left, top, right,
        // bottom), the source rectangle (4 to 7) and the colour (8). A right edge of 10 with a
        // source right edge of 1 means that the whole copy is stretched over the whole output.
        EXPECT_EQ(fills[i].floatAt(2), 10.0f) << i;
        EXPECT_EQ(fills[i].floatAt(6), 1.0f) << "the whole source";
        EXPECT_EQ(fills[i].words.at(8), 0xFFFFFFFFu);
    }
    const std::vector<Command> pushes = only(commands, "PUSH_RENDER_TARGETS");
    ASSERT_FALSE(pushes.empty());
    // The shift binds tighter than the mask, so this reads bits 16 to 23 of the push word. They
    // are 15 when the push clears its targets and 0 when it keeps their contents. The sum is the
    // last push of the run.
    EXPECT_EQ(pushes.back().words.at(0) >> 16 & 0xFF, 15u) << "the sum clears its output";
    EXPECT_EQ(only(commands, "2D_PIXEL_SHADER").at(0).high, 3u);
    bool additive = false;
    // The run records other blend modes as well, so this searches for the additive one instead of
    // expecting it at a fixed place.
    for (const Command& blend : only(commands, "BLEND_MODE"))
        additive = additive || blend.words.at(0) == 0x111100;
    EXPECT_TRUE(additive);
    for (uint32_t key = 1; key <= 3; ++key)
        EXPECT_EQ(list->findTexture(int32_t(key)), before[key - 1]) << "the list holds its own textures again";
}

TEST_F(PostEffectFunctorTest, TheSumReadsTheLevelOfItsOutputsSizeByAPointFilterAndTheSmallerOnesByTheirOwn) {
    // The first level's copy is 10 x 10, as the output: bound with its filters at point (its
    // texels lie under the fill's pixel centres); the smaller levels' copies, scaled up, keep their
    // own filtered words, and every copy keeps its own word after the run.
    vxgl::CPostEffect* effect = load(mgfPackage(10, 10));
    ASSERT_NE(effect, nullptr);
    auto* mgf = dynamic_cast<vxgl::CPostEffectFunctorMGF*>(effect->getFunctor(0, 0));
    ASSERT_NE(mgf, nullptr);
    const int copies[4] = {3, 7, 11, 15};
    uint16_t words[4] = {};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(mgf->getEntry(copies[i]).output, nullptr) << copies[i];
        // The words are noted before the run, while they are as made. The checks after the run can
        // then tell a change made for one binding from a change left on the texture.
        words[i] = mgf->getEntry(copies[i]).output->getSamplerWord();
        EXPECT_NE(words[i] & 0x3C00u, 0u) << "made with a filtering word";
    }
    const std::vector<Command> commands = run(effect);
    // The sum's bindings are the slot-0 bindings after the last draw, one before each fill.
    std::vector<uint32_t> bound;
    bool afterDraws = false;
    size_t draws = only(commands, "DRAW").size(), seen = 0;
    for (const Command& command : commands) {
        seen += command.name == "DRAW" ? 1 : 0;
        // The sum draws with 2D_RECT and not with DRAW, so what follows the last DRAW belongs to
        // it. Once the count is reached the flag stays set.
        afterDraws = afterDraws || seen == draws;
        // The low byte of the high field is 4 for these bindings and the byte above it is the
        // slot, so 0x004 is slot 0. A binding whose word 2 is 0 takes a texture away, and is not
        // counted.
        if (afterDraws && command.name == "SHADER_RESOURCE" && command.high == 0x004u &&
            command.words.at(2) != 0u)
            bound.push_back(command.words.at(0) & 0xFFFFu);
    }
    ASSERT_EQ(bound.size(), 4u);
    // The expected word is the copy's own with bits 0x3C00, its filters, cleared and the other
    // bits unchanged. With a linear filter the result would depend on how exactly the texel
    // centres meet the pixel centres.
    EXPECT_EQ(bound[0], uint32_t(words[0] & ~0x3C00u)) << "the output's size: point";
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(bound[size_t(i)], words[i]) << "level " << i << " keeps its filter";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mgf->getEntry(copies[i]).output->getSamplerWord(), words[i]) << copies[i];
}

TEST_F(PostEffectFunctorTest, WithEveryLevelMadeTheSumIsOneDrawThatLeavesTheStateAsTheFillsDo) {
    // A 40 x 40 level makes all four smaller levels (19, 9, 4 and 2 texels wide), and the output
    // is 8-bit: one fill of the level-sum program, unblended, with the five copies at slots 0 to
    // 4. Later 2D draws find the state the five fills left: the fill program over the last copy,
    // blending on, and the other slots unbound.
    vxgl::CPostEffect* effect = load(mgfPackage(40, 40));
    // The sizes show why four levels fit: half of 40 gives 21 and 19, half of 21 gives 11 and 9,
    // half of 11 gives 6 and 4, and half of 6 gives 4 and 2. The last size is still above 0, so
    // entry 19 exists.
    ASSERT_NE(effect, nullptr);
    auto* mgf = dynamic_cast<vxgl::CPostEffectFunctorMGF*>(effect->getFunctor(0, 0));
    ASSERT_NE(mgf, nullptr);
    ASSERT_NE(mgf->getEntry(19).output, nullptr);
    const std::vector<Command> commands = run(effect);
    const size_t draws = only(commands, "DRAW").size();
    std::vector<Command> sum;
    size_t seen = 0;
    // Collects what was recorded after the last DRAW, which is the sum. The commands are split at
    // its single fill below: the state before it is what the fill was drawn with, the state after
    // it is what later draws find.
    for (const Command& command : commands) {
        seen += command.name == "DRAW" ? 1 : 0;
        if (seen == draws && command.name != "DRAW")
            sum.push_back(command);
    }
    ASSERT_EQ(only(sum, "2D_RECT").size(), 1u);
    size_t rect = 0;
    // The search needs no bound, because the assertion above has shown that there is a 2D_RECT to
    // stop at.
    while (sum[rect].name != "2D_RECT")
        ++rect;
    const std::vector<Command> before(sum.begin(), sum.begin() + std::ptrdiff_t(rect));
    // Up to the render state's restore, which leaves these as they are.
    size_t restore = rect;
    while (restore < sum.size() && sum[restore].name != "POP_RENDER_STATE")
        ++restore;
    ASSERT_LT(restore, sum.size());
    const std::vector<Command> after(sum.begin() + std::ptrdiff_t(rect) + 1, sum.begin() + std::ptrdiff_t(restore));
    ASSERT_FALSE(only(before, "2D_PIXEL_SHADER").empty());
    // The same state can be recorded more than once before the fill. The last command is the one
    // in force when it draws, hence back() here and for the blend state.
    EXPECT_EQ(only(before, "2D_PIXEL_SHADER").back().high, 5u) << "the level sum, a custom program";
    ASSERT_FALSE(only(before, "BLEND_ENABLE").empty());
    EXPECT_EQ(only(before, "BLEND_ENABLE").back().high & 0x100u, 0u) << "the draw is not blended";
    std::vector<uint32_t> slots;
    for (const Command& binding : only(before, "SHADER_RESOURCE"))
        if ((binding.high & 0xFFu) == 4u && binding.words.at(2) != 0u)
            slots.push_back(binding.high >> 8);
    // Comparing the whole list checks order and number together: a slot bound twice, left out or
    // bound out of turn would make the vectors differ.
    EXPECT_EQ(slots, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    ASSERT_FALSE(only(after, "2D_PIXEL_SHADER").empty());
    EXPECT_EQ(only(after, "2D_PIXEL_SHADER").back().high, 3u);
    ASSERT_FALSE(only(after, "BLEND_ENABLE").empty());
    EXPECT_NE(only(after, "BLEND_ENABLE").back().high & 0x100u, 0u);
    std::vector<uint32_t> unbound;
    for (const Command& binding : only(after, "SHADER_RESOURCE"))
        if ((binding.high & 0xFFu) == 4u && binding.words.at(2) == 0u)
            unbound.push_back(binding.high >> 8);
    // Slot 0 is not in the list because the last copy stays bound there, as after the five fills.
    // A leftover in slots 1 to 4 would keep a copy bound as an input when a later pass renders
    // into it.
    EXPECT_EQ(unbound, (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST_F(PostEffectFunctorTest, TheSumClearsItsOutputEvenWithNothingToAdd) {
    // A 3 x 3 level makes no smaller level, and without the second filter's output there is no
    // copy either.
    vxgl::CPostEffect* effect = load(mgfPackage(3, 3, false));
    ASSERT_NE(effect, nullptr);
    const std::vector<Command> commands = run(effect);
    // The reduction and the three filters run once each on the full-size level: 1 + 3 = 4 draws.
    // The filter without a target draws too.
    EXPECT_EQ(only(commands, "DRAW").size(), 4u);
    EXPECT_TRUE(only(commands, "2D_RECT").empty());
    const std::vector<Command> pushes = only(commands, "PUSH_RENDER_TARGETS");
    ASSERT_FALSE(pushes.empty());
    // The clear is what gives the output defined contents here. Without it texBloom would keep
    // what the third filter or an earlier frame left in it.
    EXPECT_EQ(pushes.back().words.at(0) >> 16 & 0xFF, 15u);
    EXPECT_EQ(pushes.back().words.at(1), 0u);
}

// ---- depth-of-field merge ----

PackageDesc dofPackage(bool withWeights, uint32_t weightWidth = 256, uint32_t weightFormat = 24) {
    PackageDesc d = posteffectfile::basePackage();
    // Without the description the functor makes no weight textures and needs no camera values.
    // With it, each render computes a table from the five values below, which the functor finds by
    // their semantics.
    if (withWeights) {
        d.renderTargets.push_back({weightFormat, weightWidth, 1, 0.0f, 0.0f, 1, 0, 0});
        d.textures.push_back({"texWeight", "", 5, 1});
    }
    const std::pair<const char*, float> camera[] = {{"CAMERA_PARAM_EYE_TO_AT_LENGTH", 10.0f},
                                                    {"CAMERA_PARAM_FOV", 0.8f},
                                                    {"CAMERA_PARAM_APERTURE", 0.05f},
                                                    {"CAMERA_PARAM_NEAR", 0.1f},
                                                    {"CAMERA_PARAM_FAR", 1000.0f}};
    for (const auto& [semantic, value] : camera)
        d.parameters.push_back({std::string("g_f") + semantic, semantic, 21, 0, true, -1, floatBytes({value})});
    d.techniques[0].passes[0].functor = "PostEffectFunctorDOFMerge";
    return d;
}

// Copies the first row of the texture, so bytes must not exceed the length of a row. A lock that
// fails (it answers other than 0) gives an empty vector, which the callers catch by asserting the
// size. The copy is made before the unlock, after which the pointer may not be used.
std::vector<uint8_t> readRow(vxgl::CDX11Texture* texture, uint32_t bytes) {
    void* bits = nullptr;
    if (texture->lock(&bits, 0, vxgl::GPU_LOCK_READ) == 0 || bits == nullptr)
        return {};
    std::vector<uint8_t> row(static_cast<const uint8_t*>(bits), static_cast<const uint8_t*>(bits) + bytes);
    texture->unlock(0);
    return row;
}

TEST_F(PostEffectFunctorTest, TheWeightTableRisesThroughTheFocusDistance) {
    vxgl::CPostEffect* effect = load(dofPackage(true));
    ASSERT_NE(effect, nullptr);
    auto* merge = dynamic_cast<vxgl::CPostEffectFunctorDOFMerge*>(effect->getFunctor(0, 0));
    ASSERT_NE(merge, nullptr);
    vxgl::CDX11Texture* weights = merge->getWeightTexture(0);
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(weights->getFormatCode(), 15u) << "format 24 is made as 15, one byte per texel";
    EXPECT_EQ(weights->getWidth(), 256);
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    run(effect, 0, container);
    // The index starts at 0 and moves on after the render, so it now names the buffer for the next
    // run. The table just computed is in weight texture 0, which is why that one is read below.
    EXPECT_EQ(merge->getBufferIndex(), 1);
    // The functor hands the table to later passes through the last node of the container.
    EXPECT_EQ(container->getTextureAt(int32_t(container->getNodeCount()) - 1), weights);
    const std::vector<uint8_t> row = readRow(weights, 256);
    ASSERT_EQ(row.size(), 256u);
    // Near texels map near the near plane (values below 127), the last near the far plane
    // (above); the focus distance (10 of 0.1 to 1000) gets 127 and the table never falls.
    EXPECT_LT(row.front(), 10);
    EXPECT_GT(row.back(), 200);
    bool atFocus = false;
    for (size_t i = 1; i < row.size(); ++i) {
        // Looking for the exact value 127 and for a table that never falls pins the curve down
        // without fixing each texel. It must rise through the focus, not merely start low and end
        // high.
        EXPECT_GE(row[i], row[i - 1]) << i;
        atFocus = atFocus || row[i] == 127;
    }
    EXPECT_TRUE(atFocus);
    EXPECT_EQ(merge->getWeightTexture(1)->getFormatCode(), 15u);
    container->release();
}

TEST_F(PostEffectFunctorTest, TheWeightBuffersAlternateOnlyAfterAGoodRender) {
    vxgl::CPostEffect* effect = load(dofPackage(true));
    ASSERT_NE(effect, nullptr);
    auto* merge = dynamic_cast<vxgl::CPostEffectFunctorDOFMerge*>(effect->getFunctor(0, 0));
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    const std::vector<Command> commands = run(effect, 0, container);
    // Alpha only for the pass into the scene input (never cleared), then all channels again.
    const std::vector<Command> masks = only(commands, "COLOR_WRITE_MASK");
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks[0].high, 0x1000u);
    EXPECT_EQ(masks[1].high, 0x1700u);
    EXPECT_EQ(only(commands, "PUSH_RENDER_TARGETS").at(0).words.at(0) >> 16 & 0xFF, 0u);
    EXPECT_EQ(merge->getBufferIndex(), 1);
    // A scene input that cannot be a target fails the render: the index stays, and so does the
    // alpha-only mask.
    vxgl::CDX11Texture* plain = device()->createTexture(16, 16, 1, 1, 0);
    ASSERT_NE(plain, nullptr);
    // The effect answers true even though its functor fails, so the answer cannot show the
    // failure. The index and the write mask below can.
    EXPECT_TRUE(effect->render(plain, 0, container));
    EXPECT_EQ(merge->getBufferIndex(), 1);
    EXPECT_EQ(device()->getRecordCache().writeMask[0], 0x8);
    // The device outlives this render, so the mask is put back by hand. Otherwise the next effect
    // of this test would also draw with alpha only.
    device()->setColorWriteMask(0, true, true, true, true);
    // A missing camera value fails the preparation.
    vxgl::CPostEffect* noCamera = load(dofPackage(true));
    ASSERT_NE(noCamera, nullptr);
    // The package declares the camera values, but no container is passed and the functor does not
    // find them. It stops before the draw and its index stays at 0.
    EXPECT_TRUE(only(run(noCamera), "DRAW").empty());
    EXPECT_EQ(dynamic_cast<vxgl::CPostEffectFunctorDOFMerge*>(noCamera->getFunctor(0, 0))->getBufferIndex(), 0);
    // This texture did not come from target(), so the fixture does not release it. Left alive it
    // would fail the count of live objects in TearDown.
    plain->release();
    container->release();
}

TEST_F(PostEffectFunctorTest, WithoutAWeightDescriptionTheMergeStillRendersAlphaOnly) {
    vxgl::CPostEffect* effect = load(dofPackage(false));
    ASSERT_NE(effect, nullptr);
    auto* merge = dynamic_cast<vxgl::CPostEffectFunctorDOFMerge*>(effect->getFunctor(0, 0));
    EXPECT_EQ(merge->getWeightTexture(0), nullptr);
    // No container is needed: with no table to compute, the missing camera values do not stop the
    // pass.
    const std::vector<Command> commands = run(effect);
    EXPECT_EQ(only(commands, "DRAW").size(), 1u);
    EXPECT_EQ(only(commands, "COLOR_WRITE_MASK").at(0).high, 0x1000u);
}

TEST_F(PostEffectFunctorTest, OverASceneWithoutAlphaTheMergeMakesTheTableButDrawsNothing) {
    vxgl::CPostEffect* effect = load(dofPackage(true));
    ASSERT_NE(effect, nullptr);
    auto* merge = dynamic_cast<vxgl::CPostEffectFunctorDOFMerge*>(effect->getFunctor(0, 0));
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    // The 11-11-10 float scene keeps nothing of an alpha-only pass.
    m_scene = target(64, 32, 107);
    ASSERT_NE(m_scene, nullptr);
    const std::vector<Command> commands = run(effect, 0, container);
    EXPECT_TRUE(only(commands, "DRAW").empty());
    EXPECT_TRUE(only(commands, "PUSH_RENDER_TARGETS").empty());
    EXPECT_EQ(device()->getRecordCache().writeMask[0], 0xF) << "the alpha-only mask put back";
    // The table is still made, and the buffers still alternate: the later passes read it.
    EXPECT_EQ(merge->getBufferIndex(), 1);
    EXPECT_EQ(container->getTextureAt(int32_t(container->getNodeCount()) - 1), merge->getWeightTexture(0));
    // Shows that the table was really computed, not just bound: its last texel lies near the far
    // plane, well above the 127 of the focus.
    EXPECT_GT(readRow(merge->getWeightTexture(0), 256).back(), 200);
    container->release();
}

TEST_F(PostEffectFunctorTest, AOneTexelWeightTableStandsForDepthZero) {
    // One texel has no neighbour to step to, so there is no spacing to derive a depth from. The
    // built-in merge takes depth 0 for it and still succeeds, while the merge in the ramp tests
    // further down refuses this width.
    vxgl::CPostEffect* effect = load(dofPackage(true, 1, 24));
    ASSERT_NE(effect, nullptr);
    auto* merge = dynamic_cast<vxgl::CPostEffectFunctorDOFMerge*>(effect->getFunctor(0, 0));
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    run(effect, 0, container);
    EXPECT_EQ(merge->getBufferIndex(), 1);
    const std::vector<uint8_t> row = readRow(merge->getWeightTexture(0), 1);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0], 0) << "the near plane, far in front of the focus";
    container->release();
}

// ---- lens flare ----

PackageDesc flarePackage(float sourceKey) {
    // Texture 1 is the 64 x 32 source and texture 2 the 1280 x 720 target. The flare takes the
    // source's key as argument 0, so a test can name a key that the package does not have.
    PackageDesc d = posteffectfile::basePackage();
    d.renderTargets.push_back({1, 64, 32, 0.0f, 0.0f, 1, 0, 0});
    d.renderTargets.push_back({1, 1280, 720, 0.0f, 0.0f, 1, 0, 0});
    d.textures.push_back({"texBright", "", 3, 1});
    d.textures.push_back({"texFlare", "", 3, 2});
    Pass& pass = d.techniques[0].passes[0];
    pass.functor = "PostEffectFunctorRenderLensFlare";
    pass.arguments[0] = sourceKey;
    pass.targetKey = 2;
    return d;
}

TEST_F(PostEffectFunctorTest, TheFlareAddsThirteenCopiesAroundTheCentre) {
    vxgl::CPostEffect* effect = load(flarePackage(1));
    ASSERT_NE(effect, nullptr);
    const std::vector<Command> commands = run(effect);
    const std::vector<Command> pushes = only(commands, "PUSH_RENDER_TARGETS");
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].words.at(0) >> 16 & 0xFF, 15u);
    EXPECT_EQ(pushes[0].words.at(1), 0u) << "cleared to 0 before the flare is added";
    const std::vector<Command> fills = only(commands, "2D_RECT");
    ASSERT_EQ(fills.size(), 13u);
    // The rectangles are centred on (640, 360). Element 0 is 0.7 of the target: 896 x 504, from
    // 192 to 1088 and from 108 to 612. Element 6 has the same size with its edges swapped, which
    // turns the copy through the centre. Element 12 is six times the target, 7680 x 4320, also
    // turned.
    const struct {
        size_t element;
        float rect[4];
    } cases[] = {{0, {192, 108, 1088, 612}}, {6, {1088, 612, 192, 108}}, {12, {4480, 2520, -3200, -1800}}};
    for (const auto& c : cases) {
        for (size_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(fills[c.element].floatAt(i), c.rect[i]) << c.element << " " << i;
        EXPECT_EQ(fills[c.element].words.at(8), vxgl::kLensFlareTable[c.element].color);
    }
    EXPECT_EQ(only(commands, "BLEND_MODE").at(0).words.at(0), 0x114400u);
    EXPECT_EQ(only(commands, "2D_PIXEL_SHADER").at(0).high, 3u);
    // The pop carries one bit for each target it closes: 1 for the single target here, 3 for the
    // two targets of the hexagon.
    EXPECT_EQ(only(commands, "POP_RENDER_TARGETS").at(0).words.at(0), 1u);
    EXPECT_EQ(effect->getTextureList()->findTexture(1)->getSamplerWord() & 0xF, 0xFu) << "border addressing";
    // The same picture again on the next run: the target is cleared first every time.
    EXPECT_EQ(only(run(effect), "2D_RECT").size(), 13u);
}

TEST_F(PostEffectFunctorTest, AFlareWithoutItsSourcePushesNothing) {
    // The package has textures 1 and 2 beside the scene, so key 7 finds nothing. The functor has
    // to notice this before it pushes, or the target stack would be left one level too deep.
    vxgl::CPostEffect* effect = load(flarePackage(7));
    ASSERT_NE(effect, nullptr);
    const std::vector<Command> commands = run(effect);
    EXPECT_TRUE(only(commands, "PUSH_RENDER_TARGETS").empty());
    EXPECT_TRUE(only(commands, "2D_RECT").empty());
}

// ---- star and anamorphic streak ----

// Source texture 1 and output texture 2, both w x h; the star's four settings as container values.
PackageDesc starPackage(uint32_t w, uint32_t h, float lineArgument, int32_t lines, float attenuation,
                        float inclination) {
    PackageDesc d = posteffectfile::basePackage();
    d.renderTargets.push_back({1, w, h, 0.0f, 0.0f, 1, 0, 0});
    d.textures.push_back({"texBright", "", 3, 1});
    d.textures.push_back({"texStar", "", 3, 1});
    d.samplers.push_back({"sBright", "", 1});
    d.vertexShaders[0] = {4, 2, posteffectfile::quadVertexProgram(true)};
    d.pixelShaders[0] = posteffectfile::pixelProgramArrays({{"g_vStarWeight", 8}, {"g_fStarMergeWeight", 0}}, {"sBright"});
    // Eight weights of four floats each make the 128 bytes. This and the merge weight are
    // parameters 0 and 1, the ones the pass uploads; the four settings after them are read by the
    // functor through their semantics and are not bound to the shader.
    d.parameters.push_back({"g_vStarWeight", "", 4, 8, false, -1, std::vector<uint8_t>(128, 0)});
    d.parameters.push_back({"g_fStarMergeWeight", "", 21, 0, false, -1, floatBytes({1})});
    d.parameters.push_back({"g_iLines", "STAR_PARAM_LINE_NUM", 42, 0, true, -1, intBytes(lines)});
    d.parameters.push_back({"g_fLength", "STAR_PARAM_LENGTH", 21, 0, true, -1, floatBytes({1.0f})});
    d.parameters.push_back({"g_fAttenuation", "STAR_PARAM_ATTENUATION", 21, 0, true, -1, floatBytes({attenuation})});
    d.parameters.push_back({"g_fInclination", "STAR_PARAM_INCLINATION", 21, 0, true, -1, floatBytes({inclination})});
    Pass& pass = d.techniques[0].passes[0];
    pass.functor = "PostEffectFunctorRenderStar";
    pass.arguments[0] = lineArgument;
    pass.arguments[1] = 1;
    pass.targetKey = 2;
    pass.clear = 1;
    pass.parameters = {0, 1};
    pass.samplers = {1};
    return d;
}

TEST_F(PostEffectFunctorTest, FourStarLinesFollowTheInclinationAndShareTheOutput) {
    vxgl::CPostEffect* effect = load(starPackage(256, 128, 0, 4, 0.95f, 25.0f));
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    const std::vector<Command> commands = run(effect, 0, container);
    const std::vector<Command> offsets = only(commands, "CONSTANT_ARRAY_VS");
    const std::vector<Command> constants = only(commands, "CONSTANT_ARRAY_PS");
    const std::vector<Command> pushes = only(commands, "PUSH_RENDER_TARGETS");
    ASSERT_EQ(offsets.size(), 12u) << "three passes for each of four lines";
    // Each pass uploads two arrays, first its sample weights and then its merge weight: 12 x 2 =
    // 24. Pass j of line d therefore has its weights at 2 (3d + j) and its merge weight one
    // further.
    ASSERT_EQ(constants.size(), 24u);
    ASSERT_EQ(pushes.size(), 12u);
    vxgl::CDX11Texture* output = effect->getTextureList()->findTexture(2);
    const double angles[4] = {25, 115, 205, 295};
    for (size_t d = 0; d < 4; ++d) {
        // Sample 1 of the line's first pass points along the line.
        const Command& first = offsets[3 * d];
        // Two words of header come before the offsets, so sample 0 is at 2 and 3 and sample 1 at 4
        // and 5. Sample 0 lies on the pixel itself and has no direction, hence sample 1.
        EXPECT_NEAR(angleOf(first.floatAt(4), first.floatAt(5), 256, 128), angles[d], 1e-3) << d;
        for (size_t j = 0; j < 3; ++j) {
            const float merge = constants[2 * (3 * d + j) + 1].floatAt(2);
            // The third pass of a line adds into the shared output, so each of the four lines
            // counts for a quarter there. The two passes before it go to work targets at full
            // weight.
            EXPECT_FLOAT_EQ(merge, j == 2 ? 0.25f : 1.0f) << d << " " << j;
            // Work passes clear as their record asks; only line 0 clears the shared output.
            const bool clears = j < 2 || d == 0;
            EXPECT_EQ(pushes[3 * d + j].words.at(0) >> 16 & 0xFF, clears ? 15u : 0u) << d << " " << j;
        }
        // The first colour target's handle follows the push word, the clear values and the depth.
        EXPECT_EQ(pushes[3 * d + 2].words.at(5), uint32_t(reinterpret_cast<uintptr_t>(output->getSurface(0)))) << d;
    }
    container->release();
}

TEST_F(PostEffectFunctorTest, SamplesBeyondTheSourceAreDropped) {
    // 256 x 128, length 1, inclination 0: the third pass of line 0 steps 64 x 0.3 / 128 = 0.15 in
    // v, so samples 6 and 7 (0.9 and 1.05) fall outside.
    vxgl::CPostEffect* effect = load(starPackage(256, 128, 0, 4, 0.95f, 0.0f));
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    const std::vector<Command> commands = run(effect, 0, container);
    const Command third = only(commands, "CONSTANT_ARRAY_VS").at(2);
    EXPECT_NEAR(third.floatAt(2 + 11), 0.75f, 1e-6f) << "sample 5 stays";
    for (size_t i = 12; i < 16; ++i)
        EXPECT_EQ(third.floatAt(2 + i), 0.0f) << i;
    // Arrays alternate between weights and merge weight, so the weights of the third pass are
    // array 2 x 2 = 4. A dropped sample needs weight 0 as well as offset 0: with the offset alone
    // cleared it would add the centre pixel again.
    const Command weights = only(commands, "CONSTANT_ARRAY_PS").at(4);
    ASSERT_EQ(weights.words.size(), 2u + 32u);
    EXPECT_GT(weights.floatAt(2 + 5 * 4), 0.0f);
    for (size_t i = 6 * 4; i < 32; ++i)
        EXPECT_EQ(weights.floatAt(2 + i), 0.0f) << i;
    container->release();
}

TEST_F(PostEffectFunctorTest, InvalidStarSettingsDrawNothing) {
    // A line takes three passes, so 4 lines give 12 draws and 6 give 18. The maximum is four lines
    // unless the pass argument raises it, which is why six lines from the setting alone draw
    // nothing. An attenuation of 0 is still valid.
    const struct {
        const char* what;
        float lineArgument;
        int32_t lines;
        float attenuation;
        size_t draws;
    } cases[] = {
        {"four lines", 0, 4, 0.95f, 12},
        {"six lines above the maximum", 0, 6, 0.95f, 0},
        {"six lines raised by the argument", 6, 6, 0.95f, 18},
        {"no lines", 0, 0, 0.95f, 0},
        {"attenuation above 1", 0, 4, 1.1f, 0},
        {"attenuation 0", 0, 4, 0.0f, 12},
    };
    for (const auto& c : cases) {
        vxgl::CPostEffect* effect = load(starPackage(64, 32, c.lineArgument, c.lines, c.attenuation, 25.0f));
        ASSERT_NE(effect, nullptr) << c.what;
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        ASSERT_NE(container, nullptr);
        const std::vector<Command> commands = run(effect, 0, container);
        EXPECT_EQ(only(commands, "DRAW").size(), c.draws) << c.what;
        // Comparing pushes and pops with the expected draws also covers the refused settings:
        // there nothing may be pushed, since nothing would take it off again.
        EXPECT_EQ(only(commands, "PUSH_RENDER_TARGETS").size(), c.draws) << c.what << ": every push popped";
        EXPECT_EQ(only(commands, "POP_RENDER_TARGETS").size(), c.draws) << c.what;
        if (c.attenuation == 0.0f && c.draws != 0) {
            // 0 raised to a positive power: full weight at sample 0 only.
            const Command weights = only(commands, "CONSTANT_ARRAY_PS").at(0);
            EXPECT_GT(weights.floatAt(2), 0.0f);

            EXPECT_EQ(weights.floatAt(2 + 4), 0.0f);
        }
        container->release();
    }
}

TEST_F(PostEffectFunctorTest, TheAnamorphicStreakDrawsTwoHalfLines) {
    PackageDesc desc = starPackage(200, 100, 0, 4, 0.95f, 0.0f);
    Pass& pass = desc.techniques[0].passes[0];
    // Reuses the star's package with another functor. No container is passed in this test, unlike
    // in the star tests, and the six passes are expected all the same.
    pass.functor = "PostEffectFunctorRenderAnamorphicStar";
    pass.arguments[0] = 1;
    vxgl::CPostEffect* effect = load(desc);
    ASSERT_NE(effect, nullptr);
    const std::vector<Command> commands = run(effect);
    const std::vector<Command> offsets = only(commands, "CONSTANT_ARRAY_VS");
    ASSERT_EQ(offsets.size(), 6u);
    // Upload 0 is the first pass of one half-line and upload 3 that of the other, so the same step
    // of 0.3 texels over a width of 200 appears with both signs. The v offset is 0 because the
    // streak is horizontal.
    EXPECT_NEAR(offsets[0].floatAt(4), 0.3f / 200, 1e-7f);
    EXPECT_NEAR(offsets[3].floatAt(4), -0.3f / 200, 1e-7f);
    EXPECT_EQ(offsets[0].floatAt(5), 0.0f);
    const std::vector<Command> constants = only(commands, "CONSTANT_ARRAY_PS");
    ASSERT_EQ(constants.size(), 12u);
    // Array 5 is the merge weight of the third pass: 2 x 2 + 1. Two half-lines at 0.5 add up to
    // one full streak.
    EXPECT_FLOAT_EQ(constants[5].floatAt(2), 0.5f) << "each half-line merges with half the weight";
    EXPECT_FLOAT_EQ(constants[0].floatAt(2), 0.63f) << "sample 0 of the first pass";
    EXPECT_EQ(constants[0].floatAt(2 + 3), 0.0f) << "no fourth channel";
}

// ---- hexagonal depth of field ----

PackageDesc hexPackage(uint32_t w, uint32_t h, float secondOutput, float inclination, float scale) {
    PackageDesc d = posteffectfile::basePackage();
    d.renderTargets.push_back({1, w, h, 0.0f, 0.0f, 1, 0, 0});
    // The textures get keys 1 to 4 in this order. The pass targets key 3, and argument 0 names the
    // second output: 4 is texOutFar, while a key such as 9 finds nothing.
    for (const char* name : {"texNear", "texFar", "texOutNear", "texOutFar"})
        d.textures.push_back({name, "", 3, 1});
    d.vertexShaders[0] = {4, 2, posteffectfile::quadVertexProgram(true)};
    d.pixelShaders[0] = posteffectfile::pixelProgram({"g_fWeight"}, {"sScene"});
    // This has to stay parameter 0: the pass lists it by that index, and the test of the missing
    // weight renames the semantic of parameters[0].
    d.parameters.push_back({"g_fWeight", "HEX_DOF_PARAM_RENDER_WEIGHT", 21, 0, false, -1, floatBytes({0})});
    d.parameters.push_back({"g_fIncline", "HEX_DOF_PARAM_INCLINATION", 21, 0, true, -1, floatBytes({inclination})});
    d.parameters.push_back({"g_fScale", "HEX_DOF_PARAM_SCALE", 21, 0, true, -1, floatBytes({scale})});
    Pass& pass = d.techniques[0].passes[0];
    pass.functor = "PostEffectFunctorRenderHexDOF";
    pass.arguments[0] = secondOutput;
    pass.arguments[1] = 1;
    pass.arguments[2] = 2;
    pass.targetKey = 3;
    pass.clear = 1;
    pass.parameters = {0};
    return d;
}

TEST_F(PostEffectFunctorTest, HexagonDirectionsStepByAThirdOfATurn) {
    vxgl::CPostEffect* effect = load(hexPackage(64, 32, 4, 0, 1));
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    const std::vector<Command> commands = run(effect, 0, container);
    const std::vector<Command> offsets = only(commands, "CONSTANT_ARRAY_VS");
    const std::vector<Command> weights = only(commands, "CONSTANT_ARRAY_PS");
    const std::vector<Command> pushes = only(commands, "PUSH_RENDER_TARGETS");
    ASSERT_EQ(offsets.size(), 6u);
    ASSERT_EQ(weights.size(), 6u);
    ASSERT_EQ(pushes.size(), 6u);
    // Passes come in pairs, one pair for each of three directions. The first pass of pair i blurs
    // along i x 120 degrees and the second along the next direction, so the last pass comes round
    // from 240 to 0.
    const double angles[6] = {0, 120, 120, 240, 240, 0};
    for (size_t p = 0; p < 6; ++p) {
        const size_t i = p / 2, j = p % 2;
        EXPECT_NEAR(angleOf(offsets[p].floatAt(2), offsets[p].floatAt(3), 64, 32), angles[p], 1e-3) << p;
        // The second passes add three results into the same outputs, so each counts for a third
        // and the sum keeps the brightness of the source.
        EXPECT_FLOAT_EQ(weights[p].floatAt(2), j == 0 ? 1.0f : 0.33333334f) << p;
        EXPECT_EQ(pushes[p].words.at(0) & 0xFF, 2u) << "two targets at once";
        // Only the second pass of the first pair clears the outputs. The later two must keep what
        // is there, or the earlier directions would be lost. The first passes clear in each pair.
        EXPECT_EQ(pushes[p].words.at(0) >> 16 & 0xFF, j == 1 && i > 0 ? 0u : 15u) << p;
        EXPECT_EQ(only(commands, "POP_RENDER_TARGETS").at(p).words.at(0), 3u);
    }
    container->release();
}

TEST_F(PostEffectFunctorTest, HexagonOffsetsScaleWithTheSource) {
    // Scale 2 on a 1000-pixel-wide source along 90 degrees: 0.5 x 2 / 1000 to 7.5 x 2 / 1000.
    vxgl::CPostEffect* effect = load(hexPackage(1000, 10, 4, 90, 2));
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    const Command first = only(run(effect, 0, container), "CONSTANT_ARRAY_VS").at(0);
    // Offsets start at half a step, so sample 0 already has a length, unlike in the star. Sample 7
    // is at floats 14 and 15. At 90 degrees the y part is the rounding rest of a cosine, hence the
    // tolerance around 0.
    EXPECT_NEAR(first.floatAt(2), 0.001f, 1e-7f);
    EXPECT_NEAR(first.floatAt(2 + 14), 0.015f, 1e-7f);
    EXPECT_NEAR(first.floatAt(3), 0.0f, 1e-6f);
    container->release();
}

TEST_F(PostEffectFunctorTest, AMissingSecondOutputStopsTheHexagonBeforeAnyPass) {
    vxgl::CPostEffect* effect = load(hexPackage(64, 32, 9, 0, 1));
    ASSERT_NE(effect, nullptr);
    const std::vector<Command> commands = run(effect);
    EXPECT_TRUE(only(commands, "PUSH_RENDER_TARGETS").empty());
    EXPECT_TRUE(only(commands, "DRAW").empty());
}

TEST_F(PostEffectFunctorTest, AMissingRenderWeightEndsTheOpenedPassAndAnswersFalse) {
    PackageDesc desc = hexPackage(64, 32, 4, 0, 1);
    // The parameter stays in the package and only its semantic changes, so the effect still loads.
    // The failure comes when the functor looks the weight up, after it has opened its first pass.
    desc.parameters[0].semantic = "OTHER_WEIGHT";
    vxgl::CPostEffect* effect = load(desc);
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    vxgl::CPostEffectFunctor* hex = effect->getFunctor(0, 0);
    ASSERT_NE(hex, nullptr);
    passtest::Recording recording(device());
    const vxgl::S_RENDER_TARGET_SET* before = device()->getRenderTargetSet();
    // The functor is called directly because the effect's render does not pass its answer on. The
    // target set is noted before the call: a pass that ends early must still pop what it pushed.
    EXPECT_FALSE(hex->execute(container, device(), effect->getPackage()));
    EXPECT_EQ(device()->getRenderTargetSet(), before) << "the target stack is as it was";
    const std::vector<Command> commands = recording.take();
    EXPECT_EQ(only(commands, "PUSH_RENDER_TARGETS").size(), 1u) << "the first pass opened";
    EXPECT_EQ(only(commands, "POP_RENDER_TARGETS").size(), 1u);
    EXPECT_TRUE(only(commands, "DRAW").empty());
    container->release();
}

// ---- the framework's own functors ----

vxgl::CPostEffectFunctorCreator<vxgl::CPostEffectFunctorDOFMergeForWren> s_mergeForWren("DOFMergeForWren");
vxgl::CPostEffectFunctorCreator<vxgl::CPostEffectFunctorRenderHexDOFForWren> s_hexForWren("HexDOFForWren");
vxgl::CPostEffectFunctorCreator<vxgl::CPostEffectFunctorRenderDistantDOFForWren> s_distantForWren("DistantForWren");
vxgl::CPostEffectFunctorCreator<vxgl::CPostEffectFunctorRenderStarForWren> s_starForWren("StarForWren");

class ForWrenFunctorTest : public PostEffectFunctorTest {
protected:
    void SetUp() override {
        PostEffectFunctorTest::SetUp();
        // The creators are objects of file scope registered by address, so they outlive the system
        // of each test. Registration follows the base SetUp, which makes the system, and comes
        // before load(), which looks functors up by name.
        for (vxgl::IPostEffectFunctorCreator* creator :
             std::initializer_list<vxgl::IPostEffectFunctorCreator*>{&s_mergeForWren, &s_hexForWren,
                                                                     &s_distantForWren, &s_starForWren})
            m_runtime->system->registerFunctorCreator(creator);
    }
    // Answers null when the effect has no functor at that place or one of another class, so a
    // package that fell back to another functor is noticed.
    template <class F> F* functorOf(vxgl::CPostEffect* effect) { return dynamic_cast<F*>(effect->getFunctor(0, 0)); }
};

TEST_F(ForWrenFunctorTest, TheWeightIsAHalfAtTheFocusDistanceAndRunsFromFrontToBack) {
    // Depth range [0, 1], near 1, far 100, focus 10: the texel depth a maps to the view depth
    // z = 1 / (1 - a (99 / 100)), so z = 10 at a = 0.9 / 0.99.
    const float focus = 10.0f, fov = 0.8f, aperture = 0.05f, n = 1.0f, f = 100.0f, h = 720.0f;
    EXPECT_EQ(vxgl::computeDofWeightByte(0.9f / 0.99f, focus, fov, aperture, n, f, 0.0f, 1.0f, h), 127);
    EXPECT_LT(vxgl::computeDofWeightByte(0.0f, focus, fov, aperture, n, f, 0.0f, 1.0f, h), 10) << "near: towards 0";
    EXPECT_GT(vxgl::computeDofWeightByte(1.0f, focus, fov, aperture, n, f, 0.0f, 1.0f, h), 200) << "far: towards 255";
    // Half the depth range: the focus distance comes at half the texel depth.
    EXPECT_EQ(vxgl::computeDofWeightByte(0.45f / 0.99f, focus, fov, aperture, n, f, 0.0f, 0.5f, h), 127);
}

TEST_F(ForWrenFunctorTest, TheMergeFillsItsRampRunsItsOwnPassAndAlternates) {
    // The two formats differ in texel size. Format 24 is made as 15 with one byte per texel,
    // format 9 as 0 with four, and the functor has to write its ramp with the right stride for
    // both.
    const struct {
        uint32_t format;
        uint32_t madeAs;
        uint32_t texelBytes;
    } cases[] = {{24, 15, 1}, {9, 0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        PackageDesc desc = dofPackage(true, 64, c.format);
        desc.techniques[0].passes[0].functor = "DOFMergeForWren";
        vxgl::CPostEffect* effect = load(desc);
        ASSERT_NE(effect, nullptr);
        auto* merge = functorOf<vxgl::CPostEffectFunctorDOFMergeForWren>(effect);
        ASSERT_NE(merge, nullptr);
        vxgl::CDX11Texture* weights = merge->getWeightTexture(0);
        ASSERT_NE(weights, nullptr);
        EXPECT_EQ(weights->getFormatCode(), c.madeAs);
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        ASSERT_NE(container, nullptr);
        const std::vector<Command> commands = run(effect, 0, container);
        EXPECT_EQ(only(commands, "DRAW").size(), 1u);
        EXPECT_TRUE(only(commands, "COLOR_WRITE_MASK").empty()) << "its own pass, all channels";
        EXPECT_EQ(merge->getBufferIndex(), 1);
        const std::vector<uint8_t> row = readRow(weights, 64 * c.texelBytes);
        ASSERT_EQ(row.size(), 64u * c.texelBytes);
        // A four-byte texel repeats the weight in each byte, so a shader gets the same value from
        // whichever channel it reads. For one-byte texels the inner loop does nothing.
        for (uint32_t i = 0; i < 64; ++i)
            for (uint32_t b = 1; b < c.texelBytes; ++b)
                EXPECT_EQ(row[i * c.texelBytes + b], row[i * c.texelBytes]) << "every byte of texel " << i;
        EXPECT_LT(row.front(), 10);
        EXPECT_GT(row[63 * c.texelBytes], 200);
        // Each good run moves to the other of two buffers, so the index goes 0, 1, 0. The next
        // ramp is then not written over the one just used.
        run(effect, 0, container);
        EXPECT_EQ(merge->getBufferIndex(), 0) << "the second ramp next";
        container->release();
    }
}

TEST_F(ForWrenFunctorTest, RampsItCannotComputeFailThePass) {
    // A one-texel ramp has no step, an empty depth range no depths, focus 0 no circle of confusion.
    struct Case {
        const char* what;
        uint32_t width;
        float focus;
        bool flatViewport;
    };
    const Case cases[] = {{"one texel", 1, 10.0f, false}, {"focus 0", 64, 0.0f, false}, {"flat depth", 64, 10.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackageDesc desc = dofPackage(true, c.width);
        desc.techniques[0].passes[0].functor = "DOFMergeForWren";
        // The focus distance is found by its semantic, so the test does not depend on the order of
        // the camera values in the package. For the other two cases it gets 10 again, its usual
        // value.
        for (Parameter& parameter : desc.parameters)
            if (parameter.semantic == "CAMERA_PARAM_EYE_TO_AT_LENGTH")
                parameter.value = floatBytes({c.focus});
        vxgl::CPostEffect* effect = load(desc);
        ASSERT_NE(effect, nullptr);
        auto* merge = functorOf<vxgl::CPostEffectFunctorDOFMergeForWren>(effect);
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        ASSERT_NE(container, nullptr);
        vxgl::CDX11Texture* scene = target(64, 32);
        passtest::Recording recording(device());
        // The functor takes the depth range from the viewport in force when it runs. With both
        // ends at 0.5 the range is 0, and dividing by it would give no depth. The recording is
        // made by hand here so that the viewport can be set before the render.
        if (c.flatViewport)
            device()->setViewport({64, 32, 0, 0, 0.5f, 0.5f});
        effect->render(scene, 0, container);
        EXPECT_TRUE(only(recording.take(), "DRAW").empty());
        EXPECT_EQ(merge->getBufferIndex(), 0);
        // The device is shared by the cases of this loop, so the full depth range is put back
        // before the next one.
        device()->setViewport({64, 32, 0, 0, 0.0f, 1.0f});
        container->release();
    }
}

TEST_F(ForWrenFunctorTest, TheDistantBlurRunsForTypeTwoOnly) {
    // The value must be a float equal to 2. An integer 2 has other bits and another type and does
    // not count, and an absent value leaves the blur off.
    const struct {
        const char* what;
        uint32_t type;
        std::vector<uint8_t> value;
        size_t draws;
    } cases[] = {
        {"type 2", 21, floatBytes({2.0f}), 1},
        {"type 1", 21, floatBytes({1.0f}), 0},
        {"an integer", 42, intBytes(2), 0},
        {"absent", 0, {}, 0},
    };
    for (const auto& c : cases) {
        PackageDesc desc = posteffectfile::basePackage();
        desc.techniques[0].passes[0].functor = "DistantForWren";
        if (c.type != 0)
            desc.parameters.push_back({"g_fDofType", "WREN_DOF_TYPE", c.type, 0, true, -1, c.value});
        vxgl::CPostEffect* effect = load(desc);
        ASSERT_NE(effect, nullptr) << c.what;
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(only(run(effect, 0, container), "DRAW").size(), c.draws) << c.what;
        container->release();
    }
}

TEST_F(ForWrenFunctorTest, StarLinesAgainstTheirMaximumAndIntermediatesByFormatGroup) {
    const struct {
        const char* what;
        float lineArgument;
        int32_t lines;
        size_t draws;
    } cases[] = {
        {"five lines over the maximum of four", 0, 5, 0},
        {"six through the arguments raises both", 6, 6, 18},
    };
    for (const auto& c : cases) {
        PackageDesc desc = starPackage(64, 32, c.lineArgument, c.lines, 0.95f, 25.0f);
        desc.techniques[0].passes[0].functor = "StarForWren";
        vxgl::CPostEffect* effect = load(desc);
        ASSERT_NE(effect, nullptr) << c.what;
        auto* star = functorOf<vxgl::CPostEffectFunctorRenderStarForWren>(effect);
        ASSERT_NE(star, nullptr);
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(only(run(effect, 0, container), "DRAW").size(), c.draws) << c.what;
        // The line count from the container leaves the maximum at 4, so 5 lines are refused. The
        // argument of 6 raises the maximum along with the count, and 6 x 3 = 18 passes run.
        EXPECT_EQ(star->getMaxLineCount(), c.lineArgument != 0 ? 6u : 4u);
        // Format 1 is group 0; its two intermediates come from the creator's shared slots.
        EXPECT_NE(star->getIntermediates().get(0, 0), nullptr);
        EXPECT_NE(star->getIntermediates().get(0, 1), nullptr);
        EXPECT_EQ(star->getIntermediates().get(1, 0), nullptr);
        container->release();
    }

    // A floating-point source uses group 1; without a creator the device makes them.
    vxgl::CForWrenIntermediates intermediates;
    vxgl::CDX11Texture* hdr = target(32, 16, 107);
    ASSERT_TRUE(intermediates.fill(0, hdr, nullptr, device()));
    vxgl::CDX11Texture* made = intermediates.get(1, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getFormatCode(), 107u);
    EXPECT_EQ(made->getWidth(), 32);
    // With no creator to share the texture with, the intermediates hold its one reference. They
    // are destroyed at the end of the test body, before TearDown counts the live objects.
    EXPECT_EQ(made->getRefCount(), 1);
    EXPECT_TRUE(intermediates.fill(0, hdr, nullptr, device()));
    EXPECT_EQ(intermediates.get(1, 0), made) << "a filled slot stays";
    // Slot 1 is still empty in group 1, so the call cannot succeed on an earlier fill, and without
    // a source there is neither size nor format to make a texture from.
    EXPECT_FALSE(intermediates.fill(1, nullptr, nullptr, device())) << "no source";
}

TEST_F(ForWrenFunctorTest, TheHexagonWritesItsIntermediatesThenTheOutputs) {
    PackageDesc desc = hexPackage(64, 32, 4, 0, 1);
    desc.techniques[0].passes[0].functor = "HexDOFForWren";
    vxgl::CPostEffect* effect = load(desc);
    ASSERT_NE(effect, nullptr);
    auto* hex = functorOf<vxgl::CPostEffectFunctorRenderHexDOFForWren>(effect);
    ASSERT_NE(hex, nullptr);
    // The intermediate exists before the first run, so it is made when the effect is loaded. Its
    // surface can be noted now and compared with the recorded targets afterwards.
    vxgl::CDX11Texture* first = hex->getIntermediates().get(0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(hex->getWorkTarget(0), nullptr) << "the built-in slots stay empty";
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    const std::vector<Command> pushes = only(run(effect, 0, container), "PUSH_RENDER_TARGETS");
    ASSERT_EQ(pushes.size(), 6u);
    const uint32_t intermediate = uint32_t(reinterpret_cast<uintptr_t>(first->getSurface(0)));
    const uint32_t output = uint32_t(reinterpret_cast<uintptr_t>(effect->getTextureList()->findTexture(3)->getSurface(0)));
    for (size_t p = 0; p < 6; ++p)
        EXPECT_EQ(pushes[p].words.at(5), p % 2 == 0 ? intermediate : output) << p;
    container->release();
}

} // namespace
