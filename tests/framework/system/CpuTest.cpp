// CPU identification over an injected CPUID: vendor, brand, feature words and bounded leaf tables.
#include "ambrix/system/CpuInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// Maps a leaf number to the registers that fakeCpuid answers for it. CpuTest empties the table
// before each of its tests, so a test describes its whole processor by the entries it sets.
std::map<uint32_t, platform::CpuidResult> g_leaves;

platform::CpuidResult fakeCpuid(uint32_t leaf) {
    const auto found = g_leaves.find(leaf);
    // A leaf that the test did not set answers with a default result instead of failing, so a test
    // lists just the leaves it cares about.
    return found == g_leaves.end() ? platform::CpuidResult{} : found->second;
}

// The vendor text is spread over EBX, EDX and ECX in that order, as CPUID reports it:
// "GenuineIntel" becomes "Genu", "ineI" and "ntel". The vendor argument must hold at least 12
// characters, because all three copies are unconditional.
platform::CpuidResult vendorLeaf(uint32_t highest, const char* vendor) {
    platform::CpuidResult r;
    r.eax = highest;
    std::memcpy(&r.ebx, vendor, 4);
    std::memcpy(&r.edx, vendor + 4, 4);
    std::memcpy(&r.ecx, vendor + 8, 4);
    return r;
}

// Leaves 0x80000002..4 spelling a 48-byte brand text.
void putBrand(const char* text) {
    // The zeroed buffer ends and pads a short text. The text may be at most 48 bytes, since its
    // full length is copied. "Test Processor @ 3.00GHz" has 24 bytes, so it fills the first leaf
    // and half of the second.
    char bytes[48] = {};
    std::memcpy(bytes, text, std::strlen(text));
    for (uint32_t i = 0; i < 3; ++i) {
        platform::CpuidResult r;
        std::memcpy(&r.eax, bytes + 16 * i, 4);
        std::memcpy(&r.ebx, bytes + 16 * i + 4, 4);
        std::memcpy(&r.ecx, bytes + 16 * i + 8, 4);
        std::memcpy(&r.edx, bytes + 16 * i + 12, 4);
        g_leaves[0x80000002u + i] = r;
    }
}

class CpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_leaves.clear();
        platform::setCpuidSource(fakeCpuid);
    }
    void TearDown() override {
        // Taking the fake away keeps later tests such as CpuHostTest from reading this table, and
        // destroying the shared info makes the next createCpuInfo start afresh.
        platform::setCpuidSource(nullptr);
        destroyCpuInfo();
    }
};

TEST_F(CpuTest, FullProcessorGetsVendorBrandAndFeatureWords) {
    g_leaves[0] = vendorLeaf(7, "GenuineIntel");
    g_leaves[1] = {0x000906EAu, 0, CpuInfo::kSse42Bit | 1u, 0xBFEBFBFFu};
    g_leaves[7] = {0, 0x029C6FBFu, 0x40000000u, 0};
    g_leaves[0x80000000u] = {0x80000004u, 0, 0, 0};
    g_leaves[0x80000001u] = {0, 0, 0x121u, 0x2C100800u};
    putBrand("Test Processor @ 3.00GHz");

    createCpuInfo();
    const CpuInfo* info = getCpuInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->vendor, "GenuineIntel");
    EXPECT_EQ(info->isIntel, 1);
    EXPECT_EQ(info->isAmd, 0);
    EXPECT_EQ(info->brand, "Test Processor @ 3.00GHz");
    EXPECT_TRUE(info->hasSse42());
    EXPECT_EQ(info->leaf1Edx, 0xBFEBFBFFu);
    EXPECT_EQ(info->leaf7Ebx, 0x029C6FBFu);
    EXPECT_EQ(info->leaf7Ecx, 0x40000000u);
    EXPECT_EQ(info->extLeaf1Ecx, 0x121u);
    EXPECT_EQ(info->extLeaf1Edx, 0x2C100800u);
    // The highest leaf is itself included: 0 to 7 gives 8 entries, and 0x80000000 to 0x80000004
    // gives 5.
    ASSERT_EQ(info->standardLeaves.size(), 8u);
    EXPECT_EQ(info->standardLeaves[7].ebx, 0x029C6FBFu);
    ASSERT_EQ(info->extendedLeaves.size(), 5u);
    EXPECT_EQ(info->extendedLeaves[1].edx, 0x2C100800u);
}

TEST_F(CpuTest, FewerLeavesLeaveTheirWordsEmpty) {
    const struct {
        const char* name;
        uint32_t highestStandard;
        const char* vendor;
        uint32_t highestExtended;
        bool intel, amd, brand, ext1;
    } cases[] = {
        {"AMD, no brand leaves", 1, "AuthenticAMD", 0x80000001u, false, true, false, true},
        {"other vendor, brand", 1, "SomeVendorXY", 0x80000004u, false, false, true, true},
        {"leaf 0 only, no extended leaves", 0, "GenuineIntel", 0, true, false, false, false},
        {"extended base only", 3, "GenuineIntel", 0x80000000u, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_leaves.clear();
        g_leaves[0] = vendorLeaf(c.highestStandard, c.vendor);
        g_leaves[1] = {1, 2, CpuInfo::kSse42Bit, 4};
        // Leaf 7 has data here although every case reports a highest leaf below 7. A zero leaf7Ebx
        // below therefore shows that the reported limit decides, not what the leaf would answer.
        g_leaves[7] = {0, 0x77u, 0x77u, 0};
        g_leaves[0x80000000u] = {c.highestExtended, 0, 0, 0};
        g_leaves[0x80000001u] = {0, 0, 0x55u, 0x66u};
        putBrand("Brand");
        // A local object reads the fake CPUID while it is constructed, so each case gets its own
        // result without touching the shared info.
        const CpuInfo info;
        EXPECT_EQ(info.isIntel, c.intel);
        EXPECT_EQ(info.isAmd, c.amd);
        EXPECT_EQ(info.brand, c.brand ? "Brand" : "");
        EXPECT_EQ(info.extLeaf1Ecx, c.ext1 ? 0x55u : 0u);
        EXPECT_EQ(info.hasSse42(), c.highestStandard >= 1);
        EXPECT_EQ(info.leaf7Ebx, 0u);
        EXPECT_EQ(info.standardLeaves.size(), c.highestStandard + 1);
    }
}

TEST_F(CpuTest, ImplausibleLeafCountsAreBounded) {
    // Taken literally, highest + 1 would wrap to 0 in 32 bits, and the extended range would ask
    // for 0x80000000 entries. The caps must hold for both tables.
    g_leaves[0] = vendorLeaf(0xFFFFFFFFu, "GenuineIntel");
    g_leaves[0x80000000u] = {0xFFFFFFFFu, 0, 0, 0};
    const CpuInfo info;
    EXPECT_EQ(info.standardLeaves.size(), CpuInfo::kMaxStandardLeaves);
    EXPECT_EQ(info.extendedLeaves.size(), CpuInfo::kMaxExtendedLeaves);
}

TEST(CpuHostTest, TheRunningProcessorHasAVendor) {
    createCpuInfo();
    ASSERT_NE(getCpuInfo(), nullptr);
    EXPECT_EQ(getCpuInfo()->vendor.size(), 12u);
    EXPECT_GE(getCpuInfo()->standardLeaves.size(), 1u);
    destroyCpuInfo();
    EXPECT_EQ(getCpuInfo(), nullptr);
}

} // namespace
