// The environment parameter block of a field map: 27 sub-blocks of 4-byte values (1,463 values,
// 5,852 bytes) that light and colour the map: post effects, height fog, sky plane, clouds,
// reflection, shadows, occlusion, the effect tint, wind gusts, light shafts, the light
// propagation volume, skin scattering, ambient and parallel lights, the scene and sky fogs, the
// sky's sun, indirect lighting of stage and characters, the light pattern, occlusion scales and
// the character material adjustments. Every field is stored raw (floats, or 32-bit integers where
// the type says so); the layout is fixed because the environment section and the documents
// address it by offset. A constructed block is all zeros, like a freshly allocated record;
// the readers of a block guard their own divisions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ambrix {

// Tone mapping, depth of field, anti-aliasing, bloom, star and lens flare ("trueHDR_", 124 bytes).
struct EnvTrueHDR {
    float maxLuminance = 0.0f;         // fLumiMax
    float hexInclination = 0.0f;       // fHexInclination
    float hexScale = 0.0f;             // fHexScale
    float distantBlurZThreshold = 0.0f;
    float distantBlurIntensity = 0.0f;
    float dofType = 0.0f;              // fWRENDOFType: carried, never forwarded
    float thresholdRate = 0.0f;        // fLumiThreshold, a fraction of maxLuminance
    float middleGray = 0.0f;
    float exposureMin = 0.0f;          // vExposureRange
    float exposureMax = 0.0f;
    float lightAdaptedScale = 0.0f;
    float darkAdaptedScale = 0.0f;
    float fxaaEdgeThreshold = 0.0f;
    float fxaaEdgeThresholdMin = 0.0f;
    float fxaaEdgeSharpness = 0.0f;
    float fxaaPixelRange = 0.0f;
    float gamma = 0.0f;
    float colorScale[3] = {};
    float saturationScale[3] = {};
    float bloomWeight = 0.0f;
    float starWeight = 0.0f;
    float starLines = 0.0f;            // nStarLines (whole number)
    float starLength = 0.0f;
    float attenuation = 0.0f;
    float inclination = 0.0f;
    float lensFlareWeight = 0.0f;
    float aperture = 0.0f;
};

// One moving disturbance of a height-fog layer (20 bytes).
struct EnvDataHeightFogLayerFluc {
    float effectHeight = 0.0f;
    float xScaler = 0.0f;
    float xVelocity = 0.0f;
    float zScaler = 0.0f;
    float zVelocity = 0.0f;
};

// A height-fog layer (124 bytes): the fade-in (mode, start, end), the kind (1-3 the fog kinds at
// absolute heights, 4-6 the same kinds shifted by the pass's offset, anything else off), the
// range, the colour, the fluctuation scale and four fluctuations.
struct EnvDataHeightFogLayer {
    static constexpr int kFlucs = 4;
    int32_t fadeInMode = 0;
    float fadeInStart = 0.0f;
    float fadeInEnd = 0.0f;
    int32_t mode = 0;
    float start = 0.0f;
    float end = 0.0f;
    float color[4] = {};
    float flucScaler = 0.0f;
    EnvDataHeightFogLayerFluc flucs[kFlucs]{};
};

// The height fog: two layers (248 bytes).
struct EnvDataHeightFog {
    static constexpr int kLayers = 2;
    EnvDataHeightFogLayer layers[kLayers]{};
};

// The glow of the sky plane around a direction (angles in degrees), after an integer setting
// the sky-plane object takes as it is (36 bytes).
struct EnvSkyPlane {
    int32_t setting = 0;
    float glowElevation = 0.0f;
    float glowAzimuth = 0.0f;
    float glowColor[3] = {};
    float glowStartAngle = 0.0f;
    float glowEndAngle = 0.0f;
    float glowFade = 0.0f;
};

// The cloud plane of the sky with two cloud layers (120 bytes).
struct EnvCloud {
    float density = 0.0f;
    float color[4] = {};
    float windX = 0.0f;
    float windZ = 0.0f;
    float offsetY = 0.0f;
    float viewRange = 0.0f;
    float densityMapFrequencyX = 0.0f;
    float densityMapFrequencyZ = 0.0f;
    float shadingType = 0.0f;          // whole number: 0 attenuation scale, 2 ray traced
    float attenuationScale = 0.0f;
    float thickness = 0.0f;
    float attenuationDistance = 0.0f;
    float scatteringAttenuationScale = 0.0f;
    float rayTraceNum = 0.0f;
    float maxRayTraceDeltaUV = 0.0f;
    float heightNoiseChangeSpeed = 0.0f;
    float heightNoiseScale = 0.0f;
    float heightNoiseSeedOctave = 0.0f;
    float heightNoiseSeedPersistence = 0.0f;
    float heightNoiseSeedFreqScaleU = 0.0f;
    float heightNoiseSeedFreqScaleV = 0.0f;
    float heightNoiseSeedScale = 0.0f;
    float secondWindX = 0.0f;
    float secondWindZ = 0.0f;
    float noiseScale = 0.0f;
    float densityNoiseMapFrequencyX = 0.0f;
    float densityNoiseMapFrequencyZ = 0.0f;
};

// The cloud particles of the sky (68 bytes).
struct EnvCloudParticle {
    float num = 0.0f;                  // whole number
    float maxNum = 0.0f;               // whole number; 0 or less stops the particle update
    float color[4] = {};
    float emissive[3] = {};
    float windX = 0.0f;
    float windZ = 0.0f;
    float fadeoutScaler = 0.0f;
    float existRange = 0.0f;
    float extinctRange = 0.0f;
    float viewRange = 0.0f;
    float scale = 0.0f;
    float thickness = 0.0f;
};

// Real-time local reflection (32 bytes); maxRaySamples 0 or less switches the pass off.
struct EnvRLR {
    float maxRaySamples = 0.0f;
    float sampleFadeStart = 0.0f;
    float pixelsPerStep = 0.0f;
    float viewFadeStart = 0.0f;
    float viewFadeEnd = 0.0f;
    float depthFadeStart = 0.0f;
    float depthFadeEnd = 0.0f;
    float edgeFadeRange = 0.0f;
};

// Cascaded shadow maps and the shadow-bias accessories (72 bytes).
struct EnvShadowMap {
    float cascadeStart = 0.0f;
    float cascade2Start = 0.0f;
    float cascade3Start = 0.0f;
    float eraseFarStart = 0.0f;
    float eraseFarEnd = 0.0f;
    float lightSize = 0.0f;
    float maxSampleRadius = 0.0f;
    float sampleNum = 0.0f;            // whole number
    float exponent = 0.0f;
    float exponentBlurSize = 0.0f;
    float slopeBias = 0.0f;
    float biasForShadowBiasAccessory = 0.0f;
    float cascade1SlopeBias = 0.0f;
    float biasForCascade1BiasAccessory = 0.0f;
    float cascade2SlopeBias = 0.0f;
    float biasForCascade2BiasAccessory = 0.0f;
    float cascade3SlopeBias = 0.0f;
    float biasForCascade3BiasAccessory = 0.0f;
};

// Screen-space ambient occlusion (48 bytes); the angle bias in degrees, ray, step and blur sizes
// whole numbers kept as floats.
struct EnvSSAO {
    float radius = 0.0f;
    float endRadius = 0.0f;
    float maxRadiusRate = 0.0f;
    float angleBias = 0.0f;
    float contrast = 0.0f;
    float maxOcclusion = 0.0f;
    float rayNum = 0.0f;
    float stepNum = 0.0f;
    float blurSharpness = 0.0f;
    float lerpStart = 0.0f;
    float lerpEnd = 0.0f;
    float blurSize = 0.0f;
};

// The colour the effect system tints the map's effects by; a negative red means white.
struct EnvEffectColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// The wind gusts of the grass (60 bytes); the quaternion (x, y, z, w) turns +z into the gust.
struct EnvGust {
    float targetQuaternion[4] = {};
    float power = 0.0f;
    float powerRandom = 0.0f;
    float powerToMaxTime = 0.0f;
    float powerToIntervalTime = 0.0f;
    float powerMaxTime = 0.0f;
    float intervalPower = 0.0f;
    float intervalTime = 0.0f;
    float intervalTimeRandom = 0.0f;
    float delayTimeRange = 0.0f;
    float randomDirRange = 0.0f;
    float randomDirIntensity = 0.0f;
};

// Light shafts (32 bytes): colour, the distance of the shafts' source from the eye, the shaft
// length (the fourth power component) and the three noise parameters.
struct EnvDataLightShaft {
    float powerRed = 0.0f;
    float powerGreen = 0.0f;
    float powerBlue = 0.0f;
    float distance = 0.0f;
    float powerW = 0.0f;
    float noise[3] = {};
};

// The light propagation volume (100 bytes).
struct EnvLPV {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    float voxelSize = 0.0f;
    int32_t iterationNum = 0;
    float displacement = 0.0f;
    int32_t injectionType = 0;
    float scatterInj = 0.0f;
    float lightScale = 0.0f;
    float localLightScale = 0.0f;
    float fluxAmp = 0.0f;
    float occlusionAmp = 0.0f;
    float reflectAmp = 0.0f;
    float interpolateRange = 0.0f;
    float cascadeScale = 0.0f;
    float shBlendFactor = 0.0f;
    int32_t mergeType = 0;
    float mergeStart = 0.0f;
    float mergeEnd = 0.0f;
    float mergeStartRate = 0.0f;
    float diffuseScale = 0.0f;
    float injectionWeight = 0.0f;
    float localLightScatterInj = 0.0f;
    float peripheryFadeRange = 0.0f;
    float peripheryFadeFactor = 0.0f;
};

// Skin scattering of the character pass (24 bytes); no document carries it.
struct EnvS4 {
    float weight = 0.0f;
    int32_t samplingNum = 0;
    int32_t blurCollectionType = 0;
    float strengthRGB[3] = {};
};

// The ambient light (16 bytes); extension 2 switches it off.
struct EnvDataAmbientLight {
    float color[3] = {};
    int32_t extension = 0;
};

// A parallel light (24 bytes): colour, elevation and azimuth in degrees, extension (2: off).
struct EnvDataParallelLight {
    float color[3] = {};
    float elevation = 0.0f;
    float azimuth = 0.0f;
    int32_t extension = 0;
};

// A scattering fog (44 bytes): Mie and Rayleigh terms.
struct EnvDataFog {
    float start = 0.0f;
    float end = 0.0f;
    float mie[3] = {};
    float g = 0.0f;
    float rayleigh[3] = {};
    float power = 0.0f;
    float ambient = 0.0f;
};

// One of the sixteen parameter sets of the indexed rim lighting (108 bytes); only rmMode has a
// document key.
struct EnvRimParam {
    float vector[4] = {};
    int32_t rmMode = 0;
    int32_t values[2] = {};
    float pairs[2][2][4] = {};
    float last[4] = {};
};

// One of the four 60-byte entries an indirect block carries in the binary form only.
struct EnvIndirectExtra {
    float a[4] = {};
    float b[2] = {};
    float c[4] = {};
    float d[2] = {};
    float e[3] = {};
};

// Indirect lighting of the stage or of the characters (2,112 bytes).
struct EnvIndirect {
    static constexpr int kRimParams = 16;
    float idlScalerOfAmbientDiffuseMap = 0.0f;
    float islScalerOfAmbientSpecularMap = 0.0f;
    float idlScalerOfAmbientDiffuseMapColorRGB[3] = {};
    float islScalerOfAmbientSpecularMapColorRGB[3] = {};
    float idlFade = 0.0f;
    float islFade = 0.0f;
    float idlScalerOfLPV = 0.0f;
    float subLightScale = 0.0f;
    float ambientLightScale = 0.0f;
    float keyLight0Scale = 0.0f;
    float s4Width = 0.0f;
    float s4Translucency = 0.0f;
    float s4TransThreshold = 0.0f;
    float emScale = 0.0f;              // emissive.em_scale
    float emRsmScale = 0.0f;           // emissive.em_rsm_scale
    EnvRimParam rimParams[kRimParams]{};
    float reserved0[14] = {};
    EnvIndirectExtra extras[4]{};
    float reserved1[2] = {};
    bool isCharaLight = false;
    uint8_t isCharaLightPad[3] = {};
};

// The light pattern that scrolls over the field and modulates key light 0 (32 bytes).
struct EnvPatternMap {
    float light0Scale = 0.0f;
    float light0ScaleChara = 0.0f;
    float scaleX = 0.0f;
    float scaleZ = 0.0f;
    float speedX = 0.0f;
    float speedZ = 0.0f;
    float offsetX = 0.0f;
    float offsetZ = 0.0f;
};

// One group's occlusion scales (13 values, element 0 the characters, 1 the field): value 0 the
// occlusion-to-albedo scale, values 3 to 11 scale Radius, EndRadius, MaxRadiusRate, AngleBias,
// Contrast, MaxOcclusion, StepNum, LerpStart and LerpEnd; 1, 2 and 12 are reserved.
struct EnvAOScale {
    static constexpr int kValues = 13;
    float values[kValues] = {};
};

// The albedo retouch with its toon, rim and specular lights (100 bytes, angles in degrees).
struct EnvAlbedoRetouch {
    float falloffScale[4] = {};
    float falloffScaledOffset[4] = {};
    float shadowColorLimit[3] = {};
    float rimLightColor[3] = {};
    float specularLightColor[3] = {};
    float specularPower = 0.0f;
    float toonElevation = 0.0f;
    float toonAzimuth = 0.0f;
    float rimElevation = 0.0f;
    float rimAzimuth = 0.0f;
    float specularElevation = 0.0f;
    float specularAzimuth = 0.0f;
    float reflectionFade = 0.0f;
};

// The twinkle of the eye shader (8 bytes).
struct EnvTwinkle {
    float rgbScale = 0.0f;
    float alphaScale = 0.0f;
};

// Indexed-ramp shading: shader values, rim, hair rim and hair highlight (164 bytes, angles in
// degrees).
struct EnvIR {
    float maskFade = 0.0f;
    float maskScale = 0.0f;
    float maskRotation = 0.0f;
    float maskUVelocity = 0.0f;
    float maskVVelocity = 0.0f;
    float firstLightRampCoefficientAdjuster = 0.0f;
    float parallelSubLightsRampCoefficientAdjuster = 0.0f;
    float firstLightRampCoordinateScaler = 0.0f;
    float parallelSubLightsRampCoordinateScaler = 0.0f;
    float irdFade = 0.0f;
    float occThresForIRShadow = 0.0f;
    float irShadowFade = 0.0f;
    float irLocalLightFade = 0.0f;
    float irLocalLightScale = 0.0f;
    float iraFade = 0.0f;
    float rampCoordRangeMin = 0.0f;
    float rampCoordRangeMax = 0.0f;
    float rimElevation = 0.0f;
    float rimAzimuth = 0.0f;
    float rimScaler = 0.0f;
    float rimSharpness = 0.0f;
    float rimColorScaler[3] = {};
    float hairRimElevation = 0.0f;
    float hairRimAzimuth = 0.0f;
    float hairRimScaler = 0.0f;
    float hairRimSharpness = 0.0f;
    float hairRimColorScaler[3] = {};
    float hairHighlightThreshold = 0.0f;
    float hairHighlightReflectionRatio = 0.0f;
    float hairHighlightElevation = 0.0f;
    float hairHighlightAzimuth = 0.0f;
    float hairHighlightRotation = 0.0f;
    float hairHighlightScaler[3] = {};
    float hairHighlightLightElevationRatio = 0.0f;
    float hairHighlightLightAzimuthRatio = 0.0f;
};

// The outline shaders' values (60 bytes).
struct EnvOutline {
    float intensityMin = 0.0f;
    float intensityMax = 0.0f;
    float zDecayRatio = 0.0f;
    float thicknessConstantRatio = 0.0f;
    float colorScaler[3] = {};
    float colorSaturationFade = 0.0f;
    float lightEffectFade = 0.0f;
    float ambientLightEffectScaler[3] = {};
    float lpvEffectScaler[3] = {};
};

// The illustration look: the two components of "ilaScale" (8 bytes).
struct EnvIllustration {
    float ambientDiffuseUpScale = 0.0f;
    float ambientLightDownScale = 0.0f;
};

struct EnvData {
    EnvTrueHDR trueHDR{};
    EnvDataHeightFog heightFog{};
    EnvSkyPlane skyPlane{};
    EnvCloud cloud{};
    EnvCloudParticle cloudParticle{};
    EnvRLR rlr{};
    EnvShadowMap shadowMap{};
    EnvSSAO ssao{};
    EnvEffectColor effectColor{};
    EnvGust gust{};
    EnvDataLightShaft lightShaft{};
    EnvLPV lpv{};
    EnvS4 s4{};
    EnvDataAmbientLight ambientLight{};
    EnvDataParallelLight parallelLights[2]{};
    EnvDataFog fog{};
    // The sun as the sky sees it, laid out like a parallel light.
    EnvDataParallelLight skyLight{};
    EnvIndirect indirectStage{};
    EnvPatternMap patternMap{};
    EnvDataFog skyFog{};
    EnvIndirect indirectChara{};
    EnvAOScale aoScales[2]{};
    EnvAlbedoRetouch albedoRetouch{};
    EnvTwinkle twinkle{};
    EnvIR ir{};
    EnvOutline outline{};
    EnvIllustration illustration{};
};

// ---- the layout every reader and writer relies on ----
static_assert(sizeof(EnvTrueHDR) == 124);
static_assert(sizeof(EnvDataHeightFogLayerFluc) == 20);
static_assert(sizeof(EnvDataHeightFogLayer) == 124 && offsetof(EnvDataHeightFogLayer, flucs) == 44);
static_assert(sizeof(EnvDataHeightFog) == 248);
static_assert(sizeof(EnvSkyPlane) == 36);
static_assert(sizeof(EnvCloud) == 120);
static_assert(sizeof(EnvCloudParticle) == 68);
static_assert(sizeof(EnvRLR) == 32);
static_assert(sizeof(EnvShadowMap) == 72);
static_assert(sizeof(EnvSSAO) == 48);
static_assert(sizeof(EnvEffectColor) == 12);
static_assert(sizeof(EnvGust) == 60);
static_assert(sizeof(EnvDataLightShaft) == 32);
static_assert(sizeof(EnvLPV) == 100);
static_assert(sizeof(EnvS4) == 24);
static_assert(sizeof(EnvDataAmbientLight) == 16);
static_assert(sizeof(EnvDataParallelLight) == 24);
static_assert(sizeof(EnvDataFog) == 44);
static_assert(sizeof(EnvRimParam) == 108 && offsetof(EnvRimParam, rmMode) == 16 && offsetof(EnvRimParam, pairs) == 28 &&
              offsetof(EnvRimParam, last) == 92);
static_assert(sizeof(EnvIndirectExtra) == 60);
static_assert(sizeof(EnvIndirect) == 2112);
static_assert(offsetof(EnvIndirect, emScale) == 68 && offsetof(EnvIndirect, rimParams) == 76 &&
              offsetof(EnvIndirect, reserved0) == 1804 && offsetof(EnvIndirect, extras) == 1860 &&
              offsetof(EnvIndirect, reserved1) == 2100 && offsetof(EnvIndirect, isCharaLight) == 2108);
static_assert(sizeof(EnvPatternMap) == 32);
static_assert(sizeof(EnvAOScale) == 52);
static_assert(sizeof(EnvAlbedoRetouch) == 100);
static_assert(sizeof(EnvTwinkle) == 8);
static_assert(sizeof(EnvIR) == 164);
static_assert(sizeof(EnvOutline) == 60);
static_assert(sizeof(EnvIllustration) == 8);
static_assert(sizeof(EnvData) == 5852 && sizeof(EnvData) / 4 == 1463);
static_assert(alignof(EnvData) == 4);

// Weather and time of day address the presets: weather 0 clear, 1 cloudy, 2 light rain, 3 heavy
// rain, 4 special; time of day 0 morning, 1 day, 2 evening, 3 night.
inline constexpr int32_t kEnvWeathers = 5;
inline constexpr int32_t kEnvTimesOfDay = 4;
inline constexpr int32_t kEnvPresets = kEnvWeathers * kEnvTimesOfDay;
inline constexpr bool isEnvPresetIndex(int32_t weather, int32_t timeOfDay) {
    return weather >= 0 && weather < kEnvWeathers && timeOfDay >= 0 && timeOfDay < kEnvTimesOfDay;
}
// Display names of the indices ("clear", "morning", ...); "?" outside.
const char* envWeatherName(int32_t weather);
const char* envTimeOfDayName(int32_t timeOfDay);

} // namespace ambrix
