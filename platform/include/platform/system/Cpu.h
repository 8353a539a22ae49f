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

// Processor features by the system's feature numbers, read from CPUID (so a test's processor
// answers them too).
constexpr uint32_t PF_MMX_INSTRUCTIONS_AVAILABLE = 3;
constexpr uint32_t PF_XMMI_INSTRUCTIONS_AVAILABLE = 6;   // SSE
constexpr uint32_t PF_3DNOW_INSTRUCTIONS_AVAILABLE = 7;
constexpr uint32_t PF_XMMI64_INSTRUCTIONS_AVAILABLE = 10; // SSE2
constexpr uint32_t PF_SSE3_INSTRUCTIONS_AVAILABLE = 13;
bool IsProcessorFeaturePresent(uint32_t feature);

} // namespace platform
