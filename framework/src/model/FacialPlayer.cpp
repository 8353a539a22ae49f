// The facial player's files, channel speeds and mouth blend.
#include "ambrix/model/FacialPlayer.h"

namespace ambrix {

namespace {
// Stores facial files per group and the speed, sequence, time and loop flag per channel, ignoring
// indices out of range. kNoFacialFiles is what getGroup can return by reference for such an index.
const std::vector<FacialFile> kNoFacialFiles;
bool isFacialIndex(int32_t index) {
    return index >= 0 && index < FacialPlayer::kGroupCount;
}
} // namespace

void FacialPlayer::setGroup(int32_t group, std::vector<FacialFile> files) {
    if (isFacialIndex(group))
        m_groups[size_t(group)] = std::move(files);
}

const std::vector<FacialFile>& FacialPlayer::getGroup(int32_t group) const {
    return isFacialIndex(group) ? m_groups[size_t(group)] : kNoFacialFiles;
}

void FacialPlayer::setChannelSpeed(int32_t channel, float speed) {
    if (isFacialIndex(channel))
        m_channelSpeeds[size_t(channel)] = speed;
}



void FacialPlayer::setChannelSequence(int32_t channel, int32_t sequence, bool restart) {
    if (channel < 0 || channel >= kChannelCount)
        return;
    Channel& c = m_channels[size_t(channel)];
    // A sequence that is already set goes on untouched, even with restart; a negative one passes,
    // so a stop is carried out.
    if (sequence >= 0 && sequence == c.sequence)
        return;
    // Reads the old sequence, so it must precede the assignment below: channels 0 and 3 blend, and
    // only when they already had a sequence.
    c.blend = (channel == 0 || channel == 3) && c.sequence >= 0 ? kChannelBlendSeconds : 0.0f;
    if (restart)
        c.time = 0.0f;
    c.sequence = sequence < 0 ? -1 : sequence;
}

void FacialPlayer::setChannelLoop(int32_t channel, bool loop) {
    if (channel >= 0 && channel < kChannelCount)
        m_channels[size_t(channel)].loop = loop;
}


} // namespace ambrix
