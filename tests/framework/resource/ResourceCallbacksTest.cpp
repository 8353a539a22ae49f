// The shader loaders' packed argument block, and the default readers turning terrain files into
// terrains on the graphics device.
#include "HeapTestSupport.h"
#include "TerrainFileWriter.h"

#include "ambrix/resource/AXResourceReaders.h"
#include "ambrix/resource/ShaderArguments.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/terrain/Terrain.h"

#include "platform/display/GpuDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <set>

using namespace ambrix;

namespace {

// The items read back through the header, as the per-type creators read them (null when absent).
uint32_t slotField(const S_SHADER_ARGUMENTS& block, uint32_t shift) {
    // Each item's slot number is a three-bit field of the header, 0 to 7, where 0 means the item
    // is absent.
    return uint32_t(block.header >> shift) & 7;
}

// Slot numbers start at 1, so slot 3 is slots[2]. Zero and numbers past the block give null.
void* slotItem(const S_SHADER_ARGUMENTS& block, uint32_t slot) {
    return slot != 0 && slot < S_SHADER_ARGUMENTS::kSlots ? block.slots[slot - 1] : nullptr;
}

// The device has a bit instead of a slot number: it is packed first, so when present it is in slot
// 1.
void* shaderArgumentsDevice(const S_SHADER_ARGUMENTS& block) {
    return (block.header & S_SHADER_ARGUMENTS::kDeviceBit) != 0 ? block.slots[0] : nullptr;
}

void* shaderArgumentsFirstOption(const S_SHADER_ARGUMENTS& block) {
    return slotItem(block, slotField(block, S_SHADER_ARGUMENTS::kFirstOptionShift));
}

void* shaderArgumentsSecondOption(const S_SHADER_ARGUMENTS& block) {
    return slotItem(block, slotField(block, S_SHADER_ARGUMENTS::kSecondOptionShift));
}

vxgl::IMemoryAllocator* shaderArgumentsAllocator(const S_SHADER_ARGUMENTS& block) {
    void* item = slotItem(block, slotField(block, S_SHADER_ARGUMENTS::kAllocatorShift));
    return static_cast<vxgl::IMemoryAllocator*>(item);
}

// The list entries: from its first slot to the last used one.
uint32_t shaderArgumentsList(const S_SHADER_ARGUMENTS& block, void* const** entries) {
    // No count is stored; it follows from the size because the list is packed last. A block of 48
    // bytes has 6 units of 8 with the header, so a list starting at slot 3 has 6 - 3 = 3 entries,
    // from slots[2] on.
    const uint32_t first = slotField(block, S_SHADER_ARGUMENTS::kListShift);
    const uint32_t used = shaderArgumentsSize(block) / 8;
    if (first == 0 || used > S_SHADER_ARGUMENTS::kSlots || first >= used) {
        *entries = nullptr;
        return 0;
    }
    *entries = &block.slots[first - 1];
    return used - first;
}

// With every item given, the device takes slot 1, the first option 2, the allocator 3, the second
// option 4 and the three list entries 5 to 7: seven slots and the header make 64 bytes. Absent
// items take no slot and the later ones move up.
TEST(ShaderArgumentsTest, ItemsTakeSlotsInPackingOrder) {
    int device = 0, first = 0, second = 0, a = 0, b = 0, c = 0;
    // Only the address is compared; nothing is called through this pointer.
    auto* allocator = reinterpret_cast<vxgl::IMemoryAllocator*>(&c);
    void* list[3] = {&a, &b, &c};
    const struct {
        const char* what;
        void* device;
        void* first;
        uint32_t listCount;
        vxgl::IMemoryAllocator* allocator;
        bool flag;
        void* second;
        uint32_t size, allocatorSlot, listSlot, firstSlot, secondSlot;
    } cases[] = {
        {"device, first option, three entries", &device, &first, 3, nullptr, false, nullptr, 48, 0, 3, 2, 0},
        {"nothing at all", nullptr, nullptr, 0, nullptr, false, nullptr, 8, 0, 0, 0, 0},
        {"every item", &device, &first, 3, allocator, true, &second, 64, 3, 5, 2, 4},
        {"allocator and flag alone", nullptr, nullptr, 0, allocator, true, nullptr, 16, 1, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        S_SHADER_ARGUMENTS block;
        ASSERT_TRUE(packShaderArguments(&block, k.device, k.first, k.listCount, list, k.allocator, k.flag, k.second));
        EXPECT_EQ(shaderArgumentsSize(block), k.size);
        // The flag lives in the header and takes no slot: the case with allocator and flag is 16
        // bytes, the header and one item.
        EXPECT_EQ(shaderArgumentsFlag(block), k.flag);
        EXPECT_EQ((block.header & S_SHADER_ARGUMENTS::kDeviceBit) != 0, k.device != nullptr);
        // The shifts are written as plain numbers here, so a changed constant fails the test even
        // though the readers above would change along with it.
        EXPECT_EQ((block.header >> 12) & 7, k.allocatorSlot);
        EXPECT_EQ((block.header >> 18) & 7, k.listSlot);
        EXPECT_EQ((block.header >> 21) & 7, k.firstSlot);
        EXPECT_EQ((block.header >> 24) & 7, k.secondSlot);
        // What the per-type creators read back.
        EXPECT_EQ(shaderArgumentsDevice(block), k.device);
        EXPECT_EQ(shaderArgumentsFirstOption(block), k.first);
        EXPECT_EQ(shaderArgumentsSecondOption(block), k.second);
        EXPECT_EQ(shaderArgumentsAllocator(block), k.allocator);
        void* const* entries = nullptr;
        ASSERT_EQ(shaderArgumentsList(block, &entries), k.listCount);
        for (uint32_t i = 0; i < k.listCount; ++i)
            EXPECT_EQ(entries[i], list[i]);
    }
    S_SHADER_ARGUMENTS block;
    void* many[7] = {&a, &a, &a, &a, &a, &a, &a};
    EXPECT_FALSE(packShaderArguments(&block, &device, nullptr, 7, many, nullptr, false, nullptr))
        << "eight items do not fit seven slots";
    // A refused packing leaves an empty block of just the 8-byte header, not a partly filled one.
    EXPECT_EQ(shaderArgumentsSize(block), 8u);
    // A list count of 2 without a list is refused too.
    EXPECT_FALSE(packShaderArguments(&block, nullptr, nullptr, 2, nullptr, nullptr, false, nullptr));
}

// A C-heap allocator counting its live blocks (the device's dispatcher allocates from it too).
class CountingHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override {
        std::lock_guard guard(lock);
        // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
        // bytes at 16 become 112.
        void* block = std::aligned_alloc(size_t(alignment), size_t((size + alignment - 1) / alignment * alignment));
        live.insert(block);
        // Categories are kept after their blocks are freed, so a test can still ask about them
        // once everything has been released.
        categories.insert(tag.category);
        return block;
    }
    void free(void* pointer) override {
        std::lock_guard guard(lock);
        live.erase(pointer);
        std::free(pointer);
    }
    bool isThreadSafe() override { return true; }
    size_t liveCount() {
        std::lock_guard guard(lock);
        return live.size();
    }
    std::mutex lock;
    std::set<void*> live;
    std::set<int16_t> categories;
};

// A terrain comes out when the asked kind fits the file or is left to the file's magic, and
// nothing when they disagree. The heap count checks each outcome for blocks left behind.
TEST(TerrainReaderTest, TheDefaultReaderBuildsTerrainsOfTheAskedKind) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    // The display controls are shared by the whole process, so they are reset before use and again
    // at the end.
    platform::gpu::resetDisplayControls();
    platform::gpu::displayControls().noPacing = true;
    CountingHeap heap;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &heap);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    // The device keeps blocks of its own, so this count is taken once it is running and serves as
    // the baseline for the terrains.
    const size_t deviceBlocks = heap.liveCount();
    AXResourceReaders readers;
    const std::vector<uint8_t> blendMap = terrainfile::writeTerrainFile(terrainfile::gridTerrain(2));
    const std::vector<uint8_t> cover = terrainfile::writeTerrainFile(terrainfile::gridTerrain(2, 64.0f, true));
    const struct {
        const std::vector<uint8_t>* file;
        int32_t kind;
        // A type id of -1 stands for no terrain, as in the last two cases, where each file is
        // asked for as the other kind.
        int32_t typeId;
    } cases[] = {
        {&blendMap, AXResourceReaders::kTerrainByMagic, 549}, {&cover, AXResourceReaders::kTerrainByMagic, 3},
        {&blendMap, AXResourceReaders::kTerrainBlendMap, 549}, {&cover, AXResourceReaders::kTerrainCover, 3},
        {&cover, AXResourceReaders::kTerrainBlendMap, -1},     {&blendMap, AXResourceReaders::kTerrainCover, -1},
    };
    for (const auto& c : cases) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(c.file->data(), 0, c.file->size());
        vxgl::CResource* made = readers.readTerrain(&stream, 0, &heap, c.kind);
        auto* terrain = dynamic_cast<vxgl::CTerrain*>(made);
        EXPECT_EQ(terrain != nullptr ? terrain->getTypeId() : -1, c.typeId) << "kind " << c.kind;
        if (made != nullptr)
            made->release();
        // In the mismatched cases too, whatever the reader took from the heap must have been given
        // back.
        EXPECT_EQ(heap.liveCount(), deviceBlocks) << "kind " << c.kind;
    }
    // The terrains are gone by now, but the set of categories remembers them; count on a set is 0
    // or 1.
    EXPECT_EQ(heap.categories.count(21), 1u) << "terrain blocks carry the terrain category";
    device->release();
    // The reader gets no device as an argument and finds it through this global, so clearing it is
    // what makes the next call fail. The same file gave a terrain of type 549 before.
    vxgl::setGraphicsDevice(nullptr);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(blendMap.data(), 0, blendMap.size());
    EXPECT_EQ(readers.readTerrain(&stream, 0, &heap, AXResourceReaders::kTerrainByMagic), nullptr)
        << "no device, no terrain";
    platform::gpu::resetDisplayControls();
}

} // namespace
