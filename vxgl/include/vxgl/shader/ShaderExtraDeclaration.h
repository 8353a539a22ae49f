// Parameters a shader class declares beside those of its shader file: named rows with a code, and
// named rows with two values, as the terrain and layout shaders list them.
#pragma once

#include <cstdint>

namespace vxgl {

// A shader parameter declared by a shader class beside those of its file.
struct S_SHADER_PARAM_DECL {
    const char* name;
    uint32_t code;
};
struct S_SHADER_PARAM_DECL2 {
    const char* name;
    uint32_t a;
    uint32_t b;
};
struct S_SHADER_EXTRA_DECL {
    const S_SHADER_PARAM_DECL* first;
    uint32_t firstCount;
    uint32_t secondCount;
    const S_SHADER_PARAM_DECL2* second;
};

} // namespace vxgl
