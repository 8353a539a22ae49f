// The shader load requests' argument block: slots filled in the builder's order, the header's
// slot indices, flag and size (the same bytes as the shader loaders' packer), blocks too full to
// build, and blocks read back from a request's copy (short or damaged copies refused).
#include "ambrix/shader/ShaderCreateArgs.h"

#include "ambrix/resource/ShaderArguments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace ambrix;

namespace {

template <class T> T* fake(int n) { return reinterpret_cast<T*>(uintptr_t(0x1000 * n)); }

TEST(ShaderCreateArgsTest, SlotsFollowTheFillOrderAndTheHeaderNamesThem) {
    auto* device = fake<vxgl::CDX11SynergisticGraphicsContext>(1);
    void* attached = fake<void>(2);
    auto* allocator = fake<vxgl::IMemoryAllocator>(3);
    void* extra = fake<void>(4);
    vxgl::CShaderParamBlock* const tables[3] = {fake<vxgl::CShaderParamBlock>(5), fake<vxgl::CShaderParamBlock>(6),
                                                fake<vxgl::CShaderParamBlock>(7)};
    struct Case {
        const char* label;
        bool withDevice, withAttached, withAllocator, withExtra;
        uint32_t tables;
        bool createResources;
        uint32_t header;
        std::vector<uint64_t> slots; // slots 1.. in order
    };
    const Case cases[] = {
        {"nothing given", false, false, false, false, 0, true, 0x100 | 8, {}},
        {"flag clear", false, false, false, false, 0, false, 8, {}},
        {"device only", true, false, false, false, 0, true, 0x100 | (1 << 9) | 16, {0x1000}},
        {"everything", true, true, true, true, 2, true,
         0x100 | (1 << 9) | (2 << 21) | (3 << 12) | (4 << 24) | (5 << 18) | 56,
         {0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000}},
        {"mapper and tables", false, true, false, false, 3, true, 0x100 | (1 << 21) | (2 << 18) | 40,
         {0x2000, 0x5000, 0x6000, 0x7000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ShaderCreateArgs args;
        ASSERT_TRUE(args.build(c.withDevice ? device : nullptr, c.withAttached ? attached : nullptr,
                               c.withAllocator ? allocator : nullptr, c.withExtra ? extra : nullptr, c.tables, tables,
                               c.createResources));
        EXPECT_EQ(args.getHeader(), c.header);
        for (uint32_t k = 0; k < c.slots.size(); ++k)
            EXPECT_EQ(args.getSlot(k + 1), c.slots[k]) << "slot " << k + 1;
        EXPECT_EQ(args.getSlot(uint32_t(c.slots.size()) + 1), 0u) << "nothing past the size";
        EXPECT_EQ(args.getDevice(), c.withDevice ? device : nullptr);
        EXPECT_EQ(args.getAttached(), c.withAttached ? attached : nullptr);
        EXPECT_EQ(args.getAllocator(), c.withAllocator ? allocator : nullptr);
        // The setup extra sits in the slot the header's second option field names (0: none).
        EXPECT_EQ(args.getSlot((args.getHeader() >> S_SHADER_ARGUMENTS::kSecondOptionShift) & 7u),
                  c.withExtra ? uint64_t(uintptr_t(extra)) : 0u);
        ASSERT_EQ(args.getTableCount(), c.tables);
        for (uint32_t i = 0; i < c.tables; ++i)
            EXPECT_EQ(args.getTable(i), tables[i]);
        EXPECT_EQ(args.getTable(c.tables), nullptr);
        // The shader loaders' own packer gives the same bytes for the same items.
        S_SHADER_ARGUMENTS packed;
        void* list[3] = {tables[0], tables[1], tables[2]};
        ASSERT_TRUE(packShaderArguments(&packed, c.withDevice ? device : nullptr, c.withAttached ? attached : nullptr,
                                        c.tables, list, c.withAllocator ? allocator : nullptr, c.createResources,
                                        c.withExtra ? extra : nullptr));
        EXPECT_EQ(std::memcmp(&packed, &args, args.getSize()), 0);

        // The loader's copy holds getSize bytes; reading it back gives the same block.
        std::vector<uint8_t> copy(args.getSize());
        std::memcpy(copy.data(), &args, copy.size());
        ShaderCreateArgs back;
        ASSERT_TRUE(ShaderCreateArgs::read(copy.data(), uint32_t(copy.size()), back));
        EXPECT_EQ(back.getHeader(), args.getHeader());
        EXPECT_EQ(back.getTableCount(), c.tables);
        EXPECT_EQ(back.getAllocator(), args.getAllocator());
        EXPECT_FALSE(ShaderCreateArgs::read(copy.data(), uint32_t(copy.size()) - 1, back)) << "a short copy";
    }
}

TEST(ShaderCreateArgsTest, BlocksThatDoNotFitOrAreDamagedAreRefused) {
    vxgl::CShaderParamBlock* const tables[4] = {fake<vxgl::CShaderParamBlock>(5), fake<vxgl::CShaderParamBlock>(6),
                                                fake<vxgl::CShaderParamBlock>(7), fake<vxgl::CShaderParamBlock>(8)};
    ShaderCreateArgs args;
    // Four values and four tables need eight slots: one too many.
    EXPECT_FALSE(args.build(fake<vxgl::CDX11SynergisticGraphicsContext>(1), fake<void>(2),
                            fake<vxgl::IMemoryAllocator>(3), fake<void>(4), 4, tables, true));
    EXPECT_EQ(args.getHeader(), 8u) << "left empty: size 8, flag clear";
    vxgl::CShaderParamBlock* const withNull[2] = {tables[0], nullptr};
    EXPECT_FALSE(args.build(nullptr, nullptr, nullptr, nullptr, 2, withNull, true));
    EXPECT_TRUE(args.build(fake<vxgl::CDX11SynergisticGraphicsContext>(1), fake<void>(2),
                           fake<vxgl::IMemoryAllocator>(3), nullptr, 4, tables, true))
        << "seven slots fit";

    ShaderCreateArgs back;
    const uint32_t notWhole = 0x100 | 12;
    EXPECT_FALSE(ShaderCreateArgs::read(&notWhole, sizeof notWhole, back));
    const uint64_t tooBig[9] = {0x100 | 72};
    EXPECT_FALSE(ShaderCreateArgs::read(tooBig, sizeof tooBig, back));
    EXPECT_FALSE(ShaderCreateArgs::read(nullptr, 8, back));
    // The tables run from their first slot to the end of the block, whatever else the header holds.
    const uint64_t overCounted[2] = {0x100 | (3 << 15) | (1 << 18) | 16, 0x5000};
    ASSERT_TRUE(ShaderCreateArgs::read(overCounted, sizeof overCounted, back));
    EXPECT_EQ(back.getTable(0), fake<vxgl::CShaderParamBlock>(5));
    EXPECT_EQ(back.getTableCount(), 1u);
    EXPECT_EQ(back.getTable(1), nullptr);
}

} // namespace
