// The vertex pass: each particle's six effect vertices (world position, colour, lighting colour,
// texture coordinates) in its own slot of the vertex buffer, and the draw's vertex count raised
// to cover the last live particle in view. A dead particle or one out of view collapses to a point.
// KIND is the effect kind: kind 0 a camera-facing quad, kind 1 a camera-facing quad of the same
// size in both axes, kind 2 a quad stretched along the particle's velocity.
#include "GpuParticle.hlsli"

int nMaxParticleNum;
// Byte offset of the draw arguments behind the records.
int nIndirectOffset;
float4x4 matW2C;
// Half the projection's x and y scales: the clip margin of a unit of size.
float2 vecCameraClipScale;
// The world-to-camera matrix; its first two columns are the camera's right and up.
float4x4 matLookAt;
// Lighting directions packed into bytes (0 to 255 a component) for the shading type: the normal
// and tangent rows, each corner's turned and reflected direction, and the two direction rows. The
// lighting colour takes the first of them that is set; the tangent and the reflected directions
// are not read yet.
int3 clrSpriteNormal;
int3 clrSpriteTangent;
int4 clrSpriteVolumeNormal[4];
int4 clrSpriteVolumeNormal2[4];
int4 clrSpriteDir[2];

RWByteAddressBuffer VertexBuffer : register(u0);
RWByteAddressBuffer ParticleBuffer : register(u1);

static const float kParticleHalfSize = 0.5;

uint packColour(int3 bytes, uint alpha) {
    const uint3 c = uint3(clamp(bytes, 0, 255));
    return alpha << 24 | c.x << 16 | c.y << 8 | c.z;
}

// The lighting colour of corner c: a corner's own direction where the shading set one, else the
// direction rows, else the normal row.
uint lightingColour(uint c) {
    if (any(clrSpriteVolumeNormal[c].xyz != 0))
        return packColour(clrSpriteVolumeNormal[c].xyz, 255u);
    if (any(clrSpriteDir[c & 1].xyz != 0))
        return packColour(clrSpriteDir[c & 1].xyz, 255u);
    return packColour(clrSpriteNormal, 255u);
}

[numthreads(GPU_PARTICLE_VERTEX_THREADS, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    if (nMaxParticleNum <= 0 || i >= uint(nMaxParticleNum) || !gpuParticleWordFits(ParticleBuffer, nIndirectOffset))
        return;
    const uint stride = uint(nIndirectOffset) / uint(nMaxParticleNum) & ~3u;
    const uint vertexBytes = gpuRawBufferBytes(VertexBuffer);
    const uint at = i * GPU_PARTICLE_VERTICES * GPU_PARTICLE_VERTEX_BYTES;
    if (stride < GPU_PARTICLE_RECORD_BYTES || at + GPU_PARTICLE_VERTICES * GPU_PARTICLE_VERTEX_BYTES > vertexBytes)
        return;
    const GpuParticle particle = loadGpuParticle(ParticleBuffer, i, uint(nMaxParticleNum));
    const float4 clip = mul(float4(particle.position, 1.0), matW2C);
    const float2 margin = kParticleHalfSize * vecCameraClipScale * 2.0;
    const bool visible = gpuParticleAlive(particle) && clip.w > 0.0 && all(abs(clip.xy) <= clip.w + margin);

    float3 right = float3(matLookAt[0][0], matLookAt[1][0], matLookAt[2][0]);
    float3 up = float3(matLookAt[0][1], matLookAt[1][1], matLookAt[2][1]);
#if KIND == 2
    if (dot(particle.velocity, particle.velocity) > 1e-12) {
        up = normalize(particle.velocity);
        right = normalize(cross(up, cross(right, up)) + 1e-6);
    }
#endif
#if KIND == 1
    const float2 size = float2(kParticleHalfSize, kParticleHalfSize);
#else
    const float2 size = kParticleHalfSize * float2(1.0, 1.0 + 0.5 * saturate(particle.age));
#endif
    const float fade = particle.life > 0.0 ? saturate(1.0 - particle.age / particle.life) : 0.0;
    const uint colour = packColour(int3(255, 255, 255), uint(fade * 255.0));
    // Two triangles: corners 0 1 2 and 2 1 3 of the square (0, 0) to (1, 1).
    static const uint kCorners[GPU_PARTICLE_VERTICES] = {0, 1, 2, 2, 1, 3};
    for (uint v = 0; v < GPU_PARTICLE_VERTICES; ++v) {
        const uint c = kCorners[v];
        const float2 corner = float2(float(c & 1), float(c >> 1));
        const float2 offset = visible ? (corner * 2.0 - 1.0) * size : float2(0.0, 0.0);
        const float3 position = particle.position + right * offset.x + up * offset.y;
        const uint base = at + v * GPU_PARTICLE_VERTEX_BYTES;
        VertexBuffer.Store4(base, asuint(float4(position, 1.0)));
        VertexBuffer.Store4(base + 16, uint4(colour, lightingColour(c), asuint(corner.x), asuint(1.0 - corner.y)));
    }
    if (visible) {
        uint previous;
        ParticleBuffer.InterlockedMax(uint(nIndirectOffset), (i + 1) * GPU_PARTICLE_VERTICES, previous);
    }
}
