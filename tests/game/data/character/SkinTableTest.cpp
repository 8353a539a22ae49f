// The skin-string and skin-cloth tables from generated character folders: shapes, groups and
// chain parameters, the controller list, the cloth parameter sets, their motion assignment and
// the cloth registry.
#include <string>
#include <vector>

#include "../PeripheralTableTestSupport.h"
#include "data/character/SkinStringController.h"
#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/ClothObject.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Three cloth objects of a real cloth set, as the registry receives them.
struct ClothObjects {
    // The model reaches the object set only through the instance, so modelData has to be set
    // before createClothObjectSet is called. The three records are built alike; the tests tell the
    // resulting objects apart by index and address.
    ClothObjects() {
        for (int i = 0; i < 3; ++i)
            records.addCloth(0, 1);
        model = records.build();
        instance.primary.modelData = model;
        set = vxgl::createClothObjectSet(&instance, &bones, nullptr, 0, false, false);
    }
    // The set goes first because it was created from an instance that points at the model. Bones
    // and instance are members, so they outlive this body and are still there while the set is
    // being destroyed.
    ~ClothObjects() {
        vxgl::destroyClothObjectSet(set);
        model->release();
    }
    // The cast gives null when the object at that index is not a CClothObject. The tests
    // dereference the result directly, so i has to stay within 0 to 2.
    vxgl::CClothObject* operator[](uint32_t i) const {
        return dynamic_cast<vxgl::CClothObject*>(set->getObject(vxgl::kClothKindCloth, i));
    }
    clothtest::ClothModelBuilder records;
    clothtest::TestBoneSource bones;
    clothtest::TestInstance instance;
    vxgl::CModelData* model = nullptr;
    vxgl::ClothObjectSet* set = nullptr;
};

using peripheraltest::PeripheralTableTest;
using peripheraltest::tagName;

constexpr int32_t kBase = 2;  // the CHARA_BASE_ value the folders below belong to

// Turns a tag value into its folder name by cutting the 11 characters of the prefix off the full
// tag name. substr throws if the name is shorter than that prefix.
std::string baseFolder(int32_t base) {
    return tagName(TagGroup::CharaBase, base).substr(std::char_traits<char>::length("CHARA_BASE_"));
}

// Counts rebuilds and otherwise does nothing. Constructing one while a table exists puts it into
// the table's controller list, and destroying it takes it out again; the tests below rely on both.
class RebuildCounter : public SkinStringController {
public:
    vxgl::CModelObject* getModelObject() override { return nullptr; }
    void rebuildChains() override { ++rebuilds; }
    int rebuilds = 0;
};

class SkinStringTableTest : public PeripheralTableTest {
protected:
    // The folder name decides the owner: a name from baseFolder is loaded under its tag value, and
    // a name that matches no tag ends up under -1.
    void writeCollision(const std::string& folder, const TableXml& xml) {
        writeTable("Saves/chara/SkinString/" + folder + "/collision.xml", xml, false);
    }
    void writeParams(const std::string& folder, const TableXml& xml) {
        writeTable("Saves/chara/SkinString/" + folder + "/param.xml", xml, false);
    }
};

TEST_F(SkinStringTableTest, ShapesGroupInFileOrderAndChainsNameUpToFiveGroups) {
    TableXml collision;
    // The angle is given in degrees and is expected in radians after loading.
    collision.row().set("group_id", 1).set("bone_id", 4).set("type", "plane").set("rotate_x", "90");
    collision.row().set("group_id", 2).set("bone_id", 6).set("radius_x", "1").set("radius_y", "2").set("radius_z", "3");
    collision.comment("the second shape of group 1");
    // This row returns to group 1 after a row of group 2, so a group has to collect rows that are
    // not neighbours. Its type "sphere" is loaded as an ellipsoid.
    collision.row().set("group_id", 1).set("bone_id", 5).set("pos_y", "0.5").set("type", "sphere");
    writeCollision(baseFolder(kBase), collision);
    TableXml params;
    // Slots 02 and 04 have no attribute. Values must keep their slot instead of closing the gap,
    // and a missing one reads as -1, so the row becomes 1, 2, -1, 7, -1. Group 7 is kept although
    // no shape belongs to it.
    params.row()
        .set("head_bone_id", 3)
        .set("tail_bone_id", 6)
        .set("weight", "1.5")
        .set("collision_group_id_00", 1)
        .set("collision_group_id_01", 2)
        .set("collision_group_id_03", 7);
    writeParams(baseFolder(kBase), params);

    SkinStringXml* table = SkinStringXml::createInstance();
    table->loadAll();
    const SkinStringCharaData* data = table->findCharaData(kBase);
    // The fatal form is needed here because the pointer is dereferenced on the next line.
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->getShapes().size(), 3u);
    const SkinStringShape& plane = data->getShapes()[0];
    EXPECT_EQ(plane.kind, SkinStringShape::kPlane);  // "plane" in any case
    EXPECT_FLOAT_EQ(plane.rotation[0], 90.0f * kDegToRad);
    EXPECT_EQ(data->getShapes()[2].kind, SkinStringShape::kEllipsoid);
    EXPECT_EQ(data->getShapes()[2].position[1], 0.5f);
    const std::vector<const SkinStringShape*>& group1 = data->getGroups().at(1);
    ASSERT_EQ(group1.size(), 2u);
    // Bones 4 and 5 follow the order of the file; bone 6 lies between them there but belongs to
    // group 2.
    EXPECT_EQ(group1[0]->bone, 4);
    EXPECT_EQ(group1[1]->bone, 5);

    ASSERT_EQ(data->getParams().size(), 1u);
    const SkinStringParam& param = data->getParams()[0];
    EXPECT_EQ(param.headBone, 3);
    EXPECT_EQ(param.tailBone, 6);
    EXPECT_EQ(param.weight, 1.5f);
    EXPECT_EQ((std::vector<int32_t>(param.collisionGroups, param.collisionGroups + 5)),
              (std::vector<int32_t>{1, 2, -1, 7, -1}));
}

TEST_F(SkinStringTableTest, FoldersWithoutTagOrFilesAndReloads) {
    TableXml collision;
    // A row with nothing but a group number still counts as one shape.
    collision.row().set("group_id", 0);
    TableXml params;
    params.row().set("head_bone_id", 1).set("tail_bone_id", 2);
    writeCollision("NOT_A_BASE_MODEL", collision);
    writeParams("NOT_A_BASE_MODEL", params);
    writeCollision(baseFolder(kBase), collision);  // shapes but no parameters
    writeParams(baseFolder(kBase + 1), params);    // parameters but no shapes

    SkinStringXml* table = SkinStringXml::createInstance();
    table->loadAll();
    // The three entries are -1, kBase and kBase + 1. A folder without a collision file still gets
    // its entry, although that entry stays empty.
    EXPECT_EQ(table->getCharaCount(), 3u);
    ASSERT_NE(table->findCharaData(-1), nullptr);
    EXPECT_EQ(table->findCharaData(-1)->getParams().size(), 1u);
    EXPECT_EQ(table->findCharaData(kBase)->getShapes().size(), 1u);
    EXPECT_TRUE(table->findCharaData(kBase)->getParams().empty());
    EXPECT_TRUE(table->findCharaData(kBase + 1)->getShapes().empty());
    EXPECT_TRUE(table->findCharaData(kBase + 1)->getParams().empty());  // not read without shapes

    // Reading a folder without a collision file again keeps the parameters it had.
    SkinStringCharaData data;
    data.load("Saves/chara/SkinString/NOT_A_BASE_MODEL");
    // This second load on the same object empties the shape list although there is no collision
    // file to read, so the shape from the first folder is gone while its parameter row remains.
    data.load("Saves/chara/SkinString/" + baseFolder(kBase + 1));
    EXPECT_TRUE(data.getShapes().empty());
    EXPECT_EQ(data.getParams().size(), 1u);

    table->clear();
    EXPECT_EQ(table->findCharaData(-1), nullptr);
    EXPECT_EQ(table->findCharaData(kBase), nullptr);
}

TEST_F(SkinStringTableTest, ControllersRegisterWhileTheTableLivesAndRebuildAfterLoading) {
    RebuildCounter early;  // made before the table: not registered
    SkinStringXml* table = SkinStringXml::createInstance();
    RebuildCounter a, b;
    // Controllers are listed in the order of their construction.
    ASSERT_EQ(table->getControllers(), (std::vector<SkinStringController*>{&a, &b}));
    // Adding a controller that is already listed moves it to the end instead of listing it twice:
    // a, b becomes b, a. With a duplicate entry, loadAll below would rebuild it twice.
    table->addController(&a);
    EXPECT_EQ(table->getControllers(), (std::vector<SkinStringController*>{&b, &a}));
    table->loadAll();
    EXPECT_EQ(a.rebuilds, 1);
    EXPECT_EQ(b.rebuilds, 1);
    EXPECT_EQ(early.rebuilds, 0);
    {
        // Registered by its constructor and removed at the closing brace, so the list goes from
        // three entries back to two and keeps no pointer to a dead object.
        RebuildCounter brief;
        EXPECT_EQ(table->getControllers().size(), 3u);
    }
    EXPECT_EQ(table->getControllers().size(), 2u);
    table->removeController(&b);
    // Removing a controller that is no longer listed has no effect. That matters because
    // destroying b at the end of the test unregisters it once more.
    table->removeController(&b);
    EXPECT_EQ(table->getControllers(), (std::vector<SkinStringController*>{&a}));
}

TEST_F(SkinStringTableTest, ASkinStringResetReachesTheControllersOfThatModelObjectOnly) {
    class ResetCounter : public RebuildCounter {
    public:
        explicit ResetCounter(vxgl::CModelObject* model) : m_model(model) {}
        vxgl::CModelObject* getModelObject() override { return m_model; }
        void resetStrings() override { ++resets; }
        int resets = 0;

    private:
        vxgl::CModelObject* m_model;
    };
    // These made-up addresses only serve as identities to compare with getModelObject(). Nothing
    // may dereference them.
    auto* model = reinterpret_cast<vxgl::CModelObject*>(uintptr_t(0x1000));
    auto* other = reinterpret_cast<vxgl::CModelObject*>(uintptr_t(0x2000));
    SkinStringXml::resetSkinStrings(model); // no table yet: nothing to reach
    SkinStringXml::createInstance();
    ResetCounter first(model), second(other), third(model), none(nullptr);
    SkinStringXml::resetSkinStrings(model);
    // A null model reaches nobody, not even the controller whose own model object is null; a bare
    // pointer comparison would have matched that one.
    SkinStringXml::resetSkinStrings(nullptr);
    EXPECT_EQ(first.resets, 1);
    EXPECT_EQ(second.resets, 0);
    EXPECT_EQ(third.resets, 1);
    EXPECT_EQ(none.resets, 0);
}

// ---- skin cloth ----

class TestCharacter : public SkinClothCharacter {
public:
    // Base and motion are plain stored values, so a test can change the motion between two lookups
    // without registering the cloth again.
    TestCharacter(int32_t base, int32_t motion) : m_base(base), m_motion(motion) {}
    int32_t getCharaBaseIndex() const override { return m_base; }
    int32_t getCurrentMotion() const override { return m_motion; }
    void setMotion(int32_t motion) { m_motion = motion; }

private:
    int32_t m_base;
    int32_t m_motion;
};

using Powers = std::vector<std::vector<float>>;

TEST_F(PeripheralTableTest, ClothParameterFilesFillByClothAndCvAndRefuseHugeIndices) {
    TableXml body;
    // Writes 0.5 at cloth 1, index 3, and skips the -1. The lists grow to fit: cloth 0 gets an
    // empty list, and indices 0 to 2 of cloth 1 are filled with 0.
    body.row().set("cloth_obj_no", 1).set("reset_power", "0.5").set("cv_00", 3).set("cv_01", -1);
    body.row().set("cloth_obj_no", -1).set("reset_power", "9").set("cv_00", 0);
    body.row().set("cloth_obj_no", 100000).set("reset_power", "9").set("cv_00", 0);
    // An index like this has to be refused before the list grows, since two billion floats would
    // take about 8 GB.
    body.row().set("cloth_obj_no", 0).set("reset_power", "9").set("cv_00", 2000000000);
    writeTable("Saves/chara/SkinClothExtension/x/body.old.xml", body, false);

    SkinClothParamSet set;
    set.load("Saves/chara/SkinClothExtension/x", "body.old.xml");
    // The name ends at the first dot, so "body.old.xml" gives "body" and not "body.old".
    EXPECT_EQ(set.getName(), "body");
    EXPECT_EQ(set.getResetPowers(), (Powers{{}, {0.0f, 0.0f, 0.0f, 0.5f}}));
    EXPECT_EQ(set.findResetPowers(2), nullptr);
    EXPECT_EQ(set.findResetPowers(-1), nullptr);

    // A reload lays the file over the values again; a later record overwrites an earlier one.
    TableXml changed;
    changed.row().set("cloth_obj_no", 0).set("reset_power", "0.25").set("cv_01", 1);
    // Both rows aim at cloth 0, index 1, though from different cv columns: the value in the column
    // picks the index, not the column's number. The later 0.75 therefore replaces 0.25, and cloth
    // 1 keeps its values from the first load.
    changed.row().set("cloth_obj_no", 0).set("reset_power", "0.75").set("cv_00", 1);
    writeTable("Saves/chara/SkinClothExtension/x/body.old.xml", changed, false);
    set.reload();
    EXPECT_EQ(set.getResetPowers(), (Powers{{0.0f, 0.75f}, {0.0f, 0.0f, 0.0f, 0.5f}}));
}

TEST_F(PeripheralTableTest, ClothFoldersAssignParameterSetsToMotions) {
    ASSERT_TRUE(writeDemoSkinFolders(sink()));  // "skirt" for WAIT, "skirt_run" for B_RUN
    const std::string folder = "Saves/chara/SkinClothExtension/" + baseFolder(kBase);
    TableXml stray;
    stray.row().set("cloth_obj_no", 0).set("reset_power", "3").set("cv_00", 0);
    // This file and assign.xml have to exist side by side, so the names must be told apart by case
    // when they are written and when they are read.
    writeTable(folder + "/Assign.xml", stray, false);  // another case: a parameter file
    TableXml assign;
    // The tags stand here without the "MOTION_" prefix that the lookups below use.
    assign.row().set("motion_tag", "WAIT").set("ref_param_set", "skirt");
    assign.row().set("motion_tag", "B_RUN").set("ref_param_set", "Assign");
    assign.row().set("motion_tag", "DAMAGE").set("ref_param_set", "no_such_set");
    writeTable(folder + "/assign.xml", assign, false);

    SkinClothExtensionCore* core = SkinClothExtensionCore::createInstance();
    core->loadAll();
    const SkinClothCharaData* data = core->findCharaData(kBase);
    ASSERT_NE(data, nullptr);
    // The three sets are "skirt", "skirt_run" and "Assign"; assign.xml itself is not counted as a
    // parameter set.
    EXPECT_EQ(data->getParamSets().size(), 3u);
    const int32_t wait = findCharaMotionTag("MOTION_WAIT");
    const int32_t run = findCharaMotionTag("MOTION_B_RUN");
    ASSERT_NE(data->findParamSet(wait), nullptr);
    EXPECT_EQ(data->findParamSet(wait)->getName(), "skirt");
    EXPECT_EQ(data->findParamSet(run)->getName(), "Assign");
    EXPECT_EQ(data->findParamSet(findCharaMotionTag("MOTION_DAMAGE")), nullptr);

    TestCharacter dancer(kBase, wait), stranger(kBase + 1, wait);
    ClothObjects cloth;
    vxgl::CClothObject& skirtFront = *cloth[0];
    vxgl::CClothObject& skirtBack = *cloth[1];
    vxgl::CClothObject& cape = *cloth[2];
    core->registerCloth(&dancer, 0, &skirtFront);
    core->registerCloth(&dancer, 1, &skirtBack);
    core->registerCloth(&stranger, 0, &cape);
    // The lookup goes from the cloth object to its registry entry, then through the character's
    // base and current motion to a parameter set, and there to the row of the registered cloth
    // number. A gap at any step gives null.
    ASSERT_NE(core->findResetPowers(&skirtBack), nullptr);
    EXPECT_EQ(*core->findResetPowers(&skirtBack), (std::vector<float>{0, 0, 0, 0, 0.25f, 0.25f}));
    EXPECT_EQ(core->findResetPowers(&cape), nullptr);  // no data for that character
    dancer.setMotion(run);
    // The single value comes from the stray file, which B_RUN now refers to. The motion is read at
    // lookup time, so the change takes effect at once.
    EXPECT_EQ(*core->findResetPowers(&skirtFront), (std::vector<float>{3.0f}));
    EXPECT_EQ(core->findResetPowers(&skirtBack), nullptr);  // the set has no row for cloth 1
    dancer.setMotion(findCharaMotionTag("MOTION_DAMAGE"));
    EXPECT_EQ(core->findResetPowers(&skirtFront), nullptr);

    // A reload reads the same folders again; clear drops the data, not the registry.
    core->reloadAll();
    // The count is still 3, so reloading does not add the same sets a second time.
    EXPECT_EQ(core->findCharaData(kBase)->getParamSets().size(), 3u);
    core->clear();
    EXPECT_EQ(core->findCharaData(kBase), nullptr);
    EXPECT_EQ(core->getRegistry().size(), 3u);
}

TEST(SkinClothRegistry, RegisteringAgainMovesTheEntryAndUnregisteringIsPerObjectOrCharacter) {
    SkinClothExtensionCore core;
    TestCharacter a(0, 0), b(1, 0);
    ClothObjects cloth;
    vxgl::CClothObject& x = *cloth[0];
    vxgl::CClothObject& y = *cloth[1];
    vxgl::CClothObject& z = *cloth[2];
    core.registerCloth(&a, 0, &x);
    core.registerCloth(&a, 1, &y);
    // An object has at most one entry. Registering x again removes its old entry and appends a new
    // one, so y moves to index 0 and x sits at index 1 with the new character and number.
    core.registerCloth(&b, 2, &x);
    ASSERT_EQ(core.getRegistry().size(), 2u);
    EXPECT_EQ(core.getRegistry()[1].cloth, &x);
    EXPECT_EQ(core.getRegistry()[1].character, &b);
    EXPECT_EQ(core.getRegistry()[1].clothNumber, 2);
    core.registerCloth(&a, 3, &z);
    // Drops y and z together. x stays although it was first registered for a, because its entry
    // now belongs to b.
    core.unregisterCharacter(&a);
    ASSERT_EQ(core.getRegistry().size(), 1u);
    EXPECT_EQ(core.getRegistry()[0].cloth, &x);
    core.unregisterCloth(&x);
    EXPECT_TRUE(core.getRegistry().empty());
    EXPECT_EQ(core.findResetPowers(&x), nullptr);
}

} // namespace
