// A gimmick's effect object over the field's effect core: the record's visual effect group plays
// at the gimmick's place, turned and scaled with it; a disappearing gimmick lets its effects run
// out, a released one kills them; map effects take their alternate form from their parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../FieldEffectCoreFixture.h"
#include "camera/effect/EffectManager.h"
#include "field/effect/FMVisualEffectTable.h"
#include "field/facility/FMGimmickObjectEffect.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickProperty.h"

namespace {

// Group 0: two effects, 1 m ahead (+z) and 1 m up; group 1: one effect at the set's place.
constexpr const char* kTwoGroups =
    "<root>\n"
    "<row index=\"0\" no=\"130\" offset=\"0,0,1\" rot=\"0,0,0\" scale=\"1,1,1\" eLife=\"0\" pLife=\"0\" "
    "color=\"1,1,1,1\" ztest=\"1\"/>\n"
    "<row index=\"0\" no=\"131\" offset=\"0,1,0\" rot=\"0,0,0\" scale=\"2,2,2\" eLife=\"0\" pLife=\"0\" "
    "color=\"1,1,1,1\" ztest=\"1\"/>\n"
    "<row index=\"7\" no=\"132\" offset=\"0,0,0\" rot=\"0,0,0\" scale=\"1,1,1\" eLife=\"0\" pLife=\"0\" "
    "color=\"1,1,1,1\" ztest=\"1\"/>\n"
    "</root>\n";

class FMGimmickObjectEffectTest : public fieldtest::EffectCoreTest {
protected:
    void SetUp() override { setUpEffectCore(kTwoGroups, 2); }
    void TearDown() override {
        m_gimmick.reset();
        EffectCoreTest::TearDown();
    }
    // A gimmick at (3, 0, 5) m turned 90 degrees, with the visual effect group and type given.
    FMGimmickBase& makeEffectGimmick(int32_t effect, int32_t type = 9, int32_t firstParameter = 0) {
        auto* r = new FMGimmickProperty();
        r->fixID = 1;
        r->gimmickTypeTag = type;
        r->formTag = 1;
        r->position = Vector3(3.0f, 0.0f, 5.0f);
        r->rotationY = 90.0f;
        r->effect = effect;
        r->values[0] = firstParameter;
        m_gimmick = std::make_unique<FMGimmickBase>(0, 0, r);
        return *m_gimmick;
    }

    std::unique_ptr<FMGimmickBase> m_gimmick;
};

TEST_F(FMGimmickObjectEffectTest, TheGroupPlaysAtTheGimmickTurnedWithItAndFollowsItsMoves) {
    FMGimmickBase& gimmick = makeEffectGimmick(0);
    FMGimmickObjectEffect object(gimmick, 0.0f);
    object.create();
    const FMVisualEffectSet& set = object.getEffectSet();
    ASSERT_EQ(set.getEffectCount(), 2u);
    EXPECT_EQ(effects().getEffectObject(set.getEffectHandle(0))->getEffectNumber(), 130);
    EXPECT_EQ(effects().getEffectObject(set.getEffectHandle(1))->getEffectNumber(), 131);
    EXPECT_FALSE(object.isAlternate());

    // Offsets do not turn with the gimmick: the entry 1 m along +z stays there; the effect faces
    // the gimmick's way.
    const Vector3 place = gimmick.getPosition();
    const float yaw = gimmick.getRotationY();
    Vector3 ahead(0.0f);
    object.getEffectNodePosition(ahead, 0);
    EXPECT_NEAR(ahead.getX(), place.getX(), 0.01f);
    EXPECT_NEAR(ahead.getZ(), place.getZ() + 100.0f, 0.01f);
    Vector3 up(0.0f);
    object.getEffectNodePosition(up, 1);
    EXPECT_NEAR(up.getY(), place.getY() + 100.0f, 0.01f);
    Vector3 facing(0.0f);
    object.getEffectNodeDirection(facing, 0);
    EXPECT_NEAR(facing.getX(), std::sin(yaw), 1e-5f);
    EXPECT_NEAR(facing.getZ(), std::cos(yaw), 1e-5f);

    object.setPosition(Vector3(0.0f, 0.0f, 0.0f));
    object.setRotationY(0.0f);
    object.getEffectNodePosition(ahead, 0);
    EXPECT_NEAR(ahead.getX(), 0.0f, 0.01f);
    EXPECT_NEAR(ahead.getZ(), 100.0f, 0.01f);
    EXPECT_NEAR(effects().getEffectObject(set.getEffectHandle(0))->getPosition().getZ(), 100.0f, 0.01f)
        << "the effect itself moved";
    Vector3 none(1.0f);
    object.getEffectNodePosition(none, 5);
    EXPECT_EQ(none.getX(), 0.0f) << "no such node";
}

TEST_F(FMGimmickObjectEffectTest, ADisappearingGimmickLetsItsEffectsRunOutAReleasedOneKillsThem) {
    FMGimmickBase& gimmick = makeEffectGimmick(0);
    auto object = std::make_unique<FMGimmickObjectEffect>(gimmick, 0.0f);
    object->create();
    const FMVisualEffectSet& set = object->getEffectSet();
    ASSERT_EQ(set.getEffectCount(), 2u);
    const int32_t first[] = {set.getEffectHandle(0), set.getEffectHandle(1)};
    object->onDisappear();
    EXPECT_FALSE(set.isPlaying());
    EXPECT_TRUE(alive(first[0]) && alive(first[1])) << "stopped, not killed: they run out by themselves";

    object->create();
    ASSERT_EQ(set.getEffectCount(), 2u);
    const int32_t second = set.getEffectHandle(0);
    object->create();
    EXPECT_TRUE(alive(second)) << "playing again stops what played first, without killing it";
    ASSERT_EQ(set.getEffectCount(), 2u);
    EXPECT_NE(set.getEffectHandle(0), second) << "the set keeps only the new effects";
    const int32_t third[] = {set.getEffectHandle(0), set.getEffectHandle(1)};
    object.reset();
    EXPECT_FALSE(alive(third[0]) || alive(third[1])) << "the object's end kills its effects";
}

// A gimmick switched inactive (far from the camera, or while an event shows) lets its effects run
// out; switched active again it plays its group anew, once.
TEST_F(FMGimmickObjectEffectTest, HiddenTheEffectsRunOutShownTheyPlayAgainAndARebuildReplacesThem) {
    FMGimmickBase& gimmick = makeEffectGimmick(0);
    FMGimmickObjectEffect object(gimmick, 0.0f);
    object.create();
    const FMVisualEffectSet& set = object.getEffectSet();
    ASSERT_EQ(set.getEffectCount(), 2u);
    const int32_t shown = set.getEffectHandle(0);
    object.setVisible(true);
    EXPECT_EQ(set.getEffectHandle(0), shown) << "still playing: nothing starts over";
    object.setVisible(false);
    EXPECT_FALSE(set.isPlaying());
    EXPECT_TRUE(alive(shown)) << "stopped, not killed";
    object.setVisible(true);
    ASSERT_EQ(set.getEffectCount(), 2u);
    const int32_t again = set.getEffectHandle(0);
    EXPECT_NE(again, shown);
    object.rebuild(0);
    ASSERT_EQ(set.getEffectCount(), 2u);
    EXPECT_FALSE(alive(again)) << "a rebuild kills what played";
    EXPECT_NE(set.getEffectHandle(0), again);
}

TEST_F(FMGimmickObjectEffectTest, MapEffectsTakeTheAlternateFormFromTheirFirstParameter) {
    struct Case {
        int32_t type, parameter, effect;
        bool alternate;
        size_t effects;
    };
    const Case cases[] = {
        {FMGimmickObjectEffect::kMapEffectType, 1, 1, true, 1},
        {FMGimmickObjectEffect::kMapEffectType, 0, 1, false, 1},
        {9, 1, 1, false, 1},
        {9, 0, 2, false, 0}, // no such group
        {9, 0, -1, false, 0},
    };
    for (const Case& c : cases) {
        FMGimmickObjectEffect object(makeEffectGimmick(c.effect, c.type, c.parameter), 0.0f);
        object.create();
        EXPECT_EQ(object.isAlternate(), c.alternate) << c.type << " " << c.parameter;
        EXPECT_EQ(object.getEffectSet().getEffectCount(), c.effects) << c.effect;
    }
}

} // namespace
