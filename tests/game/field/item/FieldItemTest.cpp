// The item states: items go to the stock, which clamps, while the caller's obtained list keeps the
// counts asked for; the item log shows the obtained list; prizes are registered only once the
// hand-over reports them obtained; a selection with nothing to offer shows its message and ends.
#include "field/FieldProbe.h"
#include "../../core/GameModeTestSupport.h"

#include <vector>

#include "ambrix/layout/AXLayoutSystem.h"
#include "core/savescreen/SaveMessageBalloon.h"
#include "core/dialog/SystemMessage.h"
#include "MenuDataTables.h"
#include "data/items/ItemStatusData.h"
#include "data/items/ItemTagTable.h"
#include "data/tags/TagForwarders.h"
#include "data/text/TextDataXml.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/hud/FMItemLog.h"
#include "field/states/FMStateCore.h"
#include "field/item/FMStateGetItem.h"
#include "field/item/FMStateGetPrizeItem.h"
#include "field/item/FMStateSelectItem.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"

namespace {

// Drives the item states through a real state stack, one fixed frame at a time, and reads back
// what they leave in the save sections, the item log and the caller's own variables. A request
// puts its state in front at once, updates carry it on, and runOut counts the updates until the
// base state is current again. The stock, the knowledge and the item table are reached through
// statics, so the fixture clears them around each test. The later tests also call the candidate
// filter directly and check the characters a selection reaches.
constexpr float kItemFrame = 1.0f / 60.0f;

// The state under the item states, standing in for free movement.
class ItemBaseState final : public FMIState {
public:
    // runOut takes id 0 to mean that nothing is left above the base, so a state under test must
    // not use that id.
    void initialize() override { setStateId(0); }
};

class FieldItemTest : public modetest::GameModeTest {
protected:
    void SetUp() override {
        modetest::GameModeTest::SetUp();
        UserDataItem::reset();
        UserDataKnowledge::reset();
        states = std::make_unique<FMStateCore>();
        states->pushState(createGameObject<ItemBaseState>());
        // The states are never given this log, yet their entries turn up in it, so it has to exist
        // before a hand-over runs.
        log = std::make_unique<FMItemLog>();
    }
    void TearDown() override {
        // A test that stops early can leave states on the stack; they go first, while the log and
        // the tables still exist. Resetting again after a test has already dropped them does
        // nothing.
        states.reset();
        log.reset();
        // Otherwise a table parsed by one test would still be loaded for the next.
        ItemStatusData::releaseInstance();
        // The message and its balloon made the message table, the text table and the layout
        // system in the test heaps.
        SystemMessage::releaseInstance();
        TextDataXml::releaseInstance();
        ambrix::AXLayoutSystem::destroyInstance();
        UserDataItem::reset();
        UserDataKnowledge::reset();
        // The base fixture comes down last, after the objects made in its heaps have been
        // released.
        modetest::GameModeTest::TearDown();
    }
    // Updates until only the base state is left; the updates taken (at most 20).
    int runOut() {
        // The id is read after the update, so the smallest answer is 1, even when the base state
        // was already current.
        for (int i = 1; i <= 20; ++i) {
            states->update(kItemFrame);
            if (states->getCurrentStateId() == 0)
                return i;
        }
        // A state that never ends gives -1 instead of hanging the run; a caller that ignores the
        // answer will not notice.
        return -1;
    }

    std::unique_ptr<FMStateCore> states;
    std::unique_ptr<FMItemLog> log;
};

TEST_F(FieldItemTest, ItemsReachTheClampedStockWhileTheObtainedListKeepsTheAskedCounts) {
    // Two ways into the clamp at 99: item 5 goes from 98 by 3 to 101, and item 7 from 0 by 120.
    UserDataItem::setCount(5, 98);
    // The entry already held stays at index 0 and the three requested items follow at 1 to 3,
    // which shows that the hand-over appends.
    FMItemList obtained = {{2, 1}};
    bool obtainedFlag = false;
    bool second = false;
    ASSERT_TRUE(states->requestGetItem({{5, 3}, {7, 120}, {400, 2}}, &obtained, &obtainedFlag, &second));
    EXPECT_EQ(states->getCurrentStateId(), FMStateGetItem::kStateId);
    EXPECT_EQ(runOut(), 3) << "no input: done on the third update";

    EXPECT_EQ(UserDataItem::getCount(5), 99);
    EXPECT_EQ(UserDataItem::getCount(7), 99);
    EXPECT_EQ(UserDataKnowledge::getItemLevel(7), FMStateGetItem::kItemKnowledge);
    ASSERT_EQ(obtained.size(), 4u);
    EXPECT_EQ(obtained[1].count, 3);
    EXPECT_EQ(obtained[2].count, 120) << "the list keeps what was asked";
    EXPECT_EQ(obtained[3].itemId, 400) << "an id outside the table reaches no stock but stays listed";
    EXPECT_TRUE(obtainedFlag);
    EXPECT_FALSE(second) << "never written";
    ASSERT_EQ(log->entries().size(), 4u) << "the whole obtained list goes to the log";
    EXPECT_EQ(log->entries()[0].itemId, 2);
}

TEST_F(FieldItemTest, AnEmptyHandOverStillReportsObtainedAndShowsOnlyWhatTheCallerHeld) {
    FMItemList obtained;
    bool obtainedFlag = false;
    ASSERT_TRUE(states->requestGetItem({}, &obtained, &obtainedFlag, nullptr));
    runOut();
    EXPECT_TRUE(obtainedFlag);
    EXPECT_TRUE(obtained.empty());
    EXPECT_TRUE(log->entries().empty());
    ASSERT_TRUE(states->requestGetItem({{3, 1}}, nullptr, nullptr, nullptr)) << "no caller list";
    runOut();
    EXPECT_EQ(UserDataItem::getCount(3), 1);
}

TEST_F(FieldItemTest, PrizesAreRegisteredAfterTheHandOverWithoutEnteringTheStock) {
    ASSERT_TRUE(states->requestGetPrizeItem());
    auto* prize = static_cast<FMStateGetPrizeItem*>(states->getFrontState());
    // The prize goes straight into the waiting state and must be there before the first update,
    // which already starts the hand-over.
    prize->getPrizes().push_back({9, 1});
    states->update(kItemFrame);
    EXPECT_EQ(states->getCurrentStateId(), FMStateGetItem::kStateId) << "the hand-over stands in front";
    // One update was spent above, so the whole run takes seven: the hand-over has to finish and
    // the prize state has to end after it.
    EXPECT_EQ(runOut(), 6);
    EXPECT_EQ(UserDataKnowledge::getItemLevel(9), FMStateGetPrizeItem::kPrizeKnowledge);
    EXPECT_EQ(UserDataItem::getCount(9), 0);
    ASSERT_EQ(log->entries().size(), 1u);
}

TEST_F(FieldItemTest, ASelectionWithNothingToOfferShowsItsMessageAndLeavesTheResult) {
    // The 4 is there beforehand so that a result left alone can be told from one that was cleared.
    std::vector<int32_t> result = {4};
    FMSelectItemRequest request;
    request.emptyMessage = 12;
    ASSERT_TRUE(states->requestSelectItem(&result, request));
    auto* select = static_cast<FMStateSelectItem*>(states->getFrontState());
    EXPECT_EQ(select->getMode(), FMStateSelectItem::MODE_MESSAGE);
    for (int i = 0; i < 5; ++i)
        states->update(kItemFrame);
    EXPECT_EQ(states->getCurrentStateId(), FMStateSelectItem::kStateId) << "the message waits for the player";
    // Closing the balloon stands in for the player's answer; without it the state would stay in
    // front and runOut would give -1.
    select->getMessage()->balloon().startClose();
    EXPECT_GT(runOut(), 0);
    EXPECT_EQ(result, (std::vector<int32_t>{4}));
}

TEST_F(FieldItemTest, CategoryTwentyNineIsNeverOfferedWhateverTheFilter) {
    // The categories come from the item table's first category; item 40 lies past the short
    // table's records (category -1).
    ItemTagTable::install();
    // Twenty-six rows make records 0 to 25, so item 25 sits on the last one.
    std::vector<ItemTableRow> rows(26);
    for (const auto& [item, category] : {std::pair{5, 29}, std::pair{12, 3}, std::pair{25, 4}})
        rows[size_t(item)].categories[0] = ItemTagTable::categoryName(category);
    const std::string text = itemTableXml(rows).text();
    ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(text.data(), text.size()));
    setItemTagLookups({});
    struct Case {
        int32_t filter;
        std::vector<int32_t> expected;
    };
    // With -1 nothing is filtered by category and item 40 stays, but item 5 still drops out.
    // Asking for 29 itself gives an empty list, not item 5.
    for (const Case& c : {Case{-1, {12, 25, 40}}, Case{3, {12}}, Case{29, {}}}) {
        // The filter edits the list in place, so each case starts from a fresh one.
        std::vector<int32_t> items = {5, 12, 25, 40};
        FMStateSelectItem::filterCandidates(items, c.filter);
        EXPECT_EQ(items, c.expected) << c.filter;
    }
}

class ChatterBrain final : public FMBrainBase {
public:
    // Counting, rather than setting a flag, lets the test tell one call from repeated ones.
    void stopChatter() override { ++stops; }
    int stops = 0;
};

TEST_F(FieldItemTest, ASelectionSilencesTheChatterOfEveryCharacter) {
    FMCharacterCore characters;
    FMGlobal::setCharacterCore(&characters);
    FMICharacter npcs[2] = {FMICharacter{5, 300}, FMICharacter{6, 301}};
    ChatterBrain brains[2];
    for (int i = 0; i < 2; ++i) {
        FieldProbe::setBrain(npcs[i], &brains[i]);
        FieldProbe::addNpc(characters, &npcs[i]);
    }
    std::vector<int32_t> result;
    ASSERT_TRUE(states->requestSelectItem(&result, FMSelectItemRequest{}));
    // No update has run yet, so the silencing happens within the request itself, once for each
    // brain.
    EXPECT_EQ(brains[0].stops, 1);
    EXPECT_EQ(brains[1].stops, 1);
    // The selection was given the address of the local result, so it is dropped here and not left
    // for TearDown, when that list is gone.
    states.reset();
    // The brains are declared after the characters and so are destroyed before them; unhooking
    // them keeps a character from holding a dead brain.
    for (FMICharacter& npc : npcs) {
        characters.remove(&npc);
        FieldProbe::setBrain(npc, nullptr);
    }
    // The character core is a local, so the global pointer must not outlive this test.
    FMGlobal::setCharacterCore(nullptr);
}

} // namespace
