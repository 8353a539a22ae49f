// The framework's sound-effect player: 96 plain and 32 positioned effect buffers, 16 bank slots, a
// master effect volume and the short list of effects started in the current frame (an effect that
// already started this frame is not started again unless it asks to repeat or waits for a delay).
//
// This is the least form the game's sound requests need until the sound library's effect manager
// is wired beneath it: a buffer that plays stays busy until it is stopped, and keeps the values it
// would hand to the library (volume scaled by the master volume and the plain or positioned output
// scale, pitch clamped, group 255 sent as 0), so callers and tests can see what plays where.
// Effects are told apart by bank slot and cue together: equal cues of different banks neither
// block nor stop each other.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/system/SpinLock.h"

namespace ambrix {

// A plain effect request; the pool copies it into the buffer that plays it.
struct SoundRequest {
    uint8_t cue = 0;    // cue index within its bank
    uint8_t bank = 0;   // bank slot 0..15
    uint8_t group = 0;  // 255: none, sent as 0
    float volume = 1.0f;
    float pitch = 0.0f; // octaves, clamped to -2..1 when sent
    float delay = 0.0f; // seconds; 0 starts at once
    float pan = 0.0f;   // -1 (left) .. 1 (right)
    bool allowRepeat = false;
};

// A positioned effect request.
struct SoundRequest3D : SoundRequest {
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float velocity[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Sent as the smaller (minimum) and the larger (maximum) distance.
    float distanceA = 1.0f;
    float distanceB = 0.0f;
};

// A streamed effect or environment loop, forwarded to the stream player.
struct StreamSoundRecord {
    std::string name; // an empty name plays nothing
    float volume = 1.0f;
    float pitch = 0.0f;
    float fadeInSeconds = 0.0f;
    // Start position: in samples when above 0, else in seconds.
    int32_t startSample = 0;
    float startSeconds = 0.0f;
};

class AXSoundBuffer {
public:
    virtual ~AXSoundBuffer() = default;
    enum State : int32_t { kIdle = 1, kWaiting = 2, kPlaying = 3 };
    static constexpr float kOutputScale = 0.1575f;

    State getState() const { return m_state; }
    const SoundRequest& getRequest() const { return m_request; }
    uint8_t getCue() const { return m_request.cue; }
    uint8_t getBank() const { return m_request.bank; }
    // The volume and pitch the buffer plays with (after scaling and clamping).
    float getOutputVolume() const { return m_outputVolume; }
    float getOutputPitch() const { return m_outputPitch; }
    // The last fade the buffer was stopped with, in seconds.
    float getLastStopFade() const { return m_lastStopFade; }
    // Sets the output volume directly; a volume outside 0..1 is refused and nothing changes.
    bool setVolume(float volume);

    void play(const SoundRequest& request);
    void queue(const SoundRequest& request);
    virtual void stop(float fadeSeconds);
    void update(float dt);

protected:
    virtual void start();

    SoundRequest m_request;
    State m_state = kIdle;
    float m_outputVolume = 0.0f;
    float m_outputPitch = 0.0f;
    float m_lastStopFade = 0.0f;
};

class AXSoundBuffer3D : public AXSoundBuffer {
public:
    static constexpr float kOutputScale = 0.18f;

    const SoundRequest3D& getRequest3D() const { return m_request3D; }
    float getMinDistance() const { return m_minDistance; }
    float getMaxDistance() const { return m_maxDistance; }

    void play3D(const SoundRequest3D& request);
    void queue3D(const SoundRequest3D& request);
    // Also resets the positioned request (position and second point zero, distances 1 and 0).
    void stop(float fadeSeconds) override;

    // Moves the request volume from `from` to `to` over seconds (the output volume follows),
    // stepped by updateFade; a new play or a stop ends it.
    void fadeIn(float from, float to, float seconds);
    bool isFadingIn() const { return m_fadingIn; }
    // Set by a stop with a fade: the sound is going away.
    bool isFadingOut() const { return m_fadingOut; }
    void updateFade(float dt);
    // The position the buffer takes over at its next update.
    void setPosition(const float position[4]);
    bool hasPendingPosition() const { return m_positionPending; }

protected:
    void start() override;

private:
    SoundRequest3D m_request3D;
    float m_minDistance = 0.0f;
    float m_maxDistance = 0.0f;
    bool m_fadingIn = false;
    bool m_fadingOut = false;
    bool m_positionPending = false;
    float m_fadeFrom = 0.0f;
    float m_fadeTo = 0.0f;
    float m_fadeSeconds = 0.0f;
    float m_fadeElapsed = 0.0f;
    float m_pendingPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class AXSoundEffectPool {
public:
    static constexpr int32_t kBufferCount = 96;
    static constexpr int32_t kBuffer3DCount = 32;
    static constexpr int32_t kBankSlotCount = 16;
    static constexpr int32_t kRecentCount = 3;
    // Results of loadBank.
    static constexpr int32_t kLoadOk = 0;
    static constexpr int32_t kLoadCannotOpen = 10;
    static constexpr int32_t kLoadRefused = 23;
    // The fade of a stop by cue and of a positioned buffer's stop.
    static constexpr float kStopFadeSeconds = 1.0f;

    // The one pool of the process.
    static AXSoundEffectPool& getInstance();

    // Stops every buffer, frees every bank slot and forgets this frame's effects.
    void reset();
    // Steps delayed buffers, then forgets this frame's effects.
    void update(float dt);

    // The buffer index, or -1 when the effect already started this frame or every buffer is busy.
    int32_t playSe(const SoundRequest& request);
    int32_t play3DSe(const SoundRequest3D& request);
    // Stops every busy plain buffer playing cue of bank with a one-second fade; a negative cue
    // stops every plain buffer.
    void stopSeByCue(int32_t cue, int32_t bank);
    // Stops positioned buffer index; outside 0..31 stops all 32.
    void stop3DSe(int32_t index);
    // Stops every busy positioned buffer playing cue of bank.
    void stop3DSeByCue(int32_t cue, int32_t bank);
    // The first busy plain buffer playing cue of bank, null when none (or cue is negative).
    AXSoundBuffer* findSeBuffer(int32_t cue, int32_t bank);
    AXSoundBuffer* getBuffer(int32_t index);
    AXSoundBuffer3D* get3DBuffer(int32_t index);
    // Resets the sound device's voice groups (0: every group); counted.
    void resetVoiceGroups(int32_t group);
    int32_t getVoiceGroupResetCount() const { return m_voiceGroupResets; }
    int32_t countPlayingSe() const;
    int32_t countPlaying3DSe() const;

    void setMasterSeVolume(float volume) { m_masterVolume = volume; }
    float getMasterSeVolume() const { return m_masterVolume; }

    // Opens the bank's header and data files (archives first, then the disk) and registers them
    // in the first free bank slot, written to *slot. kLoadCannotOpen when a file cannot be opened,
    // kLoadRefused for an empty file or one that is not a sound bank of its kind, or whose records
    // do not fit its files; each of those says so in a line on standard error. With every slot
    // taken answers kLoadOk and writes nothing.
    int32_t loadBank(const char* headerPath, const char* dataPath, int32_t* slot);
    // Frees a bank slot 0..15 and sets *slot to -1.
    void releaseBank(int32_t* slot);
    bool isBankLoaded(int32_t slot) const;

    // Environment loops play on stream channel 2, streamed effects on stream channel 3.
    static constexpr int32_t kEnvironmentChannel = 2;
    static constexpr int32_t kStreamSeChannel = 3;
    static constexpr int32_t kEnvironmentKind = 2;
    static constexpr int32_t kStreamSeKind = 3;
    static constexpr float kStreamSeStopFadeSeconds = 0.1f;
    void playEnvironmentSound(const StreamSoundRecord& record);
    void stopEnvironmentSound();
    // Moves the environment channel's volume to volume times the channel's option volume.
    void fadeEnvironmentSoundVolume(float volume, float seconds);
    void playStreamSe(const StreamSoundRecord& record);
    void stopStreamSe();
    // Clamped to -2..1, applied to both channels.
    void setStreamPitch(float pitch);

private:
    static void playStream(const StreamSoundRecord& record, int32_t channel, int32_t kind);
    bool startedThisFrame(uint32_t key) const;
    void remember(uint32_t key);

    AXSoundBuffer m_buffers[kBufferCount];
    AXSoundBuffer3D m_buffers3D[kBuffer3DCount];
    float m_masterVolume = 1.0f;
    int32_t m_voiceGroupResets = 0;
    int32_t m_recent[kRecentCount] = {-1, -1, -1};
    bool m_bankLoaded[kBankSlotCount] = {};
    SpinLock m_lock{10, 0};
};

} // namespace ambrix
