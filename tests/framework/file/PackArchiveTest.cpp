// Pack archives: reading fixtures the pack writer builds, slot order, duplicates, the refusal of
// damaged archives, listings and the descrambler.
#include "PackArchiveTestSupport.h"

#include <cstring>

#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "platform/system/Debug.h"

using namespace ambrix;
using packtest::input;

namespace {

// Builds archives with the pack writer, mounts them into numbered slots and looks their entries up
// by aliased path. Mounting checks the header and directory; afterwards the lowest slot holding a
// name answers, and the archive lookups yield nothing for an absent name, while fileExists also
// considers the disk. The damage tests edit a freshly built image before mounting it, relying on a
// 16-byte header followed by 168-byte directory entries. The closing tests call the descrambler
// and the name hash directly, with no file system behind them.
class PackArchiveTest : public packtest::FileSystemTest {};

// The parameter says whether the entry data is scrambled, so each test of this suite runs once
// with plain and once with scrambled data.
class PackArchiveScrambleTest : public packtest::FileSystemTest, public ::testing::WithParamInterface<bool> {};

} // namespace

TEST_P(PackArchiveScrambleTest, ServesEveryEntryExactlyAndIgnoresNameCase) {
    const bool scrambleData = GetParam();
    // The second entry starts with a zero byte, so its length of 5 is passed explicitly; built
    // from the bare literal the string would be empty.
    const std::string path = writeArchive("Data/pack00.pak",
                                          {input("\\data\\ui\\title.xml", "<title/>"),
                                           input("\\data\\x64\\map\\m01.bin", std::string("\0\1\2\3\xff", 5)),
                                           input("\\data\\readme.txt", "pack contents")},
                                          scrambleData);
    ASSERT_TRUE(mountArchive(0, path.c_str()));
    const AXPackArchive* archive = getArchiveSlot(0);
    EXPECT_EQ(archive->getEntryCount(), 3u);
    // The parameter changes this flag and the stored data only; the names below read back the same
    // in both runs.
    EXPECT_EQ(archive->getFlags() & kPackFlagScrambledData, scrambleData ? 1u : 0u);
    EXPECT_STREQ(archive->getEntry(0).name, "\\data\\ui\\title.xml") << "names are descrambled at mount";

    EXPECT_EQ(loadFromArchives("ROOT:/Data/UI/Title.XML"), "<title/>");
    EXPECT_EQ(loadFromArchives("ROOT:/data/ui/title.xml"), "<title/>");
    // RES: stands for \data\x64 below the root, so this request looks for \data\x64\map\m01.bin
    // once slashes and case are evened out.
    EXPECT_EQ(loadFromArchives("RES:/Map/M01.bin"), std::string("\0\1\2\3\xff", 5)) << "RES: lies below ROOT:";
    EXPECT_EQ(loadFromArchives("ROOT:\\data\\readme.txt"), "pack contents");
    EXPECT_EQ(loadFromArchives("ROOT:/data/ui/missing.xml"), "");
    // The return value is the entry's size, 13 for "pack contents", and 0 means not found.
    EXPECT_EQ(existsInArchives("ROOT:/data/readme.txt"), 13u);
    EXPECT_EQ(existsInArchives("ROOT:/data/ui"), 0u) << "a directory is no entry";
}

INSTANTIATE_TEST_SUITE_P(DataScrambling, PackArchiveScrambleTest, ::testing::Bool());

TEST_F(PackArchiveTest, LowerSlotWinsAndLaterDuplicateEntryWins) {
    const std::string low = writeArchive("a.pak", {input("\\shared.txt", "from slot 2")}, true);
    const std::string high =
        writeArchive("b.pak", {input("\\shared.txt", "from slot 4"), input("\\only4.txt", "four")}, false);
    const std::string dup = writeArchive(
        "c.pak", {input("\\twice.txt", "first", 1), input("\\other.txt", "x"), input("\\twice.txt", "second!", 2)},
        true);
    // Slots 0, 1 and 3 stay empty, so the lookups also show that a gap does not end the search.
    ASSERT_TRUE(mountArchive(2, low.c_str()));
    ASSERT_TRUE(mountArchive(4, high.c_str()));
    ASSERT_TRUE(mountArchive(5, dup.c_str()));
    EXPECT_EQ(loadFromArchives("ROOT:/shared.txt"), "from slot 2");
    EXPECT_EQ(loadFromArchives("ROOT:/only4.txt"), "four");
    int32_t mode = -1;
    uint64_t size = 0;
    uint8_t* data = findInArchives("ROOT:/twice.txt", &size, &mode);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "second!");
    EXPECT_EQ(mode, AXPackArchive::kModeOnDemand);
    // findInArchives hands the block over to the caller, who has to give it back to the heap named
    // here.
    freeMemory(data, getHeapByKind(HEAP_KIND_VXGL_SYSTEM));
}

TEST_F(PackArchiveTest, SizeZeroEntryCountsAsAbsentAndTheDiskDecides) {
    const std::string path = writeArchive("p.pak", {input("\\empty.txt", ""), input("\\gone.txt", "")}, false);
    ASSERT_TRUE(mountArchive(0, path.c_str()));
    writeFile("empty.txt", packtest::bytesOf("on disk"));
    // Since 0 is also the answer for a missing name, an entry without bytes cannot be told from an
    // absent one, and the search moves on to the disk.
    EXPECT_EQ(existsInArchives("ROOT:/empty.txt"), 0u);
    EXPECT_EQ(findInArchives("ROOT:/empty.txt", nullptr, nullptr), nullptr);
    EXPECT_TRUE(fileExists("ROOT:/empty.txt")) << "the disk copy is found";
    EXPECT_FALSE(fileExists("ROOT:/gone.txt"));
}

namespace {

// Byte surgery on a writer image; each case names the damage.
struct Damage {
    const char* what;
    // The lambdas in the table capture nothing, so they convert to this plain function pointer.
    // The function edits the image in place and may also shorten it.
    void (*apply)(std::vector<uint8_t>& image);
};

// Stores the low byte first whatever the machine's byte order: 1000 is 0x3E8 and becomes E8 03 00
// 00. The image must already reach to at + 3, since nothing is grown here.
void putU32(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        image[at + i] = uint8_t(value >> (8 * i));
}

// Damage to the archive as a whole: nothing in it can be trusted.
const Damage kDamages[] = {
    {"header cut short", [](std::vector<uint8_t>& image) { image.resize(10); }},
    {"count passes the end", [](std::vector<uint8_t>& image) { putU32(image, 4, 1000); }},
    {"count overflows 32 bits of bytes", [](std::vector<uint8_t>& image) { putU32(image, 4, 0xFFFFFFFFu); }},
    {"directory cut inside an entry", [](std::vector<uint8_t>& image) { image.resize(16 + 168 + 50); }},
};

// Damage to one directory entry: that entry is left out, the other one still serves.
struct EntryDamage {
    const char* what;
    // Index of the entry that must vanish. The test finds the intact one as 1 minus this, which
    // works only while the archive holds exactly two entries.
    int damagedEntry;
    // The inputs are passed along because the name case needs the entry's key to produce chosen
    // bytes after descrambling.
    void (*apply)(std::vector<uint8_t>& image, const std::vector<nerithpack::PackInput>& inputs);
};

// Within an entry the name fills bytes 0 to 127, the size lies at 128 and the offset at 152. The
// second entry's offset is therefore at 16 + 168 + 152 = 336 in the image.
const EntryDamage kEntryDamages[] = {
    {"entry size past the data", 0,
     [](std::vector<uint8_t>& image, const std::vector<nerithpack::PackInput>&) { putU32(image, 16 + 128, 1000); }},
    {"entry offset past the data", 1,
     [](std::vector<uint8_t>& image, const std::vector<nerithpack::PackInput>&) { putU32(image, 16 + 168 + 152, 999); }},
    {"offset + size wraps", 0,
     [](std::vector<uint8_t>& image, const std::vector<nerithpack::PackInput>&) {
         // With all eight bytes 0xFF the offset is the largest 64-bit value, and adding the size 9
         // of "archive a" wraps round to 8. A check that looked only at the sum would accept the
         // entry.
         for (int i = 0; i < 8; ++i)
             image[16 + 152 + i] = 0xFF;
     }},
    {"128-byte name without its end", 1,
     [](std::vector<uint8_t>& image, const std::vector<nerithpack::PackInput>& inputs) {
         // Every byte of the name field descrambles to 'n': no terminator anywhere.
         for (size_t i = 0; i < 128; ++i)
             image[16 + 168 + i] = uint8_t('n' ^ inputs[1].key[i % 20]);
     }},
};

} // namespace

TEST_F(PackArchiveTest, DamagedArchiveIsRefusedAndTheDiskStillServes) {
    const std::vector<nerithpack::PackInput> inputs = {input("\\a.txt", "archive a"), input("\\b.txt", "archive b")};
    const std::string good = writeArchive("good.pak", inputs, true);
    // Only a.txt gets a disk copy, so a hit on it after a refused mount can come from the disk
    // alone.
    writeFile("a.txt", packtest::bytesOf("disk a"));
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        // The image is built anew for each case, so one damage never adds to the previous one.
        std::vector<uint8_t> image = nerithpack::buildPackArchive(inputs, true);
        damage.apply(image);
        writeFile("bad.pak", image);
        // The capture has to exist before the mount, or output from the mount would go unseen.
        platform::DebugOutputCapture log;
        EXPECT_FALSE(mountArchive(1, "ROOT:/bad.pak"));
        EXPECT_FALSE(getArchiveSlot(1)->isMounted());
        // The reason is kept for the caller's one line; nothing is said in the engine's log form.
        EXPECT_EQ(std::string(getArchiveSlot(1)->getLastMountProblem()).rfind("its ", 0), 0u)
            << getArchiveSlot(1)->getLastMountProblem();
        EXPECT_EQ(log.text(), "");
        EXPECT_TRUE(fileExists("ROOT:/a.txt")) << "the disk is still searched";
        // loadFromArchives does not fall back to the disk: the copy found by fileExists just above
        // is not returned here.
        EXPECT_EQ(loadFromArchives("ROOT:/a.txt"), "");
    }
    // A slot that already holds an archive keeps it when a damaged one is refused.
    ASSERT_TRUE(mountArchive(1, good.c_str()));
    // bad.pak still holds the last case of the table, the directory cut inside its second entry.
    EXPECT_FALSE(mountArchive(1, "ROOT:/bad.pak"));
    EXPECT_EQ(loadFromArchives("ROOT:/b.txt"), "archive b");
}

TEST_F(PackArchiveTest, DamagedEntryIsLeftOutAndTheOthersServe) {
    const std::vector<nerithpack::PackInput> inputs = {input("\\a.txt", "archive a"), input("\\b.txt", "archive b")};
    const char* const names[] = {"ROOT:/a.txt", "ROOT:/b.txt"};
    const char* const contents[] = {"archive a", "archive b"};
    // The disk copy of b.txt makes the empty result below meaningful when entry 1 is the damaged
    // one: the archive lookup gives nothing although a file of that name exists.
    writeFile("b.txt", packtest::bytesOf("disk b"));
    for (const EntryDamage& damage : kEntryDamages) {
        SCOPED_TRACE(damage.what);
        std::vector<uint8_t> image = nerithpack::buildPackArchive(inputs, true);
        damage.apply(image, inputs);
        writeFile("bad.pak", image);
        platform::DebugOutputCapture log;
        // Every round mounts into slot 2 again, so a successful mount replaces the archive of the
        // round before. The refused count of 1 in each round shows that it starts afresh.
        ASSERT_TRUE(mountArchive(2, "ROOT:/bad.pak"));
        EXPECT_EQ(getArchiveSlot(2)->getRefusedEntryCount(), 1u);
        // rfind with start position 0 can match only at the very beginning, so a result of 0 means
        // the text starts with this prefix.
        EXPECT_EQ(log.text().rfind("pack: ROOT:/bad.pak: entry ", 0), 0u) << log.text();
        EXPECT_NE(log.text().find("is left out"), std::string::npos) << log.text();
        const int good = 1 - damage.damagedEntry;
        EXPECT_EQ(loadFromArchives(names[good]), contents[good]);
        EXPECT_EQ(existsInArchives(names[damage.damagedEntry]), 0u);
        EXPECT_EQ(loadFromArchives(names[damage.damagedEntry]), "");
        std::vector<std::string> listed;
        listInArchives("ROOT:/*.txt", listed);
        // Listing has to leave out the refused entry too, not just the lookup by name.
        EXPECT_EQ(listed.size(), 1u);
    }
}

TEST_F(PackArchiveTest, NameFillingItsFieldUpToTheLastByteIsServed) {
    // 127 name bytes and the terminator fill the field exactly.
    const std::string longName = "\\" + std::string(126, 'n');
    writeArchive("long.pak", {input(longName, "long")}, false);
    ASSERT_TRUE(mountArchive(0, "ROOT:/long.pak"));
    // The backslash and 126 letters make 127 bytes, which leaves the last byte of the 128-byte
    // field for the terminator.
    EXPECT_EQ(std::strlen(getArchiveSlot(0)->getEntry(0).name), 127u);
    EXPECT_NE(getArchiveSlot(0)->findEntry(longName.c_str()), nullptr);
    // A key as long as the field or longer names nothing stored, and finding so is no over-read.
    EXPECT_EQ(getArchiveSlot(0)->findEntry((longName + "n").c_str()), nullptr);
    EXPECT_EQ(getArchiveSlot(0)->findEntry((longName + std::string(200, 'n')).c_str()), nullptr);
    // The first 120 bytes agree with the stored name, yet a mere prefix must not match.
    EXPECT_EQ(getArchiveSlot(0)->findEntry(longName.substr(0, 120).c_str()), nullptr);
}

TEST_F(PackArchiveTest, EmptyMissingAndWholeImageRequests) {
    writeFile("empty.pak", {});
    // Zero bytes are accepted while the 10-byte file of the damage table is refused: a header may
    // be absent altogether but not incomplete.
    EXPECT_TRUE(mountArchive(0, "ROOT:/empty.pak")) << "an empty file is an archive without entries";
    EXPECT_TRUE(getArchiveSlot(0)->isMounted());
    EXPECT_EQ(getArchiveSlot(0)->getEntryCount(), 0u);
    // The same empty file is refused when the whole image is requested, so the two mount calls
    // differ here.
    EXPECT_FALSE(mountArchiveWhole(1, "ROOT:/empty.pak"));
    EXPECT_FALSE(getArchiveSlot(1)->isMounted());

    const std::string path = writeArchive("w.pak", {input("\\w.txt", "whole")}, true);
    ASSERT_TRUE(mountArchiveWhole(2, path.c_str()));
    EXPECT_EQ(getArchiveSlot(2)->getMode(), AXPackArchive::kModeOnDemand) << "served on demand instead";
    EXPECT_EQ(loadFromArchives("ROOT:/w.txt"), "whole");

    EXPECT_FALSE(mountArchiveWhole(3, "ROOT:/missing.pak"));
    // The mode is stored even though the mount failed, so a slot's mode does not tell whether it
    // holds an archive; isMounted does.
    EXPECT_EQ(getArchiveSlot(3)->getMode(), AXPackArchive::kModeWholeImage) << "the requested mode is recorded";
    // Valid slots are 0 to 5, which makes 6 the first index out of range.
    EXPECT_FALSE(mountArchive(6, path.c_str())) << "only six slots";
    EXPECT_TRUE(isAnyArchiveMounted());
}

TEST_F(PackArchiveTest, ListingMatchesOnlyTheDirectoryItselfAndContainingFindsSubstrings) {
    const std::string path = writeArchive("l.pak",
                                          {input("\\data\\x64\\ui\\title.xml", "1"), input("\\data\\x64\\ui\\menu.xml", "2"),
                                           input("\\data\\x64\\ui\\menu.bin", "3"),
                                           input("\\data\\x64\\ui\\sub\\deep.xml", "4")},
                                          false);
    ASSERT_TRUE(mountArchive(0, path.c_str()));
    std::vector<std::string> names;
    listInArchives("RES:/UI/*.xml", names);
    // Results carry the requested alias and the lower-case stored path, in directory order. The
    // file in ui\sub matches *.xml but lies one level deeper and is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"RES:\\ui\\title.xml", "RES:\\ui\\menu.xml"}));

    names.clear();
    listInArchives("RES:/ui/menu.*", names);
    EXPECT_EQ(names, (std::vector<std::string>{"RES:\\ui\\menu.xml", "RES:\\ui\\menu.bin"}));

    names.clear();
    findContainingInArchives("RES:/ui/menu", names);
    // Unlike the listing, this search returns the names as stored, without turning \data\x64 back
    // into RES:.
    EXPECT_EQ(names, (std::vector<std::string>{"\\data\\x64\\ui\\menu.xml", "\\data\\x64\\ui\\menu.bin"}));
}

TEST(PackDescramble, MatchesTheByteRuleAtEveryLengthAndIsItsOwnInverse) {
    uint8_t key[kPackKeySize];
    // The multiplier is odd, so the key bytes all differ and none is zero; a key index that is off
    // by one would show up in the comparison.
    for (size_t i = 0; i < kPackKeySize; ++i)
        key[i] = uint8_t(0x9D * (i + 1));
    // The lengths run from nothing through several repeats of the key, so they end at many
    // different places within it.
    for (size_t length = 0; length < 130; ++length) {
        // The extra byte is a zero sentinel. No key byte is zero, so an XOR running one byte too
        // far would change it.
        std::vector<uint8_t> data(length + 1, 0);
        for (size_t i = 0; i < length; ++i)
            data[i] = uint8_t(i * 7 + 3);
        const std::vector<uint8_t> original = data;
        descramblePackBytes(data.data(), length, key);
        for (size_t i = 0; i < length; ++i)
            ASSERT_EQ(data[i], original[i] ^ key[i % kPackKeySize]) << "length " << length << " byte " << i;
        EXPECT_EQ(data[length], 0) << "nothing past the length is touched";
        // XOR with the same key a second time restores the input, so one function serves for both
        // scrambling and descrambling.
        descramblePackBytes(data.data(), length, key);
        EXPECT_EQ(data, original);
    }
}

TEST(PackNameTable, BucketsStayInRangeForHighBytes) {
    // Where char is signed these bytes are negative, and a remainder taken from a negative sum
    // would be negative as well, giving an index before the first bucket.
    const char high[] = "\xff\xfe\x80";
    EXPECT_GE(AXPackArchive::bucketOf(high, 3), 0);
    EXPECT_LT(AXPackArchive::bucketOf(high, 3), kPackNameBuckets);
    // 'a' is 97, so the product is 291 and the bucket is 291 - 2 * 128 = 35.
    EXPECT_EQ(AXPackArchive::bucketOf("a", 1), (3 * 'a') % 128);
}
