// Talking on the field: the world's chain of event executors and its two waits, the event state's
// hold on the player, the message state's canned commands, and talks with an NPC from the request
// to the end (turns, balloon, before and after events, variants, shops), with the command lists
// the field mode receives recorded word for word.
#include "field/FieldProbe.h"
#include "data/items/BonusData.h"
#include "data/screens/LayoutList.h"
#include "data/story/MissionXml.h"
#include "event/chara/CharaDataTable.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "../FieldStateFixture.h"
#include "../gimmick/GimmickTestSupport.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "EventFileWriter.h"
#include "ambrix/input/AXPadController.h"
#include "ambrix/input/Input.h"
#include "ambrix/system/AppProfile.h"
#include "core/event/EventManager.h"
#include "core/picture/IpuManager.h"
#include "data/text/PadConStrID.h"
#include "event/EventConditionCodes.h"
#include "field/notices/FMAdvertiseCore.h"
#include "event/SbgManager.h"
#include "event/chara/Chara.h"
#include "menu/MissionManager.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterEvent.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/data/FMDataNpcXml.h"
#include "field/world/FMStage.h"
#include "field/camera/FMCameraServices.h"
#include "field/mode/FMCore.h"
#include "field/world/FMWorld.h"
#include "field/gimmick/FMGimmickManager.h"
#include "camera/Camera.h"
#include "camera/CameraCFieldMap.h"
#include "field/camera/FMCameraHelper.h"
#include "field/camera/FMFieldCamera.h"
#include "field/states/FMStateEvent.h"
#include "field/world/FMWorldEvent.h"
#include "field/event/FMPictureEventExec.h"
#include "field/talk/FMStateMessage.h"
#include "field/talk/FMStateShop.h"
#include "ui/overlays/CalendarHud.h"
#include "field/dungeon/FMMissionDungeon.h"
#include "field/dungeon/FMStateEnterDungeon.h"
#include "field/sound/FMSoundCore.h"
#include "field/talk/FMStateTalk.h"
#include "platform/input/Input.h"
#include "ui/widgets/CommonDialogWindow.h"

namespace {

using fieldstate::kLead;
using fieldstate::g_startedEvents;
constexpr float kTalkFrame = fieldstate::kFrame;
constexpr int32_t kTalkMap = fieldstate::kMap;
constexpr int32_t kNpcChara = 30;
constexpr int32_t kCallGimmickType = 22;

// Each test here starts from the same small world: one map, one person record that talks, and a
// two-message chain, with the field mode already running. A test then places the NPC itself
// through placeNpc, because the angle, model, shop menu and camera kind differ from case to case.
// States are driven by hand with requests and counted frames, and the results are read from the
// state stack and from the commands the field recorded.
class FieldTalkTest : public fieldstate::FieldStateTest {
protected:
    // The NPC tables are filled before m_data takes the map and before the field starts, so both
    // come up with the records in place. A test that adds records later has to set the map again,
    // as the choice test does.
    void SetUp() override {
        FieldStateTest::SetUp();
        FMStateTalk::setOnScreenCheck([](int32_t) { return true; });
        FMDataNpcXml::destroyInstance();
        FMDataNpcXml& npc = *FMDataNpcXml::getInstance();
        // Message 10 carries two variants and leads on to 11, which has a first text only and ends
        // the chain with -1. A first talk therefore reads 0x400100 and 0x400101, while the second
        // variant reads 0x400200 and then the -1 of message 11.
        message(10, 0x400100, 0x400200, 11);
        message(11, 0x400101, -1, -1);
        FMDataNpcPeople person;
        person.peopleId = 1;
        person.charaId = kNpcChara;
        person.talk = true;
        npc.getPeopleData(kTalkMap)[1] = person;
        m_data = std::make_unique<FMDataNpcMgr>();
        m_data->setFieldMap(kTalkMap);
        startField();
    }
    // The order matters. The NPC's queued commands are dropped while it still exists, then the
    // character goes before the model it points to, then the field mode, and only then m_data and
    // the NPC tables they were set up with. The base fixture is torn down last.
    void TearDown() override {
        if (m_npc != nullptr && m_npc->getEventExec() != nullptr)
            m_npc->getEventExec()->resetQueue();
        m_npc.reset();
        m_model.reset();
        if (field != nullptr)
            manager->destroyMode(0, field);
        // The mode has just been destroyed, so the pointer must not be left dangling for the base
        // fixture's teardown.
        field = nullptr;
        m_data.reset();
        FMDataNpcXml::destroyInstance();
        FMStateTalk::setOnScreenCheck(nullptr);
        // A mission's dungeon entry opens the mission window, which makes these tables on first use,
        // and sets the current mission, which makes the mission manager.
        MissionManager::release();
        MissionXml::release();
        LayoutList::releaseInstance();
        BonusData::releaseInstance();
        AchievementManager::release();
        AchievementXml::release();
        CharaDataTable::destroy();
        FieldStateTest::TearDown();
    }

    // Writes straight into the NPC table of the test map, so a second call with the same id
    // replaces the record. A next id of -1 ends the chain and a text of -1 means that variant has
    // no line. The choice id is left at its default, and tests that want a choice set it on the
    // stored record afterwards.
    static void message(int32_t id, int32_t first, int32_t second, int32_t next) {
        FMDataNpcMessage record;
        record.messageId = id;
        record.charaId = kNpcChara;
        record.firstMessage = first;
        record.secondMessage = second;
        record.talkMotNo = -1;
        record.nextMessageId = next;
        FMDataNpcXml::getInstance()->getMessageData(kTalkMap)[id] = record;
    }
    // Events found by the event check for a talk with the NPC, before (12) or after (13).
    static void talkEvents(const std::vector<std::pair<int32_t, int32_t>>& events) {
        // The table has one entry for every event number, since an event's conditions are found by
        // its index. Events not named by the caller keep a default entry.
        std::vector<eventfiles::EventCheckEntry> entries(kEventCheckEventCount);
        for (const auto& [event, kind] : events) {
            // Only 12 selects the before-talk condition; another kind falls to the after-talk one.
            // The condition is paired with the NPC's character number, so it concerns talks with
            // that character.
            const int32_t code = kind == 12 ? EVENT_TRIGGER_OTHER_TALK_BEFORE_IS : EVENT_TRIGGER_OTHER_TALK_AFTER_IS;
            entries[size_t(event)].priority = 1;
            entries[size_t(event)].groups = {{}, {code, kNpcChara}};
        }
        getEventCheckData()->parse(eventfiles::writeEventCheckData(entries));
    }


    // An NPC at the origin facing +z, the player 2 m away at the given angle off the NPC's facing.
    FMICharacter* placeNpc(float playerDegrees, int32_t callMenu = -1, int32_t modelChara = kNpcChara,
                           int32_t cameraType = -1) {
        // Assigning the new character destroys the previous one. A test that places an NPC twice
        // must therefore take the old one out of the character core first, or the core is left
        // with a pointer to a destroyed object. The model is replaced after the character, so the
        // old character never outlives its model.
        m_npc = std::make_unique<FMICharacter>(kNpcChara, kNpcChara);
        m_model = std::make_unique<Chara>(modelChara);
        m_npc->setModel(m_model.get());
        FMDataNpcOutput entry;
        entry.peopleId = 1;
        // Talks begin at message 10 of the chain made in SetUp. With the default call menu of -1
        // the NPC just talks, while the shop tests pass 5; a camera type of -1 leaves the talk
        // without a shot, while the camera tests pass 0.
        entry.messageId = 10;
        entry.callMenu = callMenu;
        entry.cameraType = cameraType;
        m_npc->setNpcEntry(entry);
        // The character gets a pointer into the people table, not a record of its own, so the
        // table has to stay alive for as long as the NPC does.
        m_npc->setNpcPeople(&FMDataNpcXml::getInstance()->getPeopleData(kTalkMap)[1]);
        m_npc->setPosition(Vector3(0.0f, 0.0f, 0.0f));
        FieldProbe::addNpc(*FMGlobal::getCharacterCore(), m_npc.get());
        // The angle is measured from +z towards +x at 200 units, which is the 2 m. For 30 degrees
        // the player stands at (100, 0, 173.2), and for 0 degrees at (0, 0, 200), straight in
        // front of the NPC.
        const float a = playerDegrees * std::numbers::pi_v<float> / 180.0f;
        player()->setPosition(Vector3(200.0f * std::sin(a), 0.0f, 200.0f * std::cos(a)));
        return m_npc.get();
    }
    // Null whenever the front state is of another kind, for example an event standing in front of
    // the talk. Tests use this both to reach the talk and to learn that none is in front.
    FMStateTalk* talk() { return dynamic_cast<FMStateTalk*>(states().getFrontState()); }
    // Runs frames until the talk in front reaches the sub-mode (at most 30).
    bool until(int32_t subMode) {
        // The sub-mode is checked before each frame, so a talk already there costs no frame. While
        // another state is in front the frames simply go on, which lets the talk come back to the
        // front within the limit.
        for (int i = 0; i < 30; ++i) {
            if (talk() != nullptr && talk()->getSubMode() == subMode)
                return true;
            frames(1);
        }
        return false;
    }
    // Needs a talk in front, so callers wait for the balloon with until first. Lines without a
    // text are kept as -1, which lets a test see the length of the chain as well as its texts.
    std::vector<int32_t> shownTextIds() {
        std::vector<int32_t> ids;
        for (const BalloonMessageRecord& m : talk()->getBalloon()->getMessages())
            ids.push_back(m.textId);
        return ids;
    }

    // Members are destroyed in reverse order, so even without TearDown the character would go
    // before its model and the model before the data manager.
    std::unique_ptr<FMDataNpcMgr> m_data;
    std::unique_ptr<Chara> m_model;
    std::unique_ptr<FMICharacter> m_npc;
};

// ---- the world's executors ----

TEST_F(FieldTalkTest, TheWorldOffersCommandsToPicturesAndBackgroundsAfterTheContrast) {
    FMWorld& world = *field->getWorld();
    EXPECT_TRUE(world.acceptEventCommand(EventCmdArgList({IpuManager::kCmdShow, IPU_BLACK_BG, ECT_END})));
    // Accepting a command may only queue it. The executor counts as having taken it if it is
    // already busy or has something in its own queue, and the picture itself is looked for after
    // the update that follows.
    EXPECT_TRUE(world.getPictureExec()->isBusy() || world.getPictureExec()->getOwnQueue().isEmpty() == false);
    world.updateEventCommands(kTalkFrame);
    EXPECT_EQ(world.getPictureExec()->getPictures().getNewestId(), IPU_BLACK_BG);

    EXPECT_TRUE(world.acceptEventCommand(EventCmdArgList({SbgManager::kShow, 3, ECT_END})));
    world.updateEventCommands(kTalkFrame);
    EXPECT_EQ(world.getBackgrounds()->getPictureCount(), 1u);

    EXPECT_FALSE(world.acceptEventCommand(EventCmdArgList({0x7E000001, ECT_END}))) << "nobody claims it";
}

// The return value and the flag answer different questions: true says the world knows this wait,
// and done says whether the wait is over. The two waits treat done differently while they hold.
// The colour wait does not touch it, so the test starts it false, whereas the gauge wait clears
// it, so that one starts true.
TEST_F(FieldTalkTest, TheFieldColourWaitHoldsWhileTheColourMovesAndTheGaugeWaitIsAnsweredWithoutNotices) {
    FMWorld& world = *field->getWorld();
    const EventCmdArgList colourWait({FMWorld::kWaitFieldColorMove, ECT_END});
    world.getStage()->fieldColorCurve.setCurveData(0, Vector4(1.0f), Vector4(0.5f), 1.0f);
    ASSERT_TRUE(world.getStage()->fieldColorCurve.isPlaying());
    bool done = false;
    EXPECT_TRUE(world.isEventCommandWaiting(colourWait, done));
    EXPECT_FALSE(done) << "still moving: left as it was";
    // Clearing the curve ends the movement at once, so the finished answer can be checked without
    // running out its duration.
    world.getStage()->fieldColorCurve.clear();
    EXPECT_TRUE(world.isEventCommandWaiting(colourWait, done));
    EXPECT_TRUE(done);

    const EventCmdArgList gaugeWait({FMWorld::kWaitFeelingGauge, ECT_END});
    FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore();
    ASSERT_NE(notices, nullptr);
    notices->showFeelingChange(0, 50);
    ASSERT_TRUE(notices->isFeelingAnimating());
    bool gaugeDone = true;
    EXPECT_TRUE(world.isEventCommandWaiting(gaugeWait, gaugeDone));
    EXPECT_FALSE(gaugeDone) << "an animating gauge clears done even when the caller passed it set";
    notices->hideFeeling();
    // Hiding the gauge may itself take some frames of animation. The loop is bounded at 600
    // updates, so a gauge that never settles fails the assertion below instead of hanging the
    // test.
    for (int i = 0; i < 600 && notices->isFeelingAnimating(); ++i)
        notices->update(kTalkFrame);
    ASSERT_FALSE(notices->isFeelingAnimating());
    EXPECT_TRUE(world.isEventCommandWaiting(gaugeWait, gaugeDone));
    EXPECT_TRUE(gaugeDone);

    // The notices are only unhooked from the global pointer, not destroyed. They are put back at
    // the end so that the rest of the field and the teardown find them again.
    FMGlobal::setAdvertiseCore(nullptr);
    gaugeDone = false;
    EXPECT_TRUE(world.isEventCommandWaiting(gaugeWait, gaugeDone));
    EXPECT_FALSE(gaugeDone) << "without notices the answer leaves done unchanged";
    FMGlobal::setAdvertiseCore(notices);
}

// A field event at the player's place is asked for only once the player's model is in the scene.
TEST_F(FieldTalkTest, APositionEventWaitsForThePlayersModel) {
    constexpr int32_t kPlaceEvent = 50;
    // The event is bound to the test map by its index in the table, so entry 50 is event 50. Its
    // only filled condition group names the map the player stands on, which leaves the model as
    // the one thing missing in the first half of the test.
    std::vector<eventfiles::EventCheckEntry> entries(kEventCheckEventCount);
    entries[size_t(kPlaceEvent)].priority = 1;
    entries[size_t(kPlaceEvent)].groups = {{}, {EVENT_TRIGGER_MAP_FIELDMAP_BE, kTalkMap}};
    getEventCheckData()->parse(eventfiles::writeEventCheckData(entries));
    FMWorld& world = *field->getWorld();
    player()->setModel(nullptr);
    ASSERT_FALSE(player()->isModelReady());
    // The check is called directly, with no frame in between, so the state seen afterwards can
    // only come from this call.
    world.checkPositionEvents();
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL) << "no model yet: no event";
    EXPECT_TRUE(g_startedEvents.empty());

    Chara model(0);
    player()->setModel(&model);
    world.checkPositionEvents();
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_EVENT);
    // The event state is taken off and the player's model pointer cleared before the local model
    // goes out of scope, because the player lives on until teardown.
    states().removeFront();
    player()->setModel(nullptr);
}

// ---- the event and message states ----

TEST_F(FieldTalkTest, AnEventHidesThePlayerForItsTimeAndLeavesItHiddenButRaisesTheMapKnowledge) {
    // The model and the brain are locals lent to the player, whose own pointers are cleared at the
    // end because it outlives them. The test gives the player a movement first, so that a zero
    // afterwards proves the event stopped it.
    Chara model(0);
    FMBrainBase brain;
    player()->setModel(&model);
    FieldProbe::setBrain(*player(), &brain);
    player()->getBrain()->setMoveDelta(Vector3(5.0f, 0.0f, 0.0f));
    ASSERT_TRUE(states().requestEvent(40, false, 0, false));
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_EVENT);
    EXPECT_FALSE(model.isShown());
    EXPECT_FLOAT_EQ(player()->getBrain()->getMoveDelta().getX(), 0.0f) << "the player stops";
    EXPECT_FALSE(manager->getEventManager()->isEventRunning()) << "the event check already queued it";
    // Removing the state is what ends the event here. The map knowledge is checked only after
    // that, while the player's model must still be hidden, so whoever ends an event has to show
    // the player again by other means.
    states().removeFront();
    EXPECT_FALSE(model.isShown()) << "not restored by the event state";
    EXPECT_EQ(UserDataKnowledge::getFieldMapLevel(kTalkMap), FMStateEvent::kMapKnowledgeAfterEvent);
    player()->setModel(nullptr);
    FieldProbe::setBrain(*player(), nullptr);
}

// The command lists are compared whole, including the closing ECT_END, so a changed argument or an
// added command fails the test. The opening sends two commands to the lead character as soon as
// the message is requested, before a single frame has run.
TEST_F(FieldTalkTest, AMessageSendsItsCannedCommandsAndEndsWhenTheBalloonCloses) {
    BalloonMessageRecord line;
    line.textId = 0x400300;
    ASSERT_TRUE(states().requestMessage({line}, true));
    EXPECT_EQ(states().getCurrentStateId(), FMStateMessage::kStateId);
    const std::vector<std::vector<uint32_t>> expected = {{0x71000007, kLead, ECT_END},
                                                         {0x73000005, kLead, 47, 0, 30, 0xFFFFFFFFu, ECT_END}};
    EXPECT_EQ(field->commands, expected);
    frames(2);
    EXPECT_EQ(states().getCurrentStateId(), FMStateMessage::kStateId) << "the balloon is still open";
    static_cast<FMStateMessage*>(states().getFrontState())->getBalloon()->startClose();
    // The opening commands are dropped here so that the comparison below sees only what the
    // closing sends.
    field->commands.clear();
    frames(1);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
    EXPECT_EQ(field->commands, (std::vector<std::vector<uint32_t>>{{0x71000009, kLead, 5, ECT_END}}));
}

// ---- talks ----

TEST_F(FieldTalkTest, ATalkTurnsTheHeadShowsTheChainAndAlternatesTheVariantNextTime) {
    // An angle of 30 degrees lies within this character's head limit, so the talk takes the head
    // turn, and the same 30 has to appear as a whole number in the second recorded command.
    FMICharacter* npc = placeNpc(30.0f);
    ASSERT_TRUE(states().requestTalk(npc));
    EXPECT_EQ(states().getCurrentStateId(), FMStateTalk::kStateId);
    ASSERT_TRUE(until(FMStateTalk::TALK_HEAD_TURN));
    // until stops as soon as the sub-mode is seen, so one more frame gives that sub-mode its own
    // run before the commands are read. The same extra frame precedes each reading of the
    // balloon's texts.
    frames(1);
    ASSERT_FALSE(field->commands.empty());
    EXPECT_EQ(field->commands[0], (std::vector<uint32_t>{0x73000005, kNpcChara, 0xFFFFFFFFu, 0, 10, 0xFFFFFFFFu}));
    EXPECT_EQ(field->commands[1], (std::vector<uint32_t>{0x73000034, kNpcChara, 0, 30, 0, 40, 1}))
        << "the head turns by the angle in whole degrees";
    EXPECT_EQ(field->commands[2], (std::vector<uint32_t>{0x73000036, kNpcChara}));
    EXPECT_EQ(field->commands[3], (std::vector<uint32_t>{0x70000003, kNpcChara}));

    ASSERT_TRUE(until(FMStateTalk::TALK_BALLOON));
    frames(1);
    EXPECT_EQ(shownTextIds(), (std::vector<int32_t>{0x400100, 0x400101})) << "the chain of one speaker";
    talk()->getBalloon()->startClose();
    frames(6);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
    // The parity belongs to the character and not to the talk, so it survives into the next
    // request. It goes from 0 to 1 here, which selects the second texts, and returns to 0 when the
    // second talk ends.
    EXPECT_EQ(npc->getTalkParity(), 1);

    ASSERT_TRUE(states().requestTalk(npc));
    ASSERT_TRUE(until(FMStateTalk::TALK_BALLOON));
    frames(1);
    EXPECT_EQ(shownTextIds(), (std::vector<int32_t>{0x400200, -1})) << "the second variant";
    talk()->getBalloon()->startClose();
    frames(6);
    EXPECT_EQ(npc->getTalkParity(), 0);
}

// The cases bracket the head limit from both sides. For character 30 the head still turns at 50
// degrees and the body takes over by 60; with model 16 the change lies between 20 and 30. An NPC
// that may not turn, or whose model is fixed, goes straight to the camera step, however small or
// large the angle.
TEST_F(FieldTalkTest, TheHeadTurnsOnlyWithinItsLimitElseTheBodyUnlessTheNpcMayNotTurn) {
    struct Case {
        float degrees;
        int32_t modelChara;
        bool noTurn;
        int32_t expected;
        // A fixed model (its people record's fixed byte) turns neither way.
        bool fixed = false;
    };
    for (const Case& c : {Case{50.0f, kNpcChara, false, FMStateTalk::TALK_HEAD_TURN},
                          Case{60.0f, kNpcChara, false, FMStateTalk::TALK_BODY_TURN},
                          Case{30.0f, 16, false, FMStateTalk::TALK_BODY_TURN},
                          Case{20.0f, 16, false, FMStateTalk::TALK_HEAD_TURN},
                          Case{120.0f, kNpcChara, true, FMStateTalk::TALK_CAMERA},
                          Case{30.0f, kNpcChara, false, FMStateTalk::TALK_CAMERA, true},
                          Case{120.0f, kNpcChara, false, FMStateTalk::TALK_CAMERA, true}}) {
        // Each case starts with only the normal state on the stack, so the talk left over from the
        // case before cannot answer for this one.
        states().clearStates();
        states().requestNormal();
        FMDataNpcXml::getInstance()->getPeopleData(kTalkMap)[1].noTurn = c.noTurn;
        // The old NPC leaves the character core before placeNpc destroys it.
        if (m_npc != nullptr)
            FMGlobal::getCharacterCore()->remove(m_npc.get());
        FMICharacter* npc = placeNpc(c.degrees, -1, c.modelChara);
        m_model->setFixed(c.fixed);
        ASSERT_TRUE(states().requestTalk(npc));
        frames(2);
        ASSERT_NE(talk(), nullptr);
        EXPECT_EQ(talk()->getSubMode(), c.expected) << c.degrees << " chara " << c.modelChara << " fixed " << c.fixed;
        // Only the fixed model withdraws the permission to turn. The case with noTurn set still
        // reports true here, although its talk skips the turn as well, so the two conditions must
        // be kept apart.
        EXPECT_EQ(talk()->isTurnAllowed(), !c.fixed);
    }
}

// The event starts on the talk's first frame and stands in front of it. Once it is removed the
// talk comes back to the front only to end, without opening a balloon, and the normal state
// returns within three frames.
TEST_F(FieldTalkTest, ABeforeTalkEventTakesOverAndTheTalkEndsBehindIt) {
    talkEvents({{120, 12}});
    FMICharacter* npc = placeNpc(0.0f);
    ASSERT_TRUE(states().requestTalk(npc));
    frames(1);
    EXPECT_EQ(g_startedEvents, (std::vector<int32_t>{120}));
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_EVENT);
    states().removeFront();  // the event has ended
    frames(3);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL) << "no messages after a before-talk event";
}

// Here the event comes when the balloon has closed. The talk must still be on the stack behind it,
// because it has its own ending to go through once the event is gone.
TEST_F(FieldTalkTest, AnAfterTalkEventRunsAndTheTalkGoesOnBehindIt) {
    talkEvents({{130, 13}});
    FMICharacter* npc = placeNpc(0.0f);
    ASSERT_TRUE(states().requestTalk(npc));
    ASSERT_TRUE(until(FMStateTalk::TALK_BALLOON));
    frames(1);
    talk()->getBalloon()->startClose();
    frames(2);
    EXPECT_EQ(g_startedEvents, (std::vector<int32_t>{130}));
    ASSERT_EQ(states().getCurrentStateId(), FM_STATE_EVENT);
    EXPECT_TRUE(states().isStateQueued(FMStateTalk::kStateId));
    states().removeFront();
    frames(4);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
}

// The conversation runs 10, 11, choice 5, second option, message 21, choice 6, only option,
// message 20, end. Message 20 has no choice of its own, so the talk closes after it. The path
// crosses the choice step twice, which shows that the second list is built afresh and keeps no
// entry of the first.
TEST_F(FieldTalkTest, AChoiceTakesNoCancelAndAChosenOptionStartsItsOwnChainAndASecondListsOnlyItsOwn) {
    FMDataNpcXml& npcData = *FMDataNpcXml::getInstance();
    npcData.getMessageData(kTalkMap)[11].choiceId = 5;
    message(20, 0x400600, -1, -1);
    message(21, 0x400601, -1, -1);
    npcData.getMessageData(kTalkMap)[21].choiceId = 6;
    FMDataNpcChoice first;
    first.choiceId = 5;
    first.choiceStr[0] = 0x400500;
    first.choiceStr[1] = 0x400501;
    first.mesChoice[0] = 20;
    first.mesChoice[1] = 21;
    npcData.getFieldMapTables(kTalkMap).mapChoiceData[5] = first;
    // The second choice begins as a copy of the first, so it still holds message 21 for its second
    // option. Because that option's text is -1, the option is never listed and its message cannot
    // be reached.
    FMDataNpcChoice second = first;
    second.choiceId = 6;
    second.choiceStr[1] = -1;  // one option: the list ends at the first missing text
    second.mesChoice[0] = 20;
    npcData.getFieldMapTables(kTalkMap).mapChoiceData[6] = second;
    // SetUp took the map before these choices existed, so the manager is given the map again to
    // see the finished tables.
    m_data->setFieldMap(kTalkMap);

    ambrix::AppProfile profile{nullptr};
    platform::resetScriptedInput();
    ambrix::setInputProfile(&profile);
    ambrix::initInput();
    // Running the input for one full poll interval gets past the device poll before keys are
    // scripted.
    for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
        ambrix::updateInput();
    // A press is one frame with the key down and one with it up, so two presses in a row count as
    // two. The input is updated before each frame, as the frame reads the state that update
    // leaves.
    const auto press = [this](uint8_t key) {
        platform::setScriptedKey(key, true);
        ambrix::updateInput();
        frames(1);
        platform::setScriptedKey(key, false);
        ambrix::updateInput();
        frames(1);
    };

    ASSERT_TRUE(states().requestTalk(placeNpc(0.0f)));
    ASSERT_TRUE(until(FMStateTalk::TALK_BALLOON));
    frames(1);
    talk()->getBalloon()->startClose();
    ASSERT_TRUE(until(FMStateTalk::TALK_CHOICES));
    frames(2);
    EXPECT_EQ(talk()->getChoiceDialog()->getEntryCount(), 2u);
    // The choice takes a decision and the move between its options but no cancel, which would end
    // nothing: the controller leaves cancel unpolled, so the help line has no "back" for it.
    const ambrix::AXPadController& pad = *talk()->getChoiceDialog()->getPadController();
    EXPECT_TRUE(pad.hasOption(ambrix::AXPadController::kOptionDecide));
    EXPECT_TRUE(pad.hasOption(ambrix::AXPadController::kOptionVertical));
    EXPECT_FALSE(pad.hasOption(ambrix::AXPadController::kOptionCancel));
    platform::setScriptedKey(platform::kKeyEscape, true);
    ambrix::updateInput();
    frames(1);
    EXPECT_EQ(talk()->getChoiceDialog()->getResult(), ambrix::AXPadController::kResultNone) << "cancel is not taken";
    platform::setScriptedKey(platform::kKeyEscape, false);
    ambrix::updateInput();
    frames(1);
    EXPECT_EQ(talk()->getSubMode(), FMStateTalk::TALK_CHOICES);
    // The cursor starts on the first option, so one step down and a decision pick index 1 and with
    // it message 21. In the second list, Enter alone picks index 0 and message 20.
    press(platform::kKeyDownArrow);
    press(platform::kKeyEnter);
    ASSERT_TRUE(until(FMStateTalk::TALK_BALLOON)) << "the second option's chain";
    frames(1);
    EXPECT_EQ(shownTextIds(), (std::vector<int32_t>{0x400601}));
    talk()->getBalloon()->startClose();
    ASSERT_TRUE(until(FMStateTalk::TALK_CHOICES));
    frames(2);
    EXPECT_EQ(talk()->getChoiceDialog()->getEntryCount(), 1u);
    press(platform::kKeyEnter);
    ASSERT_TRUE(until(FMStateTalk::TALK_BALLOON));
    frames(1);
    EXPECT_EQ(shownTextIds(), (std::vector<int32_t>{0x400600}));
    talk()->getBalloon()->startClose();
    frames(6);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);

    ambrix::shutdownInput();
    // The profile is a local of this test, so the input is shut down and lets go of it before it
    // leaves scope.
    ambrix::setInputProfile(nullptr);
    platform::resetScriptedInput();
}

// A call gimmick in the player's reach talks to its character when the talk prompt is accepted,
// but only while the character's joint 4 projects onto the screen: moved off to the side of the
// field camera's view (a negative screen x), the same press starts nothing.
TEST_F(FieldTalkTest, ACallGimmickTalksOnlyToACharacterWhoseJointIsOnScreen) {
    ambrix::AppProfile profile{nullptr};
    platform::resetScriptedInput();
    ambrix::setInputProfile(&profile);
    ambrix::initInput();
    for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
        ambrix::updateInput();
    // The talk prompt's button (button 1) answers to Enter.
    const auto pressPrompt = [this]() {
        platform::setScriptedKey(platform::kKeyEnter, true);
        ambrix::updateInput();
        frames(1);
        platform::setScriptedKey(platform::kKeyEnter, false);
        ambrix::updateInput();
        frames(1);
    };

    FMICharacter* npc = placeNpc(0.0f);
    FMGimmickManager* gimmicks = FMGlobal::getGimmickManager();
    ASSERT_NE(gimmicks, nullptr);
    // Gimmick records are in metres and characters in hundredths of that, hence the 0.01. The
    // player at (0, 0, 200) gives a gimmick at (0, 0, 2), right where the player stands. The first
    // value names the character to call.
    FMGimmickProperty call = gimmicktest::record(kCallGimmickType, player()->getPosition() * 0.01f);
    call.values[0] = kNpcChara;
    ASSERT_NE(gimmicks->addGimmick(kTalkMap, call), nullptr);
    ASSERT_TRUE(gimmicks->placeGimmicks(kTalkMap, -1));
    frames(2);
    const FMCharacterCore& characters = *FMGlobal::getCharacterCore();
    const Camera* camera = FMGlobal::getFieldCamera()->getCamera();
    ASSERT_NE(camera, nullptr);

    // Beside the camera's look-at point, far to its left.
    const Vector3 eye = camera->getEyePosition();
    const Vector3 look = camera->getTarget() - eye;
    // Turns the horizontal part of the view direction by a quarter and brings it to length one. A
    // view along +z, (0, y, 10), gives (1, 0, 0). The height is left out, so the character is
    // moved sideways and not up or down.
    const Vector3 left = Vector3(look.getZ(), 0.0f, -look.getX()) * (1.0f / std::sqrt(look.getX() * look.getX() + look.getZ() * look.getZ()));
    Vector3 screen(0.0f);
    // Which side ends up at a negative screen x depends on the projection, so both are tried and
    // the loop stops at the first that does. If neither did, the assertion after the loop would
    // fail before any key is pressed.
    for (const float side : {5000.0f, -5000.0f}) {
        npc->setPosition(camera->getTarget() + left * side);
        ASSERT_TRUE(characters.projectCharaJoint(kNpcChara, 4, screen));
        if (screen.getX() < 0.0f)
            break;
    }
    ASSERT_LT(screen.getX(), 0.0f) << "the character stands off the screen";
    pressPrompt();
    frames(2);
    EXPECT_EQ(talk(), nullptr) << "nobody off the screen is called";

    // The camera's target lies in the middle of the view, so this position has to project to
    // coordinates that are not negative. Only the character's place has changed since the refused
    // press.
    npc->setPosition(camera->getTarget());
    ASSERT_TRUE(characters.projectCharaJoint(kNpcChara, 4, screen));
    ASSERT_GE(screen.getX(), 0.0f);
    ASSERT_GE(screen.getY(), 0.0f);
    pressPrompt();
    EXPECT_TRUE(until(FMStateTalk::TALK_BALLOON)) << "the character on the screen is called";

    ambrix::shutdownInput();
    ambrix::setInputProfile(nullptr);
    platform::resetScriptedInput();
}

// The cut request is cleared before each pass, so what is read afterwards comes from that pass
// alone. Without the flag the end of an event asks for a cut back to the player; with it the
// camera is left as it is.
TEST_F(FieldTalkTest, AnEventEndReturnsTheCameraToThePlayerUnlessATalkKeepsItsCamera) {
    FMWorld& world = *FMWorld::getInstance();
    FMCameraServices& camera = FMCore::getInstance()->getCameraServices();
    for (const bool keep : {false, true}) {
        camera.clearCutRequest();
        world.setKeepTalkCamera(keep);
        world.restoreAfterEvent();
        EXPECT_EQ(camera.isCutRequested(), !keep) << keep;
    }
    // The talk that kept the camera lets it go when it ends.
    ASSERT_TRUE(states().requestTalk(placeNpc(0.0f)));
    // The flag is still set from the loop's second pass. One frame lets the talk run, and removing
    // it must then clear the flag, or later events would go on leaving the camera alone.
    frames(1);
    states().removeFront();
    EXPECT_FALSE(world.isKeepTalkCamera());
}

TEST_F(FieldTalkTest, ATalkWithACameraKindFramesThePairAndGivesTheCameraBackAfterwards) {
    FMFieldCamera* fieldCamera = FMGlobal::getFieldCamera();
    CameraCFieldMap* controller = fieldCamera != nullptr ? fieldCamera->getFieldMapController() : nullptr;
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(FMGlobal::getCameraHelper(), nullptr) << "the world publishes its conversation camera";
    // The followed target is remembered before the shot, because the shot replaces it with -1 and
    // the test must see the very same target come back.
    const int32_t followed = controller->getTargetId();
    // The talk hands the helper the registered controller before the shot, whatever it held.
    FMGlobal::getCameraHelper()->setController(nullptr);
    FMICharacter* npc = placeNpc(30.0f, -1, kNpcChara, 0);
    ASSERT_TRUE(states().requestTalk(npc));
    ASSERT_TRUE(until(FMStateTalk::TALK_CAMERA));
    frames(1);
    const FMCameraHelper& helper = *FMGlobal::getCameraHelper();
    EXPECT_EQ(helper.getShotKind(), 0);
    EXPECT_EQ(controller->getTargetId(), -1) << "the shot holds the camera";
    EXPECT_FALSE(controller->isFollowEnabled());
    EXPECT_TRUE(player()->isTalkCamera());
    EXPECT_EQ(talk()->getSubMode(), FMStateTalk::TALK_CAMERA) << "the talk waits for the shot";

    frames(40);  // the 0.5 s ease
    ASSERT_TRUE(until(FMStateTalk::TALK_BALLOON));
    EXPECT_NEAR(controller->getDistance(), FMCameraHelper::kTwoShotDistance, 0.01f);

    frames(1);
    talk()->getBalloon()->startClose();
    // The talk is over after these frames, but the camera is still easing back. Follow, target and
    // the player's talk camera flag are therefore checked only after another 40 frames.
    frames(6);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
    frames(40);  // the ease back
    EXPECT_EQ(controller->getTargetId(), followed) << "the camera follows its target again";
    EXPECT_TRUE(controller->isFollowEnabled());
    EXPECT_FALSE(player()->isTalkCamera());
    EXPECT_FALSE(states().isCameraReturn());
    EXPECT_FALSE(helper.isReturning());
}

// A talk that ends while a mission's follow-up key waits leaves its shot to the follow-up event;
// when that event ends, the shot goes and the camera follows the player again under its control.
TEST_F(FieldTalkTest, ATalkEndingIntoAMissionEventKeepsItsShotUntilThatEventEnds) {
    FMWorld& world = *FMWorld::getInstance();
    CameraCFieldMap* controller = FMGlobal::getFieldCamera()->getFieldMapController();
    ASSERT_NE(controller, nullptr);
    const int32_t followed = controller->getTargetId();
    ASSERT_TRUE(states().requestTalk(placeNpc(30.0f, -1, kNpcChara, 0)));
    ASSERT_TRUE(until(FMStateTalk::TALK_CAMERA));
    frames(40);  // the 0.5 s ease
    ASSERT_TRUE(until(FMStateTalk::TALK_BALLOON));
    const FMCameraHelper& helper = *FMGlobal::getCameraHelper();
    ASSERT_EQ(helper.getShotKind(), 0);
    // The key is pushed while the balloon is still open, so it is already waiting when the talk
    // ends. That is what makes the talk leave its shot in place instead of starting the camera's
    // return.
    world.pushMissionKey(1200);
    talk()->getBalloon()->startClose();
    frames(6);
    ASSERT_NE(states().getCurrentStateId(), FMStateTalk::kStateId) << "the talk has ended";
    EXPECT_EQ(helper.getShotKind(), 0) << "the shot waits for the mission's event";
    EXPECT_FALSE(helper.isReturning());
    EXPECT_EQ(controller->getTargetId(), -1);

    EventManager* events = FMCore::getInstance()->getEventManager();
    // Every event still running is ended and the key is popped before the restore is called, so
    // nothing is waiting for the shot any longer. No frame runs between the restore and the
    // checks: the camera is back at once, with no ease like the one after an ordinary talk.
    while (events->isEventRunning())
        events->endEvent();
    world.popMissionKey();
    world.restoreAfterEvent();
    EXPECT_EQ(helper.getShotKind(), -1);
    EXPECT_EQ(controller->getTargetId(), followed);
    EXPECT_TRUE(controller->isFollowEnabled()) << "the player steers the camera again";
    EXPECT_FALSE(player()->isTalkCamera());
}

// The start of a talk takes the access prompt away, but the prompt held by the person talked to.
TEST_F(FieldTalkTest, ATalkTakesAwayEveryPromptButThatOfThePersonTalkedTo) {
    FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore();
    ASSERT_NE(notices, nullptr);
    FMICharacter* npc = placeNpc(0.0f);
    struct Case {
        int32_t owner;
        int32_t after;
    };
    // The near-person prompt survives, while the forced-talk prompt and an unrelated owner both
    // give way to -1, meaning nobody holds it. The result is read straight after the request, with
    // no frame run, and the talk is then removed so that the next case can request its own.
    for (const Case c : {Case{FMAdvertiseCore::kAccessOwnerNearPerson, FMAdvertiseCore::kAccessOwnerNearPerson},
                         Case{FMAdvertiseCore::kAccessOwnerForcedTalk, -1}, Case{5, -1}}) {
        notices->showAccessIcon(c.owner, 0, -1);
        ASSERT_EQ(notices->getAccessOwner(), c.owner);
        ASSERT_TRUE(states().requestTalk(npc)) << c.owner;
        EXPECT_EQ(notices->getAccessOwner(), c.after) << c.owner;
        states().removeFront();
    }
}

// The numbers are 683 + 20 * n for n from 0 to 11, so the last is 683 + 220 = 903. The refused
// ones are a step below the first, a number between two steps, a step past the last, and -1.
TEST_F(FieldTalkTest, FriendEventsAreTheTwelveFromSixHundredEightyThreeInStepsOfTwenty) {
    for (const int32_t id : {683, 703, 903})
        EXPECT_TRUE(FMStateTalk::isFriendEvent(id)) << id;
    for (const int32_t id : {663, 684, 923, -1})
        EXPECT_FALSE(FMStateTalk::isFriendEvent(id)) << id;
}

TEST_F(FieldTalkTest, AShopNpcRunsTheShopStateWhichOpensNothingAndEnds) {
    FMICharacter* npc = placeNpc(0.0f, 5);
    ASSERT_TRUE(states().requestTalk(npc));
    EXPECT_EQ(states().getCurrentStateId(), FMStateTalk::kShopStateId);
    auto* shop = dynamic_cast<FMStateShop*>(states().getFrontState());
    ASSERT_NE(shop, nullptr);
    // Twelve frames cover the whole life of the shop state, from the request to the return to
    // normal, and the shop must have been asked for exactly once in that time.
    frames(12);
    EXPECT_EQ(shop->getShopRequests(), 1);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);

    // A character that was given no appearance entry has nothing to say.
    FMICharacter bare(kNpcChara, kNpcChara);
    Chara bareModel(kNpcChara);
    bare.setModel(&bareModel);
    EXPECT_FALSE(states().requestTalk(&bare)) << "no entry: nothing to say";
}

TEST_F(FieldTalkTest, AnNpcIssuingAMissionSendsThePartyIntoItsDungeonAfterTheLastLine) {
    constexpr int32_t kMission = 12;
    // The lookup knows a dungeon for mission 12 only. Mission 13 is refused, which gives the
    // second pass of the loop the way out without a dungeon.
    setMissionDungeonLookup([](int32_t mission, int32_t& dungeonSet) {
        if (mission != kMission)
            return false;
        dungeonSet = 1;
        return true;
    });
    for (const int32_t mission : {kMission, 13}) {
        FMICharacter* npc = placeNpc(0.0f);
        // The entry is copied, changed and set again, so the messages and the other fields from
        // placeNpc stay as they were.
        FMDataNpcOutput entry = *npc->getNpcEntry();
        entry.issueMission = mission;
        npc->setNpcEntry(entry);
        ASSERT_TRUE(states().requestTalk(npc));
        ASSERT_TRUE(until(FMStateTalk::TALK_BALLOON));
        frames(1);
        talk()->getBalloon()->startClose();
        ASSERT_TRUE(until(FMStateTalk::TALK_CLOSE_FOR_MISSION)) << mission;
        // Ends when the talk is no longer in front, whether the dungeon entry now covers it or it
        // has left for good. The limit of 30 frames keeps a stuck talk from hanging the test.
        for (int i = 0; i < 30 && talk() != nullptr; ++i)
            frames(1);
        if (mission == kMission) {
            EXPECT_NE(dynamic_cast<FMStateEnterDungeon*>(states().getFrontState()), nullptr)
                << "the dungeon entry stands in front of the talk";
            states().removeFront();
        }
        // Without a dungeon for the mission (or once the party is back) the talk ends.
        for (int i = 0; i < 30 && states().getCurrentStateId() != FM_STATE_NORMAL; ++i)
            frames(1);
        EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL) << mission;
        if (m_npc != nullptr && m_npc->getEventExec() != nullptr)
            m_npc->getEventExec()->resetQueue();
        // The next pass makes a new NPC in the same pointer, so this one has to leave the
        // character core while it still exists.
        FMGlobal::getCharacterCore()->remove(m_npc.get());
    }
    // The lookup is shared beyond this fixture, so it is taken out again and later tests do not
    // see mission 12's dungeon.
    setMissionDungeonLookup(nullptr);
}

TEST_F(FieldTalkTest, AShopSilencesTheFieldAmbience) {
    FMSoundCore* sound = FMSoundCore::getInstance();
    ASSERT_NE(sound, nullptr);
    // The ambience is switched on first, so that finding it off later can only be the shop's
    // doing.
    sound->setActive(true, true);
    ASSERT_TRUE(sound->isActive());
    ASSERT_TRUE(states().requestTalk(placeNpc(0.0f, 5)));
    auto* shop = dynamic_cast<FMStateShop*>(states().getFrontState());
    ASSERT_NE(shop, nullptr);
    // Stops right after the frame in which the shop is asked for. Running a fixed twelve frames
    // would let the state end and free movement turn the ambience on again before the check.
    for (int i = 0; i < 12 && shop->getShopRequests() == 0; ++i)
        frames(1);
    ASSERT_EQ(shop->getShopRequests(), 1);
    EXPECT_FALSE(sound->isActive()) << "quiet while the shop is open";
    // Free movement has the frame again afterwards and switches the ambience back on.
    frames(12);
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
    EXPECT_TRUE(sound->isActive());
}

TEST_F(FieldTalkTest, AShopKeepsTheCalendarOffUntilItCloses) {
    FMWorld& world = *field->getWorld();
    CalendarHud* calendar = CalendarHud::getInstance();
    world.attachCalendar(calendar);
    frames(1);
    ASSERT_TRUE(calendar->isVisible());
    ASSERT_TRUE(states().requestTalk(placeNpc(0.0f, 5)));
    ASSERT_NE(dynamic_cast<FMStateShop*>(states().getFrontState()), nullptr);
    // The calendar is already hidden by the request itself, before a frame has run. The two frames
    // that follow show that the world's own update does not bring it back while the shop holds it
    // off.
    EXPECT_TRUE(world.isCalendarHidden());
    EXPECT_FALSE(calendar->isVisible());
    frames(2);
    EXPECT_FALSE(calendar->isVisible()) << "the world's frame keeps it off while the shop is open";
    frames(12);
    ASSERT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
    EXPECT_FALSE(world.isCalendarHidden());
    EXPECT_TRUE(calendar->isVisible());
    // The world is given no calendar before the instance is destroyed, so it is not left pointing
    // at a deleted one.
    world.attachCalendar(nullptr);
    CalendarHud::destroyInstance();
}

TEST_F(FieldTalkTest, ATalkWhoseCharactersAnEventDeletedDropsItself) {
    FMICharacter* npc = placeNpc(0.0f);
    ASSERT_TRUE(states().requestTalk(npc));
    // The command goes through the world like one sent by an event, and the update after it
    // carries it out while the talk is still waiting on the stack. The check asks for the talk
    // anywhere on the stack, not just in front.
    field->getWorld()->acceptEventCommand(EventCmdArgList({0x71000006, ECT_END}));
    field->getWorld()->updateEventCommands(kTalkFrame);
    frames(2);
    EXPECT_FALSE(states().isStateQueued(FMStateTalk::kStateId));
}

} // namespace
