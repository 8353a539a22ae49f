// Five voice series of the demo set, series 0, 1, 8, 10 and 14 ("RES:Sound/Voice/Series0000.fp",
// "Series1000.fp", ...), each with its list file (".fpl": a u32 count, then {size, offset} per voice,
// little-endian). Each series holds four short voices of its own, RIFF WAVE files (16-bit mono at
// 48 kHz) the voice player streams: a hummed tone of one pitch with two overtones, a soft attack
// and a fade. The list has an entry for every one of the series' 1,000 numbers, voice k pointing
// at the series' voice k mod 4, so whichever number the battle's voice tables or an event draw
// plays is heard (series 0: the events' voices; series 1: the battle's; 8, 10 and 14: the voices
// the field and the later events play).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "DemoTables.h"
#include "StreamWriters.h"

namespace demodata {

namespace {

constexpr const char* kVoiceArchive = "PACK00_01.PAK";
constexpr const char* kVoiceFolder = "Data/x64/Sound/Voice/";
constexpr int32_t kVoicesPerDemoSeries = 1000;
constexpr int32_t kClipsPerDemoSeries = 4;
constexpr uint32_t kVoiceRate = 48000;
constexpr uint32_t kVoiceMs = 300;

void putVoiceWord(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// Pitches off the demo music's A-minor notes, so a voice stands out from the music under it.
struct DemoSeries {
    int32_t series;
    double hertz[kClipsPerDemoSeries];
};
constexpr DemoSeries kDemoSeries[] = {
    {0, {370.0, 415.3, 466.2, 311.1}},     {1, {277.2, 622.3, 740.0, 830.6}},
    {8, {554.4, 932.3, 185.0, 207.7}},     {10, {233.1, 1108.7, 1244.5, 155.6}},
    {14, {1480.0, 1661.2, 1864.7, 138.6}},
};

std::vector<uint8_t> voiceClip(double hertz) {
    const uint32_t frames = kVoiceRate * kVoiceMs / 1000;
    const uint32_t attack = kVoiceRate / 100, fade = kVoiceRate / 20;
    std::vector<int16_t> samples(frames);
    for (uint32_t n = 0; n < frames; ++n) {
        const double t = double(n) / kVoiceRate;
        const double envelope = std::min({1.0, double(n) / attack, double(frames - 1 - n) / fade});
        const double v = std::sin(2 * M_PI * hertz * t) + 0.3 * std::sin(4 * M_PI * hertz * t) +
                         0.15 * std::sin(6 * M_PI * hertz * t);
        samples[n] = int16_t(std::lround(32767.0 * 0.4 * envelope * v / 1.45));
    }
    soundstream::WavSpec spec;
    spec.channels = 1;
    spec.sampleRate = kVoiceRate;
    spec.data = soundstream::pcmBytes(samples);
    return soundstream::buildWav(spec);
}

void addDemoSeries(DemoDataSet& set, const DemoSeries& demo) {
    std::vector<uint8_t> data;
    std::vector<uint32_t> sizes, offsets;
    for (int32_t clip = 0; clip < kClipsPerDemoSeries; ++clip) {
        const std::vector<uint8_t> wav = voiceClip(demo.hertz[clip]);
        offsets.push_back(uint32_t(data.size()));
        sizes.push_back(uint32_t(wav.size()));
        data.insert(data.end(), wav.begin(), wav.end());
    }
    std::vector<uint8_t> list;
    putVoiceWord(list, kVoicesPerDemoSeries);
    for (int32_t k = 0; k < kVoicesPerDemoSeries; ++k) {
        putVoiceWord(list, sizes[size_t(k % kClipsPerDemoSeries)]);
        putVoiceWord(list, offsets[size_t(k % kClipsPerDemoSeries)]);
    }
    const std::string number = demo.series == 0 ? "0000" : std::to_string(demo.series * 1000);
    const std::string base = std::string(kVoiceFolder) + "Series" + number;
    set.addFile(kVoiceArchive, base + ".fp", data);
    set.addFile(kVoiceArchive, base + ".fpl", list);
}

} // namespace

void writeVoiceSeries(DemoDataSet& set) {
    for (const DemoSeries& demo : kDemoSeries)
        addDemoSeries(set, demo);
}

} // namespace demodata
