// The character object built from fixture tables with the resource loader running: which rows and
// files a character id leads to, the build that ends when its files are missing, the neck motion
// that becomes the look poses, set-up once, turns asked by a mover, the release back to the constructed state and the parts reload.
#include "event/chara/Chara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "CharaTestSupport.h"
#include "ContainerWriter.h"
#include "GzBlockWriter.h"
#include "ambrix/language/LanguageSetting.h"
#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/resource/ResourceLoader.h"
#include "data/character/EffectPackData.h"
#include "data/character/SkinClothExtensionCore.h"
#include "data/files/DataFileSystem.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/MotionData.h"
#include "vxgl/system/System.h"

namespace {

using namespace charatest;

constexpr float kObjectPi = std::numbers::pi_v<float>;

// A mover that walks along x at one unit a second and asks for a turn to a fixed rotation.
class StraightTestMover final : public CharaMover {
public:
    explicit StraightTestMover(Vector3 turn) : m_turn(turn) {}
    bool update(float dt) override {
        m_x += dt;
        return true;
    }
    bool isMoving() const override { return true; }
    Vector3 getPosition() const override { return Vector3(m_x, 0.0f, 0.0f); }
    bool getTurnTarget(Vector3& target) const override {
        target = m_turn;
        return true;
    }

private:
    Vector3 m_turn;
    float m_x = 0.0f;
};

class CharaObjectTest : public CharaFixtureTest {
protected:
    void SetUp() override {
        CharaFixtureTest::SetUp();
        ASSERT_TRUE(ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64));
    }
    void TearDown() override {
        finalCharaRegistry();
        ambrix::terminateResourceLoader();
        CharaFixtureTest::TearDown();
    }

    // Character 5 of base 10 (the base row's folder "Pc10", a default texture, a face file) and
    // character 6 whose row sizes it.
    CharaTableSet tables() {
        CharaTableSet set;
        for (int32_t id = 0; id < 5; ++id)
            set.chara("", baseTag(20 + id));
        set.chara("", baseTag(10))
            .set("Size", vectorText(2.0f, 3.0f, 4.0f))
            .set("High", "0.5")
            .set("LoadTexture", "own_tex")
            .set("isHideShadow", "true");
        for (int32_t base = 0; base <= 10; ++base) {
            TableXml& row = set.base("Pc" + std::to_string(base), "pc", "pc_MODEL");
            if (base == 10)
                row.set("defaultTexture", "base_tex").set("Facial", "pc_face").set("Neck", "pc_neck");
        }
        return set;
    }
};

TEST_F(CharaObjectTest, ACharacterTakesItsRowsAndBuildsEmptyWithoutItsFiles) {
    load(tables());
    writeHostFile("Pc10/pc_face.ambrix.gz", "x"); // the neck file is missing
    Chara* chara = Chara::create(0, 5, 10, nullptr, 2, false);
    ASSERT_NE(chara, nullptr);
    EXPECT_EQ(chara->getCharaId(), 5);
    EXPECT_EQ(chara->getBaseId(), 10);
    EXPECT_EQ(chara->getWeaponNo(), 2);
    EXPECT_FALSE(chara->m_castsShadow);
    EXPECT_FALSE(chara->m_castsLight) << "the row hides its shadow: no bounce light either";
    EXPECT_FLOAT_EQ(chara->getLayers()[2].scale.getZ(), 4.0f);
    EXPECT_FLOAT_EQ(chara->getLayers()[2].translation.getY(), 0.5f);
    EXPECT_EQ(chara->getRequestedTexture(), "Pc10/own_tex.g1t");
    EXPECT_TRUE(chara->hasFacialMotion());
    EXPECT_FALSE(chara->hasNeckMotion()) << "a missing file is not asked for";
    // The model file does not exist: the build ended and the character shows nothing.
    EXPECT_FALSE(chara->isModelBuilt());
    EXPECT_TRUE(chara->isLoaded());
    EXPECT_FALSE(chara->isSetupDone()) << "no scene, no set-up";
    chara->completeSetup();
    EXPECT_TRUE(chara->isSetupDone());
    chara->completeSetup();
    EXPECT_TRUE(chara->isSetupDone());
    delete chara;

    // Whether the missing files have settled before the build is up to the file worker; the build
    // itself waits for the owner.
    Chara* waiting = Chara::create(0, 5, 10, nullptr, -1, true);
    EXPECT_FALSE(waiting->isBuildEnded()) << "noSetup leaves the build to the owner";
    waiting->build(nullptr);
    EXPECT_TRUE(waiting->isBuildEnded());
    EXPECT_TRUE(waiting->isLoaded());
    delete waiting;
}

// A motion file as the game ships motions: a compressed container whose section is the motion.
std::string motionFile(const char* section, float seconds) {
    const vxgl::CMotionData motion(seconds, {{0, {}}});
    std::vector<uint8_t> image;
    std::vector<uint8_t> packed;
    const std::vector<uint8_t> bytes(motion.getData(), motion.getData() + motion.getDataSize());
    if (!nerithcontainer::buildContainer({{section, bytes}}, 1, image) ||
        !gzblock::writeUnpackableContainer(packed, image.data(), image.size()))
        return {};
    return std::string(packed.begin(), packed.end());
}

TEST_F(CharaObjectTest, TheNeckAndFacialMotionsGoToTheBuiltCharacter) {
    load(tables());
    const std::string neck = motionFile("pc_neck.g1a", 1.5f);
    const std::string face = motionFile("pc_face.g1a", 0.75f);
    ASSERT_FALSE(neck.empty());
    ASSERT_FALSE(face.empty());
    writeHostFile("Pc10/pc_neck.ambrix.gz", neck);
    writeHostFile("Pc10/pc_face.ambrix.gz", face);

    Chara* chara = Chara::create(0, 5, 10, nullptr, -1, false);
    ASSERT_TRUE(chara->hasNeckMotion());
    const vxgl::CMotionData* look = chara->m_motion.getLookAtMotion();
    ASSERT_NE(look, nullptr) << "the built character holds the neck motion as its look poses";
    EXPECT_NEAR(look->getLength(), 1.5f, 1e-4f) << "the motion read from the file";
    EXPECT_EQ(chara->m_motion.getLookAt(), &chara->m_lookAt);
    const vxgl::CMotionData* facial = chara->getFacialMotion();
    ASSERT_NE(facial, nullptr) << "the facial file is handed over as the neck file is";
    EXPECT_NEAR(facial->getLength(), 0.75f, 1e-4f);
    delete chara;

    // A file that is no motion gives neither; nor does a character left unbuilt.
    writeHostFile("Pc10/pc_neck.ambrix.gz", "not a container");
    writeHostFile("Pc10/pc_face.ambrix.gz", "not a container");
    Chara* broken = Chara::create(0, 5, 10, nullptr, -1, false);
    EXPECT_TRUE(broken->hasNeckMotion());
    EXPECT_TRUE(broken->hasFacialMotion());
    EXPECT_EQ(broken->m_motion.getLookAtMotion(), nullptr);
    EXPECT_EQ(broken->m_motion.getLookAt(), nullptr);
    EXPECT_EQ(broken->getFacialMotion(), nullptr);
    delete broken;
    writeHostFile("Pc10/pc_face.ambrix.gz", face);
    Chara* unbuilt = Chara::create(0, 5, 10, nullptr, -1, true);
    EXPECT_EQ(unbuilt->m_motion.getLookAtMotion(), nullptr);
    EXPECT_EQ(unbuilt->getFacialMotion(), nullptr);
    delete unbuilt;
}

TEST_F(CharaObjectTest, ACharacterHoldsItsEffectPackageWhileItLives) {
    load(tables());
    const std::string list = "<EffectPackList><Pack no=\"42\" path=\"effect/p042.ambrix\"/>"
                             "<Pack no=\"43\" path=\"effect/p043.ambrix\"/></EffectPackList>";
    ASSERT_TRUE(ambrix::parseEffectPackageList(list.data(), list.size()));
    // Until the effect pack table is read, no character takes a package.
    Chara* before = Chara::create(0, 5, 10, nullptr, -1, true);
    EXPECT_EQ(ambrix::getEffectPackageInfo(42).refCount, 0);

    TableXml packs;
    packs.row().set("pack_no", 42).set("tag_type", 0).set("tag", charaTag(5));
    packs.row().set("pack_no", 43).set("tag_type", 1).set("tag", charaTag(5));
    // The table is read as the game reads its encoded tables.
    struct DataFileAccess {
        DataFileAccess() { installDataFileSystemAccess(ambrix::kLanguageEnglish); }
        ~DataFileAccess() { uninstallDataFileSystemAccess(); }
    } access;
    FolderTableSink sink(m_folder, {"Saves_EN"});
    ASSERT_TRUE(sink.addTable(EffectPackData::kFile, packs.text(), true));
    ASSERT_TRUE(EffectPackData::getInstance()->loadAll());
    Chara* first = Chara::create(0, 5, 10, nullptr, -1, true);
    Chara* second = Chara::create(0, 5, 10, nullptr, -1, true);
    Chara* other = Chara::create(0, 4, 24, nullptr, -1, true);
    EXPECT_EQ(ambrix::getEffectPackageInfo(42).refCount, 2);
    EXPECT_EQ(ambrix::getEffectPackageInfo(43).refCount, 0) << "an event's package";
    delete before;
    EXPECT_EQ(ambrix::getEffectPackageInfo(42).refCount, 2) << "it took nothing, so it gives nothing back";
    delete first;
    EXPECT_EQ(ambrix::getEffectPackageInfo(42).refCount, 1);
    delete other;
    delete second;
    EXPECT_EQ(ambrix::getEffectPackageInfo(42).refCount, 0);
    EffectPackData::releaseInstance();
    ambrix::releaseEffectPackageList();
}

// Costume characters 5 (owner of base 10 is character 5) and 3 (nobody owns base 30).
const CharaCostumeService kObjectCostume{
    [] { return false; },
    [](int32_t id) { return id == 5 || id == 3; },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

TEST_F(CharaObjectTest, ACostumeCharacterWithoutAnOwnerOfItsBaseSizesItselfAndTakesTheBaseTexture) {
    CharaTableSet set = tables();
    set.base("Pc11", "pc", "pc_MODEL").set("defaultTexture", "base_tex");
    load(set);
    setCharaCostumeService(&kObjectCostume);
    // Base 11 is in no character row: character 5's own row, without its own texture.
    Chara* costume = Chara::create(0, 5, 11, nullptr, -1, true);
    EXPECT_FLOAT_EQ(costume->getLayers()[2].scale.getX(), 2.0f);
    EXPECT_EQ(costume->getRequestedTexture(), "Pc11/base_tex.g1t");
    delete costume;
    // Base 10 is character 5's: its row and texture.
    Chara* owned = Chara::create(0, 3, 10, nullptr, -1, true);
    EXPECT_FLOAT_EQ(owned->getLayers()[2].scale.getX(), 2.0f);
    EXPECT_EQ(owned->getRequestedTexture(), "Pc10/own_tex.g1t");
    delete owned;
}

TEST_F(CharaObjectTest, AMoverPlacesTheCharacterAndTurnsItAtFiveHundredDegreesASecond) {
    load(tables());
    Chara chara(5, 10);
    chara.setRotation(Vector3(0.0f, 170.0f * kObjectPi / 180.0f, 0.0f));
    // -170 degrees lies 20 degrees further on: the short way, 0.04 s at 500 degrees a second.
    chara.setMover(new StraightTestMover(Vector3(0.0f, -170.0f * kObjectPi / 180.0f, 0.0f)));
    chara.setMotionPaused(true);
    chara.update(0.02f);
    EXPECT_FLOAT_EQ(chara.getPosition().getX(), 0.02f);
    ASSERT_TRUE(chara.isRotCurvePlaying());
    EXPECT_NEAR(chara.getRotCurve().getTarget().getY() - chara.getRotCurve().getStart().getY(),
                20.0f * kObjectPi / 180.0f, 1e-4f);
    // The turn starts and advances in the same frame: half of it after 0.02 s.
    EXPECT_NEAR(chara.getRotation().getY(), 180.0f * kObjectPi / 180.0f, 1e-3f)
        << "the curve runs while the motion stands";
    chara.setMover(nullptr);
    chara.update(0.02f);
    EXPECT_NEAR(chara.getRotation().getY(), 190.0f * kObjectPi / 180.0f, 1e-3f);
    EXPECT_NEAR(Chara::shortestAngle(0.1f, 2.0f * kObjectPi + 0.2f), 0.1f, 1e-5f);
}

// The culling box follows the character: the visibility pass tests it where the character stands
// now, not where its model was loaded.
TEST_F(CharaObjectTest, TheCullingBoxFollowsTheCharacterItsUpdateMoves) {
    load(tables());
    Chara chara(5, 10);
    // A model of one node whose box runs from (-1, -2, -3) to (1, 2, 3).
    vxgl::S_MODEL_DATA_DESC desc;
    desc.nodes = {vxgl::S_MODEL_NODE{}};
    vxgl::S_MODEL_GROUP group;
    group.nodeCount = 1;
    group.paletteEntryCount = 1;
    group.meshes = {{0, {0}}};
    desc.groups = {group};
    desc.paletteSets = {{0}};
    desc.boxMin = Vector4(-1.0f, -2.0f, -3.0f, 0.0f);
    desc.boxMax = Vector4(1.0f, 2.0f, 3.0f, 0.0f);
    chara.m_request.model[0] = ambrix::registerResource("walker.g1m", vxgl::CModelData::create(desc), 0);
    ASSERT_TRUE(chara.load(nullptr));
    const Vector4 loadedAt = chara.m_bounds.centre;
    chara.setPosition(Vector3(500.0f, 0.0f, -300.0f));
    chara.updateIfActive();
    EXPECT_NEAR(chara.m_bounds.centre[0], loadedAt[0] + 500.0f, 1e-3f);
    EXPECT_NEAR(chara.m_bounds.centre[2], loadedAt[2] - 300.0f, 1e-3f);
}

TEST_F(CharaObjectTest, ReleaseReturnsTheResetFieldsAndLetsTheClothRegistryGo) {
    load(tables());
    SkinClothExtensionCore::releaseInstance();
    Chara chara(5, 10);
    chara.setPosition(Vector3(1.0f, 2.0f, 3.0f));
    chara.getLayers()[2].scale = Vector3(2.0f, 2.0f, 2.0f);
    chara.setMotionPaused(true);
    chara.setWaitFlagA();
    chara.setWaitFlagB();
    chara.setUseSecondExec(true);
    chara.setVisible(false);
    chara.setMover(new StraightTestMover(Vector3(0.0f, 0.0f, 0.0f)));
    chara.setScaleCurve(Vector3(3.0f, 3.0f, 3.0f), 1.0f, 0);
    chara.addMultiMotionLoop(1, -1, 0.0f);
    chara.completeSetup();
    Chara* child = new Chara(6, 11);
    chara.attachChild(child);
    chara.releaseAll(); // without a cloth registry
    EXPECT_FALSE(chara.isMotionPaused());
    EXPECT_FALSE(chara.getWaitFlagA() || chara.getWaitFlagB());
    EXPECT_TRUE(chara.isShown());
    EXPECT_EQ(chara.getMover(), nullptr);
    EXPECT_FALSE(chara.isSetupDone());
    EXPECT_TRUE(chara.getMotionQueue().empty());
    EXPECT_TRUE(chara.getChildCharas().empty());
    EXPECT_EQ(child->getHolder(), nullptr);
    EXPECT_FLOAT_EQ(chara.getPosition().getX(), 0.0f);
    EXPECT_FLOAT_EQ(chara.getLayers()[2].scale.getX(), 2.0f) << "the database's offset layer stays";
    delete child;

    SkinClothExtensionCore* cloth = SkinClothExtensionCore::createInstance();
    ASSERT_NE(cloth, nullptr);
    cloth->registerCloth(&chara, 0, nullptr);
    chara.releaseAll();
    EXPECT_TRUE(cloth->getRegistry().empty());
    SkinClothExtensionCore::releaseInstance();
}

} // namespace

namespace {

TEST_F(CharaObjectTest, APartsReloadKeepsThePlaceOfASetUpCharacter) {
    load(tables());
    Chara chara(5, 10);
    for (auto [first, last] : {std::pair{2, 2}, std::pair{3, 1}, std::pair{-1, 2}, std::pair{0, 5}})
        EXPECT_FALSE(chara.changeAddObjectAlt(first, last, 0)) << first << " " << last;
    EXPECT_TRUE(chara.changeAddObjectAlt(0, 4, 0));
    EXPECT_FALSE(chara.isSetupDone()) << "a character not set up only reloads";

    chara.completeSetup();
    chara.setPosition(Vector3(1.0f, 2.0f, 3.0f));
    chara.setRotation(Vector3(0.0f, 1.0f, 0.0f));
    chara.setHomePosition(Vector3(4.0f, 5.0f, 6.0f));
    chara.setMotionPaused(true);
    ASSERT_TRUE(chara.changeAddObjectAlt(1, 3, 0));
    EXPECT_TRUE(chara.isSetupDone());
    EXPECT_FALSE(chara.isMotionPaused()) << "the character was released in between";
    EXPECT_FLOAT_EQ(chara.getPosition().getZ(), 3.0f);
    EXPECT_FLOAT_EQ(chara.getRotation().getY(), 1.0f);
    EXPECT_FLOAT_EQ(chara.getHomePosition().getX(), 4.0f);
    EXPECT_FLOAT_EQ(chara.getLayers()[2].scale.getY(), 3.0f) << "the row's size";
    EXPECT_NEAR(chara.getLayers()[2].rotation.getX(), -kObjectPi / 2.0f, 1e-6f);
}

} // namespace
