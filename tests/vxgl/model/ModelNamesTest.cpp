// The engine's name hash and the model-name registry.
#include "vxgl/model/ModelNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"

namespace {

// The first character enters twice, once unweighted as the seed and once at weight 31, so "AB"
// gives 65 + 2015 + 63426 = 65506. The length limit cuts weighted terms only, which is why limit 0
// still yields 65.
TEST(ModelNamesTest, HashWeighsEachCharacterByAPowerOf31) {
    struct Case {
        const char* name;
        uint32_t maxLength;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 33, 0},
        {nullptr, 33, 0},
        {"A", 33, 2080},                          // 65 + 65 * 31
        {"AB", 33, 65 + 65 * 31u + 66 * 961u},    // c0 + c0 * 31 + c1 * 31^2
        {"AB", 1, 65 + 65 * 31u},                 // up to the maximum length
        {"A", 0, 65},                             // the first character alone
        {"\xff", 33, uint32_t(-1) + uint32_t(-31)}, // signed characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(vxgl::hashName(c.name, c.maxLength), c.hash) << (c.name ? c.name : "(null)");
    vxgl::ICreateModelDataCallBack callback;
    EXPECT_EQ(callback.hashName("A", 33), 2080u);
    EXPECT_TRUE(callback.isSameName("body", "body"));
    EXPECT_FALSE(callback.isSameName("body", "bod"));
}

TEST(ModelNamesTest, RegistryKeepsNamesWhileSwitchedOn) {
    std::vector<uint8_t> memory(1u << 16);
    vxgl::CMemoryAllocator heap;
    heap.init(memory.data(), memory.size(), 4, 4, 16);

    // With the registry off, an add is dropped rather than kept for later.
    vxgl::addModelName(1, "before");
    EXPECT_EQ(vxgl::findModelName(1), nullptr);

    ASSERT_TRUE(vxgl::setModelNameRegistry(true, 2, &heap));
    const std::string longName(40, 'n');
    vxgl::addModelName(7, longName.c_str());
    // A repeated id keeps its first name and takes no second slot, so id 8 below still fits in the
    // capacity of 2.
    vxgl::addModelName(7, "again");
    ASSERT_NE(vxgl::findModelName(7), nullptr);
    // The 40 characters are cut to 31.
    EXPECT_EQ(std::string(vxgl::findModelName(7)), longName.substr(0, 31));
    // A second switch-on answers false and keeps the first registry.
    EXPECT_FALSE(vxgl::setModelNameRegistry(true, 8, &heap));
    EXPECT_NE(vxgl::findModelName(7), nullptr);
    vxgl::addModelName(8, "second");
    // Ids 7 and 8 fill both slots; the refused switch-on did not raise the capacity to 8.
    vxgl::addModelName(9, "over capacity");
    EXPECT_STREQ(vxgl::findModelName(8), "second");
    EXPECT_EQ(vxgl::findModelName(9), nullptr);
    EXPECT_TRUE(vxgl::setModelNameRegistry(false, 0, nullptr));
    EXPECT_EQ(vxgl::findModelName(7), nullptr);
    // Switching off must hand back every block the registry took from the heap.
    EXPECT_EQ(heap.getUsedBlockCount(), 0);

    // Capacity 0 holds one name.
    ASSERT_TRUE(vxgl::setModelNameRegistry(true, 0, &heap));
    vxgl::addModelName(1, "one");
    vxgl::addModelName(2, "two");
    EXPECT_STREQ(vxgl::findModelName(1), "one");
    EXPECT_EQ(vxgl::findModelName(2), nullptr);
    // The registry's state outlives this test while the heap is local, so it has to be off before
    // returning.
    EXPECT_TRUE(vxgl::setModelNameRegistry(false, 0, nullptr));
    EXPECT_EQ(heap.getUsedBlockCount(), 0);
}

} // namespace
