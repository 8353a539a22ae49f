// The tab row and the held-item list: tab looks, disabled tabs, the list's rows and the list
// position each tab keeps.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "UiSceneFixtures.h"
#include "battle/flow/state/ItemListMenu.h"
#include "battle/flow/state/TabGroup.h"
#include "save/sections/UserDataItem.h"
#include "ui/nodes/UIImage.h"
#include "ui/widgets/UIMenu.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kScenePath = "Saves/ui/test/uil_item_list.xml";

// Six tabs (their pictures at -1 until a tab is drawn), a menu of four shown rows (pitch 10) and
// the row template.
std::string sceneText() {
    // The tabs are appended in index order, which is why tab i can be found later as child i of
    // tab_group.
    std::string tabs;
    for (int i = 0; i < TabGroup::kTabCount; ++i)
        tabs += "<node name='tab" + std::to_string(i) +
                "'><image name='tab_image' image_no='-1'/><image name='tab_text_off'/><image name='tab_text_on'/></node>";
    // menu_parts and line_template are hidden because they serve only as patterns: the menu names
    // the first as its template, and the list copies the second into each row.
    return "<root>"
           "<node name='menu_parts' visible='false'><node name='__uimenu_item_list'>"
           "<node pos='0,0,0'/><node pos='0,10,0'/><node pos='0,20,0'/><node pos='0,30,0'/></node>"
           "<node name='__uimenu_cursor'/></node>"
           "<node name='tab'><node name='tab_group'>" +
           tabs +
           "</node></node>"
           "<menu name='item_menu' template_node='menu_parts'/>"
           "<node name='line_template' visible='false'><text name='label'/></node>"
           "</root>";
}

// Records every row fill.
class RecordingList : public ItemListMenu {
public:
    // The node is only pointed at and belongs to the scene, so it may be followed only while the
    // list is open and its rows have not been built again.
    struct Fill {
        UINode* node;
        int32_t itemId;
        int32_t count;
    };
    // Only records the call and leaves the label unwritten, so the tests check what the list
    // passes on and not how a row looks.
    void fillRow(UINode* node, int32_t itemId, int32_t count) override { fills.push_back(Fill{node, itemId, count}); }
    std::vector<Fill> fills;
};

class ItemListMenuTest : public uitest::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        // The held items are static data, so they are emptied before and after each test; items
        // left over would show up as extra rows.
        UserDataItem::reset();
        writeText(kScenePath, sceneText());
    }
    void TearDown() override {
        UserDataItem::reset();
        UiSceneTest::TearDown();
    }
    static UINode* tab(UIDataBase& scene, int i) {
        return UINode::findNode(scene.getRoot(), "tab_group")->getChild(i);
    }
    // The result of find() is used unchecked, so the name has to exist below the tab.
    static int32_t image(UINode* tabNode, const char* name) { return UIImage::find(tabNode, name)->getImageIndex(); }
    static bool shown(UINode* tabNode, const char* name) { return UINode::findNode(tabNode, name)->isVisible(); }
    // Tab i looks selected: picture 1, the "on" caption shown and the "off" one hidden; the
    // others look unselected. Only the listed tabs are looked at (all when none are listed).
    static void expectSelectedLook(UIDataBase& scene, int selected, std::initializer_list<int> only = {}) {
        std::vector<int> which(only);
        if (which.empty())
            for (int i = 0; i < TabGroup::kTabCount; ++i)
                which.push_back(i);
        for (int i : which) {
            UINode* t = tab(scene, i);
            EXPECT_EQ(image(t, "tab_image"), i == selected ? 1 : 0) << i;
            EXPECT_EQ(shown(t, "tab_text_on"), i == selected) << i;
            EXPECT_EQ(shown(t, "tab_text_off"), i != selected) << i;
        }
    }
    // Keys are held first, then the list is updated and its scene after it. A call without keys
    // releases what was held, so the tests put one between two presses.
    void frame(ItemListMenu& list, std::initializer_list<const char*> keys = {}) {
        holdKeys(keys);
        list.update(kFrame);
        list.updateScene(kFrame);
    }
};

TEST_F(ItemListMenuTest, TabsShowTheirKeysAndAHiddenTabKeepsItsCell) {
    RecordingList list;
    ASSERT_TRUE(list.open(kScenePath));
    TabGroup& tabs = list.getTabs();
    tabs.setTab(0, 7);
    tabs.setTab(1, -1);
    tabs.setTab(9, 3); // outside the six: ignored
    EXPECT_TRUE(tab(list.getScene(), 0)->isVisible());
    EXPECT_EQ(image(tab(list.getScene(), 0), "tab_text_off"), 7);
    EXPECT_EQ(image(tab(list.getScene(), 0), "tab_text_on"), 7);
    EXPECT_FALSE(tab(list.getScene(), 1)->isVisible());
    // The key -1 only hides tab 1 and does not disable it, so all six still count.
    EXPECT_EQ(tabs.countEnabled(), 6);
    EXPECT_EQ(tabs.getTab(9), nullptr);

    tabs.selectByKey(7);
    EXPECT_EQ(tabs.getSelection(), 0);
    tabs.selectByKey(42); // no tab has it
    EXPECT_EQ(tabs.getSelection(), 0);
    tabs.select(3);
    // Tab 3 was never given a key and reads -1, but it can still be selected by its index.
    EXPECT_EQ(tabs.getSelectedKey(), -1);
    // Selecting redraws the old and the new tab only.
    expectSelectedLook(list.getScene(), 3, {0, 3});
    // Still the -1 from the scene text, so no redraw has touched this tab.
    EXPECT_EQ(image(tab(list.getScene(), 1), "tab_image"), -1);
}

TEST_F(ItemListMenuTest, DisablingTheSelectedTabMovesTheCursorOnAndGreysIt) {
    RecordingList list;
    ASSERT_TRUE(list.open(kScenePath));
    TabGroup& tabs = list.getTabs();
    // The keys run from 10 to 15, so key 12 below means tab 2, the selected one.
    for (int i = 0; i < TabGroup::kTabCount; ++i)
        tabs.setTab(i, 10 + i);
    tabs.select(2);
    tabs.setTabEnabledByKey(12, false);
    // The controller's clamp takes the cursor to the next enabled cell; every tab is redrawn.
    EXPECT_EQ(tabs.getSelection(), 3);
    EXPECT_EQ(tabs.countEnabled(), 5);
    EXPECT_EQ(tab(list.getScene(), 2)->getColour(), TabGroup::kDisabledColour);
    expectSelectedLook(list.getScene(), 3);

    // Disabling another tab leaves the cursor where it is.
    tabs.select(4);
    // This call goes by index, where the one above went by key.
    tabs.setTabEnabled(1, false);
    EXPECT_EQ(tabs.getSelection(), 4);
    tabs.setTabEnabled(2, true);
    EXPECT_EQ(tab(list.getScene(), 2)->getColour(), TabGroup::kEnabledColour);
    // Tab 2 is back and tab 1 is off, which leaves five of the six.
    EXPECT_EQ(tabs.countEnabled(), 5);
}

TEST_F(ItemListMenuTest, TheShouldersSwitchTabsOnlyWhileTheRowIsShown) {
    RecordingList list;
    ASSERT_TRUE(list.open(kScenePath));
    TabGroup& tabs = list.getTabs();
    holdKeys({"E"});
    EXPECT_EQ(tabs.update(kFrame), TabGroup::kStateMoved);
    EXPECT_EQ(tabs.getSelection(), 1);
    expectSelectedLook(list.getScene(), 1);
    // A frame without the key, so that the E below is a new press. Otherwise a selection that does
    // not move could be due to a key still held and not to the hidden row.
    holdKeys({});
    tabs.update(kFrame);

    tabs.setVisible(false);
    EXPECT_EQ(tabs.getState(), -1);
    holdKeys({"E"});
    EXPECT_EQ(tabs.update(kFrame), -1);
    EXPECT_EQ(tabs.getSelection(), 1);
    // Up and down are not the tabs' to show.
    EXPECT_EQ(tabs.getSlotTextId(2), -1);
}

TEST_F(ItemListMenuTest, ListsHeldItemsInIdOrderWithTheirCounts) {
    // The counts are set out of id order and item 6 is set to 0, so the rows show both the sorting
    // and the leaving out: 0, 5 and 264 remain.
    UserDataItem::setCount(264, 2);
    UserDataItem::setCount(5, 1);
    UserDataItem::setCount(0, 99);
    UserDataItem::setCount(6, 0);
    RecordingList list;
    ASSERT_TRUE(list.open(kScenePath));
    UIMenu* menu = list.getMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getItemCount(), 3);
    const int32_t ids[] = {0, 5, 264};
    const int32_t counts[] = {99, 1, 2};
    // Three fills for three rows: each row is filled once on opening. The size is asserted because
    // the loop indexes the list.
    ASSERT_EQ(list.fills.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.getItemId(i), ids[i]);
        EXPECT_EQ(list.fills[size_t(i)].itemId, ids[i]);
        EXPECT_EQ(list.fills[size_t(i)].count, counts[i]);
        // The filled node is the row's own copy of the template, not the template itself.
        EXPECT_EQ(list.fills[size_t(i)].node, menu->getItemNode(i)->getFirstChild());
        EXPECT_EQ(list.fills[size_t(i)].node->getName(), "line_template");
    }
    // A row outside the list gives -1 and not 0, since 0 is the id of a real item.
    EXPECT_EQ(list.getItemId(3), -1);
    EXPECT_EQ(list.getItemId(-1), -1);
    EXPECT_EQ(list.getCursorItemId(), 0);
}

TEST_F(ItemListMenuTest, LeavingARowRefillsItWithItsCountNow) {
    UserDataItem::setCount(3, 4);
    UserDataItem::setCount(8, 1);
    RecordingList list;
    ASSERT_TRUE(list.open(kScenePath));
    frame(list);
    // Drops the fills made on opening, so that the first one recorded from here on is the refill.
    list.fills.clear();
    UserDataItem::setCount(3, 2); // used while the cursor was on it
    // Moves the cursor from item 3 to item 8. The row it leaves is filled again and has to read
    // the count anew, 2 and not the 4 it was opened with.
    frame(list, {"DOWN_ARROW"});
    EXPECT_EQ(list.getCursorItemId(), 8);
    frame(list);
    ASSERT_FALSE(list.fills.empty());
    EXPECT_EQ(list.fills.front().itemId, 3);
    EXPECT_EQ(list.fills.front().count, 2);
}

TEST_F(ItemListMenuTest, EachTabGetsBackTheListPositionItWasLeftAt) {
    // Ten items fill rows 0 to 9, more than the four shown, so the list has to scroll.
    for (int id = 10; id < 20; ++id)
        UserDataItem::setCount(id, 1);
    RecordingList list;
    ASSERT_TRUE(list.open(kScenePath));
    UIMenu* menu = list.getMenu();
    menu->setCursor(6);
    frame(list);
    // The frame has copied the menu's cursor into a value of the selected tab, which is where the
    // position is found again later.
    EXPECT_EQ(list.getTabs().getTab(0)->values[ItemListMenu::kCursorValue], 6);
    // Remembered for the way back: the scroll position has to return as well as the cursor, or row
    // 6 could come back at a different height.
    const int32_t top = menu->getScrollTop();
    EXPECT_GT(top, 0) << "row 6 lies below the four shown rows";

    frame(list, {"E"});
    EXPECT_EQ(list.getTabs().getSelection(), 1);
    // This tab was never left at a position, so it starts at the top and does not take over row 6.
    EXPECT_EQ(menu->getCursor(), 0);
    EXPECT_EQ(menu->getScrollTop(), 0);
    frame(list);
    menu->setCursor(2);
    frame(list);

    frame(list, {"Q"});
    EXPECT_EQ(list.getTabs().getSelection(), 0);
    EXPECT_EQ(menu->getCursor(), 6);
    EXPECT_EQ(menu->getScrollTop(), top);
    EXPECT_EQ(menu->getItemCount(), 10) << "the list was built again for the tab";
    // Releases Q before E is pressed again.
    frame(list);
    frame(list, {"E"});
    EXPECT_EQ(menu->getCursor(), 2);
}

TEST_F(ItemListMenuTest, AMissingSceneOpensNothing) {
    UserDataItem::setCount(1, 1);
    RecordingList list;
    EXPECT_FALSE(list.open("Saves/ui/test/none.xml"));
    EXPECT_EQ(list.getMenu(), nullptr);
    // An item is held, but without a menu there is no row under a cursor, so the answer is -1.
    EXPECT_EQ(list.getCursorItemId(), -1);
    EXPECT_FALSE(list.isVisible());
    // update() has to cope with a list that never opened: it returns without filling a row.
    list.update(kFrame);
    EXPECT_TRUE(list.fills.empty());
}

} // namespace
