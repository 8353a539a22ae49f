// The compiled GPU programs only tests and benchmarks use, made at build time from the sources in
// data/shaders/test like the engine's (ShaderPrograms.h) and found by program name. A data library:
// it depends on nothing.
#pragma once

#include "shaderprograms/ShaderPrograms.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace shaderprograms::test {

// Every test program, in the order the build lists them.
std::span<const Program> programs();
// The container of the test program named `name`; empty for a name no program has.
std::span<const uint8_t> findProgram(std::string_view name);

} // namespace shaderprograms::test
