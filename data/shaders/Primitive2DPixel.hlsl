// The 2D pixel programs, one entry point a role. The context writes vATest, the smallest alpha
// that passes the alpha test (-FLT_MAX while the test is off), into every role but the array copy.
// Compiled with WITHOUT_ALPHA_TEST, roles 0 to 4 are the twins the context draws with while the
// test lets every pixel pass: the same colours from a program that cannot discard, so that the
// device may test depth and stencil before running it rather than after.
#include "Primitive2D.hlsli"

#ifdef WITHOUT_ALPHA_TEST
#define alphaTest(alpha)
#else
cbuffer vxglPrimitive2DPixel : register(b0) {
    float vATest;
};
#define alphaTest(alpha) clip((alpha) - vATest)
#endif

// Role 0: the vertex colour.
float4 colour(Primitive2DPixel input) : SV_Target0 {
    alphaTest(input.color.a);
    return input.color;
}

// Role 1: the texture's colour tinted by the vertex colour; the alpha is the vertex colour's.
float4 modulate(Primitive2DPixel input) : SV_Target0 {
    alphaTest(input.color.a);
    const float4 texel = primitiveTexture.Sample(primitiveSampler, input.uv);
    return float4(texel.rgb * input.color.rgb, input.color.a);
}

// Role 2: as role 1 at twice the brightness.
float4 modulateDouble(Primitive2DPixel input) : SV_Target0 {
    alphaTest(input.color.a);
    const float4 texel = primitiveTexture.Sample(primitiveSampler, input.uv);
    return float4(2.0 * texel.rgb * input.color.rgb, input.color.a);
}

// Role 3: the texture times the vertex colour in all four channels (copies draw it in white).
float4 copy(Primitive2DPixel input) : SV_Target0 {
    const float4 texel = primitiveTexture.Sample(primitiveSampler, input.uv) * input.color;
    alphaTest(texel.a);
    return texel;
}

// Role 4: the default textured primitive, the texture times the vertex colour at twice the
// brightness (a vertex colour of one half draws the texture as it is).
float4 textured(Primitive2DPixel input) : SV_Target0 {
    const float4 texel = primitiveTexture.Sample(primitiveSampler, input.uv) * input.color;
    alphaTest(2.0 * texel.a);
    return 2.0 * texel;
}

// The alpha mark: white where role 4 under a white vertex colour keeps its pixel, for stencil-only
// marks drawn with the colour writes off, at less cost than role 4: only the alpha is read, at the
// texture's first mip level (its callers draw it at its own size or magnified, where role 4 reads
// that level too), and the vertex colour is not read.
float4 alphaMark(Primitive2DPixel input) : SV_Target0 {
    alphaTest(2.0 * primitiveTexture.SampleLevel(primitiveSampler, input.uv, 0.0).a);
    return float4(1.0, 1.0, 1.0, 1.0);
}

// The texel copy: role 3 under a white vertex colour for a rectangle drawn at its texture's own
// size over the whole target (texture coordinates 0 to 1 over it), without the alpha test. Each
// pixel's coordinate lies on the middle of its own texel there, so the texel is loaded as it is
// rather than filtered from its neighbours at weights of nothing. Set as the custom program.
float4 copyTexel(Primitive2DPixel input) : SV_Target0 {
    return primitiveTexture.Load(int3(input.position.xy, 0)) * input.color;
}

// The filtered copy of a depth: role 3 under a white vertex colour, without the alpha test, from a
// texture of one level read through the default linear, edge-clamped sampler, with that filter
// done here on texels loaded where they lie (a depth the device cannot filter is then read as it
// is). Its owner draws it from a source of twice the target's size, where it writes the sampler's
// bits (at other sizes the weights the sampler takes can differ from these in their last bits). The steps are the sampler's own, in its order: the place in texels, less a half, clamped to
// the first texel; its floor and fraction; the second texel clamped to the last; a blend along the
// row, then between the rows, each the neighbour's difference times the fraction added to the first.
// They are kept precise so that no step is fused with the next where the sampler's are not.
float4 copyDepthFiltered(Primitive2DPixel input) : SV_Target0 {
    uint width, height;
    primitiveTexture.GetDimensions(width, height);
    const float2 size = float2(width, height);
    precise const float2 place = max(min(input.uv * size, size) - 0.5, 0.0);
    const float2 before = floor(place);
    precise const float2 weight = place - before;
    const int2 last = int2(width, height) - 1;
    const int2 low = min(int2(before), last);
    const int2 high = min(low + 1, last);
    const float a = primitiveTexture.Load(int3(low.x, low.y, 0)).r;
    const float b = primitiveTexture.Load(int3(high.x, low.y, 0)).r;
    const float c = primitiveTexture.Load(int3(low.x, high.y, 0)).r;
    const float d = primitiveTexture.Load(int3(high.x, high.y, 0)).r;
    const float top = mad(weight.x, b - a, a);
    const float bottom = mad(weight.x, d - c, c);
    const float depth = mad(weight.y, bottom - top, top);
    // Green, blue and alpha as a depth reads through a float view: 0, 0, 1.
    return float4(depth, 0.0, 0.0, 1.0) * input.color;
}

// The level sum of a multi-level blur over an 8-bit target: five blurred levels at pixel slots 0
// to 4, tinted by the vertex colour as role 3 reads them, added in one draw over the whole target.
// The level at slot 0 has the target's size: each pixel loads its own texel of it, which the
// point read a fill of it takes at the texel's centre gives too; the smaller levels are read at
// the pixel's coordinate through their own samplers. It stands for five additive fills of role 3 over
// the cleared target, each of which would read and write the whole target: such a fill's blend
// adds each level as the target's 8 bits hold it, so each level is rounded to those 8 bits before
// it is added here, and the target's own clamp at 1 ends the sum as the blend's does.
Texture2D levelTexture1 : register(t1);
SamplerState levelSampler1 : register(s1);
Texture2D levelTexture2 : register(t2);
SamplerState levelSampler2 : register(s2);
Texture2D levelTexture3 : register(t3);
SamplerState levelSampler3 : register(s3);
Texture2D levelTexture4 : register(t4);
SamplerState levelSampler4 : register(s4);

float4 eightBits(float4 colour) {
    return round(saturate(colour) * 255.0) / 255.0;
}

float4 sumLevels(Primitive2DPixel input) : SV_Target0 {
    float4 sum = eightBits(primitiveTexture.Load(int3(input.position.xy, 0)) * input.color);
    sum += eightBits(levelTexture1.Sample(levelSampler1, input.uv) * input.color);
    sum += eightBits(levelTexture2.Sample(levelSampler2, input.uv) * input.color);
    sum += eightBits(levelTexture3.Sample(levelSampler3, input.uv) * input.color);
    sum += eightBits(levelTexture4.Sample(levelSampler4, input.uv) * input.color);
    return sum;
}

// Role 6: slice 0 of an array texture at its first mip level (copies out of array targets; the
// view chooses the slice).
float4 copyArray(Primitive2DPixel input) : SV_Target0 {
    return primitiveTextureArray.SampleLevel(primitiveSampler, float3(input.uv, 0.0), 0.0);
}

#ifdef PACKED_FLOAT_STORAGE
// The texel copy of a texture in packed 11-11-10 float made for unordered access (compiled with
// explicit bindings): the texel is loaded from the texture as a storage image at slot 0's binding
// (16), which the software rasterizer does with a few address instructions where a texture fetch
// of that format takes a slow path for each texel. The same texel as copyTexel, its alpha 1 as a
// fetch gives it.
[[vk::binding(16)]] [[spv::format_r11fg11fb10f]] RWTexture2D<float4> primitivePackedFloat : register(t0);

float4 copyPackedFloatTexel(Primitive2DPixel input) : SV_Target0 {
    return primitivePackedFloat[int2(input.position.xy)] * input.color;
}
#endif

#ifdef HALF_FLOAT_STORAGE
// The alpha mark of a texture of four 16-bit float channels made for unordered access (compiled
// with explicit bindings): the software rasterizer samples that format through a function call a
// texel, while a storage load of it is a few instructions. The first mip level is loaded as a
// storage image at slot 0's binding (16) and filtered here as the mark's linear, edge-clamped
// sampler filters it: the four texels about the sample's place, clamped to the edges, weighted by
// the place's fractions. Callers draw it at the texture's size or magnified, where the sampler
// takes its magnification filter from that level alone, and only over such a sampler.
[[vk::binding(16)]] [[spv::format_rgba16f]] RWTexture2D<float4> primitiveHalfFloat : register(t0);

float4 alphaMarkHalfFloat(Primitive2DPixel input) : SV_Target0 {
    uint width, height;
    primitiveHalfFloat.GetDimensions(width, height);
    const float2 place = input.uv * float2(width, height) - 0.5;
    const float2 before = floor(place);
    const float2 weight = place - before;
    const int2 last = int2(width, height) - 1;
    const int2 low = clamp(int2(before), int2(0, 0), last);
    const int2 high = clamp(int2(before) + 1, int2(0, 0), last);
    const float top = lerp(primitiveHalfFloat[int2(low.x, low.y)].a, primitiveHalfFloat[int2(high.x, low.y)].a, weight.x);
    const float bottom = lerp(primitiveHalfFloat[int2(low.x, high.y)].a, primitiveHalfFloat[int2(high.x, high.y)].a, weight.x);
    alphaTest(2.0 * lerp(top, bottom, weight.y));
    return float4(1.0, 1.0, 1.0, 1.0);
}
#endif
