// The controller factory's table of creators.
#include "camera/CameraCMgr.h"

#include <new>

#include "CameraObjectHeap.h"
#include "camera/CameraCDebug.h"
#include "camera/CameraCFieldMap.h"
#include "camera/CameraCFollow.h"
#include "camera/CameraCManual.h"
#include "camera/CameraCPreset.h"

namespace {

// The controller classes by id; an empty slot makes nothing.
CameraCMgr::Creator g_creators[CameraCMgr::kControllerIdCount] = {
    &CameraCMgr::create<CameraCDebug>,         &CameraCMgr::create<CameraCManual>,
    &CameraCMgr::create<CameraCFollow>,        &CameraCMgr::create<CameraCFollowDir>,
    &CameraCMgr::create<CameraCPreset>,        &CameraCMgr::create<CameraCBattlePlayer>,
    &CameraCMgr::create<CameraCBattlePlayer2>, nullptr,
    &CameraCMgr::create<CameraCFieldMap>,
};

} // namespace

// Takes a raw block from the User heap and has `construct` build the controller in it. When the
// heap is missing or has no room it returns null and `construct` is never called.
CameraC* CameraCMgr::allocate(uint64_t size, CameraC* (*construct)(void*)) {
    vxgl::IMemoryAllocator* heap = getHeapByKind(ambrix::HEAP_KIND_USER);
    if (heap == nullptr)
        return nullptr;
    vxgl::S_ALLOC_TAG tag;
    tag.category = vxgl::ALLOC_CATEGORY_OBJECT;
    void* memory = allocateMemory(size, heap, tag);
    if (memory == nullptr)
        return nullptr;
    return construct(memory);
}

CameraC* CameraCMgr::createController(int32_t id) {
    // The range tests have to stand before the table read, which would otherwise index outside
    // g_creators. The battle boss id is refused whatever its slot holds.
    if (id < 0 || id >= kControllerIdCount || id == CAMERA_C_BATTLE_BOSS || g_creators[id] == nullptr)
        return nullptr;
    return g_creators[id]();
}

void CameraCMgr::destroyController(CameraC* controller) {
    destroyCameraObject(controller);
}

// Hands back the creator it replaces, so a caller can put it back later. A null result can mean
// either a refused id or a slot that was empty, and passing null empties the slot.
CameraCMgr::Creator CameraCMgr::setCreator(int32_t id, Creator creator) {
    if (id < 0 || id >= kControllerIdCount || id == CAMERA_C_BATTLE_BOSS)
        return nullptr;
    Creator previous = g_creators[id];
    g_creators[id] = creator;
    return previous;
}
