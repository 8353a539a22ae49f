// The demo set's data for the shared screens, read by the classes that use it: the caption scene
// with its caption list, the calendar scene with its image lists, and the system messages through
// their data-load entry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DataLoadTestSupport.h"
#include "DemoDataSet.h"
#include "DemoTables.h"
#include "core/dataload/DataLoadTable.h"
#include "core/dialog/MenuChoices.h"
#include "core/dialog/SystemMessage.h"
#include "core/eventmode/ClearSaveGameMode.h"
#include "core/savescreen/GameModeSaveLoad.h"
#include "core/savescreen/SaveSlotEntry.h"
#include "core/savescreen/StdSaveLoad.h"
#include "data/text/TextDataXml.h"
#include "data/text/TextTable.h"
#include "save/saveload/SaveDataManager.h"
#include "save/sections/UserDataDate.h"
#include "ui/overlays/CalendarHud.h"
#include "ui/overlays/CaptionGp.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/nodes/UIImage.h"
#include "ui/scene/UICommonStyleMgr.h"
#include "ui/scene/UIDataBase.h"
#include "ui/widgets/SimpleMenu.h"
#include "ui/widgets/SimpleMenuCtrl.h"
#include "ui/text/JText.h"
#include "ui/text/UIText.h"
#include "ui/widgets/UIMenu.h"

namespace {

class SharedScreenDataTest : public dataloadtest::DataLoadFileTest {
protected:
    void SetUp() override {
        DataLoadFileTest::SetUp();
        demodata::DemoDataSet set;
        demodata::writeShaderTables(set);
        demodata::writeCoreTables(set);
        demodata::writeTextTables(set);
        demodata::writeMenuScenes(set);
        demodata::writeSystemMessages(set);
        std::string error;
        ASSERT_TRUE(set.write(m_folder.string(), &error)) << error;
        ASSERT_TRUE(ambrix::mountArchive(5, "ROOT:/Data/PACK02_1.PAK"));
    }
    void TearDown() override {
        // The message table is made in this fixture's heaps: it goes with them.
        SystemMessage::releaseInstance();
        TextDataXml::releaseInstance();
        CalendarHud::destroyInstance();
        UserDataDate::resetToStartDate();
        DataLoadFileTest::TearDown();
    }
};

TEST_F(SharedScreenDataTest, TheCaptionAndCalendarScenesFindWhatTheyShow) {
    CaptionWheel caption(CaptionWheel::kMusicCaption);
    ASSERT_TRUE(caption.getScene().isLoaded());
    ASSERT_NE(caption.getCaption1(), nullptr);
    ASSERT_NE(caption.getCaption2(), nullptr);
    ASSERT_NE(caption.getFadeIn(), nullptr);
    ASSERT_NE(caption.getCaptionChange(), nullptr);
    EXPECT_EQ(caption.getCaption1()->getImageIndex(), CaptionWheel::kMusicCaption);
    EXPECT_GT(caption.getCaption1()->getWidth(), 0.0f) << "the caption's size comes from the list";
    EXPECT_EQ(caption.getCaption2()->getImageIndex(), -1);
    EXPECT_GT(caption.getFadeIn()->getDuration(), 0.0f);

    CalendarHud* hud = CalendarHud::getInstance();
    UINode* root = hud->getScene().getRoot();
    ASSERT_NE(root, nullptr);
    for (const char* path : {CalendarHud::kTimeViewNode, CalendarHud::kWeatherNode, CalendarHud::kGear1Node,
                             CalendarHud::kGear2Node})
        EXPECT_NE(root->findImage(path), nullptr) << path;
    EXPECT_NE(UINode::findNode(root, CalendarHud::kHandNode), nullptr);
    EXPECT_GT(root->findImage(CalendarHud::kWeatherNode)->getWidth(), 0.0f) << "the size comes from the list";
    hud->setWeatherImage(CalendarHud::kWeatherKinds - 1);
    EXPECT_EQ(root->findImage(CalendarHud::kWeatherNode)->getImageIndex(), CalendarHud::kWeatherKinds - 1);
}

TEST_F(SharedScreenDataTest, TheSystemMessagesLoadThroughTheirDataLoadEntry) {
    SystemMessage::installDataLoadEntry(true);
    ASSERT_TRUE(DataLoadTable::loadAll());
    const SystemMessage* table = SystemMessage::getInstance();
    ASSERT_EQ(table->getCount(), 17u);
    EXPECT_EQ(table->getEntry(0)->balloonMode, 3);
    EXPECT_EQ(table->getEntry(1)->balloonMode, 0);
    EXPECT_GE(table->getEntry(1)->character, 0);
    EXPECT_EQ(table->getEntry(2)->balloonMode, 9);
    EXPECT_EQ(table->getEntry(0)->textId, 4718614);
    // Messages 3 to 15 are rows without a text but the save point's two (5, a file that could not
    // be loaded; 9, the question before returning to the title), 16 the support equipment
    // screen's leave question.
    for (int32_t n = 3; n < 16; ++n) {
        const int32_t text = n == GameModeSaveLoad::kSystemMessageRejected ? TextTable::nameToId("STR_SYSTEM_MESSAGE_005")
                             : n == GameModeSaveLoad::kSystemMessageToTitle ? TextTable::nameToId("STR_SYSTEM_MESSAGE_009")
                                                                            : -1;
        EXPECT_EQ(table->getEntry(n)->textId, text) << n;
    }
    EXPECT_EQ(table->getEntry(16)->textId, TextTable::nameToId("STR_SYSTEM_MESSAGE_016"));
    EXPECT_EQ(table->getEntry(17), nullptr);
    SystemMessage::installDataLoadEntry(false);
}

} // namespace

// The shared selection list (the yes/no answers, the save point's and the file screen's lists)
// shows where its cursor is: the cursor's mark beside the cursor row, in its own colour while the
// list takes input and dimmed while it does not, and the row's text in the cursor's colour.
TEST_F(SharedScreenDataTest, TheSharedListsCursorMarksItsRowAndDimsWithoutInput) {
    UICommonStyleMgr styles;
    styles.loadAll();
    SimpleMenuCtrl ctrl(SimpleMenuCtrl::PLACE_BALLOON);
    ctrl.setItems(std::vector<std::string>{"Yes", "No"}, -1, true);
    ctrl.update(1.0f / 60.0f);
    ASSERT_NE(ctrl.getMenu(), nullptr);
    UIMenu* menu = ctrl.getMenu()->getMenu();
    ASSERT_NE(menu, nullptr);
    const UI_MENU_CREATE_DATA& data = menu->getCreateData();
    EXPECT_FALSE(data.fonts[UI_MENU_FONT_SELECTED].color == data.fonts[UI_MENU_FONT_NORMAL].color)
        << "the cursor row's text stands out from the others";
    UINode* cursor = UINode::findNode(menu, UIMenu::kCursorName);
    UINode* active = UINode::findNode(menu, UIMenu::kCursorActiveName);
    UINode* inactive = UINode::findNode(menu, "__uimenu_cursor_inactive");
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(active, nullptr);
    ASSERT_NE(inactive, nullptr);
    for (UINode* look : {active, inactive}) {
        UIImage* mark = look->findImage("mark");
        ASSERT_NE(mark, nullptr) << "the cursor has a mark to show";
        EXPECT_GT(mark->getWidth(), 0.0f);
        EXPECT_LT(mark->getPosition().getX(), 0.0f) << "beside the row, not over its text";
    }
    EXPECT_GT(active->findImage("mark")->getColor().a, inactive->findImage("mark")->getColor().a);
    EXPECT_TRUE(cursor->isVisible());
    EXPECT_TRUE(active->isVisible());
    EXPECT_FALSE(inactive->isVisible());
    EXPECT_EQ(cursor->getPosition().getY(), 0.0f);
    ctrl.setCursor(1);
    ctrl.update(1.0f / 60.0f);
    EXPECT_EQ(cursor->getPosition().getY(), menu->getItemHeight()) << "the mark follows the cursor row";
    ctrl.setEnabled(false);
    ctrl.update(1.0f / 60.0f);
    EXPECT_FALSE(active->isVisible());
    EXPECT_TRUE(inactive->isVisible());
}

// The music selection's lines stand inside their rows' bands: each line format's name past the
// band's cursor edge and with its whole line (the font's size) inside the band, as much room above
// as below. At the row's corner the capitals touched the band's top edge and the first letter
// stood on the cursor's edge.
TEST_F(SharedScreenDataTest, TheMusicSelectionsNamesStandInsideTheirRowsBands) {
    UIDataBase rows;
    ASSERT_TRUE(rows.load("Saves/ui/_menu_templates/uil_mt_default.xml"));
    const UIImage* band = rows.getRoot()->findImage("models/__uimenu_def_add_base_item");
    const UIImage* edge = rows.getRoot()->findImage("__uimenu_cursor/__uimenu_cursor_active/edge");
    ASSERT_NE(band, nullptr);
    ASSERT_NE(edge, nullptr);
    UIDataBase screen;
    ASSERT_TRUE(screen.load("Saves/ui/q26_system/uil_q26_system_bgmselect.xml"));
    for (const char* path : {"formats/line_format01/category_text", "formats/line_format02/source_text",
                             "formats/line_format03/music_text"}) {
        SCOPED_TRACE(path);
        UINode* node = UINode::findNode(screen.getRoot(), path);
        ASSERT_NE(node, nullptr);
        UIText* text = node->asText();
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->getJText(), nullptr);
        const float x = node->getPosition().getX(), top = node->getPosition().getY();
        const float bottom = top + text->getJText()->getFontSize();
        EXPECT_GT(x, edge->getWidth()) << "the name stands on the cursor's edge";
        EXPECT_GT(top, 0.0f) << "the capitals touch the band's top";
        EXPECT_LE(bottom, band->getHeight()) << "the line runs out of the band";
        EXPECT_LE(std::abs(top - (band->getHeight() - bottom)), 2.0f) << "the line is not in the band's middle";
    }
}

// Every question the save screens and the clear save ask, and the answers under it, has words:
// a missing text leaves an empty window with nothing to answer. So has every row of the save
// point's menu (its return to the title included) and every label of a slot's detail.
TEST_F(SharedScreenDataTest, TheSaveScreensQuestionsAndAnswersHaveTheirTexts) {
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    for (const int32_t id : {StdSaveLoad::kTextConfirmSave, StdSaveLoad::kTextConfirmLoad, StdSaveLoad::kTextNoSaveData,
                             ClearSaveGameMode::kAskSave, ClearSaveGameMode::kAskSure,
                             ClearSaveGameMode::kAskAfterLeaving, kTextChoiceYes, kTextChoiceNo,
                             GameModeSaveLoad::kTextSave, GameModeSaveLoad::kTextLoad,
                             GameModeSaveLoad::kTextSaveClearData, GameModeSaveLoad::kTextReturnToTitle,
                             SaveSlotEntry::kTextPlayTime, SaveSlotEntry::kTextClearData, kNoChapterTextId,
                             TextTable::nameToId("STR_SYSTEM_MESSAGE_005"), TextTable::nameToId("STR_SYSTEM_MESSAGE_009")})
        EXPECT_STRNE(TextTable::getText(id), "") << std::hex << id;
}
