// The disc cache: files read from an optical drive are copied into a cache file on the fixed
// disk while they are read, and later reads of them are served from the copy.
#include "FileDeviceTestSupport.h"

#include <cstring>

using namespace vxgl;
using filetest::FileDeviceTest;

namespace {

// One cache unit is 32 KB and a copy takes whole units: 100 KB is 3.125 units and so takes 4,
// while 300 KB is 9.375 and takes all 10 units of the cache used below.
constexpr uint64_t kUnit = 0x8000;

// A host folder mapped to letter Y as an optical drive plays the disc. A second folder, reached
// through a fixed-disk mount, holds the cache file.
class DiscCacheTest : public FileDeviceTest {
protected:
    void SetUp() override {
        FileDeviceTest::SetUp();
        std::filesystem::create_directories(m_folder / "disc");
        std::filesystem::create_directories(m_folder / "hdd");
        ASSERT_TRUE(platform::mapDriveLetter(u'Y', (m_folder / "disc").c_str(), platform::kDriveCdrom));
        ASSERT_EQ(createDevice(S_FILE_DEVICE_CONFIG(0x120003, 8, 3, 1, 0, 8)), kFileOk);
        ASSERT_EQ(m_device->registerAlias("Y:\\", "DISC:", 0), kFileOk);
        ASSERT_EQ(m_device->registerAlias(filetest::drivePath(m_folder / "hdd").c_str(), "HDD:", 0), kFileOk);
    }
    void TearDown() override {
        // The device goes before the letter, because its DISC: mount resolves through Y.
        destroyDevice();
        platform::mapDriveLetter(u'Y', nullptr, 0);
        FileDeviceTest::TearDown();
    }

    // Opens with the disc-cache flag, waits for one read from the offset to the end, then closes.
    // The offset must not exceed the file size, since the subtraction is unsigned.
    std::vector<uint8_t> readThrough(const char* path, uint64_t offset = 0) {
        uint64_t handle = 0;
        EXPECT_EQ(m_device->open(path, kOpenRead | kOpenDiscCache, 2, &handle, 0, false), kFileOk) << path;
        std::vector<uint8_t> bytes(m_device->getSize(handle) - offset);
        uint64_t count = 0;
        EXPECT_EQ(m_device->readAt(handle, offset, bytes.data(), bytes.size(), &count, false), kFileOk);
        EXPECT_EQ(m_device->close(&handle, false), kFileOk);
        return bytes;
    }
    uint64_t cached(const char* path) {
        // The odd start value exposes a call that answers kFileOk without storing a length; a
        // start of 0 would let it pass for an uncached file.
        uint64_t bytes = 123;
        EXPECT_EQ(m_device->getCachedLength(path, &bytes, false), kFileOk);
        return bytes;
    }
};

} // namespace

TEST_F(DiscCacheTest, CacheFileRules) {
    EXPECT_EQ(m_device->closeDiscCacheFile(), kFileErrNotOpen);
    EXPECT_EQ(m_device->setDiscCacheFile("HDD:cache.bin", kUnit - 1), kFileErrInvalid);
    ASSERT_EQ(m_device->setDiscCacheFile("HDD:cache.bin", 10 * kUnit), kFileOk);
    // Even the same path and size are refused while a cache file is open.
    EXPECT_EQ(m_device->setDiscCacheFile("HDD:cache.bin", 10 * kUnit), kFileErrAlreadyOpen);
    uint64_t bytes = 0;
    EXPECT_EQ(m_device->getCachedLength("NOPE:x", &bytes, false), kFileErrBadPath);
    EXPECT_EQ(m_device->closeDiscCacheFile(), kFileOk);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "hdd/cache.bin")) << "the cache file is deleted";
}

TEST_F(DiscCacheTest, CopiesServeLaterReadsAndMakeRoomByEviction) {
    const auto first = filetest::pattern(100 * 1024, 1);
    const auto second = filetest::pattern(300 * 1024, 2);
    const auto third = filetest::pattern(50 * 1024, 3);
    filetest::writeHostFile(m_folder / "disc/a.bin", first);
    filetest::writeHostFile(m_folder / "disc/b.bin", second);
    filetest::writeHostFile(m_folder / "disc/c.bin", third);
    ASSERT_EQ(m_device->setDiscCacheFile("HDD:cache.bin", 10 * kUnit), kFileOk);

    EXPECT_EQ(readThrough("DISC:a.bin"), first);
    EXPECT_EQ(cached("DISC:a.bin"), first.size()) << "copied whole into 4 of the 10 units";
    uint64_t handle = 0;
    // This open lacks the disc-cache flag, which shows that the cached length belongs to the file
    // and not to the handle that made the copy.
    ASSERT_EQ(m_device->open("DISC:a.bin", kOpenRead, 2, &handle, 0, false), kFileOk);
    uint64_t bytes = 0;
    EXPECT_EQ(m_device->getCachedLengthOfHandle(handle, &bytes, true), kFileOk);
    EXPECT_EQ(bytes, first.size());
    EXPECT_EQ(m_device->close(&handle, false), kFileOk);

    // The injector notes transfers on the host path of the disc file, so an empty list means no
    // byte was read from the disc.
    platform::FileFaultInjector faults;
    faults.setPathFilter("disc/a.bin");
    platform::setFileFaultHook(&faults);
    EXPECT_EQ(readThrough("DISC:a.bin"), first);
    EXPECT_TRUE(faults.transfers().empty()) << "served from the cache file";
    // The hook points at a local object and has to be cleared before that object goes out of
    // scope.
    platform::setFileFaultHook(nullptr);

    // Reading from the middle first starts no copy.
    EXPECT_EQ(readThrough("DISC:c.bin", 1000).size(), third.size() - 1000);
    // A file without a copy is no error: the call answers kFileOk with length 0.
    EXPECT_EQ(cached("DISC:c.bin"), 0u);

    // 300 KB needs 10 units: the first file is given up for it.
    EXPECT_EQ(readThrough("DISC:b.bin"), second);
    EXPECT_EQ(cached("DISC:b.bin"), second.size());
    EXPECT_EQ(cached("DISC:a.bin"), 0u);
    EXPECT_EQ(readThrough("DISC:a.bin"), first);

    EXPECT_EQ(m_device->closeDiscCacheFile(), kFileOk);
}
