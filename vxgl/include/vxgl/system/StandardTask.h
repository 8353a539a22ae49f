// The engine's two small work interfaces: a unit of work run by whoever holds it, and a queue of
// such units. Users derive from IStandardTask and do the work in execute.
#pragma once

namespace vxgl {

class IStandardTask {
public:
    virtual ~IStandardTask() = default;
    virtual void execute() {}
};

class IStandardTaskQueue {
public:
    virtual ~IStandardTaskQueue() = default;
    virtual void begin() {}
    virtual void flush() {}
    virtual void end() {}
};

} // namespace vxgl
