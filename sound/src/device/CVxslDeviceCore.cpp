// Device core: creation of the engine and the voice graph on the worker thread, the step,
// release, and the operations on master volume, limiter, equaliser, levels, buses, ducking,
// reverb and listener.
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/soundeffects/CVxslSeManager.h"
#include "vxsl/streams/CVxslStreamChannel.h"
#include "vxsl/streams/CVxslTrackPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/audio/Com.h"
#include "platform/system/Cpu.h"
#include "vxsl/effects/CVxslFXLevelDetector.h"
#include "vxsl/effects/CVxslFXLevelMeter.h"
#include "vxsl/effects/CVxslFXParamEQ.h"
#include "vxsl/effects/CVxslFXSimpleLimiter.h"

using namespace platform;

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kMainChannels = 8;
// The engine runs lower stages first and lets a submix voice send just to a voice of a higher
// stage. The reverb at 0x08 can therefore feed a bus at 0x0A, and both can feed the main mix at
// 0x0F. The detector shares the reverb's stage, which works because it sends nowhere.
constexpr uint32_t kStageMain = 0x0F000000;
constexpr uint32_t kStageBus = 0x0A000000;
constexpr uint32_t kStageDetector = 0x08000000;
constexpr uint32_t kStageReverb = 0x08000000;
constexpr uint32_t kWorkerStack = 0x10000;

// A device slot that holds one object (the sound-effect manager, the track player), filled and
// emptied under the device lock: filling is refused before the device exists or while the slot is
// taken; emptying only for the object that is there.
template <class T>
int32_t fillSingleSlot(CRITICAL_SECTION& lock, IXAudio2MasteringVoice* const& mastering, T*& slot, T* value) {
    // The mastering voice and the slot come in by reference so that they are read under the lock.
    // Passed by value, they would be read at the call, before the lock is taken, and two objects
    // could both find the slot free.
    if (value == nullptr)
        return VXSL_E_ARGUMENT;
    EnterCriticalSection(&lock);
    int32_t result = VXSL_OK;
    if (mastering == nullptr)
        result = VXSL_E_NOT_READY;
    else if (slot != nullptr)
        result = VXSL_E_TAKEN;
    else
        slot = value;
    LeaveCriticalSection(&lock);
    return result;
}

template <class T>
int32_t emptySingleSlot(CRITICAL_SECTION& lock, T*& slot, T* value) {
    EnterCriticalSection(&lock);
    int32_t result = VXSL_E_ARGUMENT;
    // Null is refused explicitly, since it would otherwise equal an empty slot and report success.
    // An object that does not own the slot leaves the present owner in place.
    if (value != nullptr && slot == value) {
        slot = nullptr;
        result = VXSL_OK;
    }
    LeaveCriticalSection(&lock);
    return result;
}
constexpr float kSmallestNormal = 1.1754944e-38f;
constexpr float kSmallestPanRadius = 1.17549e-37f;
constexpr float kMaxFactor = 10.0f;
constexpr float kDegrees = 3.14159265f / 180.0f;

constexpr S_I3DL2_PARAMS kDefaultReverb = {-10000.0f, 0.0f,  1.0f,   0.5f,   -10000.0f, 0.02f,
                                           -10000.0f, 0.04f, 100.0f, 100.0f, 5000.0f};
// All four bands start at gain 1, at which a peaking filter leaves the signal flat, so an
// equaliser that has just been created does not colour the sound.
constexpr S_EQ_PARAMS kDefaultEq = {{{100.0f, 1.0f, 1.0f}, {800.0f, 1.0f, 1.0f}, {2000.0f, 1.0f, 1.0f},
                                     {10000.0f, 1.0f, 1.0f}}};
constexpr S_LIMITER_FX_PARAMS kDefaultLimiter = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// The reverb with every part turned down, for a disabled unit.
constexpr XAUDIO2FX_REVERB_PARAMETERS kReverbOff = {100.0f, 20, 40, 5, 6, 6, 27, 27, 15, 15, 8, 4, 7, 6,
                                                     5000.0f, -100.0f, 0.0f, -100.0f, -100.0f, 1.0f, 100.0f,
                                                     100.0f};

// 1 to 16 give 16, 17 gives 32, and a multiple of 16 stays as it is.
constexpr size_t align16(size_t value) { return (value + 15) & ~size_t(15); }

// The floor joins the curve without a step, as 20 * log10(1e-5) is -100, and it keeps zero away
// from the logarithm. 0.5 gives about -6.02. The sign is dropped first because the detector output
// uses it as a flag.
float toDecibels(float value) {
    const float magnitude = std::fabs(value);
    return magnitude <= 1e-5f ? -100.0f : 20.0f * std::log10(magnitude);
}

void fillLevels(S_LEVEL_RECORD* record, const float* values, bool decibels) {
    record->zero = 0;
    for (int i = 0; i < 8; ++i)
        record->values[i] = decibels ? toDecibels(values[i]) : values[i];
}

// Stands in where no meter can be read: -100 is the floor of toDecibels, so the caller sees the
// same figure as for true silence.
void silentLevels(S_LEVEL_RECORD* record) {
    record->zero = 0;
    for (float& v : record->values)
        v = -100.0f;
}

// Looks at three components only; the fourth, which copy4 copies along, is not tested.
bool finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

void copy4(float* to, const float* from) { std::memcpy(to, from, 4 * sizeof(float)); }

// Tests just the fields named in the mask, so the others may hold anything. The range tests are
// written as a negated "inside the range" because comparisons with NaN are false: this way NaN is
// refused, whereas "below or above" would let it through.
bool validListener(const S_LISTENER& l, uint32_t mask) {
    if ((mask & VXSL_LISTENER_POSITION) && !finite3(l.position))
        return false;
    if ((mask & VXSL_LISTENER_VELOCITY) && !finite3(l.velocity))
        return false;
    if ((mask & VXSL_LISTENER_FRONT) && !finite3(l.front))
        return false;
    if ((mask & VXSL_LISTENER_UP) && !finite3(l.up))
        return false;
    if ((mask & VXSL_LISTENER_DISTANCE_SCALE) &&
        !(std::isfinite(l.distanceScale) && l.distanceScale >= kSmallestNormal))
        return false;
    if ((mask & VXSL_LISTENER_ROLLOFF) && !(l.rolloffFactor >= 0.0f && l.rolloffFactor <= kMaxFactor))
        return false;
    if ((mask & VXSL_LISTENER_DOPPLER) && !(l.dopplerFactor >= 0.0f && l.dopplerFactor <= kMaxFactor))
        return false;
    if ((mask & VXSL_LISTENER_PAN_OFFSET) && !finite3(l.panOffset))
        return false;
    // A negative radius is accepted as a value of its own kind, without a lower limit. Zero and
    // tiny positive radii are refused, and so are NaN and positive infinity.
    if ((mask & VXSL_LISTENER_PAN_RADIUS) && !(l.panRadius < 0.0f || (std::isfinite(l.panRadius) &&
                                                                       l.panRadius >= kSmallestPanRadius)))
        return false;
    return true;
}

// The bits setListener knows. Others are ignored there and do not get into dirtyMask.
constexpr uint32_t kListenerMask = VXSL_LISTENER_POSITION | VXSL_LISTENER_VELOCITY | VXSL_LISTENER_FRONT |
                                   VXSL_LISTENER_UP | VXSL_LISTENER_DISTANCE_SCALE | VXSL_LISTENER_ROLLOFF |
                                   VXSL_LISTENER_DOPPLER | VXSL_LISTENER_PAN_OFFSET | VXSL_LISTENER_PAN_RADIUS;

// The I3DL2 description as the engine's reverb takes it.
XAUDIO2FX_REVERB_PARAMETERS convertReverb(const S_I3DL2_PARAMS& p) {
    // Fills the I3DL2 form and lets the XAudio2 helper turn it into native parameters. The level
    // fields are whole numbers in that form, so the casts drop any fraction.
    XAUDIO2FX_REVERB_I3DL2_PARAMETERS i3dl2;
    i3dl2.WetDryMix = 100.0f;
    i3dl2.Room = int32_t(p.room);
    i3dl2.RoomHF = int32_t(p.roomHF);
    i3dl2.RoomRolloffFactor = 0.0f;
    i3dl2.DecayTime = p.decayTime;
    i3dl2.DecayHFRatio = p.decayHFRatio * 0.6f;
    // Reflections are raised by 600 and capped at 1000, the top of the I3DL2 range: -10000 becomes
    // -9400, while 500 becomes 1000 and not 1100.
    i3dl2.Reflections = std::min(int32_t(p.reflections) + 600, 1000);
    i3dl2.ReflectionsDelay = p.reflectionsDelay;
    i3dl2.Reverb = int32_t(p.reverb);
    i3dl2.ReverbDelay = p.reverbDelay;
    i3dl2.Diffusion = p.diffusion;
    i3dl2.Density = p.density;
    i3dl2.HFReference = p.hfReference;
    XAUDIO2FX_REVERB_PARAMETERS native;
    ReverbConvertI3DL2ToNative(&i3dl2, &native);
    return native;
}

// A band of the equaliser as a peaking filter at the library's rate.
bool designEqBand(S_BIQUAD_COEFFS* out, S_EQ_BAND band) {
    // The band is a copy, so the clamping does not reach the caller's values. The gain limits are
    // about -18 and +18 dB. Infinities are brought to a limit here, but NaN passes through a clamp
    // unchanged, which is why the finite test comes after it.
    band.frequency = std::clamp(band.frequency, 20.0f, 20000.0f);
    band.gain = std::clamp(band.gain, 0.126f, 7.94f);
    band.bandwidth = std::clamp(band.bandwidth, 0.1f, 2.0f);
    if (!std::isfinite(band.frequency) || !std::isfinite(band.gain) || !std::isfinite(band.bandwidth))
        return false;
    // The Q falls as the band gets wider or the gain moves up: gain 1 and bandwidth 1 give 0.5,
    // gain 4 and bandwidth 1 give 0.25. The filter design takes the frequency as a fraction of the
    // rate, so 800 Hz goes in as 800 / 48000, about 0.0167.
    const float q = 1.0f / (2.0f * std::sqrt(band.gain) * band.bandwidth);
    return designPeaking(out, band.frequency / kRate, q, band.gain);
}

// The effect as the engine takes it: its IXAPO face.
IUnknown* asUnknown(CVxslFXBase* effect) { return static_cast<IXAPO*>(effect); }

// Lives on the stack of step(); that works because runOnWorker does not return before the job has
// finished.
struct StepArguments {
    CVxslDeviceCore* core;
    uint32_t mask;
};

} // namespace

// Where each effect lives in the work memory behind the object.
// The bytes the memory size query sets aside for the object and for each effect: fixed figures
// callers size their blocks by, each at least what the object needs.
namespace {
constexpr size_t kCoreObjectBytes = 21680;
constexpr size_t kCoreEqBytes = 1328;
constexpr size_t kCoreMeterBytes = 1328;
constexpr size_t kCoreLimiterBytes = 208;
constexpr size_t kCoreDetectorBytes = 160;
} // namespace

// The single source of the layout: the size query, create() and initialise() each build it from
// the description, and the offsets agree only while they see the same flags and bus count. The
// assertion stops the build if an effect outgrows its fixed figure, before it could overlap its
// neighbour.
struct CVxslDeviceCore::EffectMemory {
    static_assert(sizeof(CVxslFXParamEQ) <= kCoreEqBytes && sizeof(CVxslFXLevelMeter) <= kCoreMeterBytes &&
                  sizeof(CVxslFXSimpleLimiter) <= kCoreLimiterBytes &&
                  sizeof(CVxslFXLevelDetector) <= kCoreDetectorBytes);

    // These are offsets from the start of the work memory. An absent effect keeps 0, which is also
    // a valid offset, so users have to test the flags and not the offset.
    size_t eq = 0, preMeter = 0, limiter = 0, postMeter = 0, busMeter[kMaxBuses] = {}, busLimiter[kMaxBuses] = {},
           detector = 0, total = 0;

    explicit EffectMemory(const S_DEVICE_CORE_DESC* d) {
        // A null description stands for every flag and the full number of buses, which gives the
        // largest size there is. A count above kMaxBuses is cut here to stay inside the arrays;
        // create() refuses such a description.
        const uint32_t flags = d != nullptr ? d->flags : 0xFFFFFFFFu;
        const uint32_t busCount = d != nullptr ? std::min<uint32_t>(d->busCount, kMaxBuses) : kMaxBuses;
        size_t at = 0;
        auto take = [&at](size_t bytes) {
            const size_t where = at;
            at += align16(bytes);
            return where;
        };
        // With equaliser, limiter, meters and two buses the offsets are: equaliser 0, first meter
        // 1328, limiter 2656, second meter 2864, bus meters 4192 and 5728, bus limiters 5520 and
        // 7056, detector 7264. The total is 7424, and with the object's 21680 bytes the size query
        // answers 29104.
        const bool meters = (flags & VXSL_DEVICE_METERS) != 0;
        if (flags & VXSL_DEVICE_EQUALIZER)
            eq = take(kCoreEqBytes);
        if (flags & VXSL_DEVICE_LIMITER) {
            // The meter in front of the limiter exists only together with the limiter; without it
            // the meter behind is enough.
            if (meters)
                preMeter = take(kCoreMeterBytes);
            limiter = take(kCoreLimiterBytes);
        }
        if (meters)
            postMeter = take(kCoreMeterBytes);
        for (uint32_t j = 0; j < busCount; ++j) {
            if (meters)
                busMeter[j] = take(kCoreMeterBytes);
            busLimiter[j] = take(kCoreLimiterBytes);
        }
        if (busCount > 0)
            detector = take(kCoreDetectorBytes);
        total = at;
    }
};

// Called by the engine at the end of a processing pass. The count goes up first; taking the lock
// before the wake then means that a waiter which has just read the old count is already asleep, so
// the wake cannot be lost.
void CVxslDeviceCore::CEngineCallback::OnProcessingPassEnd() {
    passCount.fetch_add(1);
    if (lockCreated) {
        EnterCriticalSection(&lock);
        WakeAllConditionVariable(&passEnded);
        LeaveCriticalSection(&lock);
    }
}

void CVxslDeviceCore::CEngineCallback::createLock() {
    InitializeCriticalSection(&lock);
    InitializeConditionVariable(&passEnded);
    lockCreated = true;
}

// The flag makes a second call harmless, which happens when releaseVoices() runs again after a
// failed creation.
void CVxslDeviceCore::CEngineCallback::deleteLock() {
    if (lockCreated)
        DeleteCriticalSection(&lock);
    lockCreated = false;
}

// Waits for a pass that ends after the call, not one already counted. The loop looks at the count
// because a condition variable may wake without cause. False means that the time ran out or that
// there is no lock to wait on.
bool CVxslDeviceCore::CEngineCallback::waitForPass(uint32_t milliseconds) {
    if (!lockCreated)
        return false;
    EnterCriticalSection(&lock);
    const uint32_t start = passCount.load();
    bool passed = true;
    while (passCount.load() == start && passed)
        passed = SleepConditionVariableCS(&passEnded, &lock, milliseconds);
    LeaveCriticalSection(&lock);
    return passCount.load() != start;
}

// Builds just the locks and the default values; engine, voices and worker thread wait for
// create(). The speaker angles set here are replaced there by ones that fit the device.
CVxslDeviceCore::CVxslDeviceCore() {
    InitializeCriticalSection(&lock);
    InitializeCriticalSection(&worker.lock);
    for (S_FILTER_DESC& band : eqBands)
        band = S_FILTER_DESC{};
    for (int j = 0; j < kMaxBuses; ++j) {
        busParams[j] = S_BUS_PARAMS{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}};
        busGains[j].store(1.0f);
    }
    setSpeakerAngles(&listenerContext, 30.0f * kDegrees, 120.0f * kDegrees);
}

// Ends the two locks and nothing else. Voices, engine and worker thread have to be gone by then,
// so release() must come first if create() succeeded.
CVxslDeviceCore::~CVxslDeviceCore() {
    DeleteCriticalSection(&worker.lock);
    DeleteCriticalSection(&lock);
}

// The fixed object figure is used in place of sizeof, so the answer does not move when a member is
// added; the assertion fails once the object no longer fits.
size_t CVxslDeviceCore::memorySize(const S_DEVICE_CORE_DESC* d) {
    static_assert(sizeof(CVxslDeviceCore) <= kCoreObjectBytes);
    return kCoreObjectBytes + EffectMemory(d).total;
}

// ---- worker thread ----

uint32_t CVxslDeviceCore::workerMain(void* self) {
    // The first thing signalled is doneEvent, which means "idle" rather than "job finished":
    // runOnWorker waits for it before it hands over a job. On a stop, quit is set before the start
    // event, so the loop leaves without touching job.
    auto* core = static_cast<CVxslDeviceCore*>(self);
    CVxslWorkerThread& w = core->worker;
    // COM is entered here because initialise() creates its COM objects on this thread. Leaving it
    // has to be balanced, hence the call at the end only if this one succeeded.
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    for (;;) {
        SetEvent(w.doneEvent);
        WaitForSingleObject(w.startEvent, kInfinite);
        if (w.quit)
            break;
        w.result = w.job(w.argument);
    }
    if (com)
        CoUninitialize();
    return 0;
}

bool CVxslDeviceCore::startWorker() {
    EnterCriticalSection(&worker.lock);
    bool ok = true;
    // An existing thread is kept, so a repeated call does nothing and reports success.
    if (worker.thread == nullptr) {
        worker.quit = false;
        // The start event resets itself, so that one signal starts one job. The done event stays
        // set until it is reset by hand, because runOnWorker waits on it both before and after a
        // job.
        worker.startEvent = CreateEvent(false, false);
        worker.doneEvent = CreateEvent(true, false);
        if (worker.startEvent != nullptr && worker.doneEvent != nullptr)
            worker.thread = BeginThreadEx(kWorkerStack, &workerMain, this, false, nullptr);
        if (worker.thread == nullptr) {
            CloseHandle(worker.startEvent);
            CloseHandle(worker.doneEvent);
            worker.startEvent = worker.doneEvent = nullptr;
            ok = false;
        } else {
            SetThreadName(GetThreadId(worker.thread), "VxslDeviceWorker");
        }
    }
    LeaveCriticalSection(&worker.lock);
    return ok;
}

void CVxslDeviceCore::stopWorker() {
    EnterCriticalSection(&worker.lock);
    if (worker.thread != nullptr) {
        // Lets the worker become idle first, so a running job is finished and not cut off. The
        // thread is then waited for before the events are closed, since it still uses them on its
        // way out. Calling this from the worker itself would wait forever.
        WaitForSingleObject(worker.doneEvent, kInfinite);
        worker.quit = true;
        ResetEvent(worker.doneEvent);
        SetEvent(worker.startEvent);
        WaitForSingleObject(worker.thread, kInfinite);
        CloseHandle(worker.thread);
        worker.thread = nullptr;
    }
    CloseHandle(worker.startEvent);
    CloseHandle(worker.doneEvent);
    worker.startEvent = worker.doneEvent = nullptr;
    LeaveCriticalSection(&worker.lock);
}

// Runs a job on the worker and waits for its result. The worker lock is held from start to end, so
// jobs run one at a time and the result read is that of this job. Without a worker the job runs on
// the calling thread.
int32_t CVxslDeviceCore::runOnWorker(int32_t (*job)(void*), void* argument) {
    EnterCriticalSection(&worker.lock);
    int32_t result;
    if (worker.thread != nullptr) {
        WaitForSingleObject(worker.doneEvent, kInfinite);
        worker.job = job;
        worker.argument = argument;
        // The reset must come before the start signal. The other way round, a fast job could set
        // doneEvent before the reset wiped it out, and the wait below would not end.
        ResetEvent(worker.doneEvent);
        SetEvent(worker.startEvent);
        WaitForSingleObject(worker.doneEvent, kInfinite);
        result = worker.result;
    } else {
        result = job(argument);
    }
    LeaveCriticalSection(&worker.lock);
    return result;
}

// ---- creation and release ----

int32_t CVxslDeviceCore::create(const S_DEVICE_CORE_DESC& d, size_t blockSize) {
    EnterCriticalSection(&lock);
    // Leaves the lock on each of the return paths below.
    struct Leave {
        CRITICAL_SECTION* section;
        ~Leave() { LeaveCriticalSection(section); }
    } leave{&lock};
    // The mastering voice is the sign of a living device throughout this class: operations report
    // VXSL_E_NOT_READY while it is null, and creation is refused while it is not.
    if (mastering != nullptr)
        return VXSL_E_TAKEN;
    if (!startWorker())
        return VXSL_E_FAILED;
    desc = d;
    cpuFlags = 0;
    if (IsProcessorFeaturePresent(PF_MMX_INSTRUCTIONS_AVAILABLE))
        cpuFlags |= VXSL_CPU_MMX;
    if (IsProcessorFeaturePresent(PF_3DNOW_INSTRUCTIONS_AVAILABLE))
        cpuFlags |= VXSL_CPU_3DNOW;
    if (IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE))
        cpuFlags |= VXSL_CPU_SSE;
    if (IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE))
        cpuFlags |= VXSL_CPU_SSE2;
    if (IsProcessorFeaturePresent(PF_SSE3_INSTRUCTIONS_AVAILABLE))
        cpuFlags |= VXSL_CPU_SSE3;
    // The tests come after the worker has been started, so a refused description still runs
    // through the clean-up below. The channel count has to be 2, 6 or 8, a processor without SSE2
    // is turned down, and the block must be at least as large as the size query says.
    int32_t status = VXSL_OK;
    if ((cpuFlags & VXSL_CPU_SSE2) == 0)
        status = VXSL_E_FAILED;
    else if ((d.channelCount != 2 && d.channelCount != 6 && d.channelCount != 8) || d.busCount > kMaxBuses)
        status = VXSL_E_ARGUMENT;
    else if (blockSize < memorySize(&d))
        status = VXSL_E_ARGUMENT;
    if (status == VXSL_OK) {
        // The work memory is found from the object's own address, so the object has to sit at the
        // start of the caller's block.
        m_work = reinterpret_cast<uint8_t*>(this) + kCoreObjectBytes;
        m_workSize = EffectMemory(&d).total;
        // This thread holds the main lock while it waits for the worker, so neither job may take
        // that lock. A failed initialise() may have made part of the graph, which the second job
        // takes down.
        if (runOnWorker(&initialiseJob, this) != VXSL_OK) {
            runOnWorker(&releaseVoicesJob, this);
            status = VXSL_E_FAILED;
        }
    }
    if (status != VXSL_OK) {
        // A failed creation leaves no thread, voice or engine behind.
        stopWorker();
        return status;
    }
    listener = S_LISTENER{};
    // The defaults are applied at once, and the mask is cleared so that the next step does not
    // apply them a second time.
    applyListener(listener, &listenerContext);
    listener.dirtyMask = 0;
    // Surround angles need both a request for more than two channels and a mastering voice that
    // has them. Six channels on a stereo device therefore get 45 and 135 degrees, and on a
    // surround device 30 and 110.
    const bool surround = d.channelCount > 2 && masteringDetails.InputChannels > 2;
    setSpeakerAngles(&listenerContext, (surround ? 30.0f : 45.0f) * kDegrees,
                     (surround ? 110.0f : 135.0f) * kDegrees);
    operationSet.store(0);
    return VXSL_OK;
}

int32_t CVxslDeviceCore::initialiseJob(void* self) { return static_cast<CVxslDeviceCore*>(self)->initialise(); }

int32_t CVxslDeviceCore::releaseVoicesJob(void* self) {
    static_cast<CVxslDeviceCore*>(self)->releaseVoices();
    return 0;
}

// Runs on the worker with the main lock held by create(). The graph is built from the output
// backwards, because a voice needs its destination when it is made: mastering, main mix, buses,
// reverb. A failure returns at once and leaves the clean-up to releaseVoices().
int32_t CVxslDeviceCore::initialise() {
    callback.createLock();
    HRESULT hr = CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2,
                                  reinterpret_cast<void**>(&engine));
    if (FAILED(hr))
        return VXSL_E_FAILED;
    if (FAILED(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR)))
        return VXSL_E_FAILED;
    if (engineFactory == nullptr &&
        FAILED(CoGetClassObject(CLSID_XAudio2, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                reinterpret_cast<void**>(&engineFactory))))
        return VXSL_E_FAILED;
    if (FAILED(engine->RegisterForCallbacks(&callback)))
        return VXSL_E_FAILED;

    if (FAILED(engine->GetDeviceDetails(desc.deviceIndex, &deviceDetails)))
        return VXSL_E_FAILED;
    const uint32_t channels = std::min<uint32_t>(deviceDetails.OutputFormat.Format.nChannels, 8);
    if (FAILED(engine->CreateMasteringVoice(&mastering, channels, kRate, 0, desc.deviceIndex, nullptr)))
        return VXSL_E_FAILED;
    mastering->GetVoiceDetails(&masteringDetails);
    // A mute or volume set on an earlier device is still held in the members and applies to the
    // new voice.
    mastering->SetVolume(muted ? 0.0f : masterVolume);

    XAUDIO2_SEND_DESCRIPTOR toMaster{0, mastering};
    XAUDIO2_VOICE_SENDS masterSends{1, &toMaster};
    if (FAILED(engine->CreateSubmixVoice(&mainSubmix, kMainChannels, kRate, 0, kStageMain, &masterSends, nullptr)))
        return VXSL_E_FAILED;
    const uint32_t mask = deviceDetails.OutputFormat.dwChannelMask;
    // The two lowest bits are the front left and right speakers. A device without both keeps the
    // engine's own default matrix.
    if ((mask & 0x3) == 0x3) {
        if (FAILED(buildMainMatrix(channels, mask)))
            return VXSL_E_FAILED;
    }
    mainSubmix->SetVolume(1.0f);

    // The master chain, built in the work memory behind the object.
    const EffectMemory layout(&desc);
    // Effects run in the order they are added, so one meter sees the signal before the limiter and
    // the other what goes on to the mastering voice. The position in the chain is noted for each,
    // as later calls address an effect by that number.
    XAUDIO2_EFFECT_DESCRIPTOR chain[4];
    uint32_t count = 0;
    const bool meters = (desc.flags & VXSL_DEVICE_METERS) != 0;
    if (desc.flags & VXSL_DEVICE_EQUALIZER) {
        eqIndex = int32_t(count);
        chain[count++] = {asUnknown(new (m_work + layout.eq) CVxslFXParamEQ(cpuFlags)), true, kMainChannels};
    }
    if (desc.flags & VXSL_DEVICE_LIMITER) {
        if (meters) {
            preMeterIndex = int32_t(count);
            chain[count++] = {asUnknown(new (m_work + layout.preMeter) CVxslFXLevelMeter(cpuFlags)), true, kMainChannels};
        }
        limiterIndex = int32_t(count);
        chain[count++] = {asUnknown(new (m_work + layout.limiter) CVxslFXSimpleLimiter(&limiterGain, cpuFlags)), true,
                          kMainChannels};
    }
    if (meters) {
        postMeterIndex = int32_t(count);
        chain[count++] = {asUnknown(new (m_work + layout.postMeter) CVxslFXLevelMeter(cpuFlags)), true, kMainChannels};
    }
    if (count > 0) {
        const XAUDIO2_EFFECT_CHAIN effects{count, chain};
        hr = mainSubmix->SetEffectChain(&effects);
        // The voice holds its own references once the chain is set, so those from construction are
        // dropped. The effects live in the work memory, which must outlast the voice.
        for (uint32_t i = 0; i < count; ++i)
            chain[i].pEffect->Release();
        if (FAILED(hr)) {
            eqIndex = preMeterIndex = limiterIndex = postMeterIndex = -1;
            return VXSL_E_FAILED;
        }
    }
    // Parameters can be sent only now, because they are addressed to an effect of a chain that is
    // in place.
    if (eqIndex >= 0) {
        eq = kDefaultEq;
        if (FAILED(sendEqualizer(eq)))
            return VXSL_E_FAILED;
    }
    if (limiterIndex >= 0 &&
        FAILED(mainSubmix->SetEffectParameters(uint32_t(limiterIndex), &kDefaultLimiter, sizeof kDefaultLimiter)))
        return VXSL_E_FAILED;

    XAUDIO2_SEND_DESCRIPTOR toMain{0, mainSubmix};
    XAUDIO2_VOICE_SENDS mainSends{1, &toMain};
    busMeters = meters;
    // The places are the same on each bus: with meters the meter is 0 and the limiter 1, without
    // them the limiter is 0.
    busMeterIndex = meters ? 0 : -1;
    busLimiterIndex = meters ? 1 : 0;
    for (uint32_t j = 0; j < desc.busCount; ++j) {
        XAUDIO2_EFFECT_DESCRIPTOR busChain[2];
        uint32_t n = 0;
        if (meters)
            busChain[n++] = {asUnknown(new (m_work + layout.busMeter[j]) CVxslFXLevelMeter(cpuFlags)), true, kMainChannels};
        // The limiter is given the address of this bus's gain, which getBus() reads for its
        // caller; the slot must stay where it is while the voice lives.
        busChain[n++] = {asUnknown(new (m_work + layout.busLimiter[j]) CVxslFXSimpleLimiter(&busGains[j], cpuFlags)), true,
                         kMainChannels};
        const XAUDIO2_EFFECT_CHAIN effects{n, busChain};
        hr = engine->CreateSubmixVoice(&buses[j], kMainChannels, kRate, 0, kStageBus, &mainSends, &effects);
        for (uint32_t i = 0; i < n; ++i)
            busChain[i].pEffect->Release();
        if (FAILED(hr))
            return VXSL_E_FAILED;
    }
    if (desc.busCount > 0) {
        XAUDIO2_EFFECT_DESCRIPTOR detector{
            asUnknown(new (m_work + layout.detector) CVxslFXLevelDetector(&detectorOutput, cpuFlags)), true, 1};
        const XAUDIO2_EFFECT_CHAIN effects{1, &detector};
        // An empty send list means no output at all, so the detector listens without being heard.
        // A null list would instead connect the voice to the mastering voice.
        const XAUDIO2_VOICE_SENDS none{0, nullptr};
        hr = engine->CreateSubmixVoice(&detectorSubmix, 1, kRate, 0, kStageDetector, &none, &effects);
        detector.pEffect->Release();
        if (FAILED(hr))
            return VXSL_E_FAILED;
    }
    reverb = kDefaultReverb;
    reverbUnit.native = convertReverb(reverb);
    if (FAILED(createReverbUnit()))
        return VXSL_E_FAILED;
    reverbLevel = 1.0f;
    reverbUnit.wetLevel = 0.8f;
    return VXSL_OK;
}

// Fills the matrix from the eight channels of the main mix to the device's speakers. The engine
// wants one row per destination with the sources side by side, hence d * 8 + s: source 2 into
// speaker 1 is element 10. n is the smaller of the device's and the requested channel count.
HRESULT CVxslDeviceCore::buildMainMatrix(uint32_t channels, uint32_t mask) {
    const uint32_t n = std::min(channels, desc.channelCount);
    std::vector<float> m(size_t(channels) * kMainChannels, 0.0f);
    auto at = [&m](uint32_t d, uint32_t s) -> float& { return m[size_t(d) * kMainChannels + s]; };
    constexpr float h = 0.707f;
    // Fold-down to two speakers: centre, side and back channels go in at 0.707, about -3 dB, and
    // channel 3 is left out. Four full-scale channels could add up to 1 + 3 * 0.707 = 3.12 in one
    // speaker.
    auto stereo = [&] {
        at(0, 0) = 1.0f;
        at(0, 2) = at(0, 4) = at(0, 6) = h;
        at(1, 1) = 1.0f;
        at(1, 2) = at(1, 5) = at(1, 7) = h;
    };
    // A layout is used only if both the count and the speaker mask match. Six requested channels
    // on an eight-speaker device give n = 6 with an eight-speaker mask, match nothing and end in
    // the stereo fold-down; the remaining speakers then stay silent.
    if (n == 3 && mask == 0x0B) {
        stereo();
        at(2, 3) = 1.0f;
    } else if (n == 4 && (mask == 0x33 || mask == 0x603)) {
        at(0, 0) = 1.0f;
        at(0, 2) = h;
        at(1, 1) = 1.0f;
        at(1, 2) = h;
        at(2, 4) = at(2, 6) = 1.0f;
        at(3, 5) = at(3, 7) = 1.0f;
    } else if (n == 5 && (mask == 0x37 || mask == 0x607)) {
        at(0, 0) = at(1, 1) = at(2, 2) = 1.0f;
        at(3, 4) = at(3, 6) = 1.0f;
        at(4, 5) = at(4, 7) = 1.0f;
    } else if (n == 6 && (mask == 0x3F || mask == 0x60F)) {
        for (uint32_t c = 0; c < 4; ++c)
            at(c, c) = 1.0f;
        at(4, 4) = at(4, 6) = 1.0f;
        at(5, 5) = at(5, 7) = 1.0f;
    } else if (n == 7 && mask == 0x70F) {
        // Row 4 is left empty on purpose: in this layout it is the back centre speaker, and the
        // main mix has no channel for it.
        for (uint32_t c = 0; c < 4; ++c)
            at(c, c) = 1.0f;
        at(5, 4) = at(5, 6) = 1.0f;
        at(6, 5) = at(6, 7) = 1.0f;
    } else if (n == 8 && mask == 0x63F) {
        // This layout lists the back pair before the side pair.
        for (uint32_t c = 0; c < 4; ++c)
            at(c, c) = 1.0f;
        at(4, 6) = at(5, 7) = 1.0f;
        at(6, 4) = at(7, 5) = 1.0f;
    } else if (n >= 2 && n <= 8) {
        stereo();
    } else {
        return E_FAIL;
    }
    return mainSubmix->SetOutputMatrix(mastering, kMainChannels, channels, m.data());
}

// Builds one reverb voice into the main mix and, if bus 0 exists, a second one into that bus, plus
// the source that feeds both. Whatever was made is destroyed again if a step fails.
HRESULT CVxslDeviceCore::createReverbUnit() {
    CVxslReverbUnit& r = reverbUnit;
    auto makeVoice = [this](IXAudio2SubmixVoice** voice, IXAudio2Voice* destination) -> HRESULT {
        IUnknown* effect = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_AudioReverb, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                      reinterpret_cast<void**>(&effect));
        if (FAILED(hr))
            return hr;
        // The voice takes stereo in and the effect turns it into six channels, so everything
        // behind the effect, the matrix and the channel volumes, counts six.
        XAUDIO2_EFFECT_DESCRIPTOR descriptor{effect, true, 6};
        const XAUDIO2_EFFECT_CHAIN chain{1, &descriptor};
        XAUDIO2_SEND_DESCRIPTOR send{0, destination};
        const XAUDIO2_VOICE_SENDS sends{1, &send};
        hr = engine->CreateSubmixVoice(voice, 2, kRate, 0, kStageReverb, &sends, &chain);
        effect->Release();
        if (FAILED(hr))
            return hr;
        // Six sources per row: reverb channel c goes to mix channel c at full level, and channels
        // 6 and 7 of the destination get nothing.
        float matrix[8 * 6] = {};
        for (uint32_t c = 0; c < 6; ++c)
            matrix[c * 6 + c] = 1.0f;
        return (*voice)->SetOutputMatrix(destination, 6, 8, matrix);
    };
    HRESULT hr = makeVoice(&r.voiceA, mainSubmix);
    if (SUCCEEDED(hr) && buses[0] != nullptr)
        hr = makeVoice(&r.voiceB, buses[0]);
    if (SUCCEEDED(hr))
        hr = applyReverbParameters(0);
    if (SUCCEEDED(hr)) {
        WAVEFORMATEXTENSIBLE format = makeFloatFormat(1, kRate, SPEAKER_FRONT_CENTER);
        XAUDIO2_SEND_DESCRIPTOR pumpSends[2] = {{0, r.voiceA}, {0, r.voiceB}};
        // With no second voice the count is 1, so the null destination in the second entry is not
        // looked at.
        const XAUDIO2_VOICE_SENDS sends{r.voiceB != nullptr ? 2u : 1u, pumpSends};
        hr = engine->CreateSourceVoice(&r.pump, &format.Format, XAUDIO2_VOICE_NOSRC, XAUDIO2_DEFAULT_FREQ_RATIO,
                                       nullptr, &sends, nullptr);
    }
    if (SUCCEEDED(hr)) {
        // An inaudible signal keeps the reverb's input alive.
        for (int i = 0; i < 4800; i += 2) {
            // 1e-5 is -100 dB. The signs alternate from sample to sample, and 4800 samples last a
            // tenth of a second at 48 kHz.
            r.pumpBuffer[i] = 1e-5f;
            r.pumpBuffer[i + 1] = -1e-5f;
        }
        XAUDIO2_BUFFER buffer{};
        buffer.Flags = XAUDIO2_END_OF_STREAM;
        buffer.AudioBytes = sizeof r.pumpBuffer;
        // The engine does not copy sample data, so the buffer is a member and must live as long as
        // the pump plays its endless loop.
        buffer.pAudioData = reinterpret_cast<const uint8_t*>(r.pumpBuffer);
        buffer.LoopCount = XAUDIO2_LOOP_INFINITE;
        hr = r.pump->SubmitSourceBuffer(&buffer);
        if (SUCCEEDED(hr))
            hr = r.pump->Start();
    }
    if (SUCCEEDED(hr)) {
        // Set before the parameters are sent again below, because applyReverbParameters() chooses
        // by this flag: the first call sent the turned-down set, the second sends the real one.
        r.enabled = true;
        const float wet[6] = {r.wetLevel, r.wetLevel, r.wetLevel, r.wetLevel, r.wetLevel, r.wetLevel};
        hr = r.voiceA->SetChannelVolumes(6, wet);
        if (SUCCEEDED(hr) && r.voiceB != nullptr)
            hr = r.voiceB->SetChannelVolumes(6, wet);
        if (SUCCEEDED(hr))
            hr = applyReverbParameters(0);
    }
    if (FAILED(hr)) {
        // The pump goes first because the engine will not destroy a voice that another one still
        // sends to.
        for (IXAudio2Voice** voice : {reinterpret_cast<IXAudio2Voice**>(&r.pump),
                                      reinterpret_cast<IXAudio2Voice**>(&r.voiceB),
                                      reinterpret_cast<IXAudio2Voice**>(&r.voiceA)}) {
            if (*voice != nullptr)
                (*voice)->DestroyVoice();
            *voice = nullptr;
        }
        r.enabled = false;
    }
    return hr;
}

// A disabled reverb stays in the graph and just gets the turned-down parameters. Set 0 takes
// effect at once; with any other number the change waits until the caller commits that set. The
// second voice is not touched if the first one fails.
HRESULT CVxslDeviceCore::applyReverbParameters(uint32_t set) {
    const XAUDIO2FX_REVERB_PARAMETERS& p = reverbUnit.enabled ? reverbUnit.native : kReverbOff;
    HRESULT hr = S_OK;
    if (reverbUnit.voiceA != nullptr)
        hr = reverbUnit.voiceA->SetEffectParameters(0, &p, sizeof p, set);
    if (SUCCEEDED(hr) && reverbUnit.voiceB != nullptr)
        hr = reverbUnit.voiceB->SetEffectParameters(0, &p, sizeof p, set);
    return hr;
}

// Works out all four bands before sending anything, so one bad band leaves the running filter as
// it was. The kept coefficients follow only once the effect has accepted them.
HRESULT CVxslDeviceCore::sendEqualizer(const S_EQ_PARAMS& params) {
    S_PARAM_EQ_FX_PARAMS record;
    for (int b = 0; b < 4; ++b) {
        if (!designEqBand(&record.bands[b], params.bands[b]))
            return E_INVALIDARG;
    }
    const HRESULT hr = mainSubmix->SetEffectParameters(uint32_t(eqIndex), &record, sizeof record);
    if (SUCCEEDED(hr))
        std::memcpy(eqCoeffs, record.bands, sizeof eqCoeffs);
    return hr;
}

// Takes the graph down from the senders to the receivers, as a voice cannot be destroyed while
// another sends to it. Pointers are cleared and tested, so it copes with a half-built graph and
// with being run twice.
void CVxslDeviceCore::releaseVoices() {
    auto destroy = [](auto*& voice) {
        if (voice != nullptr)
            voice->DestroyVoice();
        voice = nullptr;
    };
    destroy(reverbUnit.pump);
    destroy(reverbUnit.voiceB);
    destroy(reverbUnit.voiceA);
    reverbUnit.enabled = false;
    destroy(detectorSubmix);
    for (IXAudio2SubmixVoice*& bus : buses)
        destroy(bus);
    destroy(mainSubmix);
    destroy(mastering);
    eqIndex = preMeterIndex = limiterIndex = postMeterIndex = busMeterIndex = busLimiterIndex = -1;
    if (engine != nullptr) {
        // The callback is taken off the engine before its lock is deleted further down, so that no
        // pass end can use a lock that is gone.
        engine->UnregisterForCallbacks(&callback);
        engine->Release();
        engine = nullptr;
    }
    if (engineFactory != nullptr) {
        engineFactory->Release();
        engineFactory = nullptr;
    }
    callback.deleteLock();
    deviceDetails = XAUDIO2_DEVICE_DETAILS{};
    masteringDetails = XAUDIO2_VOICE_DETAILS{};
}

// Takes the worker lock before the main lock, the same order as in a step, where the job takes the
// main lock inside runOnWorker. Both are entered again by this thread in the calls below, which
// critical sections allow their owner. Afterwards the object is empty and create() may be called
// again.
void CVxslDeviceCore::release() {
    EnterCriticalSection(&worker.lock);
    EnterCriticalSection(&lock);
    for (CVxslStreamChannel*& slot : streamSlots)
        slot = nullptr;
    trackPlayer = nullptr;
    seManager = nullptr;
    runOnWorker(&releaseVoicesJob, this);
    stopWorker();
    LeaveCriticalSection(&lock);
    LeaveCriticalSection(&worker.lock);
}

// ---- step ----

int32_t CVxslDeviceCore::step(uint32_t mask) {
    // A mask of 0 means everything. Bit 0 is the sound-effect manager, bits 8 and up the stream
    // slots, bit 16 the track player and bit 24 the listener: 0x01000100 steps stream slot 0 and
    // the listener. The bus limiters are sent whatever the mask says.
    StepArguments arguments{this, mask == 0 ? 0xFFFFFFFFu : mask};
    return runOnWorker(
        [](void* raw) -> int32_t {
            auto* a = static_cast<StepArguments*>(raw);
            CVxslDeviceCore* core = a->core;
            // The stream players are stepped without the main lock: their control threads take it
            // (for the output sends) while they hold their own lock, which the steps take. The
            // worker lock, held for the whole step, keeps them registered meanwhile: a player
            // unregisters under it. The main lock is therefore left around each player call and
            // taken again for what follows, in the order pre-steps, listener, steps, bus limiters.
            EnterCriticalSection(&core->lock);
            if (core->mastering == nullptr) {
                LeaveCriticalSection(&core->lock);
                return VXSL_E_NOT_READY;
            }
            // The pointers are copied under the lock, because the loop over them further down runs
            // without it.
            CVxslStreamChannel* channels[kStreamSlots] = {};
            for (int i = 0; i < kStreamSlots; ++i)
                if (a->mask & (1u << (8 + i)))
                    channels[i] = core->streamSlots[i];
            CVxslTrackPlayer* tracks = (a->mask & (1u << 16)) ? core->trackPlayer : nullptr;
            if ((a->mask & 1u) && core->seManager != nullptr)
                core->seManager->preStep();
            if (tracks != nullptr) {
                LeaveCriticalSection(&core->lock);
                tracks->preStep();
                EnterCriticalSection(&core->lock);
            }
            if (a->mask & (1u << 24)) {
                // Stored listener values are taken over only if something changed, while the
                // matrix is brought up to date at each step that includes the listener. This comes
                // before the later steps so that they see the new position.
                if (core->listener.dirtyMask != 0) {
                    applyListener(core->listener, &core->listenerContext);
                    core->listener.dirtyMask = 0;
                }
                updateListenerMatrix(&core->listenerContext);
            }
            // The manager is tested afresh, as the lock may have been open for the track player
            // since the first test.
            if ((a->mask & 1u) && core->seManager != nullptr)
                core->seManager->postStep();
            LeaveCriticalSection(&core->lock);
            for (CVxslStreamChannel* channel : channels)
                if (channel != nullptr)
                    channel->step();
            if (tracks != nullptr)
                tracks->step();
            EnterCriticalSection(&core->lock);
            // The lock was open during the player steps, so the device is tested again before its
            // voices are used.
            if (core->mastering != nullptr) {
                // The detector puts its state into the sign: anything without a minus sign means
                // that ducking is on. signbit is used because a comparison with zero could not
                // tell -0.0 from 0.0.
                const bool ducking = !std::signbit(core->detectorOutput.load(std::memory_order_relaxed));
                for (uint32_t j = 0; j < core->desc.busCount; ++j) {
                    if (core->buses[j] == nullptr)
                        continue;
                    const S_BUS_PARAMS& b = core->busParams[j];
                    // Only the first value depends on ducking. If values[0] is 0.5, the bus gets
                    // 0.5 while the detector is open and 1.0 otherwise; values 1 to 4 are sent
                    // unchanged.
                    const S_LIMITER_FX_PARAMS p{ducking ? b.values[0] : 1.0f, b.values[1], b.values[2],
                                                b.values[3], b.values[4]};
                    core->buses[j]->SetEffectParameters(uint32_t(core->busLimiterIndex), &p, sizeof p);
                }
            }
            LeaveCriticalSection(&core->lock);
            return VXSL_OK;
        },
        &arguments);
}

// ---- registration ----

int32_t CVxslDeviceCore::registerStreamChannel(CVxslStreamChannel* channel) {
    // Takes the first free slot and returns its number, which is also its bit in the step mask:
    // slot 2 is bit 10. Slot number and error codes share the return value.
    if (channel == nullptr)
        return VXSL_E_ARGUMENT;
    EnterCriticalSection(&lock);
    int32_t result = VXSL_E_TAKEN;
    if (mastering == nullptr) {
        result = VXSL_E_NOT_READY;
    } else {
        for (int i = 0; i < usableStreamSlots(); ++i) {
            if (streamSlots[i] == nullptr) {
                streamSlots[i] = channel;
                result = i;
                break;
            }
        }
    }
    LeaveCriticalSection(&lock);
    return result;
}

int32_t CVxslDeviceCore::unregisterStreamChannel(CVxslStreamChannel* channel) {
    EnterCriticalSection(&lock);
    int32_t result = VXSL_E_ARGUMENT;
    // The loop goes on after a match, so the channel is removed from whichever slots hold it. A
    // null channel matches nothing, though empty slots are null.
    for (CVxslStreamChannel*& slot : streamSlots) {
        if (slot == channel && channel != nullptr) {
            slot = nullptr;
            result = VXSL_OK;
        }
    }
    LeaveCriticalSection(&lock);
    return result;
}

// There is one manager per device; a second one gets VXSL_E_TAKEN until the first has been
// unregistered.
int32_t CVxslDeviceCore::registerSoundEffectManager(CVxslSeManager* manager) {
    return fillSingleSlot(lock, mastering, seManager, manager);
}

int32_t CVxslDeviceCore::unregisterSoundEffectManager(CVxslSeManager* manager) {
    return emptySingleSlot(lock, seManager, manager);
}

int32_t CVxslDeviceCore::registerTrackPlayer(CVxslTrackPlayer* player) {
    return fillSingleSlot(lock, mastering, trackPlayer, player);
}

int32_t CVxslDeviceCore::unregisterTrackPlayer(CVxslTrackPlayer* player) {
    return emptySingleSlot(lock, trackPlayer, player);
}

// ---- services ----

uint32_t CVxslDeviceCore::nextOperationSet() {
    // Gives out numbers that group engine changes for one commit. 0 means "at once" to the engine
    // and 0xFFFFFFFF marks an invalid set, so both are skipped: after 0xFFFFFFFE comes 1. The
    // atomic counter lets callers on different threads get different numbers.
    for (;;) {
        const uint32_t value = operationSet.fetch_add(1) + 1;
        if (value != 0 && value != 0xFFFFFFFFu)
            return value;
    }
}

// Writes up to three sends, so the array needs room for that many. Kind 2 is the main mix with
// reverb and ducking detector, kind 3 is bus 0 with its own reverb, and kinds 4 to 6 are buses 1
// to 3 without reverb. Any other kind, or a bus that was not created, falls back to the main mix
// with reverb but without the detector.
uint32_t CVxslDeviceCore::getOutputSends(uint32_t kind, XAUDIO2_SEND_DESCRIPTOR* sends) {
    if (sends == nullptr)
        return 0;
    EnterCriticalSection(&lock);
    uint32_t count = 0;
    auto add = [&](IXAudio2Voice* voice) { sends[count++] = {0, voice}; };
    if (kind == 2 && mainSubmix != nullptr) {
        add(mainSubmix);
        add(reverbUnit.voiceA);
        if (detectorSubmix != nullptr)
            add(detectorSubmix);
    } else if (kind == 3 && buses[0] != nullptr) {
        add(buses[0]);
        add(reverbUnit.voiceB);
    } else if (kind >= 4 && kind <= 6 && buses[kind - 3] != nullptr) {
        add(buses[kind - 3]);
    } else {
        add(mainSubmix);
        add(reverbUnit.voiceA);
    }
    LeaveCriticalSection(&lock);
    return count;
}

// The reference is added under the lock, so the engine cannot go away between reading and
// counting. The caller has to release it; null means there is no engine.
IXAudio2* CVxslDeviceCore::getEngine() {
    EnterCriticalSection(&lock);
    IXAudio2* result = engine;
    if (result != nullptr)
        result->AddRef();
    LeaveCriticalSection(&lock);
    return result;
}

// ---- operations ----

namespace {

// The main lock for the scope of an operation.
class CoreLock {
public:
    explicit CoreLock(CRITICAL_SECTION* section) : m_section(section) { EnterCriticalSection(section); }
    ~CoreLock() { LeaveCriticalSection(m_section); }
    // A copy would leave the same lock twice.
    CoreLock(const CoreLock&) = delete;
    CoreLock& operator=(const CoreLock&) = delete;

private:
    CRITICAL_SECTION* m_section;
};

} // namespace

int32_t CVxslDeviceCore::setMasterVolume(float volume) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    // Written as a negation so that NaN is refused along with values outside 0 to 1.
    if (!(volume >= 0.0f && volume <= 1.0f))
        return VXSL_E_ARGUMENT;
    masterVolume = volume;
    // While muted, the new volume is only remembered; setMute(false) sends it later.
    if (!muted && FAILED(mastering->SetVolume(volume)))
        return VXSL_E_FAILED;
    return VXSL_OK;
}

int32_t CVxslDeviceCore::getMasterVolume(float* volume) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (volume == nullptr)
        return VXSL_E_ARGUMENT;
    *volume = masterVolume;
    return VXSL_OK;
}

int32_t CVxslDeviceCore::setMute(bool mute) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    // The remembered volume is not touched, so it can be restored exactly and getMasterVolume()
    // still reports it during a mute.
    muted = mute ? 1 : 0;
    return FAILED(mastering->SetVolume(mute ? 0.0f : masterVolume)) ? VXSL_E_FAILED : VXSL_OK;
}

// Depends on the engine rather than on the mastering voice. The caller can have the raw HRESULT
// beside the library's own status, and with no engine that is CO_E_NOTINITIALIZED.
int32_t CVxslDeviceCore::getDeviceDetails(XAUDIO2_DEVICE_DETAILS* details, HRESULT* result) {
    CoreLock held(&lock);
    const HRESULT hr = engine == nullptr ? CO_E_NOTINITIALIZED : engine->GetDeviceDetails(desc.deviceIndex, details);
    if (result != nullptr)
        *result = hr;
    return SUCCEEDED(hr) ? VXSL_OK : (engine == nullptr ? VXSL_E_NOT_READY : VXSL_E_FAILED);
}

bool CVxslDeviceCore::usesDefaultOutputDevice() {
    CoreLock held(&lock);
    return desc.deviceIndex == 0;
}

HRESULT CVxslDeviceCore::getOutputDeviceDetails(XAUDIO2_DEVICE_DETAILS* details) {
    CoreLock held(&lock);
    if (engine == nullptr)
        return CO_E_NOTINITIALIZED;
    return engine->GetDeviceDetails(desc.deviceIndex, details);
}

// Null parameters just switch the effect. Given parameters are sent before the switch, so the
// limiter does not start with old ones. VXSL_E_MISSING means that the device was created without a
// limiter.
int32_t CVxslDeviceCore::setLimiter(const S_LIMITER_PARAMS* params, bool enable) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (limiterIndex < 0)
        return VXSL_E_MISSING;
    if (params != nullptr) {
        limiter = *params;
        const S_LIMITER_FX_PARAMS p{limiter.values[0], limiter.values[1], limiter.values[2], limiter.values[3],
                                    limiter.values[4]};
        if (FAILED(mainSubmix->SetEffectParameters(uint32_t(limiterIndex), &p, sizeof p)))
            return VXSL_E_FAILED;
    }
    const HRESULT hr = enable ? mainSubmix->EnableEffect(uint32_t(limiterIndex))
                              : mainSubmix->DisableEffect(uint32_t(limiterIndex));
    return FAILED(hr) ? VXSL_E_FAILED : VXSL_OK;
}

int32_t CVxslDeviceCore::enableLimiter(bool enable) { return setLimiter(nullptr, enable); }

// Callers pass the index as noted at creation; -1 stands for a meter that does not exist. On false
// the output arrays are left unwritten, so callers must not read them.
bool CVxslDeviceCore::readMeter(int32_t index, IXAudio2Voice* voice, float* peaks, float* rms) {
    if (index < 0 || voice == nullptr)
        return false;
    S_LEVEL_METER_PARAMS readout;
    if (FAILED(voice->GetEffectParameters(uint32_t(index), &readout, sizeof readout)))
        return false;
    if (peaks != nullptr)
        std::memcpy(peaks, readout.peak, sizeof readout.peak);
    if (rms != nullptr)
        std::memcpy(rms, readout.rms, sizeof readout.rms);
    return true;
}

int32_t CVxslDeviceCore::getLimiter(S_LIMITER_PARAMS* params, float* gain, S_LEVEL_RECORD* levels, bool* enabled) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (limiterIndex < 0)
        return VXSL_E_MISSING;
    if (params != nullptr)
        *params = limiter;
    if (gain != nullptr)
        *gain = limiterGain.load(std::memory_order_relaxed);
    // The levels come from the meter in front of the limiter and show what goes into it, in
    // decibels. A device without meters reports silence and not an error.
    if (levels != nullptr) {
        float peaks[8];
        if (readMeter(preMeterIndex, mainSubmix, peaks, nullptr))
            fillLevels(levels, peaks, true);
        else
            silentLevels(levels);
    }
    if (enabled != nullptr)
        mainSubmix->GetEffectState(uint32_t(limiterIndex), enabled);
    return VXSL_OK;
}

int32_t CVxslDeviceCore::setEqualizer(const S_EQ_PARAMS* params, bool enable) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (eqIndex < 0)
        return VXSL_E_MISSING;
    if (params != nullptr) {
        S_PARAM_EQ_FX_PARAMS record;
        // All bands are designed into a local record first, so a refused band changes neither the
        // effect nor the stored values.
        for (int b = 0; b < 4; ++b)
            if (!designEqBand(&record.bands[b], params->bands[b]))
                return VXSL_E_ARGUMENT;
        if (FAILED(mainSubmix->SetEffectParameters(uint32_t(eqIndex), &record, sizeof record)))
            return VXSL_E_FAILED;
        std::memcpy(eqCoeffs, record.bands, sizeof eqCoeffs);
        // The values are kept as given, before the clamping in designEqBand: a band asked for at
        // 30000 Hz runs at 20000, yet getEqualizer() returns 30000.
        eq = *params;
    }
    const HRESULT hr =
        enable ? mainSubmix->EnableEffect(uint32_t(eqIndex)) : mainSubmix->DisableEffect(uint32_t(eqIndex));
    return FAILED(hr) ? VXSL_E_FAILED : VXSL_OK;
}

int32_t CVxslDeviceCore::getEqualizer(S_EQ_PARAMS* params, bool* enabled) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (eqIndex < 0)
        return VXSL_E_MISSING;
    if (params != nullptr)
        *params = eq;
    if (enabled != nullptr)
        mainSubmix->GetEffectState(uint32_t(eqIndex), enabled);
    return VXSL_OK;
}

// Drives the same effect with free filter types in place of peaking bands. The description is
// stored apart from the one of setEqualizer(), the later of the two calls decides what is heard,
// and the effect is not switched on or off here.
int32_t CVxslDeviceCore::setEqualizerBands(const S_FILTER_DESC* bands) {
    if (bands == nullptr)
        return VXSL_E_ARGUMENT;
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (eqIndex < 0)
        return VXSL_E_MISSING;
    S_PARAM_EQ_FX_PARAMS record;
    for (int b = 0; b < 4; ++b)
        if (!designBiquad(&record.bands[b], bands[b]))
            return VXSL_E_ARGUMENT;
    if (FAILED(mainSubmix->SetEffectParameters(uint32_t(eqIndex), &record, sizeof record)))
        return VXSL_E_FAILED;
    std::memcpy(eqCoeffs, record.bands, sizeof eqCoeffs);
    std::memcpy(eqBands, bands, sizeof eqBands);
    return VXSL_OK;
}

int32_t CVxslDeviceCore::getEqualizerBands(S_FILTER_DESC* bands) {
    if (bands == nullptr)
        return VXSL_E_ARGUMENT;
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (eqIndex < 0)
        return VXSL_E_MISSING;
    std::memcpy(bands, eqBands, sizeof eqBands);
    return VXSL_OK;
}

int32_t CVxslDeviceCore::getLevels(S_LEVEL_RECORD* rmsOut, S_LEVEL_RECORD* peaksOut, bool decibels,
                                   bool resetHold) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (postMeterIndex < 0)
        return VXSL_E_MISSING;
    float peaks[8], rms[8];
    if (!readMeter(postMeterIndex, mainSubmix, peaks, rms))
        return VXSL_E_FAILED;
    float maxima[8];
    for (int c = 0; c < 8; ++c) {
        // The peaks returned are the highest since the last reset. With a held 0.7 and a current
        // 0.4 the caller gets 0.7; resetHold still returns 0.7 this time and then starts again
        // from 0.
        maxima[c] = std::max(peaks[c], heldPeaks[c]);
        heldPeaks[c] = resetHold ? 0.0f : maxima[c];
    }
    if (rmsOut != nullptr)
        fillLevels(rmsOut, rms, decibels);
    if (peaksOut != nullptr)
        fillLevels(peaksOut, maxima, decibels);
    return VXSL_OK;
}

int32_t CVxslDeviceCore::setBus(uint32_t bus, const S_BUS_PARAMS* params) {
    if (bus >= uint32_t(kMaxBuses) || params == nullptr)
        return VXSL_E_ARGUMENT;
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (buses[bus] == nullptr)
        return VXSL_E_MISSING;
    // Only stored here; the next step sends the values to the bus limiter, which is how ducking
    // gets mixed in.
    busParams[bus] = *params;
    return VXSL_OK;
}

int32_t CVxslDeviceCore::getBus(uint32_t bus, S_BUS_PARAMS* params, S_LEVEL_RECORD* peaks) {
    if (bus >= uint32_t(kMaxBuses) || params == nullptr)
        return VXSL_E_ARGUMENT;
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (buses[bus] == nullptr)
        return VXSL_E_MISSING;
    *params = busParams[bus];
    // The last value is an output: it is overwritten with the current gain, whatever setBus()
    // stored in it.
    params->values[5] = busGains[bus].load(std::memory_order_relaxed);
    if (peaks != nullptr) {
        float values[8];
        if (busMeters && readMeter(busMeterIndex, buses[bus], values, nullptr))
            fillLevels(peaks, values, true);
        else
            silentLevels(peaks);
    }
    return VXSL_OK;
}

int32_t CVxslDeviceCore::setDucking(const S_DUCKING_PARAMS* params) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (detectorSubmix == nullptr)
        return VXSL_E_MISSING;
    if (params == nullptr)
        return VXSL_E_ARGUMENT;
    ducking = *params;
    // The detector compares linear levels, so the threshold is converted: -20 dB becomes 0.1 and
    // -6 dB about 0.5. The decibel figure is kept for getDucking().
    const S_LEVEL_DETECTOR_PARAMS p{std::pow(10.0f, params->thresholdDb / 20.0f), params->hold};
    detectorParams[0] = p.threshold;
    detectorParams[1] = p.hold;
    return FAILED(detectorSubmix->SetEffectParameters(0, &p, sizeof p)) ? VXSL_E_FAILED : VXSL_OK;
}

int32_t CVxslDeviceCore::getDucking(S_DUCKING_STATUS* status) {
    if (status == nullptr)
        return VXSL_E_ARGUMENT;
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (detectorSubmix == nullptr)
        return VXSL_E_MISSING;
    // Read once, so that the level and the flag in the result belong together. The magnitude is
    // the level, and the sign is the same flag that step() uses.
    const float output = detectorOutput.load(std::memory_order_relaxed);
    *status = {ducking.thresholdDb, ducking.hold, toDecibels(output), std::signbit(output) ? 0u : 1u};
    return VXSL_OK;
}

int32_t CVxslDeviceCore::setReverb(const S_I3DL2_PARAMS* params, float level) {
    if (params == nullptr)
        return VXSL_E_ARGUMENT;
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (!(level >= 0.0f && level <= 1.0f))
        return VXSL_E_ARGUMENT;
    reverbUnit.native = convertReverb(*params);
    // Parameters and volumes of both voices are collected under one set and take effect together
    // at the commit, so no mix of old and new is heard in between.
    const uint32_t set = nextOperationSet();
    HRESULT hr = applyReverbParameters(set);
    // Full level corresponds to a channel volume of 0.8, so 0.5 gives 0.4. getReverb() returns the
    // level as it was given and not this product.
    const float wet = 0.8f * level;
    const float volumes[6] = {wet, wet, wet, wet, wet, wet};
    for (IXAudio2SubmixVoice* voice : {reverbUnit.voiceA, reverbUnit.voiceB})
        if (SUCCEEDED(hr) && voice != nullptr)
            hr = voice->SetChannelVolumes(6, volumes, set);
    if (SUCCEEDED(hr))
        hr = engine->CommitChanges(set);
    if (FAILED(hr))
        return VXSL_E_FAILED;
    reverbUnit.wetLevel = wet;
    reverb = *params;
    reverbLevel = level;
    return VXSL_OK;
}

int32_t CVxslDeviceCore::getReverb(S_I3DL2_PARAMS* params, float* level) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (params != nullptr)
        *params = reverb;
    if (level != nullptr)
        *level = reverbLevel;
    return VXSL_OK;
}

int32_t CVxslDeviceCore::enableReverb(bool enable) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (reverbUnit.voiceA == nullptr)
        return VXSL_E_MISSING;
    // Changed before the parameters are sent, because applyReverbParameters() picks the real or
    // the turned-down set by it.
    reverbUnit.enabled = enable;
    const uint32_t set = nextOperationSet();
    if (FAILED(applyReverbParameters(set)) || FAILED(engine->CommitChanges(set)))
        return VXSL_E_FAILED;
    return VXSL_OK;
}

int32_t CVxslDeviceCore::setListener(const S_LISTENER* block, uint32_t mask) {
    if (block == nullptr)
        return VXSL_E_ARGUMENT;
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    // A mask without a known bit is a successful call that changes nothing, and the block is not
    // looked at.
    if ((mask & kListenerMask) == 0)
        return VXSL_OK;
    // All selected fields are tested before the first one is stored, so a refused block leaves the
    // listener as it was.
    if (!validListener(*block, mask))
        return VXSL_E_ARGUMENT;
    S_LISTENER& stored = listener;
    if (mask & VXSL_LISTENER_POSITION)
        copy4(stored.position, block->position);
    if (mask & VXSL_LISTENER_VELOCITY)
        copy4(stored.velocity, block->velocity);
    if (mask & VXSL_LISTENER_FRONT)
        copy4(stored.front, block->front);
    if (mask & VXSL_LISTENER_UP)
        copy4(stored.up, block->up);
    if (mask & VXSL_LISTENER_DISTANCE_SCALE)
        stored.distanceScale = block->distanceScale;
    if (mask & VXSL_LISTENER_ROLLOFF)
        stored.rolloffFactor = block->rolloffFactor;
    if (mask & VXSL_LISTENER_DOPPLER)
        stored.dopplerFactor = block->dopplerFactor;
    if (mask & VXSL_LISTENER_PAN_OFFSET) {
        copy4(stored.panOffset, block->panOffset);
        // An explicit offset switches off the automatic one that setPanRadius() turns on;
        // whichever was called last applies.
        stored.autoOffset = 0;
    }
    if (mask & VXSL_LISTENER_PAN_RADIUS)
        stored.panRadius = block->panRadius;
    // Bits add up until a step that includes the listener applies them, so several calls between
    // two steps are taken over together.
    stored.dirtyMask |= mask & kListenerMask;
    return VXSL_OK;
}

// Returns the stored values, including those that no step has applied yet.
int32_t CVxslDeviceCore::getListener(S_LISTENER* out) {
    if (out == nullptr)
        return VXSL_E_ARGUMENT;
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    *out = listener;
    return VXSL_OK;
}

int32_t CVxslDeviceCore::setPanRadius(float radius, float fraction) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    // Same rule for the radius as in validListener: negative, or finite and not too small. The
    // fraction must lie between -1 and 1, and NaN fails both tests.
    if (!(radius < 0.0f || (std::isfinite(radius) && radius >= kSmallestPanRadius)) ||
        !(fraction >= -1.0f && fraction <= 1.0f))
        return VXSL_E_ARGUMENT;
    listener.panRadius = radius;
    listener.offsetFraction = fraction;
    listener.autoOffset = 1;
    listener.dirtyMask |= VXSL_LISTENER_PAN_RADIUS;
    return VXSL_OK;
}

// Works on the listener context directly, without the dirty mask or a wait for the next step. The
// angles are in radians, as in the calls made at creation, and setSpeakerAngles() itself decides
// whether they are valid.
int32_t CVxslDeviceCore::setSpeakerAnglesChecked(float front, float rear) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    return setSpeakerAngles(&listenerContext, front, rear) ? VXSL_OK : VXSL_E_ARGUMENT;
}

int32_t CVxslDeviceCore::getSpeakerAngles(float* front, float* rear) {
    CoreLock held(&lock);
    if (mastering == nullptr)
        return VXSL_E_NOT_READY;
    if (front != nullptr)
        *front = listenerContext.speakerAngles[1];
    if (rear != nullptr)
        *rear = listenerContext.speakerAngles[3];
    return VXSL_OK;
}
