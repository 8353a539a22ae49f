// Processor identification through the CPUID instruction.
#pragma once

#include <cstdint>

namespace platform {

struct CpuidResult {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Executes CPUID for a leaf (sub-leaf 0). A leaf above the highest supported one answers zeros.
CpuidResult cpuid(uint32_t leaf);

// Tests replace the processor: the function answers every leaf until reset with null.
using CpuidSource = CpuidResult (*)(uint32_t leaf);
void setCpuidSource(CpuidSource source);

} // namespace platform
