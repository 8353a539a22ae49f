// Stream slot groups: a fixed set of stream players built in one block of caller memory, fed from
// stream requests. A request collects what a caller wants of one slot between two device steps;
// the group's step turns every changed request into the slot's staged command block and posts it
// as soon as the player can take it, so requests made between steps merge. The group also glides
// a volume of its own over every slot. Nothing here locks: the owner (the track player) holds its
// own lock around the setters, the step and the flushes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxsl/streams/CVxslStrPlayer.h"
#include "vxsl/device/Sound3d.h"
#include "vxsl/streams/StreamRamps.h"
#include "vxsl/device/VxslTypes.h"

class CVxslDeviceCore;

// Request flags.
enum : uint32_t {
    VXSL_REQ_PLAY = 1u << 0,
    VXSL_REQ_POSITIONAL_PLAY = 1u << 1,
    VXSL_REQ_STOP = 1u << 2,
    VXSL_REQ_VOLUME = 1u << 3,
    VXSL_REQ_PITCH = 1u << 4,
    VXSL_REQ_PAN = 1u << 5,
    VXSL_REQ_POSITIONAL = 1u << 6,
    VXSL_REQ_SEND_LEVEL = 1u << 7,
    VXSL_REQ_PAUSE = 1u << 9,
    VXSL_REQ_FILTERS = 1u << 10,
};

// Request states.
enum : uint32_t {
    VXSL_REQ_STATE_PLAYING = 0x3,
    VXSL_REQ_STATE_START_PAUSED = 0x8,
};

// Positional value mask bits.
enum : uint32_t {
    VXSL_POS_POSITION = 0x1,
    VXSL_POS_VELOCITY = 0x2,
    VXSL_POS_MIN_DISTANCE = 0x4,
    VXSL_POS_MAX_DISTANCE = 0x8,
};

// The play parameters of a request.
struct S_STREAM_REQUEST_PLAY {
    uint32_t playOptions = 0;
    uint32_t outputBus = 0; // low byte
    uint32_t startValue = 0;
    uint32_t fadeInTime = 0;
    uint32_t fadeInCurve = 0;
    float volume = 1.0f;
    float pitch = 0.0f;
    float sendLevel = 0.0f;
    uint32_t lowPassCutoff = 0;
};

struct alignas(16) S_STREAM_POSITIONAL {
    float position[4] = {};
    float velocity[4] = {};
    float minDistance = 1.0f;
    float maxDistance = 1.0f;
    uint32_t mask = 0;
};

// The part of a request that is copied out as one block when the step takes it.
struct S_STREAM_REQUEST_BLOCK {
    uint32_t flags = 0;
    CVxslStrFile* file = nullptr; // one reference held
    uint32_t offset = 0;
    S_STREAM_REQUEST_PLAY play;
    uint32_t fadeOutTime = 0;
    uint32_t fadeOutCurve = 0;
    float volume = 1.0f;
    uint32_t volumeGlide = 0;
    float pitch = 0.0f;
    uint32_t pitchGlide = 0;
    float pan = 0.0f;
    S_STREAM_POSITIONAL positional;
    float sendLevel = 0.0f;
    uint8_t pause = 0; // non-zero pause, 0 resume
    uint32_t pauseFade = 0;
    uint32_t filterMask = 0;
    S_FILTER_DESC filters[2];
};

struct S_STREAM_REQUEST {
    S_STREAM_REQUEST* next = nullptr; // the owner's list
    S_STREAM_REQUEST* previous = nullptr;
    uint32_t slotIndex = 0;
    uint32_t requestId = 0;
    uint32_t requestState = 0;
    S_STREAM_REQUEST_BLOCK block;
    uint8_t inList = 0;     // kept by the owner
    uint8_t positional = 0; // a positional (3D) request

    // Setters: each writes the request and marks it; nothing reaches a player before a step.
    void setPlay(CVxslStrFile* file, uint32_t offset, const S_STREAM_REQUEST_PLAY& play, float pan);
    void setPositionalPlay(CVxslStrFile* file, uint32_t offset, const S_STREAM_REQUEST_PLAY& play,
                           const S_STREAM_POSITIONAL& values);
    void setStop(uint32_t fadeTime, uint32_t curve);
    void setVolume(float target, uint32_t glide);
    void setPitch(float octaves, uint32_t glide);
    void setPan(float pan);
    void setPositional(const S_STREAM_POSITIONAL& values, uint32_t mask);
    void setSendLevel(float level);
    void setPause(bool pause, uint32_t fade);
    void setFilter(uint32_t index, const S_FILTER_DESC& desc);
    void setLowPass(uint32_t hz);
    void setHighPass(uint32_t hz);
    void setFile(CVxslStrFile* file);
    // Stores the state bits (a play adds its own); a request left without a play is cleared.
    void commit(uint32_t state);
    // Copies the block out and clears what it carried (the file reference goes with the copy).
    void takeBlock(S_STREAM_REQUEST_BLOCK* destination);
    // Clears flags, file (without releasing it), play options, masks and state.
    void clear();
};

// A filter of type 1 (low-pass) or 2 (high-pass) at the cutoff limited to 20 ... 20,000 Hz with
// Q 0.7071, or off (type 0) for a cutoff of 0.
S_FILTER_DESC passFilter(uint32_t type, uint32_t hz);

struct S_STREAM_GROUP_INFO {
    uint32_t slotCount = 0;
    uint32_t workSize = 0; // per slot; 0 = 131,072
    uint8_t defaultBus = 1;
};

class CVxslStrSlot {
public:
    explicit CVxslStrSlot(uint32_t index_, CVxslDeviceCore* device) : index(index_), player(device) {}

    uint32_t index;
    CVxslStrPlayer player;
    S_STREAM_COMMAND staged; // flags 0 while nothing is staged
    S_EMITTER positional{};
    uint8_t positionalDirty = 0;
    uint8_t positionalMode = 0;
};

class CVxslStrGroup {
public:
    static constexpr uint32_t kDefaultWorkSize = 131072;

    explicit CVxslStrGroup(CVxslDeviceCore* device) : m_device(device) {}
    ~CVxslStrGroup() { destroy(); }
    CVxslStrGroup(const CVxslStrGroup&) = delete;
    CVxslStrGroup& operator=(const CVxslStrGroup&) = delete;

    static size_t memorySize(uint32_t slotCount, uint32_t workSize);
    int32_t create(const S_STREAM_GROUP_INFO& info, void* memory);
    void destroy();
    uint32_t slotCount() const { return m_count; }
    CVxslStrSlot* slot(uint32_t index) { return index < m_count ? &m_slots[index] : nullptr; }

    int32_t setGroupVolume(float target, uint32_t glide);
    int32_t setSlotVolume(uint32_t slot, float value);
    int32_t setMuteAll(bool mute);
    int32_t setSlotMute(uint32_t slot, bool mute);
    // The player's status bits, OR 3 while a play is staged; an invalid index zeroes both.
    uint32_t getSlotStatus(uint32_t slot, S_STREAM_STATUS* status, float* level);
    // 0 posted or nothing staged, 1 the player is busy (without wait), or the player's error.
    int32_t flushSlot(uint32_t slot, bool wait);
    int32_t flushAll(bool wait);
    int32_t stageRequest(uint32_t slot, S_STREAM_REQUEST* request, bool wait);
    // One device step over the owner's request list.
    int32_t step(S_STREAM_REQUEST* requests, bool wait);
    // The hook the owner calls when it sets a slot up.
    int32_t onSlotStart(uint32_t) { return 0; }
    float groupVolume() const { return m_volume.current; }

private:
    uint32_t now() const;
    void stageVolumeA(float value);

    CVxslDeviceCore* m_device;
    S_RAMP m_volume;
    CVxslStrSlot* m_slots = nullptr;
    uint32_t m_count = 0;
};
