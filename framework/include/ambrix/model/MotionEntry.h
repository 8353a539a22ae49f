// What the motion controller plays: a motion state (position in a played range) and a motion
// entry (a motion file of the character's table, loaded through the resource loader). The loader
// is reached through a hook the resource system installs, so entries load the same way whichever
// loader serves them; until one is installed, entries without motion data stay without.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/model/MotionData.h"

namespace ambrix {

class AXResourceHandle;

struct MotionState {
    float frame = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    float speed = 1.0f;
    int32_t id = -1;
    int32_t sub = 0;
    bool loop = false;
    bool ended = false;
    // Seconds of the motion played since it started (dt * speed summed); unlike the frame it
    // neither wraps with a loop nor stops at the end.
    float played = 0.0f;

    void reset() { *this = MotionState{}; }
    // frame += dt * speed; past the end it ends, and wraps into the range when looping or stays
    // at the end.
    void advance(float dt);
};

// A motion file queued with the resource loader.
class MotionResource {
public:
    virtual ~MotionResource() = default;
    // Loaded or failed.
    virtual bool isSettled() const = 0;
    // The loaded motion (the first of several); null before loading finished or after a failure.
    virtual vxgl::CMotionData* getMotionData() = 0;
    virtual void release() = 0;
};

// Queues a motion file by its name below "RES:" and answers its resource; null when it cannot be
// queued.
using MotionLoadFunction = MotionResource* (*)(const char* name);
void setMotionLoader(MotionLoadFunction loader);
// The resource loader's motion loader: queues the name as a motion set and answers the loaded
// motion (the set's resource when it is a motion, else its first section's); installed while the
// resource loader runs.
MotionResource* loadMotionResource(const char* name);
// The motion of a handle the caller already holds (a motion section of a container), whose
// reference the answer takes over; null for a null handle.
MotionResource* wrapMotionHandle(AXResourceHandle* handle);

struct MotionEntry {
    bool preload = false;
    bool inUse = false;
    int32_t sub = -1;
    int32_t id = -1;
    // When positive, the pose height is rescaled by the model's bone-1 height over this.
    float referenceHeight = -1.0f;
    MotionResource* resource = nullptr;
    vxgl::CMotionData* motionData = nullptr;
    std::string name;
    // Face-part motions in the order brow, eye, mouth.
    std::vector<vxgl::CMotionData*> faceParts;

    // Queues the name when the entry has no resource yet and "RES:" + name exists.
    void startLoad();
    // Waits for a queued load (not for an entry whose in-use flag is set; gives up when the
    // framework quits) and takes its motion data.
    void finishLoad();
    // Drops the resource and the motion data.
    void releaseResource();
};

// Key of the motion tables: (sub << 16) | (id & 0xFFFF).
constexpr uint32_t motionKey(int32_t id, int32_t sub) {
    return (static_cast<uint32_t>(sub) << 16) | (static_cast<uint32_t>(id) & 0xFFFFu);
}

} // namespace ambrix
