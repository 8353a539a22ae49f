// The constant kind, source, streamed-slot and environment-slot tables of the sound effects, and
// the run table computed from the kinds at start-up.
#include "data/sound/SeTable.h"

#include <array>
#include <cstdio>
#include <string>

namespace SoundUtil {

namespace {

// First id of each kind; the kinds run in ascending order over the ids.
constexpr int32_t kKindStarts[kSeKindCount] = {0, 128, 256, 384, 784, 840};

// Gives each id the last kind whose start is not above it, which works only while kKindStarts
// ascends. Id 300 passes the starts 0, 128 and 256 but not 384, so it ends as kind 2.
constexpr std::array<int8_t, kSeIdCount> makeKinds() {
    std::array<int8_t, kSeIdCount> kinds{};
    for (int32_t id = 0; id < kSeIdCount; ++id) {
        int8_t kind = 0;
        for (int32_t k = 0; k < kSeKindCount; ++k)
            if (id >= kKindStarts[k])
                kind = static_cast<int8_t>(k);
        kinds[static_cast<size_t>(id)] = kind;
    }
    return kinds;
}

// Worked out at compile time, so the lookup is a plain array read and is ready before any start-up
// code runs.
constexpr std::array<int8_t, kSeIdCount> kKinds = makeKinds();

// The row number is the kind, so the rows must stay in the order of kKindStarts. loadSeBanks opens
// only the rows marked kSeLoadAtStartup, here the first three; the paths in the other rows are not
// opened by it.
constexpr SeSource kSources[kSeKindCount] = {
    {"DISC:Sound/SE/bank_se.wh2", "DISC:Sound/SE/bank_se.wb2", kSeLoadAtStartup},
    {"DISC:Sound/SE/bank_se02.wh2", "DISC:Sound/SE/bank_se02.wb2", kSeLoadAtStartup},
    {"DISC:Sound/SE/bank_se03.wh2", "DISC:Sound/SE/bank_se03.wb2", kSeLoadAtStartup},
    {"DISC:Sound/SE/sse.g1l", "", kSeLoadStreamList},
    {"DISC:Sound/SE/.g1l", "", kSeLoadEnvList},
    {"DISC:Sound/SE/.wh2", "DISC:Sound/SE/.wb2", kSeLoadOnDemand},
};

// The slot is written out because the list has a gap: it jumps from 91 to 200.
struct NamedSlot {
    int16_t slot;
    const char* name;
};

// Streamed effects by slot; every slot not listed is empty. Slots 3, 7, 22 and 72 carry names of
// the same pattern chosen for this build (the boss attack sounds and one further effect).
constexpr NamedSlot kStreamNames[] = {
    {0, "000_SHOE_RACK_CLOSE"}, {1, "001_ANGER_AURA01"}, {2, "002_AWAKENING01"}, {3, "003_BOSS_ATTACK01"},
    {4, "004_DIVE"}, {5, "005_ENEMY_ATTACK"}, {6, "006_JUMP_FAST"}, {7, "007_BOSS_ATTACK02"},
    {8, "008_SWORD"}, {9, "009_FRAGMENT01"}, {10, "010_FRAGMENT02"}, {11, "011_CHIME"},
    {12, "012_DOOR_OPEN"}, {13, "013_CHOKE"}, {14, "014_HANDCRAPS01"}, {15, "015_SIT"},
    {16, "016_TINNITUS"}, {17, "017_RAISING_HAND"}, {18, "018_DOOR_CLOSE"}, {19, "019_STAIRS"},
    {20, "020_ROOFTOP_DOOR_CLOSE"}, {21, "021_WIND01"}, {22, "022_BOSS_ATTACK03"}, {23, "023_GRAVEL"},
    {24, "024_EARTHQUAKE01"}, {25, "025_FLASHBACK01"}, {26, "026_FLASHBACK02"}, {27, "027_BED"},
    {28, "028_CLOTH"}, {29, "029_DOWN01"}, {30, "030_FRAGMENT03"}, {31, "031_EARTHQUAKE02"},
    {32, "032_WATER01"}, {33, "033_WATER02"}, {34, "034_RING"}, {35, "035_SWIM01"},
    {36, "036_RING_SHINE"}, {37, "037_WATER03"}, {38, "038_WATER04"}, {39, "039_SHOWER"},
    {40, "040_SWIM02"}, {41, "041_DESK"}, {42, "042_CAR_ENGINE"}, {43, "043_CAR_DOOR_OPEN"},
    {44, "044_CAR_LEAVE"}, {45, "045_DOWN02"}, {46, "046_APP01"}, {47, "047_APP02"},
    {48, "048_APP03"}, {49, "049_COSME"}, {50, "050_COLLISION"}, {51, "051_RUN_AWAY"},
    {52, "052_COME"}, {53, "053_NOIZ01"}, {54, "054_LUNCHBOX"}, {55, "055_PIANO"},
    {56, "056_DRAG"}, {57, "057_FUTON"}, {58, "058_CLOCK"}, {59, "059_HANDCRAPS02"},
    {60, "060_WIND02"}, {61, "061_BOOK_PAGE"}, {62, "062_APP04"}, {63, "063_APP05"},
    {64, "064_BOOK_OPEN"}, {65, "065_ANGER_AURA02"}, {66, "066_ANGER_AURA03"}, {67, "067_FRAGMENT04"},
    {68, "068_FRAGMENT05"}, {69, "069_COMMON_IN"}, {70, "070_MONSTER"}, {71, "071_EAT"},
    {72, "072_EFFECT01"}, {73, "073_BREATH"}, {74, "074_DOWN03"}, {75, "075_NOIZ02"},
    {76, "076_WATERDROP"}, {77, "077_AWAKENING02"}, {78, "078_AWAKENING_RETURN"}, {79, "079_AURA_EFF"},
    {80, "080_MONSTER_VOICE"}, {81, "081_BEAM01"}, {82, "082_BEAM02"}, {83, "083_POWER_UP"},
    {84, "084_DOORBELL"}, {85, "085_DOOR_ROOM_OPEN"}, {86, "086_DOOR_ROOM_CLOSE"}, {87, "087_ANNOUNCE"},
    {88, "088_RUN_SOLO"}, {89, "089_TRANS"}, {90, "090_UFO"}, {91, "091_LOVE"},
    {200, "200_vivid_voice01"}, {201, "201_vivid_voice02"}, {202, "202_vivid_voice03"},
    {203, "203_ravevo_voice01"}, {204, "204_ravevo_voice02"}, {205, "205_ravevo_voice03"},
    {206, "206_tephereth_voice01"}, {207, "207_tephereth_voice02"}, {208, "208_tephereth_voice03"},
    {209, "209_rezuraz_voice01"}, {210, "210_rezuraz_voice02"}, {211, "211_rezuraz_voice03"},
};

// Fills the environment slots without a loop, 44 and 50 to 55, so that each slot has a name to
// print into its path.
constexpr const char* kDummyEnv = "zzz_dummy";

// Environment loops by slot. Slots 20 and 21 carry names of the same pattern chosen for this
// build (two school crowd loops).
constexpr const char* kEnvNames[kEnvSeSlotCount] = {
    "00_SCHOOL_CORRIDOR01", "01_SCHOOL_MEDICALOFFICE01", "02_HOME_BATHROOM01", "03_HOME_EVENING01",
    "04_HOME_DAYTIME01", "05_HOME_DAWN01", "06_HOME_QUIET01", "07_SCHOOL_TEACHERROOM01",
    "08_SCHOOL_CONFERENCE_INDOOR01", "09_SCHOOL_CONFERENCE_INDOOR02", "10_SCHOOL_USUALLY01",
    "11_SCHOOL_BREAK_AM01", "12_SCHOOL_BREAK_PM01", "13_SCHOOL_BREAK_AFTER01", "14_SCHOOL_BREAK_LUNCH01",
    "15_SCHOOL_BREAK_QUIET01", "16_SCHOOL_BREAK_AFTER02", "17_SCHOOL_BREAK_PREPARATION01",
    "18_SCHOOL_CLASSWORK01", "19_SCHOOL_ACCIDENT01", "20_SCHOOL_CROWD01", "21_SCHOOL_CROWD02",
    "22_SCHOOL_SHOEBOX01", "23_SCHOOL_SHOEBOX02", "24_SCHOOL_ROOFTOP01", "25_SCHOOL_ROOFTOP02",
    "26_SCHOOL_OUTDOORS01", "27_SCHOOL_OUTDOORS02", "28_SCHOOL_OUTDOORS03", "29_SCHOOL_SWIMMINGPOOL01",
    "30_SCHOOL_TENNISCOURT01", "31_SCHOOL_GROUND_CLUB01", "32_KARAOKE_INDOORS01", "33_CAFE01",
    "34_GAME_CENTER01", "35_SEASIDE01", "36_SPA01", "37_REISURE_LAND01", "38_RAIN_OUTSIDE01",
    "39_RAIN_OUTSIDE02", "40_RAIN_SCHOOL01", "41_RAIN_SCHOOL02", "42_RAIN_SCHOOL03", "43_RAIN_SCHOOL04",
    kDummyEnv, "45_ura01ENV", "46_ura02ENV", "47_ura03ENV", "48_ura04ENV", "49_ura05ENV",
    kDummyEnv, kDummyEnv, kDummyEnv, kDummyEnv, kDummyEnv, kDummyEnv,
};

// Fixed buffers: the paths are built on first use, while the framework heaps exist, and kept
// until the process ends, after the heaps are gone.
constexpr size_t kSePathCapacity = 64;
// Zeroed on creation, so a slot that no name is written to reads as an empty string.
template <size_t N> struct PathSet {
    char paths[N][kSePathCapacity] = {};
};

// The set is built by the first call and the same one is returned from then on, so pointers into
// it stay valid and callers may keep them without copying.
const PathSet<kStreamSeSlotCount>& streamPaths() {
    static const PathSet<kStreamSeSlotCount> set = [] {
        PathSet<kStreamSeSlotCount> s;
        // Each name lands at its own slot number, not at its place in the list: slot 12 becomes
        // "RES:Sound/SE/stream/012_DOOR_OPEN.vvs". snprintf cuts a path after 63 characters, which
        // leaves 39 for a name here.
        for (const NamedSlot& named : kStreamNames)
            std::snprintf(s.paths[static_cast<size_t>(named.slot)], kSePathCapacity, "RES:Sound/SE/stream/%s.vvs",
                          named.name);
        return s;
    }();
    return set;
}

const PathSet<kEnvSeSlotCount>& envPaths() {
    static const PathSet<kEnvSeSlotCount> set = [] {
        PathSet<kEnvSeSlotCount> s;
        // Environment names are stored by position, so inserting one in the middle of kEnvNames
        // would shift the slot of every loop after it.
        for (size_t i = 0; i < kEnvSeSlotCount; ++i)
            std::snprintf(s.paths[i], kSePathCapacity, "RES:Sound/SE/env/%s.vvs", kEnvNames[i]);
        return s;
    }();
    return set;
}

// First id of each kind, with -1 for a kind whose start has not been computed.
int32_t g_runTable[kSeKindCount] = {-1, -1, -1, -1, -1, -1};

} // namespace

// The bounds test comes before the array read, so any integer may be passed; an id outside the
// table gives -1.
int32_t getSeKind(int32_t id) { return id >= 0 && id < kSeIdCount ? kKinds[static_cast<size_t>(id)] : -1; }

// A kind out of range gets the row of kSeKindOnDemandBank, so the reference is valid for any
// argument.
const SeSource& getSeSource(int32_t kind) {
    return kSources[kind >= 0 && kind < kSeKindCount ? kind : kSeKindOnDemandBank];
}

// An empty string means either a slot out of range or a slot that has no name in kStreamNames.
const char* getStreamSePath(int32_t slot) {
    return slot >= 0 && slot < kStreamSeSlotCount ? streamPaths().paths[static_cast<size_t>(slot)] : "";
}

// Unlike the streamed slots, an unused slot within the range still answers with a path, the one
// made from the dummy name.
const char* getEnvSePath(int32_t slot) {
    return slot >= 0 && slot < kEnvSeSlotCount ? envPaths().paths[static_cast<size_t>(slot)] : "";
}

// May be called again: the table is reset first, so no start from an earlier call can survive.
void computeSeRunTable() {
    for (int32_t& start : g_runTable)
        start = -1;
    // No kind equals -1, so id 0 counts as a change and records the start of kind 0.
    int32_t previous = -1;
    for (int32_t id = 0; id < kSeIdCount; ++id) {
        const int32_t kind = kKinds[static_cast<size_t>(id)];
        // A start is written where the kind differs from that of the id before: 0 for kind 0, 128
        // for kind 1, 256 for kind 2. This relies on each kind being one unbroken run; a second
        // run of the same kind would overwrite the first start.
        if (kind != previous)
            g_runTable[kind] = id;
        previous = kind;
    }
}

// Gives -1 both for a kind out of range and before computeSeRunTable has run.
int32_t getSeRunStart(int32_t kind) { return kind >= 0 && kind < kSeKindCount ? g_runTable[kind] : -1; }

// Turns an id into its number within its kind, which serves as the cue of a bank or the slot of a
// stream. Id 390 is of kind 3, which starts at 384, so it is streamed slot 6.
int32_t getLocalIndex(int32_t id) {
    const int32_t kind = getSeKind(id);
    if (kind < 0)
        return -1;
    const int32_t start = g_runTable[kind];
    // Without a computed start the id is returned unchanged, so the answer depends on
    // computeSeRunTable having run.
    return start < 0 ? id : id - start;
}

} // namespace SoundUtil
