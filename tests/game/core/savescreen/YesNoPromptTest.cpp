// The yes/no prompt on scripted presses: it opens on the second choice, so an immediate decide
// and a cancel both answer "not the first choice"; moving up and deciding takes the first; the
// answers come from choice group 0 (the text table's yes and no without a choice file); the
// question's "<CR>" markers become line feeds and it stands at the prompt's place; update
// without a prompt changes nothing.
#include <gtest/gtest.h>

#include "EventFileWriter.h"
#include "ambrix/core/GraphicsSettings.h"
#include "../MenuFilesSupport.h"
#include "../SmallModeTestSupport.h"
#include "core/savescreen/SaveMessageBalloon.h"
#include "core/savescreen/YesNoPrompt.h"
#include "event/BalloonSelectData.h"
#include "ui/widgets/SimpleMenuCtrl.h"

using namespace modetest;

namespace {

constexpr float kPromptDt = 1.0f / 60.0f;

class YesNoPromptTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        ASSERT_TRUE(ambrix::createPathAliasTable());
        m_menuFiles.install();
    }
    void TearDown() override {
        YesNoPrompt::close();
        BalloonSelectData::release();
        ambrix::destroyPathAliasTable();
        SmallModeTest::TearDown();
    }
    // One frame with exactly the named keys held; true when the prompt finished in it.
    bool frame(std::initializer_list<const char*> keys = {}) {
        holdKeys(keys);
        const bool finished = YesNoPrompt::update(kPromptDt);
        YesNoPrompt::render();
        return finished;
    }
    // Presses the keys in turn (a released frame between presses); true when the prompt finished
    // within a few frames after the last.
    bool press(std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            if (frame({key}))
                return true;
            if (frame())
                return true;
        }
        for (int i = 0; i < 10; ++i)
            if (frame())
                return true;
        return false;
    }

    MenuFiles m_menuFiles;
};

TEST_F(YesNoPromptTest, OnlyMovingUpAndDecidingTakesTheFirstChoice) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> keys;
        bool first;
    };
    const Case cases[] = {
        {"decide at once: the second item", {"ENTER"}, false},
        {"cancel", {"ESC"}, false},
        {"up, then decide", {"UP_ARROW", "ENTER"}, true},
        {"up, then cancel", {"UP_ARROW", "ESC"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YesNoPrompt::show("Save?", 0);
        ASSERT_TRUE(YesNoPrompt::isActive());
        ASSERT_NE(YesNoPrompt::getMenu(), nullptr);
        EXPECT_EQ(YesNoPrompt::getMenu()->getCursor(), 1) << "opens on the second item";
        EXPECT_FALSE(frame()) << "undecided";
        EXPECT_TRUE(press(c.keys));
        EXPECT_EQ(YesNoPrompt::isFirstChoice(), c.first);
        EXPECT_FALSE(YesNoPrompt::isActive());
        EXPECT_EQ(YesNoPrompt::getMenu(), nullptr) << "the parts go when it finishes";
        EXPECT_EQ(YesNoPrompt::getMessage(), nullptr);
    }
}

TEST_F(YesNoPromptTest, UpdateWithoutAPromptAnswersFinishedAndKeepsTheAnswer) {
    YesNoPrompt::show("Sure?", 0);
    ASSERT_TRUE(press({"UP_ARROW", "ENTER"}));
    ASSERT_TRUE(YesNoPrompt::isFirstChoice());
    EXPECT_TRUE(YesNoPrompt::update(kPromptDt));
    YesNoPrompt::render();
    EXPECT_TRUE(YesNoPrompt::isFirstChoice()) << "nothing was touched";
    EXPECT_FALSE(YesNoPrompt::isActive());

    // A new question clears the answer; close drops it unanswered.
    YesNoPrompt::show("Again?", 0);
    EXPECT_FALSE(YesNoPrompt::isFirstChoice());
    YesNoPrompt::close();
    EXPECT_FALSE(YesNoPrompt::isActive());
    EXPECT_TRUE(YesNoPrompt::update(kPromptDt));
}

TEST_F(YesNoPromptTest, AnswersComeFromChoiceGroupZeroAndTheQuestionFromItsText) {
    BalloonSelectData::parse(eventfiles::writeBalloonSelectData({{"Yes please", "Not now", ""}, {"other"}}));
    YesNoPrompt::show("Line one\nLine two", 0);
    ASSERT_NE(YesNoPrompt::getMenu(), nullptr);
    EXPECT_EQ(YesNoPrompt::getMenu()->getEntryCount(), 2u) << "up to the first missing entry";
    ASSERT_NE(YesNoPrompt::getMessage(), nullptr);
    EXPECT_EQ(shownText(YesNoPrompt::getMessage()->balloon()), "Line one\nLine two");
    EXPECT_EQ(YesNoPrompt::getMessage()->getState(), 0);

    EXPECT_EQ(YesNoPrompt::withLineFeeds("a<CR>b<CR><CR>c<CR>"), "a\nb\n\nc\n");
    EXPECT_EQ(YesNoPrompt::withLineFeeds("no breaks"), "no breaks");
}

TEST_F(YesNoPromptTest, TheQuestionStandsAtThePromptsPlace) {
    YesNoPrompt::show("Save?", 0);
    ASSERT_NE(YesNoPrompt::getMessage(), nullptr);
    const BalloonFrame* frame = YesNoPrompt::getMessage()->balloon().getFrame();
    ASSERT_NE(frame, nullptr);
    const Vector3 at = frame->getPosition();
    EXPECT_FLOAT_EQ(at.getX(), 100.0f * float(ambrix::getScreenWidth()) / 960.0f);
    EXPECT_FLOAT_EQ(at.getY(), 80.0f * float(ambrix::getScreenHeight()) / 540.0f);
}

TEST_F(YesNoPromptTest, WithoutAChoiceFileTheTextTablesYesAndNoAreOffered) {
    YesNoPrompt::show("Save?", 0);
    ASSERT_NE(YesNoPrompt::getMenu(), nullptr);
    EXPECT_EQ(YesNoPrompt::getMenu()->getEntryCount(), 2u) << "the prompt can always be answered";
}

} // namespace
