// The framework's voice player: four voice channels that each play one spoken line at a time out
// of the voice series (1,000 voices to a series, up to 40 series). A series is registered with its
// series file and its list file; the list gives each voice's size and offset in the series file.
//
// This is the least form the game's voice requests need until the sound library's in-memory
// stream player is wired beneath it: a voice whose list entry exists and fits the channel buffer
// is accepted and the channel then counts as playing until it is stopped; the channel keeps what
// it would hand to the library (effective volume, clamped pitch, pan or position and distances),
// so callers and tests can see what plays where.
#pragma once

#include <cstdint>
#include <vector>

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

    struct Channel {
        int32_t voice = -1;
        bool playing = false;
        bool positional = false;
        float volume = kVolumeScale;
        float pitch = 0.0f;
        float pan = 0.0f;
        float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float minDistance = 0.0f;
        float maxDistance = 0.0f;
        // What the channel sends: the effective volume (1 for a positional voice).
        float outputVolume = 0.0f;
    };

    static AXVoicePlayer& getInstance();

    // Stops every channel, forgets every series and sets the master volume back to 1.
    void reset();
    // The sound front end's shut-down: reset, with the voice lists' storage given back. The one
    // player outlives the heaps that storage comes from.
    void release();

    // Slot 0..39: stores the series path (cut to 127 bytes) and, when the list file exists and is
    // well formed, its entries; a missing or malformed list leaves the slot without entries.
    void registerSeries(int32_t slot, const char* seriesPath, const char* listPath);
    const char* getSeriesPath(int32_t slot) const;
    const std::vector<VoiceListEntry>* getSeriesList(int32_t slot) const;

    // The lowest free channel, or -1 when all four hold voices.
    int32_t play2D(const VoicePlayRequest& request);
    int32_t play3D(const VoicePlayRequest3D& request);
    // Channel 0..3 only; a voice that cannot be prepared is ignored; a busy channel is stopped first.
    void play2DOn(int32_t channel, const VoicePlayRequest& request);
    void play3DOn(int32_t channel, const VoicePlayRequest3D& request);
    void stop(int32_t channel);

    // The voice a channel holds, -1 when free or outside 0..3.
    int32_t getVoice(int32_t channel) const;
    bool isPlaying(int32_t channel) const;
    const Channel* getChannel(int32_t channel) const;

    void setVolume(int32_t channel, float volume);
    // Clamped to -2..1.
    void setPitch(int32_t channel, float pitch);
    void setPan(int32_t channel, float pan);
    // Stores the volume and resends the effective volume of every playing plain voice.
    void setMasterVolume(float volume);
    float getMasterVolume() const { return m_masterVolume; }

    // Parses a series list: a u32 count, then count {size, offset} pairs, little-endian. False
    // when the count does not match the bytes.
    static bool parseSeriesList(const uint8_t* data, uint64_t size, std::vector<VoiceListEntry>& out);

private:
    // True when the voice's series lists it and it fits the channel buffer.
    bool canPrepare(int32_t voice) const;
    float effectiveVolume(const Channel& channel) const;
    int32_t firstFreeChannel() const;
    // Stops the channel and takes the voice's common fields; null when the channel is invalid or
    // the voice cannot be prepared.
    Channel* begin(int32_t index, int32_t voice, float volume, float pitch, bool positional);
    Channel* channelAt(int32_t channel);

    // Fixed buffers: a path never allocates, so nothing of it is left to free at exit.
    char m_seriesPaths[kSeriesCount][kSeriesPathCapacity] = {};
    std::vector<VoiceListEntry> m_seriesLists[kSeriesCount];
    Channel m_channels[kChannelCount];
    float m_masterVolume = 1.0f;
};

} // namespace ambrix
