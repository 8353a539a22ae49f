// The shader files the demo set's shader table names ("Shader/" + its File attribute, and
// Shader/Outline.g1s and Shader/OutlineC.g1s for the entries with the outline flag): the newest layout, one
// pass with a vertex and a pixel program compiled from data/shaders/material (DemoTables.h names each file's
// programs), and a texture-slot block naming the stage textures; a general shader's file also
// declares the parameters its users write. The layout shader's file also holds four parameter sets, one
// for each pair of its two selectors, and a general section with the two interpolation colours
// start values and its stage texture as a texture item. The character shader names the tone-map
// accessory (type 2, exposure mode 0) and the light-propagation accessory; the characters' G-buffer
// file names the hair highlight and the emissive map (the glow scale its program reads from the
// material's emissive range); the other material
// files name the optional accessories their rows are about.
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DemoTables.h"
#include "ShaderFileWriter.h"
#include "TextureFileWriter.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace demodata {

namespace {

constexpr const char* kShaderArchive = "PACK00_01.PAK";

// Puts the file's compiled programs in place of its programs and its texture-slot block in place
// of the first block (the file's passes share the one vertex and pixel program, or compute program).
void useCompiledPrograms(shaderfile::ShaderFileDesc& desc, const DemoShaderPrograms& programs) {
    for (auto& stage : desc.programs)
        stage.clear();
    if (programs.vertex != nullptr)
        desc.programs[0].push_back(shaderfile::compiledProgram(programs.vertex));
    if (programs.pixel != nullptr)
        desc.programs[1].push_back(shaderfile::compiledProgram(programs.pixel));
    if (programs.geometry != nullptr)
        desc.programs[4].push_back(shaderfile::compiledProgram(programs.geometry));
    if (programs.compute != nullptr)
        desc.programs[5].push_back(shaderfile::compiledProgram(programs.compute));
    shaderfile::TextureSlotBlock block;
    for (const DemoTextureSlot& slot : programs.slots)
        block.entries.push_back({slot.firstCode, slot.secondCode, slot.slot, slot.valueSlot, slot.name});
    if (desc.blocks.empty())
        desc.blocks.push_back(block);
    else
        desc.blocks.front() = block;
    // A defaults entry names the stages that do not read it: vertex, pixel, hull, domain, geometry
    // and compute at these bits.
    static constexpr uint32_t kAbsentFrom[6] = {0x01, 0x02, 0x10, 0x20, 0x40, 0x80};
    for (const DemoParameterRow& row : programs.parameters) {
        uint32_t flags = 0;
        for (int stage = 0; stage < 6; ++stage)
            if ((row.stages & (1u << stage)) == 0)
                flags |= kAbsentFrom[stage];
        desc.defaults.push_back({row.name, flags, uint32_t(row.type), row.elementCount, row.value});
        desc.hasDefaults = true;
    }
}

// A one-pass file of the newest layout over compiled programs.
shaderfile::ShaderFileDesc compiledShaderDesc(const std::string& name, const DemoShaderPrograms& programs) {
    shaderfile::ShaderFileDesc desc;
    desc.name = name;
    desc.states[0].push_back(shaderfile::wordRecord({0, 1, 0, 0, 0, 0, 0, 1}));
    useCompiledPrograms(desc, programs);
    desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
    return desc;
}

// A depth shader over the alpha-tested pixel program and the plain one: parameter set 0 (word 0
// zero) draws with the plain program, set 1 with the alpha-tested one, which samples the diffuse
// texture against the "atest" threshold.
shaderfile::ShaderFileDesc depthShaderDesc(const std::string& name, const DemoShaderPrograms& programs,
                                           uint32_t setWords) {
    shaderfile::ShaderFileDesc desc = compiledShaderDesc(name, programs);
    desc.programs[1].push_back(shaderfile::compiledProgram(kDemoWriteDepthPlainPixel));
    desc.parameterSetSize = 4 * setWords;
    std::vector<int32_t> plainWords(setWords, 0);
    std::vector<int32_t> alphaWords(setWords, 0);
    alphaWords[0] = 1;
    desc.parameterSets = {shaderfile::wordRecord(plainWords), shaderfile::wordRecord(alphaWords)};
    shaderfile::PassRecord plain = desc.techniques.front();
    plain.pixel = 1;
    desc.techniques = {plain, desc.techniques.front()};
    return desc;
}

// A depth shader for casters without cut-outs: the same two parameter sets, both drawn with the
// plain pixel program.
shaderfile::ShaderFileDesc solidDepthShaderDesc(const std::string& name, const DemoShaderPrograms& programs,
                                                uint32_t setWords) {
    shaderfile::ShaderFileDesc desc = depthShaderDesc(name, programs, setWords);
    desc.techniques = {desc.techniques.front(), desc.techniques.front()};
    return desc;
}

// h = h * 27 + c, the hash accessory records name their options by.
int32_t demoOptionHash(const char* name) {
    uint32_t h = 0;
    for (const char* p = name; *p != '\0'; ++p)
        h = h * 27u + uint32_t(int32_t(int8_t(*p)));
    return int32_t(h);
}

// The rivers' G-buffer shader: parameter set 0 (word 0 zero) draws with the full surface program,
// set 1 with its form without the reflection's look-up. The wave block's "Unreflected" switch names
// set 1, which the water shader then chooses while its reflection row's scale is not above zero.
std::vector<uint8_t> riverSurfaceShaderFile() {
    shaderfile::ShaderFileDesc desc = compiledShaderDesc("RiverPBS-Gb", kDemoRiverSurfaceShader);
    desc.programs[1].push_back(shaderfile::compiledProgram(kDemoRiverSurfaceUnreflectedPixel));
    desc.parameterSetSize = 4;
    desc.parameterSets = {shaderfile::wordRecord({0}), shaderfile::wordRecord({1})};
    shaderfile::PassRecord unreflected = desc.techniques.front();
    unreflected.pixel = 1;
    desc.techniques = {desc.techniques.front(), unreflected};
    desc.accessories = {{"OcWave", 0, {{demoOptionHash("Unreflected"), 1}}}};
    return shaderfile::writeShaderFile(desc);
}

// The depth-only shader: word 0 names the plain (0) or the alpha-tested (1) variant.
std::vector<uint8_t> writeDepthShaderFile() {
    return shaderfile::writeShaderFile(depthShaderDesc("WriteDepth", kDemoWriteDepthShader, 1));
}

// The characters' shadow-map shader: words 0 the alpha variant, 1 the cascade's value (the cascaded
// mapper's cascades all carry 0) and 2 the format of the material's first texture (none: 0).
std::vector<uint8_t> shadowMapCharaShaderFile() {
    return shaderfile::writeShaderFile(depthShaderDesc(kCharacterShadowMapShader, kDemoShadowMapCharaShader, 3));
}

// The placed objects' shadow-map shader: the characters' words over the unskinned depth programs.
std::vector<uint8_t> shadowMapObjectShaderFile() {
    return shaderfile::writeShaderFile(depthShaderDesc(kMapObjectShadowMapShader, kDemoShadowMapObjectShader, 3));
}

// The shadow-map shaders of the casters without cut-outs: the words of the two above, every set
// drawn with the plain pixel program.
std::vector<uint8_t> shadowMapCharaSolidShaderFile() {
    return shaderfile::writeShaderFile(
        solidDepthShaderDesc(kCharacterSolidShadowMapShader, kDemoShadowMapCharaShader, 3));
}

std::vector<uint8_t> shadowMapObjectSolidShaderFile() {
    return shaderfile::writeShaderFile(
        solidDepthShaderDesc(kMapObjectSolidShadowMapShader, kDemoShadowMapObjectShader, 3));
}

// A reflective-shadow-map shader: the shadow-map words (the alpha variant, the cascade's value, the
// first texture's format) in two sets, the plain and the alpha variant, both drawn by the one pass:
// the pixel program reads the diffuse texture whenever the material binds one.
std::vector<uint8_t> reflectiveShadowMapShaderFile(const std::string& name,
                                                   const DemoShaderPrograms& programs) {
    shaderfile::ShaderFileDesc desc = compiledShaderDesc(name, programs);
    desc.parameterSetSize = 12;
    desc.parameterSets = {shaderfile::wordRecord({0, 0, 0}), shaderfile::wordRecord({1, 0, 0})};
    desc.techniques.assign(desc.parameterSets.size(), desc.techniques.front());
    return shaderfile::writeShaderFile(desc);
}

// Parameter sets of two int32 selectors (per-element shader parameters, instanced vertices), each
// with its own pass: the instanced sets read each vertex's matrix by its batch place (vertex
// program 0), the others the one matrix (1); the sets with shader parameters blend the stages and
// interpolate the colours (pixel program 0), the others draw stage 0 alone (1).
std::vector<uint8_t> layoutShaderFile() {
    shaderfile::ShaderFileDesc desc = compiledShaderDesc("Layout", kDemoLayoutShader);
    desc.programs[0].push_back(shaderfile::compiledProgram(kDemoLayoutSingleVertexProgram));
    desc.programs[1].push_back(shaderfile::compiledProgram(kDemoLayoutPlainPixelProgram));
    desc.parameterSetSize = 8;
    const shaderfile::PassRecord pass = desc.techniques.front();
    desc.techniques.clear();
    for (int32_t instanced = 0; instanced < 2; ++instanced) {
        for (int32_t parameters = 0; parameters < 2; ++parameters) {
            desc.parameterSets.push_back(shaderfile::wordRecord({parameters, instanced}));
            shaderfile::PassRecord variant = pass;
            variant.vertex = int16_t(instanced != 0 ? 0 : 1);
            variant.pixel = int16_t(parameters != 0 ? 0 : 1);
            desc.techniques.push_back(variant);
        }
    }
    desc.hasDefaults = true;
    desc.defaults = {{"WhiteColorInterpolationRGBA", 0, 4, 0, {1, 1, 1, 1}},
                     {"BlackColorInterpolationRGBA", 0, 4, 0, {0, 0, 0, 0}}};
    desc.textureItems = {{"sStage0", 1, 1, 0, 0, -1}};
    return shaderfile::writeShaderFile(desc);
}

std::vector<uint8_t> charaToonShaderFile() {
    shaderfile::ShaderFileDesc desc = compiledShaderDesc("CharaToon", kDemoCharaToonShader);
    desc.accessories = {{"ToneMap", 0, {{demoOptionHash("Type"), 2}, {demoOptionHash("Exposure"), 0}}},
                        {"LPV", 0, {}}};
    // The ramp and rim textures the character shader parameters name, placed by the register codes
    // of their slots.
    desc.hasDefaults = true;
    desc.textureItems = {{"g_ToonRampTex", 1, 2, 0, 0, -1}, {"g_RimTex", 1, 3, 0, 0, -1}};
    return shaderfile::writeShaderFile(desc);
}

// A one-pass file naming optional accessories without options.
std::vector<uint8_t> accessoryShaderFile(const std::string& name, const DemoShaderPrograms& programs,
                                         const std::vector<std::string>& accessories) {
    shaderfile::ShaderFileDesc desc = compiledShaderDesc(name, programs);
    for (const std::string& accessory : accessories)
        desc.accessories.push_back({accessory, 0, {}});
    return shaderfile::writeShaderFile(desc);
}

// The accessory blocks of the demo character material: toon ramp in mode 3 with indexed rim
// lighting, a three-target G-buffer layout for shader type 1, a pulsing emissive map and the
// illustration parameters.
std::vector<shaderfile::Accessory> characterMaterialBlocks() {
    return {{"IndexedRamp", 0, {{demoOptionHash("Mode"), 3}}},
            {"IndexedRim", 0, {}},
            {"GBuffer", 0, {{demoOptionHash("ShaderType"), 1}, {demoOptionHash("MRTNum"), 3}}},
            {"EmiMap", 0, {}},
            {"Illustration", 0, {}}};
}

// The skin material: light transmitted through thin parts from a two-cascade shadow map.
std::vector<shaderfile::Accessory> skinMaterialBlocks() {
    return {{"SSSTransmit",
             0,
             {{demoOptionHash("SeparateSpec"), 0},
              {demoOptionHash("Transmit"), 1},
              {demoOptionHash("DepthInMRT"), 0},
              {demoOptionHash("DepthMapType"), 9}}}};
}

// The characters' G-buffer shader: hair highlight rows with their diffuse control, and the
// emissive map whose scale the program writes the glow with.
std::vector<uint8_t> charaToonGBufferShaderFile() {
    shaderfile::ShaderFileDesc desc = compiledShaderDesc("CharaToonGb", kDemoToonGBufferShader);
    desc.accessories = {{"HairHighlight", 0, {{demoOptionHash("DiffuseControl"), 1}}}, {"EmiMap", 0, {}}};
    return shaderfile::writeShaderFile(desc);
}

// The demo map material: a baked light map, physically based weathering with the dirt texture,
// albedo retouch lighting, the occlusion fade rates, the shadow mask fade and the cluster light
// lists of both light sets (64-pixel tiles, 16 slices, faded out).
std::vector<shaderfile::Accessory> mapMaterialBlocks() {
    return {{"LightMap", 0, {}},
            {"Weathering", 0, {{demoOptionHash("IsPB"), 1}, {demoOptionHash("DirtMode"), 1}}},
            {"AlbedoRetouch", 0, {}},
            {"OccFader", 0, {}},
            {"ShadowMask", 0, {}},
            {"ClusterLightList",
             0,
             {{demoOptionHash("IndicesSlot"), 8},
              {demoOptionHash("PositionsSlot"), 9},
              {demoOptionHash("AttributesSlot"), 10},
              {demoOptionHash("SptAttributesSlot"), 11},
              {demoOptionHash("ClusterSize"), 64},
              {demoOptionHash("ClusterZNum"), 16},
              {demoOptionHash("FadeOut"), 1}}}};
}

// A physically based material or deferred shading file over the given programs: the ambient
// specular map (kind 26) and the multi maps (kind 27) beside its stage texture, and the multi map
// options (two maps, the program looping over the live ones); deferred files also read the depth
// (kind 8) and four G-buffer inputs (kinds 128 to 131). Sets of 4 bytes: word 0 the deferred flag.
std::vector<uint8_t> physicallyBasedShaderFile(const std::string& name,
                                               const std::vector<shaderfile::Accessory>& accessories,
                                               const DemoShaderPrograms& programs) {
    shaderfile::ShaderFileDesc desc = compiledShaderDesc(name, programs);
    desc.accessories = accessories;
    desc.accessories.push_back(
        {"MultiAmbientSpecularMap", 0, {{demoOptionHash("Count"), 2}, {demoOptionHash("Branch"), 1}}});
    desc.parameterSetSize = 4;
    desc.parameterSets = {shaderfile::wordRecord({0}), shaderfile::wordRecord({1})};
    desc.techniques.assign(desc.parameterSets.size(), desc.techniques.front());
    return shaderfile::writeShaderFile(desc);
}

// What a lighting file adds to the lighting programs: the river's refraction, or the characters'
// toon ramp.
enum class LightingKind { Plain, Refraction, Character };

// A deferred lighting file: the physically based file whose light configuration asks for the
// main light's four shadow cascades (shadow flags 1, shadow kind 15), so the cascaded mapper's
// targets reach slots 0 to 3 and its receiver rows are written when the pass begins.
std::vector<uint8_t> lightingShaderFile(const std::string& name,
                                        const DemoShaderPrograms& programs = kDemoDeferredShadingShader,
                                        LightingKind kind = LightingKind::Plain) {
    shaderfile::ShaderFileDesc desc = compiledShaderDesc(name, programs);
    desc.states[0] = {shaderfile::wordRecord({0, 1, 0, 0, 0, 0, 0, 1, 1, 15, 0})};
    // The general rows the cascade lookup reads, which the shader state manager uploads only for
    // a file whose usage mask names them.
    desc.usageMask = kDemoCascadeLookupRows;
    // One multi map, the one the lighting programs read at t10: the family binds its multi maps to
    // the slots from that one on, so a second would take t11, where the river's scene copy and the
    // characters' ramp lie.
    desc.accessories.push_back(
        {"MultiAmbientSpecularMap", 0, {{demoOptionHash("Count"), 1}, {demoOptionHash("Branch"), 1}}});
    // The cluster lights of the light set: the index, position, attribute and curve buffers at
    // t16 to t19, past the sixteen texture slots (the accessory binds buffers at their registers
    // directly), 64-pixel tiles in 16 slices, faded before the cluster far distance.
    desc.accessories.push_back({"ClusterLightList",
                                0,
                                {{demoOptionHash("Target"), 1},
                                 {demoOptionHash("IndicesSlot"), 16},
                                 {demoOptionHash("PositionsSlot"), 17},
                                 {demoOptionHash("AttributesSlot"), 18},
                                 {demoOptionHash("ExAttributesSlot"), 19},
                                 {demoOptionHash("ClusterSize"), 64},
                                 {demoOptionHash("ClusterZNum"), 16},
                                 {demoOptionHash("FadeOut"), 1}}});
    // The occlusion darkens the albedo as far as the row the accessory declares (ApplyType 1, its
    // only row "fOccAlbScl") asks; the render manager writes that row from the environment.
    desc.accessories.push_back({"AmbientOcc", 0, {{demoOptionHash("ApplyType"), 1}}});
    // The river's lighting file looks through the water at the scene copy its accessory binds.
    if (kind == LightingKind::Refraction)
        desc.accessories.push_back({"Refraction", 0, {}});
    // The characters' files light through the shared character ramp (the texture the shader
    // parameters' load binds at usage kind 16 on these files), with the ramp's rim towards the
    // camera (mode 3).
    if (kind == LightingKind::Character)
        desc.accessories.push_back({"IndexedRamp", 0, {{demoOptionHash("Mode"), 3}}});
    // Sets of 8 bytes: word 0 the deferred flag, word 1 the shadow cascades the map uses. The
    // four-cascade program (pixel program 0) comes first, so a shader no count is given to reads
    // all four; pixel programs 1 to 3 are built for one to three cascades.
    for (int32_t cascades = 1; cascades <= 3; ++cascades)
        desc.programs[1].push_back(
            shaderfile::compiledProgram(std::string(programs.pixel) + "_cascades_" + std::to_string(cascades)));
    desc.parameterSetSize = 8;
    desc.parameterSets.clear();
    const shaderfile::PassRecord pass = desc.techniques.front();
    desc.techniques.clear();
    for (int32_t cascades : {4, 1, 2, 3}) {
        for (int32_t deferred : {0, 1}) {
            desc.parameterSets.push_back(shaderfile::wordRecord({deferred, cascades}));
            shaderfile::PassRecord chosen = pass;
            chosen.pixel = int16_t(cascades == 4 ? 0 : cascades);
            desc.techniques.push_back(chosen);
        }
    }
    return shaderfile::writeShaderFile(desc);
}

// The cluster light culling file: two compute passes and 48-byte sets of program target 44 (its
// sets carry the projection word 10): bind flags 3, tiles of 64 pixels, 16 slices, 16-bit
// indices, the light pre-pass, for a perspective and an orthographic camera.
std::vector<uint8_t> clusterLightCullingShaderFile() {
    shaderfile::ShaderFileDesc desc;
    desc.name = "CLC";
    desc.targetCode = 44;
    desc.passCount = 2;
    useCompiledPrograms(desc, kDemoClusterLightCullingShader);
    desc.blocks.clear();
    // The program takes the lights to view space by the camera's world-to-view, a general system
    // row the scene uploads only to files that name it in their usage mask.
    desc.usageMask = uint64_t(1) << vxgl::CShaderStateManager::ROW_WV;
    desc.parameterSetSize = 48;
    for (int32_t orthographic : {0, 1})
        desc.parameterSets.push_back(shaderfile::wordRecord({3, 64, 16, 0, 0, 1, 0, 0, 0, 0, orthographic, 0}));
    desc.techniques.assign(desc.passCount * desc.parameterSets.size(), {-1, -1, -1, -1, -1, 0, -1});
    return shaderfile::writeShaderFile(desc);
}

// A full-screen or scene pass file of the deferred frame over its compiled programs and their
// texture-slot block: the given passes, parameter sets of the given words (none when empty). A
// full-screen pass draws without a vertex declaration, so its vertex program reads no vertex data
// (nothing, or the vertex id).
shaderfile::ShaderFileDesc passShaderDesc(const std::string& name, const std::string& version,
                                          const DemoShaderPrograms& programs, uint32_t setBytes,
                                          std::vector<int32_t> words, uint32_t passes = 1) {
    shaderfile::ShaderFileDesc desc;
    desc.name = name;
    desc.version = version;
    desc.passCount = passes;
    useCompiledPrograms(desc, programs);
    desc.parameterSetSize = setBytes;
    if (setBytes != 0) {
        words.resize(setBytes / 4);
        std::vector<uint8_t> set(setBytes);
        std::memcpy(set.data(), words.data(), setBytes);
        desc.parameterSets.push_back(set);
    }
    desc.techniques.assign(passes, {0, 0, -1, -1, int16_t(programs.geometry != nullptr ? 0 : -1), -1, 0});
    return desc;
}

std::vector<uint8_t> passShaderFile(const std::string& name, const std::string& version,
                                    const DemoShaderPrograms& programs, uint32_t setBytes,
                                    std::vector<int32_t> words, uint32_t passes = 1) {
    return shaderfile::writeShaderFile(
        passShaderDesc(name, version, programs, setBytes, std::move(words), passes));
}

// The clustered decals: 28-byte sets, and the decal lists (the cluster lists at t12, the decal
// records at t14; 64-pixel tiles, 16 slices) through the cluster decal list accessory.
std::vector<uint8_t> deferredDecalShaderFile() {
    shaderfile::ShaderFileDesc desc = passShaderDesc("DDecal", "3000", kDemoDeferredDecalShader, 28, {0});
    desc.accessories = {{"ClusterDecalList",
                         0,
                         {{demoOptionHash("IndicesSlot"), 12},
                          {demoOptionHash("AttributesSlot"), 14},
                          {demoOptionHash("ClusterSize"), 64},
                          {demoOptionHash("ClusterZNum"), 16}}}};
    return shaderfile::writeShaderFile(desc);
}

// The horizon-based occlusion: passes 0-6 and 64-byte sets holding the keys the occlusion pass
// sets (linear depth, normal mode 1, normals, Gaussian weights, field 36, layer mode 63, extra
// input mode 4, two layers, field 52 = 7, field 56). Each pass has its own program: 0 the view
// depth, 1 its half-size copy, 2 the occlusion, 3 and 4 the blur along rows and columns; passes 5
// and 6 are the same blur as compute passes.
std::vector<uint8_t> occlusionShaderFile() {
    shaderfile::ShaderFileDesc desc = passShaderDesc("HBAO", "3000", kDemoOcclusionShader, 64,
                                                     {1, 1, 0, 1, 0, 1, 0, 0, 0, 1, 63, 4, 2, 7, 1, 0}, 7);
    for (const char* pixel : {kDemoOcclusionLinearDepthProgram, kDemoOcclusionHalfDepthProgram,
                              kDemoOcclusionBlurRowsProgram, kDemoOcclusionBlurColumnsProgram})
        desc.programs[1].push_back(shaderfile::compiledProgram(pixel));
    desc.programs[5].push_back(shaderfile::compiledProgram(kDemoOcclusionBlurColumnsComputeProgram));
    const int16_t pixels[5] = {1, 2, 0, 3, 4};
    for (size_t pass = 0; pass < 5; ++pass)
        desc.techniques[pass].pixel = pixels[pass];
    desc.techniques[5] = {-1, -1, -1, -1, -1, 0, 0};
    desc.techniques[6] = {-1, -1, -1, -1, -1, 1, 0};
    return shaderfile::writeShaderFile(desc);
}

// The skin blur of the S4 path: two passes over the depth, source and second light inputs, the
// first blurring along the rows, the second along the columns (its own pixel program).
std::vector<uint8_t> skinBlurShaderFile() {
    shaderfile::ShaderFileDesc desc = passShaderDesc("S4", "3000", kDemoS4SkinShader, 12, {1, 1, 0}, 2);
    desc.programs[1].push_back(shaderfile::compiledProgram(kDemoS4SkinColumnsProgram));
    desc.techniques[1].pixel = 1;
    return shaderfile::writeShaderFile(desc);
}

// A stage's binding table giving each texture slot's id the slot its programs read it at.
std::vector<std::pair<int16_t, int16_t>> bindingTableOf(const DemoShaderPrograms& programs) {
    std::vector<std::pair<int16_t, int16_t>> table;
    for (const DemoTextureSlot& slot : programs.slots)
        table.emplace_back(slot.firstCode, slot.slot);
    return table;
}

// The injection file: its vertex program reads the shadow map's flux, normal and depth, placed by
// the vertex-stage binding table.
std::vector<uint8_t> injectionShaderFile() {
    shaderfile::ShaderFileDesc desc = passShaderDesc("LPVInject", "3000", kDemoLightInjectionShader, 4, {0});
    desc.registerSlots[0] = bindingTableOf(kDemoLightInjectionShader);
    return shaderfile::writeShaderFile(desc);
}

// The propagation file: one compute pass with 32-byte sets whose words 2..4 give 8 x 8 x 4
// groups; the compute-stage binding table places the volumes.
std::vector<uint8_t> propagationShaderFile() {
    shaderfile::ShaderFileDesc desc;
    desc.name = "LPVPropagate";
    desc.targetCode = 44;
    useCompiledPrograms(desc, kDemoLightPropagationShader);
    desc.registerSlots[1] = bindingTableOf(kDemoLightPropagationShader);
    desc.parameterSetSize = 32;
    desc.parameterSets.push_back(shaderfile::wordRecord({0, 0, 8, 8, 4, 0, 0, 0}));
    desc.techniques.assign(1, {-1, -1, -1, -1, -1, 0, 0});
    return shaderfile::writeShaderFile(desc);
}

// The multi-BRDF material: an atlas of four named reflectance functions side by side in one
// 64 x 16 texture (cloth, metal, skin, lacquer), sampled at usage code 130 beside the stage
// texture; sets of three words (BRDF count, then the two variant words).
std::vector<uint8_t> multiBrdfShaderFile() {
    shaderfile::ShaderFileDesc desc = compiledShaderDesc("MultiBRDF-demo", kDemoMultiBrdfShader);
    shaderfile::BrdfAtlasDesc atlas;
    const char* names[] = {"cloth", "metal", "skin", "lacquer"};
    for (int i = 0; i < 4; ++i) {
        shaderfile::BrdfRecord r;
        r.offset[0] = 0.25f * float(i);
        r.size[0] = 0.25f;
        r.size[1] = 1.0f;
        r.ambient[0] = r.ambient[1] = r.ambient[2] = 0.1f * float(i + 1);
        r.ambient[3] = 1.0f;
        atlas.records.push_back(r);
        atlas.names.push_back(names[i]);
    }
    std::vector<uint8_t> pixels(64 * 16 * 4);
    for (size_t p = 0; p < pixels.size(); ++p)
        pixels[p] = uint8_t((p / 4 % 64) * 4);
    texfile::File texture;
    texture.textures.push_back(texfile::makeRgbaTexture(pixels, 64, 16, false));
    atlas.texture = texfile::writeTextureFile(texture);
    desc.brdfAtlas = shaderfile::writeBrdfAtlas(atlas);
    desc.parameterSetSize = 12;
    for (int32_t count = 0; count <= 4; ++count)
        desc.parameterSets.push_back(shaderfile::wordRecord({count, -1, -1}));
    desc.techniques.assign(desc.parameterSets.size(), desc.techniques.front());
    return shaderfile::writeShaderFile(desc);
}

// The effect material: its stage colour scrolled by texture animation and the quad turned to the
// camera (billboard type 0). The shader table names no entry of this file, so the game never loads
// it; it stands beside the effect file as the set's example of the two accessories.
std::vector<uint8_t> animatedEffectShaderFile() {
    shaderfile::ShaderFileDesc desc = compiledShaderDesc("G1E-Anim-demo", kDemoAnimatedEffectShader);
    desc.accessories = {{"TexAnimationColor0", 0, {}}, {"Billboard", 0, {{demoOptionHash("Type"), 0}}}};
    return shaderfile::writeShaderFile(desc);
}

// The material scene: the multi-BRDF material and the fur shell material in two slots, each
// named by its scene type.
std::vector<uint8_t> materialSceneFile() {
    shaderfile::SceneFileDesc scene;
    scene.entries.push_back({1, "BRDF-demo", multiBrdfShaderFile()});
    scene.entries.push_back(
        {2, "FURUT-demo",
         shaderfile::writeShaderFile(compiledShaderDesc("FurUtil-demo", kDemoFurUtilShader))});
    return shaderfile::writeSceneFile(scene);
}

} // namespace

std::vector<uint8_t> writeDemoLayoutShaderFile() { return layoutShaderFile(); }

std::vector<uint8_t> writeDemo2DPrimitiveShaderFile(const std::string& name, bool textured) {
    return shaderfile::writeShaderFile(
        compiledShaderDesc(name, textured ? kDemoLayout2DTextureShader : kDemoLayout2DColourShader));
}

std::vector<uint8_t> writeDemoEffectShaderFile() {
    return shaderfile::writeShaderFile(compiledShaderDesc("G1E", kDemoEffectShader));
}

// The noise shader: its permutation table goes to the one slot of usage kind 128.
std::vector<uint8_t> noiseShaderFile() {
    shaderfile::ShaderFileDesc desc = compiledShaderDesc("Noise", kDemoNoiseShader);
    return shaderfile::writeShaderFile(desc);
}

const std::pair<const char*, const char*> kDemoStandAlonePrograms[kDemoStandAloneProgramCount] = {
    {"L8Blend.fpo", "demo_l8_blend"},
    {"ClearCountBufferCS.cpo", "demo_decal_clear_count"},
    {"ClusterDecalCullingCS.cpo", "demo_decal_cluster_culling"},
    {"CopyDepthToColor.fpo", "demo_copy_depth_to_color"},
    {"CopyDepthToDepth.fpo", "demo_copy_depth_to_depth"},
    {"alpha_channel.fpo", "demo_alpha_channel"},
};

void writeDemoShaderFiles(DemoDataSet& set) {
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_chara_toon.g1s", charaToonShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_layout.g1s", layoutShaderFile());
    for (const auto& [name, programs] :
         {std::pair{"Outline", &kDemoOutlineShader}, std::pair{"OutlineC", &kDemoOutlineCShader}})
        set.addFile(kShaderArchive, std::string("Data/x64/Shader/") + name + ".g1s",
                    shaderfile::writeShaderFile(compiledShaderDesc(name, *programs)));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_pbb.g1s",
                physicallyBasedShaderFile("PBB-Mm0N-demo", characterMaterialBlocks(),
                                          kDemoPhysicallyBasedCharacterShader));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_pbb_skin.g1s",
                physicallyBasedShaderFile("PBB-Skin-demo", skinMaterialBlocks(),
                                          kDemoPhysicallyBasedSkinShader));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_ds_cll.g1s", lightingShaderFile("DS-Cll"));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_clc.g1s", clusterLightCullingShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_write_depth.g1s", writeDepthShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_shadow_map_chara.g1s", shadowMapCharaShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_shadow_map_object.g1s", shadowMapObjectShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_shadow_map_chara_solid.g1s", shadowMapCharaSolidShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_shadow_map_object_solid.g1s",
                shadowMapObjectSolidShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_rsm_object.g1s",
                reflectiveShadowMapShaderFile(kMapObjectRsmShader, kDemoRsmObjectShader));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_rsm_chara.g1s",
                reflectiveShadowMapShaderFile(kCharacterRsmShader, kDemoRsmCharaShader));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_ds_cll_rr.g1s",
                lightingShaderFile("DS-CllRr", kDemoDeferredShadingRefractionShader, LightingKind::Refraction));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_ds_chara_cll.g1s",
                lightingShaderFile("DSChara-Cll", kDemoDeferredCharacterShadingShader, LightingKind::Character));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_ds_chara_s4_cll.g1s",
                lightingShaderFile("DSCharaS4-Cll", kDemoDeferredCharacterShadingShader, LightingKind::Character));
    // Reflection: down-sampling chain, two blur taps, 60-byte sets (the ray march, then the chain,
    // whose passes average the mip above).
    {
        shaderfile::ShaderFileDesc rlr = passShaderDesc("RLR", "3000", kDemoLocalReflectionShader, 60,
                                                        {0, 0, 0, 0, 5, 0, 0, 2, 0, 128, -1}, 3);
        rlr.programs[1].push_back(shaderfile::compiledProgram(kDemoLocalReflectionChainProgram));
        rlr.techniques[1].pixel = rlr.techniques[2].pixel = 1;
        set.addFile(kShaderArchive, "Data/x64/Shader/demo_rlr.g1s", shaderfile::writeShaderFile(rlr));
    }
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_mrlr.g1s",
                passShaderFile("MRLR", "2000", kDemoMergeReflectionShader, 4, {0}));
    // The indirect pass adds the light propagation volume's light: the accessory binds the volume at
    // the slot of register code 40 and writes the shared table.
    {
        shaderfile::ShaderFileDesc wid = passShaderDesc("WID", "3000", kDemoWriteIndirectShader, 8, {1, 0});
        wid.accessories = {{"LPV", 0, {}}};
        set.addFile(kShaderArchive, "Data/x64/Shader/demo_wid.g1s", shaderfile::writeShaderFile(wid));
    }
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_decal.g1s", deferredDecalShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_gb_edit.g1s",
                passShaderFile("GbEdit", "3000", kDemoGBufferEditShader, 8, {0, 0}));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_lpv_inject.g1s", injectionShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_lpv_propagate.g1s", propagationShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_voxelize.g1s",
                passShaderFile("Voxelize", "3000", kDemoVoxelizeShader, 0, {}));
    for (const auto& [file, name, programs] :
         {std::tuple{"demo_stream_water.g1s", "StreamWater", &kDemoStreamWaterShader},
          std::tuple{"demo_calm_water.g1s", "CalmWater", &kDemoCalmWaterShader},
          std::tuple{"demo_calm_water2.g1s", "CalmWater2", &kDemoCalmWater2Shader}})
        set.addFile(kShaderArchive, std::string("Data/x64/Shader/") + file,
                    shaderfile::writeShaderFile(compiledShaderDesc(name, *programs)));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_noise.g1s", noiseShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_eye.g1s",
                shaderfile::writeShaderFile(compiledShaderDesc("EyeT", kDemoTwinkleEyeShader)));
    // The height fog: depth and colour inputs, layer 0 of kind 1 over the scene colour (32-byte sets).
    set.addFile(kShaderArchive, "Data/x64/Shader/HeightFog.g1s",
                passShaderFile("HeightFog", "3000", kDemoHeightFogShader, 32, {1, 0, 0, 0, 0, 0, 1, 0}));
    set.addFile(kShaderArchive, "Data/x64/Shader/HBAO.g1s", occlusionShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_s4.g1s", skinBlurShaderFile());
    // The stand-alone compiled programs: the occlusion composite, the decals' compute programs (the
    // counter clear and the cluster culling) and the utility pixel programs of the render resources.
    for (const auto& [file, program] : kDemoStandAlonePrograms)
        set.addFile(kShaderArchive, std::string("Data/x64/ShaderOriginal/") + file,
                    shaderfile::compiledProgram(program));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_chara_toon_hl.g1s",
                accessoryShaderFile("CharaToonHighLight", kDemoToonShader, {"cvHighLight"}));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_effect.g1s", writeDemoEffectShaderFile());
    // The full-screen pictures: the plain one fades by "fAlphaRate"; the other also takes the
    // screen rates.
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_picture.g1s",
                shaderfile::writeShaderFile(compiledShaderDesc("Picture", kDemoPictureShader)));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_picture_rate.g1s",
                shaderfile::writeShaderFile(compiledShaderDesc("PictureRate", kDemoPictureRateShader)));
    // The screen contrast overlay, which the event system's fades draw over the whole screen.
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_contrast.g1s",
                shaderfile::writeShaderFile(compiledShaderDesc("Contrast", kDemoContrastShader)));
    for (const auto& [name, textured] : {std::pair{"demo_2d_tex.g1s", true}, std::pair{"demo_2d_tex_hdr_off.g1s", true},
                                         std::pair{"demo_2d_color.g1s", false}})
        set.addFile(kShaderArchive, std::string("Data/x64/Shader/") + name,
                    writeDemo2DPrimitiveShaderFile(name, textured));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_chara_toon_gb.g1s", charaToonGBufferShaderFile());
    set.addFile(
        kShaderArchive, "Data/x64/Shader/demo_rrahp.g1s",
        accessoryShaderFile("Rrahp-demo", kDemoToonRefractionShader, {"Refraction", "RefractionPrePass"}));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_pbb_map.g1s",
                physicallyBasedShaderFile("PBB-Map-demo", mapMaterialBlocks(),
                                          kDemoPhysicallyBasedMapShader));
    // The field's grass (forward and G-buffer) and sky shaders.
    for (const auto& [file, name, programs] : {std::tuple{"demo_grass.g1s", "GrassPBS", &kDemoGrassShader},
                                               std::tuple{"demo_grass_gb.g1s", "GrassPBS-Gb", &kDemoGrassGBufferShader}})
        set.addFile(kShaderArchive, std::string("Data/x64/Shader/") + file,
                    shaderfile::writeShaderFile(compiledShaderDesc(name, *programs)));
    // The sky plane runs with fog mode 4: the scene's fog gives it its atmosphere.
    shaderfile::ShaderFileDesc skyPlane = compiledShaderDesc("SKYPLANE", kDemoSkyPlaneShader);
    skyPlane.states[0].front() = shaderfile::wordRecord({0, 1, 0, 0, 0, 0, 4, 1});
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_sky_plane.g1s", shaderfile::writeShaderFile(skyPlane));
    for (const auto& [file, name, programs] :
         {std::tuple{"demo_cloud_plane.g1s", "CLOUDPLANE", &kDemoCloudPlaneShader},
          std::tuple{"demo_cloud_height.g1s", "CLOUDHEIGHT", &kDemoCloudHeightShader},
          std::tuple{"demo_cloud_particle.g1s", "CLOUDPARTICLE", &kDemoCloudParticleShader},
          std::tuple{"demo_star.g1s", "STAR", &kDemoStarShader}})
        set.addFile(kShaderArchive, std::string("Data/x64/Shader/") + file,
                    shaderfile::writeShaderFile(compiledShaderDesc(name, *programs)));
    // The rivers' G-buffer shader: the wave normal map, the scene and depth copies, the surface.
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_river_gb.g1s", riverSurfaceShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_multi_brdf.g1s", multiBrdfShaderFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_material_scene.bin", materialSceneFile());
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_effect_anim.g1s", animatedEffectShaderFile());
}

} // namespace demodata
