// Gimmick behaviours: the button behaviour with its pad button and caption, the item-use behaviour
// and the wand behaviour's hit window, item count and hit.
#include <memory>
#include <vector>

#include "GimmickTestSupport.h"
#include "InputTestSupport.h"
#include "data/text/TextDataXml.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaDataTable.h"
#include "field/gimmick/FMGimmickBehaviorNormal.h"
#include "field/gimmick/FMGimmickBehaviorReactHaveItem.h"
#include "field/gimmick/FMGimmickBehaviorSelectItem.h"
#include "field/gimmick/FMGimmickBehaviorWandAction.h"
#include "field/gimmick/FMIGimmickObject.h"

namespace {

using gimmicktest::record;
using gimmicktest::TestPlayerQueries;

// The type number picks the behaviours a gimmick gets from initialize(): the tests below expect
// the button behaviour for 9 and 10, the item choice for 29, and no wait for a button for 1.
constexpr int32_t kBehaviorMixType = 9;
constexpr int32_t kBehaviorShopType = 10;
constexpr int32_t kBehaviorDoorType = 1;
constexpr int32_t kBehaviorDeliveryType = 29;

// A gimmick with its own caption and a count of items left, as the gathering classes have.
class CountedGimmick final : public FMGimmickBase {
public:
    using FMGimmickBase::FMGimmickBase;
    // Ignores the index, so a caption of 0x400040 shows that the behaviour asked its gimmick; type
    // 10 shows the shop caption instead.
    int32_t getActionTextId(int32_t) const override { return 0x400040; }
    int32_t getItemCount() const override { return items; }
    int32_t items = 0;
};

// The visual of a gimmick with a character on it.
class CharacterObject final : public FMIGimmickObject {
public:
    // The character is borrowed: it may be null, is not deleted here, and must outlive this
    // object.
    explicit CharacterObject(FMICharacter* character) : m_character(character) {}
    FMICharacter* getCharacter() const override { return m_character; }
    void setBusy(bool busy) override { m_busy = busy; }
    bool isBusy() const override { return m_busy; }

private:
    FMICharacter* m_character;
    bool m_busy = false;
};

// The object maker is a plain function with no room for a test's own data, so the character
// reaches it through this global. Set it before make(); TearDown clears it because it points at a
// local of the finished test.
FMICharacter* g_behaviorCharacter = nullptr;
FMIGimmickObject* makeCharacterObject(FMGimmickBase&, int32_t) { return new CharacterObject(g_behaviorCharacter); }

// Flat pairs of character id and value: one hit on character 33 with value 0 appends 33, 0.
std::vector<int32_t> g_wandHits;
void recordWandHit(int32_t charaId, int32_t value) {
    g_wandHits.push_back(charaId);
    g_wandHits.push_back(value);
}

// Runs on the input layer fixture so that button presses go through real key events, and replaces
// the player's state with answers the tests set by hand in queries.
class FMGimmickBehaviorTest : public inputtest::InputLayerTest {
protected:
    void SetUp() override {
        InputLayerTest::SetUp();
        FMGlobal::clear();
        FMGimmickPlayer::setQueries(&queries);
        bindKey("CROSS", "ENTER");  // the key bound as CROSS decides (logical button 1)
        start();
        m_player = std::make_unique<FMICharacter>(1, -1, 0, 0);
        FMGlobal::setPlayer(m_player.get());
        g_wandHits.clear();
    }
    // The global pointers are cleared before the things they point at go: the player is reset only
    // after FMGlobal::clear(). The base class comes last, since the two tables must be released
    // while its heaps still exist.
    void TearDown() override {
        FMGimmickBehaviorWandAction::setHitEffect(nullptr);
        FMGimmickBase::setObjectMakers({});
        FMGimmickPlayer::setQueries(nullptr);
        FMGlobal::clear();
        m_player.reset();
        g_behaviorCharacter = nullptr;
        // A model made the character data table and the captions the text table; both live in
        // this fixture's heaps.
        CharaDataTable::destroy();
        TextDataXml::releaseInstance();
        InputLayerTest::TearDown();
    }
    // Works on a copy, so the caller's record keeps its own type, and the type argument replaces
    // whatever the record held. Object makers have to be set before this call, as the gimmick
    // comes back already initialized.
    std::unique_ptr<CountedGimmick> make(int32_t type, const FMGimmickProperty& base = record(0, Vector3(0.0f))) {
        FMGimmickProperty r = base;
        r.gimmickTypeTag = type;
        auto g = std::make_unique<CountedGimmick>(0, 0, new FMGimmickProperty(r));
        g->initialize();
        return g;
    }

    TestPlayerQueries queries;
    std::unique_ptr<FMICharacter> m_player;
};

TEST_F(FMGimmickBehaviorTest, TheButtonFiresOnANewPressWithItsCaption) {
    auto mix = make(kBehaviorMixType);
    ASSERT_EQ(mix->getBehaviors().size(), 1u);
    auto* normal = dynamic_cast<FMGimmickBehaviorNormal*>(mix->getBehaviors()[0]);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->getCaption(), 0x400040) << "the gimmick's own caption";
    EXPECT_EQ(make(kBehaviorShopType)->getBehaviors().size(), 1u);
    // The temporary gimmick lives until the end of the whole expression, just long enough for
    // getCaption(). A behaviour pointer kept from it would dangle afterwards.
    EXPECT_EQ(static_cast<FMGimmickBehaviorNormal*>(make(kBehaviorShopType)->getBehaviors()[0])->getCaption(),
              FMGimmickBehaviorNormal::kShopCaptionTextId);

    EXPECT_FALSE(mix->checkBehaviors(kNoFrontFieldState)) << "no button pressed";
    key(platform::kKeyEnter, true);
    ASSERT_TRUE(mix->checkBehaviors(kNoFrontFieldState));
    // Both start at -1, so the zeros below must have been written by takeExecRequest().
    int32_t kind = -1;
    int32_t index = -1;
    mix->takeExecRequest(kind, index);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(index, 0);
    // Another input step without a key release turns the new press into a held button.
    ambrix::updateInput();
    EXPECT_FALSE(mix->checkBehaviors(kNoFrontFieldState)) << "a held button fires once";

    // The refusal is tested first because a successful canUse() wipes the item: 5 survives the
    // check in the air and becomes -1 on the ground.
    mix->setUseItemId(5);
    queries.inAir = true;
    EXPECT_FALSE(normal->canUse());
    EXPECT_EQ(mix->getUseItemId(), 5);
    queries.inAir = false;
    EXPECT_TRUE(normal->canUse());
    EXPECT_EQ(mix->getUseItemId(), -1) << "a usable button clears the chosen item";

    // The key is let go so that the door's success cannot come from the button.
    key(platform::kKeyEnter, false);
    auto door = make(kBehaviorDoorType);
    EXPECT_TRUE(door->checkBehaviors(kNoFrontFieldState)) << "no button for a gimmick reached at once";
}

TEST_F(FMGimmickBehaviorTest, TheChosenItemFiresOnceAndAnEmptyChoiceNever) {
    auto delivery = make(kBehaviorDeliveryType);
    ASSERT_EQ(delivery->getBehaviors().size(), 1u);
    auto* select = dynamic_cast<FMGimmickBehaviorSelectItem*>(delivery->getBehaviors()[0]);
    ASSERT_NE(select, nullptr);
    EXPECT_FALSE(select->getFlag());

    // The first entry decides: with -1 in front, the 120 behind it is not used and both entries
    // remain.
    select->getResults() = {-1, 120};
    EXPECT_FALSE(delivery->checkBehaviors(kNoFrontFieldState));
    EXPECT_EQ(select->getResults().size(), 2u) << "a choice that starts with -1 is kept";

    // The first entry, 120, becomes the gimmick's item and the whole list is emptied, 121
    // included. That is why the second check below finds nothing to fire.
    select->getResults() = {120, 121};
    ASSERT_TRUE(delivery->checkBehaviors(kNoFrontFieldState));
    EXPECT_EQ(delivery->getUseItemId(), 120);
    EXPECT_TRUE(select->getResults().empty());
    int32_t kind = -1;
    int32_t index = -1;
    delivery->takeExecRequest(kind, index);
    EXPECT_EQ(kind, 4);
    EXPECT_FALSE(delivery->checkBehaviors(kNoFrontFieldState));
}

// The front field state is handed down: a behaviour waits while its own screen is in front, keeps
// what it holds, and fires once another state is in front.
TEST_F(FMGimmickBehaviorTest, ABehaviourWaitsWhileItsOwnScreenIsInFront) {
    auto delivery = make(kBehaviorDeliveryType);
    auto* select = dynamic_cast<FMGimmickBehaviorSelectItem*>(delivery->getBehaviors()[0]);
    ASSERT_NE(select, nullptr);
    select->getResults() = {120};
    // The same choice is offered twice and only the state in front differs. The refused check must
    // leave the list alone, or the second would have nothing to deliver.
    EXPECT_FALSE(delivery->checkBehaviors(FMGimmickBehaviorSelectItem::kSelectItemStateId));
    EXPECT_EQ(select->getResults().size(), 1u) << "the choice is kept while the screen is in front";
    ASSERT_TRUE(delivery->checkBehaviors(FMGimmickBehaviorReactHaveItem::kSelectAlternativeStateId));
    EXPECT_EQ(delivery->getUseItemId(), 120);

    // Built directly on the gimmick, outside its behaviour list, so check() is called by hand. The
    // held flag is set once and has to survive the refused check.
    FMGimmickBehaviorReactHaveItem held(delivery.get());
    held.setHeld(true);
    int32_t kind = -1;
    EXPECT_FALSE(held.check(kind, FMGimmickBehaviorReactHaveItem::kSelectAlternativeStateId));
    EXPECT_EQ(kind, -1);
    ASSERT_TRUE(held.check(kind, FMGimmickBehaviorSelectItem::kSelectItemStateId));
    EXPECT_EQ(kind, FMGimmickBehaviorReactHaveItem::kExecKind);
}

// Each condition of a hit is broken on its own while the others hold: swing progress, items left,
// the character's model and the reach of the hit point.
TEST_F(FMGimmickBehaviorTest, AWandHitNeedsTheSwingWindowAnItemLeftAndAModel) {
    FMGimmickBehaviorWandAction::setHitEffect(&recordWandHit);
    Chara model(-1, 0);
    // Declared before the gimmick, so it is destroyed after it; the gimmick's object keeps a
    // pointer to this character.
    FMICharacter character(33, -1, 0, 0);
    g_behaviorCharacter = &character;
    FMGimmickBase::setObjectMakers({&makeCharacterObject, nullptr, nullptr});
    FMGimmickProperty r = record(kBehaviorMixType, Vector3(0.0f), Vector3(2.0f, 2.0f, 2.0f));
    r.model = 1;
    auto g = make(kBehaviorMixType, r);
    FMGimmickBehaviorWandAction wand(g.get());
    // Sub state 1 is a swinging player. The gimmick sits at the origin, where a hit point at 50
    // with radius 10 reaches it and one at 500 does not.
    queries.subState = 1;
    queries.wandPoint = Vector3(50.0f, 0.0f, 0.0f);
    queries.wandRadius = 10.0f;

    struct Case {
        float progress;
        int32_t items;
        bool hit;
    };
    // Both ends of the window count as inside: 0.75 and 1.1 hit, 0.74 and 1.11 miss. At 0.9 the
    // timing is right but no item is left, so that case misses too.
    const Case cases[] = {{0.74f, 1, false}, {1.11f, 1, false}, {0.9f, 0, false}, {0.75f, 1, true}, {1.1f, 3, true}};
    for (const Case& c : cases) {
        queries.wandProgress = c.progress;
        g->items = c.items;
        // A hit leaves the gimmick busy, so the flag and the model are put back to give each case
        // the same start.
        g->getObject()->setBusy(false);
        character.setModel(&model);
        int32_t kind = -1;
        EXPECT_EQ(wand.check(kind, kNoFrontFieldState), c.hit) << c.progress << " with " << c.items;
        EXPECT_EQ(kind, c.hit ? 1 : -1);
        EXPECT_EQ(g->getObject()->isBusy(), c.hit) << "a hit keeps the gimmick busy until the object clears it";
        if (c.hit) {
            EXPECT_FALSE(g->canAccess());
        }
    }
    // Two of the five cases hit, and each adds one pair; a miss must not reach the effect
    // callback.
    EXPECT_EQ(g_wandHits, (std::vector<int32_t>{33, 0, 33, 0}));

    // Progress is inside the window, the last case left three items and the busy flag is cleared,
    // so the absent model is the one thing that can stop this hit.
    character.setModel(nullptr);
    queries.wandProgress = 0.9f;
    g->getObject()->setBusy(false);
    int32_t kind = -1;
    EXPECT_FALSE(wand.check(kind, kNoFrontFieldState)) << "no model, no hit";
    queries.wandPoint = Vector3(500.0f, 0.0f, 0.0f);
    character.setModel(&model);
    EXPECT_FALSE(wand.check(kind, kNoFrontFieldState)) << "the hit point is out of reach";
    // The character drops its pointer to the local model before both go out of scope.
    character.setModel(nullptr);
}

} // namespace

namespace {

// A gimmick that is only the gimmick interface, no field gimmick base: all a behaviour asks of
// its gimmick goes through the interface.
class InterfaceOnlyGimmick final : public FMIGimmick {
public:
    int32_t getTypeId() const override { return 4; }
    // Adding the index makes the caption tell which one was asked for: behaviour index 2 gives
    // 0x500002.
    int32_t getActionTextId(int32_t index) const override { return 0x500000 + index; }
    int32_t getAccessMode() const override { return FM_GIMMICK_ACCESS_AUTO; }
    void setUseItemId(int32_t itemId) override { useItem = itemId; }
    // Starts at 7 so that the -1 expected later proves setUseItemId() was called.
    int32_t useItem = 7;
};

// Uses no fixture: there are no key bindings, no player queries and no player, which the fixture
// above clears when it ends. Automatic access must therefore fire without input, and canUse() must
// accept the lack of a player.
TEST(FMGimmickBehaviorOwnerTest, ABehaviourAsksItsGimmickOnlyThroughTheInterface) {
    InterfaceOnlyGimmick gimmick;
    FMGimmickBehaviorNormal normal(&gimmick, 0, 2);
    EXPECT_EQ(normal.getGimmick(), &gimmick);
    EXPECT_EQ(normal.getCaption(), 0x500002) << "the caption of its own behaviour index";
    int32_t kind = -1;
    EXPECT_TRUE(normal.check(kind, kNoFrontFieldState)) << "automatic access fires without a button";
    EXPECT_TRUE(normal.canUse()) << "no player";
    EXPECT_EQ(gimmick.useItem, -1) << "a usable button behaviour clears the use-item id";
}

} // namespace
