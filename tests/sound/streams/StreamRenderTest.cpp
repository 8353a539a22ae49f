// Rendering a stream file into a WAV file the way nerith-soundstream's render command does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "StreamRender.h"
#include "../StreamTestSupport.h"
#include "vxsl/streams/VovsHeader.h"

namespace {

using namespace streamtest;

TEST(StreamRenderTest, LoopingVovsPlaysIntoAWavFile) {
    platform::resetAudioFaults();
    unsetenv("NERITH_AUDIO");
    soundstream::VovsSpec spec;
    spec.loopStart = 24000;
    const std::vector<uint8_t> vovs =
        soundstream::buildVovs(spec, oggOf(soundstream::makeTone(48000, 2, 48000), 2, 48000));
    const std::string stream = tempFile("render_loop.vvs", vovs);
    const std::string wav = scratchFolder() + "render_loop.wav";
    soundstream::RenderResult result;
    std::string error;
    ASSERT_TRUE(soundstream::renderStream(stream, wav, 2.2f, -1, &result, &error)) << error;
    // One second, then half-second passes from the loop point: heard at 1.0, 1.5 and 2.0 s. A loop
    // is reported when the buffer that crosses it is queued, up to three buffers ahead of the ear.
    EXPECT_EQ(result.passes, 220u);
    EXPECT_GE(result.loopsPassed, 3u);
    EXPECT_LE(result.loopsPassed, 4u);
    EXPECT_FALSE(result.stoppedEarly);
    EXPECT_EQ(result.underruns, 0u);
    EXPECT_GT(result.peak, 0.1f);
    std::vector<uint8_t> written;
    ASSERT_TRUE(soundstream::readFile(wav, &written));
    // The mix is written as 32-bit float stereo: at least the rendered passes.
    EXPECT_GE(written.size(), 220u * 480 * 2 * 4);
    EXPECT_EQ(std::getenv("NERITH_AUDIO"), nullptr) << "the caller's output choice comes back";
}

TEST(StreamRenderTest, RefusesWhatNoReaderPlays) {
    const std::string text = tempFile("render_text.txt", std::vector<uint8_t>(300, 'x'));
    soundstream::RenderResult result;
    std::string error;
    EXPECT_FALSE(soundstream::renderStream(text, scratchFolder() + "unused.wav", 1.0f, -1, &result, &error));
    EXPECT_NE(error.find("no stream"), std::string::npos) << error;
    EXPECT_FALSE(soundstream::renderStream(text + ".missing", "x.wav", 1.0f, -1, &result, &error));
    EXPECT_FALSE(soundstream::renderStream(text, "x.wav", 0.0f, -1, &result, &error));
}

TEST(StreamRenderTest, FailsWhenTheWavFileCannotBeWritten) {
    platform::resetAudioFaults();
    unsetenv("NERITH_AUDIO");
    const std::string stream = tempFile("render_short.vvs", soundstream::buildVovs(
        soundstream::VovsSpec{0, 0, VXSL_VOVS_NO_LOOP, 0}, oggOf(soundstream::makeTone(4800, 1, 48000), 1, 48000)));
    soundstream::RenderResult result;
    std::string error;
    const std::string wav = scratchFolder() + "no-such-folder/out.wav";
    EXPECT_FALSE(soundstream::renderStream(stream, wav, 0.1f, 0, &result, &error));
    EXPECT_EQ(error, "cannot write " + wav);
    // The next render starts from a clean record of the output.
    EXPECT_TRUE(soundstream::renderStream(stream, scratchFolder() + "render_short.wav", 0.1f, 0, &result, &error))
        << error;
}

} // namespace
