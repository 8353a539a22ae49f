// The zlib block stream reader over fixtures made by the block stream writer: whole reads, reads
// across block boundaries, skips (whole blocks skipped in the source), damaged and cut streams,
// lengths larger than the input buffer, attach and create failures, and closing of the source.
#include "ambrix/file/ZlibDecompressInputStream.h"

#include "GzBlockWriter.h"

#include "vxgl/memory/AllocCategory.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <list>
#include <thread>
#include <vector>

using vxgl::CZlibDecompressInputStream;

namespace {

constexpr uint32_t kBlock = 20480;

// Skips count blocks of a block stream without inflating them (little-endian length word and block
// each). Answers count, or -(i + 1) when block i is missing or cut short.
int64_t skipBlocks(vxgl::IInputStream* source, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t bytes[CZlibDecompressInputStream::kLengthBytes];
        if (source == nullptr || source->read(bytes, 0, sizeof(bytes)) != sizeof(bytes))
            return -int64_t(i + 1);
        const uint32_t length =
            uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        if (length == 0 || source->skip(length) != length)
            return -int64_t(i + 1);
    }
    return int64_t(count);
}

std::vector<uint8_t> payload(size_t size, uint32_t seed = 7) {
    // Compressible but not trivial: short runs of a pseudo-random byte.
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed;
    for (size_t i = 0; i < size; ++i) {
        if (i % 5 == 0)
            x = x * 1103515245u + 12345u;
        bytes[i] = uint8_t(x >> 16);
    }
    return bytes;
}

std::vector<uint8_t> blockStream(const std::vector<uint8_t>& data, uint32_t blockSize = kBlock) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(gzblock::writeBlockStream(out, data.data(), data.size(), blockSize));
    return out;
}

// The little-endian length word at the given offset of a block stream.
uint32_t blockLengthAt(const std::vector<uint8_t>& stream, size_t at) {
    return uint32_t(stream[at]) | uint32_t(stream[at + 1]) << 8 | uint32_t(stream[at + 2]) << 16 |
           uint32_t(stream[at + 3]) << 24;
}

// A byte-array source that remembers how it was used.
class RecordingSource : public vxgl::IInputStream {
public:
    explicit RecordingSource(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {
        m_stream.setBuffer(m_bytes.data(), 0, m_bytes.size());
    }
    void close() override { ++closes; }
    uint64_t skip(uint64_t count) override {
        skips.push_back(count);
        return m_stream.skip(count);
    }
    int32_t readByte(uint8_t* byte) override { return m_stream.readByte(byte); }
    uint64_t read(void* buffer, uint64_t offset, uint64_t count) override {
        const uint64_t got = m_stream.read(buffer, offset, count);
        bytesRead += got;
        return got;
    }
    uint64_t position() const { return m_stream.getPosition(); }

    int closes = 0;
    uint64_t bytesRead = 0;
    std::vector<uint64_t> skips;

private:
    std::vector<uint8_t> m_bytes;
    vxgl::CByteArrayInputStream m_stream;
};

// Reads until a read comes back short.
std::vector<uint8_t> readAll(CZlibDecompressInputStream& stream, size_t chunk) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(chunk);
    for (;;) {
        const uint64_t got = stream.read(buffer.data(), 0, chunk);
        out.insert(out.end(), buffer.begin(), buffer.begin() + ptrdiff_t(got));
        if (got < chunk)
            return out;
    }
}

// The engine system gives the workers their threads and the default allocator.
class ZlibBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_block = std::malloc(kEngineBytes);
        m_system = vxgl::createSystem(m_block, kEngineBytes, &kDesc);
        ASSERT_NE(m_system, nullptr);
    }
    void TearDown() override {
        if (m_system != nullptr)
            m_system->release();
        std::free(m_block);
    }

    // Sources live as long as the test, so a reader still attached at the end can close its own.
    RecordingSource& makeSource(const std::vector<uint8_t>& bytes) { return m_sources.emplace_back(bytes); }
    // A worker thread that has already ended: a block left to it is never taken. The caller
    // releases it.
    vxgl::CDX11SimpleThread* endedThread() {
        vxgl::CDX11SimpleThread* thread = m_system->createThread(
            [](vxgl::CDX11SimpleThread*, void*) -> uint32_t { return 0; }, nullptr, 0, 3, nullptr);
        if (thread != nullptr) {
            thread->wake();
            thread->join();
        }
        return thread;
    }

    static constexpr uint64_t kEngineBytes = 4u << 20;
    static constexpr vxgl::S_SYSTEM_DESC kDesc{vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr};
    void* m_block = nullptr;
    vxgl::CDX11System* m_system = nullptr;
    std::list<RecordingSource> m_sources;
};

class ZlibBlockWorkersTest : public ZlibBlockTest, public ::testing::WithParamInterface<uint32_t> {};

} // namespace

TEST_P(ZlibBlockWorkersTest, ReadsThreeBlocksWholeAndAcrossBoundaries) {
    const auto data = payload(50000); // blocks of 20480, 20480 and 9040 bytes
    const auto stream = blockStream(data);
    CZlibDecompressInputStream reader;
    ASSERT_TRUE(reader.create(kBlock, GetParam()));

    RecordingSource& whole = makeSource(stream);
    ASSERT_TRUE(reader.attach(&whole, kBlock));
    std::vector<uint8_t> out(60000, 0xEE);
    EXPECT_EQ(reader.read(out.data(), 5, 50000), 50000u);
    EXPECT_EQ(std::memcmp(out.data() + 5, data.data(), data.size()), 0);
    EXPECT_EQ(out[4], 0xEE);
    EXPECT_EQ(reader.read(out.data(), 0, 100), 0u);
    EXPECT_EQ(whole.position(), stream.size()) << "the whole source, terminator included, was read";

    // Odd read sizes cross every boundary without a gap; readByte finishes a block.
    for (size_t chunk : {100u, 777u, 20480u, 20481u}) {
        RecordingSource& source = makeSource(stream);
        ASSERT_TRUE(reader.attach(&source, kBlock));
        EXPECT_EQ(whole.closes, 1) << "attaching again closed the earlier source";
        EXPECT_EQ(readAll(reader, chunk), data) << "chunk " << chunk;
    }
    RecordingSource& bytes = makeSource(stream);
    ASSERT_TRUE(reader.attach(&bytes, kBlock));
    std::vector<uint8_t> head(kBlock - 1);
    ASSERT_EQ(reader.read(head.data(), 0, head.size()), head.size());
    uint8_t byte = 0;
    ASSERT_EQ(reader.readByte(&byte), 1);
    EXPECT_EQ(byte, data[kBlock - 1]);
    ASSERT_EQ(reader.readByte(&byte), 1);
    EXPECT_EQ(byte, data[kBlock]);
}

TEST_P(ZlibBlockWorkersTest, SkipLeavesTheStreamThatManyBytesFurther) {
    const auto data = payload(5 * kBlock + 3000);
    const auto stream = blockStream(data);
    CZlibDecompressInputStream reader;
    ASSERT_TRUE(reader.create(kBlock, GetParam()));
    struct Case {
        uint64_t first;   // skipped right after attach
        uint64_t read;    // then read
        uint64_t second;  // then skipped
    };
    const Case cases[] = {
        {0, 0, 10},
        {10, 0, 0},
        {kBlock, 5, 0},
        {2 * kBlock + 10, 0, 0},
        {3 * kBlock, 100, 2 * kBlock - 50},
        {100, kBlock, 4 * kBlock},
        {5 * kBlock + 2999, 0, 0},
    };
    for (const Case& c : cases) {
        RecordingSource& source = makeSource(stream);
        ASSERT_TRUE(reader.attach(&source, kBlock));
        EXPECT_EQ(reader.skip(c.first), c.first);
        std::vector<uint8_t> middle(c.read);
        EXPECT_EQ(reader.read(middle.data(), 0, c.read), c.read);
        EXPECT_TRUE(std::equal(middle.begin(), middle.end(), data.begin() + ptrdiff_t(c.first)));
        EXPECT_EQ(reader.skip(c.second), c.second);
        const uint64_t at = c.first + c.read + c.second;
        EXPECT_EQ(readAll(reader, 4096), std::vector<uint8_t>(data.begin() + ptrdiff_t(at), data.end()))
            << "skip " << c.first << ", read " << c.read << ", skip " << c.second;
    }

    // A skip past the end stops at the end: its count is at least the bytes that were left and at
    // most the count asked for (whole blocks skipped in the source count as full blocks).
    RecordingSource& source = makeSource(stream);
    ASSERT_TRUE(reader.attach(&source, kBlock));
    const uint64_t skipped = reader.skip(10 * kBlock);
    EXPECT_GE(skipped, data.size());
    EXPECT_LE(skipped, 10ull * kBlock);
    uint8_t byte = 0;
    EXPECT_EQ(reader.readByte(&byte), 0);
}

TEST_P(ZlibBlockWorkersTest, DamagedBlockGivesAShortReadAndTheNextReadGoesOn) {
    const auto data = payload(4 * kBlock);
    std::vector<uint8_t> stream;
    ASSERT_TRUE(gzblock::appendBlock(stream, data.data(), kBlock, kBlock));
    std::vector<uint8_t> damaged;
    ASSERT_TRUE(gzblock::appendBlock(damaged, data.data() + kBlock, kBlock, kBlock));
    damaged[4 + 40] ^= 0x55; // inside the deflate data: the checksum no longer matches
    stream.insert(stream.end(), damaged.begin(), damaged.end());
    // A block that inflates to more than the block size yields nothing either.
    ASSERT_TRUE(gzblock::appendBlock(stream, data.data(), 2 * kBlock, 2 * kBlock));
    ASSERT_TRUE(gzblock::appendBlock(stream, data.data() + 3 * kBlock, kBlock, kBlock));
    gzblock::appendTerminator(stream);

    CZlibDecompressInputStream reader;
    ASSERT_TRUE(reader.create(2 * kBlock, GetParam()));
    RecordingSource& source = makeSource(stream);
    ASSERT_TRUE(reader.attach(&source, kBlock));
    std::vector<uint8_t> out(4 * kBlock);
    EXPECT_EQ(reader.read(out.data(), 0, out.size()), kBlock) << "short at the damaged block";
    EXPECT_EQ(std::memcmp(out.data(), data.data(), kBlock), 0);
    EXPECT_EQ(reader.read(out.data(), 0, out.size()), 0u) << "the oversized block meets this read first";
    EXPECT_EQ(reader.read(out.data(), 0, out.size()), kBlock);
    EXPECT_EQ(std::memcmp(out.data(), data.data() + 3 * kBlock, kBlock), 0);
    EXPECT_EQ(reader.read(out.data(), 0, out.size()), 0u);
}

INSTANTIATE_TEST_SUITE_P(Workers, ZlibBlockWorkersTest, ::testing::Values(1u, 2u, 3u, 4u));

TEST_F(ZlibBlockTest, EmptyStreamsAndCutLengths) {
    CZlibDecompressInputStream reader;
    ASSERT_TRUE(reader.create(kBlock, 2));
    uint8_t byte = 0;

    RecordingSource& terminatorOnly = makeSource(blockStream({}));
    ASSERT_TRUE(reader.attach(&terminatorOnly, kBlock));
    EXPECT_EQ(reader.readByte(&byte), 0);
    EXPECT_EQ(reader.skip(10), 0u);

    // The first length cut short: nothing is attached.
    for (size_t size : {0u, 3u}) {
        RecordingSource& cut = makeSource(std::vector<uint8_t>(size, 0));
        EXPECT_FALSE(reader.attach(&cut, kBlock));
        EXPECT_FALSE(reader.isAttached());
        EXPECT_EQ(reader.read(&byte, 0, 1), 0u);
    }

    // Three blocks, the stream cut inside the length word after the second: that block cannot be
    // loaded with the length behind it, so the stream ends after the first.
    const auto data = payload(3 * kBlock);
    auto stream = blockStream(data);
    std::vector<uint8_t> twoBlocks;
    ASSERT_TRUE(gzblock::appendBlock(twoBlocks, data.data(), kBlock, kBlock));
    ASSERT_TRUE(gzblock::appendBlock(twoBlocks, data.data() + kBlock, kBlock, kBlock));
    twoBlocks.push_back(stream[twoBlocks.size()]);
    twoBlocks.push_back(stream[twoBlocks.size()]);
    RecordingSource& cutLength = makeSource(twoBlocks);
    ASSERT_TRUE(reader.attach(&cutLength, kBlock));
    EXPECT_EQ(readAll(reader, 3000), std::vector<uint8_t>(data.begin(), data.begin() + kBlock));

    // Cut inside the second block's data: the same.
    stream.resize(twoBlocks.size() - 100);
    RecordingSource& cutData = makeSource(stream);
    ASSERT_TRUE(reader.attach(&cutData, kBlock));
    EXPECT_EQ(readAll(reader, 3000), std::vector<uint8_t>(data.begin(), data.begin() + kBlock));
}

TEST_F(ZlibBlockTest, LengthBeyondTheInputBufferEndsTheStreamWithoutReadingIt) {
    const auto data = payload(2 * kBlock);
    const uint32_t capacity = CZlibDecompressInputStream::inputBufferBytes(kBlock);
    CZlibDecompressInputStream reader;
    ASSERT_TRUE(reader.create(kBlock, 1));
    // Lengths of which length + 4 passes the input buffer, the largest one wrapping 32 bits.
    for (uint32_t length : {capacity - 3, 0xFFFFFFFDu, 0xFFFFFFFFu}) {
        std::vector<uint8_t> stream;
        ASSERT_TRUE(gzblock::appendBlock(stream, data.data(), kBlock, kBlock));
        gzblock::appendLength(stream, length);
        stream.resize(stream.size() + capacity + 16, 0x77);
        RecordingSource& source = makeSource(stream);
        ASSERT_TRUE(reader.attach(&source, kBlock));
        const uint64_t readBefore = source.bytesRead;
        EXPECT_EQ(readAll(reader, 5000), std::vector<uint8_t>(data.begin(), data.begin() + kBlock)) << length;
        EXPECT_EQ(source.bytesRead, readBefore) << "the oversized block was not read";

        // The same as the very first block: attach succeeds, reading gives nothing.
        std::vector<uint8_t> first;
        gzblock::appendLength(first, length);
        first.resize(first.size() + capacity + 16, 0x77);
        RecordingSource& firstSource = makeSource(first);
        ASSERT_TRUE(reader.attach(&firstSource, kBlock));
        EXPECT_EQ(reader.read(stream.data(), 0, 10), 0u);
    }
    // The largest length that fits is read and, not being zlib data, inflates to nothing.
    std::vector<uint8_t> stream;
    gzblock::appendRawBlock(stream, std::vector<uint8_t>(capacity - 4, 0x78).data(), capacity - 4);
    gzblock::appendTerminator(stream);
    RecordingSource& source = makeSource(stream);
    ASSERT_TRUE(reader.attach(&source, kBlock));
    uint8_t byte = 0;
    EXPECT_EQ(reader.readByte(&byte), 0);
    EXPECT_EQ(source.position(), stream.size());
}

TEST_F(ZlibBlockTest, OneWorkerSkipsAWholeBlockInTheSourceWithoutInflatingIt) {
    const auto data = payload(3 * kBlock);
    std::vector<uint8_t> stream;
    ASSERT_TRUE(gzblock::appendBlock(stream, data.data(), kBlock, kBlock));
    // Block 1 is not zlib data: inflating it would end the skip short.
    const std::vector<uint8_t> garbage(500, 0x42);
    gzblock::appendRawBlock(stream, garbage.data(), garbage.size());
    ASSERT_TRUE(gzblock::appendBlock(stream, data.data() + 2 * kBlock, kBlock, kBlock));
    gzblock::appendTerminator(stream);

    CZlibDecompressInputStream reader;
    ASSERT_TRUE(reader.create(kBlock, 1));
    RecordingSource& source = makeSource(stream);
    ASSERT_TRUE(reader.attach(&source, kBlock));
    EXPECT_EQ(reader.skip(2 * kBlock + 10), 2 * kBlock + 10);
    EXPECT_EQ(source.skips, std::vector<uint64_t>{garbage.size()});
    std::vector<uint8_t> out(kBlock);
    EXPECT_EQ(reader.read(out.data(), 0, out.size()), kBlock - 10);
    EXPECT_EQ(std::memcmp(out.data(), data.data() + 2 * kBlock + 10, kBlock - 10), 0);
}

TEST_F(ZlibBlockTest, SkipPastTheEndOfTheSourceClosesTheStream) {
    const auto data = payload(3 * kBlock);
    auto stream = blockStream(data);
    stream.resize(stream.size() - 40); // inside the last block
    CZlibDecompressInputStream reader;
    ASSERT_TRUE(reader.create(kBlock, 1));
    RecordingSource& source = makeSource(stream);
    ASSERT_TRUE(reader.attach(&source, kBlock));
    EXPECT_EQ(reader.skip(3 * kBlock), 2 * kBlock) << "block 2 is cut short: it cannot be skipped in the source";
    EXPECT_FALSE(reader.isAttached());
    EXPECT_EQ(source.closes, 1);
}

TEST_F(ZlibBlockTest, AttachAndCreateFailures) {
    const auto stream = blockStream(payload(100));
    RecordingSource& source = makeSource(stream);
    CZlibDecompressInputStream reader;
    EXPECT_FALSE(reader.attach(&source, kBlock)) << "not created";
    EXPECT_FALSE(reader.create(0, 1));
    EXPECT_FALSE(reader.create(kBlock, 0));
    EXPECT_FALSE(reader.create(CZlibDecompressInputStream::kMaxBlockSizeLimit + 1, 1));
    EXPECT_FALSE(reader.create(kBlock, CZlibDecompressInputStream::kMaxWorkerCount + 1));
    EXPECT_FALSE(reader.isCreated());

    ASSERT_TRUE(reader.create(16384, 1));
    EXPECT_FALSE(reader.attach(&source, 16385));
    EXPECT_FALSE(reader.attach(&source, 0));
    EXPECT_FALSE(reader.isAttached());
    EXPECT_EQ(source.bytesRead, 0u);

    // An allocator that has no memory: create fails and holds nothing.
    vxgl::IMemoryAllocator empty;
    EXPECT_FALSE(reader.create(kBlock, 2, &empty));
    EXPECT_FALSE(reader.isCreated());
    EXPECT_EQ(reader.getWorkerCount(), 0u);
}

TEST_F(ZlibBlockTest, WorkMemoryComesFromTheAllocatorInOneTaggedBlock) {
    // Forwards to the engine system's heap and remembers the aligned request.
    class Recording : public vxgl::IMemoryAllocator {
    public:
        explicit Recording(vxgl::IMemoryAllocator* base) : m_base(base) {}
        void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override {
            ++calls;
            lastSize = size;
            category = tag.category;
            return m_base->allocateAligned(size, alignment, tag);
        }
        void free(void* pointer) override {
            ++frees;
            m_base->free(pointer);
        }
        int calls = 0, frees = 0;
        uint64_t lastSize = 0;
        int16_t category = 0;

    private:
        vxgl::IMemoryAllocator* m_base;
    } heap(m_system->getAllocator());

    EXPECT_EQ(CZlibDecompressInputStream::outputBufferBytes(20000), 20000u);
    EXPECT_EQ(CZlibDecompressInputStream::inputBufferBytes(20000), 24000u);
    EXPECT_EQ(CZlibDecompressInputStream::outputBufferBytes(100), 112u);
    EXPECT_EQ(CZlibDecompressInputStream::inputBufferBytes(100), 144u);
    EXPECT_EQ(CZlibDecompressInputStream::compressedBound(1000), 11440u);
    {
        CZlibDecompressInputStream reader;
        ASSERT_TRUE(reader.create(32768, 3, &heap));
        EXPECT_EQ(heap.calls, 1);
        EXPECT_EQ(heap.category, vxgl::ALLOC_CATEGORY_WORK);
        EXPECT_EQ(heap.lastSize, CZlibDecompressInputStream::workMemorySize(32768, 3));
        EXPECT_EQ(heap.lastSize, 3u * (32768 + 39328) + 3 * sizeof(vxgl::S_ZLIB_INFLATE_WORKER) + 128);
        const auto stream = blockStream(payload(70000));
        RecordingSource& source = makeSource(stream);
        ASSERT_TRUE(reader.attach(&source, kBlock));
        EXPECT_EQ(readAll(reader, 9999), payload(70000));
        EXPECT_EQ(heap.calls, 1) << "nothing allocated after create";
    }
    EXPECT_EQ(heap.frees, 1);
}

TEST_F(ZlibBlockTest, DestroyingAndReleasingCloseTheSource) {
    const auto stream = blockStream(payload(30000));
    RecordingSource& first = makeSource(stream);
    {
        CZlibDecompressInputStream reader;
        ASSERT_TRUE(reader.create(kBlock, 2));
        ASSERT_TRUE(reader.attach(&first, kBlock));
        uint8_t byte = 0;
        EXPECT_EQ(reader.readByte(&byte), 1);
    }
    EXPECT_EQ(first.closes, 1);

    RecordingSource& second = makeSource(stream);
    CZlibDecompressInputStream reader;
    ASSERT_TRUE(reader.create(kBlock, 2));
    ASSERT_TRUE(reader.attach(&second, kBlock));
    reader.release();
    EXPECT_EQ(second.closes, 1);
    EXPECT_FALSE(reader.isAttached());
    uint8_t byte = 0;
    EXPECT_EQ(reader.read(&byte, 0, 1), 0u);
    // A released stream can be created again.
    ASSERT_TRUE(reader.create(kBlock, 1));
    RecordingSource& third = makeSource(stream);
    ASSERT_TRUE(reader.attach(&third, kBlock));
    EXPECT_EQ(readAll(reader, 30000), payload(30000));
}

TEST_F(ZlibBlockTest, BlockHelpersSkipAndInflateSingleBlocks) {
    const auto data = payload(3 * kBlock - 7);
    const auto stream = blockStream(data);
    {
        RecordingSource& source = makeSource(stream);
        EXPECT_EQ(skipBlocks(&source, 2), 2);
        std::vector<uint8_t> output(kBlock), input(CZlibDecompressInputStream::inputBufferBytes(kBlock));
        std::vector<uint8_t> scratch(vxgl::kZlibArenaBytes);
        EXPECT_EQ(CZlibDecompressInputStream::inflateBlock(&source, output.data(), kBlock, input.data(),
                                                           uint32_t(input.size()), scratch.data(),
                                                           uint32_t(scratch.size())),
                  kBlock - 7);
        EXPECT_EQ(std::memcmp(output.data(), data.data() + 2 * kBlock, kBlock - 7), 0);
        EXPECT_EQ(CZlibDecompressInputStream::inflateBlock(&source, output.data(), kBlock, input.data(),
                                                           uint32_t(input.size()), scratch.data(),
                                                           uint32_t(scratch.size())),
                  0)
            << "the terminator";
    }
    RecordingSource& source = makeSource(stream);
    EXPECT_EQ(skipBlocks(&source, 4), -4) << "block 3 does not exist";
    RecordingSource& cut = makeSource(std::vector<uint8_t>(stream.begin(), stream.begin() + 10));
    EXPECT_EQ(skipBlocks(&cut, 1), -1);
}

// A requested block its worker never takes (here the worker's thread has ended) is inflated by
// the reader that waits for it, and taken at once: the reader does not wait on a thread that does
// not come. A block the worker has already taken is left to it.
TEST_F(ZlibBlockTest, WaitingReaderInflatesABlockItsWorkerHasNotTaken) {
    const auto data = payload(kBlock);
    const auto stream = blockStream(data);
    const uint32_t length = blockLengthAt(stream, 0);
    std::vector<uint8_t> input(stream.begin() + 4, stream.begin() + 4 + length);
    std::vector<uint8_t> output(kBlock);
    vxgl::CDX11SimpleThread* idle = endedThread();
    ASSERT_NE(idle, nullptr);

    vxgl::S_ZLIB_INFLATE_WORKER worker;
    worker.input = input.data();
    worker.compressedLength = length;
    worker.output = output.data();
    worker.outputCapacity = kBlock;
    worker.thread = idle;
    worker.inflater = vxgl::createZlibBlockInflater();
    ASSERT_NE(worker.inflater, nullptr);
    worker.state.store(vxgl::kZlibWorkerInflate);
    EXPECT_FALSE(vxgl::pollZlibWorker(worker));
    vxgl::waitZlibWorker(worker);
    EXPECT_EQ(worker.state.load(), vxgl::kZlibWorkerIdle);
    EXPECT_EQ(worker.end, kBlock);
    EXPECT_EQ(output, data);

    // Taken by its worker: not ready, and not inflated a second time by a poll.
    worker.end = 0;
    worker.state.store(vxgl::kZlibWorkerTaken);
    EXPECT_FALSE(vxgl::pollZlibWorker(worker));
    EXPECT_EQ(worker.end, 0u);
    EXPECT_EQ(worker.state.load(), vxgl::kZlibWorkerTaken);

    vxgl::releaseZlibBlockInflater(worker.inflater);
    idle->release();
}

// While the block waited for is being inflated by its own worker, the waiting reader inflates a
// block requested of another worker whose thread has not started it, and leaves that result for
// the other worker's turn.
TEST_F(ZlibBlockTest, WaitingReaderInflatesAnotherWorkersBlockMeanwhile) {
    const auto data = payload(2 * kBlock);
    const auto stream = blockStream(data);
    const uint32_t firstLength = blockLengthAt(stream, 0);
    const uint32_t secondLength = blockLengthAt(stream, 4 + firstLength);
    std::vector<uint8_t> secondInput(stream.begin() + 8 + firstLength, stream.begin() + 8 + firstLength + secondLength);
    std::vector<uint8_t> firstOutput(kBlock);
    std::vector<uint8_t> secondOutput(kBlock);
    vxgl::CDX11SimpleThread* idle = endedThread();
    ASSERT_NE(idle, nullptr);

    vxgl::S_ZLIB_INFLATE_WORKER workers[2];
    for (vxgl::S_ZLIB_INFLATE_WORKER& worker : workers) {
        worker.thread = idle;
        worker.outputCapacity = kBlock;
        worker.inflater = vxgl::createZlibBlockInflater();
        ASSERT_NE(worker.inflater, nullptr);
    }
    // Block 0 is in its worker's hands; block 1 waits for a thread that never comes.
    workers[0].output = firstOutput.data();
    workers[0].state.store(vxgl::kZlibWorkerTaken);
    workers[1].input = secondInput.data();
    workers[1].compressedLength = secondLength;
    workers[1].output = secondOutput.data();
    workers[1].state.store(vxgl::kZlibWorkerInflate);
    // Stands in for worker 0's thread: it finishes block 0 once block 1 has been inflated (or, so
    // that a reader that never helps fails rather than hangs, after ten seconds).
    std::thread first([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (workers[1].state.load() != vxgl::kZlibWorkerInflated && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        std::memcpy(firstOutput.data(), data.data(), kBlock);
        workers[0].end = kBlock;
        workers[0].state.store(vxgl::kZlibWorkerInflated);
    });
    vxgl::waitZlibWorker(workers[0], workers, 2, 1);
    first.join();
    EXPECT_EQ(workers[0].state.load(), vxgl::kZlibWorkerIdle);
    EXPECT_EQ(workers[1].state.load(), vxgl::kZlibWorkerInflated);
    EXPECT_EQ(workers[1].end, kBlock);
    EXPECT_TRUE(std::equal(secondOutput.begin(), secondOutput.end(), data.begin() + kBlock));

    for (vxgl::S_ZLIB_INFLATE_WORKER& worker : workers)
        vxgl::releaseZlibBlockInflater(worker.inflater);
    idle->release();
}

namespace {

// The workers' whole-buffer inflater must answer every block as the zlib form does: the bytes
// inflated, or -1 for a block that is cut, damaged, too large for the output or not zlib at all.
TEST(ZlibBlockInflaters, WholeBufferInflaterAnswersAsZlibDoes) {
    const auto data = payload(kBlock);
    const auto stream = blockStream(data);
    const uint32_t length = blockLengthAt(stream, 0);
    const std::vector<uint8_t> block(stream.begin() + 4, stream.begin() + 4 + length);
    auto edited = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = block;
        b[at] = value;
        return b;
    };
    std::vector<uint8_t> trailing = block;
    trailing.insert(trailing.end(), {1, 2, 3});
    struct Case {
        const char* name;
        std::vector<uint8_t> input;
        uint32_t capacity;
        int64_t expected;
    };
    const Case cases[] = {
        {"whole block", block, kBlock, kBlock},
        {"bytes after the stream are ignored", trailing, kBlock, kBlock},
        {"output one byte short", block, kBlock - 1, -1},
        {"cut before its check value", std::vector<uint8_t>(block.begin(), block.end() - 2), kBlock, -1},
        {"damaged check value", edited(block.size() - 1, uint8_t(block.back() ^ 0x5A)), kBlock, -1},
        {"header check fails", edited(1, uint8_t(block[1] ^ 0x01)), kBlock, -1},
        {"not deflate", edited(0, 0x79), kBlock, -1},
    };
    void* inflater = vxgl::createZlibBlockInflater();
    ASSERT_NE(inflater, nullptr);
    std::vector<uint8_t> scratch(vxgl::kZlibArenaBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> fromZlib(kBlock), fromWhole(kBlock);
        const int64_t zlibAnswer = vxgl::inflateZlibBlock(c.input.data(), uint32_t(c.input.size()), fromZlib.data(),
                                                          c.capacity, scratch.data(), uint32_t(scratch.size()));
        const int64_t wholeAnswer =
            vxgl::inflateZlibBlockWith(inflater, c.input.data(), uint32_t(c.input.size()), fromWhole.data(), c.capacity);
        EXPECT_EQ(zlibAnswer, c.expected);
        EXPECT_EQ(wholeAnswer, c.expected);
        if (c.expected > 0) {
            EXPECT_EQ(fromWhole, data);
        }
    }
    vxgl::releaseZlibBlockInflater(inflater);
}

} // namespace
