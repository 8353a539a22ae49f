// The star pass: eight taps of the bright picture along the streak, weighted, scaled by the merge
// weight. The taps come from the 8-tap vertex program, two to an interpolant.
#include "PostEffect.hlsli"

static const int kStarTaps = 8;

cbuffer PostEffectPixel : register(b0) {
    float4 g_vStarWeight[kStarTaps];
    float g_fStarMergeWeight;
};

Texture2D tBright : register(t0);
SamplerState sBright : register(s0);

struct StarPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float4 taps[kStarTaps / 2] : TEXCOORD1;
};

float4 main(StarPixel input) : SV_Target0 {
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int i = 0; i < kStarTaps / 2; ++i) {
        sum += g_vStarWeight[2 * i] * tBright.Sample(sBright, input.taps[i].xy);
        sum += g_vStarWeight[2 * i + 1] * tBright.Sample(sBright, input.taps[i].zw);
    }
    return sum * g_fStarMergeWeight;
}
