// The facial player's files, channel speeds and mouth blend.
#include "ambrix/Model/FacialPlayer.h"

namespace ambrix {

namespace {
// Stores facial files per group and a speed per channel; both kinds of index share one range
// check, so a bad index is ignored on writes and reads back as no files or speed 1.
const std::vector<FacialFile> kNoFacialFiles;
bool isFacialIndex(int32_t index) {
    return index >= 0 && index < FacialPlayer::kGroupCount;
}
} // namespace

void FacialPlayer::setGroup(int32_t group, std::vector<FacialFile> files) {
    if (isFacialIndex(group))
        m_groups[size_t(group)] = std::move(files);
}

// Answers a reference into the player, so a later setGroup on that group changes what the caller
// holds.
const std::vector<FacialFile>& FacialPlayer::getGroup(int32_t group) const {
    return isFacialIndex(group) ? m_groups[size_t(group)] : kNoFacialFiles;
}

void FacialPlayer::setChannelSpeed(int32_t channel, float speed) {
    if (isFacialIndex(channel))
        m_channelSpeeds[size_t(channel)] = speed;
}

float FacialPlayer::getChannelSpeed(int32_t channel) const {
    return isFacialIndex(channel) ? m_channelSpeeds[size_t(channel)] : 1.0f;
}

} // namespace ambrix
