// The file worker's readers that only tests call: whether the worker thread runs, and a job slot
// by its place in the array. No product program calls these.
#include "FileWorkerRecords.h"

namespace ambrix {

using namespace fileworkerrecords;

bool isFileWorkerRunning() {
    return worker().thread.isRunning();
}

FileWorkSlot fileWorkSlot(int32_t index) {
    QueueGuard guard;
    if (index < 0 || index >= kFileWorkSlotCount)
        return FileWorkSlot{};
    return worker().slots[index];
}

} // namespace ambrix
