// User folders from the environment, and whole-file replacement.
#include "platform/files/Folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "../TempFolder.h"
#include "platform/system/Environment.h"

namespace {

using nerith_test::TempFolder;

// Sets variables for one test and puts the previous values back afterwards.
class SavedVariables {
public:
    // Create it before the first change to a variable, since it records the values it finds.
    // Whether a variable was set is kept apart from its value, because a returned string cannot
    // tell an unset variable from an empty one.
    SavedVariables(std::initializer_list<const char*> names) {
        for (const char* name : names)
            m_saved.push_back({name, std::getenv(name) != nullptr,
                               platform::GetEnvironmentVariableA(name)});
    }
    // A variable that was not set is handed back as null and not as "", which would stand for set
    // but empty.
    ~SavedVariables() {
        for (const Saved& s : m_saved)
            platform::SetEnvironmentVariableA(s.name, s.wasSet ? s.value.c_str() : nullptr);
    }

private:
    struct Saved {
        // Just the pointer is kept, so the names must outlive the object, as string literals do.
        const char* name;
        bool wasSet;
        std::string value;
    };
    std::vector<Saved> m_saved;
};

TEST(FoldersTest, DocumentsFolderComesFromTheFirstVariableSet) {
    SavedVariables saved{platform::kDocumentsVariable, "XDG_DOCUMENTS_DIR", "HOME"};
    // The first row shows the program's own variable winning and its final slash dropped. In the
    // second an empty value counts as not set, so the next variable is used. The third falls back
    // to the home folder, where "/home/u/" becomes "/home/u/Documents" without a doubled slash.
    const struct {
        const char* own;
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data/Docs/", "/xdg/Docs", "/home/u", "/data/Docs"},
        {"", "/xdg/D\xC3\xB6kumente", "/home/u", "/xdg/D\xC3\xB6kumente"},
        {nullptr, nullptr, "/home/u/", "/home/u/Documents"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        platform::SetEnvironmentVariableA(platform::kDocumentsVariable, c.own);
        platform::SetEnvironmentVariableA("XDG_DOCUMENTS_DIR", c.xdg);
        platform::SetEnvironmentVariableA("HOME", c.home);
        EXPECT_EQ(platform::GetDocumentsFolder(), c.expected);
    }
}

TEST(FoldersTest, TheModuleFileNameIsTheExecutable) {
    const std::string path = platform::GetModuleFileName();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    // Just the separators change here. The drive letter stays in the text and is not resolved to a
    // host folder.
    EXPECT_EQ(platform::toHostPath("C:\\a\\b.ini"), "C:/a/b.ini");
}

TEST(FoldersTest, FilesAreReplacedWholeKeepingTheirPermissions) {
    TempFolder folder;
    const std::string nested = folder.file("a/b/c");
    ASSERT_TRUE(platform::CreateDirectoryTree(nested));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    // A tree that already exists counts as success, so callers need not look for it first.
    EXPECT_TRUE(platform::CreateDirectoryTree(nested));

    const std::string file = nested + "/settings.ini";
    ASSERT_TRUE(platform::ReplaceFileContents(file, "first\n"));
    // These bits are 0640. A replacement that is written as a new file and renamed over the old
    // one would bring its own permissions, so the old ones have to be carried over.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    ASSERT_TRUE(platform::ReplaceFileContents(file, "second\n"));
    EXPECT_EQ(nerith_test::readWholeFile(file), "second\n");
    // The mask leaves the read, write and execute bits for owner, group and others, so special
    // bits do not enter the comparison.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    // No temporary files are left behind, and a missing folder is a failure.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(nested),
                            std::filesystem::directory_iterator()),
              1);
    // The replacement does not make folders; callers create the tree first, as above.
    EXPECT_FALSE(platform::ReplaceFileContents(folder.file("missing/x"), "x"));
}

TEST(FoldersTest, WholeFileReadsServeSmallFilesAndRefuseTheRest) {
    TempFolder folder;
    const std::string file = folder.file("f");
    const std::string dir = folder.file("d");
    std::filesystem::create_directory(dir);
    struct Case {
        const char* name;
        std::string path;
        std::string content; // written to path when not empty
        platform::WholeFileRead result;
        const char* problem;
    };
    // The order of the rows matters, because three of them share one file. It holds 10 bytes,
    // exactly the cap, and is then rewritten with 11. The last row needs it to exist, so that the
    // path runs through a file; that counts as missing and not as refused. The device has no end,
    // so it must be turned down by its kind and not by reading up to the cap.
    const Case cases[] = {
        {"missing", folder.file("missing"), "", platform::WholeFileRead::Missing, ""},
        {"within the cap", file, "0123456789", platform::WholeFileRead::Read, ""},
        {"over the cap", file, "0123456789A", platform::WholeFileRead::Refused,
         "it holds 11 bytes, more than the 10 allowed"},
        {"folder", dir, "", platform::WholeFileRead::Refused, "it is a folder, not a file"},
        {"device", "/dev/zero", "", platform::WholeFileRead::Refused, "it is not a regular file"},
        {"below a file", file + "/x", "", platform::WholeFileRead::Missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows without content skip the write, which keeps the missing file missing and leaves the
        // folder and the device alone.
        if (!c.content.empty())
            nerith_test::writeWholeFile(c.path, c.content);
        // Old text in the output shows whether the call clears it when nothing is read; a caller
        // must not take leftovers for the content of the file.
        std::string content = "stale";
        std::string problem;
        EXPECT_EQ(platform::readWholeFile(c.path, 10, content, &problem), c.result);
        EXPECT_EQ(content, c.result == platform::WholeFileRead::Read ? c.content : "");
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(FoldersTest, ReplacingRefusesWhatIsNotAFileAndSaysWhy) {
    TempFolder folder;
    const std::string dir = folder.file("settings.ini");
    std::filesystem::create_directory(dir);
    std::string problem;
    EXPECT_FALSE(platform::ReplaceFileContents(dir, "x", &problem));
    EXPECT_EQ(problem, "a folder of that name is in the way");
    // The refusal must leave the folder in place and not clear it away to make room.
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    // A folder that is a file: nothing can be made in it.
    const std::string notFolder = folder.file("Documents");
    nerith_test::writeWholeFile(notFolder, "");
    // The same string is passed again, so the new message has to replace the earlier one. This
    // text is the system's own for ENOTDIR.
    EXPECT_FALSE(platform::ReplaceFileContents(notFolder + "/settings.ini", "x", &problem));
    EXPECT_EQ(problem, "Not a directory");
    // The two entries are the folder and the file made above, so neither failed attempt left a
    // temporary behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
              2);
}

// A replacement stopped between making its temporary and renaming it leaves
// "<file>.partial-XXXXXX";
// only files of that form beside the file (or beside the file a link points to) go.
TEST(FoldersTest, StaleReplacementTemporariesAreRemovedAndNothingElse) {
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string file = folder.file("settings.ini");
    nerith_test::writeWholeFile(file, "live\n");
    struct Entry {
        const char* name;
        bool removed;
    };
    // A name goes when ".partial-" is followed by exactly six letters or digits. "Zk3q9" has five,
    // "Zk3q9W0" has seven and "Zk3-9W" contains a hyphen, so these stay. What comes before must be
    // the name of this very file, which spares the one that belongs to "other.ini".
    const Entry entries[] = {
        {"settings.ini.partial-Zk3q9W", true},  {"settings.ini.partial-000000", true},
        {"settings.ini.Zk3q9W", false},         {"settings.ini.backup", false},
        {"settings.ini.partial-Zk3q9", false},  {"settings.ini.partial-Zk3q9W0", false},
        {"settings.ini.partial-Zk3-9W", false}, {"settings.ini.partial_Zk3q9W", false},
        {"other.ini.partial-Zk3q9W", false},    {"settings.ini.bak", false},
    };
    for (const Entry& e : entries)
        nerith_test::writeWholeFile(folder.file(e.name), "[Lang]\nLan");
    // A folder and a link of the temporary's form are not the writer's files.
    fs::create_directory(folder.file("settings.ini.partial-Dir000"));
    // Both names have six valid characters at the end, so just their kind protects them. The link
    // leads to a regular file, so the check must look at the link itself and not follow it.
    fs::create_symlink(file, folder.file("settings.ini.partial-Link00"));
    // What a replacement that was killed really leaves: mkostemp's name.
    std::string made = file + ".partial-XXXXXX";
    // mkstemp writes the chosen characters over the X's in place, so afterwards the string holds
    // the real name for the check below.
    const int fd = mkstemp(made.data());
    ASSERT_GE(fd, 0);
    close(fd);

    // The three are the two entries marked as removed and the file from mkstemp.
    EXPECT_EQ(platform::RemoveStaleReplaceTemporaries(file), 3);
    for (const Entry& e : entries)
        EXPECT_EQ(fs::exists(folder.file(e.name)), !e.removed) << e.name;
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::is_directory(folder.file("settings.ini.partial-Dir000")));
    EXPECT_TRUE(fs::is_symlink(folder.file("settings.ini.partial-Link00")));
    EXPECT_EQ(nerith_test::readWholeFile(file), "live\n");
    // A second run finds nothing more to remove, so repeating the call does no harm.
    EXPECT_EQ(platform::RemoveStaleReplaceTemporaries(file), 0);

    // Through a link: the temporaries lie beside its target, where the replacement makes them.
    const std::string target = folder.file("real/settings.ini");
    fs::create_directory(folder.file("real"));
    nerith_test::writeWholeFile(target, "target\n");
    nerith_test::writeWholeFile(target + ".partial-Q1w2E3", "half");
    const std::string link = folder.file("linked.ini");
    fs::create_symlink(target, link);
    // The link is called "linked.ini" and the temporary "settings.ini.partial-Q1w2E3", so both the
    // folder and the name to match must come from the target.
    EXPECT_EQ(platform::RemoveStaleReplaceTemporaries(link), 1);
    EXPECT_FALSE(fs::exists(target + ".partial-Q1w2E3"));
    EXPECT_EQ(nerith_test::readWholeFile(target), "target\n");
    // No folder: nothing to do.
    EXPECT_EQ(platform::RemoveStaleReplaceTemporaries(folder.file("missing/settings.ini")), 0);
}

} // namespace
