// The effect buffers and their pool.
#include "ambrix/sound/AXSoundEffectPool.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "platform/Debug.h"
#include "vxsl/SoundCallLog.h"
#include "vxsl/WaveBank.h"

namespace ambrix {

namespace {

constexpr uint8_t kGroupNone = 255;
constexpr float kMinPitch = -2.0f;
constexpr float kMaxPitch = 1.0f;

// This frame's effects are told apart by bank and cue together.
uint32_t effectKey(uint8_t bank, uint8_t cue) { return (uint32_t(bank) << 8) | cue; }

bool playsEffect(const AXSoundBuffer& buffer, int32_t cue, int32_t bank) {
    return buffer.getState() != AXSoundBuffer::kIdle && buffer.getCue() == cue && buffer.getBank() == bank;
}

// A copy of the request as the pool hands it to a buffer.
template <class Request> Request prepared(const Request& request, float masterVolume) {
    Request copy = request;
    if (copy.group == kGroupNone)
        copy.group = 0;
    copy.volume *= masterVolume;
    return copy;
}

// A bank file read whole and unwrapped from its container; the pool's error, with one line for
// the user, when the file is missing, empty or not a bank file of its kind.
int32_t openBankFile(const char* path, uint32_t magic, AXBufferedFileInputStreamMemory& file, const uint8_t** payload,
                     size_t* payloadSize) {
    const char* name = path != nullptr ? path : "";
    if (name[0] == '\0' || !file.open(name)) {
        // Opened but without data: an empty file.
        const bool empty = file.isOpened();
        platform::noticeUser(std::string("the sound bank file ") + name +
                             (empty ? " is damaged (it is empty)" : " cannot be opened") +
                             "; the sound effects of its bank are silent");
        return empty ? AXSoundEffectPool::kLoadRefused : AXSoundEffectPool::kLoadCannotOpen;
    }
    std::string reason = "it is empty";
    if (file.getSize() == 0 ||
        !openWaveBankFile(file.getData(), size_t(file.getSize()), magic, payload, payloadSize, &reason)) {
        platform::noticeUser(std::string("the sound bank file ") + name + " is damaged (" + reason +
                             "); the sound effects of its bank are silent");
        return AXSoundEffectPool::kLoadRefused;
    }
    return AXSoundEffectPool::kLoadOk;
}

} // namespace

bool AXSoundBuffer::setVolume(float volume) {
    if (!(volume >= 0.0f && volume <= 1.0f))
        return false;
    m_outputVolume = volume;
    return true;
}

void AXSoundBuffer::play(const SoundRequest& request) {
    if (m_state != kIdle)
        stop(0.0f);
    m_request = request;
    start();
}

void AXSoundBuffer::queue(const SoundRequest& request) {
    m_request = request;
    m_state = kWaiting;
}

void AXSoundBuffer::start() {
    m_outputVolume = m_request.volume * kOutputScale;
    m_outputPitch = std::clamp(m_request.pitch, kMinPitch, kMaxPitch);
    m_state = kPlaying;
}

void AXSoundBuffer::stop(float fadeSeconds) {
    m_request = SoundRequest{};
    m_state = kIdle;
    m_lastStopFade = fadeSeconds > 0.0f ? fadeSeconds : 0.0f;
}

void AXSoundBuffer::update(float dt) {
    if (m_state != kWaiting || m_request.delay < 0.0f)
        return;
    m_request.delay -= dt;
    if (m_request.delay < 0.0f) {
        m_request.delay = 0.0f;
        start();
    }
}

void AXSoundBuffer3D::play3D(const SoundRequest3D& request) {
    if (m_state != kIdle)
        stop(0.0f);
    m_request3D = request;
    m_request = request;
    start();
}

void AXSoundBuffer3D::queue3D(const SoundRequest3D& request) {
    m_request3D = request;
    queue(request);
}

void AXSoundBuffer3D::stop(float fadeSeconds) {
    AXSoundBuffer::stop(fadeSeconds);
    m_request3D = SoundRequest3D{};
    m_request3D.position[3] = 0.0f;
    m_fadingIn = false;
    m_fadingOut = fadeSeconds > 0.0f;
    m_positionPending = false;
}

void AXSoundBuffer3D::fadeIn(float from, float to, float seconds) {
    m_fadeFrom = from;
    m_fadeTo = to;
    m_fadeSeconds = seconds;
    m_fadeElapsed = 0.0f;
    m_fadingIn = seconds > 0.0f;
    m_outputVolume = (m_fadingIn ? from : to) * kOutputScale;
}

void AXSoundBuffer3D::updateFade(float dt) {
    // The library ends a fade-out on its own; the buffer only reports it for one step.
    m_fadingOut = false;
    if (m_positionPending) {
        std::copy(std::begin(m_pendingPosition), std::end(m_pendingPosition), std::begin(m_request3D.position));
        m_positionPending = false;
    }
    if (!m_fadingIn)
        return;
    m_fadeElapsed = std::min(m_fadeElapsed + dt, m_fadeSeconds);
    const float t = m_fadeElapsed / m_fadeSeconds;
    m_outputVolume = (m_fadeFrom + (m_fadeTo - m_fadeFrom) * t) * kOutputScale;
    if (m_fadeElapsed >= m_fadeSeconds)
        m_fadingIn = false;
}

void AXSoundBuffer3D::setPosition(const float position[4]) {
    std::copy(position, position + 4, std::begin(m_pendingPosition));
    m_positionPending = true;
}

void AXSoundBuffer3D::start() {
    AXSoundBuffer::start();
    m_fadingIn = false;
    m_fadingOut = false;
    m_outputVolume = m_request.volume * kOutputScale;
    m_minDistance = std::min(m_request3D.distanceA, m_request3D.distanceB);
    m_maxDistance = std::max(m_request3D.distanceA, m_request3D.distanceB);
}

AXSoundEffectPool& AXSoundEffectPool::getInstance() {
    static AXSoundEffectPool pool;
    return pool;
}

void AXSoundEffectPool::reset() {
    for (AXSoundBuffer& buffer : m_buffers)
        buffer.stop(0.0f);
    for (AXSoundBuffer3D& buffer : m_buffers3D)
        buffer.stop(0.0f);
    std::fill(std::begin(m_recent), std::end(m_recent), -1);
    std::fill(std::begin(m_bankLoaded), std::end(m_bankLoaded), false);
    m_masterVolume = 1.0f;
}

// The device has no voice groups of its own yet: the reset is recorded in the sound call log
// and counted.
void AXSoundEffectPool::resetVoiceGroups(int32_t group) {
    ++m_voiceGroupResets;
    vxsl::recordSoundCall("resetVoiceGroups", this, {double(group)}, 0);
}

void AXSoundEffectPool::update(float dt) {
    SpinLockGuard guard(&m_lock);
    for (AXSoundBuffer& buffer : m_buffers)
        buffer.update(dt);
    for (AXSoundBuffer3D& buffer : m_buffers3D) {
        buffer.update(dt);
        buffer.updateFade(dt);
    }
    std::fill(std::begin(m_recent), std::end(m_recent), -1);
}

bool AXSoundEffectPool::startedThisFrame(uint32_t key) const {
    return std::find(std::begin(m_recent), std::end(m_recent), int32_t(key)) != std::end(m_recent);
}

void AXSoundEffectPool::remember(uint32_t key) {
    int32_t* free = std::find(std::begin(m_recent), std::end(m_recent), -1);
    if (free != std::end(m_recent))
        *free = int32_t(key);
}

int32_t AXSoundEffectPool::playSe(const SoundRequest& request) {
    const bool delayed = request.delay != 0.0f;
    const uint32_t key = effectKey(request.bank, request.cue);
    // The check, the choice of a free buffer and its claim are one step, so that two callers
    // never take the same buffer.
    SpinLockGuard guard(&m_lock);
    if (!request.allowRepeat && !delayed && startedThisFrame(key))
        return -1;
    int32_t index = -1;
    for (int32_t i = 0; i < kBufferCount && index < 0; ++i)
        if (m_buffers[i].getState() == AXSoundBuffer::kIdle)
            index = i;
    if (index < 0)
        return -1;
    const SoundRequest copy = prepared(request, m_masterVolume);
    if (delayed) {
        m_buffers[index].queue(copy);
    } else {
        m_buffers[index].play(copy);
        remember(key);
    }
    return index;
}

int32_t AXSoundEffectPool::play3DSe(const SoundRequest3D& request) {
    const uint32_t key = effectKey(request.bank, request.cue);
    SpinLockGuard guard(&m_lock);
    if (!request.allowRepeat && startedThisFrame(key))
        return -1;
    int32_t index = -1;
    for (int32_t i = 0; i < kBuffer3DCount && index < 0; ++i)
        if (m_buffers3D[i].getState() == AXSoundBuffer::kIdle)
            index = i;
    if (index < 0)
        return -1;
    const SoundRequest3D copy = prepared(request, m_masterVolume);
    if (copy.delay != 0.0f)
        m_buffers3D[index].queue3D(copy);
    else
        m_buffers3D[index].play3D(copy);
    remember(key);
    return index;
}

void AXSoundEffectPool::stopSeByCue(int32_t cue, int32_t bank) {
    for (AXSoundBuffer& buffer : m_buffers)
        if (cue < 0 || playsEffect(buffer, cue, bank))
            buffer.stop(kStopFadeSeconds);
}

void AXSoundEffectPool::stop3DSe(int32_t index) {
    if (index >= 0 && index < kBuffer3DCount) {
        m_buffers3D[index].stop(kStopFadeSeconds);
        return;
    }
    for (AXSoundBuffer3D& buffer : m_buffers3D)
        buffer.stop(kStopFadeSeconds);
}

void AXSoundEffectPool::stop3DSeByCue(int32_t cue, int32_t bank) {
    for (AXSoundBuffer3D& buffer : m_buffers3D)
        if (playsEffect(buffer, cue, bank))
            buffer.stop(kStopFadeSeconds);
}

AXSoundBuffer* AXSoundEffectPool::findSeBuffer(int32_t cue, int32_t bank) {
    if (cue < 0)
        return nullptr;
    for (AXSoundBuffer& buffer : m_buffers)
        if (playsEffect(buffer, cue, bank))
            return &buffer;
    return nullptr;
}

AXSoundBuffer* AXSoundEffectPool::getBuffer(int32_t index) {
    return index >= 0 && index < kBufferCount ? &m_buffers[index] : nullptr;
}

AXSoundBuffer3D* AXSoundEffectPool::get3DBuffer(int32_t index) {
    return index >= 0 && index < kBuffer3DCount ? &m_buffers3D[index] : nullptr;
}

int32_t AXSoundEffectPool::countPlayingSe() const {
    return int32_t(std::count_if(std::begin(m_buffers), std::end(m_buffers),
                                 [](const AXSoundBuffer& b) { return b.getState() != AXSoundBuffer::kIdle; }));
}

int32_t AXSoundEffectPool::countPlaying3DSe() const {
    return int32_t(std::count_if(std::begin(m_buffers3D), std::end(m_buffers3D),
                                 [](const AXSoundBuffer3D& b) { return b.getState() != AXSoundBuffer::kIdle; }));
}

int32_t AXSoundEffectPool::loadBank(const char* headerPath, const char* dataPath, int32_t* slot) {
    AXBufferedFileInputStreamMemory headerFile;
    AXBufferedFileInputStreamMemory dataFile;
    const uint8_t* header = nullptr;
    const uint8_t* data = nullptr;
    size_t headerSize = 0;
    size_t dataSize = 0;
    int32_t result = openBankFile(headerPath, kWaveBankHeaderFileMagic, headerFile, &header, &headerSize);
    if (result == kLoadOk)
        result = openBankFile(dataPath, kWaveBankDataFileMagic, dataFile, &data, &dataSize);
    if (result != kLoadOk)
        return result;
    std::string reason;
    if (!validateWaveBank(header, headerSize, dataSize, &reason)) {
        platform::noticeUser(std::string("the sound bank ") + headerPath + " is damaged (" + reason +
                             "); the sound effects of its bank are silent");
        return kLoadRefused;
    }
    for (int32_t i = 0; i < kBankSlotCount; ++i) {
        if (!m_bankLoaded[i]) {
            m_bankLoaded[i] = true;
            if (slot != nullptr)
                *slot = i;
            break;
        }
    }
    return kLoadOk;
}

void AXSoundEffectPool::releaseBank(int32_t* slot) {
    if (slot == nullptr || *slot < 0 || *slot >= kBankSlotCount)
        return;
    m_bankLoaded[*slot] = false;
    *slot = -1;
}

bool AXSoundEffectPool::isBankLoaded(int32_t slot) const {
    return slot >= 0 && slot < kBankSlotCount && m_bankLoaded[slot];
}

void AXSoundEffectPool::playStream(const StreamSoundRecord& record, int32_t channel, int32_t kind) {
    if (record.name.empty())
        return;
    BgmStreamRequest request;
    request.name = record.name;
    request.channel = channel;
    request.category = kind;
    request.volume = record.volume;
    request.pitch = record.pitch;
    setFadeInAndStart(request, record.fadeInSeconds, record.startSample, record.startSeconds);
    getBgmStreamPlayer()->play(request);
}

void AXSoundEffectPool::playEnvironmentSound(const StreamSoundRecord& record) {
    playStream(record, kEnvironmentChannel, kEnvironmentKind);
}

void AXSoundEffectPool::stopEnvironmentSound() { getBgmStreamPlayer()->stop(kEnvironmentChannel, 0.0f); }

void AXSoundEffectPool::fadeEnvironmentSoundVolume(float volume, float seconds) {
    BgmStreamPlayer* player = getBgmStreamPlayer();
    const BgmStreamChannel* channel = player->getChannel(kEnvironmentChannel);
    const float option = channel != nullptr ? channel->getFactor(BgmStreamChannel::kFactorOption) : 1.0f;
    player->setVolumeFaded(seconds, volume * option, kEnvironmentChannel);
}

void AXSoundEffectPool::playStreamSe(const StreamSoundRecord& record) {
    playStream(record, kStreamSeChannel, kStreamSeKind);
}

void AXSoundEffectPool::stopStreamSe() { getBgmStreamPlayer()->stop(kStreamSeChannel, kStreamSeStopFadeSeconds); }

void AXSoundEffectPool::setStreamPitch(float pitch) {
    const float clamped = std::clamp(pitch, kMinPitch, kMaxPitch);
    getBgmStreamPlayer()->setPitch(clamped, kEnvironmentChannel);
    getBgmStreamPlayer()->setPitch(clamped, kStreamSeChannel);
}

} // namespace ambrix
