// Free movement: the order of its triggers and what ends the check, the buttons it polls and when
// it polls them, the frame after another state, the busy contrast and a numbered event.
#include "field/FieldProbe.h"
#include "GameModeTestSupport.h"
#include "../FieldSyncJobs.h"
#include "../FieldTestSingletons.h"

#include <string>
#include <vector>

#include "ambrix/input/Input.h"
#include "ambrix/system/AppProfile.h"
#include "core/event/EventManager.h"
#include "core/gamemode/FieldTransition.h"
#include "data/text/PadCaptions.h"
#include "data/text/TextDataXml.h"
#include "event/Contrast.h"
#include "event/chara/CharaDataTable.h"
#include "field/states/FMStateFreeSpace.h"
#include "field/states/FMStateMenuOpen.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateCore.h"
#include "field/movement/FMStateNormal.h"
#include "field/states/FMStateFreeSpace.h"
#include "field/states/FMStateMenuOpen.h"
#include "field/world/FMWorld.h"
#include "platform/input/Input.h"
#include "save/sections/UserDataEvent.h"

namespace {

// One step of a sixtieth of a second, given to the world's animate and to the state's update and
// animate, so each call stands for one frame.
constexpr float kFreeFrame = 1.0f / 60.0f;

// This pair goes to FMWorld as plain function pointers. The manager made here is deleted through
// the ambrix::IJobManager pointer, which is only defined behaviour if that interface has a virtual
// destructor.
ambrix::IJobManager* makeFreeMoveJobs() { return new FieldSyncJobs(); }
void destroyFreeMoveJobs(ambrix::IJobManager* jobs) { delete jobs; }

// A player brain that counts its control steps.
class CountingBrain final : public FMBrainBase {
public:
    // Moves nothing and ignores both arguments. The count shows whether a frame got as far as the
    // player's control step or ended before it.
    bool control(float, float) override {
        ++controls;
        return true;
    }
    int32_t getSubState() const override { return 0; }
    int controls = 0;
};

// A state the gimmick check can put in front.
class NormalFrontState final : public FMIState {
public:
    void initialize() override { setStateId(FM_STATE_GIMMICK_EXEC); }
};

// Builds a real field with map 0 loaded, free movement in front and a counting brain on the
// player. Tests reach the state through normal(), replace the world's hooks to steer or record its
// checks, and press keys through animateWith(). They then read what was queued in states(), how
// often the brain was run and which captions the buttons carry.
class FMStateNormalTest : public modetest::GameModeTest {
protected:
    void SetUp() override {
        modetest::GameModeTest::SetUp();
        // The job source, character factory, scripted input and input profile are static settings
        // that outlive a fixture. They are in place before the field is built, and TearDown puts
        // them back so that the next test does not inherit them.
        FMWorld::setJobManagerSource(&makeFreeMoveJobs, &destroyFreeMoveJobs);
        UserDataEvent::reset();
        FieldTransition::setStartKind(FIELD_START_NONE);
        FMCharacterCore::Factory factory;
        factory.player = [](int32_t charaId) { return new FMICharacter(charaId, 0, 0, 0); };
        FMCharacterCore::setFactory(factory);
        platform::resetScriptedInput();
        ambrix::setInputProfile(&profile);
        ambrix::initInput();
        // A whole poll interval of input updates passes with no key held, before a test presses
        // its first one.
        for (int32_t i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();

        field = std::make_unique<FMCore>(manager);
        field->start();
        FMMapEntry entry;
        entry.mapNo = 0;
        field->getWorld()->loadMap(entry, false);
        // The map load's fade-in runs its course first.
        for (int i = 0; i < 120 && field->getWorld()->isContrastBusy(); ++i)
            field->getWorld()->animate(kFreeFrame);
        // The loop above gives up after 120 steps of 1/60 s, so a fade longer than two seconds
        // fails here instead of hanging the test.
        ASSERT_FALSE(field->getWorld()->isContrastBusy());
        // normal() casts whatever state is in front, so leftovers from the start and the map load
        // are dropped before free movement is requested. The returned flag is lowered as well,
        // because a raised one would use up the first animate without moving the player or polling
        // buttons.
        states().clearStates();
        states().requestNormal();
        states().setReturned(false);
        // Without a body the player stands on the ground whatever the test map holds.
        FMGlobal::getCharacterCore()->getPlayer()->releaseCollisionBody();
        // The brain is a member of the fixture, not a heap object, so the player must not end up
        // deleting it. TearDown sets the pointer back to null while the player still exists.
        FieldProbe::setBrain(*FMGlobal::getCharacterCore()->getPlayer(), &brain);
        brain.setKind(BRAIN_MODE_USER);
    }
    void TearDown() override {
        if (FMICharacter* player = FMGlobal::getCharacterCore()->getPlayer())
            FieldProbe::setBrain(*player, nullptr);
        // Reset by hand, not left to the member's destructor, so that the field goes while its job
        // source, input and character factory are still installed.
        field.reset();
        fieldtest::releaseFirstUseSingletons();
        ambrix::shutdownInput();
        // The installed profile is a fixture member, so the pointer is cleared before the member
        // dies.
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
        FMCharacterCore::setFactory(FMCharacterCore::defaultFactory());
        FMWorld::setJobManagerSource(nullptr, nullptr);
        UserDataEvent::reset();
        CharaDataTable::destroy();
        modetest::GameModeTest::TearDown();
    }
    FMStateCore& states() { return field->getStateCore(); }
    // The cast is unchecked and holds only while free movement is in front. A test that brings
    // another state forward has to take its reference beforehand.
    FMStateNormal& normal() { return *static_cast<FMStateNormal*>(states().getFrontState()); }
    FMFreeMovementHooks& hooks() { return field->getWorld()->getFreeMovementHooks(); }
    // The frame's animate step with these keys held (pressed this frame).
    void animateWith(std::initializer_list<const char*> keys) {
        // The index found is used directly on the key table, so each name must be one the table
        // knows.
        for (const char* key : keys)
            platform::setScriptedKey(platform::kKeyNames[platform::findKeyName(key)].code, true);
        // Input is sampled after the keys go down and before the state reads it. The second
        // sample, after the release, lets the next call with the same key count as a new press.
        ambrix::updateInput();
        normal().animate(kFreeFrame);
        for (const char* key : keys)
            platform::setScriptedKey(platform::kKeyNames[platform::findKeyName(key)].code, false);
        ambrix::updateInput();
    }
    // Every trigger slot logs its name and answers what `answers` says for it.
    void logTriggers() {
        // Makes one hook per name. The comparison is by text, so at most the slot named in
        // `answer` returns true, and with no name set they all return false.
        auto slot = [this](const char* name) {
            return [this, name]() {
                log.push_back(name);
                return answer == name;
            };
        };
        hooks().isAnnihilationPending = slot("annihilation");
        hooks().startPendingEncounter = slot("encounter");
        hooks().requestPendingThrowContainer = slot("throw");
        hooks().requestPendingShopAutoRep = slot("shop");
        hooks().hasPendingRequest = slot("request");
        hooks().checkTalk = slot("talk");
        hooks().selectAccessTarget = slot("access");
        hooks().isInBattleGrace = slot("grace");
        // The log tells the two kinds of contact check apart, but the answer "contact" makes
        // either of them return true.
        hooks().checkEnemyContact = [this](bool wandOnly) {
            log.push_back(wandOnly ? "contact(wand)" : "contact");
            return answer == "contact";
        };
        // The mission, music and sound updates return nothing, so they can be logged but cannot
        // end the check.
        hooks().updateMissions = [this]() { log.push_back("missions"); };
        hooks().startPendingMissionEvent = slot("mission event");
        hooks().updateBgm = [this]() { log.push_back("bgm"); };
        hooks().activateSound = [this]() { log.push_back("sound"); };
    }

    ambrix::AppProfile profile{nullptr};
    std::unique_ptr<FMCore> field;
    CountingBrain brain;
    std::vector<std::string> log;
    std::string answer;
};

} // namespace

TEST_F(FMStateNormalTest, TriggersRunInOrderAndTheFirstThatAnswersEndsTheCheck) {
    logTriggers();
    // No slot answers here, so all thirteen steps run, and update still returns true.
    EXPECT_TRUE(normal().update(kFreeFrame));
    EXPECT_EQ(log, (std::vector<std::string>{"annihilation", "encounter", "throw", "shop", "request", "talk", "access",
                                             "grace", "contact", "missions", "mission event", "bgm", "sound"}));
    struct Case {
        const char* answer;
        std::vector<std::string> asked;
    };
    // Each expected list ends with the trigger that answered: for "talk" that is six names, with
    // "access" and the later ones never asked.
    const Case cases[] = {
        {"annihilation", {"annihilation"}},
        {"talk", {"annihilation", "encounter", "throw", "shop", "request", "talk"}},
        {"contact", {"annihilation", "encounter", "throw", "shop", "request", "talk", "access", "grace", "contact"}},
        {"mission event",
         {"annihilation", "encounter", "throw", "shop", "request", "talk", "access", "grace", "contact", "missions",
          "mission event"}},
    };
    for (const Case& c : cases) {
        log.clear();
        answer = c.answer;
        EXPECT_TRUE(normal().checkTriggers()) << c.answer;
        EXPECT_EQ(log, c.asked) << c.answer << ": no music step after a trigger answers";
    }
    EXPECT_FALSE(states().isStateQueued(FMStateMenuMain::kStateId));
    // The hook only returned true, so the state was queued by checkTriggers itself. It has stayed
    // queued since the first case and is removed here.
    EXPECT_TRUE(states().isStateQueued(FM_STATE_ANNIHILATION)) << "the annihilation was asked for";
    states().removeStateById(FM_STATE_ANNIHILATION);

    // The post-battle grace: only a wand hit counts.
    answer = "grace";
    // A true grace answer does not end the check. It becomes the wandOnly argument of the contact
    // check, which the log shows as "contact(wand)".
    log.clear();
    normal().checkTriggers();
    EXPECT_NE(std::find(log.begin(), log.end(), "contact(wand)"), log.end());

    // An extra update pass in the frame a state was removed: no conversation, the rest runs.
    answer.clear();
    log.clear();
    states().setReturned(true);
    // With no trigger answering, checkTriggers returns false, unlike update, which returned true
    // in the same situation above.
    EXPECT_FALSE(normal().checkTriggers());
    EXPECT_EQ(std::find(log.begin(), log.end(), "talk"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "access"), log.end());
}

TEST_F(FMStateNormalTest, ANumberedEventBringsTheEventStateInFrontOnce) {
    EventManager& events = *manager->getEventManager();
    ASSERT_TRUE(events.startEventByIndex(1, 1));
    ASSERT_TRUE(events.isNumberedEventRunning());
    // Taken while free movement is still in front. After the first check the event state is there,
    // and normal() would cast the wrong object.
    FMStateNormal& freeMovement = normal();
    EXPECT_TRUE(freeMovement.checkTriggers());
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_EVENT);
    EXPECT_EQ(states().getStateCount(), 2u);
    freeMovement.checkTriggers();
    EXPECT_EQ(states().getStateCount(), 2u) << "the event state is already in front";
    while (events.isEventRunning())
        events.endEvent();
}

TEST_F(FMStateNormalTest, TheMenuButtonWorksOnlyWhenThePlayerMayActAndNotTheFrameAfterAnotherState) {
    animateWith({"TAB"});
    EXPECT_TRUE(states().isStateQueued(FMStateMenuMain::kStateId)) << "TRIANGLE asked for the main menu";
    // Taken out of the queue so that the checks below can only see a new request.
    states().removeStateById(FMStateMenuMain::kStateId);
    EXPECT_EQ(brain.controls, 1) << "the player moved first";
    EXPECT_EQ(getPadCaptionId(FMStateNormal::kMenuButton), FMStateNormal::kMenuCaption);

    states().setReturned(true);
    animateWith({"TAB"});
    EXPECT_FALSE(states().isStateQueued(FMStateMenuMain::kStateId)) << "the frame after a menu: nothing opens";
    // The skipped frame lowers the flag itself, so one return costs exactly one frame of control.
    EXPECT_FALSE(states().isReturned());
    EXPECT_EQ(brain.controls, 1) << "and nobody moves";

    field->getWorld()->startContrast(CONTRAST_MODE_BLACK_IN, 1.0f);
    ASSERT_TRUE(field->getWorld()->isContrastBusy());
    animateWith({"TAB"});
    EXPECT_FALSE(states().isStateQueued(FMStateMenuMain::kStateId)) << "the contrast is busy: buttons do nothing";
    EXPECT_EQ(brain.controls, 2) << "but the player moves";
}

TEST_F(FMStateNormalTest, AGimmickThatTakesOverStopsThePlayerAndTheButtons) {
    // The hook pushes its state from inside free movement's own animate. The brain count of 0
    // shows that this hook runs before the player's control step, and that animate stops once it
    // is no longer in front.
    hooks().checkGimmickExec = [this](float) { states().pushState(createGameObject<NormalFrontState>()); };
    animateWith({"TAB"});
    EXPECT_EQ(brain.controls, 0);
    EXPECT_FALSE(states().isStateQueued(FMStateMenuMain::kStateId));
    states().removeFront();
}

TEST_F(FMStateNormalTest, DungeonAndFreeSpaceButtonsArePolledOnlyWhileTheirWaysAreOpen) {
    FMWorld& world = *field->getWorld();
    world.setInDungeon(true);
    // Caption 7 is a marker. Polling the button writes its own caption over it, so a 7 that
    // survives proves the button was not polled, which an empty queue alone would not.
    setPadCaption(FMStateNormal::kL1Button, 7);
    // Both buttons are pressed in one frame: the menu is taken first and ends the polling before
    // L1.
    animateWith({"TAB", "Q"});
    EXPECT_TRUE(states().isStateQueued(FMStateMenuMain::kStateId)) << "the menu only";
    EXPECT_FALSE(states().isStateQueued(FM_STATE_DUNGEON));
    states().removeStateById(FMStateMenuMain::kStateId);
    EXPECT_EQ(getPadCaptionId(FMStateNormal::kL1Button), 7) << "L1 not polled in the menu's frame";
    animateWith({"Q"});
    EXPECT_TRUE(states().isStateQueued(FM_STATE_DUNGEON)) << "the dungeon exit";
    states().removeStateById(FM_STATE_DUNGEON);
    EXPECT_EQ(getPadCaptionId(FMStateNormal::kL1Button), FMStateNormal::kExitDungeonCaption);
    // The world still counts as a dungeon here, so the executed event alone closes the exit.
    UserDataEvent::setExecuted(FMStateNormal::kDungeonExitClosedEvent, true, 0);
    setPadCaption(FMStateNormal::kL1Button, 7);
    animateWith({"Q"});
    EXPECT_FALSE(states().isStateQueued(FM_STATE_DUNGEON));
    EXPECT_EQ(getPadCaptionId(FMStateNormal::kL1Button), 7) << "after the event the exit is not offered";

    world.setInDungeon(false);
    setPadCaption(FMStateNormal::kFreeSpaceButton, 7);
    animateWith({"E"});
    EXPECT_EQ(getPadCaptionId(FMStateNormal::kFreeSpaceButton), 7) << "the free-space apps are not open yet";
    // Both events are set before the next press, so this shows that the two together open the
    // apps, not what either does alone.
    UserDataEvent::setExecuted(FMStateNormal::kFreeSpaceFirstEvent, true, 0);
    UserDataEvent::setExecuted(FMStateNormal::kFreeSpaceSecondEvent, true, 0);
    animateWith({"E"});
    EXPECT_TRUE(states().isStateQueued(FMStateFreeSpace::kStateId)) << "the free-space apps";
    states().removeStateById(FMStateFreeSpace::kStateId);
    // The two opening events stay executed, so the closing event has to outweigh them.
    UserDataEvent::setExecuted(FMStateNormal::kFreeSpaceClosedEvent, true, 0);
    animateWith({"E"});
    EXPECT_FALSE(states().isStateQueued(FMStateFreeSpace::kStateId));
}
