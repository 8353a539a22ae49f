// Path aliases: case normalisation, the string routines, the registered prefixes, and the
// archive-first existence test and listing.
#include "PackArchiveTestSupport.h"

#include <algorithm>
#include <cstring>

#include "ambrix/core/Subsystems.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/file/PathStrings.h"
#include "ambrix/memory/Memory.h"
#include "platform/system/Environment.h"
#include "platform/files/Folders.h"
#include "vxgl/file/FileDevice.h"

using namespace ambrix;
using packtest::input;

namespace {

// Checks the path routines at two levels: pure string functions run on literals, while the alias
// table, the existence test and the listing run on this fixture, against files and packs written
// under m_folder. The alias table and the archive slots are reached through free functions, not
// held by the fixture, so a test that changes them changes what later calls see. The tests that
// replace shared state put it back themselves: the registration test restores the current
// directory and the documents variable, and the last test builds the table and the slots again.
class PathAliasTest : public packtest::FileSystemTest {};

// The capacity is passed on unchecked, so it must not exceed kArchiveNameCapacity, the size of the
// local buffer.
std::string normalised(const char* text, size_t capacity = kArchiveNameCapacity) {
    char out[kArchiveNameCapacity];
    normalisePathCase(text, out, capacity);
    return out;
}

// replaceAll() edits its buffer in place, so the literal is first copied into a writable one. The
// copy is unbounded: text must fit 64 bytes with its terminator.
std::string replaced(const char* text, const char* sought, const char* replacement, size_t capacity = 64) {
    char buffer[64] = {};
    std::strcpy(buffer, text);
    replaceAll(buffer, capacity, sought, replacement);
    return buffer;
}

} // namespace

TEST(PathCase, LowersOnlyAfterTheLastColon) {
    EXPECT_EQ(normalised("ROOT:/Data/PACK00_01.PAK"), "ROOT:/data/pack00_01.pak");
    EXPECT_EQ(normalised("C:\\Games\\X"), "C:\\games\\x");
    EXPECT_EQ(normalised("RES:/UI/Title.XML"), "RES:/ui/title.xml");
    EXPECT_EQ(normalised("NO\\Colon\\AT\\ALL"), "no\\colon\\at\\all");
    // The colons stand at 1 and 3, so lowering starts at index 4: the B between them is kept and
    // only "Cd" changes.
    EXPECT_EQ(normalised("A:B:Cd"), "A:B:cd") << "the last colon decides";
    // The two bytes are one UTF-8 capital letter. Lowering works byte by byte on A to Z, so just
    // the Z changes.
    EXPECT_EQ(normalised("R:\xC3\x84Z"), "R:\xC3\x84z") << "bytes 0x80 and above are copied";
    // Capacity 8 leaves 7 characters and the terminator: "ROOT:/A", whose A is then lowered.
    EXPECT_EQ(normalised("ROOT:/ABCDEF", 8), "ROOT:/a") << "cut to the capacity with a terminator";
}

TEST(PathStrings, ReplaceAll) {
    // Taking the root away leaves the leading backslash, the form in which the packs below name
    // their entries.
    EXPECT_EQ(replaced("c:\\games\\foo\\data\\a.bin", "c:\\games\\foo", ""), "\\data\\a.bin");
    EXPECT_EQ(replaced("abcabc", "b", "x"), "abcabc") << "equal lengths change nothing";
    EXPECT_EQ(replaced("aXa", "a", "yy"), "yyXyy");
    // Three characters become six. Searching again inside the inserted text would find its own
    // output and go on growing.
    EXPECT_EQ(replaced("aaa", "a", "aa"), "aaaaaa") << "resumes after each replacement";
    EXPECT_EQ(replaced("x--y--z", "--", ""), "xyz");
    EXPECT_EQ(replaced("abc", "", "zz"), "abc") << "an empty sought text finds nothing";
    // The first replacement makes "yyyyXa", 7 bytes with the terminator. The second would need 10
    // of the 9, so the last "a" stays.
    EXPECT_EQ(replaced("aXa", "a", "yyyy", 9), "yyyyXa") << "a replacement that would overflow stops the work";
}

TEST(PathStrings, WildcardMatch) {
    struct Case {
        const char* pattern;
        const char* text;
        int expected;
    };
    // "?" needs exactly one character and "*" accepts none. The pattern must reach the end of the
    // text ("a*b" fails on "abc"), case counts, and "*.*" demands a real dot.
    const Case cases[] = {
        {"*.pak", "pack01.pak", 1}, {"pack0?", "pack01", 1}, {"?", "", 0},      {"*", "", 1},
        {"A*", "a", 0},             {"a*b*c", "aXbYbZc", 1}, {"a*b", "abc", 0}, {"*.*", "noext", 0},
        {"", "", 1},                {"", "x", 0},            {"**a", "bba", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.text), c.expected) << c.pattern << " vs " << c.text;
}

TEST(PathStrings, ComparisonsAndUpperCase) {
    EXPECT_EQ(fastStrcmp("abc", "abc"), 0);
    EXPECT_EQ(fastStrcmp("abc", "abd"), -1);
    // As unsigned bytes this is 255 against 97; signed characters would turn the order round.
    EXPECT_EQ(fastStrcmp("\xff", "a"), 1) << "bytes compare unsigned";
    EXPECT_EQ(fastStrlen("four"), 4u);

    const std::string longA = "0123456789abcdefXYZ";
    EXPECT_EQ(compareCounted(longA.c_str(), longA.size(), longA.c_str(), longA.size()), 0);
    // The first 18 characters agree, so the greater length, 19 against 18, decides.
    EXPECT_EQ(compareCounted(longA.c_str(), longA.size(), "0123456789abcdefXY", 18), 1);
    EXPECT_EQ(compareCounted("short", 5, "shorT", 5), 1);

    char text[] = "MiXed 1x";
    EXPECT_EQ(toUpperInPlace(text), 0);
    EXPECT_STREQ(text, "MIXED 1X");
    EXPECT_EQ(toUpperInPlace(nullptr), -1);

    const PackedDateTime base{2024, 5, 6, 7, 8, 9};
    PackedDateTime later = base;
    later.second = 10;
    // Copied from later, so its second (10) is still above base's 9; only the year can make it the
    // smaller one.
    PackedDateTime earlierYear = later;
    earlierYear.year = 2023;
    EXPECT_EQ(compareDateTime(base, base), 0);
    EXPECT_EQ(compareDateTime(later, base), 1);
    EXPECT_EQ(compareDateTime(earlierYear, base), -1) << "the year decides before the second";
}

// registerPathAliases() reads the current directory and the documents variable when it is called,
// so both are set before it and restored right after it, ahead of the first check.
TEST_F(PathAliasTest, RegistersTheSevenPrefixesFromTheCurrentDirectory) {
    const auto work = m_folder / "Games" / "Foo";
    std::filesystem::create_directories(work);
    const auto documents = m_folder / "Docs";
    const std::string previousDocuments = platform::GetEnvironmentVariableA(platform::kDocumentsVariable);
    platform::SetEnvironmentVariableA(platform::kDocumentsVariable, documents.string().c_str());
    // The fixture's own ROOT: and RES: leave the device so the registrations below take effect there.
    vxgl::CFileDevice* device = m_system->getFileDevice();
    device->unregisterAlias("ROOT:");
    device->unregisterAlias("RES:");
    const auto previous = std::filesystem::current_path();
    // The current directory belongs to the whole process, and entering it throws if the folder
    // does not exist, hence create_directories() first.
    std::filesystem::current_path(work);
    registerPathAliases();
    std::filesystem::current_path(previous);
    // An empty earlier value is handed back as null, which removes the variable instead of leaving
    // it set to nothing.
    platform::SetEnvironmentVariableA(platform::kDocumentsVariable,
                                      previousDocuments.empty() ? nullptr : previousDocuments.c_str());

    // The expected root goes through the same case rule as the registered one: "\Games\Foo" after
    // the drive colon becomes "\games\foo".
    const std::string root = normalised(packtest::drivePath(work).c_str(), kAliasDirectoryCapacity);
    EXPECT_EQ(root.substr(0, 2), "Z:") << "the drive letter keeps its case";
    EXPECT_NE(root.find("\\games\\foo"), std::string::npos);
    EXPECT_EQ(expandPathAlias("ROOT:"), root);
    EXPECT_EQ(expandPathAlias("RES:"), root + "\\data\\x64");
    EXPECT_EQ(expandPathAlias("DISC:"), expandPathAlias("RES:"));
    EXPECT_EQ(expandPathAlias("RESDLC:"), expandPathAlias("RES:"));
    EXPECT_EQ(expandPathAlias("ROOTDLC:"), expandPathAlias("ROOT:"));
    // DLC: is the one directory here that ends in a backslash.
    EXPECT_EQ(expandPathAlias("DLC:"), root + "\\dlc\\");
    EXPECT_EQ(expandPathAlias("SAVEDATA:"),
              normalised((packtest::drivePath(documents) + "\\MarlQuint\\NERITH").c_str(), kAliasDirectoryCapacity));
    EXPECT_EQ(getPathAliasCount(), 7u);
    // ROOTDLC: has the same directory. ':' sorts before 'D', so ROOT: is met first.
    EXPECT_EQ(findPathAliasByDirectory(root.c_str()), "ROOT:") << "first in key order";

    // The device resolves the prefixes too.
    char native[kResolvedPathCapacity];
    ASSERT_TRUE(resolvePath("RES:/ui/a.xml", native, sizeof native));
    // rfind() with position 0 tries the start alone, which makes this a prefix test.
    EXPECT_EQ(std::string(native).rfind(root + "\\data\\x64", 0), 0u) << native;
}

TEST_F(PathAliasTest, UnknownPrefixAnswersEmptyWithoutGrowingTheTable) {
    // The count is compared with its earlier value because a lookup that inserted an empty entry
    // for a missing key would raise it.
    const size_t before = getPathAliasCount();
    EXPECT_EQ(expandPathAlias("FOO:"), "");
    EXPECT_EQ(getPathAliasCount(), before) << "readers on other threads never see the table written";
    EXPECT_EQ(findPathAliasByDirectory("nowhere"), "");
}

TEST_F(PathAliasTest, ReregisterKeepsTheDirectoryAsGiven) {
    const std::string mixed = packtest::drivePath(m_folder) + "\\Mixed";
    std::filesystem::create_directories(m_folder / "Mixed");
    writeFile("Mixed/f.txt", packtest::bytesOf("f"));
    // Unlike registerPathAliases(), this call does not lower the directory, so "\Mixed" must come
    // back with its capital.
    reregisterPathAlias(mixed.c_str(), "DLC:");
    EXPECT_EQ(expandPathAlias("DLC:"), mixed);
    EXPECT_TRUE(fileExists("DLC:/f.txt"));
}

TEST_F(PathAliasTest, FileExistsAsksArchivesFirstThenTheDisk) {
    const std::string path =
        writeArchive("p.pak", {input("\\data\\in_pack.txt", "p"), input("\\data\\zero.txt", "")}, true);
    ASSERT_TRUE(mountArchive(0, path.c_str()));
    writeFile("data/on_disk.txt", packtest::bytesOf("d"));
    vxgl::S_FILE_INFO info;
    // The pack's entry is "\data\in_pack.txt", so this hit needs both the case and the slashes
    // converted.
    EXPECT_TRUE(fileExists("ROOT:/Data/In_Pack.txt"));
    EXPECT_TRUE(fileExists("ROOT:/data/on_disk.txt", &info));
    EXPECT_EQ(info.size, 1u) << "the device's answer reaches the caller";
    // An empty archive entry does not count as found; the question goes on to the disk, which has
    // no such file.
    EXPECT_FALSE(fileExists("ROOT:/data/zero.txt")) << "a size-0 entry absent on disk";
    EXPECT_FALSE(fileExists("ROOT:/data/nothing.txt"));
}

TEST_F(PathAliasTest, ListingTakesArchiveMatchesAndSkipsTheDiskThen) {
    const std::string path = writeArchive("p.pak", {input("\\data\\x64\\ui\\a.xml", "a")}, false);
    writeFile("data/x64/ui/a.xml", packtest::bytesOf("disk a"));
    writeFile("data/x64/ui/b.xml", packtest::bytesOf("disk b"));
    writeFile("data/x64/ui/c.bin", packtest::bytesOf("disk c"));
    // The folder's name matches the pattern too, so its absence from the result shows that
    // directories are filtered out.
    std::filesystem::create_directories(m_folder / "data/x64/ui/dir.xml");

    std::vector<std::string> names;
    EXPECT_TRUE(listDirectory("RES:/ui/*.xml", names));
    // A directory scan promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.xml", "b.xml"})) << "disk entries, directories left out";
    EXPECT_TRUE(fileMatchExists("RES:/ui/*.bin"));
    EXPECT_FALSE(fileMatchExists("RES:/ui/*.png"));

    ASSERT_TRUE(mountArchive(0, path.c_str()));
    names.clear();
    EXPECT_TRUE(listDirectory("RES:/ui/*.xml", names));
    // Archive matches come back as whole alias paths with backslashes, disk matches as bare file
    // names. A caller has to cope with both forms.
    EXPECT_EQ(names, std::vector<std::string>{"RES:\\ui\\a.xml"}) << "the disk is not scanned after archive matches";

    names.clear();
    EXPECT_FALSE(listDirectory("RES:/ui/*.png", names));
}

// The framework start-up makes the file system with its empty table; the application registers
// the prefixes once, at loading start.
TEST_F(PathAliasTest, TheFileSystemStartsWithoutRegisteringThePrefixes) {
    destroyArchiveSlots();
    destroyPathAliasTable();
    AXSubsystems subsystems;
    subsystems.startFileSystem(getHeapByKind(HEAP_KIND_VXGL_SYSTEM));
    EXPECT_TRUE(hasPathAliasTable());
    EXPECT_EQ(getPathAliasCount(), 0u);
    // SAVEDATA: is a real prefix, yet it answers like an unknown one until registerPathAliases()
    // has run.
    EXPECT_EQ(expandPathAlias("SAVEDATA:"), "");
    subsystems.endFileSystem();
    // Restores what the two destroy calls at the top took away, in the opposite order: the table
    // first, then the slots.
    ASSERT_TRUE(createPathAliasTable());
    setupArchiveSlots();
}
