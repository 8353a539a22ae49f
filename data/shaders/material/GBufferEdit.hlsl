// The G-buffer edit pass: the vertex program places the volume in view space and hands the pixel
// program the way back from view space into the volume's own space (the inverse of its
// local-to-view); the pixel program rebuilds the view position from the scene depth at t0, takes it
// into the volume's unit box and, inside it, writes the first G-buffer input (t1) back.
#include "Material.hlsli"

cbuffer GBufferEditVertex : register(b1) {
    row_major float4x4 mL2V;
    row_major float4x4 mV2P;
    float fCameraNear;
};

cbuffer GBufferEditPixel : register(b2) {
    row_major float4x4 mP2W;
    row_major float4x4 mV2W;
    row_major float4x4 mW2V;
    float2 uvOffset;
};

// Both inputs are the size of the screen and are read at the pixel's own texel, unfiltered: the
// same values a filter gives at a texel's centre, without the filter's four reads (and, for the
// 32-bit depth, without the device converting it to a filterable colour copy first).
Texture2D sDepth : register(t0);
Texture2D sGBuffer0 : register(t1);

struct EditPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    // View to volume space: local = (view - origin) x rows.
    nointerpolation float3 toLocal0 : TEXCOORD1;
    nointerpolation float3 toLocal1 : TEXCOORD2;
    nointerpolation float3 toLocal2 : TEXCOORD3;
    nointerpolation float3 origin : TEXCOORD4;
};

EditPixel vertexMain(MaterialVertex input) {
    EditPixel output;
    float4 view = mul(float4(input.position.xyz, 1.0), mL2V);
    view.z = max(view.z, fCameraNear);
    output.position = mul(view, mV2P);
    output.uv = output.position.xy / output.position.w * float2(0.5, -0.5) + 0.5;
    // The inverse of the volume's linear part: its columns are the cross products of its rows.
    const float3 a = mL2V[0].xyz, b = mL2V[1].xyz, c = mL2V[2].xyz;
    const float3 bc = cross(b, c), ca = cross(c, a), ab = cross(a, b);
    const float det = dot(a, bc);
    const float scale = det != 0.0 ? 1.0 / det : 0.0;
    output.toLocal0 = float3(bc.x, ca.x, ab.x) * scale;
    output.toLocal1 = float3(bc.y, ca.y, ab.y) * scale;
    output.toLocal2 = float3(bc.z, ca.z, ab.z) * scale;
    output.origin = mL2V[3].xyz;
    return output;
}

float4 pixelMain(EditPixel input) : SV_Target0 {
    const float2 uv = input.uv + uvOffset;
    float2 size;
    sDepth.GetDimensions(size.x, size.y);
    const int3 texel = int3(floor(uv * size), 0);
    const float depth = sDepth.Load(texel).r;
    const float4 world = mul(float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), depth, 1.0), mP2W);
    const float3 view = mul(world / world.w, mW2V).xyz - input.origin;
    // The point in the volume's unit box; outside it nothing is written.
    const float3 box = view.x * input.toLocal0 + view.y * input.toLocal1 + view.z * input.toLocal2;
    clip(0.5 - abs(box));
    return sGBuffer0.Load(texel) * cDiff;
}
