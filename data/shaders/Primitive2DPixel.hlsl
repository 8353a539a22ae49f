// The 2D pixel programs, one entry point a role.
#include "Primitive2D.hlsli"

// Role 0: the vertex colour.
float4 colour(Primitive2DPixel input) : SV_Target0 {
    return input.color;
}

// Role 1: the vertex colour times the texture.
float4 modulate(Primitive2DPixel input) : SV_Target0 {
    return input.color * primitiveTexture.Sample(primitiveSampler, input.uv);
}

// Role 2: the vertex colour with the texture's alpha.
float4 textureAlpha(Primitive2DPixel input) : SV_Target0 {
    return float4(input.color.rgb, input.color.a * primitiveTexture.Sample(primitiveSampler, input.uv).a);
}

// Role 3: the texture as it is (copies).
float4 copy(Primitive2DPixel input) : SV_Target0 {
    return primitiveTexture.Sample(primitiveSampler, input.uv);
}

// Role 4: the default textured primitive, the texture tinted by the vertex colour and its alpha.
float4 textured(Primitive2DPixel input) : SV_Target0 {
    const float4 texel = primitiveTexture.Sample(primitiveSampler, input.uv);
    return float4(texel.rgb * input.color.rgb, texel.a * input.color.a);
}

// Role 6: slice 0 of an array texture (copies out of array targets).
float4 copyArray(Primitive2DPixel input) : SV_Target0 {
    return primitiveTextureArray.Sample(primitiveSampler, float3(input.uv, 0.0));
}
