// The file device's creation rules, mount table, path resolution, path operations, wildcard
// rule and directory listings.
#include "FileDeviceTestSupport.h"
#include "EngineSystemSupport.h"

#include "vxgl/file/FileDeviceText.h"

#include <cstring>

using namespace vxgl;
using filetest::FileDeviceTest;

namespace {

// Gives an empty string on failure, so a table row can expect a code and an empty path together.
// The result code is stored on success and failure alike.
std::string nativeOf(CFileDevice* device, const std::string& path, int32_t* result) {
    char buffer[kFilePathCapacity];
    *result = device->getNativePath(path.c_str(), buffer, sizeof buffer);
    return *result == kFileOk ? std::string(buffer) : std::string();
}

// A negative return is an error code; turning it into text lets a failed call show its code in the
// comparison message.
std::string currentDirectory(CFileDevice* device) {
    char buffer[kFilePathCapacity];
    const int32_t n = device->getCurrentDirectory(buffer, sizeof buffer);
    return n >= 0 ? std::string(buffer) : "error " + std::to_string(n);
}

} // namespace

TEST_F(FileDeviceTest, CreationRefusesBadConfigurationsAndSmallBlocks) {
    struct Case {
        const char* what;
        S_FILE_DEVICE_CONFIG config;
    };
    // Each row breaks one rule while its other values stay acceptable, so a refusal points to that
    // rule.
    const Case cases[] = {
        {"no drive bit", S_FILE_DEVICE_CONFIG(0x20000, 12, 7, 1, 0, 0)},
        {"no request slot", S_FILE_DEVICE_CONFIG(0x20002, 0, 7, 1, 0, 0)},
        {"no mount entry", S_FILE_DEVICE_CONFIG(0x2, 12, 0, 1, 0, 0)},
        {"priority 3", S_FILE_DEVICE_CONFIG(0x20002, 12, 7, 3, 0, 0)},
        {"priority -3", S_FILE_DEVICE_CONFIG(0x20002, 12, 7, -3, 0, 0)},
        {"negative block-cache bytes", S_FILE_DEVICE_CONFIG(0x20002, 12, 7, 1, -1, 0)},
        {"negative disc-cache entries", S_FILE_DEVICE_CONFIG(0x120002, 12, 7, 1, 0, -1)},
    };
    std::vector<unsigned char> block(1 << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The non-null start value proves that a refused creation clears the output pointer.
        CFileDevice* device = reinterpret_cast<CFileDevice*>(1);
        EXPECT_EQ(CFileDevice::create(&device, c.config, block.data(), block.size()), kFileErrInvalid);
        EXPECT_EQ(device, nullptr);
    }
    // The block needs the records plus 256 bytes of slack for the record to reach its boundary.
    const uint64_t size = CFileDevice::requiredSize(filetest::kGameConfig);
    EXPECT_EQ(CFileDevice::requiredSize(S_FILE_DEVICE_CONFIG(0x20002, 0, 7, 1, 0, 0)), 0u) << "a refused configuration";
    CFileDevice* device = nullptr;
    // The block starts one byte off on purpose, so the record cannot simply sit at its beginning.
    // One byte of slack too few is refused, and the exact amount is accepted.
    EXPECT_EQ(CFileDevice::create(&device, filetest::kGameConfig, block.data() + 1, size + 255), kFileErrInvalid);
    ASSERT_EQ(CFileDevice::create(&device, filetest::kGameConfig, block.data() + 1, size + 256), kFileOk);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(device) % CFileDevice::kRecordAlignment, 0u);
    // Destroying returns the address the caller passed in, not the aligned record inside it, so
    // the caller can free its own block.
    EXPECT_EQ(device->destroy(), block.data() + 1);
}

// One file device can exist at a time, and the system creates its own from the configuration in
// its description. Releasing the system gives that place back.
TEST_F(FileDeviceTest, SecondDeviceBesideTheSystemsIsRefused) {
    enginetest::TestHeap heap(true, 4u << 20);
    const S_SYSTEM_DESC desc(filetest::kGameConfig, nullptr);
    CDX11System* system = createSystemWithAllocator(&heap, &desc);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getFileDevice(), nullptr);
    EXPECT_EQ(createDevice(), kFileErrDeviceExists);
    system->release();
    EXPECT_EQ(createDevice(), kFileOk);
}

TEST_F(FileDeviceTest, RegistrationCodes) {
    // The optical drive exists but the default configuration does not enable it. DISC: therefore
    // ends with drive-disabled, while Q:, which is no drive at all, is a bad path.
    ASSERT_TRUE(platform::mapDriveLetter(u'Y', m_folder.c_str(), platform::kDriveCdrom));
    ASSERT_EQ(createDevice(), kFileOk);
    ASSERT_EQ(m_device->getAliasCount(), 1) << "the current drive is mounted at start";
    // The table below keeps pointers into this string, so it has to live as long as the table.
    const std::string root = this->root();
    struct Case {
        const char* root;
        const char* name;
        int32_t expected;
    };
    // The rows depend on their order: ROOT: must be mounted before its repeats can be refused, and
    // the repeat in lower case shows that case is ignored. One root may be mounted under several
    // names.
    const Case cases[] = {
        {root.c_str(), "ROOT:", kFileOk},
        {root.c_str(), "ROOT:", kFileErrMountExists},
        {root.c_str(), "root:", kFileErrMountExists},
        {root.c_str(), "RO:OT:", kFileErrInvalid},
        {root.c_str(), "R", kFileErrInvalid},
        {root.c_str(), "RE S:", kFileErrInvalid},
        {"\\\\server\\share", "NET:", kFileErrBadPath},
        {"game\\data", "REL:", kFileErrBadPath},
        {"Q:\\nothing", "Q:", kFileErrBadPath},
        {"Y:\\", "DISC:", kFileErrDriveDisabled},
        {root.c_str(), "RES:", kFileOk},
        {root.c_str(), "DLC_1:", kFileOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.root) + " as " + c.name);
        EXPECT_EQ(m_device->registerAlias(c.root, c.name, 0), c.expected);
    }
    char name[8];
    EXPECT_EQ(m_device->getAliasName(0, name, sizeof name), kFileOk);
    EXPECT_STREQ(name, "DLC_1:") << "newest first";
    // Index 1 is RES:, which needs five bytes with its terminator and does not fit in three.
    EXPECT_EQ(m_device->getAliasName(1, name, 3), kFileErrText);
    // Four mounts exist by now, the one from start and three from the table, so index 9 is past
    // the end.
    EXPECT_EQ(m_device->getAliasName(9, name, sizeof name), kFileErrInvalid);
    platform::mapDriveLetter(u'Y', nullptr, 0);
}

TEST_F(FileDeviceTest, EightMountsThenTheNinthIsRefusedUntilOneIsFreed) {
    ASSERT_EQ(createDevice(), kFileOk);
    // Seven names plus the mount made at start fill all eight places.
    const char* names[] = {"ROOT:", "RES:", "DISC:", "DLC:", "ROOTDLC:", "RESDLC:", "SAVEDATA:"};
    for (const char* name : names)
        EXPECT_EQ(m_device->registerAlias(root().c_str(), name, 0), kFileOk) << name;
    EXPECT_EQ(m_device->getAliasCount(), 8);
    EXPECT_EQ(m_device->registerAlias(root().c_str(), "EXTRA:", 0), kFileErrNoMountEntry);
    // Unregistering a name that is not mounted counts as success and frees nothing.
    EXPECT_EQ(m_device->unregisterAlias("NOTMOUNTED:"), kFileOk);
    // Names are matched ignoring case here too; the freed entry is what lets EXTRA: in on the
    // second try.
    EXPECT_EQ(m_device->unregisterAlias("dlc:"), kFileOk);
    EXPECT_EQ(m_device->registerAlias(root().c_str(), "EXTRA:", 0), kFileOk);
    int32_t result = 0;
    // Paths under a freed name stop resolving at once.
    nativeOf(m_device, "DLC:x", &result);
    EXPECT_EQ(result, kFileErrBadPath);
}

// In this mode a mount name is a path: it starts with a slash, has no empty segment, no trailing
// slash and no colon. /data and /Data are two names, and a mount may sit below another.
TEST_F(FileDeviceTest, SlashModeNamesAreSegmentsAndCaseSensitive) {
    ASSERT_EQ(createDevice(S_FILE_DEVICE_CONFIG(0x10002, 4, 6, 1, 0, 0)), kFileOk);
    struct Case {
        const char* name;
        int32_t expected;
    };
    const Case cases[] = {
        {"/data", kFileOk},    {"/data", kFileErrMountExists}, {"/Data", kFileOk}, {"/data/sub", kFileOk},
        {"data", kFileErrInvalid}, {"/data/", kFileErrInvalid}, {"/a//b", kFileErrInvalid},
        {"/", kFileErrInvalid},    {"/a:b", kFileErrInvalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_device->registerAlias(root().c_str(), c.name, 0), c.expected) << c.name;
}

TEST_F(FileDeviceTest, DriveLetterPathsResolveToNativePaths) {
    ASSERT_EQ(createDevice(), kFileOk);
    const std::string base = root();
    ASSERT_EQ(m_device->registerAlias(base.c_str(), "ROOT:", 0), kFileOk);
    // A root given with a trailing backslash keeps it, so joining yields two backslashes in a row,
    // as the table expects.
    ASSERT_EQ(m_device->registerAlias((base + "\\").c_str(), "SLASHED:", 0), kFileOk);
    struct Case {
        std::string path;
        int32_t expected;
        std::string native;
    };
    // With the leading slash this name makes 1,024 characters, one more than a resolved path may
    // have.
    const std::string a1023(1023, 'a');
    // Dot segments are resolved before the root is joined: a/./b/../c.txt becomes a/c.txt. A path
    // may not climb above its mount, so a/../.. is refused although its first step back is still
    // inside. Empty segments and control characters are refused, and a trailing slash is kept.
    const Case cases[] = {
        {"ROOT:a/./b/../c.txt", kFileOk, base + "\\a\\c.txt"},
        {"ROOT:../x", kFileErrBadPath, ""},
        {"ROOT:a/../..", kFileErrBadPath, ""},
        {"ROOT:dir/", kFileOk, base + "\\dir\\"},
        {"root:A\\B", kFileOk, base + "\\A\\B"},
        {"ROOT:/abs/x", kFileOk, base + "\\abs\\x"},
        {"ROOT:", kFileOk, base},
        {"ROOT:a//b", kFileErrBadPath, ""},
        {"ROOT:a\x01" "b", kFileErrBadPath, ""},
        {"\\\\server\\share\\x", kFileErrBadPath, ""},
        {"NOPE:x", kFileErrBadPath, ""},
        {"SLASHED:a\\b", kFileOk, base + "\\\\a\\b"},
        {"ROOT:" + a1023, kFileErrText, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int32_t result = 0;
        const std::string native = nativeOf(m_device, c.path, &result);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(native, c.native);
    }
    // A joined result takes 1,023 characters and refuses 1,024: "/" + 1000 + "/" + 21 is 1,023.
    EXPECT_EQ(m_device->changeDirectory(("ROOT:" + std::string(1000, 'a')).c_str()), kFileOk);
    EXPECT_EQ(m_device->changeDirectory(std::string(21, 'b').c_str()), kFileOk);
    // Without this step back, the next name would be joined below the 21-character directory
    // instead of beside it. None of these directories exists on the host, so changing directory
    // checks the path's form and not the disk.
    EXPECT_EQ(m_device->changeDirectory(".."), kFileOk);
    EXPECT_EQ(m_device->changeDirectory(std::string(22, 'b').c_str()), kFileErrText);
}

TEST_F(FileDeviceTest, RelativePathsFollowTheCurrentDirectory) {
    ASSERT_EQ(createDevice(), kFileOk);
    // Mounting the current drive at start makes the process's directory current.
    std::string cwd = std::filesystem::current_path().string();
    // The mount made at start is named Z: on this host, followed by the host's own directory path.
    EXPECT_EQ(currentDirectory(m_device), "Z:" + cwd);
    int32_t result = 0;
    // A name without a mount or leading slash is joined to the current directory.
    EXPECT_EQ(nativeOf(m_device, "x.txt", &result), filetest::drivePath(std::filesystem::current_path() / "x.txt"));

    ASSERT_EQ(m_device->registerAlias(root().c_str(), "ROOT:", 0), kFileOk);
    EXPECT_EQ(m_device->changeDirectory("ROOT:"), kFileOk);
    // The root of a mount is shown with its slash, while the trailing slash of a deeper directory
    // is dropped, as the next change shows.
    EXPECT_EQ(currentDirectory(m_device), "ROOT:/");
    EXPECT_EQ(m_device->changeDirectory("ROOT:sub/deeper/"), kFileOk);
    EXPECT_EQ(currentDirectory(m_device), "ROOT:/sub/deeper");
    // From sub/deeper one step back leaves sub, which gives sub\x.txt.
    EXPECT_EQ(nativeOf(m_device, "../x.txt", &result), root() + "\\sub\\x.txt");
    // A leading slash goes to the root of the current mount, not to another mount.
    EXPECT_EQ(nativeOf(m_device, "/top.txt", &result), root() + "\\top.txt");
    EXPECT_EQ(m_device->unregisterAlias("ROOT:"), kFileOk);
    // The missing buffer is reported first, even though no mount is current any more.
    EXPECT_EQ(m_device->getCurrentDirectory(nullptr, 0), kFileErrInvalid);
    char small[4];
    EXPECT_EQ(m_device->getCurrentDirectory(small, sizeof small), kFileErrNoCurrentMount);
    nativeOf(m_device, "x.txt", &result);
    EXPECT_EQ(result, kFileErrBadPath) << "no current mount once it was unregistered";
}

TEST_F(FileDeviceTest, SlashModePathsResolveAgainstMountNames) {
    ASSERT_EQ(createDevice(S_FILE_DEVICE_CONFIG(0x10002, 4, 4, 1, 0, 0)), kFileOk);
    // No mount is current at the start in this mode; the root above all mounts is.
    EXPECT_EQ(currentDirectory(m_device), "/");
    ASSERT_EQ(m_device->registerAlias(root().c_str(), "/data", 0), kFileOk);
    int32_t result = 0;
    // After /data is matched, a/../b reduces to b below its root.
    EXPECT_EQ(nativeOf(m_device, "/data/a/../b", &result), root() + "\\b");
    EXPECT_EQ(nativeOf(m_device, "/data", &result), root());
    nativeOf(m_device, "/", &result);
    // The root above the mounts belongs to no host folder and has no native path, yet it can be
    // made current, as the end of this test shows.
    EXPECT_EQ(result, kFileErrBadPath);
    nativeOf(m_device, "/database/x", &result);
    EXPECT_EQ(result, kFileErrBadPath) << "a name matches only whole segments";
    EXPECT_EQ(m_device->changeDirectory("/data/sub"), kFileOk);
    EXPECT_EQ(currentDirectory(m_device), "/data/sub");
    EXPECT_EQ(nativeOf(m_device, "x", &result), root() + "\\sub\\x");
    EXPECT_EQ(m_device->changeDirectory("/"), kFileOk);
    EXPECT_EQ(currentDirectory(m_device), "/");
}

TEST_F(FileDeviceTest, StatusAndDirectoryOperations) {
    createMounted();
    // The mixed case on the host is deliberate: later calls use other spellings and still have to
    // find the file.
    filetest::writeHostFile(host("Data/Mixed.TXT"), filetest::pattern(123));
    S_FILE_INFO info;
    EXPECT_EQ(m_device->getStatus("ROOT:missing.bin", &info), kFileErrNotFound);
    EXPECT_EQ(m_device->getStatus("ROOT:x", nullptr), kFileErrInvalid);
    ASSERT_EQ(m_device->getStatus("ROOT:data/mixed.txt", &info), kFileOk) << "found ignoring case";
    EXPECT_EQ(info.kind, kFileKindFile);
    EXPECT_EQ(info.size, 123u);
    EXPECT_EQ(info.media, kMediaFixedDisk);
    // The reported path keeps the caller's spelling, not the one stored on the host.
    EXPECT_STREQ(info.path, "ROOT:/data/mixed.txt");
    ASSERT_EQ(m_device->getStatus("ROOT:Data", &info), kFileOk);
    EXPECT_EQ(info.kind, kFileKindDirectory);

    // Making a directory that exists succeeds, but a file under that name is a bad path.
    EXPECT_EQ(m_device->makeDirectory("ROOT:Data"), kFileOk);
    EXPECT_EQ(m_device->makeDirectory("ROOT:Data/Mixed.TXT"), kFileErrBadPath);
    EXPECT_EQ(m_device->makeDirectory("ROOT:new"), kFileOk);
    EXPECT_TRUE(std::filesystem::is_directory(host("new")));

    // The last segment is taken as a file name, so just the directories before it are made.
    EXPECT_EQ(m_device->makeParentDirectories("ROOT:a/b/file.bin"), kFileOk);
    EXPECT_TRUE(std::filesystem::is_directory(host("a/b")));
    EXPECT_FALSE(std::filesystem::exists(host("a/b/file.bin")));
    filetest::writeHostFile(host("plain"), {1});
    // A plain file stands where a directory is needed, so the chain cannot be built through it.
    EXPECT_EQ(m_device->makeParentDirectories("ROOT:plain/b/file.bin"), kFileErrBadPath);

    // The new name is a bare file name and the file stays in its directory.
    EXPECT_EQ(m_device->renameFile("ROOT:data/mixed.txt", "renamed.txt"), kFileOk);
    EXPECT_TRUE(std::filesystem::exists(host("Data/renamed.txt")));
    filetest::writeHostFile(host("Data/other.txt"), {2});
    // Renaming does not overwrite: the target left by the rename above blocks it.
    EXPECT_EQ(m_device->renameFile("ROOT:Data/other.txt", "renamed.txt"), kFileErrAlreadyExists);
    // A path ending in a slash has no file name to replace.
    EXPECT_EQ(m_device->renameFile("ROOT:Data/", "x"), kFileErrBadPath);
    EXPECT_EQ(m_device->deleteFile("ROOT:Data/renamed.txt"), kFileOk);
    EXPECT_EQ(m_device->deleteFile("ROOT:Data/renamed.txt"), kFileErrNotFound);
    // other.txt is still inside, so the removal is refused; it succeeds below once that file is
    // deleted.
    EXPECT_EQ(m_device->removeDirectory("ROOT:Data"), kFileErrSystem) << "not empty";
    EXPECT_EQ(m_device->deleteFile("ROOT:Data/other.txt"), kFileOk);
    EXPECT_EQ(m_device->removeDirectory("ROOT:Data"), kFileOk);
    EXPECT_FALSE(std::filesystem::exists(host("Data")));
}

TEST_F(FileDeviceTest, FileTimesAreSetAndReadInLocalTime) {
    createMounted();
    filetest::writeHostFile(host("t.bin"), {1, 2, 3});
    S_FILE_DATE_TIME written;
    written.year = 2021;
    written.month = 3;
    written.day = 14;
    written.hour = 15;
    written.minute = 9;
    written.second = 26;
    // The null pointers leave out the two times that are not to be set.
    EXPECT_EQ(m_device->setFileTimes("ROOT:t.bin", nullptr, &written, nullptr), kFileOk);
    S_FILE_INFO info;
    ASSERT_EQ(m_device->getStatus("ROOT:t.bin", &info), kFileOk);
    // The comparison covers the whole structure, so fields not set above must also come back with
    // their default values. Equal hours mean that setting and reading convert through the same
    // local time.
    EXPECT_EQ(std::memcmp(&info.written, &written, sizeof written), 0);
    EXPECT_EQ(m_device->setFileTimes("ROOT:none.bin", nullptr, &written, nullptr), kFileErrNotFound);
    platform::FILETIME asFileTime;
    ASSERT_TRUE(filetext::fileTimeFromDateTime(written, &asFileTime));
    EXPECT_EQ(filetext::compareDateTime(written, asFileTime), 0);
    S_FILE_DATE_TIME later = written;
    later.second = 27;
    // The result is a sign for the first argument: 1 when later, 0 when equal, -1 when earlier.
    EXPECT_EQ(filetext::compareDateTime(later, asFileTime), 1);
    // The year outweighs the second: 2020 with second 27 is earlier than 2021 with second 26.
    later.year = 2020;
    EXPECT_EQ(filetext::compareDateTime(later, asFileTime), -1);
}

TEST(FileDeviceText, WildcardRule) {
    struct Case {
        const char16_t* name;
        const char16_t* pattern;
        bool match;
    };
    // Case is ignored, and the whole name has to match. The rows with a surrogate pair show that a
    // star may take both its units while one question mark takes just one. An empty name or an
    // empty pattern matches nothing.
    const Case cases[] = {
        {u"a.xml", u"*.xml", true},
        {u"A.XML", u"*.xml", true},
        {u".xml", u"*.xml", false},       // "*" needs at least one character
        {u"abc", u"abc*", false},         // a trailing "*" too
        {u"abcd", u"abc*", true},
        {u"abc", u"a?c", true},
        {u"ac", u"a?c", false},
        {u"a.b.c", u"*.c", true},
        {u"file", u"", false},
        {u"", u"*", false},
        {u"a\x01" u"b", u"*", false},     // control character in the name while skipping
        {u"ab", u"a\x01", false},          // control character in the pattern
        {u"x\xD83D\xDE00y", u"x?y", false}, // "?" is one code unit, a pair is two
        {u"x\xD83D\xDE00y", u"x??y", true},
        {u"x\xD83D\xDE00y", u"x*y", true},
        {u"x\xD83D\xDE00y", u"x\xD83D\xDE00Y", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filetext::wildcardMatch(c.name, c.pattern), c.match);
}

TEST(FileDeviceText, PathPiecesStepOverSurrogatePairs) {
    EXPECT_EQ(std::u16string(filetext::fileNamePart(u"ROOT:/data/a.xml")), u"a.xml");
    // A path ending in a slash gives null, not an empty string, so callers have to test the
    // pointer.
    EXPECT_EQ(filetext::fileNamePart(u"ROOT:/data/"), nullptr);
    // The extension starts at the last dot of the last segment and includes the dot; a dot in a
    // directory name does not count, as the next check shows.
    EXPECT_EQ(std::u16string(filetext::extension(u"a.b/c.d.e")), u".e");
    EXPECT_EQ(filetext::extension(u"a.b/c"), nullptr);
    WChar drive[4], directory[16], base[8], ext[8];
    ASSERT_EQ(filetext::splitPath(u"C:\\dir\\sub\\name.txt", drive, 4, directory, 16, base, 8, ext, 8), kFileOk);
    EXPECT_EQ(std::u16string(drive), u"C:");
    EXPECT_EQ(std::u16string(directory), u"\\dir\\sub\\");
    EXPECT_EQ(std::u16string(base), u"name");
    EXPECT_EQ(std::u16string(ext), u".txt");
    // The directory part is five characters and needs six units with its terminator, so a capacity
    // of 4 fails the whole split.
    EXPECT_EQ(filetext::splitPath(u"C:\\dir\\name.txt", drive, 4, directory, 4, base, 8, ext, 8), kFileErrText);
    EXPECT_EQ(filetext::charLength(u"\xD83D\xDE00"), 2);
    EXPECT_EQ(filetext::charLength(u"\xD83Dx"), 1) << "a lone high surrogate is one character";
    WChar copy[8];
    // A control character within the counted range makes the copy fail with -1.
    EXPECT_EQ(filetext::copyCount(copy, u"ab\x02", 3), -1);
    // Both kinds of slash become the separator asked for, and the return value is the length
    // without the terminator.
    EXPECT_EQ(filetext::copyWithSeparator(copy, 8, u"a/b\\c", u'\\'), 5);
    EXPECT_EQ(std::u16string(copy), u"a\\b\\c");
    // Five characters fill a capacity of 5 and leave no room for the terminator.
    EXPECT_EQ(filetext::copyWithSeparator(copy, 5, u"a/b\\c", u'\\'), kFileErrText);
    // The accented letter is two bytes in UTF-8, and the step passes both.
    EXPECT_STREQ(filetext::nextChar("\xC3\xA9x", platform::kCodePageUtf8), "x");
    // Code page 932 is not handled here, so even a plain letter gives null.
    EXPECT_EQ(filetext::nextChar("x", 932), nullptr);
}

TEST_F(FileDeviceTest, DirectoryListingsEndWithNoMoreEntries) {
    createMounted();
    // The files are written out of order, so the sorted result below does not come from the order
    // of creation.
    for (const char* name : {"b.txt", "a.txt", "c.bin"})
        filetest::writeHostFile(host(std::string("dir/") + name), {1, 2});
    std::filesystem::create_directory(host("dir/sub.txt"));
    S_FILE_INFO info;
    uint64_t handle = 0;
    ASSERT_EQ(m_device->findFirst("ROOT:dir/*.TXT", 0, 2, &info, &handle, false), kFileOk);
    // findFirst already delivers the first entry; a loop over findNext alone would lose it.
    std::vector<std::string> names = {info.path};
    std::vector<uint32_t> kinds = {info.kind};
    int32_t result = kFileOk;
    while ((result = m_device->findNext(handle, &info, false)) == kFileOk) {
        names.push_back(info.path);
        kinds.push_back(info.kind);
    }
    EXPECT_EQ(result, kFileErrNoMoreEntries);
    // The pattern matches ignoring case, drops c.bin, and also takes the directory, whose name
    // ends the same way.
    EXPECT_EQ(names, (std::vector<std::string>{"ROOT:/dir/a.txt", "ROOT:/dir/b.txt", "ROOT:/dir/sub.txt"}));
    EXPECT_EQ(kinds, (std::vector<uint32_t>{kFileKindFile, kFileKindFile, kFileKindDirectory}));
    EXPECT_EQ(m_device->findNext(handle, &info, false), kFileErrNoMoreEntries) << "the error state stays";
    EXPECT_EQ(m_device->findClose(&handle, false), kFileOk);
    // Closing sets the caller's handle to 0, so it cannot be used again by mistake.
    EXPECT_EQ(handle, 0u);

    EXPECT_EQ(m_device->findFirst("ROOT:dir/*.xml", 0, 2, &info, &handle, false), kFileErrNotFound);
    // The part after the last slash is the pattern, and here it is missing.
    EXPECT_EQ(m_device->findFirst("ROOT:dir/", 0, 2, &info, &handle, false), kFileErrBadPath);
    // A failed findFirst leaves no usable handle, so a read with it is refused.
    EXPECT_EQ(m_device->read(handle, &info, 1, nullptr, false), kFileErrBadHandle);
}

// Above the mounts there is no host directory to read, so the mount table itself is listed, with
// each mount as a directory.
TEST_F(FileDeviceTest, SlashModeRootListsTheMounts) {
    ASSERT_EQ(createDevice(S_FILE_DEVICE_CONFIG(0x10002, 4, 4, 1, 0, 0)), kFileOk);
    for (const char* name : {"/data", "/dlc", "/save"})
        ASSERT_EQ(m_device->registerAlias(root().c_str(), name, 0), kFileOk);
    S_FILE_INFO info;
    uint64_t handle = 0;
    ASSERT_EQ(m_device->findFirst("/d*", 0, 2, &info, &handle, false), kFileOk);
    std::vector<std::string> names = {info.path};
    while (m_device->findNext(handle, &info, false) == kFileOk)
        names.push_back(info.path);
    // The order is newest mount first, not alphabetical, and /save fails the pattern.
    EXPECT_EQ(names, (std::vector<std::string>{"/dlc", "/data"}));
    EXPECT_EQ(info.kind, kFileKindDirectory);
    EXPECT_EQ(m_device->findClose(&handle, false), kFileOk);
    // With no matching mount this listing answers no-more-entries, whereas a host directory
    // without a match answers not-found. Callers that test for an empty result have to accept both
    // codes.
    EXPECT_EQ(m_device->findFirst("/x*", 0, 2, &info, &handle, false), kFileErrNoMoreEntries);
}
