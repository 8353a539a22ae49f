// The controller factory: a CAMERA_C_* id names the controller class a camera runs. Id 7
// (CAMERA_C_BATTLE_BOSS) and ids outside 0..8 name none.
#pragma once

#include <cstdint>
#include <new>

#include "camera/CameraC.h"

class CameraCMgr {
public:
    using Creator = CameraC* (*)();

    virtual ~CameraCMgr() = default;

    // A new controller of the id from the User heap; null for an id without a controller class or
    // when the heap has no room.
    static CameraC* createController(int32_t id);
    // Deletes a controller made by createController (or by a creator).
    static void destroyController(CameraC* controller);
    // Replaces the creator of an id 0..8 other than 7 (tools and tests drive cameras with their
    // own controllers); answers the creator it replaced. Other ids change nothing and answer null.
    static Creator setCreator(int32_t id, Creator creator);

    static constexpr int32_t kControllerIdCount = 9;

    // Makes a T in the User heap; the form a creator takes.
    template <class T> static CameraC* create() {
        return allocate(sizeof(T), [](void* memory) -> CameraC* { return new (memory) T(); });
    }

private:
    static CameraC* allocate(uint64_t size, CameraC* (*construct)(void*));
};
