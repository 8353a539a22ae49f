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

// The vertex stage's rows.
cbuffer SkyPlane : register(b1) {
    row_major float4x4 mC2W;
    float fProjFarZ;
};

// The pixel stage's rows of the sky plane: the engine writes them into the vertex program's block
// of this name, and the vertex program hands them on.
cbuffer PixelStage : register(b2) {
    float4 gbOff;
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
// sky fog gives and the fog's distance ramp in a slot of their own. Both reach the vertex stage
// as well, where the vertex program reads them.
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

// The pixel program reads no constants: on the software rasterizer a constant read in a pixel
// program is made for each pixel of a group, where a flat interpolant is a register. The vertex
// program hands the draw's values on as flat interpolants; the pixel program works with them as
// it would with the rows.
struct SkyPixel {
    float4 position : SV_Position;
    float4 ray : TEXCOORD0;
    nointerpolation float4 textureOffsets : TEXCOORD1;
    nointerpolation float4 shell : TEXCOORD2;
    // bkSc, then bkEms.
    nointerpolation float4 textureScales : TEXCOORD3;
    // sdSc, then hGlowParam.
    nointerpolation float4 ramps : TEXCOORD4;
    // vGlowDir, then fog.x.
    nointerpolation float4 glowDirection : TEXCOORD5;
    nointerpolation float4 glow : TEXCOORD6;
    // litDir[0].xyz, then fog.y.
    nointerpolation float4 lightDirection : TEXCOORD7;
    nointerpolation float4 lightColour : TEXCOORD8;
    nointerpolation float4 scattering0 : TEXCOORD9;
    nointerpolation float4 scattering1 : TEXCOORD10;
    nointerpolation float4 scattering2 : TEXCOORD11;
    nointerpolation float4 scattering3 : TEXCOORD12;
};

SkyPixel vertexMain(MaterialVertex input) {
    SkyPixel output;
    output.position = float4(input.position.xy, saturate(fProjFarZ), 1.0);
    output.ray = mul(float4(input.position.xy, fProjFarZ, 1.0), mC2W);
    output.textureOffsets = gbOff;
    output.shell = skyPos;
    output.textureScales = float4(bkSc, bkEms);
    output.ramps = float4(sdSc, hGlowParam);
    output.glowDirection = float4(vGlowDir, fog.x);
    output.glow = cGlow;
    output.lightDirection = float4(litDir[0].xyz, fog.y);
    output.lightColour = float4(litCol[0].rgb, 0.0);
    output.scattering0 = Scat[0];
    output.scattering1 = Scat[1];
    output.scattering2 = Scat[2];
    output.scattering3 = Scat[3];
    return output;
}

// The distance along d from the eye to the atmosphere shell (shell: skyPos).
float shellPath(float4 shell, float up) {
    return shell.x * up + sqrt(max(shell.y * up * up + shell.z, 0.0));
}

float4 pixelMain(SkyPixel input) : SV_Target0 {
    // The far point's w is positive, and for a distant far plane so small that its rounding can
    // flip its sign: the homogeneous xyz already points along the ray.
    const float3 d = normalize(input.ray.xyz);
    const float2 scale = input.textureScales.xy;
    const float2 emission = input.textureScales.zw;
    const float2 heightRamp = input.ramps.xy;
    const float2 glowRamp = input.ramps.zw;
    const float2 fogRow = float2(input.glowDirection.w, input.lightDirection.w);

    const float h = saturate((d.y - heightRamp.x) * heightRamp.y);
    const float2 uv = float2(atan2(d.x, d.z) * 0.15915494 + 0.5, 1.0 - h);
    const float4 sky = sSky0.Sample(sSky0Sampler, uv + input.textureOffsets.xy) * scale.x + emission.x;
    const float4 haze = sSky1.Sample(sSky1Sampler, uv + input.textureOffsets.zw) * scale.y + emission.y;
    const float3 back = lerp(sky.rgb, haze.rgb, saturate(haze.a)) * input.lightColour.rgb;

    // Below the horizon the ray keeps the horizon's path.
    float path = shellPath(input.shell, max(d.y, 0.0));
    if (fogRow.x > 0.0)
        path = saturate(path * fogRow.x + fogRow.y) / fogRow.x;
    const float3 extinction = exp2(input.scattering0.rgb * path);
    const float cosine = dot(d, -input.lightDirection.xyz);
    const float3 rayleigh = input.scattering2.rgb * (1.0 + cosine * cosine);
    const float3 mie =
        input.scattering3.rgb / pow(max(input.scattering3.w + input.scattering2.w * cosine, 1e-4), 1.5);
    const float3 inscatter = (rayleigh + mie + input.scattering1.rgb) * (1.0 - extinction);

    const float towards = saturate(dot(d, -input.glowDirection.xyz));
    const float ramp = saturate(glowRamp.x * d.y + glowRamp.y);
    const float3 glow = input.glow.rgb * (input.glow.w * ramp * towards * towards);

    return float4(back * extinction + inscatter + glow, 1.0);
}
