// The facility gimmicks: what using them asks for, the shapes of the invisible walls, and how the
// gimmicks' character and icon objects turn and show.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "field/facility/FMFacilityRequests.h"
#include "field/facility/FMGimmickBox.h"
#include "field/facility/FMGimmickJump.h"
#include "field/facility/FMGimmickMessage.h"
#include "field/facility/FMGimmickObjectChara.h"
#include "field/facility/FMGimmickObjectIcon.h"
#include "field/facility/FMGimmickSimpleEvent.h"
#include "field/gimmick/FMGimmickProperty.h"

namespace {

// Using a gimmick ends in a call through the installed request callbacks, so the fixture installs
// ones that append to one shared list, which a test reads after execute(). What a, b and c hold
// depends on the callback that wrote them: an event id and its two values, a text id and zeros, or
// a target x and milliseconds. The list is a global that outlives a test, so it must be emptied
// before the next. Wall shapes, rotations and icon visibility come from static functions, checked
// straight from their arguments.
struct FacilityCall {
    int32_t a, b, c;
};
std::vector<FacilityCall> g_facilityCalls;

// The values fill the record from index 0 in the order given, so a position in the list is the
// parameter number the gimmick reads. The list must not be longer than the record's array.
FMGimmickProperty* facilityRecord(int32_t type, std::initializer_list<int32_t> values) {
    auto* record = new FMGimmickProperty();
    record->gimmickTypeTag = type;
    size_t i = 0;
    for (const int32_t v : values)
        record->values[i++] = v;
    return record;
}

class FacilityGimmicksTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_facilityCalls.clear();
        FMFacilityRequests requests;
        requests.simpleEvent = [](int32_t id, int32_t a, int32_t b) { g_facilityCalls.push_back({id, a, b}); };
        requests.message = [](int32_t text) { g_facilityCalls.push_back({text, 0, 0}); };
        // The middle argument is not recorded. Seconds become whole milliseconds, so 1.5 is stored
        // as 1500; both casts cut off any fraction.
        requests.jump = [](const Vector3& target, float, float seconds) {
            g_facilityCalls.push_back({int32_t(target.getX()), int32_t(seconds * 1000.0f), 0});
        };
        setFacilityRequests(requests);
    }
    // Empty requests replace the recording callbacks, which would otherwise stay installed after
    // the test.
    void TearDown() override { setFacilityRequests(FMFacilityRequests{}); }
};

TEST_F(FacilityGimmicksTest, WallsTakeTheirGroupFromTheirFirstParameterAndCylindersHalfTheirWidth) {
    struct Case {
        int32_t parameter, form;
        uint64_t group;
        bool cylinder;
    };
    // Parameters 1 and 2 have groups of their own, 4 and 128; 0 and 7 both fall back to 8. The
    // form alone decides between box and cylinder.
    for (const Case c : {Case{1, 0, 4, false}, Case{2, 1, 128, true}, Case{0, 0, 8, false}, Case{7, 1, 8, true}}) {
        const FMGimmickBox::Shape shape = FMGimmickBox::shapeOf(c.parameter, c.form, Vector3(300.0f, 200.0f, 100.0f));
        EXPECT_EQ(shape.group, c.group) << c.parameter;
        EXPECT_EQ(shape.cylinder, c.cylinder);
        if (c.cylinder) {
            // Half of the x size, 300 / 2; the height below is the full y size, not a half.
            EXPECT_FLOAT_EQ(shape.radius, 150.0f);
            EXPECT_FLOAT_EQ(shape.height, 200.0f);
        } else {
            EXPECT_FLOAT_EQ(shape.halfExtents.getZ(), 50.0f);
        }
    }
}

TEST_F(FacilityGimmicksTest, AJumpOf1500AsksForOneAndAHalfSeconds) {
    // The first three values are the target, and the fifth is the time in milliseconds: 1500 /
    // 1000 = 1.5 s.
    FMGimmickJump jump(0, 0, facilityRecord(20, {400, 0, -250, 980, 1500}));
    jump.execute();
    ASSERT_EQ(g_facilityCalls.size(), 1u);
    EXPECT_EQ(g_facilityCalls[0].a, 400);
    EXPECT_EQ(g_facilityCalls[0].b, 1500);
    const FMGimmickJump::Jump parsed = FMGimmickJump::jumpOf(jump.getParameters());
    EXPECT_FLOAT_EQ(parsed.seconds, 1.5f);
    EXPECT_FLOAT_EQ(parsed.target.getZ(), -250.0f);
}

TEST_F(FacilityGimmicksTest, ASimpleEventSpotPicksAmongItsValidIdsAndCutsItsValuesTo16Bits) {
    // The first two values are the event's arguments and the other five its candidate ids. Of 0,
    // 12, 80, -1 and 12 only the two 12s lie within 1 to 70. The duplicate is kept, and whichever
    // entry is picked the id is 12, so the result is fixed.
    FMGimmickSimpleEvent spot(0, 0, facilityRecord(37, {0x12345, -1, 0, 12, 80, -1, 12}));
    EXPECT_EQ(FMGimmickSimpleEvent::candidatesOf(spot.getParameters()), (std::vector<int32_t>{12, 12}));
    spot.execute();
    ASSERT_EQ(g_facilityCalls.size(), 1u);
    EXPECT_EQ(g_facilityCalls[0].a, 12);
    EXPECT_EQ(g_facilityCalls[0].b, 0x2345);
    // -1 keeps its low 16 bits and arrives as 65535, not as a negative number.
    EXPECT_EQ(g_facilityCalls[0].c, 0xFFFF);
    // 71 is just past the upper limit and 0 just below the lower one, so the candidate list is
    // empty and no request is made.
    FMGimmickSimpleEvent none(1, 0, facilityRecord(37, {1, 2, 0, 71, -5, 0, 0}));
    none.execute();
    EXPECT_EQ(g_facilityCalls.size(), 1u) << "no id between 1 and 70: nothing";
}

TEST_F(FacilityGimmicksTest, AMessageWithoutATextShowsNothing) {
    FMGimmickMessage empty(0, 0, facilityRecord(5, {-1}));
    empty.execute();
    EXPECT_TRUE(g_facilityCalls.empty());
    FMGimmickMessage sign(1, 0, facilityRecord(5, {0x400123}));
    sign.execute();
    ASSERT_EQ(g_facilityCalls.size(), 1u);
    EXPECT_EQ(g_facilityCalls[0].a, 0x400123);
    EXPECT_EQ(sign.getInfoKind(true), -1);
}

} // namespace

namespace {

TEST(FMGimmickObjectTest, AnObjectWithoutItsOwnRotationFacesTheGimmicksTurnDirectly) {
    // The 0.001 about z is small enough to count as no rotation, so it is dropped from the result.
    const Vector3 plain = FMGimmickObjectChara::combinedRotation(1.5707963f, Vector3(0.0f, 0.0f, 0.001f));
    EXPECT_FLOAT_EQ(plain.getX(), 0.0f);
    EXPECT_FLOAT_EQ(plain.getY(), 1.5707963f);
    EXPECT_FLOAT_EQ(plain.getZ(), 0.0f);
    // A turn about y alone through the matrix path adds up with the gimmick's turn.
    const Vector3 turned = FMGimmickObjectChara::combinedRotation(0.5f, Vector3(0.0f, 0.25f, 0.0f));
    // Only the size of the angle is checked, 0.5 + 0.25, with a tolerance for the trip through the
    // matrix.
    EXPECT_NEAR(std::fabs(turned.getY()), 0.75f, 1e-4f);
}

TEST(FMGimmickObjectTest, IconsShowWithinTheirDistanceOrAsTheEventFlagSays) {
    struct Case {
        float distance, range;
        bool active, numberedEvent, showInEvent, visible;
    };
    // A numbered event overrides the rest: its flag shows an icon that is inactive and too far,
    // and hides one that is active and near. Otherwise the gimmick must be active and the distance
    // strictly below the range, unless the range is negative.
    const Case cases[] = {
        {2499.0f, 2500.0f, true, false, false, true},   // icon distance 25 m
        {2500.0f, 2500.0f, true, false, false, false},  // not closer
        {99999.0f, -1.0f, true, false, false, true},    // no limit
        {10.0f, 2500.0f, false, false, false, false},   // an inactive gimmick shows none
        {99999.0f, 2500.0f, false, true, true, true},   // an event shows them all
        {10.0f, 2500.0f, true, true, false, false},     // or none
    };
    for (const Case& c : cases)
        EXPECT_EQ(FMGimmickObjectIcon::decideVisible(c.distance, c.range, c.active, c.numberedEvent, c.showInEvent),
                  c.visible)
            << c.distance << " " << c.range;
}

} // namespace
