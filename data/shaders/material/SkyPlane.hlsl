// The sky plane: a screen quad at the far plane whose pixels look along the view rays.
//
// The vertex program places the quad's corner at the sky's clip depth (fProjFarZ) and turns that
// clip position into a world-space ray through mC2W (inverse projection, then the inverse view
// without the eye's translation; the engine stores it as rows for row vectors).
//
// The pixel program, for the ray direction d:
//   - the sky textures: u follows the azimuth, v the height h = saturate((d.y - sdSc.x) * sdSc.y),
//     with the zenith at v = 0; texture 2 (t0) is the sky's colour, texture 1 (t1) a haze laid
//     over it by its alpha; each is scaled by bkSc and raised by bkEms (x: texture 2, y: texture
//     1), sampled half a texel in (gbOff: texture 2 in xy, texture 1 in zw) and lit by the first
//     directional light's colour;
//   - the sky fog's scattering along the ray: the path through the atmosphere shell from the
//     sphere terms skyPos (-G, G^2, 2EG + E^2), kept between the fog's start and end (the fog row:
//     1 / (end - start), -start / (end - start)); the extinction exp2(Scat[0] x path) dims the
//     textures and the light scattered in (Rayleigh Scat[2] with (1 + cos^2), Mie Scat[3] with the
//     phase of asymmetry g, the ambient Scat[1]) fills what was taken;
//   - the glow: cGlow (its fourth value the fade) on the side of the glow centre, whose light
//     travels along vGlowDir, ramped by the ray's elevation as k x sin(elevation) + offset
//     (hGlowParam).
#include "Material.hlsli"

cbuffer SkyPlane : register(b1) {
    row_major float4x4 mC2W;
    float4 gbOff;
    float fProjFarZ;
    float4 skyPos;
    float2 bkSc;
    float2 bkEms;
    float2 sdSc;
    float3 vGlowDir;
    float4 cGlow;
    float2 hGlowParam;
};

// The scene's rows sit where every program keeps them, laid out alike: a row is sent again only
// when its place changes, so a slot that other programs fill with their own constants would hand
// this program their values. The lights as the lighting passes declare them; the atmosphere the
// sky fog gives and the fog's distance ramp in a slot of their own.
cbuffer SceneLights : register(b5) {
    float4 ambLit;
    float4 litDir[24];
    float4 litCol[32];
};
cbuffer SkyAtmosphere : register(b7) {
    float4 Scat[4];
    float4 fog;
};

Texture2D sSky0 : register(t0);
SamplerState sSky0Sampler : register(s0);
Texture2D sSky1 : register(t1);
SamplerState sSky1Sampler : register(s1);

struct SkyPixel {
    float4 position : SV_Position;
    float4 ray : TEXCOORD0;
};

SkyPixel vertexMain(MaterialVertex input) {
    SkyPixel output;
    output.position = float4(input.position.xy, saturate(fProjFarZ), 1.0);
    output.ray = mul(float4(input.position.xy, fProjFarZ, 1.0), mC2W);
    return output;
}

// The distance along d from the eye to the atmosphere shell.
float shellPath(float up) {
    return skyPos.x * up + sqrt(max(skyPos.y * up * up + skyPos.z, 0.0));
}

float4 pixelMain(SkyPixel input) : SV_Target0 {
    // The far point's w is positive, and for a distant far plane so small that its rounding can
    // flip its sign: the homogeneous xyz already points along the ray.
    const float3 d = normalize(input.ray.xyz);

    const float h = saturate((d.y - sdSc.x) * sdSc.y);
    const float2 uv = float2(atan2(d.x, d.z) * 0.15915494 + 0.5, 1.0 - h);
    const float4 sky = sSky0.Sample(sSky0Sampler, uv + gbOff.xy) * bkSc.x + bkEms.x;
    const float4 haze = sSky1.Sample(sSky1Sampler, uv + gbOff.zw) * bkSc.y + bkEms.y;
    const float3 back = lerp(sky.rgb, haze.rgb, saturate(haze.a)) * litCol[0].rgb;

    // Below the horizon the ray keeps the horizon's path.
    float path = shellPath(max(d.y, 0.0));
    if (fog.x > 0.0)
        path = saturate(path * fog.x + fog.y) / fog.x;
    const float3 extinction = exp2(Scat[0].rgb * path);
    const float cosine = dot(d, -litDir[0].xyz);
    const float3 rayleigh = Scat[2].rgb * (1.0 + cosine * cosine);
    const float3 mie = Scat[3].rgb / pow(max(Scat[3].w + Scat[2].w * cosine, 1e-4), 1.5);
    const float3 inscatter = (rayleigh + mie + Scat[1].rgb) * (1.0 - extinction);

    const float towards = saturate(dot(d, -vGlowDir));
    const float ramp = saturate(hGlowParam.x * d.y + hGlowParam.y);
    const float3 glow = cGlow.rgb * (cGlow.w * ramp * towards * towards);

    return float4(back * extinction + inscatter + glow, 1.0);
}
