// Function curves: clamped evaluation over the interpolation kinds, and clones that own their keys.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "screenlayout/FunctionCurve.h"

using vxgl::scl::CFunctionCurve;

TEST(LayoutFunctionCurve, EvaluationClampsAndInterpolatesByKeyKind) {
    scltest::TestHeap heap(1u << 20);
    scltest::ScopedLayoutResources scope(nullptr);
    const int64_t baseline = heap.usedBlocks();
    vxgl::scl::prvt::CMemoryAllocatorRes* resource = vxgl::scl::prvt::sclCreateAllocatorRes(heap.get(), heap.get());
    CFunctionCurve* curve = vxgl::scl::createFunctionCurve(resource, 4);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->evaluate(3.0), 0.0) << "no keys";
    curve->addKey({0.0f, 0.0f, 0.0f, 0.0f, 1, {}});    // linear to the next key
    curve->addKey({10.0f, 10.0f, 0.0f, 0.0f, 2, {}});  // held to the next key
    curve->addKey({20.0f, 0.0f, 0.0f, 0.0f, 0, {}});   // Hermite, flat slopes
    curve->addKey({30.0f, 10.0f, 0.0f, 0.0f, 0, {}});
    struct Case {
        double frame, value;
    };
    for (const Case& c : {Case{-5.0, 0.0}, Case{5.0, 5.0}, Case{15.0, 10.0}, Case{25.0, 5.0}, Case{40.0, 10.0}})
        EXPECT_NEAR(curve->evaluate(c.frame), c.value, 1e-9) << c.frame;
    EXPECT_LT(curve->evaluate(22.0), 2.0) << "a flat start eases in";

    CFunctionCurve* copy = vxgl::scl::cloneFunctionCurve(curve, resource);
    ASSERT_NE(copy, nullptr);
    curve->release();
    EXPECT_EQ(copy->getKeyCount(), 4u);
    EXPECT_NEAR(copy->evaluate(5.0), 5.0, 1e-9);
    EXPECT_EQ(copy->getRefCount(), 1);
    copy->release();
    resource->release();
    EXPECT_EQ(heap.usedBlocks(), baseline) << "curves and their keys went back to the heap";
}
