// What the conversation balloon's mouth animation reaches: the voices of the framework's voice
// player (channels 0 to 3, their voice ids, levels and ends) and the speaking characters' mouths,
// which open and close as facial commands of the balloon manager's speaker motions.
#pragma once

#include <cstdint>

#include "vxgl/model/BalloonMouthSync.h"

class BalloonSpeakerMotion;

class BalloonMouthHost final : public vxgl::IBalloonMouthHost {
public:
    static constexpr int32_t kVoiceChannels = 4;

    void setSpeakerMotion(BalloonSpeakerMotion* motion) { m_motion = motion; }
    BalloonSpeakerMotion* getSpeakerMotion() const { return m_motion; }

    int32_t getChannelVoice(int32_t channel) override;
    // The first channel holding the voice tells; a voice no channel holds has not finished.
    bool isVoiceFinished(int32_t voice) override;
    float getChannelLevel(int32_t channel) override;
    // The mouth loop of a facial expression's talking variant; -1 outside the expressions.
    int32_t getFaceMouth(int32_t face) override;
    void setMouth(int32_t character, int32_t mouth) override;
    // The character's mouth back to rest.
    void resetPortrait(int32_t character, int32_t mouth, int32_t face) override;

private:
    BalloonSpeakerMotion* m_motion = nullptr;
};
