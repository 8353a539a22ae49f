// Function curves: key lookup with float32 frames, constant, linear and Bezier segments (each
// branch of the time solve), bounds and defaults, key storage, clones that share nothing with
// their source, and curves made after their layout's arena ran out.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "LayoutTestSupport.h"
#include "screenlayout/FunctionCurve.h"

using vxgl::scl::CFunctionCurve;
using Key = CFunctionCurve::S_KEY_DATA;

namespace {

// The arguments run in time order, arriving before leaving, while the structure stores leaving
// first. The two handle frames are offsets from the key's own frame, and the value offsets stay 0.
Key key(float frame, float arriving, float leaving, uint8_t interpolation, float outFrame = 0.0f,
        float inFrame = 0.0f) {
    return Key{frame, outFrame, 0.0f, inFrame, 0.0f, leaving, arriving, interpolation, {}};
}

struct FunctionCurveFixture : ::testing::Test {
    void SetUp() override {
        layout = scltest::makeTestLayout(heap.get(), false, 4);
        ASSERT_NE(layout, nullptr);
        maker.init(&layout->getObjectMemory());
    }
    // The maker works on the layout's object memory, so it lets go before the layout is released.
    void TearDown() override {
        maker.clear();
        layout->release();
    }
    // Builds a growable curve sized for its keys. With the default bounds nothing is clamped,
    // which keeps the interpolation tests free of side effects. The caller releases the curve.
    CFunctionCurve* make(std::initializer_list<Key> keys, float endFrame, float lower = -FLT_MAX,
                         float upper = FLT_MAX) {
        CFunctionCurve* curve = maker.createFunctionCurve(CFunctionCurve::kKeysGrowable);
        curve->allocateKeys(layout->getAllocatorRes(), uint32_t(keys.size()));
        for (const Key& k : keys)
            curve->addKey(k);
        curve->setEndFrame(endFrame);
        curve->setLowerBound(lower);
        curve->setUpperBound(upper);
        return curve;
    }

    // The heap is declared before the scope that uses it, so it is built first and destroyed last.
    scltest::TestHeap heap{4u << 20};
    scltest::ScopedLayoutResources scope{heap.get()};
    vxgl::scl::CLayout* layout = nullptr;
    vxgl::scl::prvt::S_FUNCTION_CURVE_MAKER maker;
};

} // namespace

TEST_F(FunctionCurveFixture, AKeylessCurveAnswersItsDefaultInsideItsBounds) {
    CFunctionCurve* curve = make({}, 10.0f, -10.0f, 10.0f);
    curve->setDefaultValue(5.0f);
    // The frames lie before, at, inside and after the curve's range; without keys the answer is
    // the same for each.
    for (double frame : {-3.0, 0.0, 4.5, 100.0})
        EXPECT_EQ(curve->evaluate(frame), 5.0) << frame;
    // Bounds of 0 and 0 leave room for 0 alone, so the default of 5 is clamped too.
    curve->setLowerBound(0.0f);
    curve->setUpperBound(0.0f);
    EXPECT_EQ(curve->evaluate(4.0), 0.0);
    curve->release();
}

TEST_F(FunctionCurveFixture, SegmentsFollowTheirStartKeysInterpolation) {
    // The line runs from the leaving value 1 to the arriving value 3, so frame 5 gives 1 + 0.5 * 2
    // = 2 and frame 2.5 gives 1.5. The first key's arriving value 0 plays no part, not even before
    // frame 0.
    CFunctionCurve* linear =
        make({key(0, 0, 1, CFunctionCurve::kInterpolationLinear), key(10, 3, 3, 2)}, 10.0f);
    // The same keys held constant: 1 until frame 10 is reached, then 3. The second key's
    // interpolation differs from the first's, so using the wrong key would show.
    CFunctionCurve* constant =
        make({key(0, 0, 1, CFunctionCurve::kInterpolationConstant), key(10, 3, 3, 1)}, 10.0f);
    struct Case {
        CFunctionCurve* curve;
        double frame, value;
    };
    for (const Case& c : {Case{linear, 5, 2}, Case{linear, 10, 3}, Case{linear, -4, 1}, Case{linear, 25, 3},
                          Case{linear, 2.5, 1.5}, Case{constant, 0, 1}, Case{constant, 9.99, 1},
                          Case{constant, 10, 3}, Case{constant, -1, 1}})
        EXPECT_NEAR(c.curve->evaluate(c.frame), c.value, 1e-9) << c.frame;
    linear->release();
    constant->release();

    // A key whose values differ jumps: the segment before ends on the arriving value, the key's
    // own frame takes the leaving value.
    CFunctionCurve* jump = make({key(0, 0, 0, 2), key(10, 5, 8, 2), key(20, 8, 8, 2)}, 20.0f);
    // The segment heads for the arriving value 5 and gives 0.9999 * 5 = 4.9995 just before the
    // key. Heading for 8 would miss the tolerance by far.
    EXPECT_NEAR(jump->evaluate(9.999), 5.0, 1e-3);
    EXPECT_EQ(jump->evaluate(10.0), 8.0);
    jump->release();

    // An unknown interpolation gives 0, clamped into the bounds.
    CFunctionCurve* unknown = make({key(0, 0, 4, 4), key(10, 6, 6, 2)}, 10.0f, 1.0f, 10.0f);
    EXPECT_EQ(unknown->evaluate(5.0), 1.0);
    unknown->setLowerBound(-1.0f);
    EXPECT_EQ(unknown->evaluate(5.0), 0.0);
    unknown->release();
}

TEST_F(FunctionCurveFixture, FramesAreComparedAsFloat32) {
    // 0.1 is 0.100000001490116 in float32: the key at 0.1f is reached, its leaving value applies.
    CFunctionCurve* curve = make({key(0, 0, 0, 1), key(0.1f, 0, 7, 1), key(1, 9, 9, 1)}, 1.0f);
    // As a double, 0.1 is slightly less than the key's stored frame, so a comparison in double
    // would still answer 0 from the first segment.
    EXPECT_EQ(curve->evaluate(0.1), 7.0);
    EXPECT_EQ(curve->evaluate(0.0999), 0.0);
    curve->release();
}

TEST(LayoutFunctionCurveBezier, TheTimeSolveTakesEachBranch) {
    struct Case {
        const char* branch;
        float outFrame, inFrame;
        double t, g;
    };
    // With the time handles at P1 = out and P2 = 10 + in, the cubic term is 10 - 3 * P2 + 3 * P1.
    // It is -14 for handles of 1 and -1, 10 for 5 and -5, and 10 - 13 + 3 = 0 in the quadratic
    // row. Handles of one third make time linear, so g is simply t / 10.
    const Case cases[] = {
        {"linear time (one-third handles)", 10.0f / 3.0f, -10.0f / 3.0f, 5.0, 0.5},
        {"linear time off the middle", 10.0f / 3.0f, -10.0f / 3.0f, 2.0, 0.2},
        {"three real roots", 1.0f, -1.0f, 2.5, 0.307407},
        {"quadratic", 1.0f, 10.0f / 3.0f + 1.0f - 10.0f, 5.0, 0.657611},
        {"one real root", 5.0f, -5.0f, 2.5, 0.201964},
    };
    for (const Case& c : cases) {
        const Key k0 = key(0, 0, 0, CFunctionCurve::kInterpolationBezier, c.outFrame, 0.0f);
        const Key k1 = key(10, 1, 1, CFunctionCurve::kInterpolationBezier, 0.0f, c.inFrame);
        // Both results start at -1, which no case expects, so a value that was never written
        // cannot pass.
        double g = -1.0;
        double value = -1.0;
        ASSERT_TRUE(CFunctionCurve::interpolate(k0, k1, c.t, &g, &value)) << c.branch;
        EXPECT_NEAR(g, c.g, 1e-5) << c.branch;
        // Zero value offsets: the value eases in and out along the parameter.
        EXPECT_NEAR(value, 3 * g * g - 2 * g * g * g, 1e-12) << c.branch;
    }
    // Interpolation 4 is not a known kind. Inside the segment the call reports failure, but at the
    // start key's own frame it succeeds without looking at the segment.
    const Key k0 = key(0, 0, 0, 4);
    const Key k1 = key(10, 1, 1, 2);
    double g = 0.0;
    double value = 0.0;
    EXPECT_FALSE(CFunctionCurve::interpolate(k0, k1, 5.0, &g, &value));
    EXPECT_TRUE(CFunctionCurve::interpolate(k0, k1, 0.0, &g, &value))
        << "at the start key no segment is needed";
}

TEST_F(FunctionCurveFixture, ClonesShareNothingWithTheirSource) {
    // One Bezier and one linear segment, so the comparison below covers both kinds as well as the
    // bounds and the default.
    CFunctionCurve* source = make({key(0, 0, 0, 3, 1.0f), key(10, 4, 4, 2, 0.0f, -1.0f), key(20, 6, 6, 1)},
                                  20.0f, -100.0f, 100.0f);
    source->setDefaultValue(2.0f);
    vxgl::scl::prvt::S_FUNCTION_CURVE_MAKER other;
    vxgl::scl::CLayout* target = scltest::makeTestLayout(heap.get(), false, 1);
    other.init(&target->getObjectMemory());
    CFunctionCurve* clone = other.cloneFunctionCurve(source, target->getAllocatorRes());
    // The maker is cleared before the clone is used, which shows that the clone does not depend on
    // it.
    other.clear();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getRefCount(), 1);
    EXPECT_EQ(clone->getKeyCount(), 3u);
    EXPECT_EQ(clone->getDefaultValue(), 2.0f);
    // The range reaches one frame past either end. Equality is exact, since the same keys must
    // give the same arithmetic.
    for (double frame = -1.0; frame <= 21.0; frame += 0.5)
        EXPECT_EQ(clone->evaluate(frame), source->evaluate(frame)) << frame;
    // Were the bounds or the keys shared, the clone would now be capped at 1. Frame 15 lies
    // halfway between 4 and 6 and gives 5.
    source->setUpperBound(1.0f);
    EXPECT_EQ(clone->evaluate(15.0), 4.0 + 0.5 * 2.0);
    source->release();
    target->release();
    EXPECT_EQ(clone->evaluate(20.0), 6.0) << "the clone holds its own layout's arena";
    clone->release();
}

TEST_F(FunctionCurveFixture, KeyStorageSwapsAndScaling) {
    CFunctionCurve* fixed = maker.createFunctionCurve(CFunctionCurve::kKeysFixed);
    fixed->allocateKeys(layout->getAllocatorRes(), 2);
    // There is room for two keys, so the third is dropped without an error and its index answers
    // null.
    for (float frame : {0.0f, 1.0f, 2.0f})
        fixed->addKey(key(frame, frame, frame, 2));
    EXPECT_EQ(fixed->getKeyCount(), 2u) << "a full fixed array ignores the append";
    EXPECT_EQ(fixed->getKey(2), nullptr);
    fixed->release();

    CFunctionCurve* curve = make({key(0, 1, 1, 2), key(1, 2, 2, 2), key(2, 0.000001f, 3, 2)}, 2.0f);
    // An index past the last key, on either side, makes the swap do nothing. The largest unsigned
    // value checks that an index of -1 is caught too.
    curve->swapKeys(0, 5);
    curve->swapKeys(0xFFFFFFFFu, 1);
    EXPECT_EQ(curve->getKey(0)->frame, 0.0f);
    EXPECT_EQ(curve->getKey(1)->frame, 1.0f);
    curve->swapKeys(0, 2);
    EXPECT_EQ(curve->getKey(0)->frame, 2.0f);
    // After the swap key 0 is the former third key: its leaving value 3 becomes 30, while its tiny
    // arriving value is left as it was and not multiplied to 0.00001.
    curve->scaleValues(10.0f);
    EXPECT_EQ(curve->getKey(0)->leavingValue, 30.0f);
    EXPECT_EQ(curve->getKey(0)->arrivingValue, 0.000001f) << "values this small stay";
    curve->release();
}

TEST(LayoutFunctionCurveMemory, ACurveMadeAfterTheArenaRanOutIsTheAllocatorsAndFreedThere) {
    scltest::SystemTestAllocator system;
    scltest::ScopedLayoutResources scope(&system);
    const int64_t baseline = system.usedBlocks();
    vxgl::scl::CLayout* layout = scltest::makeTestLayout(&system, true, 1, 1, 1, 1, 16);
    // Counted after the layout exists, so the one block added below is the curve itself.
    const int64_t before = system.usedBlocks();
    vxgl::scl::prvt::S_FUNCTION_CURVE_MAKER maker;
    maker.init(&layout->getObjectMemory());
    CFunctionCurve* curve = maker.createFunctionCurve(CFunctionCurve::kKeysGrowable);
    maker.clear();
    ASSERT_NE(curve, nullptr);
    // The switch to the general mode confirms that the arena had no room and that the curve came
    // from the allocator.
    EXPECT_EQ(layout->getObjectMemory().mode, vxgl::scl::prvt::S_SHARED_MEMORY_ALLOCATOR::kModeGeneral);
    EXPECT_EQ(system.usedBlocks(), before + 1);
    curve->allocateKeys(layout->getAllocatorRes(), 4);
    curve->addKey(key(0, 1, 1, 2));
    // The layout is released while the curve still has keys from its allocator, and the curve must
    // go on working.
    layout->release();
    // The key's value is 1, but this curve was not built through make() and its bounds were never
    // set, so the answer is clamped to 0.
    EXPECT_EQ(curve->evaluate(0.0), 0.0) << "bounds 0 and 0";
    curve->release();
    // The count is back where it was before the layout was made, so the layout, the curve and its
    // keys have all been returned.
    EXPECT_EQ(system.usedBlocks(), baseline);
}
