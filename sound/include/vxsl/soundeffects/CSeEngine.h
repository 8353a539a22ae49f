// The sound-effect engine: the bank table (groups of slots holding wave banks), a fixed pool of
// instances (one per playing sound) and of voices (one per playing wave), the random draws of
// every play, instance limits with priority stealing, fades, delays and play-time limits on the
// audio engine's clock, and the parameters of every voice. It has no lock: its manager calls it
// under its own, and runs the calls that create or destroy voices or wait for them on the device
// worker. Built in one block its caller provides; nothing is allocated after initialize.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxsl/soundeffects/CSeInstance.h"
#include "vxsl/soundeffects/CSeVoice.h"
#include "vxsl/soundeffects/SeTypes.h"
#include "vxsl/soundeffects/WaveBank.h"

class CVxslDeviceCore;

namespace vxsl::impl::se {

struct S_GROUP_PARAMS {
    uint32_t priorityBias = 0;
    uint32_t maxInstances = 0;
    float volume = 1.0f;
};

struct S_SOUND_INFO {
    uint32_t mask = 0; // bit 0: the name, bit 1: the limit class
    char name[kWaveBankNameCapacity] = {};
    uint16_t limitClass = 0;
};

struct S_SOUND_INFO_W {
    uint32_t mask = 0;
    char16_t name[kWaveBankNameCapacity] = {};
    uint16_t limitClass = 0;
};

struct S_SOUND_ENDLESS_QUERY {
    uint8_t sound = 0;
    uint8_t answer = 0; // 255 no such sound, 1 endless, 0 not
};

class CSeEngine {
public:
    static constexpr uint32_t kMaxVoices = 128;
    static constexpr uint32_t kMaxGroups = 64;
    static constexpr uint32_t kMaxSlots = 16;
    // How long unloadBank waits in all for the voices of a bank to end before it gives up.
    static constexpr uint32_t kUnloadWaitPasses = 20;

    explicit CSeEngine(CVxslDeviceCore* device = nullptr) : m_device(device) {}
    ~CSeEngine() { shutdown(); }
    CSeEngine(const CSeEngine&) = delete;
    CSeEngine& operator=(const CSeEngine&) = delete;

    void setDevice(CVxslDeviceCore* device) { m_device = device; }
    static size_t getMemorySize(const S_SE_MANAGER_DESC& desc);
    int32_t initialize(const S_SE_MANAGER_DESC& desc, void* memory);
    void shutdown();

    // A play whose group, slot or sound index names nothing (no bank there, or the bank holds
    // fewer sounds) answers -5 and is counted, per engine and over the whole process, so a run
    // can say how many requested sounds were not heard because their bank lacks them.
    int32_t play(const S_SE_PLAY_PARAM& param) { return playSound(param, false); }
    int32_t play3D(const S_SE_PLAY_PARAM& param) { return playSound(param, true); }
    int32_t setParams(const S_SE_PLAY_PARAM& param, uint32_t mask);
    // Mode bit 0: no fade; bit 1: `fadeMs` replaces the sound's fade-out.
    int32_t stop(const S_SE_PLAY_PARAM& param, uint32_t mode, int32_t fadeMs);
    int32_t setMasterFade(float level, uint32_t ms);
    int32_t setMute(bool on);
    float masterFadeLevel() const { return m_fadeCurrent; }
    void update();
    void markActiveHandles(uint8_t* buffer, uint32_t length, uint32_t first) const;

    // ---- banks and lookups ----
    // Trusted memory: the header is checked for its magic only (-11 without it).
    int32_t loadBank(uint32_t group, uint32_t slot, const void* header, const void* data);
    bool attachBank(S_BANK_SLOT* slot, const void* header, const void* data);
    // 0, or -4 when the slot's voices did not end in time (the bank stays attached).
    int32_t unloadBank(uint32_t group, uint32_t slot);
    int32_t getBankPointers(uint32_t group, uint32_t slot, const void** header, const void** data) const;
    int32_t getBankHeader(uint32_t group, uint32_t slot, const void** header) const;
    int32_t getSlotRouting(uint32_t group, uint32_t slot, uint8_t* routing) const;
    int32_t setSlotRouting(uint32_t group, uint32_t slot, uint8_t routing);
    int32_t getGroupInfo(uint32_t group, S_GROUP_PARAMS* out) const;
    int32_t setGroupParams(uint32_t group, const S_GROUP_PARAMS& params, uint32_t mask);
    int32_t getSoundLength(uint32_t group, uint32_t slot, uint32_t sound, uint8_t unused, int32_t* ms) const;
    int32_t getSoundInfo(uint32_t group, uint32_t slot, uint32_t sound, uint8_t unused,
                         S_SOUND_INFO* out) const;
    int32_t getSoundInfoW(uint32_t group, uint32_t slot, uint32_t sound, uint8_t unused,
                          S_SOUND_INFO_W* out) const;
    int32_t querySoundsEndless(uint32_t group, uint32_t slot, S_SOUND_ENDLESS_QUERY* pairs,
                               uint32_t count) const;

    // ---- inspection ----
    uint64_t soundsNotFound() const { return m_soundsNotFound; }
    static uint64_t soundsNotFoundInProcess();
    uint32_t activeInstances() const { return m_active.count; }
    uint32_t freeVoices() const { return m_freeVoices.count; }
    const CSeInstance* firstActive() const { return m_active.head; }
    uint32_t voiceCount() const { return m_voiceCount; }
    uint32_t groupCount() const { return m_groupCount; }
    const S_BANK_GROUP* group(uint32_t index) const {
        return index < m_groupCount ? &m_groups[index] : nullptr;
    }
    uint32_t now() const;

private:
    S_BANK_SLOT* findSlot(uint32_t group, uint32_t slot) const;
    const S_WAVE_BANK_SOUND* findSound(uint32_t group, uint32_t slot, uint32_t sound,
                                       const S_BANK_SLOT** slotOut = nullptr) const;
    int32_t playSound(const S_SE_PLAY_PARAM& param, bool is3D);
    bool startInstance(CSeInstance* instance, const S_SE_PLAY_PARAM& param, const S_BANK_SLOT& slot,
                       const S_WAVE_BANK_SOUND& sound, const uint64_t* waveSet, bool is3D);
    void prepareVoice(CSeVoice* voice, CSeInstance* instance, const S_WAVE_BANK_WAVE* wave, float bankVolume,
                      float noteOffset, const uint8_t* data, int32_t startOffset, uint32_t limit);
    void updateInstance(CSeInstance* instance, uint32_t now, uint32_t operationSet);
    void setUpVoice(CSeInstance* instance, CSeVoice* voice, uint32_t operationSet);
    void submitVoice(CSeInstance* instance, CSeVoice* voice, uint32_t now, uint32_t operationSet);
    void advanceVoice(CSeVoice* voice, uint32_t now, uint32_t operationSet, bool* levelChanged);
    void pauseVoice(CSeVoice* voice, uint32_t now, uint32_t operationSet);
    void stopVoiceNow(CSeVoice* voice, uint32_t operationSet);
    void applyVoiceVolume(CSeInstance* instance, CSeVoice* voice, float gain, uint32_t operationSet);
    // Stops every voice at once and returns the instance and its voices to the free lists.
    void stopInstanceNow(CSeInstance* instance);
    void reap();
    uint32_t collectSlot(uint32_t group, uint32_t slot);
    void pushMasterLevel();
    static float instanceGain(const CSeInstance& instance);

    // The generator every draw uses: x = x * 214013 + 2531011, 15 bits out.
    uint32_t nextRandom();
    uint32_t drawInt(uint32_t low, uint32_t high);
    float drawFloat(float low, float high);
    float drawPlain();
    uint32_t drawRange(int32_t base, uint32_t range);

    CVxslDeviceCore* m_device;
    uint64_t m_soundsNotFound = 0;
    CSeInstance* m_instances = nullptr;
    CSeVoice* m_voices = nullptr;
    S_BANK_GROUP* m_groups = nullptr;
    S_BANK_SLOT* m_slots = nullptr;
    uint32_t m_voiceCount = 0;
    uint32_t m_groupCount = 0;
    bool m_muted = false;
    uint32_t m_random = 1;
    uint32_t m_fadeDuration = 0;
    uint32_t m_fadeStart = 0;
    float m_fadeFrom = 1.0f;
    float m_fadeTo = 1.0f;
    float m_fadeCurrent = 1.0f;
    bool m_fadeRestart = true;
    SeList<CSeInstance> m_freeInstances;
    SeList<CSeInstance> m_active;
    SeList<CSeVoice> m_freeVoices;
};

} // namespace vxsl::impl::se
