// Stream file and chunk request records, and the sound-player resource calls.
#include "ambrix/sound/SoundStreamSupport.h"

#include <cstring>

#include "vxsl/calls/SoundCalls.h"

namespace ambrix {

namespace {

// Turns requests made with a stream player and a voice mask into calls on the track player
// underneath, and resets the plain records used for stream files and chunk reads. Each voice call
// first gets the track player here, which gives null for a null player, so a missing player makes
// the call return false. The calls below return 0 on success, and that becomes true. Both start
// calls go through one helper that looks up the cue, so they differ only in the play call they
// hand it.
CVxslTrackPlayer* trackPlayer(vxgl::CSoundInMemoryStreamPlayer* player) {
    return player != nullptr ? player->getPlayer() : nullptr;
}

// Plays the cue of the slot through play(tracks, mask, bank, offset); false for a slot outside the
// source's cues.
template <class Play>
bool startCue(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, const SoundSource& source,
              uint32_t slot, Play play) {
    // The checks run before the offset table is read: with a cueCount of 3, slots 0 to 2 pass and
    // slot 3 returns false without touching cueOffsets.
    CVxslTrackPlayer* tracks = trackPlayer(player);
    if (tracks == nullptr || source.bank == nullptr || source.cueOffsets == nullptr ||
        slot >= source.cueCount)
        return false;
    // The mask is cut to kVoiceMaskBits here, so the play callbacks get it already trimmed and
    // must use the one passed to them, not the caller's.
    return play(tracks, mask & kVoiceMaskBits, source.bank, source.cueOffsets[slot]) == 0;
}

} // namespace

void resetStreamFileRecord(StreamFileRecord* record) {
    // Clears the whole array and not just its first byte, so no tail of a longer earlier name
    // stays behind.
    std::memset(record->name, 0, sizeof(record->name));
    record->handle = 0;
    record->reserved = 0;
}

void resetChunkRequest(ChunkReadRequest* request) {
    request->streamFileIndex = 0;
    request->destination = nullptr;
    request->offset = 0;
    request->size = 0;
    request->flag = 0;
    request->pending = 0;
}

// Any nonzero value counts as pending; resetChunkRequest brings the record back to not pending.
bool isChunkRequestPending(const ChunkReadRequest& request) {
    return request.pending != 0;
}

// Takes a single voice index, where the calls that change voices take a bit mask.
bool getVoiceStatus(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t voice, S_STREAM_STATUS* status,
                    float* position) {
    CVxslTrackPlayer* tracks = trackPlayer(player);
    return tracks != nullptr && vxslTrackPlayerGetTrackStatusByIndex(tracks, voice, status, position) == 0;
}

bool startVoice(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, const SoundSource& source,
                uint32_t slot, const S_TRACK_PLAY& params, uint32_t* voiceId) {
    return startCue(player, mask, source, slot,
                    [&](CVxslTrackPlayer* tracks, uint32_t m, CVxslStrFile* bank, uint64_t at) {
                        return vxslTrackPlayerPlay(tracks, m, bank, at, &params, voiceId);
                    });
}

bool startVoice3D(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, const SoundSource& source,
                  uint32_t slot, const S_TRACK_PLAY_3D& params, uint32_t* voiceId) {
    return startCue(player, mask, source, slot,
                    [&](CVxslTrackPlayer* tracks, uint32_t m, CVxslStrFile* bank, uint64_t at) {
                        return vxslTrackPlayerPlay3d(tracks, m, bank, at, &params, voiceId);
                    });
}

// The caller's array must hold eight floats, since position + 4 is handed on as the velocity
// whatever the flags are.
bool setVoice3D(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, const float* position,
                uint32_t flags) {
    CVxslTrackPlayer* tracks = trackPlayer(player);
    // The record holds the position and then the velocity, four floats each.
    return tracks != nullptr && position != nullptr &&
           vxslTrackPlayerSet3d(tracks, mask & kVoiceMaskBits, position, position + 4, flags) == 0;
}

bool setVoicePan(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, float pan) {
    CVxslTrackPlayer* tracks = trackPlayer(player);
    return tracks != nullptr && vxslTrackPlayerSetPan(tracks, mask & kVoiceMaskBits, pan) == 0;
}

bool pauseVoices(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, int32_t pause, uint32_t timeMs) {
    CVxslTrackPlayer* tracks = trackPlayer(player);
    return tracks != nullptr && vxslTrackPlayerPause(tracks, mask, pause, timeMs) == 0;
}

bool setVoicePitch(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, float pitch, uint32_t timeMs) {
    CVxslTrackPlayer* tracks = trackPlayer(player);
    return tracks != nullptr && vxslTrackPlayerSetPitch(tracks, mask & kVoiceMaskBits, pitch, timeMs) == 0;
}

bool setVoiceVolume(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, float volume, uint32_t timeMs) {
    CVxslTrackPlayer* tracks = trackPlayer(player);
    return tracks != nullptr && vxslTrackPlayerFadeVolume(tracks, mask & kVoiceMaskBits, volume, timeMs) == 0;
}

bool stopVoices(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, uint32_t fadeMs, int32_t mode) {
    CVxslTrackPlayer* tracks = trackPlayer(player);
    return tracks != nullptr && vxslTrackPlayerStop(tracks, mask & kVoiceMaskBits, fadeMs, mode) == 0;
}

} // namespace ambrix
