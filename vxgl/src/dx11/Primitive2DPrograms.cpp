// Containers of the built-in 2D programs: compiled from data/shaders/Primitive2D*.hlsl at build
// time.
#include "vxgl/dx11/Primitive2DPrograms.h"

#include "shaderprograms/ShaderPrograms.h"

namespace vxgl {

// Hands out the built-in 2D programs, looked up by name among the compiled ones and returned as
// byte vectors, and defines the vertex layout for 2D primitives. A vertex fills 24 bytes: the
// position takes bytes 0 to 11, the colour 12 to 15 and the texture coordinate 16 to 23.
const S_VERTEX_ELEMENT kPrimitiveElements[kPrimitiveElementCount] = {
    {0, 0, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_POSITION, 0},
    {0, 12, VERTEX_TYPE_UBYTE4N, 0, VERTEX_USAGE_COLOR, 0},
    {0, 16, VERTEX_TYPE_FLOAT2, 0, VERTEX_USAGE_TEXCOORD, 0},
};

namespace {

// Copies the bytes, so the caller owns the result; an empty span from findProgram gives an empty
// vector.
std::vector<uint8_t> compiledPrimitiveProgram(const char* name) {
    const std::span<const uint8_t> program = shaderprograms::findProgram(name);
    return std::vector<uint8_t>(program.begin(), program.end());
}

} // namespace

// The range test guards the table index. Roles run from 0 to kPrimitivePixelPrograms - 1; others
// give null, which buildPrimitivePixelProgram turns into an empty vector.
const char* primitivePixelProgramName(int role) {
    if (role < 0 || role >= kPrimitivePixelPrograms)
        return nullptr;
    return kPrimitivePixelProgramNames[role];
}

std::vector<uint8_t> buildPrimitiveVertexProgram() {
    return compiledPrimitiveProgram(kPrimitiveVertexProgramName);
}

std::vector<uint8_t> buildPrimitivePixelProgram(int role) {
    const char* name = primitivePixelProgramName(role);
    return name != nullptr ? compiledPrimitiveProgram(name) : std::vector<uint8_t>();
}

std::vector<uint8_t> buildPrimitiveUntestedPixelProgram(int role) {
    // The untested programs sit in a second table under the same role numbers, so the range is
    // tested again here.
    const char* name = role >= 0 && role < kPrimitivePixelPrograms ? kPrimitiveUntestedPixelProgramNames[role] : nullptr;
    return name != nullptr ? compiledPrimitiveProgram(name) : std::vector<uint8_t>();
}

std::vector<uint8_t> buildPrimitiveAlphaMarkPixelProgram() {
    return compiledPrimitiveProgram(kPrimitiveAlphaMarkPixelProgramName);
}

std::vector<uint8_t> buildPrimitiveHalfFloatAlphaMarkPixelProgram() {
    return compiledPrimitiveProgram(kPrimitiveHalfFloatAlphaMarkPixelProgramName);
}

std::vector<uint8_t> buildPrimitiveTexelCopyPixelProgram() {
    return compiledPrimitiveProgram(kPrimitiveTexelCopyPixelProgramName);
}

std::vector<uint8_t> buildPrimitivePackedFloatTexelCopyPixelProgram() {
    return compiledPrimitiveProgram(kPrimitivePackedFloatTexelCopyPixelProgramName);
}

std::vector<uint8_t> buildPrimitiveDepthFilteredCopyPixelProgram() {
    return compiledPrimitiveProgram(kPrimitiveDepthFilteredCopyPixelProgramName);
}

std::vector<uint8_t> buildPrimitiveLevelSumPixelProgram() {
    return compiledPrimitiveProgram(kPrimitiveLevelSumPixelProgramName);
}

} // namespace vxgl
