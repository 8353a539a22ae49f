/*
 * Checks the platform layer's clock, debug output, processor identification and random numbers.
 * Clock and cpuid are first read from the real machine and then through a source the test
 * installs, which makes exact values predictable. These sources, the debug break count and the
 * random generator are shared by the whole process, so a test that replaces a source or locks the
 * seed undoes it before it ends, and the random tests seed before they draw.
 */
#include "platform/system/Clock.h"
#include "platform/system/Cpu.h"
#include "platform/system/Crt.h"
#include "platform/system/Debug.h"

#include <thread>

#include <gtest/gtest.h>

using namespace platform;

TEST(Clock, RealCounterIsMonotonic) {
    int64_t frequency = 0, first = 0, second = 0;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_GT(frequency, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&first));
    ASSERT_TRUE(QueryPerformanceCounter(&second));
    // Two reads may fall within the same tick, so equal values are allowed.
    EXPECT_LE(first, second);
    EXPECT_GE(platform::clock(), 0);
}

TEST(Clock, ManualSourceDrivesTimeAndCanLackACounter) {
    ManualClock manual;
    manual.ticks = 1234;
    manual.ticksPerSecond = 1000;
    manual.processMilliseconds = 77;
    // The source is held by address, so the change to hasCounter below takes effect without
    // installing it again. It must be removed before this local object goes out of scope.
    setClockSource(&manual);
    int64_t value = 0;
    EXPECT_TRUE(QueryPerformanceCounter(&value));
    EXPECT_EQ(value, 1234);
    EXPECT_EQ(platform::clock(), 77);

    manual.hasCounter = false;
    EXPECT_FALSE(QueryPerformanceFrequency(&value));
    EXPECT_FALSE(QueryPerformanceCounter(&value));
    setClockSource(nullptr);
    EXPECT_TRUE(QueryPerformanceCounter(&value));
}

TEST(DebugOutput, CapturesNestAndBreaksAreCounted) {
    DebugOutputCapture outer;
    OutputDebugStringA("one ");
    {
        DebugOutputCapture inner;
        OutputDebugStringA("two");
        // Text goes to the innermost capture only: "two" is missing from the outer text checked
        // below, which resumes with "three" once the inner capture ends.
        EXPECT_EQ(inner.text(), "two");
    }
    OutputDebugStringA("three");
    OutputDebugStringA(nullptr);
    EXPECT_EQ(outer.text(), "one three");

    // With a debugger attached the break would stop the run. The count belongs to the process, so
    // only its increase is compared.
    if (!IsDebuggerPresent()) {
        const uint64_t before = debugBreakCount();
        DebugBreak();
        EXPECT_EQ(debugBreakCount(), before + 1);
    }
}

TEST(Cpu, IdentifiesTheProcessorAndCanBeReplaced) {
    const CpuidResult leaf0 = cpuid(0);
    EXPECT_GT(leaf0.eax, 0u) << "every x86-64 processor reports leaf 1 at least";
    EXPECT_EQ(cpuid(0x7FFFFFFFu).eax, 0u) << "unsupported leaves answer zeros";

    // With every register zero even SSE2 must be reported absent, which shows that the feature
    // check asks the installed source and not the real processor.
    setCpuidSource([](uint32_t) { return CpuidResult{}; });
    EXPECT_EQ(cpuid(0).eax, 0u);
    EXPECT_FALSE(IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE));
    // SSE2 is edx bit 26 of leaf 1; SSE3 ecx bit 0; 3DNow! edx bit 31 of leaf 0x80000001.
    setCpuidSource([](uint32_t leaf) {
        CpuidResult r;
        if (leaf == 1) {
            r.edx = 1u << 26;
            r.ecx = 1u;
        }
        return r;
    });
    EXPECT_TRUE(IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE));
    EXPECT_TRUE(IsProcessorFeaturePresent(PF_SSE3_INSTRUCTIONS_AVAILABLE));
    // SSE is edx bit 25 of leaf 1, which is clear here: having SSE2 must not imply it. 3DNow! is
    // absent because the other leaves answer zeros.
    EXPECT_FALSE(IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE));
    EXPECT_FALSE(IsProcessorFeaturePresent(PF_3DNOW_INSTRUCTIONS_AVAILABLE));
    EXPECT_FALSE(IsProcessorFeaturePresent(99));
    setCpuidSource(nullptr);
    EXPECT_EQ(cpuid(0).eax, leaf0.eax);
    EXPECT_TRUE(IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE)) << "x86-64 always has SSE2";
}

TEST(Crt, RandFollowsTheRuntimeLibrarySequence) {
    // The first values of the runtime library's generator after seeding with 1.
    platform::srand(1);
    // The values fit state = state * 214013 + 2531011 with bits 16 to 30 returned: from 1 the
    // state becomes 2745024, and 2745024 >> 16 is 41.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected)
        EXPECT_EQ(platform::rand(), value);

    platform::srand(12345);
    for (int i = 0; i < 10000; ++i) {
        const int value = platform::rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, kRandMax);
    }
}

TEST(Crt, ThreadRandScopeDrawsFromItsOwnStateOnItsThreadOnly) {
    // A scope over the state 1 gives the sequence srand(1) gives, and leaves the process's
    // generator where it was; another thread keeps drawing from the process's generator.
    platform::srand(99);
    EXPECT_EQ(platform::getSeed(), 99u);
    const int processFirst = platform::rand();
    const int processSecond = platform::rand();
    // Rewinds the process's generator, so the two values just recorded are what it must yield
    // next, whatever the scopes below draw.
    platform::srand(99);
    uint32_t state = 1;
    int otherThread = -1;
    {
        platform::ThreadRandScope scope(state);
        EXPECT_EQ(platform::rand(), 41);
        // This draw takes the process's first value and moves that generator on by one, which is
        // why the check after the scope expects the second. Joining at once makes otherThread
        // ready to read.
        std::thread([&] { otherThread = platform::rand(); }).join();
        uint32_t inner = 1;
        {
            platform::ThreadRandScope nested(inner);
            EXPECT_EQ(platform::rand(), 41);
        }
        // The outer scope continues with its second value after the nested one ends; 41 again
        // would mean that its state had been lost or restarted.
        EXPECT_EQ(platform::rand(), 18467);
    }
    EXPECT_EQ(otherThread, processFirst);
    EXPECT_EQ(platform::rand(), processSecond);
    EXPECT_EQ(platform::getSeed(), 99u);
}

TEST(Crt, ALockedSeedOutlastsReseedsUntilUnlocked) {
    platform::lockSeed(1);
    platform::srand(424242); // a reseed from the clock, say
    EXPECT_EQ(platform::getSeed(), 1u);
    EXPECT_EQ(platform::rand(), 41);
    EXPECT_EQ(platform::rand(), 18467);
    // The lock is process-wide; left in place, it would make later tests' calls to srand have no
    // effect.
    platform::unlockSeed();
    platform::srand(12345);
    EXPECT_EQ(platform::getSeed(), 12345u);
    EXPECT_NE(platform::rand(), 41);
}
