// One of the stream sound player's eight channels: a stream voice of the sound device, the
// stream list loaded into it, the entry that plays and the five volume factors. The channel does
// not lock; its player holds the channel's spin lock around every call.
#pragma once

#include <cstdint>

#include "vxgl/frontend/SoundDevice.h"
#include "vxgl/frontend/SoundStreamPlayer.h"
#include "vxgl/frontend/SoundStreamset.h"

namespace ambrix {

// What a channel's play hands to its voice besides the entry.
struct BgmPlayParams {
    float pitch = 0.0f;
    bool loop = true;
    int32_t fadeInMs = 0;
    uint32_t flagWord = 0;
    float startValue = 0.0f;
};

class BgmStreamChannel {
public:
    // Volume factors: 0 the request volume (and fade target), 1 the caller's, 2 the category's;
    // the voice mixes at their product. 3 is unused; 4 is the option volume, sent on its own.
    static constexpr int kFactorRequest = 0;
    static constexpr int kFactorCaller = 1;
    static constexpr int kFactorCategory = 2;
    static constexpr int kFactorOption = 4;
    static constexpr int kFactorCount = 5;
    // Status bits: 0x1 playing; a channel with none of kBusyBits is idle.
    static constexpr uint32_t kStatusPlaying = 0x1;
    static constexpr uint32_t kBusyBits = 0x3F09;
    static constexpr float kMinPitch = -2.0f;
    static constexpr float kMaxPitch = 1.0f;

    BgmStreamChannel() = default;
    ~BgmStreamChannel() { release(); }
    BgmStreamChannel(const BgmStreamChannel&) = delete;
    BgmStreamChannel& operator=(const BgmStreamChannel&) = delete;

    // Creates the channel's voice on the device.
    void bind(vxgl::CSoundDevice* device);
    // Releases the voice and the stream list.
    void release();

    // Refused when loaded already, when the framework is quitting or without a voice. A file that
    // cannot be opened (refused) or whose head no stream reader takes (loaded, silent) is named
    // once on standard error, as shownName when given (the path as the request wrote it).
    bool load(const char* name, const char* shownName = nullptr);
    void unload();
    // Plays an entry of the loaded list; nothing without voice or list, for an entry beyond the
    // list or while quitting.
    void play(int32_t entry, const BgmPlayParams& params);
    void stop(int32_t fadeMs);
    void pause(bool paused, int32_t fadeMs);

    uint32_t getStatusWord() const;
    bool isIdle() const { return (getStatusWord() & kBusyBits) == 0; }
    bool isPlaying() const { return (getStatusWord() & kStatusPlaying) != 0; }

    // Sets a factor and hands the new mixing volume to the voice over fadeMs.
    void setFactor(int factor, float value, int32_t fadeMs);
    float getFactor(int factor) const { return m_volume[factor]; }
    float getMixingVolume() const;
    void setOptionVolume(float volume);
    void setPitch(float pitch);
    void setVoiceParameter(int32_t value);
    // From the voice's status: its float value, and its 32-bit value times that float.
    float getStatusValue() const;
    int32_t getProgress() const;

    vxgl::CSoundStreamPlayer* getVoice() const { return m_voice; }
    vxgl::CSoundStreamset* getStreamList() const { return m_streamList; }
    int32_t getCurrentIndex() const { return m_currentIndex; }
    bool isLoaded() const { return m_loaded != 0; }
    bool isPaused() const { return m_paused != 0; }
    int32_t getReserved() const { return m_reserved; }
    void setReserved(int32_t reserved) { m_reserved = reserved; }
    int32_t getCategory() const { return m_category; }
    void setCategory(int32_t category) { m_category = category; }

private:
    vxgl::CSoundDevice* m_device = nullptr;
    vxgl::CSoundStreamPlayer* m_voice = nullptr;
    vxgl::CSoundStreamset* m_streamList = nullptr;
    int32_t m_currentIndex = -1;
    uint8_t m_paused = 0;
    uint8_t m_loaded = 0;
    float m_volume[kFactorCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_reserved = 0;
    int32_t m_category = 0;
};

} // namespace ambrix
