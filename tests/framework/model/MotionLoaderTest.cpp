// Motion entries loaded through the resource loader: the loader the framework installs with the
// resource loader queues the entry's name as a motion set, and the entry takes the motion its
// reader made once the set has settled.
#include "ResourceTestSupport.h"

#include "ambrix/model/MotionController.h"
#include "ambrix/core/Subsystems.h"

using namespace ambrix;
using nerithcontainer::Section;
using restest::bytesOf;

namespace {

// A motion whose length is its section's byte count.
class TestMotion final : public vxgl::CMotionData {
public:
    // Counts the motions that exist now, across all readers and tests, so a test can tell a
    // released motion from one that is merely out of reach.
    static inline std::atomic<int> live{0};
    explicit TestMotion(float length) : vxgl::CMotionData(length, {}) {
        ++live;
        // Neither place that creates a motion adds a reference of its own, so this is the one the
        // new object is handed over with.
        addRef();
    }
    ~TestMotion() override { --live; }
    // Plain delete matches the plain new used for these motions; the allocator given to the reader
    // is not involved.
    void destroySelf() override { delete this; }
};

class MotionReaders final : public restest::RecordingReaders {
public:
    vxgl::CResource* readMotion(vxgl::IInputStream* stream, vxgl::IMemoryAllocator*) override {
        const auto bytes = restest::readAll(stream);
        // Content starting with F stands for a file that cannot be read. Empty content is no
        // failure: it gives a motion of length 0.
        if (!bytes.empty() && bytes[0] == 'F')
            return nullptr;
        return new TestMotion(static_cast<float>(bytes.size()));
    }
};

class MotionLoaderTest : public restest::ResourceLoaderTest {
protected:
    void SetUp() override {
        restest::ResourceLoaderTest::SetUp();
        setResourceReaders(&motionReaders);
        // Installed by hand for these tests; MotionLoaderInstallTest covers the installation done
        // by the framework.
        setMotionLoader(loadMotionResource);
        TestMotion::live = 0;
    }
    void TearDown() override {
        setMotionLoader(nullptr);
        // A test's local controllers are destroyed before TearDown runs, so a test that never
        // calls releaseAll must still reach zero here.
        EXPECT_EQ(TestMotion::live.load(), 0) << "every motion is released by the end";
        restest::ResourceLoaderTest::TearDown();
    }
    static MotionEntry entry(int32_t id, const std::string& name, bool preload) {
        MotionEntry e;
        e.id = id;
        e.name = name;
        e.preload = preload;
        return e;
    }

    MotionReaders motionReaders;
};

TEST_F(MotionLoaderTest, APreloadEntryTakesTheFirstMotionOfItsSet) {
    // The two sections differ in size so that the length shows which was taken: "abc" gives 3,
    // "de" would give 2.
    writeResource("Chr/run.ambrix", container({{"run", bytesOf("abc")}, {"run2", bytesOf("de")}}));
    MotionController controller;
    controller.addMotion(entry(1, "Chr/run.ambrix", true));
    ASSERT_NE(controller.findEntryData(1, -1), nullptr);
    EXPECT_EQ(controller.getMotionLength(1), 3.0f);
    EXPECT_TRUE(controller.areMotionsReady());
    // Both sections were read, although the entry answers only with the first.
    EXPECT_EQ(TestMotion::live.load(), 2);
    controller.releaseAll();
    // Checked while the controller still exists, so it is releaseAll and not the destructor that
    // lets both motions go.
    EXPECT_EQ(TestMotion::live.load(), 0);
}

TEST_F(MotionLoaderTest, MotionsQueueOnTheirOwnChannel) {
    writeResource("Chr/jump.ambrix", container({{"jump", bytesOf("ab")}}));
    MotionController controller;
    controller.addMotion(entry(5, "Chr/jump.ambrix", true));
    ASSERT_NE(controller.findEntryData(5, -1), nullptr);
    // The handle is looked up without the Chr/ directory, and the reference gained is given back
    // below.
    AXResourceHandle* handle = findResource("jump.ambrix");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->getChannel(), 1);
    handle->release();
    controller.releaseAll();
}

// A handle with children answers its first child's motion even when it holds a motion itself;
// without children, its own.
TEST_F(MotionLoaderTest, AHandleWithChildrenAnswersItsFirstChild) {
    // The lengths 5 and 9 tell the set's own motion from its child's.
    AXResourceHandle* set = registerResource("own.motion", new TestMotion(5.0f), 1);
    AXResourceHandle* first = registerResource("first.motion", new TestMotion(9.0f), 1);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(first, nullptr);
    MotionResource* single = wrapMotionHandle(first);
    ASSERT_NE(single->getMotionData(), nullptr);
    EXPECT_EQ(single->getMotionData()->getLength(), 9.0f);
    // The child is now held twice, by its own wrapper and by the set's list, and each holder gives
    // up one reference.
    first->addRef();
    set->children().push_back(first);
    MotionResource* resource = wrapMotionHandle(set);
    ASSERT_NE(resource->getMotionData(), nullptr);
    EXPECT_EQ(resource->getMotionData()->getLength(), 9.0f);
    resource->release();
    single->release();
}

TEST_F(MotionLoaderTest, OnDemandEntriesLoadWhenPlayedAndUnloadAsTemporary) {
    writeResource("Chr/walk.ambrix", container({{"walk", bytesOf("walking")}}));
    MotionController controller;
    MotionEntry walk = entry(2, "Chr/walk.ambrix", false);
    controller.addMotion(walk);
    EXPECT_EQ(controller.findEntryData(2, -1), nullptr);
    controller.play(2, 0.0f, 0.0f, -1.0f, true, 1.0f);
    // The length comes from the motion loaded by play: "walking" has seven bytes.
    EXPECT_EQ(controller.current().end, 7.0f);
    // The unloading below is thus shown for an entry whose flag is set.
    controller.findEntry(2, -1)->inUse = true;
    controller.unloadTemporary();
    EXPECT_EQ(controller.findEntryData(2, -1), nullptr);
    EXPECT_EQ(TestMotion::live.load(), 0);
}

TEST_F(MotionLoaderTest, MissingFilesAndFailedReadersLeaveTheEntryWithoutMotion) {
    writeResource("Chr/bad.ambrix", container({{"bad", bytesOf("FAIL")}}));
    MotionController controller;
    controller.addMotion(entry(3, "Chr/bad.ambrix", true));
    controller.addMotion(entry(4, "Chr/none.ambrix", true));
    // The file exists and was queued, so the entry keeps its resource even though the reader
    // returned no motion for "FAIL".
    EXPECT_NE(controller.findEntry(3, -1)->resource, nullptr);
    EXPECT_EQ(controller.findEntryData(3, -1), nullptr);
    EXPECT_EQ(controller.findEntry(4, -1)->resource, nullptr) << "a missing file is not queued";
    // Neither entry has a motion, yet both count as settled, so a failed load does not hold up
    // readiness.
    EXPECT_TRUE(controller.areMotionsReady());
    controller.play(3, 0.0f, 0.0f, -1.0f, true, 1.0f); // plays, with nothing to sample
    EXPECT_EQ(controller.currentMotionId(), 3);
}

// Built on the plain file system fixture because the test starts and ends the resource loader
// itself, twice.
class MotionLoaderInstallTest : public packtest::FileSystemTest {
protected:
    void TearDown() override {
        // The readers are a member of this fixture, so the pointer to them is withdrawn before
        // they are destroyed.
        setResourceReaders(nullptr);
        packtest::FileSystemTest::TearDown();
    }
    // Whether a preloaded entry of a new controller queues its file.
    static bool preloadQueues() {
        MotionController controller;
        MotionEntry walk;
        walk.id = 1;
        walk.name = "Chr/walk.ambrix";
        walk.preload = true;
        controller.addMotion(walk);
        // The file is present in both uses, so a null resource means that no motion loader took
        // the name.
        return controller.findEntry(1, -1)->resource != nullptr;
    }
    MotionReaders motionReaders;
};

TEST_F(MotionLoaderInstallTest, TheFrameworkInstallsTheLoaderWithTheResourceLoader) {
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(nerithcontainer::buildContainer({{"walk", bytesOf("walking")}}, 1, image, &error)) << error;
    writeFile("Data/x64/Chr/walk.ambrix", image);
    // Clears a loader left by earlier code, so that only the start below can have installed one.
    setMotionLoader(nullptr);
    AXSubsystems subsystems;
    subsystems.startResourceLoader(vxgl::getSystem()->getAllocator(), AXSubsystems::kResourceLoaderBasePriority,
                                   AXSubsystems::kResourceLoaderValue);
    setResourceReaders(&motionReaders);
    EXPECT_TRUE(preloadQueues()) << "the resource loader's start installs the motion loader";
    subsystems.endResourceLoader();
    // A resource loader started on its own afterwards gets no motion: the end took the loader away.
    ASSERT_TRUE(initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64));
    // Same readers and same file as in the first half, which leaves the motion loader as the
    // difference.
    setResourceReaders(&motionReaders);
    EXPECT_FALSE(preloadQueues());
    terminateResourceLoader();
    // This fixture does not reset the count, so it relies on earlier tests having left it at zero.
    EXPECT_EQ(TestMotion::live.load(), 0);
}

} // namespace
