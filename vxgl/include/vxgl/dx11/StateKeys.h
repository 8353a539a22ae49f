// Render-state keys: the packed descriptions of the four state groups (rasterizer, blend,
// depth-stencil, sampler) that the graphics context keeps and resolves to GPU state objects, the
// code tables behind them, and the expansion of each key into a GPU state description.
#pragma once

#include "platform/gpu/Gpu.h"

#include <cstdint>

namespace vxgl {

// Dirty flags of the context's state groups.
enum StateDirtyFlag : uint32_t {
    STATE_DIRTY_RASTERIZER = 1,
    STATE_DIRTY_BLEND = 2,
    STATE_DIRTY_DEPTH_STENCIL = 4,
    STATE_DIRTY_VERTEX_DECLARATION = 8,
};

// Rasterizer key: bit 0 wireframe, bits 1-2 cull code, 3 scissor, 4 multisample, 5 antialiased
// lines, bits 6-31 the integer depth bias; the float is the slope-scaled bias.
struct S_RASTERIZER_KEY {
    uint32_t bits;
    float slopeBias;
};
// Blend key: write-mask nibbles of targets 0-7; control word (enables in bits 0-7, target 0's
// factors and operations in bits 8-29, bit 30 independent targets, bit 31 alpha-to-coverage);
// the blend words of targets 1-7 (read only when bit 30 is set).
struct S_BLEND_KEY {
    uint32_t writeMasks;
    uint32_t control;
    const uint32_t* extension;
};
inline constexpr uint32_t kBlendIndependentBit = 1u << 30;
inline constexpr int kBlendExtensionWords = 7;
// Depth-stencil key: depth word (bit 0 enable, 1 write, 2-4 function, 5 stencil enable, 6-13 read
// mask, 14-21 write mask) and the two face words (fail, depth-fail, pass operations in bits 0-8,
// function in 9-11).
struct S_DEPTH_STENCIL_KEY {
    uint32_t depth;
    uint16_t front;
    uint16_t back;
};
// Sampler keys are 64-bit: bits 0-5 address codes U, V, W; 6-9 most detailed mip; 10-15
// magnification, minification and mip filter codes; 16-18 anisotropy code; 19 comparison;
// 20-22 comparison code; the high 32 bits are the float mip LOD bias. All ones: no sampler.
inline constexpr uint64_t kNoSamplerKey = ~uint64_t(0);

uint64_t packRasterizerKey(const S_RASTERIZER_KEY& key);
uint64_t packDepthStencilKey(const S_DEPTH_STENCIL_KEY& key);
// The first eight bytes of a blend key as one ordered value.
inline uint64_t packBlendKey(const S_BLEND_KEY& key) { return uint64_t(key.control) << 32 | key.writeMasks; }

// Code tables: the GPU value of each code the setters take; 0 for an undefined code.
uint32_t getComparisonValue(uint32_t code);   // codes 0-7
uint32_t getStencilOpValue(uint32_t code);    // codes 0-7 (6 and 7 increment and decrement)
uint32_t getBlendOpValue(uint32_t code);      // codes 0-4
uint32_t getBlendFactorValue(uint32_t code, bool alpha); // codes 0-10
uint32_t getAddressValue(uint32_t code);      // codes 0-3
uint32_t getAnisotropyValue(uint32_t code);   // codes 0-7
// Whether every field of a blend word names a defined operation and factor.
bool isBlendWordDefined(uint32_t word);

platform::gpu::RasterizerDesc describeRasterizerState(uint64_t key);
platform::gpu::BlendDesc describeBlendState(const S_BLEND_KEY& key);
platform::gpu::DepthStencilDesc describeDepthStencilState(uint64_t key);
platform::gpu::SamplerDesc describeSamplerState(uint64_t key);

// The alpha-test constant: the smallest alpha that passes the test.
float computeAlphaTestValue(bool enabled, uint32_t function, uint32_t reference);
// Units of one depth-bias step for a depth surface's format code (0 for codes that are no depth).
float getDepthBiasFactor(int32_t formatCode);

} // namespace vxgl
