// The light propagation volume's injection. The draw has one point per reflective shadow-map texel
// (its vertex id) and three targets bound: the red, green and blue volumes, each attached as the
// array of its depth slices (the cascades stacked along z).
//
// The vertex program reads the texel's flux, normal and depth (t0-t2), turns the texel's clip
// position back through mP2LPV into the cascade's box ([0, 1] on each axis), moves it half a cell
// times fDisplacement along its normal and finds the cell it lands in. The geometry program drops
// a point whose cell lies outside the cascade or that carries no light, and puts the others on the
// centre of their cell: x and y on the slice's pixel, the slice (the cascade's first slice plus the
// cell's z) as the point's layer.
//
// Each target takes the two-band spherical harmonics of the light the texel sends out as a
// diffuse surface of its flux: the clamped cosine lobe around the normal over pi, whose
// coefficients are (1 / (2 sqrt(pi)), n / sqrt(3 pi)) for unit flux, stored as (band 0, x, y, z).
// The colour channel's flux times fFluxScale scales them. fScatterInjection (0 to 1) spreads that
// share of the light evenly in every direction: a flux-keeping blend towards the even sphere, which
// has the same band 0, so only the directional band shrinks.
//
// nFace and nArraySlice choose the face or slice of a cube or array map; the maps read here are
// two-dimensional, so neither applies.
#if defined(GEOMETRY)
cbuffer LightInjectionGeometry : register(b1) {
    int nLPV3DWidth;
    int nLPV3DHeight;
    int nLPV3DDepth;
    int nCasLevel;
};
#else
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
#endif

cbuffer LightInjectionPixel : register(b2) {
    float fFluxScale;
    float fScatterInjection;
};

Texture2D sRsmFlux : register(t0);
Texture2D sRsmNormal : register(t1);
Texture2D sRsmDepth : register(t2);

static const float kBandZero = 0.282094792; // 1 / (2 sqrt(pi))
static const float kBandOne = 0.325735008;  // 1 / sqrt(3 pi)

// A texel's light and the cell it lands in (x below 0 when it lies outside the cascade).
struct InjectionCell {
    float3 flux : COLOR0;
    float3 direction : TEXCOORD0;
    nointerpolation int3 cell : TEXCOORD1;
};

struct InjectionPoint {
    float4 position : SV_Position;
    float3 flux : COLOR0;
    float3 direction : TEXCOORD0;
};

// A point is one pixel wide: the size is written for rasterizers that read it from the program.
struct InjectionVertex {
    float4 position : SV_Position;
    float3 flux : COLOR0;
    float3 direction : TEXCOORD0;
    float size : PSIZE;
    uint slice : SV_RenderTargetArrayIndex;
};

struct InjectionTargets {
    float4 red : SV_Target0;
    float4 green : SV_Target1;
    float4 blue : SV_Target2;
};

int3 gridSize() { return max(int3(nLPV3DWidth, nLPV3DHeight, nLPV3DDepth), 1); }

#if !defined(GEOMETRY)
InjectionCell vertexMain(uint id : SV_VertexID) {
    const uint width = uint(max(nRSMWidth, 1));
    const uint height = uint(max(nRSMHeight, 1));
    const int3 texel = int3(id % width, id / width, 0);
    const float depth = sRsmDepth.Load(texel).r;
    const float3 encoded = sRsmNormal.Load(texel).xyz * 2.0 - 1.0;
    const float length2 = dot(encoded, encoded);
    const float3 normal = length2 > 1e-8 ? encoded * rsqrt(length2) : 0.0;
    // The texel's centre in clip space: row 0 is the top of the map.
    const float2 centre = (float2(texel.xy) + 0.5) / float2(width, height);
    const float4 box = mul(float4(centre.x * 2.0 - 1.0, 1.0 - centre.y * 2.0, depth, 1.0), mP2LPV);
    const int3 size = gridSize();
    const float3 at = box.xyz / (box.w != 0.0 ? box.w : 1.0) * float3(size) + normal * (0.5 * fDisplacement);
    const int3 cell = int3(floor(at));
    InjectionCell output;
    output.flux = sRsmFlux.Load(texel).rgb;
    output.direction = normal;
    // A texel with no light (the map's background, where nothing was drawn) is dropped with those
    // outside the cascade: its point would leave the volume as it is under either blend (adding
    // nothing, or the maximum of nothing and a volume raised from its clear to 0 by maxima only),
    // and on the software rasterizer each point drawn costs its own set-up.
    const bool lit = any(output.flux != 0.0);
    output.cell = lit && all(at >= 0.0) && all(cell < size) ? cell : int3(-1, -1, -1);
    return output;
}
#endif

#if defined(GEOMETRY)
[maxvertexcount(1)]
void geometryMain(point InjectionCell input[1], inout PointStream<InjectionVertex> stream) {
    const int3 cell = input[0].cell;
    if (cell.x < 0)
        return;
    const int3 size = gridSize();
    // Slice rows run down from the top, as the map's do.
    const float2 pixel = (float2(cell.xy) + 0.5) / float2(size.xy);
    InjectionVertex output;
    output.position = float4(pixel.x * 2.0 - 1.0, 1.0 - pixel.y * 2.0, 0.5, 1.0);
    output.flux = input[0].flux;
    output.direction = input[0].direction;
    output.size = 1.0;
    output.slice = uint(max(nCasLevel, 0) * size.z + cell.z);
    stream.Append(output);
}
#endif

InjectionTargets pixelMain(InjectionPoint input) {
    const float spread = saturate(fScatterInjection);
    const float4 lobe = float4(kBandZero, input.direction * (kBandOne * (1.0 - spread))) * fFluxScale;
    InjectionTargets output;
    output.red = lobe * input.flux.r;
    output.green = lobe * input.flux.g;
    output.blue = lobe * input.flux.b;
    return output;
}
