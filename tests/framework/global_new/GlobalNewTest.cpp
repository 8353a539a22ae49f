// Tests of the replaced global operator new and delete. main() takes a block before the heaps
// exist, then binds the heaps for the rest of the process and runs the tests. A test that uses
// up that block or retires the heap does so in a fresh run of the program (FreshProcess.h), so
// the tests pass in any order and repeated.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ContainerWriter.h"
#include "GzBlockWriter.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ContainerFiles.h"
#include "ambrix/resource/ResourceLoader.h"
#include "DumpingSwapChain.h"
#include "FreshProcess.h"
#include "platform/system/Library.h"
#include "vxgl/system/System.h"

namespace {

int* g_blockFromBeforeTheHeaps = nullptr;

constexpr ambrix::FrameworkHeapSizes kHeapSizes = {1 << 20, 1 << 20, 16 << 20, 1 << 19, 1 << 19, 1 << 19};

#if defined(NERITH_SYSTEM_HEAPS)
#define SKIP_WITH_SYSTEM_HEAPS() GTEST_SKIP() << "operator new keeps the system allocator in these builds"
#else
#define SKIP_WITH_SYSTEM_HEAPS() (void)0
#endif

} // namespace

TEST(GlobalNew, BeforeTheHeapsNewUsedTheSystemAllocatorAndDeleteStillFreesThere) {
    nerith_test::expectInAFreshProcess([] {
        ASSERT_NE(g_blockFromBeforeTheHeaps, nullptr);
        EXPECT_FALSE(isInDefaultHeap(g_blockFromBeforeTheHeaps));
        EXPECT_EQ(*g_blockFromBeforeTheHeaps, 17);
        vxgl::IMemoryAllocator* user = getHeapByKind(ambrix::HEAP_KIND_USER);
        const int64_t blocks = user->getUsedBlockCount();
        delete g_blockFromBeforeTheHeaps;
        g_blockFromBeforeTheHeaps = nullptr;
        EXPECT_EQ(user->getUsedBlockCount(), blocks) << "the old block did not go to the heap";
    });
}

TEST(GlobalNew, AfterTheHeapsNewAllocatesFromTheUserHeapWithRawCategory) {
    SKIP_WITH_SYSTEM_HEAPS();
    vxgl::IMemoryAllocator* user = getHeapByKind(ambrix::HEAP_KIND_USER);
    const int64_t blocks = user->getUsedBlockCount();

    auto* value = new int(5);
    EXPECT_TRUE(isInDefaultHeap(value));
    EXPECT_EQ(user->getAllocTag(value)->category, vxgl::ALLOC_CATEGORY_RAW);
    auto* array = new double[10];
    EXPECT_TRUE(isInDefaultHeap(array));
    EXPECT_EQ(user->getUsedBlockCount(), blocks + 2);
    delete value;
    delete[] array;
    EXPECT_EQ(user->getUsedBlockCount(), blocks);

    std::vector<std::string> strings(100, std::string(100, 'x'));
    EXPECT_TRUE(isInDefaultHeap(strings.data()));
}

TEST(GlobalNew, OverAlignedNewHonoursTheAlignment) {
    struct alignas(128) Wide {
        char bytes[128];
    };
    auto wide = std::make_unique<Wide>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide.get()) % 128, 0u);
}

TEST(GlobalNew, UserHeapPlacementAllocatesFromHeapKindThree) {
    SKIP_WITH_SYSTEM_HEAPS();
    auto* value = new (kUserHeap) int(9);
    EXPECT_TRUE(isInDefaultHeap(value));
    EXPECT_EQ(*value, 9);
    delete value;
}

TEST(GlobalNew, NothrowNewAnswersNullWhenTheHeapIsExhausted) {
    SKIP_WITH_SYSTEM_HEAPS();
    void* huge = ::operator new(size_t(1) << 30, std::nothrow);
    EXPECT_EQ(huge, nullptr);
}

// A library loaded while the heaps are bound builds its static objects as it loads, and they are
// destroyed at exit, after the heaps' memory is gone: they come from the system allocator, and
// new goes back to the heap once the load is over.
TEST(GlobalNew, StaticObjectsOfALibraryLoadedAtRunTimeComeFromTheSystemAllocator) {
    SKIP_WITH_SYSTEM_HEAPS();
    void* const library = platform::LoadLibraryA(NERITH_TEST_STATIC_LIBRARY);
    ASSERT_NE(library, nullptr);
    const int* (*numbers)() = nullptr;
    ASSERT_TRUE(platform::GetProcAddress(library, "nerith_test_static_numbers", numbers));
    EXPECT_FALSE(isInDefaultHeap(numbers()));
    EXPECT_EQ(numbers()[63], 7);
    auto* after = new int(2);
    EXPECT_TRUE(isInDefaultHeap(after));
    delete after;
}

TEST(GlobalNewDeathTest, ThrowingNewEndsTheProcessWithAClearMessageInsteadOfAnsweringNull) {
    SKIP_WITH_SYSTEM_HEAPS();
    // Kept in a volatile so the compiler cannot drop the unused allocation, as it may for ::operator new.
    EXPECT_DEATH({ [[maybe_unused]] void* volatile p = ::operator new(size_t(1) << 30); }, "out of memory");
}

// The heap is retired for the rest of the process, so the process is one of its own.
TEST(GlobalNew, AfterTheHeapIsRetiredNewUsesTheSystemAgainAndOldBlocksAreLeftAlone) {
    SKIP_WITH_SYSTEM_HEAPS();
    nerith_test::expectInAFreshProcess([] {
        auto* fromHeap = new int(3);
        ASSERT_TRUE(isInDefaultHeap(fromHeap));
        retireDefaultHeap();
        EXPECT_EQ(getDefaultHeap(), nullptr);
        auto* fromSystem = new int(4);
        EXPECT_FALSE(isInDefaultHeap(fromSystem));
        delete fromSystem;
        delete fromHeap; // must neither reach a heap object nor the system allocator
    });
}

// A process-wide record that keeps a container must not be left holding a block of the User heap
// after its owner's shut-down: the heap's memory is gone by the time the record is destroyed at
// exit. The resource loader's request queues see every request of the run pass through them.
TEST(GlobalNew, TheResourceLoaderGivesBackItsQueuesAtShutDown) {
    SKIP_WITH_SYSTEM_HEAPS();
    vxgl::IMemoryAllocator* user = getHeapByKind(ambrix::HEAP_KIND_USER);
    const int64_t blocks = user->getUsedBlockCount();
    ASSERT_TRUE(ambrix::initResourceLoader(nullptr, 5, 64));
    auto create = [](vxgl::IInputStream*, ambrix::AXResourceHandle*, uint32_t, const void*) -> vxgl::CResource* {
        return nullptr;
    };
    // More requests than one block of a queue holds, one at a time (none of the files exists).
    for (int i = 0; i < 200; ++i) {
        const std::string name = "missing" + std::to_string(i) + ".bin";
        ambrix::AXResourceHandle* entry = ambrix::requestResource(name.c_str(), 0, create, nullptr, 0);
        ASSERT_NE(entry, nullptr) << i;
        ambrix::waitLoadChannel(0);
        entry->release();
    }
    ambrix::terminateResourceLoader();
    // A joined thread lets go of its own record just after it is seen to end.
    for (int i = 0; i < 100 && user->getUsedBlockCount() != blocks; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(user->getUsedBlockCount(), blocks);
}

// Takes blocks of operator new until the User heap has none as large as 150,000 bytes left;
// false when operator new does not serve from the User heap, which blocks would never fill.
bool fillUserHeap(std::vector<std::unique_ptr<char[]>>& held) {
    vxgl::IMemoryAllocator* user = getHeapByKind(ambrix::HEAP_KIND_USER);
    if (user == nullptr || getDefaultHeap() != user)
        return false;
    const uint64_t most = user->getTotalSize() / 100000 + 1;
    while (user->getLargestFreeSize() > 150000 && held.size() < most)
        held.push_back(std::make_unique<char[]>(100000));
    return user->getLargestFreeSize() <= 150000;
}

// A packed container of one section of noise, which compresses to about its own size.
std::vector<uint8_t> packedNoiseContainer(size_t bytes) {
    std::vector<uint8_t> noise(bytes);
    uint32_t state = 99;
    for (uint8_t& b : noise)
        b = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    std::vector<uint8_t> image;
    std::vector<uint8_t> packed;
    if (!nerithcontainer::buildContainer({{"head", {'h'}}, {"body", noise}}, 1, image) ||
        !gzblock::writeUnpackableContainer(packed, image.data(), image.size()))
        packed.clear();
    return packed;
}

// A packed container needs room for what its blocks inflate to, outside operator new's heap, and
// room in the User heap for its sections: 200,000 bytes of noise (48 times their packed length is
// 9.6 MB, which the 16 MiB User heap cannot hold twice over) unpack whole, the sections in the User
// heap; sections the User heap has no room for refuse the container instead of ending the process.
TEST(GlobalNew, PackedContainersNeedRoomInTheUserHeapOnlyForTheirSections) {
    SKIP_WITH_SYSTEM_HEAPS();
    const std::vector<uint8_t> packed = packedNoiseContainer(200000);
    ASSERT_FALSE(packed.empty());
    {
        std::vector<ambrix::UnpackedSection> out;
        ASSERT_TRUE(ambrix::unpackContainer(packed.data(), packed.size(), true, out));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[1].data.size(), 200000u);
        EXPECT_TRUE(isInDefaultHeap(out[1].data.data()));
    }
    std::vector<std::unique_ptr<char[]>> held;
    ASSERT_TRUE(fillUserHeap(held));
    std::vector<ambrix::UnpackedSection> out;
    EXPECT_FALSE(ambrix::unpackContainer(packed.data(), packed.size(), true, out));
    EXPECT_TRUE(out.empty());
}

// The back buffer's dump is read back outside operator new's heap: a long run leaves the User heap
// with no free block as large as a frame, and the dump of a chosen present still writes its file
// (it ended the process when the read-back frame came from the heap).
TEST(GlobalNew, ADumpedBackBufferIsReadBackOutsideTheHeap) {
    SKIP_WITH_SYSTEM_HEAPS();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("nerith-dump-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        nerith_test::DumpingSwapChain made(folder.string(), "1", 640, 480);
        ASSERT_TRUE(made.made());
        vxgl::IMemoryAllocator* user = getHeapByKind(ambrix::HEAP_KIND_USER);
        std::vector<std::unique_ptr<char[]>> held;
        ASSERT_TRUE(fillUserHeap(held));
        ASSERT_LT(user->getLargestFreeSize(), uint64_t(640) * 480 * 4);
        made.chain()->Present(0, 0);
        EXPECT_TRUE(std::filesystem::exists(folder / "frame-000001.png"));
    }
    std::filesystem::remove_all(folder);
}

int main(int argc, char** argv) {
    g_blockFromBeforeTheHeaps = new int(17);

    static void* engineBlock = std::malloc(4 << 20);
    if (vxgl::createSystem(engineBlock, 4 << 20, nullptr) == nullptr || !ambrix::createFrameworkHeaps())
        return 1;
    ambrix::allocateHeapMemory(kHeapSizes);

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
