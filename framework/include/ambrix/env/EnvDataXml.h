// The environment blocks as XML attributes. Every block type lists its keyed fields once, in
// memory order, through declareFields; the attribute writer and reader walk that same list, so
// the two directions cannot drift apart. A field without a key (the sky plane's setting, the
// binary-only values of the indirect blocks, the skin scattering block) is never listed and so
// never touched by a document.
//
// Layouts: with a document version other than 0 every value is an attribute of one element,
// named block prefix + key ("fog_start", "heightFog_Layer01_fluc03_zVelocity"); with version 0
// every block but the post effects is an element of its own, found forward in document order
// from the previous block's element, carrying plain keys.
#pragma once

#include <cstdint>
#include <string>

#include <tinyxml2.h>

#include "ambrix/env/EnvData.h"

namespace ambrix {

// Up to four float components of a vector field, which may be separate members.
struct EnvFloatRefs {
    // Pointers into the visited block, in component order. The struct owns nothing, so it must not
    // outlive the block it points into. Entries from count onward stay null, and a visitor has to
    // stop at count rather than walk all four slots.
    float* at[4] = {};
    // Zero only in a default-built value; the envFloats helpers set it to between 1 and 4.
    uint32_t count = 0;
};

// Handles vector fields stored as an array. N is deduced from the field, so a colour declared
// float[3] gives count 3 and one declared float[4] gives count 4. Changing the array size in the
// block therefore changes how many values a visitor handles, with no edit to the line that lists
// the field; the count in the key table has to be changed by hand.
template <size_t N>
EnvFloatRefs envFloats(float (&values)[N]) {
    // Refuses at compile time an array that does not fit the four slots of at. Without it a
    // five-float field would make the loop below write past the end.
    static_assert(N >= 1 && N <= 4);
    EnvFloatRefs refs;
    // For float[3] this sets at[0] to at[2] and leaves at[3] null, as the struct initialises it.
    for (size_t i = 0; i < N; ++i)
        refs.at[i] = &values[i];
    refs.count = uint32_t(N);
    return refs;
}
// For vectors whose components are separate members, which need not be adjacent because each gets
// its own pointer. Argument order becomes component order, so swapping the two arguments at a call
// would swap the two values in the document.
inline EnvFloatRefs envFloats(float& a, float& b) { return {{&a, &b}, 2}; }
inline EnvFloatRefs envFloats(float& a, float& b, float& c) { return {{&a, &b, &c}, 3}; }

// A visitor has visitInt(key, int32_t&), visitFloat(key, float&), visitBool(key, bool&),
// visitFloats(key, EnvFloatRefs) and visitQuaternion(key, EnvFloatRefs) (x, y, z, w).

template <class V>
void declareFields(EnvTrueHDR& b, V& v) {
    // Each call hands the visitor a mutable reference, because one list serves both reading into
    // the block and writing from it. A const block therefore does not bind to declareFields, which
    // matters to code such as writeXml that receives its block as const. The order of the calls
    // must stay equal to the order of kEnvTrueHDRKeys.
    v.visitFloat("fLumiMax", b.maxLuminance);
    v.visitFloat("fHexInclination", b.hexInclination);
    v.visitFloat("fHexScale", b.hexScale);
    v.visitFloat("fDistantBlurZThreshold", b.distantBlurZThreshold);
    v.visitFloat("fDistantBlurIntensity", b.distantBlurIntensity);
    // The member's type picks the visitor method, not the look of the key. This member and
    // starLines further down are floats, and a float cannot bind to the int32_t reference that
    // visitInt takes.
    v.visitFloat("fWRENDOFType", b.dofType);
    v.visitFloat("fLumiThreshold", b.thresholdRate);
    v.visitFloat("fMiddleGray", b.middleGray);
    // Two members travel as one two-component value, minimum first. They are bytes 32 to 39 of the
    // block, listed in the key table as offset 32 with count 2.
    v.visitFloats("vExposureRange", envFloats(b.exposureMin, b.exposureMax));
    v.visitFloat("fLightAdaptedScale", b.lightAdaptedScale);
    v.visitFloat("fDarkAdaptedScale", b.darkAdaptedScale);
    v.visitFloat("fFXAAEdgeThreshold", b.fxaaEdgeThreshold);
    v.visitFloat("fFXAAEdgeThresholdMin", b.fxaaEdgeThresholdMin);
    v.visitFloat("fFXAAEdgeSharpness", b.fxaaEdgeSharpness);
    v.visitFloat("fFXAAPixelRange", b.fxaaPixelRange);
    v.visitFloat("fGamma", b.gamma);
    v.visitFloats("vColorScale", envFloats(b.colorScale));
    v.visitFloats("vSaturationScale", envFloats(b.saturationScale));
    v.visitFloat("fBloomWeight", b.bloomWeight);
    v.visitFloat("fStarWeight", b.starWeight);
    v.visitFloat("nStarLines", b.starLines);
    v.visitFloat("fStarLength", b.starLength);
    v.visitFloat("fAttenuation", b.attenuation);
    v.visitFloat("fInclination", b.inclination);
    v.visitFloat("fLensFlareWeight", b.lensFlareWeight);
    v.visitFloat("fAperture", b.aperture);
}

// The five keys repeat in each fluctuation of each layer. Only the prefix built from the layer and
// fluctuation numbers, as in heightFog_Layer01_fluc03_, tells the values apart when they all sit
// on one element.
template <class V>
void declareFields(EnvDataHeightFogLayerFluc& b, V& v) {
    v.visitFloat("effectHeight", b.effectHeight);
    v.visitFloat("xScaler", b.xScaler);
    v.visitFloat("xVelocity", b.xVelocity);
    v.visitFloat("zScaler", b.zScaler);
    v.visitFloat("zVelocity", b.zVelocity);
}

// The layer's own fields; its fluctuations are nested blocks.
template <class V>
void declareFields(EnvDataHeightFogLayer& b, V& v) {
    // fadeInMode and mode are int32_t members among floats. The member type, the visitor method
    // here and the kind in kEnvDataHeightFogLayerKeys have to change together; otherwise code
    // going by the table would store float bits in an integer, or the reverse.
    v.visitInt("fadeInMode", b.fadeInMode);
    v.visitFloat("fadeInStart", b.fadeInStart);
    v.visitFloat("fadeInEnd", b.fadeInEnd);
    v.visitInt("mode", b.mode);
    v.visitFloat("start", b.start);
    v.visitFloat("end", b.end);
    // Four components, where the ambient and parallel light colours have three.
    v.visitFloats("color", envFloats(b.color));
    v.visitFloat("flucScaler", b.flucScaler);
}

// The height fog has no fields of its own: only its nested layers.
template <class V>
void declareFields(EnvDataHeightFog&, V&) {}

// The keys already start with SkyPlane and the block prefix is still put in front. A flat document
// thus holds skyPlane_SkyPlaneGlowFade, while version 0 has SkyPlaneGlowFade on the block's own
// element.
template <class V>
void declareFields(EnvSkyPlane& b, V& v) {
    v.visitFloat("SkyPlaneGlowElevation", b.glowElevation);
    v.visitFloat("SkyPlaneGlowAzimuth", b.glowAzimuth);
    v.visitFloats("SkyPlaneGlowColor", envFloats(b.glowColor));
    v.visitFloat("SkyPlaneGlowStartAngle", b.glowStartAngle);
    v.visitFloat("SkyPlaneGlowEndAngle", b.glowEndAngle);
    v.visitFloat("SkyPlaneGlowFade", b.glowFade);
}

// Entries that look like counts or modes, such as CloudRayTraceNum and CloudShadingType, are float
// members like the others. CloudColor is the only vector in the block.
template <class V>
void declareFields(EnvCloud& b, V& v) {
    v.visitFloat("CloudDensity", b.density);
    v.visitFloats("CloudColor", envFloats(b.color));
    v.visitFloat("CloudWindX", b.windX);
    v.visitFloat("CloudWindZ", b.windZ);
    v.visitFloat("CloudOffsetY", b.offsetY);
    v.visitFloat("CloudViewRange", b.viewRange);
    v.visitFloat("CloudDensityMapFrequencyX", b.densityMapFrequencyX);
    v.visitFloat("CloudDensityMapFrequencyZ", b.densityMapFrequencyZ);
    v.visitFloat("CloudShadingType", b.shadingType);
    v.visitFloat("CloudAttenuationScale", b.attenuationScale);
    v.visitFloat("CloudThickness", b.thickness);
    v.visitFloat("CloudAttenuationDistance", b.attenuationDistance);
    v.visitFloat("CloudScatteringAttenuationScale", b.scatteringAttenuationScale);
    v.visitFloat("CloudRayTraceNum", b.rayTraceNum);
    v.visitFloat("CloudMaxRayTraceDeltaUV", b.maxRayTraceDeltaUV);
    v.visitFloat("CloudHeightNoiseChangeSpeed", b.heightNoiseChangeSpeed);
    v.visitFloat("CloudHeightNoiseScale", b.heightNoiseScale);
    v.visitFloat("CloudHeightNoiseSeedOctave", b.heightNoiseSeedOctave);
    v.visitFloat("CloudHeightNoiseSeedPersistence", b.heightNoiseSeedPersistence);
    v.visitFloat("CloudHeightNoiseSeedFreqScaleU", b.heightNoiseSeedFreqScaleU);
    v.visitFloat("CloudHeightNoiseSeedFreqScaleV", b.heightNoiseSeedFreqScaleV);
    v.visitFloat("CloudHeightNoiseSeedScale", b.heightNoiseSeedScale);
    // The key writes the second wind with a digit, the member spells it out. Documents hold only
    // the key text, so a member can be renamed freely, but after a change to the string existing
    // attributes are no longer found and the field keeps its previous value.
    v.visitFloat("Cloud2ndWindX", b.secondWindX);
    v.visitFloat("Cloud2ndWindZ", b.secondWindZ);
    v.visitFloat("CloudNoiseScale", b.noiseScale);
    v.visitFloat("CloudDensityNoiseMapFrequencyX", b.densityNoiseMapFrequencyX);
    v.visitFloat("CloudDensityNoiseMapFrequencyZ", b.densityNoiseMapFrequencyZ);
}

template <class V>
void declareFields(EnvCloudParticle& b, V& v) {
    v.visitFloat("CloudParticleNum", b.num);
    v.visitFloat("CloudParticleMaxNum", b.maxNum);
    v.visitFloats("CloudParticleColor", envFloats(b.color));
    v.visitFloats("CloudParticleEmissive", envFloats(b.emissive));
    v.visitFloat("CloudParticleWindX", b.windX);
    v.visitFloat("CloudParticleWindZ", b.windZ);
    v.visitFloat("CloudParticleFadeoutScaler", b.fadeoutScaler);
    v.visitFloat("CloudParticleExistRange", b.existRange);
    v.visitFloat("CloudParticleExtinctRange", b.extinctRange);
    v.visitFloat("CloudParticleViewRange", b.viewRange);
    v.visitFloat("CloudParticleScale", b.scale);
    v.visitFloat("CloudParticleThickness", b.thickness);
}

// Each start and end is a key of its own. A document that gives only DepthFadeStart changes that
// value and leaves depthFadeEnd at whatever the block held before, so the result depends on the
// block passed in for reading.
template <class V>
void declareFields(EnvRLR& b, V& v) {
    v.visitFloat("MaxRaySamples", b.maxRaySamples);
    v.visitFloat("SampleFadeStart", b.sampleFadeStart);
    v.visitFloat("PixelsPerStep", b.pixelsPerStep);
    v.visitFloat("ViewFadeStart", b.viewFadeStart);
    v.visitFloat("ViewFadeEnd", b.viewFadeEnd);
    v.visitFloat("DepthFadeStart", b.depthFadeStart);
    v.visitFloat("DepthFadeEnd", b.depthFadeEnd);
    v.visitFloat("EdgeFadeRange", b.edgeFadeRange);
}

template <class V>
void declareFields(EnvShadowMap& b, V& v) {
    v.visitFloat("ShadowCascadeStart", b.cascadeStart);
    v.visitFloat("ShadowCascade2Start", b.cascade2Start);
    v.visitFloat("ShadowCascade3Start", b.cascade3Start);
    v.visitFloat("ShadowEraseFarStart", b.eraseFarStart);
    v.visitFloat("ShadowEraseFarEnd", b.eraseFarEnd);
    v.visitFloat("ShadowLightSize", b.lightSize);
    v.visitFloat("ShadowMaxSampleRadius", b.maxSampleRadius);
    v.visitFloat("ShadowSampleNum", b.sampleNum);
    v.visitFloat("ShadowExponent", b.exponent);
    v.visitFloat("ShadowExponentBlurSize", b.exponentBlurSize);
    // From here slope bias and accessory bias alternate: a general pair, then one pair each for
    // cascades 1, 2 and 3. A new pair has to go to the same place in EnvShadowMap and in
    // kEnvShadowMapKeys, where these entries run from offset 40 to 68 in steps of 4.
    v.visitFloat("ShadowSlopeBias", b.slopeBias);
    v.visitFloat("BiasForShadowBiasAccessory", b.biasForShadowBiasAccessory);
    v.visitFloat("ShadowCascade1SlopeBias", b.cascade1SlopeBias);
    v.visitFloat("BiasForShadowCascade1BiasAccessory", b.biasForCascade1BiasAccessory);
    v.visitFloat("ShadowCascade2SlopeBias", b.cascade2SlopeBias);
    v.visitFloat("BiasForShadowCascade2BiasAccessory", b.biasForCascade2BiasAccessory);
    v.visitFloat("ShadowCascade3SlopeBias", b.cascade3SlopeBias);
    v.visitFloat("BiasForShadowCascade3BiasAccessory", b.biasForCascade3BiasAccessory);
}

// Bare keys such as Radius and Contrast are distinct only within this block. The ssao_ prefix
// keeps them apart from other blocks in a flat document, and the block's own element does so in
// version 0.
template <class V>
void declareFields(EnvSSAO& b, V& v) {
    v.visitFloat("Radius", b.radius);
    v.visitFloat("EndRadius", b.endRadius);
    v.visitFloat("MaxRadiusRate", b.maxRadiusRate);
    v.visitFloat("AngleBias", b.angleBias);
    v.visitFloat("Contrast", b.contrast);
    v.visitFloat("MaxOcclusion", b.maxOcclusion);
    v.visitFloat("RayNum", b.rayNum);
    v.visitFloat("StepNum", b.stepNum);
    v.visitFloat("BlurSharpness", b.blurSharpness);
    v.visitFloat("LerpStart", b.lerpStart);
    v.visitFloat("LerpEnd", b.lerpEnd);
    v.visitFloat("BlurSize", b.blurSize);
}

template <class V>
void declareFields(EnvGust& b, V& v) {
    // The only field listed through visitQuaternion. It passes four pointers just as a
    // four-component colour does, but the separate method lets a visitor treat a rotation
    // differently from a plain vector.
    v.visitQuaternion("targetQuaternion", envFloats(b.targetQuaternion));
    v.visitFloat("power", b.power);
    v.visitFloat("powerRandom", b.powerRandom);
    v.visitFloat("powerToMaxTime", b.powerToMaxTime);
    v.visitFloat("powerToIntervalTime", b.powerToIntervalTime);
    v.visitFloat("powerMaxTime", b.powerMaxTime);
    v.visitFloat("intervalPower", b.intervalPower);
    v.visitFloat("intervalTime", b.intervalTime);
    v.visitFloat("intervalTimeRandom", b.intervalTimeRandom);
    v.visitFloat("delayTimeRange", b.delayTimeRange);
    v.visitFloat("randomDirRange", b.randomDirRange);
    v.visitFloat("randomDirIntensity", b.randomDirIntensity);
}

template <class V>
void declareFields(EnvDataLightShaft& b, V& v) {
    // The colour is three separate members gathered under one key, in red, green, blue order.
    v.visitFloats("Color", envFloats(b.powerRed, b.powerGreen, b.powerBlue));
    v.visitFloat("LightDistance", b.distance);
    // This key's value lives in powerW. It is not a fourth component of Color: distance lies
    // between them in memory, with the colour at bytes 0 to 11, distance at 12 and this value at
    // 16.
    v.visitFloat("ShaftLength", b.powerW);
    // The noise array is exposed as three scalar keys instead of one vector. The index is all that
    // ties an element to its meaning: 0 is the scale, 1 the frequency and 2 the weight.
    v.visitFloat("NoiseScale", b.noise[0]);
    v.visitFloat("NoiseFrequency", b.noise[1]);
    v.visitFloat("NoiseWeight", b.noise[2]);
}

template <class V>
void declareFields(EnvLPV& b, V& v) {
    // Integers and floats are mixed in this block. The grid sizes, the iteration count and the two
    // type fields go through visitInt, the rest through visitFloat.
    v.visitInt("Width", b.width);
    v.visitInt("Height", b.height);
    v.visitInt("Depth", b.depth);
    v.visitFloat("VoxelSize", b.voxelSize);
    v.visitInt("IterationNum", b.iterationNum);
    v.visitFloat("Displacement", b.displacement);
    v.visitInt("InjectionType", b.injectionType);
    v.visitFloat("ScatterInj", b.scatterInj);
    v.visitFloat("LightScale", b.lightScale);
    v.visitFloat("LocalLightScale", b.localLightScale);
    v.visitFloat("FluxAmp", b.fluxAmp);
    v.visitFloat("OcclusionAmp", b.occlusionAmp);
    v.visitFloat("ReflectAmp", b.reflectAmp);
    v.visitFloat("InterpolateRange", b.interpolateRange);
    v.visitFloat("CascadeScale", b.cascadeScale);
    v.visitFloat("SHBlendFactor", b.shBlendFactor);
    // The four keys starting with AmdMerge belong to members starting with merge, so search for
    // both spellings when tracing a value from a document to its use.
    v.visitInt("AmdMergeType", b.mergeType);
    v.visitFloat("AmdMergeStart", b.mergeStart);
    v.visitFloat("AmdMergeEnd", b.mergeEnd);
    v.visitFloat("AmdMergeStartRate", b.mergeStartRate);
    v.visitFloat("DiffuseScale", b.diffuseScale);
    v.visitFloat("InjectionWeight", b.injectionWeight);
    v.visitFloat("LocalLightScatterInj", b.localLightScatterInj);
    v.visitFloat("PeripheryFadeRange", b.peripheryFadeRange);
    v.visitFloat("PeripheryFadeFactor", b.peripheryFadeFactor);
}

// The skin scattering block is carried by the binary form only.
template <class V>
void declareFields(EnvS4&, V&) {}

// extension is an integer stored after the floats, at offset 12 here and at 20 in the parallel
// light, where elevation and azimuth come in between.
template <class V>
void declareFields(EnvDataAmbientLight& b, V& v) {
    v.visitFloats("color", envFloats(b.color));
    v.visitInt("extension", b.extension);
}

// Serves both parallel lights. Nothing here knows which of the two it was given; the caller's
// prefix, parallelLight00_ or parallelLight01_, makes the difference.
template <class V>
void declareFields(EnvDataParallelLight& b, V& v) {
    v.visitFloats("color", envFloats(b.color));
    v.visitFloat("elevation", b.elevation);
    v.visitFloat("azimuth", b.azimuth);
    v.visitInt("extension", b.extension);
}

// Serves fog and skyFog alike. Keys such as start and end also occur in the height fog layers, so
// a key alone does not identify a value.
template <class V>
void declareFields(EnvDataFog& b, V& v) {
    v.visitFloat("start", b.start);
    v.visitFloat("end", b.end);
    v.visitFloats("mie", envFloats(b.mie));
    v.visitFloat("g", b.g);
    v.visitFloats("rayleigh", envFloats(b.rayleigh));
    v.visitFloat("power", b.power);
    v.visitFloat("ambient", b.ambient);
}

// The sixteen rim entries share one key (the "[i]" is part of its text): written, the attribute
// ends up holding entry 15; read, every entry gets its value.
template <class V>
void declareFields(EnvIndirect& b, V& v) {
    v.visitFloat("IDLScalerOfAmbientDiffuseMap", b.idlScalerOfAmbientDiffuseMap);
    v.visitFloat("ISLScalerOfAmbientSpecularMap", b.islScalerOfAmbientSpecularMap);
    v.visitFloats("IDLScalerOfAmbientDiffuseMapColorRGB", envFloats(b.idlScalerOfAmbientDiffuseMapColorRGB));
    v.visitFloats("ISLScalerOfAmbientSpecularMapColorRGB", envFloats(b.islScalerOfAmbientSpecularMapColorRGB));
    v.visitFloat("IDLFade", b.idlFade);
    v.visitFloat("ISLFade", b.islFade);
    v.visitFloat("IDLScalerOfLPV", b.idlScalerOfLPV);
    // A single float sent through the vector method. No envFloats overload takes one lone float,
    // so the refs are built in place: at[0] points at the member, the other three slots stay null
    // and count is 1.
    v.visitFloats("SubLightScale", EnvFloatRefs{{&b.subLightScale}, 1});
    v.visitFloat("AmbientLightScale", b.ambientLightScale);
    v.visitFloat("KeyLight0Scale", b.keyLight0Scale);
    // These three values are members of the indirect block and do reach documents, unlike the
    // separate EnvS4 block, whose field list is empty.
    v.visitFloat("s4_width", b.s4Width);
    v.visitFloat("s4_translucency", b.s4Translucency);
    v.visitFloat("s4_transThreshold", b.s4TransThreshold);
    // The dot is plain key text and makes no child element. With the prefix the attribute is
    // named, for example, indirectStage_emissive.em_scale.
    v.visitFloat("emissive.em_scale", b.emScale);
    v.visitFloat("emissive.em_rsm_scale", b.emRsmScale);
    // The loop variable must be a reference: visitInt stores through it when reading, and a copy
    // would leave the block unchanged.
    for (EnvRimParam& rim : b.rimParams)
        v.visitInt("irim.rm_param[i].rm_mode", rim.rmMode);
    // The only visitBool call. A visitor given to declareEnvironmentFields still needs this
    // method, as the template does not compile without it.
    v.visitBool("isCharaLight", b.isCharaLight);
}

// There is one pattern map with two independent light scales, whereas the indirect values come as
// two whole blocks, one for the stage and one for characters.
template <class V>
void declareFields(EnvPatternMap& b, V& v) {
    v.visitFloat("Light0Scale", b.light0Scale);
    v.visitFloat("Light0ScaleChara", b.light0ScaleChara);
    v.visitFloat("ScaleX", b.scaleX);
    v.visitFloat("ScaleZ", b.scaleZ);
    v.visitFloat("SpeedX", b.speedX);
    v.visitFloat("SpeedZ", b.speedZ);
    v.visitFloat("OffsetX", b.offsetX);
    v.visitFloat("OffsetZ", b.offsetZ);
}

// The two falloff vectors have four components, the three colours after them three. rimElevation
// and rimAzimuth are also keys of EnvIR; the prefixes albedoRetouch_ and ir_ keep them apart.
template <class V>
void declareFields(EnvAlbedoRetouch& b, V& v) {
    v.visitFloats("falloffScale", envFloats(b.falloffScale));
    v.visitFloats("falloffScaledOffset", envFloats(b.falloffScaledOffset));
    v.visitFloats("shadowColorLimit", envFloats(b.shadowColorLimit));
    v.visitFloats("rimLightColor", envFloats(b.rimLightColor));
    v.visitFloats("specularLightColor", envFloats(b.specularLightColor));
    v.visitFloat("specularPower", b.specularPower);
    v.visitFloat("toonElevation", b.toonElevation);
    v.visitFloat("toonAzimuth", b.toonAzimuth);
    v.visitFloat("rimElevation", b.rimElevation);
    v.visitFloat("rimAzimuth", b.rimAzimuth);
    v.visitFloat("specularElevation", b.specularElevation);
    v.visitFloat("specularAzimuth", b.specularAzimuth);
    v.visitFloat("reflectionFade", b.reflectionFade);
}

template <class V>
void declareFields(EnvTwinkle& b, V& v) {
    v.visitFloat("RGBScale", b.rgbScale);
    v.visitFloat("AlphaScale", b.alphaScale);
}

template <class V>
void declareFields(EnvIR& b, V& v) {
    v.visitFloat("maskFade", b.maskFade);
    v.visitFloat("maskScale", b.maskScale);
    v.visitFloat("maskRotation", b.maskRotation);
    v.visitFloat("maskUVelocity", b.maskUVelocity);
    v.visitFloat("maskVVelocity", b.maskVVelocity);
    v.visitFloat("firstLightRampCoefficientAdjuster", b.firstLightRampCoefficientAdjuster);
    v.visitFloat("parallelSubLightsRampCoefficientAdjuster", b.parallelSubLightsRampCoefficientAdjuster);
    v.visitFloat("firstLightRampCoordinateScaler", b.firstLightRampCoordinateScaler);
    v.visitFloat("parallelSubLightsRampCoordinateScaler", b.parallelSubLightsRampCoordinateScaler);
    v.visitFloat("IRDFade", b.irdFade);
    v.visitFloat("occThresForIRShadow", b.occThresForIRShadow);
    v.visitFloat("IRShadowFade", b.irShadowFade);
    v.visitFloat("IRLocalLightFade", b.irLocalLightFade);
    v.visitFloat("IRLocalLightScale", b.irLocalLightScale);
    v.visitFloat("IRAFade", b.iraFade);
    v.visitFloat("rampCoordRangeMin", b.rampCoordRangeMin);
    v.visitFloat("rampCoordRangeMax", b.rampCoordRangeMax);
    v.visitFloat("rimElevation", b.rimElevation);
    v.visitFloat("rimAzimuth", b.rimAzimuth);
    v.visitFloat("rimScaler", b.rimScaler);
    v.visitFloat("rimSharpness", b.rimSharpness);
    v.visitFloats("rimColorScaler", envFloats(b.rimColorScaler));
    // Five hair fields repeat the five rim fields above in the same order, 28 bytes further on:
    // rimElevation is at 68 and hairRimElevation at 96, rimColorScaler at 84 and
    // hairRimColorScaler at 112.
    v.visitFloat("hairRimElevation", b.hairRimElevation);
    v.visitFloat("hairRimAzimuth", b.hairRimAzimuth);
    v.visitFloat("hairRimScaler", b.hairRimScaler);
    v.visitFloat("hairRimSharpness", b.hairRimSharpness);
    v.visitFloats("hairRimColorScaler", envFloats(b.hairRimColorScaler));
    v.visitFloat("hairHighlightThreshold", b.hairHighlightThreshold);
    v.visitFloat("hairHighlightReflectionRatio", b.hairHighlightReflectionRatio);
    v.visitFloat("hairHighlightElevation", b.hairHighlightElevation);
    v.visitFloat("hairHighlightAzimuth", b.hairHighlightAzimuth);
    v.visitFloat("hairHighlightRotation", b.hairHighlightRotation);
    v.visitFloats("hairHighlightScaler", envFloats(b.hairHighlightScaler));
    v.visitFloat("hairHighlightLightElevationRatio", b.hairHighlightLightElevationRatio);
    v.visitFloat("hairHighlightLightAzimuthRatio", b.hairHighlightLightAzimuthRatio);
}

// ColorScaler, AmbientLightEffectScaler and LPVEffectScaler are three factors each, despite their
// singular names; the fades and ratios are single floats.
template <class V>
void declareFields(EnvOutline& b, V& v) {
    v.visitFloat("IntensityMin", b.intensityMin);
    v.visitFloat("IntensityMax", b.intensityMax);
    v.visitFloat("ZDecayRatio", b.zDecayRatio);
    v.visitFloat("ThicknessConstantRatio", b.thicknessConstantRatio);
    v.visitFloats("ColorScaler", envFloats(b.colorScaler));
    v.visitFloat("ColorSaturationFade", b.colorSaturationFade);
    v.visitFloat("LightEffectFade", b.lightEffectFade);
    v.visitFloats("AmbientLightEffectScaler", envFloats(b.ambientLightEffectScaler));
    v.visitFloats("LPVEffectScaler", envFloats(b.lpvEffectScaler));
}

template <class V>
void declareFields(EnvIllustration& b, V& v) {
    v.visitFloat("ambientDiffuseUpScale", b.ambientDiffuseUpScale);
    v.visitFloat("ambientLightDownScale", b.ambientLightDownScale);
}

// Visits the field declarations of every sub-block in the block's memory order, the skin
// scattering block included (it declares nothing). Nested height-fog records are visited after
// their parent. The keyless sub-blocks (effect tint, sky light, occlusion scales) are skipped.
template <class V>
void declareEnvironmentFields(EnvData& b, V& v) {
    // The static type of each member picks the overload, so a sub-block type without one stops the
    // build. The visitor gets plain keys and no signal where one block ends and the next begins:
    // start arrives from each fog layer, from fog and from skyFog. A visitor that needs prefixes
    // has to be run block by block.
    declareFields(b.trueHDR, v);
    declareFields(b.heightFog, v);
    // A layer is finished, fluctuations included, before the next one starts: layer 0, its
    // fluctuations, then layer 1. This matches memory, where the fluctuations lie inside their
    // layer.
    for (EnvDataHeightFogLayer& layer : b.heightFog.layers) {
        declareFields(layer, v);
        for (EnvDataHeightFogLayerFluc& fluc : layer.flucs)
            declareFields(fluc, v);
    }
    declareFields(b.skyPlane, v);
    declareFields(b.cloud, v);
    declareFields(b.cloudParticle, v);
    declareFields(b.rlr, v);
    declareFields(b.shadowMap, v);
    declareFields(b.ssao, v);
    declareFields(b.gust, v);
    declareFields(b.lightShaft, v);
    declareFields(b.lpv, v);
    declareFields(b.s4, v);
    declareFields(b.ambientLight, v);
    // In version 0 both lights use the element name EnvDataParallelLight, so only their order
    // separates them: the second is searched for from the first one's element onward.
    declareFields(b.parallelLights[0], v);
    declareFields(b.parallelLights[1], v);
    declareFields(b.fog, v);
    declareFields(b.indirectStage, v);
    declareFields(b.patternMap, v);
    // The second EnvDataFog record is not next to the first, since indirectStage and patternMap
    // lie between them. Moving this call up beside fog would break the memory order.
    declareFields(b.skyFog, v);
    declareFields(b.indirectChara, v);
    declareFields(b.albedoRetouch, v);
    declareFields(b.twinkle, v);
    declareFields(b.ir, v);
    declareFields(b.outline, v);
    declareFields(b.illustration, v);
}

// ---- per block: attributes of an element ----
// writeXml sets attribute prefix + key for every keyed field (nested blocks follow with their own
// prefixes). readXml reads them in the layout getEnvironmentXmlVersion() selects and answers the
// element the next block's reading continues from; null when, in the older layout, the block's
// element is not found after element (nothing is read then). Absent attributes keep the field.
#define AMBRIX_ENV_BLOCK_XML(Type)                                                                     \
    void writeXml(const Type& block, tinyxml2::XMLElement* element, const std::string& prefix);       \
    const tinyxml2::XMLElement* readXml(Type& block, const tinyxml2::XMLElement* element, \
                                        const std::string& prefix);
// Each line declares one writeXml and readXml pair. The macro body already ends in a semicolon, so
// the lines carry none. EnvS4 is not in the list and has no such pair.
AMBRIX_ENV_BLOCK_XML(EnvTrueHDR)
AMBRIX_ENV_BLOCK_XML(EnvDataHeightFog)
AMBRIX_ENV_BLOCK_XML(EnvDataHeightFogLayer)
AMBRIX_ENV_BLOCK_XML(EnvDataHeightFogLayerFluc)
AMBRIX_ENV_BLOCK_XML(EnvSkyPlane)
AMBRIX_ENV_BLOCK_XML(EnvCloud)
AMBRIX_ENV_BLOCK_XML(EnvCloudParticle)
AMBRIX_ENV_BLOCK_XML(EnvRLR)
AMBRIX_ENV_BLOCK_XML(EnvShadowMap)
AMBRIX_ENV_BLOCK_XML(EnvSSAO)
AMBRIX_ENV_BLOCK_XML(EnvGust)
AMBRIX_ENV_BLOCK_XML(EnvDataLightShaft)
AMBRIX_ENV_BLOCK_XML(EnvLPV)
AMBRIX_ENV_BLOCK_XML(EnvDataAmbientLight)
AMBRIX_ENV_BLOCK_XML(EnvDataParallelLight)
AMBRIX_ENV_BLOCK_XML(EnvDataFog)
AMBRIX_ENV_BLOCK_XML(EnvIndirect)
AMBRIX_ENV_BLOCK_XML(EnvPatternMap)
AMBRIX_ENV_BLOCK_XML(EnvAlbedoRetouch)
AMBRIX_ENV_BLOCK_XML(EnvTwinkle)
AMBRIX_ENV_BLOCK_XML(EnvIR)
AMBRIX_ENV_BLOCK_XML(EnvOutline)
AMBRIX_ENV_BLOCK_XML(EnvIllustration)
#undef AMBRIX_ENV_BLOCK_XML

// The document version the block readers follow: the "ver" of the last document read (0, the
// older layout, until one is). Documents are read on one thread.
int32_t getEnvironmentXmlVersion();
// Sets state shared by all block readers, so it has to be called before the readXml calls it is
// meant for, and it holds until the next call. Zero selects one element per block with plain keys;
// any other value selects prefixed attributes on a single element.
void setEnvironmentXmlVersion(int32_t version);

} // namespace ambrix
