// The demo set's texts hold the captions the menus give their own buttons: the button help shows
// a button only with a caption text, so a caption without one hides the button from the player.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DataLoadTestSupport.h"
#include "DemoDataSet.h"
#include "DemoTables.h"
#include "ambrix/file/PackArchive.h"
#include "data/text/TextDataXml.h"
#include "data/text/TextTable.h"
#include "menu/MovieChannelList.h"

namespace {

class MenuCaptionTextTest : public dataloadtest::DataLoadFileTest {
protected:
    void SetUp() override {
        DataLoadFileTest::SetUp();
        demodata::DemoDataSet set;
        demodata::writeTextTables(set);
        std::string error;
        ASSERT_TRUE(set.write(m_folder.string(), &error)) << error;
        ASSERT_TRUE(ambrix::mountArchive(5, "ROOT:/Data/PACK02_1.PAK"));
    }
    void TearDown() override {
        TextDataXml::releaseInstance();
        DataLoadFileTest::TearDown();
    }
};

} // namespace

TEST_F(MenuCaptionTextTest, EveryButtonAMenuCaptionsHasItsText) {
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    // The shared captions of moving, deciding and going back, and the captions of the buttons
    // that only some screens answer: the library monster page's SQUARE (its second page, where
    // the monster is met and what it drops), the support screen's L1 and R1, the tab rows'
    // shoulder buttons, and the costume list's SQUARE.
    for (const char* name : {"STR_MENU_DEFINE_061", "STR_MENU_DEFINE_062", "STR_MENU_DEFINE_063",
                             "STR_MENU_DEFINE_001", "STR_MENU_DEFINE_002", "STR_MENU_DEFINE_009",
                             "STR_MENU_DEFINE_108"}) {
        const int32_t id = TextTable::nameToId(name);
        ASSERT_NE(id, -1) << name;
        EXPECT_STRNE(TextTable::getText(id), "") << name;
    }
}

TEST_F(MenuCaptionTextTest, ThePhoneAppsButtonsHaveTheirTexts) {
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    // The jukebox plays its cursor track on CIRCLE and edits the playlist on SQUARE; an open chat
    // plays its waiting conversation; the group list opens the talk topics; the music strip and
    // playback step, pause and resume; the raising app's "Next" prompt and ending pages decide
    // with the going-on caption (without its text the help showed only Back there).
    for (int32_t id :
         {0x400057, 0x400058, 0x400070, 0x40006F, 0x40005D, 0x40005F, 0x400059, 0x40005A, 0x40005B, 0x40000B}) {
        EXPECT_STRNE(TextTable::getText(id), "") << std::hex << id;
    }
}

// The extras phone's movie channel lists its 24 movies by their title texts: without them every
// row of the list was blank, leaving the cursor's bar on nothing.
TEST_F(MenuCaptionTextTest, EveryMovieOfTheMovieChannelHasATitleOfItsOwn) {
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    std::set<std::string> titles;
    for (int32_t i = 0; i < 24; ++i) {
        const int32_t id = MovieChannelList::kFirstTitleText + i;
        const char* text = TextTable::getText(id);
        const std::string title = text != nullptr ? text : "";
        EXPECT_NE(title, "") << std::hex << id;
        titles.insert(title);
    }
    EXPECT_EQ(titles.size(), 24u);
}
