// Update pass 3: particles whose age reached their life are retired: they stop where they are
// and their record reads as free (age and life 0) for the next emission. KIND is the effect kind:
// kinds 0, 1 and 2 retire alike.
#include "GpuParticle.hlsli"

int nMaxParticleNum;
float dt;
int nParticleManagerAddress;

RWByteAddressBuffer ParticleBuffer : register(u0);

[numthreads(GPU_PARTICLE_THREADS, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    const uint stride = gpuParticleStride(ParticleBuffer, nMaxParticleNum);
    if (stride == 0 || i >= uint(nMaxParticleNum))
        return;
    GpuParticle particle = loadGpuParticle(ParticleBuffer, i, uint(nMaxParticleNum));
    // A record retired earlier keeps its zeros.
    if (gpuParticleAlive(particle) || (particle.age == 0.0 && particle.life == 0.0))
        return;
    particle.velocity = float3(0.0, 0.0, 0.0);
    particle.age = 0.0;
    particle.life = 0.0;
    storeGpuParticle(ParticleBuffer, i, uint(nMaxParticleNum), particle);
}
