// The top menu: the release conditions and the item states they give over events and map types,
// the growth alert, the party panel and the headline over a described layout, and a scripted
// opening, cursor run, sub-screen and close through the game-mode manager.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "../../core/SmallModeTestSupport.h"
#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "data/text/PadConStrID.h"
#include "data/tags/TagTables.h"
#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "menu/mainmenu/MainMenuStateManager.h"
#include "menu/mainmenu/MainMenuStateMenu.h"
#include "menu/mainmenu/MainMenuTopQueries.h"
#include "menu/mainmenu/MainMenuTopWindows.h"
#include "menu/mainmenu/MainMenuWinMenu.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "menu/mainmenu/MenuReleaseConditions.h"
#include "save/sections/UserDataEvent.h"
#include "save/party/UserDataParty.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

using namespace modetest;

namespace top_menu_test {

// One step is a sixtieth of a second, so an animation described with 6 frames runs for about six
// steps.
constexpr float kDt = 1.0f / 60.0f;
// The position in this array is the item number used throughout: "sav" sits at 3, the item that
// the SAVE condition releases, and "cfg" at 5 is the last row.
constexpr const char* kTags[6] = {"itm", "msn", "stt", "sav", "db", "cfg"};
const std::string kTopTag = "MAIN_MENU_TOP_SELECT_ITEMS_";
const std::string kStatusTag = "MAIN_MENU_STATUS_SELECT_ITEMS_";

// Conditions name events by tag, so a test that picks an event by number needs the tag that the
// parser turns back into that number.
std::string eventTag(int32_t event) {
    return getTagName(TagGroup::Event, event, "");
}

// An empty event leaves ev_begin empty, which releases the item without waiting for anything. The
// strings go in unescaped, so they must not hold quotes or ampersands.
std::string condition(const std::string& tag, const std::string& event) {
    return "<cond tag=\"" + tag + "\" ev_begin=\"" + event + "\"/>";
}

// The order is kept, so entry i of the parsed list comes from conditions[i]; the first test
// indexes the list on that basis.
std::string document(const std::vector<std::string>& conditions) {
    std::string text = "<root>";
    for (const std::string& c : conditions)
        text += c;
    return text + "</root>";
}

// A missing pane, a pane without text and an empty text all read as "". Each UTF-16 unit is cut
// down to a char, so only ASCII text such as digits compares correctly.
std::string textOf(const vxgl::scl::CPaneBase* pane) {
    std::string out;
    for (const char16_t* text = pane != nullptr ? pane->getText() : nullptr; text != nullptr && *text != 0;
         ++text)
        out.push_back(char(*text));
    return out;
}

// Every pane and animation the top menu's windows name, and the banner's layout.
void addTopLayouts() {
    layoutfile::LayoutDescription d;
    auto pane = [&d](const std::string& name) {
        // The prefix decides the kind: "Num_hp_pc00" becomes kind 2 like the other panes whose
        // text the tests read, while "hp_slash_pc00" becomes kind 1.
        const bool text = name.rfind("Txt_", 0) == 0 || name.rfind("Num_", 0) == 0;
        d.panes.push_back({name, uint8_t(text ? 2 : 1), false});
    };
    auto anim = [&d](const std::string& name, uint16_t frames) {
        d.animationTags.push_back({name, 0, frames, {}});
    };
    d.panes.push_back({"Root_mainmenu_top", 0, false});
    for (const char* tag : kTags) {
        for (const char* format : {"new_%s", "mn_icn_%s_true_1", "mn_icn_%s", "mn_icn_%s_true_0",
                                   "mm_box_false_%s", "mm_box_true_%s"})
            pane(mainmenu::PaneName(format, tag).text);
        // The out animation's three frames outlast the two steps of one press(), which lets the
        // scripted test still catch the left item in its closing phase.
        anim(mainmenu::PaneName("Tag_mm_%s_in", tag).text, 3);
        anim(mainmenu::PaneName("Tag_mm_%s_out", tag).text, 3);
        anim(mainmenu::PaneName("Tag_mm_%s_loop", tag).text, 6);
    }
    for (const char* name :
         {"Tag_mm_menu_in", "Tag_mm_menu_out", "Tag_mm_menu_re_in", "Tag_alert_grw_in", "Tag_alert_grw_out",
          "Tag_alert_grw_loop", "Tag_mm_menu_right_in", "Tag_mm_menu_right_out", "Tag_mm_menu_right_re_in"})
        anim(name, 6);
    pane("Txt_hdline_info00");
    pane("Txt_hdline_info01");
    for (int i = 0; i < 3; ++i) {
        for (const char* format : {"Tex_img_pc%02d", "Num_lv_pc%02d", "Num_hp_pc%02d", "Num_hp_max_pc%02d",
                                   "hp_slash_pc%02d", "Num_mp_pc%02d", "Num_mp_max_pc%02d", "mp_slash_pc%02d",
                                   "growth_pt_bg_%02d", "Txt_growth_pt_pc%02d_w", "Txt_growth_pt_pc%02d_b"})
            pane(mainmenu::PaneName(format, i).text);
        anim(mainmenu::PaneName("Tag_grw_point_loop_%02d", i).text, 6);
    }
    // The loop has already made "Num_mp_pc02". Both names must exist so that the party panel test
    // can tell which of them the last row writes.
    pane("Num_mp_pc002");
    // The description is stored under the layout's name, which is how a later AXLayout::load of
    // that name finds it. It therefore has to be cached before a list, a panel or the menu is
    // made.
    layoutfile::cacheLayoutDescription(MainMenuWinMenu::kLayout, d);

    layoutfile::LayoutDescription banner;
    banner.panes = {{MainMenuWinMenuStart::kRoot, 0, false}};
    // The scripted test counts on these eight frames: after 3 steps the banner is still running,
    // after 11 it has ended.
    banner.animationTags = {{MainMenuWinMenuStart::kIn, 0, 8, {}}};
    layoutfile::cacheLayoutDescription(MainMenuWinMenuStart::kLayout, banner);
}

// The conditions, saved events, party, queries and seen flag are all global, so the fixture resets
// them before and after each test. A test then starts with no item released and sets only what it
// needs.
class TopMenuTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        installMainMenuMode(true);
        // With the flag cleared, the first open() of a test is a first opening, the one that shows
        // the banner.
        clearMenuSeenFlag();
        UserDataEvent::reset();
        UserDataParty::reset();
        MenuReleaseConditions::getInstance()->clear();
        addTopLayouts();
    }
    void TearDown() override {
        // A pop is only a request until processRequests runs, so the loop needs both calls to make
        // progress. It also clears away a menu left open by a test that stopped at a failed
        // assertion.
        while (manager->getTopMode(0) != nullptr) {
            manager->requestPop(0);
            manager->processRequests();
        }
        installMainMenuMode(false);
        clearMenuSeenFlag();
        // Queries installed by one test would otherwise still answer in the next.
        setMainMenuTopQueries({});
        MenuReleaseConditions::release();
        UserDataEvent::reset();
        UserDataParty::reset();
        SmallModeTest::TearDown();
    }
    // A successful parse replaces the previous list, which the growth alert cases rely on when
    // they call this repeatedly. ASSERT_TRUE leaves only this helper: the failure is recorded, but
    // the calling test runs on.
    static void setTop(const std::vector<std::string>& conditions) {
        ASSERT_TRUE(MenuReleaseConditions::getInstance()->parse(MenuReleaseConditions::List::Top,
                                                                document(conditions)));
    }
    static void setStatus(const std::vector<std::string>& conditions) {
        ASSERT_TRUE(MenuReleaseConditions::getInstance()->parse(MenuReleaseConditions::List::Status,
                                                                document(conditions)));
    }
    // The push is carried out within this call, so the menu's windows and states can be examined
    // before any frame has run. Callers check the result for null.
    MainMenu* open() {
        GAMEMODE_CREATE_DATA data;
        data.m_type = GAME_MODE_TYPE_MENU;
        data.m_menuArg = MainMenu::kTopPage;
        manager->requestPush(0, data);
        manager->processRequests();
        return top<MainMenu>(0);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            frame(kDt);
    }
    // The second step, with no key held, makes the next press of the same key a fresh one. Without
    // it two UP_ARROW presses in a row would look like one held key.
    void press(const char* key) {
        holdKeys({key});
        steps(1);
        holdKeys({});
        steps(1);
    }
    // Returns the number of steps taken, from 1 to limit, or -1 if the menu is still there after
    // the last one. Callers can therefore test for a result above 0.
    int runUntilClosed(int limit = 300) {
        for (int i = 1; i <= limit; ++i) {
            steps(1);
            if (manager->findMode(GAME_MODE_TYPE_MENU, 0) == nullptr)
                return i;
        }
        return -1;
    }
    // Static, so that the map type query can be a lambda without captures and still see the value
    // that the test changes between cases.
    static int32_t g_mapType;
};

int32_t TopMenuTest::g_mapType = -1;

} // namespace top_menu_test

using namespace top_menu_test;

TEST_F(TopMenuTest, ConditionsMapTagsAndEventsAndAnUnreadableFileKeepsTheList) {
    const int32_t e1 = 11;
    setTop({condition(kTopTag + "ITEM", ""), condition(kTopTag + "MISSION", eventTag(e1)),
            condition("MAIN_MENU_TOP_SELECT_ITEMS_NOTHING", ""),
            condition(kTopTag + "SAVE", "EVENT_NO_SUCH_EVENT"), condition(kStatusTag + "GROWTH", "")});
    // The reference is held across the failed parse below, so the final size check looks at the
    // very list that the broken text must leave alone.
    const auto& list = MenuReleaseConditions::getInstance()->getConditions(MenuReleaseConditions::List::Top);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[1].item, 1);
    EXPECT_EQ(list[1].event, e1);
    EXPECT_EQ(list[2].item, -1) << "a tag outside the list applies to no item";
    EXPECT_EQ(list[3].event, -1) << "an unknown event releases unconditionally";
    EXPECT_EQ(list[4].item, -1) << "status tags are not top tags";
    EXPECT_FALSE(
        MenuReleaseConditions::getInstance()->parse(MenuReleaseConditions::List::Top, "<root><cond"));
    EXPECT_EQ(list.size(), 5u);
    EXPECT_TRUE(isTopItemReleased(3));
    EXPECT_FALSE(isTopItemReleased(2)) << "no condition at all";
    // Two entries of the list carry item -1 because their tags match nothing. Asking for item -1
    // must still be refused and not find those entries; 6 is the first number past the last item.
    EXPECT_FALSE(isTopItemReleased(-1));
    EXPECT_FALSE(isTopItemReleased(6));
}

TEST_F(TopMenuTest, ItemStatesFollowTheEventsAndTheFieldMapType) {
    const int32_t e1 = 11, e2 = 12;
    // Items: no event, event e1, no condition, no event (the save item), event e2, unknown event.
    setTop({condition(kTopTag + "ITEM", ""), condition(kTopTag + "MISSION", eventTag(e1)),
            condition(kTopTag + "SAVE", ""), condition(kTopTag + "DATABASE", eventTag(e2)),
            condition(kTopTag + "CONFIG", "EVENT_NO_SUCH_EVENT")});
    setMainMenuTopQueries({[] { return g_mapType; }, nullptr});
    // An event that was run and then had its flag taken back differs from one that never ran: the
    // missions item is disabled in the first case and locked in the second.
    enum class Ran { Never, OnceNotFlagged, Flagged };
    constexpr int L = MainMenuTopItem::kLocked, A = MainMenuTopItem::kAvailable,
                  D = MainMenuTopItem::kDisabled;
    struct Case {
        Ran e1;
        int32_t mapType;
        std::array<int, 6> states;
    };
    // Map types 2, 3, 11 and 12 probe both ends of the range in which saving is disabled: 3 and 11
    // turn item 3 from A to D, while 2 and 12 leave it at A. The status item has no condition and
    // stays locked throughout.
    const Case cases[] = {
        {Ran::Never, -1, {A, L, L, A, L, A}},   {Ran::OnceNotFlagged, -1, {A, D, L, A, L, A}},
        {Ran::Flagged, -1, {A, A, L, A, L, A}}, {Ran::Flagged, 2, {A, A, L, A, L, A}},
        {Ran::Flagged, 3, {A, A, L, D, L, A}},  {Ran::Flagged, 11, {A, A, L, D, L, A}},
        {Ran::Flagged, 12, {A, A, L, A, L, A}},
    };
    for (const Case& c : cases) {
        // Clearing the flag would not be enough between cases, since an event with its flag
        // cleared still counts as having run once. Only a reset brings back Never.
        UserDataEvent::reset();
        if (c.e1 != Ran::Never)
            UserDataEvent::setExecuted(e1, true, -1);
        if (c.e1 == Ran::OnceNotFlagged)
            UserDataEvent::setExecuted(e1, false, -1);
        g_mapType = c.mapType;
        for (int32_t item = 0; item < 6; ++item) {
            EXPECT_EQ(MainMenuTopItemList::stateOf(item), c.states[size_t(item)])
                << "item " << item << " map " << c.mapType << " e1 " << int(c.e1);
            // Only an available item can be decided; locked and disabled ones are both refused.
            EXPECT_EQ(MainMenuTopItemList::isDecidable(item), c.states[size_t(item)] == A) << "item " << item;
        }
    }
    // The list shows it: icons and marks of a locked item are hidden, the cursor may rest on it
    // but cannot decide it.
    UserDataEvent::reset();
    // Map type 5 disables saving and the event reset locks the missions again, which leaves items
    // 0 and 5 as the only available ones.
    g_mapType = 5;
    ambrix::AXLayout layout;
    layout.load(MainMenuWinMenu::kLayout);
    MainMenuTopItemList items(&layout);
    for (int32_t item = 0; item < 6; ++item) {
        const bool available = item == 0 || item == 5;
        EXPECT_EQ(items.getPad()->isCellEnabled(0, item), true) << item;
        EXPECT_EQ(items.getPad()->isCellDecidable(0, item), available) << item;
        EXPECT_EQ(layout.findPane(mainmenu::PaneName("mn_icn_%s_true_1", kTags[item]))->isVisible(),
                  available)
            << item;
        EXPECT_EQ(items.getItem(item).areNewMarksEnabled(), available) << item;
    }
}

TEST_F(TopMenuTest, TheGrowthAlertNeedsADecidableStatusItemReleasedGrowthAndUnspentPoints) {
    struct Case {
        bool statusReleased;
        bool growthReleased;
        int32_t points;
        bool alert;
    };
    ambrix::AXLayout layout;
    layout.load(MainMenuWinMenu::kLayout);
    UserDataParty::setMemberActive(0, true);
    // The first case meets every requirement and each of the others takes away exactly one, so
    // each requirement is shown to be necessary.
    for (const Case& c : {Case{true, true, 3, true}, Case{false, true, 3, false}, Case{true, false, 3, false},
                          Case{true, true, 0, false}}) {
        // When the status item is to stay locked, another item is released in its place, so the
        // list is never empty and the missing STATUS entry alone decides. The status list does the
        // same with FRAGMENT.
        setTop({condition(kTopTag + (c.statusReleased ? "STATUS" : "ITEM"), "")});
        setStatus({condition(kStatusTag + (c.growthReleased ? "GROWTH" : "FRAGMENT"), "")});
        UserDataParty::getMember(0)->setGrowthPoints(c.points);
        // A new list is made over the same layout for each case, after its conditions and points
        // are in place.
        MainMenuTopItemList items(&layout);
        EXPECT_EQ(items.getGrowthAlert(), c.alert)
            << c.statusReleased << " " << c.growthReleased << " " << c.points;
    }
}

TEST_F(TopMenuTest, ThePartyPanelWritesItsRowsAndTheLastRowsMpUnderItsThreeDigitName) {
    setStatus({condition(kStatusTag + "GROWTH", "")});
    for (int32_t slot = 0; slot < 3; ++slot)
        UserDataParty::setMemberActive(slot, true);
    // Only the middle row gets points, so its growth background must be the only one visible,
    // although growth is released for the whole party.
    UserDataParty::getMember(1)->setGrowthPoints(4);
    ambrix::AXLayout layout;
    layout.load(MainMenuWinMenu::kLayout);
    // Construction alone has to fill the rows: nothing updates the panel before the checks.
    MainMenuWinMenuStatus panel(&layout);
    for (int32_t slot = 0; slot < 3; ++slot) {
        const PartyMember* member = UserDataParty::getMember(slot);
        const std::string mpPane =
            slot == 2 ? "Num_mp_pc002" : std::string(mainmenu::PaneName("Num_mp_pc%02d", slot));
        EXPECT_EQ(textOf(layout.findPane(mpPane.c_str())), std::to_string(member->getParam(60))) << slot;
        EXPECT_EQ(textOf(layout.findPane(mainmenu::PaneName("Num_lv_pc%02d", slot))),
                  std::to_string(member->getLevel()));
        EXPECT_EQ(layout.findPane(mainmenu::PaneName("growth_pt_bg_%02d", slot))->isVisible(), slot == 1)
            << slot;
        EXPECT_TRUE(layout.findPane(mainmenu::PaneName("Tex_img_pc%02d", slot))->isVisible());
        EXPECT_FALSE(layout.findPane(mainmenu::PaneName("hp_slash_pc%02d", slot))->isVisible());
    }
    EXPECT_EQ(textOf(layout.findPane("Num_mp_pc02")), "") << "the two-digit name is not the last row's";
    EXPECT_EQ(textOf(layout.findPane("Txt_growth_pt_pc01_w")), "4");
}

TEST_F(TopMenuTest, TheHeadlineEmptiesWithoutASummaryAndKeepsItsTextForOneWithAnEmptyText) {
    ambrix::AXLayout layout;
    layout.load(MainMenuWinMenu::kLayout);
    MainMenuWinMenuDialog headline(&layout);
    vxgl::scl::CPaneBase* title = layout.findPane("Txt_hdline_info00");
    // The text is set after the headline window is built, so whatever construction wrote cannot be
    // mistaken for the result of refreshTexts.
    ambrix::setPaneText(title, "before");
    // Returning true with both ids at -1 means that there is a summary but it has no text to show.
    // Returning false, as the next query does, means there is no summary, and only that empties
    // the headline.
    setMainMenuTopQueries({nullptr, [](int32_t& t, int32_t& b) {
                               t = -1;
                               b = -1;
                               return true;
                           }});
    headline.refreshTexts();
    EXPECT_EQ(textOf(title), "before") << "a summary whose texts are empty leaves the headline";
    setMainMenuTopQueries({nullptr, [](int32_t&, int32_t&) { return false; }});
    headline.refreshTexts();
    EXPECT_EQ(textOf(title), "");
}

TEST_F(TopMenuTest, AScriptedOpeningMovesTheCursorVisitsASubScreenAndCloses) {
    // Every item but the missions can be chosen.
    setTop({condition(kTopTag + "ITEM", ""), condition(kTopTag + "STATUS", ""),
            condition(kTopTag + "SAVE", ""), condition(kTopTag + "DATABASE", ""),
            condition(kTopTag + "CONFIG", "")});
    MainMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    MainMenuWindowRegistry& windows = *menu->getWindowRegistry();
    MainMenuWinMenu* list = windows.getMenu();
    MainMenuWinMenuStart* banner = windows.getMenuStart();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(banner, nullptr);
    // The pointer is kept to recognise this state later: another state must be on top while the
    // options screen runs, and this same one after it.
    auto* state = dynamic_cast<MainMenuStateMenu*>(menu->getStateManager()->getTop());
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(isMenuSeen());

    // First opening: the list waits hidden behind the banner.
    vxgl::scl::CPaneBase* root = list->getLayout()->findPane("Root_mainmenu_top");
    steps(3);
    EXPECT_FALSE(root->isVisible());
    EXPECT_FALSE(state->isStarted());
    // That makes 11 steps, past the banner's eight frames, so the list has taken over.
    steps(8);
    EXPECT_TRUE(state->isStarted());
    EXPECT_TRUE(root->isVisible());
    EXPECT_FALSE(banner->getRoot()->isVisible());
    // Eight more steps outlast the list's six-frame opening animations, after which it accepts
    // input.
    steps(8);
    ASSERT_TRUE(list->isInputActive());
    MainMenuTopItemList& items = *list->getItems();
    EXPECT_TRUE(items.getItem(0).isSelected());

    press("DOWN_ARROW");
    EXPECT_EQ(items.getRow(), 1);
    EXPECT_TRUE(items.getItem(1).isSelected());
    EXPECT_EQ(items.getItem(0).getPhase(), MainMenuTopItem::kPhaseClosing);
    press("ENTER");
    EXPECT_EQ(menu->getStateManager()->getDepth(), 2u) << "the locked missions cannot be decided";

    // From row 1 the first press reaches row 0 and the second wraps to row 5.
    press("UP_ARROW");
    press("UP_ARROW");
    EXPECT_EQ(items.getRow(), 5) << "a fresh press wraps";
    press("UP_ARROW");
    EXPECT_EQ(items.getRow(), 4);
    // The hold starts at row 4: its first press moves to row 5, and the repeats that follow must
    // stay there and not wrap to row 0.
    holdKeys({"DOWN_ARROW"});
    for (int i = 0; i < 90; ++i) {
        steps(1);
        ambrix::updateInput(); // still held: key repeat after the first press
    }
    holdKeys({});
    steps(1);
    EXPECT_EQ(items.getRow(), 5) << "held down: no wrap on repeat";

    // press() is not used here because its second step would run on past the decision; the checks
    // want the state one step after the key went down.
    holdKeys({"ENTER"});
    steps(1);
    holdKeys({});
    EXPECT_EQ(menu->selectedTopItem(), 5);
    EXPECT_TRUE(list->getLayout()->findAnimator("Tag_mm_menu_out")->isPlaying())
        << "closed for the options screen";
    // The options screen runs until the player backs out, then pops: the list comes back, the
    // row kept.
    EXPECT_NE(menu->getStateManager()->getTop(), state);
    press("ESC");
    steps(2);
    EXPECT_EQ(menu->getStateManager()->getTop(), state);
    EXPECT_EQ(windows.getMenu(), list) << "the list stayed in the registry";
    EXPECT_EQ(list->getKind(), MainMenuWinMenu::kKindReEnter);
    EXPECT_EQ(items.getRow(), 5);
    // The list came back with its re-entry animation of six frames; ten steps let it finish before
    // ESC is pressed again.
    steps(10);

    press("ESC");
    EXPECT_GT(runUntilClosed(), 0);

    // The next opening jumps the openings and starts at row 0.
    menu = open();
    ASSERT_NE(menu, nullptr);
    // The first menu has closed, so the pointers and references taken from it must not be used any
    // more. The list is fetched again from the new menu.
    list = menu->getWindowRegistry()->getMenu();
    steps(1);
    EXPECT_FALSE(menu->getWindowRegistry()->getMenuStart()->getRoot()->isVisible());
    EXPECT_TRUE(dynamic_cast<MainMenuStateMenu*>(menu->getStateManager()->getTop())->isStarted());
    EXPECT_EQ(list->getItems()->getRow(), 0);
    // Four steps in all are fewer than the six frames of an opening animation, so active input
    // here shows that the openings were skipped.
    steps(3);
    EXPECT_TRUE(list->isInputActive());
    press("ESC");
    EXPECT_GT(runUntilClosed(), 0);
}
