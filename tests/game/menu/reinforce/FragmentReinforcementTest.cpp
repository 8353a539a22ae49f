// One reinforcement over the demo fragment chains and a fixture material table: the successor
// effect, the library bits of the new effect, the materials taken and the chain-end achievement;
// and the fragments and stored effects that must change nothing.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "DemoDataTables.h"
#include "TableTestSupport.h"
#include "data/items/ItemTagTable.h"
#include "data/tags/TagForwarders.h"
#include "menu/FragmentUtil.h"
#include "menu/reinforce/state/FragmentReinforcement.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/sections/UserDataFragment.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataLibrary.h"

namespace {

constexpr int32_t kHerb = 1, kWater = 2, kOre = 3;
constexpr int32_t kFragment = 7;

// The library entry of a fragment effect in these tests: the effect itself.
int32_t rfOpEffectEntry(int32_t base) { return base; }

class ReinforceFragmentOperationTest : public tabletest::TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        ItemTagTable::install();
        UserDataFragment::reset();
        UserDataItem::reset();
        UserDataLibrary::reset();
        PlatformAchievement::reset();
        ASSERT_TRUE(writeDemoFragmentTables(demoSink()));
        // The demo chains: base b becomes b + 1, every fourth base (3, 7, ...) ends its chain.
        // Materials: base 0 two herbs, an empty pair, no ores; base 1 one each of three items;
        // base 2 a negative count; base 5 nothing at all.
        const auto item = [](int32_t id) { return std::string(ItemTagTable::itemName(id)); };
        TableXml materials;
        for (int32_t b = 0; b < kFragmentBaseCount; ++b) {
            materials.row();
            if (b == 0)
                materials.set("need_item0", item(kHerb)).set("need_num0", 2).set("need_item2", item(kOre))
                    .set("need_num2", 0);
            if (b == 1)
                materials.set("need_item0", item(kHerb)).set("need_num0", 1).set("need_item1", item(kWater))
                    .set("need_num1", 1).set("need_item2", item(kOre)).set("need_num2", 1);
            if (b == 2)
                materials.set("need_item0", item(kWater)).set("need_num0", -4);
        }
        writeTable("Saves/Reinforcement/MakeFragmentMaterial.xml", materials);
        ASSERT_TRUE(FragmentData::getInstance()->loadAll());
        FragmentUtil::setLibraryLookups({nullptr, &rfOpEffectEntry});
        for (int32_t id : {kHerb, kWater, kOre})
            UserDataItem::setCount(id, 5);
    }
    void TearDown() override {
        FragmentUtil::setLibraryLookups({});
        PlatformAchievement::reset();
        UserDataLibrary::reset();
        UserDataItem::reset();
        UserDataFragment::reset();
        setItemTagLookups({});
        TableFileTest::TearDown();
    }
    static std::array<int32_t, 3> counts() {
        return {UserDataItem::getCount(kHerb), UserDataItem::getCount(kWater), UserDataItem::getCount(kOre)};
    }
};

TEST_F(ReinforceFragmentOperationTest, TheFragmentTakesItsSuccessorAndPaysTheOldLevelsMaterials) {
    using Counts = std::array<int32_t, 3>;
    struct Case {
        int32_t effect;
        int32_t next;
        Counts held; // herbs, water, ores afterwards
        bool chainEnd;
        int32_t taken; // pieces the run's tally notes
    };
    const Case cases[] = {
        {0, 1, {3, 5, 5}, false, 2},  // two herbs; the empty pair and the count of 0 take nothing
        {1, 2, {4, 4, 4}, false, 3},  // one of each
        {2, 3, {5, 5, 5}, true, 0},   // a negative count takes nothing; 3 ends the chain
        {6, 7, {5, 5, 5}, true, 0},   // no materials at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        for (int32_t id : {kHerb, kWater, kOre})
            UserDataItem::setCount(id, 5);
        UserDataLibrary::reset();
        PlatformAchievement::reset();
        UserDataFragment::setEffect(kFragment, c.effect);
        const int32_t made = fragment_reinforcement::reinforceTally().reinforcements;
        EXPECT_EQ(fragment_reinforcement::reinforce(kFragment), c.next);
        const fragment_reinforcement::ReinforceTally& tally = fragment_reinforcement::reinforceTally();
        EXPECT_EQ(tally.reinforcements, made + 1);
        EXPECT_EQ(tally.lastFragment, kFragment);
        EXPECT_EQ(tally.lastEffectBefore, c.effect);
        EXPECT_EQ(tally.lastEffectAfter, c.next);
        EXPECT_EQ(tally.lastMaterialsTaken, c.taken);
        EXPECT_EQ(FragmentUtil::getBase(kFragment), c.next);
        EXPECT_EQ(counts(), c.held);
        EXPECT_TRUE(UserDataLibrary::fragmentEffNotice().test(c.next));
        EXPECT_TRUE(UserDataLibrary::fragmentEffNew().test(c.next));
        EXPECT_FALSE(UserDataLibrary::fragmentEffNotice().test(c.effect)) << "only the new level is registered";
        EXPECT_EQ(PlatformAchievement::isMarked(fragment_reinforcement::kChainEndAchievement), c.chainEnd);
    }
}

TEST_F(ReinforceFragmentOperationTest, AKnownLibraryEntryKeepsItsNewMarkAsItWas) {
    UserDataLibrary::setFragmentEffNotice(1, true);
    UserDataLibrary::fragmentEffNew().set(1, false); // looked at already
    UserDataFragment::setEffect(kFragment, 0);
    ASSERT_EQ(fragment_reinforcement::reinforce(kFragment), 1);
    EXPECT_FALSE(UserDataLibrary::fragmentEffNew().test(1));
}

TEST_F(ReinforceFragmentOperationTest, NothingChangesWithoutAValidFragmentEffectAndSuccessor) {
    struct Case {
        int32_t fragment;
        int32_t storedEffect; // -2: not stored
    };
    const Case cases[] = {
        {kFragment, 3},           // the end of a chain
        {kFragment, 224},         // outside the effect table
        {kFragment, -1},
        {kFragment, 30000},
        {-1, -2},
        {kFragmentCount, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fragment << " " << c.storedEffect);
        if (c.storedEffect != -2)
            UserDataFragment::setEffect(c.fragment, c.storedEffect);
        const int32_t made = fragment_reinforcement::reinforceTally().reinforcements;
        EXPECT_EQ(fragment_reinforcement::reinforce(c.fragment), -1);
        EXPECT_EQ(fragment_reinforcement::reinforceTally().reinforcements, made) << "a refusal is not counted";
        if (c.storedEffect != -2) {
            EXPECT_EQ(UserDataFragment::getEffect(c.fragment), c.storedEffect);
        }
        EXPECT_EQ(counts(), (std::array<int32_t, 3>{5, 5, 5}));
        EXPECT_FALSE(PlatformAchievement::isMarked(fragment_reinforcement::kChainEndAchievement));
    }
    EXPECT_EQ(UserDataLibrary::fragmentEffNotice().count(), 0u);
}

} // namespace
