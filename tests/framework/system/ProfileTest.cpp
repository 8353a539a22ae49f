// Settings profile: defaults recorded on first read, the file's order kept on write-back, integer
// parsing, over-long texts cut, the path under the Documents folder, and the screen size getters
// that read it.
#include "ambrix/system/AppProfile.h"
#include "ambrix/system/SettingChecks.h"
#include "ambrix/core/GraphicsSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../platform/TempFolder.h"
#include "platform/system/Debug.h"
#include "platform/system/Environment.h"
#include "platform/files/Folders.h"

namespace {

using ambrix::AppProfile;
using nerith_test::readWholeFile;
using nerith_test::TempFolder;
using nerith_test::writeWholeFile;

// The position in this list doubles as the button's default number in the tests, so SQUARE is 0
// and CAMERA_RIGHT, the last of 24, is 23.
const char* const kButtons[] = {
    "SQUARE", "CIRCLE", "CROSS", "TRIANGLE", "L1", "L2", "L3", "R1",
    "R2", "R3", "SELECT", "START", "LEFT", "RIGHT", "UP", "DOWN",
    "MOVE_UP", "MOVE_DOWN", "MOVE_LEFT", "MOVE_RIGHT", "CAMERA_UP", "CAMERA_DOWN", "CAMERA_LEFT",
    "CAMERA_RIGHT"};

class ProfileTest : public ::testing::Test {
protected:
    // A profile over the test's file, loaded.
    void loadFrom(const std::string& content) {
        // The file has to exist before load runs, and the path has to be set before load can find
        // it.
        writeWholeFile(m_file, content);
        m_profile.setPath(m_file.c_str());
        m_profile.load();
    }
    std::vector<std::string> sectionNames() const {
        std::vector<std::string> names;
        // Follows the profile's own linked list, so the names come out in the order in which the
        // sections were loaded or added.
        for (const ambrix::ProfileSection* s = m_profile.sections(); s; s = s->next)
            names.emplace_back(s->name);
        return names;
    }

    // The folder must be declared before m_file, because members are initialised in declaration
    // order and m_file's initialiser calls into it.
    TempFolder m_folder;
    std::string m_file = m_folder.file("NRsetting.ini");
    AppProfile m_profile{nullptr};
};

TEST_F(ProfileTest, FirstRunWritesEveryKeyReadWithItsDefault) {
    m_profile.setPath(m_file.c_str());
    // No file exists yet, so load answers 0. The same call on the written file answers non-zero
    // further down.
    EXPECT_EQ(m_profile.load(), 0);
    EXPECT_EQ(m_profile.getInt("Graphics", "ScreenWidth", 1280), 1280);
    EXPECT_EQ(m_profile.getInt("Graphics", "ScreenHeight", 720), 720);
    EXPECT_EQ(m_profile.getInt("Graphics", "AntiQuality", 0), 0);
    EXPECT_EQ(m_profile.getInt("Graphics", "DepthOfField", 1), 1);
    EXPECT_EQ(m_profile.getInt("Window", "FullScreen", 0), 0);
    EXPECT_EQ(m_profile.getInt("Lang", "Language", 1), 1);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(m_profile.getInt("GamePad", kButtons[i], i), i);
    // An empty default is recorded like any other, which is why the expected file has lines such
    // as "SQUARE=" under [Input].
    for (const char* button : kButtons)
        EXPECT_STREQ(m_profile.getString("Input", button, ""), "");
    // The second read answers the stored text.
    const char* stored = m_profile.getString("Graphics", "ScreenWidth", "0");
    // That read passed "0" as its default, so "1280" can only come from the value recorded by the
    // first read.
    EXPECT_STREQ(stored, "1280");
    m_profile.save();

    // Sections and keys appear in the order in which they were first read, so reordering the reads
    // above changes this text.
    std::string expected = "[Graphics]\nScreenWidth=1280\nScreenHeight=720\nAntiQuality=0\n"
                           "DepthOfField=1\n[Window]\nFullScreen=0\n[Lang]\nLanguage=1\n[GamePad]\n";
    for (int i = 0; i < 24; ++i)
        expected += std::string(kButtons[i]) + "=" + std::to_string(i) + "\n";
    expected += "[Input]\n";
    for (const char* button : kButtons)
        expected += std::string(button) + "=\n";
    EXPECT_EQ(readWholeFile(m_file), expected);

    // Read back, the same tree.
    AppProfile again;
    again.setPath(m_file.c_str());
    EXPECT_NE(again.load(), 0);
    // The defaults of -1 differ from the written values, so these answers must have come from the
    // file.
    EXPECT_EQ(again.getInt("GamePad", "CAMERA_RIGHT", -1), 23);
    EXPECT_EQ(again.getInt("Graphics", "ScreenHeight", -1), 720);
}

TEST_F(ProfileTest, WriteBackKeepsTheFileOrderAndAppendsNewKeys) {
    // The input mixes in a comment, a line without an equals sign and a blank line, none of which
    // is a key. All three must survive the write-back where they stand.
    loadFrom("; settings\n[Window]\nZed=1\nFullScreen=1\nnoequals\n\n[Graphics]\nScreenWidth=1920\n"
             "[Extra]\nKept=yes\n");
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"Window", "Graphics", "Extra"}));
    EXPECT_EQ(m_profile.getInt("Window", "FullScreen", 0), 1);
    EXPECT_EQ(m_profile.getInt("Graphics", "ScreenHeight", 720), 720);
    // A new key goes after the last non-blank line of its section. "Added=5" therefore lands below
    // "noequals" but above the blank line that separates [Window] from [Graphics].
    EXPECT_EQ(m_profile.getInt("Window", "Added", 5), 5);
    EXPECT_EQ(m_profile.getInt("Lang", "Language", 1), 1);
    // An existing key is changed on its own line, while the unknown section Lang, read just
    // before, is appended at the end of the file.
    m_profile.setInt("Graphics", "ScreenWidth", -3);
    m_profile.save();
    EXPECT_EQ(readWholeFile(m_file),
              "; settings\n[Window]\nZed=1\nFullScreen=1\nnoequals\nAdded=5\n\n[Graphics]\n"
              "ScreenWidth=-3\nScreenHeight=720\n[Extra]\nKept=yes\n[Lang]\nLanguage=1\n");
}

TEST_F(ProfileTest, SectionsMatchExactlyInMemoryAndWithoutCaseInTheFile) {
    loadFrom("[graphics]\nScreenWidth=1920\n");
    // "Graphics" does not match the loaded "graphics", so the read answers the default and records
    // it in a second section. On save both sections meet in the one [graphics] block of the file,
    // where 1280 replaces 1920.
    EXPECT_EQ(m_profile.getInt("Graphics", "ScreenWidth", 1280), 1280);
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"graphics", "Graphics"}));
    m_profile.save();
    EXPECT_EQ(readWholeFile(m_file), "[graphics]\nScreenWidth=1280\n");
}

TEST_F(ProfileTest, KeysBelongToTheirOwnSection) {
    loadFrom("[Lang]\nLanguage=\n[Window]\nLanguage=3\nFullScreen=1\n[Lang2]\n");
    // A key with an empty value counts as present. The text read answers "" rather than "1", and
    // the integer read parses that empty text to 0 rather than answering its default of 1.
    EXPECT_STREQ(m_profile.getString("Lang", "Language", "1"), "");
    EXPECT_EQ(m_profile.getInt("Lang", "Language", 1), 0);
    EXPECT_EQ(m_profile.getInt("Window", "Language", 1), 3);
    const char* fallback = "fallback";
    // EXPECT_EQ on two char pointers compares addresses, so this checks that the caller's own
    // default pointer comes back. FullScreen does exist, but under [Window], and must not be found
    // from a neighbouring section.
    EXPECT_EQ(m_profile.getString("Lang", "FullScreen", fallback), fallback);
    EXPECT_EQ(m_profile.getString("Lang2", "FullScreen", fallback), fallback);
    // Null names do nothing and answer the default.
    m_profile.setString(nullptr, "k", "v");
    m_profile.setString("Lang", nullptr, "v");
    m_profile.setString("Lang", "k", nullptr);
    EXPECT_EQ(m_profile.getString(nullptr, "k", fallback), fallback);
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"Lang", "Window", "Lang2"}));
}

// Leading blanks and one sign are accepted, then digits are read up to the first other character.
// "1920x" gives 1920, while "0x10" stops at the x and gives 0. "- 5" and "--5" give 0 because no
// digit follows the sign. Values outside the range stop at INT_MAX or INT_MIN instead of wrapping.
TEST(ProfileIntTest, ParsesLeadingDecimalDigits) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"1920", 1920},        {"1920x", 1920},      {"abc", 0},          {"", 0},
        {"  -42", -42},        {"\t+7", 7},          {"- 5", 0},          {"--5", 0},
        {"0x10", 0},           {"2147483647", INT_MAX}, {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN}, {"-99999999999999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ambrix::parseProfileInt(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(ProfileTest, OverLongTextsAreCutToTheirFields) {
    const std::string longSection(40, 'S'), longKey(40, 'K'), longValue(400, 'v');
    loadFrom("[" + longSection + "]\n" + longKey + "=" + longValue + "\n");
    ASSERT_NE(m_profile.sections(), nullptr);
    // Names read from a file have a length limit of their own, kMaxLoadedNameLength, whereas names
    // inserted by a call are cut to 31 characters.
    EXPECT_EQ(std::strlen(m_profile.sections()->name), ambrix::ProfileSection::kMaxLoadedNameLength);
    const ambrix::ProfileKey* key = m_profile.sections()->keys;
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(std::string(key->key), longKey.substr(0, 31));
    EXPECT_EQ(std::string(key->value), longValue.substr(0, 255));

    // Inserted names keep 31 characters; reading the same over-long name again finds the key.
    m_profile.setString(longSection.c_str(), longKey.c_str(), longValue.c_str());
    EXPECT_EQ(std::string(m_profile.getString(longSection.c_str(), longKey.c_str(), "x")),
              longValue.substr(0, 255));
    // The section loaded from the file does not match the name inserted by setString, so there are
    // now two. The read in between added no third, which shows that lookups cut the name in the
    // same way as inserts do.
    EXPECT_EQ(sectionNames().size(), 2u);
    EXPECT_EQ(sectionNames()[1], longSection.substr(0, 31));
    // The inserted section holds a single key, so reading with the 40-character key found the cut
    // one and did not record another.
    EXPECT_EQ(m_profile.sections()->next->keys->next, nullptr);

    // A cut never splits a UTF-8 sequence.
    const std::string accented = std::string(254, 'a') + "\xC3\xA9";
    // The text is 254 letters plus a two-byte character, 256 bytes in all. Cutting at 255 would
    // leave the first byte of the pair alone, so the whole character is dropped and 254 bytes
    // remain.
    m_profile.setString("Text", "Name", accented.c_str());
    EXPECT_EQ(std::string(m_profile.getString("Text", "Name", "")), std::string(254, 'a'));
}

TEST_F(ProfileTest, PathLiesUnderTheDocumentsFolder) {
    // Copied into a string before the variable is changed, so that the value can be put back
    // afterwards.
    const std::string saved = platform::GetEnvironmentVariableA(platform::kDocumentsVariable);
    const std::string documents = m_folder.file("Dokumente \xC3\xBC");
    platform::SetEnvironmentVariableA(platform::kDocumentsVariable, documents.c_str());
    // Each profile builds its path while it is constructed, so the variable must already hold the
    // wanted folder. Changing it later leaves this path alone, which the check after the restore
    // relies on.
    AppProfile named("NRsetting");
    const std::string longFolder = documents + "/" + std::string(250, 'x');
    platform::SetEnvironmentVariableA(platform::kDocumentsVariable, longFolder.c_str());
    AppProfile tooLong("NRsetting");
    // Restored before the first check, so a failing assertion cannot leave the changed variable to
    // later tests. An empty saved value is put back as null.
    platform::SetEnvironmentVariableA(platform::kDocumentsVariable,
                                      saved.empty() ? nullptr : saved.c_str());

    EXPECT_EQ(std::string(named.path()), documents + "\\MarlQuint\\NERITH\\NRsetting.ini");
    // The folders have to be there before the save, because a save into a missing folder fails.
    // The path is spelled with backslashes, yet the file is created and read back through forward
    // slashes.
    ASSERT_TRUE(platform::CreateDirectoryTree(documents + "/MarlQuint/NERITH"));
    named.load();
    named.setInt("Window", "FullScreen", 1);
    named.save();
    EXPECT_EQ(readWholeFile(documents + "/MarlQuint/NERITH/NRsetting.ini"),
              "[Window]\nFullScreen=1\n");

    // A path that does not fit is not cut into another file's name: the profile has no file.
    EXPECT_STREQ(tooLong.path(), "");
    // With an empty path there is nothing to load, and a save fails and gives a reason instead of
    // passing silently.
    EXPECT_EQ(tooLong.load(), 0);
    tooLong.save();
    EXPECT_FALSE(tooLong.lastSaveSucceeded());
    EXPECT_STRNE(tooLong.lastSaveProblem(), "");

    AppProfile unnamed;
    const std::string own = unnamed.path();
    // Guards the substr calls below: with fewer than 4 characters the subtraction would wrap round
    // to a huge position.
    ASSERT_GE(own.size(), 4u);
    EXPECT_EQ(own.substr(own.size() - 4), ".ini");
    EXPECT_EQ(own.substr(0, own.size() - 4), platform::GetModuleFileName());
}

// A save says whether it wrote the file and, when not, why; a failed save leaves the file as it was.
TEST_F(ProfileTest, SaveReportsWhetherTheFileWasWritten) {
    loadFrom("[Window]\nFullScreen=1\n");
    // One changed key and one newly recorded section, so the successful save covers both replacing
    // a line and appending to the file.
    m_profile.setInt("Window", "FullScreen", 0);
    m_profile.getInt("Lang", "Language", 1);
    m_profile.save();
    EXPECT_TRUE(m_profile.lastSaveSucceeded());
    EXPECT_STREQ(m_profile.lastSaveProblem(), "");
    EXPECT_EQ(readWholeFile(m_file), "[Window]\nFullScreen=0\n[Lang]\nLanguage=1\n");

    struct Case {
        const char* name;
        std::string path;
        const char* problem;
    };
    const std::string folderInTheWay = m_folder.file("folder.ini");
    std::filesystem::create_directory(folderInTheWay);
    // An ordinary file that the second case uses as if it were a folder, so that opening a path
    // beneath it fails.
    writeWholeFile(m_folder.file("Documents"), "");
    const Case cases[] = {
        {"a folder in place of the file", folderInTheWay, "it is a folder, not a file"},
        {"a Documents folder that is a file", m_folder.file("Documents") + "/NRsetting.ini", "Not a directory"},
        {"a missing folder", m_folder.file("missing") + "/NRsetting.ini", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the path changes, and the loaded settings stay. Every save here follows an earlier
        // save, the first of them a successful one, so the flag and the reason must be set anew
        // each time.
        m_profile.setPath(c.path.c_str());
        m_profile.save();
        EXPECT_FALSE(m_profile.lastSaveSucceeded());
        EXPECT_STREQ(m_profile.lastSaveProblem(), c.problem);
    }
    // The failed save must not have removed or replaced the folder that stood in its way.
    EXPECT_TRUE(std::filesystem::is_directory(folderInTheWay));
}

// The factory hands over ownership, so the caller deletes the profile.
TEST(ProfileFactoryTest, CreatesAProfileWithThePath) {
    AppProfile* profile = ambrix::createAppProfile(nullptr);
    ASSERT_NE(profile, nullptr);
    EXPECT_NE(profile->path()[0], '\0');
    delete profile;
}

// The screen size getters over the settings profile: a missing key answers its default and is
// recorded in the profile, so the written settings file lists it; a size that is not a positive
// number answers the default as well, as every render target is sized from it.
using ambrix::getScreenHeight;
using ambrix::getScreenWidth;
using ambrix::setGraphicsSettingsProfile;

// A profile over no file: nothing is read or written.
class GraphicsSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { setGraphicsSettingsProfile(&m_profile); }
    // Runs before the fixture and its m_profile are destroyed, so the getters are not left with a
    // pointer to a dead profile.
    void TearDown() override { setGraphicsSettingsProfile(nullptr); }

    // The key's text in the profile, or null when the profile does not hold it.
    const char* storedValue(const char* key) const {
        // Walks the lists directly instead of calling getString, because getString would record a
        // missing key and so create the very entry being looked for.
        for (const ambrix::ProfileSection* section = m_profile.sections(); section != nullptr; section = section->next)
            if (std::strcmp(section->name, "Graphics") == 0)
                for (const ambrix::ProfileKey* entry = section->keys; entry != nullptr; entry = entry->next)
                    if (std::strcmp(entry->key, key) == 0)
                        return entry->value;
        return nullptr;
    }

    AppProfile m_profile{nullptr};
};

TEST_F(GraphicsSettingsTest, MissingKeysAnswerTheirDefaultsAndAreRecorded) {
    // Has to come before the getters, since the first call to one of them records its key.
    ASSERT_EQ(storedValue("ScreenWidth"), nullptr);
    EXPECT_EQ(getScreenWidth(), 1280);
    EXPECT_EQ(getScreenHeight(), 720);
    ASSERT_NE(storedValue("ScreenWidth"), nullptr);
    ASSERT_NE(storedValue("ScreenHeight"), nullptr);
    EXPECT_STREQ(storedValue("ScreenWidth"), "1280");
    EXPECT_STREQ(storedValue("ScreenHeight"), "720");
}

TEST_F(GraphicsSettingsTest, EveryCallReadsTheProfileAndUnusableSizesFallBackInIt) {
    // A leading blank is accepted, and 16384 is the largest size that passes: 16385 already falls
    // back. "600px" falls back too, although parseProfileInt would read 600 from it. Width and
    // height are judged separately, each against its own default.
    const struct {
        const char* width;
        const char* height;
        int32_t expectedWidth;
        int32_t expectedHeight;
    } cases[] = {
        {"1920", "1080", 1920, 1080},
        {" 800", "16384", 800, 16384},
        // Text that is not a whole number sizes nothing: the default answers.
        {"wide", "600px", 1280, 720},
        {"0", "-5", 1280, 720},
        {"16385", "2147483647", 1280, 720},
        {"99999999999", "", 1280, 720},
    };
    for (const auto& c : cases) {
        m_profile.setString("Graphics", "ScreenWidth", c.width);
        m_profile.setString("Graphics", "ScreenHeight", c.height);
        // A new capture for each case, begun after the values are set, so the text holds just what
        // the getters report.
        platform::DebugOutputCapture log;
        EXPECT_EQ(getScreenWidth(), c.expectedWidth) << c.width;
        EXPECT_EQ(getScreenHeight(), c.expectedHeight) << c.height;
        // The profile now holds the size used: the next reader gets it without a second line.
        EXPECT_STREQ(storedValue("ScreenWidth"), std::to_string(c.expectedWidth).c_str()) << c.width;
        EXPECT_STREQ(storedValue("ScreenHeight"), std::to_string(c.expectedHeight).c_str()) << c.height;
        const std::string said = log.text();
        // The first call has replaced the unusable text with 720, so the second finds a valid size
        // and the log must not grow.
        EXPECT_EQ(getScreenHeight(), c.expectedHeight);
        EXPECT_EQ(log.text(), said);
        // A height of 720 marks the cases that fell back, which works because no row gives 720 as
        // a valid input. The line must quote the rejected text, so for the last row it reads
        // "ScreenHeight= is not a size".
        if (c.expectedHeight == 720) {
            EXPECT_NE(said.find(std::string("[Graphics] ScreenHeight=") + c.height + " is not a size"),
                      std::string::npos)
                << said;
        }
    }
}

// Whole numbers only: blanks round them, one sign before them, nothing else.
TEST(SettingIntTest, OnlyAWholeDecimalNumberParses) {
    // This is stricter than parseProfileInt: trailing text makes "12x" fail instead of giving 12,
    // and 2147483648 is refused instead of being held at the maximum. The lowest value is written
    // as a subtraction because 2147483648 does not fit an int literal.
    const struct {
        const char* text;
        bool parses;
        int32_t value;
    } cases[] = {
        {"0", true, 0},          {"  -12 ", true, -12}, {"+7", true, 7},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"", false, 0},      {"-", false, 0},
        {"12x", false, 0},       {"x12", false, 0},     {"1 2", false, 0}, {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(ambrix::parseWholeSettingInt(c.text, &value), c.parses) << c.text;
        // The output is compared only after a successful parse, so this test says nothing about
        // its value after a refusal.
        if (c.parses) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(GraphicsSettingsWithoutProfileTest, TheDefaultsAnswer) {
    // Set explicitly rather than relying on an earlier test's TearDown, so the result does not
    // depend on test order.
    setGraphicsSettingsProfile(nullptr);
    EXPECT_EQ(getScreenWidth(), 1280);
    EXPECT_EQ(getScreenHeight(), 720);
}

} // namespace
