// The common gimmick: sizes and the access range, the camera-distance states, the saved state, the
// activity rules and the access modes of the type table.
#include <cmath>
#include <set>
#include <vector>

#include "GimmickTestSupport.h"
#include "ambrix/model/AXModelBase.h"
#include "field/data/FMDataGimmick.h"
#include "field/gimmick/FMGimmickObjectDummy.h"
#include "field/gimmick/FMIGimmickBehaviorComponent.h"
#include "field/item/FMGimmickItemDMultiple.h"
#include "platform/system/Crt.h"

namespace {

using gimmicktest::GimmickTest;
using gimmicktest::makeGimmick;
using gimmicktest::record;

// Builds gimmicks from records filled in by hand and takes them through initialising, access
// checks, camera-distance steps, saving and disappearing. A record's type selects a row of the
// type table, which gives kind and access mode; the three types here have the modes 0, 1 and -1.
// The record's effect and icon decide which registered maker creates the gimmick's object, and
// tests register makers of their own to see what the gimmick asks for. A gimmick is initialised
// before its size, reach or activity is checked, since those come from the record and the saved
// state at that point.
constexpr int32_t kBaseMixType = 9;
constexpr int32_t kBaseDoorType = 1;
constexpr int32_t kBaseNeverType = 14;

// An object that counts what the gimmick asks of it.
class CountingObject final : public FMIGimmickObject {
public:
    void setVisible(bool visible) override { shown.push_back(visible); }
    void onNearView() override { ++nearViews; }
    void onFarView() override { ++farViews; }
    bool isBusy() const override { return busy; }
    void setBusy(bool value) override { busy = value; }
    std::vector<bool> shown;
    int nearViews = 0;
    int farViews = 0;
    bool busy = false;
};

FMIGimmickObject* makeCountingObject(FMGimmickBase&) { return new CountingObject(); }

// The start values effect objects were made with.
std::vector<float> g_effectStarts;
FMIGimmickObject* makeRecordingEffect(FMGimmickBase&, float value) {
    // Kept outside the object, so the value can still be read after the gimmick and its object are
    // gone.
    g_effectStarts.push_back(value);
    return new CountingObject();
}

class FMGimmickBaseTest : public GimmickTest {
protected:
    void TearDown() override {
        // The makers are static and shared by all gimmicks; left in place, they would create the
        // objects of the next test too.
        FMGimmickBase::setObjectMakers({});
        GimmickTest::TearDown();
    }
};

TEST_F(FMGimmickBaseTest, SizesAndRadiusByForm) {
    struct Case {
        Vector3 formParam;
        int32_t form;
        Vector3 size;
        float radius;
    };
    const Case cases[] = {
        {Vector3(2.0f, 1.0f, 3.0f), 1, Vector3(200.0f, 100.0f, 200.0f), 100.0f},
        {Vector3(2.0f, 1.0f, 2.0f), 0, Vector3(200.0f, 100.0f, 200.0f), 141.42136f},
        {Vector3(0.0f, 0.0f, 0.0f), 0, Vector3(0.001f, 0.001f, 0.001f), 0.0f},
        {Vector3(0.00001f, -0.00001f, 0.0f), 1, Vector3(0.001f, 0.001f, 0.001f), 0.0005f},
        {Vector3(0.00002f, 0.0f, 0.0f), 0, Vector3(0.002f, 0.0f, 0.0f), 0.001f},
    };
    // Metres become units, times 100. Form 1 takes its depth from x, so the 3 in the first case is
    // ignored, and its radius is half of x. Form 0 uses half the ground diagonal: 100 and 100 give
    // 141.42. The last case keeps 0 in y and z because x is 0.002, so the minimum of 0.001 is for
    // a size that is tiny in every direction, not for single components.
    for (const Case& c : cases) {
        auto g = makeGimmick(record(kBaseMixType, Vector3(0.0f), c.formParam, c.form));
        g->initialize();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(g->getSize()[i], c.size[i], 1e-4f) << c.formParam[0] << " form " << c.form;
        EXPECT_NEAR(g->getRadius(), c.radius, 1e-3f) << c.formParam[0] << " form " << c.form;
        EXPECT_NEAR(g->getBounds()->halfExtents[0], g->getSize()[0] * 0.5f, 1e-6f);
    }
}

TEST_F(FMGimmickBaseTest, TheHeightBandIsInclusive) {
    // A cylinder of radius 100 and height 200 standing at y = 50: reachable from -150 to 250.
    auto g = makeGimmick(record(kBaseMixType, Vector3(0.0f, 0.5f, 0.0f), Vector3(2.0f, 2.0f, 2.0f)));
    g->initialize();
    struct Case {
        float y;
        bool in;
    };
    // The band reaches the full height of 200 to either side of y 50, not half of it.
    for (const Case& c : {Case{250.0f, true}, Case{250.01f, false}, Case{-150.0f, true}, Case{-150.01f, false}})
        EXPECT_EQ(g->isInAccessRange(Vector3(10.0f, c.y, 0.0f), 0.0f, false), c.in) << c.y;
    // The second argument is the player's radius: 100 + 40 = 140 still counts as reached.
    EXPECT_TRUE(g->isInAccessRange(Vector3(140.0f, 0.0f, 0.0f), 40.0f, false)) << "circles touching";
    EXPECT_FALSE(g->isInAccessRange(Vector3(140.01f, 0.0f, 0.0f), 40.0f, false));
}

TEST_F(FMGimmickBaseTest, BoxesTestTheNearestPointOfThePlayersCircle) {
    // A 2 m x 2 m box turned by 45 degrees: its corners reach 141.4 units along the axes, its
    // edges 100 units along the diagonals.
    FMGimmickProperty r = record(kBaseMixType, Vector3(0.0f), Vector3(2.0f, 1.0f, 2.0f), 0);
    r.rotationY = 45.0f;
    auto g = makeGimmick(r);
    g->initialize();
    // The point (d, d) is the middle of an edge, 100 units from the centre. Another 30 on both
    // axes leads straight away from that edge by 30 * sqrt(2), about 42.4, so a radius just above
    // that touches the box and one 0.5 smaller does not.
    const float d = 100.0f / std::sqrt(2.0f);
    EXPECT_TRUE(g->isInAccessRange(Vector3(d + 30.0f, 0.0f, d + 30.0f), 30.0f * std::sqrt(2.0f) + 0.01f, false))
        << "the circle touches the edge";
    EXPECT_FALSE(g->isInAccessRange(Vector3(d + 30.0f, 0.0f, d + 30.0f), 30.0f * std::sqrt(2.0f) - 0.5f, false));
    // Within the circumscribed circle (radius 141.4 + 10) but off the box.
    EXPECT_FALSE(g->isInAccessRange(Vector3(100.0f, 0.0f, 100.0f), 10.0f, false));
    // The corner on the x axis is at 141.4, which leaves 8.6 to the player, less than the radius
    // of 10.
    EXPECT_TRUE(g->isInAccessRange(Vector3(150.0f, 0.0f, 0.0f), 10.0f, false)) << "near the corner on the axis";
    EXPECT_TRUE(g->isInAccessRange(Vector3(5.0f, 0.0f, 5.0f), 10.0f, false)) << "the circle covers the centre";
    EXPECT_TRUE(g->isPointInBox(Vector3(141.4f, 0.0f, 0.0f)));
    // As far from the centre as a corner, 141.4, but along the diagonal the box ends at 100.
    EXPECT_FALSE(g->isPointInBox(Vector3(100.0f, 0.0f, 100.0f)));
}

TEST_F(FMGimmickBaseTest, CameraDistanceStatesFollowTheDisplayRange) {
    FMGimmickBase::setObjectMakers({nullptr, nullptr, &makeCountingObject});
    FMGimmickProperty r = record(kBaseMixType, Vector3(0.0f));
    // An icon of 0 already counts as one: the third maker is called, and the cast below relies on
    // getting its object instead of the dummy.
    r.icon = 0;
    auto g = makeGimmick(r);
    g->initialize();
    auto* object = static_cast<CountingObject*>(g->getObject());
    ASSERT_NE(object, nullptr);
    const float farSq = 1000000.0f;
    // The camera is 500 units up in each step. Height must not count, or 953.8 would still lie
    // beyond the limit of 1000.
    const auto step = [&](float x) { g->updateMovingEntry(0.016f, Vector3(x, 500.0f, 0.0f), farSq); };

    step(1001.0f);
    EXPECT_EQ(g->getViewState(), FM_VIEW_BEYOND);
    EXPECT_FALSE(g->isActive());
    step(954.0f);
    EXPECT_EQ(g->getViewState(), FM_VIEW_BEYOND) << "not yet 300 units inside";
    // The margin is taken off the square: 1000000 - 300 * 300 = 910000. So the way back begins at
    // about 953.9, not at 700: 954 squared is 910116 and still outside, 953.8 squared is about
    // 909734.
    step(953.8f);
    EXPECT_EQ(g->getViewState(), FM_VIEW_IN_VIEW);
    EXPECT_FALSE(g->isActive()) << "the state returns first, the gimmick the frame after";
    step(800.0f);
    EXPECT_TRUE(g->isActive());
    EXPECT_EQ(object->farViews, 1);
    step(40.0f);
    EXPECT_EQ(object->nearViews, 1) << "within half the display range";
    EXPECT_EQ(g->getViewState(), FM_VIEW_CAMERA_NEAR);
    step(40.0f);
    step(40.0f);
    EXPECT_EQ(object->nearViews, 3) << "the near hook runs every frame the camera is near";
    EXPECT_TRUE(g->isActive());
    // Coming from near, the state moves one stage per frame: although 1001 is past the limit at
    // once, it is first in view and beyond only a frame later. The first step of this test, which
    // did not start from near, went beyond directly.
    step(1001.0f);
    EXPECT_EQ(g->getViewState(), FM_VIEW_IN_VIEW);
    step(1001.0f);
    EXPECT_EQ(g->getViewState(), FM_VIEW_BEYOND);

    auto unlimited = makeGimmick(r);
    unlimited->initialize();
    unlimited->updateMovingEntry(0.0f, Vector3(1.0e6f, 0.0f, 0.0f), -1.0f);
    EXPECT_EQ(unlimited->getViewState(), FM_VIEW_IN_VIEW) << "a negative limit never hides";
}

TEST_F(FMGimmickBaseTest, SavedStatesRoundTripAndAFullMapDropsTheRest) {
    FMGimmickProperty r = record(kBaseMixType, Vector3(0.0f));
    r.saveFlag = true;
    r.fixID = 42;
    auto g = makeGimmick(r);
    g->setState(5);
    g->setEnabled(false);
    g->setAvailable(false);
    g->setRespawnDay(12);
    g->storeState(3);
    // The current map is -1 without a world: read through the save record directly.
    const FMapGimmickEntry* saved = UserDataFMap::findGimmick(3, 42);
    ASSERT_NE(saved, nullptr);
    // State 5 is kept in value and respawn day 12 in secondValue; the two flags are 0 for a
    // gimmick neither enabled nor available.
    EXPECT_EQ(saved->firstFlag, 0);
    EXPECT_EQ(saved->value, 5);
    EXPECT_EQ(saved->secondFlag, 0);
    EXPECT_EQ(saved->secondValue, 12);

    FMGimmickProperty unsaved = r;
    unsaved.saveFlag = false;
    unsaved.fixID = 43;
    makeGimmick(unsaved)->storeState(3);
    EXPECT_EQ(UserDataFMap::findGimmick(3, 43), nullptr);

    // Each id must be new, because the loop ends only when the list has grown to its limit. Record
    // 42 is already in it, so 255 more fill it up to 256.
    for (int32_t id = 1000; UserDataFMap::gimmickList(3)->size() < UserDataFMap::kMaxListEntries; ++id) {
        r.fixID = id;
        makeGimmick(r)->storeState(3);
    }
    r.fixID = 5000;
    makeGimmick(r)->storeState(3);
    EXPECT_EQ(UserDataFMap::gimmickList(3)->size(), 256u);
    EXPECT_EQ(UserDataFMap::findGimmick(3, 5000), nullptr) << "the 257th record is dropped";

    // Without a saved record (map -1), the gimmick starts enabled, available, state 0, day 0.
    auto fresh = makeGimmick(r);
    // Set before initialize on purpose: finding no saved record, initialize must put the state
    // back to 0.
    fresh->setState(9);
    fresh->initialize();
    EXPECT_EQ(fresh->getState(), 0);
    EXPECT_TRUE(fresh->isAvailable());
    EXPECT_EQ(fresh->getRespawnDay(), 0);
}

TEST_F(FMGimmickBaseTest, ActivityDisappearanceAndTheDummyObject) {
    auto g = makeGimmick(record(kBaseMixType, Vector3(1.0f, 0.0f, 2.0f)));
    g->initialize();
    ASSERT_NE(dynamic_cast<FMGimmickObjectDummy*>(g->getObject()), nullptr) << "no model, effect or icon";
    // Starts away from zero, so the check proves that the dummy writes the position instead of
    // leaving it alone.
    Vector3 node(5.0f);
    g->getObject()->getEffectNodePosition(node, 3);
    EXPECT_FLOAT_EQ(node[0] + node[1] + node[2], 0.0f);
    // The bounds must move along, since their centre was at z 200 or less before and is read right
    // after this call.
    g->setPosition(Vector3(7.0f, 8.0f, 9.0f), true);
    EXPECT_FLOAT_EQ(g->getBounds()->centre[2], 9.0f);

    g->setActive(false, false);
    EXPECT_FALSE(g->isActive());
    g->beginDisappear(1);
    EXPECT_TRUE(g->isDisappearing());
    EXPECT_FALSE(g->canAccess());
    g->setActive(true, true);
    EXPECT_FALSE(g->isActive()) << "a disappearing gimmick ignores setActive, forced or not";
    EXPECT_FALSE(g->hasDisappeared()) << "without a model the manager decides";
    g->finalize();
    EXPECT_FALSE(g->isDisappearing());
    EXPECT_TRUE(g->isEnabled()) << "mode 1 keeps the gimmick enabled";
    g->initialize();
    // The mode given here shows its effect in finalize: 1 left the gimmick enabled, 2 leaves it
    // disabled. The initialize before it makes the same gimmick usable for a second round.
    g->beginDisappear(2);
    g->finalize();
    EXPECT_FALSE(g->isEnabled()) << "a used-up gimmick is saved disabled";
}

TEST_F(FMGimmickBaseTest, AccessModesDecideReachAndTheButton) {
    // The player and the gimmicks share the origin, so distance cannot be what refuses access
    // below.
    player(Vector3(0.0f));
    // Access mode -1: never, whatever the enabled byte holds.
    auto never = makeGimmick(record(kBaseNeverType, Vector3(0.0f)));
    never->initialize();
    never->setEnabled(true);
    EXPECT_FALSE(never->isEnabled());
    EXPECT_FALSE(never->canAccess());

    // Access mode 1 fires at the first check without a button and chooses no kind.
    auto door = makeGimmick(record(kBaseDoorType, Vector3(0.0f)));
    door->initialize();
    EXPECT_TRUE(door->canAccess());
    ASSERT_TRUE(door->checkBehaviors(kNoFrontFieldState));
    // Neither 7 is a value expected back, so both checks prove that takeExecRequest wrote its
    // outputs. The request exists because checkBehaviors has succeeded just before.
    int32_t kind = 7;
    int32_t behavior = 7;
    door->takeExecRequest(kind, behavior);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(behavior, 0);

    // Access mode 0: the player must stand ready on the ground; a busy object blocks.
    FMGimmickBase::setObjectMakers({nullptr, nullptr, &makeCountingObject});
    FMGimmickProperty mixRecord = record(kBaseMixType, Vector3(0.0f));
    mixRecord.icon = 1;
    auto mix = makeGimmick(mixRecord);
    mix->initialize();
    EXPECT_TRUE(mix->canAccess());
    // Each condition is put back before the next one is changed, so every refusal has a single
    // cause, and the last check shows that nothing lingers.
    queries.inAir = true;
    EXPECT_FALSE(mix->canAccess()) << "no usable behaviour in the air";
    queries.inAir = false;
    queries.ready = false;
    EXPECT_FALSE(mix->canAccess());
    queries.ready = true;
    mix->getObject()->setBusy(true);
    EXPECT_FALSE(mix->canAccess());
    mix->getObject()->setBusy(false);
    EXPECT_TRUE(mix->canAccess());
}

TEST_F(FMGimmickBaseTest, TypeTableAnswersAndTheirDefaults) {
    struct Case {
        int32_t type;
        int32_t kind;
        int32_t accessMode;
        int32_t infoKind;
    };
    const Case cases[] = {{0, 12, 0, 2}, {1, 1, 1, -1}, {9, 4, 0, 1}, {10, 5, 0, 0}, {14, 9, -1, -1},
                          {25, 16, 1, -1}, {29, 23, 0, 7}, {37, 27, 0, 1}};
    for (const Case& c : cases) {
        auto g = makeGimmick(record(c.type, Vector3(0.0f)));
        EXPECT_EQ(g->getKind(), c.kind) << c.type;
        EXPECT_EQ(g->getAccessMode(), c.accessMode) << c.type;
        EXPECT_EQ(g->getInfoKind(false), c.infoKind) << c.type;
        EXPECT_EQ(g->getInfoKind(true), -1) << c.type;
    }
    // Type 38 gets defaults that differ by question: the kind is -1, but the info kind is 1, the
    // same as for types 9 and 37. Only the kind tells an unknown type apart.
    auto unknown = makeGimmick(record(38, Vector3(0.0f)));
    EXPECT_EQ(unknown->getKind(), -1);
    EXPECT_EQ(unknown->getInfoKind(false), 1);
    EXPECT_EQ(FMDataGimmick::getStaticType(29)->behaviorKind[0], FM_GIMMICK_BEHAVIOR_SELECT_ITEM);
}

TEST_F(FMGimmickBaseTest, GatherPointEffectsStartAtRandomValuesOthersAtZero) {
    FMGimmickBase::setObjectMakers({nullptr, &makeRecordingEffect, nullptr});
    // A global list, so it may hold values from earlier use; the counts below need it empty.
    g_effectStarts.clear();
    uint32_t seed = 7;
    // Gives the random draws a fixed seed while it is in scope, so the eight start values repeat
    // from run to run.
    platform::ThreadRandScope draws(seed);
    FMGimmickProperty plain = record(kBaseMixType, Vector3(0.0f));
    plain.effect = 3;
    makeGimmick(plain)->createObject();
    ASSERT_EQ(g_effectStarts, (std::vector<float>{0.0f}));

    FMGimmickProperty gather = record(FMGimmickItemDMultiple::kTypeGather, Vector3(0.0f));
    gather.effect = 3;
    std::set<float> starts;
    for (int i = 0; i < 8; ++i) {
        // Every point gets its own copy of the record, as makeEffect calls must not share one that
        // a gimmick holds by pointer.
        FMGimmickItemDMultiple point(i, 0, new FMGimmickProperty(gather));
        point.createObject();
        // One value came from the plain gimmick, and each point adds exactly one: after the first
        // point, with i at 0, there are 2.
        ASSERT_EQ(g_effectStarts.size(), size_t(i) + 2);
        const float start = g_effectStarts.back();
        EXPECT_GE(start, 0.0f);
        EXPECT_LE(start, FMGimmickItemDMultiple::kEffectStartMax + 0.001f);
        starts.insert(start);
    }
    // A set drops equal values, so this asks for at least five different starts among the eight.
    EXPECT_GT(starts.size(), 4u) << "the points do not start in step";

    // Without an effect in the record nothing is drawn for it.
    gather.effect = -1;
    FMGimmickItemDMultiple quiet(9, 0, new FMGimmickProperty(gather));
    quiet.createObject();
    // Still the 1 plain and 8 gather values: the effect maker was not called for this point.
    EXPECT_EQ(g_effectStarts.size(), 9u);
}

} // namespace
