// The flat calls of the track player: creation in caller memory, the short play forms, the id and
// mask forms of the per-track settings, and the call log.
#include <new>

#include "SoundCallSupport.h"
#include "vxsl/streams/CVxslTrackPlayer.h"
#include "vxsl/calls/SoundCalls.h"

using vxsl::logged;

namespace {

// 0x78 is 0x08 + 0x10 + 0x20 + 0x40, one flag for each of the four settings. widenTrackPlay ORs
// them in because a short structure carries these settings every time, so they count as given
// whatever option bits the caller passes.
constexpr uint32_t kShortPlayGiven = 0x78; // volume B, pitch, send level and cutoff

// Rounds the object size up so that the work memory placed right behind the object starts aligned
// too. The mask needs a power of two: with an alignment of 16, a size of 100 gives (100 + 15) &
// ~15 = 112. The size query and the creation must both use this figure, or the work area would run
// past the end of a block of the queried size.
size_t trackPlayerObjectSize() {
    return (sizeof(CVxslTrackPlayer) + vxsl::kCallerMemoryAlignment - 1) & ~size_t(vxsl::kCallerMemoryAlignment - 1);
}

// Shared by the 2D and the 3D short form, whose full structures both convert to
// S_TRACK_PLAY_COMMON. It writes just the common part; the caller still has to fill in the pan or
// the position fields before passing the structure on.
template <class Short> void widenTrackPlay(const Short& in, S_TRACK_PLAY_COMMON* out) {
    out->playOptions = in.playOptions | kShortPlayGiven;
    out->outputBus = in.outputBus;
    out->startValue = in.startValue;
    out->fadeInTime = in.fadeInTime;
    // The short structures have no curve to copy, so a fixed one is set rather than leaving the
    // field to the declaration of the caller's local.
    out->fadeInCurve = 0;
    out->volumeB = in.volumeB;
    out->pitch = in.pitch;
    out->sendLevel = in.sendLevel;
    out->cutoff = in.cutoff;
}

// The part of the log entry that 2D and 3D plays share; the callers push their own values behind
// these seven. A double holds whole numbers exactly up to 2^53, so a larger offset would be
// rounded in the log, while the play itself still gets all 64 bits.
vxsl::SoundCallArgs trackPlayArgs(uint32_t mask, uint64_t offset, const S_TRACK_PLAY_COMMON& p) {
    return {double(mask), double(offset), p.volumeB, p.pitch, p.sendLevel, double(p.cutoff), double(p.fadeInTime)};
}

} // namespace

// A null description gives 0 rather than a size. Otherwise the result is the smallest memorySize
// that vxslTrackPlayerCreate accepts for the same description.
size_t vxslTrackPlayerGetMemorySize(const S_TRACK_PLAYER_DESC* desc) {
    if (desc == nullptr)
        return 0;
    return trackPlayerObjectSize() + CVxslTrackPlayer::workSize(*desc);
}

int32_t vxslTrackPlayerCreate(CVxslTrackPlayer** out, CVxslDeviceCore* device, const S_TRACK_PLAYER_DESC* desc,
                              void* memory, size_t memorySize) {
    constexpr const char* kName = "vxslTrackPlayerCreate";
    if (out == nullptr)
        return logged(kName, device, {}, VXSL_E_ARGUMENT);
    *out = nullptr;
    // The order of these tests matters: desc is known to be non-null before the size query and the
    // log arguments read it. The output pointer has already been cleared, so a failure from here
    // on leaves the caller with null. Failures are logged against the device because there is no
    // player to name.
    if (device == nullptr || desc == nullptr || memory == nullptr || memorySize < vxslTrackPlayerGetMemorySize(desc) ||
        reinterpret_cast<uintptr_t>(memory) % vxsl::kCallerMemoryAlignment != 0)
        return logged(kName, device, {}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {double(desc->trackCount), double(desc->bufferSize)};
    // The player is built at the very start of the block, so its address is the block's address.
    // The work area follows at the rounded object size and thereby keeps the alignment tested
    // above.
    CVxslTrackPlayer* player = new (memory) CVxslTrackPlayer(device);
    const uintptr_t work = reinterpret_cast<uintptr_t>(memory) + trackPlayerObjectSize();
    const int32_t status = player->initialize(*desc, reinterpret_cast<void*>(work));
    if (status != VXSL_OK) {
        // The half-built player is ended here, so the caller is left with plain memory to free or
        // use again. The block itself stays the caller's, which is why the destructor is called
        // directly and nothing is deleted.
        player->~CVxslTrackPlayer();
        return logged(kName, device, args, status);
    }
    *out = player;
    return logged(kName, player, args, VXSL_OK);
}

// The call is logged before the null test, so a release of null shows up in the log as well.
// release() has to run while the object is still alive, hence before the destructor. The returned
// pointer is merely the address of the caller's block, ready to be freed, and must not be used as
// a player again.
CVxslTrackPlayer* vxslTrackPlayerRelease(CVxslTrackPlayer* player) {
    vxsl::recordSoundCall("vxslTrackPlayerRelease", player, {}, 0);
    if (player == nullptr)
        return nullptr;
    player->release();
    player->~CVxslTrackPlayer();
    return player;
}

CVxslTrackPlayer* vxslTrackPlayerDestroy(CVxslTrackPlayer* player) {
    vxsl::recordSoundCall("vxslTrackPlayerDestroy", player, {}, 0);
    player->~CVxslTrackPlayer();
    return player;
}

// This and the two status queries below are not written to the call log. The slot and the error
// code share the return value, so the caller has to test for the error before using it as a slot.
int32_t vxslTrackPlayerGetSlot(CVxslTrackPlayer* player) {
    return player != nullptr ? player->getSlot() : VXSL_E_ARGUMENT;
}

int32_t vxslTrackPlayerGetTrackStatus(CVxslTrackPlayer* player, uint32_t id, S_STREAM_STATUS* status, float* level) {
    return player != nullptr ? player->getStatusById(id, status, level) : VXSL_E_ARGUMENT;
}

int32_t vxslTrackPlayerGetTrackStatusByIndex(CVxslTrackPlayer* player, uint32_t track, S_STREAM_STATUS* status,
                                             float* level) {
    return player != nullptr ? player->getStatusByIndex(track, status, level) : VXSL_E_ARGUMENT;
}

// play is tested first because building the log arguments dereferences it. The play2D call is
// itself an argument of logged, so the sound has been started or refused, and the status is known,
// before the entry is written.
int32_t vxslTrackPlayerPlay(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                            const S_TRACK_PLAY* play, uint32_t* id) {
    if (player == nullptr || play == nullptr)
        return logged("vxslTrackPlayerPlay", player, {double(mask)}, VXSL_E_ARGUMENT);
    vxsl::SoundCallArgs args = trackPlayArgs(mask, offset, *play);
    args.push(play->pan);
    return logged("vxslTrackPlayerPlay", player, args, player->play2D(mask, file, offset, *play, id));
}

// Goes through the full form, so a short play is logged under vxslTrackPlayerPlay; just a null
// play is logged under the short name. A null player is left for the full form to refuse.
int32_t vxslTrackPlayerPlaySimple(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                                  const S_TRACK_PLAY_SHORT* play, uint32_t* id) {
    if (play == nullptr)
        return logged("vxslTrackPlayerPlaySimple", player, {double(mask)}, VXSL_E_ARGUMENT);
    S_TRACK_PLAY full;
    widenTrackPlay(*play, &full);
    full.pan = play->pan;
    return vxslTrackPlayerPlay(player, mask, file, offset, &full, id);
}

int32_t vxslTrackPlayerPlay3d(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                              const S_TRACK_PLAY_3D* play, uint32_t* id) {
    if (player == nullptr || play == nullptr)
        return logged("vxslTrackPlayerPlay3d", player, {double(mask)}, VXSL_E_ARGUMENT);
    vxsl::SoundCallArgs args = trackPlayArgs(mask, offset, *play);
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it. Five values follow the shared seven; the fourth position component is not logged.
    for (double v : {double(play->position[0]), double(play->position[1]), double(play->position[2]),
                     double(play->minDistance), double(play->maxDistance)})
        args.push(v);
    return logged("vxslTrackPlayerPlay3d", player, args, player->play3D(mask, file, offset, *play, id));
}

int32_t vxslTrackPlayerPlay3dSimple(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                                    const S_TRACK_PLAY_3D_SHORT* play, uint32_t* id) {
    if (play == nullptr)
        return logged("vxslTrackPlayerPlay3dSimple", player, {double(mask)}, VXSL_E_ARGUMENT);
    S_TRACK_PLAY_3D full;
    widenTrackPlay(*play, &full);
    // The vectors are four floats wide and are copied whole, including the fourth component that
    // the log leaves out.
    for (int i = 0; i < 4; ++i) {
        full.position[i] = play->position[i];
        full.velocity[i] = play->velocity[i];
    }
    full.minDistance = play->minDistance;
    full.maxDistance = play->maxDistance;
    full.extra[0] = play->extra[0];
    full.extra[1] = play->extra[1];
    return vxslTrackPlayerPlay3d(player, mask, file, offset, &full, id);
}

// Both forms of one per-track call: the mask form under the plain name, the id form with ById.
#define VXSL_TRACK_CALLS(plain, call, ...)                                                                       \
    if (player == nullptr)                                                                                       \
        return logged(plain, player, {double(key), __VA_ARGS__}, VXSL_E_ARGUMENT);                               \
    return logged(plain, player, {double(key), __VA_ARGS__}, player->call)

// The macro relies on the parameters being named player and key. The leading flag tells the
// player's method how to read key: false as a track mask, true as an id. The method call is not
// evaluated for a null player, yet the refused call is still logged with its key and arguments.
int32_t vxslTrackPlayerSetVolume(CVxslTrackPlayer* player, uint32_t key, float volume) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetVolume", setVolume(false, key, volume), volume);
}
int32_t vxslTrackPlayerSetVolumeById(CVxslTrackPlayer* player, uint32_t key, float volume) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetVolumeById", setVolume(true, key, volume), volume);
}
int32_t vxslTrackPlayerFadeVolume(CVxslTrackPlayer* player, uint32_t key, float volume, uint32_t ms) {
    VXSL_TRACK_CALLS("vxslTrackPlayerFadeVolume", fadeVolume(false, key, volume, ms), volume, double(ms));
}
int32_t vxslTrackPlayerFadeVolumeById(CVxslTrackPlayer* player, uint32_t key, float volume, uint32_t ms) {
    VXSL_TRACK_CALLS("vxslTrackPlayerFadeVolumeById", fadeVolume(true, key, volume, ms), volume, double(ms));
}
int32_t vxslTrackPlayerSetPitch(CVxslTrackPlayer* player, uint32_t key, float octaves, uint32_t ms) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetPitch", setPitch(false, key, octaves, ms), octaves, double(ms));
}
int32_t vxslTrackPlayerSetPitchById(CVxslTrackPlayer* player, uint32_t key, float octaves, uint32_t ms) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetPitchById", setPitch(true, key, octaves, ms), octaves, double(ms));
}
int32_t vxslTrackPlayerSetPan(CVxslTrackPlayer* player, uint32_t key, float pan) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetPan", setPan(false, key, pan), pan);
}
int32_t vxslTrackPlayerSetPanById(CVxslTrackPlayer* player, uint32_t key, float pan) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetPanById", setPan(true, key, pan), pan);
}
// A null position is logged as zeros, while the pointer itself goes on to set3d as it came. The id
// form below logs just the key and which.
int32_t vxslTrackPlayerSet3d(CVxslTrackPlayer* player, uint32_t key, const float* position, const float* velocity,
                             uint32_t which) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSet3d", set3d(false, key, position, velocity, which), double(which),
                     position != nullptr ? position[0] : 0.0, position != nullptr ? position[1] : 0.0,
                     position != nullptr ? position[2] : 0.0);
}
int32_t vxslTrackPlayerSet3dById(CVxslTrackPlayer* player, uint32_t key, const float* position,
                                 const float* velocity, uint32_t which) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSet3dById", set3d(true, key, position, velocity, which), double(which));
}
// Of the filter, the log gets the index alone; the description is handed on unread, so setFilter
// sees a null pointer as it is.
int32_t vxslTrackPlayerSetFilter(CVxslTrackPlayer* player, uint32_t key, uint32_t index, const S_FILTER_DESC* desc) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetFilter", setFilter(false, key, index, desc), double(index));
}
int32_t vxslTrackPlayerSetFilterById(CVxslTrackPlayer* player, uint32_t key, uint32_t index,
                                     const S_FILTER_DESC* desc) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetFilterById", setFilter(true, key, index, desc), double(index));
}
int32_t vxslTrackPlayerSetFilters(CVxslTrackPlayer* player, uint32_t key, uint32_t count,
                                  const S_FILTER_DESC* descs) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetFilters", setFilters(false, key, count, descs), double(count));
}
int32_t vxslTrackPlayerSetFiltersById(CVxslTrackPlayer* player, uint32_t key, uint32_t count,
                                      const S_FILTER_DESC* descs) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetFiltersById", setFilters(true, key, count, descs), double(count));
}
int32_t vxslTrackPlayerSetLowPass(CVxslTrackPlayer* player, uint32_t key, uint32_t hz) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetLowPass", setLowPass(false, key, hz), double(hz));
}
int32_t vxslTrackPlayerSetLowPassById(CVxslTrackPlayer* player, uint32_t key, uint32_t hz) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetLowPassById", setLowPass(true, key, hz), double(hz));
}
int32_t vxslTrackPlayerSetHighPass(CVxslTrackPlayer* player, uint32_t key, uint32_t hz) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetHighPass", setHighPass(false, key, hz), double(hz));
}
int32_t vxslTrackPlayerSetHighPassById(CVxslTrackPlayer* player, uint32_t key, uint32_t hz) {
    VXSL_TRACK_CALLS("vxslTrackPlayerSetHighPassById", setHighPass(true, key, hz), double(hz));
}
// Method and parameter share the name pause: after player-> it is the method, elsewhere in the
// line it is the int32_t argument.
int32_t vxslTrackPlayerPause(CVxslTrackPlayer* player, uint32_t key, int32_t pause, uint32_t ms) {
    VXSL_TRACK_CALLS("vxslTrackPlayerPause", pause(false, key, pause, ms), double(pause), double(ms));
}
int32_t vxslTrackPlayerPauseById(CVxslTrackPlayer* player, uint32_t key, int32_t pause, uint32_t ms) {
    VXSL_TRACK_CALLS("vxslTrackPlayerPauseById", pause(true, key, pause, ms), double(pause), double(ms));
}
int32_t vxslTrackPlayerStop(CVxslTrackPlayer* player, uint32_t key, uint32_t ms, int32_t mode) {
    VXSL_TRACK_CALLS("vxslTrackPlayerStop", stop(false, key, ms, mode), double(ms), double(mode));
}
int32_t vxslTrackPlayerStopById(CVxslTrackPlayer* player, uint32_t key, uint32_t ms, int32_t mode) {
    VXSL_TRACK_CALLS("vxslTrackPlayerStopById", stop(true, key, ms, mode), double(ms), double(mode));
}

#undef VXSL_TRACK_CALLS

// There is no key here, and the macro above would log one first, so the null test and both log
// lines are written out.
int32_t vxslTrackPlayerFadeMaster(CVxslTrackPlayer* player, float level, uint32_t ms) {
    if (player == nullptr)
        return logged("vxslTrackPlayerFadeMaster", player, {level, double(ms)}, VXSL_E_ARGUMENT);
    return logged("vxslTrackPlayerFadeMaster", player, {level, double(ms)}, player->fadeMaster(level, ms));
}
