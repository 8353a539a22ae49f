// Shader files: the four layouts and their conversion to the newest, the checks that refuse
// damaged files with nothing kept, program reads, accessory records and the profile rule.
#include "../FileDeviceTestSupport.h"
#include "../dx11/RecorderTestSupport.h"

#include "ShaderFileWriter.h"

#include "ShaderAccessorySupport.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/system/Refusal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using vxgl::CShaderFile;

// Returns a file the caller must release, or null when it is refused. The stream ends with this
// function and callers often pass temporary bytes, so a loaded file can work only from its own
// copy.
vxgl::CShaderFile* loadShaderBytes(const std::vector<uint8_t>& bytes, vxgl::IMemoryAllocator* allocator) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return CShaderFile::load(&stream, allocator, nullptr);
}

// Two passes sharing one texture-slot block, state table 0 with two records (four technique
// records), a vertex, a pixel and a geometry program, and a compute program for pass 0 where the
// layout has compute programs.
shaderfile::ShaderFileDesc sharedBlockDesc(const std::string& version) {
    shaderfile::ShaderFileDesc desc;
    desc.version = version;
    desc.name = "shared";
    desc.passCount = 2;
    // Two records in state table 0 and two passes give the 2 * 2 = 4 pass records written at the
    // end.
    desc.states[0].push_back(shaderfile::wordRecord({0, 1}));
    desc.states[0].push_back(shaderfile::wordRecord({0, 2}));
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    // The oldest layout, 7110, gets no geometry program, and its pass records below name none.
    // Programs are stored under the file's stage number, 4 for geometry and 5 for compute.
    if (version != "7110")
        desc.programs[4].push_back(shaderfile::programContainer(4));
    if (version == "2000" || version == "3000")
        desc.programs[5].push_back(shaderfile::programContainer(5));
    // The leading 2 is the number of extra slots, apart from the two entries that follow. Every
    // pass record below refers to this one block.
    desc.blocks.push_back({2, {{1, 0, 3, 1, "sNormal"}, {2, 9, 4, 2, "sLight"}}});
    // Even records are pass 0 and odd ones pass 1, so compute program 0 is named in pass 0 of both
    // techniques. Layout 1000 gets that index too although it has no compute programs; the
    // conversion is expected to turn it into -1.
    for (int i = 0; i < 4; ++i)
        desc.techniques.push_back(
            {0, 0, -1, -1, int16_t(version == "7110" ? -1 : 0), int16_t(i % 2 == 0 ? 0 : -1), 0});
    return desc;
}

// Counts allocations for tests that need no device. The check at the end also covers the loads
// that are meant to fail, so a refusal that leaves a block behind fails the test.
class ShaderFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(m_allocator.liveBlocks(), 0u) << "blocks left behind";
    }
    dx11test::CountingAllocator m_allocator;
};

// Loads the same content in each layout and expects one result in the newest form. What may differ
// is listed per case: the bytes added to the file size, and whether a compute index survives.
TEST_F(ShaderFileTest, EveryLayoutIsConvertedToTheNewest) {
    struct Case {
        const char* version;
        uint32_t growth;
        bool computeKept;
    };
    for (const Case& c :
         {Case{"3000", 0, true}, Case{"2000", 24, true}, Case{"1000", 36, false}, Case{"7110", 72, false}}) {
        SCOPED_TRACE(c.version);
        const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(sharedBlockDesc(c.version));
        CShaderFile* file = loadShaderBytes(bytes, &m_allocator);
        ASSERT_NE(file, nullptr);
        const vxgl::S_SHADER_FILE_HEADER& h = file->header();
        EXPECT_EQ(h.magic, CShaderFile::kMagic);
        EXPECT_EQ(h.version, CShaderFile::kVersion3000);
        // The header of an older layout is shorter, so converting it moves everything behind it.
        // The stated size must grow by the same amount, 24 bytes for 2000, 36 for 1000 and 72 for
        // 7110, or the section checks would no longer add up.
        EXPECT_EQ(h.fileSize, bytes.size() + c.growth);
        EXPECT_STREQ(file->getName(), "shared");
        EXPECT_EQ(file->getStateCount(0), 2u);
        // Word 1 of the second record is 2, against 1 in the first, so this shows that the right
        // record is found after the move.
        EXPECT_EQ(static_cast<const int32_t*>(file->getStateRecord(0, 1))[1], 2);
        const bool old = std::string(c.version) == "7110";
        // The image normally ends where the program section starts. For 7110 the four pass records
        // are written anew at 16 bytes each, so 64 bytes follow the image.
        EXPECT_EQ(file->imageSize(), h.programSectionOffset + (old ? 4u * 16 : 0u))
            << "a rebuilt technique table behind the image for the oldest layout";
        const shaderfile::ShaderFileDesc written;
        // These words are kept as stored in a file of the newest layout. In a converted file they
        // are filled with -1.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(h.reserved232[k], c.growth == 0 ? written.reserved232[k] : -1);
        // t selects the record of state table 0. The returned pointer leads to both passes of that
        // technique, one after the other.
        for (uint32_t t = 0; t < 2; ++t) {
            const vxgl::S_SHADER_PASS_RECORD* pass = file->getTechniqueRecord(t, 0, 0, 0, 0, 0, 0);
            ASSERT_NE(pass, nullptr);
            for (int p = 0; p < 2; ++p) {
                EXPECT_EQ(pass[p].compute, c.computeKept && p == 0 ? 0 : -1);
                EXPECT_EQ(pass[p].geometry, old ? -1 : 0);
                // All passes hold the offset of one block, so the conversion meets it several
                // times. Moving its names at each visit would put them too far: in layout 2000 a
                // second visit would add another 24 bytes and the names below would not be found.
                const vxgl::S_TEXTURE_SLOT_BLOCK* block = file->getTextureBlock(pass[p].textureBlockOffset);
                ASSERT_NE(block, nullptr);
                ASSERT_EQ(block->entryCount, 2u);
                EXPECT_EQ(block->extraSlotCount, 2u);
                // Names of a block all passes share moved once.
                EXPECT_STREQ(file->getString(block->entries()[0].nameOffset), "sNormal");
                EXPECT_STREQ(file->getString(block->entries()[1].nameOffset), "sLight");
            }
        }
        EXPECT_EQ(file->getProgramEntry(0, 0)->size, shaderfile::programContainer(0).size());
        if (!old) {
            // The geometry table of an older header moves with the other offsets.
            const vxgl::S_SHADER_PROGRAM_ENTRY* geometry = file->getProgramEntry(4, 0);
            ASSERT_NE(geometry, nullptr);
            EXPECT_EQ(geometry->size, shaderfile::programContainer(4).size());
        }
        file->release();
    }
}

// Damages a valid file in one place each; every one is refused with nothing kept.
TEST_F(ShaderFileTest, DamagedFilesAreRefusedWithNothingAllocated) {
    // Uses the newest layout, so nothing is converted and the byte offsets used below are those of
    // the stored file.
    const shaderfile::ShaderFileDesc base = sharedBlockDesc("3000");
    const std::vector<uint8_t> good = shaderfile::writeShaderFile(base);
    // Reads a 32-bit word at any byte offset. Like put below it copies the bytes, because some
    // damages leave offsets that are not multiples of four.
    auto word = [](std::vector<uint8_t>& b, uint32_t at) -> uint32_t {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    auto put = [](std::vector<uint8_t>& b, uint32_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    // What each refusal names: the header check that failed, or the table the checks found outside.
    constexpr const char* kHead = "bad magic or unknown version";
    constexpr const char* kSection = "program section offset or size does not match the file size";
    constexpr const char* kTables = "a table, count, offset or name outside the file";
    // One way to spoil the file: a name for the trace, the edit, and the exact refusal text
    // expected. Comparing the text shows that the intended check caught the damage and not an
    // earlier one.
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
        const char* reason;
    };
    // The cases go roughly from the outside in: lengths, magic and version, the program section,
    // then the tables and the records they lead to. The offsets at header bytes 148 and 152 lead
    // to the technique table and the vertex program table.
    const std::vector<Damage> damages = {
        {"short header", [](std::vector<uint8_t>& b) { b.resize(100); }, "file shorter than its header"},
        {"short body", [](std::vector<uint8_t>& b) { b.resize(300); }, "file shorter than its tables"},
        {"short program section", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); },
         "program section cut short"},
        {"magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, kHead},
        {"version", [](std::vector<uint8_t>& b) { std::memcpy(b.data() + 4, "4000", 4); }, kHead},
        {"older magic with a newer version",
         [](std::vector<uint8_t>& b) { std::memcpy(b.data(), "LHSV", 4); }, kHead},
        {"section at 256",
         [&](std::vector<uint8_t>& b) {
             const uint32_t size = word(b, 8);
             // Moves the start of the section to 256 and gives it the size that still ends at the
             // file's end: 256 + (size - 256) = size. The sum is right, so the start itself has to
             // be checked.
             put(b, 176, 256);
             put(b, 180, size - 256);
         },
         kSection},
        {"section not ending at the file size",
         [&](std::vector<uint8_t>& b) { put(b, 180, word(b, 180) + 1); }, kSection},
        {"target code 1 with usage bit 35",
         [](std::vector<uint8_t>& b) {
             b[14] = 1;
             // The 64-bit usage mask starts at byte 64. Byte 4 of it holds bits 32 to 39, and 0x08
             // is bit 3 of that byte: 32 + 3 = 35.
             b[64 + 4] = 0x08;
         },
         "usage mask not allowed for its target"},
        {"state table past the image", [&](std::vector<uint8_t>& b) { put(b, 72, 0x10000000); }, kTables},
        {"technique count product in 64 bits",
         [&](std::vector<uint8_t>& b) {
             // Table 0 keeps its count of 2 and the other five get 2^32 - 1. The product is close
             // to 2^161, so multiplying in 64 bits would wrap and might give a small number that
             // seems to fit.
             for (uint32_t t = 1; t < 6; ++t)
                 put(b, 72 + 4 * t, 0xFFFFFFFFu);
         },
         kTables},
        {"program entry outside the section",
         [&](std::vector<uint8_t>& b) { put(b, word(b, 152) + 4, 0x7FFFFFFF); }, kTables},
        {"program index past the stage's table", [&](std::vector<uint8_t>& b) { b[word(b, 148)] = 5; },
         kTables},
        {"texture-slot block past the image",
         [&](std::vector<uint8_t>& b) { put(b, word(b, 148) + 4, 0x7FFFFFF0); }, kTables},
        // Records read in place must start at a 4-byte boundary.
        {"technique table off a 4-byte boundary",
         [&](std::vector<uint8_t>& b) { put(b, 148, word(b, 148) + 2); }, kTables},
        {"program table off a 4-byte boundary",
         [&](std::vector<uint8_t>& b) { put(b, 152, word(b, 152) + 2); }, kTables},
        {"texture-slot block off a 4-byte boundary",
         [&](std::vector<uint8_t>& b) { put(b, word(b, 148) + 4, word(b, word(b, 148) + 4) + 1); }, kTables},
        {"texture-slot name past the image",
         [&](std::vector<uint8_t>& b) { put(b, word(b, word(b, 148) + 4) - 0 + 12, 0x7FFFFFF0); }, kTables},
        {"name without terminator",
         [&](std::vector<uint8_t>& b) {
             put(b, 116, 0);
             // Fills bytes 16 to 51 with letters, so that the name has no zero byte there to end
             // it.
             std::memset(b.data() + 16, 'a', 36);
         },
         kTables},
        {"parameter sets past the image",
         [&](std::vector<uint8_t>& b) {
             // Together with the next word this asks for 2 * 0x40000000 = 2^31 bytes of parameter
             // sets, far more than the image holds.
             put(b, 96, 2);
             put(b, 100, 0x40000000);
         },
         kTables},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Each damage works on a fresh copy, so the edits do not add up and the order of the cases
        // does not matter.
        std::vector<uint8_t> bytes = good;
        damage.apply(bytes);
        // Takes away any reason left by an earlier load, so the text compared below can come only
        // from this one.
        vxgl::takeRefusal();
        EXPECT_EQ(loadShaderBytes(bytes, &m_allocator), nullptr);
        EXPECT_EQ(vxgl::takeRefusal(), damage.reason);
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
    }
    // The control: with the bytes unchanged the load succeeds, so the refusals above come from the
    // damage and not from the description.
    CShaderFile* file = loadShaderBytes(good, &m_allocator);
    ASSERT_NE(file, nullptr) << "the undamaged file loads";
    file->release();
    // The image is the first block a load asks for, so refusing the next request hits it.
    m_allocator.refuseNext(1);
    EXPECT_EQ(loadShaderBytes(good, &m_allocator), nullptr) << "no room for the image";
    EXPECT_EQ(vxgl::takeRefusal(), "no memory for the file's image");
    // Lets one request through and refuses the one after it. The image is then already allocated
    // when the program section fails, and the load has to free it again; the check in TearDown
    // would find it otherwise.
    m_allocator.refuseAfter(1, 1);
    EXPECT_EQ(loadShaderBytes(good, &m_allocator), nullptr) << "no room for the program section";
    EXPECT_EQ(vxgl::takeRefusal(), "no memory for the program section");
}

// An older file whose second pass names a "block" just before the technique table: its entry's
// name offset is the first pass's block offset, which the conversion marks after moving it.
TEST_F(ShaderFileTest, AnOlderFileWhoseBlocksOverlapItsPassRecordsIsRefused) {
    std::vector<uint8_t> bytes = shaderfile::writeShaderFile(sharedBlockDesc("2000"));
    uint32_t techniques;
    std::memcpy(&techniques, bytes.data() + 148, 4);
    // Eight bytes placed directly before the technique table. A block keeps its first name offset
    // 12 bytes in, which is techniques - 8 + 12 = techniques + 4, the very word where the first
    // pass record stores its block offset.
    const uint16_t fake[4] = {1, 0, 0, 0}; // one entry, no extra slots, codes 0
    std::memcpy(bytes.data() + techniques - 8, fake, sizeof fake);
    const uint32_t fakeAt = techniques - 8;
    // Pass records are 16 bytes long with the block offset at byte 4, so this redirects the second
    // pass to the block made above. The first pass keeps its real block.
    std::memcpy(bytes.data() + techniques + 16 + 4, &fakeAt, 4);
    EXPECT_EQ(loadShaderBytes(bytes, &m_allocator), nullptr);
}

TEST_F(ShaderFileTest, AccessoryRecordsAndDefaultsAreCheckedAgainstTheImage) {
    shaderfile::ShaderFileDesc desc = sharedBlockDesc("3000");
    // An option is stored as a pair of the hashed name and a value. The lookup below hashes
    // "density" again and gets the pair, so option[1] is the value 7.
    desc.accessories.push_back({"fog", 2, {{int32_t(vxgl::hashShaderName("density")), 7}}});
    desc.hasDefaults = true;
    desc.defaults.push_back({"vColor", 0, 4, 1, {1, 2, 3, 4}});
    std::vector<uint8_t> bytes = shaderfile::writeShaderFile(desc);
    CShaderFile* file = loadShaderBytes(bytes, &m_allocator);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->getAccessoryCount(), 1u);
    EXPECT_STREQ(file->getAccessory(0)->name(), "fog");
    const int32_t* option = vxgl::findShaderParameter(file->getAccessory(0), "density");
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option[1], 7);
    EXPECT_EQ(vxgl::findShaderParameter(file->getAccessory(0), "other"), nullptr);
    ASSERT_NE(file->getDefaults(), nullptr);
    EXPECT_EQ(file->getDefaultEntry(0)->kind, 4u);

    // Both start at 99, a value the call would not produce here, to show that a failed measurement
    // writes nothing.
    uint64_t bytesNeeded = 99;
    uint32_t rows = 99;
    EXPECT_FALSE(file->measureResources(&bytesNeeded, &rows)) << "a required accessory without a creator";
    EXPECT_EQ(bytesNeeded, 99u) << "outputs untouched";
    // Constructing the creator is all that happens between the two calls, so it registers itself
    // under the name "fog". It asks for 20 bytes, which become 32 as the next multiple of 16, and
    // 3 rows.
    accessorytest::RecordingCreator fog("fog", 20, nullptr, 3);
    ASSERT_TRUE(file->measureResources(&bytesNeeded, &rows));
    EXPECT_EQ(bytesNeeded, 32u) << "rounded up to 16";
    EXPECT_EQ(rows, 3u);
    // Read before the release, since the header goes with the file. The offset also holds for the
    // raw bytes below, because a file of the newest layout is not moved.
    const uint32_t accessoryTable = file->header().accessoryTableOffset;
    file->release();

    // The record's option count reaching past the image.
    std::vector<uint8_t> damaged = bytes;
    uint32_t relative;
    // The table stores the offset of a record relative to the table's own start, so the record
    // lies at accessoryTable + relative. Its option count is the word at byte 8.
    std::memcpy(&relative, damaged.data() + accessoryTable, 4);
    const uint32_t huge = 0x10000000;
    std::memcpy(damaged.data() + accessoryTable + relative + 8, &huge, 4);
    EXPECT_EQ(loadShaderBytes(damaged, &m_allocator), nullptr);
    // A default entry whose values reach past the image.
    desc.defaults[0].count = 0x1000000;
    EXPECT_EQ(loadShaderBytes(shaderfile::writeShaderFile(desc), &m_allocator), nullptr);
}

// General sections: value extents of single values and arrays, names and texture items inside
// the image; a record of an unknown type is left for its readers to skip.
TEST_F(ShaderFileTest, GeneralSectionsAreCheckedWhole) {
    shaderfile::ShaderFileDesc desc = sharedBlockDesc("3000");
    desc.hasDefaults = true;
    // The first entry has count 0, which means one value, so its extent is 16 bytes and not none.
    // The second has the unknown type 9, for which no extent can be worked out.
    desc.defaults = {{"vOne", 0, 4, 0, {1, 2, 3, 4}}, {"oddType", 0, 9, 0, {1}}};
    desc.textureItems = {{"albedo", 1, 21, 0, 0, -1}};
    std::vector<uint8_t> bytes = shaderfile::writeShaderFile(desc);
    CShaderFile* file = loadShaderBytes(bytes, &m_allocator);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->getTextureItemCount(), 1u);
    EXPECT_STREQ(file->getTextureItem(0)->name(), "albedo");
    EXPECT_EQ(file->getTextureItem(0)->firstKind, 21);
    const uint32_t section = file->header().defaultsOffset;
    file->release();

    // Changes one word in a copy of the file and loads it. A result that is not null belongs to
    // the caller, which must release it.
    auto damaged = [&](uint32_t at, uint32_t value) {
        std::vector<uint8_t> copy = bytes;
        std::memcpy(copy.data() + at, &value, 4);
        return loadShaderBytes(copy, &m_allocator);
    };
    // Offsets in this section are nested: the word at byte 24 leads from the section to the item
    // table, and each word there leads from the table to an item. The name offset is at byte 28 of
    // the item. Defaults work the same way from byte 20.
    uint32_t items;
    std::memcpy(&items, bytes.data() + section + 24, 4);
    uint32_t item;
    std::memcpy(&item, bytes.data() + section + items, 4);
    EXPECT_EQ(damaged(section + 12, 0x10000000), nullptr) << "texture count past the image";
    EXPECT_EQ(damaged(section + items + item + 28, 0x7FFFFFF0), nullptr) << "item name past the image";
    uint32_t table;
    std::memcpy(&table, bytes.data() + section + 20, 4);
    uint32_t first;
    std::memcpy(&first, bytes.data() + section + table, 4);
    const uint32_t record = section + table + first;
    // The value offset counts from the record, so this places the value 8 bytes before the end of
    // the file, while a float4 needs 16. A check that took count 0 as no bytes would let it
    // through.
    EXPECT_EQ(damaged(record + 32, uint32_t(bytes.size() - record - 8)), nullptr)
        << "a single float4 whose value runs past the image";
    uint32_t second;
    std::memcpy(&second, bytes.data() + section + table + 4, 4);
    // The same kind of damage as above, but on the entry of type 9. It has to load, so that an
    // unknown type does not make the whole file unusable.
    CShaderFile* odd = damaged(section + table + second + 32, 0x7FFFFFF0);
    EXPECT_NE(odd, nullptr) << "the unknown type's value is never read";
    // EXPECT_NE lets the test go on after a failure, so the pointer is tested before it is
    // released.
    if (odd != nullptr)
        odd->release();
    EXPECT_EQ(m_allocator.liveBlocks(), 0u);
}

TEST(ShaderNameHashTest, BytesAboveSevenBitsCountAsNegative) {
    // The hash multiplies by 27 and adds the next character: 97 * 27 + 98 = 2717.
    EXPECT_EQ(vxgl::hashShaderName("ab"), uint32_t('a') * 27 + 'b');
    const char high[] = {char(0xC3), 'x', 0};
    // The byte 0xC3 is 195, which counts as 195 - 256 = -61. The result is -61 * 27 + 120 = -1527,
    // taken modulo 2^32. Reading the byte as unsigned would give 5385, and the name would no
    // longer match its stored hash.
    EXPECT_EQ(vxgl::hashShaderName(high), uint32_t(-61) * 27u + uint32_t('x'));
}

TEST(ShaderProfileTest, AcceptedCombinations) {
    // The codes stand in the order of the call's arguments: vertex, pixel, hull, domain, geometry,
    // compute. Zero means that the stage has no program.
    struct Case {
        uint32_t v, p, h, d, g, c;
        bool ok;
    };
    // Most refused rows sit near an accepted one that differs in few codes. With the same vertex,
    // hull and domain codes, for example, pixel code 0x10030 is refused and 0x1003B accepted,
    // which pins the failure on the pixel code.
    const Case cases[] = {
        {0x41, 0x10041, 0, 0, 0, 0, true},
        {0x3A, 0x10030, 0, 0, 0, 0, true}, // the pixel code is only checked with hull programs
        {0x41, 0x10030, 0x20041, 0x40041, 0, 0, false},
        {0x41, 0x1003B, 0x20041, 0x40041, 0, 0, true},
        {0x41, 0x1003B, 0x2003A, 0, 0, 0, false}, // hull must be 0x20041
        {0x41, 0x10041, 0, 0x4003A, 0, 0, false},
        {0x41, 0x10041, 0, 0, 0x8003B, 0, true},
        {0x41, 0x10041, 0, 0, 0x80040, 0, false},
        {0x30, 0x10041, 0, 0, 0, 0, false},
        {0, 0, 0, 0, 0, 0x10003A, true},
        {0, 0x10041, 0, 0, 0, 0, false}, // neither a vertex nor a compute program
    };
    for (const Case& c : cases)
        EXPECT_EQ(vxgl::checkShaderProfiles(c.v, c.p, c.h, c.d, c.g, c.c), c.ok)
            << std::hex << c.v << " " << c.p;
}

// A separate fixture for the tests that really make programs, since that needs a recorder and the
// one above has none.
class ShaderFileProgramTest : public dx11test::RecorderFixture {};

TEST_F(ShaderFileProgramTest, ProgramsOfEveryLayoutAreCreatedAndTheSectionIsReleased) {
    ASSERT_TRUE(startRecorder());
    // One layout that is converted and one that is not, so the geometry table is read at a moved
    // offset as well as at its stored one.
    for (const char* version : {"2000", "3000"}) {
        SCOPED_TRACE(version);
        CShaderFile* file =
            loadShaderBytes(shaderfile::writeShaderFile(sharedBlockDesc(version)), &m_allocator);
        ASSERT_NE(file, nullptr);
        vxgl::CDX11ShaderConstTable* geometry = file->createGeometryProgram(m_recorder, 0);
        ASSERT_NE(geometry, nullptr) << "read at the moved table offset";
        // The created program reports stage 3, while its table in the file is number 4. The two
        // numberings differ, so a program's stage must not be used as an index into the file's
        // tables.
        EXPECT_EQ(geometry->getStage(), 3);
        geometry->release();
        EXPECT_EQ(file->createGeometryProgram(m_recorder, 1), nullptr) << "outside the stage's table";
        // Drops the program data but keeps the file. Creating a program afterwards gives null
        // instead of reading memory that has been freed.
        file->releasePrograms();
        EXPECT_EQ(file->createVertexProgram(m_recorder, 0), nullptr) << "no programs once released";
        file->release();
    }
}

// A program the device would refuse is found as the file is read, named by its stage and index
// and the check it failed; a file whose programs are all sound names none.
TEST_F(ShaderFileTest, AProgramTheDeviceWouldRefuseIsNamedByStageAndCheck) {
    shaderfile::ShaderFileDesc desc = sharedBlockDesc("3000");
    CShaderFile* sound = loadShaderBytes(shaderfile::writeShaderFile(desc), &m_allocator);
    ASSERT_NE(sound, nullptr);
    // An empty text means that no program is refused. The check needs no device, as this fixture
    // has none, so tools can run it on a file alone.
    EXPECT_EQ(sound->describeRefusedProgram(), "");
    sound->release();

    const struct {
        const char* what;
        std::function<void(shaderfile::ShaderFileDesc&)> damage;
        const char* said;
    } cases[] = {
        {"pixel container magic", [](shaderfile::ShaderFileDesc& d) { d.programs[1][0][0] ^= 0xFF; },
         "its pixel program 0 is refused: it is not a program container (no NGPC magic)"},
        {"a vertex program in the geometry table",
         [](shaderfile::ShaderFileDesc& d) { d.programs[4][0] = shaderfile::programContainer(0); },
         "its geometry program 0 is refused: it is a program of another stage"},
        {"cut", [](shaderfile::ShaderFileDesc& d) { d.programs[0][0].resize(d.programs[0][0].size() - 1); },
         "its vertex program 0 is refused:"},
    };
    for (const auto& c : cases) {
        shaderfile::ShaderFileDesc damaged = sharedBlockDesc("3000");
        // The damage is done to the description before the file is written, so sizes and offsets
        // fit the damaged program. The load therefore accepts the file, and only the look into the
        // program itself finds the fault.
        c.damage(damaged);
        CShaderFile* file = loadShaderBytes(shaderfile::writeShaderFile(damaged), &m_allocator);
        ASSERT_NE(file, nullptr) << c.what << ": the file itself is whole";
        // Compares the start of the text only. The last case gives no reason after the colon, so
        // any reason passes as long as the stage and the index are right.
        EXPECT_EQ(file->describeRefusedProgram().rfind(c.said, 0), 0u) << c.what << ": " << file->describeRefusedProgram();
        file->release();
    }
}

// Programs read on demand from an open handle: the handle reads the file as stored, so an older
// file's programs are found at the section's offset before the header grew.
TEST_F(ShaderFileProgramTest, OpenedFilesReadEachProgramFromTheHandle) {
    ASSERT_TRUE(startRecorder());
    const std::filesystem::path folder = filetest::makeTempFolder();
    // The file device is built inside memory supplied by the caller. This vector must therefore
    // outlive it, and the device is destroyed explicitly at the end of the test.
    std::vector<unsigned char> block(
        vxgl::CFileDevice::requiredSize(filetest::kGameConfig) + vxgl::CFileDevice::kBlockSlack, 0);
    vxgl::CFileDevice* device = nullptr;
    ASSERT_EQ(vxgl::CFileDevice::create(&device, filetest::kGameConfig, block.data(), block.size(), true),
              vxgl::kFileOk);
    ASSERT_EQ(device->registerAlias(filetest::drivePath(folder).c_str(), "ROOT:", 0), vxgl::kFileOk);
    // For layout 1000 the header in memory is 36 bytes longer than the stored one. Reading the
    // handle at the converted offset would start 36 bytes too far into the file; layout 3000 has
    // no such difference.
    for (const char* version : {"1000", "3000"}) {
        SCOPED_TRACE(version);
        filetest::writeHostFile(folder / "shader.g1s", shaderfile::writeShaderFile(sharedBlockDesc(version)));
        uint64_t handle = 0;
        ASSERT_EQ(device->open("ROOT:shader.g1s", vxgl::kOpenRead, 2, &handle, 0, false), vxgl::kFileOk);
        // The file takes over the handle: it reads programs through it later, and closes it when
        // the content is refused.
        CShaderFile* file = CShaderFile::open(handle, &m_allocator, nullptr, device);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->isHandleOpen());
        for (int stage : {0, 1, 4}) {
            vxgl::CDX11ShaderConstTable* program = file->createProgram(stage, m_recorder, 0);
            ASSERT_NE(program, nullptr) << stage;
            // Diagnostics name a program by its file, stage and entry.
            EXPECT_STREQ(program->getDebugName(), stage == 0   ? "shared vs 0"
                                                  : stage == 1 ? "shared ps 0"
                                                               : "shared gs 0");
            // A program stands on its own once it is made, so it is released before the file that
            // it came from.
            program->release();
        }
        file->release();
    }
    // 300 zero bytes are longer than the header, so the refusal comes from the missing magic and
    // not from the length.
    filetest::writeHostFile(folder / "bad.g1s", std::vector<uint8_t>(300, 0));
    uint64_t handle = 0;
    ASSERT_EQ(device->open("ROOT:bad.g1s", vxgl::kOpenRead, 2, &handle, 0, false), vxgl::kFileOk);
    EXPECT_EQ(CShaderFile::open(handle, &m_allocator, nullptr, device), nullptr);
    vxgl::S_FILE_INFO info{};
    // Asking for information on the handle is used as a probe: the request has to fail if the
    // refused load has closed it.
    EXPECT_NE(device->getHandleInfo(handle, &info), vxgl::kFileOk) << "a refused file's handle is closed";
    device->destroy();
    // With an error code the removal reports a failure instead of throwing, so a folder that
    // cannot be deleted does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
