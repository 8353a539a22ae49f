// The post-effect vertex program of every shared kind: the quad placed and its texture coordinate
// transformed; the sampling kinds (SAMPLING_REGISTERS) add each tap pair's offset to it.
#include "PostEffect.hlsli"

PostEffectPixel main(PostEffectVertex input) {
    PostEffectPixel output;
    output.position = postEffectClipPosition(input.position);
    output.uv = postEffectTexCoord(input.uv);
#ifdef SAMPLING_REGISTERS
    for (int i = 0; i < SAMPLING_REGISTERS; ++i)
        output.taps[i] = output.uv.xyxy + g_vUVOffsetSampling[i];
#endif
    return output;
}
