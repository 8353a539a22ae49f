// The demo data set's compiled programs against the engine code that loads and binds them: each
// stand-alone program file the engine opens carries a compiled program of the stage it creates,
// every constant the engine looks up is in it with room for the words it writes, and every
// texture, buffer and sampler it reads sits at a slot the engine binds. Names, paths and sizes
// come from the engine's own tables and the demo writer's.
#include "DemoTables.h"
#include "ShaderFileWriter.h"

#include "ambrix/field/AXDecalSystem.h"
#include "ambrix/shader/AmbientOcclusionRenderer.h"
#include "ambrix/shader/RenderResources.h"

#include "platform/gpu/GpuProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

// The compiled program the demo set writes to the file an engine path ("RES:ShaderOriginal/x")
// opens; empty when the set writes none there.
std::string demoProgramFor(const std::string& enginePath) {
    const std::string file = enginePath.substr(enginePath.rfind('/') + 1);
    for (const auto& [name, program] : demodata::kDemoStandAlonePrograms)
        if (file == name)
            return program;
    return {};
}

bool readCompiled(const std::string& program, ProgramImage& image) {
    const std::vector<uint8_t> bytes = shaderfile::compiledProgram(program);
    return readProgram(bytes.data(), bytes.size(), image) && !image.code.empty();
}

const ProgramVariable* findConstant(const ProgramImage& image, const std::string& name) {
    for (const ProgramConstantBuffer& buffer : image.constantBuffers)
        for (const ProgramVariable& variable : buffer.variables)
            if (variable.name == name)
                return &variable;
    return nullptr;
}

void expectConstant(const std::string& program, const ProgramImage& image, const char* name, uint32_t words) {
    const ProgramVariable* variable = findConstant(image, name);
    ASSERT_NE(variable, nullptr) << "program " << program << " has no constant " << name;
    EXPECT_GE(variable->size, 4 * words) << "program " << program << ": constant " << name << " holds "
                                         << variable->size << " bytes, the engine writes " << 4 * words;
}

bool isUav(uint32_t type) {
    return type == kInputUavRwTyped || type == kInputUavRwStructured;
}

// Every non-constant resource is a view at one of `views`, a writable buffer at one of `uavs` or a
// sampler at one of `samplers`.
void expectResourcesAt(const std::string& program, const ProgramImage& image,
                       std::initializer_list<uint32_t> views, std::initializer_list<uint32_t> uavs,
                       std::initializer_list<uint32_t> samplers) {
    auto in = [](std::initializer_list<uint32_t> slots, uint32_t slot) {
        return std::find(slots.begin(), slots.end(), slot) != slots.end();
    };
    for (const ProgramResource& resource : image.resources) {
        if (resource.type == kInputCBuffer)
            continue;
        if (isUav(resource.type))
            EXPECT_TRUE(in(uavs, resource.bindPoint))
                << program << ": " << resource.name << " at u" << resource.bindPoint;
        else if (resource.type == kInputSampler)
            EXPECT_TRUE(in(samplers, resource.bindPoint))
                << program << ": " << resource.name << " at s" << resource.bindPoint;
        else
            EXPECT_TRUE(in(views, resource.bindPoint))
                << program << ": " << resource.name << " at t" << resource.bindPoint;
    }
}

TEST(CompiledProgramDrift, TheDemoDecalComputeProgramsTakeTheConstantsAndBuffersTheDecalSystemBinds) {
    using ambrix::AXDecalSystem;
    const std::string clear = demoProgramFor(AXDecalSystem::kClearShaderPath);
    ProgramImage clearImage;
    ASSERT_TRUE(readCompiled(clear, clearImage)) << AXDecalSystem::kClearShaderPath;
    EXPECT_EQ(clearImage.stage, 5u);
    expectConstant(clear, clearImage, AXDecalSystem::kClearParameterName, 1);
    // The counter goes to u0; nothing is read.
    expectResourcesAt(clear, clearImage, {}, {0}, {});

    const std::string cull = demoProgramFor(AXDecalSystem::kCullShaderPath);
    ProgramImage cullImage;
    ASSERT_TRUE(readCompiled(cull, cullImage)) << AXDecalSystem::kCullShaderPath;
    EXPECT_EQ(cullImage.stage, 5u);
    for (size_t i = 0; i < std::size(AXDecalSystem::kCullParameterNames); ++i)
        expectConstant(cull, cullImage, AXDecalSystem::kCullParameterNames[i],
                       AXDecalSystem::kCullParameterWords[i]);
    // Bounds and indices at t0 and t1, the cluster list and its counter at u0 and u1.
    expectResourcesAt(cull, cullImage, {0, 1}, {0, 1}, {});
}

TEST(CompiledProgramDrift, TheDemoCopyAndCompositeProgramsAreCompiledPixelProgramsReadingTheBoundTextures) {
    struct Case {
        const char* path;
        std::initializer_list<uint32_t> views;
    };
    // The copies bind their source at pixel slot 0, the occlusion composite the scene copy at 0
    // and the occlusion at 1; the 2D rectangle's sampler state sits at slot 0.
    const Case cases[] = {{ambrix::kUtilityProgramPaths[0], {0}},
                          {ambrix::kUtilityProgramPaths[1], {0}},
                          {ambrix::kUtilityProgramPaths[2], {0}},
                          {ambrix::AmbientOcclusionRenderer::kCompositePath, {0, 1}}};
    for (const Case& c : cases) {
        const std::string program = demoProgramFor(c.path);
        ProgramImage image;
        ASSERT_TRUE(readCompiled(program, image)) << c.path;
        EXPECT_EQ(image.stage, 4u) << c.path;
        expectResourcesAt(program, image, c.views, {}, {0});
        const bool readsTexture = std::any_of(image.resources.begin(), image.resources.end(),
                                              [](const auto& r) { return r.type == kInputTexture; });
        EXPECT_TRUE(readsTexture) << c.path;
    }
}

TEST(CompiledProgramDrift, TheDemoTerrainProgramsReadOnlyThePosition) {
    ProgramImage vertex;
    ASSERT_TRUE(readCompiled(demodata::kDemoTerrainVertexProgram, vertex));
    EXPECT_EQ(vertex.stage, 0u);
    ASSERT_EQ(vertex.inputs.size(), 1u);
    EXPECT_EQ(vertex.inputs[0].semanticName, "POSITION");
    EXPECT_EQ(vertex.inputs[0].semanticIndex, 0u);
    ProgramImage pixel;
    ASSERT_TRUE(readCompiled(demodata::kDemoTerrainPixelProgram, pixel));
    EXPECT_EQ(pixel.stage, 4u);
    EXPECT_TRUE(pixel.resources.empty());
}

TEST(CompiledProgramDrift, AProgramNameTheBuildNeverCompiledIsRefused) {
    EXPECT_THROW(shaderfile::compiledProgram("no_such_program"), std::invalid_argument);
}

} // namespace
