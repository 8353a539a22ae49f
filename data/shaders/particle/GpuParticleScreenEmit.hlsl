// Emission from a screen source: one thread per pixel. A pixel emits with the chance of its
// source colour's brightness times fProbabilityScale; the particle starts where the depth places
// the pixel in the world and takes the next record of the ring the counter walks. KIND is the
// effect kind: kind 2 starts moving upwards, kinds 0 and 1 at rest.
#include "GpuParticle.hlsli"

int nMaxParticleNum;
int nCounterOffset;
// The width in pixels and the pixel count.
int2 vScreenSize;
float2 vRecipScreenSize;
float fProbabilityScale;
int nSourceAddress;
int nFactoryAddress;
int nParticleManagerAddress;
float4x4 matC2W;
int nDepthFormat;
float4 vDDot;
float4 vDPort;
int nRandomNumber;

Texture2D<float4> texSource : register(t1);
SamplerState smplSource : register(s1);
Texture2D<float4> texDepth : register(t2);
SamplerState smplDepth : register(s2);

RWByteAddressBuffer ParticleBuffer : register(u0);

[numthreads(GPU_PARTICLE_THREADS, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    if (vScreenSize.x <= 0 || vScreenSize.y <= 0 || i >= uint(vScreenSize.y) ||
        !gpuParticleWordFits(ParticleBuffer, nCounterOffset))
        return;
    const uint stride = gpuParticleStride(ParticleBuffer, nMaxParticleNum);
    if (stride == 0)
        return;
    const float2 pixel = float2(float(i % uint(vScreenSize.x)), float(i / uint(vScreenSize.x))) + 0.5;
    const float2 uv = pixel * vRecipScreenSize;
    const float3 colour = texSource.SampleLevel(smplSource, uv, 0).rgb;
    const float chance = dot(colour, float3(0.299, 0.587, 0.114)) * fProbabilityScale;
    const uint seed = uint(nRandomNumber) * 65537u + i;
    if (gpuRandom(seed ^ uint(gpuPermute(int(i)))) >= chance)
        return;
    const float2 clip = float2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    const float4 texel = texDepth.SampleLevel(smplDepth, gpuDepthCoordinates(clip, vDPort), 0);
    // The decoded depth as clip depth, through the inverse view-projection.
    const float depth = saturate(gpuDecodeViewDepth(texel, nDepthFormat, vDDot));
    const float4 world = mul(float4(clip, depth, 1.0), matC2W);
    uint previous;
    ParticleBuffer.InterlockedAdd(uint(nCounterOffset), 1u, previous);
    const uint slot = previous % uint(nMaxParticleNum);
    GpuParticle particle = loadGpuParticle(ParticleBuffer, slot, uint(nMaxParticleNum));
    particle.position = abs(world.w) > 1e-20 ? world.xyz / world.w : world.xyz;
#if KIND == 2
    particle.velocity = float3(0.0, 1.0, 0.0);
#else
    particle.velocity = float3(0.0, 0.0, 0.0);
#endif
    particle.age = 0.0;
    particle.life = 0.5 + gpuRandom(seed * 5u + 3u);
    storeGpuParticle(ParticleBuffer, slot, uint(nMaxParticleNum), particle);
}
