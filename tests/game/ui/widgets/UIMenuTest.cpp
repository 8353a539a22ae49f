// Menus read from scene files: the layout from the style's template file (window, scroll bar and
// row backgrounds by whole rows), sample rows of a template node, rows and the scroll bar over a
// long list, inserting items, row looks by state, and the result of scripted input passes.
#include <gtest/gtest.h>

#include <string>

#include "../UiSceneFixtures.h"
#include "data/text/PadConStrID.h"
#include "ui/text/JText.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"
#include "ui/widgets/UIMenu.h"
#include "ui/widgets/UIScrollBar.h"
#include "ui/text/UIText.h"

namespace {

using uitest::UiSceneTest;

constexpr float kUIMenuFrame = 1.0f / 60.0f;

// The "framed" template was drawn for 10 rows of 40: its window is 420 high and its bar 400.
class UIMenuTest : public UiSceneTest {
protected:
    // The style and template files have to exist before load() runs, because the scene it writes
    // names the style file, which in turn names the templates.
    void SetUp() override {
        UiSceneTest::SetUp();
        // "framed" separates the rows its template was drawn for (10) from the rows it shows by
        // default (5). "pitchless" leaves out item_height, and "modelless" uses a template without
        // a row background model. The frame image is 80 high with margins of 20 above and below,
        // which leaves a centre of 40.
        writeText("Saves/ui/menu_styles.xml",
                  "<root><image name='frame' uvwh='0,0,64,80' edge_margin='8,20,8,20'/>"
                  "<menu name='framed' template_xml='Saves/ui/mt_framed.xml' item_height='40'"
                  " template_disp_lines='10' disp_lines='5' size_w='300' min_size_w='200'"
                  " normal_font_color='10,10,10,255' selected_font_color='20,20,20,255'"
                  " decided_font_color='30,30,30,255' inactive_font_color='40,40,40,255'/>"
                  "<menu name='pitchless' template_xml='Saves/ui/mt_framed.xml' template_disp_lines='10'/>"
                  "<menu name='modelless' template_xml='Saves/ui/mt_modelless.xml' item_height='40'/>"
                  "<scroll_bar name='bar' template_xml='Saves/ui/sb.xml'/></root>");
        // Both templates share these nodes: the list that receives the rows, and the cursor with
        // one child for its active look and one for its inactive look.
        const std::string parts = "<node name='__uimenu_item_list'/><node name='__uimenu_cursor'>"
                                  "<node name='__uimenu_cursor_active'/><node name='__uimenu_cursor_inactive'/></node>";
        // The background list starts empty. Its rows are made from the model kept in the hidden
        // "models" node.
        writeText("Saves/ui/mt_framed.xml",
                  "<root><image name='__uimenu_window' style='frame' size='300,420'/>"
                  "<scroll_bar name='__uimenu_scroll_bar' style='bar' size_h='400'/>"
                  "<node name='__uimenu_item_base_list'/>"
                  "<node name='models' visible='false'><image name='__uimenu_def_add_base_item'/></node>" +
                      parts + "</root>");
        // This background list holds a ready-made child, and there is no model to copy from.
        writeText("Saves/ui/mt_modelless.xml", "<root><node name='__uimenu_item_base_list'><node name='old'/></node>" +
                                                   parts + "</root>");
        writeText("Saves/ui/sb.xml", "<root><image name='_base' size='8,400'/><image name='_slider' size='8,396'/></root>");
    }
    // The menu in the body must be named "m", the name looked up here. Each call rewrites the same
    // scene file and loads it into the same scene, so tests finish with an earlier menu before
    // they load the next. The load is checked with EXPECT because gtest's fatal asserts need a
    // function returning void.
    UIMenu* load(const std::string& body) {
        writeText("Saves/ui/scene.xml", "<root><command load_style='Saves/ui/menu_styles.xml'/>" + body + "</root>");
        EXPECT_TRUE(scene.load("Saves/ui/scene.xml"));
        return scene.getRoot()->findMenu("m");
    }
    // Appends n rows, each a text node named "t".
    void addRows(UIMenu* menu, int n) {
        for (int i = 0; i < n; ++i) {
            UIText* text = scene.newText();
            text->setName("t");
            menu->addItem(text);
        }
    }
    // Works for rows made by addRows, whose text is named "t". The colour comes back as a packed
    // word, ready to compare with grey().
    static uint32_t fontOf(UIMenu* menu, int row) {
        return menu->getItemNode(row)->findText("t")->getJText()->getColor();
    }
    static uint32_t grey(uint8_t g) { return ColorRGBA8(g, g, g, 255).toWord(); }

    UIDataBase scene;
};

TEST_F(UIMenuTest, TheStyleTemplateGrowsOrShrinksTheWindowAndBarByWholeRows) {
    // A row count below 1 in the file leaves the style's.
    UIMenu* menu = load("<menu name='m' style='framed' disp_lines='-2147483648'/>");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getCreateData().disp_lines, 5);
    ASSERT_NE(menu->getWindow(), nullptr);
    ASSERT_NE(menu->getScrollBar(), nullptr);
    UINode* bases = UINode::findNode(menu, UIMenu::kBaseListName);
    ASSERT_NE(bases, nullptr);
    EXPECT_EQ(menu->getWindowWidth(), 300.0f);
    // The order grows and shrinks the menu, so a layout that started from the previous size
    // instead of the template's would add up its changes. The window goes to 220, 340 and 60, and
    // the bar to 200, 320 and 40.
    for (int32_t rows : {5, 8, 1}) {
        // The data is copied, changed in one field and handed back whole, which makes the menu lay
        // itself out again.
        UI_MENU_CREATE_DATA data = menu->getCreateData();
        data.disp_lines = rows;
        menu->setCreateData(data);
        // Ten rows drawn, rows asked: (rows - 10) x 40 more.
        EXPECT_EQ(menu->getWindowHeight(), 420.0f + float(rows - 10) * 40.0f) << rows;
        EXPECT_EQ(menu->getScrollBar()->getParams().height, 400.0f + float(rows - 10) * 40.0f) << rows;
        // A wrong count has to stop the test here, since the loop below reads a child for each
        // expected row.
        ASSERT_EQ(bases->getChildCount(), rows);
        for (int32_t i = 0; i < rows; ++i)
            EXPECT_EQ(bases->getChild(i)->getPosition().getY(), float(i) * 40.0f) << rows << " " << i;
    }
    EXPECT_NE(UINode::findNode(UINode::findNode(menu, "models"), UIMenu::kBaseModelName), nullptr)
        << "the model stays for the next layout";

    // A copy grows from the template's sizes as well, not from the copied (laid out) ones.
    UINode* copy = scene.cloneTree(menu, scene.getRoot());
    ASSERT_NE(copy, nullptr);
    UIMenu* clone = copy->asMenu();
    ASSERT_NE(clone->getWindow(), nullptr);
    // The copy must refer to its own window; if it shared the source's, resizing one would resize
    // the other.
    EXPECT_NE(clone->getWindow(), menu->getWindow());
    UI_MENU_CREATE_DATA data = clone->getCreateData();
    data.disp_lines = 4;
    clone->setCreateData(data);
    EXPECT_EQ(clone->getWindowHeight(), 420.0f - 6 * 40.0f);
    EXPECT_EQ(UINode::findNode(clone, UIMenu::kBaseListName)->getChildCount(), 4);
    EXPECT_EQ(menu->getWindowHeight(), 420.0f - 9 * 40.0f) << "the source keeps its rows";

    // Without a pitch in the style, the window's centre slice sets it: 80 - 20 - 20.
    UIMenu* pitchless = load("<menu name='m' style='pitchless'/>");
    EXPECT_EQ(pitchless->getItemHeight(), 40.0f);
    // A background list without a model is left as the template made it.
    UIMenu* modelless = load("<menu name='m' style='modelless'/>");
    // The single child is the template's own "old" node, neither removed nor multiplied to match
    // the row count.
    EXPECT_EQ(UINode::findNode(modelless, UIMenu::kBaseListName)->getChildCount(), 1);
}

// With no style given, the shown row count limits the visible rows but does not resize the window.
TEST_F(UIMenuTest, AMenuWithoutStyleKeepsItsTemplateSizes) {
    scene.reset(true);
    UIMenu* menu = scene.newMenu();
    menu->attachTo(scene.getRoot(), true);
    // Built by hand, the menu is attached, gets its parts from the template and is then
    // initialised with the data. The null style is what separates this case from the loaded menus.
    menu->buildFromTemplate(nullptr, "Saves/ui/mt_framed.xml");
    UI_MENU_CREATE_DATA data;
    data.disp_lines = 3;
    data.item_height = 40.0f;
    menu->initialize(data);
    ASSERT_NE(menu->getWindow(), nullptr);
    // Seven rows fewer than drawn would make 420 - 280 = 140 if the window were resized.
    EXPECT_EQ(menu->getWindowHeight(), 420.0f);
    addRows(menu, 4);
    menu->update(kUIMenuFrame);
    // Row 3 is the first one beyond the three shown lines.
    EXPECT_FALSE(menu->getItemNode(3)->isVisible());
}

TEST_F(UIMenuTest, SampleRowsOfATemplateNodeSetTheRowsAndPitch) {
    std::string samples;
    // The samples stand at y 10, 50, 90 and so on up to 210. Their number gives the six shown
    // lines, and the distance between neighbours gives the pitch of 40.
    for (int i = 0; i < 6; ++i)
        samples += "<node pos='0," + std::to_string(10 + 40 * i) + ",0'/>";
    UIMenu* menu = load("<node name='tpl'><node name='__uimenu_item_list' pos='5,0,0'>" + samples +
                        "</node><node name='__uimenu_cursor'/></node><menu name='m' template_node='tpl'/>");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getCreateData().disp_lines, 6);
    EXPECT_EQ(menu->getItemHeight(), 40.0f);
    UINode* list = UINode::findNode(menu, UIMenu::kItemListName);
    // The list keeps its own x of 5, and its y of 0 takes on the first sample's 10.
    EXPECT_EQ(list->getPosition().getX(), 5.0f);
    EXPECT_EQ(list->getPosition().getY(), 10.0f) << "the list moves by the first sample";
    EXPECT_EQ(menu->getItemCount(), 0) << "the samples are gone";
    // The menu works on a copy of the template node, so removing the samples from the menu leaves
    // the six in the template for further use.
    EXPECT_EQ(UINode::findNode(scene.getRoot(), "tpl/__uimenu_item_list")->getChildCount(), 6)
        << "the template itself keeps them";
    // Without a window the menu has no window size.
    EXPECT_EQ(menu->getWindowWidth(), 0.0f);
    EXPECT_EQ(menu->getWindowHeight(), 0.0f);
    // The item under the cursor.
    addRows(menu, 3);
    menu->setCursor(2);
    EXPECT_EQ(menu->getCursorItemNode(), menu->getItemNode(2));
}

// A copy of a menu built from a template node keeps the template's geometry as the source does;
// its style's rows would resize the window (to 120 - 360 + 200).
TEST_F(UIMenuTest, ACopyOfATemplateNodeMenuKeepsTheTemplatesGeometry) {
    std::string samples;
    for (int i = 0; i < 6; ++i)
        samples += "<node pos='0," + std::to_string(40 * i) + ",0'/>";
    UIMenu* menu = load("<node name='tpl'><image name='__uimenu_window' style='frame' size='300,120'/>"
                        "<node name='__uimenu_item_list'>" + samples +
                        "</node><node name='__uimenu_cursor'/></node><menu name='m' style='framed' template_node='tpl'/>");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getWindow(), nullptr);
    EXPECT_EQ(menu->getWindowHeight(), 120.0f);
    UINode* copy = scene.cloneTree(menu, scene.getRoot());
    ASSERT_NE(copy, nullptr);
    UIMenu* clone = copy->asMenu();
    ASSERT_NE(clone->getWindow(), nullptr);
    EXPECT_NE(clone->getWindow(), menu->getWindow());
    EXPECT_EQ(clone->getWindowHeight(), 120.0f);
    // Handing back the unchanged data forces another layout, and this too must leave the
    // template's height of 120 alone.
    clone->setCreateData(clone->getCreateData());
    EXPECT_EQ(clone->getWindowHeight(), 120.0f);
}

TEST_F(UIMenuTest, ALongListShowsItsWindowOfRowsAndFeedsTheScrollBar) {
    // With disp_scroll_bar off, the bar depends on the list's length: hidden while the rows fit,
    // shown once there are more rows than lines.
    UIMenu* menu = load("<menu name='m' style='framed' disp_lines='10' disp_scroll_bar='false'/>");
    ASSERT_NE(menu, nullptr);
    UIScrollBar* bar = menu->getScrollBar();
    addRows(menu, 10);
    menu->update(kUIMenuFrame);
    EXPECT_FALSE(bar->isVisible()) << "the rows fit";
    // The total is now 25 rows for ten lines.
    addRows(menu, 15);
    menu->update(kUIMenuFrame);
    EXPECT_TRUE(bar->isVisible());
    // Top 3 puts rows 3 to 12 in view with the cursor on the last of them, so the update keeps the
    // top as set.
    menu->setCursor(12);
    menu->setScrollTop(3);
    menu->update(kUIMenuFrame);
    for (int i = 0; i < 25; ++i) {
        const bool shown = i >= 3 && i <= 12;
        EXPECT_EQ(menu->getItemNode(i)->isVisible(), shown) << i;
        if (shown) {
            EXPECT_EQ(menu->getItemNode(i)->getPosition().getY(), float(i - 3) * 40.0f) << i;
        }
    }
    EXPECT_EQ(UINode::findNode(menu, UIMenu::kCursorName)->getPosition().getY(), 9 * 40.0f);
    EXPECT_TRUE(menu->getPadController()->hasOption(UIMenu::kButtonPageScroll));
    const UIScrollParams& params = bar->getParams();
    EXPECT_EQ(params.shownLines, 10);
    EXPECT_EQ(params.totalLines, 25);
    // The selected line counts from the start of the whole list, so it is 12 and not the 9 that
    // the cursor has inside the window.
    EXPECT_EQ(params.selectedLine, 12);
    EXPECT_EQ(params.pageHead, 3);

    // With the option on, the bar stays visible even over an empty list. The page scroll option
    // follows the rows instead and goes off.
    UI_MENU_CREATE_DATA data = menu->getCreateData();
    data.disp_scroll_bar = true;
    menu->setCreateData(data);
    menu->clearItems();
    menu->update(kUIMenuFrame);
    EXPECT_TRUE(bar->isVisible()) << "always shown when asked";
    EXPECT_FALSE(menu->getPadController()->hasOption(UIMenu::kButtonPageScroll));
}

// The caption slot of a pad button.
struct PadSlot : PadConStrID {
    static int of(int button) { return tagSlot(button); }
};

TEST_F(UIMenuTest, PageScrollingTakesTheMenusCaptionOrThePageCaptionWithoutOne) {
    UIMenu* menu = load("<menu name='m' style='framed' disp_lines='10'/>");
    ASSERT_NE(menu, nullptr);
    // More rows than the ten lines are needed, as page scrolling and its caption appear for a list
    // that does not fit.
    addRows(menu, 25);
    const int slot = PadSlot::of(UIMenu::kButtonPageScroll);
    menu->setScrollCaptionById(0x400123);
    menu->update(kUIMenuFrame);
    EXPECT_EQ(menu->getPadController()->getSlotTextId(slot), 0x400123);
    // The rows take a new caption at their next refresh.
    menu->setScrollCaption(nullptr);
    // Moving the cursor is what makes the following update refresh the rows and pick up the
    // caption. The setCursor(2) further down serves the same purpose.
    menu->setCursor(1);
    menu->update(kUIMenuFrame);
    EXPECT_TRUE(menu->getPadController()->hasOption(UIMenu::kButtonPageScroll));
    EXPECT_EQ(menu->getPadController()->getSlotTextId(slot), UIMenu::kPageCaptionId);
    menu->setScrollCaption("rows");
    menu->setCursor(2);
    menu->update(kUIMenuFrame);
    EXPECT_STREQ(menu->getPadController()->getOptionTag(UIMenu::kButtonPageScroll), "rows");
}

TEST_F(UIMenuTest, ItemsGoInBeforeTheItemThatHadTheirIndex) {
    UIMenu* menu = load("<menu name='m' style='framed'/>");
    // Makes a bare node with the given name, so that the final order can be read back from the
    // names.
    auto named = [&](const char* name) {
        UINode* node = scene.newNode();
        node->setName(name);
        return node;
    };
    for (const char* name : {"a", "b", "c", "d", "e"})
        menu->addItem(named(name));
    // Starting from a b c d e, "x" goes in front of "c" and "first" in front of "a". An index
    // below 0 counts as the front, so "before" precedes "first", and 99 is past the end, so "last"
    // is appended.
    menu->insertItem(2, named("x"));
    menu->insertItem(0, named("first"));
    menu->insertItem(-4, named("before"));
    menu->insertItem(99, named("last"));
    std::string order;
    for (int i = 0; i < menu->getItemCount(); ++i)
        order += menu->getItemNode(i)->getFirstChild()->getName() + " ";
    EXPECT_EQ(order, "before first a b x c d e last ");
    // Nine items give valid indexes 0 to 8; on both sides of that range the answer is null.
    EXPECT_NE(menu->getItem(8), nullptr);
    EXPECT_EQ(menu->getItem(9), nullptr);
    EXPECT_EQ(menu->getItem(-1), nullptr);
}

TEST_F(UIMenuTest, RowsShowTheLookOfTheirState) {
    UIMenu* menu = load("<menu name='m' style='framed' inactive_bold_font_size='2'/>");
    const UI_MENU_CREATE_DATA& read = menu->getCreateData();
    EXPECT_EQ(read.fonts[UI_MENU_FONT_NORMAL].color, ColorRGBA8(10, 10, 10, 255)) << "from the style";
    // The look for an inactive row under the cursor is filled from the inactive attributes, so the
    // colour and the bold size of 2 both arrive there.
    EXPECT_EQ(read.fonts[UI_MENU_FONT_INACTIVE_SELECTED].color, read.fonts[UI_MENU_FONT_INACTIVE].color);
    EXPECT_EQ(read.fonts[UI_MENU_FONT_INACTIVE_SELECTED].boldSize, 2.0f) << "read from the inactive attribute";
    // A distinct look for an inactive row under the cursor.
    UI_MENU_CREATE_DATA data = read;
    // Grey 50 differs from the plain inactive 40, so the cases can tell the two looks apart.
    data.fonts[UI_MENU_FONT_INACTIVE_SELECTED] = UIMenuFontInfo::grey(50);
    menu->setCreateData(data);
    addRows(menu, 4);
    // The cell is given as column and then row, so this disables row 2, which is inactive in the
    // cases below.
    menu->getPadController()->disableCell(0, 2);
    menu->setCursor(1);
    menu->update(kUIMenuFrame);
    UINode* active = UINode::findNode(menu, UIMenu::kCursorActiveName);
    UINode* inactive = UINode::findNode(menu, UIMenu::kCursorInactiveName);
    UINode* cursor = UINode::findNode(menu, UIMenu::kCursorName);

    // The four colours are the expected looks of rows 0 to 3: 10 normal, 20 selected, 30 decided,
    // 40 inactive and 50 inactive under the cursor.
    struct Case {
        const char* what;
        int cursor;
        bool inputOn, locked;
        uint32_t rows[4];
        bool cursorShown, activeShown;
    };
    // With input off, the cursor row takes the decided look and the cursor shows its inactive
    // part. Under the input lock the cursor is hidden and its row looks like a normal one.
    const Case cases[] = {
        {"input on", 1, true, false, {grey(10), grey(20), grey(40), grey(10)}, true, true},
        {"input off", 1, false, false, {grey(10), grey(30), grey(40), grey(10)}, true, false},
        {"cursor on a disabled row", 2, true, false, {grey(10), grey(10), grey(50), grey(10)}, true, true},
        {"input lock", 1, true, true, {grey(10), grey(10), grey(40), grey(10)}, false, true},
    };
    for (const Case& c : cases) {
        // Set for each case, so that a lock does not linger from one case to the next.
        menu->getPadController()->setOption(UIMenu::kButtonInputLock, c.locked);
        // Placed directly: the menu's own setter would step off the disabled row.
        menu->getPadController()->setCursor(c.cursor);
        menu->setDecideEnabled(c.inputOn);
        menu->update(kUIMenuFrame);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(fontOf(menu, row), c.rows[row]) << c.what << " row " << row;
        EXPECT_EQ(cursor->isVisible(), c.cursorShown) << c.what;
        // With the cursor node itself hidden, the state of its two children does not matter and is
        // not compared.
        if (c.cursorShown) {
            EXPECT_EQ(active->isVisible(), c.activeShown) << c.what;
            EXPECT_EQ(inactive->isVisible(), !c.activeShown) << c.what;
        }
    }
}

TEST_F(UIMenuTest, ADecisionHoldsForOneInputPassAndSwitchesInputOff) {
    UIMenu* menu = load("<menu name='m' style='framed'/>");
    addRows(menu, 3);
    menu->update(kUIMenuFrame);
    // One pass holds the given keys, reads input and then updates, so the returned result and the
    // row colours belong to the same frame.
    auto pass = [&](std::initializer_list<const char*> keys) {
        holdKeys(keys);
        menu->handleInput(kUIMenuFrame);
        menu->update(kUIMenuFrame);
        return menu->getResult();
    };
    pass({});
    EXPECT_EQ(pass({"DOWN_ARROW"}), 2);
    EXPECT_EQ(menu->getCursor(), 1);
    pass({});
    EXPECT_EQ(pass({"ENTER"}), 0);
    EXPECT_FALSE(menu->isDecideEnabled());
    EXPECT_EQ(fontOf(menu, 1), grey(30)) << "the decided row";
    // The decision is reported in the pass that made it and is back to -1 in the next one, so a
    // caller has to read the result in between.
    EXPECT_EQ(pass({}), -1);
    EXPECT_EQ(pass({"ENTER"}), -1) << "input stays off";
    // With input off, moves are refused as well as decisions, and the cursor stays on row 1.
    EXPECT_EQ(pass({"DOWN_ARROW"}), -1);
    EXPECT_EQ(menu->getCursor(), 1);

    menu->setDecideEnabled(true);
    // From here on a result no longer switches input off, so the cancel can be followed by a
    // decision without enabling input again.
    menu->setDisableOnResult(false);
    pass({});
    EXPECT_EQ(pass({"ESC"}), 1);
    EXPECT_TRUE(menu->isDecideEnabled()) << "without disable-on-result input stays on";
    pass({});
    EXPECT_EQ(pass({"ENTER"}), 0);
}

} // namespace
