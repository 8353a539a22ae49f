// The sound-effect manager: the thread-safe front of the sound-effect engine. Callers play a
// sound and get a handle id ((generation << 16) | index); changes, pauses and stops only set
// request flags on the handle under the manager's lock, and once a device step the command pass
// applies them to the engine, the engine updates and handles whose sounds ended are recycled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/threads/Threads.h"
#include "vxsl/soundeffects/CSeEngine.h"
#include "vxsl/soundeffects/SeTypes.h"

// Gathers play, change and stop requests from client threads in handles and passes them on to an
// engine that has no lock of its own. A handle sits in the free 2D, free 3D or active list, and
// its id is how later calls find it again. Single-handle setters share one helper that stores a
// value and a request bit, while the mask calls walk the active handles. Bank calls take effect on
// the engine's group and slot table rather than on handles. Memory from the caller must be handed
// to initialize before sounds can play.
class CVxslDeviceCore;

namespace vxsl::impl::se {

// Handle state flags.
enum : uint16_t {
    kSeHandleInUse = 0x80,
    kSeHandleHeld = 0x40,
    kSeHandle3D = 0x20,
    kSeHandlePaused = 0x08,
    kSeHandleStarted = 0x01,
};

// Handle request flags.
enum : uint16_t {
    kSeRequestVolume = 0x0001,
    kSeRequestPitch = 0x0002,
    kSeRequestPan = 0x0004,
    kSeRequestPosition = 0x0008,
    kSeRequestVelocity = 0x0010,
    // Covers two bits, 0x20 and 0x40, so test it with care: a nonzero AND means at least one of
    // them is set, not both.
    kSeRequestDistances = 0x0060,
    kSeRequestCutoff = 0x0080,
    kSeRequestPause = 0x0100,
    kSeRequestResume = 0x0200,
    kSeRequestSend = 0x0400,
    kSeRequestPlay = 0x4000,
    kSeRequestStop = 0x8000,
};

// The links are part of the handle itself, so it can be in just one list at a time and must be
// unlinked before it joins another.
struct CSeHandle {
    CSeHandle* next = nullptr;
    CSeHandle* prev = nullptr;
    uint32_t id = 0;
    uint16_t state = 0;
    // One bit stands for a kind of change, not for each call. If the volume is set to 0.5 and then
    // 0.8 before the next command pass, the engine sees 0.8 only.
    uint16_t requests = 0;
    uint32_t passes = 0;
    // Kept with the stop request because the engine's stop runs later. There, mode 2 with a fade
    // of 500 replaces the sound's own fade-out with 500 ms, while mode 1 stops without a fade.
    int32_t stopMode = 0;
    int32_t stopFade = 0;
    S_SE_PLAY_PARAM param;
};

} // namespace vxsl::impl::se

// No field has a default, so a caller must fill or zero the whole record; a plain local one holds
// indeterminate values.
struct S_SE_PLAY_REQUEST {
    uint8_t group, slot, sound, note;
    float volume;
    float pitch;
    float send;
    int32_t cutoff;
    // Not for pausing alone: the volume, pitch, cutoff and send calls by mask select handles by
    // the same bits.
    uint32_t pauseMask;
    uint8_t routing;
    uint8_t variation;
    int32_t startOffset;
    float pan;
};

struct S_SE_PLAY_REQUEST_3D {
    uint8_t group, slot, sound, note;
    float volume;
    float pitch;
    float send;
    int32_t cutoff;
    uint32_t pauseMask;
    uint8_t routing;
    uint8_t variation;
    int32_t startOffset;
    float position[4];
    float velocity[4];
    float minDistance;
    float maxDistance;
    uint32_t extra[2]; // copied, not used
};

struct S_SE_3D_PARAMS {
    float position[4];
    float velocity[4];
    float minDistance;
    float maxDistance;
};

struct S_SE_HANDLE_INFO {
    uint32_t id;
    uint32_t kind; // 1: 2D, 2: 3D
    uint32_t index;
    uint32_t passes;
    uint8_t group, slot, sound, note;
    float volume;
    float pitch;
    int32_t cutoff;
    uint8_t routing;
    uint8_t variation;
    float pan;
    float position[4];
    float velocity[4];
    float minDistance;
    float maxDistance;
};

class CVxslSeManager {
public:
    // Fits easily in the 16 index bits of an id. Generation 3 at index 5 gives (3 << 16) | 5 =
    // 196613, so a later generation at that index has another id.
    static constexpr uint32_t kMaxHandles = 240;
    using Engine = vxsl::impl::se::CSeEngine;
    using Desc = vxsl::impl::se::S_SE_MANAGER_DESC;

    explicit CVxslSeManager(CVxslDeviceCore* device);
    ~CVxslSeManager();
    CVxslSeManager(const CVxslSeManager&) = delete;
    CVxslSeManager& operator=(const CVxslSeManager&) = delete;

    // Call it with the same description that initialize will get, as the block is the caller's to
    // provide.
    static size_t getMemorySize(const Desc& desc);
    int32_t initialize(const Desc& desc, void* memory);
    void release(bool keepRegistration = false);
    void destroy();
    void getDescription(Desc* out) const;
    int32_t getDeviceSlot() const { return m_slot; }
    int32_t synchronize();

    // ---- banks ----
    // Banks from outside: both payload sizes are given and the bank is checked (-11 with a log
    // line when it fails).
    int32_t loadBank(uint32_t group, uint32_t slot, const void* header, size_t headerBytes, const void* data,
                     size_t dataBytes);
    // The engine gives up with -4 if the slot's voices do not end in time and leaves the bank
    // attached, so the bank's memory must not be freed then.
    int32_t unloadBank(uint32_t group, uint32_t slot);
    int32_t getBankPointers(uint32_t group, uint32_t slot, const void** header, const void** data);
    int32_t getBankHeader(uint32_t group, uint32_t slot, const void** header);
    int32_t getSlotRouting(uint32_t group, uint32_t slot, uint8_t* routing);
    int32_t setSlotRouting(uint32_t group, uint32_t slot, uint8_t routing);
    int32_t getGroupInfo(uint32_t group, vxsl::impl::se::S_GROUP_PARAMS* out);
    int32_t setGroupParams(uint32_t group, const vxsl::impl::se::S_GROUP_PARAMS& params, uint32_t mask);
    int32_t getSoundLength(uint32_t group, uint32_t slot, uint32_t sound, uint8_t unused, int32_t* ms);
    int32_t getSoundInfo(uint32_t group, uint32_t slot, uint32_t sound, uint8_t unused,
                         vxsl::impl::se::S_SOUND_INFO* out);
    int32_t getSoundInfoW(uint32_t group, uint32_t slot, uint32_t sound, uint8_t unused,
                          vxsl::impl::se::S_SOUND_INFO_W* out);
    // Each pair is both input and output: the caller sets the sound number and reads the answer
    // from the same element, where 255 means there is no such sound.
    int32_t querySoundsEndless(uint32_t group, uint32_t slot, vxsl::impl::se::S_SOUND_ENDLESS_QUERY* pairs,
                               uint32_t count);
    int32_t getMasterFadeLevel(float* out);
    int32_t setMasterFade(float level, uint32_t ms);
    int32_t setMute(bool on);

    // ---- the device step ----
    void preStep();
    void postStep();

    // ---- handles ----
    int32_t play2D(uint32_t flags, const S_SE_PLAY_REQUEST& request, uint32_t* id);
    int32_t play3D(uint32_t flags, const S_SE_PLAY_REQUEST_3D& request, uint32_t* id);
    int32_t pauseHandle(uint32_t id);
    int32_t resumeHandle(uint32_t id);
    int32_t stopHandle(uint32_t id, int32_t mode, int32_t fadeMs);
    int32_t releaseHandle(uint32_t id);
    int32_t setHandleVolume(uint32_t id, float volume);
    // Octaves are logarithmic: 0 leaves the pitch alone, 1 doubles the frequency and -1 halves it.
    int32_t setHandlePitch(uint32_t id, float octaves);
    int32_t setHandlePan(uint32_t id, float pan);
    int32_t setHandleCutoff(uint32_t id, int32_t hz);
    int32_t setHandleSend(uint32_t id, float send);
    int32_t setHandlePosition(uint32_t id, float x, float y, float z);
    int32_t setHandleMotion(uint32_t id, float x, float y, float z, float vx, float vy, float vz);
    int32_t setHandle3D(uint32_t id, const S_SE_3D_PARAMS& params, uint32_t mask);
    // 0 not playing, 1 playing, 5 playing and paused; bit 0x2 while the play is pending.
    int32_t getHandleState(uint32_t id, uint32_t* out);
    int32_t getHandleInfo(uint32_t id, S_SE_HANDLE_INFO* out);

    int32_t pauseByMask(uint32_t mask);
    int32_t resumeByMask(uint32_t mask);
    int32_t setVolumeByMask(uint32_t mask, float volume);
    int32_t setPitchByMask(uint32_t mask, float octaves);
    int32_t setCutoffByMask(uint32_t mask, int32_t hz);
    int32_t setSendByMask(uint32_t mask, float send);
    // Takes one bank group number, not a set of bits like the mask calls.
    int32_t stopByGroup(uint32_t group, int32_t mode, int32_t fadeMs);
    int32_t pauseAll();
    int32_t resumeAll();
    int32_t stopAll(int32_t mode, int32_t fadeMs);
    int32_t releaseAll();

    // Begin keeps the manager lock until endEnumeration when it answers 1.
    int32_t beginEnumeration();
    int32_t nextHandle(S_SE_HANDLE_INFO* out);
    // Call it from the thread that began the enumeration, since a critical section belongs to the
    // thread that entered it. Until then, other threads that need the manager lock wait.
    void endEnumeration();

    // ---- inspection ----
    Engine& engine() { return m_engine; }
    uint32_t activeHandles() const { return m_active.count; }
    uint32_t freeHandles2D() const { return m_free2D.count; }
    uint32_t freeHandles3D() const { return m_free3D.count; }

private:
    using Handle = vxsl::impl::se::CSeHandle;
    Handle* findHandle(uint32_t id);
    Handle* takeHandle(bool is3D);
    // Static, so the generation cannot come from a member of this manager.
    static uint32_t newHandleId(uint32_t index);
    void applyHandle(Handle* handle);
    void reclaim();
    void reset();
    void fillInfo(const Handle& handle, S_SE_HANDLE_INFO* out, bool withVariation) const;
    // The change is a plain function pointer and cannot capture, so its argument travels as an
    // untyped pointer. Caller and function must agree on the type behind it, because the compiler
    // cannot check that.
    int32_t withHandle(uint32_t id, uint16_t request, void (*change)(Handle&, const void*), const void* value,
                       bool only3D = false, bool only2D = false);
    template <class Change> void forEachActive(Change change);
    // The active handles whose pause mask shares a bit with mask.
    template <class Change> void forEachInMask(uint32_t mask, Change change);
    void requestPause(Handle& handle);
    void requestResume(Handle& handle);
    void requestStop(Handle& handle, int32_t mode, int32_t fadeMs);
    int32_t bankJob(uint32_t group, uint32_t slot, const void* header, const void* data, bool load);

    CVxslDeviceCore* m_device;
    // Held by value, so its destructor, which shuts the engine down, runs after the body of the
    // manager's destructor.
    Engine m_engine;
    // Mutable so that const methods can enter it too.
    mutable platform::CRITICAL_SECTION m_lock;
    int32_t m_slot = -1;
    Desc m_desc;
    Handle* m_handles = nullptr;
    uint8_t* m_status = nullptr;
    vxsl::impl::se::SeList<Handle> m_free2D;
    vxsl::impl::se::SeList<Handle> m_free3D;
    vxsl::impl::se::SeList<Handle> m_active;
    platform::CRITICAL_SECTION m_enumLock;
    bool m_enumerating = false;
    Handle* m_cursor = nullptr;
    // Tells whether the critical sections exist, since one that was never initialised must not be
    // entered or deleted.
    bool m_locksCreated = false;
};
