// The stream sound player: long sounds (music, environment loops, streamed effects) on eight
// stream channels of the sound device. Logical channels map to physical ones; two pairs (0/1 and
// 4/5) can swap roles for cross-fades. Each channel operation runs under that physical channel's
// spin lock, so the per-frame update and game calls on other channels do not block each other.
#pragma once

#include <cstdint>
#include <string>

#include "ambrix/sound/BgmStreamChannel.h"
#include "vxgl/system/SpinLock.h"

namespace ambrix {

struct BgmStreamRequest {
    std::string name;     // stream file name; may start with a path alias
    int32_t channel = -1; // -1: choose automatically
    int32_t category = 1;
    float volume = 1.0f;
    float pitch = 0.0f; // clamped to -2 .. 1 when played
    uint8_t loop = 1;
    int32_t fadeInMs = 0;
    uint32_t flagWord = 0;
    float startValue = 0.0f;
};

// Fills a request's fade-in (whole milliseconds; none for 0 or less) and start position: a sample
// position when startSample is above 0 (a non-zero flag word), else startSeconds.
void setFadeInAndStart(BgmStreamRequest& request, float fadeInSeconds, int32_t startSample, float startSeconds);

class BgmStreamPlayer {
public:
    static constexpr int kChannelCount = 8;
    // Category volumes (factor 2).
    static constexpr float kCategory1Volume = 0.4275f;
    static constexpr float kCategory2Volume = 0.2925f;
    static constexpr float kCategory3Volume = 0.0225f;
    // The one channel chosen automatically.
    static constexpr int kAutoChannel = 7;

    BgmStreamPlayer() = default;
    BgmStreamPlayer(const BgmStreamPlayer&) = delete;
    BgmStreamPlayer& operator=(const BgmStreamPlayer&) = delete;

    // Binds every channel to the device, sets their categories and category volumes.
    void initialize(vxgl::CSoundDevice* device);
    void release();

    // Physical index of a logical channel; a negative logical picks the first playing group.
    int32_t resolveChannel(int32_t logical);
    // The channel, or null when the physical index lies outside 0 to 7.
    BgmStreamChannel* getChannel(int32_t logical);
    void toggleSwapA() { m_swapA = !m_swapA; }
    void toggleSwapB() { m_swapB = !m_swapB; }
    bool isSwapA() const { return m_swapA; }
    bool isSwapB() const { return m_swapB; }

    // The logical channel used, or -1.
    int32_t play(const BgmStreamRequest& request);
    bool load(const char* name, int32_t channel);
    void stop(int32_t channel, float fadeSeconds);
    void fadeIn(float seconds, int32_t channel);
    void setVolume(float volume, int32_t channel);
    void setVolumeFaded(float fadeSeconds, float volume, int32_t channel);
    void setCallerVolume(int32_t channel, float volume);
    void setOptionVolume(float volume);
    void setPitch(float pitch, int32_t channel);
    void setVoiceParameter(int32_t value, int32_t channel);
    void pause(bool paused, int32_t channel, float fadeSeconds);
    float getVolume(int32_t channel);
    int32_t getProgress(int32_t channel);
    float getMixingVolume(int32_t channel);
    bool isStarted(int32_t physical) const;

    // Retires every loaded, unpaused channel whose stream has finished.
    void update(float dt);

private:
    // Runs fn(channel, physical) under the physical channel's lock when the channel exists.
    template <class Fn> void withChannel(int32_t logical, Fn fn);
    bool groupPlays(int physical) const;

    vxgl::CSoundDevice* m_device = nullptr;
    BgmStreamChannel m_channels[kChannelCount];
    uint8_t m_swapA = 0;
    uint8_t m_swapB = 0;
    uint8_t m_started[kChannelCount] = {};
    SpinLock m_locks[kChannelCount] = {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0},
                                       {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}};
};

} // namespace ambrix
