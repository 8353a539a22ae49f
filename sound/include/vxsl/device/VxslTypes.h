// Status codes and the records of the sound library's flat call layer: the device core's
// descriptor, listener, reverb, limiter and filter records, and the stream and track players'
// play, stop and status records. Layouts follow the call layer; fields the framework does not use
// yet are kept so the records keep their shape when the real objects arrive.
#pragma once

#include <cstdint>

// ---- status codes: 0 success, negative failure ----
enum : int32_t {
    VXSL_OK = 0,
    VXSL_E_NOT_READY = -1, // device not created
    VXSL_E_TAKEN = -2,     // already created, or a registration slot taken / none free
    VXSL_E_MISSING = -3,   // effect, bus, voice or bank missing
    VXSL_E_FAILED = -4,    // engine, worker or stream operation failed
    VXSL_E_ARGUMENT = -5,  // null pointer, value out of range, invalid record
    VXSL_E_HANDLE = -6,    // a sound-effect handle id that is not valid
    VXSL_E_NO_HANDLE = -7, // no free sound-effect handle
};

// ---- ranges shared by every player ----
inline constexpr uint32_t kVxslMaxFadeMs = 30000;
inline constexpr uint32_t kVxslMaxCutoffHz = 24000;
inline constexpr float kVxslMinPitch = -2.0f; // octaves
inline constexpr float kVxslMaxPitch = 1.0f;

// ---- device core ----
enum : uint32_t {
    VXSL_DEVICE_LIMITER = 1u << 19,
    VXSL_DEVICE_EQUALIZER = 1u << 20,
    VXSL_DEVICE_METERS = 1u << 21,
    VXSL_DEVICE_EIGHT_STREAM_SLOTS = 1u << 25,
};

struct S_DEVICE_CORE_DESC {
    uint32_t flags = 0;
    uint32_t deviceIndex = 0;
    uint32_t channelCount = 2; // speaker layout: 2, 6 or 8
    uint32_t reserved[3] = {};
    uint8_t busCount = 0; // 0 to 4
};

// Listener mask bits (vxslDeviceSetListener).
enum : uint32_t {
    VXSL_LISTENER_POSITION = 0x1,
    VXSL_LISTENER_VELOCITY = 0x2,
    VXSL_LISTENER_FRONT = 0x4,
    VXSL_LISTENER_UP = 0x8,
    VXSL_LISTENER_DISTANCE_SCALE = 0x10,
    VXSL_LISTENER_ROLLOFF = 0x20,
    VXSL_LISTENER_DOPPLER = 0x40,
    VXSL_LISTENER_PAN_OFFSET = 0x100,
    VXSL_LISTENER_PAN_RADIUS = 0x200,
};

struct alignas(16) S_LISTENER {
    float position[4] = {};
    float velocity[4] = {};
    float front[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float distanceScale = 1.0f;
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
    float panOffset[4] = {};
    float panRadius = -1.0f;
    uint32_t dirtyMask = 0;
    uint8_t autoOffset = 0;
    float offsetFraction = 0.0f;
};

// An I3DL2 environment without its room roll-off factor.
struct S_I3DL2_PARAMS {
    float room, roomHF, decayTime, decayHFRatio, reflections, reflectionsDelay, reverb, reverbDelay,
        diffusion, density, hfReference;
};

// The master limiter's five parameters; the device answers its current gain beside them.
struct S_LIMITER_PARAMS {
    float values[5];
};

// One biquad filter: type 0 (off) to 15, frequency in Hz, Q, linear gain.
struct S_FILTER_DESC {
    uint32_t type = 0;
    float frequency = 0.0f;
    float q = 0.0f;
    float gain = 0.0f;
};

// ---- streams ----
// A stream's description; the leading word is 0 and the byte after the channel count 255.
struct S_STREAM_INFO {
    uint16_t zero = 0;
    uint8_t channels = 0;
    uint8_t marker = 255;
    uint32_t sampleRate = 0;
    uint32_t totalFrames = 0;
    uint32_t loopStartFrame = 0;
    uint32_t lastFrame = 0;
};

struct S_STREAM_STATUS {
    uint32_t status = 0; // player state bits (bit 0 playing)
    float volumeA = 0.0f;
    float volumeB = 0.0f;
    float pitch = 0.0f;
    int32_t loopCount = 0;   // loops left; -1 endless
    float bufferFill = 0.0f; // fraction of the reader's ring filled
    float progress = 0.0f;   // fraction of the stream played
    S_STREAM_INFO info;
    uint64_t samplesPlayed = 0;
    int32_t startFrame = -1;
};

// Player state bits.
inline constexpr uint32_t VXSL_STREAM_PLAYING = 0x1;
inline constexpr uint32_t VXSL_STREAM_LOOPS = 0x4;
inline constexpr uint32_t VXSL_STREAM_PAUSED = 0x8;

// playOptions bits.
enum : uint32_t {
    VXSL_PLAY_START_PAUSED = 0x1,
    VXSL_PLAY_VOLUME_B = 0x8,
    VXSL_PLAY_PITCH = 0x10,
    VXSL_PLAY_SEND_LEVEL = 0x20,
    VXSL_PLAY_CUTOFF = 0x40,
    VXSL_PLAY_START_KIND_MASK = 0xC000,
    VXSL_PLAY_START_FRACTION = 0x8000, // the start value is a float fraction of the stream
};

struct S_STREAM_START {
    uint32_t workSize = 0;
    void* workMemory = nullptr;
    uint8_t defaultBus = 1;
};

// One track of a multi-track stream and its volume.
struct S_STREAM_TRACK_VOLUME {
    uint32_t track = 0;
    float volume = 1.0f;
};

// The play record of a stream channel.
struct S_STREAM_PLAY {
    uint32_t playOptions = 0;
    uint8_t outputBus = 0; // 0: the player's default
    uint32_t startValue = 0;
    uint32_t fadeInTime = 0; // ms
    uint32_t fadeInCurve = 0;
    float volumeB = 1.0f;
    float pitch = 0.0f;
    float sendLevel = 0.0f;
    uint32_t lowPassCutoff = 0; // Hz, with VXSL_PLAY_CUTOFF
    int32_t loopCount = 0;      // -1 endless
    uint32_t trackVolumeCount = 0;
    const S_STREAM_TRACK_VOLUME* trackVolumes = nullptr;
};

// The short play record of a stream channel (32 bytes).
struct S_STREAM_PLAY_SHORT {
    uint32_t playOptions = 0;
    float volumeB = 1.0f;
    float pitch = 0.0f;
    uint32_t startValue = 0; // a float when the start kind is VXSL_PLAY_START_FRACTION
    int32_t loopCount = 0;   // -1 endless
    uint32_t fadeInTime = 0; // ms
    uint32_t fadeInCurve = 0;
    uint8_t outputBus = 0;
};
static_assert(sizeof(S_STREAM_PLAY_SHORT) == 32);

struct S_STREAM_STOP {
    uint32_t mode = 0;        // bits 0-1
    uint32_t fadeOutTime = 0; // ms
    uint32_t fadeOutCurve = 0;
};

// ---- track player ----
struct S_TRACK_PLAYER_DESC {
    uint32_t reserved = 0;
    uint32_t trackCount = 0; // 1 to 4
    uint32_t bufferSize = 0; // per track; 0 = 131,072
    uint32_t reserved2 = 0;
    uint8_t defaultBus = 1;
};

// The fields the 2D and 3D track plays share, in their order.
struct S_TRACK_PLAY_COMMON {
    uint32_t playOptions = 0;
    uint8_t outputBus = 0;
    uint32_t startValue = 0;
    uint32_t fadeInTime = 0;
    uint32_t fadeInCurve = 0;
    float volumeB = 1.0f;
    float pitch = 0.0f;
    float sendLevel = 0.0f;
    uint32_t cutoff = 0;
};

struct S_TRACK_PLAY : S_TRACK_PLAY_COMMON {
    float pan = 0.0f;
};

struct S_TRACK_PLAY_3D : S_TRACK_PLAY_COMMON {
    alignas(16) float position[4] = {};
    float velocity[4] = {};
    float minDistance = 1.0f;
    float maxDistance = 1.0f;
    uint32_t extra[2] = {};
};

// The short forms of the track plays: volume B, pitch, send level and cutoff always given.
struct S_TRACK_PLAY_SHORT {
    uint32_t playOptions = 0;
    float volumeB = 1.0f;
    float pitch = 0.0f;
    uint32_t startValue = 0;
    uint32_t fadeInTime = 0;
    float sendLevel = 0.0f;
    uint32_t cutoff = 0;
    uint8_t outputBus = 0;
    float pan = 0.0f;
};

struct S_TRACK_PLAY_3D_SHORT {
    uint32_t playOptions = 0;
    float volumeB = 1.0f;
    float pitch = 0.0f;
    uint32_t startValue = 0;
    uint32_t fadeInTime = 0;
    float sendLevel = 0.0f;
    uint32_t cutoff = 0;
    uint8_t outputBus = 0;
    alignas(16) float position[4] = {};
    float velocity[4] = {};
    float minDistance = 1.0f;
    float maxDistance = 1.0f;
    uint32_t extra[2] = {};
};

// 3D mask bits of vxslTrackPlayerSet3d.
enum : uint32_t {
    VXSL_3D_POSITION = 0x1,
    VXSL_3D_VELOCITY = 0x2,
};

// True when the type is at most 15 and the fields the type uses lie in their ranges.
bool isValidFilterDesc(const S_FILTER_DESC& desc);
