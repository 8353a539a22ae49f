// The compiled GPU programs built into the engine and the tools: program containers (version 2)
// made at build time from the sources in data/shaders, found by program name. A data library: it
// depends on nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace shaderprograms {

struct Program {
    const char* name;
    const uint8_t* bytes;
    size_t size;
};

// Every program, in the order the build lists them.
std::span<const Program> programs();
// The container of the program named `name`; empty for a name no program has.
std::span<const uint8_t> findProgram(std::string_view name);

} // namespace shaderprograms
