// The 70 rows of the music table.
#include "data/sound/BgmTable.h"

#include <cstring>

namespace SoundUtil {

namespace {

// Adjacent literals join at compile time, so file must be a string literal. "bt_ex01" gives
// "DISC:Sound/BGM/bt_ex01.vvs" and "DISC:Sound/BGM/bt_ex01.cmp".
#define BGM_ROW(file, volume) {"DISC:Sound/BGM/" file ".vvs", "DISC:Sound/BGM/" file ".cmp", volume}

// BgmRequest::play hands a row's volume to the player as the caller volume once the stream has
// been accepted. Changing one of these constants changes every row that uses it.
constexpr float kTitle = 0.7f;
constexpr float kBattle = 0.45f;
// Used by the _b and _c rows of each boss, while the _a rows take kBattle: 0.45 first, then 0.48.
constexpr float kBossPhase = 0.48f;
constexpr float kEvent = 0.6f;
constexpr float kSchool = 0.57f;
constexpr float kOtherSide = 0.48f;
constexpr float kSystem = 0.5f;
constexpr float kDummy = 0.85f;

// A row's position is its music id, so inserting or moving a row changes the ids after it. Several
// ids share one file, as 14 and 49 do with "fm_ura01", yet differ in volume: 0.6 and 0.48. The
// rows must fill all of kBgmCount, since a row left out at the end would have null paths for
// findBgmByName to search.
constexpr BgmRow kRows[kBgmCount] = {
    BGM_ROW("sy_title01", kTitle),
    BGM_ROW("bt_normal04", kBattle),
    BGM_ROW("bt_normal03", kBattle),
    BGM_ROW("bt_qboss01", kBattle),
    BGM_ROW("bt_ex01", kBattle),
    BGM_ROW("bt_normal01", kBattle),
    BGM_ROW("ev_01", kEvent), // 6
    BGM_ROW("ev_02", kEvent),
    BGM_ROW("ev_03", kEvent),
    BGM_ROW("ev_04", kEvent),
    BGM_ROW("ev_05", kEvent),
    BGM_ROW("ev_06", kEvent),
    BGM_ROW("ev_07", kEvent),
    BGM_ROW("ev_08", kEvent),
    BGM_ROW("fm_ura01", kEvent), // 14
    BGM_ROW("ev_10", kEvent),
    BGM_ROW("fm_ura01", kEvent),
    BGM_ROW("fm_ura01", kEvent),
    BGM_ROW("ev_13", kEvent), // 18
    BGM_ROW("fm_ura01", kEvent),
    BGM_ROW("fm_ura01", kEvent),
    BGM_ROW("fm_ura01", kEvent),
    BGM_ROW("ev_17", kEvent), // 22
    BGM_ROW("fm_ura01", kEvent),
    BGM_ROW("ev_19", kEvent),
    BGM_ROW("fm_ura01", kEvent),
    BGM_ROW("ev_21", kEvent), // 26
    BGM_ROW("fm_ura01", kEvent),
    BGM_ROW("ev_23", kEvent),
    BGM_ROW("fm_ura01", kEvent),
    BGM_ROW("bt_boss01_a", kBattle), // 30
    BGM_ROW("bt_boss01_b", kBossPhase),
    BGM_ROW("bt_boss01_c", kBossPhase),
    BGM_ROW("bt_boss02_a", kBattle),
    BGM_ROW("bt_boss02_b", kBossPhase),
    BGM_ROW("bt_boss02_c", kBossPhase),
    BGM_ROW("bt_boss03_a", kBattle),
    BGM_ROW("bt_boss03_b", kBossPhase),
    BGM_ROW("bt_boss03_c", kBossPhase),
    BGM_ROW("bt_boss04_a", kBattle),
    BGM_ROW("bt_boss04_b", kBossPhase),
    BGM_ROW("bt_boss04_c", kBossPhase),
    BGM_ROW("bt_boss05_a", kBattle),
    BGM_ROW("bt_boss05_b", kBossPhase),
    BGM_ROW("bt_boss05_c", kBossPhase),
    BGM_ROW("fm_school01", kSchool), // 45
    BGM_ROW("fm_school02", kSchool),
    BGM_ROW("fm_school03", kSchool),
    BGM_ROW("fm_school03", kSchool),
    BGM_ROW("fm_ura01", kOtherSide), // 49
    BGM_ROW("fm_ura02", kOtherSide),
    BGM_ROW("fm_ura03", kOtherSide),
    BGM_ROW("fm_ura04", kOtherSide),
    BGM_ROW("fm_ura05", kOtherSide),
    BGM_ROW("fm_ura05", kOtherSide), // 54
    BGM_ROW("fm_ura05", kOtherSide),
    BGM_ROW("fm_ura05", kOtherSide),
    BGM_ROW("fm_ura05", kOtherSide),
    BGM_ROW("sy_btwin01", kSystem), // 58
    BGM_ROW("sy_btwin02", kSystem),
    BGM_ROW("sy_map01", kSystem),
    BGM_ROW("song_op01", kSystem),
    BGM_ROW("song_op02", kSystem),
    BGM_ROW("song_ed01", kSystem),
    BGM_ROW("me_trans01", kSystem), // 64
    BGM_ROW("me_trans02", kSystem),
    BGM_ROW("me_trans03", kSystem),
    BGM_ROW("sy_title02", kTitle), // 67
    BGM_ROW("ev_23eff", kTitle),
    BGM_ROW("dummy01", kDummy),
};

#undef BGM_ROW

} // namespace

// The pointer leads into the constant table and stays valid for the whole run. Id 69 gives the
// last row; -1 and 70 give null.
const BgmRow* getBgmRow(int32_t id) { return id >= 0 && id < kBgmCount ? &kRows[id] : nullptr; }

bool isDummyBgm(int32_t id) { return id == kBgmDummy; }

// Matches any part of the path, with case respected, and the lowest id wins: "fm_ura01" gives 14,
// never 49, and "bt_boss01" gives 30. A file shared by several ids therefore cannot be traced back
// to the later ones.
int32_t findBgmByName(const char* name) {
    if (name == nullptr)
        return kBgmNone;
    for (int32_t id = 0; id < kBgmCount; ++id)
        if (std::strstr(kRows[id].altPath, name) != nullptr)
            return id;
    return kBgmNone;
}

} // namespace SoundUtil
