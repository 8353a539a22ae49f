// The save menu's choice list and window: rows placed one under another in the frame and shown
// only with an item behind them, input held back while the list animates, cursor animations on
// moves, scrolling, and closing after a cancel or a decision.
#include <string>

#include "../SmallModeTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "core/savescreen/SaveLoadSelectListLayout.h"
#include "data/text/PadConStrID.h"
#include "core/savescreen/SaveLoadSelectWinLayout.h"
#include "core/savescreen/SaveMessageBalloon.h"
#include "core/savescreen/SaveScreenParts.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextDataXml.h"
#include "ui/widgets/UIMenu.h"
#include "LayoutDrawingSupport.h"
#include "LayoutFromDescription.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "core/CoreProbe.h"

using namespace modetest;
using vxgl::scl::CAnimatorBase;

namespace {

constexpr float kListLayoutDt = 1.0f / 60.0f;
// The fixture's rows: five of this height fill the frame.
constexpr int16_t kRowWidth = 400;
constexpr int16_t kRowHeight = 60;

class SaveLoadSelectListTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        // Lists make their views on the layout system's drawing.
        ASSERT_TRUE(drawing.setUp());
        startInput();
        // The frame and the row as a list wants them: roots of a size, anchored at their top-left
        // corners, the frame somewhere off the screen's middle.
        layoutfile::LayoutDescription frame;
        frame.panes = {{"Root_saveload_SL", 0, false, kRowWidth, 5 * kRowHeight, 0, 1, {}, -200.0f, 150.0f}};
        layoutfile::cacheLayoutDescription(SaveLoadSelectListLayout::kFrameLayout, frame);
        layoutfile::LayoutDescription row;
        row.panes = {{"Root_saveload_VL", 0, false, kRowWidth, kRowHeight, 0},
                     {SaveLoadSelectListLayout::kRowTextPane, 2, false, 300, 40, 0x11, 1, {}, 200.0f, -30.0f}};
        row.animationTags = {{"Tag_saveload_SL_in", 0, 6, {}},
                             {"Tag_saveload_SL_out", 0, 6, {}},
                             {"Tag_cursor_in", 0, 3, {}},
                             {"Tag_cursor_out", 0, 3, {}},
                             {"Tag_cursor_loop", 0, 10, {}}};
        layoutfile::cacheLayoutDescription(SaveLoadSelectListLayout::kRowLayout, row);
        addLayout(SaveLoadSelectWinLayout::kLayoutName, {"Root_saveload"},
                  {{"Tag_saveload_in", 0, 6, {}}, {"Tag_saveload_out", 0, 6, {}}});
    }
    void TearDown() override {
        TextDataXml::releaseInstance();
        SmallModeTest::TearDown();
        drawing.tearDown();
    }
    int32_t step(SaveLoadSelectListLayout& list, std::initializer_list<const char*> keys = {}) {
        holdKeys(keys);
        const int32_t result = list.updateInput(kListLayoutDt);
        list.update(kListLayoutDt);
        return result;
    }
    void runToIdle(SaveLoadSelectListLayout& list) {
        for (int i = 0; i < 60 && list.getMode() != SaveLoadSelectListLayout::MODE_IDLE; ++i)
            step(list);
        ASSERT_EQ(list.getMode(), SaveLoadSelectListLayout::MODE_IDLE);
    }
    static bool playing(SaveLoadSelectListLayout& list, int32_t animation, int32_t slot) {
        const CAnimatorBase* animator = list.getAnimator(animation, slot);
        return animator != nullptr && animator->isPlaying();
    }

    testsupport::LayoutDrawing drawing;
};

// The world place of a row's root after the list's update.
vxgl::scl::S_FLOAT_VECTOR4 rowPlace(const SaveLoadSelectListLayout& list, int32_t row) {
    const ambrix::AXLayout* layout = list.getRowLayout(row);
    const vxgl::scl::CPaneBase* root = layout != nullptr ? layout->getPane(0) : nullptr;
    vxgl::scl::S_FLOAT_VECTOR4 place{};
    if (root != nullptr) {
        place.x = root->getWorldMatrix()->at(3, 0);
        place.y = root->getWorldMatrix()->at(3, 1);
    }
    return place;
}

TEST_F(SaveLoadSelectListTest, RowsStandOneUnderAnotherInTheFrame) {
    SaveLoadSelectListLayout list;
    list.create();
    list.setItems({1, 2, 3, 4, 5, 6, 7});
    list.update(kListLayoutDt);
    ASSERT_NE(list.getList(), nullptr);
    // Five rows show and a sixth waits below the frame for the scroll.
    EXPECT_EQ(list.getList()->getSlotCount(), 6);
    for (int32_t row = 0; row < 5; ++row) {
        ASSERT_NE(list.getRowLayout(row), nullptr) << row;
        EXPECT_TRUE(CoreProbe::isRowShown(list, row)) << row;
        const vxgl::scl::S_FLOAT_VECTOR4 place = rowPlace(list, row);
        EXPECT_FLOAT_EQ(place.x, -200.0f) << row;
        EXPECT_FLOAT_EQ(place.y, 150.0f - float(kRowHeight * row)) << row;
        const vxgl::scl::CPaneBase* text = list.getRowLayout(row)->findPane(SaveLoadSelectListLayout::kRowTextPane);
        ASSERT_NE(text, nullptr);
        EXPECT_FLOAT_EQ(text->getWorldMatrix()->at(3, 1), 150.0f - float(kRowHeight * row) - 30.0f) << row;
    }
    EXPECT_FALSE(CoreProbe::isRowShown(list, 5)) << "the spare row stays hidden";
    list.setItems({1, 2});
    list.update(kListLayoutDt);
    for (int32_t row = 0; row < 6; ++row)
        EXPECT_EQ(CoreProbe::isRowShown(list, row), row < 2) << row;
}

TEST_F(SaveLoadSelectListTest, AScrollTakesTheCursorOutWhereTheOldRowWent) {
    SaveLoadSelectListLayout list;
    list.create();
    list.setItems({1, 2, 3, 4, 5, 6, 7});
    runToIdle(list);
    const auto press = [&](const char* key, int times) {
        for (int i = 0; i < times; ++i) {
            step(list, {key});
            step(list);
        }
    };
    // Down past the fifth row: the list scrolls by one and the old cursor's row layout moves up
    // with its item; a jump to an index above 4 leaves its cursor-out at its end at once.
    press("DOWN_ARROW", 4);
    ASSERT_EQ(list.getTopIndex(), 0);
    const ambrix::AXLayout* oldCursor = list.getRowLayout(4);
    EXPECT_EQ(step(list, {"DOWN_ARROW"}), 2);
    ASSERT_EQ(list.getTopIndex(), 1);
    EXPECT_EQ(list.getList()->getItemIndex(0), 1);
    EXPECT_EQ(list.getRowLayout(3), oldCursor);
    const CAnimatorBase* oldOut = list.getAnimator(SaveLoadSelectListLayout::ANIM_CURSOR_OUT, 3);
    ASSERT_NE(oldOut, nullptr);
    EXPECT_FLOAT_EQ(oldOut->getCurrentFrame(), oldOut->getEndFrame());
    EXPECT_TRUE(playing(list, SaveLoadSelectListLayout::ANIM_CURSOR_IN, 4));
    list.update(kListLayoutDt);
    for (int32_t row = 0; row < 5; ++row)
        EXPECT_FLOAT_EQ(rowPlace(list, row).y, 150.0f - float(kRowHeight * row)) << row;

    // Up past the first row (a short move): the old row, now the second, plays its cursor-out.
    step(list);
    press("DOWN_ARROW", 1);
    press("UP_ARROW", 4);
    ASSERT_EQ(list.getCursor(), 2);
    ASSERT_EQ(list.getTopIndex(), 2);
    oldCursor = list.getRowLayout(0);
    EXPECT_EQ(step(list, {"UP_ARROW"}), 2);
    ASSERT_EQ(list.getTopIndex(), 1);
    EXPECT_EQ(list.getRowLayout(1), oldCursor);
    EXPECT_TRUE(playing(list, SaveLoadSelectListLayout::ANIM_CURSOR_OUT, 1));
    EXPECT_TRUE(playing(list, SaveLoadSelectListLayout::ANIM_CURSOR_IN, 0));
    EXPECT_FALSE(playing(list, SaveLoadSelectListLayout::ANIM_CURSOR_OUT, 0));
}

TEST_F(SaveLoadSelectListTest, RowsShowOnlyTheirItemsAndInputWaitsForTheInAnimation) {
    SaveLoadSelectListLayout list;
    list.create();
    list.setItems({0x440005, 0x440006, 0x440010});
    for (int32_t slot = 0; slot < SaveLoadSelectListLayout::kRowCount; ++slot)
        EXPECT_EQ(CoreProbe::isRowShown(list, slot), slot < 3) << slot;
    EXPECT_EQ(list.getSelectedId(), 0x440005);
    list.update(kListLayoutDt);
    EXPECT_TRUE(playing(list, SaveLoadSelectListLayout::ANIM_IN, 4));
    EXPECT_TRUE(playing(list, SaveLoadSelectListLayout::ANIM_CURSOR_IN, 0));
    EXPECT_EQ(step(list, {"DOWN_ARROW"}), -1) << "no input while the rows come in";
    step(list);
    runToIdle(list);
    for (int i = 0; i < 10; ++i)
        step(list);
    EXPECT_TRUE(playing(list, SaveLoadSelectListLayout::ANIM_CURSOR_LOOP, 0));

    EXPECT_EQ(step(list, {"DOWN_ARROW"}), 2);
    EXPECT_EQ(list.getCursor(), 1);
    EXPECT_EQ(list.getSelectedId(), 0x440006);
    EXPECT_FALSE(playing(list, SaveLoadSelectListLayout::ANIM_CURSOR_LOOP, 0));
    EXPECT_TRUE(playing(list, SaveLoadSelectListLayout::ANIM_CURSOR_OUT, 0));
    EXPECT_TRUE(playing(list, SaveLoadSelectListLayout::ANIM_CURSOR_IN, 1));
    step(list);
    EXPECT_EQ(step(list, {"ENTER"}), 0);
    list.closeAfterDecision();
    for (int i = 0; i < 60 && !list.isClosed(); ++i)
        step(list);
    EXPECT_TRUE(list.isClosed());
}

TEST_F(SaveLoadSelectListTest, LongListsScrollAndCancelClosesTheList) {
    SaveLoadSelectListLayout list;
    list.create();
    list.setItems({1, 2, 3, 4, 5, 6, 7});
    runToIdle(list);
    for (int press = 0; press < 6; ++press) {
        step(list, {"DOWN_ARROW"});
        step(list);
    }
    EXPECT_EQ(list.getCursor(), 6);
    EXPECT_EQ(list.getTopIndex(), 2);
    EXPECT_EQ(list.getSelectedId(), 7);
    EXPECT_EQ(step(list, {"ESC"}), 1);
    EXPECT_TRUE(list.isClosing());
    EXPECT_EQ(step(list, {"DOWN_ARROW"}), -1) << "a closing list takes no input";
    for (int i = 0; i < 60 && !list.isClosed(); ++i)
        step(list);
    EXPECT_TRUE(list.isClosed());
    EXPECT_EQ(list.getMode(), SaveLoadSelectListLayout::MODE_CLOSING_CANCELLED);
}

// Disabled while its owner asks a question or runs the file screen, the list takes none of the
// keys meant for them: a cancel there must not close the menu, a move must not shift its cursor.
TEST_F(SaveLoadSelectListTest, ADisabledListTakesNoKeysAndDropsTheDecideCaption) {
    SaveLoadSelectListLayout list;
    list.create();
    list.setItems({1, 2, 3});
    runToIdle(list);
    list.setCursorEnabled(false);
    EXPECT_FALSE(list.getPad()->hasOption(ambrix::AXPadController::kOptionDecide));
    for (const char* key : {"DOWN_ARROW", "ESC", "ENTER"}) {
        EXPECT_EQ(step(list, {key}), -1) << key;
        step(list);
    }
    EXPECT_EQ(list.getCursor(), 0);
    EXPECT_FALSE(list.isClosing());
    list.setCursorEnabled(true);
    EXPECT_TRUE(list.getPad()->hasOption(ambrix::AXPadController::kOptionDecide));
    EXPECT_EQ(step(list, {"DOWN_ARROW"}), 2);
    EXPECT_EQ(list.getCursor(), 1);
}

namespace {
// The caption slot of a pad option.
struct CaptionSlot : PadConStrID {
    static int of(int option) { return tagSlot(option); }
};
} // namespace

// The save menu's buttons read as every other menu's do: decide "Decide", back "Back".
TEST_F(SaveLoadSelectListTest, TheDecideAndBackButtonsCarryTheirOwnCaptions) {
    SaveLoadSelectListLayout list;
    list.create();
    list.setItems({1, 2, 3});
    runToIdle(list);
    EXPECT_EQ(list.getPad()->getSlotTextId(CaptionSlot::of(ambrix::AXPadController::kOptionDecide)),
              UIMenu::kDecideCaptionId);
    EXPECT_EQ(list.getPad()->getSlotTextId(CaptionSlot::of(ambrix::AXPadController::kOptionCancel)),
              UIMenu::kCancelCaptionId);
}

TEST_F(SaveLoadSelectListTest, WindowOpensAndCloses) {
    SaveLoadSelectWinLayout window;
    window.create();
    window.update(kListLayoutDt);
    EXPECT_TRUE(window.isOpen());
    for (int i = 0; i < 30 && window.getMode() != SaveLoadSelectWinLayout::MODE_IDLE; ++i)
        window.update(kListLayoutDt);
    EXPECT_EQ(window.getMode(), SaveLoadSelectWinLayout::MODE_IDLE);
    window.close();
    window.update(kListLayoutDt);
    EXPECT_FALSE(window.isClosed());
    for (int i = 0; i < 30 && !window.isClosed(); ++i)
        window.update(kListLayoutDt);
    EXPECT_TRUE(window.isClosed());
    window.open();
    window.update(kListLayoutDt);
    EXPECT_FALSE(window.isClosed());
}

TEST_F(SaveLoadSelectListTest, TheSelectScreenGetsTheseParts) {
    installSaveScreenParts();
    const SaveLoadMenuFactory& factory = getSaveLoadMenuFactory();
    SaveLoadSelectWin* window = factory.createWindow();
    SaveLoadSelectList* list = factory.createList();
    SaveLoadMessage* message = factory.createMessage();
    EXPECT_NE(dynamic_cast<SaveLoadSelectWinLayout*>(window), nullptr);
    EXPECT_NE(dynamic_cast<SaveLoadSelectListLayout*>(list), nullptr);
    EXPECT_NE(dynamic_cast<SaveMessageBalloon*>(message), nullptr);
    // Driven through the parts' interface: the list reports a cancel once its rows are in.
    list->start();
    list->setEntries({0x440005, 0x440006});
    for (int i = 0; i < 20; ++i) {
        holdKeys({});
        list->animate(kListLayoutDt);
        list->update(kListLayoutDt);
    }
    holdKeys({"ESC"});
    list->animate(kListLayoutDt);
    list->update(kListLayoutDt);
    EXPECT_EQ(list->getResult(), SaveLoadSelectList::kResultCancelled);
    destroyGameObject(message);
    destroyGameObject(list);
    destroyGameObject(window);
    setSaveLoadMenuFactory(SaveLoadMenuFactory());
}

} // namespace
