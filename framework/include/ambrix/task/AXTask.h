// The base of the framework's per-frame task objects. A task names the frame phases it takes part
// in and an order key (unsigned: a larger key runs later); the task runner (AXTaskRunner.h) keeps
// every live task in a tree, starts new tasks, runs the phases of the active tasks in order and
// deletes killed tasks with their children. Tasks are made with the global operator new: the
// runner deletes them.
#pragma once

#include <cstdint>
#include <map>

namespace ambrix {

class AXTask {
public:
    // Bits of `phases` and of `suspendedPhases`.
    static constexpr int32_t kPhaseUpdate = 1;
    static constexpr int32_t kPhaseAnimate = 2;
    static constexpr int32_t kPhaseRender = 4;
    static constexpr int32_t kAllPhases = kPhaseUpdate | kPhaseAnimate | kPhaseRender;
    // `pendingSuspendedPhases` when no change is waiting.
    static constexpr int32_t kNoPendingMask = -1;

    using ChildMap = std::multimap<uint32_t, AXTask*>;

    // Registers with the runner: the task becomes a child of the task whose phase is running, or a
    // root task, and waits for the next list update to start.
    AXTask(uint32_t order, int32_t phases, int32_t tag);
    // Registers with an explicit parent (null: a root task). Outside every phase the task is
    // started at once; its start reaches only the base's initialize, since the object under
    // construction is not yet the derived one.
    AXTask(uint32_t order, AXTask* parent, int32_t phases, int32_t tag);
    virtual ~AXTask();
    AXTask(const AXTask&) = delete;
    AXTask& operator=(const AXTask&) = delete;

    virtual void initialize() {}
    virtual void finalize() {}
    virtual void update(float deltaTime) {}
    virtual void animate(float deltaTime) = 0;
    virtual void render() {}
    // Not called by the runner.
    virtual void idle() {}

    // The first call queues the task (and so its children) for removal; later calls do nothing.
    void kill();

    uint32_t getOrder() const { return m_order; }
    int32_t getPhases() const { return m_phases; }
    int32_t getTag() const { return m_tag; }
    int32_t getId() const { return m_id; }
    int32_t getDepth() const { return m_depth; }
    AXTask* getParent() const { return m_parent; }
    const ChildMap& getChildren() const { return m_children; }
    bool isKilled() const { return m_killed; }
    int32_t getSuspendedPhases() const { return m_suspendedPhases; }
    // Takes effect at the runner's next list update. A negative mask is ignored.
    void setPendingSuspendedPhases(int32_t mask) {
        if (mask >= 0)
            m_pendingSuspendedPhases = mask;
    }
    int32_t getPendingSuspendedPhases() const { return m_pendingSuspendedPhases; }

private:
    friend class TaskRunner;

    uint32_t m_order;
    int32_t m_phases;
    int32_t m_tag;
    int32_t m_state = 1;
    int32_t m_id = 0;
    int32_t m_depth = 0;
    AXTask* m_parent = nullptr;
    ChildMap m_children;
    int32_t m_reservedA = -1;
    int32_t m_reservedB = -1;
    int32_t m_suspendedPhases = 0;
    int32_t m_pendingSuspendedPhases = kNoPendingMask;
    bool m_killed = false;

    // Kept by the runner: where the task sits in its parent's (or the root) map, in the active set
    // and in the start and delete queues, and which of its lists hold it.
    ChildMap::iterator m_siblingEntry;
    ChildMap::iterator m_activeEntry;
    ChildMap::iterator m_startEntry;
    ChildMap::iterator m_deleteEntry;
    bool m_registered = false;
    bool m_inTree = false;
    bool m_active = false;
    bool m_waitingStart = false;
    bool m_detached = false;
    bool m_waitingDelete = false;
};

} // namespace ambrix
