// The small pieces of the four-channel streaming sound player that sit with the file layer: the
// records of open stream files and pending chunk reads (a file-worker job reads a chunk with
// readFileRange from the record's handle), and the sound-player resource calls, each forwarded to
// the sound library's track player and answering true when the library answers 0.
#pragma once

#include <cstdint>

#include "vxgl/frontend/SoundStreamPlayer.h"
#include "vxsl/streams/CVxslStrFile.h"
#include "vxsl/device/VxslTypes.h"

namespace ambrix {

inline constexpr uint32_t kStreamFileNameSize = 128;
// Track masks reach at most the four tracks of the player.
inline constexpr uint32_t kVoiceMaskBits = 0xF;

struct StreamFileRecord {
    char name[kStreamFileNameSize];
    uint64_t handle; // 0 while not open; readFileRange opens the file on first use and keeps it
    uint64_t reserved;
};

struct ChunkReadRequest {
    int32_t streamFileIndex;
    void* destination;
    uint32_t offset;
    uint32_t size;
    uint8_t flag;
    uint8_t pending;
};

void resetStreamFileRecord(StreamFileRecord* record);
// Index 0; destination, offset, size, flag and pending cleared.
void resetChunkRequest(ChunkReadRequest* request);
bool isChunkRequestPending(const ChunkReadRequest& request);

// A sound source: the bank file its cues are read from and the byte offset of each cue slot.
struct SoundSource {
    CVxslStrFile* bank = nullptr;
    const uint32_t* cueOffsets = nullptr;
    uint32_t cueCount = 0;
};

// The sound-player resource calls. Every mask but that of pauseVoices is cut to its low four bits.
bool getVoiceStatus(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t voice, S_STREAM_STATUS* status,
                    float* position = nullptr);
// False without forwarding when the slot lies outside the source's cues.
bool startVoice(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, const SoundSource& source,
                uint32_t slot, const S_TRACK_PLAY& params, uint32_t* voiceId = nullptr);
bool startVoice3D(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, const SoundSource& source,
                  uint32_t slot, const S_TRACK_PLAY_3D& params, uint32_t* voiceId = nullptr);
// position points at a 48-byte record: position, velocity and a further vector.
bool setVoice3D(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, const float* position,
                uint32_t flags);
bool setVoicePan(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, float pan);
bool pauseVoices(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, int32_t pause, uint32_t timeMs);
bool setVoicePitch(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, float pitch, uint32_t timeMs);
bool setVoiceVolume(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, float volume, uint32_t timeMs);
bool stopVoices(vxgl::CSoundInMemoryStreamPlayer* player, uint32_t mask, uint32_t fadeMs, int32_t mode);

} // namespace ambrix
