// Track player: short in-memory streams on up to four tracks, addressed by id or by track mask.
// The stand-in applies every request at once and keeps the per-track state a status query reads.
#include <cmath>
#include <new>

#include "SoundObjects.h"
#include "vxsl/SoundStandIn.h"

using vxsl::inUnit;
using vxsl::isPitch;
using vxsl::logged;

namespace {

// The low 8 bits of a track id hold the track index and the play's serial number sits above them,
// so serial 3 on track 2 gives (3 << 8) | 2 = 770.
constexpr uint32_t kTrackIndexBits = 8;
constexpr float kSmallestDistance = 1.17549e-37f;

// Reads four floats, so a position or velocity handed in must have four elements even though the
// call log shows only three.
bool finite4(const float* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
}

// The bound is above zero, so zero and negative distances fail along with NaN and the infinities.
bool validDistance(float value) {
    return std::isfinite(value) && value >= kSmallestDistance;
}

// Checks shared by the 2D and 3D plays.
bool validPlay(const S_TRACK_PLAY_COMMON& play) {
    // The range helpers use >= and <=, which are false for NaN, so a NaN volume, pitch or send
    // level is refused like an out-of-range one.
    return inUnit(play.volumeB) && isPitch(play.pitch) && inUnit(play.sendLevel) &&
           play.cutoff <= kVxslMaxCutoffHz && play.fadeInTime <= kVxslMaxFadeMs;
}

// Checks a play, picks a track of the mask, replaces what it played and starts the file on it;
// setup(track) then fills in what the 2D or 3D play adds. Records the call.
template <class Setup>
int32_t startPlay(const char* name, CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file,
                  uint64_t offset, const S_TRACK_PLAY_COMMON& play, bool valid, bool positional,
                  const vxsl::SoundCallArgs& args, uint32_t* id, Setup setup) {
    // These tests come before the lock because the mutex lives inside the player. A refused play
    // leaves the track and *id untouched.
    if (player == nullptr || file == nullptr || !valid || !validPlay(play))
        return logged(name, player, args, VXSL_E_ARGUMENT);
    // Held until return, so choosing a track, replacing its file and numbering the play count as
    // one step for other threads.
    std::lock_guard<std::mutex> guard(player->lock);
    // A file that is closed or not in memory gives the same -1 as a mask that matches no track, so
    // both end in VXSL_E_ARGUMENT.
    const int32_t index = file->isOpen() && file->isMemory() ? player->chooseTrack(mask) : -1;
    if (index < 0)
        return logged(name, player, args, VXSL_E_ARGUMENT);
    CVxslTrackPlayer::Track& track = player->tracks[index];
    // The new reference is taken before stopTrack drops the old one. When the same file is
    // restarted on its own track, the reverse order could release its last reference while it is
    // still needed.
    file->addRef();
    player->stopTrack(track);
    track.file = file;
    track.offset = offset;
    track.playing = true;
    track.paused = false;
    track.positional = positional;
    track.volume = play.volumeB;
    track.pitch = play.pitch;
    // Incremented before use, so the first play gets 1 and each later one a larger number.
    // chooseTrack compares these to find the track that started first.
    track.startOrder = ++player->startCounter;
    track.id = (player->nextSerial++ << kTrackIndexBits) | static_cast<uint32_t>(index);
    // Runs under the lock after the shared fields are set, so no status query can see a track with
    // its 2D or 3D part still missing.
    setup(track);
    if (id != nullptr)
        *id = track.id;
    return logged(name, player, args, VXSL_OK);
}

// Checks a per-track setting, applies it to every playing track of the mask and records the call.
template <class Apply>
int32_t maskSetting(const char* name, CVxslTrackPlayer* player, uint32_t mask, bool valid,
                    const vxsl::SoundCallArgs& args, Apply apply) {
    // The caller works out the range checks beforehand and passes the verdict in, so a bad value
    // is logged and refused before any track changes.
    if (player == nullptr || !valid)
        return logged(name, player, args, VXSL_E_ARGUMENT);
    std::lock_guard<std::mutex> guard(player->lock);
    // Idle tracks are skipped, and a mask that meets no playing track still answers VXSL_OK. The
    // apply callback runs with the lock held, so it must not call anything that takes the same
    // non-recursive mutex.
    for (uint32_t i = 0; i < player->trackCount; ++i)
        if (player->selected(mask, i) && player->tracks[i].playing)
            apply(player->tracks[i]);
    return logged(name, player, args, VXSL_OK);
}

} // namespace

// Call with the lock held. The first pass takes the lowest selected idle track; if there is none,
// the second takes the selected track that started earliest. With mask 6 and tracks 1 and 2
// playing with start orders 5 and 3, the answer is 2. The result is -1 only when the mask selects
// no existing track, such as mask 8 on a two-track player.
int32_t CVxslTrackPlayer::chooseTrack(uint32_t mask) const {
    for (uint32_t i = 0; i < trackCount; ++i)
        if (selected(mask, i) && !tracks[i].playing)
            return static_cast<int32_t>(i);
    // Starting at -1 lets the first selected track become the candidate before tracks[oldest] is
    // ever read.
    int32_t oldest = -1;
    for (uint32_t i = 0; i < trackCount; ++i)
        if (selected(mask, i) && (oldest < 0 || tracks[i].startOrder < tracks[oldest].startOrder))
            oldest = static_cast<int32_t>(i);
    return oldest;
}

// Call with the lock held. It gives back the one file reference the track holds and clears the
// pointer, so a second stop releases nothing. Volume, pitch and id stay, and a status query on a
// stopped track still reports its last volume and pitch.
void CVxslTrackPlayer::stopTrack(Track& track) {
    if (track.file != nullptr)
        track.file->release();
    track.file = nullptr;
    track.playing = false;
    track.paused = false;
}

// The size is the same for every description, so the argument is not read and may be null.
size_t vxslTrackPlayerGetMemorySize(const S_TRACK_PLAYER_DESC*) {
    return sizeof(CVxslTrackPlayer);
}

// Builds the player in memory supplied by the caller, who keeps owning that memory. After the
// first check *out is null on every failure path and is set only once registration has succeeded.
int32_t vxslTrackPlayerCreate(CVxslTrackPlayer** out, CVxslDeviceCore* device,
                              const S_TRACK_PLAYER_DESC* desc, void* memory, size_t memorySize) {
    if (out == nullptr)
        return logged("vxslTrackPlayerCreate", device, {}, VXSL_E_ARGUMENT);
    *out = nullptr;
    if (device == nullptr || desc == nullptr || memory == nullptr ||
        memorySize < vxslTrackPlayerGetMemorySize(desc))
        return logged("vxslTrackPlayerCreate", device, {}, VXSL_E_ARGUMENT);
    // The upper limit keeps every index below trackCount inside the fixed tracks array.
    if (desc->trackCount < 1 || desc->trackCount > CVxslTrackPlayer::kMaxTracks)
        return logged("vxslTrackPlayerCreate", device, {double(desc->trackCount)}, VXSL_E_ARGUMENT);
    CVxslTrackPlayer* player = new (memory) CVxslTrackPlayer(device);
    player->trackCount = desc->trackCount;
    // A negative result is both the failure sign and the error code handed back to the caller.
    const int32_t slot = device->registerTrackPlayer(player);
    if (slot < 0) {
        // The object was made with placement new, so only its destructor runs here; the memory
        // remains the caller's to free.
        player->~CVxslTrackPlayer();
        return logged("vxslTrackPlayerCreate", device, {double(desc->trackCount)}, slot);
    }
    player->slot = slot;
    *out = player;
    return logged("vxslTrackPlayerCreate", player, {double(desc->trackCount)}, VXSL_OK);
}

// Destroys the player but frees nothing. The returned address is the memory given at creation,
// ready for the caller to free. A null call is logged too, and answers null.
CVxslTrackPlayer* vxslTrackPlayerRelease(CVxslTrackPlayer* player) {
    vxsl::recordSoundCall("vxslTrackPlayerRelease", player, {}, 0);
    if (player == nullptr)
        return nullptr;
    // The registration made at creation is undone first, while the player is still whole.
    player->device->unregisterTrackPlayer(player);
    {
        // The inner block unlocks the mutex before the destructor runs, since destroying a locked
        // mutex is undefined. The loop covers the whole array; tracks past trackCount were never
        // started and hold no file, so stopping them changes nothing.
        std::lock_guard<std::mutex> guard(player->lock);
        for (CVxslTrackPlayer::Track& track : player->tracks)
            player->stopTrack(track);
    }
    player->~CVxslTrackPlayer();
    return player;
}

// Takes a track index, not the id a play returns, and is not recorded in the call log. Both
// outputs are reset before the index is checked, so an index out of range gives an error with a
// cleared status and a level of 0.
int32_t vxslTrackPlayerGetTrackStatusByIndex(CVxslTrackPlayer* player, uint32_t track,
                                             S_STREAM_STATUS* status, float* level) {
    if (player == nullptr || status == nullptr)
        return VXSL_E_ARGUMENT;
    std::lock_guard<std::mutex> guard(player->lock);
    *status = S_STREAM_STATUS{};
    if (level != nullptr)
        *level = 0.0f;
    if (track >= player->trackCount)
        return VXSL_E_ARGUMENT;
    const CVxslTrackPlayer::Track& t = player->tracks[track];
    // The two bits are independent, so a paused track reports playing and paused together. Paused
    // never appears alone, because only playing tracks can be paused and stopTrack clears both.
    status->status = (t.playing ? VXSL_STREAM_PLAYING : 0) | (t.paused ? VXSL_STREAM_PAUSED : 0);
    status->volumeB = t.volume;
    status->pitch = t.pitch;
    return VXSL_OK;
}

int32_t vxslTrackPlayerPlay(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                            const S_TRACK_PLAY* play, uint32_t* id) {
    // Tested here rather than in startPlay because the log arguments below already read from play.
    if (play == nullptr)
        return logged("vxslTrackPlayerPlay", player, {double(mask)}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {
        double(mask),         double(offset),           play->volumeB, play->pitch, play->sendLevel,
        double(play->cutoff), double(play->fadeInTime), play->pan};
    // Written as two positive comparisons so that a NaN pan fails.
    const bool valid = play->pan >= -1.0f && play->pan <= 1.0f;
    // The callback runs before startPlay returns, so capturing play by reference is enough.
    return startPlay("vxslTrackPlayerPlay", player, mask, file, offset, *play, valid, false, args, id,
                     [&](CVxslTrackPlayer::Track& track) { track.pan = play->pan; });
}

int32_t vxslTrackPlayerPlay3d(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                              const S_TRACK_PLAY_3D* play, uint32_t* id) {
    if (play == nullptr)
        return logged("vxslTrackPlayerPlay3d", player, {double(mask)}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {double(mask),
                                      double(offset),
                                      play->volumeB,
                                      play->pitch,
                                      play->sendLevel,
                                      double(play->cutoff),
                                      double(play->fadeInTime),
                                      play->position[0],
                                      play->position[1],
                                      play->position[2],
                                      play->minDistance,
                                      play->maxDistance};
    // Equal distances are accepted, while a minimum of 2 with a maximum of 1 is refused. Velocity
    // is checked here although it is not among the logged values.
    const bool valid = finite4(play->position) && finite4(play->velocity) &&
                       validDistance(play->minDistance) && validDistance(play->maxDistance) &&
                       play->maxDistance >= play->minDistance;
    return startPlay("vxslTrackPlayerPlay3d", player, mask, file, offset, *play, valid, true, args, id,
                     [&](CVxslTrackPlayer::Track& track) {
                         for (int i = 0; i < 4; ++i) {
                             track.position[i] = play->position[i];
                             track.velocity[i] = play->velocity[i];
                         }
                     });
}

// The bits of which say which vectors are meant, and a vector whose bit is clear may be null. With
// neither bit set the call succeeds and changes nothing.
int32_t vxslTrackPlayerSet3d(CVxslTrackPlayer* player, uint32_t mask, const float* position,
                             const float* velocity, uint32_t which) {
    const bool valid = (!(which & VXSL_3D_POSITION) || (position != nullptr && finite4(position))) &&
                       (!(which & VXSL_3D_VELOCITY) || (velocity != nullptr && finite4(velocity)));
    vxsl::SoundCallArgs args = {double(mask), double(which)};
    // Guarded by valid because position may be null or not finite when the check failed.
    if (valid && (which & VXSL_3D_POSITION))
        for (int i = 0; i < 3; ++i)
            args.push(position[i]);
    return maskSetting("vxslTrackPlayerSet3d", player, mask, valid, args,
                       [&](CVxslTrackPlayer::Track& track) {
                           // Tracks started by the 2D play are passed over silently, so a mask
                           // mixing both kinds moves just the 3D ones.
                           if (!track.positional)
                               return;
                           for (int i = 0; i < 4; ++i) {
                               if (which & VXSL_3D_POSITION)
                                   track.position[i] = position[i];
                               if (which & VXSL_3D_VELOCITY)
                                   track.velocity[i] = velocity[i];
                           }
                       });
}

// The counterpart of the 3D setter: pan reaches only tracks started by the 2D play, and 3D tracks
// in the mask are skipped without an error.
int32_t vxslTrackPlayerSetPan(CVxslTrackPlayer* player, uint32_t mask, float pan) {
    return maskSetting("vxslTrackPlayerSetPan", player, mask, pan >= -1.0f && pan <= 1.0f,
                       {double(mask), pan}, [&](CVxslTrackPlayer::Track& track) {
                           if (!track.positional)
                               track.pan = pan;
                       });
}

// Any non-zero pause value pauses and 0 resumes. The file stays attached, so a paused track still
// counts as playing when chooseTrack looks for an idle one.
int32_t vxslTrackPlayerPause(CVxslTrackPlayer* player, uint32_t mask, int32_t pause, uint32_t fadeMs) {
    return maskSetting("vxslTrackPlayerPause", player, mask, fadeMs <= kVxslMaxFadeMs,
                       {double(mask), double(pause), double(fadeMs)},
                       [&](CVxslTrackPlayer::Track& track) { track.paused = pause != 0; });
}

int32_t vxslTrackPlayerSetPitch(CVxslTrackPlayer* player, uint32_t mask, float octaves, uint32_t fadeMs) {
    return maskSetting("vxslTrackPlayerSetPitch", player, mask, isPitch(octaves) && fadeMs <= kVxslMaxFadeMs,
                       {double(mask), octaves, double(fadeMs)},
                       [&](CVxslTrackPlayer::Track& track) { track.pitch = octaves; });
}

// The status reports the target volume straight away. Fading to 0 does not stop the track, which
// keeps its file until it is stopped or replaced.
int32_t vxslTrackPlayerFadeVolume(CVxslTrackPlayer* player, uint32_t mask, float volume, uint32_t fadeMs) {
    return maskSetting("vxslTrackPlayerFadeVolume", player, mask, inUnit(volume) && fadeMs <= kVxslMaxFadeMs,
                       {double(mask), volume, double(fadeMs)},
                       [&](CVxslTrackPlayer::Track& track) { track.volume = volume; });
}

// Loops by itself instead of using maskSetting, because stopTrack does no harm on an idle track.
// Mask 0 stops them all.
int32_t vxslTrackPlayerStop(CVxslTrackPlayer* player, uint32_t mask, uint32_t fadeMs, int32_t mode) {
    const vxsl::SoundCallArgs args = {double(mask), double(fadeMs), double(mode)};
    if (player == nullptr || fadeMs > kVxslMaxFadeMs)
        return logged("vxslTrackPlayerStop", player, args, VXSL_E_ARGUMENT);
    std::lock_guard<std::mutex> guard(player->lock);
    for (uint32_t i = 0; i < player->trackCount; ++i)
        if (player->selected(mask, i))
            player->stopTrack(player->tracks[i]);
    return logged("vxslTrackPlayerStop", player, args, VXSL_OK);
}

// Ends one track by index, dropping its file reference just as a stop does, but without a log
// entry. The player must be non-null; an index out of range is ignored.
void vxslStandInFinishTrack(CVxslTrackPlayer* player, uint32_t track) {
    std::lock_guard<std::mutex> guard(player->lock);
    if (track < player->trackCount)
        player->stopTrack(player->tracks[track]);
}
