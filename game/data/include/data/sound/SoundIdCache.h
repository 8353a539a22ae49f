// The sound tables' cache of recently resolved sound ids: three rows of eight ids and two flags.
// Every id starts at -1 (none) and both flags clear.
#pragma once

#include <cstdint>

struct SoundIdCache {
    static constexpr int kRowCount = 3;
    static constexpr int kIdsPerRow = 8;
    static constexpr int32_t kNoId = -1;

    int32_t ids[kRowCount][kIdsPerRow] = {{kNoId, kNoId, kNoId, kNoId, kNoId, kNoId, kNoId, kNoId},
                                          {kNoId, kNoId, kNoId, kNoId, kNoId, kNoId, kNoId, kNoId},
                                          {kNoId, kNoId, kNoId, kNoId, kNoId, kNoId, kNoId, kNoId}};
    uint8_t flags[2] = {};
};

// The process-wide cache.
SoundIdCache& soundIdCache();
