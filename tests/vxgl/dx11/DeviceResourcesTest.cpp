// The graphics device's resources: buffer creation and the lock protocol of index streams and
// general buffers (direct maps against staging copies by mode and usage, what unlock copies back,
// refused locks, index ranges, the creators' refusals) and the release queue; nothing is left
// alive after.
#include "TestDevice.h"
#include "Dx11TestSupport.h"
#include "vxgl/VxglProbe.h"

#include "vxgl/dx11/GraphicsDevice.h"

#include "platform/display/GpuDisplay.h"

#include <functional>
#include <numeric>
#include <string>

namespace {

using dx11test::CountingAllocator;
using platform::gpu::Call;

// Every test has its own device and counting allocator. Objects a test creates must be released in
// its body, because TearDown compares the live counts with those from before.
class DeviceResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dx11test::openTestDevice(&m_allocator, &m_device, &m_baseline));
        m_test = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
    }

    // The order matters: the validation messages are read while the test access exists, that
    // access is dropped before the device it was built on, and the counts are taken last, once the
    // device has given up its own objects. A test that provokes a validation message on purpose
    // must clear it or it fails here.
    void TearDown() override {
        for (const std::string& message : m_test->validationErrors())
            ADD_FAILURE() << "validation: " << message;
        m_test.reset();
        m_device->release();
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        platform::gpu::resetDisplayControls();
    }

    // Reads the GPU content through the test access and not through a lock, so lock faults can't
    // hide in the comparison.
    std::vector<uint8_t> gpuBytes(platform::gpu::Buffer* buffer) { return m_test->subresourceBytes(buffer, 0); }

    // Counts up by one from first, so a byte tells its position: sequence(64, 1) holds 6 at offset
    // 5 and 64 at offset 63.
    static std::vector<uint8_t> sequence(size_t count, uint8_t first) {
        std::vector<uint8_t> bytes(count);
        std::iota(bytes.begin(), bytes.end(), first);
        return bytes;
    }

    int64_t m_baseline = 0;
    CountingAllocator m_allocator;
    // Reference counted: it ends with release(), not delete.
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_test;
};

// Mode 0 copies the old content in and discards what was written, mode 3 writes back without
// copying in, and modes 1 and 2 do both.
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
        // Forgets the calls made while creating the buffer, so the count below belongs to the
        // lock.
        m_test->clearCalls();
        void* memory = nullptr;
        // The return value is the number of bytes locked; 0 means that the lock was refused.
        ASSERT_EQ(buffer->lock(&memory, c.mode), 64u) << c.mode;
        ASSERT_NE(memory, nullptr);
        EXPECT_NE(buffer->getLockState().staging, nullptr) << "default usage goes through a staging copy";
        EXPECT_EQ(m_test->countCalls(Call::CopyResource), c.copiesIn ? 1 : 0) << c.mode;
        if (c.copiesIn) {
            EXPECT_EQ(static_cast<uint8_t*>(memory)[5], 6) << "old content copied in, mode " << c.mode;
        }
        // The whole range is overwritten in every mode. In mode 3 this is required, since nothing
        // was copied in and unlock writes all 64 bytes back.
        std::memset(memory, 0xAB, 64);
        buffer->unlock();
        // A length of 0 is how the lock state says unlocked.
        EXPECT_EQ(buffer->getLockState().length, 0u);
        EXPECT_EQ(gpuBytes(buffer->getBuffer()), c.writesBack ? std::vector<uint8_t>(64, 0xAB) : initial) << c.mode;
        buffer->release();
    }
}

// Discard may drop the old content only when the whole stream is locked. For a part of it, the
// bytes outside the range must survive, so the lock goes through a copy.
TEST_F(DeviceResourcesTest, DynamicStreamsMapWholeDiscardsDirectlyAndCopyPartialRanges) {
    const std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5, 6, 7};
    // 16 bytes of 16-bit indices, format 1, in usage 1, which is dynamic for streams.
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
    // After a discard the old content can't be relied on, so all eight indices are written again;
    // the partial lock below expects them.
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
    // Bytes 8, 0 and 2 are the low bytes of indices 4, 0 and 1: the first was changed, the others
    // were outside the locked half.
    EXPECT_EQ(held[8], 40);
    EXPECT_EQ(held[0], 0);
    EXPECT_EQ(held[2], 1);
    stream->release();
}

// Streams take usage 0 for default or 1 for dynamic. Bad arguments and a refused GPU buffer both
// end in null.
TEST_F(DeviceResourcesTest, VertexStreamsByUsageAndTheirLocks) {
    m_test->setLogging(true);
    EXPECT_EQ(m_device->createVertexStream(nullptr, 64, 2), nullptr) << "usage 2";
    EXPECT_EQ(m_device->createVertexStream(nullptr, 0, 1), nullptr) << "size 0";
    // Refuses one creation; the streams made below succeed again.
    m_test->failNext(Call::CreateBuffer);
    EXPECT_EQ(m_device->createVertexStream(nullptr, 64, 1), nullptr) << "refused buffer";

    const std::vector<uint8_t> initial = sequence(64, 1);
    vxgl::CDX11VertexStream* fixed = m_device->createVertexStream(initial.data(), 64, 0);
    vxgl::CDX11VertexStream* output = m_device->createStreamOutStream(nullptr, 64, 1);
    vxgl::CDX11VertexStream* stream = m_device->createVertexStream(initial.data(), 64, 1);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(output, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(fixed->isDynamic());
    EXPECT_TRUE(stream->isDynamic());
    EXPECT_EQ(stream->getBuffer()->GetDesc().BindFlags, uint32_t(platform::gpu::kBindVertexBuffer));
    // A stream-out stream can still be bound as vertices, so it has both bind flags.
    EXPECT_EQ(output->getBuffer()->GetDesc().BindFlags,
              uint32_t(platform::gpu::kBindVertexBuffer | platform::gpu::kBindStreamOutput));
    EXPECT_EQ(gpuBytes(fixed->getBuffer()), initial);

    // Whole in mode 3: the stream itself, mapped with discard.
    m_test->clearCalls();
    void* memory = nullptr;
    stream->lock(&memory, vxgl::GPU_LOCK_DISCARD);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(stream->getLockState().staging, nullptr);
    EXPECT_EQ(m_test->countCalls(Call::CreateBuffer), 0);
    // Exactly one map, and of the discard kind: the stream's own memory was handed out.
    ASSERT_EQ(m_test->countCalls(Call::Map), 1);
    for (const platform::gpu::CallRecord& call : m_test->calls())
        if (call.call == Call::Map) {
            EXPECT_EQ(call.a, platform::gpu::kMapWriteDiscard);
        }
    // Fills the stream with a known value that the half-range lock below should find and partly
    // keep.
    std::memset(memory, 0x11, 64);
    stream->unlock();
    EXPECT_EQ(m_test->countCalls(Call::CopySubresourceRegion), 0) << "unlock only unmaps";

    // The second half in mode 3 through a staging copy; only that half is written back.
    stream->lockRange(&memory, vxgl::GPU_LOCK_DISCARD, 32, 32);
    ASSERT_NE(memory, nullptr);
    EXPECT_NE(stream->getLockState().staging, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(memory)[0], 0x11) << "old content copied in";
    // Starts 32 bytes before the locked range on purpose, filling the whole staging copy. The
    // first half still holds 0x11 afterwards, which shows that unlock copies back the locked range
    // and not the entire copy.
    std::memset(static_cast<uint8_t*>(memory) - 32, 0x22, 64);
    stream->unlock();
    std::vector<uint8_t> expected(64, 0x11);
    std::fill(expected.begin() + 32, expected.end(), 0x22);
    EXPECT_EQ(gpuBytes(stream->getBuffer()), expected);

    // Mode 0 on a default stream reads through a staging copy and changes nothing.
    fixed->lock(&memory, vxgl::GPU_LOCK_READ);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(memory)[63], 64);
    // Written into the staging copy, which mode 0 doesn't copy back.
    static_cast<uint8_t*>(memory)[0] = 0xEE;
    fixed->unlock();
    EXPECT_EQ(gpuBytes(fixed->getBuffer()), initial);
    // Past the end: nothing is mapped.
    fixed->lockRange(&memory, vxgl::GPU_LOCK_WRITE, 48, 32);
    EXPECT_EQ(memory, nullptr);
    EXPECT_FALSE(fixed->isLocked());

    for (vxgl::CDX11VertexStream* made : {fixed, output, stream})
        made->release();
}

TEST_F(DeviceResourcesTest, StreamSetsAppendVerticesAndCopyOnlyTheWrittenRange) {
    m_test->setLogging(true);
    // A vertex takes 24 bytes. Copying it out avoids reading a struct through a byte pointer.
    auto vertexAt = [](const std::vector<uint8_t>& bytes, uint32_t index) {
        vxgl::S_STREAMSET_VERTEX vertex;
        std::memcpy(&vertex, bytes.data() + index * 24, 24);
        return vertex;
    };
    // Staging mode: three vertices at 0 copy bytes 0-71 and nothing else.
    vxgl::CDX112DStreamset* staged = m_device->create2DStreamset(7, 8, 0);
    ASSERT_NE(staged, nullptr);
    EXPECT_EQ(staged->getKind(), 7);
    EXPECT_EQ(staged->getStream()->getSize(), 8u * 24);
    EXPECT_FALSE(staged->getStream()->isDynamic());
    ASSERT_TRUE(staged->lock(0));
    // The refused second lock leaves the first in force; the vertices below still go in.
    EXPECT_FALSE(staged->lock(0)) << "already locked";
    for (int i = 0; i < 3; ++i)
        staged->addVertex(float(i), 2.0f, 0.5f, 0.25f, 0xFF0000FFu + uint32_t(i), 0.75f);
    // The end is one past the last vertex added, counted from the start of the set and not from
    // the locked vertex.
    EXPECT_EQ(staged->getEndVertex(), 3u);
    staged->unlock();
    // Both marks return to kNotLocked, so the range must be read before unlock.
    EXPECT_EQ(staged->getFirstVertex(), vxgl::CDX112DStreamset::kNotLocked);
    EXPECT_EQ(staged->getEndVertex(), vxgl::CDX112DStreamset::kNotLocked);
    std::vector<uint8_t> held = gpuBytes(staged->getStream()->getBuffer());
    EXPECT_EQ(vertexAt(held, 2).x, 2.0f);
    // The colour is 0xFF0000FF + 2, which carries into the next byte: 0xFF000101.
    EXPECT_EQ(vertexAt(held, 2).colour, 0xFF000101u);
    // The depth is the last argument of addVertex, after the colour.
    EXPECT_EQ(vertexAt(held, 1).z, 0.75f);
    EXPECT_EQ(vertexAt(held, 0).v, 0.25f);
    // The three vertices end at byte 3 * 24 = 72; the other five keep their zeros.
    EXPECT_EQ(std::vector<uint8_t>(held.begin() + 72, held.end()), std::vector<uint8_t>(5 * 24, 0));

    // Dynamic mode: discard at vertex 0, no-overwrite further on; earlier vertices stay.
    vxgl::CDX112DStreamset* mapped = m_device->create2DStreamset(0, 4, 1);
    ASSERT_NE(mapped, nullptr);
    m_test->clearCalls();
    // Starting at vertex 0 throws the old content away, so a set is refilled from the start before
    // more is appended.
    ASSERT_TRUE(mapped->lock(0));
    mapped->addVertex(1, 1, 0, 0, 1, 0);
    mapped->addVertex(2, 2, 0, 0, 2, 0);
    mapped->unlock();
    // Vertices 0 and 1 are in use already. No-overwrite keeps them, on the promise that this lock
    // writes from vertex 2 onwards.
    ASSERT_TRUE(mapped->lock(2));
    mapped->addVertex(3, 3, 0, 0, 3, 0);
    mapped->addVertex(4, 4, 0, 0, 4, 0);
    mapped->addVertex(5, 5, 0, 0, 5, 0); // past the capacity: dropped
    // The end stays at the capacity of 4, so the dropped vertex isn't counted as drawable.
    EXPECT_EQ(mapped->getEndVertex(), 4u);
    mapped->unlock();
    std::vector<int64_t> mapTypes;
    for (const platform::gpu::CallRecord& call : m_test->calls())
        if (call.call == Call::Map)
            mapTypes.push_back(call.a);
    EXPECT_EQ(mapTypes, (std::vector<int64_t>{platform::gpu::kMapWriteDiscard, platform::gpu::kMapWriteNoOverwrite}));
    held = gpuBytes(mapped->getStream()->getBuffer());
    // The x values 1 to 4 come from both locks, so the second map lost nothing of the first.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(vertexAt(held, i).x, float(i + 1)) << i;
    EXPECT_FALSE(mapped->lock(5)) << "first vertex past the capacity";

    // Refusals leave nothing behind.
    m_test->failNext(Call::Map);
    EXPECT_FALSE(staged->lock(0));
    EXPECT_FALSE(m_device->create2DStreamset(0, 4, 2) != nullptr);
    m_test->failNext(Call::CreateBuffer);
    EXPECT_EQ(m_device->create2DStreamset(0, 4, 1), nullptr);
    // 0x0AAAAAAB * 24 is 2^32 + 8. Taken in 32 bits it would wrap to 8 and make a buffer far too
    // small for its capacity.
    EXPECT_EQ(m_device->create2DStreamset(0, 0x0AAAAAABu, 1), nullptr) << "byte size past 32 bits";
    staged->release();
    mapped->release();
}

// With a format for both codes, the answer is whether a view of a trial texture can be made.
// Without one it is false at once, with no GPU call. Formats of different size, such as 0 as 3,
// reach the trial and are refused there.
TEST_F(DeviceResourcesTest, FormatReinterpretationIsAnsweredByTryingAView) {
    struct Case {
        int32_t code;
        int32_t other;
        bool answer;
        bool triesAView;
    };
    // Codes 0 and 2 are 32-bit, 3 is 64-bit; 14 and 200 have no formats.
    for (const Case c : {Case{0, 0, true, true}, Case{0, 2, true, true}, Case{0, 3, false, true},
                         Case{0, 14, false, false}, Case{200, 0, false, false}}) {
        SCOPED_TRACE(std::to_string(c.code) + " as " + std::to_string(c.other));
        // Taken per row, as the trial has to clean up both when the view is made and when it is
        // refused.
        const int64_t live = platform::gpu::liveResourceObjects();
        m_test->setLogging(true);
        m_test->clearCalls();
        EXPECT_EQ(m_device->canReinterpretFormat(c.code, c.other), c.answer);
        EXPECT_EQ(m_test->countCalls(Call::CreateView), c.triesAView ? 1 : 0);
        EXPECT_EQ(platform::gpu::liveResourceObjects(), live) << "the trial texture and view are released";
        // A refused view is what a debug layer reports.
        m_test->clearValidationErrors();
    }
}

TEST_F(DeviceResourcesTest, TextureBoundAsAnotherFormatRecordsItsReinterpretingView) {
    vxgl::CDX11Texture* texture = m_device->createTexture(8, 8, 1, 0, 0);
    ASSERT_NE(texture, nullptr);
    vxgl::S_TEXTURE_DATA& record = texture->getData();
    // Words 3 and 4 of the binding command are the low and high half of the view's address.
    auto viewOf = [](const std::vector<uint32_t>& words) {
        return reinterpret_cast<platform::gpu::View*>(uintptr_t(uint64_t(words[3]) | uint64_t(words[4]) << 32));
    };
    // Runs one binding and returns the words it added to the command stream; an empty result means
    // that nothing was recorded.
    auto record5 = [this](const std::function<void()>& bind) {
        const uint32_t* from = m_device->getCursor();
        bind();
        return std::vector<uint32_t>(from, static_cast<const uint32_t*>(m_device->getCursor()));
    };
    m_test->setLogging(true);

    // Its own format binds the main view.
    std::vector<uint32_t> words = record5([&] { m_device->setTextureAs(4, 2, &record, 0); });
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(viewOf(words), record.getSelectedView());

    // Another format: a view made once per format change, recorded with the texture's key.
    m_test->clearCalls();
    words = record5([&] { m_device->setTextureAs(4, 2, &record, 2); });
    ASSERT_EQ(words.size(), 5u);
    ASSERT_NE(record.reinterpretView, nullptr);
    EXPECT_EQ(record.reinterpretFormat, 2);
    EXPECT_EQ(viewOf(words), record.reinterpretView);
    // The key in words 1 and 2 is still the texture's own; the format change affects the view
    // alone.
    EXPECT_EQ(uint64_t(words[1]) | uint64_t(words[2]) << 32, record.samplerKey);
    EXPECT_EQ(record.reinterpretView->desc().Format, 41u);
    words = record5([&] { m_device->setTextureAs(4, 2, &record, 2); });
    EXPECT_EQ(words.size(), 5u) << "recorded again";
    // One creation across both bindings: the texture keeps its last reinterpreting view together
    // with the format code it was made for.
    EXPECT_EQ(m_test->countCalls(Call::CreateView), 1) << "the view is kept for the same format";

    // The main view bound afterwards is recorded, not taken for already bound.
    words = record5([&] { m_device->setTexture(4, 2, &record); });
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(viewOf(words), record.getSelectedView());

    // A format the texture cannot be read as records nothing.
    words = record5([&] { m_device->setTextureAs(4, 3, &record, 3); });
    EXPECT_TRUE(words.empty());
    EXPECT_EQ(record.reinterpretFormat, 2);
    m_test->clearValidationErrors();

    // The recorded commands hold views as plain addresses. The slot is emptied and the commands
    // are presented before the texture and its views go.
    m_device->setTexture(4, 2, nullptr);
    m_device->present();
    texture->release();
}

// An alias has views of its own over the same GPU buffer and holds that buffer alive by itself.
TEST_F(DeviceResourcesTest, TypedAliasesAndVertexTwinsShareTheGpuBuffer) {
    const uint32_t bind = platform::gpu::kBindShaderResource | platform::gpu::kBindUnorderedAccess;
    // Format index 23: 32-bit floats; 14: four 8-bit channels.
    vxgl::CDX11Buffer* original = m_device->createTypedBuffer(nullptr, 64, 23, 0, bind, false);
    ASSERT_NE(original, nullptr);
    // Without the vertex bind flag there is no vertex-stream twin.
    EXPECT_EQ(original->getVertexStream(), nullptr);
    // The last argument chooses the views: 0x08 the shader view, 0x80 the unordered view, 0x88
    // both.
    vxgl::CDX11Buffer* alias = m_device->createTypedBufferAlias(original, 14, 0x88);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->getBuffer(), original->getBuffer());
    EXPECT_EQ(alias->getSize(), 64u);
    ASSERT_NE(alias->getShaderView(), nullptr);
    ASSERT_NE(alias->getUnorderedView(), nullptr);
    EXPECT_EQ(alias->getShaderView()->desc().Format, 28u);
    // 64 bytes of 4-byte elements give 16.
    EXPECT_EQ(alias->getShaderView()->desc().NumElements, 16u);
    vxgl::CDX11Buffer* shaderOnly = m_device->createTypedBufferAlias(original, 14, 0x08);
    ASSERT_NE(shaderOnly, nullptr);
    EXPECT_EQ(shaderOnly->getUnorderedView(), nullptr);
    EXPECT_EQ(m_device->createTypedBufferAlias(original, 39, 0x08), nullptr) << "no format index 39";
    // The shared buffer must outlast a failed alias; the original is still used afterwards.
    m_test->failNext(Call::CreateView);
    EXPECT_EQ(m_device->createTypedBufferAlias(original, 14, 0x88), nullptr);
    // The alias keeps the GPU buffer alive after the original goes.
    original->release();
    void* memory = nullptr;
    // Locking works through the alias although the original object is gone.
    EXPECT_EQ(alias->lock(&memory, vxgl::GPU_LOCK_READ), 64u);
    alias->unlock();
    alias->release();
    shaderOnly->release();

    // A buffer bound as vertices answers as a vertex stream over the same GPU buffer.
    vxgl::CDX11Buffer* vertices =
        m_device->createRawBuffer(nullptr, 96, 2, platform::gpu::kBindVertexBuffer | platform::gpu::kBindShaderResource,
                                  false);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(vertices->getVertexStream(), nullptr);
    EXPECT_EQ(vertices->getVertexStream()->getBuffer(), vertices->getBuffer());
    EXPECT_TRUE(vertices->getVertexStream()->isDynamic());
    // Releases the twin along with the buffer; the test holds no reference of its own to it.
    vertices->release();
}

// Usage 3 is a staging buffer. The CPU can map it directly, so a whole lock needs no second copy
// and unlock has nothing to write back.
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

// Every refusal gives length 0 and a null pointer and leaves the buffer unlocked, so a caller may
// test either result.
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
        // Starts as something other than null, so the null below must come from the call.
        void* memory = reinterpret_cast<void*>(1);
        EXPECT_EQ(buffer->lockRange(&memory, c.mode, c.offset, c.length), 0u) << c.name;
        EXPECT_EQ(memory, nullptr) << c.name;
        // No lock may linger, or the next row would be refused for being locked and not for its
        // own arguments.
        EXPECT_EQ(buffer->getLockState().length, 0u) << c.name;
    }
    // The two failures hit different steps: first the staging copy can't be made, then it is made
    // but can't be mapped.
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
    // Refused even though bytes 0 to 7 lie within the buffer: one lock at a time, whatever the
    // range.
    EXPECT_EQ(buffer->lockRange(&second, 1, 0, 8), 0u);
    EXPECT_EQ(second, nullptr);
    buffer->unlock();
    buffer->unlock(); // unlocked: nothing happens
    buffer->release();
}

// Direct3D 11 wants constant buffer sizes in multiples of 16, so 20 bytes become 32 on the GPU,
// while getSize and lock go on giving the 20 requested.
TEST_F(DeviceResourcesTest, ConstantBuffersRoundTheGpuBufferUpAndLockTheirShadow) {
    m_test->setLogging(true);
    vxgl::CDX11ConstantBuffer* constants = m_device->createConstantBuffer(20);
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(constants->getBuffer()->GetDesc().ByteWidth, 32u);
    EXPECT_EQ(constants->getBuffer()->GetDesc().Usage, platform::gpu::kUsageDynamic);
    EXPECT_EQ(constants->getSize(), 20u);
    EXPECT_EQ(constants->getLockState(), vxgl::CDX11ConstantBuffer::kUnlocked);
    m_test->clearCalls();
    // Each lock in mode 2 raises the write count by one and hands out the same CPU shadow.
    for (int32_t write = 1; write <= 2; ++write) {
        void* shadow = nullptr;
        EXPECT_EQ(constants->lock(&shadow, 2), 20u);
        EXPECT_EQ(shadow, constants->getShadow());
        EXPECT_EQ(constants->getWriteCount(), write);
        // The state holds the mode of the lock while it lasts.
        EXPECT_EQ(constants->getLockState(), 2);
        std::memset(shadow, 0x5A, 20);
        constants->unlock();
        EXPECT_EQ(constants->getLockState(), vxgl::CDX11ConstantBuffer::kUnlocked);
    }
    EXPECT_EQ(m_test->countCalls(Call::Map), 0) << "the shadow is written, nothing is mapped";
    constants->release();

    EXPECT_EQ(m_device->createConstantBuffer(0), nullptr);
    m_test->failNext(Call::CreateBuffer);
    EXPECT_EQ(m_device->createConstantBuffer(64), nullptr);
}

// The scan locks the stream, finds the smallest and largest index and stores them under the
// caller's stamp. The span counts both ends: for {7, 3, 9} it is 9 - 3 + 1 = 7.
TEST_F(DeviceResourcesTest, IndexRangesAndRepeatCounts) {
    const uint16_t narrow[] = {7, 3, 9};
    vxgl::CDX11IndexStream* stream = m_device->createIndexStream(narrow, sizeof narrow, 1, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getRangeStamp(), 1);
    ASSERT_TRUE(stream->computeIndexRange(5));
    EXPECT_EQ(stream->getRangeStamp(), 5);
    EXPECT_EQ(stream->getSmallestIndex(), 3u);
    EXPECT_EQ(stream->getVertexSpan(), 7u);
    // The largest number of repeats whose total index count fits in 32 bits: 4294967295 / 3.
    EXPECT_EQ(stream->getMaxRepeatCount(), 1431655765u);
    EXPECT_EQ(stream->getLockState().length, 0u) << "unlocked after the scan";
    stream->release();

    // Values beyond 16 bits, so a scan that read two bytes per index would give another range.
    const uint32_t wide[] = {100000, 99999, 100002, 100001};
    stream = m_device->createIndexStream(wide, sizeof wide, 2, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getBytesPerIndex(), 4u);
    m_test->failNext(Call::Map);
    EXPECT_FALSE(stream->computeIndexRange(2));
    // The stamp of a new stream. Storing 2 here would mark a range as computed that never was.
    EXPECT_EQ(stream->getRangeStamp(), 1) << "nothing stored";
    // The same call succeeds now, since the failure applied to one map only.
    ASSERT_TRUE(stream->computeIndexRange(2));
    EXPECT_EQ(stream->getSmallestIndex(), 99999u);
    EXPECT_EQ(stream->getVertexSpan(), 4u);
    stream->release();

    // An empty stream repeats nothing (no division by zero); the device makes no empty buffers.
    EXPECT_EQ(m_device->createIndexStream(nullptr, 0, 1, 0), nullptr);
    // Built directly, as the creator refuses size 0. It lives on the stack and is not released.
    vxgl::CDX11IndexStream empty(nullptr, 57, 0);
    EXPECT_EQ(empty.getMaxRepeatCount(), 0u);
}

// Index formats are 1 and 2, stream usages 0 and 1, general usages up to 3. A structured buffer
// also needs a stride other than 0, by which its size is divided into elements.
TEST_F(DeviceResourcesTest, CreatorsRefuseBadArgumentsWithoutMakingAnything) {
    const int64_t buffersBefore = m_test->countCalls(Call::CreateBuffer);
    EXPECT_EQ(m_device->createIndexStream(nullptr, 16, 0, 0), nullptr);
    EXPECT_EQ(m_device->createIndexStream(nullptr, 16, 3, 0), nullptr);
    EXPECT_EQ(m_device->createIndexStream(nullptr, 16, 1, 2), nullptr);
    EXPECT_EQ(m_device->createTypedBuffer(nullptr, 64, 39, 0, 0, false), nullptr);
    EXPECT_EQ(m_device->createTypedBuffer(nullptr, 64, 0, 4, 0, false), nullptr);
    EXPECT_EQ(m_device->createStructuredBuffer(nullptr, 64, 0, 0, 0), nullptr);
    // The refusals come before the GPU is asked.
    EXPECT_EQ(m_test->countCalls(Call::CreateBuffer), buffersBefore);

    vxgl::CDX11Buffer* raw = m_device->createRawBuffer(
        nullptr, 1000, 0, platform::gpu::kBindShaderResource | platform::gpu::kBindUnorderedAccess, false);
    ASSERT_NE(raw, nullptr);
    // Raw views count 4-byte elements: 1000 / 4 = 250.
    EXPECT_EQ(raw->getShaderView()->desc().NumElements, 250u);
    EXPECT_EQ(raw->getUnorderedView()->desc().NumElements, 250u);
    EXPECT_EQ(raw->getBuffer()->GetDesc().MiscFlags, uint32_t(platform::gpu::kMiscBufferAllowRawViews));
    raw->release();
    // Index 3 is a 12-byte element here, while texture code 3 is 64-bit: typed buffers and
    // textures number their formats separately.
    vxgl::CDX11Buffer* typed = m_device->createTypedBuffer(nullptr, 96, 3, 2, platform::gpu::kBindShaderResource, true);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getShaderView()->desc().NumElements, 8u) << "96 bytes of 12-byte elements";
    EXPECT_EQ(typed->getUsage(), uint32_t(platform::gpu::kUsageDynamic));
    typed->release();

    // A failed view releases the buffer made before it.
    m_test->failNext(Call::CreateView);
    // Creation goes buffer first, then view, so this failure has something to undo; a leak would
    // show in TearDown.
    EXPECT_EQ(m_device->createStructuredBuffer(nullptr, 64, 16, 0, platform::gpu::kBindShaderResource), nullptr);
}

// Covers each failure point too: an object made of two blocks is refused once at its first block
// and once at its second, where the first has to be given back.
TEST_F(DeviceResourcesTest, BufferObjectsLiveInBlocksOfTheDeviceAllocator) {
    using Create = std::function<vxgl::CResource*()>;
    struct Case {
        const char* name;
        Create create;
        size_t blocks; // a raw buffer bound as vertices carries its vertex-stream twin
    };
    const Case cases[] = {
        {"vertex stream", [this] { return m_device->createVertexStream(nullptr, 64, 1); }, 1},
        {"index stream", [this] { return m_device->createIndexStream(nullptr, 64, 1, 0); }, 1},
        {"constant buffer", [this] { return m_device->createConstantBuffer(20); }, 1},
        {"2D stream set", [this] { return m_device->create2DStreamset(0, 8, 1); }, 2},
        {"raw buffer with its twin",
         [this] { return m_device->createRawBuffer(nullptr, 64, 0, platform::gpu::kBindVertexBuffer, false); }, 2},
    };
    for (const Case& c : cases) {
        // Compared as a difference, because the device holds blocks of its own.
        const size_t before = m_allocator.liveBlocks();
        vxgl::CResource* made = c.create();
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(m_allocator.liveBlocks(), before + c.blocks) << c.name;
        made->release();
        EXPECT_EQ(m_allocator.liveBlocks(), before) << c.name << ": the last release frees its blocks";

        // Without a block nothing is made and no GPU object stays behind.
        const int64_t live = platform::gpu::liveResourceObjects();
        for (int passes = 0; passes < int(c.blocks); ++passes) {
            // Grants this many blocks and refuses the one after: with 2 blocks, passes is 0 and
            // then 1.
            m_allocator.refuseAfter(passes);
            EXPECT_EQ(c.create(), nullptr) << c.name << " " << passes;
            // Ends the refusal before the checks; the creations that follow need their blocks.
            m_allocator.refuseNext(0);
            EXPECT_EQ(platform::gpu::liveResourceObjects(), live) << c.name << " " << passes;
            EXPECT_EQ(m_allocator.liveBlocks(), before) << c.name << " " << passes;
        }
    }
}

// A declaration extended by more elements is the declaration of all of them, shared with a direct
// request for the same elements; more than 32 in all make none.
TEST_F(DeviceResourcesTest, ExtendedDeclarationsAreSharedAndBoundedByTheElementLimit) {
    // The first field of an element is its stream and the second its byte offset.
    const vxgl::S_VERTEX_ELEMENT base[2] = {{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}};
    const vxgl::S_VERTEX_ELEMENT extra[1] = {{1, 0, 13, 0, 10, 0}};
    vxgl::CDX11VertexDeclaration* declaration = m_device->getVertexDeclaration(base, 2);
    ASSERT_NE(declaration, nullptr);
    vxgl::CDX11VertexDeclaration* extended = m_device->extendVertexDeclaration(declaration, extra, 1);
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->getElementCount(), 3u);
    // The added element names stream 1, the base uses stream 0 alone.
    EXPECT_EQ(extended->getStreamCount(), 2u);
    const vxgl::S_VERTEX_ELEMENT all[3] = {base[0], base[1], extra[0]};
    vxgl::CDX11VertexDeclaration* direct = m_device->getVertexDeclaration(all, 3);
    // The same object, yet each request adds a reference, so direct and extended are both released
    // at the end.
    EXPECT_EQ(direct, extended);
    vxgl::S_VERTEX_ELEMENT many[31] = {};
    // The offset and the last field differ from element to element, so the limit is tested without
    // duplicates.
    for (uint32_t i = 0; i < 31; ++i)
        many[i] = {0, uint16_t(4 * i), 0, 0, 5, uint8_t(i)};
    EXPECT_EQ(m_device->extendVertexDeclaration(declaration, many, 31), nullptr) << "33 elements";
    // 2 + 30 = 32 is just within the limit.
    vxgl::CDX11VertexDeclaration* full = m_device->extendVertexDeclaration(declaration, many, 30);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getElementCount(), 32u);
    EXPECT_EQ(m_device->extendVertexDeclaration(nullptr, extra, 1), nullptr);
    full->release();
    direct->release();
    extended->release();
    declaration->release();
}

// releaseLater takes the object out of the device's lists straight away, so it can't be found
// again, and puts its destruction off to present, after commands that may still use it.
TEST_F(DeviceResourcesTest, ReleaseQueueUnlinksAtOnceAndDestroysAtPresent) {
    vxgl::CDX11TexContextMaster* master = m_device->createTexContextMaster(2, 0);
    ASSERT_NE(master, nullptr);
    const vxgl::S_VERTEX_ELEMENT elements[1] = {{0, 0, 3, 0, 0, 0}};
    vxgl::CDX11VertexDeclaration* declaration = m_device->getVertexDeclaration(elements, 1);
    ASSERT_NE(declaration, nullptr);
    // Read after the declaration is made, so it includes that one and should drop by exactly one.
    const uint32_t declarations = VxglProbe::declarationCount(*m_device);
    vxgl::CDX11Buffer* buffer = m_device->createRawBuffer(nullptr, 64, 0, 0, false);
    ASSERT_NE(buffer, nullptr);
    vxgl::CDX11Buffer* foreign = m_device->createRawBuffer(nullptr, 64, 0, 0, false);
    ASSERT_NE(foreign, nullptr);
    // Counts all live GPU objects with the four queued objects still whole.
    const int64_t objects = platform::gpu::liveObjectsTotal();

    m_device->releaseLater(vxgl::CDX11GraphicsDevice::RELEASE_TEXTURE_SET, master);
    m_device->releaseLater(vxgl::CDX11GraphicsDevice::RELEASE_VERTEX_DECLARATION, declaration);
    m_device->releaseLater(9, buffer);
    m_device->releaseLater(19, foreign); // past the last kind: dropped, not destroyed
    EXPECT_EQ(m_device->getTexContextMasterCount(), 0) << "unlinked at once";
    EXPECT_EQ(VxglProbe::declarationCount(*m_device), declarations - 1);
    // The entry of the unknown kind takes a place in the queue as well; it is sorted out when the
    // queue is emptied.
    EXPECT_EQ(VxglProbe::releaseQueueLength(*m_device), 4u);
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), objects) << "nothing destroyed before present";

    m_device->beginFrame();
    m_device->endFrame();
    m_device->present();
    EXPECT_EQ(VxglProbe::releaseQueueLength(*m_device), 0u);
    // Just the buffer of kind 9 takes a counted GPU object with it; the texture set and the
    // declaration don't change the count.
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), objects - 1) << "the buffer went, the foreign one stayed";
    // The queue didn't touch its reference, so the test still owns it and must release it.
    EXPECT_EQ(foreign->getRefCount(), 1);
    foreign->release();
}

} // namespace
