// The voice channels, the series registry and the series list reader.
#include "ambrix/sound/AXVoicePlayer.h"

#include <algorithm>
#include <cstring>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"

namespace ambrix {

namespace {

constexpr float kMinVoicePitch = -2.0f;
constexpr float kMaxVoicePitch = 1.0f;
constexpr uint64_t kListHeaderBytes = 4;
constexpr uint64_t kListEntryBytes = 8;

uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

AXVoicePlayer& AXVoicePlayer::getInstance() {
    static AXVoicePlayer player;
    return player;
}

void AXVoicePlayer::reset() {
    for (int32_t i = 0; i < kSeriesCount; ++i) {
        m_seriesPaths[i][0] = '\0';
        m_seriesLists[i].clear();
    }
    for (Channel& channel : m_channels)
        channel = Channel{};
    m_masterVolume = 1.0f;
}

void AXVoicePlayer::release() {
    reset();
    for (std::vector<VoiceListEntry>& list : m_seriesLists)
        std::vector<VoiceListEntry>().swap(list);
}

bool AXVoicePlayer::parseSeriesList(const uint8_t* data, uint64_t size, std::vector<VoiceListEntry>& out) {
    out.clear();
    if (data == nullptr || size < kListHeaderBytes)
        return false;
    const uint64_t count = readU32(data);
    if (count > (size - kListHeaderBytes) / kListEntryBytes)
        return false;
    out.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + kListHeaderBytes + i * kListEntryBytes;
        out.push_back({readU32(entry), readU32(entry + 4)});
    }
    return true;
}

void AXVoicePlayer::registerSeries(int32_t slot, const char* seriesPath, const char* listPath) {
    if (slot < 0 || slot >= kSeriesCount)
        return;
    const char* path = seriesPath != nullptr ? seriesPath : "";
    const size_t length = strnlen(path, kSeriesPathCapacity - 1);
    std::memcpy(m_seriesPaths[slot], path, length);
    m_seriesPaths[slot][length] = '\0';
    m_seriesLists[slot].clear();
    AXBufferedFileInputStreamMemory list;
    if (listPath != nullptr && list.open(listPath) && !parseSeriesList(list.getData(), list.getSize(), m_seriesLists[slot]))
        m_seriesLists[slot].clear();
}

const char* AXVoicePlayer::getSeriesPath(int32_t slot) const {
    return slot >= 0 && slot < kSeriesCount ? m_seriesPaths[slot] : "";
}

const std::vector<VoiceListEntry>* AXVoicePlayer::getSeriesList(int32_t slot) const {
    return slot >= 0 && slot < kSeriesCount ? &m_seriesLists[slot] : nullptr;
}

bool AXVoicePlayer::canPrepare(int32_t voice) const {
    if (voice < 0)
        return false;
    const int32_t series = voice / kVoicesPerSeries;
    const size_t index = size_t(voice - series * kVoicesPerSeries);
    if (series >= kSeriesCount || m_seriesPaths[series][0] == '\0' || index >= m_seriesLists[series].size())
        return false;
    return m_seriesLists[series][index].size < kChannelBufferBytes;
}

float AXVoicePlayer::effectiveVolume(const Channel& channel) const {
    return channel.positional ? 1.0f : std::clamp(channel.volume * m_masterVolume * kVolumeScale, 0.0f, 1.0f);
}

AXVoicePlayer::Channel* AXVoicePlayer::channelAt(int32_t channel) {
    return channel >= 0 && channel < kChannelCount ? &m_channels[channel] : nullptr;
}

const AXVoicePlayer::Channel* AXVoicePlayer::getChannel(int32_t channel) const {
    return channel >= 0 && channel < kChannelCount ? &m_channels[channel] : nullptr;
}

int32_t AXVoicePlayer::firstFreeChannel() const {
    for (int32_t i = 0; i < kChannelCount; ++i)
        if (m_channels[i].voice < 0)
            return i;
    return -1;
}

int32_t AXVoicePlayer::play2D(const VoicePlayRequest& request) {
    const int32_t channel = firstFreeChannel();
    if (channel >= 0)
        play2DOn(channel, request);
    return channel;
}

int32_t AXVoicePlayer::play3D(const VoicePlayRequest3D& request) {
    const int32_t channel = firstFreeChannel();
    if (channel >= 0)
        play3DOn(channel, request);
    return channel;
}

AXVoicePlayer::Channel* AXVoicePlayer::begin(int32_t index, int32_t voice, float volume, float pitch, bool positional) {
    Channel* channel = channelAt(index);
    if (channel == nullptr || !canPrepare(voice))
        return nullptr;
    stop(index);
    channel->voice = voice;
    channel->playing = true;
    channel->positional = positional;
    channel->volume = volume;
    channel->pitch = std::clamp(pitch, kMinVoicePitch, kMaxVoicePitch);
    return channel;
}

void AXVoicePlayer::play2DOn(int32_t index, const VoicePlayRequest& request) {
    if (Channel* channel = begin(index, request.voice, request.volume, request.pitch, false)) {
        channel->pan = request.pan;
        channel->outputVolume = effectiveVolume(*channel);
    }
}

void AXVoicePlayer::play3DOn(int32_t index, const VoicePlayRequest3D& request) {
    if (Channel* channel = begin(index, request.voice, request.volume, request.pitch, true)) {
        std::memcpy(channel->position, request.position, sizeof channel->position);
        channel->position[3] = 1.0f;
        channel->minDistance = request.minDistance;
        channel->maxDistance = request.maxDistance;
        channel->outputVolume = effectiveVolume(*channel);
    }
}

void AXVoicePlayer::stop(int32_t index) {
    Channel* channel = channelAt(index);
    if (channel == nullptr || channel->voice < 0)
        return;
    channel->playing = false;
    channel->voice = -1;
}

int32_t AXVoicePlayer::getVoice(int32_t channel) const {
    return channel >= 0 && channel < kChannelCount ? m_channels[channel].voice : -1;
}

bool AXVoicePlayer::isPlaying(int32_t channel) const {
    return channel >= 0 && channel < kChannelCount && m_channels[channel].playing;
}

void AXVoicePlayer::setVolume(int32_t index, float volume) {
    if (Channel* channel = channelAt(index)) {
        channel->volume = volume;
        channel->outputVolume = effectiveVolume(*channel);
    }
}

void AXVoicePlayer::setPitch(int32_t index, float pitch) {
    if (Channel* channel = channelAt(index))
        channel->pitch = std::clamp(pitch, kMinVoicePitch, kMaxVoicePitch);
}

void AXVoicePlayer::setPan(int32_t index, float pan) {
    if (Channel* channel = channelAt(index))
        channel->pan = pan;
}

void AXVoicePlayer::setMasterVolume(float volume) {
    m_masterVolume = volume;
    for (Channel& channel : m_channels)
        if (channel.playing && !channel.positional)
            channel.outputVolume = effectiveVolume(channel);
}

} // namespace ambrix
