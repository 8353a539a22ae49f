// The texel of a texture under a texture coordinate, the one a nearest-texel read picks, loaded
// without the sampler's work. A pass drawn over a target of its input's size puts each pixel's
// coordinate on the middle of one texel: that texel is read as it is rather than filtered from its
// neighbours at weights of nothing.
#ifndef TEXEL_AT_HLSLI
#define TEXEL_AT_HLSLI

float4 texelAt(Texture2D source, float2 uv) {
    uint width, height;
    source.GetDimensions(width, height);
    const int2 size = int2(max(width, 1u), max(height, 1u));
    return source.Load(int3(clamp(int2(floor(uv * float2(size))), int2(0, 0), size - 1), 0));
}

#endif
