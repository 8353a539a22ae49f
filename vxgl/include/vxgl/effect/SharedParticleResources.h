// Resources every effect system of the process shares: the particle lock (a critical section made
// on first use) and the three structured buffers of the graphics-processor particles (1024, 1024
// and 4096 elements). Each is counted by its users; the last release frees it.
#pragma once

#include <cstdint>

namespace vxgl {

class CDX11Buffer;
class CDX11CriticalSection;
class CDX11GraphicsDevice;

inline constexpr uint32_t kSharedParticleBufferCount = 3;
inline constexpr uint32_t kSharedParticleBufferElements[kSharedParticleBufferCount] = {1024, 1024, 4096};
inline constexpr uint32_t kSharedParticleBufferStride = 16;

// The lock, made on first use (null when no engine system exists to make it).
CDX11CriticalSection* acquireSharedParticleLock();
void releaseSharedParticleLock();
// Users of the lock (0 when it does not exist).
int32_t sharedParticleLockUsers();

// Counts one more user; the first creates the three buffers on the device. False (and nothing
// counted) when a buffer cannot be made.
bool acquireSharedParticleBuffers(CDX11GraphicsDevice* device);
void releaseSharedParticleBuffers();
int32_t sharedParticleBufferUsers();
// Buffer i (0..2), or null.
CDX11Buffer* sharedParticleBuffer(uint32_t i);

} // namespace vxgl
