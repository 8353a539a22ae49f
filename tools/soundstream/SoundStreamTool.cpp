// nerith-soundstream: writes stream files and plays them into a WAV file.
//   nerith-soundstream render <stream> <out.wav> <seconds> [loop count, default -1: endless]
//   nerith-soundstream write-wav <out.wav> <seconds> <rate> <channels> [<loop start> <loop end>]
//   nerith-soundstream write-ogg <out.ogg> <seconds> <rate> <channels> [<loop start>]
//   nerith-soundstream write-vovs <out.vvs> <seconds> <rate> <channels> [<loop start>]
// The written streams hold a generated tone; a loop start makes the stream loop from there to its end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "StreamRender.h"
#include "StreamWriters.h"
#include "vxsl/VovsHeader.h"

namespace {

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

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "render") {
        double seconds = 0, loops = -1;
        if (argc < 5 || !parseNumber(argv[4], &seconds) || (argc > 5 && !parseNumber(argv[5], &loops)))
            return usage();
        soundstream::RenderResult result;
        std::string error;
        if (!soundstream::renderStream(argv[2], argv[3], float(seconds), int32_t(loops), &result, &error)) {
            std::fprintf(stderr, "nerith-soundstream: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: %u passes, peak %.3f, %u loops passed, %llu underruns%s\n", argv[3], result.passes,
                    double(result.peak), result.loopsPassed, static_cast<unsigned long long>(result.underruns),
                    result.stoppedEarly ? ", ended before the time" : "");
        return 0;
    }
    double seconds = 0, rate = 0, channels = 0, loopStart = -1, loopEnd = -1;
    if (argc < 6 || !parseNumber(argv[3], &seconds) || !parseNumber(argv[4], &rate) ||
        !parseNumber(argv[5], &channels) || (argc > 6 && !parseNumber(argv[6], &loopStart)) ||
        (argc > 7 && !parseNumber(argv[7], &loopEnd)) || seconds <= 0 || rate < 1000 || channels < 1 ||
        channels > 8)
        return usage();
    const uint32_t frames = uint32_t(seconds * rate);
    const std::vector<int16_t> tone = soundstream::makeTone(frames, uint32_t(channels), uint32_t(rate));
    std::vector<uint8_t> bytes;
    if (command == "write-wav") {
        soundstream::WavSpec spec;
        spec.channels = uint32_t(channels);
        spec.sampleRate = uint32_t(rate);
        spec.data = soundstream::pcmBytes(tone);
        if (loopStart >= 0) {
            spec.hasLoop = true;
            spec.loopStart = uint32_t(loopStart);
            spec.loopEnd = loopEnd >= 0 ? uint32_t(loopEnd) : frames - 1;
        }
        bytes = soundstream::buildWav(spec);
    } else if (command == "write-ogg" || command == "write-vovs") {
        soundstream::VorbisSpec spec;
        spec.channels = uint32_t(channels);
        spec.sampleRate = uint32_t(rate);
        if (command == "write-ogg" && loopStart >= 0)
            spec.comments.push_back("LOOP=" + std::to_string(uint32_t(loopStart)));
        std::string error;
        if (!soundstream::encodeVorbis(spec, tone, &bytes, &error)) {
            std::fprintf(stderr, "nerith-soundstream: %s\n", error.c_str());
            return 1;
        }
        if (command == "write-vovs") {
            soundstream::VovsSpec vovs;
            vovs.loopStart = loopStart >= 0 ? uint32_t(loopStart) : 0;
            vovs.flags = loopStart >= 0 ? 0 : VXSL_VOVS_NO_LOOP;
            bytes = soundstream::buildVovs(vovs, bytes);
        }
    } else {
        return usage();
    }
    if (!soundstream::writeFile(argv[2], bytes)) {
        std::fprintf(stderr, "nerith-soundstream: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
