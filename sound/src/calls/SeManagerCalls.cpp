// The flat calls of the sound-effect manager: creation in caller memory and one forwarder per
// manager operation, each recorded in the call log.
#include <new>

#include "SoundCallSupport.h"
#include "vxsl/calls/SoundCalls.h"

using vxsl::logged;

namespace {

size_t seManagerObjectSize() {
    return (sizeof(CVxslSeManager) + vxsl::kCallerMemoryAlignment - 1) & ~size_t(vxsl::kCallerMemoryAlignment - 1);
}

} // namespace

size_t vxslSeManagerGetMemorySize(const S_SE_MANAGER_DESC* desc) {
    if (desc == nullptr)
        return 0;
    return seManagerObjectSize() + CVxslSeManager::getMemorySize(*desc);
}

int32_t vxslSeManagerCreate(CVxslSeManager** out, CVxslDeviceCore* device, const S_SE_MANAGER_DESC* desc,
                            void* memory, size_t memorySize) {
    constexpr const char* kName = "vxslSeManagerCreate";
    if (out == nullptr)
        return logged(kName, device, {}, VXSL_E_ARGUMENT);
    *out = nullptr;
    if (device == nullptr || desc == nullptr || memory == nullptr || memorySize < vxslSeManagerGetMemorySize(desc) ||
        reinterpret_cast<uintptr_t>(memory) % vxsl::kCallerMemoryAlignment != 0)
        return logged(kName, device, {}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {double(desc->groupCount), double(desc->slotsPerGroup), double(desc->voiceCount),
                                      double(desc->handles2D), double(desc->handles3D)};
    CVxslSeManager* manager = new (memory) CVxslSeManager(device);
    const uintptr_t work = reinterpret_cast<uintptr_t>(memory) + seManagerObjectSize();
    const int32_t status = manager->initialize(*desc, reinterpret_cast<void*>(work));
    if (status != VXSL_OK) {
        manager->release();
        manager->~CVxslSeManager();
        return logged(kName, device, args, status);
    }
    *out = manager;
    return logged(kName, manager, args, VXSL_OK);
}

CVxslSeManager* vxslSeManagerRelease(CVxslSeManager* manager) {
    vxsl::recordSoundCall("vxslSeManagerRelease", manager, {}, 0);
    if (manager == nullptr)
        return nullptr;
    manager->release();
    manager->~CVxslSeManager();
    return manager;
}

CVxslSeManager* vxslSeManagerDestroy(CVxslSeManager* manager) {
    vxsl::recordSoundCall("vxslSeManagerDestroy", manager, {}, 0);
    manager->~CVxslSeManager();
    return manager;
}

// One manager operation: -5 without a manager, else its result, recorded with the arguments.
#define VXSL_SE_CALL(name, call, ...)                                                                            \
    if (manager == nullptr)                                                                                      \
        return logged(name, manager, {__VA_ARGS__}, VXSL_E_ARGUMENT);                                            \
    return logged(name, manager, {__VA_ARGS__}, manager->call)
// A query: not recorded.
#define VXSL_SE_QUERY(call) return manager != nullptr ? manager->call : VXSL_E_ARGUMENT

int32_t vxslSeManagerGetDesc(CVxslSeManager* manager, S_SE_MANAGER_DESC* out) {
    if (manager == nullptr || out == nullptr)
        return VXSL_E_ARGUMENT;
    manager->getDescription(out);
    return VXSL_OK;
}
int32_t vxslSeManagerGetSlot(CVxslSeManager* manager) {
    VXSL_SE_QUERY(getDeviceSlot());
}
int32_t vxslSeManagerLoadBank(CVxslSeManager* manager, uint32_t group, uint32_t slot, const void* header,
                              size_t headerBytes, const void* data, size_t dataBytes) {
    VXSL_SE_CALL("vxslSeManagerLoadBank", loadBank(group, slot, header, headerBytes, data, dataBytes),
                 double(group), double(slot), double(headerBytes), double(dataBytes));
}
int32_t vxslSeManagerUnloadBank(CVxslSeManager* manager, uint32_t group, uint32_t slot) {
    VXSL_SE_CALL("vxslSeManagerUnloadBank", unloadBank(group, slot), double(group), double(slot));
}
int32_t vxslSeManagerGetBankPointers(CVxslSeManager* manager, uint32_t group, uint32_t slot, const void** header,
                                     const void** data) {
    VXSL_SE_QUERY(getBankPointers(group, slot, header, data));
}
int32_t vxslSeManagerGetBankHeader(CVxslSeManager* manager, uint32_t group, uint32_t slot, const void** header) {
    VXSL_SE_QUERY(getBankHeader(group, slot, header));
}
int32_t vxslSeManagerGetSlotRouting(CVxslSeManager* manager, uint32_t group, uint32_t slot, uint8_t* routing) {
    VXSL_SE_QUERY(getSlotRouting(group, slot, routing));
}
int32_t vxslSeManagerSetSlotRouting(CVxslSeManager* manager, uint32_t group, uint32_t slot, uint8_t routing) {
    VXSL_SE_CALL("vxslSeManagerSetSlotRouting", setSlotRouting(group, slot, routing), double(group), double(slot),
                 double(routing));
}
int32_t vxslSeManagerGetGroupInfo(CVxslSeManager* manager, uint32_t group, vxsl::impl::se::S_GROUP_PARAMS* out) {
    VXSL_SE_QUERY(getGroupInfo(group, out));
}
int32_t vxslSeManagerSetGroupParams(CVxslSeManager* manager, uint32_t group,
                                    const vxsl::impl::se::S_GROUP_PARAMS* params, uint32_t mask) {
    if (params == nullptr)
        return logged("vxslSeManagerSetGroupParams", manager, {double(group), double(mask)}, VXSL_E_ARGUMENT);
    VXSL_SE_CALL("vxslSeManagerSetGroupParams", setGroupParams(group, *params, mask), double(group), double(mask));
}
int32_t vxslSeManagerGetSoundLength(CVxslSeManager* manager, uint32_t group, uint32_t slot, uint32_t sound,
                                    uint8_t mask, int32_t* ms) {
    VXSL_SE_QUERY(getSoundLength(group, slot, sound, mask, ms));
}
int32_t vxslSeManagerGetSoundInfo(CVxslSeManager* manager, uint32_t group, uint32_t slot, uint32_t sound,
                                  uint8_t mask, vxsl::impl::se::S_SOUND_INFO* out) {
    VXSL_SE_QUERY(getSoundInfo(group, slot, sound, mask, out));
}
int32_t vxslSeManagerGetSoundInfoW(CVxslSeManager* manager, uint32_t group, uint32_t slot, uint32_t sound,
                                   uint8_t mask, vxsl::impl::se::S_SOUND_INFO_W* out) {
    VXSL_SE_QUERY(getSoundInfoW(group, slot, sound, mask, out));
}
int32_t vxslSeManagerQuerySoundsEndless(CVxslSeManager* manager, uint32_t group, uint32_t slot,
                                        vxsl::impl::se::S_SOUND_ENDLESS_QUERY* pairs, uint32_t count) {
    VXSL_SE_QUERY(querySoundsEndless(group, slot, pairs, count));
}
int32_t vxslSeManagerGetMasterFadeLevel(CVxslSeManager* manager, float* out) {
    VXSL_SE_QUERY(getMasterFadeLevel(out));
}
int32_t vxslSeManagerSetMasterFade(CVxslSeManager* manager, float level, uint32_t ms) {
    VXSL_SE_CALL("vxslSeManagerSetMasterFade", setMasterFade(level, ms), level, double(ms));
}
int32_t vxslSeManagerPlay(CVxslSeManager* manager, uint32_t flags, const S_SE_PLAY_REQUEST* r, uint32_t* id) {
    if (r == nullptr)
        return logged("vxslSeManagerPlay", manager, {double(flags)}, VXSL_E_ARGUMENT);
    VXSL_SE_CALL("vxslSeManagerPlay", play2D(flags, *r, id), double(flags), double(r->group), double(r->slot),
                 double(r->sound), r->volume, r->pitch, r->pan, double(r->pauseMask));
}
int32_t vxslSeManagerPlay3d(CVxslSeManager* manager, uint32_t flags, const S_SE_PLAY_REQUEST_3D* r, uint32_t* id) {
    if (r == nullptr)
        return logged("vxslSeManagerPlay3d", manager, {double(flags)}, VXSL_E_ARGUMENT);
    VXSL_SE_CALL("vxslSeManagerPlay3d", play3D(flags, *r, id), double(flags), double(r->group), double(r->slot),
                 double(r->sound), r->volume, r->pitch, r->position[0], r->position[1], r->position[2],
                 double(r->pauseMask));
}
int32_t vxslSeManagerGetHandleState(CVxslSeManager* manager, uint32_t id, uint32_t* out) {
    VXSL_SE_QUERY(getHandleState(id, out));
}
int32_t vxslSeManagerGetHandleInfo(CVxslSeManager* manager, uint32_t id, S_SE_HANDLE_INFO* out) {
    VXSL_SE_QUERY(getHandleInfo(id, out));
}
int32_t vxslSeManagerPause(CVxslSeManager* manager, uint32_t id) {
    VXSL_SE_CALL("vxslSeManagerPause", pauseHandle(id), double(id));
}
int32_t vxslSeManagerResume(CVxslSeManager* manager, uint32_t id) {
    VXSL_SE_CALL("vxslSeManagerResume", resumeHandle(id), double(id));
}
int32_t vxslSeManagerStop(CVxslSeManager* manager, uint32_t id, int32_t mode, int32_t fadeMs) {
    VXSL_SE_CALL("vxslSeManagerStop", stopHandle(id, mode, fadeMs), double(id), double(mode), double(fadeMs));
}
int32_t vxslSeManagerReleaseHandle(CVxslSeManager* manager, uint32_t id) {
    VXSL_SE_CALL("vxslSeManagerReleaseHandle", releaseHandle(id), double(id));
}
int32_t vxslSeManagerReleaseAllHandles(CVxslSeManager* manager) {
    VXSL_SE_CALL("vxslSeManagerReleaseAllHandles", releaseAll());
}
int32_t vxslSeManagerSetVolume(CVxslSeManager* manager, uint32_t id, float volume) {
    VXSL_SE_CALL("vxslSeManagerSetVolume", setHandleVolume(id, volume), double(id), volume);
}
int32_t vxslSeManagerSetPitch(CVxslSeManager* manager, uint32_t id, float octaves) {
    VXSL_SE_CALL("vxslSeManagerSetPitch", setHandlePitch(id, octaves), double(id), octaves);
}
int32_t vxslSeManagerSetPan(CVxslSeManager* manager, uint32_t id, float pan) {
    VXSL_SE_CALL("vxslSeManagerSetPan", setHandlePan(id, pan), double(id), pan);
}
int32_t vxslSeManagerSetCutoff(CVxslSeManager* manager, uint32_t id, int32_t hz) {
    VXSL_SE_CALL("vxslSeManagerSetCutoff", setHandleCutoff(id, hz), double(id), double(hz));
}
int32_t vxslSeManagerSetSend(CVxslSeManager* manager, uint32_t id, float send) {
    VXSL_SE_CALL("vxslSeManagerSetSend", setHandleSend(id, send), double(id), send);
}
int32_t vxslSeManagerSetPosition(CVxslSeManager* manager, uint32_t id, float x, float y, float z) {
    VXSL_SE_CALL("vxslSeManagerSetPosition", setHandlePosition(id, x, y, z), double(id), x, y, z);
}
int32_t vxslSeManagerSetMotion(CVxslSeManager* manager, uint32_t id, float x, float y, float z, float vx, float vy,
                               float vz) {
    VXSL_SE_CALL("vxslSeManagerSetMotion", setHandleMotion(id, x, y, z, vx, vy, vz), double(id), x, y, z, vx, vy,
                 vz);
}
int32_t vxslSeManagerSet3d(CVxslSeManager* manager, uint32_t id, const S_SE_3D_PARAMS* params, uint32_t mask) {
    if (params == nullptr)
        return logged("vxslSeManagerSet3d", manager, {double(id), double(mask)}, VXSL_E_ARGUMENT);
    VXSL_SE_CALL("vxslSeManagerSet3d", setHandle3D(id, *params, mask), double(id), double(mask));
}
int32_t vxslSeManagerPauseByMask(CVxslSeManager* manager, uint32_t mask) {
    VXSL_SE_CALL("vxslSeManagerPauseByMask", pauseByMask(mask), double(mask));
}
int32_t vxslSeManagerResumeByMask(CVxslSeManager* manager, uint32_t mask) {
    VXSL_SE_CALL("vxslSeManagerResumeByMask", resumeByMask(mask), double(mask));
}
int32_t vxslSeManagerSetVolumeByMask(CVxslSeManager* manager, uint32_t mask, float volume) {
    VXSL_SE_CALL("vxslSeManagerSetVolumeByMask", setVolumeByMask(mask, volume), double(mask), volume);
}
int32_t vxslSeManagerSetPitchByMask(CVxslSeManager* manager, uint32_t mask, float octaves) {
    VXSL_SE_CALL("vxslSeManagerSetPitchByMask", setPitchByMask(mask, octaves), double(mask), octaves);
}
int32_t vxslSeManagerSetCutoffByMask(CVxslSeManager* manager, uint32_t mask, int32_t hz) {
    VXSL_SE_CALL("vxslSeManagerSetCutoffByMask", setCutoffByMask(mask, hz), double(mask), double(hz));
}
int32_t vxslSeManagerSetSendByMask(CVxslSeManager* manager, uint32_t mask, float send) {
    VXSL_SE_CALL("vxslSeManagerSetSendByMask", setSendByMask(mask, send), double(mask), send);
}
int32_t vxslSeManagerStopGroup(CVxslSeManager* manager, uint32_t group, int32_t mode, int32_t fadeMs) {
    VXSL_SE_CALL("vxslSeManagerStopGroup", stopByGroup(group, mode, fadeMs), double(group), double(mode),
                 double(fadeMs));
}
int32_t vxslSeManagerPauseAll(CVxslSeManager* manager) {
    VXSL_SE_CALL("vxslSeManagerPauseAll", pauseAll());
}
int32_t vxslSeManagerResumeAll(CVxslSeManager* manager) {
    VXSL_SE_CALL("vxslSeManagerResumeAll", resumeAll());
}
int32_t vxslSeManagerStopAll(CVxslSeManager* manager, int32_t mode, int32_t fadeMs) {
    VXSL_SE_CALL("vxslSeManagerStopAll", stopAll(mode, fadeMs), double(mode), double(fadeMs));
}
int32_t vxslSeManagerBeginEnumeration(CVxslSeManager* manager) {
    VXSL_SE_QUERY(beginEnumeration());
}
int32_t vxslSeManagerNextHandle(CVxslSeManager* manager, S_SE_HANDLE_INFO* out) {
    VXSL_SE_QUERY(nextHandle(out));
}
int32_t vxslSeManagerEndEnumeration(CVxslSeManager* manager) {
    if (manager == nullptr)
        return VXSL_E_ARGUMENT;
    manager->endEnumeration();
    return VXSL_OK;
}

#undef VXSL_SE_CALL
#undef VXSL_SE_QUERY
