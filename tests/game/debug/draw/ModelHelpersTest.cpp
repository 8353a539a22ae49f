// The sub-entry offset toggle over a part table built in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "debug/draw/ModelHelpers.h"
#include "vxgl/model/ModelTables.h"

namespace {

// A table of one part with the entries as given, laid out as the model loader lays it out.
struct PartTable {
    // Sizes the entries vector once, before the address of an element is taken, because the group
    // stores raw pointers into it. Growing the vector later, or copying the whole struct, would
    // leave the table pointing at another object's storage.
    explicit PartTable(const std::vector<std::pair<uint16_t, int16_t>>& kindsAndValues) {
        entries.resize(kindsAndValues.size());
        for (size_t i = 0; i < kindsAndValues.size(); ++i) {
            entries[i].meshKind = kindsAndValues[i].first;
            entries[i].value16 = uint16_t(kindsAndValues[i].second);
        }
        // One byte buffer holds the group header and, right behind it, one pointer per entry.
        groupBytes.assign(sizeof(vxgl::S_MODEL_MESH_GROUP) + entries.size() * sizeof(void*), 0);
        auto* group = reinterpret_cast<vxgl::S_MODEL_MESH_GROUP*>(groupBytes.data());
        // The first list gets half the entries rounded down and the second the rest. Four entries
        // split into 2 and 2, so index 3 lies in the second list.
        group->listCounts[0] = uint32_t(entries.size()) / 2;
        group->listCounts[1] = uint32_t(entries.size()) - group->listCounts[0];
        for (size_t i = 0; i < entries.size(); ++i)
            group->entries()[i] = &entries[i];
        tableBytes.assign(sizeof(vxgl::S_MODEL_MESH_GROUP_TABLE) + sizeof(void*), 0);
        table()->count = 1;
        table()->groups()[0] = group;
    }
    vxgl::S_MODEL_MESH_GROUP_TABLE* table() {
        return reinterpret_cast<vxgl::S_MODEL_MESH_GROUP_TABLE*>(tableBytes.data());
    }
    // The entry stores the value unsigned, so the cast brings back the signed number that was put
    // in.
    int16_t value(size_t i) const { return int16_t(entries[i].value16); }

    std::vector<vxgl::S_MODEL_MESH_ENTRY> entries;
    std::vector<uint8_t> groupBytes;
    alignas(8) std::vector<uint8_t> tableBytes;
};

TEST(ToggleSubEntryOffset, MovesTypeOneValuesIntoAndOutOfTheOffsetBand) {
    struct Case {
        int16_t before, on, off;
    };
    // Turning on adds 10000 unless the value is already in 10000 to 19999, and turning off
    // subtracts it only inside that band. So 9999 goes to 19999 and back, while 20000 becomes
    // 30000 and stays there.
    const Case cases[] = {
        {5, 10005, 5},         {10005, 10005, 5}, // already in the band: on again keeps it
        {0, 10000, 0},         {19999, 19999, 9999},
        {9999, 19999, 9999},   {20000, 30000, 30000}, // above the band: never taken back
    };
    for (const Case& c : cases) {
        PartTable parts({{1, c.before}, {0, c.before}, {2, c.before}, {1, c.before}});
        toggleSubEntryOffset(parts.table(), true);
        EXPECT_EQ(parts.value(0), c.on) << c.before;
        EXPECT_EQ(parts.value(3), c.on) << c.before << " (second list)";
        EXPECT_EQ(parts.value(1), c.before) << "other types are left";
        EXPECT_EQ(parts.value(2), c.before);
        toggleSubEntryOffset(parts.table(), false);
        EXPECT_EQ(parts.value(0), c.off) << c.before;
    }
    // The casts pick the overload, as a bare nullptr would fit both. These calls pass by returning
    // without a crash.
    toggleSubEntryOffset(static_cast<vxgl::S_MODEL_MESH_GROUP_TABLE*>(nullptr), true);
    toggleSubEntryOffset(static_cast<vxgl::CModelData*>(nullptr), true);
}

} // namespace
