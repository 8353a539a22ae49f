// The update of the linked kinds (KIND 10 or 11): each live particle rides on the main element's
// particle of its ring slot. Where the element follows an owner the parent's motion carries it:
// into the parent's frame, through the parent's velocity, back to the world; fSubDistance is how
// far it may drift from its main particle before it is pulled back (the motion counts as absent
// while matP2W has no 1 in its corner, as before any was written). A particle whose main
// particle died dies with it.
#include "GpuParticle.hlsli"

int nMaxParticleNum;
float dt;
int nParticleManagerAddress;
float4x4 matP2W;
float4x4 matW2P;
float4x4 matVelocity;
float fSubDistance;
int nMaxMainParticleNum;
int nMainParticleManagerAddress;

ByteAddressBuffer MainParticleBuffer : register(t1);
RWByteAddressBuffer ParticleBuffer : register(u0);

[numthreads(GPU_PARTICLE_THREADS, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    const uint stride = gpuParticleStride(ParticleBuffer, nMaxParticleNum);
    const uint mainStride = gpuParticleViewStride(MainParticleBuffer, nMaxMainParticleNum);
    if (stride == 0 || mainStride == 0 || i >= uint(nMaxParticleNum))
        return;
    GpuParticle particle = loadGpuParticle(ParticleBuffer, i, uint(nMaxParticleNum));
    if (!gpuParticleAlive(particle))
        return;
    const GpuParticle main = readGpuParticle(MainParticleBuffer, i % uint(nMaxMainParticleNum), uint(nMaxMainParticleNum));
    if (!gpuParticleAlive(main)) {
        particle.life = particle.age;
        storeGpuParticle(ParticleBuffer, i, uint(nMaxParticleNum), particle);
        return;
    }
    float3 position = particle.position;
    if (matP2W[3][3] == 1.0) {
        const float3 local = mul(float4(position, 1.0), matW2P).xyz;
        const float3 carried = mul(float4(local, 1.0), matVelocity).xyz;
        position = mul(float4(carried, 1.0), matP2W).xyz;
    }
    position += particle.velocity * dt;
    const float3 away = position - main.position;
    const float distance = length(away);
    if (fSubDistance > 0.0 && distance > fSubDistance)
        position = main.position + away * (fSubDistance / distance);
    particle.position = position;
    particle.age += dt;
    storeGpuParticle(ParticleBuffer, i, uint(nMaxParticleNum), particle);
}
