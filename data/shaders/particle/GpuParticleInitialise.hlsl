// Initialisation: every record of a new particle buffer becomes the element's prototype, dead,
// and the live counter behind the draw arguments is cleared.
#include "GpuParticle.hlsli"

int nMaxParticleNum;
// Byte offset of the counter: capacity x record size + 16.
int nCounterOffset;
uint4 prototype[2];

RWByteAddressBuffer ParticleBuffer : register(u0);

[numthreads(GPU_PARTICLE_THREADS, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    if (nMaxParticleNum <= 0 || i >= uint(nMaxParticleNum) || nCounterOffset < GPU_PARTICLE_COUNTER_AFTER_ARGUMENTS)
        return;
    const uint stride = uint(nCounterOffset - GPU_PARTICLE_COUNTER_AFTER_ARGUMENTS) / uint(nMaxParticleNum) & ~3u;
    if (stride < GPU_PARTICLE_RECORD_BYTES)
        return;
    GpuParticle particle;
    particle.prototype = prototype;
    particle.position = float3(0.0, 0.0, 0.0);
    particle.age = 0.0;
    particle.velocity = float3(0.0, 0.0, 0.0);
    particle.life = 0.0;
    storeGpuParticle(ParticleBuffer, i, uint(nMaxParticleNum), particle);
    if (i == 0)
        ParticleBuffer.Store(uint(nCounterOffset), 0u);
}
