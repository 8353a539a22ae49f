// The lights of the linked kinds (KIND 10 or 11): one light per particle of the element, at
// nStartIndex + its index in the four light buffers. A live particle whose main particle lives
// lights as a sphere around its position; any other writes a light of radius 0. The attribute
// type is nAttType; the extra attributes are the nExAttrNum bits set in nExAttrFlags, in bit
// order; the scattering takes vScatterAttr and the occlusion rate.
#include "GpuParticle.hlsli"

int nMaxParticleNum;
int nParticleManagerAddress;
int nMaxMainParticleNum;
int nMainParticleManagerAddress;
uint nExAttrFlags;
int nExAttrNum;
int nAttType;
float fOccRate;
float2 vScatterAttr;
int nStartIndex;

struct GpuParticleLightAttribute {
    float3 colour;
    uint type;
};

// Position and radius, for the light culling.
RWStructuredBuffer<float4> LightCullingBuffer : register(u0);
RWStructuredBuffer<GpuParticleLightAttribute> LightAttributeBuffer : register(u1);
RWStructuredBuffer<float4> LightExAttributeBuffer : register(u2);
RWStructuredBuffer<float4> ScatterAttributeBuffer : register(u3);
ByteAddressBuffer ParticleBuffer : register(t1);
ByteAddressBuffer MainParticleBuffer : register(t2);

static const float kLightRadius = 1.0;

[numthreads(GPU_PARTICLE_THREADS, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    const uint stride = gpuParticleViewStride(ParticleBuffer, nMaxParticleNum);
    const uint mainStride = gpuParticleViewStride(MainParticleBuffer, nMaxMainParticleNum);
    if (stride == 0 || mainStride == 0 || i >= uint(nMaxParticleNum) || nStartIndex < 0)
        return;
    const GpuParticle particle = readGpuParticle(ParticleBuffer, i, uint(nMaxParticleNum));
    const GpuParticle main = readGpuParticle(MainParticleBuffer, i % uint(nMaxMainParticleNum), uint(nMaxMainParticleNum));
    const bool lit = gpuParticleAlive(particle) && gpuParticleAlive(main);
    const float strength = lit && particle.life > 0.0 ? saturate(1.0 - particle.age / particle.life) : 0.0;
    const uint light = uint(nStartIndex) + i;
    // Each buffer takes what fits of it.
    uint lights, extraCount, scatterCount, elementBytes;
    LightCullingBuffer.GetDimensions(lights, elementBytes);
    if (light >= lights)
        return;
    LightCullingBuffer[light] = float4(particle.position, lit ? kLightRadius : 0.0);
    GpuParticleLightAttribute attribute;
    attribute.colour = float3(strength, strength, strength) * (1.0 - fOccRate);
    attribute.type = uint(nAttType);
    LightAttributeBuffer.GetDimensions(lights, elementBytes);
    if (light < lights)
        LightAttributeBuffer[light] = attribute;
    const uint extras = uint(clamp(nExAttrNum, 0, 32));
    LightExAttributeBuffer.GetDimensions(extraCount, elementBytes);
    uint k = 0;
    for (uint bit = 0; bit < 32 && k < extras; ++bit) {
        if ((nExAttrFlags >> bit & 1u) == 0)
            continue;
        // Extra attribute `bit`: the particle's velocity with the bit number, for the lights that
        // ask for it.
        if (light * extras + k < extraCount)
            LightExAttributeBuffer[light * extras + k] = float4(particle.velocity, float(bit));
        ++k;
    }
    ScatterAttributeBuffer.GetDimensions(scatterCount, elementBytes);
    if (light >= scatterCount)
        return;
#if KIND == 11
    ScatterAttributeBuffer[light] = float4(vScatterAttr, fOccRate, strength);
#else
    ScatterAttributeBuffer[light] = float4(vScatterAttr, fOccRate, lit ? 1.0 : 0.0);
#endif
}
