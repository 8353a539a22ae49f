// The in-mode dialogs on the sub-mode stack: message balloons that end once closed, paging
// through several messages, the yes/no question that ends a frame after the answer, and the
// selection list that reports to its owner.
#include <gtest/gtest.h>

#include "../MenuFilesSupport.h"
#include "../SmallModeTestSupport.h"
#include "core/dialog/LocalGameModeDialogs.h"
#include "core/dialog/SystemMessage.h"
#include "data/text/TextDataXml.h"

using namespace modetest;

namespace {

constexpr float kDialogDt = 1.0f / 60.0f;

class InModeDialogsTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        ASSERT_TRUE(ambrix::createPathAliasTable());
        m_menuFiles.install();
        SystemMessage::getInstance()->setEntries({{-1, -1, -1, 3, 0, 0x440042}});
    }
    void TearDown() override {
        SystemMessage::releaseInstance();
        TextDataXml::releaseInstance();
        ambrix::destroyPathAliasTable();
        SmallModeTest::TearDown();
    }
    MenuFiles m_menuFiles;
    // One frame of the stack with the keys held.
    bool step(LocalGameModeManager& stack, std::initializer_list<const char*> keys = {}) {
        holdKeys(keys);
        stack.animate(kDialogDt);
        const bool running = stack.update(kDialogDt);
        stack.draw();
        return running;
    }
    // Frames until the stack is empty; the count, or -1 after limit frames.
    int runOut(LocalGameModeManager& stack, int limit = 100) {
        for (int i = 1; i <= limit; ++i)
            if (!step(stack))
                return i;
        return -1;
    }
};

struct Owner : LocalGameModeManager {
    using LocalGameModeManager::LocalGameModeManager;
    int resumed = 0;
    void onResume() override { ++resumed; }
};

TEST_F(InModeDialogsTest, BalloonWithoutMessagesEndsAtOnce) {
    LocalGameModeManager stack(nullptr);
    auto* dialog = createGameObject<LocalGameModeCommonBalloon>(nullptr);
    dialog->init();
    stack.pushSubMode(dialog);
    // Finished at the first question for a successor, removed at the next update.
    EXPECT_TRUE(stack.update(kDialogDt));
    EXPECT_TRUE(dialog->isFinished());
    EXPECT_FALSE(stack.update(kDialogDt));
    // A system message outside the table leaves the balloon empty too.
    auto* unknown = createGameObject<LocalGameModeCommonBalloon>(nullptr);
    unknown->showSystemMessage(5);
    stack.pushSubMode(unknown);
    stack.update(kDialogDt);
    EXPECT_FALSE(stack.update(kDialogDt));
}

TEST_F(InModeDialogsTest, BalloonPagesThroughItsMessagesThenTellsItsParent) {
    Owner owner(nullptr);
    LocalGameModeManager stack(nullptr);
    auto* dialog = createGameObject<LocalGameModeCommonBalloon>(&owner);
    dialog->init();
    std::vector<BalloonMessageRecord> list(3);
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].textId = BalloonMessageRecord::kInlineTextMark;
        list[i].text = "page " + std::to_string(i);
    }
    dialog->setMessages(list);
    stack.pushSubMode(dialog);
    for (int frame = 0; frame < 3; ++frame)
        step(stack); // the first line opens, is shown, settles and then waits for decide
    std::vector<std::string> shown;
    for (int press = 0; press < 3; ++press) {
        shown.push_back(shownText(*dialog->getBalloon()));
        EXPECT_TRUE(step(stack, {"ENTER"}));
        step(stack);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"page 0", "page 1", "page 2"}));
    EXPECT_TRUE(dialog->getBalloon()->isClosed());
    EXPECT_GT(runOut(stack), 0);
    EXPECT_EQ(owner.resumed, 1);
}

struct Answer : LocalGameModeCommonYesNoSelectMessage {
    using LocalGameModeCommonYesNoSelectMessage::LocalGameModeCommonYesNoSelectMessage;
    std::vector<std::string> calls;
    void onDecide(int32_t value) override { calls.push_back("decide " + std::to_string(value)); }
    void onCancel() override { calls.push_back("cancel"); }
};

TEST_F(InModeDialogsTest, YesNoEndsOneFrameAfterTheAnswer) {
    struct Case {
        bool second;
        const char* key;
        std::string call;
    };
    const Case cases[] = {{false, "ENTER", "decide 0"}, {true, "ENTER", "decide 1"}, {false, "ESC", "cancel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        LocalGameModeManager stack(nullptr);
        auto* dialog = createGameObject<Answer>(nullptr);
        dialog->init();
        dialog->showSystemMessageWithChoice(0);
        if (c.second)
            dialog->selectSecondChoice();
        ASSERT_NE(dialog->getMenu(), nullptr);
        EXPECT_EQ(dialog->getMenu()->getEntryCount(), 2u);
        EXPECT_EQ(dialog->getBalloon()->getAdvanceMode(), 0) << "the choice, not the balloon, takes decide";
        stack.pushSubMode(dialog);
        step(stack);
        step(stack);
        EXPECT_TRUE(step(stack, {c.key})); // the answer is taken; the dialog stays this frame
        EXPECT_EQ(dialog->calls, std::vector<std::string>{c.call});
        EXPECT_FALSE(dialog->getMenu()->isShown()) << "the menu fades out";
        EXPECT_FALSE(step(stack));
    }
}

// The stack frees the picker when it finishes, so its calls go to a list the test owns.
struct Picker : LocalGameModeCommonBalloonSelect {
    Picker(LocalGameModeBase* parent, std::vector<std::string>* calls)
        : LocalGameModeCommonBalloonSelect(parent), calls(calls) {}
    std::vector<std::string>* calls;
    void onCursorMoved(int32_t value) override { calls->push_back("moved " + std::to_string(value)); }
    void onDecide(int32_t value) override {
        calls->push_back("decide " + std::to_string(value));
        finish();
    }
};

TEST_F(InModeDialogsTest, SelectionReportsMovesAndDecisionsAndEndsOnlyWhenFinished) {
    LocalGameModeManager stack(nullptr);
    std::vector<std::string> calls;
    auto* picker = createGameObject<Picker>(nullptr, &calls);
    picker->init();
    const char* const texts[] = {"a", "b", "c", nullptr};
    picker->setItemsByString(texts, "title");
    stack.pushSubMode(picker);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(step(stack));
    step(stack, {"DOWN_ARROW"});
    step(stack);
    step(stack, {"ENTER"});
    EXPECT_EQ(calls, (std::vector<std::string>{"moved 1", "decide 1"}));
    EXPECT_EQ(stack.getStackSize(), 0u);
}

} // namespace
