// The 2D primitive vertex buffer: the 28-byte vertex and its declaration, a buffer's CPU copy and
// device stream from creation to release, uploads of exactly the CPU copy (also after the stream
// refused some locks), failed creation leaving nothing behind, and the manager's shared
// declaration and statistics.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "HeapTestSupport.h"
#include "vxgl/VxglProbe.h"
#include "ambrix/layout/AXPrimBufferManager2D.h"
#include "TestTextures.h"
#include "vxgl/dx11/GraphicsDevice.h"

#include "platform/gpu/GpuTest.h"

using namespace ambrix;

namespace {

TEST(PrimVertex2D, LayoutColourBytesAndDeclaration) {
    EXPECT_EQ(offsetof(AXPrimVertex2D, position), 0u);
    EXPECT_EQ(offsetof(AXPrimVertex2D, color), 16u);
    EXPECT_EQ(offsetof(AXPrimVertex2D, texCoord), 20u);

    AXPrimVertex2D vertex{};
    // The first argument lands in the lowest byte of the colour word, so on a little-endian
    // machine the arguments 11, 22, 33, 44 lie in memory in call order while the word reads
    // 0x44332211.
    vertex.setColor(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(vertex.color, 0x44332211u);
    uint8_t bytes[sizeof vertex];
    std::memcpy(bytes, &vertex, sizeof vertex);
    EXPECT_EQ(std::vector<uint8_t>(bytes + 16, bytes + 20), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    vertex.setPosition(1.0f, 2.0f, 3.0f);
    // setPosition takes three coordinates and fills the fourth with 1 itself; the vertex started
    // zeroed, so the 1 can only come from there.
    EXPECT_EQ(vertex.position[3], 1.0f);

    struct Expected {
        uint16_t offset;
        uint8_t type;
        uint8_t usage;
    };
    // Each row is offset, type and usage. The offsets repeat the struct's own layout checked
    // above, so moving a field of AXPrimVertex2D means changing the declaration table with it.
    const Expected expected[] = {{0, 3, 0}, {16, 13, 10}, {20, 1, 5}};
    for (uint32_t i = 0; i < kPrimVertexElementCount2D; ++i) {
        const vxgl::S_VERTEX_ELEMENT& e = primVertexElements2D[i];
        EXPECT_EQ(e.stream, 0);
        EXPECT_EQ(e.offset, expected[i].offset);
        EXPECT_EQ(e.type, expected[i].type);
        EXPECT_EQ(e.usage, expected[i].usage);
        EXPECT_EQ(e.method, 0);
        EXPECT_EQ(e.usageIndex, 0);
    }
}

class Primitive2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(heaps.ok());
        ASSERT_NE(device.get(), nullptr);
        // The baseline is taken after the heaps and the device exist, so tests compare against it
        // and count only the blocks they caused.
        userBlocks = getHeapAllocationCount(HEAP_KIND_USER);
    }

    // A new GpuTest is made for every call, yet logging, call counts and pending failures set
    // through one are seen through the next, because they belong to the device and not to this
    // object.
    platform::gpu::GpuTest gpu() { return platform::gpu::GpuTest(device->getGpuDevice()); }
    std::vector<uint8_t> gpuBytes(vxgl::CDX11VertexStream* stream) {
        return gpu().subresourceBytes(stream->getBuffer(), 0);
    }

    std::vector<uint8_t> cpuBytes(AXPrimVertexBuffer2D& buffer) {
        const auto* p = reinterpret_cast<const uint8_t*>(buffer.getVertices());
        return std::vector<uint8_t>(p, p + buffer.getVertexCount() * sizeof(AXPrimVertex2D));
    }

    // Members are destroyed in reverse order, so the device goes while the heaps still exist. Keep
    // heaps declared first.
    testsupport::SmallFrameworkHeaps heaps;
    testsupport::TestGraphicsDevice device;
    int64_t userBlocks = 0;
};

TEST_F(Primitive2DTest, CreateMakesZeroedCopiesOfTheSameSize) {
    AXPrimVertexBuffer2D buffer;
    EXPECT_EQ(buffer.getVertexCount(), 0u);
    EXPECT_EQ(buffer.getVertices(), nullptr);
    ASSERT_TRUE(buffer.create(4));
    EXPECT_EQ(buffer.getFirstVertex(), 0u);
    EXPECT_EQ(buffer.getVertexCount(), 4u);
    // 4 vertices of 28 bytes make 112 zero bytes.
    EXPECT_EQ(cpuBytes(buffer), std::vector<uint8_t>(112, 0));
    ASSERT_NE(buffer.getGpuStream(), nullptr);
    EXPECT_EQ(buffer.getGpuStream()->getSize(), 112u);
    EXPECT_TRUE(buffer.getGpuStream()->isDynamic());
    // Creation adds one block to the User heap although there are two copies of the vertices.
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), userBlocks + 1);
    // Writers stay inside the buffer.
    EXPECT_EQ(buffer.getVertex(3), buffer.getVertices() + 3);
    // Index 3 is the last of four; the index equal to the count already answers null, so callers
    // must check the result when the index may be out of range.
    EXPECT_EQ(buffer.getVertex(4), nullptr);
}

TEST_F(Primitive2DTest, UploadCopiesExactlyTheCpuCopyAndRetriesRefusedLocks) {
    AXPrimVertexBuffer2D buffer;
    ASSERT_TRUE(buffer.create(3));
    for (uint32_t i = 0; i < 3; ++i) {
        AXPrimVertex2D* v = buffer.getVertex(i);
        v->setPosition(float(i), float(i) * 2.0f, 0.5f);
        v->setColor(uint8_t(i), 0x80, 0xFF, 0x10);
        v->setTexCoord(0.25f * float(i), 1.0f);
    }
    vxgl::CDX11VertexStream* stream = buffer.getGpuStream();
    // Nothing reaches the stream before an upload.
    EXPECT_EQ(gpuBytes(stream), std::vector<uint8_t>(84, 0));
    gpu().setLogging(true);
    // Clearing the log here keeps calls made during setup and creation out of the counts below.
    gpu().clearCalls();
    gpu().failNext(platform::gpu::Call::Map, 3);
    EXPECT_TRUE(buffer.upload());
    // Three refused attempts and the one that succeeds make 4 Map calls. Only the successful one
    // may be paired with an Unmap, hence the count of 1 below.
    EXPECT_EQ(gpu().countCalls(platform::gpu::Call::Map), 4);
    EXPECT_EQ(gpu().countCalls(platform::gpu::Call::Unmap), 1);
    EXPECT_FALSE(stream->isLocked());
    EXPECT_EQ(gpuBytes(stream), cpuBytes(buffer));

    // The whole copy goes again, whatever changed.
    buffer.getVertex(1)->setColor(1, 2, 3, 4);
    buffer.upload();
    EXPECT_EQ(gpuBytes(stream), cpuBytes(buffer));
    // The log was not cleared since the first upload, so this is 4 + 1. The reads through gpuBytes
    // in between add no Map calls.
    EXPECT_EQ(gpu().countCalls(platform::gpu::Call::Map), 5);

    // A stream that never locks: the upload gives up after its attempts and copies nothing.
    const std::vector<uint8_t> before = gpuBytes(stream);
    // The CPU copy is changed after the snapshot, so a partial or late copy would show up as a
    // difference from it.
    buffer.getVertex(2)->setColor(9, 9, 9, 9);
    gpu().clearCalls();
    gpu().failNext(platform::gpu::Call::Map, 1000);
    EXPECT_FALSE(buffer.upload());
    // 1000 pending refusals outlast the attempts, so the number of Map calls is the limit itself.
    EXPECT_EQ(gpu().countCalls(platform::gpu::Call::Map), int(AXPrimVertexBuffer2D::kLockAttempts));
    EXPECT_EQ(gpu().countCalls(platform::gpu::Call::Unmap), 0);
    // Drops the refusals still pending, which would otherwise hit later Map calls on this device.
    gpu().failNext(platform::gpu::Call::Map, 0);
    EXPECT_EQ(gpuBytes(stream), before);
    gpu().setLogging(false);
}

TEST_F(Primitive2DTest, ReleaseFreesBothCopiesOnceAndChangesNothingAfterwards) {
    AXPrimVertexBuffer2D buffer;
    buffer.release(); // never created
    EXPECT_EQ(buffer.getVertexCount(), 0u);
    ASSERT_TRUE(buffer.create(2));
    vxgl::CDX11VertexStream* stream = buffer.getGpuStream();
    // With this extra reference the count is 2 before the release and 1 after it, and the stream
    // stays alive to be asked.
    stream->addRef(); // watch the buffer's reference go
    buffer.release();
    EXPECT_EQ(stream->getRefCount(), 1);
    EXPECT_EQ(buffer.getGpuStream(), nullptr);
    EXPECT_EQ(buffer.getVertices(), nullptr);
    EXPECT_EQ(buffer.getVertexCount(), 0u);
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), userBlocks);
    buffer.release();
    // A second release must not touch the count: dropping it again would destroy the stream under
    // the test's own reference.
    EXPECT_EQ(stream->getRefCount(), 1);
    stream->release();
    // An empty buffer uploads nothing.
    buffer.upload();
}

TEST_F(Primitive2DTest, AFailedCreationLeavesTheBufferEmpty) {
    AXPrimVertexBuffer2D buffer;
    gpu().failNext(platform::gpu::Call::CreateBuffer);
    EXPECT_FALSE(buffer.create(4));
    EXPECT_EQ(buffer.getVertexCount(), 0u);
    EXPECT_EQ(buffer.getVertices(), nullptr);
    // A CPU block taken before the stream failed has to be given back, or the count would stay one
    // above the baseline.
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), userBlocks);

    // More vertices than the User heap holds.
    EXPECT_FALSE(buffer.create(1u << 20));
    EXPECT_EQ(buffer.getVertexCount(), 0u);
    EXPECT_EQ(buffer.getGpuStream(), nullptr);
    // A count whose byte size does not fit a stream.
    EXPECT_FALSE(buffer.create(0x10000000u));
    EXPECT_EQ(buffer.getVertexCount(), 0u);
    // Failures leave no state that blocks a later attempt on the same object.
    EXPECT_TRUE(buffer.create(1));
}

TEST_F(Primitive2DTest, ManagersShareOneDeclarationAndServeBuffers) {
    ASSERT_TRUE(init2DDrawing());
    AXPrimBufferManager2D* manager = getPrimBufferManager2D();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), userBlocks + 1);
    vxgl::CDX11VertexDeclaration* declaration = manager->getVertexDeclaration();
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(declaration->getElementCount(), 3u);
    {
        // A second manager asks the device for the same elements and gets the same object with one
        // more reference. The inner scope ends its life, which brings the count back to 1.
        AXPrimBufferManager2D second;
        EXPECT_EQ(second.getVertexDeclaration(), declaration);
        EXPECT_EQ(declaration->getRefCount(), 2);
        EXPECT_EQ(VxglProbe::declarationCount(*device.get()), 1u);
    }
    EXPECT_EQ(declaration->getRefCount(), 1);
    EXPECT_EQ(manager->getCapacity(), 100000u);
    EXPECT_EQ(manager->getCounterA(), 0u);
    EXPECT_EQ(manager->getCounterDifference(), 0u);

    AXPrimVertexBuffer2D buffer;
    EXPECT_TRUE(manager->createBuffer(&buffer, 6));
    EXPECT_EQ(buffer.getVertexCount(), 6u);
    manager->releaseBuffer(&buffer);
    EXPECT_EQ(buffer.getVertexCount(), 0u);
    EXPECT_EQ(manager->getCounterA(), 0u);

    shutdown2DDrawing();
    EXPECT_EQ(getPrimBufferManager2D(), nullptr);
    // The manager held the last reference, so its end also removes the declaration from the
    // device's list.
    EXPECT_EQ(VxglProbe::declarationCount(*device.get()), 0u);
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), userBlocks);
}

TEST(GraphicsDeviceBuffers, DeclarationsAreSharedByContentAndBoundedInLength) {
    vxgl::CDX11GraphicsDevice device;
    // 33 is one above the accepted length. The same array then passes with 32, which shows that
    // the length and not the content was refused.
    std::vector<vxgl::S_VERTEX_ELEMENT> elements(33, vxgl::S_VERTEX_ELEMENT{0, 0, 1, 0, 0, 0});
    EXPECT_EQ(device.getVertexDeclaration(elements.data(), 33), nullptr);
    EXPECT_EQ(device.getVertexDeclaration(elements.data(), 0), nullptr);
    vxgl::CDX11VertexDeclaration* a = device.getVertexDeclaration(elements.data(), 32);
    // One changed offset among 32 elements is enough for a separate declaration, so the comparison
    // has to cover every element and not just the length or the first ones.
    elements[5].offset = 8;
    vxgl::CDX11VertexDeclaration* b = device.getVertexDeclaration(elements.data(), 32);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(VxglProbe::declarationCount(device), 2u);
    // Releasing the last reference takes the declaration off the device's list, 2 to 1, and leaves
    // the other one there.
    a->release();
    EXPECT_EQ(VxglProbe::declarationCount(device), 1u);
    b->release();

}

} // namespace
