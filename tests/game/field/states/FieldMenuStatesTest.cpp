// The states that open a full-screen mode from the field (the main menu, the school map, the save
// point) against modes the test builds, and the time-part transition of the school gate and the
// bed on a running field.
#include "../FieldStateFixture.h"
#include "../../ui/UiLayoutFixtures.h"

#include <cstring>

#include "ambrix/layout/AXLayout.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeFactory.h"
#include "event/Contrast.h"
#include "event/chara/CharaRegistry.h"
#include "field/facility/FMStateSaveLoad.h"
#include "field/facility/FMStateSelectAlternative.h"
#include "ui/widgets/CommonDialogWindow.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/sound/FMSoundCore.h"
#include "field/states/FMStateMenuOpen.h"
#include "field/states/FMStateTransitionTimePart.h"
#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuStateEmbedded.h"
#include "menu/mainmenu/MainMenuStateManager.h"
#include "save/sections/UserDataGlobal.h"
#include "save/sections/UserDataDate.h"
#include "save/party/UserDataParty.h"
#include "data/battle/PartyData.h"
#include "framework/FrameworkProbe.h"

namespace {

using fieldstate::kFrame;

// The last request a built mode was made from.
GAMEMODE_CREATE_DATA g_lastModeRequest;

IGameMode* createRecordedMode(GameModeManager& modes, const GAMEMODE_CREATE_DATA& data) {
    g_lastModeRequest = data;
    return createGameObject<modetest::RecordingMode>(&modes, data.m_type, modetest::FakeSpec{}, nullptr);
}

class FieldMenuStatesTest : public fieldstate::FieldStateTest {
protected:
    void SetUp() override {
        FieldStateTest::SetUp();
        startField();
    }
    void TearDown() override {
        // The party's recovery reads the party table, made on first use.
        PartyData::releaseInstance();
        UserDataDate::reset();
        FieldStateTest::TearDown();
    }
    // Takes the full-screen modes the states opened off layer 0, the field mode stays.
    void closeModes() {
        for (int32_t type : {GAME_MODE_TYPE_MENU, GAME_MODE_TYPE_SCHOOL_MAP, GAME_MODE_TYPE_SAVELOAD})
            if (IGameMode* mode = manager->findMode(type, 0))
                manager->destroyMode(0, mode);
    }
};

TEST_F(FieldMenuStatesTest, TheMainMenuOpensAtItsPageAndTheFieldTakesOverWhenItCloses) {
    registerGameModeCreator(GAME_MODE_TYPE_MENU, &createRecordedMode);
    ASSERT_TRUE(states().requestMenuMain(3));
    EXPECT_EQ(states().getCurrentStateId(), FMStateMenuMain::kStateId);
    frames(1);
    ASSERT_NE(manager->findMode(GAME_MODE_TYPE_MENU, 0), nullptr) << "pushed on layer 0";
    EXPECT_EQ(g_lastModeRequest.m_menuArg, 3);
    EXPECT_NE(g_lastModeRequest.m_value64, 0) << "the field is the calling mode";
    EXPECT_EQ(g_lastModeRequest.m_callerArg, 0);
    states().update(kFrame);
    states().update(kFrame);
    EXPECT_EQ(states().getCurrentStateId(), FMStateMenuMain::kStateId) << "waits while the menu is open";
    closeModes();
    states().update(kFrame);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
}

TEST_F(FieldMenuStatesTest, AMenuOrMapThatCannotBeBuiltEndsItsStateAtOnce) {
    for (int32_t type : {GAME_MODE_TYPE_MENU, GAME_MODE_TYPE_SCHOOL_MAP})
        registerGameModeCreator(type, nullptr);
    ASSERT_TRUE(states().requestMenuMain(0));
    states().update(kFrame);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
    ASSERT_TRUE(states().requestSchoolMap());
    states().update(kFrame);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
    EXPECT_EQ(states().getStateCount(), 1u);
}

TEST_F(FieldMenuStatesTest, TheSchoolMapKeepsTheFreeMovementIdAndWaitsForTheMap) {
    registerGameModeCreator(GAME_MODE_TYPE_SCHOOL_MAP, &createRecordedMode);
    ASSERT_TRUE(states().requestSchoolMap());
    EXPECT_EQ(states().getStateCount(), 2u);
    EXPECT_EQ(states().getCurrentStateId(), 0) << "the school map sets no id";
    states().update(kFrame);
    ASSERT_NE(manager->findMode(GAME_MODE_TYPE_SCHOOL_MAP, 0), nullptr);
    states().update(kFrame);
    EXPECT_EQ(states().getStateCount(), 2u);
    closeModes();
    states().update(kFrame);
    EXPECT_EQ(states().getStateCount(), 1u);
}

TEST_F(FieldMenuStatesTest, CompanionsDifferOnlyWhenANewOneJoined) {
    using C = FMStateMenuMain::Companions;
    struct Case {
        C before, after;
        bool differ;
    };
    for (const Case& c : {Case{{0, 1, 2}, {2, 0, 1}, false}, Case{{0, 1, -1}, {0, -1, 1}, false},
                          Case{{0, 1, -1}, {0, 1, 2}, true}, Case{{0, 1, 2}, {0, 1, -1}, true}})
        EXPECT_EQ(FMStateMenuMain::companionsDiffer(c.before, c.after), c.differ)
            << c.after[0] << c.after[1] << c.after[2];
}

// Off the school-life maps a new companion rebuilds the NPCs: the access icon a person near the
// player held goes with them; the same companions in another order keep it.
TEST_F(FieldMenuStatesTest, ANewCompanionOffTheSchoolMapsDropsThePersonsAccessIcon) {
    registerGameModeCreator(GAME_MODE_TYPE_MENU, &createRecordedMode);
    FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    ASSERT_NE(advertise, nullptr);
    UserDataParty::joinSquad(0);
    UserDataParty::joinSquad(1);
    ASSERT_TRUE(UserDataParty::isInSquad(0) && UserDataParty::isInSquad(1));
    ASSERT_FALSE(UserDataParty::isInSquad(2));
    for (const bool joinNew : {false, true}) {
        advertise->showAccessIcon(FMAdvertiseCore::kAccessOwnerNearPerson, 0, -1);
        ASSERT_EQ(advertise->getAccessOwner(), FMAdvertiseCore::kAccessOwnerNearPerson);
        ASSERT_TRUE(states().requestMenuMain(0));
        states().update(kFrame);
        ASSERT_NE(manager->findMode(GAME_MODE_TYPE_MENU, 0), nullptr);
        if (joinNew)
            ASSERT_TRUE(UserDataParty::joinSquad(2));
        else
            UserDataParty::swapSquadPlacesRaw(0, 1);
        closeModes();
        states().update(kFrame);
        EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
        EXPECT_EQ(advertise->getAccessOwner(), joinNew ? -1 : FMAdvertiseCore::kAccessOwnerNearPerson) << joinNew;
    }
    UserDataParty::leaveSquad(2);
    // The rebuild made the party's event characters, which the registry keeps.
    clearCharaList(kCharaListParty);
}

TEST_F(FieldMenuStatesTest, TheSavePointSwitchesTheAmbienceOffWhileItsMenuIsOpen) {
    registerGameModeCreator(GAME_MODE_TYPE_SAVELOAD, &createRecordedMode);
    FMSoundCore* sound = FMSoundCore::getInstance();
    ASSERT_NE(sound, nullptr);
    sound->setActive(true, true);
    ASSERT_TRUE(states().requestSaveLoad());
    EXPECT_FALSE(sound->isActive());
    closeModes();
    for (int i = 0; i < 3; ++i)
        states().update(kFrame);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
}

TEST_F(FieldMenuStatesTest, TheAreaMapSilencesTheAmbienceAndEndsOnItsSecondUpdate) {
    FMSoundCore* sound = FMSoundCore::getInstance();
    ASSERT_NE(sound, nullptr);
    sound->setActive(true, true);
    ASSERT_TRUE(states().requestAreamap());
    states().update(kFrame);
    EXPECT_FALSE(sound->isActive());
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_AREAMAP);
    states().update(kFrame);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
}

// The question's window is drawn with the field's screen layouts of the same frame, not left
// waiting for the next frame's.
TEST_F(FieldMenuStatesTest, TheQuestionsWindowIsDrawnInTheFrameItIsShown) {
    uitest::addDialogLayout();
    ambrix::AXLayoutSystem::getInstance()->initialize(nullptr, "", nullptr, nullptr);
    bool answer = false;
    ASSERT_TRUE(states().requestSelectAlternative(&answer, 3, -1, -1, false, false));
    auto* question = dynamic_cast<FMStateSelectAlternative*>(states().getFrontState());
    ASSERT_NE(question, nullptr);
    ambrix::AXLayout* window = question->getWindow().getLayout();
    ASSERT_NE(window, nullptr);
    ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::findInstance();
    ASSERT_NE(layouts, nullptr);
    states().update(kFrame);
    for (int frame = 0; frame < 3; ++frame) {
        const uint32_t drawn = window->getDrawCount();
        states().render();
        EXPECT_EQ(window->getDrawCount(), drawn + 1) << frame;
        EXPECT_EQ(FrameworkProbe::drawListSize(*layouts, 0), 0u) << "nothing waits for the next frame";
        states().update(kFrame);
    }
}

// The real menu on a page other than the top menu: its background opens and closes again, the
// mode leaves layer 0 and the field's menu state hands the field back.
TEST_F(FieldMenuStatesTest, TheMainMenuOpensOverTheFieldAndHandsItBackWhenItEnds) {
    installMainMenuMode(true);
    ASSERT_TRUE(states().requestMenuMain(3));
    states().update(kFrame);
    ASSERT_NE(dynamic_cast<MainMenu*>(manager->findMode(GAME_MODE_TYPE_MENU, 0)), nullptr);
    int frame = 0;
    for (; frame < 300 && states().getCurrentStateId() != FM_STATE_NORMAL; ++frame) {
        manager->animate(kFrame);
        manager->update(kFrame);
        states().update(kFrame);
    }
    EXPECT_LT(frame, 300) << "the field took over";
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_MENU, 0), nullptr);
    installMainMenuMode(false);
}

// Deciding the save item on the field stores where the player stands before the save screen
// shows (so also when the player then cancels) and makes the player stand, each time.
TEST_F(FieldMenuStatesTest, TheMenusSaveItemStoresThePlayersPlaceAndStandsThePlayer) {
    installMainMenuMode(true);
    setMainMenuFieldSaveHook(&FMStateSaveLoad::settleFieldForSave);
    ASSERT_TRUE(states().requestMenuMain(3));
    states().update(kFrame);
    auto* menu = dynamic_cast<MainMenu*>(manager->findMode(GAME_MODE_TYPE_MENU, 0));
    ASSERT_NE(menu, nullptr);
    struct Place {
        float x, z, facingDegrees;
    };
    for (const Place& place : {Place{3.0f, -2.0f, 90.0f}, Place{-1.0f, 4.0f, -45.0f}}) {
        player()->setPosition(Vector3(place.x * 100.0f, 0.0f, place.z * 100.0f));
        player()->setRotationY(place.facingDegrees * 3.14159265f / 180.0f);
        player()->setMotion(3, 1, 0.0f, true, true);
        UserDataGlobal::storeRecord(ResumeRecord{});
        menu->getStateManager()->changeState(MainMenuStateManager::kStateSave);
        ASSERT_NE(dynamic_cast<MainMenuStateSave*>(menu->getStateManager()->getTop()), nullptr);
        int32_t block[UserDataGlobal::kResumeWords];
        UserDataGlobal::getResumeBlock(block);
        float facing, x, z;
        std::memcpy(&facing, &block[2], 4);
        std::memcpy(&x, &block[3], 4);
        std::memcpy(&z, &block[5], 4);
        EXPECT_EQ(block[1], fieldstate::kMap);
        EXPECT_NEAR(facing, place.facingDegrees, 0.01f);
        EXPECT_NEAR(x, place.x, 0.001f);
        EXPECT_NEAR(z, place.z, 0.001f);
        EXPECT_EQ(player()->getMotionTag(), 0) << "the player stands";
        // Cancelling the save screen leaves the stored place as it is.
        menu->getStateManager()->popState();
    }
    setMainMenuFieldSaveHook(nullptr);
    closeModes();
    installMainMenuMode(false);
}

// ---- the time-part transition ----

class FieldTimePartTest : public FieldMenuStatesTest {
protected:
    // Answers the question in front and lets the transition run to its end; the frames the black
    // overlay was busy fading out are counted.
    void SetUp() override {
        FieldMenuStatesTest::SetUp();
        UserDataDate::reset();
    }
    int answerAndRun(bool yes) {
        auto* question = dynamic_cast<FMStateSelectAlternative*>(states().getFrontState());
        EXPECT_NE(question, nullptr);
        if (question == nullptr)
            return -1;
        *question->getAnswerTarget() = yes;
        states().removeFront();
        int fadeFrames = 0;
        for (int i = 0; i < 200 && states().isStateQueued(FMStateTransitionTimePart::kStateId); ++i) {
            const auto* transition = dynamic_cast<FMStateTransitionTimePart*>(states().getFrontState());
            if (transition != nullptr && transition->getSubMode() == 1)
                ++fadeFrames;
            frames(1);
        }
        return fadeFrames;
    }
};

TEST_F(FieldTimePartTest, GateAndBedFadeForTheirTimesAndMoveTheCalendar) {
    struct Case {
        int32_t kind;
        int32_t timePart;
        int32_t category;
        float seconds;
    };
    // Leaving school gives the night (category 3), the bed the morning.
    for (const Case& c : {Case{FMStateTransitionTimePart::kKindLeaveSchool, 5, 3, 0.3f},
                          Case{FMStateTransitionTimePart::kKindBed, 0, 0, 0.6333f}}) {
        UserDataDate::setTimeZone(2);
        ASSERT_TRUE(states().requestTransitionTimePart(c.kind));
        EXPECT_EQ(states().getCurrentStateId(), FMStateTransitionTimePart::kStateId);
        frames(1);
        EXPECT_EQ(states().getCurrentStateId(), FM_STATE_SELECT_ALTERNATIVE) << "the question comes first";
        const int fadeFrames = answerAndRun(true);
        EXPECT_NEAR(fadeFrames, int(c.seconds * 60.0f), 3) << c.kind;
        EXPECT_EQ(UserDataDate::getTimePart(), c.timePart);
        EXPECT_EQ(UserDataDate::getTimeZone(), c.timePart);
        EXPECT_EQ(UserDataDate::getTimeCategory(), c.category);
        const Contrast* overlay = field->getWorld()->getContrast();
        EXPECT_EQ(overlay->getMode(), CONTRAST_MODE_BLACK_IN) << "fading back in";
        EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
    }
}

TEST_F(FieldTimePartTest, AnsweringNoChangesNothing) {
    UserDataDate::setTimeZone(2);
    ASSERT_TRUE(states().requestTransitionTimePart(FMStateTransitionTimePart::kKindBed));
    frames(1);
    EXPECT_EQ(answerAndRun(false), 0);
    EXPECT_EQ(UserDataDate::getTimePart(), 2);
    EXPECT_NE(field->getWorld()->getContrast()->getMode(), CONTRAST_MODE_BLACK_OUT);
}

} // namespace
