// Field objects: the box or cylinder made from the base record and the scale, the dropped scale
// and rotation, the rotation shared with the shape, and the frame without brain or physics.
#include <gtest/gtest.h>

#include <cmath>

#include "../FieldBrains.h"
#include "../FieldCollisionSupport.h"
#include "HeapTestSupport.h"
#include "ambrix/field/AXField.h"
#include "FieldCharacterFrame.h"
#include "event/chara/Chara.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMObject.h"

namespace {

class ObjectTest : public ::testing::Test {
protected:
    // Declared first: the characters below are made with the field's brains.
    const fieldtest::FieldBrains m_brains;
    void SetUp() override {
        ASSERT_TRUE(m_world.ready());
        m_object.setModel(&m_model);
        m_object.setPosition(Vector3(100.0f, 10.0f, -50.0f));
    }
    fieldtest::FieldCollisionWorld m_world;
    Chara m_model{-1, 0};
    FMObject m_object{300, 0, -1};
};

TEST_F(ObjectTest, ShapesStandOnThePositionScaledByTheObject) {
    // A base record of radius 10, height 50 and no depth at scale (2, 1, 2): a cylinder of radius
    // 20 and height 50 whose centre lies 25 above the position.
    m_object.createObjectCollisionWith(10.0f, 50.0f, 0.0f, Vector3(2.0f, 1.0f, 2.0f));
    ambrix::AXCollisionBody* cylinder = m_object.getCollisionBody();
    ASSERT_NE(cylinder, nullptr);
    EXPECT_NEAR(cylinder->getHalfExtents().getX(), 20.0f, 1e-4f);
    EXPECT_NEAR(cylinder->getHalfExtents().getY(), 25.0f, 1e-4f);
    EXPECT_NEAR(cylinder->getPosition().getY(), 35.0f, 1e-4f);
    EXPECT_EQ(cylinder->getOffset().getY(), -25.0f);
    EXPECT_EQ(cylinder->getGroup(), FMObject::kObjectBodyGroup);
    m_object.createObjectCollisionWith(10.0f, 50.0f, 5.0f, Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(m_object.getCollisionBody(), cylinder) << "an object has one shape";

    // A depth makes a box of half extents (R sx, H sy, D sz), raised by its half height.
    FMObject box(301, 0, -1);
    Chara boxModel(-1, 0);
    box.setModel(&boxModel);
    box.setPosition(Vector3(0.0f, 0.0f, 0.0f));
    box.createObjectCollisionWith(10.0f, 50.0f, 5.0f, Vector3(1.0f, 2.0f, 3.0f));
    ASSERT_NE(box.getCollisionBody(), nullptr);
    const Vector3 half = box.getCollisionBody()->getHalfExtents();
    EXPECT_NEAR(half.getX(), 10.0f, 1e-4f);
    EXPECT_NEAR(half.getY(), 100.0f, 1e-4f);
    EXPECT_NEAR(half.getZ(), 15.0f, 1e-4f);
    EXPECT_NEAR(box.getCollisionBody()->getPosition().getY(), 100.0f, 1e-4f);

    // No radius: no shape, no collision, no ground following; a zero scale: nothing at all.
    FMObject flat(302, 0, -1);
    flat.createObjectCollisionWith(10.0f, 50.0f, 0.0f, Vector3(0.001f, 0.0f, -0.001f));
    EXPECT_EQ(flat.getCollisionBody(), nullptr);
    EXPECT_TRUE(flat.isCollisionEnabled());
    flat.createObjectCollisionWith(0.0f, 50.0f, 0.0f, Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(flat.getCollisionBody(), nullptr);
    EXPECT_FALSE(flat.isCollisionEnabled());
}

TEST_F(ObjectTest, RotationsNearZeroAndTheUnitScaleAreDropped) {
    m_object.createObjectCollisionWith(10.0f, 50.0f, 0.0f, Vector3(1.0f, 1.0f, 1.0f));
    m_object.setRotation(Vector3(0.0f, 1.0f, 0.0f));
    ASSERT_NE(m_object.getObjectRotation(), nullptr);
    EXPECT_EQ(m_model.getRotation().getY(), 1.0f);
    const Quaternion turned = m_object.getCollisionBody()->getRotation();
    EXPECT_NEAR(std::fabs(Quaternion::dot(turned, Quaternion(0.0f, std::sin(0.5f), 0.0f, std::cos(0.5f)))), 1.0f,
                1e-4f)
        << "the shape turns with the object";
    m_object.setRotation(Vector3(0.001f, 0.0f, 0.0f));
    EXPECT_EQ(m_object.getObjectRotation(), nullptr);
    EXPECT_EQ(m_model.getRotation().getX(), 0.0f) << "a dropped rotation leaves the object unturned";
    m_object.setRotationY(2.0f);
    ASSERT_NE(m_object.getObjectRotation(), nullptr);
    EXPECT_EQ(m_object.getObjectRotation()->getY(), 2.0f);

    m_object.setObjectScale(Vector3(2.0f, 1.0f, 2.0f));
    ASSERT_NE(m_object.getObjectScale(), nullptr);
    m_object.setObjectScale(Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(m_object.getObjectScale(), nullptr);
}

TEST_F(ObjectTest, TheFrameRunsNoBrainAndStopsForADisabledModel) {
    ASSERT_EQ(m_object.getBrainMode(), BRAIN_MODE_EVENT);
    m_object.movePosition(Vector3(500.0f, 10.0f, -50.0f), 1.0f);
    EXPECT_TRUE(m_object.preUpdate(0.5f));
    EXPECT_TRUE(m_object.update(0.5f, nullptr));
    EXPECT_TRUE(m_object.postUpdate(0.5f));
    EXPECT_EQ(m_object.getPosition().getX(), 100.0f) << "the brain's move does not run";
    EXPECT_FALSE(m_object.hasBrainMoved());
    m_model.m_drawEnabled = false;
    EXPECT_FALSE(m_object.update(0.1f, nullptr));
    EXPECT_FALSE(m_object.postUpdate(0.1f));
}

// The frame's model animation is followed by the model's cloth and swing step, which carries out
// the cloth reset and swing warm-up asked of it; a character out of view is not animated.
TEST_F(ObjectTest, TheFrameRunsTheModelsClothAndSwingStepAfterItsAnimation) {
    runCharacterFrame(m_object, 0.1f, nullptr); // the first frame attaches the model
    m_model.setTimedRequest(2, 0.5f);
    m_object.setInView(false);
    runCharacterFrame(m_object, 0.1f, nullptr);
    EXPECT_TRUE(m_model.hasTimedRequest()) << "out of view";
    m_object.setInView(true);
    runCharacterFrame(m_object, 0.1f, nullptr);
    EXPECT_FALSE(m_model.hasTimedRequest());
}

// The cloth and swing steps are blown by the stage field's gust: both are handed the field's wind
// source, and none while the field has no gust or the stage no field.
class WindRecordingChara final : public Chara {
public:
    using Chara::Chara;
    void updateCloth(const ambrix::FieldWindSource* wind) override {
        Chara::updateCloth(wind);
        clothWind = wind;
        ++clothSteps;
    }
    void updateSwing(const ambrix::FieldWindSource* wind) override {
        Chara::updateSwing(wind);
        swingWind = wind;
    }
    const ambrix::FieldWindSource* clothWind = nullptr;
    const ambrix::FieldWindSource* swingWind = nullptr;
    int32_t clothSteps = 0;
};

TEST_F(ObjectTest, TheClothAndSwingStepsAreHandedTheStageFieldsWind) {
    testsupport::SmallFrameworkHeaps heaps; // the gust lives in the User heap
    WindRecordingChara model(-1, 0);
    FMObject object(303, 0, -1);
    object.setModel(&model);
    object.setPosition(Vector3(0.0f, 0.0f, 0.0f));
    runCharacterFrame(object, 0.1f, nullptr);
    EXPECT_EQ(model.clothSteps, 1);
    EXPECT_EQ(model.clothWind, nullptr) << "the stage has no field";

    ambrix::AXField field;
    m_world.stage.setField(&field);
    runCharacterFrame(object, 0.1f, nullptr);
    EXPECT_EQ(model.clothWind, nullptr) << "the field has no gust";
    ASSERT_TRUE(field.getGust().createFieldGust());
    runCharacterFrame(object, 0.1f, nullptr);
    ASSERT_NE(field.getGust().getWindSource(), nullptr);
    EXPECT_EQ(model.clothWind, field.getGust().getWindSource());
    EXPECT_EQ(model.swingWind, field.getGust().getWindSource());
    EXPECT_EQ(model.clothSteps, 3);
    m_world.stage.setField(nullptr);
}

} // namespace
