// The default reader table's motion hook: both formats by their magic, and the counts the run's
// summary prints.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ambrix/resource/AXResourceReaders.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/MotionData.h"
#include "vxgl/model/MotionData2.h"

namespace {

vxgl::CResource* readThroughDefaultTable(const std::vector<uint8_t>& bytes, vxgl::IMemoryAllocator* allocator) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    ambrix::AXResourceReaders readers;
    return readers.readMotion(&stream, allocator);
}

TEST(MotionReaderTest, BothFormatsAreReadAndCounted) {
    std::vector<uint8_t> memory(1u << 20);
    vxgl::CMemoryAllocator heap;
    heap.init(memory.data(), memory.size(), 4, 4, 16);
    // An in-memory motion's image is a motion file; a packed file of no bones is its 32-byte head.
    const vxgl::CMotionData inMemory(1.0f, {{0, {}}});
    const std::vector<uint8_t> curves(inMemory.getData(), inMemory.getData() + inMemory.getDataSize());
    std::vector<uint8_t> packed(32, 0);
    std::memcpy(packed.data(), "_A2G0400", 8);
    std::vector<uint8_t> broken = curves;
    broken.resize(40);

    const ambrix::MotionReadCounts before = ambrix::getMotionReadCounts();
    vxgl::CResource* a = readThroughDefaultTable(curves, &heap);
    vxgl::CResource* b = readThroughDefaultTable(packed, &heap);
    EXPECT_NE(dynamic_cast<vxgl::CMotionData*>(a), nullptr);
    EXPECT_NE(dynamic_cast<vxgl::CMotionData2*>(b), nullptr);
    EXPECT_EQ(readThroughDefaultTable(broken, &heap), nullptr);
    const ambrix::MotionReadCounts after = ambrix::getMotionReadCounts();
    EXPECT_EQ(after.curves - before.curves, 1u);
    EXPECT_EQ(after.packed - before.packed, 1u);
    EXPECT_EQ(after.refused - before.refused, 1u);
    if (a != nullptr)
        a->release();
    if (b != nullptr)
        b->release();
    EXPECT_EQ(heap.getUsedBlockCount(), 0);
}

} // namespace
