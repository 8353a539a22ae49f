// The leak checker of a sanitizer build and the Vulkan driver (sanitizer/LeakChecks.h): a context
// made and destroyed leaves nothing reported, though the loader unloads the driver with the
// instance, and a block the program's own code loses is still reported. Each check runs in a fresh
// run of the program, so no other test's blocks count.
#include "gpu/vulkan/VulkanContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#if defined(NERITH_SANITIZE)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using platform::gpu::vulkan::VulkanContext;

#if defined(NERITH_SANITIZE)
void* volatile g_lastBlock = nullptr;

// Loses a block of a size no library asks for, from a frame of the program's own.
__attribute__((noinline)) void loseABlockOfOurOwn() {
    g_lastBlock = std::malloc(4242);
    g_lastBlock = nullptr;
}

// In the fresh run: status 0 when the context left nothing reported and the lost block was.
[[noreturn]] void makeAContextThenLoseABlock() {
    std::string why;
    VulkanContext::create(false, nullptr, &why).reset();
    const bool cleanAfterTheContext = __lsan_do_recoverable_leak_check() == 0;
    loseABlockOfOurOwn();
    const bool ourBlockReported = __lsan_do_recoverable_leak_check() != 0;
    std::_Exit((cleanAfterTheContext ? 0 : 1) | (ourBlockReported ? 0 : 2));
}
#endif

TEST(DriverLeaksTest, TheDriversBlocksAreNotReportedAndOursAre) {
#if !defined(NERITH_SANITIZE)
    GTEST_SKIP() << "only a sanitizer build checks for leaks";
#else
    {
        std::string why;
        if (!VulkanContext::create(false, nullptr, &why))
            GTEST_SKIP() << "no Vulkan device: " << why;
    }
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Status 1: the context's blocks were reported; 2: the lost block was not.
    EXPECT_EXIT(makeAContextThenLoseABlock(), ::testing::ExitedWithCode(0),
                "Direct leak of 4242 byte\\(s\\) in 1 object\\(s\\)");
    GTEST_FLAG_SET(death_test_style, style);
#endif
}

} // namespace
