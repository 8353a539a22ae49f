// The video playback service the framework's movie player drives: opens a movie file, plays it
// with or without sound and reports its status. By default a media graph (MediaGraph.h) plays it
// for its length; a build without a decoding backend has no playback, so every open fails and the
// callers move on. Tests install a decoder of their own to run movies on a timeline.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// Status of an opened movie.
enum MovieStatus : int32_t {
    kMovieStatusNone = 0, // nothing loaded, or the movie has ended
    kMovieStatusLoading = 1,
    kMovieStatusPlaying = 2,
    kMovieStatusStopped = 3,
    kMovieStatusPaused = 4,
};

class IMoviePlayback {
public:
    virtual ~IMoviePlayback() = default;
    // Opens the file (a host path) and starts it. False when it cannot be played.
    virtual bool open(const char* hostPath, bool withSound) = 0;
    // The current status; false when the query itself failed.
    virtual bool queryStatus(MovieStatus& status) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Linear volume 0..1.
    virtual void setVolume(float volume) = 0;
};

// Makes a playback object; installed by whoever provides decoding.
using MoviePlaybackFactory = std::unique_ptr<IMoviePlayback> (*)();

// Installs a decoder (null: back to the media graph).
void installMovieDecoder(MoviePlaybackFactory factory);
// A new playback object, or null when there is no decoding backend.
std::unique_ptr<IMoviePlayback> createMoviePlayback();

} // namespace platform
