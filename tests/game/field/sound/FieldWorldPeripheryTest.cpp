// The world's parts of a map load and a frame beyond the characters: the ground grid sampled and
// following the camera, the sound core on the loaded map and its update run once the frame's
// sections are done, and the object fades run by the world's jobs.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <numbers>
#include <vector>

#include "EventFileWriter.h"
#include "FieldStateFixture.h"
#include "SmallModeTestSupport.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/render/RenderManager.h"
#include "camera/Camera.h"
#include "core/gamemode/CurrentModeShortcuts.h"
#include "core/picture/IpuManager.h"
#include "event/Contrast.h"
#include "core/eventmode/EventModeCreators.h"
#include "event/Balloon.h"
#include "field/event/FMPictureEventExec.h"
#include "core/event/EventManager.h"
#include "core/event/EventStateSeams.h"
#include "event/EventConditionCodes.h"
#include "field/camera/FMCameraHelper.h"
#include "field/camera/FMFieldCamera.h"
#include "field/world/FMStage.h"
#include "ambrix/model/AXModelBase.h"
#include "field/fade/FMColorFadeCore.h"
#include "field/mode/FMGlobal.h"
#include "field/mode/FieldAppSteps.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "core/app/CharaAppSteps.h"
#include "save/achievement/AchievementServices.h"
#include "save/archive/SaveSectionServices.h"
#include "save/saveload/SaveDataManager.h"
#include "field/hud/FMItemLog.h"
#include "field/notices/FMMarqueeManager.h"
#include "field/sky/FMSkyIds.h"
#include "field/states/FMStateEvent.h"
#include "field/world/FMWorldEvent.h"
#include "ambrix/core/GraphicsSettings.h"
#include "field/sky/FMSkyManager.h"
#include "field/fade/FMStageFades.h"
#include "field/grid/FMGroundGrid.h"
#include "field/sound/FMSoundCore.h"
#include "ui/nodes/UINode.h"
#include "ui/overlays/CalendarHud.h"
#include "ui/scene/UIDataBase.h"
#include "event/EventProbe.h"

namespace {

class FieldWorldPeripheryTest : public fieldstate::FieldStateTest {};

TEST_F(FieldWorldPeripheryTest, AMapLoadSamplesTheGridAndSelectsTheSoundMap) {
    startField();
    FMWorld& world = *field->getWorld();
    const FMGroundGrid& grid = *world.getGroundGrid();
    ASSERT_TRUE(grid.isBuilt());
    EXPECT_EQ(grid.getColumnCount(), 100u);
    EXPECT_FLOAT_EQ(grid.getCellSize(), 250.0f);
    const Camera* camera = world.getFieldCamera()->getCamera();
    ASSERT_NE(camera, nullptr);
    frames(1);
    // After a frame the current cell is the one under the camera's look-at point.
    const Vector3& target = camera->getTarget();
    EXPECT_EQ(grid.getCurrentCell(), grid.findCell(target.getX(), target.getZ()));

    FMSoundCore* sound = FMSoundCore::getInstance();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->isActive());
    EXPECT_EQ(sound->getMap(), fieldstate::kMap);
    // The map has no emitters: the first update (run after the sections) clears both flags.
    EXPECT_FALSE(sound->arePointsPending());
    EXPECT_FALSE(sound->areLinesPending());
}

TEST_F(FieldWorldPeripheryTest, TheSoundListenerFollowsTheFieldCamera) {
    modetest::SoundPlayers sound;
    sound.start();
    startField();
    frames(1);
    const Camera* camera = field->getWorld()->getFieldCamera()->getCamera();
    const Vector3 eye = camera->getEyePosition();
    const Vector3& target = camera->getTarget();
    const ambrix::SoundListener& listener = ambrix::getSoundListener();
    EXPECT_FLOAT_EQ(listener.position[0], eye.getX());
    EXPECT_FLOAT_EQ(listener.position[2], eye.getZ());
    const float dx = target.getX() - eye.getX(), dy = target.getY() - eye.getY(), dz = target.getZ() - eye.getZ();
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    ASSERT_GT(length, 0.0f);
    EXPECT_NEAR(listener.front[0], dx / length, 1e-5f);
    EXPECT_NEAR(listener.front[2], dz / length, 1e-5f);
    EXPECT_EQ(listener.velocity[0], 0.0f);
    sound.stop();
}

TEST_F(FieldWorldPeripheryTest, TheWorldsJobsFadeFarObjects) {
    startField();
    FMStage& stage = *field->getWorld()->getStage();
    stage.dispLandmark = 1000.0f;
    ambrix::AXFieldObject far, near;
    far.getLayers()[0].translation = Vector3(50000.0f, 0.0f, 50000.0f);
    const Vector3 eye = field->getWorld()->getFieldCamera()->getCamera()->getEyePosition();
    near.getLayers()[0].translation = Vector3(eye.getX(), 0.0f, eye.getZ());
    stage.getFades().addObject(&far, false, 3);
    stage.getFades().addObject(&near, false, 3);
    frames(1);
    EXPECT_EQ(far.getFadeState(), FMStageFades::kFar);
    EXPECT_EQ(near.getFadeState(), FMStageFades::kShown);
    stage.getFades().clear();
}

// A battle's screen draws through the field's render manager; when it is gone the placed objects
// wear the field's tint again.
TEST_F(FieldWorldPeripheryTest, TheEndOfABattleGivesThePlacedObjectsTheFieldsTintBack) {
    struct TintedObject : ambrix::AXFieldObject {
        void setColor(const Vector4& color) override {
            tint = color;
            AXModelBase::setColor(color);
        }
        Vector4 tint{1.0f};
    };
    startField();
    FMWorld& world = *field->getWorld();
    ambrix::AXField* map = world.getStage()->getField();
    ASSERT_NE(map, nullptr);
    auto owned = std::make_unique<TintedObject>();
    TintedObject* placed = owned.get();
    map->getStageObjects().adoptObject(std::move(owned), "tinted");
    map->setColor(Vector4(0.5f, 0.25f, 1.0f, 1.0f));
    ASSERT_FLOAT_EQ(placed->tint.getY(), 0.25f);
    world.pause();
    placed->setColor(Vector4(1.0f));
    world.resume();
    EXPECT_FLOAT_EQ(placed->tint.getY(), 0.25f);
}

// The world keeps the field's item log and the news queue; its frame hands the items obtained to the
// notices' image log.
TEST_F(FieldWorldPeripheryTest, TheWorldsFrameHandsObtainedItemsToTheNotices) {
    struct Receiver final : FMItemLogReceiver {
        void takeItems(std::deque<FMItemLogRecord>& queue) override {
            for (const FMItemLogRecord& record : queue)
                items.push_back(record.itemId);
        }
        std::vector<int32_t> items;
    } receiver;
    startField();
    ASSERT_NE(FMMarqueeManager::getInstance(), nullptr);
    FMItemLog* log = FMItemLog::getInstance();
    ASSERT_NE(log, nullptr);
    FMItemLog::setReceiver(&receiver);
    log->add({12, 1});
    log->add({30, 2});
    EXPECT_TRUE(receiver.items.empty()) << "nothing moves before the frame";
    frames(1);
    EXPECT_EQ(receiver.items, (std::vector<int32_t>{12, 30}));
    EXPECT_TRUE(log->entries().empty());
    FMItemLog::setReceiver(nullptr);
}

// The world's drawing: the contrast lies over the field with the HUD pass; a shop that hides the
// HUD turns that pass and the contrast off; an opaque picture covers the whole field.
TEST_F(FieldWorldPeripheryTest, TheWorldDrawsItsContrastWithTheHudAndAnOpaquePictureCoversTheField) {
    startField();
    FMWorld& world = *field->getWorld();
    Contrast& contrast = *world.getContrast();
    IpuManager& pictures = world.getPictureExec()->getPictures();
    world.startContrast(CONTRAST_MODE_BLACK_OUT, 0.0f);
    struct Case {
        const char* name;
        bool hudHidden;
        int32_t picture; // -1 none
        bool hudPass;
        bool pictureBusy;
        bool contrastDrawn;
        uint32_t pictureRenders;
    };
    const Case cases[] = {
        {"plain field", false, -1, true, false, true, 0},
        // The scene does not run under the picture, so the HUD pass stays as the frame before left it.
        {"an opaque picture", false, IPU_BLACK_BG, true, true, false, 1},
        {"a shop hides the HUD", true, -1, false, false, false, 0},
    };
    for (const Case& c : cases) {
        world.setCalendarHidden(c.hudHidden);
        pictures.show(IPU_ERASE, true);
        if (c.picture >= 0)
            pictures.show(c.picture, true);
        const uint32_t drawsBefore = contrast.getDrawCount();
        const uint32_t picturesBefore = pictures.getRenderCount();
        world.render();
        EXPECT_EQ(world.isHudPass(), c.hudPass) << c.name;
        EXPECT_EQ(world.isPictureBusy(), c.pictureBusy) << c.name;
        EXPECT_EQ(contrast.getDrawCount() > drawsBefore, c.contrastDrawn) << c.name;
        EXPECT_EQ(pictures.getRenderCount() - picturesBefore, c.pictureRenders) << c.name;
    }
    world.setCalendarHidden(false);
    pictures.show(IPU_ERASE, true);
}

// The world's calendar job hands the HUD's visibility to its scene every frame, before any draw;
// a shop that hides the HUD takes the calendar node away on the next frame.
TEST_F(FieldWorldPeripheryTest, TheCalendarJobAppliesTheHudsVisibilityToItsScene) {
    // The test data has no calendar scene: an empty one with the node the visibility goes to.
    CalendarHud* hud = CalendarHud::getInstance();
    hud->getScene().reset(true);
    UINode* node = hud->getScene().newNode();
    node->setName(CalendarHud::kVisibilityNode);
    node->attachTo(hud->getScene().getRoot(), true);
    node->setVisible(false);
    startField();
    FMWorld& world = *field->getWorld();
    ASSERT_EQ(world.getCalendar(), hud);
    world.animate(fieldstate::kFrame);
    EXPECT_TRUE(node->isVisible()) << "set by the frame's jobs, no draw needed";
    world.setCalendarHidden(true);
    world.animate(fieldstate::kFrame);
    EXPECT_FALSE(hud->isVisible());
    EXPECT_FALSE(node->isVisible());
    world.setCalendarHidden(false);
}

TEST_F(FieldWorldPeripheryTest, TheEventStateSwitchesTheApertureOffAndRestoresIt) {
    startField();
    FMStage& stage = *field->getWorld()->getStage();
    stage.getEnvironmentBlock()->trueHDR.aperture = 4.0f;
    stage.storeAperture();
    FMStateEvent* event = createGameObject<FMStateEvent>(1, false, 0, true);
    EXPECT_EQ(stage.getEnvironmentBlock()->trueHDR.aperture, 0.0f);
    destroyGameObject(event);
    EXPECT_FLOAT_EQ(stage.getEnvironmentBlock()->trueHDR.aperture, 4.0f);
}

// The event's environment value reaches the running field's stage block.
TEST_F(FieldWorldPeripheryTest, TheEventsEnvironmentValueSetsTheStagesAperture) {
    startField();
    FMStage& stage = *field->getWorld()->getStage();
    ASSERT_NE(eventStageEnvironment().setAperture, nullptr);
    eventStageEnvironment().setAperture(2.5f);
    EXPECT_EQ(stage.getEnvironmentBlock()->trueHDR.aperture, 2.5f);
}

TEST_F(FieldWorldPeripheryTest, AnEventTakesTintsOffAndItsEndPutsTheCalendarsSkyBack) {
    startField();
    // A model of the map still fading to a tint is white (alpha kept) once the event state starts.
    ambrix::AXModelBase gate;
    gate.fadeColor(Vector4(0.2f, 0.2f, 0.2f, 0.5f), 2.0f, 0);
    gate.m_color = Vector4(0.2f, 0.2f, 0.2f, 0.5f);
    ASSERT_NE(FMGlobal::getColorFadeCore(), nullptr);
    FMGlobal::getColorFadeCore()->onMapChanged(fieldstate::kMap, {{"S01_xGL_gate", &gate}});
    FMSkyManager* sky = field->getWorld()->getSkyManager();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(FMSkyManager::getInstance(), sky);
    EXPECT_EQ(sky->getMap(), fieldstate::kMap);
    const int32_t asked = pickSkyId();
    ASSERT_NE(asked, 7);
    sky->setSky(7);
    FMStateEvent* event = createGameObject<FMStateEvent>(1, false, 0, true);
    event->initialize();
    EXPECT_FLOAT_EQ(gate.m_color.getX(), 1.0f);
    EXPECT_FLOAT_EQ(gate.m_color.w(), 0.5f);
    EXPECT_EQ(sky->getSkyId(), 7);
    destroyGameObject(event);
    EXPECT_EQ(sky->getSkyId(), asked);
}

TEST_F(FieldWorldPeripheryTest, AnEventsEndPutsThePlayersTintBack) {
    startField();
    // The player's own model when it has one, else a model lent for the test.
    Chara lent{-1, -1};
    const bool lend = player()->getModel() == nullptr;
    if (lend)
        player()->setModel(&lent);
    Chara& model = *player()->getModel();
    model.fadeTintFlush(0.0f);
    ASSERT_FLOAT_EQ(model.getTintMover().getColor().getY(), 0.27f);
    FMStateEvent* event = createGameObject<FMStateEvent>(1, false, 0, true);
    event->initialize();
    EXPECT_FLOAT_EQ(model.getTintMover().getColor().getY(), 0.27f) << "the tint stays for the event";
    destroyGameObject(event);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(model.getTintMover().getColor()[i], 1.0f) << i;
    if (lend)
        player()->setModel(nullptr);
}

TEST_F(FieldWorldPeripheryTest, AJointPositionQueryIsAnsweredWithTheFieldCamerasProjection) {
    startField();
    FMWorld& world = *field->getWorld();
    Camera* camera = world.getFieldCamera()->getCamera();
    ASSERT_NE(camera, nullptr);
    struct Case {
        std::vector<uint32_t> words;
        Vector3 offset;
    };
    // Offsets in hundredths: (0, 150, 0) is 1.5 field units up.
    for (const Case& c : {Case{{0x76000009, 0, 2}, Vector3(0.0f)},
                          Case{{0x76000013, 0, 2, 0, 150, 0}, Vector3(0.0f, 1.5f, 0.0f)}}) {
        EventQueryResult result;
        ASSERT_TRUE(world.getWorldEvent()->execQuery(EventCmdArgList(c.words), result)) << c.words[0];
        // The camera's own projection, given for the configured screen, scaled to the 1280 x 720
        // layout the query answers in.
        const Vector3 screen = camera->projectToScreenDepth(player()->getJointPosition(2) + c.offset);
        EXPECT_NEAR(result.position.getX(), screen.getX() * 1280.0f / float(ambrix::getScreenWidth()), 0.01f);
        EXPECT_NEAR(result.position.getY(), screen.getY() * 720.0f / float(ambrix::getScreenHeight()), 0.01f);
        EXPECT_NEAR(result.position.getZ(), screen.getZ(), 1e-5f);
    }
    EventQueryResult missing;
    EXPECT_FALSE(world.getWorldEvent()->execQuery(EventCmdArgList({0x76000009, 999, 2}), missing))
        << "no such character: not answered";
}

// The field mode hands its world the hosts that reach the running field: the conversation camera
// it publishes sees the world's contrast, and its event executor answers from the characters.
TEST_F(FieldWorldPeripheryTest, TheFieldModeHandsItsWorldTheHostsOfItsConversationCameraAndItsEvents) {
    startField();
    FMWorld& world = *field->getWorld();
    ASSERT_NE(world.getCameraHelper(), nullptr) << "no conversation camera: the world was given no host";
    EXPECT_EQ(FMGlobal::getCameraHelper(), world.getCameraHelper());
    ASSERT_NE(world.getWorldEvent(), nullptr) << "no event executor: the world was given no host";

    world.getCameraHelper()->initialize();
    for (int frame = 0; frame < 300 && world.isContrastBusy(); ++frame)
        frames(1);
    ASSERT_FALSE(world.isContrastBusy()) << "the field's entry contrast ends";
    EXPECT_FALSE(world.getCameraHelper()->isBusy());
    world.startContrast(CONTRAST_MODE_BLACK_OUT, 0.5f);
    ASSERT_TRUE(world.isContrastBusy());
    EXPECT_TRUE(world.getCameraHelper()->isBusy()) << "the camera's host reads the world's contrast";

    player()->setPosition(Vector3(12.0f, 3.0f, -40.0f));
    EventQueryResult at;
    ASSERT_TRUE(world.getWorldEvent()->execQuery(EventCmdArgList({0x7600000a, 0}), at));
    EXPECT_FLOAT_EQ(at.position.getX(), 12.0f);
    EXPECT_FLOAT_EQ(at.position.getZ(), -40.0f) << "the event host reads the field's player";
}

// A mover that stands still at one point.
class StandingMover final : public CharaMover {
public:
    explicit StandingMover(const Vector3& at) : m_at(at) {}
    bool update(float) override { return true; }
    bool isMoving() const override { return true; }
    Vector3 getPosition() const override { return m_at; }
    bool getTurnTarget(Vector3&) const override { return false; }

private:
    Vector3 m_at;
};

// The rotation query answers degrees (the field keeps radians); the move query answers where the
// event model's move has it, and leaves the record alone without such a character.
TEST_F(FieldWorldPeripheryTest, TheRotationQueryAnswersDegreesAndTheMoveQueryTheModelsMove) {
    startField();
    FMWorldEvent& exec = *field->getWorld()->getWorldEvent();
    player()->setRotation(Vector3(0.0f, std::numbers::pi_v<float> / 2.0f, 0.0f));
    EventQueryResult rotation;
    ASSERT_TRUE(exec.execQuery(EventCmdArgList({0x7600000b, 0}), rotation));
    EXPECT_NEAR(rotation.position.getY(), 90.0f, 1e-3f);

    Chara lent{-1, -1};
    const bool lend = player()->getModel() == nullptr;
    if (lend)
        player()->setModel(&lent);
    Chara& model = *player()->getModel();
    model.setMover(new StandingMover(Vector3(3.0f, 4.0f, 5.0f)));
    EventQueryResult moving;
    ASSERT_TRUE(exec.execQuery(EventCmdArgList({0x7600000c, 0}), moving));
    EXPECT_FLOAT_EQ(moving.position.getX(), 3.0f);
    EXPECT_FLOAT_EQ(moving.position.getZ(), 5.0f);
    model.setMover(nullptr);
    model.setPosition(Vector3(-6.0f, 0.0f, 2.0f));
    EventQueryResult stopped;
    ASSERT_TRUE(exec.execQuery(EventCmdArgList({0x7600000c, 0}), stopped));
    EXPECT_FLOAT_EQ(stopped.position.getX(), -6.0f) << "the model stands where its last move ended";
    EventQueryResult missing;
    missing.position = Vector3(9.0f, 9.0f, 9.0f);
    EXPECT_TRUE(exec.execQuery(EventCmdArgList({0x7600000c, 999}), missing)) << "answered all the same";
    EXPECT_FLOAT_EQ(missing.position.getX(), 9.0f);
    if (lend)
        player()->setModel(nullptr);
}

// The shadow command turns the switch of the model slot the event model uses, so the render
// manager's shadow pass leaves the character out; a colour that comes back with alpha does not
// bring the shadow back while the switch is off, and a character nobody finds changes nothing.
TEST_F(FieldWorldPeripheryTest, TheShadowCommandSwitchesTheShadowOfTheModelSlotInUse) {
    startField();
    FMWorld& world = *field->getWorld();
    Chara lent{-1, -1};
    const bool lend = player()->getModel() == nullptr;
    if (lend)
        player()->setModel(&lent);
    Chara& model = *player()->getModel();
    auto run = [&](std::vector<uint32_t> words) {
        ASSERT_TRUE(world.acceptEventCommand(EventCmdArgList(words))) << std::hex << words[0];
        world.updateEventCommands(fieldstate::kFrame);
    };
    ASSERT_TRUE(model.castsShadow());
    EXPECT_TRUE(model.m_castsLight) << "a figure that casts a shadow bounces the light";
    run({0x71000019u, 0, 0});
    EXPECT_FALSE(model.castsShadow());
    EXPECT_FALSE(model.m_castsLight) << "the event's switch takes the bounce light with the shadow";
    EXPECT_FALSE(EventProbe::isShadowDisplayed(model, 0));
    EXPECT_TRUE(EventProbe::isShadowDisplayed(model, 1)) << "the other slots keep their own switch";
    model.setColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(model.castsShadow()) << "the colour does not override the event's switch";
    // Another slot in use: its switch decides.
    model.m_currentModel = 1;
    run({0x71000019u, 0, 1});
    EXPECT_TRUE(model.castsShadow());
    EXPECT_FALSE(EventProbe::isShadowDisplayed(model, 0));
    model.m_currentModel = 0;
    run({0x71000019u});  // the defaults: the player, shown
    EXPECT_TRUE(model.castsShadow());
    EXPECT_TRUE(model.m_castsLight);
    // Alpha 0 still hides the shadow with the switch on, and a character that is not there changes
    // nothing.
    model.setColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_FALSE(model.castsShadow());
    model.setColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    run({0x71000019u, 999, 0});
    EXPECT_TRUE(model.castsShadow());
    EXPECT_TRUE(EventProbe::isShadowDisplayed(model, 0));
    if (lend)
        player()->setModel(nullptr);
}

// The shortcuts that read the field without the query: the joint plus offset through the field
// camera (depth negated) or its plain projection (depth as it comes), zero for a missing character
// and for no field at all. (With a field, the on-screen test is the query's, which the shortcut
// tests of the core cover.)
TEST_F(FieldWorldPeripheryTest, FieldScreenPositionShortcutsProjectTheCharactersJoint) {
    const Vector3 zero(0.0f);
    const Vector3 offset(0.0f, 1.5f, 0.0f);
    auto isZero = [](const Vector3& v) { return v.getX() == 0.0f && v.getY() == 0.0f && v.getZ() == 0.0f; };
    EXPECT_TRUE(isZero(getFieldCharaScreenPos(0, offset, 2))) << "nothing installed";
    EXPECT_FALSE(isFieldCharaOnScreen(0, 2));
    startField();
    setFieldScreenServices(true);
    Camera* camera = field->getWorld()->getFieldCamera()->getCamera();
    ASSERT_NE(camera, nullptr);
    for (const Vector3& o : {offset, zero}) {
        const Vector3 expected = camera->projectToScreenDepth(player()->getJointPosition(2) + o);
        const Vector3 viaCamera = o.getY() != 0.0f ? getFieldCharaScreenPos(0, o, 2) : getFieldCharaScreenPosNoOffset(0, 2);
        const Vector3 direct =
            o.getY() != 0.0f ? getFieldCharaScreenPosDirect(0, o, 2) : getFieldCharaScreenPosDirectNoOffset(0, 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(viaCamera[i], expected[i], 0.01f) << i;
            EXPECT_NEAR(direct[i], expected[i], 0.01f) << i;
        }
        EXPECT_NEAR(viaCamera.getZ(), expected.getZ(), 1e-5f);
        EXPECT_NEAR(direct.getZ(), -expected.getZ(), 1e-5f);
        EXPECT_NE(expected.getZ(), 0.0f);
    }
    EXPECT_TRUE(isZero(getFieldCharaScreenPos(999, offset, 2))) << "no such character";
    EXPECT_TRUE(isZero(getFieldCharaScreenPosDirect(999, offset, 2)));
    setFieldScreenServices(false);
    EXPECT_TRUE(isZero(getFieldCharaScreenPos(0, offset, 2)));
    EXPECT_FALSE(isFieldCharaOnScreen(0, 2));
}

// The weather conditions of event start conditions read the field world's sky as the field's
// application steps install it: the weather of the preset in force, nothing without a field.
TEST_F(FieldWorldPeripheryTest, TheWeatherConditionsReadTheSkyPresetInForce) {
    const EventCheckQuery query;
    auto holds = [&](int32_t code, int32_t weather) {
        const int32_t words[2] = {code, weather};
        return evaluateEventCondition(words, 2, query, 0);
    };
    startField();
    installFieldAppSteps();
    FMSkyManager* sky = field->getWorld()->getSkyManager();
    ASSERT_NE(sky, nullptr);
    sky->setSky(7); // time zone 1, weather 2
    EXPECT_TRUE(holds(EVENT_CONDITION_WEATHER, 2));
    EXPECT_FALSE(holds(EVENT_CONDITION_WEATHER, 1));
    EXPECT_FALSE(holds(EVENT_CONDITION_NON_WEATHER, 2));
    EXPECT_TRUE(holds(EVENT_CONDITION_NON_WEATHER, 0));
    removeFieldAppSteps();
    EXPECT_FALSE(holds(EVENT_CONDITION_WEATHER, 2)) << "no sky without the field's services";
    EXPECT_FALSE(holds(EVENT_CONDITION_NON_WEATHER, 0));
}

// Goals restricted to a field map or area read the world's map and area as the field's
// application steps install them, and nothing without a world.
TEST_F(FieldWorldPeripheryTest, GoalsReadTheWorldsMapAndArea) {
    installFieldAppSteps();
    const AchievementServices& goals = achievementServices();
    ASSERT_NE(goals.currentFieldMap, nullptr);
    ASSERT_NE(goals.currentFieldArea, nullptr);
    int32_t map = -7;
    int32_t area = -7;
    EXPECT_FALSE(goals.currentFieldMap(map)) << "no world yet";
    EXPECT_FALSE(goals.currentFieldArea(area));
    startField();
    ASSERT_GE(getCurrentFieldMapId(), 0);
    EXPECT_TRUE(goals.currentFieldMap(map));
    EXPECT_EQ(map, getCurrentFieldMapId());
    EXPECT_TRUE(goals.currentFieldArea(area));
    EXPECT_EQ(area, saveServices().areaOfFieldMap(map));
    removeFieldAppSteps();
    EXPECT_EQ(goals.currentFieldMap, nullptr);
    EXPECT_EQ(goals.currentFieldArea, nullptr);
}

// A speech balloon finds its speakers on the screen through the services the field and the
// conversation modes give it: a field character's joint by the field camera, an event
// character's joint by the world's position query, and the player's place.
TEST_F(FieldWorldPeripheryTest, ABalloonFindsItsSpeakersOnTheFieldsScreen) {
    startField();
    installFieldAppSteps();
    registerEventModeCreators();
    const BalloonServices& services = Balloon::getServices();
    ASSERT_TRUE(services.fieldCharaScreenPosition != nullptr && services.eventCharaScreenPosition != nullptr &&
                services.playerPosition != nullptr);
    const Vector3 offset(0.0f, 1.5f, 0.0f);
    const Vector3 onField = services.fieldCharaScreenPosition(0, 2, offset);
    const Vector3 expected = getFieldCharaScreenPos(0, offset, 2);
    EXPECT_NE(expected.getX(), 0.0f);
    EXPECT_FLOAT_EQ(onField.getX(), expected.getX());
    EXPECT_FLOAT_EQ(onField.getY(), expected.getY());

    EventQueryResult asked;
    ASSERT_TRUE(field->getWorld()->getWorldEvent()->execQuery(EventCmdArgList({0x76000013, 0, 2, 0, 150, 0}), asked));
    const Vector3 event = services.eventCharaScreenPosition(0, 2, offset);
    EXPECT_NEAR(event.getX(), asked.position.getX(), 0.01f);
    EXPECT_NEAR(event.getY(), asked.position.getY(), 0.01f);
    const Vector3 nobody = services.eventCharaScreenPosition(999, 2, offset);
    EXPECT_TRUE(nobody.getX() == 0.0f && nobody.getY() == 0.0f) << "no such character: nobody answers";
    ASSERT_NE(services.eventCharasScreenPosition, nullptr);
    const Vector3 firstAnswer = services.eventCharasScreenPosition({999, 0}, 2, offset);
    EXPECT_NEAR(firstAnswer.getX(), asked.position.getX(), 0.01f) << "the id that answers is taken";
    EXPECT_NEAR(firstAnswer.getY(), asked.position.getY(), 0.01f);
    const Vector3 noneOfThem = services.eventCharasScreenPosition({999, 998}, 2, offset);
    EXPECT_TRUE(noneOfThem.getX() == 0.0f && noneOfThem.getY() == 0.0f);

    Vector3 at(1.0f);
    ASSERT_TRUE(services.playerPosition(at));
    EXPECT_FLOAT_EQ(at.getX(), player()->getPosition().getX());
    removeFieldAppSteps();
    EXPECT_EQ(Balloon::getServices().fieldCharaScreenPosition, nullptr);
    EXPECT_EQ(Balloon::getServices().playerPosition, nullptr);
}

// The field tells a balloon whether its conversation camera frames a shot: without one a new
// frame is centred (a message window then fits its text and stands where it is placed).
TEST_F(FieldWorldPeripheryTest, ABalloonIsCentredWhileTheConversationCameraFramesNoShot) {
    startField();
    installFieldAppSteps();
    FMCameraHelper* helper = FMGlobal::getCameraHelper();
    ASSERT_NE(helper, nullptr);
    ASSERT_EQ(helper->getShotKind(), -1);
    const BalloonServices& services = Balloon::getServices();
    ASSERT_NE(services.noConversationShot, nullptr);
    EXPECT_TRUE(services.noConversationShot());
    helper->beginShot(0, 2);
    ASSERT_EQ(helper->getShotKind(), 2);
    EXPECT_FALSE(services.noConversationShot()) << "a talk framed by a shot";
    helper->dropShot();
    EXPECT_TRUE(services.noConversationShot());
    FMGlobal::unsetCameraHelper();
    EXPECT_FALSE(services.noConversationShot()) << "no conversation camera";
    FMGlobal::setCameraHelper(helper);
    removeFieldAppSteps();
    EXPECT_EQ(Balloon::getServices().noConversationShot, nullptr);
}

// A completed mission's follow-up keys start one per call, oldest first. The event check is asked
// for the key's own event under the program trigger and starts what it finds; only when that is
// not the key's event is event `key` queued at the event manager as well.
TEST_F(FieldWorldPeripheryTest, MissionFollowUpKeysStartTheirEventsOnePerCall) {
    startField();
    FMWorld& world = *field->getWorld();
    EventManager* events = field->getEventManager();
    ASSERT_NE(events, nullptr);
    EXPECT_FALSE(world.startPendingMissionEvent()) << "no key waits";
    EXPECT_TRUE(fieldstate::g_startedEvents.empty());

    // Event 12 holds for the program trigger with its own index; 40 has no such condition.
    std::vector<eventfiles::EventCheckEntry> entries(kEventCheckEventCount);
    entries[12].priority = 1;
    entries[12].groups = {{}, {EVENT_TRIGGER_PROGRAM_EXEC}};
    getEventCheckData()->parse(eventfiles::writeEventCheckData(entries));
    world.pushMissionKey(12);
    world.pushMissionKey(40);
    world.pushMissionKey(12); // already queued: the queue stays 12, 40

    EXPECT_TRUE(world.startPendingMissionEvent());
    EXPECT_EQ(fieldstate::g_startedEvents, std::vector<int32_t>{12}) << "the check started the key's own event";
    EXPECT_FALSE(events->isEventRunning()) << "nothing queued beside it";
    EXPECT_TRUE(world.hasPendingMissionKeys());

    EXPECT_TRUE(world.startPendingMissionEvent());
    EXPECT_EQ(fieldstate::g_startedEvents, std::vector<int32_t>{12}) << "nothing found for 40";
    EXPECT_EQ(events->getRunningEventIndex(), 40) << "the key's event is queued by the world";
    EXPECT_FALSE(world.hasPendingMissionKeys());
    EXPECT_FALSE(world.startPendingMissionEvent());
}

// When the field goes, the resident characters drop the motions they loaded on demand; those
// loaded with their tables stay.
TEST_F(FieldWorldPeripheryTest, TheWorldsEndReleasesTheResidentCharactersMotionsLoadedOnDemand) {
    startField();
    setCharaListActive(kCharaListMaster, false, false, -1);
    Chara* master = getCharaInList(kCharaListMaster, 0);
    ASSERT_NE(master, nullptr);
    ambrix::MotionEntry onDemand;
    onDemand.id = 900;
    onDemand.name = "onDemand";
    onDemand.inUse = true;
    master->m_motion.addMotion(onDemand);
    ambrix::MotionEntry preloaded = onDemand;
    preloaded.id = 901;
    preloaded.preload = true;
    master->m_motion.addMotion(preloaded);
    master->m_motion.findEntry(901, -1)->inUse = true;
    manager->destroyMode(0, field);
    field = nullptr;
    ASSERT_EQ(getCharaInList(kCharaListMaster, 0), master);
    EXPECT_FALSE(master->m_motion.findEntry(900, -1)->inUse);
    EXPECT_TRUE(master->m_motion.findEntry(901, -1)->inUse);
    clearCharaList(kCharaListMaster);
}

// A restored game lets go of the master list's character (one never set up in a scene is
// deleted with the list), and the list is built anew for the loaded game.
TEST_F(FieldWorldPeripheryTest, ARestoredGameLetsGoOfTheMasterAndTheListIsBuiltAnew) {
    startField();
    setCharaListActive(kCharaListMaster, false, false, -1);
    ASSERT_EQ(getCharaListSize(kCharaListMaster), 1u);
    const int32_t masterId = getCharaInList(kCharaListMaster, 0)->getCharaId();
    ASSERT_TRUE(isCharaRegistered(masterId));
    installCharaLoadedGameStep(true);
    SaveDataManager saves;
    ASSERT_EQ(saves.prepareGameSave(false), kArchiveDone);
    EXPECT_EQ(saves.finishGameLoad(), 0);
    installCharaLoadedGameStep(false);
    EXPECT_EQ(getCharaListSize(kCharaListMaster), 0u);
    EXPECT_FALSE(isCharaRegistered(masterId));
    setCharaListActive(kCharaListMaster, false, false, -1);
    ASSERT_EQ(getCharaListSize(kCharaListMaster), 1u);
    EXPECT_EQ(getCharaInList(kCharaListMaster, 0)->getCharaId(), masterId);
    clearCharaList(kCharaListMaster);
}

} // namespace
