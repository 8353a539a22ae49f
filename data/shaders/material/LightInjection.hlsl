// The light propagation volume's injection: the vertex program places each reflective shadow-map
// texel (one point a vertex id) in the volume from the flux, normal and depth maps at t0-t2; the
// pixel program scales the flux it carries.
cbuffer LightInjectionVertex : register(b1) {
    row_major float4x4 mP2LPV;
    int nRSMWidth;
    int nRSMHeight;
    int nLPV3DWidth;
    int nLPV3DHeight;
    int nLPV3DDepth;
    float fDisplacement;
    int nFace;
    int nArraySlice;
};

cbuffer LightInjectionPixel : register(b2) {
    float fFluxScale;
    float fScatterInjection;
};

Texture2D sRsmFlux : register(t0);
Texture2D sRsmNormal : register(t1);
Texture2D sRsmDepth : register(t2);

struct InjectionPoint {
    float4 position : SV_Position;
    float4 flux : COLOR0;
};

// A point is one pixel wide: the size is written for rasterizers that read it from the program.
struct InjectionVertex {
    float4 position : SV_Position;
    float4 flux : COLOR0;
    float size : PSIZE;
};

InjectionVertex vertexMain(uint id : SV_VertexID) {
    const uint width = uint(max(nRSMWidth, 1));
    const int3 texel = int3(id % width, id / width, 0);
    const float depth = sRsmDepth.Load(texel).r;
    const float3 normal = sRsmNormal.Load(texel).xyz * 2.0 - 1.0;
    const float2 ndc = (float2(texel.xy) + 0.5) / float2(width, max(nRSMHeight, 1)) * 2.0 - 1.0;
    const float4 volume = mul(float4(ndc, depth, 1.0), mP2LPV);
    const float3 cell = volume.xyz / volume.w + normal * fDisplacement;
    // The slices of the volume lie side by side in the target, one face or array slice apart.
    const float slices = float(max(nLPV3DDepth, 1));
    const float slice = floor(saturate(cell.z) * slices) + float(nFace + nArraySlice);
    const float2 size = float2(max(nLPV3DWidth, 1), max(nLPV3DHeight, 1));
    InjectionVertex output;
    output.position = float4((floor(cell.xy * size) + 0.5) / size * 2.0 - 1.0, slice / slices, 1.0);
    output.flux = sRsmFlux.Load(texel);
    output.size = 1.0;
    return output;
}

float4 pixelMain(InjectionPoint input) : SV_Target0 {
    return input.flux * fFluxScale * (1.0 + fScatterInjection);
}
