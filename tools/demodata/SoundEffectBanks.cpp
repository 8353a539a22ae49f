// The three wave banks the effect table loads at start-up ("DISC:Sound/SE/bank_se", "bank_se02"
// and "bank_se03", header ".wh2" and data ".wb2"), written loose beside the archives. Each holds a
// few short named tones, some stored as 16-bit PCM and some as MS ADPCM. The menu cursors play
// cues 0, 1, 5 and 2 of the third bank (sound ids 256, 257, 261 and 258), so that one holds six
// long tones. The banks then run on up to the highest cue the demo game plays (bank_se: the field
// footsteps, cues 91 and 93; bank_se03: the title press, battle, encounter and item-box sounds up
// to cue 121), so every request is heard: in bank_se short noise bursts (steps), in the others
// short plucked tones, each cue at a pitch of its own (base x (1 + cue / 16)), so a mix check can
// tell them apart.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "DemoTables.h"
#include "WaveBankWriter.h"

namespace demodata {

namespace {

constexpr const char* kSeBankFolder = "Data/x64/Sound/SE/";
constexpr uint32_t kSeToneRate = 48000;
constexpr uint32_t kSeToneMs = 250;

// A sine tone with a short linear fade at both ends, so it starts and ends without a click.
std::vector<int16_t> demoTone(double hertz, double level) {
    const uint32_t frames = kSeToneRate * kSeToneMs / 1000;
    const uint32_t edge = frames / 10;
    std::vector<int16_t> out(frames);
    for (uint32_t n = 0; n < frames; ++n) {
        const double envelope = std::min({1.0, double(n) / edge, double(frames - 1 - n) / edge});
        out[n] =
            int16_t(std::lround(32767.0 * level * envelope * std::sin(2.0 * M_PI * hertz * n / kSeToneRate)));
    }
    return out;
}

constexpr uint32_t kSeShortMs = 150;
constexpr uint32_t kSeStepMs = 60;

// A plucked tone: a 2 ms rise, then an exponential decay to silence over the length.
std::vector<int16_t> demoPluck(double hertz, double level) {
    const uint32_t frames = kSeToneRate * kSeShortMs / 1000;
    const uint32_t rise = kSeToneRate / 500;
    std::vector<int16_t> out(frames);
    for (uint32_t n = 0; n < frames; ++n) {
        const double t = double(n) / frames;
        const double envelope = std::min(1.0, double(n) / rise) * std::exp(-4.0 * t) * (1.0 - t);
        out[n] =
            int16_t(std::lround(32767.0 * level * envelope * std::sin(2.0 * M_PI * hertz * n / kSeToneRate)));
    }
    return out;
}

// A step: a short burst of noise (a fixed generator, so the data is the same run for run), each
// sample averaged with the one before to soften it, falling off quickly.
std::vector<int16_t> demoStep(uint32_t seed, double level) {
    const uint32_t frames = kSeToneRate * kSeStepMs / 1000;
    std::vector<int16_t> out(frames);
    uint32_t state = 0x9E3779B9u ^ (seed * 2654435761u);
    double previous = 0.0;
    for (uint32_t n = 0; n < frames; ++n) {
        state = state * 1664525u + 1013904223u;
        const double noise = double(state >> 8) / double(1u << 23) - 1.0;
        const double soft = 0.5 * (noise + previous);
        previous = noise;
        const double envelope = std::min(1.0, n / 48.0) * std::exp(-8.0 * double(n) / frames);
        out[n] = int16_t(std::lround(32767.0 * level * envelope * soft));
    }
    return out;
}

// The first `longCount` cues are the long tones at the ratios below; cues up to `count` follow
// as plucks, or as steps when `steps` is set.
void addDemoBank(DemoDataSet& set, const std::string& name, double baseHertz, int longCount, int count,
                 bool steps = false) {
    soundbank::BankSpec spec;
    spec.names = true;
    const double ratios[] = {1.0, 1.25, 1.5, 2.0, 2.5, 3.0};
    longCount = std::clamp(longCount, 1, int(std::size(ratios)));
    count = std::clamp(count, longCount, 255);
    for (int i = 0; i < count; ++i) {
        soundbank::WaveSpec wave;
        wave.sampleRate = kSeToneRate;
        soundbank::SoundSpec sound;
        if (i < longCount) {
            wave.samples = demoTone(baseHertz * ratios[i], 0.5);
            wave.adpcm = i >= 2;
            sound.name =
                name + (wave.adpcm ? "_adpcm_" : "_pcm_") + std::to_string(int(baseHertz * ratios[i]));
            sound.priority = uint8_t(10 * (i + 1));
        } else {
            const double hertz = baseHertz * (1.0 + i / 16.0);
            wave.samples = steps ? demoStep(uint32_t(i), 0.35) : demoPluck(hertz, 0.5);
            sound.name =
                name + (steps ? "_step_" + std::to_string(i) : "_pluck_" + std::to_string(int(hertz)));
            sound.priority = 30;
        }
        sound.waves.push_back(std::move(wave));
        spec.sounds.push_back(std::move(sound));
    }
    soundbank::BuiltBank bank;
    std::string error;
    if (!soundbank::buildWaveBank(spec, &bank, &error)) {
        set.fail("sound-effect bank " + name + ": " + error);
        return;
    }
    set.addLooseFile(kSeBankFolder + name + ".wh2", soundbank::wrapHeaderFile(bank.header));
    set.addLooseFile(kSeBankFolder + name + ".wb2", soundbank::wrapDataFile(bank.data));
}

} // namespace

void writeSoundEffectBanks(DemoDataSet& set) {
    addDemoBank(set, "bank_se", 440.0, 4, 94, true);
    addDemoBank(set, "bank_se02", 330.0, 4, 4);
    addDemoBank(set, "bank_se03", 550.0, 6, 122);
}

} // namespace demodata
