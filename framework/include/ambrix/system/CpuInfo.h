// The processor's identity and feature words, read once at start-up for the code paths that
// depend on instruction-set extensions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/Cpu.h"

struct CpuInfo {
    static constexpr uint32_t kExtendedBase = 0x80000000u;
    // Leaf 1 ECX bit of the SSE4.2 string instructions.
    static constexpr uint32_t kSse42Bit = 1u << 20;
    // Leaf counts beyond these are not kept (the registers of a real processor stay far below).
    static constexpr uint32_t kMaxStandardLeaves = 256;
    static constexpr uint32_t kMaxExtendedLeaves = 256;

    // Identifies the processor through platform::cpuid.
    CpuInfo();

    bool hasSse42() const { return (leaf1Ecx & kSse42Bit) != 0; }

    uint32_t highestStandardLeaf = 0;
    uint32_t highestExtendedLeaf = 0;
    std::string vendor;
    std::string brand;
    uint8_t isIntel = 0;
    uint8_t isAmd = 0;
    uint32_t leaf1Ecx = 0;
    uint32_t leaf1Edx = 0;
    uint32_t leaf7Ebx = 0;
    uint32_t leaf7Ecx = 0;
    uint32_t extLeaf1Ecx = 0;
    uint32_t extLeaf1Edx = 0;
    std::vector<platform::CpuidResult> standardLeaves;
    std::vector<platform::CpuidResult> extendedLeaves;
};

// Builds the process's CpuInfo (framework start-up); a second call rebuilds it.
void createCpuInfo();
void destroyCpuInfo();
// The process's CpuInfo, or null before createCpuInfo.
const CpuInfo* getCpuInfo();
