// Containers of the built-in 2D programs.
#include "vxgl/dx11/Primitive2DPrograms.h"

#include "platform/gpu/GpuProgram.h"

#include <string>

namespace vxgl {

const S_VERTEX_ELEMENT kPrimitiveElements[kPrimitiveElementCount] = {
    {0, 0, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_POSITION, 0},
    {0, 12, VERTEX_TYPE_UBYTE4N, 0, VERTEX_USAGE_COLOR, 0},
    {0, 16, VERTEX_TYPE_FLOAT2, 0, VERTEX_USAGE_TEXCOORD, 0},
};

std::vector<uint8_t> buildPrimitiveVertexProgram() {
    return platform::gpu::ProgramBuilder(0)
        .constantBuffer("vxglPrimitive2D", 16, 0)
        .variable(kPrimitiveViewportName, 0, 16)
        .input("POSITION", 0, 0)
        .input("COLOR", 0, 1)
        .input("TEXCOORD", 0, 2)
        .build();
}

std::vector<uint8_t> buildPrimitivePixelProgram(int role) {
    if (role < 0 || role > kArrayCopyPixelProgram || role == 5)
        return {};
    platform::gpu::ProgramBuilder builder(4);
    builder.input("COLOR", 0, 0).input("TEXCOORD", 0, 1);
    // The role is in the name of the program's first resource; role 0 reads no texture.
    const std::string name = "vxglPrimitivePixel" + std::to_string(role);
    builder.resource(name, role == 0 ? platform::gpu::kInputSampler : platform::gpu::kInputTexture, 0);
    return builder.build();
}

} // namespace vxgl
