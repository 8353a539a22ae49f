// The engine's two small work interfaces: a unit of work run by whoever holds it, and a queue of
// such units. Users derive from IStandardTask and do the work in execute. A caller announces how
// many tasks follow (begin), pushes them and waits until all have run; the queue's own
// implementation runs each task at once on the pushing thread.
#pragma once

#include <cstdint>

namespace vxgl {

class IStandardTask {
public:
    virtual ~IStandardTask() = default;
    virtual void execute() {}
};

class IStandardTaskQueue {
public:
    virtual ~IStandardTaskQueue() = default;
    virtual void begin(uint64_t taskCount) {}
    virtual void push(IStandardTask* task) { task->execute(); }
    virtual void wait() {}
    virtual void flush() {}
    virtual void end() {}
};

} // namespace vxgl
