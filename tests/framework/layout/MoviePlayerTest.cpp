// The framework's movie player over the engine's video player, on a scripted movie in manual
// time: the stream-set description, opening with and without sound, the state rules of pause and
// resume, the end of a movie, the frame drawn in the tint colour, volume levels, waits that do not
// settle, and a player that could not be made.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DisplayListText.h"
#include "PackArchiveTestSupport.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/layout/AXMoviePlayer.h"
#include "platform/system/Clock.h"
#include "platform/system/Debug.h"
#include "platform/display/GpuDisplay.h"
#include "media/ScriptedMovies.h"
#include "platform/media/MediaGraphTest.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VideoPlayer.h"
#include "vxgl/system/System.h"

namespace {

using ambrix::AXMoviePlayer;
using platform::media::DecodedFrame;
using platform::media::ScriptedMovie;

// A movie of frames of 1 ms (10,000 ticks) each, 4 x 2 texels.
ScriptedMovie scriptedMovie(uint32_t frames, bool audio) {
    ScriptedMovie movie;
    movie.width = 4;
    movie.height = 2;
    movie.audio = audio;
    movie.duration = int64_t(frames) * 10000;
    for (uint32_t f = 0; f < frames; ++f) {
        DecodedFrame frame;
        frame.start = int64_t(f) * 10000;
        frame.end = frame.start + 10000;
        frame.width = 4;
        frame.height = 2;
        frame.pixels.assign(4 * 2 * 4, 0xFF);
        movie.frames.push_back(frame);
    }
    return movie;
}

// The sound device as the movie player sees it: answers recorded.
class RecordingSoundOutput final : public vxgl::IVideoSoundDevice {
public:
    bool usesDefaultOutputDevice() override {
        ++asked;
        return true;
    }
    platform::HRESULT getOutputDeviceDetails(platform::XAUDIO2_DEVICE_DETAILS* details) override {
        ++asked;
        *details = {};
        return platform::S_OK;
    }
    int asked = 0;
};

// A clock that moves a second on at every reading.
class RacingClock final : public platform::ClockSource {
public:
    bool counter(int64_t* count) override {
        ticks += 1000;
        *count = ticks;
        return true;
    }
    bool frequency(int64_t* frequency) override {
        *frequency = 1000;
        return true;
    }
    int32_t processClock() override { return 0; }
    int64_t ticks = 0;
};

class MoviePlayerTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        platform::media::resetMediaTestControls();
        platform::media::mediaTestControls().manualTime = true;
        platform::media::installMediaSource(&platform::media::openScriptedMovie);
        char host[ambrix::kResolvedPathCapacity];
        ASSERT_TRUE(ambrix::resolvePath("ROOT:/Movie/a.wmv", host, ambrix::kResolvedPathCapacity));
        platform::media::setScriptedMovie(host, scriptedMovie(8, true));
    }
    void TearDown() override {
        m_player.reset();
        platform::media::installMediaSource(nullptr);
        platform::media::clearScriptedMovies();
        platform::media::resetMediaTestControls();
        platform::setClockSource(nullptr);
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        packtest::FileSystemTest::TearDown();
    }
    AXMoviePlayer& player() {
        if (m_player == nullptr)
            m_player = std::make_unique<AXMoviePlayer>(&m_sound);
        return *m_player;
    }
    void advance(int64_t ticks) {
        platform::media::advanceMediaTime(player().getEnginePlayer()->getGraph(), ticks);
    }
    int32_t audioLevel() {
        int32_t level = 1;
        player().getEnginePlayer()->getAudio()->get_Volume(&level);
        return level;
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    RecordingSoundOutput m_sound;
    // Installed by a test; the player's last waits at tear-down run on it too.
    RacingClock m_clock;
    std::unique_ptr<AXMoviePlayer> m_player;
};

} // namespace

TEST(MoviePlayerDescription, OneEntryStreamSetOf32Bytes) {
    const std::array<uint8_t, 32> bytes = AXMoviePlayer::makeDescription();
    const uint8_t expected[32] = {'S', 'V', '1', 'G', '0', '0', '0', '0', 32, 0, 0, 0, 24, 0, 0, 0,
                                  0,   0,   0,   0,   1,   0,   0,   0,   0,  0, 0, 0, 0,  0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 32), 0);
}

TEST_F(MoviePlayerTest, OpensWithAndWithoutSoundAndPlaysToItsEnd) {
    ASSERT_NE(player().getEnginePlayer(), nullptr);
    EXPECT_EQ(player().getState(), 0);
    EXPECT_FALSE(player().isPlaying());
    ASSERT_TRUE(player().open("ROOT:/Movie/a.wmv", false));
    EXPECT_EQ(player().getEnginePlayer()->getAudio(), nullptr) << "audio selector -1";
    EXPECT_EQ(player().getState(), AXMoviePlayer::kStatePlaying);
    EXPECT_TRUE(player().isPlaying());
    EXPECT_EQ(player().getOpenedPath(), "ROOT:/Movie/a.wmv");

    // Opening again closes the first movie; with sound the audio is set up on the output asked.
    ASSERT_TRUE(player().open("ROOT:/Movie/a.wmv", true));
    EXPECT_NE(player().getEnginePlayer()->getAudio(), nullptr);
    EXPECT_GT(m_sound.asked, 0);

    advance(40000);
    player().animate();
    EXPECT_EQ(player().getState(), AXMoviePlayer::kStatePlaying);
    advance(100000);
    player().animate();
    EXPECT_EQ(player().getState(), AXMoviePlayer::kStateStopped) << "at its end";
    EXPECT_FALSE(player().isPlaying());
    EXPECT_FALSE(player().render()) << "no frame once stopped";

    // Stopped, the player opens another movie.
    player().stop();
    EXPECT_EQ(player().getState(), AXMoviePlayer::kStateNone);
    EXPECT_TRUE(player().open("ROOT:/Movie/a.wmv", false));
    EXPECT_FALSE(player().open("ROOT:/Movie/missing.wmv", false));
    EXPECT_FALSE(player().open(nullptr, false));
}

TEST_F(MoviePlayerTest, PauseOnlyFromPlayingAndResumeOnlyFromPaused) {
    ASSERT_TRUE(player().open("ROOT:/Movie/a.wmv", true));
    player().resume(); // playing: nothing
    player().animate();
    EXPECT_EQ(player().getState(), AXMoviePlayer::kStatePlaying);
    player().pause();
    player().animate();
    EXPECT_EQ(player().getState(), AXMoviePlayer::kStatePaused);
    player().pause(); // paused: nothing
    player().animate();
    EXPECT_EQ(player().getState(), AXMoviePlayer::kStatePaused);
    EXPECT_TRUE(player().isPlaying()) << "a paused movie still counts as playing";
    player().resume();
    player().animate();
    EXPECT_EQ(player().getState(), AXMoviePlayer::kStatePlaying);

    // While a pause is still being carried out, a second pause and a resume do nothing.
    platform::media::mediaTestControls().intermediateAnswers = 3;
    player().pause();
    player().animate();
    EXPECT_EQ(player().getState(), AXMoviePlayer::kStatePausing);
    player().resume();
    ASSERT_TRUE(player().getEnginePlayer()->waitUntilSettled());
    player().animate();
    EXPECT_EQ(player().getState(), AXMoviePlayer::kStatePaused);
}

TEST_F(MoviePlayerTest, TheNewestFrameIsDrawnInTheTintOverTheScreen) {
    ASSERT_TRUE(player().open("ROOT:/Movie/a.wmv", false));
    EXPECT_EQ(player().getColor(), AXMoviePlayer::kDefaultColor);
    player().setColor(0x80FFFFFFu);
    advance(15000);
    player().animate();
    ASSERT_TRUE(m_device->beginFrame());
    const uint32_t* from = m_device->getCursor();
    EXPECT_TRUE(player().render());
    const std::string recorded = testsupport::disassembleDisplayList(from, m_device->getCursor());
    m_device->endFrame();
    // Inside a saved render state: the textured 2D program, the frame in pixel slot 0, one
    // rectangle over the configured 1280 x 720 screen with texture corners (0, 0) and (1, 1) in the
    // tint (alpha 0x80: half of the frame over what lies behind), then the default program.
    std::vector<std::string> lines;
    std::istringstream text(recorded);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u) << recorded;
    EXPECT_EQ(lines[0], "PUSH_RENDER_STATE");
    EXPECT_EQ(lines[1].rfind("2D_PIXEL_SHADER(0x1)", 0), 0u);
    EXPECT_EQ(lines[2].rfind("SHADER_RESOURCE(0x4) ", 0), 0u);
    EXPECT_EQ(lines[3], "2D_RECT 0x0 0x0 0x44A00000 0x44340000 0x0 0x0 0x3F800000 0x3F800000 0x80FFFFFF 0x0");
    EXPECT_EQ(lines[4].rfind("2D_PIXEL_SHADER(0x4)", 0), 0u);
    EXPECT_EQ(lines[5], "POP_RENDER_STATE");
    EXPECT_EQ(player().getDrawCount(), 1u);
    EXPECT_EQ(player().getStatus().color, 0x80FFFFFFu);
}

TEST_F(MoviePlayerTest, VolumeLevelsInHundredthsOfADecibel) {
    ASSERT_TRUE(player().open("ROOT:/Movie/a.wmv", true));
    const struct {
        float volume;
        int32_t level;
    } cases[] = {{0.0f, -10000}, {1.5f, 0}, {0.1f, -2000}, {1.0f, 0}, {0.00001f, -10000}};
    for (const auto& c : cases) {
        player().setVolume(c.volume);
        EXPECT_EQ(audioLevel(), c.level) << c.volume;
    }
}

TEST_F(MoviePlayerTest, AWaitThatDoesNotSettleWithinFiveSecondsFailsTheCallWithALine) {
    ASSERT_TRUE(player().open("ROOT:/Movie/a.wmv", false));
    // From the next state change on the graph stays in its transition.
    platform::media::mediaTestControls().intermediateAnswers = 1 << 30;
    player().pause();
    platform::setClockSource(&m_clock);
    platform::DebugOutputCapture capture;
    player().stop();
    EXPECT_EQ(capture.text(), "AXMoviePlayer::stop() : the movie did not settle within 5000 ms.\n");
    EXPECT_LE(m_clock.ticks, 10 * 1000) << "gave up after about five seconds of its clock";
    EXPECT_EQ(player().getState(), AXMoviePlayer::kStatePausing) << "nothing was stopped";
}

TEST(MoviePlayerWithoutDevice, EveryCallDoesNothingAndTheStateStaysZero) {
    ASSERT_EQ(vxgl::getGraphicsDevice(), nullptr);
    AXMoviePlayer player;
    EXPECT_EQ(player.getEnginePlayer(), nullptr);
    EXPECT_FALSE(player.open("ROOT:/Movie/a.wmv", true));
    player.animate();
    player.pause();
    player.resume();
    player.setVolume(0.5f);
    player.stop();
    EXPECT_FALSE(player.render());
    EXPECT_EQ(player.getState(), 0);
    EXPECT_FALSE(player.isPlaying());
}
