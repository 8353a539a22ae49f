// The contrast overlay: a zero-time start, the busy answer with its hold frame, the frame delay,
// what is drawn, and the colours between the mode's two ends.
#include <gtest/gtest.h>

#include "event/Contrast.h"
#include "ui/NowLoadingIcon.h"
#include "vxgl/dx11/GraphicsDevice.h"

#include <cstring>

TEST(Contrast, AZeroTimeStartArrivesAtOnceAndStaysBusyForOneHoldFrame) {
    Contrast overlay(-1);
    EXPECT_FALSE(overlay.draw()) << "nothing before the first start";
    overlay.start(CONTRAST_MODE_WHITE_OUT, 0.0f);
    EXPECT_FLOAT_EQ(overlay.getRate(), 1.0f);
    EXPECT_TRUE(overlay.isBusy());
    EXPECT_FALSE(overlay.isBusy());
    EXPECT_TRUE(overlay.draw()) << "white, fully opaque";
    EXPECT_FLOAT_EQ(overlay.getColour().a, 1.0f);
}

TEST(Contrast, AFadeRunsOverItsTimeAndAFinishedFadeInDrawsNothing) {
    Contrast overlay(-1);
    overlay.start(CONTRAST_MODE_WHITE_IN, 1.0f);
    overlay.update(0.25f);
    EXPECT_FLOAT_EQ(overlay.getColour().a, 0.75f);
    EXPECT_TRUE(overlay.isBusy());
    overlay.update(0.75f);
    EXPECT_TRUE(overlay.isBusy()) << "the hold frame";
    EXPECT_FALSE(overlay.isBusy());
    EXPECT_FALSE(overlay.draw());
    overlay.start(99, 1.0f);
    EXPECT_EQ(overlay.getMode(), CONTRAST_MODE_WHITE_IN) << "unknown modes are ignored";
}

TEST(Contrast, TheFrameDelayHoldsTheRateAndUnsetEndsEverything) {
    Contrast overlay(0);
    overlay.start(CONTRAST_MODE_BLACK_OUT, 0.5f);
    overlay.setFrameDelay(2);
    overlay.update(0.25f);
    overlay.update(0.25f);
    EXPECT_FLOAT_EQ(overlay.getRate(), 0.0f);
    overlay.update(0.25f);
    EXPECT_FLOAT_EQ(overlay.getRate(), 0.5f);
    overlay.unset();
    EXPECT_FALSE(overlay.isBusy());
    EXPECT_FALSE(overlay.draw());
    EXPECT_EQ(getContrastEndColour(19).a, 0.8f);
}

TEST(Contrast, CommandsAddressTheOverlayOfTheirOwnerType) {
    Contrast overlay(CONTRAST_TYPE_BALLOON_BUC);
    const EventCmdArgList mine({ECT_CONTRAST_SET, 1, CONTRAST_MODE_BLACK_OUT, 0});
    const EventCmdArgList fieldOnes({ECT_CONTRAST_SET, 0, CONTRAST_MODE_BLACK_OUT, 0});
    EXPECT_TRUE(overlay.isMyCommand(mine));
    EXPECT_FALSE(overlay.isMyCommand(fieldOnes));
    EXPECT_TRUE(overlay.isMyWaitCommand(EventCmdArgList({ECT_EVENT_CONTRAST_WAIT, 1})));
    EXPECT_FALSE(overlay.isMyWaitCommand(EventCmdArgList({ECT_CONTRAST_WAIT, 1})));
    EventQueryResult answer;
    EXPECT_TRUE(overlay.isMyQueryCommand(EventCmdArgList({kContrastQuery, 1})));
    EXPECT_TRUE(overlay.execQuery(EventCmdArgList({kContrastQuery, 1}), answer));
    EXPECT_TRUE(answer.answered);

    // A mode outside the table changes nothing; the command still finishes at once.
    overlay.execCommand(EventCmdArgList({ECT_CONTRAST_SET, 1, 21, 0}));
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
        NowLoadingIcon::setMode(0);
        Contrast overlay(CONTRAST_TYPE_FIELDMAP);
        const EventCmdArgList set({c.startCode, 0, CONTRAST_MODE_BLACK_OUT, 50});
        overlay.execCommand(set);
        int calls = 0;
        while (!overlay.updateCommand(0.1f, set) && calls < 20) {
            overlay.update(0.1f);
            ++calls;
        }
        if (c.waited) {
            EXPECT_EQ(calls, 6) << "five tenths of fade and the hold frame";
        }
        EXPECT_EQ(NowLoadingIcon::getMode(), c.waited ? 1 : 0) << std::hex << c.startCode;
        for (int frame = 0; frame < 3; ++frame)
            overlay.update(0.1f);
        if (c.waited) {
            EXPECT_TRUE(overlay.draw()) << "the black-out stays until unset";
            overlay.execCommand(EventCmdArgList({ECT_CONTRAST_UNSET, 0}));
            EXPECT_FALSE(overlay.draw());
        }
    }
    NowLoadingIcon::setMode(0);
}

TEST(Contrast, TheOverlayIsAScreenQuadDrawnWithAlphaBlendingAndNoDepthTest) {
    vxgl::CDX11GraphicsDevice device;
    vxgl::setGraphicsDevice(&device);
    {
        Contrast overlay(CONTRAST_TYPE_FIELDMAP);
        ASSERT_NE(overlay.getVertexStream(), nullptr);
        const std::vector<uint8_t>& bytes = overlay.getVertexStream()->getBytes();
        ASSERT_EQ(bytes.size(), Contrast::kVertexBytes);
        const float expected[4][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}};
        for (int v = 0; v < 4; ++v) {
            float vertex[4];
            std::memcpy(vertex, bytes.data() + v * Contrast::kVertexStride, sizeof(vertex));
            for (int k = 0; k < 4; ++k)
                EXPECT_FLOAT_EQ(vertex[k], expected[v][k]) << "vertex " << v;
        }
        EXPECT_FALSE(overlay.draw());
        EXPECT_EQ(device.getContext().getDrawCount(), 0);
        overlay.start(CONTRAST_MODE_BLACK_OUT, 0.0f);
        EXPECT_TRUE(overlay.draw());
        const vxgl::CDX11PassContext& context = device.getContext();
        EXPECT_EQ(context.getDrawCount(), 1);
        EXPECT_EQ(context.getBlendMode(), 0x554400u);
        EXPECT_TRUE(context.getBlendEnable());
        EXPECT_FALSE(context.getDepthTest());
        EXPECT_EQ(context.getCullMode(), 1);
        EXPECT_EQ(context.getStreamStride(), 20u);
        EXPECT_EQ(context.getStream(), overlay.getVertexStream());
    }
    EXPECT_EQ(device.getDeclarationCount(), 0u) << "the declaration went with the overlay";
    vxgl::setGraphicsDevice(nullptr);
}
