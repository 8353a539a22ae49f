// The title music where the music table looks for it ("DISC:Sound/BGM/sy_title01.vvs"), written
// loose: a VOVS stream of about 20 seconds, a four-second intro and a sixteen-second loop of a
// melody over a bass line and chords, stereo at 48 kHz.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr const char* kTitleMusicPath = "Data/x64/Sound/BGM/sy_title01.vvs";
constexpr uint32_t kTitleRate = 48000;
constexpr double kTitleBeat = 0.5; // seconds per beat (120 per minute)
constexpr uint32_t kTitleIntroBeats = 8;
constexpr uint32_t kTitleLoopBeats = 32;

double titleNoteHertz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Adds a note with a soft attack and an exponential decay into a stereo float mix.
void titleAddNote(std::vector<float>& mix, double start, double length, double hertz, double level, double pan) {
    const uint32_t first = uint32_t(start * kTitleRate);
    const uint32_t count = uint32_t(length * kTitleRate);
    const double left = std::cos((pan + 1.0) * M_PI / 4), right = std::sin((pan + 1.0) * M_PI / 4);
    for (uint32_t n = 0; n < count && (first + n) * 2 + 1 < mix.size(); ++n) {
        const double t = double(n) / kTitleRate;
        const double envelope = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / length) *
                                std::min(1.0, double(count - n) / (0.02 * kTitleRate));
        const double v = level * envelope *
                         (std::sin(2 * M_PI * hertz * t) + 0.3 * std::sin(4 * M_PI * hertz * t) +
                          0.1 * std::sin(6 * M_PI * hertz * t));
        mix[(first + n) * 2] += float(v * left);
        mix[(first + n) * 2 + 1] += float(v * right);
    }
}

std::vector<int16_t> titleTune() {
    const uint32_t beats = kTitleIntroBeats + kTitleLoopBeats;
    std::vector<float> mix(size_t(beats * kTitleBeat * kTitleRate) * 2, 0.0f);
    // Chord roots (semitones from A4) per bar of four beats: A minor, F, C, G.
    const int roots[] = {0, -4, 3, -2};
    const int melody[] = {12, 15, 19, 15, 17, 15, 12, 10, 8, 12, 15, 12, 10, 7, 10, 14};
    for (uint32_t beat = 0; beat < beats; ++beat) {
        const double at = beat * kTitleBeat;
        const int root = roots[(beat / 4) % 4];
        titleAddNote(mix, at, kTitleBeat * 0.9, titleNoteHertz(root - 24), 0.18, -0.2);
        if (beat % 2 == 0)
            for (int step : {0, 3, 7})
                titleAddNote(mix, at, kTitleBeat * 1.8, titleNoteHertz(root + step - 12), 0.05, 0.3);
        if (beat >= kTitleIntroBeats) {
            const uint32_t b = beat - kTitleIntroBeats;
            titleAddNote(mix, at, kTitleBeat * 0.45, titleNoteHertz(melody[b % 16] + (b >= 16 ? 2 : 0)), 0.12,
                         0.1);
            titleAddNote(mix, at + kTitleBeat / 2, kTitleBeat * 0.45, titleNoteHertz(melody[(b + 3) % 16]), 0.08,
                         -0.1);
        }
    }
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = int16_t(std::lround(std::max(-1.0f, std::min(1.0f, mix[i])) * 32767.0f));
    return out;
}

} // namespace

void writeTitleMusic(DemoDataSet& set) {
    writeStereoVovs(set, kTitleMusicPath, titleTune(), kTitleRate, 0.2f,
                    uint32_t(kTitleIntroBeats * kTitleBeat * kTitleRate));
}

} // namespace demodata
