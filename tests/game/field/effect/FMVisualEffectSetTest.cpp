// A visual effect set over the field's effect core: each entry of a group plays at the set's
// position plus its offset with the set's scale times its own, its rotation composed with the
// set's; kill, stop and stop-first replay; groups that do not exist play nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../FieldEffectCoreFixture.h"
#include "camera/effect/EffectManager.h"
#include "camera/effect/EffectObject.h"
#include "field/effect/FMVisualEffectSet.h"
#include "field/effect/FMVisualEffectTable.h"
#include "vxgl/math/Matrix4.h"

namespace {

constexpr float kSetPi = std::numbers::pi_v<float>;

// Three groups (index 5, 5, 2, 5): the first with an entry 1 m along +x and a turned entry
// without a scale.
constexpr const char* kSetGroups =
    "<root>\n"
    "<row index=\"5\" no=\"140\" offset=\"1,0,0\" scale=\"1,2,3\" eLife=\"1.5\" pLife=\"2.5\" "
    "color=\"0.5,0.25,1,1\" ztest=\"1\"/>\n"
    "<row index=\"5\" no=\"141\" rot=\"0,90,0\" ztest=\"0\"/>\n"
    "<row index=\"2\" no=\"142\" scale=\"1,1,1\"/>\n"
    "<row index=\"5\" no=\"143\" scale=\"1,1,1\"/>\n"
    "</root>\n";

class FMVisualEffectSetTest : public fieldtest::EffectCoreTest {
protected:
    void SetUp() override { setUpEffectCore(kSetGroups, 3); }
    // The i-th kept effect; the tests check it exists before reading it.
    const EffectObject* effectOf(const FMVisualEffectSet& set, size_t i) {
        return effects().getEffectObject(set.getEffectHandle(i));
    }
};

void expectVector(const Vector3& actual, float x, float y, float z, const char* what) {
    EXPECT_NEAR(actual.getX(), x, 1e-3f) << what;
    EXPECT_NEAR(actual.getY(), y, 1e-3f) << what;
    EXPECT_NEAR(actual.getZ(), z, 1e-3f) << what;
}

Matrix4 eulerTurn(const Vector3& angles) {
    Matrix4 m;
    Matrix4::setEulerAngles(&m, angles);
    return m;
}

TEST_F(FMVisualEffectSetTest, EntriesPlayAtTheirOffsetsWithTheirRecordsAndTheSetsScale) {
    FMVisualEffectSet set;
    set.setPosition(Vector3(10.0f, 20.0f, 30.0f));
    set.setScale(Vector3(2.0f, 2.0f, 2.0f));
    set.play(0, 0.75f, false, true);
    ASSERT_EQ(set.getEffectCount(), 2u);

    ASSERT_TRUE(effectOf(set, 0) != nullptr && effectOf(set, 1) != nullptr);
    const EffectObject& first = *effectOf(set, 0);
    EXPECT_EQ(first.getEffectNumber(), 140);
    expectVector(first.getPosition(), 110.0f, 20.0f, 30.0f, "offset in metres");
    expectVector(first.getScale(), 2.0f, 4.0f, 6.0f, "set scale times entry scale");
    const EffectObject::PlayRecord& record = first.getPlayRecord();
    EXPECT_FLOAT_EQ(record.lifeTime, 1.5f);
    EXPECT_FLOAT_EQ(record.effectParam, 2.5f);
    EXPECT_FLOAT_EQ(record.colour.getY(), 0.25f);
    EXPECT_FLOAT_EQ(record.preRoll, 0.75f) << "the caller's value";
    EXPECT_EQ(first.getUserFlag(), 1) << "exempt from culling";

    const EffectObject& second = *effectOf(set, 1);
    expectVector(second.getScale(), 0.0f, 0.0f, 0.0f, "a row without a scale");
    EXPECT_NE(record.group, second.getPlayRecord().group) << "depth test on and off take different switches";

    expectVector(set.getEffectPosition(0), 110.0f, 20.0f, 30.0f, "query");
    expectVector(set.getEffectScale(0), 1.0f, 2.0f, 3.0f, "the entry's own scale");
    expectVector(set.getEffectPosition(2), 0.0f, 0.0f, 0.0f, "out of range");
    expectVector(set.getEffectScale(-1), 0.0f, 0.0f, 0.0f, "out of range");
}

TEST_F(FMVisualEffectSetTest, RotationComposesWithTheEntryButOffsetsNeverTurn) {
    FMVisualEffectSet set;
    set.play(0, 0.0f, false, false);
    ASSERT_EQ(set.getEffectCount(), 2u);
    ASSERT_TRUE(effectOf(set, 0) != nullptr && effectOf(set, 1) != nullptr);
    set.setRotationY(kSetPi / 4);
    expectVector(effectOf(set, 0)->getRotation(), 0.0f, kSetPi / 4, 0.0f,
                 "an unturned entry takes the set's turn");
    // Euler angles are not unique: compare the turn they make of +z and +x.
    const Vector3 turned = effectOf(set, 1)->getRotation();
    const float c = std::cos(3 * kSetPi / 4);
    const float s = std::sin(3 * kSetPi / 4);
    expectVector(Matrix4::transform(eulerTurn(turned), Vector3(0.0f, 0.0f, 1.0f)), s, 0.0f, c,
                 "90 degrees more, +z");
    expectVector(Matrix4::transform(eulerTurn(turned), Vector3(1.0f, 0.0f, 0.0f)), c, 0.0f, -s,
                 "90 degrees more, +x");
    expectVector(set.getEffectDirection(0), std::sin(kSetPi / 4), 0.0f, std::cos(kSetPi / 4), "facing");

    set.setPosition(Vector3(5.0f, 0.0f, 0.0f));
    expectVector(effectOf(set, 0)->getPosition(), 105.0f, 0.0f, 0.0f, "offset (1, 0, 0) m after a turn");
    set.setRotation(Vector3(0.3f, 1.0f, 0.0f));
    expectVector(effectOf(set, 0)->getPosition(), 105.0f, 0.0f, 0.0f, "moving again after any turn");
    expectVector(effectOf(set, 0)->getRotation(), 0.3f, 1.0f, 0.0f, "the whole rotation");
    set.setScale(Vector3(1.0f, 0.5f, 2.0f));
    expectVector(effectOf(set, 0)->getScale(), 1.0f, 1.0f, 6.0f, "rescaled");
}

TEST_F(FMVisualEffectSetTest, KillStopAndReplayAndGroupsThatDoNotExist) {
    FMVisualEffectSet set;
    for (int32_t group : {-1, 3, 33})
        set.play(group, 0.0f, false, false);
    EXPECT_FALSE(set.isPlaying()) << "no such groups";

    set.play(1, 0.0f, false, false);
    set.play(2, 0.0f, false, false);
    ASSERT_EQ(set.getEffectCount(), 2u) << "without stop-first the set gathers both";
    const int32_t kept[] = {set.getEffectHandle(0), set.getEffectHandle(1)};
    set.play(0, 0.0f, true, false);
    EXPECT_EQ(set.getEffectCount(), 2u);
    EXPECT_TRUE(alive(kept[0]) && alive(kept[1])) << "stop-first stops the effects, they run out";
    EXPECT_NE(set.getEffectHandle(0), kept[0]);

    const int32_t playing = set.getEffectHandle(0);
    set.kill();
    EXPECT_FALSE(set.isPlaying());
    EXPECT_FALSE(alive(playing));

    set.play(1, 0.0f, false, false);
    const int32_t last = set.getEffectHandle(0);
    set.stop();
    EXPECT_FALSE(set.isPlaying());
    EXPECT_TRUE(alive(last));
}

TEST_F(FMVisualEffectSetTest, WithoutTheEffectCoreNothingPlays) {
    m_core.reset();
    FMVisualEffectSet set;
    set.play(0, 0.0f, true, false);
    set.setPosition(Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(set.isPlaying());
    expectVector(set.getPosition(), 1.0f, 0.0f, 0.0f, "the set still keeps its place");
}

} // namespace
