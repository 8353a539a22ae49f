// The contrast overlay: a zero-time start, the busy answer with its hold frame, the frame delay,
// what is drawn, the colours between the mode's two ends, and the overlay shader's inputs and passes.
#include <gtest/gtest.h>

#include "../../vxgl/shader/ShaderParamTestSupport.h"
#include "vxgl/VxglProbe.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "event/Contrast.h"
#include "ui/overlays/NowLoadingIcon.h"
#include "RecordedCommands.h"
#include "TestTextures.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/shader/Shader.h"

#include <cstring>
#include <string>
#include <vector>

// No test device is set up here, so the draw answers are checked on their own, without counting
// recorded quads. The start of zero seconds puts the rate at 1 with no update in between.
TEST(Contrast, AZeroTimeStartArrivesAtOnceAndStaysBusyForOneHoldFrame) {
    Contrast overlay(-1);
    EXPECT_FALSE(overlay.draw(vxgl::getGraphicsDevice())) << "nothing before the first start";
    overlay.start(CONTRAST_MODE_WHITE_OUT, 0.0f);
    EXPECT_FLOAT_EQ(overlay.getRate(), 1.0f);
    // Asking isBusy() changes the overlay: once the rate has arrived, the first call answers true
    // and uses up the hold frame, and the second answers false. An extra call slipped in before
    // these two would make the first expectation fail.
    EXPECT_TRUE(overlay.isBusy());
    EXPECT_FALSE(overlay.isBusy());
    EXPECT_TRUE(overlay.draw(vxgl::getGraphicsDevice())) << "white, fully opaque";
    EXPECT_FLOAT_EQ(overlay.getColour().a, 1.0f);
}

TEST(Contrast, AFadeRunsOverItsTimeAndAFinishedFadeInDrawsNothing) {
    Contrast overlay(-1);
    overlay.start(CONTRAST_MODE_WHITE_IN, 1.0f);
    overlay.update(0.25f);
    // A fade-in runs from opaque to clear, so a quarter of the one second leaves an alpha of 1 -
    // 0.25 = 0.75.
    EXPECT_FLOAT_EQ(overlay.getColour().a, 0.75f);
    EXPECT_TRUE(overlay.isBusy());
    overlay.update(0.75f);
    EXPECT_TRUE(overlay.isBusy()) << "the hold frame";
    EXPECT_FALSE(overlay.isBusy());
    EXPECT_FALSE(overlay.draw(vxgl::getGraphicsDevice()));
    // An unknown mode must not disturb the finished fade, so the mode set by the earlier start is
    // still the one reported.
    overlay.start(99, 1.0f);
    EXPECT_EQ(overlay.getMode(), CONTRAST_MODE_WHITE_IN) << "unknown modes are ignored";
}

TEST(Contrast, TheFrameDelayHoldsTheRateAndUnsetEndsEverything) {
    Contrast overlay(0);
    overlay.start(CONTRAST_MODE_BLACK_OUT, 0.5f);
    // The delay is set after the start and is counted in updates, not seconds. The first two
    // updates are swallowed whole, time included, and the third advances the rate by 0.25 / 0.5 =
    // 0.5.
    overlay.setFrameDelay(2);
    overlay.update(0.25f);
    overlay.update(0.25f);
    EXPECT_FLOAT_EQ(overlay.getRate(), 0.0f);
    overlay.update(0.25f);
    EXPECT_FLOAT_EQ(overlay.getRate(), 0.5f);
    // Unset comes in the middle of the fade, at rate 0.5, and ends it without a hold frame: the
    // very first isBusy() already answers false.
    overlay.unset();
    EXPECT_FALSE(overlay.isBusy());
    EXPECT_FALSE(overlay.draw(vxgl::getGraphicsDevice()));
    EXPECT_EQ(getContrastEndColour(19).a, 0.8f);
}

TEST(Contrast, CommandsAddressTheOverlayOfTheirOwnerType) {
    Contrast overlay(CONTRAST_TYPE_BALLOON_BUC);
    // The words are the command code, the owner type, the mode and the time in hundredths of a
    // second. The two lists differ in the second word alone, so that word decides which overlay
    // takes the command.
    const EventCmdArgList mine({ECT_CONTRAST_SET, 1, CONTRAST_MODE_BLACK_OUT, 0});
    const EventCmdArgList fieldOnes({ECT_CONTRAST_SET, 0, CONTRAST_MODE_BLACK_OUT, 0});
    EXPECT_TRUE(overlay.isMyCommand(mine));
    EXPECT_FALSE(overlay.isMyCommand(fieldOnes));
    EXPECT_TRUE(overlay.isMyWaitCommand(EventCmdArgList({ECT_EVENT_CONTRAST_WAIT, 1})));
    // The two wait codes take different routes: isMyWaitCommand() answers for
    // ECT_EVENT_CONTRAST_WAIT but not for ECT_CONTRAST_WAIT, which is driven through
    // updateCommand() at the end of this test.
    EXPECT_FALSE(overlay.isMyWaitCommand(EventCmdArgList({ECT_CONTRAST_WAIT, 1})));
    EventQueryResult answer;
    EXPECT_TRUE(overlay.isMyQueryCommand(EventCmdArgList({kContrastQuery, 1})));
    EXPECT_TRUE(overlay.execQuery(EventCmdArgList({kContrastQuery, 1}), answer));
    EXPECT_TRUE(answer.answered);

    // A mode outside the table changes nothing; the command still finishes at once.
    overlay.execCommand(EventCmdArgList({ECT_CONTRAST_SET, 1, 21, 0}));
    // -1 is the mode of an overlay that was never started, so the refused command has left no
    // trace.
    EXPECT_EQ(overlay.getMode(), -1);
    EXPECT_TRUE(overlay.updateCommand(0.0f, EventCmdArgList({ECT_CONTRAST_SET, 1, 21, 0})));

    // ECT_CONTRAST_WAIT on an overlay never started: one call for the hold frame, then at once.
    const EventCmdArgList wait({ECT_CONTRAST_WAIT, 1});
    EXPECT_FALSE(overlay.updateCommand(0.0f, wait));
    EXPECT_TRUE(overlay.updateCommand(0.0f, wait));
    EXPECT_TRUE(overlay.updateCommand(0.0f, wait));
}

TEST(Contrast, AWaitedBlackOutKeepsDrawingAndSwitchesTheLoadingIcon) {
    struct Case {
        uint32_t startCode;
        bool waited;
    };
    const Case cases[] = {{ECT_CONTRAST_SET_MIX, true}, {ECT_EVENT_CONTRAST_SET_MIX, true}, {ECT_CONTRAST_SET, false}};
    for (const Case& c : cases) {
        // The icon's mode is static and outlives each overlay, so every case starts from 0 and the
        // test puts 0 back at its end. Otherwise the 1 left by a waited case would carry over into
        // the unwaited one.
        NowLoadingIcon::setMode(0);
        Contrast overlay(CONTRAST_TYPE_FIELDMAP);
        const EventCmdArgList set({c.startCode, 0, CONTRAST_MODE_BLACK_OUT, 50});
        overlay.execCommand(set);
        int calls = 0;
        // The command is asked before the overlay advances. A time of 50 is half a second, so each
        // update of 0.1 adds 0.2 to the rate and five refusals pass before it reaches 1. The sixth
        // refusal is the hold frame and the seventh call finishes, leaving calls at 6. The limit
        // of 20 keeps a command that never finishes from hanging the test.
        while (!overlay.updateCommand(0.1f, set) && calls < 20) {
            overlay.update(0.1f);
            ++calls;
        }
        if (c.waited) {
            EXPECT_EQ(calls, 6) << "five tenths of fade and the hold frame";
        }
        EXPECT_EQ(NowLoadingIcon::getMode(), c.waited ? 1 : 0) << std::hex << c.startCode;
        // These updates run after the command has finished, to show that a waited black-out does
        // not drop away by itself.
        for (int frame = 0; frame < 3; ++frame)
            overlay.update(0.1f);
        if (c.waited) {
            EXPECT_TRUE(overlay.draw(vxgl::getGraphicsDevice())) << "the black-out stays until unset";
            overlay.execCommand(EventCmdArgList({ECT_CONTRAST_UNSET, 0}));
            EXPECT_FALSE(overlay.draw(vxgl::getGraphicsDevice()));
        }
    }
    NowLoadingIcon::setMode(0);
}

TEST(Contrast, TheOverlayIsAScreenQuadDrawnWithAlphaBlendingAndNoDepthTest) {
    testsupport::TestGraphicsDevice device;
    // The inner scope destroys the overlay while the device is still alive, so the declaration
    // count after it can show that the overlay released its vertex declaration.
    ASSERT_NE(device.get(), nullptr);
    {
        Contrast overlay(CONTRAST_TYPE_FIELDMAP);
        ASSERT_NE(overlay.getVertexStream(), nullptr);
        const std::vector<uint8_t> bytes = platform::gpu::GpuTest(device->getGpuDevice())
                                               .subresourceBytes(overlay.getVertexStream()->getBuffer(), 0);
        ASSERT_EQ(bytes.size(), Contrast::kVertexBytes);
        // The corners are in clip space, left pair then right pair, each bottom before top, and
        // together they cover the whole target.
        const float expected[4][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}};
        for (int v = 0; v < 4; ++v) {
            float vertex[4];
            // Only the first four floats of each vertex are compared; stepping by the stride skips
            // whatever follows them.
            std::memcpy(vertex, bytes.data() + v * Contrast::kVertexStride, sizeof(vertex));
            for (int k = 0; k < 4; ++k)
                EXPECT_FLOAT_EQ(vertex[k], expected[v][k]) << "vertex " << v;
        }
        const testsupport::RecordedCommands recorded(*device.get());
        EXPECT_FALSE(overlay.draw(vxgl::getGraphicsDevice()));
        EXPECT_EQ(recorded.count("DRAW"), 0);
        overlay.start(CONTRAST_MODE_BLACK_OUT, 0.0f);
        EXPECT_TRUE(overlay.draw(vxgl::getGraphicsDevice()));
        EXPECT_EQ(recorded.count("DRAW"), 1);
        const auto& cache = device->getRecordCache();
        EXPECT_EQ(cache.blendWords[0], 0x554400u);
        EXPECT_TRUE(cache.blendEnable[0]);
        EXPECT_FALSE(cache.depthTest);
        EXPECT_EQ(cache.cullMode, 1u);
        EXPECT_EQ(cache.strides[0], 20u);
        EXPECT_EQ(cache.streams[0], overlay.getVertexStream());
    }
    EXPECT_EQ(VxglProbe::declarationCount(*device.get()), 0u) << "the declaration went with the overlay";
}

namespace {

// An overlay shader stand-in: an own parameter table with the overlay's three inputs and a log of
// the draw cycle, each pass noting how many quads the device had drawn when it was cleared.
class ContrastCycleShader : public vxgl::CShader {
public:
    // The table is handed over in the body because m_table is declared after m_recorded and exists
    // only once all members are built. The base then refers to a table this object owns.
    explicit ContrastCycleShader(vxgl::CDX11GraphicsDevice& device) : m_recorded(device) {
        setParameterTable(m_table.get());
    }
    bool begin() override {
        m_log.push_back("begin");
        return m_accepts;
    }
    // With two passes, one draw of the overlay records two quads, which is where the counts of 2
    // and 4 in the tests below come from.
    uint32_t getPassCountCommitted() override { return 2; }
    bool setPass(int32_t pass) override {
        m_log.push_back("pass " + std::to_string(pass));
        return true;
    }
    void apply() override { m_log.push_back("apply"); }
    // Writing the running draw count here proves the order: "clear after 1" can only appear if the
    // first quad was issued before its pass was cleared.
    void clearPass() override { m_log.push_back("clear after " + std::to_string(m_recorded.count("DRAW"))); }
    void flushDeferredParameters() override { m_log.push_back("flush"); }
    void end() override { m_log.push_back("end"); }

    // The name must be one of those in kRows. For a colour, component 3 is the alpha.
    float value(const char* name, int component) const {
        return shadertest::floatAt(m_table->row(uint32_t(m_table->findRow(name))), component);
    }

    // The quads drawn since the shader was made.
    testsupport::RecordedCommands m_recorded;
    bool m_accepts = true;
    std::vector<std::string> m_log;

private:
    static constexpr vxgl::S_PARAM_ROW_DESC kRows[] = {
        {"sColor", 0x03, 4, 0, 0}, {"rate", 0x03, 1, 0, 0}, {"eColor", 0x03, 4, 0, 0}};
    static constexpr vxgl::S_PARAM_SET_DESC kDesc = {nullptr, 0, 3, kRows};
    shadertest::OwnedBlock m_table{&kDesc};
};

// Puts a resource at the overlay shader's entry of the shader table for the scope.
class ContrastShaderEntry {
public:
    // The whole shader table is replaced by empty entries, just long enough to reach the overlay's
    // index, and that entry points at the handle inside this object. Build it before the overlay,
    // which has its shader as soon as it is constructed, and after the shader, so that it is
    // destroyed first.
    explicit ContrastShaderEntry(vxgl::CResource* shader) {
        m_handle.setResource(shader);
        ambrix::shaderTableEntries().assign(Contrast::kShaderEntry + 1, ambrix::ShaderTableEntry{});
        ambrix::shaderTableEntries()[Contrast::kShaderEntry].handle = &m_handle;
    }
    // The entries go before the handle they point to, and the handle lets go of the shader while
    // the shader still exists.
    ~ContrastShaderEntry() {
        ambrix::shaderTableEntries().clear();
        m_handle.setResource(nullptr);
    }

private:
    ambrix::AXResourceHandle m_handle{0, 1};
};

} // namespace

TEST(Contrast, TheOverlayShaderTakesRateAndColoursAndDrawsTheQuadOncePerPass) {
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    {
        ContrastCycleShader shader(*device.get());
        ContrastShaderEntry entry(&shader);
        Contrast overlay(CONTRAST_TYPE_BALLOON_BUC);
        ASSERT_EQ(overlay.getShader(), &shader);

        overlay.start(13, 1.0f);
        EXPECT_FLOAT_EQ(shader.value("rate", 0), 0.0f) << "start uploads at once";
        EXPECT_FLOAT_EQ(shader.value("eColor", 0), 1.0f);
        EXPECT_FLOAT_EQ(shader.value("eColor", 3), 0.3f);
        EXPECT_FLOAT_EQ(shader.value("sColor", 3), 0.0f);
        // An update moves only the overlay's own rate; the shader's copy stays at 0 until the draw
        // uploads 0.25.
        overlay.update(0.25f);
        EXPECT_FLOAT_EQ(shader.value("rate", 0), 0.0f) << "the rate goes up with the next draw";
        ASSERT_TRUE(overlay.draw(vxgl::getGraphicsDevice()));
        EXPECT_FLOAT_EQ(shader.value("rate", 0), 0.25f);
        EXPECT_EQ(shader.m_log, (std::vector<std::string>{"begin", "pass 0", "apply", "clear after 1", "pass 1", "apply",
                                                         "clear after 2", "flush", "end"}));
        EXPECT_EQ(device->getRecordCache().blendWords[0], Contrast::kBlendWord);

        // A shader that refuses to begin draws nothing.
        shader.m_log.clear();
        shader.m_accepts = false;
        EXPECT_FALSE(overlay.draw(vxgl::getGraphicsDevice()));
        EXPECT_EQ(shader.m_log, std::vector<std::string>{"begin"});
        // Still the two quads of the earlier draw, since the refused one stopped right after
        // begin.
        EXPECT_EQ(shader.m_recorded.count("DRAW"), 2);

        // A mode's pass hands its device over: the quads go there, whatever the engine's global
        // device is; without either there is nothing to draw on.
        shader.m_accepts = true;
        vxgl::setGraphicsDevice(nullptr);
        EXPECT_TRUE(overlay.draw(device.get()));
        EXPECT_EQ(shader.m_recorded.count("DRAW"), 4);
        // The global device is null at this point, so this call passes no device and the count
        // stays at 4.
        overlay.draw(vxgl::getGraphicsDevice());
        EXPECT_EQ(shader.m_recorded.count("DRAW"), 4);
        // The global device is put back before the scope ends, so the overlay and the shader are
        // destroyed with it set.
        vxgl::setGraphicsDevice(device.get());
    }
}

TEST(Contrast, AShaderWithoutTheOverlayInputsOrAnEntryThatIsNoShaderIsLeftAlone) {
    // A resource that is not a shader, to show that the overlay checks the kind of what it finds
    // in the entry and keeps a null shader instead.
    class Plain : public vxgl::CResource {};
    Plain notAShader;
    {
        ContrastShaderEntry entry(&notAShader);
        Contrast overlay(CONTRAST_TYPE_FIELDMAP);
        EXPECT_EQ(overlay.getShader(), nullptr);
        overlay.start(CONTRAST_MODE_BLACK_OUT, 0.0f);
        EXPECT_TRUE(overlay.draw(vxgl::getGraphicsDevice())) << "the quad is still drawn without a shader";
    }
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    {
        ContrastCycleShader shader(*device.get());
        // The table is taken away before the overlay is built, so the overlay never sees the three
        // inputs. The shader still begins and runs its two passes, giving one quad for each.
        shader.setParameterTable(nullptr);
        ContrastShaderEntry entry(&shader);
        Contrast overlay(CONTRAST_TYPE_FIELDMAP);
        overlay.start(CONTRAST_MODE_BLACK_OUT, 0.0f);
        EXPECT_TRUE(overlay.draw(vxgl::getGraphicsDevice())) << "no parameter table: nothing uploaded, the passes still drawn";
        EXPECT_EQ(shader.m_recorded.count("DRAW"), 2);
    }
}
