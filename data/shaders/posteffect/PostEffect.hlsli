// The post-effect passes: the screen quad's vertex, the placing constants every pass's vertex
// program takes, and the values the vertex programs hand the pixel programs.
#ifndef POST_EFFECT_HLSLI
#define POST_EFFECT_HLSLI

// SAMPLING_REGISTERS: the float4 tap offsets of a sampling kind, two taps (xy, zw) to a register.
cbuffer PostEffectVertex : register(b0) {
    // The quad's offset in clip units (x, y).
    float4 g_vPosOffset;
    // Texture coordinate scale (xy) and offset (zw).
    float4 g_vTexParam;
#ifdef SAMPLING_REGISTERS
    float4 g_vUVOffsetSampling[SAMPLING_REGISTERS];
#endif
};

// The quad: position in 0-1 screen units, texture coordinate.
struct PostEffectVertex {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

// Every vertex program writes the texture coordinate; the sampling kinds add their taps' pairs.
struct PostEffectPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
#ifdef SAMPLING_REGISTERS
    float4 taps[SAMPLING_REGISTERS] : TEXCOORD1;
#endif
};

// A pixel program's view of the vertex output: the texture coordinate alone.
struct PostEffectPixelInput {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

// The quad's 0-1 corner to clip space, moved by the placing offset.
float4 postEffectClipPosition(float4 position) {
    const float x = position.x * 2.0 - 1.0 + g_vPosOffset.x;
    const float y = 1.0 - position.y * 2.0 - g_vPosOffset.y;
    return float4(x, y, position.z, 1.0);
}

float2 postEffectTexCoord(float2 uv) {
    return uv * g_vTexParam.xy + g_vTexParam.zw;
}

// Rec. 601 luminance.
float postEffectLuminance(float3 colour) {
    return dot(colour, float3(0.299, 0.587, 0.114));
}

#endif
