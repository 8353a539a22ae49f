// Finds the compiled test programs the generated table holds.
#include "shaderprograms/TestShaderPrograms.h"

namespace shaderprograms::test {

// In the generated source.
extern const Program kPrograms[];
extern const size_t kProgramCount;

std::span<const Program> programs() {
    return {kPrograms, kProgramCount};
}

std::span<const uint8_t> findProgram(std::string_view name) {
    for (const Program& program : programs())
        if (name == program.name)
            return {program.bytes, program.size};
    return {};
}

} // namespace shaderprograms::test
