// The demo field maps' environment containers: "RES:Field/<folder>/<folder>_Env.ambrix.gz" for
// maps 0 and 1, whose environment section holds twenty presets that differ by weather (fog and
// ambient light) and by time of day (the key light's colour and elevation), so that a change of
// sky visibly moves the live environment.
#include <memory>
#include <string>
#include <vector>

#include "DemoTables.h"
#include "EnvironmentTableWriter.h"

namespace demodata {

namespace {

constexpr const char* kEnvironmentMapFolders[] = {"S01_M_CENTER", "S02_L_HAP_MAIN"};
constexpr const char* kEnvironmentArchive = "PACK00_01.PAK";

// Key light colour by time of day: morning, day, evening, night.
constexpr float kKeyColors[4][3] = {{3.6f, 3.4f, 3.0f}, {4.0f, 3.8f, 3.4f}, {3.8f, 2.4f, 1.6f}, {0.6f, 0.8f, 1.4f}};
constexpr float kKeyElevations[4] = {20.0f, 60.0f, 10.0f, 45.0f};
// Fog start (field units) and ambient grey by weather: clear, cloudy, light rain, heavy rain, special.
constexpr float kFogStarts[5] = {2500.0f, 1800.0f, 1200.0f, 600.0f, 2000.0f};
constexpr float kAmbients[5] = {0.35f, 0.30f, 0.25f, 0.20f, 0.40f};

ambrix::EnvData demoPreset(int32_t weather, int32_t time) {
    ambrix::EnvData block;
    block.trueHDR.maxLuminance = 4.2f;
    block.trueHDR.middleGray = 0.18f;
    block.trueHDR.exposureMin = 0.9f;
    block.trueHDR.exposureMax = 1.2f;
    block.trueHDR.gamma = 2.2f;
    for (float& c : block.ambientLight.color)
        c = kAmbients[weather];
    for (int32_t light = 0; light < 2; ++light) {
        ambrix::EnvDataParallelLight& l = block.parallelLights[light];
        for (int32_t c = 0; c < 3; ++c)
            l.color[c] = kKeyColors[time][c] * (light == 0 ? 1.0f : 0.25f);
        l.elevation = kKeyElevations[time];
        l.azimuth = 30.0f + 90.0f * float(light);
    }
    block.fog.start = kFogStarts[weather];
    block.fog.end = 1000000.0f;
    block.fog.g = 0.67f;
    block.fog.power = 40.0f;
    block.fog.ambient = 1.0f;
    // A low white ground fog (kind 1) and, thicker in bad weather, a haze band raised with the
    // camera for the materials (mode 5).
    ambrix::EnvDataHeightFogLayer& ground = block.heightFog.layers[0];
    ground.mode = 1;
    ground.start = 20.0f;
    ground.end = -5.0f;
    ground.fadeInMode = 1;
    ground.fadeInStart = 400.0f;
    ground.fadeInEnd = 1200.0f;
    for (float& c : ground.color)
        c = 0.9f;
    ground.flucScaler = 1.0f;
    ground.flucs[0] = {2.0f, 0.01f, 0.2f, 0.01f, 0.1f};
    ambrix::EnvDataHeightFogLayer& haze = block.heightFog.layers[1];
    haze.mode = 5;
    haze.start = 200.0f;
    haze.end = 40.0f;
    haze.color[0] = 0.6f;
    haze.color[1] = 0.65f;
    haze.color[2] = 0.7f;
    haze.color[3] = 0.2f + 0.1f * float(weather);
    haze.flucScaler = 1.0f;
    // Occlusion of a medium radius with the Gaussian blur of 13 taps.
    ambrix::EnvSSAO& ssao = block.ssao;
    ssao.radius = 60.0f;
    ssao.endRadius = 120.0f;
    ssao.maxRadiusRate = 0.1f;
    ssao.angleBias = 10.0f;
    ssao.contrast = 2.0f;
    ssao.maxOcclusion = 0.9f;
    ssao.rayNum = 8.0f;
    ssao.stepNum = 6.0f;
    ssao.blurSharpness = 10.0f;
    ssao.lerpStart = 300.0f;
    ssao.lerpEnd = 1500.0f;
    ssao.blurSize = 13.0f;
    return block;
}

} // namespace

void writeFieldEnvironments(DemoDataSet& set) {
    auto presets = std::make_unique<nerithenv::EnvironmentPresetSet>();
    for (int32_t weather = 0; weather < ambrix::kEnvWeathers; ++weather)
        for (int32_t time = 0; time < ambrix::kEnvTimesOfDay; ++time)
            presets->presets[weather][time] = demoPreset(weather, time);
    std::vector<uint8_t> packed;
    std::string error;
    if (!nerithenv::writeEnvironmentContainer(*presets, packed, &error)) {
        set.fail("the demo field environment could not be built: " + error);
        return;
    }
    for (const char* folder : kEnvironmentMapFolders)
        set.addFile(kEnvironmentArchive, "Data/x64/" + nerithenv::environmentContainerPath(folder), packed);
}

} // namespace demodata
