// Swing bones: the solver types against hand-worked steps, the angle limiter and its smoothing,
// the wind ring, re-basing, the set's controls and the building of swings from records.
#include "vxgl/model/SwingStd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SwingFileWriter.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/model/SwingSolver.h"

namespace swingtest {

using vxgl::S_SWING_RECORD;

// Serves a vector of records as the reader the swing builders take. It owns its copy, and an index
// at or past the size returns false and leaves the output as it was.
class RecordList : public vxgl::ISwingRecordReader {
public:
    explicit RecordList(std::vector<S_SWING_RECORD> records) : m_records(std::move(records)) {}
    uint32_t getRecordCount() const override { return uint32_t(m_records.size()); }
    bool readRecord(uint32_t index, S_SWING_RECORD* out) const override {
        if (index >= m_records.size())
            return false;
        *out = m_records[index];
        return true;
    }

private:
    std::vector<S_SWING_RECORD> m_records;
};

// Root 100 at the origin with child 101 one unit up (bone 1) and child 102 under 101 (bone 2).
struct Rig {
    // A node's parent is a position in desc.nodes, not an id: child.parent = 0 means root (id 100)
    // and grandchild.parent = 1 means child (id 101). The order of desc.nodes therefore also fixes
    // which entry of matrices belongs to which bone.
    Rig() {
        vxgl::S_MODEL_DATA_DESC desc;
        vxgl::S_MODEL_NODE root, child, grandchild;
        root.id = 100;
        child.id = 101;
        child.parent = 0;
        grandchild.id = 102;
        grandchild.parent = 1;
        desc.nodes = {root, child, grandchild};
        data = vxgl::CModelData::create(desc);
        object.setup(nullptr, data, nullptr);
        // The object gets a raw pointer to these matrices, so the vector has its final size of
        // three before setBoneMatrices and must not grow later. Steps write into it in place, and
        // the tests read their results from row 3, the translation.
        matrices.assign(3, Matrix4::identity());
        matrices[1].row(3) = Vector4(0.0f, 1.0f, 0.0f, 1.0f);
        matrices[2].row(3) = Vector4(0.0f, 2.0f, 0.0f, 1.0f);
        object.setBoneMatrices(matrices.data());
        // The heap works inside this buffer of 1,048,576 bytes, so it is sized before init and
        // must keep its address as long as the heap is in use.
        memory.resize(1u << 20);
        heap.init(memory.data(), memory.size(), 4, 4, 16);
    }
    // The swings go first, while the object and the heap they were built with still exist. The
    // data is released twice on purpose: once through the object and once for the reference the
    // rig got from create.
    ~Rig() {
        vxgl::destroySwingSet(&set);
        object.releaseModelData();
        data->release();
    }
    // ASSERT_TRUE only leaves this helper, not the calling test, so a test goes on after a failed
    // build. The reader is a local and is gone once build returns.
    void build(std::vector<S_SWING_RECORD> records) {
        RecordList list(std::move(records));
        ASSERT_TRUE(vxgl::createSwingSet(&set, list, &object, &heap));
    }
    vxgl::CSwingStd& swing(int i = 0) { return set.swings[i]; }
    // The parent moves; the child follows rigidly.
    void moveParent(const Vector4& by) {
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 3; ++c)
                matrices[size_t(b)].at(3, c) += by.raw()[c];
    }

    vxgl::CModelData* data = nullptr;
    vxgl::CModelObject object;
    std::vector<Matrix4> matrices;
    std::vector<uint8_t> memory;
    vxgl::CMemoryAllocator heap;
    vxgl::SwingSet set;
};

// The first argument ends up as the swing id: the controls test finds such a record under id 1.
// The default bone 101 is the one whose matrix is matrices[1].
S_SWING_RECORD record(uint8_t type, uint16_t bone = 101) {
    S_SWING_RECORD r = modelfile::swingRecord(1, bone, type);
    return r;
}

// Compares x, y and z to within 0.0001 and ignores w. The text tells apart several calls in one
// test when one of them fails.
void expectNear(const Vector4& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x(), x, 1e-4f) << what;
    EXPECT_NEAR(v.y(), y, 1e-4f) << what;
    EXPECT_NEAR(v.z(), z, 1e-4f) << what;
}

TEST(SwingSolverTest, TypeZeroStartsFromTheBoneAndThenRisesByTheLift) {
    Rig rig;
    S_SWING_RECORD r = record(0);
    r.stiffness = 10;
    rig.build({r});
    rig.swing().step(0.1f, 0);
    // Fresh from zeroed storage: the previous position only takes the bone's.
    expectNear(rig.swing().getPreviousPosition(), 0.0f, 1.0f, 0.0f, "copied");
    expectNear(rig.matrices[1].row(3), 0.0f, 1.0f, 0.0f, "bone unchanged");
    // At rest the pull is nothing but the lift: V = 0.01 (0, 1, 0).
    rig.swing().step(0.1f, 0);
    expectNear(rig.matrices[1].row(3), 0.0f, 1.01f, 0.0f, "lifted");
    // Pulled back toward rest: d = (0, -0.01, 0); V = 0.1 x 0.01 + 0.01 (10 x -0.01 + 1).
    rig.swing().step(0.1f, 0);
    // The last step's velocity of 0.01 keeps a tenth, 0.001. The pull is 10 x -0.01 + 1 = 0.9, and
    // times dt squared (0.01) that is 0.009. The new height is 1.01 + 0.001 + 0.009 = 1.02.
    EXPECT_NEAR(rig.matrices[1].at(3, 1), 1.01f + 0.001f + 0.009f, 1e-5f);
}

TEST(SwingSolverTest, RestTargetsPerTypeOnTheFirstStep) {
    struct Case {
        uint8_t type;
        float tipLength;
        Vector4 expected; // previous position after the placing step
    };
    // Types 3 and 6 rest on the bone itself, types 4 and 7 on a tip beside it. The tip distance is
    // 20 x tipLength, so 0.5 gives x = 10, while a length of 0 counts as 1 and gives 20.
    const Case cases[] = {
        {3, 0.0f, Vector4(0.0f, 1.0f, 0.0f, 1.0f)},
        {4, 0.0f, Vector4(20.0f, 1.0f, 0.0f, 1.0f)}, // tip length 0: 20 units along X
        {7, 0.5f, Vector4(10.0f, 1.0f, 0.0f, 1.0f)},
        {6, 0.0f, Vector4(0.0f, 1.0f, 0.0f, 1.0f)},
    };
    for (const Case& c : cases) {
        Rig rig;
        S_SWING_RECORD r = record(c.type);
        r.tipLength = c.tipLength;
        // Gravity is set so that the zero velocity checked below means something: the first step
        // only places the point and applies no force yet.
        r.gravity = -5;
        rig.build({r});
        rig.swing().step(0.1f, 0);
        expectNear(rig.swing().getPreviousPosition(), c.expected.x(), c.expected.y(), c.expected.z(), "rest");
        EXPECT_EQ(rig.swing().getVelocity().y(), 0.0f) << int(c.type);
        EXPECT_FALSE(rig.swing().isFirstFrame());
    }
}

TEST(SwingSolverTest, OffsetLimitsOfZeroKeepTheBoneAtRest) {
    Rig rig;
    S_SWING_RECORD r = record(3);
    r.gravity = -10;
    r.stiffness = 3;
    // A limit of 0 allows no offset at all, whereas a negative one switches that limit off.
    for (float& limit : r.offsetLimits)
        limit = 0.0f;
    rig.build({r});
    for (int i = 0; i < 5; ++i)
        rig.swing().step(0.1f, 0);
    expectNear(rig.matrices[1].row(3), 0.0f, 1.0f, 0.0f, "held at rest against gravity");

    // Without limits gravity moves it: V.y = -10 x 100 x 0.1 after one step from rest.
    Rig loose;
    // The record still holds zeros from the loop above. Switching off entry 3 alone is enough to
    // free the downward move, since gravity acts only along y.
    r.offsetLimits[3] = -1.0f;
    loose.build({r});
    loose.swing().step(0.1f, 0);
    loose.swing().step(0.1f, 0);
    // The first step places the point and the second lets it fall: velocity -10 x 100 x 0.1 =
    // -100, times dt 0.1 is -10, so the bone ends at 1 - 10 = -9.
    EXPECT_NEAR(loose.matrices[1].at(3, 1), 1.0f - 100.0f * 0.1f, 1e-3f);
}

TEST(SwingSolverTest, TypeFiveAndUnknownTypesLeaveEverything) {
    // Type 5 is known but idle, and 12 stands for any value without a solver. Both must leave the
    // bone matrix unchanged over two steps despite gravity; only for type 5 is the stored previous
    // position also required to stay zero.
    for (uint8_t type : {uint8_t(5), uint8_t(12)}) {
        Rig rig;
        S_SWING_RECORD r = record(type);
        r.gravity = -10;
        rig.build({r});
        const Matrix4 before = rig.matrices[1];
        rig.swing().step(0.1f, 0);
        rig.swing().step(0.1f, 0);
        EXPECT_TRUE(Matrix4::isEqual(before, rig.matrices[1])) << int(type);
        if (type == 5)
            expectNear(rig.swing().getPreviousPosition(), 0.0f, 0.0f, 0.0f, "untouched");
    }
}

TEST(SwingSolverTest, DampingScalesTheVelocityOfTypesSevenToNine) {
    struct Case {
        uint8_t type;
        uint8_t damping;
        bool still;
    };
    // From 100 percent on nothing of the velocity may remain. The entries with 150 and 200 check
    // that a larger value stops at zero rather than turning the velocity round; 50 percent must
    // leave some motion.
    const Case cases[] = {{8, 100, true}, {8, 150, true}, {7, 100, true}, {9, 200, true}, {8, 50, false}};
    for (const Case& c : cases) {
        Rig rig;
        S_SWING_RECORD r = record(c.type);
        r.gravity = -10;
        r.stiffness = 4;
        r.extensionStiffness = 4;
        r.dampingPercent = c.damping;
        rig.build({r});
        rig.swing().step(0.05f, 0);
        rig.swing().step(0.05f, 0);
        const Vector4& v = rig.swing().getVelocity();
        if (c.still) {
            // The comparison is exact because full damping multiplies by zero; a result of -0.0
            // compares equal to 0 and passes too.
            EXPECT_EQ(v.y(), 0.0f) << int(c.type) << " " << int(c.damping);
            EXPECT_EQ(rig.swing().param().extensionVelocity.y(), 0.0f) << int(c.type);
        } else {
            EXPECT_NE(v.y(), 0.0f);
        }
    }
}

TEST(SwingSolverTest, ATooShortStepSkipsTheDampingScale) {
    Rig rig;
    S_SWING_RECORD r = record(8);
    r.gravity = -10;
    r.dampingPercent = 10;
    rig.build({r});
    rig.swing().step(0.05f, 0);
    // 1.001 / 1e-39 is about 1e39, above the float maximum of about 3.4e38, so the quotient
    // becomes infinite. Scaling with it would spread infinities or NaN into the velocity and from
    // there into the bone matrix.
    rig.swing().step(1e-39f, 0); // 1.001 / dt is not finite
    const Vector4& v = rig.swing().getVelocity();
    EXPECT_TRUE(std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()) && std::isfinite(v.w()));
    EXPECT_TRUE(std::isfinite(rig.matrices[1].at(3, 1)));
}

TEST(SwingLimiterTest, LimitsAtOrBeyond180OrBelowZeroNeverClamp) {
    struct Case {
        float limit;
        bool clamps;
    };
    for (const Case& c : {Case{180.0f, false}, Case{250.0f, false}, Case{-1.0f, false}, Case{30.0f, true}}) {
        vxgl::CSwingParamStd p;
        p.angleLimits[0] = c.limit;
        // The point (0, 1, 0) lies 90 degrees from the first axis, far past a limit of 30.
        // Clamping puts it at (cos 30, sin 30) = (0.866, 0.5); without clamping both values come
        // back untouched, hence the exact comparison below.
        float c0 = 0.0f, c1 = 1.0f, c2 = 0.0f;
        vxgl::limitAngles(p, c0, c1, c2, 1.0f);
        if (c.clamps) {
            EXPECT_NEAR(c0, std::cos(0.5235988f), 1e-5f);
            EXPECT_NEAR(c1, 0.5f, 1e-5f);
        } else {
            EXPECT_EQ(c0, 0.0f) << c.limit;
            EXPECT_EQ(c1, 1.0f) << c.limit;
        }
    }
}

TEST(SwingLimiterTest, SmoothingHalvesTowardTheLimitThenBoostsUpToFive) {
    vxgl::CSwingParamStd p;
    p.angleLimits[0] = 30.0f;
    p.limitSmoothing = 1;
    const float limit = 30.0f * 3.1415927f / 180.0f;
    float previousGap = limit;
    int steps = 0;
    // The smoothing state lives in p, while c0 to c2 are overwritten by each call and so start
    // afresh in each pass. From angle 0 the gap to the limit of 0.5236 runs 0.2618, 0.1309, 0.0654
    // and so on. The cap of 40 keeps the loop finite if the boost never starts.
    while (p.limitBoost == 0.0f && steps < 40) {
        float c0 = 0.0f, c1 = 1.0f, c2 = 0.0f;
        vxgl::limitAngles(p, c0, c1, c2, 1.0f);
        const float gap = limit - p.lastAngleA;
        EXPECT_NEAR(gap, previousGap / 2.0f, 1e-5f) << "step " << steps;
        previousGap = gap;
        ++steps;
    }
    EXPECT_EQ(p.limitBoost, 1.0f) << "the boost starts once the limit is reached";
    // Ten further calls are more than the boost needs to climb from 1 to its ceiling, so the exact
    // value 5 shows that it stops there.
    for (int i = 0; i < 10; ++i) {
        float c0 = 0.0f, c1 = 1.0f, c2 = 0.0f;
        vxgl::limitAngles(p, c0, c1, c2, 1.0f);
    }
    EXPECT_EQ(p.limitBoost, 5.0f);
}

TEST(SwingLimiterTest, APointOnTheSideAxisTakesAngleZero) {
    vxgl::CSwingParamStd p;
    for (float& limit : p.angleLimits)
        limit = 30.0f;
    // With c0 and c1 both 0 the first pair has no direction to measure, and dividing by its length
    // would give NaN. The angle counts as 0 instead, and the second pair then brings c2 from 1
    // down to sin 30 = 0.5.
    float c0 = 0.0f, c1 = 0.0f, c2 = 1.0f;
    vxgl::limitAngles(p, c0, c1, c2, 1.0f);
    EXPECT_TRUE(std::isfinite(c0) && std::isfinite(c1) && std::isfinite(c2));
    EXPECT_NEAR(c2, 0.5f, 1e-5f) << "pair B still limits the point";
    EXPECT_EQ(p.lastAngleA, 0.0f);
}

TEST(SwingSetTest, WindIsRecordedPerWholeSixtiethAndWraps) {
    Rig rig;
    rig.build({record(3)});
    // Two whole steps fill entries 0 and 1 with the same wind and leave the write index at 2. With
    // the last argument false all four components are stored negated; with true, as below, they
    // are stored as given.
    vxgl::recordWind(&rig.set, Vector4(1.0f, 2.0f, 3.0f, 4.0f), 0.0333f, false);
    EXPECT_EQ(rig.set.windWriteIndex, 2u) << "(0.0333 + 0.001) x 60 = 2.058";
    expectNear(rig.set.windRing[1], -1.0f, -2.0f, -3.0f, "negated");
    EXPECT_EQ(rig.set.windRing[1].w(), -4.0f);
    vxgl::recordWind(&rig.set, Vector4(1.0f, 0.0f, 0.0f, 0.0f), 0.01f, true);
    EXPECT_EQ(rig.set.windWriteIndex, 2u) << "0.66 steps: none";
    // The index is put on the last of the 600 entries. (0.0167 + 0.001) x 60 = 1.062 writes one
    // entry there, and the index then returns to 0 instead of reaching 600.
    rig.set.windWriteIndex = 599;
    vxgl::recordWind(&rig.set, Vector4(7.0f, 0.0f, 0.0f, 0.0f), 0.0167f, true);
    EXPECT_EQ(rig.set.windWriteIndex, 0u);
    EXPECT_EQ(rig.set.windRing[599].x(), 7.0f);
    // The swing reads the set's own ring through a pointer, so whatever is recorded in the set
    // reaches it without a copy.
    EXPECT_EQ(rig.swing().param().windRing, rig.set.windRing);
    EXPECT_EQ(rig.swing().param().windRingSize, 600u);
}

TEST(SwingSetTest, DelayedWindPushesTheSimulatedPoint) {
    Rig rig;
    S_SWING_RECORD r = record(3);
    r.windDelay = 2.7f; // two whole steps
    rig.build({r});
    rig.swing().step(0.05f, 0);
    // Entry (read index 3 after three steps) - 2 = 1 holds the wind; the others are calm.
    rig.set.windRing[1] = Vector4(0.0f, 0.0f, 1.0f, 0.0f);
    rig.swing().step(0.05f, 0);
    EXPECT_EQ(rig.swing().param().currentWind, &rig.set.windRing[1]);
    // The wind of 1 along z gives 1 x 100 x 0.05 = 5 units, subtracted from a bone that started at
    // z = 0.
    EXPECT_NEAR(rig.matrices[1].at(3, 2), -100.0f * 0.05f, 1e-4f) << "X' -= wind x 100 x dt";

    // A delay far beyond the ring still reads an entry inside it.
    Rig far;
    r.windDelay = 1.0e6f;
    far.build({r});
    far.swing().step(0.05f, 0);
    far.swing().step(0.05f, 0);
    const Vector4* entry = far.swing().param().currentWind;
    EXPECT_TRUE(entry >= far.set.windRing && entry < far.set.windRing + 600);
}

TEST(SwingSetTest, ControlsByGroupIdAndBoneAndZeroTimeSteps) {
    Rig rig;
    S_SWING_RECORD a = record(3, 101);
    a.group = 1;
    a.gravity = -10;
    S_SWING_RECORD b = record(3, 102);
    b.swingId = 2;
    b.group = 2;
    b.gravity = -10;
    rig.build({a, b});
    vxgl::stepAllSwings(&rig.set, 0.1f, 0);
    // The call above was the placing step, so these copies hold the bones before any fall. The
    // step with dt 0 must leave them so, and the next real step is the first in which gravity can
    // act.
    const Matrix4 first = rig.matrices[1], second = rig.matrices[2];
    vxgl::stepAllSwings(&rig.set, 0.0f, 0);
    EXPECT_TRUE(Matrix4::isEqual(first, rig.matrices[1])) << "dt 0 steps nothing";
    vxgl::disableSwingsByGroup(&rig.set, 1);
    EXPECT_FALSE(rig.swing(0).isEnabled());
    EXPECT_TRUE(rig.swing(1).isEnabled());
    vxgl::stepAllSwings(&rig.set, 0.1f, 0);
    EXPECT_TRUE(Matrix4::isEqual(first, rig.matrices[1])) << "disabled group rests";
    EXPECT_FALSE(Matrix4::isEqual(second, rig.matrices[2])) << "the other group falls";
    // The selectors by group, id and bone all work on the same enabled flag: a swing disabled
    // through its group comes back through its id.
    vxgl::enableSwingsById(&rig.set, 1);
    EXPECT_TRUE(rig.swing(0).isEnabled());
    vxgl::disableSwingsByBone(&rig.set, 102);
    EXPECT_FALSE(rig.swing(1).isEnabled());
    vxgl::enableAllSwings(&rig.set);
    EXPECT_TRUE(rig.swing(1).isEnabled());
    // Swing 1 has fallen and carries a velocity by now, so the zero checked below comes from the
    // reset. Both swings will place themselves again on their next step.
    vxgl::resetAllSwings(&rig.set);
    EXPECT_TRUE(rig.swing(0).isFirstFrame());
    EXPECT_EQ(rig.swing(1).getVelocity().y(), 0.0f);
}

TEST(SwingSetTest, ABoneTheSkeletonLacksDoesNotStep) {
    Rig rig;
    S_SWING_RECORD r = record(3, 999);
    r.gravity = -10;
    // Building still succeeds for a bone the model lacks; it is the stepping that passes the swing
    // over. Re-basing between the steps must cope with it as well.
    rig.build({r});
    const std::vector<Matrix4> before = rig.matrices;
    vxgl::stepAllSwings(&rig.set, 0.1f, 0);
    vxgl::rebaseAllSwings(&rig.set);
    vxgl::stepAllSwings(&rig.set, 0.1f, 0);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(Matrix4::isEqual(before[i], rig.matrices[i]));
    EXPECT_TRUE(rig.swing().isFirstFrame()) << "never solved";
}

TEST(SwingSetTest, ARebasedTipFollowsItsParent) {
    for (bool rebase : {true, false}) {
        Rig rig;
        rig.build({record(4)});
        rig.swing().step(0.05f, 0); // the tip at (20, 1, 0)
        // Re-basing comes before the move, because the tip is carried along only by what the
        // parent does after the call.
        if (rebase)
            vxgl::rebaseAllSwings(&rig.set);
        rig.moveParent(Vector4(0.0f, 5.0f, 0.0f, 0.0f));
        rig.swing().step(0.05f, 0);
        // The tip was left at (20, 1) while the bone went to (0, 6). Pulling it to distance 20
        // alone gives y of about 6 - 5 x 20 / 20.62 = 1.15, nearly five units short of the rebased
        // 6, so a margin of 1 separates the two cases.
        const Vector4& tip = rig.swing().getPreviousPosition();
        if (rebase)
            expectNear(tip, 20.0f, 6.0f, 0.0f, "moved with the parent");
        else
            EXPECT_GT(std::fabs(tip.y() - 6.0f), 1.0f) << "left behind, pulled onto the rest distance";
    }
}

// Initialisers that fail leave nothing allocated; the count is written either way.
TEST(SwingSetTest, AFailingInitialiserFreesTheSwings) {
    Rig rig;
    RecordList list({record(3), record(3), record(3)});
    const int64_t used = rig.heap.getUsedBlockCount();
    // The start value of -1 makes it visible that the count is written even when the call returns
    // null.
    int32_t count = -1;
    int calls = 0;
    vxgl::CSwingStd* swings = vxgl::createSwings(
        list, &rig.object, &count, &rig.heap,
        [](vxgl::CSwingStd*, const vxgl::SwingInit& init, void* user) {
            // The counter arrives through the user pointer, as the function captures nothing.
            // Index 0 succeeds and index 1 fails, so the third swing is never offered and the
            // number of calls is 2.
            ++*static_cast<int*>(user);
            return init.index < 1;
        },
        &calls);
    EXPECT_EQ(swings, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(calls, 2) << "stops at the first failure";
    EXPECT_EQ(rig.heap.getUsedBlockCount(), used);

    vxgl::CSwingStd* built = vxgl::createSwings(list, &rig.object, &count, &rig.heap);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built[2].getBoneId(), 101);
    expectNear(built[0].getRestOffset(), 0.0f, 1.0f, 0.0f, "rest offset under the parent");
    vxgl::destroySwings(built, count, &rig.heap);
    EXPECT_EQ(rig.heap.getUsedBlockCount(), used);
}

// The pose form composes the bone and its parent from records and writes the result back.
TEST(SwingSetTest, PoseRecordsAreSolvedAndWrittenBack) {
    Rig rig;
    S_SWING_RECORD r = record(3);
    r.gravity = -10;
    rig.build({r});
    std::vector<vxgl::BoneTransform> pose(3);
    for (vxgl::BoneTransform& b : pose)
        b = vxgl::BoneTransform{Vector4(1.0f, 1.0f, 1.0f, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                Vector4(0.0f, 0.0f, 0.0f, 1.0f)};
    pose[1].translation = Vector4(0.0f, 1.0f, 0.0f, 1.0f);
    // The first call only places the swing; the second makes it fall by 10 x 100 x 0.1 x 0.1 = 10,
    // from 1 to -9. Scale and rotation must survive being composed into a matrix and taken apart
    // again.
    vxgl::updateAllSwingsWithPose(&rig.set, 0.1f, pose.data(), &rig.object, 0);
    vxgl::updateAllSwingsWithPose(&rig.set, 0.1f, pose.data(), &rig.object, 0);
    EXPECT_NEAR(pose[1].translation.y(), 1.0f - 10.0f, 1e-3f);
    EXPECT_NEAR(pose[1].scale.x(), 1.0f, 1e-5f);
    EXPECT_NEAR(pose[1].rotation.w(), 1.0f, 1e-5f);
}

} // namespace swingtest
