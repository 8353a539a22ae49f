// The extras pages over fixture scenes: the entries and the menu's rows and width, the entry texts
// and the title, the enter and exit animations, the music page's loop marks and information panel,
// a scene without the named nodes, and the background.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ExtrasSceneFixtures.h"
#include "menu/extra/catalogue/ExtraCatalog.h"
#include "ui/text/JText.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/nodes/UIImage.h"
#include "ui/widgets/UIMenu.h"
#include "ui/text/UIText.h"

namespace {

// The scene files are on disk before a test body runs, so a page finds its scene when the test
// initializes it and a background when it is constructed. A test that needs a different scene
// rewrites or removes the file before it creates the object.
class ExtrasMenuPagesTest : public extrastest::ExtrasSceneTest {
protected:
    void SetUp() override {
        ExtrasSceneTest::SetUp();
        writeExtrasScenes();
    }
    // Steps the page in frames of 1/60 second until the given time has passed, so an animation
    // advances in small updates; 0.25 seconds take about 15 of them.
    static void run(ExtraMenuCommon& page, float seconds) {
        for (float t = 0.0f; t < seconds; t += extrastest::kFrame)
            page.update(extrastest::kFrame);
    }
};

TEST_F(ExtrasMenuPagesTest, EntriesSetTheRowsAndTheWidthOfTheMenu) {
    ExtraMenuArt page;
    page.initialize();
    UIMenu* menu = page.getMenu();
    ASSERT_NE(menu, nullptr) << page.getScene().dump();
    const float longWidth = JText::measureWidth(extrastest::kLongWords);
    // A text no wider than the minimum could not show that the menu grows with its entries.
    ASSERT_GT(longWidth, 300.0f) << "the fixture's long text must be wider than the smallest menu";
    struct Case {
        std::vector<int32_t> ids;
        int32_t rows;
        float width;
    };
    // Rows follow the entry count up to 8, so 12 entries show 8 rows and 3 show 3. The width is
    // the widest text plus 75, but at least 300. Neither limit comes from the fixture's style,
    // which has 10 template lines and a minimum width of 0.
    const Case cases[] = {
        {std::vector<int32_t>(12, extrastest::kShortText), 8, 300.0f},
        {std::vector<int32_t>(3, extrastest::kShortText), 3, 300.0f},
        {{extrastest::kShortText, extrastest::kLongText}, 2, longWidth + 75.0f},
    };
    // One page takes all the cases in turn, so each setEntries() must replace the list before it.
    // The short and long pair has to stay last, because the checks after the loop read its two
    // entries.
    for (const Case& c : cases) {
        page.setEntries(c.ids);
        EXPECT_EQ(menu->getItemCount(), int32_t(c.ids.size()));
        EXPECT_EQ(menu->getCreateData().disp_lines, c.rows) << c.ids.size();
        EXPECT_FLOAT_EQ(menu->getCreateData().size_w, c.width) << c.ids.size();
    }
    // The entries' texts, and nothing outside them.
    ASSERT_NE(page.getEntryText(1), nullptr);
    EXPECT_EQ(page.getEntryText(1)->getString(), extrastest::kLongWords);
    EXPECT_TRUE(page.getEntryText(1)->isVisible() && menu->getItemNode(1)->isVisible())
        << "the entries show although their template is hidden";
    EXPECT_EQ(page.getEntryText(-1), nullptr);
    EXPECT_EQ(page.getEntryText(2), nullptr);
    EXPECT_EQ(page.getCursorItem(), menu->getItem(0));

    // The chosen entry's text becomes another page's title.
    ExtraMenuArtSelect list;
    list.initialize();
    list.setTitleText(page.getEntryText(1));
    EXPECT_EQ(list.getScene().getRoot()->findText("MenuTitleText")->getString(), extrastest::kLongWords);
    list.setTitleImageVisible(false);
    EXPECT_FALSE(list.getScene().getRoot()->findImage("MenuTitleImage")->isVisible());
}

TEST_F(ExtrasMenuPagesTest, TheExitHasFinishedOnlyOnceItsAnimationHasEnded) {
    ExtraMenuTop page;
    page.initialize();
    UINode* top = UINode::findNode(page.getScene().getRoot(), "Top");
    page.enter();
    // The fixture's "Top" node starts hidden, so its being visible is the result of enter().
    EXPECT_TRUE(top->isVisible());
    EXPECT_TRUE(page.findController("menu_enter")->isPlaying());
    // Longer than the half-second fade, so the enter animation is over before the exit starts.
    run(page, 0.6f);
    page.exit();
    EXPECT_FALSE(page.isExitFinished()) << "right after exit";
    run(page, 0.25f);
    EXPECT_FALSE(page.isExitFinished());
    // The two runs add up to 0.55 seconds, just past the half-second exit; after the first, at
    // 0.25, it was still under way.
    run(page, 0.3f);
    EXPECT_TRUE(page.isExitFinished());
    // Played again: not finished until it has ended again.
    page.exit();
    EXPECT_FALSE(page.isExitFinished());
}

TEST_F(ExtrasMenuPagesTest, TheMusicPageMarksLoopsAndShowsItsPanelOnce) {
    ExtraMenuBgm page;
    page.initialize();
    ASSERT_NE(page.getInfo(), nullptr);
    std::vector<ExtraEntry> entries(2);
    entries[0].textId = extrastest::kShortText;
    entries[0].loop = 1;
    // This entry leaves its loop field at the default, which must select icon image 0, while loop
    // = 1 above selects image 1.
    entries[1].textId = extrastest::kLongText;
    page.setMusicEntries(entries);
    UIMenu* menu = page.getMenu();
    ASSERT_EQ(menu->getItemCount(), 2);
    EXPECT_EQ(menu->getItemNode(0)->findImage("loop_icon")->getImageIndex(), 1);
    EXPECT_EQ(menu->getItemNode(1)->findImage("loop_icon")->getImageIndex(), 0);
    EXPECT_FLOAT_EQ(menu->getCreateData().size_w, JText::measureWidth(extrastest::kLongWords) + 75.0f);

    UIAnimCtrl* enter = page.findController("info_enter");
    UIAnimCtrl* exit = page.findController("info_exit");
    page.hideInfo();
    EXPECT_FALSE(exit->isPlaying()) << "hiding a hidden panel plays nothing";
    page.showInfo();
    EXPECT_TRUE(page.getInfo()->isVisible());
    EXPECT_TRUE(enter->isPlaying());
    // Stops inside the half-second fade on purpose: the controller is still playing with a time
    // above zero, so a restart by the second showInfo() would be visible as a changed time.
    run(page, 0.3f);
    const float midway = enter->getTime();
    page.showInfo();
    EXPECT_EQ(enter->getTime(), midway) << "a second show does not restart the panel";
    page.hideInfo();
    EXPECT_TRUE(exit->isPlaying());
    // The shown state drops as soon as hideInfo() is called, while the exit animation is still
    // playing.
    EXPECT_FALSE(page.isInfoShown());
}

TEST_F(ExtrasMenuPagesTest, APageWithoutItsNodesDoesNothing) {
    // Replaces the page's scene with one that has no menu, title, panel or controllers. This must
    // happen before initialize(), and every call below then has to cope with the nodes it did not
    // find.
    writeText("Saves/ui/extra/uil_extra_voice.xml", "<root><node name='other'/></root>");
    ExtraMenuVoice page;
    page.initialize();
    EXPECT_EQ(page.getMenu(), nullptr);
    page.setEntries({extrastest::kShortText});
    page.enter();
    page.exit();
    // Code that waits for the exit would wait forever if a missing controller counted as
    // unfinished.
    EXPECT_TRUE(page.isExitFinished()) << "without \"menu_exit\" the exit has finished";
    page.setTitleImageVisible(false);
    page.setTitleText(nullptr);
    page.clearResult();
    page.setDecideEnabled(true);
    EXPECT_EQ(page.getResult(), -1);
    EXPECT_EQ(page.getEntryText(0), nullptr);
    EXPECT_EQ(page.getCursorItem(), nullptr);
    EXPECT_EQ(page.getPadController(), nullptr);

    // A page whose menu has no template keeps an empty menu.
    writeText("Saves/ui/extra/uil_extra_top.xml", "<root><menu name='MenuEntries' style='default_menu'/></root>");
    ExtraMenuTop top;
    top.initialize();
    ASSERT_NE(top.getMenu(), nullptr);
    top.setEntries({extrastest::kShortText, extrastest::kLongText});
    // Rows are built from a template, so without one both entries are dropped, yet the menu itself
    // exists, unlike in the voice page above.
    EXPECT_EQ(top.getMenu()->getItemCount(), 0);
}

TEST_F(ExtrasMenuPagesTest, TheBackgroundPlaysItsOpeningOrStaysEmpty) {
    {
        ExtraBackground background;
        ASSERT_NE(background.getScene(), nullptr);
        ASSERT_TRUE(background.getScene()->isLoaded());
        // The opening starts with construction; no enter call is needed.
        EXPECT_TRUE(background.getScene()->getRoot()->findAnimCtrl("get_in_large_book")->isPlaying());
        background.update(extrastest::kFrame);
        background.render();
        EXPECT_EQ(background.getScene()->getRenderCount(), 1u);
        background.setVisible(false);
        background.render();
        EXPECT_EQ(background.getScene()->getRenderCount(), 1u) << "a hidden background draws nothing";
    }
    // The first background's scope has ended, so the file is removed only after that object is
    // gone. The next one still gets a scene object, but an unloaded one, and update() and render()
    // must accept it.
    std::filesystem::remove(m_folder / ExtraBackground::kScenePath);
    ExtraBackground missing;
    ASSERT_NE(missing.getScene(), nullptr);
    EXPECT_FALSE(missing.getScene()->isLoaded());
    missing.update(extrastest::kFrame);
    missing.render();
}

} // namespace
