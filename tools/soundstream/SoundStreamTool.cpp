// nerith-soundstream: writes stream files and plays them into a WAV file.
//   nerith-soundstream render <stream> <out.wav> <seconds> [loop count, default -1: endless]
//   nerith-soundstream write-wav <out.wav> <seconds> <rate> <channels> [<loop start> <loop end>]
//   nerith-soundstream write-ogg <out.ogg> <seconds> <rate> <channels> [<loop start>]
//   nerith-soundstream write-vovs <out.vvs> <seconds> <rate> <channels> [<loop start>]
// The written streams hold a generated tone; a loop start makes the stream loop from there to its end.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "StreamRender.h"
#include "StreamWriters.h"
#include "ToolFiles.h"
#include "vxsl/streams/VovsHeader.h"

namespace {

constexpr const char* kTool = "nerith-soundstream";
// The tone's 16-bit samples must fit the 32-bit sizes of a WAV file's RIFF chunk and of a VOVS
// header, with room for the headers and the loop chunk.
constexpr double kMaxSampleBytes = double(UINT32_MAX - 1024u);

int usage() {
    std::fprintf(stderr, "usage: nerith-soundstream render <stream> <out.wav> <seconds> [loops]\n"
                         "       nerith-soundstream write-wav|write-ogg|write-vovs <out> <seconds> <rate> "
                         "<channels> [loop start [loop end]]\n");
    return 2;
}

bool parseNumber(const char* text, double* out) {
    char* end = nullptr;
    *out = std::strtod(text, &end);
    return end != text && *end == '\0';
}

// Writes a generated tone as a stream file of the command's kind (write-wav, write-ogg or
// write-vovs); a loop start below 0 means no loop, a loop end below 0 the tone's last frame.
int writeTone(const std::string& command, const std::string& path, uint32_t frames, uint32_t channels,
              uint32_t rate, double loopStart, double loopEnd) {
    const std::vector<int16_t> tone = soundstream::makeTone(frames, channels, rate);
    std::vector<uint8_t> bytes;
    std::string error;
    if (command == "write-wav") {
        soundstream::WavSpec spec;
        spec.channels = channels;
        spec.sampleRate = rate;
        spec.data = soundstream::pcmBytes(tone);
        if (loopStart >= 0) {
            spec.hasLoop = true;
            spec.loopStart = uint32_t(loopStart);
            spec.loopEnd = loopEnd >= 0 ? uint32_t(loopEnd) : frames - 1;
        }
        bytes = soundstream::buildWav(spec);
    } else {
        soundstream::VorbisSpec spec;
        spec.channels = channels;
        spec.sampleRate = rate;
        if (command == "write-ogg" && loopStart >= 0)
            spec.comments.push_back("LOOP=" + std::to_string(uint32_t(loopStart)));
        if (!soundstream::encodeVorbis(spec, tone, &bytes, &error))
            return toolfiles::fail(kTool, error);
        if (command == "write-vovs") {
            soundstream::VovsSpec vovs;
            vovs.loopStart = loopStart >= 0 ? uint32_t(loopStart) : 0;
            vovs.flags = loopStart >= 0 ? 0 : VXSL_VOVS_NO_LOOP;
            bytes = soundstream::buildVovs(vovs, bytes);
        }
    }
    if (!toolfiles::writeOutputFile(path, bytes, &error))
        return toolfiles::fail(kTool, error);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "render") {
        double seconds = 0, loops = -1;
        // The render runs 100 passes a second, counted in 32 bits.
        if (argc < 5 || !parseNumber(argv[4], &seconds) || (argc > 5 && !parseNumber(argv[5], &loops)) ||
            !(seconds <= UINT32_MAX / 100.0) || !(loops >= -1 && loops <= INT32_MAX))
            return usage();
        // The output is made (empty) first, so an output that cannot be written is reported
        // before the render rather than after it.
        uint64_t size = 0;
        std::string error;
        if (!toolfiles::checkInputFile(argv[2], UINT64_MAX, &size, &error) ||
            !toolfiles::writeOutputFile(argv[3], nullptr, 0, &error))
            return toolfiles::fail(kTool, error);
        soundstream::RenderResult result;
        if (!soundstream::renderStream(argv[2], argv[3], float(seconds), int32_t(loops), &result, &error))
            return toolfiles::fail(kTool, error);
        std::printf("%s: %u passes, peak %.3f, %u loops passed, %llu underruns%s\n", argv[3], result.passes,
                    double(result.peak), result.loopsPassed, static_cast<unsigned long long>(result.underruns),
                    result.stoppedEarly ? ", ended before the time" : "");
        return 0;
    }
    if (command != "write-wav" && command != "write-ogg" && command != "write-vovs")
        return usage();
    double seconds = 0, rate = 0, channels = 0, loopStart = -1, loopEnd = -1;
    if (argc < 6 || !parseNumber(argv[3], &seconds) || !parseNumber(argv[4], &rate) ||
        !parseNumber(argv[5], &channels) || (argc > 6 && !parseNumber(argv[6], &loopStart)) ||
        (argc > 7 && !parseNumber(argv[7], &loopEnd)) || seconds <= 0 || rate < 1000 || channels < 1 ||
        channels > 8 || rate > UINT32_MAX)
        return usage();
    const double frameCount = seconds * rate;
    if (!(frameCount >= 1))
        return toolfiles::fail(kTool, std::string("a tone of ") + argv[3] + " s at " + argv[4] +
                                          " Hz is shorter than one frame");
    if (frameCount * channels * 2 > kMaxSampleBytes)
        return toolfiles::fail(kTool, std::string("a tone of ") + argv[3] + " s at " + argv[4] + " Hz in " + argv[5] +
                                          " channels does not fit a stream file");
    const uint32_t frames = uint32_t(frameCount);
    if (loopStart >= frames || loopEnd >= frames)
        return toolfiles::fail(kTool, "the loop points must lie inside the tone's " + std::to_string(frames) + " frames");
    try {
        return writeTone(command, argv[2], frames, uint32_t(channels), uint32_t(rate), loopStart, loopEnd);
    } catch (const std::bad_alloc&) {
        return toolfiles::fail(kTool, "not enough memory for a tone of " + std::to_string(frames) + " frames");
    }
}
