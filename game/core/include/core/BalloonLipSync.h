// Lip sync of conversation voices in its least form: three slots, each holding the characters
// that speak a voice with their mouth state, the voice id and the facial expression. Stopping a
// slot returns its characters' mouths to rest. Reading the playing voice's level to open and close
// the mouths comes with the character models; until then the slots only record their requests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class BalloonSpeakerMotion;

struct BalloonLipSyncRequest {
    // Character ids, each with its mouth state.
    std::vector<std::pair<int32_t, int32_t>> characters;
    int32_t voiceId = -1;
    int32_t facial = -1;
};

class BalloonLipSync {
public:
    static constexpr int32_t kSlotCount = 3;

    void setSpeakerMotion(BalloonSpeakerMotion* motion) { m_motion = motion; }
    void start(int32_t slot, const BalloonLipSyncRequest& request);
    void stop(int32_t slot);
    void update(float) {}
    bool isActive(int32_t slot) const { return slot >= 0 && slot < kSlotCount && m_active[size_t(slot)]; }
    const BalloonLipSyncRequest& getRequest(int32_t slot) const { return m_slots[size_t(slot)]; }

private:
    BalloonSpeakerMotion* m_motion = nullptr;
    std::array<BalloonLipSyncRequest, kSlotCount> m_slots;
    std::array<bool, kSlotCount> m_active{};
};
