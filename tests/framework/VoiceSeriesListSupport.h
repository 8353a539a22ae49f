// Writes voice series list files (".fpl"): a u32 count, then {size, offset} pairs, little-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "ambrix/sound/AXVoicePlayer.h"

namespace voicetest {

// count is written as given, so a test can make it disagree with the entries.
inline std::vector<uint8_t> seriesList(const std::vector<ambrix::VoiceListEntry>& entries, uint32_t count) {
    std::vector<uint8_t> bytes;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    put(count);
    for (const ambrix::VoiceListEntry& e : entries) {
        put(e.size);
        put(e.offset);
    }
    return bytes;
}

} // namespace voicetest
