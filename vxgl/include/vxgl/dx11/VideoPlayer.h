// The video player: plays a movie named by a video stream set through a media graph whose
// renderless video renderer presents into the allocator-presenter, and hands the newest frame out
// as an engine texture. Audio goes to the renderer of the output device the sound library uses.
// All players share one surface device.
#pragma once

#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/VideoStreamset.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

#include "platform/audio/AudioEngine.h"
#include "platform/media/MediaGraph.h"

#include <cstdint>

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11VXGLVMRAllocator;

// What the player asks of the sound library's device: whether it plays on the default output,
// and the details of the output it chose.
class IVideoSoundDevice {
public:
    virtual bool usesDefaultOutputDevice() = 0;
    virtual platform::HRESULT getOutputDeviceDetails(platform::XAUDIO2_DEVICE_DETAILS* details) = 0;

protected:
    ~IVideoSoundDevice() = default;
};

enum VideoPlayerState : int32_t {
    VIDEO_STATE_CLOSED = 0,
    VIDEO_STATE_STARTING = 1,
    VIDEO_STATE_PLAYING = 2,
    VIDEO_STATE_PAUSING = 3,
    VIDEO_STATE_PAUSED = 4,
    VIDEO_STATE_STOPPING = 5,
    VIDEO_STATE_STOPPED = 6,
};

class CDX11VideoPlayer final : public CResource {
public:
    // Null when the allocator is not thread-safe, or the surface device, the lock, the presenter or
    // the graph cannot be made.
    static CDX11VideoPlayer* create(CDX11GraphicsDevice* device, IVideoSoundDevice* sound, IMemoryAllocator* allocator);
    void destroySelf() override;

    // Only a set naming a file, with a stream index inside its table, while nothing is open.
    bool open(CVideoStreamset* set, int32_t index, int32_t audioOption);
    // Only when stopped; stop -1 plays to the end of the stream. The end is the stream's duration, not
    // its current stop position: an earlier play(..., x) leaves the stop at x, so reading it back
    // would cut a later play-to-end short.
    bool play(int64_t start, int64_t stop);
    bool pause();
    bool resume();
    bool stop();
    bool close();
    bool getState(int32_t* state);
    // Position in microseconds from the newest frame handed out.
    bool getStatus(int32_t* state, int64_t* position);
    // Waits while the graph reports a transition, yielding between polls; false when the graph
    // fails or is still in its transition after limitMs.
    static constexpr uint32_t kSettleLimitMs = 5000;
    bool waitUntilSettled(uint32_t limitMs = kSettleLimitMs);
    // The newest frame while playing, pausing or paused; null otherwise.
    const S_TEXTURE_DATA* getFrame();
    bool setVolume(float volume);

    float getVolume() const { return m_volume; }
    int64_t getStreamBase() const { return m_streamBase; }
    int64_t getFrameStart() const { return m_frameStart; }
    int64_t getFrameEnd() const { return m_frameEnd; }
    int64_t getStopPosition() const { return m_stopPosition; }
    int64_t getPlayStartPosition() const { return m_playStart; }
    CDX11VXGLVMRAllocator* getPresenter() const { return m_presenter; }
    platform::media::GraphBuilder* getGraph() const { return m_graph; }
    platform::media::BasicAudio* getAudio() const { return m_audio; }
    CDX11VideoPlayer* getNext() const { return m_next; }

private:
    CDX11VideoPlayer(IVideoSoundDevice* sound, IMemoryAllocator* allocator) : m_sound(sound), m_allocator(allocator) {}
    ~CDX11VideoPlayer() override;
    bool buildGraph();
    platform::media::BaseFilter* findSoundRenderer();
    void releaseMovie();

    IVideoSoundDevice* m_sound;
    IMemoryAllocator* m_allocator;
    CDX11VXGLVMRAllocator* m_presenter = nullptr;
    platform::media::GraphBuilder* m_graph = nullptr;
    platform::media::VideoRenderer* m_renderer = nullptr;
    platform::media::MediaControl* m_control = nullptr;
    platform::media::MediaSeeking* m_seeking = nullptr;
    platform::media::BasicAudio* m_audio = nullptr;
    CVideoStreamset* m_set = nullptr;
    int32_t m_index = 0;
    int32_t m_audioOption = 0;
    int64_t m_streamBase = 0;
    int64_t m_frameStart = 0;
    int64_t m_frameEnd = 0;
    int64_t m_stopPosition = 0;
    int64_t m_playStart = 0;
    int64_t m_stoppedPosition = 0;
    int64_t m_stoppedStop = 0;
    CDX11VideoPlayer* m_next = nullptr;
    float m_volume = 1.0f;
};

CDX11VideoPlayer* createVideoPlayer(CDX11GraphicsDevice* device, IVideoSoundDevice* sound,
                                    IMemoryAllocator* allocator);
// The IBasicAudio volume (hundredths of a decibel) of a linear volume clamped to 0..1.
int32_t getVideoVolumeLevel(float volume);

} // namespace vxgl
