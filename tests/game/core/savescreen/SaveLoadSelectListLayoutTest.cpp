// The save menu's choice list and window: rows shown only with an item behind them, input held
// back while the list animates, cursor animations on moves, scrolling, and closing after a
// cancel or a decision.
#include <string>

#include "../SmallModeTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "core/savescreen/SaveLoadSelectListLayout.h"
#include "core/savescreen/SaveLoadSelectWinLayout.h"
#include "core/savescreen/SaveMessageBalloon.h"
#include "core/savescreen/SaveScreenParts.h"
#include "data/text/TextDataXml.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

using namespace modetest;
using vxgl::scl::CAnimatorBase;

namespace {

constexpr float kListLayoutDt = 1.0f / 60.0f;

class SaveLoadSelectListTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        addLayout(SaveLoadSelectListLayout::kFrameLayout, {"Root_saveload_SL"}, {});
        addLayout(SaveLoadSelectListLayout::kRowLayout, {SaveLoadSelectListLayout::kRowTextPane},
                  {{"Tag_saveload_SL_in", 0, 6, {}},
                   {"Tag_saveload_SL_out", 0, 6, {}},
                   {"Tag_cursor_in", 0, 3, {}},
                   {"Tag_cursor_out", 0, 3, {}},
                   {"Tag_cursor_loop", 0, 10, {}}});
        addLayout(SaveLoadSelectWinLayout::kLayoutName, {"Root_saveload"},
                  {{"Tag_saveload_in", 0, 6, {}}, {"Tag_saveload_out", 0, 6, {}}});
    }
    void TearDown() override {
        TextDataXml::releaseInstance();
        SmallModeTest::TearDown();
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
};

TEST_F(SaveLoadSelectListTest, RowsShowOnlyTheirItemsAndInputWaitsForTheInAnimation) {
    SaveLoadSelectListLayout list;
    list.create();
    list.setItems({0x440005, 0x440006, 0x440010});
    for (int32_t slot = 0; slot < SaveLoadSelectListLayout::kRowCount; ++slot)
        EXPECT_EQ(list.isRowShown(slot), slot < 3) << slot;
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
