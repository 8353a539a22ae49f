// The item tables over written files: the demo set's full tables and the item tag tables, lookups
// bounded by the records a short file held, the conversion of uses, tags and values, an item's
// action list, and a load that stops at a file it cannot read.
#include <gtest/gtest.h>

#include <vector>

#include "MenuDataTables.h"
#include "../TableTestSupport.h"
#include "data/items/ItemStatusData.h"
#include "data/items/ItemTagTable.h"
#include "data/tags/TagForwarders.h"

using namespace tabletest;

namespace {

class ItemStatusDataTest : public TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        ItemTagTable::install();
    }
    void TearDown() override {
        ItemStatusData::releaseInstance();
        setItemTagLookups({});
        TableFileTest::TearDown();
    }
    ItemStatusData& tables() { return *ItemStatusData::getInstance(); }

    // A small set: items 0 to 3 and their status rows, effects 0 to 2 and both potentials.
    //  item 0: effect 0 (two acts); item 1: no effect; item 2: effect 0 and the blessing potential
    //  (0); item 3: effect 1 (one act) and the potential adding a rolled effect (1).
    void writeSmallSet(const std::string& rolledMin, const std::string& rolledMax) {
        writeTable(kItemDataPath, itemTableXml(std::vector<ItemTableRow>(4)));
        std::vector<ItemStatusTableRow> status(4);
        status[0].effects[0] = tag(TagGroup::ItemEff, 0);
        status[2].effects[0] = tag(TagGroup::ItemEff, 0);
        status[2].potentials[1] = tag(TagGroup::ItemPotential, 0);
        status[3].effects[2] = tag(TagGroup::ItemEff, 1);
        status[3].potentials[0] = tag(TagGroup::ItemPotential, 1);
        writeTable(kItemStatusPath, itemStatusTableXml(status));
        std::vector<ItemEffectTableRow> effects(3);
        effects[0].acts = {"ACT_HEAL_HP", "ACT_HEAL_MP"};
        effects[0].atts = {tag(TagGroup::Att, 5), ""};
        effects[0].values = {"10", "20", "-3", "WEATHER_CLEAR", "1", "2", "", ""};
        effects[1].acts = {"", "ACT_GROWTH_RESET"};
        effects[2].acts = {"ACT_PLUS_PARM_AREA", ""};
        effects[2].atts = {tag(TagGroup::Att, 9), ""};
        writeTable(kItemEffectPath, itemEffectTableXml(effects));
        std::vector<ItemPotentialTableRow> potentials(2);
        potentials[0].subs = {"", "ITEM_SUB_CHANGE_ATT_BLESSING"};
        potentials[1].subs = {"ITEM_SUB_BTL_ADD_USEEFFECT", ""};
        potentials[1].minimums = {rolledMin, ""};
        potentials[1].maximums = {rolledMax, ""};
        writeTable(kItemPotentialPath, itemPotentialTableXml(potentials));
    }
    static std::vector<ItemAction> actionsOf(int32_t item) {
        std::vector<ItemAction> actions;
        buildItemActions(item, actions);
        return actions;
    }
};

TEST_F(ItemStatusDataTest, TheDemoTablesCoverEveryIdAndTheTagTablesAnswerByName) {
    ASSERT_TRUE(writeDemoMenuDataTables(demoSink()));
    ASSERT_TRUE(tables().loadAll());
    ASSERT_NE(ItemStatusData::find(264), nullptr);
    EXPECT_EQ(ItemStatusData::find(264)->imageNumber, demoItemImage(264));
    for (int32_t outside : {265, -1}) {
        EXPECT_EQ(ItemStatusData::find(outside), nullptr) << outside;
        EXPECT_EQ(ItemStatusData::findStatus(outside), nullptr) << outside;
    }
    EXPECT_NE(ItemStatusData::findEffect(38), nullptr);
    EXPECT_EQ(ItemStatusData::findEffect(39), nullptr);
    EXPECT_NE(ItemStatusData::findPotential(1), nullptr);
    EXPECT_EQ(ItemStatusData::findPotential(2), nullptr);

    // Item 0: the first name of the item names, used in battle, a material for one target.
    const ItemDataRecord* first = ItemStatusData::find(0);
    EXPECT_EQ(first->nameTextId, 0x250001);
    EXPECT_EQ(first->use, 0);
    EXPECT_EQ(getItemKind(0), 0);
    EXPECT_EQ(getItemRange(0), 0);
    EXPECT_EQ(first->rangeString, "RANGE_SINGLE");
    EXPECT_EQ(ItemStatusData::find(4)->use, -1) << "ITEM_USE_NONE is not in the use table";
    EXPECT_EQ(getItemCategory(4), 29);
    EXPECT_EQ(getItemNameTextId(265), -1);
    std::vector<int32_t> heal;
    collectItemsOfKind(1, heal);
    ASSERT_EQ(heal.size(), 53u);
    EXPECT_EQ(heal.front(), 1);
    EXPECT_EQ(heal.back(), 261);

    struct Name {
        const char* tag;
        int32_t index;
    };
    for (const Name& n : {Name{"ITEM_TREASURE_LV1_LOW", 265}, Name{"ITEM_YOBI_ITEM_19", 264},
                          Name{"ITEM_MAT_MAGIC_GRASS", 0}, Name{"ITEM_TREASURE_MOON_BIRD", 356},
                          Name{"item_yobi_item_19", -1}, Name{"", -1}})
        EXPECT_EQ(findItemTag(n.tag), n.index) << n.tag;
    EXPECT_EQ(findItemUseTag("ITEM_USE_NONE"), -1);
    EXPECT_EQ(findItemUseTag("ITEM_USE_EQUIP"), 3);
    EXPECT_EQ(findItemCategoryTag("ITEM_CATEGORY_OBJET"), 35);
}

TEST_F(ItemStatusDataTest, AShortTableAnswersNothingPastItsRecords) {
    // Ten items, five status rows, two effects, one potential: ids inside the fixed ranges but
    // past the records read are none, never a read past the table.
    writeTable(kItemDataPath, itemTableXml(std::vector<ItemTableRow>(10)));
    std::vector<ItemStatusTableRow> status(5);
    status[4].effects = {tag(TagGroup::ItemEff, 1), tag(TagGroup::ItemEff, 30), ""};
    status[4].potentials = {tag(TagGroup::ItemPotential, 1), "", ""};
    writeTable(kItemStatusPath, itemStatusTableXml(status));
    std::vector<ItemEffectTableRow> effects(2);
    effects[1].acts = {"ACT_HEAL_HP", ""};
    writeTable(kItemEffectPath, itemEffectTableXml(effects));
    std::vector<ItemPotentialTableRow> potentials(1);
    potentials[0].subs = {"ITEM_SUB_BTL_ADD_USEEFFECT", ""};
    writeTable(kItemPotentialPath, itemPotentialTableXml(potentials));
    ASSERT_TRUE(tables().loadAll());

    EXPECT_NE(ItemStatusData::find(9), nullptr);
    EXPECT_EQ(ItemStatusData::find(10), nullptr);
    EXPECT_EQ(ItemStatusData::find(264), nullptr);
    EXPECT_EQ(ItemStatusData::findStatus(5), nullptr);
    EXPECT_EQ(ItemStatusData::findEffect(30), nullptr);
    EXPECT_EQ(ItemStatusData::findPotential(1), nullptr);
    EXPECT_EQ(getItemKind(200), -1);
    EXPECT_FALSE(itemHasPotentialSub(4, 7)) << "potential 1 has no record";
    EXPECT_EQ(potentialRoll(1, 0), -1);

    // Item 4's effects: 1 is read, 30 lies past the effects read; its potential has no record.
    const std::vector<ItemAction> actions = actionsOf(4);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].values.act, findActTag("ACT_HEAL_HP"));
    EXPECT_EQ(actions[1].values.act, -1) << "the default action fills the list to two";
    EXPECT_TRUE(actionsOf(7).empty()) << "an item without a status record has no actions";
}

TEST_F(ItemStatusDataTest, ActionListsFollowTheEffectsAndPotentials) {
    writeSmallSet("2", "2");
    ASSERT_TRUE(tables().loadAll());

    // Item 0: both acts of effect 0, in order, with their values and rate 100.
    std::vector<ItemAction> actions = actionsOf(0);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].values.act, findActTag("ACT_HEAL_HP"));
    EXPECT_EQ(actions[0].values.att, 5);
    EXPECT_EQ(actions[0].values.min1, 10);
    EXPECT_EQ(actions[0].values.max1, 20);
    EXPECT_EQ(actions[0].values.min2, -3);
    EXPECT_EQ(actions[0].values.max2, findTagValue("WEATHER_CLEAR"));
    EXPECT_EQ(actions[0].rate, 100);
    EXPECT_EQ(actions[1].values.act, findActTag("ACT_HEAL_MP"));
    EXPECT_EQ(actions[1].values.min1, 1);
    EXPECT_EQ(actions[1].values.min2, -1) << "an empty value reads -1";

    // Item 1: no effects, one action at its defaults.
    actions = actionsOf(1);
    ASSERT_EQ(actions.size(), 1u);
    const ItemAction& none = actions[0];
    EXPECT_EQ(none.values.act, -1);
    EXPECT_EQ(none.values.att, -1);
    EXPECT_EQ(none.values.min1, 0);
    EXPECT_EQ(none.rate, 0);
    EXPECT_EQ(none.source, -1);
    EXPECT_EQ(none.scale, 1.0f);
    EXPECT_EQ(none.extraB, -1);

    // Item 2: the blessing potential (entry 1) turns every effect action's attribute into 3.
    EXPECT_TRUE(itemHasPotentialSub(2, kItemSubBlessingChange));
    EXPECT_TRUE(potentialHasSub(0, kItemSubBlessingChange, 1));
    EXPECT_FALSE(potentialHasSub(0, kItemSubBlessingChange, 0));
    EXPECT_FALSE(potentialHasSub(0, kItemSubBlessingChange, 2));
    actions = actionsOf(2);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].values.att, kItemBlessingAttribute);
    EXPECT_EQ(actions[1].values.att, kItemBlessingAttribute);

    // Item 3: effect 1's second act, then the acts of the rolled effect 2 (attribute kept).
    actions = actionsOf(3);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].values.act, findActTag("ACT_GROWTH_RESET"));
    EXPECT_EQ(actions[1].values.act, findActTag("ACT_PLUS_PARM_AREA"));
    EXPECT_EQ(actions[1].values.att, 9);
}

TEST_F(ItemStatusDataTest, ARolledEffectOutsideTheEffectIdsAddsNothing) {
    writeSmallSet("39", "45");
    ASSERT_TRUE(tables().loadAll());
    for (int i = 0; i < 20; ++i) {
        const int32_t rolled = potentialRoll(1, 0);
        EXPECT_GE(rolled, 39);
        EXPECT_LE(rolled, 45);
    }
    EXPECT_EQ(potentialRoll(1, 2), 0) << "an entry outside 0 and 1";
    const std::vector<ItemAction> actions = actionsOf(3);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].values.act, findActTag("ACT_GROWTH_RESET"));
    EXPECT_EQ(actions[1].values.act, -1);

    // Reversed bounds roll between them all the same.
    writeSmallSet("2", "0");
    ASSERT_TRUE(tables().loadAll());
    const int32_t rolled = potentialRoll(1, 0);
    EXPECT_TRUE(rolled >= 0 && rolled <= 2) << rolled;
}

TEST_F(ItemStatusDataTest, ALoadStopsAtTheFirstFileItCannotRead) {
    writeSmallSet("2", "2");
    ASSERT_TRUE(tables().loadAll());
    writeTableText(kItemStatusPath, "<Root><Row eff_0=\"x\"></Root>");
    EXPECT_FALSE(tables().loadAll());
    EXPECT_EQ(tables().getItemCount(), 4);
    EXPECT_EQ(tables().getStatusCount(), 0);
    EXPECT_TRUE(actionsOf(0).empty());
}

} // namespace
