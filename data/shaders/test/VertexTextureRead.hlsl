// A vertex program reading the first texel of the textures at t0, t1 and t2 and handing on red from
// the first, green from the second and blue from the third as the vertex colour, so a texture bound
// at the wrong slot, or not at all, shows in the colour drawn. EXPLICIT: the same with every
// resource's binding given in the source ([[vk::binding]]) rather than mapped from its register.
#if defined(EXPLICIT)
#define BINDING(n) [[vk::binding(n)]]
#else
#define BINDING(n)
#endif

// Pixel-to-clip mapping: x scale, y scale, x offset, y offset.
BINDING(0) cbuffer vxglPrimitive2D : register(b0) {
    float4 vxglViewport;
};

BINDING(16) Texture2D<float4> sFirst : register(t0);
BINDING(17) Texture2D<float4> sSecond : register(t1);
BINDING(18) Texture2D<float4> sThird : register(t2);

struct VertexIn {
    float3 position : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

struct VertexOut {
    float4 position : SV_Position;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

VertexOut main(VertexIn input) {
    VertexOut output;
    output.position = float4(input.position.xy * vxglViewport.xy + vxglViewport.zw, input.position.z, 1.0);
    // Times the vertex colour, so the program takes the 2D vertex's whole input signature.
    output.color = input.color * float4(sFirst.Load(int3(0, 0, 0)).r, sSecond.Load(int3(0, 0, 0)).g,
                                        sThird.Load(int3(0, 0, 0)).b, 1.0);
    output.uv = input.uv;
    return output;
}
