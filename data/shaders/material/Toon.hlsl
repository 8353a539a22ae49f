// The characters' toon shader (a general shader): the vertex program places the position through
// the draw's local-to-world (the character and G-buffer files, SKINNED: through its bones' rows
// of the palette, blended by its weights) and the camera; the pixel program shades the stage
// texture in the material colour (a skinned mesh's own texture coordinates pick the texel). The
// character file (CHARA) also lights it by the first directional light through the toon ramp at
// t1 and the rim texture at t2 (toonLight), adds the light propagation volume's ambient (the shared
// light-propagation table) and tone-maps the result (the shared tone-map table); the refracting
// file (REFRACTION) looks the scene up through the refraction accessory's camera frame and
// world-to-texture rows; the G-buffer file (GBUFFER) writes the G-buffer: the stage texture in the
// material colour as albedo, the specular colour with the hair highlight's second reflection
// colour, the face's normal, and the material's glow (its colour by the emissive map's scale).
#include "GBuffer.hlsli"
#ifdef GBUFFER
#define ACCESSORY_HAIR_HIGHLIGHT
#define ACCESSORY_EMISSIVE_MAP
#include "MaterialAccessories.hlsli"
#endif

Texture2D sStage0 : register(t0);
SamplerState sStage0Sampler : register(s0);

#ifdef CHARA
cbuffer ToneMap : register(b2) {
    float2 vToneMapParams;
    float4 vExposureParams;
    float4 vExposureRange;
};

#define LIGHT_PROPAGATION_TABLE_REGISTER b3
#include "LightPropagationTable.hlsli"

Texture2D g_ToonRampTex : register(t1);
SamplerState g_ToonRampTexSampler : register(s1);
Texture2D g_RimTex : register(t2);
SamplerState g_RimTexSampler : register(s2);
#endif

#ifdef REFRACTION
cbuffer Refraction : register(b2) {
    float3 vCameraPos;
    float3 vCameraDir;
    float3 vCameraViewX;
    float3 vCameraViewY;
    float2 vD2Z;
    float4 mRrW2T[3];
    float fRrRefractiveIndex;
    float fRrTransparency;
};
#endif

struct ToonPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
#ifdef CHARA
    float3 volume : TEXCOORD2;
#endif
};

#ifdef CHARA
#define SKINNED
#endif

#ifdef SKINNED
// A character's vertex follows its bones through the palette's rows (placeOnBones).
struct ToonVertex {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    uint4 bones : BLENDINDICES;
    float4 weights : BLENDWEIGHT;
};

ToonPixel vertexMain(ToonVertex input) {
    ToonPixel output;
    const float3 world = placeOnBones(input.position.xyz, input.bones, input.weights);
    output.uv = input.uv;
#else
ToonPixel vertexMain(MaterialVertex input) {
    ToonPixel output;
    const float3 world = placeInWorld(input.position.xyz);
    output.uv = input.position.xy;
#endif
    output.position = mul(float4(world, 1.0), mW2P);
    output.world = world;
#ifdef CHARA
    output.volume = mul(float4(world, 1.0), mTrsW2LPV[0]).xyz * fNormalDir;
#endif
    return output;
}

#ifdef CHARA
// The toon light of the first directional light on a surface of the given colour: the ramp's texel
// across its middle row at the half-Lambert place of the light on the face (the light's cosine
// from -1, the ramp's left end, to 1, its right end), in the light's colour over the ambient light,
// and the rim texture's texel at the place of the face's turn away from the eye (0 facing it, 1 at
// a grazing view) in the light's colour.
float3 toonLight(float3 colour, float3 world) {
    const float3 normal = faceNormal(world);
    const float3 travel = litDir[0].xyz;
    const float3 toLight = dot(travel, travel) > 0.0 ? -normalize(travel) : 0.0;
    const float across = saturate(dot(normal, toLight) * 0.5 + 0.5);
    const float3 ramp = g_ToonRampTex.Sample(g_ToonRampTexSampler, float2(across, 0.5)).rgb;
    const float turn = 1.0 - saturate(dot(normal, normalize(vEye.xyz - world)));
    const float3 rim = g_RimTex.Sample(g_RimTexSampler, float2(turn, 0.5)).rgb;
    return colour * (ambLit.rgb + litCol[0].rgb * ramp) + rim * litCol[0].rgb;
}
#endif

#ifdef GBUFFER
GBufferOutput pixelMain(ToonPixel input) {
    const float4 albedo = sStage0.Sample(sStage0Sampler, input.uv) * cDiff;
    GBufferOutput output = packGBuffer(albedo, cSpec.rgb + v2ndRefColor.rgb, faceNormal(input.world));
    // The material's glow for the lighting to add: its colour by the emissive map's scale.
    output.target3 = float4(albedo.rgb * emScl, 0.0);
    return output;
}
#else
float4 pixelMain(ToonPixel input) : SV_Target0 {
    float4 colour = sStage0.Sample(sStage0Sampler, input.uv) * cDiff;
#ifdef CHARA
    colour.rgb = toonLight(colour.rgb, input.world);
    const float3 ambient = bUseDiffuseInterreflection ? vAmdLerpParam * fDiffuseScale : 0.0;
    colour.rgb = bViewGIOnly ? ambient : colour.rgb + ambient * saturate(input.volume.z);
    const float exposure = clamp(vExposureParams.x, vExposureRange.x, vExposureRange.y);
    colour.rgb = colour.rgb * exposure / (1.0 + colour.rgb * exposure * vToneMapParams.x) * vToneMapParams.y;
#endif
#ifdef REFRACTION
    const float3 toSurface = normalize(input.world - vCameraPos);
    const float3 bent = refract(toSurface, vCameraDir, 1.0 / max(fRrRefractiveIndex, 1e-3));
    const float2 screen = float2(dot(bent, vCameraViewX), dot(bent, vCameraViewY)) * vD2Z.x + vD2Z.y;
    const float4 world = float4(input.world, 1.0);
    const float2 uv = float2(dot(mRrW2T[0], world), dot(mRrW2T[1], world));
    const float3 behind = sStage0.Sample(sStage0Sampler, uv + screen * mRrW2T[2].xy).rgb;
    colour.rgb = lerp(colour.rgb, behind, fRrTransparency);
#endif
    return colour;
}
#endif
