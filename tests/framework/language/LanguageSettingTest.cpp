// The language setting and the names made from it: folders and suffixes per stored setting, and the
// path rewrite of whole "Saves/" and "event/" components.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <string>

#include "ambrix/language/LanguageSetting.h"
#include "ambrix/system/AppProfile.h"

namespace {

struct LanguageCase {
    int32_t stored;
    int32_t language;
    const char* folder;
    const char* suffix;
    const char* layoutFolder;
};

TEST(LanguageSetting, TheStoredSettingChoosesFoldersAndSuffixes) {
    const LanguageCase cases[] = {
        {1, 1, "Res_EN/", "_EN", "RES:Res_EN/Layout/"},  {2, 2, "Res_CH/", "_CH", "RES:Res_CH/Layout/"},
        {3, 3, "Res_JP/", "_JP", "RES:Res_JP/Layout/"},  {0, 1, "Res_EN/", "_EN", "RES:Res_EN/Layout/"},
        {4, 1, "Res_EN/", "_EN", "RES:Res_EN/Layout/"},  {-1, 1, "Res_EN/", "_EN", "RES:Res_EN/Layout/"},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.stored);
        ambrix::AppProfile profile;
        profile.setInt(ambrix::kLanguageSection, ambrix::kLanguageKey, c.stored);
        EXPECT_EQ(ambrix::loadLanguageSetting(profile), c.language);
        EXPECT_EQ(ambrix::getLanguage(), c.language);
        EXPECT_STREQ(ambrix::getResourceFolder(), c.folder);
        EXPECT_STREQ(ambrix::getLanguageSuffix(), c.suffix);
        EXPECT_STREQ(ambrix::getLayoutFolder(), c.layoutFolder);
    }
    EXPECT_STREQ(ambrix::getResourceFolder(0), "");
    EXPECT_STREQ(ambrix::getLanguageSuffix(0), "");
    ambrix::setLanguage(ambrix::kLanguageEnglish);
}

TEST(LanguageSetting, LocalizePathRewritesWholeComponentsOnly) {
    struct Case {
        int32_t language;
        const char* path;
        const char* rewritten;
    };
    const Case cases[] = {
        {1, "ROOT:Saves/ui/a.xml", "ROOT:Saves_EN/ui/a.xml"},
        {3, "event/Saves/x", "event_JP/Saves_JP/x"},
        {2, "Saves/event/Saves/y", "Saves_CH/event_CH/Saves_CH/y"},
        {3, "saves/x", "saves/x"},          // case matters
        {3, "Saves\\x", "Saves\\x"},        // the separator belongs to the component
        {3, "MySaves/x", "MySaves/x"},      // a component is compared whole
        {3, "Saves", "Saves"},              // no separator, no folder
        {1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ambrix::setLanguage(c.language);
        EXPECT_EQ(std::string(ambrix::localizePath(c.path)), c.rewritten);
    }
    // Answers rotate through the buffers: the 32nd one after an answer overwrites it.
    ambrix::setLanguage(ambrix::kLanguageEnglish);
    const char* first = ambrix::localizePath("Saves/first");
    for (size_t i = 0; i + 1 < ambrix::kLocalizedPathBufferCount; ++i)
        ambrix::localizePath("Saves/other");
    EXPECT_STREQ(first, "Saves_EN/first");
    ambrix::localizePath("Saves/again");
    EXPECT_STREQ(first, "Saves_EN/again");

    // A path with nothing to rewrite is an equal copy: it outlives the caller's text.
    std::string plain = "ROOT:Data/x.bin";
    const char* copied = ambrix::localizePath(plain.c_str());
    EXPECT_NE(copied, plain.c_str());
    plain.assign(plain.size(), '#');
    EXPECT_STREQ(copied, "ROOT:Data/x.bin");
    // Too long for a buffer: as given when nothing changes, empty when a rewrite would not fit.
    const std::string longPlain(300, 'a');
    EXPECT_EQ(ambrix::localizePath(longPlain.c_str()), longPlain.c_str());
    const std::string longRewrite = "Saves/" + std::string(250, 'b');
    EXPECT_STREQ(ambrix::localizePath(longRewrite.c_str()), "");
}

// Each thread has its own buffers: answers handed out on another thread leave this one's alone.
TEST(LanguageSetting, EachThreadHasItsOwnResultBuffers) {
    ambrix::setLanguage(ambrix::kLanguageEnglish);
    const char* mine = ambrix::localizePath("Saves/mine");
    std::thread other([] {
        for (size_t i = 0; i < 2 * ambrix::kLocalizedPathBufferCount; ++i)
            ambrix::localizePath("event/theirs");
    });
    other.join();
    EXPECT_STREQ(mine, "Saves_EN/mine");
}

} // namespace
