// What the field does around events and map changes: the place's sound at an event's start, the
// player handed back when an event ends, the camera put behind it again, the player stopped when a
// map change begins, and the drawing passes that pictures and events switch off.
#include "FieldStateFixture.h"

#include <functional>
#include <utility>
#include <vector>

#include "camera/CameraCFieldMap.h"
#include "core/event/EventManager.h"
#include "core/picture/IpuManager.h"
#include "ambrix/render/RenderManager.h"
#include "camera/effect/PostEffectManager.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "event/EventCmdArgList.h"
#include "event/SbgManager.h"
#include "event/chara/Chara.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterEvent.h"
#include "field/camera/FMFieldCamera.h"
#include "field/world/FMStage.h"
#include "field/event/FMPictureEventExec.h"
#include "field/sound/FMFieldMusic.h"
#include "field/sound/FMSoundCore.h"

namespace {

using fieldstate::FieldStateTest;

// Each test starts with a running field. Several tests queue events through the shared `manager`,
// so the fixture also drains whatever a test leaves running, including when an ASSERT cut the test
// short.
class FieldEventHooksTest : public FieldStateTest {
protected:
    void SetUp() override {
        FieldStateTest::SetUp();
        startField();
    }
    // The events are ended before the base teardown because the end of the last one calls back
    // into the field and its states, which therefore must still stand.
    void TearDown() override {
        EventManager* events = manager->getEventManager();
        while (events->isEventRunning())
            events->endEvent();
        FieldStateTest::TearDown();
    }
    FMWorld& world() { return *field->getWorld(); }
};

// Each case starts one event over a freshly playing place sound and looks at two things
// separately: the ambient sound, which fades unless the event is a walk, and the point sounds,
// which stop either way. The walks count (903 - 683) / 20 + 1 = 12, so 783 is one of them (683 + 5
// * 20), while 702 falls just short of 703 and 923 is one step past the last.
TEST_F(FieldEventHooksTest, AnEventSilencesThePlaceExceptOnTheTwelveFieldWalks) {
    struct Case {
        int32_t event;
        bool placeKeepsSound;
    };
    // The walks are 683 to 903 in steps of 20; their neighbours are ordinary events.
    const Case cases[] = {{683, true}, {903, true}, {783, true}, {684, false}, {703 - 1, false}, {923, false}};
    FMFieldMusic& music = *world().getFieldMusic();
    EventManager& events = *manager->getEventManager();
    FMSoundCore& sound = *FMSoundCore::getInstance();
    int32_t ambient = 100;
    // A new place sound, playing without a fade: whatever played before has faded out.
    auto playFresh = [&] {
        // The old sound is stopped and then run through the whole fade time in one step, so no
        // fade is left over when the next one starts. The pre-increment gives every call a new
        // sound number, 101 first, so no call asks for a sound that already plays.
        music.stopAmbient();
        music.animateFadeEnvSE(FMFieldMusic::kAmbientFadeSeconds);
        music.playAmbient(++ambient, 1.0f);
        ASSERT_FALSE(music.isAmbientFadingOut());
        sound.setActive(true, false);
    };
    for (const Case& c : cases) {
        playFresh();
        // The first queued event tells the field it starts.
        ASSERT_TRUE(events.startEventByIndex(c.event, 1)) << c.event;
        EXPECT_EQ(music.isAmbientFadingOut(), !c.placeKeepsSound) << c.event;
        EXPECT_FALSE(sound.isActive()) << "the map's point sounds stop for every event; " << c.event;
        // The queue has to be empty before the next case, since only an event that starts as the
        // first one reaches the field's hook.
        while (events.isEventRunning())
            events.endEvent();
    }

    // An event a state built itself keeps the field as it is.
    playFresh();
    // The flag is set before the start, as the start hook reads it: with it set, event 684, which
    // silenced the place in the loop above, touches neither sound.
    states().setSkipFieldResume(true);
    ASSERT_TRUE(events.startEventByIndex(684, 1));
    EXPECT_FALSE(music.isAmbientFadingOut());
    EXPECT_TRUE(sound.isActive());
}

// The player is first put into the opposite of every state checked below (no collision, no ground
// follow, motion 7, a queued command, running curves), so that the expectations can only hold if
// restoreAfterEvent() did the work.
TEST_F(FieldEventHooksTest, TheEndOfAnEventHandsThePlayerBackStandingInItsIdleMotion) {
    Chara model(0);
    FMICharacter& lead = *player();
    lead.setModel(&model);
    lead.setCollisionEnabled(false);
    lead.setGroundFollow(false);
    lead.setMotion(7, 0, 0.0f, true, true);
    lead.getEventExec()->getQueue()->push(EventCmdArgList({0x73000001, 5, ECT_END}));
    model.addMultiMotionLoop(5, 0, 0.1f);
    model.setRotCurve(Vector3(0.0f, 1.0f, 0.0f), 2.0f, 0);
    model.setScaleCurve(Vector3(2.0f, 2.0f, 2.0f), 2.0f, 0);
    // Shows that the curve really runs beforehand; otherwise the check after the restore would
    // pass without anything having been stopped.
    ASSERT_TRUE(model.isRotCurvePlaying());

    world().restoreAfterEvent();

    EXPECT_TRUE(lead.isCollisionEnabled()) << "the body is back in the collision scene";
    EXPECT_TRUE(lead.isGroundFollow());
    EXPECT_TRUE(lead.getEventExec()->getQueue()->isEmpty()) << "nothing the event queued runs on";
    EXPECT_TRUE(model.getMotionQueue().empty()) << "the event's motion loop is dropped";
    EXPECT_FALSE(model.isRotCurvePlaying());
    EXPECT_FALSE(model.isScaling());
    EXPECT_EQ(lead.getMotionTag(), 0);
    EXPECT_EQ(lead.getMotionVariation(), -1);
    // The model is a local of this test while the player belongs to the fixture, so it is detached
    // before it goes out of scope.
    lead.setModel(nullptr);
}

// Both rounds run the same event to its end and differ only in the hold flag. Collision, switched
// off during the event, serves as the sign of whether the world restored itself.
TEST_F(FieldEventHooksTest, TheLastEventsEndRemovesTheEventStateAndRestoresTheFieldUnlessAStateHoldsIt) {
    EventManager& events = *manager->getEventManager();
    for (const bool held : {false, true}) {
        ASSERT_TRUE(events.startEventByIndex(684, 1));
        ASSERT_TRUE(states().requestEvent(684, false, 0, true));
        ASSERT_EQ(states().getCurrentStateId(), FM_STATE_EVENT);
        // Set after the event has started, so here the flag bears on the end alone. The end clears
        // it, which is why each round sets it anew.
        states().setSkipFieldResume(held);
        player()->setCollisionEnabled(false);
        while (events.isEventRunning())
            events.endEvent();
        EXPECT_EQ(states().getCurrentStateId(), 0) << "the event state goes first; held " << held;
        EXPECT_EQ(player()->isCollisionEnabled(), !held) << "the world restores itself unless held";
        EXPECT_FALSE(states().isSkipFieldResume()) << "the hold lasts one event";
    }
}

TEST_F(FieldEventHooksTest, TheCameraGoesBackBehindThePlayerUnlessATalkKeepsItsOwn) {
    CameraCFieldMap* controller = world().getFieldCamera()->getFieldMapController();
    ASSERT_NE(controller, nullptr);
    for (const bool keepTalkCamera : {false, true}) {
        // Target 21 stands for a talk's own camera and 0 for the player. The cut request is
        // cleared as well, because the first round's restore leaves one behind that would spoil
        // the second round's check.
        controller->setTargetId(21, 0);
        field->getCameraServices().clearCutRequest();
        world().setKeepTalkCamera(keepTalkCamera);
        world().restoreAfterEvent();
        EXPECT_EQ(controller->getTargetId(), keepTalkCamera ? 21 : 0) << keepTalkCamera;
        EXPECT_EQ(field->getCameraServices().isCutRequested(), !keepTalkCamera) << keepTalkCamera;
    }
    world().setKeepTalkCamera(false);
}

TEST_F(FieldEventHooksTest, AMapChangeStopsTheWalkingPlayerInItsIdleMotion) {
    FMICharacter& lead = *player();
    FMBrainBase* brain = lead.getBrain();
    ASSERT_NE(brain, nullptr);
    const int32_t origin[1] = {fieldstate::kMap};
    FMMapEntry door;
    door.mapNo = 1;
    // The lambdas capture by reference, so `origin` and `door` must outlive the loop that calls
    // them.
    const std::vector<std::pair<const char*, std::function<bool()>>> requests = {
        {"door", [&] { return states().requestChangeFieldMap(origin, door, -1, true, false); }},
        {"world map", [&] { return states().requestChangeWorldMap(fieldstate::kMap, 0, -1, 0, 0, true); }},
    };
    for (const auto& [name, request] : requests) {
        // Both the movement and the motion are set again for each request, as the one before has
        // already cleared them.
        brain->setMoveDelta(Vector3(5.0f, 0.0f, 3.0f));
        lead.setMotion(7, 0, 0.0f, true, true);
        ASSERT_TRUE(request()) << name;
        EXPECT_FLOAT_EQ(brain->getMoveDelta().getX(), 0.0f) << name;
        EXPECT_FLOAT_EQ(brain->getMoveDelta().getZ(), 0.0f) << name;
        EXPECT_EQ(lead.getMotionTag(), 0) << name;
        // Takes the requested map change off the states again, so that the next request is made
        // from the same starting point.
        states().removeFront();
    }
}

// The pass flags tell what the latest render() decided, so every change of state is followed by a
// render before it is checked.
TEST_F(FieldEventHooksTest, AShownPictureTakesTheFramesDrawingAndEventsOrAShopTakeTheHud) {
    world().render();
    EXPECT_TRUE(world().isHudPass());
    EXPECT_FALSE(world().isPictureBusy());

    world().setCalendarHidden(true);
    world().render();
    EXPECT_FALSE(world().isHudPass()) << "a shop hides the HUD";
    world().setCalendarHidden(false);

    EventManager& events = *manager->getEventManager();
    ASSERT_TRUE(events.startEventByIndex(684, 1));
    world().render();
    EXPECT_FALSE(world().isHudPass()) << "a numbered event hides the HUD";
    while (events.isEventRunning())
        events.endEvent();
    world().render();
    EXPECT_TRUE(world().isHudPass());

    IpuManager& pictures = world().getPictureExec()->getPictures();
    pictures.show(IPU_BLACK_BG, true);
    const uint32_t drawnBefore = pictures.getRenderCount();
    PostEffectManager* effects = field->getPostEffectManager();
    ASSERT_NE(effects, nullptr);
    ASSERT_TRUE(effects->isEnabled());
    // The post pass records into the device's context.
    vxgl::CDX11GraphicsDevice* device = nullptr;
    // A device is made only if none exists yet. `device` stays null when an existing one is used,
    // so the release further down gives back only what this test created.
    if (vxgl::getGraphicsDevice() == nullptr && vxgl::getSystem() != nullptr)
        device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
    ASSERT_NE(vxgl::getGraphicsDevice(), nullptr);
    effects->setPostPassDone(false);
    world().render();
    EXPECT_TRUE(world().isPictureBusy());
    EXPECT_TRUE(effects->isScenePassDone()) << "the scene's post pass ends before a picture draws";
    if (device != nullptr)
        device->release();
    EXPECT_EQ(pictures.getRenderCount(), drawnBefore + 1) << "the picture draws in the scene's place";
    // Erasing the picture shows in the flag only after another frame is drawn.
    pictures.show(IPU_ERASE, true);
    world().render();
    EXPECT_FALSE(world().isPictureBusy());
}

// A command takes effect in steps: acceptEventCommand() takes it, updateEventCommands() carries it
// out, which already fades the sound, and the next render() adds the map to the render manager or
// takes it out.
TEST_F(FieldEventHooksTest, ABackgroundPictureTakesTheMapOutOfTheRenderManagerAndThePlacesSoundAway) {
    FMFieldMusic& music = *world().getFieldMusic();
    music.playAmbient(300, 1.0f);
    ASSERT_FALSE(music.isAmbientFadingOut());
    ambrix::RenderManager* renderer = world().getStage()->getRenderManager();
    ASSERT_NE(renderer, nullptr);
    // A first frame without a picture proves that the map is registered, so the null found later
    // is the picture's doing.
    world().render();
    ASSERT_NE(renderer->getField(), nullptr) << "the map draws";

    ASSERT_TRUE(world().acceptEventCommand(EventCmdArgList({SbgManager::kShow, 3, ECT_END})));
    world().updateEventCommands(fieldstate::kFrame);
    EXPECT_TRUE(music.isAmbientFadingOut());
    world().render();
    EXPECT_EQ(renderer->getField(), nullptr) << "the picture stands in for the map";

    ASSERT_TRUE(world().acceptEventCommand(EventCmdArgList({SbgManager::kRemove, ECT_END})));
    world().updateEventCommands(fieldstate::kFrame);
    world().render();
    EXPECT_EQ(renderer->getField(), world().getStage()->getField()) << "the map comes back";
}

// Uses a picture manager of its own, apart from the world's, while the field started in SetUp()
// stands. A newest id of -1 means that no picture was shown.
TEST_F(FieldEventHooksTest, ThePictureLogoCommandShowsNothingWhileAFieldStands) {
    IpuManager pictures;
    pictures.execCommand(EventCmdArgList({IpuManager::kCmdLogo, ECT_END}));
    EXPECT_EQ(pictures.getNewestId(), -1);
}

} // namespace
