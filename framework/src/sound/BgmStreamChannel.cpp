// A stream sound channel over one stream voice of the sound device.
#include "ambrix/sound/BgmStreamChannel.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "ambrix/core/Framework.h"
#include "platform/system/Debug.h"
#include "vxgl/frontend/SoundStreamset.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxsl/streams/CVxslStrSource.h"
#include "vxsl/calls/SoundCalls.h"

namespace ambrix {

namespace {

// The in-memory list head for one plain stream file: "_L1G", "0000", total and head size 28, a
// zero word, one entry, its offset 0.
constexpr uint32_t kListHeadSize = 28;

// Descriptor flags: volume and pitch given; without a flag word the start value is a fraction.
constexpr uint32_t kPlayFlagsGiven = 0x18;
constexpr uint32_t kPlayStartFraction = 0x8000;
constexpr uint8_t kPlayOutputBus = 1;

bool frameworkQuitting() {
    const AXFramework* framework = AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

// A music file that is missing or damaged is said once per file (it is asked for again each time
// its scene comes back). Names are kept as hashes in place, so nothing holds a heap block.
void noticeSoundFile(const char* name, const char* problem) {
    static std::mutex lock;
    static uint64_t said[32] = {};
    static size_t count = 0;
    uint64_t hash = 1469598103934665603ull;
    for (const char* c = name; *c != '\0'; ++c)
        hash = (hash ^ uint8_t(*c)) * 1099511628211ull;
    {
        std::lock_guard guard(lock);
        if (std::find(said, said + count, hash) != said + count)
            return;
        if (count < std::size(said))
            said[count++] = hash;
    }
    platform::noticeUser(std::string("the sound file ") + name + " " + problem + "; it stays silent");
}

void buildListHead(uint8_t* head) {
    const uint32_t words[5] = {kListHeadSize, kListHeadSize, 0, 1, 0};
    std::memcpy(head, "_L1G0000", 8);
    std::memcpy(head + 8, words, sizeof(words));
}

} // namespace

void BgmStreamChannel::bind(vxgl::CSoundDevice* device) {
    release();
    m_device = device;
    m_voice = device != nullptr ? device->createStreamPlayer(nullptr) : nullptr;
}

void BgmStreamChannel::release() {
    unload();
    if (m_voice != nullptr)
        m_voice->release();
    m_voice = nullptr;
    m_device = nullptr;
}

bool BgmStreamChannel::load(const char* name, const char* shownName) {
    if (m_loaded != 0 || frameworkQuitting() || m_voice == nullptr || name == nullptr)
        return false;
    uint8_t head[kListHeadSize];
    buildListHead(head);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(head, 0, sizeof(head));
    m_streamList = m_device->createStreamSetFromPath(&stream, name, 0, nullptr);
    if (m_streamList == nullptr) {
        noticeSoundFile(shownName != nullptr ? shownName : name, "cannot be opened");
        return false;
    }
    // The stream's head is read now, so a damaged file is named here rather than going silent on
    // the reader thread without a word. It stays loaded: a play of it is silence, as before.
    S_STREAM_INFO info;
    if (CVxslStrSource::queryStreamInfo(m_streamList->getFile(), m_streamList->getStreamOffset(0), &info) != 0)
        noticeSoundFile(shownName != nullptr ? shownName : name, "is damaged (no stream reader takes its head)");
    m_loaded = 1;
    return true;
}

void BgmStreamChannel::unload() {
    if (m_streamList != nullptr)
        m_streamList->release();
    m_streamList = nullptr;
    m_loaded = 0;
    m_currentIndex = -1;
}

void BgmStreamChannel::play(int32_t entry, const BgmPlayParams& params) {
    if (m_voice == nullptr || m_streamList == nullptr || entry < 0 ||
        static_cast<uint32_t>(entry) >= m_streamList->getStreamCount() || frameworkQuitting())
        return;
    if (m_currentIndex >= 0)
        stop(0);
    S_STREAM_PLAY_SHORT descriptor;
    descriptor.playOptions = params.flagWord != 0 ? kPlayFlagsGiven : (kPlayFlagsGiven | kPlayStartFraction);
    descriptor.volumeB = getMixingVolume();
    descriptor.pitch = std::clamp(params.pitch, kMinPitch, kMaxPitch);
    std::memcpy(&descriptor.startValue, &params.startValue, sizeof(float));
    descriptor.loopCount = params.loop ? -1 : 0;
    descriptor.fadeInTime = static_cast<uint32_t>(params.fadeInMs);
    descriptor.fadeInCurve = 0;
    descriptor.outputBus = kPlayOutputBus;
    if (vxslStreamChannelPlaySimple(m_voice->getChannel(), m_streamList->getFile(),
                                    m_streamList->getStreamOffset(static_cast<uint32_t>(entry)),
                                    &descriptor) == 0) {
        m_paused = 0;
        m_currentIndex = entry;
    }
}

void BgmStreamChannel::stop(int32_t fadeMs) {
    if (m_voice == nullptr)
        return;
    S_STREAM_STOP request;
    request.fadeOutTime = static_cast<uint32_t>(std::max(fadeMs, 0));
    vxslStreamChannelStop(m_voice->getChannel(), &request);
    m_currentIndex = -1;
}

void BgmStreamChannel::pause(bool paused, int32_t fadeMs) {
    m_paused = paused ? 1 : 0;
    if (m_voice == nullptr)
        return;
    const uint32_t ms = static_cast<uint32_t>(std::max(fadeMs, 0));
    if (paused)
        vxslStreamChannelPause(m_voice->getChannel(), ms);
    else
        vxslStreamChannelResume(m_voice->getChannel(), ms);
}

uint32_t BgmStreamChannel::getStatusWord() const {
    return m_voice != nullptr ? vxslStreamChannelGetState(m_voice->getChannel()) : 0;
}

float BgmStreamChannel::getMixingVolume() const {
    return m_volume[kFactorRequest] * m_volume[kFactorCaller] * m_volume[kFactorCategory];
}

void BgmStreamChannel::setFactor(int factor, float value, int32_t fadeMs) {
    m_volume[factor] = value;
    if (m_voice != nullptr)
        vxslStreamChannelSetVolume(m_voice->getChannel(), getMixingVolume(),
                                   static_cast<uint32_t>(std::max(fadeMs, 0)));
}

void BgmStreamChannel::setOptionVolume(float volume) {
    m_volume[kFactorOption] = volume;
    if (m_voice != nullptr)
        vxslStreamChannelFadeGain(m_voice->getChannel(), volume, 0);
}

void BgmStreamChannel::setPitch(float pitch) {
    if (m_voice != nullptr && isPlaying())
        vxslStreamChannelSetPitch(m_voice->getChannel(), std::clamp(pitch, kMinPitch, kMaxPitch), 0);
}

void BgmStreamChannel::setVoiceParameter(int32_t value) {
    if (m_voice != nullptr)
        vxslStreamChannelSetLoopValue(m_voice->getChannel(), value);
}

float BgmStreamChannel::getStatusValue() const {
    S_STREAM_STATUS status;
    if (m_voice == nullptr || vxslStreamChannelGetStatus(m_voice->getChannel(), &status) != 0)
        return 0.0f;
    return status.progress;
}

int32_t BgmStreamChannel::getProgress() const {
    S_STREAM_STATUS status;
    if (m_voice == nullptr || vxslStreamChannelGetStatus(m_voice->getChannel(), &status) != 0)
        return 0;
    return static_cast<int32_t>(static_cast<float>(status.info.totalFrames) * status.progress);
}

} // namespace ambrix
