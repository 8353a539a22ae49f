// A field's environment table: the twenty preset environment records of a map (five weathers by
// four times of day), stored as the first section of the map's environment container
// "Field/<map>/<map>_Env.ambrix.gz". The section has no header: twenty records, weather-major
// (weather 0 with times of day 0 to 3, then weather 1, ...), each 1,455 little-endian 4-byte
// values. The parameter block keeps only some of a stored record's values (the post-effect
// values, the height fog, the sky plane's glow, the occlusion settings, light shafts, the skin
// scattering, ambient and parallel lights, the two fogs and the sky's sun); the rest are skipped on
// reading and written as zeros.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "ambrix/render/RenderManager.h"

namespace ambrix {

inline constexpr int32_t kEnvironmentPresetCount =
    RenderManager::kEnvironmentRows * RenderManager::kEnvironmentColumns;
// 4-byte values of one stored record.
inline constexpr uint32_t kEnvironmentStoredValues = 1455;
inline constexpr uint64_t kEnvironmentSectionBytes = uint64_t(kEnvironmentPresetCount) * kEnvironmentStoredValues * 4;

// Where the blocks the parameter block keeps start in a stored record (value positions).
inline constexpr uint32_t kStoredTrueHdr = 0;        // 31 values
inline constexpr uint32_t kStoredHeightFog = 31;     // 2 x 31 values
inline constexpr uint32_t kStoredSkyPlane = 93;      // 9 values
inline constexpr uint32_t kStoredSsao = 175;         // 12 values
inline constexpr uint32_t kStoredLightShaft = 205;   // 8 values
inline constexpr uint32_t kStoredS4 = 238;           // 6 values
inline constexpr uint32_t kStoredAmbientLight = 244; // 4 values
inline constexpr uint32_t kStoredParallelLights = 248; // 2 x 6 values
inline constexpr uint32_t kStoredFog = 260;          // 11 values
// The sky's sun: colour, elevation and azimuth (its extension is not stored).
inline constexpr uint32_t kStoredSkyLight = 271;     // 5 values
inline constexpr uint32_t kStoredSkyFog = 298;       // 11 values

// The presets in table order: record [weather][time of day] is presets[weather * 4 + time].
struct EnvironmentTable {
    EnvironmentParamBlock presets[kEnvironmentPresetCount];

    const EnvironmentParamBlock& preset(int32_t weather, int32_t time) const {
        return presets[weather * RenderManager::kEnvironmentColumns + time];
    }
};

// Calls visit(position, field) for every stored value the parameter block keeps: position is the
// value's place in a stored record (0 .. kEnvironmentStoredValues - 1), field the block's 4-byte
// float or integer that holds it. Positions come in increasing order, each at most once.
template <typename Visit> void visitStoredEnvironmentValues(EnvironmentParamBlock& block, Visit&& visit);

// Reads a table section. False, with table untouched and the reason in error (when given), when
// the section is shorter than kEnvironmentSectionBytes; bytes beyond it are ignored.
bool readEnvironmentTable(const uint8_t* bytes, uint64_t length, EnvironmentTable& table, std::string* error = nullptr);

// Reads the table of a map folder's environment container "RES:Field/<folder>/<folder>_Env.ambrix.gz"
// (its section 0). False, with table untouched, for an empty folder name or a missing container;
// a container without the section, or a section refused, is logged too.
bool loadEnvironmentTableFile(const char* mapFolder, EnvironmentTable& table);

// The block's float at a stored-record position, null for a position the block does not keep.
float* findStoredEnvironmentFloat(EnvironmentParamBlock& block, uint32_t position);

// ---- implementation ----

template <typename Visit> void visitStoredEnvironmentValues(EnvironmentParamBlock& block, Visit&& visit) {
    EnvironmentParamBlock& b = block;
    // The post-effect block, in stored order.
    float* const trueHdr[] = {
        &b.maxLuminance,     &b.hexInclination,       &b.hexScale,           &b.distantBlurZThreshold,
        &b.distantBlurIntensity, &b.dofType,          &b.thresholdRate,      &b.middleGray,
        &b.exposureMin,      &b.exposureMax,          &b.lightAdaptedScale,  &b.darkAdaptedScale,
        &b.fxaaEdgeThreshold, &b.fxaaEdgeThresholdMin, &b.fxaaEdgeSharpness, &b.fxaaPixelRange,
        &b.gamma,            &b.colorScale[0],        &b.colorScale[1],      &b.colorScale[2],
        &b.saturationScale[0], &b.saturationScale[1], &b.saturationScale[2], &b.bloomWeight,
        &b.starWeight,       &b.starLines,            &b.starLength,         &b.attenuation,
        &b.inclination,      &b.lensFlareWeight,      &b.aperture,
    };
    static_assert(std::size(trueHdr) == 31);
    for (uint32_t i = 0; i < std::size(trueHdr); ++i)
        visit(kStoredTrueHdr + i, static_cast<void*>(trueHdr[i]));

    // The height fog: per layer its 31 values in record order.
    static_assert(sizeof(EnvironmentHeightFogLayer) == 31 * 4);
    for (uint32_t layer = 0; layer < 2; ++layer) {
        auto* values = reinterpret_cast<uint32_t*>(&b.heightFog.layers[layer]);
        for (uint32_t i = 0; i < 31; ++i)
            visit(kStoredHeightFog + layer * 31 + i, static_cast<void*>(values + i));
    }

    EnvironmentSkyPlane& plane = b.skyPlane;
    float* const skyPlane[] = {&plane.reserved,     &plane.glowElevation,  &plane.glowAzimuth,
                               &plane.glowColor[0], &plane.glowColor[1],   &plane.glowColor[2],
                               &plane.glowStartAngle, &plane.glowEndAngle, &plane.glowFade};
    for (uint32_t i = 0; i < std::size(skyPlane); ++i)
        visit(kStoredSkyPlane + i, static_cast<void*>(skyPlane[i]));

    static_assert(sizeof(EnvironmentSSAO) == 12 * 4);
    for (uint32_t i = 0; i < 12; ++i)
        visit(kStoredSsao + i, static_cast<void*>(reinterpret_cast<uint32_t*>(&b.ssao) + i));

    EnvironmentLightShaft& shaft = b.lightShaft;
    float* const lightShaft[] = {&shaft.powerRed, &shaft.powerGreen, &shaft.powerBlue, &shaft.distance,
                                 &shaft.powerW,   &shaft.noise[0],   &shaft.noise[1],   &shaft.noise[2]};
    for (uint32_t i = 0; i < std::size(lightShaft); ++i)
        visit(kStoredLightShaft + i, static_cast<void*>(lightShaft[i]));

    static_assert(sizeof(EnvironmentS4) == 6 * 4);
    for (uint32_t i = 0; i < 6; ++i)
        visit(kStoredS4 + i, static_cast<void*>(reinterpret_cast<uint32_t*>(&b.s4) + i));

    for (uint32_t i = 0; i < 3; ++i)
        visit(kStoredAmbientLight + i, static_cast<void*>(&b.ambientLight.color[i]));
    visit(kStoredAmbientLight + 3, static_cast<void*>(&b.ambientLight.extension));

    for (uint32_t light = 0; light < 2; ++light) {
        EnvironmentParallelLight& l = b.parallelLights[light];
        const uint32_t at = kStoredParallelLights + light * 6;
        for (uint32_t i = 0; i < 3; ++i)
            visit(at + i, static_cast<void*>(&l.color[i]));
        visit(at + 3, static_cast<void*>(&l.elevation));
        visit(at + 4, static_cast<void*>(&l.azimuth));
        visit(at + 5, static_cast<void*>(&l.extension));
    }

    for (const auto& [at, fog] : {std::pair<uint32_t, EnvironmentFog*>{kStoredFog, &b.fog},
                                  std::pair<uint32_t, EnvironmentFog*>{kStoredSkyFog, &b.skyFog}}) {
        float* const values[] = {&fog->start,       &fog->end,         &fog->mie[0], &fog->mie[1],
                                 &fog->mie[2],      &fog->g,           &fog->rayleigh[0], &fog->rayleigh[1],
                                 &fog->rayleigh[2], &fog->power,       &fog->ambient};
        for (uint32_t i = 0; i < std::size(values); ++i)
            visit(at + i, static_cast<void*>(values[i]));
        // The sky's sun follows the scene fog.
        if (at == kStoredFog) {
            EnvironmentParallelLight& sun = b.skyLight;
            float* const sunValues[] = {&sun.color[0], &sun.color[1], &sun.color[2], &sun.elevation, &sun.azimuth};
            for (uint32_t i = 0; i < std::size(sunValues); ++i)
                visit(kStoredSkyLight + i, static_cast<void*>(sunValues[i]));
        }
    }
}

} // namespace ambrix
