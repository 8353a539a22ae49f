// The Windows-style file calls over the host file system: text conversion, drive letters,
// case-insensitive lookup, positional transfers, error codes, times, enumeration and the
// fault-injection hook.
#include "files/FileFaultInjector.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// UTF-16 text has no more units than its UTF-8 form has bytes, so text.size() + 1 leaves room for
// the terminator. Length -1 makes the count include that terminator, and n - 1 takes it off again:
// for "\xC3\xA9" the buffer has 3 units, n is 2 and the result is 1 unit. Text that fails to
// convert comes back as an empty string.
std::u16string wide(const std::string& text) {
    std::u16string out(text.size() + 1, u'\0');
    const int n = MultiByteToWideChar(kCodePageUtf8, text.c_str(), -1, out.data(), int(out.size()));
    out.resize(n > 0 ? size_t(n - 1) : 0);
    return out;
}

// googletest builds a new fixture object for each test, so no test sees files that another one
// left. A body prepares files with put(), names them to the tested calls with path(), and checks
// the outcome with get() or std::filesystem.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        // The random number keeps test processes running at the same time out of each other's
        // folder.
        m_folder = std::filesystem::temp_directory_path() / ("files_" + std::to_string(std::mt19937_64(seed())()));
        std::filesystem::create_directory(m_folder);
    }
    void TearDown() override {
        // Tests install injectors that are locals of their bodies, and those are already destroyed
        // when TearDown runs. Clearing the hook here keeps the next test from calling into one,
        // even when a failed ASSERT left the body early.
        setFileFaultHook(nullptr);
        std::error_code ignored;
        // The overload taking an error code does not throw when the removal fails, so a cleanup
        // problem does not turn into a test failure.
        std::filesystem::remove_all(m_folder, ignored);
    }
    // The drive path of a name inside the folder, with "\" separators.
    std::u16string path(const std::string& relative) const {
        // Drive Z: stands for the host root, so a host path needs just the prefix:
        // "/tmp/files_1/a.txt" becomes "Z:\tmp\files_1\a.txt". An empty name gives the folder
        // itself with a separator at its end, which the tests use to try to open a folder.
        std::string text = "Z:" + (m_folder / relative).string();
        std::replace(text.begin(), text.end(), '/', '\\');
        return wide(text);
    }
    // Goes through the standard library and not the calls under test, so a fault in those cannot
    // hide itself. The temporary stream is destroyed at the end of its statement, which closes the
    // file before the test opens it.
    void put(const std::string& relative, const std::string& content) {
        std::filesystem::create_directories((m_folder / relative).parent_path());
        std::ofstream(m_folder / relative, std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string, so a caller that expects content
    // fails on a missing file too.
    std::string get(const std::string& relative) {
        std::ifstream in(m_folder / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_folder;
};

} // namespace

TEST(FilesText, Utf8AndUtf16ConvertStrictly) {
    WCHAR buffer[8];
    // The 5 units are "a", the accented letter, two surrogates for the four-byte character, and
    // the terminator, which is counted because the length is -1.
    EXPECT_EQ(MultiByteToWideChar(kCodePageUtf8, "a\xC3\xA9\xF0\x9F\x98\x80", -1, buffer, 8), 5);
    EXPECT_EQ(std::u16string(buffer), u"a\u00E9\xD83D\xDE00");
    char narrow[16];
    // The way back counts bytes: 1 + 2 + 4 and the terminator make 8.
    EXPECT_EQ(WideCharToMultiByte(kCodePageUtf8, buffer, -1, narrow, 16), 8);
    EXPECT_STREQ(narrow, "a\xC3\xA9\xF0\x9F\x98\x80");
    struct Bad {
        const char* text;
        uint32_t error;
    };
    // The first four rows are malformed in different ways and have to fail rather than give a
    // replacement character. The last one is valid text, but its nine characters and terminator
    // need 10 units where the buffer has 8.
    const Bad bad[] = {
        {"\xC3", kErrorNoUnicodeTranslation},          // cut sequence
        {"\xC0\xAF", kErrorNoUnicodeTranslation},      // overlong
        {"\xED\xA0\x80", kErrorNoUnicodeTranslation},  // encoded surrogate
        {"\xFF", kErrorNoUnicodeTranslation},
        {"123456789", kErrorInsufficientBuffer},
    };
    for (const Bad& b : bad) {
        // The rows run under the ANSI code page, not the UTF-8 one used above, so the same
        // strictness is required there.
        EXPECT_EQ(MultiByteToWideChar(kCodePageAnsi, b.text, -1, buffer, 8), 0) << b.text;
        EXPECT_EQ(GetLastError(), b.error) << b.text;
    }
    // A high surrogate with no low one after it has no UTF-8 form, so the whole conversion fails
    // instead of keeping the "a".
    const WCHAR lone[] = {u'a', 0xD800, 0};
    EXPECT_EQ(WideCharToMultiByte(kCodePageUtf8, lone, -1, narrow, 16), 0);
    // With an explicit length of 3 there is no terminator to count, so the answer is 3 and not 4.
    EXPECT_EQ(MultiByteToWideChar(kCodePageUtf8, "abc", 3, nullptr, 0), 3) << "length only";
    // Code page 932 is refused as such: the text is plain ASCII and the buffer is large enough.
    EXPECT_EQ(MultiByteToWideChar(932, "abc", 3, buffer, 8), 0);
    // The step goes over a whole UTF-8 sequence: three bytes for the first character, which lands
    // on "!". A step of one byte would land inside the sequence.
    EXPECT_STREQ(CharNextA("\xE2\x82\xAC!"), "!");
}

TEST(FilesErrors, HostErrorsMapToWindowsCodes) {
    // ENOENT and ENOTDIR have to stay apart: the first says that the name is missing, the second
    // that something on the way to it is not a folder.
    const std::pair<int, uint32_t> cases[] = {
        {0, kErrorSuccess},          {ENOENT, kErrorFileNotFound},  {ENOTDIR, kErrorPathNotFound},
        {EACCES, kErrorAccessDenied}, {EEXIST, kErrorAlreadyExists}, {ENOSPC, kErrorDiskFull},
        {ENOTEMPTY, kErrorDirNotEmpty}, {EINVAL, kErrorInvalidParameter}, {EIO, kErrorGenFailure},
    };
    for (auto [host, windows] : cases)
        EXPECT_EQ(errorFromErrno(host), windows) << host;
}

TEST(FilesTimes, FileTimesConvertToCalendarFields) {
    // 2000-02-29 12:34:56.789 UTC.
    SYSTEMTIME time;
    time.wYear = 2000;
    time.wMonth = 2;
    time.wDay = 29;
    time.wHour = 12;
    time.wMinute = 34;
    time.wSecond = 56;
    time.wMilliseconds = 789;
    FILETIME fileTime;
    // wDayOfWeek has not been filled in, so the conversion must rest on the date alone. The way
    // back has to work the weekday out.
    ASSERT_TRUE(SystemTimeToFileTime(&time, &fileTime));
    // The value counts 100 ns steps from 1601-01-01. That day lies 145790 days before this one,
    // and 12:34:56 is 45296 s, so 145790 * 86400 + 45296 = 12596301296 s; with .789 s, times ten
    // million, this gives the number. The high half is widened before the shift because a 32-bit
    // value cannot be shifted by 32.
    EXPECT_EQ((uint64_t(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime, 125963012967890000ull);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
    EXPECT_EQ(back.wYear, 2000);
    EXPECT_EQ(back.wDay, 29);
    // Weekdays count from Sunday as 0. 1601-01-01 was a Monday, and 145790 days are 20827 weeks
    // and one day.
    EXPECT_EQ(back.wDayOfWeek, 2) << "a Tuesday";
    EXPECT_EQ(back.wMilliseconds, 789);
    FILETIME local, universal;
    // Just the round trip is compared, since the local value itself depends on the time zone of
    // the machine that runs the test.
    ASSERT_TRUE(FileTimeToLocalFileTime(&fileTime, &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &universal));
    EXPECT_EQ(universal.dwLowDateTime, fileTime.dwLowDateTime);
    EXPECT_EQ(universal.dwHighDateTime, fileTime.dwHighDateTime);
    time.wMonth = 13;
    EXPECT_FALSE(SystemTimeToFileTime(&time, &fileTime));
    // The month goes back to a valid one first, so that the day is the sole reason for the next
    // refusal.
    time.wMonth = 2;
    time.wDay = 30;
    EXPECT_FALSE(SystemTimeToFileTime(&time, &fileTime)) << "no 30th of February";
}

TEST_F(FilesTest, DrivesAndTheCurrentDirectory) {
    EXPECT_EQ(GetDriveTypeW(u"Z:\\"), kDriveFixed);
    EXPECT_EQ(GetDriveTypeW(u"z:\\"), kDriveFixed);
    EXPECT_EQ(GetDriveTypeW(u"Q:\\"), kDriveNoRootDir);
    // A network name has no drive letter and gets the same answer as a letter that is not mapped.
    EXPECT_EQ(GetDriveTypeW(u"\\\\server\\"), kDriveNoRootDir);
    // The letter Y now leads to the test's own folder, with the drive type given here. The letter
    // Z is taken by the host root and cannot be given away.
    ASSERT_TRUE(mapDriveLetter(u'Y', m_folder.c_str(), kDriveCdrom));
    EXPECT_FALSE(mapDriveLetter(u'Z', "/tmp", kDriveCdrom)) << "the host root stays";
    EXPECT_EQ(GetDriveTypeW(u"Y:\\"), kDriveCdrom);
    put("disc.txt", "on the disc");
    // The file was made as "disc.txt", so this open needs both the mapping of the letter and the
    // lookup that ignores case.
    FileHandle file = CreateFileW(u"Y:\\DISC.TXT", kGenericRead, kFileShareRead, kOpenExisting, kFileAttributeNormal);
    ASSERT_NE(file, kInvalidFileHandle);
    CloseFileHandle(file);
    // A null folder takes the mapping away again, so the letter does not outlive the folder that
    // TearDown removes.
    mapDriveLetter(u'Y', nullptr, 0);
    EXPECT_EQ(GetDriveTypeW(u"Y:\\"), kDriveNoRootDir);

    WCHAR current[4096];
    const uint32_t n = GetCurrentDirectoryW(4096, current);
    // n leaves out the terminator. More than 2 characters means at least 4 units with it, so the
    // buffer of 3 below is sure to be too small.
    ASSERT_GT(n, 2u);
    std::string expected = "Z:" + std::filesystem::current_path().string();
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(std::u16string(current), wide(expected));
    WCHAR tiny[3];
    // On success the call returns the length without the terminator, but when the buffer is too
    // small it returns the units needed with it, hence n + 1.
    EXPECT_EQ(GetCurrentDirectoryW(3, tiny), n + 1) << "the size needed";

    WCHAR full[260];
    // The "." goes away, "b\.." cancels itself out, and the separator at the end stays.
    ASSERT_NE(_wfullpath(full, u"Z:\\a\\.\\b\\..\\c\\", 260), nullptr);
    EXPECT_EQ(std::u16string(full), u"Z:\\a\\c\\");
    // A relative name is put after the current directory, and its forward slash is turned into a
    // backslash.
    ASSERT_NE(_wfullpath(full, u"sub/x.txt", 260), nullptr);
    EXPECT_EQ(std::u16string(full), std::u16string(current) + u"\\sub\\x.txt");
    // "Z:\a" takes 5 units with its terminator, so a buffer of 3 gives null and not a shortened
    // path.
    EXPECT_EQ(_wfullpath(full, u"Z:\\a", 3), nullptr);
}

TEST_F(FilesTest, CreationModesAndPositionalTransfers) {
    put("f.bin", "0123456789");
    FileHandle file = CreateFileW(path("f.bin").c_str(), kGenericRead | kGenericWrite, 0, kOpenAlways, kFileAttributeNormal);
    ASSERT_NE(file, kInvalidFileHandle);
    int64_t size = 0;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size, 10) << "open-always keeps the content";
    char buffer[16] = {};
    uint32_t moved = 0;
    OVERLAPPED at;
    // The file ends at 10, so a read of 10 bytes from offset 7 can move just bytes 7 to 9. The
    // call still succeeds, and callers have to look at the count.
    at.offset = 7;
    ASSERT_TRUE(ReadFile(file, buffer, 10, &moved, &at));
    EXPECT_EQ(moved, 3u) << "a read past the end moves what is there";
    EXPECT_EQ(std::string(buffer, 3), "789");
    // The write starts two bytes past the end, so the file grows to 12 + 2 = 14 and the bytes at
    // 10 and 11 read as zeros.
    at.offset = 12;
    ASSERT_TRUE(WriteFile(file, "AB", 2, &moved, &at));
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size, 14);
    // Starting beyond the end is not an error either: the read succeeds with a count of 0.
    at.offset = 20;
    ASSERT_TRUE(ReadFile(file, buffer, 4, &moved, &at));
    EXPECT_EQ(moved, 0u);
    ASSERT_TRUE(FlushFileBuffers(file));
    ASSERT_TRUE(CloseFileHandle(file));
    // The length 14 has to be given, because the string built from the literal alone would stop at
    // the first zero byte.
    EXPECT_EQ(get("f.bin"), std::string("0123456789\0\0AB", 14));

    // The open that also answers size and times gives what a later query of the handle gives.
    BY_HANDLE_FILE_INFORMATION opened;
    file = CreateFileW(path("f.bin").c_str(), kGenericRead, kFileShareRead, kOpenExisting, 0, &opened);
    ASSERT_NE(file, kInvalidFileHandle);
    FILETIME written;
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
    EXPECT_EQ(opened.fileSize, 14u);
    EXPECT_EQ(std::memcmp(&opened.ftLastWriteTime, &written, sizeof written), 0);
    CloseFileHandle(file);
    // path("") names the test folder. The refusal is checked here with the information argument
    // and again further down without it.
    EXPECT_EQ(CreateFileW(path("").c_str(), kGenericRead, 0, kOpenExisting, 0, &opened), kInvalidFileHandle);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied) << "a folder is refused here too";

    // The size query works on a handle opened for writing alone, while the read below is turned
    // away.
    file = CreateFileW(path("f.bin").c_str(), kGenericWrite, 0, kCreateAlways, kFileAttributeNormal);
    ASSERT_NE(file, kInvalidFileHandle);
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size, 0) << "create-always empties the file";
    EXPECT_FALSE(ReadFile(file, buffer, 1, &moved, nullptr)) << "opened for writing only";
    CloseFileHandle(file);

    EXPECT_EQ(CreateFileW(path("none.bin").c_str(), kGenericRead, 0, kOpenExisting, 0), kInvalidFileHandle);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    // Create-new is the one mode here that takes an existing file as a failure.
    EXPECT_EQ(CreateFileW(path("f.bin").c_str(), kGenericRead, 0, kCreateNew, 0), kInvalidFileHandle);
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    EXPECT_EQ(CreateFileW(path("").c_str(), kGenericRead, 0, kOpenExisting, 0), kInvalidFileHandle);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied) << "a folder is not a file";
    EXPECT_EQ(CreateFileW(u"\\\\server\\share\\x", kGenericRead, 0, kOpenExisting, 0), kInvalidFileHandle);
    EXPECT_EQ(GetLastError(), kErrorBadNetPath) << "no network names on this host";
    // CreateFileW returns this value on failure, so closing the result of a failed open reports an
    // error and does no harm.
    EXPECT_FALSE(CloseFileHandle(kInvalidFileHandle));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

TEST_F(FilesTest, NamesThatMissExactlyAreFoundIgnoringCase) {
    // Every part of this path has capitals, so the lookups below must match folder names as well
    // as the file name without regard to case.
    put("Data/Field/Map01.BIN", "mixed");
    FileHandle file =
        CreateFileW(path("data/field/map01.bin").c_str(), kGenericRead, kFileShareRead, kOpenExisting, 0);
    ASSERT_NE(file, kInvalidFileHandle);
    char buffer[8];
    uint32_t moved = 0;
    ASSERT_TRUE(ReadFile(file, buffer, 8, &moved, nullptr));
    // The request is for 8 bytes and the file has 5. The buffer gets no terminator, so the string
    // is built from the count.
    EXPECT_EQ(std::string(buffer, moved), "mixed");
    CloseFileHandle(file);
    // Creating through another case reuses the existing file instead of making a twin.
    file = CreateFileW(path("DATA/FIELD/MAP01.bin").c_str(), kGenericWrite, 0, kOpenAlways, 0);
    ASSERT_NE(file, kInvalidFileHandle);
    CloseFileHandle(file);
    // On a host that tells case apart, a second spelling would show up as a second entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder / "Data/Field"),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(GetFileAttributesW(path("DATA").c_str()), kFileAttributeDirectory);
    EXPECT_EQ(GetFileAttributesW(path("data/nothing").c_str()), kInvalidFileAttributes);
    // The part that exists is matched to "Data", and just the last name is new. The check that
    // follows finds the folder there and not in a second folder called "data".
    ASSERT_TRUE(CreateDirectoryW(path("data/new").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "Data/new"));
    EXPECT_TRUE(DeleteFileW(path("data/field/map01.bin").c_str()));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Data/Field/Map01.BIN"));
}

// Opens build their host path on the stack when it fits, and through a string when it does not;
// either way the file and the fault hook get the whole path.
TEST_F(FilesTest, ShortAndLongPathsOpenWithTheirWholeHostPath) {
    std::string deep;
    for (int i = 0; i < 5; ++i)
        deep += std::string(250, 's') + "/";
    // The accented letters take two bytes each in the host path but one unit in the wide one:
    // "\xC3\xA9t\xC3\xA9.bin" is 9 bytes and 7 units. Room reckoned from the wide length would be
    // too small.
    const std::string names[] = {"short/\xC3\xA9t\xC3\xA9.bin", deep + "\xC3\xA9t\xC3\xA9.bin"};
    // Five parts of 251 bytes and the 9-byte name make 1264. Each part stays at 250 characters,
    // because common file systems allow 255 bytes in one name.
    ASSERT_GT(names[1].size(), 1024u);
    for (const std::string& name : names) {
        put(name, "whole");
        FileFaultInjector faults;
        // The filter is the whole relative name, so a path cut short on its way to the hook would
        // not match and no transfer would be recorded.
        faults.setPathFilter(name);
        setFileFaultHook(&faults);
        FileHandle file = CreateFileW(path(name).c_str(), kGenericRead, kFileShareRead, kOpenExisting, 0);
        ASSERT_NE(file, kInvalidFileHandle) << name.size();
        char buffer[8];
        uint32_t moved = 0;
        ASSERT_TRUE(ReadFile(file, buffer, 8, &moved, nullptr));
        EXPECT_EQ(std::string(buffer, moved), "whole");
        EXPECT_EQ(faults.transfers().size(), 1u) << "the hook matched the whole host path";
        // The injector goes out of scope at the end of this pass, so the hook must let go of it
        // first.
        setFileFaultHook(nullptr);
        EXPECT_TRUE(CloseFileHandle(file));
    }
}

TEST_F(FilesTest, DirectoryCallsReportWindowsErrors) {
    put("dir/a.txt", "a");
    EXPECT_FALSE(CreateDirectoryW(path("dir").c_str()));
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    EXPECT_FALSE(RemoveDirectoryW(path("dir").c_str()));
    EXPECT_EQ(GetLastError(), kErrorDirNotEmpty);
    // Deleting a file and removing a folder are separate calls, and a folder is refused by the
    // first whether it is empty or not.
    EXPECT_FALSE(DeleteFileW(path("dir").c_str()));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    put("dir/b.txt", "b");
    // "B.TXT" finds the existing "b.txt", so the move is refused although the host has no file of
    // exactly that name.
    EXPECT_FALSE(MoveFileW(path("dir/a.txt").c_str(), path("dir/B.TXT").c_str()));
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    // The source is looked up ignoring case too: "A.txt" moves "a.txt". The next move then finds
    // no source.
    EXPECT_TRUE(MoveFileW(path("dir/A.txt").c_str(), path("dir/c.txt").c_str()));
    EXPECT_EQ(get("dir/c.txt"), "a");
    EXPECT_FALSE(MoveFileW(path("dir/a.txt").c_str(), path("dir/d.txt").c_str()));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_FALSE(DeleteFileW(path("dir/none").c_str()));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST_F(FilesTest, EnumerationMatchesPatternsInNameOrder) {
    put("list/b.txt", "bb");
    put("list/A.TXT", "a");
    put("list/c.dat", "c");
    std::filesystem::create_directory(m_folder / "list/sub");
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // "*.*" also matches "sub", which has no dot, and it brings in the two dot entries. "SUB" has
    // no wildcard and finds one entry by name, ignoring case. The expected names are in the order
    // in which the calls must return them.
    const Case cases[] = {
        {"*.txt", {"A.TXT", "b.txt"}},
        {"*.*", {".", "..", "A.TXT", "b.txt", "c.dat", "sub"}},
        {"?.dat", {"c.dat"}},
        {"SUB", {"sub"}},
        {"*.xml", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        WIN32_FIND_DATAW data;
        std::vector<std::string> names;
        FindHandle find = FindFirstFileW(path(std::string("list/") + c.pattern).c_str(), &data);
        if (c.names.empty()) {
            // An empty result shows up in the first call as an invalid handle, so there is nothing
            // to step through or close.
            EXPECT_EQ(find, kInvalidFindHandle);
            EXPECT_EQ(GetLastError(), kErrorFileNotFound);
            continue;
        }
        ASSERT_NE(find, kInvalidFindHandle);
        // The first call has already filled in an entry, so the body must run before FindNextFileW
        // overwrites it.
        do {
            char name[260];
            WideCharToMultiByte(kCodePageUtf8, data.cFileName, -1, name, 260);
            names.push_back(name);
            if (names.back() == "b.txt") {
                EXPECT_EQ(data.fileSize, 2u);
            }
            if (names.back() == "sub") {
                EXPECT_EQ(data.dwFileAttributes & kFileAttributeDirectory, kFileAttributeDirectory);
            }
        } while (FindNextFileW(find, &data));
        // A false result ends the loop both at the end and on a failure, and this code tells the
        // two apart. It is read before FindClose, which could change it.
        EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
        EXPECT_TRUE(FindClose(find));
        EXPECT_EQ(names, c.names);
    }
    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW(path("missing/*").c_str(), &data), kInvalidFindHandle);
    // A folder that does not exist gives a different code from a pattern that matches nothing in
    // an existing one.
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

TEST_F(FilesTest, FileTimesAreSetAndRead) {
    put("t.bin", "x");
    FileHandle file = CreateFileW(path("t.bin").c_str(), kGenericWrite, 0, kOpenExisting, 0);
    ASSERT_NE(file, kInvalidFileHandle);
    SYSTEMTIME when;
    when.wYear = 2019;
    when.wMonth = 7;
    when.wDay = 4;
    when.wHour = 8;
    FILETIME written;
    ASSERT_TRUE(SystemTimeToFileTime(&when, &written));
    // Just the last-write time is passed. The read below must return it unchanged in both halves.
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    FILETIME created, accessed, readBack;
    ASSERT_TRUE(GetFileTime(file, &created, &accessed, &readBack));
    EXPECT_EQ(readBack.dwLowDateTime, written.dwLowDateTime);
    EXPECT_EQ(readBack.dwHighDateTime, written.dwHighDateTime);
    CloseFileHandle(file);
}

TEST_F(FilesTest, FaultInjectorShortensFailsAndHoldsTransfers) {
    put("victim.bin", std::string(100, 'v'));
    put("other.bin", std::string(100, 'o'));
    FileFaultInjector faults;
    // Transfers are numbered from 1 among the files that match, with reads and writes counted
    // apart: read 1 is cut to 10 bytes, read 2 fails, writes fail from the first on, and read 3
    // waits.
    faults.setPathFilter("victim");
    faults.shortenRead(1, 10);
    faults.failRead(2, kErrorReadFault);
    faults.failWritesFrom(1, kErrorDiskFull);
    faults.holdRead(3);
    setFileFaultHook(&faults);
    FileHandle victim = CreateFileW(path("victim.bin").c_str(), kGenericRead | kGenericWrite, 0, kOpenExisting, 0);
    FileHandle other = CreateFileW(path("other.bin").c_str(), kGenericRead, 0, kOpenExisting, 0);
    char buffer[100];
    uint32_t moved = 0;
    // A shortened read still succeeds: 50 bytes were asked for and 10 are reported.
    ASSERT_TRUE(ReadFile(victim, buffer, 50, &moved, nullptr));
    EXPECT_EQ(moved, 10u);
    EXPECT_FALSE(ReadFile(victim, buffer, 50, &moved, nullptr));
    EXPECT_EQ(GetLastError(), kErrorReadFault);
    EXPECT_FALSE(WriteFile(victim, buffer, 5, &moved, nullptr));
    EXPECT_EQ(GetLastError(), kErrorDiskFull);
    // This read comes between reads 2 and 3 of the victim. If it were counted it would become read
    // 3 and wait here, with no other thread to release it.
    ASSERT_TRUE(ReadFile(other, buffer, 50, &moved, nullptr));
    EXPECT_EQ(moved, 50u) << "files outside the filter are left alone";

    // Read 3 blocks until release() is called, so it needs a thread of its own. The main thread
    // keeps away from the shared buffer until the join.
    std::thread reader([&] {
        uint32_t count = 0;
        EXPECT_TRUE(ReadFile(victim, buffer, 20, &count, nullptr));
        EXPECT_EQ(count, 20u);
    });
    // Waiting first proves that the read has reached the hook, so that release() lets go of a
    // transfer that is really held.
    ASSERT_TRUE(faults.waitUntilHeld());
    faults.release();
    reader.join();
    const auto transfers = faults.transfers();
    // Both failed transfers are recorded as well: short read, failed read, failed write, held
    // read. The join above ensures that the fourth is complete before the list is taken.
    ASSERT_EQ(transfers.size(), 4u);
    EXPECT_TRUE(transfers[2].write);
    EXPECT_EQ(transfers[3].count, 20u);
    CloseFileHandle(victim);
    CloseFileHandle(other);
}

TEST_F(FilesTest, ReplacingMoveAndFolderTreeCreation) {
    put("r/old.bin", "old");
    put("r/new.tmp", "new");
    // A plain move refuses the existing target; the replacing move swaps it in.
    EXPECT_FALSE(MoveFileExW(path("r/new.tmp").c_str(), path("r/old.bin").c_str(), 0));
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    // "OLD.BIN" is matched to the existing "old.bin", so the new content appears under the old
    // spelling.
    ASSERT_TRUE(MoveFileExW(path("r/new.tmp").c_str(), path("r/OLD.BIN").c_str(),
                            kMoveFileReplaceExisting | kMoveFileWriteThrough));
    EXPECT_EQ(get("r/old.bin"), "new");
    EXPECT_FALSE(std::filesystem::exists(m_folder / "r/new.tmp"));
    EXPECT_FALSE(MoveFileExW(path("r/none").c_str(), path("r/old.bin").c_str(), kMoveFileReplaceExisting));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    std::filesystem::create_directory(m_folder / "r/dir");
    // The replace flag covers files and not folders. The refusal must leave the source where it
    // was.
    EXPECT_FALSE(MoveFileExW(path("r/old.bin").c_str(), path("r/dir").c_str(), kMoveFileReplaceExisting));
    EXPECT_EQ(get("r/old.bin"), "new");

    // This call returns its code directly, so no GetLastError follows. It makes the missing levels
    // a, b and c in one go.
    EXPECT_EQ(SHCreateDirectoryExW(path("R/a/b/c").c_str()), kErrorSuccess); // existing "r" reused
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "r/a/b/c"));
    EXPECT_EQ(SHCreateDirectoryExW(path("r/a/b/c").c_str()), kErrorAlreadyExists);
    // "old.bin" is a file, so no folder can be made below it.
    EXPECT_EQ(SHCreateDirectoryExW(path("r/old.bin/x").c_str()), kErrorPathNotFound);
}

TEST_F(FilesTest, FaultInjectorFailsFlushesAndMoves) {
    put("f/a.bin", "a");
    put("f/b.tmp", "b");
    FileFaultInjector injector;
    // The filter uses forward slashes because it is compared with the host path. It matches both
    // files, so the flush and the move are counted.
    injector.setPathFilter("/f/");
    // Flushes fail from the second on and moves from the first; the two kinds have separate
    // counts.
    injector.failOperationsFrom(FileOperation::Flush, 2, kErrorWriteFault);
    injector.failOperationsFrom(FileOperation::Move, 1, kErrorDiskFull);
    setFileFaultHook(&injector);
    FileHandle file = CreateFileW(path("f/a.bin").c_str(), kGenericWrite, 0, kOpenExisting, kFileAttributeNormal);
    ASSERT_NE(file, kInvalidFileHandle);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_FALSE(FlushFileBuffers(file));
    EXPECT_EQ(GetLastError(), kErrorWriteFault);
    CloseFileHandle(file);
    EXPECT_FALSE(MoveFileExW(path("f/b.tmp").c_str(), path("f/a.bin").c_str(), kMoveFileReplaceExisting));
    EXPECT_EQ(GetLastError(), kErrorDiskFull);
    // A failed replacing move has to leave both files untouched, so that a caller can keep the old
    // file or try again.
    EXPECT_EQ(get("f/a.bin"), "a");
    EXPECT_EQ(get("f/b.tmp"), "b");
}

namespace {

// Should an open wait on a named pipe after all, this opens the pipe's other end after a while so
// that the open returns, and the test fails on the time rather than hanging.
class PipeUnblocker {
public:
    explicit PipeUnblocker(std::string pipe)
        : m_pipe(std::move(pipe)), m_thread([this] {
              std::unique_lock<std::mutex> lock(m_mutex);
              // The predicate covers a wake-up without cause and a finish that was set before the
              // wait began. The result is false just when five seconds pass unfinished. Opening
              // the pipe for reading and writing does not wait on Linux, and it frees an open
              // blocked on either end.
              if (!m_done.wait_for(lock, std::chrono::seconds(5), [this] { return m_finished; }))
                  ::close(::open(m_pipe.c_str(), O_RDWR | O_NONBLOCK));
          }) {}
    ~PipeUnblocker() {
        {
            // The lock ends with this block, before the join. The thread needs the mutex to leave
            // its wait, so joining with the mutex held would hang.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::string m_pipe;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    // Must stay the last member: members are initialised in the order they are declared, and the
    // thread uses the other ones as soon as it starts.
    std::thread m_thread;
};

} // namespace

// What is not a regular file is refused at once, without waiting on a pipe's other end or reading a
// device without end, with one line naming it; writes still go to a device.
TEST_F(FilesTest, OpensRefuseWhatIsNotARegularFileAtOnce) {
    put("plain.bin", "data");
    const std::string pipe = (m_folder / "pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(m_folder / "dir");
    // A named object lives to the end of the test, whereas a temporary would end its watch in this
    // same statement.
    const PipeUnblocker unblocker(pipe);

    struct Case {
        const char* name;
        std::u16string path;
        uint32_t access;
        uint32_t creation;
        bool opens;
        uint32_t error; // when it does not open
    };
    // The pipe is tried with three creation modes and in both directions, because neither may
    // change the answer. A host open for writing without a reader would report an error of its
    // own, yet the caller must still see access denied.
    const Case cases[] = {
        {"a regular file", path("plain.bin"), kGenericRead, kOpenExisting, true, 0},
        {"a new file written", path("new.bin"), kGenericWrite, kCreateAlways, true, 0},
        {"a named pipe read", path("pipe"), kGenericRead, kOpenExisting, false, kErrorAccessDenied},
        {"a named pipe read and written", path("pipe"), kGenericRead | kGenericWrite, kOpenAlways, false,
         kErrorAccessDenied},
        {"a named pipe written with no reader", path("pipe"), kGenericWrite, kCreateAlways, false, kErrorAccessDenied},
        {"a folder", path("dir"), kGenericRead, kOpenExisting, false, kErrorAccessDenied},
        {"an endless device", u"Z:\\dev\\zero", kGenericRead, kOpenExisting, false, kErrorAccessDenied},
        {"a device written", u"Z:\\dev\\null", kGenericWrite, kOpenExisting, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        FileHandle file = CreateFileW(c.path.c_str(), c.access, 0, c.creation, kFileAttributeNormal);
        // The limit of 2 seconds lies below the 5 of the unblocker, so an open that had to be
        // freed by it is reported here as too slow.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the open waited";
        EXPECT_EQ(file != kInvalidFileHandle, c.opens);
        if (file == kInvalidFileHandle) {
            EXPECT_EQ(GetLastError(), c.error);
            continue;
        }
        uint32_t moved = 0;
        // Handles opened for writing get two bytes, which the null device must accept like a file.
        // The one row that opens for reading expects the content of "plain.bin".
        if ((c.access & kGenericWrite) != 0) {
            EXPECT_TRUE(WriteFile(file, "ab", 2, &moved, nullptr));
            EXPECT_EQ(moved, 2u);
        } else {
            char buffer[8] = {};
            EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &moved, nullptr));
            EXPECT_EQ(std::string(buffer, moved), "data");
        }
        EXPECT_TRUE(CloseFileHandle(file));
    }
    EXPECT_EQ(get("new.bin"), "ab");
    // Asked for its attributes, the pipe is neither a file nor a folder, as /dev/zero is not.
    EXPECT_EQ(GetFileAttributesW(path("pipe").c_str()), kFileAttributeDevice);
    EXPECT_EQ(GetFileAttributesW(u"Z:\\dev\\zero") & kFileAttributeDevice, kFileAttributeDevice);
    EXPECT_EQ(GetFileAttributesW(path("plain.bin").c_str()), kFileAttributeNormal);

    // A reader at its other end makes no difference: the positional writes cannot go to a pipe.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // With a reader present the host itself would let this open through, so the refusal has to
    // come from the kind of file.
    EXPECT_EQ(CreateFileW(path("pipe").c_str(), kGenericWrite, 0, kOpenExisting, kFileAttributeNormal),
              kInvalidFileHandle);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    ::close(reader);

    // One line names the refused file; asking again for it adds none.
    testing::internal::CaptureStderr();
    CreateFileW(path("pipe").c_str(), kGenericRead, 0, kOpenExisting, 0);
    CreateFileW(u"Z:\\dev\\zero", kGenericRead, 0, kOpenExisting, 0);
    CreateFileW(path("pipe").c_str(), kGenericRead, 0, kOpenExisting, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // Repeats are remembered by file and not by call, so these three opens add nothing to what the
    // table's opens already printed.
    EXPECT_EQ(said, "") << "both were named by the table above already";
    // A pipe that has not been opened yet is needed to see the line at all. Two opens of it must
    // print one line, which gives the host path and not the drive path.
    const std::string other = (m_folder / "other").string();
    ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    CreateFileW(path("other").c_str(), kGenericRead, 0, kOpenExisting, 0);
    CreateFileW(path("other").c_str(), kGenericRead, 0, kOpenExisting, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "nerith: the file " + other + " is not opened (it is a named pipe, not a regular file)\n");
}
