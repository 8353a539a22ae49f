// The framework character: container extras, sub-model switches, motions, swing and cloth.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ModelFileWriter.h"
#include "ModelTestSupport.h"
#include "ShapeFileWriter.h"
#include "SwingFileWriter.h"
#include "ambrix/model/AXCharacterBase.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/field/FieldWindSource.h"
#include "ambrix/resource/AXResourceSwg.h"
#include "vxgl/cloth/ClothObject.h"
#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ShapeData.h"

using ambrix::AXCharacterBase;
using modeltest::cacheContainer;
using modeltest::cacheEntry;

namespace {

// The simple model with a record in the first (cloth) and fifth (skinned) lists, both on the root
// node (id 100). (The model objects draw on a clone of the data, which leaves Cloth2 records out.)
vxgl::CModelData* clothModel() {
    // The builder is made on the first call and never deleted, so every model of the run gets its
    // records from the same one, and nothing install() keeps from it can go stale.
    static clothtest::ClothModelBuilder* records = [] {
        auto* builder = new clothtest::ClothModelBuilder();
        // The tests reach this record as getObject(0, 0) and the skinned one below as getObject(4,
        // 0), so adding or reordering records here shifts what they read.
        builder->addCloth(100, 2);
        builder->addSkinned(100, {101});
        return builder;
    }();
    vxgl::CModelData* model = vxgl::CModelData::create(modeltest::simpleDesc());
    records->install(model);
    return model;
}

// The reset a step served leaves the root just captured.
bool justReset(const vxgl::CClothBaseObject* object) {
    // Meaningful only right after a step: one ordinary step later the flag is gone, which is how
    // the tests tell a fresh reset from an old one.
    return (object->getFlags() & vxgl::CClothBaseObject::kRootCaptured) != 0;
}

// One tip swing (solver type 4) on node 101, whose noise phase counts its simulated steps (a step
// that only places the tip at rest leaves it).
ambrix::AXResourceSwg* swingResource() {
    modelfile::SwingFile file;
    vxgl::S_SWING_RECORD record = modelfile::swingRecord(7, 101, 4);
    record.stiffness = 10;
    // The downward pull gives a simulated tip a negative y velocity, while a step that places the
    // tip leaves exactly 0. The tests read the kind of step from that sign.
    record.gravity = -10;
    record.noiseRate = 1.0f;
    file.records = {record};
    const std::vector<uint8_t> bytes = modelfile::writeSwingFile(file);
    // The stream reads out of the local byte vector, so the resource has to be created before this
    // function returns.
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return ambrix::createResourceSwg(&stream, bytes.size(), nullptr);
}

// Needs a loaded character with a swing resource, as m_swing is not checked for null. The
// reference points into the character's controller and must not be used after releaseResources().
const vxgl::CSwingStd& onlySwing(const AXCharacterBase& character) { return character.m_swing->swings[0]; }

// Loads characters from in-memory containers and gives short access to their cloth sets.
// mainCloth() and subCloth() need a character that has been loaded.
class CharacterBaseTest : public modeltest::ModelTest {
protected:
    // Loads the character from a container of a main model, a default sub-model and the extras.
    void loadCharacter(AXCharacterBase& character, const std::string& prefix,
                       std::vector<ambrix::AXResourceHandle*> extras) {
        // The body becomes the main model, hair_default sub-model 0 and coat sub-model 1. The
        // prefix keeps the cache names apart when one test holds two characters, as with "a_" and
        // "b_".
        std::vector<ambrix::AXResourceHandle*> entries = {
            cacheEntry(prefix + "body.g1m", clothModel()),
            cacheEntry(prefix + "hair_default.g1m", clothModel()),
            cacheEntry(prefix + "coat.g1m", clothModel()),
        };
        entries.insert(entries.end(), extras.begin(), extras.end());
        ambrix::ModelResourceRequest request;
        request.container = cacheContainer(prefix + "chara.ambrix", entries);
        // The request has to be set first, since isLoaded() and load() both work on what it names.
        character.setModelRequest(request);
        // A failed ASSERT leaves only this helper, not the calling test, which runs on with a
        // character that is not loaded. Tests that go on to use m_swing can therefore still check
        // it themselves.
        ASSERT_TRUE(character.isLoaded());
        ASSERT_TRUE(character.load(nullptr));
    }
    static vxgl::ClothObjectSet* mainCloth(AXCharacterBase& character) {
        return character.getCurrentModelObject()->getClothObjectSet();
    }
    // The index is not checked: 0 is the default sub-model and 1 the coat.
    static vxgl::ClothObjectSet* subCloth(AXCharacterBase& character, size_t i) {
        return character.m_subModels[i].object->getClothObjectSet();
    }
};

// Motions 1 to 4, each a pose of the root node (bone id 100).
class LoadedMotions {
public:
    // The controller receives plain pointers to data owned by this object, so the object must stay
    // alive for as long as the controller plays one of its motions.
    explicit LoadedMotions(ambrix::MotionController& controller) {
        for (int32_t id = 1; id <= 4; ++id) {
            // The x translation equals the motion id, so the root's position tells which motion
            // was applied. With a single key per track the pose is the same at every time.
            vxgl::CMotionData::Key key{0.0f, Vector4(1, 1, 1, 0), Quaternion(0, 0, 0, 1),
                                       Vector4(float(id), 0, 0, 1)};
            m_data.push_back(std::make_unique<vxgl::CMotionData>(
                10.0f, std::vector<vxgl::CMotionData::Track>{{100, {key}}}));
            ambrix::MotionEntry entry;
            entry.id = id;
            entry.motionData = m_data.back().get();
            controller.addMotion(entry);
        }
    }

private:
    // Growing the vector moves the owning pointers but not the motions behind them, so the
    // addresses already given to the controller stay valid while later motions are added.
    std::vector<std::unique_ptr<vxgl::CMotionData>> m_data;
};

} // namespace

TEST_F(CharacterBaseTest, ContainerExtrasGoByTheFirstMatchingNameTest) {
    // Kept as a raw pointer so that the character's m_binary can be compared with this very object
    // after the load.
    auto* binary = new restest::BytesResource("bin", {1, 2, 3});
    modelfile::ShapeFile shapeFile;
    shapeFile.parts.resize(3); // three parts without targets
    const std::vector<uint8_t> shapeBytes = modelfile::writeShapeFile(shapeFile);
    vxgl::CByteArrayInputStream shapeStream;
    shapeStream.setBuffer(shapeBytes.data(), 0, shapeBytes.size());
    vxgl::CShapeData* shape = vxgl::CShapeData::createShapeData(shapeStream, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(shape, nullptr);
    AXCharacterBase character;
    // The first extra's name holds both ".bin" and ".g1h", so it shows which of the two decides.
    // If ".g1h" were tested first, these raw bytes would be taken for the shape.
    loadCharacter(character, "a_",
                  {cacheEntry("a_body.bin.g1h", binary), cacheEntry("a_face.g1h", shape),
                   cacheEntry("a_hair.swg", swingResource())});
    EXPECT_EQ(character.m_binary, binary) << "\".bin\" is tested first";
    EXPECT_EQ(character.m_shape, shape);
    // The shape goes to sub-model 0 (the default one) and its model data; one weight per shape.
    ASSERT_EQ(character.m_subModels.size(), 2u);
    EXPECT_EQ(character.m_subModels[0].object->getShapeData(), shape);
    ASSERT_NE(character.m_subModels[0].object->getModelData()->getShapeTable(), nullptr);
    EXPECT_EQ(character.m_subModels[0].object->getModelData()->getShapeTable()->getShapeCount(), 3u);
    // The motion controller gets one slot for each of the three parts written to the shape file
    // above, targets or not.
    EXPECT_EQ(character.m_motion.facePartSlots().size(), 3u);
    ASSERT_NE(character.m_swing, nullptr);
    ASSERT_EQ(character.m_swing->count, 1);
    // The swing is bound to the main model's object, not to the sub-model whose name also contains
    // "hair".
    EXPECT_EQ(onlySwing(character).getModelObject(), character.getCurrentModelObject());

    // A container without extras is a valid one: the load succeeds, the pointers stay null and no
    // face slots are made.
    AXCharacterBase plain;
    loadCharacter(plain, "b_", {});
    EXPECT_EQ(plain.m_shape, nullptr);
    EXPECT_EQ(plain.m_swing, nullptr);
    EXPECT_TRUE(plain.m_motion.facePartSlots().empty());
    EXPECT_EQ(plain.m_subModels[0].object->getShapeData(), nullptr);
}

TEST_F(CharacterBaseTest, SharedModelCallsWaitForTheCharacterBaseLock) {
    SpinLock& lock = ambrix::getCharacterBaseLock();
    EXPECT_EQ(lock.getSpinCount(), 1000);
    EXPECT_EQ(lock.getSleepMilliseconds(), 0);
    EXPECT_FALSE(lock.isLocked());

    // Another user holds the lock: the load goes as far as the swing controller and waits there.
    AXCharacterBase character;
    // The swing entry is what makes the load need the lock. loadCharacter() is not used, because
    // load() has to run on a second thread while this one holds the lock.
    std::vector<ambrix::AXResourceHandle*> entries = {cacheEntry("k_body.g1m", clothModel()),
                                                      cacheEntry("k_hair.swg", swingResource())};
    ambrix::ModelResourceRequest request;
    request.container = cacheContainer("k_chara.ambrix", entries);
    character.setModelRequest(request);
    ASSERT_TRUE(character.isLoaded());
    lock.lock();
    // Atomic because this thread reads it while the loader may be writing it.
    std::atomic<bool> done{false};
    std::thread loader([&] {
        character.load(nullptr);
        done = true;
    });
    // Time for the loader to reach the lock. On a slow machine it may not get that far, but both
    // checks below hold then as well, so the delay cannot cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    EXPECT_EQ(character.m_swing, nullptr);
    lock.unlock();
    // Joining before the checks makes the loader's writes to the character visible to this thread.
    loader.join();
    EXPECT_TRUE(done.load());
    EXPECT_NE(character.m_swing, nullptr);
    EXPECT_FALSE(lock.isLocked()) << "the load gives the lock back";

    // Releasing the character takes it too, around the swing controller's destruction.
    lock.lock();
    std::thread releaser([&] { character.releaseResources(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The releaser is still waiting for the lock, so the controller has not been destroyed yet. It
    // goes only after unlock(), which the check behind the join confirms.
    EXPECT_NE(character.m_swing, nullptr);
    lock.unlock();
    releaser.join();
    EXPECT_EQ(character.m_swing, nullptr);
}

TEST_F(CharacterBaseTest, SubModelsAreFoundByTextAndSwitchedWithinRange) {
    AXCharacterBase character;
    loadCharacter(character, "c_", {});
    // Null gives -1, just as a text that no name contains. "coat" is only a part of "c_coat.g1m"
    // and is enough to find sub-model 1.
    EXPECT_EQ(character.findSubModel(nullptr), -1);
    EXPECT_EQ(character.findSubModel(""), 0);
    EXPECT_EQ(character.findSubModel("coat"), 1);
    EXPECT_EQ(character.findSubModel("cape"), -1);

    // With a text the call switches the matching sub-model. With null, as further down, the switch
    // concerns the character's own m_drawEnabled.
    character.setVisible(false, "coat");
    EXPECT_FALSE(character.isSubModelEnabled(1));
    character.setSubModelVisibleIfShown(true, 1);
    EXPECT_FALSE(character.isSubModelEnabled(1)) << "only a shown sub-model is switched";
    // Only indices 0 and 1 exist. Switching any other index does nothing, and asking for its state
    // gives false instead of reading outside the list.
    character.setSubModelVisible(true, 5);
    character.setSubModelVisible(true, -1);
    EXPECT_FALSE(character.isSubModelEnabled(5));
    EXPECT_FALSE(character.isSubModelEnabled(-1));

    character.setVisibleIfShown(true, nullptr);
    EXPECT_TRUE(character.m_drawEnabled);
    // Once the flag is off, the IfShown call must leave it off, although it is asked to show the
    // character.
    character.m_drawEnabled = false;
    character.setVisibleIfShown(true, nullptr);
    EXPECT_FALSE(character.m_drawEnabled);

    // findNodeMatrix() takes a node id and getNodeWorldMatrix() an index. The model's nodes have
    // the ids 100 and 101, so index 2 is one past the last.
    EXPECT_NE(character.findNodeMatrix(101), nullptr);
    EXPECT_EQ(character.findNodeMatrix(999), nullptr);
    EXPECT_EQ(character.getNodeWorldMatrix(2), nullptr);
    EXPECT_TRUE(character.isBoneCountWithinLimit());
}

TEST_F(CharacterBaseTest, AnEarlyBlendKeepsItsSource) {
    AXCharacterBase character;
    loadCharacter(character, "d_", {});
    // Declared after the character and so destroyed before it, which is why the character must
    // have let go of the motions by the end of the test.
    LoadedMotions motions(character.m_motion);
    character.playMotion(1, 0.0f, 0.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(character.getMotionNo(), 1);
    // The second argument is the blend time. The motion playing so far, 1, becomes the source of
    // the blend into 2.
    character.playMotion(2, 1.0f, 0.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(character.m_motion.previous().id, 1);
    EXPECT_TRUE(character.advanceMotion(0.2f));
    EXPECT_EQ(character.m_lastDt, 0.2f);
    // Motion 2 is dropped here without ever becoming a source: the blend into 3 starts from motion
    // 1 again.
    character.playMotion(3, 1.0f, 0.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(character.m_motion.previous().id, 1) << "0.2 of 1 s done: the source stays";
    // After another 0.4 s the blend into 3 has come far enough for motion 3 to be the source when
    // 4 is started.
    character.advanceMotion(0.4f);
    character.playMotion(4, 1.0f, 0.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(character.m_motion.previous().id, 3);
    character.playMotion(2, 0.0f, 0.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(character.m_motion.previous().id, -1) << "no blend clears the source";

    // The pose reaches the model object: motion 2 puts node 0 at x = 2.
    character.animateIfActive(0.016f);
    character.updateIfActive();
    // The last playMotion() had no blend time, so x is motion 2's own value and not a mix with the
    // 4 of the motion before it.
    EXPECT_NEAR(character.getNodeWorldMatrix(0)->translation()[0], 2.0f, 1e-5f);
    // Drops the current motion while its data still exists, as the motions object is destroyed
    // before the character.
    character.unlinkCharacter();
    EXPECT_EQ(character.m_motion.current().id, -1);
}

TEST_F(CharacterBaseTest, ATimedRequestWarmsTheSwingUpAndResetsSwingAndCloth) {
    AXCharacterBase character;
    loadCharacter(character, "e_", {cacheEntry("e_hair.swg", swingResource())});
    ASSERT_NE(character.m_swing, nullptr);
    ASSERT_EQ(character.m_swing->count, 1);
    const vxgl::CSwingStd& swing = onlySwing(character);
    // Set by hand in place of advancing a motion: the swing and cloth updates take their frame
    // time from this field.
    character.m_lastDt = 0.02f;
    // One request serves both updates: the swing is warmed up and reset by updateSwing(), while
    // the reset stays pending for the cloth.
    character.setTimedRequest(2, 0.75f);

    // updateSwing() leaves m_resetPending set and updateCloth() clears it, so within a frame the
    // swing has to be updated first.
    character.updateSwing(nullptr);
    // 0.5 s in steps of 0.01: the first only places the tip (the reset), 49 simulate; then the
    // frame's own step with a reset, which places the tip again.
    EXPECT_EQ(swing.param().noisePhase, 49u);
    EXPECT_FALSE(swing.isFirstFrame());
    EXPECT_EQ(swing.getVelocity().y(), 0.0f) << "the reset step clears the velocity";
    EXPECT_FALSE(character.m_swingWarmUpPending);
    EXPECT_TRUE(character.m_resetPending) << "the cloth update consumes it";

    vxgl::CClothBaseObject* cloth = mainCloth(character)->getObject(0, 0);
    // The cloth is stepped directly until its initial reset is over. Otherwise the reset seen
    // after updateCloth() could be the one every new object starts with.
    cloth->requestRootRebase(0.0f); // the first steps: reset, then an ordinary step
    cloth->stepFrame(0.02f, nullptr);
    cloth->stepFrame(0.02f, nullptr);
    ASSERT_FALSE(justReset(cloth));
    // This only marks the object: the scale and the flag are stored now, and the reset itself
    // waits for the next step, which also clears the flag.
    character.resetClothTimed2(0.75f);
    EXPECT_EQ(cloth->getPrerollScale(), 0.75f);
    EXPECT_NE(cloth->getFlags() & vxgl::CClothBaseObject::kResetWithPreroll, 0u);
    character.updateCloth(nullptr);
    EXPECT_FALSE(character.m_resetPending);
    EXPECT_TRUE(justReset(cloth)) << "the frame's step served the reset with pre-roll";
    EXPECT_EQ(cloth->getFlags() & vxgl::CClothBaseObject::kResetWithPreroll, 0u);

    // Warm-up and reset are both used up, so this call takes a single step and the phase goes from
    // 49 to 50.
    character.updateSwing(nullptr);
    EXPECT_EQ(swing.param().noisePhase, 50u) << "a plain step simulates";
    EXPECT_LT(swing.getVelocity().y(), 0.0f) << "gravity pulls the tip down";
}

TEST_F(CharacterBaseTest, AFrameWithoutTimeStepsSwingAndClothByAThousandthWithAReset) {
    AXCharacterBase character;
    loadCharacter(character, "f_", {cacheEntry("f_hair.swg", swingResource())});
    const vxgl::CSwingStd& swing = onlySwing(character);
    character.m_lastDt = 0.02f;
    character.updateSwing(nullptr); // the first step places the tip
    // The second step is the first to simulate: the phase becomes 1 and gravity gives the tip a
    // velocity for the reset below to clear.
    character.updateSwing(nullptr);
    ASSERT_NE(swing.getVelocity().y(), 0.0f);
    character.m_lastDt = 0.0f;
    character.m_resetKind = 1;
    character.updateSwing(nullptr);
    EXPECT_EQ(swing.getVelocity().y(), 0.0f) << "stepped with the reset flag";
    // Still the 1 from before: the step for the empty frame placed the tip instead of simulating
    // it.
    EXPECT_EQ(swing.param().noisePhase, 1u);
    // This is the skinned object. It has not been stepped since the load, so it is not ready yet,
    // and becoming ready proves that updateCloth() stepped it.
    vxgl::CClothBaseObject* cloth = mainCloth(character)->getObject(4, 0);
    ASSERT_FALSE(cloth->isReadyToStep());
    character.updateCloth(nullptr);
    // A step of no time would only follow the root and leave the reset pending.
    EXPECT_TRUE(cloth->isReadyToStep());
    EXPECT_TRUE(justReset(cloth));

    character.m_secondaryMotionOff = true;
    // Takes the ready state away again. The frame time is still 0, and the call above showed that
    // such a frame makes the object ready, so only the switch can hold it back now.
    cloth->requestReset();
    character.updateCloth(nullptr);
    EXPECT_FALSE(cloth->isReadyToStep()) << "no step while secondary motion is off";
}

TEST_F(CharacterBaseTest, ClothForceWindAndSettingsReachEveryClothSet) {
    AXCharacterBase character;
    loadCharacter(character, "g_", {});
    // The order matters below: the main model, the default sub-model, then the coat, which is the
    // one hidden later.
    std::vector<vxgl::ClothObjectSet*> sets = {mainCloth(character), subCloth(character, 0),
                                               subCloth(character, 1)};
    for (vxgl::ClothObjectSet* set : sets)
        ASSERT_NE(set, nullptr);

    character.setClothPairA(2.0f, 3.0f);
    character.setClothPairB(2.0f, 3.0f);
    character.setClothFlagA(true);
    // Each call has one bad value, a zero second one here and a negative first one in the next
    // line. The pair is refused as a whole, so the first element stays 0.
    character.setClothElementPair(0.4f, 0.0f); // b must be positive: nothing changes
    character.setClothElementPair(-1.0f, 0.5f);
    for (vxgl::ClothObjectSet* set : sets) {
        const vxgl::CClothBaseObject* object = set->getObject(4, 0);
        EXPECT_EQ(object->getTeleportAngularSq(), 9.0f) << "pair A: the teleport limits, squared";
        EXPECT_EQ(object->getInertiaAngularSq(), 9.0f) << "pair B: the inertia limits, squared";
        EXPECT_NE(object->getFlags() & vxgl::CClothBaseObject::kOwnTeleportLimits, 0u);
        EXPECT_EQ(object->getElementPair()[0], 0.0f);
    }
    // Both values are valid now, and they reach the cloth list as well as the skinned list of a
    // set.
    character.setClothElementPair(0.4f, 0.008f);
    EXPECT_EQ(sets[1]->getObject(0, 0)->getElementPair()[1], 0.008f);
    EXPECT_EQ(sets[1]->getObject(4, 0)->getElementPair()[1], 0.008f);

    character.m_clothForce = Vector4(1.0f, 0.0f, 0.0f, 0.5f);
    // The wind blows along +z with strength 2. Its share is 0 - 1 * 2 = -2 in z, and the
    // character's own force supplies the 1 in x.
    ambrix::FieldWindSource wind{Vector4(0.0f, 0.0f, 1.0f, 0.25f), 2.0f};
    // Hiding the coat stops only its steps. The loop below still finds the new wind in its set.
    character.setSubModelVisible(false, 1);
    character.m_lastDt = 0.03f;
    character.updateCloth(&wind);
    for (vxgl::ClothObjectSet* set : sets) {
        const Vector4& force = set->getObject(0, 0)->getWind();
        EXPECT_EQ(force[0], 1.0f);
        EXPECT_EQ(force[2], -2.0f) << "wind pushes against its direction by its strength";
        EXPECT_EQ(force[3], 0.0f) << "the objects' wind is a direction";
    }
    EXPECT_TRUE(sets[0]->getObject(0, 0)->isReadyToStep());
    EXPECT_TRUE(sets[1]->getObject(0, 0)->isReadyToStep());
    EXPECT_FALSE(sets[2]->getObject(0, 0)->isReadyToStep()) << "a hidden sub-model's cloth rests";
}

TEST_F(CharacterBaseTest, SwitchingClothOffSuspendsEveryObjectOfEverySet) {
    AXCharacterBase character;
    loadCharacter(character, "k_", {});
    character.setClothEnabled(false);
    for (vxgl::ClothObjectSet* set : {mainCloth(character), subCloth(character, 0), subCloth(character, 1)})
        for (int list : {0, 4})
            EXPECT_FALSE(set->getObject(list, 0)->isActive()) << list;
    // Switched on directly at the set, past the character. The next update respects that and does
    // not suspend the set again.
    subCloth(character, 1)->setActive(true);
    character.m_lastDt = 0.02f;
    character.updateCloth(nullptr);
    EXPECT_FALSE(mainCloth(character)->getObject(0, 0)->isReadyToStep()) << "suspended: it only tracks its root";
    EXPECT_TRUE(subCloth(character, 1)->getObject(0, 0)->isReadyToStep()) << "the one set switched back on";
    character.setClothEnabled(true);
    EXPECT_TRUE(mainCloth(character)->getObject(4, 0)->isActive());
}

TEST_F(CharacterBaseTest, SwingRecordsTheWindAndPreSimulationNeedsAPositiveStep) {
    AXCharacterBase character;
    loadCharacter(character, "h_", {cacheEntry("h_hair.swg", swingResource())});
    ambrix::FieldWindSource wind{Vector4(1.0f, 0.0f, 0.0f, 0.0f), 3.0f};
    character.m_lastDt = 0.06f;
    character.updateSwing(&wind);
    // One entry per whole 1/60 s (3.66 steps), the wind against its direction.
    EXPECT_EQ(character.m_swing->windWriteIndex, 3u);
    // Entries 0 to 2 are filled with 0 - 1 * 3 = -3. Entry 3, where the next write goes, is still
    // empty.
    EXPECT_EQ(character.m_swing->windRing[2].x(), -3.0f);
    EXPECT_EQ(character.m_swing->windRing[3].x(), 0.0f);

    const uint32_t phase = onlySwing(character).param().noisePhase;
    // A step of zero and a negative duration are both refused before the swing is touched.
    character.preSimulateSwing(0.5f, 0.0f);
    character.preSimulateSwing(-1.0f, 0.01f);
    EXPECT_EQ(onlySwing(character).param().noisePhase, phase) << "no step taken";
    character.disableSwingChains();
    EXPECT_FALSE(onlySwing(character).isEnabled());
    character.preSimulateSwing(0.1f, 0.01f);
    EXPECT_EQ(onlySwing(character).param().noisePhase, phase) << "a disabled swing rests";
    character.enableSwingChains();
    EXPECT_TRUE(onlySwing(character).isEnabled());
    // 0.5 s in steps of 0.01 is fifty steps, not the fifty-one a float sum would take.
    character.preSimulateSwing(0.5f, 0.01f);
    // All fifty steps count here, because updateSwing() above already used the first step to place
    // the tip. In a fresh swing one of the fifty would go to that.
    EXPECT_EQ(onlySwing(character).param().noisePhase, phase + 50u);
}

TEST_F(CharacterBaseTest, ReleasedCharacterLoadsAgain) {
    AXCharacterBase character;
    loadCharacter(character, "i_", {cacheEntry("i_hair.swg", swingResource())});
    // Besides dropping the resources this clears m_loaded, so the same object can be given a new
    // request and loaded again.
    character.releaseResources();
    EXPECT_EQ(character.m_swing, nullptr);
    EXPECT_EQ(character.m_binary, nullptr);
    EXPECT_FALSE(character.m_loaded);
    loadCharacter(character, "j_", {});
    EXPECT_TRUE(character.m_loaded);
    // Two and not four: the sub-models of the first load are gone before the second adds its own.
    EXPECT_EQ(character.m_subModels.size(), 2u);
}

TEST_F(CharacterBaseTest, AttachedEffectsAndAnUnavailableEffectPackageAreSeen) {
    AXCharacterBase character;
    loadCharacter(character, "k_", {});
    EXPECT_FALSE(character.hasAttachedEffects());
    // Raised by hand, as no effect is played here. Any count above zero means that effects are
    // attached.
    character.m_attachedEffects.fetch_add(1);
    EXPECT_TRUE(character.hasAttachedEffects());
    // The character's models are loaded, yet isLoaded() turns false: a package that cannot be
    // found holds it back.
    character.m_effectPackage = 7; // no package list is loaded
    EXPECT_FALSE(character.isLoaded());
}

namespace {

// Backs a model and a name table with one block of memory, so it must outlive both. The allocator
// is declared after the block it manages and is therefore destroyed before it.
struct NodeFileHeap {
    NodeFileHeap() : memory(1u << 20) { allocator.init(memory.data(), memory.size(), 4, 4, 16); }
    std::vector<uint8_t> memory;
    vxgl::CMemoryAllocator allocator;
};

// A model read from a file: three bones, whose node table gives node id 1 to bone 2 and node
// id 2 to bone 1; the file names no node.
vxgl::CModelData* swappedNodeModelFile(NodeFileHeap& heap) {
    modelfile::ModelFile file;
    modelfile::Skeleton skeleton;
    // The position is the node id and the value the bone: id 1 gives bone 2, id 2 gives bone 1.
    // The swap makes a lookup that mistakes the id for the bone fail.
    skeleton.first = {0, 2, 1};
    skeleton.bones = {{1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1},
                      {1, 1, 1, 0, 0, 0, 0, 1, 0, 2, 0, 1}};
    modelfile::addSkeleton(file, skeleton);
    modelfile::Geometry geometry;
    geometry.palettes = {{{0, 0, 0}}};
    geometry.submeshes.resize(1);
    modelfile::MeshEntry entry;
    entry.name = "body";
    entry.kind = 1;
    entry.submeshes = {0};
    modelfile::MeshGroup group;
    group.lists[0] = {entry};
    geometry.meshGroups = {group};
    modelfile::addGeometry(file, geometry);
    const std::vector<uint8_t> bytes = modelfile::writeModelFile(file);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return vxgl::CModelData::CreateModelData(stream, nullptr, &heap.allocator, nullptr);
}

// An object-id table with its header: id, comma, name per token.
ambrix::AXResourceOid* nodeNames(NodeFileHeap& heap, const std::vector<std::string>& entries) {
    std::vector<uint8_t> bytes;
    for (const std::string& token : std::vector<std::string>{"HeaderCharaOid", "test", "1"}) {
        // Each token is one length byte followed by its characters without a terminator: "1,WPN_A"
        // is written as 7 and then seven characters.
        bytes.push_back(uint8_t(token.size()));
        bytes.insert(bytes.end(), token.begin(), token.end());
    }
    for (const std::string& token : entries) {
        bytes.push_back(uint8_t(token.size()));
        bytes.insert(bytes.end(), token.begin(), token.end());
    }
    // A length byte of 255 closes the table, so a token has to be shorter than that.
    bytes.push_back(255);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return ambrix::createResourceOid(&stream, &heap.allocator);
}

} // namespace

// A model read from a file names no node: its ".bin" table gives a name its node id, and the
// skeleton's node table the bone that is the node's index.
TEST_F(CharacterBaseTest, AFileModelsNodesAreNamedByTheBinTableThroughTheSkeletonsNodeTable) {
    // Declared first so that it is destroyed last, after the characters that use the model and the
    // table allocated from it.
    NodeFileHeap heap;
    vxgl::CModelData* model = swappedNodeModelFile(heap);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->getNodes(), nullptr);

    AXCharacterBase plain;
    ambrix::ModelResourceRequest plainRequest;
    // The model goes into two containers, one here and one for the second character, so it needs a
    // second reference.
    model->addRef();
    plainRequest.container = cacheContainer("n_plain.ambrix", {cacheEntry("n_plain.g1m", model)});
    plain.setModelRequest(plainRequest);
    ASSERT_TRUE(plain.isLoaded());
    ASSERT_TRUE(plain.load(nullptr));
    EXPECT_EQ(plain.findNodeIndexByName("WPN_A"), -1) << "without a table no name is known";

    AXCharacterBase character;
    ambrix::ModelResourceRequest request;
    request.container = cacheContainer(
        "n_chara.ambrix",
        {cacheEntry("n_body.g1m", model), cacheEntry("n_nodes.bin", nodeNames(heap, {"1,WPN_A", "2,WPN_B", "7,WPN_Far"}))});
    character.setModelRequest(request);
    ASSERT_TRUE(character.isLoaded());
    ASSERT_TRUE(character.load(nullptr));
    // "WPN_A" has id 1 in the table, and entry 1 of the node table is bone 2. Using the id
    // directly would give 1.
    EXPECT_EQ(character.findNodeIndexByName("WPN_A"), 2);
    EXPECT_EQ(character.findNodeIndexByName("WPN_B"), 1);
    // The node table has entries for the ids 0 to 2 only. Id 7 is refused, although the name
    // itself is known.
    EXPECT_EQ(character.findNodeIndexByName("WPN_Far"), -1) << "an id beyond the node table";
    EXPECT_EQ(character.findNodeIndexByName("WPN"), -1) << "names are matched whole";
    EXPECT_EQ(character.findNodeIndexByName(nullptr), -1);
}
