// The player's brain at fixed 1/60 s frames: steps, motions and play speeds from the stick,
// turning, the dead zone, the idle variation, the jump and the ledge fall, the wand action, a
// replay of a scripted input, and what the real-world mode sets up in the body and the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "field/FieldProbe.h"
#include "../FieldCollisionSupport.h"
#include "../FieldTestSingletons.h"
#include "HeapTestSupport.h"
#include "ambrix/field/AXCollisionScene.h"
#include "camera/CameraCFieldMap.h"
#include "field/camera/FMCameraServices.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "ambrix/input/Input.h"
#include "ambrix/system/AppProfile.h"
#include "data/text/PadCaptions.h"
#include "event/chara/Chara.h"
#include "field/character/FMICharacter.h"
#include "field/brain/FMBrainUser.h"
#include "field/notices/FMAdvertiseCore.h"
#include "platform/system/Crt.h"
#include "platform/input/Input.h"
#include "core/gamemode/GameObjectHeap.h"
#include "field/states/FMIState.h"
#include "field/states/FMStateCore.h"
#include "ui/widgets/ButtonHelp.h"

namespace {

constexpr float kUserFrame = 1.0f / 60.0f;
constexpr float kUserPiF = std::numbers::pi_v<float>;

float g_stickX = 0.0f;
float g_stickY = 0.0f;

void readTestStick(float& x, float& y, int32_t, float) {
    x = g_stickX;
    y = g_stickY;
}

int32_t rollHigh(int32_t range) { return range - 1; }

// A player whose ground contact the test decides.
class GroundedOwner final : public FMICharacter {
public:
    GroundedOwner() : FMICharacter(0, 0) {}
    bool isGrounded() const override { return grounded; }
    bool grounded = true;
};

class FMBrainUserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(heaps.ok());
        platform::resetScriptedInput();
        ambrix::setInputProfile(&profile);
        ambrix::initInput();
        for (int32_t i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
        g_stickX = g_stickY = 0.0f;
        FMBrainUser::setStickReader(&readTestStick);
        FMBrainUser::setRoll(&rollHigh);
    }
    void TearDown() override {
        FMBrainUser::setStickReader(nullptr);
        FMBrainUser::setRoll(nullptr);
        fieldtest::releaseFirstUseSingletons();  // a jump tells the goals, made in this test's heaps
        ambrix::shutdownInput();
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
    }
    FMBrainUser& makeBrain(int32_t mode) {
        brain = std::make_unique<FMBrainUser>(&owner, mode, 0, 0);
        brain->setKind(BRAIN_MODE_USER);
        brain->setPrevKind(BRAIN_MODE_USER);
        FieldProbe::setBrain(owner, brain.get());
        return *brain;
    }
    // One frame as free movement runs it: input, the control step, the owner's brain update.
    bool frame(float cameraYaw = 0.0f, float dt = kUserFrame) {
        ambrix::updateInput();
        const bool answer = brain->control(dt, cameraYaw);
        brain->update(dt);
        return answer;
    }
    void press(const char* key, bool down) {
        platform::setScriptedKey(platform::kKeyNames[platform::findKeyName(key)].code, down);
    }

    // The input layer's devices live in the framework's heaps.
    testsupport::SmallFrameworkHeaps heaps;
    ambrix::AppProfile profile{nullptr};
    GroundedOwner owner;
    std::unique_ptr<FMBrainUser> brain;
};

} // namespace

namespace {
class FrontState final : public FMIState {
public:
    explicit FrontState(int32_t id) { setStateId(id); }
};
} // namespace

// A walk keeps the help line away for two seconds after the stick lets go, so the line does not
// flicker in and out under a walking player. Once another state (the ending's event and its
// question: state 8) has taken the player over, the line of what waits shows at once.
TEST_F(FMBrainUserTest, TheWalksHoldKeepsTheHelpLineAwayOnlyWhileThePlayerIsFree) {
    ButtonHelp bar;
    ButtonHelp::Captions decide;
    decide.latest[1] = "Decide";
    bar.update(kUserFrame, decide);
    bar.update(kUserFrame, decide);
    ASSERT_TRUE(bar.isShown());
    FMStateCore states;
    ASSERT_TRUE(states.pushState(createGameObject<FrontState>(FM_STATE_NORMAL)));
    makeBrain(FMBrainUser::kModeRealWorld);
    g_stickY = 1.0f;
    frame();
    bar.update(kUserFrame, decide);
    EXPECT_FALSE(bar.isShown()) << "hidden while the player walks";
    g_stickY = 0.0f;
    for (int i = 0; i < 60; ++i) {
        frame();
        bar.update(kUserFrame, decide);
    }
    EXPECT_FALSE(bar.isShown()) << "a second after the walk, still free: the hold runs on";
    EXPECT_GT(brain->getInputHold(), 0.0f);

    states.removeFront();
    ASSERT_TRUE(states.pushState(createGameObject<FrontState>(8)));
    brain->update(kUserFrame);
    bar.update(kUserFrame, decide);
    EXPECT_TRUE(bar.isShown()) << "the question's line under another state";
    EXPECT_EQ(brain->getInputHold(), 0.0f);
}

TEST_F(FMBrainUserTest, TheStickSetsStepMotionAndPlaySpeed) {
    struct Case {
        int32_t mode;
        float x, y;
        float unitsPerFrame;
        int32_t motion;
        float playSpeed;
    };
    const Case cases[] = {
        {FMBrainUser::kModeRealWorld, 0.0f, 1.0f, 400.0f / 60.0f, 21, 1.0f},
        {FMBrainUser::kModeRealWorld, 0.0f, 0.5f, 200.0f / 60.0f, 11, 1.16f},
        {FMBrainUser::kModeRealWorld, 0.3f, -0.4f, 200.0f / 60.0f, 11, 1.16f},
        {FMBrainUser::kModeRealWorld, 0.0f, 0.7f, 280.0f / 60.0f, 21, 1.0f},      // 0.6 of the maximum runs
        {FMBrainUser::kModeRealWorld, 0.0f, 0.19f, 0.0f, 0, 0.6f},              // dead zone: idle
        {FMBrainUser::kModeRealWorld, 0.0f, 3.0f, 400.0f / 60.0f, 21, 1.0f},      // clamped to 1
        {FMBrainUser::kModeRealWorld, 0.0f, NAN, 0.0f, 0, 0.6f},                // not a number: no step
        {FMBrainUser::kModeAwakened, 0.0f, 1.0f, 650.0f / 60.0f, 21, 1.0f},
    };
    for (const Case& c : cases) {
        FMBrainUser& user = makeBrain(c.mode);
        owner.setPosition(Vector3(0.0f, 0.0f, 0.0f));
        g_stickX = c.x;
        g_stickY = c.y;
        frame();
        const Vector3 moved = user.getPosition();
        const std::string label = std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_NEAR(moved.length(), c.unitsPerFrame, 1e-3f) << label;
        EXPECT_NEAR(user.getMoveDelta().length(), c.unitsPerFrame, 1e-3f) << label;
        EXPECT_EQ(owner.getMotionTag(), c.motion) << label;
        // The idle motion asks for 0.6, and the locomotion's floor of 1.0 follows it.
        EXPECT_NEAR(owner.getMotionSpeed(), c.motion == 0 ? 1.0f : c.playSpeed, 1e-5f) << label;
        EXPECT_EQ(user.getInputHold() > 0.0f, c.unitsPerFrame > 0.0f) << label << ": the input hold renews only on a step";
    }
}

TEST_F(FMBrainUserTest, StepsFollowTheCameraAndNoFrameTimeMovesNothing) {
    FMBrainUser& user = makeBrain(FMBrainUser::kModeRealWorld);
    g_stickY = 1.0f;  // forward: (0, 0, -1) before the camera's turn
    frame(kUserPiF / 2.0f);
    EXPECT_NEAR(user.getPosition().getX(), -400.0f / 60.0f, 1e-3f);
    EXPECT_NEAR(user.getPosition().getZ(), 0.0f, 1e-3f);
    const int32_t motion = owner.getMotionTag();
    const Vector3 before = user.getPosition();
    owner.setMotion(5, -1, 0.0f, true, true);
    frame(0.0f, 0.0f);
    EXPECT_EQ(user.getPosition().getX(), before.getX()) << "dt 0";
    EXPECT_EQ(owner.getMotionTag(), 5) << "no motion choice at dt 0";
    (void)motion;
}

TEST_F(FMBrainUserTest, TurningRunsAtTwelveRadiansASecondTheShortWay) {
    FMBrainUser& user = makeBrain(FMBrainUser::kModeRealWorld);
    g_stickY = -1.0f;  // back: the goal is the camera's yaw
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(frame(3.0f)) << "a turning step answers true";
    EXPECT_NEAR(user.getRotation().getY(), 2.8f, 1e-4f) << "0.2 a frame";
    frame(3.0f);
    EXPECT_NEAR(user.getRotation().getY(), 3.0f, 1e-4f) << "there after 15 frames";

    user.setRotation(Vector3(0.0f, 3.0f, 0.0f));
    frame(-3.0f);
    EXPECT_NEAR(user.getRotation().getY(), 3.2f - 2.0f * kUserPiF, 1e-4f) << "through pi";
    frame(-3.0f);
    EXPECT_NEAR(user.getRotation().getY(), -3.0f, 1e-4f);

    // Inside the dead zone nothing turns.
    g_stickX = 0.19f;
    g_stickY = 0.0f;
    EXPECT_FALSE(frame(1.0f));
    EXPECT_NEAR(user.getRotation().getY(), -3.0f, 1e-4f);
}

TEST_F(FMBrainUserTest, AnIdleVariationPlaysAfterThirtySecondsAndThenFifteenToThirty) {
    FMBrainUser& user = makeBrain(FMBrainUser::kModeRealWorld);
    int frames = 0;
    while (owner.getMotionTag() != FMBrainUser::kRealWorldIdleVariation && frames < 40 * 60) {
        frame();
        ++frames;
    }
    EXPECT_NEAR(float(frames) / 60.0f, 30.0f, 0.05f);
    EXPECT_EQ(user.getIdleVariantMotion(), 60);
    // Without a model the variation has ended at once: back to the wait motion, with the idle
    // time drawn from [0, 15] (the highest here), so the next one comes after 15 s.
    frame();
    EXPECT_EQ(owner.getMotionTag(), 0);
    frames = 0;
    while (owner.getMotionTag() != FMBrainUser::kRealWorldIdleVariation && frames < 40 * 60) {
        frame();
        ++frames;
    }
    EXPECT_NEAR(float(frames) / 60.0f, 15.0f, 0.05f);
    // Moving starts the count again.
    g_stickY = 1.0f;
    frame();
    EXPECT_EQ(user.getIdleTime(), 0.0f);
}

TEST_F(FMBrainUserTest, AJumpRisesFallsLandsAndIgnoresPressesWhileRecovering) {
    FMBrainUser& user = makeBrain(FMBrainUser::kModeAwakened);
    EXPECT_TRUE(user.isJumpEnabled());
    press("ESC", true);
    EXPECT_TRUE(frame()) << "the frame a jump starts";
    press("ESC", false);
    EXPECT_TRUE(user.isInAir());
    EXPECT_EQ(owner.getMotionTag(), 100);
    EXPECT_FLOAT_EQ(owner.getMotionSpeed(), 0.98f);
    EXPECT_EQ(user.getVoiceChance(), 15) << "no voice: the chance grows by 10";
    EXPECT_TRUE(user.isRecovering());
    owner.grounded = false;
    frame();
    EXPECT_EQ(user.getJumpPhase(), 1) << "off the ground";
    EXPECT_FLOAT_EQ(owner.getFallVelocity().getY(), 6.3f);
    frame();
    EXPECT_EQ(user.getJumpPhase(), 1) << "still rising";
    owner.setFallVelocity(Vector3(0.0f, -0.5f, 0.0f));
    frame();
    EXPECT_EQ(user.getJumpPhase(), 2);
    EXPECT_EQ(owner.getMotionTag(), 101);
    owner.grounded = true;
    frame();
    EXPECT_EQ(user.getJumpPhase(), 3);
    EXPECT_FALSE(user.isInAir());
    EXPECT_EQ(owner.getMotionTag(), 102);
    EXPECT_FLOAT_EQ(owner.getMotionSpeed(), 1.9f);
    EXPECT_EQ(owner.getFallVelocity().getY(), 0.0f);
    EXPECT_TRUE(user.isRecovering()) << "0.05 s after landing";
    press("ESC", true);
    EXPECT_FALSE(frame()) << "a press while recovering is ignored";
    press("ESC", false);
    EXPECT_FALSE(user.isInAir());
    frame();
    frame();
    frame();
    press("ESC", true);
    EXPECT_TRUE(frame());
    press("ESC", false);
    EXPECT_TRUE(user.isInAir());
    EXPECT_EQ(user.getVoiceChance(), 25);

    // A gimmick on the jump's button switches the jump off for the brain's life.
    FMBrainUser& other = makeBrain(FMBrainUser::kModeAwakened);
    other.disableJump();
    press("ESC", true);
    frame();
    press("ESC", false);
    EXPECT_FALSE(other.isInAir());
}

TEST_F(FMBrainUserTest, WalkingOffALedgeFallsAfterAFractionOfASecondAndLandsAsAJump) {
    FMBrainUser& user = makeBrain(FMBrainUser::kModeAwakened);
    g_stickY = 1.0f;
    frame();
    ASSERT_EQ(owner.getMotionTag(), 21);
    owner.grounded = false;
    int frames = 0;
    while (!user.isInAir() && frames < 60) {
        frame();
        ++frames;
        if (!user.isInAir()) {
            EXPECT_EQ(owner.getMotionTag(), 21) << "the motion stays for 0.14 s";
        }
    }
    EXPECT_EQ(frames, 9) << "the ninth frame passes 0.14 s";
    EXPECT_EQ(owner.getMotionTag(), 101);
    EXPECT_EQ(user.getJumpPhase(), 2);
    owner.grounded = true;
    frame();
    EXPECT_FALSE(user.isInAir());
    EXPECT_EQ(owner.getMotionTag(), 102);
    EXPECT_NEAR(user.getMoveDelta().length(), 650.0f / 60.0f * 0.5f, 1e-3f) << "half steps while recovering";
}

TEST_F(FMBrainUserTest, TheSwingBlendPacesTheModelsSwingBonesAndTheAirHoldsThem) {
    Chara model;
    owner.setModel(&model);
    FMBrainUser& user = makeBrain(FMBrainUser::kModeAwakened);
    user.bind(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
            frame();
    };
    // Coming to rest after no movement: the bones stay reset for the half second of the blend.
    frame();
    EXPECT_EQ(model.m_swingTimeScale, 0.0f);
    frames(40);
    EXPECT_EQ(model.m_swingTimeScale, 1.0f);
    // Running, then in the air off a ledge: no swing; back on the ground it runs again.
    g_stickY = 1.0f;
    frames(40);
    EXPECT_EQ(model.m_swingTimeScale, 1.0f);
    owner.grounded = false;
    frames(12);
    ASSERT_TRUE(user.isInAir());
    EXPECT_EQ(model.m_swingTimeScale, 0.0f);
    owner.grounded = true;
    frames(10);
    ASSERT_FALSE(user.isInAir());
    EXPECT_EQ(model.m_swingTimeScale, 1.0f) << "the swing does not stay held after a landing";
    // Stopping after more than half a second of movement: a calm quarter pace, then full.
    g_stickY = 0.0f;
    frame();
    EXPECT_EQ(model.m_swingTimeScale, 0.25f);
    frames(40);
    EXPECT_EQ(model.m_swingTimeScale, 1.0f);
    owner.setModel(nullptr);
}

// The swing takes the access prompt away, one a person near the player holds too.
TEST_F(FMBrainUserTest, TheWandActionTakesTheAccessPromptAway) {
    // A field with a player standing still and nothing on screen to place icons by.
    class StillPlayerField final : public FMAdvertiseHost {
    public:
        bool isNumberedEventRunning() const override { return false; }
        int32_t getFrontStateId() const override { return 0; }
        int32_t getCurrentAreaKind() const override { return 0; }
        bool hasPlayer() const override { return true; }
        int32_t getPlayerBrainState() const override { return 0; }
        const char* getAreaNameText(int32_t) const override { return nullptr; }
        bool projectCharacterByKey(int32_t, Vector3&) const override { return false; }
        bool projectCharacterByCharaId(int32_t, Vector3&) const override { return false; }
        bool projectLeadCharacter(Vector3&) const override { return false; }
        bool projectGimmick(int32_t, Vector3&, bool&) const override { return false; }
        float getScreenWidth() const override { return 1920.0f; }
        float getScreenHeight() const override { return 1080.0f; }
    } field;
    FMAdvertiseCore notices(&field);
    FMGlobal::setAdvertiseCore(&notices);
    FMBrainUser& user = makeBrain(FMBrainUser::kModeAwakened);
    user.reset();
    notices.showAccessIcon(FMAdvertiseCore::kAccessOwnerNearPerson, 0, -1);
    ASSERT_EQ(notices.getAccessOwner(), FMAdvertiseCore::kAccessOwnerNearPerson);
    frame();
    EXPECT_EQ(notices.getAccessOwner(), FMAdvertiseCore::kAccessOwnerNearPerson) << "no swing yet";
    press("SPACE", true);
    frame();
    press("SPACE", false);
    ASSERT_EQ(user.getSubState(), 1);
    EXPECT_EQ(notices.getAccessOwner(), -1);
    FMGlobal::setAdvertiseCore(nullptr);
}

TEST_F(FMBrainUserTest, TheWandActionRunsItsProgressAndHoldsThePlayerStill) {
    FMBrainUser& user = makeBrain(FMBrainUser::kModeAwakened);
    user.reset();
    EXPECT_FLOAT_EQ(user.getActionProgress(), 2.0f);
    // A gimmick on the wand's button takes the press in that frame.
    user.blockWandAction();
    press("SPACE", true);
    frame();
    EXPECT_EQ(user.getSubState(), 0);
    press("SPACE", false);
    frame();
    press("SPACE", true);
    frame();
    press("SPACE", false);
    EXPECT_EQ(user.getSubState(), 1);
    EXPECT_FALSE(user.canInteract());
    EXPECT_EQ(owner.getMotionTag(), 3120);
    for (int i = 0; i < 29; ++i)
        user.update(kUserFrame);
    EXPECT_NEAR(user.getActionProgress(), 1.0f, 0.01f);
    // Without a model the motion has ended: the next step ends the action, without moving.
    g_stickY = 1.0f;
    const Vector3 at = user.getPosition();
    EXPECT_FALSE(user.control(kUserFrame, 0.0f));
    EXPECT_EQ(user.getSubState(), 0);
    EXPECT_EQ(owner.getMotionTag(), 0);
    EXPECT_EQ(user.getPosition().getZ(), at.getZ());
    EXPECT_TRUE(user.canInteract());
}

TEST_F(FMBrainUserTest, TheSameScriptedInputAndSeedReplayTheSameStatesFrameByFrame) {
    FMBrainUser::setStickReader(nullptr);
    FMBrainUser::setRoll(nullptr);
    auto run = [this]() {
        platform::resetScriptedInput();
        platform::InputScript script;
        std::string error;
        EXPECT_TRUE(platform::parseInputScript("5 W\n40 W D\n70 D SPACE\n72 D\n90 A ESC\n95 A\n130\n",
                                               &script, &error))
            << error;
        platform::setInputScript(script);
        platform::srand(1234);
        owner.grounded = true;
        owner.setMotion(0, -1, 0.0f, true, true);
        FMBrainUser& user = makeBrain(FMBrainUser::kModeAwakened);
        owner.setPosition(Vector3(0.0f, 0.0f, 0.0f));
        std::vector<uint64_t> hashes;
        for (int i = 0; i < 150; ++i) {
            platform::beginInputFrame();
            frame(0.3f);
            const float state[] = {user.getPosition().getX(), user.getPosition().getY(), user.getPosition().getZ(),
                                   user.getRotation().getY(), float(owner.getMotionTag()), user.getActionProgress(),
                                   float(user.getVoiceChance())};
            uint64_t hash = 1469598103934665603ull;
            for (float value : state) {
                uint32_t bits = 0;
                std::memcpy(&bits, &value, sizeof bits);
                hash = (hash ^ bits) * 1099511628211ull;
            }
            hashes.push_back(hash);
        }
        return hashes;
    };
    const std::vector<uint64_t> first = run();
    const Vector3 end = brain->getPosition();
    const std::vector<uint64_t> second = run();
    EXPECT_GT(end.length(), 200.0f) << "the script moved the player";
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "frame " << i;
}

TEST(FMMoveStickTest, HeldKeysGiveAFullStickAndValuesAreClamped) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    platform::resetScriptedInput();
    ambrix::AppProfile profile{nullptr};
    ambrix::setInputProfile(&profile);
    ambrix::initInput();
    for (int32_t i = 0; i < ambrix::kDevicePollInterval; ++i)
        ambrix::updateInput();
    platform::setScriptedKey(platform::kKeyNames[platform::findKeyName("W")].code, true);
    platform::setScriptedKey(platform::kKeyNames[platform::findKeyName("A")].code, true);
    ambrix::updateInput();
    float x = 0.0f, y = 0.0f;
    readPadMoveStick(x, y, 4194340, 0.0f);
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(y, 1.0f);
    readPadMoveStick(x, y, 4194340, 0.995f);
    EXPECT_EQ(y, 0.0f) << "the dead zone applies to the device's reading, 127/128 here";
    ambrix::shutdownInput();
    ambrix::setInputProfile(nullptr);
    platform::resetScriptedInput();
}

// The real-world mode takes the player's body into the player's own collision group and lets the
// player turn the field camera; the Awakened mode leaves both as they were.
TEST_F(FMBrainUserTest, TheRealWorldModeTakesThePlayersGroupAndTheFieldCamera) {
    fieldtest::FieldCollisionWorld world;
    ASSERT_TRUE(world.ready());
    FMFieldCamera camera;
    ASSERT_TRUE(camera.create());
    camera.setControllerType(CAMERA_C_FIELDMAP);
    CameraCFieldMap* controller = camera.getFieldMapController();
    ASSERT_NE(controller, nullptr);
    FMGlobal::setFieldCamera(&camera);
    owner.createCollisionBodyWith(30.0f, 180.0f, 45.0f, kCharacterBodyGroup);
    ASSERT_NE(owner.getCollisionBody(), nullptr);

    makeBrain(FMBrainUser::kModeAwakened);
    EXPECT_EQ(owner.getCollisionBody()->getGroup(), kCharacterBodyGroup);
    EXPECT_FALSE(controller->isFollowEnabled());
    makeBrain(FMBrainUser::kModeRealWorld);
    EXPECT_EQ(owner.getCollisionBody()->getGroup(), kPlayerBodyGroup);
    EXPECT_FALSE(controller->isFollowEnabled()) << "a controller without camera data is never given the steering";
    // With the map's camera data (here one without areas, so the preset itself leaves it off).
    FMCameraServices services;
    setFieldCameraServices(&services);
    controller->applyPreset(368);
    ASSERT_NE(controller->getCameraData(), nullptr);
    ASSERT_FALSE(controller->isFollowEnabled());
    makeBrain(FMBrainUser::kModeRealWorld);
    EXPECT_TRUE(controller->isFollowEnabled());
    setFieldCameraServices(nullptr);

    FieldProbe::setBrain(owner, nullptr);
    brain.reset();
    owner.releaseCollisionBody();
    FMGlobal::unsetFieldCamera();
}

TEST_F(FMBrainUserTest, EitherRangeFlagOfTheScriptSuppressesContacts) {
    struct Case {
        bool isRange, judgeRange, suppressed;
    };
    const Case cases[] = {{false, true, false}, {true, true, true}, {false, false, true}, {true, false, true}};
    for (const Case& c : cases) {
        FMBrainUser& user = makeBrain(FMBrainUser::kModeAwakened);
        user.setIsRange(c.isRange);
        user.setIsJudgeRange(c.judgeRange);
        EXPECT_EQ(user.isContactSuppressed(), c.suppressed) << c.isRange << c.judgeRange;
    }
}
