// The stand-in players behind the flat calls (stream channel, track player): each keeps the state
// its calls set, under its own lock, so status queries answer what was asked; they register with
// the real device core but play nothing yet.
#pragma once

#include <cstdint>
#include <mutex>

#include "vxsl/CVxslDeviceCore.h"
#include "vxsl/SoundCallLog.h"
#include "vxsl/SoundCalls.h"

namespace vxsl {

// Records the call and answers its result.
inline int32_t logged(const char* function, const void* object, const SoundCallArgs& args, int32_t result) {
    recordSoundCall(function, object, args, result);
    return result;
}

inline bool inUnit(float value) {
    return value >= 0.0f && value <= 1.0f;
}
inline bool isPitch(float value) {
    return value >= kVxslMinPitch && value <= kVxslMaxPitch;
}

} // namespace vxsl

class CVxslStreamChannel {
public:
    explicit CVxslStreamChannel(CVxslDeviceCore* device_) : device(device_) {}

    CVxslDeviceCore* device;
    std::mutex lock;
    int32_t slot = -1;
    CVxslStrFile* file = nullptr; // one reference held while a stream plays
    uint64_t offset = 0;
    uint32_t state = 0;
    float volumeA = 1.0f;
    float volumeB = 1.0f;
    float pitch = 0.0f;
    int32_t loopCount = 0;
    int32_t loopValue = 0;
    float progress = 0.0f;
    uint32_t totalFrames = 0;

    // Stops at once and lets the file go (lock held).
    void stopNow();
};

class CVxslTrackPlayer {
public:
    static constexpr uint32_t kMaxTracks = 4;

    struct Track {
        uint32_t id = 0;
        bool playing = false;
        bool paused = false;
        bool positional = false;
        CVxslStrFile* file = nullptr;
        uint64_t offset = 0;
        uint64_t startOrder = 0; // larger = started later
        float volume = 1.0f;
        float pitch = 0.0f;
        float pan = 0.0f;
        float position[4] = {};
        float velocity[4] = {};
    };

    explicit CVxslTrackPlayer(CVxslDeviceCore* device_) : device(device_) {}

    CVxslDeviceCore* device;
    std::mutex lock;
    int32_t slot = -1;
    uint32_t trackCount = 0;
    Track tracks[kMaxTracks];
    uint32_t nextSerial = 1;
    uint64_t startCounter = 0;

    // Mask 0 selects every track.
    bool selected(uint32_t mask, uint32_t track) const { return mask == 0 || (mask & (1u << track)) != 0; }
    // The track a play of the mask takes, or -1.
    int32_t chooseTrack(uint32_t mask) const;
    void stopTrack(Track& track);
};
