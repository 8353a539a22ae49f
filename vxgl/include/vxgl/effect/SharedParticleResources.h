// Resources every effect system of the process shares: the particle lock and the three GPU
// particle buffers. They are the effect noise's own lock and table buffers (EffectNoise.h): the
// lock guards the shared random generator, and the buffers hold the permutation (1,024 bytes), the
// value table (1,024 bytes) and the vector table (4,096 bytes) that the GPU particle programs read
// at texture registers 125 to 127. Each is counted by its users; the last release frees it.
#pragma once

#include <cstdint>

namespace vxgl {

class CDX11CriticalSection;
class CDX11GraphicsDevice;

inline constexpr uint32_t kSharedParticleBufferCount = 3;

// The lock, made on first use (null when no engine system exists to make it).
CDX11CriticalSection* acquireSharedParticleLock();
void releaseSharedParticleLock();

// Counts one more user; the first creates the three table buffers on the device, filled with the
// tables. False (and nothing counted) when a buffer cannot be made.
bool acquireSharedParticleBuffers(CDX11GraphicsDevice* device);
void releaseSharedParticleBuffers();
int32_t sharedParticleBufferUsers();

} // namespace vxgl
