// Reflection of a compiled program: the SPIR-V words of one entry point read through SPIRV-Cross
// into the program container's image (constant buffers, bound resources in register numbering,
// the input signature), with the entry point and the words themselves.
#pragma once

#include "platform/gpu/GpuProgram.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace shadercompile {

// The binding a register of each kind is compiled at (descriptor set 0).
inline constexpr uint32_t kCBufferBindingBase = 0;
inline constexpr uint32_t kCBufferRegisters = 14;
inline constexpr uint32_t kTextureBindingBase = 16;
inline constexpr uint32_t kTextureRegisters = 128;
inline constexpr uint32_t kSamplerBindingBase = 160;
inline constexpr uint32_t kSamplerRegisters = 16;
inline constexpr uint32_t kUavBindingBase = 192;
inline constexpr uint32_t kUavRegisters = 8;

// Fills `image` from the words; false with `error` set for words SPIRV-Cross refuses, an entry
// point the module lacks, or a resource outside its kind's binding range.
bool reflectSpirv(const std::vector<uint32_t>& words, const std::string& entryPoint,
                  platform::gpu::ProgramImage& image, std::string& error);

} // namespace shadercompile
