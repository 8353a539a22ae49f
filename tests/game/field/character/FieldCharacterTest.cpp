// Field characters: serial handles, the motion rules, the collision line, the character lists and
// the field's state queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "field/FieldProbe.h"
#include "DemoDataSet.h"
#include "DemoTables.h"
#include "FieldInfoTables.h"
#include "FieldDataTables.h"
#include "data/tags/TagTables.h"
#include "HeapTestSupport.h"
#include "../../event/chara/CharaTestSupport.h"
#include "camera/Camera.h"
#include "FieldCharacterFrame.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/character/FMConstants.h"
#include "field/data/FMDataEnemy.h"
#include "field/camera/FMFieldCamera.h"
#include "field/world/FMStage.h"
#include "../FieldCollisionSupport.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "menu/costume/tables/CostumeData.h"
#include "field/states/FMStateCore.h"
#include "field/states/FMStateFreeSpace.h"

namespace {

TEST(FieldCharacterTest, SerialsFindLiveCharactersOnlyAndAreNeverReused) {
    auto first = std::make_unique<FMICharacter>(1, 10);
    const uint32_t serial = first->getSerial();
    EXPECT_EQ(FMICharacter::findBySerial(serial), first.get());
    first.reset();
    EXPECT_EQ(FMICharacter::findBySerial(serial), nullptr);
    FMICharacter second(2, 20);
    EXPECT_NE(second.getSerial(), serial);
    EXPECT_EQ(FMICharacter::findBySerial(serial), nullptr);
    EXPECT_EQ(FMICharacter::findBySerial(0), nullptr);
}

TEST(FieldCharacterTest, QueuedMotionsBlockUnforcedChanges) {
    FMICharacter character(1, 10);
    character.setMotion(5, 0, 0.1f, true, false);
    character.queueMotion(9);
    EXPECT_FALSE(character.setMotion(6, 0, 0.1f, true, false));
    EXPECT_EQ(character.getMotionTag(), 5) << "the queue is busy";
    character.setMotion(6, 0, 0.1f, true, true);
    EXPECT_EQ(character.getMotionTag(), 6);
    EXPECT_FALSE(character.isMotionQueueBusy()) << "force drops the queue";
    character.setMotion(6, 1, 0.1f, true, false);
    EXPECT_EQ(character.getMotionVariation(), 1) << "another variation is another motion";
    EXPECT_EQ(character.getOldMotionTag(), 6);
}

TEST(FieldCharacterTest, RandomMotionTimesStayInsideTheMotion) {
    FMICharacter character(1, 10);
    Chara model(-1, 0);
    vxgl::CMotionData data(2.0f, {});
    ambrix::MotionEntry entry;
    entry.id = 5;
    entry.motionData = &data;
    model.addMotion(entry);
    model.setLookAngles(Vector3(0.1f, 0.2f, 0.0f));
    character.setModel(&model);
    EXPECT_EQ(model.getFieldId(), 10) << "the model takes the character's id as its field id";
    EXPECT_FALSE(model.isLookActive());
    character.setMotion(5, -1, 0.0f, true, true);
    float lowest = 2.0f, highest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        character.setRandomMotion();
        const float time = model.m_motion.current().frame;
        EXPECT_GE(time, 0.0f);
        EXPECT_LE(time, 2.0f);
        lowest = std::min(lowest, time);
        highest = std::max(highest, time);
    }
    EXPECT_LT(lowest, highest) << "the times differ";
    // A motion the model has no data for stays where it is.
    character.setMotion(7, -1, 0.0f, true, true);
    const float before = model.m_motion.current().frame;
    character.setRandomMotion();
    EXPECT_EQ(model.m_motion.current().frame, before);
}

TEST(FieldCharacterTest, TheModelPlaysTheMotionsAtTheCharactersSpeedAndTakesItsLooks) {
    FMICharacter character(1, 10);
    Chara model(-1, 0);
    vxgl::CMotionData data(1.0f, {});
    for (int32_t motion : {3, 4}) {
        ambrix::MotionEntry entry;
        entry.id = motion;
        entry.motionData = &data;
        model.addMotion(entry);
    }
    character.setModel(&model);
    character.setInView(true);
    FMBrainBase brain;
    FieldProbe::setBrain(character, &brain);
    character.setMotionNo(3, -1, 0.0f, 2.0f, false, true);
    EXPECT_FALSE(character.isEndMotin());
    runCharacterFrame(character, 0.25f);
    EXPECT_FALSE(character.isEndMotin());
    runCharacterFrame(character, 0.3f);
    EXPECT_TRUE(character.isEndMotin()) << "one second at twice the speed";
    // The next motion keeps the character's speed and loops; it counts as ended once it has
    // wrapped (a wait on a character looping its wait motion ends after one pass).
    character.setMotion(4, -1, 0.0f, true, false);
    EXPECT_FLOAT_EQ(model.m_motion.current().speed, 2.0f);
    runCharacterFrame(character, 0.25f);
    EXPECT_FALSE(character.isEndMotin());
    runCharacterFrame(character, 0.5f);
    EXPECT_TRUE(character.isEndMotin()) << "wrapped after one pass";
    EXPECT_NEAR(model.m_motion.current().frame, 0.5f, 1e-5f) << "and loops on";

    character.setPosition(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(model.getPosition().getZ(), 3.0f);
    character.setAlpha(0.0f, 1.0f, 0);
    runCharacterFrame(character, 0.5f);
    EXPECT_NEAR(model.getColor()[3], 0.5f, 1e-5f);
    EXPECT_TRUE(character.isAlphaCurve());
    character.setDisp(false);
    EXPECT_FALSE(model.isShown());
    model.m_bounds.halfExtents = Vector4(15.0f, 0.0f, 20.0f, 0.0f);
    EXPECT_FLOAT_EQ(character.getRadius(), 25.0f);
}

TEST(FieldCharacterTest, ThePlaySpeedChangesTheModelsSpeedWithoutRestartingItsMotion) {
    FMICharacter character(1, 10);
    Chara model(-1, 0);
    vxgl::CMotionData data(2.0f, {});
    ambrix::MotionEntry entry;
    entry.id = 5;
    entry.motionData = &data;
    model.addMotion(entry);
    character.setModel(&model);
    character.setMotion(5, -1, 0.0f, true, true);
    model.m_motion.setCurrentFrame(0.5f);
    const float frame = model.m_motion.current().frame;
    // The same speed leaves the motion alone; a new one (the walk follows the stick every frame)
    // changes the speed and keeps the motion's time.
    for (float speed : {1.0f, 1.25f}) {
        character.setPlaySpeed(speed);
        EXPECT_FLOAT_EQ(model.getMotionSpeed(), speed);
        EXPECT_FLOAT_EQ(character.getMotionSpeed(), speed);
        EXPECT_FLOAT_EQ(model.m_motion.current().frame, frame) << speed;
    }
}

// Under an event the character's facing is its model's, so a turn the event plays on the model
// shows through; its motion speed is always the model's. Without a model it keeps what it was
// given; under any other brain the facing is the brain's, which the model takes each update.
TEST(FieldCharacterTest, TheRotationAndTheMotionSpeedAreTheModels) {
    FMICharacter character(1, 10);
    FMBrainBase brain;
    FieldProbe::setBrain(character, &brain);
    character.setRotation(Vector3(0.0f, 0.5f, 0.0f));
    EXPECT_FLOAT_EQ(character.getRotation().getY(), 0.5f) << "no model yet";
    character.setPlaySpeed(1.5f);
    EXPECT_FLOAT_EQ(character.getMotionSpeed(), 1.5f);

    Chara model(-1, 0);
    character.setModel(&model);
    character.setRotation(Vector3(0.0f, 0.5f, 0.0f));
    model.setRotCurve(Vector3(0.0f, 1.5f, 0.0f), 1.0f, 0);
    model.animateIfActive(0.5f);
    const float turned = model.getRotation().getY();
    EXPECT_GT(turned, 0.5f);
    EXPECT_LT(turned, 1.5f);
    EXPECT_FLOAT_EQ(character.getRotation().getY(), 0.5f) << "a brain that walks the character";
    brain.setKind(BRAIN_MODE_EVENT);
    EXPECT_FLOAT_EQ(character.getRotation().getY(), turned) << "the event's turn of the model";
    EXPECT_FLOAT_EQ(brain.getRotation().getY(), 0.5f);

    model.setMotionSpeed(0.25f);
    EXPECT_FLOAT_EQ(character.getMotionSpeed(), 0.25f);
    // An event set the model's speed behind the character's back: putting back the speed the
    // character last asked for must reach the model, and asking for the model's own speed
    // becomes the character's speed for later motions.
    character.setPlaySpeed(1.5f);
    EXPECT_FLOAT_EQ(model.getMotionSpeed(), 1.5f);
    model.setMotionSpeed(0.5f);
    character.setPlaySpeed(0.5f);
    EXPECT_FLOAT_EQ(model.getMotionSpeed(), 0.5f);
    character.playMotionIfChanged(4, -1, 0.0f, true);
    EXPECT_FLOAT_EQ(model.getMotionSpeed(), 0.5f) << "a new motion keeps the speed last asked for";
    character.setModel(nullptr);
    FieldProbe::setBrain(character, nullptr);
}

TEST(FieldCharacterTest, MotionRecordsPlayOverTheirTimePairAndDropTheQueue) {
    FMICharacter character(1, 10);
    Chara model(-1, 0);
    vxgl::CMotionData data(2.0f, {});
    for (int32_t motion : {5, 6}) {
        ambrix::MotionEntry entry;
        entry.id = motion;
        entry.motionData = &data;
        model.addMotion(entry);
    }
    character.setModel(&model);
    character.setMotion(5, -1, 0.0f, true, true);
    character.queueMotion(9);
    character.setPlaySpeed(1.5f);

    const CharaMotionRecord six{6, -1};
    character.setMotionData(&six, 0.5f, 1.5f, 0.0f, false);
    EXPECT_EQ(character.getMotionTag(), 6);
    EXPECT_EQ(character.getOldMotionTag(), -1) << "only the tag follows a record";
    EXPECT_FALSE(character.isMotionQueueBusy()) << "a record drops the queue, busy or not";
    const ambrix::MotionState& state = model.m_motion.current();
    EXPECT_EQ(state.id, 6);
    EXPECT_FLOAT_EQ(state.start, 0.5f);
    EXPECT_FLOAT_EQ(state.end, 1.5f);
    EXPECT_FLOAT_EQ(state.frame, 0.5f);
    EXPECT_FALSE(state.loop);
    EXPECT_FLOAT_EQ(state.speed, 1.5f) << "the character's speed stays";

    // The motion already playing, and a null record, change nothing.
    character.setMotionData(&six, 0.0f, 2.0f, 0.0f, true);
    EXPECT_FLOAT_EQ(model.m_motion.current().start, 0.5f);
    character.setMotionData(nullptr, 0.0f, 2.0f, 0.0f, true);
    EXPECT_EQ(character.getMotionTag(), 6);
    // Without a model only the tags follow.
    FMICharacter bare(2, 11);
    bare.setMotionData(&six, 0.0f, 1.0f, 0.0f, true);
    EXPECT_EQ(bare.getMotionTag(), 6);
}

Chara* buildFieldTestChara(int32_t, int32_t charaId, int32_t baseId, vxgl::CScene*, int32_t weapon, bool) {
    auto* chara = new Chara(charaId, baseId);
    chara->setWeaponNo(weapon);
    return chara;
}

// Character 300 stands for a party member that chose outfit 4.
const CharaCostumeService kFieldPartyCostume{
    [] { return false; }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    [](int32_t id) { return id == 300; },
    [](int32_t id) { return id == 300 ? 4 : -1; },
};

TEST(FieldCharacterTest, ModelsComeInTheAskedOrTheDefaultVariationWithTheOptionAsWeapon) {
    setCharaCreateFunction(&buildFieldTestChara);
    setCharaCostumeService(&kFieldPartyCostume);
    struct Case {
        int32_t charaId;
        int32_t variation;
        int32_t option;
        int32_t expectedVariation;
    };
    for (const Case& c : {Case{301, 2, 1, 2}, Case{300, -1, -1, 4}, Case{300, 3, 0, 3}}) {
        FMICharacter character(c.charaId, 0, 0, c.option);
        character.setPosition(Vector3(5.0f, 0.0f, -5.0f));
        character.createModel(c.charaId, c.variation, -1, c.option, true);
        Chara* model = character.getModel();
        ASSERT_NE(model, nullptr) << c.charaId;
        EXPECT_EQ(model->getVariation(), c.expectedVariation) << c.charaId << " asked " << c.variation;
        EXPECT_EQ(model->getWeaponNo(), c.option);
        EXPECT_EQ(model->getPosition().getX(), 5.0f);
        EXPECT_FALSE(character.isAttached()) << "attached later";
        character.createModel(c.charaId, 1, -1, c.option, true);
        EXPECT_EQ(character.getModel(), model) << "only when there is no model yet";
        character.releaseModel();
        EXPECT_EQ(character.getModel(), nullptr);
    }
    setCharaCostumeService(nullptr);
    setCharaCreateFunction(nullptr);
}

// Shows the field variation the player's model is created with.
class VariationProbe final : public FMICharacter {
public:
    using FMICharacter::FMICharacter;
    using FMICharacter::getFieldVariation;
};

using FieldVariationTest = charatest::CharaFixtureTest;

// Without a map's outfit rule (no field world here) and without costumes every character, the
// player too, wears the model its database row names; a row without one gives none.
TEST_F(FieldVariationTest, WithoutAMapRuleTheRowsModelIsWorn) {
    costume::setCostumeSuppressed(true);
    charatest::CharaTableSet set;
    set.chara("", baseTag(7));
    set.chara("", baseTag(12));
    set.chara("", "NO_SUCH_BASE");
    load(set);
    EXPECT_EQ(VariationProbe(0, 0, 0, 0).getFieldVariation(), 7);
    EXPECT_EQ(VariationProbe(1, 0, 0, 0).getFieldVariation(), 12);
    EXPECT_EQ(VariationProbe(2, 0, 0, 0).getFieldVariation(), -1);
    EXPECT_EQ(VariationProbe(655, 0, 0, 0).getFieldVariation(), -1);
    costume::setCostumeSuppressed(false);
}

// On the demo set's character tables the costume chosen for the player reaches its field model:
// the player's base is its default costume's model (the uniform), which the costume table maps
// to the chosen costume's; the gym wear's model draws in its own clothes and moves on the
// figure's motions, as the uniform does.
TEST_F(FieldVariationTest, TheDemoPlayerTakesTheModelOfTheCostumeChosenForIt) {
    charatest::CharaTableSet tables;
    ASSERT_TRUE(demodata::buildCharaTables(tables));
    load(tables);
    costume::installCostumeServices();
    costume::setCostumeApplied(true);
    const CharaDataTable* data = CharaDataTable::getInstance();
    constexpr int32_t kUniform = 2, kGymWear = 573;
    costume::setSelection(0, 0);
    EXPECT_EQ(getCharaBaseId(0), kUniform);
    costume::setSelection(0, 1);
    EXPECT_EQ(getCharaBaseId(0), kGymWear);
    EXPECT_EQ(VariationProbe(0, 0, 0, 0).getFieldVariation(), kGymWear) << "the costume's dry model";
    const CharaBaseRow* uniform = data->findBaseRow(kUniform);
    const CharaBaseRow* gym = data->findBaseRow(kGymWear);
    ASSERT_NE(uniform, nullptr);
    ASSERT_NE(gym, nullptr);
    EXPECT_EQ(gym->defaultTexture, "chara000_gym_wear");
    EXPECT_EQ(gym->Model, uniform->Model);
    EXPECT_EQ(gym->motionSets[0], uniform->motionSets[0]);
    EXPECT_EQ(uniform->motionSets[0], 0) << "the set that holds the figure's motions";
    costume::setCostumeApplied(false);
    EXPECT_EQ(getCharaBaseId(0), kUniform) << "costumes switched off";
    costume::removeCostumeServices();
}

// The demo maps' visible enemies (the characters their enemy records name) wear a model set of
// their own, written into the demo set, and not the figure every person on the field wears: a
// player tells an enemy from the NPCs at a glance.
TEST_F(FieldVariationTest, TheDemoFieldsEnemiesWearAModelOfTheirOwn) {
    struct RecordSink final : TableSink {
        std::string records;
        bool addTable(const std::string& path, const std::string& text, bool) override {
            if (path == FMDataEnemy::kRecordFile)
                records = text;
            return true;
        }
    } sink;
    ASSERT_TRUE(writeDemoFieldInfoTables(sink));
    std::set<int32_t> enemies;
    const std::regex charaId("charaId=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(sink.records.begin(), sink.records.end(), charaId); it != std::sregex_iterator();
         ++it)
        enemies.insert(std::stoi((*it)[1].str()));
    ASSERT_FALSE(enemies.empty());

    charatest::CharaTableSet tables;
    ASSERT_TRUE(demodata::buildCharaTables(tables));
    load(tables);
    const CharaDataTable* data = CharaDataTable::getInstance();
    ASSERT_NE(data, nullptr);
    demodata::DemoDataSet set;
    demodata::writeDemoModels(set);
    // Archive entries are stored as "\\" + the path in lower case, with backslashes.
    const auto written = [&](const CharaBaseRow& row) {
        std::string path = "\\data\\x64\\" + row.Directory + "\\" + row.Model + ".ambrix.gz";
        std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return std::any_of(set.entries().begin(), set.entries().end(), [&](const demodata::DemoDataSet::Entry& e) {
            return !e.input.data.empty() && e.input.name == path;
        });
    };
    const auto modelOf = [&](int32_t chara) {
        const CharaBaseRow* row = data->findBaseRow(getCharaBaseId(chara));
        return row != nullptr ? row->Directory + "/" + row->Model : std::string();
    };
    std::set<std::string> enemyModels;
    for (int32_t enemy : enemies) {
        SCOPED_TRACE(enemy);
        const CharaBaseRow* own = data->findBaseRow(getCharaBaseId(enemy));
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(written(*own)) << own->Directory << "/" << own->Model;
        enemyModels.insert(modelOf(enemy));
    }
    // The people (the player, the party, the classmates and the school's NPCs, the talk's NPC 110
    // among them) in their default costumes, with costumes applied: a costume whose model is an
    // enemy's base would dress its wearer as the enemy.
    costume::installCostumeServices();
    costume::setCostumeApplied(true);
    for (int32_t person = 0; person <= 247; ++person) {
        if (enemies.count(person) != 0 || demodata::isDemoMonsterChara(person) || modelOf(person).empty())
            continue;
        EXPECT_EQ(enemyModels.count(modelOf(person)), 0u) << "person " << person << " wears " << modelOf(person);
    }
    EXPECT_EQ(modelOf(110), modelOf(1)) << "the talk's NPC wears the people's figure";
    costume::setCostumeApplied(false);
    costume::removeCostumeServices();
}

// Every model the costume table names is the people's figure: a costume on a battle monster's
// base would show the beast on the costume screen. The monsters' characters keep the beast, and
// a costume's base that no character row stands on carries a texture of its own, so its wearer is
// not dressed in the player's clothes.
TEST_F(FieldVariationTest, EveryDemoCostumeIsTheFigureAndTheMonstersStayTheBeast) {
    charatest::CharaTableSet tables;
    ASSERT_TRUE(demodata::buildCharaTables(tables));
    load(tables);
    const CharaDataTable* data = CharaDataTable::getInstance();
    ASSERT_NE(data, nullptr);
    const auto modelOfBase = [&](int32_t base) {
        const CharaBaseRow* row = data->findBaseRow(base);
        return row != nullptr ? row->Directory + "/" + row->Model : std::string();
    };
    const std::string figure = modelOfBase(getCharaBaseId(1));
    ASSERT_EQ(figure, "Chara000/chara000");
    for (int32_t costumeIndex = 0; costumeIndex < costume::kCostumeCount; ++costumeIndex) {
        const costume::CostumeRow* row = costume::getCostumeRow(costumeIndex);
        ASSERT_NE(row, nullptr);
        for (int32_t base : {row->normalModel, row->intermediateModel, row->fullModel}) {
            SCOPED_TRACE(testing::Message() << "costume " << costumeIndex << " base " << base);
            EXPECT_EQ(modelOfBase(base), figure);
            const CharaBaseRow* baseRow = data->findBaseRow(base);
            if (baseRow != nullptr && base <= 604 && findCharaIdByBase(base) < 0)
                EXPECT_FALSE(baseRow->defaultTexture.empty()) << "no clothes of its own";
        }
    }
    for (int32_t monster : {100, 101, 102, 103, 105, 160, 164}) {
        SCOPED_TRACE(monster);
        EXPECT_EQ(modelOfBase(getCharaBaseId(monster)), "Chara100/chara100");
    }
}

// The item box's reaction plays the box's motion 0, which opens its lid: the box's base takes the
// motion set that holds that motion, and no other base does (its motion 0 would be a person's idle).
TEST_F(FieldVariationTest, OnlyTheDemoItemBoxTakesTheMotionSetOfItsOpening) {
    charatest::CharaTableSet tables;
    ASSERT_TRUE(demodata::buildCharaTables(tables));
    load(tables);
    const CharaDataTable* data = CharaDataTable::getInstance();
    ASSERT_NE(data, nullptr);
    const int32_t boxBase = getCharaBaseId(findTag(TagGroup::Chara, kDemoItemBoxChara));
    const CharaBaseRow* box = data->findBaseRow(boxBase);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->motionSets[0], demodata::kDemoItemBoxMotionSet);
    for (int32_t base = 0; base < kCharaBaseTagCount; ++base) {
        if (const CharaBaseRow* row = data->findBaseRow(base); row != nullptr && base != boxBase) {
            EXPECT_NE(row->motionSets[0], demodata::kDemoItemBoxMotionSet) << "base " << base;
        }
    }
    demodata::DemoDataSet set;
    demodata::writeDemoModels(set);
    EXPECT_TRUE(std::any_of(set.entries().begin(), set.entries().end(), [](const demodata::DemoDataSet::Entry& e) {
        return e.input.name == "\\data\\x64\\character\\motion37\\motion37_000.ambrix.gz" && !e.input.data.empty();
    })) << "the opening, motion 0 of the box's set";
}

// Taking the phone out hangs the phone's character (bare, or in its case once the case event
// ran) on the player's hand: each stands on a phone-sized model of its own that the demo writes,
// not the people's figure, which would stand a whole person in the player while the phone is out.
TEST_F(FieldVariationTest, ThePhonesCharactersAreAPhoneNotAPerson) {
    charatest::CharaTableSet tables;
    ASSERT_TRUE(demodata::buildCharaTables(tables));
    load(tables);
    const CharaDataTable* data = CharaDataTable::getInstance();
    ASSERT_NE(data, nullptr);
    demodata::DemoDataSet set;
    demodata::writeDemoModels(set);
    const std::string figure = "Chara000/chara000";
    for (int32_t phone : {FMStateFreeSpace::kPhone, FMStateFreeSpace::kCasedPhone}) {
        SCOPED_TRACE(phone);
        const CharaBaseRow* base = data->findBaseRow(getCharaBaseId(phone));
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->Directory + "/" + base->Model, std::string(demodata::kDemoPhoneFolder) + "/" +
                                                           demodata::kDemoPhoneModel);
        std::string path = "\\data\\x64\\" + base->Directory + "\\" + base->Model + ".ambrix.gz";
        std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_TRUE(std::any_of(set.entries().begin(), set.entries().end(), [&](const demodata::DemoDataSet::Entry& e) {
            return !e.input.data.empty() && e.input.name == path;
        })) << path;
        const CharaDataRow* row = data->findCharaRow(phone);
        ASSERT_NE(row, nullptr);
        EXPECT_GT(row->Height, 0.0f);
        EXPECT_LT(row->Height, 30.0f) << "a hand-held thing, not a person";
        EXPECT_TRUE(row->LoadTexture.empty()) << "the phone keeps its own colours, not the other clothes";
    }
}

// The contact test of an encounter measures from the player's feet joint: the foot share of its
// database row raises it above the model's root (height 100, foot 0.2: 20 up).
TEST_F(FieldVariationTest, TouchingAnEnemyIsMeasuredFromThePlayersFeet) {
    charatest::CharaTableSet set;
    set.chara("", baseTag(7)).set("Height", "100").set("Foot", "0.2");
    load(set);
    FMCore field(nullptr);
    FMCharacterCore core;
    struct NormalBrain final : FMBrainBase {
        int32_t getThinkState() const override { return THINK_STATE_NORMAL; }
    } playerBrain, enemyBrain;
    FMICharacter player(0, 0), enemy(2, 510);
    Chara playerModel(0, 7), enemyModel(-1, 0);
    player.setModel(&playerModel);
    enemy.setModel(&enemyModel);
    FieldProbe::setBrain(player, &playerBrain);
    FieldProbe::setBrain(enemy, &enemyBrain);
    core.setPlayer(&player);
    FieldProbe::addEnemy(core, &enemy);
    player.setPosition(Vector3(0.0f, 0.0f, 0.0f));
    // Neither has a capsule: the enemy's top is its bottom, the player's top its feet.
    for (const auto& [height, met] : std::vector<std::pair<float, bool>>{{5.0f, false}, {15.0f, true}}) {
        enemy.setPosition(Vector3(0.0f, height, 0.0f));
        EXPECT_EQ(core.checkEncounter(false), met) << height;
    }
    core.remove(&enemy);
    core.setPlayer(nullptr);
    FieldProbe::setBrain(player, nullptr);
    FieldProbe::setBrain(enemy, nullptr);
}

// A model hung on a parent fades by the distance of where its world matrix puts it, not of the
// world's origin.
TEST(FieldCharacterTest, AParentedModelFadesByItsWorldPosition) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    Chara parent(-1, 0);
    Chara model(-1, 0);
    parent.setModelRequest(ambrix::ModelResourceRequest{});
    model.setModelRequest(ambrix::ModelResourceRequest{});
    model.linkTo(&parent, 0);
    ASSERT_EQ(model.getParent(), &parent);
    Matrix4::translate(&model.m_linkedWorld, Matrix4::identity(), Vector3(0.0f, 0.0f, 5000.0f));
    FMICharacter character(1, 10);
    character.setModel(&model);
    character.updateVisibility(0.01f, Vector3(0.0f, 0.0f, 0.0f), 1000.0f * 1000.0f);
    EXPECT_EQ(character.getFadeState(), FADE_STATE_FAR_HIDDEN);
    character.setModel(nullptr);
    model.unlink();
}

// The view test the core runs for new NPCs: near characters are always in view, others within the
// limit (the argument, else the stage's draw distance; none when that is negative).
TEST(FieldCharacterTest, TheViewTestForNewCharactersTakesTheNearRadiusAndTheLimit) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    FMICharacter character(1, 10);
    EXPECT_FALSE(character.updateInView(100.0f)) << "no field camera";

    FMFieldCamera camera;
    ASSERT_TRUE(camera.create());
    FMGlobal::setFieldCamera(&camera);
    camera.getCamera()->setLookAt(Vector3(0.0f, 100.0f, 0.0f), Vector3(0.0f, 100.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    character.setInView(true);
    character.setPosition(Vector3(5000.0f, 0.0f, 0.0f));
    EXPECT_FALSE(character.updateInView(100.0f)) << "eye on the target";
    EXPECT_TRUE(character.isInView()) << "and nothing changes";

    camera.getCamera()->setLookAt(Vector3(0.0f, 100.0f, 0.0f), Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 1.0f, 0.0f));
    FMStage stage;
    stage.dispChara = 500.0f;
    struct Case {
        float x;
        float farDistance;
        bool withStage;
        bool inView;
    };
    // Without a database row the near radius is the margin of 40; y never counts.
    for (const Case& c : {Case{999.0f, 1000.0f, true, true}, Case{1001.0f, 1000.0f, true, false},
                          Case{30.0f, 10.0f, true, true}, Case{600.0f, 0.0f, true, false},
                          Case{100000.0f, 0.0f, false, true}}) {
        if (c.withStage)
            FMGlobal::setStage(&stage);
        else
            FMGlobal::unsetStage();
        character.setPosition(Vector3(c.x, 300.0f, 0.0f));
        EXPECT_EQ(character.updateInView(c.farDistance), c.inView) << c.x << " limit " << c.farDistance;
        EXPECT_EQ(character.isInView(), c.inView);
    }
    FMGlobal::unsetStage();

    // A brain that always moves keeps its character in view over every distance.
    struct AlwaysSeenBrain final : FMBrainBase {
        bool isAlwaysMove() const override { return true; }
    } brain;
    FieldProbe::setBrain(character, &brain);
    character.setPosition(Vector3(1.0e6f, 0.0f, 0.0f));
    EXPECT_TRUE(character.updateInView(10.0f));
    FieldProbe::setBrain(character, nullptr);
    FMGlobal::clear();
    camera.destroy();
}

TEST(FieldCharacterTest, TheCollisionLineFollowsTheRunningPositionMoveRaised) {
    fieldtest::FieldCollisionWorld world;
    ASSERT_TRUE(world.ready());
    // A wall of the field's walls across +z at z = 100, 40 units high: only a line raised by 60
    // over ground at y = 0 passes above it.
    world.addBox(Vector3(0, 20, 100), Vector3(0, 0, 0), Vector3(500, 20, 5), kFieldCollisionMask);
    FMICharacter character(1, 10);
    FMBrainBase brain;
    character.movePosition(Vector3(0.0f, 0.0f, 200.0f), 1.0f);
    EXPECT_FALSE(character.isHitCollision()) << "no brain";
    FieldProbe::setBrain(character, &brain);
    EXPECT_FALSE(character.isHitCollision()) << "no move";
    character.movePosition(Vector3(0.0f, -50.0f, 200.0f), 1.0f);
    EXPECT_TRUE(character.isHitCollision()) << "the far end raised to 10 meets the wall";
    character.movePosition(Vector3(0.0f, 0.0f, 200.0f), 1.0f);
    EXPECT_FALSE(character.isHitCollision()) << "at 60 the line passes over";
    character.movePosition(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_FALSE(character.isHitCollision()) << "a move of no length";
    // The line runs from where the move began, also once the mover has passed the wall: from
    // (0, 10, 0) to (0, 60, 200) it is at 35 over the wall, below its top at 40.
    character.setPosition(Vector3(0.0f, -50.0f, 0.0f));
    character.movePosition(Vector3(0.0f, 0.0f, 200.0f), 1.0f);
    brain.getMoveData()->update(0.6f);
    ASSERT_GT(brain.getMoveData()->getPosition().getZ(), 110.0f);
    EXPECT_TRUE(character.isHitCollision()) << "measured from the start, not from where the mover is";
    character.setPosition(Vector3(0.0f, 0.0f, 0.0f));
    character.movePosition(Vector3(0.0f, -50.0f, 200.0f), 1.0f);
    character.stopMovePosition();
    EXPECT_FALSE(brain.isMoving());
    EXPECT_FALSE(character.isHitCollision());
    EXPECT_EQ(character.getMotionTag(), 0);
}

TEST(FieldCharacterTest, TheCoreListsAndFindsByCharaId) {
    FMCharacterCore core;
    FMICharacter player(1, 7), enemy(2, 8), npc(3, 8);
    core.setPlayer(&player);
    FieldProbe::addEnemy(core, &enemy);
    FieldProbe::addNpc(core, &npc);
    EXPECT_EQ(core.findByCharaId(7), &player);
    EXPECT_EQ(core.findByCharaId(8), &enemy) << "enemies before NPCs";
    EXPECT_EQ(core.findByCharaId(9), nullptr);
    EXPECT_EQ(core.getEnemyAt(1), nullptr);
    core.remove(&enemy);
    EXPECT_EQ(core.findByCharaId(8), &npc);
    EXPECT_EQ(core.getEnemyCount(), 0u);
}


} // namespace

namespace {

TEST(FieldConstantsTest, DerivedValuesFollowTheirBases) {
    EXPECT_FLOAT_EQ(fm_constants::kCharacterAcceleration.yConst(), 14.709975f);
    EXPECT_FLOAT_EQ(fm_constants::kCharacterHalfAcceleration.yConst(), 7.3549875f);
    EXPECT_EQ(fm_constants::kCharacterHalfAcceleration.xConst(), 0.0f);
    EXPECT_FLOAT_EQ(fm_constants::kLoopHudFrameRate, 0.01f / 90.0f);
}

} // namespace
