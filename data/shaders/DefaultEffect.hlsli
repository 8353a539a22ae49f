// The default effect shader: the effect vertex the renderer writes and what the vertex program
// hands the pixel programs.
#ifndef DEFAULT_EFFECT_HLSLI
#define DEFAULT_EFFECT_HLSLI

// The 32-byte effect vertex: position, two packed colours, texture coordinates.
struct DefaultEffectVertex {
    float4 position : POSITION;
    float4 color : COLOR0;
    float4 color1 : COLOR1;
    float2 uv : TEXCOORD0;
};

// The texture coordinates with the fog factor in z (1 no fog, towards 0 all fog).
struct DefaultEffectFragment {
    float4 position : SV_Position;
    float4 color : COLOR0;
    float3 uvFog : TEXCOORD0;
};

struct DefaultEffectPixel {
    float4 color : COLOR0;
    float3 uvFog : TEXCOORD0;
};

#endif
