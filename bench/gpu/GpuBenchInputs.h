// What the screen-space lighting benches draw from: a full-screen ground seen from above with boxes
// nearer the eye (its depth and normals), textures filled from CPU texels, a small ambient cube, and
// a program's constant blocks filled from named values. Every object is made through, and kept by,
// the bench device.
#pragma once

#include "GpuBenchDevice.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace benchgpu {

// A program's constant values by variable name; a name with a leading '#' gives an integer row
// (each value converted to a 32-bit integer).
using ConstantValues = std::map<std::string, std::vector<float>>;

// The 16-bit float bits of a value (mantissa truncated; 0 for a value that is not positive or too
// small for a normal 16-bit float).
uint16_t halfBits(float value);

// The ground of kTargetWidth x kTargetHeight pixels, rows packed: its depth rising down the screen
// (0.3 at the top to 0.9), the boxes 0.05 nearer and facing another way, and the normals as four
// 16-bit unsigned normalised channels (alpha 1).
struct GroundScene {
    static bool isBox(uint32_t x, uint32_t y) { return ((x / 90) + (y / 70)) % 3 == 0; }
    std::vector<float> depth;
    std::vector<uint16_t> normal;
};
GroundScene groundScene();

// A two-dimensional texture of the texels (rows packed, texelBytes each) read through a shader view,
// made for unordered access too where asked (as the renderer makes the inputs programs load as
// storage images).
platform::gpu::View* filledTexture(GpuBenchDevice& gpu, uint32_t width, uint32_t height, uint32_t format,
                                   uint32_t texelBytes, const void* texels, bool unorderedAccess);

// A 16 x 16 cube of 8-bit RGBA texels drawn from a linear congruential generator started at seed
// (alpha 255), read through a cube view.
platform::gpu::View* ambientCube(GpuBenchDevice& gpu, uint32_t seed);

// The program's constant blocks, each an immutable buffer holding the named values (the rest zero),
// appended to out with the slot it binds to; false when the program cannot be read.
bool programConstants(GpuBenchDevice& gpu, std::span<const uint8_t> program, const ConstantValues& values,
                      std::vector<std::pair<uint32_t, platform::gpu::Buffer*>>& out);

} // namespace benchgpu
