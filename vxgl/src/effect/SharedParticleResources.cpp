#include "vxgl/effect/SharedParticleResources.h"

#include "platform/gpu/Gpu.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

struct SharedLock {
    CDX11CriticalSection* section = nullptr;
    int32_t users = 0;
};

struct SharedBuffers {
    CDX11Buffer* buffers[kSharedParticleBufferCount] = {};
    int32_t users = 0;
};

SharedLock& sharedLock() {
    static SharedLock state;
    return state;
}

SharedBuffers& sharedBuffers() {
    static SharedBuffers state;
    return state;
}

void dropBuffers(SharedBuffers& state) {
    for (CDX11Buffer*& buffer : state.buffers) {
        if (buffer != nullptr)
            buffer->release();
        buffer = nullptr;
    }
}

} // namespace

CDX11CriticalSection* acquireSharedParticleLock() {
    CDX11System* system = getSystem();
    if (system == nullptr)
        return nullptr;
    SharedLock& state = sharedLock();
    SystemLockScope scope;
    if (state.section == nullptr) {
        state.section = createCriticalSection(system);
        if (state.section == nullptr)
            return nullptr;
        state.users = 0;
    }
    ++state.users;
    return state.section;
}

void releaseSharedParticleLock() {
    SharedLock& state = sharedLock();
    CDX11CriticalSection* last = nullptr;
    {
        SystemLockScope scope;
        if (state.section == nullptr || state.users <= 0)
            return;
        if (--state.users == 0) {
            last = state.section;
            state.section = nullptr;
        }
    }
    if (last != nullptr)
        last->release();
}

int32_t sharedParticleLockUsers() {
    SystemLockScope scope;
    return sharedLock().section != nullptr ? sharedLock().users : 0;
}

bool acquireSharedParticleBuffers(CDX11GraphicsDevice* device) {
    CDX11CriticalSection* lock = acquireSharedParticleLock();
    if (lock != nullptr)
        lock->enter();
    SharedBuffers& state = sharedBuffers();
    bool acquired = true;
    if (state.users == 0) {
        for (uint32_t i = 0; i < kSharedParticleBufferCount && acquired; ++i) {
            const uint32_t bytes = kSharedParticleBufferElements[i] * kSharedParticleBufferStride;
            state.buffers[i] =
                device != nullptr
                    ? device->createStructuredBuffer(nullptr, bytes, kSharedParticleBufferStride, 0,
                                                     platform::gpu::kBindShaderResource |
                                                         platform::gpu::kBindUnorderedAccess)
                    : nullptr;
            acquired = state.buffers[i] != nullptr;
        }
        if (!acquired)
            dropBuffers(state);
    }
    if (acquired)
        ++state.users;
    if (lock != nullptr) {
        lock->leave();
        releaseSharedParticleLock();
    }
    return acquired;
}

void releaseSharedParticleBuffers() {
    CDX11CriticalSection* lock = acquireSharedParticleLock();
    if (lock != nullptr)
        lock->enter();
    SharedBuffers& state = sharedBuffers();
    if (state.users > 0 && --state.users == 0)
        dropBuffers(state);
    if (lock != nullptr) {
        lock->leave();
        releaseSharedParticleLock();
    }
}

int32_t sharedParticleBufferUsers() {
    return sharedBuffers().users;
}

CDX11Buffer* sharedParticleBuffer(uint32_t i) {
    return i < kSharedParticleBufferCount ? sharedBuffers().buffers[i] : nullptr;
}

} // namespace vxgl
