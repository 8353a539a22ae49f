// The compiled built-in programs against the C++ that binds them: every constant the engine looks
// up by name is in the program with room for what the engine writes, every texture, sampler and
// buffer the program reads sits at a slot the engine binds, and the vertex programs' inputs are fed.
// The names, sizes and slots come from the engine's own tables.
#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/Primitive2DPrograms.h"
#include "vxgl/effect/DefaultEffectPrograms.h"
#include "vxgl/effect/GpuParticlePrograms.h"
#include "vxgl/posteffect/PostEffectPrograms.h"
#include "vxgl/water/ChoppyWaterPrograms.h"
#include "vxgl/water/RiverCausticsPrograms.h"

#include "platform/gpu/GpuProgram.h"

#include "shaderprograms/ShaderPrograms.h"

#include "PostEffectWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

// Looks a built-in program up by name and parses it into image. The && order matters: nothing is
// parsed when the lookup gives no bytes, and image.code is looked at only after readProgram has
// succeeded. A false result therefore covers an unknown name, bytes that do not parse and a
// program without code, so callers assert on it before using image.
bool compiledProgram(const char* name, ProgramImage& image) {
    const std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
    return !bytes.empty() && readProgram(bytes.data(), bytes.size(), image) && !image.code.empty();
}

// Searches all constant buffers of the program and gives the first variable of that name,
// whichever buffer holds it, or null when there is none. The result points into image, so it must
// not outlive it. Some tests use the null result to prove that a constant is absent.
const ProgramVariable* findConstant(const ProgramImage& image, const char* name) {
    for (const ProgramConstantBuffer& buffer : image.constantBuffers)
        for (const ProgramVariable& variable : buffer.variables)
            if (variable.name == name)
                return &variable;
    return nullptr;
}

void expectConstant(const char* program, const ProgramImage& image, const char* name, uint32_t bytes) {
    const ProgramVariable* variable = findConstant(image, name);
    // A fatal assertion returns from this helper only. It keeps the size check below from
    // dereferencing null, while the calling test goes on to its next constant.
    ASSERT_NE(variable, nullptr) << "program " << program << " has no constant " << name;
    // Room to spare is accepted: a 16 byte constant passes when the engine writes 12, but an 8
    // byte one fails.
    EXPECT_GE(variable->size, bytes) << "program " << program << ": constant " << name << " holds "
                                     << variable->size << " bytes, the engine writes " << bytes;
}

// Every input the vertex program reads (system values aside) is fed by an element of the
// declaration it draws with.
void expectInputsFed(const char* program, const ProgramImage& image, const vxgl::S_VERTEX_ELEMENT* elements,
                     uint32_t count) {
    // Each unfed input gives its own failure, so one run lists them all. An empty input list
    // passes.
    for (const ProgramInput& input : image.inputs) {
        // System values come from the pipeline and not from a vertex buffer, so no element of the
        // declaration has to match them.
        if (input.systemValue != 0)
            continue;
        // Semantic name and index must both agree: TEXCOORD1 is not fed by an element for
        // TEXCOORD0. Only the first count elements are searched, which lets a caller pass the
        // front part of a longer declaration.
        const bool fed = std::any_of(elements, elements + count, [&](const vxgl::S_VERTEX_ELEMENT& element) {
            return input.semanticName == vxgl::getSemanticName(element.usage) &&
                   input.semanticIndex == element.usageIndex;
        });
        EXPECT_TRUE(fed) << "program " << program << " reads input " << input.semanticName
                         << input.semanticIndex << " its declaration does not feed";
    }
}

// Accepts typed and structured read-write views alike. The GPU particle test does not use this
// helper, because there only the structured kind is allowed.
bool isUav(uint32_t type) {
    return type == kInputUavRwTyped || type == kInputUavRwStructured;
}

// N is deduced from the slot table, so a table that grows or shrinks is searched to its new length
// with no change here.
template <size_t N> bool oneOf(uint32_t slot, const uint32_t (&slots)[N]) {
    return std::find(std::begin(slots), std::end(slots), slot) != std::end(slots);
}

TEST(CompiledProgramDrift, ThePrimitiveProgramsTakeTheViewportAndTheTextureAtTheirSlot) {
    ProgramImage vertex;
    ASSERT_TRUE(compiledProgram(vxgl::kPrimitiveVertexProgramName, vertex))
        << vxgl::kPrimitiveVertexProgramName;
    // The stage numbers these tests expect are 0 for vertex, 3 for geometry, 4 for pixel and 5 for
    // compute programs.
    EXPECT_EQ(vertex.stage, 0u);
    expectConstant(vxgl::kPrimitiveVertexProgramName, vertex, vxgl::kPrimitiveViewportName,
                   vxgl::kPrimitiveViewportBytes);
    // Every input is fed by the 2D vertex declaration.
    for (const ProgramInput& input : vertex.inputs) {
        // The same match as in expectInputsFed, but without the exemption for system values: here
        // such an input would also need a matching element.
        const bool fed = std::any_of(std::begin(vxgl::kPrimitiveElements), std::end(vxgl::kPrimitiveElements),
                                     [&](const vxgl::S_VERTEX_ELEMENT& element) {
                                         return input.semanticName == vxgl::getSemanticName(element.usage) &&
                                                input.semanticIndex == element.usageIndex;
                                     });
        EXPECT_TRUE(fed) << "program " << vxgl::kPrimitiveVertexProgramName << " reads input "
                         << input.semanticName << input.semanticIndex << " the 2D declaration does not feed";
    }

    for (int role = 0; role < vxgl::kPrimitivePixelPrograms; ++role) {
        const char* name = vxgl::primitivePixelProgramName(role);
        // Role 5 has no pixel program, and the test pins that down. The continue keeps the null
        // name away from the lookup below; giving this role a program means changing this branch
        // too.
        if (role == 5) {
            EXPECT_EQ(name, nullptr);
            continue;
        }
        ProgramImage pixel;
        // A failure here ends the whole test, so the roles after this one go unchecked until it
        // passes.
        ASSERT_TRUE(compiledProgram(name, pixel)) << "role " << role << ": " << (name ? name : "(none)");
        EXPECT_EQ(pixel.stage, 4u) << name;
        bool texture = false;
        bool sampler = false;
        // Constant buffers are not skipped in this loop, unlike in the later tests, so one that is
        // listed as a resource has to carry the same bind point number as the texture.
        for (const ProgramResource& resource : pixel.resources) {
            EXPECT_EQ(resource.bindPoint, vxgl::kPrimitiveTextureSlot)
                << "program " << name << ": " << resource.name << " is at a slot the 2D batch never binds";
            texture = texture || resource.type == kInputTexture;
            sampler = sampler || resource.type == kInputSampler;
        }
        // Equality checks both directions: a role that reads a texture must have texture and
        // sampler, and a role that reads none must have neither.
        EXPECT_EQ(texture, vxgl::primitiveRoleReadsTexture(role)) << "program " << name << " texture";
        EXPECT_EQ(sampler, vxgl::primitiveRoleReadsTexture(role)) << "program " << name << " sampler";
        // The alpha-tested roles take the one float the context writes; the array copy tests none.
        if (role != vxgl::kArrayCopyPixelProgram)
            expectConstant(name, pixel, vxgl::kPrimitiveAlphaTestName, 4);
        else
            EXPECT_EQ(findConstant(pixel, vxgl::kPrimitiveAlphaTestName), nullptr) << name;
    }
}

TEST(CompiledProgramDrift, TheLevelSumReadsATextureAndASamplerAtEachSlotTheBlurBindsALevelTo) {
    // The blur binds its five images to pixel slots 0 to 4 and draws without the alpha test.
    ProgramImage pixel;
    ASSERT_TRUE(compiledProgram(vxgl::kPrimitiveLevelSumPixelProgramName, pixel));
    EXPECT_EQ(pixel.stage, 4u);
    std::vector<uint32_t> textures, samplers;
    // Whatever is not a texture is collected as a sampler. Duplicates are kept, so two textures on
    // one slot make the list differ from the expected one.
    for (const ProgramResource& resource : pixel.resources)
        (resource.type == kInputTexture ? textures : samplers).push_back(resource.bindPoint);
    // The lists are compared element by element below, so they are sorted first; the order in
    // which a program lists its resources then does not matter.
    std::sort(textures.begin(), textures.end());
    std::sort(samplers.begin(), samplers.end());
    const std::vector<uint32_t> slots = {0, 1, 2, 3, 4};
    // Ties the literal list to the engine's own count. If that count changes, this stops the test
    // before the slot comparisons and the list has to be brought into line.
    ASSERT_EQ(slots.size(), size_t(vxgl::kPrimitiveLevelSumTextures));
    EXPECT_EQ(textures, slots);
    // The first level is loaded, not sampled: its sampler may go unread.
    EXPECT_TRUE(samplers == slots || samplers == std::vector<uint32_t>(slots.begin() + 1, slots.end()));
    EXPECT_EQ(findConstant(pixel, vxgl::kPrimitiveAlphaTestName), nullptr);
}

TEST(CompiledProgramDrift, TheChoppyWaterPassesTakeEveryConstantAndBufferTheTileBinds) {
    for (const char* name : vxgl::kChoppyWaterComputeProgramNames) {
        ProgramImage pass;
        ASSERT_TRUE(compiledProgram(name, pass)) << name;
        EXPECT_EQ(pass.stage, 5u) << name;
        // Each compute pass must have the full set of globals, not just those its own calculation
        // needs. Sizes are kept in 32-bit words, so a constant of 3 words needs 12 bytes.
        for (const vxgl::ChoppyWaterConstant& constant : vxgl::kChoppyWaterGlobals)
            expectConstant(name, pass, constant.name, 4 * constant.words);
        for (const ProgramResource& resource : pass.resources) {
            // Constant buffers are covered by the name and size checks above, so their slots are
            // not compared with the view tables.
            if (resource.type == kInputCBuffer)
                continue;
            // Unordered views (u) and shader resource views (t) are numbered separately, so the
            // type picks the table to search: u0 and t0 are different slots. In the second branch
            // the type is checked too, which makes a plain texture or a sampler fail even at a
            // listed slot.
            if (isUav(resource.type))
                EXPECT_TRUE(oneOf(resource.bindPoint, vxgl::kChoppyWaterComputeUavSlots))
                    << "program " << name << ": " << resource.name << " at u" << resource.bindPoint;
            else
                EXPECT_TRUE(resource.type == kInputStructured &&
                            oneOf(resource.bindPoint, vxgl::kChoppyWaterComputeViewSlots))
                    << "program " << name << ": " << resource.name << " at t" << resource.bindPoint;
        }
    }

    ProgramImage vertex;
    ASSERT_TRUE(compiledProgram(vxgl::kChoppyWaterStreamOutVertexProgramName, vertex));
    // Fatal because the next line indexes the first input. The vertex index has to be the sole
    // input, since a draw without a vertex buffer can supply no attributes.
    ASSERT_EQ(vertex.inputs.size(), 1u) << "the stream-out draws with no vertex buffer";
    EXPECT_EQ(vertex.inputs[0].systemValue, uint32_t(kSystemValueVertexId));
    for (const char* name :
         {vxgl::kChoppyWaterStreamOutProgramName, vxgl::kChoppyWaterStreamOutUVProgramName}) {
        ProgramImage geometry;
        ASSERT_TRUE(compiledProgram(name, geometry)) << name;
        EXPECT_EQ(geometry.stage, 3u) << name;
        for (const ProgramResource& resource : geometry.resources) {
            // Besides constant buffers, a stream-out geometry program may read a structured buffer
            // at one slot only; any other resource type fails.
            if (resource.type != kInputCBuffer) {
                EXPECT_TRUE(resource.type == kInputStructured &&
                            resource.bindPoint == vxgl::kChoppyWaterStreamOutViewSlot)
                    << "program " << name << ": " << resource.name << " at t" << resource.bindPoint;
            }
        }
    }
    // Read again because the images in the loop above are gone by now. The stream-out constants
    // are required of the UV variant alone; the loop checks the stage and resources of both
    // variants.
    ProgramImage withUV;
    ASSERT_TRUE(compiledProgram(vxgl::kChoppyWaterStreamOutUVProgramName, withUV));
    for (const vxgl::ChoppyWaterConstant& constant : vxgl::kChoppyWaterStreamOutConstants)
        expectConstant(vxgl::kChoppyWaterStreamOutUVProgramName, withUV, constant.name, 4 * constant.words);
}

TEST(CompiledProgramDrift, TheDefaultEffectProgramsTakeTheFogConstantsAndTheEntrysTexture) {
    ProgramImage vertex;
    ASSERT_TRUE(compiledProgram(vxgl::kDefaultEffectVertexProgramName, vertex));
    EXPECT_EQ(vertex.stage, 0u);
    // This table gives its sizes in bytes, so there is no multiplication by 4 as with the water
    // tables.
    for (const vxgl::DefaultEffectConstant& constant : vxgl::kDefaultEffectVertexConstants)
        expectConstant(vxgl::kDefaultEffectVertexProgramName, vertex, constant.name, constant.bytes);
    expectInputsFed(vxgl::kDefaultEffectVertexProgramName, vertex, vxgl::kEffectVertexElements,
                    vxgl::kEffectVertexElementCount);
    // The size is tested first, so that the first element is not touched when the list is empty. A
    // texture, a sampler or a second constant buffer would fail this.
    EXPECT_TRUE(vertex.resources.size() == 1 && vertex.resources[0].type == kInputCBuffer)
        << "the vertex program reads nothing but its constants";

    for (const char* name :
         {vxgl::kDefaultEffectModulateProgramName, vxgl::kDefaultEffectScreenProgramName}) {
        ProgramImage pixel;
        ASSERT_TRUE(compiledProgram(name, pixel)) << name;
        EXPECT_EQ(pixel.stage, 4u) << name;
        expectConstant(name, pixel, vxgl::kDefaultEffectFogColour.name, vxgl::kDefaultEffectFogColour.bytes);
        bool texture = false;
        bool sampler = false;
        for (const ProgramResource& resource : pixel.resources) {
            if (resource.type == kInputCBuffer)
                continue;
            // Texture and sampler are numbered separately but must share one number, because both
            // are compared with the same slot constant.
            EXPECT_EQ(resource.bindPoint, vxgl::kDefaultEffectTextureSlot)
                << "program " << name << ": " << resource.name << " is at a slot the entry draw never binds";
            texture = texture || resource.type == kInputTexture;
            sampler = sampler || resource.type == kInputSampler;
        }
        // The slot check in the loop passes when the loop finds nothing, so this line makes sure
        // that a texture and a sampler were really seen.
        EXPECT_TRUE(texture && sampler) << "program " << name << " reads the entry's texture";
    }
}

TEST(CompiledProgramDrift, TheRiverCausticsProgramsTakeTheTileSizesAndTheNormalMap) {
    ProgramImage vertex;
    ASSERT_TRUE(compiledProgram(vxgl::kRiverCausticsVertexProgramName, vertex));
    EXPECT_EQ(vertex.stage, 0u);
    for (const vxgl::RiverCausticsConstant& constant : vxgl::kRiverCausticsVertexConstants)
        expectConstant(vxgl::kRiverCausticsVertexProgramName, vertex, constant.name, 4 * constant.words);
    // The pass draws with the caustics declaration, not the river's whole one.
    expectInputsFed(vxgl::kRiverCausticsVertexProgramName, vertex, vxgl::kRiverDrawElements,
                    vxgl::kRiverCausticsElementCount);

    ProgramImage geometry;
    ASSERT_TRUE(compiledProgram(vxgl::kRiverCausticsGeometryProgramName, geometry));
    EXPECT_EQ(geometry.stage, 3u);
    // Stricter than the other stages: even a constant buffer would fail here.
    EXPECT_TRUE(geometry.resources.empty()) << "the river binds nothing to the geometry stage";
    // Asks for one input that has both the semantic name and the system value of a position;
    // further inputs are allowed and not examined.
    const bool position =
        std::any_of(geometry.inputs.begin(), geometry.inputs.end(), [](const ProgramInput& input) {
            return input.semanticName == "SV_Position" && input.systemValue == kSystemValuePosition;
        });
    EXPECT_TRUE(position) << "the triangle's corners come in with their positions";

    ProgramImage pixel;
    ASSERT_TRUE(compiledProgram(vxgl::kRiverCausticsPixelProgramName, pixel));
    EXPECT_EQ(pixel.stage, 4u);
    for (const vxgl::RiverCausticsConstant& constant : vxgl::kRiverCausticsPixelConstants)
        expectConstant(vxgl::kRiverCausticsPixelProgramName, pixel, constant.name, 4 * constant.words);
    bool texture = false;
    bool sampler = false;
    for (const ProgramResource& resource : pixel.resources) {
        // The constants were matched by name above, so only the remaining resources have to sit at
        // the normal map's slot.
        if (resource.type == kInputCBuffer)
            continue;
        EXPECT_EQ(resource.bindPoint, vxgl::kRiverCausticsNormalMapSlot)
            << resource.name << " is at a slot the caustics pass never binds";
        texture = texture || resource.type == kInputTexture;
        sampler = sampler || resource.type == kInputSampler;
    }
    EXPECT_TRUE(texture && sampler) << "the pixel program reads the normal map";
}

TEST(CompiledProgramDrift, EachPostEffectVertexKindHasAProgramWithItsPlacingConstantsAndTapOffsets) {
    for (int32_t kind = 0; kind < vxgl::kPostEffectSharedKinds; ++kind) {
        // The table is indexed by kind, so its order has to follow the kind numbers; a moved entry
        // would be checked against another kind's rules.
        const vxgl::PostEffectVertexProgram& entry = vxgl::kPostEffectVertexPrograms[kind];
        ProgramImage vertex;
        ASSERT_TRUE(compiledProgram(entry.name, vertex)) << "kind " << kind << ": " << entry.name;
        EXPECT_EQ(vertex.stage, 0u) << entry.name;
        expectConstant(entry.name, vertex, vxgl::kPostEffectPositionOffsetName,
                       vxgl::kPostEffectPlacingBytes);
        expectConstant(entry.name, vertex, vxgl::kPostEffectTextureParameterName,
                       vxgl::kPostEffectPlacingBytes);
        // The shader writes its kind's registers of offsets, two taps to a register.
        EXPECT_EQ(entry.registers, kind == vxgl::PE_VS_SAMPLING_1 ? 0u : (entry.taps + 1) / 2) << entry.name;
        // A register holds 16 bytes and two taps, and an odd tap count is rounded up: 13 taps give
        // (13 + 1) / 2 = 7 registers, or 112 bytes. A kind without registers must not have the
        // constant at all, so that a program with offsets cannot stand under a kind that writes
        // none.
        if (entry.registers == 0) {
            EXPECT_EQ(findConstant(vertex, vxgl::kPostEffectSamplingOffsetsName), nullptr) << entry.name;
        } else {
            expectConstant(entry.name, vertex, vxgl::kPostEffectSamplingOffsetsName, 16 * entry.registers);
        }
        // The quad supplies POSITION0 and TEXCOORD0. System values are not exempt here, so a
        // vertex index input would fail as well.
        for (const ProgramInput& input : vertex.inputs)
            EXPECT_TRUE((input.semanticName == "POSITION" || input.semanticName == "TEXCOORD") &&
                        input.semanticIndex == 0)
                << "program " << entry.name << " reads input " << input.semanticName << input.semanticIndex
                << " the quad does not feed";
    }
}

// The demo packages' passes: the package's parameters a pass uses are constants of its pixel
// program with room for their values, and each sampler the pass names is a sampler of the program
// with its texture at the same slot, where the pass binds the sampler's texture.
TEST(CompiledProgramDrift, TheDemoPostEffectPassesTakeTheirParametersAndSamplers) {
    // The packages are built in memory by the writer. The scene package is built with both values
    // of its flag, so both variants are checked.
    const std::pair<const char*, posteffectfile::PackageDesc> packages[] = {
        {"base", posteffectfile::basePackage()},
        {"color", posteffectfile::colorCorrectionPackage()},
        {"lens", posteffectfile::lensPackage()},
        {"scene lens", posteffectfile::scenePackage(true)},
        {"scene glow", posteffectfile::scenePackage(false)},
    };
    for (const auto& [label, desc] : packages) {
        // Vertex shaders are only compared with what the writer gives for their kind; the rest of
        // the loop deals with the pixel programs.
        for (const posteffectfile::VertexShader& vertex : desc.vertexShaders)
            EXPECT_EQ(vertex.code, posteffectfile::vertexProgram(vertex.kind))
                << label << ": vertex kind " << vertex.kind;
        for (const posteffectfile::Technique& technique : desc.techniques) {
            for (const posteffectfile::Pass& pass : technique.passes) {
                const std::string where = std::string(label) + " " + technique.name + "/" + pass.name;
                // The vector's [] on the next line does not check its index, so a bad shader
                // number must stop the test here. Parameter and sampler indices go through at(),
                // which throws instead.
                ASSERT_LT(pass.pixelShader, desc.pixelShaders.size()) << where;
                const std::vector<uint8_t>& bytes = desc.pixelShaders[pass.pixelShader];
                ProgramImage pixel;
                // The bytes come from the package and not from the table of embedded programs, so
                // compiledProgram cannot be used; the same conditions are applied directly.
                ASSERT_TRUE(readProgram(bytes.data(), bytes.size(), pixel) && !pixel.code.empty())
                    << where << ": the pixel program is not a compiled container";
                EXPECT_EQ(pixel.stage, 4u) << where;
                for (uint32_t index : pass.parameters) {
                    const posteffectfile::Parameter& parameter = desc.parameters.at(index);
                    // The size of the parameter's stored value is the number of bytes the constant
                    // needs.
                    expectConstant(where.c_str(), pixel, parameter.name.c_str(),
                                   uint32_t(parameter.value.size()));
                }
                for (uint32_t index : pass.samplers) {
                    const std::string& name = desc.samplers.at(index).name;
                    const auto sampler = std::find_if(
                        pixel.resources.begin(), pixel.resources.end(), [&](const ProgramResource& resource) {
                            return resource.type == kInputSampler && resource.name == name;
                        });
                    // The name rule is that sampler and texture differ only in the first letter:
                    // sScene is paired with tScene. The name must not be empty, since substr(1)
                    // would throw.
                    if (sampler == pixel.resources.end()) {
                        // A program that only fetches the texture has no sampler of that name: the
                        // pass's sampler is bound at its texture's slot, which must be there.
                        const std::string paired = "t" + name.substr(1);
                        EXPECT_TRUE(std::any_of(pixel.resources.begin(), pixel.resources.end(),
                                                [&](const ProgramResource& resource) {
                                                    return resource.type == kInputTexture && resource.name == paired;
                                                }))
                            << where << ": neither a sampler " << name << " nor its texture " << paired;
                        // Must skip the slot check below, because sampler is the end iterator here
                        // and cannot be dereferenced.
                        continue;
                    }
                    const bool texture = std::any_of(
                        pixel.resources.begin(), pixel.resources.end(), [&](const ProgramResource& resource) {
                            return resource.type == kInputTexture && resource.bindPoint == sampler->bindPoint;
                        });
                    EXPECT_TRUE(texture) << where << ": no texture at the slot of sampler " << name;
                }
                // Everything the program reads is something the pass binds.
                for (const ProgramResource& resource : pixel.resources) {
                    // The reverse of the loop above, which goes from the pass to the program. It
                    // covers samplers and matches them by name, so a sampler the program gained
                    // without the pass naming it is caught.
                    if (resource.type != kInputSampler)
                        continue;
                    const bool bound =
                        std::any_of(pass.samplers.begin(), pass.samplers.end(), [&](uint32_t index) {
                            return desc.samplers.at(index).name == resource.name;
                        });
                    EXPECT_TRUE(bound) << where << ": the program samples " << resource.name
                                       << ", which the pass never binds";
                }
            }
        }
    }
}

// ---- The GPU particle passes ----

// The x, y and z threads per group of a compute program's entry point (zeros when its code sets
// none).
struct ThreadGroup {
    // The zeros matter: a program without a thread group size leaves y and z at 0 and fails the
    // checks for 1 in the particle test.
    uint32_t x = 0, y = 0, z = 0;
};
// Walks the SPIR-V instruction stream for the execution mode that sets the local size. The walk
// has no early exit on a match, so if there were several the last would count.
ThreadGroup threadGroupOf(const ProgramImage& image) {
    constexpr uint32_t kOpExecutionMode = 16;
    constexpr uint32_t kExecutionModeLocalSize = 17;
    ThreadGroup group;
    // A SPIR-V module opens with a header of five words, so the first instruction starts at index
    // 5.
    for (size_t at = 5; at < image.code.size();) {
        // The first word of an instruction has its length in words in the upper 16 bits and its
        // opcode in the lower 16: 0x00060010 is opcode 16 with 6 words.
        const uint32_t words = image.code[at] >> 16;
        // A length of 0 would keep the loop on the same spot forever, and a length past the end
        // would lead to reads outside the code. Either one ends the walk with what was found so
        // far.
        if (words == 0 || at + words > image.code.size())
            break;
        // The six words are the opcode word, the entry point, the mode, then x, y and z. Testing
        // the length before the mode keeps the reads up to at + 5 inside the instruction.
        if ((image.code[at] & 0xFFFF) == kOpExecutionMode && words == 6 &&
            image.code[at + 2] == kExecutionModeLocalSize)
            group = {image.code[at + 3], image.code[at + 4], image.code[at + 5]};
        at += words;
    }
    return group;
}

// Does the job of oneOf for tables given as pointer and count. With a count of 0 it gives false,
// so a pass without slots of a kind rejects any resource of that kind.
bool slotIn(uint32_t slot, const uint32_t* slots, uint32_t count) {
    return std::find(slots, slots + count, slot) != slots + count;
}

// Each program of the manager's table: the constants it declares hold what its pass writes, every
// buffer and texture it reads sits at a slot the pass binds (unordered views as structured
// buffers, as the particle, vertex, counter and light buffers are), each texture has its sampler at
// its slot, and its groups are as wide as the dispatches count them.
TEST(CompiledProgramDrift, TheGpuParticleProgramsTakeTheConstantsAndBuffersTheirPassesBind) {
    for (const vxgl::GpuParticleProgramEntry& entry : vxgl::kGpuParticleProgramTable) {
        // Compares addresses, not contents: if two entries shared a pass and kind, the lookup
        // could return just one of them and the other would fail here.
        EXPECT_EQ(vxgl::findGpuParticleProgram(entry.program, entry.kind), &entry)
            << entry.name << ": another entry takes its pass and kind";
        ProgramImage program;
        ASSERT_TRUE(compiledProgram(entry.name, program)) << entry.name;
        EXPECT_EQ(program.stage, 5u) << entry.name;
        const std::span<const vxgl::GpuParticleConstant> constants =
            vxgl::gpuParticleConstants(entry.program);
        // The next line shifts by this size, and shifting by the full width of the operand or more
        // is undefined, so the limit is asserted first.
        ASSERT_LT(constants.size(), 32u);
        // Bit i of declared stands for constants[i], so no bit may be set beyond the list. With 3
        // constants, binary 101 shifts to 0 and passes, while binary 1000 leaves 1 and fails.
        EXPECT_EQ(entry.declared >> constants.size(), 0u)
            << entry.name << " declares names its pass never looks up";
        // Only constants whose bit is set are required: binary 101 checks entries 0 and 2 and
        // leaves entry 1 alone, which the program may lack.
        for (size_t i = 0; i < constants.size(); ++i)
            if ((entry.declared >> i & 1) != 0)
                expectConstant(entry.name, program, constants[i].name, 4 * constants[i].words);

        const vxgl::GpuParticleSlots slots = vxgl::gpuParticleSlots(entry.program);
        for (const ProgramResource& resource : program.resources) {
            // The type decides which of the pass's slot lists applies. A typed unordered view has
            // no case of its own and ends in the default branch as a failure.
            switch (resource.type) {
            case kInputCBuffer:
                break;
            case kInputUavRwStructured:
                EXPECT_TRUE(slotIn(resource.bindPoint, slots.uavs, slots.uavCount))
                    << entry.name << ": " << resource.name << " at u" << resource.bindPoint;
                break;
            case kInputStructured:
                EXPECT_TRUE(slotIn(resource.bindPoint, slots.buffers, slots.bufferCount))
                    << entry.name << ": " << resource.name << " at t" << resource.bindPoint;
                break;
            case kInputTexture:
            case kInputSampler: {
                EXPECT_TRUE(slotIn(resource.bindPoint, slots.textures, slots.textureCount))
                    << entry.name << ": " << resource.name << " at slot " << resource.bindPoint;
                // Looking for the opposite type makes the check work both ways: a texture without
                // a sampler fails, and so does a sampler without a texture.
                const uint32_t other = resource.type == kInputTexture ? kInputSampler : kInputTexture;
                const bool paired = std::any_of(
                    program.resources.begin(), program.resources.end(), [&](const ProgramResource& r) {
                        return r.type == other && r.bindPoint == resource.bindPoint;
                    });
                EXPECT_TRUE(paired) << entry.name << ": " << resource.name
                                    << " has no texture and sampler pair at its slot, as the pass binds them";
                break;
            }
            default:
                ADD_FAILURE() << entry.name << ": " << resource.name << " is of type " << resource.type
                              << ", no view the passes bind";
            }
        }
        const ThreadGroup group = threadGroupOf(program);
        // The dispatch count depends on this width: for 1000 items, groups of 64 need 16
        // dispatches, and a program compiled with 32 would then handle only 512 of them.
        EXPECT_EQ(group.x, vxgl::CDX11GPUParticleShaderManager::threadGroupSize(entry.program)) << entry.name;
        EXPECT_EQ(group.y, 1u) << entry.name;
        EXPECT_EQ(group.z, 1u) << entry.name;
    }
}

TEST(CompiledProgramDrift, EveryEmbeddedProgramIsACompiledContainerOfAUniqueName) {
    // Without this an empty table would pass, since the loop below would have nothing to check.
    ASSERT_FALSE(shaderprograms::programs().empty());
    for (const shaderprograms::Program& program : shaderprograms::programs()) {
        ProgramImage image;
        EXPECT_TRUE(compiledProgram(program.name, image)) << program.name;
        // The lookup must lead back to this entry's own bytes. If a name is listed twice, both
        // entries get the same answer, so one of them has a different address and fails.
        EXPECT_EQ(shaderprograms::findProgram(program.name).data(), program.bytes)
            << program.name << " is listed twice";
    }
    // Checks that an unknown name gives an empty span, the case compiledProgram relies on to
    // report a missing program.
    EXPECT_TRUE(shaderprograms::findProgram("no_such_program").empty());
}

} // namespace
