// The background data-load queue: a worker thread "parse" (1 MB stack) that runs the parse jobs
// tables hand over while the data-load table goes on with later entries. It runs from the start of
// the data-load pass until the loading sequence finishes it; every queued job has run when finish
// returns.
#pragma once

#include <cstddef>

namespace XmlLoader::parseArg {
class base;
}

class DataLoadQueue {
public:
    static constexpr unsigned kStackBytes = 1024 * 1024;
    static constexpr int kPriorityIndex = 2;

    // Creates the queue, clears the finished flag, starts the worker and installs the queue as
    // where tables hand their jobs. A second start while one runs changes nothing.
    static void start();
    // Appends a job (the queue owns it); with no queue running the job runs at once.
    static void push(XmlLoader::parseArg::base* job);
    // Sets the finished flag, waits for the worker to drain the queue and end, and frees the
    // queue; nothing happens when none runs.
    static void finish();
    static bool isRunning();
};
