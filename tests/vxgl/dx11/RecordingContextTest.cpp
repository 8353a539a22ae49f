// The recording context: the words each operation writes, nothing for unchanged values, the
// recording cache kept equal to what the replay context holds, render-target pushes, 2D mode,
// events and the bound on commands too large for the buffer.
#include "RecorderTestSupport.h"
#include "vxgl/VxglProbe.h"

#include "vxgl/dx11/GpuBuffers.h"

#include <functional>
#include <random>

namespace {

using dx11test::RecorderFixture;
using vxgl::CDX11SynergisticGraphicsContext;

class RecordingContextTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
    }

    // Runs the recorded words through the dispatcher and waits until it has executed them.
    void drainToReplay() {
        // The fence is recorded behind all words so far, so once it has passed they have all been
        // executed. Reading the replay context before that would race with the dispatcher thread
        // and show a state from the middle of the list.
        const uint64_t token = m_recorder->insertDisplayListFence();
        m_recorder->waitDisplayListFence(token);
        ASSERT_TRUE(m_recorder->isDisplayListFencePassed(token));
    }
};

// One operation and the exact words it must append. The first word holds the command code in its
// low 16 bits and small operands above them; for alpha function 4 with reference 100 that is 0x18,
// 4 << 16 and 0x64 << 24, together 0x64040018.
struct RecordedWordsCase {
    const char* name;
    std::function<void(CDX11SynergisticGraphicsContext&)> record;
    std::vector<uint32_t> words;
};

TEST_F(RecordingContextTest, OperationsWriteTheirTabledWordsAndNothingWhenRepeated) {
    // All cases share one recorder and run in this order, so each must ask for something that the
    // state left by the earlier ones does not hold already. An added case that repeats the current
    // value would record no words and fail.
    const std::vector<RecordedWordsCase> cases = {
        {"depth test off", [](auto& c) { c.setDepthTestEnable(false); }, {0x00000015}},
        {"alpha test greater than 100", [](auto& c) { c.setAlphaTestFunc(4, 100); }, {0x64040018}},
        {"blend mode of all targets", [](auto& c) { c.setBlendMode(0x00554400); }, {0x00FF000A, 0x00554400}},
        {"colour write mask red only", [](auto& c) { c.setColorWriteMask(0, true, false, false, false); },
         {0x01000007}},
        {"colour write enable back on", [](auto& c) { c.setColorWriteEnable(0, true, true); }, {0x17000007}},
        {"stencil function", [](auto& c) { c.setRenderState26(3, 0x20, 0x0F); }, {0x0000001A, 0x000F2003}},
        {"stencil operations", [](auto& c) { c.setRenderState27(1, 2, 3); }, {0x0000001B, 0x00030201}},
        {"cull mode none", [](auto& c) { c.setCullMode(1); }, {0x0001001D}},
        {"fill mode wireframe", [](auto& c) { c.setRenderState12(2); }, {0x0002000C}},
        {"blend enable target 2", [](auto& c) { c.setBlendEnable(2, true); }, {0x0102000B}},
        {"draw", [](auto& c) { c.drawPrimitive(3, 0, 300); }, {0x0003002D, 0, 300}},
        {"2D kind 2 without program", [](auto& c) { c.setShaderProgram(2, nullptr); }, {0x00020046, 0, 0}},
    };
    for (const RecordedWordsCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        const uint32_t* before = m_recorder->getCursor();
        entry.record(*m_recorder);
        EXPECT_EQ(wordsSince(before), entry.words);
        // A state request repeated records nothing; a draw always records.
        if (entry.words[0] != 0x0003002D) {
            const uint32_t* again = m_recorder->getCursor();
            entry.record(*m_recorder);
            EXPECT_EQ(m_recorder->getCursor(), again);
        }
    }
}

TEST_F(RecordingContextTest, RefusedValuesRecordNothing) {
    // Each value lies just outside its range: fill mode 1 below 2 and 3, cull mode 0 below 1 to 3,
    // colour target 8 behind 0 to 7, stream slot 32 behind 0 to 31.
    const uint32_t* before = m_recorder->getCursor();
    m_recorder->setRenderState12(1);
    m_recorder->setCullMode(0);
    m_recorder->setColorWriteMask(8, false, false, false, false);
    m_recorder->setVertexStream(32, nullptr, 4, 0);
    EXPECT_EQ(m_recorder->getCursor(), before);
}

TEST_F(RecordingContextTest, VertexStreamStepBitOnlyWithAStream) {
    bindDrawables();
    const uint32_t* before = m_recorder->getCursor();
    m_recorder->setVertexStream(3, nullptr, 16, 8, true);
    const std::vector<uint32_t> words = wordsSince(before);
    ASSERT_EQ(words.size(), 4u);
    // Code 0x28, slot 3 at bit 16 and stride 16 at bit 24. The step flag was passed as true but
    // leaves no trace, since no stream goes with it.
    EXPECT_EQ(words[0], 0x10030028u);
    EXPECT_EQ(words[1], 8u);
}

TEST_F(RecordingContextTest, RecordingCacheEqualsReplayCacheOverSeededSequences) {
    bindDrawables();
    vxgl::CDX11Surface* small = keep(dx11test::makeTargetSurface(m_device, 16, 16));
    // Fixed seeds make a failing sequence repeatable. The language standard fixes the numbers
    // mt19937 yields, and taking them modulo n avoids the library distributions, which may differ
    // between implementations.
    for (uint32_t seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto pick = [&random](uint32_t n) { return uint32_t(random() % n); };
        // Counts the pushes that succeeded, so that pops never outnumber them and all can be
        // undone after the comparison.
        int pushed = 0;
        for (int step = 0; step < 400; ++step) {
            // Values 0 to 14 have a case of their own; 15 reaches the default, which unbinds
            // everything when neither a pushed set nor the 2D mode stands in the way.
            switch (pick(16)) {
            case 0: m_recorder->setDepthTestEnable(pick(2) != 0); break;
            case 1: m_recorder->setDepthWriteEnable(pick(2) != 0); break;
            case 2: m_recorder->setDepthFunc(pick(8)); break;
            case 3: m_recorder->setCullMode(1 + pick(3)); break;
            case 4: m_recorder->setRenderState12(pick(2) != 0 ? 2 : 3); break;
            case 5: m_recorder->setBlendEnable(pick(8), pick(2) != 0); break;
            case 6: m_recorder->setColorWriteMask(pick(8), pick(2), pick(2), pick(2), pick(2)); break;
            case 7: m_recorder->setBlendMode(pick(2) != 0 ? 0x00554400 : 0x1100); break;
            case 8: m_recorder->setRenderState25(pick(2) != 0); break;
            case 9: m_recorder->setRenderState26(pick(8), pick(256), pick(256)); break;
            case 10: m_recorder->setRenderState27(pick(6), pick(6), pick(6)); break;
            case 11: m_recorder->setRenderState28(pick(256)); break;
            case 12: m_recorder->setAlphaToCoverage(pick(2) != 0); break;
            case 13:
                // Refused without pushed targets, as the executing side refuses it.
                if (!m_recorder->isRenderState2D())
                    m_recorder->pushRenderState();
                else
                    m_recorder->popRenderState();
                break;
            case 14:
                if (pushed > 0 && pick(2) == 0) {
                    m_recorder->popRenderTargets();
                    --pushed;
                } else if (pushed < 4) {
                    // A partial clear: the viewport the surface remembers is smaller than it.
                    small->m_viewports[0] = {2, 2, 4, 4};
                    small->m_scissors[0] = {2, 2, 4, 4};
                    // Passing false keeps the surface's remembered 4 by 4 viewport instead of
                    // taking the whole 16 by 16 target, and only a push that succeeds is counted.
                    pushed += m_recorder->pushColorTargets(&small, 1, false, vxgl::CLEAR_COLOR, 0xFF00FF00) ? 1 : 0;
                }
                break;
            default:
                if (pushed == 0 && !m_recorder->isRenderState2D())
                    m_recorder->unbindAll();
                break;
            }
        }
        // A sequence can end inside the 2D mode. Leaving it first puts back the states from before
        // the mode, so the comparison covers that restoration too.
        m_recorder->popRenderState();
        drainToReplay();
        const auto& cache = m_recorder->getRecordCache();
        vxgl::CDX11GraphicsContext* replay = m_recorder->getReplayContext();
        const uint32_t rasterizer = replay->getRasterizerKey().bits;
        // Fill mode 3 is solid and leaves bit 0 clear; 2, wireframe, sets it. The cull mode
        // follows in bits 1 and 2.
        EXPECT_EQ(rasterizer & 1, cache.fillMode != 3 ? 1u : 0u);
        EXPECT_EQ(rasterizer >> 1 & 3, cache.cullMode);
        const vxgl::S_BLEND_KEY& blend = replay->getBlendKey();
        for (uint32_t target = 0; target < 8; ++target) {
            // There are four mask bits for each target, so target 2 sits in bits 8 to 11. The
            // control word has one enable bit per target from bit 0 and alpha-to-coverage in bit
            // 31.
            EXPECT_EQ(blend.writeMasks >> (4 * target) & 15, cache.writeMask[target]) << target;
            EXPECT_EQ((blend.control >> target & 1) != 0, cache.blendEnable[target]) << target;
        }
        EXPECT_EQ((blend.control >> 31) != 0, cache.alphaToCoverage);
        const vxgl::S_DEPTH_STENCIL_KEY& depth = replay->getDepthStencilKey();
        // The depth word holds, from bit 0: test, write, three bits of function and the stencil
        // enable, then eight bits each for the stencil read mask at bit 6 and the write mask at
        // bit 14.
        EXPECT_EQ((depth.depth & 1) != 0, cache.depthTest);
        EXPECT_EQ((depth.depth & 2) != 0, cache.depthWrite);
        EXPECT_EQ(depth.depth >> 2 & 7, cache.depthFunc);
        EXPECT_EQ((depth.depth & 32) != 0, cache.stencil);
        EXPECT_EQ(depth.depth >> 6 & 0xFF, cache.stencilReadMask);
        EXPECT_EQ(depth.depth >> 14 & 0xFF, cache.stencilWriteMask);
        EXPECT_EQ(uint32_t(depth.front >> 9 & 7), cache.stencilFunc);
        // Three operations of three bits each: 1, 2 and 3 pack to 1 + 16 + 192 = 209. The function
        // sits above them at bit 9.
        EXPECT_EQ(uint32_t(depth.front & 0x1FF),
                  cache.stencilOps[0] | cache.stencilOps[1] << 3 | cache.stencilOps[2] << 6);
        EXPECT_EQ(replay->getStencilReference(), cache.stencilReference);
        // The next seed must start with no targets pushed; the other states carry over from this
        // one.
        while (pushed-- > 0)
            m_recorder->popRenderTargets();
        drainToReplay();
    }
}

TEST_F(RecordingContextTest, ConstantBufferCarriesItsShadowOnlyAfterAWrite) {
    platform::gpu::BufferDesc desc;
    // The size of a constant buffer must be a multiple of 16, so the 18 bytes of data need 32.
    desc.ByteWidth = 32;
    desc.Usage = platform::gpu::kUsageDynamic;
    desc.BindFlags = platform::gpu::kBindConstantBuffer;
    desc.CPUAccessFlags = platform::gpu::kCpuAccessWrite;
    platform::gpu::Buffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), platform::gpu::kOk);
    vxgl::CDX11ConstantBuffer* constants = keep(vxgl::CDX11ConstantBuffer::create(buffer, 18));
    buffer->Release();
    ASSERT_NE(constants, nullptr);
    void* shadow = nullptr;
    constants->lock(&shadow, 3);
    for (uint8_t i = 0; i < 18; ++i)
        static_cast<uint8_t*>(shadow)[i] = uint8_t(i + 1);
    constants->unlock();
    const uint64_t handle = reinterpret_cast<uintptr_t>(constants);

    const uint32_t* before = m_recorder->getCursor();
    m_recorder->setConstantBuffer(4, 3, constants);
    const std::vector<uint32_t> first = wordsSince(before);
    // 3 words and the 18 bytes as 5 words, the last padded with zeros.
    ASSERT_EQ(first.size(), 8u);
    // Code 44, slot 3 at bit 16, stage 4 at bit 24, and bit 28 to announce that the contents
    // follow.
    EXPECT_EQ(first[0], 44u | 3u << 16 | 4u << 24 | 1u << 28);
    EXPECT_EQ(uint64_t(first[1]) | uint64_t(first[2]) << 32, handle);
    // The bytes 1 to 4 read as one little-endian word. The last word holds 17 and 18, 0x11 and
    // 0x12, and two zero bytes.
    EXPECT_EQ(first[3], 0x04030201u);
    EXPECT_EQ(first[7], 0x00001211u);

    before = m_recorder->getCursor();
    m_recorder->setConstantBuffer(4, 3, constants);
    // The binding itself is recorded again, unlike a repeated state; only bit 28 and the five
    // content words are gone.
    EXPECT_EQ(wordsSince(before), (std::vector<uint32_t>{44u | 3u << 16 | 4u << 24, uint32_t(handle),
                                                          uint32_t(handle >> 32)}))
        << "an unchanged shadow is not sent again";

    // The frame's command lists run on the immediate context.
    m_recorder->finishFrame();
    const std::vector<uint8_t> gpu = m_test->subresourceBytes(constants->getBuffer(), 0);
    ASSERT_GE(gpu.size(), 18u);
    EXPECT_EQ(std::vector<uint8_t>(gpu.begin(), gpu.begin() + 18), std::vector<uint8_t>(static_cast<uint8_t*>(shadow),
                                                                                       static_cast<uint8_t*>(shadow) + 18));
}

TEST_F(RecordingContextTest, ThirtyThirdPushFailsUnrecorded) {
    // The stack takes 32 sets. The same surface may be pushed many times, since each push is an
    // entry of its own.
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(m_recorder->pushColorTargets(&m_color, 1, true, 0, 0)) << i;
    const uint32_t* before = m_recorder->getCursor();
    EXPECT_FALSE(m_recorder->pushColorTargets(&m_color, 1, true, 0, 0));
    EXPECT_EQ(m_recorder->getCursor(), before);
    EXPECT_EQ(m_recorder->getRenderTarget(0), m_color);
    EXPECT_EQ(m_recorder->getRenderTarget(1), nullptr);
    for (int i = 0; i < 32; ++i)
        m_recorder->popRenderTargets();
    EXPECT_FALSE(m_recorder->hasRenderTargets());
}

TEST_F(RecordingContextTest, PushOfTargetsThatDoNotFitFails) {
    vxgl::CDX11Surface* other = keep(dx11test::makeTargetSurface(m_device, 8, 16));
    vxgl::CDX11Surface* pair[2] = {m_color, other};
    const uint32_t* before = m_recorder->getCursor();
    // The pair differs in width, 16 against 8. The second push is refused because its colour
    // target is narrower than the 16 by 16 depth.
    EXPECT_FALSE(m_recorder->pushColorTargets(pair, 2, true, 0, 0));
    EXPECT_FALSE(m_recorder->pushRenderTargets(&other, m_depth, 1, true, 0, 0, 1.0f, 0));
    EXPECT_EQ(m_recorder->getCursor(), before);
}

// A colour-only push binds no depth target, so a colour target smaller than the current depth
// can be pushed (the voxeliser's 512 x 512 target under the 1280 x 720 scene depth); pushes
// that name no depth but ask for one keep the current depth.
TEST_F(RecordingContextTest, ColourOnlyPushCarriesNoDepthWhileADepthPushKeepsTheCurrentOne) {
    vxgl::CDX11Surface* small = keep(dx11test::makeTargetSurface(m_device, 8, 8));
    ASSERT_TRUE(m_recorder->pushRenderTargets(&m_color, m_depth, 1, true, 0, 0, 1.0f, 0));

    const uint32_t* before = m_recorder->getCursor();
    ASSERT_TRUE(m_recorder->pushColorTargets(&small, 1, true, vxgl::CLEAR_COLOR, 0));
    const std::vector<uint32_t> words = wordsSince(before);
    ASSERT_GE(words.size(), 8u);
    EXPECT_EQ(words[0] & 0xFFFF, uint32_t(vxgl::DLCMD_PUSH_RENDER_TARGETS));
    // The command keeps its place for a depth handle, words 4 and 5, and fills it with zeros.
    EXPECT_EQ(words[4], 0u) << "no depth handle is recorded";
    EXPECT_EQ(words[5], 0u);
    EXPECT_EQ(m_recorder->getRenderTargetSet()->depth, nullptr);
    // Even a colour target of the current depth's size is pushed without it.
    ASSERT_TRUE(m_recorder->pushColorTargets(&m_color, 1, true, 0, 0));
    EXPECT_EQ(m_recorder->getRenderTargetSet()->depth, nullptr);
    m_recorder->popRenderTargets();
    m_recorder->popRenderTargets();
    EXPECT_EQ(m_recorder->getRenderTargetSet()->depth, m_depth) << "the pop brings the depth back";

    // A null depth asks for the current one: it must fit the pushed colour target.
    const uint32_t* refused = m_recorder->getCursor();
    EXPECT_FALSE(m_recorder->pushRenderTargets(&small, nullptr, 1, true, 0, 0, 1.0f, 0));
    EXPECT_EQ(m_recorder->getCursor(), refused);
    ASSERT_TRUE(m_recorder->pushRenderTargets(&m_color, nullptr, 1, true, 0, 0, 1.0f, 0));
    EXPECT_EQ(m_recorder->getRenderTargetSet()->depth, m_depth);
    // A depth-only push has no colour targets; given null, it takes over the depth of the set
    // below.
    ASSERT_TRUE(m_recorder->pushDepthTarget(nullptr, true, 0, 1.0f, 0));
    EXPECT_EQ(m_recorder->getRenderTargetSet()->depth, m_depth);
    EXPECT_EQ(m_recorder->getRenderTargetSet()->colorCount, 0);
    // These undo the two pushes with a null depth. The very first set stays, so the next
    // colour-only push again lies over a current depth.
    m_recorder->popRenderTargets();
    m_recorder->popRenderTargets();

    // The executing side binds what was recorded: the small target alone.
    ASSERT_TRUE(m_recorder->pushColorTargets(&small, 1, true, 0, 0));
    drainToReplay();
    const vxgl::S_RENDER_TARGET_SET* replayed = m_recorder->getReplayContext()->getCurrentSet();
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(replayed->colors[0], small);
    EXPECT_EQ(replayed->depth, nullptr);
    m_recorder->popRenderTargets();
    m_recorder->popRenderTargets();
}

TEST_F(RecordingContextTest, PartialClearMakesTheNextShaderRequestsRecordAgain) {
    bindDrawables();
    // The surface is 16 by 16 and remembers an 8 by 8 viewport, so the clear covers only part of
    // it. A partial clear is done by a draw, after which the recorder no longer takes the programs
    // it knew as bound.
    m_color->m_viewports[0] = {0, 0, 8, 8};
    m_color->m_scissors[0] = {0, 0, 8, 8};
    ASSERT_TRUE(m_recorder->pushColorTargets(&m_color, 1, false, vxgl::CLEAR_COLOR, 0));
    const uint32_t* before = m_recorder->getCursor();
    m_recorder->setVertexShader(m_vertexShader);
    m_recorder->setPixelShader(m_pixelShader);
    const std::vector<uint32_t> words = wordsSince(before);
    ASSERT_EQ(words.size(), 6u);
    EXPECT_EQ(words[0], uint32_t(vxgl::DLCMD_VERTEX_SHADER));
    EXPECT_EQ(words[3], uint32_t(vxgl::DLCMD_PIXEL_SHADER));
    // A whole-target clear leaves the shader caches alone.
    ASSERT_TRUE(m_recorder->pushColorTargets(&m_color, 1, true, vxgl::CLEAR_COLOR, 0));
    const uint32_t* after = m_recorder->getCursor();
    m_recorder->setVertexShader(m_vertexShader);
    EXPECT_EQ(m_recorder->getCursor(), after);
}

// The executing side cuts a clear's area by the scissor while scissoring is on: a whole-target
// viewport under a smaller scissor is drawn as a partial clear, an empty cut clears nothing.
TEST_F(RecordingContextTest, AScissoredClearIsPartialForTheShaderCaches) {
    bindDrawables();
    ASSERT_TRUE(m_recorder->pushColorTargets(&m_color, 1, true, 0, 0));
    m_recorder->setVertexShader(m_vertexShader);
    m_recorder->setPixelShader(m_pixelShader);
    m_recorder->setScissorEnable(true);
    // The scissor {2, 0, 16, 16} spans columns 2 to 17, so it covers the right edge and cuts just
    // columns 0 and 1. A zero width leaves an empty area: nothing is drawn, and the caches stay
    // valid.
    struct Case {
        vxgl::S_SURFACE_VIEWPORT scissor;
        bool recordsAgain;
    } cases[] = {
        {{0, 0, m_color->m_width, m_color->m_height}, false}, // cuts nothing
        {{2, 0, m_color->m_width, m_color->m_height}, true},  // cuts the left edge
        {{0, 0, 4, 4}, true},
        {{0, 0, 0, 4}, false}, // nothing left to clear
    };
    for (const Case& c : cases) {
        m_recorder->setScissorRect(c.scissor);
        m_recorder->clear(vxgl::CLEAR_COLOR, 0, 1.0f, 0);
        const uint32_t* before = m_recorder->getCursor();
        // These requests serve the next case as well: after a partial clear they fill the caches
        // again, so every case starts with both programs known.
        m_recorder->setVertexShader(m_vertexShader);
        m_recorder->setPixelShader(m_pixelShader);
        EXPECT_EQ(m_recorder->getCursor() != before, c.recordsAgain) << c.scissor.x << " " << c.scissor.width;
    }
    // Without scissoring the same small scissor does not cut the clear.
    m_recorder->setScissorEnable(false);
    m_recorder->clear(vxgl::CLEAR_COLOR, 0, 1.0f, 0);
    const uint32_t* before = m_recorder->getCursor();
    m_recorder->setVertexShader(m_vertexShader);
    EXPECT_EQ(m_recorder->getCursor(), before);
    m_recorder->popRenderTargets();
    drainToReplay();
}

TEST_F(RecordingContextTest, PushedTargetIsUnboundAsATexture) {
    vxgl::S_TEXTURE_DATA texture{};
    // The texture is made from the colour target's own resource. A resource cannot be read while
    // it is bound for writing as a target, so the push has to clear pixel slot 3.
    texture.resource = m_color->m_texture;
    platform::gpu::View* view = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(m_color->m_texture, nullptr, &view), platform::gpu::kOk);
    texture.linearView = view;
    texture.samplerKey = vxgl::getDefaultTextureSamplerKey(1);
    m_recorder->setPixelTexture(3, &texture);
    EXPECT_EQ(m_recorder->getRecordCache().views[4][3], view);
    ASSERT_TRUE(m_recorder->pushColorTargets(&m_color, 1, true, 0, 0));
    EXPECT_EQ(m_recorder->getRecordCache().views[4][3], nullptr);
    EXPECT_EQ(m_recorder->getRecordCache().keys[4][3], vxgl::kNoSamplerKey);
    m_recorder->popRenderTargets();
    // The recorded words name the view by its bare address, so they are executed before the view
    // is released.
    drainToReplay();
    view->Release();
}

TEST_F(RecordingContextTest, SamplerStageFilterRebindsWhatTheStageSamples) {
    vxgl::S_TEXTURE_DATA texture{};
    texture.resource = m_color->m_texture;
    platform::gpu::View* view = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(m_color->m_texture, nullptr, &view), platform::gpu::kOk);
    texture.linearView = view;
    // Clamped, linear magnification and minification, no mips; comparison code 3 above.
    texture.samplerKey = vxgl::getDefaultTextureSamplerKey(1);
    const auto& cache = m_recorder->getRecordCache();
    const auto handle = uint64_t(reinterpret_cast<uintptr_t>(view));
    const auto bindWords = [&](uint32_t slot, uint64_t key) {
        return std::vector<uint32_t>{vxgl::DLCMD_SHADER_RESOURCE | 4u << 16 | slot << 24, uint32_t(key),
                                     uint32_t(key >> 32), uint32_t(handle), uint32_t(handle >> 32)};
    };

    // Kept without a texture, and taken by the next binding.
    const uint32_t* before = m_recorder->getCursor();
    m_recorder->setSamplerStageFilter(2, 7, 1);
    EXPECT_EQ(m_recorder->getCursor(), before);
    EXPECT_EQ(m_recorder->getSamplerStageFilter(2), (vxgl::S_SAMPLER_STAGE_FILTER{7, 1}));
    m_recorder->setPixelTexture(2, &texture);
    // In this key the magnification, minification and mip filters are two-bit fields at bits 10,
    // 12 and 14. The texture's 0x301415 has 1, 1 and 0 there; the filter turns the last into 1,
    // which adds 0x4000.
    EXPECT_EQ(cache.keys[4][2], 0x305415u) << "the mip field switched to 1 as well";
    EXPECT_EQ(texture.samplerKey, 0x301415u) << "the texture's own word is untouched";

    struct FilterCase {
        uint32_t switches;
        uint32_t code;
        uint64_t key;
    };
    // Switch bits 1, 2 and 4 choose magnification, minification and mip, and the code goes into
    // each chosen field. For {6, 2} minification and mip become 2, 0x2000 and 0x8000, while
    // magnification stays 1, 0x400: 0x30A415.
    const FilterCase cases[] = {
        {1, 0, 0x301015}, // magnification only, to point
        {6, 2, 0x30A415}, // minification and mip, anisotropic and linear
        {7, 1, 0x305415},
        {0, 3, 0x301415}, // no switches: the texture's own word
    };
    m_recorder->setPixelTexture(0, &texture);
    for (const FilterCase& c : cases) {
        before = m_recorder->getCursor();
        // The key is built from the texture's own word each time, not from the previous result:
        // after {1, 0} the row {6, 2} shows magnification 1 again. Each row changes the key, so
        // each records a binding.
        m_recorder->setSamplerStageFilter(0, c.switches, c.code);
        EXPECT_EQ(cache.keys[4][0], c.key) << c.switches << "," << c.code;
        EXPECT_EQ(wordsSince(before), bindWords(0, c.key)) << c.switches << "," << c.code;
    }
    // The same filter again, and a stage past the last, record nothing.
    before = m_recorder->getCursor();
    m_recorder->setSamplerStageFilter(0, 0, 3);
    // Stage 16 is out of range: setting it is ignored and reading it yields the default filter.
    m_recorder->setSamplerStageFilter(16, 7, 1);
    EXPECT_EQ(m_recorder->getCursor(), before);
    EXPECT_EQ(m_recorder->getSamplerStageFilter(16), vxgl::S_SAMPLER_STAGE_FILTER{});

    // The executing side samples through the filtered key.
    m_recorder->setSamplerStageFilter(0, 7, 1);
    drainToReplay();
    // The last row left stage 0 on the texture's own word; the filter set just before the drain is
    // what makes this key differ from it.
    EXPECT_EQ(VxglProbe::samplerKey(*m_recorder->getReplayContext(), 4, 0), 0x305415u);
    EXPECT_EQ(VxglProbe::samplerKey(*m_recorder->getReplayContext(), 4, 2), 0x305415u);
    m_recorder->setPixelTexture(0, nullptr);
    m_recorder->setPixelTexture(2, nullptr);
    drainToReplay();
    view->Release();
}

TEST_F(RecordingContextTest, UnbindAllOnlyWithoutPushedTargets) {
    bindDrawables();
    ASSERT_TRUE(m_recorder->pushColorTargets(&m_color, 1, true, 0, 0));
    const uint32_t* before = m_recorder->getCursor();
    EXPECT_FALSE(m_recorder->unbindAll());
    EXPECT_EQ(m_recorder->getCursor(), before);
    m_recorder->popRenderTargets();
    EXPECT_TRUE(m_recorder->unbindAll());
    const auto& cache = m_recorder->getRecordCache();
    EXPECT_EQ(cache.shaders[0], 0u);
    EXPECT_EQ(cache.declaration, 0u);
    EXPECT_EQ(cache.streams[0], nullptr);
    // Everything is unbound now: a second call records nothing.
    const uint32_t* again = m_recorder->getCursor();
    EXPECT_TRUE(m_recorder->unbindAll());
    EXPECT_EQ(m_recorder->getCursor(), again);
}

TEST_F(RecordingContextTest, ResetRenderStatesRecordsOnlyDifferences) {
    // The first reset brings the starting state to the defaults, whatever it records; from there
    // the second has nothing to change.
    m_recorder->resetRenderStates();
    const uint32_t* before = m_recorder->getCursor();
    m_recorder->resetRenderStates();
    EXPECT_EQ(m_recorder->getCursor(), before);
    m_recorder->setCullMode(3);
    m_recorder->resetRenderStates();
    // `before` still points ahead of setCullMode, so both words show: cull mode 3 from the
    // request, then 1 from the reset, and nothing for the other states.
    EXPECT_EQ(wordsSince(before), (std::vector<uint32_t>{0x0003001D, 0x0001001D}));
}

TEST_F(RecordingContextTest, EventsRecordNothingWhileMarkersAreOff) {
    const uint32_t* before = m_recorder->getCursor();
    m_recorder->beginEvent(0, "off");
    m_recorder->beginEventf("pass %d", 3);
    m_recorder->endEvent();
    EXPECT_EQ(m_recorder->getCursor(), before);
}

TEST_F(RecordingContextTest, OversizedCommandIsDroppedNotWrittenPastTheBuffer) {
    // Larger than the 256 KB wrap threshold: it could never fit between two closes.
    std::vector<uint8_t> vertices(300 * 1024, 0x5A);
    const uint32_t* before = m_recorder->getCursor();
    // That is 12800 vertices of 24 bytes, 307200 bytes against a threshold of 262144. The result
    // is the number of vertex bytes recorded, so 0 tells the caller that the draw was dropped.
    EXPECT_EQ(m_recorder->drawInlineVertices(3, uint32_t(vertices.size() / 24), vertices.data(), 24), 0u);
    EXPECT_EQ(m_recorder->getCursor(), before);
    EXPECT_EQ(m_recorder->getFrameStats().droppedCommands, 1u);
    // One that fits is recorded with its padded payload.
    const uint8_t small[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(m_recorder->drawInlineVertices(0, 2, small, 3), 6u);
    const std::vector<uint32_t> words = wordsSince(before);
    ASSERT_EQ(words.size(), 4u);
    // Code 0x34 with the stride 3 at bit 24. Six bytes fill one word and half of the next, which
    // is padded with zeros to 0x00000605; `before` still serves as the start because the dropped
    // command moved nothing.
    EXPECT_EQ(words[0], 0x03000034u);
    EXPECT_EQ(words[3], 0x00000605u);
}

} // namespace
