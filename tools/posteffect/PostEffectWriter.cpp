// Writer and printer of post-effect packages.
#include "PostEffectWriter.h"

#include "platform/gpu/GpuProgram.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/posteffect/PostEffectPrograms.h"
#include "vxgl/posteffect/PostEffectShader.h"

#include "shaderprograms/ShaderPrograms.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <span>
#include <sstream>

namespace posteffectfile {

namespace {

constexpr uint32_t kAbsent = 0xFFFFFFFF;
constexpr int kTables = 14;

class Bytes {
public:
    std::vector<uint8_t> data;
    void append(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
    }
    template <typename T> void put(T value) { append(&value, sizeof value); }
    void zeros(size_t n) { data.insert(data.end(), n, 0); }
};

class StringBlock {
public:
    uint32_t add(const std::string& s) {
        if (s.empty())
            return kAbsent;
        auto found = m_offsets.find(s);
        if (found != m_offsets.end())
            return found->second;
        const uint32_t offset = uint32_t(m_bytes.size());
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        m_bytes.push_back(0);
        m_offsets[s] = offset;
        return offset;
    }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    std::map<std::string, uint32_t> m_offsets;
};

uint32_t hashOf(const std::string& s) { return vxgl::postEffectNameHash(s.c_str()); }

class MallocHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override { return std::malloc(size_t(size)); }
    void free(void* pointer) override { std::free(pointer); }
};

} // namespace

void put32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
void put16(std::vector<uint8_t>& bytes, uint32_t at, uint16_t value) { std::memcpy(bytes.data() + at, &value, 2); }

std::vector<uint8_t> writePackage(const PackageDesc& d) {
    const bool old = d.version == "3100";
    StringBlock strings;
    // Names first, in record order, so offsets are stable for tests.
    Bytes parameters, annotations, values, textures, targets, samplers, states, techniques, parameterUsage,
        samplerUsage, passes, functors, passStates;
    for (const Parameter& p : d.parameters) {
        while (values.data.size() % 4 != 0)
            values.put<uint8_t>(0);
        parameters.put(strings.add(p.name));
        parameters.put(strings.add(p.semantic));
        parameters.put(hashOf(p.name));
        parameters.put(hashOf(p.semantic));
        parameters.put<uint32_t>(0);
        parameters.put(p.typeCode);
        parameters.put<uint8_t>(0);
        parameters.put<uint8_t>(0);
        parameters.put(p.elementCount);
        parameters.put<uint8_t>(0);
        parameters.put<uint8_t>(p.exposed ? 1 : 0);
        parameters.put<uint8_t>(0);
        parameters.put<uint16_t>(0);
        parameters.put<uint16_t>(p.annotation < 0 ? 0xFFFF : uint16_t(p.annotation));
        parameters.put<uint16_t>(0);
        parameters.put(uint32_t(p.value.size()));
        parameters.put(uint32_t(values.data.size()));
        values.append(p.value.data(), p.value.size());
    }
    for (const Annotation& a : d.annotations) {
        uint32_t flags = 0;
        for (int s = 0; s < 3; ++s) {
            annotations.put(a.strings[size_t(s)].empty() ? 0u : strings.add(a.strings[size_t(s)]));
            flags |= a.strings[size_t(s)].empty() ? 0u : 1u << s;
        }
        for (uint32_t v : a.values)
            annotations.put(v);
        annotations.put(flags);
    }
    for (const Texture& t : d.textures) {
        textures.put(strings.add(t.name));
        textures.put(strings.add(t.semantic));
        textures.put(hashOf(t.name));
        textures.put(hashOf(t.semantic));
        textures.put(t.kind);
        textures.put<uint16_t>(t.renderTarget < 0 ? 0xFFFF : uint16_t(t.renderTarget));
        textures.put<uint16_t>(0);
    }
    for (const RenderTarget& r : d.renderTargets) {
        targets.put(r.format);
        targets.put(r.width);
        targets.put(r.height);
        targets.put(r.widthScale);
        targets.put(r.heightScale);
        targets.put(r.optionA);
        targets.put(r.optionB);
        targets.put(r.notFlag);
        targets.put<uint8_t>(0);
    }
    for (size_t i = 0; i < d.samplers.size(); ++i) {
        const Sampler& s = d.samplers[i];
        samplers.put(strings.add(s.name));
        samplers.put(strings.add(s.secondName));
        samplers.put(hashOf(s.name));
        samplers.put<uint32_t>(0);
        samplers.put(uint16_t(i));
        samplers.put<uint16_t>(0);
        states.put(s.texture);
        states.put(s.filters[0]);
        states.put(s.filters[1]);
        states.put(s.addresses[0]);
        states.put(s.addresses[1]);
    }
    uint32_t firstPass = 0, passCount = 0;
    for (const Technique& t : d.techniques) {
        techniques.put(strings.add(t.name));
        techniques.put(hashOf(t.name));
        techniques.put(uint16_t(firstPass));
        techniques.put(uint16_t(t.passes.size()));
        firstPass += uint32_t(t.passes.size());
        auto writeUsage = [&](Bytes& table, size_t count, bool sampler) {
            for (size_t k = 0; k < count; ++k) {
                uint32_t mask[3] = {};
                for (size_t p = 0; p < t.passes.size() && p < 96; ++p) {
                    const std::vector<uint32_t>& used = sampler ? t.passes[p].samplers : t.passes[p].parameters;
                    if (std::find(used.begin(), used.end(), uint32_t(k)) != used.end())
                        mask[p / 32] |= 1u << (p % 32);
                }
                table.put<uint8_t>(1);
                table.zeros(3);
                table.put(mask[0]);
                if (!old) {
                    table.put(mask[1]);
                    table.put(mask[2]);
                }
            }
        };
        writeUsage(parameterUsage, d.parameters.size(), false);
        writeUsage(samplerUsage, d.samplers.size(), true);
        for (const Pass& p : t.passes) {
            passes.put(strings.add(p.name));
            passes.put(hashOf(p.name));
            passes.put<uint32_t>(0);
            passes.put(p.vertexShader);
            passes.put(p.pixelShader);
            passes.put(p.value);
            passes.put<uint16_t>(p.functor.empty() && !p.record ? 0xFFFF : uint16_t(passCount));
            passes.put<uint32_t>(0);
            functors.put(strings.add(p.functor));
            for (float a : p.arguments)
                functors.put(a);
            functors.put(p.targetKey);
            functors.put(p.sourceKey);
            functors.put(p.clearColor);
            functors.put(p.clear);
            functors.put(p.clearOnce);
            functors.put<uint16_t>(0);
            for (int16_t margin : p.targetMargin)
                functors.put(margin);
            for (int16_t margin : p.sourceMargin)
                functors.put(margin);
            functors.put(p.samplingParameter);
            functors.append(p.options, 4);
            passStates.put(p.blendEnable);
            passStates.put(p.alphaTest);
            passStates.put(p.alphaReference);
            passStates.put<uint8_t>(0);
            passStates.put(p.blendWord);
            passStates.put(p.alphaFunction);
            ++passCount;
        }
    }
    Bytes body;
    body.append(strings.bytes().data(), strings.bytes().size());
    for (const Bytes* table : {&parameters, &annotations, &values, &textures, &targets, &samplers, &states,
                               &techniques, &parameterUsage, &samplerUsage, &passes, &functors, &passStates})
        body.append(table->data.data(), table->data.size());

    uint32_t maxShader = 0;
    Bytes shaders;
    for (const std::vector<uint8_t>& code : d.pixelShaders) {
        shaders.put(uint32_t(code.size()));
        shaders.append(code.data(), code.size());
        maxShader = std::max(maxShader, uint32_t(code.size()));
    }
    for (const VertexShader& v : d.vertexShaders) {
        shaders.put(v.profile);
        shaders.put(v.kind);
        shaders.put(uint32_t(v.code.size()));
        shaders.append(v.code.data(), v.code.size());
        maxShader = std::max(maxShader, uint32_t(v.code.size()));
    }

    Bytes file;
    file.append("_SPV", 4);
    uint32_t version = 0;
    std::memcpy(&version, d.version.data(), std::min<size_t>(4, d.version.size()));
    file.put(version);
    file.zeros(8);
    file.put(d.headerSize);
    file.zeros(32);
    for (size_t count : {d.parameters.size(), d.textures.size(), d.samplers.size(), size_t(passCount),
                         d.techniques.size(), d.annotations.size(), d.renderTargets.size(), size_t(passCount),
                         size_t(0), size_t(passCount)})
        file.put(uint16_t(count));
    file.put<uint32_t>(0);
    file.put(uint32_t(d.vertexShaders.size()));
    file.put(uint32_t(d.pixelShaders.size()));
    file.put(uint32_t(d.headerSize + body.data.size()));
    file.put(uint32_t(strings.bytes().size()));
    file.put(uint32_t(values.data.size()));
    file.put(maxShader);
    file.append(body.data.data(), body.data.size());
    file.append(shaders.data.data(), shaders.data.size());
    return file.data;
}

uint32_t tableOffset(const std::vector<uint8_t>& bytes, int table) {
    auto u16 = [&](uint32_t at) { uint16_t v; std::memcpy(&v, bytes.data() + at, 2); return uint32_t(v); };
    auto u32 = [&](uint32_t at) { uint32_t v; std::memcpy(&v, bytes.data() + at, 4); return v; };
    uint32_t version = u32(4);
    const uint32_t usage = std::memcmp(&version, "3100", 4) == 0 ? 8 : 16;
    const uint32_t parameters = u16(52), textures = u16(54), samplers = u16(56), passes = u16(58),
                   techniques = u16(60), annotations = u16(62), targets = u16(64), functors = u16(66);
    const uint32_t sizes[kTables] = {u32(88), 44 * parameters, 68 * annotations, u32(92), 24 * textures,
                                     24 * targets, 20 * samplers, 20 * samplers, 12 * techniques,
                                     usage * parameters * techniques, usage * samplers * techniques, 28 * passes,
                                     48 * functors, 12 * u16(70)};
    uint32_t at = 100;
    for (int t = 0; t < table && t < kTables; ++t)
        at += sizes[t];
    return at;
}

std::vector<uint8_t> floatBytes(const std::vector<float>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

std::vector<uint8_t> compiledProgram(const char* name) {
    const std::span<const uint8_t> program = shaderprograms::findProgram(name);
    return std::vector<uint8_t>(program.begin(), program.end());
}

std::vector<uint8_t> vertexProgram(int32_t kind) {
    if (kind < 0 || kind >= vxgl::kPostEffectSharedKinds)
        return {};
    return compiledProgram(vxgl::kPostEffectVertexPrograms[kind].name);
}

std::vector<uint8_t> quadVertexProgram(bool withSampling) {
    platform::gpu::ProgramBuilder builder(0);
    builder.constantBuffer("PostEffectVertex", withSampling ? 32 + 16 * 8 : 32, 0);
    builder.variable("g_vPosOffset", 0, 16);
    builder.variable("g_vTexParam", 16, 16);
    if (withSampling)
        builder.variable("g_vUVOffsetSampling", 32, 16, 8);
    builder.input("POSITION", 0, 0);
    builder.input("TEXCOORD", 0, 1, 3, 0x3);
    return builder.build();
}

std::vector<uint8_t> pixelProgram(const std::vector<std::string>& constants, const std::vector<std::string>& samplers) {
    std::vector<std::pair<std::string, uint32_t>> single;
    for (const std::string& name : constants)
        single.emplace_back(name, 0);
    return pixelProgramArrays(single, samplers);
}

std::vector<uint8_t> pixelProgramArrays(const std::vector<std::pair<std::string, uint32_t>>& constants,
                                        const std::vector<std::string>& samplers) {
    platform::gpu::ProgramBuilder builder(4);
    if (!constants.empty()) {
        uint32_t bytes = 0;
        for (const auto& [name, elements] : constants)
            bytes += 16 * std::max<uint32_t>(elements, 1);
        builder.constantBuffer("PostEffectPixel", bytes, 0);
        uint32_t offset = 0;
        for (const auto& [name, elements] : constants) {
            builder.variable(name, offset, 16, elements);
            offset += 16 * std::max<uint32_t>(elements, 1);
        }
    }
    // The texture takes the sampler's name with a "t" for its leading "s", as the compiled
    // programs name their pairs; the engine finds the pair by the sampler's name.
    for (size_t i = 0; i < samplers.size(); ++i) {
        const std::string texture =
            samplers[i].empty() || samplers[i][0] != 's' ? "t" + samplers[i] : "t" + samplers[i].substr(1);
        builder.resource(texture, platform::gpu::kInputTexture, uint32_t(i));
        builder.resource(samplers[i], platform::gpu::kInputSampler, uint32_t(i));
    }
    return builder.build();
}

namespace {

// The demo packages' pixel programs, compiled from data/shaders/posteffect.
constexpr const char* kCopySceneProgram = "posteffect_copy_scene";
constexpr const char* kCopySceneTexelProgram = "posteffect_copy_scene_texel";
constexpr const char* kCopyLevelProgram = "posteffect_copy_level";
constexpr const char* kCopyBrightProgram = "posteffect_copy_bright";
constexpr const char* kBrightPassProgram = "posteffect_bright_pass";
constexpr const char* kBlurRowsProgram = "posteffect_blur_rows";
constexpr const char* kBlurColumnsProgram = "posteffect_blur_columns";
constexpr const char* kMergeWeightProgram = "posteffect_merge_weight";
constexpr const char* kStarProgram = "posteffect_star";
constexpr const char* kColorCorrectionProgram = "posteffect_color_correction";
constexpr const char* kToneMapProgram = "posteffect_tone_map";
constexpr const char* kToneMapWithoutStarProgram = "posteffect_tone_map_without_star";
constexpr const char* kToneMapInFocusProgram = "posteffect_tone_map_in_focus";
constexpr const char* kToneMapInFocusWithoutStarProgram = "posteffect_tone_map_in_focus_without_star";
constexpr const char* kToneMapInFocusStorageLayerProgram = "posteffect_tone_map_in_focus_storage_layer";
constexpr const char* kToneMapInFocusWithoutStarStorageLayerProgram =
    "posteffect_tone_map_in_focus_without_star_storage_layer";
constexpr const char* kGlowBrightPassProgram = "posteffect_glow_bright_pass";
constexpr const char* kGlowProgram = "posteffect_glow";
constexpr const char* kGlowStorageLayerProgram = "posteffect_glow_storage_layer";

// The depth-of-field weight table's width: the depth buffer crowds the distances around the focus
// into a small part of its range, so the table is wide enough to keep a point at the focus sharp.
constexpr uint32_t kWeightTableTexels = 4096;

// The scene depth's sampler: the passes that read it draw over targets of its size, so each pixel
// takes its own texel, which a point read gives as it is (a filtered one weighs its neighbours in
// at weights of almost nothing, for the cost of four reads).
Sampler depthSampler(uint32_t texture) { return {"sZ", "", texture, {0, 0}, {0, 0}}; }

// A sampler of the blur chain (the bright part, the blur's levels, the gathered bloom and the
// star): filtered, and clamped at the picture's edges, so that a tap beyond an edge takes the
// edge's own texel where wrapping would bring in the light of the opposite edge.
Sampler chainSampler(const char* name, uint32_t texture) { return {name, "", texture, {1, 1}, {1, 1}}; }

// The scene input (a pooled screen-size target the render replaces with the scene picture) and
// the sampler reading it: filtered, and clamped at the picture's edges, so that a depth-of-field
// tap beyond an edge takes the edge's own texel where wrapping would bring in the opposite edge.
void addSceneInput(PackageDesc& d) {
    d.renderTargets.push_back({});
    d.textures.push_back({"texScene", "INPUT_SCENE", 3, 0});
    d.samplers.push_back({"sScene", "", 0, {1, 1}, {1, 1}});
    d.vertexShaders.push_back({4, vxgl::PE_VS_SAMPLING_1, vertexProgram(vxgl::PE_VS_SAMPLING_1)});
}

// The brightness-and-contrast pass's parameters: the scale and the offset its program applies
// (in that order), then the brightness, contrast and average colour its functor derives them from.
// All are exposed, since the functor reads and writes them in the caller's container. The defaults
// leave the scene as it is, both as stored and as derived (a contrast of 0 gives scale 1 and the
// brightness as offset). Answers the index of the scale.
uint32_t addColorCorrectionParameters(PackageDesc& d) {
    const uint32_t first = uint32_t(d.parameters.size());
    constexpr uint32_t kFloat3 = 3;
    d.parameters.push_back({"ccSc", "", kFloat3, 0, true, -1, floatBytes({1.0f, 1.0f, 1.0f})});
    d.parameters.push_back({"ccOff", "", kFloat3, 0, true, -1, floatBytes({0.0f, 0.0f, 0.0f})});
    d.parameters.push_back({"cBrightness", "", kFloat3, 0, true, -1, floatBytes({0.0f, 0.0f, 0.0f})});
    d.parameters.push_back({"cContrast", "", kFloat3, 0, true, -1, floatBytes({0.0f, 0.0f, 0.0f})});
    d.parameters.push_back({"cAverage", "", kFloat3, 0, true, -1, floatBytes({0.5f, 0.5f, 0.5f})});
    return first;
}

// The depth-of-field merge's camera values, under the names the scene pass's owner writes them
// (the focus distance, field of view and clip planes each frame, the aperture from the
// environment) and the semantics the merge reads them by.
void addCameraParameters(PackageDesc& d) {
    const std::tuple<const char*, const char*, float> camera[] = {
        {"fEyeToAtLength", "CAMERA_PARAM_EYE_TO_AT_LENGTH", 10.0f}, {"fFov", "CAMERA_PARAM_FOV", 0.8f},
        {"fAperture", "CAMERA_PARAM_APERTURE", 0.05f},           {"fNear", "CAMERA_PARAM_NEAR", 0.1f},
        {"fFar", "CAMERA_PARAM_FAR", 1000.0f}};
    for (const auto& [name, semantic, value] : camera)
        d.parameters.push_back({name, semantic, 21, 0, true, -1, floatBytes({value})});
}

} // namespace

PackageDesc basePackage() {
    PackageDesc d;
    addSceneInput(d);
    d.pixelShaders.push_back(compiledProgram(kCopySceneProgram));
    Pass copy;
    copy.name = "Copy";
    copy.functor = "PostEffectFunctorDefault";
    copy.samplers = {0};
    d.techniques.push_back({"Base", {copy}});
    return d;
}

PackageDesc presentPackage() {
    PackageDesc d = basePackage();
    // Technique 1: the same copy loading each pixel's own texel, for a picture of its target's size
    // drawn over the whole target. It keeps technique 0's linear sampler record: the pass writes the
    // record into the source's own sampler word, which later readers of that target sample by.
    d.pixelShaders.push_back(compiledProgram(kCopySceneTexelProgram));
    Pass texel = d.techniques[0].passes[0];
    texel.name = "CopyTexel";
    texel.pixelShader = 1;
    d.techniques.push_back({"BaseTexel", {texel}});
    return d;
}

PackageDesc colorCorrectionPackage() {
    PackageDesc d;
    addSceneInput(d);
    const uint32_t first = addColorCorrectionParameters(d);
    d.pixelShaders.push_back(compiledProgram(kColorCorrectionProgram));
    Pass pass;
    pass.name = "BrightnessAndContrast";
    pass.functor = "BrightnessAndContrast";
    pass.parameters = {first, first + 1};
    pass.samplers = {0};
    d.techniques.push_back({"ColorCorrection", {pass}});
    return d;
}

PackageDesc lensPackage() {
    PackageDesc d;
    addSceneInput(d);
    // Render-target descriptions: 0 the screen (addSceneInput), 1 the one-row weight table, 2 half
    // the screen.
    d.renderTargets.push_back({24, kWeightTableTexels, 1, 0.0f, 0.0f, 1, 0, 0});
    d.renderTargets.push_back({1, 0, 0, 0.5f, 0.5f, 1, 0, 0});
    d.textures.push_back({"texWeight", "", 5, 1});
    d.textures.push_back({"texBright", "", 3, 2});
    d.textures.push_back({"texStar", "", 3, 2});
    d.textures.push_back({"texLevel", "", 3, 2});
    d.textures.push_back({"texBlurA", "", 3, 2});
    d.textures.push_back({"texBloom", "", 3, 2});
    // The scene's depth, which the scene pass's owner binds.
    d.textures.push_back({"texZ", "", 5, -1});
    enum { SCENE, WEIGHT, BRIGHT, STAR, LEVEL, BLUR_A, BLOOM, DEPTH };
    d.samplers.push_back({"sWeight", "", WEIGHT});
    d.samplers.push_back(chainSampler("sBright", BRIGHT));
    d.samplers.push_back(chainSampler("sLevel", LEVEL));
    d.samplers.push_back(chainSampler("sBlurA", BLUR_A));
    d.samplers.push_back(depthSampler(DEPTH));
    enum { S_SCENE, S_WEIGHT, S_BRIGHT, S_LEVEL, S_BLUR_A, S_Z };

    Parameter weights{"g_vStarWeight", "", 4, 8, false, -1, std::vector<uint8_t>(128, 0)};
    d.parameters.push_back(weights);
    d.parameters.push_back({"g_fStarMergeWeight", "", 21, 0, false, -1, floatBytes({1.0f})});
    addCameraParameters(d);

    d.vertexShaders.push_back({4, vxgl::PE_VS_SAMPLING_8, vertexProgram(vxgl::PE_VS_SAMPLING_8)});
    // The merge draws into the scene input's alpha, so it samples the weight table and the depth.
    d.pixelShaders.push_back(compiledProgram(kMergeWeightProgram));
    d.pixelShaders.push_back(compiledProgram(kStarProgram));
    d.pixelShaders.push_back(compiledProgram(kCopySceneProgram));
    d.pixelShaders.push_back(compiledProgram(kBlurRowsProgram));
    d.pixelShaders.push_back(compiledProgram(kBlurColumnsProgram));
    d.pixelShaders.push_back(compiledProgram(kCopyLevelProgram));

    Pass merge;
    merge.name = "Merge";
    merge.functor = "PostEffectFunctorDOFMerge";
    merge.samplers = {S_WEIGHT, S_Z};
    d.techniques.push_back({"DepthOfFieldMerge", {merge}});

    Pass star;
    star.name = "Star";
    star.functor = "PostEffectFunctorRenderStar";
    star.arguments[0] = 4.0f;
    star.arguments[1] = float(BRIGHT);
    star.targetKey = STAR;
    star.clear = 1;
    star.vertexShader = 1;
    star.pixelShader = 1;
    star.parameters = {0, 1};
    star.samplers = {S_BRIGHT};
    d.techniques.push_back({"Star", {star}});

    // The blur's own pass reduces the scene into texLevel; the three passes its options name blur
    // there along the rows and back along the columns, and gather into texBloom.
    Pass reduce;
    reduce.name = "Reduce";
    reduce.functor = "PostEffectFunctorMGF";
    reduce.options[0] = 1;
    reduce.options[1] = 2;
    reduce.options[2] = 3;
    reduce.targetKey = LEVEL;
    reduce.pixelShader = 2;
    reduce.samplers = {S_SCENE};
    auto filter = [](const char* name, uint16_t target, uint32_t shader, uint32_t sampler) {
        Pass pass;
        pass.name = name;
        pass.record = true;
        pass.targetKey = target;
        pass.pixelShader = shader;
        pass.samplers = {sampler};
        return pass;
    };
    d.techniques.push_back({"MultiLevelBlur",
                            {reduce, filter("BlurA", BLUR_A, 3, S_LEVEL), filter("BlurB", LEVEL, 4, S_BLUR_A),
                             filter("Gather", BLOOM, 5, S_LEVEL)}});
    return d;
}

PackageDesc scenePackage(bool lens) {
    PackageDesc d;
    addSceneInput(d);
    // Render-target descriptions: 0 the screen, 1 the one-row weight table, 2 half the screen.
    d.renderTargets.push_back({24, kWeightTableTexels, 1, 0.0f, 0.0f, 1, 0, 0});
    d.renderTargets.push_back({1, 0, 0, 0.5f, 0.5f, 1, 0, 0});
    d.textures.push_back({"texWeight", "", 5, 1});
    d.textures.push_back({"texBright", "", 3, 2});
    d.textures.push_back({"texStar", "", 3, 2});
    d.textures.push_back({"texLevel", "", 3, 2});
    d.textures.push_back({"texBlurA", "", 3, 2});
    d.textures.push_back({"texBloom", "", 3, 2});
    // The scene's depth, which the scene pass's owner binds.
    d.textures.push_back({"texZ", "", 5, -1});
    enum { SCENE, WEIGHT, BRIGHT, STAR, LEVEL, BLUR_A, BLOOM, DEPTH };
    d.samplers.push_back({"sWeight", "", WEIGHT});
    d.samplers.push_back(chainSampler("sBright", BRIGHT));
    d.samplers.push_back(chainSampler("sLevel", LEVEL));
    d.samplers.push_back(chainSampler("sBlurA", BLUR_A));
    d.samplers.push_back(chainSampler("sBloom", BLOOM));
    d.samplers.push_back(depthSampler(DEPTH));
    d.samplers.push_back(chainSampler("sStar", STAR));
    enum { S_SCENE, S_WEIGHT, S_BRIGHT, S_LEVEL, S_BLUR_A, S_BLOOM, S_Z, S_STAR };

    Parameter weights{"g_vStarWeight", "", 4, 8, false, -1, std::vector<uint8_t>(128, 0)};
    d.parameters.push_back(weights);
    d.parameters.push_back({"g_fStarMergeWeight", "", 21, 0, false, -1, floatBytes({1.0f})});
    const uint32_t colorScale = addColorCorrectionParameters(d);
    // The tone map's values, which the scene pass's owner writes from the environment: the curve
    // (1 / F(white), F(white)), where (0, 0) leaves the curve out until an environment sets it,
    // the display gamma's reciprocal, the bloom's weight and the saturation and colour scales.
    const uint32_t toneMap = uint32_t(d.parameters.size());
    constexpr uint32_t kFloat = 21, kFloat2 = 2, kFloat3 = 3;
    d.parameters.push_back({"g_vSimHDRParams", "SIMHDR_PARAMS", kFloat2, 0, true, -1, floatBytes({0.0f, 0.0f})});
    d.parameters.push_back({"fGamma", "", kFloat, 0, true, -1, floatBytes({1.0f})});
    d.parameters.push_back({"fBloomWeight", "", kFloat, 0, true, -1, floatBytes({0.0f})});
    d.parameters.push_back({"vColorScale", "", kFloat3, 0, true, -1, floatBytes({1.0f, 1.0f, 1.0f})});
    d.parameters.push_back({"vSaturationScale", "", kFloat3, 0, true, -1, floatBytes({1.0f, 1.0f, 1.0f})});
    enum { P_STAR_WEIGHT, P_STAR_MERGE };
    addCameraParameters(d);

    d.vertexShaders.push_back({4, vxgl::PE_VS_SAMPLING_8, vertexProgram(vxgl::PE_VS_SAMPLING_8)});
    enum {
        PS_MERGE, PS_STAR, PS_SCENE, PS_LEVEL, PS_BLUR_ROWS, PS_BLUR_COLUMNS, PS_COLOR, PS_TONE_MAP, PS_BRIGHT,
        PS_COPY_BRIGHT
    };
    d.pixelShaders.push_back(compiledProgram(kMergeWeightProgram));
    d.pixelShaders.push_back(compiledProgram(kStarProgram));
    d.pixelShaders.push_back(compiledProgram(kCopySceneProgram));
    d.pixelShaders.push_back(compiledProgram(kCopyLevelProgram));
    d.pixelShaders.push_back(compiledProgram(kBlurRowsProgram));
    d.pixelShaders.push_back(compiledProgram(kBlurColumnsProgram));
    d.pixelShaders.push_back(compiledProgram(kColorCorrectionProgram));
    d.pixelShaders.push_back(compiledProgram(kToneMapProgram));
    // The effect layer, which the scene pass's owner binds every frame and the last step (the tone
    // map, the glow) lays over the scene; no pass draws into it.
    const uint32_t effectLayerSampler = uint32_t(d.samplers.size());
    d.textures.push_back({"texEffectScene", "", vxgl::kPostEffectTextureInput, -1});
    d.samplers.push_back({"sEffectScene", "", uint32_t(d.textures.size() - 1)});
    d.pixelShaders.push_back(compiledProgram(kBrightPassProgram));
    d.pixelShaders.push_back(compiledProgram(kCopyBrightProgram));
    // The bright pass's threshold, which the scene pass's owner writes from the environment.
    const uint32_t threshold = uint32_t(d.parameters.size());
    d.parameters.push_back({"fThreshold", "", kFloat, 0, true, -1, floatBytes({0.0f})});
    // The star's weight in the tone map, from the environment's star filter.
    const uint32_t starWeight = uint32_t(d.parameters.size());
    d.parameters.push_back({"fStarWeight", "", kFloat, 0, true, -1, floatBytes({0.0f})});
    // The glow's own bright pass and last step, and the two values its owners set: the threshold
    // above which the scene glows and the rate the glow is added at (0 until set: no glow).
    // Numbered on from the first list's last program (plain integers, so that a pass can pick from
    // either list).
    constexpr uint32_t PS_GLOW_BRIGHT = PS_COPY_BRIGHT + 1, PS_GLOW = PS_GLOW_BRIGHT + 1;
    d.pixelShaders.push_back(compiledProgram(kGlowBrightPassProgram));
    d.pixelShaders.push_back(compiledProgram(kGlowProgram));
    // The tone map of the chain without the star (technique 1 below).
    constexpr uint32_t PS_TONE_MAP_WITHOUT_STAR = PS_GLOW + 1;
    // The tone maps of the chains whose weight table leaves every pixel sharp (techniques 2 and 3).
    constexpr uint32_t PS_TONE_MAP_IN_FOCUS = PS_TONE_MAP_WITHOUT_STAR + 1;
    constexpr uint32_t PS_TONE_MAP_IN_FOCUS_WITHOUT_STAR = PS_TONE_MAP_IN_FOCUS + 1;
    // Their forms that load the effect layer as a storage image (techniques 4 and 5).
    constexpr uint32_t PS_TONE_MAP_IN_FOCUS_STORAGE_LAYER = PS_TONE_MAP_IN_FOCUS_WITHOUT_STAR + 1;
    constexpr uint32_t PS_TONE_MAP_IN_FOCUS_WITHOUT_STAR_STORAGE_LAYER = PS_TONE_MAP_IN_FOCUS_STORAGE_LAYER + 1;
    // The glow chain's last step that loads the effect layer as a storage image (technique 1).
    constexpr uint32_t PS_GLOW_STORAGE_LAYER = PS_GLOW + 1;
    if (!lens)
        d.pixelShaders.push_back(compiledProgram(kGlowStorageLayerProgram));
    if (lens) {
        d.pixelShaders.push_back(compiledProgram(kToneMapWithoutStarProgram));
        d.pixelShaders.push_back(compiledProgram(kToneMapInFocusProgram));
        d.pixelShaders.push_back(compiledProgram(kToneMapInFocusWithoutStarProgram));
        d.pixelShaders.push_back(compiledProgram(kToneMapInFocusStorageLayerProgram));
        d.pixelShaders.push_back(compiledProgram(kToneMapInFocusWithoutStarStorageLayerProgram));
    }
    const uint32_t hdrThreshold = uint32_t(d.parameters.size());
    d.parameters.push_back({"fHdrThreshold", "", kFloat, 0, true, -1, floatBytes({1.0f})});
    d.parameters.push_back({"fGlowAddRate", "", kFloat, 0, true, -1, floatBytes({0.0f})});
    const uint32_t glowAddRate = hdrThreshold + 1;

    std::vector<Pass> passes;
    if (lens) {
        // The blur weights go into the scene's alpha, which the passes after it read with the scene:
        // the merge pass draws into the scene input, so it samples the weight table by the depth.
        Pass merge;
        merge.name = "Merge";
        merge.functor = "PostEffectFunctorDOFMerge";
        merge.pixelShader = PS_MERGE;
        merge.samplers = {S_WEIGHT, S_Z};
        passes.push_back(merge);
    }
    {
        // The bright part of the scene goes into texBright, the source of the bloom and the star (of
        // the glow in the glow chain, above its own threshold). The blur reads it there: a texture of
        // the package's own, which the blur's levels are made from once, where the scene input is a
        // different picture each run.
        Pass bright;
        bright.name = "BrightPass";
        bright.functor = "PostEffectFunctorDefault";
        bright.targetKey = BRIGHT;
        bright.pixelShader = lens ? uint32_t(PS_BRIGHT) : PS_GLOW_BRIGHT;
        bright.parameters = {lens ? threshold : hdrThreshold};
        bright.samplers = {S_SCENE};
        passes.push_back(bright);
    }
    // The blur reduces its source into texLevel; the three passes its options name (the next three
    // of the technique) blur there along the rows and back along the columns, and gather into
    // texBloom.
    const uint8_t first = uint8_t(passes.size());
    Pass reduce;
    reduce.name = "Reduce";
    reduce.functor = "PostEffectFunctorMGF";
    reduce.options[0] = uint8_t(first + 1);
    reduce.options[1] = uint8_t(first + 2);
    reduce.options[2] = uint8_t(first + 3);
    reduce.targetKey = LEVEL;
    reduce.pixelShader = PS_COPY_BRIGHT;
    reduce.samplers = {S_BRIGHT};
    passes.push_back(reduce);
    auto filter = [](const char* name, uint16_t target, uint32_t shader, uint32_t sampler) {
        Pass pass;
        pass.name = name;
        pass.record = true;
        pass.targetKey = target;
        pass.pixelShader = shader;
        pass.samplers = {sampler};
        return pass;
    };
    passes.push_back(filter("BlurA", BLUR_A, PS_BLUR_ROWS, S_LEVEL));
    passes.push_back(filter("BlurB", LEVEL, PS_BLUR_COLUMNS, S_BLUR_A));
    passes.push_back(filter("Gather", BLOOM, PS_LEVEL, S_LEVEL));
    if (lens) {
        Pass star;
        star.name = "Star";
        star.functor = "PostEffectFunctorRenderStar";
        star.arguments[0] = 4.0f;
        star.arguments[1] = float(BRIGHT);
        star.targetKey = STAR;
        star.clear = 1;
        star.vertexShader = 1;
        star.pixelShader = PS_STAR;
        star.parameters = {P_STAR_WEIGHT, P_STAR_MERGE};
        star.samplers = {S_BRIGHT};
        passes.push_back(star);
    }
    // The colour correction writes the pass's own target last; in the high-dynamic-range chain it
    // first tone-maps the scene with the gathered bloom and the star, in the glow chain it first
    // adds the gathered glow; both lay the effect layer over the scene.
    Pass color;
    color.name = lens ? "ToneMap" : "Glow";
    color.functor = "BrightnessAndContrast";
    color.pixelShader = lens ? uint32_t(PS_TONE_MAP) : PS_GLOW;
    color.parameters = {colorScale, colorScale + 1};
    color.samplers = {S_SCENE};
    if (lens) {
        for (uint32_t i = 0; i < 5; ++i)
            color.parameters.push_back(toneMap + i);
        color.parameters.push_back(starWeight);
        color.samplers.push_back(S_BLOOM);
        color.samplers.push_back(S_WEIGHT);
        color.samplers.push_back(S_Z);
        color.samplers.push_back(effectLayerSampler);
        color.samplers.push_back(S_STAR);
    } else {
        color.parameters.push_back(glowAddRate);
        color.samplers.push_back(S_BLOOM);
        color.samplers.push_back(effectLayerSampler);
    }
    passes.push_back(color);
    d.techniques.push_back({lens ? "SimHDRAndDOF" : "Glow", passes});
    if (!lens) {
        // Technique 1: the glow chain for an effect layer of the target's size made for unordered
        // access, which its last step loads texel by texel as a storage image (the owner runs it
        // only over such a layer).
        Technique storage{"GlowStorageLayer", passes};
        storage.passes.back().pixelShader = PS_GLOW_STORAGE_LAYER;
        d.techniques.push_back(storage);
    }
    if (lens) {
        // Technique 1: the same chain without the star, which the scene pass's owner runs while the
        // environment gives the star no weight (its streaks would reach the picture multiplied by
        // nothing). Its tone map reads no streaks: the star's target is neither drawn nor read.
        std::vector<Pass> withoutStar;
        for (const Pass& pass : passes)
            if (pass.functor != "PostEffectFunctorRenderStar")
                withoutStar.push_back(pass);
        Pass& toneMap = withoutStar.back();
        toneMap.pixelShader = PS_TONE_MAP_WITHOUT_STAR;
        toneMap.samplers.pop_back();
        d.techniques.push_back({"SimHDRAndDOFWithoutStar", withoutStar});
        // Techniques 2 and 3: techniques 0 and 1 for a frame whose depth of field blurs nothing (the
        // scene pass's owner runs them while the aperture is closed, when the merge's table holds
        // its middle step at every depth). Their tone map reads neither the table nor the depth; the merge
        // still runs, so the table and the scene's alpha are what they would be.
        const std::pair<const char*, std::vector<Pass>> inFocus[] = {{"SimHDRInFocus", passes},
                                                                      {"SimHDRInFocusWithoutStar", withoutStar}};
        for (auto [name, chain] : inFocus) {
            Pass& last = chain.back();
            last.pixelShader = last.pixelShader == PS_TONE_MAP ? PS_TONE_MAP_IN_FOCUS : PS_TONE_MAP_IN_FOCUS_WITHOUT_STAR;
            std::erase_if(last.samplers, [](uint32_t s) { return s == S_WEIGHT || s == S_Z; });
            d.techniques.push_back({name, chain});
        }
        // Techniques 4 and 5: techniques 2 and 3 for an effect layer of the target's size made for
        // unordered access, which their tone map loads texel by texel as a storage image (the
        // owner runs them only over such a layer; the half-size layer keeps the filtered read).
        for (uint32_t inFocusTechnique : {2u, 3u}) {
            Technique storage = d.techniques[inFocusTechnique];
            storage.name += "StorageLayer";
            Pass& last = storage.passes.back();
            last.pixelShader = last.pixelShader == PS_TONE_MAP_IN_FOCUS ? PS_TONE_MAP_IN_FOCUS_STORAGE_LAYER
                                                                        : PS_TONE_MAP_IN_FOCUS_WITHOUT_STAR_STORAGE_LAYER;
            d.techniques.push_back(storage);
        }
    }
    return d;
}

bool describePackage(const std::vector<uint8_t>& bytes, std::string* text) {
    MallocHeap heap;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    const char* error = nullptr;
    vxgl::CPostEffectShader* package = vxgl::CPostEffectShader::create(&heap, nullptr, &stream, &error);
    if (package == nullptr) {
        *text = error != nullptr ? error : "unreadable";
        return false;
    }
    const vxgl::S_PE_HEADER& h = package->getHeader();
    std::ostringstream out;
    auto name = [](const char* s) { return s != nullptr ? std::string(s) : std::string("-"); };
    out << "version " << (package->isVersion3100() ? "3100" : "4100") << ", " << h.parameterCount << " parameters, "
        << h.textureCount << " textures, " << h.samplerCount << " samplers, " << h.pixelShaderCount
        << " pixel and " << h.vertexShaderCount << " vertex shaders\n";
    for (uint32_t t = 0; t < package->getTechniqueCount(); ++t) {
        vxgl::S_PE_TECHNIQUE_DESC technique;
        package->getTechniqueDesc(t, &technique);
        out << "technique " << t << " " << name(technique.name) << ": " << technique.passCount << " passes\n";
        for (uint32_t p = 0; p < technique.passCount; ++p) {
            const uint32_t global = uint32_t(package->getGlobalPassNumber(t, p));
            vxgl::S_PE_PASS_DESC pass;
            package->getPassDesc(global, &pass);
            const vxgl::S_PE_PASS* record = package->getPass(global);
            out << "  pass " << p << " " << name(pass.name) << ": vs " << record->vertexShader << ", ps "
                << record->pixelShader << ", functor " << name(package->getFunctorTypeName(t, p)) << "\n";
            const vxgl::S_PE_PASS_BINDING* binding = package->getPassBinding(global);
            out << "    parameters";
            for (uint32_t i = 0; i < binding->parameterCount; ++i)
                out << " " << name(package->getString(package->getParameter(binding->parameters[i].parameter)->name));
            out << "\n    samplers";
            for (uint32_t i = 0; i < binding->samplerCount; ++i)
                out << " " << name(package->getString(package->getSampler(binding->samplers[i].sampler)->name));
            out << "\n";
        }
    }
    package->release();
    *text = out.str();
    return true;
}

} // namespace posteffectfile
