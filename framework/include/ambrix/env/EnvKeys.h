// The document keys of the environment blocks: for every keyed block type, each key with the
// byte offset of its field in the block, its component count and its kind. Key order is the
// order the documents write and read them. Fields without a key (the sky plane's setting, the
// effect colour, the skin scattering, the sky's sun, the occlusion scales and the binary-only
// parts of the indirect blocks) have no entry: no document changes them.
//
// The rim mode of an indirect block is one key for all sixteen rim entries (entry i at
// offset + i * kEnvRimParamStride): writing leaves the last entry's value in the attribute and
// reading gives every entry the attribute's value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ambrix/env/EnvData.h"

namespace ambrix {

// Tells how the bytes at a key's offset are to be read. Float occurs with counts 1 to 4, while
// each Int and Bool entry has count 1. A quaternion has no kind of its own: targetQuaternion is
// Float with count 4, the same as a four-component colour.
enum class EnvKeyKind : uint8_t { Float, Int, Bool };

// Describes a field as plain data: the value lies at the block's address plus offset. Code can
// thus find a field from key text at run time, where declareFields needs a visitor compiled
// against the block type.
struct EnvKey {
    // The key without its block prefix. It is not unique across the tables (rimElevation is in two
    // of them), so a lookup has to settle the block first.
    const char* name;
    // Counted from the start of the block, not of EnvData; EnvKeyedBlock::offset supplies the
    // other part. Sixteen bits reach 65535, and the largest offset used here is 2108.
    uint16_t offset;
    // Number of adjacent components, so a float value covers 4 * count bytes. vColorScale, for
    // example, starts at 68 with count 3 and ends just before 80, where vSaturationScale starts.
    uint8_t count;
    // Has to match the member's type. A Bool value must be stored as a bool: where bool is one
    // byte, a four-byte store would also overwrite what follows the field.
    EnvKeyKind kind;
    // Entries the key stands for (spaced kEnvRimParamStride bytes apart); 1 for every other key.
    uint8_t repeat = 1;
};

// Taken from the type, so entries 1 to 15 follow a change in the size of EnvRimParam by
// themselves. The literal offsets in kEnvIndirectKeys do not, and isCharaLight, which lies behind
// the rim modes, would have to be adjusted by hand.
inline constexpr uint16_t kEnvRimParamStride = sizeof(EnvRimParam);

// The offsets in this and the following tables are literals. When a field is inserted into a
// block, each later entry of its table has to move by the size of that field. The 26 entries here
// cover bytes 0 to 123 without a gap.
inline constexpr EnvKey kEnvTrueHDRKeys[] = {
    {"fLumiMax", 0, 1, EnvKeyKind::Float},
    {"fHexInclination", 4, 1, EnvKeyKind::Float},
    {"fHexScale", 8, 1, EnvKeyKind::Float},
    {"fDistantBlurZThreshold", 12, 1, EnvKeyKind::Float},
    {"fDistantBlurIntensity", 16, 1, EnvKeyKind::Float},
    {"fWRENDOFType", 20, 1, EnvKeyKind::Float},
    {"fLumiThreshold", 24, 1, EnvKeyKind::Float},
    {"fMiddleGray", 28, 1, EnvKeyKind::Float},
    {"vExposureRange", 32, 2, EnvKeyKind::Float},
    {"fLightAdaptedScale", 40, 1, EnvKeyKind::Float},
    {"fDarkAdaptedScale", 44, 1, EnvKeyKind::Float},
    {"fFXAAEdgeThreshold", 48, 1, EnvKeyKind::Float},
    {"fFXAAEdgeThresholdMin", 52, 1, EnvKeyKind::Float},
    {"fFXAAEdgeSharpness", 56, 1, EnvKeyKind::Float},
    {"fFXAAPixelRange", 60, 1, EnvKeyKind::Float},
    {"fGamma", 64, 1, EnvKeyKind::Float},
    {"vColorScale", 68, 3, EnvKeyKind::Float},
    {"vSaturationScale", 80, 3, EnvKeyKind::Float},
    {"fBloomWeight", 92, 1, EnvKeyKind::Float},
    {"fStarWeight", 96, 1, EnvKeyKind::Float},
    {"nStarLines", 100, 1, EnvKeyKind::Float},
    {"fStarLength", 104, 1, EnvKeyKind::Float},
    {"fAttenuation", 108, 1, EnvKeyKind::Float},
    {"fInclination", 112, 1, EnvKeyKind::Float},
    {"fLensFlareWeight", 116, 1, EnvKeyKind::Float},
    {"fAperture", 120, 1, EnvKeyKind::Float},
};
// The layer's own fields take bytes 0 to 43. The four-float colour is why flucScaler sits at 24 +
// 16 = 40, and the nested fluctuations begin right behind it.
inline constexpr EnvKey kEnvDataHeightFogLayerKeys[] = {
    {"fadeInMode", 0, 1, EnvKeyKind::Int},
    {"fadeInStart", 4, 1, EnvKeyKind::Float},
    {"fadeInEnd", 8, 1, EnvKeyKind::Float},
    {"mode", 12, 1, EnvKeyKind::Int},
    {"start", 16, 1, EnvKeyKind::Float},
    {"end", 20, 1, EnvKeyKind::Float},
    {"color", 24, 4, EnvKeyKind::Float},
    {"flucScaler", 40, 1, EnvKeyKind::Float},
};
// Offsets count from the start of one fluctuation, not from its layer, and a record is 20 bytes
// long. The zVelocity of fluctuation 3 therefore lies at 44 + 20 * 3 + 16 = 120 within its layer.
inline constexpr EnvKey kEnvDataHeightFogLayerFlucKeys[] = {
    {"effectHeight", 0, 1, EnvKeyKind::Float},
    {"xScaler", 4, 1, EnvKeyKind::Float},
    {"xVelocity", 8, 1, EnvKeyKind::Float},
    {"zScaler", 12, 1, EnvKeyKind::Float},
    {"zVelocity", 16, 1, EnvKeyKind::Float},
};
// The first key is at 4, not 0, because the four bytes before it hold the setting. An offset must
// not be worked out by adding up the sizes of the listed keys.
inline constexpr EnvKey kEnvSkyPlaneKeys[] = {
    {"SkyPlaneGlowElevation", 4, 1, EnvKeyKind::Float},
    {"SkyPlaneGlowAzimuth", 8, 1, EnvKeyKind::Float},
    {"SkyPlaneGlowColor", 12, 3, EnvKeyKind::Float},
    {"SkyPlaneGlowStartAngle", 24, 1, EnvKeyKind::Float},
    {"SkyPlaneGlowEndAngle", 28, 1, EnvKeyKind::Float},
    {"SkyPlaneGlowFade", 32, 1, EnvKeyKind::Float},
};
// After the four-float colour at 4, single floats follow from 20 to 116 in steps of 4, so the
// keyed part ends at byte 120.
inline constexpr EnvKey kEnvCloudKeys[] = {
    {"CloudDensity", 0, 1, EnvKeyKind::Float},
    {"CloudColor", 4, 4, EnvKeyKind::Float},
    {"CloudWindX", 20, 1, EnvKeyKind::Float},
    {"CloudWindZ", 24, 1, EnvKeyKind::Float},
    {"CloudOffsetY", 28, 1, EnvKeyKind::Float},
    {"CloudViewRange", 32, 1, EnvKeyKind::Float},
    {"CloudDensityMapFrequencyX", 36, 1, EnvKeyKind::Float},
    {"CloudDensityMapFrequencyZ", 40, 1, EnvKeyKind::Float},
    {"CloudShadingType", 44, 1, EnvKeyKind::Float},
    {"CloudAttenuationScale", 48, 1, EnvKeyKind::Float},
    {"CloudThickness", 52, 1, EnvKeyKind::Float},
    {"CloudAttenuationDistance", 56, 1, EnvKeyKind::Float},
    {"CloudScatteringAttenuationScale", 60, 1, EnvKeyKind::Float},
    {"CloudRayTraceNum", 64, 1, EnvKeyKind::Float},
    {"CloudMaxRayTraceDeltaUV", 68, 1, EnvKeyKind::Float},
    {"CloudHeightNoiseChangeSpeed", 72, 1, EnvKeyKind::Float},
    {"CloudHeightNoiseScale", 76, 1, EnvKeyKind::Float},
    {"CloudHeightNoiseSeedOctave", 80, 1, EnvKeyKind::Float},
    {"CloudHeightNoiseSeedPersistence", 84, 1, EnvKeyKind::Float},
    {"CloudHeightNoiseSeedFreqScaleU", 88, 1, EnvKeyKind::Float},
    {"CloudHeightNoiseSeedFreqScaleV", 92, 1, EnvKeyKind::Float},
    {"CloudHeightNoiseSeedScale", 96, 1, EnvKeyKind::Float},
    {"Cloud2ndWindX", 100, 1, EnvKeyKind::Float},
    {"Cloud2ndWindZ", 104, 1, EnvKeyKind::Float},
    {"CloudNoiseScale", 108, 1, EnvKeyKind::Float},
    {"CloudDensityNoiseMapFrequencyX", 112, 1, EnvKeyKind::Float},
    {"CloudDensityNoiseMapFrequencyZ", 116, 1, EnvKeyKind::Float},
};
// Two vectors of unequal length lie side by side: the colour takes 8 + 16 = 24 and the emissive 24
// + 12 = 36, which is where the scalars resume.
inline constexpr EnvKey kEnvCloudParticleKeys[] = {
    {"CloudParticleNum", 0, 1, EnvKeyKind::Float},
    {"CloudParticleMaxNum", 4, 1, EnvKeyKind::Float},
    {"CloudParticleColor", 8, 4, EnvKeyKind::Float},
    {"CloudParticleEmissive", 24, 3, EnvKeyKind::Float},
    {"CloudParticleWindX", 36, 1, EnvKeyKind::Float},
    {"CloudParticleWindZ", 40, 1, EnvKeyKind::Float},
    {"CloudParticleFadeoutScaler", 44, 1, EnvKeyKind::Float},
    {"CloudParticleExistRange", 48, 1, EnvKeyKind::Float},
    {"CloudParticleExtinctRange", 52, 1, EnvKeyKind::Float},
    {"CloudParticleViewRange", 56, 1, EnvKeyKind::Float},
    {"CloudParticleScale", 60, 1, EnvKeyKind::Float},
    {"CloudParticleThickness", 64, 1, EnvKeyKind::Float},
};
// Single floats without a gap, so the entry with index k is at 4 * k: EdgeFadeRange has index 7
// and offset 28.
inline constexpr EnvKey kEnvRLRKeys[] = {
    {"MaxRaySamples", 0, 1, EnvKeyKind::Float},
    {"SampleFadeStart", 4, 1, EnvKeyKind::Float},
    {"PixelsPerStep", 8, 1, EnvKeyKind::Float},
    {"ViewFadeStart", 12, 1, EnvKeyKind::Float},
    {"ViewFadeEnd", 16, 1, EnvKeyKind::Float},
    {"DepthFadeStart", 20, 1, EnvKeyKind::Float},
    {"DepthFadeEnd", 24, 1, EnvKeyKind::Float},
    {"EdgeFadeRange", 28, 1, EnvKeyKind::Float},
};
// Also single floats without a gap; index 17, the last, is at 68. Four of the keys begin with
// BiasFor rather than Shadow, so selecting the keys by a leading Shadow would miss them.
inline constexpr EnvKey kEnvShadowMapKeys[] = {
    {"ShadowCascadeStart", 0, 1, EnvKeyKind::Float},
    {"ShadowCascade2Start", 4, 1, EnvKeyKind::Float},
    {"ShadowCascade3Start", 8, 1, EnvKeyKind::Float},
    {"ShadowEraseFarStart", 12, 1, EnvKeyKind::Float},
    {"ShadowEraseFarEnd", 16, 1, EnvKeyKind::Float},
    {"ShadowLightSize", 20, 1, EnvKeyKind::Float},
    {"ShadowMaxSampleRadius", 24, 1, EnvKeyKind::Float},
    {"ShadowSampleNum", 28, 1, EnvKeyKind::Float},
    {"ShadowExponent", 32, 1, EnvKeyKind::Float},
    {"ShadowExponentBlurSize", 36, 1, EnvKeyKind::Float},
    {"ShadowSlopeBias", 40, 1, EnvKeyKind::Float},
    {"BiasForShadowBiasAccessory", 44, 1, EnvKeyKind::Float},
    {"ShadowCascade1SlopeBias", 48, 1, EnvKeyKind::Float},
    {"BiasForShadowCascade1BiasAccessory", 52, 1, EnvKeyKind::Float},
    {"ShadowCascade2SlopeBias", 56, 1, EnvKeyKind::Float},
    {"BiasForShadowCascade2BiasAccessory", 60, 1, EnvKeyKind::Float},
    {"ShadowCascade3SlopeBias", 64, 1, EnvKeyKind::Float},
    {"BiasForShadowCascade3BiasAccessory", 68, 1, EnvKeyKind::Float},
};
// RayNum and StepNum are stored as floats in spite of their names. Reading such a field as an
// integer gives nonsense: the bits of 8.0f are 1090519040 as an int32_t.
inline constexpr EnvKey kEnvSSAOKeys[] = {
    {"Radius", 0, 1, EnvKeyKind::Float},
    {"EndRadius", 4, 1, EnvKeyKind::Float},
    {"MaxRadiusRate", 8, 1, EnvKeyKind::Float},
    {"AngleBias", 12, 1, EnvKeyKind::Float},
    {"Contrast", 16, 1, EnvKeyKind::Float},
    {"MaxOcclusion", 20, 1, EnvKeyKind::Float},
    {"RayNum", 24, 1, EnvKeyKind::Float},
    {"StepNum", 28, 1, EnvKeyKind::Float},
    {"BlurSharpness", 32, 1, EnvKeyKind::Float},
    {"LerpStart", 36, 1, EnvKeyKind::Float},
    {"LerpEnd", 40, 1, EnvKeyKind::Float},
    {"BlurSize", 44, 1, EnvKeyKind::Float},
};
// The quaternion fills bytes 0 to 15 in x, y, z, w order, which puts w at 12 and power at 16.
inline constexpr EnvKey kEnvGustKeys[] = {
    {"targetQuaternion", 0, 4, EnvKeyKind::Float},
    {"power", 16, 1, EnvKeyKind::Float},
    {"powerRandom", 20, 1, EnvKeyKind::Float},
    {"powerToMaxTime", 24, 1, EnvKeyKind::Float},
    {"powerToIntervalTime", 28, 1, EnvKeyKind::Float},
    {"powerMaxTime", 32, 1, EnvKeyKind::Float},
    {"intervalPower", 36, 1, EnvKeyKind::Float},
    {"intervalTime", 40, 1, EnvKeyKind::Float},
    {"intervalTimeRandom", 44, 1, EnvKeyKind::Float},
    {"delayTimeRange", 48, 1, EnvKeyKind::Float},
    {"randomDirRange", 52, 1, EnvKeyKind::Float},
    {"randomDirIntensity", 56, 1, EnvKeyKind::Float},
};
// Color stands for three members of the block, and a count of 3 works because they are adjacent at
// 0, 4 and 8. The last three entries are the elements of one array: NoiseWeight is element 2, at
// 20 + 4 * 2 = 28.
inline constexpr EnvKey kEnvDataLightShaftKeys[] = {
    {"Color", 0, 3, EnvKeyKind::Float},
    {"LightDistance", 12, 1, EnvKeyKind::Float},
    {"ShaftLength", 16, 1, EnvKeyKind::Float},
    {"NoiseScale", 20, 1, EnvKeyKind::Float},
    {"NoiseFrequency", 24, 1, EnvKeyKind::Float},
    {"NoiseWeight", 28, 1, EnvKeyKind::Float},
};
// The Int entries are as wide as the floats around them. A wrong kind would leave the offsets
// intact and only spoil the value: the integer 1 read as a float is about 1.4e-45.
inline constexpr EnvKey kEnvLPVKeys[] = {
    {"Width", 0, 1, EnvKeyKind::Int},
    {"Height", 4, 1, EnvKeyKind::Int},
    {"Depth", 8, 1, EnvKeyKind::Int},
    {"VoxelSize", 12, 1, EnvKeyKind::Float},
    {"IterationNum", 16, 1, EnvKeyKind::Int},
    {"Displacement", 20, 1, EnvKeyKind::Float},
    {"InjectionType", 24, 1, EnvKeyKind::Int},
    {"ScatterInj", 28, 1, EnvKeyKind::Float},
    {"LightScale", 32, 1, EnvKeyKind::Float},
    {"LocalLightScale", 36, 1, EnvKeyKind::Float},
    {"FluxAmp", 40, 1, EnvKeyKind::Float},
    {"OcclusionAmp", 44, 1, EnvKeyKind::Float},
    {"ReflectAmp", 48, 1, EnvKeyKind::Float},
    {"InterpolateRange", 52, 1, EnvKeyKind::Float},
    {"CascadeScale", 56, 1, EnvKeyKind::Float},
    {"SHBlendFactor", 60, 1, EnvKeyKind::Float},
    {"AmdMergeType", 64, 1, EnvKeyKind::Int},
    {"AmdMergeStart", 68, 1, EnvKeyKind::Float},
    {"AmdMergeEnd", 72, 1, EnvKeyKind::Float},
    {"AmdMergeStartRate", 76, 1, EnvKeyKind::Float},
    {"DiffuseScale", 80, 1, EnvKeyKind::Float},
    {"InjectionWeight", 84, 1, EnvKeyKind::Float},
    {"LocalLightScatterInj", 88, 1, EnvKeyKind::Float},
    {"PeripheryFadeRange", 92, 1, EnvKeyKind::Float},
    {"PeripheryFadeFactor", 96, 1, EnvKeyKind::Float},
};
// The integer follows the three colour floats directly, at 3 * 4 = 12.
inline constexpr EnvKey kEnvDataAmbientLightKeys[] = {
    {"color", 0, 3, EnvKeyKind::Float},
    {"extension", 12, 1, EnvKeyKind::Int},
};
// One table for both parallel lights. kEnvKeyedBlocks refers to it twice, with different prefixes
// and block offsets, so a change here affects both.
inline constexpr EnvKey kEnvDataParallelLightKeys[] = {
    {"color", 0, 3, EnvKeyKind::Float},
    {"elevation", 12, 1, EnvKeyKind::Float},
    {"azimuth", 16, 1, EnvKeyKind::Float},
    {"extension", 20, 1, EnvKeyKind::Int},
};
// Shared by fog and skyFog. The two three-float vectors set the spacing: mie ends at 8 + 12 = 20,
// where g lies, and rayleigh at 24 + 12 = 36, where power lies.
inline constexpr EnvKey kEnvDataFogKeys[] = {
    {"start", 0, 1, EnvKeyKind::Float},
    {"end", 4, 1, EnvKeyKind::Float},
    {"mie", 8, 3, EnvKeyKind::Float},
    {"g", 20, 1, EnvKeyKind::Float},
    {"rayleigh", 24, 3, EnvKeyKind::Float},
    {"power", 36, 1, EnvKeyKind::Float},
    {"ambient", 40, 1, EnvKeyKind::Float},
};
// Shared by indirectStage and indirectChara. The table has holes: emissive.em_rsm_scale ends at 76
// but the next key is at 92, and isCharaLight comes only at 2108. The rim entry gives the offset
// of entry 0 and sets repeat; entry 1 is at 92 + kEnvRimParamStride, the last at 92 + 15 *
// kEnvRimParamStride.
inline constexpr EnvKey kEnvIndirectKeys[] = {
    {"IDLScalerOfAmbientDiffuseMap", 0, 1, EnvKeyKind::Float},
    {"ISLScalerOfAmbientSpecularMap", 4, 1, EnvKeyKind::Float},
    {"IDLScalerOfAmbientDiffuseMapColorRGB", 8, 3, EnvKeyKind::Float},
    {"ISLScalerOfAmbientSpecularMapColorRGB", 20, 3, EnvKeyKind::Float},
    {"IDLFade", 32, 1, EnvKeyKind::Float},
    {"ISLFade", 36, 1, EnvKeyKind::Float},
    {"IDLScalerOfLPV", 40, 1, EnvKeyKind::Float},
    {"SubLightScale", 44, 1, EnvKeyKind::Float},
    {"AmbientLightScale", 48, 1, EnvKeyKind::Float},
    {"KeyLight0Scale", 52, 1, EnvKeyKind::Float},
    {"s4_width", 56, 1, EnvKeyKind::Float},
    {"s4_translucency", 60, 1, EnvKeyKind::Float},
    {"s4_transThreshold", 64, 1, EnvKeyKind::Float},
    {"emissive.em_scale", 68, 1, EnvKeyKind::Float},
    {"emissive.em_rsm_scale", 72, 1, EnvKeyKind::Float},
    {"irim.rm_param[i].rm_mode", 92, 1, EnvKeyKind::Int, EnvIndirect::kRimParams},
    {"isCharaLight", 2108, 1, EnvKeyKind::Bool},
};
// The X and Z values are adjacent but have a key each rather than one key with count 2, so a
// document can set ScaleX at 8 and leave ScaleZ at 12 alone.
inline constexpr EnvKey kEnvPatternMapKeys[] = {
    {"Light0Scale", 0, 1, EnvKeyKind::Float},
    {"Light0ScaleChara", 4, 1, EnvKeyKind::Float},
    {"ScaleX", 8, 1, EnvKeyKind::Float},
    {"ScaleZ", 12, 1, EnvKeyKind::Float},
    {"SpeedX", 16, 1, EnvKeyKind::Float},
    {"SpeedZ", 20, 1, EnvKeyKind::Float},
    {"OffsetX", 24, 1, EnvKeyKind::Float},
    {"OffsetZ", 28, 1, EnvKeyKind::Float},
};
// Two four-float vectors come first, at 0 and 16, then three three-float ones at 32, 44 and 56.
// The first scalar follows at 56 + 12 = 68.
inline constexpr EnvKey kEnvAlbedoRetouchKeys[] = {
    {"falloffScale", 0, 4, EnvKeyKind::Float},
    {"falloffScaledOffset", 16, 4, EnvKeyKind::Float},
    {"shadowColorLimit", 32, 3, EnvKeyKind::Float},
    {"rimLightColor", 44, 3, EnvKeyKind::Float},
    {"specularLightColor", 56, 3, EnvKeyKind::Float},
    {"specularPower", 68, 1, EnvKeyKind::Float},
    {"toonElevation", 72, 1, EnvKeyKind::Float},
    {"toonAzimuth", 76, 1, EnvKeyKind::Float},
    {"rimElevation", 80, 1, EnvKeyKind::Float},
    {"rimAzimuth", 84, 1, EnvKeyKind::Float},
    {"specularElevation", 88, 1, EnvKeyKind::Float},
    {"specularAzimuth", 92, 1, EnvKeyKind::Float},
    {"reflectionFade", 96, 1, EnvKeyKind::Float},
};
inline constexpr EnvKey kEnvTwinkleKeys[] = {
    {"RGBScale", 0, 1, EnvKeyKind::Float},
    {"AlphaScale", 4, 1, EnvKeyKind::Float},
};
// The three vectors, at 84, 112 and 144, take 12 bytes each, so the entries after them are at 96,
// 124 and 156. The others are single floats, and the last one ends at byte 164.
inline constexpr EnvKey kEnvIRKeys[] = {
    {"maskFade", 0, 1, EnvKeyKind::Float},
    {"maskScale", 4, 1, EnvKeyKind::Float},
    {"maskRotation", 8, 1, EnvKeyKind::Float},
    {"maskUVelocity", 12, 1, EnvKeyKind::Float},
    {"maskVVelocity", 16, 1, EnvKeyKind::Float},
    {"firstLightRampCoefficientAdjuster", 20, 1, EnvKeyKind::Float},
    {"parallelSubLightsRampCoefficientAdjuster", 24, 1, EnvKeyKind::Float},
    {"firstLightRampCoordinateScaler", 28, 1, EnvKeyKind::Float},
    {"parallelSubLightsRampCoordinateScaler", 32, 1, EnvKeyKind::Float},
    {"IRDFade", 36, 1, EnvKeyKind::Float},
    {"occThresForIRShadow", 40, 1, EnvKeyKind::Float},
    {"IRShadowFade", 44, 1, EnvKeyKind::Float},
    {"IRLocalLightFade", 48, 1, EnvKeyKind::Float},
    {"IRLocalLightScale", 52, 1, EnvKeyKind::Float},
    {"IRAFade", 56, 1, EnvKeyKind::Float},
    {"rampCoordRangeMin", 60, 1, EnvKeyKind::Float},
    {"rampCoordRangeMax", 64, 1, EnvKeyKind::Float},
    {"rimElevation", 68, 1, EnvKeyKind::Float},
    {"rimAzimuth", 72, 1, EnvKeyKind::Float},
    {"rimScaler", 76, 1, EnvKeyKind::Float},
    {"rimSharpness", 80, 1, EnvKeyKind::Float},
    {"rimColorScaler", 84, 3, EnvKeyKind::Float},
    {"hairRimElevation", 96, 1, EnvKeyKind::Float},
    {"hairRimAzimuth", 100, 1, EnvKeyKind::Float},
    {"hairRimScaler", 104, 1, EnvKeyKind::Float},
    {"hairRimSharpness", 108, 1, EnvKeyKind::Float},
    {"hairRimColorScaler", 112, 3, EnvKeyKind::Float},
    {"hairHighlightThreshold", 124, 1, EnvKeyKind::Float},
    {"hairHighlightReflectionRatio", 128, 1, EnvKeyKind::Float},
    {"hairHighlightElevation", 132, 1, EnvKeyKind::Float},
    {"hairHighlightAzimuth", 136, 1, EnvKeyKind::Float},
    {"hairHighlightRotation", 140, 1, EnvKeyKind::Float},
    {"hairHighlightScaler", 144, 3, EnvKeyKind::Float},
    {"hairHighlightLightElevationRatio", 156, 1, EnvKeyKind::Float},
    {"hairHighlightLightAzimuthRatio", 160, 1, EnvKeyKind::Float},
};
// The three-float vectors start at 16, 36 and 48. The last of them has no scalar behind it, and
// the keyed part ends at 48 + 12 = 60.
inline constexpr EnvKey kEnvOutlineKeys[] = {
    {"IntensityMin", 0, 1, EnvKeyKind::Float},
    {"IntensityMax", 4, 1, EnvKeyKind::Float},
    {"ZDecayRatio", 8, 1, EnvKeyKind::Float},
    {"ThicknessConstantRatio", 12, 1, EnvKeyKind::Float},
    {"ColorScaler", 16, 3, EnvKeyKind::Float},
    {"ColorSaturationFade", 28, 1, EnvKeyKind::Float},
    {"LightEffectFade", 32, 1, EnvKeyKind::Float},
    {"AmbientLightEffectScaler", 36, 3, EnvKeyKind::Float},
    {"LPVEffectScaler", 48, 3, EnvKeyKind::Float},
};
inline constexpr EnvKey kEnvIllustrationKeys[] = {
    {"ambientDiffuseUpScale", 0, 1, EnvKeyKind::Float},
    {"ambientLightDownScale", 4, 1, EnvKeyKind::Float},
};

// A keyed block of the parameter block: its document prefix and element name, its keys and
// where it lies in EnvData. The height fog has no keys of its own: layer i uses the prefix
// "<prefix>Layer%02d_" with kEnvDataHeightFogLayerKeys, and fluctuation j of a layer
// "<layer prefix>fluc%02d_" with kEnvDataHeightFogLayerFlucKeys at offset 44 + 20j of the layer.
struct EnvKeyedBlock {
    // Put in front of each key in flat documents. It tells apart blocks that share a key table, as
    // fog_ and skyFog_ do.
    const char* prefix;
    // Used for version 0 documents. The name is not unique: EnvDataParallelLight, EnvDataFog and
    // EnvIndirect each appear twice in kEnvKeyedBlocks, so a block is found by name together with
    // its place in the order.
    const char* element;
    // Null for the height fog, whose keyCount is 0. A loop bounded by keyCount never touches the
    // pointer, but it also finds no height fog value; the layers and fluctuations have to be
    // walked separately.
    const EnvKey* keys;
    // Number of entries in keys, not of values: a vector counts once, and so does the repeated rim
    // mode.
    uint32_t keyCount;
    // Byte offset of the block in EnvData. A field is found at EnvData's address + this offset +
    // EnvKey::offset, so the second component of the sky plane's glow colour is 12 + 4 = 16 bytes
    // past the sky plane's offset.
    uint32_t offset;
};

// Builds one entry from a type and a member. The type name is pasted into the name of its key
// table, so EnvFoo would need a table called kEnvFooKeys. The count comes from the array size, 26
// for EnvTrueHDR, and follows when a key is added. The type is not checked against the member, so
// both arguments must name the same block.
#define NERITH_ENV_BLOCK(prefix, element, type, field)                                                              \
    EnvKeyedBlock { prefix, element, k##type##Keys, uint32_t(sizeof(k##type##Keys) / sizeof(EnvKey)), uint32_t(offsetof(EnvData, field)) }

// In EnvData order.
inline constexpr EnvKeyedBlock kEnvKeyedBlocks[] = {
    NERITH_ENV_BLOCK("trueHDR_", "", EnvTrueHDR, trueHDR),
    EnvKeyedBlock{"heightFog_", "EnvDataHeightFog", nullptr, 0, uint32_t(offsetof(EnvData, heightFog))},
    NERITH_ENV_BLOCK("skyPlane_", "EnvSkyPlane", EnvSkyPlane, skyPlane),
    NERITH_ENV_BLOCK("cloud_", "EnvCloud", EnvCloud, cloud),
    NERITH_ENV_BLOCK("cloudParticle_", "EnvCloudParticle", EnvCloudParticle, cloudParticle),
    NERITH_ENV_BLOCK("rlr_", "EnvRLR", EnvRLR, rlr),
    NERITH_ENV_BLOCK("shadowMap_", "EnvShadowMap", EnvShadowMap, shadowMap),
    NERITH_ENV_BLOCK("ssao_", "EnvSSAO", EnvSSAO, ssao),
    NERITH_ENV_BLOCK("gust_", "EnvGust", EnvGust, gust),
    NERITH_ENV_BLOCK("lightShaft_", "EnvDataLightShaft", EnvDataLightShaft, lightShaft),
    NERITH_ENV_BLOCK("lpv_", "EnvLPV", EnvLPV, lpv),
    NERITH_ENV_BLOCK("ambientLight_", "EnvDataAmbientLight", EnvDataAmbientLight, ambientLight),
    NERITH_ENV_BLOCK("parallelLight00_", "EnvDataParallelLight", EnvDataParallelLight, parallelLights[0]),
    NERITH_ENV_BLOCK("parallelLight01_", "EnvDataParallelLight", EnvDataParallelLight, parallelLights[1]),
    NERITH_ENV_BLOCK("fog_", "EnvDataFog", EnvDataFog, fog),
    NERITH_ENV_BLOCK("indirectStage_", "EnvIndirect", EnvIndirect, indirectStage),
    NERITH_ENV_BLOCK("patternMap_", "EnvPatternMap", EnvPatternMap, patternMap),
    NERITH_ENV_BLOCK("skyFog_", "EnvDataFog", EnvDataFog, skyFog),
    NERITH_ENV_BLOCK("indirectChara_", "EnvIndirect", EnvIndirect, indirectChara),
    NERITH_ENV_BLOCK("albedoRetouch_", "EnvAlbedoRetouch", EnvAlbedoRetouch, albedoRetouch),
    NERITH_ENV_BLOCK("twinkle_", "EnvTwinkle", EnvTwinkle, twinkle),
    NERITH_ENV_BLOCK("ir_", "EnvIR", EnvIR, ir),
    NERITH_ENV_BLOCK("outline_", "EnvOutline", EnvOutline, outline),
    NERITH_ENV_BLOCK("illustration_", "EnvIllustration", EnvIllustration, illustration),
};

#undef NERITH_ENV_BLOCK

} // namespace ambrix
