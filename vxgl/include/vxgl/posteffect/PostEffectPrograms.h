// The post-effect vertex programs (compiled from data/shaders/posteffect/PostEffectQuad.hlsl, one a
// shared kind) and the constants the vertex shader looks up in them: the quad's placing constants
// (one float4 each) and, for the sampling kinds, the tap offsets in M = ceil(N / 2) float4
// registers, two taps to a register.
#pragma once

#include <cstdint>

#include "vxgl/posteffect/PostEffectVertexShader.h"

namespace vxgl {

inline constexpr const char* kPostEffectPositionOffsetName = "g_vPosOffset";
inline constexpr const char* kPostEffectTextureParameterName = "g_vTexParam";
inline constexpr const char* kPostEffectSamplingOffsetsName = "g_vUVOffsetSampling";
inline constexpr uint32_t kPostEffectPlacingBytes = 16;

struct PostEffectVertexProgram {
    const char* name;
    uint32_t taps;
    uint32_t registers; // float4 offsets the shader writes; 0: the kind writes none
};
// By kind (PE_VS_SAMPLING_1 ... PE_VS_SAMPLING_13).
inline constexpr PostEffectVertexProgram kPostEffectVertexPrograms[kPostEffectSharedKinds] = {
    {"posteffect_quad", 1, 0},
    {"posteffect_quad_sampling_4", 4, 2},
    {"posteffect_quad_sampling_8", 8, 4},
    {"posteffect_quad_sampling_16", 16, 8},
    {"posteffect_quad_sampling_5", 5, 3},
    {"posteffect_quad_sampling_7", 7, 4},
    {"posteffect_quad_sampling_9", 9, 5},
    {"posteffect_quad_sampling_11", 11, 6},
    {"posteffect_quad_sampling_13", 13, 7},
};

} // namespace vxgl
