// NPCs: records found from the placement, the marker's pose and motion, walking and waiting by
// whether the NPC moved, visibility while walking, the ground probe, the parts from the parts
// configuration, the talk icon and the model resources around an overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "field/FieldProbe.h"
#include "../FieldBrains.h"
#include "../../event/chara/CharaTestSupport.h"
#include "MountedRootSupport.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/language/LanguageSetting.h"
#include "camera/CameraCFieldMap.h"
#include "FieldCharacterFrame.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/brain/FMBrainBase.h"
#include "field/camera/FMFieldCamera.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/data/FMDataNpcPartsConfigXml.h"
#include "field/data/FMDataNpcXml.h"
#include "field/world/FMFieldSurroundings.h"
#include "field/mode/FMGlobal.h"
#include "field/notices/FMIconEmotion.h"
#include "field/character/FMNpc.h"
#include "core/gamemode/FieldTransition.h"
#include "field/world/FMElementEvent.h"

namespace {

// Runs an FMNpc against records held in memory. A test writes marker, people or message records
// into the FMDataNpcXml singleton, has an FMDataNpcMgr take the map through setFieldMap, and
// builds the NPC from an FMDataNpcOutput whose ids pick the records. A Chara serves as the model
// and WalkerBrain decides whether and how far the NPC moves, so a test can steer both and read
// back motion, fade state, parts and child characters. The singleton and the FMGlobal pointers are
// shared by the whole process, so they are taken down again when a test or its fixture ends.
constexpr int32_t kNpcTestMap = 61;
// Also the last id in the character tables the resource tests build, which run from 0 to this
// value; raising it makes those tables longer.
constexpr int32_t kWalkerId = 200;

// A walking brain: it wants to move, and steps by `step` each update.
class WalkerBrain final : public FMBrainBase {
public:
    // The step is a distance per call and is not scaled by dt. It is added after the base update,
    // so a zero step leaves the NPC where the base put it, which is how a blocked NPC is played
    // here.
    bool update(float dt) override {
        FMBrainBase::update(dt);
        setPosition(getPosition() + step);
        return true;
    }
    bool isNeedMove() const override { return wantsMove; }
    // Motion 11 with variation 3 differs from the people record's 4 and 2 and from the wait motion
    // 0, so the tag a test reads tells which source chose the motion.
    int32_t getMoveMotionNo() const override { return 11; }
    int32_t getMoveMotionIndex() const override { return 3; }
    Vector3 step{0.0f, 0.0f, 0.0f};
    // Cleared by tests to turn the same NPC into a standing one without building it again.
    bool wantsMove = true;
};

// Flat ground at height 7 under any point. The height differs from the ray's start at 50, so a hit
// at 7 can be told apart from an untouched value.
class TerrainSurroundings final : public FMFieldSurroundings {
public:
    bool getTerrainHeight(float, float, float& height, Vector3& normal) const override {
        height = 7.0f;
        normal = Vector3(0.0f, 1.0f, 0.0f);
        return true;
    }
};

// Fixes the outside conditions to constants: day cycle 0, sky 0, no event executed and no mission
// taken. What the manager yields then depends on the records a test wrote and not on saved
// progress.
FMDataNpcMgr::Inputs npcAlwaysInputs() {
    FMDataNpcMgr::Inputs inputs;
    inputs.dayCycle = [] { return 0; };
    inputs.skyId = [] { return 0; };
    inputs.isEventExecuted = [](int32_t) { return false; };
    inputs.isMissionTaken = [](int32_t) { return false; };
    return inputs;
}

class NpcTest : public ::testing::Test {
protected:
    // The records are written before setFieldMap. A test that adds or changes a record later calls
    // setFieldMap again, as the talk icon test does.
    void SetUp() override {
        // Drops whatever an earlier test left in the singleton, so the map starts with no records.
        FMDataNpcXml::destroyInstance();
        FMDataNpcXml& npc = *FMDataNpcXml::getInstance();
        FMDataNpcPeople people;
        people.peopleId = 0;
        people.charaId = kWalkerId;
        people.initMotNo = 4;
        people.motIdx = 2;
        npc.getPeopleData(kNpcTestMap)[0] = people;
        FMDataNpcMarker marker;
        marker.markerId = 5;
        marker.pos[0] = 1.0f;
        marker.pos[2] = 2.0f;
        // Given in degrees here; the tests expect it on the NPC in radians, 90 becoming 1.5707964.
        marker.rotateY = 90.0f;
        npc.getMarkerData(kNpcTestMap)[5] = marker;
        m_entry.markerId = 5;
        m_entry.peopleId = 0;
        m_mgr = std::make_unique<FMDataNpcMgr>(npcAlwaysInputs());
        ASSERT_TRUE(m_mgr->setFieldMap(kNpcTestMap));
        // Registers the three motions the tests look for: 0 to wait, 4 from the people record and
        // 11 from the brain. They share one motion data object, since the tests compare ids and
        // blends and not the animation itself.
        for (int32_t motion : {0, 4, 11}) {
            ambrix::MotionEntry entry;
            entry.id = motion;
            entry.motionData = &m_motion;
            m_model.addMotion(entry);
        }
    }
    // The NPC goes first because it was handed the addresses of m_model and m_brain; the manager
    // follows, and then the records it was set up from. The surroundings pointer is cleared
    // because a test may have set it to a local object that is gone by now.
    void TearDown() override {
        m_npc.reset();
        m_mgr.reset();
        FMDataNpcXml::destroyInstance();
        FMFieldSurroundings::set(nullptr);
    }

    // Builds the NPC on the fixture's model and brain; a null entry means an NPC without a
    // placement. The new NPC is constructed before the assignment destroys the old one, so a
    // caller that wants one NPC on the model at a time resets m_npc first. The returned reference
    // is valid until the next call or reset.
    FMNpc& makeNpc(const FMDataNpcOutput* entry) {
        m_npc = std::make_unique<FMNpc>(kWalkerId, 47, BRAIN_MODE_NPC, kNpcTestMap, -1, -1, entry, false);
        m_npc->setModel(&m_model);
        FieldProbe::setBrain(*m_npc, &m_brain);
        m_npc->setInView(true);
        return *m_npc;
    }

    // Members are destroyed in reverse order, so the motion data outlives the model that points to
    // it, and the model and brain outlive the NPC.
    FMDataNpcOutput m_entry;
    std::unique_ptr<FMDataNpcMgr> m_mgr;
    vxgl::CMotionData m_motion{1.0f, {}};
    Chara m_model{-1, 0};
    WalkerBrain m_brain;
    std::unique_ptr<FMNpc> m_npc;
};

TEST_F(NpcTest, TheRecordsOfThePlacementGiveTheMarkersPoseAndThePeoplesMotion) {
    FMNpc& npc = makeNpc(&m_entry);
    ASSERT_NE(npc.getNpcMarker(), nullptr);
    ASSERT_NE(npc.getNpcPeople(), nullptr);
    ASSERT_NE(npc.getNpcData(), nullptr);
    EXPECT_EQ(npc.getNpcData()->markerId, 5);
    m_entry.markerId = 99;
    EXPECT_EQ(npc.getNpcData()->markerId, 5) << "the NPC keeps its own copy";

    // Loading the model applies the marker's 90 degrees and the people record's motion 4 with
    // variation 2.
    npc.onModelLoaded();
    EXPECT_NEAR(npc.getRotation().getY(), 1.5707964f, 1e-5f);
    EXPECT_EQ(npc.getMotionTag(), 4);
    EXPECT_EQ(npc.getMotionVariation(), 2);

    // Motion and position are overwritten first, so the checks below can pass only if
    // placeAtMarker restores both. The marker's 1 and 2 metres become 100 and 200 in field units.
    npc.setMotion(0, -1, 0.0f, true, true);
    npc.setPosition(Vector3(0.0f, 0.0f, 0.0f));
    npc.placeAtMarker();
    EXPECT_EQ(npc.getPosition().getX(), 100.0f) << "markers are in metres";
    EXPECT_EQ(npc.getPosition().getZ(), 200.0f);
    EXPECT_EQ(npc.getMotionTag(), 4);

    // Without a placement nothing is looked up and the wait motion plays.
    m_npc.reset();
    FMNpc& bare = makeNpc(nullptr);
    EXPECT_EQ(bare.getNpcMarker(), nullptr);
    bare.onModelLoaded();
    EXPECT_EQ(bare.getMotionTag(), 0);
    bare.setPosition(Vector3(3.0f, 0.0f, 0.0f));
    // With no marker the call must leave the position alone, so x stays 3 and does not jump to the
    // origin.
    bare.placeAtMarker();
    EXPECT_EQ(bare.getPosition().getX(), 3.0f);
}

// The event command that resets an NPC puts it back at its marker through the element commands.
TEST_F(NpcTest, TheResetCommandPutsTheNpcBackAtItsMarker) {
    FMNpc& npc = makeNpc(&m_entry);
    FMCharacterCore core;
    // The executor is given no core, so the command has to find the NPC through the core published
    // here, to which the NPC is added next.
    FMGlobal::setCharacterCore(&core);
    FieldProbe::addNpc(core, &npc);
    npc.setPosition(Vector3(0.0f, 0.0f, 0.0f));
    FMElementEvent executor;
    // Id 201 belongs to no NPC in the core. The command still reports true, so its result says
    // nothing about whether an NPC was found; the position does.
    const EventCmdArgList other({ECT_FIELDMAP_NPC_CHARA_RESET, uint32_t(kWalkerId + 1)});
    EXPECT_TRUE(executor.execCommand(other));
    EXPECT_EQ(npc.getPosition().getX(), 0.0f) << "another character id leaves it";
    const EventCmdArgList reset({ECT_FIELDMAP_NPC_CHARA_RESET, uint32_t(kWalkerId)});
    ASSERT_TRUE(executor.isMyCommand(reset));
    EXPECT_TRUE(executor.execCommand(reset));
    EXPECT_EQ(npc.getPosition().getX(), 100.0f);
    EXPECT_EQ(npc.getPosition().getZ(), 200.0f);
    EXPECT_NEAR(npc.getRotation().getY(), 1.5707964f, 1e-5f);
    // The fixture owns the NPC and the core is local, so the NPC is taken out before the core is
    // destroyed, and the global pointer is cleared before it would dangle.
    core.remove(&npc);
    FMGlobal::unsetCharacterCore();
}

TEST_F(NpcTest, ABlockedNpcWaitsAndWalksOnWhenItMovesAgain) {
    FMNpc& npc = makeNpc(&m_entry);
    // Starts on the walking motion, so the change to motion 0 below is a real switch and not the
    // state the NPC began in.
    npc.setMotion(11, 3, 0.0f, true, true);
    m_brain.step = Vector3(0.0f, 0.0f, 0.0f);
    runCharacterFrame(npc, 0.1f);
    EXPECT_EQ(npc.getMotionTag(), 0) << "no position change: the wait motion";
    EXPECT_FLOAT_EQ(m_model.m_motion.blendDuration(), FMNpc::kWaitBlend);

    // A step of 5 changes the position within the frame, which brings back the brain's motion 11
    // with variation 3. The two directions use different blend constants, so each is checked after
    // its own switch.
    m_brain.step = Vector3(5.0f, 0.0f, 0.0f);
    runCharacterFrame(npc, 0.1f);
    EXPECT_EQ(npc.getMotionTag(), 11) << "an NPC without a collision body walks on too";
    EXPECT_EQ(npc.getMotionVariation(), 3);
    EXPECT_FLOAT_EQ(m_model.m_motion.blendDuration(), FMNpc::kWalkBlend);

    // An NPC that does not want to move keeps what it plays.
    m_brain.wantsMove = false;
    // The position stands still again, as in the first frame, but without the wish to move that no
    // longer forces the wait motion.
    m_brain.step = Vector3(0.0f, 0.0f, 0.0f);
    runCharacterFrame(npc, 0.1f);
    EXPECT_EQ(npc.getMotionTag(), 11);
}

TEST_F(NpcTest, AWalkingNpcStaysVisibleBeyondTheDrawDistance) {
    FMNpc& npc = makeNpc(&m_entry);
    const Vector3 farEye(0.0f, 0.0f, 5000.0f);
    // The limit is passed squared: 1000 * 1000 is a distance of 1000, and the eye is 5000 down the
    // z axis. A comparison by distance would hide this NPC, so staying in view shows that walking
    // overrides it.
    npc.updateVisibility(0.01f, farEye, 1000.0f * 1000.0f);
    EXPECT_TRUE(npc.isInView());
    EXPECT_EQ(npc.getFadeState(), FADE_STATE_UNDECIDED);
    // The eye and limit stay the same, so the brain's answer is the one thing that can change the
    // fade state.
    m_brain.wantsMove = false;
    npc.updateVisibility(0.01f, farEye, 1000.0f * 1000.0f);
    EXPECT_EQ(npc.getFadeState(), FADE_STATE_FAR_HIDDEN) << "a standing NPC fades by distance";
}

TEST_F(NpcTest, TheGroundProbeSeesTheTerrainOnlyWhileTheNpcWalks) {
    TerrainSurroundings terrain;
    FMFieldSurroundings::set(&terrain);
    FMNpc& npc = makeNpc(&m_entry);
    // Starts at 50 and points straight down, so it meets the terrain at 7.
    const ambrix::AXCollisionRay down{Vector3(0.0f, 50.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f)};
    ambrix::AXCollisionHit hit;
    ASSERT_TRUE(npc.castRay(down, hit));
    EXPECT_EQ(hit.hit, 1);
    EXPECT_EQ(hit.position.getY(), 7.0f);
    m_brain.wantsMove = false;
    // The hit record from the successful cast is reused on purpose: its flag was 1, so reading 0
    // afterwards shows that a miss clears it.
    EXPECT_FALSE(npc.castRay(down, hit));
    EXPECT_EQ(hit.hit, 0);
}

TEST_F(NpcTest, AnNpcWithoutAPartsRowWearsTheFirstPartOfEachGroup) {
    // Eleven parts, 0 to 10, all switched on beforehand. Of the grouped parts the first stays on,
    // 0, 5 and 8, and the others, 1, 6, 7, 9 and 10, must be switched off by the set-up.
    m_model.m_subModels.resize(11);
    for (ambrix::SubModelEntry& entry : m_model.m_subModels)
        entry.enabled = true;
    FMNpc& npc = makeNpc(&m_entry);
    npc.attachToScene(true);
    std::vector<int32_t> shown;
    for (int32_t i = 0; i < 11; ++i)
        if (m_model.isSubModelEnabled(i))
            shown.push_back(i);
    // Parts 2, 3 and 4 belong to no group and stay as they were.
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 2, 3, 4, 5, 8}));
    EXPECT_TRUE(m_model.getChildCharas().empty()) << "no glasses";
}

TEST_F(NpcTest, AnNpcBuiltWhileTheBatchFlagIsUpMarksItselfUnlessItsIdIsZero) {
    struct Case {
        bool flag;
        int32_t charaId;
        bool marked;
    };
    // The four cases cover both flag values with a zero and a nonzero id; the mark needs the flag
    // up and a nonzero id together.
    const Case cases[] = {{false, kWalkerId, false}, {true, kWalkerId, true}, {true, 0, false}, {false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " id " << c.charaId);
        // The flag is global, so it is lowered right after the constructor and does not reach the
        // next case or another test.
        FieldTransition::setNpcBatchFlag(c.flag);
        FMNpc npc(c.charaId, 47, BRAIN_MODE_NPC, kNpcTestMap, -1, -1, &m_entry, false);
        FieldTransition::setNpcBatchFlag(false);
        // Read at construction only: the flag is down again here.
        EXPECT_EQ(npc.wasBuiltInBatch(), c.marked);
    }
}

// The parts configuration read from a small document.
class NpcPartsTest : public testsupport::MountedRootTest {
protected:
    // The base set-up runs first because the file access is installed on top of the root it
    // mounts; TearDown undoes the two in the opposite order.
    void SetUp() override {
        MountedRootTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
    }
    void TearDown() override {
        uninstallDataFileSystemAccess();
        // The configuration is a singleton, so without this the next test would find the rows
        // loaded here.
        FMDataNpcPartsConfigXml::destroyInstance();
        MountedRootTest::TearDown();
    }
    // Writes the rows as the English configuration file and loads it at once. The first six
    // characters of kFile are cut off and replaced by the host folder, so a change to that
    // constant's prefix must be matched here. A row has no id of its own: its place in the
    // document, counted from 0, is what partsConfig names.
    void writeParts(const std::string& rows) {
        writeHostFile("Saves_EN/" + std::string(FMDataNpcPartsConfigXml::kFile).substr(6),
                      "<?xml version=\"1.0\"?>\n<root>\n" + rows + "</root>\n");
        ASSERT_TRUE(FMDataNpcPartsConfigXml::getInstance()->load());
    }
};

TEST_F(NpcPartsTest, ThePartsConfigurationSwitchesSkirtShoesAndRibbon) {
    // The third row leaves out skirt and attach_glasses, which covers missing attributes: the test
    // expects part 0 for the skirt and no glasses.
    writeParts("<r skirt=\"1\" shoes=\"3\" ribbon=\"2\" attach_glasses=\"0\"/>\n"
               "<r skirt=\"0\" shoes=\"-1\" ribbon=\"7\" attach_glasses=\"6\"/>\n"
               "<r shoes=\"1\" ribbon=\"1\"/>\n");
    struct Case {
        int32_t row;
        std::vector<int32_t> shown;
    };
    // The parts divide into skirt 0 and 1, shoes 5 to 7 and ribbon 8 to 10. In row 0, skirt 1
    // shows part 1 and ribbon 2 shows part 10; in row 2, shoes 1 shows part 6 and ribbon 1 shows
    // part 9. Parts 2 to 4 appear in each case because no attribute controls them.
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 7, 10}},  // shoes 3: parts 5 and 7
        {1, {0, 2, 3, 4, 8}},         // shoes -1: none; an unknown ribbon: part 8
        {2, {0, 2, 3, 4, 6, 9}},
    };
    // This fixture does not look after the NPC records, so the test clears them here and again at
    // its end.
    FMDataNpcXml::destroyInstance();
    FMDataNpcXml& npc = *FMDataNpcXml::getInstance();
    FMDataNpcMarker marker;
    marker.markerId = 0;
    npc.getMarkerData(kNpcTestMap)[0] = marker;
    FMDataNpcMgr mgr(npcAlwaysInputs());
    for (const Case& c : cases) {
        FMDataNpcPeople people;
        people.peopleId = 0;
        people.partsConfig = c.row;
        // Person 0 is replaced in each round, and setFieldMap runs again so that the manager works
        // from the new row number.
        npc.getPeopleData(kNpcTestMap)[0] = people;
        ASSERT_TRUE(mgr.setFieldMap(kNpcTestMap));
        FMDataNpcOutput entry;
        entry.markerId = 0;
        entry.peopleId = 0;
        Chara model(-1, 0);
        model.m_subModels.resize(11);
        FMNpc character(kWalkerId, 47, BRAIN_MODE_NPC, kNpcTestMap, -1, -1, &entry, false);
        character.setModel(&model);
        character.attachToScene(true);
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < 11; ++i)
            if (model.isSubModelEnabled(i))
                shown.push_back(i);
        EXPECT_EQ(shown, c.shown) << "row " << c.row;
        EXPECT_TRUE(model.getChildCharas().empty()) << "glasses 0 and 6 attach nothing";
        // Detaches the local model while both objects still exist.
        character.setModel(nullptr);
    }
    FMDataNpcXml::destroyInstance();
}

TEST_F(NpcPartsTest, GlassesHangOnceHoweverOftenTheNpcIsSetUp) {
    // The value counts from 1: 2 gives the character kFirstGlasses + 1, and 0 means none.
    writeParts("<r attach_glasses=\"2\"/>\n");
    FMDataNpcXml::destroyInstance();
    FMDataNpcXml& npc = *FMDataNpcXml::getInstance();
    FMDataNpcPeople people;
    people.peopleId = 0;
    people.partsConfig = 0;
    npc.getPeopleData(kNpcTestMap)[0] = people;
    FMDataNpcMgr mgr(npcAlwaysInputs());
    ASSERT_TRUE(mgr.setFieldMap(kNpcTestMap));
    FMDataNpcOutput entry;
    entry.peopleId = 0;
    Chara model(-1, 0);
    FMNpc character(kWalkerId, 47, BRAIN_MODE_NPC, kNpcTestMap, -1, -1, &entry, false);
    character.setModel(&model);
    character.attachToScene(true);
    // The second set-up is the point of the test: it must find the glasses already hanging and not
    // add a second child.
    character.attachToScene(true);
    ASSERT_EQ(model.getChildCharas().size(), 1u);
    EXPECT_EQ(model.getChildCharas()[0]->getCharaId(), FMNpc::kFirstGlasses + 1);
    // The child is released through the NPC while it still holds the model, and the model is
    // detached after that.
    character.releaseChildModels();
    character.setModel(nullptr);
    FMDataNpcXml::destroyInstance();
}

TEST_F(NpcTest, TheTalkIconShowsWhileTheTalkMessageHasText) {
    FMDataNpcMessage message;
    message.messageId = 3;
    // Any value other than -1 would do for this test; further down -1 stands for a message without
    // text.
    message.firstMessage = 77;
    FMDataNpcXml::getInstance()->getMessageData(kNpcTestMap)[3] = message;
    // The fixture's setFieldMap ran before this message existed, so the map is set again.
    ASSERT_TRUE(m_mgr->setFieldMap(kNpcTestMap));
    FMAdvertiseCore advertise(nullptr);
    FMGlobal::setAdvertiseCore(&advertise);
    // Set before makeNpc, because the NPC copies the entry when it is constructed and would not
    // see a later change.
    m_entry.messageId = 3;
    FMNpc& npc = makeNpc(&m_entry);
    // getFieldId returns a reference, so this assigns the id under which the icon is looked up
    // below.
    m_model.getFieldId() = 12;
    EXPECT_TRUE(npc.updateTalkIcon(false));
    FMIconEmotion* icon = advertise.findCharacterIcon(12);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getTarget(), &npc);

    // The message loses its text: the core's refresh closes the icon.
    FMDataNpcXml::getInstance()->getMessageData(kNpcTestMap)[3].firstMessage = -1;
    // Run again after the text was removed, so that the refresh works from the changed message.
    ASSERT_TRUE(m_mgr->setFieldMap(kNpcTestMap));
    FMCharacterCore core;
    FieldProbe::addNpc(core, &npc);
    core.refreshTalkIcons();
    EXPECT_EQ(icon->getTarget(), &npc) << "it closes over the NPC, which stays";
    EXPECT_TRUE(icon->isFinished()) << "closed, with no layout animation left to play";
    // The core and the advertise core are locals while the NPC belongs to the fixture, so the
    // links between them are cut before the locals go.
    core.remove(&npc);
    npc.setModel(nullptr);
    FMGlobal::unsetAdvertiseCore();
}

TEST(NpcCoreTest, TheCoreMakesNpcsByDefault) {
    // Kept alive for the whole test, since createNpc builds a character that needs the field's
    // brains.
    const fieldtest::FieldBrains brains;
    FMCharacterCore core;
    // No placement entry is passed, so the position comes from the argument and is expected back
    // as the stored position.
    FMICharacter* npc = core.createNpc(kWalkerId, kNpcTestMap, -1, 0, nullptr, Vector3(10.0f, 0.0f, 0.0f), true);
    ASSERT_NE(dynamic_cast<FMNpc*>(npc), nullptr);
    EXPECT_EQ(npc->getBrainMode(), BRAIN_MODE_NPC);
    EXPECT_EQ(npc->getStoredPosition().getX(), 10.0f);
    EXPECT_EQ(core.findNpcByCharaId(kWalkerId), npc);
    // This NPC was made by the core, so it is dropped through the core and not deleted by the
    // test.
    core.removeAllNpcs();
}

// ---- model resources around an overlay ----

// Counts how often the NPC is set up in the scene.
class SetUpCountingNpc final : public FMNpc {
public:
    SetUpCountingNpc() : FMNpc(kWalkerId, -1, BRAIN_MODE_NPC, kNpcTestMap, -1, -1, nullptr, false) {}
    // Counts the call and then runs the real set-up, so the NPC behaves as an ordinary one.
    void attachToScene(bool keepColour) override {
        ++setUps;
        FMNpc::attachToScene(keepColour);
    }
    int setUps = 0;
};

// Takes the place of the character creation function and ignores the scene and the other
// arguments, which leaves a Chara with its ids and no loaded model. The caller gets a raw pointer;
// the tests release it with destroyChara.
Chara* buildBareNpcChara(int32_t, int32_t charaId, int32_t baseId, vxgl::CScene*, int32_t, bool) {
    return new Chara(charaId, baseId);
}

using NpcResourceTest = charatest::CharaFixtureTest;

TEST_F(NpcResourceTest, UnloadingOutsideAnEventDoesNotSetTheModelUpAgain) {
    // One entry for each id from 0 to 200, so that kWalkerId itself lies inside the table.
    charatest::CharaTableSet set;
    for (int32_t id = 0; id <= kWalkerId; ++id)
        set.chara("", baseTag(id));
    load(set);
    // Has to be in place before createChara, which builds the character through it.
    setCharaCreateFunction(&buildBareNpcChara);
    // An NPC of the registry's NPC list, as the field's NPCs are.
    Chara* model = createChara(kWalkerId, nullptr);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(isCharaRegistered(model->getCharaId()));
    // The camera the field runs on every map, with no event.
    FMFieldCamera camera;
    ASSERT_TRUE(camera.create());
    camera.setControllerType(CAMERA_C_FIELDMAP);
    ASSERT_NE(camera.getFieldMapController(), nullptr);
    FMGlobal::setFieldCamera(&camera);
    {
        SetUpCountingNpc npc;
        npc.setModel(model);
        // A limit of -1 keeps the NPC shown even at a distance of 500. Reaching the shown state
        // first matters, because the unload is recognised below by the state falling back to
        // undecided.
        npc.updateVisibility(0.01f, Vector3(0.0f, 0.0f, 500.0f), -1.0f);
        ASSERT_EQ(npc.getFadeState(), FADE_STATE_SHOWN);
        npc.unloadModelResources();
        EXPECT_EQ(npc.getFadeState(), FADE_STATE_UNDECIDED) << "the unload ran";
        // A count of 0 would also result from an unload that returned early, so it means something
        // only together with the fade state checked before it.
        EXPECT_EQ(npc.setUps, 0);
        npc.setModel(nullptr);
    }
    // The NPC's scope has closed by now, so the camera and then the model can go without an NPC
    // still using them.
    FMGlobal::unsetFieldCamera();
    destroyChara(model);
}

// An overlay's unload resets the model: the carried object, the action's effects, the running
// curves, the motion and the look go, and the NPC's script state starts again; the NPC keeps
// its place, and the reload dresses it again from its people record.
TEST_F(NpcResourceTest, AnNpcWhoseIdARegisteredCharacterHoldsIsNotMarkedInABatch) {
    charatest::CharaTableSet set;
    for (int32_t id = 0; id <= kWalkerId; ++id)
        set.chara("", baseTag(id));
    load(set);
    setCharaCreateFunction(&buildBareNpcChara);
    Chara* model = createChara(kWalkerId, nullptr);
    ASSERT_NE(model, nullptr);
    // Id 300 lies beyond the table and was never created, so it is the unregistered counterpart to
    // 200.
    constexpr int32_t kUnregisteredId = kWalkerId + 100;
    ASSERT_TRUE(isCharaRegistered(kWalkerId));
    ASSERT_FALSE(isCharaRegistered(kUnregisteredId));
    FieldTransition::setNpcBatchFlag(true);
    // Both NPCs are built under the same raised flag and differ in the id alone. Id 200 is marked
    // in the earlier batch test, where no such character is registered, and is left unmarked here
    // because one is.
    const FMNpc registered(kWalkerId, 47, BRAIN_MODE_NPC, kNpcTestMap, -1, -1, nullptr, false);
    const FMNpc other(kUnregisteredId, 47, BRAIN_MODE_NPC, kNpcTestMap, -1, -1, nullptr, false);
    FieldTransition::setNpcBatchFlag(false);
    EXPECT_FALSE(registered.wasBuiltInBatch());
    EXPECT_TRUE(other.wasBuiltInBatch());
    destroyChara(model);
}

TEST_F(NpcResourceTest, AnOverlayResetsTheModelAndTheReloadDressesItAgain) {
    // Lies inside the table of 0 to 200, so the carried character can be created.
    constexpr int32_t kCarried = 150;
    charatest::CharaTableSet set;
    for (int32_t id = 0; id <= kWalkerId; ++id)
        set.chara("", baseTag(id));
    load(set);
    setCharaCreateFunction(&buildBareNpcChara);
    FMDataNpcXml::destroyInstance();
    FMDataNpcPeople people;
    people.peopleId = 0;
    people.attachChara = kCarried;
    people.attachOid = "SK_Hand";
    people.rigor = true;
    FMDataNpcXml::getInstance()->getPeopleData(kNpcTestMap)[0] = people;
    FMDataNpcMgr mgr(npcAlwaysInputs());
    ASSERT_TRUE(mgr.setFieldMap(kNpcTestMap));
    FMDataNpcOutput entry;
    entry.peopleId = 0;
    // No marker is named, so the position set below is not replaced by a marker's when the model
    // is reloaded.
    entry.markerId = -1;
    Chara* model = createChara(kWalkerId, nullptr);
    ASSERT_NE(model, nullptr);
    {
        FMNpc npc(kWalkerId, -1, BRAIN_MODE_NPC, kNpcTestMap, -1, -1, &entry, false);
        WalkerBrain brain;
        npc.setModel(model);
        FieldProbe::setBrain(npc, &brain);
        npc.attachToScene(true);
        npc.onModelLoaded();
        ASSERT_EQ(model->getChildCharas().size(), 1u);
        EXPECT_TRUE(model->isFixed()) << "the people record's fixed byte reaches the model";
        // From here to the unload, each thing the unload must clear is given a value other than
        // its reset state, so that the checks cannot pass on a model that was untouched. The
        // position is set as well, as the one thing that must survive.
        npc.setPosition(Vector3(300.0f, 0.0f, -40.0f));
        brain.setState(3);
        model->addTimelineEffect(9);
        model->setRotCurve(Vector3(0.0f, 1.0f, 0.0f), 2.0f, 0);
        model->setLookAngles(Vector3(0.0f, 0.5f, 0.0f));
        model->getNodeTransforms().setTranslation(2, Vector3(1.0f, 0.0f, 0.0f));

        npc.unloadModelResources();
        EXPECT_EQ(brain.getState(), 0);
        EXPECT_TRUE(model->getChildCharas().empty());
        EXPECT_TRUE(model->getTimelineEffects().empty());
        EXPECT_FALSE(model->isRotCurvePlaying());
        EXPECT_FALSE(model->isLookActive());
        EXPECT_FALSE(model->isFixed());
        EXPECT_FALSE(model->isSetupDone());
        EXPECT_TRUE(model->getNodeTransforms().empty());
        EXPECT_EQ(model->getPosition().getX(), 300.0f) << "the NPC stays where it stood";
        EXPECT_EQ(model->getPosition().getZ(), -40.0f);

        // The people record is the source for what returns: the carried character 150 and the
        // fixed state. The effects and curves set by hand above are not in it.
        npc.reloadModelResources();
        EXPECT_TRUE(model->isSetupDone());
        ASSERT_EQ(model->getChildCharas().size(), 1u) << "carried again";
        EXPECT_EQ(model->getChildCharas()[0]->getCharaId(), kCarried);
        EXPECT_TRUE(model->isFixed());
        EXPECT_EQ(npc.getMotionTag(), 0);
        // Children first, then the model link, and the model itself after the NPC's scope has
        // ended.
        npc.releaseChildModels();
        npc.setModel(nullptr);
    }
    destroyChara(model);
    FMDataNpcXml::destroyInstance();
}

} // namespace
