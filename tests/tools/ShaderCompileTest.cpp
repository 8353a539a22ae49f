// The build's program compiler on sources of the tests' own: glslc with the build's flags, then the
// reflection into a container (the library and nerith-shadercompile): reflected values, register
// numbers recovered from the bindings, a register outside its range refused with its name, and the
// embedded table's namespace.
#include "SpirvReflect.h"
#include "TempFolder.h"
#include "ToolRun.h"

#include "platform/gpu/GpuProgram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

// Each test writes HLSL into a folder of its own, has compile() run the build's compiler on it,
// and checks what reflectSpirv or nerith-shadercompile makes of the result. The library tests use
// the words that compile() returns; the tool tests use the program.spv it leaves in m_folder, so
// there compile() has to run before the tool does. applyGivenBindings goes between compile() and
// reflectSpirv where a program's own bindings have to be put back first. Bindings map to registers
// by a base for each kind: b from 0, t from 16, s from 160, u from 192.
class ShaderCompileTest : public ::testing::Test {
protected:
    // Compiles `source` for `stage`; the words, or none with the compiler's output in `log`.
    // `explicitBindings` compiles as a program whose source gives every binding itself.
    std::vector<uint32_t> compile(const std::string& source, const char* stage, std::string& log,
                                  bool explicitBindings = false) {
        // The names are fixed, so a second compile() in one test replaces the first one's source
        // and, when it succeeds, its SPIR-V. Callers that want the file rather than the words open
        // program.spv by this name.
        const std::string path = m_folder.file("program.hlsl");
        const std::string spirv = m_folder.file("program.spv");
        nerith_test::writeWholeFile(path, source);
        std::string command = NERITH_SHADER_COMPILE_COMMAND;
        // The leading space is part of the match. The flag has to be in the build's command: if
        // find() returned npos, replace() would throw std::out_of_range.
        if (explicitBindings)
            command.replace(command.find(" -fhlsl-iomap"), std::strlen(" -fhlsl-iomap"), "");
        // glslc applies -fshader-stage to the inputs that follow it, so the source path comes
        // last.
        const tooltest::ToolRun run =
            tooltest::runTool(command + " -fshader-stage=" + stage +
                              " -fentry-point=main -o " + spirv + " " + path);
        // The log is filled before the status is looked at, so a failed compile still hands its
        // messages to the caller.
        log = run.output;
        // Failure comes back as an empty vector, which each caller has to check: gtest's ASSERT
        // macros cannot be used in a function that returns a value.
        if (run.status != 0)
            return {};
        const std::string bytes = nerith_test::readWholeFile(spirv);
        // SPIR-V is a stream of 32-bit words, so the byte count is divided by 4; the copy keeps
        // the file's byte order as it is.
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    // gtest builds a new fixture for each test, so files are shared between the compiles and tool
    // runs of one test but not between tests.
    nerith_test::TempFolder m_folder;
};

// Returns the first resource of that name, or null. The pointer goes into image.resources, so it
// must not be used after the image is filled again or destroyed.
const ProgramResource* findReflectedResource(const ProgramImage& image, const std::string& name) {
    for (const ProgramResource& resource : image.resources)
        if (resource.name == name)
            return &resource;
    return nullptr;
}

// Covers a buffer with a register, a loose global without one, a texture, a sampler and four
// inputs. main reads each of them, since a compiler may drop what a program does not use. Tests
// below rely on these names, offsets and registers, so a change here has to be carried over to
// their expected values.
constexpr const char* kVertexSource = R"(
cbuffer Params : register(b1) {
    float4x4 mWorld;
    float4 vColors[3];
    float fScale;
};
float4 vLoose;
Texture2D tAlbedo : register(t3);
SamplerState sLinear : register(s2);
struct VertexIn {
    float3 position : POSITION;
    float2 uv : TEXCOORD1;
    uint4 bones : BLENDINDICES;
    uint instance : SV_InstanceID;
};
float4 main(VertexIn input) : SV_Position {
    const float4 texel = tAlbedo.SampleLevel(sLinear, input.uv, 0);
    return mul(mWorld, float4(input.position * fScale, 1.0)) + vColors[input.bones.x % 3] * texel +
           vLoose * float(input.instance);
}
)";

TEST_F(ShaderCompileTest, AVertexProgramReflectsItsBuffersResourcesAndInputsInRegisterNumbering) {
    std::string log;
    const std::vector<uint32_t> words = compile(kVertexSource, "vertex", log);
    ASSERT_FALSE(words.empty()) << log;
    ProgramImage image;
    std::string error;
    ASSERT_TRUE(shadercompile::reflectSpirv(words, "main", image, error)) << error;
    EXPECT_EQ(image.stage, 0u);
    EXPECT_EQ(image.entryPoint, "main");
    // The image carries the compiled words unchanged; register numbers appear only in the
    // reflected lists beside them.
    EXPECT_EQ(image.code, words);

    // Buffers in register order: the loose globals at b0, Params at b1.
    ASSERT_EQ(image.constantBuffers.size(), 2u);
    EXPECT_EQ(image.constantBuffers[0].name, "$Globals");
    const ProgramConstantBuffer& params = image.constantBuffers[1];
    EXPECT_EQ(params.name, "Params");
    EXPECT_EQ(params.size, 128u) << "116 bytes of variables, whole registers";
    struct Expected {
        const char* name;
        uint32_t offset, size, elements;
    };
    // mWorld takes four 16-byte registers, 0 to 64; vColors takes three, 64 to 112; fScale adds 4
    // bytes and ends at 116, which rounds up to the 128 expected above. The last column is the
    // array length, with 0 for a variable that is not an array.
    const Expected variables[] = {{"mWorld", 0, 64, 0}, {"vColors", 64, 48, 3}, {"fScale", 112, 4, 0}};
    // Stops the test on a differing count, as the loop indexes both lists by the same i.
    ASSERT_EQ(params.variables.size(), std::size(variables));
    for (size_t i = 0; i < std::size(variables); ++i) {
        EXPECT_EQ(params.variables[i].name, variables[i].name);
        EXPECT_EQ(params.variables[i].offset, variables[i].offset) << variables[i].name;
        EXPECT_EQ(params.variables[i].size, variables[i].size) << variables[i].name;
        EXPECT_EQ(params.variables[i].elements, variables[i].elements) << variables[i].name;
    }

    // The constant-buffer entries come first, in the buffers' order; the bindings (b1 at 1, t3 at
    // 19, s2 at 162) come back as register numbers.
    ASSERT_EQ(image.resources.size(), 4u);
    EXPECT_EQ(image.resources[0].name, "$Globals");
    EXPECT_EQ(image.resources[1].name, "Params");
    EXPECT_EQ(image.resources[1].type, uint32_t(kInputCBuffer));
    EXPECT_EQ(image.resources[1].bindPoint, 1u);
    // Looked up by name, so the test does not fix the order of the texture and the sampler after
    // the buffers.
    const ProgramResource* texture = findReflectedResource(image, "tAlbedo");
    const ProgramResource* sampler = findReflectedResource(image, "sLinear");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(texture->type, uint32_t(kInputTexture));
    EXPECT_EQ(texture->bindPoint, 3u);
    EXPECT_EQ(sampler->type, uint32_t(kInputSampler));
    EXPECT_EQ(sampler->bindPoint, 2u);

    struct Input {
        const char* semantic;
        uint32_t index, registerIndex, systemValue, componentType;
        uint8_t mask;
    };
    // The digit at the end of a semantic is split off, so TEXCOORD1 is TEXCOORD with index 1.
    // Registers follow the order of declaration. Component type is 3 for the float inputs and 1
    // for the uint ones, and the mask has one bit per component: float3 gives 0x7, float2 0x3,
    // uint4 0xF. SV_InstanceID takes a register like the others but also carries a system value.
    const Input inputs[] = {{"POSITION", 0, 0, 0, 3, 0x7},
                            {"TEXCOORD", 1, 1, 0, 3, 0x3},
                            {"BLENDINDICES", 0, 2, 0, 1, 0xF},
                            {"SV_InstanceID", 0, 3, kSystemValueInstanceId, 1, 0x1}};
    ASSERT_EQ(image.inputs.size(), std::size(inputs));
    for (size_t i = 0; i < std::size(inputs); ++i) {
        EXPECT_EQ(image.inputs[i].semanticName, inputs[i].semantic);
        EXPECT_EQ(image.inputs[i].semanticIndex, inputs[i].index) << inputs[i].semantic;
        EXPECT_EQ(image.inputs[i].registerIndex, inputs[i].registerIndex) << inputs[i].semantic;
        EXPECT_EQ(image.inputs[i].systemValue, inputs[i].systemValue) << inputs[i].semantic;
        EXPECT_EQ(image.inputs[i].componentType, inputs[i].componentType) << inputs[i].semantic;
        EXPECT_EQ(image.inputs[i].mask, inputs[i].mask) << inputs[i].semantic;
    }
}

TEST_F(ShaderCompileTest, AComputeProgramsBuffersAreViewsOrUnorderedViewsByWhetherItWrites) {
    std::string log;
    const std::vector<uint32_t> words = compile(R"(
StructuredBuffer<float4> Source : register(t5);
RWStructuredBuffer<float4> Target : register(u3);
[numthreads(64, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) { Target[thread.x] = Source[thread.x] * 2.0; }
)",
                                                "compute", log);
    ASSERT_FALSE(words.empty()) << log;
    ProgramImage image;
    std::string error;
    ASSERT_TRUE(shadercompile::reflectSpirv(words, "main", image, error)) << error;
    // Compute is stage 5, where the vertex program above gave 0.
    EXPECT_EQ(image.stage, 5u);
    EXPECT_TRUE(image.inputs.empty()) << "thread numbers are no signature entries";
    const ProgramResource* source = findReflectedResource(image, "Source");
    const ProgramResource* target = findReflectedResource(image, "Target");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(source->type, uint32_t(kInputStructured));
    EXPECT_EQ(source->bindPoint, 5u);
    EXPECT_EQ(target->type, uint32_t(kInputUavRwStructured));
    EXPECT_EQ(target->bindPoint, 3u);
    // An entry point the module does not have fails, with its name in the message. This comes last
    // because it passes the same image again, and source and target point into that image.
    EXPECT_FALSE(shadercompile::reflectSpirv(words, "other", image, error));
    EXPECT_NE(error.find("other"), std::string::npos) << error;
}

// Both images are declared RWTexture3D, so only the binding can tell them apart: 17 is 16 + 1, a
// texture at t1, and 194 is 192 + 2, an unordered view at u2. applyGivenBindings is not called, so
// these bindings have to come out of the compiler as given.
TEST_F(ShaderCompileTest, AStorageImageAtATextureRegistersBindingIsAShaderViewThere) {
    std::string log;
    const std::vector<uint32_t> words = compile(R"(
[[vk::binding(17)]] RWTexture3D<float4> Source;
[[vk::binding(194)]] RWTexture3D<float4> Target;
[numthreads(8, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) { Target[thread] = Source[thread] * 2.0; }
)",
                                                "compute", log, true);
    ASSERT_FALSE(words.empty()) << log;
    ProgramImage image;
    std::string error;
    ASSERT_TRUE(shadercompile::reflectSpirv(words, "main", image, error)) << error;
    const ProgramResource* source = findReflectedResource(image, "Source");
    const ProgramResource* target = findReflectedResource(image, "Target");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(source->type, uint32_t(kInputTexture));
    EXPECT_EQ(source->bindPoint, 1u);
    EXPECT_EQ(target->type, uint32_t(kInputUavRwTyped));
    EXPECT_EQ(target->bindPoint, 2u);
}

// Given bindings of every kind, the compiler moving the texture's and the sampler's up by their
// bases: put back, each lands at the register its binding names; what the source leaves to its
// register keeps the register's binding.
TEST_F(ShaderCompileTest, GivenBindingsOfEveryKindLandAtTheRegistersTheyName) {
    // Params, sGiven and uTarget name a register that disagrees with their binding, which shows
    // that the binding wins: 161 is 160 + 1, so sGiven is expected at s1 and not s0. tMapped has
    // no given binding and keeps t5; its two elements are looked up as one resource at the first
    // register.
    const std::string source = R"(
[[vk::binding(2)]] cbuffer Params : register(b0) { float4 vScale; };
[[vk::binding(16)]] Texture2D<float4> tGiven : register(t0);
[[vk::binding(18)]] [[spv::format_rgba8]] RWTexture2D<float4> tStorage : register(t2);
[[vk::binding(161)]] SamplerState sGiven : register(s0);
[[vk::binding(193)]] [[spv::format_rgba8]] RWTexture2D<float4> uTarget : register(u0);
Texture2D tMapped[2] : register(t5);
float4 main(float4 position : SV_Position) : SV_Target0 {
    const int2 texel = int2(position.xy);
    uTarget[texel] = tStorage[texel];
    return tGiven.Sample(sGiven, position.xy) * vScale + tMapped[1].Load(int3(texel, 0));
}
)";
    std::string log;
    std::vector<uint32_t> words = compile(source, "fragment", log, true);
    ASSERT_FALSE(words.empty()) << log;
    std::string error;
    // Takes the given bindings from the source text and puts them into words, so it has to run
    // before reflectSpirv reads them.
    ASSERT_TRUE(shadercompile::applyGivenBindings(words, source, error)) << error;
    ProgramImage image;
    ASSERT_TRUE(shadercompile::reflectSpirv(words, "main", image, error)) << error;
    const struct {
        const char* name;
        uint32_t type, bindPoint;
    } expected[] = {
        {"Params", kInputCBuffer, 2}, {"tGiven", kInputTexture, 0},  {"tStorage", kInputTexture, 2},
        {"sGiven", kInputSampler, 1}, {"uTarget", kInputUavRwTyped, 1}, {"tMapped", kInputTexture, 5},
    };
    for (const auto& want : expected) {
        const ProgramResource* resource = findReflectedResource(image, want.name);
        ASSERT_NE(resource, nullptr) << want.name;
        EXPECT_EQ(resource->type, want.type) << want.name;
        EXPECT_EQ(resource->bindPoint, want.bindPoint) << want.name;
    }

    // A texture given a constant buffer's binding is refused by name, not moved to t5.
    const std::string misplaced = R"(
[[vk::binding(5)]] Texture2D<float4> tLow : register(t0);
float4 main(float4 position : SV_Position) : SV_Target0 { return tLow.Load(int3(position.xy, 0)); }
)";
    words = compile(misplaced, "fragment", log, true);
    ASSERT_FALSE(words.empty()) << log;
    // Binding 5 is accepted at this step; the refusal comes from reflectSpirv, since texture
    // bindings start at 16.
    ASSERT_TRUE(shadercompile::applyGivenBindings(words, misplaced, error)) << error;
    EXPECT_FALSE(shadercompile::reflectSpirv(words, "main", image, error));
    EXPECT_NE(error.find("tLow: binding 5"), std::string::npos) << error;

    // One name given two bindings is refused.
    EXPECT_FALSE(shadercompile::applyGivenBindings(
        words, "[[vk::binding(16)]] Texture2D a;\n[[vk::binding(17)]] Texture2D a;\n", error));
    // The words still belong to the tLow program, which has no resource called a, so the conflict
    // is found in the source text alone.
    EXPECT_NE(error.find("a: given bindings 16 and 17"), std::string::npos) << error;
}

TEST_F(ShaderCompileTest, TheToolWritesAContainerAndRefusesARegisterOutsideItsRange) {
    std::string log;
    ASSERT_FALSE(compile(kVertexSource, "vertex", log).empty()) << log;
    const std::string container = m_folder.file("program.ngpc");
    // The tool reads the program.spv that compile() has just left in the folder, then the entry
    // point, then the path to write.
    const tooltest::ToolRun run = tooltest::runTool(std::string(NERITH_SHADERCOMPILE_TOOL) + " reflect " +
                                                    m_folder.file("program.spv") + " main " + container);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string bytes = nerith_test::readWholeFile(container);
    ProgramImage image;
    // Reads the container back through the library's own reader, so the tool's output and
    // readProgram are checked against each other.
    ASSERT_TRUE(readProgram(bytes.data(), bytes.size(), image));
    EXPECT_EQ(image.entryPoint, "main");
    EXPECT_NE(findReflectedResource(image, "tAlbedo"), nullptr);

    // t130 compiles to binding 146, past the texture registers.
    ASSERT_FALSE(compile(R"(
Texture2D tFar : register(t130);
SamplerState sPoint : register(s0);
float4 main(float2 uv : TEXCOORD0) : SV_Target0 { return tFar.Sample(sPoint, uv); }
)",
                         "fragment", log)
                     .empty())
        << log;
    // The same command line as before, but program.spv now holds the fragment program. The message
    // has to give both the resource's name and the binding, 16 + 130 = 146.
    const tooltest::ToolRun refused = tooltest::runTool(std::string(NERITH_SHADERCOMPILE_TOOL) + " reflect " +
                                                        m_folder.file("program.spv") + " main " + container);
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find("tFar"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("146"), std::string::npos) << refused.output;
}

TEST_F(ShaderCompileTest, TheEmbeddedTableGoesInTheNamespaceAskedForAndRefusesANameThatIsNone) {
    std::string log;
    ASSERT_FALSE(compile(kVertexSource, "vertex", log).empty()) << log;
    const std::string container = m_folder.file("program.ngpc");
    ASSERT_EQ(tooltest::runTool(std::string(NERITH_SHADERCOMPILE_TOOL) + " reflect " +
                                m_folder.file("program.spv") + " main " + container)
                  .status,
              0);
    const std::string table = m_folder.file("table.cpp");
    // The table's path comes first; the option and the name=container pairs are appended for each
    // run.
    const std::string embed = std::string(NERITH_SHADERCOMPILE_TOOL) + " embed " + table;
    const tooltest::ToolRun plain = tooltest::runTool(embed + " first=" + container);
    ASSERT_EQ(plain.status, 0) << plain.output;
    // The brace is part of the match, so a nested namespace such as shaderprograms::test would not
    // pass here.
    EXPECT_NE(nerith_test::readWholeFile(table).find("namespace shaderprograms {"), std::string::npos);
    const tooltest::ToolRun named = tooltest::runTool(embed + " --namespace test second=" + container);
    ASSERT_EQ(named.status, 0) << named.output;
    // Kept for the last check too, which compares the whole file with it after the refused run.
    const std::string source = nerith_test::readWholeFile(table);
    EXPECT_NE(source.find("namespace shaderprograms::test {"), std::string::npos) << source.substr(0, 300);
    // The entry has the name given before the equals sign, and numbering starts at kProgram0 in
    // this run even though an earlier run wrote the same path.
    EXPECT_NE(source.find("{\"second\", kProgram0,"), std::string::npos);
    // A name that would not compile is refused before anything is written.
    const tooltest::ToolRun refused = tooltest::runTool(embed + " --namespace 2nd-set third=" + container);
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find("2nd-set"), std::string::npos) << refused.output;
    EXPECT_EQ(nerith_test::readWholeFile(table), source);
}

TEST_F(ShaderCompileTest, ACompileErrorNamesTheSourceAndLine) {
    std::string log;
    EXPECT_TRUE(
        compile("float4 main() : SV_Target0 {\n    return undefinedValue;\n}\n", "fragment", log).empty());
    // undefinedValue stands on the second line of the source, and program.hlsl is the name
    // compile() writes it under. The build's flags must therefore leave file and line in the
    // compiler's messages.
    EXPECT_NE(log.find("program.hlsl:2"), std::string::npos) << log;
}

} // namespace
