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

constexpr uint32_t kTrackIndexBits = 8;
constexpr float kSmallestDistance = 1.17549e-37f;

bool finite4(const float* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
}

bool validDistance(float value) { return std::isfinite(value) && value >= kSmallestDistance; }

// Checks shared by the 2D and 3D plays.
bool validPlay(uint32_t fadeInTime, float volumeB, float pitch, float sendLevel, uint32_t cutoff) {
    return inUnit(volumeB) && isPitch(pitch) && inUnit(sendLevel) && cutoff <= kVxslMaxCutoffHz &&
           fadeInTime <= kVxslMaxFadeMs;
}

// Picks a track, replaces what it played and starts the file on it; the id of the new sound.
uint32_t startOnTrack(CVxslTrackPlayer* player, int32_t index, CVxslStrFile* file, uint64_t offset, float volume,
                      float pitch, bool positional) {
    CVxslTrackPlayer::Track& track = player->tracks[index];
    file->addRef();
    player->stopTrack(track);
    track.file = file;
    track.offset = offset;
    track.playing = true;
    track.paused = false;
    track.positional = positional;
    track.volume = volume;
    track.pitch = pitch;
    track.startOrder = ++player->startCounter;
    track.id = (player->nextSerial++ << kTrackIndexBits) | static_cast<uint32_t>(index);
    return track.id;
}

template <class Apply>
int32_t forEachPlaying(CVxslTrackPlayer* player, uint32_t mask, Apply apply) {
    std::lock_guard<std::mutex> guard(player->lock);
    for (uint32_t i = 0; i < player->trackCount; ++i)
        if (player->selected(mask, i) && player->tracks[i].playing)
            apply(player->tracks[i]);
    return VXSL_OK;
}

} // namespace

int32_t CVxslTrackPlayer::chooseTrack(uint32_t mask) const {
    for (uint32_t i = 0; i < trackCount; ++i)
        if (selected(mask, i) && !tracks[i].playing)
            return static_cast<int32_t>(i);
    int32_t oldest = -1;
    for (uint32_t i = 0; i < trackCount; ++i)
        if (selected(mask, i) && (oldest < 0 || tracks[i].startOrder < tracks[oldest].startOrder))
            oldest = static_cast<int32_t>(i);
    return oldest;
}

void CVxslTrackPlayer::stopTrack(Track& track) {
    if (track.file != nullptr)
        track.file->release();
    track.file = nullptr;
    track.playing = false;
    track.paused = false;
}

size_t vxslTrackPlayerGetMemorySize(const S_TRACK_PLAYER_DESC*) { return sizeof(CVxslTrackPlayer); }

int32_t vxslTrackPlayerCreate(CVxslTrackPlayer** out, CVxslDeviceCore* device, const S_TRACK_PLAYER_DESC* desc,
                              void* memory, size_t memorySize) {
    if (out == nullptr)
        return logged("vxslTrackPlayerCreate", device, {}, VXSL_E_ARGUMENT);
    *out = nullptr;
    if (device == nullptr || desc == nullptr || memory == nullptr || memorySize < vxslTrackPlayerGetMemorySize(desc))
        return logged("vxslTrackPlayerCreate", device, {}, VXSL_E_ARGUMENT);
    if (desc->trackCount < 1 || desc->trackCount > CVxslTrackPlayer::kMaxTracks)
        return logged("vxslTrackPlayerCreate", device, {double(desc->trackCount)}, VXSL_E_ARGUMENT);
    CVxslTrackPlayer* player = new (memory) CVxslTrackPlayer(device);
    player->trackCount = desc->trackCount;
    const int32_t slot = device->registerTrackPlayer(player);
    if (slot < 0) {
        player->~CVxslTrackPlayer();
        return logged("vxslTrackPlayerCreate", device, {double(desc->trackCount)}, slot);
    }
    player->slot = slot;
    *out = player;
    return logged("vxslTrackPlayerCreate", player, {double(desc->trackCount)}, VXSL_OK);
}

CVxslTrackPlayer* vxslTrackPlayerRelease(CVxslTrackPlayer* player) {
    vxsl::recordSoundCall("vxslTrackPlayerRelease", player, {}, 0);
    if (player == nullptr)
        return nullptr;
    player->device->unregisterTrackPlayer(player);
    {
        std::lock_guard<std::mutex> guard(player->lock);
        for (CVxslTrackPlayer::Track& track : player->tracks)
            player->stopTrack(track);
    }
    player->~CVxslTrackPlayer();
    return player;
}

int32_t vxslTrackPlayerGetTrackStatusByIndex(CVxslTrackPlayer* player, uint32_t track, S_STREAM_STATUS* status,
                                             float* level) {
    if (player == nullptr || status == nullptr)
        return VXSL_E_ARGUMENT;
    std::lock_guard<std::mutex> guard(player->lock);
    *status = S_STREAM_STATUS{};
    if (level != nullptr)
        *level = 0.0f;
    if (track >= player->trackCount)
        return VXSL_E_ARGUMENT;
    const CVxslTrackPlayer::Track& t = player->tracks[track];
    status->status = (t.playing ? VXSL_STREAM_PLAYING : 0) | (t.paused ? VXSL_STREAM_PAUSED : 0);
    status->volumeB = t.volume;
    status->pitch = t.pitch;
    return VXSL_OK;
}

int32_t vxslTrackPlayerPlay(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                            const S_TRACK_PLAY* play, uint32_t* id) {
    constexpr const char* kName = "vxslTrackPlayerPlay";
    if (player == nullptr || play == nullptr)
        return logged(kName, player, {double(mask)}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {double(mask), double(offset), play->volumeB, play->pitch,
                                      play->sendLevel, double(play->cutoff), double(play->fadeInTime), play->pan};
    if (file == nullptr ||
        !validPlay(play->fadeInTime, play->volumeB, play->pitch, play->sendLevel, play->cutoff) ||
        !(play->pan >= -1.0f && play->pan <= 1.0f))
        return logged(kName, player, args, VXSL_E_ARGUMENT);
    std::lock_guard<std::mutex> guard(player->lock);
    const int32_t index = file->isOpen() && file->isMemory() ? player->chooseTrack(mask) : -1;
    if (index < 0)
        return logged(kName, player, args, VXSL_E_ARGUMENT);
    const uint32_t newId = startOnTrack(player, index, file, offset, play->volumeB, play->pitch, false);
    player->tracks[index].pan = play->pan;
    if (id != nullptr)
        *id = newId;
    return logged(kName, player, args, VXSL_OK);
}

int32_t vxslTrackPlayerPlay3d(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                              const S_TRACK_PLAY_3D* play, uint32_t* id) {
    constexpr const char* kName = "vxslTrackPlayerPlay3d";
    if (player == nullptr || play == nullptr)
        return logged(kName, player, {double(mask)}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {double(mask),    double(offset),   play->volumeB,    play->pitch,
                                      play->sendLevel, double(play->cutoff), double(play->fadeInTime),
                                      play->position[0], play->position[1], play->position[2],
                                      play->minDistance, play->maxDistance};
    if (file == nullptr ||
        !validPlay(play->fadeInTime, play->volumeB, play->pitch, play->sendLevel, play->cutoff) ||
        !finite4(play->position) || !finite4(play->velocity) || !validDistance(play->minDistance) ||
        !validDistance(play->maxDistance) || play->maxDistance < play->minDistance)
        return logged(kName, player, args, VXSL_E_ARGUMENT);
    std::lock_guard<std::mutex> guard(player->lock);
    const int32_t index = file->isOpen() && file->isMemory() ? player->chooseTrack(mask) : -1;
    if (index < 0)
        return logged(kName, player, args, VXSL_E_ARGUMENT);
    const uint32_t newId = startOnTrack(player, index, file, offset, play->volumeB, play->pitch, true);
    for (int i = 0; i < 4; ++i) {
        player->tracks[index].position[i] = play->position[i];
        player->tracks[index].velocity[i] = play->velocity[i];
    }
    if (id != nullptr)
        *id = newId;
    return logged(kName, player, args, VXSL_OK);
}

int32_t vxslTrackPlayerSet3d(CVxslTrackPlayer* player, uint32_t mask, const float* position, const float* velocity,
                             uint32_t which) {
    constexpr const char* kName = "vxslTrackPlayerSet3d";
    if (player == nullptr || ((which & VXSL_3D_POSITION) && (position == nullptr || !finite4(position))) ||
        ((which & VXSL_3D_VELOCITY) && (velocity == nullptr || !finite4(velocity))))
        return logged(kName, player, {double(mask), double(which)}, VXSL_E_ARGUMENT);
    vxsl::SoundCallArgs args = {double(mask), double(which)};
    if (which & VXSL_3D_POSITION)
        for (int i = 0; i < 3; ++i)
            args.push(position[i]);
    const int32_t result = forEachPlaying(player, mask, [&](CVxslTrackPlayer::Track& track) {
        if (!track.positional)
            return;
        for (int i = 0; i < 4; ++i) {
            if (which & VXSL_3D_POSITION)
                track.position[i] = position[i];
            if (which & VXSL_3D_VELOCITY)
                track.velocity[i] = velocity[i];
        }
    });
    return logged(kName, player, args, result);
}

int32_t vxslTrackPlayerSetPan(CVxslTrackPlayer* player, uint32_t mask, float pan) {
    if (player == nullptr || !(pan >= -1.0f && pan <= 1.0f))
        return logged("vxslTrackPlayerSetPan", player, {double(mask), pan}, VXSL_E_ARGUMENT);
    const int32_t result = forEachPlaying(player, mask, [&](CVxslTrackPlayer::Track& track) {
        if (!track.positional)
            track.pan = pan;
    });
    return logged("vxslTrackPlayerSetPan", player, {double(mask), pan}, result);
}

int32_t vxslTrackPlayerPause(CVxslTrackPlayer* player, uint32_t mask, int32_t pause, uint32_t fadeMs) {
    const vxsl::SoundCallArgs args = {double(mask), double(pause), double(fadeMs)};
    if (player == nullptr || fadeMs > kVxslMaxFadeMs)
        return logged("vxslTrackPlayerPause", player, args, VXSL_E_ARGUMENT);
    const int32_t result =
        forEachPlaying(player, mask, [&](CVxslTrackPlayer::Track& track) { track.paused = pause != 0; });
    return logged("vxslTrackPlayerPause", player, args, result);
}

int32_t vxslTrackPlayerSetPitch(CVxslTrackPlayer* player, uint32_t mask, float octaves, uint32_t fadeMs) {
    const vxsl::SoundCallArgs args = {double(mask), octaves, double(fadeMs)};
    if (player == nullptr || !isPitch(octaves) || fadeMs > kVxslMaxFadeMs)
        return logged("vxslTrackPlayerSetPitch", player, args, VXSL_E_ARGUMENT);
    const int32_t result =
        forEachPlaying(player, mask, [&](CVxslTrackPlayer::Track& track) { track.pitch = octaves; });
    return logged("vxslTrackPlayerSetPitch", player, args, result);
}

int32_t vxslTrackPlayerFadeVolume(CVxslTrackPlayer* player, uint32_t mask, float volume, uint32_t fadeMs) {
    const vxsl::SoundCallArgs args = {double(mask), volume, double(fadeMs)};
    if (player == nullptr || !inUnit(volume) || fadeMs > kVxslMaxFadeMs)
        return logged("vxslTrackPlayerFadeVolume", player, args, VXSL_E_ARGUMENT);
    const int32_t result =
        forEachPlaying(player, mask, [&](CVxslTrackPlayer::Track& track) { track.volume = volume; });
    return logged("vxslTrackPlayerFadeVolume", player, args, result);
}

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

void vxslStandInFinishTrack(CVxslTrackPlayer* player, uint32_t track) {
    std::lock_guard<std::mutex> guard(player->lock);
    if (track < player->trackCount)
        player->stopTrack(player->tracks[track]);
}
