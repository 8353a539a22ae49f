// The sound-effect table: ids 0 to 840 sorted into six kinds (three wave banks loaded at start-up,
// the streamed long effects, the environment loops and one bank nobody loads), the source of each
// kind, the paths of the streamed and environment slots, and the run table that gives each kind's
// first id so an id's local index inside its kind is id - first id.
#pragma once

#include <cstdint>

namespace SoundUtil {

inline constexpr int32_t kSeIdCount = 841;
inline constexpr int32_t kSeKindCount = 6;

enum SeKind : int32_t {
    kSeKindBank0 = 0,
    kSeKindBank1 = 1,
    kSeKindBank2 = 2,
    kSeKindStream = 3,
    kSeKindEnvironment = 4,
    kSeKindOnDemandBank = 5,
};

inline constexpr int32_t kStreamSeSlotCount = 400;
inline constexpr int32_t kEnvSeSlotCount = 56;

// How a kind's source gets its sounds.
enum SeLoadMode : int32_t {
    kSeLoadAtStartup = 0,
    kSeLoadStreamList = 1, // descriptive: streamed effects play from single files
    kSeLoadEnvList = 2,    // descriptive: environment loops play from single files
    kSeLoadOnDemand = 3,   // a bank nothing loads
};

struct SeSource {
    const char* headerPath;
    const char* dataPath;
    int32_t loadMode;
};

// The kind of an id, -1 outside 0..840.
int32_t getSeKind(int32_t id);
const SeSource& getSeSource(int32_t kind);
// "RES:Sound/SE/stream/NNN_NAME.vvs", or "" for an empty slot or one outside 0..399.
const char* getStreamSePath(int32_t slot);
// "RES:Sound/SE/env/NN_NAME.vvs", or "" outside 0..55.
const char* getEnvSePath(int32_t slot);

// Fills the run table from the kind table: the first id of each kind, -1 for a kind without ids.
void computeSeRunTable();
// The first id of a kind from the run table (-1 before the start-up computed it).
int32_t getSeRunStart(int32_t kind);
// id - the first id of its kind; the id itself while that first id is -1; -1 outside 0..840.
int32_t getLocalIndex(int32_t id);

} // namespace SoundUtil
