// The application's list of live caption modes and the reinforcement menu's holder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../framework/HeapTestSupport.h"
#include "ambrix/memory/Memory.h"
#include "camera/ReinforceMenuHolder.h"
#include "vxgl/memory/AllocCategory.h"
#include "camera/TelopList.h"

namespace {

TEST(TelopListTest, ModesAreAppendedAndTheFirstEqualOneIsRemoved) {
    auto* a = reinterpret_cast<EventTelopGameMode*>(0x10);
    auto* b = reinterpret_cast<EventTelopGameMode*>(0x20);
    const size_t before = getTelopList().size();
    addTelop(a);
    addTelop(b);
    addTelop(a);
    EXPECT_FALSE(removeTelop(reinterpret_cast<EventTelopGameMode*>(0x30)));
    ASSERT_EQ(getTelopList().size(), before + 3);
    EXPECT_TRUE(removeTelop(a));
    ASSERT_EQ(getTelopList().size(), before + 2);
    EXPECT_EQ(getTelopList()[before], b);
    EXPECT_EQ(getTelopList()[before + 1], a);
    EXPECT_TRUE(removeTelop(a));
    EXPECT_TRUE(removeTelop(b));
    EXPECT_EQ(getTelopList().size(), before);
}

// The holder's scene, parts and list entries live in the User heap, and the holder gives them all
// back: the parts in order, then the scene, then what the list still holds.
TEST(ReinforceMenuHolderTest, EverythingHeldGoesBackToTheUserHeapPartsFirstThenSceneThenList) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    vxgl::IMemoryAllocator* user = getHeapByKind(ambrix::HEAP_KIND_USER);
    vxgl::S_ALLOC_TAG tag;
    tag.category = vxgl::ALLOC_CATEGORY_OBJECT;
    std::vector<std::string> destroyed;
    struct Part : ReinforceMenuHolder::Part {
        Part(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
        ~Part() override { log.push_back(name); }
        std::vector<std::string>& log;
        std::string name;
    };
    auto make = [&](const char* name) { return createObject<Part>(user, tag, destroyed, name); };
    const int64_t baseline = getHeapAllocationCount(ambrix::HEAP_KIND_USER);
    {
        ReinforceMenuHolder holder;
        // The scene is the holder's one allocation, made in the User heap.
        EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), baseline + 1);
        EXPECT_FALSE(holder.getFlag());
        EXPECT_TRUE(holder.getList().empty());
        EXPECT_NE(holder.getScene(), nullptr);
        EXPECT_EQ(holder.getPart(0), nullptr);
        holder.setPart(2, make("2"));
        holder.setPart(0, make("replaced"));
        holder.setPart(0, make("0"));
        holder.setPart(3, make("outside"));
        holder.setPart(-1, make("negative"));
        holder.getList().push_back(make("list"));
        EXPECT_EQ(holder.getPart(3), nullptr);
        EXPECT_EQ(destroyed, (std::vector<std::string>{"replaced", "outside", "negative"}));
        destroyed.clear();
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"0", "2", "list"}));
    EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), baseline);
}

// Without the User heap nothing can be made: the scene stays null.
TEST(ReinforceMenuHolderTest, NoUserHeapLeavesTheSceneNull) {
    ReinforceMenuHolder holder;
    EXPECT_EQ(holder.getScene(), nullptr);
    EXPECT_FALSE(holder.getFlag());
}

} // namespace
