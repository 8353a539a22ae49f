// The placed objects' fades: the distance fade's range and return margin on the ground plane, the
// camera-occlusion fade's states (between, inside, around the player), the rail-view lists, and
// the box geometry beneath them.
#include "field/fade/FMStageFades.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ambrix/field/AXFieldObject.h"
#include "field/world/FMStage.h"

namespace {

using State = FMStageFades::FadeState;

// Places cubes on a stage, runs a fade pass for a chosen camera and player, and compares the state
// and alpha that result. The pass picks the state; the helpers then animate the object so that its
// alpha has arrived before it is read. Ranges and box offsets belong to the stage whose fades are
// under test, so the tests change them there between passes. An object keeps its state from one
// pass to the next, so the steps of a table depend on their order. The last test calls the box
// functions directly, without a stage.
ambrix::OrientedBox fadeTestBox(const Vector3& centre, float half) {
    ambrix::OrientedBox box;
    box.centre = Vector4(centre.getX(), centre.getY(), centre.getZ(), 1.0f);
    for (int k = 0; k < 3; ++k)
        box.axes[k][k] = 1.0f;
    box.halfExtents = Vector4(half, half, half, 0.0f);
    return box;
}

// A placed object whose fade box is a cube around its position.
struct FadeTestObject {
    explicit FadeTestObject(const Vector3& at, float half = 100.0f) {
        object.m_loaded = true;
        object.getLayers()[0].translation = at;
        // The fade box is the model's box with x and z scaled by 0.85.
        object.m_bounds = fadeTestBox(at, half);
        // Dividing first cancels that scaling: for a half size of 100 the model's box gets about
        // 117.6, which computeFadeBounds brings back to 100. The height is not scaled and needs no
        // correction.
        object.m_bounds.halfExtents[0] /= ambrix::AXFieldObject::kFadeBoundsScale;
        object.m_bounds.halfExtents[2] /= ambrix::AXFieldObject::kFadeBoundsScale;
        object.computeFadeBounds();
    }
    // Long enough for any fade to arrive.
    void settle() {
        object.animate(1.0f);
        object.animate(1.0f);
    }
    float alpha() const { return object.m_color[3]; }
    ambrix::AXFieldObject object;
};

class FMStageFadesTest : public ::testing::Test {
protected:
    // Leaves held at its default; a test that needs a held view sets it on the result.
    FMFadeView view(const Vector3& camera, const Vector3& player) {
        FMFadeView v;
        v.hasCamera = true;
        v.camera = camera;
        v.player = player;
        return v;
    }
    // Runs one camera-fade pass over list 0. Other objects in the list may change state in the
    // same pass, but only the one given is animated, so read alpha from that one.
    void ctfd(FadeTestObject& o, const FMFadeView& v) {
        fades.resetCounters();
        fades.animateCTFD(0, v);
        o.settle();
    }
    // The same for one distance-fade list; this pass needs the camera's position but no player.
    void ftfd(FadeTestObject& o, int32_t list, const Vector3& camera) {
        fades.resetCounters();
        fades.animateFTFD(list, camera, true);
        o.settle();
    }
    FMStage stage;
    // Refers into stage, which must therefore be declared before it: members are initialised in
    // the order of their declaration.
    FMStageFades& fades = stage.getFades();
};

TEST_F(FMStageFadesTest, DistanceFadeHidesBeyondTheRangeAndReturnsThreeMetresNearer) {
    stage.dispObj[0] = 10000.0f;
    FadeTestObject o(Vector3(0.0f, 5000.0f, 0.0f));
    fades.addObject(&o.object, false, 2);
    struct Step {
        float cameraX;
        int32_t state;
        float alpha;
    };
    // The object stands 5000 units up: height does not count.
    const Step steps[] = {{9000.0f, State::kShown, 1.0f},  {10000.0f, State::kShown, 1.0f},
                          {10100.0f, State::kFar, 0.0f},   {9800.0f, State::kFar, 0.0f},
                          {9700.0f, State::kShown, 1.0f}};
    // The range is 10000 and the return margin 300, so a hidden object comes back at 9700. At 9800
    // it is within the range again but stays far, because the step before had hidden it; the same
    // distance would leave a shown object shown.
    for (const Step& step : steps) {
        ftfd(o, 0, Vector3(step.cameraX, 0.0f, 0.0f));
        EXPECT_EQ(o.object.getFadeState(), step.state) << step.cameraX;
        EXPECT_FLOAT_EQ(o.alpha(), step.alpha) << step.cameraX;
    }
}

TEST_F(FMStageFadesTest, TheDistanceClassPicksTheListAndAnUnknownClassFadesByNoDistance) {
    struct Case {
        int32_t distanceClass;
        int32_t list;  // -1: none
    };
    // The class is not the list's index: class 2 goes to list 0 and class 0 to list 2, while 1 and
    // 3 keep their number.
    const Case cases[] = {{2, 0}, {1, 1}, {0, 2}, {3, 3}, {4, -1}, {-1, -1}};
    for (const Case& c : cases) {
        // Each object dies at the end of its round while the fades hold its bare address, so the
        // lists are emptied before the next one is added, and once more after the loop.
        fades.clear();
        FadeTestObject o(Vector3(0.0f, 0.0f, 0.0f));
        fades.addObject(&o.object, false, c.distanceClass);
        for (int32_t list = 0; list < FMStageFades::kDistanceFadeLists; ++list)
            EXPECT_EQ(fades.distanceFadeList(list).size(), list == c.list ? 1u : 0u)
                << "class " << c.distanceClass << ", list " << list;
    }
    fades.clear();
}

TEST_F(FMStageFadesTest, ShortRangesReturnOnlyAtTheCamerasGroundPosition) {
    // The range of list 3. Less the return margin of 300 it leaves 0, so a hidden object stays far
    // at a ground distance of 1 and returns at 0, even with the camera 900 units above it.
    stage.dispLandmark = 300.0f;
    FadeTestObject o(Vector3(0.0f, 0.0f, 0.0f));
    fades.addObject(&o.object, false, 3);
    ftfd(o, 3, Vector3(400.0f, 0.0f, 0.0f));
    ASSERT_EQ(o.object.getFadeState(), State::kFar);
    ftfd(o, 3, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(o.object.getFadeState(), State::kFar);
    ftfd(o, 3, Vector3(0.0f, 900.0f, 0.0f));
    EXPECT_EQ(o.object.getFadeState(), State::kShown);
    // A range of 0 does nothing.
    stage.dispLandmark = 0.0f;
    ftfd(o, 3, Vector3(90000.0f, 0.0f, 0.0f));
    EXPECT_EQ(o.object.getFadeState(), State::kShown);
}

TEST_F(FMStageFadesTest, CameraFadeHalfFadesWhatStandsBetweenAndHidesWhatTheCameraEnters) {
    // The cube spans z 400 to 600 and x -100 to 100. The line from the player to a camera at z
    // 1000 runs through it; towards the camera at x 1000, z 1000 the line has already reached x
    // 400 at z 400 and passes beside it.
    FadeTestObject o(Vector3(0.0f, 0.0f, 500.0f));
    fades.addObject(&o.object, true, 3);
    const Vector3 player(0.0f, 0.0f, 0.0f);
    struct Step {
        const char* name;
        Vector3 camera;
        int32_t state;
        float alpha;
    };
    const Step steps[] = {
        {"between", Vector3(0.0f, 0.0f, 1000.0f), State::kHalf, 0.5f},
        {"view clear", Vector3(1000.0f, 0.0f, 1000.0f), State::kShown, 1.0f},
        // The camera's sphere of 150 touches the box from 240 away (100 + 150 > 240).
        {"camera inside", Vector3(0.0f, 240.0f, 500.0f), State::kInside, 0.0f},
        {"camera out again", Vector3(2000.0f, 0.0f, 2000.0f), State::kShown, 1.0f},
        {"between again", Vector3(0.0f, 0.0f, 1000.0f), State::kHalf, 0.5f},
        {"from half to inside", Vector3(0.0f, 0.0f, 500.0f), State::kInside, 0.0f},
        {"from inside to between", Vector3(0.0f, 0.0f, 1000.0f), State::kHalf, 0.5f},
    };
    // The last three steps go from half to inside and back without being shown in between. With
    // the camera at z 500, in the middle of the cube, the line to the player crosses the box as
    // well: inside wins over half.
    for (const Step& step : steps) {
        ctfd(o, view(step.camera, player));
        EXPECT_EQ(o.object.getFadeState(), step.state) << step.name;
        EXPECT_FLOAT_EQ(o.alpha(), step.alpha) << step.name;
    }
}

TEST_F(FMStageFadesTest, CameraFadeLeavesThePlayersBoxRailHiddenObjectsAndHeldViews) {
    // A box around the player is never half-faded, though the segment crosses it.
    FadeTestObject around(Vector3(0.0f, 0.0f, 0.0f), 200.0f);
    fades.addObject(&around.object, true, 3);
    ctfd(around, view(Vector3(0.0f, 0.0f, 1000.0f), Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(around.object.getFadeState(), State::kShown);

    FadeTestObject hidden(Vector3(0.0f, 0.0f, 500.0f));
    // Set by hand: this object also stands on the line to the camera, so its state alone must keep
    // the pass from half-fading it.
    hidden.object.setFadeState(State::kRailHidden);
    fades.addObject(&hidden.object, true, 3);
    FadeTestObject held(Vector3(0.0f, 0.0f, 600.0f));
    fades.addObject(&held.object, true, 3);
    FMFadeView v = view(Vector3(0.0f, 0.0f, 1000.0f), Vector3(0.0f, 0.0f, 0.0f));
    v.held = true;
    ctfd(held, v);
    EXPECT_EQ(held.object.getFadeState(), State::kShown);
    v.held = false;
    // The same view without the hold. That held now goes half shows that nothing else had kept it
    // shown, and the hidden object goes through the same pass unchanged.
    ctfd(held, v);
    EXPECT_EQ(held.object.getFadeState(), State::kHalf);
    EXPECT_EQ(hidden.object.getFadeState(), State::kRailHidden);
    // A larger box offset for the list reaches an object the plain box misses.
    FadeTestObject side(Vector3(300.0f, 0.0f, 500.0f));
    // Replaces the whole list, so the earlier objects take no further part. The box begins at x
    // 200, while the line from camera to player runs along x 0.
    fades.cameraFadeList(0).assign(1, &side.object);
    ctfd(side, v);
    EXPECT_EQ(side.object.getFadeState(), State::kShown);
    stage.boxSizeOffsets[0] = Vector3(250.0f, 0.0f, 0.0f);
    ctfd(side, v);
    EXPECT_EQ(side.object.getFadeState(), State::kHalf);
}

TEST_F(FMStageFadesTest, RailViewListsAndResets) {
    FadeTestObject a(Vector3(0.0f, 0.0f, 0.0f)), b(Vector3(0.0f, 0.0f, 0.0f));
    fades.railHiddenObjects.push_back(&a.object);
    fades.railShownObjects.push_back(&b.object);
    // Without a field camera even a forced rail view changes nothing.
    fades.enterRailView(true);
    EXPECT_EQ(a.object.getFadeState(), State::kShown);
    // Leaving does not need the camera. Objects of railShownObjects get the hidden state and alpha
    // 0 without any animate call.
    fades.leaveRailView();
    EXPECT_EQ(a.object.getFadeState(), State::kShown);
    EXPECT_EQ(b.object.getFadeState(), State::kRailHidden);
    EXPECT_FLOAT_EQ(b.alpha(), 0.0f);
    // Showing a list sets alphas only.
    fades.showRailHiddenObjects();
    EXPECT_FLOAT_EQ(a.alpha(), 1.0f);
    EXPECT_FLOAT_EQ(b.alpha(), 0.0f);
    fades.showRailShownObjects();
    EXPECT_FLOAT_EQ(a.alpha(), 0.0f);
    EXPECT_FLOAT_EQ(b.alpha(), 1.0f);
    // State and alpha disagree from here on: b is fully visible but still counts as rail-hidden.
    EXPECT_EQ(b.object.getFadeState(), State::kRailHidden);

    // The camera fade's states 0 and 2 go back to shown at once; a far object stays far.
    FadeTestObject half(Vector3(0.0f, 0.0f, 0.0f)), far(Vector3(0.0f, 0.0f, 0.0f));
    half.object.setFadeState(State::kHalf);
    far.object.setFadeState(State::kFar);
    fades.addObject(&half.object, true, 3);
    fades.addObject(&far.object, true, 3);
    fades.resetCameraFade();
    EXPECT_EQ(half.object.getFadeState(), State::kShown);
    EXPECT_EQ(far.object.getFadeState(), State::kFar);
    // After a load every object beyond its range is hidden at once, whatever its state.
    stage.dispLandmark = 1000.0f;
    // The camera is 5000 units away against a range of 1000, so half goes from shown to far, and
    // its alpha is 0 without being animated.
    fades.applyDistanceFade(Vector3(5000.0f, 0.0f, 0.0f));
    EXPECT_EQ(half.object.getFadeState(), State::kFar);
    EXPECT_FLOAT_EQ(half.alpha(), 0.0f);
    fades.clear();
    EXPECT_TRUE(fades.railHiddenObjects.empty());
    EXPECT_TRUE(fades.cameraFadeList(0).empty());
}

TEST(FMStageFadeGeometryTest, BoxTests) {
    ambrix::OrientedBox box = fadeTestBox(Vector3(0.0f, 0.0f, 0.0f), 100.0f);
    // A box turned 45 degrees about y: its corner reaches 141 along x.
    ambrix::OrientedBox turned = box;
    // Both the sine and the cosine of 45 degrees, so the two changed axes keep length 1 and stay
    // at right angles.
    const float c = std::sqrt(0.5f);
    turned.axes[0][0] = c;
    turned.axes[0][2] = -c;
    turned.axes[2][0] = c;
    turned.axes[2][2] = c;
    turned.axes[1][1] = 1.0f;
    struct Case {
        const ambrix::OrientedBox* box;
        Vector3 from, to;
        bool crosses;
    };
    const Case cases[] = {
        {&box, Vector3(-500.0f, 0.0f, 0.0f), Vector3(500.0f, 0.0f, 0.0f), true},
        {&box, Vector3(-500.0f, 150.0f, 0.0f), Vector3(500.0f, 150.0f, 0.0f), false},
        {&box, Vector3(-500.0f, 0.0f, 0.0f), Vector3(-150.0f, 0.0f, 0.0f), false},  // stops short
        {&box, Vector3(50.0f, 50.0f, 50.0f), Vector3(60.0f, 60.0f, 60.0f), true},    // wholly inside
        {&turned, Vector3(130.0f, 0.0f, -500.0f), Vector3(130.0f, 0.0f, 500.0f), true},
        {&box, Vector3(130.0f, 0.0f, -500.0f), Vector3(130.0f, 0.0f, 500.0f), false},
    };
    // The last two cases send the same line, at x 130, past both boxes: the turned one's corner
    // reaches 141 and is hit, while the straight one ends at 100.
    for (const Case& k : cases)
        EXPECT_EQ(fadeSegmentCrossesBox(*k.box, k.from, k.to), k.crosses)
            << k.from.getX() << "," << k.from.getY() << "," << k.from.getZ();
    // The face stands at x 100, so the gap is 149 here and 151 in the next check, around the
    // radius of 150.
    EXPECT_TRUE(fadeSphereTouchesBox(box, Vector3(249.0f, 0.0f, 0.0f), 150.0f));
    EXPECT_FALSE(fadeSphereTouchesBox(box, Vector3(251.0f, 0.0f, 0.0f), 150.0f));
    // Past a corner the true distance counts: 120 along x and 120 along z would each be within
    // 150, but together they make about 170.
    EXPECT_FALSE(fadeSphereTouchesBox(box, Vector3(220.0f, 0.0f, 220.0f), 150.0f));
    // Along the turned axes the point lies about 95.5 out on each, within the half size of 100.
    EXPECT_TRUE(fadeBoxContains(turned, Vector3(135.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(fadeBoxContains(box, Vector3(135.0f, 0.0f, 0.0f)));
}

} // namespace
