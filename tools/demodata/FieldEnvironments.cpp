// The demo field maps' environment containers: "RES:Field/<folder>/<folder>_Env.ambrix.gz" for
// maps 0 and 1, the demo battle stage and the costume screen's dressing room, whose environment
// section holds twenty presets that differ by weather (fog and ambient light) and by time of day
// (the key light's colour and elevation; at night a faint moonlight with the ambient light, the
// fogs and the clouds dimmed, so the night's sky and ground are dark), so that a change of sky
// visibly moves the live environment. Every preset also lights the stage and the characters
// indirectly and carries reflection, sky, cloud, gust and outline values.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DemoTables.h"
#include "EnvironmentTableWriter.h"
#include "TextureFileWriter.h"
#include "vxgl/water/ChoppyWaterTile.h"

namespace demodata {

namespace {

constexpr const char* kEnvironmentMapFolders[] = {"S01_M_CENTER", "S02_L_HAP_MAIN",    "BF_POINT00",
                                                  "BF_POINT01",   "BF_POINT03",        "BF_POINT04",
                                                  "S92_DRESSING_ROOM"};
constexpr const char* kEnvironmentArchive = "PACK00_01.PAK";
constexpr const char* kBakedVolumeMapFolder = "S02_L_HAP_MAIN";
constexpr uint32_t kBakedVolumeSection = 4;
// The second map's scene pass looks through an open aperture: its depth of field keeps what lies
// about the camera's focus distance (the player it follows) sharp and blurs the far ground, the
// horizon and the ground right in front of the camera.
constexpr const char* kDepthOfFieldMapFolder = "S02_L_HAP_MAIN";
constexpr float kDepthOfFieldAperture = 2.0f;
// The costume screen's dressing room projects its own pattern (section 1) onto the stand.
constexpr const char* kDressingRoomFolder = "S92_DRESSING_ROOM";
constexpr uint32_t kPatternSection = 1;

// Key light colour by time of day: morning, day, evening, night (a faint blue moonlight).
constexpr float kKeyColors[4][3] = {{3.6f, 3.4f, 3.0f}, {4.0f, 3.8f, 3.4f}, {3.8f, 2.4f, 1.6f}, {0.12f, 0.15f, 0.3f}};
constexpr float kKeyElevations[4] = {20.0f, 60.0f, 10.0f, 45.0f};
// The sky's horizon by time of day, as the ground mist must show it to fade the far ground into
// the sky: a pale grey in the morning and by day; at dusk the sunset's glow turns the horizon
// peach and brighter, so a grey mist there stood as a band under it; at night the day's grey,
// dimmed with the rest of the night.
constexpr float kHorizonColors[4][3] = {{0.9f, 0.9f, 0.9f}, {0.9f, 0.9f, 0.9f}, {1.62f, 1.37f, 1.06f}, {0.9f, 0.9f, 0.9f}};
// The haze band's colour by time of day. By day its blue-grey sits under a grey horizon it
// already blends with; at dusk it takes the peach horizon too, or its fixed blue-grey pulled the
// far ground off the sunset's colour and the land ended in a line under the sky.
constexpr float kHazeColors[4][3] = {{0.6f, 0.65f, 0.7f}, {0.6f, 0.65f, 0.7f}, {1.62f, 1.37f, 1.06f}, {0.6f, 0.65f, 0.7f}};
constexpr int32_t kEveningTimeIndex = 2;
constexpr int32_t kNightTimeIndex = 3;
// At night the ambient light, the fog's colours and the clouds' light are this much of the day's,
// so the sky goes dark and the ground shows where the lamps light it.
constexpr float kNightDimming = 0.15f;
// Fog start (field units) and ambient grey by weather: clear, cloudy, light rain, heavy rain, special.
constexpr float kFogStarts[5] = {2500.0f, 1800.0f, 1200.0f, 600.0f, 2000.0f};
constexpr float kAmbients[5] = {0.35f, 0.30f, 0.25f, 0.20f, 0.40f};
// The atmosphere's scattering coefficients per field unit (the straight path up through the
// sky's shell is about 10,000 units, the path along the horizon some 350,000).
constexpr float kRayleigh[3] = {0.9e-5f, 2.1e-5f, 5.0e-5f};
constexpr float kMie = 0.4e-5f;

ambrix::EnvData demoPreset(int32_t weather, int32_t time) {
    ambrix::EnvData block;
    block.trueHDR.maxLuminance = 4.2f;
    block.trueHDR.middleGray = 0.18f;
    block.trueHDR.exposureMin = 0.9f;
    block.trueHDR.exposureMax = 1.2f;
    block.trueHDR.gamma = 2.2f;
    // The tone map keeps the scene's colours as lit (no tint, no change of saturation) and adds a
    // tenth of the blurred scene as a faint bloom.
    for (int32_t c = 0; c < 3; ++c) {
        block.trueHDR.colorScale[c] = 1.0f;
        block.trueHDR.saturationScale[c] = 1.0f;
    }
    block.trueHDR.bloomWeight = 0.1f;
    block.trueHDR.thresholdRate = 0.3f;
    const float dim = time == kNightTimeIndex ? kNightDimming : 1.0f;
    for (float& c : block.ambientLight.color)
        c = kAmbients[weather] * dim;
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
    // Scattering per field unit: Rayleigh scattering strongest in blue, a grey Mie haze that
    // thickens with the weather.
    for (int32_t c = 0; c < 3; ++c) {
        block.fog.rayleigh[c] = kRayleigh[c];
        block.fog.mie[c] = kMie * float(1 + weather);
    }
    // A low white ground fog (kind 1) and, thicker in bad weather, a haze band raised with the
    // camera for the materials (mode 5). Both fade in with distance (layer 0's fade-in serves the
    // screen's fog for both): the field about the player stays clear, and the mist thickens towards
    // the maps' far edges, some 50 m out, until the ground there is nearly the colour of the
    // sky's horizon at that time of day, so the land fades into the sky rather than ending in a grey-green strip under it.
    ambrix::EnvDataHeightFogLayer& ground = block.heightFog.layers[0];
    ground.mode = 1;
    ground.start = 60.0f;
    ground.end = 0.0f;
    ground.fadeInMode = 1;
    ground.fadeInStart = 1500.0f;
    ground.fadeInEnd = 5000.0f;
    for (int32_t c = 0; c < 3; ++c)
        ground.color[c] = kHorizonColors[time][c] * dim;
    // By day a tenth of the far ground shows through the mist, grey under a grey horizon; under the
    // sunset's brighter horizon that tenth of dark ground stood as a line, so at dusk the farthest
    // ground is all mist.
    ground.color[3] = time == kEveningTimeIndex ? 1.0f : 0.9f;
    ground.flucScaler = 1.0f;
    ground.flucs[0] = {2.0f, 0.01f, 0.2f, 0.01f, 0.1f};
    ambrix::EnvDataHeightFogLayer& haze = block.heightFog.layers[1];
    haze.mode = 5;
    haze.start = 300.0f;
    haze.end = 0.0f;
    for (int32_t c = 0; c < 3; ++c)
        haze.color[c] = kHazeColors[time][c] * dim;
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
    // Both groups take the settings as they stand (the layer scales, values 3 to 11, at 1) and let
    // the occlusion darken their albedo fully (value 0, the lighting's "fOccAlbScl").
    for (ambrix::EnvAOScale& scale : block.aoScales) {
        scale.values[0] = 1.0f;
        for (int32_t v = 3; v <= 11; ++v)
            scale.values[v] = 1.0f;
    }
    // Indirect light of the stage and of the characters (the characters' record says so).
    for (ambrix::EnvIndirect* indirect : {&block.indirectStage, &block.indirectChara}) {
        indirect->idlScalerOfAmbientDiffuseMap = 1.0f;
        indirect->islScalerOfAmbientSpecularMap = 0.8f;
        for (int32_t c = 0; c < 3; ++c) {
            indirect->idlScalerOfAmbientDiffuseMapColorRGB[c] = 1.0f;
            indirect->islScalerOfAmbientSpecularMapColorRGB[c] = 1.0f;
        }
        indirect->idlFade = 1.0f;
        indirect->islFade = 1.0f;
        indirect->idlScalerOfLPV = 0.5f;
        indirect->subLightScale = 1.0f;
        indirect->ambientLightScale = 1.0f;
        indirect->keyLight0Scale = 1.0f;
        indirect->s4Width = 0.01f;
        indirect->s4Translucency = 0.3f;
        indirect->s4TransThreshold = 0.5f;
        indirect->emScale = 1.0f;
        indirect->emRsmScale = 1.0f;
    }
    block.indirectChara.isCharaLight = true;
    // The toon characters' ramp: the first light across the whole ramp (its half-Lambert place as
    // it is, laid into the ramp's inner texels), the rim's sharpness and strength as the shader
    // presets give them; no rim colour, so the ramp alone shades the figures.
    ambrix::EnvIR& ir = block.ir;
    ir.maskScale = 20.0f;
    ir.maskRotation = 45.0f;
    ir.firstLightRampCoefficientAdjuster = ir.parallelSubLightsRampCoefficientAdjuster = 1.0f;
    ir.firstLightRampCoordinateScaler = ir.parallelSubLightsRampCoordinateScaler = 1.0f;
    ir.occThresForIRShadow = 0.6f;
    ir.irShadowFade = 0.5f;
    ir.irLocalLightScale = 1.0f;
    ir.rampCoordRangeMin = 0.016f;
    ir.rampCoordRangeMax = 0.996f;
    ir.rimScaler = ir.hairRimScaler = 15.0f;
    ir.rimSharpness = ir.hairRimSharpness = 10.0f;
    // Light propagation: a 32-cell grid of 200-unit cells (6,400 units across, so the lanterns
    // 2,500 units up the path bounce light while the player walks toward them), nine iterations,
    // occlusion and reflection by the geometry volumes, a second published cascade blended
    // half-way.
    ambrix::EnvLPV& lpv = block.lpv;
    lpv.width = lpv.height = lpv.depth = 32;
    lpv.voxelSize = 200.0f;
    lpv.iterationNum = 9;
    // The placed objects are voxelised so that occupied cells block the propagated light.
    lpv.injectionType = 2;
    lpv.displacement = 1.0f;
    lpv.lightScale = 1.0f;
    lpv.localLightScale = 1.0f;
    // The propagation hands each neighbour a sixth of a cell's light, so an iteration keeps the
    // light it is given: an amplification above 1 would multiply it again every iteration (3.8
    // makes the ninth iteration's light 3.8^8 times the injection's).
    lpv.fluxAmp = 1.0f;
    lpv.occlusionAmp = 0.5f;
    lpv.reflectAmp = 1.0f;
    lpv.interpolateRange = 0.5f;
    lpv.cascadeScale = 1.5f;
    lpv.shBlendFactor = 0.75f;
    lpv.diffuseScale = 1.0f;
    lpv.injectionWeight = 1.0f;
    lpv.peripheryFadeRange = 0.2f;
    lpv.peripheryFadeFactor = 0.1f;
    // Screen-space reflection of 32 samples fading towards the screen edges.
    block.rlr = {32.0f, 0.6f, 2.0f, 0.2f, 0.8f, 100.0f, 2000.0f, 0.1f};
    // The sky: a glow around the sun, a ray-traced cloud plane (thinner in clear weather), a few
    // dozen cloud puffs drifting east, a steady gust over the grass, the sky's fog and sun.
    // The glow sits at the sun and is strongest low over the horizon, gone 35 degrees up; in the
    // evening it is a deeper orange and brighter, the sunset's; at night a faint pale one, the moon's.
    block.skyPlane = time == kEveningTimeIndex ? ambrix::EnvSkyPlane{0, kKeyElevations[time], 30.0f, {1.0f, 0.6f, 0.3f}, 35.0f, 0.0f, 1.5f}
                     : time == kNightTimeIndex ? ambrix::EnvSkyPlane{0, kKeyElevations[time], 30.0f, {0.6f, 0.7f, 0.9f}, 35.0f, 0.0f, 0.1f}
                                               : ambrix::EnvSkyPlane{0, kKeyElevations[time], 30.0f, {1.0f, 0.85f, 0.6f}, 35.0f, 0.0f, 0.6f};
    ambrix::EnvCloud& cloud = block.cloud;
    cloud.density = 0.3f + 0.1f * float(weather);
    for (int32_t c = 0; c < 4; ++c)
        cloud.color[c] = c == 3 ? 1.0f : 0.9f * dim;
    cloud.windX = 300.0f;
    cloud.windZ = 100.0f;
    cloud.offsetY = 15000.0f;
    cloud.viewRange = 60000.0f;
    cloud.densityMapFrequencyX = 2.0f;
    cloud.densityMapFrequencyZ = 2.0f;
    cloud.shadingType = 2.0f;
    cloud.attenuationScale = 1.0f;
    cloud.thickness = 8.0f;
    cloud.attenuationDistance = 2000.0f;
    cloud.scatteringAttenuationScale = 0.5f;
    cloud.rayTraceNum = 8.0f;
    cloud.maxRayTraceDeltaUV = 0.01f;
    cloud.heightNoiseChangeSpeed = 0.05f;
    cloud.heightNoiseScale = 0.2f;
    cloud.heightNoiseSeedOctave = 4.0f;
    cloud.heightNoiseSeedPersistence = 0.5f;
    cloud.heightNoiseSeedFreqScaleU = 4.0f;
    cloud.heightNoiseSeedFreqScaleV = 4.0f;
    cloud.heightNoiseSeedScale = 1.0f;
    cloud.secondWindX = 150.0f;
    cloud.secondWindZ = 50.0f;
    cloud.noiseScale = 1.0f;
    cloud.densityNoiseMapFrequencyX = 4.0f;
    cloud.densityNoiseMapFrequencyZ = 4.0f;
    ambrix::EnvCloudParticle& puffs = block.cloudParticle;
    // A puff hangs some 5000 to 10000 units over the eye and, scaled to 0.3, spans some 7000 to
    // 12000: a few dozen of them leave the sky showing between them.
    puffs.num = 24.0f;
    puffs.maxNum = 32.0f;
    for (int32_t c = 0; c < 4; ++c)
        puffs.color[c] = c == 3 ? 1.0f : dim;
    for (float& c : puffs.emissive)
        c = 0.2f * dim;
    puffs.windX = 200.0f;
    puffs.fadeoutScaler = 2.0f;
    puffs.existRange = 60000.0f;
    puffs.extinctRange = 84852.6f;
    puffs.viewRange = 60000.0f;
    puffs.scale = 0.3f;
    puffs.thickness = 8.0f;
    // Turned a quarter about y: the gust blows towards +x.
    block.gust = {{0.0f, 0.70710677f, 0.0f, 0.70710677f}, 2.0f, 0.5f, 3.0f, 3.0f, 8.0f, 0.3f, 7.0f, 5.0f, 1.0f,
                  0.2f, 0.5f};
    // The sky's fog scatters along the whole path through the sky's shell, with a forward Mie
    // lobe around the sun.
    block.skyFog = block.fog;
    block.skyFog.start = 0.0f;
    block.skyFog.end = 400000.0f;
    block.skyFog.g = 0.76f;
    block.skyFog.power = 10.0f;
    block.skyLight = block.parallelLights[0];
    // Outlines darkened towards the distance.
    block.outline = {0.2f, 1.0f, 0.5f, 0.5f, {0.4f, 0.4f, 0.4f}, 0.5f, 0.5f, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    // Shadows in two cascades: the third start and the erase end do not reach past the second
    // cascade's split, so only 2 x 5 m and 2 x 15 m split the view.
    ambrix::EnvShadowMap& shadow = block.shadowMap;
    shadow.cascadeStart = 500.0f;
    shadow.cascade2Start = 1500.0f;
    shadow.cascade3Start = 1500.0f;
    shadow.eraseFarStart = 1200.0f;
    shadow.eraseFarEnd = 1500.0f;
    shadow.lightSize = 2.0f;
    shadow.maxSampleRadius = 3.0f;
    shadow.sampleNum = 12.0f;
    shadow.slopeBias = 1.5f;
    shadow.biasForShadowBiasAccessory = 0.002f;
    shadow.cascade1SlopeBias = 2.0f;
    shadow.biasForCascade1BiasAccessory = 0.004f;
    shadow.cascade2SlopeBias = 2.5f;
    shadow.biasForCascade2BiasAccessory = 0.006f;
    shadow.cascade3SlopeBias = 3.0f;
    shadow.biasForCascade3BiasAccessory = 0.008f;
    return block;
}

// A baked light propagation volume: 8 x 8 x 10 cells over a 6,400-unit cube centred on the map's
// origin, in four 16-bit floats a cell. Its three colour volumes stand one behind the other in
// depth (red, green, blue), each a third of the 32 slices (the engine takes a third of the depth,
// 10 slices, as a colour's; the last 2 slices are spare). The first coefficient is a soft warm
// bounce that fades towards the ground; the directional ones are 0. Attribute 7 holds the
// world-to-volume matrix twice (the unsnapped and the snapped one are the same for a volume that
// never moves).
std::vector<uint8_t> bakedLightVolume() {
    constexpr uint32_t kCells = 8;
    constexpr float kExtent = 6400.0f;
    constexpr uint32_t kFormatRgba16Float = 3;
    texfile::Texture volume;
    volume.kind = 2;
    volume.code = kFormatRgba16Float;
    volume.log2Width = 3;
    volume.log2Height = 3;
    volume.log2Depth = 5;
    const float tint[3] = {1.0f, 0.85f, 0.65f};
    const uint32_t slices = 1u << volume.log2Depth;
    const uint32_t third = slices / 3;
    auto put = [&volume](float value) {
        const uint16_t half = vxgl::FloatToHalf(value);
        volume.data.push_back(uint8_t(half & 0xFF));
        volume.data.push_back(uint8_t(half >> 8));
    };
    for (uint32_t z = 0; z < slices; ++z) {
        const uint32_t channel = z / third;
        for (uint32_t y = 0; y < kCells; ++y)
            for (uint32_t x = 0; x < kCells; ++x) {
                const float height = float(y) / float(kCells - 1);
                put(channel < 3 ? tint[channel] * (0.10f + 0.15f * height) : 0.0f);
                for (int c = 0; c < 3; ++c)
                    put(0.0f);
            }
    }
    float matrix[16] = {};
    matrix[0] = matrix[5] = matrix[10] = 1.0f / kExtent;
    matrix[12] = matrix[13] = matrix[14] = 0.5f;
    matrix[15] = 1.0f;
    texfile::Attribute matrices;
    matrices.id = 7;
    for (int copy = 0; copy < 2; ++copy)
        for (const float value : matrix) {
            uint32_t word;
            std::memcpy(&word, &value, 4);
            matrices.words.push_back(word);
        }
    volume.attributes.push_back(matrices);
    texfile::File file;
    file.textures.push_back(volume);
    return texfile::writeTextureFile(file);
}

// The dressing room's pattern: 64 x 64 texels of soft light pools through a window lattice, bright
// panes between darker bars, so the stand shows a dappled light from above.
std::vector<uint8_t> dressingRoomPattern() {
    constexpr uint32_t kSize = 64;
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool bar = x % 16 < 2 || y % 16 < 2;
            const uint8_t value = bar ? 150 : 255;
            uint8_t* texel = &rgba[(size_t(y) * kSize + x) * 4];
            texel[0] = value;
            texel[1] = value;
            texel[2] = uint8_t(value * 15 / 16);
            texel[3] = 255;
        }
    texfile::File file;
    file.textures.push_back(texfile::makeColourTexture(rgba, kSize, kSize, true));
    return texfile::writeTextureFile(file);
}

} // namespace

void writeFieldEnvironments(DemoDataSet& set) {
    auto presets = std::make_unique<nerithenv::EnvironmentPresetSet>();
    for (int32_t weather = 0; weather < ambrix::kEnvWeathers; ++weather)
        for (int32_t time = 0; time < ambrix::kEnvTimesOfDay; ++time)
            presets->presets[weather][time] = demoPreset(weather, time);
    auto openPresets = std::make_unique<nerithenv::EnvironmentPresetSet>(*presets);
    for (auto& row : openPresets->presets)
        for (ambrix::EnvData& preset : row)
            preset.trueHDR.aperture = kDepthOfFieldAperture;
    // The dressing room is a closed room: no mist lies on its floor.
    auto roomPresets = std::make_unique<nerithenv::EnvironmentPresetSet>(*presets);
    for (auto& row : roomPresets->presets)
        for (ambrix::EnvData& preset : row)
            for (ambrix::EnvDataHeightFogLayer& layer : preset.heightFog.layers)
                layer.mode = 0;
    for (const char* folder : kEnvironmentMapFolders) {
        // The second map bakes its bounce light (the default entry of weather 0's row); the first
        // map and the battle stage compute theirs each frame.
        std::map<uint32_t, std::vector<uint8_t>> textures;
        if (std::string(folder) == kBakedVolumeMapFolder)
            textures[kBakedVolumeSection] = bakedLightVolume();
        if (std::string(folder) == kDressingRoomFolder)
            textures[kPatternSection] = dressingRoomPattern();
        std::vector<uint8_t> packed;
        std::string error;
        const nerithenv::EnvironmentPresetSet& chosen = std::string(folder) == kDepthOfFieldMapFolder ? *openPresets
                                                        : std::string(folder) == kDressingRoomFolder   ? *roomPresets
                                                                                                       : *presets;
        if (!nerithenv::writeEnvironmentContainer(chosen, textures, packed, &error, std::string(folder) + "_env_")) {
            set.fail("the demo field environment could not be built: " + error);
            return;
        }
        set.addFile(kEnvironmentArchive, "Data/x64/" + nerithenv::environmentContainerPath(folder), packed);
    }
}

} // namespace demodata

namespace demodata {

ambrix::EnvData demoEnvironmentPreset(int32_t weather, int32_t time) { return demoPreset(weather, time); }

} // namespace demodata
