// The effect buffers and their pool.
#include "ambrix/sound/AXSoundEffectPool.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "platform/system/Debug.h"
#include "vxgl/frontend/SoundBank.h"
#include "vxgl/frontend/SoundDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxsl/calls/SoundCallLog.h"
#include "vxsl/calls/SoundCalls.h"
#include "vxsl/soundeffects/WaveBank.h"

namespace ambrix {

namespace {

// A request with this group is played in group 0; see prepared().
constexpr uint8_t kGroupNone = 255;
// The pitch limits hold for effects, through clampPitch(), and for streams, through
// setStreamPitch(): 3 becomes 1 and -5 becomes -2.
constexpr float kMinPitch = -2.0f;
constexpr float kMaxPitch = 1.0f;

// This frame's effects are told apart by bank and cue together: cue numbers repeat from bank to
// bank, and the cue alone would let one bank's effect stop or hold back another bank's.
uint32_t effectKey(uint8_t bank, uint8_t cue) {
    // Bank 2 and cue 5 give 0x205, or 517. The highest key is 0xFFFF, so as an int32_t no key can
    // equal the -1 that marks a free entry in m_recent.
    return (uint32_t(bank) << 8) | cue;
}

// A waiting effect counts as playing, so it can be found and stopped before it is heard. The idle
// test is needed because a buffer whose voice has ended keeps its old request until the next
// update() clears it.
bool playsEffect(const AXSoundBuffer& buffer, int32_t cue, int32_t bank) {
    return buffer.getState() != AXSoundBuffer::kIdle && buffer.getCue() == cue && buffer.getBank() == bank;
}

// A copy of the request as the pool hands it to a buffer.
template <class Request> Request prepared(const Request& request, float masterVolume) {
    // The template keeps the full type, so a positioned request does not lose its position here.
    // The master volume goes in once, at the time of the request: a later change of it does not
    // reach effects already started or queued.
    Request copy = request;
    if (copy.group == kGroupNone)
        copy.group = 0;
    copy.volume *= masterVolume;
    return copy;
}

// A bank file read whole and unwrapped from its container; the pool's error, with one line for
// the user, when the file is missing, empty or not a bank file of its kind.
int32_t openBankFile(const char* path, uint32_t magic, AXBufferedFileInputStreamMemory& file,
                     const uint8_t** payload, size_t* payloadSize) {
    const char* name = path != nullptr ? path : "";
    if (name[0] == '\0' || !file.open(name)) {
        // Opened but without data: an empty file.
        const bool empty = file.isOpened();
        platform::noticeUser(std::string("the sound bank file ") + name +
                             (empty ? " is damaged (it is empty)" : " cannot be opened") +
                             "; the sound effects of its bank are silent");
        return empty ? AXSoundEffectPool::kLoadRefused : AXSoundEffectPool::kLoadCannotOpen;
    }
    // Set beforehand because a file of size 0 skips openWaveBankFile(), which would otherwise
    // supply the reason.
    std::string reason = "it is empty";
    if (file.getSize() == 0 ||
        !openWaveBankFile(file.getData(), size_t(file.getSize()), magic, payload, payloadSize, &reason)) {
        platform::noticeUser(std::string("the sound bank file ") + name + " is damaged (" + reason +
                             "); the sound effects of its bank are silent");
        return AXSoundEffectPool::kLoadRefused;
    }
    return AXSoundEffectPool::kLoadOk;
}

// The library's status word of a voice: bit 0 while it plays (or its play is still pending).
constexpr uint32_t kVoiceActive = 0x1;
// Stop modes of the library: at once, or with a fade of the given milliseconds.
constexpr int32_t kStopAtOnce = 0;
constexpr int32_t kStopFaded = 2;
// Play flags: a positioned play gives its distances.
constexpr uint32_t kPlayPlain = 0;
constexpr uint32_t kPlayWithDistances = 1;
// Routing byte of a positioned play.
constexpr uint8_t kPositionedRouting = 1;
// Manager configuration: not interpreted, 64 groups of 16 bank slots, 96 voices, 96 plain and 32
// positioned handles.
constexpr vxsl::impl::se::S_SE_MANAGER_DESC kManagerDesc{0, 64, 16, 96, 96, 32};
// Banks go into this group of the manager.
constexpr uint32_t kBankGroup = 0;

float clampPitch(float pitch) {
    return std::clamp(pitch, kMinPitch, kMaxPitch);
}

// 0.25 seconds give 250. The fraction is cut off, so a fade under one millisecond becomes 0.
int32_t fadeMilliseconds(float seconds) {
    return int32_t(seconds * 1000.0f);
}

} // namespace

// ---- plain buffer ----

CVxslSeManager* AXSoundBuffer::library() const {
    // Null until a manager is bound, and again after finalize(). The methods that talk to the
    // library ask here first and then do nothing or report failure.
    return m_manager != nullptr ? m_manager->getManager() : nullptr;
}

// Forgets the handle without stopping its voice, since the old manager may be on its way out.
// Voices must be stopped beforehand, which finalize() does by calling reset() first.
void AXSoundBuffer::bind(vxgl::CSoundEffectManager* manager) {
    m_manager = manager;
    m_handle = 0;
    m_pending = false;
    m_request = SoundRequest{};
}

bool AXSoundBuffer::play(const SoundRequest& request) {
    CVxslSeManager* manager = library();
    if (manager == nullptr)
        return false;
    // The old voice has to go before its handle is overwritten, or nothing could stop it any more.
    // stop() also clears m_request, so the new request is stored only afterwards.
    if (m_handle != 0)
        stop(0.0f);
    m_request = request;
    S_SE_PLAY_REQUEST record{};
    record.group = request.group;
    record.slot = request.bank;
    record.sound = request.cue;
    record.note = kRecordedNote;
    record.volume = request.volume * kOutputScale;
    record.pitch = clampPitch(request.pitch);
    record.pan = request.pan;
    uint32_t handle = 0;
    const bool played = vxslSeManagerPlay(manager, kPlayPlain, &record, &handle) == 0;
    // A handle of 0 means the buffer has no voice. When the library refuses the play, the buffer
    // is therefore idle and free again, although m_request still holds the refused request.
    m_handle = played ? handle : 0;
    m_pending = false;
    return played;
}

// Only stores the request; update() starts it once the delay has run out. A voice still held is
// not touched, so the pool stops the buffer first.
void AXSoundBuffer::queue(const SoundRequest& request) {
    m_request = request;
    m_pending = true;
}

void AXSoundBuffer::releaseVoice(float fadeSeconds) {
    CVxslSeManager* manager = library();
    if (manager == nullptr || m_handle == 0)
        return;
    // Half a second is passed on as 500 milliseconds. With or without a fade the handle is given
    // back right away, so the buffer counts as idle, and can be taken for another effect, without
    // waiting for the fade's length.
    if (fadeSeconds > 0.0f)
        vxslSeManagerStop(manager, m_handle, kStopFaded, fadeMilliseconds(fadeSeconds));
    else
        vxslSeManagerStop(manager, m_handle, kStopAtOnce, 0);
    vxslSeManagerReleaseHandle(manager, m_handle);
    m_handle = 0;
}

void AXSoundBuffer::stop(float fadeSeconds) {
    m_request = SoundRequest{};
    m_pending = false;
    releaseVoice(fadeSeconds);
}

// Counts a waiting request down, or cleans up after a voice that has ended. A delay of 0.5 with
// steps of 0.25 goes to 0.25, then 0, then -0.25, and starts on the third step, because the test
// is for less than zero.
void AXSoundBuffer::update(float dt) {
    if (m_pending) {
        // A negative delay would never count down to its start: it starts now.
        m_request.delay = m_request.delay < 0.0f ? -1.0f : m_request.delay - dt;
        if (m_request.delay < 0.0f) {
            m_request.delay = 0.0f;
            // play() takes a reference and may call stop(), which clears m_request; the copy keeps
            // the request from being wiped while it is being read.
            const SoundRequest request = m_request;
            play(request);
        }
    } else if (m_handle != 0 && getState() == kIdle) {
        // The voice ended by itself. Its handle still has to be released, and the old cue and bank
        // forgotten.
        stop(0.0f);
    }
}

AXSoundBuffer::State AXSoundBuffer::getState() const {
    CVxslSeManager* manager = library();
    if (manager == nullptr)
        return kIdle;
    // Waiting is tested before the handle, because a queued request normally has no handle yet and
    // would otherwise look idle, which would let the pool give its buffer away.
    if (m_pending)
        return kWaiting;
    if (m_handle == 0)
        return kIdle;
    uint32_t status = 0;
    // A handle the library no longer answers for counts as idle, so the next update() releases it.
    if (vxslSeManagerGetHandleState(manager, m_handle, &status) != 0)
        return kIdle;
    return (status & kVoiceActive) != 0 ? kPlaying : kIdle;
}

bool AXSoundBuffer::setVolume(float volume) {
    CVxslSeManager* manager = library();
    return manager != nullptr && m_handle != 0 && vxslSeManagerSetVolume(manager, m_handle, volume) == 0;
}

// ---- positioned buffer ----

bool AXSoundBuffer3D::play3D(const SoundRequest3D& request) {
    CVxslSeManager* manager = library();
    if (manager == nullptr)
        return false;
    if (m_handle != 0)
        stop(0.0f);
    S_SE_PLAY_REQUEST_3D record{};
    record.group = request.group;
    record.slot = request.bank;
    record.sound = request.cue;
    record.note = kRecordedNote;
    record.volume = request.volume * kOutputScale;
    record.pitch = clampPitch(request.pitch);
    record.routing = kPositionedRouting;
    // Only three components are taken from the request; the fourth is fixed at 1 below, whatever
    // the caller put there.
    for (int i = 0; i < 3; ++i) {
        record.position[i] = request.position[i];
        record.velocity[i] = request.velocity[i];
    }
    record.position[3] = 1.0f;
    record.velocity[3] = 1.0f;
    // The two distances may come in either order: 30 and 5 give a minimum of 5 and a maximum of
    // 30.
    record.minDistance = std::min(request.distanceA, request.distanceB);
    record.maxDistance = std::max(request.distanceA, request.distanceB);
    uint32_t handle = 0;
    const bool played = vxslSeManagerPlay3d(manager, kPlayWithDistances, &record, &handle) == 0;
    m_handle = played ? handle : 0;
    // Two copies are kept: m_request takes the part shared with plain buffers, which the base
    // class works with, and m_request3D the whole request with its position.
    m_request = request;
    m_request3D = request;
    m_pending = false;
    return played;
}

// The delay is counted down in m_request alone, while m_request3D waits with the position.
// setPosition() may change it during the wait, and the effect then starts at the newest place.
void AXSoundBuffer3D::queue3D(const SoundRequest3D& request) {
    m_request3D = request;
    queue(request);
}

void AXSoundBuffer3D::stop(float fadeSeconds) {
    AXSoundBuffer::stop(fadeSeconds);
    m_request3D = SoundRequest3D{};
    m_request3D.position[3] = 0.0f;
    // A fade belongs to the voice it was started on, not to the next one the buffer plays.
    m_fadingIn = false;
    m_fadingOut = false;
    m_fadeRemaining = 0.0f;
    m_fadeTarget = 0.0f;
}

// Without a voice nothing is sent, but the fade in update() goes on counting all the same.
void AXSoundBuffer3D::sendFadeVolume() {
    if (CVxslSeManager* manager = library(); manager != nullptr && m_handle != 0)
        vxslSeManagerSetVolume(manager, m_handle, m_fadeVolume * kOutputScale);
}

void AXSoundBuffer3D::update(float dt) {
    // A step never goes past its end: with a frame longer than the time left the volume lands on
    // the target instead of beyond it, and a fade of no time lands there at once.
    if (m_fadingIn) {
        // Dividing by the time left makes the steps even. From 0 to 0.8 in 1 second with dt 0.25,
        // the first share is 0.25 and gives 0.2; the second is 0.25 / 0.75 and gives 0.4.
        const float share = m_fadeRemaining > 0.0f ? std::min(dt / m_fadeRemaining, 1.0f) : 1.0f;
        m_fadeVolume += (m_fadeTarget - m_fadeVolume) * share;
        sendFadeVolume();
        m_fadeRemaining -= dt;
        // Either end is enough: the time has run out or the target is reached. A target of 0
        // therefore ends the fade on its first step.
        if (m_fadeRemaining <= 0.0f || m_fadeVolume >= m_fadeTarget) {
            m_fadingIn = false;
            m_fadeRemaining = 0.0f;
            m_fadeTarget = 0.0f;
        }
    } else if (m_fadingOut) {
        const float share = m_fadeRemaining > 0.0f ? std::min(dt / m_fadeRemaining, 1.0f) : 1.0f;
        // The same even steps towards zero: 0.8 over 1 second with dt 0.25 goes to 0.6, then 0.4.
        m_fadeVolume -= m_fadeVolume * share;
        sendFadeVolume();
        m_fadeRemaining -= dt;
        if (m_fadeRemaining <= 0.0f || m_fadeVolume <= 0.0f) {
            m_fadingOut = false;
            m_fadeRemaining = 0.0f;
            // A finished fade-out frees the buffer. It also drops a request still waiting, so the
            // block below then finds neither a pending request nor a handle.
            stop(0.0f);
        }
    }
    if (isPending()) {
        m_request.delay = m_request.delay < 0.0f ? -1.0f : m_request.delay - dt;
        if (m_request.delay < 0.0f) {
            // Built from m_request3D, since m_request has no position. The delay is set to 0
            // because this copy still carries the original one, and working on a copy keeps stop()
            // from clearing it midway.
            SoundRequest3D request = m_request3D;
            request.delay = 0.0f;
            play3D(request);
        }
    } else if (m_handle != 0 && getState() == kIdle) {
        stop(0.0f);
    }
}

// Ignored while a fade-in is running, so calling it each frame does not restart the fade. It takes
// over from a fade-out, but begins at 0 and not at the volume reached so far. The first volume is
// sent by the next update().
void AXSoundBuffer3D::startFadeIn(float seconds, float targetVolume) {
    if (m_fadingIn)
        return;
    m_fadingIn = true;
    m_fadeRemaining = seconds;
    m_fadeVolume = 0.0f;
    m_fadeTarget = targetVolume;
    m_fadingOut = false;
}

// Ignored while a fade-out is running, and replaces a fade-in. The voice is not asked for its
// volume: startVolume has to be the current one, or the sound jumps on the first step.
void AXSoundBuffer3D::startFadeOut(float seconds, float startVolume) {
    if (m_fadingOut)
        return;
    m_fadingOut = true;
    m_fadeRemaining = seconds;
    m_fadeVolume = startVolume;
    m_fadingIn = false;
    m_fadeTarget = 0.0f;
}

// The position is stored even without a voice, for a request that is still waiting, but the result
// is then false. The fourth component of the argument is not read.
bool AXSoundBuffer3D::setPosition(const float position[4]) {
    for (int i = 0; i < 3; ++i)
        m_request3D.position[i] = position[i];
    CVxslSeManager* manager = library();
    return manager != nullptr && m_handle != 0 &&
           vxslSeManagerSetPosition(manager, m_handle, position[0], position[1], position[2]) == 0;
}

// ---- pool ----

AXSoundEffectPool& AXSoundEffectPool::getInstance() {
    static AXSoundEffectPool pool;
    return pool;
}

// Takes the lock itself, so callers must not hold it; initialize() and finalize() call it
// unlocked.
void AXSoundEffectPool::bindBuffers(vxgl::CSoundEffectManager* manager) {
    SpinLockGuard guard(&m_lock);
    for (AXSoundBuffer& buffer : m_buffers)
        buffer.bind(manager);
    for (AXSoundBuffer3D& buffer : m_buffers3D)
        buffer.bind(manager);
}

// A manager that already exists is kept, so a second call creates no other one. False means there
// is none, and the buffers then refuse to play.
bool AXSoundEffectPool::initialize(vxgl::CSoundDevice* device) {
    m_device = device;
    if (device != nullptr && m_manager == nullptr)
        m_manager = device->createSoundEffectManager(kManagerDesc, nullptr);
    bindBuffers(m_manager);
    return m_manager != nullptr;
}

void AXSoundEffectPool::finalize() {
    // The order matters: reset() stops voices and unloads banks while the manager is still bound,
    // then the buffers let go of it, and only then is it released.
    reset();
    bindBuffers(nullptr);
    if (m_manager != nullptr)
        m_manager->release();
    m_manager = nullptr;
    m_device = nullptr;
}

void AXSoundEffectPool::reset() {
    {
        // The lock covers the buffers and the list of recent keys only. It is dropped before the
        // banks are released, by which time no buffer holds a voice that reads from them.
        SpinLockGuard guard(&m_lock);
        for (AXSoundBuffer& buffer : m_buffers)
            buffer.stop(0.0f);
        for (AXSoundBuffer3D& buffer : m_buffers3D)
            buffer.stop(0.0f);
        std::fill(std::begin(m_recent), std::end(m_recent), -1);
    }
    for (int32_t i = 0; i < kBankSlotCount; ++i) {
        // releaseBank() writes -1 into its argument, so it gets a copy and the loop counter stays
        // intact.
        int32_t slot = i;
        // A slot whose unloading is refused is marked free all the same, so after a reset no slot
        // counts as loaded.
        if (m_bankLoaded[i] && releaseBank(&slot) != kLoadOk)
            m_bankLoaded[i] = false;
    }
    m_masterVolume = 1.0f;
}

// The device has no voice groups of its own yet: the reset is recorded in the sound call log
// and counted.
void AXSoundEffectPool::resetVoiceGroups(int32_t group) {
    ++m_voiceGroupResets;
    vxsl::recordSoundCall("resetVoiceGroups", this, {double(group)}, 0);
}

// One call marks one frame for the repeat check: clearing m_recent at the end lets each effect
// start again in the next frame.
void AXSoundEffectPool::update(float dt) {
    SpinLockGuard guard(&m_lock);
    for (AXSoundBuffer& buffer : m_buffers)
        buffer.update(dt);
    for (AXSoundBuffer3D& buffer : m_buffers3D)
        buffer.update(dt);
    std::fill(std::begin(m_recent), std::end(m_recent), -1);
}

bool AXSoundEffectPool::startedThisFrame(uint32_t key) const {
    return std::find(std::begin(m_recent), std::end(m_recent), int32_t(key)) != std::end(m_recent);
}

// When the list is full the key is dropped, and that effect is then not held back for the rest of
// the frame.
void AXSoundEffectPool::remember(uint32_t key) {
    int32_t* free = std::find(std::begin(m_recent), std::end(m_recent), -1);
    if (free != std::end(m_recent))
        *free = int32_t(key);
}

// Returns the index of the buffer that took the request, or -1 when it is held back as a repeat or
// no buffer is free. The index does not tell whether the library really started the voice, as the
// result of play() is not passed on.
int32_t AXSoundEffectPool::playSe(const SoundRequest& request) {
    // A negative delay starts at once like no delay.
    const bool delayed = request.delay > 0.0f;
    const uint32_t key = effectKey(request.bank, request.cue);
    // The check, the choice of a free buffer and its claim are one step, so that two callers
    // never take the same buffer.
    SpinLockGuard guard(&m_lock);
    // Delayed requests neither take this check nor get remembered, so the same cue can be queued
    // several times in one frame. An immediate one with allowRepeat passes the check but is still
    // remembered.
    if (!request.allowRepeat && !delayed && startedThisFrame(key))
        return -1;
    int32_t index = -1;
    for (int32_t i = 0; i < kBufferCount && index < 0; ++i)
        if (m_buffers[i].getState() == AXSoundBuffer::kIdle)
            index = i;
    if (index < 0)
        return -1;
    // An idle buffer can still hold the handle of a voice that ended since the last update(); this
    // releases it before the buffer is reused.
    m_buffers[index].stop(0.0f);
    SoundRequest copy = prepared(request, m_masterVolume);
    if (delayed) {
        m_buffers[index].queue(copy);
    } else {
        copy.delay = 0.0f;
        m_buffers[index].play(copy);
        remember(key);
    }
    return index;
}

// Works like playSe() on the positioned buffers, with one difference: delayed requests are checked
// and remembered too, so a second one for the same bank and cue in the same frame gives -1 unless
// allowRepeat is set.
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
    m_buffers3D[index].stop(0.0f);
    SoundRequest3D copy = prepared(request, m_masterVolume);
    if (copy.delay > 0.0f) {
        m_buffers3D[index].queue3D(copy);
    } else {
        copy.delay = 0.0f;
        m_buffers3D[index].play3D(copy);
    }
    remember(key);
    return index;
}

// A negative cue stops all plain buffers, whatever the bank. Otherwise cue and bank must both
// match, and waiting requests are cancelled as well.
void AXSoundEffectPool::stopSeByCue(int32_t cue, int32_t bank) {
    SpinLockGuard guard(&m_lock);
    for (AXSoundBuffer& buffer : m_buffers)
        if (cue < 0 || playsEffect(buffer, cue, bank))
            buffer.stop(kStopFadeSeconds);
}

// An index outside the pool stops every positioned buffer. That includes the -1 play3DSe() returns
// when it finds no place, so callers should test for it before passing it on.
void AXSoundEffectPool::stop3DSe(int32_t index) {
    SpinLockGuard guard(&m_lock);
    if (index >= 0 && index < kBuffer3DCount) {
        m_buffers3D[index].stop(kStopFadeSeconds);
        return;
    }
    for (AXSoundBuffer3D& buffer : m_buffers3D)
        buffer.stop(kStopFadeSeconds);
}

// A negative cue is no wildcard here, unlike in stopSeByCue().
void AXSoundEffectPool::stop3DSeByCue(int32_t cue, int32_t bank) {
    SpinLockGuard guard(&m_lock);
    for (AXSoundBuffer3D& buffer : m_buffers3D)
        if (playsEffect(buffer, cue, bank))
            buffer.stop(kStopFadeSeconds);
}

// Gives the lowest matching buffer when an effect plays more than once. The pointer stays valid
// with the pool, but the buffer may be playing something else later, so it should not be kept.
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

// Counts waiting requests too, since they occupy their buffers.
int32_t AXSoundEffectPool::countPlayingSe() const {
    return int32_t(std::count_if(std::begin(m_buffers), std::end(m_buffers), [](const AXSoundBuffer& b) {
        return b.getState() != AXSoundBuffer::kIdle;
    }));
}

int32_t AXSoundEffectPool::countPlaying3DSe() const {
    return int32_t(
        std::count_if(std::begin(m_buffers3D), std::end(m_buffers3D),
                      [](const AXSoundBuffer3D& b) { return b.getState() != AXSoundBuffer::kIdle; }));
}

int32_t AXSoundEffectPool::loadBank(const char* headerPath, const char* dataPath, int32_t* slot) {
    AXBufferedFileInputStreamMemory headerFile;
    AXBufferedFileInputStreamMemory dataFile;
    const uint8_t* header = nullptr;
    const uint8_t* data = nullptr;
    size_t headerSize = 0;
    size_t dataSize = 0;
    // The data file is opened only when the header file was good, so a broken bank gives the user
    // one notice and not two.
    int32_t result = openBankFile(headerPath, kWaveBankHeaderFileMagic, headerFile, &header, &headerSize);
    if (result == kLoadOk)
        result = openBankFile(dataPath, kWaveBankDataFileMagic, dataFile, &data, &dataSize);
    if (result != kLoadOk)
        return result;
    std::string reason;
    // Checks the header against the size of the data before the device sees either file.
    if (!validateWaveBank(header, headerSize, dataSize, &reason)) {
        platform::noticeUser(std::string("the sound bank ") + headerPath + " is damaged (" + reason +
                             "); the sound effects of its bank are silent");
        return kLoadRefused;
    }
    // Comes after the file checks, so a damaged bank is reported even when there is no sound
    // device.
    if (m_device == nullptr || m_manager == nullptr)
        return kLoadRefused;
    // The device reads each file into a bank resource of its own.
    vxgl::CByteArrayInputStream stream;
    // The streams carry the files as read, container included; the unwrapped payloads served only
    // the checks above.
    stream.setBuffer(headerFile.getData(), 0, headerFile.getSize());
    vxgl::CSoundBankHeaderData* headerData = m_device->loadBankHeader(&stream, nullptr);
    stream.setBuffer(dataFile.getData(), 0, dataFile.getSize());
    vxgl::CSoundBankData* bankData = m_device->loadBankData(&stream, nullptr);
    result = kLoadRefused;
    // If just one of the two resources was made, the bank is refused and that one is released
    // below.
    if (headerData != nullptr && bankData != nullptr) {
        // Only the first free slot is tried.
        const bool* free = std::find(std::begin(m_bankLoaded), std::end(m_bankLoaded), false);
        if (free == std::end(m_bankLoaded)) {
            result = kLoadNoFreeSlot;
        } else {
            const int32_t index = int32_t(free - std::begin(m_bankLoaded));
            if (m_manager->loadBank(kBankGroup, uint32_t(index), headerData, bankData)) {
                // The slot is marked, and its number handed to the caller, only after the manager
                // took the bank; on failure *slot keeps its old value.
                m_bankLoaded[index] = true;
                if (slot != nullptr)
                    *slot = index;
                result = kLoadOk;
            } else {
                result = kLoadRefused;
            }
        }
    }
    // The manager holds its own references to a registered bank.
    if (headerData != nullptr)
        headerData->release();
    if (bankData != nullptr)
        bankData->release();
    return result;
}

int32_t AXSoundEffectPool::releaseBank(int32_t* slot) {
    // No slot, or one outside the range, counts as already released. Since success sets *slot to
    // -1, releasing the same variable twice does no harm.
    if (slot == nullptr || *slot < 0 || *slot >= kBankSlotCount)
        return kLoadOk;
    if (m_manager != nullptr) {
        const int32_t answer = m_manager->unloadBank(kBankGroup, uint32_t(*slot));
        // On a refusal the slot stays marked as loaded and *slot keeps its number, so the caller
        // can try again later.
        if (answer != 0)
            return answer;
    }
    m_bankLoaded[*slot] = false;
    *slot = -1;
    return kLoadOk;
}

void AXSoundEffectPool::playStream(const StreamSoundRecord& record, int32_t channel, int32_t kind) {
    // A record without a name is silently ignored, and whatever the channel is playing goes on.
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

void AXSoundEffectPool::stopEnvironmentSound() {
    getBgmStreamPlayer()->stop(kEnvironmentChannel, 0.0f);
}

// The target is scaled by the channel's option factor: a volume of 0.8 with an option of 0.5 fades
// to 0.4. A missing channel counts as factor 1.
void AXSoundEffectPool::fadeStreamVolume(int32_t channel, float volume, float seconds) {
    BgmStreamPlayer* player = getBgmStreamPlayer();
    const BgmStreamChannel* stream = player->getChannel(channel);
    const float option = stream != nullptr ? stream->getFactor(BgmStreamChannel::kFactorOption) : 1.0f;
    player->setVolumeFaded(seconds, volume * option, channel);
}

// Without such a channel the setting is dropped, not kept for later.
void AXSoundEffectPool::setStreamOptionVolume(int32_t channel, float volume) {
    if (BgmStreamChannel* stream = getBgmStreamPlayer()->getChannel(channel))
        stream->setOptionVolume(volume);
}

void AXSoundEffectPool::setEnvironmentSoundVolume(float volume) {
    getBgmStreamPlayer()->setVolume(volume, kEnvironmentChannel);
}

void AXSoundEffectPool::fadeEnvironmentSoundVolume(float volume, float seconds) {
    fadeStreamVolume(kEnvironmentChannel, volume, seconds);
}

void AXSoundEffectPool::setEnvironmentSoundOptionVolume(float volume) {
    setStreamOptionVolume(kEnvironmentChannel, volume);
}

// Has an effect only while the stream plays, whereas setEnvironmentSoundVolume() passes its volume
// on in any case.
void AXSoundEffectPool::setStreamSeVolume(float volume) {
    const BgmStreamChannel* stream = getBgmStreamPlayer()->getChannel(kStreamSeChannel);
    if (stream != nullptr && stream->isPlaying())
        getBgmStreamPlayer()->setVolume(volume, kStreamSeChannel);
}

void AXSoundEffectPool::fadeStreamSeVolume(float volume, float seconds) {
    fadeStreamVolume(kStreamSeChannel, volume, seconds);
}

void AXSoundEffectPool::setStreamSeOptionVolume(float volume) {
    setStreamOptionVolume(kStreamSeChannel, volume);
}

void AXSoundEffectPool::playStreamSe(const StreamSoundRecord& record) {
    playStream(record, kStreamSeChannel, kStreamSeKind);
}

// Fades out over a fixed time, while stopEnvironmentSound() cuts its stream at once.
void AXSoundEffectPool::stopStreamSe() {
    getBgmStreamPlayer()->stop(kStreamSeChannel, kStreamSeStopFadeSeconds);
}

// One pitch serves both the environment and the stream effect channel; they cannot be set apart
// from here.
void AXSoundEffectPool::setStreamPitch(float pitch) {
    const float clamped = std::clamp(pitch, kMinPitch, kMaxPitch);
    getBgmStreamPlayer()->setPitch(clamped, kEnvironmentChannel);
    getBgmStreamPlayer()->setPitch(clamped, kStreamSeChannel);
}

} // namespace ambrix
