// Motion states and the loading of motion entries.
#include "ambrix/model/MotionEntry.h"

#include <cmath>

#include "ambrix/core/Framework.h"
#include "ambrix/file/PathAlias.h"
#include "platform/threads/Threads.h"

namespace ambrix {

namespace {

// Advances motion playback time and loads a motion in two steps: startLoad asks the one
// process-wide loader for a resource, finishLoad waits until it settles and takes its data, and
// releaseResource gives it back.
MotionLoadFunction g_loader = nullptr;

constexpr uint32_t kMotionSettleSleepMs = 1;

bool quitting() {
    const AXFramework* framework = AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

} // namespace

void MotionState::advance(float dt) {
    frame += dt * speed;
    played += dt * speed;
    if (frame - end > 0.0f) {
        ended = true;
        const float length = end - start;
        if (loop && length > 0.0f) {
            const float over = frame - end;
            // Whole lengths are cut from the overshoot, so even a long step lands inside the loop:
            // with start 10, end 30 and frame 75, over is 45, less 40, giving frame 15.
            frame = start + (over - length * std::trunc(over / length));
        } else {
            frame = end;
        }
    }
}

void setMotionLoader(MotionLoadFunction loader) {
    g_loader = loader;
}

void MotionEntry::startLoad() {
    if (resource != nullptr || g_loader == nullptr)
        return;
    const std::string path = "RES:" + name;
    if (fileExists(path.c_str()))
        resource = g_loader(name.c_str());
}

void MotionEntry::finishLoad() {
    if (resource == nullptr || inUse)
        return;
    while (!resource->isSettled()) {
        // A quit ends the wait without setting motionData, while resource stays held.
        if (quitting())
            return;
        platform::Sleep(kMotionSettleSleepMs);
    }
    motionData = resource->getMotionData();
}

void MotionEntry::releaseResource() {
    if (resource != nullptr)
        resource->release();
    resource = nullptr;
    motionData = nullptr;
}

} // namespace ambrix
