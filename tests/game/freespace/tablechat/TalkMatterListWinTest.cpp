// The talk-topic picker: the list's scroll bar and rows for seven and for three topics, topics
// marked read when the cursor rests on them, blocked topics that cannot be decided, a decision
// that marks the topic used and finishes after the out animations, the grey form of long names,
// and the header window's accent loop, texts and closing.
#include <gtest/gtest.h>

#include <memory>

#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "TableChatTestSupport.h"
#include "ambrix/layout/AXLayoutList.h"
#include "freespace/talktopic/TalkMatterListWin.h"
#include "freespace/talktopic/TalkMatterWin.h"
#include "screenlayout/AnimatorBase.h"

namespace {

using freespace::TalkMatterListWin;
using freespace::TalkMatterWin;

// The list's rows are copies a list view makes, which needs the layout system's drawing and so a
// graphics device.
class TalkMatterListWinTest : public tablechattest::TableChatTest {
protected:
    void SetUp() override {
        TableChatTest::SetUp();
        platform::gpu::resetDisplayControls();
        // This has to follow the reset, which puts the display controls back to their defaults.
        // The controls are shared, so the teardown resets them as well.
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_gpuAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
        layouts->initialize(nullptr, "ROOT:/layout/", ambrix::AXLayoutSystem::kCommonSheetName, nullptr);
        ASSERT_TRUE(layouts->setupDrawing(m_device, nullptr));
        // Made last, once the layout system can draw, and held by pointer so that the teardown can
        // drop it before that system goes.
        header = std::make_unique<TalkMatterWin>();
    }
    void TearDown() override {
        // The list is a plain member and would otherwise outlive the layout system and the device,
        // so its contents are destroyed by hand first.
        list.destroy();
        header.reset();
        // The layout system's drawing goes before the device, and the device before the heaps.
        ambrix::AXLayoutSystem::destroyInstance();
        // The teardown also runs when an assertion stopped the set-up, and then there may be no
        // device.
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        TableChatTest::TearDown();
    }
    // Topics 0..count-1, each in the given state (new unless told).
    void loadTopics(int32_t count, std::initializer_list<std::pair<int32_t, int32_t>> states = {}) {
        std::vector<TalkMatterSpec> topics;
        for (int32_t t = 0; t < count; ++t) {
            topics.push_back(topic(t));
            UserDataSNS::setTalkMatterStatus(t, TalkMatterStatus::kNew);
        }
        // Applied after the loop above, so a state given by the caller replaces the default of
        // new.
        for (const auto& [t, s] : states)
            UserDataSNS::setTalkMatterStatus(t, s);
        loadTables(topics);
    }
    void build() {
        // The header comes first because the list's scroll bar uses two of its panes. The bar is
        // attached last, when the list already knows how many topics it has.
        header->initialize();
        list.init();
        list.build();
        list.attachScrollBar(header->getScrollBasePane(), header->getScrollSliderPane());
    }
    void frame(std::initializer_list<const char*> keys = {}) {
        // With no keys given this releases whatever was held, which is how press() gets its second
        // frame, and a later press of the same key counts as a new one.
        hold(keys);
        ambrix::updateInput();
        list.input(phonetest::kFrame);
        list.animate(phonetest::kFrame);
        header->update(phonetest::kFrame);
    }
    void press(const char* key) {
        frame({key});
        frame();
    }
    bool choosing() {
        // Bounded at 240 frames, so a picker that never starts choosing fails the test instead of
        // hanging it.
        for (int i = 0; i < 240 && list.getMode() != TalkMatterListWin::kChoosing; ++i)
            frame();
        return list.getMode() == TalkMatterListWin::kChoosing;
    }
    static int32_t stateOf(int32_t t) { return UserDataSNS::getTalkMatterStatus(t); }

    dx11test::CountingAllocator m_gpuAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<TalkMatterWin> header;
    TalkMatterListWin list;
};

TEST_F(TalkMatterListWinTest, SevenTopicsShowTheBarAndScrollFiveRowsMarkingEachRestedOnRead) {
    loadTopics(7);
    build();
    ASSERT_NE(list.getList(), nullptr);
    ASSERT_EQ(list.getTopics().size(), 7u);
    EXPECT_TRUE(visible(header->getScrollBasePane()));
    EXPECT_TRUE(visible(header->getScrollSliderPane()));
    EXPECT_EQ(list.getList()->getVisibleRowCount(), 5);
    EXPECT_EQ(stateOf(0), TalkMatterStatus::kRead) << "the first row is selected at once";
    EXPECT_EQ(stateOf(1), TalkMatterStatus::kNew);
    ASSERT_TRUE(choosing());
    // Rows 0 to 4 are visible at first. Four presses reach row 4 without scrolling, and the fifth
    // moves to topic 5 and the top row from 0 to 1.
    for (int i = 0; i < 5; ++i)
        press(kDown);
    EXPECT_EQ(list.getSelectedItem(), 5);
    EXPECT_EQ(list.getList()->getTopIndex(), 1u) << "the sixth topic scrolled the list";
    for (int32_t t = 0; t <= 5; ++t)
        EXPECT_EQ(stateOf(t), TalkMatterStatus::kRead) << t;
    EXPECT_EQ(stateOf(6), TalkMatterStatus::kNew);
    // The rows were written again from the new top: the top row shows topic 1, read.
    ambrix::AXLayout* topRow = list.getRowLayout(0);
    ASSERT_NE(topRow, nullptr);
    EXPECT_FALSE(visible(topRow->findPane("17_text_new")));
}

TEST_F(TalkMatterListWinTest, ThreeTopicsHideTheBarAndTheRowsWithoutATopic) {
    loadTopics(3);
    build();
    ASSERT_NE(list.getList(), nullptr);
    EXPECT_FALSE(visible(header->getScrollBasePane()));
    EXPECT_FALSE(visible(header->getScrollSliderPane()));
    // At least four slots are needed, so that the loop below meets a row that has no topic.
    ASSERT_GE(list.getList()->getSlotCount(), 4);
    for (int32_t row = 0; row < list.getList()->getSlotCount(); ++row)
        EXPECT_EQ(visible(list.getRowLayout(row)->getPane(0)), row < 3) << row;
}

TEST_F(TalkMatterListWinTest, ABlockedTopicCannotBeDecidedAndADecidedOneIsUsedAfterTheOutAnimations) {
    loadTopics(2, {{0, TalkMatterStatus::kNewBlocked}});
    build();
    // Being read and being blocked are kept together in one state: reading changes the first and
    // leaves the block in place. The change comes from build() alone, before any frame has run.
    EXPECT_EQ(stateOf(0), TalkMatterStatus::kReadBlocked) << "resting on a blocked new topic reads it too";
    EXPECT_FALSE(list.getPad()->isCellDecidable(0, 0));
    ASSERT_TRUE(choosing());
    press(kDecide);
    EXPECT_FALSE(list.isDecided());
    EXPECT_EQ(list.getMode(), TalkMatterListWin::kChoosing);

    press(kDown);
    ASSERT_EQ(list.getSelectedItem(), 1);
    press(kDecide);
    EXPECT_TRUE(list.isDecided());
    // The topic becomes used at the decision itself, while isFinished() waits for the animations,
    // so a caller must not take the one for the other.
    EXPECT_EQ(stateOf(1), TalkMatterStatus::kUsed);
    EXPECT_TRUE(list.isAnimating()) << "the rows' out animations";
    EXPECT_FALSE(list.isFinished());
    for (int i = 0; i < 240 && !list.isFinished(); ++i)
        frame();
    EXPECT_TRUE(list.isFinished());
    EXPECT_EQ(list.getSelectedTopic()->topic, 1);
}

TEST_F(TalkMatterListWinTest, NoTopicsLeaveOnlyCancel) {
    loadTopics(0);
    build();
    // The selected topic is null for an empty list, so it has to be checked before use.
    EXPECT_EQ(list.getSelectedTopic(), nullptr);
    EXPECT_FALSE(list.getPad()->hasOption(ambrix::AXPadController::kOptionDecide));
    ASSERT_TRUE(choosing());
    press(kCancel);
    EXPECT_TRUE(list.isCancelled());
    for (int i = 0; i < 240 && !list.isFinished(); ++i)
        frame();
    EXPECT_TRUE(list.isFinished());
}

TEST(TalkMatterListWinGreyName, LongNamesAreCutOnACharacterBoundaryToFitTheGreyForm) {
    const std::string e = "\xC3\xA9";        // two bytes
    const std::string kana = "\xE3\x81\x82"; // three bytes
    struct Case {
        std::string name;
        size_t kept;
    };
    // The two colour tags take 6 bytes each, so 243 bytes of name make 255. A name of 242 letters
    // and a two-byte character has 244 bytes; cutting at 243 would split that character, so 242
    // are kept. With 240 letters and a three-byte character exactly 243 fit, and only the last
    // letter goes.
    const std::vector<Case> cases = {
        {"topic", 5},
        {std::string(243, 'a'), 243},
        {std::string(244, 'a'), 243},
        {std::string(242, 'a') + e, 242},
        {std::string(241, 'a') + kana, 241},
        {std::string(240, 'a') + kana + "b", 243},
        {"", 0},
    };
    for (const Case& c : cases) {
        const std::string grey = TalkMatterListWin::greyName(c.name.c_str());
        EXPECT_EQ(grey, "<CLGY>" + c.name.substr(0, c.kept) + "<CLNR>") << c.name.size();
        // Below 256 there is still room for the terminating zero in a buffer of 256 bytes.
        EXPECT_LT(grey.size(), 256u);
    }
}

class TalkMatterWinTest : public tablechattest::TableChatTest {
protected:
    void TearDown() override {
        // The header is a member and is destroyed only after this method, so its layout is
        // released here, before the base fixture takes down what lies under it.
        header.getLayout().release();
        TableChatTest::TearDown();
    }
    void frame() { header.update(phonetest::kFrame); }
    vxgl::scl::CAnimatorBase* animator(const char* name) { return header.getLayout().findAnimator(name); }
    TalkMatterWin header;
};

TEST_F(TalkMatterWinTest, TheAccentLoopStartsOnlyAfterTheInAnimation) {
    loadTables();
    header.initialize();
    frame();
    EXPECT_TRUE(header.isShown());
    EXPECT_FALSE(header.isAccentStarted()) << "the open of mode 0 stopped the loop the same update started";
    EXPECT_FALSE(animator("talk_acc")->isPlaying());
    EXPECT_TRUE(animator("talk_in")->isPlaying());
    for (int i = 0; i < 60 && animator("talk_in")->isPlaying(); ++i)
        frame();
    // The loop above ends when the in animation stops; the accent is checked after one more
    // update, which is the one that sees the stop.
    frame();
    EXPECT_TRUE(header.isAccentStarted());
    EXPECT_TRUE(animator("talk_acc")->isPlaying());
    EXPECT_EQ(header.getMode(), TalkMatterWin::kShown);
}

TEST_F(TalkMatterWinTest, ATopicWithoutAChatTableShowsNoNameOrIconAndClosingTwiceEndsOnce) {
    // Chat list 6 ties topic 1 to table chat 2, while topic 0 is left without a list. The icon
    // number must be set before the tables are loaded from this data.
    addList(6, 2, {{130, 1, -1, tablechattest::kEnd}}, 1);
    set.groups[2].iconNo = "4";
    loadTables({topic(0), topic(1)});
    header.initialize();
    frame();
    const TalkMatterRecord* withTable = TalkMatterTable::getInstance()->findByTopic(1);
    const TalkMatterRecord* without = TalkMatterTable::getInstance()->findByTopic(0);
    // The topic with a table goes first, so the icon is really shown and the second call has
    // something to hide.
    header.setTopic(withTable);
    EXPECT_TRUE(visible(header.getLayout().findPane("tex_char_icon00")));
    header.setTopic(without);
    EXPECT_FALSE(visible(header.getLayout().findPane("tex_char_icon00")));

    header.close();
    EXPECT_TRUE(animator("talk_out")->isPlaying());
    // Two frames move the out animation past its start. If the second close() started it again,
    // the frame number would fall back and the comparison would fail.
    frame();
    frame();
    const float frameBefore = animator("talk_out")->getCurrentFrame();
    EXPECT_GT(frameBefore, animator("talk_out")->getStartFrame());
    header.close();
    EXPECT_EQ(animator("talk_out")->getCurrentFrame(), frameBefore) << "the second close does nothing";
    EXPECT_FALSE(header.isFinished());
    for (int i = 0; i < 60 && animator("talk_out")->isPlaying(); ++i) {
        EXPECT_FALSE(header.isFinished());
        frame();
    }
    // The header reports the end one update after the animation has stopped.
    frame();
    EXPECT_TRUE(header.isFinished());
}

} // namespace
