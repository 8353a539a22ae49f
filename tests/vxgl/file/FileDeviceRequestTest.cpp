// Request records served by the drive workers: reads, writes, seeks, open flags, sub-ranges,
// slots, cancel, short transfers, stale handles, callback files and the block cache.
#include "FileDeviceTestSupport.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using namespace vxgl;
using filetest::FileDeviceTest;

namespace {

// Tests that need their own device settings derive from FileDeviceTest directly, because SetUp
// here already creates the device with the default ones.
class RequestTest : public FileDeviceTest {
protected:
    void SetUp() override {
        FileDeviceTest::SetUp();
        // Many expected numbers below follow from this size of 1000 bytes, such as the clipped
        // counts 700 and 10 and the grown size 1003, so changing it means reworking them.
        m_bytes = filetest::pattern(1000);
        filetest::writeHostFile(host("file.bin"), m_bytes);
        createMounted();
    }

    // A failed open is reported with EXPECT, since gtest's ASSERT macros cannot be used in a
    // function that returns a value. The caller then carries on with whatever handle came back,
    // which is 0 if open stored nothing. The last argument of open is false, so the call waits
    // until the open is finished.
    uint64_t openRead(const char* path = "ROOT:file.bin") {
        uint64_t handle = 0;
        EXPECT_EQ(m_device->open(path, kOpenRead, 2, &handle, 0, false), kFileOk) << path;
        return handle;
    }

    std::vector<uint8_t> m_bytes;
};

} // namespace

TEST_F(RequestTest, ReadsClipAtTheEndAndMoveThePosition) {
    uint64_t handle = openRead();
    ASSERT_NE(handle, 0u);
    // StaleHandlesAreRefused builds on this lower bound when it uses 12 as a handle that cannot be
    // valid.
    EXPECT_GE(handle, 64u);
    EXPECT_EQ(m_device->getSize(handle), 1000u);
    // The buffer is larger than the file and filled with 0xEE, so a byte stored beyond the clipped
    // count would show up.
    std::vector<uint8_t> buffer(2000, 0xEE);
    uint64_t count = 0;
    EXPECT_EQ(m_device->read(handle, buffer.data(), 300, &count, false), kFileOk);
    EXPECT_EQ(count, 300u);
    EXPECT_EQ(std::memcmp(buffer.data(), m_bytes.data(), 300), 0);
    // The position is 300 after the first read, so of the 2000 bytes asked for only 1000 - 300 =
    // 700 are left. buffer[700] must therefore still hold its filler.
    EXPECT_EQ(m_device->read(handle, buffer.data(), 2000, &count, false), kFileOk);
    EXPECT_EQ(count, 700u);
    EXPECT_EQ(std::memcmp(buffer.data(), m_bytes.data() + 300, 700), 0);
    EXPECT_EQ(buffer[700], 0xEE);
    EXPECT_EQ(m_device->getPosition(handle), 1000u);
    EXPECT_EQ(m_device->read(handle, buffer.data(), 10, &count, false), kFileOk);
    EXPECT_EQ(count, 0u) << "at the end a read succeeds with nothing";

    // readAt takes its own offset, so it works although the position is already at the end: 1000 -
    // 990 leaves 10 bytes.
    EXPECT_EQ(m_device->readAt(handle, 990, buffer.data(), 100, &count, false), kFileOk);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(std::memcmp(buffer.data(), m_bytes.data() + 990, 10), 0);
    // An offset past the end reads nothing instead of wrapping the count; the file stays usable.
    EXPECT_EQ(m_device->readAt(handle, 5000, buffer.data(), 100, &count, false), kFileOk);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(m_device->readAt(handle, 0, buffer.data(), 4, &count, false), kFileOk);
    EXPECT_EQ(std::memcmp(buffer.data(), m_bytes.data(), 4), 0);

    // The handle was opened for reading only. A flush counts as a write operation here and is
    // refused with the same code.
    EXPECT_EQ(m_device->write(handle, buffer.data(), 1, &count, false), kFileErrNoWriteAccess);
    EXPECT_EQ(m_device->flush(handle, false), kFileErrNoWriteAccess);
    S_FILE_INFO info;
    EXPECT_EQ(m_device->getHandleInfo(handle, &info), kFileOk);
    // The path comes back in the device's own form, with a slash after the alias that the caller
    // did not give.
    EXPECT_STREQ(info.path, "ROOT:/file.bin");
    EXPECT_EQ(info.size, 1000u);
    // The open file's dates are the ones the path's status gives (local time, to the second); the
    // access time is left out, since the reads above may have moved it.
    S_FILE_INFO status;
    ASSERT_EQ(m_device->getStatus("ROOT:/file.bin", &status), kFileOk);
    auto fields = [](const S_FILE_DATE_TIME& t) {
        return std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second};
    };
    // Two dates that were never filled in could compare equal, so the year is checked first to
    // show that real values arrived.
    EXPECT_GE(info.written.year, 2000);
    EXPECT_EQ(fields(info.written), fields(status.written));
    EXPECT_EQ(fields(info.created), fields(status.created));
    EXPECT_EQ(m_device->close(&handle, false), kFileOk);
    // close clears the caller's variable through the pointer. Tests that need the old value
    // afterwards keep a copy.
    EXPECT_EQ(handle, 0u);
}

// Seeks run through one handle, so each case starts at the position the previous one left. The
// order of the table is part of the test.
TEST_F(RequestTest, SeekOriginsAndClamps) {
    const uint64_t handle = openRead();
    struct Case {
        int64_t offset;
        int32_t origin;
        bool noClamp;
        int32_t result;
        uint64_t position;
    };
    // Traced in order: 100 from the start, 50 more gives 150, 500 back would give -350 and is
    // clamped to 0, then the end at 1000, then 990. Seeking to 5000 stops at 1000 unless noClamp
    // is set, which lets it stand at 5000. Origin 3 is not a known one, so the call fails and the
    // position stays at 5000.
    const Case cases[] = {
        {100, kSeekStart, false, kFileOk, 100},  {50, kSeekCurrent, false, kFileOk, 150},
        {-500, kSeekCurrent, false, kFileOk, 0}, {0, kSeekEnd, false, kFileOk, 1000},
        {-10, kSeekEnd, false, kFileOk, 990},    {5000, kSeekStart, false, kFileOk, 1000},
        {5000, kSeekStart, true, kFileOk, 5000}, {1, 3, false, kFileErrInvalid, 5000},
    };
    for (const Case& c : cases) {
        uint64_t position = 12345;
        EXPECT_EQ(m_device->seek(handle, c.offset, c.origin, &position, c.noClamp), c.result)
            << c.offset << " from " << c.origin;
        EXPECT_EQ(m_device->getPosition(handle), c.position) << c.offset << " from " << c.origin;
    }
    // The count starts at 1 so that the 0 expected below can only come from the read itself. The
    // position is still 5000 in a file of 1000 bytes.
    uint64_t count = 1;
    uint8_t byte = 0;
    EXPECT_EQ(m_device->read(handle, &byte, 1, &count, false), kFileOk);
    EXPECT_EQ(count, 0u) << "a position past the end reads nothing";
}

TEST_F(RequestTest, CreateTruncatesAndKeepKeepsContent) {
    uint64_t handle = 0;
    // kOpenKeep is what saves the content when kOpenCreate is given. The second open below leaves
    // it out and finds the file emptied.
    ASSERT_EQ(m_device->open("ROOT:file.bin", kOpenRead | kOpenWrite | kOpenCreate | kOpenKeep, 2, &handle, 0, false),
              kFileOk);
    EXPECT_EQ(m_device->getSize(handle), 1000u);
    EXPECT_EQ(m_device->getPosition(handle), 0u);
    const uint8_t patch[3] = {7, 8, 9};
    uint64_t count = 0;
    // The offset 2000 is pulled back to the size 1000, so the three bytes are appended and no gap
    // appears: 1000 + 3 = 1003.
    EXPECT_EQ(m_device->writeAt(handle, 2000, patch, 3, &count, false, false), kFileOk);
    EXPECT_EQ(m_device->getSize(handle), 1003u) << "an offset beyond the size is clamped to it";
    EXPECT_EQ(m_device->flush(handle, false), kFileOk);
    EXPECT_EQ(m_device->close(&handle, false), kFileOk);
    // The file is read past the device, after the close, to prove that the bytes reached the disk
    // at offset 1000 and that the old content before them is unchanged.
    auto onDisk = filetest::readHostFile(host("file.bin"));
    ASSERT_EQ(onDisk.size(), 1003u);
    EXPECT_EQ(std::memcmp(onDisk.data(), m_bytes.data(), 1000), 0);
    EXPECT_EQ(onDisk[1000], 7);

    ASSERT_EQ(m_device->open("ROOT:file.bin", kOpenWrite | kOpenCreate, 2, &handle, 0, false), kFileOk);
    EXPECT_EQ(m_device->getSize(handle), 0u);
    EXPECT_EQ(m_device->write(handle, patch, 3, &count, false), kFileOk);
    // The count also serves as the buffer. That works because the request is refused for lack of
    // read access before anything is transferred.
    EXPECT_EQ(m_device->read(handle, &count, 1, &count, false), kFileErrNoReadAccess);
    EXPECT_EQ(m_device->close(&handle, false), kFileOk);
    // Only the three new bytes may remain. A longer file would mean that the 1003 old bytes were
    // overwritten in place and not cut off first.
    EXPECT_EQ(filetest::readHostFile(host("file.bin")), (std::vector<uint8_t>{7, 8, 9}));

    ASSERT_EQ(m_device->open("ROOT:new/made.bin", kOpenWrite | kOpenCreate, 2, &handle, 0, false), kFileErrNotFound)
        << "the folder is not made";
    EXPECT_EQ(m_device->open("ROOT:none.bin", kOpenRead, 2, &handle, 0, false), kFileErrNotFound);
    EXPECT_EQ(m_device->open("ROOT:file.bin", 0, 2, &handle, 0, false), kFileErrInvalid);
    EXPECT_EQ(m_device->open("NOPE:file.bin", kOpenRead, 2, &handle, 0, false), kFileErrBadPath);
    // setPriority refuses the same value 8 with kFileErrInvalid, so the two calls report a bad
    // priority differently.
    EXPECT_EQ(m_device->open("ROOT:file.bin", kOpenRead, 8, &handle, 0, false), kFileErrInternal)
        << "a priority with no queue cannot be queued";
}

// A sub-range is a request of its own, with its own position and close, that sees a window of the
// file behind another request.
TEST_F(RequestTest, SubRangesShareTheFileWithinTheirLimits) {
    uint64_t whole = openRead();
    struct Case {
        const char* what;
        uint64_t offset;
        uint64_t length;
        uint32_t flags;
        int32_t expected;
    };
    // The window must end within the parent: 900 + 100 = 1000 is accepted and 900 + 101 = 1001 is
    // not. An offset equal to the size is refused even with length 0. Asking for more access than
    // the parent has, or for none, fails as well.
    const Case cases[] = {
        {"inside", 10, 100, kOpenRead, kFileOk},
        {"to the end", 900, 100, kOpenRead, kFileOk},
        {"one past the end", 900, 101, kOpenRead, kFileErrInvalid},
        {"offset at the end", 1000, 0, kOpenRead, kFileErrInvalid},
        {"write access", 10, 100, kOpenRead | kOpenWrite, kFileErrNoWriteAccess},
        {"no access", 10, 100, 0, kFileErrInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t range = 0;
        EXPECT_EQ(m_device->openSubRange(whole, c.offset, c.length, c.flags, 2, &range), c.expected);
        // A refused call leaves the handle at 0, so only ranges that were really opened are
        // closed. One left open would keep its slot.
        if (range != 0) {
            EXPECT_EQ(m_device->close(&range, false), kFileOk);
        }
    }
    uint64_t range = 0;
    ASSERT_EQ(m_device->openSubRange(whole, 10, 100, kOpenRead, 2, &range), kFileOk);
    uint64_t inner = 0;
    // The limit is the parent range and not the file: 50 + 51 = 101 exceeds the 100 bytes of the
    // range, although the file goes on well beyond that.
    EXPECT_EQ(m_device->openSubRange(range, 50, 51, kOpenRead, 2, &inner), kFileErrInvalid);
    ASSERT_EQ(m_device->openSubRange(range, 50, 50, kOpenRead, 2, &inner), kFileOk);
    // The first request goes; the shared file stays open for the ranges.
    EXPECT_EQ(m_device->close(&whole, false), kFileOk);
    std::vector<uint8_t> buffer(200);
    uint64_t count = 0;
    EXPECT_EQ(m_device->read(range, buffer.data(), 200, &count, false), kFileOk);
    EXPECT_EQ(count, 100u);
    EXPECT_EQ(std::memcmp(buffer.data(), m_bytes.data() + 10, 100), 0);
    // Positions count from the start of the window, so this is 100 and not the file offset 110.
    EXPECT_EQ(m_device->getPosition(range), 100u);
    // Offsets add up through nested ranges: 10 from the outer and 50 from the inner one give file
    // offset 60. The 200 bytes asked for are clipped to the inner length of 50.
    EXPECT_EQ(m_device->readAt(inner, 0, buffer.data(), 200, &count, false), kFileOk);
    EXPECT_EQ(count, 50u);
    EXPECT_EQ(std::memcmp(buffer.data(), m_bytes.data() + 60, 50), 0);
    S_FILE_INFO info;
    EXPECT_EQ(m_device->getHandleInfo(inner, &info), kFileOk);
    EXPECT_STREQ(info.path, "");
    EXPECT_EQ(m_device->close(&range, false), kFileOk);
    EXPECT_EQ(m_device->close(&inner, false), kFileOk);

    uint64_t writer = 0;
    ASSERT_EQ(m_device->open("ROOT:file.bin", kOpenRead | kOpenWrite | kOpenCreate | kOpenKeep, 2, &writer, 0, false),
              kFileOk);
    // The parent here was opened for writing as well as reading, and a range on it is refused even
    // though the range itself only asks to read.
    EXPECT_EQ(m_device->openSubRange(writer, 10, 100, kOpenRead, 2, &range), kFileErrNoReadAccess);
    EXPECT_EQ(m_device->close(&writer, false), kFileOk);
}

// The device made by createMounted has twelve slots by default, and a directory search takes its
// slot from the same table as an open file. With all twelve in use, both calls report
// kFileErrNoSlot.
TEST_F(RequestTest, SlotsRunOutAtTheConfiguredCount) {
    std::vector<uint64_t> handles;
    for (int i = 0; i < 12; ++i)
        handles.push_back(openRead());
    uint64_t extra = 0;
    EXPECT_EQ(m_device->open("ROOT:file.bin", kOpenRead, 2, &extra, 0, false), kFileErrNoSlot);
    S_FILE_INFO info;
    EXPECT_EQ(m_device->findFirst("ROOT:*", 0, 2, &info, &extra, false), kFileErrNoSlot);
    EXPECT_EQ(m_device->unregisterAlias("ROOT:"), kFileErrBusy) << "files are open through it";
    // The loop takes references because close writes to the handle. The alias can be removed only
    // once these requests are closed.
    for (uint64_t& handle : handles)
        EXPECT_EQ(m_device->close(&handle, false), kFileOk);
    EXPECT_EQ(m_device->unregisterAlias("ROOT:"), kFileOk);
}

TEST_F(RequestTest, StaleHandlesAreRefused) {
    uint64_t first = openRead();
    // close sets its argument to 0, so the old value has to be saved beforehand to be tried again.
    const uint64_t stale = first;
    ASSERT_EQ(m_device->close(&first, false), kFileOk);
    // A reused record gets a new sequence number, which makes the old handle differ from the new
    // one. The sequence has 5 bits, hence at most 32 values, so the inequality holds for a recent
    // reuse and not for any number of them.
    uint64_t second = openRead();
    EXPECT_NE(second, stale) << "the record is reused under a new handle";
    uint64_t count = 0;
    uint8_t byte = 0;
    EXPECT_EQ(m_device->read(stale, &byte, 1, &count, false), kFileErrBadHandle);
    uint64_t closing = stale;
    EXPECT_EQ(m_device->close(&closing, false), kFileErrBadHandle);
    // The calls through the old handle must not have touched the request that now uses the record.
    EXPECT_EQ(m_device->read(second, &byte, 1, &count, false), kFileOk);
    // getState has no error code for an unknown handle: it answers kRequestIdle, the same as for a
    // released record. Later tests use this to see that a request is gone.
    EXPECT_EQ(m_device->getState(stale, nullptr), kRequestIdle);
    EXPECT_EQ(m_device->read(12, &byte, 1, &count, false), kFileErrBadHandle);
    EXPECT_EQ(m_device->close(&second, false), kFileOk);
}

TEST_F(RequestTest, CancelOfDoneAndOfRunningRequests) {
    // 3 << 20 bytes make six chunks of 0x80000 bytes, so a cancel during the second one leaves
    // four that must never be read.
    const auto big = filetest::pattern(3 << 20, 5);
    filetest::writeHostFile(host("big.bin"), big);
    uint64_t handle = openRead("ROOT:big.bin");
    EXPECT_EQ(m_device->cancel(handle, false), kFileErrNothingToCancel);

    platform::FileFaultInjector faults;
    faults.setPathFilter("big.bin");
    // Holding the second read makes the timing certain. Without it the worker could finish the
    // whole transfer before the cancel arrives.
    faults.holdRead(2);
    platform::setFileFaultHook(&faults);
    std::vector<uint8_t> buffer(big.size());
    uint64_t count = 0;
    ASSERT_EQ(m_device->read(handle, buffer.data(), buffer.size(), &count, true), kFileOk);
    // For a read that does not wait, the count is the clipped size accepted when the request is
    // queued, not the number of bytes moved. Here it is the full size although the transfer is
    // cancelled later.
    EXPECT_EQ(count, big.size());
    ASSERT_TRUE(faults.waitUntilHeld()) << "the second chunk is under way";
    EXPECT_EQ(m_device->getState(handle, nullptr), kRequestReadPending);
    // A request with a transfer under way cannot be closed, and the refused close leaves the
    // handle intact for the cancel below.
    EXPECT_EQ(m_device->close(&handle, false), kFileErrBusy);
    // The cancel must not wait: the read it would wait for is held until release is called on the
    // next line.
    EXPECT_EQ(m_device->cancel(handle, true), kFileOk);
    faults.release();
    int32_t state = 0;
    // wait succeeds because the waiting itself worked. How the transfer ended is told by the
    // state, and the reason by getState.
    EXPECT_EQ(m_device->wait(handle, &state), kFileOk);
    EXPECT_EQ(state, kRequestError);
    int32_t error = 0;
    EXPECT_EQ(m_device->getState(handle, &error), kRequestError);
    EXPECT_EQ(error, kFileErrCancelled);
    // The chunk already under way is completed and the cancel takes effect before the third, so
    // two of the six are recorded.
    EXPECT_EQ(faults.transfers().size(), 2u) << "the read stopped at the chunk boundary";
    // An error stays on the request until it is cleared, and further reads would only report it
    // again.
    EXPECT_EQ(m_device->clearError(handle), kFileOk);
    EXPECT_EQ(m_device->readAt(handle, 0, buffer.data(), 16, &count, false), kFileOk)
        << "a cancelled transfer leaves the file usable";
    // abortAndClose takes the handle by value, so the variable still names the old request for the
    // check that follows.
    EXPECT_EQ(m_device->abortAndClose(handle), kFileOk);
    EXPECT_EQ(m_device->getState(handle, nullptr), kRequestIdle);
}

TEST_F(RequestTest, ShortReadClosesTheNativeFileUntilReopened) {
    platform::FileFaultInjector faults;
    faults.setPathFilter("file.bin");
    // The first read delivers only 10 of the 100 bytes wanted, which the device reports as an
    // error and not as a smaller count.
    faults.shortenRead(1, 10);
    platform::setFileFaultHook(&faults);
    uint64_t handle = openRead();
    std::vector<uint8_t> buffer(100);
    uint64_t count = 0;
    EXPECT_EQ(m_device->read(handle, buffer.data(), 100, &count, false), kFileErrShort);
    EXPECT_EQ(m_device->read(handle, buffer.data(), 100, &count, false), kFileErrShort) << "the error state stays";
    // Clearing the error makes the request accept work again but does not reopen the native file,
    // so the next read fails with kFileErrSystem. The second round shows that clearing once more
    // changes nothing.
    EXPECT_EQ(m_device->clearError(handle), kFileOk);
    EXPECT_EQ(m_device->read(handle, buffer.data(), 100, &count, false), kFileErrSystem);
    EXPECT_EQ(m_device->clearError(handle), kFileOk);
    EXPECT_EQ(m_device->read(handle, buffer.data(), 100, &count, false), kFileErrSystem);
    EXPECT_EQ(m_device->close(&handle, false), kFileOk);
    // Only a new open brings the file back. The injected fault applied to the first read alone, so
    // this one is complete.
    handle = openRead();
    EXPECT_EQ(m_device->read(handle, buffer.data(), 100, &count, false), kFileOk);
    EXPECT_EQ(std::memcmp(buffer.data(), m_bytes.data(), 100), 0);
    EXPECT_EQ(m_device->close(&handle, false), kFileOk);
}

TEST_F(RequestTest, FailedWriteReportsTheMappedError) {
    platform::FileFaultInjector faults;
    faults.setPathFilter("out.bin");
    // The first write succeeds and those from the second on fail, so the test can compare the
    // request before and after the failure. The platform's disk-full code reaches the caller as
    // kFileErrSystem.
    faults.failWritesFrom(2, platform::kErrorDiskFull);
    platform::setFileFaultHook(&faults);
    uint64_t handle = 0;
    ASSERT_EQ(m_device->open("ROOT:out.bin", kOpenWrite | kOpenCreate, 2, &handle, 0, false), kFileOk);
    const auto bytes = filetest::pattern(100);
    uint64_t count = 0;
    EXPECT_EQ(m_device->write(handle, bytes.data(), 100, &count, false), kFileOk);
    EXPECT_EQ(m_device->write(handle, bytes.data(), 100, &count, false), kFileErrSystem);
    // The size grows only with a write that succeeded: 100 after the first, and still 100 after
    // the failed second. The close afterwards works without clearing the error.
    EXPECT_EQ(m_device->getSize(handle), 100u);
    EXPECT_EQ(m_device->close(&handle, false), kFileOk);
}

TEST_F(RequestTest, NoWaitOperationsArePolled) {
    uint64_t handle = 0;
    ASSERT_EQ(m_device->open("ROOT:file.bin", kOpenRead, 5, &handle, 0, true), kFileOk);
    ASSERT_NE(handle, 0u) << "the handle is given while the open is pending";
    int32_t state = 0;
    // The open was only queued, so its real outcome is known from the state after the wait and not
    // from the return value of open.
    EXPECT_EQ(m_device->wait(handle, &state), kFileOk);
    EXPECT_EQ(state, kRequestDone);
    EXPECT_EQ(m_device->getPriority(handle), 5);
    // 8 lies just outside the accepted priorities, and the refusal leaves the request usable.
    EXPECT_EQ(m_device->setPriority(handle, 8), kFileErrInvalid);
    EXPECT_EQ(m_device->getOpenFlags(handle), kOpenRead);
    EXPECT_EQ(m_device->syncRequest(handle), kFileOk);
    std::vector<uint8_t> buffer(1000);
    uint64_t count = 0;
    ASSERT_EQ(m_device->read(handle, buffer.data(), 1000, &count, true), kFileOk);
    EXPECT_EQ(m_device->wait(handle, &state), kFileOk);
    EXPECT_EQ(state, kRequestDone);
    // The buffer belongs to the worker until wait returns, so it must stay alive and may be
    // compared only from here on.
    EXPECT_EQ(buffer, m_bytes);
    // A copy is closed so that handle keeps its value for the final getState.
    uint64_t closing = handle;
    ASSERT_EQ(m_device->close(&closing, true), kFileOk);
    // The worker may finish the close, and release the record, before the wait looks the handle
    // up: the wait then finds no such handle. Either way the record ends released.
    const int32_t waited = m_device->wait(closing, &state);
    EXPECT_TRUE(waited == kFileOk || waited == kFileErrBadHandle) << waited;
    EXPECT_EQ(m_device->getState(handle, nullptr), kRequestIdle) << "the record is released";
}

TEST_F(RequestTest, TeardownLetsTheWorkersServeTheQueuedRequestsFirst) {
    // Sixteen chunks still queued when the device goes: the drive refuses to stop until its
    // worker has moved them all, so the reader's buffer is filled and not left half done.
    const auto bytes = filetest::pattern(8 << 20, 3);
    filetest::writeHostFile(host("large.bin"), bytes);
    const uint64_t handle = openRead("ROOT:large.bin");
    std::vector<uint8_t> buffer(bytes.size());
    uint64_t count = 0;
    ASSERT_EQ(m_device->read(handle, buffer.data(), buffer.size(), &count, true), kFileOk);
    // Nothing waits for the read or closes the handle, so destroyDevice alone must see the
    // transfer through. The buffer is declared in the test and outlives that call.
    destroyDevice();
    EXPECT_TRUE(buffer == bytes);
}

TEST_F(RequestTest, RequestsFromManyThreads) {
    std::vector<std::thread> threads;
    // The threads only count failures, and the main thread checks the total after joining them.
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                uint64_t handle = 0;
                std::vector<uint8_t> buffer(1000);
                uint64_t count = 0;
                // Slots are shared with the other threads; a full table is retried.
                int32_t opened = kFileErrNoSlot;
                while ((opened = m_device->open("ROOT:file.bin", kOpenRead, 2, &handle, 0, false)) == kFileErrNoSlot)
                    std::this_thread::yield();
                // The chain stops at the first step that fails, so nothing is read through a
                // handle that was never opened, and a round adds at most one failure.
                if (opened != kFileOk || m_device->readAt(handle, 0, buffer.data(), 1000, &count, false) != kFileOk ||
                    buffer != m_bytes || m_device->close(&handle, false) != kFileOk)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// Callers that wait run the drive's steps themselves while the worker is idle. Requests queued
// without waiting, here a streaming read of many chunks, must still be finished: by the worker,
// woken for the work a waiting caller leaves behind, or by the waiting callers. With records
// reused this fast, a waited close also sees its record handed out again, at times under the same
// handle (the handle's sequence has 5 bits); the close still succeeds.
TEST_F(RequestTest, NoWaitStreamingReadFinishesAmongWaitingCallers) {
    const auto big = filetest::pattern(4u << 20, 3);
    filetest::writeHostFile(host("big.bin"), big);
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
        callers.emplace_back([&] {
            std::vector<uint8_t> buffer(1000);
            while (!stop.load()) {
                uint64_t handle = 0;
                uint64_t count = 0;
                int32_t opened = kFileErrNoSlot;
                while ((opened = m_device->open("ROOT:file.bin", kOpenRead, 2, &handle, 0, false)) == kFileErrNoSlot)
                    std::this_thread::yield();
                if (opened != kFileOk || m_device->read(handle, buffer.data(), 1000, &count, false) != kFileOk ||
                    buffer != m_bytes || m_device->close(&handle, false) != kFileOk)
                    ++failures;
            }
        });
    }
    // Each round streams 4 MiB, which is eight chunks, so the transfer has many points at which
    // the waiting callers can get in between.
    for (int round = 0; round < 8; ++round) {
        uint64_t handle = 0;
        int32_t state = 0;
        int32_t opened = kFileErrNoSlot;
        // An open that does not wait still reports a full table at once, so it is retried in the
        // same way as the waiting one.
        while ((opened = m_device->open("ROOT:big.bin", kOpenRead, 2, &handle, 0, true)) == kFileErrNoSlot)
            std::this_thread::yield();
        ASSERT_EQ(opened, kFileOk);
        ASSERT_EQ(m_device->wait(handle, &state), kFileOk);
        std::vector<uint8_t> buffer(big.size());
        uint64_t count = 0;
        ASSERT_EQ(m_device->read(handle, buffer.data(), buffer.size(), &count, true), kFileOk);
        // The buffer lives for one round only, so the wait has to come before the end of the loop
        // body as well as before the comparison.
        EXPECT_EQ(m_device->wait(handle, &state), kFileOk);
        EXPECT_EQ(state, kRequestDone);
        EXPECT_TRUE(buffer == big) << "round " << round;
        EXPECT_EQ(m_device->close(&handle, false), kFileOk);
    }
    // The callers are stopped only after the last round, so every streaming read runs against
    // their competition.
    stop.store(true);
    for (auto& thread : callers)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// A waiting caller serves its own request at once when nothing is queued. A read of several chunks
// then holds the head of its queue while its slices last, as it would have from the queue: a read
// of the same priority queued during its first chunk waits for the whole of it.
TEST_F(RequestTest, AReadServedByItsCallerKeepsItsTurnOverRequestsQueuedMeanwhile) {
    // 3 << 19 is 1572864 bytes, exactly three chunks of 0x80000.
    const auto big = filetest::pattern(3u << 19, 7);
    filetest::writeHostFile(host("big.bin"), big);
    // Both files are opened before the hook is set, and the hook has no path filter. The first
    // read it holds is therefore the first chunk of the large file, and the transfers of both
    // files end up in one ordered list.
    uint64_t small = openRead();
    uint64_t large = openRead("ROOT:big.bin");
    platform::FileFaultInjector faults;
    faults.holdRead(1);
    platform::setFileFaultHook(&faults);

    std::vector<uint8_t> largeBuffer(big.size());
    // The large read waits for its result, so it needs a thread of its own while this one queues
    // the small read.
    std::thread caller([&] {
        uint64_t count = 0;
        EXPECT_EQ(m_device->read(large, largeBuffer.data(), largeBuffer.size(), &count, false), kFileOk);
        EXPECT_EQ(count, big.size());
    });
    ASSERT_TRUE(faults.waitUntilHeld()) << "the first chunk is under way";
    std::vector<uint8_t> smallBuffer(1000);
    uint64_t count = 0;
    // This read has to be queued while the first chunk is still held, and must not wait, since the
    // release comes after it.
    ASSERT_EQ(m_device->read(small, smallBuffer.data(), smallBuffer.size(), &count, true), kFileOk);
    faults.release();
    caller.join();
    int32_t state = 0;
    EXPECT_EQ(m_device->wait(small, &state), kFileOk);
    EXPECT_EQ(state, kRequestDone);
    platform::setFileFaultHook(nullptr);

    const auto transfers = faults.transfers();
    ASSERT_EQ(transfers.size(), 4u);
    const uint64_t chunk = 0x80000;
    // Offsets 0, 524288 and 1048576 belong to the large file, followed by the 1000 bytes of the
    // small one. Had the small read been let in between two slices, its entry would stand before
    // the last chunk.
    const std::pair<uint64_t, uint32_t> expected[] = {{0, chunk}, {chunk, chunk}, {2 * chunk, chunk}, {0, 1000}};
    for (size_t i = 0; i < transfers.size(); ++i)
        EXPECT_EQ(std::make_pair(transfers[i].offset, transfers[i].count), expected[i]) << "transfer " << i;
    EXPECT_TRUE(largeBuffer == big);
    EXPECT_TRUE(smallBuffer == m_bytes);
    EXPECT_EQ(m_device->close(&small, false), kFileOk);
    EXPECT_EQ(m_device->close(&large, false), kFileOk);
}

namespace {

// A callback file over a memory buffer that counts its calls.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
    int opens = 0;
    int closes = 0;
    int seeks = 0;
};

// The lambdas capture nothing, as plain callbacks require, so each finds its MemoryFile through
// the user value, which carries the address as an integer.
S_FILE_CALLBACKS memoryCallbacks() {
    S_FILE_CALLBACKS c;
    c.mediaKind = 0;
    // Pieces of four bytes are smaller than the eight bytes the test reads, so the device has to
    // call read more than once.
    c.readFirst = 4;
    c.readNext = 4;
    // The handle 77 is an arbitrary value. The other callbacks ignore it and go by the user value
    // alone.
    c.open = [](const char*, uint32_t, uint64_t* handle, uint64_t user) {
        ++reinterpret_cast<MemoryFile*>(user)->opens;
        *handle = 77;
        return kFileOk;
    };
    c.close = [](uint64_t, uint64_t user) {
        ++reinterpret_cast<MemoryFile*>(user)->closes;
        return kFileOk;
    };
    c.read = [](uint64_t, void* buffer, uint64_t count, uint64_t* done, uint64_t user) {
        auto* file = reinterpret_cast<MemoryFile*>(user);
        // The unsigned subtraction relies on the position being no larger than the size. In the
        // test it starts at 2 of 10 bytes, which leaves 8.
        const uint64_t n = std::min<uint64_t>(count, file->bytes.size() - file->position);
        std::memcpy(buffer, file->bytes.data() + file->position, n);
        file->position += n;
        *done = n;
        return kFileOk;
    };
    // The origin is ignored and the offset is taken as absolute from the start.
    c.seek = [](uint64_t, uint64_t offset, int32_t, uint64_t* position, uint64_t user) {
        auto* file = reinterpret_cast<MemoryFile*>(user);
        ++file->seeks;
        file->position = offset;
        *position = offset;
        return kFileOk;
    };
    c.getSize = [](uint64_t, uint64_t* size, uint64_t user) {
        *size = reinterpret_cast<MemoryFile*>(user)->bytes.size();
        return kFileOk;
    };
    return c;
}

} // namespace

TEST_F(RequestTest, CallbackFilesAreServedInTheirOwnChunks) {
    // The device is given this object's address and uses it up to the close callback, so the
    // object must outlive the handle.
    MemoryFile file;
    file.bytes = filetest::pattern(10, 3);
    const S_FILE_CALLBACKS callbacks = memoryCallbacks();
    uint64_t handle = 0;
    ASSERT_EQ(m_device->openWithCallbacks("memory:thing", kOpenRead, 2, &callbacks, reinterpret_cast<uint64_t>(&file),
                                          &handle, false),
              kFileOk);
    EXPECT_EQ(file.opens, 1);
    EXPECT_EQ(m_device->getSize(handle), 10u);
    std::vector<uint8_t> buffer(10);
    uint64_t count = 0;
    // 10 bytes are asked for at offset 2 of 10, so the count is clipped to 8.
    EXPECT_EQ(m_device->readAt(handle, 2, buffer.data(), 10, &count, false), kFileOk);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(std::memcmp(buffer.data(), file.bytes.data() + 2, 8), 0);
    EXPECT_EQ(file.seeks, 1) << "one seek, then the chunks continue where the last ended";
    S_FILE_INFO info;
    EXPECT_EQ(m_device->getHandleInfo(handle, &info), kFileOk);
    // The name is returned exactly as given, whereas a path under a mounted alias gets a slash
    // after the alias.
    EXPECT_STREQ(info.path, "memory:thing");
    EXPECT_EQ(m_device->close(&handle, false), kFileOk);
    EXPECT_EQ(file.closes, 1);
}

TEST_F(FileDeviceTest, OpticalDrivesCannotWriteAndCloseOnTheCaller) {
    // The test folder is presented as a CD-ROM drive. The folder itself can be written, so the
    // refusal below comes from the kind of drive.
    ASSERT_TRUE(platform::mapDriveLetter(u'Y', m_folder.c_str(), platform::kDriveCdrom));
    filetest::writeHostFile(host("disc.bin"), filetest::pattern(64));
    ASSERT_EQ(createDevice(S_FILE_DEVICE_CONFIG(0x20003, 4, 2, 1, 0, 0)), kFileOk);
    ASSERT_EQ(m_device->registerAlias("Y:\\", "DISC:", 0), kFileOk);
    uint64_t handle = 0;
    EXPECT_EQ(m_device->open("DISC:disc.bin", kOpenWrite | kOpenCreate, 2, &handle, 0, false), kFileErrNoWriteAccess);
    ASSERT_EQ(m_device->open("DISC:disc.bin", kOpenRead, 2, &handle, 0, false), kFileOk);
    S_FILE_INFO info;
    EXPECT_EQ(m_device->getHandleInfo(handle, &info), kFileOk);
    EXPECT_EQ(info.media, kMediaCdrom);
    // On the drives of the other tests a close without waiting may still be pending when it
    // returns. Here the handle is already 0.
    EXPECT_EQ(m_device->close(&handle, true), kFileOk);
    EXPECT_EQ(handle, 0u) << "closed at once, even without waiting";
    // The mapping was made through the platform and not through the device, so the test removes it
    // itself.
    platform::mapDriveLetter(u'Y', nullptr, 0);
}

TEST_F(FileDeviceTest, BlockCacheServesRepeatedReadsUntilTheFileIsDeleted) {
    createMounted(S_FILE_DEVICE_CONFIG(0xA0002, 4, 2, 1, 1 << 20, 0));
    const auto first = filetest::pattern(100000, 1);
    filetest::writeHostFile(host("cached.bin"), first);
    platform::FileFaultInjector faults;
    faults.setPathFilter("cached.bin");
    platform::setFileFaultHook(&faults);
    // Every call opens and closes its own request, so blocks found again on the second call must
    // have outlived the first. An ASSERT in here leaves only the lambda, and the comparison after
    // the call then catches the failure.
    auto readWhole = [&](std::vector<uint8_t>& out) {
        uint64_t handle = 0;
        ASSERT_EQ(m_device->open("ROOT:cached.bin", kOpenRead | kOpenBlockCache, 2, &handle, 0, false), kFileOk);
        out.assign(m_device->getSize(handle), 0);
        uint64_t count = 0;
        ASSERT_EQ(m_device->read(handle, out.data(), out.size(), &count, false), kFileOk);
        ASSERT_EQ(m_device->close(&handle, false), kFileOk);
    };
    std::vector<uint8_t> bytes;
    readWhole(bytes);
    EXPECT_EQ(bytes, first);
    // The list of transfers only grows, so later checks compare against this count.
    const size_t readsAfterFirst = faults.transfers().size();
    EXPECT_EQ(readsAfterFirst, 1u);
    readWhole(bytes);
    EXPECT_EQ(bytes, first);
    EXPECT_EQ(faults.transfers().size(), readsAfterFirst) << "served from memory";

    // The delete goes through the device, which drops the cached blocks. The new file has the same
    // name and size, so only its content can reveal blocks that were kept.
    ASSERT_EQ(m_device->deleteFile("ROOT:cached.bin"), kFileOk);
    const auto second = filetest::pattern(100000, 2);
    filetest::writeHostFile(host("cached.bin"), second);
    readWhole(bytes);
    EXPECT_EQ(bytes, second) << "the deleted file's blocks are gone";
    EXPECT_EQ(faults.transfers().size(), readsAfterFirst + 1);
}

TEST_F(FileDeviceTest, BlockCacheTooSmallForOneBlockIsNotUsed) {
    // The cache size of 1000 bytes is too small for a single block, and the device must still be
    // created and serve the file.
    createMounted(S_FILE_DEVICE_CONFIG(0xA0002, 2, 2, 1, 1000, 0));
    const auto bytes = filetest::pattern(5000);
    filetest::writeHostFile(host("f.bin"), bytes);
    platform::FileFaultInjector faults;
    platform::setFileFaultHook(&faults);
    for (int i = 0; i < 2; ++i) {
        uint64_t handle = 0;
        ASSERT_EQ(m_device->open("ROOT:f.bin", kOpenRead | kOpenBlockCache, 2, &handle, 0, false), kFileOk);
        std::vector<uint8_t> out(5000);
        uint64_t count = 0;
        ASSERT_EQ(m_device->read(handle, out.data(), out.size(), &count, false), kFileOk);
        EXPECT_EQ(out, bytes);
        ASSERT_EQ(m_device->close(&handle, false), kFileOk);
    }
    // One transfer for each pass shows that both went to the disk, with nothing kept from the
    // first.
    EXPECT_EQ(faults.transfers().size(), 2u);
}
