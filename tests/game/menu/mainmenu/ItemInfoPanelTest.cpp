// The item information panel over the demo set's panel scene, a small item table and the demo
// party: the pages of each item kind and how the page button leafs through them, the page kept
// across items and wrapped into the new item's range, the equipment page's marks per member, and
// what an inactive panel, another input mode and no item do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../ui/UiSceneFixtures.h"
#include "DemoDataTables.h"
#include "DemoTableNames.h"
#include "DemoTables.h"
#include "MenuDataTables.h"
#include "TableFiles.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/files/DataFileSystem.h"
#include "data/items/ItemStatusData.h"
#include "data/items/ItemTagTable.h"
#include "data/battle/PartyData.h"
#include "data/tags/TagForwarders.h"
#include "save/party/UserDataParty.h"
#include "ui/overlays/ItemInfo.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"
#include "ui/UIToolkitProbe.h"

namespace item_info_panel_test {

// Kinds by id: 0 material, 1 heal, 2 field, 3 accessory, 4 important; accessory 8 may be worn by
// nobody, accessory 13 by the characters of party slots 0 and 2.
constexpr int32_t kMaterial = 0, kHeal = 1, kField = 2, kAccessory = 3, kImportant = 4, kUnwearable = 8,
                  kWornBySome = 13;

// Gives each test a fresh scene, a parsed item table and a three-member party. The item, party and
// tag data are shared program-wide, so SetUp fills them before any panel is made and TearDown
// empties them again; otherwise one test's state would reach the next.
class ItemInfoPanelTest : public uitest::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        // English access has to be in place while the party tables load, because they are written
        // under "Saves_EN" below. It is taken away again once loadAll has succeeded.
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        ItemTagTable::install();
        writeText("Saves/ui/q27_item_info/uis_q27_item_info.xml", demodata::itemInfoSceneStyles());
        writeText(ItemInfo::kDefaultPath, demodata::itemInfoScene());
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(writeDemoPartyTables(sink));
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        // The scene files are read from "Saves/" as written, not from a language's copy.
        uninstallDataFileSystemAccess();
        // Twenty rows make ids 0 to 19 valid. Kinds repeat every five ids, so 8 and 13 both give 8
        // % 5 = 13 % 5 = 3 and are accessories like id 3. Every row starts out wearable by all
        // three, and the two special rows are narrowed afterwards.
        std::vector<ItemTableRow> rows(20);
        for (size_t id = 0; id < rows.size(); ++id) {
            rows[id].kind = demoTagName(TagGroup::ItemKind, int32_t(id % 5));
            rows[id].image = int32_t(id);
            rows[id].pc = {true, true, true};
        }
        rows[kUnwearable].pc = {false, false, false};
        rows[kWornBySome].pc = {true, false, true};
        // Kept in a named string so that the pointer and the size passed to the parser belong to
        // the same buffer, which stays alive during the call.
        const std::string text = itemTableXml(rows).text();
        ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(text.data(), text.size()));
        // Cleared before joining, so the squad holds exactly slots 0 to 2 whatever ran earlier.
        UserDataParty::reset();
        for (int32_t slot = 0; slot < 3; ++slot)
            UserDataParty::joinSquad(slot);
    }
    // The base fixture is torn down last, after the shared data set up on top of it has been
    // dropped.
    void TearDown() override {
        ItemStatusData::releaseInstance();
        PartyData::releaseInstance();
        UserDataParty::reset();
        setItemTagLookups({});
        UiSceneTest::TearDown();
    }
    // A panel as the item selections make it, switched on for paging.
    static std::unique_ptr<ItemInfo> makePanel() {
        // The id -1 means no item yet, so a test has to call setItem and then update before any
        // page text is worth reading.
        auto panel = std::make_unique<ItemInfo>(-1, true, ItemInfo::kDefaultPath);
        panel->setActive(true);
        panel->setInputMode(ItemInfo::kInputModePaging);
        return panel;
    }
    // A missing text node yields "(none)", so a comparison fails with a readable value instead of
    // dereferencing null.
    static std::string pageText(ItemInfo& panel) {
        const UIText* text = panel.getScene().getRoot()->findText("page_text");
        return text != nullptr ? text->getString() : "(none)";
    }
    // One frame with the page button pressed.
    static bool pressPage(ItemInfo& panel) {
        // Input comes before update because the press changes the page and the update refreshes
        // what is shown. The keys are let go afterwards so that they don't stay held into later
        // frames. The answer is handleInput's own and doesn't tell whether the page turned: it is
        // also true for a panel that ignores the button.
        holdKeys({"SPACE"});
        const bool answer = panel.handleInput();
        panel.update(1.0f / 60.0f);
        holdKeys({});
        return answer;
    }
    // Pages are gathered in the fixed order of the list below, so comparing with a one-element
    // vector also proves that the other three are hidden.
    static std::vector<ItemInfo::Page> shownPages(const ItemInfo& panel) {
        std::vector<ItemInfo::Page> pages;
        for (ItemInfo::Page page :
             {ItemInfo::kPageEffect, ItemInfo::kPageLabel, ItemInfo::kPageEquip, ItemInfo::kPageParam})
            if (UIToolkitProbe::isPageShown(panel, page))
                pages.push_back(page);
        return pages;
    }
};

using Pages = std::vector<ItemInfo::Page>;

TEST_F(ItemInfoPanelTest, EachKindHasItsPagesAndThePageButtonLeafsThroughThemAndWraps) {
    struct Case {
        int32_t item;
        std::vector<std::pair<std::string, Pages>> pages;  // before the first press, then after each
    };
    // The heal and accessory rows end on their first page again, which checks the wrap. An
    // accessory needs three presses for it: 1/3, 2/3, 3/3, 1/3.
    const Case cases[] = {
        {kHeal, {{"1/2", {ItemInfo::kPageEffect}}, {"2/2", {ItemInfo::kPageLabel}}, {"1/2", {ItemInfo::kPageEffect}}}},
        {kMaterial, {{"1/2", {ItemInfo::kPageEffect}}, {"2/2", {ItemInfo::kPageLabel}}}},
        {kField, {{"1/2", {ItemInfo::kPageEffect}}, {"2/2", {ItemInfo::kPageLabel}}}},
        {kAccessory,
         {{"1/3", {ItemInfo::kPageEffect}},
          {"2/3", {ItemInfo::kPageParam}},
          {"3/3", {ItemInfo::kPageEquip}},
          {"1/3", {ItemInfo::kPageEffect}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::unique_ptr<ItemInfo> panel = makePanel();
        panel->setItem(c.item);
        panel->update(1.0f / 60.0f);
        for (size_t i = 0; i < c.pages.size(); ++i) {
            SCOPED_TRACE(i);
            if (i > 0) {
                EXPECT_TRUE(pressPage(*panel));
            }
            EXPECT_EQ(pageText(*panel), c.pages[i].first);
            EXPECT_EQ(shownPages(*panel), c.pages[i].second);
        }
    }
}

TEST_F(ItemInfoPanelTest, AnImportantItemHasOnePageAndNoLowerPage) {
    std::unique_ptr<ItemInfo> panel = makePanel();
    panel->setItem(kImportant);
    panel->update(1.0f / 60.0f);
    EXPECT_EQ(pageText(*panel), "1/1");
    EXPECT_TRUE(shownPages(*panel).empty());
    EXPECT_FALSE(pressPage(*panel)) << "nothing to leaf through";
    EXPECT_EQ(pageText(*panel), "1/1");
}

TEST_F(ItemInfoPanelTest, ThePageSurvivesAnItemChangeAndIsWrappedIntoTheNewItemsRange) {
    std::unique_ptr<ItemInfo> panel = makePanel();
    panel->setItem(kAccessory);
    panel->update(1.0f / 60.0f);
    // Two presses take the zero-based page from 0 to 2, the last one of an accessory and one that
    // a heal item lacks.
    pressPage(*panel);
    pressPage(*panel);
    ASSERT_EQ(pageText(*panel), "3/3");
    panel->setItem(kHeal);
    EXPECT_TRUE(panel->isDirty()) << "a new item is only marked";
    panel->update(1.0f / 60.0f);
    EXPECT_EQ(pageText(*panel), "1/2") << "page 2 wraps to 0 in a range of two";
    // Moves to page index 1, which also exists for the field item, so the next change must leave
    // it alone.
    pressPage(*panel);
    panel->setItem(kField);
    panel->update(1.0f / 60.0f);
    EXPECT_EQ(pageText(*panel), "2/2") << "the page is kept where it fits";
}

TEST_F(ItemInfoPanelTest, TheEquipmentPageMarksEachPresentMemberAndHidesWithoutFlags) {
    std::unique_ptr<ItemInfo> panel = makePanel();
    const auto toEquipPage = [&panel](int32_t item) {
        panel->setItem(item);
        panel->update(1.0f / 60.0f);
        // The page count is current only after the update above. Testing it for 3 also ends the
        // loop for an item without an equipment page, where page 2 could never be reached.
        while (panel->getPage() != 2 && panel->getPageCount() == 3)
            pressPage(*panel);
    };
    toEquipPage(kWornBySome);
    UINode* equip = panel->getEquipPage().getEquipNode();
    ASSERT_NE(equip, nullptr);
    EXPECT_TRUE(equip->isVisible());
    UINode* list = UINode::findNode(equip, "list");
    ASSERT_NE(list, nullptr);
    const auto image = [list](int32_t entry, const char* which) {
        return static_cast<UIImage*>(UINode::findNode(list->getChild(entry), which));
    };
    // Entries 0..2 follow party slots 0..2: slots 0 and 2 may wear it.
    for (int32_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const bool allowed = n != 1;
        EXPECT_EQ(image(n, "on")->isVisible(), allowed);
        EXPECT_EQ(image(n, "off")->isVisible(), !allowed);
        EXPECT_EQ(image(n, allowed ? "on" : "off")->getImageIndex(), n) << "the shown mark is the slot's picture";
    }
    // Only three members have joined, so entries from 3 on have nobody to mark and show neither
    // picture, not even "off".
    EXPECT_FALSE(image(3, "on")->isVisible());
    EXPECT_FALSE(image(3, "off")->isVisible());
    EXPECT_FALSE(image(11, "on")->isVisible());

    toEquipPage(kUnwearable);
    // The page was kept from the previous item, so no press was needed. Being on page 2 shows that
    // the node is hidden because of the wear flags and not because another page is open.
    ASSERT_EQ(panel->getPage(), 2);
    EXPECT_FALSE(equip->isVisible()) << "nobody may wear it";
}

TEST_F(ItemInfoPanelTest, NoItemDrawsNothingAndAnInactivePanelOrAnotherModeTakesNoInput) {
    std::unique_ptr<ItemInfo> panel = makePanel();
    EXPECT_TRUE(panel->isShown()) << "made to show at once";
    EXPECT_EQ(panel->getItemId(), -1);
    panel->update(1.0f / 60.0f);
    // The mark stays set, so the refresh is still due when an item arrives.
    EXPECT_TRUE(panel->isDirty()) << "no item: the pages are not refreshed";
    EXPECT_TRUE(panel->render());
    EXPECT_EQ(panel->getScene().getRenderCount(), 0u);
    // True here although there is no item and nothing to turn.
    EXPECT_TRUE(pressPage(*panel));

    panel->setItem(kHeal);
    panel->update(1.0f / 60.0f);
    panel->setInputMode(0);
    EXPECT_TRUE(pressPage(*panel));
    EXPECT_EQ(pageText(*panel), "1/2") << "input is taken only in mode 1";
    panel->setInputMode(ItemInfo::kInputModePaging);
    panel->setActive(false);
    EXPECT_TRUE(pressPage(*panel));
    EXPECT_EQ(panel->getPage(), 0) << "an inactive panel ignores the button";
    // An item is set by now, so the count staying at 0 is due to the inactive state alone.
    // Switching the panel on again lets the next render through, giving 1.
    panel->render();
    EXPECT_EQ(panel->getScene().getRenderCount(), 0u);
    panel->setActive(true);
    panel->render();
    EXPECT_EQ(panel->getScene().getRenderCount(), 1u);

    // The table ends at id 19. The panel must cope with an unknown id by falling back to a single
    // page.
    panel->setItem(300);
    panel->update(1.0f / 60.0f);
    EXPECT_EQ(pageText(*panel), "1/1") << "an id past the table shows no lower page";
    EXPECT_TRUE(shownPages(*panel).empty());
}

TEST_F(ItemInfoPanelTest, WrappingBringsValuesOutsideTheRangeInFromTheOtherEnd) {
    struct Case {
        int32_t value, lo, hi, wrapped;
    };
    // Both bounds are inclusive, so the step is hi - lo + 1. For -4 in 0..2 the step is 3 and it
    // takes two of them, -4 to -1 to 2, so one correction isn't enough. With 3..3 the step is 1
    // and everything lands on 3; 9 in 5..8 goes back by 4 to 5.
    for (const Case& c : {Case{3, 0, 2, 0}, Case{4, 0, 2, 1}, Case{-1, 0, 2, 2}, Case{-4, 0, 2, 2}, Case{2, 0, 1, 0},
                          Case{1, 0, 2, 1}, Case{7, 3, 3, 3}, Case{9, 5, 8, 9 - 4}})
        EXPECT_EQ(ItemInfo::wrapIndex(c.value, c.lo, c.hi), c.wrapped) << c.value << " in " << c.lo << ".." << c.hi;
}

} // namespace item_info_panel_test
