// The software audio engine: voices are created and mixed here, one 10 ms pass at a time on the
// engine's own thread, paced by the platform clock or by the tests.
#include <algorithm>
#include <chrono>

#include "AudioClasses.h"
#include "AudioEngineImpl.h"
#include "platform/system/Clock.h"

namespace platform::audio {
namespace {

// Creates, mixes and destroys the voices of an audio engine. Initialize starts a thread that calls
// runPass when the pacing asks for it: on a request from renderPasses, when a sound device's queue
// runs low, or every 10 ms by the clock. A pass carries audio from the source voices through the
// submixes in stage order to the mastering voice, whose creation opened the output. One recursive
// lock guards the voice list, the pending changes and the thread's flags; pass callbacks run with
// it held and can call back into the engine.
constexpr uint32_t kStarvationWaitMs = 100;

void copyText(char16_t* out, const char* text) {
    int i = 0;
    // At most 255 characters are copied and a terminator follows, so the destination needs room
    // for 256.
    for (; text[i] != '\0' && i < 255; ++i)
        out[i] = char16_t(text[i]);
    out[i] = 0;
}

} // namespace

Engine::Engine() {
    comObjectCreated();
    // From here on the test aids can find this engine as the newest one.
    registerEngine(this);
}

Engine::~Engine() {
    // The thread uses the voices, so it has to end before they are deleted. The lock is not held
    // across this call, because the thread needs it to finish.
    stopThread();
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // Voices the client left behind go with the engine: sources first, the mastering voice last.
        while (!voices.empty()) {
            VoiceState* victim = nullptr;
            // Picks the newest voice that no other voice sends to, so a destination outlives its
            // senders. With a source feeding a submix, the source goes first.
            for (auto it = voices.rbegin(); it != voices.rend() && victim == nullptr; ++it)
                if (!isSentTo(*it))
                    victim = *it;
            // If every voice is a destination, as in a loop of sends, the newest one goes anyway
            // so that the list still empties.
            if (victim == nullptr)
                victim = voices.back();
            victim->destroyed = true;
            forget(victim);
            delete victim;
        }
        for (VoiceState* voice : m_retired)
            delete voice;
        m_retired.clear();
    }
    unregisterEngine(this);
    comObjectDestroyed();
}

HRESULT Engine::QueryInterface(const IID& iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    if (iid == IID_IXAudio2 || iid == IID_IUnknown) {
        *object = static_cast<IXAudio2*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

uint32_t Engine::AddRef() { return uint32_t(m_references.fetch_add(1) + 1); }

uint32_t Engine::Release() {
    const int32_t left = m_references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return uint32_t(left);
}

// There is one device or none, worked out afresh on each call from the output setting and the test
// switch.
HRESULT Engine::GetDeviceCount(uint32_t* count) {
    if (count == nullptr)
        return E_INVALIDARG;
    *count = audioOutputKind() == AudioOutputKind::off || audioOutputFails() ? 0 : 1;
    return S_OK;
}

HRESULT Engine::GetDeviceDetails(uint32_t index, XAUDIO2_DEVICE_DETAILS* details) {
    uint32_t count = 0;
    GetDeviceCount(&count);
    // With no device the count is 0, so this also refuses index 0.
    if (details == nullptr || index >= count)
        return E_INVALIDARG;
    const AudioDeviceShape shape = audioDeviceShape();
    *details = XAUDIO2_DEVICE_DETAILS{};
    copyText(details->DeviceID, "nerith-audio-0");
    const AudioOutputKind kind = audioOutputKind();
    copyText(details->DisplayName, kind == AudioOutputKind::wav   ? "Software mix (WAV file)"
                                   : kind == AudioOutputKind::sdl ? "Software mix (sound device)"
                                                                  : "Software mix (null)");
    details->Role = GlobalDefaultDevice;
    details->OutputFormat = makeFloatFormat(shape.channels, XAUDIO2_MIX_RATE, shape.channelMask);
    return S_OK;
}

HRESULT Engine::Initialize(uint32_t, uint32_t) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // A second call is refused: the thread exists already, and assigning over a running
    // std::thread ends the program.
    if (m_initialised)
        return XAUDIO2_E_INVALID_CALL;
    // Checked before any state changes, so Initialize can be called again after this failure.
    if (engineFails())
        return E_FAIL;
    // The pacing is read once; a later setAudioPacing does not reach an engine that is already
    // running.
    m_manual = audioPacing() == AudioPacing::manual;
    m_initialised = true;
    m_running = true;
    m_thread = std::thread([this] { threadMain(); });
    return S_OK;
}

HRESULT Engine::RegisterForCallbacks(IXAudio2EngineCallback* callback) {
    if (callback == nullptr)
        return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> guard(lock);
    // A callback registered twice is kept once, so it is called once per pass and one removal is
    // enough.
    if (std::find(m_callbacks.begin(), m_callbacks.end(), callback) == m_callbacks.end())
        m_callbacks.push_back(callback);
    return S_OK;
}

void Engine::UnregisterForCallbacks(IXAudio2EngineCallback* callback) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    m_callbacks.erase(std::remove(m_callbacks.begin(), m_callbacks.end(), callback), m_callbacks.end());
}

HRESULT Engine::CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, uint32_t flags,
                                  float maxFrequencyRatio, IXAudio2VoiceCallback* callback,
                                  const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* chain) {
    if (voice == nullptr)
        return E_INVALIDARG;
    *voice = nullptr;
    SampleLayout layout;
    if (!describeFormat(format, &layout))
        return E_INVALIDARG;
    // Without rate conversion the source has to be at the mix rate already.
    if ((flags & XAUDIO2_VOICE_NOSRC) && layout.sampleRate != XAUDIO2_MIX_RATE)
        return E_INVALIDARG;
    // Written as a negated range so that NaN is refused too.
    if (!(maxFrequencyRatio >= XAUDIO2_MIN_FREQ_RATIO && maxFrequencyRatio <= XAUDIO2_MAX_FREQ_RATIO))
        return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!m_initialised)
        return XAUDIO2_E_INVALID_CALL;
    // This uses up one step of the test countdown, so it comes after the argument checks: a call
    // refused for its arguments is not counted.
    if (!voiceCreationAllowed())
        return E_OUTOFMEMORY;
    VoiceState* created = makeSourceVoice(this, layout, flags, maxFrequencyRatio, callback);
    // The voice joins the list only after setup succeeds, so a failed one can simply be deleted
    // and no pass sees it.
    const HRESULT result = created->setup(sends, chain);
    if (FAILED(result)) {
        delete created;
        return result;
    }
    created->order = nextOrder++;
    voices.push_back(created);
    *voice = static_cast<IXAudio2SourceVoice*>(created->asVoice());
    return S_OK;
}

HRESULT Engine::CreateSubmixVoice(IXAudio2SubmixVoice** voice, uint32_t channels, uint32_t sampleRate,
                                  uint32_t flags, uint32_t processingStage, const XAUDIO2_VOICE_SENDS* sends,
                                  const XAUDIO2_EFFECT_CHAIN* chain) {
    if (voice == nullptr)
        return E_INVALIDARG;
    *voice = nullptr;
    // The mix runs at one rate: submixes at other rates are not offered.
    if (channels == 0 || channels > XAUDIO2_MAX_CHANNELS || sampleRate != XAUDIO2_MIX_RATE)
        return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!m_initialised)
        return XAUDIO2_E_INVALID_CALL;
    if (!voiceCreationAllowed())
        return E_OUTOFMEMORY;
    VoiceState* created = makeSubmixVoice(this);
    created->creationFlags = flags;
    created->inputChannels = channels;
    created->processingStage = processingStage;
    // Holds one pass of interleaved samples, which runPass hands to processAndRoute.
    created->mix.assign(size_t(channels) * XAUDIO2_QUANTUM_FRAMES, 0.0f);
    const HRESULT result = created->setup(sends, chain);
    if (FAILED(result)) {
        delete created;
        return result;
    }
    created->order = nextOrder++;
    voices.push_back(created);
    *voice = static_cast<IXAudio2SubmixVoice*>(created->asVoice());
    return S_OK;
}

HRESULT Engine::CreateMasteringVoice(IXAudio2MasteringVoice** voice, uint32_t channels, uint32_t sampleRate,
                                     uint32_t flags, uint32_t deviceIndex, const XAUDIO2_EFFECT_CHAIN* chain) {
    if (voice == nullptr)
        return E_INVALIDARG;
    *voice = nullptr;
    XAUDIO2_DEVICE_DETAILS details;
    if (FAILED(GetDeviceDetails(deviceIndex, &details)))
        return XAUDIO2_E_INVALID_CALL;
    // Zero channels asks for the device's own layout; a rate of zero is likewise accepted as the
    // mix rate.
    if (channels == 0)
        channels = details.OutputFormat.Format.nChannels;
    if (channels > XAUDIO2_MAX_CHANNELS || (sampleRate != 0 && sampleRate != XAUDIO2_MIX_RATE))
        return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> guard(lock);
    // An engine has one mastering voice at a time; another can be made after forget has cleared
    // the pointer.
    if (!m_initialised || mastering != nullptr)
        return XAUDIO2_E_INVALID_CALL;
    if (!voiceCreationAllowed())
        return E_OUTOFMEMORY;
    VoiceState* created = makeMasteringVoice(this);
    created->creationFlags = flags;
    created->inputChannels = channels;
    created->mix.assign(size_t(channels) * XAUDIO2_QUANTUM_FRAMES, 0.0f);
    const HRESULT result = created->setup(nullptr, chain);
    if (FAILED(result)) {
        delete created;
        return result;
    }
    // Opened after the other steps that can fail, so a failed setup leaves no output behind. An id
    // of 0 means that there is no output to open.
    created->output = openOutput(created->outputChannels, XAUDIO2_MIX_RATE);
    if (created->output == 0) {
        delete created;
        return XAUDIO2_E_DEVICE_INVALIDATED;
    }
    created->order = nextOrder++;
    voices.push_back(created);
    mastering = created;
    *voice = static_cast<IXAudio2MasteringVoice*>(created->asVoice());
    return S_OK;
}

HRESULT Engine::CommitChanges(uint32_t operationSet) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::vector<PendingChange> due;
    // The changes to keep move to the front, and the stable partition preserves the order of the
    // rest. With sets 1, 2, 1 pending and set 1 committed, the 2 stays and both 1s run in the
    // order they were made.
    auto keep = std::stable_partition(m_pending.begin(), m_pending.end(), [operationSet](const PendingChange& c) {
        return operationSet != XAUDIO2_COMMIT_ALL && c.operationSet != operationSet;
    });
    // The due changes leave the pending list before any of them runs, so an apply that touches
    // that list cannot upset this loop.
    due.assign(std::make_move_iterator(keep), std::make_move_iterator(m_pending.end()));
    m_pending.erase(keep, m_pending.end());
    for (PendingChange& change : due)
        if (!change.voice->destroyed)
            change.apply();
    return S_OK;
}

// False means that the change was not stored and the caller has to make it now; true means that it
// waits for CommitChanges.
bool Engine::defer(uint32_t operationSet, VoiceState* voice, std::function<void()> apply) {
    if (operationSet == XAUDIO2_COMMIT_NOW)
        return false;
    m_pending.push_back({operationSet, voice, std::move(apply)});
    return true;
}

void Engine::forget(VoiceState* voice) {
    // Pending changes hold a plain pointer to their voice, so they have to go before the voice is
    // deleted.
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [voice](const PendingChange& c) { return c.voice == voice; }),
                    m_pending.end());
    voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end());
    if (mastering == voice)
        mastering = nullptr;
}

void Engine::retire(VoiceState* voice) {
    // When a callback on the engine's thread ends a voice during a pass, the pass still has the
    // voice in its copied list and may be inside one of its methods. The deletion therefore waits
    // until the end of runPass.
    if (m_inPass && std::this_thread::get_id() == m_thread.get_id())
        m_retired.push_back(voice);
    else
        delete voice;
}

VoiceState* Engine::findVoice(IXAudio2Voice* voice) {
    if (voice == nullptr)
        return nullptr;
    // The pointer is only compared, not followed, so a pointer that matches no voice gives null.
    for (VoiceState* v : voices)
        if (v->asVoice() == voice)
            return v;
    return nullptr;
}

bool Engine::isSentTo(const VoiceState* voice) const {
    for (const VoiceState* v : voices)
        for (const SendSlot& send : v->sends)
            if (send.destination == voice)
                return true;
    return false;
}

// Wakes a manual pass that is waiting in runPass for a starved source to get data.
void Engine::sourceSubmitted() { m_wake.notify_all(); }

bool Engine::anySourceStarved() {
    for (VoiceState* v : voices)
        if (v->starved())
            return true;
    return false;
}

void Engine::runPass() {
    // The wait below releases one level of the recursive lock. The caller must not hold it
    // already, or clients could not submit data during the wait.
    std::unique_lock<std::recursive_mutex> held(lock);
    if (!m_running)
        return;
    // Under manual pacing a starved source gets up to 100 ms to be fed. If that time runs out, one
    // underrun is counted and the pass goes ahead with what there is.
    if (m_manual && anySourceStarved()) {
        // A stream that cannot keep up would click on a real device; here the pass waits for it.
        if (!m_wake.wait_for(held, std::chrono::milliseconds(kStarvationWaitMs),
                             [this] { return m_quit || !anySourceStarved(); }))
            m_underruns.fetch_add(1);
        if (m_quit)
            return;
    }
    m_inPass = true;
    // Copies that callbacks may not change under the loops; their storage is kept from pass to
    // pass, so a pass allocates nothing once the graph is built.
    std::vector<IXAudio2EngineCallback*>& callbacks = m_passCallbacks;
    callbacks.assign(m_callbacks.begin(), m_callbacks.end());
    for (IXAudio2EngineCallback* callback : callbacks)
        callback->OnProcessingPassStart();
    std::vector<VoiceState*>& order = m_passOrder;
    order.assign(voices.begin(), voices.end());
    // The mixes are cleared before any source runs, because sources deliver into them during this
    // same pass.
    for (VoiceState* v : order)
        if (v->kind != AudioVoiceSnapshot::source)
            v->clearMix();
    for (VoiceState* v : order)
        if (v->kind == AudioVoiceSnapshot::source && !v->destroyed)
            v->sourcePass(XAUDIO2_QUANTUM_FRAMES);
    // A lower stage is finished before the higher stage it feeds: stage 0 runs before stage 1.
    // Creation order settles ties, so the sequence is the same on each pass.
    std::sort(order.begin(), order.end(), [](const VoiceState* a, const VoiceState* b) {
        return a->processingStage != b->processingStage ? a->processingStage < b->processingStage
                                                        : a->order < b->order;
    });
    for (VoiceState* v : order)
        if (v->kind == AudioVoiceSnapshot::submix && !v->destroyed)
            v->processAndRoute(v->mix.data(), v->mixValid, XAUDIO2_QUANTUM_FRAMES);
    // Read from the member rather than the copied list, since it becomes null when the mastering
    // voice is forgotten in mid-pass.
    if (mastering != nullptr)
        mastering->processAndRoute(mastering->mix.data(), mastering->mixValid, XAUDIO2_QUANTUM_FRAMES);
    m_passes.fetch_add(1);
    for (IXAudio2EngineCallback* callback : callbacks)
        callback->OnProcessingPassEnd();
    m_inPass = false;
    // The loops are done with their pointers, so voices retired during the pass can be freed now.
    for (VoiceState* v : m_retired)
        delete v;
    m_retired.clear();
}

int64_t Engine::deviceBacklog() {
    // A negative result means that no sound device sets the pace, and threadMain falls back to the
    // clock.
    return mastering != nullptr && mastering->output != 0 ? outputBacklogFrames(mastering->output) : -1;
}

void Engine::threadMain() {
    if (m_manual) {
        std::unique_lock<std::recursive_mutex> held(lock);
        for (;;) {
            m_wake.wait(held, [this] { return m_quit || m_requested > m_done; });
            if (m_quit)
                break;
            // Released because runPass takes the lock itself and may wait on it; with a second
            // level held, that wait would keep other threads out.
            held.unlock();
            runPass();
            held.lock();
            // Counted even if runPass returned early, so a caller waiting in renderPasses is still
            // let go. The passes that really ran are counted in m_passes.
            ++m_done;
            m_completed.notify_all();
        }
        return;
    }
    int64_t frequency = 0;
    int64_t next = 0;
    const bool counter = QueryPerformanceFrequency(&frequency) && frequency > 0 && QueryPerformanceCounter(&next);
    const auto start = std::chrono::steady_clock::now();
    auto now = [&]() -> int64_t {
        int64_t ticks = 0;
        if (counter && QueryPerformanceCounter(&ticks))
            return ticks;
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    };
    // One pass is 10 ms in the clock's units: 100000 ticks at a frequency of 10000000, or 10000
    // microseconds with the fallback clock.
    const int64_t period = counter ? frequency / 100 : 10000;
    // The fallback clock starts at 0, so the first pass is due at once.
    if (!counter)
        next = 0;
    std::unique_lock<std::recursive_mutex> held(lock);
    bool devicePaced = false;
    while (!m_quit) {
        // A sound device paces the passes by what it still holds: one more pass whenever it runs
        // below its target, so the mix follows the device's clock.
        const int64_t backlog = deviceBacklog();
        if (backlog >= 0) {
            devicePaced = true;
            if (m_running && backlog < int64_t(kAudioDeviceQueueFrames)) {
                held.unlock();
                runPass();
                held.lock();
            } else {
                // The device signals nothing as it drains, so its queue is looked at again after 2
                // ms; a quit request ends the wait early.
                m_wake.wait_for(held, std::chrono::milliseconds(2), [this] { return m_quit; });
            }
            continue;
        }
        if (devicePaced) { // the device went: the clock takes over from now
            devicePaced = false;
            // The due time did not move while the device set the pace, so it would lie far in the
            // past.
            next = now();
        }
        const int64_t t = now();
        if (t >= next) {
            held.unlock();
            runPass();
            held.lock();
            // Stepping from the due time rather than from now keeps a late pass from delaying the
            // ones after it.
            next += period;
            // A lag of 60 ms is made up with passes run back to back; one of 200 ms is dropped.
            if (t - next > 10 * period) // after a stall, resume the pace instead of catching up
                next = t;
            continue;
        }
        m_wake.wait_for(held, std::chrono::milliseconds(1), [this] { return m_quit; });
    }
}

void Engine::stopThread() {
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // Set under the lock so that a thread about to wait cannot miss the change; both
        // conditions are then signalled, for the engine thread and for callers of renderPasses.
        m_quit = true;
        m_wake.notify_all();
        m_completed.notify_all();
    }
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

uint32_t Engine::renderPasses(uint32_t n) {
    std::unique_lock<std::recursive_mutex> held(lock);
    // Passes can be requested only from a manually paced engine whose thread is running; otherwise
    // the answer is 0 at once.
    if (!m_manual || !m_thread.joinable() || m_quit)
        return 0;
    const uint64_t before = m_passes.load();
    // Requests add up: with 5 asked for so far and n = 3, this caller waits until 8 are done.
    const uint64_t target = m_requested + n;
    m_requested = target;
    m_wake.notify_all();
    // The wait lets go of the lock, which the engine thread needs to run the passes. A stop ends
    // it before the target is reached.
    m_completed.wait(held, [this, target] { return m_quit || m_done >= target; });
    return uint32_t(m_passes.load() - before);
}

} // namespace platform::audio

namespace platform {

namespace {

HRESULT createEngine(const IID& iid, void** object) {
    auto* engine = new audio::Engine;
    const HRESULT result = engine->QueryInterface(iid, object);
    // Drops the creation reference, so an engine whose interface query failed is destroyed here.
    engine->Release();
    return result;
}

} // namespace

IClassFactory* makeAudioEngineFactory() { return new SimpleClassFactory(&createEngine); }

} // namespace platform
