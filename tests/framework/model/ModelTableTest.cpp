#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HeapTestSupport.h"
#include "ambrix/model/ModelTable.h"

namespace {

// A one-group table with records of the given kinds and data sizes; the first record has 16
// extra bytes at the end of the table, which its inner pointer addresses.
struct TableFixture {
    std::vector<uint8_t> storage;
    std::vector<std::vector<uint8_t>> data;
    vxgl::CModelData model;

    TableFixture(std::initializer_list<std::pair<int32_t, uint32_t>> records) {
        const uint32_t count = uint32_t(records.size());
        const size_t header = vxgl::modelTableHeaderSize(1, count);
        storage.assign(header + 16, 0);
        auto* table = reinterpret_cast<vxgl::ModelDataTable*>(storage.data());
        table->groupCount = 1;
        table->groups = reinterpret_cast<vxgl::S_MODEL_TABLE_GROUP**>(table + 1);
        table->groups[0] = reinterpret_cast<vxgl::S_MODEL_TABLE_GROUP*>(table->groups + 1);
        table->groups[0]->recordCount = count;
        uint32_t r = 0;
        for (auto [kind, size] : records) {
            vxgl::S_MODEL_TABLE_RECORD& record = table->groups[0]->records()[r];
            record.kind = kind;
            record.dataSize = size;
            data.emplace_back(size, uint8_t(0xA0 + r));
            record.data = data.back().data();
            ++r;
        }
        table->groups[0]->records()[0].extraSize = 16;
        table->groups[0]->records()[0].inner = storage.data() + header;
        std::memcpy(storage.data() + header, "extra-bytes-here", 16);
        model.setDataTable(table);
    }
};

} // namespace

TEST(ModelTableConsolidation, PlacesKindsFourAndSevenFromTheTopAndRebasesPointers) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    // The word holds the value type in its low half and the value count in its high half: the
    // type alone decides the place.
    TableFixture fixture({{1 | 4 << 16, 16}, {4 | 4 << 16, 32}, {2, 24}, {7 | 1 << 16, 8}});
    const auto* original = fixture.model.getDataTable();

    void* block = nullptr;
    ASSERT_TRUE(consolidateModelTable(&fixture.model, &block));
    auto* table = fixture.model.getDataTable();
    ASSERT_EQ(static_cast<void*>(table), block);
    ASSERT_NE(table, original);

    const size_t tableBytes = (vxgl::modelTableHeaderSize(1, 4) + 16 + 15) & ~size_t(15);
    const size_t dataBytes = (16 + 32 + 24 + 8 + 15) & ~size_t(15);
    auto* base = static_cast<uint8_t*>(block);
    auto* records = table->groups[0]->records();
    EXPECT_EQ(reinterpret_cast<uint8_t*>(table->groups[0]), base + 16 + 8);
    EXPECT_EQ(records[0].data, base + tableBytes) << "kind 1 at the start of the data area";
    EXPECT_EQ(records[1].data, base + tableBytes + dataBytes - 32) << "kind 4 at the very end";
    EXPECT_EQ(records[2].data, base + tableBytes + 16) << "kind 2 after kind 1's data";
    EXPECT_EQ(records[3].data, base + tableBytes + dataBytes - 32 - 8) << "kind 7 just below kind 4";
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(records[r].data[0], uint8_t(0xA0 + r)) << "record " << r << "'s data was copied";
    EXPECT_EQ(std::memcmp(records[0].inner, "extra-bytes-here", 16), 0);
    EXPECT_EQ(records[0].inner, base + vxgl::modelTableHeaderSize(1, 4));

    releaseConsolidatedTable(&block);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(getHeapByKind(ambrix::HEAP_KIND_VXGL_SYSTEM)->getUsedBlockCount(), 0);
}

TEST(ModelTableConsolidation, FailsWithoutChangesWhenTheHeapHasNoRoom) {
    ambrix::FrameworkHeapSizes tiny = testsupport::kSmallHeapSizes;
    tiny.vxglSystem = 256;
    testsupport::SmallFrameworkHeaps heaps(tiny);
    ASSERT_TRUE(heaps.ok());
    TableFixture fixture({{1, 4096}});
    const auto* original = fixture.model.getDataTable();
    void* block = nullptr;
    EXPECT_FALSE(consolidateModelTable(&fixture.model, &block));
    EXPECT_EQ(fixture.model.getDataTable(), original);
    EXPECT_EQ(block, nullptr);

    vxgl::CModelData empty;
    EXPECT_FALSE(consolidateModelTable(&empty, &block));
}
