// Running post-effect passes on the recording context: targets and clears, rectangles and
// scissor, constants and samplers, the default functor's pass, typed argument reads, the colour
// correction functors and the multiple-render-target functor. The oracle is what the context
// recorded, read back through the display-list disassembler.
#include "PassRecording.h"

#include "platform/gpu/GpuProgram.h"
#include "vxgl/posteffect/PostEffectFunctor.h"
#include "vxgl/posteffect/PostEffectShader.h"
#include "vxgl/posteffect/PostEffectVertexShader.h"

namespace {

using passtest::Command;
using passtest::only;
using passtest::Recording;
using posteffectfile::floatBytes;
using posteffectfile::PackageDesc;
using posteffectfile::Pass;

// The device, the scene texture and the load, run and target helpers come from the base fixture.
// The subclass exists to give these tests a suite name of their own.
class PostEffectPassTest : public passtest::PassFixture {};

// The base copy package with a 100 x 50 target (texture 1) its pass draws into.
PackageDesc targetPackage() {
    // The base package already has texture 0 and description 0, so the records added here become
    // number 1 in both tables. The texture's last field and the pass's targetKey rely on that
    // numbering.
    PackageDesc d = posteffectfile::basePackage();
    d.renderTargets.push_back({1, 100, 50, 0.0f, 0.0f, 1, 0, 0});
    d.textures.push_back({"texOut", "", 3, 1});
    d.techniques[0].passes[0].targetKey = 1;
    return d;
}

// The first word of a push carries the number of targets in its low byte and the clear flags in
// bits 16 to 23. The shift binds tighter than the mask, so 0x000F0001 gives 15.
uint32_t clearFlagsOf(const Command& push) { return push.words.at(0) >> 16 & 0xFF; }

// The texture transform (scale u, scale v, offset u, offset v) the pass's vertex shader recorded.
std::vector<float> textureTransform(const std::vector<Command>& commands, const vxgl::CPostEffect* effect) {
    // The constant is recognised by the location of the first pass's own vertex shader, so other
    // vertex constants in the recording are passed over. This reads the binding of pass 0 and
    // suits effects whose quad is drawn by that pass.
    const uint32_t location = effect->getPackage()->getPassBinding(0)->vertexShader->getTextureParameterHandle();
    for (const Command& command : only(commands, "CONSTANTS_VS"))
        if (command.words.at(0) == location)
            return {command.floatAt(1), command.floatAt(2), command.floatAt(3), command.floatAt(4)};
    // ADD_FAILURE does not leave the function, and four zeros are returned so that callers can
    // still index all four values after the failure is noted.
    ADD_FAILURE() << "no texture transform recorded";
    return {0, 0, 0, 0};
}

TEST_F(PostEffectPassTest, AClearOnceRecordClearsItsTargetOnTheFirstRunOnly) {
    for (const uint8_t once : {uint8_t(1), uint8_t(0)}) {
        PackageDesc desc = targetPackage();
        desc.techniques[0].passes[0].clear = 1;
        desc.techniques[0].passes[0].clearOnce = once;
        desc.techniques[0].passes[0].clearColor = 0xFF336699;
        // The effect is loaded again for each setting, so a clear already spent by the first one
        // cannot carry over into the second.
        vxgl::CPostEffect* effect = load(desc);
        ASSERT_NE(effect, nullptr);
        // Both runs use the same loaded effect, because whether the clear was already done is
        // remembered from one run to the next.
        for (int runNumber = 0; runNumber < 2; ++runNumber) {
            const std::vector<Command> commands = run(effect);
            const std::vector<Command> pushes = only(commands, "PUSH_RENDER_TARGETS");
            ASSERT_EQ(pushes.size(), 1u);
            const bool clears = runNumber == 0 || once == 0;
            // With clearOnce set, the flags are 15 on the first run and 0 on the second. With it
            // at 0, both runs clear.
            EXPECT_EQ(clearFlagsOf(pushes[0]), clears ? 15u : 0u) << int(once) << " run " << runNumber;
            if (clears) {
                // The colour word is compared only when a clear is expected, since without the
                // flags its content has no effect.
                EXPECT_EQ(pushes[0].words.at(1), 0xFF336699u);
            }
            const std::vector<Command> pops = only(commands, "POP_RENDER_TARGETS");
            // Each push has to be matched by one pop in the same run, whether or not it cleared.
            ASSERT_EQ(pops.size(), 1u);
            EXPECT_EQ(pops[0].words.at(0), 1u) << "the mask of one target";
            EXPECT_EQ(only(commands, "DRAW").size(), 1u);
        }
    }
}

TEST_F(PostEffectPassTest, TargetMarginsPlaceTheQuadAndTheScissor) {
    const struct {
        int16_t margin;
        bool scissor;
        int32_t rect[4];
        float transform[4];
    } cases[] = {
        {0, false, {}, {1.0f, 1.0f, 0.0f, 0.0f}},
        // R = (2, 2, 98, 48): U = (-0.02, -0.04, 1.02, 1.04), so the source fills R.
        {-2, true, {2, 2, 96, 46}, {1.04f, 1.08f, -0.02f, -0.04f}},
        {4, true, {-4, -4, 108, 58}, {0.92f, 0.84f, 0.04f, 0.08f}},
    };
    for (const auto& c : cases) {
        PackageDesc desc = targetPackage();
        // With a margin m on a side of length s the transform has scale 1 - 2m/s and offset m/s.
        // On the 100 x 50 target, -2 gives 1 + 4/100 = 1.04 and -0.02 across, and 4 gives 1 - 8/50
        // = 0.84 and 0.08 down.
        desc.techniques[0].passes[0].targetMargin[0] = c.margin;
        desc.techniques[0].passes[0].targetMargin[1] = c.margin;
        vxgl::CPostEffect* effect = load(desc);
        ASSERT_NE(effect, nullptr);
        const std::vector<Command> commands = run(effect);
        const std::vector<Command> enables = only(commands, "SCISSOR_ENABLE");
        const std::vector<Command> rects = only(commands, "SET_SCISSOR_RECTS");
        // A margin of 0 covers the target exactly, so no scissor command at all may be recorded,
        // not even a disable.
        if (!c.scissor) {
            EXPECT_TRUE(enables.empty()) << c.margin;
            EXPECT_TRUE(rects.empty()) << c.margin;
        } else {
            // One enable and one disable: a scissor left on would cut the draws that follow this
            // pass. The count is asserted first because both entries are indexed next.
            ASSERT_EQ(enables.size(), 2u) << c.margin;
            EXPECT_EQ(enables[0].high, 1u) << "on for the draw";
            EXPECT_EQ(enables[1].high, 0u) << "off again at the pass's end";
            ASSERT_EQ(rects.size(), 1u);
            // The rectangle is x, y, width and height, so (2, 2, 98, 48) appears as 2, 2, 96, 46.
            // The words are unsigned, and the cast brings back the -4 of the grown rectangle.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(int32_t(rects[0].words.at(size_t(i))), c.rect[i]) << c.margin << " " << i;
        }
        const std::vector<float> transform = textureTransform(commands, effect);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(transform[size_t(i)], c.transform[i], 1e-6f) << c.margin << " " << i;
    }
}

TEST_F(PostEffectPassTest, ASourceRectangleComesFromTheSourceMargins) {
    // Source texture 1 (100 x 50) with margins (10, 5): L = (-10, -5, 110, 55).
    PackageDesc desc = targetPackage();
    Pass& pass = desc.techniques[0].passes[0];
    // targetPackage made texture 1 the target. The key is changed here so that the same texture
    // can serve as the source without being drawn into at once.
    pass.targetKey = 0xFFFF;
    pass.sourceKey = 1;
    pass.sourceMargin[0] = 10;
    pass.sourceMargin[1] = 5;
    vxgl::CPostEffect* effect = load(desc);
    ASSERT_NE(effect, nullptr);
    const std::vector<float> transform = textureTransform(run(effect), effect);
    // The scale is the rectangle's size over the texture's, 120/100 and 60/50, both 1.2. The
    // offset is its corner over the size, -10/100 and -5/50, both -0.1. A positive source margin
    // thus widens what is sampled, the opposite of a positive target margin.
    const float expected[4] = {1.2f, 1.2f, -0.1f, -0.1f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(transform[size_t(i)], expected[i], 1e-6f) << i;
}

TEST_F(PostEffectPassTest, ConstantsAreWrittenInTheLayoutOfTheirType) {
    const struct {
        uint32_t code;
        uint32_t count;
        uint32_t elementBytes;
        uint32_t elements;
    } cases[] = {
        {41, 2, 64, 2}, // 4 x 4 floats: one 64-byte element per register word
        {21, 3, 4, 3},  // one float, register word 3
        {4, 1, 16, 1},  // float4
        {2, 2, 8, 2},   // float2
        {20, 1, 16, 4}, // 4 x 4 floats of the first group: a row each
        {46, 1, 4, 4},  // int4: every integer its own element
        {42, 2, 4, 2},
    };
    const float value[32] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const auto& c : cases) {
        Recording recording(device());
        // The second argument picks the shader stage: 1 records a pixel array and 0, used at the
        // end of this test, a vertex array. The location is recorded unchanged as the first word.
        ASSERT_TRUE(vxgl::CPostEffectShader::writeConstants(device(), 1, 0x2000010, value, 8 * sizeof(float), c.code,
                                                            c.count))
            << c.code;
        const std::vector<Command> commands = recording.take();
        ASSERT_EQ(commands.size(), 1u) << c.code;
        EXPECT_EQ(commands[0].name, "CONSTANT_ARRAY_PS");
        EXPECT_EQ(commands[0].high, c.elementBytes) << c.code;
        EXPECT_EQ(commands[0].words.at(0), 0x2000010u);
        // The element count sits in the upper half of the second word, and the whole word is
        // compared, so the lower half has to be 0.
        EXPECT_EQ(commands[0].words.at(1), c.elements << 16) << c.code;
        // Payload in 32-bit words, rounded up. Two matrices take 2 * 64 = 128 bytes or 32 words,
        // of which 8 come from the value and 24 are zeros. Two integers of code 42 take 8 bytes,
        // so just the first two words of the value are recorded.
        const size_t payload = (size_t(c.elementBytes) * c.elements + 3) / 4;
        ASSERT_EQ(commands[0].words.size(), 2 + payload) << c.code;
        // The value's 32 bytes, then zeros: nothing past the value is read.
        for (size_t i = 0; i < payload; ++i)
            EXPECT_EQ(commands[0].floatAt(2 + i), i < 8 ? value[i] : 0.0f) << c.code << " " << i;
    }
    Recording recording(device());
    EXPECT_TRUE(vxgl::CPostEffectShader::writeConstants(device(), 0, 16, value, 16, 4, 1));
    // take hands over what was recorded since the last take, so the empty result two lines below
    // speaks for the refused call alone.
    EXPECT_EQ(recording.take().at(0).name, "CONSTANT_ARRAY_VS");
    // A type code without a layout must be refused before any command is written, not recorded
    // with a guessed element size.
    EXPECT_FALSE(vxgl::CPostEffectShader::writeConstants(device(), 1, 16, value, 16, 84, 1)) << "no layout";
    EXPECT_TRUE(recording.take().empty());
}

TEST_F(PostEffectPassTest, AMatrixArrayOfTwoRecordsTwoElementsAtCommit) {
    PackageDesc desc = posteffectfile::basePackage();
    std::vector<float> matrices(32);
    // Each float holds its own index, so a value at the wrong place is told from the right one and
    // from zero fill.
    for (size_t i = 0; i < matrices.size(); ++i)
        matrices[i] = float(i);
    desc.parameters.push_back({"g_mViews", "", 41, 2, true, -1, floatBytes(matrices)});
    desc.techniques[0].passes[0].parameters = {0};
    // The program declares the array with two elements, the same count as the parameter record, so
    // the upload covers both matrices.
    desc.pixelShaders[0] = posteffectfile::pixelProgramArrays({{"g_mViews", 2}}, {"sScene"});
    vxgl::CPostEffect* effect = load(desc);
    ASSERT_NE(effect, nullptr);
    const std::vector<Command> constants = only(run(effect), "CONSTANT_ARRAY_PS");
    ASSERT_EQ(constants.size(), 1u);
    EXPECT_EQ(constants[0].high, 64u);
    EXPECT_EQ(constants[0].words.at(1) >> 16, 2u);
    ASSERT_EQ(constants[0].words.size(), 2u + 32u);
    // The last float of the second matrix is 31. If one element only were uploaded, this word
    // would not be there.
    EXPECT_EQ(constants[0].floatAt(2 + 31), 31.0f);
}

TEST_F(PostEffectPassTest, SamplerStatesRewriteTheSamplerWordOfAllButExternalInputs) {
    PackageDesc desc = posteffectfile::basePackage();
    desc.textures.push_back({"texIn", "", 5, -1});
    desc.samplers[0].addresses[0] = 3;
    desc.samplers[0].addresses[1] = 2;
    desc.samplers[0].filters[0] = 2;
    desc.samplers[0].filters[1] = 1;
    // The external input gets the same filter and address settings as the scene. If its record
    // were applied, its sampler word would change too, which makes the comparison below
    // meaningful.
    desc.samplers.push_back({"sIn", "", 1, {2, 1}, {3, 2}});
    desc.techniques[0].passes[0].samplers = {0, 1};
    desc.pixelShaders[0] = posteffectfile::pixelProgram({}, {"sScene", "sIn"});
    vxgl::CPostEffect* effect = load(desc);
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    vxgl::CDX11Texture* input = target(16, 16);
    // The word is saved before the run, as the check is that the run leaves it alone, whatever it
    // was.
    const uint16_t inputWord = input->getSamplerWord();
    ASSERT_TRUE(container->setTexture("texIn", input));
    m_scene = target(64, 32);
    // The expected result is worked out from this start value, so a different default stops the
    // test here and not at a puzzling mismatch later.
    ASSERT_EQ(m_scene->getSamplerWord(), 0x1415u);

    // From 0x1415 to 0x241B: U in bits 0-1 goes from 1 to 3, V in bits 2-3 from 1 to 2, and the
    // minification filter in bits 12-13 from 1 to 2. W in bits 4-5 stays 1, as does the
    // magnification filter in bits 10-11.
    const std::vector<Command> resources = only(run(effect, 0, container), "SHADER_RESOURCE");
    // Address U 3, V 2, magnification 1, minification 2, no mips; W and the mip level kept.
    EXPECT_EQ(m_scene->getSamplerWord(), 0x241Bu);
    EXPECT_EQ(input->getSamplerWord(), inputWord) << "an external input keeps its own sampler word";
    // Bound at pixel slots 0 and 1, and unbound again when the pass ends.
    ASSERT_EQ(resources.size(), 4u);
    // The slot is in the bits from 8 up, so 0x004 is slot 0 and 0x104 is slot 1 of the same stage.
    EXPECT_EQ(resources[0].high, 0x004u);
    EXPECT_EQ(resources[0].words.at(0), 0x241Bu | 0x300000u);
    EXPECT_EQ(resources[1].high, 0x104u);
    // Without the unbind a later pass could still have a texture bound for reading while it draws
    // into it.
    for (const Command& unbind : {resources[2], resources[3]}) {
        EXPECT_EQ(unbind.words.at(0), 0xFFFFFFFFu);
        EXPECT_EQ(unbind.words.at(2), 0u);
    }
    container->release();
}

TEST_F(PostEffectPassTest, EachPassBindsItsTextureThroughItsOwnSamplerRecord) {
    // Two copies of the scene, the first through the package's filtered record, the second
    // through a record of the same sampler name at point filtering: each draw's binding takes its
    // own pass's filters, the mip filter goes to none and the minimum mip level is kept.
    PackageDesc desc = posteffectfile::basePackage();
    // Same sampler name and same texture as record 0, with other filters. A lookup by name alone
    // would find the first record for both passes, so the index in the pass has to decide.
    desc.samplers.push_back({"sScene", "", 0, {0, 0}, {1, 1}});
    Pass point = desc.techniques[0].passes[0];
    point.name = "CopyPoint";
    point.samplers = {1};
    desc.techniques[0].passes.push_back(point);
    vxgl::CPostEffect* effect = load(desc);
    ASSERT_NE(effect, nullptr);
    m_scene = target(64, 32);
    // Linear filters, a linear mip filter, minimum level 1, clamped U, V and W.
    m_scene->getData().setSamplerWord(0xD455);

    std::vector<uint16_t> bound;
    uint16_t last = 0;
    for (const Command& command : run(effect)) {
        // Keeps the word of the latest real binding at pixel slot 0. Unbinding uses the same
        // command with a third word of 0, and counting it would overwrite the value before the
        // next draw is seen.
        if (command.name == "SHADER_RESOURCE" && command.high == 0x004u && command.words.at(2) != 0u)
            last = uint16_t(command.words.at(0) & 0xFFFFu);
        if (command.name == "DRAW")
            bound.push_back(last);
    }
    // The mip filter in bits 14-15 is cleared in both, which turns 0xD455 into 0x1455. Point
    // filtering clears bits 10 to 13 as well, leaving 0x0055. The level bit 0x40 and the three
    // address fields survive.
    EXPECT_EQ(bound, (std::vector<uint16_t>{0x1455, 0x0055}));
    // The fields are written into the texture itself, so whatever uses it after this effect sees
    // the second pass's settings.
    EXPECT_EQ(m_scene->getSamplerWord(), 0x0055u) << "the texture keeps the last pass's fields";
}

TEST_F(PostEffectPassTest, APackageSamplerIsBoundAtTheSlotOfTheTextureItPairsWith) {
    // The pass lists the package's sampler "sIn" (texture texIn) beside the scene's. A program that
    // only fetches texels of its input declares the texture "tIn" and no sampler for it: the input
    // must still be bound at the texture's slot, or the program reads whatever was bound there
    // last. A program declaring neither leaves the slot alone, and the miss is counted.
    struct Case {
        const char* what;
        bool sampler, texture;
        int slot; // -1: the input is not bound
    } cases[] = {
        {"the sampler declared", true, true, 2},
        {"only the texture declared", false, true, 2},
        {"neither declared", false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackageDesc desc = posteffectfile::basePackage();
        desc.textures.push_back({"texIn", "", 5, -1});
        desc.samplers.push_back({"sIn", "", 1});
        desc.techniques[0].passes[0].samplers = {0, 1};
        platform::gpu::ProgramBuilder program(4);
        program.resource("tScene", platform::gpu::kInputTexture, 0);
        program.resource("sScene", platform::gpu::kInputSampler, 0);
        if (c.texture)
            program.resource("tIn", platform::gpu::kInputTexture, 2);
        if (c.sampler)
            program.resource("sIn", platform::gpu::kInputSampler, 2);
        desc.pixelShaders[0] = program.build();
        // The device's total only grows, so each case compares it with the value taken just before
        // its own load.
        const uint64_t missedBefore = device()->getMissedConstantTotal();
        vxgl::CPostEffect* effect = load(desc);
        ASSERT_NE(effect, nullptr);
        // The miss is counted while the effect loads, before a run takes place, so the check
        // stands ahead of the first run.
        EXPECT_EQ(device()->getMissedConstantTotal() - missedBefore, c.slot < 0 ? 1u : 0u);
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        ASSERT_NE(container, nullptr);
        vxgl::CDX11Texture* input = target(16, 16);
        // The input is set in all three cases. In the last one it is therefore available and stays
        // unbound only because the program has no place for it.
        ASSERT_TRUE(container->setTexture("texIn", input));
        const std::vector<Command> resources = only(run(effect, 0, container), "SHADER_RESOURCE");
        container->release();
        // The scene at slot 0, then the input at its slot; each unbound again when the pass ends.
        std::vector<uint32_t> slots;
        // Unbinding commands carry 0xFFFFFFFF in their first word and are left out. The slot comes
        // from the upper bits, so 0x204 gives 2.
        for (const Command& command : resources)
            if (command.words.at(0) != 0xFFFFFFFFu)
                slots.push_back(command.high >> 8);
        const std::vector<uint32_t> expected =
            c.slot < 0 ? std::vector<uint32_t>{0} : std::vector<uint32_t>{0, uint32_t(c.slot)};
        EXPECT_EQ(slots, expected);
        // Each binding has one matching unbind: two commands when the scene alone is bound, four
        // with the input.
        EXPECT_EQ(resources.size(), 2 * expected.size());
    }
}

TEST_F(PostEffectPassTest, ParametersAreSetByNameOrSemanticWhereTheyFit) {
    PackageDesc desc = posteffectfile::basePackage();
    // Three records share one name. Their lengths are 16, 16 and 4 bytes, and only the first and
    // third carry the semantic, so a name call and a semantic call reach different pairs.
    desc.parameters.push_back({"g_v", "SEM_A", 4, 0, true, -1, floatBytes({0, 0, 0, 0})});
    desc.parameters.push_back({"g_v", "", 4, 0, true, -1, floatBytes({0, 0, 0, 0})});
    desc.parameters.push_back({"g_v", "SEM_A", 1, 0, true, -1, floatBytes({0})});
    vxgl::CPostEffect* effect = load(desc);
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectShader* package = effect->getPackage();
    const float value[4] = {1, 2, 3, 4};
    // Reads straight from the package's value storage on each call, so it shows the state after
    // the latest set.
    auto first = [&](uint32_t i) { return static_cast<const float*>(package->getParameterValue(i, nullptr))[0]; };
    // The call succeeds when at least one record took the value. Sixteen bytes fit the two records
    // of four floats, and skipping the third does not make the result false.
    EXPECT_TRUE(package->setParameterByName("g_v", value, 16));
    EXPECT_EQ(first(0), 1.0f);
    EXPECT_EQ(first(1), 1.0f) << "both records of the name";
    EXPECT_EQ(first(2), 0.0f) << "a value smaller than the length is skipped";
    // Only 4 bytes are passed here. They go into the longer first record as well, whose first
    // float becomes 4, while record 1 has no semantic and keeps its 1.
    EXPECT_TRUE(package->setParameterBySemantic("SEM_A", value + 3, 4));
    EXPECT_EQ(first(0), 4.0f);
    EXPECT_EQ(first(1), 1.0f);
    EXPECT_EQ(first(2), 4.0f);
    EXPECT_FALSE(package->setParameterByName("g_w", value, 4));
    EXPECT_FALSE(package->setParameterByName(nullptr, value, 4));
    EXPECT_FALSE(package->setBoundTexture(2, nullptr)) << "texture index out of range";
}

// ---- the default functor ----

TEST_F(PostEffectPassTest, WithoutATargetKeyThePassDrawsIntoTheCurrentTarget) {
    vxgl::CPostEffect* effect = load(posteffectfile::basePackage());
    ASSERT_NE(effect, nullptr);
    const std::vector<Command> commands = run(effect);
    // No target was pushed, so there must be no pop either: a lone pop would take away a target
    // that the caller had set.
    EXPECT_TRUE(only(commands, "PUSH_RENDER_TARGETS").empty());
    EXPECT_TRUE(only(commands, "POP_RENDER_TARGETS").empty());
    const std::vector<Command> draws = only(commands, "DRAW");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].high, 4u) << "a quad strip";
    EXPECT_EQ(draws[0].words, (std::vector<uint32_t>{0, 4}));
}

TEST_F(PostEffectPassTest, SamplingOffsetsAreScaledByTheBackBufferOrTheSizeOverride) {
    PackageDesc desc = posteffectfile::basePackage();
    desc.vertexShaders[0] = {4, 2, posteffectfile::quadVertexProgram(true)};
    // Two offsets in pixels, (64, 36) and (128, 72). The parameter is hidden, which does not keep
    // the pass from using it as its sampling offsets.
    desc.parameters.push_back({"g_vTaps", "", 4, 1, false, -1, floatBytes({64, 36, 128, 72})});
    desc.techniques[0].passes[0].samplingParameter = 0;
    // The expected numbers are pixels divided by the size in force. 64 / 1280 and 36 / 720 both
    // give 0.05 for the back buffer, and 64 / 640 and 36 / 360 give 0.1 with the override.
    const vxgl::S_PE_SIZE override{640, 360};
    const struct {
        const vxgl::S_PE_SIZE* size;
        float first[4];
    } cases[] = {{nullptr, {0.05f, 0.05f, 0.1f, 0.1f}}, {&override, {0.1f, 0.1f, 0.2f, 0.2f}}};
    for (const auto& c : cases) {
        // The size goes in at load, so each case needs an effect of its own.
        vxgl::CPostEffect* effect = load(desc, c.size);
        ASSERT_NE(effect, nullptr);
        const std::vector<Command> taps = only(run(effect), "CONSTANT_ARRAY_VS");
        ASSERT_EQ(taps.size(), 1u);
        // The parameter supplies two taps, one register's worth, yet the upload is four registers
        // long. Only the first register is compared with the parameter's numbers.
        EXPECT_EQ(taps[0].words.at(1) >> 16, 4u) << "eight taps in four registers";
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(taps[0].floatAt(2 + size_t(i)), c.first[i], 1e-7f) << (c.size != nullptr) << " " << i;
    }
}

TEST_F(PostEffectPassTest, TypedReadsKeepDefaultsForAbsentValuesAndRefuseOtherTypes) {
    PackageDesc desc = posteffectfile::basePackage();
    desc.parameters.push_back({"g_fA", "SEM_FLOAT", 21, 0, true, -1, floatBytes({2.5f})});
    // The bytes 7, 0, 0, 0 are the integer 7 with its lowest byte first.
    desc.parameters.push_back({"g_iB", "SEM_INT", 42, 0, true, -1, {7, 0, 0, 0}});
    desc.parameters.push_back({"g_vC", "SEM_VEC", 25, 0, true, -1, floatBytes({1, 2, 3, 4})});
    vxgl::CPostEffect* effect = load(desc);
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    const struct {
        const char* semantic;
        int32_t type;
        bool ok;
        float first;
    } cases[] = {
        {"SEM_FLOAT", 21, true, 2.5f}, {"SEM_NONE", 21, true, -1.0f}, {"SEM_INT", 21, false, -1.0f},
        {"SEM_VEC", 25, true, 1.0f},   {"SEM_FLOAT", 3, false, -1.0f}, {"SEM_NONE", 3, true, -1.0f},
    };
    for (const auto& c : cases) {
        // Every slot starts at -1, a value that none of the parameters holds, so an untouched
        // output can be told from a written one.
        float out[4] = {-1, -1, -1, -1};
        // An absent semantic returns true and leaves the output alone, so callers can preset their
        // default. A semantic that exists with another type returns false, also without writing.
        EXPECT_EQ(vxgl::readTypedParameter(container, c.semantic, c.type, out), c.ok) << c.semantic << " " << c.type;
        EXPECT_EQ(out[0], c.first) << c.semantic << " " << c.type;
        // Four floats are written only for type 25. Reading one float must leave the last slot at
        // -1, or it would run over the caller's single variable.
        EXPECT_EQ(out[3], c.type == 25 && c.ok ? 4.0f : -1.0f) << c.semantic << " " << c.type;
    }
    int32_t integer = 0;
    EXPECT_TRUE(vxgl::readTypedParameter(container, "SEM_INT", 42, &integer));
    EXPECT_EQ(integer, 7);
    float strict = -1.0f;
    // This reader is stricter than the typed one above: an absent semantic is a failure here and
    // not a kept default.
    EXPECT_FALSE(vxgl::readFloatParameter(container, "SEM_NONE", &strict));
    EXPECT_FALSE(vxgl::readFloatParameter(container, "SEM_INT", &strict));
    EXPECT_TRUE(vxgl::readFloatParameter(container, "SEM_FLOAT", &strict));
    EXPECT_EQ(strict, 2.5f);
    container->release();
}

// ---- colour correction ----

PackageDesc brightnessPackage(bool withAverage) {
    PackageDesc d = posteffectfile::basePackage();
    // Both outputs start at 7, which the colour arithmetic does not produce for these inputs, so a
    // functor that wrote nothing is easy to tell.
    d.parameters.push_back({"ccSc", "", 3, 0, true, -1, floatBytes({7, 7, 7})});
    d.parameters.push_back({"ccOff", "", 3, 0, true, -1, floatBytes({7, 7, 7})});
    d.parameters.push_back({"cBrightness", "", 3, 0, true, -1, floatBytes({0.1f, 0.1f, 0.1f})});
    d.parameters.push_back({"cContrast", "", 3, 0, true, -1, floatBytes({0, 0, 0})});
    if (withAverage)
        d.parameters.push_back({"cAverage", "", 3, 0, true, -1, floatBytes({0.5f, 0.5f, 0.5f})});
    d.techniques[0].passes[0].functor = "BrightnessAndContrast";
    // Only the two outputs are listed as constants of the pass. Brightness, contrast and average
    // are inputs to the functor and are not uploaded.
    d.techniques[0].passes[0].parameters = {0, 1};
    d.pixelShaders[0] = posteffectfile::pixelProgram({"ccSc", "ccOff"}, {"sScene"});
    return d;
}

const float* containerValue(const vxgl::CPostEffectParamContainer* container, const char* name) {
    // Callers index the result without testing it, so the name has to be a parameter of the
    // effect.
    return static_cast<const float*>(container->getValue(name, nullptr, nullptr, nullptr));
}

TEST_F(PostEffectPassTest, ContrastBecomesScaleAndOffsetOneRunLater) {
    vxgl::CPostEffect* effect = load(brightnessPackage(true));
    ASSERT_NE(effect, nullptr);
    const vxgl::CPostEffectShader* package = effect->getPackage();
    // With brightness 0.1 and average 0.5, the expected 2.0 equals 1 / (1 - 0.5), and -0.3 equals
    // 0.1 * 2 + 0.5 * (1 - 2). For contrast -0.5, 1.5 equals 1 + 0.5, and -0.15 equals 0.1 + 0.5 *
    // (1 - 1.5).
    const struct {
        float contrast;
        float scale, offset;
    } cases[] = {{0.5f, 2.0f, -0.3f}, {-0.5f, 1.5f, -0.15f}, {1.0f, 1.5f, -0.15f}};
    for (const auto& c : cases) {
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        ASSERT_NE(container, nullptr);
        // Each container starts from the defaults; the last good values are the previous case's
        // only for contrast 1, which writes nothing.
        if (c.contrast == 1.0f) {
            // Contrast 1 must leave both outputs as they are, so they are preset to the numbers
            // the checks expect. The size 12 is three floats.
            const float previous[3] = {1.5f, 1.5f, 1.5f}, previousOffset[3] = {-0.15f, -0.15f, -0.15f};
            container->setValue("ccSc", previous, 12);
            container->setValue("ccOff", previousOffset, 12);
        }
        const float contrast[3] = {c.contrast, c.contrast, c.contrast};
        ASSERT_TRUE(container->setValue("cContrast", contrast, 12));
        run(effect, 0, container);
        EXPECT_NEAR(containerValue(container, "ccSc")[1], c.scale, 1e-6f) << c.contrast;
        EXPECT_NEAR(containerValue(container, "ccOff")[2], c.offset, 1e-6f) << c.contrast;
        // The pointer leads into the package's own storage and is read again after the second run,
        // where it shows the newly uploaded value.
        const auto* uploaded = static_cast<const float*>(package->getParameterValue(0, nullptr));
        // Contrast 1 is left out because its preset scale is already in the container when the
        // first run uploads, so the two values agree from the start.
        if (c.contrast != 1.0f) {
            EXPECT_NE(uploaded[0], c.scale) << "computed after this run's upload";
        }
        // The second run starts its upload with the results the first one left in the container,
        // so the same container has to be passed again.
        const std::vector<Command> constants = only(run(effect, 0, container), "CONSTANT_ARRAY_PS");
        EXPECT_NEAR(uploaded[0], c.scale, 1e-6f) << "uploaded by the next run";
        // One constant for ccSc and one for ccOff, in the order of the pass's list. The count is
        // asserted before the first is read.
        ASSERT_EQ(constants.size(), 2u);
        EXPECT_NEAR(constants[0].floatAt(2), c.scale, 1e-6f) << "and recorded by it";
        container->release();
    }
}

TEST_F(PostEffectPassTest, ContrastWithoutAnAverageWritesNothing) {
    vxgl::CPostEffect* effect = load(brightnessPackage(false));
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    // The pass still runs without cAverage, but both outputs keep the 7 they started with, so a
    // missing input does not lead to half a result.
    run(effect, 0, container);
    EXPECT_EQ(containerValue(container, "ccSc")[0], 7.0f);
    EXPECT_EQ(containerValue(container, "ccOff")[0], 7.0f);
    container->release();
}

TEST_F(PostEffectPassTest, NearAndFarBecomeTheDepthToDistanceConstants) {
    PackageDesc desc = posteffectfile::basePackage();
    desc.parameters.push_back({"NearFar", "", 2, 0, true, -1, floatBytes({1, 101})});
    desc.parameters.push_back({"z2w", "", 4, 0, true, -1, floatBytes({9, 9, 9, 9})});
    desc.techniques[0].passes[0].functor = "ImabeBasedColorCorrect";
    vxgl::CPostEffect* effect = load(desc);
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    run(effect, 0, container);
    // For near 1 and far 101 the range is 100: 1.01 is 101 / 100, -100 is 1 - 101 and -0.01 is 1 /
    // -100.
    const float expected[4] = {101.0f, 1.01f, -100.0f, -0.01f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(containerValue(container, "z2w")[i], expected[i], 1e-6f) << i;
    // Equal planes have no depth range: the values stay.
    const float flat[2] = {5, 5};
    // The same container is used again, so the constants of the first run are what must survive. A
    // range of 5 - 5 = 0 would otherwise be a divisor.
    ASSERT_TRUE(container->setValue("NearFar", flat, 8));
    run(effect, 0, container);
    EXPECT_NEAR(containerValue(container, "z2w")[1], 1.01f, 1e-6f);
    container->release();
}

// ---- several targets ----

PackageDesc mrtPackage(float count, float keyB, float keyC) {
    PackageDesc d = targetPackage();
    // The new textures get the keys 2 and 3, after the scene at 0 and texOut at 1. They share
    // description 1, so all the targets have the same size.
    d.textures.push_back({"texB", "", 3, 1});
    d.textures.push_back({"texC", "", 3, 1});
    Pass& pass = d.techniques[0].passes[0];
    pass.functor = "PostEffectFunctorMRT";
    // The functor's arguments are floats: the first is the total number of targets including the
    // pass's own, and the next ones are the texture keys of the further targets.
    pass.arguments[0] = count;
    pass.arguments[1] = keyB;
    pass.arguments[2] = keyC;
    return d;
}

TEST_F(PostEffectPassTest, OneTargetRunsAsTheDefaultPassWithoutMaskCommands) {
    vxgl::CPostEffect* effect = load(mrtPackage(1, 0, 0));
    ASSERT_NE(effect, nullptr);
    const std::vector<Command> commands = run(effect);
    EXPECT_TRUE(only(commands, "COLOR_WRITE_MASK").empty());
    ASSERT_EQ(only(commands, "POP_RENDER_TARGETS").size(), 1u);
    // The mask is 1, as for a pass with the default functor and a single target.
    EXPECT_EQ(only(commands, "POP_RENDER_TARGETS")[0].words.at(0), 1u);
}

TEST_F(PostEffectPassTest, FurtherTargetsWriteAsTargetZeroAndGetTheirMasksBack) {
    vxgl::CPostEffect* effect = load(mrtPackage(3, 2, 3));
    ASSERT_NE(effect, nullptr);
    // These masks are set before the run starts recording, so the commands checked below come from
    // the pass alone.
    device()->setColorWriteMask(0, true, true, true, false); // colour only
    device()->setColorWriteMask(1, true, false, false, true); // red and alpha
    const std::vector<Command> commands = run(effect);
    const std::vector<Command> masks = only(commands, "COLOR_WRITE_MASK");
    // Target 1 and 2 write colour only during the pass; after it target 1 gets all colour
    // channels (its saved colour byte was not 0) and its alpha, target 2 everything.
    ASSERT_EQ(masks.size(), 4u);
    // The low byte is the target, and above it 0x07 stands for the three colour channels and 0x10
    // for alpha. So 0x0701 is colour only on target 1, and 0x1702 is everything on target 2.
    // Target 0 has no command, as its own mask is the one the others follow.
    const uint32_t expected[4] = {0x0701, 0x0702, 0x1701, 0x1702};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(masks[i].high, expected[i]) << i;
    const std::vector<Command> pushes = only(commands, "PUSH_RENDER_TARGETS");
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].words.at(0) & 0xFF, 3u);
    // Three targets give a mask of (1 << 3) - 1 = 7.
    EXPECT_EQ(only(commands, "POP_RENDER_TARGETS").at(0).words.at(0), 7u);
    // The device's record packs alpha as bit 3, so all channels read 0xF here although the command
    // carried 0x17. Target 0 still has its colour-only 0x7.
    EXPECT_EQ(device()->getRecordCache().writeMask[1], 0xF);
    EXPECT_EQ(device()->getRecordCache().writeMask[0], 0x7);
    // Puts target 0 back to all channels so that the mask set by this test does not stay on the
    // device.
    device()->setColorWriteMask(0, true, true, true, true);
}

TEST_F(PostEffectPassTest, AMissingFurtherTargetRefusesThePassBeforeAnythingIsPushed) {
    // Two targets are asked for, but the package's textures have the keys 0 to 3, so key 9 finds
    // nothing.
    vxgl::CPostEffect* effect = load(mrtPackage(2, 9, 0));
    ASSERT_NE(effect, nullptr);
    const std::vector<Command> commands = run(effect);
    // The further targets have to be resolved before the push. A pass that gave up after it would
    // leave its targets set for whatever draws next.
    EXPECT_TRUE(only(commands, "PUSH_RENDER_TARGETS").empty());
    EXPECT_TRUE(only(commands, "DRAW").empty());
}

} // namespace
