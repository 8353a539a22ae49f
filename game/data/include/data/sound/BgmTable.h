// The music table: BGM ids 0 to 69, each with the stream file that plays, the alternative path
// the lookup by name searches, and the base volume multiplied into the channel when it starts.
// Several ids share one file and a tag need not match its file; ids are the contract with data and
// save files. Constant, so readable from any thread.
#pragma once

#include <cstdint>

namespace SoundUtil {

inline constexpr int32_t kBgmCount = 70;
inline constexpr int32_t kBgmNone = -1;
// "BGM_DUMMY01": a silent placeholder some data names.
inline constexpr int32_t kBgmDummy = 69;

struct BgmRow {
    const char* streamPath; // "DISC:Sound/BGM/" + file + ".vvs"
    const char* altPath;    // "DISC:Sound/BGM/" + file + ".cmp"; only searched by name
    float baseVolume;
};

// The row of an id, null outside 0..69.
const BgmRow* getBgmRow(int32_t id);
bool isDummyBgm(int32_t id);
// The first id whose alternative path contains name; -1 when none does (or name is null).
int32_t findBgmByName(const char* name);

} // namespace SoundUtil
