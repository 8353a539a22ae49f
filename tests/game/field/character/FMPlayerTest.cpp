// The player character: footsteps by the walk cycle and by the ground, water, world and model;
// the hit flash and its end; the following light; the slower animation of the other world; the
// input step, reach and action flags; the cloth switch by model; the core's player.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "field/FieldProbe.h"
#include "../FieldBrains.h"
#include "GameModeTestSupport.h"
#include "ambrix/model/AXClothModelObject.h"
#include "ambrix/render/RenderManager.h"
#include "core/event/EventManager.h"
#include "FieldCharacterFrame.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "field/brain/FMBrainBase.h"
#include "field/brain/FMBrainUser.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataInformation.h"
#include "field/world/FMFieldSurroundings.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMPlayer.h"
#include "field/world/FMStage.h"
#include "vxgl/cloth/ClothObject.h"
#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/model/ModelData.h"
#include "field/world/FMWorld.h"

namespace {

// What the map around the player answers in these tests.
class PlayerSurroundings final : public FMFieldSurroundings {
public:
    int32_t getWorldKind() const override { return worldKind; }
    // The height is written even when the answer is false, so a caller has to go by the returned
    // flag and not by the value.
    bool getWaterHeight(const Vector3&, float& height) const override {
        height = water;
        return hasWater;
    }
    int32_t findGroundAreaSound(const Vector3&, float) const override { return groundSound; }
    int32_t getSkyMapNumber() const override { return skyMap; }
    int32_t getSkyWeather() const override { return weather; }
    bool isRainFalling() const override { return raining; }

    // The defaults describe a place with nothing special: no world kind, water, ground sound, sky
    // map or rain. The fixture registers the object by address, so a test changes one field and
    // the next footstep sees it without another set.
    int32_t worldKind = -1;
    bool hasWater = false;
    float water = 0.0f;
    int32_t groundSound = -1;
    int32_t skyMap = -1;
    int32_t weather = -1;
    bool raining = false;
};

// Records the footsteps instead of only playing them.
class StepCountingPlayer final : public FMPlayer {
public:
    using FMPlayer::FMPlayer;
    // The step is stored first and then still handed to the real method, because the walk test
    // reads the recorded list as well as the sound id the real method leaves behind. A step
    // without a sound is recorded too.
    void playFootstep(const FMFootstep& step, const Vector3& position) override {
        steps.push_back(step);
        FMPlayer::playFootstep(step, position);
    }
    std::vector<FMFootstep> steps;
};

// A user brain whose input a test sets.
class InputBrain final : public FMBrainBase {
public:
    // The yaw is kept so that a test can see that the input step passed it on. The answer is
    // whatever the test put in moved, whatever the time step.
    bool control(float dt, float cameraYaw) override {
        lastYaw = cameraYaw;
        return moved;
    }
    // The progress and the sub state together decide the wand hit window, so a test can move one
    // while the other stays put.
    float getActionProgress() const override { return progress; }
    int32_t getSubState() const override { return wandAction; }

    bool moved = false;
    float lastYaw = 0.0f;
    float progress = 0.0f;
    int32_t wandAction = 0;
};

// The third argument ends up in skyFlag, where 1 marks a map without weather. For example (2, 1,
// 1) gives map 2 with footstep row 1 and skyFlag 1; group and number2 stay at -1.
std::string playerMapRow(int map, int footstepRow, int noWeather) {
    return "<row map=\"" + std::to_string(map) + "\" footstepRow=\"" + std::to_string(footstepRow) +
           "\" skyFlag=\"" + std::to_string(noWeather) + "\" group=\"-1\" number2=\"-1\"/>\n";
}

constexpr int32_t kStepMap = 1;      // footstep row 1, with weather
// It shares footstep row 1 with kStepMap and differs only in the sky flag, so a changed sound in
// the rain test can only come from the weather rule.
constexpr int32_t kDryMap = 2;       // no weather

// One player on a bare model without joints or meshes of its own set up here, a table of two maps,
// and surroundings that answer what the test says. The player reads the map number and the
// surroundings afresh when it steps, so tests change them between calls.
class PlayerTest : public ::testing::Test {
protected:
    // Declared first: the characters below are made with the field's brains.
    const fieldtest::FieldBrains m_brains;
    // A failed ASSERT in here skips the test body, so no test runs against a half-read map table.
    void SetUp() override {
        m_info.initialize(0);
        ASSERT_TRUE(m_info.parse("<?xml version=\"1.0\"?>\n<root>\n" + playerMapRow(kStepMap, 1, 0) +
                                 playerMapRow(kDryMap, 1, 1) + "</root>\n"));
        m_world.setMapNo(kStepMap);
        FMFieldSurroundings::set(&m_around);
        // The three motions share data one second long, so a frame's length in seconds is also the
        // part of the cycle it covers. The entries point at m_oneSecond, which is declared before
        // m_model and therefore outlives it.
        for (int32_t motion : {0, FMPlayer::kWalkMotion, FMPlayer::kShuffleMotion}) {
            ambrix::MotionEntry entry;
            entry.id = motion;
            entry.motionData = &m_oneSecond;
            m_model.addMotion(entry);
        }
    }
    void TearDown() override {
        // The player goes first, while its model, the stage and the surroundings are still there
        // for its destructor.
        m_player.reset();
        // The player's own model stays in the registry's resident list; nothing outlives the test.
        clearAllCharaLists();
        // The registered surroundings are a member of this fixture. Left in place, the global
        // pointer would dangle once the fixture is destroyed.
        FMFieldSurroundings::set(nullptr);
        FMGlobal::unsetStage();
    }

    // Kind lets a test put in a subclass such as the step counter and get it back by its own type.
    // Moving the unique_ptr does not move the object, so the reference stays good until m_player
    // is reset; a second call would destroy the first player and leave its reference dangling.
    template <class Kind = FMPlayer> Kind& makePlayer() {
        auto player = std::make_unique<Kind>(0, 0, 0, 0, 0);
        Kind& made = *player;
        made.setModel(&m_model);
        m_player = std::move(player);
        return made;
    }
    // The expected sounds are read from the table instead of being written out, so the tests check
    // which entry is chosen and not what it holds. The pointer is dereferenced unchecked: this
    // works only for a map that SetUp has parsed.
    const std::array<int32_t, 4>& stepRow() const { return *m_info.getFootstepRow(kStepMap); }

    FMDataInformation m_info;
    FMWorld m_world;
    PlayerSurroundings m_around;
    vxgl::CMotionData m_oneSecond{1.0f, {}};
    Chara m_model{-1, 0};
    // Declared last, so even without TearDown it would be destroyed before the model and the
    // surroundings.
    std::unique_ptr<FMPlayer> m_player;
};

TEST_F(PlayerTest, AWalkCycleStepsOnceInEachHalfAndTheShuffleEveryFrame) {
    StepCountingPlayer& player = makePlayer<StepCountingPlayer>();
    player.setMotion(FMPlayer::kWalkMotion, -1, 0.0f, true, true);
    // Times 0.25, 0.45, 0.6, 0.9, then 0.1 of the next cycle, 0.3 and 0.55.
    const float frames[] = {0.25f, 0.2f, 0.15f, 0.3f, 0.2f, 0.2f, 0.25f};
    // Running totals, not steps per frame. 0.25 lies in the first half and steps, 0.45 is in the
    // same half and adds nothing, 0.6 enters the second half, 0.9 adds nothing, 1.15 wraps into a
    // new first half, and 0.55 of that cycle enters its second half: four steps.
    const size_t stepsAfter[] = {1, 1, 2, 2, 3, 3, 4};
    for (size_t i = 0; i < std::size(frames); ++i) {
        runCharacterFrame(player, frames[i]);
        EXPECT_EQ(player.steps.size(), stepsAfter[i]) << "frame " << i;
    }
    // This has to be an ASSERT: the lines below index the list, which would be out of range if
    // steps were lacking.
    ASSERT_EQ(player.steps.size(), 4u);
    // The first half steps with foot 1, the second with foot 0, on the map's row from index 2.
    EXPECT_EQ(player.steps[0].sound, stepRow()[3]);
    // The entry is the base index plus the foot: 2 + 1 gives entry 3 for the first half, 2 + 0
    // gives entry 2 for the second.
    EXPECT_EQ(player.steps[1].sound, stepRow()[2]);
    EXPECT_EQ(player.getSoundId(), stepRow()[3]);

    player.steps.clear();
    // The three frames of 0.01 s stay within the first half of the cycle, where the walk's rule
    // would give a single step. Three steps therefore show that the shuffle does not go by halves.
    player.setMotion(FMPlayer::kShuffleMotion, -1, 0.0f, true, true);
    for (int i = 0; i < 3; ++i)
        runCharacterFrame(player, 0.01f);
    ASSERT_EQ(player.steps.size(), 3u) << "the shuffle steps every frame";
    EXPECT_EQ(player.steps[2].sound, stepRow()[0]);

    player.steps.clear();
    player.setMotion(0, -1, 0.0f, true, true);
    // 0.3 s is long enough for the walk to have stepped, so an empty list is due to the motion and
    // not to a short frame.
    runCharacterFrame(player, 0.3f);
    EXPECT_TRUE(player.steps.empty()) << "the wait motion makes no footsteps";
}

TEST_F(PlayerTest, TheFootstepSoundAndEffectComeFromTheMotionGroundWaterAndWorld) {
    FMPlayer& player = makePlayer();
    const Vector3 feet(0.0f, 10.0f, 0.0f);
    // Sound: the motion's override, else a ground area, else the map's row at index + foot.
    EXPECT_EQ(player.chooseFootstep(feet, 2, -1, 1).sound, stepRow()[3]);
    m_around.groundSound = 41;
    EXPECT_EQ(player.chooseFootstep(feet, 2, -1, 1).sound, 41);
    // The ground sound is still 41 here. With both set, 77 shows that the motion's override is
    // asked before the ground.
    m_model.footstepOverride = 77;
    EXPECT_EQ(player.chooseFootstep(feet, 2, -1, 1).sound, 77);
    m_model.footstepOverride = -1;
    m_around.groundSound = -1;
    // 3 + 1 is entry 4, one past a row of four. The index has to be checked before the read, and
    // the answer is -1.
    EXPECT_EQ(player.chooseFootstep(feet, 3, -1, 1).sound, -1) << "an entry beyond the row is no sound";
    // Map 200 is not in the parsed table. It stays set for the effect checks below, which shows
    // that effects need no map record.
    m_world.setMapNo(200);
    EXPECT_EQ(player.chooseFootstep(feet, 0, -1, 0).sound, -1) << "a map without records";

    // Effect: a splash under water, else the world kind's.
    const int32_t worldEffects[][2] = {{-1, -1}, {0, -1}, {3, -1},    {4, 3111},  {5, 3112},
                                       {7, 3114}, {8, 3111}, {11, 3114}, {12, -1}};
    for (const auto& [kind, effect] : worldEffects)
        EXPECT_EQ(player.chooseFootstep(feet, 0, kind, 0).effect, effect) << "world kind " << kind;
    m_around.hasWater = true;
    // The surface is half a unit above the feet at height 10, so the splash replaces effect 3111
    // of world kind 4.
    m_around.water = 10.5f;
    EXPECT_EQ(player.chooseFootstep(feet, 0, 4, 0).effect, FMPlayer::kSplashEffect);
    // The comparison is strict: at exactly the feet's height the player does not count as under
    // water, and the world kind decides again.
    m_around.water = 10.0f;
    EXPECT_EQ(player.chooseFootstep(feet, 0, 4, 0).effect, 3111) << "water level with the feet";

    // Some models step barefoot in world kind 0, among them 655 and 656 past the character ids.
    const int32_t models[][2] = {{6, 295}, {7, 295}, {609, 295}, {614, 295}, {655, 295},
                                 {656, 295}, {8, 30},  {608, 30},  {615, 30},  {0, 30}};
    // The models lie on both sides of the limits: 609 and 614 get sound 295, while their outer
    // neighbours 608 and 615 keep the sound 30 they were given, as 8 does next to 7.
    for (const auto& [model, sound] : models)
        EXPECT_EQ(FMPlayer::footstepSoundOfModel(30, 0, model), sound) << "model " << model;
    EXPECT_EQ(FMPlayer::footstepSoundOfModel(30, 1, 6), 30) << "only in world kind 0";
}

TEST_F(PlayerTest, RainAddsItsStepUnlessTheSkyMapHasNoWeather) {
    FMPlayer& player = makePlayer();
    const FMFootstep step{31, -1};
    const Vector3 feet(0.0f, 0.0f, 0.0f);
    // The rain step needs three things at once: a rainy weather kind, rain that is falling, and a
    // sky map that has weather. Each case below takes away one of them.
    m_around.weather = 3;
    m_around.raining = true;
    m_around.skyMap = kStepMap;
    player.playFootstep(step, feet);
    EXPECT_EQ(player.getSoundId(), FMPlayer::kRainStepSound);
    // The sky map comes from the surroundings, while the world's own map number stays at kStepMap.
    // It is the sky map's flag that silences the rain.
    m_around.skyMap = kDryMap;
    player.playFootstep(step, feet);
    EXPECT_EQ(player.getSoundId(), 31);
    m_around.skyMap = kStepMap;
    // The rain is still marked as falling here, so the weather kind alone is enough to keep the
    // rain step out.
    m_around.weather = 1;
    player.playFootstep(step, feet);
    EXPECT_EQ(player.getSoundId(), 31) << "a cloudy sky";
    m_around.weather = 2;
    m_around.raining = false;
    player.playFootstep(step, feet);
    EXPECT_EQ(player.getSoundId(), 31) << "rain that is not falling";
    // A step with sound -1 starts nothing and must not overwrite the id, so the 31 of the step
    // before it is still reported.
    player.playFootstep(FMFootstep{-1, -1}, feet);
    EXPECT_EQ(player.getSoundId(), 31) << "no sound leaves the running one";
}

TEST_F(PlayerTest, TheHitFlashBlinksForThreeSecondsThenTheColourReturns) {
    FMPlayer& player = makePlayer();
    player.startFlash();
    // The first update counts as done only after the flash is over and the colour is back at
    // white, so it is checked again during the flash and after it.
    EXPECT_FALSE(player.isFirstUpdateDone());
    float brightest = 0.0f;
    for (int i = 0; i < 10; ++i) {
        runCharacterFrame(player, 0.1f);
        const Vector4& colour = m_model.getColor();
        // The flash only brightens: red stays between 1 and 1.25 with green equal to it, and alpha
        // is left at 1, so the player does not turn transparent.
        EXPECT_GE(colour[0], 1.0f);
        EXPECT_LE(colour[0], 1.25f);
        EXPECT_EQ(colour[0], colour[1]);
        EXPECT_EQ(colour[3], 1.0f);
        brightest = std::max(brightest, colour[0]);
    }
    // The limits above would also accept a colour that stays at 1, so at least one frame has to be
    // visibly brighter.
    EXPECT_GT(brightest, 1.1f);
    EXPECT_TRUE(player.isFlashing());
    EXPECT_FALSE(player.isFirstUpdateDone());
    // One second of the three has passed, which leaves about 20 frames of 0.1 s. The limit of 25
    // allows for rounding and keeps the loop finite if the flash should not end.
    for (int i = 0; i < 25 && player.isFlashing(); ++i)
        runCharacterFrame(player, 0.1f);
    EXPECT_FALSE(player.isFlashing());

    // After the flash a brightened colour returns to white; one that is not bright in red and
    // green together is left.
    m_model.setColor(Vector4(1.2f, 1.2f, 1.2f, 1.0f));
    runCharacterFrame(player, 0.01f);
    // Exactly 1 after a frame of only 0.01 s: the colour is set back in one go and not faded.
    EXPECT_EQ(m_model.getColor()[0], 1.0f);
    EXPECT_TRUE(player.isFirstUpdateDone());
    // Green is at 1 here, so the colour is not taken for a leftover of the flash, and a tint set
    // by something else survives.
    m_model.setColor(Vector4(1.2f, 1.0f, 1.2f, 1.0f));
    runCharacterFrame(player, 0.01f);
    EXPECT_FLOAT_EQ(m_model.getColor()[0], 1.2f);
}

TEST_F(PlayerTest, ThePointLightOfTheStageFollowsThePlayerInXAndZ) {
    ambrix::RenderManager renderer;
    ambrix::AXPointLight light;
    light.position = Vector4(1.0f, 250.0f, 2.0f, 1.0f);
    // Two equal lights fill slots 0 and 1. Only the one the stage names may move, and the other
    // shows that the index is respected.
    ASSERT_TRUE(renderer.getLightSet().setPointLight(light, -1));
    ASSERT_TRUE(renderer.getLightSet().setPointLight(light, -1));
    FMStage stage;
    stage.renderManager = &renderer;
    stage.attachedLight = 1;
    FMGlobal::setStage(&stage);
    FMPlayer& player = makePlayer();
    player.setPosition(Vector3(300.0f, 5.0f, -40.0f));
    runCharacterFrame(player, 0.01f);
    const Vector4& moved = renderer.getLightSet().getPointLight(1).position;
    EXPECT_EQ(moved[0], 300.0f);
    EXPECT_EQ(moved[1], 250.0f) << "the light keeps its height";
    EXPECT_EQ(moved[2], -40.0f);
    EXPECT_EQ(renderer.getLightSet().getPointLight(0).position[0], 1.0f);
    stage.attachedLight = 2;  // beyond the set
    // The player moves again, so a light that was still being followed would leave x = 300. An
    // index past the set is ignored and not pulled back to the last light.
    player.setPosition(Vector3(0.0f, 0.0f, 0.0f));
    runCharacterFrame(player, 0.01f);
    EXPECT_EQ(renderer.getLightSet().getPointLight(1).position[0], 300.0f);
    // The player reads the stage as it goes: both go before the stage and its renderer.
    m_player.reset();
    // The stage is a local variable, so the global pointer has to be cleared before this scope
    // ends.
    FMGlobal::unsetStage();
}

TEST_F(PlayerTest, TheOtherWorldSlowsTheUserBrainsAnimation) {
    FMPlayer& player = makePlayer();
    player.setMotion(FMPlayer::kWalkMotion, -1, 0.0f, true, true);
    player.setInView(false);
    runCharacterFrame(player, 0.5f);
    EXPECT_FLOAT_EQ(m_model.m_motion.current().frame, 0.5f) << "the player steps out of view too";
    ASSERT_NE(player.getBrain(), nullptr);
    ASSERT_EQ(player.getBrainMode(), BRAIN_MODE_USER);
    // The brain is awakened but still of the user kind, so the slower rate comes from its own mode
    // and not from a change of brain mode.
    FMBrainUser awakened(&player, FMBrainUser::kModeAwakened, 0, 0);
    awakened.setKind(BRAIN_MODE_USER);
    awakened.setPrevKind(BRAIN_MODE_USER);
    FieldProbe::setBrain(player, &awakened);
    runCharacterFrame(player, 0.25f);
    // The slow rate applies to the new frame only: it adds 0.25 s times the rate to the 0.5
    // reached before.
    EXPECT_FLOAT_EQ(m_model.m_motion.current().frame, 0.5f + 0.25f * FMPlayer::kOtherWorldAnimationRate);
    // This also takes the local awakened brain off the player, which lives on until TearDown and
    // would otherwise keep a pointer to a dead object.
    player.setBrainMode(BRAIN_MODE_EVENT, false);
    ASSERT_NE(player.getBrain(), nullptr);
    const float before = m_model.m_motion.current().frame;
    runCharacterFrame(player, 0.1f);
    EXPECT_NEAR(m_model.m_motion.current().frame, before + 0.1f, 1e-5f) << "an event brain runs at full rate";
}

TEST_F(PlayerTest, InputReachAndActionFlags) {
    FMPlayer& player = makePlayer();
    InputBrain brain;
    // The brain is a local variable, and the player outlives it. It is taken off again at the end
    // of the test.
    FieldProbe::setBrain(player, &brain);
    brain.moved = true;
    EXPECT_TRUE(player.runInput(0.016f, 1.5f));
    EXPECT_EQ(brain.lastYaw, 1.5f);
    brain.setHold(true);
    // The brain would still answer true, so the false comes from the hold. The brain is not asked,
    // and the result stored by the call before stays.
    EXPECT_FALSE(player.runInput(0.016f, 0.0f));
    EXPECT_TRUE(player.getInputResult()) << "a locked input leaves the last answer";

    // Pairs of progress and expected answer (1 for inside). Both ends belong to the window: 0.75
    // and 1.1 are in, 0.74 and 1.11 are out.
    const float progresses[][2] = {{0.74f, 0}, {0.75f, 1}, {1.1f, 1}, {1.11f, 0}};
    brain.wandAction = 1;
    for (const auto& [progress, inWindow] : progresses) {
        brain.progress = progress;
        EXPECT_EQ(player.isInWandHitWindow(), inWindow != 0) << progress;
    }
    brain.wandAction = 0;
    EXPECT_FALSE(player.isInWandHitWindow());

    EXPECT_EQ(player.getReachRadius(), 180.0f);
    // A quarter turn about y points the player along +x, so the front lies 150 units further in x
    // than joint 2 and at the same z.
    player.setRotation(Vector3(0.0f, 1.5707964f, 0.0f));
    const Vector3 body = player.getJointPosition(2);
    const Vector3 front = player.getFrontPosition();
    EXPECT_NEAR(front.getX() - body.getX(), 150.0f, 1e-3f);
    EXPECT_NEAR(front.getZ() - body.getZ(), 0.0f, 1e-3f);

    player.setActionFlag(0, true);
    player.setActionFlag(5, true);
    // Flags 0 and 5 are accepted, while 6 and -1 are out of range and dropped. Reading them back
    // gives false, and flag 1 shows that nothing spilled over to a neighbour.
    player.setActionFlag(6, true);
    player.setActionFlag(-1, true);
    EXPECT_TRUE(player.isActionFlag(0));
    EXPECT_TRUE(player.isActionFlag(5));
    EXPECT_FALSE(player.isActionFlag(1));
    EXPECT_FALSE(player.isActionFlag(6));
    EXPECT_FALSE(player.isActionFlag(-1));
    player.setActionFlag(0, false);
    EXPECT_FALSE(player.isActionFlag(0));
    FieldProbe::setBrain(player, nullptr);
    EXPECT_TRUE(player.runInput(0.016f, 0.0f)) << "no brain";
}

TEST_F(PlayerTest, ANearCameraHidesThePlayerAtOnceWithoutTouchingItsCollision) {
    FMPlayer& player = makePlayer();
    player.setPosition(Vector3(0.0f, 0.0f, 0.0f));
    const Vector3 farEye(0.0f, 0.0f, 1000.0f);
    // A negative far limit switches the far fade off, so the eye at 1000 units leaves the player
    // shown.
    player.updateVisibility(0.01f, farEye, -1.0f);
    EXPECT_EQ(player.getFadeState(), FADE_STATE_SHOWN);
    EXPECT_TRUE(player.isInView());
    // Set by hand before the player is hidden: a plain field character changes this flag on its
    // model when it fades, and the player must not.
    m_model.m_viewExcluded = true;
    // The eye is 10 units away, which is too near. The view flag drops in this same call, without
    // waiting for a fade to run.
    player.updateVisibility(0.01f, Vector3(10.0f, 0.0f, 0.0f), -1.0f);
    EXPECT_EQ(player.getFadeState(), FADE_STATE_NEAR_HIDDEN);
    EXPECT_FALSE(player.isInView()) << "out of view as the fade-out starts";
    EXPECT_TRUE(m_model.m_viewExcluded) << "left as it was";
    player.updateVisibility(0.01f, farEye, -1.0f);
    EXPECT_TRUE(player.isInView()) << "in view as the fade-in starts";
    EXPECT_TRUE(m_model.isShown());
}

// A game-mode manager whose event manager can run an event. A character model made once before
// the heap count is taken keeps the model's own first-use storage out of the count.
class PlayerEventTest : public modetest::GameModeTest {
protected:
    void SetUp() override {
        { Chara firstUse(-1, 0); }
        modetest::GameModeTest::SetUp();
    }
};

TEST_F(PlayerEventTest, AnEventCancelsTheFlashAndTheFootsteps) {
    Chara model(-1, 0);
    vxgl::CMotionData oneSecond(1.0f, {});
    ambrix::MotionEntry entry;
    entry.id = FMPlayer::kShuffleMotion;
    entry.motionData = &oneSecond;
    model.addMotion(entry);
    // A character no list of the registry holds, so nothing outlives the test.
    StepCountingPlayer player(500, 0, 0, 0, 0);
    player.setModel(&model);
    // The shuffle steps in each frame, so one frame is enough to show both that the event
    // suppresses the step and that it comes back.
    player.setMotion(FMPlayer::kShuffleMotion, -1, 0.0f, true, true);
    player.startFlash();
    EventManager* events = manager->getEventManager();
    ASSERT_NE(events, nullptr);
    events->startLoadedEvent(modetest::makeEvent(events, -1, {}), EVENT_QUEUE_BACK);
    ASSERT_TRUE(events->isEventRunning());
    // 0.1 s is far less than the flash's three seconds, so it is the event that ends it.
    runCharacterFrame(player, 0.1f);
    EXPECT_FALSE(player.isFlashing());
    EXPECT_TRUE(player.steps.empty());
    events->endEvent();
    ASSERT_FALSE(events->isEventRunning());
    runCharacterFrame(player, 0.1f);
    EXPECT_EQ(player.steps.size(), 1u) << "the footsteps come back after the event";
}

// A model that outlives its player (shared with an event) must not carry out the cloth reset and
// swing warm-up the player asked for.
TEST_F(PlayerTest, AGonePlayerLeavesNoTimedRequestOnItsModel) {
    makePlayer();
    // The test puts the request on the model directly, and the check after it makes sure there is
    // something to clear. Destroying the player has to remove it, since m_model stays alive.
    m_model.setTimedRequest(2, -1.0f);
    ASSERT_TRUE(m_model.hasTimedRequest());
    m_player.reset();
    EXPECT_FALSE(m_model.hasTimedRequest());
}

// The model with the skirt outfit (model 3) simulates only its skirt's cloth; any other model
// all of its cloth.
TEST_F(PlayerTest, OnlyTheSkirtOutfitSwitchesItsOtherClothOff) {
    clothtest::ClothModelBuilder records;
    records.addCloth(0, 1);
    for (int32_t charaId : {3, 0}) {
        Chara model{charaId, 0};
        // Each object gets model data with cloth of its own, so that switching one cannot show up
        // in another. The references taken here are given back at the end of each round.
        vxgl::CModelData* data[3] = {records.build(1), records.build(1), records.build(1)};
        ambrix::AXClothModelObject objects[3];
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(objects[i].setup(nullptr, data[i], nullptr));
        model.m_modelObjects[0] = &objects[0];
        model.m_subModels.push_back({&objects[1], "pc_coat.g1m"});
        // The three objects stand for the main model, a coat and the skirt. The two sub models
        // differ only in their file name.
        model.m_subModels.push_back({&objects[2], "pc_P_Skirt_Cloth.g1m"});
        // Whatever the last model left switched.
        model.setClothEnabled(charaId != 3);
        {
            FMPlayer player(0, 0, 0, 0, 0);
            player.setModel(&model);
            player.attachToScene(false);
            // Looks at the first cloth of an object's set, which is the one the builder added.
            const auto on = [&](int i) { return objects[i].getClothObjectSet()->getObject(0, 0)->isActive(); };
            EXPECT_EQ(on(0), charaId != 3) << charaId;
            EXPECT_EQ(on(1), charaId != 3) << charaId;
            EXPECT_TRUE(on(2)) << charaId;
            player.setModel(nullptr);
        }
        // The objects are declared after the model and so are destroyed before it. The pointers
        // are taken out first, or the model would be left holding dead ones.
        model.m_modelObjects[0] = nullptr;
        model.m_subModels.clear();
        for (vxgl::CModelData* d : data)
            d->release();
    }
}

// The brain sets the skirt cloth back through the character it drives: the player's skirt
// is asked to reset, any other character ignores it.
TEST_F(PlayerTest, ASkirtResetThroughTheCharacterReachesThePlayersSkirtCloth) {
    clothtest::ClothModelBuilder records;
    records.addCloth(0, 1);
    Chara model{3, 0};
    vxgl::CModelData* data[2] = {records.build(1), records.build(1)};
    ambrix::AXClothModelObject objects[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(objects[i].setup(nullptr, data[i], nullptr));
    model.m_modelObjects[0] = &objects[0];
    model.m_subModels.push_back({&objects[1], "pc_P_Skirt_Cloth.g1m"});
    {
        FMPlayer player(0, 0, 0, 0, 0);
        player.setModel(&model);
        player.attachToScene(false);
        // The player has to find the sub model's cloth and not the main object's, which has the
        // same kind of cloth set.
        ASSERT_EQ(player.getSkirtCloth(), objects[1].getClothObjectSet());
        auto* skirt = objects[1].getClothObjectSet()->getObject(0, 0);
        ASSERT_NE(skirt, nullptr);
        // The cloth's first steps take the reset it starts with.
        for (int i = 0; i < 4 && !skirt->isReadyToStep(); ++i)
            player.getSkirtCloth()->stepAll(1.0f / 60.0f);
        // Without this the check after the reset would also pass for a cloth that had not become
        // ready in the first place.
        ASSERT_TRUE(skirt->isReadyToStep());
        // The call goes through the base type, as a brain would make it, so it reaches the skirt
        // only if the player overrides the method.
        FMICharacter& character = player;
        character.resetSkirtCloth();
        EXPECT_FALSE(skirt->isReadyToStep()) << "a reset waits for the skirt's next step";
        FMICharacter other(1, 30);
        other.resetSkirtCloth();  // no cloth of its own: nothing to do, nothing to fail
        player.setModel(nullptr);
    }
    model.m_modelObjects[0] = nullptr;
    model.m_subModels.clear();
    for (vxgl::CModelData* d : data)
        d->release();
}

TEST(PlayerCoreTest, TheCoreMakesPublishesAndStepsThePlayer) {
    // Declared before the core, so the brains are still there when the core and its characters are
    // destroyed.
    const fieldtest::FieldBrains brains;
    FMCharacterCore core;
    FMICharacter* made = core.createPlayer(0);
    ASSERT_NE(dynamic_cast<FMPlayer*>(made), nullptr);
    // The global and the core's slot 0 must name the same object that createPlayer returned, as
    // different callers reach the player by either way.
    EXPECT_EQ(FMGlobal::getPlayer(), made);
    EXPECT_EQ(core.getCharacter(0), made);
    EXPECT_EQ(made->getBrainMode(), BRAIN_MODE_USER);
    EXPECT_TRUE(made->isInView());
    EXPECT_TRUE(core.updatePlayerInput(0.016f, 0.0f));
    // From here on made points to a destroyed player, so only the global is looked at, which must
    // be null again.
    core.destroyPlayer();
    EXPECT_EQ(FMGlobal::getPlayer(), nullptr);
}

} // namespace
