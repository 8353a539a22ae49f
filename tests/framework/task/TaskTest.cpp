// The framework task lists: when queued tasks start, the order their phases run in, suspended
// phases, tasks made inside a phase becoming children, killing a task with its children, and the
// start/step/end hooks of the default services table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HeapTestSupport.h"
#include "ambrix/task/AXTaskRunner.h"
#include "ambrix/core/Subsystems.h"

using ambrix::AXTask;

namespace {

// Shared by the tasks and the tests: hooks and destructors append here, so an entry outlives the
// task that wrote it and the order of calls across tasks can be compared.
std::vector<std::string> g_calls;

// Records every call with its name; optionally makes a child task in its animate phase.
class LogTask : public AXTask {
public:
    // Names no parent, so AXTask picks one: the running task when built inside a phase, none when
    // built outside.
    LogTask(std::string name, uint32_t order, int32_t phases = kAllPhases)
        : AXTask(order, phases, 0), m_name(std::move(name)) {}
    // The third argument selects the overload: an AXTask pointer lands here, while a literal 0
    // would be taken as a phase mask.
    LogTask(std::string name, uint32_t order, AXTask* parent)
        : AXTask(order, parent, kAllPhases, 0), m_name(std::move(name)) {}
    ~LogTask() override { g_calls.push_back(m_name + ".delete"); }

    void initialize() override { g_calls.push_back(m_name + ".initialize"); }
    void finalize() override { g_calls.push_back(m_name + ".finalize"); }
    void update(float) override { g_calls.push_back(m_name + ".update"); }
    void animate(float) override {
        g_calls.push_back(m_name + ".animate");
        if (spawnChild) {
            // Cleared before the child is built, so one request makes one child however many
            // animate phases follow.
            spawnChild = false;
            child = new LogTask(m_name + "/child", 0);
        }
    }
    void render() override { g_calls.push_back(m_name + ".render"); }

    bool spawnChild = false;
    // Not owned: the task lists delete the child, and the pointer dangles from then on.
    LogTask* child = nullptr;

private:
    std::string m_name;
};

class TaskTest : public ::testing::Test {
protected:
    // The heaps are checked before the lists are built, and a failed ASSERT here skips the test
    // body. The log is cleared last because the previous test's shutdown appends delete entries
    // after its own checks.
    void SetUp() override {
        ASSERT_TRUE(heaps.ok());
        ASSERT_TRUE(ambrix::initTaskLists());
        runner = ambrix::getTaskRunner();
        g_calls.clear();
    }
    // One test has already shut the lists down when this runs, so a second shutdown must be
    // harmless.
    void TearDown() override {
        ambrix::shutdownTaskLists();
        EXPECT_EQ(ambrix::getTaskRunner(), nullptr);
    }
    // Hands over the log and leaves it empty, so the next comparison sees just the calls made
    // since.
    std::vector<std::string> takeCalls() { return std::exchange(g_calls, {}); }

    // A fixture member, so it is destroyed after TearDown: the heaps are still there while the
    // lists delete their tasks.
    testsupport::SmallFrameworkHeaps heaps;
    ambrix::TaskRunner* runner = nullptr;
};

TEST_F(TaskTest, QueuedTasksStartAtTheNextUpdateAndRunTheirPhasesByUnsignedOrder) {
    // The key is unsigned: a key given as -3 is the largest and runs last.
    auto* late = new LogTask("late", 5);
    // uint32_t(-3) is 4294967293, above the 5 of late and twin; compared as signed it would run
    // before middle's 0.
    auto* last = new LogTask("last", uint32_t(-3));
    auto* middle = new LogTask("middle", 0, AXTask::kPhaseAnimate);
    auto* twin = new LogTask("twin", 5);
    // Ids count up from 1 in creation order, whatever the key; 0 is left for a task that was not
    // registered.
    EXPECT_EQ(late->getId(), 1);
    EXPECT_EQ(last->getId(), 2);
    EXPECT_EQ(middle->getId(), 3);
    EXPECT_EQ(twin->getId(), 4);
    EXPECT_EQ(runner->getActiveCount(), 0u);

    // Nothing runs before the list update has started the tasks.
    ambrix::runTaskAnimate(0.1f);
    EXPECT_TRUE(g_calls.empty());

    // The start queue is ordered by key too; equal keys keep their creation order.
    ambrix::updateTaskLists();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"middle.initialize", "late.initialize", "twin.initialize",
                                                     "last.initialize"}));

    ambrix::runTaskAnimate(0.1f);
    ambrix::runTaskRender();
    ambrix::runTaskUpdate(0.1f);
    // middle asked for the animate phase alone, so it has one entry here and the other three tasks
    // have three each: ten in all. Its initialize above did not depend on the mask.
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"middle.animate", "late.animate", "twin.animate", "last.animate",
                                        "late.render", "twin.render", "last.render", "late.update", "twin.update",
                                        "last.update"}));
}

TEST_F(TaskTest, IsTaskAliveAnswersForStartedAndQueuedTasksUntilTheirRemovalIsAsked) {
    auto* started = new LogTask("s", 0);
    ambrix::updateTaskLists();
    // Made after the update, so it is still in the start queue when its id is looked up.
    auto* queued = new LogTask("q", 0);
    EXPECT_TRUE(ambrix::isTaskAlive(started->getId()));
    EXPECT_TRUE(ambrix::isTaskAlive(queued->getId()));
    EXPECT_FALSE(ambrix::isTaskAlive(99));
    queued->kill();
    // The answer changes at the kill itself, although the object stays until later updates delete
    // it; that is why getId can still be called.
    EXPECT_FALSE(ambrix::isTaskAlive(queued->getId()));
    // Copied now because the two updates below delete the task: the first takes it out of the
    // lists, the second frees it.
    const int32_t id = started->getId();
    started->kill();
    EXPECT_FALSE(ambrix::isTaskAlive(id));
    ambrix::updateTaskLists();
    ambrix::updateTaskLists();
    EXPECT_FALSE(ambrix::isTaskAlive(id));
}

TEST_F(TaskTest, ASuspendedPhaseIsSkippedFromTheUpdateAfterItWasAsked) {
    auto* task = new LogTask("t", 0);
    ambrix::updateTaskLists();
    task->setPendingSuspendedPhases(AXTask::kPhaseAnimate);
    takeCalls();

    ambrix::runTaskAnimate(0.0f);
    // The request sits in the pending mask, which the phase loop does not consult, so this animate
    // still runs.
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"t.animate"});

    ambrix::updateTaskLists();
    // The update copies the pending mask into the active one and resets the pending one to its
    // no-request marker.
    EXPECT_EQ(task->getSuspendedPhases(), AXTask::kPhaseAnimate);
    EXPECT_EQ(task->getPendingSuspendedPhases(), AXTask::kNoPendingMask);
    ambrix::runTaskAnimate(0.0f);
    ambrix::runTaskRender();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"t.render"});
}

TEST_F(TaskTest, ATaskMadeInsideAPhaseBecomesThatTasksChildAndStartsAtTheNextUpdate) {
    auto* parent = new LogTask("p", 0);
    ambrix::updateTaskLists();
    parent->spawnChild = true;
    ambrix::runTaskAnimate(0.0f);
    ASSERT_NE(parent->child, nullptr);
    EXPECT_EQ(parent->child->getParent(), parent);
    EXPECT_EQ(parent->child->getDepth(), 1);
    // Linking and starting are separate steps: the parent lists the child at once, while the
    // active count stays at 1 until the next update.
    EXPECT_EQ(parent->getChildren().size(), 1u);
    EXPECT_EQ(runner->getActiveCount(), 1u);
    // Must be reset after the phase, or a task made outside it would be given a parent by mistake.
    EXPECT_EQ(runner->getCurrentTask(), nullptr);

    ambrix::updateTaskLists();
    EXPECT_EQ(runner->getActiveCount(), 2u);
    EXPECT_EQ(runner->getRootCount(), 1u);
}

TEST_F(TaskTest, AnExplicitParentOutsideAPhaseStartsAtOnceWithTheBaseInitialize) {
    auto* parent = new LogTask("p", 0);
    ambrix::updateTaskLists();
    takeCalls();
    // While AXTask's constructor runs, the object is not yet a LogTask, so a virtual call reaches
    // AXTask::initialize. A class built this way can't rely on its own initialize for setup.
    auto* child = new LogTask("c", 1, parent);
    EXPECT_EQ(child->getDepth(), 1);
    EXPECT_EQ(runner->getActiveCount(), 2u);
    // Started during construction: the derived initialize is not reached.
    EXPECT_TRUE(g_calls.empty());
    ambrix::runTaskRender();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"p.render", "c.render"}));

    auto* root = new LogTask("r", 2, static_cast<AXTask*>(nullptr));
    EXPECT_EQ(root->getParent(), nullptr);
    // The roots are p and r; c is active too but counts under its parent.
    EXPECT_EQ(runner->getRootCount(), 2u);
}

TEST_F(TaskTest, KillingAParentRemovesItsChildrenAndDeletesThemAtTheFollowingUpdate) {
    auto* parent = new LogTask("p", 0);
    auto* child = new LogTask("c", 1, parent);
    auto* other = new LogTask("o", 2);
    ambrix::updateTaskLists();
    takeCalls();

    child->kill();
    parent->kill();
    parent->kill(); // a second kill changes nothing
    EXPECT_TRUE(parent->isKilled());
    // Killed tasks keep running until the list update takes them out.
    ambrix::runTaskRender();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"p.render", "c.render", "o.render"}));

    ambrix::updateTaskLists();
    EXPECT_EQ(runner->getActiveCount(), 1u);
    // c was killed both directly and through its parent, yet it is queued once: p and c make 2.
    EXPECT_EQ(runner->getWaitingDeleteCount(), 2u);
    EXPECT_EQ(runner->getRootCount(), 1u);
    ambrix::runTaskRender();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"o.render"});

    // The delete queue is ordered by key: the parent's 0 comes before the child's 1.
    ambrix::updateTaskLists();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"p.finalize", "p.delete", "c.finalize", "c.delete"}));
    EXPECT_EQ(runner->getWaitingDeleteCount(), 0u);
    other->kill();
}

TEST_F(TaskTest, AChildMadeInAPhaseIsDeletedWithItsParentChildrenFirst) {
    auto* parent = new LogTask("p", 0);
    ambrix::updateTaskLists();
    takeCalls();
    parent->spawnChild = true;
    ambrix::runTaskAnimate(0.0f);
    LogTask* child = parent->child;
    ASSERT_NE(child, nullptr);
    parent->kill();
    ambrix::updateTaskLists(); // detaches both; the child never starts
    ambrix::updateTaskLists();
    // Parent and child both have key 0, so the key can't decide and the child goes first. No
    // initialize entry for the child shows that it went from the start queue straight to deletion.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"p.animate", "p/child.finalize", "p/child.delete",
                                                     "p.finalize", "p.delete"}));
    EXPECT_EQ(runner->getRootCount(), 0u);
}

// Kills the task it runs in, then makes a task: the new task must not go down with its would-be
// parent.
class SelfKillingTask : public LogTask {
public:
    using LogTask::LogTask;
    // The order matters: both kills come before the base animate builds the child, so the search
    // for a parent meets tasks that are already marked.
    void animate(float dt) override {
        if (killFirst != nullptr)
            killFirst->kill();
        kill();
        LogTask::animate(dt);
    }
    AXTask* killFirst = nullptr;
};

TEST_F(TaskTest, ATaskMadeWhileItsParentIsBeingRemovedJoinsTheNearestLivingAncestor) {
    auto* grand = new LogTask("g", 0);
    auto* middle = new LogTask("m", 0, grand);
    // The chain is g, m, d at depths 0, 1 and 2. With d and m killed, the search climbs to g, so
    // the new task gets depth 1 instead of 3.
    auto* dying = new SelfKillingTask("d", 0, middle);
    ambrix::updateTaskLists();
    dying->killFirst = middle;
    dying->spawnChild = true;
    ambrix::runTaskAnimate(0.0f);
    ASSERT_NE(dying->child, nullptr);
    // Kept in a local because the second update below deletes dying, and its child field with it.
    LogTask* orphan = dying->child;
    EXPECT_EQ(orphan->getParent(), grand);
    EXPECT_EQ(orphan->getDepth(), 1);
    ambrix::updateTaskLists();
    ambrix::updateTaskLists();
    EXPECT_TRUE(ambrix::isTaskAlive(orphan->getId()));
    // g and the adopted task remain; m and d are gone.
    EXPECT_EQ(runner->getActiveCount(), 2u);

    // With no living ancestor the new task becomes a root.
    auto* lone = new SelfKillingTask("l", 0);
    // A queued task gets no phases, so lone has to be started before its animate can run.
    ambrix::updateTaskLists();
    lone->spawnChild = true;
    takeCalls();
    ambrix::runTaskAnimate(0.0f);
    ASSERT_NE(lone->child, nullptr);
    EXPECT_EQ(lone->child->getParent(), nullptr);
    // g, lone and the new task: lone is killed, but it counts as a root until the next list update
    // removes it.
    EXPECT_EQ(runner->getRootCount(), 3u);
}

TEST_F(TaskTest, KillingOneChildLeavesItsSiblingsAndParent) {
    auto* parent = new LogTask("p", 0);
    auto* a = new LogTask("a", 1, parent);
    new LogTask("b", 2, parent);
    ambrix::updateTaskLists();
    a->kill();
    ambrix::updateTaskLists();
    // The update also unlinks a from its parent's child list; b stays there, and p and b are the
    // two active tasks.
    EXPECT_EQ(parent->getChildren().size(), 1u);
    EXPECT_EQ(runner->getActiveCount(), 2u);
}

TEST_F(TaskTest, ATaskKilledBeforeItStartedIsNeverStarted) {
    auto* task = new LogTask("t", 0);
    task->kill();
    ambrix::updateTaskLists();
    EXPECT_EQ(runner->getActiveCount(), 0u);
    EXPECT_EQ(runner->getWaitingStartCount(), 0u);
    ambrix::updateTaskLists();
    // finalize runs even though initialize did not, so a finalize override must cope with a task
    // that was not set up.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"t.finalize", "t.delete"}));
}

TEST_F(TaskTest, ShutDownDeletesEveryRemainingTaskWithoutFinalize) {
    new LogTask("started", 0);
    ambrix::updateTaskLists();
    auto* queued = new LogTask("queued", 1);
    (void)queued;
    takeCalls();
    ambrix::shutdownTaskLists();
    const std::vector<std::string> calls = takeCalls();
    // The last update still starts the queued task; then both go without finalize.
    EXPECT_EQ(calls, (std::vector<std::string>{"queued.initialize", "started.delete", "queued.delete"}));
    // Nothing registers once the runner is gone.
    LogTask stray("stray", 0);
    // It lives on the stack, which works because no list holds it: id 0 means it was not
    // registered.
    EXPECT_EQ(stray.getId(), 0);
    g_calls.clear();
}

TEST_F(TaskTest, ATaskDeletedByItsOwnerLeavesTheListsAndItsChildrenFollow) {
    auto* parent = new LogTask("p", 0);
    new LogTask("c", 1, parent);
    auto* other = new LogTask("o", 2);
    ambrix::updateTaskLists();
    parent->kill();
    delete parent;
    // The destructor takes p out at once, without waiting for an update, and c leaves the active
    // list with it, so o alone is left.
    EXPECT_EQ(runner->getActiveCount(), 1u);
    EXPECT_EQ(runner->getRootCount(), 1u);
    takeCalls();
    ambrix::updateTaskLists();
    ambrix::updateTaskLists();
    // p's own delete entry was dropped by takeCalls above; c still goes through the delete queue
    // and gets its finalize.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"c.finalize", "c.delete"}));
    ambrix::runTaskRender();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"o.render"});
    // No kill came first: deleting a started task directly is enough to remove it from the lists.
    delete other;
    EXPECT_EQ(runner->getActiveCount(), 0u);
}

// Uses no fixture because the hooks under test create and destroy the runner themselves.
TEST(TaskListHooks, TheDefaultServicesTableStartsStepsAndEndsTheTaskLists) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    ambrix::AXSubsystems table;
    table.startTaskLists();
    ASSERT_NE(ambrix::getTaskRunner(), nullptr);
    g_calls.clear();
    new LogTask("t", 0);
    table.stepTaskLists();
    EXPECT_EQ(ambrix::getTaskRunner()->getActiveCount(), 1u);
    table.endTaskLists();
    EXPECT_EQ(ambrix::getTaskRunner(), nullptr);
    // The step performed a list update, which started t; the end hook deletes it without finalize,
    // as shutdownTaskLists does.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"t.initialize", "t.delete"}));
    g_calls.clear();
}

} // namespace
