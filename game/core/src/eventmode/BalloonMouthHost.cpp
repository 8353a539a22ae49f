// The conversation balloon's bridge between the voice player and the speakers' mouths.
#include "core/eventmode/BalloonMouthHost.h"

#include "ambrix/sound/AXVoicePlayer.h"
#include "core/eventmode/BalloonSpeakerMotion.h"

namespace {
// Answers the balloon's questions about voices from the voice player and passes its mouth requests
// to the speaker motion in m_motion; a channel outside 0 to kVoiceChannels - 1 reads as no voice
// (-1) and level 0.0, and without a motion the mouth calls do nothing.
bool isVoiceChannel(int32_t channel) { return channel >= 0 && channel < BalloonMouthHost::kVoiceChannels; }
} // namespace

int32_t BalloonMouthHost::getChannelVoice(int32_t channel) {
    return isVoiceChannel(channel) ? ambrix::AXVoicePlayer::getInstance().getVoice(channel) : -1;
}

bool BalloonMouthHost::isVoiceFinished(int32_t voice) {
    const ambrix::AXVoicePlayer& player = ambrix::AXVoicePlayer::getInstance();
    for (int32_t channel = 0; channel < kVoiceChannels; ++channel)
        if (player.getVoice(channel) == voice)
            return !player.isPlaying(channel);
    // A voice that no channel holds counts as not finished, so false does not prove that it is
    // still playing.
    return false;
}

float BalloonMouthHost::getChannelLevel(int32_t channel) {
    return isVoiceChannel(channel) ? ambrix::AXVoicePlayer::getInstance().getLevel(channel) : 0.0f;
}

int32_t BalloonMouthHost::getFaceMouth(int32_t face) { return BalloonSpeakerMotion::getTalkingMouth(face); }

void BalloonMouthHost::setMouth(int32_t character, int32_t mouth) {
    if (m_motion != nullptr)
        m_motion->setMouthLoop(character, mouth);
}

void BalloonMouthHost::resetPortrait(int32_t character, int32_t, int32_t) {
    if (m_motion != nullptr)
        m_motion->setMouthLoop(character, -1);
}
