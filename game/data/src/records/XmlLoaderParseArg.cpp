// The hand-over point between the tables and the data-load queue.
#include "data/records/XmlLoaderParseArg.h"

#include <atomic>

namespace {

std::atomic<DataLoadJobQueue> g_queue{nullptr};

} // namespace

void setDataLoadJobQueue(DataLoadJobQueue queue) { g_queue.store(queue); }

bool queueDataLoadJob(XmlLoader::parseArg::base* job) {
    if (job == nullptr)
        return false;
    if (DataLoadJobQueue queue = g_queue.load(); queue != nullptr) {
        queue(job);
        return true;
    }
    // Run here, the job's own answer is the load's answer: a build that fails is not success.
    const bool parsed = job->parse();
    delete job;
    return parsed;
}
