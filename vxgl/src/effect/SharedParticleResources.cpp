// The effect systems' shared particle lock and buffers, which are the effect noise's lock and
// table buffers.
#include "vxgl/effect/SharedParticleResources.h"

#include <atomic>

#include "vxgl/effect/EffectNoise.h"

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

} // namespace vxgl
