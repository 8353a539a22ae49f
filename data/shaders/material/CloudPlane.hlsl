// The cloud plane: a grid of (u, v) in 0..1 over the plane's rectangle, bent into a dome by the
// vertex program and covered by the cloud height map.
//
// The rows as the engine writes them:
//   - vPosOf (W, D, origin x, origin z): the grid point (u, v) lies at origin + (u W, v D);
//   - vRange (1 / R^2, density, peak, curvature): with d the distance from the rectangle's middle
//     (where the plane is centred on the eye), the dome height is d^2 x curvature + peak, and the
//     plane fades out towards the range R; the density scales its cover;
//   - vTexOf: row 0 the layers' scales (layer 0 in xy, layer 1 in zw), row 1 their scroll offsets;
//     a layer's texture coordinate is (u, v) x scale + offset;
//   - vTraceDeltaScale: the layers' scales over W and D (texture units per world unit);
//   - cDif the cloud colour; fNoiseScale scales the height read from the map; vTraceParams
//     (thickness, scattering attenuation scale, 1 / attenuation distance, largest trace step in
//     texture units); fAttScale the attenuation of the plain shading.
//
// The pixel: the height h under layer 0 (the height map, t0) is the cloud's cover; the light that
// comes through the sheet falls as exp(-thickness x scattering attenuation x h) along the few
// steps of a short trace across the map (towards the dome's middle, each step at most the largest
// trace step), so thick banks darken at their cores. The result is the cloud colour so lit, with
// the alpha cover x density x the range fade x the colour's alpha. The second layer's texture is
// not read: the sky pass leaves its slot empty.
//
// The world-to-projection transform where the material programs keep it (see CloudParticle.hlsl).
cbuffer MaterialSystem : register(b0) {
    row_major float4x4 mW2P;
};
cbuffer CloudPlane : register(b1) {
    float4 vPosOf;
    float4 vTexOf[2];
    float4 vRange;
    float4 cDif;
    float fNoiseScale;
    float fAttScale;
    float4 vTraceParams;
    float4 vTraceDeltaScale;
};

Texture2D sCloudHeight : register(t0);
SamplerState sCloudHeightSampler : register(s0);

struct CloudVertex {
    float2 grid : POSITION;
};

struct CloudPixel {
    float4 position : SV_Position;
    float4 uv : TEXCOORD0;
    float2 towardsMiddle : TEXCOORD1;
    float fade : TEXCOORD2;
};

CloudPixel vertexMain(CloudVertex input) {
    CloudPixel output;
    const float2 flat = vPosOf.zw + input.grid * vPosOf.xy;
    const float2 fromMiddle = (input.grid - 0.5) * vPosOf.xy;
    const float distance2 = dot(fromMiddle, fromMiddle);
    const float3 world = float3(flat.x, distance2 * vRange.w + vRange.z, flat.y);
    output.position = mul(float4(world, 1.0), mW2P);
    // The sky's layers are drawn without a depth test: a far plane nearer than the dome does not
    // cut it.
    if (output.position.w > 0.0)
        output.position.z = clamp(output.position.z, 0.0, output.position.w);
    output.uv = input.grid.xyxy * vTexOf[0] + vTexOf[1];
    // The trace runs from the point towards the middle, in layer 0's texture units.
    output.towardsMiddle = -fromMiddle * vTraceDeltaScale.xy;
    output.fade = saturate(1.0 - distance2 * vRange.x);
    return output;
}

// The height map repeats over the plane (its layer offsets scroll by whole repeats): the
// coordinate is wrapped here, as the map's target is sampled clamped to its edges.
float coverAt(float2 uv) {
    return saturate(sCloudHeight.Sample(sCloudHeightSampler, frac(uv)).r * fNoiseScale);
}

float4 pixelMain(CloudPixel input) : SV_Target0 {
    const float cover = coverAt(input.uv.xy);
    const float along = length(input.towardsMiddle);
    const float2 step = along > 0.0 ? input.towardsMiddle * (min(along, vTraceParams.w) / along) * 0.25 : 0.0;
    float depth = cover;
    for (int k = 1; k < 4; ++k)
        depth += coverAt(input.uv.xy + step * float(k));
    const float light = exp(-vTraceParams.x * vTraceParams.y * depth * 0.25);
    return float4(cDif.rgb * light, cover * vRange.y * input.fade * cDif.a);
}
