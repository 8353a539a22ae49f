// The scene pass's last step: the lit scene, blurred by its depth of field, with the effect layer
// laid over it (the layer's colour added to the scene kept by the layer's alpha, so a layer still
// at its clear of black with alpha 1 leaves the scene as it is) and the gathered bloom added by
// its weight and the star's streaks by theirs, brought into the displayable range by the filmic curve scaled to the white value, its saturation and
// colour scaled, encoded for the display by the gamma, then scaled and offset by the colour
// correction's functor values. Alpha passes through.
//
// Each pixel's blur is the depth-of-field merge's weight table looked up by the pixel's depth (the
// scene target has no alpha channel to carry the merge's output): 0.5 sharp, towards 0 blurred in
// front of the focus and towards 1 behind it. The pixel is the mean of the scene over a disc whose
// radius grows with that blur up to kMaxBlurRadius pixels.
//
// The scene has the target's size: each pixel reads its own texel of it as it is (texelAt), the
// filtered reads of it being the blur's taps between texels. The depth, of the same size, is read
// through the package's point sampler, to the same end.
//
// WITHOUT_STAR: the form for the chain without the star, which reads no streaks (the star's target
// is not drawn there, and its weight is 0).
//
// IN_FOCUS: the form for a frame whose weight table holds its middle step (127 of 255) at every
// depth (a closed aperture), where every pixel is sharp: it reads neither the depth nor the table
// and takes the scene as it is. The blur's loop cannot stand in for it: a group of pixels runs a
// loop's body once even when none of them enters it, and so would still pay for two of the
// disc's taps.
//
// STORAGE_LAYER (with IN_FOCUS, compiled with explicit bindings): the form for an effect layer of
// the target's size made for unordered access. Each pixel's own texel of the layer (the one under
// its place on the target) is loaded as a storage image at the layer's slot binding (16 + 4),
// where a filtered read of a four-half-float texture takes the software rasterizer's slow path
// for each texel; at the texel's centre the filter gives that texel alone (to within a rounding
// of its weights), so both read the same value. A layer of another size (the half-size one of
// slow frames) keeps the filtered form.
//
// g_vSimHDRParams holds (1 / F(white), F(white)). While F(white) is 0 (no environment has set the
// curve yet) the curve is left out and the scene goes on as it is.
#include "PostEffect.hlsli"
#include "../TexelAt.hlsli"

cbuffer PostEffectPixel : register(b0) {
    float2 g_vSimHDRParams;
    float fGamma;
    float fBloomWeight;
    float3 vColorScale;
    float3 vSaturationScale;
    float3 ccSc;
    float3 ccOff;
    float fStarWeight;
};

Texture2D tScene : register(t0);
SamplerState sScene : register(s0);
Texture2D tBloom : register(t1);
SamplerState sBloom : register(s1);
#ifndef IN_FOCUS
Texture2D tWeight : register(t2);
SamplerState sWeight : register(s2);
Texture2D tZ : register(t3);
SamplerState sZ : register(s3);
#endif
#ifdef STORAGE_LAYER
[[vk::binding(20)]] [[spv::format_rgba16f]] RWTexture2D<float4> tEffectScene : register(t4);
#else
Texture2D tEffectScene : register(t4);
SamplerState sEffectScene : register(s4);
#endif
#ifndef WITHOUT_STAR
Texture2D tStar : register(t5);
SamplerState sStar : register(s5);
#endif

// The filmic curve with shoulder 0.22, linear strength 0.3, linear angle 0.1, toe strength 0.2,
// toe numerator 0.01 and toe denominator 0.3.
float3 filmicCurve(float3 x) {
    return (x * (0.22 * x + 0.03) + 0.002) / (x * (0.22 * x + 0.3) + 0.06) - 0.0333;
}

#ifndef IN_FOCUS
static const float kMaxBlurRadius = 6.0;
static const int kBlurTaps = 8;
// The turn from one tap of a ring to the next (a full turn over kBlurTaps) and from an inner tap
// to its outer one (half of that), as the cosine and sine of the angle.
static const float2 kTapTurn = float2(0.70710678, 0.70710678);
static const float2 kRingTurn = float2(0.92387953, 0.38268343);

// A direction turned by the angle whose cosine and sine the turn holds.
float2 turned(float2 direction, float2 turn) {
    return float2(direction.x * turn.x - direction.y * turn.y, direction.x * turn.y + direction.y * turn.x);
}

// The scene over the disc: its centre, and eight taps on each of two rings (the outer one turned by
// half a step); a sharp pixel (blur 0) takes the scene as it is. The taps' directions are turned
// on from the first by a fixed turn a step, so the loop works out no sine or cosine. The taps are
// a loop that a sharp pixel runs no step of: a device that runs a group of pixels in step does
// both sides of a plain branch for the whole group, but leaves a loop as soon as none of the
// group's pixels is in it, so a group of sharp pixels reads none of the sixteen taps.
float3 blurredScene(float2 uv, float blur, float3 scene) {
    float width, height;
    tScene.GetDimensions(width, height);
    const float2 radius = blur * kMaxBlurRadius / float2(width, height);
    const int taps = blur > 0.0 ? kBlurTaps : 0;
    float3 sum = scene;
    float2 inner = float2(1.0, 0.0);
    for (int i = 0; i < taps; ++i) {
        sum += tScene.Sample(sScene, uv + radius * 0.5 * inner).rgb;
        sum += tScene.Sample(sScene, uv + radius * turned(inner, kRingTurn)).rgb;
        inner = turned(inner, kTapTurn);
    }
    return blur > 0.0 ? sum / float(2 * kBlurTaps + 1) : scene;
}
#endif

float4 main(PostEffectPixelInput input) : SV_Target0 {
    const float4 scene = texelAt(tScene, input.uv);
#ifdef IN_FOCUS
    const float3 focused = scene.rgb;
#else
    // The weight table's steps are 1/255: a pixel within one step of the focus stays sharp.
    const float depth = saturate(tZ.Sample(sZ, input.uv).r);
    const float weight = tWeight.Sample(sWeight, float2(depth, 0.5)).a;
    const float blur = saturate(abs(weight - 0.5) * 2.0 - 2.0 / 255.0);
    const float3 focused = blurredScene(input.uv, blur, scene.rgb);
#endif
#ifdef STORAGE_LAYER
    // The owner binds this form only over a layer of the target's size: the pixel's own texel.
    const float4 layer = tEffectScene[int2(input.position.xy)];
#else
    const float4 layer = tEffectScene.Sample(sEffectScene, input.uv);
#endif
    float3 colour = focused * layer.a + layer.rgb + tBloom.Sample(sBloom, input.uv).rgb * fBloomWeight;
#ifndef WITHOUT_STAR
    colour += tStar.Sample(sStar, input.uv).rgb * fStarWeight;
#endif
    colour = max(colour, 0.0);
    if (g_vSimHDRParams.y > 0.0)
        colour = saturate(filmicCurve(colour) * g_vSimHDRParams.x);
    const float grey = postEffectLuminance(colour);
    colour = max(lerp(float3(grey, grey, grey), colour, vSaturationScale) * vColorScale, 0.0);
    colour = pow(colour, float3(fGamma, fGamma, fGamma));
    return float4(colour * ccSc + ccOff, scene.a);
}
