// What tests see of the media graph: manual time (no streaming thread; the test moves the clock
// and due frames are presented on its own thread), state changes that report intermediate states
// for a while, and live-object counts.
#pragma once

#include "platform/media/MediaGraph.h"

namespace platform::media {

struct MediaTestControls {
    // Graphs created while set run on manual time.
    bool manualTime = false;
    // After each state change GetState answers kStateIntermediate this many times.
    int intermediateAnswers = 0;
};
MediaTestControls& mediaTestControls();
void resetMediaTestControls();

// Manual time: moves the graph's clock on by ticks (100-ns units) and presents the frames that
// became due, on the calling thread.
void advanceMediaTime(GraphBuilder* graph, int64_t ticks);

// Graph objects (graphs, filters, controls, surfaces, surface devices) alive now.
int64_t liveMediaObjects();

} // namespace platform::media
