// The application's list of live caption modes and the reinforcement menu's holder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camera/ReinforceMenuHolder.h"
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

TEST(ReinforceMenuHolderTest, PartsGoFirstInOrderThenTheScene) {
    std::vector<std::string> destroyed;
    struct Part : ReinforceMenuHolder::Part {
        Part(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
        ~Part() override { log.push_back(name); }
        std::vector<std::string>& log;
        std::string name;
    };
    {
        ReinforceMenuHolder holder;
        EXPECT_FALSE(holder.getFlag());
        EXPECT_TRUE(holder.getList().empty());
        EXPECT_NE(holder.getScene(), nullptr);
        EXPECT_EQ(holder.getPart(0), nullptr);
        holder.setPart(2, std::make_unique<Part>(destroyed, "2"));
        holder.setPart(0, std::make_unique<Part>(destroyed, "0"));
        holder.setPart(3, std::make_unique<Part>(destroyed, "outside"));
        EXPECT_EQ(destroyed, (std::vector<std::string>{"outside"}));
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"outside", "0", "2"}));
}

} // namespace
