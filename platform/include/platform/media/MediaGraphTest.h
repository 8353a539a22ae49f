// What tests see of the media graph: manual time (no streaming thread; the test moves the clock
// and due frames are presented on its own thread), state changes that report intermediate states
// for a while, a scripted source with frames in memory, and live-object counts.
#pragma once

#include "platform/media/MediaGraph.h"

#include <string>
#include <vector>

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

// A movie in memory, found by the host path RenderFile is given.
struct ScriptedMovie {
    uint32_t width = 0;
    uint32_t height = 0;
    int64_t duration = 0;
    bool audio = false;
    AudioFormat audioFormat{2, 48000, 16};
    bool allDecodable = true;
    std::vector<DecodedFrame> frames;
};
void setScriptedMovie(const std::string& hostPath, ScriptedMovie movie);
void clearScriptedMovies();
// The factory to install (installMediaSource) for scripted movies.
std::unique_ptr<MediaSource> openScriptedMovie(const std::string& hostPath);

// Graph objects (graphs, filters, controls, surfaces, surface devices) alive now.
int64_t liveMediaObjects();

} // namespace platform::media
