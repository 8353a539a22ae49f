// Screen-space collision: a live particle that moved behind the scene's depth bounces off the
// surface there. Its position goes to clip space and on to the depth texture; the texel's view
// depth against the particle's own tells whether it is behind, and the normal texture's normal
// (view space, packed to 0..1) turned to the world reflects its velocity.
#include "GpuParticle.hlsli"

int nMaxParticleNum;
float dt;
int nParticleManagerAddress;
float4x4 matW2V;
float4x4 matV2W;
float4x4 matW2C;
int nDepthFormat;
float4 vDDot;
float4 vDPort;

Texture2D<float4> texDepth : register(t1);
SamplerState smplDepth : register(s1);
Texture2D<float4> texNormal : register(t2);
SamplerState smplNormal : register(s2);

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
    const float4 clip = mul(float4(particle.position, 1.0), matW2C);
    if (clip.w <= 1e-6 || any(abs(clip.xy) > clip.w))
        return;
    const float2 uv = gpuDepthCoordinates(clip.xy / clip.w, vDPort);
    const float sceneDepth = gpuDecodeViewDepth(texDepth.SampleLevel(smplDepth, uv, 0), nDepthFormat, vDDot);
    const float particleDepth = mul(float4(particle.position, 1.0), matW2V).z;
    if (sceneDepth <= 0.0 || particleDepth <= sceneDepth)
        return;
    const float3 viewNormal = texNormal.SampleLevel(smplNormal, uv, 0).xyz * 2.0 - 1.0;
    const float3 normal = normalize(mul(float4(viewNormal, 0.0), matV2W).xyz + 1e-6);
    const float along = dot(particle.velocity, normal);
    if (along < 0.0)
        particle.velocity -= 2.0 * along * normal;
    particle.position += particle.velocity * dt;
    storeGpuParticle(ParticleBuffer, i, uint(nMaxParticleNum), particle);
}
