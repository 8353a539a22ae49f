// The pad log on a scripted pad and a real ROOT folder: recording writes one 16-byte record per
// pad update, a replay overrides the live pad and loops, an empty log restarts every frame, and
// the state rules (stopRecording while replaying, the chord while recording).
#include <gtest/gtest.h>

#include "MountedRootSupport.h"
#include "ambrix/system/AppProfile.h"
#include "ambrix/input/Input.h"
#include "core/devtools/PadLog.h"
#include "platform/input/Input.h"
#include "vxgl/input/StandardPad.h"

namespace {

// Runs the input path without hardware: a scripted XInput pad feeds the input layer, and the pad
// log either stores what that pad reports or supplies stored records in its place. Tests set the
// pad with live, advance with frame, and read or write padlog.dat in the mounted folder directly.
// Input has to be running before the log is initialized, and the log is finalized before input
// shuts down.
class PadLogTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        MountedRootTest::SetUp();
        // The scripted input is process-wide, so it is reset before use and again in TearDown to
        // keep tests apart.
        platform::resetScriptedInput();
        platform::setDirectInputAvailable(false);
        platform::setScriptedXInputPad(0, true, {});
        ambrix::setInputProfile(&m_profile);
        ambrix::initInput();
        // Updating for a full poll interval lets the input layer find the scripted pad, which the
        // assertion below relies on.
        for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
        ASSERT_NE(ambrix::getInputPad(), nullptr);
        m_log = std::make_unique<PadLog>();
        m_log->initialize();
    }
    void TearDown() override {
        m_log->finalize();
        m_log.reset();
        ambrix::shutdownInput();
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
        MountedRootTest::TearDown();
    }
    // Changes only what the scripted pad will report; the input layer sees it at the next frame.
    void live(uint16_t buttons, uint8_t rightTrigger = 0) {
        platform::XInputGamepad g;
        g.wButtons = buttons;
        g.bRightTrigger = rightTrigger;
        platform::setScriptedXInputPad(0, true, g);
    }
    // One frame: the input layer reads the pad (or the log), then the pad log steps.
    void frame() {
        ambrix::updateInput();
        m_log->update(1.0f / 60.0f);
    }
    bool startHeld() { return ambrix::getInputPad()->isSlotDown(vxgl::CDX11StandardPad::kSlotStart); }

    ambrix::AppProfile m_profile{nullptr};
    std::unique_ptr<PadLog> m_log;
};

} // namespace

TEST_F(PadLogTest, ARecordingReplaysInPlaceOfTheLivePadAndLoops) {
    m_log->startRecording();
    ASSERT_EQ(m_log->getState(), PadLog::STATE_RECORDING);
    const uint16_t script[] = {platform::kXInputGamepadStart, 0, platform::kXInputGamepadStart};
    for (uint16_t buttons : script) {
        live(buttons);
        frame();
    }
    m_log->stopRecording();
    // Three frames give three records, 3 x 16 = 48 bytes. The file is read only after
    // stopRecording has ended the recording.
    EXPECT_EQ(readHostFile("padlog.dat").size(), 3 * vxgl::kPadLogRecordBytes);

    // With the live pad released, any Start seen from here on must come from the log.
    live(0);
    m_log->startReplay();
    ASSERT_EQ(m_log->getState(), PadLog::STATE_REPLAYING);
    std::vector<bool> seen;
    // Six frames play the three records twice. The two presses side by side in the middle are
    // record 3 followed at once by record 1, so the loop adds no blank frame.
    for (int i = 0; i < 6; ++i) {
        frame();
        seen.push_back(startHeld());
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, true, false, true}));
    m_log->stopReplay();
    // The last replayed record held Start down, so a released Start here shows that the live pad
    // is read again.
    frame();
    EXPECT_FALSE(startHeld());
}

TEST_F(PadLogTest, AnEmptyLogRestartsEveryFrameAndThePadReportsNothing) {
    writeHostFile("padlog.dat", "");
    // Start is held on a connected live pad, so falling back to it would show as a connected pad.
    live(platform::kXInputGamepadStart);
    m_log->startReplay();
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_FALSE(ambrix::getInputPad()->isConnected());
        EXPECT_EQ(m_log->getState(), PadLog::STATE_REPLAYING);
    }
}

TEST_F(PadLogTest, StateRules) {
    m_log->startReplay();
    EXPECT_EQ(m_log->getState(), PadLog::STATE_IDLE) << "no log file yet";
    writeHostFile("padlog.dat", std::string(vxgl::kPadLogRecordBytes, '\0'));
    m_log->startReplay();
    // Has no effect during a replay: stopRecording ends only a recording.
    m_log->stopRecording();
    EXPECT_EQ(m_log->getState(), PadLog::STATE_REPLAYING);
    m_log->startRecording();
    EXPECT_EQ(m_log->getState(), PadLog::STATE_RECORDING) << "recording ends the replay first";
    // The shoulder and trigger are held for a frame before the D-pad is added, so up arrives as a
    // new press, just as in the test that starts a replay.
    live(platform::kXInputGamepadRightShoulder, 255);
    frame();
    live(platform::kXInputGamepadRightShoulder | platform::kXInputGamepadDpadUp, 255);
    frame();
    EXPECT_EQ(m_log->getState(), PadLog::STATE_RECORDING) << "the chord acts only when idle";
    m_log->startReplay();
    EXPECT_EQ(m_log->getState(), PadLog::STATE_REPLAYING) << "replaying closes the recording first";
    m_log->finalize();
    EXPECT_EQ(m_log->getState(), PadLog::STATE_IDLE);
    // TearDown finalizes the log once more, so it is brought back up first.
    m_log->initialize();
}

TEST_F(PadLogTest, TheChordStartsAReplay) {
    writeHostFile("padlog.dat", std::string(vxgl::kPadLogRecordBytes, '\0'));
    live(platform::kXInputGamepadRightShoulder, 255);
    frame();
    // The shoulder and trigger alone do nothing; D-pad up completes the chord.
    EXPECT_EQ(m_log->getState(), PadLog::STATE_IDLE);
    live(platform::kXInputGamepadRightShoulder | platform::kXInputGamepadDpadUp, 255);
    frame();
    EXPECT_EQ(m_log->getState(), PadLog::STATE_REPLAYING);
}
