// Model files: header and version checks, the counts record by chunk version, the block size, the
// loader's one block, skipped chunks, and refused files leaving nothing allocated.
#include "vxgl/model/ModelFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ModelFileWriter.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/system/Refusal.h"

namespace {

using modelfile::word;

// A heap whose block count shows whether a refused file left anything allocated.
struct Heap {
    explicit Heap(uint64_t bytes = 1u << 20) : memory(bytes) { allocator.init(memory.data(), bytes, 4, 4, 16); }
    std::vector<uint8_t> memory;
    vxgl::CMemoryAllocator allocator;
};

vxgl::CModelData* load(const std::vector<uint8_t>& bytes, vxgl::IMemoryAllocator* allocator) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return vxgl::CModelData::CreateModelData(stream, nullptr, allocator, nullptr);
}

modelfile::Chunk unknownChunk(uint32_t tag, size_t bytes) {
    modelfile::Chunk chunk;
    chunk.tag = tag;
    chunk.body.assign(bytes, 0xEE);
    return chunk;
}

TEST(ModelFileTest, AcceptsFileVersionsThreeToSevenOnly) {
    struct Case {
        const char* version;
        bool loads;
    };
    const Case cases[] = {{"3300", true}, {"5300", true}, {"7300", true}, {"2300", false}, {"8300", false},
                          {"3301", false}};
    for (const Case& c : cases) {
        Heap heap;
        modelfile::ModelFile file;
        file.version = modelfile::word(*reinterpret_cast<const char(*)[5]>(c.version));
        vxgl::CModelData* data = load(modelfile::writeModelFile(file), &heap.allocator);
        EXPECT_EQ(data != nullptr, c.loads) << c.version;
        if (data != nullptr) {
            EXPECT_EQ(data->getRefCount(), 1);
            EXPECT_EQ(data->getBlockAllocator(), &heap.allocator);
            EXPECT_EQ(heap.allocator.getUsedBlockCount(), 1);
            data->release();
        }
        EXPECT_EQ(heap.allocator.getUsedBlockCount(), 0) << c.version;
    }
    Heap heap;
    std::vector<uint8_t> bytes = modelfile::writeModelFile(modelfile::ModelFile{});
    bytes[0] = 'X';
    EXPECT_EQ(load(bytes, &heap.allocator), nullptr);
}

// Only the counts chunk: a block of the object and the record's tables, bounds zero.
TEST(ModelFileTest, CountsOnlyFileIsOneBlockSizedFromTheRecord) {
    Heap heap;
    modelfile::ModelFile file;
    modelfile::setCount(file, 20, 3);
    modelfile::setCount(file, 88, 2);
    const std::vector<uint8_t> bytes = modelfile::writeModelFile(file);
    vxgl::CModelData* data = load(bytes, &heap.allocator);
    ASSERT_NE(data, nullptr);
    vxgl::S_MODEL_COUNTS counts;
    counts.words[20 / 4] = 3;
    counts.words[88 / 4] = 2;
    const uint64_t objectBytes = (sizeof(vxgl::CModelData) + 15) & ~uint64_t(15);
    EXPECT_EQ(data->getBlockBytes(), objectBytes + vxgl::modelBlockSize(counts));
    EXPECT_EQ(heap.allocator.getBlockSize(data), data->getBlockBytes());
    EXPECT_EQ(data->getBoxMin().getX(), 0.0f);
    EXPECT_EQ(data->getBoxMax().raw()[3], 0.0f);
    EXPECT_EQ(data->getGroupCount(), 0u);
    EXPECT_EQ(data->getDataTable(), nullptr);
    EXPECT_EQ(data->getSection1Records(), nullptr);
    EXPECT_EQ(data->getMaterials(), nullptr);
    EXPECT_EQ(data->getBonePalettes(), nullptr);
    EXPECT_EQ(data->getSubmeshes(), nullptr);
    data->release();
    EXPECT_EQ(heap.allocator.getUsedBlockCount(), 0);
}

TEST(ModelFileTest, BlockSizeFollowsEveryWeight) {
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> words; // (byte offset, value)
        uint64_t size;
    };
    // Empty record: 16 * floor(411 / 16) + 32.
    const Case cases[] = {
        {{}, 432},
        {{{20, 1}}, 16 * (611 / 16) + 32},                                      // a material
        {{{4, 3}, {8, 5}}, 16 * ((411 + 16 * (145 / 16)) / 16) + 48 * 15 + 32}, // bones: product and rounding term
        {{{176, 1}, {180, 2}}, 16 * ((411 + 104 + 88 + 8) / 16) + 32},           // hair only with records
        {{{180, 2}}, 432},                                                        // hair segments without records
        {{{148, 2}}, 16 * ((411 + 512 + 16) / 16) + 32},                          // ranges at least one per record
        {{{148, 2}, {172, 5}}, 16 * ((411 + 512 + 40) / 16) + 32},
        {{{36, 17}, {168, 5}}, 432 + 32 + 5},                                     // values rounded up to 16, raw bytes
        {{{12, 1}, {16, 2}, {88, 1}, {240, 1}}, 432 + 64 * 3 + 96 + 48},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        vxgl::S_MODEL_COUNTS counts;
        for (const auto& [offset, value] : cases[i].words)
            counts.words[offset / 4] = value;
        EXPECT_EQ(vxgl::modelBlockSize(counts), cases[i].size) << "case " << i;
    }
    // Products of file words do not wrap: the size is far above the cap.
    vxgl::S_MODEL_COUNTS huge;
    huge.words[1] = huge.words[2] = 0xFFFFFFFFu;
    EXPECT_GT(vxgl::modelBlockSize(huge), uint64_t(1) << 60);
}

TEST(ModelFileTest, CountsRecordLengthFollowsItsChunkVersion) {
    struct Case {
        const char* version;
        uint32_t bytes;
    };
    const Case cases[] = {{"0200", 128}, {"1200", 132}, {"2200", 148}, {"3200", 192}, {"0300", 248}, {"9999", 248}};
    for (const Case& c : cases) {
        // A record of 248 bytes of ones: the words past the version's length must not be read.
        modelfile::Bytes chunk;
        chunk.u32(word("FM1G")).u32(word(*reinterpret_cast<const char(*)[5]>(c.version))).u32(12 + 248);
        for (int i = 0; i < 62; ++i)
            chunk.u32(1);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(chunk.data().data(), 0, chunk.size());
        vxgl::S_MODEL_COUNTS counts;
        ASSERT_TRUE(vxgl::readModelCounts(stream, counts)) << c.version;
        EXPECT_EQ(stream.getPosition(), 12u + c.bytes) << c.version;
        for (uint32_t i = 0; i < 62; ++i)
            ASSERT_EQ(counts.words[i], i < c.bytes / 4 ? 1u : 0u) << c.version << " word " << i;
        // The size counts the missing words as zero.
        stream.setPosition(0);
        uint64_t size = 0;
        ASSERT_TRUE(vxgl::measureModelData(stream, &size));
        EXPECT_EQ(size, vxgl::modelBlockSize(counts)) << c.version;
        // One byte short of the version's record fails.
        stream.setBuffer(chunk.data().data(), 0, 12 + c.bytes - 1);
        EXPECT_FALSE(vxgl::readModelCounts(stream, counts)) << c.version;
    }
    modelfile::Bytes notCounts;
    notCounts.u32(word("GM1G")).u32(word("0200")).u32(140).text("", 128);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(notCounts.data().data(), 0, notCounts.size());
    uint64_t size = 0;
    EXPECT_FALSE(vxgl::measureModelData(stream, &size));
}

TEST(ModelFileTest, HeaderSizeSkipsToTheFirstChunk) {
    Heap heap;
    modelfile::ModelFile file;
    file.headerPadding = 40;
    file.chunks.push_back(unknownChunk(word("ABCD"), 7));
    vxgl::CModelData* data = load(modelfile::writeModelFile(file), &heap.allocator);
    ASSERT_NE(data, nullptr);
    data->release();

    // A header size below the header itself, or beyond the file, is refused.
    std::vector<uint8_t> bytes = modelfile::writeModelFile(file);
    for (const uint32_t headerSize : {20u, uint32_t(bytes.size() + 1)}) {
        for (int i = 0; i < 4; ++i)
            bytes[12 + i] = uint8_t(headerSize >> (8 * i));
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        EXPECT_FALSE(vxgl::checkModelHeader(stream)) << headerSize;
    }
    EXPECT_EQ(heap.allocator.getUsedBlockCount(), 0);
}

TEST(ModelFileTest, UnknownChunksAreSkippedBySize) {
    Heap heap;
    modelfile::ModelFile file;
    file.chunks.push_back(unknownChunk(word("ABCD"), 5));
    file.chunks.push_back(unknownChunk(word("WXYZ"), 0));
    file.chunks.push_back(unknownChunk(word("ABCD"), 64));
    vxgl::CModelData* data = load(modelfile::writeModelFile(file), &heap.allocator);
    ASSERT_NE(data, nullptr);
    data->release();

    // A chunk whose size does not cover its own frame cannot be skipped.
    std::vector<uint8_t> bytes = modelfile::writeModelFile(file);
    const size_t second = modelfile::chunkBoundaries(bytes)[2];
    bytes[second + 8] = 11;
    EXPECT_EQ(load(bytes, &heap.allocator), nullptr);
    EXPECT_EQ(heap.allocator.getUsedBlockCount(), 0);
}

// Cutting the file anywhere, claiming more chunks than it holds, asking for a block above the cap
// or one the allocator cannot give: null, and the heap is as before.
TEST(ModelFileTest, RefusedFilesLeaveNothingAllocated) {
    modelfile::ModelFile file;
    modelfile::setCount(file, 20, 2);
    file.chunks.push_back(unknownChunk(word("ABCD"), 20));
    file.chunks.push_back(unknownChunk(word("EFGH"), 3));
    const std::vector<uint8_t> bytes = modelfile::writeModelFile(file);
    Heap heap;
    const std::vector<size_t> boundaries = modelfile::chunkBoundaries(bytes);
    ASSERT_EQ(boundaries.size(), 4u);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        ASSERT_EQ(load(truncated, &heap.allocator), nullptr) << "cut at " << cut;
        ASSERT_EQ(heap.allocator.getUsedBlockCount(), 0) << "cut at " << cut;
    }

    file.chunkCountOverride = 4;
    EXPECT_EQ(load(modelfile::writeModelFile(file), &heap.allocator), nullptr);
    file.chunkCountOverride = -1;

    modelfile::ModelFile lying;
    modelfile::setCount(lying, 4, 0xFFFFFFFFu);
    modelfile::setCount(lying, 8, 0xFFFFFFFFu);
    EXPECT_EQ(load(modelfile::writeModelFile(lying), &heap.allocator), nullptr);
    modelfile::ModelFile large;
    modelfile::setCount(large, 168, 1u << 22); // 4 MiB of raw bytes: under the cap, over the heap
    EXPECT_EQ(load(modelfile::writeModelFile(large), &heap.allocator), nullptr);
    EXPECT_EQ(heap.allocator.getUsedBlockCount(), 0);
}

// Each refusal names the check that failed, for the loader that logs it with the file's name.
TEST(ModelFileTest, RefusalsNameTheCheckThatFailed) {
    modelfile::ModelFile file;
    file.chunks.push_back(unknownChunk(word("ABCD"), 20));
    file.chunks.push_back(unknownChunk(word("EFGH"), 3));
    const std::vector<uint8_t> good = modelfile::writeModelFile(file);
    const std::vector<size_t> boundaries = modelfile::chunkBoundaries(good);
    ASSERT_EQ(boundaries.size(), 4u);
    auto putWord = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    auto cutAt = [](size_t size) { return [size](std::vector<uint8_t>& b) { b.resize(size); }; };
    modelfile::ModelFile lying;
    modelfile::setCount(lying, 4, 0xFFFFFFFFu);
    modelfile::setCount(lying, 8, 0xFFFFFFFFu);
    modelfile::ModelFile large;
    modelfile::setCount(large, 168, 1u << 22);
    modelfile::ModelFile moreChunks = file;
    moreChunks.chunkCountOverride = 4;
    const struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::function<void(std::vector<uint8_t>&)> breakIt;
        const char* reason;
    } cases[] = {
        {"magic", good, [](auto& b) { b[0] ^= 0xFF; }, "bad magic"},
        {"cut in the header", good, cutAt(10), "file shorter than its header"},
        {"version", good, [&](auto& b) { putWord(b, 4, word("9300")); }, "unknown version"},
        {"header size", good, [&](auto& b) { putWord(b, 12, 20); }, "header size outside the file"},
        {"no counts chunk", good, cutAt(boundaries[0]), "no counts chunk after the header"},
        {"cut in the counts", good, cutAt(boundaries[0] + 20), "counts record cut short"},
        {"counts too large",
         modelfile::writeModelFile(lying),
         {},
         "counts record asks for more than a model block holds"},
        {"block over the heap", modelfile::writeModelFile(large), {}, "no memory for the model block"},
        {"more chunks than the file",
         modelfile::writeModelFile(moreChunks),
         {},
         "chunk 3 of 4: header cut short or size below its header"},
        {"chunk size below its frame", good, [&](auto& b) { putWord(b, boundaries[2] + 8, 11); },
         "chunk 2 of 3: header cut short or size below its header"},
        {"cut in a chunk", good, cutAt(boundaries[1] + 12 + 5), "chunk ABCD cut short"},
        {"second counts chunk", good, [&](auto& b) { putWord(b, boundaries[1], word("FM1G")); },
         "chunk FM1G is refused (a count, offset or index outside the data, or the data cut short)"},
    };
    Heap heap;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        if (c.breakIt)
            c.breakIt(bytes);
        vxgl::takeRefusal();
        EXPECT_EQ(load(bytes, &heap.allocator), nullptr) << c.name;
        EXPECT_EQ(vxgl::takeRefusal(), c.reason) << c.name;
    }
    EXPECT_EQ(heap.allocator.getUsedBlockCount(), 0);
    vxgl::CModelData* data = load(good, &heap.allocator);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(vxgl::takeRefusal(), "") << "a file that loads notes nothing";
    data->release();
}

std::vector<uint8_t> valueBytes(size_t count, uint8_t first) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(first + i);
    return bytes;
}

// A geometry chunk of every section the loader reads, its counts written to match.
modelfile::Geometry sampleGeometry() {
    modelfile::Geometry geometry;
    geometry.boundsMin[0] = -1.0f;
    geometry.boundsMax[2] = 2.5f;
    std::array<uint8_t, 64> record{};
    record[0] = 0x11;
    record[63] = 0x22;
    geometry.section1 = {record, record};
    modelfile::Material material;
    material.first = 7;
    material.second = 9;
    material.textures = {std::array<uint8_t, 12>{1, 2, 3}, std::array<uint8_t, 12>{4, 5, 6}};
    geometry.materials = {material, modelfile::Material{}};
    geometry.parameterSets = {
        {{"colour", 0x30000, 1, 4, valueBytes(16, 0x10)},
         {"fBW", 0x50007, 4, 1, valueBytes(4, 0x40)},
         {"mask", 0, 7, 2, valueBytes(8, 0x50)}},
        {{"", 0, 2, 1, valueBytes(3, 0x60)}, {"empty", 0, 1, 0, {}}},
    };
    geometry.palettes = {{{3, 0, 0}, {0x80000002u, 1, 1}}, {}};
    modelfile::Submesh submesh;
    submesh.words[2] = 1;
    submesh.words[7] = 77;
    submesh.ranges = {{1, 2, 3, 4, 5}};
    geometry.submeshes = {submesh, modelfile::Submesh{}};
    return geometry;
}

TEST(ModelFileTest, GeometrySectionsBecomeTables) {
    Heap heap;
    modelfile::ModelFile file;
    modelfile::addGeometry(file, sampleGeometry());
    vxgl::CModelData* data = load(modelfile::writeModelFile(file), &heap.allocator);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getBoxMin().getX(), -1.0f);
    EXPECT_EQ(data->getBoxMin().raw()[3], 1.0f);
    EXPECT_EQ(data->getBoxMax().getZ(), 2.5f);

    const vxgl::S_MODEL_SECTION1_TABLE* section1 = data->getSection1Records();
    ASSERT_NE(section1, nullptr);
    ASSERT_EQ(section1->count, 2u);
    EXPECT_EQ(section1->records()[1].bytes[0], 0x11);
    EXPECT_EQ(section1->records()[1].bytes[63], 0x22);

    const vxgl::S_MODEL_MATERIAL_TABLE* materials = data->getMaterials();
    ASSERT_NE(materials, nullptr);
    ASSERT_EQ(materials->count, 2u);
    const vxgl::S_MODEL_MATERIAL& first = materials->materials()[0];
    EXPECT_EQ(first.textureCount, 2);
    EXPECT_EQ(first.first, 7);
    EXPECT_EQ(first.second, 9);
    EXPECT_EQ(first.textures[1][2], 6);
    EXPECT_EQ(first.textures[2][0], 0) << "unused texture slots stay zero";
    EXPECT_EQ(materials->materials()[1].textureCount, 0);

    const vxgl::ModelDataTable* sets = data->getDataTable();
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->groupCount, 2u);
    ASSERT_EQ(sets->groups[0]->recordCount, 3u);
    const vxgl::S_MODEL_TABLE_RECORD* records = sets->groups[0]->records();
    EXPECT_STREQ(reinterpret_cast<const char*>(records[0].inner), "colour");
    EXPECT_EQ(records[0].dataSize, 16u);
    EXPECT_EQ(records[0].extraSize, 7u);
    EXPECT_EQ(records[0].kind, int32_t(1 | 4 << 16));
    EXPECT_EQ(records[1].reserved, 0x50002u) << "\"fBW\" takes flags 2 in its low half";
    EXPECT_EQ(records[0].reserved, 0x30000u);
    // The value area: type 1 and 2 values from its bottom in file order, types 4 and 7 from its top.
    const uint8_t* bottom = records[0].data;
    EXPECT_EQ(sets->groups[1]->records()[0].data, bottom + 16);
    EXPECT_EQ(records[1].data + 4, bottom + 32) << "type 4 at the very top of the 32-byte area";
    EXPECT_EQ(records[2].data + 8, records[1].data) << "type 7 right below it";
    EXPECT_EQ(records[1].data[0], 0x40);
    EXPECT_EQ(records[2].data[7], 0x57);
    const vxgl::S_MODEL_TABLE_RECORD& unnamed = sets->groups[1]->records()[0];
    EXPECT_EQ(unnamed.inner, nullptr);
    EXPECT_EQ(sets->groups[1]->records()[1].data, nullptr) << "no value, no pointer";

    const vxgl::S_MODEL_PALETTE_TABLE* palettes = data->getBonePalettes();
    ASSERT_NE(palettes, nullptr);
    ASSERT_EQ(palettes->count, 2u);
    ASSERT_EQ(palettes->palettes()[0]->entryCount, 2u);
    EXPECT_EQ(palettes->palettes()[0]->entries()[1].index, 0x80000002u);
    EXPECT_EQ(palettes->palettes()[1]->entryCount, 0u);

    const vxgl::S_MODEL_SUBMESH_TABLE* submeshes = data->getSubmeshes();
    ASSERT_NE(submeshes, nullptr);
    ASSERT_EQ(submeshes->count, 2u);
    EXPECT_EQ(submeshes->submeshes()[0]->words[7], 77u);
    EXPECT_EQ(submeshes->submeshes()[0]->words[8], 1u);
    EXPECT_EQ(submeshes->submeshes()[0]->range(0)[4], 5u);
    EXPECT_EQ(submeshes->submeshes()[1]->words[8], 0u);

    // Every table lies inside the block.
    const auto* begin = reinterpret_cast<const uint8_t*>(data);
    const auto* end = begin + data->getBlockBytes();
    for (const void* table : {static_cast<const void*>(section1), static_cast<const void*>(materials),
                              static_cast<const void*>(sets), static_cast<const void*>(palettes),
                              static_cast<const void*>(submeshes), static_cast<const void*>(records[2].data)})
        EXPECT_TRUE(table >= begin && table < end);
    data->release();
    EXPECT_EQ(heap.allocator.getUsedBlockCount(), 0);
}

// Cut files, counts that undercount the tables, and sections outside the data model: refused, with
// nothing left allocated.
TEST(ModelFileTest, BrokenGeometryIsRefused) {
    Heap heap;
    modelfile::ModelFile file;
    modelfile::addGeometry(file, sampleGeometry());
    const std::vector<uint8_t> bytes = modelfile::writeModelFile(file);
    for (size_t cut = modelfile::chunkBoundaries(bytes)[1]; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        ASSERT_EQ(load(truncated, &heap.allocator), nullptr) << "cut at " << cut;
        ASSERT_EQ(heap.allocator.getUsedBlockCount(), 0) << "cut at " << cut;
    }

    struct Case {
        const char* what;
        void (*change)(modelfile::ModelFile& file, modelfile::Geometry& geometry);
    };
    const Case cases[] = {
        {"value bytes undercounted",
         [](modelfile::ModelFile& f, modelfile::Geometry&) { modelfile::setCount(f, 36, 0); }},
        {"section-1 records undercounted",
         [](modelfile::ModelFile& f, modelfile::Geometry& g) {
             g.section1.resize(40);
             modelfile::setCount(f, 16, 0);
         }},
        {"every count zero, many materials",
         [](modelfile::ModelFile& f, modelfile::Geometry& g) {
             g.materials.resize(30);
             modelfile::setCount(f, 20, 0);
         }},
        {"17 texture entries",
         [](modelfile::ModelFile&, modelfile::Geometry& g) { g.materials[0].textures.resize(17); }},
    };
    for (const Case& c : cases) {
        modelfile::ModelFile changed;
        modelfile::Geometry geometry = sampleGeometry();
        c.change(changed, geometry); // a first pass sizes the lists
        changed = modelfile::ModelFile{};
        modelfile::addGeometry(changed, geometry);
        c.change(changed, geometry); // the second lowers the counts after the writer set them
        EXPECT_EQ(load(modelfile::writeModelFile(changed), &heap.allocator), nullptr) << c.what;
        EXPECT_EQ(heap.allocator.getUsedBlockCount(), 0) << c.what;
    }

    // Section types outside 1-9 (the type is the word's low half).
    std::vector<uint8_t> patched = bytes;
    const size_t firstSection = modelfile::chunkBoundaries(bytes)[1] + 12 + 36;
    for (const uint32_t type : {0u, 10u, 0x10000u}) {
        for (int i = 0; i < 4; ++i)
            patched[firstSection + size_t(i)] = uint8_t(type >> (8 * i));
        Heap own;
        vxgl::CModelData* data = load(patched, &own.allocator);
        EXPECT_EQ(data != nullptr, false) << "section type " << type;
        EXPECT_EQ(own.allocator.getUsedBlockCount(), 0);
    }
}

TEST(ModelFileTest, WriterListsFramesAndRefusesCutFiles) {
    modelfile::ModelFile file;
    file.countsVersion = word("0200");
    file.chunks.push_back(unknownChunk(word("ABCD"), 4));
    std::vector<uint8_t> bytes = modelfile::writeModelFile(file);
    std::string text, error;
    ASSERT_TRUE(modelfile::describeModelFile(bytes, text, error)) << error;
    EXPECT_NE(text.find("chunk 0: FM1G version 0200, 140 bytes at 24"), std::string::npos) << text;
    EXPECT_NE(text.find("chunk 1: ABCD version 0100, 16 bytes at 164"), std::string::npos) << text;
    bytes.pop_back();
    EXPECT_FALSE(modelfile::describeModelFile(bytes, text, error));
    EXPECT_EQ(error, "chunk 1: its size does not fit the file");
}

} // namespace
