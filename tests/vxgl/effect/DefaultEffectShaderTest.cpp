// The default effect shader: what begin, selectDrawMode, end and releasing record on a recording
// context (read back through the disassembler), and the constants it sends.
#include "DisplayListText.h"
#include "../dx11/RecorderTestSupport.h"
#include "../shader/ShaderTestSupport.h"

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/effect/DefaultEffectPrograms.h"
#include "vxgl/effect/DefaultEffectShader.h"
#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/effect/EffectFog.h"
#include "vxgl/shader/FogRecordSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Entry = vxgl::CDX11DefaultEffectShader::EntryDraw;

// Shared setup for tests that run a shader call and compare the display list words it added. The
// recorder skips state the context already holds, so what a call records depends on the calls
// before it.
class DefaultEffectShaderTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        // A fatal failure here makes the test framework skip the test body, so tests may use the
        // recorder and the shader without checking them again.
        ASSERT_TRUE(startRecorder());
        ASSERT_TRUE(m_shader.create(m_services.get()));
        m_camera.viewProjection = Matrix4::identity();
        vxgl::initFog(m_fog, 1, 10.0f, 110.0f, Vector4{0.25f, 0.5f, 0.75f, 1.0f});
    }
    void TearDown() override {
        // Programs are released before the base fixture takes its services down. No context is
        // passed, so no unbinding is recorded. This also runs after a test that has already
        // released the shader, so a second release must be harmless.
        m_shader.releaseShaders(nullptr);
        RecorderFixture::TearDown();
    }

    std::vector<uint32_t> wordsFrom(const uint32_t* from) const {
        // Copies from an earlier cursor up to the current one. Both must lie in the same stretch
        // of the recorder's memory, with no buffer change in between.
        return std::vector<uint32_t>(from, static_cast<const uint32_t*>(m_recorder->getCursor()));
    }
    // Commands as "NAME" or "NAME(high operand)".
    static Lines names(const std::vector<uint32_t>& words) {
        std::istringstream text(
            testsupport::disassembleDisplayList(words.data(), words.data() + words.size()));
        Lines lines;
        // Cuts each line at its first space to drop the remaining operands. A line without a space
        // is kept whole, because find then returns npos.
        for (std::string line; std::getline(text, line);)
            lines.push_back(line.substr(0, line.find(' ')));
        return lines;
    }
    // Takes the cursor, runs the action and returns a copy of the words it added, so later
    // recording cannot alter the result.
    template <typename F> std::vector<uint32_t> record(F&& action) {
        const uint32_t* from = m_recorder->getCursor();
        action();
        return wordsFrom(from);
    }
    Lines begin(uint32_t flags = 0) {
        return names(
            record([&] { EXPECT_TRUE(m_shader.beginEffectShader(m_recorder, m_camera, m_fog, flags)); }));
    }
    // The payload of the constant-array command at handle (empty when none was recorded).
    static std::vector<uint32_t> payload(const std::vector<uint32_t>& words, uint32_t command,
                                         uint32_t handle) {
        // A constant command starts with a word holding the command in its low half and the byte
        // count in its high half, then the handle and one more word; the data begins at the fourth
        // word. For clFog the count is 0xC, so 12 / 4 = 3 words are returned. The first match
        // wins.
        for (size_t i = 0; i + 2 < words.size(); ++i)
            if ((words[i] & 0xFFFF) == command && words[i + 1] == handle) {
                const uint32_t count = (words[i] >> 16) / 4;
                return std::vector<uint32_t>(words.begin() + long(i) + 3,
                                             words.begin() + long(i) + 3 + count);
            }
        return {};
    }
    static uint32_t bits(float value) {
        uint32_t word;
        // Copying the bytes gives the exact bit pattern, so constants are compared bit for bit,
        // without a tolerance.
        std::memcpy(&word, &value, 4);
        return word;
    }

    vxgl::CDX11DefaultEffectShader m_shader;
    vxgl::S_CAMERA m_camera{};
    vxgl::S_FOG_RECORD m_fog{};
};

TEST_F(DefaultEffectShaderTest, BeginRecordsAlphaStateProgramsAndConstantsOnlyWhereTheContextDiffers) {
    // Begin turns the alpha test off. Switching it on first gives begin a difference to record;
    // the cache check below confirms that ALPHA_TEST_ENABLE left it off.
    m_recorder->setAlphaTestEnable(true);
    // mLC (64 bytes), bFog0, bFog1 (4 each), vFog (8), then clFog (12).
    EXPECT_EQ(begin(), (Lines{"ALPHA_TEST_FUNC(0x6)", "ALPHA_TEST_ENABLE", "VERTEX_SHADER",
                              "CONSTANT_ARRAY_VS(0x40)", "CONSTANT_ARRAY_VS(0x4)", "CONSTANT_ARRAY_VS(0x4)",
                              "CONSTANT_ARRAY_VS(0x8)", "PIXEL_SHADER", "CONSTANT_ARRAY_PS(0xC)"}));
    // A context that already holds the state and the programs only gets the constants again.
    EXPECT_EQ(begin(), (Lines{"CONSTANT_ARRAY_VS(0x40)", "CONSTANT_ARRAY_VS(0x4)", "CONSTANT_ARRAY_VS(0x4)",
                              "CONSTANT_ARRAY_VS(0x8)", "CONSTANT_ARRAY_PS(0xC)"}));
    // The cache is what the recorder compares against, so it must agree with the recorded
    // commands: function 6 here is the 0x6 operand above.
    const auto& cache = m_recorder->getRecordCache();
    EXPECT_FALSE(cache.alphaTest);
    EXPECT_EQ(cache.alphaFunc, 6u);
    EXPECT_EQ(cache.alphaReference, 0u);
}

// Every constant the shader writes is required of its programs: the compiled ones declare them all,
// so creating the shader counts no missed look-up, and a miss would name the program.
TEST_F(DefaultEffectShaderTest, CreationFindsEveryRequiredConstantInTheNamedPrograms) {
    EXPECT_EQ(m_services->getMissedConstantTotal(), 0u);
    EXPECT_STREQ(m_shader.getVertexShader()->getDebugName(), vxgl::kDefaultEffectVertexProgramName);
    EXPECT_STREQ(m_shader.getModulateShader()->getDebugName(), vxgl::kDefaultEffectModulateProgramName);
    EXPECT_STREQ(m_shader.getScreenShader()->getDebugName(), vxgl::kDefaultEffectScreenProgramName);
}

TEST_F(DefaultEffectShaderTest, BeginSendsTheCameraMatrixFogTermsAndFogColour) {
    struct Case {
        int32_t mode;
        float start, end;
    };
    // The distances include an equal pair, where the fog range is zero, and a reversed one, where
    // it is negative.
    for (const Case& c : {Case{0, 1.0f, 2.0f}, Case{1, 10.0f, 110.0f}, Case{1, 10.0f, 10.0f},
                          Case{3, 5.0f, 50.0f}, Case{3, 50.0f, 5.0f}, Case{2, 0.0f, 100.0f}}) {
        SCOPED_TRACE(c.mode);
        vxgl::initFog(m_fog, c.mode, c.start, c.end, Vector4{0.25f, 0.5f, 0.75f, 1.0f});
        m_camera.viewProjection = Matrix4::makeRotationY(0.5f);
        // The assertion leaves only the lambda when it fails. The test then goes on, and the
        // payload checks report the missing constants.
        const std::vector<uint32_t> words =
            record([&] { ASSERT_TRUE(m_shader.beginEffectShader(m_recorder, m_camera, m_fog, 0)); });
        // The expected terms come from effectFogTerms itself, so this test covers what is sent and
        // under which handle, not the fog formula.
        const vxgl::S_EFFECT_FOG_TERMS terms = vxgl::effectFogTerms(c.mode, c.start, c.end);
        vxgl::CDX11HLVertexShader* vs = m_shader.getVertexShader();
        // A flag travels as one whole word, 1 or 0, which is why its command carries four bytes.
        EXPECT_EQ(payload(words, vxgl::DLCMD_CONSTANT_ARRAY_VS, vs->getConstantHandle("bFog0")),
                  (std::vector<uint32_t>{terms.fog0 ? 1u : 0u}));
        EXPECT_EQ(payload(words, vxgl::DLCMD_CONSTANT_ARRAY_VS, vs->getConstantHandle("bFog1")),
                  (std::vector<uint32_t>{terms.fog1 ? 1u : 0u}));
        // The order inside vFog matters: scale first, then offset.
        EXPECT_EQ(payload(words, vxgl::DLCMD_CONSTANT_ARRAY_VS, vs->getConstantHandle("vFog")),
                  (std::vector<uint32_t>{bits(terms.scale), bits(terms.offset)}));
        std::vector<uint32_t> matrix(16);
        // The matrix must arrive in its raw memory order, without a transpose on the way.
        std::memcpy(matrix.data(), m_camera.viewProjection.raw(), 64);
        EXPECT_EQ(payload(words, vxgl::DLCMD_CONSTANT_ARRAY_VS, vs->getConstantHandle("mLC")), matrix);
        // Only three of the four colour components are sent. The handle is taken from the modulate
        // program because that is the one begin leaves bound.
        EXPECT_EQ(payload(words, vxgl::DLCMD_CONSTANT_ARRAY_PS,
                          m_shader.getModulateShader()->getConstantHandle("clFog")),
                  (std::vector<uint32_t>{bits(0.25f), bits(0.5f), bits(0.75f)}));
    }
}

TEST_F(DefaultEffectShaderTest, BeginFailsWithoutTheScreenProgram) {
    // create is not called on this object, so it holds no programs. Begin must find that out
    // before it records anything, leaving the context as it was.
    vxgl::CDX11DefaultEffectShader bare;
    const std::vector<uint32_t> words =
        record([&] { EXPECT_FALSE(bare.beginEffectShader(m_recorder, m_camera, m_fog, 0)); });
    EXPECT_TRUE(words.empty());
}

TEST_F(DefaultEffectShaderTest, StencilReferenceKeepsTheFlagBitsWhoseLowerNeighbourIsClear) {
    struct Case {
        uint32_t flags, reference;
    };
    // The result equals flags & ~(flags << 1). For 6 (binary 110) bit 2 is dropped because bit 1
    // is set below it, leaving 2; for 5 (binary 101) neither bit has a set neighbour below, so
    // both stay. In a run of set bits only the lowest survives, as 0xF0 gives 0x10.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 1}, Case{5, 5}, Case{6, 2}, Case{0xF0, 0x10}}) {
        ASSERT_TRUE(m_shader.beginEffectShader(m_recorder, m_camera, m_fog, c.flags));
        EXPECT_EQ(m_shader.getStencilReference(), c.reference) << c.flags;
    }
}

TEST_F(DefaultEffectShaderTest, DrawModesPickTheirPixelProgramFogColourAndEntryDraw) {
    struct Case {
        uint32_t mode;
        uint32_t flags;
        bool screen;
        bool black;
        Entry draw;
    };
    // Modes 6 and 8 use the screen program, modes 7 and 8 a black fog colour. Mode 6 appears with
    // and without flags to show that the flags given to begin choose between the plain and the
    // stencil draw. Mode 2 with flags 1 shows that flags do not give an entry draw to a mode that
    // has none.
    const Case cases[] = {
        {0, 0, false, false, Entry::Plain}, {1, 0, false, false, Entry::Plain},
        {6, 0, true, false, Entry::Plain},  {7, 0, false, true, Entry::Plain},
        {8, 0, true, true, Entry::Plain},   {6, 2, true, false, Entry::Stencil},
        {9, 0, false, false, Entry::None},  {2, 1, false, false, Entry::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each case starts with a new begin, which puts back the modulate program and the fog
        // colour, so the recorded words depend on this case alone and not on the previous mode.
        ASSERT_TRUE(m_shader.beginEffectShader(m_recorder, m_camera, m_fog, c.flags));
        const std::vector<uint32_t> words = record([&] { m_shader.selectDrawMode(m_recorder, c.mode); });
        EXPECT_EQ(m_shader.getEntryDraw(), c.draw);
        if (c.draw == Entry::None) {
            EXPECT_TRUE(words.empty());
            // Without an entry draw no program is selected, so there is nothing further to
            // compare.
            continue;
        }
        vxgl::CDX11HLPixelShader* shader =
            c.screen ? m_shader.getScreenShader() : m_shader.getModulateShader();
        // The cache identifies a bound program by its object's address; index 1 is the pixel stage
        // and index 0 the vertex stage.
        EXPECT_EQ(m_recorder->getRecordCache().shaders[1], uint64_t(reinterpret_cast<uintptr_t>(shader)));
        // begin left the modulate program with the fog colour: nothing changes for modes 0 and 1.
        const bool changes = c.screen || c.black;
        const std::vector<uint32_t> colour =
            payload(words, vxgl::DLCMD_CONSTANT_ARRAY_PS, shader->getConstantHandle("clFog"));
        if (!changes)
            EXPECT_TRUE(words.empty());
        else if (c.black)
            EXPECT_EQ(colour, (std::vector<uint32_t>{0, 0, 0}));
        else
            EXPECT_EQ(colour, (std::vector<uint32_t>{bits(0.25f), bits(0.5f), bits(0.75f)}));
        // Only a change to the screen program records a program switch. Mode 7 stays on the
        // modulate program and sends just the colour. The empty check comes first because front()
        // must not be called on an empty list.
        EXPECT_EQ(!words.empty() && names(words).front() == "PIXEL_SHADER", c.screen);
    }
}

TEST_F(DefaultEffectShaderTest, SelectResendsVertexConstantsWhenAnotherVertexProgramWasBound) {
    ASSERT_TRUE(m_shader.beginEffectShader(m_recorder, m_camera, m_fog, 0));
    // Any program other than the shader's own vertex program serves to make the context differ.
    // The expected list has no VERTEX_SHADER: selectDrawMode sends the four vertex constants again
    // but does not bind its program, so the test does that itself afterwards.
    m_recorder->setVertexShader(m_shader.getModulateShader());
    EXPECT_EQ(names(record([&] { m_shader.selectDrawMode(m_recorder, 0); })),
              (Lines{"CONSTANT_ARRAY_VS(0x40)", "CONSTANT_ARRAY_VS(0x4)", "CONSTANT_ARRAY_VS(0x4)",
                     "CONSTANT_ARRAY_VS(0x8)"}));
    // Back to the fog colour after a black mode, on the same program.
    m_recorder->setVertexShader(m_shader.getVertexShader());
    // Mode 7 leaves clFog black. Mode 1 uses the same pixel program but needs the fog colour, so
    // that one constant is all that gets recorded.
    m_shader.selectDrawMode(m_recorder, 7);
    EXPECT_EQ(names(record([&] { m_shader.selectDrawMode(m_recorder, 1); })),
              (Lines{"CONSTANT_ARRAY_PS(0xC)"}));
}

TEST_F(DefaultEffectShaderTest, EndResetsStencilOnlyAfterABeginWithFlags) {
    // Puts the stencil state away from its reset values, so that a reset has something to record.
    // The first end, after a begin without flags, must leave these values alone.
    m_recorder->setRenderState25(true);
    m_recorder->setRenderState27(1, 2, 3);
    ASSERT_TRUE(m_shader.beginEffectShader(m_recorder, m_camera, m_fog, 0));
    EXPECT_TRUE(record([&] { m_shader.endEffectShader(m_recorder); }).empty());

    ASSERT_TRUE(m_shader.beginEffectShader(m_recorder, m_camera, m_fog, 4));
    EXPECT_EQ(names(record([&] { m_shader.endEffectShader(m_recorder); })),
              (Lines{"STENCIL_ENABLE", "STENCIL_OPS"}));
    // Already reset: nothing more.
    EXPECT_TRUE(record([&] { m_shader.endEffectShader(m_recorder); }).empty());
}

TEST_F(DefaultEffectShaderTest, ReleasingClearsOnlyTheStagesHoldingItsPrograms) {
    ASSERT_TRUE(m_shader.beginEffectShader(m_recorder, m_camera, m_fog, 0));
    EXPECT_EQ(names(record([&] { m_shader.releaseShaders(m_recorder); })),
              (Lines{"VERTEX_SHADER", "PIXEL_SHADER"}));
    EXPECT_EQ(m_recorder->getRecordCache().shaders[0], 0u);
    // After a release the getter returns null, the state of a shader that has not been created,
    // and create must be able to start again from there.
    EXPECT_EQ(m_shader.getScreenShader(), nullptr);
    // Creating again rebuilds the three programs; a context holding other programs is left alone.
    ASSERT_TRUE(m_shader.create(m_services.get()));
    // No begin has run since the second create, so neither stage holds one of the new programs and
    // no clearing command may appear.
    EXPECT_TRUE(record([&] { m_shader.releaseShaders(m_recorder); }).empty());
}

} // namespace

namespace {

// The entry draws the renderer reaches through beginProgram: a mode without a program draws
// nothing; the plain entry draws its vertex range; the stencil entry (after a begin with flags)
// switches stencil on for entries with a stencil mode.
TEST_F(DefaultEffectShaderTest, EntryDrawsFollowTheSelectedMode) {
    bindDrawables();
    // The renderer's white texture comes from the graphics device.
    shadertest::ScopedGraphicsDevice graphics(&m_allocator);
    // Declared after the graphics device, so it is destroyed before it.
    vxgl::CEffectRenderer renderer;
    ASSERT_TRUE(renderer.createResources(m_recorder));
    // Zeroed, so that fields the test does not set cannot influence the draw.
    vxgl::S_EFFECT_DRAW_RECORD entry{};
    // Quad strip (4), state 0, texture 3 (no list: the white texture), 4 vertices from 8.
    entry.packed = 4 | (3u << 8) | (4u << 20);
    entry.start = 8;
    // Runs one entry through the begin, draw and end sequence. The entry is captured by reference,
    // so later changes to it take effect. The result of beginProgram is ignored on purpose, so a
    // refused mode still reaches drawRecord.
    auto drawn = [&](uint32_t mode) {
        return names(record([&] {
            m_shader.beginProgram(&renderer, mode, 32);
            m_shader.drawRecord(&renderer, entry);
            m_shader.endProgram(&renderer);
        }));
    };
    // This begin must come before beginProgram: its flags decide whether a mode gets the plain or
    // the stencil entry.
    begin();
    EXPECT_FALSE(m_shader.beginProgram(&renderer, 9, 32));
    // Other commands may still be recorded for mode 9. rfind with position 0 matches only at the
    // start of the line, so just the lines that begin with DRAW count.
    for (const std::string& line : drawn(9))
        EXPECT_NE(line.rfind("DRAW", 0), 0u) << "mode 9 draws nothing";
    const Lines plain = drawn(0);
    ASSERT_FALSE(plain.empty());
    // The draw has to be the last command: state recorded after it would come too late for this
    // entry.
    EXPECT_EQ(plain.back(), "DRAW(0x4)");
    auto has = [](const Lines& lines, const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has(plain, "SHADER_RESOURCE")) << "the white texture is bound";

    begin(1);
    // Bit 6 gives the entry stencil mode 1, making the word 0x400344. Both parts are needed: the
    // flag passed to begin selects the stencil entry, and this bit asks for stencil on the record
    // itself.
    entry.packed |= 1u << 6;
    const Lines stencil = drawn(0);
    EXPECT_TRUE(has(stencil, "STENCIL_ENABLE"));
    EXPECT_TRUE(has(stencil, "STENCIL_FUNC"));
    EXPECT_EQ(stencil.back(), "DRAW(0x4)");
    // The renderer lets go of its resources while the device and the recorder still exist.
    renderer.releaseResources();
}

} // namespace
