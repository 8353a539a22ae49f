// The gimmick action states on a running field: the jump's launch velocity and its motions over
// the flight, the message state's portrait wait, and the container state's wait for the menu.
#include "field/FieldProbe.h"
#include "../FieldStateFixture.h"

#include "core/savescreen/SaveMessageBalloon.h"
#include "platform/system/Crt.h"
#include "field/brain/FMBrainBase.h"
#include "field/brain/FMBrainUser.h"
#include "field/facility/FMGimmickMessage.h"
#include "field/facility/FMGimmickSimpleEvent.h"
#include "field/facility/FMGimmickStateDoors.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/states/FMStateTransitionTimePart.h"
#include "field/gimmick/FMGimmickPlayer.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "field/item/FMStateGimmickBarrels.h"
#include "field/sound/FMSoundCore.h"
#include "field/states/FMStateAfterMenu.h"
#include "field/world/FMWorld.h"
#include "field/item/FMStateGimmickContainer.h"
#include "field/item/FMStateGimmickJump.h"

namespace {

using fieldstate::kFrame;

class FieldGimmickActionTest : public fieldstate::FieldStateTest {
protected:
    void SetUp() override {
        FieldStateTest::SetUp();
        startField();
    }
};

TEST_F(FieldGimmickActionTest, TheLaunchReachesTheTargetHeightAfterTheDurationWithDefaultsForZero) {
    struct Case {
        Vector3 target;
        float gravity;
        float duration;
        Vector3 velocity;
    };
    const Case cases[] = {
        {Vector3(300.0f, 0.0f, 400.0f), 0.0f, 0.0f, Vector3(300.0f, 490.0f, 400.0f)},  // 1 s, 980
        {Vector3(0.0f, 100.0f, -200.0f), 500.0f, 2.0f, Vector3(0.0f, 550.0f, -100.0f)},
        {Vector3(50.0f, -50.0f, 0.0f), -1.0f, 0.5f, Vector3(100.0f, 145.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        player()->setPosition(Vector3(0.0f, 0.0f, 0.0f));
        ASSERT_TRUE(states().requestGimmickJump(c.target, c.gravity, c.duration));
        const auto* jump = static_cast<FMStateGimmickJump*>(states().getFrontState());
        EXPECT_NEAR(jump->getVelocity().getX(), c.velocity.getX(), 1e-3f);
        EXPECT_NEAR(jump->getVelocity().getY(), c.velocity.getY(), 1e-3f);
        EXPECT_NEAR(jump->getVelocity().getZ(), c.velocity.getZ(), 1e-3f);
        states().removeFront();
    }
}

TEST_F(FieldGimmickActionTest, TheFlightFallsAfterFortyThreePercentLandsAndGivesThePlayerItsBrainBack) {
    player()->setPosition(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(states().requestGimmickJump(Vector3(0.0f, 0.0f, 600.0f), 0.0f, 1000.0f * 0.001f));
    auto* jump = static_cast<FMStateGimmickJump*>(states().getFrontState());
    EXPECT_EQ(player()->getBrainMode(), BRAIN_MODE_EVENT);
    frames(2);  // the turn (at once) and the crouch
    EXPECT_EQ(player()->getMotionTag(), FMStateGimmickJump::MOTION_START);
    frames(1);
    ASSERT_EQ(jump->getSubMode(), 2);
    EXPECT_TRUE(jump->isFlying());
    EXPECT_EQ(player()->getMotionTag(), FMStateGimmickJump::MOTION_FLIGHT);
    frames(24);  // 25 passes, 0.417 s, into the flight
    EXPECT_EQ(player()->getMotionTag(), FMStateGimmickJump::MOTION_FLIGHT);
    EXPECT_NEAR(jump->getVelocity().getY(), 490.0f - 980.0f * 24.0f / 60.0f, 1e-2f) << "gravity per pass";
    frames(1);
    EXPECT_EQ(player()->getMotionTag(), FMStateGimmickJump::MOTION_FALL) << "past 43 percent";
    int passes = 26;
    while (jump->getSubMode() == 2 && passes < 80) {
        frames(1);
        ++passes;
    }
    EXPECT_NEAR(passes, 60, 1) << "landed after the duration";
    EXPECT_EQ(player()->getMotionTag(), FMStateGimmickJump::MOTION_LAND);
    ASSERT_EQ(player()->getMotionQueue().size(), 1u);
    EXPECT_EQ(player()->getMotionQueue()[0].motion, 0);
    EXPECT_FLOAT_EQ(player()->getBrain()->getMoveDelta().getZ(), 0.0f);
    frames(1);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
    EXPECT_EQ(player()->getBrainMode(), BRAIN_MODE_USER) << "the brain it had before";
}

// A draw source that answers one value and counts how often it was asked.
int g_jumpRoll = 0;
int g_jumpDraws = 0;
int jumpRoll() {
    ++g_jumpDraws;
    return g_jumpRoll;
}

// The call-out's chance is a float draw over 0 to 100 below 50, not the draw's last two digits;
// only a call-out draws a second number, for its voice. 16400 is past half of the draw's range
// but ends in 00; 99 is near its start but ends in 99.
TEST_F(FieldGimmickActionTest, TheJumpCallsOutWhenTheFloatDrawOverAHundredIsBelowHalf) {
    const auto drawsInTheCrouchFrame = [&](int roll) {
        player()->setPosition(Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_TRUE(states().requestGimmickJump(Vector3(0.0f, 0.0f, 600.0f), 0.0f, 0.0f));
        frames(1);  // the turn, at once
        g_jumpRoll = roll;
        g_jumpDraws = 0;
        platform::setRandSource(&jumpRoll);
        frames(1);  // the crouch's motion and its call-out
        platform::setRandSource(nullptr);
        EXPECT_EQ(player()->getMotionTag(), FMStateGimmickJump::MOTION_START);
        states().removeFront();
        return g_jumpDraws;
    };
    const int past = drawsInTheCrouchFrame(16400);
    const int near = drawsInTheCrouchFrame(99);
    EXPECT_EQ(near - past, 1) << "only the draw below half calls out and draws its voice";
}

TEST_F(FieldGimmickActionTest, AMessageOfThePortraitKindWaitsForThePortraitAfterTheBalloon) {
    SystemMessage::Entry plain;
    plain.balloonMode = 3;
    SystemMessage::Entry portrait;
    portrait.balloonMode = FMStateGimmickBarrels::kPortraitMode;
    SystemMessage::getInstance()->setEntries({plain, portrait});
    struct Case {
        int32_t message;
        int updatesAfterClose;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 4}}) {
        ASSERT_TRUE(states().requestGimmickBarrels(4, c.message));
        auto* barrels = static_cast<FMStateGimmickBarrels*>(states().getFrontState());
        frames(3);
        EXPECT_EQ(states().getCurrentStateId(), FMStateGimmickBarrels::kStateId) << "the balloon is still open";
        barrels->getMessage()->balloon().startClose();
        int updates = 0;
        while (states().getCurrentStateId() == FMStateGimmickBarrels::kStateId && updates < 10) {
            frames(1);
            ++updates;
        }
        EXPECT_EQ(updates, c.updatesAfterClose) << c.message;
    }
}

TEST_F(FieldGimmickActionTest, TheContainerStateEndsOnceNoMenuIsLeftOnTheMainLayer) {
    manager->requestPush(0, data(GAME_MODE_TYPE_MENU, spec("menu")));
    manager->processRequests();
    ASSERT_TRUE(states().requestGimmickContainer());
    frames(3);
    EXPECT_EQ(states().getCurrentStateId(), FMStateGimmickContainer::kStateId);
    manager->requestPop(0);
    manager->processRequests();
    frames(1);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
}

TEST_F(FieldGimmickActionTest, TheReturnsAfterAContainerAndAShopBringBackMusicAndAmbienceAndEndAfterOneFrame) {
    FMSoundCore* sound = FMSoundCore::getInstance();
    ASSERT_NE(sound, nullptr);
    for (const bool shop : {false, true}) {
        int musicChoices = 0;
        FMWorld::getInstance()->getFreeMovementHooks().updateBgm = [&musicChoices] { ++musicChoices; };
        sound->setActive(false, false);  // as the menu left it
        ASSERT_TRUE(shop ? states().requestShopAutoRep() : states().requestThrowContainer());
        EXPECT_EQ(states().getCurrentStateId(), FMStateAfterMenu::kStateId) << shop;
        EXPECT_EQ(musicChoices, 1) << "chosen as the state starts";
        EXPECT_TRUE(sound->isActive()) << "the ambience is back as the state starts";
        frames(1);
        EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL) << shop;
        FMWorld::getInstance()->getFreeMovementHooks().updateBgm = nullptr;
    }
}

// While the field runs, a gimmick sees the player through its brain: a sign the player stands at
// cannot be used during a wand swing or while the brain holds the input, and can again after.
TEST_F(FieldGimmickActionTest, TheGimmicksSeeThePlayersBrainWhileTheFieldRuns) {
    EXPECT_EQ(&FMGimmickPlayer::queries(), &FMGimmickPlayer::brainQueries());
    auto* record = new FMGimmickProperty();
    record->gimmickTypeTag = 5;  // a sign, used with a button
    record->position = player()->getPosition() * 0.01f;
    FMGimmickMessage sign(0, 0, record);
    sign.initialize();
    // The map's fade-in ends first.
    for (int i = 0; i < 120 && FMWorld::getInstance()->isContrastBusy(); ++i)
        frames(1);
    ASSERT_TRUE(sign.canAccess()) << "standing idle";

    FMBrainUser swinging(player(), FMBrainUser::kModeAwakened, 0, 1);
    FieldProbe::setBrain(*player(), &swinging);
    EXPECT_FALSE(sign.canAccess()) << "during the wand action";
    EXPECT_TRUE(FMGimmickPlayer::queries().isUserBrain(*player()));
    player()->setBrainMode(BRAIN_MODE_USER, true);
    ASSERT_TRUE(sign.canAccess());
    player()->getBrain()->setHold(true);
    EXPECT_FALSE(sign.canAccess()) << "the brain holds the input";
    player()->getBrain()->setHold(false);
    sign.finalize();
}

// Using the bed, the school gate, a simple-event spot or a save point takes the access prompt away
// (a prompt a person near the player holds stays); the bed's question or the save point's menu
// follows.
TEST_F(FieldGimmickActionTest, TheBedTheGateASceneSpotAndASavePointTakeTheAccessPromptAway) {
    FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    ASSERT_NE(advertise, nullptr);
    const auto record = [](int32_t type) {
        auto* r = new FMGimmickProperty();
        r->gimmickTypeTag = type;
        return r;
    };
    FMGimmickBed bed(3, 0, record(19));
    FMGimmickLeaveSchool gate(4, 0, record(18));
    FMGimmickSimpleEvent spot(5, 0, record(37));  // no scene among its values
    FMGimmickSaveAndLoad savePoint(6, 0, record(11));
    // The save point's request carries the field mode as its opener, not a fake's description.
    registerGameModeCreator(GAME_MODE_TYPE_SAVELOAD, [](GameModeManager& modes, const GAMEMODE_CREATE_DATA& data) {
        return static_cast<IGameMode*>(
            createGameObject<modetest::RecordingMode>(&modes, data.m_type, modetest::FakeSpec{}, nullptr));
    });
    for (FMGimmickBase* gimmick : {static_cast<FMGimmickBase*>(&bed), static_cast<FMGimmickBase*>(&gate),
                                   static_cast<FMGimmickBase*>(&spot), static_cast<FMGimmickBase*>(&savePoint)}) {
        for (const int32_t owner : {gimmick->getIndex(), int32_t(FMAdvertiseCore::kAccessOwnerNearPerson)}) {
            advertise->showAccessIcon(owner, 0, -1);
            ASSERT_EQ(advertise->getAccessOwner(), owner);
            gimmick->execute();
            EXPECT_EQ(advertise->getAccessOwner(), owner == FMAdvertiseCore::kAccessOwnerNearPerson ? owner : -1)
                << gimmick->getTypeId() << " " << owner;
            advertise->hideAccessIcon(true);
            while (states().getCurrentStateId() != FM_STATE_NORMAL && states().getStateCount() > 1)
                states().removeFront();
        }
    }
}

// A jump takes a gimmick's access prompt away (one a person near the player holds stays); the end
// of an event takes any prompt away, that of a person too.
TEST_F(FieldGimmickActionTest, TheAccessPromptGoesWhenAJumpStartsAndWhenAnEventEnds) {
    FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    ASSERT_NE(advertise, nullptr);
    for (const int32_t owner : {7, int32_t(FMAdvertiseCore::kAccessOwnerNearPerson)}) {
        advertise->showAccessIcon(owner, 0, -1);
        ASSERT_TRUE(states().requestGimmickJump(Vector3(0.0f, 0.0f, 300.0f), 0.0f, 0.0f));
        EXPECT_EQ(advertise->getAccessOwner(), owner == 7 ? -1 : owner) << owner;
        states().removeFront();
        advertise->showAccessIcon(owner, 0, -1);
        ASSERT_TRUE(states().requestEvent(5, false, 0, true));
        EXPECT_EQ(advertise->getAccessOwner(), owner) << "kept while the event runs";
        states().removeFront();
        EXPECT_EQ(advertise->getAccessOwner(), -1) << owner;
    }
}

// An event's start takes any access prompt away, that of a person near the player too.
TEST_F(FieldGimmickActionTest, AnEventsStartTakesTheAccessPromptAway) {
    FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    ASSERT_NE(advertise, nullptr);
    for (const int32_t owner : {7, int32_t(FMAdvertiseCore::kAccessOwnerNearPerson)}) {
        advertise->showAccessIcon(owner, 0, -1);
        ASSERT_EQ(advertise->getAccessOwner(), owner);
        FMWorld::getInstance()->prepareForEvent();
        EXPECT_EQ(advertise->getAccessOwner(), -1) << owner;
    }
}

// Queries another part installed stay in place; taking the brain's back leaves others alone.
TEST(FieldGimmickPlayerTest, TheBrainQueriesGoInOnlyOverTheDefaultsAndComeOutOnlyThemselves) {
    const FMGimmickPlayerQueries* before = &FMGimmickPlayer::queries();
    FMGimmickPlayerQueries own;
    FMGimmickPlayer::setQueries(&own);
    FMGimmickPlayer::installBrainQueries();
    EXPECT_EQ(&FMGimmickPlayer::queries(), &own);
    FMGimmickPlayer::setQueries(nullptr);
    FMGimmickPlayer::installBrainQueries();
    EXPECT_EQ(&FMGimmickPlayer::queries(), &FMGimmickPlayer::brainQueries());
    FMGimmickPlayer::setQueries(&own);
    FMGimmickPlayer::removeBrainQueries();
    EXPECT_EQ(&FMGimmickPlayer::queries(), &own) << "only its own are taken back";
    FMGimmickPlayer::setQueries(nullptr);
    EXPECT_EQ(&FMGimmickPlayer::queries(), before);
}

} // namespace
