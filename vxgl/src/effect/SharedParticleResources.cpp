// The effect systems' shared particle lock and buffers, which are the effect noise's lock and
// table buffers.
#include "vxgl/effect/SharedParticleResources.h"

#include <atomic>

#include "vxgl/effect/EffectNoise.h"
#include "vxgl/system/CriticalSection.h"

namespace vxgl {

namespace {

// Users of the table buffers counted here: the noise count also goes up for a device that could
// not make the buffers, which this count never holds.
std::atomic<int32_t> g_bufferUsers{0};

bool tableBuffersExist() {
    return getNoisePermutationBuffer() != nullptr && getNoiseValueBuffer() != nullptr &&
           getNoiseVectorBuffer() != nullptr;
}

} // namespace

CDX11CriticalSection* acquireSharedParticleLock() { return acquireNoiseLock() ? getNoiseLock() : nullptr; }

void releaseSharedParticleLock() { releaseNoiseLock(); }

int32_t sharedParticleLockUsers() {
    CDX11CriticalSection* lock = getNoiseLock();
    return lock != nullptr ? int32_t(lock->getRefCount()) : 0;
}

bool acquireSharedParticleBuffers(CDX11GraphicsDevice* device) {
    if (device == nullptr)
        return false;
    acquireNoiseTextures(device);
    if (!tableBuffersExist()) {
        releaseNoiseTextures();
        return false;
    }
    ++g_bufferUsers;
    return true;
}

void releaseSharedParticleBuffers() {
    int32_t users = g_bufferUsers.load();
    do {
        if (users <= 0)
            return;
    } while (!g_bufferUsers.compare_exchange_weak(users, users - 1));
    releaseNoiseTextures();
}

int32_t sharedParticleBufferUsers() { return g_bufferUsers; }

CDX11Buffer* sharedParticleBuffer(uint32_t i) {
    switch (i) {
    case 0:
        return getNoisePermutationBuffer();
    case 1:
        return getNoiseValueBuffer();
    case 2:
        return getNoiseVectorBuffer();
    default:
        return nullptr;
    }
}

} // namespace vxgl
