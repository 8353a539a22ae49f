// The simple menu built from the shared templates and the simple-menu controller over it: line
// formats, rows and the cursor window, moves, decisions, cancels, re-enabling, size and placement.
#include "../UiSceneFixtures.h"
#include "ui/text/JText.h"
#include "ui/widgets/SharedScreenQueries.h"
#include "ui/widgets/SimpleMenu.h"
#include "ui/widgets/SimpleMenuCtrl.h"
#include "ui/widgets/UIMenu.h"
#include "ui/text/UIText.h"

namespace {

using uitest::UiSceneTest;

// Forty updates of this length make about 0.67 s, enough to run past the 0.5 s fade, while a
// single one leaves a fade under way.
constexpr float kMenuFrame = 1.0f / 60.0f;

TEST(SimpleMenuLineFormat, FollowsTheMenuTemplateName) {
    // The directory and the extension are dropped and the "uil_mt_" prefix gives way to "lf_", so
    // uil_mt_balloon_select.xml becomes lf_balloon_select.
    EXPECT_EQ(SimpleMenu::lineFormatOf("Saves/ui/_menu_templates/uil_mt_balloon_select.xml"), "lf_balloon_select");
    EXPECT_EQ(SimpleMenu::lineFormatOf("Saves/ui/other/plain.xml"), "lf_default_simple_menu");
    // The directory and prefix match here but ".xml" is missing, and the result is the default
    // format. An empty path ends the same way.
    EXPECT_EQ(SimpleMenu::lineFormatOf("Saves/ui/_menu_templates/uil_mt_x"), "lf_default_simple_menu");
    EXPECT_EQ(SimpleMenu::lineFormatOf(""), "lf_default_simple_menu");
}

TEST_F(UiSceneTest, SetupTakesTheStyleTemplateAndRowsFromTheLineFormat) {
    SimpleMenu menu;
    // The arguments are the shown rows and the width, here ten rows and a width of 0 that leaves
    // the style's 400 in force; the last one names the menu style.
    ASSERT_TRUE(menu.setup(10, 0.0f, false, "default_menu"));
    ASSERT_NE(menu.getMenu(), nullptr);
    EXPECT_EQ(menu.getLineFormat(), "lf_default");
    EXPECT_EQ(menu.getMenu()->getParent(), menu.getRoot());
    EXPECT_EQ(menu.getMenu()->getCreateData().size_w, 400.0f) << "width 0 takes the style's";
    EXPECT_EQ(UINode::findNode(menu.getMenu(), UIMenu::kItemListName)->getParent(), menu.getMenu())
        << "the shared template's parts gave way to the style's";
    // The returned row node lets the caller fill further texts of the line format, as the next
    // step does with "item_count". The later append must leave these texts as they are.
    UINode* row = menu.addItemString("first");
    ASSERT_NE(row, nullptr);
    row->findText("item_count")->setString("123");
    // An id of -1 still appends a row, which brings the count to 2.
    menu.addItemText(-1);
    EXPECT_EQ(menu.getItemCount(), 2);
    EXPECT_EQ(menu.getMenu()->getItemNode(0)->findText("label")->getString(), "first");
    // A row filled from a string carries the inline marker instead of a message id.
    EXPECT_EQ(menu.getMenu()->getItemNode(0)->findText("label")->getTextId(), UIText::kInlineTextId);
    EXPECT_EQ(menu.getMenu()->getItemNode(0)->findText("item_count")->getString(), "123");

    EXPECT_FALSE(menu.isFading());
    menu.fadeIn();
    EXPECT_TRUE(menu.isFading());
    // 40 frames are about 0.67 s, so the 0.5 s animation has surely ended when the loop does.
    for (int i = 0; i < 40; ++i)
        menu.update(kMenuFrame);
    EXPECT_FALSE(menu.isFading()) << "the fade lasts the common animation's 0.5 s";
    EXPECT_EQ(menu.getRoot()->getAnimColor().a, 255) << "faded in: the whole scene at full alpha";
    menu.fadeOut();
    // One frame is already enough to bring the alpha below 255, which shows that the fade-out
    // starts from the opaque end.
    menu.update(kMenuFrame);
    EXPECT_LT(menu.getRoot()->getAnimColor().a, 255);
    for (int i = 0; i < 40; ++i)
        menu.update(kMenuFrame);
    EXPECT_FALSE(menu.isFading());
    EXPECT_EQ(menu.getRoot()->getAnimColor().a, 0) << "the fade-out plays the fade backwards";

    // This style's template name yields no format of its own, so the default line format is used,
    // and rows can still be built from it.
    SimpleMenu plain;
    ASSERT_TRUE(plain.setup(3, 0.0f, false, "plain_menu"));
    EXPECT_EQ(plain.getLineFormat(), "lf_default_simple_menu");
    EXPECT_NE(plain.addItemString("x"), nullptr);
}

TEST_F(UiSceneTest, TheRowWindowFollowsTheCursor) {
    SimpleMenu scene;
    ASSERT_TRUE(scene.setup(10, 0.0f, false, "default_menu"));
    UIMenu* menu = scene.getMenu();
    for (int i = 0; i < 25; ++i)
        scene.addItemString("row");
    scene.update(kMenuFrame);
    // Ten rows from top 3 cover rows 3 to 12. The cursor on 12 is the last row in view, so the
    // update has no reason to move the top.
    menu->setCursor(12);
    menu->setScrollTop(3);
    scene.update(kMenuFrame);
    EXPECT_EQ(menu->getScrollTop(), 3);
    for (int i = 0; i < 25; ++i) {
        const bool shown = i >= 3 && i <= 12;
        EXPECT_EQ(menu->getItemNode(i)->isVisible(), shown) << i;
        if (shown) {
            // Rows are placed relative to the scroll top: row 3 sits at 0 and row 12 at nine
            // pitches.
            EXPECT_EQ(menu->getItemNode(i)->getPosition().getY(), float(i - 3) * uitest::kDefaultPitch) << i;
        }
    }
    // The cursor node uses the same offset as the rows: 12 - 3 = 9 pitches.
    EXPECT_EQ(UINode::findNode(menu, UIMenu::kCursorName)->getPosition().getY(), 9 * uitest::kDefaultPitch);
    // With 25 rows and ten in view there is something to page through, so the option is on.
    EXPECT_TRUE(menu->getPadController()->hasOption(UIMenu::kButtonPageScroll));
    // Clearing must also bring the cursor back from 12 to 0, or it would point past the end of the
    // empty list.
    menu->clearItems();
    EXPECT_EQ(menu->getItemCount(), 0);
    EXPECT_EQ(menu->getCursor(), 0);
}

class SimpleMenuCtrlTest : public UiSceneTest {
protected:
    // The queries are installed through free functions and outlive the controller that a test
    // creates. Without this reset, later tests would still call the lambdas of an earlier one.
    void TearDown() override {
        uiqueries::setMessageLogQuery(nullptr);
        uiqueries::setChoiceTextQuery(nullptr);
        UiSceneTest::TearDown();
    }
    // One frame with the named keys held.
    void step(SimpleMenuCtrl& ctrl, std::initializer_list<const char*> keys = {}) {
        // The held set is replaced on each call, so a step without keys releases them. Tests put
        // such an empty step between two presses to make the second one a fresh press.
        holdKeys(keys);
        // Input runs before the update, so the result and state read after a step belong to the
        // keys of that same frame.
        ctrl.updateInput(kMenuFrame);
        ctrl.update(kMenuFrame);
    }
    static std::vector<std::string> entries(int n) {
        std::vector<std::string> texts;
        for (int i = 0; i < n; ++i)
            texts.push_back("entry " + std::to_string(i));
        return texts;
    }
};

// Without entries no menu has been built, so there is nothing to fade: the request leaves the
// controller neither shown nor fading.
TEST(SimpleMenuCtrlWithoutMenu, ShowingNothingLeavesItHidden) {
    SimpleMenuCtrl ctrl(SimpleMenuCtrl::PLACE_LEFT);
    ctrl.fadeIn();
    EXPECT_FALSE(ctrl.isShown());
    EXPECT_FALSE(ctrl.isFading());
}

// The results met here are 2 for a cursor move, 0 for a decision and 1 for a cancel. A decision or
// a cancel also finishes the controller, while a move leaves it open.
TEST_F(SimpleMenuCtrlTest, MovesDecidesAndWaitsToBeEnabledAgain) {
    SimpleMenuCtrl ctrl(SimpleMenuCtrl::PLACE_LEFT);
    ctrl.reset();
    ctrl.setItems(entries(3), "move", true);
    EXPECT_EQ(ctrl.getRows(), 3) << "five rows are asked for, three entries shown";
    EXPECT_EQ(ctrl.getState(), SimpleMenuCtrl::STATE_OPENING);
    // The first step carries the controller from opening to open; the key presses start after
    // that.
    step(ctrl);
    EXPECT_EQ(ctrl.getState(), SimpleMenuCtrl::STATE_OPEN);
    step(ctrl, {"DOWN_ARROW"});
    EXPECT_EQ(ctrl.getResult(), 2);
    EXPECT_EQ(ctrl.getCursor(), 1);
    step(ctrl);
    // The cursor goes from row 1 to row 0 here, and the next press wraps from row 0 to row 2, the
    // last of the three.
    step(ctrl, {"UP_ARROW"});
    step(ctrl);
    step(ctrl, {"UP_ARROW"});
    EXPECT_EQ(ctrl.getCursor(), 2) << "a fresh press past the first row wraps";
    EXPECT_EQ(ctrl.getValue(), 2) << "without values the value is the row";
    step(ctrl);
    step(ctrl, {"ENTER"});
    EXPECT_EQ(ctrl.getResult(), 0);
    EXPECT_EQ(ctrl.getState(), SimpleMenuCtrl::STATE_FINISHED);
    step(ctrl);
    step(ctrl, {"ENTER"});
    EXPECT_NE(ctrl.getResult(), 0) << "input stays off after a decision";
    EXPECT_EQ(ctrl.getState(), SimpleMenuCtrl::STATE_FINISHED);

    // Enabling again is what leads from finished back to open; without it the ESC below would be
    // ignored like the second ENTER.
    ctrl.setEnabled(true);
    EXPECT_EQ(ctrl.getState(), SimpleMenuCtrl::STATE_OPEN);
    step(ctrl);
    step(ctrl, {"ESC"});
    EXPECT_EQ(ctrl.getResult(), 1);
    EXPECT_EQ(ctrl.getState(), SimpleMenuCtrl::STATE_FINISHED);
}

TEST_F(SimpleMenuCtrlTest, WhileTheMessageLogIsOpenTheResultKeepsItsLastValue) {
    // A static can be read by the lambda without a capture, and the test switches the answer by
    // assigning to it.
    static bool s_paused = false;
    uiqueries::setMessageLogQuery([] { return s_paused; });
    SimpleMenuCtrl ctrl(SimpleMenuCtrl::PLACE_LEFT);
    ctrl.setItems(entries(3), "move", true);
    step(ctrl);
    step(ctrl, {"DOWN_ARROW"});
    ASSERT_EQ(ctrl.getResult(), 2);
    s_paused = true;
    step(ctrl);
    // The ENTER made while the log is open neither decides nor clears the result: the 2 of the
    // earlier move stays and the state remains open.
    step(ctrl, {"ENTER"});
    EXPECT_EQ(ctrl.getResult(), 2);
    EXPECT_EQ(ctrl.getState(), SimpleMenuCtrl::STATE_OPEN);
    s_paused = false;
    // This step releases ENTER first, so that the decision below comes from a new press after the
    // log has closed.
    step(ctrl);
    step(ctrl, {"ENTER"});
    EXPECT_EQ(ctrl.getResult(), 0);
}

TEST_F(SimpleMenuCtrlTest, ValuesDisabledInputAndInactiveControllers) {
    SimpleMenuCtrl ctrl(SimpleMenuCtrl::PLACE_LEFT);
    // The values are given before the entries and must survive the list being replaced: the value
    // 30 then finds row 2.
    ctrl.setValues({10, 20, 30});
    ctrl.setItems(entries(3), "move", true);
    ctrl.setCursorByValue(30);
    EXPECT_EQ(ctrl.getCursor(), 2);
    ctrl.setCursorByValue(99);
    EXPECT_EQ(ctrl.getCursor(), 2) << "an unknown value leaves the cursor";
    EXPECT_EQ(ctrl.getValue(), 30);

    step(ctrl);
    // Two separate switches are tried in turn, disabled input and an inactive controller. Input is
    // enabled again before the second, so that inactivity alone has to hold back ENTER.
    ctrl.setEnabled(false);
    step(ctrl, {"ENTER"});
    EXPECT_EQ(ctrl.getResult(), -1);
    ctrl.setEnabled(true);
    ctrl.setActive(false);
    step(ctrl);
    step(ctrl, {"ENTER"});
    EXPECT_EQ(ctrl.getResult(), -1);
    EXPECT_EQ(ctrl.getState(), SimpleMenuCtrl::STATE_OPEN);

    SimpleMenuCtrl empty(SimpleMenuCtrl::PLACE_LEFT);
    EXPECT_EQ(empty.getCursor(), 0) << "no menu before the first build";
    // The vector type is written out because setItems also takes arrays of texts and arrays of
    // ids.
    empty.setItems(std::vector<std::string>{}, "move", true);
    EXPECT_EQ(empty.getRows(), 0);
    step(empty, {"ENTER"});
    EXPECT_EQ(empty.getState(), SimpleMenuCtrl::STATE_OPENING) << "nothing runs without entries";
}

TEST_F(SimpleMenuCtrlTest, WidthAndBalloonPlacement) {
    // Widths come from the rich text's measure: a short entry leaves the list at its least width,
    // a long one widens it by 164 and the balloon then ends at the safe area's right edge.
    const std::string shortText = "ab";
    const std::string longText(30, 'W');
    const float shortWidth = JText::measureWidth(shortText.c_str());
    const float longWidth = JText::measureWidth(longText.c_str()) + 164.0f;
    // These two guards make sure that the measured texts really fall on both sides of the limits:
    // the short one below the least width of 200, the long one past the edge at 1248. Otherwise
    // the cases below would not test what they name.
    ASSERT_LT(shortWidth + 164.0f, 200.0f);
    ASSERT_GT(930.0f + longWidth, 1248.0f);
    // The text and row count are the input; the position and width are the expected outcome.
    struct Case {
        std::string text;
        int rows;
        float x, y, width;
    };
    // A short balloon starts at x 930 and ends at 1130, inside the edge, so it is not shifted. The
    // heights fit y = 470 - 30 x rows: 410 for two rows and 350 for four.
    const Case cases[] = {
        {shortText, 2, 930.0f, 410.0f, 200.0f},
        {shortText, 4, 930.0f, 350.0f, 200.0f},
        {longText, 2, 1248.0f - longWidth, 410.0f, longWidth},
    };
    for (const Case& k : cases) {
        SimpleMenuCtrl ctrl(SimpleMenuCtrl::PLACE_BALLOON);
        ctrl.setItems(std::vector<std::string>(size_t(k.rows), k.text), "move", true);
        EXPECT_EQ(ctrl.getMenu()->getMenu()->getCreateData().size_w, k.width) << k.text;
        EXPECT_EQ(ctrl.getSize().getX(), k.width) << k.text;
        EXPECT_EQ(ctrl.getPosition().getX(), k.x) << k.text;
        EXPECT_EQ(ctrl.getPosition().getY(), k.y) << k.rows;
        EXPECT_TRUE(ctrl.isShown()) << "the balloon fades in";
        EXPECT_TRUE(ctrl.isFading());
    }
    SimpleMenuCtrl left(SimpleMenuCtrl::PLACE_LEFT);
    left.setItems(entries(4), "move", true);
    EXPECT_EQ(left.getPosition().getX(), 72.0f);
    // The left placement centres the list on y 360, with half of its four row pitches above that
    // line.
    EXPECT_EQ(left.getPosition().getY(), 360.0f - 4 * uitest::kBalloonPitch / 2.0f);
    left.setPosition(Vector3(5.0f, 6.0f, 0.0f));
    left.setRows(2);
    EXPECT_EQ(left.getPosition().getX(), 0.0f) << "after an explicit position the template's place stays";
}

} // namespace

// The fixture lives in the unnamed namespace closed above, which stays reachable for the rest of
// the source.
TEST_F(SimpleMenuCtrlTest, ChoiceGroupsFillUpToTheirFirstEmptyEntryAndDisabledRowsAreSteppedOver) {
    uiqueries::setChoiceTextQuery([](int32_t group, int32_t entry) -> const char* {
        // The array has twelve slots and five initialisers, so slots 5 to 11 are null. The null at
        // index 3 ends the group after three entries, and "unseen" behind it must not be counted.
        static const char* const kGroup[12] = {"stay", "go", "wait", nullptr, "unseen"};
        return group == 7 ? kGroup[entry] : nullptr;
    });
    SimpleMenuCtrl ctrl(SimpleMenuCtrl::PLACE_LEFT);
    ctrl.reset();
    ctrl.setItemsFromChoiceGroup(7, -1, true);
    EXPECT_EQ(ctrl.getChoiceGroup(), 7);
    EXPECT_EQ(ctrl.getEntryCount(), 3u);
    step(ctrl);
    ctrl.disableItem(1);
    // From row 0 one press passes the disabled row 1 and lands on row 2. Once row 1 is enabled
    // again, one press up reaches it.
    step(ctrl, {"DOWN_ARROW"});
    EXPECT_EQ(ctrl.getCursor(), 2) << "the disabled row is stepped over";
    ctrl.enableItem(1);
    step(ctrl);
    step(ctrl, {"UP_ARROW"});
    EXPECT_EQ(ctrl.getCursor(), 1);
}

TEST_F(SimpleMenuCtrlTest, EntrySettersAppendAndTheListIsEmptyBeforeItsFirstBuild) {
    SimpleMenuCtrl ctrl(SimpleMenuCtrl::PLACE_TOP_LEFT);
    // Before the first build there is no menu to ask, and size and position read as zero.
    EXPECT_EQ(ctrl.getSize().getX(), 0.0f);
    EXPECT_EQ(ctrl.getPosition().getY(), 0.0f);
    ctrl.setCursor(3);  // no list yet: nothing to move
    EXPECT_EQ(ctrl.getCursor(), 0);

    const char* const texts[] = {"a", "b", nullptr, "unseen"};
    // The null ends the array after two texts. The last argument decides between replacing and
    // appending: true leaves 2 entries here, false below adds the same two for 4.
    ctrl.setItems(texts, "move", true);
    EXPECT_EQ(ctrl.getEntryCount(), 2u);
    ctrl.setItems(texts, "move", false);
    EXPECT_EQ(ctrl.getEntryCount(), 4u);
    EXPECT_EQ(ctrl.getRows(), 4);
    EXPECT_EQ(ctrl.getPosition().getX(), 72.0f);
    EXPECT_EQ(ctrl.getPosition().getY(), 58.0f);
    EXPECT_EQ(ctrl.getSize()[3], 1.0f);
    // One-letter texts leave the list at its least width, 200.
    EXPECT_EQ(ctrl.getSize().getX(), 200.0f);

    const int32_t values[] = {5, 6, 7, 8};
    // Here the values follow the entries instead of preceding them, and the lookup works the same
    // way: 8 is the fourth value, so the cursor goes to row 3.
    ctrl.setValues(values, 4);
    ctrl.setCursorByValue(8);
    EXPECT_EQ(ctrl.getCursor(), 3);
    EXPECT_EQ(ctrl.getValue(), 8);

    // Every id gives an entry, an unknown one an empty text; the array ends at -1.
    const int32_t ids[] = {0x7123, 0x7124, -1, 0x7125};
    // Two ids stand before the -1, so replacing the four earlier entries leaves 2, and the id
    // behind the terminator is not used.
    ctrl.setItems(ids, -1, true);
    EXPECT_EQ(ctrl.getEntryCount(), 2u);
    EXPECT_EQ(ctrl.getState(), SimpleMenuCtrl::STATE_OPENING) << "a new list opens again";
}
