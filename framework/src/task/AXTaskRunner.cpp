// The task runner: the tree of live tasks, their start and removal, and the phase loops.
#include "ambrix/task/AXTaskRunner.h"

#include <initializer_list>
#include <utility>

#include "ambrix/memory/Memory.h"

namespace ambrix {

namespace {

// Keeps the live tasks in a tree for ownership and in multimaps keyed by order for running,
// starting and deleting. Constructors and kill requests mostly just queue work; update() applies
// it between phases, and the phase runs then walk the active tasks. The free functions forward to
// one runner that initTaskLists creates, and without it they do nothing or answer false.
TaskRunner* g_taskRunner = nullptr;

const vxgl::S_ALLOC_TAG kRunnerTag{vxgl::ALLOC_CATEGORY_OBJECT};

} // namespace

TaskRunner::~TaskRunner() {
    // After shutdownTaskLists the lists are already empty, so terminate does not run a second
    // time.
    if (!m_roots.empty() || !m_waitingDelete.empty() || !m_killRequests.empty())
        terminate();
}

void TaskRunner::attach(AXTask* task, AXTask* parent) {
    // A parent that has left the tree cannot own a child any more, so the task becomes a root at
    // depth 0.
    if (parent != nullptr && parent->m_inTree && !parent->m_detached) {
        task->m_parent = parent;
        task->m_depth = parent->m_depth + 1;
        // The stored iterator lets detach remove exactly this entry, even when siblings share the
        // same order.
        task->m_siblingEntry = parent->m_children.emplace(task->m_order, task);
    } else {
        task->m_parent = nullptr;
        task->m_depth = 0;
        task->m_siblingEntry = m_roots.emplace(task->m_order, task);
    }
    task->m_inTree = true;
    task->m_registered = true;
    task->m_id = m_nextId++;
}

void TaskRunner::queueStart(AXTask* task) {
    task->m_startEntry = m_waitingStart.emplace(task->m_order, task);
    task->m_waitingStart = true;
}

void TaskRunner::registerTask(AXTask* task) {
    if (task == nullptr || m_shuttingDown)
        return;
    // A task whose removal was asked takes no new children: they would go with it.
    AXTask* parent = m_current;
    while (parent != nullptr && parent->m_killed)
        parent = parent->m_parent;
    attach(task, parent);
    queueStart(task);
}

void TaskRunner::registerTaskWithParent(AXTask* task, AXTask* parent) {
    if (task == nullptr || m_shuttingDown)
        return;
    attach(task, parent);
    // No phase is running, so the active list can grow at once. This call comes from the AXTask
    // constructor, so the derived initialize is not run for such a task; during a phase it is
    // queued instead and gets its own initialize at the next update.
    if (m_current == nullptr) {
        start(task, true);
        return;
    }
    queueStart(task);
}

void TaskRunner::start(AXTask* task, bool constructing) {
    task->m_activeEntry = m_active.emplace(task->m_order, task);
    task->m_active = true;
    task->m_waitingStart = false;
    // A task still under construction is not yet its derived self.
    if (constructing)
        task->AXTask::initialize();
    else
        task->initialize();
}

void TaskRunner::killTask(AXTask* task) {
    if (task == nullptr || task->m_killed)
        return;
    // The flag takes effect at once, for isTaskAlive and for adopting children, while the removal
    // itself waits for update().
    task->m_killed = true;
    if (task->m_registered && !task->m_detached)
        m_killRequests.emplace(task->m_depth, task);
}

// Reached when a registered task is deleted directly. Every list entry that points to it must go,
// or a later update would touch freed memory. Its children are queued by detach and deleted at the
// next update.
void TaskRunner::forgetTask(AXTask* task) {
    if (!task->m_detached)
        detach(task, true);
    if (task->m_waitingDelete) {
        m_waitingDelete.erase(task->m_deleteEntry);
        task->m_waitingDelete = false;
    }
    for (auto it = m_killRequests.begin(); it != m_killRequests.end();)
        it = it->second == task ? m_killRequests.erase(it) : std::next(it);
    task->m_registered = false;
}

void TaskRunner::detach(AXTask* task, bool fromSiblings) {
    // For children the caller passes false: it is iterating over the map that holds their entries
    // and clears it afterwards, so erasing here would break that loop.
    if (fromSiblings && task->m_inTree) {
        AXTask::ChildMap& siblings = task->m_parent != nullptr ? task->m_parent->m_children : m_roots;
        siblings.erase(task->m_siblingEntry);
    }
    task->m_inTree = false;
    for (auto& [order, child] : task->m_children)
        detach(child, false);
    task->m_children.clear();
    if (task->m_active) {
        m_active.erase(task->m_activeEntry);
        task->m_active = false;
    }
    // A task killed before its first update leaves the start queue here, so it is never
    // initialized, yet update() still calls its finalize.
    if (task->m_waitingStart) {
        m_waitingStart.erase(task->m_startEntry);
        task->m_waitingStart = false;
    }
    // A later kill of a task already on its way out must not queue it a second time.
    task->m_killed = true;
    task->m_detached = true;
    // After its children: of equal keys, the children go first.
    task->m_deleteEntry = m_waitingDelete.emplace(task->m_order, task);
    task->m_waitingDelete = true;
}

void TaskRunner::update() {
    // Deletion comes before the kill requests, so a killed task is detached in one update and
    // finalized and deleted in the next. The list is moved out first, so entries added by finalize
    // wait for the following update.
    AXTask::ChildMap doomed = std::move(m_waitingDelete);
    m_waitingDelete.clear();
    for (auto& [order, task] : doomed) {
        task->m_waitingDelete = false;
        task->finalize();
        // Cleared so that the AXTask destructor does not call forgetTask for a task already off
        // the lists.
        task->m_registered = false;
        delete task;
    }

    // Shallow first, so a parent takes its killed children along before their own requests.
    std::multimap<uint32_t, AXTask*> kills = std::move(m_killRequests);
    m_killRequests.clear();
    for (auto& [depth, task] : kills)
        if (!task->m_detached)
            detach(task, true);

    AXTask::ChildMap starting = std::move(m_waitingStart);
    m_waitingStart.clear();
    for (auto& [order, task] : starting)
        start(task, false);

    for (auto& [order, task] : m_active) {
        // A pending mask of 0 is a real request that lifts every suspension; negative means none.
        // Applying masks here keeps them constant throughout a phase.
        if (task->m_pendingSuspendedPhases >= 0) {
            task->m_suspendedPhases = task->m_pendingSuspendedPhases;
            task->m_pendingSuspendedPhases = AXTask::kNoPendingMask;
        }
    }
}

template <class Call> void TaskRunner::runPhase(int32_t phase, Call call) {
    if (m_shuttingDown)
        return;
    // Tasks made or killed here only join or leave the lists at the next update, so the active set
    // does not change under the loop.
    for (auto& [order, task] : m_active) {
        if ((task->m_phases & phase) == 0 || (task->m_suspendedPhases & phase) != 0)
            continue;
        AXTask* previous = m_current;
        // registerTask reads this to find the parent of tasks constructed inside the call. The old
        // value is put back so that null keeps meaning that no phase is running.
        m_current = task;
        call(task);
        m_current = previous;
    }
}

void TaskRunner::runUpdate(float deltaTime) {
    runPhase(AXTask::kPhaseUpdate, [deltaTime](AXTask* task) { task->update(deltaTime); });
}

void TaskRunner::runAnimate(float deltaTime) {
    runPhase(AXTask::kPhaseAnimate, [deltaTime](AXTask* task) { task->animate(deltaTime); });
}

void TaskRunner::runRender() {
    runPhase(AXTask::kPhaseRender, [](AXTask* task) { task->render(); });
}

void TaskRunner::terminate() {
    // Set first, so tasks constructed by the finalize and initialize calls of this last update are
    // not registered.
    m_shuttingDown = true;
    update();
    // Each detach removes one root with its whole subtree, so the loop ends. These tasks are
    // deleted without finalize, unlike those update() removes.
    while (!m_roots.empty())
        detach(m_roots.begin()->second, true);
    AXTask::ChildMap doomed = std::move(m_waitingDelete);
    m_waitingDelete.clear();
    for (auto& [order, task] : doomed) {
        task->m_waitingDelete = false;
        task->m_registered = false;
        delete task;
    }
    m_active.clear();
    m_waitingStart.clear();
    m_killRequests.clear();
}

bool TaskRunner::isTaskAlive(int32_t id) const {
    for (const AXTask::ChildMap* list : {&m_active, &m_waitingStart})
        for (const auto& [order, task] : *list)
            if (task->m_id == id)
                return !task->m_killed;
    return false;
}

TaskRunner* getTaskRunner() {
    return g_taskRunner;
}

bool initTaskLists() {
    if (g_taskRunner != nullptr)
        return true;
    g_taskRunner = createObject<TaskRunner>(getHeapByKind(HEAP_KIND_USER), kRunnerTag);
    return g_taskRunner != nullptr;
}

void updateTaskLists() {
    if (g_taskRunner != nullptr)
        g_taskRunner->update();
}

void shutdownTaskLists() {
    TaskRunner* runner = g_taskRunner;
    if (runner == nullptr)
        return;
    // The global pointer stays set during terminate, so task destructors and kill() still reach
    // the runner.
    runner->terminate();
    g_taskRunner = nullptr;
    destroyObject(runner, getHeapByKind(HEAP_KIND_USER));
}

void runTaskUpdate(float deltaTime) {
    if (g_taskRunner != nullptr)
        g_taskRunner->runUpdate(deltaTime);
}

void runTaskAnimate(float deltaTime) {
    if (g_taskRunner != nullptr)
        g_taskRunner->runAnimate(deltaTime);
}

void runTaskRender() {
    if (g_taskRunner != nullptr)
        g_taskRunner->runRender();
}

bool isTaskAlive(int32_t id) {
    return g_taskRunner != nullptr && g_taskRunner->isTaskAlive(id);
}

} // namespace ambrix
