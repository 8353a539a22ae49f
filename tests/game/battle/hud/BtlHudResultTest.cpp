// The result screen's merged item rows and sub-titles, and the chain counter's records.
#include <gtest/gtest.h>

#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "LayoutDrawingSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/hud/BtlHudChain.h"
#include "battle/presentation/hud/BtlHudResult.h"
#include "data/items/ItemStatusData.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "battle/BattleProbe.h"

namespace {

// Fixture that loads a battle's HUD over the described result layouts and hands each test the
// result part and layout list 0. Tests call the part directly, then read what it wrote from the
// panes and animators, so no frame has to be drawn.
class BtlHudResultTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The descriptions go in ahead of load(), because the part, the list and the panes fetched
        // afterwards are built from them.
        btlhudtest::addResultLayouts();
        ASSERT_TRUE(drawing.setUp()) << "the list's view needs the layout system's drawing";
        makeBattle();
        battle->getHudMgr()->load();
        result = static_cast<BtlHudResult*>(battle->getHudMgr()->getPart(BTL_HUD_RESULT));
        list = battle->getHudMgr()->getLayoutList(0);
        // The row numbers in the tests rest on four slots: pair p lands in row layout 2 - p, so
        // three pairs at most have a row.
        ASSERT_EQ(list->getSlotCount(), 4);
    }
    void TearDown() override {
        ItemStatusData::releaseInstance();
        // The HUD's layouts go before the drawing, the drawing before the engine system.
        destroyGameObject(battle);
        // The base TearDown() still runs after this, so the pointer to the destroyed battle must
        // not stay behind.
        battle = nullptr;
        drawing.tearDown();
        BattleTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    ambrix::AXLayout* row(int32_t r) const { return list->getItemLayout(r); }
    // Returns the numbers of the visible sub-title panes in ascending order, so an empty vector
    // means none is shown. Layout 16 has to hold all nine panes, 00 to 08, since each one found is
    // used directly.
    std::vector<int32_t> shownSubTitles() const {
        std::vector<int32_t> shown;
        ambrix::AXLayout* layout = battle->getHudMgr()->getLayout(16);
        for (int i = 0; i < 9; ++i)
            if (layout->findPane(("ctrl_sub_title_" + btlhudtest::two(i)).c_str())->isVisible())
                shown.push_back(i);
        return shown;
    }

    testsupport::LayoutDrawing drawing;
    BtlHudResult* result = nullptr;
    ambrix::AXLayoutList* list = nullptr;
};

} // namespace

// An id keeps the place of its first appearance and later ones only raise its count, so the result
// is not sorted by id: {3, 2, 1, 2, 3} gives 3 twice, 2 twice, then 1 once.
TEST_F(BtlHudResultTest, ItemsMergeInFirstSeenOrder) {
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
    struct Case {
        std::vector<int32_t> items;
        Pairs expected;
    };
    const Case cases[] = {
        {{5, 7, 5, 5}, Pairs{{5, 3}, {7, 1}}},
        {{}, Pairs{}},
        {{9}, Pairs{{9, 1}}},
        {{3, 2, 1, 2, 3}, Pairs{{3, 2}, {2, 2}, {1, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BtlHudResult::mergeItems(c.items), c.expected);
}

TEST_F(BtlHudResultTest, RowsFillFromTheSecondToLastRowLayoutDownAndTheSubTitleFollowsThePairs) {
    battle->getHudMgr()->openPart(BTL_HUD_RESULT);
    EXPECT_FALSE(result->isPending());
    EXPECT_TRUE(BattleProbe::isResultInPlaying(*result));
    // Merges to (5, 3) and (7, 1): the first pair fills row 2, the second row 1, and row 0 is left
    // hidden.
    result->showItems({5, 7, 5, 5});
    // Four row layouts: pairs go to layouts 2, 1, 0; layout 3 is not filled.
    EXPECT_EQ(btlhudtest::paneText(row(2)->findPane("Num_itemstock0")), "3");
    // Both stock panes of a row carry the same count.
    EXPECT_EQ(btlhudtest::paneText(row(2)->findPane("Num_itemstock1")), "3");
    EXPECT_EQ(btlhudtest::paneText(row(1)->findPane("Num_itemstock0")), "1");
    EXPECT_TRUE(row(2)->findPane("Null_itemmenu_SL")->isVisible());
    EXPECT_FALSE(row(0)->findPane("Null_itemmenu_SL")->isVisible()) << "no third pair";
    EXPECT_FALSE(row(2)->findPane("itm_slot_on")->isVisible());
    EXPECT_TRUE(row(1)->findAnimator("Tag_itemget_slot_in")->isPlaying());
    EXPECT_EQ(shownSubTitles(), std::vector<int32_t>{1});

    // More pairs than rows: the rows that exist are filled and the sub-title still follows.
    result->showItems({1, 2, 3, 4, 5});
    // Row 0 holds the third pair, item 3 once. Items 4 and 5 find no row, yet they still count for
    // the sub-title: five pairs minus one gives 4.
    EXPECT_EQ(btlhudtest::paneText(row(0)->findPane("Num_itemstock0")), "1");
    EXPECT_EQ(shownSubTitles(), std::vector<int32_t>{4});
    // Ten different items would need sub-title 9, past the last pane 08, so the previous one is
    // hidden and nothing replaces it.
    result->showItems({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_TRUE(shownSubTitles().empty()) << "none above nine";
    result->hideSubTitles();
    EXPECT_TRUE(shownSubTitles().empty());
}

TEST_F(BtlHudResultTest, NoItemsShowsOneRowWithoutNumbersOrIcon) {
    // An empty list still uses row 2, the row the first pair would take, and sub-title 0, the same
    // number a single pair gives.
    result->showItems({});
    EXPECT_TRUE(row(2)->findPane("Null_itemmenu_SL")->isVisible());
    EXPECT_FALSE(row(2)->findPane("Num_itemstock0")->isVisible());
    EXPECT_FALSE(row(2)->findPane("Num_itemstock1")->isVisible());
    EXPECT_FALSE(row(2)->findPane("Tex_item_icon0")->isVisible());
    EXPECT_TRUE(row(2)->findAnimator("Tag_itemget_slot_in")->isPlaying());
    EXPECT_EQ(shownSubTitles(), std::vector<int32_t>{0});
    // The list layout is shown only while the screen is open.
    battle->getHudMgr()->openPart(BTL_HUD_RESULT);
    EXPECT_TRUE(battle->getHudMgr()->getLayout(18)->isReady());
    battle->getHudMgr()->closePart(BTL_HUD_RESULT);
    EXPECT_FALSE(battle->getHudMgr()->getLayout(18)->isReady());
}

TEST_F(BtlHudResultTest, TheChainCountsPartyHitsOnMonstersAndItsRecordsOnlyGrow) {
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* other = addParty(1, 1, 10);
    BtlChara* monster = addMonster(5);
    BtlHudChain* chain = battle->getHudMgr()->getChain();
    // The arguments are attacker, target and damage. These three calls cover a monster hitting a
    // member, a member hitting a member and a hit without an attacker; none may start a chain.
    chain->addHit(monster, member, 50);
    chain->addHit(member, other, 50);
    chain->addHit(nullptr, monster, 50);
    EXPECT_EQ(chain->getChainHits(), 0) << "only a party member's hit on a monster counts";
    chain->addHit(member, monster, 30);
    chain->addHit(other, monster, 20);
    EXPECT_EQ(chain->getChainHits(), 2);
    EXPECT_EQ(chain->getLastAttacker(), other);
    // The records are kept in battle variables: two hits, and 30 + 20 = 50 damage.
    EXPECT_EQ(battle->getBattleVar(BtlHudChain::kBestCountValue), 2);
    EXPECT_EQ(battle->getBattleVar(BtlHudChain::kBestDamageValue), 50);
    chain->resetChain();
    EXPECT_EQ(chain->getChainHits(), 0);
    EXPECT_EQ(chain->getMonsterDamage(), 50) << "kept across chains";
    chain->addHit(member, monster, 10);
    // The new chain stands at one hit and 10 damage, below both records, so neither is
    // overwritten. The total of 60 does not raise the damage record either, which shows that the
    // record measures a single chain.
    EXPECT_EQ(battle->getBattleVar(BtlHudChain::kBestCountValue), 2);
    EXPECT_EQ(battle->getBattleVar(BtlHudChain::kBestDamageValue), 50);
    EXPECT_EQ(chain->getMonsterDamage(), 60);
}
