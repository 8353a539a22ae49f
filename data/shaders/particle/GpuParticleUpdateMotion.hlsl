// Update pass 1: the live particles move by their velocity and age by dt; a particle nearer the
// camera than the fade distance lives out this step and no more. KIND is the effect kind: kind 2
// turns its velocity towards its axis of travel, kinds 0 and 1 keep it.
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
    if (!gpuParticleAlive(particle))
        return;
    particle.position += particle.velocity * dt;
    particle.age += dt;
#if KIND == 2
    particle.velocity *= saturate(1.0 - 0.5 * dt);
#endif
    const float viewDepth = dot(float4(particle.position, 1.0), vViewZ);
    if (viewDepth < fFadeParam)
        particle.life = min(particle.life, particle.age + dt);
    storeGpuParticle(ParticleBuffer, i, uint(nMaxParticleNum), particle);
}
