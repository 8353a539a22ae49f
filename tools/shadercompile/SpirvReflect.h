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

// A program whose source gives its bindings with [[vk::binding(N)]] is compiled without the register
// mapping, yet the compiler still adds the texture and sampler binding bases to a texture's or a
// sampler's given binding (a texture given 16 lands at 32, t16), while a storage image's or a
// buffer's stays as given. Sets every variable that `source` (the program's preprocessed text)
// gives a binding back to that binding, so each kind is bound where its source says. False with
// `error` set for words that are not SPIR-V or a name given two different bindings.
bool applyGivenBindings(std::vector<uint32_t>& words, const std::string& source, std::string& error);

// Fills `image` from the words; false with `error` set for words SPIRV-Cross refuses, an entry
// point the module lacks, or a resource outside its kind's binding range.
bool reflectSpirv(const std::vector<uint32_t>& words, const std::string& entryPoint,
                  platform::gpu::ProgramImage& image, std::string& error);

} // namespace shadercompile
