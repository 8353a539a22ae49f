// Other forms of the light propagation injection's vertex program, for the injection benchmark
// (bench/gpu/lpv_injection_bench), drawn with the engine's pixel program and compared with the
// engine's draw by the hash of the volumes they make. The arithmetic is the engine's
// (material/LightInjection.hlsl); what differs is where the map is read from and who places the point:
// - STORAGE_READS: the three map texels read as storage images at the texture slots' bindings (on
//   the software device a texture's texel is fetched through the sampler's long call, a storage
//   image's in one gather);
// - LAYERED: the vertex program writes the point's slice itself and no geometry program runs; a
//   point that lands outside the cascade or carries no light is put outside the clip volume.
[[vk::binding(1)]] cbuffer LightInjectionVertex : register(b1) {
    row_major float4x4 mP2LPV;
    int nRSMWidth;
    int nRSMHeight;
    int nLPV3DWidth;
    int nLPV3DHeight;
    int nLPV3DDepth;
    float fDisplacement;
    int nFace;
    int nArraySlice;
    int nCasLevel;
};

#if defined(STORAGE_READS)
[[vk::binding(16)]] [[spv::format_rgba16f]] RWTexture2D<float4> sRsmFlux : register(t0);
[[vk::binding(17)]] [[spv::format_rgba16f]] RWTexture2D<float4> sRsmNormal : register(t1);
[[vk::binding(18)]] [[spv::format_r32f]] RWTexture2D<float4> sRsmDepth : register(t2);
#define readMap(map, texel) map[texel]
#else
Texture2D sRsmFlux : register(t0);
Texture2D sRsmNormal : register(t1);
Texture2D sRsmDepth : register(t2);
#define readMap(map, texel) map.Load(int3(texel, 0))
#endif

struct InjectionCell {
    float3 flux : COLOR0;
    float3 direction : TEXCOORD0;
    nointerpolation int3 cell : TEXCOORD1;
};

struct InjectionVertex {
    float4 position : SV_Position;
    float3 flux : COLOR0;
    float3 direction : TEXCOORD0;
    float size : PSIZE;
    uint slice : SV_RenderTargetArrayIndex;
};

int3 gridSize() { return max(int3(nLPV3DWidth, nLPV3DHeight, nLPV3DDepth), 1); }

InjectionCell findCell(uint id) {
    const uint width = uint(max(nRSMWidth, 1));
    const uint height = uint(max(nRSMHeight, 1));
    const int2 texel = int2(id % width, id / width);
    const float depth = readMap(sRsmDepth, texel).r;
    const float3 encoded = readMap(sRsmNormal, texel).xyz * 2.0 - 1.0;
    const float length2 = dot(encoded, encoded);
    const float3 normal = length2 > 1e-8 ? encoded * rsqrt(length2) : 0.0;
    const float2 centre = (float2(texel) + 0.5) / float2(width, height);
    const float4 box = mul(float4(centre.x * 2.0 - 1.0, 1.0 - centre.y * 2.0, depth, 1.0), mP2LPV);
    const int3 size = gridSize();
    const float3 at = box.xyz / (box.w != 0.0 ? box.w : 1.0) * float3(size) + normal * (0.5 * fDisplacement);
    const int3 cell = int3(floor(at));
    InjectionCell output;
    output.flux = readMap(sRsmFlux, texel).rgb;
    output.direction = normal;
    const bool lit = any(output.flux != 0.0);
    output.cell = lit && all(at >= 0.0) && all(cell < size) ? cell : int3(-1, -1, -1);
    return output;
}

#if defined(LAYERED)
InjectionVertex vertexMain(uint id : SV_VertexID) {
    const InjectionCell found = findCell(id);
    const int3 size = gridSize();
    const float2 pixel = (float2(found.cell.xy) + 0.5) / float2(size.xy);
    InjectionVertex output;
    output.position = found.cell.x < 0 ? float4(-2.0, -2.0, -2.0, 1.0)
                                       : float4(pixel.x * 2.0 - 1.0, 1.0 - pixel.y * 2.0, 0.5, 1.0);
    output.flux = found.flux;
    output.direction = found.direction;
    output.size = 1.0;
    output.slice = uint(max(nCasLevel, 0) * size.z + max(found.cell.z, 0));
    return output;
}
#else
InjectionCell vertexMain(uint id : SV_VertexID) { return findCell(id); }
#endif
