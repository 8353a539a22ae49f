// INI file calls: section lists in file order, section lines, and writes that change one line and
// leave the rest of the file as it was.
#include "platform/files/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../TempFolder.h"

namespace {

using nerith_test::readWholeFile;
using nerith_test::TempFolder;
using nerith_test::writeWholeFile;

// Walks a block of strings laid end to end, each closed by a zero byte, with one more zero byte
// closing the list. The step reads items.back() after the body has run, so it skips the item just
// added: for Graphics, Window and an empty end, p moves 9 bytes, then 7, then stops. A block
// without the closing zero byte would be read past its end.
std::vector<std::string> splitList(const char* buffer) {
    std::vector<std::string> items;
    for (const char* p = buffer; *p; p += items.back().size() + 1)
        items.emplace_back(p);
    return items;
}

class ProfileFileTest : public ::testing::Test {
protected:
    // Must stay declared before m_file: members are built in declaration order, and the
    // initializer of m_file asks this folder for its path.
    TempFolder m_folder;
    std::string m_file = m_folder.file("settings.ini");
};

TEST_F(ProfileFileTest, SectionNamesComeInFileOrder) {
    // The text starts with a UTF-8 byte order mark, mixes both line ends, puts blanks around one
    // header and leaves the last line open. The empty header, the commented header and the loose
    // key give no name, while the two spellings of Graphics are listed separately.
    writeWholeFile(m_file, "\xEF\xBB\xBF[Graphics]\r\nA=1\r\nloose=0\n  [ Window ]  \n[]\n;[Gone]\n"
                           "[graphics]\n[Lang]");
    char buffer[2048];
    const uint32_t length = platform::GetPrivateProfileSectionNamesA(buffer, sizeof buffer,
                                                                     m_file.c_str());
    EXPECT_EQ(splitList(buffer),
              (std::vector<std::string>{"Graphics", "Window", "graphics", "Lang"}));
    // The length counts each name with its zero byte but leaves out the zero byte that ends the
    // list: 9 + 7 + 9 + 5 = 30.
    EXPECT_EQ(length, 9u + 7u + 9u + 5u);

    // A buffer too small for every name holds the whole names that fit, still double-terminated.
    char small[20];
    // Filled with non-zero bytes so that the terminators splitList depends on can only have come
    // from the call. The first two names take 9 + 7 = 16 bytes and the end one more; a third name
    // of 9 would need 26 of the 20.
    std::fill(std::begin(small), std::end(small), 'x');
    platform::GetPrivateProfileSectionNamesA(small, sizeof small, m_file.c_str());
    EXPECT_EQ(splitList(small), (std::vector<std::string>{"Graphics", "Window"}));

    EXPECT_EQ(platform::GetPrivateProfileSectionNamesA(buffer, sizeof buffer,
                                                       m_folder.file("missing.ini").c_str()),
              0u);
    EXPECT_EQ(buffer[0], '\0');
    // One byte has room for the closing zero alone, so the answer is 0 although the file has
    // sections.
    EXPECT_EQ(platform::GetPrivateProfileSectionNamesA(buffer, 1, m_file.c_str()), 0u);
}

TEST_F(ProfileFileTest, SectionLinesEndAtTheNextSection) {
    // Blanks go from the ends of the line and from around the first equals sign, while those
    // inside the value stay. Comments and empty lines are dropped, a line without an equals sign
    // is passed on whole, and A=b=c keeps its second sign. The later [input] section is not merged
    // in, so Second=1 must not appear.
    writeWholeFile(m_file, "top=ignored\n[Input]\n  Key = Value with blanks  \r\n; comment\n\n"
                           "Empty=\nnoequals\nA=b=c\n[Other]\nX=1\n[input]\nSecond=1\n");
    char buffer[4096];
    // Any case finds the first section of that name; '\' separators name the same file.
    std::string windowsStyle = m_file;
    // Only the last separator is swapped, the one between the folder and settings.ini.
    windowsStyle.replace(windowsStyle.rfind('/'), 1, "\\");
    ASSERT_GT(platform::GetPrivateProfileSectionA("INPUT", buffer, sizeof buffer,
                                                  windowsStyle.c_str()),
              0u);
    EXPECT_EQ(splitList(buffer), (std::vector<std::string>{"Key=Value with blanks", "Empty=",
                                                           "noequals", "A=b=c"}));

    // The first line needs 21 characters and a zero byte, 22 in all, so nothing fits in 12 bytes
    // and the list is empty; a line is not cut to fit.
    char small[12];
    platform::GetPrivateProfileSectionA("Input", small, sizeof small, m_file.c_str());
    EXPECT_EQ(splitList(small), (std::vector<std::string>{}));
    // Two lines take 22 + 7 = 29 bytes and the closing zero makes 30. The third, noequals, would
    // need 9 more than the 32 bytes can give.
    char fits[32];
    platform::GetPrivateProfileSectionA("Input", fits, sizeof fits, m_file.c_str());
    EXPECT_EQ(splitList(fits), (std::vector<std::string>{"Key=Value with blanks", "Empty="}));

    EXPECT_EQ(platform::GetPrivateProfileSectionA("Missing", buffer, sizeof buffer,
                                                  m_file.c_str()),
              0u);
}

struct WriteCase {
    const char* name;
    const char* before; // null: no file
    const char* section;
    const char* key;
    const char* value;
    // The whole file expected after the write, compared byte for byte, so an unwanted change
    // anywhere in it fails the case.
    const char* after;
};

TEST_F(ProfileFileTest, WritesChangeOneLineAndKeepTheRest) {
    // A replaced line keeps its own indentation and key spelling but loses the blanks around the
    // equals sign. A new key goes below the last non-blank line of its section, ahead of the empty
    // line that separates the next one. A value with a line break is cut there and the write still
    // succeeds, unlike a break in a key.
    const WriteCase cases[] = {
        {"fresh file", nullptr, "Graphics", "ScreenWidth", "1280", "[Graphics]\nScreenWidth=1280\n"},
        {"replace in place", "; top\n[Graphics]\nScreenWidth=800\n\nAntiQuality=1\n",
         "Graphics", "ScreenWidth", "1280", "; top\n[Graphics]\nScreenWidth=1280\n\nAntiQuality=1\n"},
        {"case-insensitive match keeps the file's names", "[graphics]\n  screenwidth = 1\n",
         "Graphics", "ScreenWidth", "1280", "[graphics]\n  screenwidth=1280\n"},
        {"new key after the section's last line",
         "[Graphics]\nA=1\nnoequals\n\n[Window]\nFullScreen=0\n", "Graphics", "B", "2",
         "[Graphics]\nA=1\nnoequals\nB=2\n\n[Window]\nFullScreen=0\n"},
        {"new section at the end of a file without a last line end", "[Window]\nFullScreen=0",
         "Lang", "Language", "1", "[Window]\nFullScreen=0\n[Lang]\nLanguage=1\n"},
        {"line ends of the file are kept", "[Window]\r\nFullScreen=0\r\n", "Window", "Other", "",
         "[Window]\r\nFullScreen=0\r\nOther=\r\n"},
        {"first of two sections of that name", "[A]\nk=1\n[a]\nk=2\n", "a", "k", "3",
         "[A]\nk=3\n[a]\nk=2\n"},
        {"a value ends at a line break", "[A]\n", "A", "k", "safe\n[Injected]\nx=1",
         "[A]\nk=safe\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, so the one with a null before really tests creation.
        // Removing a file that is not there is no error.
        std::filesystem::remove(m_file);
        if (c.before)
            writeWholeFile(m_file, c.before);
        EXPECT_TRUE(platform::WritePrivateProfileStringA(c.section, c.key, c.value, m_file.c_str()));
        EXPECT_EQ(readWholeFile(m_file), c.after);
    }
}

// An equals sign in the key or a closing bracket in the section name would be parsed as the end of
// that name, so the entry could not be found again. Null arguments are refused as well, where the
// Win32 call of this name takes a null key or value as a request to delete.
TEST_F(ProfileFileTest, WritesThatCannotBeReadBackAreRefused) {
    writeWholeFile(m_file, "[A]\nk=1\n");
    const char* file = m_file.c_str();
    EXPECT_FALSE(platform::WritePrivateProfileStringA("A", "k=x", "1", file));
    EXPECT_FALSE(platform::WritePrivateProfileStringA("A]", "k", "1", file));
    EXPECT_FALSE(platform::WritePrivateProfileStringA("A", "line\nbreak", "1", file));
    EXPECT_FALSE(platform::WritePrivateProfileStringA("A", "", "1", file));
    EXPECT_FALSE(platform::WritePrivateProfileStringA(nullptr, "k", "1", file));
    EXPECT_FALSE(platform::WritePrivateProfileStringA("A", nullptr, "1", file));
    EXPECT_FALSE(platform::WritePrivateProfileStringA("A", "k", nullptr, file));
    EXPECT_EQ(readWholeFile(m_file), "[A]\nk=1\n");
    // The folder of the file is not created.
    EXPECT_FALSE(platform::WritePrivateProfileStringA(
        "A", "k", "1", m_folder.file("missing/settings.ini").c_str()));
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "missing"));
}

// What the profile calls refuse to read (and so to replace) and what they serve: a refused file
// answers no sections and is left exactly as it was.
TEST_F(ProfileFileTest, FilesThatAreNotSmallRegularFilesAreRefusedAndKept) {
    // The text before the filler is 9 bytes and the line end after it is 1, so a filler of the cap
    // less 10 gives exactly the cap. The filler sits in a comment line, which leaves k=1 as the
    // one key.
    const std::string atCap =
        "[A]\nk=1\n;" + std::string(platform::kMaxProfileFileBytes - 10, 'x') + "\n";
    ASSERT_EQ(atCap.size(), platform::kMaxProfileFileBytes);
    struct Case {
        const char* name;
        int kind; // 0 no file, 1 a file with the content, 2 a folder
        std::string content;
        bool served;
        const char* problem;
    };
    const Case cases[] = {
        {"missing file", 0, "", true, ""},
        {"small file", 1, "[A]\nk=1\n", true, ""},
        {"file of exactly the cap", 1, atCap, true, ""},
        {"file one byte over the cap", 1, atCap + "x", false, "more than the 65536 allowed"},
        {"folder in place of the file", 2, "", false, "it is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all also takes away a folder, the other thing a case can leave at this path.
        std::filesystem::remove_all(m_file);
        if (c.kind == 1)
            writeWholeFile(m_file, c.content);
        else if (c.kind == 2)
            std::filesystem::create_directory(m_file);
        std::string problem;
        EXPECT_EQ(platform::checkProfileFile(m_file.c_str(), &problem), c.served);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        char buffer[64];
        const bool hasSection = c.kind == 1;
        EXPECT_EQ(platform::GetPrivateProfileSectionNamesA(buffer, sizeof buffer, m_file.c_str()) != 0,
                  c.served && hasSection);

        // At the cap, the value growing by one byte is refused too.
        const platform::ProfileKeyValue keys[] = {{"A", "k", "22"}};
        const bool fullFile = c.kind == 1 && c.content.size() == platform::kMaxProfileFileBytes;
        std::string writeProblem;
        EXPECT_EQ(platform::WritePrivateProfileKeys(keys, 1, m_file.c_str(), &writeProblem), c.served && !fullFile);
        if (c.served && c.kind == 1 && c.content.size() == platform::kMaxProfileFileBytes) {
            EXPECT_EQ(writeProblem, "the file would hold 65537 bytes, more than the 65536 allowed");
            EXPECT_EQ(readWholeFile(m_file), c.content) << "a file the next start would refuse is not written";
        }
        // Reading and writing must give the same reason for a refusal, and whatever stood at the
        // path must still be there.
        if (!c.served) {
            EXPECT_EQ(writeProblem, problem);
            if (c.kind == 1)
                EXPECT_EQ(readWholeFile(m_file), c.content) << "a refused file is not replaced";
            else
                EXPECT_TRUE(std::filesystem::is_directory(m_file));
        }
    }
    // A device is not a regular file; reading it never blocks or runs out of memory.
    std::string problem;
    EXPECT_FALSE(platform::checkProfileFile("/dev/zero", &problem));
    EXPECT_EQ(problem, "it is not a regular file");
}

TEST_F(ProfileFileTest, ManyKeysAreWrittenInOneReplacementByTheSameRules) {
    writeWholeFile(m_file, "; mine\n[graphics]\nScreenWidth=800\n[Other]\nkeep=1\n");
    // Graphics finds the section spelled [graphics], and AntiQuality is added to it before
    // [Other]. The two good Lang keys share one new section at the end. The key with an equals
    // sign is skipped without failing the batch, whereas the single-key call returns false for
    // such a key.
    const platform::ProfileKeyValue keys[] = {
        {"Graphics", "ScreenWidth", "1280"}, {"Graphics", "AntiQuality", "0"}, {"Lang", "Language", "1"},
        {"Lang", "bad=key", "skipped"},      {"Lang", "Second", "2"},
    };
    std::string problem;
    ASSERT_TRUE(platform::WritePrivateProfileKeys(keys, std::size(keys), m_file.c_str(), &problem)) << problem;
    EXPECT_EQ(readWholeFile(m_file), "; mine\n[graphics]\nScreenWidth=1280\nAntiQuality=0\n[Other]\nkeep=1\n"
                                     "[Lang]\nLanguage=1\nSecond=2\n");
    // A file in a folder that does not exist cannot be written, and says why.
    EXPECT_FALSE(platform::WritePrivateProfileKeys(keys, std::size(keys), m_folder.file("no/such.ini").c_str(),
                                                   &problem));
    // The text is the system's own message for a missing path, as Linux words it.
    EXPECT_EQ(problem, "No such file or directory");
}

} // namespace
