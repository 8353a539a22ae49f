// The constant rows the material accessories add to a shader, each accessory's group under its own
// switch. A program names the accessories its shader file carries by defining their switches
// before it includes this file, and reads their rows from one block at b6 (the rows of the
// accessories' own tables and of the shared tables they bring, which the engine writes into the
// same program block by name). Only the rows a program stage reads are declared; the rows the
// accessories keep for the processor side are not.
//
//   ACCESSORY_INDEXED_RAMP     the toon ramp by index, its mask and rim terms
//   ACCESSORY_INDEXED_RIM      the rim index and the shared rim, emission, reflection and
//                              transmission tables it looks into
//   ACCESSORY_GBUFFER_LAYOUT   the inverse-transposed world-to-view and the shader id the G-buffer
//                              layout writes
//   ACCESSORY_EMISSIVE_MAP     the emission scale
//   ACCESSORY_ILLUSTRATION     the illustration's vertex expansion and its mask
//   ACCESSORY_SSS_TRANSMIT     light transmitted through thin parts from the cascaded shadow map
//   ACCESSORY_LIGHT_MAP        the baked light map's scalers (the shared light-map table)
//   ACCESSORY_WEATHERING       the physically based weathering with the dirt texture
//   ACCESSORY_ALBEDO_RETOUCH   the albedo retouch lighting
//   ACCESSORY_OCCLUSION_FADER  the occlusion fade rates
//   ACCESSORY_AMBIENT_OCCLUSION how far the screen's occlusion darkens the albedo
//   ACCESSORY_SHADOW_MASK      the shadow mask fade
//   ACCESSORY_CLUSTER_LIGHTS   the cluster light list's tiling and fade
//   ACCESSORY_HAIR_HIGHLIGHT   the hair highlight with its diffuse control
//   ACCESSORY_BILLBOARD        the camera-facing quad's rows
//
// A full-screen pass whose vertex program hands its pixel-stage rows on (PIXEL_ROWS_FROM_VERTEX)
// declares the rows in that program's pixel-stage block itself; this file then declares no block
// and gives only the functions that take the rows as arguments.
#ifndef MATERIAL_ACCESSORIES_HLSLI
#define MATERIAL_ACCESSORIES_HLSLI

#ifndef PIXEL_ROWS_FROM_VERTEX
cbuffer MaterialAccessories : register(b6) {
#ifdef ACCESSORY_INDEXED_RAMP
    float2 spScale;
    int rampIndex;
    int rampTexHeight;
    float2 maskRotCS;
    float maskScale;
    float maskFade;
    float2 maskUVOst;
    int indexedRampMode;
    float2 rampCoeAdj;
    float IRDFade;
    float occThresForIRShadow;
    float IRShadowFade;
    float2 IRLocalLightParam;
    float2 rampCoordRange;
    float IRAFade;
    float4 rampRimPackedParams[2];
    float2 rampCoordScaler;
    float rampRimThres;
#endif
#ifdef ACCESSORY_INDEXED_RIM
    int rmIndex;
    float4 cRimTbl[64];
    float4 nRimExt[64];
    float4 vTkEmiTbl[128];
    float4 vRflScrTbl[128];
    float4 vTrsScrTbl[64];
#endif
#ifdef ACCESSORY_GBUFFER_LAYOUT
    row_major float4x4 mITW2V;
    int mShdID;
#endif
#ifdef ACCESSORY_EMISSIVE_MAP
    float emScl;
#endif
#ifdef ACCESSORY_ILLUSTRATION
    float4 ilaParams;
    float4 ilaCenter;
    float2 ilaScale;
    float4 ilGMParam;
    float4 ilGMOffsetScale;
#endif
#ifdef ACCESSORY_SSS_TRANSMIT
    row_major float4x4 mTrsW2S[4];
    float sssScl;
    float4 vcLightDir;
    float4 clLightDiffuse;
    float4 vDepth2VZ;
    float4 vDepth2LZ[8];
    float4 vCDepth;
    float4 vCOffset[4];
    float4 sssScnScl;
    float threshold;
#endif
#ifdef ACCESSORY_LIGHT_MAP
    bool bIgnoreAlbedo;
    float3 lmDiffuseScaler0;
    float3 lmDiffuseScaler1;
    float3 lmDiffuseScaler2;
    float3 lmDiffuseScaler3;
    float3 lmDiffuseScaler4;
    float3 lmDiffuseScaler5;
    float3 lmDiffuseScaler6;
    float3 lmSpecularScaler0;
    float3 lmSpecularScaler1;
    float3 lmSpecularScaler2;
    float3 lmShadowScaler;
    float2 lmStageSize;
    float3 lmOwnAmbient;
    bool bSwapLMR2A;
    float fMaxOcclusion;
    float fDOFade;
#endif
#ifdef ACCESSORY_WEATHERING
    float3 wtPkPrms;
    float wtDtPkFdPrms[32];
    float wtDtPkTxPrms[11];
    float4 wtDtPrms[16];
#endif
#ifdef ACCESSORY_ALBEDO_RETOUCH
    float4 alrPrms[5];
    float3 alrLtDir[3];
#endif
#ifdef ACCESSORY_OCCLUSION_FADER
    float2 vOccRate;
#endif
#ifdef ACCESSORY_AMBIENT_OCCLUSION
    float fOccAlbScl;
#endif
#ifdef ACCESSORY_SHADOW_MASK
    float fSdmFade;
#endif
#ifdef ACCESSORY_CLUSTER_LIGHTS
    int nClstPtch[2];
    float4 vClstZPrm;
    float2 vFadeDist;
#endif
#ifdef ACCESSORY_HAIR_HIGHLIGHT
    float4 v2ndRefColor;
    float2 vRefShift;
    float4 vHDifCtl;
#endif
#ifdef ACCESSORY_BILLBOARD
    float4 mBbL2W[3];
    float4 mBbL2P[3];
    float4 BbScl;
#endif
};
#endif

#ifdef ACCESSORY_INDEXED_RAMP
// The ramp texture (usage kind 16): one ramp per row, "rampTexHeight" rows; at t3 unless the
// program places it elsewhere (RAMP_TEXTURE_REGISTER and RAMP_SAMPLER_REGISTER).
#ifndef RAMP_TEXTURE_REGISTER
#define RAMP_TEXTURE_REGISTER t3
#define RAMP_SAMPLER_REGISTER s3
#endif
Texture2D sRampTexture : register(RAMP_TEXTURE_REGISTER);
SamplerState sRampTextureSampler : register(RAMP_SAMPLER_REGISTER);

// The ramp's rows as its light reads them: the first light's "rampCoordScaler" (x; y is the sub
// lights'), the middle of the row "rampIndex" (held to the texture's "rampTexHeight" rows) down the
// texture, "rampCoordRange" and the two "rampRimPackedParams".
struct RampRows {
    nointerpolation float4 scalerRowRange : RAMP_PLACE;
    nointerpolation float4 rimSource : RAMP_RIM_SOURCE;
    nointerpolation float4 rimColour : RAMP_RIM_COLOUR;
};

// A light of the given colour on a surface through the material's ramp: along the ramp's row, the
// half-Lambert place of the light on the normal (the cosine from -1 to 1 as 0 to 1) times the share
// of the light that reaches the surface (a shadowed surface takes the ramp's dark end), scaled by
// the first light's scaler and laid into the ramp's range.
float3 rampLight(RampRows ramp, float3 albedo, float3 normal, float3 toLight, float3 lightColour, float reach) {
    const float lambert = (dot(normal, toLight) * 0.5 + 0.5) * saturate(reach);
    const float across = saturate(lambert * ramp.scalerRowRange.x);
    const float2 place =
        float2(lerp(ramp.scalerRowRange.z, ramp.scalerRowRange.w, across), ramp.scalerRowRange.y);
    return albedo * lightColour * sRampTexture.SampleLevel(sRampTextureSampler, place, 0.0).rgb;
}

// The ramp's rim light: its colour (second packed vector) where the surface turns away from the
// rim's source direction (first packed vector, towards the camera or the fixed light), the turn
// (1 - cosine) to the power of the first vector's w, times the second's w, at most the colour.
float3 rampRim(RampRows ramp, float3 normal) {
    const float3 source = ramp.rimSource.xyz;
    if (dot(source, source) <= 0.0)
        return 0.0;
    const float turn = 1.0 - saturate(dot(normal, normalize(source)));
    const float strength = saturate(pow(turn, max(ramp.rimSource.w, 1.0)) * ramp.rimColour.w);
    return ramp.rimColour.rgb * strength;
}

// The ramp's rows from the accessory's constants (for the lighting passes, in their vertex program).
RampRows rampRowsOf(float2 scaler, int index, int height, float2 range, float4 rimSource, float4 rimColour) {
    const float rows = float(max(height, 1));
    const float row = clamp(float(index), 0.0, rows - 1.0);
    RampRows ramp;
    ramp.scalerRowRange = float4(scaler.x, (row + 0.5) / rows, range);
    ramp.rimSource = rimSource;
    ramp.rimColour = rimColour;
    return ramp;
}

#ifndef PIXEL_ROWS_FROM_VERTEX
float3 indexedRampLight(float3 albedo, float3 normal, float3 toLight, float3 lightColour, float reach) {
    return rampLight(rampRowsOf(rampCoordScaler, rampIndex, rampTexHeight, rampCoordRange, rampRimPackedParams[0],
                                rampRimPackedParams[1]),
                     albedo, normal, toLight, lightColour, reach);
}

float3 rampRimLight(float3 normal) {
    return rampRim(rampRowsOf(rampCoordScaler, rampIndex, rampTexHeight, rampCoordRange, rampRimPackedParams[0],
                              rampRimPackedParams[1]),
                   normal);
}
#endif
#endif

#ifndef PIXEL_ROWS_FROM_VERTEX
#ifdef ACCESSORY_INDEXED_RIM
// The rim light of the material's entry in the shared rim table: its colour where the surface turns
// away from the eye (the index is clamped to the table, so a bad index reads its last entry).
float3 indexedRimLight(float3 normal, float3 toEye) {
    const float4 rim = cRimTbl[clamp(rmIndex, 0, 63)];
    const float edge = 1.0 - saturate(dot(normal, toEye));
    return rim.rgb * pow(edge, max(rim.w, 1.0));
}
#endif

#ifdef ACCESSORY_ILLUSTRATION
// A world position pushed away from the illustration's centre by its expansion (none at rest).
float3 illustrationExpand(float3 world) {
    return world + (world - ilaCenter.xyz) * ilaParams.x;
}
#endif

#ifdef ACCESSORY_SSS_TRANSMIT
// Light passing through a thin part towards the eye: the light's colour where it shines on the
// back of the surface, scaled by the scatter scale; the shadow-map position's depth beyond the
// threshold fades it.
float3 transmittedLight(float3 albedo, float3 normal, float4 shadowPosition) {
    const float back = saturate(dot(normal, vcLightDir.xyz));
    const float fade = saturate(1.0 - max(shadowPosition.z - threshold, 0.0));
    return albedo * clLightDiffuse.rgb * (sssScl * back * fade);
}
#endif

#ifdef ACCESSORY_WEATHERING
// A wet surface darkens its albedo by up to half (the packed wetness in x).
float3 weatheredAlbedo(float3 albedo) {
    return albedo * (1.0 - 0.5 * saturate(wtPkPrms.x));
}
#endif
#endif

#endif
