// The framework's sound-effect player: 96 plain and 32 positioned effect buffers over the sound
// library's sound-effect manager, 16 bank slots, a master effect volume and the short list of
// effects started in the current frame (an effect that already started this frame is not started
// again unless it asks to repeat or, for a plain effect, waits for a delay). The two streamed
// effect channels (environment loops and stream effects) are forwarded to the stream player.
//
// A buffer holds one voice handle of the manager: it can hold a request back until its delay has
// passed, stops with an optional fade, and gives its handle back once the library reports the
// sound ended (at the next update). Effects are told apart by bank slot and cue together: equal
// cues of different banks neither block nor stop each other.
//
// Threads: taking a buffer (playSe, play3DSe) and the per-frame update run under the pool's spin
// lock, so effects may be started from any thread while the game thread steps the pool. The
// other operations are the game thread's.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/system/SpinLock.h"

class CVxslSeManager;

namespace vxgl {
class CSoundDevice;
class CSoundEffectManager;
} // namespace vxgl

namespace ambrix {

// A plain effect request; the pool copies it into the buffer that plays it.
struct SoundRequest {
    uint8_t cue = 0;   // cue index within its bank
    uint8_t bank = 0;  // bank slot 0..15
    uint8_t group = 0; // 255: none, sent as 0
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
    enum State : int32_t { kIdle = 1, kWaiting = 2, kPlaying = 3 };
    static constexpr float kOutputScale = 0.1575f;
    // Note of the play record: the sound at its recorded pitch.
    static constexpr uint8_t kRecordedNote = 60;

    AXSoundBuffer() = default;
    virtual ~AXSoundBuffer() = default;
    AXSoundBuffer(const AXSoundBuffer&) = delete;
    AXSoundBuffer& operator=(const AXSoundBuffer&) = delete;

    // Binds the manager (null unbinds), forgets the handle and resets the request.
    void bind(vxgl::CSoundEffectManager* manager);
    // Stops a voice still held, sends the request and keeps the new handle; false (the buffer
    // stays idle) without a manager or when the library refuses.
    bool play(const SoundRequest& request);
    // Keeps the request to start once its delay has passed.
    void queue(const SoundRequest& request);
    // Resets the request and stops the voice: with a fade of fadeSeconds when above 0, else at
    // once; the handle is given back to the library (which lets a fade run to its end).
    virtual void stop(float fadeSeconds);
    // Counts a waiting request's delay down and starts it once the delay has gone below 0 (a
    // negative delay starts at once); gives back the handle of a sound that ended.
    virtual void update(float dt);

    // Idle: no voice, the voice ended, or no manager; waiting: a delayed request; playing: the
    // library reports the voice active.
    State getState() const;
    const SoundRequest& getRequest() const { return m_request; }
    uint8_t getCue() const { return m_request.cue; }
    uint8_t getBank() const { return m_request.bank; }
    uint32_t getHandle() const { return m_handle; }
    // Sets the voice's volume directly (no scaling); false without a voice or when the library
    // refuses it (a volume outside 0..1).
    bool setVolume(float volume);

protected:
    CVxslSeManager* library() const;
    // Stops and gives back the voice without touching the request.
    void releaseVoice(float fadeSeconds);
    bool isPending() const { return m_pending; }

    vxgl::CSoundEffectManager* m_manager = nullptr;
    uint32_t m_handle = 0;
    bool m_pending = false;
    SoundRequest m_request;
};

class AXSoundBuffer3D : public AXSoundBuffer {
public:
    static constexpr float kOutputScale = 0.18f;

    // As play, with the positioned record (distances sent smaller first).
    bool play3D(const SoundRequest3D& request);
    void queue3D(const SoundRequest3D& request);
    // Also resets the positioned request (position and velocity zero, distances 1 and 0) and
    // ends a running fade.
    void stop(float fadeSeconds) override;
    // The running fade first, then the delay and the freeing of an ended sound.
    void update(float dt) override;

    // Fades the voice's volume from 0 to targetVolume over seconds (ignored while a fade-in runs;
    // ends a fade-out). A fade of no time jumps to the target at the next update.
    void startFadeIn(float seconds, float targetVolume);
    // Fades the voice's volume from startVolume to 0 over seconds and then stops it (ignored while
    // a fade-out runs; ends a fade-in). A fade of no time stops at the next update.
    void startFadeOut(float seconds, float startVolume);
    bool isFadingIn() const { return m_fadingIn; }
    bool isFadingOut() const { return m_fadingOut; }
    float getFadeVolume() const { return m_fadeVolume; }
    // Moves the voice (and the kept request) to position.
    bool setPosition(const float position[4]);

    const SoundRequest3D& getRequest3D() const { return m_request3D; }

private:
    void sendFadeVolume();

    SoundRequest3D m_request3D;
    bool m_fadingIn = false;
    bool m_fadingOut = false;
    float m_fadeVolume = 0.0f;
    float m_fadeRemaining = 0.0f;
    float m_fadeTarget = 0.0f;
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
    // No bank slot was free: an error of its own, so a caller never takes a bank that was not
    // registered for a loaded one.
    static constexpr int32_t kLoadNoFreeSlot = 24;
    // The fade of a stop by cue and of a positioned buffer's stop.
    static constexpr float kStopFadeSeconds = 1.0f;

    AXSoundEffectPool() = default;
    ~AXSoundEffectPool() = default;
    AXSoundEffectPool(const AXSoundEffectPool&) = delete;
    AXSoundEffectPool& operator=(const AXSoundEffectPool&) = delete;

    // The one pool of the process.
    static AXSoundEffectPool& getInstance();

    // Creates the sound-effect manager on the device and binds every buffer to it; false when the
    // manager cannot be made (the buffers then stay idle and nothing plays).
    bool initialize(vxgl::CSoundDevice* device);
    // Stops every buffer, unbinds it and releases the manager with its banks.
    void finalize();
    vxgl::CSoundEffectManager* getManager() const { return m_manager; }

    // Stops every buffer, unregisters every bank, forgets this frame's effects and sets the master
    // volume back to 1.
    void reset();
    // Steps the plain, then the positioned buffers, then forgets this frame's effects.
    void update(float dt);

    // The buffer index, or -1 when the effect already started this frame or every buffer is busy.
    int32_t playSe(const SoundRequest& request);
    int32_t play3DSe(const SoundRequest3D& request);
    // Stops every busy plain buffer playing cue of bank with a one-second fade; a negative cue
    // stops every plain buffer.
    void stopSeByCue(int32_t cue, int32_t bank);
    // Stops positioned buffer index with a one-second fade; outside 0..31 stops all 32.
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

    // Opens the bank's header and data files (archives first, then the disk), has the device read
    // them and registers them in the first free bank slot (group 0 of the manager), written to
    // *slot. kLoadCannotOpen when a file cannot be opened, kLoadRefused for an empty file or one
    // that is not a sound bank of its kind, or whose records do not fit its files (each of those
    // says so in a line on standard error), and also when the library does not take the bank (or
    // there is no manager); kLoadNoFreeSlot with every slot taken. On an error nothing is written.
    int32_t loadBank(const char* headerPath, const char* dataPath, int32_t* slot);
    // Unregisters a bank slot 0..15: on success frees it and sets *slot to -1; otherwise keeps the
    // slot and answers the library's code.
    int32_t releaseBank(int32_t* slot);

    // Environment loops play on stream channel 2, streamed effects on stream channel 3.
    static constexpr int32_t kEnvironmentChannel = 2;
    static constexpr int32_t kStreamSeChannel = 3;
    static constexpr int32_t kEnvironmentKind = 2;
    static constexpr int32_t kStreamSeKind = 3;
    static constexpr float kStreamSeStopFadeSeconds = 0.1f;
    // Plays the record (nothing for an empty name); the fade-in goes in whole milliseconds, and
    // only when above 0.
    void playEnvironmentSound(const StreamSoundRecord& record);
    void stopEnvironmentSound();
    void setEnvironmentSoundVolume(float volume);
    // Moves the channel's volume to volume times the channel's option volume over seconds.
    void fadeEnvironmentSoundVolume(float volume, float seconds);
    // The player's environment-sound option (0..1), kept by the channel.
    void setEnvironmentSoundOptionVolume(float volume);
    void playStreamSe(const StreamSoundRecord& record);
    // Stops with a 0.1 s fade.
    void stopStreamSe();
    // Only while the channel plays.
    void setStreamSeVolume(float volume);
    void fadeStreamSeVolume(float volume, float seconds);
    void setStreamSeOptionVolume(float volume);
    // Clamped to -2..1, applied to both channels.
    void setStreamPitch(float pitch);

private:
    static void playStream(const StreamSoundRecord& record, int32_t channel, int32_t kind);
    static void fadeStreamVolume(int32_t channel, float volume, float seconds);
    static void setStreamOptionVolume(int32_t channel, float volume);
    bool startedThisFrame(uint32_t key) const;
    void remember(uint32_t key);
    void bindBuffers(vxgl::CSoundEffectManager* manager);

    vxgl::CSoundDevice* m_device = nullptr;
    vxgl::CSoundEffectManager* m_manager = nullptr;
    AXSoundBuffer m_buffers[kBufferCount];
    AXSoundBuffer3D m_buffers3D[kBuffer3DCount];
    float m_masterVolume = 1.0f;
    int32_t m_voiceGroupResets = 0;
    int32_t m_recent[kRecentCount] = {-1, -1, -1};
    bool m_bankLoaded[kBankSlotCount] = {};
    SpinLock m_lock{10, 0};
};

} // namespace ambrix
