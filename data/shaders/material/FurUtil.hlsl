// The fur shells: the vertex program pushes each shell out along its normal by the shell offset
// and scale, bent by the force and the swing (vTF, vOmega), the shell's alpha span (vASp) carried
// on; the pixel program draws the stage texture's fur pattern (FurUV its scale) in the shell's
// current diffuse, specular and ambient colours, thinning out towards the tips.
#include "Material.hlsli"

cbuffer FurVertex : register(b1) {
    float3 vTF;
    float4 vOmega;
};

cbuffer FurShared : register(b2) {
    float2 vASp;
    float4 vOfSc;
    float4 curDif;
    float4 curSpc;
    float4 curAmb;
};

cbuffer FurPixel : register(b3) {
    float FurUV;
};

Texture2D sStage0 : register(t0);
SamplerState sStage0Sampler : register(s0);

struct FurPixelInput {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float shell : TEXCOORD1;
};

FurPixelInput vertexMain(MaterialVertex input) {
    const float shell = vOfSc.w;
    const float3 swing = vTF * shell * shell + vOmega.xyz * sin(vOmega.w) * shell;
    const float3 position = input.position.xyz * (1.0 + vOfSc.xyz * shell) + swing;
    FurPixelInput output;
    output.position = mul(float4(position, 1.0), mW2P);
    output.uv = input.position.xz;
    output.shell = saturate(shell * vASp.x + vASp.y);
    return output;
}

float4 pixelMain(FurPixelInput input) : SV_Target0 {
    const float4 fur = sStage0.Sample(sStage0Sampler, input.uv * FurUV);
    const float3 colour = fur.rgb * curDif.rgb + curSpc.rgb * input.shell + curAmb.rgb;
    return float4(colour, saturate(fur.a - input.shell) * saturate(vASp.x) * curDif.a);
}
