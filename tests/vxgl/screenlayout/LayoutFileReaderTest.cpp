// The layout file sequential reader and the loader's caches: header and section walk, sections
// that lie about their size, closing and releasing, and record copies that own their arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "screenlayout/LayoutFileLoader.h"
#include "screenlayout/LayoutFileReader.h"
#include "vxgl/VxglProbe.h"

using namespace vxgl::scl;

namespace {

// A current-form header with the section count, then sections of (id, size, record bytes).
struct SectionSpec {
    // Both builders write 28-byte section headers, so offsets inside a section count from that
    // header: the record bytes begin at 28.
    uint32_t id;
    // The size as claimed in the section header, 28 header bytes included. It is written
    // unchecked, so a test can make it disagree with recordBytes.
    uint32_t size;
    // The number of bytes really appended after the header, also stored as the header's third
    // word.
    uint32_t recordBytes;
};
// Lays the sections back to back behind a zeroed file header and numbers their bytes from the id:
// section 1 with 4 bytes holds 1, 2, 3, 4. Wrong sizes are kept as given, so the next section
// starts where the real bytes end and not where the claimed size says.
std::vector<uint8_t> makeLayoutFile(const std::vector<SectionSpec>& sections) {
    std::vector<uint8_t> file(prvt::kLayoutHeaderBytes, 0);
    std::memcpy(file.data(), "LCSV", 4);
    std::memcpy(file.data() + 4, "1300", 4);
    const uint32_t count = uint32_t(sections.size());
    std::memcpy(file.data() + 12, &count, 4);
    for (const SectionSpec& s : sections) {
        // The fifth word holds the dictionary count in its low half and the record count in its
        // high half. It stays zero here, so a test that needs a record size has to patch it first.
        uint32_t header[7] = {s.id, s.size, s.recordBytes, 0, 0, 1, 28};
        // Kept as an offset, not a pointer, because the resize may move the vector's storage.
        const size_t at = file.size();
        file.resize(at + 28);
        std::memcpy(file.data() + at, header, 28);
        for (uint32_t i = 0; i < s.recordBytes; ++i)
            file.push_back(uint8_t(s.id + i));
    }
    return file;
}

// Gives each test its own counting heap. Readers that are locals of the test body are destroyed
// before TearDown runs, so the block count there also covers what their destructors release.
class LayoutFileReaderFixture : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(heap.usedBlocks(), 0) << "reader memory left behind"; }
    scltest::SystemTestAllocator heap;
};

} // namespace

// The asked section is the second one, so the reader has to step over section 0 (36 bytes from 76)
// and begin at 112.
TEST_F(LayoutFileReaderFixture, OpensTheAskedSectionAndReadsItWhole) {
    const std::vector<uint8_t> file = makeLayoutFile({{0, 28 + 8, 8}, {1, 28 + 4, 4}});
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, file.size());
    CVSCLFileSequentialReader<vxgl::IInputStream> reader(&heap);
    ASSERT_TRUE(reader.open(1, &stream, file.size()));
    EXPECT_EQ(reader.getHeaderSize(), 76u);
    EXPECT_EQ(reader.getCurrentSection().id(), 1u);
    ASSERT_NE(reader.getSectionBuffer(), nullptr);
    // The buffer starts after the 28-byte section header: index 0 is the first record byte, which
    // is the id plus 0.
    EXPECT_EQ(reader.getSectionBuffer()[0], 1);
    EXPECT_EQ(reader.getSectionBuffer()[3], 4);
    EXPECT_TRUE(reader.bufferedReader().isReady());
}

// Two ways to catch a false size: against the file length when the caller gives it, and by the
// short read when it does not. Both must leave no section buffer.
TEST_F(LayoutFileReaderFixture, SectionsThatLieAboutTheirSizeAreRefusedBeforeAllocating) {
    struct Case {
        uint32_t size;
        const char* what;
    };
    // The file has 36 bytes from the section's start, so 27 is too small for the header and 37 is
    // one too many. The last size guards the sum: 76 + 0xFFFFFFF0 cut to 32 bits is 60, which
    // would seem to lie inside the file.
    for (const Case& c : {Case{27, "smaller than its header"}, Case{28 + 9, "one byte past the data"},
                          Case{0xFFFFFFF0u, "far past the data"}}) {
        const std::vector<uint8_t> file = makeLayoutFile({{0, c.size, 8}});
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, file.size());
        CVSCLFileSequentialReader<vxgl::IInputStream> reader(&heap);
        // Taken after construction, so the blocks the reader holds from the start are not charged
        // to the failed open.
        const int64_t before = heap.usedBlocks();
        EXPECT_FALSE(reader.open(0, &stream, file.size())) << c.what;
        EXPECT_EQ(reader.getSectionBuffer(), nullptr) << c.what;
        EXPECT_LE(heap.usedBlocks(), before + 1) << c.what << ": only the section table may grow";
    }
    // Without a known length the short read still fails and keeps nothing, and a section that
    // claims far more than arrives costs no more than the first step of its reading.
    struct LargestRequest final : vxgl::IMemoryAllocator {
        vxgl::IMemoryAllocator* base;
        // Keeps the biggest single request over both allocation calls and both loop rounds, so one
        // check after the loop covers everything.
        uint64_t largest = 0;
        explicit LargestRequest(vxgl::IMemoryAllocator* heap) : base(heap) {}
        void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
            largest = size > largest ? size : largest;
            return base->allocate(size, tag);
        }
        void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override {
            largest = size > largest ? size : largest;
            return base->allocateAligned(size, alignment, tag);
        }
        void free(void* pointer) override { base->free(pointer); }
    } counting(&heap);
    // Only 8 record bytes arrive in either round. The second size claims almost 2 GiB, so a buffer
    // allocated from the claim alone would show up in the largest request.
    for (uint32_t size : {28u + 9u, 0x7FFFFFF0u}) {
        const std::vector<uint8_t> file = makeLayoutFile({{0, size, 8}});
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, file.size());
        CVSCLFileSequentialReader<vxgl::IInputStream> reader(&counting);
        // No length is passed, so the claimed size cannot be compared with the file before
        // reading.
        EXPECT_FALSE(reader.open(0, &stream));
        EXPECT_EQ(reader.getSectionBuffer(), nullptr);
    }
    // Holds the reader to growing its buffer as data arrives: a first step of at most 64 KiB,
    // whatever the header claims.
    EXPECT_LE(counting.largest, 64u * 1024);
}

// The 80 bytes are more than a whole 76-byte header and the version digits are ones used in the
// valid files, so it is the signature that makes the open fail. Afterwards load must answer null
// and reset must still be callable.
TEST_F(LayoutFileReaderFixture, NotALayoutFileFailsTheOpen) {
    const uint8_t bytes[80] = {'N', 'O', 'P', 'E', '1', '3', '0', '0'};
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes, 0, sizeof(bytes));
    CVSCLFileLoader loader(nullptr, nullptr, &heap, &heap);
    EXPECT_FALSE(loader.open(&stream, nullptr, sizeof(bytes)));
    EXPECT_EQ(loader.load(0, 0, 0, 0, 0, 0, 1), nullptr);
    loader.reset();
    EXPECT_EQ(VxglProbe::cachedRecordCount(loader), 0u);
}

// The constructor already creates the allocator resource, so close has something to release even
// when no open came before it.
TEST_F(LayoutFileReaderFixture, CloseOnAnUnopenedReaderDropsItsResource) {
    CVSCLFileSequentialReader<vxgl::IInputStream> reader(&heap);
    ASSERT_NE(reader.getAllocatorRes(), nullptr);
    reader.close();
    EXPECT_EQ(reader.getAllocatorRes(), nullptr);
    // Checked while the reader is still in scope, which shows that close itself frees the memory
    // and not the destructor.
    EXPECT_EQ(heap.usedBlocks(), 0);
    EXPECT_FALSE(reader.open(0, nullptr)) << "a closed reader is not opened again";
}

// Drives the section reader directly, with a header built by hand and a stream that begins just
// after where that header would be.
TEST_F(LayoutFileReaderFixture, SectionReaderFreesTheDictionaryTablesItRead) {
    // One dictionary of two entries and one empty dictionary after a 4-byte record area.
    std::vector<uint8_t> data(4, 0xAB);
    auto put = [&data](uint32_t word) {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(word >> (8 * i)));
    };
    // Dictionary 7: id, entry count 2, a zero word, then the offsets 0 and 5. Entry 0 takes 4 size
    // bytes and 1 data byte, which is why entry 1 starts at 5.
    put(7), put(2), put(0), put(0), put(5), put(1), data.push_back('x'), put(2), data.push_back('y'), data.push_back('z');
    // The empty dictionary is its 12 leading bytes alone, with no offsets and no entries.
    put(9), put(0), put(0);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data.data(), 0, data.size());
    // The data is 47 bytes: 4 of records, 31 for dictionary 7 and 12 for dictionary 9. That gives
    // a section size of 75 and 43 dictionary bytes, with records at 28 and dictionaries at 32,
    // both counted from the section header.
    vxgl::scl::vscl::S_VSCL_SECTION_HEADER header{1, uint32_t(28 + data.size()), 4, uint32_t(data.size() - 4), 2, 1, 28, 32};
    prvt::CMemoryAllocatorRes* resource = prvt::sclCreateAllocatorRes(&heap, &heap);
    prvt::CSectionReader<char, vxgl::CByteArrayInputStream> reader;
    EXPECT_TRUE(reader.setup(resource, &stream, 0, header, data.size()));
    // The test gives up its hold on the resource while the reader still needs it to free its
    // tables, so setup has to have taken a hold of its own.
    prvt::sclReleaseRes(resource);
    ASSERT_EQ(reader.getDictionaryCount(), 2u);
    EXPECT_EQ(reader.getEntrySize(7, 1), 2u);
    EXPECT_EQ(reader.getEntrySize(9, 0), 0xFFFFFFFFu) << "an empty dictionary has no entry 0";
    char yz[2] = {};
    EXPECT_TRUE(reader.readEntry(yz, 7, 1, sizeof(yz)));
    EXPECT_EQ(std::string(yz, 2), "yz");
    reader.reset();
    // Zero blocks here means that the tables and the resource itself are gone, so reset must drop
    // the reader's hold last.
    EXPECT_EQ(heap.usedBlocks(), 0);
    EXPECT_FALSE(reader.isReady());
    // A second reset on an already empty reader must be harmless.
    reader.reset();
}

// Adding a record must copy the name, text and stage arrays themselves, while the pointers kept in
// the stage array and the pane pointer are copied as plain values.
TEST_F(LayoutFileReaderFixture, CacheRecordCopiesOwnTheirArrays) {
    prvt::CMemoryAllocatorRes* resource = prvt::sclCreateAllocatorRes(&heap, &heap);
    {
        prvt::CLoaderCache<CVSCLFileLoader::PANE_DATA_CACHE> cache(resource);
        CVSCLFileLoader::PANE_DATA_CACHE::TEX_STAGE stage{};
        auto* source = new CVSCLFileLoader::PANE_DATA_CACHE;
        source->name.setAllocator(resource);
        source->name.reserve(5);
        // The terminator is added as a fifth element because the array is later read as a C
        // string.
        for (char c : {'P', 'a', 'n', 'e', '\0'})
            source->name.add(c);
        source->text.setAllocator(resource);
        source->text.reserve(1);
        source->text.add(7);
        source->stages[2].setAllocator(resource);
        source->stages[2].reserve(1);
        source->stages[2].add(&stage);
        // A made-up address that is only compared, so nothing in the cache may dereference the
        // pane when a record is copied or destroyed.
        source->pane = reinterpret_cast<CPaneBase*>(0x1234);
        ASSERT_TRUE(cache.add(*source));
        // Deleting the source before looking at the copy is the point of the test: an array shared
        // between them would now be freed memory, and would be freed again with the cache.
        delete source;
        CVSCLFileLoader::PANE_DATA_CACHE& copy = cache[0];
        EXPECT_STREQ(copy.name.data(), "Pane");
        EXPECT_EQ(copy.text[0], 7);
        EXPECT_EQ(copy.stages[2][0], &stage) << "stage pointers are shared";
        EXPECT_EQ(copy.pane, reinterpret_cast<CPaneBase*>(0x1234));
        // The argument lies inside the cache's own storage. When add has to grow, the record must
        // be copied before the old storage goes away. One record plus 20 more makes index 20 the
        // last.
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(cache.add(cache[0])) << "growth keeps the records whole";
        EXPECT_STREQ(cache[20].name.data(), "Pane");
    }
    // Released after the inner scope has destroyed the cache, whose arrays were allocated through
    // this resource.
    prvt::sclReleaseRes(resource);
}

namespace {

// A current-form file of one section: 4 bytes of records (2 records) and one dictionary (id 3) of
// entries with the given data, their offsets as stored laid out back to back.
std::vector<uint8_t> makeDictionaryFile(const std::vector<std::vector<uint8_t>>& entries, uint32_t sectionId = 0) {
    std::vector<uint8_t> dictionary;
    auto put = [](std::vector<uint8_t>& to, uint32_t word) {
        for (int i = 0; i < 4; ++i)
            to.push_back(uint8_t(word >> (8 * i)));
    };
    put(dictionary, 3);
    put(dictionary, uint32_t(entries.size()));
    put(dictionary, 0);
    uint32_t offset = 0;
    for (const auto& entry : entries) {
        put(dictionary, offset);
        offset += 4 + uint32_t(entry.size());
    }
    for (const auto& entry : entries) {
        put(dictionary, uint32_t(entry.size()));
        dictionary.insert(dictionary.end(), entry.begin(), entry.end());
    }
    std::vector<uint8_t> file(prvt::kLayoutHeaderBytes, 0);
    std::memcpy(file.data(), "LCSV8300", 8);
    file[12] = 1;
    // The fifth word packs 1 dictionary in the low half and 2 records in the high half, so 4
    // record bytes make records of 2 bytes. The dictionary begins at 28 + 4 = 32.
    const uint32_t header[7] = {sectionId, uint32_t(28 + 4 + dictionary.size()), 4, uint32_t(dictionary.size()),
                                1u | 2u << 16, 28, 32};
    const size_t at = file.size();
    file.resize(at + 28);
    std::memcpy(file.data() + at, header, 28);
    for (uint8_t b : {0x11, 0x22, 0x33, 0x44})
        file.push_back(b);
    file.insert(file.end(), dictionary.begin(), dictionary.end());
    return file;
}

} // namespace

// Compares the positions the reader computed with a layout worked out by hand, then checks the
// limits of the entry and record calls.
TEST_F(LayoutFileReaderFixture, EntriesAreFoundThroughTheirOffsetsAndSizes) {
    // Offsets 0, 10 and 30: entry data at block offsets 28, 38 and 58.
    const std::vector<std::vector<uint8_t>> entries = {
        {1, 2, 3, 4, 5, 6}, std::vector<uint8_t>(16, 7), {}, std::vector<uint8_t>(32, 9)};
    const std::vector<uint8_t> file = makeDictionaryFile(entries);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, file.size());
    CVSCLFileSequentialReader<vxgl::IInputStream> reader(&heap);
    ASSERT_TRUE(reader.open(0, &stream, file.size()));
    const auto& dictionary = reader.bufferedReader().getDictionary(0);
    // A position is the stored offset plus the length of the offset table. With four entries
    // positions[0] is 16 + 0, and the added 16 covers the 12 leading bytes and the entry's size
    // word, giving 32.
    EXPECT_EQ(dictionary.blockStart + 16 + dictionary.positions[0], dictionary.blockStart + 32u);
    // Skips the 4 record bytes, so block points at the dictionary's id.
    const uint8_t* block = reader.getSectionBuffer() + 4;
    EXPECT_EQ(block[32], 1) << "entry 0";
    // Entry 1 has the stored offset 10, so its position is 26 and its data starts at 42.
    EXPECT_EQ(dictionary.blockStart + 16 + dictionary.positions[1] - dictionary.blockStart, 42u);
    // The Part's table for three entries: offsets 0, 10 and 30 start their data at 28, 38 and 58.
    const std::vector<uint8_t> three = makeDictionaryFile({{1, 2, 3, 4, 5, 6}, std::vector<uint8_t>(16, 7), {8}});
    vxgl::CByteArrayInputStream threeStream;
    threeStream.setBuffer(three.data(), 0, three.size());
    CVSCLFileSequentialReader<vxgl::IInputStream> threeReader(&heap);
    ASSERT_TRUE(threeReader.open(0, &threeStream, three.size()));
    const auto& d3 = threeReader.bufferedReader().getDictionary(0);
    // Three entries shorten the table to 12 bytes, so positions[0] is 12 and the data starts at 28
    // where four entries gave 32.
    EXPECT_EQ(16 + d3.positions[0], 28u);
    EXPECT_EQ(16 + d3.positions[1], 38u);
    EXPECT_EQ(16 + d3.positions[2], 58u);

    EXPECT_EQ(reader.getEntrySize(3, 0), 6u);
    // An empty entry has size 0, which is distinct from 0xFFFFFFFF, the answer for an entry that
    // does not exist.
    EXPECT_EQ(reader.getEntrySize(3, 2), 0u) << "an empty entry";
    EXPECT_EQ(reader.getEntrySize(3, 0x8000), 0xFFFFFFFFu);
    // Index 4 is one past the last of the four entries.
    EXPECT_EQ(reader.getEntrySize(3, 4), 0xFFFFFFFFu);
    EXPECT_EQ(reader.getEntrySize(4, 0), 0xFFFFFFFFu) << "no dictionary has that id";
    // Any order from memory.
    uint8_t last[32] = {}, first[6] = {};
    EXPECT_TRUE(reader.readEntry(last, 3, 3, sizeof(last)));
    EXPECT_TRUE(reader.readEntry(first, 3, 0, sizeof(first)));
    EXPECT_EQ(last[31], 9);
    EXPECT_EQ(first[5], 6);
    // An entry larger than the room offered reads nothing.
    uint8_t small[24];
    // The fill value shows whether a refused read has written anything: 24 bytes are offered for a
    // 32-byte entry.
    std::memset(small, 0xEE, sizeof(small));
    EXPECT_FALSE(reader.readEntry(small, 3, 3, sizeof(small)));
    EXPECT_EQ(small[0], 0xEE);
    uint16_t record = 0;
    EXPECT_EQ(reader.getRecordSize(), 2u);
    EXPECT_TRUE(reader.readRecord(&record, 1, sizeof(record)));
    // Record 1 is the bytes 0x33 and 0x44, read as a little-endian number.
    EXPECT_EQ(record, 0x4433);
    EXPECT_FALSE(reader.readRecord(&record, 2, sizeof(record))) << "past the record count";
    EXPECT_FALSE(reader.readRecord(&record, 0, 1)) << "less room than a record";
}

// Streaming mode keeps no section buffer, so each entry read depends on whether the stream can be
// moved to the entry's data.
TEST_F(LayoutFileReaderFixture, StreamingReadsGoForwardOnlyOnAStreamThatCannotSeek) {
    const std::vector<uint8_t> file = makeDictionaryFile({{1, 2}, {3, 4}, {5, 6}});
    // A stream that can only skip: the dictionary table is read when the section begins, so a read
    // of an earlier byte fails instead of answering the bytes where the stream happens to be.
    struct ForwardStream final : vxgl::IInputStream {
        vxgl::CByteArrayInputStream bytes;
        int32_t readByte(uint8_t* byte) override { return bytes.readByte(byte); }
        uint64_t read(void* buffer, uint64_t offset, uint64_t count) override { return bytes.read(buffer, offset, count); }
        uint64_t skip(uint64_t count) override { return bytes.skip(count); }
    } forward;
    forward.bytes.setBuffer(file.data(), 0, file.size());
    CVSCLFileSequentialReader<vxgl::IInputStream> streaming(&heap);
    // The last argument turns off loading the section into memory.
    ASSERT_TRUE(streaming.open(0, &forward, file.size(), false));
    EXPECT_FALSE(streaming.isInMemory());
    EXPECT_EQ(streaming.getSectionBuffer(), nullptr);
    // The size is still answered although the entry's bytes can no longer be reached, so it comes
    // from what was kept when the section began.
    EXPECT_EQ(streaming.getEntrySize(3, 2), 2u);
    uint8_t entry[2] = {};
    EXPECT_FALSE(streaming.readEntry(entry, 3, 2, sizeof(entry)));
    EXPECT_EQ(entry[0], 0);
    // A stream that can seek is served in any order.
    vxgl::CByteArrayInputStream seekable;
    seekable.setBuffer(file.data(), 0, file.size());
    CVSCLFileSequentialReader<vxgl::CByteArrayInputStream> random(&heap);
    ASSERT_TRUE(random.open(0, &seekable, file.size(), false));
    EXPECT_TRUE(random.readEntry(entry, 3, 2, sizeof(entry)));
    EXPECT_EQ(entry[1], 6);
    // Entry 0 lies before entry 2, which was just read, so this read has to move the stream back.
    EXPECT_TRUE(random.readEntry(entry, 3, 0, sizeof(entry)));
    EXPECT_EQ(entry[1], 2);
    // The sum is the file header, section header, records, the dictionary's 12 leading bytes,
    // three offsets, entry 0's size word and its 2 data bytes: 138 with the 76-byte header.
    EXPECT_EQ(random.getPosition(), prvt::kLayoutHeaderBytes + 28u + 4 + 12 + 12 + 4 + 2)
        << "just after entry 0's data";
}

// A claimed size of 28 is the smallest that is accepted, where 27 is refused. The open succeeds
// with a null buffer, so a null buffer alone does not mean failure.
TEST_F(LayoutFileReaderFixture, ASectionOfOnlyItsHeaderHasNoBufferAndNothingToRead) {
    const std::vector<uint8_t> file = makeLayoutFile({{0, 28, 0}});
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, file.size());
    CVSCLFileSequentialReader<vxgl::IInputStream> reader(&heap);
    ASSERT_TRUE(reader.open(0, &stream, file.size()));
    EXPECT_EQ(reader.getSectionBuffer(), nullptr);
    uint8_t byte = 0;
    EXPECT_FALSE(reader.readRecord(&byte, 0, 1));
    EXPECT_FALSE(reader.readEntry(&byte, 0, 0, 1));
    EXPECT_FALSE(reader.nextSection()) << "nothing follows";
}

// The scan ends at the header's section count and not at the end of the data.
TEST_F(LayoutFileReaderFixture, TheScanSkipsSectionsUpToTheHeadersCount) {
    // Section 0 third: found when the header counts three sections, not with two.
    std::vector<uint8_t> file = makeLayoutFile({{7, 28 + 3, 3}, {8, 28 + 5, 5}, {0, 28 + 2, 2}});
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, file.size());
    CVSCLFileSequentialReader<vxgl::IInputStream> reader(&heap);
    ASSERT_TRUE(reader.open(0, &stream, file.size()));
    EXPECT_EQ(reader.getCurrentSection().start, 76u + 31 + 33);
    // Byte 12 is the low byte of the count. Section 0 is still in the file, but as the third
    // section it now lies beyond the count.
    file[12] = 2;
    vxgl::CByteArrayInputStream shortStream;
    shortStream.setBuffer(file.data(), 0, file.size());
    CVSCLFileSequentialReader<vxgl::IInputStream> shortReader(&heap);
    EXPECT_FALSE(shortReader.open(0, &shortStream, file.size()));
    // An old version: the 100-byte header puts the first section at 100.
    std::vector<uint8_t> old(100, 0);
    std::memcpy(old.data(), "LCSV0300", 8);
    old[12] = 1;
    const uint32_t header[7] = {0, 28, 0, 0, 0, 28, 28};
    old.insert(old.end(), reinterpret_cast<const uint8_t*>(header), reinterpret_cast<const uint8_t*>(header) + 28);
    vxgl::CByteArrayInputStream oldStream;
    oldStream.setBuffer(old.data(), 0, old.size());
    CVSCLFileSequentialReader<vxgl::IInputStream> oldReader(&heap);
    ASSERT_TRUE(oldReader.open(0, &oldStream, old.size()));
    EXPECT_EQ(oldReader.getHeaderSize(), 100u);
    EXPECT_EQ(oldReader.getCurrentSection().start, 100u);
}

// The framework's random-access reader: the section table, the last section of an id, positions
// from a base, and entries sought backwards in streaming mode.
TEST_F(LayoutFileReaderFixture, TheTableReaderTakesTheLastSectionOfAnIdFromItsBase) {
    // The sections start at 76, 108, 140 and 176. The two with id 256 differ in length, so the
    // record size tells which one was begun.
    std::vector<uint8_t> file = makeLayoutFile({{0, 28 + 4, 4}, {256, 28 + 4, 4}, {1, 28 + 8, 8}, {256, 28 + 8, 8}});
    // One record per section, right after its header.
    for (size_t at = prvt::kLayoutHeaderBytes; at + 28 <= file.size();) {
        // One record in the high half and no dictionaries in the low half, so the record size
        // equals the section's record bytes.
        const uint32_t counts = 1u << 16, recordOffset = 28;
        std::memcpy(file.data() + at + 16, &counts, 4);
        std::memcpy(file.data() + at + 20, &recordOffset, 4);
        uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4);
        at += size;
    }
    // The start of the last section: 76 + 64 + 36 = 176.
    const uint32_t secondStart = uint32_t(prvt::kLayoutHeaderBytes) + (28 + 4) * 2 + (28 + 8);
    // Base 13 puts the file behind filler at an odd offset, so a position that forgets the base,
    // or data that is assumed to be aligned, would show.
    for (const uint32_t base : {0u, 13u}) {
        for (const bool inMemory : {false, true}) {
            SCOPED_TRACE(std::to_string(base) + (inMemory ? " in memory" : " streaming"));
            std::vector<uint8_t> bytes(base, 0xEE);
            bytes.insert(bytes.end(), file.begin(), file.end());
            vxgl::CByteArrayInputStream stream;
            stream.setBuffer(bytes.data(), 0, bytes.size());
            // The stream is already placed at the base when open is called, and the base is passed
            // as well.
            stream.setPosition(base);
            CVSCLFileReader<vxgl::CByteArrayInputStream> reader(&heap);
            ASSERT_TRUE(reader.open(256, &stream, base, inMemory));
            EXPECT_EQ(reader.getSectionCount(), 4u);
            // Section starts are relative to the base, so the same 176 is expected for both bases.
            EXPECT_EQ(reader.getCurrentSection().start, secondStart);
            EXPECT_EQ(reader.getRecordSize(), 8u);
            if (!inMemory) {
                // The stream position does include the base: 13 + 176 + 28 = 217 in the second
                // round.
                EXPECT_EQ(reader.getPosition(), base + secondStart + 28);
            }
            // Back to the first section: a backward move of the stream.
            ASSERT_TRUE(reader.beginSectionById(0));
            uint8_t record[4] = {};
            ASSERT_TRUE(reader.readRecord(record, 0, sizeof record));
            EXPECT_EQ(record[0], 0);
            EXPECT_EQ(record[3], 3);
            // An id that is not in the table is refused, and the reader can still begin other
            // sections afterwards.
            EXPECT_FALSE(reader.beginSectionById(7));
            // The next section of the table follows the first entry with the current id: from the
            // last 256 it is the section after the first 256.
            ASSERT_TRUE(reader.beginSectionById(256));
            ASSERT_TRUE(reader.nextSection());
            EXPECT_EQ(reader.getCurrentSection().id(), 1u);
            EXPECT_EQ(reader.getRecordSize(), 8u);
            // From id 1 the move reaches the fourth table entry, so the start is 176 again.
            ASSERT_TRUE(reader.nextSection());
            EXPECT_EQ(reader.getCurrentSection().id(), 256u);
            EXPECT_EQ(reader.getCurrentSection().start, secondStart);
            ASSERT_TRUE(reader.beginSectionById(0));
            // This move lands on the first 256, the one that beginSectionById passes over in
            // favour of the last.
            ASSERT_TRUE(reader.nextSection());
            EXPECT_EQ(reader.getCurrentSection().id(), 256u);
            // After a move the position is that of the new section's data.
            ASSERT_TRUE(reader.beginSectionById(1));
            ASSERT_TRUE(reader.nextSection());
            if (!inMemory) {
                EXPECT_EQ(reader.getPosition(), base + secondStart + 28);
            }
            reader.close();
        }
    }
}

// seekEntry must place the caller's own stream at the entry in both modes, even when the section
// is already in memory and readEntry could do without the stream.
TEST_F(LayoutFileReaderFixture, EntriesAreSoughtBackwardsAndTheStreamFollowsThem) {
    const std::vector<uint8_t> file = makeDictionaryFile({{1, 2, 3}, {4, 5, 6, 7}}, 256);
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "streaming");
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, file.size());
        CVSCLFileReader<vxgl::CByteArrayInputStream> reader(&heap);
        ASSERT_TRUE(reader.open(256, &stream, 0, inMemory));
        uint8_t second[4] = {};
        ASSERT_TRUE(reader.readEntry(second, 3, 1, sizeof second));
        // Entry 0's data is at 132: 76 + 28 + 4 for headers and records, then 12 + 8 + 4 for the
        // dictionary's leading bytes, two offsets and the size word.
        ASSERT_TRUE(reader.seekEntry(3, 0));
        // The file stream stands at the first entry's bytes.
        uint8_t first[3] = {};
        // Reads from the stream directly, which moves it without the reader's knowledge. Beginning
        // the section again below must therefore not rely on where the stream was left.
        ASSERT_EQ(stream.read(first, 0, 3), 3u);
        EXPECT_EQ(first[0], 1);
        EXPECT_EQ(first[2], 3);
        EXPECT_EQ(second[3], 7);
        // The only section is the last one of the table: no next section, and the table still
        // begins it again.
        EXPECT_FALSE(reader.nextSection());
        ASSERT_TRUE(reader.beginSectionById(256));
        uint8_t again[4] = {};
        ASSERT_TRUE(reader.readEntry(again, 3, 1, sizeof again));
        EXPECT_EQ(again[3], 7);
        reader.close();
    }
}
