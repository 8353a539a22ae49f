// A character's placement over time and its reference points: curves that turn the short way,
// the offset points of every kind, the turns toward a point, child characters held at effect-slot
// nodes and the weapons rebuilt from the equip records.
#include "event/chara/Chara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CharaTestSupport.h"
#include "ambrix/render/RenderManager.h"

namespace {

using namespace charatest;

// Rotations are in radians; the tests multiply by this to write them in degrees.
constexpr float kPlaceDegree = std::numbers::pi_v<float> / 180.0f;

// A yaw of half a turn. Yaw 0 faces +z and 90 degrees faces +x, so this one faces -z.
float placedBattleYaw() {
    return std::numbers::pi_v<float>;
}

// Compares with a tolerance, since many of the points come out of sines and cosines; the text
// names the case that failed.
void expectPlaced(const Vector3& v, float x, float y, float z, const std::string& what) {
    EXPECT_NEAR(v.getX(), x, 1e-3f) << what;
    EXPECT_NEAR(v.getY(), y, 1e-3f) << what;
    EXPECT_NEAR(v.getZ(), z, 1e-3f) << what;
}

TEST(CharaCurveTest, TurnsTakeTheShortWayAndTimeZeroSetsTheTargetItself) {
    Chara chara;
    const Vector3 from(0.0f, 170.0f * kPlaceDegree, 0.0f);
    const Vector3 to(0.0f, -170.0f * kPlaceDegree, 0.0f);

    chara.setRotation(from);
    // From 170 to -170 degrees the plain difference is -340; the short way is +20, so the curve
    // ends at 190. The angle is left past 180 and not folded back to -170.
    chara.setRotCurve(to, 1.0f, 0);
    for (int i = 0; i < 3; ++i)
        chara.update(0.5f);
    EXPECT_NEAR(chara.getRotation().getY(), 190.0f * kPlaceDegree, 1e-4f) << "a 20-degree turn past 180";

    chara.setRotation(from);
    // Without the sorting the target stays at -170 degrees, so start minus target is the full 170
    // + 170 = 340.
    chara.setRotCurveWithoutSortRot(to, 1.0f, 0);
    EXPECT_NEAR(chara.getRotCurve().getStart().getY() - chara.getRotCurve().getTarget().getY(),
                340.0f * kPlaceDegree, 1e-4f);

    // The same target starts nothing: the playing turn goes on.
    chara.setRotation(from);
    // Two seconds long, so the turn is still under way after the half second below.
    chara.setRotCurve(to, 2.0f, 0);
    chara.update(0.5f);
    const float during = chara.getRotCurve().getTarget().getY();
    // The target is the rotation the character has at this moment, halfway through the turn. Such
    // a call must neither stop the running curve nor replace its target, which is why the target
    // was copied before.
    chara.setRotCurve(chara.getRotation(), 5.0f, 0);
    EXPECT_TRUE(chara.isRotCurvePlaying());
    EXPECT_EQ(chara.getRotCurve().getTarget().getY(), during);

    // Time 0 sets the target as given, not the end of the short turn.
    chara.setRotation(from);
    chara.setRotCurve(to, 0.0f, 0);
    // No curve is left running, and the yaw is -170 as given, where the timed turn above ended at
    // 190.
    EXPECT_FALSE(chara.isRotCurvePlaying());
    EXPECT_FLOAT_EQ(chara.getRotation().getY(), to.getY());

    // A negative time is a duration like any other, never an instant set.
    chara.setScale(Vector3(1.0f, 1.0f, 1.0f));
    chara.setScaleCurve(Vector3(3.0f, 3.0f, 3.0f), -1.0f, 0);
    // An instant set would show 3 right after the call; the scale still being 1 shows that a curve
    // was started instead.
    EXPECT_FLOAT_EQ(chara.getScale().getX(), 1.0f);
    chara.setScaleCurve(Vector3(2.0f, 2.0f, 2.0f), 0.0f, 0);
    EXPECT_FLOAT_EQ(chara.getScale().getX(), 2.0f);

    // The result is the turn from the first angle to the second: from -170 to 170 degrees it is
    // -20 and not 340. Equal angles give 0, and so does an angle that is not a number.
    EXPECT_FLOAT_EQ(Chara::shortestAngle(0.0f, 0.0f), 0.0f);
    EXPECT_NEAR(Chara::shortestAngle(-170.0f * kPlaceDegree, 170.0f * kPlaceDegree), -20.0f * kPlaceDegree,
                1e-5f);
    EXPECT_NEAR(Chara::shortestAngle(0.0f, 90.0f * kPlaceDegree), 90.0f * kPlaceDegree, 1e-5f);
    EXPECT_FLOAT_EQ(Chara::shortestAngle(0.0f, std::nanf("")), 0.0f);
}

class CharaPlacementTest : public CharaModelTest {
protected:
    void TearDown() override {
        // The source is set on the class and not on one character, so it would stay in force for
        // later tests if it were not cleared here.
        Chara::setBattleYawSource(nullptr);
        CharaModelTest::TearDown();
    }
    // Character 2 stands on a row of height 2 with the shares below and a radius of 50.
    void loadRows() {
        CharaTableSet set;
        // The first two rows are there to give the third, which has the measurements, the index 2.
        set.chara("", baseTag(0));
        set.chara("", baseTag(0));
        set.chara("", baseTag(0))
            .set("Height", "2")
            .set("Foot", "0.1")
            .set("Body", "0.5")
            .set("Face", "0.8")
            .set("Head", "0.9")
            .set("Extra", vectorText(0.2f, 0.3f, 0.4f))
            .set("Radius", "50");
        set.base("Pc00", "pc", "pc_MODEL");
        load(set);
    }
};

TEST_F(CharaPlacementTest, EveryOffsetKindAnswersItsPoint) {
    loadRows();
    ASSERT_FLOAT_EQ(getCharaHeight(2), 2.0f);
    // The radius is taken from the same lookup the character's data goes through, not from the 50
    // in the row. It must be above 0, or the points a radius away would coincide with the ones at
    // the centre.
    const float r = getCharaRadius(2);
    ASSERT_GT(r, 0.0f);
    Chara chara(2, 0);
    // The three coordinates differ from one another and from the home and second positions, so a
    // mixed-up axis or source shows in the result.
    chara.setPosition(Vector3(100.0f, 10.0f, 200.0f));
    chara.setRotation(Vector3(0.0f, 90.0f * kPlaceDegree, 0.0f)); // facing +x
    chara.setHomePosition(Vector3(1.0f, 2.0f, 3.0f));
    chara.setSecondPosition(Vector3(4.0f, 5.0f, 6.0f));
    Chara::setBattleYawSource(&placedBattleYaw); // the battle faces -z
    const float H = 2.0f;
    // Heights add a share of H to the character's y: the foot is at 10 + 2 * 0.1 = 10.2. Kinds 8
    // to 12 lie on the ground at y 0, kinds 13 and 14 ignore the position, and 15 and 16 keep one
    // coordinate of it. Kinds 17 to 24 repeat the points of 1 to 8. Kinds 30, 31 and -1 give the
    // position itself.
    struct Case {
        int32_t kind;
        float x, y, z;
    } cases[] = {
        {0, 1, 2, 3},
        {1, 100, 10 + H * 0.1f, 200},
        {2, 100, 10 + H * 0.5f, 200},
        {3, 100, 10 + H * 0.8f, 200},
        {4, 100, 10 + H * 0.9f, 200},
        {5, 100, 10 + H * 0.2f, 200},
        {6, 100, 10 + H * 0.3f, 200},
        {7, 100, 10 + H * 0.4f, 200},
        {8, 100, 0, 200},
        {9, 100, 0, 200 + r},  // a radius against the battle's facing
        {10, 100 + r, 0, 200}, // a radius ahead of its own facing
        {11, 100, 0, 200 - r},
        {12, 100 - r, 0, 200},
        {13, 0, 0, 350},
        {14, 0, 0, -400}, // not in the party
        {15, 100, 0, 0},
        {16, 0, 0, 200},
        {17, 100, 10 + H * 0.1f, 200},
        {18, 100, 10 + H * 0.5f, 200},
        {19, 100, 10 + H * 0.8f, 200},
        {20, 100, 10 + H * 0.9f, 200},
        {21, 100, 10 + H * 0.2f, 200},
        {22, 100, 10 + H * 0.3f, 200},
        {23, 100, 10 + H * 0.4f, 200},
        {24, 100, 0, 200},
        {25, 100, 0, 200 + r}, // without direction
        {26, 1, 2, 3},
        {27, 4, 5, 6},
        {28, 100 + r, 10 + H * 0.5f, 200},
        {29, 100 + r, 10 + H * 0.3f, 200},
        {30, 100, 10, 200},
        {31, 100, 10, 200},
        {-1, 100, 10, 200},
    };
    for (const Case& c : cases)
        expectPlaced(chara.getOffsetPosition(c.kind), c.x, c.y, c.z, "kind " + std::to_string(c.kind));
}

TEST_F(CharaPlacementTest, TurnsTowardAPointStartAtTheFoot) {
    loadRows();
    Chara chara(2, 0);
    chara.setPosition(Vector3(0.0f, 0.0f, 0.0f));
    // The foot point is 0.2 up.
    EXPECT_NEAR(chara.getYawTo(Vector3(10.0f, 5.0f, 0.0f)).getY(), 90.0f * kPlaceDegree, 1e-5f);
    // Straight above there is no horizontal direction to turn to, and the yaw is then exactly 0.
    EXPECT_EQ(chara.getYawTo(Vector3(0.0f, 50.0f, 0.0f)).getY(), 0.0f) << "straight above";
    const Vector3 up = chara.getRotationTo(Vector3(0.0f, 50.0f, 0.0f));
    EXPECT_NEAR(up.getX(), 90.0f * kPlaceDegree, 1e-5f);
    EXPECT_EQ(up.getY(), 0.0f);
    // The foot is at 0.2, so this point is 10 up and 10 ahead: 45 degrees. Measured from the
    // position itself the angle would be slightly off.
    const Vector3 ahead = chara.getRotationTo(Vector3(0.0f, 10.2f, 10.0f));
    EXPECT_NEAR(ahead.getX(), -45.0f * kPlaceDegree, 1e-4f) << "pitch is negative looking up";
    EXPECT_NEAR(ahead.getY(), 0.0f, 1e-6f);
    // The target is the foot point itself, so there is no direction at all and the rotation is
    // zero.
    expectPlaced(chara.getRotationTo(Vector3(0.0f, 0.2f, 0.0f)), 0, 0, 0, "at the foot");
}

TEST_F(CharaPlacementTest, ChildrenHangOnceOnASlotNodeAndKeepTheirPlaceWhenLetGo) {
    CharaTableSet set;
    set.chara("", baseTag(0));
    set.chara("", baseTag(0));
    set.base("Pc00", "pc", "pc_MODEL");
    // This row belongs to character 1 and names the node B_Hand; it is what gives the holder its
    // single effect slot, index 0.
    set[CHARA_EFFECT]
        .row()
        .set("CharaTag", CharaDataTable::getCharaIdName(1))
        .set("Node", "B_Hand")
        .set("Number", 8);
    load(set);
    Chara* holder = buildOnModel(1, 0, namedNodeModel({"B_Hand"}));
    // The slots are read after the setup is completed; the fatal check below guards the
    // attachments, which address slot 0.
    holder->completeSetup();
    ASSERT_EQ(holder->getEffectSlots().size(), 1u);
    Chara* child = buildOnModel(-1, -1, namedNodeModel({}));

    holder->attachChildChara(1, child); // no such slot
    EXPECT_TRUE(holder->getChildCharas().empty());
    holder->attachChildChara(0, child);
    // The repeated call is intended: the list must still hold the child once.
    holder->attachChildChara(0, child);
    ASSERT_EQ(holder->getChildCharas().size(), 1u) << "a child is attached once";
    EXPECT_EQ(child->getHolder(), holder);
    EXPECT_EQ(child->getParent(), holder);
    std::vector<Chara*> copy;
    holder->copyChildList(copy);
    EXPECT_EQ(copy, holder->getChildCharas());

    holder->setPosition(Vector3(30.0f, 0.0f, 40.0f));
    holder->setRotation(Vector3(0.0f, 90.0f * kPlaceDegree, 0.0f));
    // The holder goes first, because the child's world matrix is built on the holder's.
    holder->updateTransform();
    child->setPosition(Vector3(0.0f, 0.0f, 5.0f));
    child->updateTransform();
    // Row 3 of the matrix holds the translation. The child's own 5 along z is added to the
    // holder's z, 40 + 5 = 45, although the holder is turned by 90 degrees; turned with it, the
    // child would stand at x 35.
    const Vector3 world(child->m_linkedWorld.at(3, 0), child->m_linkedWorld.at(3, 1),
                        child->m_linkedWorld.at(3, 2));
    expectPlaced(world, 30.0f, 0.0f, 45.0f, "the holder's place and the child's own");
    // A held child's reference points start where the link puts it, not at its own slot.
    expectPlaced(child->getOffsetPosition(31), 30.0f, 0.0f, 45.0f, "a held child's world position");
    expectPlaced(child->getOffsetPosition(15), 30.0f, 0.0f, 0.0f, "a held child's x line");

    // Letting go writes the linked place into the child's own position and rotation. The position
    // goes from (0, 0, 5) to (30, 0, 45) and the yaw becomes the holder's 90 degrees, so the child
    // does not jump.
    holder->detachChildChara(child);
    EXPECT_TRUE(holder->getChildCharas().empty());
    EXPECT_EQ(child->getHolder(), nullptr);
    EXPECT_EQ(child->getParent(), nullptr);
    expectPlaced(child->getPosition(), world.getX(), world.getY(), world.getZ(), "kept in the world");
    EXPECT_NEAR(child->getRotation().getY(), 90.0f * kPlaceDegree, 1e-4f);

    // Leaving from the child's side lets go the same way.
    holder->attachChildChara(0, child);
    // Called on the child, this has to clear both ends of the link: the holder's list and the
    // child's own holder.
    child->detachFromParent();
    EXPECT_TRUE(holder->getChildCharas().empty());
    EXPECT_EQ(child->getHolder(), nullptr);
}

TEST_F(CharaPlacementTest, WeaponsAreRebuiltOnlyFromAnApplyingEquipList) {
    CharaTableSet set;
    for (int32_t id = 0; id < 3; ++id)
        set.chara("", baseTag(0));
    set.base("Pc00", "pc", "pc_MODEL");
    // Character 1 carries character 2 at the node B_Hand. Character 0 is left without a record,
    // which is the difference between the two halves of the test.
    set[WEAPON]
        .row()
        .set("equipChara", CharaDataTable::getCharaIdName(1))
        .set("weaponChara", CharaDataTable::getCharaIdName(2))
        .set("attach", "B_Hand");
    load(set);
    ambrix::RenderManager renderer;
    Chara* owner = buildOnModel(0, 0, namedNodeModel({"B_Hand"}));
    owner->addToRenderer(&renderer);
    Chara* kept = new Chara(2, 0);
    owner->addWeaponChara(kept, nullptr);
    // With no record that applies, the rebuild leaves the weapon added by hand in place; clearing
    // first and finding nothing to add would leave the list empty.
    owner->rebuildWeapons(nullptr); // character 0 has no equip records
    ASSERT_EQ(owner->getWeaponCharas().size(), 1u);
    EXPECT_EQ(owner->getWeaponChara(), kept);
    EXPECT_EQ(owner->findWeaponChara(2), kept);
    // An id that no carried weapon has gives null, and so does -1, the id of a character without a
    // table row.
    EXPECT_EQ(owner->findWeaponChara(655), nullptr);
    EXPECT_EQ(owner->findWeaponChara(-1), nullptr);

    Chara* equipped = buildOnModel(1, 0, namedNodeModel({"B_Hand"}));
    // Here the record applies, and the list is filled from it: one weapon, character 2, tied to
    // the renderer passed in.
    equipped->rebuildWeapons(&renderer);
    ASSERT_EQ(equipped->getWeaponCharas().size(), 1u);
    Chara* weapon = equipped->getWeaponChara();
    EXPECT_EQ(weapon->getCharaId(), 2);
    EXPECT_FALSE(weapon->isShown()) << "weapons start hidden";
    EXPECT_EQ(weapon->getRenderer(), &renderer);
    equipped->removeFromRenderer(&renderer);
    owner->removeFromRenderer(&renderer);
    // A carried weapon keeps its renderer field after its carrier leaves the renderer; it must
    // let go too before this test's renderer goes out of scope.
    weapon->removeFromRenderer(&renderer);
    kept->removeFromRenderer(&renderer);
}

} // namespace
