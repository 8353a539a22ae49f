// GPU programs: our own container in place of compiled shader bytecode, its builder, and a
// reflection shaped like the one the graphics library reads: the stage, the constant buffers with
// their variables, the bound resources in order, the input signature and the patch control points.
//
// Container, little-endian: "NGPC", uint32 version (1 or 2), uint32 stage, uint32 input control
// points, uint32 output control points; uint32 constant-buffer count, each {name, uint32 type,
// uint32 size, uint32 variable count, each {name, uint32 offset, uint32 size, uint32 elements}};
// uint32 resource count, each {name, uint32 type, uint32 bind point, uint32 bind count}; uint32
// input count, each {name, uint32 semantic index, uint32 register, uint32 system value, uint32
// component type, uint8 mask, uint8 read-write mask}. A name is a uint16 length and that many bytes.
//
// Version 2, a compiled program, goes on after the inputs: the entry point's name (1 to 255 bytes),
// uint32 word count (kProgramMinCodeWords to kProgramMaxCodeWords) and that many uint32 words of
// SPIR-V, the first of them the SPIR-V magic number. Its reflection is generated from those words
// at build time (tools/shadercompile); bind points are in register numbering (b, t, s, u), and the
// words bind register bN at binding N, tN at 16 + N, sN at 160 + N and uN at 192 + N, all in
// descriptor set 0. Version 1 holds the reflection alone.
//
// Programs are file data: every count and size is bounded and checked against the bytes present.
#pragma once

#include "platform/gpu/Gpu.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gpu {

// The version a reflection-only container is written with; a container with code is version 2.
inline constexpr uint32_t kProgramVersion = 1;
inline constexpr uint32_t kProgramCodeVersion = 2;
inline constexpr uint32_t kSpirvMagic = 0x07230203;
// A SPIR-V module has a five-word header; 4 MiB of code is far beyond any program we build.
inline constexpr uint32_t kProgramMinCodeWords = 5;
inline constexpr uint32_t kProgramMaxCodeWords = 1u << 20;
inline constexpr uint32_t kProgramMaxConstantBuffers = 16;
inline constexpr uint32_t kProgramMaxVariables = 256;
inline constexpr uint32_t kProgramMaxResources = 160;
inline constexpr uint32_t kProgramMaxInputs = 32;
inline constexpr uint32_t kProgramMaxControlPoints = 32;
inline constexpr uint32_t kProgramMaxNameLength = 255;
// Largest constant buffer a container may describe; the graphics library allows less.
inline constexpr uint32_t kProgramMaxBufferBytes = 1u << 20;

enum ConstantBufferType : uint32_t { kCBufferType = 0, kTBufferType = 1 };
// System-value types of program inputs (0: an input the vertex data feeds).
enum SystemValueType : uint32_t {
    kSystemValueNone = 0,
    kSystemValuePosition = 1,
    kSystemValueVertexId = 6,
    kSystemValuePrimitiveId = 7,
    kSystemValueInstanceId = 8,
    kSystemValueIsFrontFace = 9
};
enum ShaderInputType : uint32_t {
    kInputCBuffer = 0,
    kInputTBuffer = 1,
    kInputTexture = 2,
    kInputSampler = 3,
    kInputUavRwTyped = 4,
    kInputStructured = 5,
    kInputUavRwStructured = 6,
};

struct ProgramVariable {
    std::string name;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t elements = 0; // 0 for a non-array
};
struct ProgramConstantBuffer {
    std::string name;
    uint32_t type = kCBufferType;
    uint32_t size = 0;
    std::vector<ProgramVariable> variables;
};
struct ProgramResource {
    std::string name;
    uint32_t type = kInputTexture;
    uint32_t bindPoint = 0;
    uint32_t bindCount = 1;
};
struct ProgramInput {
    std::string semanticName;
    uint32_t semanticIndex = 0;
    uint32_t registerIndex = 0;
    uint32_t systemValue = 0;
    uint32_t componentType = 3; // float
    uint8_t mask = 0xF;
    uint8_t readWriteMask = 0xF;
};
struct ProgramImage {
    uint32_t stage = 0;
    uint32_t inputControlPoints = 0;
    uint32_t outputControlPoints = 0;
    std::vector<ProgramConstantBuffer> constantBuffers;
    std::vector<ProgramResource> resources;
    std::vector<ProgramInput> inputs;
    // A compiled program's entry point and SPIR-V words; both empty in a version-1 container.
    std::string entryPoint;
    std::vector<uint32_t> code;
};

// Parses a container of version 1 or 2; false (image untouched) for anything malformed or out of
// bounds, with the check that failed in *why when given.
bool readProgram(const void* bytes, size_t length, ProgramImage& image, std::string* why = nullptr);
// Why a program container is not taken for the stage (any stage when negative): the check it
// failed, such as "its code is not SPIR-V (...)"; empty when it would be taken.
std::string describeProgramRefusal(const void* bytes, size_t length, int stage);
// Writes version 2 when the image has code, version 1 otherwise. An image with code needs an entry
// point; a name longer than kProgramMaxNameLength is cut.
std::vector<uint8_t> writeProgram(const ProgramImage& image);

// Builds a container step by step.
class ProgramBuilder {
public:
    explicit ProgramBuilder(int stage) { m_image.stage = uint32_t(stage); }
    ProgramBuilder& controlPoints(uint32_t input, uint32_t output);
    // Adds a constant buffer of `size` bytes and a resource binding it at register b`bindPoint`.
    ProgramBuilder& constantBuffer(const std::string& name, uint32_t size, uint32_t bindPoint);
    // A variable of the constant buffer added last.
    ProgramBuilder& variable(const std::string& name, uint32_t offset, uint32_t size, uint32_t elements = 0);
    ProgramBuilder& resource(const std::string& name, uint32_t type, uint32_t bindPoint);
    ProgramBuilder& input(const std::string& semantic, uint32_t index, uint32_t registerIndex,
                          uint32_t componentType = 3, uint8_t mask = 0xF);
    // An input the GPU generates (SV_VertexID, SV_InstanceID): one uint component, no layout
    // element feeds it.
    ProgramBuilder& systemValueInput(const std::string& semantic, uint32_t systemValue,
                                     uint32_t registerIndex);
    const ProgramImage& image() const { return m_image; }
    std::vector<uint8_t> build() const { return writeProgram(m_image); }

private:
    ProgramImage m_image;
};

struct ShaderDesc {
    uint32_t ConstantBuffers;
    uint32_t BoundResources;
    uint32_t InputParameters;
    uint32_t InputControlPoints;
    uint32_t cControlPoints; // output control points of a hull program
};
struct ShaderBufferDesc {
    const char* Name;
    uint32_t Type;
    uint32_t Variables;
    uint32_t Size;
};
struct ShaderVariableDesc {
    const char* Name;
    uint32_t StartOffset;
    uint32_t Size;
};
struct ShaderTypeDesc {
    uint32_t Elements;
};
struct ShaderInputBindDesc {
    const char* Name;
    uint32_t Type;
    uint32_t BindPoint;
    uint32_t BindCount;
};
struct SignatureParameterDesc {
    const char* SemanticName;
    uint32_t SemanticIndex;
    uint32_t Register;
    uint32_t SystemValueType;
    uint32_t ComponentType;
    uint8_t Mask;
    uint8_t ReadWriteMask;
};

class ShaderReflection;
Result Reflect(const void* program, size_t length, ShaderReflection** reflection);

// A variable as reflection answers it; a name not in the buffer answers an invalid variable
// whose descriptions fail.
class ShaderVariableReflection {
public:
    Result GetDesc(ShaderVariableDesc* desc) const;
    Result GetTypeDesc(ShaderTypeDesc* desc) const;

private:
    friend class ShaderConstantBufferReflection;
    const ProgramVariable* m_variable = nullptr;
};

class ShaderConstantBufferReflection {
public:
    Result GetDesc(ShaderBufferDesc* desc) const;
    ShaderVariableReflection* GetVariableByName(const char* name);

private:
    friend class ShaderReflection;
    friend Result Reflect(const void* program, size_t length, ShaderReflection** reflection);
    const ProgramConstantBuffer* m_buffer = nullptr;
    ShaderVariableReflection m_found;
};

class ShaderReflection final : public Object {
public:
    Result GetDesc(ShaderDesc* desc) const;
    // An invalid buffer (its GetDesc fails) for an index out of range.
    ShaderConstantBufferReflection* GetConstantBufferByIndex(uint32_t index);
    Result GetResourceBindingDesc(uint32_t index, ShaderInputBindDesc* desc) const;
    Result GetInputParameterDesc(uint32_t index, SignatureParameterDesc* desc) const;

private:
    friend Result Reflect(const void* program, size_t length, ShaderReflection** reflection);
    ShaderReflection() : Object(Kind::Reflection) {}
    ProgramImage m_image;
    std::vector<ShaderConstantBufferReflection> m_buffers;
    ShaderConstantBufferReflection m_invalid;
};

// Reflection of a container; kErrorInvalidArg for bytes that are no container.
Result Reflect(const void* program, size_t length, ShaderReflection** reflection);

} // namespace platform::gpu
