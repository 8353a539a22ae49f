// The speech balloons' mouth animation.
#include "vxgl/model/BalloonMouthSync.h"

namespace vxgl {

namespace {
// Moves the mouths of balloon portraits in time with the voice on their sound channel.
// startChannel() ties a voice, a face and portraits to a channel; update() then asks the host for
// the channel's voice and level, averages the recent levels and opens or closes mouths when the
// state changes between quiet and speaking. A different voice on the sound channel ends the line.
bool isChannel(int32_t channel) { return channel >= 0 && channel < CBalloonMouthSync::kChannels; }
} // namespace

void CBalloonMouthSync::empty(Channel& channel) {
    channel.portraits.clear();
    channel.levels.fill(0.0f);
    channel.next = 0;
    channel.voice = -1;
    channel.face = -1;
}

// Clears the channels without telling the host, unlike destroy(), which has the portraits reset.
void CBalloonMouthSync::reset() {
    for (Channel& channel : m_channels)
        empty(channel);
}

void CBalloonMouthSync::addPortrait(int32_t channel, int32_t portrait) {
    if (isChannel(channel))
        m_channels[size_t(channel)].portraits.push_back({portrait, STATE_NEW});
}

void CBalloonMouthSync::startChannel(int32_t channel, const Source& source) {
    if (!isChannel(channel))
        return;
    // The old line is stopped before the new source is checked, so an unusable source leaves the
    // channel empty.
    stopChannel(channel);
    if (source.voice < 0 || source.portraits.empty())
        return;
    Channel& target = m_channels[size_t(channel)];
    target.voice = source.voice;
    target.face = source.face;
    for (const int32_t portrait : source.portraits)
        target.portraits.push_back({portrait, STATE_NEW});
}

void CBalloonMouthSync::stopChannel(int32_t channel) {
    if (!isChannel(channel))
        return;
    Channel& target = m_channels[size_t(channel)];
    // Must run before empty(), which drops the portraits and the face needed here.
    if (m_host != nullptr)
        for (const Portrait& portrait : target.portraits)
            m_host->resetPortrait(portrait.id, -1, target.face);
    empty(target);
}

void CBalloonMouthSync::stopVoice(int32_t voice) {
    for (int32_t channel = 0; channel < kChannels; ++channel) {
        if (m_channels[size_t(channel)].voice == voice) {
            stopChannel(channel);
            return;
        }
    }
}

bool CBalloonMouthSync::update() {
    bool any = false;
    // The call stands first so that || cannot skip it once any is true.
    for (int32_t channel = 0; channel < kChannels; ++channel)
        any = updateChannel(channel) || any;
    return any;
}

void CBalloonMouthSync::openMouths(const Channel& channel) {
    // Relies on the host check in updateChannel(). Without a face the mouth is -1, the same value
    // closeMouths() sends.
    const int32_t mouth = channel.face == -1 ? -1 : m_host->getFaceMouth(channel.face);
    for (const Portrait& portrait : channel.portraits)
        m_host->setMouth(portrait.id, mouth);
}

void CBalloonMouthSync::closeMouths(const Channel& channel) {
    for (const Portrait& portrait : channel.portraits)
        m_host->setMouth(portrait.id, -1);
}

bool CBalloonMouthSync::updateChannel(int32_t channel) {
    if (!isChannel(channel) || m_host == nullptr)
        return false;
    Channel& target = m_channels[size_t(channel)];
    const int32_t voice = m_host->getChannelVoice(channel);
    if (voice != target.voice) {
        // Another voice (or none) on the sound channel: this line is over.
        stopChannel(channel);
        if (voice < -1 || m_host->isVoiceFinished(voice))
            return true;
        // Channels bound to the newly found voice lose their portraits and levels but keep their
        // voice and face.
        for (Channel& other : m_channels) {
            if (other.voice == voice) {
                other.levels.fill(0.0f);
                other.next = 0;
                other.portraits.clear();
            }
        }
        return false;
    }
    const float level = m_host->getChannelLevel(channel);
    // The levels form a ring of the last kHistory samples. It starts as zeros, so after one level
    // of L the mean is only L / kHistory.
    target.levels[size_t(target.next)] = level;
    target.next = (target.next + 1) % kHistory;
    float sum = 0.0f;
    for (const float value : target.levels)
        sum += value;
    const float mean = sum / float(kHistory);
    for (Portrait& portrait : target.portraits) {
        int32_t state = STATE_SILENT;
        // An exact silence level makes the state silent at once, whatever the mean still holds.
        if (level != kSilenceLevel) {
            if (mean > kLoudLevel)
                state = STATE_LOUD;
            else if (mean > kSpeakingLevel)
                state = STATE_SPEAKING;
        }
        const bool wasQuiet = portrait.state == STATE_SILENT || portrait.state == STATE_NEW;
        const bool wasSpeaking = portrait.state == STATE_SPEAKING || portrait.state == STATE_LOUD;
        // The host is called only on a change between quiet and speaking; going from speaking to
        // loud, or from new to silent, changes just the stored state.
        if (state != STATE_SILENT && wasQuiet)
            openMouths(target);
        else if (state == STATE_SILENT && wasSpeaking)
            closeMouths(target);
        portrait.state = state;
    }
    return true;
}

void CBalloonMouthSync::destroy() {
    for (int32_t channel = 0; channel < kChannels; ++channel)
        stopChannel(channel);
}

} // namespace vxgl
