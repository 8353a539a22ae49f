// Shader constants the domain shader reports as absent: a lookup by a name on this list answers
// "not found" before the shader's constant tables are consulted, so the clip plane the domain
// stage would otherwise bind is left to the stages that really use it.
#pragma once

namespace vxgl {

inline constexpr const char* kDomainShaderExcludedConstants[] = {"vizClipPlane"};

// True when a domain-shader lookup of name must answer "not found".
bool isExcludedDomainShaderConstant(const char* name);

} // namespace vxgl
