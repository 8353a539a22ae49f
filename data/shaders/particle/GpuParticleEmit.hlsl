// Emission: nCreateNum new particles from nStartIndex on along the ring of records, each with a
// random direction and life. KIND is the effect kind: kinds 0 and 1 (camera-facing quads) spray
// over the sphere, kind 2 (boxes along their axes) upwards. LINKED (kinds 10 and 11): the ring
// walks the main element's capacity, each slot emits with the chance fProbability from the main
// particle it sits on, and every particle emitted is counted at nCounterOffset.
#include "GpuParticle.hlsli"

int nMaxParticleNum;
int nCreateNum;
int nStartIndex;
// Byte addresses in the block copy (t0) of the emission source, the spawner and the element.
int nSourceAddress;
int nFactoryAddress;
int nParticleManagerAddress;
int nRandomNumber;
#ifdef LINKED
int nMaxMainParticleNum;
int nMainParticleManagerAddress;
int nCounterOffset;
float fProbability;

ByteAddressBuffer MainParticleBuffer : register(t1);
#endif

RWByteAddressBuffer ParticleBuffer : register(u0);

[numthreads(GPU_PARTICLE_THREADS, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    if (nCreateNum <= 0 || i >= uint(nCreateNum) || nStartIndex < 0)
        return;
    const uint stride = gpuParticleStride(ParticleBuffer, nMaxParticleNum);
    if (stride == 0)
        return;
    const uint seed = uint(nRandomNumber) * 65537u + i;
    // Three draws of the permuted random source per particle.
    const float u = gpuRandom(seed ^ uint(gpuPermute(int(i))));
    const float v = gpuRandom(seed * 3u + 1u);
    const float w = gpuRandom(seed * 7u + 2u);
#ifdef LINKED
    if (nMaxMainParticleNum <= 0 || w >= fProbability || !gpuParticleWordFits(ParticleBuffer, nCounterOffset))
        return;
    const uint ring = uint(nStartIndex) + i;
    const uint mainStride = gpuParticleViewStride(MainParticleBuffer, nMaxMainParticleNum);
    if (mainStride == 0)
        return;
    const GpuParticle main = readGpuParticle(MainParticleBuffer, ring % uint(nMaxMainParticleNum), uint(nMaxMainParticleNum));
    if (!gpuParticleAlive(main))
        return;
    const uint slot = ring % uint(nMaxMainParticleNum) % uint(nMaxParticleNum);
#else
    const uint slot = (uint(nStartIndex) + i) % uint(nMaxParticleNum);
#endif
    GpuParticle particle = loadGpuParticle(ParticleBuffer, slot, uint(nMaxParticleNum));
#ifdef LINKED
    particle.position = main.position;
    particle.velocity = main.velocity + gpuSphereDirection(u, v) * 0.25;
#elif KIND == 2
    particle.position = float3(0.0, 0.0, 0.0);
    particle.velocity = normalize(float3(u - 0.5, 2.0, v - 0.5));
#else
    particle.position = float3(0.0, 0.0, 0.0);
    particle.velocity = gpuSphereDirection(u, v);
#endif
    particle.age = 0.0;
    particle.life = 0.5 + w;
    storeGpuParticle(ParticleBuffer, slot, uint(nMaxParticleNum), particle);
#ifdef LINKED
    uint previous;
    ParticleBuffer.InterlockedAdd(uint(nCounterOffset), 1u, previous);
#endif
}
