// Two small voice series of the demo set, series 0 and series 1 ("RES:Sound/Voice/Series0000.fp"
// and "Series1000.fp"), each with its list file (".fpl": a u32 count, then {size, offset} per voice,
// little-endian). The voices are short byte runs of their own; nothing decodes them headless.
#include <cstdint>
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr const char* kVoiceArchive = "PACK00_01.PAK";
constexpr const char* kVoiceFolder = "Data/x64/Sound/Voice/";
constexpr int32_t kVoicesPerDemoSeries = 4;

void putVoiceWord(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// Voice k of the series is 64 × (k + 1) bytes, each the low byte of its voice number.
void addDemoSeries(DemoDataSet& set, int32_t series) {
    std::vector<uint8_t> data;
    std::vector<uint8_t> list;
    putVoiceWord(list, kVoicesPerDemoSeries);
    for (int32_t k = 0; k < kVoicesPerDemoSeries; ++k) {
        const uint32_t size = 64u * uint32_t(k + 1);
        putVoiceWord(list, size);
        putVoiceWord(list, uint32_t(data.size()));
        data.insert(data.end(), size, uint8_t(series * 1000 + k));
    }
    const std::string number = series == 0 ? "0000" : std::to_string(series * 1000);
    const std::string base = std::string(kVoiceFolder) + "Series" + number;
    set.addFile(kVoiceArchive, base + ".fp", data);
    set.addFile(kVoiceArchive, base + ".fpl", list);
}

} // namespace

void writeVoiceSeries(DemoDataSet& set) {
    addDemoSeries(set, 0);
    addDemoSeries(set, 1);
}

} // namespace demodata
