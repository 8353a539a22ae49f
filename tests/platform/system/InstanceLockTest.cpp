// Single-instance lock: refused while held (in this process and from another), free again after
// release, private to the user, and not handed to child processes.
#include "platform/system/InstanceLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../TempFolder.h"
#include "platform/system/Environment.h"

namespace {

using nerith_test::TempFolder;
using platform::InstanceLockStatus;

// Each test gets its own temporary lock folder through the environment variable, so it neither
// meets nor disturbs locks held elsewhere by the user. The variable is process-wide, hence the
// restore in TearDown.
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = platform::GetEnvironmentVariableA(platform::kLockDirectoryVariable);
        // The saved string alone cannot tell an unset variable from an empty one, so this is noted
        // separately, and before the next call overwrites the variable.
        m_wasSet = std::getenv(platform::kLockDirectoryVariable) != nullptr;
        platform::SetEnvironmentVariableA(platform::kLockDirectoryVariable,
                                          m_folder.path().c_str());
    }
    void TearDown() override {
        platform::SetEnvironmentVariableA(platform::kLockDirectoryVariable,
                                          m_wasSet ? m_saved.c_str() : nullptr);
    }
    // Exit status of the system's flock tool taking the same lock file without waiting.
    int otherProcessTakes(const std::string& lockFile) {
        // With -n the tool exits at once with a nonzero status if the lock is held. On success it
        // runs true and lets go of the lock again, so the check leaves nothing locked. The path is
        // in single quotes and must not contain one itself.
        return std::system(("flock -n '" + lockFile + "' true").c_str());
    }

    TempFolder m_folder;
    std::string m_saved;
    bool m_wasSet = false;
};

TEST_F(InstanceLockTest, SecondAcquisitionIsRefusedWhileHeldAndAllowedAfterRelease) {
    // Starting from Failed proves that the call itself writes Acquired.
    InstanceLockStatus status = InstanceLockStatus::Failed;
    platform::InstanceLock* first = platform::CreateInstanceLock("LarkinSteam", &status);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(status, InstanceLockStatus::Acquired);
    const std::string lockFile = m_folder.file("LarkinSteam.lock");

    EXPECT_EQ(platform::CreateInstanceLock("LarkinSteam", &status), nullptr);
    EXPECT_EQ(status, InstanceLockStatus::AlreadyExists);
    // Asked from a separate process, this shows that the refusal above rests on a real lock on the
    // file and not just on bookkeeping inside this process.
    EXPECT_NE(otherProcessTakes(lockFile), 0);

    // Another name is another lock.
    platform::InstanceLock* other = platform::CreateInstanceLock("OtherGame", &status);
    EXPECT_NE(other, nullptr);
    platform::CloseInstanceLock(other);

    platform::CloseInstanceLock(first);
    EXPECT_EQ(otherProcessTakes(lockFile), 0);
    platform::InstanceLock* again = platform::CreateInstanceLock("LarkinSteam", &status);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(status, InstanceLockStatus::Acquired);
    platform::CloseInstanceLock(again);
}

TEST_F(InstanceLockTest, LockFileIsPrivateAndNamesCannotLeaveTheFolder) {
    // Slashes become underscores and dots stay, so "../escape/name" gives the single file name
    // ".._escape_name.lock" inside the folder.
    platform::InstanceLock* lock = platform::CreateInstanceLock("../escape/name");
    ASSERT_NE(lock, nullptr);
    const std::filesystem::path file = m_folder.path() / ".._escape_name.lock";
    ASSERT_TRUE(std::filesystem::exists(file));
    // The comparison is exact: mode 0600, with no bits for group or others. The mask drops
    // anything beyond the nine permission bits.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    platform::CloseInstanceLock(lock);
}

// A descriptor open without close-on-exec would survive into the shell and ls started by system(),
// and the lock would then stay held for as long as such a child lived.
TEST_F(InstanceLockTest, ChildProcessesDoNotInheritTheLock) {
    platform::InstanceLock* lock = platform::CreateInstanceLock("LarkinSteam");
    ASSERT_NE(lock, nullptr);
    // The child lists its own open descriptors; the listing itself shows up through its output.
    const std::string listing = m_folder.file("fds.txt");
    ASSERT_EQ(std::system(("ls -l /proc/self/fd/ > '" + listing + "' 2>&1").c_str()), 0);
    const std::string text = nerith_test::readWholeFile(listing);
    // Finding the output file first proves that the listing shows link targets; an empty or
    // unreadable listing would otherwise pass the next check for the wrong reason.
    ASSERT_NE(text.find("fds.txt"), std::string::npos) << text;
    EXPECT_EQ(text.find("LarkinSteam.lock"), std::string::npos) << text;
    platform::CloseInstanceLock(lock);
}

TEST_F(InstanceLockTest, MissingFolderFailsWithoutClaimingAnotherInstance) {
    const std::string missing = m_folder.file("no/such/folder");
    platform::SetEnvironmentVariableA(platform::kLockDirectoryVariable, missing.c_str());
    // Starts as Acquired so that Failed must come from the call. AlreadyExists would be wrong
    // here, since it would tell the caller that another instance is running.
    InstanceLockStatus status = InstanceLockStatus::Acquired;
    EXPECT_EQ(platform::CreateInstanceLock("LarkinSteam", &status), nullptr);
    EXPECT_EQ(status, InstanceLockStatus::Failed);
    EXPECT_EQ(platform::CreateInstanceLock(nullptr, &status), nullptr);
    EXPECT_EQ(status, InstanceLockStatus::Failed);
}

TEST_F(InstanceLockTest, DefaultFolderIsThePerUserRuntimeFolder) {
    // The fixture restores only the lock folder variable, so this test has to save and put back
    // the runtime folder itself.
    const std::string runtime = platform::GetEnvironmentVariableA("XDG_RUNTIME_DIR");
    platform::SetEnvironmentVariableA(platform::kLockDirectoryVariable, nullptr);
    platform::SetEnvironmentVariableA("XDG_RUNTIME_DIR", m_folder.path().c_str());
    EXPECT_EQ(platform::instanceLockDirectory(), m_folder.path().string());

    // Without a runtime folder: a private folder of the user's under /tmp.
    platform::SetEnvironmentVariableA("XDG_RUNTIME_DIR", nullptr);
    const std::string fallback = platform::instanceLockDirectory();
    // Restored before the checks below, because a failing ASSERT leaves the test at once.
    platform::SetEnvironmentVariableA("XDG_RUNTIME_DIR", runtime.empty() ? nullptr : runtime.c_str());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(fallback.rfind("/tmp/nerith-", 0), 0u) << fallback;
    // Exactly mode 0700; the folder must therefore exist once its path has been returned.
    EXPECT_EQ(std::filesystem::status(fallback).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

} // namespace
