// Field enemies: the placement handed to the brain, the set-up once the model is in the
// scene, the distance fade that keeps inView around a near camera, the icon above the enemy and
// its resident effects around an unload and reload.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../event/chara/CharaTestSupport.h"
#include "TableFiles.h"

#include "ambrix/language/LanguageSetting.h"
#include "data/character/ResidentEffectData.h"
#include "data/files/DataFileSystem.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaEffectSlot.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/brain/FMBrainBase.h"
#include "field/data/FMDataEnemy.h"
#include "field/character/FMEnemy.h"
#include "field/mode/FMGlobal.h"
#include "field/notices/FMIconEmotion.h"

namespace {

// Counts resets and keeps the placement the enemy handed over.
class EnemyTestBrain final : public FMBrainBase {
public:
    // onModelLoaded is expected to end up here exactly once; the count shows both a missing and a
    // doubled restart.
    void reset() override { ++resets; }
    // Keeps the address and copies nothing, so a test can check for the very row it passed in. The
    // row has to outlive the brain.
    void setEncountData(const FMEnemyPlacement* row) override { placement = row; }
    int resets = 0;
    const FMEnemyPlacement* placement = nullptr;
};

// Makes a test brain for modes 0 to 3 and gives null for a mode outside that range. The character
// and the last argument play no part in the choice.
FMBrainBase* makeEnemyTestBrain(int32_t mode, FMICharacter&, int32_t) {
    return mode >= 0 && mode <= 3 ? new EnemyTestBrain() : nullptr;
}

// Only the id is set; the other fields keep the defaults of FMEnemyPlacement.
FMEnemyPlacement enemyRow(int32_t id) {
    FMEnemyPlacement row;
    row.placementId = id;
    return row;
}

TEST(FieldEnemyTest, TheBrainTakesThePlacementAndTheLoadedModelStartsWaiting) {
    // The factory is static and so shared by all characters. It is set just for the construction
    // of the enemy and cleared before the first assertion, so a failing check cannot leave it
    // behind for other tests.
    FMICharacter::setBrainFactory(&makeEnemyTestBrain);
    const FMEnemyPlacement row = enemyRow(987654);
    FMEnemy enemy(300, -1, 0, &row, 2, -1);
    FMICharacter::setBrainFactory(nullptr);
    // The cast gives null if the enemy's brain did not come from the factory above, so the
    // assertion also proves that the factory was used.
    auto* brain = dynamic_cast<EnemyTestBrain*>(enemy.getBrain());
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->placement, &row);
    EXPECT_EQ(enemy.getBrainMode(), BRAIN_MODE_ENEMY);

    // Once the model is in the scene: a fresh wait and the wait motion.
    Chara model(-1, 0);
    // The motion gets id 0, the tag expected after the loading below.
    vxgl::CMotionData data(2.0f, {});
    ambrix::MotionEntry entry;
    entry.id = 0;
    entry.motionData = &data;
    model.addMotion(entry);
    enemy.setModel(&model);
    // Moves the motion tag off 0 first. Without this, the check for tag 0 could pass even if
    // onModelLoaded left the motion alone.
    enemy.setMotion(7, -1, 0.0f, true, true);
    enemy.onModelLoaded();
    EXPECT_EQ(brain->resets, 1);
    EXPECT_EQ(enemy.getMotionTag(), 0);
    EXPECT_TRUE(enemy.isModelReady());
    EXPECT_EQ(model.getColor()[0], 1.0f);
}

TEST(FieldEnemyTest, ANearCameraLeavesTheEnemysInViewAsItWas) {
    // The same camera path for a plain character and an enemy: shown, near, near again, away.
    const Vector3 away(0.0f, 0.0f, 500.0f);
    const Vector3 near(0.0f, 0.0f, 10.0f);
    const FMEnemyPlacement row = enemyRow(1);
    FMEnemy enemy(300, -1, 0, &row, 0, -1);
    FMICharacter plain(301, 0, 0, 0);
    // The cast gives both list entries the same pointer type; a braced list of FMEnemy* and
    // FMICharacter* has no common type to deduce.
    for (FMICharacter* character : {static_cast<FMICharacter*>(&enemy), &plain}) {
        const bool isEnemy = character == &enemy;
        // The first decision is made with the camera far off, so both characters start out shown
        // and in view. The test below differs in just this step.
        character->updateVisibility(0.01f, away, -1.0f);
        ASSERT_EQ(character->getFadeState(), FADE_STATE_SHOWN);
        ASSERT_TRUE(character->isInView());
        character->updateVisibility(0.01f, near, -1.0f);
        EXPECT_EQ(character->getFadeState(), FADE_STATE_NEAR_HIDDEN);
        character->updateVisibility(0.01f, near, -1.0f);
        // The second near update tells the two apart: the plain character is out of view by now,
        // while the enemy still has the true it got from the far camera.
        EXPECT_EQ(character->isInView(), isEnemy) << "staying near";
        // Forces the flag to false for both, so that the next update shows who writes it. On
        // leaving the near state the plain character goes back to true, while the enemy keeps the
        // false set here.
        character->setInView(false);
        character->updateVisibility(0.01f, away, -1.0f);
        EXPECT_EQ(character->getFadeState(), FADE_STATE_SHOWN);
        EXPECT_EQ(character->isInView(), !isEnemy) << "leaving the near state";
    }
}

TEST(FieldEnemyTest, AnEnemyFirstSeenByANearCameraComesIntoViewWhenTheCameraLeaves) {
    // Its first fade decision with the camera near: hidden and out of view, as built. Once the
    // camera leaves, it is shown and in view, as a plain character is, and thinks, is drawn and
    // can be met (a later near camera leaves its view as it was: the test above).
    const Vector3 away(0.0f, 0.0f, 500.0f);
    const Vector3 near(0.0f, 0.0f, 10.0f);
    const FMEnemyPlacement row = enemyRow(1);
    FMEnemy enemy(300, -1, 0, &row, 0, -1);
    FMICharacter plain(301, 0, 0, 0);
    for (FMICharacter* character : {static_cast<FMICharacter*>(&enemy), &plain}) {
        // No far update comes first, so the enemy has no earlier in-view state to keep. That is
        // why both characters expect the same values from here on, unlike in the test above.
        character->updateVisibility(0.01f, near, -1.0f);
        ASSERT_EQ(character->getFadeState(), FADE_STATE_NEAR_HIDDEN);
        EXPECT_FALSE(character->isInView());
        character->updateVisibility(0.01f, near, -1.0f);
        EXPECT_FALSE(character->isInView()) << "staying near";
        character->updateVisibility(0.01f, away, -1.0f);
        EXPECT_EQ(character->getFadeState(), FADE_STATE_SHOWN);
        EXPECT_TRUE(character->isInView()) << "leaving the near state first decided near";
    }
}

TEST(FieldEnemyTest, TheIconAboveTheEnemyLetsGoOfItWhenItCloses) {
    FMAdvertiseCore advertise(nullptr);
    FMGlobal::setAdvertiseCore(&advertise);
    Chara model(-1, 0);
    model.getFieldId() = 42;
    const FMEnemyPlacement row = enemyRow(1);
    {
        FMEnemy enemy(300, -1, 0, &row, 0, -1);
        enemy.setModel(&model);
        // Written again after setModel, so the id is surely 42 when the icon is made. The lookup
        // and the icon's prefix both depend on it.
        model.getFieldId() = 42;
        FMIconEmotion* icon = enemy.setEmotionIcon(EMOTION_ICON_ENEMY_EX);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(advertise.findCharaEmotionIcon(42), icon);
        EXPECT_EQ(icon->getTarget(), &enemy);
        // rfind with position 0 is a starts-with check. The field id is padded to three digits, so
        // 42 appears as 042.
        EXPECT_EQ(icon->getPrefix().rfind("EmotionIcon_042_", 0), 0u) << icon->getPrefix();
        EXPECT_EQ(enemy.setEmotionIcon(EMOTION_ICON_ENEMY_QUESTION), icon) << "the icon is reused";
        // Unsetting clears the target but does not discard the icon: the next set call gives the
        // same object its target back.
        enemy.unsetEmotionIcon();
        EXPECT_EQ(icon->getTarget(), nullptr);
        enemy.setEmotionIcon(EMOTION_ICON_ENEMY_EX);
        EXPECT_EQ(icon->getTarget(), &enemy);
        // The icon still targets the enemy at this point. The check after the block covers the
        // model's removal and the enemy's destruction together; it does not tell which of them
        // cleared the target.
        enemy.setModel(nullptr);
    }
    // The icon itself outlives the enemy and is still found under 42; only its target is gone.
    EXPECT_EQ(advertise.findCharaEmotionIcon(42)->getTarget(), nullptr) << "a gone enemy is let go of";
    FMGlobal::unsetAdvertiseCore();
}

} // namespace

// ---- resident effects around an unload ----

namespace {

// Hands out handles from 100 and records creations and removals.
class EnemyEffectHost final : public CharaEffectHost {
public:
    // Handles count up and are never reused, so a new handle in the log proves a new effect and
    // not an old one kept.
    int32_t createNodeEffect(const Create& create) override {
        calls.push_back("create " + std::to_string(create.number) + " -> " + std::to_string(nextHandle));
        return nextHandle++;
    }
    void startEffect(int32_t) override {}
    void setEffectValue(int32_t, float) override {}
    void setEffectAlpha(int32_t, float) override {}
    void fadeOutEffect(int32_t) override {}
    void removeEffect(int32_t handle) override { calls.push_back("remove " + std::to_string(handle)); }
    // Effects never end by themselves here, so a removal in the log was asked for by the code
    // under test.
    bool isEffectAlive(int32_t) const override { return true; }
    bool execEffectCommand(const EventCmdArgList&, int32_t&) override { return true; }
    bool isEffectCommandDone(const EventCmdArgList&, int32_t&) override { return true; }
    // Draws from the same counter as createNodeEffect but logs another word, which keeps placed
    // and node effects apart in the expected lists.
    int32_t createPlacedEffect(ambrix::AXEffectNode*, int32_t effectId, const Placement&) override {
        calls.push_back("place " + std::to_string(effectId) + " -> " + std::to_string(nextHandle));
        return nextHandle++;
    }
    void setEffectFollow(int32_t, const Matrix4&, const Matrix4*) override {}

    std::vector<std::string> calls;
    int32_t nextHandle = 100;
};

// The resolver is a plain function without room for a context, so it reaches the fixture's host
// through this global.
EnemyEffectHost* g_enemyEffects = nullptr;
CharaEffectHost* resolveEnemyEffects(const Chara&) { return g_enemyEffects; }

class FieldEnemyEffectTest : public charatest::CharaFixtureTest {
protected:
    void SetUp() override {
        CharaFixtureTest::SetUp();
        g_enemyEffects = &host;
        Chara::setEffectHostResolver(&resolveEnemyEffects);
    }
    void TearDown() override {
        // Undone in reverse order of SetUp: the resolver goes first, so it is no longer registered
        // when the global becomes null.
        Chara::setEffectHostResolver(nullptr);
        g_enemyEffects = nullptr;
        CharaFixtureTest::TearDown();
    }
    EnemyEffectHost host;
};

TEST_F(FieldEnemyEffectTest, AReloadedEnemyGetsItsResidentEffectsBackFromTheCharacterData) {
    charatest::CharaTableSet set;
    // Two equal rows are added because the effect row and the enemy refer to character 1, the
    // second one counted from 0.
    set.chara("", baseTag(0));
    set.chara("", baseTag(0));
    set.base("Pc00", "pc", "pc_MODEL");
    set[charatest::CHARA_EFFECT]
        .row()
        .set("CharaTag", std::string(CharaDataTable::getCharaIdName(1)))
        .set("Node", "B_Hand")
        .set("AddEffect", 1)
        .set("Number", 7);
    load(set);
    // The test owns this model. It is made before the enemy's block and deleted after it, with the
    // enemy detached in between.
    Chara* model = Chara::create(0, 1, 0, nullptr, -1, true);
    ASSERT_NE(model, nullptr);
    const FMEnemyPlacement row = enemyRow(5);
    {
        FMEnemy enemy(1, -1, 0, &row, 0, -1);
        enemy.setModel(model);
        enemy.onModelLoaded();
        ASSERT_EQ(host.calls, (std::vector<std::string>{"create 7 -> 100"}));
        enemy.unloadModelResources();
        enemy.reloadModelResources();
        // The unload removes handle 100. The reload then creates effect number 7 anew under handle
        // 101, without a second onModelLoaded.
        EXPECT_EQ(host.calls, (std::vector<std::string>{"create 7 -> 100", "remove 100", "create 7 -> 101"}));
        // A reload without an unload first removes what still plays.
        enemy.reloadModelResources();
        // Three earlier entries plus a removal and a creation make five. The removal at index 3
        // shows that the old effect goes before the new one comes.
        EXPECT_EQ(host.calls.size(), 5u);
        EXPECT_EQ(host.calls[3], "remove 101");
        enemy.setModel(nullptr);
    }
    delete model;
}

TEST_F(FieldEnemyEffectTest, TheResidentTimelineSetStopsWithAnUnloadAndStartsOverWithTheReload) {
    // Character 1 carries the set MOB02A: effect 40 on the ground from its first frame on, for as
    // long as it lives.
    charatest::CharaTableSet set;
    set.chara("", baseTag(0));
    set.chara("", baseTag(0));
    set.base("Pc00", "pc", "pc_MODEL");
    set[charatest::RESIDENT_EFFECT].row().set("tag", "RE_MOB02A").set("charaTag", charaTag(1));
    load(set);
    installDataFileSystemAccess(ambrix::kLanguageEnglish);
    // A guard object, so the clean-up also runs when an ASSERT leaves the test early. It is
    // declared before the model and the enemy and is therefore destroyed after both. The data
    // instance is released before the file access is taken down.
    struct ResidentTablesGone {
        ~ResidentTablesGone() {
            ResidentEffectData::releaseInstance();
            uninstallDataFileSystemAccess();
        }
    } gone;
    {
        // The block ends the sink's life before the table is loaded.
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(sink.addTable(ResidentEffectData::kPath,
                                  "<ResidentEffect><Group Name='MOB02A' LoopStartFrame='-1' LoopEndFrame='0'>"
                                  "<Effect EffectNo='40' StartFrame='0' EndFrame='-1' OnGroundType='2' "
                                  "CameraEffect='0' SourceColor='1,1,1,1' ParentObjectName='head' "
                                  "Activity='true'/></Group></ResidentEffect>",
                                  true));
    }
    ASSERT_TRUE(ResidentEffectData::getInstance()->load());
    Chara model(1, 0);
    const FMEnemyPlacement row = enemyRow(5);
    {
        FMEnemy enemy(1, -1, 0, &row, 0, -1);
        enemy.setModel(&model);
        // A step of zero is enough, since the effect starts at frame 0.
        model.updateResidentEffects(0.0f);
        ASSERT_EQ(host.calls, (std::vector<std::string>{"place 40 -> 100"}));
        host.calls.clear();
        enemy.unloadModelResources();
        EXPECT_EQ(host.calls, (std::vector<std::string>{"remove 100"})) << "the set stops with the unload";
        // A further update after the unload must not bring the set back, so the list of sets has
        // to stay empty.
        model.updateResidentEffects(0.0f);
        EXPECT_TRUE(model.getResidentEffects().getSets().empty());
        host.calls.clear();
        enemy.reloadModelResources();
        model.updateResidentEffects(0.0f);
        // Handle 101 instead of 100 shows that the effect was placed afresh.
        EXPECT_EQ(host.calls, (std::vector<std::string>{"place 40 -> 101"})) << "and starts over with the reload";
        enemy.setModel(nullptr);
    }
}

} // namespace
