// The display-list stream: the size of every command, the worked encodings through the
// disassembler, executor effects by family, a long mixed segment, and the walk's refusals of
// undefined numbers, overruns and oversized counts.
#include "DisplayListText.h"
#include "vxgl/VxglProbe.h"
#include "TargetTestSupport.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GpuBuffers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using dx11test::WordWriter;
using platform::gpu::Call;

// Sizes in words of the commands whose size is fixed, by number; 0 for the variable ones.
constexpr uint32_t kExpectedFixedWords[vxgl::DLCMD_COUNT] = {
    3, 2, 0, 2, 3, 0, 1, 1, 1, 1, 2, 1, 1, 3, 3, 3, 3, 3, 3, 1, 0, 1, 1, 1, 1, 1, 2, 2, 1, 1, 5, 3, 3,
    3, 1, 3, 2, 5, 1, 2, 4, 3, 3, 4, 0, 3, 3, 2, 4, 5, 4, 1, 0, 1, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 1, 1, 3, 3, 5, 11, 19, 22, 15, 17, 7, 11, 5, 1, 0, 1, 2, 1, 5, 0, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3,
};

// Fixture that holds one reference on two shaders, a vertex declaration and a vertex stream, so
// that tests can put their raw handles into command words. A handle in a stream is a bare pointer
// split over two words, so the object behind it has to outlive the run that reads it.
class DisplayListTest : public dx11test::TargetFixture {
protected:
    void SetUp() override {
        TargetFixture::SetUp();
        const std::vector<uint8_t> vertex = dx11test::basicVertexProgram();
        const std::vector<uint8_t> pixel = dx11test::basicPixelProgram();
        m_vertexShader = vxgl::createVertexShader(m_services.get(), vertex.data(), vertex.size());
        m_pixelShader = vxgl::createPixelShader(m_services.get(), pixel.data(), pixel.size());
        ASSERT_TRUE(m_vertexShader && m_pixelShader);
        // The declaration and the stream are made with plain new and then given a reference by
        // hand. That reference belongs to the fixture and is the one TearDown drops.
        m_declaration = new vxgl::CDX11VertexDeclaration(nullptr, dx11test::kBasicElements, 2,
                                                         vxgl::hashVertexElements(dx11test::kBasicElements, 2));
        m_declaration->addRef();
        platform::gpu::BufferDesc desc;
        // Room for 400 vertices of 24 bytes, 9600 bytes. The mixed frame draws 300 vertices from
        // offset 0 with that stride, 7200 bytes, and so stays inside the buffer.
        desc.ByteWidth = 24 * 400;
        desc.Usage = platform::gpu::kUsageDynamic;
        desc.BindFlags = platform::gpu::kBindVertexBuffer;
        desc.CPUAccessFlags = platform::gpu::kCpuAccessWrite;
        platform::gpu::Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), platform::gpu::kOk);
        m_stream = new vxgl::CDX11VertexStream(buffer);
        m_stream->addRef();
        // Drops the test's own reference. From here on the tests reach the buffer only through the
        // stream.
        buffer->Release();
    }

    // The context goes first, while the shaders, the declaration and the stream it may still have
    // bound are alive. Clearing the pointer keeps later teardown code from releasing the context a
    // second time.
    void TearDown() override {
        if (m_context != nullptr) {
            m_context->release();
            m_context = nullptr;
        }
        m_stream->release();
        m_declaration->release();
        m_pixelShader->release();
        m_vertexShader->release();
        TargetFixture::TearDown();
    }

    // Walks the written words in place and returns whether the walk got to the end. The writer is
    // taken by non-const reference because executing a fence changes its word, which tests read
    // back from the same writer afterwards.
    bool run(WordWriter& words) { return vxgl::executeDisplayList(*m_context, words.begin(), words.end()); }

    vxgl::CDX11HLVertexShader* m_vertexShader = nullptr;
    vxgl::CDX11HLPixelShader* m_pixelShader = nullptr;
    vxgl::CDX11VertexDeclaration* m_declaration = nullptr;
    vxgl::CDX11VertexStream* m_stream = nullptr;
};

TEST_F(DisplayListTest, EveryCommandHasItsSize) {
    for (uint32_t number = 0; number < vxgl::DLCMD_COUNT; ++number) {
        if (kExpectedFixedWords[number] == 0)
            continue;
        // With the upper half of the first word and the operands all zero, only the command number
        // can decide the size. The 32 words leave room for the largest fixed command, which has
        // 22.
        std::vector<uint32_t> words(32, 0);
        words[0] = number;
        EXPECT_EQ(vxgl::getDisplayListCommandSize(words.data(), words.data() + words.size()),
                  kExpectedFixedWords[number])
            << testsupport::displayListCommandName(number);
    }
    platform::gpu::BufferDesc desc;
    desc.ByteWidth = 32;
    desc.Usage = platform::gpu::kUsageDynamic;
    desc.BindFlags = platform::gpu::kBindConstantBuffer;
    desc.CPUAccessFlags = platform::gpu::kCpuAccessWrite;
    platform::gpu::Buffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), platform::gpu::kOk);
    // A real object is needed because the size of command 44 with data depends on the buffer
    // behind the handle: 20 bytes are 5 words, and with the command word and the two handle words
    // that makes 8.
    vxgl::CDX11ConstantBuffer* constants = vxgl::CDX11ConstantBuffer::create(buffer, 20);
    buffer->Release();
    // Sizes count the command word. A push of two targets has 1 command word, 1 count word, 2
    // clear values, 2 words of depth handle and 2 x 2 of colour handles, 10 in all; without bit 8
    // of the count word a rectangle of 4 words per target is added, giving 18. Byte data is
    // rounded up to words: 3 x 6 = 18 bytes take 5 words, plus 2 in front, 7.
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        uint64_t size;
    } cases[] = {
        {"push, two targets, whole", {2, 0x0102}, 10},
        {"push, two targets, rectangles", {2, 0x0002}, 18},
        {"viewports x2", {5 | 2u << 16}, 13},
        {"scissors x3", {20 | 3u << 16}, 13},
        {"constant buffer without data", {44}, 3},
        {"constant buffer with 20 bytes", {44 | 1u << 28, 0, 0}, 8},
        {"inline 3 x 6 bytes", {52 | 6u << 24, 3}, 7},
        {"vertex constants x4", {56 | 4u << 16}, 6},
        {"compute constants x1", {61 | 1u << 16}, 3},
        {"constant array 3 x 8 bytes", {62 | 8u << 16, 0, 3u << 16}, 9},
        {"event of 3 words", {82 | 3u << 16}, 5},
        {"skip 5", {87 | 5u << 16}, 6},
        {"undefined number", {99}, 0},
        {"push without its count word", {2}, 0},
    };
    const uint64_t handle = reinterpret_cast<uintptr_t>(constants);
    // Index 5 is the constant buffer case with data, so inserting a case before it means changing
    // this index. The low half of the handle comes first.
    cases[5].words[1] = uint32_t(handle);
    cases[5].words[2] = uint32_t(handle >> 32);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sizes read only the words given (the draw case has 2 of its 3).
        std::vector<uint32_t> words = c.words;
        const size_t given = words.size();
        words.resize(64, 0);
        // Cases with a size get zero padding, as their operands are mostly left out. Cases
        // expecting 0 end right after the given words; otherwise the push without its count word
        // would find a padded zero there and get a size. The pointer is taken after the resize,
        // which may move the storage.
        const uint32_t* end = c.size == 0 ? words.data() + given : words.data() + words.size();
        EXPECT_EQ(vxgl::getDisplayListCommandSize(words.data(), end), c.size);
    }
    constants->release();
}

TEST_F(DisplayListTest, WorkedEncodingsDisassembleAndExecute) {
    // Storage for stage 0, slot 2 must exist before the constants command writes to it. Its word
    // 0x20000040 names slot 2 in the top four bits and byte offset 0x40 = 64 below, which is why
    // the shadow is read at +64 and dirty bit 2 (value 4) is expected.
    m_context->allocConstantData(0, 2, 0, 128);
    WordWriter words;
    words.words({0x00010015});
    words.words({0x64040018});
    words.words({0x00FF000A, 0x00554400});
    words.words({0x17000007});
    words.words({0x00040038, 0x20000040, 1, 2, 3, 4});
    EXPECT_EQ(testsupport::disassembleDisplayList(words.begin(), words.end()),
              "DEPTH_TEST_ENABLE(0x1)\n"
              "ALPHA_TEST_FUNC(0x6404)\n"
              "BLEND_MODE(0xFF) 0x554400\n"
              "COLOR_WRITE_MASK(0x1700)\n"
              "CONSTANTS_VS(0x4) 0x20000040 0x1 0x2 0x3 0x4\n");
    // Kept apart from the other words because it is only disassembled, not run: 0x2D is command
    // 45, the 3 above it the primitive, and 300 prints as 0x12C.
    const uint32_t draw[3] = {0x0003002D, 0, 300};
    EXPECT_EQ(testsupport::disassembleDisplayList(draw, draw + 3), "DRAW(0x3) 0x0 0x12C\n");

    // Starts from a different blend word and a closed write mask, so that the checks after the run
    // can only hold if the commands changed them.
    m_context->setBlendFunc(0x1100);
    m_context->setColorWriteMask(0, false, false, false, false);
    EXPECT_TRUE(run(words));
    EXPECT_NE(m_context->getDepthStencilKey().depth & 1u, 0u);
    const uint32_t control = m_context->getBlendKey().control;
    m_context->setBlendFunc(0x00554400);
    EXPECT_EQ(m_context->getBlendKey().control, control) << "all targets already hold the default word";
    EXPECT_EQ(m_context->getBlendKey().writeMasks & 15u, 15u);
    const uint32_t* shadow = reinterpret_cast<const uint32_t*>(VxglProbe::constantShadow(*m_context, 0, 2) + 64);
    EXPECT_EQ(std::vector<uint32_t>(shadow, shadow + 4), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_NE(VxglProbe::constantDirtyMask(*m_context, 0) & 4u, 0u);
}

TEST_F(DisplayListTest, RenderStateCommandsSetTheirKeys) {
    // The cases share one context and their effects add up, so each predicate looks only at its
    // own bits. Order matters for the fill pair: the refused fill 1 expects the wireframe bit
    // still clear, and the fill 0 after it sets that bit.
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        std::function<bool(const vxgl::CDX11GraphicsContext&)> holds;
    } cases[] = {
        {"depth write off", {6}, [](auto& c) { return (c.getDepthStencilKey().depth & 2u) == 0; }},
        {"antialiased lines", {9 | 1u << 16}, [](auto& c) { return (c.getRasterizerKey().bits & 32u) != 0; }},
        {"blend enable target 2", {11 | 2u << 16 | 1u << 24}, [](auto& c) { return (c.getBlendKey().control & 4u) != 0; }},
        {"blend word of target 3 only: per-target descriptions",
         {10 | 3u << 16, 0x00114400},
         [](auto& c) { return (c.getBlendKey().control & vxgl::kBlendIndependentBit) != 0; }},
        {"fill 1 refused", {12 | 1u << 16}, [](auto& c) { return (c.getRasterizerKey().bits & 1u) == 0; }},
        {"fill 0 wireframe", {12}, [](auto& c) { return (c.getRasterizerKey().bits & 1u) != 0; }},
        {"scissor on", {19 | 1u << 16}, [](auto& c) { return (c.getRasterizerKey().bits & 8u) != 0; }},
        {"depth function greater", {22 | 4u << 16}, [](auto& c) { return (c.getDepthStencilKey().depth >> 2 & 7u) == 4; }},
        {"stencil on", {25 | 1u << 16}, [](auto& c) { return (c.getDepthStencilKey().depth & 32u) != 0; }},
        {"stencil write mask", {28 | 0x0Fu << 16}, [](auto& c) { return (c.getDepthStencilKey().depth >> 14 & 0xFFu) == 0x0F; }},
        {"stencil reference", {26, 7 | 9u << 8 | 0xFFu << 16}, [](auto& c) { return c.getStencilReference() == 9; }},
        {"cull front", {29 | 3u << 16}, [](auto& c) { return (c.getRasterizerKey().bits >> 1 & 3u) == 3; }},
        {"alpha to coverage", {88 | 1u << 16}, [](auto& c) { return (c.getBlendKey().control >> 31) != 0; }},
        {"bias while off is kept back", {35, dx11test::floatBits(2.0f), dx11test::floatBits(0.5f)},
         [](auto& c) { return (c.getRasterizerKey().bits >> 6) == 0 && c.getRasterizerKey().slopeBias == 0; }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        WordWriter words;
        words.data() = c.words;
        EXPECT_TRUE(run(words));
        EXPECT_TRUE(c.holds(*m_context));
    }
    // Switching the bias on applies what 35 stored (16-bit depth: units of 65535).
    m_depth->m_formatCode = 0;
    WordWriter on;
    on.command(34, 1);
    vxgl::CDX11Surface* colors[1] = {m_colorA};
    // The bias is switched on with a depth surface bound, since its format gives the unit the bias
    // is scaled by.
    m_context->pushRenderTargets(colors, m_depth, 1, true, 0, 0, 1.0f, 0);
    EXPECT_TRUE(run(on));
    // The slope is the first operand of command 35, the 2.0 written while the bias was off; the
    // 0.5 behind it is the depth bias.
    EXPECT_EQ(m_context->getRasterizerKey().slopeBias, 2.0f);
    m_context->popRenderTargets();
}

TEST_F(DisplayListTest, BindingCommandsReachTheGpu) {
    pushA();
    platform::gpu::View* view = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(m_colorB->getTexture(), nullptr, &view), platform::gpu::kOk);
    m_context->allocConstantData(4, 1, 0, 64);
    WordWriter words;
    // The low byte of the parameter is the stage (4) and the next one the slot (2). Two words of
    // sampler key follow, then the view handle.
    words.command(30, 4 | 2u << 8).words({0x15, 0}).handle(view);
    words.command(40, 3 | 1u << 5 | 24u << 8).word(48).handle(m_stream);
    // Three 8-byte elements from element 1: offsets 16, 32 and 48 of the element base 0.
    words.command(63, 8).word(0x10000000).word(1 | 3u << 16).words({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(run(words));
    // A reference to the live state, so the checks after the unbinding run below see the new
    // bindings without fetching it again.
    const platform::gpu::PipelineState& state = m_gpuContext->state();
    ASSERT_TRUE(state.resources[4][2]);
    EXPECT_EQ(state.resources[4][2]->id(), view->id());
    EXPECT_EQ(VxglProbe::samplerKey(*m_context, 4, 2), 0x15u);
    EXPECT_EQ(state.strides[3], 24u);
    EXPECT_EQ(state.offsets[3], 48u);
    const uint32_t* shadow = reinterpret_cast<const uint32_t*>(VxglProbe::constantShadow(*m_context, 4, 1));
    // Elements lie 16 bytes apart but carry only 8, so the second half of each keeps its zeros, as
    // does element 0, which the command does not touch.
    EXPECT_EQ(std::vector<uint32_t>(shadow, shadow + 16),
              (std::vector<uint32_t>{0, 0, 0, 0, 1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0}));

    // View 0 unbinds the slot and puts the default sampler back, whatever key it carries.
    WordWriter unbind;
    unbind.command(30, 4 | 2u << 8).words({0x1234, 0}).handle(nullptr);
    ASSERT_TRUE(run(unbind));
    EXPECT_FALSE(state.resources[4][2]);
    EXPECT_EQ(state.samplers[4][2].get(), m_services->getDefaultSampler());
    EXPECT_EQ(VxglProbe::samplerKey(*m_context, 4, 2), vxgl::kNoSamplerKey);
    m_context->popRenderTargets();
    view->Release();
}

TEST_F(DisplayListTest, FencesAndSkipsTouchNothingButTheFenceWord) {
    WordWriter words;
    // The three skipped words begin with 45, a draw, so a walk that stepped into them would show
    // up in the call log. The fence words sit at index 1 and at 2 + 4 + 1 = 7.
    words.command(84).word(vxgl::kFencePending).command(87, 3).words({45, 1, 2}).command(84).word(vxgl::kFencePending);
    m_test->setLogging(true);
    m_test->clearCalls();
    ASSERT_TRUE(run(words));
    EXPECT_TRUE(m_test->calls().empty());
    EXPECT_EQ(words.data()[1], vxgl::kFencePassed);
    EXPECT_EQ(words.data()[7], vxgl::kFencePassed);
}

TEST_F(DisplayListTest, FrameCommandsPushClearAndPopTheFrameTargets) {
    m_context->setFrameTargets(m_colorA, m_depth);
    WordWriter begin;
    // The lowest byte of the colour is red: 0xFF0000FF ends up in the texel as FF 00 00 FF.
    begin.command(0, (vxgl::CLEAR_COLOR | vxgl::CLEAR_DEPTH) | 0u << 8).word(0xFF0000FFu).real(1.0f);
    ASSERT_TRUE(run(begin));
    EXPECT_EQ(m_context->getStackIndex(), 0);
    EXPECT_EQ(m_context->getDepthTarget(), m_depth);
    EXPECT_EQ(m_gpuContext->state().viewports[0].Width, 8.0f);
    EXPECT_EQ(texelOf(m_colorA, 3, 3), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
    WordWriter end;
    end.command(1).word(0);
    ASSERT_TRUE(run(end));
    // The stack index is that of the top entry, so -1 means that nothing is pushed.
    EXPECT_EQ(m_context->getStackIndex(), -1);

    // A depth surface that does not fit the back buffer: nothing is pushed.
    vxgl::CDX11Surface* small = dx11test::makeTargetSurface(m_device, 4, 4, true);
    m_context->setFrameTargets(m_colorA, small);
    // Called directly rather than through a command, to read the refusal from its return value.
    EXPECT_FALSE(m_context->beginFrame());
    EXPECT_EQ(m_context->getStackIndex(), -1);
    small->release();
}

TEST_F(DisplayListTest, AMixedFrameExecutesToItsEnd) {
    WordWriter words;
    // One target, whole, with the clear flags from bit 16 up. The clear colour 0xFF332211 is what
    // the texel check at the end finds as 11 22 33 FF.
    words.command(2).word(1 | 1u << 8 | vxgl::CLEAR_COLOR << 16).word(0xFF332211u).real(1.0f).handle(nullptr).handle(m_colorA);
    words.command(13).handle(m_vertexShader).command(14).handle(m_pixelShader);
    words.command(42).handle(m_declaration);
    words.command(40, 0 | 24u << 8).word(0).handle(m_stream);
    words.command(11, 1u << 8);
    words.command(45, 3).words({0, 300});
    words.command(87, 2).words({0xDEAD, 0xBEEF});
    words.command(68);
    // The two quads between commands 68 and 69 are expected as a single indexed draw of 2 x 6 = 12
    // indices; the line after them needs a draw of its own with 2 vertices.
    words.command(73).real(1).real(1).real(3).real(3).real(0).real(0).real(1).real(1).word(0xFF0000FF).word(0);
    words.command(73).real(4).real(4).real(6).real(6).real(0).real(0).real(1).real(1).word(0xFF0000FF).word(0);
    words.command(78).real(0).real(0).real(7).real(0).word(0xFFFFFFFF).word(0);
    words.command(69);
    words.command(84).word(vxgl::kFencePending);
    words.command(3).word(0);
    m_test->clearDraws();
    EXPECT_TRUE(run(words));
    EXPECT_EQ(m_context->getStackIndex(), -1);
    // Counted from the back: the pop takes the last two words, so the fence word is the third from
    // the end. Appending a command means moving this index.
    EXPECT_EQ(words.data()[words.data().size() - 3], vxgl::kFencePassed);
    const auto& draws = m_test->draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].call, Call::Draw);
    EXPECT_EQ(draws[0].counts[0], 300u);
    EXPECT_EQ(draws[0].programs[0], idOf(m_vertexShader));
    EXPECT_EQ(draws[0].blend.RenderTarget[0].BlendEnable, 1u);
    EXPECT_EQ(draws[0].renderTargets[0], m_colorA->getView()->id());
    EXPECT_EQ(draws[1].call, Call::DrawIndexed);
    EXPECT_EQ(draws[1].counts[0], 12u);
    EXPECT_EQ(draws[2].call, Call::Draw);
    EXPECT_EQ(draws[2].counts[0], 2u);
    // This corner lies outside both quads, which cover 1 to 3 and 4 to 6, so it still shows the
    // clear colour.
    EXPECT_EQ(texelOf(m_colorA, 0, 7), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xFF}));
    EXPECT_FALSE(m_gpuContext->state().shaders[0]) << "2D mode leaves no programs bound";
}

TEST_F(DisplayListTest, UndefinedNumbersAndOverrunsEndTheWalk) {
    WordWriter undefined;
    // An undefined number has no size, so the walk cannot tell where the next command starts and
    // has to stop. The scissor switch behind it serves as the witness.
    undefined.command(99).command(19, 1);
    EXPECT_FALSE(run(undefined));
    EXPECT_EQ(m_context->getRasterizerKey().bits & 8u, 0u) << "nothing after the undefined command ran";

    WordWriter cut;
    // The draw takes 3 words but only 2 are there, so it reaches past the end of the segment.
    cut.command(19, 1).command(45, 3).word(0);
    bool ended = true;
    // In a debug build the statement runs in a child process that must die, so neither the flag
    // nor this context changes here. Only with NDEBUG does it run in place, which is why the
    // checks on its effects are compiled for that build alone.
    EXPECT_DEBUG_DEATH(ended = run(cut), "segment end");
#ifdef NDEBUG
    EXPECT_FALSE(ended);
    EXPECT_NE(m_context->getRasterizerKey().bits & 8u, 0u) << "commands before the overrun ran";
#endif
}

TEST_F(DisplayListTest, OversizedCountsAreCutOrRefusedAndTheWalkSkipsThem) {
    pushA();
    WordWriter words;
    // Viewport i gets x = i, so x = 15 at index 15 shows that the first 16 were kept. The walk
    // must still step over the stated 20, 1 + 6 x 20 = 121 words, or it would read viewport data
    // as commands.
    words.command(5, 20);
    for (int i = 0; i < 20; ++i)
        words.words({uint32_t(i), 0, 4, 4}).real(0.0f).real(1.0f);
    words.command(20, 17);
    for (int i = 0; i < 17; ++i)
        words.words({0, 0, 2, 2});
    // Nine colour targets: refused, but the walk still skips all their words.
    words.command(2).word(9 | 1u << 8).word(0).real(1.0f).handle(nullptr);
    for (int i = 0; i < 9; ++i)
        words.handle(m_colorB);
    // Runs only if the walk landed exactly behind the 24 words of the refused push: 6 before the
    // colour handles and 9 x 2 of handles.
    words.command(19, 1);
    EXPECT_TRUE(run(words));
    EXPECT_EQ(VxglProbe::viewportCount(*m_context), 16u);
    EXPECT_EQ(m_context->getViewportAt(15).x, 15);
    EXPECT_EQ(m_context->getStackIndex(), 0) << "the push of nine targets was refused";
    EXPECT_NE(m_context->getRasterizerKey().bits & 8u, 0u) << "the command after them ran";
    m_context->popRenderTargets();
}

TEST_F(DisplayListTest, EventTextsEndInsideTheirWords) {
    ASSERT_TRUE(m_context->setEventsEnabled(true));
    WordWriter words;
    // "ABCDEFGH" without a terminating zero, followed by a word the text must not run into.
    words.command(82, 2).word(0xFF0000FF).words({0x44434241, 0x48474645}).command(87, 1).word(0x5A5A5A5A);
    words.command(83);
    EXPECT_TRUE(run(words));
    const std::vector<std::u16string> names = m_test->eventNames();
    ASSERT_EQ(names.size(), 1u);
    // The length comes from the word count, 2 x 4 = 8 characters. The word behind the text starts
    // with the nonzero byte 87, so reading on would add at least one character.
    EXPECT_EQ(names[0], u"ABCDEFGH");
}

} // namespace
