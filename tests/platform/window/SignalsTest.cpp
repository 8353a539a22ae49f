// The close requests' grace, in a child process each: a run that keeps the handlers past it is
// ended by the signal that asked it to close; one that takes them down in time ends by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include "platform/window/Signals.h"

namespace {

TEST(CloseRequestGraceDeathTest, ARunStillRunningWhenTheGraceIsOverIsEndedByTheSignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::setCloseGraceSeconds(1);
            platform::installCloseRequestHandlers();
            std::raise(SIGTERM);
            // Stuck: nothing takes the request, nothing takes the handlers down.
            for (;;)
                ::pause();
        },
        testing::KilledBySignal(SIGTERM), "did not shut down in time after the request to stop");
}

TEST(CloseRequestGraceDeathTest, ARunThatShutsDownInTimeEndsByItself) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::setCloseGraceSeconds(1);
            platform::installCloseRequestHandlers();
            std::raise(SIGINT);
            std::raise(SIGTERM);
            const bool bothTaken = platform::takeCloseRequests() == 2;
            platform::removeCloseRequestHandlers();
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            std::exit(bothTaken ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
