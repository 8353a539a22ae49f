// The texture format codes (0 to 112) of the graphics device: for each code the GPU formats of its
// resource, its shader views (linear and sRGB, the linear one also serving unordered access) and
// its render-target views (linear and sRGB), its bits per pixel for the texture file reader, and
// whether it is a depth format (created for depth-stencil binding) or block-compressed (4 x 4
// blocks). Formats are the GPU seam's format numbers; 0 is unknown.
#pragma once

#include <cstdint>

namespace vxgl {

inline constexpr int32_t kTextureFormatCodeCount = 113;

struct S_FORMAT_INFO {
    uint32_t resourceFormat = 0;
    uint32_t shaderViewFormat = 0;
    uint32_t shaderViewFormatSrgb = 0;
    uint32_t targetFormat = 0;
    uint32_t targetFormatSrgb = 0;
    uint32_t uavFormat = 0;
};

// The default format hook: fills info for a code from the table; every other code (and codes
// outside 0..112) gets unknown formats throughout.
void getDefaultFormatInfo(S_FORMAT_INFO& info, int32_t code);
// Bits per pixel of a code (4 or 8 per pixel of a block for block-compressed codes); 0 outside.
int32_t getFormatCodeBitsPerPixel(int32_t code);
bool isDepthFormatCode(int32_t code);
bool isBlockFormatCode(int32_t code);
// The format a shader reads the stencil of a depth code through; 0 for codes without one.
uint32_t getStencilReadFormat(int32_t code);
// Whether a colour target of the code keeps what is drawn into its alpha: false for the colour
// formats without an alpha channel (such as the 11-11-10 float scene), true for every other code.
bool formatCodeKeepsAlpha(int32_t code);

} // namespace vxgl
