// The close requests' grace, in a child process each: a run that keeps the handlers past it is
// ended by the signal that asked it to close; one that takes them down in time ends by itself.
// The signals that ask nothing (user signals, a closed pipe, an alarm this run did not arm) leave
// the run going.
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

TEST(CloseRequestSignalsDeathTest, QuitAsksToCloseAndTheOthersChangeNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::setCloseGraceSeconds(1);
            platform::installCloseRequestHandlers();
            // Nothing asked to stop: an alarm from outside, user signals, a reader that went away.
            for (int signal : {SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE})
                std::raise(signal);
            const bool noneTaken = platform::takeCloseRequests() == 0;
            std::raise(SIGQUIT);
            const bool quitTaken = platform::takeCloseRequests() == 1;
            platform::removeCloseRequestHandlers();
            std::exit(noneTaken && quitTaken ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(CloseRequestGraceDeathTest, AnAlarmFromElsewhereDoesNotCutTheGraceShort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::setCloseGraceSeconds(3);
            platform::installCloseRequestHandlers();
            std::raise(SIGTERM);
            std::raise(SIGALRM);
            // Still within the grace: the shut-down finishes and the run ends by itself.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const bool taken = platform::takeCloseRequests() == 1;
            platform::removeCloseRequestHandlers();
            std::exit(taken ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
