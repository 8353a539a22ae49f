// The layout file sequential reader and the loader's caches: header and section walk, sections
// that lie about their size, closing and releasing, and record copies that own their arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "screenlayout/LayoutFileLoader.h"
#include "screenlayout/LayoutFileReader.h"

using namespace vxgl::scl;

namespace {

// A current-form header with the section count, then sections of (id, size, record bytes).
struct SectionSpec {
    uint32_t id;
    uint32_t size;
    uint32_t recordBytes;
};
std::vector<uint8_t> makeLayoutFile(const std::vector<SectionSpec>& sections) {
    std::vector<uint8_t> file(prvt::kLayoutHeaderBytes, 0);
    std::memcpy(file.data(), "LCSV", 4);
    std::memcpy(file.data() + 4, "1300", 4);
    const uint32_t count = uint32_t(sections.size());
    std::memcpy(file.data() + 12, &count, 4);
    for (const SectionSpec& s : sections) {
        uint32_t header[7] = {s.id, s.size, s.recordBytes, 0, 0, 1, 28};
        const size_t at = file.size();
        file.resize(at + 28);
        std::memcpy(file.data() + at, header, 28);
        for (uint32_t i = 0; i < s.recordBytes; ++i)
            file.push_back(uint8_t(s.id + i));
    }
    return file;
}

class LayoutFileReaderFixture : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(heap.usedBlocks(), 0) << "reader memory left behind"; }
    scltest::SystemTestAllocator heap;
};

} // namespace

TEST_F(LayoutFileReaderFixture, OpensTheAskedSectionAndReadsItWhole) {
    const std::vector<uint8_t> file = makeLayoutFile({{0, 28 + 8, 8}, {1, 28 + 4, 4}});
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, file.size());
    CVSCLFileSequentialReader<vxgl::IInputStream> reader(&heap);
    ASSERT_TRUE(reader.open(1, &stream, file.size()));
    EXPECT_EQ(reader.getHeaderSize(), 76u);
    EXPECT_EQ(reader.getCurrentSection().id(), 1u);
    ASSERT_NE(reader.getSectionBuffer(), nullptr);
    EXPECT_EQ(reader.getSectionBuffer()[0], 1);
    EXPECT_EQ(reader.getSectionBuffer()[3], 4);
    EXPECT_TRUE(reader.bufferedReader().isReady());
}

TEST_F(LayoutFileReaderFixture, SectionsThatLieAboutTheirSizeAreRefusedBeforeAllocating) {
    struct Case {
        uint32_t size;
        const char* what;
    };
    for (const Case& c : {Case{27, "smaller than its header"}, Case{28 + 9, "one byte past the data"},
                          Case{0xFFFFFFF0u, "far past the data"}}) {
        const std::vector<uint8_t> file = makeLayoutFile({{0, c.size, 8}});
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, file.size());
        CVSCLFileSequentialReader<vxgl::IInputStream> reader(&heap);
        const int64_t before = heap.usedBlocks();
        EXPECT_FALSE(reader.open(0, &stream, file.size())) << c.what;
        EXPECT_EQ(reader.getSectionBuffer(), nullptr) << c.what;
        EXPECT_LE(heap.usedBlocks(), before + 1) << c.what << ": only the section table may grow";
    }
    // Without a known length the short read still fails and keeps nothing.
    const std::vector<uint8_t> file = makeLayoutFile({{0, 28 + 9, 8}});
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, file.size());
    CVSCLFileSequentialReader<vxgl::IInputStream> reader(&heap);
    EXPECT_FALSE(reader.open(0, &stream));
    EXPECT_EQ(reader.getSectionBuffer(), nullptr);
}

TEST_F(LayoutFileReaderFixture, NotALayoutFileFailsTheOpen) {
    const uint8_t bytes[80] = {'N', 'O', 'P', 'E', '1', '3', '0', '0'};
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes, 0, sizeof(bytes));
    CVSCLFileLoader loader(nullptr, nullptr, &heap, &heap);
    EXPECT_FALSE(loader.open(&stream, nullptr, sizeof(bytes)));
    EXPECT_EQ(loader.load(0, 0, 0, 0, 0, 0, 1), nullptr);
    loader.reset();
    EXPECT_EQ(loader.getCachedRecordCount(), 0u);
}

TEST_F(LayoutFileReaderFixture, CloseOnAnUnopenedReaderDropsItsResource) {
    CVSCLFileSequentialReader<vxgl::IInputStream> reader(&heap);
    ASSERT_NE(reader.getAllocatorRes(), nullptr);
    reader.close();
    EXPECT_EQ(reader.getAllocatorRes(), nullptr);
    EXPECT_EQ(heap.usedBlocks(), 0);
    EXPECT_FALSE(reader.open(0, nullptr)) << "a closed reader is not opened again";
}

TEST_F(LayoutFileReaderFixture, SectionReaderFreesTheDictionaryTablesItRead) {
    // One dictionary of two entries and one empty dictionary after a 4-byte record area.
    std::vector<uint8_t> data(4, 0xAB);
    auto put = [&data](uint32_t word) {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(word >> (8 * i)));
    };
    put(7), put(2), put(0), put(0), put(5), put(1), data.push_back('x'), put(2), data.push_back('y'), data.push_back('z');
    put(9), put(0), put(0);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data.data(), 0, data.size());
    vxgl::scl::vscl::S_VSCL_SECTION_HEADER header{1, uint32_t(28 + data.size()), 4, uint32_t(data.size() - 4), 2, 1, 28, 32};
    prvt::CMemoryAllocatorRes* resource = prvt::sclCreateAllocatorRes(&heap, &heap);
    prvt::CSectionReader<char, vxgl::CByteArrayInputStream> reader;
    EXPECT_TRUE(reader.setup(resource, &stream, 0, header, data.size()));
    prvt::sclReleaseRes(resource);
    ASSERT_EQ(reader.getDictionaryCount(), 2u);
    EXPECT_EQ(reader.getEntrySize(7, 1), 2u);
    EXPECT_EQ(reader.getEntrySize(9, 0), 0xFFFFFFFFu) << "an empty dictionary has no entry 0";
    char yz[2] = {};
    EXPECT_TRUE(reader.readEntry(yz, 7, 1, sizeof(yz)));
    EXPECT_EQ(std::string(yz, 2), "yz");
    reader.reset();
    EXPECT_EQ(heap.usedBlocks(), 0);
    EXPECT_FALSE(reader.isReady());
    reader.reset();
}

TEST_F(LayoutFileReaderFixture, CacheRecordCopiesOwnTheirArrays) {
    prvt::CMemoryAllocatorRes* resource = prvt::sclCreateAllocatorRes(&heap, &heap);
    {
        prvt::CLoaderCache<CVSCLFileLoader::PANE_DATA_CACHE> cache(resource);
        CVSCLFileLoader::PANE_DATA_CACHE::TEX_STAGE stage{};
        auto* source = new CVSCLFileLoader::PANE_DATA_CACHE;
        source->name.setAllocator(resource);
        source->name.reserve(5);
        for (char c : {'P', 'a', 'n', 'e', '\0'})
            source->name.add(c);
        source->text.setAllocator(resource);
        source->text.reserve(1);
        source->text.add(7);
        source->stages[2].setAllocator(resource);
        source->stages[2].reserve(1);
        source->stages[2].add(&stage);
        source->pane = reinterpret_cast<CPaneBase*>(0x1234);
        ASSERT_TRUE(cache.add(*source));
        delete source;
        CVSCLFileLoader::PANE_DATA_CACHE& copy = cache[0];
        EXPECT_STREQ(copy.name.data(), "Pane");
        EXPECT_EQ(copy.text[0], 7);
        EXPECT_EQ(copy.stages[2][0], &stage) << "stage pointers are shared";
        EXPECT_EQ(copy.pane, reinterpret_cast<CPaneBase*>(0x1234));
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(cache.add(cache[0])) << "growth keeps the records whole";
        EXPECT_STREQ(cache[20].name.data(), "Pane");
    }
    prvt::sclReleaseRes(resource);
}
