// The framework task lists: the one runner that keeps every live task, starts queued tasks, runs
// one phase of the active tasks in order and removes killed tasks with their children. Every list
// is ordered by the tasks' order keys as unsigned numbers; tasks of equal keys keep the order they
// joined the list in. The frame loop steps the lists once per frame before the application's
// frame; the application runs the animate and render phases itself. The update phase has no
// caller in the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "ambrix/task/AXTask.h"

namespace ambrix {

class TaskRunner {
public:
    static constexpr int32_t kFirstTaskId = 1;

    TaskRunner() = default;
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Called by the task constructors. A task made while a phase runs becomes the running task's
    // child; when the running task's removal was asked, the child goes to the nearest ancestor
    // whose removal was not asked (a root when there is none).
    void registerTask(AXTask* task);
    void registerTaskWithParent(AXTask* task, AXTask* parent);
    void killTask(AXTask* task);
    // A task deleted by its owner instead of the runner: it leaves every list at once and its
    // children are queued for deletion.
    void forgetTask(AXTask* task);

    // Deletes the tasks removed at the previous update (finalize, then delete), detaches the
    // killed ones with their children, starts the queued tasks and applies pending phase masks.
    void update();

    // True when a started or queued task has the id and its removal was not asked.
    bool isTaskAlive(int32_t id) const;

    void runUpdate(float deltaTime);
    void runAnimate(float deltaTime);
    void runRender();

    // Last update, then every remaining task is deleted without finalize.
    void terminate();

    AXTask* getCurrentTask() const { return m_current; }
    bool isShuttingDown() const { return m_shuttingDown; }
    std::size_t getActiveCount() const { return m_active.size(); }
    std::size_t getWaitingStartCount() const { return m_waitingStart.size(); }
    std::size_t getWaitingDeleteCount() const { return m_waitingDelete.size(); }
    std::size_t getRootCount() const { return m_roots.size(); }

private:
    void attach(AXTask* task, AXTask* parent);
    void queueStart(AXTask* task);
    void start(AXTask* task, bool constructing);
    // Takes the task and its children out of the tree, the active set and the start queue, and
    // queues them for deletion.
    void detach(AXTask* task, bool fromSiblings);
    template <class Call> void runPhase(int32_t phase, Call call);

    AXTask::ChildMap m_active;
    AXTask::ChildMap m_waitingStart;
    AXTask::ChildMap m_waitingDelete;
    std::multimap<uint32_t, AXTask*> m_killRequests;
    AXTask::ChildMap m_roots;
    AXTask* m_current = nullptr;
    int32_t m_nextId = kFirstTaskId;
    bool m_shuttingDown = false;
};

// The process's runner, or null before initTaskLists and after shutdownTaskLists.
TaskRunner* getTaskRunner();

// Creates the runner in heap kind 3 (false when it cannot be had).
bool initTaskLists();
// One list update; nothing without a runner.
void updateTaskLists();
// Last update, every remaining task deleted, the runner freed.
void shutdownTaskLists();

void runTaskUpdate(float deltaTime);
void runTaskAnimate(float deltaTime);
void runTaskRender();
// False without a runner.
bool isTaskAlive(int32_t id);

} // namespace ambrix
