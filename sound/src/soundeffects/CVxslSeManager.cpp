// The sound-effect manager: handle pools and ids, the requests callers set on handles, the command
// pass that applies them to the engine once a device step, and the recycling of ended handles.
#include "vxsl/soundeffects/CVxslSeManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/system/Debug.h"
#include "vxsl/device/CVxslDeviceCore.h"

using namespace platform;
using namespace vxsl::impl::se;

namespace {

// Hands out handles for sounds and gathers what callers want done with them as request bits, all
// under m_lock. The device step carries the requests out: preStep passes them to the engine,
// postStep updates the engine and recycles handles whose sound has ended. Handles move between the
// two free lists and m_active, and one whose id was given out stays active until it is released.
// Bank changes, master fade, mute, set-up and shutdown run as jobs on the device's worker; these
// calls take worker.lock before m_lock, and new code must keep that order to avoid a deadlock.
constexpr int32_t kSeBadId = -6;
constexpr int32_t kSeNoHandle = -7;
constexpr int32_t kSeBankRefused = -11;
constexpr float kSeMaxSend = 10.0f;
constexpr float kSeMinDistance = 1.17549e-37f;

// One counter for the program: ids of reused handles differ from the ids they had before.
std::atomic<uint32_t> g_seHandleGeneration{1};

bool seFinite3(const float* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}
// NaN fails both comparisons, so it counts as out of range.
bool seInRange(float v, float low, float high) {
    return v >= low && v <= high;
}
// Refuses zero, negative values, infinity and NaN.
bool seDistanceValid(float d) {
    return d >= kSeMinDistance && d <= std::numeric_limits<float>::max();
}

// Holds a critical section for a scope, so early returns unlock too. Two guards in one scope
// unlock in reverse order of their declaration.
class SeLockGuard {
public:
    explicit SeLockGuard(CRITICAL_SECTION* section) : m_section(section) { EnterCriticalSection(section); }
    ~SeLockGuard() { LeaveCriticalSection(m_section); }
    SeLockGuard(const SeLockGuard&) = delete;
    SeLockGuard& operator=(const SeLockGuard&) = delete;

private:
    CRITICAL_SECTION* m_section;
};

// Carries the arguments of a bank call through the single untyped pointer a worker job gets. It
// lives on the caller's stack, so it has to stay in scope until the job has run.
struct SeEngineJob {
    CSeEngine* engine;
    uint32_t group, slot;
    const void* header;
    const void* data;
    bool load;
};

int32_t seBankJob(void* raw) {
    auto* job = static_cast<SeEngineJob*>(raw);
    return job->load ? job->engine->loadBank(job->group, job->slot, job->header, job->data)
                     : job->engine->unloadBank(job->group, job->slot);
}

} // namespace

// ---- life cycle ----

CVxslSeManager::CVxslSeManager(CVxslDeviceCore* device) : m_device(device), m_engine(device) {
    InitializeCriticalSection(&m_lock);
    InitializeCriticalSection(&m_enumLock);
    // Tells destroy that there are locks to delete, so that a second call, such as the
    // destructor's after an explicit one, does nothing.
    m_locksCreated = true;
}

CVxslSeManager::~CVxslSeManager() {
    destroy();
}

// Sizes the one block that initialize divides up: the engine's part, then the handles, then one
// status byte per handle. Both places must agree on this layout.
size_t CVxslSeManager::getMemorySize(const Desc& desc) {
    const size_t handles = size_t(desc.handles2D) + desc.handles3D;
    // Rounded up to a multiple of 4, so five handles take 8 status bytes; the total is rounded up
    // to a multiple of 16 in the same way.
    const size_t status = (handles + 3) & ~size_t(3);
    return (Engine::getMemorySize(desc) + handles * sizeof(Handle) + status + 15) & ~size_t(15);
}

// Builds the engine and the handle pools in the caller's memory, which must stay valid until the
// manager is released or destroyed. It can be called again, since reset first drops the former
// state. A failure after that point leaves the manager empty.
int32_t CVxslSeManager::initialize(const Desc& desc, void* memory) {
    if (m_device == nullptr)
        return VXSL_E_ARGUMENT;
    SeLockGuard worker(&m_device->worker.lock);
    SeLockGuard own(&m_lock);
    // Added in 64 bits, so that two large counts cannot wrap round to a small sum and pass the
    // limit.
    const uint64_t handles = uint64_t(desc.handles2D) + desc.handles3D;
    if (memory == nullptr || desc.groupCount == 0 || desc.slotsPerGroup == 0 ||
        desc.handles2D > kMaxHandles || desc.handles3D > kMaxHandles || handles < 1 || handles > kMaxHandles)
        return VXSL_E_ARGUMENT;
    reset();
    m_desc = desc;
    struct InitJob {
        Engine* engine;
        const Desc* desc;
        void* memory;
    } job{&m_engine, &desc, memory};
    // The lambda captures nothing, so it converts to a plain function pointer; its arguments
    // travel through job.
    const int32_t engineResult = m_device->runOnWorker(
        [](void* raw) -> int32_t {
            auto* j = static_cast<InitJob*>(raw);
            return j->engine->initialize(*j->desc, j->memory);
        },
        &job);
    if (engineResult != 0) {
        reset();
        m_desc = Desc{};
        return engineResult;
    }
    auto* p = static_cast<uint8_t*>(memory) + Engine::getMemorySize(desc);
    // The handles begin right behind the engine's part, so that size must leave them suitably
    // aligned.
    m_handles = reinterpret_cast<Handle*>(p);
    m_status = p + handles * sizeof(Handle);
    std::memset(m_status, 0, handles);
    // Indexes below handles2D belong to the 2D pool and the rest to the 3D pool: with 3 and 2
    // handles, 0 to 2 are 2D and 3 to 4 are 3D. reclaim uses the same split to find the pool a
    // handle goes back to.
    for (uint32_t i = 0; i < handles; ++i) {
        Handle* h = new (&m_handles[i]) Handle();
        h->param.handleIndex = i;
        (i < desc.handles2D ? m_free2D : m_free3D).pushBack(h);
    }
    // Registered last, so the device gets to know the manager once its pools are complete.
    const int32_t registered = m_device->registerSoundEffectManager(this);
    if (registered < 0) {
        reset();
        m_desc = Desc{};
        return registered;
    }
    m_slot = 0;
    return 0;
}

// Shuts the engine down before the handle memory is forgotten. The callers hold both locks, and
// m_device must not be null. With m_handles null, findHandle finds nothing and reclaim returns at
// once.
void CVxslSeManager::reset() {
    m_device->runOnWorker(
        [](void* raw) -> int32_t {
            static_cast<Engine*>(raw)->shutdown();
            return 0;
        },
        &m_engine);
    m_free2D.clear();
    m_free3D.clear();
    m_active.clear();
    m_handles = nullptr;
    m_status = nullptr;
}

// Gives up the engine and the handles but keeps the locks, so initialize may follow. With
// keepRegistration the device goes on knowing this manager.
void CVxslSeManager::release(bool keepRegistration) {
    if (m_device == nullptr)
        return;
    SeLockGuard worker(&m_device->worker.lock);
    SeLockGuard own(&m_lock);
    if (!keepRegistration)
        m_device->unregisterSoundEffectManager(this);
    m_slot = -1;
    reset();
}

void CVxslSeManager::destroy() {
    if (!m_locksCreated)
        return;
    // The guards need a scope of their own: they must have left both critical sections before
    // m_lock is deleted below.
    if (m_device != nullptr) {
        SeLockGuard worker(&m_device->worker.lock);
        SeLockGuard own(&m_lock);
        m_device->unregisterSoundEffectManager(this);
        m_slot = -1;
        reset();
    }
    DeleteCriticalSection(&m_enumLock);
    DeleteCriticalSection(&m_lock);
    m_locksCreated = false;
}

void CVxslSeManager::getDescription(Desc* out) const {
    if (out == nullptr)
        return;
    // initialize rewrites m_desc under the same lock, so the copy cannot mix two descriptions.
    SeLockGuard own(&m_lock);
    *out = m_desc;
}

// Taking the lock is the whole effect: the call returns after another thread that holds it, for
// instance in a device step, has let go.
int32_t CVxslSeManager::synchronize() {
    SeLockGuard own(&m_lock);
    return 0;
}

// ---- banks ----

int32_t CVxslSeManager::bankJob(uint32_t group, uint32_t slot, const void* header, const void* data,
                                bool load) {
    SeLockGuard worker(&m_device->worker.lock);
    SeLockGuard own(&m_lock);
    // Requests still waiting for the command pass must not reach the engine for this slot.
    for (Handle* h = m_active.head; h != nullptr; h = h->next)
        if (h->param.group == (group & 0xFF) && h->param.slot == (slot & 0xFF))
            h->requests = 0;
    // The job may stay on the stack because its result is needed here before the function goes on.
    SeEngineJob job{&m_engine, group, slot, header, data, load};
    const int32_t result = m_device->runOnWorker(&seBankJob, &job);
    // Done on failure as well. Handles whose waiting play was just dropped, or whose sound the
    // unload ended, go back to their pool now instead of at the next postStep.
    reclaim();
    return result;
}

int32_t CVxslSeManager::loadBank(uint32_t group, uint32_t slot, const void* header, size_t headerBytes,
                                 const void* data, size_t dataBytes) {
    if (header == nullptr || data == nullptr)
        return VXSL_E_ARGUMENT;
    std::string reason;
    // Checked before any lock is taken or job is run, so a refused bank leaves the one in the slot
    // alone.
    if (!validateWaveBank(static_cast<const uint8_t*>(header), headerBytes, dataBytes, &reason)) {
        OutputDebugStringA(("sound: wave bank refused for group " + std::to_string(group & 0xFF) + " slot " +
                            std::to_string(slot & 0xFF) + ": " + reason + "\n")
                               .c_str());
        return kSeBankRefused;
    }
    return bankJob(group, slot, header, data, true);
}

int32_t CVxslSeManager::unloadBank(uint32_t group, uint32_t slot) {
    // The pointers are not read when load is false.
    return bankJob(group, slot, nullptr, nullptr, false);
}

int32_t CVxslSeManager::getBankPointers(uint32_t group, uint32_t slot, const void** header,
                                        const void** data) {
    SeLockGuard own(&m_lock);
    return m_engine.getBankPointers(group, slot, header, data);
}

int32_t CVxslSeManager::getBankHeader(uint32_t group, uint32_t slot, const void** header) {
    SeLockGuard own(&m_lock);
    return m_engine.getBankHeader(group, slot, header);
}

int32_t CVxslSeManager::getSlotRouting(uint32_t group, uint32_t slot, uint8_t* routing) {
    SeLockGuard own(&m_lock);
    return m_engine.getSlotRouting(group, slot, routing);
}

int32_t CVxslSeManager::setSlotRouting(uint32_t group, uint32_t slot, uint8_t routing) {
    SeLockGuard own(&m_lock);
    return m_engine.setSlotRouting(group, slot, routing);
}

// A null out gives 0 here without asking the engine, which would answer -5.
int32_t CVxslSeManager::getGroupInfo(uint32_t group, S_GROUP_PARAMS* out) {
    if (out == nullptr)
        return 0;
    SeLockGuard own(&m_lock);
    return m_engine.getGroupInfo(group, out);
}

int32_t CVxslSeManager::setGroupParams(uint32_t group, const S_GROUP_PARAMS& params, uint32_t mask) {
    SeLockGuard own(&m_lock);
    return m_engine.setGroupParams(group, params, mask);
}

int32_t CVxslSeManager::getSoundLength(uint32_t group, uint32_t slot, uint32_t sound, uint8_t unused,
                                       int32_t* ms) {
    SeLockGuard own(&m_lock);
    return m_engine.getSoundLength(group, slot, sound, unused, ms);
}

int32_t CVxslSeManager::getSoundInfo(uint32_t group, uint32_t slot, uint32_t sound, uint8_t unused,
                                     S_SOUND_INFO* out) {
    SeLockGuard own(&m_lock);
    return m_engine.getSoundInfo(group, slot, sound, unused, out);
}

int32_t CVxslSeManager::getSoundInfoW(uint32_t group, uint32_t slot, uint32_t sound, uint8_t unused,
                                      S_SOUND_INFO_W* out) {
    SeLockGuard own(&m_lock);
    return m_engine.getSoundInfoW(group, slot, sound, unused, out);
}

int32_t CVxslSeManager::querySoundsEndless(uint32_t group, uint32_t slot, S_SOUND_ENDLESS_QUERY* pairs,
                                           uint32_t count) {
    SeLockGuard own(&m_lock);
    return m_engine.querySoundsEndless(group, slot, pairs, count);
}

int32_t CVxslSeManager::getMasterFadeLevel(float* out) {
    if (out == nullptr)
        return 0;
    SeLockGuard own(&m_lock);
    *out = m_engine.masterFadeLevel();
    return 0;
}

// Runs on the worker under both locks, unlike the slot and group setters, which write to the
// engine directly under m_lock.
int32_t CVxslSeManager::setMasterFade(float level, uint32_t ms) {
    if (!seInRange(level, 0.0f, 1.0f) || ms > kVxslMaxFadeMs)
        return VXSL_E_ARGUMENT;
    SeLockGuard worker(&m_device->worker.lock);
    SeLockGuard own(&m_lock);
    // Local to the call and passed by address, as in initialize.
    struct Job {
        Engine* engine;
        float level;
        uint32_t ms;
    } job{&m_engine, level, ms};
    return m_device->runOnWorker(
        [](void* raw) -> int32_t {
            auto* j = static_cast<Job*>(raw);
            return j->engine->setMasterFade(j->level, j->ms);
        },
        &job);
}

int32_t CVxslSeManager::setMute(bool on) {
    SeLockGuard worker(&m_device->worker.lock);
    SeLockGuard own(&m_lock);
    struct Job {
        Engine* engine;
        bool on;
    } job{&m_engine, on};
    return m_device->runOnWorker(
        [](void* raw) -> int32_t {
            auto* j = static_cast<Job*>(raw);
            return j->engine->setMute(j->on);
        },
        &job);
}

// ---- the device step ----

void CVxslSeManager::applyHandle(Handle* h) {
    // A waiting play takes everything from h->param, where the setters have already put their
    // values. Separate parameter bits are therefore not sent and are cleared together with the
    // play bit.
    if (h->requests & kSeRequestPlay) {
        // Returning early keeps both bits, so each step comes back here until requestResume clears
        // the pause bit or requestStop clears the play bit.
        if (h->requests & kSeRequestPause)
            return; // the play waits until it is resumed
        // When the engine refuses the sound, the started bit stays clear and the request is not
        // repeated, so reclaim treats the handle as ended.
        const int32_t result = (h->state & kSeHandle3D) ? m_engine.play3D(h->param) : m_engine.play(h->param);
        if (result >= 0)
            h->state |= kSeHandleStarted;
    } else {
        // The low eleven bits are the parameter changes; they go to the engine in one call, before
        // a stop of the same step.
        const uint32_t parameters = h->requests & 0x07FFu;
        if (parameters != 0)
            m_engine.setParams(h->param, parameters);
        if (h->requests & kSeRequestStop)
            m_engine.stop(h->param, uint32_t(h->stopMode), h->stopFade);
    }
    // Cleared so that each request is applied once.
    h->requests = 0;
}

// Sends the requests gathered since the last step. The pass count also grows for handles whose
// play is still paused.
void CVxslSeManager::preStep() {
    SeLockGuard own(&m_lock);
    for (Handle* h = m_active.head; h != nullptr; h = h->next) {
        if (h->requests != 0)
            applyHandle(h);
        ++h->passes;
    }
}

void CVxslSeManager::postStep() {
    SeLockGuard own(&m_lock);
    // The update comes first, so sounds that end in it can free their handles in the same step.
    m_engine.update();
    reclaim();
}

// Moves ended handles back to their free list. The caller must hold m_lock.
void CVxslSeManager::reclaim() {
    if (m_handles == nullptr)
        return;
    const uint32_t count = m_desc.handles2D + m_desc.handles3D;
    // Has the engine report by handle index what is still active; a status of 0 is read below as
    // ended.
    m_engine.markActiveHandles(m_status, count, 0);
    for (Handle* h = m_active.head; h != nullptr;) {
        Handle* following = h->next;
        // A waiting play is not known to the engine yet, so its zero status must not count as an
        // end.
        if (!(h->requests & kSeRequestPlay)) {
            const uint32_t index = h->param.handleIndex;
            if ((h->state & kSeHandleStarted) && m_status[index] != 0) {
                h = following;
                continue;
            }
            // A held handle stays in the active list after its sound has ended, so its owner can
            // still ask for its state, which is then 0. It is recycled after releaseHandle or
            // releaseAll.
            h->state &= uint16_t(~kSeHandleStarted);
            if (!(h->state & kSeHandleHeld)) {
                // With id and state cleared, findHandle refuses the old id from here on.
                h->id = 0;
                h->state = 0;
                h->passes = 0;
                h->requests = 0;
                // Moves a running enumeration on, since this handle's next link will soon belong
                // to the free list.
                if (m_cursor == h)
                    m_cursor = following;
                m_active.remove(h);
                (index < m_desc.handles2D ? m_free2D : m_free3D).pushBack(h);
            }
        }
        h = following;
    }
}

// ---- handles ----

uint32_t CVxslSeManager::newHandleId(uint32_t index) {
    uint32_t g;
    // An id is the low half of the counter above the index: counter 5 and index 3 give 0x00050003.
    // Values whose low half is 0 are skipped, so no id is 0, not even for index 0. The index must
    // fit in 16 bits.
    do {
        // Relaxed order is enough, because the callers need distinct numbers and no ordering of
        // other memory.
        g = g_seHandleGeneration.fetch_add(1, std::memory_order_relaxed);
    } while ((g & 0xFFFFu) == 0);
    return ((g & 0xFFFFu) << 16) | index;
}

CVxslSeManager::Handle* CVxslSeManager::findHandle(uint32_t id) {
    // The low half of the id finds the handle, and comparing the whole id then rejects one from an
    // earlier use. A handle that is playing but not held cannot be reached either. The caller must
    // hold m_lock.
    const uint32_t index = id & 0xFFFFu;
    if (m_handles == nullptr || index >= m_desc.handles2D + m_desc.handles3D)
        return nullptr;
    Handle* h = &m_handles[index];
    if (!(h->state & kSeHandleHeld) || h->id != id)
        return nullptr;
    return h;
}

CVxslSeManager::Handle* CVxslSeManager::takeHandle(bool is3D) {
    // There is no fallback to the other pool. Freed handles join at the back and are taken from
    // the front, which puts off the reuse of an index.
    Handle* h = (is3D ? m_free3D : m_free2D).popFront();
    if (h == nullptr)
        return nullptr;
    m_active.pushBack(h);
    h->id = newHandleId(h->param.handleIndex);
    // Assigned rather than added, which drops all bits of the former use. The handle has no
    // request yet, so the caller must set the play bit before unlocking, or reclaim would take it
    // back.
    h->state = kSeHandleInUse;
    h->passes = 0;
    return h;
}

// Only records the sound; the next preStep starts it. A return of 0 therefore means that a handle
// was free, not that the engine accepted the sound.
int32_t CVxslSeManager::play2D(uint32_t flags, const S_SE_PLAY_REQUEST& r, uint32_t* id) {
    // Without its flag the send value is stored unchecked.
    if ((flags & kSePlaySend) && !seInRange(r.send, 0.0f, kSeMaxSend))
        return VXSL_E_ARGUMENT;
    SeLockGuard own(&m_lock);
    Handle* h = takeHandle(false);
    if (h == nullptr)
        return kSeNoHandle;
    S_SE_PLAY_PARAM& p = h->param;
    // The index ties the handle to its status byte and its pool, so it has to survive the reset of
    // the parameters.
    const uint32_t index = p.handleIndex;
    p = S_SE_PLAY_PARAM{};
    p.handleIndex = index;
    p.group = r.group, p.slot = r.slot, p.sound = r.sound, p.note = r.note;
    p.flags = flags;
    p.volume = r.volume, p.pitch = r.pitch, p.send = r.send, p.cutoff = r.cutoff, p.pauseMask = r.pauseMask;
    p.routing = r.routing, p.variation = r.variation, p.startOffset = r.startOffset, p.pan = r.pan;
    h->requests = uint16_t((h->requests & 0x3CFF) | kSeRequestPlay);
    // Without an id the handle is not held and returns to its pool by itself when the sound ends.
    // With one, the caller must release it, or it stays taken for good.
    if (id != nullptr) {
        *id = h->id;
        h->state |= kSeHandleHeld;
    }
    return 0;
}

int32_t CVxslSeManager::play3D(uint32_t flags, const S_SE_PLAY_REQUEST_3D& r, uint32_t* id) {
    if (!seFinite3(r.position) || !seFinite3(r.velocity))
        return VXSL_E_ARGUMENT;
    // Distances are checked only when the flag announces them, but they are stored in either case.
    if ((flags & kSePlayDistances) &&
        (!seDistanceValid(r.minDistance) || !seDistanceValid(r.maxDistance) || r.maxDistance < r.minDistance))
        return VXSL_E_ARGUMENT;
    if ((flags & kSePlaySend) && !seInRange(r.send, 0.0f, kSeMaxSend))
        return VXSL_E_ARGUMENT;
    SeLockGuard own(&m_lock);
    Handle* h = takeHandle(true);
    if (h == nullptr)
        return kSeNoHandle;
    // This bit makes applyHandle choose the engine's play3D and decides which setters accept the
    // handle.
    h->state |= kSeHandle3D;
    S_SE_PLAY_PARAM& p = h->param;
    const uint32_t index = p.handleIndex;
    p = S_SE_PLAY_PARAM{};
    p.handleIndex = index;
    p.group = r.group, p.slot = r.slot, p.sound = r.sound, p.note = r.note;
    p.flags = flags;
    p.volume = r.volume, p.pitch = r.pitch, p.send = r.send, p.cutoff = r.cutoff, p.pauseMask = r.pauseMask;
    p.routing = r.routing, p.variation = r.variation, p.startOffset = r.startOffset;
    std::copy(r.position, r.position + 4, p.position);
    std::copy(r.velocity, r.velocity + 4, p.velocity);
    p.minDistance = r.minDistance;
    p.maxDistance = r.maxDistance;
    h->requests = uint16_t((h->requests & 0x3CFF) | kSeRequestPlay);
    if (id != nullptr) {
        *id = h->id;
        h->state |= kSeHandleHeld;
    }
    return 0;
}

// Pause and resume cancel each other's request bit, so the later call before a step wins. The
// state bit changes at once, which lets getHandleState show it before the engine has acted.
void CVxslSeManager::requestPause(Handle& h) {
    h.state |= kSeHandlePaused;
    h.requests = uint16_t((h.requests & ~kSeRequestResume) | kSeRequestPause);
}

void CVxslSeManager::requestResume(Handle& h) {
    h.state &= uint16_t(~kSeHandlePaused);
    h.requests = uint16_t((h.requests & ~kSeRequestPause) | kSeRequestResume);
}

// Removes a play that is still waiting, so that sound never starts. A second stop before the step
// replaces the mode and fade of the first.
void CVxslSeManager::requestStop(Handle& h, int32_t mode, int32_t fadeMs) {
    h.requests = uint16_t((h.requests & ~(kSeRequestPlay | kSeRequestStop)) | kSeRequestStop);
    h.stopMode = mode;
    h.stopFade = fadeMs;
}

// Common path of the single-value setters: finds the handle, checks its kind, writes the value and
// marks the request. A handle of the wrong kind gets the same answer as an unknown id.
int32_t CVxslSeManager::withHandle(uint32_t id, uint16_t request, void (*change)(Handle&, const void*),
                                   const void* value, bool only3D, bool only2D) {
    SeLockGuard own(&m_lock);
    Handle* h = findHandle(id);
    if (h == nullptr)
        return kSeBadId;
    const bool is3D = (h->state & kSeHandle3D) != 0;
    if ((only3D && !is3D) || (only2D && is3D))
        return kSeBadId;
    // Called before the function returns, so value may point to the caller's local variables. A
    // play still waiting will start with the new value.
    change(*h, value);
    h->requests |= request;
    return 0;
}

int32_t CVxslSeManager::pauseHandle(uint32_t id) {
    SeLockGuard own(&m_lock);
    Handle* h = findHandle(id);
    if (h == nullptr)
        return kSeBadId;
    requestPause(*h);
    return 0;
}

int32_t CVxslSeManager::resumeHandle(uint32_t id) {
    SeLockGuard own(&m_lock);
    Handle* h = findHandle(id);
    if (h == nullptr)
        return kSeBadId;
    requestResume(*h);
    return 0;
}

int32_t CVxslSeManager::stopHandle(uint32_t id, int32_t mode, int32_t fadeMs) {
    SeLockGuard own(&m_lock);
    Handle* h = findHandle(id);
    if (h == nullptr)
        return kSeBadId;
    requestStop(*h, mode, fadeMs);
    return 0;
}

// Does not stop the sound. The id is invalid at once, and reclaim recycles the handle when the
// sound has ended, or at its next run if it already has.
int32_t CVxslSeManager::releaseHandle(uint32_t id) {
    SeLockGuard own(&m_lock);
    Handle* h = findHandle(id);
    if (h == nullptr)
        return kSeBadId;
    h->state &= uint16_t(~kSeHandleHeld);
    return 0;
}

int32_t CVxslSeManager::setHandleVolume(uint32_t id, float volume) {
    if (!seInRange(volume, 0.0f, 1.0f))
        return VXSL_E_ARGUMENT;
    // The range was tested before locking, so a refused value touches neither the handle nor its
    // requests.
    return withHandle(
        id, kSeRequestVolume,
        [](Handle& h, const void* v) { h.param.volume = *static_cast<const float*>(v); }, &volume);
}

int32_t CVxslSeManager::setHandlePitch(uint32_t id, float octaves) {
    if (!seInRange(octaves, kVxslMinPitch, kVxslMaxPitch))
        return VXSL_E_ARGUMENT;
    return withHandle(
        id, kSeRequestPitch, [](Handle& h, const void* v) { h.param.pitch = *static_cast<const float*>(v); },
        &octaves);
}

int32_t CVxslSeManager::setHandlePan(uint32_t id, float pan) {
    if (!seInRange(pan, -1.0f, 1.0f))
        return VXSL_E_ARGUMENT;
    // The last two arguments limit this to 2D handles; a 3D one gives kSeBadId.
    return withHandle(
        id, kSeRequestPan, [](Handle& h, const void* v) { h.param.pan = *static_cast<const float*>(v); },
        &pan, false, true);
}

int32_t CVxslSeManager::setHandleCutoff(uint32_t id, int32_t hz) {
    if (hz < 0 || hz > int32_t(kVxslMaxCutoffHz))
        return VXSL_E_ARGUMENT;
    return withHandle(
        id, kSeRequestCutoff,
        [](Handle& h, const void* v) { h.param.cutoff = *static_cast<const int32_t*>(v); }, &hz);
}

int32_t CVxslSeManager::setHandleSend(uint32_t id, float send) {
    if (!seInRange(send, 0.0f, kSeMaxSend))
        return VXSL_E_ARGUMENT;
    return withHandle(
        id, kSeRequestSend, [](Handle& h, const void* v) { h.param.send = *static_cast<const float*>(v); },
        &send);
}

int32_t CVxslSeManager::setHandlePosition(uint32_t id, float x, float y, float z) {
    const float position[3] = {x, y, z};
    if (!seFinite3(position))
        return VXSL_E_ARGUMENT;
    // Only three floats are written, so the fourth element keeps the value it got from play3D or
    // setHandle3D.
    return withHandle(
        id, kSeRequestPosition,
        [](Handle& h, const void* v) { std::copy_n(static_cast<const float*>(v), 3, h.param.position); },
        position, true);
}

int32_t CVxslSeManager::setHandleMotion(uint32_t id, float x, float y, float z, float vx, float vy,
                                        float vz) {
    const float motion[6] = {x, y, z, vx, vy, vz};
    if (!seFinite3(motion) || !seFinite3(motion + 3))
        return VXSL_E_ARGUMENT;
    // Both bits are set under one lock, so a step cannot see the new position with the old
    // velocity.
    return withHandle(
        id, kSeRequestPosition | kSeRequestVelocity,
        [](Handle& h, const void* v) {
            const auto* m = static_cast<const float*>(v);
            std::copy_n(m, 3, h.param.position);
            std::copy_n(m + 3, 3, h.param.velocity);
        },
        motion, true);
}

// Mask bit 0x1 selects the position and 0x2 the velocity. The distances need 0x4 and 0x8 together,
// because they are checked as a pair: mask 0x5 changes the position alone and still returns 0.
int32_t CVxslSeManager::setHandle3D(uint32_t id, const S_SE_3D_PARAMS& params, uint32_t mask) {
    if (((mask & 0x1) && !seFinite3(params.position)) || ((mask & 0x2) && !seFinite3(params.velocity)))
        return VXSL_E_ARGUMENT;
    // New distances meet the checks of play3D: a zero, NaN or reversed range would reach the
    // distance gain of the 3D calculation as 0/0 or a negative span.
    if ((mask & 0xC) == 0xC && (!seDistanceValid(params.minDistance) || !seDistanceValid(params.maxDistance) ||
                                params.maxDistance < params.minDistance))
        return VXSL_E_ARGUMENT;
    SeLockGuard own(&m_lock);
    Handle* h = findHandle(id);
    if (h == nullptr || !(h->state & kSeHandle3D))
        return kSeBadId;
    if (mask & 0x1) {
        std::copy(params.position, params.position + 4, h->param.position);
        h->requests |= kSeRequestPosition;
    }
    if (mask & 0x2) {
        std::copy(params.velocity, params.velocity + 4, h->param.velocity);
        h->requests |= kSeRequestVelocity;
    }
    if ((mask & 0xC) == 0xC) {
        h->param.minDistance = params.minDistance;
        h->param.maxDistance = params.maxDistance;
        h->requests |= kSeRequestDistances;
        // A play that has not started yet needs the flag as well, as if play3D had been called
        // with these distances.
        if (h->requests & kSeRequestPlay)
            h->param.flags |= kSePlayDistances;
    }
    return 0;
}

// Gives 3 while the play waits for a step, 1 once started and 0 when ended or refused. A pause
// adds 4 to the first two: pausing right after play2D gives 7, pausing a started sound gives 5.
int32_t CVxslSeManager::getHandleState(uint32_t id, uint32_t* out) {
    if (out == nullptr)
        return VXSL_E_ARGUMENT;
    SeLockGuard own(&m_lock);
    Handle* h = findHandle(id);
    if (h == nullptr)
        return kSeBadId;
    uint32_t value = 0;
    if (h->requests & kSeRequestPlay)
        value = 3;
    else if (h->state & kSeHandleStarted)
        value = 1;
    if (value != 0 && (h->state & kSeHandlePaused))
        value |= 4;
    *out = value;
    return 0;
}

// Reports the values last requested, which the engine may not have received yet. Either the pan or
// the 3D values are filled in, depending on the kind; the others keep their defaults. The caller
// must hold m_lock.
void CVxslSeManager::fillInfo(const Handle& h, S_SE_HANDLE_INFO* out, bool withVariation) const {
    *out = S_SE_HANDLE_INFO{};
    const S_SE_PLAY_PARAM& p = h.param;
    out->id = h.id;
    out->kind = (h.state & kSeHandle3D) ? 2 : 1;
    out->index = p.handleIndex;
    out->passes = h.passes;
    out->group = p.group, out->slot = p.slot, out->sound = p.sound, out->note = p.note;
    out->volume = p.volume;
    out->pitch = p.pitch;
    out->cutoff = p.cutoff;
    out->routing = p.routing;
    if (withVariation)
        out->variation = p.variation;
    if (h.state & kSeHandle3D) {
        std::copy(p.position, p.position + 4, out->position);
        std::copy(p.velocity, p.velocity + 4, out->velocity);
        out->minDistance = p.minDistance;
        out->maxDistance = p.maxDistance;
    } else {
        out->pan = p.pan;
    }
}

int32_t CVxslSeManager::getHandleInfo(uint32_t id, S_SE_HANDLE_INFO* out) {
    SeLockGuard own(&m_lock);
    Handle* h = findHandle(id);
    if (h == nullptr)
        return kSeBadId;
    // Comes after the id check, so a bad id with a null out gives kSeBadId.
    if (out == nullptr)
        return VXSL_E_ARGUMENT;
    fillInfo(*h, out, true);
    return 0;
}

// ---- many handles ----

template <class Change> void CVxslSeManager::forEachActive(Change change) {
    SeLockGuard own(&m_lock);
    // The next link is read after the call, so change must not take the handle out of the list.
    // Handles that nobody holds are visited too.
    for (Handle* h = m_active.head; h != nullptr; h = h->next)
        change(*h);
}

template <class Change> void CVxslSeManager::forEachInMask(uint32_t mask, Change change) {
    forEachActive([&](Handle& h) {
        // One shared bit is enough: a pauseMask of 6 matches mask 2. A sound with pauseMask 0 is
        // not reached by any mask.
        if (h.param.pauseMask & mask)
            change(h);
    });
}

int32_t CVxslSeManager::pauseByMask(uint32_t mask) {
    forEachInMask(mask, [&](Handle& h) { requestPause(h); });
    return 0;
}

int32_t CVxslSeManager::resumeByMask(uint32_t mask) {
    forEachInMask(mask, [&](Handle& h) { requestResume(h); });
    return 0;
}

int32_t CVxslSeManager::setVolumeByMask(uint32_t mask, float volume) {
    if (!seInRange(volume, 0.0f, 1.0f))
        return VXSL_E_ARGUMENT;
    // Sets value and request bit as withHandle does, for all matching handles under one lock, so
    // they change in the same step. A mask that matches nothing still gives 0.
    forEachInMask(mask, [&](Handle& h) {
        h.param.volume = volume;
        h.requests |= kSeRequestVolume;
    });
    return 0;
}

int32_t CVxslSeManager::setPitchByMask(uint32_t mask, float octaves) {
    if (!seInRange(octaves, kVxslMinPitch, kVxslMaxPitch))
        return VXSL_E_ARGUMENT;
    forEachInMask(mask, [&](Handle& h) {
        h.param.pitch = octaves;
        h.requests |= kSeRequestPitch;
    });
    return 0;
}

int32_t CVxslSeManager::setCutoffByMask(uint32_t mask, int32_t hz) {
    if (hz < 0 || hz > int32_t(kVxslMaxCutoffHz))
        return VXSL_E_ARGUMENT;
    forEachInMask(mask, [&](Handle& h) {
        h.param.cutoff = hz;
        h.requests |= kSeRequestCutoff;
    });
    return 0;
}

int32_t CVxslSeManager::setSendByMask(uint32_t mask, float send) {
    if (!seInRange(send, 0.0f, kSeMaxSend))
        return VXSL_E_ARGUMENT;
    forEachInMask(mask, [&](Handle& h) {
        h.param.send = send;
        h.requests |= kSeRequestSend;
    });
    return 0;
}

int32_t CVxslSeManager::stopByGroup(uint32_t group, int32_t mode, int32_t fadeMs) {
    forEachActive([&](Handle& h) {
        // The group is cut to its low byte, so 0x102 means group 2.
        if (h.param.group == (group & 0xFF))
            requestStop(h, mode, fadeMs);
    });
    return 0;
}

int32_t CVxslSeManager::pauseAll() {
    forEachActive([&](Handle& h) { requestPause(h); });
    return 0;
}

int32_t CVxslSeManager::resumeAll() {
    forEachActive([&](Handle& h) { requestResume(h); });
    return 0;
}

// Handles stay held after the stop; their owners still have to release them.
int32_t CVxslSeManager::stopAll(int32_t mode, int32_t fadeMs) {
    forEachActive([&](Handle& h) { requestStop(h, mode, fadeMs); });
    return 0;
}

// Makes every id given out so far invalid while the sounds play on to their end.
int32_t CVxslSeManager::releaseAll() {
    forEachActive([](Handle& h) { h.state &= uint16_t(~kSeHandleHeld); });
    return 0;
}

// ---- enumeration ----

int32_t CVxslSeManager::beginEnumeration() {
    // Taken before m_lock, and in that order only here. It covers the start of an enumeration, not
    // the whole of it.
    EnterCriticalSection(&m_enumLock);
    EnterCriticalSection(&m_lock);
    // On success m_lock stays held after the return, so the list cannot change from another
    // thread, and device steps wait as well. The same thread must call endEnumeration, because a
    // critical section belongs to the thread that entered it. After a 0 nothing is held.
    if (m_active.head != nullptr) {
        m_enumerating = true;
        m_cursor = m_active.head;
        LeaveCriticalSection(&m_enumLock);
        return 1;
    }
    LeaveCriticalSection(&m_lock);
    LeaveCriticalSection(&m_enumLock);
    return 0;
}

// Returns 0 at the end of the list but keeps the lock; endEnumeration is still needed. The
// variation is left out of the result, unlike in getHandleInfo.
int32_t CVxslSeManager::nextHandle(S_SE_HANDLE_INFO* out) {
    if (!m_enumerating || m_cursor == nullptr || out == nullptr)
        return 0;
    fillInfo(*m_cursor, out, false);
    m_cursor = m_cursor->next;
    return 1;
}

void CVxslSeManager::endEnumeration() {
    // Without a running enumeration there is no lock to give back, so the call does nothing.
    if (!m_enumerating)
        return;
    // Cleared while m_lock is still held, since another thread may begin an enumeration as soon as
    // it is free.
    m_enumerating = false;
    m_cursor = nullptr;
    LeaveCriticalSection(&m_lock);
}
