// The encoded-data readers over the real file layer: the language rewrite of data paths, files
// read from the ROOT: folder and from mounted pack archives, and what a missing file answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "PackArchiveTestSupport.h"
#include "ambrix/system/AppProfile.h"
#include "data/files/DataFileEncoder.h"
#include "data/files/DataFileSystem.h"
#include "data/files/EncodedDataFile.h"
#include "ambrix/language/LanguageSetting.h"
#include "platform/system/Debug.h"

namespace {

// Tests the path rewrite on its own first, then the readers that sit on top of it with real files
// in a folder. The language is shared state: the LocalizePath tests set it and put English back
// themselves, while the fixture's TearDown does so for the file tests. There,
// installDataFileSystemAccess sets the language and connects the readers; a name is then
// rewritten, its bytes come from a mounted archive or the folder, and readEncodedDataFile decodes
// them into a ByteBuffer. The files are made with the matching encoder, so the comparisons are
// round trips.
struct LocalizeCase {
    int32_t language;
    const char* path;
    const char* expected;
};

// A component is rewritten when a forward slash follows it and the start of the path, a colon or
// either kind of slash stands before it. Case matters, so "saves/" and "Event/" stay as they are.
// Each match in a path is rewritten: for language 2, "event/Saves/a" becomes
// "event_CH/Saves_CH/a".
TEST(LocalizePath, RewritesOnlyWholeSavesAndEventComponents) {
    const LocalizeCase cases[] = {
        {1, "ROOT:Saves/enemy/enemy.xml.e", "ROOT:Saves_EN/enemy/enemy.xml.e"},
        {2, "ROOT:Saves/enemy/enemy.xml.e", "ROOT:Saves_CH/enemy/enemy.xml.e"},
        {3, "ROOT:/Saves/a.xml", "ROOT:/Saves_JP/a.xml"},
        {0, "Saves/a.xml", "Saves_EN/a.xml"},  // unknown languages are English
        {4, "Saves/a.xml", "Saves_EN/a.xml"},
        {-1, "Saves/a.xml", "Saves_EN/a.xml"},
        {2, "Saves/x/Saves/y", "Saves_CH/x/Saves_CH/y"},
        {2, "data\\Saves/y", "data\\Saves_CH/y"},
        {1, "ROOT:MySaves/a.xml", "ROOT:MySaves/a.xml"},
        {1, "ROOT:Saves\\a.xml", "ROOT:Saves\\a.xml"},
        {1, "ROOT:saves/a.xml", "ROOT:saves/a.xml"},
        {1, "ROOT:Saves", "ROOT:Saves"},
        {1, "ROOT:Saves_EN/a.xml", "ROOT:Saves_EN/a.xml"},
        {1, "", ""},
        {1, "ROOT:Event/event/CE01/EVENT_CE01_010.ebd", "ROOT:Event/event_EN/CE01/EVENT_CE01_010.ebd"},
        {3, "ROOT:Event/event/CE01/x.ebm", "ROOT:Event/event_JP/CE01/x.ebm"},
        {2, "event/Saves/a", "event_CH/Saves_CH/a"},
        {1, "ROOT:Event/eventprocess/EventProcessDataAll.epd", "ROOT:Event/eventprocess/EventProcessDataAll.epd"},
        {1, "ROOT:Event/Event/a.ebd", "ROOT:Event/Event/a.ebd"},
    };
    for (const LocalizeCase& c : cases) {
        // The suffix comes from the language in force at the time of the call, so it is set again
        // for each row.
        ambrix::setLanguage(c.language);
        EXPECT_STREQ(ambrix::localizePath(c.path), c.expected) << c.language << " " << c.path;
    }
    ambrix::setLanguage(ambrix::kLanguageEnglish);
    // Null comes back as null, not as the empty string that an overlong rewrite gives.
    EXPECT_EQ(ambrix::localizePath(nullptr), nullptr);
}

TEST(LocalizePath, AnswersStayValidAcrossLaterCallsAndOverlongRewritesReadNothing) {
    ambrix::setLanguage(ambrix::kLanguageJapanese);
    // Both answers are held before either is compared. With one shared result buffer, first would
    // read "Saves_JP/b" by then.
    const char* first = ambrix::localizePath("Saves/a");
    const char* second = ambrix::localizePath("Saves/b");
    EXPECT_STREQ(first, "Saves_JP/a");
    EXPECT_STREQ(second, "Saves_JP/b");

    // 255 bytes fit the buffer with the terminator; one byte more does not.
    const std::string fits = "Saves/" + std::string(ambrix::kLocalizedPathBufferSize - 1 - 9, 'x');
    // "Saves/" and 246 x's make 252 bytes; the rewrite adds three for "_JP", which gives 255.
    // substr(6) drops the "Saves/" that the longer name replaces.
    EXPECT_EQ(std::string(ambrix::localizePath(fits.c_str())), "Saves_JP/" + fits.substr(6));
    const std::string tooLong = fits + "x";
    // At 253 bytes the rewritten name would need 256 and a terminator. The answer is an empty
    // name, not a cut one, which could match some other file.
    EXPECT_STREQ(ambrix::localizePath(tooLong.c_str()), "");
    // Nothing to rewrite: the path is answered as given, whatever its length.
    const std::string plain(1000, 'y');
    // The pointers are compared, not the texts: an unchanged path is not copied, so the buffer
    // size does not limit it and the answer lives as long as the caller's string.
    EXPECT_EQ(ambrix::localizePath(plain.c_str()), plain.c_str());
    ambrix::setLanguage(ambrix::kLanguageEnglish);
}

TEST(LocalizePath, LanguageSettingComesFromTheProfile) {
    ambrix::AppProfile profile;
    // Reading the setting can also write to the profile: a missing or unusable value is stored
    // back as the one in use.
    EXPECT_EQ(ambrix::readLanguageSetting(profile), ambrix::kLanguageEnglish);
    // The missing key is recorded with its default.
    EXPECT_STREQ(profile.getString(ambrix::kLanguageSection, ambrix::kLanguageKey, "none"), "1");
    // The values 0, 7 and -3 lie outside 1 to 3 and read as English. The first pair names its type
    // so that the braced ones after it can take the same.
    for (const auto& [stored, expected] : {std::pair{2, 2}, {3, 3}, {1, 1}, {0, 1}, {7, 1}, {-3, 1}}) {
        profile.setInt(ambrix::kLanguageSection, ambrix::kLanguageKey, stored);
        EXPECT_EQ(ambrix::readLanguageSetting(profile), expected) << stored;
    }
    // A value the game cannot use is named as the user wrote it.
    profile.setString(ambrix::kLanguageSection, ambrix::kLanguageKey, "French");
    // The capture starts after the loop, so it holds just what is said about "French".
    platform::DebugOutputCapture log;
    EXPECT_EQ(ambrix::readLanguageSetting(profile), ambrix::kLanguageEnglish);
    EXPECT_NE(log.text().find("[Lang] Language=French is not 1 (English), 2 (Chinese) or 3 (Japanese)"),
              std::string::npos)
        << log.text();
    // Written back as it is used.
    EXPECT_STREQ(profile.getString(ambrix::kLanguageSection, ambrix::kLanguageKey, "none"), "1");
    // Without this the message about "French" would still be in the log and the check for silence
    // would fail.
    log.clear();
    profile.setInt(ambrix::kLanguageSection, ambrix::kLanguageKey, 3);
    ambrix::readLanguageSetting(profile);
    EXPECT_EQ(log.text(), "") << "a usable value says nothing";
}

class EncodedDataFileSystemTest : public packtest::FileSystemTest {
protected:
    // The installed access and the language outlast a test, so both are put back before the base
    // class ends its own part. A test that stops at a failed ASSERT is covered too.
    void TearDown() override {
        uninstallDataFileSystemAccess();
        ambrix::setLanguage(ambrix::kLanguageEnglish);
        packtest::FileSystemTest::TearDown();
    }

    // A helper that returns a value cannot use ASSERT_TRUE, which returns nothing from the
    // function it stands in. After a failed encode the test is marked as failed but runs on with
    // the bytes the buffer holds.
    static std::vector<uint8_t> encode(const std::string& text) {
        ByteBuffer encoded;
        EXPECT_TRUE(encodeDataFile(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                   DataFileEncodeOptions{}, encoded));
        return {encoded.data(), encoded.data() + encoded.size()};
    }
    // The length comes from the buffer's size, so no terminator is needed and zero bytes would
    // show up in a comparison.
    static std::string textOf(const ByteBuffer& buffer) {
        return {reinterpret_cast<const char*>(buffer.data()), buffer.size()};
    }
};

TEST_F(EncodedDataFileSystemTest, ReadsTheLanguagesFolderFromDisk) {
    const std::string english = "<root><e id=\"1\" name=\"english\"/></root>";
    const std::string japanese = "<root><e id=\"1\" name=\"japanese\"/><e id=\"2\"/></root>";
    // The encoded bytes are kept because the size check further down compares with the stored
    // file, not with the text.
    const std::vector<uint8_t> englishFile = encode(english);
    writeFile("Saves_EN/enemy/enemy.xml.e", englishFile);
    writeFile("Saves_JP/enemy/enemy.xml.e", encode(japanese));

    // Installing again, as done twice below, is enough to change the language; no uninstall is
    // needed in between.
    installDataFileSystemAccess(ambrix::kLanguageJapanese);
    ByteBuffer buffer;
    ASSERT_TRUE(readEncodedDataFile("ROOT:Saves/enemy/enemy.xml", buffer));
    EXPECT_EQ(textOf(buffer), japanese);

    // Unknown languages fall back to English.
    installDataFileSystemAccess(9);
    ASSERT_TRUE(readEncodedDataFile("ROOT:Saves/enemy/enemy.xml", buffer));
    EXPECT_EQ(textOf(buffer), english);
    // The size is that of the encoded file. This call needs the ".e" in the name, while
    // readEncodedDataFile adds it itself.
    EXPECT_EQ(getDataFileSize("ROOT:Saves/enemy/enemy.xml.e"), englishFile.size());

    // Chinese has no copy: missing, and the buffer keeps what it held.
    installDataFileSystemAccess(ambrix::kLanguageChinese);
    // A file missing for a known language is not looked up in the English folder, although the
    // English copy exists here.
    EXPECT_FALSE(readEncodedDataFile("ROOT:Saves/enemy/enemy.xml", buffer));
    EXPECT_EQ(textOf(buffer), english);
    EXPECT_EQ(getDataFileSize("ROOT:Saves/enemy/enemy.xml.e"), 0u);
}

TEST_F(EncodedDataFileSystemTest, ArchiveCopyWinsOverTheDisk) {
    const std::string onDisk = "<root><e name=\"disk\"/></root>";
    const std::string archived = "<root><e name=\"archive\"/><e name=\"second\"/></root>";
    writeFile("Saves_EN/skill/skill_data.xml.e", encode(onDisk));
    const std::vector<uint8_t> archivedFile = encode(archived);
    std::string error;
    // The entry name is in lower case with backslashes and has no "ROOT:". The reads below use
    // forward slashes and capitals, so the archive lookup has to treat both spellings as the same
    // file.
    const std::vector<uint8_t> image = nerithpack::buildPackArchive(
        {{"\\saves_en\\skill\\skill_data.xml.e", archivedFile,
          nerithpack::makeEntryKey("\\saves_en\\skill\\skill_data.xml.e", 3)}},
        true, &error);
    ASSERT_FALSE(image.empty()) << error;
    writeFile("data.pak", image);
    installDataFileSystemAccess(ambrix::kLanguageEnglish);

    ByteBuffer buffer;
    // The archive already lies in the folder at this point but is not mounted, so the disk copy is
    // still the one read.
    ASSERT_TRUE(readEncodedDataFile("ROOT:Saves/skill/skill_data.xml", buffer));
    EXPECT_EQ(textOf(buffer), onDisk);

    ASSERT_TRUE(ambrix::mountArchive(0, "ROOT:/data.pak"));
    // Size and contents have to come from the same copy: a size taken from the disk file would not
    // fit the archived bytes.
    EXPECT_EQ(getDataFileSize("ROOT:Saves/skill/skill_data.xml.e"), archivedFile.size());
    ASSERT_TRUE(readEncodedDataFile("ROOT:Saves/skill/skill_data.xml", buffer));
    EXPECT_EQ(textOf(buffer), archived);
}

TEST_F(EncodedDataFileSystemTest, MissingEmptyAndUndecodableFiles) {
    installDataFileSystemAccess(ambrix::kLanguageEnglish);
    ByteBuffer buffer;
    // The known filling tells a buffer left alone, still "kkkk", from one that was emptied.
    ASSERT_TRUE(buffer.resize(4, 'k'));

    EXPECT_FALSE(readEncodedDataFile("ROOT:Saves/none/none.xml", buffer));
    EXPECT_EQ(textOf(buffer), "kkkk");

    writeFile("Saves_EN/empty.xml.e", {});
    EXPECT_EQ(getDataFileSize("ROOT:Saves/empty.xml.e"), 0u);
    // An empty file has size 0, which is also the answer for a missing one, so it is treated the
    // same way and the buffer is kept.
    EXPECT_FALSE(readEncodedDataFile("ROOT:Saves/empty.xml", buffer));
    EXPECT_EQ(textOf(buffer), "kkkk");

    // Read, but not an encoded file: decoding fails and the buffer is emptied.
    writeFile("Saves_EN/junk.xml.e", packtest::bytesOf("this was never encoded"));
    EXPECT_FALSE(readEncodedDataFile("ROOT:Saves/junk.xml", buffer));
    EXPECT_EQ(buffer.size(), 0u);

    uninstallDataFileSystemAccess();
    writeFile("Saves_EN/present.xml.e", encode("<root/>"));
    // The file exists and is properly encoded, so the refusal comes from the access having been
    // uninstalled.
    EXPECT_FALSE(readEncodedDataFile("ROOT:Saves/present.xml", buffer));
}

TEST_F(EncodedDataFileSystemTest, ReaderCopiesWholeFilesOfTheAnnouncedSizeOnly) {
    writeFile("plain.txt", packtest::bytesOf("0123456789"));
    // The reader is used directly here, before this test installs any access, and it does not need
    // one.
    FileSystemDataFileReader reader;
    ASSERT_EQ(reader.getFileSize("ROOT:/plain.txt"), 10u);
    uint8_t bytes[16] = {};
    ASSERT_TRUE(reader.readFile("ROOT:/plain.txt", bytes, 10));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 10), "0123456789");
    // A size that no longer matches the file is refused rather than copied short or long.
    EXPECT_FALSE(reader.readFile("ROOT:/plain.txt", bytes, 9));
    // The array does hold 16 bytes, so the refusal is about the file having 10 and not about room
    // in the destination.
    EXPECT_FALSE(reader.readFile("ROOT:/plain.txt", bytes, 16));
    EXPECT_FALSE(reader.readFile("ROOT:/absent.txt", bytes, 10));
    EXPECT_EQ(reader.getFileSize("ROOT:/absent.txt"), 0u);
    EXPECT_EQ(reader.getFileSize(nullptr), 0u);
    EXPECT_EQ(reader.getFileSize(""), 0u);

    // readDataFile takes an already rewritten name.
    installDataFileSystemAccess(ambrix::kLanguageEnglish);
    ByteBuffer buffer;
    ASSERT_TRUE(readDataFile("ROOT:/plain.txt", buffer));
    EXPECT_EQ(textOf(buffer), "0123456789");
}

TEST_F(EncodedDataFileSystemTest, DirectReadsTakeAtMostTheCapacityFromTheDisk) {
    writeFile("Saves_JP/save/record.dat", packtest::bytesOf("0123456789"));
    writeFile("Saves_EN/save/record.dat", packtest::bytesOf("english"));
    uint8_t bytes[16] = {};
    // The value 99 marks a count that was not written: a failed call has to leave it as it was.
    uint32_t count = 99;
    // Nothing installed: no file can be read.
    EXPECT_FALSE(readDataFileDirect("ROOT:Saves/save/record.dat", bytes, sizeof bytes, &count));
    EXPECT_EQ(count, 99u);

    // The name is rewritten for the language; a shorter file reports its own length.
    installDataFileSystemAccess(ambrix::kLanguageJapanese);
    // Unlike readFile, this call accepts a size that differs from the file's: 10 bytes are read
    // into room for 16.
    ASSERT_TRUE(readDataFileDirect("ROOT:Saves/save/record.dat", bytes, sizeof bytes, &count));
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), count), "0123456789");

    // Never more than the capacity, whatever the file's size.
    uint8_t guarded[8];
    // The array is larger than the capacity passed below, so a write past four bytes would replace
    // a '#' and be seen.
    std::fill(std::begin(guarded), std::end(guarded), uint8_t('#'));
    ASSERT_TRUE(readDataFileDirect("ROOT:Saves/save/record.dat", guarded, 4, &count));
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(guarded), 8), "0123####");
    // The count is optional; a caller that does not need it passes null.
    EXPECT_TRUE(readDataFileDirect("ROOT:Saves/save/record.dat", guarded, 4, nullptr));

    installDataFileSystemAccess(ambrix::kLanguageEnglish);
    ASSERT_TRUE(readDataFileDirect("ROOT:Saves/save/record.dat", bytes, sizeof bytes, &count));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), count), "english");

    // The earlier reads changed the count, so the marker is set again. It has to survive a missing
    // file, a null name and a null destination.
    count = 99;
    EXPECT_FALSE(readDataFileDirect("ROOT:Saves/save/absent.dat", bytes, sizeof bytes, &count));
    EXPECT_FALSE(readDataFileDirect(nullptr, bytes, sizeof bytes, &count));
    EXPECT_FALSE(readDataFileDirect("ROOT:Saves/save/record.dat", nullptr, 4, &count));
    EXPECT_EQ(count, 99u);
}

} // namespace
