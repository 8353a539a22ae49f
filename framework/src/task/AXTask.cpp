// Task construction and kill requests: both are handed to the process's runner.
#include "ambrix/task/AXTask.h"

#include "ambrix/task/AXTaskRunner.h"

namespace ambrix {

AXTask::AXTask(uint32_t order, int32_t phases, int32_t tag) : m_order(order), m_phases(phases), m_tag(tag) {
    if (TaskRunner* runner = getTaskRunner())
        runner->registerTask(this);
}

AXTask::AXTask(uint32_t order, AXTask* parent, int32_t phases, int32_t tag)
    : m_order(order), m_phases(phases), m_tag(tag) {
    if (TaskRunner* runner = getTaskRunner())
        runner->registerTaskWithParent(this, parent);
}

AXTask::~AXTask() {
    if (m_registered)
        if (TaskRunner* runner = getTaskRunner())
            runner->forgetTask(this);
}

void AXTask::kill() {
    if (TaskRunner* runner = getTaskRunner()) {
        runner->killTask(this);
        return;
    }
    // Without a runner nobody will delete the task; the flag still records the request.
    m_killed = true;
}

} // namespace ambrix
