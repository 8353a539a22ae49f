// Movies held in memory for tests: install openScriptedMovie as the media source
// (platform::media::installMediaSource) and RenderFile finds a movie by its host path.
#pragma once

#include "platform/media/MediaGraph.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::media {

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

} // namespace platform::media
