// What the benches that time another build's programs against this build's share: the programs
// (this build's embedded ones by name, another build's from its shader folder), the textures they
// draw with and into, constants bound anew each frame, and the rounds that draw the two sides in
// turn in one process (which goes first alternating by round), timed by the process's processor
// time, with what each side drew compared byte for byte.
#pragma once

#include "GpuBenchDevice.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchgpu {

// A compiled program's bytes and the shader made of them (null when the bytes are empty or the
// device refused them).
struct BenchProgram {
    std::vector<uint8_t> bytes;
    platform::gpu::Shader* shader = nullptr;
};
BenchProgram benchProgram(GpuBenchDevice& gpu, uint32_t stage, std::vector<uint8_t> bytes);
// This build's embedded program of the name; empty when there is none.
std::vector<uint8_t> embeddedProgram(const char* name);
// Another build's program of the name, FOLDER/NAME.ngpc; empty when it cannot be read.
std::vector<uint8_t> otherBuildProgram(const std::string& folder, const char* name);

// A texture with the views its bindings ask for: a shader view, a target view (a render target's
// or a depth-stencil's), an unordered-access view. Its texels start as given (rows `pitch` bytes
// apart) or undefined without them.
struct BenchSurface {
    platform::gpu::Texture2D* texture = nullptr;
    platform::gpu::View* read = nullptr;
    platform::gpu::View* target = nullptr;
    platform::gpu::View* unordered = nullptr;
};
BenchSurface benchSurface(GpuBenchDevice& gpu, uint32_t width, uint32_t height, uint32_t format, uint32_t bind,
                          const void* texels = nullptr, uint32_t pitch = 0);

// Values of a program's constants by variable name (float words).
using ConstantRows = std::map<std::string, std::vector<float>>;
// Fills each constant block the program declares from the rows (the rest zero) into a buffer made
// for the call and binds it at its register of the stage (5: compute).
void bindConstantRows(GpuBenchDevice& gpu, int stage, const BenchProgram& program, const ConstantRows& rows);

// Opens the device (alone, no target) of a bench run as PROGRAM OTHER_BUILD/shaders (arguments
// spelled as usage gives them): 0 when open, else the status to exit with, said on the error
// stream (2: no folder given; 1: no device).
int openDeviceForOtherBuild(GpuBenchDevice& gpu, int argc, char** argv,
                            const char* usage = "OTHER_BUILD/shaders");

// The process's processor time, in milliseconds.
double processMs();
// The environment's count of the name, at least `least`; `fallback` when it is not set.
int environmentCount(const char* name, int fallback, int least);

// Two sides drawn in turn: `rounds` rounds of `frames` frames of each side (side 0 first in even
// rounds), the first round not timed. times[s] holds side s's time a frame of each timed round;
// bytes[s] what output() gave after side s's first frames.
struct SideBySide {
    std::vector<double> times[2];
    std::vector<uint8_t> bytes[2];
    // The median of side s's times (sorting them) and its least.
    double median(int side);
    double least(int side) const { return times[side].empty() ? 0.0 : times[side].front(); }
};
// False as soon as a frame fails.
bool drawSideBySide(int rounds, int frames, const std::function<bool(int side)>& frame,
                    const std::function<std::vector<uint8_t>()>& output, SideBySide& out);

// How many bytes two outputs differ in, over their common length, and the widest difference.
struct ByteDifference {
    size_t differing = 0;
    int widest = 0;
};
ByteDifference compareBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

} // namespace benchgpu
