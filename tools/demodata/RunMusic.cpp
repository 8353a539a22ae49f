// The streams the playthrough plays besides the title music, where the music and effect tables
// look for them: the battle music ("DISC:Sound/BGM/bt_normal04.vvs", a looping march), the
// victory fanfare ("DISC:Sound/BGM/sy_btwin01.vvs", played once; both again under the later
// story's names, bt_normal03 and sy_btwin02), the school grounds' tune that
// both demo maps play ("DISC:Sound/BGM/fm_school01.vvs", looping) and the ambience of the second
// field map ("RES:Sound/SE/env/49_ura05ENV.vvs", a looping wind with an insect drone). Each is a VOVS stream written
// loose, stereo at 32 kHz.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "DemoTables.h"
#include "StreamWriters.h"

namespace demodata {

namespace {

constexpr uint32_t kRunMusicRate = 32000;

struct RunMusicNote {
    double start;   // seconds
    double length;  // seconds
    int semitone;   // from A4
    double level;
};

// Mixes square-ish notes (odd partials) with a short attack and a linear release.
std::vector<int16_t> runMusicMix(const std::vector<RunMusicNote>& notes, double seconds) {
    std::vector<float> mix(size_t(seconds * kRunMusicRate) * 2, 0.0f);
    for (const RunMusicNote& note : notes) {
        const double hertz = 440.0 * std::pow(2.0, note.semitone / 12.0);
        const uint32_t first = uint32_t(note.start * kRunMusicRate);
        const uint32_t count = uint32_t(note.length * kRunMusicRate);
        for (uint32_t n = 0; n < count && (first + n) * 2 + 1 < mix.size(); ++n) {
            const double t = double(n) / kRunMusicRate;
            const double gain = note.level * std::min(1.0, t / 0.005) * (1.0 - double(n) / count);
            const double phase = 2 * M_PI * hertz * t;
            const double v = gain * (std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5);
            mix[(first + n) * 2] += float(v);
            mix[(first + n) * 2 + 1] += float(v * 0.8);
        }
    }
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

// Eight seconds of a march in D minor: a bass on every beat and a figure on the off-beats.
std::vector<int16_t> battleMarch() {
    std::vector<RunMusicNote> notes;
    const int bass[] = {-19, -19, -14, -16};
    const int figure[] = {5, 8, 12, 8, 10, 8, 5, 3};
    for (int beat = 0; beat < 16; ++beat) {
        notes.push_back({beat * 0.5, 0.4, bass[(beat / 4) % 4], 0.25});
        notes.push_back({beat * 0.5 + 0.25, 0.2, figure[beat % 8], 0.12});
    }
    return runMusicMix(notes, 8.0);
}

// A rising arpeggio and a held chord, four seconds.
std::vector<int16_t> victoryFanfare() {
    std::vector<RunMusicNote> notes;
    const int steps[] = {3, 7, 10, 15};
    for (int k = 0; k < 4; ++k)
        notes.push_back({k * 0.15, 0.3, steps[k], 0.2});
    for (int step : {3, 7, 10})
        notes.push_back({0.7, 3.2, step, 0.12});
    return runMusicMix(notes, 4.0);
}

// Fifteen seconds of the school grounds' tune, in C major at 96 beats a minute: a walking bass,
// soft chords on every other beat and a light melody, each note a soft pluck of a tone with its
// octave and twelfth. Its notes keep to the major pentatonic (C, D, E, G, A) and so do those
// partials (but E's twelfth, a B), far from the pitches of the demo set's sound effects and voices (C sharp, F sharp and
// their neighbours), which a player hears over it as over the title's music.
std::vector<int16_t> schoolGroundsTune() {
    constexpr double kBeat = 60.0 / 96.0;
    constexpr int kBeats = 24;
    const double seconds = kBeats * kBeat + 1.0;
    std::vector<float> mix(size_t(seconds * kRunMusicRate) * 2, 0.0f);
    const auto pluck = [&](double start, double length, int semitone, double level, double pan) {
        const double hertz = 440.0 * std::pow(2.0, semitone / 12.0);
        const uint32_t first = uint32_t(start * kRunMusicRate);
        const uint32_t count = uint32_t(length * kRunMusicRate);
        const double left = std::cos((pan + 1.0) * M_PI / 4), right = std::sin((pan + 1.0) * M_PI / 4);
        for (uint32_t n = 0; n < count && (first + n) * 2 + 1 < mix.size(); ++n) {
            const double t = double(n) / kRunMusicRate;
            const double envelope = std::min(1.0, t / 0.01) * std::exp(-2.5 * t / length) *
                                    std::min(1.0, double(count - n) / (0.02 * kRunMusicRate));
            const double phase = 2 * M_PI * hertz * t;
            const double v = level * envelope * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase));
            mix[(first + n) * 2] += float(v * left);
            mix[(first + n) * 2 + 1] += float(v * right);
        }
    };
    // Semitones from A4, in six bars of four beats over C, A minor, G, C, A minor and G (the G bars
    // without their B). The bass walks each bar's chord notes.
    const int bass[] = {-21, -26, -21, -17, -24, -29, -24, -21, -26, -19, -26, -19,
                        -21, -26, -21, -17, -24, -29, -24, -21, -26, -19, -14, -19};
    const int chords[][3] = {{-9, -5, -2}, {-12, -9, -5}, {-14, -7, -2}};
    const int melody[] = {7, 10, 12, 10, 7, 5, 3, 5, 7, 10, 15, 12, 10, 7, 5, 3, 5, 7, 3, 0, 3, 5, 7, 3};
    for (int beat = 0; beat < kBeats; ++beat) {
        const double at = beat * kBeat;
        pluck(at, kBeat * 0.9, bass[beat], 0.16, -0.2);
        if (beat % 2 == 0)
            for (int step : chords[(beat / 4) % 3])
                pluck(at, kBeat * 1.8, step, 0.045, 0.3);
        pluck(at, kBeat * 0.7, melody[beat], 0.10, 0.1);
        if (beat % 3 == 1)
            pluck(at + kBeat / 2, kBeat * 0.4, melody[(beat + 5) % kBeats], 0.05, -0.1);
    }
    // The tail past the last beat is folded into the beginning, so the loop runs on seamlessly.
    const size_t loop = size_t(kBeats * kBeat * kRunMusicRate) * 2;
    for (size_t i = loop; i < mix.size(); ++i)
        mix[i - loop] += mix[i];
    mix.resize(loop);
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

// Six seconds of a summer field: a soft wind (noise through two low-pass stages, swelling and
// falling twice) under a high insect drone at 5 kHz, trembling at 23 Hz. The drone's band holds
// no note or partial of the title music or of the field's tune, so the ambience can be
// heard (and found in a mix) over it. The six seconds loop seamlessly: every swell and tremble
// completes a whole number of cycles, and the noise runs on for a fade's length past the end,
// which is blended into the beginning, so the last sample leads into the first.
std::vector<int16_t> fieldAmbience() {
    constexpr double kSeconds = 6.0;
    constexpr double kDroneHertz = 5000.0;
    const size_t count = size_t(kSeconds * kRunMusicRate);
    const size_t fade = size_t(0.05 * kRunMusicRate);
    std::vector<double> windLeft(count + fade), windRight(count + fade);
    uint32_t noise = 0x2545F491u;
    auto white = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return double(noise >> 8) / double(1u << 23) - 1.0;
    };
    double lowLeft = 0, lowLeft2 = 0, lowRight = 0, lowRight2 = 0;
    const double smoothing = 1.0 - std::exp(-2 * M_PI * 500.0 / kRunMusicRate);
    for (size_t n = 0; n < count + fade; ++n) {
        lowLeft += smoothing * (white() - lowLeft);
        lowLeft2 += smoothing * (lowLeft - lowLeft2);
        lowRight += smoothing * (white() - lowRight);
        lowRight2 += smoothing * (lowRight - lowRight2);
        windLeft[n] = lowLeft2;
        windRight[n] = lowRight2;
    }
    for (size_t n = 0; n < fade; ++n) {
        const double mix = double(n) / double(fade);
        windLeft[n] = mix * windLeft[n] + (1.0 - mix) * windLeft[count + n];
        windRight[n] = mix * windRight[n] + (1.0 - mix) * windRight[count + n];
    }
    std::vector<int16_t> out(count * 2);
    for (size_t n = 0; n < count; ++n) {
        const double t = double(n) / kRunMusicRate;
        const double wind = 0.35 * (0.55 + 0.45 * std::sin(2 * M_PI * t / 3.0));
        const double tremble = 0.6 + 0.4 * std::sin(2 * M_PI * 23.0 * t);
        const double drone = 0.05 * tremble * std::sin(2 * M_PI * kDroneHertz * t);
        out[n * 2] = int16_t(std::lround(std::clamp(wind * windLeft[n] + drone, -1.0, 1.0) * 32767.0));
        out[n * 2 + 1] = int16_t(std::lround(std::clamp(wind * windRight[n] + 0.8 * drone, -1.0, 1.0) * 32767.0));
    }
    return out;
}

} // namespace

bool writeStereoVovs(DemoDataSet& set, const std::string& path, const std::vector<int16_t>& samples,
                     uint32_t sampleRate, float quality, uint32_t loopStart) {
    soundstream::VorbisSpec vorbis;
    vorbis.channels = 2;
    vorbis.sampleRate = sampleRate;
    vorbis.quality = quality;
    std::vector<uint8_t> ogg;
    std::string error;
    if (!soundstream::encodeVorbis(vorbis, samples, &ogg, &error)) {
        set.fail(path + ": " + error);
        return false;
    }
    soundstream::VovsSpec vovs;
    vovs.loopStart = loopStart;
    set.addLooseFile(path, soundstream::buildVovs(vovs, ogg));
    return true;
}

void writeRunMusic(DemoDataSet& set) {
    writeStereoVovs(set, "Data/x64/Sound/BGM/bt_normal04.vvs", battleMarch(), kRunMusicRate, 0.1f, 0) &&
        writeStereoVovs(set, "Data/x64/Sound/BGM/sy_btwin01.vvs", victoryFanfare(), kRunMusicRate, 0.1f, 0) &&
        // The story's later battles (once its event 104 has run, as the chained fight's event
        // marks it) ask for their own march and fanfare: the same pieces stand under those names.
        writeStereoVovs(set, "Data/x64/Sound/BGM/bt_normal03.vvs", battleMarch(), kRunMusicRate, 0.1f, 0) &&
        writeStereoVovs(set, "Data/x64/Sound/BGM/sy_btwin02.vvs", victoryFanfare(), kRunMusicRate, 0.1f, 0) &&
        writeStereoVovs(set, kDemoFieldMusicPath, schoolGroundsTune(), kRunMusicRate, 0.1f, 0) &&
        // The ambience is encoded at a higher quality than the music: at 0.1 the encoder drops the
        // quiet high drone under the wind altogether.
        writeStereoVovs(set, "Data/x64/Sound/SE/env/49_ura05ENV.vvs", fieldAmbience(), kRunMusicRate, 0.5f, 0);
}

} // namespace demodata
