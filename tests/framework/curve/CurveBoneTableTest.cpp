// Tests of the bone curve table: values handed to the owner in bone order while curves play,
// entries dropped once nothing plays, and stopping curves.
#include "ambrix/curve/BoneCurveTable.h"
#include "framework/FrameworkProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every value handed over as "part bone x y z".
class RecordingOwner final : public BoneCurveTable::Owner {
public:
    void setBoneScale(int32_t bone, const Vector3& v) override { record("scale", bone, v); }
    void setBoneRotation(int32_t bone, const Vector3& v) override { record("rotation", bone, v); }
    void setBonePosition(int32_t bone, const Vector3& v) override { record("position", bone, v); }

    std::vector<std::string> calls;

private:
    void record(const char* part, int32_t bone, const Vector3& v) {
        calls.push_back(std::string(part) + " " + std::to_string(bone) + " " + std::to_string(v.getX()) + " " +
                        std::to_string(v.getY()) + " " + std::to_string(v.getZ()));
    }
};

TEST(BoneCurveTableTest, PlayingCurvesDriveTheOwnerInBoneOrder) {
    RecordingOwner owner;
    BoneCurveTable table;
    table.setOwner(&owner);
    table.startCurve(BoneCurveTable::PART_POSITION, 7, Vector3(0, 0, 0), Vector3(2, 4, 6), 1.0f, 0);
    table.startCurve(BoneCurveTable::PART_ROTATION, 2, Vector3(0, 0, 0), Vector3(90, 0, 0), 0.5f, 0);
    table.startCurve(BoneCurveTable::PART_SCALE, 2, Vector3(1, 1, 1), Vector3(3, 1, 1), 2.0f, 0);
    EXPECT_EQ(table.count(), 2);

    table.update(0.5f);
    ASSERT_EQ(owner.calls.size(), 3u);
    EXPECT_EQ(owner.calls[0], "scale 2 1.500000 1.000000 1.000000");
    EXPECT_EQ(owner.calls[1], "rotation 2 90.000000 0.000000 0.000000"); // reached its end, still plays
    EXPECT_EQ(owner.calls[2], "position 7 1.000000 2.000000 3.000000");

    owner.calls.clear();
    table.update(0.5f);
    // The rotation stopped; scale and position still play.
    ASSERT_EQ(owner.calls.size(), 2u);
    EXPECT_EQ(owner.calls[0], "scale 2 2.000000 1.000000 1.000000");
    EXPECT_EQ(owner.calls[1], "position 7 2.000000 4.000000 6.000000");

    owner.calls.clear();
    table.update(0.1f);
    EXPECT_EQ(table.count(), 1); // bone 7 has nothing playing any more
    EXPECT_EQ(FrameworkProbe::findCurve(table, BoneCurveTable::PART_POSITION, 7), nullptr);
    ASSERT_EQ(owner.calls.size(), 1u);
}

TEST(BoneCurveTableTest, StoppingCurves) {
    RecordingOwner owner;
    BoneCurveTable table;
    table.setOwner(&owner);
    table.stopCurve(BoneCurveTable::PART_SCALE, 4); // no entry: nothing happens
    EXPECT_EQ(table.count(), 0);
    table.startCurve(BoneCurveTable::PART_SCALE, 4, Vector3(1, 1, 1), Vector3(2, 2, 2), 1.0f, 0);
    table.startCurve(5, 4, Vector3(1, 1, 1), Vector3(2, 2, 2), 1.0f, 0); // no such part
    table.stopCurve(BoneCurveTable::PART_SCALE, 4);
    const ambrix::AXCurve<Vector3>* curve = FrameworkProbe::findCurve(table, BoneCurveTable::PART_SCALE, 4);
    ASSERT_NE(curve, nullptr);
    EXPECT_FALSE(curve->isPlaying());
    table.update(0.1f);
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(table.count(), 0);
}

} // namespace
