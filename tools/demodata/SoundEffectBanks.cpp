// The three wave banks the effect table loads at start-up ("DISC:Sound/SE/bank_se", "bank_se02"
// and "bank_se03", header ".wh2" and data ".wb2"), written loose beside the archives. Each holds a
// few short named tones, some stored as 16-bit PCM and some as MS ADPCM. The menu cursors play
// cues 0, 1, 5 and 2 of the third bank (sound ids 256, 257, 261 and 258), so that one holds six.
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

void addDemoBank(DemoDataSet& set, const std::string& name, double baseHertz, int count = 4) {
    soundbank::BankSpec spec;
    spec.names = true;
    const double steps[] = {1.0, 1.25, 1.5, 2.0, 2.5, 3.0};
    count = std::clamp(count, 1, int(std::size(steps)));
    for (int i = 0; i < count; ++i) {
        soundbank::WaveSpec wave;
        wave.sampleRate = kSeToneRate;
        wave.samples = demoTone(baseHertz * steps[i], 0.5);
        wave.adpcm = i >= 2;
        soundbank::SoundSpec sound;
        sound.name = name + (wave.adpcm ? "_adpcm_" : "_pcm_") + std::to_string(int(baseHertz * steps[i]));
        sound.priority = uint8_t(10 * (i + 1));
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
    addDemoBank(set, "bank_se", 440.0);
    addDemoBank(set, "bank_se02", 330.0);
    addDemoBank(set, "bank_se03", 550.0, 6);
}

} // namespace demodata
