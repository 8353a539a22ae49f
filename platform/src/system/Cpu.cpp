// CPUID through the compiler's intrinsic.
#include "platform/system/Cpu.h"

#include <atomic>

#include <cpuid.h>

namespace platform {
namespace {

std::atomic<CpuidSource> g_cpuidSource{nullptr};

} // namespace

CpuidResult cpuid(uint32_t leaf) {
    if (CpuidSource source = g_cpuidSource.load())
        return source(leaf);
    CpuidResult result;
    const uint32_t highest = __get_cpuid_max(leaf & 0x80000000u, nullptr);
    if (highest == 0 || leaf > highest)
        return result;
    __cpuid_count(leaf, 0, result.eax, result.ebx, result.ecx, result.edx);
    return result;
}

void setCpuidSource(CpuidSource source) { g_cpuidSource.store(source); }

bool IsProcessorFeaturePresent(uint32_t feature) {
    switch (feature) {
    case PF_MMX_INSTRUCTIONS_AVAILABLE: return (cpuid(1).edx & (1u << 23)) != 0;
    case PF_XMMI_INSTRUCTIONS_AVAILABLE: return (cpuid(1).edx & (1u << 25)) != 0;
    case PF_XMMI64_INSTRUCTIONS_AVAILABLE: return (cpuid(1).edx & (1u << 26)) != 0;
    case PF_SSE3_INSTRUCTIONS_AVAILABLE: return (cpuid(1).ecx & 1u) != 0;
    case PF_3DNOW_INSTRUCTIONS_AVAILABLE: return (cpuid(0x80000001u).edx & (1u << 31)) != 0;
    default: return false;
    }
}

} // namespace platform
