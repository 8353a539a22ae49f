// Streaming voice: the streaming thread, its commands, starting a stream and the pump that keeps
// the voice's buffers queued until the stream ends.
#include "vxsl/streams/CVxslXA2Stream.h"

#include <cstring>

#include "platform/audio/Com.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/streams/CVxslStrSource.h"

using namespace platform;

namespace {

constexpr uint32_t kStreamingStackBytes = 64 * 1024;
constexpr uint32_t kStreamPumpWaitMs = 10;
constexpr uint32_t kStreamTailWaitMs = 50;
constexpr uint32_t kRingRetryMs = 2;
constexpr uint32_t kStreamPrimedBuffers = 3;
// Three buffers are queued before the start and each finished one is followed by at most one new
// one, so the releases waiting to be seen stay below this maximum.
constexpr int32_t kBufferSemaphoreMax = 5;
constexpr float kStreamMaxRatio = 2.0f;
// The front centre speaker's bit in a channel mask.
constexpr uint32_t kMonoCentreMask = 0x4;

} // namespace

// XAudio2 calls this on its own thread. A descriptor's state becomes 2 when its buffer starts and
// 3 when it ends, and the pump puts it back to 0 once it has taken note of the end.
void CVxslXA2Stream::StreamingVoiceContext::OnBufferStart(void* context) {
    if (context != nullptr)
        static_cast<S_STREAM_BUFFER_DESC*>(context)->state = 2;
}

void CVxslXA2Stream::StreamingVoiceContext::OnBufferEnd(void* context) {
    // Only a buffer that started counts as finished; one that ends unplayed (flushed) stays
    // submitted, which the pump takes as a lost buffer.
    auto* desc = static_cast<S_STREAM_BUFFER_DESC*>(context);
    if (desc != nullptr && desc->state == 2) {
        desc->state = 3;
        finishedUnseen.fetch_add(1);
    }
    // Released for an unplayed buffer too, so that the pump wakes, finds a state other than 3 and
    // fails the stream. The release comes last because the pump may read the state and count down
    // finishedUnseen as soon as it wakes.
    if (Handle s = semaphore.load())
        ReleaseSemaphore(s, 1, nullptr);
}

CVxslXA2Stream::CVxslXA2Stream() {
    InitializeCriticalSection(&m_commandLock);
    InitializeCriticalSection(&m_positionLock);
    InitializeCriticalSection(&m_postLock);
}

CVxslXA2Stream::~CVxslXA2Stream() {
    // The thread has to be gone before the rest is taken down, since it uses the voice, the
    // semaphore and the locks until it leaves run.
    shutdown();
    m_output.destroyVoice();
    if (Handle s = m_context.semaphore.exchange(nullptr))
        CloseHandle(s);
    DeleteCriticalSection(&m_postLock);
    DeleteCriticalSection(&m_positionLock);
    DeleteCriticalSection(&m_commandLock);
}

HRESULT CVxslXA2Stream::initialize(CVxslDeviceCore* device) {
    shutdown();
    if (device == nullptr)
        return E_POINTER;
    m_device = device;
    m_callback = nullptr;
    m_user = nullptr;
    m_totalFrames = 0;
    m_workEvent = CreateEvent(true, false);
    // The idle event starts set because no command is pending; post waits for it before it writes
    // the first one.
    m_idleEvent = CreateEvent(true, true);
    if (m_workEvent != nullptr && m_idleEvent != nullptr)
        m_thread = BeginThreadEx(kStreamingStackBytes, &threadMain, this, true, nullptr);
    // shutdown left m_thread null, so this catches a failed event as well as a failed thread, and
    // the shutdown here closes whichever events were made.
    if (m_thread == nullptr) {
        shutdown();
        return E_FAIL;
    }
    SetThreadPriority(m_thread, kThreadPriorityHighest);
    ResumeThread(m_thread);
    return S_OK;
}

// Quitting goes through the same command slot as everything else, so a command already posted is
// finished first. m_device is cleared last because post refuses to work without it, and the quit
// would then not reach the thread.
HRESULT CVxslXA2Stream::shutdown() {
    if (m_thread != nullptr) {
        Command quit;
        quit.code = kQuit;
        post(quit);
        WaitForSingleObject(m_thread, kInfinite);
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    if (m_workEvent != nullptr)
        CloseHandle(m_workEvent);
    if (m_idleEvent != nullptr)
        CloseHandle(m_idleEvent);
    m_workEvent = m_idleEvent = nullptr;
    m_device = nullptr;
    return S_OK;
}

void CVxslXA2Stream::setCallback(EventCallback callback, void* user) {
    // The streaming thread holds this lock whenever it calls the callback, so the function and its
    // user pointer change together and not in the middle of a call.
    EnterCriticalSection(&m_commandLock);
    m_callback = callback;
    m_user = user;
    LeaveCriticalSection(&m_commandLock);
}

// Copies what the pump last stored, under the position lock, which is held only for short copies.
// A caller therefore does not wait for a play that is still filling its first buffers, as it may
// in getPlayPosition.
uint32_t CVxslXA2Stream::getStatus(int32_t* loopCount, uint32_t* progress, uint64_t* samplesPlayed, float* level) {
    EnterCriticalSection(&m_positionLock);
    if (loopCount != nullptr)
        *loopCount = m_loopCount;
    if (progress != nullptr)
        *progress = m_totalFrames != 0 ? uint32_t(uint64_t(m_position) * 10000 / m_totalFrames) : 0;
    if (samplesPlayed != nullptr)
        *samplesPlayed = m_samplesPlayed;
    if (level != nullptr)
        *level = m_level;
    const uint32_t state = m_state.load();
    LeaveCriticalSection(&m_positionLock);
    return state;
}

uint32_t CVxslXA2Stream::getPlayPosition(uint64_t* samplesPlayed) {
    // Read from the voice at the call, not the pump's last look: the streaming thread holds the
    // command lock whenever it creates or destroys the voice or changes the play's frame fields.
    XAUDIO2_VOICE_STATE voiceState{};
    uint32_t position = 0;
    // This can block for a while: doPlay keeps the command lock while it waits for the first
    // buffers to fill.
    EnterCriticalSection(&m_commandLock);
    if (m_output.hasVoice() && m_output.getState(&voiceState) == S_OK)
        position = wrappedPosition(voiceState.SamplesPlayed);
    else
        voiceState = XAUDIO2_VOICE_STATE{};
    LeaveCriticalSection(&m_commandLock);
    if (samplesPlayed != nullptr)
        *samplesPlayed = voiceState.SamplesPlayed;
    return position;
}

uint32_t CVxslXA2Stream::wrappedPosition(uint64_t samplesPlayed) const {
    uint64_t position = samplesPlayed + m_startOffset;
    // The voice counts frames since its start and knows nothing of the loop. With start offset
    // 100, loop start 200 and 1000 frames in all, 1000 played frames give 1100, which wraps to 200
    // + 900 % 800 = 300.
    if (position >= m_totalFrames) {
        // A loop region of no frames has nothing to wrap into.
        position = m_totalFrames > m_loopStart
                       ? m_loopStart + (position - m_loopStart) % (m_totalFrames - m_loopStart)
                       : m_totalFrames;
    }
    return uint32_t(position);
}

IXAudio2SourceVoice* CVxslXA2Stream::sourceVoice() {
    // The streaming thread holds the command lock whenever it creates or destroys the voice.
    EnterCriticalSection(&m_commandLock);
    // The lock covers the read alone. The streaming thread destroys the voice when the play ends,
    // so a caller must not keep the pointer beyond that.
    IXAudio2SourceVoice* voice = m_output.voice();
    LeaveCriticalSection(&m_commandLock);
    return voice;
}

// ---- posting ----

HRESULT CVxslXA2Stream::post(Command& command) {
    if (m_thread == nullptr || m_device == nullptr)
        return CO_E_NOTINITIALIZED;
    // One poster at a time from writing its command to reading its result, so a second poster
    // can neither overwrite a pending command nor the result the first is about to read.
    EnterCriticalSection(&m_postLock);
    EnterCriticalSection(&m_commandLock);
    while (WaitForSingleObject(m_idleEvent, 0) != kWaitObject0) {
        // The thread needs the command lock to finish a command and set the idle event, so waiting
        // with the lock held would block both sides.
        LeaveCriticalSection(&m_commandLock);
        WaitForSingleObject(m_idleEvent, kInfinite);
        EnterCriticalSection(&m_commandLock);
    }
    m_command = command;
    // Cleared before the thread is woken; otherwise the wait below could pass on the old signal
    // and read a result that is not there yet.
    ResetEvent(m_idleEvent);
    SetEvent(m_workEvent);
    LeaveCriticalSection(&m_commandLock);
    WaitForSingleObject(m_idleEvent, kInfinite);
    EnterCriticalSection(&m_commandLock);
    // The thread works on the stored copy, so the result is read from m_command and not from the
    // caller's command.
    const HRESULT result = m_command.result;
    LeaveCriticalSection(&m_commandLock);
    LeaveCriticalSection(&m_postLock);
    return result;
}

// Returns once doPlay is through, with the first buffers queued. The stream keeps only a pointer
// to the source, which must stay alive until the play has ended.
HRESULT CVxslXA2Stream::play(CVxslStrSource* source, uint32_t creationFlags, float volume, float ratio,
                             int32_t loopCount, uint32_t playFlags, uint32_t outputBus) {
    Command c;
    c.code = kPlay;
    c.source = source;
    c.creationFlags = creationFlags;
    c.volume = volume;
    c.ratio = ratio;
    c.loopCount = loopCount;
    c.playFlags = playFlags;
    c.outputBus = outputBus;
    return post(c);
}

// Each use makes up a whole function body, since it declares the command and returns. Several
// assignments go in as one comma expression, whose parentheses keep them a single macro argument.
#define VXSL_STREAM_POST(assign, code_)                                                                          \
    Command c;                                                                                                   \
    c.code = code_;                                                                                              \
    assign;                                                                                                      \
    return post(c)

HRESULT CVxslXA2Stream::stop() { VXSL_STREAM_POST((void)0, kStop); }
HRESULT CVxslXA2Stream::pause(bool pause) { VXSL_STREAM_POST(c.pause = pause, kPause); }
HRESULT CVxslXA2Stream::setVolume(float volume) { VXSL_STREAM_POST(c.value = volume, kSetVolume); }
HRESULT CVxslXA2Stream::setTrackVolume(int32_t track, float volume) {
    VXSL_STREAM_POST((c.track = track, c.value = volume), kSetTrackVolume);
}
HRESULT CVxslXA2Stream::setPitch(float octaves) { VXSL_STREAM_POST(c.value = octaves, kSetPitch); }
HRESULT CVxslXA2Stream::setFrequencyRatio(float ratio) { VXSL_STREAM_POST(c.value = ratio, kSetRatio); }
HRESULT CVxslXA2Stream::setPan(float pan) { VXSL_STREAM_POST(c.value = pan, kSetPan); }
HRESULT CVxslXA2Stream::setPan3D(float x, float y) { VXSL_STREAM_POST((c.x = x, c.y = y), kSetPan3D); }
HRESULT CVxslXA2Stream::setLoopCount(int32_t loopCount) { VXSL_STREAM_POST(c.loopCount = loopCount, kSetLoopCount); }
HRESULT CVxslXA2Stream::setSendLevel(float level) { VXSL_STREAM_POST(c.value = level, kSetSendLevel); }
HRESULT CVxslXA2Stream::setLowPass(uint32_t cutoff) { VXSL_STREAM_POST(c.cutoff = cutoff, kSetLowPass); }
HRESULT CVxslXA2Stream::setHighPass(uint32_t cutoff) { VXSL_STREAM_POST(c.cutoff = cutoff, kSetHighPass); }
// The command carries just the pointer. That is enough because post does not return before the
// thread has carried the command out.
HRESULT CVxslXA2Stream::setOutputMatrix(const float* matrix8x8) { VXSL_STREAM_POST(c.matrix = matrix8x8, kSetMatrix); }

#undef VXSL_STREAM_POST

HRESULT CVxslXA2Stream::setFilter(uint32_t index, const S_FILTER_DESC& filter) {
    Command c;
    c.code = kSetFilter;
    c.filterIndex = index;
    // The coefficients are worked out on the caller's thread, so a filter that cannot be designed
    // is refused without disturbing the stream.
    if (!designBiquad(&c.coeffs, filter))
        return E_INVALIDARG;
    return post(c);
}

// ---- the streaming thread ----

uint32_t CVxslXA2Stream::threadMain(void* argument) {
    // Only a successful CoInitializeEx may be balanced by CoUninitialize, and that includes its
    // answer that COM was already initialized.
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    static_cast<CVxslXA2Stream*>(argument)->run();
    if (com)
        CoUninitialize();
    return 0;
}

bool CVxslXA2Stream::atRest() const {
    // The conditions first and the busy flag last: whatever the thread takes up, it takes up
    // while marked busy.
    const uint32_t state = m_state.load();
    // While playing or paused, the stream is settled once every finished buffer has been seen and
    // the pump owes neither a retry nor a look at the tail. In the other states these marks may be
    // left over from an earlier play and do not count.
    const bool settled =
        (state != kPlaying && state != kPaused) || (m_context.finishedUnseen.load() == 0 && !m_owing.load());
    return settled && !m_busy.load();
}

// Takes one command at a time and holds the command lock except while it waits. A play that
// succeeds leads into pump, which serves the later commands itself and comes back when the voice
// is gone.
void CVxslXA2Stream::run() {
    EnterCriticalSection(&m_commandLock);
    for (;;) {
        LeaveCriticalSection(&m_commandLock);
        m_busy.store(false);
        WaitForSingleObject(m_workEvent, kInfinite);
        m_busy.store(true);
        EnterCriticalSection(&m_commandLock);
        ResetEvent(m_workEvent);
        if (m_command.code == kQuit)
            break;
        m_command.result = m_command.code == kPlay ? doPlay() : doCommand();
        // Set before the pump starts, so the poster of a play gets its result now and not at the
        // end of the stream.
        SetEvent(m_idleEvent);
        const uint32_t state = m_state.load();
        if (state == kPlaying || state == kPaused)
            pump();
    }
    // A voice still playing when the thread is told to quit is stopped with it.
    if (m_output.hasVoice())
        endVoice();
    m_command.result = 0;
    m_busy.store(false);
    SetEvent(m_idleEvent);
    LeaveCriticalSection(&m_commandLock);
}

// Runs on the streaming thread with the command lock held. A callback must not post a command to
// the same stream: post would wait for the very thread that is running the callback.
void CVxslXA2Stream::notify(uint32_t event, uint32_t state) {
    if (m_callback != nullptr)
        m_callback(event, state, m_user);
}

void CVxslXA2Stream::setState(uint32_t state) {
    if (m_state.load() == state)
        return;
    m_state.store(state);
    notify(kEventState, state);
}

void CVxslXA2Stream::clearPosition() {
    EnterCriticalSection(&m_positionLock);
    m_position = 0;
    m_samplesPlayed = 0;
    m_level = 0.0f;
    LeaveCriticalSection(&m_positionLock);
}

// The voice goes first because its callbacks release the semaphore; closing the handle earlier
// could leave a callback with a closed one.
void CVxslXA2Stream::endVoice() {
    clearPosition();
    m_output.destroyVoice();
    if (Handle s = m_context.semaphore.exchange(nullptr))
        CloseHandle(s);
}

// Queues the next piece of the source. Only S_OK moves the buffer and descriptor indices on, so
// after a 1, when the source has nothing ready, the next call uses the same pair again.
HRESULT CVxslXA2Stream::submitOne() {
    S_STREAM_BUFFER_DESC* desc = &m_descs[m_descIndex];
    // The source works on a copy of the loop count, which is stored only if the buffer was queued;
    // a failed or empty attempt uses up no loop.
    int32_t loops = m_loopCount;
    const HRESULT hr = m_source->submitNext(&m_output, m_buffers[m_bufferIndex], kBufferBytes, desc, &loops);
    if (hr != S_OK)
        return hr;
    EnterCriticalSection(&m_positionLock);
    m_loopCount = loops;
    LeaveCriticalSection(&m_positionLock);
    m_bufferIndex = (m_bufferIndex + 1) % kBufferCount;
    m_descIndex = (m_descIndex + 1) % kBufferCount;
    if ((desc->flags & VXSL_BUFFER_LAST) != 0)
        m_endOfData = true;
    // The loop is reported when the buffer that crosses it is queued, ahead of its being heard.
    for (uint32_t i = 0; i < desc->loopsPassed; ++i)
        notify(kEventLoop, m_state.load());
    return S_OK;
}

HRESULT CVxslXA2Stream::doPlay() {
    const Command c = m_command;
    if (c.source == nullptr)
        return E_INVALIDARG;
    if (m_output.hasVoice())
        endVoice();
    m_source = c.source;
    EnterCriticalSection(&m_positionLock);
    m_position = 0;
    m_samplesPlayed = 0;
    m_level = 0.0f;
    m_totalFrames = m_source->getTotalFrames();
    m_playFlags = c.playFlags;
    m_loopStart = m_source->getLoopStart();
    // The start is the frame that the source's prepare reached, so the source must be prepared
    // before it is played.
    m_startOffset = m_source->getActualStart();
    LeaveCriticalSection(&m_positionLock);
    const WAVEFORMATEX* format = m_source->getFormat();
    if (format == nullptr || format->nChannels == 0)
        return VXSL_E_UNEXPECTED;

    const bool monoCentre = format->nChannels == 1 && (c.playFlags & VXSL_STREAM_FLAG_MONO_CENTRE) != 0 &&
                            (c.playFlags & VXSL_STREAM_FLAG_POSITIONAL) == 0;
    HRESULT hr = m_output.createVoice(m_device, format, monoCentre ? kMonoCentreMask : 0, m_source->isStandardLayout(),
                                      m_source->getTrackCount(), 1.0f, 2, c.creationFlags, kStreamMaxRatio, &m_context,
                                      c.outputBus, (c.playFlags & VXSL_STREAM_FLAG_METER) != 0, XAUDIO2_COMMIT_NOW);
    if (FAILED(hr))
        return hr;
    m_output.setVolume(c.volume, XAUDIO2_COMMIT_NOW);
    m_output.setFrequencyRatio(c.ratio, XAUDIO2_COMMIT_NOW);

    m_loops = m_source->getLoopLength() != 0;
    EnterCriticalSection(&m_positionLock);
    // Without a loop region the count is forced to 0, whatever the caller asked for.
    m_loopCount = m_loops ? c.loopCount : 0;
    LeaveCriticalSection(&m_positionLock);
    m_endOfData = false;
    m_bufferIndex = m_descIndex = m_doneIndex = 0;
    for (S_STREAM_BUFFER_DESC& d : m_descs)
        d = S_STREAM_BUFFER_DESC{};
    if (Handle old = m_context.semaphore.exchange(nullptr))
        CloseHandle(old);
    // Buffers of an earlier play may have ended without the pump seeing them; their count must not
    // carry over into this one.
    m_context.finishedUnseen.store(0);
    m_owing.store(false);
    // Made before the first buffer is queued, so no buffer can end while there is nothing to
    // release. If it cannot be made, the pump's wait fails and ends the stream.
    m_context.semaphore.store(CreateSemaphore(0, kBufferSemaphoreMax));

    auto fail = [this](HRESULT error) {
        endVoice();
        return error;
    };
    if (m_source->isMemorySource()) {
        HRESULT whole = 1;
        if (!m_loops) {
            whole = m_source->submitWhole(&m_output, &m_descs[0]);
            if (whole == S_OK) {
                // Descriptor 0 now belongs to the whole buffer, and m_doneIndex still points to
                // it, so the pump looks there first when that buffer ends.
                m_descIndex = 1;
                m_endOfData = true;
            }
        }
        // Any answer but S_OK, a refusal or an error, falls back to queueing piece by piece.
        if (whole != S_OK) {
            for (uint32_t i = 0; i < kStreamPrimedBuffers && !m_endOfData; ++i) {
                hr = submitOne();
                if (FAILED(hr))
                    return fail(hr);
                // Memory has no reader that could deliver more later, so waiting would not help
                // and the stream goes on with the buffers it has.
                if (hr != S_OK)
                    break;
            }
        }
    } else {
        uint32_t accepted = 0;
        while (accepted < kStreamPrimedBuffers && !m_endOfData) {
            hr = submitOne();
            if (FAILED(hr))
                return fail(hr);
            // The reader may not have filled enough of the ring yet. The try is repeated until a
            // buffer is ready, the data ends or the source reports a failure.
            if (hr != S_OK) {
                Sleep(kRingRetryMs);
                continue;
            }
            ++accepted;
        }
        // Priming has drained the ring, so the reader is woken and the start waits until the
        // source calls itself ready. A short stream that ended while priming skips this, having
        // nothing more to read.
        if (accepted == kStreamPrimedBuffers && !m_endOfData) {
            m_source->wakeReader();
            while (!m_source->isReadyToPlay())
                Sleep(kRingRetryMs);
        }
    }
    if ((c.playFlags & VXSL_STREAM_FLAG_PAUSED) == 0) {
        hr = m_output.start(XAUDIO2_COMMIT_NOW);
        if (FAILED(hr))
            return fail(hr);
    }
    // The state changes only after everything has worked. A play that fails keeps the earlier
    // state, and run then does not enter the pump.
    setState((c.playFlags & VXSL_STREAM_FLAG_PAUSED) != 0 ? kPaused : kPlaying);
    return S_OK;
}

// A pause of a stream that is not playing, or a resume of one that is not paused, returns 1 and
// changes nothing. The failed flag tells the pump that the voice refused, which ends the stream.
HRESULT CVxslXA2Stream::doPause(bool pause, bool* failed) {
    const uint32_t state = m_state.load();
    if (pause && state == kPlaying) {
        const HRESULT hr = m_output.stop(XAUDIO2_COMMIT_NOW);
        if (FAILED(hr)) {
            *failed = true;
            return hr;
        }
        setState(kPaused);
        return S_OK;
    }
    if (!pause && state == kPaused) {
        const HRESULT hr = m_output.start(XAUDIO2_COMMIT_NOW);
        if (FAILED(hr)) {
            *failed = true;
            return hr;
        }
        setState(kPlaying);
        return S_OK;
    }
    return 1;
}

HRESULT CVxslXA2Stream::doCommand() {
    const Command& c = m_command;
    switch (c.code) {
    case kStop:
        if (m_output.hasVoice()) {
            m_output.stop(XAUDIO2_COMMIT_NOW);
            m_output.flush();
            endVoice();
        }
        // Stopping also moves a failed stream to stopped; setState reports this only if the state
        // really changes.
        setState(kStopped);
        return 1;
    case kPause: {
        bool failed = false;
        return doPause(c.pause, &failed);
    }
    case kSetVolume:
        return m_output.setVolume(c.value, XAUDIO2_COMMIT_NOW);
    case kSetTrackVolume:
        return m_output.setTrackVolume(c.track, c.value, XAUDIO2_COMMIT_NOW);
    case kSetPitch:
        return m_output.setPitch(c.value, XAUDIO2_COMMIT_NOW);
    case kSetRatio:
        return m_output.setFrequencyRatio(c.value, XAUDIO2_COMMIT_NOW);
    case kSetPan:
        // Plain and positional panning exclude each other. The flag given at the play decides
        // which one works, and the other returns 1 without touching the voice.
        if ((m_playFlags & VXSL_STREAM_FLAG_POSITIONAL) != 0)
            return 1;
        return m_output.setPan(c.value, XAUDIO2_COMMIT_NOW);
    case kSetPan3D:
        if ((m_playFlags & VXSL_STREAM_FLAG_POSITIONAL) == 0)
            return 1;
        return m_output.setPositionalPan(c.x, c.y, (m_playFlags & VXSL_STREAM_FLAG_MONO_CENTRE) != 0,
                                         XAUDIO2_COMMIT_NOW);
    case kSetLoopCount:
        // The new count takes effect with the next buffer that submitOne queues; loops already
        // inside queued buffers stay as they are.
        if (m_loops) {
            EnterCriticalSection(&m_positionLock);
            m_loopCount = c.loopCount;
            LeaveCriticalSection(&m_positionLock);
            notify(kEventLoop, m_state.load());
        }
        return 1;
    case kSetSendLevel:
        return m_output.setSendLevel(c.value, XAUDIO2_COMMIT_NOW);
    case kSetLowPass:
        return m_output.setLowPass(int32_t(c.cutoff), XAUDIO2_COMMIT_NOW);
    case kSetHighPass:
        return m_output.setHighPass(int32_t(c.cutoff), XAUDIO2_COMMIT_NOW);
    case kSetFilter:
        return m_output.setFilter(c.filterIndex, c.coeffs, XAUDIO2_COMMIT_NOW);
    case kSetMatrix:
        return m_output.setRemapMatrix(c.matrix, XAUDIO2_COMMIT_NOW);
    default:
        return E_INVALIDARG;
    }
}

void CVxslXA2Stream::updatePosition(XAUDIO2_VOICE_STATE* voiceState) {
    *voiceState = XAUDIO2_VOICE_STATE{};
    // A voice that cannot be read counts as one that has played nothing, instead of leaving a
    // half-filled state to be used.
    if (m_output.getState(voiceState) != S_OK)
        *voiceState = XAUDIO2_VOICE_STATE{};
    const uint32_t position = wrappedPosition(voiceState->SamplesPlayed);
    float level = 0.0f;
    m_output.readLevel(&level);
    // The voice is read before the lock is taken, so getStatus waits only for three assignments
    // and sees values from the same look.
    EnterCriticalSection(&m_positionLock);
    m_position = position;
    m_samplesPlayed = voiceState->SamplesPlayed;
    m_level = level;
    LeaveCriticalSection(&m_positionLock);
}

// Entered and left with the command lock held. Each finished buffer is followed by a new one until
// the data ends, and then the tail plays out. missed counts follow-ups that the source could not
// fill yet. On every way out the state is stopped or failed and the voice is gone.
void CVxslXA2Stream::pump() {
    uint32_t missed = 0;
    bool ending = false;
    uint64_t lastSamples = 0;
    auto stopNow = [this](uint32_t state) {
        // Stopped before the flush because flushing a running voice leaves the buffer that is
        // being played in the queue.
        m_output.stop(XAUDIO2_COMMIT_NOW);
        m_output.flush();
        setState(state);
    };
    for (;;) {
        // The semaphore stands first because the lowest signalled handle wins: when a buffer has
        // ended and a command waits as well, the buffer is served first.
        const Handle waits[2] = {m_context.semaphore.load(), m_workEvent};
        // During the tail only stopping commands end the wait; the others wait for the end.
        const bool heldCommand = ending && WaitForSingleObject(m_workEvent, 0) == kWaitObject0 &&
                                 m_command.code != kPlay && m_command.code != kStop && m_command.code != kQuit;
        // Stored before the busy flag drops, so atRest cannot find the thread idle and miss a
        // retry or a tail that is still due.
        m_owing.store(ending || missed != 0);
        LeaveCriticalSection(&m_commandLock);
        m_busy.store(false);
        // A held command leaves its event set, so that handle is left out of the wait; otherwise
        // each wait would return at once and the loop would spin.
        const uint32_t woke = WaitForMultipleObjects(heldCommand ? 1 : 2, waits, ending ? kStreamTailWaitMs : kStreamPumpWaitMs);
        m_busy.store(true);
        EnterCriticalSection(&m_commandLock);
        XAUDIO2_VOICE_STATE voiceState;
        updatePosition(&voiceState);
        const bool command = woke == kWaitObject0 + 1;
        const uint32_t code = m_command.code;

        if (ending) {
            // The tail is over when the played count stands still for a whole round: readings of
            // 47900, 48000 and 48000 end the stream at the third.
            if (!m_output.hasVoice() || voiceState.SamplesPlayed == lastSamples) {
                m_output.stop(XAUDIO2_COMMIT_NOW);
                setState(kStopped);
                break;
            }
            lastSamples = voiceState.SamplesPlayed;
            if (command && (code == kPlay || code == kStop || code == kQuit)) {
                stopNow(kStopped);
                break;
            }
            // Another command stays pending here, its event still set, and run carries it out
            // after the pump has returned.
            continue;
        }
        if (woke == kWaitTimeout) {
            // Retries wait for the timeout, which gives the reader time to refill the ring. The
            // first attempt that still finds nothing ends the round.
            while (missed != 0) {
                const HRESULT hr = submitOne();
                if (FAILED(hr)) {
                    stopNow(kFailed);
                    // A break would leave only the retry loop, and the pump would go on with a
                    // failed stream.
                    goto ended;
                }
                if (hr != S_OK)
                    break;
                --missed;
            }
            continue;
        }
        if (woke == kWaitObject0) {
            // Buffers end in the order they were queued, so one index that walks the descriptors
            // is enough to find the finished one.
            S_STREAM_BUFFER_DESC& done = m_descs[m_doneIndex];
            m_doneIndex = (m_doneIndex + 1) % kBufferCount;
            if (done.state != 3) {
                stopNow(kFailed);
                break;
            }
            done.state = 0;
            // Counted off before its follow-up, which the busy flag covers until the next wait.
            m_context.finishedUnseen.fetch_sub(1);
            if (!m_endOfData) {
                const HRESULT hr = submitOne();
                // Data that cannot be read any more end the stream instead of being retried for ever.
                if (FAILED(hr)) {
                    stopNow(kFailed);
                    break;
                }
                if (hr != S_OK)
                    ++missed;
            } else {
                // XAudio2 starts SamplesPlayed again from 0 after a buffer marked as the end of
                // the stream, so 0 here means that the last one has played out. A voice that could
                // not be read looks the same and stops too.
                if (voiceState.SamplesPlayed == 0) {
                    setState(kStopped);
                    break;
                }
                // The queue is empty but the count has not started again, so output may still be
                // coming; the tail rounds above watch it until it stands still.
                if (voiceState.BuffersQueued == 0) {
                    ending = true;
                    lastSamples = voiceState.SamplesPlayed;
                }
            }
            continue;
        }
        if (command) {
            if (code == kPlay || code == kStop || code == kQuit) {
                // Left for the thread loop, which carries it out once the voice is gone.
                stopNow(kStopped);
                break;
            }
            HRESULT result = 0;
            bool failed = false;
            // Pausing is called directly because doCommand drops the failed flag, which is needed
            // here to end the stream.
            if (code == kPause)
                result = doPause(m_command.pause, &failed);
            else
                result = doCommand();
            m_command.result = result;
            // Both events change under the command lock, so the next poster finds the command
            // finished and cannot have its own signal wiped out by this reset.
            ResetEvent(m_workEvent);
            SetEvent(m_idleEvent);
            if (failed) {
                stopNow(kFailed);
                break;
            }
            continue;
        }
        // A wait that failed (no semaphore): nothing can arrive any more.
        stopNow(kFailed);
        break;
    }
ended:
    // run reaches its next command with no voice left, so a play or stop that ended the pump
    // starts from a clear stream.
    endVoice();
}
