// The field effect core against the game's effect manager: scene effects from the field's effect
// objects, grouped effects, distance culling with its hysteresis, suspend and resume, and the
// clear-drop and aura effects that follow the player.
#include <gtest/gtest.h>

#include <memory>

#include "../FieldEffectCoreFixture.h"
#include "HeapTestSupport.h"
#include "ambrix/field/AXField.h"
#include "camera/Camera.h"
#include "camera/effect/EffectManager.h"
#include "event/chara/Chara.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataEffect.h"
#include "field/effect/FMEffectCore.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMStage.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"

namespace {

class FMEffectCoreTest : public fieldtest::EffectCoreTest {
protected:
    void SetUp() override {
        setUpCore();
        m_camera.getCamera()->setEye(Vector3(0.0f, 0.0f, 0.0f));
    }

    Vector3 positionOf(int32_t handle) {
        Vector3 out(0.0f);
        EXPECT_TRUE(effects().getEffectPosition(out, handle)) << handle;
        return out;
    }
    int32_t idOf(int32_t handle) {
        const EffectObject* effect = effects().getEffectObject(handle);
        return effect != nullptr ? effect->getEffectNumber() : -1;
    }
    void addSceneObject(const char* name, int32_t number, const Vector3& position, bool enabled = true) {
        ambrix::AXFieldEffectObject object;
        object.name = name;
        object.effectNumber = number;
        object.position = position;
        object.rotation = Vector3(0.1f, 0.2f, 0.3f);
        object.scale = Vector3(2.0f, 2.0f, 2.0f);
        object.enabled = enabled;
        m_field.getEffectObjects().push_back(object);
    }
};

void expectVector(const Vector3& actual, float x, float y, float z) {
    EXPECT_FLOAT_EQ(actual.getX(), x);
    EXPECT_FLOAT_EQ(actual.getY(), y);
    EXPECT_FLOAT_EQ(actual.getZ(), z);
}

TEST_F(FMEffectCoreTest, SceneEffectsComeFromEnabledObjectsWithTheirTagRowOrTheBlackDefault) {
    addSceneObject("obj_xxTorchLxx_01", 120, Vector3(1.0f, 2.0f, 3.0f));
    addSceneObject("rock_without_tag", 121, Vector3(4.0f, 5.0f, 6.0f));
    addSceneObject("obj_xxCANDLExx", 122, Vector3(7.0f, 8.0f, 9.0f), false);
    m_core->buildSceneEffects();

    const std::vector<int32_t>* scene = m_core->getGroup(FMEffectCore::kSceneEffectGroup);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->size(), 2u) << "the disabled object makes nothing";
    EXPECT_EQ(effects().getLiveCount(), 2);

    const int32_t torch = (*scene)[0];
    const int32_t rock = (*scene)[1];
    EXPECT_EQ(idOf(torch), 120);
    EXPECT_EQ(idOf(rock), 121);
    expectVector(positionOf(rock), 4.0f, 5.0f, 6.0f);
    const EffectObject* placed = effects().getEffectObject(rock);
    expectVector(placed->getRotation(), 0.1f, 0.2f, 0.3f);
    expectVector(placed->getScale(), 2.0f, 2.0f, 2.0f);
    EXPECT_EQ(placed->getUserFlag(), 0);

    const FMEffectObjectRecord* row = m_effectTable.findByName("obj_xxTorchLxx_01");
    ASSERT_NE(row, nullptr);
    const EffectObject::PlayRecord torchRecord = effects().getEffectObject(torch)->getPlayRecord();
    EXPECT_FLOAT_EQ(torchRecord.lifeTime, row->a);
    EXPECT_FLOAT_EQ(torchRecord.colour[0], row->color[0]);
    EXPECT_EQ(torchRecord.group, 0) << "the row's flag 1";

    const EffectObject::PlayRecord rockRecord = effects().getEffectObject(rock)->getPlayRecord();
    EXPECT_FLOAT_EQ(rockRecord.lifeTime, -1.0f);
    EXPECT_FLOAT_EQ(rockRecord.effectParam, 0.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(rockRecord.colour[i], 0.0f);
    EXPECT_FLOAT_EQ(rockRecord.colour[3], 1.0f);
    EXPECT_EQ(rockRecord.group, 0);

    m_core->rebuildSceneEffects();
    EXPECT_EQ(effects().getLiveCount(), 2) << "a rebuild replaces, never adds";
    EXPECT_EQ(m_core->getGroup(FMEffectCore::kSceneEffectGroup)->size(), 2u);
}

TEST_F(FMEffectCoreTest, GroupedEffectsAreFoundMovedAndKilledOnlyThroughTheirGroup) {
    const Vector3 one(1.0f, 1.0f, 1.0f);
    const Vector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    const int32_t a = m_core->createInGroup(5, 10, Vector3(0.0f), one, 0.5f, 0.0f, white, -1, false, true);
    const int32_t b = m_core->createInGroup(5, 11, Vector3(0.0f), one, 0.5f, 0.0f, white, -1, true, false);
    const int32_t c = m_core->createInGroup(7, 12, Vector3(0.0f), one, 0.5f, 0.0f, white, -1, true, false);
    const int32_t loose = m_core->createAt(13, Vector3(3.0f, 0.0f, 0.0f), false);
    ASSERT_NE(loose, -1);
    EXPECT_EQ(effects().getEffectObject(a)->getPlayRecord().group, 1) << "flag false";
    EXPECT_EQ(effects().getEffectObject(a)->getUserFlag(), 1);
    effects().setEffectValue(a, 0.75f);
    effects().setEffectValue(loose, 0.25f);

    EXPECT_FLOAT_EQ(m_core->getGroupedValue(a), 0.75f);
    EXPECT_FLOAT_EQ(m_core->getGroupedValue(loose), 0.0f) << "not in any group";
    EXPECT_EQ(m_core->findGrouped(loose), nullptr);
    EXPECT_EQ(m_core->findGrouped(b), effects().getEffectObject(b));
    m_core->moveGrouped(b, Vector3(9.0f, 8.0f, 7.0f));
    m_core->moveGrouped(loose, Vector3(9.0f, 8.0f, 7.0f));
    expectVector(positionOf(b), 9.0f, 8.0f, 7.0f);
    expectVector(positionOf(loose), 3.0f, 0.0f, 0.0f);

    EXPECT_TRUE(m_core->killGrouped(a));
    EXPECT_FALSE(alive(a));
    EXPECT_EQ(m_core->getGroup(5)->size(), 1u);
    EXPECT_EQ(m_core->findGrouped(a), nullptr);
    EXPECT_FALSE(m_core->killGrouped(a)) << "already gone";

    EXPECT_FALSE(m_core->killGroup(6));
    EXPECT_TRUE(m_core->killGroup(5));
    EXPECT_FALSE(alive(b));
    EXPECT_EQ(m_core->getGroup(5), nullptr);
    EXPECT_TRUE(alive(c));
    EXPECT_TRUE(alive(loose));
}

TEST_F(FMEffectCoreTest, AFullManagerRecyclesTheNewestEffectAndASlotTakenAgainStartsFresh) {
    std::vector<int32_t> handles;
    for (int32_t i = 0; i < EffectManager::kSlots; ++i)
        handles.push_back(m_core->createAt(1, Vector3(0.0f), true));
    const int32_t newest = handles.back();
    const int32_t extra = m_core->createAt(2, Vector3(0.0f), false);
    ASSERT_NE(extra, -1);
    EXPECT_EQ(effects().getLiveCount(), EffectManager::kSlots);
    EXPECT_FALSE(alive(newest)) << "the newest effect gave its slot";
    EXPECT_TRUE(alive(handles.front()));

    // The recycled slot holds a fresh effect: not paused, culled again.
    const EffectObject* fresh = effects().getEffectObject(extra);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->isPaused());
    EXPECT_EQ(fresh->getUserFlag(), 0);
    EXPECT_EQ(fresh->getEffectNumber(), 2);
}

TEST_F(FMEffectCoreTest, FarEffectsPauseAndComeBackOnlyWellInsideTheDistance) {
    m_world.setEffectViewDistance(1000.0f);
    struct Case {
        float distance;
        bool pausedBefore;
        bool noCull;
        bool pausedAfter;
    };
    const Case cases[] = {
        {1000.0f, false, false, true},  {1500.0f, false, false, true}, {999.0f, false, false, false},
        {800.0f, true, false, true},    {800.0f, false, false, false}, {700.0f, true, false, false},
        {100.0f, true, false, false},   {5000.0f, false, true, false},
    };
    std::vector<int32_t> handles;
    for (const Case& c : cases) {
        const int32_t handle = m_core->createAt(1, Vector3(0.0f, 0.0f, c.distance), c.noCull);
        effects().getEffectObject(handle)->setPaused(c.pausedBefore);
        handles.push_back(handle);
    }
    m_camera.getCamera()->setEye(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(m_core->update(1.0f / 60.0f));
    for (size_t i = 0; i < handles.size(); ++i)
        EXPECT_EQ(effects().getEffectObject(handles[i])->isPaused(), cases[i].pausedAfter)
            << "distance " << cases[i].distance << " paused before " << cases[i].pausedBefore;
}

TEST_F(FMEffectCoreTest, NothingIsCulledWithoutADistanceOrWhileTheFieldRunsItsEventState) {
    const int32_t far = m_core->createAt(1, Vector3(0.0f, 0.0f, 5000.0f), false);
    m_core->update(0.0f);
    EXPECT_FALSE(effects().getEffectObject(far)->isPaused()) << "the world's distance is -1 until a map sets it";

    m_world.setEffectViewDistance(1000.0f);
    FMStateCore states;
    states.initialize();
    ASSERT_TRUE(states.requestEvent(1, false, 0, true));
    ASSERT_EQ(states.getCurrentStateId(), FMEffectCore::kEventStateId);
    m_core->update(0.0f);
    EXPECT_FALSE(effects().getEffectObject(far)->isPaused());
    states.removeFront();
    m_core->update(0.0f);
    EXPECT_TRUE(effects().getEffectObject(far)->isPaused());
}

TEST_F(FMEffectCoreTest, SuspendKillsEverythingAndResumeBringsBackOnlyTheSceneEffects) {
    addSceneObject("obj_xxSNOWxx", 30, Vector3(0.0f));
    addSceneObject("plain", 31, Vector3(0.0f));
    m_core->buildSceneEffects();
    m_characters.setClearDrop(true, 2, 150);
    m_core->startClearDropEffect(40, 41);
    ASSERT_GE(m_core->getClearDropHandle(0), 0);
    ASSERT_EQ(effects().getLiveCount(), 4);

    m_core->onSuspend();
    EXPECT_EQ(effects().getLiveCount(), 0);
    EXPECT_EQ(m_core->getClearDropHandle(0), -1);
    EXPECT_EQ(m_core->getClearDropHandle(1), -1);
    EXPECT_FALSE(m_core->areSceneEffectsBuilt());

    m_core->onResume();
    EXPECT_TRUE(m_core->areSceneEffectsBuilt());
    ASSERT_EQ(m_core->getGroup(FMEffectCore::kSceneEffectGroup)->size(), 2u);
    EXPECT_EQ(effects().getLiveCount(), 2) << "the clear-drop effects wait for a restart";
    EXPECT_EQ(m_core->getClearDropHandle(0), -1);
    for (int32_t handle : *m_core->getGroup(FMEffectCore::kSceneEffectGroup))
        EXPECT_TRUE(alive(handle));

    const int32_t restarted = m_core->restartClearDropEffect();
    EXPECT_GE(restarted, 0);
    EXPECT_EQ(restarted, m_core->getClearDropHandle(1));
    EXPECT_EQ(effects().getLiveCount(), 4);
}

TEST_F(FMEffectCoreTest, ClearDropEffectsStartAbovePlayerAndOnlyTheFirstFollowsIt) {
    EXPECT_EQ(m_core->isClearDropEffectPlaying(), -1);
    EXPECT_EQ(m_core->restartClearDropEffect(), 0) << "no numbers stored";
    m_core->startClearDropEffect(40, -1);
    EXPECT_EQ(m_core->getClearDropHandle(0), -1) << "both numbers are needed";

    m_player.setPosition(Vector3(100.0f, 10.0f, 0.0f));
    m_core->startClearDropEffect(40, 41);
    const int32_t first = m_core->getClearDropHandle(0);
    const int32_t second = m_core->getClearDropHandle(1);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(idOf(first), 40);
    EXPECT_EQ(idOf(second), 41);
    expectVector(positionOf(second), 100.0f, 90.0f, 0.0f);
    EXPECT_EQ(m_core->isClearDropEffectPlaying(), 1);
    EXPECT_EQ(m_core->restartClearDropEffect(), 0) << "already running";

    m_player.setPosition(Vector3(200.0f, 0.0f, 0.0f));
    m_core->update(0.0f);
    expectVector(positionOf(first), 100.0f, 90.0f, 0.0f); // the clear drop is off
    m_characters.setClearDrop(true, 1, 120);
    m_core->update(0.0f);
    expectVector(positionOf(first), 200.0f, 80.0f, 0.0f);
    expectVector(positionOf(second), 100.0f, 90.0f, 0.0f);

    // With only one handle left nothing is killed.
    EXPECT_EQ(m_core->clearClearDropHandles(), FMEffectCore::kClearDropIncomplete);
    m_core->stopClearDropEffect();
    EXPECT_TRUE(alive(first));
    EXPECT_TRUE(alive(second));
}

TEST_F(FMEffectCoreTest, ReleaseStopsTheClearDropAndInitializeRestartsItWhileTheClearDropIsOn) {
    m_core->startClearDropEffect(40, 41);
    m_core->release();
    EXPECT_EQ(m_core->getEffectManager(), nullptr);
    EXPECT_EQ(m_core->getClearDropHandle(0), -1);
    EXPECT_EQ(m_core->createAt(1, Vector3(0.0f), false), -1) << "no manager";
    EXPECT_TRUE(m_core->update(0.0f));

    m_characters.setClearDrop(true, 1, 120);
    m_core->initialize();
    ASSERT_NE(m_core->getEffectManager(), nullptr);
    EXPECT_EQ(effects().getGroupMode(), EffectManager::kGroupModeResident);
    EXPECT_EQ(effects().groups(), (std::vector<int32_t>{0, 1, 2, 3}));
    ASSERT_GE(m_core->getClearDropHandle(0), 0);
    EXPECT_EQ(idOf(m_core->getClearDropHandle(1)), 41);
}

TEST_F(FMEffectCoreTest, TheAuraFollowsThePlayerAndIsForgottenOnceItsEffectIsGone) {
    m_player.setPosition(Vector3(5.0f, 0.0f, 5.0f));
    m_core->startPlayerEffect();
    const int32_t aura = m_core->getPlayerEffect();
    ASSERT_GE(aura, 0);
    EXPECT_EQ(idOf(aura), FMEffectCore::kPlayerEffectNumber);
    expectVector(positionOf(aura), 5.0f, 180.0f, 5.0f);
    m_core->startPlayerEffect();
    EXPECT_EQ(effects().getLiveCount(), 1) << "one aura at a time";

    m_player.setPosition(Vector3(-5.0f, 20.0f, 0.0f));
    m_core->update(0.0f);
    expectVector(positionOf(aura), -5.0f, 200.0f, 0.0f);

    m_core->onSuspend();
    m_core->update(0.0f);
    EXPECT_EQ(m_core->getPlayerEffect(), -1);
    m_core->startPlayerEffect();
    EXPECT_GE(m_core->getPlayerEffect(), 0);
    m_core->stopPlayerEffect();
    EXPECT_EQ(m_core->getPlayerEffect(), -1);
    EXPECT_EQ(effects().getLiveCount(), 0);
}

} // namespace

// The battle's resolver stands in as the one installed before the field's: it answers for the
// character with id 7 only.
namespace {
EffectManager* g_battleEffectsForTest = nullptr;
CharaEffectHost* battleEffectsForTest(const Chara& chara) {
    return chara.getCharaId() == 7 ? g_battleEffectsForTest : nullptr;
}
} // namespace

TEST_F(FMEffectCoreTest, CharactersPlayWithTheResolverBeforeTheFieldsElseWithTheFieldsManager) {
    setUpCore();
    EffectManager battle;
    g_battleEffectsForTest = &battle;
    Chara fighter(7, 0);
    Chara walker(3, 0);
    Chara::setEffectHostResolver(&battleEffectsForTest);
    FMEffectCore::installCharaEffectHost(true);
    EXPECT_EQ(fighter.getEffectManager(), static_cast<CharaEffectHost*>(&battle));
    EXPECT_EQ(walker.getEffectManager(), static_cast<CharaEffectHost*>(m_core->getEffectManager()));
    FMEffectCore::installCharaEffectHost(true); // a second install keeps the chain as it is
    EXPECT_EQ(fighter.getEffectManager(), static_cast<CharaEffectHost*>(&battle));
    m_core.reset();
    EXPECT_EQ(walker.getEffectManager(), nullptr) << "no field core: nothing";
    FMEffectCore::installCharaEffectHost(false);
    EXPECT_EQ(Chara::getEffectHostResolver(), &battleEffectsForTest) << "the battle's is back";
    Chara::setEffectHostResolver(nullptr);
}
