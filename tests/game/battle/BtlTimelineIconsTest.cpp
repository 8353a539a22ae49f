// The turn-order bar's cards: where a wait puts an icon, the card pool and its kinds, the icon
// command queue, the intro's delays and the order numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "DemoArt.h"
#include "DemoDataTables.h"
#include "DemoTables.h"
#include "LayoutFromDescription.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "battle/model/chara/BtlFormula.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "battle/presentation/hud/BtlHudChain.h"
#include "battle/presentation/hud/BtlHudTurn.h"
#include "core/rules/SkillQueries.h"
#include "data/battle/SkillData.h"
#include "data/screens/LayoutList.h"
#include "screenlayout/PaneBase.h"

namespace {

class BtlTimelineIconsTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        layoutfile::LayoutDescription basic;
        basic.panes = {{"Root_basic", 0, false},        {"Root_timeline", 0, false},      {"Obj_timeflag_ko", 0, false},
                       {"Obj_btl_ech", 0, false},       {"tml_pl_1_0003", 0, false},      {"tml_pr_1_0003", 0, false},
                       {"tml_center_b", 0, false},      {"Null_timeflag_pc00", 0, false}, {"Null_timeflag_pc01", 0, false},
                       {"Null_timeflag_pc02", 0, false}, {"Null_timeflag_monster", 0, false},
                       {"Null_timeflag_skill", 0, false}, {"Obj_btl_arrow_a", 0, false}};
        btlhudtest::addLayout(BtlHudMgr::kBasicLayout, basic);
        makeBattle();
        battle->getHudMgr()->load();
        layout = battle->getHudMgr()->getLayout(BtlHudMgr::kBasicLayout);
        ASSERT_NE(layout, nullptr);
        place("tml_pl_1_0003", 100.5f, 0.0f);
        place("tml_pr_1_0003", 900.0f, 0.0f);
        place("tml_center_b", 500.0f, 40.7f);
        timeline = battle->getTimeline();
        timeline->bindHud(static_cast<BtlHudTurn*>(battle->getHudMgr()->getPart(BTL_HUD_TURN)), layout);
    }
    void TearDown() override {
        BattleTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    void place(const char* pane, float x, float y) {
        vxgl::scl::S_FLOAT_VECTOR4 at;
        at.x = x;
        at.y = y;
        layout->findPane(pane)->setPosition(at);
    }
    // n entries put in use by hand, with waits 1000, 2000, ...
    std::vector<BtlTimelineEntry*> useEntries(int32_t n) {
        timeline->build(&charas());
        std::vector<BtlTimelineEntry*> used;
        for (int32_t i = 0; i < n; ++i) {
            BtlTimelineEntry* entry = timeline->getEntries()[size_t(i)];
            entry->iconId = 0;
            entry->wait = float(1000 * (i + 1));
            used.push_back(entry);
        }
        return used;
    }

    ambrix::AXLayout* layout = nullptr;
    BtlTimeline* timeline = nullptr;
};

} // namespace

TEST_F(BtlTimelineIconsTest, AWaitPutsTheIconBetweenTheCentreAndItsSidesEnd) {
    struct Case {
        float wait;
        bool party;
        float x;
    };
    const Case cases[] = {
        {0.0f, true, 500.0f},    {0.0f, false, 500.0f},    {8000.0f, true, 100.0f}, {8000.0f, false, 900.0f},
        {12000.0f, true, 100.0f}, {4000.0f, true, 300.0f}, {2000.0f, false, 600.0f},
    };
    for (const Case& c : cases) {
        const Vector3 at = timeline->iconPositionOfWait(c.wait, c.party);
        EXPECT_FLOAT_EQ(at.getX(), c.x) << c.wait << (c.party ? " party" : " other");
        EXPECT_FLOAT_EQ(at.getY(), 40.0f) << "the centre's row, truncated";
        EXPECT_FLOAT_EQ(at.getZ(), 80.0f) << "the default opacity percentage";
    }
}

TEST_F(BtlTimelineIconsTest, ThePoolHoldsFiftyOneCardsAndAFourthPartyCharacterBorrowsAnOtherCard) {
    struct Kind {
        int32_t charaId;
        bool skill;
        int32_t kind;
    };
    for (const Kind& k : {Kind{0, false, 0}, Kind{2, false, 2}, Kind{3, false, 3}, Kind{-1, false, 3},
                          Kind{1, true, 4}})
        EXPECT_EQ(BtlTimeline::iconKindFor(k.charaId, k.skill), k.kind) << k.charaId;

    BtlChara* fourth = addParty(0, 0, 10);
    ASSERT_NE(fourth, nullptr);
    fourth->setCharaId(3);
    timeline->build(&charas());
    const std::vector<BtlTimelineIconSlot>& slots = timeline->getIconSlots();
    ASSERT_EQ(slots.size(), 51u);
    EXPECT_EQ(slots[3].kind, 4);
    EXPECT_EQ(slots[3].index, 3);
    EXPECT_EQ(slots[50].kind, 3);
    EXPECT_EQ(slots[50].index, 50);
    BtlTimelineEntry* entry = timeline->findEntry(fourth, false, false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->slotKind, 3);
    EXPECT_EQ(entry->slotIndex, 4) << "the first free card of kind 3";
    EXPECT_TRUE(entry->pane->isVisible());
    EXPECT_FALSE(slots[4].free);
    // A cleared entry gives its card back on the next update.
    entry->clearEntry();
    timeline->update(0.016f);
    EXPECT_FALSE(entry->hasCard());
    EXPECT_TRUE(slots[4].free);
    EXPECT_FALSE(slots[4].pane->isVisible());
}

TEST_F(BtlTimelineIconsTest, TheIntroDropsTenIconsWithinSevenTenthsOfASecond) {
    std::vector<BtlTimelineEntry*> used = useEntries(10);
    timeline->playIntro();
    for (BtlTimelineEntry* entry : used) {
        const Vector3 at = timeline->iconPosition(entry);
        EXPECT_FLOAT_EQ(entry->position.getY(), at.getY() - 150.0f) << "placed above, at once";
    }
    timeline->update(0.0f);
    std::vector<float> sleeps;
    for (BtlTimelineEntry* entry : used)
        sleeps.push_back(entry->sleep);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_NEAR(sleeps[size_t(i)], 0.07f * float(i), 1e-5f) << i;
    // The first icon falls at once and lands after 0.15 s; the last is still waiting.
    for (int32_t step = 0; step < 12; ++step)
        timeline->update(0.016f);
    const Vector3 first = timeline->iconPosition(used[0]);
    EXPECT_FLOAT_EQ(used[0]->position.getY(), first.getY());
    EXPECT_TRUE(used[0]->commands.empty());
    EXPECT_FALSE(used[9]->commands.empty());
    EXPECT_TRUE(timeline->isAnimating());
    for (int32_t step = 0; step < 60; ++step)
        timeline->update(0.016f);
    EXPECT_FALSE(timeline->isAnimating());
    EXPECT_FLOAT_EQ(used[9]->position.getY(), timeline->iconPosition(used[9]).getY());
}

TEST_F(BtlTimelineIconsTest, NonBlockingCommandsDrainInOneUpdateUpToTheNextBlockingOne) {
    BtlTimelineEntry entry(0);
    entry.queue(BtlTimelineEntry::kIconPlace, 0.0f, 10, 20);
    EXPECT_FLOAT_EQ(entry.position.getX(), 10.0f) << "queued into an empty queue: starts at once";
    entry.queue(BtlTimelineEntry::kIconAlpha, 0.0f, 50);
    entry.queue(BtlTimelineEntry::kIconMoveAtSpeed, 1.0f, 530, 20);
    entry.queue(BtlTimelineEntry::kIconWaitMove);
    entry.queue(BtlTimelineEntry::kIconPlace, 0.0f, 0, 0);
    entry.updateIcon(0.0f);
    ASSERT_EQ(entry.commands.size(), 2u) << "the wait for the move blocks";
    EXPECT_TRUE(entry.moveCurve.isPlaying());
    // 520 units take one second at the move speed.
    entry.updateIcon(0.5f);
    EXPECT_NEAR(entry.position.getX(), 270.0f, 0.5f);
    entry.updateIcon(0.5f);
    entry.updateIcon(0.0f);
    EXPECT_TRUE(entry.commands.empty());
    EXPECT_FLOAT_EQ(entry.position.getX(), 0.0f) << "the place after the move ran";
    EXPECT_FLOAT_EQ(entry.alpha, 0.5f);
}

TEST_F(BtlTimelineIconsTest, OrderNumbersCountTheInUseEntriesAndSetTheCardsDepth) {
    std::vector<BtlTimelineEntry*> used = useEntries(3);
    used[0]->wait = 5000.0f;
    timeline->update(0.0f);
    EXPECT_EQ(used[1]->shownOrderNo, 1);
    EXPECT_EQ(used[2]->shownOrderNo, 2);
    EXPECT_EQ(used[0]->shownOrderNo, 3);
    EXPECT_FLOAT_EQ(used[0]->position.getZ(), -3.0f);
    used[0]->setOrderNo(0);
    EXPECT_EQ(used[0]->shownOrderNo, 3) << "numbers below 1 are ignored";
}

TEST_F(BtlTimelineIconsTest, ThePreviewMarkerShowsOnACostPreviewAndLeavesWhenTheCardGoesBack) {
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    timeline->build(&charas());
    BtlTimelineEntry* entry = timeline->findEntry(member, false, false);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->hasCard());
    vxgl::scl::CPaneBase* arrow = layout->findPane("Obj_btl_arrow_a");
    ASSERT_NE(arrow, nullptr);
    ASSERT_FALSE(arrow->isVisible());

    timeline->previewCost(member, 500.0f);
    EXPECT_TRUE(arrow->isVisible());
    battle->getHudMgr()->update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(arrow->getPosition().x, entry->pane->getWorldPosition().x) << "the marker follows the card";

    struct Step {
        const char* what;
        bool queueCost;
        bool showPreview;
        bool shown;
    };
    const Step steps[] = {{"back with nothing queued", false, false, false},
                          {"a queued cost without the preview", true, false, false},
                          {"a queued cost with the preview", false, true, true}};
    for (const Step& step : steps) {
        if (step.queueCost)
            timeline->pushPendingCost(member, 500.0f);
        timeline->placeCharaIcon(member, step.showPreview);
        EXPECT_EQ(arrow->isVisible(), step.shown) << step.what;
    }
    timeline->dimCurrentIcon();
    EXPECT_FALSE(arrow->isVisible()) << "the acting card dims without the marker";

    // A card that follows its wait puts its done mark back in front of it.
    ASSERT_NE(entry->markPane, nullptr);
    vxgl::scl::S_FLOAT_VECTOR4 at = entry->markPane->getPosition();
    at.z = 3.0f;
    entry->markPane->setPosition(at);
    entry->followWait = true;
    entry->followIconWait(*timeline);
    EXPECT_FLOAT_EQ(entry->markPane->getPosition().z, 0.5f);
}

TEST_F(BtlTimelineIconsTest, CardsShowDoneAndDownMarksAndAJoiningCharacterFadesIn) {
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* monster = addMonster(0);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(monster, nullptr);
    timeline->build(&charas());
    timeline->update(0.0f);
    BtlTimelineEntry* entry = timeline->findEntry(member, false, false);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->markPane, nullptr);
    ASSERT_NE(entry->downPane, nullptr);
    EXPECT_FALSE(entry->markPane->isVisible());
    EXPECT_FALSE(entry->downPane->isVisible());

    // The done mark follows the character's flag, frame by frame.
    member->setFlag(BTL_FLAG_ACTION_DONE, true);
    timeline->update(0.016f);
    EXPECT_TRUE(entry->markPane->isVisible());
    member->setFlag(BTL_FLAG_ACTION_DONE, false);
    timeline->update(0.016f);
    EXPECT_FALSE(entry->markPane->isVisible());

    // A fallen member keeps its card with the down mark until it revives.
    timeline->onCharaDown(member, false);
    EXPECT_TRUE(entry->downPane->isVisible());
    EXPECT_TRUE(entry->hasCard());
    timeline->onCharaRevived(member);
    EXPECT_FALSE(entry->downPane->isVisible());

    // A character that joins takes its card at once and fades in at its place.
    BtlChara* joined = addMonster(0);
    ASSERT_NE(joined, nullptr);
    timeline->addChara(joined, 3000.0f);
    BtlTimelineEntry* joinedEntry = timeline->findEntry(joined, false, false);
    ASSERT_NE(joinedEntry, nullptr);
    ASSERT_TRUE(joinedEntry->hasCard());
    EXPECT_EQ(joinedEntry->opacity, 0) << "the appear starts transparent";
    ASSERT_FALSE(joinedEntry->commands.empty());
    EXPECT_EQ(joinedEntry->commands.back().kind, BtlTimelineEntry::kIconWaitMove);
    timeline->update(0.016f);
    EXPECT_EQ(joinedEntry->opacity, 255);
    EXPECT_FLOAT_EQ(joinedEntry->position.getX(), timeline->iconPosition(joinedEntry).getX());
}

TEST_F(BtlTimelineIconsTest, AMonsterTurnEndsThePartysChainAndAWaitChangeMovesTheCard) {
    BtlChara* member = addParty(0, 0, 999);
    BtlChara* monster = addMonster(0);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(monster, nullptr);
    timeline->build(&charas());
    timeline->update(0.0f);
    BtlHudChain* chain = battle->getHudMgr()->getChain();
    ASSERT_NE(chain, nullptr);
    chain->addHit(member, monster, 40);
    ASSERT_EQ(chain->getChainHits(), 1);

    // The member's own turn keeps the chain; the monster's ends it.
    ASSERT_TRUE(timeline->advance(1.0f));
    ASSERT_EQ(charas().getTurnChara(), member);
    battle->deliverBattleEvents();
    EXPECT_EQ(chain->getChainHits(), 1);
    timeline->findEntry(member, false, false)->setWait(8000.0f);
    bool monsterTurn = false;
    for (int32_t step = 0; step < 20 && !monsterTurn; ++step)
        monsterTurn = timeline->advance(1.0f) && charas().getTurnChara() == monster;
    ASSERT_TRUE(monsterTurn);
    battle->deliverBattleEvents();
    EXPECT_EQ(chain->getChainHits(), 0);
    EXPECT_EQ(chain->getMonsterDamage(), 40);

    // Outside the wait for a turn the card moves only by command: a delay sends it to its new place.
    timeline->update(0.0f);
    BtlTimelineEntry* entry = timeline->findEntry(member, false, false);
    entry->commands.clear();
    timeline->delayChara(member, 2000.0f);
    ASSERT_FALSE(entry->commands.empty());
    EXPECT_EQ(entry->commands.front().kind, BtlTimelineEntry::kIconMoveAtSpeed);
    EXPECT_EQ(entry->commands.front().a, int32_t(timeline->iconPosition(entry).getX()));
}

namespace {

// The battle's bar on the demo set's own basic layout: one party member and one monster.
class BtlTimelineDemoLayoutTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        const auto& layouts = demodata::hudLayoutDescriptions();
        const auto basic = std::find_if(layouts.begin(), layouts.end(), [](const auto& entry) {
            return entry.first == BtlHudMgr::getLayoutName(BtlHudMgr::kBasicLayout);
        });
        ASSERT_NE(basic, layouts.end());
        btlhudtest::addLayout(BtlHudMgr::kBasicLayout, basic->second);
        // The lists that name the order numbers' and the monsters' icons' pictures.
        ASSERT_TRUE(writeDemoLayoutLists(demoSink()));
        ASSERT_TRUE(LayoutList::getInstance()->load());
        makeBattle();
        member = addParty(0, 0, 999);
        monster = addMonster(0);
        ASSERT_NE(member, nullptr);
        ASSERT_NE(monster, nullptr);
        battle->getHudMgr()->load();
        layout = battle->getHudMgr()->getLayout(BtlHudMgr::kBasicLayout);
        turn = static_cast<BtlHudTurn*>(battle->getHudMgr()->getPart(BTL_HUD_TURN));
        ASSERT_NE(layout, nullptr);
        ASSERT_NE(turn, nullptr);
        timeline = battle->getTimeline();
        timeline->build(&charas());
        turn->open(battle->getHudMgr());
    }
    void TearDown() override {
        BattleTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    void step() {
        timeline->update(1.0f / 60.0f);
        battle->getHudMgr()->update(1.0f / 60.0f);
    }
    // Shown on the screen: the pane and every pane above it visible.
    static bool drawn(const vxgl::scl::CPaneBase* pane) {
        for (; pane != nullptr; pane = pane->getParent())
            if (!pane->isVisible())
                return false;
        return true;
    }

    BtlChara* member = nullptr;
    BtlChara* monster = nullptr;
    ambrix::AXLayout* layout = nullptr;
    BtlHudTurn* turn = nullptr;
    BtlTimeline* timeline = nullptr;
};

} // namespace

TEST_F(BtlTimelineDemoLayoutTest, CardsStandOnTheBarWithTheirNumbersAndTheArrowAndNextPlateFollowTheFirst) {
    step();
    BtlTimelineEntry* first = timeline->findEntry(member, false, false);
    BtlTimelineEntry* second = timeline->findEntry(monster, false, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(first->hasCard());
    ASSERT_TRUE(second->hasCard());

    // The bar: the party's end left of the middle, the others' end right of it, on one row.
    vxgl::scl::CPaneBase* centre = layout->findPane("tml_center_b");
    ASSERT_NE(centre, nullptr);
    const float row = centre->getWorldPosition().y;
    EXPECT_LT(layout->findPane("tml_pl_1_0003")->getWorldPosition().x, centre->getWorldPosition().x);
    EXPECT_GT(layout->findPane("tml_pr_1_0003")->getWorldPosition().x, centre->getWorldPosition().x);
    EXPECT_TRUE(drawn(centre));

    // Each card is drawn where its wait puts it on the bar, the member's on the party's side of the middle,
    // the monster's on the other; the monster's card shows the monster's icon over its plate.
    for (BtlTimelineEntry* entry : {first, second}) {
        EXPECT_TRUE(drawn(entry->pane));
        EXPECT_FLOAT_EQ(entry->pane->getWorldPosition().x, timeline->iconPosition(entry).getX());
        EXPECT_FLOAT_EQ(entry->pane->getWorldPosition().y, row);
    }
    EXPECT_LT(first->pane->getWorldPosition().x, centre->getWorldPosition().x);
    EXPECT_GT(second->pane->getWorldPosition().x, centre->getWorldPosition().x);
    vxgl::scl::CPaneBase* icon = layout->findPane("Prg_Card_04_Tex_btl_timeflag_enemy");
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(btlhud::getStageTexture(icon, 1), nullptr);
    EXPECT_NE(btlhud::getStageTexture(icon, 1), btlhud::getStageTexture(icon, 0));

    // The order numbers, 1 and 2, on the cards' number pictures.
    const struct {
        BtlTimelineEntry* entry;
        const char* number;
    } numbers[] = {{first, "tex_btl_num_timeflag_01"}, {second, "tex_btl_num_timeflag_02"}};
    for (const auto& n : numbers) {
        ASSERT_NE(n.entry->numberPane, nullptr);
        EXPECT_TRUE(drawn(n.entry->numberPane));
        ASSERT_NE(layout->findTexture(n.number), nullptr) << n.number;
        EXPECT_EQ(btlhud::getStageTexture(n.entry->numberPane, 0), layout->findTexture(n.number)) << n.number;
    }

    // The party's "next" plate stands behind the first card; the monsters' stays hidden.
    vxgl::scl::CPaneBase* plate = turn->getPartyNextMarker();
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(drawn(plate));
    EXPECT_FALSE(drawn(turn->getMonsterNextMarker()));
    EXPECT_FLOAT_EQ(plate->getWorldPosition().x, first->pane->getWorldPosition().x);
    EXPECT_GT(plate->getPosition().z, first->pane->getPosition().z);

    // A cost preview shows the arrow above the previewed card, and it goes along with the card.
    vxgl::scl::CPaneBase* arrow = turn->getArrowPane();
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(drawn(arrow));
    timeline->previewCost(member, 4000.0f);
    for (int32_t frame = 0; frame < 60; ++frame)
        step();
    EXPECT_TRUE(drawn(arrow));
    EXPECT_FLOAT_EQ(arrow->getWorldPosition().x, first->pane->getWorldPosition().x);
    EXPECT_GT(arrow->getWorldPosition().y, row + 36.0f) << "above the card, clear of it";
    EXPECT_FLOAT_EQ(first->pane->getWorldPosition().x, timeline->iconPositionOfWait(4000.0f, true).getX());
}

// After an action its card goes back from the middle by the action's wait. Every demo skill's
// wait, even for the fastest character, puts the card at least a card's width clear of the middle,
// where the next actor's card (drawn on top) stands: with waits of a few dozen units the game's
// floor of 500 left the card half under the next one, and two monsters' cards wholly under it.
TEST_F(BtlTimelineDemoLayoutTest, EveryDemoSkillsWaitMovesTheActorsCardClearOfTheNextOne) {
    ASSERT_TRUE(writeDemoSkillTable(demoSink()));
    ASSERT_TRUE(SkillData::getInstance()->loadAll());
    const float centre = layout->findPane("tml_center_b")->getWorldPosition().x;
    for (const char* card : {"Null_timeflag_pc00", "Null_timeflag_monster"}) {
        const vxgl::scl::CPaneBase* pane = layout->findPane(card);
        ASSERT_NE(pane, nullptr) << card;
        const float width = float(pane->getSize()[0]);
        ASSERT_GT(width, 0.0f) << card;
        const int32_t count = SkillData::getInstance()->getCount();
        ASSERT_GT(count, 30);
        for (int32_t id = 0; id < count; ++id) {
            const float wait = btlformula::speedScaledWait(float(getSkillWaitTime(id)), 999);
            for (bool party : {true, false}) {
                const float x = timeline->iconPositionOfWait(wait, party).getX();
                EXPECT_GE(std::abs(x - centre), width) << card << ", skill " << id << ", wait " << wait;
            }
        }
    }
}

// The numbers count the cards in use, so a full timeline shows every number up to its card count:
// each has a picture of its own in the battle's layout, two-digit ones included.
TEST_F(BtlTimelineDemoLayoutTest, EveryOrderNumberAFullTimelineCanShowHasItsOwnPicture) {
    step();
    const int32_t cards = int32_t(timeline->getIconSlots().size());
    ASSERT_GE(cards, 51);
    std::set<const void*> pictures;
    for (int32_t n = 1; n <= cards; ++n) {
        vxgl::scl::prvt::S_LAYOUT_TEXELEM* picture = btlhud::findListTexture(layout, "battle_number_timeflag", n);
        ASSERT_NE(picture, nullptr) << n;
        pictures.insert(picture);
    }
    EXPECT_EQ(int32_t(pictures.size()), cards);
    // A two-digit number is drawn as such, not as its last digit.
    demodata::art::Canvas twelve, two;
    std::string error;
    ASSERT_TRUE(demodata::art::layoutPicture("tex_btl_num_timeflag_12", &twelve, &error)) << error;
    ASSERT_TRUE(demodata::art::layoutPicture("tex_btl_num_timeflag_02", &two, &error)) << error;
    EXPECT_NE(twelve.rgba(), two.rgba());

    BtlTimelineEntry* first = timeline->findEntry(member, false, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->numberPane, nullptr);
    first->setOrderNo(12);
    EXPECT_EQ(btlhud::getStageTexture(first->numberPane, 0), layout->findTexture("tex_btl_num_timeflag_12"));
}

// The "next" plate frames the first card in every drawn frame. The turn wait starts the intro
// after the HUD's update (its state runs last in the battle's frame), so the cards drop below the
// bar between two updates; the plate, placed after the layouts had computed where their panes are
// drawn, was drawn one frame behind its card: an empty frame on the bar, then under it as the card
// rose (at the software device's 7 frames a second a whole card's height behind).
TEST_F(BtlTimelineDemoLayoutTest, TheNextPlateFramesTheFirstCardInEveryDrawnFrameOfTheIntro) {
    step();
    BtlTimelineEntry* first = timeline->findEntry(member, false, false);
    ASSERT_NE(first, nullptr);
    vxgl::scl::CPaneBase* plate = turn->getPartyNextMarker();
    ASSERT_NE(plate, nullptr);
    // Where the layout draws a pane: the world matrix its update computed.
    const auto drawnAt = [](const vxgl::scl::CPaneBase* pane) {
        const Matrix4* world = pane->getWorldMatrix();
        return world != nullptr ? std::pair(world->at(3, 0), world->at(3, 1)) : std::pair(0.0f, 0.0f);
    };
    for (float dt : {1.0f / 60.0f, 0.14f}) {
        timeline->update(dt);
        battle->getHudMgr()->update(dt);
        timeline->playIntro();
        for (int32_t frame = 0; frame < 20; ++frame) {
            timeline->update(dt);
            battle->getHudMgr()->update(dt);
            EXPECT_FLOAT_EQ(drawnAt(plate).first, drawnAt(first->pane).first) << dt << " " << frame;
            EXPECT_FLOAT_EQ(drawnAt(plate).second, drawnAt(first->pane).second) << dt << " " << frame;
        }
    }
}
