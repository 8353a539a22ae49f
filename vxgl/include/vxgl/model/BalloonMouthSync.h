// The mouths of the portraits a speech balloon shows, opened and closed by the level of the voice
// that speaks its line. Each of three channels follows the voice on the sound channel of its
// number: while the voice plays, the mean of its last five levels sets every portrait speaking,
// speaking loudly or silent, and a change between silent and speaking opens the mouths (from the
// channel's face) or closes them. The sound and portrait sides are reached through a host the
// balloon's owner supplies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vxgl {

class IBalloonMouthHost {
public:
    virtual ~IBalloonMouthHost() = default;
    // The voice playing on sound channel 0..3; -1 when none (and for other channels).
    virtual int32_t getChannelVoice(int32_t channel) = 0;
    // The voice's sound channel has finished with it.
    virtual bool isVoiceFinished(int32_t voice) = 0;
    // The current level of the voice on sound channel 0..3.
    virtual float getChannelLevel(int32_t channel) = 0;
    // The mouth value of a face record; -1 for a face outside the face table.
    virtual int32_t getFaceMouth(int32_t face) = 0;
    // Sets a portrait's mouth; -1 closes it.
    virtual void setMouth(int32_t portrait, int32_t mouth) = 0;
    // Puts a portrait back to the face with the given mouth.
    virtual void resetPortrait(int32_t portrait, int32_t mouth, int32_t face) = 0;
};

class CBalloonMouthSync {
public:
    static constexpr int32_t kChannels = 3;
    static constexpr int32_t kHistory = 5;
    enum State : int32_t { STATE_SPEAKING = 0, STATE_LOUD = 1, STATE_SILENT = 2, STATE_NEW = 3 };
    // A level of exactly this value is the voice's silence marker.
    static constexpr float kSilenceLevel = 0.27f;
    // Mean levels above these speak loudly, or speak.
    static constexpr float kLoudLevel = 10000.0f;
    static constexpr float kSpeakingLevel = 0.00125f;

    struct Portrait {
        int32_t id = 0;
        int32_t state = STATE_NEW;
    };
    // What a channel starts with: the voice, the face its mouths open from and the portraits.
    struct Source {
        int32_t voice = -1;
        int32_t face = -1;
        std::vector<int32_t> portraits;
    };
    struct Channel {
        std::vector<Portrait> portraits;
        int32_t voice = -1;
        int32_t face = -1;
        std::array<float, kHistory> levels{};
        int32_t next = 0;
    };

    explicit CBalloonMouthSync(IBalloonMouthHost* host) : m_host(host) {}

    // Every channel empty, without telling the portraits.
    void reset();
    // Channels outside 0 .. kChannels - 1 are ignored by every operation.
    void addPortrait(int32_t channel, int32_t portrait);
    // Stops the channel, then takes the source when its voice is not negative and it names a
    // portrait.
    void startChannel(int32_t channel, const Source& source);
    // Every portrait back to the channel's face with its mouth closed; the channel empties.
    void stopChannel(int32_t channel);
    // Stops the first channel following the voice.
    void stopVoice(int32_t voice);
    // True when any channel followed its voice this update (or saw it end).
    bool update();
    bool updateChannel(int32_t channel);
    // Stops every channel.
    void destroy();

    const Channel& getChannel(int32_t channel) const { return m_channels[size_t(channel)]; }

private:
    void openMouths(const Channel& channel);
    void closeMouths(const Channel& channel);
    static void empty(Channel& channel);

    IBalloonMouthHost* m_host;
    std::array<Channel, kChannels> m_channels;
};

} // namespace vxgl
