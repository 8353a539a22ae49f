// The graphics device's resources: buffer creation and the lock protocol of index streams and
// general buffers (direct maps against staging copies by mode and usage, what unlock copies back,
// refused locks, index ranges, the creators' refusals) and the release queue; nothing is left
// alive after.
#include "Dx11TestSupport.h"

#include "vxgl/dx11/GraphicsDevice.h"

#include "platform/GpuDisplay.h"

#include <numeric>

namespace {

using dx11test::CountingAllocator;
using platform::gpu::Call;

class DeviceResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_baseline = platform::gpu::liveObjectsTotal();
        m_device = vxgl::createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_test = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
    }

    void TearDown() override {
        for (const std::string& message : m_test->validationErrors())
            ADD_FAILURE() << "validation: " << message;
        m_test.reset();
        m_device->release();
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        platform::gpu::resetDisplayControls();
    }

    std::vector<uint8_t> gpuBytes(platform::gpu::Buffer* buffer) { return m_test->subresourceBytes(buffer, 0); }

    static std::vector<uint8_t> sequence(size_t count, uint8_t first) {
        std::vector<uint8_t> bytes(count);
        std::iota(bytes.begin(), bytes.end(), first);
        return bytes;
    }

    int64_t m_baseline = 0;
    CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_test;
};

TEST_F(DeviceResourcesTest, ModesDecideWhatUnlockWritesBack) {
    struct Case {
        int32_t mode;
        bool writesBack;
        bool copiesIn;
    };
    for (const Case c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, true}, Case{3, true, false}}) {
        const std::vector<uint8_t> initial = sequence(64, 1);
        vxgl::CDX11Buffer* buffer = m_device->createRawBuffer(initial.data(), 64, 0, 0, false);
        ASSERT_NE(buffer, nullptr);
        m_test->clearCalls();
        void* memory = nullptr;
        ASSERT_EQ(buffer->lock(&memory, c.mode), 64u) << c.mode;
        ASSERT_NE(memory, nullptr);
        EXPECT_NE(buffer->getLockState().staging, nullptr) << "default usage goes through a staging copy";
        EXPECT_EQ(m_test->countCalls(Call::CopyResource), c.copiesIn ? 1 : 0) << c.mode;
        if (c.copiesIn)
            EXPECT_EQ(static_cast<uint8_t*>(memory)[5], 6) << "old content copied in, mode " << c.mode;
        std::memset(memory, 0xAB, 64);
        buffer->unlock();
        EXPECT_EQ(buffer->getLockState().length, 0u);
        EXPECT_EQ(gpuBytes(buffer->getBuffer()), c.writesBack ? std::vector<uint8_t>(64, 0xAB) : initial) << c.mode;
        buffer->release();
    }
}

TEST_F(DeviceResourcesTest, DynamicStreamsMapWholeDiscardsDirectlyAndCopyPartialRanges) {
    const std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5, 6, 7};
    vxgl::CDX11IndexStream* stream = m_device->createIndexStream(indices.data(), 16, 1, 1);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->isDynamic());
    EXPECT_EQ(stream->getIndexCount(), 8u);
    const int64_t buffersBefore = m_test->countCalls(Call::CreateBuffer);
    void* memory = nullptr;
    stream->lock(&memory, vxgl::GPU_LOCK_DISCARD);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(stream->getLockState().staging, nullptr);
    EXPECT_EQ(m_test->countCalls(Call::CreateBuffer), buffersBefore) << "no staging copy";
    std::memcpy(memory, indices.data(), 16);
    stream->unlock();

    // Half the stream in mode 3: a staging copy with the old content, only that half written back.
    stream->lockRange(&memory, vxgl::GPU_LOCK_DISCARD, 8, 8);
    ASSERT_NE(memory, nullptr);
    EXPECT_NE(stream->getLockState().staging, nullptr);
    EXPECT_EQ(static_cast<uint16_t*>(memory)[0], 4) << "copied in";
    static_cast<uint16_t*>(memory)[0] = 40;
    stream->unlock();
    const std::vector<uint8_t> held = gpuBytes(stream->getBuffer());
    EXPECT_EQ(held[8], 40);
    EXPECT_EQ(held[0], 0);
    EXPECT_EQ(held[2], 1);
    stream->release();
}

TEST_F(DeviceResourcesTest, StagingBuffersLockedWholeAreMappedThemselves) {
    vxgl::CDX11Buffer* buffer = m_device->createStructuredBuffer(nullptr, 64, 16, 3, 0);
    ASSERT_NE(buffer, nullptr);
    const int64_t buffersBefore = m_test->countCalls(Call::CreateBuffer);
    void* memory = nullptr;
    EXPECT_EQ(buffer->lock(&memory, vxgl::GPU_LOCK_READ_WRITE), 64u);
    EXPECT_NE(memory, nullptr);
    EXPECT_EQ(buffer->getLockState().staging, nullptr);
    EXPECT_EQ(m_test->countCalls(Call::CreateBuffer), buffersBefore);
    std::memset(memory, 7, 64);
    buffer->unlock();
    EXPECT_EQ(gpuBytes(buffer->getBuffer()), std::vector<uint8_t>(64, 7));
    buffer->release();
}

TEST_F(DeviceResourcesTest, RefusedLocksHandOutNothing) {
    vxgl::CDX11Buffer* buffer = m_device->createRawBuffer(nullptr, 64, 0, 0, false);
    ASSERT_NE(buffer, nullptr);
    struct Case {
        const char* name;
        int32_t mode;
        uint64_t offset, length;
    };
    const Case cases[] = {
        {"offset with length 0", 1, 16, 0},
        {"range past the end", 1, 32, 40},
        {"offset past the end", 1, 80, 4},
        {"unknown mode", 7, 0, 0},
        {"negative mode", -1, 0, 0},
    };
    for (const Case& c : cases) {
        void* memory = reinterpret_cast<void*>(1);
        EXPECT_EQ(buffer->lockRange(&memory, c.mode, c.offset, c.length), 0u) << c.name;
        EXPECT_EQ(memory, nullptr) << c.name;
        EXPECT_EQ(buffer->getLockState().length, 0u) << c.name;
    }
    m_test->failNext(Call::CreateBuffer);
    void* memory = nullptr;
    EXPECT_EQ(buffer->lock(&memory, 1), 0u);
    EXPECT_EQ(buffer->getLockState().staging, nullptr);
    m_test->failNext(Call::Map);
    EXPECT_EQ(buffer->lock(&memory, 1), 0u);
    EXPECT_EQ(buffer->getLockState().staging, nullptr) << "the staging copy of a failed map is released";
    // A second lock while locked is refused; the first stays.
    ASSERT_EQ(buffer->lock(&memory, 1), 64u);
    void* second = nullptr;
    EXPECT_EQ(buffer->lockRange(&second, 1, 0, 8), 0u);
    EXPECT_EQ(second, nullptr);
    buffer->unlock();
    buffer->unlock(); // unlocked: nothing happens
    buffer->release();
}

TEST_F(DeviceResourcesTest, IndexRangesAndRepeatCounts) {
    const uint16_t narrow[] = {7, 3, 9};
    vxgl::CDX11IndexStream* stream = m_device->createIndexStream(narrow, sizeof narrow, 1, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getRangeStamp(), 1);
    ASSERT_TRUE(stream->computeIndexRange(5));
    EXPECT_EQ(stream->getRangeStamp(), 5);
    EXPECT_EQ(stream->getSmallestIndex(), 3u);
    EXPECT_EQ(stream->getVertexSpan(), 7u);
    EXPECT_EQ(stream->getMaxRepeatCount(), 1431655765u);
    EXPECT_EQ(stream->getLockState().length, 0u) << "unlocked after the scan";
    stream->release();

    const uint32_t wide[] = {100000, 99999, 100002, 100001};
    stream = m_device->createIndexStream(wide, sizeof wide, 2, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getBytesPerIndex(), 4u);
    m_test->failNext(Call::Map);
    EXPECT_FALSE(stream->computeIndexRange(2));
    EXPECT_EQ(stream->getRangeStamp(), 1) << "nothing stored";
    ASSERT_TRUE(stream->computeIndexRange(2));
    EXPECT_EQ(stream->getSmallestIndex(), 99999u);
    EXPECT_EQ(stream->getVertexSpan(), 4u);
    stream->release();

    // An empty stream repeats nothing (no division by zero); the device makes no empty buffers.
    EXPECT_EQ(m_device->createIndexStream(nullptr, 0, 1, 0), nullptr);
    vxgl::CDX11IndexStream empty(nullptr, 57, 0);
    EXPECT_EQ(empty.getMaxRepeatCount(), 0u);
}

TEST_F(DeviceResourcesTest, CreatorsRefuseBadArgumentsWithoutMakingAnything) {
    const int64_t buffersBefore = m_test->countCalls(Call::CreateBuffer);
    EXPECT_EQ(m_device->createIndexStream(nullptr, 16, 0, 0), nullptr);
    EXPECT_EQ(m_device->createIndexStream(nullptr, 16, 3, 0), nullptr);
    EXPECT_EQ(m_device->createIndexStream(nullptr, 16, 1, 2), nullptr);
    EXPECT_EQ(m_device->createTypedBuffer(nullptr, 64, 39, 0, 0, false), nullptr);
    EXPECT_EQ(m_device->createTypedBuffer(nullptr, 64, 0, 4, 0, false), nullptr);
    EXPECT_EQ(m_device->createStructuredBuffer(nullptr, 64, 0, 0, 0), nullptr);
    EXPECT_EQ(m_test->countCalls(Call::CreateBuffer), buffersBefore);

    vxgl::CDX11Buffer* raw = m_device->createRawBuffer(
        nullptr, 1000, 0, platform::gpu::kBindShaderResource | platform::gpu::kBindUnorderedAccess, false);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->getShaderView()->desc().NumElements, 250u);
    EXPECT_EQ(raw->getUnorderedView()->desc().NumElements, 250u);
    EXPECT_EQ(raw->getBuffer()->GetDesc().MiscFlags, uint32_t(platform::gpu::kMiscBufferAllowRawViews));
    raw->release();
    vxgl::CDX11Buffer* typed = m_device->createTypedBuffer(nullptr, 96, 3, 2, platform::gpu::kBindShaderResource, true);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getShaderView()->desc().NumElements, 8u) << "96 bytes of 12-byte elements";
    EXPECT_EQ(typed->getUsage(), uint32_t(platform::gpu::kUsageDynamic));
    typed->release();

    // A failed view releases the buffer made before it.
    m_test->failNext(Call::CreateView);
    EXPECT_EQ(m_device->createStructuredBuffer(nullptr, 64, 16, 0, platform::gpu::kBindShaderResource), nullptr);
}

TEST_F(DeviceResourcesTest, ReleaseQueueUnlinksAtOnceAndDestroysAtPresent) {
    vxgl::CDX11TexContextMaster* master = m_device->createTexContextMaster(2, 0);
    ASSERT_NE(master, nullptr);
    const vxgl::S_VERTEX_ELEMENT elements[1] = {{0, 0, 3, 0, 0, 0}};
    vxgl::CDX11VertexDeclaration* declaration = m_device->getVertexDeclaration(elements, 1);
    ASSERT_NE(declaration, nullptr);
    const uint32_t declarations = m_device->getDeclarationCount();
    vxgl::CDX11Buffer* buffer = m_device->createRawBuffer(nullptr, 64, 0, 0, false);
    ASSERT_NE(buffer, nullptr);
    vxgl::CDX11Buffer* foreign = m_device->createRawBuffer(nullptr, 64, 0, 0, false);
    ASSERT_NE(foreign, nullptr);
    const int64_t objects = platform::gpu::liveObjectsTotal();

    m_device->releaseLater(vxgl::CDX11GraphicsDevice::RELEASE_TEXTURE_SET, master);
    m_device->releaseLater(vxgl::CDX11GraphicsDevice::RELEASE_VERTEX_DECLARATION, declaration);
    m_device->releaseLater(9, buffer);
    m_device->releaseLater(19, foreign); // past the last kind: dropped, not destroyed
    EXPECT_EQ(m_device->getTexContextMasterCount(), 0) << "unlinked at once";
    EXPECT_EQ(m_device->getDeclarationCount(), declarations - 1);
    EXPECT_EQ(m_device->getReleaseQueueLength(), 4u);
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), objects) << "nothing destroyed before present";

    m_device->beginFrame();
    m_device->endFrame();
    m_device->present();
    EXPECT_EQ(m_device->getReleaseQueueLength(), 0u);
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), objects - 1) << "the buffer went, the foreign one stayed";
    EXPECT_EQ(foreign->getRefCount(), 1);
    foreign->release();
}

} // namespace
