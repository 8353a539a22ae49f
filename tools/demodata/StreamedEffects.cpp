// The streamed-effect set the sound-effect table names ("DISC:Sound/SE/sse.g1l"), written loose:
// two short streams, a WAV chime and a VOVS swell, each under a second, mono at 48 kHz.
#include <cmath>
#include <string>
#include <vector>

#include "DemoTables.h"
#include "StreamWriters.h"

namespace demodata {

namespace {

constexpr const char* kStreamedEffectsPath = "Data/x64/Sound/SE/sse.g1l";
constexpr uint32_t kEffectRate = 48000;

// A decaying tone of the given length and pitch, with a rising start when swell is set.
std::vector<int16_t> effectTone(double seconds, double hertz, bool swell) {
    const uint32_t frames = uint32_t(seconds * kEffectRate);
    std::vector<int16_t> out(frames);
    for (uint32_t n = 0; n < frames; ++n) {
        const double t = double(n) / kEffectRate;
        const double envelope = swell ? std::sin(M_PI * t / seconds) : std::exp(-5.0 * t / seconds);
        out[n] = int16_t(std::lround(9000.0 * envelope * std::sin(2 * M_PI * hertz * t)));
    }
    return out;
}

} // namespace

void writeStreamedEffects(DemoDataSet& set) {
    soundstream::WavSpec chime;
    chime.channels = 1;
    chime.sampleRate = kEffectRate;
    chime.data = soundstream::pcmBytes(effectTone(0.4, 880.0, false));
    soundstream::VorbisSpec spec;
    spec.channels = 1;
    spec.sampleRate = kEffectRate;
    std::vector<uint8_t> ogg;
    std::string error;
    if (!soundstream::encodeVorbis(spec, effectTone(0.8, 330.0, true), &ogg, &error)) {
        set.fail("streamed effects: " + error);
        return;
    }
    set.addLooseFile(kStreamedEffectsPath, soundstream::buildStreamSet(
                                               {soundstream::buildWav(chime), soundstream::buildVovs({}, ogg)}));
}

} // namespace demodata
