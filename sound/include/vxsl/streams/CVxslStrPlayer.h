// A stream player: one music or ambience channel that plays one stream at a time from a stream
// file and gives it volumes, fades, pitch, pan, filters and a speaker matrix, all of which may
// glide. Callers fill a command block and post it; the player's control thread applies it, steps
// the glides every 5 ms while any runs, collects the streaming voice's events and reports them to
// one callback. The player holds its stream source and streaming voice; nothing is allocated
// while it plays.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/threads/Threads.h"
#include "vxsl/streams/CVxslStrSource.h"
#include "vxsl/streams/CVxslXA2Stream.h"
#include "vxsl/device/Sound3d.h"
#include "vxsl/streams/StreamRamps.h"
#include "vxsl/device/VxslTypes.h"

class CVxslDeviceCore;

// Command flags of a command block.
enum : uint32_t {
    VXSL_CMD_PLAY = 1u << 0,
    VXSL_CMD_STOP = 1u << 1,
    VXSL_CMD_PAUSE = 1u << 2,
    VXSL_CMD_RESUME = 1u << 3,
    VXSL_CMD_VOLUME_A = 1u << 4,
    VXSL_CMD_VOLUME_B = 1u << 5,
    VXSL_CMD_PITCH = 1u << 6,
    VXSL_CMD_PAN = 1u << 7,
    VXSL_CMD_LOOP_COUNT = 1u << 8,
    VXSL_CMD_TRACK_VOLUMES = 1u << 9,
    VXSL_CMD_SEND_LEVEL = 1u << 10,
    VXSL_CMD_FILTERS = 1u << 13,
    VXSL_CMD_OUTPUT_MATRIX = 1u << 14,
    VXSL_CMD_TERMINATE = 1u << 30, // set by the player itself
};

// Further playOptions bits beside VXSL_PLAY_*.
inline constexpr uint32_t VXSL_PLAY_MONO_CENTRE = 0x2;
inline constexpr uint32_t VXSL_PLAY_METER = 0x4;
inline constexpr uint32_t VXSL_PLAY_START_KIND_SHIFT = 14;

// Notification bits.
enum : uint32_t {
    VXSL_NOTIFY_STARTED = 0x1,
    VXSL_NOTIFY_STOPPED = 0x2,
    VXSL_NOTIFY_PAUSED = 0x4,
    VXSL_NOTIFY_RESUMED = 0x8,
    VXSL_NOTIFY_FADE_DONE = 0x10,
    VXSL_NOTIFY_VOICE_EVENT = 0x20,
    VXSL_NOTIFY_LOOPED = 0x40,
};

// Player state bits beside VXSL_STREAM_PLAYING, _LOOPS and _PAUSED.
enum : uint32_t {
    VXSL_STREAM_FADING_IN = 1u << 8,
    VXSL_STREAM_FADING_OUT = 1u << 9,
    VXSL_STREAM_VOLUME_B_GLIDE = 1u << 10,
    VXSL_STREAM_PITCH_GLIDE = 1u << 11,
    VXSL_STREAM_FADING_TO_PAUSE = 1u << 12,
    VXSL_STREAM_FADING_FROM_PAUSE = 1u << 13,
    VXSL_STREAM_FAILED = 1u << 15,
};

struct S_STREAM_COMMAND {
    uint32_t commandFlags = 0;
    CVxslStrFile* file = nullptr; // one reference held while a play command is pending
    uint64_t offset = 0;
    uint32_t playOptions = 0;
    uint8_t outputBus = 0; // 0: the player's default
    uint32_t startValue = 0;
    uint32_t fadeInTime = 0;
    uint32_t fadeInCurve = 0;
    float initialVolumeB = 1.0f;
    float initialPitch = 0.0f;
    float initialSendLevel = 0.0f;
    uint32_t lowPassCutoff = 0; // read by stream channels
    int32_t playLoopCount = 0;  // -1 endless
    uint32_t trackVolumeCount = 0;
    const S_STREAM_TRACK_VOLUME* trackVolumes = nullptr;
    uint32_t stopMode = 0; // 0 replace, 1 only longer, 2 only shorter, 3 never (a running fade-out)
    uint32_t fadeOutTime = 0;
    uint32_t fadeOutCurve = 0;
    uint32_t pauseFadeTime = 0;
    uint32_t resumeFadeTime = 0;
    float volumeA = 1.0f;
    uint32_t volumeAGlide = 0;
    float volumeB = 1.0f;
    uint32_t volumeBGlide = 0;
    uint32_t trackMask = 0; // bits 0-5
    float trackTargets[6] = {1, 1, 1, 1, 1, 1};
    uint32_t trackGlides[6] = {};
    float pitch = 0.0f; // octaves
    uint32_t pitchGlide = 0;
    float pan = 0.0f;
    int32_t loopCount = 0;
    float sendLevel = 0.0f;
    uint32_t filterMask = 0; // bits 0-1
    S_FILTER_DESC filters[2];
    float outputMatrix[64] = {};
};

class CVxslStrPlayer {
public:
    using Callback = void (*)(void* user, uint32_t bits);
    static constexpr uint32_t kTracks = 6;
    static constexpr uint32_t kMaxFadeMs = 30000;

    explicit CVxslStrPlayer(CVxslDeviceCore* device);
    ~CVxslStrPlayer();
    CVxslStrPlayer(const CVxslStrPlayer&) = delete;
    CVxslStrPlayer& operator=(const CVxslStrPlayer&) = delete;

    // 0, or -4 after terminating on any failure.
    int32_t start(const S_STREAM_START& start);
    void terminate();
    // 0 posted (or nothing to do), 1 busy without wait, -4 when the player is not running.
    int32_t post(const S_STREAM_COMMAND& command, const S_EMITTER* positional, bool wait);
    // Commands posted to any player whose control thread has not finished carrying them out (a
    // play counts until its stream has started). A run that must repeat exactly waits for 0.
    static uint32_t commandsInFlight();
    // Whether every player and its streaming voice has done all that is due at the current sound
    // clock: no command, voice event or buffer follow-up outstanding, and the glides stepped to
    // the clock (a player behind is woken to step them). A mix paced by the caller runs its next
    // pass only then, so the sound of a pass never depends on thread timing.
    static bool allAtRest();
    int32_t updatePositional(const S_EMITTER& positional);
    int32_t setMute(bool mute);
    int32_t getStatus(S_STREAM_STATUS* status, float* level);
    uint32_t getStateBits();
    bool isVoiceActive();
    void setCallback(Callback callback, void* user, uint32_t mask);

    // Hooks a stream channel calls; nothing to do here.
    int32_t onRegister() { return 0; }
    int32_t onFirstUse() { return 0; }
    int32_t onRelease() { return 0; }

    int32_t setSendLevel(float level);
    int32_t setFilters(uint32_t mask, const S_FILTER_DESC* filters);
    int32_t setLoopCount(int32_t loopCount);
    int32_t setPan(float pan);
    int32_t setOutputMatrix(const float* matrix8x8);
    void stopNow();
    float getVolume();

    CVxslStrSource* source() { return &m_source; }
    CVxslXA2Stream* voice() { return &m_voice; }

private:
    static uint32_t controlThread(void* argument);
    static void voiceHook(uint32_t event, uint32_t state, void* user);
    void run();
    uint32_t now() const;
    void apply(S_STREAM_COMMAND& block);
    void applyPlay(S_STREAM_COMMAND& block);
    void applyStop(const S_STREAM_COMMAND& block);
    void applyPause(const S_STREAM_COMMAND& block);
    void applyResume(const S_STREAM_COMMAND& block);
    void stopImmediate();
    void pauseNow();
    void resumeNow();
    void releaseHeldGlides();
    bool stepGlides();
    void handleVoiceEvent(uint64_t event);
    bool atRest();
    void applyVolume();
    void applyPitch();
    void applyPan();
    void computePositional();
    void resetGlides();
    bool paused() const { return (m_flags & VXSL_STREAM_PAUSED) != 0; }
    bool playing() const { return (m_flags & VXSL_STREAM_PLAYING) != 0; }

    CVxslDeviceCore* m_device;
    CVxslStrSource m_source;
    CVxslXA2Stream m_voice;
    platform::CRITICAL_SECTION m_lock;
    platform::Handle m_commandEvent = nullptr;
    platform::Handle m_doneEvent = nullptr;
    platform::Handle m_thread = nullptr;
    uint32_t m_threadId = 0;
    std::atomic<bool> m_running{false};
    S_STREAM_COMMAND m_pending;
    S_STREAM_TRACK_VOLUME m_pendingPairs[kTracks];
    S_EMITTER m_emitter{};
    S_RAMP m_volumeA;
    S_FADE m_fade;
    S_RAMP m_pauseFade;
    S_RAMP m_volumeB;
    S_RAMP m_pitch;
    S_RAMP m_trackVolume[kTracks];
    float m_sendLevel = 0.0f;
    float m_pan = 0.0f;
    S_FILTER_DESC m_filter[2];
    uint8_t m_muted = 0;
    uint8_t m_positional = 0;
    Callback m_callback = nullptr;
    void* m_user = nullptr;
    uint32_t m_mask = 3;
    uint32_t m_notify = 0;
    platform::Handle m_eventSemaphore = nullptr;
    std::atomic<uint32_t> m_eventRead{0};
    // Set while the control thread works between two waits; the glides' state as last stepped.
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_gliding{false};
    std::atomic<uint32_t> m_glideClock{0};
    platform::Handle m_glideWake = nullptr;
    CVxslStrPlayer* m_nextLive = nullptr; // the list of live players that allAtRest walks
    std::atomic<uint32_t> m_eventWrite{0};
    uint64_t m_events[16] = {};
    std::atomic<uint32_t> m_status{0};
    uint8_t m_defaultBus = 1;
    uint32_t m_flags = 0;
};
