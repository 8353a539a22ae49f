// The run's field records follow free movement itself: the walk, the field camera and the return
// from a battle are taken only while the free-movement state is alone in the queue, not under the
// school map's screen (which reports free movement's id), an event, a menu or a map change; a walk
// adds no step across a frame out of free movement or a map change, and the camera's yaw is kept
// in 0..360 degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "FieldRunRecords.h"
#include "HeapTestSupport.h"
#include "core/gamemode/GameObjectHeap.h"
#include "field/states/FMIState.h"
#include "field/states/FMStateCore.h"

namespace {

class HeldState : public FMIState {
public:
    explicit HeldState(int32_t id) { setStateId(id); }
};

class FieldRunRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_heaps.ok()); }
    // A state core holding the ids, pushed back to front.
    void queue(FMStateCore& states, const std::vector<int32_t>& ids) {
        for (int32_t id : ids)
            ASSERT_TRUE(states.pushState(createGameObject<HeldState>(id)));
    }
    testsupport::SmallFrameworkHeaps m_heaps;
};

FieldPlayerPlace placeAt(float x, float z) {
    FieldPlayerPlace place;
    place.at[0] = x;
    place.at[1] = 1.0f;
    place.at[2] = z;
    place.grounded = true;
    return place;
}

TEST_F(FieldRunRecordsTest, EveryRecordIsTakenOnlyWithFreeMovementAloneInTheQueue) {
    constexpr int32_t kMenu = 30;
    const struct {
        const char* what;
        std::vector<int32_t> queue; // pushed back to front
        bool freeMovement;
    } cases[] = {
        {"free movement alone", {FM_STATE_NORMAL}, true},
        {"the school map in front (it reports free movement's id)", {FM_STATE_NORMAL, FM_STATE_NORMAL}, false},
        {"an event", {FM_STATE_NORMAL, FM_STATE_EVENT}, false},
        {"a menu", {FM_STATE_NORMAL, kMenu}, false},
        {"a map change", {FM_STATE_NORMAL, FM_STATE_CHANGE_FIELD_MAP}, false},
        {"no state", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FMStateCore states;
        queue(states, c.queue);
        EXPECT_EQ(inFieldFreeMovement(&states), c.freeMovement);

        FieldWalkSample from;
        FieldRecord field;
        const FieldPlayerPlace start = placeAt(0, 0), end = placeAt(3, 4);
        trackFieldWalk(&states, 5, &start, from, field);
        trackFieldWalk(&states, 5, &end, from, field);
        EXPECT_EQ(field.walked, c.freeMovement ? 5.0 : 0.0);
        EXPECT_EQ(field.walkMap, c.freeMovement ? 5 : -1);

        FieldBattleReturn back;
        EXPECT_EQ(noteFieldBattleReturn(&states, 5, false, back), c.freeMovement);
        EXPECT_EQ(back.back, c.freeMovement);
        EXPECT_EQ(back.map, c.freeMovement ? 5 : -1);

        FieldCameraRecord camera;
        EXPECT_EQ(noteFieldCamera(&states, 120, 0.5f, -0.25f, 12.0f, camera), c.freeMovement);
        EXPECT_EQ(camera.frame, c.freeMovement ? 120 : -1);
    }
    FieldWalkSample from;
    FieldRecord field;
    const FieldPlayerPlace place = placeAt(1, 1);
    EXPECT_FALSE(inFieldFreeMovement(nullptr));
    trackFieldWalk(nullptr, 5, &place, from, field);
    EXPECT_FALSE(from.valid) << "no state core";
    FieldBattleReturn back;
    EXPECT_FALSE(noteFieldBattleReturn(nullptr, 5, false, back));
    FieldCameraRecord camera;
    EXPECT_FALSE(noteFieldCamera(nullptr, 1, 0, 0, 1, camera));
}

TEST_F(FieldRunRecordsTest, AWalkAddsNoStepAcrossABreakOrAMapChangeAndTheRecordsKeepTheirValues) {
    FMStateCore free;
    queue(free, {FM_STATE_NORMAL});
    FMStateCore schoolMap;
    queue(schoolMap, {FM_STATE_NORMAL, FM_STATE_NORMAL});
    FieldWalkSample from;
    FieldRecord field;
    const FieldPlayerPlace a = placeAt(0, 0), b = placeAt(0, 2), c = placeAt(10, 2), d = placeAt(10, 5);
    trackFieldWalk(&free, 5, &a, from, field);
    trackFieldWalk(&free, 5, &b, from, field);    // 2
    trackFieldWalk(&schoolMap, 5, &c, from, field); // a break: the step to c is not walked
    trackFieldWalk(&free, 5, &c, from, field);
    trackFieldWalk(&free, 6, &d, from, field);    // another map: no step
    trackFieldWalk(&free, 6, &a, from, field);    // 10, 5 to 0, 0 on map 6
    trackFieldWalk(&free, 6, nullptr, from, field);
    EXPECT_FALSE(from.valid) << "no player";
    EXPECT_DOUBLE_EQ(field.walked, 2.0 + std::sqrt(125.0));
    EXPECT_EQ(field.walkMap, 6);
    EXPECT_TRUE(field.walkGrounded);
    EXPECT_EQ(field.walkEnd[0], 0.0f);
    EXPECT_EQ(field.walkEnd[1], 1.0f);

    FieldBattleReturn back;
    EXPECT_FALSE(noteFieldBattleReturn(&free, 5, true, back)) << "a battle is running";
    EXPECT_FALSE(back.back);
    EXPECT_TRUE(noteFieldBattleReturn(&free, 7, false, back));
    EXPECT_EQ(back.map, 7);
    EXPECT_EQ(back.state, FM_STATE_NORMAL);

    FieldCameraRecord camera;
    const float pi = std::numbers::pi_v<float>;
    ASSERT_TRUE(noteFieldCamera(&free, 3, -pi / 2, pi / 6, 12.5f, camera));
    EXPECT_NEAR(camera.yaw, 270.0f, 1e-3f) << "a turn the other way";
    EXPECT_NEAR(camera.pitch, 30.0f, 1e-3f);
    EXPECT_EQ(camera.distance, 12.5f);
    ASSERT_TRUE(noteFieldCamera(&free, 4, 2 * pi + pi / 4, 0, 1, camera));
    EXPECT_NEAR(camera.yaw, 45.0f, 1e-3f) << "more than a whole turn";
}

} // namespace
