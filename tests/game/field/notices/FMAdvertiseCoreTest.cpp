// The field notices driven frame by frame against a recording field: the banner, the gimmick
// information panes, the access icon's owners, icons over characters and gimmicks, and what a
// running event or suppression leaves out.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "field/FieldProbe.h"
#include "../FieldIconLayout.h"
#include "MountedRootSupport.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/character/FMICharacter.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/mode/FMGlobal.h"
#include "save/achievement/AchievementServices.h"
#include "save/archive/SaveSectionServices.h"

namespace {

class NoticeField : public FMAdvertiseHost {
public:
    bool eventRunning = false;
    int32_t frontState = 0;
    int32_t areaKind = 0;
    bool player = true;
    int32_t brainState = 0;
    std::map<int32_t, Vector3> characters;  // key or Chara id -> pixels
    std::map<int32_t, Vector3> gimmicks;
    Vector3 lead{640.0f, 360.0f, 0.5f};

    bool isNumberedEventRunning() const override { return eventRunning; }
    int32_t getFrontStateId() const override { return frontState; }
    int32_t getCurrentAreaKind() const override { return areaKind; }
    bool hasPlayer() const override { return player; }
    int32_t getPlayerBrainState() const override { return brainState; }
    const char* getAreaNameText(int32_t map) const override { return map == 3 ? "Rooftop" : nullptr; }
    bool projectCharacterByKey(int32_t key, Vector3& pixels) const override { return find(characters, key, pixels); }
    bool projectCharacterByCharaId(int32_t id, Vector3& pixels) const override { return find(characters, id, pixels); }
    bool projectLeadCharacter(Vector3& pixels) const override {
        pixels = lead;
        return true;
    }
    bool projectGimmick(int32_t id, Vector3& pixels, bool& inView) const override {
        inView = id % 2 == 0;
        return find(gimmicks, id, pixels);
    }
    float getScreenWidth() const override { return 1280.0f; }
    float getScreenHeight() const override { return 720.0f; }

private:
    static bool find(const std::map<int32_t, Vector3>& m, int32_t id, Vector3& out) {
        auto it = m.find(id);
        if (it == m.end())
            return false;
        out = it->second;
        return true;
    }
};

// Updates of 0.1 s until an icon's out animation has ended and the core has seen it: one to reach
// its last frame, one to end, one for the core to erase the icon.
constexpr int kOutDone = 3;

class FMAdvertiseCoreTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        MountedRootTest::SetUp();
        icontest::addGimmickLayout();
        core = std::make_unique<FMAdvertiseCore>(&field);
        core->load();
    }
    void TearDown() override {
        core.reset();
        ambrix::AXLayoutSystem::destroyInstance();
        MountedRootTest::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            core->update(0.1f);
    }
    NoticeField field;
    std::unique_ptr<FMAdvertiseCore> core;
};

TEST_F(FMAdvertiseCoreTest, GimmickInfoKeepsItsTextForTheSameGimmick) {
    core->showGimmickInfo(0, 12, "To the gym");
    frames(1);
    core->showGimmickInfo(0, 12, "other text");
    FMAdvertiseCore::GimmickInfo* pane = core->getGimmickInfo(0);
    EXPECT_EQ(pane->text, "To the gym");
    EXPECT_EQ(pane->getPhase(), FMLoopHudElementBase::kPhaseLooping) << "no in animation: the loop starts at once";

    core->showGimmickInfo(0, 13, "To the pool");
    EXPECT_EQ(pane->text, "To the pool");
    EXPECT_EQ(pane->getPhase(), FMLoopHudElementBase::kPhaseLooping);
    core->hideGimmickInfo(0, 12);  // not the pane's gimmick
    core->hideGimmickInfo(1, 13);  // the other pane
    EXPECT_EQ(pane->getPhase(), FMLoopHudElementBase::kPhaseLooping);
    core->hideGimmickInfo(0, 13);
    EXPECT_EQ(pane->getPhase(), FMLoopHudElementBase::kPhaseGoingOut);
    EXPECT_EQ(pane->gimmickId, -1);
    core->showGimmickInfo(0, 13, "back");  // the pane comes in again
    EXPECT_EQ(pane->getPhase(), FMLoopHudElementBase::kPhaseComingIn);
    core->showGimmickInfo(2, 1, "none");  // no such pane
}

TEST_F(FMAdvertiseCoreTest, AccessIconOwners) {
    core->showAccessIcon(FMAdvertiseCore::kAccessOwnerNearPerson, 4, -1);
    ASSERT_NE(core->getAccessIcon(), nullptr);
    EXPECT_EQ(core->getAccessIcon()->getPrefix(), "PlayerGimmickAccess_first_");
    EXPECT_EQ(core->getAccessOwner(), 999);
    core->hideAccessIcon(false);  // a person in range is protected from non-forced hides
    EXPECT_EQ(core->getAccessOwner(), 999);
    core->hideNearAccessIcon();
    EXPECT_EQ(core->getAccessOwner(), -1);
    frames(kOutDone);
    EXPECT_EQ(core->getAccessIcon(), nullptr);

    core->showAccessIcon(FMAdvertiseCore::kAccessOwnerForcedTalk, 4, -1);
    core->showAccessIcon(55, 2, -1);  // a forced talk locks the icon
    EXPECT_EQ(core->getAccessOwner(), 998);
    EXPECT_EQ(core->getAccessIcon()->getKind(), 4);
    core->hideAccessIcon(false);  // only 999 is protected
    EXPECT_EQ(core->getAccessOwner(), -1);
    frames(1);

    // Another owner with another kind: rebuilt and coming in within the call.
    core->showAccessIcon(70, 1, -1);
    frames(1);
    FMIconEmotion* icon = core->getAccessIcon();
    core->showAccessIcon(70, 3, -1);  // same owner: nothing
    EXPECT_EQ(icon->getKind(), 1);
    core->showAccessIcon(71, 3, -1);
    EXPECT_EQ(core->getAccessIcon(), icon);
    EXPECT_EQ(icon->getKind(), 3);
    EXPECT_TRUE(icon->isInPlaying());
    EXPECT_EQ(core->getAccessOwner(), 71);

    // Another owner with the same kind: the icon stays in its out phase and goes.
    frames(1);
    core->showAccessIcon(72, 3, -1);
    EXPECT_TRUE(core->getAccessIcon()->isOutPlaying());
    EXPECT_EQ(core->getAccessOwner(), 72);
    frames(kOutDone);
    EXPECT_EQ(core->getAccessIcon(), nullptr);
    core->showAccessIcon(73, 3, -1);
    ASSERT_NE(core->getAccessIcon(), nullptr);
    EXPECT_TRUE(core->getAccessIcon()->isInPlaying());

    field.brainState = 1;  // the player's brain is busy
    core->showAccessIcon(80, 5, -1);
    EXPECT_EQ(core->getAccessOwner(), 73);
}

TEST_F(FMAdvertiseCoreTest, ARunningEventHidesBannerAndAccessIconAndFreezesIcons) {
    core->setMapName(3);
    EXPECT_EQ(core->getMapName()->text, "Rooftop");
    core->setMapName(9);  // no area record: unchanged
    EXPECT_EQ(core->getMapName()->text, "Rooftop");
    field.areaKind = 5;
    core->showMapName();
    EXPECT_FALSE(core->getMapName()->isIn());
    field.areaKind = 0;
    core->showMapName();
    core->showAccessIcon(10, 2, -1);
    field.gimmicks[4] = Vector3(0.0f, 0.0f, 0.5f);
    core->setGimmickIcon(4, 1);
    frames(1);
    const Vector3 before = core->findGimmickIcon(4)->getPanePosition();
    EXPECT_FLOAT_EQ(before.getX(), -960.0f);
    EXPECT_FLOAT_EQ(before.getY(), 540.0f);

    field.eventRunning = true;
    field.gimmicks[4] = Vector3(1280.0f, 720.0f, 0.5f);
    frames(2);
    EXPECT_FALSE(core->getMapName()->isIn());
    EXPECT_EQ(core->getAccessOwner(), -1);
    ASSERT_NE(core->getAccessIcon(), nullptr) << "held until icons move again";
    EXPECT_FALSE(core->getAccessIcon()->isShown());
    EXPECT_FLOAT_EQ(core->findGimmickIcon(4)->getPanePosition().getX(), -960.0f);

    field.eventRunning = false;
    field.frontState = FMAdvertiseCore::kStateBusy;  // the busy field state counts the same
    core->showMapName();
    frames(1);
    EXPECT_FALSE(core->getMapName()->isIn());
    field.frontState = 0;
    frames(1);
    EXPECT_FLOAT_EQ(core->findGimmickIcon(4)->getPanePosition().getX(), 960.0f);
    EXPECT_EQ(core->getAccessIcon(), nullptr);
}

// An event or a talk in front takes the icons over characters and the access icon out of sight
// (under an event they would stay where the camera left them, over its lines; in a talk over the
// person talked to and its windows), and the icons come back as they were once the field has the
// screen again; an icon made meanwhile waits out of sight too.
TEST_F(FMAdvertiseCoreTest, EventsAndTalksTakeTheIconsOutOfSightUntilTheyEnd) {
    field.characters[7] = Vector3(640.0f, 360.0f, 0.5f);
    field.characters[300] = Vector3(400.0f, 300.0f, 0.5f);
    FMIconEmotion* talk = core->prepareCharacterIcon(7, 6);
    FMIconEmotion* emotion = core->setCharaEmotionIcon(300, 2);
    core->showAccessIcon(FMAdvertiseCore::kAccessOwnerNearPerson, 4, -1);
    FMIconEmotion* access = core->getAccessIcon();
    frames(1);
    const auto seen = [&] {
        return std::vector<bool>{talk->getPane()->isVisible(), emotion->getPane()->isVisible(),
                                 access->getPane()->isVisible()};
    };
    ASSERT_EQ(seen(), (std::vector<bool>{true, true, true}));

    struct Case {
        const char* what;
        bool event;
        int32_t front;
    };
    for (const Case c : {Case{"a numbered event", true, 0}, Case{"the event state", false, FMAdvertiseCore::kStateBusy},
                         Case{"a talk", false, FMAdvertiseCore::kStateTalk}}) {
        field.eventRunning = c.event;
        field.frontState = c.front;
        frames(2);
        EXPECT_EQ(seen(), (std::vector<bool>{false, false, false})) << c.what;
        EXPECT_EQ(core->getAccessOwner(), FMAdvertiseCore::kAccessOwnerNearPerson) << c.what << ": still held";
        field.eventRunning = false;
        field.frontState = 0;
        frames(1);
        EXPECT_EQ(seen(), (std::vector<bool>{true, true, true})) << c.what;
    }

    field.frontState = FMAdvertiseCore::kStateTalk;
    frames(1);
    field.characters[8] = Vector3(700.0f, 360.0f, 0.5f);
    FMIconEmotion* late = core->prepareCharacterIcon(8, 6);
    frames(1);
    EXPECT_FALSE(late->getPane()->isVisible()) << "made during the talk";
    field.frontState = 0;
    frames(1);
    EXPECT_TRUE(late->getPane()->isVisible());
}

TEST_F(FMAdvertiseCoreTest, SuppressionLeavesOutTheFieldLayoutAndTheLogs) {
    FMAdvertiseCore::Drawn drawn = core->draw();
    EXPECT_TRUE(drawn.fieldLayout);
    EXPECT_TRUE(drawn.logs);
    EXPECT_TRUE(drawn.gimmickLayout);
    core->setSuppressed(true);
    drawn = core->draw();
    EXPECT_FALSE(drawn.fieldLayout);
    EXPECT_FALSE(drawn.logs);
    EXPECT_TRUE(drawn.gimmickLayout);
    core->release();
    drawn = core->draw();
    EXPECT_FALSE(drawn.fieldLayout);
    EXPECT_FALSE(drawn.gimmickLayout);
    EXPECT_TRUE(core->isSuppressed());  // kept across a release
    EXPECT_EQ(core->getMarquee(), nullptr);  // made without a news host: no header
}

TEST_F(FMAdvertiseCoreTest, TheItemLogWaitsUnderAnEncounterOrSuppressionAndDropsItsQueueInAnEvent) {
    FMItemImageLog* log = core->getItemImageLog();
    ASSERT_NE(log, nullptr);
    log->addEntries({{5, 1}});
    for (const int32_t front : {FMAdvertiseCore::kStateEncount, FMAdvertiseCore::kStateForceEncount}) {
        field.frontState = front;
        frames(2);
        EXPECT_EQ(log->getQueuedCount(), 1u) << "front state " << front;
    }
    field.frontState = 0;
    core->setSuppressed(true);
    frames(2);
    EXPECT_EQ(log->getQueuedCount(), 1u) << "suppressed";

    field.eventRunning = true;
    frames(1);
    EXPECT_FALSE(log->isEnabled());
    EXPECT_EQ(log->getQueuedCount(), 0u) << "an event drops what waits";
    field.eventRunning = false;
    core->setSuppressed(false);
    frames(1);
    EXPECT_TRUE(log->isEnabled()) << "shown again once the event is over";
    log->addEntries({{6, 2}});
    frames(1);
    EXPECT_EQ(log->getQueuedCount(), 0u) << "taken onto the rows";
}

TEST_F(FMAdvertiseCoreTest, TheSettersLeaveAbsentIconsAndGaugeAlone) {
    core->setAccessIcon(40, true, false);  // no access icon yet
    EXPECT_EQ(core->getAccessOwner(), -1);
    core->showAccessIcon(41, 2, -1);
    core->setAccessIcon(42, false, true);
    EXPECT_EQ(core->getAccessOwner(), 42);
    EXPECT_FALSE(core->getAccessIcon()->isActive());

    field.characters[300] = Vector3(640.0f, 360.0f, 0.5f);
    core->setCharaEmotionIcon(300, 2);
    core->setCharaEmotionIconActive(300, true, true);
    EXPECT_TRUE(core->findCharaEmotionIcon(300)->isActive());
    core->setCharaEmotionIconActive(301, true, true);  // no icon: nothing
    EXPECT_EQ(core->findCharaEmotionIcon(301), nullptr);

    field.gimmicks[4] = Vector3(0.0f, 0.0f, 0.5f);
    core->setGimmickIcon(4, 1);
    core->startGimmickIconBlink(4, 1.0f);
    EXPECT_TRUE(core->findGimmickIcon(4)->isBlinking());
    core->stopGimmickIconBlink(4);
    EXPECT_FALSE(core->findGimmickIcon(4)->isBlinking());

    core->release();
    core->addFeeling(10);
    core->showFeelingChange(0, 50);
    EXPECT_FALSE(core->isFeelingAnimating()) << "no gauge after release";
}

TEST_F(FMAdvertiseCoreTest, PixelsToLayoutCoordinates) {
    struct Case {
        Vector3 pixels;
        float w, h, x, y;
    };
    const Case cases[] = {
        {Vector3(640.0f, 360.0f, 0.0f), 1280.0f, 720.0f, 0.0f, 0.0f},
        {Vector3(0.0f, 0.0f, 0.0f), 1280.0f, 720.0f, -960.0f, 540.0f},
        {Vector3(1920.0f, 1080.0f, 0.0f), 1920.0f, 1080.0f, 960.0f, -540.0f},
        {Vector3(960.0f, 180.0f, 0.0f), 1280.0f, 720.0f, 480.0f, 270.0f},
    };
    for (const Case& c : cases) {
        const Vector3 p = FMAdvertiseCore::toLayoutPosition(c.pixels, c.w, c.h);
        EXPECT_FLOAT_EQ(p.getX(), c.x);
        EXPECT_FLOAT_EQ(p.getY(), c.y);
    }
}

TEST_F(FMAdvertiseCoreTest, IconsShowFinishAndGoWithTheirCharacters) {
    field.characters[7] = Vector3(640.0f, 360.0f, 0.5f);
    field.characters[300] = Vector3(640.0f, 360.0f, -2.0f);  // behind the camera
    FMIconEmotion* talk = core->prepareCharacterIcon(7, 6);
    EXPECT_EQ(talk->getKind(), 6);
    EXPECT_FALSE(talk->isActive());
    FMIconEmotion* emotion = core->setCharaEmotionIcon(300, 2);
    EXPECT_EQ(emotion->getPrefix(), "EmotionIcon_300_");
    EXPECT_EQ(emotion->getOwnerCharaId(), 300);
    frames(1);
    EXPECT_TRUE(talk->isShown());
    EXPECT_FALSE(emotion->isActive());
    field.characters[300].z() = 0.0f;
    frames(1);
    EXPECT_TRUE(emotion->isActive());

    core->hideCharacterIcon(7);
    frames(kOutDone);
    EXPECT_EQ(core->findCharacterIcon(7), nullptr);

    field.characters.erase(300);  // its character goes: so does the icon
    frames(kOutDone);
    EXPECT_EQ(core->findCharaEmotionIcon(300), nullptr);

    field.gimmicks[5] = Vector3(0.0f, 0.0f, 0.5f);
    core->setGimmickIcon(5, 3);
    EXPECT_TRUE(core->hasGimmickIcon(5));
    EXPECT_FALSE(core->findGimmickIcon(5)->isActive());  // odd ids are out of view here
    core->hideGimmickIcon(5);
    frames(kOutDone);
    EXPECT_FALSE(core->hasGimmickIcon(5));
}

} // namespace

namespace {

// The published core, as the field's element holder publishes it.
struct Published {
    explicit Published(FMAdvertiseCore* core) { FMGlobal::setAdvertiseCore(core); }
    ~Published() { FMGlobal::unsetAdvertiseCore(); }
};

} // namespace

// A character that goes while an icon shown for it under a key of its own choosing (an NPC's talk
// icon) still stands: the icon lets go of it and closes, and the frames after never reach it.
TEST_F(FMAdvertiseCoreTest, AnIconOverACharacterThatGoesLetsGoOfIt) {
    Published published(core.get());
    field.characters[7] = Vector3(640.0f, 360.0f, 0.5f);
    auto* npc = new FMICharacter(2, 30);
    FMIconEmotion* talk = core->showCharacterIcon(7, 6, npc);
    frames(1);
    ASSERT_EQ(talk->getTarget(), npc);
    delete npc;
    EXPECT_EQ(talk->getTarget(), nullptr);
    frames(kOutDone);
    EXPECT_EQ(core->findCharacterIcon(7), nullptr);
}

// An emotion icon taken back from a character that stays closes above it: it keeps its
// character through its out animation, then goes.
TEST_F(FMAdvertiseCoreTest, AnEmotionIconTakenBackKeepsFollowingItsCharacterAsItCloses) {
    Published published(core.get());
    FMICharacter chara(2, 30);
    const int32_t key = chara.getMapSymbol();
    field.characters[key] = Vector3(640.0f, 360.0f, 0.5f);
    FMIconEmotion* icon = chara.setEmotionIcon(1);
    ASSERT_NE(icon, nullptr);
    frames(1);
    chara.unsetEmotionIcon();
    frames(1);
    ASSERT_EQ(core->findCharacterIcon(key), icon) << "still closing";
    EXPECT_TRUE(icon->isOutPlaying());
    EXPECT_EQ(icon->getTarget(), &chara);
    frames(kOutDone);
    EXPECT_EQ(core->findCharacterIcon(key), nullptr);
}

namespace {

// A player brain that may act, on the ground or in a jump.
class ApproachBrain : public FMBrainBase {
public:
    bool isInAir() const override { return inAir; }
    bool canInteract() const override { return true; }
    bool inAir = false;
};

} // namespace

// The walk-up talk takes down the icon an unforced access showed when no NPC can be talked to
// now, and leaves it while the nearest NPC's model is still missing.
TEST_F(FMAdvertiseCoreTest, TheWalkUpTalkTakesDownTheNearIconWhenNoNpcCanBeTalkedTo) {
    Published published(core.get());
    FMCharacterCore characters;
    FMICharacter player{0, 0};
    FMICharacter npc{2, 30};
    ApproachBrain brain;
    FieldProbe::setBrain(player, &brain);
    player.setCollisionEnabled(false); // counts as landed
    characters.setPlayer(&player);
    struct Case {
        const char* name;
        bool inAir;
        bool npc;
        int32_t owner;
        int32_t ownerAfter;
    };
    const Case cases[] = {
        {"no NPC on the map", false, false, FMAdvertiseCore::kAccessOwnerNearPerson, -1},
        {"a forced talk's icon", false, false, FMAdvertiseCore::kAccessOwnerForcedTalk,
         FMAdvertiseCore::kAccessOwnerForcedTalk},
        {"the player jumps", true, true, FMAdvertiseCore::kAccessOwnerNearPerson, -1},
        {"the NPC has no model yet", false, true, FMAdvertiseCore::kAccessOwnerNearPerson,
         FMAdvertiseCore::kAccessOwnerNearPerson},
    };
    for (const Case& c : cases) {
        core->hideAccessIcon(true);
        core->showAccessIcon(c.owner, 4, -1);
        ASSERT_EQ(core->getAccessOwner(), c.owner) << c.name;
        brain.inAir = c.inAir;
        if (c.npc)
            FieldProbe::addNpc(characters, &npc);
        EXPECT_FALSE(characters.checkNpcApproach()) << c.name;
        EXPECT_EQ(core->getAccessOwner(), c.ownerAfter) << c.name;
        characters.remove(&npc);
    }
    core->hideAccessIcon(true);
    characters.setPlayer(nullptr);
    FieldProbe::setBrain(player, nullptr);
}

TEST_F(FMAdvertiseCoreTest, TheMissionSaveCopiesTheWaitingItemsAndAdvancedGoalsQueueOnce) {
    Published published(core.get());
    // Disabled views hold nothing on screen, so every entry still waits.
    core->getItemImageLog()->addEntries({{3, 10}, {-1, 4}, {7, 0}, {8, 2}});
    std::vector<int32_t> pairs{99};
    ASSERT_NE(saveServices().copyItemLog, nullptr);
    ASSERT_TRUE(saveServices().copyItemLog(pairs));
    EXPECT_EQ(pairs, (std::vector<int32_t>{3, 10, 8, 2})) << "id -1 and count 0 never queue; the rest in order";

    ASSERT_NE(achievementServices().queueGoalOnItemLog, nullptr);
    achievementServices().queueGoalOnItemLog(40);
    achievementServices().queueGoalOnItemLog(40);
    achievementServices().queueGoalOnItemLog(-1);
    const auto& requests = core->getMissionNotices()->getRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().id, 40);
    EXPECT_EQ(requests.front().kind, 1);
}

// A map load gives the notices back and makes them again; the mission cards asked for before it
// still wait afterwards.
TEST_F(FMAdvertiseCoreTest, MissionCardsAskedForBeforeAMapLoadStillWaitAfterIt) {
    Published published(core.get());
    ASSERT_NE(achievementServices().queueGoalOnItemLog, nullptr);
    achievementServices().queueGoalOnItemLog(40);
    core->release();
    core->load();
    ASSERT_NE(core->getMissionNotices(), nullptr);
    const auto& requests = core->getMissionNotices()->getRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().id, 40);
}

TEST_F(FMAdvertiseCoreTest, AMissionCardComesInOnlyWhileFreeMovementIsInFront) {
    Published published(core.get());
    achievementServices().queueGoalOnItemLog(40);
    field.frontState = 30;  // a menu over free movement
    frames(5);
    EXPECT_EQ(core->getMissionNotices()->getCard(), nullptr);
    EXPECT_EQ(core->getMissionNotices()->getRequests().size(), 1u) << "the card still waits";
    field.frontState = FMAdvertiseCore::kStateNormal;
    frames(1);
    EXPECT_NE(core->getMissionNotices()->getCard(), nullptr);
    EXPECT_TRUE(core->getMissionNotices()->getRequests().empty());
}

TEST_F(FMAdvertiseCoreTest, AMissionCardComesInWhenNoStateIsInFront) {
    Published published(core.get());
    achievementServices().queueGoalOnItemLog(40);
    field.frontState = -1;  // no state queue, or an empty one
    frames(1);
    EXPECT_NE(core->getMissionNotices()->getCard(), nullptr) << "nothing in front holds the card back";
    EXPECT_TRUE(core->getMissionNotices()->getRequests().empty());
}

TEST_F(FMAdvertiseCoreTest, WithoutTheNoticesTheSaveKeepsItsOwnLog) {
    std::vector<int32_t> pairs;
    EXPECT_FALSE(saveServices().copyItemLog(pairs)) << "installed but nothing published";
    core.reset();
    EXPECT_EQ(saveServices().copyItemLog, nullptr);
    EXPECT_EQ(achievementServices().queueGoalOnItemLog, nullptr);
}
