// The caustics pixel program: the normal map's texel under the pixel (compress: the map holds x
// and y only, z is rebuilt), brought into the triangle's tangent frame; the light it focuses is
// the frame's upward part.
#include "RiverCaustics.hlsli"

float fInvNormalMapSize;
int compress;
Texture2D NormalMap : register(t0);
SamplerState NormalSampler : register(s0);

float4 main(RiverCausticsCorner input) : SV_Target0 {
    const float2 uv = input.position.xy * fInvNormalMapSize;
    float3 n = NormalMap.Sample(NormalSampler, uv).xyz * 2.0 - 1.0;
    if (compress != 0)
        n.z = sqrt(saturate(1.0 - dot(n.xy, n.xy)));
    const float3 world = n.x * input.tangent + n.y * input.binormal + n.z * input.normal;
    const float light = saturate(world.z);
    return float4(light, light, light, 1.0);
}
