// Drive scheduling, stepped by hand on devices without worker threads: chunk sizes per drive,
// the first and following chunk rule, time slices between streaming reads, priorities and
// cancelled queued requests.
#include "FileDeviceTestSupport.h"

#include <cstring>

using namespace vxgl;
using filetest::FileDeviceTest;

namespace {

// The fixed disk's chunk size, 524,288 bytes; a 1 MB read therefore takes exactly two steps.
constexpr uint64_t k512K = 0x80000;

// No-wait calls only queue a request here. Nothing moves until stepDrive serves one step of one
// request on the given drive and reports its handle, state, chunk and result, which makes the
// order of service exact and repeatable.
class DriveTest : public FileDeviceTest {
protected:
    // Queues an open and serves it with a single step. The drive's queue must hold nothing that
    // would be served earlier, or the step goes to another handle and the checks fail.
    uint64_t openNoWait(const char* path, int32_t priority, int32_t drive = kDriveFixedDisk) {
        uint64_t handle = 0;
        EXPECT_EQ(m_device->open(path, kOpenRead, priority, &handle, 0, true), kFileOk);
        S_FILE_DRIVE_STEP step;
        EXPECT_TRUE(m_device->stepDrive(drive, &step));
        EXPECT_EQ(step.handle, handle);
        EXPECT_EQ(step.state, kRequestOpenPending);
        EXPECT_EQ(m_device->getState(handle, nullptr), kRequestDone);
        return handle;
    }
    // The read runs in later steps, so the caller's buffer must stay alive and keep its size until
    // the queue is drained. The request carries the priority of its handle.
    void readNoWait(uint64_t handle, std::vector<uint8_t>& buffer) {
        uint64_t count = 0;
        ASSERT_EQ(m_device->read(handle, buffer.data(), buffer.size(), &count, true), kFileOk);
    }
    // Steps until the queues are empty; answers who was served and with which chunk.
    std::vector<S_FILE_DRIVE_STEP> drain(int32_t drive = kDriveFixedDisk) {
        std::vector<S_FILE_DRIVE_STEP> steps;
        S_FILE_DRIVE_STEP step;
        // The limit of 1000 steps keeps a request that never finishes from hanging the test.
        while (steps.size() < 1000 && m_device->stepDrive(drive, &step))
            steps.push_back(step);
        return steps;
    }
};

} // namespace

TEST_F(DriveTest, FixedDiskMovesOneMegabyteInTwoChunks) {
    const auto bytes = filetest::pattern(1 << 20);
    filetest::writeHostFile(host("mb.bin"), bytes);
    // The second argument, false, leaves out the worker threads; with them, requests could be
    // served before the test steps the drive.
    createMounted(filetest::kGameConfig, false);
    const uint64_t handle = openNoWait("ROOT:mb.bin", 2);
    std::vector<uint8_t> buffer(bytes.size());
    readNoWait(handle, buffer);
    EXPECT_EQ(m_device->getPosition(handle), bytes.size()) << "a pending read reports where it will end";
    const auto steps = drain();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].chunk, k512K);
    // A positive result marks an unfinished request: 0x100000 bytes less the first 0x80000 leaves
    // 0x80000. The last chunk reports kFileOk instead of a count.
    EXPECT_EQ(steps[0].result, int32_t(k512K)) << "bytes still to move";
    EXPECT_EQ(steps[1].chunk, k512K);
    EXPECT_EQ(steps[1].result, kFileOk);
    EXPECT_EQ(buffer, bytes);
    EXPECT_EQ(m_device->getState(handle, nullptr), kRequestDone);
}

TEST_F(DriveTest, OpticalDriveTakesAFirstChunkThenLargerOnes) {
    // The letter maps to the same folder the host files are written to, so one set of files is
    // reached as an optical disc.
    ASSERT_TRUE(platform::mapDriveLetter(u'Y', m_folder.c_str(), platform::kDriveCdrom));
    const auto bytes = filetest::pattern(1 << 20);
    filetest::writeHostFile(host("mb.bin"), bytes);
    filetest::writeHostFile(host("small.bin"), filetest::pattern(0x10000, 2));
    ASSERT_EQ(createDevice(S_FILE_DEVICE_CONFIG(0x20003, 4, 2, 1, 0, 0), false), kFileOk);
    ASSERT_EQ(m_device->registerAlias("Y:\\", "DISC:", 0), kFileOk);
    const uint64_t big = openNoWait("DISC:mb.bin", 2, kDriveCdrom);
    // Both files are opened before any read is queued, because openNoWait expects its own request
    // to be the one served.
    const uint64_t small = openNoWait("DISC:small.bin", 2, kDriveCdrom);
    std::vector<uint8_t> buffer(bytes.size());
    std::vector<uint8_t> smallBuffer(0x10000);
    readNoWait(big, buffer);
    S_FILE_DRIVE_STEP step;
    ASSERT_TRUE(m_device->stepDrive(kDriveCdrom, &step));
    EXPECT_EQ(step.chunk, 0x20000u);
    ASSERT_TRUE(m_device->stepDrive(kDriveCdrom, &step));
    EXPECT_EQ(step.chunk, 0x40000u) << "the same request where it stopped";
    // Another request in between makes the next chunk of the first a first chunk again.
    ASSERT_EQ(m_device->setPriority(small, 3), kFileOk);
    // The read takes the raised priority 3 and passes the waiting one at 2. Its 0x10000 bytes fit
    // in one first chunk, so one step finishes it.
    readNoWait(small, smallBuffer);
    ASSERT_TRUE(m_device->stepDrive(kDriveCdrom, &step));
    EXPECT_EQ(step.handle, small);
    EXPECT_EQ(step.result, kFileOk);
    const auto rest = drain(kDriveCdrom);
    ASSERT_GE(rest.size(), 2u);
    EXPECT_EQ(rest[0].handle, big);
    EXPECT_EQ(rest[0].chunk, 0x20000u);
    // The first read has moved 0x20000 + 0x40000 = 0x60000 bytes, leaving 0xA0000. That is 0x20000
    // + 0x40000 + 0x40000, so the last chunk is full too and one value fits the whole loop.
    for (size_t i = 1; i < rest.size(); ++i)
        EXPECT_EQ(rest[i].chunk, 0x40000u);
    EXPECT_EQ(buffer, bytes);
    platform::mapDriveLetter(u'Y', nullptr, 0);
}

TEST_F(DriveTest, StreamingReadsOfOnePriorityTakeTurnsEveryTenChunks) {
    // Fifteen chunks are one and a half slices, so each read has to give way once and come back
    // for its last five.
    const auto a = filetest::pattern(15 * k512K, 1);
    const auto b = filetest::pattern(15 * k512K, 2);
    filetest::writeHostFile(host("a.bin"), a);
    filetest::writeHostFile(host("b.bin"), b);
    createMounted(filetest::kGameConfig, false);
    const uint64_t first = openNoWait("ROOT:a.bin", 2);
    const uint64_t second = openNoWait("ROOT:b.bin", 2);
    std::vector<uint8_t> bufferA(a.size());
    std::vector<uint8_t> bufferB(b.size());
    readNoWait(first, bufferA);
    readNoWait(second, bufferB);
    const auto steps = drain();
    std::vector<uint64_t> expected;
    // The read queued first runs 10 chunks, then the second runs 10, and each returns for 5, which
    // makes 30 steps in all.
    for (auto [handle, count] : {std::pair{first, 10}, {second, 10}, {first, 5}, {second, 5}})
        expected.insert(expected.end(), size_t(count), handle);
    std::vector<uint64_t> served;
    for (const auto& step : steps)
        served.push_back(step.handle);
    EXPECT_EQ(served, expected);
    EXPECT_EQ(bufferA, a);
    EXPECT_EQ(bufferB, b);
}

TEST_F(DriveTest, HigherPriorityIsServedAtTheNextStep) {
    // Six chunks, of which two are served before the urgent file appears, so four are left to
    // resume.
    const auto a = filetest::pattern(6 * k512K, 1);
    filetest::writeHostFile(host("a.bin"), a);
    filetest::writeHostFile(host("urgent.bin"), filetest::pattern(100, 3));
    createMounted(filetest::kGameConfig, false);
    const uint64_t stream = openNoWait("ROOT:a.bin", 2);
    std::vector<uint8_t> buffer(a.size());
    readNoWait(stream, buffer);
    S_FILE_DRIVE_STEP step;
    ASSERT_TRUE(m_device->stepDrive(kDriveFixedDisk, &step));
    ASSERT_TRUE(m_device->stepDrive(kDriveFixedDisk, &step));
    EXPECT_EQ(step.handle, stream);

    uint64_t urgent = 0;
    // Priority 7 against the stream's 2. The open and the read that follows are separate requests,
    // and each goes ahead of the half-done stream.
    ASSERT_EQ(m_device->open("ROOT:urgent.bin", kOpenRead, 7, &urgent, 0, true), kFileOk);
    ASSERT_TRUE(m_device->stepDrive(kDriveFixedDisk, &step));
    EXPECT_EQ(step.handle, urgent);
    EXPECT_EQ(step.state, kRequestOpenPending);
    std::vector<uint8_t> small(100);
    readNoWait(urgent, small);
    ASSERT_TRUE(m_device->stepDrive(kDriveFixedDisk, &step));
    EXPECT_EQ(step.handle, urgent);
    EXPECT_EQ(step.result, kFileOk);

    const auto rest = drain();
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.front().handle, stream);
    EXPECT_EQ(rest.front().chunk, k512K);
    // The interrupted read goes on where it stopped, so the whole buffer must match and not just
    // the chunks after the break.
    EXPECT_EQ(buffer, a);
}

TEST_F(DriveTest, PriorityChangedWhileQueuedIsResorted) {
    filetest::writeHostFile(host("a.bin"), filetest::pattern(1000, 1));
    filetest::writeHostFile(host("b.bin"), filetest::pattern(1000, 2));
    createMounted(filetest::kGameConfig, false);
    const uint64_t first = openNoWait("ROOT:a.bin", 2);
    const uint64_t second = openNoWait("ROOT:b.bin", 2);
    std::vector<uint8_t> bufferA(1000), bufferB(1000);
    readNoWait(first, bufferA);
    readNoWait(second, bufferB);
    // The read is already queued behind the first one; changing the handle's priority has to move
    // that waiting request, not just affect later ones.
    ASSERT_EQ(m_device->setPriority(second, 6), kFileOk);
    const auto steps = drain();
    // Each 1000-byte read fits in one chunk, so two steps show the order completely.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].handle, second);
    EXPECT_EQ(steps[1].handle, first);
}

TEST_F(DriveTest, CancelledQueuedRequestEndsWithCancelled) {
    filetest::writeHostFile(host("a.bin"), filetest::pattern(1000, 1));
    createMounted(filetest::kGameConfig, false);
    const uint64_t handle = openNoWait("ROOT:a.bin", 2);
    std::vector<uint8_t> buffer(1000);
    readNoWait(handle, buffer);
    // The no-wait cancel only marks the request. It stays queued until the drive reaches it, which
    // is why the state is cancel-requested and not yet an error.
    EXPECT_EQ(m_device->cancel(handle, true), kFileOk);
    EXPECT_EQ(m_device->getState(handle, nullptr), kRequestCancelRequested);
    const auto steps = drain();
    // The cancelled request still takes one step, in which the drive ends it with the cancelled
    // code.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].result, kFileErrCancelled);
    int32_t error = 0;
    EXPECT_EQ(m_device->getState(handle, &error), kRequestError);
    EXPECT_EQ(error, kFileErrCancelled);
    // A read left queued at teardown does not hold the teardown up: without a worker, the
    // teardown serves it before the drive stops.
    EXPECT_EQ(m_device->clearError(handle), kFileOk);
    // Once the error is cleared the same handle accepts a new read, which is left queued on
    // purpose.
    readNoWait(handle, buffer);
    // The buffer has to outlive this call, since teardown still writes the queued read into it.
    destroyDevice();
    EXPECT_EQ(buffer, filetest::pattern(1000, 1));
}
