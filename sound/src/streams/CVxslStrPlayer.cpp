// Stream player: posting command blocks, the control thread that applies them, the glides it
// steps on the sound clock, and the voice events it turns into notifications.
#include "vxsl/streams/CVxslStrPlayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/audio/Com.h"
#include "vxsl/device/CVxslDeviceCore.h"

using namespace platform;

namespace {

// Stack size handed to BeginThreadEx for the control thread, 65536 bytes.
constexpr uint32_t kPlayerStackBytes = 64 * 1024;
// While a glide is running, the control thread waits at most this long before it steps again, so a
// 1000 ms fade moves in roughly 200 steps. Glide values are worked out from the clock, so a late
// wake makes a coarser step and not a longer fade.
constexpr uint32_t kPlayerGlideStepMs = 5;
constexpr uint32_t kPlayerEventRing = 16;
// A fade that ends below this level counts as a fade to nothing and stops the stream; one that
// ends above it is a finished fade-in.
constexpr float kPlayerSilence = 0.00001f;

// Counts blocks over all players. It goes up by one when a block enters an empty slot, in post()
// or terminate(), and down by one only when run() has finished with that block, so zero means
// nothing is waiting or half applied.
std::atomic<uint32_t> g_commandsInFlight{0};

// The live players, linked through m_nextLive.
std::mutex g_liveLock;
CVxslStrPlayer* g_live = nullptr;

} // namespace

// The semaphore, the glide wake and the lock live as long as the object; the thread and its two
// events are made anew by each start().
CVxslStrPlayer::CVxslStrPlayer(CVxslDeviceCore* device) : m_device(device) {
    InitializeCriticalSection(&m_lock);
    resetGlides();
    m_eventSemaphore = CreateSemaphore(0, int32_t(kPlayerEventRing));
    m_glideWake = CreateEvent(false, false);
    std::lock_guard<std::mutex> guard(g_liveLock);
    m_nextLive = g_live;
    g_live = this;
}

// The player leaves the live list before anything is torn down, because allAtRest() walks that
// list from other threads and must not reach a player whose handles are going away.
CVxslStrPlayer::~CVxslStrPlayer() {
    {
        std::lock_guard<std::mutex> guard(g_liveLock);
        // Walking the links rather than the players lets the head and a middle entry be removed by
        // the same assignment.
        CVxslStrPlayer** link = &g_live;
        while (*link != nullptr && *link != this)
            link = &(*link)->m_nextLive;
        if (*link == this)
            *link = m_nextLive;
    }
    // Must come before the handles are closed: the control thread waits on both of them, and the
    // voice hook releases the semaphore until the voice has shut down.
    terminate();
    if (m_glideWake != nullptr)
        CloseHandle(m_glideWake);
    if (m_eventSemaphore != nullptr)
        CloseHandle(m_eventSemaphore);
    DeleteCriticalSection(&m_lock);
}

uint32_t CVxslStrPlayer::commandsInFlight() { return g_commandsInFlight.load(std::memory_order_acquire); }

// True when this player has nothing left to do at the current clock value: no unread voice event,
// glides stepped up to now(), the voice at rest and the control thread back in its wait. A player
// that is not running is at rest by definition.
bool CVxslStrPlayer::atRest() {
    // The conditions first and the busy flag last: whatever the control thread takes up, it
    // takes up while marked busy.
    if (!m_running.load())
        return true;
    const bool eventsSeen = m_eventRead.load() == m_eventWrite.load();
    // stepGlides() records the clock value it worked with. If glides are running and the clock has
    // moved since, they are behind, and the wake below makes the control thread step at once
    // instead of waiting out its timeout.
    const bool glidesStepped = !m_gliding.load() || m_glideClock.load() == now();
    if (!glidesStepped && m_glideWake != nullptr)
        SetEvent(m_glideWake);
    const bool voiceAtRest = m_voice.atRest();
    return eventsSeen && glidesStepped && voiceAtRest && !m_busy.load();
}

bool CVxslStrPlayer::allAtRest() {
    if (commandsInFlight() != 0)
        return false;
    // Held for the whole sweep, so a player being destroyed on another thread cannot unlink itself
    // and go away while it is being asked.
    std::lock_guard<std::mutex> guard(g_liveLock);
    bool rest = true;
    // Every player is asked, so each one behind on its glides is woken in the same sweep.
    for (CVxslStrPlayer* player = g_live; player != nullptr; player = player->m_nextLive)
        rest = player->atRest() && rest;
    return rest;
}

uint32_t CVxslStrPlayer::now() const { return m_device != nullptr ? m_device->callback.milliseconds() : 0; }

void CVxslStrPlayer::resetGlides() {
    rampReset(&m_volumeA, 1.0f);
    fadeReset(&m_fade, 1.0f);
    rampReset(&m_pauseFade, 1.0f);
    rampReset(&m_volumeB, 1.0f);
    rampReset(&m_pitch, 0.0f);
    for (S_RAMP& t : m_trackVolume)
        rampReset(&t, 1.0f);
}

// Brings the player up from any state, including an earlier start. Any failure on the way runs
// terminate(), which copes with a half-built player, and gives -4.
int32_t CVxslStrPlayer::start(const S_STREAM_START& start) {
    // Ends an earlier run first; the thread and event handles below would otherwise be overwritten
    // while still in use.
    terminate();
    m_status.store(0);
    m_pending = S_STREAM_COMMAND{};
    m_pending.commandFlags = 0;
    resetGlides();
    m_sendLevel = 0.0f;
    m_filter[0] = m_filter[1] = S_FILTER_DESC{};
    m_muted = 0;
    m_callback = nullptr;
    m_user = nullptr;
    m_mask = 3;
    m_flags = 0;
    m_defaultBus = start.defaultBus;
    m_commandEvent = CreateEvent(false, false);
    m_doneEvent = CreateEvent(false, false);
    bool ok = m_commandEvent != nullptr && m_doneEvent != nullptr && m_eventSemaphore != nullptr;
    if (ok) {
        // Set before the thread exists, because run() writes false on its way out and a later
        // store here could overwrite that. post() also refuses commands while this is false.
        m_running.store(true);
        m_thread = BeginThreadEx(kPlayerStackBytes, &controlThread, this, false, &m_threadId);
        ok = m_thread != nullptr;
        if (!ok)
            m_running.store(false);
        else
            SetThreadPriority(m_thread, kThreadPriorityAboveNormal);
    }
    ok = ok && SUCCEEDED(m_source.setWorkMemory(start.workMemory, start.workSize));
    ok = ok && SUCCEEDED(m_voice.initialize(m_device));
    if (ok)
        m_voice.setCallback(&voiceHook, this);
    if (!ok) {
        terminate();
        return -4;
    }
    return 0;
}

// Ends the control thread, then the voice, then the source, and may be called when none of them
// was started. It waits for the control thread, so it must not be called from that thread, which
// includes the notification callback: the wait would never end.
void CVxslStrPlayer::terminate() {
    if (m_thread != nullptr) {
        EnterCriticalSection(&m_lock);
        // A block already in the slot was counted by post(), and run() takes the merged block off
        // the count once, so only an empty slot adds one here.
        if (m_pending.commandFlags == 0)
            g_commandsInFlight.fetch_add(1, std::memory_order_acq_rel);
        // Merged into whatever is waiting. run() sees the terminate bit first and drops the rest
        // of that block unapplied, releasing the file of a play.
        m_pending.commandFlags |= VXSL_CMD_TERMINATE;
        SetEvent(m_commandEvent);
        LeaveCriticalSection(&m_lock);
        WaitForSingleObject(m_thread, kInfinite);
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    m_running.store(false);
    m_gliding.store(false);
    m_busy.store(false);
    // The streaming thread is joined here, so no voice event arrives after this.
    m_voice.shutdown();
    m_source.detach();
    if (m_commandEvent != nullptr)
        CloseHandle(m_commandEvent);
    if (m_doneEvent != nullptr)
        CloseHandle(m_doneEvent);
    m_commandEvent = m_doneEvent = nullptr;
    m_status.store(0);
}

// Recomputes the emitter's derived values from the device's listener. Callers hold the player
// lock, so the order is player lock, then device lock; taking them the other way round elsewhere
// could deadlock. Without a device the emitter keeps its old values.
void CVxslStrPlayer::computePositional() {
    if (m_device == nullptr)
        return;
    EnterCriticalSection(&m_device->lock);
    CVxslDeviceCore::computeEmitter(&m_emitter, m_device->listenerContext);
    LeaveCriticalSection(&m_device->lock);
}

// Hands one command block to the control thread through a single slot, where zero commandFlags
// means empty. Returns 0 when the block is accepted or has no flags, 1 when the slot is taken and
// wait is false, and -4 when the player is not running. A refused block changes nothing and takes
// no file reference.
int32_t CVxslStrPlayer::post(const S_STREAM_COMMAND& command, const S_EMITTER* positional, bool wait) {
    if (command.commandFlags == 0)
        return 0;
    EnterCriticalSection(&m_lock);
    for (;;) {
        // A player whose control thread has ended takes no command; waiting would never end.
        if (!m_running.load()) {
            LeaveCriticalSection(&m_lock);
            return -4;
        }
        if (m_pending.commandFlags == 0)
            break;
        if (!wait) {
            LeaveCriticalSection(&m_lock);
            return 1;
        }
        // The lock has to be let go between tries, since the control thread needs it to empty the
        // slot.
        LeaveCriticalSection(&m_lock);
        Sleep(0);
        EnterCriticalSection(&m_lock);
    }
    // An accepted command of any kind clears the failure left by an earlier play.
    m_flags &= ~VXSL_STREAM_FAILED;
    // Shows a play as under way from this moment, before the control thread has touched it;
    // applyPlay() sets it back to 0 once the play has succeeded or failed.
    if ((command.commandFlags & VXSL_CMD_PLAY) != 0)
        m_status.store(3);
    // The emitter goes with each command. A block posted without one, even a plain volume change,
    // turns positional handling off for the player.
    if (positional != nullptr) {
        m_emitter = *positional;
        computePositional();
        m_positional = 1;
    } else {
        m_positional = 0;
    }
    m_pending = command;
    g_commandsInFlight.fetch_add(1, std::memory_order_acq_rel);
    // Callers cannot end the thread through a command; terminate() sets this bit itself.
    m_pending.commandFlags &= ~VXSL_CMD_TERMINATE;
    // The caller's pairs may change once this returns: the player keeps its own copy.
    if (m_pending.trackVolumes != nullptr) {
        // At most kTracks pairs are kept; further ones are dropped.
        m_pending.trackVolumeCount = std::min(m_pending.trackVolumeCount, kTracks);
        std::copy_n(command.trackVolumes, m_pending.trackVolumeCount, m_pendingPairs);
        m_pending.trackVolumes = m_pendingPairs;
    }
    // A play holds a reference on its file while it waits, so the caller may let go of its own
    // after posting. applyPlay() gives it back, or run() does when the play is cut off by
    // terminate(). Other commands carry no file, so the pointer is cleared to keep it from being
    // released.
    if ((m_pending.commandFlags & VXSL_CMD_PLAY) != 0 && m_pending.file != nullptr)
        m_pending.file->addRef();
    else if ((m_pending.commandFlags & VXSL_CMD_PLAY) == 0)
        m_pending.file = nullptr;
    SetEvent(m_commandEvent);
    LeaveCriticalSection(&m_lock);
    return 0;
}

// Moves the emitter of a positional player without using the command slot; does nothing, and still
// returns 0, when the player is not positional.
int32_t CVxslStrPlayer::updatePositional(const S_EMITTER& positional) {
    EnterCriticalSection(&m_lock);
    if (m_positional == 0) {
        LeaveCriticalSection(&m_lock);
        return 0;
    }
    // Waits until a posted block has been taken out of the slot, and gives up waiting once the
    // control thread has ended.
    while (m_pending.commandFlags != 0 && m_running.load()) {
        LeaveCriticalSection(&m_lock);
        Sleep(0);
        EnterCriticalSection(&m_lock);
    }
    // Field by field, so the other emitter settings given with the last command stay as they were.
    std::memcpy(m_emitter.position, positional.position, sizeof m_emitter.position);
    std::memcpy(m_emitter.velocity, positional.velocity, sizeof m_emitter.velocity);
    m_emitter.minDistance = positional.minDistance;
    m_emitter.maxDistance = positional.maxDistance;
    m_emitter.volume = positional.volume;
    computePositional();
    applyVolume();
    applyPitch();
    m_voice.setPan3D(m_emitter.panX, m_emitter.panY);
    LeaveCriticalSection(&m_lock);
    return 0;
}

// Muting only forces the resulting volume to zero. The glides run on underneath, so unmuting comes
// back at the level they have reached by then, not at the level from before the mute.
int32_t CVxslStrPlayer::setMute(bool mute) {
    EnterCriticalSection(&m_lock);
    int32_t result = 0;
    if (uint8_t(mute) != m_muted) {
        m_muted = uint8_t(mute);
        result = int32_t(m_voice.setVolume(getVolume()));
    }
    LeaveCriticalSection(&m_lock);
    return result;
}

int32_t CVxslStrPlayer::getStatus(S_STREAM_STATUS* status, float* level) {
    if (status == nullptr)
        return -5;
    EnterCriticalSection(&m_lock);
    // The pending-play value and the flag bits share one word, so a caller can poll a single field
    // from post() onwards.
    status->status = m_status.load() | m_flags;
    status->volumeA = m_volumeA.current;
    status->volumeB = m_volumeB.current;
    status->pitch = m_pitch.current;
    int32_t loops = 0;
    uint32_t progress = 0;
    uint64_t samples = 0;
    float voiceLevel = 0.0f;
    m_voice.getStatus(&loops, &progress, &samples, &voiceLevel);
    status->loopCount = loops;
    status->bufferFill = m_source.getBufferFill();
    // The voice counts progress in ten-thousandths: 2500 becomes 0.25.
    status->progress = float(progress) * 0.0001f;
    m_source.getInfo(&status->info);
    status->samplesPlayed = samples;
    status->startFrame = int32_t(m_source.getActualStart());
    LeaveCriticalSection(&m_lock);
    if (level != nullptr)
        *level = voiceLevel;
    return 0;
}

uint32_t CVxslStrPlayer::getStateBits() {
    EnterCriticalSection(&m_lock);
    const uint32_t bits = m_status.load() | m_flags;
    LeaveCriticalSection(&m_lock);
    return bits;
}

bool CVxslStrPlayer::isVoiceActive() {
    const uint32_t state = m_voice.getState();
    return state == CVxslXA2Stream::kPlaying || state == CVxslXA2Stream::kPaused;
}

void CVxslStrPlayer::setCallback(Callback callback, void* user, uint32_t mask) {
    EnterCriticalSection(&m_lock);
    m_callback = callback;
    m_user = user;
    m_mask = mask;
    LeaveCriticalSection(&m_lock);
}

int32_t CVxslStrPlayer::setSendLevel(float level) {
    EnterCriticalSection(&m_lock);
    // Kept as well as sent, because applyPlay() sends the stored level to the voice again for the
    // next stream.
    m_sendLevel = level;
    const HRESULT hr = m_voice.setSendLevel(level);
    LeaveCriticalSection(&m_lock);
    return int32_t(hr);
}

// Bit i of the mask selects filters[i], so the array is indexed by filter number and not packed:
// mask 2 reads filters[1]. The loop stops at the first failure, leaving later filters untouched.
int32_t CVxslStrPlayer::setFilters(uint32_t mask, const S_FILTER_DESC* filters) {
    if (filters == nullptr)
        return -5;
    EnterCriticalSection(&m_lock);
    HRESULT hr = S_OK;
    for (uint32_t i = 0; i < 2 && SUCCEEDED(hr); ++i) {
        if ((mask & (1u << i)) == 0)
            continue;
        m_filter[i] = filters[i];
        hr = m_voice.setFilter(i, filters[i]);
    }
    LeaveCriticalSection(&m_lock);
    return int32_t(hr);
}

int32_t CVxslStrPlayer::setLoopCount(int32_t loopCount) { return int32_t(m_voice.setLoopCount(loopCount)); }

int32_t CVxslStrPlayer::setPan(float pan) {
    EnterCriticalSection(&m_lock);
    // Lasts only for the current stream: the next play replaces it with its own pan, or with 0 if
    // it brings none.
    m_pan = pan;
    const HRESULT hr = m_voice.setPan(pan);
    LeaveCriticalSection(&m_lock);
    return int32_t(hr);
}

int32_t CVxslStrPlayer::setOutputMatrix(const float* matrix8x8) { return int32_t(m_voice.setOutputMatrix(matrix8x8)); }

void CVxslStrPlayer::stopNow() {
    EnterCriticalSection(&m_lock);
    stopImmediate();
    LeaveCriticalSection(&m_lock);
}

// Multiplies all the level stages together. With volume B 0.5, volume A 0.8 and both fades at 1
// the result is 0.4; an emitter gain of 0.5 makes it 0.2, and mute makes it 0. Many callers
// already hold the lock, which works because a critical section can be entered again by its owner.
float CVxslStrPlayer::getVolume() {
    EnterCriticalSection(&m_lock);
    float v = m_volumeB.current * m_volumeA.current * m_fade.current * m_pauseFade.current;
    if (m_positional != 0)
        v *= m_emitter.gain;
    if (m_muted != 0)
        v = 0.0f;
    LeaveCriticalSection(&m_lock);
    return v;
}

void CVxslStrPlayer::applyVolume() { m_voice.setVolume(getVolume()); }

// Pitch is in octaves. A pitch of 1.0 gives a ratio of 2, and with a Doppler ratio of 1.05 the
// voice runs at 2.1. The product is formed here because setPitch() takes no Doppler factor.
void CVxslStrPlayer::applyPitch() {
    if (m_positional != 0)
        m_voice.setFrequencyRatio(std::exp2(m_pitch.current) * m_emitter.dopplerRatio);
    else
        m_voice.setPitch(m_pitch.current);
}

void CVxslStrPlayer::applyPan() {
    if (m_positional != 0)
        m_voice.setPan3D(m_emitter.panX, m_emitter.panY);
    else
        m_voice.setPan(m_pan);
}

// ---- the control thread ----

uint32_t CVxslStrPlayer::controlThread(void* argument) {
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    static_cast<CVxslStrPlayer*>(argument)->run();
    // COM wants one CoUninitialize for each successful CoInitializeEx and none after a failed one.
    if (com)
        CoUninitialize();
    return 0;
}

void CVxslStrPlayer::voiceHook(uint32_t event, uint32_t state, void* user) {
    // Runs on the streaming thread: never takes the player lock.
    auto* self = static_cast<CVxslStrPlayer*>(user);
    // The slot is filled before the write index moves and the semaphore is released, so the
    // control thread does not read a half-written entry. The event goes in the low 32 bits and the
    // state in the high ones: event 4 with state 2 is stored as 0x0000000200000004. After slot 15
    // the index returns to 0.
    const uint32_t slot = self->m_eventWrite.load();
    self->m_events[slot] = uint64_t(event) | uint64_t(state) << 32;
    self->m_eventWrite.store((slot + 1) % kPlayerEventRing);
    ReleaseSemaphore(self->m_eventSemaphore, 1, nullptr);
}

// Loop of the control thread. Each wake handles posted blocks or one voice event, or neither on a
// timeout or glide wake, then steps the glides and sends what was gathered in m_notify as a single
// callback.
void CVxslStrPlayer::run() {
    bool gliding = false;
    bool quit = false;
    while (!quit) {
        // The glide wake is set by allAtRest when a caller-paced pass waits for the glides.
        const Handle waits[3] = {m_commandEvent, m_eventSemaphore, m_glideWake};
        m_busy.store(false);
        // When several handles are signalled the lowest index wins, so commands go ahead of voice
        // events. With no glide running there is no timeout and the thread sleeps until it is
        // signalled.
        const uint32_t woke = WaitForMultipleObjects(3, waits, gliding ? kPlayerGlideStepMs : kInfinite);
        m_busy.store(true);
        EnterCriticalSection(&m_lock);
        m_notify = 0;
        if (woke == kWaitObject0) {
            // A loop, because applying a play or a stop leaves the lock for a while and another
            // block may have been posted in that time.
            while (m_pending.commandFlags != 0) {
                S_STREAM_COMMAND block = m_pending;
                // Empties the slot before the block is applied, so a poster that is waiting can
                // move in as soon as the lock is free.
                m_pending.commandFlags = 0;
                m_pending.file = nullptr;
                m_pending.trackMask = 0;
                m_pending.filterMask = 0;
                if ((block.commandFlags & VXSL_CMD_TERMINATE) == 0) {
                    apply(block);
                    // Only after apply(), so that allAtRest() does not see zero while a block is
                    // still being worked on.
                    g_commandsInFlight.fetch_sub(1, std::memory_order_acq_rel);
                    continue;
                }
                g_commandsInFlight.fetch_sub(1, std::memory_order_acq_rel);
                if (playing())
                    m_notify |= VXSL_NOTIFY_STOPPED;
                stopImmediate();
                m_flags = 0;
                // This play never reached applyPlay(), so the reference taken by post() is given
                // back here.
                if ((block.commandFlags & VXSL_CMD_PLAY) != 0 && block.file != nullptr)
                    block.file->release();
                m_status.store(0);
                m_running.store(false);
                quit = true;
                break;
            }
            SetEvent(m_doneEvent);
        } else if (woke == kWaitObject0 + 1) {
            // The semaphore was raised once for each event, so one wake takes exactly one entry.
            const uint32_t slot = m_eventRead.load();
            const uint64_t event = m_events[slot];
            m_eventRead.store((slot + 1) % kPlayerEventRing);
            handleVoiceEvent(event);
        }
        gliding = stepGlides();
        m_gliding.store(gliding);
        // Copied under the lock and called after leaving it, so the callback may call back into
        // the player from its own code without holding up other threads.
        const Callback callback = m_callback;
        void* user = m_user;
        const uint32_t bits = m_notify & m_mask;
        LeaveCriticalSection(&m_lock);
        if (callback != nullptr && bits != 0)
            callback(user, bits);
    }
}

// Applies one block in a fixed order: play first, so that the settings after it reach the new
// stream, and stop last. Tests on block.commandFlags instead of the local flags matter:
// applyPlay() clears the pan and filter bits it has used up, and the local copy would still show
// them.
void CVxslStrPlayer::apply(S_STREAM_COMMAND& block) {
    const uint32_t flags = block.commandFlags;
    const uint32_t t = now();
    if ((flags & VXSL_CMD_PLAY) != 0)
        applyPlay(block);
    if ((flags & VXSL_CMD_PAUSE) != 0)
        applyPause(block);
    if ((flags & VXSL_CMD_RESUME) != 0)
        applyResume(block);
    if ((flags & VXSL_CMD_VOLUME_A) != 0) {
        rampSet(&m_volumeA, block.volumeA, block.volumeAGlide, t);
        applyVolume();
    }
    if ((flags & VXSL_CMD_VOLUME_B) != 0) {
        rampSet(&m_volumeB, block.volumeB, block.volumeBGlide, t);
        if (rampMoving(m_volumeB)) {
            m_flags |= VXSL_STREAM_VOLUME_B_GLIDE;
            // While paused, the glide is marked held so that it does not advance;
            // releaseHeldGlides() lets it go on resume.
            if (paused())
                m_volumeB.held = 1;
        } else {
            applyVolume();
        }
    }
    if ((flags & VXSL_CMD_PITCH) != 0) {
        rampSet(&m_pitch, block.pitch, block.pitchGlide, t);
        if (rampMoving(m_pitch)) {
            m_flags |= VXSL_STREAM_PITCH_GLIDE;
            if (paused())
                m_pitch.held = 1;
        } else {
            applyPitch();
        }
    }
    // The emitter may have moved with this command, so volume and pitch are sent again unless
    // their own branches above have dealt with them. A block's pan is ignored for a positional
    // player.
    if (m_positional != 0) {
        if ((flags & VXSL_CMD_VOLUME_A) == 0 && (flags & VXSL_CMD_VOLUME_B) == 0)
            applyVolume();
        if ((flags & VXSL_CMD_PITCH) == 0)
            applyPitch();
        m_voice.setPan3D(m_emitter.panX, m_emitter.panY);
    } else if ((block.commandFlags & VXSL_CMD_PAN) != 0) {
        m_pan = block.pan;
        m_voice.setPan(block.pan);
    }
    if ((flags & VXSL_CMD_LOOP_COUNT) != 0)
        m_voice.setLoopCount(block.loopCount);
    if ((flags & VXSL_CMD_TRACK_VOLUMES) != 0) {
        for (uint32_t i = 0; i < kTracks; ++i) {
            if ((block.trackMask & (1u << i)) == 0)
                continue;
            rampSet(&m_trackVolume[i], block.trackTargets[i], block.trackGlides[i], t);
            if (rampMoving(m_trackVolume[i])) {
                if (paused())
                    m_trackVolume[i].held = 1;
            } else {
                m_voice.setTrackVolume(int32_t(i), m_trackVolume[i].current);
            }
        }
    }
    if ((flags & VXSL_CMD_SEND_LEVEL) != 0) {
        m_sendLevel = block.sendLevel;
        m_voice.setSendLevel(block.sendLevel);
    }
    if ((block.commandFlags & VXSL_CMD_FILTERS) != 0) {
        for (uint32_t i = 0; i < 2; ++i) {
            if ((block.filterMask & (1u << i)) == 0)
                continue;
            m_filter[i] = block.filters[i];
            m_voice.setFilter(i, block.filters[i]);
        }
    }
    if ((flags & VXSL_CMD_OUTPUT_MATRIX) != 0)
        m_voice.setOutputMatrix(block.outputMatrix);
    if ((flags & VXSL_CMD_STOP) != 0)
        applyStop(block);
}

// Replaces whatever is playing with a new stream. Entered with the lock held once; the lock is
// left around the file and voice calls, so other threads can enter the player in between and state
// read before those calls may have changed after them.
void CVxslStrPlayer::applyPlay(S_STREAM_COMMAND& block) {
    const uint32_t voiceState = m_voice.getState();
    if (voiceState == CVxslXA2Stream::kPlaying || voiceState == CVxslXA2Stream::kPaused) {
        m_notify |= VXSL_NOTIFY_STOPPED;
        stopImmediate();
    }
    float pan = 0.0f;
    if ((block.commandFlags & VXSL_CMD_PAN) != 0) {
        pan = block.pan;
        // Cleared so that apply() does not set the same pan a second time after this returns.
        block.commandFlags &= ~VXSL_CMD_PAN;
    }
    m_pan = pan;
    // Glides of the previous stream are closed off first. Volume B and pitch then carry over to
    // the new stream unless the play options give starting values.
    rampFinish(&m_volumeB);
    rampFinish(&m_pitch);
    m_flags &= ~(VXSL_STREAM_VOLUME_B_GLIDE | VXSL_STREAM_PITCH_GLIDE);
    const uint32_t options = block.playOptions;
    if ((options & VXSL_PLAY_VOLUME_B) != 0)
        rampReset(&m_volumeB, block.initialVolumeB);
    if ((options & VXSL_PLAY_PITCH) != 0)
        rampReset(&m_pitch, block.initialPitch);
    if ((options & VXSL_PLAY_SEND_LEVEL) != 0)
        m_sendLevel = block.initialSendLevel;
    if ((block.commandFlags & VXSL_CMD_FILTERS) != 0) {
        for (uint32_t i = 0; i < 2; ++i)
            if ((block.filterMask & (1u << i)) != 0)
                m_filter[i] = block.filters[i];
        block.commandFlags &= ~VXSL_CMD_FILTERS;
    }
    for (uint32_t i = 0; i < block.trackVolumeCount && block.trackVolumes != nullptr; ++i)
        if (block.trackVolumes[i].track < kTracks)
            rampReset(&m_trackVolume[block.trackVolumes[i].track], block.trackVolumes[i].volume);

    S_STREAM_START_POINT point;
    // Two bits give kinds 0 to 3. Kind 3 is not accepted, and the start point falls back to its
    // defaults, value included.
    point.kind = (options >> VXSL_PLAY_START_KIND_SHIFT) & 3u;
    point.value = block.startValue;
    if (point.kind == 3)
        point = S_STREAM_START_POINT{};

    CVxslStrFile* file = block.file;
    // From here the local pointer owns the reference from post(), and it is released right after
    // attach(), whether that succeeded or not.
    block.file = nullptr;
    LeaveCriticalSection(&m_lock);
    HRESULT hr = m_source.attach(file, block.offset);
    if (file != nullptr)
        file->release();
    if (SUCCEEDED(hr))
        hr = m_source.prepare(point);
    EnterCriticalSection(&m_lock);

    const bool startPaused = (options & VXSL_PLAY_START_PAUSED) != 0;
    if (SUCCEEDED(hr)) {
        if (block.fadeInTime != 0) {
            m_flags |= VXSL_STREAM_FADING_IN;
            fadeSet(&m_fade, float(std::min(block.fadeInTime, kMaxFadeMs)), 0.0f, 1.0f, block.fadeInCurve);
        } else {
            fadeReset(&m_fade, 1.0f);
        }
        if (block.playLoopCount != 0)
            m_flags |= VXSL_STREAM_LOOPS;
        if (startPaused) {
            rampReset(&m_pauseFade, 0.0f);
            m_flags |= VXSL_STREAM_PAUSED;
        } else {
            rampReset(&m_pauseFade, 1.0f);
        }
        // The voice is always started paused, whatever the caller asked for. That leaves time to
        // set send level, filters, matrix and track volumes before any sound is heard; resumeNow()
        // then lets it run unless a paused start was requested.
        uint32_t playFlags = (options & (VXSL_PLAY_MONO_CENTRE | VXSL_PLAY_METER)) | VXSL_STREAM_FLAG_PAUSED;
        if (m_positional != 0)
            playFlags |= VXSL_STREAM_FLAG_POSITIONAL;
        // Read after the fades have been set up, so the volume given to play() already includes
        // them.
        const float volume = getVolume();
        const uint32_t bus = block.outputBus != 0 ? block.outputBus : m_defaultBus;
        LeaveCriticalSection(&m_lock);
        hr = m_voice.play(&m_source, XAUDIO2_VOICE_USEFILTER, volume, 1.0f, block.playLoopCount, playFlags, bus);
        EnterCriticalSection(&m_lock);
    }
    if (SUCCEEDED(hr)) {
        m_flags |= VXSL_STREAM_PLAYING;
        m_voice.setSendLevel(m_sendLevel);
        for (uint32_t i = 0; i < 2; ++i)
            if (m_filter[i].type != 0)
                m_voice.setFilter(i, m_filter[i]);
        m_voice.setOutputMatrix((block.commandFlags & VXSL_CMD_OUTPUT_MATRIX) != 0 ? block.outputMatrix : nullptr);
        for (uint32_t i = 0; i < kTracks; ++i)
            if (m_trackVolume[i].current != 1.0f)
                m_voice.setTrackVolume(int32_t(i), m_trackVolume[i].current);
        if (!startPaused) {
            releaseHeldGlides();
            resumeNow();
        } else {
            m_notify |= VXSL_NOTIFY_PAUSED;
        }
        applyPan();
        m_notify |= VXSL_NOTIFY_STARTED;
        m_status.store(0);
        return;
    }
    // A failed play ends with the failed bit as its only flag and sends no notification; callers
    // learn of it through the status.
    m_source.stopReading();
    m_source.detach();
    m_flags = VXSL_STREAM_FAILED;
    m_status.store(0);
}

// Stops at once for a zero fade time, otherwise starts a fade-out that stepGlides() turns into a
// stop when it reaches silence.
void CVxslStrPlayer::applyStop(const S_STREAM_COMMAND& block) {
    if (block.fadeOutTime == 0) {
        stopImmediate();
        return;
    }
    if (!playing())
        return;
    const uint32_t t = now();
    const float time = float(std::min(block.fadeOutTime, kMaxFadeMs));
    if ((m_flags & VXSL_STREAM_FADING_OUT) != 0 && fadeRunning(m_fade)) {
        const float remaining = fadeRemaining(m_fade, t);
        // Decides what a second stop does to a running fade-out. With 400 ms left and a new time
        // of 200 ms, mode 1 keeps the old fade because it is longer, mode 2 takes the new one
        // because it is shorter, mode 3 keeps the old one regardless, and mode 0 takes the new one
        // regardless.
        switch (block.stopMode & 3u) {
        case 1:
            if (time < remaining)
                return;
            break;
        case 2:
            if (time > remaining)
                return;
            break;
        case 3:
            return;
        default:
            break;
        }
    }
    // Starts from the current level, so a stop in the middle of a fade-in does not jump.
    fadeSet(&m_fade, time, m_fade.current, 0.0f, block.fadeOutCurve);
    // On a paused player the fade is not released here; it begins to run when releaseHeldGlides()
    // is called on resume.
    if (!paused()) {
        fadeRelease(&m_fade, t);
        applyVolume();
    }
    m_flags |= VXSL_STREAM_FADING_OUT;
    m_flags &= ~VXSL_STREAM_FADING_IN;
}

// With a fade time the voice keeps playing for now: the ramp and its flag are set, and
// stepGlides() does the real pause once the ramp has ended. If the level is already 0 no ramp is
// needed, and the next step pauses directly.
void CVxslStrPlayer::applyPause(const S_STREAM_COMMAND& block) {
    if (!playing() || paused())
        return;
    if (block.pauseFadeTime != 0) {
        if (m_pauseFade.current != 0.0f)
            rampSet(&m_pauseFade, 0.0f, block.pauseFadeTime, now());
        m_flags |= VXSL_STREAM_FADING_TO_PAUSE;
        m_flags &= ~VXSL_STREAM_FADING_FROM_PAUSE;
        return;
    }
    rampReset(&m_pauseFade, 0.0f);
    pauseNow();
    m_flags &= ~(VXSL_STREAM_FADING_TO_PAUSE | VXSL_STREAM_FADING_FROM_PAUSE);
    m_notify |= VXSL_NOTIFY_PAUSED;
}

// Also serves to turn back a fade towards a pause that has not been reached yet. In that case the
// stream was never paused, so no resumed notification is sent.
void CVxslStrPlayer::applyResume(const S_STREAM_COMMAND& block) {
    if (!playing())
        return;
    if (block.resumeFadeTime != 0) {
        if (m_pauseFade.current != 1.0f) {
            rampSet(&m_pauseFade, 1.0f, block.resumeFadeTime, now());
            m_flags |= VXSL_STREAM_FADING_FROM_PAUSE;
        }
    } else {
        rampSet(&m_pauseFade, 1.0f, 0, now());
        applyVolume();
    }
    m_flags &= ~VXSL_STREAM_FADING_TO_PAUSE;
    if (paused()) {
        releaseHeldGlides();
        resumeNow();
        m_notify |= VXSL_NOTIFY_RESUMED;
    }
}

// The caller must hold the lock exactly once: it is left here while the voice and the reader stop,
// and a second hold would keep it taken. The source is detached only after both have stopped. The
// playing and paused flags are not touched; callers that end the stream clear them themselves.
void CVxslStrPlayer::stopImmediate() {
    LeaveCriticalSection(&m_lock);
    m_voice.stop();
    m_source.stopReading();
    EnterCriticalSection(&m_lock);
    m_source.detach();
    fadeFinish(&m_fade);
    rampFinish(&m_volumeB);
    rampFinish(&m_pitch);
    for (S_RAMP& t : m_trackVolume)
        rampFinish(&t);
    m_flags &= ~(VXSL_STREAM_FADING_IN | VXSL_STREAM_FADING_OUT | VXSL_STREAM_VOLUME_B_GLIDE | VXSL_STREAM_PITCH_GLIDE);
}

void CVxslStrPlayer::pauseNow() {
    // Glides are frozen at one clock value so that the time spent paused does not count towards
    // them. Volume A is left out and goes on gliding during a pause.
    const uint32_t t = now();
    fadeHold(&m_fade, t);
    rampFreeze(&m_volumeB, t);
    rampFreeze(&m_pitch, t);
    for (S_RAMP& r : m_trackVolume)
        rampFreeze(&r, t);
    // The flag follows the voice: if it does not report S_OK, the player is not shown as paused.
    if (m_voice.pause(true) == S_OK)
        m_flags |= VXSL_STREAM_PAUSED;
}

void CVxslStrPlayer::releaseHeldGlides() {
    const uint32_t t = now();
    fadeRelease(&m_fade, t);
    if (rampMoving(m_pauseFade))
        rampRelease(&m_pauseFade, t);
    if (rampMoving(m_volumeB))
        rampRelease(&m_volumeB, t);
    if (rampMoving(m_pitch))
        rampRelease(&m_pitch, t);
    for (S_RAMP& r : m_trackVolume)
        if (rampMoving(r))
            rampRelease(&r, t);
}

// Sends the current levels and pitch before the voice is let go, so the first sound after a pause
// has the right values. A voice that is already playing counts as resumed even if the call reports
// something other than S_OK.
void CVxslStrPlayer::resumeNow() {
    for (uint32_t i = 0; i < kTracks; ++i)
        m_voice.setTrackVolume(int32_t(i), m_trackVolume[i].current);
    applyVolume();
    applyPitch();
    if (m_voice.pause(false) == S_OK || m_voice.getState() == CVxslXA2Stream::kPlaying)
        m_flags &= ~VXSL_STREAM_PAUSED;
}

// Moves all glides to the current clock value, carries out what a finished fade calls for, and
// returns whether any glide still needs timed wakes.
bool CVxslStrPlayer::stepGlides() {
    const uint32_t t = now();
    m_glideClock.store(t);
    bool volumeChanged = rampStep(&m_volumeA, t);
    // Without a stream only volume A keeps gliding; the others are finished on the spot.
    if (!playing()) {
        fadeFinish(&m_fade);
        rampFinish(&m_pauseFade);
        rampFinish(&m_volumeB);
        rampFinish(&m_pitch);
        for (S_RAMP& r : m_trackVolume)
            rampFinish(&r);
    } else if (!paused()) {
        volumeChanged |= fadeStep(&m_fade, t);
        if ((m_flags & (VXSL_STREAM_FADING_IN | VXSL_STREAM_FADING_OUT)) != 0 && !fadeRunning(m_fade)) {
            // The end level tells the two fades apart: a fade-out ends at 0 and stops the stream,
            // a fade-in ends at 1 and only reports that it is done.
            if (m_fade.current < kPlayerSilence) {
                if (isVoiceActive())
                    m_notify |= VXSL_NOTIFY_STOPPED;
                stopImmediate();
                // Clears everything but a failure, including the playing flag. stopImmediate() has
                // finished the stream's glides, so volume A alone decides whether to go on
                // stepping.
                m_flags &= VXSL_STREAM_FAILED;
                return rampMoving(m_volumeA);
            }
            m_flags &= ~(VXSL_STREAM_FADING_IN | VXSL_STREAM_FADING_OUT);
            m_notify |= VXSL_NOTIFY_FADE_DONE;
        }
        volumeChanged |= rampStep(&m_pauseFade, t);
        if (!rampMoving(m_pauseFade)) {
            if ((m_flags & VXSL_STREAM_FADING_TO_PAUSE) != 0) {
                pauseNow();
                m_notify |= VXSL_NOTIFY_PAUSED;
                m_flags &= ~VXSL_STREAM_FADING_TO_PAUSE;
            }
            m_flags &= ~VXSL_STREAM_FADING_FROM_PAUSE;
        }
        volumeChanged |= rampStep(&m_volumeB, t);
        if (rampStep(&m_pitch, t))
            applyPitch();
        for (uint32_t i = 0; i < kTracks; ++i)
            if (rampStep(&m_trackVolume[i], t))
                m_voice.setTrackVolume(int32_t(i), m_trackVolume[i].current);
    }
    if (volumeChanged)
        applyVolume();
    // A held glide does not count as running, so a paused player with frozen glides sleeps without
    // a timeout instead of waking every 5 ms for nothing.
    auto running = [](const S_RAMP& r) { return r.duration != 0 && r.held == 0; };
    if (!running(m_volumeB))
        m_flags &= ~VXSL_STREAM_VOLUME_B_GLIDE;
    if (!running(m_pitch))
        m_flags &= ~VXSL_STREAM_PITCH_GLIDE;
    bool moving = running(m_volumeA) || (fadeRunning(m_fade) && m_fade.held == 0) || running(m_pauseFade) ||
                  running(m_volumeB) || running(m_pitch);
    for (const S_RAMP& r : m_trackVolume)
        moving = moving || running(r);
    return moving;
}

// Takes one packed event apart, state in the high half and code in the low half, and turns it into
// flags and notification bits. The voice is asked for its present state as well, because the event
// may have waited in the ring while a new play began.
void CVxslStrPlayer::handleVoiceEvent(uint64_t event) {
    const uint32_t code = uint32_t(event);
    const uint32_t state = uint32_t(event >> 32);
    if (code == CVxslXA2Stream::kEventState) {
        // A stop reported by a stream that a newer play has replaced is stale.
        const uint32_t current = m_voice.getState();
        const bool stale = (state == CVxslXA2Stream::kStopped || state == CVxslXA2Stream::kFailed) &&
                           (current == CVxslXA2Stream::kPlaying || current == CVxslXA2Stream::kPaused);
        if (state == CVxslXA2Stream::kFailed && !stale)
            m_flags |= VXSL_STREAM_FAILED;
        if ((state == CVxslXA2Stream::kStopped || state == CVxslXA2Stream::kFailed) && !stale && playing()) {
            // Reached when the stream ends or fails by itself. After a stop that has already
            // cleared the playing flag this branch is skipped, so the stop is not reported twice.
            stopImmediate();
            m_flags &= VXSL_STREAM_FAILED;
            m_notify |= VXSL_NOTIFY_STOPPED;
        } else if (state == CVxslXA2Stream::kPlaying && !playing()) {
            m_notify |= VXSL_NOTIFY_STARTED;
        }
    }
    if ((code & 2u) != 0)
        m_notify |= VXSL_NOTIFY_VOICE_EVENT;
    if ((code & 4u) != 0)
        m_notify |= VXSL_NOTIFY_LOOPED;
    // The loop flag is worked out afresh on each event from the count the voice reports, so it
    // drops once that count is zero or the stream is no longer playing.
    int32_t loops = 0;
    m_voice.getStatus(&loops, nullptr, nullptr, nullptr);
    if (loops != 0 && playing())
        m_flags |= VXSL_STREAM_LOOPS;
    else
        m_flags &= ~VXSL_STREAM_LOOPS;
}
