// The demo data set's compiled programs against the engine code that loads and binds them: each
// stand-alone program file the engine opens carries a compiled program of the stage it creates,
// every constant the engine looks up is in it with room for the words it writes (the shader
// class's rows and the rows the accessories its file names add, as the engine chains them), and
// every texture, buffer and sampler it reads sits at a slot the engine binds. Names, paths and
// sizes come from the engine's own tables and the demo writer's.
#include "DemoDataSet.h"
#include "DemoTables.h"
#include "ShaderFileWriter.h"

#include "ambrix/field/AXDecalSystem.h"
#include "ambrix/shader/AmbientOcclusionRenderer.h"
#include "ambrix/shader/FrameworkShaders.h"
#include "ambrix/shader/RenderResources.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/LayoutSystem.h"
#include "vxgl/accessory/GBufferAccessory.h"
#include "vxgl/accessory/IndexedRimLightingAccessory.h"
#include "vxgl/accessory/RefractionAccessories.h"
#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/grass/GrassScene.h"
#include "vxgl/material/ClusterLightCulling.h"
#include "vxgl/material/DeferredPassShaders.h"
#include "vxgl/material/FurShaders.h"
#include "vxgl/material/GBufferEditShaders.h"
#include "vxgl/material/GrassShaders.h"
#include "vxgl/material/LightPropagationShaders.h"
#include "vxgl/material/MaterialShaders.h"
#include "vxgl/material/NoiseShader.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/material/RealtimeLocalReflectionShader.h"
#include "vxgl/material/ReflectiveShadowMapShader.h"
#include "vxgl/material/WaterShaders.h"
#include "vxgl/material/WriteDepthShader.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/posteffect/HeightFogShader.h"
#include "vxgl/posteffect/HorizonBasedAmbientOcclusionShader.h"
#include "vxgl/shader/BlendMapTerrainShader.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryRegistry.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ToneMapParameter.h"
#include "vxgl/sky/CloudParticleObject.h"
#include "vxgl/sky/CloudParticleQuads.h"
#include "vxgl/sky/CloudPlane.h"
#include "vxgl/sky/SkyShaders.h"
#include "vxgl/water/RiverCausticsPrograms.h"
#include "vxgl/water/RiverShaders.h"

#include "platform/gpu/GpuProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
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

bool isPixelStageBlock(const ProgramConstantBuffer& buffer) { return buffer.name == vxgl::kPixelStageBlockName; }

// A constant as the engine finds it for a row: in the program's pixel-stage block, or in any other
// block of it.
const ProgramVariable* findRowConstant(const ProgramImage& image, const std::string& name, bool pixelStageBlock) {
    for (const ProgramConstantBuffer& buffer : image.constantBuffers)
        if (isPixelStageBlock(buffer) == pixelStageBlock)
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
                       const std::vector<uint32_t>& views, const std::vector<uint32_t>& uavs,
                       const std::vector<uint32_t>& samplers) {
    auto in = [](const std::vector<uint32_t>& slots, uint32_t slot) {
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

// The terrain shader lays the rows of every source out in one constant buffer per stage and takes
// byte offset 0 for "no place": its programs keep every constant in one buffer, with nothing the
// shader binds in the first register, or the shader is refused. The vertex program reads the
// terrain's position alone; the pixel programs read the layer textures and the blend map at the
// slots of their usage kinds.
TEST(CompiledProgramDrift, TheDemoTerrainProgramsKeepTheirConstantsInOneBufferTheTerrainShaderCanLayOut) {
    struct Case {
        const char* program;
        uint32_t stage;
        std::vector<std::pair<const char*, uint32_t>> constants;
        // The texture and sampler slots a pixel program reads.
        std::vector<uint32_t> slots = {0, 1, 2};
    };
    const Case cases[] = {
        {demodata::kDemoTerrainVertexProgram,
         0,
         {{"mW2P", 16}, {"mL2W", 12}, {"scale", 4}, {"texsize0", 4}, {"bmsize", 4}, {"vEye", 4}, {"texsizeFar", 4}}},
        // The yard's vertex program adds the third layer's repeat.
        {demodata::kDemoTerrainThirdLayerVertexProgram,
         0,
         {{"mW2P", 16},
          {"mL2W", 12},
          {"scale", 4},
          {"texsize0", 4},
          {"bmsize", 4},
          {"vEye", 4},
          {"texsizeFar", 4},
          {"texsize1", 2}}},
        // The pixel programs read no constant: the vertex program hands on the eye and the specular
        // colour.
        {demodata::kDemoTerrainPixelProgram, 4, {}},
        {demodata::kDemoTerrainCoverPixelProgram, 4, {}},
        {demodata::kDemoTerrainPreRenderPixelProgram, 4, {}},
        // The yard's pre-render reads the third layer at slot 4, the main pass over pre-rendered
        // chunks the pre-rendered colour at slot 3.
        {demodata::kDemoTerrainThirdLayerPreRenderPixelProgram, 4, {}, {0, 1, 2, 4}},
        {demodata::kDemoTerrainPreRenderedPixelProgram, 4, {}, {3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ProgramImage image;
        ASSERT_TRUE(readCompiled(c.program, image));
        EXPECT_EQ(image.stage, c.stage);
        for (const auto& [name, words] : c.constants)
            expectConstant(c.program, image, name, words);
        ASSERT_LE(image.constantBuffers.size(), 1u) << "the terrain shader lays its rows out in one buffer";
        EXPECT_EQ(image.constantBuffers.empty(), c.constants.empty());
        const vxgl::S_PARAM_SET_DESC* rows = vxgl::CBlendMapTerrainShader::getParameterDescription();
        for (const ProgramConstantBuffer& buffer : image.constantBuffers) {
            for (const ProgramVariable& variable : buffer.variables) {
                if (variable.offset != 0)
                    continue;
                for (uint32_t r = 0; r < rows->rowCount; ++r)
                    EXPECT_STRNE(variable.name.c_str(), rows->rows[r].name) << "a bound row at byte offset 0";
                for (const char* system : {"mW2P", "mL2W", "vEye"})
                    EXPECT_NE(variable.name, system) << "a bound row at byte offset 0";
            }
        }
        if (c.stage == 0) {
            ASSERT_EQ(image.inputs.size(), 1u);
            EXPECT_EQ(image.inputs[0].semanticName, "POSITION");
            EXPECT_EQ(image.inputs[0].semanticIndex, 0u);
        } else {
            expectResourcesAt(c.program, image, c.slots, {}, c.slots);
        }
    }
}

// A converted demo shader file with the parameter table of the shader class the engine makes for
// it, and the buffers its dispatch binds itself (read at t, written at u).
struct MaterialCase {
    const char* file;
    const demodata::DemoShaderPrograms* programs;
    const vxgl::S_PARAM_SET_DESC* description;
    std::initializer_list<uint32_t> buffers;
    std::initializer_list<uint32_t> uavs;
    // Tables the shader also binds: the scene's shared tables its accessories collect, the rows its
    // accessories chain behind its own.
    std::vector<const vxgl::S_PARAM_SET_DESC*> shared = {};
    // Rows of the class that only a parameter-set variant the file never selects writes, which its
    // programs need not declare.
    std::vector<std::string> unwritten = {};
};

// The inputs the draws of each kind feed {semantic, index}.
std::vector<std::pair<std::string, uint32_t>> fedInputs(demodata::DemoVertexInputs inputs) {
    switch (inputs) {
    case demodata::DemoVertexInputs::Position:
        return {{"POSITION", 0}};
    case demodata::DemoVertexInputs::PositionTexture:
        return {{"POSITION", 0}, {"TEXCOORD", 0}};
    case demodata::DemoVertexInputs::PositionBones:
        return {{"POSITION", 0}, {"BLENDINDICES", 0}, {"BLENDWEIGHT", 0}};
    case demodata::DemoVertexInputs::PositionTextureBones:
        return {{"POSITION", 0}, {"TEXCOORD", 0}, {"BLENDINDICES", 0}, {"BLENDWEIGHT", 0}};
    case demodata::DemoVertexInputs::PositionNormal:
        return {{"POSITION", 0}, {"NORMAL", 0}};
    case demodata::DemoVertexInputs::PositionNormalBones:
        return {{"POSITION", 0}, {"NORMAL", 0}, {"BLENDINDICES", 0}};
    case demodata::DemoVertexInputs::VertexId:
        return {};
    case demodata::DemoVertexInputs::EffectVertex:
        return {{"POSITION", 0}, {"COLOR", 0}, {"COLOR", 1}, {"TEXCOORD", 0}};
    case demodata::DemoVertexInputs::PositionColourTexture:
        return {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
    case demodata::DemoVertexInputs::LayoutVertex: {
        // The layout system's own vertex declaration.
        uint32_t count = 0;
        const vxgl::S_VERTEX_ELEMENT* elements = vxgl::scl::getLayoutVertexElements(&count);
        std::vector<std::pair<std::string, uint32_t>> fed;
        for (uint32_t i = 0; i < count; ++i)
            fed.emplace_back(vxgl::getSemanticName(elements[i].usage), elements[i].usageIndex);
        return fed;
    }
    case demodata::DemoVertexInputs::RiverVertex: {
        // The river's draw declaration with its texture-coordinate stream.
        std::vector<std::pair<std::string, uint32_t>> fed;
        for (const vxgl::S_VERTEX_ELEMENT& element : vxgl::kRiverDrawElements)
            fed.emplace_back(vxgl::getSemanticName(element.usage), element.usageIndex);
        return fed;
    }
    case demodata::DemoVertexInputs::GrassVertex: {
        // The grass scene's blade vertex.
        std::vector<std::pair<std::string, uint32_t>> fed;
        for (const vxgl::S_VERTEX_ELEMENT& element : vxgl::grass::kGrassVertexElements)
            fed.emplace_back(vxgl::getSemanticName(element.usage), element.usageIndex);
        return fed;
    }
    case demodata::DemoVertexInputs::StarVertex:
        // The star field's declaration: direction, size and colour.
        return {{"POSITION", 0}, {"PSIZE", 0}, {"COLOR", 0}};
    case demodata::DemoVertexInputs::CloudParticleVertex: {
        // The cloud display list's declaration of the puff vertex.
        std::vector<std::pair<std::string, uint32_t>> fed;
        for (const vxgl::S_VERTEX_ELEMENT& element : vxgl::kCloudParticleVertexElements)
            fed.emplace_back(vxgl::getSemanticName(element.usage), element.usageIndex);
        return fed;
    }
    }
    return {};
}

// Every row of the class's table (its own rows and its bases') that the stage reads is a constant
// of the stage's program: a single value with room for the row's element, an array row an array of
// at most the row's elements (the engine writes no more than the program holds), each element a
// register apart with room for the row's element.
// A pixel-stage row the pixel program does not declare may instead be read by the vertex program
// (`vertex`) to hand on: in its pixel-stage block, where the engine writes it, or, for a row of
// both stages, in its other blocks.
void expectRowsOf(const std::string& program, const ProgramImage& image,
                  const vxgl::S_PARAM_SET_DESC* description, uint8_t stageBit, const ProgramImage* vertex = nullptr,
                  const std::vector<std::string>& unwritten = {}) {
    for (const vxgl::S_PARAM_SET_DESC* d = description; d != nullptr; d = d->parent) {
        for (uint32_t k = 0; k < d->rowCount; ++k) {
            const vxgl::S_PARAM_ROW_DESC& row = d->rows[k];
            if ((row.stageMask & stageBit) == 0 ||
                std::find(unwritten.begin(), unwritten.end(), row.name) != unwritten.end())
                continue;
            const ProgramVariable* variable = findRowConstant(image, row.name, false);
            // A row of both stages reaches a vertex program's pixel-stage block too.
            if (variable == nullptr && stageBit == vxgl::PARAM_STAGE_MASK_VERTEX &&
                (row.stageMask & vxgl::PARAM_STAGE_MASK_PIXEL) != 0)
                variable = findRowConstant(image, row.name, true);
            if (variable == nullptr && vertex != nullptr)
                variable = findRowConstant(*vertex, row.name, true);
            if (variable == nullptr && vertex != nullptr && (row.stageMask & vxgl::PARAM_STAGE_MASK_VERTEX) != 0)
                variable = findRowConstant(*vertex, row.name, false);
            if (variable == nullptr) {
                ADD_FAILURE() << "program " << program << " has no constant " << row.name;
                continue;
            }
            const uint32_t element = vxgl::kParamTypeBytes[row.type];
            const uint32_t stride = row.type == vxgl::PARAM_TYPE_FLOAT4X4 ? 64 : 16;
            if (row.elementCount == 0) {
                EXPECT_EQ(variable->elements, 0u) << program << ": " << row.name << " is a single value";
                EXPECT_GE(variable->size, element) << program << ": " << row.name;
            } else {
                ASSERT_GT(variable->elements, 0u) << program << ": " << row.name << " is an array";
                EXPECT_LE(variable->elements, row.elementCount) << program << ": " << row.name;
                EXPECT_GE(variable->size, stride * (variable->elements - 1) + element)
                    << program << ": " << row.name;
            }
        }
    }
}

// The engine's heap for the shader files and accessories the tests build.
class DriftHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        return allocateAligned(size, 16, tag);
    }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

// The rows a demo shader file's accessories add, as the engine builds them when it makes a shader
// of the file: the accessory chain of its records with their options, the rows each chains behind
// the shader class's and the shared tables they collect. Empty for a file the demo set does not
// write as a shader file.
class FileAccessories {
public:
    explicit FileAccessories(const std::string& file) {
        static const std::map<std::string, std::vector<uint8_t>> files = [] {
            demodata::DemoDataSet set;
            demodata::writeDemoShaderFiles(set);
            std::map<std::string, std::vector<uint8_t>> out;
            for (const demodata::DemoDataSet::Entry& entry : set.entries())
                out[entry.input.name] = entry.input.data;
            return out;
        }();
        std::string path = "\\data\\x64\\shader\\" + file;
        std::transform(path.begin(), path.end(), path.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        const auto found = files.find(path);
        if (found == files.end())
            return;
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(found->second.data(), 0, found->second.size());
        m_file = vxgl::CShaderFile::load(&stream, &m_heap, nullptr);
        uint64_t bytes = 0;
        uint32_t rows = 0;
        if (m_file == nullptr || !m_file->measureResources(&bytes, &rows) || bytes == 0)
            return;
        m_memory.reset(static_cast<uint8_t*>(std::aligned_alloc(16, (bytes + 15) / 16 * 16)));
        uint32_t made = 0;
        m_created = vxgl::accessoryChainCreate(m_memory.get(), m_file, 0, nullptr, &made);
        if (made == 0)
            return;
        m_head = reinterpret_cast<vxgl::CShaderAccessory*>(m_memory.get());
        m_rows = vxgl::accessoryChainReserve(m_head, nullptr);
        vxgl::CShaderParamBlock* tables[4] = {};
        const uint32_t shared = vxgl::accessoryChainCollect(m_head, tables, &m_heap);
        for (uint32_t i = 0; i < shared && i < 4; ++i)
            m_shared.push_back(tables[i]->description);
    }
    ~FileAccessories() {
        if (m_head != nullptr)
            vxgl::accessoryChainDelete(m_head);
        if (m_file != nullptr)
            m_file->release();
    }
    // False when a record the file names failed to make its accessory.
    bool created() const { return m_head == nullptr || m_created; }
    const vxgl::S_PARAM_SET_DESC* rows() const { return m_rows; }
    const std::vector<const vxgl::S_PARAM_SET_DESC*>& shared() const { return m_shared; }
    const vxgl::CShaderFile* file() const { return m_file; }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    DriftHeap m_heap;
    vxgl::CShaderFile* m_file = nullptr;
    std::unique_ptr<uint8_t, Free> m_memory;
    vxgl::CShaderAccessory* m_head = nullptr;
    bool m_created = false;
    const vxgl::S_PARAM_SET_DESC* m_rows = nullptr;
    std::vector<const vxgl::S_PARAM_SET_DESC*> m_shared;
};

// Every texture and sampler of the program sits at a register of the file's texture-slot block,
// each texture named as the block's entry there; buffers sit where the dispatch binds them.
void expectSlotsOf(const std::string& program, const ProgramImage& image, const MaterialCase& c) {
    const demodata::DemoShaderPrograms& programs = *c.programs;
    auto in = [](std::initializer_list<uint32_t> slots, uint32_t slot) {
        return std::find(slots.begin(), slots.end(), slot) != slots.end();
    };
    for (const ProgramResource& resource : image.resources) {
        if (resource.type == kInputCBuffer)
            continue;
        if (isUav(resource.type)) {
            EXPECT_TRUE(in(c.uavs, resource.bindPoint))
                << program << ": " << resource.name << " at u" << resource.bindPoint;
            continue;
        }
        if (resource.type != kInputSampler && in(c.buffers, resource.bindPoint))
            continue;
        const auto entry = std::find_if(
            programs.slots.begin(), programs.slots.end(),
            [&](const demodata::DemoTextureSlot& s) { return uint32_t(s.slot) == resource.bindPoint; });
        ASSERT_NE(entry, programs.slots.end()) << program << ": " << resource.name << " at register "
                                               << resource.bindPoint << ", which the block names nothing at";
        if (resource.type != kInputSampler) {
            EXPECT_EQ(resource.name, entry->name) << program << ": the texture at t" << resource.bindPoint;
        }
    }
}

TEST(CompiledProgramDrift, TheDemoMaterialAndPassProgramsTakeTheRowsTheirShaderClassesBind) {
    // The accessories' creators and the shared parameter objects their tables come from; the
    // G-buffer options table takes this heap (the start-up's reservation takes the engine's, which
    // no test sets).
    DriftHeap heap;
    vxgl::startShaderAccessories(&heap);
    ASSERT_TRUE(vxgl::getGBufferOptions().reserve(3, &heap));
    vxgl::CIndexedRimLightingParameter* rim = vxgl::CIndexedRimLightingParameter::create(&heap);
    ASSERT_NE(rim, nullptr);
    vxgl::setIndexedRimLightingParameter(rim);
    const vxgl::S_PARAM_SET_DESC toneMap = vxgl::chainParamSetDesc(nullptr, vxgl::kToneMapParameterRows);
    const vxgl::S_PARAM_SET_DESC lightPropagation = vxgl::chainParamSetDesc(nullptr, vxgl::kLPVParameterRows);
    const vxgl::S_PARAM_SET_DESC refractionPrePass =
        vxgl::chainParamSetDesc(nullptr, vxgl::kRefractionPrePassParameterRows);
    const vxgl::S_PARAM_SET_DESC refraction =
        vxgl::chainParamSetDesc(&refractionPrePass, vxgl::kRefractionParameterRows);
    // The layout shader's declarations: a row code's low byte is its stage mask, the next its type.
    const vxgl::S_SHADER_EXTRA_DECL& layoutTable = vxgl::scl::CLayoutShader::getParameterTable();
    std::vector<vxgl::S_PARAM_ROW_DESC> layoutRows;
    for (uint32_t i = 0; i < layoutTable.firstCount; ++i)
        layoutRows.push_back({layoutTable.first[i].name, uint8_t(layoutTable.first[i].code & 0xFF),
                              int8_t(layoutTable.first[i].code >> 8 & 0xFF), 0, 0});
    const vxgl::S_PARAM_SET_DESC layout = {nullptr, 0, uint32_t(layoutRows.size()), layoutRows.data()};
    // clang-format off
    const MaterialCase cases[] = {
        {"demo_write_depth.g1s", &demodata::kDemoWriteDepthShader, vxgl::CWriteDepthShader::getParameterDescription(), {}, {}},
        {"demo_shadow_map_chara.g1s", &demodata::kDemoShadowMapCharaShader, nullptr, {}, {}},
        {"demo_shadow_map_object.g1s", &demodata::kDemoShadowMapObjectShader, nullptr, {}, {}},
        {"demo_shadow_map_chara_solid.g1s", &demodata::kDemoShadowMapCharaShader, nullptr, {}, {}},
        {"demo_shadow_map_object_solid.g1s", &demodata::kDemoShadowMapObjectShader, nullptr, {}, {}},
        {"demo_rsm_object.g1s", &demodata::kDemoRsmObjectShader, vxgl::CReflectiveShadowMapShader::getParameterDescription(), {}, {}},
        {"demo_rsm_chara.g1s", &demodata::kDemoRsmCharaShader, vxgl::CReflectiveShadowMapShader::getParameterDescription(), {}, {}},
        {"demo_noise.g1s", &demodata::kDemoNoiseShader, vxgl::CNoiseShader::getParameterDescription(), {}, {}},
        // The culling's light buffers at t0-t2, its cluster list (or the light pre-pass) at u0 and
        // the pool counter at u1.
        {"demo_clc.g1s", &demodata::kDemoClusterLightCullingShader,
         vxgl::CClusterLightCullingShader::getParameterDescription(), {0, 1, 2}, {0, 1}},
        {"demo_lpv_inject.g1s", &demodata::kDemoLightInjectionShader,
         vxgl::CLPVInjectionShader::getParameterDescription(), {}, {}},
        // The three propagated volumes at u0-u2 and the accumulation at u3.
        {"demo_lpv_propagate.g1s", &demodata::kDemoLightPropagationShader,
         vxgl::CLPVPropagationShader::getParameterDescription(), {}, {0, 1, 2, 3}},
        {"Outline.g1s", &demodata::kDemoOutlineShader, ambrix::AXOutlineShader::getParameterDescription(), {}, {}},
        {"OutlineC.g1s", &demodata::kDemoOutlineCShader, ambrix::AXOutlineShader::getParameterDescription(), {}, {}},
        {"demo_gb_edit.g1s", &demodata::kDemoGBufferEditShader,
         vxgl::CPhysicallyBasedGBufferEditShader::getParameterDescription(), {}, {}},
        // The decal lists the file's cluster decal list accessory binds: the cluster lists at t12,
        // the decal records at t14; and the boxes the decal pass binds at t16. Its sets select
        // variant 0, so the volume variant's vertex rows are never written: its vertex program
        // places the boxes from their clip-space corners instead.
        {"demo_decal.g1s", &demodata::kDemoDeferredDecalShader,
         vxgl::CPhysicallyBasedDeferredDecalShader::getParameterDescription(), {12, 14, 16}, {}, {},
         {"mL2V", "mV2P", "fCameraNear"}},
        // The voxel buffer, which the shader binds as the output stage's unordered view 1.
        {"demo_voxelize.g1s", &demodata::kDemoVoxelizeShader, vxgl::CVoxelizeShader::getParameterDescription(), {},
         {1}},
        {"demo_sky_plane.g1s", &demodata::kDemoSkyPlaneShader, vxgl::CSkyPlane::getParameterDescription(), {}, {}},
        {"demo_star.g1s", &demodata::kDemoStarShader, vxgl::CStarShader::getParameterDescription(), {}, {}},
        {"demo_cloud_plane.g1s", &demodata::kDemoCloudPlaneShader, vxgl::CCloudPlaneShader::getParameterDescription(),
         {}, {}},
        {"demo_cloud_height.g1s", &demodata::kDemoCloudHeightShader,
         vxgl::CCloudHeightShader::getParameterDescription(), {}, {}},
        {"demo_cloud_particle.g1s", &demodata::kDemoCloudParticleShader,
         vxgl::CCloudParticleShader::getParameterDescription(), {}, {}},
        {"demo_grass.g1s", &demodata::kDemoGrassShader, vxgl::AXPhysicallyBasedGrassShader::getParameterDescription(),
         {}, {}},
        // The G-buffer file leaves the ambient light to the lighting passes: its pixel program reads
        // the grass rows, not the family's ambient block.
        {"demo_grass_gb.g1s", &demodata::kDemoGrassGBufferShader, vxgl::CGrassShader::getParameterDescription(),
         {}, {}},
        // The character, skin and map materials: the class's rows and their accessories'.
        {"demo_pbb.g1s", &demodata::kDemoPhysicallyBasedCharacterShader,
         vxgl::AXPhysicallyBasedStandardShader::getParameterDescription(), {}, {}},
        {"demo_pbb_skin.g1s", &demodata::kDemoPhysicallyBasedSkinShader,
         vxgl::AXPhysicallyBasedStandardShader::getParameterDescription(), {}, {}},
        // The map's G-buffer program leaves the class's ambient block to the lighting passes: only
        // its accessories' rows are held to it.
        {"demo_pbb_map.g1s", &demodata::kDemoPhysicallyBasedMapShader, nullptr, {}, {}},
        // The lighting files' cluster light list binds its index, position, attribute and curve
        // buffers at t12-t15.
        {"demo_ds_cll.g1s", &demodata::kDemoDeferredShadingShader,
         vxgl::CPhysicallyBasedDeferredShadingShader::getParameterDescription(), {16, 17, 18, 19}, {}},
        {"demo_ds_cll_rr.g1s", &demodata::kDemoDeferredShadingRefractionShader,
         vxgl::CPhysicallyBasedDeferredShadingShader::getParameterDescription(), {16, 17, 18, 19}, {}},
        // The characters' files also read the indexed ramp's rows and its ramp texture.
        {"demo_ds_chara_cll.g1s", &demodata::kDemoDeferredCharacterShadingShader,
         vxgl::CPhysicallyBasedDeferredShadingShader::getParameterDescription(), {16, 17, 18, 19}, {}},
        {"demo_ds_chara_s4_cll.g1s", &demodata::kDemoDeferredCharacterShadingShader,
         vxgl::CPhysicallyBasedDeferredShadingShader::getParameterDescription(), {16, 17, 18, 19}, {}},
        {"demo_mrlr.g1s", &demodata::kDemoMergeReflectionShader,
         vxgl::CPhysicallyBasedMergeRLR2Shader::getParameterDescription(), {}, {}},
        {"demo_wid.g1s", &demodata::kDemoWriteIndirectShader, vxgl::CWriteIndirectPassShader::getParameterDescription(),
         {}, {}},
        // The water files also read the depth range of the scene's shared water table.
        {"demo_stream_water.g1s", &demodata::kDemoStreamWaterShader, vxgl::CStreamWaterShader::getParameterDescription(),
         {}, {}, {vxgl::getWaterSharedParameterDescription()}},
        {"demo_calm_water.g1s", &demodata::kDemoCalmWaterShader, vxgl::CCalmWaterShader::getParameterDescription(), {},
         {}, {vxgl::getWaterSharedParameterDescription()}},
        {"demo_calm_water2.g1s", &demodata::kDemoCalmWater2Shader, vxgl::CCalmWaterShader2::getParameterDescription(),
         {}, {}, {vxgl::getWaterSharedParameterDescription()}},
        {"demo_s4.g1s", &demodata::kDemoS4SkinShader, ambrix::AXS4SkinShader::getParameterDescription(), {}, {}},
        {"demo_eye.g1s", &demodata::kDemoTwinkleEyeShader, ambrix::AXEyeTShader::getParameterDescription(), {}, {}},
        {"demo_effect.g1s", &demodata::kDemoEffectShader, ambrix::AXEffectShader::getParameterDescription(), {}, {}},
        {"demo_effect_anim.g1s", &demodata::kDemoAnimatedEffectShader,
         ambrix::AXEffectShader::getParameterDescription(), {}, {}},
        {"HeightFog.g1s", &demodata::kDemoHeightFogShader, vxgl::CHeightFogShader::getParameterDescription(), {}, {}},
        // The blur writes its pass's output at u0.
        {"HBAO.g1s", &demodata::kDemoOcclusionShader,
         vxgl::CHorizonBasedAmbientOcclusionShader::getParameterDescription(), {}, {0}},
        // General shaders (the pictures and the layouts' 2D primitives): their rows come from the file.
        {"demo_picture.g1s", &demodata::kDemoPictureShader, nullptr, {}, {}},
        {"demo_picture_rate.g1s", &demodata::kDemoPictureRateShader, nullptr, {}, {}},
        {"demo_contrast.g1s", &demodata::kDemoContrastShader, nullptr, {}, {}},
        {"demo_2d_tex.g1s", &demodata::kDemoLayout2DTextureShader, nullptr, {}, {}},
        {"demo_2d_color.g1s", &demodata::kDemoLayout2DColourShader, nullptr, {}, {}},
        // The toon files are general shaders: their rows are their accessories'.
        {"demo_chara_toon.g1s", &demodata::kDemoCharaToonShader, nullptr, {}, {}, {&toneMap, &lightPropagation}},
        {"demo_chara_toon_hl.g1s", &demodata::kDemoToonShader, nullptr, {}, {}},
        {"demo_chara_toon_gb.g1s", &demodata::kDemoToonGBufferShader, nullptr, {}, {}},
        {"demo_rrahp.g1s", &demodata::kDemoToonRefractionShader, nullptr, {}, {}, {&refraction}},
        {"demo_river_gb.g1s", &demodata::kDemoRiverSurfaceShader, vxgl::CDX11RiverShader::getParameterDescription(),
         {}, {}},
        // The layout shader binds its parameters from its class's declaration table.
        {"demo_layout.g1s", &demodata::kDemoLayoutShader, nullptr, {}, {}, {&layout}},
        {"demo_multi_brdf.g1s", &demodata::kDemoMultiBrdfShader, vxgl::CMultiBRDFShader::getParameterDescription(), {},
         {}},
        {"demo_material_scene.bin (fur)", &demodata::kDemoFurUtilShader, vxgl::CFurUtilShader::getParameterDescription(),
         {}, {}},
        {"demo_rlr.g1s", &demodata::kDemoLocalReflectionShader,
         vxgl::CPhysicallyBasedRealtimeLocalReflectionShader::getParameterDescription(), {}, {}},
    };
    // clang-format on
    for (const MaterialCase& c : cases) {
        SCOPED_TRACE(c.file);
        // A general shader's own rows are the parameters of its file's defaults section.
        std::vector<vxgl::S_PARAM_ROW_DESC> fileRows;
        for (const demodata::DemoParameterRow& row : c.programs->parameters)
            fileRows.push_back({row.name, row.stages, row.type, row.elementCount, 0});
        const vxgl::S_PARAM_SET_DESC fileDescription = {nullptr, 0, uint32_t(fileRows.size()),
                                                        fileRows.data()};
        const FileAccessories accessories(c.file);
        EXPECT_TRUE(accessories.created()) << "an accessory the file names failed to build";
        const struct {
            const char* program;
            uint32_t stage;
            uint8_t stageBit;
        } stages[] = {{c.programs->vertex, 0, vxgl::PARAM_STAGE_MASK_VERTEX},
                      {c.programs->pixel, 4, vxgl::PARAM_STAGE_MASK_PIXEL},
                      {c.programs->geometry, 3, uint8_t(1u << vxgl::SHADER_STAGE_GEOMETRY)},
                      {c.programs->compute, 5, uint8_t(1u << vxgl::SHADER_STAGE_COMPUTE)}};
        ProgramImage vertexImage;
        if (c.programs->vertex != nullptr)
            ASSERT_TRUE(readCompiled(c.programs->vertex, vertexImage)) << c.programs->vertex;
        std::vector<const vxgl::S_PARAM_SET_DESC*> tables = {c.description, &fileDescription, accessories.rows()};
        tables.insert(tables.end(), c.shared.begin(), c.shared.end());
        tables.insert(tables.end(), accessories.shared().begin(), accessories.shared().end());
        // What the vertex program's pixel-stage block names is a pixel-stage row of the shader's
        // tables or of the shader state manager's system blocks: the engine writes nothing else
        // there.
        std::vector<const vxgl::S_PARAM_SET_DESC*> pixelStageSources = tables;
        for (int block = 0; block < vxgl::CShaderStateManager::kSystemBlockCount; ++block)
            pixelStageSources.push_back(vxgl::CShaderStateManager::getSystemDescription(block));
        for (const ProgramConstantBuffer& buffer : vertexImage.constantBuffers) {
            if (!isPixelStageBlock(buffer))
                continue;
            for (const ProgramVariable& variable : buffer.variables) {
                bool pixelRow = false;
                for (const vxgl::S_PARAM_SET_DESC* table : pixelStageSources)
                    for (const vxgl::S_PARAM_SET_DESC* d = table; d != nullptr; d = d->parent)
                        for (uint32_t k = 0; k < d->rowCount; ++k)
                            pixelRow = pixelRow || (variable.name == d->rows[k].name &&
                                                    (d->rows[k].stageMask & vxgl::PARAM_STAGE_MASK_PIXEL) != 0);
                EXPECT_TRUE(pixelRow) << c.file << ": " << variable.name
                                      << " in its pixel-stage block is no pixel-stage row";
            }
        }
        for (const auto& stage : stages) {
            if (stage.program == nullptr)
                continue;
            ProgramImage image;
            ASSERT_TRUE(readCompiled(stage.program, image)) << stage.program;
            EXPECT_EQ(image.stage, stage.stage) << stage.program;
            const ProgramImage* vertex = stage.stage == 4 ? &vertexImage : nullptr;
            for (const vxgl::S_PARAM_SET_DESC* table : tables)
                expectRowsOf(stage.program, image, table, stage.stageBit, vertex, c.unwritten);
            expectSlotsOf(stage.program, image, c);
            if (stage.stage != 0)
                continue;
            // The vertex program reads only what the draws feed (system values aside), and a program
            // over vertex data reads its position.
            const auto fed = fedInputs(c.programs->inputs);
            bool readsPosition = false;
            for (const ProgramInput& input : image.inputs) {
                if (input.systemValue != 0)
                    continue;
                const std::pair<std::string, uint32_t> read{input.semanticName, input.semanticIndex};
                EXPECT_NE(std::find(fed.begin(), fed.end(), read), fed.end())
                    << stage.program << " reads " << input.semanticName << input.semanticIndex;
                readsPosition = readsPosition || read.first == "POSITION";
            }
            EXPECT_EQ(readsPosition, !fed.empty()) << stage.program;
        }
    }
    vxgl::setIndexedRimLightingParameter(nullptr);
    rim->release();
    vxgl::stopShaderAccessories();
    vxgl::releaseShaderAccessoryGlobals();
}

// The shadow-map shaders' class has no rows of its own: every constant their programs read is a
// row of the shader state manager's system blocks. A constant no row writes (the depth shader's
// alpha threshold, once) holds what the program drawn before left at its place: the lighting's
// values clipped every caster away and left the shadow maps empty.
TEST(CompiledProgramDrift, TheDemoShadowMapProgramsReadOnlyTheSystemRows) {
    const auto systemRow = [](const std::string& name) {
        for (int block = 0; block < vxgl::CShaderStateManager::kSystemBlockCount; ++block)
            for (const vxgl::S_PARAM_SET_DESC* d = vxgl::CShaderStateManager::getSystemDescription(block); d != nullptr;
                 d = d->parent)
                for (uint32_t k = 0; k < d->rowCount; ++k)
                    if (name == d->rows[k].name)
                        return true;
        return false;
    };
    for (const demodata::DemoShaderPrograms* programs :
         {&demodata::kDemoShadowMapCharaShader, &demodata::kDemoShadowMapObjectShader})
        for (const char* program : {programs->vertex, programs->pixel, demodata::kDemoWriteDepthPlainPixel}) {
            SCOPED_TRACE(program);
            ProgramImage image;
            ASSERT_TRUE(readCompiled(program, image));
            for (const ProgramConstantBuffer& buffer : image.constantBuffers)
                for (const ProgramVariable& variable : buffer.variables)
                    EXPECT_TRUE(systemRow(variable.name)) << variable.name << " in " << buffer.name;
        }
}

// A shadow-map shader with a mapper attached always asks for the alpha-tested set (word 0 set). The
// files of casters with cut-outs draw that set with the alpha-tested pixel program; the files of
// casters without them draw it, as their plain set, with the plain one, which discards nothing.
TEST(CompiledProgramDrift, TheSolidShadowMapFilesDrawTheAlphaSetWithThePlainPixelProgram) {
    const struct {
        const char* cutOuts;
        const char* solid;
    } pairs[] = {{"demo_shadow_map_chara.g1s", "demo_shadow_map_chara_solid.g1s"},
                 {"demo_shadow_map_object.g1s", "demo_shadow_map_object_solid.g1s"}};
    for (const auto& [cutOutsName, solidName] : pairs) {
        SCOPED_TRACE(solidName);
        const FileAccessories cutOuts(cutOutsName);
        const FileAccessories solid(solidName);
        ASSERT_NE(cutOuts.file(), nullptr);
        ASSERT_NE(solid.file(), nullptr);
        ASSERT_EQ(solid.file()->getParameterSetCount(), 2u);
        const auto word0 = [](const vxgl::CShaderFile* file, uint32_t set) {
            int32_t w = -1;
            std::memcpy(&w, file->getParameterSet(set), sizeof w);
            return w;
        };
        EXPECT_EQ(word0(solid.file(), 0), 0);
        EXPECT_NE(word0(solid.file(), 1), 0) << "the set the attached mapper asks for";
        const auto pixel = [](const vxgl::CShaderFile* file, uint32_t set) {
            const vxgl::S_SHADER_PASS_RECORD* pass = file->getTechniqueRecord(set);
            return pass != nullptr ? int32_t(pass->pixel) : -1;
        };
        const int32_t plain = pixel(cutOuts.file(), 0);
        ASSERT_GE(plain, 0);
        EXPECT_NE(pixel(cutOuts.file(), 1), plain) << "casters with cut-outs keep the alpha test";
        for (uint32_t set = 0; set < 2; ++set)
            EXPECT_EQ(pixel(solid.file(), set), plain) << "set " << set;
    }
}

// The light propagation shaders look their inputs up in the binding table of the stage that reads
// them: the injection's vertex stage, the propagation's compute stage.
TEST(CompiledProgramDrift, TheDemoLightPropagationFilesPlaceTheirInputsThroughTheStagesBindingTable) {
    const struct {
        const char* file;
        const demodata::DemoShaderPrograms* programs;
        int stage;
    } cases[] = {{"demo_lpv_inject.g1s", &demodata::kDemoLightInjectionShader, vxgl::SHADER_STAGE_VERTEX},
                 {"demo_lpv_propagate.g1s", &demodata::kDemoLightPropagationShader, vxgl::SHADER_STAGE_COMPUTE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const FileAccessories loaded(c.file);
        ASSERT_NE(loaded.file(), nullptr);
        for (const demodata::DemoTextureSlot& slot : c.programs->slots)
            EXPECT_EQ(loaded.file()->findRegisterSlot(c.stage, slot.firstCode), uint32_t(slot.slot)) << slot.name;
    }
}

// The layout file's other parameter sets: the single-matrix vertex program reads the declaration's
// elements but the instance index, and the plain pixel program reads stage 0 at its slot and the
// material colour and alpha test the context and the state manager write.
TEST(CompiledProgramDrift, TheDemoLayoutVariantProgramsReadWhatTheirParameterSetsFeed) {
    uint32_t count = 0;
    const vxgl::S_VERTEX_ELEMENT* elements = vxgl::scl::getLayoutVertexElements(&count);
    ProgramImage vertex;
    ASSERT_TRUE(readCompiled(demodata::kDemoLayoutSingleVertexProgram, vertex));
    EXPECT_EQ(vertex.stage, 0u);
    std::vector<std::pair<std::string, uint32_t>> read;
    for (const ProgramInput& input : vertex.inputs)
        if (input.systemValue == 0)
            read.emplace_back(input.semanticName, input.semanticIndex);
    ASSERT_EQ(count, 6u);
    for (uint32_t i = 0; i < count; ++i) {
        const std::pair<std::string, uint32_t> element{vxgl::getSemanticName(elements[i].usage), elements[i].usageIndex};
        const bool instanceIndex = i == count - 1;
        EXPECT_EQ(std::find(read.begin(), read.end(), element) != read.end(), !instanceIndex)
            << element.first << element.second;
    }
    expectConstant(demodata::kDemoLayoutSingleVertexProgram, vertex, "mL2W", 12);
    expectConstant(demodata::kDemoLayoutSingleVertexProgram, vertex, "mW2P", 16);

    ProgramImage pixel;
    ASSERT_TRUE(readCompiled(demodata::kDemoLayoutPlainPixelProgram, pixel));
    EXPECT_EQ(pixel.stage, 4u);
    expectConstant(demodata::kDemoLayoutPlainPixelProgram, pixel, "cDiff", 4);
    expectConstant(demodata::kDemoLayoutPlainPixelProgram, pixel, "vATest", 1);
    expectResourcesAt(demodata::kDemoLayoutPlainPixelProgram, pixel, {0}, {}, {0});
    ProgramImage full;
    ASSERT_TRUE(readCompiled(demodata::kDemoLayoutShader.pixel, full));
    expectConstant(demodata::kDemoLayoutShader.pixel, full, "vATest", 1);
}

// The sky shaders bind their textures through the register map of their file's texture-slot
// block: the star texture and the cloud plane's layers by their usage kinds, the cloud height's
// noise by its kind, the puffs' atlas by the code of the puff objects' binding block. Each code
// must land on the slot where the program reads the texture.
TEST(CompiledProgramDrift, TheDemoSkyProgramsReadTheirTexturesAtTheSlotsTheirEnginesCodesReach) {
    DriftHeap heap;
    vxgl::CCloudParticleObject* puffs = vxgl::CCloudParticleObject::create(&heap, 1, nullptr);
    ASSERT_NE(puffs, nullptr);
    const vxgl::S_MATERIAL_TEXTURE_LIST binding = puffs->getBindingBlock();
    puffs->release();
    ASSERT_EQ(binding.totalCount, 1u);
    ASSERT_EQ(binding.primaryCount, 0u) << "the puffs' entry goes through the register map";
    const struct {
        const demodata::DemoShaderPrograms* programs;
        uint32_t code;
        const char* texture;
    } cases[] = {
        {&demodata::kDemoStarShader, vxgl::CStarShader::kTextureKind, "sStar"},
        {&demodata::kDemoCloudHeightShader, vxgl::CCloudHeightShader::kTextureKind, "sNoise"},
        {&demodata::kDemoCloudPlaneShader, uint32_t(vxgl::CCloudPlane::kBindingWordBase), "sCloudHeight"},
        {&demodata::kDemoCloudParticleShader, binding.entries[0].firstCode, "sPiece"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texture);
        const auto slot = std::find_if(c.programs->slots.begin(), c.programs->slots.end(),
                                       [&](const demodata::DemoTextureSlot& entry) {
                                           return vxgl::textureRegisterIndex(uint16_t(entry.firstCode)) ==
                                                  vxgl::textureRegisterIndex(c.code);
                                       });
        ASSERT_NE(slot, c.programs->slots.end()) << "no slot of the block takes code " << c.code;
        ProgramImage pixel;
        ASSERT_TRUE(readCompiled(c.programs->pixel, pixel));
        bool read = false;
        for (const ProgramResource& resource : pixel.resources)
            read = read || (resource.type != kInputCBuffer && resource.type != kInputSampler &&
                            resource.name == c.texture && resource.bindPoint == uint32_t(slot->slot));
        EXPECT_TRUE(read) << c.programs->pixel << " reads no " << c.texture << " at t" << slot->slot;
    }
    // The puff program reads the quad vertex's position, packed word and cell coordinate.
    ProgramImage vertex;
    ASSERT_TRUE(readCompiled(demodata::kDemoCloudParticleShader.vertex, vertex));
    std::vector<std::string> inputs;
    for (const ProgramInput& input : vertex.inputs)
        if (input.systemValue == 0)
            inputs.push_back(input.semanticName + std::to_string(input.semanticIndex));
    for (const char* wanted : {"POSITION0", "COLOR0", "TEXCOORD0"})
        EXPECT_NE(std::find(inputs.begin(), inputs.end(), wanted), inputs.end()) << wanted;
}

TEST(CompiledProgramDrift, AProgramNameTheBuildNeverCompiledIsRefused) {
    EXPECT_THROW(shaderfile::compiledProgram("no_such_program"), std::invalid_argument);
}

} // namespace
