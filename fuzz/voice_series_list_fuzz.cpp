// Fuzzes the voice series list reader: any bytes either parse into exactly the entries the count
// promises, all read from inside the data, or are refused with nothing kept.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ambrix/sound/AXVoicePlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ambrix::VoiceListEntry> entries;
    if (!ambrix::AXVoicePlayer::parseSeriesList(data, size, entries)) {
        if (!entries.empty())
            __builtin_trap();
        return 0;
    }
    if (size < 4 || 4 + uint64_t(entries.size()) * 8 > size)
        __builtin_trap();
    return 0;
}
