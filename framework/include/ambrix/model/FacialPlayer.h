// A framework character's facial player: the face motion files of its five expression groups
// (eye expressions, eye directions and closing, pronunciation, mouth expressions, a spare group),
// the rig file they play on, a playing speed per face channel and the ratio in which mouth shapes
// blend over the expression's mouth.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FrameworkProbe;

namespace ambrix {

struct FacialFile {
    bool enabled = true;
    std::string path;
    // Position of the file in its group's name list; -1 for the rig.
    int32_t slot = -1;
};

class FacialPlayer {
public:
    static constexpr int32_t kGroupCount = 5;
    // One channel per group.
    static constexpr int32_t kChannelCount = kGroupCount;

    // Replaces a group's files (position in the list -> file); nothing for a group outside 0..4.
    void setGroup(int32_t group, std::vector<FacialFile> files);
    void setRig(const FacialFile& rig) { m_rig = rig; }
    const std::vector<FacialFile>& getGroup(int32_t group) const;
    const std::array<std::vector<FacialFile>, kGroupCount>& getGroups() const { return m_groups; }
    const FacialFile& getRig() const { return m_rig; }

    // Nothing for a channel outside 0..4.
    void setChannelSpeed(int32_t channel, float speed);
    void setMouthBlendRatio(float ratio) { m_mouthBlendRatio = ratio; }

    // The face sequence a channel is asked to play (-1 none). Asking for the sequence the channel
    // already plays changes nothing; otherwise channels 0 and 3 blend from the previous sequence
    // for kChannelBlendSeconds, restart resets the channel's play time, and a negative sequence
    // clears the request. Nothing for a channel outside 0..4.
    static constexpr float kChannelBlendSeconds = 0.3f;
    void setChannelSequence(int32_t channel, int32_t sequence, bool restart);
    void setChannelLoop(int32_t channel, bool loop);
    float getMouthBlendRatio() const { return m_mouthBlendRatio; }

private:
    // The tests' reader of the private state (tests/support/framework).
    friend struct ::FrameworkProbe;
    std::array<std::vector<FacialFile>, kGroupCount> m_groups;
    FacialFile m_rig;
    std::array<float, kChannelCount> m_channelSpeeds{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float m_mouthBlendRatio = 1.0f;
    struct Channel {
        int32_t sequence = -1;
        float blend = 0.0f;
        float time = 0.0f;
        bool loop = true;
    };
    std::array<Channel, kChannelCount> m_channels{};
};

} // namespace ambrix
