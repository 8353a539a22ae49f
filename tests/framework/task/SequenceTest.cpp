// The sequence manager: the stack the application drives, requests applied only at the start of
// an update phase (one per call), what the top receives in each phase, deletion of the stack,
// and the zero delta time of the frame after a push.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "HeapTestSupport.h"
#include "ambrix/task/AXSequenceManager.h"
#include "ambrix/task/AXTaskRunner.h"

using ambrix::AXSequenceBase;
using ambrix::AXSequenceManager;

namespace {

std::vector<std::string> g_seqCalls;

class LogSequence : public AXSequenceBase {
public:
    explicit LogSequence(std::string name, bool answer = true) : m_name(std::move(name)), m_answer(answer) {}
    ~LogSequence() override { g_seqCalls.push_back(m_name + ".delete"); }
    bool update(float) override {
        g_seqCalls.push_back(m_name + ".update");
        return m_answer;
    }
    bool animate(float) override {
        g_seqCalls.push_back(m_name + ".animate");
        return m_answer;
    }
    bool render() override {
        g_seqCalls.push_back(m_name + ".render");
        return m_answer;
    }

private:
    std::string m_name;
    bool m_answer;
};

class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override { g_seqCalls.clear(); }
    std::vector<std::string> take() { return std::exchange(g_seqCalls, {}); }
    // No task runner exists here: the manager is an ordinary object.
    AXSequenceManager manager;
};

TEST_F(SequenceTest, AnEmptyStackAnswersFalseToEveryPhase) {
    EXPECT_EQ(manager.getCurrent(), nullptr);
    EXPECT_FALSE(manager.updateSequences(0.0f));
    EXPECT_FALSE(manager.animateSequences(0.0f));
    EXPECT_FALSE(manager.renderSequences());
    manager.pop(); // nothing to pop
    manager.push(nullptr);
    EXPECT_EQ(manager.getDepth(), 0u);
}

TEST_F(SequenceTest, OnlyTheTopReceivesThePhasesAndAnswersForThem) {
    manager.push(new LogSequence("a", true));
    manager.push(new LogSequence("b", false));
    EXPECT_FALSE(manager.animateSequences(0.0f));
    EXPECT_FALSE(manager.renderSequences());
    EXPECT_FALSE(manager.updateSequences(0.0f));
    EXPECT_EQ(take(), (std::vector<std::string>{"b.animate", "b.render", "b.update"}));
    manager.pop();
    EXPECT_TRUE(manager.animateSequences(0.0f));
    EXPECT_EQ(take(), (std::vector<std::string>{"b.delete", "a.animate"}));
}

TEST_F(SequenceTest, RequestsWaitForTheUpdatePhaseAndApplyBeforeTheNewTopUpdates) {
    auto* first = new LogSequence("first");
    manager.push(first);
    auto* second = new LogSequence("second");
    first->setNext(AXSequenceBase::REQUEST_PUSH, second);

    // Animate and render phases leave the request waiting.
    manager.animateSequences(0.0f);
    manager.renderSequences();
    EXPECT_EQ(manager.getCurrent(), first);

    EXPECT_TRUE(manager.updateSequences(0.0f));
    EXPECT_EQ(manager.getCurrent(), second);
    EXPECT_EQ(manager.getDepth(), 2u);
    EXPECT_EQ(first->getRequest(), AXSequenceBase::REQUEST_NONE);
    EXPECT_EQ(first->getNextSequence(), nullptr);
    EXPECT_EQ(take(), (std::vector<std::string>{"first.animate", "first.render", "second.update"}));

    // Replace: the requester goes, the new sequence updates in the same call.
    second->setNext(AXSequenceBase::REQUEST_REPLACE, new LogSequence("third"));
    manager.updateSequences(0.0f);
    EXPECT_EQ(take(), (std::vector<std::string>{"second.delete", "third.update"}));
    EXPECT_EQ(manager.getDepth(), 2u);

    // Pop: the one beneath updates in the same call.
    static_cast<LogSequence*>(manager.getCurrent())->setNext(AXSequenceBase::REQUEST_POP, nullptr);
    manager.updateSequences(0.0f);
    EXPECT_EQ(take(), (std::vector<std::string>{"third.delete", "first.update"}));

    // Popping the last one leaves nothing to update.
    first->setNext(AXSequenceBase::REQUEST_POP, nullptr);
    EXPECT_FALSE(manager.updateSequences(0.0f));
    EXPECT_EQ(take(), std::vector<std::string>{"first.delete"});
    EXPECT_EQ(manager.getCurrent(), nullptr);
}

TEST_F(SequenceTest, OneRequestPerUpdateAndUnknownRequestsAreClearedAndIgnored) {
    auto* a = new LogSequence("a");
    manager.push(a);
    auto* b = new LogSequence("b");
    a->setNext(AXSequenceBase::REQUEST_PUSH, b);
    b->setNext(AXSequenceBase::REQUEST_POP, nullptr);
    manager.updateSequences(0.0f);
    // b's own request waits for the next update.
    EXPECT_EQ(manager.getCurrent(), b);
    manager.updateSequences(0.0f);
    EXPECT_EQ(manager.getCurrent(), a);
    take();

    a->setNext(7, new LogSequence("never"));
    AXSequenceBase* orphan = a->getNextSequence();
    EXPECT_TRUE(manager.updateSequences(0.0f));
    EXPECT_EQ(a->getRequest(), AXSequenceBase::REQUEST_NONE);
    EXPECT_EQ(manager.getDepth(), 1u);
    EXPECT_EQ(take(), std::vector<std::string>{"a.update"});
    delete orphan;
}

TEST_F(SequenceTest, DestroyingTheManagerDeletesTheStackTopFirst) {
    {
        AXSequenceManager local;
        local.push(new LogSequence("bottom"));
        local.push(new LogSequence("middle"));
        local.push(new LogSequence("top"));
    }
    EXPECT_EQ(take(), (std::vector<std::string>{"top.delete", "middle.delete", "bottom.delete"}));
}

// As a task: all three phases, order 0 and tag 7; the runner's phase loops reach the top sequence,
// and the frame itself never runs the update phase, so requests wait for whoever runs it.
TEST(SequenceManagerTask, TheRunnersPhasesReachTheTopSequence) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    ASSERT_TRUE(ambrix::initTaskLists());
    g_seqCalls.clear();
    auto* manager = new AXSequenceManager;
    EXPECT_EQ(manager->getOrder(), 0u);
    EXPECT_EQ(manager->getPhases(), 7);
    EXPECT_EQ(manager->getTag(), 7);
    auto* boot = new LogSequence("boot");
    manager->push(boot);
    boot->setNext(AXSequenceBase::REQUEST_REPLACE, new LogSequence("title"));
    ambrix::updateTaskLists();
    ambrix::runTaskAnimate(0.0f);
    ambrix::runTaskRender();
    EXPECT_EQ(g_seqCalls, (std::vector<std::string>{"boot.animate", "boot.render"}));
    ambrix::runTaskUpdate(0.0f);
    ambrix::runTaskAnimate(0.0f);
    EXPECT_EQ(g_seqCalls, (std::vector<std::string>{"boot.animate", "boot.render", "boot.delete",
                                                    "title.update", "title.animate"}));
    g_seqCalls.clear();
    ambrix::shutdownTaskLists();
    EXPECT_EQ(g_seqCalls, std::vector<std::string>{"title.delete"});
}

class SequenceFrameTest : public frameworktest::FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        prepare(app);
        ASSERT_EQ(app.initializeFramework(), 0);
    }
    void TearDown() override {
        app.finalizeFramework();
        FrameworkFixture::TearDown();
    }
    frameworktest::RecordingApp app{&log};
};

TEST_F(SequenceFrameTest, TheFrameAfterAPushHasZeroDeltaTime) {
    app.doFrame();
    clock.advanceSeconds(0.02);
    app.doFrame();
    EXPECT_GT(subsystems.lastDelta.load(), 0.0f);

    AXSequenceManager manager;
    manager.push(new LogSequence("s"));
    clock.advanceSeconds(0.02);
    app.doFrame();
    EXPECT_EQ(subsystems.lastDelta.load(), 0.0f);
    clock.advanceSeconds(0.02);
    app.doFrame();
    EXPECT_GT(subsystems.lastDelta.load(), 0.0f);
}

} // namespace
