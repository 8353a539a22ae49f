// A shader type's parameter descriptor: the parameters the type adds to those of its ancestors.
// The first index of a type's parameters follows its parent's (first + count), so a shader's
// parameter block holds first + count entries. Descriptors are complete before main runs.
#pragma once

#include <cstdint>

namespace vxgl {

struct ShaderParameter {
    const char* name;
    uint32_t type; // the shader parameter system's type code
};

struct ShaderParameterDescriptor {
    const ShaderParameterDescriptor* parent;
    int32_t first;
    int32_t count;
    const ShaderParameter* parameters; // count entries; null where the owning shader lists them

    // Entries of the parameter block of a shader of this type.
    constexpr int32_t blockSize() const { return first + count; }
};

// A descriptor whose first index follows its parent's.
constexpr ShaderParameterDescriptor makeShaderParameterDescriptor(const ShaderParameterDescriptor* parent,
                                                                  int32_t count,
                                                                  const ShaderParameter* parameters) {
    return {parent, parent != nullptr ? parent->blockSize() : 0, count, parameters};
}

// The descriptors of the graphics library's types that add parameters at start-up.
const ShaderParameterDescriptor& blendMapTerrainShadowMapShaderParameters();
const ShaderParameterDescriptor& physicallyBasedGrassShaderParameters();

} // namespace vxgl
