// Update pass 2: the noise field turns the live particles' velocity, and each live particle is
// counted in the effect's live counter. KIND is the effect kind: kind 2 feels the field in the
// horizontal plane only.
#include "GpuParticle.hlsli"

int nMaxParticleNum;
float dt;
int nParticleManagerAddress;

RWByteAddressBuffer ParticleBuffer : register(u0);
RWStructuredBuffer<uint> ParticleCountBuffer : register(u1);

[numthreads(GPU_PARTICLE_THREADS, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    const uint stride = gpuParticleStride(ParticleBuffer, nMaxParticleNum);
    if (stride == 0 || i >= uint(nMaxParticleNum))
        return;
    GpuParticle particle = loadGpuParticle(ParticleBuffer, i, uint(nMaxParticleNum));
    if (!gpuParticleAlive(particle))
        return;
    float3 force = gpuVectorNoise(particle.position) * (0.5 + 0.5 * gpuValueNoise(particle.position));
#if KIND == 2
    force.y = 0.0;
#endif
    particle.velocity += force * dt;
    storeGpuParticle(ParticleBuffer, i, uint(nMaxParticleNum), particle);
    InterlockedAdd(ParticleCountBuffer[0], 1u);
}
