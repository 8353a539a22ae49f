// Processor identification from the CPUID leaves.
#include "ambrix/system/CpuInfo.h"

#include <cstring>
#include <new>

namespace {

// Reads the processor's CPUID leaves once, in the CpuInfo constructor, and keeps the result in one
// process-wide object. The constructor first fills a bounded table of standard leaves and takes
// the vendor and feature words from it, then does the same for the extended leaves and the brand
// text. createCpuInfo must run before getCpuInfo has anything to return, and a second create or a
// destroy invalidates pointers handed out earlier.
CpuInfo* g_cpuInfo = nullptr;

// CPUID text need not end in a zero byte: a vendor name fills all 12 bytes, so the length is
// capped at the buffer's size.
std::string textOf(const char* bytes, size_t size) { return std::string(bytes, strnlen(bytes, size)); }

} // namespace

CpuInfo::CpuInfo() {
    const platform::CpuidResult leaf0 = platform::cpuid(0);
    highestStandardLeaf = leaf0.eax;
    // The leaf count comes from the processor (or an emulator): keep the table bounded.
    const uint32_t standardCount =
        highestStandardLeaf < kMaxStandardLeaves ? highestStandardLeaf + 1 : kMaxStandardLeaves;
    // Leaves run from 0 to the highest inclusive, so a highest leaf of 3 gives four entries, and
    // the index into the table is the leaf number.
    standardLeaves.reserve(standardCount);
    for (uint32_t leaf = 0; leaf < standardCount; ++leaf)
        standardLeaves.push_back(leaf == 0 ? leaf0 : platform::cpuid(leaf));

    char vendorBytes[12];
    // The vendor text lies in EBX, EDX, ECX, in that order: "Genu", "ineI", "ntel".
    std::memcpy(vendorBytes, &leaf0.ebx, 4);
    std::memcpy(vendorBytes + 4, &leaf0.edx, 4);
    std::memcpy(vendorBytes + 8, &leaf0.ecx, 4);
    vendor = textOf(vendorBytes, sizeof vendorBytes);
    if (vendor == "GenuineIntel")
        isIntel = 1;
    else if (vendor == "AuthenticAMD")
        isAmd = 1;

    if (highestStandardLeaf >= 1) {
        leaf1Ecx = standardLeaves[1].ecx;
        leaf1Edx = standardLeaves[1].edx;
    }
    // The size test matters because the table may have been capped below the leaf the processor
    // reports.
    if (highestStandardLeaf >= 7 && standardLeaves.size() > 7) {
        leaf7Ebx = standardLeaves[7].ebx;
        leaf7Ecx = standardLeaves[7].ecx;
    }

    const platform::CpuidResult extended0 = platform::cpuid(kExtendedBase);
    highestExtendedLeaf = extended0.eax;
    // A processor without extended leaves may answer anything below the base.
    const uint32_t extendedSpan =
        highestExtendedLeaf >= kExtendedBase ? highestExtendedLeaf - kExtendedBase : 0;
    const uint32_t extendedCount =
        extendedSpan < kMaxExtendedLeaves ? extendedSpan + 1 : kMaxExtendedLeaves;
    extendedLeaves.reserve(extendedCount);
    for (uint32_t index = 0; index < extendedCount; ++index)
        extendedLeaves.push_back(index == 0 ? extended0 : platform::cpuid(kExtendedBase + index));

    // An answer at or below the base leaves only entry 0, and the extended feature words are then
    // not assigned.
    if (highestExtendedLeaf > kExtendedBase && extendedLeaves.size() > 1) {
        extLeaf1Ecx = extendedLeaves[1].ecx;
        extLeaf1Edx = extendedLeaves[1].edx;
    }
    // The brand text spans extended leaves 2 to 4, 16 bytes each, which fills the 48 bytes
    // exactly.
    if (highestExtendedLeaf > kExtendedBase + 3 && extendedLeaves.size() > 4) {
        char brandBytes[48];
        for (int i = 0; i < 3; ++i) {
            const platform::CpuidResult& r = extendedLeaves[2 + i];
            std::memcpy(brandBytes + 16 * i, &r.eax, 4);
            std::memcpy(brandBytes + 16 * i + 4, &r.ebx, 4);
            std::memcpy(brandBytes + 16 * i + 8, &r.ecx, 4);
            std::memcpy(brandBytes + 16 * i + 12, &r.edx, 4);
        }
        brand = textOf(brandBytes, sizeof brandBytes);
    }
}

void createCpuInfo() {
    delete g_cpuInfo;
    // A failed allocation leaves the pointer null, so getCpuInfo can return null even after this
    // call.
    g_cpuInfo = new (std::nothrow) CpuInfo;
}

void destroyCpuInfo() {
    delete g_cpuInfo;
    g_cpuInfo = nullptr;
}

const CpuInfo* getCpuInfo() { return g_cpuInfo; }
