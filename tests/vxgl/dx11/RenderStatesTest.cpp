// Render states of the graphics context: keys against a model, dirty groups, the caches, the
// descriptions the GPU receives, and the constants behind alpha test, clip planes and samplers.
#include "Dx11TestSupport.h"
#include "vxgl/VxglProbe.h"

#include "vxgl/dx11/StateKeys.h"
#include "vxgl/dx11/TextureData.h"

#include <cfloat>
#include <cstring>
#include <random>

namespace {

using dx11test::GpuFixture;
using platform::gpu::Call;

// The keys worked out independently from the setter values: what the context must hold.
struct StateKeyModel {
    // The starting values are the context's defaults, so model and context agree before the first
    // setter runs. Fill code 3 contributes no bit and cull code 2 shifted by one gives a
    // rasterizer word of 4.
    uint32_t fill = 3, cull = 2;
    bool scissor = false, antialiased = false, multisample = false;
    bool depthEnable = true, depthWrite = true, stencilEnable = false;
    uint32_t depthFunc = 1, stencilFunc = 7, readMask = 255, writeMask = 255;
    uint32_t fail = 0, depthFail = 0, pass = 0;
    // One blend word per render target. Target 0 fills the packed control word; the other seven
    // affect it only through the independence bit.
    uint32_t words[8] = {0x1100, 0x1100, 0x1100, 0x1100, 0x1100, 0x1100, 0x1100, 0x1100};
    // enables has one bit per target, masks four bits per target with target 0 lowest.
    uint32_t enables = 0, masks = 0xFFFFFFFFu;
    bool alphaToCoverage = false;

    // The fill code shrinks to one bit that tells whether it differs from 3, so codes 0 and 2 give
    // the same key.
    uint32_t rasterizerBits() const {
        return uint32_t(fill != 3) | cull << 1 | uint32_t(scissor) << 3 | uint32_t(multisample) << 4 |
               uint32_t(antialiased) << 5;
    }
    // With the defaults: 1 + 2 + (1 << 2) gives 7, the read mask 255 << 6 adds 0x3FC0 and the
    // write mask 255 << 14 adds 0x3FC000, in total 0x3FFFC7.
    uint32_t depthWord() const {
        return uint32_t(depthEnable) | uint32_t(depthWrite) << 1 | depthFunc << 2 | uint32_t(stencilEnable) << 5 |
               readMask << 6 | writeMask << 14;
    }
    // Four fields of three bits. The default function 7 with all operations 0 gives 7 << 9 =
    // 0xE00.
    uint32_t faceWord() const { return fail | depthFail << 3 | pass << 6 | stencilFunc << 9; }
    // Spreads the fields of target 0's blend word over the control word. For 0x1100 the nibble at
    // bit 8 gives 0x100 and the nibble at bit 12 moves to bit 19 as 0x80000, so the default is
    // 0x00080100.
    uint32_t control() const {
        const uint32_t w = words[0];
        bool independent = false;
        // One word that differs from target 0's is enough to set bit 30; it clears again as soon
        // as all eight are equal.
        for (uint32_t word : words)
            independent = independent || word != w;
        return enables | (w >> 8 & 15) << 8 | (w >> 16 & 15) << 12 | (w & 7) << 16 | (w >> 12 & 15) << 19 |
               (w >> 20 & 15) << 23 | (w >> 4 & 7) << 27 | uint32_t(independent) << 30 | uint32_t(alphaToCoverage) << 31;
    }
};

// Draws from five words, so targets often end up equal again and the independence bit gets
// switched off as well as on.
uint32_t randomBlendWord(std::mt19937& random) {
    const uint32_t words[] = {0x1100, 0x554400, 0x115500, 0x144001, 0x0};
    return words[random() % 5];
}

// Applies one random setter per step to both model and context, then compares the full keys and
// checks which dirty bits rose. Because each step starts with no dirty bits, a raised bit can be
// traced to that step's setter.
TEST_F(GpuFixture, SeededSetterSequencesKeepTheKeysOfAModelAndDirtyOnlyOnChange) {
    m_context = makeContext();
    // A draw needs a vertex program; one that reads no inputs needs no declaration either.
    const std::vector<uint8_t> program = platform::gpu::ProgramBuilder(0).build();
    vxgl::CDX11HLVertexShader* vertex =
        vxgl::createVertexShader(m_services.get(), program.data(), program.size());
    ASSERT_NE(vertex, nullptr);
    m_context->setVertexShader(vertex);
    StateKeyModel model;
    // The fixed seed makes the sequence repeat on each run, so the step number in a failure
    // message leads back to the same setter call.
    std::mt19937 random(20261214);
    for (int step = 0; step < 4000; ++step) {
        // Resolve the dirty groups as a draw does, so every step starts clean.
        ASSERT_TRUE(m_context->prepareDraw(vxgl::PRIMITIVE_TRIANGLE_LIST));
        ASSERT_EQ(m_context->getStateDirty(), 0u);
        // Taken after the draw preparation and before the setter; the dirty checks at the end of
        // the step compare against these values.
        const uint32_t rasterBefore = m_context->getRasterizerKey().bits;
        const uint32_t controlBefore = m_context->getBlendKey().control;
        const uint32_t masksBefore = m_context->getBlendKey().writeMasks;
        const uint32_t depthBefore = m_context->getDepthStencilKey().depth;
        const uint32_t faceBefore = m_context->getDepthStencilKey().front;
        // Drawn in every step, even if the chosen case has no use for it; moving it into the cases
        // would change the whole sequence.
        const uint32_t target = random() % 8;
        // Values 0 to 12 have their own case and 13 falls to the default, which toggles the
        // stencil test.
        switch (random() % 14) {
        case 0: {
            const uint32_t code = random() % 4;
            m_context->setFillMode(code);
            // Code 1 is undefined and the context ignores it, so the model keeps its previous fill
            // code.
            if (code != 1)
                model.fill = code == 3 ? 3 : code;
            break;
        }
        case 1:
            // Gives 1 to 3. Code 0 is left out here because the context ignores it, as a later
            // test shows.
            model.cull = 1 + random() % 3;
            m_context->setCullMode(model.cull);
            break;
        case 2:
            model.scissor = random() % 2;
            m_context->setScissorEnable(model.scissor);
            break;
        case 3:
            model.antialiased = random() % 2;
            m_context->setAntialiasedLineEnable(model.antialiased);
            break;
        case 4:
            model.depthEnable = random() % 2;
            m_context->setDepthEnable(model.depthEnable);
            break;
        case 5:
            model.depthFunc = random() % 8;
            m_context->setDepthFunc(model.depthFunc);
            break;
        case 6:
            model.stencilFunc = random() % 8;
            model.readMask = random() % 256;
            // The reference stays 0 throughout. It is not part of the key but marks the group
            // dirty when it changes, which would break the rule below that dirty bits follow key
            // changes.
            m_context->setStencilFunc(model.stencilFunc, 0, model.readMask);
            break;
        case 7:
            model.fail = random() % 8;
            model.depthFail = random() % 8;
            model.pass = random() % 8;
            m_context->setStencilOps(model.fail, model.depthFail, model.pass);
            break;
        case 8:
            model.writeMask = random() % 256;
            m_context->setStencilWriteMask(model.writeMask);
            break;
        case 9: {
            const uint32_t word = randomBlendWord(random);
            // The call without a target index applies to all eight targets, so the model
            // overwrites every word and the independence bit falls.
            for (uint32_t& w : model.words)
                w = word;
            m_context->setBlendFunc(word);
            break;
        }
        case 10: {
            const uint32_t word = randomBlendWord(random);
            // Changes one target. If it is target 0, the packed fields change too, and the other
            // seven are now compared with the new word.
            model.words[target] = word;
            m_context->setBlendFuncAt(target, word);
            break;
        }
        case 11: {
            const bool on = random() % 2;
            model.enables = on ? model.enables | 1u << target : model.enables & ~(1u << target);
            m_context->setBlendEnable(target, on);
            break;
        }
        case 12: {
            const uint32_t nibble = random() % 16;
            // Replaces the target's four bits and leaves the rest: for target 2 and nibble 5, bits
            // 8 to 11 become 0101.
            model.masks = (model.masks & ~(15u << (4 * target))) | nibble << (4 * target);
            // Bits 0 to 3 of the nibble travel as four separate flags, in that order.
            m_context->setColorWriteMask(target, nibble & 1, nibble & 2, nibble & 4, nibble & 8);
            break;
        }
        default:
            model.stencilEnable = random() % 2;
            m_context->setStencilEnable(model.stencilEnable);
            break;
        }
        ASSERT_EQ(m_context->getRasterizerKey().bits, model.rasterizerBits()) << "step " << step;
        ASSERT_EQ(m_context->getDepthStencilKey().depth, model.depthWord()) << "step " << step;
        ASSERT_EQ(m_context->getDepthStencilKey().front, model.faceWord()) << "step " << step;
        // The stencil setters used here have no face argument, so front and back must hold the
        // same word.
        ASSERT_EQ(m_context->getDepthStencilKey().back, model.faceWord()) << "step " << step;
        ASSERT_EQ(m_context->getBlendKey().control, model.control()) << "step " << step;
        ASSERT_EQ(m_context->getBlendKey().writeMasks, model.masks) << "step " << step;
        // The extension is compared only while the targets differ. It starts at target 1, so
        // target i is found at index i - 1.
        for (int i = 1; i < 8 && (model.control() & vxgl::kBlendIndependentBit); ++i)
            ASSERT_EQ(m_context->getBlendExtension()[i - 1], model.words[i]) << "step " << step;
        // A group turns dirty exactly when its key changed.
        const uint32_t raised = m_context->getStateDirty();
        const bool rasterChanged = m_context->getRasterizerKey().bits != rasterBefore;
        const bool blendChanged = m_context->getBlendKey().control != controlBefore ||
                                  m_context->getBlendKey().writeMasks != masksBefore;
        // Looking at the front word is enough, since the back word was just found equal to it.
        const bool depthChanged = m_context->getDepthStencilKey().depth != depthBefore ||
                                  m_context->getDepthStencilKey().front != faceBefore;
        ASSERT_EQ((raised & vxgl::STATE_DIRTY_RASTERIZER) != 0, rasterChanged) << "step " << step;
        ASSERT_EQ((raised & vxgl::STATE_DIRTY_DEPTH_STENCIL) != 0, depthChanged) << "step " << step;
        // Checked in one direction only. While targets are independent, a new word for target 3
        // can change the extension and leave control and masks as they were, so a dirty bit
        // without a change in these two is allowed.
        if (blendChanged) {
            ASSERT_NE(raised & vxgl::STATE_DIRTY_BLEND, 0u) << "step " << step;
        }
    }
    // Every draw-time resolution found or made a state object.
    EXPECT_EQ(m_test->draws().size(), 0u);
    for (const platform::gpu::CallRecord& call : m_test->calls()) {
        if (call.call == Call::SetRasterizerState || call.call == Call::SetBlendState ||
            call.call == Call::SetDepthStencilState) {
            // A zero argument means that null was bound, which would show that a key failed to
            // produce a state object.
            ASSERT_NE(call.a, 0) << platform::gpu::callName(call.call) << " bound no state";
        }
    }
    // The context lets go of the program before the test gives up its own reference.
    m_context->unbindAll();
    vertex->release();
    expectNoValidationErrors();
}

TEST_F(GpuFixture, DefaultsAreTheTabledKeys) {
    m_context = makeContext();
    // Cull code 2 sits at bit 1, giving 4; every other rasterizer field is 0 by default.
    EXPECT_EQ(m_context->getRasterizerKey().bits, 4u);
    EXPECT_EQ(m_context->getBlendKey().writeMasks, 0xFFFFFFFFu);
    EXPECT_EQ(m_context->getBlendKey().control, 0x00080100u);
    // Index 6 is target 7, the last one, so the extension is filled even while the targets are not
    // independent.
    EXPECT_EQ(m_context->getBlendExtension()[6], 0x1100u);
    EXPECT_EQ(m_context->getDepthStencilKey().depth, 0x3FFFC7u);
    EXPECT_EQ(m_context->getDepthStencilKey().front, 0x0E00u);
    // All three low bits are set on a fresh context, so nothing counts as resolved before the
    // first draw.
    EXPECT_EQ(m_context->getStateDirty(), 7u);
    // Setting a default again changes nothing.
    const uint32_t dirty = m_context->getStateDirty();
    m_context->setCullMode(2);
    m_context->setDepthFunc(1);
    m_context->setBlendFunc(0x1100);
    EXPECT_EQ(m_context->getStateDirty(), dirty);
}

TEST_F(GpuFixture, BlendIndependenceFollowsTheTargetsWords) {
    m_context = makeContext();
    // Holds 4 in both source nibbles and 5 in both destination nibbles; the descriptions checked
    // below show these as source alpha and inverse source alpha.
    const uint32_t alpha = 0x554400;
    const vxgl::S_BLEND_KEY plain = m_context->getBlendKey();
    const uint64_t plainKey = vxgl::packBlendKey(plain);
    m_context->setBlendFuncAt(3, alpha);
    EXPECT_NE(m_context->getBlendKey().control & vxgl::kBlendIndependentBit, 0u);
    m_context->setBlendFuncAt(3, 0x1100);
    EXPECT_EQ(m_context->getBlendKey().control & vxgl::kBlendIndependentBit, 0u);
    // Going back to equal words must give the very same packed key, so that a detour through
    // independent blending does not lead to a second cache entry.
    EXPECT_EQ(vxgl::packBlendKey(m_context->getBlendKey()), plainKey);
    // setBlendFunc with target 0's own word still resets the others while they differ.
    m_context->setBlendFuncAt(5, alpha);
    m_context->setBlendFunc(0x1100);
    EXPECT_EQ(m_context->getBlendKey().control & vxgl::kBlendIndependentBit, 0u);
    // Index 4 is target 5, the one that was changed.
    EXPECT_EQ(m_context->getBlendExtension()[4], 0x1100u);
    // Independent keys that differ only in their extension words are different cache entries.
    m_context->setBlendFuncAt(2, alpha);
    platform::gpu::BlendState* first = m_context->findBlendState(m_context->getBlendKey());
    // Target 2 goes back and target 4 takes over the alpha word. The control word is the same as
    // for the first lookup, so only the extension tells the two states apart.
    m_context->setBlendFuncAt(2, 0x1100);
    m_context->setBlendFuncAt(4, alpha);
    platform::gpu::BlendState* second = m_context->findBlendState(m_context->getBlendKey());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetDesc().RenderTarget[2].SrcBlend, uint32_t(platform::gpu::kBlendSrcAlpha));
    // The first state was made while target 4 still had the default word, and the later setter
    // must not alter it.
    EXPECT_EQ(first->GetDesc().RenderTarget[4].SrcBlend, uint32_t(platform::gpu::kBlendOne));
    EXPECT_EQ(second->GetDesc().RenderTarget[4].DestBlend, uint32_t(platform::gpu::kBlendInvSrcAlpha));
    // Undefined factors and operations are ignored.
    const uint32_t control = m_context->getBlendKey().control;
    // 0xF00 carries the factor 15, and the 7 in the next call is an operation code in the lowest
    // three bits. Its zero factors are not the reason for refusal, since the random test above
    // uses the word 0.
    m_context->setBlendFunc(0xF00);
    m_context->setBlendFuncAt(1, 0x7);
    EXPECT_EQ(m_context->getBlendKey().control, control);
    expectNoValidationErrors();
}

TEST_F(GpuFixture, StencilOperationsSixAndSevenAreIncrementAndDecrement) {
    m_context = makeContext();
    m_context->setStencilEnable(true);
    // The arguments are the stencil-fail, depth-fail and pass operations, in that order.
    m_context->setStencilOps(6, 7, 5);
    platform::gpu::DepthStencilState* state =
        m_context->findDepthStencilState(vxgl::packDepthStencilKey(m_context->getDepthStencilKey()));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetDesc().FrontFace.StencilFailOp, uint32_t(platform::gpu::kStencilOpIncrement));
    // Read from the back face to show that the operations reach both faces.
    EXPECT_EQ(state->GetDesc().BackFace.StencilDepthFailOp, uint32_t(platform::gpu::kStencilOpDecrement));
    // Code 5 arrives as 6 in the description, so context codes and description values must not be
    // mixed.
    EXPECT_EQ(state->GetDesc().FrontFace.StencilPassOp, 6u);
    EXPECT_EQ(state->GetDesc().FrontFace.StencilFunc, uint32_t(platform::gpu::kComparisonAlways));
    // Undefined operands are ignored; cull code 0 and fill code 1 as well.
    const uint32_t face = m_context->getDepthStencilKey().front;
    // One bad operand rejects the whole call: the two zeros are valid but must not be stored, so
    // the face word stays as set above.
    m_context->setStencilOps(8, 0, 0);
    m_context->setCullMode(0);
    m_context->setFillMode(1);
    EXPECT_EQ(m_context->getDepthStencilKey().front, face);
    EXPECT_EQ(m_context->getRasterizerKey().bits, 4u);
    expectNoValidationErrors();
}

TEST_F(GpuFixture, AStencilReferenceAloneMarksTheGroupDirty) {
    m_context = makeContext();
    m_context->findDepthStencilState(vxgl::packDepthStencilKey(m_context->getDepthStencilKey()));
    m_context->setStencilFunc(7, 0, 255);
    const uint32_t before = m_context->getStateDirty();
    // Function and mask repeat the previous call, so the reference is the sole difference and the
    // key stays equal.
    m_context->setStencilFunc(7, 9, 255);
    EXPECT_EQ(m_context->getStencilReference(), 9u);
    EXPECT_NE(m_context->getStateDirty() & vxgl::STATE_DIRTY_DEPTH_STENCIL, 0u);
    // With the depth-stencil bit masked out, the other groups must be just as dirty or clean as
    // before.
    EXPECT_EQ(before & ~vxgl::STATE_DIRTY_DEPTH_STENCIL, m_context->getStateDirty() & ~vxgl::STATE_DIRTY_DEPTH_STENCIL);
}

TEST_F(GpuFixture, AFullCacheIsEmptiedWholeBeforeTheNextState) {
    vxgl::S_CONTEXT_CONFIG config;
    // Two entries are the smallest size that shows a repeated lookup, a full cache and an overflow
    // in a few steps.
    config.rasterizerCacheCapacity = 2;
    m_context = makeContext(3, config);
    const int64_t before = platform::gpu::liveObjects(platform::gpu::Kind::RasterizerState);
    // The first number is the rasterizer word and the second the slope bias. The words 4, 2, 6 and
    // 12 used here are distinct keys: cull codes 2, 1 and 3, then cull code 2 with the scissor
    // bit.
    platform::gpu::RasterizerState* a = m_context->findRasterizerState(vxgl::packRasterizerKey({4, 0}));
    platform::gpu::RasterizerState* b = m_context->findRasterizerState(vxgl::packRasterizerKey({2, 0}));
    // A hit returns the same object and creates none, which the count of 2 below confirms.
    EXPECT_EQ(m_context->findRasterizerState(vxgl::packRasterizerKey({4, 0})), a);
    EXPECT_EQ(m_context->getCacheCount(1), 2u);
    EXPECT_EQ(platform::gpu::liveObjects(platform::gpu::Kind::RasterizerState), before + 2);
    // A state the GPU context holds stays valid after the cache let it go.
    m_gpuContext->RSSetState(b);
    platform::gpu::RasterizerState* c = m_context->findRasterizerState(vxgl::packRasterizerKey({6, 0}));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(m_context->getCacheCount(1), 1u);
    // Still two live objects: a died with the emptied cache, b lives on through its binding, and c
    // is new.
    EXPECT_EQ(platform::gpu::liveObjects(platform::gpu::Kind::RasterizerState), before + 2);
    EXPECT_EQ(m_gpuContext->state().rasterizer->GetDesc().CullMode, 1u);
    m_gpuContext->RSSetState(nullptr);
    // Unbinding drops the last reference to b, so c remains.
    EXPECT_EQ(platform::gpu::liveObjects(platform::gpu::Kind::RasterizerState), before + 1);
    // A refused state answers null and is not cached.
    m_test->failNext(Call::CreateRasterizerState, 1);
    // The key has to be one not yet cached; a hit would never reach the creation call that is set
    // to fail.
    EXPECT_EQ(m_context->findRasterizerState(vxgl::packRasterizerKey({12, 0})), nullptr);
    EXPECT_EQ(m_context->getCacheCount(1), 1u);
}

TEST(StateKeys, AlphaTestValueIsTheSmallestPassingAlpha) {
    // An alpha passes when it is not below the computed value, so -FLT_MAX lets all through and
    // FLT_MAX none. Function 4 with reference 128 gives 128.1 / 255, which 128 misses and 129
    // reaches; function 6 with 64 gives 64 / 255, which 64 itself reaches. Function 2 has a usable
    // threshold at 255 but not at 254, where everything passes.
    struct Case {
        bool enabled;
        uint32_t function, reference;
        float expected;
    } cases[] = {
        {false, 4, 128, -FLT_MAX},
        {true, 0, 0, FLT_MAX},
        {true, 2, 255, 1.0f},
        {true, 2, 254, -FLT_MAX},
        {true, 4, 128, (128 + 0.1f) * 0.003921569f},
        {true, 5, 0, 0.1f * 0.003921569f},
        {true, 5, 3, -FLT_MAX},
        {true, 6, 64, 64 * 0.003921569f},
        {true, 7, 200, -FLT_MAX},
        {true, 1, 200, -FLT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vxgl::computeAlphaTestValue(c.enabled, c.function, c.reference), c.expected)
            << c.function << "/" << c.reference;
    // Pins the exact bit pattern, so a change in how the constant is rounded or multiplied shows
    // up here.
    uint32_t bits;
    const float notEqualZero = vxgl::computeAlphaTestValue(true, 5, 0);
    std::memcpy(&bits, &notEqualZero, 4);
    EXPECT_EQ(bits, 0x39CD9A68u);
}

TEST(StateKeys, SamplerKeysExpandToTheirDescriptions) {
    // Default key of a mipped texture: clamp, linear minification and magnification, linear mips.
    platform::gpu::SamplerDesc mipped = vxgl::describeSamplerState(vxgl::getDefaultTextureSamplerKey(2));
    EXPECT_EQ(mipped.Filter, uint32_t(platform::gpu::kFilterMinMagMipLinear));
    EXPECT_EQ(mipped.AddressU, uint32_t(platform::gpu::kAddressClamp));
    EXPECT_EQ(mipped.MinLOD, 0.0f);
    EXPECT_EQ(mipped.MaxLOD, FLT_MAX);
    // Without mips the LOD range closes at the most detailed level.
    const uint64_t single = vxgl::getDefaultTextureSamplerKey(1) | 5u << 6;
    platform::gpu::SamplerDesc flat = vxgl::describeSamplerState(single);
    EXPECT_EQ(flat.Filter, 0x14u);
    EXPECT_EQ(flat.MinLOD, 0.0f);
    EXPECT_EQ(flat.MaxLOD, 5.0f);
    // Anisotropy code 7 is 16; bit 19 selects the comparison filters; the bias is the high word.
    float bias = -1.5f;
    // The bias is stored as raw float bits, so its sign and fraction survive the trip through an
    // integer key.
    uint32_t biasBits;
    std::memcpy(&biasBits, &bias, 4);
    const uint64_t key = uint64_t(biasBits) << 32 | 7u << 16 | 1u << 19 | 2u << 10 | 3u << 20;
    platform::gpu::SamplerDesc anisotropic = vxgl::describeSamplerState(key);
    EXPECT_EQ(anisotropic.Filter, uint32_t(platform::gpu::kFilterAnisotropic | platform::gpu::kFilterComparisonFlag));
    EXPECT_EQ(anisotropic.MaxAnisotropy, 16u);
    // The comparison code 3 from bit 20 arrives as 4, one higher, like the stencil function codes.
    EXPECT_EQ(anisotropic.ComparisonFunc, 4u);
    EXPECT_EQ(anisotropic.MipLODBias, -1.5f);
    // The address bits at the bottom of the key were left 0, and code 0 means wrap.
    EXPECT_EQ(anisotropic.AddressU, uint32_t(platform::gpu::kAddressWrap));
}

// Opens an update on one stage, changes several sampler settings, and counts the bindings. Setters
// inside the bracket change keys without binding; closing the outer bracket binds the slots that
// changed.
TEST_F(GpuFixture, SamplerSettersResolveEachChangedSlotOncePerOuterUpdate) {
    m_context = makeContext();
    // Stage 4 slots 0 and 2 carry keys; the others none.
    platform::gpu::Texture2DDesc desc;
    desc.Width = desc.Height = 2;
    desc.Format = platform::gpu::kFormatR8G8B8A8Unorm;
    desc.BindFlags = platform::gpu::kBindShaderResource;
    platform::gpu::Texture2D* texture = nullptr;
    platform::gpu::View* view = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &texture), platform::gpu::kOk);
    ASSERT_EQ(m_device->CreateShaderResourceView(texture, nullptr, &view), platform::gpu::kOk);
    m_context->setTextureView(4, 0, view, vxgl::getDefaultTextureSamplerKey(1));
    m_context->setTextureView(4, 2, view, vxgl::getDefaultTextureSamplerKey(2));
    // Setting the views may have bound samplers already, so the count starts from here.
    m_test->clearCalls();
    m_context->beginSamplerUpdate(4);
    m_context->setSamplerAddress(4, 0, 0, 0);
    m_context->setSamplerFilter(4, 2, 2, 2);
    m_context->setSamplerAnisotropy(4, 7);
    m_context->setSamplerLodBias(4, 0.5f);
    m_context->setSamplerMinLod(4, 3);
    EXPECT_EQ(m_test->countCalls(Call::SetSamplers), 0);
    m_context->endSamplerUpdate(4);
    // Slots 0 and 2 are bound once each, although five setters ran.
    EXPECT_EQ(m_test->countCalls(Call::SetSamplers), 2);
    // The stage-wide setters must skip slots without a key; otherwise slot 1 would gain a sampler
    // that no texture asked for.
    EXPECT_EQ(VxglProbe::samplerKey(*m_context, 4, 1), vxgl::kNoSamplerKey);
    const uint64_t key = VxglProbe::samplerKey(*m_context, 4, 0);
    // The low six bits hold the three address codes, all set to 0 above.
    EXPECT_EQ(uint32_t(key) & 0x3F, 0u);
    EXPECT_EQ(uint32_t(key) >> 6 & 15, 3u);
    EXPECT_EQ(uint32_t(key) >> 16 & 7, 7u);
    EXPECT_EQ(m_gpuContext->state().samplers[4][2]->GetDesc().MipLODBias, 0.5f);
    // Same values again: nothing changes; a NaN bias always counts as a change.
    m_test->clearCalls();
    // Outside a bracket a setter resolves at once, so a change would already show in the count.
    m_context->setSamplerLodBias(4, 0.5f);
    EXPECT_EQ(m_test->countCalls(Call::SetSamplers), 0);
    m_context->setSamplerLodBias(4, std::nanf(""));
    m_context->setSamplerLodBias(4, std::nanf(""));
    // NaN is unequal to itself, so both calls count as changes, and each binds the two keyed
    // slots: 2 x 2 = 4.
    EXPECT_EQ(m_test->countCalls(Call::SetSamplers), 4);
    // A stage with no keyed slot changes and binds nothing.
    m_test->clearCalls();
    m_context->setSamplerFilter(0, 1, 1, 1);
    EXPECT_EQ(m_test->countCalls(Call::SetSamplers), 0);
    m_context->endSamplerUpdate(3); // unbalanced: ignored
    view->Release();
    texture->Release();
}

// A pixel program with the alpha-test constant and a vertex program with two clip planes.
TEST_F(GpuFixture, AlphaTestAndClipPlanesAreWrittenAtTheProgramsLocations) {
    m_context = makeContext();
    const std::vector<uint8_t> pixelBytes = dx11test::basicPixelProgram();
    // The clip-plane variable lies 32 bytes into the buffer at slot 3 and has room for two planes,
    // which is where the checks below read.
    const std::vector<uint8_t> vertexBytes = platform::gpu::ProgramBuilder(0)
                                                 .constantBuffer("Clip", 256, 3)
                                                 .variable("vsgClipPlane", 32, 128, 2)
                                                 .build();
    vxgl::CDX11HLPixelShader* pixel = vxgl::createPixelShader(m_services.get(), pixelBytes.data(), pixelBytes.size());
    vxgl::CDX11HLVertexShader* vertex =
        vxgl::createVertexShader(m_services.get(), vertexBytes.data(), vertexBytes.size());
    ASSERT_NE(pixel, nullptr);
    ASSERT_NE(vertex, nullptr);
    // Reads the alpha-test constant from the context's copy of pixel stage 4, slot 0, at byte 16,
    // and does so anew on each call so that later setters are seen.
    auto alphaValue = [&] {
        float value;
        std::memcpy(&value, VxglProbe::constantShadow(*m_context, 4, 0) + 16, 4);
        return value;
    };
    m_context->setPixelShader(pixel);
    // Binding the program is enough to write the constant; with the alpha test off it holds the
    // value that lets everything pass.
    EXPECT_EQ(alphaValue(), -FLT_MAX);
    m_context->setAlphaTestEnable(true);
    m_context->setAlphaFunc(6, 128);
    EXPECT_EQ(alphaValue(), 128 * 0.003921569f);
    m_context->setAlphaFunc(9, 0); // undefined: ignored
    EXPECT_EQ(alphaValue(), 128 * 0.003921569f);

    const float plane0[4] = {1, 2, 3, 4};
    const float plane1[4] = {5, 6, 7, 8};
    const float plane5[4] = {9, 9, 9, 9};
    // The planes are set before a vertex program is bound, so the context has to keep them and
    // write them once the program's location is known.
    m_context->setClipPlane(0, plane0);
    m_context->setClipPlane(1, plane1);
    m_context->setClipPlane(5, plane5);
    m_context->setVertexShader(vertex);
    m_context->setClipPlaneMask(0x20); // plane 1 only
    const uint8_t* block = VxglProbe::constantShadow(*m_context, 0, 3) + 32;
    float written[2][4];
    std::memcpy(written, block, sizeof written);
    // Plane 0 was given the value 1 here but is not enabled, so zero is written in its place; the
    // enabled plane 1 shows its third component, 7.
    EXPECT_EQ(written[0][0], 0.0f);
    EXPECT_EQ(written[1][2], 7.0f);
    // Plane 5 is beyond this program's two planes; the rest of the block stays untouched.
    float beyond[4];
    // Two planes of 16 bytes end at byte 32 of the block, so this is the first memory behind them.
    std::memcpy(beyond, block + 32, 16);
    EXPECT_EQ(beyond[0], 0.0f);
    m_context->setClipPlane(8, plane0); // out of range: ignored
    EXPECT_EQ(vertex->getConstantHandle("vsgClipPlane"), 0u);
    EXPECT_EQ(vertex->getClipPlanes().count, 2u);
    // Both programs are unbound before the test releases its references.
    m_context->setVertexShader(nullptr);
    m_context->setPixelShader(nullptr);
    vertex->release();
    pixel->release();
}

TEST_F(GpuFixture, DepthBiasNeedsADepthSurfaceAndScalesByItsFormat) {
    m_context = makeContext();
    m_context->setDepthBiasEnable(true);
    m_context->setDepthBias(2.0f, 0.5f);
    // Bits 0 to 5 hold the mode flags and the bits above them the integer depth bias. Without a
    // depth format there is no scale, so bias and slope both stay 0 despite the setters.
    EXPECT_EQ(m_context->getRasterizerKey().bits >> 6, 0u);
    EXPECT_EQ(m_context->getRasterizerKey().slopeBias, 0.0f);
    m_context->updateDepthBias(20); // 16-bit depth
    // 0.5 x 65535 is 32767.5, cut to 32767. The cast to a signed type comes before the shift so
    // that negative values keep their sign.
    EXPECT_EQ(int32_t(m_context->getRasterizerKey().bits) >> 6, 32767);
    EXPECT_EQ(m_context->getRasterizerKey().slopeBias, 2.0f);
    const platform::gpu::RasterizerDesc desc =
        vxgl::describeRasterizerState(vxgl::packRasterizerKey(m_context->getRasterizerKey()));
    EXPECT_EQ(desc.DepthBias, 32767);
    EXPECT_EQ(desc.SlopeScaledDepthBias, 2.0f);
    m_context->setDepthBias(0.0f, -1.0f);
    // The format is known by now, so the setter takes effect at once: -1 x 65535 = -65535.
    EXPECT_EQ(int32_t(m_context->getRasterizerKey().bits) >> 6, -65535);
    m_context->setDepthBiasEnable(false);
    // Disabling clears the bias bits and leaves the default word, cull code 2 at bit 1.
    EXPECT_EQ(m_context->getRasterizerKey().bits, 4u);
}

} // namespace
