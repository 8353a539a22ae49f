// Evaluating 1,000 function curves of 8 Bezier keys at one frame each (every animated pane runs
// its curves each frame) against a bare linear interpolation over the same keys; compare the two
// as a ratio within one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "screenlayout/FunctionCurve.h"
#include "screenlayout/MemoryAllocatorRes.h"

namespace {

// Each timed iteration evaluates this many curves, so the item rate reported at the end is curves
// per second, not frames per second.
constexpr uint32_t kCurves = 1000;
constexpr uint32_t kKeys = 8;
// With eight keys this puts them at frames 0, 10, 20 and so on up to 70.
constexpr float kKeySpacing = 10.0f;
constexpr uint64_t kHeapBytes = 16ull << 20;

using vxgl::scl::CFunctionCurve;

// Both benchmarks build one of these, so they read identical keys. The backing memory is declared
// before the heap that hands it out, and members are destroyed in reverse order, so the block
// outlives the heap.
struct CurveSet {
    CurveSet() : memory(new uint64_t[kHeapBytes / 8]) {
        heap.init(memory.get(), kHeapBytes, 4, 4, 16);
        resource = vxgl::scl::prvt::sclCreateAllocatorRes(&heap, &heap);
        objects.init(nullptr, &heap);
        vxgl::scl::prvt::S_FUNCTION_CURVE_MAKER maker;
        maker.init(&objects);
        for (uint32_t c = 0; c < kCurves; ++c) {
            CFunctionCurve* curve = maker.createFunctionCurve(CFunctionCurve::kKeysGrowable);
            curve->allocateKeys(resource, kKeys);
            for (uint32_t k = 0; k < kKeys; ++k) {
                // Values are whole numbers from 0 to 16 that differ between neighbouring curves;
                // curve 1, key 2 gives (7 + 26) % 17 = 16.
                const float value = float((c * 7 + k * 13) % 17);
                // Uneven handles, so the time solve takes its cubic branches.
                curve->addKey({float(k) * kKeySpacing, 1.0f + float(k % 3), 0.5f, -2.0f - float(c % 4), -0.5f, value,
                               value, CFunctionCurve::kInterpolationBezier, {}});
            }
            // The end frame is that of the last key, 7 * 10 = 70.
            curve->setEndFrame(float(kKeys - 1) * kKeySpacing);
            // The bounds lie far outside the key values of 0 to 16.
            curve->setLowerBound(-1e6f);
            curve->setUpperBound(1e6f);
            curves.push_back(curve);
        }
        maker.clear();
    }
    // Teardown runs against the order of construction: the curves go first, then the allocator
    // resource their keys were allocated with, then the object allocator that the maker was set up
    // on.
    ~CurveSet() {
        for (CFunctionCurve* curve : curves)
            curve->release();
        vxgl::scl::prvt::sclReleaseRes(resource);
        objects.release();
    }

    std::unique_ptr<uint64_t[]> memory;
    vxgl::CMemoryAllocator heap;
    vxgl::scl::prvt::CMemoryAllocatorRes* resource = nullptr;
    vxgl::scl::prvt::S_SHARED_MEMORY_ALLOCATOR objects;
    std::vector<CFunctionCurve*> curves;
};

void BM_BezierCurvesAtOneFrame(benchmark::State& state) {
    CurveSet set;
    float frame = 0.0f;
    for (auto _ : state) {
        double sum = 0.0;
        for (const CFunctionCurve* curve : set.curves)
            sum += curve->evaluate(frame);
        benchmark::DoNotOptimize(sum);
        // Frames advance by 0.37 and restart at 0 after the first one that reaches 69, so the
        // sweep stays short of the last key at 70 and visits every interval between keys.
        frame = frame >= 69.0f ? 0.0f : frame + 0.37f;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCurves);
}
BENCHMARK(BM_BezierCurvesAtOneFrame);

void BM_BareLinearInterpolation(benchmark::State& state) {
    CurveSet set;
    float frame = 0.0f;
    for (auto _ : state) {
        double sum = 0.0;
        for (const CFunctionCurve* curve : set.curves) {
            // The search stops at the first key later than the frame. At frame 25 that is key 3,
            // so a is key 2 at frame 20, b is key 3 at frame 30 and u is 0.5.
            uint32_t next = 0;
            while (next < kKeys && curve->getKey(next)->frame <= frame)
                ++next;
            // Outside the keys the nearest end value is held. The sweep from 0 to just over 69
            // does not get here, but the test keeps next - 1 and next valid indices below.
            if (next == 0 || next == kKeys) {
                sum += curve->getKey(next == 0 ? 0 : kKeys - 1)->leavingValue;
                continue;
            }
            const CFunctionCurve::S_KEY_DATA* a = curve->getKey(next - 1);
            const CFunctionCurve::S_KEY_DATA* b = curve->getKey(next);
            const float u = (frame - a->frame) / (b->frame - a->frame);
            sum += a->leavingValue + u * (b->arrivingValue - a->leavingValue);
        }
        benchmark::DoNotOptimize(sum);
        frame = frame >= 69.0f ? 0.0f : frame + 0.37f;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCurves);
}
BENCHMARK(BM_BareLinearInterpolation);

} // namespace

BENCHMARK_MAIN();
