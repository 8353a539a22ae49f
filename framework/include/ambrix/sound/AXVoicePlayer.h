// The framework's voice player: four voice channels that each play one spoken line at a time out
// of the voice series (1,000 voices to a series, up to 40 series). A series is registered with its
// series file and its list file; the list gives each voice's size and offset in the series file.
//
// Each channel owns a buffer of 460,800 bytes with a one-stream stream set over it: a voice is read
// from its series file into the buffer (at most two series files are kept open) and played by the
// sound device's in-memory stream player on the channel's track, as a plain voice with volume,
// pitch and pan or as a positional one with a position and two distances. Requests take effect at
// the next update: the start, pause and resume of a channel, and the end of its voice. The sound
// front end initialises the one player over its device, steps it every frame and releases it at
// shut-down; until it is initialised every operation does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"
#include "vxgl/memory/MemoryAllocator.h"

struct FrameworkProbe;

namespace vxgl {
class CSoundDevice;
class CSoundInMemoryStreamPlayer;
class CSoundStreamset;
} // namespace vxgl

namespace ambrix {

struct VoicePlayRequest {
    int32_t voice = -1;
    float volume = 1.0f;
    float pitch = 0.0f;
    float pan = 0.0f; // -1 (left) .. 1 (right)
};

struct VoicePlayRequest3D {
    int32_t voice = -1;
    float volume = 1.0f;
    float pitch = 0.0f;
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float maxDistance = 10000.0f;
    float minDistance = 400.0f;
};

// One entry of a series list: the voice's bytes in the series file.
struct VoiceListEntry {
    uint32_t size;
    uint32_t offset;
};

class AXVoicePlayer {
public:
    static constexpr int32_t kChannelCount = 4;
    static constexpr int32_t kSeriesCount = 40;
    static constexpr int32_t kVoicesPerSeries = 1000;
    static constexpr uint32_t kSeriesPathCapacity = 128;
    // A voice must be smaller than the channel buffer.
    static constexpr uint32_t kChannelBufferBytes = 460800;
    // The plain-voice output scale and a channel's volume before its first voice.
    static constexpr float kVolumeScale = 0.495f;
    // Series files kept open at once; opening a third closes the oldest.
    static constexpr int32_t kOpenSeriesLimit = 2;
    // The in-memory stream-set head of a channel: one stream at offset 0.
    static constexpr uint32_t kStreamHeadBytes = 28;
    // The device step run after a stop, and how long the stop then waits for the track to end.
    static constexpr uint32_t kStopStepMask = 0x10000;
    static constexpr int32_t kStopPollLimitMs = 1000;

    // Channel state bits.
    enum : uint8_t {
        kStatePositional = 1 << 0,
        kStateStartRequested = 1 << 1,
        kStatePlaying = 1 << 2,
        kStatePreloaded = 1 << 3,
        kStateUser = 1 << 4, // free for callers
        kStatePaused = 1 << 5,
        kStatePauseRequested = 1 << 6,
        kStateResumeRequested = 1 << 7,
    };

    struct Channel {
        uint8_t* buffer = nullptr;
        uint8_t* head = nullptr;
        vxgl::CSoundStreamset* stream = nullptr;
        int32_t loadedSize = 0;
        int32_t voice = -1;
        float volume = kVolumeScale;
        float pitch = 0.0f;
        uint8_t state = 0;
        int32_t startOffset = 0;
        float minDistance = 0.0f;
        float maxDistance = 0.0f;
        float pan = 0.0f;
        float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float secondVector[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // The voice's read: issued by the load, collected by the next update; a cancelled read
        // drops the start it was for.
        bool readIssued = false;
        bool readCancelled = false;
    };

    static AXVoicePlayer& getInstance();

    // Whoever initialises a player releases it while the device and the heap still exist: the
    // destructor gives nothing back (the process's player outlives both).
    AXVoicePlayer() = default;
    ~AXVoicePlayer() = default;
    AXVoicePlayer(const AXVoicePlayer&) = delete;
    AXVoicePlayer& operator=(const AXVoicePlayer&) = delete;

    // Takes the device and its in-memory stream player (a reference is held) and makes the four
    // channels, their buffers and heads from heap (the sound heap). A channel whose memory or stream
    // set cannot be had ends the set-up there: it and the channels after it stay unusable. A
    // second call releases the first set-up.
    void initialize(vxgl::CSoundDevice* device, vxgl::CSoundInMemoryStreamPlayer* player,
                    vxgl::IMemoryAllocator* heap);
    // Stops the channels, closes the open series files, forgets every series and gives the
    // channels' memory, the stream sets and the player back. Safe without a set-up and twice.
    void release();
    bool isInitialized() const { return m_device != nullptr; }

    // Slot 0..39: stores the series path (cut to 127 bytes) and, when the list file exists and is
    // well formed, its entries; a missing or malformed list leaves the slot without entries.
    void registerSeries(int32_t slot, const char* seriesPath, const char* listPath);
    // The series files open now, oldest first (at most two).
    int32_t getOpenSeriesCount() const { return m_openSeriesCount; }

    // The lowest free channel, or -1 when all four hold voices (or nothing is set up).
    int32_t play2D(const VoicePlayRequest& request);
    int32_t play3D(const VoicePlayRequest3D& request);
    // Channel 0..3 only: reads the voice into the channel (a busy channel is stopped first) and
    // starts it at the next update; a voice that cannot be read is ignored.
    void play2DOn(int32_t channel, const VoicePlayRequest& request);
    void play3DOn(int32_t channel, const VoicePlayRequest3D& request);
    // Reads the voice into the channel without its parameters; true when it was read.
    bool preload(int32_t channel, int32_t voice);
    // A voice whose start is still to come is kept from starting (the channel is free after the
    // next update); a playing one is stopped with the fade and the channel freed once the track
    // has ended, waiting at most kStopPollLimitMs and not past a quit request.
    void stop(int32_t channel, int32_t fade = 0);
    void stopAll();
    // Applied by the next update to a channel holding a voice.
    void setPaused(int32_t channel, bool pause);
    // Drops the start of every voice not started yet (at the next update).
    void cancelLoads();

    // The voice a channel holds, -1 when free or outside 0..3.
    int32_t getVoice(int32_t channel) const;
    // As the player reports the channel's track.
    bool isPlaying(int32_t channel) const;
    bool isPlaying2D(int32_t channel) const;
    bool isPlaying3D(int32_t channel) const;
    bool isAnyPlaying() const;
    // The player's paused state bit of the channel's track.
    bool isFlag3Set(int32_t channel) const;
    bool isAnyFlag3Set() const;
    // The channel's output level; 0 for a free channel.
    float getLevel(int32_t channel) const;
    const Channel* getChannel(int32_t channel) const;

    // Stores the volume and sends the effective volume.
    void setVolume(int32_t channel, float volume);
    // Clamped to -2..1.
    void setPitch(int32_t channel, float pitch);
    void setPan(int32_t channel, float pan);
    // Only while the channel plays a positional voice.
    void setPosition(int32_t channel, const Vector4& position);
    // Stores the volume and resends the effective volume of every playing plain voice.
    void setMasterVolume(float volume);
    float getMasterVolume() const { return m_masterVolume; }
    // 1 for a channel playing a positional voice, else volume x master volume x 0.495.
    float getEffectiveVolume(int32_t channel, float volume) const;

    // Starts requested voices, applies pause and resume requests and frees channels whose voice
    // has ended.
    void update(float dt);

    // Parses a series list: a u32 count, then count {size, offset} pairs, little-endian. False
    // when the count does not match the bytes.
    static bool parseSeriesList(const uint8_t* data, uint64_t size, std::vector<VoiceListEntry>& out);

private:
    // The tests' reader of the private state (tests/support/framework).
    friend struct ::FrameworkProbe;
    // A series file is served from the mounted archives (its entry held whole while open) or
    // read from the disk through a kept device handle.
    struct OpenSeries {
        char path[kSeriesPathCapacity];
        bool opened;
        uint64_t handle;
        uint8_t* archiveData;
        uint64_t archiveSize;
    };

    Channel* usableChannel(int32_t channel);
    const Channel* usableChannel(int32_t channel) const;
    // Reads the voice into the channel and requests its start; false when the voice is not listed,
    // does not fit the buffer or cannot be read from its series file.
    bool load(int32_t channel, int32_t voice);
    // The open entry of the series path, opened when absent (closing the oldest past the limit).
    OpenSeries* openSeries(const char* path);
    void closeSeries(OpenSeries& series);
    // Copies size bytes at offset of the series file into destination; false when the file cannot
    // be opened or the range does not lie inside it.
    static bool readSeries(OpenSeries& series, uint32_t offset, uint32_t size, uint8_t* destination);
    bool queryTrack(int32_t channel, uint32_t* status, float* level) const;
    void startChannel(int32_t channel);
    int32_t firstFreeChannel() const;
    void freeChannels();

    vxgl::CSoundDevice* m_device = nullptr;
    vxgl::CSoundInMemoryStreamPlayer* m_player = nullptr;
    vxgl::IMemoryAllocator* m_heap = nullptr;
    // Fixed buffers: a path never allocates, so nothing of it is left to free at exit.
    char m_seriesPaths[kSeriesCount][kSeriesPathCapacity] = {};
    std::vector<VoiceListEntry> m_seriesLists[kSeriesCount];
    OpenSeries m_openSeries[kOpenSeriesLimit] = {};
    int32_t m_openSeriesCount = 0;
    Channel m_channels[kChannelCount];
    // Channels 0..m_usableChannels-1 got their memory and stream set.
    int32_t m_usableChannels = 0;
    float m_masterVolume = 1.0f;
};

} // namespace ambrix
